// Copies of a layer's elements made for the wizards: a service, request, response or DOP goes
// into the layer (its data dictionary for a DOP), a unit into the unit spec of the layer's data
// dictionary. The ECU view's "Copy Service and Request" uses the same copy.
#pragma once

#include "platform/orvadb/omx.h"

// The layer's copy of the element, names unchanged; null when the element is of none of these
// kinds or the object model makes no copy. A copy under its source's ODX IDs would leave
// references to them finding the copy as well as the source: the copy and every identified
// element in it have IDs of their own.
ODBObjectPtr copyIntoLayer(const OmxDiagLayerPtr& layer, ODBObject* source);
// A copy is named "Copy of " + the source's names, unless the layer inherits the source from a
// direct parent: then the copy overrides it and keeps its names.
bool copyKeepsNames(ODBObject* source, const OmxDiagLayerPtr& layer);
// Prefixes the LONG-NAME with "Copy of " and the short name with "Copy_of_" (numbered when taken).
void nameAsCopy(ODBObject* copy);
// The layer's copy of the service (named as a copy unless copyKeepsNames), and the copy of its
// request, named alike unless renameRequest is false (then it keeps its name, numbered when the
// layer has it), set as the copy's request. Responses stay shared. Null when the object model makes no copy of the service.
OmxDiagServicePtr copyServiceAndRequest(const OmxDiagLayerPtr& layer, const OmxDiagServicePtr& service,
                                        bool renameRequest = true);
