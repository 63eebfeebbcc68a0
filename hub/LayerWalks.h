// Which diagnostic layers a reference held in a layer may reach: the layer, what it imports and
// everything it inherits through its parent references. Each layer is listed once, in the order
// of its first depth-first encounter; the walks append to the caller's list and never clear it.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/mfc/afxcoll.h"
#include "platform/orvadb/classes.h"

using LayerList = CArray<OmxDiagLayerPtr, OmxDiagLayerPtr&>;

// The layers of one walk, by object id: those listed, and those whose parents were walked.
struct LayerVisitedSet {
    std::unordered_set<uint32_t> listed;
    std::unordered_set<uint32_t> expanded;
    bool contains(uint32_t id) const { return listed.count(id) != 0; }
    void add(uint32_t id) { listed.insert(id); }
};

// The recursive step: lists the layer unless listed already, follows its imports while the list
// holds exactly one entry, then its parents. A layer whose parents were walked already in this
// walk is not walked again (so cyclic or diamond-shaped hierarchies end, at the same lists).
void collectLayerHierarchy(OmxDiagLayerPtr layer, LayerVisitedSet& visited, LayerList& layers, bool withImports);
// The layer, then everything it inherits; with withImports also its import layers (followed only
// when the list was empty before the call).
void collectInheritedLayers(OmxDiagLayerPtr layer, LayerList& layers, bool withImports);
// The protocols (class 45) among the layer and everything it inherits or imports; entries of
// another class, also those the caller had put in the list, are removed.
void collectInheritedProtocols(OmxDiagLayerPtr layer, LayerList& layers);

// The layers of a list as plain objects.
std::vector<ODBObjectPtr> layerObjects(const LayerList& layers);
// collectInheritedLayers into a fresh list, as plain objects; nothing for an object that is no layer.
std::vector<ODBObjectPtr> inheritedLayerObjects(ODBObject* layer, bool withImports);
