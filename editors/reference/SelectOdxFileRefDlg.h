// The choice of an A-block's file: "Internal" picks an ODX document of the database from the
// tree, "External" takes a path typed or browsed.
#pragma once

#include <vector>

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/classes.h"

class CSelectOdxFileRefDlg : public CDialog {
public:
    enum Kind { kInternal = 128, kExternal = 32 };
    explicit CSelectOdxFileRefDlg(std::vector<OmxOdxCategoryPtr> documents, CWnd* parent = nullptr);

    // Set before DoModal; after OK the choice: the kind of the radio checked, the text field and
    // the document selected in the tree.
    CString title;
    int referenceKind = kInternal;
    CString referenceText;
    ODBObjectPtr selectedObject;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnInternal();
    afx_msg void OnExternal();
    afx_msg void OnClear();
    afx_msg void OnBrowse();
    afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeDblClk(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void showKind(int kind);
    CTreeCtrl& tree() { return m_tree; }
    std::vector<OmxOdxCategoryPtr> m_documents;
    CTreeCtrl m_tree;
};
