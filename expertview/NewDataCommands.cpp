// New data and Overwrite data: the command, its enabling, the common steps of making an element
// or a local copy, the choices asked first, the ancestor lookups and the sibling ECU variants.
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/NewDataTable.h"
#include "expertview/NotificationSuspension.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "panels/ChoiceDialogs.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/comparam_values.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/odb.h"

using namespace expertview::newdata;

namespace {

// The class a node stands for: a category's child class, else its element's class, else 0.
DbObjectClass selectedClassOf(const CItemInfo* record) {
    // getChildClassId both fills cls and tells whether the node is a category, so a category
    // answers with the class of its children and not with that of an object it may also carry. A
    // null record gives 0, for which createNewDataElement asks for no default name.
    DbObjectClass cls = 0;
    if (!record || record->getChildClassId(cls)) return cls;
    return record->object ? record->object->getClassId() : 0;
}

// The class the Ravelle rule tests: the element's for an element node, else the child class
// field, whatever the category flag says.
DbObjectClass ruleClassOf(const CItemInfo* record) {
    // The record must not be null here, unlike in selectedClassOf; both callers test it before
    // they ask.
    if (record->kind == 1) return record->object ? record->object->getClassId() : 0;
    return record->childClassId;
}

// Every child of every list and single child, in the object model's order.
template <class F>
void forEachChild(ODBObject* owner, F&& f) {
    for (uint32_t list = 0; list < owner->getListCount(); ++list)
        for (uint32_t i = 0; i < owner->getChildCount(list); ++i)
            if (ODBObject* child = owner->getChild(list, i)) f(child);
}

bool isUnitOrDimension(DbObjectClass cls) { return cls == eOmxClass_Unit || cls == eOmxClass_PhysicalDimension; }

bool isInheritedState(int state) {
    return state == orvadb::kLayerStateInherited || state == orvadb::kLayerStateInheritedIndirect;
}

// The document's current Category Navigator node made the current location once more (the
// navigators are built again); false when it shows no database object.
bool reselectCurrentLocation(CKelEdiXDoc* document, DbManager* manager) {
    const CItemInfo* info = document ? document->getCurrentItemInfo() : nullptr;
    if (!info || info->kind != 1 || !info->object) return false;
    // The object is taken out of the item info before the location is set, because setting it
    // builds the navigators again and info belongs to the state from before that.
    ODBObjectPtr location(info->object);
    manager->setCurrentLocation(location.get());
    return true;
}

// These three are declared ahead because createNewDataElement sends its steps to them, while their
// bodies stand further down beside the choices they ask.
ODBObjectPtr newDiagComm(CExpertViewFrame& frame, const Row& row, const Facts& facts, DbObjectClass cls, bool named);
ODBObjectPtr newDiagVariable(CExpertViewFrame& frame, const Row& row, const Facts& facts, bool named);
ODBObjectPtr newComparamRef(const Row& row, const Facts& facts);

}  // namespace

// ---------------------------------------------------------------- the command

void CExpertViewFrame::OnCreateNewData() {
    // The record is tested before the command runs because the properties window is opened
    // afterwards whatever createNewDataElement returns, even when the user cancels a choice.
    if (!m_items || !m_items->getSelectedRecord()) return;
    createNewDataElement(nullptr, nullptr);
    OnActivatePropertiesWindow();
}

void CExpertViewFrame::OnUpdateCreateNewData(CCmdUI* pCmdUI) {
    const CItemInfo* record = m_items ? m_items->getSelectedRecord() : nullptr;
    // This test comes first and returns, so for anyone but an administrator the rule disables
    // units and physical dimensions even where the node's flags would allow new data.
    if (record && isRavelleRuleSet() && !isAdministratorUser() && isUnitOrDimension(ruleClassOf(record))) {
        pCmdUI->Enable(FALSE);
        return;
    }
    const DbManager* manager = getDbManager();
    pCmdUI->Enable(record && (record->flags & CItemInfo::kNew) && manager && manager->getDatabase() && m_document &&
                   !m_document->isBrowserMode());
}

