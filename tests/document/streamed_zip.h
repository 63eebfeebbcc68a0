// Packages as a writer to a pipe makes them: each member's sizes and checksum follow its bytes,
// in a data descriptor. Folder entries, symbolic links and the archive's comment as given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace docio {

struct StreamedMember {
    std::string name;    // a folder's ends in "/"
    std::string bytes;   // a link's: its target
    bool link = false;
};

void writeStreamedZip(const std::filesystem::path& path, const std::vector<StreamedMember>& members,
                      const std::string& comment = {});

}  // namespace docio
