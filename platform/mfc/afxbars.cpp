// Control bars over QToolBar, QStatusBar and QDockWidget; the dock state in the profile.
#include "platform/mfc/afxbars.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/mfc/afximpl.h"

using afx::KWindow;

namespace {

// A bar has no menu of its own: a right click on it goes up to its parent at once.
class BarNative : public afx::NativeClass {
 public:
  LRESULT proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_CONTEXTMENU) return k->parent ? afx::callWndProc(k->parent, msg, wp, lp) : 0;
    // A bar's close button hides it, docked or floating; only its frame takes it down.
    if (msg == WM_CLOSE) {
      if (auto* bar = DYNAMIC_DOWNCAST(CControlBar, k->wnd)) {
        // The close message ends here with 0, so the window is only hidden and not destroyed. A
        // bar with a dock site goes through its frame; one without is hidden directly.
        if (bar->m_pDockSite) bar->m_pDockSite->ShowControlBar(bar, FALSE, FALSE);
        else bar->ShowWindow(SW_HIDE);
        return 0;
      }
    }
    return afx::NativeClass::proc(k, msg, wp, lp);
  }
};
afx::NativeClass* barNative() { return new BarNative; }
QWidget* makeToolBar(DWORD, QWidget* parent) {
  auto* t = new afx::LayerWidget<QToolBar>(parent);
  // The size matches the 16-pixel cells that LoadToolBar cuts from a bitmap strip.
  t->setIconSize(QSize(16, 16));
  return t;
}
QWidget* makeStatusBar(DWORD, QWidget* parent) { return new afx::LayerWidget<QStatusBar>(parent); }

// A dock widget takes the first window made inside it as its content.
class DockHost : public afx::LayerWidget<QDockWidget> {
 public:
  using afx::LayerWidget<QDockWidget>::LayerWidget;
  // Takes the first child that fits and does nothing once a content is set. The LayerHost test
  // passes over the dock widget's own Qt parts, such as its title bar buttons.
  void adopt() {
    if (widget()) return;
    for (QObject* o : children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && afx::windowOfWidget(w) != kw && dynamic_cast<afx::LayerHost*>(w)) {
        setWidget(w);
        return;
      }
    }
  }

 protected:
  bool event(QEvent* e) override {
    // ChildPolished comes after the child's constructor has run. At ChildAdded the child may still
    // be a bare QWidget, and the dynamic_cast in adopt would not find its class.
    if (e->type() == QEvent::ChildPolished || e->type() == QEvent::Show) adopt();
    return afx::LayerWidget<QDockWidget>::event(e);
  }
};
QWidget* makeDockBar(DWORD, QWidget* parent) {
  auto* d = new DockHost(parent);
  d->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  return d;
}

// Each CControlBar constructor calls this, so the three window classes exist before a Create can
// name them. The once flag keeps later bars from registering them again.
void registerBarClasses() {
  static std::once_flag once;
  std::call_once(once, []() {
    afx::registerClass(u"ToolbarWindow32", {afx::Kind::Generic, &makeToolBar, &barNative});
    afx::registerClass(u"msctls_statusbar32", {afx::Kind::Generic, &makeStatusBar, &barNative});
    afx::registerClass(u"AfxDockBar", {afx::Kind::Generic, &makeDockBar, &barNative});
  });
}

struct ToolBarResource {
  std::vector<UINT> ids;
  UINT bitmap = 0;
};
// The map is built on its first use, so AfxRegisterToolBar may be called while other static
// objects are still being constructed.
std::map<UINT, ToolBarResource>& toolBars() {
  static std::map<UINT, ToolBarResource> m;
  return m;
}

QMainWindow* mainOf(CFrameWnd* f) { return qobject_cast<QMainWindow*>(f ? f->GetQWidget() : nullptr); }

// An id that is not a side, such as the floating id, falls to the bottom here, while barArea sends
// it to the top.
Qt::DockWidgetArea dockArea(UINT id) {
  switch (id) {
    case AFX_IDW_DOCKBAR_LEFT: return Qt::LeftDockWidgetArea;
    case AFX_IDW_DOCKBAR_RIGHT: return Qt::RightDockWidgetArea;
    case AFX_IDW_DOCKBAR_TOP: return Qt::TopDockWidgetArea;
    default: return Qt::BottomDockWidgetArea;
  }
}
Qt::ToolBarArea barArea(UINT id) {
  switch (id) {
    case AFX_IDW_DOCKBAR_LEFT: return Qt::LeftToolBarArea;
    case AFX_IDW_DOCKBAR_RIGHT: return Qt::RightToolBarArea;
    case AFX_IDW_DOCKBAR_BOTTOM: return Qt::BottomToolBarArea;
    default: return Qt::TopToolBarArea;
  }
}
// "No area" also comes out as the bottom, and in idOfBarArea as the top. placeOf therefore has to
// test for a missing area before it asks for the id.
UINT idOfDockArea(Qt::DockWidgetArea a) {
  switch (a) {
    case Qt::LeftDockWidgetArea: return AFX_IDW_DOCKBAR_LEFT;
    case Qt::RightDockWidgetArea: return AFX_IDW_DOCKBAR_RIGHT;
    case Qt::TopDockWidgetArea: return AFX_IDW_DOCKBAR_TOP;
    default: return AFX_IDW_DOCKBAR_BOTTOM;
  }
}
UINT idOfBarArea(Qt::ToolBarArea a) {
  switch (a) {
    case Qt::LeftToolBarArea: return AFX_IDW_DOCKBAR_LEFT;
    case Qt::RightToolBarArea: return AFX_IDW_DOCKBAR_RIGHT;
    case Qt::BottomToolBarArea: return AFX_IDW_DOCKBAR_BOTTOM;
    default: return AFX_IDW_DOCKBAR_TOP;
  }
}
// The first bit tested wins: a style with both the bottom and the left bit gives the bottom. A
// style with none of the three gives the top.
UINT dockIdOfStyle(DWORD s) {
  if (s & CBRS_ALIGN_BOTTOM) return AFX_IDW_DOCKBAR_BOTTOM;
  if (s & CBRS_ALIGN_LEFT) return AFX_IDW_DOCKBAR_LEFT;
  if (s & CBRS_ALIGN_RIGHT) return AFX_IDW_DOCKBAR_RIGHT;
  return AFX_IDW_DOCKBAR_TOP;
}

