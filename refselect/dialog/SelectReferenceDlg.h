// The modal dialog in which the target of a reference is chosen: the candidates as a tree of
// folders and, as the mode offers, the kind of reference (ODXLINK, SNREF, SNPATHREF, or an
// internal or external file) and its text. A selection fills it, runs it and reads it.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxwin.h"
#include "platform/pavlet/dlgalign.h"
#include "refselect/dialog/InsertTreeItemInfo.h"

class SelectReferenceDlg : public CDialog {
public:
    // Reference kinds as the dialog reports them; the mode is the set of kinds offered.
    enum Kind { kOdxLink = 128, kSnRef = 32, kSnPathRef = 2 };
    // Mode 130: a file, internal (a document of the database) or external (a path).
    enum Mode { kModeOdxLink = 128, kModeSnRef = 32, kModeSnPathRef = 2, kModeLinkOrSnRef = 160,
                kModeSnRefOrPath = 34, kModeFile = 130 };

    SelectReferenceDlg(ODBObjectPtr context, int mode, CWnd* parent = nullptr);
    ~SelectReferenceDlg() override;

    // The object chosen when the dialog opens (null: none); its tree item is selected then.
    void SetSelectedObject(ODBObjectPtr object);
    // The final kind from the checked radio; without one the mode, except that modes 160 and 130
    // keep the kind set before or by the last radio click. Stored in referenceKind.
    int GetReferenceKind();

    // The candidates as items of the container's root folder, made on first use (also for an
    // empty list, which counts as no candidate).
    void AddObjects(ODBObjectPtr container, const std::vector<ODBObjectPtr>& objects);
    void AddTextItems(ODBObjectPtr container, const SelectTreeItemArray& items);
    // Below the folders named by the path (outermost first); nothing for an empty path. Object
    // paths share equal prefixes; every text-item call makes a new chain.
    void AddObjectsUnderPath(const std::vector<ODBObjectPtr>& path, const std::vector<ODBObjectPtr>& objects);
    void AddTextItemsUnderPath(const std::vector<ODBObjectPtr>& path, const SelectTreeItemArray& items);
    // The captions of the SDGs below holder: a caption with caption-defining SDGs inside is a
    // folder, one without is a candidate. True when anything was added.
    bool AddSdgTree(ODBObject* holder, std::vector<ODBObjectPtr>& path);
    // The root folder of a container, made and registered when missing.
    InsertTreeItemInfo* rootFolder(const ODBObjectPtr& container);

    CTreeCtrl& tree() { return m_tree; }

    CString referenceText;
    int radioIndex = -1;
    bool hasCandidates = false;
    CString title;
    ODBObjectPtr selectedObject;
    ODBObjectPtr context;
    std::vector<InsertTreeItemInfo*> rootFolders;
    std::unordered_map<ODBObject*, InsertTreeItemInfo*> folderByContainer;
    HTREEITEM currentItem = nullptr;
    int referenceKind = 0;
    int mode;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeDblClk(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeItemExpanding(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeItemExpanded(NMHDR* header, LRESULT* result);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnOdxLink();
    afx_msg void OnSnRef();
    afx_msg void OnSnPathRef();
    afx_msg void OnClear();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    // A folder's item; its content at once when it lies on the way to the preselected candidate,
    // else when it is first opened.
    void InsertFolder(InsertTreeItemInfo* folder, HTREEITEM parent);
    void FillFolder(InsertTreeItemInfo* folder, HTREEITEM item);
    void arrange();
    CString itemPath(HTREEITEM item);
    bool isFolderImage(HTREEITEM item);
    void enable(int id, bool on);
    void takeKind(int kind);
    void switchFileKind(bool external);
    void show(int id);

    CEdit m_text;
    CTreeCtrl m_tree;
    // The folders on the way to the preselected candidate, and the shown folders not filled yet.
    std::vector<InsertTreeItemInfo*> m_preselectedWay;
    std::unordered_map<HTREEITEM, InsertTreeItemInfo*> m_unfilled;
    CDlgAlign layout;
};
