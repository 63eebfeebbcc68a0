// Collectors over fixed places of the database and over elements that name layers from outside
// a layer: flash memories and sessions, vehicle informations, the layers of a function node, of
// a base variant's ECU variants and of an ECU configuration's config data, and logical links.
// Each appends in the database's order and never clears the caller's list.
#pragma once

#include <vector>

#include "hub/LayerWalks.h"

using EcuMemList = CArray<OmxEcuMemPtr, OmxEcuMemPtr&>;
using SessionList = CArray<OmxSessionPtr, OmxSessionPtr&>;
using VehicleInformationList = CArray<OmxVehicleInformationPtr, OmxVehicleInformationPtr&>;
using LogicalLinkList = CArray<OmxLogicalLinkPtr, OmxLogicalLinkPtr&>;

// The items of one list member of an object (by the member's name), in stored order; none for an
// object without that list.
std::vector<ODBObjectPtr> listItems(ODBObject* holder, const char* member);

// Every ODX document of the database: diag-layer containers, comparam specs, comparam subsets,
// flashes, vehicle-info specs, multiple-ECU-job specs, ECU configurations, function dictionaries.
std::vector<OmxOdxCategoryPtr> collectOdxFiles(const OmxKelmotDbPtr& root);

void collectEcuMems(OmxFlashPtr flash, EcuMemList& mems);
// The sessions of every ECU memory of the flash, memory by memory.
void collectEcuMemSessions(OmxFlashPtr flash, SessionList& sessions);
// The vehicle informations of every vehicle-info spec of the database that holds the object.
void collectAllVehicleInformations(ODBObject* object, VehicleInformationList& infos);
void collectVehicleInformations(OmxVehicleInfoSpecPtr spec, VehicleInformationList& infos);
// The base variant and ECU variants of each component connector of a function node or group.
void collectFunctionNodeLayers(OmxBaseFunctionNodePtr node, LayerList& layers);
// The ECU variants whose parent of the base variant's short name is a base variant.
void collectEcuVariantsOfBaseVariant(OmxKelmotDbPtr root, OmxBaseVariantPtr baseVariant, LayerList& layers);
// For a context two levels below a config data: the layers its valid base variants name (any
// layer of that short name), then what the ones named as base variants inherit.
void collectConfigDataLayers(OmxKelmotDbPtr root, ODBObjectPtr context, LayerList& layers);
// The logical links whose base variant is the layer's (a base variant, or an ECU variant's first
// base-variant parent), each once.
void collectLayerLogicalLinks(OmxKelmotDbPtr root, OmxDiagLayerPtr layer, LogicalLinkList& links);
