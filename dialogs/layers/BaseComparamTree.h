// The structure tree of a complex comparam: "Root" for the edited complex comparam, below it
// its COMPARAMs and nested COMPLEX-COMPARAMs, depth first. It adds, removes and moves them, and
// follows the database's changes.
#pragma once

#include <map>

#include "hub/DbView.h"
#include "hub/EditTargets.h"
#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/omx.h"

class CBaseComparamDialog;
class CItemInfo;

class CBaseComparamTree : public CTreeCtrl, public DbView, public ComparamTreeOps {
    DECLARE_DYNCREATE(CBaseComparamTree)
public:
    static constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/FA5AA49CE48C3947B35FABADFE646860.html";

    CBaseComparamTree();
    ~CBaseComparamTree() override;

    // Set by the panel before the tree is filled.
    void setup(CBaseComparamDialog* owner, ODBObjectPtr element, DbManager* manager, bool readOnly);
    void setOwner(CBaseComparamDialog* owner) { m_owner = owner; }
    void setFilling(bool filling) { m_filling = filling; }
    bool isFilling() const { return m_filling; }

    void insertRootItem();
    HTREEITEM insertComparamItem(const OmxComparamPtr& comparam, HTREEITEM before);
    HTREEITEM insertComplexComparamItem(const OmxComplexComparamPtr& complex, HTREEITEM before);
    void insertChildren(const OmxComplexComparamPtr& complex);
    static CString getItemText(ODBObject* object);
    HTREEITEM findParentItem(CItemInfo* record);
    void moveSelectedUp();
    void moveSelectedDown();
    void deleteComplexComparam(const OmxComplexComparamPtr& complex);
    void deleteChildren(const OmxComplexComparamPtr& complex);
    // Every item with its record goes and the map is emptied.
    void clearAll();

    HTREEITEM rootItem() const { return m_root; }
    HTREEITEM itemOf(ODBObject* object) const;
    ODBObject* objectOf(HTREEITEM item) const;
    CItemInfo* recordOf(HTREEITEM item) const;
    size_t mappedCount() const { return m_items.size(); }
    bool hasFocus() const;
    ODBObject* editedElement() const { return m_element.get(); }

    // True while a property panel shows the selected item.
    bool elementSelected = false;

    // DbView
    void onObjectChanged(ODBObject* object) override;
    void onObjectRelabelled(ODBObject* object) override { onObjectChanged(object); }
    void onObjectInserted(ODBObject* object) override;
    void onObjectDeleted(ODBObject* object) override;
    void onReload() override;
    void onDeleteCommand() override;
    void onNewCommand() override;

    // ComparamTreeOps
    CString getSelectedItemText() const override;
    CItemInfo* getSelectedRecord() const override;
    bool isClipboardEnabled() const override { return elementSelected; }
    void deleteSelection() override { onDeleteCommand(); }

protected:
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnItemExpanded(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    HTREEITEM insertElementItem(ODBObject* object, bool complex, HTREEITEM before);
    void moveSelected(bool down);
    // The question before New and Delete when other layers refer to the edited element; false: No.
    bool confirmReferencedChange();
    // The item and its descendants go with their records and map entries.
    void deleteItemWithRecords(HTREEITEM item);
    void forgetRecords(HTREEITEM item);
    void fillFromElement();
    // An item whose panel is shown went away: the panel follows.
    void afterItemsRemoved();

    CBaseComparamDialog* m_owner = nullptr;
    HTREEITEM m_root = nullptr;
    DbManager* m_treeManager = nullptr;
    bool m_readOnlyMark = false;
    std::map<ODBObject*, HTREEITEM> m_items;
    ODBObjectPtr m_element;
    bool m_filling = false;
};
