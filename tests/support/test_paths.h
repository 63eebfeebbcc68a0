// Where tests find the real test data, and scratch folders of their own. No Qt.
#pragma once

#include <filesystem>
#include <string>

namespace odxtest {

// KELMOT_TESTDATA, else the compiled-in default; empty when the folder is absent.
std::filesystem::path testdataDir();

// A fresh empty folder below the system's temporary folder, removed by the destructor.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace odxtest
