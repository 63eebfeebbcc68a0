/*
 * Decides whether a command is available at the moment. A command id is first turned into a rule
 * through a constant table, and the rule is then judged against the document, its database manager
 * and the window that has the focus. New and Delete combine what an enclosing tree dialog, a value
 * tree and an enclosing edit list permit. No answer is stored here, so a change of focus,
 * selection or mode shows at the next call.
 */
#include "expertview/CommandRules.h"

#include <algorithm>
#include <iterator>

#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "hub/DbManager.h"
#include "hub/EditTargets.h"
#include "hub/ItemInfo.h"
#include "lists/EditListControl.h"
#include "navigators/FramedFormView.h"
#include "navigators/LocationTree.h"
#include "panels/CommunicationServiceDialog.h"

namespace expertview {

namespace {

struct Entry {
    UINT id;
    Rule rule;
};

// Several ids may share one rule: 57637 and 33512 both lead to Paste and so are enabled and
// disabled together. The search takes the first match, so a second entry for an id would have no
// effect.
constexpr Entry kRules[] = {
    {57634, Rule::Copy}, {57635, Rule::Cut}, {57637, Rule::Paste}, {33512, Rule::Paste},
    {32786, Rule::New}, {32787, Rule::Delete},
    {33555, Rule::AddComplexValueStructure}, {33568, Rule::SetComplexDefaultValue},
    {33222, Rule::DiagLayerContainer}, {33223, Rule::DiagLayerContainer},
    {32781, Rule::EditLayer}, {32780, Rule::RemoveLayer},
    {33520, Rule::EcuConfig}, {33521, Rule::EcuConfig}, {33216, Rule::Flash}, {33217, Rule::Flash},
    {33524, Rule::FunctionDictionary}, {33525, Rule::FunctionDictionary},
    {33231, Rule::MultipleEcuJobSpec}, {33232, Rule::MultipleEcuJobSpec},
    {33213, Rule::VehicleInfoSpec}, {33214, Rule::VehicleInfoSpec}, {33226, Rule::Pdx},
    {33300, Rule::LayerWizard}, {33460, Rule::LayerWizard}, {33462, Rule::LayerWizard}, {33464, Rule::LayerWizard},
    {33468, Rule::LayerWizard}, {33491, Rule::LayerWizard}, {33492, Rule::LayerWizard}, {33493, Rule::LayerWizard},
    {33494, Rule::LayerWizard}, {33466, Rule::NewUnit},
    {33465, Rule::CopyDop}, {33461, Rule::CopyRequest}, {33463, Rule::CopyResponse},
    {33301, Rule::CopyService}, {33302, Rule::CopyService}, {33467, Rule::CopyUnit},
    {33298, Rule::VariantWizard}, {33299, Rule::VariantWizard}, {33490, Rule::VariantWizard}, {33570, Rule::VariantWizard},
    // The new-container commands test browser mode only.
    {32779, Rule::NewContainer}, {33212, Rule::NewContainer}, {33215, Rule::NewContainer}, {33221, Rule::NewContainer},
    {33224, Rule::NewContainer}, {33230, Rule::NewContainer}, {33233, Rule::NewContainer}, {33241, Rule::NewContainer},
    {33242, Rule::NewContainer}, {33244, Rule::NewContainer}, {33245, Rule::NewContainer}, {33246, Rule::NewContainer},
    {33510, Rule::NewContainer}, {33515, Rule::NewContainer}, {33523, Rule::NewContainer}, {33565, Rule::NewContainer},
    // The PDX catalog wizard outside browser mode; renaming and the wizard edit need a current catalog.
    {33485, Rule::NewContainer}, {33225, Rule::Pdx}, {33495, Rule::Pdx},
    // "Adapt Service" and "New Job" do nothing.
    {32833, Rule::Disabled}, {33303, Rule::Disabled},
};

// Climbs from the focus through its parents, so a child window inside a list still finds that
// list. A null focus gives null.
CEditListControl* editListOf(CWnd* focus) {
    for (CWnd* w = focus; w; w = w->GetParent())
        if (auto* list = dynamic_cast<CEditListControl*>(w)) return list;
    return nullptr;
}

// The record of a dialog tree's selected node, or null.
CItemInfo* selectedRecord(CTreeCtrl* tree) {
    HTREEITEM item = tree->GetSelectedItem();
    // The item data is cast unchecked, so a tree passed here must keep a CItemInfo pointer or zero
    // in each node.
    return item ? reinterpret_cast<CItemInfo*>(tree->GetItemData(item)) : nullptr;
}

// The focus is a tree control of a dialog: what its service panel or form view allows.
// forNew: New (flag 0x10, anything without a record), else Delete (a record without 0x200).
bool treeAllows(CWnd* focus, bool forNew) {
    // The exact cast below relies on this runtime class test, which also turns away a null focus.
    if (!focus || !focus->IsKindOf(RUNTIME_CLASS(CTreeCtrl))) return false;
    auto* tree = static_cast<CTreeCtrl*>(focus);
    // The nearest service dialog or form view decides and the climb stops there; a tree under
    // neither allows nothing.
    for (CWnd* w = focus->GetParent(); w; w = w->GetParent()) {
        if (w->IsKindOf(RUNTIME_CLASS(CCommunicationServiceDialog)))
            return !static_cast<CCommunicationServiceDialog*>(w)->readOnly;
        if (w->IsKindOf(RUNTIME_CLASS(CFramedFormView))) {
            const CItemInfo* record = selectedRecord(tree);
            // With nothing selected, New is allowed and Delete is not. A record with flags 0x210
            // allows New, since 0x10 is set, but refuses Delete, since 0x200 is set too.
            if (forNew) return !record || (record->flags & 0x10) != 0;
            return record && (record->flags & 0x200) == 0;
        }
    }
    return false;
}

// Compares the class id exactly. The manager must not be null, which isEnabled has checked before
// it gets here.
bool currentElementIs(DbManager* manager, DbObjectClass cls) {
    if (!manager->hasCurrentElement()) return false;
    ODBObjectPtr element;
    element = ODBObjectPtr(manager->getCurrentElement(), false);
    return element && element->getClassId() == cls;
}

}  // namespace

// An id missing from the table returns false and leaves the caller's rule untouched, so the result
// must be tested before the rule is used.
bool ruleOf(UINT id, Rule& rule) {
    const auto it = std::find_if(std::begin(kRules), std::end(kRules), [id](const Entry& e) { return e.id == id; });
    if (it == std::end(kRules)) return false;
    rule = it->rule;
    return true;
}

// Needs a document with a writable manager and no import or export running; a null document or
// manager counts as not editable.
bool isEditable(const CKelEdiXDoc* document) {
    const DbManager* manager = document ? document->getDbManager() : nullptr;
    return manager && !manager->isReadOnly() && !document->isImportOrExportRunning();
}

bool focusAllowsNew(CWnd* focus) {
    bool tree = treeAllows(focus, true);
    // For a value tree this replaces the answer of treeAllows instead of adding to it: without a
    // selected record New is refused here, whatever the enclosing dialog allows. Only an enclosing
    // list can still permit it.
    if (auto* values = dynamic_cast<ValueTreeOps*>(focus)) tree = values->hasSelectedRecord() && values->canAddValue();
    const CEditListControl* list = editListOf(focus);
    return tree || (list && list->m_allowNew);
}

bool focusAllowsDelete(CWnd* focus) {
    bool tree = treeAllows(focus, false);
    // Unlike in focusAllowsNew, a value tree can only turn the answer to true; without a selected
    // record the answer of treeAllows stands.
    if (auto* values = dynamic_cast<ValueTreeOps*>(focus); values && values->hasSelectedRecord()) tree = true;
    CEditListControl* list = editListOf(focus);
    // The list counts as soon as it has one row; whether a row is selected is not asked.
    return tree || (list && list->GetItemCount() > 0);
}

bool isEnabled(Rule rule, const CommandFacts& facts) {
    CKelEdiXDoc* doc = facts.document;
    DbManager* manager = doc ? doc->getDbManager() : nullptr;
    // The cases below use the manager without further checks, and without an open database every
    // rule is off.
    if (!manager || !manager->getDatabase()) return false;
    const bool browser = doc->isBrowserMode();
    const bool readOnly = manager->isReadOnly();
    CWnd* focus = facts.focus;
    // Only the focused window itself is tested here, not its parents. With the focus in a child
    // window of a list, Copy, Cut and Paste therefore follow the document's state, while New and
    // Delete still find the list through editListOf.
    auto* list = dynamic_cast<CEditListControl*>(focus);
    auto* comparams = dynamic_cast<ComparamTreeOps*>(focus);
    auto* values = dynamic_cast<ValueTreeOps*>(focus);
    switch (rule) {
    case Rule::Copy:
        // A focused list answers from its own flag alone, so copying from it stays possible in a
        // read-only document; elsewhere Copy needs an editable one.
        if (list) return list->m_allowCopy;
        if (comparams && !comparams->isClipboardEnabled()) return false;
        return isEditable(doc);
    case Rule::Cut:
        if (list) return list->m_allowCut && !list->isReadOnly();
        if (comparams && !comparams->isClipboardEnabled()) return false;
        return isEditable(doc);
    case Rule::Paste:
        if (list) return list->m_allowPaste && !list->isReadOnly();
        return isEditable(doc);
    case Rule::New: return !browser && manager->isNewDeleteEnabled() && focusAllowsNew(focus);
    case Rule::Delete: return !browser && manager->isNewDeleteEnabled() && focusAllowsDelete(focus);
    case Rule::AddComplexValueStructure: return !browser && values && values->canAddComplexValueStructure();
    case Rule::SetComplexDefaultValue: return !browser;  // whatever has the focus
    case Rule::DiagLayerContainer: {
        // The selection in the location tree counts here, not the manager's current element; the
        // tree, the record and its object may each be null.
        const CItemInfo* record = facts.locations ? facts.locations->getSelectedRecord() : nullptr;
        return !browser && record && record->object && record->object->getClassId() == eOmxClass_DiagLayerContainer;
    }
    case Rule::EditLayer:
        // Has no browser mode test, unlike RemoveLayer, so a current layer, subset or spec is
        // enough.
        return manager->getCurrentDiagLayer() || manager->getCurrentComparamSubset() || manager->getCurrentComparamSpec();
    case Rule::RemoveLayer:
        return !browser && (manager->getCurrentDiagLayer() || manager->getCurrentComparamSpec() ||
                            manager->getCurrentComparamSubset());
    case Rule::EcuConfig: return !browser && manager->getCurrentEcuConfig();
    case Rule::Flash: return !browser && manager->getCurrentFlash();
    case Rule::FunctionDictionary: return !browser && manager->getCurrentFunctionDictionary();
    case Rule::MultipleEcuJobSpec: return !browser && manager->getCurrentMultipleEcuJobSpec();
    case Rule::VehicleInfoSpec: return !browser && manager->getCurrentVehicleInfoSpec();
    case Rule::Pdx: return !browser && manager->getCurrentPdx();
    case Rule::NewUnit:
        if (isRavelleRuleSet() && !isAdministratorUser()) return false;
        // Past the administrator check, a new unit needs the same as the layer wizards: a writable
        // manager and a current layer.
        [[fallthrough]];
    case Rule::LayerWizard: return !readOnly && manager->getCurrentDiagLayer();
    case Rule::CopyDop: return !readOnly && currentElementIs(manager, eOmxClass_DataObjectProp);
    case Rule::CopyRequest: return !readOnly && currentElementIs(manager, eOmxClass_Request);
    case Rule::CopyResponse: return !readOnly && currentElementIs(manager, eOmxClass_PosResponse);
    case Rule::CopyService: return !readOnly && currentElementIs(manager, eOmxClass_DiagService);
    case Rule::CopyUnit: return !readOnly && currentElementIs(manager, eOmxClass_Unit);
    case Rule::VariantWizard: return !readOnly;
    case Rule::NewContainer: return !browser;
    case Rule::Disabled: return false;
    }
    // Reached only by a rule value that has no case above; it counts as disabled.
    return false;
}

}  // namespace expertview
