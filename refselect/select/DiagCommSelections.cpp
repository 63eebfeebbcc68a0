/*
 * Runs the dialogs that choose a diag comm, a diagnostic layer or a diag object connector for a
 * reference. Each function gathers the layers or nodes that matter for its context, adds their
 * elements to a SelectReferenceDlg in folders, and writes the caller's target once the dialog is
 * confirmed. selectDiagComm also serves references by short name: NameMatch sees each list as it
 * is added and keeps the candidate to preselect. Where a function calls DoModal itself, cancelling
 * returns false before the target is touched.
 */
#include "refselect/select/DiagCommSelections.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "hub/DbManager.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/select/PresetRun.h"
#include "refselect/select/SelectionRun.h"

namespace {

// Gives the diag comms stored in the layer itself. A null layer counts as zero entries, so callers
// may pass one and get an empty list. Null entries are dropped, which lets callers dereference
// each result.
std::vector<ODBObjectPtr> ownDiagComms(const OmxDiagLayerPtr& layer) {
    std::vector<ODBObjectPtr> out;
    for (uint32_t i = 0, n = layer ? layer->getDiagCommsCount() : 0; i < n; ++i)
        if (ODBObjectPtr c{layer->getDiagComms(i)}) out.push_back(c);
    return out;
}

// Gives the referenced diag comms themselves, not the reference elements. A reference without a
// target is left out, so the list can be shorter than getDiagCommRefsCount().
std::vector<ODBObjectPtr> referencedDiagComms(const OmxDiagLayerPtr& layer) {
    std::vector<ODBObjectPtr> out;
    for (uint32_t i = 0, n = layer ? layer->getDiagCommRefsCount() : 0; i < n; ++i)
        if (ODBObjectPtr c = layer->getDiagCommRefsTarget(i)) out.push_back(c);
    return out;
}

void append(std::vector<ODBObjectPtr>& to, const std::vector<ODBObjectPtr>& more) { to.insert(to.end(), more.begin(), more.end()); }

// An object that does not convert to a diag comm fails the test instead of being dereferenced.
bool identifiesVariant(const ODBObjectPtr& comm) {
    const OmxDiagCommPtr c(comm);
    return c && c->getDiagnosticClass() == eOmxDiagClassType_Variantidentification;
}

// Keeps the order of the input, which NameMatch relies on to choose between equal names.
std::vector<ODBObjectPtr> variantIdentifying(const std::vector<ODBObjectPtr>& comms) {
    std::vector<ODBObjectPtr> out;
    std::copy_if(comms.begin(), comms.end(), std::back_inserter(out), identifiesVariant);
    return out;
}

// The candidate of the reference's name: the last one, or the first over every list given
// (a name chosen once is kept then).
struct NameMatch {
    // Refers to the caller's text without copying it, so the string must outlive the match and
    // stay unchanged until the last list has gone through over(). selectDiagComm keeps to this:
    // refText is written after the dialog has closed.
    const CString& name;
    bool last;
    ODBObjectPtr found;
    // The order of the calls decides between equal names. Take the name B and the lists [A, B1]
    // and [B2, C], where B1 and B2 are both named B: with last set the result is B2, without it B1
    // is kept and the second list is not searched. A list without a match leaves an earlier find
    // in place.
    void over(const std::vector<ODBObjectPtr>& comms) {
        if (found && !last) return;
        if (ODBObjectPtr m = candidateByName(comms, name, last)) found = m;
    }
};

// Every own diag comm of the current layer and of what it inherits, each under its layer, then
// the current layer's referenced ones under it.
void addSubComponentComms(SelectReferenceDlg& dlg, const OmxDiagLayerPtr& current, NameMatch& match) {
    // Both callers pass a match with last set, so a referenced diag comm replaces an inherited one
    // of the same name, because the referenced list is matched last.
    LayerList layers;
    collectInheritedLayers(current, layers, false);
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        const std::vector<ODBObjectPtr> own = ownDiagComms(layers[i]);
        match.over(own);
        dlg.AddObjects(ODBObjectPtr(layers[i]), own);
    }
    const std::vector<ODBObjectPtr> referenced = referencedDiagComms(current);
    match.over(referenced);
    dlg.AddObjects(ODBObjectPtr(current), referenced);
}

