/*
 * Lets the user pick what a trouble-code reference points at: candidate DTCs or DTC-DOPs are
 * gathered from the layers in reach or from a job spec, hung into a SelectReferenceDlg, and the
 * choice is written back after OK. Success leaves one kind of result: a DTC connector ends with a
 * short name and a null target, the other cases with an object and an empty text. Cancelling
 * returns false and leaves both outputs as they were. The list helpers turn null input into empty
 * lists, so the selection loops need no tests of their own.
 */
#include "refselect/select/DtcSelections.h"

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"

namespace {

// A null spec counts as 0 entries and null entries are skipped, so callers may dereference each
// returned pointer.
std::vector<OmxDtcDopPtr> dtcDopsOf(const OmxDiagDataDictionarySpecPtr& dds) {
    std::vector<OmxDtcDopPtr> out;
    for (uint32_t i = 0, n = dds ? dds->getDtcDopsCount() : 0; i < n; ++i)
        if (OmxDtcDopPtr d = dds->getDtcDops(i)) out.push_back(d);
    return out;
}

std::vector<OmxDtcDopPtr> dtcDopsOf(const OmxDiagLayerPtr& layer) {
    return layer ? dtcDopsOf(layer->getDiagDataDictionarySpec()) : std::vector<OmxDtcDopPtr>();
}

// The DTCs a DTC-DOP defines itself; those its DTC-REFs name are not among them.
std::vector<ODBObjectPtr> containedDtcs(const OmxDtcDopPtr& dop) {
    std::vector<ODBObjectPtr> out;
    OmxDtcsPtr dtcs = dop ? dop->getDtcs() : OmxDtcsPtr();
    for (uint32_t i = 0, n = dtcs ? dtcs->getDtcsCount() : 0; i < n; ++i)
        if (ODBObjectPtr d = ODBObjectPtr(dtcs->getDtcs(i))) out.push_back(d);
    return out;
}

// Compares by object identity, not by name. A null dop answers false, so in selectDtc a context
// that is no DTC-DOP filters nothing out as already referenced.
bool references(const OmxDtcDopPtr& dop, ODBObject* dtc) {
    OmxDtcsPtr dtcs = dop ? dop->getDtcs() : OmxDtcsPtr();
    for (uint32_t i = 0, n = dtcs ? dtcs->getDtcRefsCount() : 0; i < n; ++i)
        if (dtcs->getDtcRefsTarget(i).get() == dtc) return true;
    return false;
}

}  // namespace

// Appends without clearing the list, and leaves it untouched when the parent is of another class.
// The connector's own class is not tested, which lets selectDtcDop and the environment-data
// selections pass their contexts too.
void collectConnectorLayers(const ODBObjectPtr& connector, DbManager* manager, LayerList& layers) {
    ODBObject* parent = connector ? connector->getParent() : nullptr;
    if (!parent) return;
    if (parent->getClassId() == eOmxClass_SubComponent) {
        if (manager) collectInheritedLayers(manager->getCurrentDiagLayer(), layers, true);
    } else if (parent->getClassId() == eOmxClass_DiagObjectConnector) {
        OmxComponentConnectorPtr component(parent->getParent());
        if (!component) return;
        if (OmxDiagLayerPtr bv{component->getBaseVariantRefTarget()}) layers.Add(bv);
        for (uint32_t i = 0, n = component->getEcuVariantRefsCount(); i < n; ++i)
            if (OmxDiagLayerPtr ev{component->getEcuVariantRefsTarget(i)}) layers.Add(ev);
    }
}

bool selectDtc(ODBObjectPtr context, OmxDtcPtr& target, CString& refText, DbManager* dbManager) {
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    if (context->getClassId() == eOmxClass_DtcConnector) {
        dlg.title = u"Select DTC SnRef";
        dlg.mode = SelectReferenceDlg::kModeSnRef;
        LayerList layers;
        collectConnectorLayers(context, dbManager, layers);
        // The first DTC named refText in layer and DOP order; once it is set the search is
        // skipped, so a namesake in a later layer does not replace it.
        ODBObjectPtr byName;
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            for (const OmxDtcDopPtr& dop : dtcDopsOf(layers[i])) {
                const std::vector<ODBObjectPtr> dtcs = containedDtcs(dop);
                if (dtcs.empty()) continue;
                if (!byName && !refText.IsEmpty())
                    for (const ODBObjectPtr& d : dtcs)
                        if (CString(d->getShortName()) == refText) {
                            byName = d;
                            break;
                        }
                dlg.AddObjectsUnderPath({ODBObjectPtr(layers[i]), ODBObjectPtr(dop)}, dtcs);
            }
        // An existing target outranks the name match, which only serves references held as text.
        dlg.SetSelectedObject(target ? ODBObjectPtr(target) : byName);
        if (dlg.DoModal() != IDOK) return false;
        dlg.GetReferenceKind();
        target = OmxDtcPtr();
        refText = dlg.referenceText;
        return true;
    }

    dlg.title = u"Select DTC ";
    ODBObject* parent = context->getParent();
    if (!parent) return false;
    ODBObject* grandparent = parent->getParent();
    const OmxDtcDopPtr self(context);
    // Drops the DTCs the context DTC-DOP defines itself and those it already references. If
    // another DOP defines P1, P2 and P3 and self references P2, then P1 and P3 are offered.
    auto offered = [&](const OmxDtcDopPtr& dop) {
        std::vector<ODBObjectPtr> out;
        if (dop.object() == context.get()) return out;
        for (const ODBObjectPtr& d : containedDtcs(dop))
            if (!references(self, d.get())) out.push_back(d);
        return out;
    };
    if (OmxMultipleEcuJobSpecPtr spec{ODBObjectPtr(grandparent)}) {
        OmxDiagDataDictionarySpecPtr dds = spec->getDiagDataDictionarySpec();
        if (!dds) return false;
        // Below a job spec the DTCs of all its DOPs are merged under the one spec folder, while
        // the layer branch gives each DOP a folder of its own.
        std::vector<ODBObjectPtr> all;
        for (const OmxDtcDopPtr& dop : dtcDopsOf(dds)) {
            const std::vector<ODBObjectPtr> some = offered(dop);
            all.insert(all.end(), some.begin(), some.end());
        }
        if (!all.empty()) dlg.AddObjectsUnderPath({ODBObjectPtr(spec)}, all);
    } else {
        LayerList layers;
        if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            for (const OmxDtcDopPtr& dop : dtcDopsOf(layers[i])) {
                const std::vector<ODBObjectPtr> some = offered(dop);
                if (!some.empty()) dlg.AddObjectsUnderPath({ODBObjectPtr(layers[i]), ODBObjectPtr(dop)}, some);
            }
    }
    if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxDtcPtr(dlg.selectedObject);
    refText.Empty();
    return true;
}

// Follows the layer rule of a DTC connector, but the DTC-DOPs themselves are the candidates,
// grouped by layer. The result is held by identity, hence the emptied text.
bool selectDtcDop(ODBObjectPtr context, OmxDtcDopPtr& target, CString& refText, DbManager* dbManager) {
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select DtcDop ";
    LayerList layers;
    collectConnectorLayers(context, dbManager, layers);
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        std::vector<ODBObjectPtr> dops;
        for (const OmxDtcDopPtr& dop : dtcDopsOf(layers[i])) dops.emplace_back(dop);
        if (!dops.empty()) dlg.AddObjects(ODBObjectPtr(layers[i]), dops);
    }
    if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxDtcDopPtr(dlg.selectedObject);
    refText.Empty();
    return true;
}
