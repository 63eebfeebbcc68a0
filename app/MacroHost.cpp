/*
 * Runs VBScript macros, either one from the configuration folder picked by name or in a dialog, or
 * one called for a database object with its type name and id. A run gathers the files into one
 * text, builds a fresh engine, parses the text and calls the macro through the script's dispatch
 * interface; files that do not parse are reported and left out. `MacroHost` is also the engine's
 * site, which the engine calls back for the `Application` object, a window and errors.
 * `m_runFiles` has to describe the text being parsed, since error lines are mapped to files
 * through it.
 */
#include "app/MacroHost.h"

#include <algorithm>
#include <iterator>

#include "appconfig/AutomationIds.h"
#include "ecuview/EcuViewFrame.h"
#include "expertview/ExpertViewFrame.h"
#include "app/KelmixApp.h"
#include "app/KelmotODXAppProxy.h"
#include "app/MainFrame.h"
#include "app/SelectMacroDlg.h"
#include "appconfig/profilenames.h"
#include "hub/DbManager.h"
#include "hub/OutputView.h"
#include "document/KelEdiXDoc.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/bramkit/Version.h"
#include "platform/mfc/afxprompt.h"
#include "platform/ole/bstr.h"
#include "platform/ole/classreg.h"
#include "platform/ole/typelib.h"
#include "platform/orvadb/meta.h"
#include "platform/win32/winreg.h"
#include "platform/zebcom/zebcom.h"

namespace {

// Object macros know these classes by their type names.
struct TypeName {
  DbObjectClass cls;
  const char16_t* name;
};
constexpr TypeName kTypeNames[] = {
    {eOmxClass_Request, u"OmxRequest"},           {eOmxClass_DiagService, u"OmxDiagService"},
    {eOmxClass_Param, u"OmxParam"},            {eOmxClass_Unit, u"OmxUnit"},
    {eOmxClass_DtcDop, u"OmxDtcDop"},           {eOmxClass_VehicleInfoSpec, u"OmxVehicleInfoSpec"},
    {eOmxClass_VehicleInformation, u"OmxVehicleInformation"}, {eOmxClass_VehicleConnector, u"OmxVehicleConnector"},
    {eOmxClass_PhysicalVehicleLink, u"OmxPhysicalVehicleLink"}, {eOmxClass_LogicalLink, u"OmxLogicalLink"},
    {eOmxClass_PhysicalDimension, u"OmxPhysicalDimension"}, {eOmxClass_DataObjectProp, u"OmxDataObjectProp"},
    {eOmxClass_Protocol, u"OmxProtocol"},         {eOmxClass_EcuSharedData, u"OmxEcuSharedData"},
    {eOmxClass_BaseVariant, u"OmxBaseVariant"},      {eOmxClass_FunctionalGroup, u"OmxFunctionalGroup"},
    {eOmxClass_EcuVariant, u"OmxEcuVariant"},       {eOmxClass_InfoComponent, u"OmxInfoComponent"},
    {eOmxClass_PosResponse, u"OmxPosResponse"},      {eOmxClass_NegResponse, u"OmxNegResponse"},
    {eOmxClass_Mux, u"OmxMux"},              {eOmxClass_EnvDataDesc, u"OmxEnvDataDesc"},
    {eOmxClass_StaticField, u"OmxStaticField"},      {eOmxClass_DynamicEndmarkerField, u"OmxDynamicEndmarkerField"},
    {eOmxClass_DynamicLengthField, u"OmxDynamicLengthField"}, {eOmxClass_EndOfPduField, u"OmxEndOfPduField"},
    {eOmxClass_Structure, u"OmxStructure"},        {eOmxClass_EnvData, u"OmxEnvData"},
    {eOmxClass_Table, u"OmxTable"},           {eOmxClass_EcuGroup, u"OmxEcuGroup"},
    {eOmxClass_Catalog, u"OmxCatalog"},         {eOmxClass_Ablock, u"OmxAblock"},
};

// The rule-set folder names of the macro host: every other non-zero number is "Corvane".
const char16_t* ruleSetFolderOf(DWORD number) {
  switch (number) {
    case 2: return u"Ravelle";
    case 3: return u"Tamsin_Oker";
    case 4: return u"Pellow";
    default: return u"Corvane";
  }
}

// The "Authoring" DWORD straight from the registry; 0 when absent.
DWORD authoringFromRegistry() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, uR"(Software\Corvane\JQV9\JQV Kelmot\Options)", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  DWORD type = 0, value = 0, size = sizeof(value);
  const LONG r = RegQueryValueEx(key, u"Authoring", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // A value of another type counts as absent, and so does a failed query; 0 is what keeps
  // `RunObjectMacro` from running.
  return r == ERROR_SUCCESS && type == REG_DWORD ? value : 0;
}

bool isHidden() {
  CKelmixApp* app = kelmixApp();
  return app && app->isRunningHidden();
}

// Only paths whose first ".qym" is their end count for the Run-script command.
bool endsInLowerQym(const std::string& path) {
  // `find` gives the first ".qym", so "a.qym" passes (1 + 4 = 5, its length) while "a.qym.qym" (5
  // against 9) and "a.QYM" do not. A folder name holding ".qym" rules the path out as well.
  const size_t at = path.find(".qym");
  return at != std::string::npos && at + 4 == path.size();
}

// The boxes of MsgBox go through the program's prompter, so a hidden run writes their text and
// takes the safe answer. For an automation client nothing may be shown: a box would block it.
class MacroBoxes : public ScriptPrompter {
 public:
  int messageBox(HWND owner, const std::u16string& prompt, int buttons, const std::u16string& title) override {
    // The button, icon and default-button bits of MsgBox are those of a message box.
    const UINT type = static_cast<UINT>(buttons) & (MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK);
    if (!isHidden()) return ::MessageBox(owner, prompt.c_str(), title.c_str(), type);
    CKelmixApp::reportUnshown(CString(prompt.c_str()));
    return AfxSafeMessageBoxAnswer(type);
  }
  bool inputBox(HWND, const std::u16string&, const std::u16string&, const std::u16string&, std::u16string&) override {
    return false;
  }
};
MacroBoxes g_macroBoxes;

}  // namespace

