/*
 * Lists diagnostic layers, either by kind over the containers of the database or as the set a
 * given layer can see. The second collector builds on the first: it fetches the ECU variants,
 * keeps those that share a parent with the layer, and leaves the ancestors to
 * collectLayerHierarchy. One visited set runs through these steps, and it does not know what the
 * caller's list held before.
 */
#include "refselect/collect/LayerCollectors.h"

#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"

void collectLayersOfType(OmxKelmotDbPtr root, DbObjectClass classId, LayerList& layers) {
    if (!root) return;
    for (uint32_t c = 0, n = root->getDiagLayerContainersCount(); c < n; ++c) {
        OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(c);
        if (!container) continue;
        // The conversion to a layer pointer drops null items, so the list handed to callers holds
        // no empty entries and they can call object() on each without a check.
        auto take = [&](uint32_t count, auto at) {
            for (uint32_t i = 0; i < count; ++i)
                if (OmxDiagLayerPtr layer{ODBObjectPtr(at(i))}) layers.Add(layer);
        };
        switch (classId) {
        case eOmxClass_Protocol:
            take(container->getProtocolsCount(), [&](uint32_t i) { return container->getProtocols(i); });
            break;
        case eOmxClass_FunctionalGroup:
            take(container->getFunctionalGroupsCount(), [&](uint32_t i) { return container->getFunctionalGroups(i); });
            break;
        case eOmxClass_BaseVariant:
            take(container->getBaseVariantsCount(), [&](uint32_t i) { return container->getBaseVariants(i); });
            break;
        case eOmxClass_EcuVariant:
            take(container->getEcuVariantsCount(), [&](uint32_t i) { return container->getEcuVariants(i); });
            break;
        case eOmxClass_EcuSharedData:
            take(container->getEcuSharedDatasCount(), [&](uint32_t i) { return container->getEcuSharedDatas(i); });
            break;
        default:
            // The class id is the same for each container, so an unsupported one ends the whole
            // function at the first container.
            return;
        }
    }
}

void collectVisibleLayers(OmxDiagLayerPtr layer, LayerList& layers) {
    if (!layer) return;
    LayerVisitedSet visited;
    // Marked before the sibling search, since an ECU variant with parents also shares them with
    // itself and would otherwise be listed twice.
    visited.add(layer.object()->getId());
    layers.Add(layer);
    if (layer.object()->getClassId() == eOmxClass_EcuVariant) {
        OmxKelmotDbPtr root;
        // Climbs until an ancestor converts to the database root. If none does, root stays null
        // and collectLayersOfType adds no siblings.
        for (ODBObject* o = layer.object()->getParent(); o && !root; o = o->getParent()) root = o;
        LayerList variants;
        collectLayersOfType(root, eOmxClass_EcuVariant, variants);
        const std::vector<ODBObjectPtr> own = orvadb::getParentLayers(layer.object());
        for (INT_PTR v = 0; v < variants.GetSize(); ++v) {
            bool shares = false;
            // Parents are compared by identity and one common parent is enough. With parents {B,
            // P} here and {P} there, the variant counts as a sibling.
            for (const ODBObjectPtr& p : orvadb::getParentLayers(variants[v].object())) {
                for (const ODBObjectPtr& q : own)
                    if (p.get() == q.get()) { shares = true; break; }
                if (shares) break;
            }
            const uint32_t id = variants[v].object()->getId();
            if (shares && !visited.contains(id)) {
                visited.add(id);
                layers.Add(variants[v]);
            }
        }
    }
    collectLayerHierarchy(layer, visited, layers, true);
}
