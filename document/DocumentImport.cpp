// The document's ODX and PDX imports: the commands and their file dialogs, the import jobs, the
// imports on the calling thread, and the undo of a failed import.
#include <algorithm>

#include "appconfig/KelmixPaths.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "document/DocumentIo.h"
#include "document/DocumentJobs.h"
#include "document/KelEdiXDoc.h"
#include "document/NewDatabaseDlg.h"
#include "hub/OutputView.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/orvadb/history.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odx/pdx_archive.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvdialogs.h"
#include "platform/pavlet/progressbar.h"

namespace {

// Hide read-only, multiple selection, path and file must exist, extension different.
constexpr DWORD kImportDialogFlags = 0x1e04;
constexpr const char16_t* kOdxPatterns =
    u"*.odx; *.odx-f; *.odx-d; *.odx-c; *odx-cs; *.odx-v; *.odx-m; *.odx-fd; *.odx-e";
constexpr const char16_t* kOdxFileNames =
    u"*.odx; *.odx-f; *.odx-d; *.odx-c; *.odx-cs; *.odx-v; *.odx-m; *.odx-fd; *.odx-e";

// The imports run with the views' notifications off, the title's among them.
void markModifiedAfterImport(CKelEdiXDoc* doc) {
    if (databaseOfDocument(doc)) doc->refreshModifiedMark();
}

// The PDX import dialog starts beside the open database (until it remembers a folder of its own).
CString databaseFolder(CKelEdiXDoc* doc) {
    // Without a database the folder starts out as an empty path, so callers need no check of their
    // own.
    ODB* db = databaseOfDocument(doc);
    Bramkit::PathString folder(db ? orvadb::toUtf8(db->getFilePath()) : std::string());
    folder.goUp();
    return CString::FromUtf8(folder.str());
}

// UpdateWindow paints what is pending at once. The commands call this after a file dialog closes,
// because the import that follows keeps the calling thread busy.
void repaintMainWindow() {
    if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
}

// A dialog that lists no paths but still has a single path name yields that one name. The result
// is empty only when both are missing.
std::vector<CString> chosenPaths(const CFileDialog& dlg) {
    std::vector<CString> out;
    for (int i = 0; i < dlg.GetPathCount(); ++i) out.push_back(dlg.GetPathAt(i));
    if (out.empty() && !dlg.GetPathName().IsEmpty()) out.push_back(dlg.GetPathName());
    return out;
}

// The job's progress bar: one step per file.
void createImportProgressBar(CKelEdiXDoc* doc, int files) {
    // The old bar has to go first, since the next line overwrites the document's pointer to it.
    // g_jobProgressBar then refers to the same object as m_progressBar, not to a second bar.
    destroyProgressBar(doc);
    doc->m_progressBar = new CProgressBar(u"Processing data...", 100, files, FALSE, 0);
    g_jobProgressBar = doc->m_progressBar;
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

DocumentUndoMark::DocumentUndoMark(ODB* db) : m_db(db) {
    if (!m_db) return;
    // The user's pending edits become their own step first: the import's step holds only its objects.
    if (m_db->hasPendingChanges()) m_db->commit(true);
    // Recording may be off when the mark is made: importOdxFiles switches it off for its commit.
    // It has to be on before the import starts, or there would be no steps for rollBack to undo.
    // The count is read last, so the step made from pending edits lies below the mark and survives
    // a rollback.
    m_db->setUndoRecording(true);
    m_count = m_db->getUndoCount();
}

// Undoes steps until the count is back at the mark. With a mark of 4 and 6 steps after the import,
// two undos run; with 4 steps none does. The loop also ends when an undo returns nothing and the
// count is still above the mark, because it would otherwise never finish.
void DocumentUndoMark::rollBack() {
    if (!m_db) return;
    // Changes the failed import left uncommitted are made a step first, so that the loop below can
    // take them back too.
    if (m_db->hasPendingChanges()) m_db->commit(true);
    // Only the steps the import added: a library that rolled itself back added none.
    while (m_db->getUndoCount() > m_count)
        if (m_db->undo().empty() && m_db->getUndoCount() > m_count) break;
}

// The saved count is reset together with the history, since a count taken from the old history
// would mean nothing in the emptied one.
void forgetCreatingImport(CKelEdiXDoc* doc) {
    ODB* db = databaseOfDocument(doc);
    if (!db) return;
    orvadb::clearUndoHistory(db);
    doc->m_savedUndoCount = 0;
}

// The line is dropped when the document has no output view, so the import code can report without
// checking.
void writeOutputLine(CKelEdiXDoc* doc, int channel, const CString& text) {
    COutputView* out = outputOf(doc);
    if (out) out->addLine(text, channel);
}

// What the Import channel says around the library's own lines: each file that is read, then
// the end.
void writeOdxFileLines(CKelEdiXDoc* doc, const std::vector<MString>& files) {
    // The lines for the whole list are written before the library is called. They show what was
    // handed over, not how far the import has come.
    for (const MString& file : files) {
        CString line;
        line.Format(u"Reading %s", CString(file).GetString());
        writeOutputLine(doc, kOutputImport, line);
    }
}

namespace {
// Carries the arguments of clearOutputChannel through the single void pointer that the call on the
// user-interface thread takes.
struct ClearRequest {
    COutputView* out;
    int channel;
    bool show;
    CString owner;
};
void clearOnUiThread(void* p) {
    auto* r = static_cast<ClearRequest*>(p);
    r->out->clearChannel(r->channel, r->show, r->owner);
}
}  // namespace

void clearOutputChannel(CKelEdiXDoc* doc, int channel, bool show) {
    COutputView* out = outputOf(doc);
    if (!out) return;
    // The request lives on this function's stack and is passed by address, so clearOnUiThread must
    // have finished before this function returns.
    ClearRequest request{out, channel, show, doc->GetPathName()};
    AfxRunOnUIThread(clearOnUiThread, &request);
}

// Gives null for a null document, a document without a manager or a manager without an output
// view. Callers have to test the result.
COutputView* outputOf(CKelEdiXDoc* doc) {
    DbManager* m = doc ? doc->getDbManager() : nullptr;
    return m ? m->getOutputView() : nullptr;
}

ODB* databaseOfDocument(CKelEdiXDoc* doc) {
    DbManager* m = doc ? doc->getDbManager() : nullptr;
    return m ? m->getDatabase() : nullptr;
}

// The message is posted, not sent, so the worker thread does not wait for the main window to
// handle it. It carries the bare document pointer, and without a main window nothing is posted.
void postJobFinished(CKelEdiXDoc* doc, WPARAM kind) {
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(threadFinishedMessage(), kind, reinterpret_cast<LPARAM>(doc));
}

// ---------------------------------------------------------------- the jobs

namespace {

// For an ODX job the first three properties are all false, whatever m_importOption holds; the
// option counts only for PDX. ImportODXFileList sets its own properties and does not come through
// here.
void setJobImportProperties(ImportSettings& settings, const CKelEdiXDoc* doc, bool pdx) {
    settings.setImportProperties(pdx, pdx, pdx && doc->m_importOption, doc->m_importDescriptions, doc->m_importSdgs,
                                 doc->m_inImportPdxCall, false, doc->m_importWithRuleSet3);
}

}  // namespace

// Worker thread body for ODX files. Its input and its outcome pass through the document: it reads
// m_odxImportFiles and reports failure in m_importResult, while the return value is 0 either way.
// It writes m_importResult only on failure, so the caller must set it to 0 beforehand.
unsigned importOdxJob(void* p) {
    auto* doc = static_cast<CKelEdiXDoc*>(p);
    ODB* db = databaseOfDocument(doc);
    if (!db) {
        postJobFinished(doc, 1);
        return 0;
    }
    // Committed before the mark is taken, so that a step this makes is not undone if the import
    // fails.
    doc->commitDatabase();
    DocumentUndoMark mark(db);
    clearOutputChannel(doc, kOutputImport, false);
    writeOutputLine(doc, kOutputImport, u"Import of ASAM MCD-2D (ODX) data!");
    DbManager* m = doc->getDbManager();
    std::vector<MString> files;
    for (const CString& f : doc->m_odxImportFiles) files.emplace_back(f.GetString());
    writeOdxFileLines(doc, files);
    m->enableNotifications(false);
    {
        ImportSettings settings(importProgressCallback);
        setJobImportProperties(settings, doc, false);
        // Any value above 1 counts as failure: 6 triggers the rollback below and, back in
        // importOdxFileList, the error message.
        if (!importODXToDatabase(db, files, nullptr, settings, importProgressCallback, false)) doc->m_importResult = 6;
    }
    writeOutputLine(doc, kOutputImport, u"***** IMPORT FINISHED *****");
    // importOdxFileList appends to this list, so files left in it would be imported again next
    // time.
    doc->m_odxImportFiles.clear();
    // Resumed first, so that the undo reaches every view.
    m->enableNotifications(true);
    if (doc->m_importResult > 1) mark.rollBack();
    postJobFinished(doc, 1);
    return 0;
}

// Worker thread body for PDX packages, which reads m_pdxImportFiles and leaves clearing it to
// importPdx. The database is reached through the manager, so a missing manager also ends in
// kPdxImportFailed. The unpack ratio is raised to at least 1 before the cast to unsigned, since a
// setting of -1 would otherwise turn into an enormous limit.
unsigned importPdxJob(void* p) {
    auto* doc = static_cast<CKelEdiXDoc*>(p);
    DbManager* m = doc->getDbManager();
    ODB* db = databaseOfDocument(doc);
    if (m) m->enableNotifications(false);
    if (db) {
        writeOutputLine(doc, kOutputImport, u"***** START ODX IMPORT *****");
        ImportSettings settings(importProgressCallback);
        setJobImportProperties(settings, doc, true);
        // A package that unpacks to far more than it packs to is a bomb; the setting says how far.
        odx::setPdxMaxPackRatio(static_cast<uint64_t>(std::max(1, getPdxUnpackRatio())));
        // Every package is tried; the worst result stays, so an earlier failure never reads as success.
        long worst = kPdxImported;
        for (const CString& file : doc->m_pdxImportFiles) {
            const long result = importPDXToDatabase(db, file.GetString(), importProgressCallback, &settings);
            if (result >= kPdxImportFailed) {
                CString line;
                line.Format(u"Error: Import of PDX package %s failed!", file.GetString());
                writeOutputLine(doc, kOutputImport, line);
            }
            // Relies on the result codes growing with severity. If the second of three packages
            // fails, the third is still imported and its success does not replace the failure.
            worst = std::max(worst, result);
        }
        doc->m_importResult = static_cast<int32_t>(worst);
    } else {
        doc->m_importResult = kPdxImportFailed;
    }
    writeOutputLine(doc, kOutputImport, u"***** IMPORT FINISHED *****");
    if (m) m->enableNotifications(true);
    postJobFinished(doc, 1);
    return 0;
}

// ---------------------------------------------------------------- the operations

void CKelEdiXDoc::importOdxFileList(const std::vector<CString>& files) {
    CWaitCursor wait;
    // Appends, so the list must be empty on entry. OnImportAsam clears it, and importOdxJob
    // empties it after an import.
    m_odxImportFiles.insert(m_odxImportFiles.end(), files.begin(), files.end());
    if (auto& close = dbHubServices().closeElementProperties) close(false);
    // Set only for the length of this import: the job reads it when it fills in its settings, and
    // it is reset below.
    m_importWithRuleSet3 = getAuthoring() == 3;
    m_importResult = 0;
    // The next line reads the result the job left in the document, so this call must not return
    // before the job has ended. The rollback has then already run in the job, and only the message
    // remains.
    runInWorkerThread(this, importOdxJob);
    if (m_importResult > 1) AfxMessageBox(u"Import failed! Previous state is restored!", MB_OK | MB_ICONERROR);
    m_importWithRuleSet3 = false;
    markModifiedAfterImport(this);
}

// Runs the packages waiting in m_pdxImportFiles, which the caller must have filled. The outcome is
// left in m_importResult. The modified mark is not refreshed here; OnImportPdx does that itself.
void CKelEdiXDoc::importPdx() {
    m_importWithRuleSet3 = getAuthoring() == 3;
    if (COutputView* out = outputOf(this)) {
        out->selectChannel(kOutputImport);
        out->clearChannel(kOutputImport, false, GetPathName());
        out->addLine(u"***** START PDX IMPORT *****", kOutputImport);
    }
    m_importRunning = true;
    runInWorkerThread(this, importPdxJob);
    m_importRunning = false;
    destroyProgressBar(this);
    m_importWithRuleSet3 = false;
    // ImportPDX appends to this list, so it has to be empty before the next call.
    m_pdxImportFiles.clear();
}

// Imports on the calling thread, with settings the caller prepared, and returns 0 for success or 6
// for failure. The failure message is held back when the application runs hidden.
int32_t CKelEdiXDoc::importOdxFiles(ImportSettings& settings, const std::vector<MString>& files) {
    CWaitCursor wait;
    m_importResult = 0;
    ODB* db = databaseOfDocument(this);
    if (!db) {
        messageUnlessHidden(u"Database is not available!", MB_OK | MB_ICONERROR);
        return 6;
    }
    // The commit stamps the ODX version: no view needs to hear of that.
    m_manager->enableNotifications(false);
    // Recording is off just for the commit that follows. The constructor of DocumentUndoMark turns
    // it on again, so the mark has to be made after the commit and before the import.
    db->setUndoRecording(false);
    commitDatabase();
    m_manager->enableNotifications(true);
    DocumentUndoMark mark(db);
    if (COutputView* out = outputOf(this)) {
        out->clearChannel(kOutputImport, false, GetPathName());
        out->selectChannel(kOutputImport);
        out->addLine(u"Import of ASAM MCD-2D (ODX) data!", kOutputImport);
    }
    writeOdxFileLines(this, files);
    m_manager->enableNotifications(false);
    if (!importODXToDatabase(db, files, nullptr, settings, importProgressCallback, false)) m_importResult = 6;
    // Notifications come back before the rollback below, so that the views hear of the undone
    // objects.
    m_manager->enableNotifications(true);
    writeOutputLine(this, kOutputImport, u"***** IMPORT FINISHED *****");
    if (m_importResult > 1) {
        messageUnlessHidden(u"Import failed! Previous state is restored!", MB_OK | MB_ICONERROR);
        mark.rollBack();
    }
    return m_importResult;
}

// Walks the object and everything below it with a stack of its own instead of recursion, and
// appends each file text once, in order of first appearance. Empty texts are skipped. Entries
// already in the list count as duplicates, so several calls can share one list.
void CKelEdiXDoc::collectReferencedFiles(ODBObject* object, std::vector<CString>& list) {
    if (!object) return;
    std::vector<ODBObject*> stack{object};
    while (!stack.empty()) {
        ODBObject* o = stack.back();
        stack.pop_back();
        for (const orvadb::MemberMeta* mm : o->getClassMeta()->members) {
            if (!isFileReferenceMember(mm)) continue;
            const CString text(orvadb::getText(o, mm));
            if (text.IsEmpty() || std::find(list.begin(), list.end(), text) != list.end()) continue;
            list.push_back(text);
        }
        // Lists and children are pushed last to first because the stack hands them back in
        // reverse. With A and B in list 0 and C in list 1, the pushes are C, B, A and the visits
        // A, B, C. The unsigned counters are tested before they are decremented, so index 0 is
        // still handled and the loop then stops.
        for (uint32_t l = o->getListCount(); l-- > 0;)
            for (uint32_t i = o->getChildCount(l); i-- > 0;)
                if (ODBObject* child = o->getChild(l, i)) stack.push_back(child);
    }
}

// ---------------------------------------------------------------- the commands

void CKelEdiXDoc::OnImportAsam() {
    m_odxImportFiles.clear();
    m_importResult = 0;
    if (COutputView* out = outputOf(this)) out->selectChannel(kOutputImport);
    CJqvFileDialog dlg(TRUE, kOdxPatterns, kOdxFileNames, kImportDialogFlags, u"ODX Files (*.odx)|*.odx||",
                       u"Preferences", u"LastOdxImportPath", getUserProfileFolder());
    dlg.SetTitleString(u"Import");
    dlg.SetOkButtonString(u"Import");
    if (dlg.DoModal() != IDOK) return;
    repaintMainWindow();
    const std::vector<CString> files = chosenPaths(dlg);
    createImportProgressBar(this, static_cast<int>(files.size()));
    // importOdxFileList does not set this flag itself, unlike importPdx, so the command sets it
    // around the call.
    m_importRunning = true;
    repaintMainWindow();
    importOdxFileList(files);
    m_importRunning = false;
    destroyProgressBar(this);
}

void CKelEdiXDoc::OnImportPdx() {
    m_importResult = 0;
    if (COutputView* out = outputOf(this)) out->selectChannel(kOutputImport);
    CJqvFileDialog dlg(TRUE, u"*.pdx", u"*.pdx", kImportDialogFlags, u"PDX Files (*.pdx)|*.pdx||", u"Preferences",
                       u"LastPDXImportPath", databaseFolder(this));
    dlg.SetTitleString(u"Import PDX");
    dlg.SetOkButtonString(u"Import");
    if (dlg.DoModal() != IDOK) return;
    repaintMainWindow();
    CWaitCursor wait;
    m_odxImportFiles.clear();
    // Replaces the list, where ImportPDX adds to it.
    m_pdxImportFiles = chosenPaths(dlg);
    destroyProgressBar(this);
    importPdx();
    markModifiedAfterImport(this);
}

void CKelEdiXDoc::OnAddProtocolTemplate() {
    CSelectProtTemplates dlg;
    if (dlg.DoModal() != IDOK || dlg.getSelectedFiles().empty()) return;
    CWaitCursor wait;
    if (COutputView* out = outputOf(this)) {
        out->clearChannel(kOutputImport, false, GetPathName());
        out->selectChannel(kOutputImport);
    }
    // Takes the same path as OnImportAsam, so a template that fails to import is rolled back in
    // the same way.
    importOdxFileList(dlg.getSelectedFiles());
}

void CKelEdiXDoc::OnImportOdxPdx() {
    if (COutputView* out = outputOf(this)) out->selectChannel(kOutputImport);
    constexpr const char16_t* kPatterns =
        u"*.odx; *.odx-f; *.pdx; *.odx-d; *.odx-c; *odx-cs; *.odx-v; *.odx-m; *.odx-fd; *.odx-e";
    CJqvFileDialog dlg(TRUE, kPatterns, kPatterns, kImportDialogFlags,
                       u"supported files (*.odx; *.pdx; *.odx-f; *.odx-d; *.odx-c; *odx-cs; *.odx-v; *.odx-m; "
                       u"*.odx-fd; *.odx-e)|*.odx; *.pdx; *.odx-f; *.odx-d; *.odx-c; *odx-cs; *.odx-v; *.odx-m; "
                       u"*.odx-fd; *.odx-e|ODX files (*.odx; *.odx-f; *.odx-d; *.odx-c; *odx-cs; *.odx-v; *.odx-m; "
                       u"*.odx-fd; *.odx-e)|*.odx; *.odx-f; *.odx-d; *.odx-c; *odx-cs; *.odx-v; *.odx-m; *.odx-fd; "
                       u"*.odx-e|PDX file (*.pdx)|*.pdx|all files (*.*)|*.*||",
                       u"Preferences", u"LastOdxImportPath", getUserProfileFolder());
    dlg.SetTitleString(u"Select ODX / PDX files");
    dlg.SetOkButtonString(u"Import");
    if (dlg.DoModal() != IDOK) return;
    repaintMainWindow();
    m_importResult = 0;
    m_odxFileList.clear();
    // Packages are imported one at a time as they are met, while ODX files are only gathered and
    // go in together after the loop. Choosing a.odx, b.pdx and c.odx imports b.pdx first, then
    // a.odx and c.odx in one run. Files of another type are passed over without a message.
    for (const CString& path : chosenPaths(dlg)) {
        const int32_t type = Bramkit::FileTool::getFileType(path.ToUtf8());
        if (type == Bramkit::FileTool::TypePdx) ImportPDX(path, false);
        else if (type == Bramkit::FileTool::TypeOdx && !path.IsEmpty()) m_odxFileList.push_back(path);
    }
    ImportODXFileList(false);
}

// ---------------------------------------------------------------- automation members

int32_t CKelEdiXDoc::ImportODXFileList(bool option) {
    m_importOption = option;
    // 7 means that no file was waiting, which differs from the 6 of a failed import.
    // OnImportOdxPdx ignores it, since a choice of packages alone is normal there.
    if (m_odxFileList.empty()) return 7;
    std::vector<MString> files;
    for (const CString& f : m_odxFileList) files.emplace_back(f.GetString());
    m_importWithRuleSet3 = getAuthoring() == 3;
    OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
    ImportSettings settings(importProgressCallback);
    settings.setImportProperties(false, true, m_importOption, m_importDescriptions, m_importSdgs, m_inImportPdxCall,
                                 false, m_importWithRuleSet3);
    const int32_t result = importOdxFiles(settings, files);
    m_importWithRuleSet3 = false;
    // The import ran with notifications off, so the navigators are refreshed explicitly.
    refreshNavigators();
    m_odxFileList.clear();
    return result;
}

int32_t CKelEdiXDoc::ImportPDX(const CString& pattern, bool option) {
    // Reaches the import settings through setJobImportProperties and tells them that the import
    // came through this call, not from OnImportPdx. It has to be reset before returning, because
    // ImportODXFileList passes it on as well.
    m_inImportPdxCall = true;
    const std::vector<std::string> found = findFilesOfPattern(pattern.ToUtf8());
    for (const std::string& file : found) m_pdxImportFiles.push_back(CString::FromUtf8(file));
    // A pattern that names no file goes to the import as it stands, which fails on it by name.
    if (found.empty()) m_pdxImportFiles.push_back(pattern);
    if (COutputView* out = outputOf(this)) out->selectChannel(kOutputImport);
    destroyProgressBar(this);
    m_odxImportFiles.clear();
    m_importOption = option;
    importPdx();
    m_inImportPdxCall = false;
    // The worst result of all the files the pattern matched, not that of the last one.
    return m_importResult;
}

int32_t importPdxIntoNewDatabase(CKelEdiXDoc* doc, const CString& file) {
    const int32_t result = doc->ImportPDX(file, false);
    if (result >= kPdxImportFailed) {
        CString text;
        text.Format(u"Import of PDX package %s failed!", file.GetString());
        if (!isApplicationRunningHidden()) AfxMessageBox(text, MB_OK | MB_ICONERROR);
    }
    return result;
}

std::vector<std::string> findFilesOfPattern(const std::string& pattern) {
    if (Bramkit::FileTool::isFilePathValid(pattern)) return {pattern};
    Bramkit::PathString folder(pattern);
    folder.goUp();
    const std::string name = Bramkit::FileTool::fileNameFromPath(pattern);
    std::vector<std::string> out;
    Bramkit::MFileFind find;
    for (bool more = find.findFile(folder.str().empty() ? "." : folder.str(), name); more;) {
        // Each entry is read only after this call, whose result says whether another one follows.
        // The entry is therefore used even when the result is false; testing it first would lose
        // the last match, or the only one.
        more = find.findNextFile();
        if (!find.isDirectory()) out.push_back(find.getFilePath());
    }
    return out;
}
