// The application's database commands: new databases in file and project mode, open and
// browse, the application's own open with its browser-mode decision, dropped ODX and PDX files,
// and the recent-file list.
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cstdio>

#include "app/DynamicMultiDocTemplate.h"
#include "app/KelmixApp.h"
#include "appconfig/KelmixPaths.h"
#include "document/DocumentIo.h"
#include "app/KelmotOpenDlg.h"
#include "app/MainFrame.h"
#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "hub/NavigatorTrees.h"
#include "document/KelEdiXDoc.h"
#include "document/NewDatabaseDlg.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pavlet/jqvdialogs.h"
#include "platform/zamiron/Zamiron.h"

using namespace kelmot::res;

namespace {

constexpr const char16_t* kDatabaseFilter = u"Corvane database (*.qyd)|*.qyd|";

std::string u8(const CString& s) { return s.ToUtf8(); }
// F_OK asks only for existence, not for rights. The check follows links, so a link whose target is
// gone counts as missing.
bool fileExists(const CString& p) { return ::access(u8(p).c_str(), F_OK) == 0; }

// A one-shot flag of the application, set for the duration of one call.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
  // The flag drops to false on every way out of the block, early returns and exceptions included.
  // It does not go back to an earlier value, so two scopes on one flag must not be nested.
  ~FlagScope() { m_flag = false; }

 private:
  bool& m_flag;
};

// A free name beside the file, for keeping the old file while its replacement is made.
CString asideName(const CString& path) {
  // Numbers are tried upwards from 0: for "a.qyd" the first candidate is "a.qyd.~replaced0", and
  // if that exists, "a.qyd.~replaced1". Since the name only gets a suffix, the aside file stays in
  // the same folder and a plain rename is enough to move it.
  for (int n = 0; n < 1000; ++n) {
    CString candidate;
    candidate.Format(u"%s.~replaced%d", path.GetString(), n);
    if (!fileExists(candidate)) return candidate;
  }
  // All 1000 names are taken. The empty result has to be checked before it is used as a rename
  // target.
  return CString();
}

}  // namespace

// ---------------------------------------------------------------- documents

std::vector<CKelEdiXDoc*> CKelmixApp::openDocuments() const {
  std::vector<CKelEdiXDoc*> docs;
  // Expert-View documents come first, then those of the ECU-View. A template that was not created
  // is skipped, and so is a document of another class.
  for (CDocTemplate* t : {static_cast<CDocTemplate*>(m_expertViewTemplate), static_cast<CDocTemplate*>(m_ecuViewTemplate)}) {
    if (!t) continue;
    for (POSITION pos = t->GetFirstDocPosition(); pos;)
      if (auto* doc = dynamic_cast<CKelEdiXDoc*>(t->GetNextDoc(pos))) docs.push_back(doc);
  }
  return docs;
}

bool CKelmixApp::hasOpenDocuments() const { return !openDocuments().empty(); }

bool CKelmixApp::isDatabaseOpen(LPCTSTR path) const {
  CString wanted(path ? path : u"");
  // An empty path names no database, so a document without a path can't match it.
  if (wanted.IsEmpty()) return false;
  // The same file under another spelling (a link, "..", another letter case) is the same database.
  const QString canonical = QFileInfo(QString::fromUtf16(wanted.GetString())).canonicalFilePath();
  for (CDocTemplate* t : {static_cast<CDocTemplate*>(m_expertViewTemplate), static_cast<CDocTemplate*>(m_ecuViewTemplate)}) {
    for (POSITION pos = t ? t->GetFirstDocPosition() : nullptr; pos;) {
      const CString other = t->GetNextDoc(pos)->GetPathName();
      if (other.IsEmpty()) continue;
      // The text comparison comes first because it also works for a path with no file behind it,
      // where there is no canonical path to compare.
      if (other.CompareNoCase(wanted) == 0) return true;
      const QString otherCanonical = QFileInfo(QString::fromUtf16(other.GetString())).canonicalFilePath();
      // canonicalFilePath is empty for a file that does not exist. Without the emptiness test, two
      // different missing files would compare as equal.
      if (!canonical.isEmpty() && canonical == otherCanonical) return true;
    }
  }
  return false;
}

