#include "appconfig/KelmixPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "appconfig/settings.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxapp.h"
#include "platform/orvadb/odb.h"

namespace {

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v).substr(0, 260) : std::string();
}

std::string withSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    return folder;
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[128];
    return std::strftime(buf, sizeof buf, "_%Y_%m_%d_%H_%M_%S", &local) ? buf : "";
}

}  // namespace

CString getUserProfileFolder() {
    const std::string home = envValue("HOME");
    return CString::FromUtf8(home.empty() ? "/tmp" : home);
}

CString makeTempFolder(LPCTSTR prefix, bool inConfigFolder) {
    std::string base;
    if (inConfigFolder) base = Bramkit::SystemInformation::getConfigPath();
    // TEMP, TMP or TMPDIR, else the system's temporary folder: never the user's home.
    if (base.empty()) base = Bramkit::SystemInformation::getTempPath();
    // The suffix after the time stamp keeps two jobs of one second, or another user's folder
    // of the same name, apart; mkdtemp creates it exclusively with mode 0700.
    std::string path = withSeparator(base) + CString(prefix ? prefix : u"").ToUtf8() + timeStamp() + "_XXXXXX";
    const bool made = ::mkdtemp(path.data()) != nullptr;
    // The trace line of the folder a job works in (what was tried, when it could not be made).
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    return made ? CString::FromUtf8(path) : CString();
}

namespace {

// The folders made for temporary databases that are still in use.
std::set<std::string>& temporaryDatabaseFolders() {
    static std::set<std::string> folders;
    return folders;
}

}  // namespace

CString makeTempDatabasePath() {
    const CString folder = makeTempFolder(u"Database", false);
    if (folder.IsEmpty()) return CString();
    temporaryDatabaseFolders().insert(folder.ToUtf8());
    // The file is named after the folder's time stamp (what follows "Database_").
    const std::string name = Bramkit::FileTool::fileNameFromPath(folder.ToUtf8());
    const std::string stamp = name.substr(std::string("Database_").size());
    return CString::FromUtf8(Bramkit::PathString(folder.ToUtf8()).combine(stamp + "_Database.qyd").str());
}

namespace {
std::string folderOfDatabase(const CString& databasePath) {
    return std::filesystem::path(databasePath.ToUtf8()).parent_path().string();
}
}  // namespace

bool isTemporaryDatabase(const CString& databasePath) {
    return !databasePath.IsEmpty() && temporaryDatabaseFolders().count(folderOfDatabase(databasePath)) > 0;
}

namespace {
// A database as makeTempDatabasePath names them, in a folder that mkdtemp made for this user in
// the temporary folder and that no link leads to.
bool isTemporaryDatabaseOfThisUser(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const fs::path folder = file.parent_path();
    const std::string folderName = folder.filename().string();
    const std::string prefix = "Database_";
    if (folderName.size() <= prefix.size() || folderName.compare(0, prefix.size(), prefix) != 0) return false;
    if (file.filename().string() != folderName.substr(prefix.size()) + "_Database.qyd") return false;
    std::error_code ec;
    const fs::path temp = fs::weakly_canonical(fs::path(Bramkit::SystemInformation::getTempPath()), ec);
    if (ec || fs::weakly_canonical(folder.parent_path(), ec) != temp || ec) return false;
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}
}  // namespace

bool adoptTemporaryDatabase(const CString& databasePath) {
    if (databasePath.IsEmpty() || !isTemporaryDatabaseOfThisUser(std::filesystem::path(databasePath.ToUtf8())))
        return false;
    temporaryDatabaseFolders().insert(folderOfDatabase(databasePath));
    return true;
}

std::vector<CString> findLeftoverTemporaryDatabases() {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(Bramkit::SystemInformation::getTempPath(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("Database_", 0) != 0) continue;
        const fs::path file = it->path() / (name.substr(std::string("Database_").size()) + "_Database.qyd");
        const CString path = CString::FromUtf8(file.string());
        std::error_code fileEc;
        if (!fs::is_regular_file(file, fileEc) || isTemporaryDatabase(path) || !isTemporaryDatabaseOfThisUser(file))
            continue;
        // Another Kelmot still works on it.
        if (isKelmotDbInUse(MString(path.GetString()).c_str())) continue;
        found.push_back(file.string());
    }
    // The folder names begin with their time stamp: the oldest first.
    std::sort(found.begin(), found.end());
    std::vector<CString> paths;
    for (const std::string& f : found) paths.push_back(CString::FromUtf8(f));
    return paths;
}

bool removeTemporaryDatabase(const CString& databasePath) {
    if (databasePath.IsEmpty()) return false;
    // Only a folder this process made, and only the one that holds this file.
    const std::string folder = folderOfDatabase(databasePath);
    if (temporaryDatabaseFolders().erase(folder) == 0) return false;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    // Named by the recent files as work a killed run left, it is gone now.
    CWinApp* app = AfxGetApp();
    for (int i = 0; !ec && app && app->m_pRecentFileList && i < app->m_pRecentFileList->GetSize(); ++i)
        if ((*app->m_pRecentFileList)[i] == databasePath) {
            app->m_pRecentFileList->Remove(i);
            app->m_pRecentFileList->WriteList();
            break;
        }
    return !ec;
}

CString getHelpTopicPath(LPCTSTR topic) {
    return topic && *topic ? CString(topic) : CString(u"Kelmot.chm::/Html/Kelmot.html");
}

bool findRecentAccessEntry(LPCTSTR path, CString& expertViewPath, CString& atom, CString& ecuViewPath) {
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pRecentFileList || !path) return false;
    for (int n = 1; n <= app->m_pRecentFileList->GetSize(); ++n) {
        if (getRecentAccessFile(n).CompareNoCase(path) != 0) continue;
        expertViewPath = getRecentAccessExpertViewPath(n);
        atom = getRecentAccessAtom(n);
        ecuViewPath = getRecentAccessEcuViewPath(n);
        return true;
    }
    return false;
}
