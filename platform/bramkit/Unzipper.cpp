/*
 * Unpacks zip entries one at a time through libzip. OpenZip and SetOutputFolder, in either order,
 * must both succeed before UnzipFile can write. An entry then has its name checked, is streamed
 * into a partial file beside its target and is renamed once complete. The count of unpacked bytes
 * is shared by the entries of the open archive.
 */
#include "platform/bramkit/Unzipper.h"

#include "platform/bramkit/Bramkit.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Bramkit {

namespace fs = std::filesystem;

CUnzipper::CUnzipper(std::uint64_t extractLimit) : m_limit(extractLimit) {}

CUnzipper::~CUnzipper() { CloseZip(); }

// Keeps the text for getLastError and returns false, so a failing step can report and return in
// one expression.
bool CUnzipper::fail(std::string text)
{
    m_error = std::move(text);
    return false;
}

bool CUnzipper::OpenZip(const std::string& path)
{
    // The previous archive is closed first, so after a failed open none is open.
    CloseZip();
    int code = 0;
    m_zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!m_zip) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        // Copied into a string because zip_error_fini frees the text that zip_error_strerror
        // returns.
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        return fail("the archive \"" + path + "\" cannot be read: " + why);
    }
    // The limit applies per archive, so opening one starts the count again; the output folder is
    // kept.
    m_extracted = 0;
    m_error.clear();
    return true;
}

void CUnzipper::CloseZip()
{
    if (m_zip) zip_discard(m_zip);  // opened read-only: nothing to write
    m_zip = nullptr;
}

bool CUnzipper::SetOutputFolder(const std::string& folder)
{
    std::error_code ec;
    if (folder.empty()) return fail("no output folder");
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return fail("the folder \"" + folder + "\" cannot be created");
    // Set only after the checks, so a failed call leaves the earlier folder in use.
    m_folder = folder;
    return true;
}

int CUnzipper::GetFileCount() const
{
    return m_zip ? static_cast<int>(zip_get_num_entries(m_zip, 0)) : 0;
}

std::string CUnzipper::GetFileName(int index) const
{
    if (!m_zip || index < 0 || index >= GetFileCount()) return {};
    const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
    return name ? name : "";
}

bool CUnzipper::UnzipFile(int index, bool ignorePath)
{
    m_lastFile.clear();
    if (!m_zip) return fail("no archive is open");
    if (m_folder.empty()) return fail("no output folder");
    if (index < 0 || index >= GetFileCount()) return fail("no entry " + std::to_string(index));
    const std::string stored = GetFileName(index);
    if (!FileTool::isContainedRelativePath(stored, true)) return fail("the entry \"" + stored + "\" would be written outside the folder");
    // Zip archives mark a folder entry by a separator at the end of its name.
    const bool isFolder = stored.back() == '/' || stored.back() == '\\';
    std::string relative = stored;
    for (char& c : relative)
        if (c == '\\') c = '/';
    if (ignorePath) {
        if (isFolder) return true;
        // Entries "a/x.txt" and "b/x.txt" both become "x.txt" here, and the one unzipped later
        // replaces the earlier. A stored "a/b/.." stays inside the folder as a path, but its last
        // component is no file name, hence the test below.
        relative = FileTool::fileNameFromPath(relative);
        if (relative.empty() || relative == "." || relative == "..") return fail("the entry \"" + stored + "\" has no file name");
    }
    // resolved here, so that no folder named on the way is needed (or followed)
    const fs::path target = (fs::path(m_folder) / relative).lexically_normal();
    std::error_code ec;
    if (isFolder) {
        fs::create_directories(target, ec);
        return fs::is_directory(target, ec) ? true : fail("the folder \"" + target.string() + "\" cannot be created");
    }
    fs::create_directories(target.parent_path(), ec);

    zip_file_t* in = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!in) return fail("the entry \"" + stored + "\" cannot be read: " + zip_strerror(m_zip));
    // Placed in the target's own folder, so the rename stays within one file system.
    const fs::path partial = target.string() + ".part~";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    bool ok = static_cast<bool>(out);
    std::vector<char> buffer(1 << 16);
    while (ok) {
        zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            ok = fail("the entry \"" + stored + "\" cannot be read: " + zip_file_strerror(in));
            break;
        }
        if (n == 0) break;
        // Counted as read, whatever the header claims.
        m_extracted += static_cast<std::uint64_t>(n);
        // Tested before the write, so no block that passes the limit reaches the disk. With a
        // limit of 100, an entry of 60 bytes succeeds and a following one of 50 fails at 110. The
        // count is not taken back after a failure, so later entries with data fail too until
        // OpenZip runs again.
        if (m_extracted > m_limit) {
            ok = fail("the archive unpacks to more than " + std::to_string(m_limit) + " bytes");
            break;
        }
        out.write(buffer.data(), n);
        if (!out) ok = fail("the file \"" + target.string() + "\" cannot be written");
    }
    zip_fclose(in);
    out.close();
    // close writes out what the stream still buffers, so a full disk may show only now.
    if (ok && !out) ok = fail("the file \"" + target.string() + "\" cannot be written");
    if (ok) {
        // Until this point a file already at the target is untouched; the rename replaces it in
        // one step.
        fs::rename(partial, target, ec);
        if (ec) ok = fail("the file \"" + target.string() + "\" cannot be written: " + ec.message());
    }
    if (!ok) {
        fs::remove(partial, ec);
        return false;
    }
    m_lastFile = target.string();
    return true;
}

}  // namespace Bramkit
