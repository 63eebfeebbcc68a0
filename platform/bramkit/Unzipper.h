// Zip archives read entry by entry into an output folder. Nothing is written outside that
// folder: an entry whose name is absolute, has a drive or a ".." component is refused, and the
// bytes unpacked by one archive are bounded. An entry is written under a temporary name and
// renamed when complete, so a failure leaves no half-written file.
#pragma once

#include <cstdint>
#include <string>

typedef struct zip zip_t;

namespace Bramkit {

class CUnzipper {
public:
    // extractLimit: the most all entries of the archive may unpack to together.
    explicit CUnzipper(std::uint64_t extractLimit = std::uint64_t(4) << 30);
    ~CUnzipper();
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    bool OpenZip(const std::string& path);
    void CloseZip();
    bool isOpen() const { return m_zip != nullptr; }
    // The folder entries are unzipped into; created when missing.
    bool SetOutputFolder(const std::string& folder);
    const std::string& GetOutputFolder() const { return m_folder; }

    int GetFileCount() const;
    // The entry's name as stored; empty for an index out of range.
    std::string GetFileName(int index) const;
    // Unzips one entry into the output folder: with ignorePath under its file name only, else
    // under its stored relative path. A folder entry makes the folder. False (and nothing
    // written) for a refused name, an exceeded limit or a read or write failure.
    bool UnzipFile(int index, bool ignorePath = false);
    // Where the last UnzipFile wrote; empty for a folder entry or a failure.
    const std::string& GetLastFilePath() const { return m_lastFile; }
    // Why the last call failed.
    const std::string& getLastError() const { return m_error; }

private:
    bool fail(std::string text);
    zip_t* m_zip = nullptr;
    std::uint64_t m_limit;
    std::uint64_t m_extracted = 0;
    std::string m_folder;
    std::string m_lastFile;
    std::string m_error;
};

}  // namespace Bramkit