// The diag comms a layer offers without those eliminated in it or not visible from it.
std::vector<ODBObjectPtr> visibleDiagComms(const OmxDiagLayerPtr& layer) {
    std::vector<ODBObjectPtr> out;
    auto keep = [&](const std::vector<ODBObjectPtr>& comms) {
        for (const ODBObjectPtr& c : comms) {
            // The state is asked relative to the given layer, not to the layer that defines the
            // diag comm, so one object can be kept for one layer and dropped for another.
            const int state = orvadb::getLayerState(c.get(), layer.object());
            if (state != orvadb::kLayerStateEliminated && state != orvadb::kLayerStateNotVisible) out.push_back(c);
        }
    };
    // Available elements come before referenced ones, so a match that keeps the first find prefers
    // an available one.
    keep(orvadb::getAvailableElements(layer.object(), "DIAG-COMMS"));
    keep(referencedDiagComms(layer));
    return out;
}

// Runs the dialog for a reference held by short name. Confirming clears the link and stores the
// dialog's text, so the reference never carries both forms; selectedObject is not read. Cancelling
// leaves both arguments as they were.
bool runShortName(SelectReferenceDlg& dlg, OmxDiagCommPtr& target, CString& refText) {
    if (dlg.DoModal() != IDOK) return false;
    target = OmxDiagCommPtr();
    refText = dlg.referenceText;
    return true;
}

}  // namespace