void MacroHostDeleter::operator()(MacroHost* host) const { delete host; }

MacroHost& CMainFrame::macroHost() {
  // Built on first use: the constructor installs the prompter and the hub's running check, so both
  // come with the first macro call. `ReleaseScriptEngine` below does not create a host just to
  // empty it.
  if (!m_macroHost) m_macroHost.reset(new MacroHost(*this));
  return *m_macroHost;
}
bool CMainFrame::RunMacro(LPCTSTR name) { return macroHost().RunMacro(name); }
bool CMainFrame::RunObjectMacro(ODBObject* object, LPCTSTR name) { return macroHost().RunObjectMacro(object, name); }
bool CMainFrame::GetFirstMacroName(CString& name) { return macroHost().GetFirstMacroName(name); }
bool CMainFrame::GetNextMacroName(CString& name) { return macroHost().GetNextMacroName(name); }
void CMainFrame::ReleaseScriptEngine() {
  if (m_macroHost) m_macroHost->ReleaseScriptEngine();
}
void CMainFrame::OnRunScript() { RunMacro(nullptr); }
void CMainFrame::OnUpdateRunScript(CCmdUI* pCmdUI) {
  // Enabled by any macro file of the configuration folder, whatever the case of its extension,
  // unless the active Expert-View shows a read-only database.
  CFrameWnd* active = GetActiveFrame();
  if (active && active != this && active->IsKindOf(RUNTIME_CLASS(CExpertViewFrame))) {
    auto* doc = dynamic_cast<CKelEdiXDoc*>(active->GetActiveDocument());
    DbManager* manager = doc ? doc->getDbManager() : nullptr;
    if (doc && (doc->m_browserMode || (manager && manager->isReadOnly()))) {
      pCmdUI->Enable(FALSE);
      return;
    }
  }
  Bramkit::MFileFind find;
  pCmdUI->Enable(find.findFile(MacroHost::configFolder().ToUtf8(), "*.qym") ? TRUE : FALSE);
}

