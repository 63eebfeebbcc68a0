// Toggle elimination of inherited data and Hide Diag Layer Containers.
#include <algorithm>
#include <iterator>

#include "document/KelEdiXDoc.h"
#include "expertview/ExpertViewFrame.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "platform/orvadb/layers.h"

namespace {

// The not-inherited list an element's kind is kept out by.
enum class NotInherited { None, DiagComms, Dops, GlobalNegResponses, Tables, Variables };

// One row of the table below: an element class and the not-inherited list that takes its entries.
struct ClassList {
    DbObjectClass cls;
    NotInherited list;
};
// This table decides what can be eliminated at all: a class without a row yields None, which greys
// the command and makes the toggles return early. A new kind needs a row here and, if it brings a
// new list, a case in toggleNotInheritedEntry.
constexpr ClassList kEliminable[] = {
    {eOmxClass_DiagService, NotInherited::DiagComms}, {eOmxClass_SingleEcuJob, NotInherited::DiagComms}, {eOmxClass_DopBase, NotInherited::Dops}, {eOmxClass_DtcDop, NotInherited::Dops},
    {eOmxClass_BasicStructure, NotInherited::Dops}, {eOmxClass_DataObjectProp, NotInherited::Dops}, {eOmxClass_ComplexDop, NotInherited::Dops}, {eOmxClass_Mux, NotInherited::Dops},
    {eOmxClass_EnvDataDesc, NotInherited::Dops}, {eOmxClass_StaticField, NotInherited::Dops}, {eOmxClass_DynamicLengthField, NotInherited::Dops}, {eOmxClass_EndOfPduField, NotInherited::Dops},
    {eOmxClass_Structure, NotInherited::Dops}, {eOmxClass_EnvData, NotInherited::Dops}, {eOmxClass_GlobalNegResponse, NotInherited::GlobalNegResponses},
    {eOmxClass_Table, NotInherited::Tables}, {eOmxClass_DiagVariable, NotInherited::Variables},
};

// Compares class ids exactly, so the eOmxClass_DopBase row does not cover the more specific
// classes; that is why each of them has its own row. For example eOmxClass_Mux gives Dops through
// its own row.
NotInherited listOf(DbObjectClass cls) {
    for (const ClassList& row : kEliminable)
        if (row.cls == cls) return row.list;
    return NotInherited::None;
}

// Direct and indirect inheritance count alike: both mean that the next toggle eliminates.
bool isInheritedState(int state) {
    return state == orvadb::kLayerStateInherited || state == orvadb::kLayerStateInheritedIndirect;
}
// The states with a way to go: inherited elements can be eliminated, eliminated ones brought back.
// In any other state the toggles leave the element alone.
bool isToggleState(int state) { return isInheritedState(state) || state == orvadb::kLayerStateEliminated; }

// The parent references of a layer of a kind that has them (all but the ECU shared data).
std::vector<OmxParentRefPtr> parentRefsOf(OmxDiagLayerPtr layer) {
    std::vector<OmxParentRefPtr> refs;
    // Generic because each layer kind is reached through its own pointer type; a null one adds
    // nothing.
    auto collect = [&refs](auto typed) {
        if (!typed) return;
        const uint32_t n = typed->getParentRefsCount();
        // References are taken over unchecked, so callers test each one for null before using it.
        for (uint32_t i = 0; i < n; ++i) refs.push_back(typed->getParentRefs(i));
    };
    switch (layer->getClassId()) {
    case eOmxClass_Protocol: collect(OmxProtocolPtr(layer.object())); break;
    case eOmxClass_BaseVariant: collect(OmxBaseVariantPtr(layer.object())); break;
    case eOmxClass_FunctionalGroup: collect(OmxFunctionalGroupPtr(layer.object())); break;
    case eOmxClass_EcuVariant: collect(OmxEcuVariantPtr(layer.object())); break;
    default: break;
    }
    return refs;
}

// Whether the layer is the home or inherits, through any chain of parents, from it.
bool reaches(ODBObject* layer, const ODBObject* home) {
    // Depth-first walk with an explicit stack: open holds the layers still to visit, seen those
    // already expanded.
    std::vector<ODBObject*> seen, open{layer};
    while (!open.empty()) {
        ODBObject* l = open.back();
        open.pop_back();
        if (l == home) return true;
        // A layer reached along two chains is expanded once, and a cycle of parents cannot keep
        // the loop running.
        if (std::find(seen.begin(), seen.end(), l) != seen.end()) continue;
        seen.push_back(l);
        for (const ODBObjectPtr& parent : orvadb::getParentLayers(l)) open.push_back(parent.get());
    }
    return false;
}

// Whether the target offers the element: its own and what it inherits in turn. A target that
// cannot reach the element's layer is answered without gathering what it offers.
bool offers(ODBObject* target, ODBObject* element) {
    if (!reaches(target, orvadb::owningLayer(element))) return false;
    const std::vector<ODBObjectPtr> available = orvadb::getAvailableElements(target, orvadb::elementKind(element));
    // Compared by identity, not by short name: a different element of the same name in the target
    // does not count as this one.
    return std::any_of(available.begin(), available.end(), [element](const ODBObjectPtr& o) { return o.get() == element; });
}

// The layer kinds whose variables a layer of that kind may keep out.
bool variablesSearchedIn(DbObjectClass layer, DbObjectClass target) {
    // For example an ECU variant looks in its base variant but not in a protocol, and a protocol
    // as the inheriting layer gets false for every target, so its variables are never toggled.
    switch (layer) {
    case eOmxClass_BaseVariant: return target == eOmxClass_EcuSharedData || target == eOmxClass_FunctionalGroup;
    case eOmxClass_FunctionalGroup: return target == eOmxClass_EcuSharedData;
    case eOmxClass_EcuVariant: return target == eOmxClass_EcuSharedData || target == eOmxClass_FunctionalGroup || target == eOmxClass_BaseVariant;
    default: return false;
    }
}

}  // namespace

