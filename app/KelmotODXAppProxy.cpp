/*
 * Carries out automation calls by mapping dispatch ids to methods that look up the main frame and
 * the active document afresh on each call, so a document closed between two calls is not reached
 * through an old pointer. Creating a database goes through the application's own new-database
 * command, steered by fields set on the application just before it and judged by what the active
 * document is afterwards. Conversion builds on that path: create, import, check, save, close, with
 * the old target restored on failure. The object registers itself with the application for its
 * lifetime.
 */
#include "app/KelmotODXAppProxy.h"

#include <unistd.h>

#include <filesystem>

#include "appconfig/AutomationIds.h"
#include "app/KelmixApp.h"
#include "appconfig/KelmixPaths.h"
#include "app/MainFrame.h"
#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "hub/OutputViewBar.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/bramkit/Unzipper.h"
#include "platform/ole/bstr.h"
#include "platform/ole/dispbind.h"
#include "platform/orvadb/check/checker.h"
// The index reader of the PDX import names a member "emit", which Qt takes for its keyword.
#pragma push_macro("emit")
#undef emit
#include "platform/orvadb/odx/odx_internal.h"
#pragma pop_macro("emit")
#include "platform/orvadb/orvadb.h"
#include "platform/orvadb/odx/pdx_archive.h"

namespace {

namespace fs = std::filesystem;

// Holds for a folder as well as a file, which ExportQYX relies on when it tests its target folder.
bool pathExists(const CString& path) { return !path.IsEmpty() && ::access(path.ToUtf8().c_str(), F_OK) == 0; }

CMainFrame* mainFrame() {
  CKelmixApp* app = kelmixApp();
  return app ? app->mainFrame() : nullptr;
}

// Binds the application's class factory to this class once the program holds this file.
[[maybe_unused]] const bool g_factoryBound =
    (kelmot::early::appClassFactory().m_pRuntimeClass = RUNTIME_CLASS(CKelmotODXAppProxy), true);

}  // namespace

// The class factory creates the object through its runtime class, so the class has to keep a
// constructor without parameters.
IMPLEMENT_DYNCREATE(CKelmotODXAppProxy, CCmdTarget)

const ole::DispatchTable& CKelmotODXAppProxy::dispatchTable() {
  // Built once, on the first call, and held on the heap without being freed, so the reference
  // stays valid even while static objects are being destroyed at exit.
  static const ole::DispatchTable& table = [] () -> const ole::DispatchTable& {
    using T = CKelmotODXAppProxy;
    auto* t = new ole::DispatchTable(u"IKelmotODXApp", kelmot::automation::kAppDispatchId);
    ole::addProperty(*t, u"ActiveDocument", 1, &T::GetActiveDocument, nullptr, VT_DISPATCH);
    ole::addProperty(*t, u"EnableOemRules", 2, &T::GetEnableOemRules, &T::SetEnableOemRules, VT_BOOL);
    ole::addProperty(*t, u"EnableOdxRS", 3, &T::GetEnableOdxRS, &T::SetEnableOdxRS, VT_BOOL);
    // BOOL is a plain integer type in C++, so types() spells out VT_BOOL for members that take one
    // as a parameter; a new member with a BOOL parameter needs the same.
    ole::addMethod(*t, u"Open", 4, &T::Open, VT_BOOL).args({u"path", u"readOnly"}).types(VT_BOOL, {VT_BSTR, VT_BOOL});
    ole::addMethod(*t, u"Create", 5, &T::Create, VT_BOOL).args({u"path", u"overwrite"}).types(VT_BOOL, {VT_BSTR, VT_BOOL});
    ole::addMethod(*t, u"Quit", 6, &T::Quit);
    ole::addMethod(*t, u"StartStopWatch", 7, &T::StartStopWatch);
    ole::addMethod(*t, u"StopStopWatch", 8, &T::StopStopWatch);
    ole::addMethod(*t, u"CloseActiveDocument", 9, &T::CloseActiveDocument).args({u"save"}).types(VT_EMPTY, {VT_BOOL});
    ole::addMethod(*t, u"HasActiveDocument", 10, &T::HasActiveDocument, VT_BOOL);
    ole::addMethod(*t, u"ExecuteScript", 11, &T::ExecuteScript, VT_BOOL).args({u"macroName"});
    ole::addMethod(*t, u"ShowWindow", 12, &T::ShowWindow).args({u"showCommand"});
    ole::addMethod(*t, u"GetPDXCatalogShortName", 13, &T::GetPDXCatalogShortName, VT_BSTR).args({u"pdxPath"});
    ole::addMethod(*t, u"GetFirstScript", 14, &T::GetFirstScript, VT_BSTR);
    ole::addMethod(*t, u"GetNextScript", 15, &T::GetNextScript, VT_BSTR);
    ole::addMethod(*t, u"SetCheckStateValue", 16, &T::SetCheckStateValue, VT_BOOL)
        .args({u"ruleId", u"reserved1", u"reserved2", u"state"});
    ole::addMethod(*t, u"ExportQYX", 17, &T::ExportQYX, VT_BOOL).args({u"name", u"fileName", u"folder"});
    ole::addMethod(*t, u"ConvertToQYX", 18, &T::ConvertToQYX, VT_BOOL).args({u"sourceFile", u"name", u"folder"});
    ole::addMethod(*t, u"UnzipFile", 19, &T::UnzipFile, VT_BOOL).args({u"archive", u"folder"});
    ole::addMethod(*t, u"GetAppPath", 20, &T::GetAppPath, VT_BSTR);
    ole::addMethod(*t, u"CreateDatabaseWithProject", 23, &T::CreateDatabaseWithProject, VT_BOOL).args({u"projectName"});
    ole::addMethod(*t, u"GetForceUseJQVProjects", 24, &T::GetForceUseJQVProjects, VT_BOOL);
    ole::addMethod(*t, u"SetForceUseJQVProjects", 25, &T::SetForceUseJQVProjects).args({u"force"}).types(VT_EMPTY, {VT_BOOL});
    t->setSource(u"Kelmot9.Application");
    return *t;
  }();
  return table;
}

