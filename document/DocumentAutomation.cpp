// The document's dispatch members: each calls the document's or the hub's operation with fixed
// arguments and reports failure only through its result.
#include "document/DocumentAutomation.h"

#include <algorithm>
#include <cstdio>

#include "appconfig/AutomationIds.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "document/DocumentIo.h"
#include "document/DocumentJobs.h"
#include "document/ExportNames.h"
#include "document/ImportLists.h"
#include "document/KelEdiXDoc.h"
#include "hub/NavigatorTrees.h"
#include "hub/OutputView.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/ole/bstr.h"
#include "platform/ole/dispbind.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/orvadb.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/zebcom/zebcom.h"
#include "platform/lorvane/JqvByteField.h"
#include "platform/ole/dispatch.h"
#include "platform/orvadb/meta.h"

namespace {

// The files a list of patterns names, pattern after pattern.
std::vector<MString> expandPatterns(const std::vector<CString>& patterns) {
  // Empty patterns are skipped. Nothing removes duplicates: a file matched by two patterns is
  // listed, and later imported, twice.
  std::vector<MString> files;
  for (const CString& pattern : patterns)
    if (!pattern.IsEmpty())
      for (const std::string& f : findFilesOfPattern(pattern.ToUtf8())) files.emplace_back(CString::FromUtf8(f).GetString());
  return files;
}

// The top-level container of that short name, searched in the lists of ODX documents an export
// of one container takes.
ODBObjectPtr findTopLevelContainer(ODBObject* root, std::u16string_view name) {
  // Lists are looked up by name in the metadata, and one the root's class lacks is passed over.
  // The first match wins, so equal names in two lists resolve in the order given here.
  for (const char* list : {"DiagLayerContainers", "ComparamSpecs", "ComparamSubsets", "VehicleInfoSpecs", "Flashs"})
    if (const orvadb::MemberMeta* m = root->getClassMeta()->member(list))
      if (ODBObjectPtr found = orvadb::findItemRef(root, m, name); found && found->isA(eOmxClass_OdxCategory)) return found;
  return ODBObjectPtr();
}

// The diagnostic layer of that short name: container after container, list after list.
ODBObjectPtr findDiagLayer(ODBObject* root, std::u16string_view name) {
  // A missing list gives a count of 0, so the loop is skipped and the null pointer is never used.
  const orvadb::MemberMeta* containers = root->getClassMeta()->member("DiagLayerContainers");
  for (uint32_t i = 0, n = containers ? orvadb::getItemCount(root, containers) : 0; i < n; ++i) {
    ODBObjectPtr container = orvadb::itemRef(root, containers, i);
    // The order matters when layers of different kinds share a name within a container: a protocol
    // is found before a base variant. A match in an earlier container beats any in a later one.
    for (const char* list : {"Protocols", "FunctionalGroups", "EcuSharedDatas", "BaseVariants", "EcuVariants"})
      if (const orvadb::MemberMeta* m = container ? container->getClassMeta()->member(list) : nullptr)
        if (ODBObjectPtr found = orvadb::findItemRef(container.get(), m, name)) return found;
  }
  return ODBObjectPtr();
}

std::vector<ODBObjectPtr> comparamSpecsOf(ODBObject* root) {
  // Holds references, not bare pointers, so the objects stay alive while an import runs between
  // two calls.
  std::vector<ODBObjectPtr> found;
  const orvadb::MemberMeta* m = root->getClassMeta()->member("ComparamSpecs");
  for (uint32_t i = 0, n = m ? orvadb::getItemCount(root, m) : 0; i < n; ++i) found.push_back(orvadb::itemRef(root, m, i));
  return found;
}

// The template file of a protocol, compared exactly; null for any other text.
const char16_t* comparamSpecTemplate(std::u16string_view protocol) {
  // Case counts: "diagcan" matches nothing. The caller then gives up before it has imported
  // anything.
  if (protocol == u"DIAGCANCX") return u"DiagCanCxComparamSpec.odx-c";
  if (protocol == u"DIAGCAN") return u"DiagCanComparamSpec.odx-c";
  if (protocol == u"DiagCanV") return u"DiagCanVComparamSpec.odx-c";
  return nullptr;
}

// The COMPARAM-SPEC the template import brought: the last one that was not there before; when the
// import only refreshed one that was, the one named as the template file.
ODBObjectPtr importedComparamSpec(ODBObject* root, const std::vector<ODBObjectPtr>& before, ODBObject* old,
                                  std::u16string_view templateFile) {
  // Compares object identity, not names, so a new spec counts as new even when it has the name of
  // an existing one. The references in the earlier list keep an old address from being reused.
  const std::vector<ODBObjectPtr> after = comparamSpecsOf(root);
  for (size_t i = after.size(); i-- > 0;)
    if (std::find(before.begin(), before.end(), after[i]) == before.end()) return after[i];
  // "DiagCanComparamSpec.odx-c" is cut at the first dot to "DiagCanComparamSpec".
  const std::u16string_view stem = templateFile.substr(0, templateFile.find(u'.'));
  // The old spec is left out, or it could be chosen as its own replacement.
  for (size_t i = after.size(); i-- > 0;)
    if (after[i].get() != old && after[i]->getShortName() == stem) return after[i];
  return ODBObjectPtr();
}

// Every protocol that referenced the old COMPARAM-SPEC references the new one; the old one leaves
// the database.
bool exchangeComparamSpec(ODBObject* old, ODBObject* replacement) {
  // The parent is read now because it is still needed for the commit after the old object has been
  // removed.
  ODBObject* root = old->getParent();
  // Replacing an object by itself would end in removing the one the protocols refer to.
  if (!root || old == replacement) return false;
  const orvadb::MemberMeta* containers = root->getClassMeta()->member("DiagLayerContainers");
  for (uint32_t i = 0, n = containers ? orvadb::getItemCount(root, containers) : 0; i < n; ++i) {
    ODBObject* container = orvadb::getItem(root, containers, i);
    const orvadb::MemberMeta* protocols = container ? container->getClassMeta()->member("Protocols") : nullptr;
    for (uint32_t p = 0, np = protocols ? orvadb::getItemCount(container, protocols) : 0; p < np; ++p) {
      ODBObject* protocol = orvadb::getItem(container, protocols, p);
      const orvadb::MemberMeta* ref = protocol->getClassMeta()->member("ComparamSpecRef");
      if (!ref) continue;
      ODBReferencePtr holder = orvadb::getReference(protocol, ref);
      // The false makes the smart pointer take over the reference getTarget hands out instead of
      // adding another.
      ODBObjectPtr target(holder ? holder->getTarget() : nullptr, false);
      // A protocol without a reference has a null target, which never equals the old spec, so the
      // null holder is not touched.
      if (target.get() == old && !holder->setTarget(replacement)) return false;
    }
  }
  // Removed after the references are redirected, so the protocols walked above no longer point to
  // it.
  if (!orvadb::removeObject(old)) return false;
  if (ODB* db = root->getDatabase()) db->commit(true);
  return true;
}

// Visits every object below the root, each before its own children, lists and items in order.
template <class Visit>
void walkBelow(ODBObject* object, const Visit& visit) {
  // Counts are read again on each turn because a visitor may change the tree below the object it
  // gets. It must not remove that object itself: the walk goes on into its children, and the next
  // index would skip a sibling.
  for (uint32_t l = 0; l < object->getListCount(); ++l)
    for (uint32_t i = 0; i < object->getChildCount(l); ++i)
      if (ODBObjectPtr child = ODBObjectPtr(object->getChild(l, i))) {
        visit(child.get());
        walkBelow(child.get(), visit);
      }
}

}  // namespace

