/*
 * Selects an output parameter that is referenced by short name or by short-name path. The class of
 * the context decides which gather function runs; each finds the communications in reach, adds
 * their parameters to the dialog under folders and reports the candidate that fits the present
 * reference as match. selectOutParamIf then presets the texts, selects the match and runs the
 * dialog, which writes the result back. Gathering has to be finished before that, because it
 * compares against the old snRef and snPathRef.
 */
#include <optional>
#include <unordered_set>

#include "hub/DbManager.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/select/ParamIfSteps.h"
#include "refselect/select/ParamSelections.h"
#include "refselect/select/ParamWalk.h"

using namespace paramwalk;

namespace {

CString diagCommSnRef(const ODBReferencePtr& holder) { return holder ? CString(holder->getSnRef()) : CString(); }

// Every communication a layer offers (what it eliminates left out), then those it references,
// through add; the last non-null result is the match.
template <class Add>
void eachDiagComm(ODBObject* layer, ODBObjectPtr& match, Add add) {
    // Only this list carries states, so elimination is checked here and not for the referenced
    // communications below. If add finds nothing, match keeps the value it came with.
    for (const auto& [comm, state] : orvadb::getAvailableElementStates(layer, "DIAG-COMMS")) {
        if (!comm || state == orvadb::kLayerStateEliminated) continue;
        if (ODBObjectPtr m = add(comm)) match = m;
    }
    for (const ODBObjectPtr& comm : orvadb::getReferencedElements(layer, "DIAG-COMMS"))
        if (comm)
            if (ODBObjectPtr m = add(comm)) match = m;
}

// Gathers from the layers that the parent connector references, with those they inherit from, and
// from the ECU variants of its base variants. Returns false, and so opens no dialog, when the
// parent is not such a connector.
bool gatherIdentDesc(SelectReferenceDlg& dlg, const ODBObjectPtr& context, const CString& snRef,
                     const CString& snPathRef, DbManager* manager, ODBObjectPtr& match) {
    OmxEcuMemConnectorPtr connector(ODBObjectPtr(context->getParent()));
    if (!connector) return false;
    LayerList layers;
    for (uint32_t i = 0, n = connector->getLayerRefsCount(); i < n; ++i)
        collectInheritedLayers(OmxDiagLayerPtr(connector->getLayerRefsTarget(i)), layers, false);
    const OmxKelmotDbPtr root = rootOf(context, manager);
    // References that do not lead to a base variant are passed over; the ECU variants found are
    // appended to the same list.
    for (uint32_t i = 0, n = connector->getAllVariantRefsCount(); i < n; ++i)
        if (OmxBaseVariantPtr bv{connector->getAllVariantRefsTarget(i)}) collectEcuVariantsOfBaseVariant(root, bv, layers);
    const CString commName = diagCommSnRef(OmxIdentDescPtr(context)->getDiagCommRef());
    std::unordered_set<ODBObject*> walked;
    std::vector<ODBObjectPtr> folders;
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        ODBObject* layer = layers[i].object();
        // One layer can be reached through several references. If two referenced variants inherit
        // from the same layer, the second insert fails and the layer gets a single folder.
        if (!layer || !walked.insert(layer).second) continue;
        folders.emplace_back(layer);
        const CString path(layer->getShortName());
        // Each communication is offered in full, under every layer.
        eachDiagComm(layer, match, [&](const ODBObjectPtr& comm) {
            // The map is new for each communication, so nothing seen under an earlier one or in
            // another layer holds back its items.
            WideStringMap seen;
            ODBObjectPtr m = addResponseParamItems(comm, path, snRef, snPathRef, commName, dlg, folders, seen);
            clearWideStringMap(seen);
            return m;
        });
        folders.pop_back();
    }
    return true;
}

