// What the unit and unit group pages share: the UNIT-SPEC of the current location and the check
// list whose rows pair the page's element with unit groups (on the unit page) or with units (on
// the unit group page).
#pragma once

#include <memory>
#include <vector>

#include "lists/ReferenceLists.h"
#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/omx.h"

class DbManager;

// The UNIT-SPEC of the current location, by the first kind that applies: the diagnostic layer's
// own DIAG-DATA-DICTIONARY-SPEC, the comparam subset, the multiple-ECU-job spec's DIAG-DATA-
// DICTIONARY-SPEC, the ECU configuration's CONFIG-DATA-DICTIONARY-SPEC. Null when that kind has
// none (an inherited group belongs to its parent layer's page).
OmxUnitSpecPtr currentUnitSpec(const DbManager* manager);

// Whether the group's UNIT-REFS hold a reference to a unit of this unit's short name.
bool isUnitInGroup(const OmxUnitGroup& group, const ODBObject* unit);

class CMembershipCheckList : public CListCtrl {
public:
    // One row per unit group (rowsAreGroups) or unit of the spec, named by its short name,
    // holding its element, checked when it pairs with element; adds the check boxes first.
    void fill(ODBObject* element, const OmxUnitSpecPtr& spec, bool rowsAreGroups, DWORD extraStyle);
    // The row's element (null for a row without one).
    ODBObject* rowElement(int row) const;
    // Whether row's element pairs with the page's element.
    bool isMember(int row) const;

    // LVN_ITEMCHANGED: a click on a selected row's box gives every selected row that check
    // (guard: the page class's re-entry flag), then the model follows every row's check. True
    // when the model changed. Nothing while refreshing or not writable.
    bool onItemChanged(const NMLISTVIEW& change, bool& guard, bool writable);
    // Every row's check from the model, rows kept.
    void recompute();
    // The rows again, from the model as it is now (after an undo or redo).
    void refill();

    bool refreshing = false;

private:
    ODBObject* groupOf(int row) const;
    ODBObject* unitOf(int row) const;
    ODBObjectPtr m_element;
    OmxUnitSpecPtr m_spec;
    bool m_synchronising = false;
    // The rows' handles (their item data points here): freed with the list, window or not.
    std::vector<std::unique_ptr<ODBObjectPtr>> m_handles;
    // A group's UNIT-REFs that resolve to nothing: ticked rows after its units; unticked, they go.
    UnresolvedCheckRows m_unresolved;
    bool m_rowsAreGroups = true;
};
