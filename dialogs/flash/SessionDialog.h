// The page of a SESSION: its datablock references, its expected identifications beside the
// ident values of the chosen one, its securities and its checksums.
#pragma once

#include "dialogs/flash/DatablockDialog.h"

// The checksum's cells: names, its own attributes, then its SOURCE-END-ADDRESS (8),
// UNCOMPRESSED-SIZE (9) and CHECKSUM-RESULT (10, 11), none of them created here.
ODBObjectPtr checksumCell(ODBObject* row, int column, bool create);

using CExpectedIdentsGrid = CPartCellsGrid<CExpectedIdentControl, namedParamCell>;
using CChecksumsGrid = CPartCellsGrid<CChecksumControl, checksumCell>;
using CSessionSecuritiesGrid = CPartCellsGrid<CSessionSecurityControl, securityCell>;

class CSessionDialog : public CElementPage {
    DECLARE_DYNAMIC(CSessionDialog)
public:
    explicit CSessionDialog(const PropertyPageArgs& args);

    // "<ExpectedIdent" and "<Checksum" select the named row on their tab; any other text shows
    // the datablock references and answers true. Null answers false.
    bool selectSubElementByPath(LPCTSTR path) override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    // An EXPECTED-IDENT chosen in a list shows its ident values.
    void onListSelection(ODBObject* object) override;
    void clearIdentValues();

    CSubDlgFrame m_nameFrame, m_datablockRefFrame;
    CExpectedIdentsGrid m_expectedIdents;
    CIdentValuesControl m_identValues;
    CChecksumsGrid m_checksums;
    CSessionSecuritiesGrid m_securities;

protected:
    void initPage() override;
    UINT tabId() const override;
    void showTabControls(int index) override;
    std::vector<CEditListControl*> pageLists() override;
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void fillIdentValues();
    DECLARE_MESSAGE_MAP()
};
