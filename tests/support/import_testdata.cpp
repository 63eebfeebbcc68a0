/*
 * Finds a test file under the data folder, runs the importer its extension picks, and commits the
 * database.
 */
#include "tests/support/import_testdata.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/support/testdata.h"

namespace kelmot::test {

bool importTestFile(ODB* db, const std::string& relative) {
    const std::filesystem::path dir = testdataDir();
    const std::filesystem::path file = dir / relative;
    // With an empty dir, file would be just relative, looked up in the working directory.
    if (dir.empty() || !std::filesystem::exists(file)) return false;
    const MString path = orvadb::fromUtf8(file.string());
    // Case matters: "a.PDX" takes the ODX branch.
    if (file.extension() == ".pdx") {
        EXPECT_NE(importPDXToDatabase(db, path.c_str(), nullptr), kPdxImportFailed) << relative;
    } else {
        ImportSettings settings;
        EXPECT_TRUE(importODXToDatabase(db, {path}, nullptr, settings, nullptr)) << relative;
    }
    // EXPECT_ checks do not return, so a failed import is still committed and yields true.
    db->commit(true);
    return true;
}

}  // namespace kelmot::test
