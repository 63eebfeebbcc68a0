// The application object, threads, the command line, the recent-file list and the profile.
#include "platform/mfc/afxapp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSessionManager>
#include <QThread>

#include "platform/mfc/afxdisp.h"
#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxprompt.h"
#include "platform/win32/winreg.h"

namespace {
// Carries a program from main() to its exit code on top of Qt. AfxWinMain builds the QApplication
// and hands the arguments to the application object, which put itself in g_app when constructed;
// RunApplication then goes through InitInstance, the event loop and ExitInstance. Whenever the
// loop is about to wait, OnIdle refreshes command states and documents. Settings and the
// recent-file list share one registry root, so SetRegistryKey has to come before
// LoadStdProfileSettings. Workers use the base class of the application, and a thread-local
// pointer leads a running worker back to its own object.
CWinApp* g_app = nullptr;
// Set for the length of a worker's run and, on the main thread, by RunApplication; null on threads
// started by other means.
thread_local CWinThread* t_thread = nullptr;

// Reads in two steps, size first and then data. found tells a stored empty text from a missing
// value or one that is not REG_SZ, since the returned string is empty in all these cases.
CString regString(HKEY key, LPCTSTR entry, bool* found) {
  DWORD type = 0, size = 0;
  *found = false;
  if (RegQueryValueEx(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return CString();
  // The two extra zero bytes end the text even when the stored value has no terminator of its own.
  std::vector<BYTE> buf(size + 2, 0);
  if (RegQueryValueEx(key, entry, nullptr, &type, buf.data(), &size) != ERROR_SUCCESS) return CString();
  *found = true;
  return CString(reinterpret_cast<LPCTSTR>(buf.data()));
}
}  // namespace

// ================================================================ threads
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;
CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}
// Destroying a std::thread that is still joinable ends the process, so the destructor waits for
// the worker. A thread cannot join itself, hence the detach when the object is destroyed on its
// own thread.
CWinThread::~CWinThread() {
  if (m_thread.joinable()) {
    if (m_thread.get_id() == std::this_thread::get_id()) m_thread.detach();
    else m_thread.join();
  }
}

BOOL CWinThread::CreateThread(DWORD flags, UINT, void*) {
  if (m_thread.joinable() || m_running) return FALSE;
  m_hThread = reinterpret_cast<HANDLE>(this);
  if (flags & CREATE_SUSPENDED) {
    m_suspended = true;
    return TRUE;
  }
  start();
  return TRUE;
}

// Returns the earlier suspend count as Windows does: 1 when this call started the thread, 0 when
// there was nothing to resume. The flag is cleared before start(), because an auto-deleting thread
// may have freed the object by the time start() returns.
DWORD CWinThread::ResumeThread() {
  if (!m_suspended) return 0;
  m_suspended = false;
  start();
  return 1;
}

void CWinThread::start() {
  m_running = true;
  // Copied before the thread exists, as the object may be gone afterwards. Changing m_bAutoDelete
  // after the start has no effect: to keep the object, create the thread suspended, clear the
  // flag, then resume.
  bool autoDelete = m_bAutoDelete;
  std::thread t([this, autoDelete]() {
    t_thread = this;
    m_nThreadID = GetCurrentThreadId();
    // A procedure takes precedence; without one, InitInstance decides between Run and going
    // straight to ExitInstance.
    DWORD code = m_pfnThreadProc ? m_pfnThreadProc(m_pThreadParams) : (InitInstance() ? Run() : ExitInstance());
    m_exitCode = code;
    t_thread = nullptr;
    m_running = false;
    if (autoDelete) delete this;
  });
  // A thread that deletes itself may already be gone: touch nothing of it after the start.
  if (autoDelete) t.detach();
  else m_thread = std::move(t);
}

// Called from the worker itself it does not wait, and returns the code as it stands, -1 until the
// procedure has returned.
DWORD CWinThread::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
  return m_exitCode;
}

int CWinThread::ExitInstance() { return 0; }
// A plain thread has no message loop here; a derived class that needs one overrides this.
int CWinThread::Run() { return ExitInstance(); }
BOOL CWinThread::OnIdle(LONG) { return FALSE; }
BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  CWnd* main = GetMainWnd();
  return CWnd::WalkPreTranslateTree(main ? main->GetSafeHwnd() : nullptr, pMsg);
}

