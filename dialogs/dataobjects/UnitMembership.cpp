/*
 * Finds the unit spec of the current location and keeps a check list in step with the unit
 * references of unit groups. fill builds the rows and gives each a handle to its element; groupOf
 * and unitOf then turn a row into a group and unit pair whichever side the page shows.
 * onItemChanged compares the ticks with the model, collects the differences, writes them and ends
 * in recompute. Two flags keep this from feeding itself: refreshing silences notifications from
 * the list's own updates, and m_synchronising holds back recompute during the writes.
 */
#include "dialogs/dataobjects/UnitMembership.h"

#include <utility>
#include <vector>

#include "editors/DbControl.h"
#include "hub/DbManager.h"
#include "platform/orvadb/meta.h"
#include "platform/win32/commctrl.h"

OmxUnitSpecPtr currentUnitSpec(const DbManager* manager) {
    if (!manager) return {};
    if (OmxDiagLayerPtr layer = manager->getCurrentDiagLayer()) {
        OmxDiagDataDictionarySpecPtr dd = layer->getDiagDataDictionarySpec();
        // A layer without a dictionary spec ends the search with null; the kinds below are not
        // tried.
        return dd ? dd->getUnitSpec() : OmxUnitSpecPtr();
    }
    if (OmxComparamSubsetPtr subset = manager->getCurrentComparamSubset()) return subset->getUnitSpec();
    if (OmxMultipleEcuJobSpecPtr jobs = manager->getCurrentMultipleEcuJobSpec()) {
        OmxDiagDataDictionarySpecPtr dd = jobs->getDiagDataDictionarySpec();
        return dd ? dd->getUnitSpec() : OmxUnitSpecPtr();
    }
    if (OmxEcuConfigPtr config = manager->getCurrentEcuConfig()) {
        OmxConfigDataDictionarySpecPtr dd = config->getConfigDataDictionarySpec();
        return dd ? dd->getUnitSpec() : OmxUnitSpecPtr();
    }
    return {};
}

// Two units of the same short name count as one here, so both their rows show the same tick.
// References that resolve to nothing are passed over.
bool isUnitInGroup(const OmxUnitGroup& group, const ODBObject* unit) {
    if (!unit) return false;
    const MString name = unit->getShortName();
    for (uint32_t i = 0, n = group.getUnitRefsCount(); i < n; ++i)
        if (ODBObjectPtr target = group.getUnitRefsTarget(i); target && target->getShortName() == name) return true;
    return false;
}

namespace {

// The state image of a row: 0 none, 1 unchecked, 2 checked.
int stateImage(UINT state) { return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12); }
// State 0x1000 is image 1 and gives 0, 0x2000 is image 2 and gives 1. No image also gives 0, so a
// row that first receives its empty box does not count as a changed check.
int checkOf(UINT state) { return stateImage(state) > 0 ? stateImage(state) - 1 : 0; }

void addUnitRef(OmxUnitGroup& group, ODBObject* unit) { group.addUnitRefs(unit); }

// Membership goes by the unit's short name: so does the removal, or a group that references
// another unit of that name would stay checked.
void removeUnitRef(OmxUnitGroup& group, const ODBObject* unit) {
    const MString name = unit->getShortName();
    // Going backwards keeps the indexes still to visit valid: for references A, B, A it removes 2,
    // then 0.
    for (uint32_t i = group.getUnitRefsCount(); i-- > 0;)
        if (ODBObjectPtr target = group.getUnitRefsTarget(i); target && target->getShortName() == name) group.removeUnitRefs(i);
}

}  // namespace

void CMembershipCheckList::fill(ODBObject* element, const OmxUnitSpecPtr& spec, bool rowsAreGroups, DWORD extraStyle) {
    if (GetSafeHwnd()) {
        CFlagGuard quiet(refreshing);
        DeleteAllItems();
    }
    // The handles go after the rows, whose item data points at them.
    m_handles.clear();
    m_unresolved.clear();
    m_element = ODBObjectPtr(element);
    m_spec = spec;
    m_rowsAreGroups = rowsAreGroups;
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_CHECKBOXES | extraStyle);
    if (!spec || !element) return;
    const uint32_t n = rowsAreGroups ? spec->getUnitGroupsCount() : spec->getUnitsCount();
    CFlagGuard guard(refreshing);
    for (uint32_t i = 0; i < n; ++i) {
        ODBObjectPtr row = rowsAreGroups ? ODBObjectPtr(spec->getUnitGroups(i)) : ODBObjectPtr(spec->getUnits(i));
        // Skipped entries make row numbers differ from spec indexes, so a row finds its element
        // through its item data.
        if (!row) continue;
        MString name = rowsAreGroups ? spec->getUnitGroups(i)->getShortName() : spec->getUnits(i)->getShortName();
        const int at = InsertItem(GetItemCount(), CString(name));
        if (at < 0) continue;
        // Each handle is allocated on its own, so its address stays valid in the item data when
        // the vector grows.
        m_handles.push_back(std::make_unique<ODBObjectPtr>(row));
        SetItemData(at, reinterpret_cast<DWORD_PTR>(m_handles.back().get()));
        // The item data must be set first, since isMember reads the element from it.
        SetCheck(at, isMember(at));
    }
    if (OmxUnitGroupPtr group{m_element}; group && !rowsAreGroups)
        for (uint32_t i = 0; i < group->getUnitRefsCount(); ++i)
            if (!group->getUnitRefsTarget(i))
                m_unresolved.add(*this, orvadb::getReferenceAt(group.object(), group->getClassMeta()->member("UnitRefs"), i));
}