MacroHost::MacroHost(CMainFrame& frame) : m_frame(frame) {
  setScriptPrompter(&g_macroBoxes);
  // The document's commit asks whether a macro runs.
  dbHubServices().isMacroRunning = [] {
    // Nothing is captured, so the function does not depend on this host still existing;
    // application and frame are looked up at each call, and without either no macro counts as
    // running.
    CKelmixApp* app = kelmixApp();
    CMainFrame* f = app ? app->mainFrame() : nullptr;
    return f && f->isMacroRunning();
  };
}

MacroHost::~MacroHost() {
  ReleaseScriptEngine();
  if (scriptPrompter() == &g_macroBoxes) setScriptPrompter(nullptr);
}

CString MacroHost::configFolder() {
  std::string folder = Bramkit::SystemInformation::getConfigPath();
  // Callers append a pattern or folder name directly, hence the closing slash. An empty path stays
  // empty instead of turning into the root folder.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return CString::FromUtf8(folder);
}

void MacroHost::show(const CString& text) {
  if (!isHidden()) AfxMessageBox(text, MB_OK);
}

void MacroHost::warn(const std::vector<std::string>& warnings) {
  COutputView* out = m_frame.outputBar().getView();
  for (const std::string& w : warnings)
    if (out) out->addLine(CString::FromUtf8(w), kOutputInfo);
}

std::vector<std::string> MacroHost::findFiles(const CString& pattern) const {
  const std::string p = pattern.ToUtf8();
  const size_t slash = p.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
  const std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
  std::vector<std::string> files;
  Bramkit::MFileFind find;
  bool more = find.findFile(folder, mask);
  while (more) {
    // `findNextFile` steps to an entry and tells whether one more follows, so the last entry is
    // taken in the pass where it returns false.
    more = find.findNextFile();
    if (!find.isDirectory()) files.push_back(find.getFilePath());
  }
  return files;
}

// The order replaces `m_runFiles`, as this text is the whole script, whereas `ReadMacroFiles`
// appends to it.
CString MacroHost::CollectMacroFiles(const CString& pattern, bool& changed) {
  std::vector<std::string> found = findFiles(pattern), warnings;
  found.erase(std::remove_if(found.begin(), found.end(), [](const std::string& p) { return !endsInLowerQym(p); }), found.end());
  const std::u16string& text = m_cache.collect(found, changed, warnings);
  warn(warnings);
  m_runFiles = m_cache.order();
  return CString(std::u16string_view(text));
}

// Appends to `m_runFiles` so that several calls can build one script: the caller empties the list
// first and joins the texts in the order of the calls.
CString MacroHost::ReadMacroFiles(const CString& pattern, bool& changed) {
  std::vector<std::string> warnings;
  const std::u16string& text = m_cache.readAll(findFiles(pattern), changed, warnings);
  warn(warnings);
  for (auto& file : m_cache.order()) m_runFiles.push_back(file);
  return CString(std::u16string_view(text));
}

// Does nothing when no engine is loaded and no proxy is owned. `Close` comes before `Release`
// because it makes the engine drop its references to the site and to the objects it was given.
void MacroHost::ReleaseScriptEngine() {
  if (m_parser) m_parser->Release();
  m_parser = nullptr;
  if (m_engine) {
    m_engine->Close();
    m_engine->Release();
  }
  m_engine = nullptr;
  // Every run gets a fresh automation object.
  if (m_ownProxy) {
    // Only a proxy made by `GetItemInfo` is owned here; one the application already had is left
    // alone. The application's pointer is cleared before the release so that it is not left
    // pointing at a released object.
    CKelmotODXAppProxy* proxy = std::exchange(m_ownProxy, nullptr);
    if (CKelmixApp* app = kelmixApp(); app && app->m_appProxy == proxy) app->m_appProxy = nullptr;
    proxy->Release();
  }
}

