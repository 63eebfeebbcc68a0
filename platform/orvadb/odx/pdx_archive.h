// PDX packages: zip archives with "index.xml", read and written through libzip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct zip zip_t;

namespace odx {

// The most a package may unpack to (the sum of its members); default 4 GiB.
uint64_t getPdxExtractLimit();
void setPdxExtractLimit(uint64_t bytes);

// A member name that stays inside the package: relative, no "..", no drive, no NUL.
bool isSafeArchiveName(const std::string& name);

class PdxArchive {
public:
    PdxArchive() = default;
    ~PdxArchive();
    PdxArchive(const PdxArchive&) = delete;
    PdxArchive& operator=(const PdxArchive&) = delete;

    // Opens the package and checks every member name and the declared total size before anything
    // is read; a message (without the "Error: " lead) tells why it was refused.
    bool open(const std::string& path, uint64_t extractLimit, std::string& error);

    const std::vector<std::string>& names() const { return m_names; }
    bool contains(const std::string& name) const;
    // Finds a member by name, ignoring a leading "./" and letter case as a fallback.
    std::string find(const std::string& name) const;

    // Reads a member into memory; the bytes read count against the limit whatever the
    // header claimed, so a forged size cannot unpack more than allowed.
    bool read(const std::string& name, std::string& out, std::string& error);

private:
    zip_t* m_zip = nullptr;
    std::vector<std::string> m_names;
    uint64_t m_budget = 0;
};

struct PdxMember {
    std::string name;     // name inside the package
    std::string data;     // content, used when sourcePath is empty
    std::string sourcePath;
};

// Writes the package in one go: libzip writes a temporary file and renames it at the end,
// so a failure leaves no half-written package (and an older one at the path untouched).
bool writePdxArchive(const std::string& path, const std::vector<PdxMember>& members, std::string& error);

} // namespace odx
