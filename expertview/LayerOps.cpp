#include "expertview/LayerOps.h"

ODBObjectPtr addLayerOfKind(ODBObject* container, DbObjectClass kind) {
    OmxDiagLayerContainerPtr c(container);
    if (!c) return nullptr;
    switch (kind) {
    case 45: return c->appendProtocols().object();
    case 46: return c->appendEcuSharedDatas().object();
    case 47: return c->appendBaseVariants().object();
    case 48: return c->appendFunctionalGroups().object();
    case 49: return c->appendEcuVariants().object();
    default: return nullptr;
    }
}

bool removeLayerFromContainer(ODBObject* layer) {
    OmxDiagLayerContainerPtr container(layer ? layer->getParent() : nullptr);
    if (!container) return false;
    switch (layer->getClassId()) {
    case 45: return container->removeProtocols(layer);
    case 46: return container->removeEcuSharedDatas(layer);
    case 47: return container->removeBaseVariants(layer);
    case 48: return container->removeFunctionalGroups(layer);
    case 49: return container->removeEcuVariants(layer);
    default: return false;
    }
}
