/*
 * Builds two modal selections from start to finish: each collects candidates from the database,
 * hands them to a SelectReferenceDlg folder by folder, presets the present reference and runs the
 * dialog. The first draws on layers and job specs of the whole database, the second on the one
 * layer found by climbing from the context. Results are written to the reference parameters only
 * after IDOK, so a cancelled dialog leaves the caller's values as they were.
 */
#include "refselect/select/InlineSelections.h"

#include "refselect/collect/ContainerCollectors.h"
#include "editors/special/ModelHelpers.h"
#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"

bool editDiagCommOrMultipleEcuJobRef(ODBObjectPtr context, OmxDiagCommPtr& diagComm, OmxMultipleEcuJobPtr& job,
                                     DbManager* manager) {
    OmxKelmotDbPtr root = manager ? manager->getDatabaseRoot() : OmxKelmotDbPtr();
    // Without a manager the root is empty, and it is still passed to the collectors; the dialog
    // opens either way.
    LayerList layers;
    // The layers are collected class by class into one list, so this order is also the order in
    // which their folders are added.
    for (DbObjectClass cls : {eOmxClass_Protocol, eOmxClass_FunctionalGroup, eOmxClass_BaseVariant,
                              eOmxClass_EcuVariant, eOmxClass_EcuSharedData})
        collectLayersOfType(root, cls, layers);
    SelectReferenceDlg dlg(std::move(context), SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select DiagComm or Multiple ECU Job";
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        OmxDiagLayerPtr& layer = layers[i];
        std::vector<ODBObjectPtr> comms;
        for (uint32_t k = 0, n = layer->getDiagCommsCount(); k < n; ++k)
            if (ODBObjectPtr c = ODBObjectPtr(layer->getDiagComms(k))) comms.push_back(c);
        // Referenced communications join the same list as the layer's own, after them; references
        // whose target is null are skipped.
        for (uint32_t k = 0, n = layer->getDiagCommRefsCount(); k < n; ++k)
            if (ODBObjectPtr c = layer->getDiagCommRefsTarget(k)) comms.push_back(c);
        dlg.AddObjects(ODBObjectPtr(layer), comms);
    }
    for (const OmxOdxCategoryPtr& document : collectOdxFiles(root))
        if (OmxMultipleEcuJobSpecPtr spec{ODBObjectPtr(document)}) {
            std::vector<ODBObjectPtr> jobs;
            for (uint32_t k = 0, n = spec->getMultipleEcuJobsCount(); k < n; ++k)
                if (ODBObjectPtr j = ODBObjectPtr(spec->getMultipleEcuJobs(k))) jobs.push_back(j);
            dlg.AddObjects(ODBObjectPtr(spec), jobs);
        }
    // The dialog has one selection for both kinds, so when both references are set the DIAG-COMM
    // is the one preselected.
    dlg.SetSelectedObject(diagComm ? ODBObjectPtr(diagComm) : ODBObjectPtr(job));
    if (dlg.DoModal() != IDOK) return false;
    // Both pointers are converted from the same object, and the conversion gives null for the
    // wrong class. Choosing a job therefore also clears an earlier diagComm, and the other way
    // round.
    diagComm = OmxDiagCommPtr(dlg.selectedObject);
    job = OmxMultipleEcuJobPtr(dlg.selectedObject);
    return true;
}

bool editLengthKeyRef(ODBObjectPtr context, OmxParamPtr& chosen, OmxParamPtr current) {
    ODBObject* owner = context ? context->getParent() : nullptr;
    OmxDiagLayerPtr layer;
    // The climb starts two levels above the context and ends at the nearest layer. For coded type,
    // parameter, request, layer, owner is the parameter, the request fails the conversion and the
    // next step finds the layer.
    for (ODBObject* o = owner ? owner->getParent() : nullptr; o && !layer; o = o->getParent()) layer = OmxDiagLayerPtr(o);
    if (!layer) return false;
    SelectReferenceDlg dlg(std::move(context), SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select a length key parameter ";
    // Requests, responses and structures are different classes, so their parameters are read
    // through the member metadata by name. A null holder or a class without that member gives an
    // empty list.
    auto lengthKeys = [](ODBObject* holder) {
        std::vector<ODBObjectPtr> keys;
        const orvadb::MemberMeta* m = holder ? holder->getClassMeta()->member("Params") : nullptr;
        for (uint32_t i = 0, n = m ? orvadb::getItemCount(holder, m) : 0; i < n; ++i)
            if (ODBObject* p = orvadb::getItem(holder, m, i); p && paramTypeOf(p) == eOmxParamType_LengthKey) keys.emplace_back(p);
        return keys;
    };
    // A holder without length keys gets no folder. The path is taken by value because the holder
    // is appended to it as the innermost folder.
    auto addUnder = [&](std::vector<ODBObjectPtr> path, ODBObject* holder) {
        const std::vector<ODBObjectPtr> keys = lengthKeys(holder);
        if (keys.empty()) return;
        path.emplace_back(holder);
        dlg.AddObjectsUnderPath(path, keys);
    };
    const ODBObjectPtr layerObject(layer);
    for (uint32_t i = 0, n = layer->getRequestsCount(); i < n; ++i) addUnder({layerObject}, layer->getRequests(i).object());
    for (uint32_t i = 0, n = layer->getPosResponsesCount(); i < n; ++i) addUnder({layerObject}, layer->getPosResponses(i).object());
    for (uint32_t i = 0, n = layer->getNegResponsesCount(); i < n; ++i) addUnder({layerObject}, layer->getNegResponses(i).object());
    // Structures sit one level deeper, under layer, data dictionary and structure, while a request
    // is found under layer and request. A layer may have no dictionary.
    if (OmxDiagDataDictionarySpecPtr dds = layer->getDiagDataDictionarySpec())
        for (uint32_t i = 0, n = dds->getStructuresCount(); i < n; ++i)
            addUnder({layerObject, ODBObjectPtr(dds)}, dds->getStructures(i).object());
    dlg.SetSelectedObject(ODBObjectPtr(current));
    if (dlg.DoModal() != IDOK) return false;
    chosen = OmxParamPtr(dlg.selectedObject);
    return true;
}