// After a failed parse the engine and parser stay alive, since `fileThatDoesNotParseAlone` needs
// them. The order is fixed: the site is set and `InitNew` called before `LoadScript` adds items
// and parses.
bool MacroHost::CreateScriptEngine(const CString& text) {
  if (m_parser) m_parser->Release();
  m_parser = nullptr;
  if (m_engine) m_engine->Release();
  m_engine = nullptr;
  registerVBScriptEngine();
  ole::ComPtr<IUnknown> unknown;
  if (FAILED(CoCreateInstance(CLSID_VBScript, nullptr, CLSCTX_SERVER, IID_IUnknown, unknown.outVoid())) || !unknown)
    return false;
  if (FAILED(OleRun(unknown.get()))) return false;
  if (FAILED(unknown->QueryInterface(IID_IActiveScript, reinterpret_cast<void**>(&m_engine)))) {
    m_engine = nullptr;
    return false;
  }
  if (FAILED(m_engine->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&m_parser))) ||
      FAILED(m_engine->SetScriptSite(this))) {
    show(u"SetScriptSite failed!");
    if (m_parser) m_parser->Release();
    m_parser = nullptr;
    m_engine->Close();
    m_engine->Release();
    m_engine = nullptr;
    return false;
  }
  if (FAILED(m_parser->InitNew())) return false;
  return LoadScript(text);
}

// Loads the text, dropping one file per failed parse until the rest loads. Each repeat takes a
// file out of both `rest` and `m_runFiles`, so the loop ends. With files A, B and C and an error
// in B, the first pass names and removes B and the second loads A and C: the result is true and
// `skipped` is set.
bool MacroHost::CreateScriptEngineOfGoodFiles(const CString& text, bool& skipped) {
  skipped = false;
  std::u16string rest(text.GetString(), static_cast<size_t>(text.GetLength()));
  for (;;) {
    m_parseFailed = false;
    m_errorLine = ULONG_MAX;
    m_heldParseError.Empty();
    if (CreateScriptEngine(CString(std::u16string_view(rest)))) return true;
    // Only a parse failure leads to a file to leave out; after another one, such as a type library
    // that cannot be added, there is no retry.
    if (!m_parseFailed) return false;
    // The file that does not parse by itself is the one to name, with its own line; the run goes
    // on with the others. An error only the joined text has is named where that text has it.
    const int broken = fileThatDoesNotParseAlone(rest);
    if (broken >= 0) {
      // Its error was shown while it was parsed alone, so the held message for the joined text is
      // not needed.
      withoutMacroFile(rest, m_runFiles, firstLineOfMacroFile(m_runFiles, static_cast<size_t>(broken)));
    } else {
      if (!m_heldParseError.IsEmpty()) showScriptError(m_heldParseError);
      // ULONG_MAX means that no error position was reported, so no file can be picked.
      if (m_errorLine == ULONG_MAX || !withoutMacroFile(rest, m_runFiles, m_errorLine)) return false;
    }
    skipped = true;
    // The error callback set this for the file just dropped; the failure lives on in `skipped`,
    // which the run methods merge back at the end.
    m_scriptFailed = false;
    ReleaseScriptEngine();
  }
}

int MacroHost::fileThatDoesNotParseAlone(const std::u16string& text) {
  // Parsed into the engine of the failed load, which runs nothing before it is started again.
  if (!m_parser) return -1;
  for (size_t i = 0; i < m_runFiles.size(); ++i) {
    const std::u16string own = macroFileText(text, m_runFiles, i);
    const CString lines{std::u16string_view(own)};
    // Its end is its last line that holds anything, not the empty one after the last line end.
    const size_t last = own.find_last_not_of(u" \t\r\n");
    // "Sub A", "x = 1" and two empty lines give 2: one line end stands before the last character
    // that is not blank. A blank file gives 1. `OnScriptError` caps the line it names with this
    // number.
    m_linesWithText = last == std::u16string::npos ? 1 : 1 + static_cast<int>(std::count(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(last), u'\n'));
    m_fileParsedAlone = static_cast<int>(i);
    // The file's first line in the joined text is passed as starting line, so errors come back in
    // the same numbering as from a full load. `m_fileParsedAlone` tells the callback whose they
    // are, even if the line lies past the file's end.
    const HRESULT hr = m_parser->ParseScriptText(lines, nullptr, nullptr, nullptr, 0, firstLineOfMacroFile(m_runFiles, i),
                                                 SCRIPTTEXT_ISVISIBLE, nullptr, nullptr);
    m_fileParsedAlone = -1;
    if (FAILED(hr)) return static_cast<int>(i);
  }
  return -1;
}

