/*
 * Runs the application from its command line to its exit code. InitInstance reads the switches,
 * sets up OLE, profile, templates and main frame, connects the other modules through
 * installHubServices, and then runs a macro, a start action or the framework's shell command,
 * shown or hidden. Failures set m_exitCode, which ExitInstance returns after stopping the
 * automation endpoint and starting a requested restart command. Helpers for starting programs,
 * help topics, the tools menu and registration complete it; much of the code reaches the
 * application and its frame through kelmixApp() and mainFrame(), and either may be null.
 */
#include "app/KelmixApp.h"

#include "dialogs/dataobjects/DataObjectPages.h"
#include "dialogs/services/ServicePages.h"
#include "ecuview/EcuViewPages.h"
#include "navigators/CheckerRuleSource.h"
#include "platform/orvadb/check/checker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>

#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewFrame.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/FramePlacement.h"
#include "app/DynamicMultiDocTemplate.h"
#include "appconfig/AutomationIds.h"
#include "appconfig/KelmixPaths.h"
#include "app/KelmotODXAppProxy.h"
#include "app/AutomationEndpoint.h"
#include "app/MainFrame.h"
#include "app/ShellServices.h"
#include "dialogs/services/InterpretationTest.h"
#include "dialogs/services/MultipleEcuJobSpecDialog.h"
#include "dialogs/admin/AdminDialogsInstall.h"
#include "dialogs/flash/FlashDialogs.h"
#include "dialogs/layers/LayerDialogs.h"
#include "expertview/ExpertViewDialogs.h"
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "navigators/ElementImages.h"
#include "navigators/EmptyDialog.h"
#include "appconfig/profilenames.h"
#include "hub/OutputView.h"
#include "app/resources/resource.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"
#include "appconfig/settings.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/crashrpt/CrashRpt.h"
#include "platform/ole/typelib.h"
#include "platform/pavlet/stdboxes.h"
#include "platform/pellacor/SdgInformation.h"
#include "platform/pellacor/WizardScripts.h"
#include "platform/settara/ProductConfig.h"
#include "platform/win32/cmdline.h"

using namespace kelmot::res;

namespace {

// The offscreen and minimal platforms show no window: a prompt there would wait for ever.
bool hasVisibleDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

// Without a visible display every prompt takes its safe default; its text goes to the error
// stream and to the output area, so that the one who started the run reads it.
void answerPromptsHidden() {
  AfxSetPromptMode(AfxPromptMode::Hidden);
  AfxSetHiddenOutput(&CKelmixApp::reportUnshown);
}

constexpr const char16_t* kDefaultHelpTopic = u"Kelmot.chm::/Html/Kelmot.html";
constexpr const char16_t* kTutorialTopic = u"ExampleProject.chm::/Html/ExampleProject.html";
constexpr const char16_t* kVersion = u"9.8";
constexpr const char16_t* kBuildVersion = u"0";
// The maker's addresses for the crash reporter; settings of the program.
constexpr const char16_t* kDefaultCrashRecipient = u"crashreports@jqv.example";
constexpr const char16_t* kPrivacyPolicyEn = u"https://www.jqv.example/en/privacy";
constexpr const char16_t* kPrivacyPolicyDe = u"https://www.jqv.example/de/datenschutz";

// The program's version as crash reports and the About box name it.
CString programVersion() {
  CString version;
  version.Format(u"%s.%s", kVersion, kBuildVersion);
  return version;
}

// The result owns its bytes; a c_str() taken from it lasts only to the end of the full expression.
std::string utf8(const CString& s) { return s.ToUtf8(); }

// The wizards' callbacks. Both reach the main frame of the moment: a wizard runs only while there is one.
bool runObjectMacroCallback(ODBObject* object, LPCTSTR macroName, int) {
  CKelmixApp* app = kelmixApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  return frame && frame->RunObjectMacro(object, macroName);
}

// The window shows the active document's description object, whatever object the wizard names.
void showElementPropertiesCallback(ODBObject*) {
  CKelmixApp* app = kelmixApp();
  if (CMainFrame* frame = app ? app->mainFrame() : nullptr) frame->SendMessage(WM_COMMAND, ID_SHOW_ELEMENT_PROPERTIES, 0);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKelmixApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_BROWSE, OnBrowseDatabase)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_UPDATE_COMMAND_UI(ID_FILE_NEW, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateAlwaysEnabled)
  ON_UPDATE_COMMAND_UI(ID_FILE_BROWSE, OnUpdateAlwaysEnabled)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_HELP_KELMOT, OnHelp)
  ON_COMMAND(ID_HELP_KELMOT2, OnHelp)
  ON_COMMAND(ID_TUTORIAL, OnQuickstart)
  ON_COMMAND(ID_SUPPORT, OnSupport)
  ON_COMMAND_RANGE(ID_CUSTOM_TOOL_FIRST, ID_CUSTOM_TOOL_LAST, OnCustomTool)
