#include "tests/support/test_paths.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace odxtest {

std::filesystem::path testdataDir()
{
    const char* env = std::getenv("KELMOT_TESTDATA");
    std::filesystem::path p = env && *env ? env : KELMOT_TESTDATA_DEFAULT;
    std::error_code ec;
    return std::filesystem::is_directory(p, ec) ? p : std::filesystem::path();
}

ScratchDir::ScratchDir()
{
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("kelmot_odx_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace odxtest
