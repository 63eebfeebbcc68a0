/*
 * Offers functional classes, function nodes, whole layers and multiple-ECU jobs as link targets.
 * Each function checks its context where the reference demands it, collects candidates from the
 * visible layers, a given job spec, the current function dictionary or the database root, and
 * leaves the dialog run and the write to target to runTypedSelection. The functional class
 * selections also remove what the context already references, by reading its reference list
 * through the class metadata.
 */
#include "refselect/select/FunctionSelections.h"

#include <unordered_set>

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/collect/ParameterPaths.h"
#include "refselect/select/SelectionRun.h"

namespace {

// The targets of a list of references, by identity.
std::unordered_set<ODBObject*> referencedTargets(ODBObject* holder, const char* member) {
    // The set holds bare pointers for comparison and keeps no object alive, so it is meant for use
    // while the database holds the targets. A null holder, or a class without the named member,
    // gives an empty set.
    std::unordered_set<ODBObject*> out;
    const orvadb::MemberMeta* m = holder ? holder->getClassMeta()->member(member) : nullptr;
    // getTarget hands over a counted reference; the false makes the smart pointer take it over
    // without counting again, so it is released at the end of the test.
    for (uint32_t i = 0, n = m ? orvadb::getReferenceCount(holder, m) : 0; i < n; ++i)
        if (ODBReferencePtr ref = orvadb::getReferenceAt(holder, m, i))
            if (ODBObjectPtr t{ref->getTarget(), false}) out.insert(t.get());
    return out;
}

// Keeps the order of items. An empty set returns them all.
std::vector<ODBObjectPtr> without(const std::vector<ODBObjectPtr>& items, const std::unordered_set<ODBObject*>& left) {
    std::vector<ODBObjectPtr> out;
    for (const ODBObjectPtr& o : items)
        if (!left.count(o.get())) out.push_back(o);
    return out;
}

// Every layer of one kind of the database, under the database root.
template <class TargetPtr>
bool selectLayerOfType(ODBObjectPtr context, TargetPtr& target, DbManager* dbManager, DbObjectClass cls,
                       const char16_t* title) {
    // Without a manager the root is null, no folder is added and the dialog opens without
    // candidates from here.
    OmxKelmotDbPtr root = dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
    LayerList layers;
    collectLayersOfType(root, cls, layers);
    // Each collected layer is cast to the wanted class once more, so only layers that really
    // convert to the target type reach the dialog.
    std::vector<ODBObjectPtr> candidates;
    for (INT_PTR i = 0; i < layers.GetSize(); ++i)
        if (layers[i] && layers[i].object()->cast(cls)) candidates.emplace_back(layers[i]);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = title;
    if (root) dlg.AddObjects(ODBObjectPtr(root), candidates);
    return runTypedSelection(dlg, target);
}

}  // namespace

bool selectFunctClass(ODBObjectPtr context, OmxFunctClassPtr& target, DbManager* dbManager) {
    // Only services, single-ECU jobs and table rows are accepted here; a multiple-ECU job takes
    // the function below, which draws on its spec instead of on layers.
    const DbObjectClass cls = context ? context->getClassId() : 0;
    if (cls != eOmxClass_DiagService && cls != eOmxClass_SingleEcuJob && cls != eOmxClass_TableRow) return false;
    LayerList layers;
    if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
    // Read once before the loop, as the same exclusions apply to every layer. If the context
    // references class A, a layer holding A and B offers just B.
    const std::unordered_set<ODBObject*> referenced = referencedTargets(context.get(), "FunctClassRefs");
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select functional class ";
    for (INT_PTR i = 0; i < layers.GetSize(); ++i)
        dlg.AddObjects(ODBObjectPtr(layers[i]), without(listItems(layers[i].object(), "FunctClasss"), referenced));
    return runTypedSelection(dlg, target);
}

bool selectMultipleEcuJobFunctClass(ODBObjectPtr context, OmxFunctClassPtr& target, OmxMultipleEcuJobSpecPtr spec) {
    // Needs a multiple-ECU job as context and a spec to list from; without either it returns false
    // before a dialog is built.
    if (!OmxMultipleEcuJobPtr(context) || !spec) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select functional class ";
    dlg.AddObjects(ODBObjectPtr(spec),
                   without(listItems(spec.object(), "FunctClasss"), referencedTargets(context.get(), "FunctClassRefs")));
    return runTypedSelection(dlg, target);
}

bool selectFunctionNode(ODBObjectPtr context, OmxFunctionNodePtr& target, DbManager* dbManager) {
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select FunctionNode";
    OmxFunctionDictionaryPtr dictionary = dbManager ? dbManager->getCurrentFunctionDictionary() : OmxFunctionDictionaryPtr();
    // With no current dictionary there is no folder to fill, so the dialog is run directly and
    // whatever it holds as selected object is converted.
    if (!dictionary) {
        if (dlg.DoModal() != IDOK) return false;
        target = OmxFunctionNodePtr(dlg.selectedObject);
        return true;
    }
    // Only top-level function nodes open a branch; a node group contributes nothing.
    std::vector<ODBObjectPtr> nodes;
    // Each top-level node is pushed before its children are handed on for collection, so a parent
    // precedes its descendants in the flat list. With N1 holding N2, and N3 beside N1, the list is
    // N1, N2, N3.
    for (const ODBObjectPtr& entry : listItems(dictionary.object(), "FunctionNodes")) {
        if (entry->getClassId() != eOmxClass_FunctionNode) continue;
        nodes.push_back(entry);
        for (const ODBObjectPtr& child : listItems(entry.get(), "FunctionNodes")) collectFunctionNodes(child, nodes);
    }
    dlg.AddObjects(ODBObjectPtr(dictionary), nodes);
    return runTypedSelection(dlg, target);
}

bool selectFunctionalGroup(ODBObjectPtr context, OmxFunctionalGroupPtr& target, DbManager* dbManager) {
    return selectLayerOfType(std::move(context), target, dbManager, eOmxClass_FunctionalGroup, u"Select FunctionalGroup ");
}

bool selectEcuVariant(ODBObjectPtr context, OmxEcuVariantPtr& target, DbManager* dbManager) {
    return selectLayerOfType(std::move(context), target, dbManager, eOmxClass_EcuVariant, u"Select EcuVariant");
}

bool selectMultipleEcuJob(ODBObjectPtr context, OmxMultipleEcuJobPtr& target, DbManager* dbManager) {
    OmxKelmotDbPtr root = dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select Multiple ECU Job";
    // Job specs are documents of their own, not layers, so they are found by class among the
    // database's ODX files, and each becomes a folder for its jobs.
    for (const OmxOdxCategoryPtr& document : collectOdxFiles(root))
        if (document.object()->getClassId() == eOmxClass_MultipleEcuJobSpec)
            dlg.AddObjects(ODBObjectPtr(document), listItems(document.object(), "MultipleEcuJobs"));
    return runTypedSelection(dlg, target);
}
