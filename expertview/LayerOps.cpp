/*
 * Adds layers to a container and takes them out again by matching the layer's class to the
 * container's own list for that kind. Both functions first convert the owner to a container, so an
 * owner that is null or of another class ends the call before any list is touched.
 */
#include "expertview/LayerOps.h"

ODBObjectPtr addLayerOfKind(ODBObject* container, DbObjectClass kind) {
    OmxDiagLayerContainerPtr c(container);
    if (!c) return nullptr;
    switch (kind) {
    case eOmxClass_Protocol: return c->appendProtocols().object();
    case eOmxClass_EcuSharedData: return c->appendEcuSharedDatas().object();
    case eOmxClass_BaseVariant: return c->appendBaseVariants().object();
    case eOmxClass_FunctionalGroup: return c->appendFunctionalGroups().object();
    case eOmxClass_EcuVariant: return c->appendEcuVariants().object();
    default: return nullptr;
    }
}

bool removeLayerFromContainer(ODBObject* layer) {
    // A null layer gives a null container here, so the switch below can read the layer's class
    // without a check of its own.
    OmxDiagLayerContainerPtr container(layer ? layer->getParent() : nullptr);
    if (!container) return false;
    switch (layer->getClassId()) {
    case eOmxClass_Protocol: return container->removeProtocols(layer);
    case eOmxClass_EcuSharedData: return container->removeEcuSharedDatas(layer);
    case eOmxClass_BaseVariant: return container->removeBaseVariants(layer);
    case eOmxClass_FunctionalGroup: return container->removeFunctionalGroups(layer);
    case eOmxClass_EcuVariant: return container->removeEcuVariants(layer);
    default: return false;
    }
}
