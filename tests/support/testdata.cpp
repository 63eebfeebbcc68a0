#include "tests/support/testdata.h"

#include <cstdlib>
#include <system_error>

namespace kelmot::test {

std::filesystem::path testdataDir() {
    const char* env = std::getenv("KELMOT_TESTDATA");
    std::filesystem::path p = env && *env ? env : KELMOT_TESTDATA_DEFAULT;
    std::error_code ec;
    return std::filesystem::is_directory(p, ec) ? p : std::filesystem::path();
}

std::filesystem::path sourceDir() { return KELMOT_SOURCE_DIR; }
std::filesystem::path binaryDir() { return KELMOT_BINARY_DIR; }

}  // namespace kelmot::test
