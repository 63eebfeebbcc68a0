// Inheritance of diagnostic layers: parent references with their NOT-INHERITED lists, layer
// states and the own / available / referenced collections of a layer.
//
// An element kind is named by the XML wrapper of its list in a layer or in one of the layer's
// single children (the DIAG-DATA-DICTIONARY-SPEC): "DIAG-COMMS", "DATA-OBJECT-PROPS", "TABLES",...
// Cyclic parent references are cut where they close; prepareLayer reports them.
#pragma once

#include "platform/orvadb/types.h"

#include <string_view>
#include <utility>
#include <vector>

namespace orvadb {

enum LayerState : int {
    kLayerStateNone = -1,          // not layer content, or no layer given
    kLayerStateOwn = 1,            // defined in the layer itself
    kLayerStateInherited = 2,      // inherited from a direct parent layer
    kLayerStateOverriding = 3,     // own, and hides an element of the same name of a parent
    kLayerStateInheritedIndirect = 4,   // inherited from a layer further up
    kLayerStateEliminated = 5,     // would be inherited, but a NOT-INHERITED entry removes it
    kLayerStateNotVisible = 6,     // in an unrelated layer, or hidden by a nearer definition
};

// The diagnostic layer (class 1) that holds o (o itself when it is a layer); null when none.
ODBObject* owningLayer(const ODBObject* o);
// Readies a layer that becomes the current one: each cyclic parent reference met in its chain of
// parents is reported once, as a message of kind 2.
void prepareLayer(ODBObject* layer);
// Targets of the layer's PARENT-REFS in order (unresolvable ones skipped).
std::vector<ODBObjectPtr> getParentLayers(ODBObject* layer);
// Targets of the layer's IMPORT-REFS in order.
std::vector<ODBObjectPtr> getImportLayers(ODBObject* layer);
// The kind of an element: the wrapper of the list that holds it ("" when none).
std::string_view elementKind(const ODBObject* element);

std::vector<ODBObjectPtr> getOwnElements(ODBObject* layer, std::string_view kind);
// Own elements, then what the parents make available (in parent-reference order), minus the
// names of the NOT-INHERITED entries; a name met again in a later layer is hidden by the earlier
// one (the elements of one layer all count, also where two share a name).
std::vector<ODBObjectPtr> getAvailableElements(ODBObject* layer, std::string_view kind);
// Resolved targets of the layer's reference lists of that kind (DIAG-COMM-REFs in DIAG-COMMS).
std::vector<ODBObjectPtr> getReferencedElements(ODBObject* layer, std::string_view kind);

int getLayerState(ODBObject* element, ODBObject* layer);
// The available elements of a kind with the layer state of each, in one walk (a fill of a
// large layer asks for all of them at once), then the eliminated ones (state 5).
std::vector<std::pair<ODBObjectPtr, int>> getAvailableElementStates(ODBObject* layer, std::string_view kind);

// The references to element held inside diagnostic layers other than the one that holds it
// (all layers when none holds it); references outside any layer do not count.
uint32_t countReferencesFromOtherLayers(ODBObject* element);

}  // namespace orvadb