// Picks the candidates and the dialog mode by the class of the context, the element that holds the
// reference. target and refText are the two forms of that reference, link and short name: they
// come in as the present value for the preselection and go out as the choice. A class without a
// case, or a missing prerequisite such as the current layer, returns false without running a
// dialog.
bool selectDiagComm(ODBObjectPtr context, OmxDiagCommPtr& target, CString& refText, DbManager* dbManager) {
    const DbObjectClass cls = context ? context->getClassId() : 0;
    OmxDiagLayerPtr current = dbManager ? dbManager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    ODBObject* parent = context ? context->getParent() : nullptr;
    switch (cls) {
    case eOmxClass_MatchingParameter:
    case eOmxClass_MatchingBaseVariantParameter: {
        SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeSnRef);
        dlg.title = u"Select DiagComm SnRef";
        NameMatch match{refText, true, {}};
        // A parameter in a sub-component pattern looks from the current layer. Elsewhere the layer
        // is found through the parameter's own ancestors, so that branch also works without a
        // current layer.
        if (parent && parent->getClassId() == eOmxClass_SubComponentPattern) {
            if (!current) return false;
            addSubComponentComms(dlg, current, match);
        } else {
            OmxDiagLayerPtr owner;
            // Climbs from the parent and stops at the nearest ancestor that converts to a
            // diagnostic layer. Without one there is nothing to inherit from, and the call returns
            // false.
            for (ODBObject* o = parent; o && !owner; o = o->getParent()) owner = OmxDiagLayerPtr(o);
            if (!owner) return false;
            // The services that identify a variant, from the layers above the variant itself.
            LayerList layers;
            collectInheritedLayers(owner, layers, false);
            for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
                // With ECU variant V, base variant B and protocol P in the list, folders are added
                // for B and P.
                if (layers[i].object()->getClassId() == eOmxClass_EcuVariant) continue;
                const std::vector<ODBObjectPtr> comms = variantIdentifying(ownDiagComms(layers[i]));
                match.over(comms);
                dlg.AddObjects(ODBObjectPtr(layers[i]), comms);
            }
            // Without a current layer there are no referenced ones to add.
            if (current) {
                // Matched after the inherited ones, so a referenced diag comm of the same name
                // wins.
                const std::vector<ODBObjectPtr> referenced = variantIdentifying(referencedDiagComms(current));
                match.over(referenced);
                dlg.AddObjects(ODBObjectPtr(current), referenced);
            }
        }
        dlg.SetSelectedObject(match.found);
        return runShortName(dlg, target, refText);
    }
    case eOmxClass_SessionDesc:
    case eOmxClass_IdentDesc: {
        SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeSnRef);
        dlg.title = u"Select DiagComm SnRef";
        LayerList layers;
        // The memory connector supplies its directly referenced layers first, then the ECU
        // variants collected for its all-variant references. Under another kind of parent the list
        // stays empty and the dialog has no candidates.
        if (OmxEcuMemConnectorPtr connector{parent}) {
            for (uint32_t i = 0, n = connector->getLayerRefsCount(); i < n; ++i)
                if (OmxDiagLayerPtr l{connector->getLayerRefsTarget(i)}) layers.Add(l);
            OmxKelmotDbPtr root = dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
            for (uint32_t i = 0, n = connector->getAllVariantRefsCount(); i < n; ++i)
                collectEcuVariantsOfBaseVariant(root, OmxBaseVariantPtr(connector->getAllVariantRefsTarget(i)), layers);
        }
        NameMatch match{refText, false, {}};
        // Both reference lists can lead to the same layer, so a layer is used at its first
        // appearance and skipped later. If the list holds V1, V1 and V2, the folders are V1 and
        // V2.
        std::unordered_set<ODBObject*> visited;
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
            if (!visited.insert(layers[i].object()).second) continue;
            const std::vector<ODBObjectPtr> comms = visibleDiagComms(layers[i]);
            match.over(comms);
            dlg.AddObjects(ODBObjectPtr(layers[i]), comms);
        }
        // An existing link is preferred to the name for the preselection, yet the result is still
        // stored as a short name, because runShortName clears the target.
        dlg.SetSelectedObject(target ? ODBObjectPtr(target) : match.found);
        return runShortName(dlg, target, refText);
    }
    case eOmxClass_CommRelation:
    case eOmxClass_TableDiagCommConnector: {
        SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeLinkOrSnRef);
        dlg.title = u"Select DiagComm Ref or SnRef";
        // The name is consulted only while there is no target, since a link already says which
        // diag comm is meant. Each call to over() below gets a single diag comm, so the last equal
        // name of the whole run wins, with the referenced ones coming after the available ones.
        NameMatch match{refText, true, {}};
        if (current) {
            // Each diag comm under the layer that defines it (here the layer holds its diag
            // comms without a list object between them).
            for (const ODBObjectPtr& c : orvadb::getAvailableElements(current.object(), "DIAG-COMMS")) {
                // If no owning layer is found, the direct parent serves as the folder. The diag
                // comms are added one by one because neighbours in the list may belong to
                // different layers.
                ODBObject* holder = orvadb::owningLayer(c->getParent());
                dlg.AddObjectsUnderPath({ODBObjectPtr(holder ? holder : c->getParent())}, {c});
                if (!target) match.over({c});
            }
            for (const ODBObjectPtr& c : referencedDiagComms(current)) {
                dlg.AddObjectsUnderPath({ODBObjectPtr(current)}, {c});
                if (!target) match.over({c});
            }
        }
        dlg.SetSelectedObject(match.found);
        presetLinkOrName(dlg, ODBObjectPtr(target));
        // Done after the presets, so the dialog holds the reference's own name even if no
        // candidate bears it.
        if (!target && !refText.IsEmpty()) dlg.referenceText = refText;
        return runByKind(dlg, target, refText);
    }
    // Offers the same candidates as a matching parameter in a sub-component pattern, and stores a
    // short name.
    case eOmxClass_SubComponentParamConnector: {
        if (!current) return false;
        SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeSnRef);
        dlg.title = u"Select DiagComm SnRef";
        NameMatch match{refText, true, {}};
        addSubComponentComms(dlg, current, match);
        dlg.SetSelectedObject(match.found);
        return runShortName(dlg, target, refText);
    }
    case eOmxClass_ReadDiagCommConnector:
    case eOmxClass_WriteDiagCommConnector: {
        // The layers are derived from the parent, so a connector held by anything else is refused
        // before they are collected.
        if (!parent || parent->getClassId() != eOmxClass_DiagCommDataConnector) return false;
        LayerList layers;
        collectConfigDataLayers(dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr(), ODBObjectPtr(parent), layers);
        // Without layers the dialog would have nothing to offer, so the user is told what to add
        // first and the reference stays unchanged.
        if (layers.IsEmpty()) {
            AfxMessageBox(u"Please add a ValidBaseVariant to the ConfigData first!", MB_OK);
            return false;
        }
        SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeLinkOrSnRef);
        // Has to come before presetLinkOrName, or it would override a kind set there.
        dlg.referenceKind = SelectReferenceDlg::kOdxLink;
        dlg.title = u"Select DiagComm Ref or SnRef";
        NameMatch match{refText, false, {}};
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
            // Own and referenced diag comms share one folder per layer. The match keeps its first
            // find, so the earliest layer with the name decides.
            std::vector<ODBObjectPtr> comms = ownDiagComms(layers[i]);
            append(comms, referencedDiagComms(layers[i]));
            match.over(comms);
            dlg.AddObjects(ODBObjectPtr(layers[i]), comms);
        }
        dlg.SetSelectedObject(match.found);
        presetLinkOrName(dlg, ODBObjectPtr(target));
        return runByKind(dlg, target, refText);
    }
    case eOmxClass_FunctionDiagCommConnector: {
        if (!dbManager || !dbManager->getCurrentFunctionDictionary()) return false;
        SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
        dlg.title = u"Select DiagComm Ref";
        // Hides the outer current: this one is the selected element, not a layer. The false makes
        // the pointer take over the count the call has already added; counting again would leave a
        // reference that is never released.
        const ODBObjectPtr current(dbManager->getCurrentElement(), false);  // counted by the call
        ODBObject* element = current.get();
        // The selected element may be the function node itself or a direct child of it; the search
        // goes no further up.
        OmxBaseFunctionNodePtr node(element);
        if (!node && element) node = OmxBaseFunctionNodePtr(element->getParent());
        LayerList layers;
        collectFunctionNodeLayers(node, layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
            std::vector<ODBObjectPtr> comms = ownDiagComms(layers[i]);
            append(comms, referencedDiagComms(layers[i]));
            dlg.AddObjects(ODBObjectPtr(layers[i]), comms);
        }
        // This reference is a link only, so the short name is emptied, but not before the choice
        // is confirmed.
        if (!runTypedSelection(dlg, target)) return false;
        refText.Empty();
        return true;
    }
    default:
        return false;
    }
}