// Changes a single parent reference. The state passed in sets the direction: inherited adds an
// entry, eliminated removes one, and anything else returns without a change.
void CExpertViewFrame::toggleNotInheritedEntry(OmxParentRefPtr parent, ODBObject* element, int state) {
    if (!parent || !element || !isToggleState(state)) return;
    // An entry refers to its element by short name alone, so this name is both what is written and
    // what is searched for.
    const MString name = element->getShortName();
    const bool eliminate = isInheritedState(state);
    OmxParentRef& p = *parent;
    // Eliminating adds an entry; bringing back removes the first one of exactly that name.
#define KELMOT_TOGGLE(List, Ref)                                                        \
    if (eliminate) {                                                                    \
        p.append##List()->get##Ref()->setSnRef(name);                                   \
    } else {                                                                            \
        const uint32_t n = p.get##List##Count();                                        \
        for (uint32_t i = 0; i < n; ++i)                                                \
            if (auto entry = p.get##List(i); entry && entry->get##Ref()->getSnRef() == name) { \
                p.remove##List(entry.object());                                         \
                break;                                                                  \
            }                                                                           \
    }
    // Inside the macro, break leaves only the search loop, right after the removal, so the count
    // taken before it is not used again. The break after each macro leaves the switch.
    switch (listOf(element->getClassId())) {
    case NotInherited::DiagComms: KELMOT_TOGGLE(NotInheritedDiagComms, DiagCommRef) break;
    case NotInherited::Dops: KELMOT_TOGGLE(NotInheritedDops, DopBaseRef) break;
    case NotInherited::GlobalNegResponses: KELMOT_TOGGLE(NotInheritedGlobalNegResponses, GlobalNegResponseRef) break;
    case NotInherited::Tables: KELMOT_TOGGLE(NotInheritedTables, TableRef) break;
    case NotInherited::Variables: KELMOT_TOGGLE(NotInheritedVariables, DiagVariableRef) break;
    case NotInherited::None: break;
    }
#undef KELMOT_TOGGLE
}

