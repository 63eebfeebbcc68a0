// The test program: one document class, two templates with their own frame and view, a main
// frame with toolbar, status bar and a docking bar.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/afxbars.h"
#include "platform/mfc/afxres.h"
#include "platform/sizingbar/sizecbar.h"
#include "platform/win32/winreg.h"

namespace testapp {

// IDR_EXPERT names a string, a menu and an accelerator table, but IDR_ECU only a string. That is
// why the main frame's own menu is shown while an ECU-View is active.
constexpr UINT IDR_MAINFRAME = 128, IDR_EXPERT = 129, IDR_ECU = 341, IDR_TOOLBAR = 368;
constexpr UINT ID_ROUTE = 33500, ID_TOOL_VIEW = 33501, ID_TOOL_NOBODY = 33502, ID_TOOL_APP = 33503,
               ID_DOC_ONLY = 33509, ID_INDICATOR_RULES = 57341, IDC_OUTPUT_BAR = 375;
// The commands of accelerator table 129.
constexpr UINT ID_HELP_TOPICS = 32793, ID_NEXT_ERROR_LINE = 33236, ID_SWITCH_VIEW = 33327, ID_NEW_DATA = 32782,
               ID_DELETE_DATA = 32784, ID_TOGGLE_ELIMINATION = 32785, ID_EDIT_FIND_TEXT = 57636,
               ID_GO_TO_ORIGIN = 32821, ID_GO_TO_REFERENCED = 33499;

// Shared by the handlers and the tests across all source files; Framework::SetUp resets these
// globals, so one test's log or switches do not reach the next.
inline std::vector<std::string> g_log;
inline std::string g_stopAt;
inline bool g_toolEnabled = true;
inline int g_toolPressed = 0;
inline bool g_editable = true;
// What the main frame was told of its toolbar's drop-down buttons, and what it answers.
inline std::vector<NMTOOLBAR> g_dropDowns;
inline LRESULT g_dropDownAnswer = TBDDRET_DEFAULT;
// The main frame's WM_CONTEXTMENU: the window clicked and the point on the screen.
inline std::vector<std::pair<HWND, CPoint>> g_contextMenus;

// Logs the level and returns TRUE only at the one named in g_stopAt. With g_stopAt "document", the
// levels asked earlier log and pass the command on, and the document logs and ends it. An empty
// g_stopAt matches no level, so the command passes them all.
inline BOOL route(const char* level) {
  g_log.push_back(level);
  return g_stopAt == level;
}

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
 public:
  // The whole path is searched, not just the file name. A path with "bad" in it fails before the
  // base class touches the file.
  BOOL OnOpenDocument(LPCTSTR path) override {
    return CString(path).Find(u"bad") < 0 && CDocument::OnOpenDocument(path);
  }
  BOOL OnRoute(UINT) { return route("document"); }
  void OnDocOnly() { g_log.push_back("document-only"); }
  DECLARE_MESSAGE_MAP()
};

class CTestTemplate : public CMultiDocTemplate {
 public:
  using CMultiDocTemplate::CMultiDocTemplate;
  BOOL OnRoute(UINT) { return route("template"); }
  DECLARE_MESSAGE_MAP()
};

class CExpertView : public CView {
  DECLARE_DYNCREATE(CExpertView)
 public:
  BOOL OnRoute(UINT) { return route("view"); }
  BOOL PreTranslateMessage(MSG* m) override {
    // Logged before the base class gets the message, so the entry appears even when the key is
    // then consumed as an accelerator.
    if (m->message == WM_KEYDOWN) g_log.push_back("view pre");
    return CView::PreTranslateMessage(m);
  }
  void OnToolView() { ++g_toolPressed; }
  // One flag drives both states: the tool is enabled and checked, or disabled and unchecked.
  void OnUpdateToolView(CCmdUI* ui) {
    ui->Enable(g_toolEnabled);
    ui->SetCheck(g_toolEnabled ? 1 : 0);
  }
  DECLARE_MESSAGE_MAP()
};

class CNavigatorView : public CTreeView {
  DECLARE_DYNCREATE(CNavigatorView)
};

class CEcuView : public CView {
  DECLARE_DYNCREATE(CEcuView)
};

// The Expert-View frame: a navigator on the left, the view of the template on the right.
class CExpertFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CExpertFrame)
 public:
  CSplitterWnd m_split;
  int m_activations = 0;
  // The splitter must exist before its panes, and both panes before GetPane. The left class is
  // fixed, while the right one comes from the template through ctx. Setting the active view here
  // makes it the right pane rather than the navigator; FALSE leaves out the activation notice.
  // Returning FALSE fails the frame's creation.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override {
    if (!m_split.CreateStatic(this, 1, 2)) return FALSE;
    if (!m_split.CreateView(0, 0, RUNTIME_CLASS(CNavigatorView), CSize(200, 100), ctx)) return FALSE;
    if (!m_split.CreateView(0, 1, ctx->m_pNewViewClass, CSize(300, 100), ctx)) return FALSE;
    SetActiveView(static_cast<CView*>(m_split.GetPane(0, 1)), FALSE);
    return TRUE;
  }
  void OnMDIActivate(BOOL activate, CWnd* a, CWnd* d) override {
    // Only gaining the activation counts; the call for losing it goes straight to the base class.
    if (activate) ++m_activations;
    CMDIChildWnd::OnMDIActivate(activate, a, d);
  }
  BOOL OnRoute(UINT) { return route("child frame"); }
  void OnUpdateToggleElimination(CCmdUI* ui) { ui->Enable(g_editable); }
  DECLARE_MESSAGE_MAP()
};

class CEcuFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CEcuFrame)
};