ODBObject* CMembershipCheckList::rowElement(int row) const {
    // Rows of unresolved references are sorted out before their item data could be read as a
    // handle.
    if (m_unresolved.of(*this, row)) return nullptr;
    auto* handle = reinterpret_cast<ODBObjectPtr*>(GetItemData(row));
    return handle ? handle->get() : nullptr;
}

ODBObject* CMembershipCheckList::groupOf(int row) const { return m_rowsAreGroups ? rowElement(row) : m_element.get(); }
ODBObject* CMembershipCheckList::unitOf(int row) const { return m_rowsAreGroups ? m_element.get() : rowElement(row); }

namespace {
// A row whose group or unit was deleted while the page is shown: it pairs with nothing, and a
// write to the deleted element would come back unrecorded with its undo.
bool bothAttached(ODBObject* group, ODBObject* unit) { return group && unit && group->isAttached() && unit->isAttached(); }
}  // namespace

bool CMembershipCheckList::isMember(int row) const {
    OmxUnitGroupPtr group(groupOf(row));
    return group && bothAttached(group.object(), unitOf(row)) && isUnitInGroup(*group, unitOf(row));
}

bool CMembershipCheckList::onItemChanged(const NMLISTVIEW& change, bool& guard, bool writable) {
    if (refreshing || guard) return false;
    // With both states 0 the notification is about something other than a state, such as the text.
    if (change.uOldState == 0 && change.uNewState == 0) return false;
    const int oldCheck = checkOf(change.uOldState), newCheck = checkOf(change.uNewState);
    const bool selected = change.iItem >= 0 && (GetItemState(change.iItem, LVIS_SELECTED) & LVIS_SELECTED);
    {
        // Each SetCheck below raises this notification again, and the flag makes those nested
        // calls return at once. Clicking the box of an unselected row changes that row alone.
        CFlagGuard entered(guard);
        if (selected && oldCheck != newCheck)
            for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
                SetCheck(i, newCheck != 0);
    }
    if (!writable) {
        // A box clicked on a database that became read-only shows the model again.
        recompute();
        return false;
    }
    // The wanted pairs first: each write raises the change that recomputes the checks.
    std::vector<std::pair<OmxUnitGroupPtr, ODBObjectPtr>> add, remove;
    std::vector<int> gone;   // unticked rows of references to nothing
    bool stale = false;
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        const int image = stateImage(GetItemState(i, LVIS_STATEIMAGEMASK));
        if (m_unresolved.of(*this, i)) {
            if (image == 1) gone.push_back(i);
            continue;
        }
        OmxUnitGroupPtr group(groupOf(i));
        ODBObject* unit = unitOf(i);
        if (!rowElement(i) || image == 0 || !group || !unit) continue;
        if (!bothAttached(group.object(), unit)) {
            // A ticked row whose pair is no longer attached is not written; recompute takes its
            // tick away.
            stale = stale || image == 2;
            continue;
        }
        const bool member = isUnitInGroup(*group, unit);
        if (image == 1 && member) remove.emplace_back(group, ODBObjectPtr(unit));
        if (image == 2 && !member) add.emplace_back(group, ODBObjectPtr(unit));
    }
    // A plain change of selection ends here, as the ticks already agree with the model.
    if (add.empty() && remove.empty() && gone.empty()) {
        if (stale) recompute();
        return false;
    }
    {
        // One recomputation after all writes, not one per changed group.
        CFlagGuard writing(m_synchronising);
        // The references are looked up by row, so the rows must stay in place until this loop is
        // done.
        for (int row : gone) removeFromReferenceList(m_unresolved.of(*this, row));
        for (auto& [group, unit] : remove) removeUnitRef(*group, unit.get());
        for (auto& [group, unit] : add) addUnitRef(*group, unit.get());
    }
    {
        CFlagGuard quiet(refreshing);
        // Deleting from the highest row keeps the other numbers right: with 5 and 7 gone, deleting
        // 5 first would move 7 to 6.
        for (auto row = gone.rbegin(); row != gone.rend(); ++row) DeleteItem(*row);
    }
    recompute();
    return true;
}

void CMembershipCheckList::refill() {
    // An extra style of 0 loses nothing, since fill only adds to the styles already set.
    if (GetSafeHwnd()) fill(m_element.get(), m_spec, m_rowsAreGroups, 0);
}

void CMembershipCheckList::recompute() {
    if (m_synchronising) return;
    CFlagGuard guard(refreshing);
    // An unresolved row stays ticked because its reference is still in the group; unticking it
    // removes both.
    for (int i = 0, n = GetItemCount(); i < n; ++i) SetCheck(i, m_unresolved.of(*this, i) || (rowElement(i) && isMember(i)));
}
