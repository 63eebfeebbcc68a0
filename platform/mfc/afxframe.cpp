// Frames over QMainWindow, the MDI area, MDI children, splitters, dropped files, placement.
#include "platform/mfc/afxframe.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <algorithm>
#include <mutex>

#include "platform/mfc/afxbars.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxres.h"

using afx::KWindow;

namespace {

// Frames, the MDI client and splitters show no menu of their own on a right click (Qt's main
// window would list its bars): a child passes it up, as Windows does.
class FrameNative : public afx::NativeClass {
 public:
  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg != WM_CONTEXTMENU) return afx::NativeClass::proc(k, msg, wp, lp);
    // A top-level frame, or a child without a parent window, ends the message here with 0, so the
    // base class sees no WM_CONTEXTMENU from these windows.
    return (k->style & WS_CHILD) && k->parent ? afx::callWndProc(k->parent, msg, wp, lp) : 0;
  }
};
// The factory for all three window classes registered below, so frames, the MDI client and
// splitters share one context-menu rule.
afx::NativeClass* frameNative() { return new FrameNative; }
QWidget* makeFrame(DWORD, QWidget* parent) {
  auto* w = new afx::LayerWidget<QMainWindow>(parent);
  // With nesting on, a dock area can be split so that dock bars lie beside and below one another
  // within it.
  w->setDockNestingEnabled(true);
  // A bar let go over a place is there at once, as on Windows.
  w->setAnimated(false);
  return w;
}
// A child reaching past the client area is scrolled to, as in Windows' MDI client.
QWidget* makeMdiClient(DWORD, QWidget* parent) {
  auto* area = new afx::LayerWidget<QMdiArea>(parent);
  // QMdiArea keeps both scroll bars off unless told otherwise, so each direction needs its policy
  // set.
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return area;
}
// The bar between two panes, drawn as Windows draws a splitter's: each pane in a sunken edge, the
// bar between in the face colour. A pane that paints the window's own colour (a disabled or
// empty one) still shows where it ends.
class PaneEdgeHandle : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  // A handle has its splitter's orientation: Horizontal means panes side by side, so the bar
  // stands upright and its thickness is its width. The face colour is filled in first and the edge
  // lines go over it; at a thickness of 7 the lines lie at 0, 1, 5 and 6, which leaves pixels 2 to
  // 4 as the bar between.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    const bool across = orientation() == Qt::Horizontal;
    const int length = across ? height() : width();
    const int thick = across ? width() : height();
    // Draws a one-pixel line along the bar; "at" counts across the thickness from the first pane's
    // side, so the calls below serve both orientations.
    auto line = [&](int at, const QColor& c) {
      if (across) p.fillRect(at, 0, 1, length, c);
      else p.fillRect(0, at, length, 1, c);
    };
    p.fillRect(rect(), pal.color(QPalette::Button));
    // The first pane's right or bottom edge: light inside, highlight outside.
    line(0, pal.color(QPalette::Midlight));
    line(1, pal.color(QPalette::Light));
    // The second pane's left or top edge: shadow outside, dark shadow inside.
    line(thick - 2, pal.color(QPalette::Dark));
    line(thick - 1, pal.color(QPalette::Shadow));
  }
};

// The base is a parameter because two kinds of splitter need the same handle: the window's own
// widget is a LayerWidget<QSplitter>, while the rows inside a grid are plain QSplitters.
template <class Base>
class PaneSplitter : public Base {
 public:
  using Base::Base;

 protected:
  // QSplitter calls this itself whenever a new widget needs a handle; the handle is the splitter's
  // child and goes with it.
  QSplitterHandle* createHandle() override { return new PaneEdgeHandle(this->orientation(), this); }
};

// As wide as a Windows splitter's: two pane edges of two pixels and the three-pixel bar between.
constexpr int kPaneBarWidth = 7;

// Returns its argument with the type unchanged, so it can wrap a "new" expression. Outer and row
// splitters both pass through it, which keeps their bars equally wide. With collapsing off, a drag
// stops at a pane's minimum size and cannot shrink the pane to nothing.
template <class S>
S* setUpPanes(S* s) {
  s->setChildrenCollapsible(false);
  s->setHandleWidth(kPaneBarWidth);
  return s;
}

QWidget* makeSplitter(DWORD, QWidget* parent) { return setUpPanes(new PaneSplitter<afx::LayerWidget<QSplitter>>(parent)); }

// Null for a null window, for one without a widget and for one whose widget is no QMainWindow;
// callers use that one test to skip their layout work.
QMainWindow* mainWindowOf(const CWnd* w) { return qobject_cast<QMainWindow*>(w ? w->GetQWidget() : nullptr); }
QMdiArea* mdiAreaOf(HWND h) {
  KWindow* k = afx::fromHandle(h);
  return k ? qobject_cast<QMdiArea*>(k->widget) : nullptr;
}

// Commands that the MDI frame hands to its active child come back to it afterwards.
thread_local int t_routingFromMDI = 0;

// What an HDROP points to here. AfxDropFiles allocates it, the DragQuery functions cast the handle
// back to it and DragFinish deletes it, so a handle made in another way must not be passed to
// them.
struct DropData {
  std::vector<CString> files;
  POINT pt{0, 0};
};

// Sits on a widget as an event filter and turns Qt's drag events into a WM_DROPFILES through
// AfxDropFiles. Returning true ends the event here; returning false leaves it to the widget, as
// happens for drags that carry no URLs.
class DropFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    // Both events need an answer: Qt asks once on entry and again while the pointer moves, and
    // without acceptance no drop follows.
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* de = static_cast<QDropEvent*>(e);
      if (de->mimeData() && de->mimeData()->hasUrls()) {
        de->acceptProposedAction();
        return true;
      }
      return false;
    }
    if (e->type() == QEvent::Drop) {
      auto* de = static_cast<QDropEvent*>(e);
      if (!de->mimeData() || !de->mimeData()->hasUrls()) return false;
      CStringArray paths;
      // Web addresses and other non-local URLs are left out: two files and one web link give two
      // paths. If nothing is left, the drop still counts as taken, but no message is sent.
      for (const QUrl& u : de->mimeData()->urls())
        if (u.isLocalFile()) paths.Add(afx::cs(u.toLocalFile()));
      de->acceptProposedAction();
      KWindow* k = afx::windowOfWidget(w);
      if (k && k->wnd && paths.GetSize() > 0) {
        // The position is relative to the widget that received the drop, and the handler later
        // reads it through DragQueryPoint.
        QPoint p = de->position().toPoint();
        AfxDropFiles(k->wnd, paths, POINT{p.x(), p.y()});
      }
      return true;
    }
    return false;
  }
};

}  // namespace

// Fills the Qt menu bar from the CMenu, with the frame's handle passed along.
// QMainWindow::menuBar() makes a bar when there is none yet. A null menu passes a null HMENU on,
// and a frame without a main window is left alone.
void AfxBuildMenuBar(CFrameWnd* frame, CMenu* menu) {
  auto* mw = qobject_cast<QMainWindow*>(frame ? frame->GetQWidget() : nullptr);
  if (!mw) return;
  afx::fillMenuBar(mw->menuBar(), menu ? menu->m_hMenu : nullptr, frame->GetSafeHwnd());
}

void CWnd::DrawMenuBar() {
  CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, this);
  if (!frame || DYNAMIC_DOWNCAST(CMDIChildWnd, this)) return;   // children show the main frame's bar
  // The Qt bar is a copy of the CMenu's content, so it is filled again here. An MDI frame then
  // gets its list of child windows made anew.
  AfxBuildMenuBar(frame, GetMenu());
  if (auto* mdi = DYNAMIC_DOWNCAST(CMDIFrameWnd, this)) mdi->UpdateWindowMenu();
}

namespace afx {
// The constructors of CFrameWnd and CSplitterWnd call this, so it can run many times, on different
// threads too; the once flag lets the registration happen a single time. It must come before a
// Create that names one of these classes.
void registerFrameClasses() {
  static std::once_flag once;
  std::call_once(once, []() {
    registerClass(u"AfxFrameWnd", {Kind::Generic, &makeFrame, &frameNative});
    registerClass(u"MDICLIENT", {Kind::Generic, &makeMdiClient, &frameNative});
    registerClass(u"AfxSplitterWnd", {Kind::Generic, &makeSplitter, &frameNative});
  });
}
}  // namespace afx

// ================================================================ dropped files, placement
UINT DragQueryFile(HDROP h, UINT i, LPTSTR buf, UINT cch) {
  auto* d = reinterpret_cast<DropData*>(h);
  if (!d) return 0;
  // The index 0xFFFFFFFF asks for the number of files and not for a name.
  if (i == 0xFFFFFFFFu) return static_cast<UINT>(d->files.size());
  if (i >= d->files.size()) return 0;
  const CString& f = d->files[i];
  UINT n = static_cast<UINT>(f.GetLength());
  // Without a buffer the answer is the length without the terminator, so a caller allocates one
  // character more than it is told.
  if (!buf || cch == 0) return n;
  // The terminator takes one of the cch places. A name of 10 characters with cch 5 copies 4,
  // writes the 0 at buf[4] and returns 4.
  UINT c = std::min(n, cch - 1);
  std::copy_n(static_cast<LPCTSTR>(f), c, buf);
  buf[c] = 0;
  return c;
}
BOOL DragQueryPoint(HDROP h, POINT* pt) {
  auto* d = reinterpret_cast<DropData*>(h);
  if (!d || !pt) return FALSE;
  *pt = d->pt;
  return TRUE;
}
// The handle is dead after this, so names and the point must be read out before; a null handle
// does no harm.
void DragFinish(HDROP h) { delete reinterpret_cast<DropData*>(h); }