// Offers what the visible layers define themselves, without the context and without diag comms it
// is already related to. If S1 is the context and is related to S2, a layer holding S1, S2 and S3
// offers S3. A context that is no diag comm has no relations to leave out.
bool selectRelatedDiagComm(ODBObjectPtr context, OmxDiagCommPtr& target, DbManager* dbManager) {
    LayerList layers;
    if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
    const OmxDiagCommPtr self(context);
    // Holds object addresses, so a diag comm of the same name in another layer is still offered.
    std::unordered_set<ODBObject*> related;
    for (uint32_t i = 0, n = self ? self->getRelatedDiagCommRefsCount() : 0; i < n; ++i)
        if (OmxRelatedDiagCommRefPtr r = self->getRelatedDiagCommRefs(i)) related.insert(r->getTargetTarget().get());
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select a related diagnostic service or job  ";
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        std::vector<ODBObjectPtr> offered;
        for (const ODBObjectPtr& c : ownDiagComms(layers[i]))
            if (c.get() != context.get() && !related.count(c.get())) offered.push_back(c);
        dlg.AddObjects(ODBObjectPtr(layers[i]), offered);
    }
    dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxDiagCommPtr(dlg.selectedObject);
    return true;
}

// Lists one kind of diag comm from layers the caller supplies, so no database manager is needed.
// The class must match exactly, and null entries in either array are skipped.
bool selectSingleEcuJobOrDiagService(ODBObjectPtr context, OmxDiagCommPtr& target,
                                     CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                                     CArray<OmxDiagLayerPtr, OmxDiagLayerPtr>& layers, bool singleEcuJob) {
    SelectReferenceDlg dlg(std::move(context), SelectReferenceDlg::kModeOdxLink);
    const DbObjectClass wanted = singleEcuJob ? eOmxClass_SingleEcuJob : eOmxClass_DiagService;
    auto add = [&](const OmxDiagLayerPtr& layer) {
        std::vector<ODBObjectPtr> comms;
        for (const ODBObjectPtr& c : ownDiagComms(layer))
            if (c->getClassId() == wanted) comms.push_back(c);
        dlg.AddObjects(ODBObjectPtr(layer), comms);
    };
    for (INT_PTR i = 0; i < layers.GetSize(); ++i)
        if (layers[i]) add(layers[i]);
    for (INT_PTR i = 0; i < ecuVariants.GetSize(); ++i)
        if (OmxDiagLayerPtr layer{ODBObjectPtr(ecuVariants[i])}) add(layer);
    dlg.SetSelectedObject(ODBObjectPtr(target));
    dlg.title = singleEcuJob ? u"Select SingleECUJob reference " : u"Select DiagService reference ";
    if (dlg.DoModal() != IDOK) return false;
    target = OmxDiagCommPtr(dlg.selectedObject);
    return true;
}

