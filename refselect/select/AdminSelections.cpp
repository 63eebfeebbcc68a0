/*
 * Runs the selections of a base variant, a company data and an additional audience. Each gathers
 * its candidates from the database or from the layers and owners around an element, adds them to a
 * SelectReferenceDlg under the object that holds them, and shows it modally. The caller's target
 * changes only on OK; every other outcome returns false.
 */
#include "refselect/select/AdminSelections.h"

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/select/SelectionRun.h"

bool selectBaseVariant(ODBObjectPtr context, OmxBaseVariantPtr& target, CString& refText, DbManager* dbManager) {
    OmxKelmotDbPtr root = dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
    LayerList layers;
    collectLayersOfType(root, eOmxClass_BaseVariant, layers);
    const std::vector<ODBObjectPtr> variants = layerObjects(layers);
    // The class of the context decides the kind of result: a ValidBaseVariant gets a short name in
    // refText, any other context gets an object in target.
    const bool byName = context && context->getClassId() == eOmxClass_ValidBaseVariant;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    // Without a database root nothing is added, and the dialog still opens.
    if (root) dlg.AddObjects(ODBObjectPtr(root), variants);
    if (byName) {
        // A valid base variant names its base variant by short name.
        dlg.mode = SelectReferenceDlg::kModeSnRef;
        dlg.title = u"Select BaseVariant SnRef";
        // A reference held by name has no target object, so the current text is looked up among
        // the candidates to find the one to preselect.
        dlg.SetSelectedObject(target ? ODBObjectPtr(target) : candidateByName(variants, refText));
        if (dlg.DoModal() != IDOK) return false;
        // The result is the text alone. Clearing the target keeps an earlier object from standing
        // beside the new name.
        target = OmxBaseVariantPtr();
        refText = dlg.referenceText;
        return true;
    }
    dlg.title = u"Select BaseVariant ";
    dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxBaseVariantPtr(dlg.selectedObject);
    return true;
}

bool selectCompanyData(ODBObjectPtr context, OmxCompanyDataPtr& target, DbManager* dbManager) {
    // The candidates follow from the object being described, not from the context, which only goes
    // to the dialog.
    ODBObjectPtr shown = dbManager ? dbManager->getDescriptionObject() : ODBObjectPtr();
    if (!shown) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select CompanyData";
    auto perLayer = [&](const LayerList& layers) {
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            dlg.AddObjects(ODBObjectPtr(layers[i]), listItems(layers[i].object(), "CompanyDatas"));
    };
    // The switch compares exact class ids, so each concrete layer class has to be named. One
    // missing here would fall to the default branch, which starts at the parent and passes over
    // the layer itself.
    switch (shown->getClassId()) {
    case eOmxClass_DiagLayer: case eOmxClass_Protocol: case eOmxClass_EcuSharedData: case eOmxClass_BaseVariant:
    case eOmxClass_FunctionalGroup: case eOmxClass_EcuVariant: {
        LayerList layers;
        collectVisibleLayers(OmxDiagLayerPtr(shown), layers);
        perLayer(layers);
        break;
    }
    case eOmxClass_ComparamSpec: case eOmxClass_DiagLayerContainer: case eOmxClass_VehicleInfoSpec: case eOmxClass_Flash:
    case eOmxClass_MultipleEcuJobSpec: case eOmxClass_Catalog:
        dlg.AddObjects(shown, listItems(shown.get(), "CompanyDatas"));
        break;
    // The walk goes upward from the parent and stops at the first owner that fits, so an element
    // inside a layer gets the layer's data and not that of the document around it. If no owner
    // fits, the list stays empty.
    default:
        // An element: what its layer and the layers that one inherits from hold, or its document's.
        for (ODBObject* owner = shown->getParent(); owner; owner = owner->getParent()) {
            if (owner->cast(eOmxClass_DiagLayer)) {
                LayerList layers;
                collectInheritedLayers(OmxDiagLayerPtr(owner), layers, true);
                perLayer(layers);
                break;
            }
            if (owner->cast(eOmxClass_OdxCategory) || owner->cast(eOmxClass_Catalog)) {
                dlg.AddObjects(ODBObjectPtr(owner), listItems(owner, "CompanyDatas"));
                break;
            }
        }
        break;
    }
    if (dlg.DoModal() != IDOK) return false;
    target = OmxCompanyDataPtr(dlg.selectedObject);
    return true;
}

bool selectAdditionalAudiences(ODBObjectPtr context, OmxAdditionalAudiencePtr& target, DbManager* dbManager) {
    ODBObject* container = nullptr;
    // The search starts at the grandparent, so a context whose grandparent is a MultipleEcuJobSpec
    // is settled in the first step. A missing context or parent skips the loop and leads to the
    // layer branch.
    for (ODBObject* o = context && context->getParent() ? context->getParent()->getParent() : nullptr; o && !container;
         o = o->getParent()) {
        const DbObjectClass cls = o->getClassId();
        if (cls == eOmxClass_MultipleEcuJobSpec || cls == eOmxClass_EcuConfig || cls == eOmxClass_FunctionDictionary)
            container = o;
    }
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select Additional Audiences";
    // A container found above the context is the only source; the layers are not added to it.
    if (container) {
        dlg.AddObjects(ODBObjectPtr(container), listItems(container, "AdditionalAudiences"));
    } else {
        LayerList layers;
        if (dbManager) collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            dlg.AddObjects(ODBObjectPtr(layers[i]), listItems(layers[i].object(), "AdditionalAudiences"));
    }
    dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxAdditionalAudiencePtr(dlg.selectedObject);
    return true;
}