// Can be called repeatedly: a filter already in place is found again and not installed twice.
// Deleting the filter object also takes it off the widget, as Qt does for destroyed event filters.
void DragAcceptFiles(HWND h, BOOL accept) {
  KWindow* k = afx::fromHandle(h);
  if (!k) return;
  static const char* kFilter = "kelmotDropFilter";
  QWidget* w = k->widget;
  // DropFilter has no Q_OBJECT, so the search by type cannot tell it from another QObject child;
  // the object name is what identifies it. Keep the name given in setObjectName the same as the
  // one looked up here.
  auto* f = w->findChild<DropFilter*>(QString::fromLatin1(kFilter), Qt::FindDirectChildrenOnly);
  if (accept && !f) {
    f = new DropFilter(w);
    f->setObjectName(QString::fromLatin1(kFilter));
    w->installEventFilter(f);
  } else if (!accept && f) {
    delete f;
  }
  // Qt sends drag events just to widgets that accept drops, so the filter would see nothing
  // without this.
  w->setAcceptDrops(accept != FALSE);
}

// Copies the paths into a heap record and calls the window's message handler directly, so the
// handler has run by the time this returns and nothing waits in a queue.
void AfxDropFiles(CWnd* wnd, const CStringArray& paths, POINT pt) {
  auto* d = new DropData;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) d->files.push_back(paths[i]);
  d->pt = pt;
  HWND h = wnd->GetSafeHwnd();
  // The handler frees the data with DragFinish; a window without handler leaves it to us.
  LRESULT handled = 0;
  if (!wnd->OnWndMsg(WM_DROPFILES, reinterpret_cast<WPARAM>(d), 0, &handled) || !IsWindow(h)) {
    delete d;
  }
}

BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp) {
  KWindow* k = afx::fromHandle(h);
  if (!k || !wp) return FALSE;
  QWidget* w = k->widget;
  // An MDI child's own widget lies inside a QMdiSubWindow, which carries the caption, the position
  // and the minimised or maximised state; that outer widget is the one to measure.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) w = sub;
  wp->length = sizeof(WINDOWPLACEMENT);
  bool max = w->isMaximized();
  bool min = w->isMinimized();
  // Qt can hold both states at once. A window minimised from maximised reports SW_SHOWMINIMIZED,
  // because min is tested first below, together with WPF_RESTORETOMAXIMIZED, and
  // SetWindowPlacement turns that pair back into both states.
  wp->flags = max ? WPF_RESTORETOMAXIMIZED : 0;
  wp->showCmd = min ? SW_SHOWMINIMIZED : max ? SW_SHOWMAXIMIZED : w->isVisible() ? SW_SHOWNORMAL : SW_HIDE;
  QRect r = afx::outerGeometry(w);
  if ((max || min) && w->isWindow() && w->normalGeometry().isValid()) {
    // The restored place, in the same outer terms as the frame now has.
    QRect f = w->frameGeometry(), g = w->geometry();
    // normalGeometry() is the client area without the window frame, so the present frame's margins
    // are added. With the frame at (0, 0) and the client at (8, 31), a restored client at (108,
    // 131) gives an outer corner at (100, 100).
    r = w->normalGeometry().marginsAdded(QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()));
  }
  // RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
  // itself, so they are computed from the size: left 10 and width 100 give right 110.
  wp->rcNormalPosition = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  return TRUE;
}

BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* wp) {
  KWindow* k = afx::fromHandle(h);
  if (!k || !wp) return FALSE;
  QWidget* w = k->widget;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) w = sub;
  const RECT& r = wp->rcNormalPosition;
  // An empty or inverted rectangle leaves the present position alone and just the show state below
  // is applied.
  if (r.right > r.left && r.bottom > r.top) {
    // Brought back to normal first, so that the rectangle goes to the normal position and not to a
    // window that is maximised or minimised at that moment.
    if (w->isMaximized() || w->isMinimized()) w->showNormal();
    afx::setOuterGeometry(w, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    if (!afx::fromHandle(h)) return FALSE;  // its answer to the size limits may have destroyed it
  }
  switch (wp->showCmd) {
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      // Setting both states keeps the memory of having been maximised, which showMinimized() on a
      // window just restored above would lose.
      if (wp->flags & WPF_RESTORETOMAXIMIZED) w->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
      else w->showMinimized();
      break;
    case SW_HIDE: w->hide(); break;
    default: w->showNormal(); break;
  }
  afx::notifyGeometry(k);
  return TRUE;
}

// ================================================================ CFrameWnd
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_DROPFILES()
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_WM_MENUSELECT()
  ON_WM_ENTERIDLE()
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

const RECT CFrameWnd::rectDefault = {0, 0, 800, 600};

// Registers the window classes here so that they exist before Create can name them.
CFrameWnd::CFrameWnd() { afx::registerFrameClasses(); }
CFrameWnd::~CFrameWnd() {
  // Code that has to survive the frame's deletion can point m_pbDeleted at a flag of its own and
  // learn of it here. The main-window pointers of both the module and the application are then
  // cleared, since other code would go on using them.
  if (m_pbDeleted) *m_pbDeleted = true;
  if (AfxGetMainWnd() == this) AfxSetMainWnd(nullptr);
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::Create(LPCTSTR, LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent, LPCTSTR menuName,
                       DWORD ex, CCreateContext* ctx) {
  (void)menuName;
  // The class name and the menu name are not used: the window is made of AfxFrameWnd, and
  // LoadFrame sets the menu. The context is kept in m_pCreateContext for as long as the creation
  // runs and also travels as the create parameter, from which OnCreate reads it.
  m_strTitle = name ? name : u"";
  m_pCreateContext = ctx;
  RECT r = rect;
  if (r.right <= r.left || r.bottom <= r.top) r = rectDefault;
  // Shown by ActivateFrame, once the views exist.
  DeletionWatch watch(this);
  BOOL ok = CWnd::CreateEx(ex, u"AfxFrameWnd", name, style & ~WS_VISIBLE, r, parent, 0, ctx);
  // A creation that fails can destroy the window, and PostNcDestroy then deletes this object. No
  // member may be touched before this test.
  if (watch.deleted()) return FALSE;
  m_pCreateContext = nullptr;
  return ok;
}

// One resource id serves for the title string, the menu, the accelerators and the help id. The
// title is the string's first field: "App\nDoc\nText" gives "App". A missing string, menu or
// accelerator table is no failure; just a failed Create is.
BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* ctx) {
  m_nIDHelp = id;
  CString title;
  if (LPCTSTR s = AfxFindStringResource(id)) {
    title = afx::cs(afx::qs(s).section(QLatin1Char('\n'), 0, 0));
  }
  // The frame object may no longer exist after a failed Create, so nothing of it is used past this
  // return.
  if (!Create(nullptr, title, style, rectDefault, parent, nullptr, 0, ctx)) return FALSE;
  if (m_menu.LoadMenu(id)) {
    m_hMenuDefault = m_menu.m_hMenu;
    SetMenu(&m_menu);
    // MDI children share the main frame's menu bar, as in Windows.
    if (!DYNAMIC_DOWNCAST(CMDIChildWnd, this)) AfxBuildMenuBar(this, &m_menu);
  }
  m_hAccelTable = ::LoadAccelerators(AfxGetInstanceHandle(), MAKEINTRESOURCE(id));
  if (HICON icon = nullptr; icon) SetIcon(icon, TRUE);
  return TRUE;
}

// Answering -1 makes the creation fail. The client is created before the layout because
// RecalcLayout looks for the pane by its id and would find nothing to put in the middle.
int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* ctx = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (!OnCreateClient(cs, ctx)) return -1;
  RecalcLayout();
  // The bars are made after this: the first prompt comes once they exist.
  PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  return 0;
}

// A frame without a context or view class is valid and stays empty, so that case is a success; a
// view class that cannot be created fails the frame.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) {
  if (ctx && ctx->m_pNewViewClass) return CreateView(ctx, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

// Makes the view from its runtime class, with the frame as parent and the context as create
// parameter. An object that is no CWnd is deleted at once and null returned.
CWnd* CFrameWnd::CreateView(CCreateContext* ctx, UINT nID) {
  if (!ctx || !ctx->m_pNewViewClass) return nullptr;
  CObject* o = ctx->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(o);
  if (!view) {
    delete o;
    return nullptr;
  }
  // The size is zero because the layout gives the view its real one as soon as it becomes the
  // central widget.
  CRect r(0, 0, 0, 0);
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, this, nID, ctx)) {
    if (!view->GetSafeHwnd()) delete view;
    return nullptr;
  }
  RecalcLayout();
  return view;
}

// QMainWindow sizes its central widget itself, so layout here means handing over the pane with id
// AFX_IDW_PANE_FIRST. The comparison makes repeated calls cheap: once the pane is in place,
// nothing more is done.
void CFrameWnd::RecalcLayout(BOOL) {
  QMainWindow* mw = mainWindowOf(this);
  if (!mw) return;
  CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
  if (pane && pane->GetQWidget() && mw->centralWidget() != pane->GetQWidget()) {
    mw->setCentralWidget(pane->GetQWidget());
    pane->GetQWidget()->show();
  }
}