// Serves two commands. Without a source it makes a new element of the class the selected node
// stands for; with a source, the inherited element, it makes a local copy and puts it in the tree
// node given as item. Null means that no element was made, which is also the normal answer when
// only a reference was added or a container was edited.
ODBObjectPtr CExpertViewFrame::createNewDataElement(ODBObjectPtr source, HTREEITEM item) {
    DbManager* manager = m_locations ? m_locations->getDbManager() : nullptr;
    if (!manager || !manager->getDatabase() || !m_document || !m_items) return nullptr;
    Facts facts{manager, manager->getCurrentDiagLayer(), this};
    // Closes the edits made so far as a step of their own before anything is created, so that Undo
    // of the new element does not take them back too.
    m_document->commitDatabase();
    std::optional<NotificationSuspension> overwriting;
    // Notifications are held back only for an overwrite, where the tree node is exchanged by hand
    // below. A plain creation lets them through, so that the views learn of the new element.
    if (source) overwriting.emplace(manager);
    const DbObjectClass cls = selectedClassOf(m_items->getSelectedRecord());
    // A new element takes the default name of its list, a short name every check accepts.
    const bool named = cls && !source;

    ODBObjectPtr result;
    // The row decides everything that differs between classes; a class without one, such as 0 for
    // a node with neither child class nor object, ends in the message.
    const Row* row = rowOf(cls);
    if (!row) {
        AfxMessageBox(u"This feature has not been implemented yet! ", 0);
    } else if (source && row->step != Step::ComparamRef) {
        // An overwrite goes by the row's overwrite mode and skips the step, so copying a
        // diagnostic service asks none of the questions that creating one does.
        result = overwriteByRow(*row, facts, source.get());
    } else {
        switch (row->step) {
        case Step::Create: result = createByRow(*row, facts, cls, named); break;
        case Step::DiagComm: result = newDiagComm(*this, *row, facts, cls, named); break;
        case Step::DiagVariable: result = newDiagVariable(*this, *row, facts, named); break;
        case Step::ComparamRef: result = newComparamRef(*row, facts); break;
        case Step::FunctionNodeChoice:
            // The answer of the dialog picks the class and, through createByRow, also the list of
            // the dictionary. Any other answer, such as cancelling, leaves the result null.
            if (manager->getCurrentFunctionDictionary()) {
                CNewBaseFunctionNode choice(this);
                const INT_PTR answer = choice.DoModal();
                if (answer == IDC_NEW_FUNCTION_NODE || answer == IDC_NEW_FUNCTION_NODE_GROUP) {
                    const DbObjectClass made = answer == IDC_NEW_FUNCTION_NODE ? eOmxClass_FunctionNode : eOmxClass_FunctionNodeGroup;
                    result = createByRow(*row, facts, made, true);
                }
            }
            break;
        case Step::EditContainer: editSelectedContainer(); break;
        case Step::Silent: break;
        }
    }

    if (overwriting) {
        overwriting->resume();
        // Nothing made: the node, its siblings and the current element stay as they were.
        if (result && item) {
            // The order matters: the node first receives the copy, then siblings of the same name
            // are removed with the copy as the one to keep, and only then is the copy selected,
            // when the tree already shows it.
            m_items->setItemObject(item, result.get());
            m_items->removeSameNamedSiblings(item, result.get());
            manager->selectElement(result.get(), false);
        }
        // The views heard nothing of the copy: the title still says that it is not saved.
        if (result) m_document->refreshModifiedMark();
    }
    // The new element is a step of its own: what the author types into its page next is the
    // next one, so that Undo takes back the typing and not the element with it.
    if (result) m_document->commitDatabase();
    return result;
}

// ---------------------------------------------------------------- choices and references