// 174: the designated communication within its own layer, or the multiple-ECU job's output
// parameters as objects.
bool gatherMatchingComponent(SelectReferenceDlg& dlg, const ODBObjectPtr& context, const CString& snRef,
                             const CString& snPathRef, ODBObjectPtr& match) {
    OmxMatchingComponentPtr component(context);
    const ODBObjectPtr comm = component->getDiagCommRefTarget();
    const ODBObjectPtr job = component->getMultipleEcuJobRefTarget();
    // Either reference will do, and the communication takes precedence when both resolve. Without
    // one there is nothing to list, so the user is told and no dialog opens.
    if (!comm && !job) {
        AfxMessageBox(u"Please select a DiagComm or a multiple ECU-Job first!", MB_OK);
        return false;
    }
    const OmxDiagLayerPtr layer = comm ? layerOf(comm) : OmxDiagLayerPtr();
    // The spec is looked up only for a job without a communication. Below, exactly one of layer
    // and spec is set, and the job branch relies on that when it uses spec unchecked.
    const OmxMultipleEcuJobSpecPtr spec = !comm && job ? OmxMultipleEcuJobSpecPtr(ODBObjectPtr(job->getParent()))
                                                       : OmxMultipleEcuJobSpecPtr();
    if (!layer && !spec) return false;
    const CString commName = nameOf(comm ? comm : job);
    if (layer) {
        switch (layer.object()->getClassId()) {
        case eOmxClass_Protocol: case eOmxClass_FunctionalGroup: case eOmxClass_BaseVariant:
        case eOmxClass_EcuVariant: case eOmxClass_EcuSharedData: break;
        // For another class of layer nothing is gathered, yet true lets the dialog open without
        // candidates.
        default: return true;
        }
        std::optional<CWaitCursor> wait(std::in_place);
        // One map serves both the layer's own and its referenced communications, unlike in
        // gatherIdentDesc, and is cleared once both loops are done.
        WideStringMap seen;
        std::vector<ODBObjectPtr> folders{ODBObjectPtr(layer)};
        const CString path = nameOf(folders.front());
        auto add = [&](const ODBObjectPtr& c) {
            if (ODBObjectPtr m = addResponseParamItems(c, path, snRef, snPathRef, commName, dlg, folders, seen)) match = m;
        };
        for (const ODBObjectPtr& c : params(ODBObjectPtr(layer), "DiagComms")) add(c);
        for (const ODBObjectPtr& c : orvadb::getReferencedElements(layer.object(), "DIAG-COMMS"))
            if (c) add(c);
        clearWideStringMap(seen);
        return true;
    }
    for (uint32_t i = 0, n = spec->getMultipleEcuJobsCount(); i < n; ++i) {
        ODBObjectPtr j(spec->getMultipleEcuJobs(i));
        // Jobs are compared by name within the spec, and each gets its own folder below the
        // spec's.
        if (j && nameOf(j) == commName) dlg.AddObjectsUnderPath({ODBObjectPtr(spec), j}, params(j, "OutputParams"));
    }
    return true;
}

// Matches by short name alone, since this context's dialog runs in kModeSnRef. A job gives its
// output parameters directly, a service those of each positive response in a folder of its own; an
// unresolved link adds nothing.
void gatherFunctionOutParam(SelectReferenceDlg& dlg, const ODBObjectPtr& context, const CString& snRef,
                            ODBObjectPtr& match) {
    OmxFunctionDiagCommConnectorPtr link = OmxFunctionOutParamPtr(context)->getFunctionDiagCommConnector();
    const ODBObjectPtr comm = link ? link->getDiagCommRefTarget() : ODBObjectPtr();
    auto add = [&](const std::vector<ODBObjectPtr>& folders, const std::vector<ODBObjectPtr>& list) {
        // A later list overrides an earlier one: if two responses both hold a parameter named as
        // snRef, the one in the second response is preselected.
        if (ODBObjectPtr m = candidateByName(list, snRef, true)) match = m;
        dlg.AddObjectsUnderPath(folders, list);
    };
    if (OmxSingleEcuJobPtr job{comm}) {
        add({comm}, params(comm, "OutputParams"));
    } else if (OmxDiagServicePtr service{comm}) {
        for (uint32_t i = 0, n = service->getPosResponseRefsCount(); i < n; ++i)
            if (ODBObjectPtr response = service->getPosResponseRefsTarget(i)) add({comm, response}, params(response));
    }
}

