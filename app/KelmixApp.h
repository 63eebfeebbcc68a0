// Kelmot's application object: start-up, the command line's switches, the document templates,
// the automation server, the tools menu, the restart at exit and the application's commands.
#pragma once

#include <string>
#include <vector>

#include "app/KelmixCommandLineInfo.h"
#include "platform/mfc/afxdisp.h"
#include "platform/mfc/afxdocview.h"
#include "platform/pavlet/custommenu.h"

class CKelEdiXDoc;
namespace Settara {
class CfxJqvConfig;
}
class CDynamicMultiDocTemplate;
class CKelmotODXAppProxy;
class CMainFrame;

class CKelmixApp : public CWinApp {
 public:
  CKelmixApp();
  ~CKelmixApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  LRESULT ProcessWndProcException(void* pException, const MSG* pMsg) override;
  BOOL ProcessMessageFilter(int code, LPMSG lpMsg) override;

  bool isRunningHidden() const { return m_nCmdShow == SW_HIDE; }
  static CString getHelpTopicPath(LPCTSTR topic);
  static void showHelpTopic(LPCTSTR topic);
  CString getOdx201EditionPath() const;
  // The rule set's picture "Image.bmp" (160 x 40) for rule sets 1 to 4; null otherwise.
  HBITMAP loadRuleSetImage() const;
  CMainFrame* mainFrame() const;
  // Whether a document of either template has this database open: the same canonical path,
  // or the same text ignoring case.
  bool isDatabaseOpen(LPCTSTR path) const;
  using CWinApp::OpenDocumentFile;
  // The application's own open: the already-open message, the requested view and browser
  // mode; addToRecent false keeps the file off the recent-file list.
  virtual CDocument* OpenDocumentFile(LPCTSTR path, bool readOnly, bool addToRecent = true);
  // After an open: the remembered element, found again in the Data Navigator, gets the focus.
  static void focusRememberedElement(CKelEdiXDoc* doc);

  // ---- the application's database commands
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  // Drops the entries of files that no longer exist from the recent-file list.
  void pruneRecentFileList();
  // Puts the temporary databases that killed runs left with unsaved edits (a recovery copy beside
  // them) on the recent files, where the start page and File > Recent File name them for their
  // work to be restored.
  void offerLeftoverTemporaryDatabases();
  // File mode: asks for the path (or takes the preset one), replaces an existing file only
  // once the new database is open; null when nothing was created.
  CDocument* newDatabaseFile();
  // Project mode: "<projects>/<name>/db/<name>.qyd" of a new project, opened unless doNotOpen;
  // false (path empty) for a refused name, an existing project or a failure of the projects.
  bool createProjectDatabase(CString& path, LPCTSTR name, bool doNotOpen);
  // A new database (at dbPath, or a temporary one) with the ODX and PDX files imported.
  CDocument* importIntoNewDatabase(const std::vector<CString>& files, bool readOnly, LPCTSTR dbPath = nullptr);
  static CString makeTempDatabasePath();
  // The text of a prompt nobody sees: to the error stream and to the output area.
  static void reportUnshown(const CString& text);
  // The projects folder in project mode, else the user's profile folder.
  CString getDatabaseFolder() const;
  // The first entry of the recent-file list; empty without one.
  CString getMostRecentFile() const;
  bool findRecentAccessEntry(LPCTSTR path, CString& expertViewPath, CString& atom, CString& ecuViewPath) const;
  // Whether a document of either template is open.
  bool hasOpenDocuments() const;
  // Every document of both templates.
  std::vector<CKelEdiXDoc*> openDocuments() const;
  // The status the process ends with.
  int exitCode() const { return m_exitCode; }

  // Members other parts of the program read and set.
  void* m_objectMacroCallback = nullptr;
  COleTemplateServer m_server;
  int m_requestedView = -1;
  CKelmotODXAppProxy* m_appProxy = nullptr;
  short m_overwriteWithoutAsking = 0;
  CString m_presetNewDatabase;
  CDynamicMultiDocTemplate* m_expertViewTemplate = nullptr;
  CDynamicMultiDocTemplate* m_ecuViewTemplate = nullptr;
  CString m_userProfileFolder;
  bool m_createOnOpen = false;
  bool m_startedEmbedded = false;
  CCustomMenu m_customMenu;
  CMap<UINT, UINT, COMMAND_STRUCT, COMMAND_STRUCT> m_toolCommands;
  bool m_readOnlyOpen = false;
  CString m_restartCommand;
  Settara::CfxJqvConfig* m_productConfig = nullptr;
  int m_startAction = -1;
  CString m_macroName;

 protected:
  afx_msg void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI);
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnBrowseDatabase();
  afx_msg void OnFileClose();
  afx_msg void OnAppAbout();
  afx_msg void OnHelp();
  afx_msg void OnQuickstart();
  afx_msg void OnSupport();
  afx_msg void OnCustomTool(UINT nID);
  // The open and browse commands: the open dialog, then the application's open.
  void openWithDialog(bool readOnly);
  DECLARE_MESSAGE_MAP()

 private:
  // A start-up failure: its message (to standard error when nobody can answer a box).
  BOOL failStartup(LPCTSTR text, UINT type);
  void setupCrashReport(LPCTSTR appName, const CString& programFolder, int language);
  void readToolsMenu();
  bool registerAutomationServer();
  // The Expert-View and ECU-View templates of the database document.
  void createDocumentTemplates();
  // What the database hub reaches of the shell.
  void installHubServices();
  // The checker configuration's rule-set folder from the selected rule set.
  void applyCheckerRuleSetFolder();
  bool m_embeddedSwitch = false;
  bool m_crashReporterInstalled = false;
  int m_exitCode = 0;
  HACCEL m_accelerators = nullptr;
};

CKelmixApp* kelmixApp();

// The folder of the running program.
CString programFolder();
// Starts a program detached from an argument vector, never through a shell; a first argument
// without a folder is looked up in the program folder first.
bool startProgram(const std::vector<std::u16string>& args);
// Whether startProgram would find that program as a file it may run.
bool canStartProgram(const std::u16string& program);
// Splits a command line by the Windows quoting rules and starts it.
bool startCommandLine(const CString& commandLine);
// Opens a document with the desktop's handler.
bool openWithDesktop(const CString& path);
