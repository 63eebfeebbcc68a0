// The panel beside the table page's row grids: the selected TABLE-ROW's functional classes (a
// tree), state-transition and pre-condition state references, and audience, one per tab.
// Read-only on a read-only page and for a row another table owns.
#pragma once

#include <map>
#include <memory>

#include "editors/DialogBases.h"
#include "lists/GridInstances.h"
#include "platform/mfc/afxcmn.h"

class CItemInfo;
class DbManager;

class CTableRowPropsDialog : public CSubDialog {
    DECLARE_DYNAMIC(CTableRowPropsDialog)
public:
    CTableRowPropsDialog(ODBObject* row, DbManager* manager, bool readOnly, bool referencedRow);
    ~CTableRowPropsDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void enableControls(int) override {}

    void onNewCommand() override;
    void onDeleteCommand() override;

    // Hides the panel's controls before the page deletes it.
    void hideControls();
    // The tree's items anew from the row's FUNCT-CLASS-REFS.
    void fillFunctClassTree();
    void clearFunctClassTree();
    void showTabPage();

    // Read-only by the page's flag or because the row belongs to another table.
    bool isLocked() const { return readOnly || m_referencedRow; }
    ODBObject* row() const { return m_row.object(); }
    int currentTab() const { return m_currentTab; }
    HTREEITEM rootItem() const { return m_root; }
    CItemInfo* itemRecord(HTREEITEM item) const;

    CTreeCtrl m_tree;
    CTabCtrl m_tabs;
    TableRowStateTransitionRefList m_stateTransitions;
    TableRowPreConditionStateRefList m_preConditions;
    CSubDlgFrame m_audienceFrame;

protected:
    afx_msg void OnSelchangeTab(NMHDR* header, LRESULT* result);
    // Del deletes the selected entry, as a reference list's rows do.
    afx_msg void OnKeydownTree(NMHDR* header, LRESULT* result);
    // Enter on a functional class that resolves to nothing chooses it again, before the dialog
    // takes the key for its default button.
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

private:
    bool writable() const;
    bool treeHasFocus() const;
    HTREEITEM insertItem(HTREEITEM parent, const CString& text, uint32_t flags, ODBObject* functClass);
    void commitStep();

    HTREEITEM m_root = nullptr;
    int m_currentTab = 0;
    OmxTableRowPtr m_row;
    DbManager* m_manager = nullptr;
    bool m_referencedRow = false;
    std::map<HTREEITEM, std::unique_ptr<CItemInfo>> m_records;
    // The functional class references that resolve to nothing, by their items.
    std::map<HTREEITEM, ODBReferencePtr> m_unresolved;
};
