// The document: construction, the open road, the title and the frames.
#include "document/KelEdiXDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "appconfig/KelmixPaths.h"
#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "document/DatabaseDialogs.h"
#include "hub/DbManager.h"
#include "document/DocumentIo.h"
#include "document/resources/commands.h"
#include "hub/NavigatorTrees.h"
#include "hub/OutputView.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/orvadb.h"
#include "platform/orvadb/recovery.h"
#include "platform/pavlet/jqvdialogs.h"

// Lets a document template create the document at run time through its default constructor.
IMPLEMENT_DYNCREATE(CKelEdiXDoc, CDocument)

namespace {

std::string u8(const CString& s) { return s.ToUtf8(); }
// Tests existence alone, not the right to read or write; an empty path counts as missing.
bool fileExists(const CString& p) { return ::access(u8(p).c_str(), F_OK) == 0; }

// The drive and directory of a path, with its trailing separator.
CString folderOf(const CString& path) {
    const std::string p = u8(path);
    // Both kinds of slash end a folder: "/data/car.qyd" gives "/data/", and a bare file name gives
    // an empty text.
    const std::size_t sep = p.find_last_of("/\\");
    return sep == std::string::npos ? CString() : CString::FromUtf8(p.substr(0, sep + 1));
}

// A save of the database that was cut off left its journal beside the file: rolled back and
// removed first, it can never be played onto the restored content. False while it stays.
bool settleJournal(const std::string& path) {
    if (!orvadb::hasJournal(path)) return true;
    // The result of the rollback is not looked at; whether the journal is still there afterwards
    // decides.
    orvadb::JournalRecovery(path).run(false);
    const std::string journal = path + "-journal";
    return !orvadb::hasJournal(path) || ::unlink(journal.c_str()) == 0;
}

// A copy cut off by a crash of its own (its last step rolled back) still reads as a database;
// one that does not is never copied over the file.
bool isWholeDatabase(const CString& file) {
    ODB* db = openKelmotDb(MString(file.GetString()).c_str(), true);
    // Released at once, so the file is not held open while it is copied; after that the pointer is
    // only compared with null.
    if (db) db->release();
    return db != nullptr;
}

// Notifications are suspended from the first open to the final reopen and resumed exactly once.
class SuspendedNotifications {
public:
    explicit SuspendedNotifications(DbManager* m) : m_manager(m) { m_manager->enableNotifications(false); }
    ~SuspendedNotifications() { resume(); }
    void resume() {
        // The flag makes a second call do nothing, so a path that resumes early is not resumed
        // again by the destructor.
        if (m_suspended) m_manager->enableNotifications(true);
        m_suspended = false;
    }

private:
    DbManager* m_manager;
    bool m_suspended = true;
};

}  // namespace

bool isApplicationRunningHidden() {
    // The application's hook decides when one is installed; otherwise the prompt mode does.
    auto& hidden = dbHubServices().isRunningHidden;
    return hidden ? hidden() : AfxGetPromptMode() == AfxPromptMode::Hidden;
}

CKelEdiXDoc* getActiveDocument() {
    auto& f = dbHubServices().activeDocument;
    // An active document of another class gives null, as a missing hook does.
    return f ? dynamic_cast<CKelEdiXDoc*>(f()) : nullptr;
}