class CMainFrame : public CMDIFrameWnd {
 public:
  CToolBar m_toolBar;
  CStatusBar m_statusBar;
  CSizingControlBarG m_outputBar;
  CEdit m_output;
  BOOL OnRoute(UINT) { return route("main frame"); }
  // Any failure returns -1, which makes LoadFrame and then InitInstance fail, so SetUp stops at
  // its assertion.
  int OnCreate(LPCREATESTRUCT cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
    // CBRS_FLYBY is what puts a hovered button's prompt into the status bar; a bar without it
    // leaves the text alone.
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_toolBar.LoadToolBar(IDR_TOOLBAR))
      return -1;
    // Pane 0, the separator, is the message text that the tests read with GetPaneText(0). The
    // rules text is pane 1.
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_RULES, ID_INDICATOR_CAPS};
    if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 3)) return -1;
    m_statusBar.SetPaneInfo(1, ID_INDICATOR_RULES, SBPS_NORMAL, 130);
    if (!m_outputBar.Create(u"Output", this, CSize(300, 120), TRUE, IDC_OUTPUT_BAR)) return -1;
    m_outputBar.SetBarStyle(m_outputBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC);
    // The edit control is a child of the output bar, so the bar has to be created first.
    if (!m_output.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 10, 10), &m_outputBar, 1)) return -1;
    // The frame and each bar must allow docking before DockControlBar is called for that bar.
    EnableDocking(CBRS_ALIGN_ANY);
    m_toolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_outputBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_toolBar);
    DockControlBar(&m_outputBar, AFX_IDW_DOCKBAR_BOTTOM);
    return 0;
  }
  void OnUpdateRules(CCmdUI* ui) { ui->SetText(u"Rules: Ravelle"); }
  void OnToolBarDropDown(NMHDR* hdr, LRESULT* result) {
    // Stores a copy, since the sender's structure need not outlive the notification.
    g_dropDowns.push_back(*reinterpret_cast<NMTOOLBAR*>(hdr));
    *result = g_dropDownAnswer;
  }
  void OnContextMenu(CWnd* wnd, CPoint pt) { g_contextMenus.emplace_back(wnd ? wnd->GetSafeHwnd() : nullptr, pt); }
  DECLARE_MESSAGE_MAP()
};

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(u"JQV Kelmot") {}
  CTestTemplate* m_expert = nullptr;
  CTestTemplate* m_ecu = nullptr;
  // The registry key comes before the profile settings, which are read from under it. The
  // Expert-View's template is added first, and CTestApp::OpenDocumentFile picks it for a .qyd
  // file. The application owns the templates once they are added.
  BOOL InitInstance() override {
    SetRegistryKey(u"Corvane\\JQV9");
    LoadStdProfileSettings(9);
    m_expert = new CTestTemplate(IDR_EXPERT, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CExpertFrame), RUNTIME_CLASS(CExpertView));
    AddDocTemplate(m_expert);
    m_ecu = new CTestTemplate(IDR_ECU, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CEcuFrame), RUNTIME_CLASS(CEcuView));
    AddDocTemplate(m_ecu);
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME)) return FALSE;
    // No accelerator table is registered under IDR_MAINFRAME, so the frame is given the
    // Expert-View's.
    frame->m_hAccelTable = ::LoadAccelerators(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_EXPERT));
    m_pMainWnd = frame;
    AfxSetMainWnd(frame);
    frame->DragAcceptFiles();
    frame->ShowWindow(SW_SHOW);
    return TRUE;
  }
  BOOL OnRoute(UINT) { return route("application"); }
  void OnToolApp() { g_log.push_back("app tool"); }
  DECLARE_MESSAGE_MAP()
};


class Framework : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  std::unique_ptr<CTestApp> app_;
  CMainFrame* main_ = nullptr;

  // The registry directory lies in this test's own temporary directory, and the store is reloaded
  // before the application exists, so no settings carry over from another test.
  void SetUp() override {
    ::setenv("KELMOT_REGISTRY_DIR", dir_.filePath(QStringLiteral("registry")).toUtf8().constData(), 1);
    kelmot::registry::reloadStore();
    g_log.clear();
    g_stopAt.clear();
    g_toolEnabled = true;
    g_toolPressed = 0;
    g_editable = true;
    g_dropDowns.clear();
    g_dropDownAnswer = TBDDRET_DEFAULT;
    g_contextMenus.clear();
    app_ = std::make_unique<CTestApp>();
    // A failure leaves main_ null, and TearDown still runs, which is why it checks main_.
    ASSERT_TRUE(app_->InitInstance());
    main_ = static_cast<CMainFrame*>(app_->m_pMainWnd);
    main_->GetQWidget()->resize(1000, 700);
  }
  // Documents close while their frames still have a main frame, and the main frame goes while the
  // application still exists. There is no delete for main_, as an MFC frame deletes itself when
  // its window is destroyed.
  void TearDown() override {
    app_->CloseAllDocuments(FALSE);
    if (main_ && main_->GetSafeHwnd()) main_->DestroyWindow();
    AfxSetMainWnd(nullptr);
    app_.reset();
    QCoreApplication::processEvents();
  }
  // Creates an empty file, or empties an existing one, and returns its full path. The local QFile
  // closes it on return, before the caller opens the document.
  CString file(const char* name) {
    QString p = dir_.filePath(QString::fromLatin1(name));
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    return CString::FromUtf8(p.toStdString());
  }
  // Takes the document's first view only. In an Expert-View that is the navigator, but both panes
  // lead to the same child frame. With a second window open it still gives the first frame, and it
  // gives null for a document without views.
  static CFrameWnd* frameOf(CDocument* d) {
    POSITION pos = d->GetFirstViewPosition();
    return pos ? d->GetNextView(pos)->GetParentFrame() : nullptr;
  }
};

}  // namespace testapp