// The small window a torn-off toolbar floats in. It shows while its bar does, goes when the
// bar leaves it, and docks the bar back on a double click, as a floating bar's caption does.
// It is shown only while the frame is, as owned windows are.
class FloatHost : public QWidget {
 public:
  FloatHost(QWidget* owner, HWND bar) : QWidget(owner, Qt::Tool), bar_(bar) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The layout keeps the window at its size hint, so it grows and shrinks with the toolbar and
    // the user cannot resize it.
    l->setSizeConstraint(QLayout::SetFixedSize);
    if (owner) owner->installEventFilter(this);
  }
  void take(QToolBar* t) {
    // The filter is on the bar before it moves in. The closing follow() gives the window its first
    // state, as no show or hide event need come from the move.
    t->installEventFilter(this);
    layout()->addWidget(t);
    follow();
  }
  void follow() {
    QToolBar* t = findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
    QWidget* owner = parentWidget();
    // isHidden reads the toolbar's own flag. isVisible would be false as long as this window is
    // closed, so the window would never open. The owner is asked with isVisible because its real
    // state on screen counts.
    setVisible(t && !t->isHidden() && (!owner || owner->isVisible()));
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
      case QEvent::Show:
      case QEvent::Hide:
        // Only the owner and a toolbar still inside this window matter; a bar that has moved out
        // no longer steers it.
        if (o == parentWidget() || o->parent() == this) follow();
        break;
      default: break;
    }
    return QWidget::eventFilter(o, e);
  }
  bool event(QEvent* e) override {
    // The host ends itself once its last toolbar has left. The deletion is deferred because this
    // object is still in the middle of handling the event.
    if (e->type() == QEvent::ChildRemoved && !findChild<QToolBar*>()) deleteLater();
    if (e->type() == QEvent::MouseButtonDblClick || e->type() == QEvent::NonClientAreaMouseButtonDblClick) {
      // The bar is looked up by its handle at each double click, so a bar that is gone gives null
      // and not a dangling pointer. It returns to the side it was last docked at.
      auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(bar_));
      if (bar && bar->m_pDockSite) {
        bar->m_pDockSite->DockControlBar(bar, bar->m_nMRUDockID);
        return true;
      }
    }
    return QWidget::event(e);
  }

 private:
  HWND bar_;
};

// A toolbar floats in a window of its own exactly when its direct parent is a FloatHost; a null
// widget gives null.
FloatHost* floatHostOf(const QWidget* w) { return w ? dynamic_cast<FloatHost*>(w->parentWidget()) : nullptr; }

}  // namespace

void AfxRegisterToolBar(UINT id, const UINT* ids, int count, UINT bitmap) {
  ToolBarResource r;
  // A negative count is taken as zero. Registering an id again replaces its earlier entry, and a
  // bitmap of 0 makes LoadToolBar look for the picture under the toolbar's own id.
  r.ids.assign(ids, ids + std::max(0, count));
  r.bitmap = bitmap;
  toolBars()[id] = r;
}

// ================================================================ CControlBar
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

CControlBar::CControlBar() { registerBarClasses(); }
// Covers a bar deleted without passing through PostNcDestroy, so the frame's list keeps no pointer
// to it. After PostNcDestroy the dock site is null and nothing is left to do here.
CControlBar::~CControlBar() {
  if (m_pDockSite)
    if (POSITION p = m_pDockSite->m_listControlBars.Find(this)) m_pDockSite->m_listControlBars.RemoveAt(p);
}

void CControlBar::PostNcDestroy() {
  if (m_pDockSite)
    if (POSITION p = m_pDockSite->m_listControlBars.Find(this)) m_pDockSite->m_listControlBars.RemoveAt(p);
  // Cleared before the delete so that the destructor does not search the list a second time. With
  // auto delete the object is gone after the next line, so nothing may touch a member from there
  // on.
  m_pDockSite = nullptr;
  if (m_bAutoDelete) delete this;
}

void CControlBar::EnableDocking(DWORD style) {
  // The style is kept because AttachToFrame needs it later to decide whether a bar coming back
  // from its floating window may be dragged.
  m_dwDockStyle = style;
  QWidget* w = GetQWidget();
  if (auto* d = qobject_cast<QDockWidget*>(w)) {
    Qt::DockWidgetAreas a;
    if (style & CBRS_ALIGN_LEFT) a |= Qt::LeftDockWidgetArea;
    if (style & CBRS_ALIGN_RIGHT) a |= Qt::RightDockWidgetArea;
    if (style & CBRS_ALIGN_TOP) a |= Qt::TopDockWidgetArea;
    if (style & CBRS_ALIGN_BOTTOM) a |= Qt::BottomDockWidgetArea;
    d->setAllowedAreas(a);
  } else if (auto* t = qobject_cast<QToolBar*>(w)) {
    Qt::ToolBarAreas a;
    if (style & CBRS_ALIGN_LEFT) a |= Qt::LeftToolBarArea;
    if (style & CBRS_ALIGN_RIGHT) a |= Qt::RightToolBarArea;
    if (style & CBRS_ALIGN_TOP) a |= Qt::TopToolBarArea;
    if (style & CBRS_ALIGN_BOTTOM) a |= Qt::BottomToolBarArea;
    t->setAllowedAreas(a);
    // A style of 0 fixes the toolbar in place; a nonzero one lets the user drag it, even if it was
    // created without a gripper.
    t->setMovable(style != 0);
  }
}

BOOL CControlBar::IsFloating() const {
  QWidget* w = GetQWidget();
  if (auto* d = qobject_cast<QDockWidget*>(w)) return d->isFloating();
  // A toolbar can float in two ways: by Qt while the user drags it, or in a FloatHost after
  // SetFloating. Both count.
  if (auto* t = qobject_cast<QToolBar*>(w)) return t->isFloating() || floatHostOf(t);
  return FALSE;
}

namespace {
// Where the bar is now: 0 while it is in none of the frame's places.
UINT placeOf(const CControlBar* bar) {
  QWidget* w = bar->GetQWidget();
  QMainWindow* mw = mainOf(bar->m_pDockSite);
  // A status bar has no place by this measure, so syncDocking leaves it alone, although
  // GetDockBarID answers with the bottom for it.
  if (!w || !mw || qobject_cast<QStatusBar*>(w)) return 0;
  // A floating bar belongs to no area either, so it is excluded from the test; otherwise it would
  // be reported as being nowhere.
  if (auto* d = qobject_cast<QDockWidget*>(w); d && !d->isFloating() && mw->dockWidgetArea(d) == Qt::NoDockWidgetArea)
    return 0;
  if (auto* t = qobject_cast<QToolBar*>(w); t && !bar->IsFloating() && mw->toolBarArea(t) == Qt::NoToolBarArea) return 0;
  return bar->GetDockBarID();
}
DWORD alignOfSide(UINT id) {
  switch (id) {
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    default: return CBRS_ALIGN_TOP;
  }
}

// Qt moves bars on its own while the user drags them; the bar is told after each step.
class DockFollower : public QObject {
 public:
  // The follower is a child of the widget it watches and the receiver of the connections, so it
  // and they end with the widget.
  DockFollower(QWidget* w, HWND bar) : QObject(w), bar_(bar) {
    w->installEventFilter(this);
    // The lambda takes no arguments, which lets it serve signals that carry a flag, an area or an
    // orientation. What changed is read afresh from the widget in syncDocking.
    auto sync = [this]() { this->sync(false); };
    if (auto* d = qobject_cast<QDockWidget*>(w)) {
      QObject::connect(d, &QDockWidget::topLevelChanged, this, sync);
      QObject::connect(d, &QDockWidget::dockLocationChanged, this, sync);
    } else if (auto* t = qobject_cast<QToolBar*>(w)) {
      QObject::connect(t, &QToolBar::topLevelChanged, this, sync);
      QObject::connect(t, &QToolBar::orientationChanged, this, sync);
    }
  }
  void sync(bool resized) {
    KWindow* k = afx::fromHandle(bar_);
    if (!k || k->destroying) return;  // a frame taken down moves its bars about
    // The handle is turned into a bar at each step. A window without a permanent CControlBar is
    // skipped.
    if (auto* b = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(bar_))) b->syncDocking(resized);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Resize: sync(true); break;
      // A toolbar put into another area by Qt says so only by moving.
      case QEvent::Move:
      case QEvent::Show:
      case QEvent::ParentChange: sync(false); break;
      default: break;
    }
    // The follower only watches; returning false lets the widget handle the event as usual.
    return false;
  }

 private:
  HWND bar_;
};
}  // namespace

