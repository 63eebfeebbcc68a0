/*
 * Lists a layer and what it reaches through imports and parent references, depth first. The entry
 * points seed the list and the visited set, then recurse; one id set prevents double listing, the
 * other repeated expansion. The results can be filtered to protocols or copied to plain objects.
 */
#include "hub/LayerWalks.h"

#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"

namespace {

void walk(OmxDiagLayerPtr layer, LayerVisitedSet& visited, LayerList& layers, bool withImports, bool start) {
    if (!layer) return;
    const uint32_t id = layer.object()->getId();
    if (!visited.contains(id)) {
        visited.add(id);
        layers.Add(layer);
    }
    // A layer met again has had (or is having) its parents walked: going on adds nothing for
    // acyclic data and never ends for cyclic data. The walk's own start layer is always walked.
    if (!visited.expanded.insert(id).second && !start) return;
    // On a fresh list the size is 1 only at the start layer. The first shared-data import raises
    // it to 2, so imports of imported layers are not followed, while the loop already running
    // still covers the start layer's other imports.
    if (withImports && layers.GetSize() == 1)
        for (ODBObjectPtr& imported : orvadb::getImportLayers(layer.object()))
            if (imported->getClassId() == eOmxClass_EcuSharedData)
                walk(OmxDiagLayerPtr(imported), visited, layers, withImports, false);
    for (ODBObjectPtr& parent : orvadb::getParentLayers(layer.object()))
        walk(OmxDiagLayerPtr(parent), visited, layers, withImports, false);
}

void startWalk(OmxDiagLayerPtr& layer, LayerList& layers, bool withImports) {
    LayerVisitedSet visited;
    // The start layer is marked and listed before the walk, which then finds its id and does not
    // list it twice.
    visited.add(layer.object()->getId());
    layers.Add(layer);
    collectLayerHierarchy(layer, visited, layers, withImports);
}

}  // namespace

void collectLayerHierarchy(OmxDiagLayerPtr layer, LayerVisitedSet& visited, LayerList& layers, bool withImports) {
    walk(std::move(layer), visited, layers, withImports, true);
}

void collectInheritedLayers(OmxDiagLayerPtr layer, LayerList& layers, bool withImports) {
    if (layer) startWalk(layer, layers, withImports);
}

void collectInheritedProtocols(OmxDiagLayerPtr layer, LayerList& layers) {
    if (!layer) return;
    startWalk(layer, layers, true);
    // Running backwards keeps the indexes still to be examined valid after a removal.
    for (INT_PTR i = layers.GetSize() - 1; i >= 0; --i)
        if (layers[i] && layers[i].object()->getClassId() != eOmxClass_Protocol) layers.RemoveAt(i);
}

std::vector<ODBObjectPtr> layerObjects(const LayerList& layers) {
    std::vector<ODBObjectPtr> out;
    out.reserve(static_cast<size_t>(layers.GetSize()));
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) out.emplace_back(layers[i]);
    return out;
}

std::vector<ODBObjectPtr> inheritedLayerObjects(ODBObject* layer, bool withImports) {
    LayerList layers;
    collectInheritedLayers(OmxDiagLayerPtr(layer), layers, withImports);
    return layerObjects(layers);
}
