// The folder of the real ODX/PDX files: KELMOT_TESTDATA, else the folder compiled into every
// test program; empty when it is absent (the tests then skip with a message).
#pragma once

#include <cstdlib>
#include <filesystem>

namespace kelmot::test {

inline std::filesystem::path testdataDir() {
    const char* env = std::getenv("KELMOT_TESTDATA");
    std::filesystem::path p = env && *env ? env : KELMOT_TESTDATA_DEFAULT;
    std::error_code ec;
    return std::filesystem::is_directory(p, ec) ? p : std::filesystem::path();
}

}  // namespace kelmot::test