DWORD CControlBar::GetBarStyle() const {
  UINT at = placeOf(this);
  DWORD s = m_dwStyle & ~CBRS_FLOATING;
  // A bar in no place keeps the alignment it was given, only without the floating bit.
  if (!at) return s;
  // The real side replaces the stored one: a bar created with CBRS_ALIGN_TOP and since dragged to
  // the left answers CBRS_ALIGN_LEFT, with its other bits unchanged.
  if (at != AFX_IDW_DOCKBAR_FLOAT) return (s & ~CBRS_ALIGN_ANY) | alignOfSide(at);
  // A floating dock bar stands when it was floated standing, or came from a left or right side.
  bool standing = (s & CBRS_ORIENT_VERT) && !(s & CBRS_ORIENT_HORZ);
  // A toolbar knows its own direction, so that overrides what the stored style suggests.
  if (auto* t = qobject_cast<QToolBar*>(GetQWidget())) standing = t->orientation() == Qt::Vertical;
  return (s & ~CBRS_ALIGN_ANY) | (standing ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP) | CBRS_FLOATING;
}

void CControlBar::followDocking() {
  QWidget* w = GetQWidget();
  if (!w) return;
  // A second call must not add a second follower, or each move would be reported twice. The cast
  // is needed because DockFollower declares no meta-object for Qt to search by.
  for (QObject* o : w->children())
    if (dynamic_cast<DockFollower*>(o)) return;
  new DockFollower(w, m_hWnd);
}

// Compares the bar's place with the one last recorded, stores the new one and tells the bar. The
// answer is TRUE only when the place changed. DockFollower calls it after Qt's moves,
// AttachToFrame and SetFloating after their own, and repeated calls for the same place are
// harmless.
BOOL CControlBar::syncDocking(bool resized) {
  // The flag stops recursion: a bar that moves or resizes itself in dockingChanged or barResized
  // sets off the follower, which would come back here.
  if (m_bSyncing || !GetSafeHwnd()) return FALSE;
  UINT now = placeOf(this);
  if (!now) return FALSE;
  m_bSyncing = true;
  UINT was = m_nPlacedAt;
  // Floating is not a side to return to, so the last docked side stays remembered.
  if (now != AFX_IDW_DOCKBAR_FLOAT) m_nMRUDockID = now;
  // The result is stored because GetBarStyle reads it again later: once a dock bar floats, these
  // alignment bits are all that tells whether it came from a side or from the top or bottom.
  m_dwStyle = GetBarStyle();
  m_nPlacedAt = now;
  // A change of place takes precedence over a resize. A bar that goes from left to floating gets
  // one dockingChanged call, even if its size changed with it.
  if (was != now) dockingChanged(was, now);
  else if (resized) barResized();
  m_bSyncing = false;
  return was != now;
}

BOOL CControlBar::IsVisible() const {
  QWidget* w = GetQWidget();
  // Tests the bar's own flag, so a bar counts as visible while its frame is not yet shown or is
  // minimized.
  return w && !w->isHidden();
}

UINT CControlBar::GetDockBarID() const {
  QWidget* w = GetQWidget();
  QMainWindow* mw = mainOf(m_pDockSite);
  if (!w || !mw) return 0;
  // Floating is tested first, since a floating bar has no area that could be turned into a side.
  if (IsFloating()) return AFX_IDW_DOCKBAR_FLOAT;
  if (auto* d = qobject_cast<QDockWidget*>(w)) return idOfDockArea(mw->dockWidgetArea(d));
  if (auto* t = qobject_cast<QToolBar*>(w)) return idOfBarArea(mw->toolBarArea(t));
  return AFX_IDW_DOCKBAR_BOTTOM;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL) {
  QWidget* w = GetQWidget();
  // The size is Qt's hint and both arguments are ignored. Without a widget it is Qt's invalid
  // size, -1 by -1.
  QSize s = w ? w->sizeHint() : QSize();
  return CSize(s.width(), s.height());
}

// Enters the bar in the frame's list and puts its widget on the given side. It serves a new bar, a
// move to another side and the return from floating. Without a main window or a widget only the
// list entry and the dock site are set.
void CControlBar::AttachToFrame(CFrameWnd* frame, UINT dockBarId) {
  if (!frame) return;
  // A bar may be attached again and again, so it is added only when it is not in the list yet.
  if (!frame->m_listControlBars.Find(this)) frame->m_listControlBars.AddTail(this);
  m_pDockSite = frame;
  QMainWindow* mw = mainOf(frame);
  QWidget* w = GetQWidget();
  if (!mw || !w) return;
  // Putting a widget into the main window can change whether it shows, so the state is read before
  // the move and set again after it.
  bool hidden = w->isHidden();
  if (auto* d = qobject_cast<QDockWidget*>(w)) {
    if (d->isFloating()) d->setFloating(false);
    mw->addDockWidget(dockArea(dockBarId), d);
  } else if (auto* t = qobject_cast<QToolBar*>(w)) {
    if (floatHostOf(t)) {
      // The filter goes before the bar does, so the move no longer drives the floating window.
      // When addToolBar takes the bar over, that window loses its child and deletes itself.
      t->removeEventFilter(t->parentWidget());
      // SetFloating switched dragging off; it comes back when docking was enabled or the bar has a
      // gripper.
      t->setMovable(m_dwDockStyle != 0 || (m_dwStyle & CBRS_GRIPPER));
    }
    mw->addToolBar(barArea(dockBarId), t);
  } else if (auto* s = qobject_cast<QStatusBar*>(w)) {
    mw->setStatusBar(s);
  }
  w->setVisible(!hidden);
  // The side is remembered for the next return from floating. The floating id names no side and is
  // left out.
  if (dockBarId != AFX_IDW_DOCKBAR_FLOAT) m_nMRUDockID = dockBarId;
  // This reports the new place even for a bar that has no follower.
  syncDocking();
}

