/*
 * Fills list controls from the diagnostic database and decides which object stands behind each
 * cell. Each fillFromParent stores its parent before testing it, so that onReload can empty the
 * list and repeat the same fill. Filling doesn't clear old rows, which is why onReload deletes
 * them first. Rows are marked as own or inherited by comparing the holder of an object with the
 * shown layer. getCellObject then maps a row and a column id to the row's object or to one reached
 * from it, and these ids must match the columns that the pages add.
 */
#include "ecuview/pages/EcuViewLists.h"

#include <functional>

#include "platform/orvadb/layers.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

IMPLEMENT_DYNAMIC(CEcuViewDiagnosticServiceControl, CEditListControl)
IMPLEMENT_DYNAMIC(CEcuViewFunctionalUnitControl, CEditListControl)
IMPLEMENT_DYNAMIC(CEcuViewComParameterControl, CEditListControl)

namespace ecuviewlists {
constexpr DbObjectClass kDiagLayer = eOmxClass_DiagLayer, kBaseVariant = eOmxClass_BaseVariant, kEcuVariant = eOmxClass_EcuVariant;

// Compares exact class ids, so other kinds of layer give false, as does null.
bool isVariant(ODBObject* o) {
    return o && (o->getClassId() == kBaseVariant || o->getClassId() == kEcuVariant);
}
// Yields null both for an object that isn't a named object and for one without a long name; it
// doesn't create the name.
ODBObjectPtr longNameOf(ODBObject* o) {
    OmxNamedObjectPtr named{ODBObjectPtr(o)};
    return named ? ODBObjectPtr(named->getLongName()) : ODBObjectPtr();
}
}  // namespace ecuviewlists

using namespace ecuviewlists;

void deleteRowsLastToFirst(CEditListControl& list) {
    if (!list.GetSafeHwnd()) return;
    // Going backwards keeps the remaining indexes valid. With three rows it deletes 2, 1 and 0;
    // going forwards, row 1 would move to 0 after the first deletion and be skipped.
    for (int r = list.GetItemCount() - 1; r >= 0; --r) list.deleteRow(r, false);
}

void addReferenceRows(CEditListControl& list, ODBObject* owner, std::string_view member, int state) {
    // A null owner, or a class without this member, leaves the list as it is.
    const orvadb::MemberMeta* m = owner ? owner->getClassMeta()->member(member) : nullptr;
    if (!m) return;
    for (uint32_t i = 0; i < orvadb::getReferenceCount(owner, m); ++i) {
        const ODBReferencePtr holder = orvadb::getReferenceAt(owner, m, i);
        if (!holder) continue;
        // getTarget gives the target with a reference, which the handle adopts.
        if (const ODBObjectPtr target(holder->getTarget(), false); target) {
            // A reference with a target gets a normal row. One without a target gets an empty,
            // marked row if its state is Unresolved, and no row in any other state.
            list.setRowForObject(target.get(), state);
        } else if (holder->getState() == ODBReference::Unresolved) {
            // The row index is used at once, before the sort below, because sorting can move the
            // row and make the index point to another one.
            list.markUnresolved(list.setRowForObject(nullptr, state, nullptr, true), holder);
            if (!list.isSortDisabled() && list.GetSafeHwnd()) list.sortByColumn(list.getSortColumn(), false);
        }
    }
}

// ---- services of a functional unit

CEcuViewDiagnosticServiceControl::~CEcuViewDiagnosticServiceControl() {
    m_unit = OmxFunctClassPtr();
    m_layer = OmxDiagLayerPtr();
}

// Looks through the diag comms available to the layer and keeps the services that refer to the
// unit. Both handles are stored even if one is null, in which case no rows are added.
void CEcuViewDiagnosticServiceControl::fillFromParent(OmxFunctClassPtr unit, OmxDiagLayerPtr layer) {
    m_unit = unit;
    m_layer = layer;
    if (!m_layer || !m_unit) return;
    for (ODBObjectPtr& comm : orvadb::getAvailableElements(m_layer.object(), "DIAG-COMMS")) {
        OmxDiagServicePtr service{comm};
        // The typed handle is empty for a diag comm that isn't a service, so those are skipped.
        if (!service) continue;
        for (uint32_t j = 0; j < service->getFunctClassRefsCount(); ++j) {
            // Compares object identity, not names, so a different unit with the same name doesn't
            // match.
            if (service->getFunctClassRefsTarget(j).get() != m_unit.object()) continue;
            // The layer that holds the service (its list of diag comms has no object of its own).
            OmxDiagLayerPtr owner{orvadb::owningLayer(service.object())};
            if (!owner) continue;
            // If the shown layer is an ECU variant and the service is held by its base variant,
            // the owner differs from m_layer and the row is marked as inherited.
            setRowForObject(service.object(), owner.object() == m_layer.object() ? kEcuRowOwn : kEcuRowInherited);
            // One match is enough: a service that refers to the unit twice still gets a single
            // row.
            break;
        }
    }
}

