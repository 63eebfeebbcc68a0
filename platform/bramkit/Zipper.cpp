/*
 * Builds a zip archive through libzip, one archive per object at a time. OpenZip sets m_zip, the
 * Add calls and SetComment queue content on it, and CloseZip writes it all out; each of these
 * steps needs an open archive and fails with a text in m_error otherwise. File and buffer members
 * meet in add(), which settles who frees the libzip source. After CloseZip or Discard, m_zip is
 * null again and the object can open another archive.
 */
#include "platform/bramkit/Zipper.h"

#include "platform/bramkit/Bramkit.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace Bramkit {

namespace {

// The text belongs to the zip_error_t, so it is copied into a string before zip_error_fini
// releases it.
std::string zipErrorText(int code) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zip_error_strerror(&err);
    zip_error_fini(&err);
    return text;
}

}  // namespace

CZipper::~CZipper() { Discard(); }

bool CZipper::OpenZip(const std::string& path) {
    Discard();
    // libzip would only find a missing folder when the archive is closed
    std::error_code ec;
    // Made absolute first because a bare "out.zip" has an empty parent path; the check then looks
    // at the current folder.
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        m_error = "the archive \"" + path + "\" cannot be created: its folder does not exist";
        return false;
    }
    int code = 0;
    // libzip writes the archive to a temporary file in the target's folder and renames it when
    // zip_close succeeds.
    m_zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip) {
        m_error = "the archive \"" + path + "\" cannot be created: " + zipErrorText(code);
        return false;
    }
    m_path = path;
    m_error.clear();
    return true;
}

// Takes over the source in either case: libzip owns it once zip_file_add succeeds, and after a
// failure it must be freed here. A second member of the same name replaces the first.
bool CZipper::add(void* source, const std::string& memberName) {
    zip_source_t* src = static_cast<zip_source_t*>(source);
    if (!src || zip_file_add(m_zip, memberName.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        m_error = "the member \"" + memberName + "\" cannot be added: " + zip_strerror(m_zip);
        if (src) zip_source_free(src);
        return false;
    }
    return true;
}

// With keepFolders the path itself becomes the member name, so "data/a.txt" keeps its folder,
// while an absolute path fails the name check in AddFileToZipAs.
bool CZipper::AddFileToZip(const std::string& filePath, bool keepFolders) {
    std::string name = filePath;
    if (!keepFolders) name = FileTool::fileNameFromPath(filePath);
    return AddFileToZipAs(filePath, name);
}

bool CZipper::AddFileToZipAs(const std::string& filePath, const std::string& memberName) {
    if (!m_zip) {
        m_error = "no archive is open";
        return false;
    }
    if (!FileTool::isContainedRelativePath(memberName, true)) {
        m_error = "the member name \"" + memberName + "\" is not allowed in an archive";
        return false;
    }
    if (!FileTool::isFilePathValid(filePath)) {
        m_error = "the file \"" + filePath + "\" cannot be read";
        return false;
    }
    // Start 0 and length -1 take the whole file. libzip reads it during zip_close, so the file
    // must stay in place until CloseZip.
    return add(zip_source_file(m_zip, filePath.c_str(), 0, -1), memberName);
}

bool CZipper::AddBufferToZip(const std::string& memberName, const std::string& bytes) {
    if (!m_zip) {
        m_error = "no archive is open";
        return false;
    }
    if (!FileTool::isContainedRelativePath(memberName, true)) {
        m_error = "the member name \"" + memberName + "\" is not allowed in an archive";
        return false;
    }
    // copied: the caller's bytes need not outlive the archive
    void* copy = bytes.empty() ? nullptr : ::malloc(bytes.size());
    if (!bytes.empty() && !copy) {
        m_error = "out of memory";
        return false;
    }
    if (copy) std::memcpy(copy, bytes.data(), bytes.size());
    // The last argument hands the copy to libzip, which releases it with free(); that is why it
    // comes from malloc. Empty bytes give a null pointer with length 0, an empty member.
    zip_source_t* src = zip_source_buffer(m_zip, copy, bytes.size(), 1);
    // Without a source nobody has taken over the copy.
    if (!src) ::free(copy);
    return add(src, memberName);
}

bool CZipper::AddFolderToZip(const std::string& memberName) {
    if (!m_zip) {
        m_error = "no archive is open";
        return false;
    }
    if (memberName.empty() || memberName.back() != '/' || !FileTool::isContainedRelativePath(memberName, true)) {
        m_error = "the folder name \"" + memberName + "\" is not allowed in an archive";
        return false;
    }
    if (zip_dir_add(m_zip, memberName.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        m_error = "the folder \"" + memberName + "\" cannot be added: " + zip_strerror(m_zip);
        return false;
    }
    return true;
}

bool CZipper::SetComment(const std::string& comment) {
    if (!m_zip) {
        m_error = "no archive is open";
        return false;
    }
    // The format keeps the comment's length in 16 bits. Without the check, 65536 bytes would be
    // cast to a length of 0.
    if (comment.size() > 0xFFFF ||
        zip_set_archive_comment(m_zip, comment.data(), static_cast<zip_uint16_t>(comment.size())) < 0) {
        m_error = "the archive's comment cannot be stored: " + std::string(zip_strerror(m_zip));
        return false;
    }
    return true;
}

bool CZipper::CloseZip() {
    if (!m_zip) {
        m_error = "no archive is open";
        return false;
    }
    // The members are read and written here. A failed zip_close leaves the archive open, so it
    // still has to be discarded, after its error text has been fetched.
    if (zip_close(m_zip) != 0) {
        m_error = "the archive \"" + m_path + "\" cannot be written: " + zip_strerror(m_zip);
        zip_discard(m_zip);
        m_zip = nullptr;
        return false;
    }
    m_zip = nullptr;
    return true;
}

void CZipper::Discard() {
    if (m_zip) zip_discard(m_zip);
    m_zip = nullptr;
}

}  // namespace Bramkit
