/*
 * Offers the requests, positive responses or negative responses of the layers visible from the
 * current one. The three public functions differ only in the title, the name of the list to read
 * and the pointer type of the target; selectLayerMessage does the work for all of them and returns
 * what runTypedSelection reports.
 */
#include "refselect/select/MessageSelections.h"

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/select/SelectionRun.h"

namespace {

// The context only goes to the dialog: the candidates are the messages of the visible layers.
template <class TargetPtr>
bool selectLayerMessage(ODBObjectPtr context, TargetPtr& target, DbManager* dbManager, const char16_t* title,
                        const char* list) {
    LayerList layers;
    // Without a manager the layer list stays empty and the dialog is still run, with no
    // candidates.
    if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = title;
    // The list is read by its member name, given as a string, so the compiler does not check that
    // it fits the type of the target.
    for (INT_PTR i = 0; i < layers.GetSize(); ++i)
        dlg.AddObjects(ODBObjectPtr(layers[i]), listItems(layers[i].object(), list));
    return runTypedSelection(dlg, target);
}

}  // namespace

// The name Requests must agree with the OmxRequestPtr target: the one decides what is listed, the
// other what a choice is converted to.
bool selectRequest(ODBObjectPtr context, OmxRequestPtr& target, DbManager* dbManager) {
    return selectLayerMessage(std::move(context), target, dbManager, u"Select Request", "Requests");
}

bool selectPosResponse(ODBObjectPtr context, OmxPosResponsePtr& target, DbManager* dbManager) {
    return selectLayerMessage(std::move(context), target, dbManager, u"Select positive response ", "PosResponses");
}

bool selectNegResponse(ODBObjectPtr context, OmxNegResponsePtr& target, DbManager* dbManager) {
    return selectLayerMessage(std::move(context), target, dbManager, u"Select negative response ", "NegResponses");
}