BEGIN_MESSAGE_MAP(CKelEdiXDoc, CDocument)
    // Edit and View menus
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_PASTE_ALL, OnEditPasteAll)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
    ON_COMMAND(ID_HIDE_INHERITED_DATA, OnHideInheritedData)
    ON_COMMAND(ID_DATABASE_OVERVIEW, OnDatabaseOverview)
    ON_COMMAND(ID_DATABASE_PROPERTIES, OnDatabaseProperties)
    ON_COMMAND(ID_CLEAN_OUTPUT_AREA, OnCleanOutputArea)
    ON_COMMAND(ID_ELEMENT_PROPERTIES, OnElementProperties)
    ON_COMMAND(ID_SWITCH_VIEW, OnSwitchView)
    ON_COMMAND(ID_SWITCH_ECU, OnSwitchEcu)
    ON_COMMAND(ID_DELETE_DATA, OnDeleteData)

    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS_DATABASE, OnFileSaveAs)
    ON_COMMAND(ID_DATABASE_PASSWORD, OnChangePassword)
    ON_COMMAND(ID_COMPARE_DATABASE, OnCompareDatabase)
    // import, export and checks
    ON_COMMAND(ID_DOC_IMPORT_ASAM, OnImportAsam)
    ON_COMMAND(ID_DOC_IMPORT_PDX, OnImportPdx)
    ON_COMMAND(ID_DOC_ADD_PROTOCOL_TEMPLATE, OnAddProtocolTemplate)
    ON_COMMAND(ID_DOC_EXPORT_AS_ODX, OnExportAsOdx)
    ON_COMMAND(ID_DOC_EXPORT_ASAM, OnExportAsam)
    ON_COMMAND(ID_DOC_EXPORT_LAYER, OnExportLayer)
    ON_COMMAND(ID_DOC_EXPORT_BY_AUDIENCE, OnExportByAudience)
    ON_COMMAND(ID_DOC_EXPORT_AS_PDX, OnExportAsPdx)
    ON_COMMAND(ID_DOC_CHECK_CURRENT_DATA, OnCheckCurrentData)
    ON_COMMAND(ID_DOC_CHECK_CATEGORY, OnCheckCategory)
    ON_COMMAND(ID_DOC_CHECK_LAYER, OnCheckLayer)
    ON_COMMAND(ID_DOC_CHECK_DATABASE, OnCheckDatabase)
    ON_COMMAND(ID_DOC_CHECK_UNUSED, OnCheckUnusedData)
    ON_COMMAND(ID_DOC_DISPLAY_REFERENCES, OnDisplayReferences)
    ON_COMMAND(ID_DOC_CHECK_INTERPRETATION, OnCheckInterpretation)
    ON_COMMAND(ID_DOC_CREATE_MISSING_XML_IDS, OnCreateMissingXmlIds)
    ON_COMMAND(ID_DOC_RUNTIME_DATABASE, OnGenerateRuntimeDatabase)
    ON_COMMAND(ID_DOC_RTF_REPORT, OnRtfReport)
END_MESSAGE_MAP()

// ---------------------------------------------------------------- life

CKelEdiXDoc::CKelEdiXDoc() : m_currentItemInfo(&m_defaultItemInfo), m_defaultItemInfo(256) {
    EnableAutomation();
    m_hideInherited = getHideInheritedItems() != 0;
    auto& services = dbHubServices();
    // With nothrow a failed allocation gives null instead of an exception; the document then
    // exists without a manager, which is why methods such as openDatabaseFile and holdsUnsavedWork
    // test for it.
    auto* manager = new (std::nothrow) DbManager(services.clipboard ? services.clipboard() : nullptr);
    setDbManager(manager);
    if (!manager) return;
    if (services.outputView) manager->setOutputView(services.outputView());
    if (DbView* description = services.descriptionView ? services.descriptionView() : nullptr) {
        manager->setDescriptionView(description);
        // Registers it with this manager as well: the other databases' keep it.
        description->addDbManager(manager);
    }
}

CKelEdiXDoc::~CKelEdiXDoc() {
    // The description view is not owned here and outlives this manager, so both links are cut
    // before the delete: the manager's registration of the view and the view's pointer to the
    // manager.
    if (DbManager* manager = m_manager) {
        if (auto* description = static_cast<DbView*>(manager->getDescriptionView())) {
            manager->unregisterView(description);
            // The view must not keep a manager that goes now.
            if (description->getDbManager() == manager) description->setDbManager(nullptr);
        }
        // Cleared before the delete, so that code reaching this document while the manager is
        // destroyed finds null and not a half-destroyed object.
        m_manager = nullptr;
        delete manager;
    }
}

BOOL CKelEdiXDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    SetTitle(u"No database loaded");
    // The item info may point at one set from outside; a new document goes back to its own
    // default.
    m_currentItemInfo = &m_defaultItemInfo;
    return TRUE;
}

