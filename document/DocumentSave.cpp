// The document: commit, save, save as, the roads that close a database, the password and the
// comparison with another database.
#include <sys/stat.h>
#include <unistd.h>

#include "appconfig/KelmixPaths.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "document/CompareTool.h"
#include "document/DocumentIo.h"
#include "document/KelEdiXDoc.h"
#include "document/NewDatabaseDlg.h"
#include "hub/OutputView.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvdialogs.h"

namespace {

std::string u8(const CString& s) { return s.ToUtf8(); }
bool readWritable(const CString& p) { return ::access(u8(p).c_str(), R_OK | W_OK) == 0; }

CString folderOf(const CString& path) {
    Bramkit::PathString folder(u8(path));
    folder.goUp();
    return CString::FromUtf8(folder.str());
}

// What tells whether a file was written: its size and modification time (none: no file).
struct FileStamp {
    off_t size = -1;
    timespec modified{};
    bool operator!=(const FileStamp& o) const {
        return size != o.size || modified.tv_sec != o.modified.tv_sec || modified.tv_nsec != o.modified.tv_nsec;
    }
};
FileStamp fileStamp(const CString& path) {
    struct stat st {};
    if (::stat(u8(path).c_str(), &st) != 0) return {};
    return {st.st_size, st.st_mtim};
}

void beforeSaveOnUIThread(void* manager) { static_cast<DbManager*>(manager)->notifyBeforeSave(); }

bool applicationHoldsDatabase(const CString& path) {
    if (auto& open = dbHubServices().isDatabaseOpen) return open(path);
    // The documents of the first (the Expert-View's) template, compared ignoring case.
    CWinApp* app = AfxGetApp();
    POSITION tp = app ? app->GetFirstDocTemplatePosition() : nullptr;
    CDocTemplate* first = tp ? app->GetNextDocTemplate(tp) : nullptr;
    for (POSITION dp = first ? first->GetFirstDocPosition() : nullptr; dp;)
        if (CDocument* doc = first->GetNextDoc(dp); doc && doc->GetPathName().CompareNoCase(path) == 0) return true;
    return false;
}

}  // namespace

bool CKelEdiXDoc::commitDatabase() {
    if (m_browserMode) return false;
    auto& macro = dbHubServices().isMacroRunning;
    if (macro && macro() && !m_automationCall) return false;
    DbManager* m = m_manager;
    if (!m) return false;
    m->stampOdxVersion();
    // The views are windows: a job's commit lets the user-interface thread tell them.
    if (AfxIsUIThread()) m->notifyBeforeSave();
    else AfxRunOnUIThread(beforeSaveOnUIThread, m);
    ODB* db = m->getDatabase();
    if (!db) return false;
    db->commit(true);
    return true;
}

bool CKelEdiXDoc::writeDatabase() {
    ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
    if (!db || !db->write(nullptr)) return false;
    m_savedUndoCount = db->getUndoCount();
    refreshModifiedMark();
    return true;
}

void CKelEdiXDoc::OnFileSave() { OnSaveDocument(GetPathName()); }

BOOL CKelEdiXDoc::OnSaveDocument(LPCTSTR) {
    // The job uses the database: the save (or the autosave's next tick) comes after it.
    if (isJobRunning()) return FALSE;
    commitDatabase();
    if (!m_manager || !m_manager->getDatabase()) return TRUE;
    // The temporary folder is cleaned at boot: the author's work goes where the author says.
    if (!m_automationCall && isTemporaryDatabase(CString(m_manager->getDatabase()->getFilePath())))
        return saveAsChosenFile() ? TRUE : FALSE;
    if (writeDatabase()) return TRUE;
    if (m_automationCall) return FALSE;
    CString text;
    text.Format(u"Cannot save to database file \"%s\".\n\rPlease close all other clients and try again or use "
                u"\"Save As...\"",
                GetPathName().GetString());
    AfxMessageBox(text, MB_OK);
    return FALSE;
}

BOOL CKelEdiXDoc::CanCloseFrame(CFrameWnd* pFrame) {
    // Another frame keeps the document open, also in browser mode.
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* view = GetNextView(pos);
        if (view && view->GetParentFrame() != pFrame) return TRUE;
    }
    if (m_browserMode) {
        closeDatabase(true, false);
        return TRUE;
    }
    const bool hasRoot = m_manager && m_manager->getDatabaseRoot();
    const BOOL result = hasRoot ? (closeDatabase(false, true) ? TRUE : FALSE) : TRUE;
    if (result) clearCurrentOutputChannel();
    return result;
}

void CKelEdiXDoc::clearCurrentOutputChannel() {
    if (m_manager && m_manager->getOutputView()) m_manager->getOutputView()->clearChannel(-1, false);
}