// The last step of opening a window, once the frame and its views exist: choose the active view,
// let the views load their content, number and title the frame, then show it. Showing comes last
// so that the views already have their data when they are first painted.
void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL visible) {
  CView* view = GetActiveView();
  if (!view) {
    // The first view of the document in this frame becomes the active one.
    CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
    // The pane may be a splitter and no view at all. Then the document's view list is searched for
    // the first view that belongs to this frame.
    view = DYNAMIC_DOWNCAST(CView, pane);
    if (!view && doc) {
      POSITION pos = doc->GetFirstViewPosition();
      while (pos && !view) {
        CView* v = doc->GetNextView(pos);
        if (v->GetParentFrame() == this) view = v;
      }
    }
    // Set without notification, because the views have not had their initial update yet; the
    // activation call follows at the end, after the frame is shown.
    if (view) SetActiveView(view, FALSE);
  }
  // Every view of the frame gets its initial update.
  if (doc) {
    POSITION pos = doc->GetFirstViewPosition();
    while (pos) {
      CView* v = doc->GetNextView(pos);
      if (v->GetParentFrame() == this) v->OnInitialUpdate();
    }
  } else if (view) {
    view->OnInitialUpdate();
  }
  // The numbers must be set before the title is made: an MDI child writes its m_nWindow into the
  // title.
  if (doc) doc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
  if (visible) {
    ActivateFrame();
    if (view) view->OnActivateView(TRUE, view, view);
  }
}

void CFrameWnd::ActivateFrame(int cmd) {
  // The default of -1 keeps a visible window in its present state, maximised for instance, and
  // shows a hidden one at its normal size.
  if (cmd == -1) cmd = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
  ShowWindow(cmd);
  BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* doc = GetActiveDocument();
  CString t = m_strTitle;
  // With "App" as the frame's title and "Readme" as the document's, this gives "App - Readme"; if
  // the frame has no title of its own, the document's stands alone.
  if (addToTitle && doc && !doc->GetTitle().IsEmpty()) t = t.IsEmpty() ? doc->GetTitle() : t + u" - " + doc->GetTitle();
  SetWindowText(t);
}

void CFrameWnd::SetActiveView(CView* v, BOOL notify) {
  CView* old = m_pViewActive;
  if (v == old) return;
  // Stored before either view is told, so a handler that asks for the active view already gets the
  // new one. The old view hears first, provided it still has a window; the new one follows.
  m_pViewActive = v;
  if (notify && old && old->GetSafeHwnd()) old->OnActivateView(FALSE, v, old);
  if (notify && v) v->OnActivateView(TRUE, v, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* v = GetActiveView();
  return v ? v->GetDocument() : nullptr;
}

CMDIFrameWnd* CFrameWnd::GetMDIFrame() {
  if (auto* c = DYNAMIC_DOWNCAST(CMDIChildWnd, this)) return c->GetMDIFrame();
  return nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // The active view first (it passes on to its document and the document's template).
  if (CView* v = GetActiveView(); v && v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CMDIFrameWnd* mdi = GetMDIFrame();
  // When the main frame is the one asking, the child stops here, before the application too: the
  // main frame goes on to its own handlers and then to the application, so those are tried once
  // and in the usual order.
  if (mdi) {
    // A child routes on to the main frame only when the command did not come from it.
    if (t_routingFromMDI) return FALSE;
    // The qualified call tries just the main frame's own handlers. Its virtual OnCmdMsg would hand
    // the command to the active child again and come back here.
    if (mdi->CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

namespace {
// Only asks whether the command is enabled.
bool isKeyMessage(const MSG* m) { return m && m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST; }
}  // namespace

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  // The frame's own accelerators come after the base class has had its turn, and just for key
  // messages; a frame without a table lets the key through.
  return isKeyMessage(msg) && m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg);
}

// The frame owns itself: it has to be created with new, and a pointer to it is not to be used once
// its window is destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnDestroy() {
  // The views go down with the window, so the pointer to the active one is dropped first. The bars
  // lose their way back to this frame, so that a bar object that outlives it does not point to a
  // deleted frame.
  m_pViewActive = nullptr;
  POSITION pos = m_listControlBars.GetHeadPosition();
  while (pos) static_cast<CControlBar*>(m_listControlBars.GetNext(pos))->m_pDockSite = nullptr;
  m_listControlBars.RemoveAll();
  CWnd::OnDestroy();
}

// Closing has three outcomes: the main window ends the program, the last frame of a document
// closes the document, and another frame just closes itself. A refusal from the document or from
// saving leaves everything open.
void CFrameWnd::OnClose() {
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (app && (app->m_pMainWnd == this || AfxGetMainWnd() == this)) {
    if (!app->SaveAllModified()) return;
    app->CloseAllDocuments(FALSE);
    // The frame may be deleted by this call, so what follows uses static functions and no member.
    DestroyWindow();
    if (QCoreApplication::instance()) QCoreApplication::quit();
    return;
  }
  if (doc && doc->GetFirstViewPosition()) {
    // The document goes when its last view does.
    int others = 0;
    POSITION pos = doc->GetFirstViewPosition();
    while (pos)
      if (doc->GetNextView(pos)->GetParentFrame() != this) ++others;
    // A document with two views in this frame's splitter and none elsewhere gives 0, and
    // OnCloseDocument takes the frame down with the document, so DestroyWindow is not called here.
    // If a second window shows the same document, others is above 0 and just this frame goes.
    if (!others) {
      doc->OnCloseDocument();
      return;
    }
  }
  DestroyWindow();
}

void CFrameWnd::OnDropFiles(HDROP h) {
  // The names are copied out and the handle is released before the first document is opened, so
  // the drop data does not have to last through the opening.
  UINT n = DragQueryFile(h, 0xFFFFFFFFu, nullptr, 0);
  std::vector<CString> files;
  for (UINT i = 0; i < n; ++i) {
    TCHAR buf[MAX_PATH + 1];
    DragQueryFile(h, i, buf, MAX_PATH);
    files.emplace_back(buf);
  }
  DragFinish(h);
  if (CWinApp* app = AfxGetApp())
    for (const CString& f : files) app->OpenDocumentFile(f);
}

void CFrameWnd::OnInitMenuPopup(CMenu* menu, UINT, BOOL sys) {
  // The window list is rebuilt before the commands are updated, so the loop below already sees the
  // new entries. The system menu is left out of both steps.
  if (auto* mdi = DYNAMIC_DOWNCAST(CMDIFrameWnd, this); mdi && menu && !sys) mdi->UpdateWindowMenu();
  if (!sys && menu) OnInitMenuPopupUpdate(menu);
}

void CFrameWnd::OnInitMenuPopupUpdate(CMenu* menu) {
  UINT n = menu->GetMenuItemCount();
  for (UINT i = 0; i < n; ++i) {
    UINT id = menu->GetMenuItemID(static_cast<int>(i));
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separators and pop-ups
    CCmdUI ui;
    ui.m_pMenu = menu;
    ui.m_nID = id;
    ui.m_nIndex = i;
    ui.m_nIndexMax = n;
    // The flag greys a command for which no handler is found. It applies if the frame has
    // m_bAutoMenuEnable set and the id is below 0xF000; items above that can still be changed by
    // an update handler.
    ui.DoUpdate(this, m_bAutoMenuEnable && (id < 0xF000));
    // An update may put items in or take them out (the recent-file list does).
    i = ui.m_nIndex;
    n = menu->GetMenuItemCount();
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // m_nIDTracking is the prompt that should show and m_nIDLastMessage the one that does.
  // OnMenuSelect mostly changes just the first, and the bar catches up at the next idle moment, so
  // moving quickly through a menu does not redraw it for each item.
  if (m_nIDTracking != m_nIDLastMessage) SetMessageText(m_nIDTracking);
  OnUpdateCmdUIBars(TRUE);
  return 0;
}

// ---- the message bar ----
void CFrameWnd::OnMenuSelect(UINT id, UINT flags, HMENU menu) {
  // Flags of 0xFFFF with a null menu are how Windows reports that a menu has closed.
  if (flags == 0xFFFF && !menu) {
    // The menu has closed: back to the idle prompt at once.
    m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    SetMessageText(m_nIDTracking);
    if (CWnd* bar = GetMessageBar()) bar->UpdateWindow();
    return;
  }
  // Separators and pop-ups have no prompt: 0 makes OnSetMessageString show an empty text. The
  // entries of the window list have no strings of their own and share one prompt.
  if (id == 0 || (flags & (MF_SEPARATOR | MF_POPUP))) m_nIDTracking = 0;
  else if (id >= AFX_IDM_FIRST_MDICHILD) m_nIDTracking = AFX_IDS_MDICHILD;
  else m_nIDTracking = id;
}

// The ordinary idle message does not come while a menu holds the message loop, so the prompt for
// the selected item is brought up to date here.
void CFrameWnd::OnEnterIdle(UINT why, CWnd* who) {
  CWnd::OnEnterIdle(why, who);
  if (why == MSGF_MENU && m_nIDTracking != m_nIDLastMessage) SetMessageText(m_nIDTracking);
}

// A text in lp goes before the string id in wp. SetMessageText with a text sends id 0, which makes
// both stored ids 0; the next idle update then finds them equal and leaves the text standing. The
// result is the id shown before, so a caller can put it back.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wp, LPARAM lp) {
  UINT last = m_nIDLastMessage;
  if (CWnd* bar = GetMessageBar()) {
    CString text;
    if (lp) text = reinterpret_cast<LPCTSTR>(lp);
    else if (wp) GetMessageString(static_cast<UINT>(wp), text);
    // The status bar shows it in its message pane, as its window text.
    auto* status = DYNAMIC_DOWNCAST(CStatusBar, bar);
    // ID_SEPARATOR marks the message pane. A status bar without such a pane shows no text, though
    // the ids below are still stored; a bar of another kind gets the text as its window text.
    if (int pane = status ? status->CommandToIndex(ID_SEPARATOR) : -1; pane >= 0) status->SetPaneText(pane, text);
    else if (!status) bar->SetWindowText(text);
  }
  m_nIDLastMessage = static_cast<UINT>(wp);
  m_nIDTracking = static_cast<UINT>(wp);
  return last;
}

CWnd* CFrameWnd::GetMessageBar() { return GetDlgItem(AFX_IDW_STATUS_BAR); }

void CFrameWnd::GetMessageString(UINT id, CString& message) const {
  // Emptied first, so that an id without a string gives an empty message and not the caller's old
  // text. "Open a file\nOpen" gives "Open a file".
  message.Empty();
  // The part after the first '\n' is the tool tip.
  if (LPCTSTR s = AfxFindStringResource(id)) message = afx::cs(afx::qs(s).section(QLatin1Char('\n'), 0, 0));
}

void CFrameWnd::SetMessageText(LPCTSTR text) { SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text)); }
void CFrameWnd::SetMessageText(UINT id) { SendMessage(WM_SETMESSAGESTRING, id); }

