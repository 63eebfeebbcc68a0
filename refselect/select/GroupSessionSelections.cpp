/*
 * Selects variable groups, state transitions, sessions and SDG captions. The first two start from
 * the layers visible from the manager's current layer and end in runTypedSelection; the other two
 * ignore the manager and climb from the context through its parents to find where to search. A
 * session is returned as a short name with a null target, the rest as objects.
 */
#include "refselect/select/GroupSessionSelections.h"

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/select/SelectionRun.h"

namespace {

// Without a manager the list stays empty, so the loops over it do nothing and the dialog still
// opens.
void visibleLayers(DbManager* dbManager, LayerList& layers) {
    if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
}

}  // namespace

bool selectVariableGroup(ODBObjectPtr context, OmxVariableGroupPtr& target, DbManager* dbManager) {
    LayerList layers;
    visibleLayers(dbManager, layers);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select VariableGroup ";
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        ODBObject* layer = layers[i].object();
        // Protocols hold no variable groups.
        const DbObjectClass cls = layer->getClassId();
        // Layers of other classes are still passed on, with an empty list, instead of being asked
        // for a member they do not hold.
        const bool holds = cls == eOmxClass_EcuSharedData || cls == eOmxClass_BaseVariant ||
                           cls == eOmxClass_FunctionalGroup || cls == eOmxClass_EcuVariant;
        dlg.AddObjects(ODBObjectPtr(layer), holds ? listItems(layer, "VariableGroups") : std::vector<ODBObjectPtr>());
    }
    return runTypedSelection(dlg, target);
}

bool selectStateTransition(ODBObjectPtr context, OmxStateTransitionPtr& target, DbManager* dbManager) {
    LayerList layers;
    visibleLayers(dbManager, layers);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select StateTransition ";
    // Each state chart is a folder below its layer: a layer with charts A and B gives the paths
    // layer/A and layer/B, which keeps transitions of the same name in different charts apart.
    for (INT_PTR i = 0; i < layers.GetSize(); ++i)
        for (const ODBObjectPtr& chart : listItems(layers[i].object(), "StateCharts"))
            dlg.AddObjectsUnderPath({ODBObjectPtr(layers[i]), chart}, listItems(chart.get(), "StateTransitions"));
    return runTypedSelection(dlg, target);
}

bool selectSession(ODBObjectPtr context, OmxSessionPtr& target, CString& text, DbManager*) {
    OmxFlashPtr flash;
    // Climbs from the context itself and stops at the nearest flash, so the sessions come from the
    // flash the context lies in, not from the current one. A null context or one outside a flash
    // ends with false.
    for (ODBObject* o = context.get(); o && !flash; o = o->getParent())
        if (o->getClassId() == eOmxClass_Flash) flash = OmxFlashPtr(o);
    if (!flash) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.mode = SelectReferenceDlg::kModeSnRef;
    dlg.title = u"Select session SnRef";
    EcuMemList mems;
    collectEcuMems(flash, mems);
    ODBObjectPtr match;
    for (INT_PTR i = 0; i < mems.GetSize(); ++i) {
        OmxMemPtr mem = mems[i]->getMem();
        const std::vector<ODBObjectPtr> sessions = mem ? listItems(mem.object(), "Sessions") : std::vector<ODBObjectPtr>();
        // The first memory with a session of that name wins; later memories are no longer searched
        // but still add their sessions.
        if (!match) match = candidateByName(sessions, text);
        dlg.AddObjects(ODBObjectPtr(mems[i]), sessions);
    }
    if (match) dlg.SetSelectedObject(match);
    // Set last on purpose of order: an existing target replaces the match by name.
    if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxSessionPtr();
    text = dlg.referenceText;
    return true;
}

bool selectSdgCaption(ODBObjectPtr context, OmxSdgCaptionPtr& caption, DbManager*) {
    OmxSdgPtr sdg(context);
    if (!sdg) return false;
    ODBObject* outermost = sdg.object();
    // Moves up only while the parent is an SDG too. For SDGs nested as A, B, C with C as context,
    // it stops at A, and the whole tree from A is offered.
    while (outermost->getParent() && outermost->getParent()->getClassId() == eOmxClass_Sdg)
        outermost = outermost->getParent();
    // Without a caption of its own the outermost SDG stands for the root folder ("<SDG>").
    OmxSdgCaptionPtr own = OmxSdgPtr(outermost)->getSdgCaption();
    std::vector<ODBObjectPtr> path{own ? ODBObjectPtr(own) : ODBObjectPtr(outermost)};
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select SdgCaption ";
    dlg.AddSdgTree(outermost, path);
    if (dlg.DoModal() != IDOK) return false;
    // The output is assigned after any OK; a choice that is no caption converts to null, and the
    // result is then false.
    caption = OmxSdgCaptionPtr(dlg.selectedObject);
    return static_cast<bool>(caption);
}