END_MESSAGE_MAP()

CKelmixApp* kelmixApp() { return dynamic_cast<CKelmixApp*>(AfxGetApp()); }

CString programFolder() {
  // Qt knows the folder of the executable only once its application object exists; before that the
  // installation path stands in.
  if (QCoreApplication::instance())
    return CString::FromUtf8(QCoreApplication::applicationDirPath().toStdString());
  return CString::FromUtf8(Bramkit::SystemInformation::getInstallationPath());
}

namespace {
// A bare name is looked for beside this program, first as given, then without ".exe": "Viewer.exe"
// tries Viewer.exe, then Viewer. If neither is an executable file the name is returned unchanged.
// A name with a path is never moved to another folder; at most it loses its ".exe".
QString resolveProgram(const std::u16string& name) {
  QString program = QString::fromStdU16String(name);
  if (!program.contains(u'/') && !program.contains(u'\\')) {
    QDir dir(QString::fromUtf16(programFolder().GetString()));
    QString here = dir.filePath(program);
    QString bare = program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) ? dir.filePath(program.chopped(4)) : here;
    if (QFileInfo(here).isExecutable() && QFileInfo(here).isFile())
      program = here;
    else if (QFileInfo(bare).isExecutable() && QFileInfo(bare).isFile())
      program = bare;
  } else if (!QFileInfo(program).isFile() && program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
    // Reached when the path as given names no file, so an existing file ending in .exe keeps its
    // name.
    program.chop(4);
  }
  return program;
}
}  // namespace

bool canStartProgram(const std::u16string& program) {
  const QFileInfo file(resolveProgram(program));
  // The resolved name must be an existing executable file. The search path is not consulted, so a
  // bare name counts only when it is found beside the program or in the current folder.
  return !program.empty() && file.isFile() && file.isExecutable();
}

// The first element is the program and the others its arguments. Each is passed on separately, so
// one with spaces needs no quoting. The process is detached and outlives this program; true says
// that it was started, not how it ended.
bool startProgram(const std::vector<std::u16string>& args) {
  if (args.empty() || args.front().empty()) return false;
  const QString program = resolveProgram(args.front());
  QStringList rest;
  for (size_t i = 1; i < args.size(); ++i) rest << QString::fromStdU16String(args[i]);
  return QProcess::startDetached(program, rest);
}

bool startCommandLine(const CString& commandLine) {
  return startProgram(win32::splitCommandLine(std::u16string_view(commandLine.GetString(), commandLine.GetLength())));
}

bool openWithDesktop(const CString& path) {
  // fromLocalFile escapes characters such as # and %, which would be read as parts of an address
  // if the path were parsed as one.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf16(path.GetString())));
}

CKelmixApp::CKelmixApp() : CWinApp(u"JQV Kelmot") {
  ScriptEngine.setCallbacks(runObjectMacroCallback, showElementPropertiesCallback);
  // A function is handed over instead of a folder, because the author can change the rule set
  // later. The sets 1 to 4 have a folder; any other number gives an empty string.
  CSdgInformation::setRuleSetFolder([] {
    const int set = getAuthoring();
    return set >= 1 && set <= 4 ? getRuleSetFolder(set) : CString();
  });
  // Must follow setCallbacks, which gives the script engine the function read back here.
  m_objectMacroCallback = reinterpret_cast<void*>(ScriptEngine.runObjectMacroCallback());
  m_userProfileFolder = CString::FromUtf8(QDir::homePath().toStdString());
  // Falls back on the environment when Qt reports no home folder. The test for null is needed,
  // since a string cannot be made from a null pointer.
  if (m_userProfileFolder.IsEmpty()) m_userProfileFolder = CString::FromUtf8(std::getenv("HOME") ? std::getenv("HOME") : "");
}