// Decides first whether the file is opened directly, read-only or imported, then lets openDatabase
// do the open, and last runs the import into the fresh temporary database. Each FALSE after a
// started open has closed the database again.
BOOL CKelEdiXDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    const CString path(lpszPathName ? lpszPathName : u"");
    auto& services = dbHubServices();
    // A document that already names a file gives up its database first; when that one stays open,
    // the new open is abandoned.
    if (!GetPathName().IsEmpty() && !closeDatabase(true, true)) return FALSE;
    const bool exists = fileExists(path);
    // A missing file is acceptable only while the application's create-on-open hook says so.
    if (!exists && !(services.isCreateOnOpen && services.isCreateOnOpen())) return FALSE;
    const bool explicitBrowser = services.isExplicitBrowserOpen && services.isExplicitBrowserOpen();
    // ODX files of every kind and PDX packages (in any case, as dropped files are) are imported
    // into a new database: their own write protection says nothing about that database.
    const int32_t kind = Bramkit::FileTool::getFileType(u8(path));
    const bool isOdx = kind == Bramkit::FileTool::TypeOdx, isPdx = kind == Bramkit::FileTool::TypePdx;
    const bool imported = isOdx || isPdx;
    // A write-protected file switches to browser mode, except a protocol template, which goes on
    // without mode change or message. An explicit browser open gets the mode without the message.
    if (!imported && exists && ::access(u8(path).c_str(), W_OK) != 0) {
        if (kind != Bramkit::FileTool::TypeProtocolTemplate) {
            m_browserMode = true;
            if (!explicitBrowser) AfxMessageBox(u"Database is write protected -> open in browser mode!", MB_OK);
        }
    } else if (!imported && exists && !explicitBrowser && !canCreateFileInFolder(path)) {
        // Reached only for a file that is writable itself but lies in a folder refusing new files.
        // Any answer but Yes gives up the open, before any database was touched.
        if (AfxMessageBox(u"You have no appropriate rights for the directory containing the qyd you selected!\r\n"
                          u"Do you want to open the database in browser mode?",
                          MB_YESNO) != IDYES)
            return FALSE;
        m_browserMode = true;
    }
    if (Bramkit::FileTool::isModDbOrJyrFile(u8(path))) m_browserMode = true;
    setLastOpenPath(folderOf(path));

    CString pathToOpen = path;
    if (imported) {
        // The import needs an empty database of its own to write into, so from here on pathToOpen
        // and the user's path differ: the first is opened, the second is read by the import.
        pathToOpen = makeTempDatabasePath();
        if (pathToOpen.IsEmpty()) return FALSE;
    }
    if (!openDatabase(pathToOpen, m_browserMode)) {
        // The close comes before the removal, so the temporary file is no longer open when it is
        // deleted.
        closeDatabase(true, false);
        if (imported) removeTemporaryDatabase(pathToOpen);
        return FALSE;
    }
    if (services.hideStartPage) services.hideStartPage();
    // Title and path name come from the database itself; for an import that is the temporary file
    // and not the ODX or PDX file the user picked.
    const CString dbPath(m_manager->getDatabase()->getFilePath());
    // The temporary database of a run that ended without closing it goes as this run's would.
    if (!imported && !m_browserMode && m_manager->getDatabase()->canWrite()) adoptTemporaryDatabase(dbPath);
    SetTitle(dbPath);
    m_strPathName = dbPath;
    if (isOdx || isPdx) {
        OmxKelmotDbPtr root = m_manager->getDatabaseRoot();
        // Results 0 and 1 keep the new database; 2 and above discard it, such as the 7 of an empty
        // file list.
        int32_t result = 0;
        if (isOdx) {
            if (!path.IsEmpty()) m_odxFileList.push_back(path);
            result = ImportODXFileList(false);
        } else {
            result = importPdxIntoNewDatabase(this, path);
        }
        // Drops the reference to the root before closeDatabase may run below.
        root = nullptr;
        // The database existed only for this import: a failed one leaves nothing behind.
        if (result > 1) {
            closeDatabase(true, false);
            return FALSE;
        }
        forgetCreatingImport(this);
    }
    return TRUE;
}

int CKelEdiXDoc::messageUnlessHidden(const CString& text, UINT type) {
    // A hidden run gets IDOK at once, so callers go on as if the message had been confirmed.
    return isApplicationRunningHidden() ? IDOK : AfxMessageBox(text, type);
}

int CKelEdiXDoc::openFailedMessage(const CString& path, bool evenWhenHidden) {
    CString text;
    text.Format(u"Open of database\n%s\nfailed! %s", path.GetString(), m_manager->getLastError().GetString());
    return evenWhenHidden ? AfxMessageBox(text, MB_OK | MB_ICONERROR) : messageUnlessHidden(text, MB_OK | MB_ICONERROR);
}

bool CKelEdiXDoc::openDatabase(const CString& path, bool readOnly) {
    bool restored = false;
    // The restored flag is filled in before the open is tried, so it counts only once the open has
    // succeeded.
    if (!openDatabaseFile(path, readOnly, restored)) return false;
    // The restored edits stand in the file now, but in no save the user made: they are unsaved
    // work until the next save, which the title's mark and the question at close say.
    ODB* db = m_manager->getDatabase();
    if (restored && db && db->canWrite() && !m_browserMode) {
        // Marked before the refresh, because holdsUnsavedWork reads the modified state from the
        // database.
        db->markModified();
        refreshModifiedMark();
    }
    return true;
}