void CControlBar::SetFloating(BOOL f) {
  QWidget* w = GetQWidget();
  // The side has to be read before the bar is moved, since afterwards its area is lost. A bar that
  // already floats keeps the side it remembered.
  if (f && !IsFloating() && m_pDockSite) m_nMRUDockID = GetDockBarID();
  if (auto* d = qobject_cast<QDockWidget*>(w)) {
    d->setFloating(f != FALSE);
  } else if (auto* t = qobject_cast<QToolBar*>(w); t && f && !floatHostOf(t)) {
    // Qt floats a toolbar only while the user drags it: the bar moves into a window of its own.
    QMainWindow* mw = mainOf(m_pDockSite);
    // Read first because removeToolBar hides the bar, which would make each floated bar look
    // hidden.
    bool hidden = t->isHidden();
    if (mw) mw->removeToolBar(t);
    // Dragging needs the main window as parent; the floating window moves instead.
    t->setMovable(false);
    // The main window becomes the owner, so the floating window stays above it and follows its
    // showing and hiding. Without one, the toolbar's present top window serves.
    auto* host = new FloatHost(mw ? static_cast<QWidget*>(mw) : t->window(), m_hWnd);
    // The flag is restored before take, whose follow() decides by it whether the window opens.
    t->setVisible(!hidden);
    host->take(t);
  } else if (t && !f && (floatHostOf(t) || t->isFloating())) {
    // Coming back is an ordinary attach to the remembered side; without a dock site it does
    // nothing and the bar stays where it is.
    AttachToFrame(m_pDockSite, m_nMRUDockID);
  }
  // If Qt's signals have already led to a sync, this call finds the same place and changes
  // nothing.
  syncDocking();
}

// ================================================================ CToolBar
struct CToolBar::Button {
  UINT id = 0;
  UINT style = TBBS_BUTTON;
  // Position in the picture strip, counted over the real buttons only; -1 for a separator.
  int image = -1;
  // Made by the toolbar in rebuild, and null until then. Deleting the Button does not delete it.
  QAction* action = nullptr;
  CString text;
  CString tip;  // the part of the prompt string after its line break
};

namespace {
// The button takes the state a pass ends with: a handler that sets it twice in one pass changes
// nothing, since every change of an action wakes the event loop for another idle pass.
class CToolCmdUI : public CCmdUI {
 public:
  QAction* action = nullptr;
  // An empty value means that no handler spoke about this state in the pass, and apply then leaves
  // the button as it is.
  std::optional<bool> enabled;
  std::optional<bool> checked;
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    enabled = on != FALSE;
  }
  // Any nonzero value counts as checked, so an indeterminate state of 2 looks the same as 1.
  void SetCheck(int check) override { checked = check != 0; }
  void SetText(LPCTSTR) override {}
  void apply() {
    if (!action) return;
    if (enabled && action->isEnabled() != *enabled) action->setEnabled(*enabled);
    if (checked) {
      // Only a checkable action can show a check mark. A handler that sets the check to 0 makes
      // the action checkable too.
      if (!action->isCheckable()) action->setCheckable(true);
      if (action->isChecked() != *checked) action->setChecked(*checked);
    }
  }
};
}  // namespace

CToolBar::CToolBar() : m_pCtrl(new CToolBarCtrl(this)) {}
CToolBar::~CToolBar() {
  for (Button* b : m_buttons) delete b;
  delete m_pCtrl;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id) {
  // Stored before the window is made and attached, since both AttachToFrame and GetBarStyle read
  // it.
  m_dwStyle = style;
  // Only the visible bit of the bar style goes to the window; the CBRS bits stay in m_dwStyle and
  // are not passed on as window styles.
  DWORD ws = (style & WS_VISIBLE) | WS_CHILD;
  if (!CWnd::CreateEx(0, u"ToolbarWindow32", nullptr, ws | ctrlStyle, CRect(0, 0, 100, 26), parent, id)) return FALSE;
  if (auto* t = qobject_cast<QToolBar*>(GetQWidget())) {
    t->setMovable((style & CBRS_GRIPPER) != 0);
    t->setObjectName(QStringLiteral("Bar-%1").arg(id));  // the frame's saved layout finds it by name
  }
  // The follower is set up before the bar is attached, so it also sees the first placement.
  followDocking();
  // With a parent that is no frame the bar stays a plain child window without a dock site.
  if (auto* f = DYNAMIC_DOWNCAST(CFrameWnd, parent)) AttachToFrame(f, dockIdOfStyle(style));
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
  auto it = toolBars().find(id);
  if (it == toolBars().end()) return FALSE;
  if (!SetButtons(it->second.ids.data(), static_cast<int>(it->second.ids.size()))) return FALSE;
  QPixmap strip = it->second.bitmap ? afx::findBitmap(it->second.bitmap) : afx::findBitmap(id);
  if (!strip.isNull()) {
    // An image is used only if it lies wholly inside the strip. With a strip 48 pixels wide, image
    // 2 ends at (2 + 1) * 16 = 48 and fits, while image 3 would need 64 and its button gets no
    // icon here.
    for (Button* b : m_buttons)
      if (b->action && b->image >= 0 && (b->image + 1) * 16 <= strip.width())
        b->action->setIcon(QIcon(strip.copy(b->image * 16, 0, 16, strip.height())));
  }
  return TRUE;
}

// Replaces the whole set of buttons. A null id array gives count entries with id 0. Icons are not
// set here: LoadToolBar or SetImageList has to follow.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  for (Button* b : m_buttons) delete b;
  m_buttons.clear();
  int image = 0;
  for (int i = 0; i < count; ++i) {
    auto* b = new Button;
    b->id = ids ? ids[i] : 0;
    b->style = b->id == ID_SEPARATOR ? TBBS_SEPARATOR : TBBS_BUTTON;
    // Separators take no picture, so a button, a separator and a button get the images 0, -1 and
    // 1.
    if (b->id != ID_SEPARATOR) b->image = image++;
    if (b->id != ID_SEPARATOR) {
      if (LPCTSTR s = AfxFindStringResource(b->id)) {
        // The tip is the part after the line break of the command's prompt string.
        QString full = afx::qs(s);
        // From "Open a file\nOpen" both text and tip become "Open". From "Open a file" alone the
        // text is the whole string and the tip is empty, which makes buttonEvent suppress the
        // tooltip.
        b->text = afx::cs(full.contains(QLatin1Char('\n')) ? full.section(QLatin1Char('\n'), 1) : full);
        b->tip = afx::cs(full.section(QLatin1Char('\n'), 1));
      }
    }
    m_buttons.push_back(b);
  }
  rebuild();
  return TRUE;
}

namespace {
// Hands the mouse's comings and goings over the bar and its buttons to the bar.
class BarHover : public QObject {
 public:
  BarHover(QToolBar* t, HWND bar) : QObject(t), bar_(bar) {
    t->installEventFilter(this);
    check_.setInterval(200);
    QObject::connect(&check_, &QTimer::timeout, this, [this] {
      // A missing or finished check stops the timer, so it runs only while a prompt is up.
      if (!stillShown_ || !stillShown_()) check_.stop();
    });
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    // Events are passed on by handle; once the bar object is gone they go on to Qt untouched.
    auto* tb = DYNAMIC_DOWNCAST(CToolBar, CWnd::FromHandlePermanent(bar_));
    return tb && tb->buttonEvent(o, e);
  }
  // Asks stillShown at intervals until it answers false.
  void watch(std::function<bool()> stillShown) {
    stillShown_ = std::move(stillShown);
    check_.start();
  }

