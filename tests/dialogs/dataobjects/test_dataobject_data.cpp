// The real data the data object pages are tried on: what the page tests rely on finding.
#include <gtest/gtest.h>

#include "dataobject_fixture.h"

CRuntimeClass* navtest::propertyPaneClass() { return RUNTIME_CLASS(CEmptyDialog); }

using namespace doptest;

TEST_F(DataObjectPages, SomersaultBaseVariantHoldsTheDataObjects) {
    if (!importSomersault()) GTEST_SKIP() << kNoSomersault;
    ODBObject* base = somersaultLayer(u"BaseVariant", u"somersault_base_variant");
    ASSERT_TRUE(base);
    OmxDiagDataDictionarySpecPtr dds = OmxDiagLayerPtr(base)->getDiagDataDictionarySpec();
    ASSERT_TRUE(dds);
    EXPECT_EQ(dds->getDataObjectPropsCount(), 12u);
    EXPECT_EQ(dds->getStructuresCount(), 3u);
    EXPECT_TRUE(somersaultLayer(u"EcuVariant", u"somersault_assiduous"));
}