void MacroHost::showScriptError(const CString& text) {
  // A box shown to nobody would block the automation client.
  if (isHidden()) {
    if (COutputView* out = m_frame.outputBar().getView()) out->addLine(u"Error: " + text, kOutputInfo);
  } else {
    AfxMessageBox(text, MB_OK);
  }
}

bool MacroHost::LoadScript(const CString& text) {
  // The database object wrappers are linked into the program: nothing to load.
  if (FAILED(m_engine->AddNamedItem(u"Application", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE))) return false;

  const CString binary = CString::FromUtf8(Bramkit::SystemInformation::getBinaryPath());
  const CString tlb = binary + u"/" + kelmot::automation::kTypeLibFile;
  ole::ComPtr<ITypeLib> lib;
  // Each step runs only if the one before succeeded, so the message shows the code of the first
  // failure. The libraries are added before the parse because the script may use the names they
  // define.
  HRESULT hr = LoadTypeLib(tlb, lib.out());
  if (SUCCEEDED(hr)) hr = RegisterTypeLib(lib.get(), tlb, nullptr);
  if (SUCCEEDED(hr))
    hr = m_engine->AddTypeLib(kelmot::automation::kTypeLibId, kelmot::automation::kTypeLibMajor,
                              kelmot::automation::kTypeLibMinor, 0);
  if (FAILED(hr)) {
    CString message;
    message.Format(u"Adding the Kelmot TypeLib to the script failed (hr 0x%08X)!\nRun as administrator:\n\"%s\\Kelmot.exe\" /Reg_only",
                   static_cast<unsigned>(hr), binary.GetString());
    show(message);
    return false;
  }
  const CString zebTlb = binary + u"/ZebCom.tlb";
  ole::ComPtr<ITypeLib> zebLib;
  hr = LoadTypeLib(zebTlb, zebLib.out());
  if (SUCCEEDED(hr)) hr = RegisterTypeLib(zebLib.get(), zebTlb, nullptr);
  if (SUCCEEDED(hr))
    hr = m_engine->AddTypeLib(zebcom::kLibraryId, Bramkit::Version::getUUIDVersion(), Bramkit::Version::getUUIDRevision(), 0);
  if (FAILED(hr)) {
    CString message;
    message.Format(u"Adding the ZebCom TypeLib to the script failed (hr 0x%08X)!\nRun as administrator:\nregsvr32.exe \"%s\\ZebCom.dll\"",
                   static_cast<unsigned>(hr), binary.GetString());
    show(message);
    return false;
  }

  // While this is set, `OnScriptError` keeps the message instead of showing it: the caller first
  // checks whether a single file is to blame, which is then named with its own line.
  m_holdParseError = true;
  const HRESULT parsed = m_parser->ParseScriptText(text, nullptr, nullptr, nullptr, 0, 0,
                                                   SCRIPTTEXT_ISVISIBLE | SCRIPTTEXT_ISPERSISTENT, nullptr, nullptr);
  m_holdParseError = false;
  if (FAILED(parsed)) {
    m_parseFailed = true;
    m_engine->SetScriptState(SCRIPTSTATE_INITIALIZED);
    return false;
  }
  // Connecting runs the script's global code, so its errors reach `OnScriptError` here, with the
  // hold already lifted, and are reported at once.
  if (FAILED(m_engine->SetScriptState(SCRIPTSTATE_CONNECTED))) {
    m_engine->SetScriptState(SCRIPTSTATE_INITIALIZED);
    return false;
  }
  return true;
}