// Finds a layer for a new reference. A multiple-ECU job may choose among five kinds of layer,
// other contexts between base variants and ECU variants. job and connector are null when the
// context is of another class, which turns off the steps that depend on them.
bool selectDiagLayer(ODBObjectPtr context, OmxDiagLayerPtr& target, DbManager* dbManager) {
    OmxKelmotDbPtr root = dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
    const OmxMultipleEcuJobPtr job(context);
    const OmxEcuMemConnectorPtr connector(context);
    LayerList layers;
    if (job)
        for (DbObjectClass cls : {eOmxClass_EcuSharedData, eOmxClass_Protocol, eOmxClass_FunctionalGroup})
            collectLayersOfType(root, cls, layers);
    collectLayersOfType(root, eOmxClass_BaseVariant, layers);
    collectLayersOfType(root, eOmxClass_EcuVariant, layers);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = job ? u"Select a diagnostic layer " : u"Select BaseVariant or ECUVariant ";
    // Layers the context references already are not offered again.
    std::unordered_set<ODBObject*> referenced;
    for (uint32_t i = 0, n = job ? job->getDiagLayerRefsCount() : 0; i < n; ++i)
        referenced.insert(job->getDiagLayerRefsTarget(i).get());
    for (uint32_t i = 0, n = connector ? connector->getLayerRefsCount() : 0; i < n; ++i)
        referenced.insert(connector->getLayerRefsTarget(i).get());
    // With B, V1 and V2 collected and a connector that already references V1, B and V2 are
    // offered, together in one folder for the database root.
    std::vector<ODBObjectPtr> offered;
    for (const ODBObjectPtr& l : layerObjects(layers))
        if (!referenced.count(l.get())) offered.push_back(l);
    dlg.AddObjects(ODBObjectPtr(root), offered);
    // The incoming target is not used as a preselection; it is replaced on confirmation.
    dlg.SetSelectedObject(ODBObjectPtr());
    if (dlg.DoModal() != IDOK) return false;
    target = OmxDiagLayerPtr(dlg.selectedObject);
    return true;
}

// Lists the diag object connectors held by the nodes and groups of the current function
// dictionary. Without a dictionary the dialog still runs, but with no candidates.
bool selectDiagObjectConnector(ODBObjectPtr context, OmxDiagObjectConnectorPtr& target, DbManager* dbManager) {
    SelectReferenceDlg dlg(std::move(context), SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select a DiagObjectConnector";
    if (OmxFunctionDictionaryPtr dictionary = dbManager ? dbManager->getCurrentFunctionDictionary()
                                                        : OmxFunctionDictionaryPtr()) {
        // The top-level nodes only: a group's own nodes are not visited.
        auto visit = [&dlg](ODBObject* node) {
            const OmxBaseFunctionNodePtr base(node);
            // A node without component connectors gets no folder. A node whose connectors hold no
            // diag object connector is still passed on, with an empty list.
            if (!base || !base->getComponentConnectorsCount()) return;
            std::vector<ODBObjectPtr> connectors;
            for (uint32_t i = 0, n = base->getComponentConnectorsCount(); i < n; ++i)
                if (OmxComponentConnectorPtr c = base->getComponentConnectors(i))
                    if (ODBObjectPtr d{c->getDiagObjectConnector()}) connectors.push_back(d);
            dlg.AddObjects(ODBObjectPtr(node), connectors);
        };
        for (uint32_t i = 0, n = dictionary->getFunctionNodesCount(); i < n; ++i)
            visit(dictionary->getFunctionNodes(i).object());
        for (uint32_t i = 0, n = dictionary->getFunctionNodeGroupsCount(); i < n; ++i)
            visit(dictionary->getFunctionNodeGroups(i).object());
    }
    return runTypedSelection(dlg, target);
}