void CFrameWnd::OnUpdateCmdUIBars(BOOL disable) {
  POSITION pos = m_listControlBars.GetHeadPosition();
  while (pos) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    if (bar->GetSafeHwnd()) bar->OnUpdateCmdUI(this, disable);
  }
}

// ---- docking ----
void CFrameWnd::EnableDocking(DWORD style) { m_dwDockStyle = style; }

// A dock bar id decides by itself. Otherwise the alignment style does, tested in the order top,
// bottom, left, right, so a bar that may dock on every side goes to the top.
static Qt::ToolBarArea toolBarArea(UINT dockBarId, DWORD style) {
  switch (dockBarId) {
    case AFX_IDW_DOCKBAR_LEFT: return Qt::LeftToolBarArea;
    case AFX_IDW_DOCKBAR_RIGHT: return Qt::RightToolBarArea;
    case AFX_IDW_DOCKBAR_BOTTOM: return Qt::BottomToolBarArea;
    case AFX_IDW_DOCKBAR_TOP: return Qt::TopToolBarArea;
    default: break;
  }
  if (style & CBRS_ALIGN_TOP) return Qt::TopToolBarArea;
  if (style & CBRS_ALIGN_BOTTOM) return Qt::BottomToolBarArea;
  if (style & CBRS_ALIGN_LEFT) return Qt::LeftToolBarArea;
  if (style & CBRS_ALIGN_RIGHT) return Qt::RightToolBarArea;
  return Qt::TopToolBarArea;
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT lpRect) {
  if (!bar || !bar->GetSafeHwnd()) return;
  UINT id = dockBarId;
  if (!id || id == AFX_IDW_DOCKBAR_FLOAT) {
    // With no side named, the sides that both the bar and the frame allow are used; if they share
    // none, the bar's present style decides. A bar allowing left and right in a frame that allows
    // all sides goes left. The area is then turned back into a dock bar id, so that AttachToFrame
    // gets a real side.
    Qt::ToolBarArea a = toolBarArea(0, bar->m_dwDockStyle & m_dwDockStyle ? bar->m_dwDockStyle & m_dwDockStyle : bar->m_dwStyle);
    id = a == Qt::LeftToolBarArea ? AFX_IDW_DOCKBAR_LEFT : a == Qt::RightToolBarArea ? AFX_IDW_DOCKBAR_RIGHT
         : a == Qt::BottomToolBarArea ? AFX_IDW_DOCKBAR_BOTTOM : AFX_IDW_DOCKBAR_TOP;
  }
  bar->AttachToFrame(this, id);
  bar->SetFloating(FALSE);
  auto* t = qobject_cast<QToolBar*>(bar->GetQWidget());
  QMainWindow* mw = mainWindowOf(this);
  // Without a rectangle the bar stays where AttachToFrame put it. The placing below works for tool
  // bars; a bar made of another widget is done here.
  if (!lpRect || !t || !mw) return;
  // The bar goes into the row the rectangle lies in, before the first bar that begins after it.
  bool horz = id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM;
  // Brings the layout up to date, since bars added just before would otherwise still report old
  // positions.
  if (QLayout* l = mw->layout()) l->activate();
  // A QRect built from two points includes both, hence the -1: 10 to 110 becomes 10 to 109, which
  // is 100 wide. The rectangle is in screen coordinates, as the mapToGlobal positions it is
  // compared with.
  QRect want(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
  QToolBar* before = nullptr;
  int beforeAt = 0;
  for (QToolBar* o : mw->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (o == t || o->isHidden() || mw->toolBarArea(o) != mw->toolBarArea(t)) continue;
    QRect r(o->mapToGlobal(QPoint(0, 0)), o->size());
    bool sameRow = horz ? r.top() <= want.center().y() && want.center().y() <= r.bottom()
                        : r.left() <= want.center().x() && want.center().x() <= r.right();
    int at = horz ? r.left() : r.top();
    // Keeps the nearest bar that begins after the wanted place. With bars in the row at 0, 120 and
    // 260 and a wanted left of 100, the one at 120 is chosen.
    if (sameRow && at > (horz ? want.left() : want.top()) && (!before || at < beforeAt)) {
      before = o;
      beforeAt = at;
    }
  }
  if (before) mw->insertToolBar(before, t);
  t->show();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint pt, DWORD style) {
  if (!bar || !bar->GetSafeHwnd()) return;
  // A bar that has no frame yet is attached at the top first, so that it belongs to this frame
  // before it floats.
  if (!bar->m_pDockSite) bar->AttachToFrame(this, AFX_IDW_DOCKBAR_TOP);
  bar->SetFloating(TRUE);
  QWidget* w = bar->GetQWidget();
  // Upright just when the style names left or right and neither top nor bottom; a style of 0
  // floats the bar lying flat.
  bool vert = (style & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) && !(style & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM));
  if (auto* t = qobject_cast<QToolBar*>(w)) t->setOrientation(vert ? Qt::Vertical : Qt::Horizontal);
  // A dock bar has no orientation of its own: the style keeps how it floats.
  bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | (vert ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP);
  bar->syncDocking();
  // The move is made if floating gave the bar a window of its own. Otherwise window() is the frame
  // itself, and the whole program window would jump to pt.
  if (QWidget* win = w ? w->window() : nullptr; win && win != GetQWidget()) win->move(pt.x, pt.y);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar || !bar->GetSafeHwnd()) return;
  // SW_SHOWNA shows the bar without activating it, so the focus stays where the user was working.
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

CControlBar* CFrameWnd::GetControlBar(UINT id) {
  POSITION pos = m_listControlBars.GetHeadPosition();
  while (pos) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    if (static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
  }
  return nullptr;
}

void CFrameWnd::GetDockState(CDockState& state) const {
  state.Clear();
  QMainWindow* mw = mainWindowOf(this);
  POSITION pos = m_listControlBars.GetHeadPosition();
  while (pos) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
    // Bars without a window have no state to record, and the status bar does not take part in
    // docking.
    if (!bar->GetSafeHwnd() || bar->IsKindOf(RUNTIME_CLASS(CStatusBar))) continue;
    auto* info = new CControlBarInfo;
    info->m_nBarID = static_cast<UINT>(bar->GetDlgCtrlID());
    info->m_bVisible = bar->IsVisible();
    info->m_bFloating = bar->IsFloating();
    // A floating bar is on no side, so the side it was last docked on is saved and is known again
    // after loading.
    info->m_nDockBarID = info->m_bFloating ? bar->m_nMRUDockID : bar->GetDockBarID();
    QWidget* w = bar->GetQWidget();
    info->m_bHorz = (bar->GetBarStyle() & CBRS_ORIENT_HORZ) != 0;
    // The position is that of the bar's own window when it floats, and relative to the main window
    // when it is docked.
    QPoint at = info->m_bFloating ? w->window()->pos() : mw ? w->mapTo(mw, QPoint(0, 0)) : w->pos();
    info->m_pointPos = CPoint(at.x(), at.y());
    state.m_arrBarInfo.Add(info);
  }
  if (mw) {
    // Qt's own description of the arrangement is kept beside the records of the bars: it holds
    // rows and orders that the records do not.
    QByteArray b = mw->saveState();
    state.m_layout.SetSize(b.size());
    for (int i = 0; i < b.size(); ++i) state.m_layout[i] = static_cast<BYTE>(b[i]);
  }
}

// Applies the state in passes whose order matters: dock, restore Qt's arrangement, float, then
// show or hide. Records whose bar id the frame does not have are skipped.
void CFrameWnd::SetDockState(const CDockState& state) {
  auto each = [&](auto f) {
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
      auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
      if (CControlBar* bar = GetControlBar(info->m_nBarID)) f(bar, info);
    }
  };
  // Docked bars first, so that the frame's saved arrangement then puts them in their rows.
  each([&](CControlBar* bar, CControlBarInfo* info) {
    if (!info->m_bFloating && (bar->IsFloating() || bar->GetDockBarID() != info->m_nDockBarID))
      DockControlBar(bar, info->m_nDockBarID);
  });
  if (QMainWindow* mw = mainWindowOf(this); mw && state.m_layout.GetSize() > 0) {
    QByteArray b(reinterpret_cast<const char*>(state.m_layout.GetData()), static_cast<int>(state.m_layout.GetSize()));
    mw->restoreState(b);
  }
  each([&](CControlBar* bar, CControlBarInfo* info) {
    if (!info->m_bFloating) return;
    // Done after restoreState, which places bars itself and could otherwise undo the floating
    // position. The saved last side is written after that, so that it stands whatever the floating
    // set.
    FloatControlBar(bar, info->m_pointPos, info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
    if (info->m_nDockBarID && info->m_nDockBarID != AFX_IDW_DOCKBAR_FLOAT) bar->m_nMRUDockID = info->m_nDockBarID;
  });
  // Comes last because restoreState also sets visibility, and docking or floating may show a bar
  // that was saved as hidden.
  each([&](CControlBar* bar, CControlBarInfo* info) { ShowControlBar(bar, info->m_bVisible, FALSE); });
}

void CFrameWnd::LoadBarState(LPCTSTR profile) {
  CDockState s;
  s.LoadState(profile);
  SetDockState(s);
}