// Runs in fixed steps: offer the recovery copy, open read-only to inspect, check the content and
// the password, compare versions, and then keep or reopen the database as decided. The recovery
// step must come before the first open, since it replaces the file on disk.
bool CKelEdiXDoc::openDatabaseFile(const CString& path, bool readOnly, bool& restored) {
    DbManager* m = m_manager;
    if (!m) return false;
    const bool hidden = isApplicationRunningHidden();
    if (m->getDatabase()) m->closeDatabase(false, true);

    // While another Kelmot works on the database, the copy beside it is that one's.
    const CString copy = isKelmotDbInUse(MString(path.GetString()).c_str()) ? CString() : getRecoveryCopyPath(path);
    if (!copy.IsEmpty()) {
        // The copy goes only once it has been copied over the database, or after the user's No.
        bool removeCopy = false;
        // The database named first: one opened from the recent files may be any of them.
        const int answer = AfxMessageBox(path + u"\nA problem may have occurred when last closing this database. "
                                                u"Would you like to restore the unsaved data? ",
                                         MB_YESNO | MB_ICONQUESTION);
        // Yes for a database file that no longer exists restores nothing and leaves the copy in
        // place.
        if (answer == IDYES && fileExists(path)) {
            // The steps after this test depend on each other: the copy must read as a database,
            // then the old journal must be gone, and only then is the file overwritten. The first
            // that fails ends the chain and the copy is kept.
            if (::access(u8(path).c_str(), R_OK | W_OK) != 0)
                AfxMessageBox(u"Database is write protected and can not be restored!", MB_OK | MB_ICONERROR);
            else if (isWholeDatabase(copy) && settleJournal(u8(path)) &&
                     Bramkit::FileTool::copyFile(u8(copy), u8(path), false))
                removeCopy = restored = true;
            else
                AfxMessageBox(u"Restore of the unsaved data failed!", MB_OK | MB_ICONERROR);
        } else if (answer == IDNO && !hidden) {
            // An IDNO in a hidden run is not taken as the user's answer, so the copy stays for a
            // later open.
            removeCopy = true;
        }
        if (removeCopy) Bramkit::FileTool::removeFile(u8(copy));
    }

    // Lives to the end of the method, so every early return below turns the notifications on again
    // through the destructor.
    SuspendedNotifications suspended(m);
    // Opened read-only whatever the caller asked: until the checks and dialogs have decided,
    // nothing may change the file.
    if (!m->openDatabase(path, true)) {
        openFailedMessage(path, false);
        return false;
    }
    OmxKelmotDbPtr root = m->getDatabaseRoot();
    if (!root || root->getClassId() != eOmxClass_KelmotDb) {
        AfxMessageBox(u"Missing or damaged database content!\nCan not open Database!", MB_OK | MB_ICONERROR);
        // The root reference goes before the manager closes the database; the password and version
        // paths below keep the same order.
        root = nullptr;
        m->closeDatabase(true, false);
        return false;
    }
    // Both values are taken now because the root is released before the version checks that need
    // them.
    const bool legacy = root->getLegacy();
    const CString odxVersion(root->getOdxVersion());
    ODB* db = m->getDatabase();
    if (db->hasPassword()) {
        if (hidden) {
            // Nobody can answer a password dialog: fail at once (the line after the close,
            // which clears the Info channel).
            root = nullptr;
            m->closeDatabase(true, false);
            if (COutputView* out = m->getOutputView())
                out->addLine(u"Error: the database is protected by a password and cannot be opened without one.", 0);
            return false;
        }
        const CString topic = getHelpTopicPath(nullptr);
        // Asks until the password fits or the dialog is left without OK; the number of attempts is
        // not limited. Each round starts with an emptied buffer, so no earlier attempt remains in
        // it.
        for (;;) {
            char16_t buffer[256] = {};
            if (StdPasswordDlg(u"Enter current password...", buffer, nullptr, 256, 99, CWnd::GetDesktopWindow(),
                               topic) != IDOK) {
                root = nullptr;
                m->closeDatabase(true, false);
                return false;
            }
            if (db->checkPassword(buffer)) break;
        }
    }
    root = nullptr;
    // The version is compared by bytes: for 0x030201 the shift by 16 gives 3 and the shift by 8
    // gives 2.
    const uint32_t version = db->getVersion(), api = DbManager::getApiVersion();
    // Legacy content is always up for migration; content of the old ODX version is not when the
    // user explicitly opened it for browsing.
    const bool migrationAsked =
        legacy || (odxVersion == kelmot::names::OldOdxVersion && !(dbHubServices().isExplicitBrowserOpen &&
                                                 dbHubServices().isExplicitBrowserOpen()));
    // A reopen after the decision: on failure the open-failed message.
    auto reopen = [&](bool asReadOnly, bool failureEvenWhenHidden) {
        // Expects the database to be closed already; the message takes its reason from the
        // manager's last error.
        if (m->openDatabase(path, asReadOnly)) return true;
        openFailedMessage(path, failureEvenWhenHidden);
        return false;
    };
    // Needs the database open for writing and leaves it closed, so a reopen must follow. With
    // stamp the content is migrated as well and gets its new ODX version, after the conversion and
    // before the close.
    auto convert = [&](bool stamp) {
        if (COutputView* out = m->getOutputView()) out->addLine(u"Conversion of database:", kOutputImport);
        m->getDatabase()->convertToVersion(DbManager::getApiVersion());
        // The migration of ODX 2.0.1 content to 2.2.0.
        if (stamp) convertDatabaseToOdx220(m->getDatabase());
        if (COutputView* out = m->getOutputView()) out->addLine(u"Conversion finished!", kOutputImport);
        if (stamp) m->stampOdxVersion();
        m->closeDatabase(true, true);
    };

    // Every branch in here returns, so a database that enters never reaches the migration question
    // below. Content of the old ODX version skips the block even when its version number differs.
    if (version != api && odxVersion != kelmot::names::OldOdxVersion) {
        if (version > api) {
            messageUnlessHidden(u"Database Version is not supported by this editor (Database Version is too high)!\n"
                                u"Can not open Database!",
                                MB_OK | MB_ICONERROR);
            m->closeDatabase(true, false);
            return false;
        }
        // A different third byte cannot be converted: version 0x020301 against 0x030101 compares 2
        // with 3 and is refused.
        if (((version >> 16) & 0xFF) != ((api >> 16) & 0xFF)) {
            messageUnlessHidden(u"Database Version is not supported by this editor!\nDatabase must be exported by "
                                u"previous Kelmot Version and imported again!\nCan not open Database!",
                                MB_OK | MB_ICONERROR);
            m->closeDatabase(true, false);
            return false;
        }
        // Reading an older database needs no conversion, so a read-only request is reopened
        // without asking anything.
        if (readOnly) {
            m->closeDatabase(false, true);
            // Resumed before the last reopen, so that this open is announced while the inspection
            // before it was not.
            suspended.resume();
            return reopen(true, false);
        }
        // An unattended run cannot choose between converting and browsing, so it fails and the
        // file stays as it is.
        if (hidden) {
            m->closeDatabase(true, false);
            return false;
        }
        CDbPropertiesDlg dlg;
        dlg.m_updateMode = true;
        // OK, which opens without converting, is offered only when the second byte agrees:
        // 0x030200 against 0x030201 has 2 on both sides and allows it, 0x030100 does not.
        dlg.m_okDisabled = ((version >> 8) & 0xFF) != ((api >> 8) & 0xFF);
        dlg.setDbManager(m);
        const INT_PTR result = dlg.DoModal();
        if (result == IDOK) {
            // Opens for writing with the content left unconverted.
            m->closeDatabase(false, true);
            suspended.resume();
            return reopen(false, true);
        }
        if (result == IDC_UPDATE_DATABASE) {
            // The inspected database is open read-only, so it is closed and opened for writing
            // before the conversion. That open stays silent; only the one after the conversion is
            // announced.
            m->closeDatabase(false, true);
            if (!reopen(false, true)) return false;
            convert(false);
            suspended.resume();
            return reopen(false, true);
        }
        if (result == IDC_OPEN_READ_ONLY) {
            m->closeDatabase(false, true);
            suspended.resume();
            // Set before the reopen, so whatever the announced open triggers already sees browser
            // mode.
            m_browserMode = true;
            return reopen(true, true);
        }
        // Reached when the dialog was left with none of the three choices, such as Cancel: nothing
        // is opened.
        m->closeDatabase(false, true);
        return false;
    }
    if (migrationAsked) {
        CDatabaseMigrationDlg dlg;
        // The second argument tells the dialog whether legacy content is the reason for asking.
        dlg.setup(m, legacy ? 1 : 0);
        const INT_PTR result = dlg.DoModal();
        if (result == IDCANCEL) {
            m->closeDatabase(true, false);
            return false;
        }
        // No always means browsing. On a read-only request so does any other answer but OK; on a
        // writable one everything but Cancel and No goes on to the migration.
        if (result == IDNO || (result != IDOK && readOnly)) {
            m->closeDatabase(false, true);
            suspended.resume();
            m_browserMode = true;
            return reopen(true, false);
        }
        // As with the update above: closed, opened silently for writing, converted, closed by
        // convert, and then opened once more with notifications on. The result is writable even
        // when the caller asked for read-only.
        m->closeDatabase(false, true);
        if (!reopen(false, true)) return false;
        convert(true);
        suspended.resume();
        return reopen(false, true);
    }
    // Nothing to decide: the database stays as the checks read it, without a second read.
    suspended.resume();
    if (m->keepOpened(readOnly)) return true;
    // The guard has already resumed and will not act again, so this close is silenced by hand, and
    // the notifications must be back on before the reopen.
    m->enableNotifications(false);
    m->closeDatabase(true, false);
    m->enableNotifications(true);
    return reopen(readOnly, false);
}