// 11 below an ECU-variant pattern: the named service's responses (or job's outputs) from the
// base variants the ECU variant inherits from.
void gatherEcuVariantPattern(SelectReferenceDlg& dlg, const ODBObjectPtr& context, const CString& commName,
                             const CString& snRef, const CString& snPathRef, ODBObjectPtr& match) {
    ODBObject* parent = context->getParent();
    // The pattern must sit directly below an ECU variant, two levels above the context. Otherwise
    // nothing is added and the caller goes on with an empty list.
    OmxEcuVariantPtr ev(parent ? parent->getParent() : nullptr);
    if (!ev) return;
    // One walk serves all base variants, so its match carries over from list to list while its
    // items are emptied before each use.
    Walk walk(snRef, snPathRef);
    for (const ODBObjectPtr& bv : orvadb::getParentLayers(ev.object())) {
        if (!bv || bv->getClassId() != eOmxClass_BaseVariant) continue;
        std::vector<ODBObjectPtr> folders{bv};
        CString path = nameOf(bv);
        for (const ODBObjectPtr& comm : orvadb::getAvailableElements(bv.get(), "DIAG-COMMS")) {
            if (!comm || nameOf(comm) != commName) continue;
            folders.push_back(comm);
            // The path grows along with folders: for base variant BV and service Read it is
            // BV.Read while the responses are walked, and is cut back to BV at its last dot
            // afterwards.
            path += CString(u".") + nameOf(comm);
            if (OmxDiagServicePtr service{comm}) {
                eachPosResponse(comm, folders, path, [&](const ODBObjectPtr& response) {
                    walk.items.RemoveAll();
                    walk.stateStyle(params(response), &path, false, layerOf(comm));
                    // The items go to the base variant's root folder and not through dlg itself,
                    // so the flag is set here, and only when the response has items.
                    if (!walk.items.IsEmpty()) dlg.hasCandidates = true;
                    dlg.rootFolder(bv)->AddTextItemsUnderPath(folders, walk.items, 1);
                });
            } else if (OmxSingleEcuJobPtr job{comm}) {
                walk.items.RemoveAll();
                walk.stateStyle(params(comm, "OutputParams"), &path, true, layerOf(comm));
                dlg.AddTextItemsUnderPath(folders, walk.items);
            }
            // Folder and path must be taken back together, or the next communication would be
            // placed below this one.
            folders.pop_back();
            path = path.Left(path.ReverseFind(u'.'));
        }
    }
    match = walk.match;
}

// Picks the layers by where the pattern sits: below a sub-component pattern the current layer with
// those it inherits from, for a base-variant parameter the nearest enclosing base variant. Every
// other case goes to gatherEcuVariantPattern.
void gatherMatchingParameter(SelectReferenceDlg& dlg, const ODBObjectPtr& context, const CString& snRef,
                             const CString& snPathRef, DbManager* manager, ODBObjectPtr& match) {
    const bool ofBaseVariant = context->getClassId() == eOmxClass_MatchingBaseVariantParameter;
    const CString commName = diagCommSnRef(ofBaseVariant ? OmxMatchingBaseVariantParameterPtr(context)->getDiagCommRef()
                                                         : OmxMatchingParameterPtr(context)->getDiagCommRef());
    std::optional<CWaitCursor> wait(std::in_place);
    ODBObject* parent = context->getParent();
    LayerList layers;
    if (parent && parent->getClassId() == eOmxClass_SubComponentPattern) {
        if (manager) collectInheritedLayers(manager->getCurrentDiagLayer(), layers, false);
    } else if (!ofBaseVariant) {
        gatherEcuVariantPattern(dlg, context, commName, snRef, snPathRef, match);
        return;
    } else {
        // The climb stops at the first base variant, so at most one layer is added; without one
        // the loop below has nothing to do.
        for (ODBObject* o = parent; o; o = o->getParent())
            if (o->getClassId() == eOmxClass_BaseVariant) {
                OmxDiagLayerPtr found(o);
                layers.Add(found);
                break;
            }
    }
    // Shared by all layers and communications here, so it is cleared only after the last layer.
    WideStringMap seen;
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        ODBObject* layer = layers[i].object();
        if (!layer) continue;
        std::vector<ODBObjectPtr> folders{ODBObjectPtr(layer)};
        const CString path(layer->getShortName());
        eachDiagComm(layer, match, [&](const ODBObjectPtr& comm) {
            return addResponseParamItems(comm, path, snRef, snPathRef, commName, dlg, folders, seen);
        });
    }
    clearWideStringMap(seen);
}

}  // namespace