 private:
  HWND bar_;
  QTimer check_;
  std::function<bool()> stillShown_;
};
BarHover* hoverOf(QToolBar* t) {
  for (QObject* c : t->children())
    if (auto* h = dynamic_cast<BarHover*>(c)) return h;
  return nullptr;
}
}  // namespace

void CToolBar::setFlyByStatus(UINT id) {
  // As the control bar does: the prompt goes to the owner, which shows it in its message bar.
  CWnd* owner = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParent();
  // Id 0 means that no button is under the pointer. The idle message is sent only if this bar has
  // put up a prompt, so a bar does not wipe out a message it did not set.
  if (id == 0) {
    if (!m_bStatusSet) return;
    m_bStatusSet = false;
    if (owner) ::SendMessage(owner->GetSafeHwnd(), WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    return;
  }
  m_bStatusSet = true;
  if (owner) ::SendMessage(owner->GetSafeHwnd(), WM_SETMESSAGESTRING, id, 0);
  // The prompt stays while the pointer is over the bar, which the control bar checks on a timer:
  // the leave may never come (a window opened or the frame disabled meanwhile, as by an import).
  auto* t = qobject_cast<QToolBar*>(GetQWidget());
  BarHover* hover = t ? hoverOf(t) : nullptr;
  if (!hover) return;
  const HWND self = m_hWnd;
  // The bar is captured by handle because it may go between two ticks. The widget pointer holds,
  // since the timer belongs to a child of that toolbar and ends with it.
  hover->watch([self, t] {
    auto* tb = DYNAMIC_DOWNCAST(CToolBar, CWnd::FromHandlePermanent(self));
    if (!tb || !tb->m_bStatusSet) return false;
    // Null when the pointer is over no widget of this application, which ends the prompt like a
    // position beside the bar.
    QWidget* at = QApplication::widgetAt(QCursor::pos());
    if (at && (at == t || t->isAncestorOf(at)) && t->isEnabled()) return true;
    tb->setFlyByStatus(0);
    return false;
  });
}

// Sees the events of the bar and of its button widgets through BarHover. It returns true only to
// swallow a tooltip; enter and leave go on to Qt, which needs them to draw the hover state.
bool CToolBar::buttonEvent(QObject* o, QEvent* e) {
  QEvent::Type type = e->type();
  if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::ToolTip) return false;
  auto* t = qobject_cast<QToolBar*>(GetQWidget());
  if (!t) return false;
  const Button* button = nullptr;
  if (o != t)
    for (const Button* b : m_buttons)
      if (b->action && !(b->style & TBBS_SEPARATOR) && t->widgetForAction(b->action) == o) button = b;
  if (type == QEvent::ToolTip) {
    // False lets Qt show the tip: either the widget is not one of the buttons, or the bar has tips
    // on and this button has one.
    if (!button || ((m_dwStyle & CBRS_TOOLTIPS) && !button->tip.IsEmpty())) return false;
    // No tips on this bar, or none for this button (Qt would show the button's text).
    QToolTip::hideText();
    return true;
  }
  if (!(m_dwStyle & CBRS_FLYBY)) return false;
  // A button left is the bar's empty space (or a separator), which has no prompt.
  if (button && type == QEvent::Enter) setFlyByStatus(button->id);
  else if (type == QEvent::Leave && (button || o == t)) setFlyByStatus(0);
  return false;
}

// Makes the Qt actions anew from m_buttons. Qt creates new button widgets with them, so filters,
// connections and drop-down menus must be set up again each time.
void CToolBar::rebuild() {
  auto* t = qobject_cast<QToolBar*>(GetQWidget());
  if (!t) return;
  t->clear();
  HWND self = m_hWnd;
  BarHover* hover = hoverOf(t);
  // The hover filter belongs to the toolbar and outlives its buttons, so one is kept and used
  // again.
  if (!hover) hover = new BarHover(t, self);
  for (Button* b : m_buttons) {
    if (b->style & TBBS_SEPARATOR) {
      b->action = t->addSeparator();
      continue;
    }
    QAction* a = t->addAction(afx::qs(b->text));
    a->setToolTip(afx::qs(b->tip));
    if (QWidget* w = t->widgetForAction(a)) w->installEventFilter(hover);
    // The connection holds the id and the window handle, not the Button, since SetButtons deletes
    // Buttons and the bar object may go before its action.
    UINT id = b->id;
    QObject::connect(a, &QAction::triggered, t, [self, id]() {
      if (auto* tb = DYNAMIC_DOWNCAST(CToolBar, CWnd::FromHandlePermanent(self))) tb->pressButton(id);
    });
    b->action = a;
  }
  updateDropDowns();
}

