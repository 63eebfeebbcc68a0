/*
 * Selects an input parameter as the condition of a reference, from contexts of quite different
 * classes. The context's class picks the dialog mode, the title and the gathering routine; each
 * routine fills the dialog and reports a match for the present short name or path. After the
 * switch the preset and the match are set, and runParamSelection shows the dialog and writes the
 * outputs. A gathering routine that returns false ends the selection before any dialog appears.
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

// Parameters of the IDENT-DESC's connector layers as objects, each layer once, own
// communications only; folders are placed straight into the layer's root folder.
bool gatherIdentDesc(SelectReferenceDlg& dlg, const ODBObjectPtr& context, const CString& snRef, ODBObjectPtr& match) {
    OmxEcuMemConnectorPtr connector(ODBObjectPtr(context->getParent()));
    if (!connector) return false;
    // The lists of all referenced layers are joined, so a layer inherited by two of them occurs
    // twice; the walked set below lets it through only once.
    LayerList layers;
    for (uint32_t i = 0, n = connector->getLayerRefsCount(); i < n; ++i)
        collectInheritedLayers(OmxDiagLayerPtr(connector->getLayerRefsTarget(i)), layers, true);
    std::unordered_set<ODBObject*> walked;
    // The current path from layer to parameter owner, used as a stack. place needs the layer at
    // its front, and each push has to be undone before the next communication.
    std::vector<ODBObjectPtr> folders;
    // Does not stop at a hit, so with several parameters of the wanted name the last one walked
    // becomes the match. An empty short name matches nothing.
    auto place = [&](const std::vector<ODBObjectPtr>& list) {
        for (const ODBObjectPtr& p : list)
            if (!snRef.IsEmpty() && nameOf(p) == snRef) match = p;
        if (!list.empty()) dlg.hasCandidates = true;
        dlg.rootFolder(folders.front())->AddObjectsUnderPath(folders, list, 1);
    };
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        const ODBObjectPtr layer(layers[i]);
        if (!layer || !walked.insert(layer.get()).second) continue;
        folders.push_back(layer);
        for (const ODBObjectPtr& comm : params(layer, "DiagComms")) {
            if (OmxSingleEcuJobPtr job{comm}) {
                folders.push_back(comm);
                place(params(comm, "InputParams"));
                folders.pop_back();
            } else if (OmxDiagServicePtr service{comm}) {
                ODBObjectPtr request = service->getRequestRefTarget();
                // Leaves before anything is pushed, so the path still holds just the layer for the
                // next communication.
                if (!request) continue;
                folders.push_back(comm);
                folders.push_back(request);
                place(params(request));
                // Removes the request and the service again: the path grows from 1 to 3 entries
                // for place and is back at 1 here.
                folders.resize(folders.size() - 2);
            }
        }
        folders.pop_back();
    }
    return true;
}

// The request (or job input) parameters of the interface link's communication, as objects.
void gatherFunctionInParam(SelectReferenceDlg& dlg, const ODBObjectPtr& context, const CString& snRef,
                           ODBObjectPtr& match) {
    // Relies on the caller's switch having established the context's class, since the converted
    // pointer is used without a test.
    OmxFunctionDiagCommConnectorPtr link = OmxFunctionInParamPtr(context)->getFunctionDiagCommConnector();
    const ODBObjectPtr comm = link ? link->getDiagCommRefTarget() : ODBObjectPtr();
    // A job is one folder holding its input parameters directly, while a service needs a second
    // level for its request. Any other target, or a service without a request, adds nothing, and
    // the dialog still opens.
    std::vector<ODBObjectPtr> folders, list;
    if (OmxSingleEcuJobPtr job{comm}) {
        folders = {comm};
        list = params(comm, "InputParams");
    } else if (OmxDiagServicePtr service{comm}) {
        ODBObjectPtr request = service->getRequestRefTarget();
        if (!request) return;
        folders = {comm, request};
        list = params(request);
    } else {
        return;
    }
    match = candidateByName(list, snRef, true);
    dlg.AddObjectsUnderPath(folders, list);
}

// The parameters of a state reference's service request, job or table-row structure.
bool gatherStateRef(SelectReferenceDlg& dlg, const ODBObjectPtr& context, const CString& snRef,
                    const CString& snPathRef, ODBObjectPtr& match) {
    ODBObjectPtr owner(context->getParent());
    if (!owner) return false;
    ODBObjectPtr message;
    // Set for a table row, whose parameters come from a structure and are listed without the
    // leading message name.
    bool row = false;
    if (OmxDiagServicePtr service{owner}) {
        message = service->getRequestRefTarget();
    } else if (OmxSingleEcuJobPtr job{owner}) {
        message = owner;
    } else if (OmxTableRowPtr tableRow{owner}) {
        row = true;
        message = OmxStructurePtr(tableRow->getStructureRefTarget());
        // The row may name its structure instead of linking to it, so the name is looked up from
        // the owner's layer when the link gives no structure.
        if (!message) message = OmxStructurePtr(structureByName(layerOf(owner), tableRow->getStructureRef()));
    } else {
        return false;
    }
    // The owner is of a supported class but has no message, so true lets the dialog open without
    // items.
    if (!message) return true;
    // Local to this function: the wait cursor covers the walk and is gone before the dialog opens.
    std::optional<CWaitCursor> wait(std::in_place);
    Walk walk(snRef, snPathRef);
    // The path starts with the message's own name for a request or job; a table row passes null in
    // its place.
    CString path = nameOf(message);
    walk.stateStyle(params(message, OmxSingleEcuJobPtr(message) ? "InputParams" : "Params"), row ? nullptr : &path,
                    false, layerOf(owner));
    dlg.AddTextItems(message, walk.items);
    match = walk.match;
    return true;
}

}  // namespace

bool selectInParamIf(ODBObjectPtr context, OmxInputParamPtr& target, CString& snRef, CString& snPathRef,
                     DbManager* dbManager) {
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    ODBObjectPtr match;
    // Declared out here and filled on demand, so that a cursor switched on inside a case outlives
    // the switch.
    std::optional<CWaitCursor> wait;
    WideStringMap seen;
    switch (context->getClassId()) {
    case eOmxClass_IdentDesc:
        dlg.mode = SelectReferenceDlg::kModeSnRef;
        dlg.title = u"Select InputParam-If-SnRef";
        if (!gatherIdentDesc(dlg, context, snRef, match)) return false;
        break;
    case eOmxClass_CommRelation: {
        dlg.mode = SelectReferenceDlg::kModeSnRefOrPath;
        dlg.title = u"Select InputParam-If-SnRef";
        // Binds the dialog, the present reference texts and the shared seen map, so
        // gatherCommRelation supplies only the layer, communication, path and folders.
        auto add = [&](const OmxDiagLayerPtr& layer, const ODBObjectPtr& comm, const CString& path,
                       std::vector<ODBObjectPtr>& folders) {
            return addRequestParamItems(layer, comm, path, snRef, snPathRef, CString(), dlg, folders, seen);
        };
        if (!gatherCommRelation(context, dbManager, wait, add, match)) return false;
        break;
    }
    case eOmxClass_FunctionInParam:
        dlg.mode = SelectReferenceDlg::kModeSnRef;
        dlg.title = u"Select InParam-If-SnRef";
        gatherFunctionInParam(dlg, context, snRef, match);
        break;
    case eOmxClass_PreConditionStateRef:
    case eOmxClass_StateTransitionRef:
        dlg.mode = SelectReferenceDlg::kModeSnRefOrPath;
        dlg.title = u"Select Param";
        if (!gatherStateRef(dlg, context, snRef, snPathRef, match)) return false;
        break;
    case eOmxClass_WriteDiagCommConnector:
    case eOmxClass_WriteParamValue:
    case eOmxClass_ReadParamValue: {
        dlg.mode = SelectReferenceDlg::kModeSnRefOrPath;
        dlg.title = u"Select InParam-If";
        // A write connector is the context itself, a parameter value has it as parent. The
        // conversion gives null if the parent is of another class, and the selection then ends
        // with false.
        ODBObjectPtr connector = context;
        if (context->getClassId() == eOmxClass_WriteParamValue)
            connector = OmxWriteDiagCommConnectorPtr(ODBObjectPtr(context->getParent()));
        else if (context->getClassId() == eOmxClass_ReadParamValue)
            connector = OmxReadDiagCommConnectorPtr(ODBObjectPtr(context->getParent()));
        if (!connector) return false;
        const ConnectorDiagComm found = connectorDiagComm(connector, dbManager);
        // Without a resolved communication there are no parameters to list, so the user is told
        // and no dialog follows.
        if (!found.comm) {
            AfxMessageBox(kNoDiagComm, MB_OK);
            return false;
        }
        wait.emplace();
        std::vector<ODBObjectPtr> folders;
        // The stored path is passed with a leading dot: A.B becomes .A.B, and an empty path
        // becomes a single dot.
        match = addRequestParamItems(found.layer, found.comm, CString(), snRef, CString(u".") + snPathRef,
                                     nameOf(found.comm), dlg, folders, seen);
        break;
    }
    default:
        return false;
    }
    // Pure short-name modes, as for an IDENT-DESC or a function input parameter, have no path to
    // preset and skip this.
    if (dlg.mode == SelectReferenceDlg::kModeSnRefOrPath) presetSnRefOrPath(dlg, snRef, snPathRef);
    dlg.SetSelectedObject(match);
    // A COMM-RELATION's and a connector's wait cursor lasts until the dialog has closed.
    const bool ok = runParamSelection(dlg, target, snRef, snPathRef);
    clearWideStringMap(seen);
    return ok;
}