CKelmotODXAppProxy::CKelmotODXAppProxy() : CCmdTargetAutomation(dispatchTable()), m_application(kelmixApp()) {
  // A later proxy takes the place of an earlier one here; the application points at the one
  // constructed last.
  if (m_application) m_application->m_appProxy = this;
}

CKelmotODXAppProxy::~CKelmotODXAppProxy() {
  // Unregisters only itself: when an older proxy dies after a newer one has registered, the newer
  // one stays in place. After forgetApplication the pointer is null and the application is left
  // alone.
  if (m_application && m_application->m_appProxy == this) m_application->m_appProxy = nullptr;
}

CKelEdiXDoc* CKelmotODXAppProxy::activeDocument() {
  CMainFrame* frame = mainFrame();
  CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
  // The cast gives null for a child window showing another kind of document, so callers treat that
  // case like having no document at all.
  return child ? dynamic_cast<CKelEdiXDoc*>(child->GetActiveDocument()) : nullptr;
}

IDispatch* CKelmotODXAppProxy::GetActiveDocument() {
  CKelEdiXDoc* doc = activeDocument();
  // TRUE adds a reference that passes to the client, which releases it; ConvertToQYX passes FALSE
  // because it only borrows the pointer.
  return doc ? AfxGetIDispatch(doc, TRUE) : nullptr;
}

BOOL CKelmotODXAppProxy::GetEnableOemRules() {
  CMainFrame* f = mainFrame();
  return f && f->isOemRulesCheckEnabled();
}
void CKelmotODXAppProxy::SetEnableOemRules(BOOL on) {
  if (CMainFrame* f = mainFrame()) f->setOemRulesCheck(on != FALSE);
}
BOOL CKelmotODXAppProxy::GetEnableOdxRS() {
  CMainFrame* f = mainFrame();
  return f && f->isOdxRSCheckEnabled();
}
void CKelmotODXAppProxy::SetEnableOdxRS(BOOL on) {
  if (CMainFrame* f = mainFrame()) f->setOdxRSCheck(on != FALSE);
}

BOOL CKelmotODXAppProxy::Open(BSTR path, BOOL readOnly) {
  // An automation open never creates a database.
  const CString file = ole::bstrText(path);
  if (!m_application || !ole::isRegularFile(file.view())) return FALSE;
  // A database that is already open counts as success straight away, and readOnly plays no part in
  // that answer.
  if (m_application->isDatabaseOpen(file)) return TRUE;
  m_application->m_createOnOpen = false;
  return m_application->OpenDocumentFile(file, readOnly != FALSE) ? TRUE : FALSE;
}

