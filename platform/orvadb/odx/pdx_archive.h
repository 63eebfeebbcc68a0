// PDX packages: zip archives with "index.xml", read and written through libzip.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct zip zip_t;

namespace odx {

// The most a package may unpack to (the sum of its members); default 4 GiB.
uint64_t getPdxExtractLimit();
void setPdxExtractLimit(uint64_t bytes);

// How many times its packed size a package, or one of its members, may unpack to past a floor of
// 256 MiB; default 100 (a package of 3.7 MB unpacks to at most 370 MB).
uint64_t getPdxMaxPackRatio();
void setPdxMaxPackRatio(uint64_t ratio);

// A member name that stays inside the package: relative, no drive, no NUL, and no ".." that
// leads out of it once the path is resolved ("data/../x" stays inside).
bool isSafeArchiveName(const std::string& name);

// The one form in which a package names its members, and in which the names of a catalog's FILEs,
// of the files a package brought along and of a package's members are compared and written:
// without the blanks around it, its folders separated by "/" (older catalogs wrote backslashes).
std::string packageMemberName(std::string_view name);

// The memory a member may still take: the machine's available memory, less where the process's
// own address-space or data limit leaves less room.
uint64_t memoryAtHand();

class PdxArchive {
public:
    PdxArchive() = default;
    ~PdxArchive();
    PdxArchive(const PdxArchive&) = delete;
    PdxArchive& operator=(const PdxArchive&) = delete;

    // Opens the package and checks every member name and the declared total size before anything
    // is read: the whole package is refused when what it unpacks to (all of it is held at once by
    // an import) is far more than it packs to or would not fit in the memory at hand. A message
    // (without the "Error: " lead) tells why it was refused.
    bool open(const std::string& path, uint64_t extractLimit, std::string& error);

    // The file members kept, in archive order.
    const std::vector<std::string>& names() const { return m_names; }
    // Every member kept, folder entries ("name/") among the files, in archive order.
    const std::vector<std::string>& entries() const { return m_entries; }
    // Members no folder could hold as the package has them (a symbolic link, a file where
    // another member needs a folder of that name): name and why, in archive order.
    const std::vector<std::pair<std::string, std::string>>& leftOut() const { return m_leftOut; }
    bool isLeftOut(const std::string& name) const;
    // The archive's comment as stored; empty when it has none.
    const std::string& comment() const { return m_comment; }
    bool contains(const std::string& name) const;
    // Finds a member by its package name, ignoring a leading "./" and letter case as a fallback.
    std::string find(const std::string& name) const;

    // Reads a member into memory; the bytes read count against the limit whatever the
    // header claimed, so a forged size cannot unpack more than allowed. A member is refused
    // before it is read when it would not fit in the memory at hand or unpacks to far more than
    // it packs to, and stops when it unpacks to more than its header said.
    bool read(const std::string& name, std::string& out, std::string& error);
    // The same, handing the bytes to sink piece by piece, never holding the member whole; a first
    // call with null bytes gives the size the header declares, once the member passed its checks.
    bool read(const std::string& name, const std::function<void(const char*, size_t)>& sink, std::string& error);

private:
    zip_t* m_zip = nullptr;
    std::vector<std::string> m_names;
    std::vector<std::string> m_entries;
    std::vector<std::pair<std::string, std::string>> m_leftOut;
    std::string m_comment;
    uint64_t m_budget = 0;
};

struct PdxMember {
    std::string name;     // name inside the package
    std::string data;     // content, used when sourcePath is empty
    std::string sourcePath;
};

// Writes the package in one go: libzip writes a temporary file and renames it at the end,
// so a failure leaves no half-written package (and an older one at the path untouched). A member
// whose name ends in "/" is a folder entry.
bool writePdxArchive(const std::string& path, const std::vector<PdxMember>& members, std::string& error,
                     const std::string& comment = {});

} // namespace odx
