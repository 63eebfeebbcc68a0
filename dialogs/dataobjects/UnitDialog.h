// The page of a UNIT: its names, display name, physical dimension, factor and offset, and the
// unit groups of the current location's unit spec, checked where they hold this unit.
#pragma once

#include "dialogs/dataobjects/UnitMembership.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "panels/ElementPage.h"

class CUnitDialog : public CElementPage {
    DECLARE_DYNAMIC(CUnitDialog)
public:
    explicit CUnitDialog(const PropertyPageArgs& args);

    // A changed UNIT-GROUP recomputes the checks.
    void onObjectChanged(ODBObject* object) override;
    // After undo or redo the checks follow the model.
    void onReload() override;

    CMembershipCheckList m_groups;
    CSubDlgFrame m_nameFrame;
    CFactorSiToUnitDoubleEditV<OmxUnit> m_factor;
    COffsetSiToUnitDoubleEditV<OmxUnit> m_offset;
    CDisplayNameStringEdit<OmxUnit> m_displayName;
    CPhysicalDimensionRefRefCtrl<OmxUnit> m_dimension;

protected:
    void initPage() override;
    afx_msg void OnDimensionRefChanged();
    afx_msg void OnUnitGroupItemChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};