// The preset text is a path for Create and ConvertToQYX but a project name for
// CreateDatabaseWithProject, which also passes 1 for forceProject.
bool CKelmotODXAppProxy::createThroughNewCommand(const CString& presetText, int forceProject, bool overwrite) {
  if (!m_application) return false;
  setForceProject(forceProject);
  // The command's return value is not used, so success is read from the active document: it has to
  // differ from the one noted here and own a database whose file exists.
  CKelEdiXDoc* before = activeDocument();
  m_application->m_presetNewDatabase = presetText;
  m_application->m_overwriteWithoutAsking = overwrite ? 1 : 0;
  // The handler runs inside this call, so the fields set above are in force during it and can be
  // reset right after. Left set, they would also steer the next new-database command a user
  // starts.
  m_application->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
  m_application->m_presetNewDatabase.Empty();
  m_application->m_overwriteWithoutAsking = 0;
  CKelEdiXDoc* after = activeDocument();
  if (!after || after == before) return false;
  DbManager* m = after->getDbManager();
  ODB* db = m ? m->getDatabase() : nullptr;
  return db && pathExists(CString(db->getFilePath()));
}

BOOL CKelmotODXAppProxy::Create(BSTR path, BOOL overwrite) {
  if (ole::isEmptyBstr(path)) return FALSE;
  return createThroughNewCommand(CString(ole::bstrText(path)), 0, overwrite != FALSE) ? TRUE : FALSE;
}

void CKelmotODXAppProxy::Quit() {
  // Posted rather than sent, so the client's call returns before the frame starts to close.
  if (CMainFrame* frame = mainFrame()) frame->PostMessage(WM_CLOSE);
}

void CKelmotODXAppProxy::StartStopWatch() { m_stopWatch.start(); }

void CKelmotODXAppProxy::StopStopWatch() {
  CString text;
  // The box is modal: the client's call returns once the user has dismissed it.
  text.Format(u"Used Time: %f seconds", m_stopWatch.stop());
  AfxMessageBox(text, MB_OK);
}

// The order matters: the output bar lets go of the document's frame while that frame still exists,
// notifications stop before the database is saved and closed, and the document closes last.
// OnCloseDocument may delete the document, so nothing may use it afterwards.
void CKelmotODXAppProxy::closeDocument(CKelEdiXDoc* doc, bool save) {
  if (!doc) return;
  CMainFrame* frame = mainFrame();
  DbManager* m = doc->getDbManager();
  if (frame && frame->outputBar().getView() && doc->getExpertViewFrame() &&
      frame->outputBar().getView()->getActiveChildFrame() == doc->getExpertViewFrame())
    frame->outputBar().releaseFrame(doc->getExpertViewFrame());
  if (m) m->enableNotifications(false);
  if (save) {
    doc->m_automationCall = true;
    doc->OnSaveDocument(nullptr);
  }
  // Set again after the save, so that closing does not depend on what OnSaveDocument leaves in the
  // flag.
  doc->m_automationCall = true;
  if (m) m->closeDatabase(true, save);
  doc->OnCloseDocument();
}

void CKelmotODXAppProxy::CloseActiveDocument(BOOL save) { closeDocument(activeDocument(), save != FALSE); }

BOOL CKelmotODXAppProxy::HasActiveDocument() { return activeDocument() != nullptr; }

BOOL CKelmotODXAppProxy::ExecuteScript(BSTR name) {
  CMainFrame* frame = mainFrame();
  if (!frame) return FALSE;
  const CString macro = ole::bstrText(name);
  // A null name is passed on as null, not as an empty string, so RunMacro can tell the two apart.
  return frame->RunMacro(name ? macro.GetString() : nullptr) ? TRUE : FALSE;
}

void CKelmotODXAppProxy::ShowWindow(int32_t command) {
  if (CMainFrame* frame = mainFrame()) frame->ShowWindow(command);
}

