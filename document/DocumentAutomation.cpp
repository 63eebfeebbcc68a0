// The document's dispatch members: each calls the document's or the hub's operation with fixed
// arguments and reports failure only through its result.
#include "document/DocumentAutomation.h"

#include <sys/stat.h>

#include "app/AutomationIds.h"
#include "app/settings.h"
#include "document/DbManager.h"
#include "document/DocumentIo.h"
#include "document/DocumentJobs.h"
#include "document/ExportNames.h"
#include "document/ImportLists.h"
#include "document/KelEdiXDoc.h"
#include "navigators/NavigatorTrees.h"
#include "navigators/OutputView.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/ole/bstr.h"
#include "platform/ole/dispbind.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/orvadb.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/zebcom/zebcom.h"

namespace {

CString textOf(BSTR s) { return s ? CString(ole::bstrView(s)) : CString(); }
bool isEmpty(BSTR s) { return !s || SysStringLen(s) == 0; }
BSTR newBstr(const CString& s) { return ole::allocBstr(std::u16string_view(s.GetString(), s.GetLength())); }

bool isRegularFile(const CString& path) {
  struct stat st{};
  return !path.IsEmpty() && ::stat(path.ToUtf8().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The files a list of patterns names, pattern after pattern.
std::vector<MString> expandPatterns(const std::vector<CString>& patterns) {
  std::vector<MString> files;
  for (const CString& pattern : patterns)
    if (!pattern.IsEmpty())
      for (const std::string& f : findFilesOfPattern(pattern.ToUtf8())) files.emplace_back(CString::FromUtf8(f).GetString());
  return files;
}

}  // namespace

IDispatch* makeObjectWrapper(ODBObject* object) { return getComObject(object); }

DocumentDispatch::DocumentDispatch() : CCmdTargetAutomation(dispatchTable()) {}

const ole::DispatchTable& DocumentDispatch::dispatchTable() {
  static const ole::DispatchTable& table = []() -> const ole::DispatchTable& {
    using T = CKelEdiXDoc;
    auto* t = new ole::DispatchTable(u"IKelEdiXDoc", kelmot::automation::kDocumentDispatchId);
    ole::addProperty(*t, u"Selection", 1, &T::GetSelection, nullptr, VT_DISPATCH);
    ole::addProperty(*t, u"Database", 2, &T::GetDatabase, &T::SetDatabase, VT_DISPATCH);
    ole::addProperty(*t, u"Consistency", 3, &T::GetConsistency, nullptr, VT_I4);
    ole::addProperty(*t, u"OutputTab", 4, &T::GetOutputTab, &T::SetOutputTab, VT_I2);
    ole::addMethod(*t, u"Open", 5, &T::OpenAutomation, VT_BOOL).args({u"path", u"readOnly"}).types(VT_BOOL, {VT_BSTR, VT_BOOL});
    ole::addMethod(*t, u"ImportODX", 6, &T::ImportODX, VT_I4).args({u"fileList"});
    ole::addMethod(*t, u"CheckConsistency", 7, &T::CheckConsistency, VT_BOOL);
    ole::addMethod(*t, u"Close", 8, &T::Close);
    ole::addMethod(*t, u"Save", 9, &T::Save);
    ole::addMethod(*t, u"SelectItem", 10, &T::SelectItem, VT_DISPATCH).args({u"path"});
    ole::addMethod(*t, u"TestInterpretation", 11, &T::TestInterpretation).args({u"responsePdu", u"requestPdu"});
    ole::addMethod(*t, u"SaveAs", 12, &T::SaveAs, VT_BOOL).args({u"path", u"unused"}).types(VT_BOOL, {VT_BSTR, VT_BOOL});
    ole::addMethod(*t, u"WriteOutputMessage", 13, &T::WriteOutputMessage).args({u"text", u"channel"});
    ole::addMethod(*t, u"Undo", 14, &T::Undo);
    ole::addMethod(*t, u"Redo", 15, &T::RedoAutomation);
    ole::addMethod(*t, u"EnableUndo", 16, &T::EnableUndo);
    ole::addMethod(*t, u"DisableUndo", 17, &T::DisableUndo);
    ole::addMethod(*t, u"ExportODXCategory", 18, &T::ExportODXCategory, VT_I4).args({u"folder", u"containerName"});
    ole::addMethod(*t, u"ImportPDX", 19, &T::ImportPDXAutomation, VT_I4).args({u"pathPattern", u"option"}).types(VT_I4, {VT_BSTR, VT_BOOL});
    ole::addMethod(*t, u"GetOutputContent", 20, &T::GetOutputContent, VT_BSTR).args({u"channel"});
    ole::addMethod(*t, u"ExportODXDatabase", 21, &T::ExportODXDatabase, VT_I4).args({u"folder"});
    ole::addMethod(*t, u"ExportPDX", 22, &T::ExportPDX, VT_I4).args({u"target", u"catalogName"});
    ole::addMethod(*t, u"AddODXFileToList", 23, &T::AddODXFileToList, VT_BOOL).args({u"path"});
    ole::addMethod(*t, u"RemoveODXFileFromList", 24, &T::RemoveODXFileFromList, VT_BOOL).args({u"path"});
    ole::addMethod(*t, u"RemoveAllODXFilesFromList", 25, &T::RemoveAllODXFilesFromList, VT_BOOL);
    ole::addMethod(*t, u"ImportODXFileList", 26, &T::ImportODXFileListAutomation, VT_I4).args({u"option"}).types(VT_I4, {VT_BOOL});
    ole::addMethod(*t, u"ExchangeComparamSpec", 27, &T::ExchangeComparamSpec, VT_BOOL).args({u"newProtocol", u"oldComparamSpec"});
    ole::addMethod(*t, u"ClearOutputTab", 28, &T::ClearOutputTab).args({u"channel"});
    ole::addMethod(*t, u"ExportDiagLayer", 29, &T::ExportDiagLayer, VT_I4).args({u"targetFile", u"layerName"});
    ole::addMethod(*t, u"RemoveSDs", 30, &T::RemoveSDs);
    ole::addMethod(*t, u"RemoveDescriptions", 31, &T::RemoveDescriptions);
    ole::addMethod(*t, u"ImportReferencedFiles", 32, &T::ImportReferencedFiles, VT_BOOL).args({u"sourceFolder"});
    ole::addMethod(*t, u"ImportIncludesDESCs", 33, &T::ImportIncludesDESCs).args({u"include"}).types(VT_EMPTY, {VT_BOOL});
    ole::addMethod(*t, u"ImportIncludesSDGs", 34, &T::ImportIncludesSDGs).args({u"include"}).types(VT_EMPTY, {VT_BOOL});
    ole::addMethod(*t, u"GetFilePathOfDatabase", 35, &T::GetFilePathOfDatabase, VT_BSTR);
    ole::addMethod(*t, u"CreateTestData", 36, &T::CreateTestData);
    t->setSource(u"Kelmot9.Document");
    return *t;
  }();
  return table;
}

// ---------------------------------------------------------------- helpers

COutputView* CKelEdiXDoc::automationOutput() const {
  if (m_manager && m_manager->getOutputView()) return m_manager->getOutputView();
  auto& f = dbHubServices().outputView;
  return f ? f() : nullptr;
}

bool CKelEdiXDoc::refuseInBrowserMode(const char16_t* member) {
  if (!m_browserMode) return false;
  if (COutputView* out = automationOutput()) {
    CString text;
    text.Format(u"%s: the database is open in browser mode and is not changed.", member);
    out->addLine(text, kOutputInfo);
  }
  return true;
}

// ---------------------------------------------------------------- 1 - 12

IDispatch* CKelEdiXDoc::GetSelection() {
  if (!m_manager) return nullptr;
  ItemTreeOps* tree = getItemTree();
  CWnd* focus = CWnd::GetFocus();
  if (tree && focus && dynamic_cast<ItemTreeOps*>(focus) == tree) return makeObjectWrapper(m_manager->getCurrentElement());
  ODBObjectPtr description = m_manager->getDescriptionObject();
  return description ? makeObjectWrapper(description.get()) : nullptr;
}

IDispatch* CKelEdiXDoc::GetDatabase() {
  if (!m_manager) return nullptr;
  OmxKelmotDbPtr root = m_manager->getDatabaseRoot();
  return root ? makeObjectWrapper(root.get()) : nullptr;
}

int32_t CKelEdiXDoc::GetConsistency() {
  OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
  return root ? root->getConsistencyState() : -1;
}

int16_t CKelEdiXDoc::GetOutputTab() {
  COutputView* out = automationOutput();
  return out ? static_cast<int16_t>(out->GetCurrentTab()) : 0;
}

void CKelEdiXDoc::SetOutputTab(int16_t tab) {
  if (COutputView* out = automationOutput()) out->SetCurrentTab(tab);
}

BOOL CKelEdiXDoc::OpenAutomation(BSTR path, BOOL readOnly) {
  // The hub would create a missing file: an automation open never does.
  const CString file = textOf(path);
  if (!isRegularFile(file)) return FALSE;
  if (!openDatabase(file, readOnly != FALSE)) return FALSE;
  UpdateAllViews(nullptr);
  for (POSITION pos = GetFirstViewPosition(); pos;)
    if (CView* view = GetNextView(pos))
      if (CFrameWnd* frame = view->GetParentFrame()) frame->ShowWindow(SW_SHOWMAXIMIZED);
  return TRUE;
}

int32_t CKelEdiXDoc::ImportODX(BSTR fileList) {
  if (refuseInBrowserMode(u"ImportODX")) return 0;
  if (!m_manager || !m_manager->getDatabase()) return 0;
  m_importWithRuleSet3 = getAuthoring() == 3;
  const std::vector<MString> files = expandPatterns(splitFileList(textOf(fileList), u";"));
  ImportSettings settings(importProgressCallback);
  settings.setImportProperties(false, true, m_importOption, m_importDescriptions, m_importSdgs, m_inImportPdxCall, false,
                               m_importWithRuleSet3);
  OmxKelmotDbPtr root = m_manager->getDatabaseRoot();
  importOdxFiles(settings, files);
  saveNavigationState();
  if (getExpertViewFrame()) rebuildCategoryNavigator();
  refreshEcuView(false);
  return m_importResult;
}

BOOL CKelEdiXDoc::CheckConsistency() {
  OnCheckDatabase();
  const int32_t state = GetConsistency();
  return state == 0 || state == 1;
}

void CKelEdiXDoc::Close() {
  if (isApplicationRunningHidden()) m_automationCall = true;
  OnFileClose();
}

void CKelEdiXDoc::Save() {
  const bool was = std::exchange(m_automationCall, true);
  OnSaveDocument(nullptr);
  m_automationCall = was;
}

IDispatch* CKelEdiXDoc::SelectItem(BSTR path) {
  LocationTreeOps* location = getLocationTree();
  ItemTreeOps* items = getItemTree();
  const CString text = textOf(path);
  if (!getExpertViewFrame() || !location || !location->selectByPath(text, false)) return nullptr;
  if (items) items->selectByPath(text);
  ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
  ODBObjectPtr object = db ? db->findObjectByPath(std::u16string_view(text.GetString(), text.GetLength())) : ODBObjectPtr();
  return object ? makeObjectWrapper(object.get()) : nullptr;
}

void CKelEdiXDoc::TestInterpretation(BSTR, BSTR) {
  // The interpretation test of the service dialogs is not part of the program yet.
}

BOOL CKelEdiXDoc::SaveAs(BSTR path, BOOL) {
  if (isEmpty(path)) return FALSE;
  CWaitCursor wait;
  return saveDatabaseAs(textOf(path), false) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- 13 - 24

void CKelEdiXDoc::WriteOutputMessage(BSTR text, int16_t channel) {
  COutputView* out = automationOutput();
  if (!out) return;
  // -1 arrives as 65535 from clients that pass an unsigned short.
  const int target = channel < 0 || static_cast<uint16_t>(channel) == 0xFFFF ? out->getCurrentChannel() : channel;
  out->addLine(textOf(text), target);
}

void CKelEdiXDoc::Undo() {
  if (refuseInBrowserMode(u"Undo")) return;
  OnEditUndo();
}

void CKelEdiXDoc::RedoAutomation() {
  if (refuseInBrowserMode(u"Redo")) return;
  ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
  if (!db || db->getRedoCount() == 0) return;
  db->redo();
  // As the menu command does: no window may keep (and write back) the undone state.
  m_manager->notifyReload();
  updateModifiedMark(m_savedUndoCount != db->getUndoCount());
}

void CKelEdiXDoc::EnableUndo() {
  if (refuseInBrowserMode(u"EnableUndo")) return;
  if (ODB* db = m_manager ? m_manager->getDatabase() : nullptr) db->setUndoRecording(true);
}

void CKelEdiXDoc::DisableUndo() {
  if (refuseInBrowserMode(u"DisableUndo")) return;
  if (ODB* db = m_manager ? m_manager->getDatabase() : nullptr) db->setUndoRecording(false);
}

int32_t CKelEdiXDoc::ExportODXCategory(BSTR folder, BSTR name) {
  // The single-container export of the export commands has not landed yet.
  if (isEmpty(folder) || isEmpty(name)) return 0;
  m_exportResult = 0;
  return 0;
}

int32_t CKelEdiXDoc::ImportPDXAutomation(BSTR pattern, BOOL option) {
  if (refuseInBrowserMode(u"ImportPDX")) return 0;
  return ImportPDX(textOf(pattern), option != FALSE);
}

BSTR CKelEdiXDoc::GetOutputContent(int16_t channel) {
  COutputView* out = automationOutput();
  CString text;
  if (!out) return newBstr(text);
  if (channel < 0) channel = static_cast<int16_t>(out->getCurrentChannel());
  // "Info" keeps no lines.
  if (channel > 0 && channel < kOutputChannelCount)
    if (COutputLineList* lines = out->getChannelLines(channel))
      for (const COutputLine* line : *lines) text += line->m_text + u"\n";
  return newBstr(text);
}

int32_t CKelEdiXDoc::ExportODXDatabase(BSTR folder) {
  resetExportJob(m_exportData);
  m_exportData.exportFolder = MString(textOf(folder).GetString());
  if (!checkBeforeExport()) return 0;
  assignExportFileNames();
  return exportOdxCategory(m_exportData) ? 1 : 0;
}

int32_t CKelEdiXDoc::ExportPDX(BSTR target, BSTR catalogName) {
  m_exportResult = 0;
  if (isEmpty(catalogName) || !checkBeforeExport()) return 0;
  OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
  if (!root) return 0;
  const CString name = textOf(catalogName);
  bool found = false;
  for (uint32_t i = 0, n = root->getCatalogsCount(); i < n && !found; ++i)
    found = CString(root->getCatalogs(i)->getShortName()) == name;
  if (!found) return 0;
  // The export answers true when the package failed.
  return exportPdxPackage(textOf(target), name) ? 0 : 1;
}

BOOL CKelEdiXDoc::AddODXFileToList(BSTR path) {
  if (isEmpty(path)) return FALSE;
  m_odxFileList.push_back(textOf(path));
  return TRUE;
}

BOOL CKelEdiXDoc::RemoveODXFileFromList(BSTR path) {
  if (isEmpty(path) || m_odxFileList.empty()) return FALSE;
  const CString p = textOf(path);
  for (auto it = m_odxFileList.begin(); it != m_odxFileList.end(); ++it)
    if (*it == p) {
      m_odxFileList.erase(it);
      return TRUE;
    }
  return FALSE;
}

// ---------------------------------------------------------------- 25 - 36

BOOL CKelEdiXDoc::RemoveAllODXFilesFromList() {
  m_odxFileList.clear();
  return TRUE;
}

int32_t CKelEdiXDoc::ImportODXFileListAutomation(BOOL option) {
  if (refuseInBrowserMode(u"ImportODXFileList")) return 0;
  return ImportODXFileList(option != FALSE);
}

BOOL CKelEdiXDoc::ExchangeComparamSpec(BSTR, BSTR) {
  if (refuseInBrowserMode(u"ExchangeComparamSpec")) return FALSE;
  // The object database cannot exchange a root's COMPARAM-SPEC yet.
  return FALSE;
}

void CKelEdiXDoc::ClearOutputTab(int16_t channel) {
  COutputView* out = automationOutput();
  if (!out) return;
  const bool current = channel < 0 || static_cast<uint16_t>(channel) == 0xFFFF;
  out->clearChannel(current ? -1 : channel, false);
}

int32_t CKelEdiXDoc::ExportDiagLayer(BSTR, BSTR layerName) {
  // The single-layer export of the export commands has not landed yet.
  if (isEmpty(layerName)) return 0;
  m_exportResult = 0;
  return 0;
}

void CKelEdiXDoc::RemoveSDs() {
  if (refuseInBrowserMode(u"RemoveSDs")) return;
}

void CKelEdiXDoc::RemoveDescriptions() {
  if (refuseInBrowserMode(u"RemoveDescriptions")) return;
}

BOOL CKelEdiXDoc::ImportReferencedFiles(BSTR) {
  // The import's list of referenced files has not landed yet.
  return FALSE;
}

void CKelEdiXDoc::ImportIncludesDESCs(BOOL on) { m_importDescriptions = on != FALSE; }

void CKelEdiXDoc::ImportIncludesSDGs(BOOL on) { m_importSdgs = on != FALSE; }

BSTR CKelEdiXDoc::GetFilePathOfDatabase() {
  ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
  return newBstr(db ? CString(db->getFilePath()) : CString());
}

void CKelEdiXDoc::CreateTestData() {
  if (refuseInBrowserMode(u"CreateTestData")) return;
  // The object database's test-data generator is not part of it yet.
}
