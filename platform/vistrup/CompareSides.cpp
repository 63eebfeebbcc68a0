/*
 * Turns the command line into a request, and the request into two texts that can be compared line
 * by line. parseRequest comes first; loadSides takes its request, opens the database or databases
 * through OpenDatabase and has appendElement write the ODX of what was asked for. A database that
 * cannot be opened or a path that finds nothing ends the load with false and a message in error.
 * An OpenDatabase owns the handle and the snapshot folder, so whatever was read through it has to
 * be gone first.
 */
#include "platform/vistrup/CompareSides.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_document.h"
#include "platform/orvadb/orvadb.h"

namespace fs = std::filesystem;

namespace vistrup {

const char* usage() {
    return "Usage: Vistrup [--text] [--as NAME] /c A.qyd B.qyd\n"
           "       Vistrup [--text] /d DB.qyd PATH1 PATH2\n"
           "       Vistrup --help\n"
           "--as NAME shows NAME for A.qyd, a copy of the database NAME.\n"
           "--text prints a unified diff of the two as ODX text; the status is 0 when they are equal,\n"
           "1 when they differ, 2 on an error. In the window F8 and Shift+F8 go to the next and the\n"
           "previous difference, Escape closes it.\n";
}

namespace {

// letter is given in lower case. Setting bit 0x20 turns an ASCII capital into its small letter:
// 'C' (0x43) becomes 'c' (0x63), so /C and -c both match.
bool isSwitch(const std::string& arg, char letter) {
    return arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && (arg[1] | 0x20) == letter;
}

// A snapshot through SQLite's own backup, so that a save running meanwhile is seen whole or not
// at all.
bool snapshot(const std::string& from, const std::string& to) {
    // Both start as null because a failed first open skips the second, and sqlite3_close does
    // nothing on null.
    sqlite3 *source = nullptr, *target = nullptr;
    bool ok = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(source, 5000);
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        // The finish stands first in the condition so that it runs after a failed step too; an
        // unfinished backup would keep the source from closing.
        if (backup) ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
    }
    sqlite3_close(source);
    sqlite3_close(target);
    return ok;
}

struct DbDeleter {
    void operator()(ODB* db) const { db->release(); }
};
using DbHandle = std::unique_ptr<ODB, DbDeleter>;

// The open database and, when it is a snapshot, the folder that holds it.
class OpenDatabase {
public:
    // The database goes before the folder, since its file may lie in there. The error code keeps
    // remove_all from throwing out of the destructor.
    ~OpenDatabase() {
        m_db.reset();
        std::error_code ec;
        if (!m_snapshotFolder.empty()) fs::remove_all(m_snapshotFolder, ec);
    }

    bool open(const std::string& path, std::string& error) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            error = "The database \"" + path + "\" does not exist.";
            return false;
        }
        m_db.reset(openKelmotDb(orvadb::fromUtf8(path).c_str(), true));
        if (!m_db && getLastKelmotDbError() == 2) {
            // Held open by Kelmot: its last save is what can be compared.
            const fs::path base = fs::temp_directory_path(ec) / "Vistrup_XXXXXX";
            // mkdtemp writes the unique name over the X characters, so it needs a string it can
            // change.
            std::string folder = base.string();
            if (::mkdtemp(folder.data())) {
                // Stored before the copy is made, so the folder is removed even when the snapshot
                // fails.
                m_snapshotFolder = folder;
                const std::string copy = (fs::path(folder) / fs::path(path).filename()).string();
                if (snapshot(path, copy)) m_db.reset(openKelmotDb(orvadb::fromUtf8(copy).c_str(), true));
            }
        }
        if (!m_db) {
            // The code is that of the latest attempt: the copy's if one was opened in vain,
            // otherwise still the file's own.
            const int code = getLastKelmotDbError();
            error = "The database \"" + path + "\" cannot be opened: " +
                    (code == 1 ? "it is damaged or no Kelmot database."
                     : code == 2 ? "it is in use."
                     : code == 4 ? "its last save was cut off and needs write access to be rolled back."
                                 : "it cannot be read.");
            return false;
        }
        return true;
    }
    ODB* db() const { return m_db.get(); }

private:
    DbHandle m_db;
    std::string m_snapshotFolder;
};

// The writer's document line is the same on both sides: it would only make every hunk longer.
void appendElement(ODBObject* o, std::string& text) {
    std::string xml, error;
    odx::writeElement(o, xml, error);
    if (xml.rfind("<?xml", 0) == 0) {
        const size_t end = xml.find('\n');
        xml.erase(0, end == std::string::npos ? xml.size() : end + 1);
    }
    text += xml;
    // Without the line end the next element would be joined to the last line of this one.
    if (!text.empty() && text.back() != '\n') text += '\n';
}

// Every container of the database, in the database's order.
bool writeDatabase(const std::string& path, Side& side, std::string& error) {
    // Declared before root, so root is destroyed first and the database is released after it.
    OpenDatabase open;
    if (!open.open(path, error)) return false;
    side.name = path;
    side.text.clear();
    OmxKelmotDbPtr root = open.db()->getRoot();
    ODBObject* r = root.object();
    for (uint32_t l = 0; r && l < r->getListCount(); ++l)
        for (uint32_t i = 0; i < r->getChildCount(l); ++i) appendElement(r->getChild(l, i), side.text);
    return true;
}

bool writeElementOf(ODB* db, const std::string& pathText, Side& side, std::string& error) {
    ODBObjectPtr o = db->findObjectByPath(orvadb::fromUtf8(pathText));
    if (!o) {
        error = "The database holds no element \"" + pathText +
                "\".\nThe database is compared as last saved: an element made or renamed since then is found after a save.";
        return false;
    }
    side.name = pathText;
    side.text.clear();
    appendElement(o.get(), side.text);
    return true;
}

}  // namespace

bool parseRequest(const std::vector<std::string>& given, Request& request, std::string& error) {
    // A copy, so that the leading --as pair can be cut off: --as N /c A B becomes /c A B, and the
    // checks below count three arguments.
    std::vector<std::string> args = given;
    std::string shownName;
    if (args.size() >= 2 && args[0] == "--as") {
        shownName = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() == 3 && isSwitch(args[0], 'c')) {
        request = {Request::Mode::Databases, {}, args[1], args[2], shownName};
        return true;
    }
    if (args.size() == 4 && isSwitch(args[0], 'd') && shownName.empty()) {
        request = {Request::Mode::Elements, args[1], args[2], args[3], {}};
        return true;
    }
    error = "These arguments name nothing to compare.\n";
    error += usage();
    return false;
}

bool loadSides(const Request& request, Side& left, Side& right, std::string& error) {
    if (request.mode == Request::Mode::Databases) {
        if (!writeDatabase(request.left, left, error) || !writeDatabase(request.right, right, error)) return false;
        // Has to follow the write, which sets the name to the file's path.
        if (!request.shownName.empty()) left.name = request.shownName;
        return true;
    }
    // One open serves both elements, so they come from the same saved state even when a snapshot
    // was needed.
    OpenDatabase open;
    return open.open(request.database, error) && writeElementOf(open.db(), request.left, left, error) &&
           writeElementOf(open.db(), request.right, right, error);
}

}  // namespace vistrup