// Fills two parallel lists: `names[i]` belongs to `ids[i]`. Without `all`, only named functions
// without parameters are taken, as `invoke` passes such a macro no arguments; with `all`, a
// function whose name cannot be read is entered as an empty string. Both lists are emptied first,
// so a failure leaves no old names.
bool MacroHost::collectNames(bool all, std::vector<CString>& names, std::vector<DISPID>& ids) {
  names.clear();
  ids.clear();
  ole::ComPtr<IDispatch> script;
  if (!m_engine || FAILED(m_engine->GetScriptDispatch(nullptr, script.out())) || !script) return false;
  UINT count = 0;
  script->GetTypeInfoCount(&count);
  for (UINT t = 0; t < count; ++t) {
    ole::ComPtr<ITypeInfo> info;
    if (FAILED(script->GetTypeInfo(t, 0, info.out())) || !info) continue;
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)) || !attr) continue;
    for (UINT f = 0; f < attr->cFuncs; ++f) {
      FUNCDESC* desc = nullptr;
      if (FAILED(info->GetFuncDesc(f, &desc)) || !desc) continue;
      BSTR name = nullptr;
      UINT got = 0;
      const bool named = SUCCEEDED(info->GetNames(desc->memid, &name, 1, &got)) && got == 1;
      if (all || (named && desc->cParams == 0)) {
        names.emplace_back(named ? CString(ole::bstrView(name)) : CString());
        ids.push_back(desc->memid);
      }
      SysFreeString(name);
      info->ReleaseFuncDesc(desc);
    }
    info->ReleaseTypeAttr(attr);
  }
  return true;
}

bool MacroHost::CollectMacroNames(std::vector<CString>& names, std::vector<DISPID>& ids) { return collectNames(false, names, ids); }
bool MacroHost::CollectAllMacroNames(std::vector<CString>& names, std::vector<DISPID>& ids) { return collectNames(true, names, ids); }

// The object's id is preferred; its path stands in when the class has no id attribute or the id is
// empty. A class not in `kTypeNames` gives two empty strings, and `invoke` still calls the macro
// with them.
void MacroHost::objectMacroArguments(ODBObject* object, CString& typeName, CString& idText) {
  typeName.Empty();
  idText.Empty();
  if (!object) return;
  const auto* entry = std::find_if(std::begin(kTypeNames), std::end(kTypeNames),
                                   [&](const TypeName& t) { return t.cls == object->getClassId(); });
  if (entry == std::end(kTypeNames)) return;
  typeName = entry->name;
  const orvadb::ClassMeta* meta = object->getClassMeta();
  const MString id = meta && meta->odxId ? orvadb::getText(object, meta->odxId) : MString();
  idText = id.empty() ? CString(object->getPath()) : CString(id);
}

// Needs a loaded engine; without one `collectNames` fails and nothing is shown. A null name opens
// the selection dialog for an ordinary macro, but for an object macro it ends in the message that
// the macro was not found.
bool MacroHost::invoke(bool objectMacro, ODBObject* object, LPCTSTR name) {
  std::vector<CString>& names = m_macroNames;
  std::vector<DISPID>& ids = m_macroIds;
  if (!collectNames(objectMacro, names, ids)) return false;
  CString chosen = name ? CString(name) : CString();
  if (!name && !objectMacro) {
    CSelectMacroDlg dlg(names, &m_frame);
    if (dlg.DoModal() != IDOK) return false;
    chosen = dlg.getChoice();
  }
  auto it = std::find(names.begin(), names.end(), chosen);
  // The list may hold empty entries for unnamed functions, so an empty choice is refused even
  // where it is found.
  if (it == names.end() || chosen.IsEmpty()) {
    CString text;
    if (objectMacro) text.Format(u"Macro \"%s\" could not be found!", chosen.GetString());
    else if (chosen.IsEmpty()) text = u"No macro was selected!";
    else text.Format(u"Macro \"%s\" could not be found in Macros.qym!", chosen.GetString());
    show(text);
    return false;
  }
  ole::ComPtr<IDispatch> script;
  if (FAILED(m_engine->GetScriptDispatch(nullptr, script.out())) || !script) return false;
  std::vector<COleVariant> args;
  if (objectMacro) {
    CString typeName, idText;
    objectMacroArguments(object, typeName, idText);
    args.emplace_back(std::u16string_view(typeName.GetString(), typeName.GetLength()));
    args.emplace_back(std::u16string_view(idText.GetString(), idText.GetLength()));
  }
  // Covers the call itself, not the dialog before it nor the global code run during loading.
  m_frame.m_macroRunning = true;
  COleVariant result;
  EXCEPINFO info;
  const HRESULT hr = ole::invokeById(script.get(), ids[static_cast<size_t>(it - names.begin())], DISPATCH_METHOD,
                                     std::move(args), &result, &info);
  m_frame.m_macroRunning = false;
  ClearExcepInfo(&info);
  return SUCCEEDED(hr);
}

