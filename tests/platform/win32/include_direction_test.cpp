// The platform layers stand in one order too: where one folder includes another, the other never
// includes it back (the Windows headers below the automation layer, as on Windows).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tests/support/testdata.h"

namespace fs = std::filesystem;

TEST(PlatformIncludes, NoTwoPlatformFoldersIncludeEachOther) {
    const fs::path platform = kelmot::test::sourceDir() / "platform";
    ASSERT_TRUE(fs::is_directory(platform)) << platform;
    // (from, to) -> the first file that makes the include
    std::map<std::pair<std::string, std::string>, std::string> edges;
    for (const auto& entry : fs::recursive_directory_iterator(platform)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string from = fs::relative(entry.path(), platform).begin()->string();
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find("#include \"platform/");
            if (at == std::string::npos) continue;
            const size_t start = at + 19, end = line.find('/', start);
            const std::string to = line.substr(start, end == std::string::npos ? 0 : end - start);
            if (!to.empty() && to != from) edges.emplace(std::make_pair(from, to), fs::relative(entry.path(), platform).string());
        }
    }
    ASSERT_FALSE(edges.empty());
    for (const auto& [edge, file] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (edge.first < edge.second && back != edges.end())
            ADD_FAILURE() << edge.first << " and " << edge.second << " include each other: " << file << " and "
                          << back->second;
    }
}