// An application object still registered (a client that never let go of it) goes with the
// application, so that it never calls or unregisters from an application that no longer exists.
CKelmixApp::~CKelmixApp() {
  // The member is cleared before the proxy is deleted, so nothing that runs during its destruction
  // finds the old pointer through the application.
  if (CKelmotODXAppProxy* proxy = std::exchange(m_appProxy, nullptr)) {
    proxy->forgetApplication();
    delete proxy;
  }
}

// Null while there is no main window, and also when the main window is of another class; callers
// have to test the result.
CMainFrame* CKelmixApp::mainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

// Always returns FALSE, so that InitInstance can report and leave in one statement. The exit code
// is set here because ExitInstance returns m_exitCode. Under the embedding switch the text goes to
// the error stream, since a box in a hidden program could not be answered.
BOOL CKelmixApp::failStartup(LPCTSTR text, UINT type) {
  m_exitCode = 1;
  if (m_embeddedSwitch) {
    std::fprintf(stderr, "%s\n", utf8(text).c_str());
  } else {
    AfxMessageBox(text, type);
  }
  return FALSE;
}

void CKelmixApp::setupCrashReport(LPCTSTR appName, const CString& folder, int language) {
  CR_INSTALL_INFO info;
  info.pszAppName = appName;
  info.pszAppVersion = programVersion().GetString();
  const Settara::CfxInstallationConfig* installation = Settara::getInstallationConfig();
  std::u16string recipient = installation ? installation->getCrashReportRecipient() : std::u16string();
  // A recipient in the installation's configuration takes precedence over the built-in one.
  info.pszEmailTo = recipient.empty() ? kDefaultCrashRecipient : recipient;
  info.pszEmailSubject = u"CrashReport: " + info.pszAppName + u" (" + info.pszAppVersion + u")";
  // In CrashRpt a negative priority excludes a way of delivery, which leaves the third one.
  info.uPriorities[0] = CR_NEGATIVE_PRIORITY;
  info.uPriorities[1] = CR_NEGATIVE_PRIORITY;
  info.uPriorities[2] = 1;
  info.dwFlags = 0xC05FFF;
  const Settara::CfxCrashRptConfig* crash = Settara::getCrashRptConfig();
  info.uMiniDumpType = crash ? crash->getMinidumpType() : 0;
  // 1031 is the Windows language id for German, and any other value gets the English page.
  // InitInstance passes 1033, which also selects crashrpt_lang.ini below; 1031 would select
  // crashrpt_lang_DE.ini, and 0 would leave the language file unset.
  info.pszPrivacyPolicyURL = language == 1031 ? kPrivacyPolicyDe : kPrivacyPolicyEn;
  info.pszHelpLink = (u"mk:@MSITStore:" + folder + u"\\CrashRpt.chm::/Html/CrashReport.html").GetString();
  if (language != 0) info.pszLangFilePath = (folder + u"\\crashrpt_lang" + (language == 1031 ? u"_DE" : u"") + u".ini").GetString();
  // The program goes on without a reporter when this fails. m_crashReporterInstalled then stays
  // false, and ExitInstance does not uninstall what was never installed.
  if (crInstall(&info) != 0) {
    char16_t error[512];
    crGetLastErrorMsg(error, 512);
    return;
  }
  m_crashReporterInstalled = true;
  crAddScreenshot2(CR_AS_PROCESS_WINDOWS | CR_AS_USE_JPEG_FORMAT | CR_AS_ALLOW_DELETE, 95);
  crAddProperty(u"BuildPlatform", u"64-bit");
}