bool selectOutParamIf(ODBObjectPtr context, OmxOutputParamPtr& target, CString& snRef, CString& snPathRef,
                      DbManager* dbManager) {
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    // Replaces the mode given to the constructor; the FunctionOutParam case narrows it further to
    // short names.
    dlg.mode = SelectReferenceDlg::kModeSnRefOrPath;
    ODBObjectPtr match;
    std::optional<CWaitCursor> wait;
    WideStringMap seen;
    // Cleared by the cases that set the reference text themselves, so that presetSnRefOrPath does
    // not run for them.
    bool commonPreset = true;
    switch (context->getClassId()) {
    case eOmxClass_CommRelation: {
        dlg.title = u"Select OutputParam-If-SnRef";
        auto add = [&](const OmxDiagLayerPtr&, const ODBObjectPtr& comm, const CString& path,
                       std::vector<ODBObjectPtr>& folders) {
            return addResponseParamItems(comm, path, snRef, snPathRef, nameOf(comm), dlg, folders, seen);
        };
        // A false result comes before any communication was added, so seen is still empty and
        // needs no clearing on this way out.
        if (!gatherCommRelation(context, dbManager, wait, add, match)) return false;
        break;
    }
    case eOmxClass_IdentDesc:
        dlg.title = u"Select OutParam-If-SnRef";
        if (!gatherIdentDesc(dlg, context, snRef, snPathRef, dbManager, match)) return false;
        commonPreset = false;
        // Both texts given (never by the entry functions): the short name wins.
        dlg.referenceKind = snRef.IsEmpty() && !snPathRef.IsEmpty() ? SelectReferenceDlg::kSnPathRef
                                                                    : SelectReferenceDlg::kSnRef;
        if (!match) dlg.referenceText = snRef;
        break;
    case eOmxClass_MatchingComponent:
        dlg.title = u"Select OutParam-If";
        if (!gatherMatchingComponent(dlg, context, snRef, snPathRef, match)) return false;
        break;
    case eOmxClass_FunctionOutParam:
        dlg.mode = SelectReferenceDlg::kModeSnRef;
        dlg.title = u"Select OutParam-If-SnRef";
        gatherFunctionOutParam(dlg, context, snRef, match);
        commonPreset = false;
        // A name that fits no candidate is kept as the dialog's text, so the user still sees the
        // present reference.
        if (!match) dlg.referenceText = snRef;
        break;
    case eOmxClass_ReadDiagCommConnector: {
        dlg.title = u"Select OutParam-If";
        const ConnectorDiagComm found = connectorDiagComm(context, dbManager);
        if (!found.comm) {
            AfxMessageBox(kNoDiagComm, MB_OK);
            return false;
        }
        wait.emplace();
        std::vector<ODBObjectPtr> folders;
        // The base path is empty here, so the wanted path gets a leading dot to compare with: A.B
        // is passed on as .A.B.
        match = addResponseParamItems(found.comm, CString(), snRef, CString(u".") + snPathRef, nameOf(found.comm), dlg,
                                      folders, seen);
        break;
    }
    case eOmxClass_MatchingParameter:
    case eOmxClass_MatchingBaseVariantParameter:
        dlg.title = u"Select OutParam-If";
        gatherMatchingParameter(dlg, context, snRef, snPathRef, dbManager, match);
        break;
    default:
        return false;
    }
    if (commonPreset) presetSnRefOrPath(dlg, snRef, snPathRef);
    // match may be null, when no candidate fits the present reference.
    dlg.SetSelectedObject(match);
    // A COMM-RELATION's and a connector's wait cursor lasts until the dialog has closed.
    const bool ok = runParamSelection(dlg, target, snRef, snPathRef);
    clearWideStringMap(seen);
    return ok;
}
