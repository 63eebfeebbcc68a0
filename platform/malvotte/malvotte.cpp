/*
 * Runs the two wizards on a database path and returns their result code: 0 done, 1 dialog left
 * without OK, 2 no database, 3 not written. Both hold the database through HeldDatabase while
 * WizardCore does the work.
 */
#include "platform/malvotte/malvotte.h"

#include "platform/malvotte/ExportWizardDlg.h"
#include "platform/malvotte/WizardCore.h"
#include "platform/orvadb/odb.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Releases the database on every way out, but only if databaseAt opened it for this call.
struct HeldDatabase {
    ODB* db = nullptr;
    bool owned = false;
    explicit HeldDatabase(const CString& path) { db = malvotte::databaseAt(MString(path.GetString()), owned); }
    ~HeldDatabase() {
        if (owned) db->release();
    }
};

}  // namespace

unsigned runExportWizard(CWnd* mainWindow, const CString& databasePath, int) {
    HeldDatabase held(databasePath);
    if (!held.db) return 2;
    const fs::path dbPath(orvadb::toUtf8(MString(databasePath.GetString())));
    CExportWizardDlg dlg(malvotte::audiencesOf(held.db), CString(orvadb::fromUtf8(dbPath.parent_path().string())),
                         mainWindow);
    if (dlg.DoModal() != IDOK) return 1;
    const MString folder(dlg.m_folder.GetString());
    std::error_code ec;
    // A folder that exists already is no error here.
    fs::create_directories(orvadb::toUtf8(folder), ec);
    if (ec) return 3;
    return malvotte::exportByAudience(held.db, dlg.m_chosen, folder);
}

// Asks nothing: the result goes beside the database under its own title.
unsigned runDatabaseWizard(CWnd*, const CString& databasePath, int) {
    HeldDatabase held(databasePath);
    if (!held.db) return 2;
    return malvotte::writeRuntimeDatabase(held.db, malvotte::runtimeDatabasePath(MString(databasePath.GetString())));
}