CString CKelEdiXDoc::getRecoveryCopyPath(const CString& path) {
    const std::string p = u8(path);
    const std::size_t dot = p.rfind('.');
    // The comparison is case-sensitive, and a dot in a folder name does no harm: "/a.b/car" yields
    // ".b/car", which is not ".qyd", so no copy is looked for.
    if (dot == std::string::npos || p.substr(dot) != ".qyd") return CString();
    Bramkit::PathString folder(p);
    folder.goUp();
    // For "/data/car.qyd" the candidate is "/data/~car.~od"; it is returned only when it exists.
    const std::string candidate =
        folder.combine("~" + Bramkit::FileTool::fileTitleFromPath(p) + ".~od").str();
    if (candidate == p || !Bramkit::FileTool::exists(candidate)) return CString();
    return CString::FromUtf8(candidate);
}

bool CKelEdiXDoc::canCreateFileInFolder(const CString& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[128];
    // When strftime fails the buffer's content is undefined, so it is made an empty text; the
    // probe name is then just the folder with ".txt".
    if (!std::strftime(stamp, sizeof stamp, "_%Y_%m_%d_%H_%M_%S", &local)) stamp[0] = 0;
    const std::string base = u8(folderOf(path)) + stamp;
    // Created exclusively: a file of that name is never truncated or removed.
    for (int n = 0; n < 100; ++n) {
        // The first try uses the plain stamp, the next ones add "_1" up to "_99" while the name is
        // taken.
        const std::string probe = base + (n ? "_" + std::to_string(n) : std::string()) + ".txt";
        // Nothing is written, so opening for reading is enough; O_EXCL makes an existing name fail
        // with EEXIST instead of opening that file.
        const int fd = ::open(probe.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        // Only a refusal counts as missing rights. Other errors, such as a folder that does not
        // exist, return true, so the caller does not blame the rights; the open itself then
        // reports what is wrong.
        if (errno == EACCES || errno == EPERM || errno == EROFS) return false;
        if (errno != EEXIST) return true;
    }
    // A hundred taken names prove nothing about the rights, so the answer is the permissive one.
    return true;
}

// ---------------------------------------------------------------- title and mark

void CKelEdiXDoc::SetTitle(LPCTSTR lpszTitle) {
    CString title(lpszTitle ? lpszTitle : u"");
    // The search keeps the suffix single: updateModifiedMark passes in the current title, which
    // may carry it already.
    if (m_browserMode && title.Find(u"(Browser Mode)") < 0) title += u"  (Browser Mode)";
    CDocument::SetTitle(title);
}

void CKelEdiXDoc::SetPathName(LPCTSTR, BOOL bAddToMRU) {
    ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
    // Without an open database there is no path to store, and path and title stay as they are.
    if (!db) return;
    const CString path(db->getFilePath());
    const CString title = GetTitle();
    // Read before the base class runs, because that replaces the title and with it the mark, which
    // is put back at the end.
    const bool marked = title.GetLength() >= 2 && title.Right(2) == u" *";
    // A temporary database is gone after its document: the recent files never name it.
    CDocument::SetPathName(path, bAddToMRU && !isTemporaryDatabase(path));
    // The framework names the file only; the title is the database's path, whichever road opened it.
    SetTitle(path);
    if (marked) updateModifiedMark(true);
}

void CKelEdiXDoc::UpdateFrameCounts() {
    // The Expert-View and the ECU-View of one database are no numbered copies of one window:
    // each shows the database's title as it is.
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* view = GetNextView(pos);
        // A view whose window is not created yet or already destroyed has no frame to correct.
        CFrameWnd* frame = view && view->GetSafeHwnd() ? view->GetParentFrame() : nullptr;
        if (!frame || !frame->GetSafeHwnd() || frame->m_nWindow == 0) continue;
        // MFC appends ":1", ":2" to the caption for numbers above 0; setting 0 and refreshing the
        // title removes it. Frames already at 0 are skipped above.
        frame->m_nWindow = 0;
        frame->OnUpdateFrameTitle(TRUE);
    }
}

