// File and folder tools of the utility library over std::filesystem.
#include "platform/bramkit/Bramkit.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <strings.h>

namespace fs = std::filesystem;

namespace Bramkit {

namespace {

std::size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// An unset variable and one set to nothing both come back empty, so callers need only one empty()
// test before falling back.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

}  // namespace

bool FileTool::removeFile(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is not taken for a folder: the
    // link itself is removed and the folder it points to stays.
    if (fs::is_directory(fs::symlink_status(path, ec))) return false;
    return fs::remove(path, ec);
}

bool FileTool::removeDir(const std::string& path) {
    std::error_code ec;
    // A link to a folder is refused here, so remove_all starts only on a real folder.
    if (!fs::is_directory(fs::symlink_status(path, ec))) return false;
    return fs::remove_all(path, ec) != static_cast<std::uintmax_t>(-1) && !ec;
}

bool FileTool::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return false;
    // With none, copy_file reports an existing target as an error, which becomes false below.
    const auto option = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(from, to, option, ec) && !ec;
}

bool FileTool::isDirectoryPathValid(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string FileTool::fileTitleFromPath(const std::string& path) {
    std::string name = fileNameFromPath(path);
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 is part of the name, not the start of an extension: ".profile" stays
    // whole, while "a.tar.gz" gives "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

PathString PathString::combine(const std::string& component) const {
    PathString p(*this);
    p.changeDir(component);
    return p;
}

PathString& PathString::goUp() {
    while (m_path.size() > 1 && (m_path.back() == '/' || m_path.back() == '\\')) m_path.pop_back();
    // Trailing separators are gone by now, so "a/b/" is cut to "a" and not to "a/b". For "/a" the
    // separator is at 0 and one character is kept, which leaves the root "/"; a lone "a" becomes
    // empty.
    const std::size_t sep = lastSeparator(m_path);
    if (sep == std::string::npos) m_path.clear();
    else m_path.erase(sep == 0 ? 1 : sep);
    return *this;
}

PathString PathString::makeRelativePath(const std::string& folder) const {
    std::error_code error;
    // Both paths are made absolute, with links resolved as far as the path exists, because
    // lexically_relative below compares text only. "/p/a/x" against "/p/b" gives "../a/x", so the
    // result may climb out of the folder.
    const fs::path base = fs::weakly_canonical(fs::absolute(fs::path(folder), error), error);
    const fs::path path = fs::weakly_canonical(fs::absolute(fs::path(m_path), error), error);
    if (error) return *this;
    const fs::path relative = path.lexically_relative(base);
    if (relative.empty()) return *this;
    return PathString(relative.generic_string());
}

std::string SystemInformation::getBinaryPath() { return getInstallationPath(); }

std::string SystemInformation::getProjectPath() {
    const std::string moved = env("BRAMKIT_PROJECT_PATH");
    if (!moved.empty()) return moved;
    // The program's folder is not the user's: projects are the user's data.
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) {
        const std::string home = env("HOME");
        // With HOME=/home/u the result is "/home/u/.local/share/kelmot/projects". The path is only
        // put together here; no folder is created.
        data = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    return data + "/kelmot/projects";
}

std::string SystemInformation::getTempPath() {
    for (const char* name : {"TMPDIR", "TEMP", "TMP"})
        if (std::string v = env(name); !v.empty()) return v;
    return "/tmp";
}

bool MFileFind::findFile(const std::string& folder, const std::string& pattern) {
    m_entries.clear();
    m_next = static_cast<std::size_t>(-1);
    m_folder = folder;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives no entries; an error while stepping ends
    // the list with what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // FNM_PERIOD is not set, so '*' also matches names that start with a dot.
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            m_entries.emplace_back(name, it->is_directory(ec));
    }
    // The iterator's order is unspecified. The pairs compare by name first, byte by byte, so "B"
    // comes before "a".
    std::sort(m_entries.begin(), m_entries.end());
    return !m_entries.empty();
}

bool MFileFind::findNextFile() {
    // With two entries the first call makes entry 0 current and returns true, the second makes
    // entry 1 current and returns false. A caller must therefore still use the current entry after
    // a false. A third call moves past the end, where the getters give empty results, and m_next
    // stays there.
    if (m_next + 1 <= m_entries.size()) ++m_next;   // -1 wraps to the first entry
    return m_next + 1 < m_entries.size();
}

std::string MFileFind::getFileName() const {
    return m_next < m_entries.size() ? m_entries[m_next].first : std::string();
}

std::string MFileFind::getFilePath() const {
    return m_next < m_entries.size() ? PathString(m_folder).combine(m_entries[m_next].first).str() : std::string();
}

bool MFileFind::isDirectory() const { return m_next < m_entries.size() && m_entries[m_next].second; }

}  // namespace Bramkit
