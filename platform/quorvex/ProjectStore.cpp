/*
 * Treats the folders on disk as the only record of the projects: nothing is cached, so the listing
 * and the name checks read the projects folder anew and see what other programs changed. A new or
 * changed name passes checkName before anything is touched, and rename and remove also refuse
 * while the database is in use. Failures come back as a message in `error`. When the database step
 * of make or rename fails, the steps before it are undone.
 */
#include "platform/quorvex/ProjectStore.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

#include "platform/orvadb/odb.h"
#include "platform/zamiron/Zamiron.h"

namespace fs = std::filesystem;

namespace quorvex {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes of UTF-8 names can be where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The option word Kelmot gave the project, kept across a rename.
uint32_t projectOption(const fs::path& folder) {
    // A file that cannot be opened gives empty text, so it ends at the same default as a file
    // without an OPTION attribute.
    std::ifstream in(folder / Zamiron::kProjectFileName);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch found;
    const std::string content = text.str();
    if (std::regex_search(content, found, std::regex("OPTION=\"([0-9]+)\""))) return uint32_t(std::stoul(found[1]));
    // The same word make gives a new project.
    return 0x8001;
}

}  // namespace

std::vector<std::string> ProjectStore::list() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code forms a failure ends the loop instead of throwing, so a projects folder
    // that does not exist yet gives an empty list.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || !it->is_directory(ec)) continue;
        // One mark is enough: a project that lost its project file is still listed while it has a
        // db folder.
        if (fs::exists(it->path() / Zamiron::kProjectFileName, ec) || fs::is_directory(it->path() / "db", ec))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The exact comparison breaks ties, so "Car" and "car" keep a fixed order whatever order
        // the directory yields.
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

// The name is in the path twice: project Car in /p has /p/Car/db/Car.qyd. That is why rename must
// move the file as well as the folder.
std::string ProjectStore::databasePath(const std::string& name) const {
    return (fs::path(m_folder) / name / "db" / (name + ".qyd")).string();
}

bool ProjectStore::exists(const std::string& name) const {
    const std::vector<std::string> names = list();
    // Matches the exact case, and only what list counts as a project, so rename and remove refuse
    // any other folder.
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string ProjectStore::checkName(const std::string& name, const std::string& renaming) const {
    // Also catches the empty string, which keeps front() and back() below valid.
    if (name.find_first_not_of(" \t") == std::string::npos) return "Empty project name is not allowed.";
    bool plain = name != "." && name != ".." && name.front() != ' ' && name.back() != ' ';
    // Separators and control characters are refused; bytes from 0x80 up pass, so UTF-8 names are
    // allowed.
    for (unsigned char c : name) plain = plain && c != '/' && c != '\\' && c >= 0x20 && c != 0x7F;
    if (!plain) return "The project name \"" + name + "\" is not a valid folder name!";
    // Folders that differ only in case are one project to Kelmot's name check.
    std::error_code ec;
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Any entry blocks the name, even a plain file. Renaming "Car" to "car" passes because the
        // entry that clashes is the project being renamed.
        if (lower(entry) == lower(name) && entry != renaming)
            return "The project name \"" + name + "\" is already in use!\nPlease select a different name.";
    }
    return {};
}

std::string ProjectStore::inUse(const std::string& name) const {
    const std::string path = databasePath(name);
    if (!isKelmotDbInUse(orvadb::fromUtf8(path).c_str())) return {};
    return "The database of the project \"" + name + "\" is in use.\nPlease close it first.";
}

bool ProjectStore::make(const std::string& name, std::string& error) const {
    error = checkName(name);
    if (!error.empty()) return false;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    try {
        auto project = Zamiron::RuntimeSystem::instance().getProjectConfiguration(m_folder).createProject(name);
        project->setOption(0x8001);
    } catch (const asam::mcd::MCDException& e) {
        error = "The project \"" + name + "\" cannot be created: " + e.getDescription();
        return false;
    }
    const std::string path = databasePath(name);
    ODB* db = createKelmotDb(orvadb::fromUtf8(path).c_str());
    const bool written = db && db->write();
    // Released after a failed write too, and before the cleanup below deletes the folder.
    if (db) db->release();
    if (!written) {
        // Takes the half-made project away, so that a second try with this name is not refused as
        // already in use.
        fs::remove_all(fs::path(m_folder) / name, ec);
        error = "The database \"" + path + "\" cannot be created.";
        return false;
    }
    return true;
}

bool ProjectStore::rename(const std::string& from, const std::string& to, std::string& error) const {
    if (!exists(from)) {
        error = "There is no project \"" + from + "\".";
        return false;
    }
    // Comes after the exists check, so an unknown project is still an error even when both names
    // are equal.
    if (from == to) return true;
    error = checkName(to, from);
    if (error.empty()) error = inUse(from);
    if (!error.empty()) return false;
    const fs::path oldFolder = fs::path(m_folder) / from, newFolder = fs::path(m_folder) / to;
    std::error_code ec;
    // Never onto a folder that came meanwhile.
    if (::renameat2(AT_FDCWD, oldFolder.c_str(), AT_FDCWD, newFolder.c_str(), RENAME_NOREPLACE) != 0) {
        error = "The project \"" + from + "\" cannot be renamed: " + std::strerror(errno);
        return false;
    }
    // The database and the journal of a save that was cut off go with it.
    const fs::path db = newFolder / "db";
    // The renames done so far, for undoing. The paths lie in the new folder, so they must be
    // undone before the folder gets its old name back.
    std::vector<std::pair<fs::path, fs::path>> moved;
    for (const char* suffix : {".qyd", ".qyd-journal"}) {
        const fs::path a = db / (from + suffix), b = db / (to + suffix);
        // Either file may be missing; a project without a database can still be renamed.
        if (!fs::exists(a, ec)) continue;
        fs::rename(a, b, ec);
        if (ec) {
            // The message is built before the undoing, which reuses ec and would overwrite the
            // cause.
            error = "The database of the project \"" + from + "\" cannot be renamed: " + ec.message();
            for (auto& [x, y] : moved) fs::rename(y, x, ec);
            fs::rename(newFolder, oldFolder, ec);
            return false;
        }
        moved.emplace_back(a, b);
    }
    try {
        Zamiron::Project project(newFolder.string(), to);
        project.setOption(projectOption(newFolder));
    } catch (const asam::mcd::MCDException&) {
        // The folder names the project; a stale name in its file does not lose it.
    }
    return true;
}

bool ProjectStore::remove(const std::string& name, std::string& error) const {
    if (!exists(name)) {
        error = "There is no project \"" + name + "\".";
        return false;
    }
    error = inUse(name);
    if (!error.empty()) return false;
    std::error_code ec;
    fs::remove_all(fs::path(m_folder) / name, ec);
    if (ec) {
        error = "The project \"" + name + "\" cannot be removed completely: " + ec.message();
        return false;
    }
    return true;
}

}  // namespace quorvex
