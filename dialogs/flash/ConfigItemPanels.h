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

class CItemValuesDialog : public CRowPanelsDialog {
public:
    CItemValuesDialog(ODBObject* optionItem, bool readOnly);
    BOOL OnInitDialog() override;

    CItemValuesGrid m_grid;
    CSubDlgFrame m_audienceFrame;

protected:
    void fillPanels(ODBObject* value) override;
    ODBObjectPtr appendRow() override;
    void removeRow(ODBObject* value) override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
};

class COptionItemsDialog : public CRowPanelsDialog {
public:
    COptionItemsDialog(ODBObject* record, bool readOnly);
    ~COptionItemsDialog() override;
    BOOL OnInitDialog() override;
    // The item values panel now shown; null before the first selection.
    CItemValuesDialog* itemValuesPanel() const;

    CSubDlgFrame m_readAudienceFrame, m_writeAudienceFrame, m_itemValuesFrame;
    COptionItemsGrid m_grid;

protected:
    void fillPanels(ODBObject* item) override;
    ODBObjectPtr appendRow() override;
    void removeRow(ODBObject* item) override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
};
