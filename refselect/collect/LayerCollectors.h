// Collectors of candidate layers and containers: all layers of a kind, the layers a reference
// of a layer may see, and the places outside layers (documents, flash memories, vehicle
// informations, function nodes, config data). Each appends in the database's order and never
// clears the caller's list.
#pragma once

#include "hub/LayerWalks.h"

// The layers of one kind (45, 46, 47, 48 or 49) of every container, container by container;
// nothing for any other class id.
void collectLayersOfType(OmxKelmotDbPtr root, DbObjectClass classId, LayerList& layers);
// The layer; for an ECU variant every ECU variant of the database sharing a parent with it; then
// its import layers (only when no sibling was listed and the list was empty) and its ancestors.
void collectVisibleLayers(OmxDiagLayerPtr layer, LayerList& layers);