// Works on every parent reference whose layer offers the element. With two such parents both get
// an entry, since the one left out would still pass the element on.
void CExpertViewFrame::toggleEliminationOfData(OmxDiagLayerPtr layer, ODBObject* element, int state) {
    if (!layer || !element || listOf(element->getClassId()) == NotInherited::None) return;
    for (const OmxParentRefPtr& parent : parentRefsOf(layer)) {
        if (!parent) continue;
        OmxDiagLayerPtr target(parent->getTargetTarget().get());
        // The question goes to the parent layer, not to the inheriting one.
        if (target && offers(target.object(), element)) toggleNotInheritedEntry(parent, element, state);
    }
}

// Like toggleEliminationOfData, but parents are first filtered by the kinds of both layers.
void CExpertViewFrame::toggleEliminationOfVariable(OmxDiagLayerPtr layer, OmxDiagVariablePtr variable, int state) {
    if (!layer || !variable || !isToggleState(state)) return;
    for (const OmxParentRefPtr& parent : parentRefsOf(layer)) {
        if (!parent) continue;
        OmxDiagLayerPtr target(parent->getTargetTarget().get());
        if (!target || !variablesSearchedIn(layer->getClassId(), target->getClassId())) continue;
        if (offers(target.object(), variable.object())) toggleNotInheritedEntry(parent, variable.object(), state);
    }
}

// Decides whether the command is enabled: it needs a current layer, a selected element of an
// eliminable kind in a toggle state, and a document outside browser mode.
bool CExpertViewFrame::canToggleElimination() const {
    DbManager* manager = getDbManager();
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!layer) return false;
    const CItemInfo* record = m_items ? m_items->getSelectedRecord() : nullptr;
    if (!record || record->treatAsDefined || !record->object) return false;
    ODBObject* element = record->object;
    if (listOf(element->getClassId()) == NotInherited::None) return false;
    // A mandatory DIAG-COMM cannot be eliminated; for other kinds the pointer is null and the test
    // is passed over.
    if (OmxDiagCommPtr comm(element); comm && comm->getIsMandatory()) return false;
    // The cast comes first so that the layer state is asked only of layer elements.
    if (!element->cast(eOmxClass_LayerElement) || !isToggleState(orvadb::getLayerState(element, layer.object()))) return false;
    return m_document && !m_document->isBrowserMode();
}

void CExpertViewFrame::OnUpdateToggleElimination(CCmdUI* pCmdUI) { pCmdUI->Enable(canToggleElimination()); }

void CExpertViewFrame::OnToggleElimination() {
    DbManager* manager = getDbManager();
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    const CItemInfo* record = m_items ? m_items->getSelectedRecord() : nullptr;
    if (!layer || !record || !record->object || !record->object->cast(eOmxClass_LayerElement)) return;
    ODBObjectPtr element = record->object;
    // Read once, before any change, and handed to every parent reference, so that all of them are
    // toggled in the same direction.
    const int state = orvadb::getLayerState(element.get(), layer.object());
    if (!isToggleState(state)) return;
    const NotInherited list = listOf(element->getClassId());
    if (list == NotInherited::None) return;
    if (list == NotInherited::Variables) toggleEliminationOfVariable(layer, OmxDiagVariablePtr(element.get()), state);
    else toggleEliminationOfData(layer, element.get(), state);
    // Only the selected row is refreshed, not the whole tree.
    if (HTREEITEM item = m_items->GetTreeCtrl().GetSelectedItem()) m_items->updateItem(item);
}

// ---------------------------------------------------------------- hide containers

void CExpertViewFrame::hideDiagLayerContainers() {
    // Flipped first, because the rebuild below and the menu's check mark both use the new value.
    m_hideDLCs = !m_hideDLCs;
    DbManager* manager = getDbManager();
    // Stays null without a manager; the location tree is rebuilt even then.
    ODBObjectPtr described = manager ? manager->getDescriptionObject() : ODBObjectPtr();
    if (m_locations) m_locations->rebuildHidingContainers(m_hideDLCs, described.get());
    if (manager)
        if (auto& pane = dbHubServices().updateConsistencyPane) pane(manager);
}

void CExpertViewFrame::OnHideDiagLayerContainers() { hideDiagLayerContainers(); }

void CExpertViewFrame::OnUpdateHideDiagLayerContainers(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_hideDLCs ? 1 : 0);
    pCmdUI->Enable(TRUE);
}