// The order of the steps matters, as the notes below say. FALSE ends the program without a message
// loop, for failures and equally for runs that are finished, such as registration; m_exitCode
// tells the two apart.
BOOL CKelmixApp::InitInstance() {
  // A script of a test answers for itself.
  if (QGuiApplication::instance() && !hasVisibleDisplay() && AfxGetPromptMode() == AfxPromptMode::Normal)
    answerPromptsHidden();
  // Whether a box could be answered at all: only the embedding switch hides the program.
  for (const CString& a : m_arguments)
    if (a.GetLength() > 1 && (a[0] == u'/' || a[0] == u'-') && a.Mid(1).CompareNoCase(u"Embedding") == 0) m_embeddedSwitch = true;

  // The library's boxes (About) read the program's version from here.
  if (QCoreApplication::instance()) QCoreApplication::setApplicationVersion(QString::fromUtf16(programVersion().GetString()));

  // The crash reporter.
  setupCrashReport(u"Kelmot", programFolder(), 1033);

  // The product configuration.
  m_productConfig = Settara::getJqvConfig();
  if (!m_productConfig) return failStartup(u"Could not read the JQV Configuration.", MB_ICONEXCLAMATION);

  // The program's switches.
  CKelmixCommandLineInfo cmdInfo;
  // The command line is parsed twice: here for the program's own switches, further down for the
  // framework's, once the frame and the templates exist.
  ParseCommandLine(cmdInfo);
  CString value;
  // "TRUE" does not count as a command. Any other value is kept as a command line, which
  // ExitInstance starts when this instance ends.
  if (cmdInfo.Lookup(u"AppRestart", value) && value != u"TRUE") m_restartCommand = value;
  if (cmdInfo.Lookup(u"RUN", value)) m_macroName = value;
  const bool regOnly = cmdInfo.Lookup(u"Reg_only", value);
  cmdInfo.Lookup(u"Profiler", value);
  const bool hasStart = cmdInfo.Lookup(u"START", value);
  if (hasStart) m_startAction = parseStartAction(value);
  const bool hasRun = cmdInfo.Lookup(u"RUN", value);

  // OLE and the rich edit control.
  if (!AfxOleInit()) return failStartup(AfxFindStringResource(IDS_OLE_INIT_FAILED), MB_OK);
  if (!AfxInitRichEdit2()) return failStartup(AfxFindStringResource(IDS_RICHEDIT_FAILED), MB_ICONEXCLAMATION);

  // Profile and accelerators.
  AfxEnableControlContainer();
  // Has to come before LoadStdProfileSettings, which reads the recent files, here up to nine, from
  // the place set by this key.
  SetRegistryKey(u"Corvane\\JQV9");
  m_accelerators = ::LoadAccelerators(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_EXPERTVIEW));
  LoadStdProfileSettings(9);
  // A file gone since the last run (a temporary database, say) is not offered again.
  pruneRecentFileList();
  offerLeftoverTemporaryDatabases();

  // The two templates of the database document; a client's creation request opens an
  // Expert-View document, one client per running instance.
  createDocumentTemplates();
  m_server.ConnectTemplate(kelmot::automation::kDocumentClassId, m_expertViewTemplate, TRUE);

  // The main frame.
  auto* frame = new CMainFrame;
  // Set before LoadFrame so that code running while the frame is being created can already find it
  // through mainFrame().
  m_pMainWnd = frame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    m_exitCode = 1;
    // The frame is not deleted here: a framework frame window deletes itself when its creation
    // fails or its window is destroyed.
    m_pMainWnd = nullptr;
    return FALSE;
  }
  AfxSetMainWnd(frame);
  EnableShellOpen();
  // Installed before a document can be opened from the command line, because documents and views
  // call these services.
  installHubServices();

  // The framework's own reading of the command line.
  CCommandLineInfo stdInfo;
  ParseCommandLine(stdInfo);
  // Must come before the endpoint starts, since createServed gives out objects of registered
  // factories only.
  if (stdInfo.m_bRunEmbedded || stdInfo.m_bRunAutomated) COleObjectFactory::RegisterAll();
  // The client that started this hidden run reaches its objects through the endpoint.
  if (stdInfo.m_bRunEmbedded && !regOnly) {
    CString why;
    if (!startAutomationEndpoint(why)) return failStartup(why, MB_OK);
  }

  // Registration only.
  if (regOnly) registerAutomationServer();

  // No file named: no empty document either.
  if (stdInfo.m_strFileName.IsEmpty()) stdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;

  // The checker's rule-set folder.
  applyCheckerRuleSetFolder();

  // The rule panes.
  frame->updateRuleSetPane();
  frame->updateUserClassPane();
  frame->updateOemRulesPane();
  frame->updateOdxRSPane();

  // A macro, or the shell command.
  if (hasRun) {
    // RUN wins over both START and a file on the command line. With START alone the shell command
    // is left out too, and the action waits until the window is shown. A macro that fails sets the
    // exit code but does not stop the start.
    if (!frame->RunMacro(m_macroName)) m_exitCode = 1;
  } else if (!hasStart) {
    // The document's open road says nothing of a missing file: the start says it, then ends.
    if (stdInfo.m_nShellCommand == CCommandLineInfo::FileOpen &&
        !QFileInfo::exists(QString::fromUtf16(stdInfo.m_strFileName.GetString()))) {
      CString text;
      text.Format(u"%s\nFile not found.", stdInfo.m_strFileName.GetString());
      return failStartup(text, MB_ICONEXCLAMATION);
    }
    // An ODX file or PDX package named on the command line is imported into a new database.
    const int32_t kind = stdInfo.m_nShellCommand == CCommandLineInfo::FileOpen
                             ? Bramkit::FileTool::getFileType(utf8(stdInfo.m_strFileName))
                             : Bramkit::FileTool::TypeUnknown;
    // The file type is asked for FileOpen only. Any other command has TypeUnknown and goes to
    // ProcessShellCommand, as does a file that is neither ODX nor PDX, such as a database.
    if (kind == Bramkit::FileTool::TypeOdx || kind == Bramkit::FileTool::TypePdx) {
      if (!importIntoNewDatabase({stdInfo.m_strFileName}, false)) {
        m_exitCode = 1;
        return FALSE;
      }
    } else if (!ProcessShellCommand(stdInfo)) {
      m_exitCode = 1;
      return FALSE;
    }
  }

  // The default rule sets.
  {
    // Trailing separators are cut so that joining with "/" does not double them: "/data/kelmot//"
    // becomes "/data/kelmot". A path of one character, the root, is kept.
    std::string config = Bramkit::SystemInformation::getConfigPath(), defaults = Bramkit::SystemInformation::getDefaultConfigPath();
    while (config.size() > 1 && (config.back() == '/' || config.back() == '\\')) config.pop_back();
    while (defaults.size() > 1 && (defaults.back() == '/' || defaults.back() == '\\')) defaults.pop_back();
    // Copies only what is missing, so rule sets already in the configuration folder are not
    // replaced by the defaults.
    Bramkit::FileTool::copyDirectoryIfMissing(config + "/" + utf8(kelmot::names::AuthoringRuleSets),
                                              defaults + "/" + utf8(kelmot::names::AuthoringRuleSets));
  }

  // The tools menu, read hidden.
  const int showCmd = m_nCmdShow;
  m_nCmdShow = SW_HIDE;
  readToolsMenu();

  // Show, or stay hidden for the automation client.
  if (!stdInfo.m_bRunEmbedded && !regOnly) {
    // Uses the value saved before m_nCmdShow was set to SW_HIDE; the member itself would keep the
    // window hidden.
    frame->restoreWindowPlacement(showCmd);
    m_nCmdShow = showCmd;
    // A placement restored as minimized is shown maximized, so the program does not start as an
    // icon.
    if (frame->IsIconic()) frame->ShowWindow(SW_SHOWMAXIMIZED);
    // A database named on the command line got its frame before the main window had its size.
    for (int i = 0; CMDIChildWnd* child = frame->GetMDIChild(i); ++i) keepFrameInMdiArea(child);
    frame->UpdateWindow();
    frame->DragAcceptFiles();
  } else {
    HideApplication();
    frame->restoreWindowPlacement(SW_HIDE);
    frame->ShowWindow(SW_HIDE);
    m_startedEmbedded = true;
    if (regOnly) {
      // Registration is complete at this point; FALSE with exit code 0 reports a normal end
      // without entering the message loop.
      m_exitCode = 0;
      return FALSE;
    }
  }

  // Title and start action.
  if (!stdInfo.m_bRunEmbedded) {
    frame->updateFrameTitle();
    if (hasStart) frame->runStartAction();
  }
  // A macro run without a screen ends the program when the macro has ended.
  if (hasRun && QCoreApplication::instance() && !hasVisibleDisplay()) {
    frame->DestroyWindow();
    // The destroyed frame has deleted itself, so both records of the main window are cleared
    // before ExitInstance and the services can look at them.
    m_pMainWnd = nullptr;
    AfxSetMainWnd(nullptr);
    return FALSE;
  }
  return TRUE;
}

