// The description column's editor of the element lists: a one-line preview of the current
// row's DESC that opens the description dialog on a click or a character.
#pragma once

#include "editors/DbControl.h"

class CEditListControl;

class CDescriptionEditDlg : public CEdit, public CDbControl {
    DECLARE_DYNAMIC(CDescriptionEditDlg)
public:
    CDescriptionEditDlg(CEditListControl* list, unsigned column, bool readOnly, DbManager* dbManager)
        : list(list), column(column), readOnly(readOnly), dbManager(dbManager) {}
    ~CDescriptionEditDlg() override;

    void getDisplayText(CString& text) override { GetWindowText(text); }
    void refresh() override;
    void commit() override {}
    void formatValue(ODBObject* object, CString& text) override;
    // Ignores its arguments: the list's current row decides.
    void bind(ODBObject*, CVDlgCtrlParent*) override { refresh(); }
    bool isBoundTo(ODBObject*) override { return true; }

    CEditListControl* list;
    unsigned column;
    bool readOnly;
    DbManager* dbManager;

protected:
    // The DESC of the first selected row's cell, or null.
    ODBObjectPtr currentDescription();
    void openDescription();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags) {}
    DECLARE_MESSAGE_MAP()
};

// Leading blanks go, the simple XHTML tags everywhere, four entities once each; then the first
// ten characters and " ...".
CString& makeDescriptionPreview(CString& out, CString content);