bool MacroHost::InvokeMacro(LPCTSTR name) { return invoke(false, nullptr, name); }
bool MacroHost::InvokeObjectMacro(ODBObject* object, LPCTSTR name) { return invoke(true, object, name); }

// A skipped file makes the result false even if the macro ran: with three files and one broken, a
// macro from the other two is still called, and the caller gets false.
bool MacroHost::RunMacro(LPCTSTR name) {
  bool changed = false;
  const CString text = CollectMacroFiles(configFolder() + u"*.QYM", changed);
  ReleaseScriptEngine();
  CWaitCursor wait;
  m_scriptFailed = false;
  bool skipped = false;
  // An error the script's global code raised is already reported: don't go on to say its macro is missing.
  bool ran = CreateScriptEngineOfGoodFiles(text, skipped) && !m_scriptFailed && InvokeMacro(name);
  // Disconnects the script but keeps the engine loaded; it is let go at the next run or release.
  if (m_engine) m_engine->SetScriptState(SCRIPTSTATE_INITIALIZED);
  m_scriptFailed = m_scriptFailed || skipped;
  return ran && !m_scriptFailed;
}

bool MacroHost::RunObjectMacro(ODBObject* object, LPCTSTR name) {
  if (!object) return false;
  const DWORD ruleSet = authoringFromRegistry();
  // Without a rule set no object macro runs, and no message is shown. Number 3, for example, loads
  // the files of "Tamsin_Oker" first and then those lying directly in the rule-set folder above
  // it.
  if (ruleSet == 0) return false;
  const CString rules = configFolder() + kelmot::names::AuthoringRuleSets + u"/";
  bool changed = false;
  // Both reads append to the list, in the order in which the texts are joined; a leftover entry
  // from an earlier run would shift the mapped lines.
  m_runFiles.clear();
  CString text = ReadMacroFiles(rules + ruleSetFolderOf(ruleSet) + u"/*.QYM", changed);
  text += ReadMacroFiles(rules + u"*.QYM", changed);
  ReleaseScriptEngine();
  CWaitCursor wait;
  m_scriptFailed = false;
  bool skipped = false;
  bool ran = CreateScriptEngineOfGoodFiles(text, skipped) && InvokeObjectMacro(object, name);
  m_scriptFailed = m_scriptFailed || skipped;
  if (m_engine) {
    m_engine->SetScriptState(SCRIPTSTATE_CLOSED);
    m_engine->Close();
  }
  ReleaseScriptEngine();
  return ran && !m_scriptFailed;
}

// The names go to lists of their own, not those `invoke` uses, so `GetNextMacroName` works after
// the engine is gone and a run in between does not disturb it. When the listing fails the list is
// empty, and the next call returns false too.
bool MacroHost::GetFirstMacroName(CString& name) {
  bool changed = false;
  const CString text = CollectMacroFiles(configFolder() + u"*.QYM", changed);
  bool skipped = false;
  if (!m_engine) CreateScriptEngineOfGoodFiles(text, skipped);
  const bool ok = collectNames(false, m_listedNames, m_listedIds);
  m_listCursor = 0;
  ReleaseScriptEngine();
  name.Empty();
  if (!ok || m_listedNames.empty()) return false;
  name = m_listedNames[m_listCursor++];
  return true;
}

