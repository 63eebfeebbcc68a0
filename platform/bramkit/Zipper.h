// Zip archives written in one go: the archive is built under a temporary name beside its path
// and renamed over it when CloseZip completes, so a failure leaves no half-written archive and an
// older file at the path untouched.
#pragma once

#include <string>

typedef struct zip zip_t;

namespace Bramkit {

class CZipper {
public:
    CZipper() = default;
    ~CZipper();   // an archive still open is discarded
    CZipper(const CZipper&) = delete;
    CZipper& operator=(const CZipper&) = delete;

    // Starts a new archive at path (an existing file there is replaced only by CloseZip).
    bool OpenZip(const std::string& path);
    // Adds a file; keepFolders false stores it under its file name, at the top level.
    bool AddFileToZip(const std::string& filePath, bool keepFolders = false);
    // Adds a file or bytes under a member name that must stay inside the archive (relative, no
    // "..", no drive, no NUL).
    bool AddFileToZipAs(const std::string& filePath, const std::string& memberName);
    bool AddBufferToZip(const std::string& memberName, const std::string& bytes);
    // Adds a folder entry; the name ends in "/".
    bool AddFolderToZip(const std::string& memberName);
    // The archive's comment, stored as given.
    bool SetComment(const std::string& comment);
    // Writes the archive; false (and nothing at the path changed) when it cannot be written.
    bool CloseZip();
    // Gives up an open archive without writing it.
    void Discard();

    bool isOpen() const { return m_zip != nullptr; }
    // Why the last call failed.
    const std::string& getLastError() const { return m_error; }

private:
    bool add(void* source, const std::string& memberName);
    zip_t* m_zip = nullptr;
    std::string m_path;
    std::string m_error;
};

}  // namespace Bramkit
