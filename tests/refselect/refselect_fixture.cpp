#include "refselect_fixture.h"

namespace rstest {

OmxDiagLayerContainerPtr LayerDb::container(const char16_t* name) {
    OmxDiagLayerContainerPtr c = root->appendDiagLayerContainers();
    c->setShortName(name);
    return c;
}

OmxDiagLayerPtr LayerDb::layer(OmxDiagLayerContainerPtr c, DbObjectClass cls, const char16_t* name) {
    ODBObjectPtr l;
    switch (cls) {
    case 45: l = c->appendProtocols(); break;
    case 46: l = c->appendEcuSharedDatas(); break;
    case 47: l = c->appendBaseVariants(); break;
    case 48: l = c->appendFunctionalGroups(); break;
    default: l = c->appendEcuVariants(); break;
    }
    l->setShortName(name);
    orvadb::setText(l.get(), l->getClassMeta()->odxId, MString(name) + u".ID");
    return OmxDiagLayerPtr(l);
}

void LayerDb::parentRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& parent) {
    ODBObject* l = layer.object();
    const orvadb::MemberMeta* list = l->getClassMeta()->member("ParentRefs");
    ASSERT_TRUE(list) << "a layer of class " << l->getClassId() << " has no parents";
    OmxParentRefPtr pr(orvadb::createObject(l, list, 93));
    ASSERT_TRUE(pr && pr->setTargetTarget(parent.object()));
}

void LayerDb::importRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& imported) {
    ASSERT_TRUE(layer->addImportRefs(imported.object()));
}

std::string names(const LayerList& layers) {
    std::string out;
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        if (i) out += ",";
        out += layers[i] ? u8(layers[i].object()->getShortName()) : std::string("-");
    }
    return out;
}

std::string names(const std::vector<ODBObjectPtr>& objects) {
    std::string out;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i) out += ",";
        out += objects[i] ? u8(objects[i]->getShortName()) : std::string("-");
    }
    return out;
}

}  // namespace rstest