CDocument* CKelmixApp::OpenDocumentFile(LPCTSTR path, bool readOnly, bool addToRecent) {
  // The requested view is good for one open. It is taken and reset before any return, so an open
  // refused below can't pass its view on to the next one.
  const int view = std::exchange(m_requestedView, -1);
  const CString file(path ? path : u"");
  CMainFrame* frame = mainFrame();
  if (isDatabaseOpen(file)) {
    if (!isRunningHidden()) {
      if (frame) frame->hideStartPage();
      CString text;
      text.Format(u"Database \"%s\" is already open!", file.GetString());
      AfxMessageBox(text, MB_ICONINFORMATION);
    }
    return nullptr;
  }
  const std::string p = u8(file);
  bool browser = readOnly;
  // The existence test matters for new databases: access also fails for a file that is not there
  // yet, and without the test a database about to be created would be put in browser mode.
  if (!browser && fileExists(file) && ::access(p.c_str(), R_OK | W_OK) != 0 && Bramkit::FileTool::getFileType(p) != 1)
    browser = true;
  if (Bramkit::FileTool::isModDbOrJyrFile(p)) browser = true;

  // Only view 1 leads to the ECU-View, and only if its template exists. Any other value, including
  // the -1 of an open that asked for nothing, gets the Expert-View.
  CDynamicMultiDocTemplate* t = view == 1 && m_ecuViewTemplate ? m_ecuViewTemplate : m_expertViewTemplate;
  if (!t) return nullptr;
  CDocument* opened = nullptr;
  {
    // The member carries what the caller asked for, not the browser decision made above. A file
    // that is merely write-protected is opened with false here and turned read-only further down.
    m_readOnlyOpen = readOnly;
    opened = t->OpenDocumentFile(file, TRUE);
    m_readOnlyOpen = false;
  }
  auto* doc = dynamic_cast<CKelEdiXDoc*>(opened);
  // A failed open returns null here, so the start page and the recent-file list stay as they are.
  if (!doc) return opened;
  DbManager* manager = doc->getDbManager();
  ODB* db = manager ? manager->getDatabase() : nullptr;
  // The title in the document's one form: the database's path, its browser-mode suffix after it.
  if (browser) doc->m_browserMode = true;
  if (db) doc->SetTitle(CString(db->getFilePath()));
  if (browser) {
    if (manager) {
      manager->setReadOnly();
      // Every window shows the current location, element and ECU-view context again, read-only.
      if (OmxDiagLayerPtr layer = manager->getCurrentDiagLayer()) manager->setCurrentLocation(layer.object());
      if (manager->hasCurrentElement()) {
        ODBObject* element = manager->getCurrentElement();
        manager->selectElement(element, false);
        // getCurrentElement hands over a reference that has to be released, and only after
        // selectElement has used the element.
        if (element) element->Release();
      }
      if (CItemInfo* ecu = manager->getEcuViewItem()) manager->selectEcuViewElement(ecu);
    }
  }
  if (!addToRecent && m_pRecentFileList) {
    // The framework's open listed it; an example copy stays off the list.
    for (int i = 0; i < m_pRecentFileList->GetSize(); ++i)
      if ((*m_pRecentFileList)[i].CompareNoCase(doc->GetPathName()) == 0) {
        // The list is saved at once, and the loop ends because removing an entry shifts the
        // indices behind it.
        m_pRecentFileList->Remove(i);
        m_pRecentFileList->WriteList();
        break;
      }
  }
  if (frame) frame->hideStartPage();
  focusRememberedElement(doc);
  return doc;
}

void CKelmixApp::focusRememberedElement(CKelEdiXDoc* doc) {
  // An open that came back to the element the user left hands the Data Navigator the focus, so
  // the Description Area shows that element and not the layer the Category Navigator selected.
  DbManager* manager = doc ? doc->getDbManager() : nullptr;
  ItemTreeOps* items = doc ? doc->getItemTree() : nullptr;
  // The element is asked for only once the document, its manager and a tree with a window are
  // known to exist. If one is missing, the focus stays where it is.
  if (!manager || !items || !items->hasWindow() || !manager->hasCurrentElement()) return;
  ODBObjectPtr element(manager->getCurrentElement(), false);
  HTREEITEM item = items->findItemForPathPrefix(CString(element->getPath()));
  CItemInfo* info = item ? items->getItemInfo(item) : nullptr;
  // The item was found by path, so it may stand for a different object. The focus moves only if
  // the item holds the element itself.
  if (info && info->getObject() == element.get()) items->focusAndSelect(item);
}