void CKelmixApp::createDocumentTemplates() {
  // Both templates open the same document class and differ in frame and view. The name of the
  // frame's run-time class decides which opening order CDynamicMultiDocTemplate takes.
  // AddDocTemplate passes ownership to the framework, so the members are plain pointers for later
  // use and must not be deleted.
  m_expertViewTemplate = new CDynamicMultiDocTemplate(IDR_EXPERTVIEW, RUNTIME_CLASS(CKelEdiXDoc), RUNTIME_CLASS(CExpertViewFrame),
                                                      RUNTIME_CLASS(CEmptyDialog));
  AddDocTemplate(m_expertViewTemplate);
  m_ecuViewTemplate = new CDynamicMultiDocTemplate(IDR_ECUVIEW, RUNTIME_CLASS(CKelEdiXDoc), RUNTIME_CLASS(CEcuViewChildFrame),
                                                   RUNTIME_CLASS(CECUViewEmptyDlg));
  AddDocTemplate(m_ecuViewTemplate);
}

// Fills the function table through which other modules reach the application without including it.
// Each function looks up the application or frame at the time of the call and gives null, false or
// an empty value, or does nothing, when there is none.
void CKelmixApp::installHubServices() {
  // The element pages of services, messages, variables and functional classes.
  registerServicePages();
  // The element pages of the data objects.
  registerDataObjectPages();
  // The task pages of the ECU view.
  registerEcuViewPages();
  DbHubServices& services = dbHubServices();
  // Looked up at every call instead of being captured as a pointer, which would dangle once the
  // frame has been destroyed.
  auto frame = []() -> CMainFrame* {
    CKelmixApp* app = kelmixApp();
    return app ? app->mainFrame() : nullptr;
  };
  services.activeDocument = [frame]() -> CKelEdiXDoc* {
    CMainFrame* f = frame();
    CMDIChildWnd* child = f ? f->MDIGetActive() : nullptr;
    return child ? dynamic_cast<CKelEdiXDoc*>(child->GetActiveDocument()) : nullptr;
  };
  services.findRecentAccessEntry = [](const CString& path, RecentAccessPaths& paths) {
    return ::findRecentAccessEntry(path, paths.locationPath, paths.itemTreePath, paths.ecuViewPath);
  };
  services.showHelpTopic = [](const CString& topic) { showHelpTopic(topic); };
  services.setElementPropertiesAvailable = [frame](DbManager*, ODBObject* object) {
    // Without an object the class id is passed as -1.
    if (CMainFrame* f = frame()) f->setElementPropertiesAvailable(object ? static_cast<int>(object->getClassId()) : -1);
  };
  services.isRunningHidden = []() {
    CKelmixApp* app = kelmixApp();
    return app ? app->isRunningHidden() : false;
  };
  services.isCreateOnOpen = []() {
    CKelmixApp* app = kelmixApp();
    return app && app->m_createOnOpen;
  };
  services.isExplicitBrowserOpen = []() {
    CKelmixApp* app = kelmixApp();
    return app && app->m_readOnlyOpen;
  };
  services.expertViewTemplate = []() -> CDocTemplate* {
    CKelmixApp* app = kelmixApp();
    return app ? app->m_expertViewTemplate : nullptr;
  };
  services.ecuViewTemplate = []() -> CDocTemplate* {
    CKelmixApp* app = kelmixApp();
    return app ? app->m_ecuViewTemplate : nullptr;
  };
  services.isDatabaseOpen = [](const CString& path) {
    CKelmixApp* app = kelmixApp();
    return app && app->isDatabaseOpen(path);
  };
  services.createProjectDatabase = [](const CString& name, bool doNotOpen) {
    // createProjectDatabase fills this path; it stays empty when there is no application.
    CString path;
    if (CKelmixApp* app = kelmixApp()) app->createProjectDatabase(path, name, doNotOpen);
    return path;
  };
  services.hasOpenDocuments = []() {
    CKelmixApp* app = kelmixApp();
    return app && app->hasOpenDocuments();
  };
  services.outputView = [frame]() -> COutputView* {
    CMainFrame* f = frame();
    return f ? f->outputBar().getView() : nullptr;
  };
  services.descriptionView = [frame]() -> DbView* {
    CMainFrame* f = frame();
    return f ? f->descriptionView() : nullptr;
  };
  services.hideStartPage = [frame]() {
    if (CMainFrame* f = frame()) f->hideStartPage();
  };
  services.showStartPage = [frame]() {
    if (CMainFrame* f = frame()) f->showStartPage();
  };
  services.updateConsistencyPane = [frame](DbManager* manager) {
    if (CMainFrame* f = frame()) f->updateConsistencyPane(manager);
  };
  services.closeInterpretationTest = [frame]() {
    if (CMainFrame* f = frame()) f->closeInterpretationTest();
  };
  services.isMacroRunning = [frame]() {
    CMainFrame* f = frame();
    return f && f->isMacroRunning();
  };
  services.interpretTestPdu = [](ODBObject* layer, ODBObjectPtr element, const std::shared_ptr<JqvByteFieldImpl>& request,
                                 const std::shared_ptr<JqvByteFieldImpl>& response, DbManager* manager) {
    // The test runs in the first location found for the layer, with the layers collected from it.
    // Without a location false is returned and no test takes place.
    TestPduLocationList locations(layer);
    if (locations.locations.empty()) return false;
    collectLocationLayers(*locations.locations.front(), locations.layers);
    InterpretationTest test;
    test.InterpretTestPdu(std::move(element), &locations.layers, request, response, manager);
    return true;
  };
  installShellServices(frame);
  // The documentation dialogs: the description, role and doc-info SDG editors, the A-block and
  // additional audience pages.
  installAdminDialogs();
  installLayerDialogs();
  expertViewDialogs().editMultipleEcuJobSpec = editMultipleEcuJobSpecModal;
  expertViewDialogs().preselectLocation = runPreselectLocationDialog;
  installFlashDialogs();
}