// Priority, stack size and security attributes are ignored. With the default m_bAutoDelete the
// returned object may be freed as soon as the procedure ends, so a caller that wants to use it
// later passes CREATE_SUSPENDED and clears the flag before ResumeThread.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD flags, void*) {
  auto* t = new CWinThread(proc, param);
  if (!t->CreateThread(flags)) {
    delete t;
    return nullptr;
  }
  return t;
}

// A worker gets its own object and the user-interface thread falls back to the application; any
// other thread gets null.
CWinThread* AfxGetThread() {
  if (t_thread) return t_thread;
  return AfxIsUIThread() ? g_app : nullptr;
}

void AfxRunOnUIThread(void (*fn)(void*), void* arg) {
  QCoreApplication* app = QCoreApplication::instance();
  // A blocking queued call to the thread one is already on would wait for itself forever, so fn is
  // called directly there. Without a Qt application there is no loop to post to, and fn runs on
  // the calling thread.
  if (!app || QThread::currentThread() == app->thread()) {
    fn(arg);
    return;
  }
  QMetaObject::invokeMethod(app, [fn, arg]() { fn(arg); }, Qt::BlockingQueuedConnection);
}

// ================================================================ command line
void CCommandLineInfo::ParseParam(LPCTSTR param, BOOL flag, BOOL last) {
  CString p(param ? param : u"");
  if (flag) {
    if (p.CompareNoCase(u"pt") == 0) m_nShellCommand = FilePrintTo;
    else if (p.CompareNoCase(u"p") == 0) m_nShellCommand = FilePrint;
    else if (p.CompareNoCase(u"Register") == 0 || p.CompareNoCase(u"Regserver") == 0) m_nShellCommand = AppRegister;
    else if (p.CompareNoCase(u"Unregister") == 0 || p.CompareNoCase(u"Unregserver") == 0) m_nShellCommand = AppUnregister;
    else if (p.CompareNoCase(u"dde") == 0) m_nShellCommand = FileDDE;
    else if (p.CompareNoCase(u"Embedding") == 0) {
      m_bShowSplash = FALSE;
      m_bRunEmbedded = TRUE;
    } else if (p.CompareNoCase(u"Automation") == 0) {
      m_bShowSplash = FALSE;
      m_bRunAutomated = TRUE;
    }
  } else if (m_strFileName.IsEmpty()) {
    // The first argument that is not a switch is the file; later ones are ignored.
    m_strFileName = p;
  }
  if (last) {
    // Decided at the last argument, when all switches are known: a file name turns the default
    // FileNew into FileOpen, but leaves a command chosen by a switch alone, so "/p a.qyd" stays
    // FilePrint. With no arguments this is not reached and FileNew stands.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
  }
}

// ================================================================ recent files
CRecentFileList::CRecentFileList(UINT start, LPCTSTR section, LPCTSTR format, int size, int)
    : m_nStart(start), m_strSectionName(section), m_strEntryFormat(format),
      m_nSize(std::max(0, size)), m_arrNames(static_cast<size_t>(std::max(0, size))) {}

void CRecentFileList::Add(LPCTSTR path) {
  // With a size of 0 there is no first place to write to, so the list takes nothing.
  if (!path || !*path || m_nSize == 0) return;
  // Listed by its full path, as Windows does, so a file named relatively is not listed twice.
  CString p = afx::cs(QDir::cleanPath(QFileInfo(afx::qs(path)).absoluteFilePath()));
  // The place that gets overwritten: the path's old one if it is listed, else the last. With A, B,
  // C, D, adding C shifts from index 2 and gives C, A, B, D; adding E shifts from index 3 and
  // gives E, A, B, C, dropping D.
  int at = m_nSize - 1;
  for (int i = 0; i < m_nSize; ++i)
    if (m_arrNames[static_cast<size_t>(i)].CompareNoCase(p) == 0) {
      at = i;
      break;
    }
  for (int i = at; i > 0; --i) m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i - 1)];
  m_arrNames[0] = p;
}

