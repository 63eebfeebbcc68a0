// The OPTION-ITEMs of a configuration record with the audiences and item values of the chosen
// one, and the ITEM-VALUEs of an option item with the audience of the chosen one.
#pragma once

#include "dialogs/flash/RowPanels.h"
#include "editors/DialogBases.h"
#include "lists/GridInstances.h"
#include "panels/PanelGrids.h"

class CAudienceDialog;

// Columns 1 and 4 of an item value are its MEANING and DESCRIPTION, the others the value.
ODBObjectPtr itemValueCell(ODBObject* row, int column, bool create);

using COptionItemsGrid = CPartCellsGrid<COptionItemsControl, namedParamCell>;
using CItemValuesGrid = CPartCellsGrid<CItemValueControl, itemValueCell>;

class CItemValuesDialog : public CSubDialog {
public:
    CItemValuesDialog(ODBObject* optionItem, bool readOnly);
    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    void onListSelection(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onObjectDeleted(ODBObject* object) override;

    CItemValuesGrid m_grid;
    CSubDlgFrame m_audienceFrame;

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    ODBObject* m_optionItem;
    ODBObject* m_shownValue = nullptr;  // compared only: the value whose audience is shown
};

class COptionItemsDialog : public CSubDialog {
public:
    COptionItemsDialog(ODBObject* record, bool readOnly);
    ~COptionItemsDialog() override;
    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    void onListSelection(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onObjectDeleted(ODBObject* object) override;
    // Shows the frame of the current tab; neither ends an edit nor moves the focus.
    void showTabPage();
    // The item values panel now shown; null before the first selection.
    CItemValuesDialog* itemValuesPanel() const;

    CTabCtrl m_tabCtrl;
    CSubDlgFrame m_readAudienceFrame, m_writeAudienceFrame, m_itemValuesFrame;
    COptionItemsGrid m_grid;
    int m_tabPage = 0;

protected:
    void dropPanels();
    afx_msg void OnSelchangeTab(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    ODBObject* m_configRecord;
    ODBObject* m_shownItem = nullptr;  // compared only: the item the panels show
};
