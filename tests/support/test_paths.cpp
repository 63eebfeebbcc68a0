/*
 * Makes scratch folders named by process id and a counter, so that parallel test programs and
 * several folders within one stay apart.
 */
#include "tests/support/test_paths.h"

#include <unistd.h>

#include <atomic>

#include "tests/support/testdata.h"

namespace odxtest {

std::filesystem::path testdataDir() { return kelmot::test::testdataDir(); }

ScratchDir::ScratchDir()
{
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("kelmot_odx_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // Process ids recur, so a folder left by an earlier run is emptied first.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir()
{
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace odxtest