void CFrameWnd::SaveBarState(LPCTSTR profile) const {
  CDockState s;
  GetDockState(s);
  s.SaveState(profile);
}

// ================================================================ MDI frame
IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
  ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
  ON_COMMAND(ID_NEXT_PANE, OnWindowNext)
END_MESSAGE_MAP()

namespace {
// The MDI frame's own record of its active child: Qt forgets the active sub-window whenever
// the top-level window loses activation, Windows does not.
std::map<const CMDIFrameWnd*, CMDIChildWnd*>& activeChildren() {
  // Entries are made by noteActivation, set to null when the child goes and erased when the MDI
  // area is destroyed, so a stored child pointer is not left behind.
  static std::map<const CMDIFrameWnd*, CMDIChildWnd*> m;
  return m;
}
// Null for a sub-window that holds no CMDIChildWnd. Counting, indexing, tiling and the stacking
// order all filter through this, so they agree on what counts as a child.
CMDIChildWnd* childOfSub(QMdiSubWindow* sub) {
  if (!sub || !sub->widget()) return nullptr;
  KWindow* k = afx::windowOfWidget(sub->widget());
  return k ? DYNAMIC_DOWNCAST(CMDIChildWnd, k->wnd) : nullptr;
}
// The one place that changes which child is active. A null child is ignored, which keeps the
// record when Qt reports that no sub-window is active. Calling it again for the same child does
// nothing, so it can be reached both from Qt's signal and from MDIActivate.
void noteActivation(CMDIFrameWnd* frame, CMDIChildWnd* now) {
  CMDIChildWnd*& cur = activeChildren()[frame];
  if (cur == now || !now) return;
  CMDIChildWnd* old = cur;
  // Recorded before the messages go out: a handler that asks for the active child gets the new
  // one, and a nested call for the same child returns at once.
  cur = now;
  HWND ho = old ? old->GetSafeHwnd() : nullptr;
  HWND hn = now->GetSafeHwnd();
  // As on Windows, both children get the same pair, the window losing activation and then the one
  // gaining it, and the old one hears first. The handles were fetched beforehand, since a handler
  // may delete either object.
  if (ho) ::SendMessage(ho, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(ho), reinterpret_cast<LPARAM>(hn));
  if (hn) ::SendMessage(hn, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(ho), reinterpret_cast<LPARAM>(hn));
  frame->OnUpdateFrameTitle(TRUE);
  frame->OnUpdateFrameMenu();
}
}  // namespace

CMDIFrameWnd::CMDIFrameWnd() = default;

// Takes the place of the base class's view creation: the client of an MDI frame is the area its
// children live in, under the same id as a first pane. The create context is not used.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
  KWindow* fk = afx::fromHandle(m_hWnd);
  KWindow* k = afx::createWindow(nullptr, u"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                 QRect(0, 0, 100, 100), fk, static_cast<int>(AFX_IDW_PANE_FIRST));
  if (!k) return FALSE;
  m_hWndMDIClient = afx::toHandle(k);
  auto* area = qobject_cast<QMdiArea*>(k->widget);
  CMDIFrameWnd* self = this;
  // Qt passes null when the activation is lost, for instance to another program; childOfSub then
  // returns null and the recorded child stays.
  QObject::connect(area, &QMdiArea::subWindowActivated, area, [self](QMdiSubWindow* sub) {
    if (CMDIChildWnd* c = childOfSub(sub)) noteActivation(self, c);
  });
  // The frame pointer serves just as a map key here, so this also works while the frame is being
  // destroyed.
  QObject::connect(area, &QObject::destroyed, [self]() { activeChildren().erase(self); });
  k->widget->show();
  return TRUE;
}

void CMDIFrameWnd::RecalcLayout(BOOL notify) {
  QMainWindow* mw = mainWindowOf(this);
  KWindow* k = afx::fromHandle(m_hWndMDIClient);
  if (mw && k && mw->centralWidget() != k->widget) mw->setCentralWidget(k->widget);
  (void)notify;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CMDIChildWnd* child = MDIGetActive()) {
    // Raised while the child tries the command, so that CFrameWnd::OnCmdMsg stops in the child and
    // does not go on to this frame and the application. The base call below covers those two. It
    // is a counter so that nested routing restores the outer level.
    ++t_routingFromMDI;
    BOOL r = child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    --t_routingFromMDI;
    if (r) return TRUE;
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* c = MDIGetActive();
  return c ? static_cast<CFrameWnd*>(c) : this;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  // Looked up with find so that a mere question makes no entry in the map. A child whose window is
  // already gone counts as none.
  auto it = activeChildren().find(this);
  CMDIChildWnd* c = it == activeChildren().end() ? nullptr : it->second;
  if (c && !c->GetSafeHwnd()) c = nullptr;
  if (maximized) *maximized = c && c->IsZoomed();
  return c;
}

void CMDIFrameWnd::MDIActivate(CWnd* w) {
  auto* c = DYNAMIC_DOWNCAST(CMDIChildWnd, w);
  if (!c) return;
  QMdiArea* area = mdiAreaOf(m_hWndMDIClient);
  QWidget* sw = c->GetSubWindowWidget();
  // Makes Qt raise and activate the sub-window, which can already record the child through the
  // signal. The call after it covers the case where Qt sends none, and is without effect if the
  // child was recorded.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(sw); area && sub) area->setActiveSubWindow(sub);
  noteActivation(this, c);
}

void CMDIFrameWnd::MDIMaximize(CWnd* w) {
  if (auto* c = DYNAMIC_DOWNCAST(CMDIChildWnd, w)) c->MDIMaximize();
}
void CMDIFrameWnd::MDIRestore(CWnd* w) {
  if (auto* c = DYNAMIC_DOWNCAST(CMDIChildWnd, w)) c->MDIRestore();
}

int CMDIFrameWnd::GetMDIChildCount() const {
  QMdiArea* area = mdiAreaOf(m_hWndMDIClient);
  int n = 0;
  if (area)
    for (QMdiSubWindow* s : area->subWindowList())
      if (childOfSub(s)) ++n;
  return n;
}

// The index counts CMDIChildWnd windows in the order they were added, not the stacking order, so
// it stays the same when another child is activated. An index out of range gives null.
CMDIChildWnd* CMDIFrameWnd::GetMDIChild(int index) const {
  QMdiArea* area = mdiAreaOf(m_hWndMDIClient);
  if (!area) return nullptr;
  int n = 0;
  for (QMdiSubWindow* s : area->subWindowList())
    if (CMDIChildWnd* c = childOfSub(s)) {
      if (n++ == index) return c;
    }
  return nullptr;
}

// As Windows' MDI client: the next child is the one below the active in the stacking order, and
// the active goes to the bottom; the previous is the bottom-most. Repeated, either goes round all.
static void activateInStackingOrder(CMDIFrameWnd* f, bool previous) {
  QMdiArea* area = mdiAreaOf(f->m_hWndMDIClient);
  if (!area) return;
  QList<QMdiSubWindow*> order;  // bottom first
  for (QMdiSubWindow* s : area->subWindowList(QMdiArea::StackingOrder))
    if (childOfSub(s)) order.append(s);
  if (order.size() < 2) return;
  QMdiSubWindow* active = area->activeSubWindow();
  // -1 when Qt has no active sub-window, for instance while the program is in the background; the
  // bottom-most child is then taken.
  const qsizetype at = order.indexOf(active);
  if (previous || at < 0) {
    f->MDIActivate(childOfSub(order.front()));
    return;
  }
  // From the bottom up A, B, C with C active: B is activated and C lowered, which leaves C, A, B.
  // The next step takes A, the one after it C, so the round covers the three. Adding the size
  // keeps the index from going below 0 when the active child is at the bottom.
  f->MDIActivate(childOfSub(order[(at - 1 + order.size()) % order.size()]));
  active->lower();
}
void CMDIFrameWnd::MDINext() { activateInStackingOrder(this, false); }
void CMDIFrameWnd::MDIPrev() { activateInStackingOrder(this, true); }
void CMDIFrameWnd::MDICascade() {
  if (QMdiArea* a = mdiAreaOf(m_hWndMDIClient)) a->cascadeSubWindows();
}

void CMDIFrameWnd::MDITile(int type) {
  QMdiArea* a = mdiAreaOf(m_hWndMDIClient);
  if (!a) return;
  std::vector<QMdiSubWindow*> subs;
  // Hidden and minimised children keep their place and get no tile; disabled ones are left out if
  // the caller asks for it.
  for (QMdiSubWindow* s : a->subWindowList())
    if (childOfSub(s) && s->isVisible() && !s->isMinimized() && (!(type & MDITILE_SKIPDISABLED) || s->isEnabled()))
      subs.push_back(s);
  if (subs.empty()) return;
  // A maximised child has to be normal again before it can take the rectangle of its tile.
  for (QMdiSubWindow* s : subs)
    if (s->isMaximized()) s->showNormal();
  // As Windows tiles: a grid of about the square root of the count, the lines along the
  // chosen direction, the last lines taking the windows left over.
  int n = static_cast<int>(subs.size());
  int lines = 1;
  while ((lines + 1) * (lines + 1) <= n) ++lines;
  bool horz = type & MDITILE_HORIZONTAL;
  QRect area = a->viewport()->rect();
  int k = 0;
  for (int line = 0; line < lines; ++line) {
    int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
    for (int j = 0; j < inLine; ++j, ++k) {
      QRect r;
      if (horz) {  // lines are columns, windows stacked in each
        // Multiplying before dividing makes neighbours share an edge and the last one reach the
        // border: a width of 100 in 3 lines has its edges at 0, 33, 66 and 100.
        int x0 = area.width() * line / lines, x1 = area.width() * (line + 1) / lines;
        int y0 = area.height() * j / inLine, y1 = area.height() * (j + 1) / inLine;
        r = QRect(x0, y0, x1 - x0, y1 - y0);
      } else {  // lines are rows, windows side by side in each
        int y0 = area.height() * line / lines, y1 = area.height() * (line + 1) / lines;
        int x0 = area.width() * j / inLine, x1 = area.width() * (j + 1) / inLine;
        r = QRect(x0, y0, x1 - x0, y1 - y0);
      }
      subs[static_cast<size_t>(k)]->setGeometry(r);
    }
  }
}

