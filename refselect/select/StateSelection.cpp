/*
 * Offers the states of the visible layers' state charts in a dialog and returns the chosen one in
 * the form the context's class calls for. Charts and transitions get a name in text, while a
 * pre-condition reference gets the object in target. Cancelling, or a context of another class,
 * returns false with both outputs untouched.
 */
#include "refselect/select/StateSelection.h"

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/select/SelectionRun.h"

bool selectState(ODBObjectPtr context, OmxStatePtr& target, CString& text, DbManager* dbManager) {
    const DbObjectClass cls = context ? context->getClassId() : 0;
    const bool byName = cls == eOmxClass_StateTransition || cls == eOmxClass_StateChart;
    if (!byName && cls != eOmxClass_PreConditionStateRef) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    if (byName) dlg.mode = SelectReferenceDlg::kModeSnRef;
    dlg.title = u"Select State ";
    LayerList layers;
    if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
    ODBObjectPtr match;
    for (INT_PTR i = 0; i < layers.GetSize(); ++i)
        for (const ODBObjectPtr& chart : listItems(layers[i].object(), "StateCharts")) {
            const std::vector<ODBObjectPtr> states = listItems(chart.get(), "States");
            // The first chart in layer order with a match keeps it; later charts are not searched.
            if (byName && !match) match = candidateByName(states, text);
            dlg.AddObjectsUnderPath({ODBObjectPtr(layers[i]), chart}, states);
        }
    if (match) dlg.SetSelectedObject(match);
    if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    if (byName) {
        // A name result clears target, while the link branch leaves text alone.
        target = OmxStatePtr();
        text = dlg.referenceText;
    } else {
        target = OmxStatePtr(dlg.selectedObject);
    }
    return true;
}
