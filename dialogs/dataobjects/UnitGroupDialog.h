// The page of a UNIT-GROUP: its names, its CATEGORY, and the units of the current location's
// unit spec, checked where the group refers to them.
#pragma once

#include "dialogs/dataobjects/UnitMembership.h"
#include "editors/choice/ChoiceFamilies.h"
#include "panels/ElementPage.h"

class CUnitGroupDialog : public CElementPage {
    DECLARE_DYNAMIC(CUnitGroupDialog)
public:
    explicit CUnitGroupDialog(const PropertyPageArgs& args);

    // A changed UNIT recomputes the checks.
    void onObjectChanged(ODBObject* object) override;
    // After undo or redo the checks follow the model.
    void onReload() override;

    CMembershipCheckList m_units;
    CSubDlgFrame m_nameFrame;
    COmxUnitGroupCategoryCategoryCombo<OmxUnitGroup> m_category;

protected:
    void initPage() override;
    afx_msg void OnUnitItemChanged(NMHDR* header, LRESULT* result);
    // Del unticks the chosen rows, as unticking does: a unit leaves the group, a reference
    // that resolves to nothing goes.
    afx_msg void OnUnitKeydown(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};