void CKelmixApp::applyCheckerRuleSetFolder() {
  // A null application plays no part here: the checker configuration is shared by the program, and
  // CCustomCheckerDlg edits the same one by default. Call this again after the authoring rule set
  // has changed.
  getCheckerConfiguration()->setRuleSetFolder(MString(getRuleSetFolder(getAuthoring()).GetString()));
  installCheckerRuleSource();
}

// Writes the document server, all class factories and the type library to the registry. The result
// tells only whether the type library could be loaded.
bool CKelmixApp::registerAutomationServer() {
  m_server.UpdateRegistry(OAT_DISPATCH_OBJECT);
  COleObjectFactory::UpdateRegistryAll();
  CString progId;
  // Both numbers get at least two digits: version 3 and 1 gives ".03.01". The loop below then
  // enters the name without a version for the factory of the same class, so clients can use either
  // form.
  progId.Format(u"%s.%02d.%02d", kelmot::names::AppProgIDName, kelmot::names::AppProgIDMajor, kelmot::names::AppProgIDMinor);
  CLSID clsid{};
  if (SUCCEEDED(CLSIDFromProgID(progId, &clsid))) {
    for (COleObjectFactory* f : COleObjectFactory::GetFactories())
      if (f->GetClassID() == clsid) f->UpdateRegistry(kelmot::names::AppProgIDName);
  }
  CString tlb = programFolder() + u"/Kelmot.tlb";
  ITypeLib* lib = nullptr;
  if (SUCCEEDED(LoadTypeLib(tlb, &lib)) && lib) {
    RegisterTypeLib(lib, tlb, nullptr);
    // LoadTypeLib hands over a reference, which has to be given back once the library is
    // registered.
    lib->Release();
    return true;
  }
  return false;
}

