// Shared helpers of the ODX tests: the real test data folder and scratch folders.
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
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& content);

} // namespace odxtest
