// The count of references to an element from other diagnostic layers.
#include <gtest/gtest.h>

#include "platform/orvadb/layers.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

namespace {

TEST(LayerReferences, CountsResolvedReferencesHeldInOtherLayersOnly) {
    ODB* db = createKelmotDb(nullptr);
    OmxKelmotDbPtr root = db->getRoot();
    OmxComparamSubsetPtr subset = root->appendComparamSubsets();
    subset->setShortName(u"SUB");
    subset->setOdxId(u"SUB");
    OmxComplexComparamPtr complex = subset->appendComplexComparams();
    complex->setShortName(u"CP");
    complex->setOdxId(u"CP");
    OmxComparamPtr simple = subset->appendComparams();
    simple->setShortName(u"SP");
    simple->setOdxId(u"SP");
    OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
    container->setShortName(u"DLC");
    OmxProtocolPtr protocol = container->appendProtocols();
    protocol->setShortName(u"PR");
    OmxBaseVariantPtr variant = container->appendBaseVariants();
    variant->setShortName(u"BV");
    EXPECT_EQ(orvadb::countReferencesFromOtherLayers(complex.object()), 0u);
    // Two layers refer to the complex comparam, one to the simple one; an empty reference and a
    // reference that does not resolve count for nothing.
    protocol->appendComparamRefs()->setTargetTarget(complex.object());
    variant->appendComparamRefs()->setTargetTarget(complex.object());
    variant->appendComparamRefs()->setTargetTarget(simple.object());
    variant->appendComparamRefs();
    variant->appendComparamRefs()->getTarget()->setOdxLink(u"NOWHERE");
    EXPECT_EQ(orvadb::countReferencesFromOtherLayers(complex.object()), 2u);
    EXPECT_EQ(orvadb::countReferencesFromOtherLayers(simple.object()), 1u);
    // A layer's own element referred to from inside the same layer does not count; from another does.
    OmxDiagServicePtr service(variant->appendDiagComms(OmxDiagServicePtr::classId).object());
    service->setShortName(u"S");
    service->setOdxId(u"S");
    OmxEcuVariantPtr ecu = container->appendEcuVariants();
    ecu->setShortName(u"EV");
    variant->addDiagCommRefs(service.object());
    EXPECT_EQ(orvadb::countReferencesFromOtherLayers(service.object()), 0u);
    ecu->addDiagCommRefs(service.object());
    EXPECT_EQ(orvadb::countReferencesFromOtherLayers(service.object()), 1u);
    EXPECT_EQ(orvadb::countReferencesFromOtherLayers(nullptr), 0u);
    db->release();
}

}  // namespace
