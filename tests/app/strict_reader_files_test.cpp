// Real files the strict reader odxtools takes, imported and exported again: the reader takes the
// export as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/app/strict_reader_exports.h"
#include "tests/support/strict_reader.h"
#include "tests/support/test_paths.h"
#include "tests/support/testdata.h"

namespace strict_reader {
namespace {

namespace fs = std::filesystem;

// Each package alone, each ODX file alone, and the ODX files of each folder together (their
// links point at each other).
std::vector<std::vector<fs::path>> realFileSets(const fs::path& dir) {
    std::vector<std::vector<fs::path>> sets;
    std::map<fs::path, std::vector<fs::path>> byFolder;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext == ".pdx") sets.push_back({e.path()});
        if (ext.rfind(".odx", 0) == 0) {
            sets.push_back({e.path()});
            byFolder[e.path().parent_path()].push_back(e.path());
        }
    }
    for (auto& [folder, files] : byFolder)
        if (files.size() > 1) {
            std::sort(files.begin(), files.end());
            sets.push_back(files);
        }
    std::sort(sets.begin(), sets.end());
    return sets;
}

std::string named(const std::vector<fs::path>& set, const fs::path& dir) {
    std::string out;
    for (const fs::path& p : set) out += (out.empty() ? "" : " + ") + p.lexically_relative(dir).string();
    return out;
}

TEST(StrictReaderRealFiles, WhatTheReaderTakesItTakesAgainImportedAndExported) {
    if (const std::string missing = kelmot::test::strictReaderMissing(); !missing.empty()) GTEST_SKIP() << missing;
    const fs::path dir = kelmot::test::testdataDir();
    if (dir.empty()) GTEST_SKIP() << "no test data folder (KELMOT_TESTDATA)";
    const std::vector<std::vector<fs::path>> sets = realFileSets(dir);
    const std::vector<kelmot::test::StrictVerdict> originals = kelmot::test::strictLoad(sets);
    odxtest::ScratchDir scratch;
    std::vector<Judged> judged;
    for (size_t i = 0; i < sets.size(); ++i) {
        if (!originals[i].refusal.empty()) continue;   // what the reader refuses as it stands is no test of the export
        const std::string name = named(sets[i], dir);
        SCOPED_TRACE(name);
        ODB* db = createKelmotDb(nullptr);
        ASSERT_TRUE(db);
        if (sets[i].front().extension() == ".pdx") {
            EXPECT_NE(importPDXToDatabase(db, orvadb::fromUtf8(sets[i].front().string()).c_str(), nullptr), kPdxImportFailed);
        } else {
            std::vector<MString> paths;
            for (const fs::path& p : sets[i]) paths.push_back(orvadb::fromUtf8(p.string()));
            ImportSettings settings;
            EXPECT_TRUE(importODXToDatabase(db, paths, nullptr, settings, nullptr));
        }
        db->commit(true);
        Judged j = checkAndExport(db, name + ", imported and exported", scratch / ("set_" + std::to_string(i)));
        // What the reader took as it was, it takes back whatever F7 finds in it.
        j.whateverF7Says = true;
        judged.push_back(std::move(j));
        db->release();
    }
    EXPECT_FALSE(judged.empty()) << "the reader takes none of the real files";
    expectCleanMeansLoaded(judged, scratch / "reader");
}

}  // namespace
}  // namespace strict_reader