namespace {
// The list of every child, for when the window menu has no room for them all.
constexpr UINT kSelectWindowTemplate = 0x780A;
constexpr int kWindowList = 100;
// The nine listed children take the ids from AFX_IDM_FIRST_MDICHILD up to + 8; the entry that
// opens the full list has the next one.
constexpr UINT kMoreWindows = AFX_IDM_FIRST_MDICHILD + 9;
constexpr AFX_DLGITEM kSelectWindowItems[] = {
    RcListBox(kWindowList, 7, 7, 186, 100, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP),
    RcDefPushButton(u"OK", IDOK, 89, 112, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 143, 112, 50, 14),
};
AFX_RESOURCES(mdi_select_window) {
  AfxRegisterDialogTemplate({kSelectWindowTemplate, u"Select Window", 0, 0, 200, 133,
                             DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 0, kSelectWindowItems,
                             static_cast<int>(std::size(kSelectWindowItems))});
}

// Lists the children by title in the order of GetMDIChild. The list box has no sort style, so a
// row number is also a child index, and OnCommand relies on that.
class CSelectWindowDlg : public CDialog {
 public:
  explicit CSelectWindowDlg(CMDIFrameWnd* frame) : CDialog(kSelectWindowTemplate, frame), m_frame(frame) {}
  // Stays -1 until OK is pressed, and is also -1 if OK is pressed with nothing selected.
  int m_chosen = -1;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(kWindowList, this);
    CMDIChildWnd* active = m_frame->MDIGetActive();
    for (int i = 0; i < m_frame->GetMDIChildCount(); ++i) {
      CString title;
      m_frame->GetMDIChild(i)->GetWindowText(title);
      m_list.AddString(title);
      if (m_frame->GetMDIChild(i) == active) m_list.SetCurSel(i);
    }
    return TRUE;
  }
  void OnOK() override {
    // Read before the base class ends the dialog, while the list box can still answer.
    m_chosen = m_list.GetCurSel();
    CDialog::OnOK();
  }
  void OnListDblClk() { OnOK(); }

 private:
  CMDIFrameWnd* m_frame;
  CListBox m_list;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelectWindowDlg, CDialog)
  ON_LBN_DBLCLK(kWindowList, OnListDblClk)
END_MESSAGE_MAP()
}  // namespace

// Finds the window menu by its commands and not by its title, so translated menus work: it is the
// right-most pop-up holding an id from AFX_IDM_WINDOW_FIRST to AFX_IDM_WINDOW_LAST. A bar without
// one gives null and gets no window list.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
  CMenu* bar = hMenuBar ? CMenu::FromHandle(hMenuBar) : nullptr;
  if (!bar) return nullptr;
  for (int i = static_cast<int>(bar->GetMenuItemCount()) - 1; i >= 0; --i) {
    CMenu* pop = bar->GetSubMenu(i);
    if (!pop) continue;
    for (UINT j = 0; j < pop->GetMenuItemCount(); ++j) {
      UINT id = pop->GetMenuItemID(static_cast<int>(j));
      if (id >= AFX_IDM_WINDOW_FIRST && id <= AFX_IDM_WINDOW_LAST) return pop->m_hMenu;
    }
  }
  return nullptr;
}

// The list made last time goes, with the separator before it.
static void removeWindowList(CMenu* pop) {
  for (UINT i = 0; pop && i < pop->GetMenuItemCount(); ++i) {
    UINT id = pop->GetMenuItemID(static_cast<int>(i));
    // A pop-up reports -1, which as an unsigned number is larger than the first child id, so it
    // has to be excluded by name.
    if (id < AFX_IDM_FIRST_MDICHILD || id == static_cast<UINT>(-1)) continue;
    // Everything from here to the end is deleted, as UpdateWindowMenu appends the list at the end.
    // For New, Cascade, separator, "1 A", "2 B" the first child is at 3 and its separator at 2, so
    // New and Cascade remain.
    UINT from = i > 0 && (pop->GetMenuState(i - 1, MF_BYPOSITION) & MF_SEPARATOR) ? i - 1 : i;
    while (pop->GetMenuItemCount() > from) pop->DeleteMenu(from, MF_BYPOSITION);
    break;
  }
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU alt) {
  CMDIChildWnd* active = MDIGetActive();
  // A menu passed in goes first, then the active child's shared menu, then the frame's default
  // one. With none of them the present menu stays.
  HMENU want = alt ? alt : active && active->m_hMenuShared ? active->m_hMenuShared : m_hMenuDefault;
  CMenu* cur = GetMenu();
  if (want && (!cur || cur->m_hMenu != want)) {
    // The outgoing menu can be shared and shown again later, so its window list is taken out now
    // and does not come back with titles of that time.
    if (HMENU old = cur ? GetWindowMenuPopup(cur->m_hMenu) : nullptr) removeWindowList(CMenu::FromHandle(old));
    SetMenu(CMenu::FromHandle(want));
    AfxBuildMenuBar(this, GetMenu());
  }
  UpdateWindowMenu();
}

void CMDIFrameWnd::UpdateWindowMenu() {
  CMenu* bar = GetMenu();
  HMENU h = bar ? GetWindowMenuPopup(bar->m_hMenu) : nullptr;
  if (!h) return;
  CMenu* pop = CMenu::FromHandle(h);
  // The old list goes even when no child is left, so that repeated calls do not pile up entries
  // and the last child's entry disappears too.
  removeWindowList(pop);
  int all = GetMDIChildCount(), n = std::min(all, 9);
  if (n == 0) return;
  pop->AppendMenu(MF_SEPARATOR);
  CMDIChildWnd* active = MDIGetActive();
  for (int i = 0; i < n; ++i) {
    CMDIChildWnd* c = GetMDIChild(i);
    CString title, text;
    c->GetWindowText(title);
    // Gives "&1 Readme" for the first child, so the digit is its key in the menu. With 12
    // children, nine are listed and "More Windows" follows.
    text.Format(u"&%d %s", i + 1, static_cast<LPCTSTR>(title));
    pop->AppendMenu(MF_STRING | (c == active ? MF_CHECKED : MF_UNCHECKED), AFX_IDM_FIRST_MDICHILD + static_cast<UINT>(i), text);
  }
  if (all > n) pop->AppendMenu(MF_STRING, kMoreWindows, u"&More Windows...");
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Handlers in the message map go first; what is left is checked for an entry of the window list.
  // A non-zero lParam means the message came from a control and not from a menu.
  if (CFrameWnd::OnCommand(wParam, lParam)) return TRUE;
  UINT id = LOWORD(wParam);
  if (lParam || id < AFX_IDM_FIRST_MDICHILD) return FALSE;
  // The id AFX_IDM_FIRST_MDICHILD + 2 stands for index 2, the third child. For the dialog's entry
  // the index is replaced by the chosen row, or by -1 after Cancel, which selects no child.
  int index = static_cast<int>(id - AFX_IDM_FIRST_MDICHILD);
  if (id == kMoreWindows) {
    CSelectWindowDlg dlg(this);
    index = dlg.DoModal() == IDOK ? dlg.m_chosen : -1;
  }
  // An entry of the window list: its child comes to the front.
  if (CMDIChildWnd* c = index >= 0 && index < GetMDIChildCount() && (index < 9 || id == kMoreWindows) ? GetMDIChild(index) : nullptr) {
    // Activation alone would leave a minimised child as an icon, so it is restored first.
    if (QWidget* sub = c->GetSubWindowWidget(); sub && sub->isMinimized()) sub->showNormal();
    MDIActivate(c);
  }
  return TRUE;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
  // Calls CWnd's version and skips CFrameWnd's, which would try the main frame's accelerators
  // before the active child has had its turn.
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  // The active child's accelerators also work while the focus is outside it (in a bar).
  if (CMDIChildWnd* child = MDIGetActive(); child && child->PreTranslateMessage(msg)) return TRUE;
  if (isKeyMessage(msg) && m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg)) return TRUE;
  // Last, the MDI client's own keys: Ctrl+F6 to the next child, Ctrl+Shift+F6 to the previous.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_F6 &&
      ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0 && MDIGetActive()) {
    // Reached with Ctrl down, Alt up and a child active; Shift picks the direction.
    if (::GetKeyState(VK_SHIFT) < 0) MDIPrev();
    else MDINext();
    return TRUE;
  }
  return FALSE;
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT id) {
  switch (id) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); return TRUE;
    case ID_WINDOW_CASCADE: MDICascade(); return TRUE;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); return TRUE;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); return TRUE;
    default: return FALSE;
  }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

// Opens another frame on the active child's document, made by the document's template. The initial
// update also renumbers the document's frames. Without a child, a document or a template nothing
// happens.
void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* active = MDIGetActive();
  CDocument* doc = active ? active->GetActiveDocument() : nullptr;
  CDocTemplate* t = doc ? doc->GetDocTemplate() : nullptr;
  if (!t) return;
  if (CFrameWnd* f = t->CreateNewFrame(doc, active)) t->InitialUpdateFrame(f, doc);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CString t = m_strTitle;
  BOOL maximized = FALSE;
  CMDIChildWnd* c = MDIGetActive(&maximized);
  CDocument* doc = c ? c->GetActiveDocument() : nullptr;
  // A maximised child's title is added by the window itself, as " - [title]" (as in Windows).
  if (addToTitle && doc && !maximized && !doc->GetTitle().IsEmpty())
    t = t.IsEmpty() ? doc->GetTitle() : t + u" - " + doc->GetTitle();
  SetWindowText(t);
  // The caption shows the maximised child's title whichever came first, the child's maximising
  // or this text: Qt adds it only when the child is maximised or retitled.
  QWidget* w = GetQWidget();
  if (!w || !maximized || !c) return;
  CString child;
  c->GetWindowText(child);
  if (child.IsEmpty()) return;
  // Uses the child's window text and not the document's title, so a window number shows as well:
  // "App" with a maximised "Readme:2" gives "App - [Readme:2]".
  const QString caption = t.IsEmpty() ? afx::qs(child) : afx::qs(t + u" - [" + child + u"]");
  if (w->windowTitle() != caption) w->setWindowTitle(caption);
}

