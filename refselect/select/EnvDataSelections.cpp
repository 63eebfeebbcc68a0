/*
 * Picks the target of an environment-data reference: layers are gathered according to where the
 * context sits, one list of each layer's data dictionary is added to the dialog, and the answer is
 * stored as an object or as a short name. Whichever form is stored, the other output is cleared,
 * so a caller never holds both. Cancelling changes neither.
 */
#include "refselect/select/EnvDataSelections.h"

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/select/DtcSelections.h"
#include "refselect/select/SelectionRun.h"

namespace {

// The members of one list of a layer's data dictionary, each layer with some under its folder.
std::vector<ODBObjectPtr> addPerLayer(SelectReferenceDlg& dlg, const LayerList& layers, const char* list) {
    // Collects what was added across all layers, in layer order, so that selectEnvData can look a
    // short name up in exactly the offered objects.
    std::vector<ODBObjectPtr> all;
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        OmxDiagDataDictionarySpecPtr dds = layers[i]->getDiagDataDictionarySpec();
        const std::vector<ODBObjectPtr> items = listItems(dds.object(), list);
        if (items.empty()) continue;
        dlg.AddObjectsUnderPath({ODBObjectPtr(layers[i])}, items);
        all.insert(all.end(), items.begin(), items.end());
    }
    return all;
}

}  // namespace

bool selectEnvData(ODBObjectPtr context, OmxEnvDataPtr& target, CString& refText, DbManager* dbManager) {
    // Only an ENV-DATA-DESC context keeps the link mode; any other context, null included, is
    // switched to short names below.
    const bool byLink = context && context->getClassId() == eOmxClass_EnvDataDesc;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select EnvData";
    if (!byLink) dlg.mode = SelectReferenceDlg::kModeSnRef;
    LayerList layers;
    ODBObject* parent = context ? context->getParent() : nullptr;
    // The parent, not the reference kind, decides the layers: directly inside a data dictionary
    // the current layer and its inherited ones count, elsewhere the connector rule applies.
    if (parent && parent->getClassId() == eOmxClass_DiagDataDictionarySpec) {
        if (dbManager) collectInheritedLayers(dbManager->getCurrentDiagLayer(), layers, true);
    } else {
        collectConnectorLayers(context, dbManager, layers);
    }
    const std::vector<ODBObjectPtr> candidates = addPerLayer(dlg, layers, "EnvDatas");
    dlg.SetSelectedObject(target ? ODBObjectPtr(target) : candidateByName(candidates, refText));
    if (dlg.DoModal() != IDOK) return false;
    // The kind is read back from the dialog rather than taken from byLink, so the stored form
    // follows what the dialog reports.
    if (dlg.GetReferenceKind() == SelectReferenceDlg::kOdxLink) {
        target = OmxEnvDataPtr(dlg.selectedObject);
        refText.Empty();
    } else {
        target = OmxEnvDataPtr();
        refText = dlg.referenceText;
    }
    return true;
}

bool selectEnvDataDesc(ODBObjectPtr context, OmxEnvDataDescPtr& target, CString& refText, DbManager* dbManager) {
    // By identity, although the title names a short-name reference.
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select EnvDataDesc SnRef";
    LayerList layers;
    collectConnectorLayers(context, dbManager, layers);
    // The returned list is not needed: preselection here goes by target alone, without a name
    // lookup.
    addPerLayer(dlg, layers, "EnvDataDescs");
    if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxEnvDataDescPtr(dlg.selectedObject);
    refText.Empty();
    return true;
}