namespace {

// Makes a new service or job in the current layer, or refers to one that exists elsewhere. In the
// second case the result is null, since no element was created, and the selection is moved here
// instead of by the caller.
ODBObjectPtr newDiagComm(CExpertViewFrame& frame, const Row& row, const Facts& facts, DbObjectClass cls, bool named) {
    DbManager* manager = facts.manager;
    OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
    if (!layer) return nullptr;
    OmxEcuVariantPtr variant(layer.object());
    const uint32_t imports = layer->getImportRefsCount();
    // The choice is offered only where there may be something to refer to: an ECU variant can use
    // its siblings, and a layer with import references their targets. Otherwise the element is
    // created without a question.
    if (!variant && imports == 0) return createByRow(row, facts, cls, named);
    CNewDiagCommSelectDlg choice(&frame);
    if (choice.DoModal() != IDOK) return nullptr;
    // Choice 0 asks for a new element; the other answer goes on to the selection of an existing
    // one.
    if (choice.choice == 0) return createByRow(row, facts, cls, named);

    CArray<OmxEcuVariantPtr, OmxEcuVariantPtr> variants;
    // Siblings are sought in the whole database and not just in the variant's own container, and
    // the list stays empty for the other layer kinds.
    if (variant) frame.collectSiblingEcuVariants(true, variant, variants);
    CArray<OmxDiagLayerPtr, OmxDiagLayerPtr> layers;
    for (uint32_t i = 0; i < imports; ++i) layers.Add(OmxDiagLayerPtr(layer->getImportRefsTarget(i)));
    OmxDiagCommPtr chosen;
    if (callSelectSingleEcuJobOrDiagService(nullptr, chosen, variants, layers, cls == eOmxClass_SingleEcuJob) && chosen) {
        layer->addDiagCommRefs(chosen.object());
        // The navigators are built again first, so that they hold the new reference by the time
        // the chosen element is selected.
        if (reselectCurrentLocation(frame.getDocument(), manager)) manager->selectElement(chosen.object(), false);
    }
    return nullptr;
}

// Follows the same course as newDiagComm, but offers shared data instead of layers in general for
// the imports, and stores the reference in the layer's variable list, which may have to be made
// first.
ODBObjectPtr newDiagVariable(CExpertViewFrame& frame, const Row& row, const Facts& facts, bool named) {
    DbManager* manager = facts.manager;
    OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
    if (!layer) return nullptr;
    OmxEcuVariantPtr variant(layer.object());
    const uint32_t imports = layer->getImportRefsCount();
    if (!variant && imports == 0) return createByRow(row, facts, eOmxClass_DiagVariable, named);
    CNewDiagVariableSelectDlg choice(&frame);
    if (choice.DoModal() != IDOK) return nullptr;
    if (choice.choice == 0) return createByRow(row, facts, eOmxClass_DiagVariable, named);

    CArray<OmxEcuVariantPtr, OmxEcuVariantPtr> variants;
    if (variant) frame.collectSiblingEcuVariants(true, variant, variants);
    CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr> shared;
    for (uint32_t i = 0; i < imports; ++i) shared.Add(OmxEcuSharedDataPtr(layer->getImportRefsTarget(i)));
    OmxDiagVariablePtr chosen;
    if (!callSelectDiagVariable(nullptr, chosen, variants, shared) || !chosen) return nullptr;
    OmxDiagVariablesPtr list;
    // getOrCreateDiagVariables is called on the concrete layer class, so the layer is converted by
    // its kind. For a kind not named here, such as a protocol, the list stays null and no
    // reference is added.
    switch (layer->getClassId()) {
    case eOmxClass_EcuSharedData: list = OmxEcuSharedDataPtr(layer)->getOrCreateDiagVariables(); break;
    case eOmxClass_BaseVariant: list = OmxBaseVariantPtr(layer)->getOrCreateDiagVariables(); break;
    case eOmxClass_FunctionalGroup: list = OmxFunctionalGroupPtr(layer)->getOrCreateDiagVariables(); break;
    case eOmxClass_EcuVariant: list = OmxEcuVariantPtr(layer)->getOrCreateDiagVariables(); break;
    default: break;
    }
    if (list) list->addDiagVariableRefs(chosen.object());
    if (frame.getDocument()) manager->objectInserted(chosen.object());
    reselectCurrentLocation(frame.getDocument(), manager);
    return nullptr;
}

// The reference is created before the user chooses its target, because the selection dialog works
// on it. If no comparam is chosen, it is taken out of the layer again and the result is null.
ODBObjectPtr newComparamRef(const Row& row, const Facts& facts) {
    DbManager* manager = facts.manager;
    OmxHierarchyElementPtr layer(facts.layer);
    if (!facts.layer) return nullptr;
    OmxComparamRefPtr reference;
    {
        // Silences the creation, so that the views do not show a reference that still has no
        // target and may be withdrawn. The block ends the silence before the dialog opens.
        NotificationSuspension quiet(manager);
        reference = createByRow(row, facts, eOmxClass_ComparamRef, false);
    }
    if (!reference || !layer) return nullptr;
    OmxBaseComparamPtr chosen;
    if (callSelectComparamForNewData(reference, chosen, manager) && chosen) {
        // A simple comparam has one default, which becomes the content of the reference's value; a
        // complex one has its default values flattened into the reference. In both cases the
        // target is set first.
        if (OmxComparamPtr comparam(chosen); comparam) {
            reference->setTargetTarget(comparam.object());
            if (OmxSimpleValuePtr value(reference->getOrCreateValue(329)); value)
                value->setContent(comparam->getPhysicalDefaultValue());
        } else if (OmxComplexComparamPtr complex(chosen); complex) {
            reference->setTargetTarget(complex.object());
            orvadb::flattenDefaultComplexValues(reference.object(), complex.object());
        }
        // The insertion is announced by hand, because the creation was silenced, and only now,
        // when the target and the starting values are in place.
        manager->objectInserted(reference.object());
        return reference;
    }
    layer->removeComparamRefs(reference.object());
    return nullptr;
}

}  // namespace