// ================================================================ MDI child
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
  ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;
// Covers a child deleted without passing through DestroyWindow: no frame's record may keep
// pointing to it.
CMDIChildWnd::~CMDIChildWnd() {
  for (auto& e : activeChildren())
    if (e.second == this) e.second = nullptr;
}

BOOL CMDIChildWnd::Create(LPCTSTR, LPCTSTR name, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* ctx) {
  // Without a parent the main window is used, if it is an MDI frame. The creation fails while the
  // frame has no MDI client yet.
  if (!parent) parent = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  if (!parent || !parent->m_hWndMDIClient) return FALSE;
  m_pMDIFrame = parent;
  CWnd* client = CWnd::FromHandle(parent->m_hWndMDIClient);
  m_strTitle = name ? name : u"";
  RECT r = rect;
  if (r.right <= r.left || r.bottom <= r.top) r = RECT{0, 0, 400, 300};
  m_pCreateContext = ctx;
  DeletionWatch watch(this);
  BOOL ok = CWnd::CreateEx(0, u"AfxFrameWnd", name, (style | WS_CHILD) & ~WS_VISIBLE, r, client, 0, ctx);
  // As in CFrameWnd::Create, the object may have been deleted during a failed creation, so this
  // test comes before members are used.
  if (watch.deleted()) return FALSE;
  m_pCreateContext = nullptr;
  if (!ok) return FALSE;
  QMdiArea* area = mdiAreaOf(parent->m_hWndMDIClient);
  QWidget* w = GetQWidget();
  // Puts the child's widget into a new sub-window. GetSubWindowWidget returns null until this has
  // happened.
  QMdiSubWindow* sub = area->addSubWindow(w);
  // The sub-window must not delete itself and the child's widget when it is closed: DestroyWindow
  // takes the child down and then releases the sub-window itself.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  // The child's system menu takes no keys of its own (Qt binds Close to Ctrl+W): closing and
  // switching windows are the program's accelerators.
  if (QMenu* system = sub->systemMenu())
    for (QAction* a : system->actions()) a->setShortcuts({});
  // Maximised or restored, the child's title moves into or out of the frame's: the frame's title
  // follows, once the area has changed it.
  HWND h = m_hWnd;
  // The call is queued and may run after the child is gone, so it captures the handle and looks
  // the child up again, and not "this". With the sub-window as context, the connection ends when
  // that is destroyed.
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [h, sub, area](Qt::WindowStates before, Qt::WindowStates now) {
    if ((before & Qt::WindowMaximized) == (now & Qt::WindowMaximized)) return;
    // Restored to a size that an area smaller than the screen it was made for cannot hold (a
    // frame maximized from the start keeps the default size): it moves in and gives up the rest.
    if (!(now & Qt::WindowMaximized) && !(now & Qt::WindowMinimized)) {
      // The room without the scroll bars that the frame's old size brought.
      const QRect room(QPoint(0, 0), area->contentsRect().size());
      QRect g = sub->geometry();
      if (!room.isEmpty() && !room.contains(g)) {
        g.setSize(g.size().boundedTo(room.size()));
        // In a room of 500 by 400, a child of 800 by 600 at (50, 50) shrinks to 500 by 400 and
        // moves to (0, 0). The + 1 is there because QRect's right and bottom are the last pixel
        // inside. Shrinking comes first, so that the upper limit is not below the lower one.
        g.moveLeft(std::clamp(g.left(), room.left(), room.right() + 1 - g.width()));
        g.moveTop(std::clamp(g.top(), room.top(), room.bottom() + 1 - g.height()));
        sub->setGeometry(g);
      }
    }
    auto* child = afx::fromHandle(h) ? DYNAMIC_DOWNCAST(CMDIChildWnd, CWnd::FromHandle(h)) : nullptr;
    CMDIFrameWnd* frame = child ? child->GetMDIFrame() : nullptr;
    if (frame && frame->MDIGetActive() == child) frame->OnUpdateFrameTitle(TRUE);
  }, Qt::QueuedConnection);
  sub->resize(r.right - r.left, r.bottom - r.top);
  return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* ctx) {
  m_nIDHelp = id;
  CString title;
  if (LPCTSTR s = AfxFindStringResource(id)) title = afx::cs(afx::qs(s).section(QLatin1Char('\n'), 0, 0));
  if (!Create(nullptr, title, style, rectDefault, DYNAMIC_DOWNCAST(CMDIFrameWnd, parent), ctx)) return FALSE;
  // The template's accelerators share its resource id.
  m_hAccelTable = ::LoadAccelerators(AfxGetInstanceHandle(), MAKEINTRESOURCE(id));
  // The child loads no menu itself: it points to the template's shared one, which the main frame
  // shows while this child is active.
  if (ctx && ctx->m_pNewDocTemplate) m_hMenuShared = ctx->m_pNewDocTemplate->m_hMenuShared;
  return TRUE;
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  // The command goes to the main frame's window and not to the child's; the main frame's OnCmdMsg
  // then offers it to the active child first.
  return isKeyMessage(msg) && m_hAccelTable && m_pMDIFrame &&
         ::TranslateAccelerator(m_pMDIFrame->GetSafeHwnd(), m_hAccelTable, msg);
}

QWidget* CMDIChildWnd::GetSubWindowWidget() const {
  QWidget* w = GetQWidget();
  return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

// Both the sub-window and the widget inside it need showing, since the child was created without
// WS_VISIBLE. Before the child has a sub-window nothing happens, and hiding does not activate.
void CMDIChildWnd::ActivateFrame(int cmd) {
  QWidget* sub = GetSubWindowWidget();
  if (!sub) return;
  if (cmd == SW_SHOWMAXIMIZED) sub->showMaximized();
  else if (cmd == SW_HIDE) sub->hide();
  else sub->show();
  GetQWidget()->show();
  if (m_pMDIFrame && cmd != SW_HIDE) m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIActivate() {
  if (m_pMDIFrame) m_pMDIFrame->MDIActivate(this);
}
void CMDIChildWnd::MDIDestroy() { DestroyWindow(); }
void CMDIChildWnd::MDIMaximize() {
  if (QWidget* s = GetSubWindowWidget()) s->showMaximized();
}
void CMDIChildWnd::MDIRestore() {
  if (QWidget* s = GetSubWindowWidget()) s->showNormal();
}
BOOL CMDIChildWnd::IsZoomed() const {
  QWidget* s = GetSubWindowWidget();
  return s && s->isMaximized();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* doc = GetActiveDocument();
  CString t = addToTitle && doc ? doc->GetTitle() : m_strTitle;
  // The second window on "Readme" is titled "Readme:2". A number of 0 or less adds nothing.
  if (addToTitle && doc && m_nWindow > 0) t.AppendFormat(u":%d", m_nWindow);
  SetWindowText(t);
  if (QWidget* s = GetSubWindowWidget()) s->setWindowTitle(afx::qs(t));
  // The main frame repeats the active child's title and its window menu lists the titles, so both
  // are refreshed after a change here.
  if (m_pMDIFrame && m_pMDIFrame->MDIGetActive() == this) m_pMDIFrame->OnUpdateFrameTitle(TRUE);
  if (m_pMDIFrame) m_pMDIFrame->UpdateWindowMenu();
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd*, CWnd*) {
  if (CView* v = GetActiveView()) v->OnActivateView(activate, v, v);
}

BOOL CMDIChildWnd::DestroyWindow() {
  // What is needed afterwards is copied to locals, as the base call may delete this object. The
  // sub-window is held by a QPointer, which turns null if that call takes it along.
  CMDIFrameWnd* mdi = m_pMDIFrame;
  QPointer<QWidget> sub = GetSubWindowWidget();
  bool wasActive = mdi && mdi->MDIGetActive() == this;
  // Cleared first, so that commands are no longer routed to a child being destroyed, and so that
  // the activation of the next child sends no message to this one.
  if (wasActive) activeChildren()[mdi] = nullptr;
  BOOL r = CFrameWnd::DestroyWindow();  // may delete this
  // Deleted later and not at once, since this may be running inside an event of that very
  // sub-window.
  if (sub) sub->deleteLater();
  if (wasActive && mdi) {
    // Windows activates the next child.
    if (CMDIChildWnd* next = mdi->GetMDIChild(0)) mdi->MDIActivate(next);
    else mdi->OnUpdateFrameTitle(TRUE);
  }
  if (mdi && IsWindow(mdi->GetSafeHwnd())) mdi->OnUpdateFrameMenu();
  return r;
}

// ================================================================ splitter
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

CSplitterWnd::CSplitterWnd() { afx::registerFrameClasses(); }
CSplitterWnd::~CSplitterWnd() = default;

static QSplitter* splitterOf(const CWnd* w) { return qobject_cast<QSplitter*>(w ? w->GetQWidget() : nullptr); }

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  // The limit of 16 comes from the pane ids: a pane's offset from AFX_IDW_PANE_FIRST is row * 16 +
  // column, so a column above 15 would run into the next row.
  if (!parent || rows < 1 || cols < 1 || rows > 16 || cols > 16) return FALSE;
  m_nRows = rows;
  m_nCols = cols;
  // An ideal size of 0 means that none was given; RecalcLayout then uses a default weight.
  m_colIdeal.assign(static_cast<size_t>(cols), 0);
  m_colMin.assign(static_cast<size_t>(cols), 0);
  m_rowIdeal.assign(static_cast<size_t>(rows), 0);
  m_rowMin.assign(static_cast<size_t>(rows), 0);
  if (!CWnd::CreateEx(0, u"AfxSplitterWnd", nullptr, style | WS_CHILD, CRect(0, 0, 100, 100), parent, id)) return FALSE;
  QSplitter* s = splitterOf(this);
  // One row: the panes side by side; otherwise rows of horizontal splitters.
  s->setOrientation(rows == 1 ? Qt::Horizontal : Qt::Vertical);
  if (rows > 1 && cols > 1)
    for (int r = 0; r < rows; ++r) {
      // The row splitters of a grid are made in advance, so that PlacePane finds the one for a row
      // by its index.
      s->addWidget(setUpPanes(new PaneSplitter<QSplitter>(Qt::Horizontal, s)));
    }
  // A splitter in a pane of another splitter takes that pane's place.
  if (auto* outer = DYNAMIC_DOWNCAST(CSplitterWnd, parent)) {
    int pr = 0, pc = 0;
    int rel = static_cast<int>(id) - static_cast<int>(AFX_IDW_PANE_FIRST);
    // The id tells the cell in the outer splitter: an offset of 18 is row 1, column 2.
    pr = rel / 16;
    pc = rel % 16;
    outer->PlacePane(this, pr, pc);
  } else if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, parent)) {
    frame->RecalcLayout();
  }
  return TRUE;
}