// ---------------------------------------------------------------- recent files

BOOL CKelmixApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // Pruning happens when the menu asks for the state of its first recent-file entry, so vanished
  // files are gone before the base class fills in the names.
  if (nCode == CN_UPDATE_COMMAND_UI && nID == ID_FILE_MRU_FILE1 && m_pRecentFileList) pruneRecentFileList();
  return CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CKelmixApp::pruneRecentFileList() {
  if (!m_pRecentFileList) return;
  bool changed = false;
  // Walking from the end keeps the remaining indices valid. If entry 2 of 0 to 3 is removed, the
  // old entry 3 moves to 2, which is already done, and the loop goes on with 1.
  for (int i = m_pRecentFileList->GetSize() - 1; i >= 0; --i) {
    const CString& entry = (*m_pRecentFileList)[i];
    struct stat st{};
    // Empty entries are left alone. A file that can't be reached at the moment counts as gone,
    // just like a deleted one.
    if (entry.IsEmpty() || (::access(u8(entry).c_str(), F_OK) == 0 && ::stat(u8(entry).c_str(), &st) == 0)) continue;
    m_pRecentFileList->Remove(i);
    changed = true;
  }
  if (changed) m_pRecentFileList->WriteList();
}

void CKelmixApp::offerLeftoverTemporaryDatabases() {
  if (!m_pRecentFileList) return;
  // Those with edits that no write reached (their recovery copy); once named there, an entry
  // keeps its place among the files the author opens since.
  for (const CString& database : findLeftoverTemporaryDatabases()) {
    if (CKelEdiXDoc::getRecoveryCopyPath(database).IsEmpty()) continue;
    bool listed = false;
    // This comparison is exact, letter case included, and stops at the first match.
    for (int i = 0; i < m_pRecentFileList->GetSize() && !listed; ++i) listed = (*m_pRecentFileList)[i] == database;
    if (!listed) AddToRecentFileList(database);
  }
}

CString CKelmixApp::getMostRecentFile() const {
  return m_pRecentFileList && m_pRecentFileList->GetSize() > 0 ? (*m_pRecentFileList)[0] : CString();
}

bool CKelmixApp::findRecentAccessEntry(LPCTSTR path, CString& expertViewPath, CString& atom, CString& ecuViewPath) const {
  // The leading :: is needed: without it the member function would call itself without end.
  return ::findRecentAccessEntry(path, expertViewPath, atom, ecuViewPath);
}

// ---------------------------------------------------------------- folders

CString CKelmixApp::makeTempDatabasePath() { return ::makeTempDatabasePath(); }

CString CKelmixApp::getDatabaseFolder() const {
  if (getForceProject() == 1) return CString::FromUtf8(Bramkit::SystemInformation::getProjectPath());
  return m_userProfileFolder;
}

// ---------------------------------------------------------------- new databases

void CKelmixApp::OnFileNew() {
  if (getForceProject() != 1) {
    newDatabaseFile();
    return;
  }
  CString name;
  if (!m_presetNewDatabase.IsEmpty()) {
    // Taking the preset empties it, so the next File > New asks for a name again.
    name = std::exchange(m_presetNewDatabase, CString());
  } else {
    CNewDatabase dlg(m_pMainWnd);
    if (dlg.DoModal() != IDOK) return;
    name = dlg.getDatabaseName();
  }
  CWaitCursor wait;
  CString path;
  createProjectDatabase(path, name, false);
}

