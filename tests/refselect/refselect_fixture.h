// The reference selection's test bench: databases built in memory (layers with parent and import
// references) and, for the dialog, a real DbManager on a temporary database file; the dialog is
// driven through the prompter's script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hub/LayerWalks.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

namespace rstest {

inline std::string u8(const CString& s) { return kelmot::test::utf8(s); }
inline std::string u8(const MString& s) { return orvadb::toUtf8(s); }

// A database in memory with helpers that build layers and their references.
struct LayerDb : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    OmxKelmotDbPtr root = db->getRoot();

    ~LayerDb() override {
        root = OmxKelmotDbPtr();
        db->release();
    }
    OmxDiagLayerContainerPtr container(const char16_t* name);
    // A layer of class 45..49 in the container, with its short name and an ODX id.
    OmxDiagLayerPtr layer(OmxDiagLayerContainerPtr c, DbObjectClass cls, const char16_t* name);
    void parentRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& parent);
    void importRef(const OmxDiagLayerPtr& layer, const OmxDiagLayerPtr& imported);
};

// The short names of a list joined by ",".
std::string names(const LayerList& layers);
std::string names(const std::vector<ODBObjectPtr>& objects);

}  // namespace rstest