BSTR CKelmotODXAppProxy::GetPDXCatalogShortName(BSTR pdxPath) {
  if (ole::isEmptyBstr(pdxPath)) return nullptr;
  const CString folder = makeTempFolder(u"PDXCatalog", false);
  if (folder.IsEmpty()) return nullptr;
  const std::string dir = folder.ToUtf8();
  std::string indexPath;
  {
    // Only the index is unpacked: the rest of a package is of no use here.
    Bramkit::CUnzipper zip(odx::getPdxExtractLimit());
    if (zip.OpenZip(ole::toUtf8(ole::bstrView(pdxPath))) && zip.SetOutputFolder(dir)) {
      for (int i = 0, n = zip.GetFileCount(); i < n; ++i) {
        // Matches the text anywhere in the entry's name, so an index inside a subfolder is found
        // too; when several entries match, the last one unpacked is read.
        if (zip.GetFileName(i).find("index.xml") == std::string::npos) continue;
        if (zip.UnzipFile(i, true)) indexPath = zip.GetLastFilePath();
      }
    }
  }
  std::string shortName;
  if (!indexPath.empty()) shortName = odx::catalogShortName(Bramkit::FileTool::readFile(indexPath, true));
  // The index has been read into memory by now, and the folder goes whether or not one was found.
  Bramkit::FileTool::removeDir(dir);
  return ole::allocBstr(ole::fromUtf8(shortName));
}

BSTR CKelmotODXAppProxy::GetFirstScript() {
  CString name;
  if (CMainFrame* frame = mainFrame()) frame->GetFirstMacroName(name);
  return ole::allocBstr(name.view());
}

// No position is passed, so the walk started by GetFirstScript is tracked outside this object, and
// clients that list scripts at the same time share it.
BSTR CKelmotODXAppProxy::GetNextScript() {
  CString name;
  if (CMainFrame* frame = mainFrame()) frame->GetNextMacroName(name);
  return ole::allocBstr(name.view());
}

BOOL CKelmotODXAppProxy::SetCheckStateValue(int32_t ruleId, int32_t, int32_t, int32_t state) {
  DatabaseCheckConfig* config = getCheckerConfiguration();
  if (!config) return FALSE;
  for (uint32_t i = 0, n = config->getRuleCount(); i < n; ++i) {
    CheckerRuleConfig* rule = config->getRule(i);
    // The first rule with this id decides the result; an id that no rule has ends in FALSE.
    if (rule && static_cast<int32_t>(rule->getId()) == ruleId) return rule->setCurrentSeverity(state) ? TRUE : FALSE;
  }
  return FALSE;
}

BOOL CKelmotODXAppProxy::ExportQYX(BSTR name, BSTR fileName, BSTR folder) {
  CKelEdiXDoc* doc = activeDocument();
  if (!doc) return FALSE;
  CString exportName = ole::bstrText(name);
  if (exportName.IsEmpty()) {
    const char16_t* fallback = doc->getDefaultExportName();
    exportName = fallback ? CString(fallback) : CString();
  }
  if (exportName.IsEmpty()) return FALSE;
  // Defaults: the name followed by ".qyx", in the folder of the database file. An empty (not
  // null) file name is used as given.
  const CString file = fileName ? CString(ole::bstrText(fileName)) : exportName + u".qyx";
  CString dir = ole::bstrText(folder);
  if (dir.IsEmpty()) {
    DbManager* m = doc->getDbManager();
    ODB* db = m ? m->getDatabase() : nullptr;
    dir = db ? CString::FromUtf8(fs::path(CString(db->getFilePath()).ToUtf8()).parent_path().string()) : CString();
  }
  // The folder has to exist already; it is not created here.
  if (dir.IsEmpty() || !pathExists(dir)) return FALSE;
  // With the name "Car", no file name and no folder, a database at /db/x.qyx is exported to
  // /db/Car.qyx.
  const CString target = CString::FromUtf8((fs::path(dir.ToUtf8()) / file.ToUtf8()).string());
  return doc->writeExportDatabase(exportName, target) ? TRUE : FALSE;
}