bool CKelEdiXDoc::closeDatabase(bool noPrompt, bool save) {
    if (isJobRunning()) return false;
    if (m_automationCall) noPrompt = true;
    CWaitCursor wait;
    auto& services = dbHubServices();
    if (services.closeElementProperties) services.closeElementProperties(false);
    DbManager* m = m_manager;
    ODB* db = m ? m->getDatabase() : nullptr;
    if (!db) return true;
    saveNavigationState();
    const CString closedPath(db->getFilePath());
    // An opened ODX file or PDX package that nothing changed since its import: closed without a
    // question (an automation client's, a hidden run's), nothing of the author's goes into the
    // temporary folder; asked, its content is offered a file of its own like any unsaved work.
    const bool temporary = isTemporaryDatabase(closedPath);
    const bool untouchedImport = temporary && db->getUndoCount() == 0 && !db->hasPendingChanges();
    OmxKelmotDbPtr root = m->getDatabaseRoot();
    if (!m_browserMode && root && root->getConsistencyState() == -1) {
        if (!noPrompt) {
            CString text;
            text.Format(u"Check database\n%s\nbefore saving?", CString(db->getFilePath()).GetString());
            const int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL) return false;
            if (answer == IDYES) {
                // The pane's text of a consistent check would outlive the database.
                const CString status = statusPaneText();
                OnCheckDatabase();
                setStatusPaneText(status);
                db->commit(true);
            }
        } else if (save) {
            db->commit(true);
        }
    }
    root = nullptr;
    db->commit(true);
    if (untouchedImport && noPrompt) save = false;
    // Its undo history starts empty after the import that made it: anything in it is the
    // author's, and a database without unwritten changes holds that work already.
    const bool authorsWorkWritten = db->getUndoCount() > 0 && !db->isModified();
    const FileStamp before = fileStamp(closedPath);
    // Saved where it lies, the work would be in a folder that is cleaned at boot (an autosave may
    // have put it there already): Yes goes through Save As, and a Save As given up keeps the
    // database open. Either answer ends the temporary database.
    bool answeredForTemporary = false;
    if (save && !noPrompt && temporary && holdsUnsavedWork()) {
        CString text;
        text.Format(u"Save changes in %s?", closedPath.GetString());
        const int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES && !saveAsChosenFile()) return false;
        noPrompt = true;
        save = answer == IDYES;
        answeredForTemporary = true;
    }
    if (!m->closeDatabase(noPrompt, save)) return false;
    // A database made in a temporary folder (an opened ODX file or PDX package) goes with its
    // document; after a Save As its content lives on in the new file. One that holds the
    // author's work, written before a close that asked nothing, stays where it is.
    const bool writtenNow = fileStamp(closedPath) != before;
    if (answeredForTemporary || (!writtenNow && !authorsWorkWritten)) removeTemporaryDatabase(closedPath);
    m_automationCall = false;
    if (services.updateConsistencyPane) services.updateConsistencyPane(m);
    return true;
}

bool CKelEdiXDoc::closeDatabaseFromFrame() {
    // Nobody can answer while the program runs hidden (an automation client's Quit or release):
    // the document closes as its automation Close does, saved and without a question.
    if (isApplicationRunningHidden()) m_automationCall = true;
    return closeDatabase(false, !m_browserMode);
}

void CKelEdiXDoc::OnFileClose() {
    if (!closeDatabase(false, true)) return;
    // What the output area said of this database is not about the next one.
    clearCurrentOutputChannel();
    auto& services = dbHubServices();
    if (services.closeInterpretationTest) services.closeInterpretationTest();
    SetModifiedFlag(FALSE);
    // The framework may delete this document now: keep only what is needed afterwards.
    auto showStartPage = services.showStartPage;
    auto stillOpen = services.hasOpenDocuments;
    CDocument::OnFileClose();
    const bool anyLeft = stillOpen ? stillOpen() : hasOpenDocuments();
    if (!anyLeft && showStartPage) showStartPage();
}

void CKelEdiXDoc::OnFileSaveAs() { saveAsChosenFile(); }

bool CKelEdiXDoc::saveAsChosenFile() {
    commitDatabase();
    const CString oldPath = GetPathName();
    CString newPath;
    if (getForceProject() == 1) {
        newPath = askNewProjectDatabasePath();
        if (newPath.IsEmpty()) return false;
    } else {
        // Not offered the temporary folder: what is saved there is gone after the next boot.
        const CString folder = isTemporaryDatabase(oldPath) ? getUserProfileFolder() : folderOf(oldPath);
        CJqvFileDialog dlg(FALSE, u"qyd", u"*.qyd", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                           u"Corvane database (*.qyd)|*.qyd||", nullptr, nullptr, folder);
        dlg.SetTitleString(u"Save as");
        dlg.SetOkButtonString(u"Save as");
        if (dlg.DoModal() != IDOK) return false;
        newPath = dlg.GetPathName();
        if (newPath == oldPath || applicationHoldsDatabase(newPath)) {
            AfxMessageBox(u"Database is already in use!");
            return false;
        }
        if (Bramkit::FileTool::exists(u8(newPath))) {
            if (!readWritable(newPath)) {
                AfxMessageBox(u"Database already exists and is write protected!\r\nPlease remove write protection first!");
                return false;
            }
            if (AfxMessageBox(u"Database already exists! Overwrite?", MB_YESNO) != IDYES) return false;
        }
    }
    CWaitCursor wait;
    return saveAsNewFile(newPath);
}