void CToolBar::pressButton(UINT id) {
  int i = CommandToIndex(id);
  if (i < 0) return;
  // Without drawn arrows the whole of a drop-down button opens the drop-down, and the command is
  // sent only if the owner answers TBDDRET_TREATPRESSED. With arrows, a click that arrives here
  // was on the main part and is a plain command.
  bool arrows = m_pCtrl->GetExtendedStyle() & TBSTYLE_EX_DRAWDDARROWS;
  if ((m_buttons[static_cast<size_t>(i)]->style & TBSTYLE_DROPDOWN) && !arrows &&
      sendDropDown(i) != TBDDRET_TREATPRESSED)
    return;
  // The frame gets the command even when the bar floats in a window of its own; a bar without a
  // dock site reports to its parent.
  CWnd* owner = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParent();
  if (owner) ::SendMessage(owner->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

LRESULT CToolBar::sendDropDown(int index) {
  NMTOOLBAR nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  nm.hdr.code = TBN_DROPDOWN;
  // The notification names the button by its command id, not by its index.
  nm.iItem = static_cast<int>(GetItemID(index));
  GetItemRect(index, &nm.rcButton);
  CWnd* owner = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParent();
  // The owner's answer decides in pressButton whether the click also counts as a command; without
  // an owner it is 0.
  return owner ? ::SendMessage(owner->GetSafeHwnd(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

namespace {
// A press on the arrow part of a drop-down button is the drop-down, not a click.
class DropDownArrow : public QObject {
 public:
  DropDownArrow(QToolButton* b, HWND bar, UINT id) : QObject(b), bar_(bar), id_(id) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* btn = qobject_cast<QToolButton*>(o);
    // The filter stays on the button when the arrow is taken away again. Outside the split mode it
    // lets each event pass, so it need not be removed.
    if (!btn || e->type() != QEvent::MouseButtonPress || btn->popupMode() != QToolButton::MenuButtonPopup) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    QStyleOptionToolButton opt;
    opt.initFrom(btn);
    opt.features |= QStyleOptionToolButton::MenuButtonPopup;
    opt.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    // The style decides where the arrow lies and how wide it is, so it is asked at each press,
    // with an option that describes a split button.
    QRect arrow = btn->style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, btn);
    if (me->button() != Qt::LeftButton || !arrow.contains(me->position().toPoint())) return false;
    auto* tb = DYNAMIC_DOWNCAST(CToolBar, CWnd::FromHandlePermanent(bar_));
    // The index is looked up at press time from the id, as positions may have changed since the
    // filter was made.
    if (int i = tb ? tb->CommandToIndex(id_) : -1; i >= 0) tb->sendDropDown(i);
    // The press is swallowed because Qt would otherwise open the action's own menu, which is
    // empty.
    return true;
  }

 private:
  HWND bar_;
  UINT id_;
};
// The class has no meta-object of its own, so Qt's lookup by type would take any child.
bool hasArrowFilter(const QToolButton* btn) {
  for (QObject* c : btn->children())
    if (dynamic_cast<DropDownArrow*>(c)) return true;
  return false;
}
}  // namespace

// Brings menus, popup modes and arrow filters in line with the styles. It runs after a rebuild and
// after each change of a button's style or of the extended style, and it may be repeated freely:
// it adds only what is lacking.
void CToolBar::updateDropDowns() {
  auto* t = qobject_cast<QToolBar*>(GetQWidget());
  if (!t) return;
  bool arrows = m_pCtrl->GetExtendedStyle() & TBSTYLE_EX_DRAWDDARROWS;
  for (Button* b : m_buttons) {
    if (!b->action || (b->style & TBBS_SEPARATOR)) continue;
    auto* btn = qobject_cast<QToolButton*>(t->widgetForAction(b->action));
    // A button is split only if the bar draws arrows and the button itself has the drop-down
    // style.
    bool split = arrows && (b->style & TBSTYLE_DROPDOWN);
    if (split && !b->action->menu()) {
      // The menu only makes the button draw its arrow; the owner shows its own on TBN_DROPDOWN.
      auto* m = new QMenu(t);
      HWND self = m_hWnd;
      UINT id = b->id;
      QObject::connect(m, &QMenu::aboutToShow, m, [self, id, m]() {
        // Opened from the keyboard: close it and ask the owner, once this menu is gone.
        QTimer::singleShot(0, m, [self, id, m]() {
          m->close();
          if (auto* tb = DYNAMIC_DOWNCAST(CToolBar, CWnd::FromHandlePermanent(self)))
            if (int i = tb->CommandToIndex(id); i >= 0) tb->sendDropDown(i);
        });
      });
      b->action->setMenu(m);
    } else if (!split && b->action->menu()) {
      QMenu* m = b->action->menu();
      // The menu is detached before it is deleted, so the action does not refer to it any longer.
      // Deferring the deletion lets a menu that is just in use finish its work.
      b->action->setMenu(nullptr);
      m->deleteLater();
    }
    if (!btn) continue;
    btn->setPopupMode(split ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    if (split && !hasArrowFilter(btn))
      btn->installEventFilter(new DropDownArrow(btn, m_hWnd, b->id));
  }
}

int CToolBar::GetCount() const { return static_cast<int>(m_buttons.size()); }
// The first match counts. An id that is not there gives -1, which the getters by index accept as
// out of range.
int CToolBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i]->id == id) return static_cast<int>(i);
  return -1;
}
UINT CToolBar::GetItemID(int i) const {
  return i >= 0 && i < GetCount() ? m_buttons[static_cast<size_t>(i)]->id : 0;
}
// Out of range gives null, so the control's methods can pass the result of CommandToIndex on
// without testing it.
QAction* CToolBar::GetButtonAction(int i) const {
  return i >= 0 && i < GetCount() ? m_buttons[static_cast<size_t>(i)]->action : nullptr;
}

void CToolBar::GetItemRect(int i, LPRECT r) const {
  *r = RECT{0, 0, 0, 0};
  auto* t = qobject_cast<QToolBar*>(GetQWidget());
  QAction* a = GetButtonAction(i);
  if (!t || !a) return;
  // Windows rectangles exclude their right and bottom edge, while QRect::right() is one less than
  // left plus width. A button at 10 with width 23 must give 33, not 32, so the edges are computed
  // from the width and height.
  QRect g = t->actionGeometry(a);
  *r = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

UINT CToolBar::GetButtonStyle(int i) const {
  if (i < 0 || i >= GetCount()) return 0;
  const Button* b = m_buttons[static_cast<size_t>(i)];
  UINT s = b->style;
  // Disabled and checked are not stored in the Button; they are read from the action, which the
  // update pass and the control also change.
  if (b->action && !b->action->isEnabled()) s |= TBBS_DISABLED;
  if (b->action && b->action->isChecked()) s |= TBBS_CHECKED;
  return s;
}

void CToolBar::SetButtonStyle(int i, UINT style) {
  if (i < 0 || i >= GetCount()) return;
  Button* b = m_buttons[static_cast<size_t>(i)];
  // The two state bits go to the action below and are kept out of the stored style, or
  // GetButtonStyle would go on reporting them after the action changed.
  b->style = style & ~(TBBS_DISABLED | TBBS_CHECKED);
  if (!b->action) return;
  b->action->setEnabled(!(style & TBBS_DISABLED));
  // Either bit makes the button checkable, but only TBBS_CHECKED sets it: a plain TBBS_CHECKBOX
  // comes out unchecked. A style with neither leaves the check as it is.
  if (style & (TBBS_CHECKBOX | TBBS_CHECKED)) {
    b->action->setCheckable(true);
    b->action->setChecked(style & TBBS_CHECKED);
  }
  // The drop-down bit may have changed, and with it the need for an arrow.
  updateDropDowns();
}

void CToolBar::SetButtonText(int i, LPCTSTR text) {
  if (i < 0 || i >= GetCount()) return;
  Button* b = m_buttons[static_cast<size_t>(i)];
  // Null is taken as an empty text. The tooltip keeps the string it got from SetButtons.
  b->text = text ? text : u"";
  if (b->action) b->action->setText(afx::qs(b->text));
}
CString CToolBar::GetButtonText(int i) const {
  return i >= 0 && i < GetCount() ? m_buttons[static_cast<size_t>(i)]->text : CString();
}

BYTE CToolBar::GetButtonState(int i) const {
  QAction* a = GetButtonAction(i);
  if (!a) return 0;
  BYTE s = 0;
  if (a->isEnabled()) s |= TBSTATE_ENABLED;
  if (a->isChecked()) s |= TBSTATE_CHECKED;
  if (!a->isVisible()) s |= TBSTATE_HIDDEN;
  return s;
}

void CToolBar::SetButtonState(int i, BYTE s) {
  QAction* a = GetButtonAction(i);
  if (!a) return;
  // The byte replaces the whole state and adds nothing to the old one: passing TBSTATE_CHECKED
  // alone also disables the button and shows it if it was hidden.
  a->setEnabled(s & TBSTATE_ENABLED);
  if (s & TBSTATE_CHECKED) a->setCheckable(true);
  if (a->isCheckable()) a->setChecked(s & TBSTATE_CHECKED);
  a->setVisible(!(s & TBSTATE_HIDDEN));
}

void CToolBar::SetImageList(CImageList* list, BOOL disabled) {
  if (!list || disabled) return;  // Qt derives the disabled look from the normal image
  for (Button* b : m_buttons) {
    // Separators have image -1 and are skipped, as are buttons beyond the end of the list, which
    // keep the icon they have.
    if (!b->action || b->image < 0 || b->image >= list->GetImageCount()) continue;
    HICON h = list->ExtractIcon(b->image);
    b->action->setIcon(QIcon(AfxPixmapFromIcon(h)));
    // The extracted icon belongs to this loop; without this line each button would leave one
    // handle behind.
    DestroyIcon(h);
  }
}

CToolBarCtrl& CToolBar::GetToolBarCtrl() const { return *m_pCtrl; }

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disable) {
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    Button* b = m_buttons[i];
    if (b->style & TBBS_SEPARATOR || !b->action) continue;
    // A fresh object for each button, so that what one command's handler said does not carry over
    // to the next. DoUpdate lets the handlers collect their wishes, and only apply then touches
    // the action.
    CToolCmdUI ui;
    ui.action = b->action;
    ui.m_nID = b->id;
    // The index counts separators too, so it fits the methods that take a button index.
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_nIndexMax = static_cast<UINT>(m_buttons.size());
    ui.m_pOther = this;
    ui.DoUpdate(target, disable);
    ui.apply();
  }
}