BOOL CKelmotODXAppProxy::ConvertToQYX(BSTR source, BSTR name, BSTR folder) {
  if (ole::isEmptyBstr(source)) return FALSE;
  const CString src = ole::bstrText(source);
  const fs::path srcPath = fs::path(src.ToUtf8());
  const CString title = ole::isEmptyBstr(name) ? CString::FromUtf8(srcPath.stem().string()) : CString(ole::bstrText(name));
  CString dir = ole::bstrText(folder);
  if (ole::isEmptyBstr(folder)) {
    dir = CString::FromUtf8(srcPath.parent_path().string());
    // parent_path drops the final separator, so /in/a.pdx gives "/in" and then the target
    // /in/a.qyx. For a bare "a.pdx" the folder stays empty and the target is relative to the
    // working directory; a slash there would point it at the root.
    if (!dir.IsEmpty()) dir += u"/";
  }
  // No separator is inserted: a given folder ends with one.
  const CString target = dir + title + u".qyx";
  // Tested before the target is touched, so a missing source leaves an existing target in place.
  if (!pathExists(src)) return FALSE;

  // A target that exists is kept aside, so that a failed conversion can put it back.
  const std::string targetPath = target.ToUtf8(), backup = targetPath + ".convert~";
  std::error_code ec;
  const bool hadTarget = fs::exists(targetPath, ec);
  if (hadTarget) {
    // The backup sits in the same folder, which keeps this a plain rename within one file system.
    // If it fails, the conversion stops with the target still under its own name.
    fs::rename(targetPath, backup, ec);
    if (ec) return FALSE;
  }
  bool ok = createThroughNewCommand(target, 0, true);
  CKelEdiXDoc* doc = ok ? activeDocument() : nullptr;
  if (doc) {
    ole::Bstr list(src.GetString());
    COleVariant importResult, checked;
    IDispatch* automation = AfxGetIDispatch(doc, FALSE);
    // The import counts as done when the call succeeds, its result converts to an integer and that
    // integer is at most 1; a result of 2 fails the conversion.
    ok = SUCCEEDED(ole::invokeByName(automation, u"ImportODX", DISPATCH_METHOD, {COleVariant(std::u16string_view(src.GetString()))},
                                     &importResult)) &&
         SUCCEEDED(importResult.ChangeType(VT_I4)) && importResult.lVal <= 1;
    // The outcome of the check is not examined and does not decide the conversion.
    if (ok) ole::invokeByName(automation, u"CheckConsistency", DISPATCH_METHOD, {}, &checked);
    if (ok) {
      doc->m_automationCall = true;
      ok = doc->OnSaveDocument(nullptr) != FALSE;
    }
    // Closes without saving, since the save above has either been done or is not wanted. This
    // comes before the file steps below, which remove or replace the database file.
    closeDocument(doc, false);
  }
  ok = ok && fs::exists(targetPath, ec);
  if (ok) {
    if (hadTarget) fs::remove(backup, ec);
    return TRUE;
  }
  // The partial target is removed first, then the backup takes its name again, so the caller finds
  // the earlier file as it was.
  fs::remove(targetPath, ec);
  if (hadTarget) fs::rename(backup, targetPath, ec);
  return FALSE;
}

BOOL CKelmotODXAppProxy::UnzipFile(BSTR archive, BSTR folder) {
  if (ole::isEmptyBstr(archive) || ole::isEmptyBstr(folder)) return FALSE;
  Bramkit::CUnzipper zip(odx::getPdxExtractLimit());
  if (!zip.OpenZip(ole::toUtf8(ole::bstrView(archive))) || !zip.SetOutputFolder(ole::toUtf8(ole::bstrView(folder)))) return FALSE;
  bool ok = true;
  for (int i = 0, n = zip.GetFileCount(); i < n; ++i)
    if (!zip.UnzipFile(i, false)) ok = false;
  return ok ? TRUE : FALSE;
}

BSTR CKelmotODXAppProxy::GetAppPath() {
  return ole::allocBstr(ole::fromUtf8(Bramkit::SystemInformation::getInstallationPath()));
}

BOOL CKelmotODXAppProxy::CreateDatabaseWithProject(BSTR projectName) {
  if (ole::isEmptyBstr(projectName)) return FALSE;
  return createThroughNewCommand(CString(ole::bstrText(projectName)), 1, false) ? TRUE : FALSE;
}

BOOL CKelmotODXAppProxy::GetForceUseJQVProjects() { return getForceProject() != 0; }

void CKelmotODXAppProxy::SetForceUseJQVProjects(BOOL on) { setForceProject(on ? 1 : 0); }