// Closes the gap and empties the last place, so that used entries stay in front: the menu stops at
// the first empty one.
void CRecentFileList::Remove(int index) {
  if (index < 0 || index >= m_nSize) return;
  for (int i = index; i < m_nSize - 1; ++i) m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i + 1)];
  m_arrNames[static_cast<size_t>(m_nSize - 1)].Empty();
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    // Registry entries count from 1: index 0 is "File1" with the format used by
    // LoadStdProfileSettings.
    entry.Format(m_strEntryFormat, i + 1);
    m_arrNames[static_cast<size_t>(i)] = app->GetProfileString(m_strSectionName, entry, u"");
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    // Unused places are written too, as empty text, so that a removed path does not come back from
    // an old entry.
    app->WriteProfileString(m_strSectionName, entry, m_arrNames[static_cast<size_t>(i)]);
  }
}

// ================================================================ the application
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR name) : m_pszAppName(name) {
  g_app = this;
  // The application object belongs to the program, which usually holds it as a global, so it must
  // not delete itself like a worker.
  m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp() {
  delete m_pDocManager;
  delete m_pRecentFileList;
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }
HCURSOR CWinApp::LoadCursor(LPCTSTR name) const { return ::LoadCursor(m_hInstance, name); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursor(m_hInstance, MAKEINTRESOURCE(id)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR name) const { return ::LoadCursor(nullptr, name); }
HCURSOR CWinApp::LoadOEMCursor(UINT id) const { return ::LoadCursor(nullptr, MAKEINTRESOURCE(id)); }
HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
HINSTANCE AfxFindResourceHandle(LPCTSTR, LPCTSTR) { return AfxGetInstanceHandle(); }
LPCTSTR AfxGetAppName() { return g_app ? g_app->m_pszAppName : nullptr; }
BOOL AfxOleInit() { return TRUE; }
BOOL AfxInitRichEdit2() { return TRUE; }
void AfxEnableControlContainer() {}

// ---- profile ----
void CWinApp::SetRegistryKey(LPCTSTR key) {
  // m_pszRegistryKey is a bare pointer into the string. Holding each string through a unique_ptr
  // keeps its address fixed while the vector grows.
  static std::vector<std::unique_ptr<CString>> keep;  // the pointers outlive the calls
  keep.push_back(std::make_unique<CString>(key ? key : u""));
  m_pszRegistryKey = *keep.back();
  if (!m_pszProfileName) m_pszProfileName = m_pszAppName;
}
void CWinApp::SetRegistryKey(UINT id) {
  CString s;
  s.LoadString(id);
  SetRegistryKey(s);
}

// Builds "Software\<registry key>\<profile name>", leaving out a level whose name is null or
// empty. The application's name stands in for a missing profile name.
static CString profileRoot(const CWinApp* app) {
  CString root(u"Software");
  if (app->m_pszRegistryKey && *app->m_pszRegistryKey) {
    root += u"\\";
    root += app->m_pszRegistryKey;
  }
  LPCTSTR profile = app->m_pszProfileName ? app->m_pszProfileName : app->m_pszAppName;
  if (profile && *profile) {
    root += u"\\";
    root += profile;
  }
  return root;
}

// Creates the key if it is missing. The caller owns the returned handle and closes it with
// RegCloseKey; the same goes for GetSectionKey.
HKEY CWinApp::GetAppRegistryKey() {
  HKEY k = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, profileRoot(this), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return k;
}

HKEY CWinApp::GetSectionKey(LPCTSTR section) {
  CString path = profileRoot(this);
  if (section && *section) {
    path += u"\\";
    path += section;
  }
  HKEY k = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return k;
}

// Reads never create keys.
static HKEY openSection(const CWinApp* app, LPCTSTR section) {
  CString path = profileRoot(app);
  if (section && *section) {
    path += u"\\";
    path += section;
  }
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return nullptr;
  return k;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int def) {
  HKEY k = openSection(this, section);
  if (!k) return static_cast<UINT>(def);
  DWORD type = 0, value = 0, size = sizeof(value);
  LONG r = RegQueryValueEx(k, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(k);
  // A value of another type counts as missing. A negative default comes back as its unsigned
  // pattern, so -1 is restored by casting the result to int.
  if (r != ERROR_SUCCESS || type != REG_DWORD) return static_cast<UINT>(def);
  return value;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  HKEY k = GetSectionKey(section);
  if (!k) return FALSE;
  DWORD v = static_cast<DWORD>(value);
  LONG r = RegSetValueEx(k, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR def) {
  CString fallback(def ? def : u"");
  HKEY k = openSection(this, section);
  if (!k) return fallback;
  bool found = false;
  CString s = regString(k, entry, &found);
  RegCloseKey(k);
  return found ? s : fallback;
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  HKEY k = GetSectionKey(section);
  if (!k) return FALSE;
  LONG r;
  if (!entry) {
    r = ERROR_SUCCESS;  // deleting whole sections is not used
  } else if (!value) {
    // A null value deletes the entry, and an entry that was not there counts as deleted.
    r = RegDeleteValue(k, entry);
    if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;
  } else {
    CString v(value);
    // The size is in bytes and includes the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes.
    r = RegSetValueEx(k, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(v)),
                      static_cast<DWORD>((v.GetLength() + 1) * sizeof(TCHAR)));
  }
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

BOOL CWinApp::GetProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE* data, UINT* bytes) {
  *data = nullptr;
  *bytes = 0;
  HKEY k = openSection(this, section);
  if (!k) return FALSE;
  DWORD type = 0, size = 0;
  LONG r = RegQueryValueEx(k, entry, nullptr, &type, nullptr, &size);
  if (r == ERROR_SUCCESS && type == REG_BINARY) {
    *data = new BYTE[size ? size : 1];
    r = RegQueryValueEx(k, entry, nullptr, &type, *data, &size);
    if (r != ERROR_SUCCESS) {
      delete[] *data;
      *data = nullptr;
    } else {
      *bytes = size;
    }
  }
  RegCloseKey(k);
  return *data != nullptr;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, LPBYTE data, UINT bytes) {
  HKEY k = GetSectionKey(section);
  if (!k) return FALSE;
  LONG r = RegSetValueEx(k, entry, 0, REG_BINARY, data, bytes);
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU) {
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  // The command ids ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE16 leave room for 16 entries.
  if (maxMRU > 16) maxMRU = 16;
  if (maxMRU) {
    m_pRecentFileList = new CRecentFileList(0, u"Recent File List", u"File%d", static_cast<int>(maxMRU));
    m_pRecentFileList->ReadList();
  }
  // Set even when no list is wanted; ExitInstance saves the settings only after this.
  m_bProfileLoaded = TRUE;
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCTSTR path) {
  if (!m_pRecentFileList) return;
  m_pRecentFileList->Add(path);
  // Written at once so that a crash keeps the list.
  m_pRecentFileList->WriteList();
}

// ---- documents ----
void CWinApp::AddDocTemplate(CDocTemplate* t) {
  // The manager is made with the first template. Until then the other document methods act as for
  // a program without documents: nothing opens, and SaveAllModified answers TRUE so that closing
  // can go on.
  if (!m_pDocManager) m_pDocManager = new CDocManager;
  m_pDocManager->AddDocTemplate(t);
}
POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  return m_pDocManager ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}
CDocument* CWinApp::OpenDocumentFile(LPCTSTR name) {
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(name) : nullptr;
}
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }
void CWinApp::CloseAllDocuments(BOOL end) {
  if (m_pDocManager) m_pDocManager->CloseAllDocuments(end);
}
int CWinApp::GetOpenDocumentCount() { return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0; }

void CWinApp::OnFileNew() {
  if (!m_pDocManager) return;
  POSITION pos = m_pDocManager->GetFirstDocTemplatePosition();
  CDocTemplate* t = m_pDocManager->GetNextDocTemplate(pos);
  if (t) t->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  CString filter;
  POSITION pos = GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CString name, ext;
    if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
      // A template named "Notes" with the extension ".qyd" adds "Notes|*.qyd|"; the single "|"
      // after the loop closes the whole filter. Templates without a name or extension are left
      // out.
      filter += name + u"|*" + ext + u"|";
    }
  }
  filter += u"|";
  AfxPromptRequest req;
  req.kind = AfxPromptKind::FileOpen;
  req.filter = filter;
  AfxPromptAnswer a;
  AfxRunPrompt(req, a);
  // No path in the answer means that nothing was chosen.
  if (!a.paths.empty()) OpenDocumentFile(a.paths.front());
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (!m_pRecentFileList) return FALSE;
  // The id gives the place: 0xE112 - 0xE110 = 2, the third entry. FALSE for an unused place leaves
  // the command unhandled.
  int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
  if (index < 0 || index >= m_pRecentFileList->GetSize()) return FALSE;
  // A copy rather than a reference, since opening a document may reorder the list.
  CString path = (*m_pRecentFileList)[index];
  if (path.IsEmpty()) return FALSE;
  // A file that cannot be opened leaves the list in memory; the registry follows at the next write
  // of the list. The command still counts as handled.
  if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
  return TRUE;
}

