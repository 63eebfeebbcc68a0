// The document's commands on the whole database and the small operations beside them.
#include <fstream>

#include "doc_support.h"
#include "document/TemporaryPath.h"

using namespace doctest;

namespace {

TEST(TemporaryPath, RemovesTheFolderWithItsContentTheFileOrNothing) {
    odxtest::ScratchDir scratch;
    const fs::path folder = scratch / "pdxExport_2026_01_01_00_00_00_abc";
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "index.xml") << "x";
    std::ofstream(folder / "sub" / "a.odx") << "y";
    const fs::path file = scratch / "package.pdx";
    std::ofstream(file) << "z";
    const fs::path kept = scratch / "kept.txt";
    std::ofstream(kept) << "k";

    { TemporaryPath t(cs(folder)); }
    EXPECT_FALSE(fs::exists(folder));
    { TemporaryPath t(cs(file)); }
    EXPECT_FALSE(fs::exists(file));
    { TemporaryPath t; }
    { TemporaryPath t(cs(scratch / "never-made")); }
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(scratch.path()));
}

}  // namespace