void CSplitterWnd::PlacePane(CWnd* pane, int row, int col) {
  QSplitter* s = splitterOf(this);
  QWidget* w = pane ? pane->GetQWidget() : nullptr;
  if (!s || !w) return;
  QSplitter* target = s;
  // In a single row the column orders the panes, in a single column the row does. In a grid the
  // row picks the inner splitter below and the column orders the panes in it.
  int index = m_nRows == 1 ? col : row;
  if (m_nRows > 1 && m_nCols > 1) {
    target = qobject_cast<QSplitter*>(s->widget(row));
    index = col;
  }
  if (!target) return;
  // Cells fill in order; a later cell placed first goes after the ones there.
  int at = 0;
  for (int i = 0; i < target->count(); ++i) {
    KWindow* k = afx::windowOfWidget(target->widget(i));
    int id = k ? k->id - static_cast<int>(AFX_IDW_PANE_FIRST) : 0;
    int other = m_nRows > 1 && m_nCols > 1 ? id % 16 : (m_nRows == 1 ? id % 16 : id / 16);
    // Puts the pane after the last one with a smaller index. With columns 0 and 2 in place, column
    // 1 goes in at position 1, between them.
    if (other < index) at = i + 1;
  }
  target->insertWidget(at, w);
  w->show();
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* cls, SIZE size, CCreateContext* ctx) {
  if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || !cls) return FALSE;
  // A cell holds one pane: the call fails if it is taken, and the pane there has to be destroyed
  // first.
  if (GetPane(row, col)) return FALSE;
  CObject* o = cls->CreateObject();
  auto* wnd = dynamic_cast<CWnd*>(o);
  if (!wnd) {
    delete o;
    return FALSE;
  }
  // An empty context for callers that give none. It lives until this function returns, so a pane
  // must not keep the pointer after its creation.
  CCreateContext local;
  if (!ctx) ctx = &local;
  UINT id = static_cast<UINT>(IdFromRowCol(row, col));
  if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, size.cx, size.cy), this, id, ctx)) {
    if (!wnd->GetSafeHwnd()) delete wnd;
    return FALSE;
  }
  PlacePane(wnd, row, col);
  // A single row keeps just widths and a single column just heights, while a grid keeps both. A
  // size of 0 leaves a value set earlier through SetColumnInfo or SetRowInfo.
  if (m_nRows == 1 || (m_nRows > 1 && m_nCols > 1)) {
    if (size.cx > 0) m_colIdeal[static_cast<size_t>(col)] = size.cx;
  }
  if (m_nCols == 1 || (m_nRows > 1 && m_nCols > 1)) {
    if (size.cy > 0) m_rowIdeal[static_cast<size_t>(row)] = size.cy;
  }
  RecalcLayout();
  return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  return GetDlgItem(IdFromRowCol(row, col));
}

// True just for direct children with an id inside the grid. The row and column are written on
// success and otherwise left as they were.
BOOL CSplitterWnd::IsChildPane(CWnd* w, int* pr, int* pc) {
  if (!w || w->GetParent() != this) return FALSE;
  int rel = w->GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST);
  if (rel < 0 || rel / 16 >= m_nRows || rel % 16 >= m_nCols) return FALSE;
  if (pr) *pr = rel / 16;
  if (pc) *pc = rel % 16;
  return TRUE;
}

// Just records the sizes; they take effect at the next RecalcLayout. A column outside the splitter
// is ignored.
void CSplitterWnd::SetColumnInfo(int col, int ideal, int min) {
  if (col < 0 || col >= m_nCols) return;
  m_colIdeal[static_cast<size_t>(col)] = ideal;
  m_colMin[static_cast<size_t>(col)] = min;
}
void CSplitterWnd::SetRowInfo(int row, int ideal, int min) {
  if (row < 0 || row >= m_nRows) return;
  m_rowIdeal[static_cast<size_t>(row)] = ideal;
  m_rowMin[static_cast<size_t>(row)] = min;
}

void CSplitterWnd::GetColumnInfo(int col, int& cur, int& min) const {
  cur = min = 0;
  if (col < 0 || col >= m_nCols) return;
  min = m_colMin[static_cast<size_t>(col)];
  CWnd* p = GetPane(0, col);
  // The pane in row 0 stands for the whole column. While it is visible its real width is given,
  // including what the user has dragged; before that, the recorded ideal.
  cur = p && p->GetQWidget() && p->GetQWidget()->isVisible() ? p->GetQWidget()->width() : m_colIdeal[static_cast<size_t>(col)];
}
void CSplitterWnd::GetRowInfo(int row, int& cur, int& min) const {
  cur = min = 0;
  if (row < 0 || row >= m_nRows) return;
  min = m_rowMin[static_cast<size_t>(row)];
  CWnd* p = GetPane(row, 0);
  cur = p && p->GetQWidget() && p->GetQWidget()->isVisible() ? p->GetQWidget()->height() : m_rowIdeal[static_cast<size_t>(row)];
}

int CSplitterWnd::GetSplitterBarWidth() const { return kPaneBarWidth; }

void CSplitterWnd::RecalcLayout() {
  QSplitter* s = splitterOf(this);
  if (!s) return;
  auto apply = [](QSplitter* sp, const std::vector<int>& ideal, const std::vector<int>& min) {
    QList<int> sizes;
    int n = sp->count();
    for (int i = 0; i < n; ++i) {
      // The larger of ideal and minimum is used, and 100 if both are 0: an ideal of 200 with a
      // minimum of 50 gives 200, an ideal of 0 with the same minimum gives 50.
      int v = i < static_cast<int>(ideal.size()) ? std::max(ideal[static_cast<size_t>(i)], min[static_cast<size_t>(i)]) : 0;
      sizes << (v > 0 ? v : 100);
      if (i < static_cast<int>(min.size()) && min[static_cast<size_t>(i)] > 0) {
        QWidget* w = sp->widget(i);
        if (sp->orientation() == Qt::Horizontal) w->setMinimumWidth(min[static_cast<size_t>(i)]);
        else w->setMinimumHeight(min[static_cast<size_t>(i)]);
      }
    }
    // Qt scales the values to the room there is, so they act as proportions once their sum differs
    // from the splitter's size. The minimums set above hold during that scaling and also when the
    // user drags.
    sp->setSizes(sizes);
  };
  if (m_nRows == 1) apply(s, m_colIdeal, m_colMin);
  else if (m_nCols == 1) apply(s, m_rowIdeal, m_rowMin);
  else {
    apply(s, m_rowIdeal, m_rowMin);
    // Each row splitter gets the same column sizes, which is what lines the columns up across the
    // rows.
    for (int r = 0; r < s->count(); ++r)
      if (auto* row = qobject_cast<QSplitter*>(s->widget(r))) apply(row, m_colIdeal, m_colMin);
  }
}

// Climbs from the window with the focus to the first one that is a pane here, so the focus in a
// control inside a pane counts for that pane. If the focus is elsewhere, the frame's active view
// is taken, provided it is a pane of this splitter; otherwise null.
CWnd* CSplitterWnd::GetActivePane(int* pr, int* pc) {
  CWnd* f = CWnd::GetFocus();
  for (CWnd* w = f; w; w = w->GetParent())
    if (IsChildPane(w, pr, pc)) return w;
  auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, GetParentOfKind(RUNTIME_CLASS(CFrameWnd)));
  CView* v = frame ? frame->GetActiveView() : nullptr;
  if (v && IsChildPane(v, pr, pc)) return v;
  return nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* w) {
  // A window passed in goes before the row and column, which are looked up just when there is
  // none.
  if (!w) w = GetPane(row, col);
  if (!w) return;
  auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, GetParentOfKind(RUNTIME_CLASS(CFrameWnd)));
  // A view is activated through the frame, which tells the old and the new view; another kind of
  // pane, or a splitter outside a frame, just gets the focus.
  if (auto* v = DYNAMIC_DOWNCAST(CView, w); v && frame) frame->SetActiveView(v, TRUE);
  else w->SetFocus();
}
