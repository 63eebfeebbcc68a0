/*
 * Lets the user pick the parameter a reference names, with the candidates decided by the class of
 * the context object. selectParam builds the dialog and hands it to one gatherer, which sets the
 * title, adds the candidates and leaves in match the object that the incoming texts name. Shared
 * steps then preset the texts, select match, run the dialog and write back after OK. A context
 * that is itself a parameter goes to selectTableKey instead, which runs the dialog itself. A
 * gatherer that returns early cancels nothing: the dialog still opens.
 */
#include <optional>

#include "editors/special/ModelHelpers.h"
#include "hub/DbManager.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/select/ParamSelections.h"
#include "refselect/select/ParamWalk.h"

using namespace paramwalk;

namespace {

// The connector's communication through its DIAG-COMM-SNREF, found in the layer or above it.
ODBObjectPtr connectorDiagComm(const OmxSubComponentParamConnectorPtr& connector, const OmxDiagLayerPtr& layer,
                               DbManager* manager, CString& name) {
    // The caller has to check hasDiagCommRef first, as holder is used without a test. name is
    // filled before the early return, so the caller has the short name even when no object is
    // found.
    ODBReferencePtr holder = connector->getDiagCommRef();
    name = CString(holder->getSnRef());
    if (name.IsEmpty() || !manager) return {};
    return OmxDiagCommPtr(manager->findObjectByName(layer, holder.get()));
}

// The interface lists hold references, so the connector itself is the context.
void gatherInterface(SelectReferenceDlg& dlg, const ODBObjectPtr& context, bool input, const CString& snRef, const CString& snPathRef, DbManager* manager, ODBObjectPtr& match) {
    // The cursor is local, so it ends when the gathering returns and is gone before selectParam
    // runs the dialog.
    std::optional<CWaitCursor> wait(std::in_place);
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!layer) return;
    dlg.title = input ? u"Select InParamIf" : u"Select OutParamIf";
    std::vector<ODBObjectPtr> folders{ODBObjectPtr(layer)};
    const CString path = nameOf(ODBObjectPtr(layer));
    OmxSubComponentParamConnectorPtr connector(context);
    if (!connector || !connector->hasDiagCommRef()) return;
    CString commName;
    const ODBObjectPtr comm = connectorDiagComm(connector, layer, manager, commName);
    WideStringMap seen;
    match = input ? addRequestParamItems(layer, comm, path, snRef, snPathRef, commName, dlg, folders, seen)
                  : addResponseParamItems(comm, path, snRef, snPathRef, commName, dlg, folders, seen);
    clearWideStringMap(seen);
}

void gatherResponses(SelectReferenceDlg& dlg, const CString& snRef, const CString& snPathRef, DbManager* manager,
                     ODBObjectPtr& match) {
    std::optional<CWaitCursor> wait(std::in_place);
    const OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    const OmxMultipleEcuJobSpecPtr spec = manager ? manager->getCurrentMultipleEcuJobSpec() : OmxMultipleEcuJobSpecPtr();
    // The job specification counts only when no layer is current. Its output parameters are added
    // as objects under specification and job, and match stays null.
    if (!layer && spec) {
        dlg.title = u"Select Output Param";
        for (uint32_t i = 0, n = spec->getMultipleEcuJobsCount(); i < n; ++i)
            if (ODBObjectPtr job = ODBObjectPtr(spec->getMultipleEcuJobs(i)))
                dlg.AddObjectsUnderPath({ODBObjectPtr(spec), job}, params(job, "OutputParams"));
        return;
    }
    if (!layer) return;
    dlg.title = u"Select Response Param";
    std::vector<ODBObjectPtr> folders{ODBObjectPtr(layer)};
    // path grows and shrinks in step with folders: layer L, service C, response R and parameter P
    // give L.C.R.P, the text an SNPATHREF is compared with. Each step back cuts at the last dot,
    // which relies on short names without dots.
    CString path = nameOf(folders.front());
    Walk walk(snRef, snPathRef);
    for (const ODBObjectPtr& comm : params(ODBObjectPtr(layer), "DiagComms")) {
        OmxDiagServicePtr service(comm);
        if (!service) continue;
        // A service's responses share one set: a name is offered once per service.
        clearWideStringMap(walk.seen);
        folders.push_back(comm);
        path += CString(u".") + nameOf(comm);
        eachPosResponse(comm, folders, path, [&](const ODBObjectPtr& response) {
            // items has to start empty for each response, since it is added under folders, whose
            // last entry is this response while the callback runs.
            walk.items.RemoveAll();
            walk.paramStyle(params(response), path, false, layer);
            dlg.AddTextItemsUnderPath(folders, walk.items);
        });
        folders.pop_back();
        path = path.Left(path.ReverseFind(u'.'));
    }
    match = walk.match;
    clearWideStringMap(walk.seen);
}