ODBObjectPtr CEcuViewDiagnosticServiceControl::getCellObject(ODBObject* rowObject, int columnId) {
    // Gives the request whose service id is shown, or null if the service has none. A row object
    // that isn't a service falls through to the return below.
    if (columnId == 0)
        if (OmxDiagServicePtr service{ODBObjectPtr(rowObject)}) return service->getRequestRefTarget();
    return ODBObjectPtr(rowObject);
}

void CEcuViewDiagnosticServiceControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(m_unit, m_layer);
}

// ---- functional units of a variant

CEcuViewFunctionalUnitControl::~CEcuViewFunctionalUnitControl() { m_variant = ODBObjectPtr(); }

// Takes the handle by value, so onReload can pass m_variant itself and the object stays alive
// while the member is reassigned.
void CEcuViewFunctionalUnitControl::fillFromParent(ODBObjectPtr variant) {
    m_variant = variant;
    if (!isVariant(m_variant.get())) return;
    const DbObjectClass cls = m_variant->getClassId();
    for (ODBObjectPtr& unit : orvadb::getAvailableElements(m_variant.get(), "FUNCT-CLASSS")) {
        if (!unit || unit->getClassId() != eOmxClass_FunctClass) continue;
        ODBObject* parent = unit->getParent();
        // A unit is own only if its direct parent is this very variant. For an ECU variant, a unit
        // whose parent is the base variant counts as inherited.
        const bool own = parent && parent->cast(cls) && parent == m_variant.get();
        setRowForObject(unit.get(), own ? kEcuRowOwn : kEcuRowInherited);
    }
}

ODBObjectPtr CEcuViewFunctionalUnitControl::getCellObject(ODBObject* rowObject, int columnId) {
    // May be null if the unit has no long name; the other column works on the unit itself.
    if (columnId == 0 && rowObject && rowObject->getClassId() == eOmxClass_FunctClass) return longNameOf(rowObject);
    return ODBObjectPtr(rowObject);
}

void CEcuViewFunctionalUnitControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(m_variant);
}

// ---- comparam references of a variant

CEcuViewComParameterControl::~CEcuViewComParameterControl() { m_variant = ODBObjectPtr(); }

void CEcuViewComParameterControl::fillFromParent(ODBObjectPtr variant) {
    m_variant = variant;
    // One generic lambda serves both variant types, since each offers the same comparam reference
    // methods. It lists only the variant's own references, so each row is marked as own.
    auto addAll = [this](const auto& layer) {
        for (uint32_t i = 0; i < layer->getComparamRefsCount(); ++i)
            if (auto ref = layer->getComparamRefs(i)) {
                const int row = setRowForObject(ref.object(), kEcuRowOwn);
                // A comparam that is not found: its cells stay empty, and the row's reference can be
                // chosen again or deleted.
                const ODBReferencePtr holder = orvadb::getReference(ref.object(), ref.object()->getClassMeta()->member("Target"));
                // Only an unresolved reference is marked. A row without a holder, or with one in
                // another state, stays a plain row.
                if (holder && holder->getState() == ODBReference::Unresolved) markUnresolved(row, holder, false);
            }
    };
    // The handle conversion picks the type: at most one branch runs, and a parent that is neither
    // kind of variant adds no rows.
    if (OmxBaseVariantPtr bv{m_variant}) addAll(bv);
    else if (OmxEcuVariantPtr ev{m_variant}) addAll(ev);
}

// Column 0 stands for the comparam and column 2 for its unit, found by way of the comparam's data
// object property. If a link on the way is missing, the row's own reference is returned. For
// example, a comparam whose property has no unit gives the comparam in column 0 but the reference
// in column 2.
ODBObjectPtr CEcuViewComParameterControl::getCellObject(ODBObject* rowObject, int columnId) {
    if (columnId != 0 && columnId != 2) return ODBObjectPtr(rowObject);
    OmxComparamRefPtr ref{ODBObjectPtr(rowObject)};
    OmxComparamPtr comparam{ref ? ref->getTargetTarget() : ODBObjectPtr()};
    if (!comparam) return ODBObjectPtr(rowObject);
    if (columnId == 0) return comparam;
    OmxDataObjectPropPtr dop{comparam->getDataObjectPropRefTarget()};
    ODBObjectPtr unit = dop ? dop->getUnitRefTarget() : ODBObjectPtr();
    return unit ? unit : ODBObjectPtr(rowObject);
}

void CEcuViewComParameterControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(m_variant);
}
