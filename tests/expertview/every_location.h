// One element of every kind of location that New data makes elements in: the layers of a
// container, the specs and their parts below the root.
#pragma once

#include "platform/orvadb/omx.h"

namespace evtest {

struct EveryLocation {
    OmxKelmotDbPtr root;
    OmxDiagLayerContainerPtr container;
    OmxProtocolPtr protocol;
    OmxBaseVariantPtr base;
    OmxEcuSharedDataPtr shared;
    OmxComparamSubsetPtr subset;
    OmxComparamSpecPtr comparamSpec;
    OmxEcuConfigPtr ecuConfig;
    OmxConfigDataPtr configData;
    OmxMultipleEcuJobSpecPtr jobSpec;
    OmxVehicleInfoSpecPtr vehicleSpec;
    OmxVehicleInformationPtr vehicleInfo;
    OmxFlashPtr flash;
    OmxEcuMemPtr ecuMem;
    OmxFunctionDictionaryPtr dictionary;
    OmxFunctionNodePtr functionNode;
    OmxFunctionNodeGroupPtr functionGroup;
    OmxCatalogPtr catalog;

    // Makes them in the root's first container and below the root.
    void makeLocations(OmxKelmotDbPtr inRoot) {
        root = std::move(inRoot);
        container = root->getDiagLayerContainers(0);
        protocol = container->appendProtocols();
        base = container->appendBaseVariants();
        shared = container->appendEcuSharedDatas();
        subset = root->appendComparamSubsets();
        comparamSpec = root->appendComparamSpecs();
        ecuConfig = root->appendEcuConfigs();
        configData = ecuConfig->appendConfigDatas();
        jobSpec = root->appendMultipleEcuJobSpecs();
        vehicleSpec = root->appendVehicleInfoSpecs();
        vehicleInfo = vehicleSpec->appendVehicleInformations();
        flash = root->appendFlashs();
        ecuMem = flash->appendEcuMems();
        dictionary = root->appendFunctionDictionaries();
        functionNode = dictionary->appendFunctionNodes();
        functionGroup = dictionary->appendFunctionNodeGroups();
        catalog = root->appendCatalogs();
    }
    // Lets go of them before the database closes.
    void clearLocations() { *this = EveryLocation(); }
};

}  // namespace evtest