void CKelmixApp::readToolsMenu() {
  CString path = CString::FromUtf8(Bramkit::SystemInformation::getConfigPath()) + u"/Kelmot.mnu";
  if (!QFileInfo::exists(QString::fromUtf16(path.GetString()))) return;
  // No entries means no menu: the menu bars stay as they are, just as when the file does not
  // exist.
  if (m_customMenu.AddCustomEntries(ID_CUSTOM_TOOL_FIRST, path, m_toolCommands) <= 0) return;
  if (CWnd* main = m_pMainWnd) {
    if (CMenu* bar = main->GetMenu()) {
      m_customMenu.AddCustomMenu(bar, 0);
      main->DrawMenuBar();
    }
  }
  // An MDI main window shows the menu of the active child's template, so the custom menu has to be
  // added there as well or it would vanish once a document opens.
  for (CMultiDocTemplate* t : {m_expertViewTemplate, m_ecuViewTemplate})
    if (t && t->m_hMenuShared) m_customMenu.AddCustomMenu(CMenu::FromHandle(t->m_hMenuShared), 0);
}

void CKelmixApp::OnCustomTool(UINT nID) {
  COMMAND_STRUCT entry;
  // The whole id range is routed here, including ids for which the menu file gave no entry; those
  // do nothing.
  if (!m_toolCommands.Lookup(nID, entry)) return;
  // A document is opened with the desktop's handler; a program is started with its parameters.
  QFileInfo info(QString::fromUtf16(entry.command.GetString()));
  if (info.isFile() && !info.isExecutable()) {
    openWithDesktop(entry.command);
    return;
  }
  std::vector<std::u16string> args{entry.command.GetString()};
  std::u16string params = entry.parameters.GetString();
  // The splitter expects a program name first, so "x" takes that place and is skipped below.
  // Parameters -a "b c" split into x, -a and b c, and the last two are passed on. The placeholder
  // also keeps begin() + 1 valid when there are no parameters.
  auto rest = win32::splitCommandLine(u"x " + params);
  args.insert(args.end(), rest.begin() + 1, rest.end());
  startProgram(args);
}