void gatherSuppressable(SelectReferenceDlg& dlg, const ODBObjectPtr& context, const CString& snRef,
                        const CString& snPathRef, ODBObjectPtr& match) {
    std::optional<CWaitCursor> wait(std::in_place);
    OmxDiagServicePtr service(ODBObjectPtr(context->getParent()));
    ODBObjectPtr request = service ? service->getRequestRefTarget() : ODBObjectPtr();
    if (!request) return;
    dlg.title = u"Select Request Param";
    std::vector<ODBObjectPtr> kept;
    for (const ODBObjectPtr& p : params(request))
        switch (paramTypeOf(p.get())) {
        case eOmxParamType_CodedConst: case eOmxParamType_TableKey: case eOmxParamType_PhysConst:
        case eOmxParamType_Value:
            kept.push_back(p);
            break;
        default:
            break;
        }
    // The running path starts at the request here, not at the layer: request RQ and parameter P
    // are compared as RQ.P.
    CString path = nameOf(request);
    Walk walk(snRef, snPathRef);
    walk.paramStyle(kept, path, true, layerOf(ODBObjectPtr(service)));
    match = walk.match;
    dlg.AddTextItemsUnderPath({request}, walk.items);
}

bool selectTableKey(SelectReferenceDlg& dlg, const ODBObjectPtr& context, OmxParamPtr& target, CString& snRef) {
    ODBObjectPtr parent(context->getParent());
    if (!parent || !(parent->isA(eOmxClass_Request) || parent->isA(eOmxClass_Response) ||
                     parent->isA(eOmxClass_EnvData) || parent->isA(eOmxClass_Structure)))
        return false;
    dlg.mode = SelectReferenceDlg::kModeLinkOrSnRef;
    dlg.title = u"Select TableKey ";
    std::vector<ODBObjectPtr> keys;
    for (const ODBObjectPtr& p : params(parent))
        if (paramTypeOf(p.get()) == eOmxParamType_TableKey) keys.push_back(p);
    const ODBObjectPtr match = candidateByName(keys, snRef, true);
    dlg.AddObjects(parent, keys);
    // An existing target wins over the short name: the dialog then starts as a link and snRef is
    // not preset.
    if (target) {
        dlg.referenceKind = SelectReferenceDlg::kOdxLink;
        dlg.SetSelectedObject(ODBObjectPtr(target));
    } else {
        dlg.referenceKind = SelectReferenceDlg::kSnRef;
        if (!snRef.IsEmpty()) dlg.referenceText = snRef;
        dlg.SetSelectedObject(match);
    }
    if (dlg.DoModal() != IDOK) return false;
    if (dlg.GetReferenceKind() == SelectReferenceDlg::kOdxLink) {
        // Link and short name exclude each other on the way out. With a link, an object other than
        // a table key clears the target; with a short name, the text is taken as it stands,
        // without a check against keys.
        const ODBObjectPtr& chosen = dlg.selectedObject;
        target = chosen && paramTypeOf(chosen.get()) == eOmxParamType_TableKey ? OmxParamPtr(chosen) : OmxParamPtr();
        snRef.Empty();
    } else {
        target = OmxParamPtr();
        snRef = dlg.referenceText;
    }
    return true;
}

}  // namespace

bool selectParam(ODBObjectPtr context, OmxParamPtr& target, CString& snRef, CString& snPathRef, DbManager* dbManager,
                 DbObjectClass listKind) {
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    ODBObjectPtr match;
    const bool connectorList = (listKind == kInParamIfRefList || listKind == kOutParamIfRefList) &&
                               context->getClassId() == eOmxClass_SubComponentParamConnector;
    if (connectorList) {
        gatherInterface(dlg, context, listKind == kInParamIfRefList, snRef, snPathRef, dbManager, match);
    } else if (context->getClassId() == eOmxClass_EnvDataDesc) {
        gatherResponses(dlg, snRef, snPathRef, dbManager, match);
    } else if (context->getClassId() == eOmxClass_PosResponseSuppressable) {
        gatherSuppressable(dlg, context, snRef, snPathRef, match);
    } else if (context->isA(eOmxClass_Param)) {
        return selectTableKey(dlg, context, target, snRef);
    } else {
        return false;
    }
    // The mode has to be set before the preset, because presetSelection chooses by it which fields
    // to fill. match is selected separately, as this preset carries no target.
    dlg.mode = SelectReferenceDlg::kModeSnRefOrPath;
    presetSnRefOrPath(dlg, snRef, snPathRef);
    dlg.SetSelectedObject(match);
    // Kept because runParamSelection nulls target on OK; a suppressable reference gets it back
    // when the chosen object is not a parameter.
    const OmxParamPtr before = target;
    if (!runParamSelection(dlg, target, snRef, snPathRef)) return false;
    // The suppressable references learn from the chosen parameter's type which one is set.
    if (context->getClassId() == eOmxClass_PosResponseSuppressable)
        target = dlg.selectedObject && dlg.selectedObject->isA(eOmxClass_Param) ? OmxParamPtr(dlg.selectedObject) : before;
    return true;
}