// Two ECU variants count as siblings when they have a parent reference to the same base variant.
// Matches are appended to result, which is not cleared, so the answer is also true when the array
// held something before the call.
bool CExpertViewFrame::collectSiblingEcuVariants(bool wholeDatabase, OmxEcuVariantPtr ecuVariant,
                                                 CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& result) {
    if (!ecuVariant) return result.GetSize() > 0;
    const uint32_t self = ecuVariant->getId();
    std::vector<OmxEcuVariantPtr> candidates;
    // Compares ids to leave out the variant itself, and keeps only objects that convert to an ECU
    // variant, since the walk over the database meets objects of other classes too.
    auto consider = [&](ODBObject* o) {
        if (o && o->isA(eOmxClass_DiagLayer) && o->getId() != self)
            if (OmxEcuVariantPtr v(o); v) candidates.push_back(v);
    };
    if (!wholeDatabase) {
        if (OmxDiagLayerContainerPtr container(ecuVariant->getParent()); container)
            for (uint32_t i = 0; i < container->getEcuVariantsCount(); ++i) consider(container->getEcuVariants(i).object());
    } else if (DbManager* manager = getDbManager()) {
        // Looks exactly two levels down: the children of the root, and their children, which
        // become the candidates.
        if (OmxKelmotDbPtr root = manager->getDatabaseRoot())
            forEachChild(root.object(), [&](ODBObject* child) { forEachChild(child, consider); });
    }
    // Only parents that are base variants are kept. A variant that inherits from protocols or
    // functional groups alone therefore has no siblings.
    std::vector<uint32_t> bases;
    for (uint32_t i = 0; i < ecuVariant->getParentRefsCount(); ++i)
        if (OmxParentRefPtr parent = ecuVariant->getParentRefs(i))
            if (OmxBaseVariantPtr base(parent->getTargetTarget()); base) bases.push_back(base->getId());
    std::vector<uint32_t> taken;
    for (const OmxEcuVariantPtr& candidate : candidates) {
        // An element can be reached through more than one list, so the ids already added are
        // remembered. With bases 10 and 12, a candidate that refers to both is added at its first
        // match, the break ends its loop, and a second occurrence is skipped here.
        if (std::find(taken.begin(), taken.end(), candidate->getId()) != taken.end()) continue;
        for (uint32_t i = 0; i < candidate->getParentRefsCount(); ++i) {
            OmxParentRefPtr parent = candidate->getParentRefs(i);
            ODBObjectPtr target = parent ? parent->getTargetTarget() : ODBObjectPtr();
            if (target && std::find(bases.begin(), bases.end(), target->getId()) != bases.end()) {
                result.Add(candidate);
                taken.push_back(candidate->getId());
                break;
            }
        }
    }
    return result.GetSize() > 0;
}