CString CKelEdiXDoc::askNewProjectDatabasePath() {
    CNewDatabase dlg(nullptr);
    dlg.setCaption(u"Save As");
    if (dlg.DoModal() != IDOK) return CString();
    CWaitCursor wait;
    auto& create = dbHubServices().createProjectDatabase;
    return create ? create(dlg.getDatabaseName(), true) : CString();
}

bool CKelEdiXDoc::saveAsNewFile(const CString& path) {
    const CString was = GetPathName();
    if (!saveDatabaseAs(path, true)) return false;
    const CString dbPath(m_manager->getDatabase()->getFilePath());
    m_strPathName = dbPath;
    // The output area knows this database's results by its path.
    if (COutputView* out = m_manager->getOutputView()) out->renameDatabase(was, dbPath);
    SetTitle(dbPath);
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(dbPath);
    return true;
}

bool CKelEdiXDoc::saveDatabaseAs(const CString& path, bool showError) {
    DbManager* m = m_manager;
    ODB* db = m ? m->getDatabase() : nullptr;
    if (!db) return false;
    // Onto its own file: an ordinary write.
    if (path == GetPathName() || path == CString(db->getFilePath())) return writeDatabase();
    if (isJobRunning()) return false;
    const CString oldFile(db->getFilePath());
    if (!db->write(path.GetString())) {
        if (showError) {
            CString text;
            text.Format(u"Save as failed!\r\nPlease check whether the destination file: \r\n%s\r\nis write protected!",
                        path.GetString());
            AfxMessageBox(text, MB_OK);
        }
        return false;
    }
    if (!readWritable(path)) ::chmod(u8(path).c_str(), S_IRUSR | S_IWUSR);
    // The new file holds everything now; the old one stays as it was at its last write.
    if (!closeDatabase(true, false)) return false;
    // A temporary database has done its work once its content lives on in the new file.
    removeTemporaryDatabase(oldFile);
    if (!m->openDatabase(path, false)) {
        if (!isApplicationRunningHidden()) {
            CString text;
            text.Format(u"Open of database\n%s\nfailed! %s", path.GetString(), m->getLastError().GetString());
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
        }
        return false;
    }
    m->stampOdxVersion();
    m_savedUndoCount = m->getDatabase()->getUndoCount();
    refreshModifiedMark();
    rebuildCategoryNavigator();
    return true;
}

void CKelEdiXDoc::OnChangePassword() {
    ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
    if (!db) return;
    const CString topic = getHelpTopicPath(u"Kelmot.chm::/Html/DatabasePassword.html");
    if (db->hasPassword()) {
        char16_t current[256] = {};
        if (StdPasswordDlg(u"Enter current password...", current, nullptr, 256, 99, CWnd::GetDesktopWindow(),
                           topic) != IDOK)
            return;
        if (!db->checkPassword(current)) {
            AfxMessageBox(u"Wrong password!", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    char16_t entry[256] = {}, confirmation[256] = {};
    if (StdPasswordDlg(u"Define new database password...", entry, confirmation, 256, 99, CWnd::GetDesktopWindow(),
                       topic) != IDOK)
        return;
    if (std::u16string_view(entry) != std::u16string_view(confirmation)) {
        AfxMessageBox(u"The passwords do not match! The password is unchanged.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    db->setPassword(entry);
    db->commit(true);
    refreshModifiedMark();
    if (!entry[0]) AfxMessageBox(u"Password disabled!", MB_OK | MB_ICONEXCLAMATION);
}

void CKelEdiXDoc::OnCompareDatabase() {
    if (!m_manager || !m_manager->getDatabase()) return;
    CJqvFileDialog dlg(TRUE, u"*.*", u"*.qyd; *.jyr", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                       u"QYD Files (*.qyd)|*.qyd|JYR Files (*.jyr)|*.jyr||", u"Preferences", u"FilePathStringSelect",
                       getUserProfileFolder());
    dlg.SetTitleString(u"Select database to compare with");
    dlg.SetOkButtonString(u"Select");
    if (dlg.DoModal() == IDOK) startDatabaseCompare(dlg.GetPathName());
}

void CKelEdiXDoc::startDatabaseCompare(const CString& otherPath) {
    ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
    if (!db) return;
    // The tool reads files: one with unsaved content is compared as the author sees it. Each path
    // is one argument as it is: no shell sees it.
    const std::string own = fileToCompare(db);
    std::vector<std::string> arguments{"/c", own, u8(otherPath)};
    // A snapshot is shown as the database it was taken of, not as a file of the temporary folder.
    if (const std::string file = u8(CString(db->getFilePath())); !file.empty() && file != own)
        arguments.insert(arguments.begin(), {"--as", file});
    if (own.empty() || !startCompareTool(arguments))
        AfxMessageBox(u"Failed to execute database editor!", MB_OK);
}