// The recent-file place of a menu shows one item per entry, "&1 path" and on; without entries
// it keeps the menu's own text, disabled.
void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
  CRecentFileList* list = m_pRecentFileList;
  const bool any = list && !(*list)[0].IsEmpty();
  CMenu* menu = ui->m_pMenu;
  if (!menu) {
    ui->Enable(any);
    return;
  }
  static CString original;
  CString text;
  menu->GetMenuString(ui->m_nID, text, MF_BYCOMMAND);
  // Remembers the menu's own text for the time when the list is empty again. A text such as "&1
  // path" was put in by an earlier call and must not replace it.
  if (original.IsEmpty() || !(text.GetLength() > 1 && text[0] == u'&' && text[1] >= u'1' && text[1] <= u'9')) original = text;
  const int size = list ? list->GetSize() : 0;
  // Takes out the items of the earlier call before new ones go in, or they would pile up with each
  // update. The first item stays for now, as the empty case below reuses it.
  for (int i = 1; i < size; ++i) menu->DeleteMenu(ui->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
  if (!any) {
    ui->SetText(original);
    ui->Enable(FALSE);
    ui->m_nIndexMax = menu->GetMenuItemCount();
    return;
  }
  menu->DeleteMenu(ui->m_nID, MF_BYCOMMAND);
  UINT at = ui->m_nIndex;
  for (int i = 0; i < size && !(*list)[i].IsEmpty(); ++i) {
    CString name = (*list)[i];
    // A single "&" would mark a shortcut letter: "R&D.qyd" has to be "R&&D.qyd" to show as
    // written.
    name.Replace(u"&", u"&&");
    CString item;
    item.Format(u"&%d %s", i + 1, name.GetString());
    menu->InsertMenu(at++, MF_STRING | MF_BYPOSITION, ui->m_nID + static_cast<UINT>(i), item);
  }
  // The caller goes on after the last item put in.
  ui->m_nIndex = at - 1;
  ui->m_nIndexMax = menu->GetMenuItemCount();
  // ui->Enable is not called on this path, so the state is marked as settled here; the new items
  // are enabled as inserted.
  ui->m_bEnableChanged = TRUE;
}