IDispatch* makeObjectWrapper(ODBObject* object) { return getComObject(object); }

DocumentDispatch::DocumentDispatch() : CCmdTargetAutomation(dispatchTable()) {}

// Built once on first use and deliberately kept for the rest of the run, as every document object
// uses the same table.
const ole::DispatchTable& DocumentDispatch::dispatchTable() {
  static const ole::DispatchTable& table = []() -> const ole::DispatchTable& {
    using T = CKelEdiXDoc;
    // The numbers are the dispatch ids. Clients bound early have them compiled in, so a new member
    // takes the next free number and existing ones keep theirs.
    auto* t = new ole::DispatchTable(u"IKelEdiXDoc", kelmot::automation::kDocumentDispatchId);
    // A null setter makes the property read-only.
    ole::addProperty(*t, u"Selection", 1, &T::GetSelection, nullptr, VT_DISPATCH);
    ole::addProperty(*t, u"Database", 2, &T::GetDatabase, &T::SetDatabase, VT_DISPATCH);
    ole::addProperty(*t, u"Consistency", 3, &T::GetConsistency, nullptr, VT_I4);
    ole::addProperty(*t, u"OutputTab", 4, &T::GetOutputTab, &T::SetOutputTab, VT_I2);
    // BOOL is a plain integer in C++, so members with such a parameter state VT_BOOL through
    // types(); a new one has to do the same.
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
  // The manager's own output view comes first, the one the hub offers second. Both can be missing,
  // so each caller tests for null.
  if (m_manager && m_manager->getOutputView()) return m_manager->getOutputView();
  auto& f = dbHubServices().outputView;
  return f ? f() : nullptr;
}

bool CKelEdiXDoc::refuseInBrowserMode(const char16_t* member) {
  // True means the caller has to stop and return its failure value. The message is extra: without
  // an output view the call is refused silently.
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
  // The element selected in the item tree counts only while that tree has the keyboard focus;
  // otherwise the object of the description pane is returned.
  if (tree && focus && dynamic_cast<ItemTreeOps*>(focus) == tree) {
    // The manager hands out a reference of its own; the wrapper takes one of its own.
    const ODBObjectPtr current(m_manager->getCurrentElement(), false);
    return makeObjectWrapper(current.get());
  }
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
  // Without a database the answer is -1, the same value that stands for "Unchecked".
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
  const CString file = ole::bstrText(path);
  if (!ole::isRegularFile(file.view())) return FALSE;
  if (!openDatabase(file, readOnly != FALSE)) return FALSE;
  UpdateAllViews(nullptr);
  // GetNextView moves pos on and sets it to null after the last view, which ends the loop.
  for (POSITION pos = GetFirstViewPosition(); pos;)
    if (CView* view = GetNextView(pos))
      if (CFrameWnd* frame = view->GetParentFrame()) frame->ShowWindow(SW_SHOWMAXIMIZED);
  return TRUE;
}

int32_t CKelEdiXDoc::ImportODX(BSTR fileList) {
  if (refuseInBrowserMode(u"ImportODX")) return 0;
  if (!m_manager || !m_manager->getDatabase()) return 0;
  // Stored in a member as well as passed to the settings, so code reached from the import can ask
  // for it.
  m_importWithRuleSet3 = getAuthoring() == 3;
  // Several files or patterns come in one string, as in "a.odx-d;b*.odx-c".
  const std::vector<MString> files = expandPatterns(splitFileList(CString(ole::bstrText(fileList)), u";"));
  ImportSettings settings(importProgressCallback);
  // Whether descriptions and SDGs come along was set by ImportIncludesDESCs and
  // ImportIncludesSDGs, so a client calls those before the import.
  settings.setImportProperties(false, true, m_importOption, m_importDescriptions, m_importSdgs, m_inImportPdxCall, false,
                               m_importWithRuleSet3);
  OmxKelmotDbPtr root = m_manager->getDatabaseRoot();
  importOdxFiles(settings, files);
  saveNavigationState();
  // The navigator is rebuilt after the import, when the new categories exist, and only if the
  // expert view is open.
  if (getExpertViewFrame()) rebuildCategoryNavigator();
  refreshEcuView(false);
  return m_importResult;
}

BOOL CKelEdiXDoc::CheckConsistency() {
  OnCheckDatabase();
  // The result is read back from the root, so it reflects the state the check stored there. "No
  // Runtime" (2) counts as failed here, although an export would accept it.
  const int32_t state = GetConsistency();
  return state == 0 || state == 1;
}

void CKelEdiXDoc::Close() {
  if (isApplicationRunningHidden()) m_automationCall = true;
  OnFileClose();
}

void CKelEdiXDoc::Save() {
  // The former value is put back afterwards, so a save made from within another automation call
  // does not end that call's mark.
  const bool was = std::exchange(m_automationCall, true);
  OnSaveDocument(nullptr);
  m_automationCall = was;
}

IDispatch* CKelEdiXDoc::SelectItem(BSTR path) {
  LocationTreeOps* location = getLocationTree();
  ItemTreeOps* items = getItemTree();
  const CString text = ole::bstrText(path);
  // Works through the expert view's location tree. A path that tree does not know returns null
  // before the item tree is touched.
  if (!getExpertViewFrame() || !location || !location->selectByPath(text, false)) return nullptr;
  if (items) items->selectByPath(text);
  ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
  // The returned object is looked up in the database by the same path, not taken from the trees,
  // so an item tree that failed to follow does not change the result.
  ODBObjectPtr object = db ? db->findObjectByPath(std::u16string_view(text.GetString(), text.GetLength())) : ODBObjectPtr();
  return object ? makeObjectWrapper(object.get()) : nullptr;
}

void CKelEdiXDoc::TestInterpretation(BSTR responsePdu, BSTR requestPdu) {
  // Both texts are parsed before the output is touched, so a bad one leaves the earlier output
  // standing.
  auto response = JqvByteFieldImpl::createInstance();
  auto request = JqvByteFieldImpl::createInstance();
  try {
    response->init(ole::bstrView(responsePdu));
    request->init(ole::bstrView(requestPdu));
  } catch (const JqvByteFieldError&) {
    // This member has no return value, so bad input is raised as a dispatch error the client can
    // see.
    throw ole::DispatchException(E_INVALIDARG, u"TestInterpretation: a PDU is no hexadecimal byte string");
  }
  COutputView* out = automationOutput();
  if (!out) return;
  // The tab has to be switched first: the -1 below clears whichever channel is current.
  out->SetCurrentTab(kOutputInterpretation);
  out->clearChannel(-1, false);
  out->addLine(u"Testing Interpretation with", kOutputInterpretation);
  out->addLine(CString(response->getString(u' ')) + u" as ResponsePDU", kOutputInterpretation);
  out->addLine(CString(request->getString(u' ')) + u" as RequestPDU", kOutputInterpretation);
  OmxDiagLayerPtr layer = m_manager->getCurrentDiagLayer();
  // Without a current layer the lines above remain as the whole output and no error is raised.
  if (!layer) return;
  auto& interpret = dbHubServices().interpretTestPdu;
  // A hub without the interpretation service skips the step; a service that answers false raises
  // the error below.
  if (interpret && !interpret(layer.object(), ODBObjectPtr(m_manager->getCurrentElement(), false), request, response,
                              m_manager))
    throw ole::DispatchException(E_INVALIDARG, u"TestInterpretation: the current layer gives no test location");
}

BOOL CKelEdiXDoc::SaveAs(BSTR path, BOOL) {
  // The second parameter is part of the published signature but is not read.
  if (ole::isEmptyBstr(path)) return FALSE;
  CWaitCursor wait;
  return saveDatabaseAs(CString(ole::bstrText(path)), false) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- 13 - 24

void CKelEdiXDoc::WriteOutputMessage(BSTR text, int16_t channel) {
  // A run without a display shows no output area: its starter reads the error stream.
  if (AfxGetPromptMode() == AfxPromptMode::Hidden) {
    std::fprintf(stderr, "%s\n", CString(ole::bstrText(text)).ToUtf8().c_str());
    // Flushed at once, so the starter gets each message when it is written even if the stream is
    // buffered.
    std::fflush(stderr);
  }
  COutputView* out = automationOutput();
  if (!out) return;
  // -1 arrives as 65535 from clients that pass an unsigned short.
  const int target = channel < 0 || static_cast<uint16_t>(channel) == 0xFFFF ? out->getCurrentChannel() : channel;
  out->addLine(CString(ole::bstrText(text)), target);
}

void CKelEdiXDoc::Undo() {
  if (refuseInBrowserMode(u"Undo")) return;
  OnEditUndo();
}

void CKelEdiXDoc::RedoAutomation() {
  if (refuseInBrowserMode(u"Redo")) return;
  ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
  // Returns early so that an empty redo list does not trigger a needless reload of the windows.
  if (!db || db->getRedoCount() == 0) return;
  db->redo();
  // As the menu command does: no window may keep (and write back) the undone state.
  m_manager->notifyReload();
  refreshModifiedMark();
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
  if (ole::isEmptyBstr(folder) || ole::isEmptyBstr(name)) return 0;
  // Cleared before the checks that follow, so a refused export does not leave the result of an
  // earlier one.
  m_exportResult = 0;
  if (isJobRunning()) return 0;
  OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
  ODBObjectPtr container = root ? findTopLevelContainer(root.get(), ole::bstrView(name)) : ODBObjectPtr();
  if (!container) return 0;
  // The job finds its input in the member, which is a bare pointer; the local container keeps the
  // object alive until it is cleared. This relies on the worker call returning after the job has
  // finished.
  m_categoryToCheck = container.get();
  runInWorkerThread(this, checkCategoryJob);
  m_categoryToCheck = nullptr;
  // 3 and above means "Not consistent"; a warning or a missing runtime still lets the export go
  // on.
  if (m_checkResult >= 3) return 0;
  // The job data is shared by the exports and outlives the call. The reset must come before the
  // folder and entry are filled in, or they would be lost.
  resetExportJob(m_exportData);
  m_exportData.exportFolder = ole::bstrText(folder);
  m_exportData.entries.emplace_back(container.get());
  return exportOdxCategory(m_exportData) ? 1 : 0;
}

int32_t CKelEdiXDoc::ImportPDXAutomation(BSTR pattern, BOOL option) {
  if (refuseInBrowserMode(u"ImportPDX")) return 0;
  return ImportPDX(CString(ole::bstrText(pattern)), option != FALSE);
}

BSTR CKelEdiXDoc::GetOutputContent(int16_t channel) {
  COutputView* out = automationOutput();
  CString text;
  // A client without an output area gets an empty string, not a null one.
  if (!out) return ole::allocBstr(text.view());
  // A negative channel means the one currently shown. Should that be channel 0, the text stays
  // empty.
  if (channel < 0) channel = static_cast<int16_t>(out->getCurrentChannel());
  // "Info" keeps no lines.
  if (channel > 0 && channel < kOutputChannelCount)
    if (COutputLineList* lines = out->getChannelLines(channel))
      for (const COutputLine* line : *lines) text += line->m_text + u"\n";
  // The string is allocated for the caller, who frees it as usual for a returned BSTR.
  return ole::allocBstr(text.view());
}

int32_t CKelEdiXDoc::ExportODXDatabase(BSTR folder) {
  resetExportJob(m_exportData);
  m_exportData.exportFolder = ole::bstrText(folder);
  // The check runs before any file name is assigned, so a database that fails it returns 0 with
  // nothing exported.
  if (!checkBeforeExport()) return 0;
  assignExportFileNames();
  return exportOdxCategory(m_exportData) ? 1 : 0;
}

int32_t CKelEdiXDoc::ExportPDX(BSTR target, BSTR catalogName) {
  m_exportResult = 0;
  if (ole::isEmptyBstr(catalogName) || !checkBeforeExport()) return 0;
  OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
  if (!root) return 0;
  const CString name = ole::bstrText(catalogName);
  bool found = false;
  // The catalog has to exist under exactly this name, case included; the loop stops at the first
  // hit.
  for (uint32_t i = 0, n = root->getCatalogsCount(); i < n && !found; ++i)
    found = CString(root->getCatalogs(i)->getShortName()) == name;
  if (!found) return 0;
  // The export answers true when the package failed.
  return exportPdxPackage(CString(ole::bstrText(target)), name) ? 0 : 1;
}

BOOL CKelEdiXDoc::AddODXFileToList(BSTR path) {
  if (ole::isEmptyBstr(path)) return FALSE;
  // Neither existence nor duplicates are checked: a path added twice is in the list twice.
  m_odxFileList.push_back(CString(ole::bstrText(path)));
  return TRUE;
}

BOOL CKelEdiXDoc::RemoveODXFileFromList(BSTR path) {
  if (ole::isEmptyBstr(path) || m_odxFileList.empty()) return FALSE;
  const CString p = ole::bstrText(path);
  // Removes the first equal entry, compared as plain text, so another spelling of the same path is
  // not found. A path added twice needs two calls.
  for (auto it = m_odxFileList.begin(); it != m_odxFileList.end(); ++it)
    if (*it == p) {
      // Erasing invalidates the iterator, so the loop must end here.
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

BOOL CKelEdiXDoc::ExchangeComparamSpec(BSTR newProtocol, BSTR oldSpec) {
  if (refuseInBrowserMode(u"ExchangeComparamSpec")) return FALSE;
  OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
  if (!root || ole::isEmptyBstr(oldSpec)) return FALSE;
  // Has to be taken before the import, as it is what tells the new spec from the old ones
  // afterwards.
  const std::vector<ODBObjectPtr> before = comparamSpecsOf(root.get());
  ODBObjectPtr old;
  // Searched from the end, so of several specs with the same name the last one is exchanged.
  for (size_t i = before.size(); i-- > 0 && !old;)
    if (before[i]->getShortName() == ole::bstrView(oldSpec)) old = before[i];
  if (!old) return FALSE;
  // An unknown protocol is refused here, while the database is still unchanged.
  const char16_t* templateFile = comparamSpecTemplate(ole::bstrView(newProtocol));
  if (!templateFile) return FALSE;
  // The templates lie beside the folder of the binaries: from "/opt/app/bin" this leads to
  // "/opt/app/templates/odx".
  Bramkit::PathString folder(Bramkit::SystemInformation::getBinaryPath());
  folder.goUp();
  folder = folder.combine("templates").combine("odx");
  const std::vector<MString> files{ole::fromUtf8(folder.combine(ole::toUtf8(templateFile)).str()),
                                   ole::fromUtf8(folder.combine("ZQ_SA_MICROSEQUENCES.odx-d").str())};
  // Uses the settings as constructed; the choices made through ImportIncludesDESCs and
  // ImportIncludesSDGs are not passed on here.
  ImportSettings settings(importProgressCallback);
  // Above 1 the import failed and was rolled back: there is nothing to exchange for.
  if (importOdxFiles(settings, files) > 1) return FALSE;
  // Can be null when the import brought nothing new and no other spec has the template's name; the
  // result is then FALSE and the old spec stays.
  ODBObjectPtr replacement = importedComparamSpec(root.get(), before, old.get(), templateFile);
  return replacement && exchangeComparamSpec(old.get(), replacement.get()) ? TRUE : FALSE;
}

void CKelEdiXDoc::ClearOutputTab(int16_t channel) {
  COutputView* out = automationOutput();
  if (!out) return;
  const bool current = channel < 0 || static_cast<uint16_t>(channel) == 0xFFFF;
  // clearChannel itself reads -1 as the current channel, so no number has to be looked up as
  // WriteOutputMessage does.
  out->clearChannel(current ? -1 : channel, false);
}

int32_t CKelEdiXDoc::ExportDiagLayer(BSTR targetFile, BSTR layerName) {
  if (ole::isEmptyBstr(layerName)) return 0;
  m_exportResult = 0;
  // Without a target the file would land in whatever the working folder is.
  if (ole::isEmptyBstr(targetFile) || isJobRunning()) return 0;
  m_exportPath = ole::bstrText(targetFile);
  OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
  ODBObjectPtr layer = root ? findDiagLayer(root.get(), ole::bstrView(layerName)) : ODBObjectPtr();
  if (!layer) return 0;
  // Same hand-over as for a category: the local reference keeps the layer alive while the job
  // reads the bare pointer.
  m_layerToCheck = layer.get();
  runInWorkerThread(this, checkLayerJob);
  m_layerToCheck = nullptr;
  // The check decides before the export starts, so no target file is begun for an inconsistent
  // layer.
  if (m_checkResult >= 3) return 0;
  m_exportObject = layer.get();
  // The flag covers just the export job, not the check before it, and is taken back before the
  // pointer is cleared.
  m_exportRunning = true;
  runInWorkerThread(this, exportContainerJob);
  m_exportRunning = false;
  m_exportObject = nullptr;
  // The job leaves its outcome in m_exportResult: 0 and 1 are reported to the client as success, 2
  // and above as failure.
  return m_exportResult < 2 ? 1 : 0;
}

void CKelEdiXDoc::RemoveSDs() {
  if (refuseInBrowserMode(u"RemoveSDs")) return;
  OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
  if (!root) return;
  walkBelow(root.get(), [](ODBObject* child) {
    static constexpr DbObjectClass kWithSdgs[] = {eOmxClass_DiagService, eOmxClass_SingleEcuJob, eOmxClass_Dtc, eOmxClass_Session, eOmxClass_Datablock, eOmxClass_CompanyDocInfo, eOmxClass_SessionDesc, eOmxClass_CompanySpecificInfo, eOmxClass_MultipleEcuJob};
    // The class id is compared exactly, so a class derived from one of these is not matched and
    // must be listed itself.
    if (std::find(std::begin(kWithSdgs), std::end(kWithSdgs), child->getClassId()) == std::end(kWithSdgs)) return;
    const orvadb::MemberMeta* sdgs = child->getClassMeta()->member("Sdgs");
    if (!sdgs) return;
    // Runs backwards because removing an item moves the later ones down: of three items 2, 1 and 0
    // go in turn, while a forward loop would skip one.
    for (uint32_t i = orvadb::getItemCount(child, sdgs); i-- > 0;)
      if (ODBObject* sdg = orvadb::getItem(child, sdgs, i)) orvadb::removeObject(sdg);
  });
  // One commit after the whole walk, not one for each object.
  m_manager->getDatabase()->commit(true);
}

void CKelEdiXDoc::RemoveDescriptions() {
  if (refuseInBrowserMode(u"RemoveDescriptions")) return;
  OmxKelmotDbPtr root = m_manager ? m_manager->getDatabaseRoot() : OmxKelmotDbPtr();
  if (!root) return;
  walkBelow(root.get(), [](ODBObject* child) {
    const DbObjectClass c = child->getClassId();
    // Named objects are matched with their derived classes, the four others by their exact class
    // id.
    if (!isTypeOf(child, eOmxClass_NamedObject) && c != eOmxClass_ScaleConstr && c != eOmxClass_CompuScale && c != eOmxClass_RelatedDoc && c != eOmxClass_CommRelation) return;
    const orvadb::MemberMeta* member = child->getClassMeta()->member("Description");
    // The description object itself stays in place; just its two texts are emptied. Objects
    // without one are passed over.
    ODBObject* description = member ? orvadb::getChildObject(child, member) : nullptr;
    if (!description) return;
    for (const char* text : {"Ti", "Content"})
      if (const orvadb::MemberMeta* m = description->getClassMeta()->member(text)) orvadb::setText(description, m, u"");
  });
  m_manager->getDatabase()->commit(true);
}

BOOL CKelEdiXDoc::ImportReferencedFiles(BSTR sourceFolder) {
  ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
  if (!db || ole::isEmptyBstr(sourceFolder)) return FALSE;
  std::vector<CString> entries;
  OmxKelmotDbPtr root = m_manager->getDatabaseRoot();
  // Gathers the names first, so the copying below does not depend on the object tree.
  collectReferencedFiles(root.get(), entries);
  const Bramkit::PathString source(ole::toUtf8(ole::bstrView(sourceFolder)));
  // Files are copied to the folder of the database file, with the relative path they are
  // referenced by.
  Bramkit::PathString target(ole::toUtf8(db->getFilePath()));
  target.goUp();
  COutputView* out = automationOutput();
  bool ok = true;
  for (const CString& entry : entries) {
    std::string relative = entry.ToUtf8();
    // Done before the check below, so "..\x.jar" is judged as "../x.jar" and "img\a.png" finds its
    // sub-folder.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    CString problem;
    // A name that climbs out of either folder would read or overwrite files elsewhere.
    if (!Bramkit::FileTool::isContainedRelativePath(relative))
      problem.Format(u"Warning: the referenced file \"%s\" lies outside the folder and is not copied.", entry.GetString());
    else if (!Bramkit::FileTool::copyFile(source.combine(relative).str(), target.combine(relative).str(), false))
      problem.Format(u"Warning: the referenced file \"%s\" could not be copied.", entry.GetString());
    if (problem.IsEmpty()) continue;
    // One failed file does not stop the rest; the result turns FALSE and each problem gets its own
    // line. With no referenced files the result is TRUE.
    ok = false;
    if (out) out->addLine(problem, kOutputImport);
  }
  return ok ? TRUE : FALSE;
}

// Takes effect at the next import that reads the flag; what is already in the database is not
// changed.
void CKelEdiXDoc::ImportIncludesDESCs(BOOL on) { m_importDescriptions = on != FALSE; }

void CKelEdiXDoc::ImportIncludesSDGs(BOOL on) { m_importSdgs = on != FALSE; }

BSTR CKelEdiXDoc::GetFilePathOfDatabase() {
  ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
  // Gives an empty string when no database is open.
  const MString path = db ? db->getFilePath() : MString();
  return ole::allocBstr(path);
}

void CKelEdiXDoc::CreateTestData() {
  if (refuseInBrowserMode(u"CreateTestData")) return;
  ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
  if (!db) return;
  const bool was = std::exchange(m_automationCall, true);
  // The object database has no generator of test data: what remains is the state it leaves.
  db->setUndoRecording(false);
  // State 0 reads as "Consistent". It is set before the commit and the save, so the file written
  // below contains it.
  m_manager->getDatabaseRoot()->setConsistencyState(0);
  db->commit(true);
  db->setUndoRecording(true);
  OnSaveDocument(nullptr);
  m_automationCall = was;
}