// Touches the title only when the mark really changes, which matters because OnIdle calls it again
// and again. "a.qyd" becomes "a.qyd *", and taking off the last two of those seven characters
// gives "a.qyd" back.
void CKelEdiXDoc::updateModifiedMark(bool modified) {
    const CString title = GetTitle();
    const bool marked = title.GetLength() >= 2 && title.Right(2) == u" *";
    if (modified && !marked) SetTitle(title + u" *");
    else if (!modified && marked) SetTitle(title.Left(title.GetLength() - 2));
}

bool CKelEdiXDoc::holdsUnsavedWork() const {
    ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
    // Browser mode never holds unsaved work, whatever the model says.
    if (!db || m_browserMode) return false;
    // A writable temporary database counts even when unmodified, because its file does not outlive
    // the document.
    return db->isModified() || (db->canWrite() && isTemporaryDatabase(CString(db->getFilePath())));
}

void CKelEdiXDoc::onObjectChanged(ODBObject*) {
    ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
    // While m_databaseChecked is set, changes do not move the mark here; OnIdle does not test that
    // flag and brings it up to date later.
    if (!m_databaseChecked && db) refreshModifiedMark();
}
void CKelEdiXDoc::onObjectInserted(ODBObject* object) { onObjectChanged(object); }
void CKelEdiXDoc::onObjectDeleted(ODBObject* object) { onObjectChanged(object); }
void CKelEdiXDoc::onObjectMoved(ODBObject* object) { onObjectChanged(object); }
void CKelEdiXDoc::onObjectRelabelled(ODBObject* object) { onObjectChanged(object); }