void CWinApp::OnAppExit() {
  // Posted, not sent, so the menu command finishes first and the window's own close handling then
  // decides whether to close.
  if (CWnd* main = m_pMainWnd ? m_pMainWnd : AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
  else if (QCoreApplication::instance()) QCoreApplication::quit();
}

// ---- shell ----
void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  int n = static_cast<int>(m_arguments.size());
  for (int i = 0; i < n; ++i) {
    const CString& a = m_arguments[static_cast<size_t>(i)];
    // An absolute path ("/home/u/x.qyd") is a file, not a switch: switches hold no second "/".
    BOOL flag = !a.IsEmpty() && (a[0] == u'-' || (a[0] == u'/' && a.Find(u'/', 1) < 0));
    CString p = flag ? a.Mid(1) : a;
    // The switch sign is removed, so "-pt" and "/pt" both arrive as "pt". ParseParam needs the
    // mark on the last argument to settle the command.
    info.ParseParam(p, flag, i == n - 1);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // Goes through the message map first, so that a derived application's handler for the
      // command is used in place of the plain OnFileNew.
      if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr)) OnFileNew();
      return TRUE;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
      return FALSE;  // the program registers itself; the framework then ends
    default:
      return TRUE;
  }
}

void CWinApp::HideApplication() {
  CWnd* main = m_pMainWnd ? m_pMainWnd : AfxGetMainWnd();
  if (main) main->ShowWindow(SW_HIDE);
}