CImageList* CToolBarCtrl::SetImageList(CImageList* l) {
  m_bar->SetImageList(l, FALSE);
  return nullptr;
}
CImageList* CToolBarCtrl::SetDisabledImageList(CImageList* l) {
  m_bar->SetImageList(l, TRUE);
  return nullptr;
}
DWORD CToolBarCtrl::SetExtendedStyle(DWORD s) {
  DWORD old = m_exStyle;
  m_exStyle = s;
  // The arrow bit decides which buttons are split, so the buttons are adjusted before the old
  // style is returned.
  m_bar->updateDropDowns();
  return old;
}
BOOL CToolBarCtrl::EnableButton(int id, BOOL on) {
  int i = m_bar->CommandToIndex(static_cast<UINT>(id));
  // An unknown id becomes index -1, for which there is no action, and the answer is FALSE.
  if (QAction* a = m_bar->GetButtonAction(i)) {
    a->setEnabled(on);
    return TRUE;
  }
  return FALSE;
}
BOOL CToolBarCtrl::CheckButton(int id, BOOL on) {
  int i = m_bar->CommandToIndex(static_cast<UINT>(id));
  if (QAction* a = m_bar->GetButtonAction(i)) {
    // The button becomes checkable even when it is being unchecked, as only then does Qt draw a
    // check state.
    a->setCheckable(true);
    a->setChecked(on);
    return TRUE;
  }
  return FALSE;
}
BOOL CToolBarCtrl::IsButtonEnabled(int id) const {
  QAction* a = m_bar->GetButtonAction(m_bar->CommandToIndex(static_cast<UINT>(id)));
  return a && a->isEnabled();
}
BOOL CToolBarCtrl::IsButtonChecked(int id) const {
  QAction* a = m_bar->GetButtonAction(m_bar->CommandToIndex(static_cast<UINT>(id)));
  return a && a->isChecked();
}
int CToolBarCtrl::GetState(int id) const {
  int i = m_bar->CommandToIndex(static_cast<UINT>(id));
  // -1 means that there is no such button, which differs from 0, a button with none of the state
  // bits.
  return i < 0 ? -1 : m_bar->GetButtonState(i);
}
BOOL CToolBarCtrl::SetState(int id, UINT s) {
  int i = m_bar->CommandToIndex(static_cast<UINT>(id));
  if (i < 0) return FALSE;
  m_bar->SetButtonState(i, static_cast<BYTE>(s));
  return TRUE;
}
BOOL CToolBarCtrl::GetItemRect(int i, LPRECT r) const {
  // The answer is TRUE even for a bad index; the caller can tell by the empty rectangle.
  m_bar->GetItemRect(i, r);
  return TRUE;
}

// ================================================================ CStatusBar
struct CStatusBar::Pane {
  UINT id = 0;
  UINT style = SBPS_NORMAL;
  int width = 0;
  QLabel* label = nullptr;
  CString text;
  bool styled = false;  // the label shows the style
};

namespace {
// Works on one pane through its style and text. The bar and the index must be set before DoUpdate,
// since each method uses them without a test.
class CStatusCmdUI : public CCmdUI {
 public:
  CStatusBar* bar = nullptr;
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    UINT s = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    UINT n = on ? s & ~SBPS_DISABLED : s | SBPS_DISABLED;
    // Changes just the one bit, and only if it differs, so the pane's border and stretch style
    // survive.
    if (n != s) bar->SetPaneStyle(static_cast<int>(m_nIndex), n);
  }
  void SetCheck(int check) override {
    UINT s = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    // A checked pane is shown by a raised frame instead of a sunken one.
    UINT n = check ? s | SBPS_POPOUT : s & ~SBPS_POPOUT;
    if (n != s) bar->SetPaneStyle(static_cast<int>(m_nIndex), n);
  }
  void SetText(LPCTSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};
}  // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() {
  // Only the records are freed; the labels are children of the status bar widget and go with it.
  for (Pane* p : m_panes) delete p;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  m_dwStyle = style;
  if (!CWnd::CreateEx(0, u"msctls_statusbar32", nullptr, (style & WS_VISIBLE) | WS_CHILD, CRect(0, 0, 100, 20), parent, id))
    return FALSE;
  // No follower is set up here: a status bar always sits at the bottom, and placeOf reports no
  // place for it.
  if (auto* f = DYNAMIC_DOWNCAST(CFrameWnd, parent)) AttachToFrame(f, AFX_IDW_DOCKBAR_BOTTOM);
  return TRUE;
}

// Replaces all panes. The bar must have been created, as the labels need the status bar widget as
// their parent.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  auto* sb = qobject_cast<QStatusBar*>(GetQWidget());
  if (!sb) return FALSE;
  for (Pane* p : m_panes) {
    // The bar lives on, so its old labels must be deleted here or they would stay beside the new
    // ones.
    delete p->label;
    delete p;
  }
  m_panes.clear();
  for (int i = 0; i < count; ++i) {
    auto* p = new Pane;
    p->id = ids ? ids[i] : 0;
    if (p->id != ID_SEPARATOR)
      if (LPCTSTR s = AfxFindStringResource(p->id)) p->text = s;
    p->label = new QLabel(afx::qs(p->text), sb);
    // The first pane takes the free space at the left. The others are permanent widgets at the
    // right, and each records the width its text needs.
    if (i == 0) {
      p->style = SBPS_NOBORDERS | SBPS_STRETCH;
      sb->addWidget(p->label, 1);
    } else {
      p->width = p->label->sizeHint().width();
      sb->addPermanentWidget(p->label);
    }
    m_panes.push_back(p);
  }
  return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_panes.size(); ++i)
    if (m_panes[i]->id == id) return static_cast<int>(i);
  return -1;
}
UINT CStatusBar::GetItemID(int i) const { return i >= 0 && i < GetCount() ? m_panes[static_cast<size_t>(i)]->id : 0; }