bool MacroHost::GetNextMacroName(CString& name) {
  name.Empty();
  if (m_listCursor >= m_listedNames.size()) return false;
  name = m_listedNames[m_listCursor++];
  return true;
}

// ---------------------------------------------------------------- the site

HRESULT MacroHost::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // `IUnknown` is answered through one fixed base, as COM compares these pointers to tell whether
  // two interfaces belong to the same object.
  if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) *object = static_cast<IActiveScriptSite*>(this);
  else if (riid == IID_IActiveScriptSiteWindow) *object = static_cast<IActiveScriptSiteWindow*>(this);
  else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT MacroHost::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo) {
  if (((mask & SCRIPTINFO_IUNKNOWN) && !item) || ((mask & SCRIPTINFO_ITYPEINFO) && !typeInfo)) return E_INVALIDARG;
  if (item) *item = nullptr;
  if (typeInfo) *typeInfo = nullptr;
  // Other names, and requests for type information alone, get success with null pointers.
  if (!name || CString(name).CompareNoCase(u"Application") != 0 || !(mask & SCRIPTINFO_IUNKNOWN)) return S_OK;
  CKelmixApp* app = kelmixApp();
  CKelmotODXAppProxy* proxy = app ? app->m_appProxy : nullptr;
  if (!proxy) {
    proxy = new CKelmotODXAppProxy;  // registers itself with the application
    // Remembered as owned so that `ReleaseScriptEngine` lets it go together with the engine; a
    // proxy found in the application is used without being recorded here.
    m_ownProxy = proxy;
  }
  *item = proxy->GetIDispatch(TRUE);
  return S_OK;
}

// The engine calls this for errors in parsing, global code and macro calls alike. Returning `S_OK`
// tells it that the error has been dealt with.
HRESULT MacroHost::OnScriptError(IActiveScriptError* error) {
  if (!error) return S_OK;
  m_scriptFailed = true;
  EXCEPINFO info;
  error->GetExceptionInfo(&info);
  // Some error sources fill in their texts only on request; without this call the description
  // could be empty.
  if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  DWORD context = 0;
  ULONG line = 0;
  LONG column = 0;
  error->GetSourcePosition(&context, &line, &column);
  m_errorLine = line;
  std::string file;
  int fileLine = 0;
  locateMacroLine(m_runFiles, line, file, fileLine, m_fileParsedAlone);
  // An error reported at the end of the input, such as a missing End Sub, would otherwise point at
  // the empty lines closing the file.
  if (m_fileParsedAlone >= 0) fileLine = std::min(fileLine, m_linesWithText);
  const CString path = CString::FromUtf8(file);
  CString text;
  // A no-break space after "Line:": a long path wraps the line, never its number apart.
  if (info.scode == E_ABORT) {
    text.Format(u"Script stopped! (%s Line:\u00A0%d)", path.GetString(), fileLine);
  } else {
    text.Format(u"Error: %d - Scode: 0x%08X (%s Line:\u00A0%d)\n%s\nSrc: %s\n", static_cast<int>(info.wCode),
                static_cast<unsigned>(info.scode), path.GetString(), fileLine,
                CString(ole::bstrView(info.bstrDescription)).GetString(), CString(ole::bstrView(info.bstrSource)).GetString());
  }
  // Has to wait until here, since the message is built from the strings this frees.
  ClearExcepInfo(&info);
  if (m_holdParseError) m_heldParseError = text;
  else showScriptError(text);
  return S_OK;
}

// The window serves as owner for boxes the engine shows; while the frame has none, the call fails.
HRESULT MacroHost::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = m_frame.GetSafeHwnd();
  return *window ? S_OK : E_FAIL;
}

// The engine calls this around its own modal boxes, so that the application's modeless windows are
// disabled and enabled along with them.
HRESULT MacroHost::EnableModeless(BOOL enable) {
  CWinApp* app = AfxGetApp();
  if (!app) return E_FAIL;
  app->EnableModeless(enable);
  return S_OK;
}