int CKelmixApp::ExitInstance() {
  freeElementImageLists();
  // Stopped before the base class cleans up, so that objects a client still holds are released
  // while the application is intact.
  stopAutomationEndpoint();
  // Started after the endpoint has stopped, so the new instance does not run beside one that still
  // serves a client.
  if (!m_restartCommand.IsEmpty()) startCommandLine(m_restartCommand);
  if (m_crashReporterInstalled) {
    if (crUninstall() != 0) {
      char16_t error[512];
      crGetLastErrorMsg(error, 512);
    }
    m_crashReporterInstalled = false;
  }
  CWinApp::ExitInstance();
  // The base class's result is dropped, so that failures recorded in m_exitCode during the start
  // reach the caller of the program.
  return m_exitCode;
}

// Passes the exception on instead of turning it into a message box. A bare throw needs an
// exception being handled, so this may be called only from within a catch block; otherwise the
// program terminates.
LRESULT CKelmixApp::ProcessWndProcException(void*, const MSG*) { throw; }

BOOL CKelmixApp::ProcessMessageFilter(int code, LPMSG lpMsg) {
  if (code < 0) CWinApp::ProcessMessageFilter(code, lpMsg);
  // The accelerators apply only while the main window itself is in front, so keys typed in another
  // top-level window, such as a dialog, are not taken as commands. TRUE below says that the
  // message has been used up.
  if (m_accelerators && m_pMainWnd && lpMsg && ::GetForegroundWindow() == m_pMainWnd->GetSafeHwnd()) {
    if (::TranslateAccelerator(m_pMainWnd->GetSafeHwnd(), m_accelerators, lpMsg)) return TRUE;
  }
  return CWinApp::ProcessMessageFilter(code, lpMsg);
}

// A null topic stands for the start page of the help, so showHelpTopic can be called without one.
CString CKelmixApp::getHelpTopicPath(LPCTSTR topic) { return topic ? CString(topic) : CString(kDefaultHelpTopic); }

void CKelmixApp::showHelpTopic(LPCTSTR topic) { showHelp(getHelpTopicPath(topic), true); }

// Empty when no configuration was read or it has no entry for this program; callers can test for
// that.
CString CKelmixApp::getOdx201EditionPath() const {
  if (!m_productConfig) return CString();
  const Settara::CfxProgramEntry* entry = m_productConfig->getProgramEntry(Settara::kOdx201Edition);
  return entry ? CString(entry->programPath.c_str()) : CString();
}

void CKelmixApp::reportUnshown(const CString& text) {
  // Written and flushed first, since this may run before the frame exists or shortly before the
  // program ends. The output area is added only when the frame has a window.
  std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
  std::fflush(stderr);
  CKelmixApp* app = kelmixApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  if (COutputView* out = frame && frame->GetSafeHwnd() ? frame->outputBar().getView() : nullptr)
    out->addLine(text, kOutputInfo);
}

// Null for a set outside 1 to 4 and when the image cannot be loaded. Otherwise the bitmap is
// scaled to 160 by 40 and belongs to the caller, who has to free it with DeleteObject.
HBITMAP CKelmixApp::loadRuleSetImage() const {
  int set = getAuthoring();
  if (set < 1 || set > 4) return nullptr;
  CString path = getRuleSetFolder(set) + u"/Image.bmp";
  return static_cast<HBITMAP>(::LoadImage(nullptr, path, IMAGE_BITMAP, 160, 40, LR_LOADFROMFILE));
}

void CKelmixApp::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
void CKelmixApp::OnAppAbout() { StdDlgAboutBox(u"About JQV Kelmot ", u"JQV Kelmot ", IDI_MAINFRAME, m_pMainWnd); }
void CKelmixApp::OnSupport() { StdDlgSupportBox(u"Support JQV Kelmot ", u"JQV Kelmot ", IDI_MAINFRAME, nullptr, m_pMainWnd); }
void CKelmixApp::OnHelp() { showHelp(kDefaultHelpTopic, true); }
void CKelmixApp::OnQuickstart() { showHelp(kTutorialTopic, true); }
