// A stand-in for the external compare tool: a script that writes each of its arguments on a line
// of a record file, which the test then reads back.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelmot::test {

class CompareToolStub {
public:
    explicit CompareToolStub(std::filesystem::path record) : m_record(std::move(record)) {}
    const std::filesystem::path& record() const { return m_record; }
    // Writes the tool as `tool` (made executable).
    void install(const std::filesystem::path& tool) const {
        std::filesystem::create_directories(tool.parent_path());
        std::ofstream script(tool);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << m_record.string() << ".part'\n"
               << "mv '" << m_record.string() << ".part' '" << m_record.string() << "'\n";
        script.close();
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    }
    // The arguments of the tool's last run (waits up to 5 s for it); empty when it did not run.
    std::vector<std::string> recorded() const {
        for (int i = 0; i < 500 && !std::filesystem::exists(m_record); ++i) usleep(10000);
        std::ifstream in(m_record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::filesystem::remove(m_record);
        return lines;
    }

private:
    std::filesystem::path m_record;
};

}  // namespace kelmot::test
