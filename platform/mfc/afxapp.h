// The application and its threads: CWinThread, CWinApp, the command line, the recent-file list
// and the profile over the registry store. Commands ids of the framework live here too.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxwin.h"

class CDocTemplate;
class CDocManager;
class CDocument;

// ---------------------------------------------------------------- framework command ids
constexpr UINT ID_FILE_NEW = 0xE100, ID_FILE_OPEN = 0xE101, ID_FILE_CLOSE = 0xE102,
               ID_FILE_SAVE = 0xE103, ID_FILE_SAVE_AS = 0xE104, ID_FILE_MRU_FILE1 = 0xE110,
               ID_FILE_MRU_FIRST = 0xE110, ID_FILE_MRU_LAST = 0xE11F,
               ID_FILE_MRU_FILE16 = 0xE11F, ID_APP_ABOUT = 0xE140, ID_APP_EXIT = 0xE141,
               ID_WINDOW_NEW = 0xE130, ID_WINDOW_ARRANGE = 0xE131, ID_WINDOW_CASCADE = 0xE132,
               ID_WINDOW_TILE_HORZ = 0xE133, ID_WINDOW_TILE_VERT = 0xE134,
               ID_WINDOW_SPLIT = 0xE135, ID_NEXT_PANE = 0xE150, ID_PREV_PANE = 0xE151,
               AFX_IDM_WINDOW_FIRST = 0xE130, AFX_IDM_WINDOW_LAST = 0xE13F, AFX_IDM_FIRST_MDICHILD = 0xFF00,
               ID_VIEW_TOOLBAR = 0xE800, ID_VIEW_STATUS_BAR = 0xE801, ID_SEPARATOR = 0,
               ID_INDICATOR_EXT = 0xE700, ID_INDICATOR_CAPS = 0xE701,
               ID_INDICATOR_NUM = 0xE702, ID_INDICATOR_SCRL = 0xE703,
               ID_INDICATOR_OVR = 0xE704, ID_INDICATOR_REC = 0xE705;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900, AFX_IDW_PANE_LAST = 0xE9FF,
               AFX_IDW_TOOLBAR = 0xE800, AFX_IDW_STATUS_BAR = 0xE801,
               AFX_IDW_DOCKBAR_TOP = 0xE81B, AFX_IDW_DOCKBAR_LEFT = 0xE81C,
               AFX_IDW_DOCKBAR_RIGHT = 0xE81D, AFX_IDW_DOCKBAR_BOTTOM = 0xE81E,
               AFX_IDW_DOCKBAR_FLOAT = 0xE81F;
constexpr UINT AFX_IDS_APP_TITLE = 0xE000, AFX_IDS_IDLEMESSAGE = 0xE001;
// Sent to frames and their bars on idle: update the command states now.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

#ifndef ON_COMMAND_EX_RANGE
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
  {AfxEntry_command, WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_THUNK_OF(return p->memberFxn(c.nID);), nullptr},
#endif

// ---------------------------------------------------------------- threads
typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  CWnd* m_pMainWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  DWORD m_nThreadID = 0;
  HANDLE m_hThread = nullptr;

  // A worker thread running m_pfnThreadProc; with CREATE_SUSPENDED it starts on ResumeThread.
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, void* = nullptr);
  DWORD ResumeThread();
  // Waits for the worker to end; the exit code (the procedure's result) or -1.
  DWORD Join();
  DWORD GetExitCode() const { return m_exitCode; }
  BOOL IsRunning() const { return m_running.load(); }

  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance();
  virtual int Run();
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }

 protected:
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;

 private:
  void start();
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  bool m_suspended = false;
  DWORD m_exitCode = static_cast<DWORD>(-1);
};

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr int THREAD_PRIORITY_NORMAL = 0;
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
CWinThread* AfxGetThread();
// Runs fn on the user-interface thread and waits for it (runs it at once on that thread).
void AfxRunOnUIThread(void (*fn)(void*), void* arg);

// ---------------------------------------------------------------- command line
class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
  int m_nShellCommand = FileNew;
  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  CString m_strFileName;
  virtual ~CCommandLineInfo() = default;
  // One argument: bFlag when it began with "/" or "-" (which is removed); bLast for the last.
  virtual void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast);
};

// ---------------------------------------------------------------- recent files
class CRecentFileList {
 public:
  CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                  int nMaxDispLen = 0);
  int GetSize() const { return m_nSize; }
  // Empty text for unused places.
  CString& operator[](int nIndex) { return m_arrNames[static_cast<size_t>(nIndex)]; }
  // Most recent first; a path already listed (ignoring case) moves to the top.
  virtual ~CRecentFileList() = default;
  virtual void Add(LPCTSTR lpszPathName);
  virtual void Remove(int nIndex);
  virtual void ReadList();
  virtual void WriteList();
  UINT m_nStart;
  CString m_strSectionName;
  CString m_strEntryFormat;

 private:
  int m_nSize;
  std::vector<CString> m_arrNames;
};

// ---------------------------------------------------------------- the application
class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;
  LPCTSTR m_pszProfileName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  CRecentFileList* m_pRecentFileList = nullptr;
  CDocManager* m_pDocManager = nullptr;
  // The arguments the entry point got (without the program's name).
  std::vector<CString> m_arguments;

  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override;
  // The Qt event loop, with OnIdle whenever it is about to wait.
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
  // Called with the exception a message handler let through; the layer's rule is to rethrow.
  virtual LRESULT ProcessWndProcException(void* pException, const MSG* pMsg);
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

  // Cursors: the program's own (cursor or icon resources), the system's by IDC_ and OCR_ id.
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
  HCURSOR LoadOEMCursor(UINT nIDCursor) const;

  // Profile: HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCTSTR lpszSection);
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  // *ppData is new[]-allocated for the caller, who delete[]s it.
  BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  void SaveStdProfileSettings();

  // Documents.
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
  virtual void AddToRecentFileList(LPCTSTR lpszPathName);
  BOOL SaveAllModified();
  void CloseAllDocuments(BOOL bEndSession);
  int GetOpenDocumentCount();

  // Shell.
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
  void EnableShellOpen() {}
  void RegisterShellFileTypes(BOOL = FALSE) {}
  void HideApplication();
  virtual void EnableModeless(BOOL bEnable);
  BOOL LoadStdProfileSettingsDone() const { return m_bProfileLoaded; }

  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg BOOL OnOpenRecentFile(UINT nID);
  afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
  afx_msg void OnAppExit();

  // The entry point's work: InitInstance, the loop, ExitInstance. Needs a QApplication.
  int RunApplication();

 protected:
  BOOL m_bProfileLoaded = FALSE;

  DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
LPCTSTR AfxGetAppName();
BOOL AfxOleInit();
BOOL AfxInitRichEdit2();
void AfxEnableControlContainer();
// Builds the QApplication and runs the one application object: the program's main().
int AfxWinMain(int argc, char** argv);
