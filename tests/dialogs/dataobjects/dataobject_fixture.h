// The property pane of a test Expert-View frame over a real database with the data object pages
// registered: the real somersault data imported where a test asks for it, and lookups of its
// layers and data objects by short name.
#pragma once

#include <string>

#include "dialogs/dataobjects/DataObjectPages.h"
#include "platform/orvadb/omx.h"
#include "tests/dialogs/services/page_fixture.h"
#include "tests/support/import_testdata.h"

namespace doptest {

using navtest::u8;

struct DataObjectPages : svctest::Pages {
    void SetUp() override {
        svctest::Pages::SetUp();
        registerDataObjectPages();
    }
    void TearDown() override {
        held = ODBObjectPtr();
        svctest::Pages::TearDown();
    }
    // Imports a file of the real test data; false (the test skips) when it is absent.
    bool importTestFile(const std::string& relative) { return kelmot::test::importTestFile(db(), relative); }
    // The somersault package: its base variant, ECU variants and comparam subsets.
    bool importSomersault() {
        if (!importTestFile("odxtools/somersault.pdx")) return false;
        opened();
        return true;
    }
    // A layer of the somersault container by kind ("BaseVariant", "EcuVariant") and short name.
    ODBObject* somersaultLayer(const char16_t* kind, const char16_t* name) {
        OmxDiagLayerContainerPtr dlc = root()->findDiagLayerContainers(u"somersault");
        if (!dlc) return nullptr;
        const std::u16string k = kind;
        if (k == u"BaseVariant") held = ODBObjectPtr(dlc->findBaseVariants(name).object());
        else if (k == u"EcuVariant") held = ODBObjectPtr(dlc->findEcuVariants(name).object());
        else held = ODBObjectPtr();
        return held.get();
    }
    // A DOP of a layer's data dictionary by short name.
    OmxDataObjectPropPtr dopOf(ODBObject* layer, const char16_t* name) {
        OmxDiagDataDictionarySpecPtr dds = layer ? OmxDiagLayerPtr(layer)->getDiagDataDictionarySpec() : OmxDiagDataDictionarySpecPtr();
        return dds ? dds->findDataObjectProps(name) : OmxDataObjectPropPtr();
    }
    // The layer's data dictionary, made when absent (in the open step).
    OmxDiagDataDictionarySpecPtr dictionary(ODBObject* layer) {
        return OmxDiagLayerPtr(layer)->getOrCreateDiagDataDictionarySpec();
    }
    ODBObjectPtr held;
};

constexpr const char* kNoSomersault = "odxtools/somersault.pdx is not in the test data";

}  // namespace doptest