// ---------------------------------------------------------------- ancestors

namespace {

// The first element of one of the classes on the way up from the selected node's parent,
// looking at most that many levels.
ODBObjectPtr ancestorOfClass(const CItemTree* items, std::initializer_list<DbObjectClass> classes, int levels) {
    // The search begins at the parent, so the selected node itself is never an answer. With levels
    // at 2, the parent and the grandparent are tested; a node without a record ends the search
    // early, while one without an object is merely passed.
    if (!items) return nullptr;
    CTreeCtrl& tree = const_cast<CItemTree*>(items)->GetTreeCtrl();
    HTREEITEM item = tree.GetSelectedItem();
    for (int level = 0; item && level < levels; ++level) {
        item = tree.GetParentItem(item);
        const CItemInfo* record = item ? items->getItemInfo(item) : nullptr;
        if (!record) return nullptr;
        if (record->object)
            for (DbObjectClass cls : classes)
                if (record->object->getClassId() == cls) return ODBObjectPtr(record->object);
    }
    return nullptr;
}

}  // namespace

OmxBaseFunctionNodePtr CExpertViewFrame::getAncestorFunctionNode() const {
    // Two levels reach the element from a category node directly below it, and also from an
    // element inside that category.
    return ancestorOfClass(m_items, {381, 382, 383}, 2);
}
OmxConfigDataPtr CExpertViewFrame::getAncestorConfigData() const { return ancestorOfClass(m_items, {364}, 2); }
// One level more than the other lookups, for nodes that lie a step deeper below the element.
OmxEcuMemPtr CExpertViewFrame::getAncestorEcuMem() const { return ancestorOfClass(m_items, {109}, 3); }
OmxVehicleInformationPtr CExpertViewFrame::getAncestorVehicleInformation() const {
    return ancestorOfClass(m_items, {36}, 2);
}

// ---------------------------------------------------------------- overwrite

bool CExpertViewFrame::canOverwriteSelectedData() const {
    // The menu state of Overwrite data. The selected node must show a layer element that the
    // current layer inherits, directly or indirectly, since an element the layer defines itself
    // has nothing to overwrite, and the document must be open for editing.
    const CItemInfo* record = m_items ? m_items->getSelectedRecord() : nullptr;
    if (!record) return false;
    if (isRavelleRuleSet() && !isAdministratorUser() && isUnitOrDimension(ruleClassOf(record))) return false;
    if (record->treatAsDefined || !record->object || !record->object->cast(eOmxClass_LayerElement)) return false;
    DbManager* manager = getDbManager();
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!isInheritedState(orvadb::getLayerState(record->object, layer.object()))) return false;
    return m_document && !m_document->isBrowserMode();
}

void CExpertViewFrame::OnUpdateOverwriteData(CCmdUI* pCmdUI) { pCmdUI->Enable(canOverwriteSelectedData()); }

void CExpertViewFrame::OnOverwriteData() {
    if (m_items && m_items->getSelectedRecord()) overwriteSelectedData();
}

ODBObjectPtr CExpertViewFrame::overwriteSelectedData() {
    const CItemInfo* record = m_items ? m_items->getSelectedRecord() : nullptr;
    // The element is held in a pointer of its own, because the record it comes from belongs to the
    // tree node whose object is exchanged for the copy.
    ODBObjectPtr element = record ? ODBObjectPtr(record->object) : ODBObjectPtr();
    if (!element || !element->cast(eOmxClass_LayerElement)) return nullptr;
    DbManager* manager = getDbManager();
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    // The inherited state is tested again here and not left to the menu, so a direct call on an
    // element the layer already owns returns null and makes no second copy.
    if (!isInheritedState(orvadb::getLayerState(element.get(), layer.object()))) return nullptr;
    HTREEITEM item = m_items->GetTreeCtrl().GetSelectedItem();
    if (!item) return nullptr;
    return createNewDataElement(element, item);
}