CDocument* CKelmixApp::newDatabaseFile() {
  // Permission to overwrite is used up before anything can return, so a cancelled dialog does not
  // leave it behind for a later call.
  const bool overwrite = std::exchange(m_overwriteWithoutAsking, short(0)) != 0;
  const bool hidden = isRunningHidden();
  CString path;
  if (!m_presetNewDatabase.IsEmpty()) {
    path = std::exchange(m_presetNewDatabase, CString());
    // A preset path drops any pending view request, so OpenDocumentFile falls back to the
    // Expert-View.
    m_requestedView = -1;
  } else {
    // A save dialog: the name of the new file may be typed in.
    CJqvFileDialog dlg(FALSE, u"qyd", u"*.qyd", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, kDatabaseFilter, u"Preferences",
                       u"LastNewPath", m_userProfileFolder, 0, nullptr, 1);
    dlg.SetOkButtonString(u"Create");
    dlg.SetTitleString(u"New Corvane database");
    if (dlg.DoModal() != IDOK) return nullptr;
    path = dlg.GetPathName();
  }
  CString aside;
  if (fileExists(path)) {
    // This has to come before the rename below, which would otherwise move the file away from
    // under an open document.
    if (isDatabaseOpen(path)) {
      if (!hidden) {
        CString text;
        text.Format(u"Database  \"%s\" is already open!", path.GetString());
        AfxMessageBox(text, MB_ICONINFORMATION);
      }
      return nullptr;
    }
    if (!overwrite) {
      CString question(AfxFindStringResource(IDS_DB_EXISTS));
      question.Replace(u"%1", path);
      // The second button, Cancel, is the default, so pressing Enter keeps the existing file.
      if (AfxMessageBox(question, MB_OKCANCEL | MB_DEFBUTTON2) != IDOK) return nullptr;
    }
    // The old file goes only once the new database is open; until then it waits beside it.
    aside = asideName(path);
    ::chmod(u8(path).c_str(), 0600);
    if (aside.IsEmpty() || std::rename(u8(path).c_str(), u8(aside).c_str()) != 0) {
      if (!hidden) {
        CString text;
        text.Format(u"Overwrite of file %s failed!", path.GetString());
        AfxMessageBox(text, MB_ICONEXCLAMATION);
      }
      return nullptr;
    }
  }
  CDocument* doc = nullptr;
  {
    FlagScope create(m_createOnOpen);
    doc = OpenDocumentFile(path, false);
  }
  // An empty aside name means that no file was in the way, so there is nothing to delete or bring
  // back.
  if (!aside.IsEmpty()) {
    if (doc) {
      ::unlink(u8(aside).c_str());
    } else {
      // Nothing was made: the old file comes back in its place.
      ::unlink(u8(path).c_str());
      std::rename(u8(aside).c_str(), u8(path).c_str());
    }
  }
  return doc;
}

bool CKelmixApp::createProjectDatabase(CString& path, LPCTSTR name, bool doNotOpen) {
  path.Empty();
  const CString project(name ? name : u"");
  const std::string projects = Bramkit::SystemInformation::getProjectPath();
  try {
    Zamiron::ProjectConfiguration config = Zamiron::RuntimeSystem::instance().getProjectConfiguration(projects);
    if (config.existsProject(u8(project))) return false;
    // The name becomes a folder below the projects folder: nothing that leaves it or names none.
    const CString refused = checkProjectName(project, CString::FromUtf8(projects));
    if (!refused.IsEmpty()) {
      if (!isRunningHidden()) AfxMessageBox(refused, MB_ICONEXCLAMATION);
      return false;
    }
    // The project object and its configuration live only inside the try block, so both are
    // released before the database is opened below.
    std::unique_ptr<Zamiron::Project> created = config.createProject(u8(project));
    created->setOption(0x8001);
    created->setName(u8(project));
    path = CString::FromUtf8(Bramkit::PathString(projects).combine(u8(project)).combine("db").combine(u8(project) + ".qyd").str());
  } catch (const asam::mcd::MCDException& e) {
    CString text;
    text.Format(u"Exception caught: %s %s", CString::FromUtf8(e.getCodeDescription()).GetString(),
                CString::FromUtf8(e.getDescription()).GetString());
    if (!isRunningHidden()) AfxMessageBox(text, MB_ICONERROR);
    path.Empty();
    return false;
  }
  if (!doNotOpen) {
    FlagScope create(m_createOnOpen);
    OpenDocumentFile(path, false);
  }
  // True says that the project was made. The outcome of the open is not part of the result.
  return true;
}