// ---------------------------------------------------------------- frames and navigators

namespace {

void maximizeFrame(CFrameWnd* frame) {
    // A frame that is no CMDIChildWnd is maximized by a message to its parent, which as the MDI
    // client expects the child's handle in wParam.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) child->MDIMaximize();
    else if (frame->GetParent())
        frame->GetParent()->SendMessage(WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(frame->m_hWnd), 0);
}

template <class Frame> Frame* frameOfView(CView* view) {
    // Gives null for a null view and for a view inside another kind of frame, so the searches
    // below simply go on to the next view.
    return view ? dynamic_cast<Frame*>(view->GetParentFrame()) : nullptr;
}

}  // namespace

ItemTreeOps* CKelEdiXDoc::getItemTree() const {
    // The first Expert-View frame decides, even when its tree is still null; further frames are
    // not asked.
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (auto* frame = frameOfView<CChildFrame>(GetNextView(pos))) return frame->getItemTree();
    return nullptr;
}

LocationTreeOps* CKelEdiXDoc::getLocationTree() const {
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (auto* frame = frameOfView<CChildFrame>(GetNextView(pos))) return frame->getLocationTree();
    return nullptr;
}

CECUViewTree* CKelEdiXDoc::getEcuViewTree() const {
    // Same search, but for the ECU-View's frame class.
    for (POSITION pos = GetFirstViewPosition(); pos;)
        if (auto* frame = frameOfView<CECUViewFrame>(GetNextView(pos))) return frame->getTree();
    return nullptr;
}

namespace {

// A new frame of the document from the template the shell gives, made and activated.
CFrameWnd* openViewFrame(const std::function<CDocTemplate*()>& templateOf, CDocument* doc) {
    // Null without a hook, without a template or when the frame cannot be made; callers turn that
    // into their 0.
    CDocTemplate* docTemplate = templateOf ? templateOf() : nullptr;
    if (!docTemplate) return nullptr;
    CFrameWnd* frame = docTemplate->CreateNewFrame(doc, nullptr);
    if (!frame) return nullptr;
    // Must follow the creation: it sends the views their initial update, and TRUE makes the frame
    // visible.
    docTemplate->InitialUpdateFrame(frame, doc, TRUE);
    return frame;
}

}  // namespace

int CKelEdiXDoc::openEcuViewFrame(bool maximize) {
    CFrameWnd* frame = openViewFrame(dbHubServices().ecuViewTemplate, this);
    if (!frame) return 0;
    // Activated first, so that the maximize applies to the active frame.
    activateFrame(frame);
    if (maximize) maximizeFrame(frame);
    return 1;
}

int CKelEdiXDoc::openExpertViewFrame(bool maximize) {
    CFrameWnd* frame = openViewFrame(dbHubServices().expertViewTemplate, this);
    if (!frame) return 0;
    activateFrame(frame);
    // A tree made by this call cannot have heard an earlier open announced, so it is told
    // directly.
    if (auto* child = dynamic_cast<CChildFrame*>(frame))
        if (auto* view = dynamic_cast<DbView*>(child->getLocationTree())) view->onDatabaseOpened();
    if (maximize) maximizeFrame(frame);
    return 1;
}

