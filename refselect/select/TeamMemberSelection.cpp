/*
 * Picks a team member from the company datas that belong to the manager's description object. The
 * class of that object decides where to search: the visible layers, the object itself, or its
 * nearest suitable ancestor. The company datas of each source are then added with their members
 * below them, and target changes only when the dialog is confirmed.
 */
#include "refselect/select/TeamMemberSelection.h"

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/select/SelectionRun.h"

bool selectTeamMember(ODBObjectPtr context, OmxTeamMemberPtr& target, DbManager* dbManager) {
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select TeamMember";
    ODBObjectPtr described = dbManager ? dbManager->getDescriptionObject() : ODBObjectPtr();
    // Also covers a missing manager, so the cases below can use dbManager unchecked.
    if (!described) return false;
    std::vector<ODBObjectPtr> sources;
    switch (described->getClassId()) {
    case eOmxClass_DiagLayer: case eOmxClass_Protocol: case eOmxClass_EcuSharedData: case eOmxClass_BaseVariant:
    case eOmxClass_FunctionalGroup: case eOmxClass_EcuVariant: {
        LayerList layers;
        // The described element only selects this case; the layers are collected from the
        // manager's current one.
        collectVisibleLayers(dbManager->getCurrentDiagLayer(), layers);
        sources = layerObjects(layers);
        break;
    }
    case eOmxClass_ComparamSpec: case eOmxClass_DiagLayerContainer: case eOmxClass_VehicleInfoSpec:
    case eOmxClass_Flash: case eOmxClass_MultipleEcuJobSpec:
        if (described->cast(eOmxClass_OdxCategory)) sources.push_back(described);
        break;
    case eOmxClass_Catalog:
        sources.push_back(described);
        break;
    default:
        // The walk starts above the described element and stops at the first hit. With no hit, the
        // dialog opens without candidates.
        for (ODBObject* owner = described->getParent(); owner; owner = owner->getParent()) {
            if (owner->cast(eOmxClass_DiagLayer)) {
                // The layer and what it inherits; its sibling ECU variants are no source here.
                LayerList layers;
                collectInheritedLayers(OmxDiagLayerPtr(owner), layers, true);
                sources = layerObjects(layers);
                break;
            }
            if (owner->cast(eOmxClass_OdxCategory) || owner->cast(eOmxClass_Catalog)) {
                sources.emplace_back(owner);
                break;
            }
        }
        break;
    }
    for (const ODBObjectPtr& source : sources)
        for (const ODBObjectPtr& company : listItems(source.get(), "CompanyDatas"))
            dlg.AddObjectsUnderPath({source, company}, listItems(company.get(), "TeamMembers"));
    // The current member is not preselected.
    if (dlg.DoModal() != IDOK) return false;
    target = OmxTeamMemberPtr(dlg.selectedObject);
    return true;
}
