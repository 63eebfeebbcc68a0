/*
 * Starts the external compare tool as a separate process on a database file. The file is either
 * the database's own or, when memory holds more than the disk, a snapshot written into a fresh
 * temporary folder. Snapshot folders are collected in one process-wide list, because the tool may
 * still be reading when the call that started it has returned. An empty file name or a failed
 * start ends in one message box.
 */
#include "document/CompareTool.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "appconfig/KelmixPaths.h"
#include "document/TemporaryPath.h"
#include "hub/DbManager.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/odb.h"
#include "platform/win32/process.h"

namespace {
std::string u8(const CString& s) { return s.ToUtf8(); }
}  // namespace

std::string compareToolPath() {
    const Bramkit::PathString folder(Bramkit::SystemInformation::getBinaryPath());
    std::string program = folder.combine("Vistrup.exe").str();
    // X_OK also turns down a file that exists but may not be executed, so the second name is tried
    // then too.
    if (::access(program.c_str(), X_OK) != 0) program = folder.combine("Vistrup").str();
    return program;
}

bool startCompareTool(const std::vector<std::string>& arguments) {
    // By convention the first argument of a process is its own program path, so the caller's
    // arguments begin at index 1.
    std::vector<std::string> argv{compareToolPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return win32::startDetachedProcess(argv);
}

namespace {

// The snapshots handed to the tool; they go when the program ends, long after the tool read them.
std::vector<std::unique_ptr<TemporaryPath>>& snapshots() {
    // Created on first use and destroyed at normal program end, which is when the kept folders go.
    static std::vector<std::unique_ptr<TemporaryPath>> kept;
    return kept;
}

}  // namespace

std::string fileToCompare(ODB* db) {
    const std::string own = u8(CString(db->getFilePath()));
    std::error_code ec;
    // The error code keeps a path that cannot be examined from throwing; it then counts as no
    // regular file and a snapshot is made.
    if (!db->isModified() && !own.empty() && std::filesystem::is_regular_file(own, ec)) return own;
    // Made by mkdtemp: this process's own.
    const CString folder = makeTempFolder(u"compare", false);
    if (folder.IsEmpty()) return {};
    // Recorded before anything is written, so the folder is owned by the list even when the copy
    // below fails.
    snapshots().push_back(std::make_unique<TemporaryPath>(folder));
    // The snapshot keeps the file's name: "car.qyd" is still "car.qyd" in its new folder. A
    // database without a path becomes "database.qyd".
    const std::string name = own.empty() ? std::string("database.qyd") : std::filesystem::path(own).filename().string();
    const std::string copy = (std::filesystem::path(u8(folder)) / name).string();
    return db->writeCopy(CString::FromUtf8(copy).GetString()) ? copy : std::string();
}

void compareObjectsExternally(DbManager* manager, const CString& leftPath, const CString& rightPath) {
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!db) return;
    const std::string file = fileToCompare(db);
    // A path text with blanks stays one argument.
    if (file.empty() || !startCompareTool({"/d", file, u8(leftPath), u8(rightPath)}))
        AfxMessageBox(u"Failed to compare the two objects!", MB_OK);
}