void CStatusBar::GetPaneInfo(int i, UINT& id, UINT& style, int& width) const {
  id = style = 0;
  width = 0;
  if (i < 0 || i >= GetCount()) return;
  const Pane* p = m_panes[static_cast<size_t>(i)];
  id = p->id;
  style = p->style;
  width = p->width;
}

void CStatusBar::SetPaneInfo(int i, UINT id, UINT style, int width) {
  if (i < 0 || i >= GetCount()) return;
  Pane* p = m_panes[static_cast<size_t>(i)];
  p->id = id;
  p->width = width;
  SetPaneStyle(i, style);
  // A stretching pane must not get a fixed width, or it could no longer fill the free space.
  if (!(style & SBPS_STRETCH) && width > 0) p->label->setFixedWidth(width);
}

UINT CStatusBar::GetPaneStyle(int i) const { return i >= 0 && i < GetCount() ? m_panes[static_cast<size_t>(i)]->style : 0; }

void CStatusBar::SetPaneStyle(int i, UINT style) {
  if (i < 0 || i >= GetCount()) return;
  Pane* p = m_panes[static_cast<size_t>(i)];
  // An unchanged style repaints nothing: idle updates set it again and again.
  if (p->styled && p->style == style) return;
  // Needed because the first call must act even when the style equals the default: the label has
  // not been given its frame yet.
  p->styled = true;
  p->style = style;
  // A disabled indicator shows no text, as in Windows.
  p->label->setText(style & SBPS_DISABLED ? QString() : afx::qs(p->text));
  p->label->setFrameShape(style & SBPS_NOBORDERS ? QFrame::NoFrame : QFrame::Panel);
  p->label->setFrameShadow(style & SBPS_POPOUT ? QFrame::Raised : QFrame::Sunken);
}

CString CStatusBar::GetPaneText(int i) const { return i >= 0 && i < GetCount() ? m_panes[static_cast<size_t>(i)]->text : CString(); }

BOOL CStatusBar::SetPaneText(int i, LPCTSTR text, BOOL) {
  if (i < 0 || i >= GetCount()) return FALSE;
  Pane* p = m_panes[static_cast<size_t>(i)];
  CString t(text ? text : u"");
  if (t == p->text) return TRUE;
  p->text = t;
  // The text of a disabled pane is only stored. SetPaneStyle shows it when the pane is enabled
  // again.
  if (!(p->style & SBPS_DISABLED)) p->label->setText(afx::qs(t));
  return TRUE;
}

void CStatusBar::GetItemRect(int i, LPRECT r) const {
  *r = RECT{0, 0, 0, 0};
  if (i < 0 || i >= GetCount()) return;
  // The rectangle is relative to the status bar; its right and bottom edges are exclusive, as in
  // CToolBar::GetItemRect.
  QRect g = m_panes[static_cast<size_t>(i)]->label->geometry();
  *r = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disable) {
  for (size_t i = 0; i < m_panes.size(); ++i) {
    // Separator panes have no command to ask for, so code that writes their text directly is not
    // overruled.
    if (m_panes[i]->id == ID_SEPARATOR) continue;
    CStatusCmdUI ui;
    ui.bar = this;
    ui.m_nID = m_panes[i]->id;
    ui.m_nIndex = static_cast<UINT>(i);
    ui.m_nIndexMax = static_cast<UINT>(m_panes.size());
    ui.m_pOther = this;
    // Indicators without handler stay as they are (no automatic disabling).
    ui.DoUpdate(target, FALSE);
  }
  (void)disable;
}

// ================================================================ CDockState
void CDockState::Clear() {
  // The array holds plain pointers that this object owns, so each record is deleted before the
  // array is emptied.
  for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) delete static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
  m_arrBarInfo.RemoveAll();
  m_layout.RemoveAll();
}

// Writes a summary section with the bar count and the layout bytes, then one section for each bar.
// For the profile "Main" these are "Main-Summary", "Main-Bar0", "Main-Bar1" and so on; LoadState
// relies on the same names.
void CDockState::SaveState(LPCTSTR profile) const {
  CWinApp* app = AfxGetApp();
  if (!app || !profile) return;
  CString summary;
  summary.Format(u"%s-Summary", profile);
  app->WriteProfileInt(summary, u"Bars", static_cast<int>(m_arrBarInfo.GetSize()));
  if (m_layout.GetSize() > 0)
    app->WriteProfileBinary(summary, u"Layout", const_cast<BYTE*>(m_layout.GetData()), static_cast<UINT>(m_layout.GetSize()));
  for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
    CString sec;
    sec.Format(u"%s-Bar%d", profile, static_cast<int>(i));
    app->WriteProfileInt(sec, u"BarID", static_cast<int>(info->m_nBarID));
    app->WriteProfileInt(sec, u"Visible", info->m_bVisible ? 1 : 0);
    app->WriteProfileInt(sec, u"Floating", info->m_bFloating ? 1 : 0);
    app->WriteProfileInt(sec, u"MRUDockID", static_cast<int>(info->m_nDockBarID));
    app->WriteProfileInt(sec, u"Horz", info->m_bHorz ? 1 : 0);
    app->WriteProfileInt(sec, u"XPos", info->m_pointPos.x);
    app->WriteProfileInt(sec, u"YPos", info->m_pointPos.y);
  }
}

void CDockState::LoadState(LPCTSTR profile) {
  // The old state goes first, so it is gone even when there is no application object or profile
  // name to read from.
  Clear();
  CWinApp* app = AfxGetApp();
  if (!app || !profile) return;
  CString summary;
  summary.Format(u"%s-Summary", profile);
  int n = static_cast<int>(app->GetProfileInt(summary, u"Bars", 0));
  // A damaged count must not make us read without end.
  n = std::clamp(n, 0, 256);
  for (int i = 0; i < n; ++i) {
    CString sec;
    sec.Format(u"%s-Bar%d", profile, i);
    auto* info = new CControlBarInfo;
    // Each value has a default for a missing entry: such a bar comes out visible, docked and
    // horizontal at 0, 0.
    info->m_nBarID = app->GetProfileInt(sec, u"BarID", 0);
    info->m_bVisible = app->GetProfileInt(sec, u"Visible", 1) != 0;
    info->m_bFloating = app->GetProfileInt(sec, u"Floating", 0) != 0;
    info->m_nDockBarID = app->GetProfileInt(sec, u"MRUDockID", 0);
    info->m_bHorz = app->GetProfileInt(sec, u"Horz", 1) != 0;
    // The profile hands numbers back unsigned, and the cast restores positions left of or above
    // the origin, such as -20.
    info->m_pointPos.x = static_cast<int>(app->GetProfileInt(sec, u"XPos", 0));
    info->m_pointPos.y = static_cast<int>(app->GetProfileInt(sec, u"YPos", 0));
    m_arrBarInfo.Add(info);
  }
  LPBYTE data = nullptr;
  UINT bytes = 0;
  if (app->GetProfileBinary(summary, u"Layout", &data, &bytes)) {
    m_layout.SetSize(bytes);
    std::copy_n(data, bytes, m_layout.GetData());
    // GetProfileBinary allocates the buffer and leaves it to the caller, so it is freed once its
    // bytes are copied.
    delete[] data;
  }
}