void CKelEdiXDoc::activateFrame(CFrameWnd* frame) {
    // A null frame is accepted and does nothing: the cast gives null and the second branch tests
    // the pointer.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) child->MDIActivate();
    else if (frame && frame->GetParent())
        frame->GetParent()->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(frame->m_hWnd), 0);
}

// Reads the paths from the manager and the ECU tree as they are now, so it must run before a tree
// is cleared. Parts without a current selection are stored as empty texts.
void CKelEdiXDoc::saveNavigationState() {
    DbManager* m = m_manager;
    if (!m || !m->getDatabase()) return;
    CString elementPath, locationPath, ecuViewPath;
    if (m->hasCurrentElement()) {
        ODBObject* element = m->getCurrentElement();
        elementPath = CString(element->getPath());
        // The current element comes with a reference that this method has to give back once the
        // path is read.
        element->Release();
    }
    // The order is the priority: the first entry that is set supplies the path, so a current diag
    // layer wins over a current flash.
    const ODBObject* locations[] = {
        m->getCurrentDiagLayer().object(),       m->getCurrentComparamSpec().object(),
        m->getCurrentComparamSubset().object(),  m->getCurrentVehicleInfoSpec().object(),
        m->getCurrentFlash().object(),           m->getCurrentMultipleEcuJobSpec().object(),
        m->getCurrentEcuConfig().object(),       m->getCurrentFunctionDictionary().object(),
        m->getCurrentCatalog().object()};
    for (const ODBObject* location : locations)
        if (location) {
            locationPath = CString(location->getPath());
            break;
        }
    if (CECUViewTree* tree = getEcuViewTree()) ecuViewPath = tree->getItemPathText();
    storeRecentAccessEntry(CString(m->getDatabase()->getFilePath()), locationPath, elementPath, ecuViewPath);
}

void CKelEdiXDoc::rebuildCategoryNavigator() {
    LocationTreeOps* tree = m_expertViewFrame ? m_expertViewFrame->getLocationTree() : nullptr;
    if (!tree) return;
    // Emptied before the root items are built, so none appears twice; onDatabaseOpened comes last,
    // when the root items exist.
    tree->clearTree(true);
    tree->buildRootItems();
    if (auto* view = dynamic_cast<DbView*>(tree)) view->onDatabaseOpened();
}

void CKelEdiXDoc::refreshNavigators() {
    // Saved first, since the rebuild clears the selection the paths come from. For the same reason
    // the ECU view is told not to save again: it would store the state after the rebuild.
    saveNavigationState();
    rebuildCategoryNavigator();
    refreshEcuView(false);
}

void CKelEdiXDoc::refreshEcuView(bool saveFirst) {
    if (saveFirst) saveNavigationState();
    if (!m_ecuViewFrame) return;
    // Fetched before the tree is cleared, as both build steps need it. When the frame shows
    // anything but a base variant, the tree is left alone.
    ODBObject* shown = m_ecuViewFrame->getShownObject();
    CECUViewTree* tree = m_ecuViewFrame->getTree();
    if (!tree || !shown || !isTypeOf(shown, eOmxClass_BaseVariant)) return;
    // The build selects again the item of the path the navigation state holds.
    if (m_manager) m_manager->setEcuViewPath(tree->getItemPathText());
    tree->clearTree(true);
    tree->buildEcuRootItems(shown);
    tree->buildTree(shown);
}

void CKelEdiXDoc::OnIdle() {
    // Whatever road a change took (a page of either view, a job, a macro, an undo): the mark says
    // what closing will ask, nothing else.
    if (m_manager && m_manager->getDatabase() && !m_browserMode) refreshModifiedMark();
    // Runs on every idle call, even without a database or an Expert-View frame, because the
    // returns come after it.
    markCheckIfOutOfDate(this);
    auto* frame = dynamic_cast<CWnd*>(m_expertViewFrame);
    if (!frame) return;
    bool active = false;
    // The frame counts as active when it is the active MDI child; otherwise the focus decides
    // below.
    if (auto* mainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
        active = static_cast<CWnd*>(mainFrame->MDIGetActive()) == frame;
    CWnd* mainWnd = AfxGetMainWnd();
    // Climbs from the focused window through its parents and stops at the frame, at the main
    // window or at the top. Focus in a control nested inside the frame therefore counts as well.
    for (CWnd* w = CWnd::GetFocus(); w && !active && w != mainWnd; w = w->GetParent())
        active = w == frame;
    auto& update = dbHubServices().updateConsistencyPane;
    // The pane is updated only while the Expert-View is active and the shell has installed the
    // hook.
    if (active && update) update(m_manager);
}
