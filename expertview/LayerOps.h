// The layer operations of a DIAG-LAYER-CONTAINER by layer kind (45 protocol, 46 ECU shared
// data, 47 base variant, 48 functional group, 49 ECU variant).
#pragma once

#include "platform/orvadb/omx.h"

// A new layer of the kind in the container; null for another kind or container.
ODBObjectPtr addLayerOfKind(ODBObject* container, DbObjectClass kind);
// Takes the layer out of its container; false when the object model refuses or the layer's
// owner is no container.
bool removeLayerFromContainer(ODBObject* layer);