void CWinApp::EnableModeless(BOOL enable) {
  CWnd* main = m_pMainWnd ? m_pMainWnd : AfxGetMainWnd();
  if (main) main->EnableWindow(enable);
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The framework's own filter takes nothing: a program that wants its accelerators inside
// dialogs and menus overrides it.
BOOL CWinApp::ProcessMessageFilter(int, LPMSG) { return FALSE; }

// Rethrows the exception being handled, so it may be called only from within a catch block;
// anywhere else the bare throw ends the process.
LRESULT CWinApp::ProcessWndProcException(void*, const MSG*) { throw; }

BOOL CWinApp::OnIdle(LONG lCount) {
  // All the work is done in pass 0. FALSE ends the loop in Run, which otherwise keeps calling with
  // a rising count.
  if (lCount > 0) return FALSE;
  CWnd* main = m_pMainWnd ? m_pMainWnd : AfxGetMainWnd();
  if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, main)) {
    frame->OnUpdateCmdUIBars(TRUE);
    // The active child frame has bars of its own; the comparison avoids updating the main frame
    // twice when it is itself the active one.
    if (CFrameWnd* active = frame->GetActiveFrame(); active && active != frame) active->OnUpdateCmdUIBars(TRUE);
  }
  if (m_pDocManager) {
    POSITION tp = m_pDocManager->GetFirstDocTemplatePosition();
    while (tp) {
      CDocTemplate* t = m_pDocManager->GetNextDocTemplate(tp);
      POSITION dp = t->GetFirstDocPosition();
      while (dp) t->GetNextDoc(dp)->OnIdle();
    }
  }
  return FALSE;
}

int CWinApp::ExitInstance() {
  if (m_bProfileLoaded) SaveStdProfileSettings();
  // The class objects the program serves go with it: a creation after the end (by another
  // application object of this process) must not make an object of the ended one.
  COleObjectFactory::RevokeAll();
  return 0;
}

int CWinApp::Run() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return ExitInstance();
  bool inIdle = false;
  QMetaObject::Connection c;
  if (auto* d = QAbstractEventDispatcher::instance()) {
    c = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this, &inIdle]() {
      // Idle work may run a nested event loop, such as a dialog, which emits aboutToBlock again;
      // the flag keeps OnIdle from being entered a second time.
      if (inIdle) return;
      inIdle = true;
      for (LONG n = 0; OnIdle(n); ++n) {
      }
      inIdle = false;
    });
  }
  QApplication::setQuitOnLastWindowClosed(true);
  app->exec();
  // The handler refers to the local inIdle, so it has to be gone before this function returns.
  QObject::disconnect(c);
  return ExitInstance();
}

int CWinApp::RunApplication() {
  // Makes AfxGetThread return the application on this thread, already during InitInstance.
  t_thread = this;
  m_nThreadID = GetCurrentThreadId();
  // FALSE from InitInstance skips the loop, but a window made so far is still destroyed and
  // ExitInstance still supplies the exit code.
  if (!InitInstance()) {
    if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->DestroyWindow();
    return ExitInstance();
  }
  // A main window that InitInstance has already set by AfxSetMainWnd is kept.
  if (m_pMainWnd && !AfxGetMainWnd()) AfxSetMainWnd(m_pMainWnd);
  return Run();
}

int AfxWinMain(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The desktop session ending asks the main window as Windows does; a "no" keeps the session.
  QObject::connect(&qapp, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
    CWnd* main = AfxGetMainWnd();
    if (main && main->GetSafeHwnd() && main->SendMessage(WM_QUERYENDSESSION, 0, 0) == 0) manager.cancel();
  });
  // The application object has to exist before main() gets here, normally as a global; without one
  // the exit code is -1.
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_arguments.clear();
  // Starts at 1 to leave out the program's name. QApplication has by now removed the options it
  // recognises from argc and argv, so those do not reach ParseCommandLine.
  for (int i = 1; i < argc; ++i) app->m_arguments.push_back(CString::FromUtf8(argv[i]));
  return app->RunApplication();
}
