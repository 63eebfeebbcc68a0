// The page of a DATABLOCK: its reference, type, audience flags and logical block index, the
// segment and target address offset panels, and its filters, own identifications and securities.
#pragma once

#include "editors/DbCheckBox.h"
#include "editors/choice/TypeCombos.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "lists/GridInstances.h"
#include "panels/ElementPage.h"
#include "panels/PanelGrids.h"
#include "platform/mfc/afxcmn.h"

// The own identification's cells: the names, then its IDENT-VALUE (never created here).
ODBObjectPtr ownIdentCell(ODBObject* row, int column, bool create);
// The security's cells: pairs of type and content of its four parts (never created here).
ODBObjectPtr securityCell(ODBObject* row, int column, bool create);

using COwnIdentsGrid = CPartCellsGrid<COwnIdentControl, ownIdentCell>;
using CSecuritiesGrid = CPartCellsGrid<CDatablockSecurityControl, securityCell>;

// The filter kind cell. A kind the user picks clears the bound the new kind does not use
// (FILTER-SIZE to 0 for ADDRDEF-FILTER, FILTER-END to empty for SIZEDEF-FILTER) in the same
// step as the kind; showing or refreshing a row writes nothing.
class CFilterTypeCell : public COmxFilterTypeCombo {
public:
    void commit() override;
};

// Locks the bound the filter's kind does not use: Size for ADDRDEF-FILTER, End for
// SIZEDEF-FILTER, neither otherwise. Writes nothing.
CString filterTypeCellCallback(CCallBackInfos* info);

class CDatablockDialog : public CElementPage {
    DECLARE_DYNAMIC(CDatablockDialog)
public:
    explicit CDatablockDialog(const PropertyPageArgs& args);

    // "<Filter" shows the filters, "<Segment" the segments and the named one; true unless null.
    bool selectSubElementByPath(LPCTSTR path) override;
    // One step of the up-down control: +1 moves the selected filter towards the end.
    LRESULT moveFilter(int delta);

    CSubDlgFrame m_nameFrame, m_segmentFrame, m_offsetFrame;
    CTypeStringEdit<OmxDatablock> m_type;
    CIsSupplierCheckBoxV<OmxAudience> m_isSupplier;
    CIsDevelopmentCheckBoxV<OmxAudience> m_isDevelopment;
    CIsManufacturingCheckBoxV<OmxAudience> m_isManufacturing;
    CIsAftersalesCheckBoxV<OmxAudience> m_isAftersales;
    CIsAftermarketCheckBoxV<OmxAudience> m_isAftermarket;
    CFlashdataRefRefCtrl<OmxDatablock> m_flashdataRef;
    CFilterControl m_filters;
    COwnIdentsGrid m_ownIdents;
    CSecuritiesGrid m_securities;
    CLogicalBlockIndexEdit<OmxDatablock> m_logicalBlockIndex;
    CSpinButtonCtrl m_filterSpin;

protected:
    void initPage() override;
    UINT tabId() const override;
    void showTabControls(int index) override;
    std::vector<CEditListControl*> pageLists() override;
    void newInList(CEditListControl& list) override;
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void setupSecurityColumns();
    void setupFilterColumns();
    void setupOwnIdentColumns();
    afx_msg void OnDeltaposMoveFilter(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};