// ---------------------------------------------------------------- open and browse

void CKelmixApp::openWithDialog(bool readOnly) {
  const bool project = getForceProject() == 1;
  const CString initial = project ? CString::FromUtf8(Bramkit::SystemInformation::getProjectPath()) : m_userProfileFolder;
  // Project mode passes no settings names and starts from the projects folder. File mode starts
  // from the profile folder and names "LastOpenPath" as well.
  CKelmotOpenDlg dlg(TRUE, u"*.qyd", u"*.qyd", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | 0x400 | OFN_HIDEREADONLY,
                     kDatabaseFilter, project ? nullptr : u"Preferences", project ? nullptr : u"LastOpenPath", initial);
  dlg.SetTitleString(readOnly ? u"Browse Corvane database" : u"Open Corvane database");
  dlg.SetOkButtonString(readOnly ? u"Browse" : u"Open");
  if (dlg.DoModal() != IDOK) return;
  // The choice is set right before the open that consumes it. A cancelled dialog returns earlier
  // and leaves no request behind.
  m_requestedView = dlg.getViewChoice();
  OpenDocumentFile(dlg.GetPathName(), readOnly);
}

void CKelmixApp::OnFileOpen() { openWithDialog(false); }
void CKelmixApp::OnBrowseDatabase() { openWithDialog(true); }

void CKelmixApp::OnFileClose() {
  if (CMainFrame* frame = mainFrame()) frame->closeInterpretationTest();
}

// ---------------------------------------------------------------- dropped files

CDocument* CKelmixApp::importIntoNewDatabase(const std::vector<CString>& files, bool readOnly, LPCTSTR dbPath) {
  CString path(dbPath ? dbPath : u"");
  const bool temporary = path.IsEmpty();
  if (temporary) path = makeTempDatabasePath();
  if (path.IsEmpty()) return nullptr;
  if (files.empty()) {
    removeTemporaryDatabase(path);
    return nullptr;
  }
  CDocument* opened = nullptr;
  {
    FlagScope create(m_createOnOpen);
    opened = OpenDocumentFile(path, readOnly);
  }
  auto* doc = dynamic_cast<CKelEdiXDoc*>(opened);
  if (!doc || !doc->getDbManager()) {
    // When the open fails, only a path made up here is cleaned away; one given by the caller is
    // left alone.
    if (temporary) removeTemporaryDatabase(path);
    return opened;
  }
  OmxKelmotDbPtr root = doc->getDbManager()->getDatabaseRoot();
  // Whether anything came in: a new temporary database that received nothing goes again.
  bool imported = false, failed = false;
  // A result above 1 marks a failure, any other a success. Both flags can end up set: results 0
  // and 2 give one success and one failure, and the database then stays.
  auto note = [&](int32_t result) { (result > 1 ? failed : imported) = true; };
  for (const CString& file : files) {
    const int32_t type = Bramkit::FileTool::getFileType(u8(file));
    if (type == Bramkit::FileTool::TypePdx) {
      note(importPdxIntoNewDatabase(doc, file));
    } else if (type == Bramkit::FileTool::TypeOdx && !file.IsEmpty()) {
      // ODX files are only collected here and imported together after the loop, so they follow all
      // PDX files whatever their order in the list. Files of other types are passed over.
      doc->m_odxFileList.push_back(file);
    }
  }
  if (!doc->m_odxFileList.empty()) note(doc->ImportODXFileList(false));
  // The reference to the database root is given up before closeDatabase may run below.
  root = nullptr;
  // closeDatabase stands last so that it runs only when the other three conditions hold. If it
  // refuses, the document stays open and is returned.
  if (temporary && failed && !imported && doc->closeDatabase(true, false)) {
    doc->SetModifiedFlag(FALSE);
    // In MFC, closing a document normally deletes it, so doc must not be used after this call and
    // the function returns null.
    doc->OnCloseDocument();
    // The start page comes back only if no other database is open.
    if (CMainFrame* frame = mainFrame(); frame && openDocuments().empty()) frame->showStartPage();
    return nullptr;
  }
  forgetCreatingImport(doc);
  return doc;
}
