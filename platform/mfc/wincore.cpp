// CCmdTarget, CWnd, message dispatch and the routing of Qt events into Windows messages.
#include <optional>
#include <QtWidgets>
#include <mutex>
#include <unordered_set>

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afximpl.h"
#include "platform/mfc/afxprompt.h"

using namespace afx;

// ================================================================ handles
namespace {
// Guards the set of live windows, since handles are also looked up off the user-interface thread
// (PostMessage does so). It does not guard the windows themselves.
std::mutex g_windowsLock;
// A function's static is built at its first use, so the set exists whenever the first window or
// lookup comes.
std::unordered_set<KWindow*>& liveWindows() {
  static std::unordered_set<KWindow*> s;
  return s;
}

struct CurrentMsg {
  KWindow* k;
  MSG msg;
};
// The messages being handled on this thread, the innermost last. callWndProc pushes and pops;
// Default, GetCurrentMessage and ReflectLastMsg read the top, so they mean something only inside a
// handler.
thread_local std::vector<CurrentMsg> t_msgStack;

// The Qt event behind the message(s) being handled.
struct EventCtx {
  KWindow* k;
  QWidget* self;
  QEvent* e;
  bool viewport;
  // runNative compares this with the message that reached the default handling. A key that types a
  // character waits for WM_CHAR, for example, and does not act on WM_KEYDOWN.
  UINT nativeMsg;  // the message whose default handling runs the widget's own code
  // Set when the widget's own code has run for the event, so that a second call of the default
  // handling does not run it again.
  bool done = false;
};
// The events now being routed, innermost last. The pointers lead into CtxPush objects on the
// stack, which push and pop in strict nesting.
std::vector<EventCtx*> g_events;

// The window that last got WM_KILLFOCUS; the next WM_SETFOCUS names it as the one that lost the
// focus. DestroyWindow clears it when that window ends.
KWindow* g_lastKilled = nullptr;
// The input state as of the last message, written by noteInput. GetKeyState, GetMessagePos and
// GetMessageTime answer from it and not from the present state of the devices.
Qt::KeyboardModifiers g_msgModifiers;
Qt::MouseButtons g_msgButtons;
// Indexed by virtual key code; routeKey and routeMouse keep it, and GetKeyState reads it for keys
// that are neither modifiers nor mouse buttons.
bool g_keyDown[256];
QPoint g_msgPos;
DWORD g_msgTime = 0;
CWnd* g_mainWnd = nullptr;

// Without an application object there is no such thread, and the answer is false on any thread.
bool isUiThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Window calls made off the user-interface thread (tests assert that there are none).
static std::atomic<long> g_offUiThreadCalls{0};
static void noteWidgetCall() {
  if (!isUiThread()) g_offUiThreadCalls.fetch_add(1);
}

class Dispatcher : public QObject {
 public:
  static constexpr QEvent::Type PostedType = static_cast<QEvent::Type>(QEvent::User + 411);
  // Carries a posted message through Qt's event queue. The MSG is copied, but not what its wParam
  // or lParam may point to: such data must live until the message is delivered.
  struct Posted : QEvent {
    MSG msg;
    explicit Posted(const MSG& m) : QEvent(PostedType), msg(m) {}
  };
  bool event(QEvent* e) override;
};

// Made at first use, perhaps on a worker thread, and then moved to the application's thread,
// because Qt delivers posted events and blocking calls on the thread an object belongs to. Null
// while there is no application.
Dispatcher* dispatcher() {
  static std::mutex lock;
  static Dispatcher* d = nullptr;
  std::lock_guard<std::mutex> g(lock);
  if (!d && QCoreApplication::instance()) {
    d = new Dispatcher;
    if (d->thread() != QCoreApplication::instance()->thread())
      d->moveToThread(QCoreApplication::instance()->thread());
  }
  return d;
}

bool isTopLevel(KWindow* k) { return !(k->style & WS_CHILD); }

bool pumpInput(MSG& m);

// The classes of AfxRegisterWndClass by name, with their cursors.
std::map<std::u16string, HCURSOR>& ownClasses() {
  // AfxRegisterWndClass hands out pointers into the keys. The nodes of a std::map stay where they
  // are when others are added, so these names stay valid.
  static std::map<std::u16string, HCURSOR> m;
  return m;
}
std::mutex g_ownClassLock;
}  // namespace

namespace afx {

// A handle is the address of its KWindow. It is only looked up in the set and not followed, so the
// handle of a destroyed window gives null. Code here therefore keeps the HWND across a call into a
// handler and asks again afterwards, as the handler may have destroyed the window.
KWindow* fromHandle(HWND h) {
  if (!h) return nullptr;
  auto* k = reinterpret_cast<KWindow*>(h);
  std::lock_guard<std::mutex> g(g_windowsLock);
  return liveWindows().count(k) ? k : nullptr;
}

// The nearest widget upwards that carries a window counts, so an inner widget, such as a scroll
// area's viewport, belongs to its control. A host whose kw is already null is passed over.
KWindow* windowOfWidget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (auto* h = dynamic_cast<const LayerHost*>(w)) {
      if (h->kw) return h->kw;
    }
  }
  return nullptr;
}

KWindow* parentOf(KWindow* k) { return k ? k->parent : nullptr; }

QString qs(LPCTSTR s) { return s ? QString::fromUtf16(s) : QString(); }
// A negative n means the text runs to its terminator.
QString qs(LPCTSTR s, int n) {
  if (!s) return QString();
  return n < 0 ? QString::fromUtf16(s) : QString::fromUtf16(s, n);
}
CString cs(const QString& s) {
  return CString(reinterpret_cast<LPCTSTR>(s.utf16()), static_cast<int>(s.size()));
}
// max counts the terminator: five characters into a buffer of 4 copies three, ends them with 0 and
// returns 3.
int copyText(const QString& s, LPTSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  int n = std::min<int>(static_cast<int>(s.size()), max - 1);
  memcpy(buffer, s.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
  buffer[n] = 0;
  return n;
}
QColor qcolor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF colorref(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// ---- the current message ----
LRESULT callWndProc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) {
  // Messages from Qt events, from SendMessage and from the layer itself meet here. The message
  // goes on the stack first, so that a handler can ask for it. Then the C++ object's WindowProc
  // gets it, or the native class directly when the window has no object.
  if (!k) return 0;
  noteWidgetCall();
  MSG m{toHandle(k), msg, wp, lp, g_msgTime, {g_msgPos.x(), g_msgPos.y()}};
  t_msgStack.push_back({k, m});
  // A destructor takes the message off again, also when a handler leaves by an exception.
  struct Pop {
    ~Pop() { t_msgStack.pop_back(); }
  } pop;
  if (k->wnd) return k->wnd->WindowProc(msg, wp, lp);
  return k->native ? k->native->proc(k, msg, wp, lp) : 0;
}

// The control's id goes into the low word and the code into the high word, with the control's
// handle as lParam; OnCommand tells a control from a menu by that handle. Windows without WS_CHILD
// send nothing.
void notifyParent(KWindow* k, UINT code) {
  KWindow* p = k->parent;
  if (!p || !(k->style & WS_CHILD)) return;
  callWndProc(p, WM_COMMAND, MAKEWPARAM(static_cast<UINT>(k->id), code), reinterpret_cast<LPARAM>(toHandle(k)));
}

// Fills in who sends before passing the header on. The header stays the caller's, so a handler can
// leave its answer in the larger structure around it.
LRESULT sendNotify(KWindow* k, NMHDR* hdr) {
  hdr->hwndFrom = toHandle(k);
  hdr->idFrom = static_cast<UINT_PTR>(k->id);
  KWindow* p = k->parent;
  if (!p) return 0;
  return callWndProc(p, WM_NOTIFY, static_cast<WPARAM>(k->id), reinterpret_cast<LPARAM>(hdr));
}

// ---- native behaviour ----
static int qtKeyFromVk(UINT vk) {
  // Letters and digits have the same codes in both systems. The function keys are consecutive in
  // both, so VK_F5 is Key_F1 + 4.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<int>(vk);
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    default: return 0;
  }
}

// Runs the widget's own Qt code as the default handling of a message. If the message comes from a
// Qt event, the widget gets that very event, once; otherwise an equivalent one is built below.
// False means that the widget did not handle anything.
bool runNative(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) {
  for (auto it = g_events.rbegin(); it != g_events.rend(); ++it) {
    EventCtx* c = *it;
    // Only the innermost event of this very window counts; those of other windows are nested
    // around it.
    if (c->k != k) continue;
    // Either the widget has had the event already, or another message of the same event is the one
    // that stands for it.
    if (c->done || c->nativeMsg != msg) return false;
    // Set before the call, since the widget's code may send messages that come back here.
    c->done = true;
    if (auto* h = dynamic_cast<LayerHost*>(c->self)) return h->callNative(c->e, c->viewport);
    return false;
  }
  // A message the program sent itself: give the widget an equivalent event.
  auto* host = dynamic_cast<LayerHost*>(k->widget);
  if (!host) return false;
  Qt::KeyboardModifiers mods = g_msgModifiers;
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      int key = qtKeyFromVk(static_cast<UINT>(wp));
      if (!key) return false;
      QKeyEvent ev(QEvent::KeyPress, key, mods);
      return host->callNative(&ev, false);
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      char16_t ch = static_cast<char16_t>(wp);
      int key = 0;
      QString text;
      // Control codes turn back into Ctrl and a letter: 3 gives 'A' + 3 - 1, which is Ctrl+C.
      // Backspace, Tab and Return are left out, having keys of their own.
      if (ch >= 1 && ch <= 26 && ch != 8 && ch != 9 && ch != 13) {
        key = 'A' + ch - 1;
        mods |= Qt::ControlModifier;
      } else if (ch == 8) {
        key = Qt::Key_Backspace;
      } else if (ch == 13) {
        key = Qt::Key_Return;
      } else if (ch == 27) {
        key = Qt::Key_Escape;
      } else if (ch == 9) {
        key = Qt::Key_Tab;
      } else {
        // The text carries the character as it is, the key code its upper-case form: 'a' comes as
        // key A with the text "a".
        text = QString(QChar(ch));
        key = QChar(ch).toUpper().unicode();
      }
      QKeyEvent ev(QEvent::KeyPress, key, mods, text);
      return host->callNative(&ev, false);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: {
      QPointF pos(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      QEvent::Type t = msg == WM_LBUTTONDOWN ? QEvent::MouseButtonPress
                       : msg == WM_LBUTTONUP ? QEvent::MouseButtonRelease
                                             : QEvent::MouseButtonDblClick;
      // On a release Qt lists the button as the cause but no longer among those held.
      QMouseEvent ev(t, pos, k->widget->mapToGlobal(pos), Qt::LeftButton,
                     msg == WM_LBUTTONUP ? Qt::NoButton : Qt::LeftButton, mods);
      auto* sa = qobject_cast<QAbstractScrollArea*>(k->widget);
      if (sa) {
        // A scroll area takes mouse input through its viewport, so the position is converted to
        // the viewport's coordinates and the event is passed as the viewport's.
        QPointF vp = sa->viewport()->mapFrom(k->widget, pos.toPoint());
        QMouseEvent ev2(t, vp, k->widget->mapToGlobal(pos), Qt::LeftButton,
                        msg == WM_LBUTTONUP ? Qt::NoButton : Qt::LeftButton, mods);
        return host->callNative(&ev2, true);
      }
      return host->callNative(&ev, false);
    }
    default:
      return false;
  }
}

void setFocusTo(KWindow* k, Qt::FocusReason reason) {
  if (!k || !k->widget) return;
  QWidget* w = k->widget;
  // Setting it again would be of no use, and a focus inside a child of the widget is not the same
  // as one on the widget.
  if (QApplication::focusWidget() == w) return;
  w->setFocus(reason);
}

// A child window that is hidden or destroyed while it or one of its children holds the focus
// gives it to its parent, as Windows does: Qt would move it on along the tab chain, or leave it
// in a hidden widget that the window layer no longer serves, where keys go unheard.
void revertFocusFrom(KWindow* k) {
  QWidget* w = k ? k->widget : nullptr;
  QWidget* focus = QApplication::focusWidget();
  // Nothing to do unless the focus is on this child window or somewhere inside it.
  if (!w || !focus || !(k->style & WS_CHILD) || (focus != w && !w->isAncestorOf(focus))) return;
  KWindow* parent = k->parent;
  // A parent on its way out cannot take the focus either.
  if (!parent || parent->destroying || !parent->widget) return;
  parent->widget->setFocus(Qt::OtherFocusReason);
  // A hidden parent cannot take it: no window has the focus then.
  if (QWidget* still = QApplication::focusWidget(); still && (still == w || w->isAncestorOf(still))) still->clearFocus();
}

// The window that an active top-level window hands the activation to when it is hidden or
// destroyed, as Windows does: its owner's top-level window, while that one can be active. Qt
// leaves it to the window system, which may activate nothing (offscreen always), and then no
// key or click reaches a window until the author clicks one.
QPointer<QWidget> ownerToActivate(KWindow* k) {
  // Must be asked before the window is hidden or destroyed, since it looks at the activation the
  // window still has. The result goes to activateOwner afterwards, as a QPointer, because the
  // owner may be deleted in between.
  if (!k || !k->widget || (k->style & WS_CHILD) || !k->widget->isWindow()) return nullptr;
  if (QApplication::activeWindow() != k->widget || k->widget->isHidden()) return nullptr;
  KWindow* o = k->owner ? k->owner : k->parent;
  while (o && (o->style & WS_CHILD) && o->parent) o = o->parent;
  if (!o || o == k || o->destroying || !o->widget) return nullptr;
  QWidget* w = o->widget->window();
  if (!w->isVisible() || !w->isEnabled()) return nullptr;
  return w;
}

void activateOwner(const QPointer<QWidget>& owner) {
  // Does nothing if the owner has gone, is hidden or became active by other means meanwhile.
  if (!owner || !owner->isVisible() || QApplication::activeWindow() == owner) return;
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) QApplication::setActiveWindow(owner);
  else owner->activateWindow();
}

// Tells the window its position and client size, each only if it differs from what was last told,
// so it can be called after anything that may have changed them. The new value is stored before
// the message goes out: a handler that leads back here does not get the same message twice.
void notifyGeometry(KWindow* k) {
  if (!k || !k->widget || k->destroying) return;
  QWidget* w = k->widget;
  // For a top-level window this is the corner of the client area on the screen, for a child the
  // place in its parent.
  QPoint pos = w->isWindow() ? w->geometry().topLeft() : w->pos();
  QSize size = w->size();
  // The layer's own bars do not belong to the client area: a width of 300 with a bar of 16 is
  // reported as 284.
  if (auto* host = dynamic_cast<LayerHost*>(w)) size = size.shrunkBy(host->clientMargins());
  HWND h = toHandle(k);
  if (pos != k->lastPos) {
    k->lastPos = pos;
    callWndProc(k, WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()));
    // The WM_MOVE handler may have destroyed the window.
    if (!fromHandle(h)) return;
  }
  if (size != k->lastSize) {
    k->lastSize = size;
    callWndProc(k, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.width(), size.height()));
  }
}

// ---- cursors ----
namespace {
struct SysCursor {
  UINT id;
  Qt::CursorShape shape;
};
// The address of an entry is the cursor's handle, so a handle can be recognised by comparing it
// with these addresses.
SysCursor g_sysCursors[] = {
    {32512, Qt::ArrowCursor},      {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},      {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor},  {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
    {32646, Qt::SizeAllCursor},    {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},       {32651, Qt::WhatsThisCursor},
};
// Stands for "let the widget show its own cursor"; the shape in it is not used for that.
SysCursor g_controlCursor{0, Qt::ArrowCursor};  // what the control's widget shows itself
HCURSOR g_cursor = reinterpret_cast<HCURSOR>(&g_sysCursors[0]);
// A QPointer, since the widget may be deleted before the next mouse message.
QPointer<QWidget> g_cursorWidget;  // the widget under the mouse at the last mouse message
int g_waitCount = 0;
HCURSOR g_waitRestore = nullptr;

// Compares addresses and does not read through the handle, which may be null or belong to an icon
// picture; both give null.
SysCursor* sysCursorOf(HCURSOR h) {
  auto* c = reinterpret_cast<SysCursor*>(h);
  if (c == &g_controlCursor) return c;
  for (SysCursor& s : g_sysCursors)
    if (&s == c) return c;
  return nullptr;
}

// Windows has one cursor; Qt shows the cursor of the widget under the mouse.
void showCursor() {
  QWidget* w = g_cursorWidget;
  if (!w) return;
  SysCursor* c = sysCursorOf(g_cursor);
  // The property tells that a cursor of the layer now covers the widget's own.
  bool set = w->property("afxCursorSet").toBool();
  if (c == &g_controlCursor) {
    // The control's widget shows its own again (an edit its I-beam).
    if (!set) return;
    QVariant own = w->property("afxOwnCursor");
    if (own.isValid()) w->setCursor(own.value<QCursor>());
    else w->unsetCursor();
    w->setProperty("afxCursorSet", false);
    return;
  }
  if (!set) {
    // Kept only when the layer's first cursor goes on; later changes must not take a cursor of the
    // layer for the widget's own. An invalid value records that the widget had none and inherits
    // its parent's.
    w->setProperty("afxOwnCursor", w->testAttribute(Qt::WA_SetCursor) ? QVariant::fromValue(w->cursor()) : QVariant());
    w->setProperty("afxCursorSet", true);
  }
  QCursor q = !g_cursor ? QCursor(Qt::BlankCursor) : c ? QCursor(c->shape) : QCursor(iconPixmap(g_cursor));
  // This runs at each mouse move, so an unchanged shape is not set again. Two bitmap cursors have
  // the same shape with different pictures and are therefore set each time.
  if (q.shape() == Qt::BitmapCursor || !w->testAttribute(Qt::WA_SetCursor) || w->cursor().shape() != q.shape())
    w->setCursor(q);
}

// n is 1 to begin, -1 to end and 0 to show the wait cursor again after something else replaced it.
// From another thread the call is queued and returns at once.
void doWaitCursor(int n) {
  if (!isUiThread()) {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [n]() { doWaitCursor(n); }, Qt::QueuedConnection);
    return;
  }
  int before = g_waitCount;
  g_waitCount = std::max(0, g_waitCount + n);
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  if (g_waitCount > 0) {
    HCURSOR prev = ::SetCursor(wait);
    // A nested begin finds the wait cursor already set and leaves the remembered one alone.
    if (n > 0 && prev != wait) g_waitRestore = prev;
    // Qt stacks override cursors, so one is pushed when the count leaves 0 and popped when it gets
    // back there: begin, begin, end, end counts 1, 2, 1, 0, with one push and one pop.
    if (before == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    ::SetCursor(g_waitRestore ? g_waitRestore : LoadCursor(nullptr, IDC_ARROW));
    if (before > 0) QApplication::restoreOverrideCursor();
  }
}
}  // namespace

HCURSOR controlCursor() { return reinterpret_cast<HCURSOR>(&g_controlCursor); }

// WM_SETCURSOR goes before the mouse message to the window under the mouse.
void askCursor(KWindow* k, QWidget* under, UINT mouseMsg) {
  // Before the message goes out, because a handler's SetCursor acts on this widget.
  g_cursorWidget = under;
  HWND h = toHandle(k);
  callWndProc(k, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, mouseMsg));
  if (fromHandle(h)) showCursor();
}

// ---- the generic window class ----
namespace {
// Reports whether the widget really showed a menu. The event is marked accepted first; Qt's
// default handling ignores it when there is no menu, and that is what the last line looks for.
bool runNativeContextMenu(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) {
  QEvent* e = nullptr;
  for (auto it = g_events.rbegin(); it != g_events.rend(); ++it)
    if ((*it)->k == k) {
      if (!(*it)->done && (*it)->nativeMsg == msg) e = (*it)->e;
      break;
    }
  if (!e) return runNative(k, msg, wp, lp);
  e->accept();
  return runNative(k, msg, wp, lp) && e->isAccepted();
}
}  // namespace

// The default behaviour of a window, reached when no message map entry handled the message, or
// directly when the window has no object. It answers from the KWindow's fields where it can and
// leaves the rest to the widget's own code through runNative.
LRESULT NativeClass::proc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp) {
  QWidget* w = k->widget;
  switch (msg) {
    case WM_SETTEXT:
      k->text = qs(reinterpret_cast<LPCTSTR>(lp));
      // The title bar exists only for a top-level window; a child just keeps the text.
      if (w && w->isWindow()) w->setWindowTitle(k->text);
      return TRUE;
    case WM_GETTEXT:
      return copyText(k->text, reinterpret_cast<LPTSTR>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH:
      return k->text.size();
    case WM_SETFONT:
      k->font = reinterpret_cast<HFONT>(wp);
      if (w) {
        // A null handle brings back the default font.
        w->setFont(k->font ? fontOf(k->font) : QFont());
        if (lp) w->update();
      }
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(k->font);
    case WM_CLOSE:
      if (k->wnd) k->wnd->DestroyWindow();
      else ::DestroyWindow(toHandle(k));
      return 0;
    case WM_CONTEXTMENU:
      // Handled only when the widget showed a menu of its own (Qt ignores the event otherwise).
      if (runNativeContextMenu(k, msg, wp, lp)) return 0;
      // Passed up unchanged, so wParam still names the window where it started. Each parent's own
      // handlers get a chance before its default passes it further up.
      if ((k->style & WS_CHILD) && k->parent) return callWndProc(k->parent, msg, wp, lp);
      return 0;
    case WM_HELP:
      if (runNative(k, msg, wp, lp)) return 0;
      if ((k->style & WS_CHILD) && k->parent) return callWndProc(k->parent, msg, wp, lp);
      return 0;
    case WM_ERASEBKGND: {
      CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wp));
      if (dc && w) {
        CRect r(0, 0, w->width(), w->height());
        dc->FillSolidRect(&r, colorref(w->palette().color(QPalette::Window)));
      }
      return 1;
    }
    case WM_SETREDRAW:
      if (w) {
        w->setUpdatesEnabled(wp != 0);
        if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) sa->viewport()->setUpdatesEnabled(wp != 0);
        // What changed while drawing was off has not been shown yet.
        if (wp) w->update();
      }
      return 0;
    case WM_SETICON: {
      int i = wp == ICON_BIG ? 1 : 0;
      // The icon is replaced in its slot, big or small, and the one from before is the answer, as
      // with the Windows message.
      HICON old = k->icons[i];
      k->icons[i] = reinterpret_cast<HICON>(lp);
      if (w && w->isWindow() && lp) w->setWindowIcon(QIcon(iconPixmap(reinterpret_cast<HICON>(lp))));
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(k->icons[wp == ICON_BIG ? 1 : 0]);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(
          msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_3DFACE));
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The focus moves before the widget sees the click, so its own code already runs as the
      // focus window.
      if (focusable(k)) setFocusTo(k, Qt::MouseFocusReason);
      runNative(k, msg, wp, lp);
      return 0;
    case WM_PAINT:
      // The colours have to be in the palette before the widget draws with it.
      askCtlColor(k);
      runNative(k, msg, wp, lp);
      return 0;
    case WM_SETCURSOR: {
      // The parent has the first say; then the class cursor of the window under the mouse.
      if ((k->style & WS_CHILD) && k->parent && callWndProc(k->parent, WM_SETCURSOR, wp, lp)) return TRUE;
      // The message climbs through the parents, so k may be an outer window here, while wParam
      // still names the one under the mouse. The cursor is chosen for that one.
      KWindow* under = fromHandle(reinterpret_cast<HWND>(wp));
      UINT mouse = HIWORD(lp);
      if (static_cast<SHORT>(LOWORD(lp)) == HTERROR &&
          (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN))
        MessageBeep(0);
      if (static_cast<SHORT>(LOWORD(lp)) != HTCLIENT || !under) return FALSE;
      // A class from AfxRegisterWndClass has its own cursor, perhaps none; then FALSE leaves the
      // choice to others. Plain windows and dialogs get the arrow, and controls what their widget
      // shows by itself.
      HCURSOR c = under->ownClass ? under->classCursor
                  : under->kind == Kind::Generic || under->kind == Kind::Dialog ? LoadCursor(nullptr, IDC_ARROW)
                                                                                : controlCursor();
      if (!c) return FALSE;
      ::SetCursor(c);
      return TRUE;
    }
    case WM_NCDESTROY:
    case WM_DESTROY:
    case WM_CREATE:
      return 0;
    default:
      // Messages without a rule of their own, among them keys, characters and the wheel, run the
      // widget's code if they come from an event or can be turned into one.
      runNative(k, msg, wp, lp);
      return 0;
  }
}

// A control asks its parent for its colours before it paints, as in Windows; Qt draws with
// the palette, so the answer goes there.
void askCtlColor(KWindow* k) {
  QWidget* w = k->widget;
  if (!w) return;
  UINT msg = 0;
  switch (k->kind) {
    case Kind::Edit:
      // Windows asks with the colours of a static for edits that cannot be typed into.
      msg = (k->style & ES_READONLY) || !w->isEnabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
      break;
    case Kind::Static:
      msg = WM_CTLCOLORSTATIC;
      break;
    case Kind::Button: {
      DWORD t = k->style & BS_TYPEMASK;
      // Check boxes, radio buttons and group boxes draw their text on the parent's ground, so they
      // ask like statics.
      msg = t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
      break;
    }
    case Kind::ListBox:
      msg = WM_CTLCOLORLISTBOX;
      break;
    case Kind::Combo:
      // The edit part (or a drop-down list's selection field); its list asks when it opens.
      msg = w->isEnabled() ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
      break;
    default:
      return;
  }
  applyCtlColor(k, w, msg);
}

// Asks the parent with msg for the colours of w, a control's widget or a part of it.
void applyCtlColor(KWindow* k, QWidget* w, UINT msg) {
  // The parent gets a device context set to the default colours; whatever differs afterwards is
  // its answer. The answer is laid over the control's original palette, and an answer without any
  // difference brings that palette back.
  if (!w || !k->parent || (k->style & WS_CHILD) == 0) return;
  bool white = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  COLORREF defText = GetSysColor(COLOR_WINDOWTEXT), defBk = GetSysColor(white ? COLOR_WINDOW : COLOR_3DFACE);
  CDC dc;
  adoptDc(&dc, newDcState(nullptr, false, w, k));
  dc.SetTextColor(defText);
  dc.SetBkColor(defBk);
  HWND h = toHandle(k);
  auto hbr = reinterpret_cast<HBRUSH>(callWndProc(k->parent, msg, reinterpret_cast<WPARAM>(dc.m_hDC),
                                                  reinterpret_cast<LPARAM>(h)));
  // The parent's handler may have destroyed the control.
  if (!fromHandle(h)) return;
  COLORREF text = dc.GetTextColor(), bk = dc.GetBkColor();
  bool opaque = dc.GetBkMode() == OPAQUE;
  GdiData* b = hbr ? gdi(hbr) : nullptr;
  // A hollow brush means that the parent's ground is to shine through, so no background colour is
  // taken at all.
  bool hollow = b && (b->nullBrush || b->brush.style() == Qt::NoBrush);
  QColor back;
  // The brush decides if it differs from the default; failing that, the text background counts,
  // unless the parent made it transparent.
  if (b && !hollow && colorref(b->brush.color()) != defBk) back = b->brush.color();
  else if (!hollow && opaque && bk != defBk) back = qcolor(bk);
  bool changed = text != defText || back.isValid() || hollow;
  // The palette the layer gave the control, kept while the parent's colours apply.
  QVariant saved = w->property("afxCtlColorBase");
  if (!changed) {
    if (saved.isValid()) {
      w->setPalette(saved.value<QPalette>());
      w->setProperty("afxCtlColorBase", QVariant());
      if (k->kind == Kind::Static || k->kind == Kind::Button)
        w->setAutoFillBackground(w->property("afxCtlColorFill").toBool());
    }
    return;
  }
  // Saved only at the first answer with colours of its own. A later one would otherwise start from
  // a palette that already holds the parent's colours, and the original would be lost.
  if (!saved.isValid()) {
    w->setProperty("afxCtlColorBase", QVariant::fromValue(w->palette()));
    w->setProperty("afxCtlColorFill", w->autoFillBackground());
    saved = w->property("afxCtlColorBase");
  }
  QPalette p = saved.value<QPalette>();
  // Only these two groups get the text colour, which leaves a disabled control's text grey.
  for (auto g : {QPalette::Active, QPalette::Inactive}) {
    if (text != defText) {
      for (auto r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) p.setColor(g, r, qcolor(text));
    }
    if (back.isValid()) {
      for (auto r : {QPalette::Base, QPalette::Window, QPalette::Button}) p.setColor(g, r, back);
    }
  }
  // A disabled control is drawn on the brush too; its text stays grey, as in Windows.
  if (back.isValid()) {
    for (auto r : {QPalette::Base, QPalette::Window, QPalette::Button}) p.setColor(QPalette::Disabled, r, back);
  }
  // Setting a palette asks for a repaint, and this runs as part of a paint, so an equal palette
  // must not be set again or the painting would not end. The resolve mask is compared as well,
  // since it tells colours set here from inherited ones.
  if (p != w->palette() || p.resolveMask() != w->palette().resolveMask()) w->setPalette(p);
  if (k->kind == Kind::Static || k->kind == Kind::Button) {
    // A hollow brush turns the filling off, a colour turns it on, and a change of text alone
    // leaves the control as it was.
    bool fill = hollow ? false : back.isValid() ? true : w->property("afxCtlColorFill").toBool();
    if (w->autoFillBackground() != fill) w->setAutoFillBackground(fill);
  }
}

}  // namespace afx

// ================================================================ event routing
namespace {

// Gives the virtual key code of a Qt key, 0 if there is none. Qt names the character and Windows
// the key, so the two characters of a key lead to one code.
UINT vkFromQt(const QKeyEvent* e) {
  int key = e->key();
  bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (keypad) {
    // Digits from the number pad have codes of their own. Its other keys, such as the arrows, fall
    // through to the general table.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      default: break;
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Menu: return VK_APPS;
    // Pairs as on a US keyboard: the plain and the shifted character of one key.
    case Qt::Key_Plus:
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: break;
  }
  // Other printable keys: the upper-case character as the key code.
  if (key > 0x20 && key < 0x7f) return static_cast<UINT>(key);
  // routeKey leaves such a key to Qt, and offerMessageFilter does not offer it.
  return 0;
}

// The characters TranslateMessage makes of a key press.
std::vector<char16_t> charCodes(const QKeyEvent* e) {
  // An empty result means that the key sends no WM_CHAR; routeKey then lets the widget act on the
  // key-down message instead.
  std::vector<char16_t> out;
  Qt::KeyboardModifiers m = e->modifiers();
  bool ctrl = m & Qt::ControlModifier;
  bool alt = m & Qt::AltModifier;
  int key = e->key();
  switch (key) {
    // With Ctrl, Backspace gives 127 and Return gives 10, as in Windows.
    case Qt::Key_Backspace: out.push_back(ctrl ? 127 : 8); return out;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: out.push_back(9); return out;
    case Qt::Key_Return:
    case Qt::Key_Enter: out.push_back(ctrl ? 10 : 13); return out;
    case Qt::Key_Escape: out.push_back(27); return out;
    case Qt::Key_Delete: return out;
    default: break;
  }
  // Ctrl with a letter gives its control code: Ctrl+C is 3. Ctrl together with Alt is how AltGr
  // arrives, which types ordinary characters, so it takes the text below.
  if (ctrl && !alt) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) out.push_back(static_cast<char16_t>(key - Qt::Key_A + 1));
    else if (key == Qt::Key_BracketLeft) out.push_back(27);
    else if (key == Qt::Key_Backslash) out.push_back(28);
    else if (key == Qt::Key_BracketRight) out.push_back(29);
    else if (key == Qt::Key_Space) out.push_back(32);
    return out;
  }
  for (QChar c : e->text()) {
    // Control characters in Qt's text are dropped; the ones wanted have been handled above.
    if (c.unicode() >= 0x20 && c.unicode() != 0x7f) out.push_back(c.unicode());
  }
  return out;
}

// Must come before the message goes out, because handlers ask for the keys, the mouse position and
// the time of the message they are in.
void noteInput(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  g_msgModifiers = mods;
  g_msgButtons = buttons;
  g_msgPos = QCursor::pos();
  g_msgTime = GetTickCount();
}

// Keeps the event known to runNative for as long as the object lives. Its own member's address is
// pushed, so it belongs on the stack as a local and must not be moved or copied.
struct CtxPush {
  EventCtx ctx;
  CtxPush(KWindow* k, QWidget* self, QEvent* e, bool vp, UINT nm) : ctx{k, self, e, vp, nm} {
    g_events.push_back(&ctx);
  }
  ~CtxPush() { g_events.pop_back(); }
};

bool pumpInput(MSG& m) {
  // The thread's PreTranslateMessage walks the window chain, once for every message.
  CWinThread* thread = AfxGetThread();
  if (thread ? thread->PreTranslateMessage(&m) : CWnd::WalkPreTranslateTree(nullptr, &m)) return true;
  // Looked up only now, since PreTranslateMessage may have destroyed the window. True means that
  // the message was taken there and did not reach the window.
  if (KWindow* k = fromHandle(m.hwnd)) callWndProc(k, m.message, m.wParam, m.lParam);
  return false;
}

bool routeKey(KWindow* k, QWidget* self, QKeyEvent* e, bool press) {
  UINT vk = vkFromQt(e);
  noteInput(e->modifiers(), QApplication::mouseButtons());
  // Noted also when the message is taken before it reaches the window, so GetKeyState stays right.
  if (vk < 256) g_keyDown[vk] = press;
  if (!vk) return false;
  // Alt alone makes system keys; with Ctrl it is AltGr and stays an ordinary key.
  bool alt = (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier);
  // The layout Windows gives lParam: repeat count 1, scan code in bits 16 to 23, Alt in bit 29.
  // Bit 30 tells that the key was down before, and a release sets bits 30 and 31.
  LPARAM lp = 1 | (static_cast<LPARAM>(e->nativeScanCode() & 0xff) << 16) | (alt ? (1 << 29) : 0);
  if (press && e->isAutoRepeat()) lp |= (1 << 30);
  if (!press) lp |= (3LL << 30);
  HWND h = toHandle(k);
  if (!press) {
    MSG m{h, alt ? WM_SYSKEYUP : WM_KEYUP, vk, lp, g_msgTime, {}};
    CtxPush ctx(k, self, e, false, m.message);
    pumpInput(m);
    e->accept();
    return true;
  }
  std::vector<char16_t> chars = charCodes(e);
  UINT downMsg = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
  UINT charMsg = alt ? WM_SYSCHAR : WM_CHAR;
  // Decides which message lets the widget act. For the letter a it is WM_CHAR, so a handler that
  // takes WM_CHAR stops the typing although WM_KEYDOWN went through; an arrow key has no character
  // and acts on WM_KEYDOWN.
  CtxPush ctx(k, self, e, false, chars.empty() ? downMsg : charMsg);
  MSG m{h, downMsg, vk, lp, g_msgTime, {}};
  // A key taken by PreTranslateMessage, as an accelerator is, produces no characters either.
  bool eaten = pumpInput(m);
  if (!eaten && vk == VK_F1 && !alt && fromHandle(h)) {
    // F1 asks the focus window for help; unhandled, WM_HELP goes on to the parents.
    HELPINFO hi{sizeof(HELPINFO), HELPINFO_WINDOW, k->id, h, 0, {g_msgPos.x(), g_msgPos.y()}};
    callWndProc(k, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
  }
  if (!eaten) {
    for (char16_t ch : chars) {
      // The key-down handler or an earlier character may have closed the window.
      if (!fromHandle(h)) break;
      MSG c{h, charMsg, ch, lp, g_msgTime, {}};
      pumpInput(c);
    }
  }
  // An ignored key event would be offered to the parent widget and become a second message there.
  e->accept();
  return true;
}

// The window whose right-button press ran a pop-up menu, until the next press.
KWindow* g_rightPressRanMenu = nullptr;

WPARAM mouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  WPARAM w = 0;
  if (b & Qt::LeftButton) w |= MK_LBUTTON;
  if (b & Qt::RightButton) w |= MK_RBUTTON;
  if (b & Qt::MiddleButton) w |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) w |= MK_SHIFT;
  if (m & Qt::ControlModifier) w |= MK_CONTROL;
  return w;
}

// The window the last press went to, and when. Windows makes a double click of two clicks on
// one window only; Qt makes one of two clicks on one top-level window and gives the widget
// under the second the double click in place of its press, also when the first went elsewhere
// (to the grid whose click showed a cell editor there).
HWND g_lastPressed = nullptr;
QElapsedTimer g_sinceLastPress;

// Tells whether the press before went to another window recently enough for Qt to have paired the
// two. routeMouse then treats the double click as a plain press. The handles are only compared.
bool secondClickOfAnother(KWindow* k) {
  return g_lastPressed && g_lastPressed != toHandle(k) && g_sinceLastPress.isValid() &&
         g_sinceLastPress.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// Turns a mouse event into its message, asks for the cursor first where Windows would, and sends
// it with the position in the window's own coordinates. False leaves the event to Qt.
bool routeMouse(KWindow* k, QWidget* self, QMouseEvent* e, bool viewport) {
  UINT msg = 0;
  Qt::MouseButton b = e->button();
  bool press = e->type() == QEvent::MouseButtonPress;
  if (e->type() == QEvent::MouseButtonDblClick && secondClickOfAnother(k)) press = true;
  switch (press ? QEvent::MouseButtonPress : e->type()) {
    case QEvent::MouseButtonPress:
      msg = b == Qt::LeftButton ? WM_LBUTTONDOWN : b == Qt::RightButton ? WM_RBUTTONDOWN
            : b == Qt::MiddleButton ? WM_MBUTTONDOWN : 0;
      break;
    case QEvent::MouseButtonRelease:
      msg = b == Qt::LeftButton ? WM_LBUTTONUP : b == Qt::RightButton ? WM_RBUTTONUP
            : b == Qt::MiddleButton ? WM_MBUTTONUP : 0;
      break;
    case QEvent::MouseButtonDblClick:
      msg = b == Qt::LeftButton ? WM_LBUTTONDBLCLK : b == Qt::RightButton ? WM_RBUTTONDBLCLK
            : b == Qt::MiddleButton ? WM_MBUTTONDBLCLK : 0;
      break;
    case QEvent::MouseMove:
      msg = WM_MOUSEMOVE;
      break;
    default:
      return false;
  }
  // Buttons beyond left, right and middle have no message here.
  if (!msg) return false;
  if (press) {
    g_lastPressed = toHandle(k);
    g_sinceLastPress.start();
  }
  // The widget's own handling behind the press is that of a press, too.
  std::optional<QMouseEvent> pressEvent;
  // Qt looks at the original event for acceptance, while e may be exchanged below for a press made
  // in its place. The optional keeps that one alive until the function ends.
  QMouseEvent* const delivered = e;
  if (press && e->type() == QEvent::MouseButtonDblClick) {
    pressEvent.emplace(QEvent::MouseButtonPress, e->position(), e->scenePosition(), e->globalPosition(), e->button(),
                       e->buttons(), e->modifiers());
    e = &*pressEvent;
  }
  if (!self->isEnabled()) {
    // A disabled child: Qt passes the input on to the parent, as Windows does. Over a disabled
    // top-level window the input is lost; the window only hears of it as WM_SETCURSOR with HTERROR.
    if (!self->isWindow()) return false;
    delivered->accept();
    // Only moves and presses are told to the window; other input is swallowed without a word.
    if (msg != WM_MOUSEMOVE && !press) return true;
    g_cursorWidget = self;
    HWND h = toHandle(k);
    callWndProc(k, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(static_cast<WORD>(HTERROR), msg));
    if (fromHandle(h)) showCursor();
    return true;
  }
  noteInput(e->modifiers(), e->buttons());
  g_keyDown[VK_LBUTTON] = e->buttons() & Qt::LeftButton;
  g_keyDown[VK_RBUTTON] = e->buttons() & Qt::RightButton;
  QPoint p = e->position().toPoint();
  if (viewport) {
    // The event's position is relative to the viewport, the message's to the window.
    if (auto* sa = qobject_cast<QAbstractScrollArea*>(self)) p = sa->viewport()->mapTo(self, p);
  }
  if (msg == WM_MOUSEMOVE || press) {
    HWND h = toHandle(k);
    askCursor(k, viewport ? static_cast<QAbstractScrollArea*>(self)->viewport() : self, msg);
    // The handler of WM_SETCURSOR destroyed the window, so the event ends here as handled.
    if (!fromHandle(h)) return true;
  }
  // Pushed only after the cursor was asked for, so the default handling of WM_SETCURSOR does not
  // find this event.
  CtxPush ctx(k, self, e, viewport, msg);
  MSG m{toHandle(k), msg, mouseKeys(e->buttons(), e->modifiers()), MAKELPARAM(p.x(), p.y()), g_msgTime, {}};
  if (msg == WM_MOUSEMOVE) {
    // Moves go straight to the window; PreTranslateMessage does not see them.
    callWndProc(k, m.message, m.wParam, m.lParam);
  } else if (msg == WM_RBUTTONDOWN) {
    // A window that shows its menu on the press: the context menu Qt derives from the press
    // must not follow.
    const unsigned loops = popupMenuLoops();
    g_rightPressRanMenu = nullptr;
    pumpInput(m);
    // The counter differs if a menu ran during the press. The window may be gone by now, but the
    // pointer is only compared later and not followed.
    if (popupMenuLoops() != loops) g_rightPressRanMenu = k;
  } else {
    // A right-button release keeps the mark, as the context menu event may still be to come.
    if (msg != WM_RBUTTONUP) g_rightPressRanMenu = nullptr;
    pumpInput(m);
  }
  delivered->accept();
  return true;
}

KWindow* g_popupKept = nullptr;  // the window whose focus a pop-up only borrowed

// Turns Qt's focus events into WM_KILLFOCUS and WM_SETFOCUS, leaving out changes that Windows
// would not report. False lets the widget handle the event by itself, without a message.
bool routeFocus(KWindow* k, QWidget* self, QFocusEvent* fe) {
  // Pop-up menus and a combo's own list do not take the focus away in Windows.
  QWidget* active = QApplication::activeWindow();
  bool popupActive = QApplication::activePopupWidget() || (active && active->windowType() == Qt::Popup);
  if (fe->type() == QEvent::FocusOut && (fe->reason() == Qt::PopupFocusReason || popupActive)) {
    // The loss is hidden from the window, and so must be the return. The FocusIn branch below
    // recognises it by this mark and clears it.
    g_popupKept = k;
    return false;
  }
  if (fe->type() == QEvent::FocusIn && (fe->reason() == Qt::PopupFocusReason || g_popupKept == k)) {
    g_popupKept = nullptr;
    return false;
  }
  g_popupKept = nullptr;
  HWND h = toHandle(k);
  if (fe->type() == QEvent::FocusOut) {
    KWindow* nf = windowOfWidget(QApplication::focusWidget());
    // The focus only moved to another widget inside the same window.
    if (nf == k) return false;
    g_lastKilled = k;
    CtxPush ctx(k, self, fe, false, WM_KILLFOCUS);
    callWndProc(k, WM_KILLFOCUS, reinterpret_cast<WPARAM>(nf ? toHandle(nf) : nullptr), 0);
    // If the handler did not call the default, the widget still needs its event, or its caret and
    // focus state would be wrong.
    if (!ctx.ctx.done && fromHandle(h)) {
      auto* host = dynamic_cast<LayerHost*>(self);
      if (host) host->callNative(fe, false);  // keep the widget's own state right
    }
    return true;
  }
  // Going through fromHandle drops a window that has ended since. If the focus returns to the very
  // window that lost it, no other is named.
  KWindow* old = fromHandle(toHandle(g_lastKilled));
  if (old == k) old = nullptr;
  CtxPush ctx(k, self, fe, false, WM_SETFOCUS);
  callWndProc(k, WM_SETFOCUS, reinterpret_cast<WPARAM>(old ? toHandle(old) : nullptr), 0);
  if (!ctx.ctx.done && fromHandle(h)) {
    auto* host = dynamic_cast<LayerHost*>(self);
    if (host) host->callNative(fe, false);
  }
  return true;
}

// The paints now running, innermost last. currentPaint finds a window's session in it, and
// widgetInUse keeps their widgets from being deleted at once.
std::vector<PaintSession*> g_paints;

// The paint covered what it repainted of the invalidated area; what GetDC drew elsewhere
// stays on top, as it stays on the screen in Windows.
void showOverlay(KWindow* k, PaintSession& s, const QRegion& painted) {
  // The overlay and the invalid region are in the widget's coordinates, the painted region in
  // those of the target, which may be the viewport; off leads from one to the other.
  QPoint off = s.target == k->widget ? QPoint() : s.target->pos();
  QRegion client = painted.translated(off);
  if (k->overlay.isNull()) {
    k->invalid -= client;
    return;
  }
  // Only what the program invalidated and this paint covered loses its overlay. An area repainted
  // merely because it came into view was not invalidated and keeps what GetDC drew.
  QRegion covered = k->invalid.intersected(client);
  k->invalid -= client;
  if (!covered.isEmpty()) {
    QPainter clear(&k->overlay);
    clear.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRect& r : covered) clear.fillRect(r, Qt::transparent);
  }
  // Nothing of the overlay is left, so the image is dropped and later paints take the short way
  // above.
  if (QRegion(k->overlay.rect()).subtracted(covered).isEmpty()) {
    k->overlay = QImage();
    return;
  }
  QPainter* p = s.get();
  if (!p || !p->isActive()) return;
  p->save();
  // The window's handler may have left its own origin, clipping or opacity on the painter.
  p->resetTransform();
  p->setClipRegion(painted);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setOpacity(1.0);
  p->drawImage(-off, k->overlay);
  p->restore();
}

bool routePaint(KWindow* k, QWidget* self, QPaintEvent* pe, bool viewport) {
  // Plain windows and dialogs are painted by their handlers, background included; a control's
  // widget paints itself, and its own background with it.
  bool plain = k->kind == Kind::Generic || k->kind == Kind::Dialog;
  if (viewport && !plain) {
    // A control paints its viewport itself; what GetDC drew goes on top.
    auto* host = dynamic_cast<LayerHost*>(self);
    QWidget* vp = static_cast<QAbstractScrollArea*>(self)->viewport();
    if (k->overlay.isNull() || !host) {
      k->invalid -= pe->region().translated(vp->pos());
      return false;
    }
    // The widget's own painting runs first, so that the overlay lands on top. No WM_PAINT is sent
    // in this branch.
    host->callNative(pe, true);
    PaintSession s{k, vp, nullptr, pe->rect()};
    showOverlay(k, s, pe->region());
    return true;
  }
  QWidget* target = self;
  if (viewport) target = static_cast<QAbstractScrollArea*>(self)->viewport();
  PaintSession s{k, target, nullptr, pe->rect()};
  // From here until the function returns, drawing for this window can find the session and share
  // its painter.
  g_paints.push_back(&s);
  struct Pop {
    ~Pop() { g_paints.pop_back(); }
  } pop;
  CtxPush ctx(k, self, pe, viewport, WM_PAINT);
  HWND h = toHandle(k);
  if (plain) {
    std::unique_ptr<CDC> dc(new CDC);
    // A device context just for the background, on the session's painter; it is freed before
    // WM_PAINT goes out.
    adoptDc(dc.get(), newDcState(s.get(), false, target, k));
    s.erased = callWndProc(k, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc->m_hDC), 0) != 0;
    // Without a window there is nothing left to paint, and the event counts as done.
    if (!fromHandle(h)) return true;
  }
  callWndProc(k, WM_PAINT, 0, 0);
  if (fromHandle(h)) showOverlay(k, s, pe->region());
  return true;
}

}  // namespace

namespace afx {

QPainter* PaintSession::get() {
  // Made only when something draws with it: a control opens a painter of its own in its paint
  // code, and Qt allows one active painter on a widget at a time.
  if (!painter) painter = new QPainter(target);
  return painter;
}
PaintSession::~PaintSession() { delete painter; }

// Adds what was drawn outside a paint to the window's overlay, which showOverlay lays over later
// paints. Qt does not keep such drawing by itself.
void addOverlay(KWindow* k, const QImage& drawn) {
  QWidget* w = k->widget;
  if (!w || drawn.isNull()) return;
  // The window has a new size or no overlay yet: a transparent image of the right size takes over
  // the old content from the top left corner.
  if (k->overlay.size() != w->size()) {
    QImage n(w->size(), QImage::Format_ARGB32_Premultiplied);
    n.fill(Qt::transparent);
    if (!k->overlay.isNull()) QPainter(&n).drawImage(0, 0, k->overlay);
    k->overlay = std::move(n);
  }
  QPainter(&k->overlay).drawImage(0, 0, drawn);
  w->update();
  if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) sa->viewport()->update();
}

// Shows a key press to the application's message filter without sending it to any window. True
// means that the filter took it, and the caller should not act on the key.
bool offerMessageFilter(int code, HWND hwnd, QKeyEvent* e) {
  CWinApp* app = AfxGetApp();
  UINT vk = vkFromQt(e);
  if (!app || !vk) return false;
  noteInput(e->modifiers(), QApplication::mouseButtons());
  bool alt = (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier);
  MSG m{hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | (alt ? (1 << 29) : 0), g_msgTime, {g_msgPos.x(), g_msgPos.y()}};
  return app->ProcessMessageFilter(code, &m) != FALSE;
}

PaintSession* currentPaint(KWindow* k) {
  for (auto it = g_paints.rbegin(); it != g_paints.rend(); ++it)
    if ((*it)->k == k) return *it;
  return nullptr;
}

// The entry for Qt events of the layer's widgets. True means the event is dealt with and result is
// the answer for Qt; false means the widget goes on as usual. For a scroll area it is called for
// the area and, with viewport set, for its viewport, so each case takes just one of the two.
bool routeEvent(QWidget* self, LayerHost* host, QEvent* e, bool viewport, bool& result) {
  KWindow* k = host->kw;
  // While a window is being destroyed its widget's events get no messages any more.
  if (!k || k->destroying) return false;
  result = true;
  if (holdForEndingMenuLoop(viewport ? static_cast<QAbstractScrollArea*>(self)->viewport() : self, e)) return true;
  switch (e->type()) {
    case QEvent::KeyPress:
      if (viewport) return false;
      return routeKey(k, self, static_cast<QKeyEvent*>(e), true);
    case QEvent::KeyRelease:
      if (viewport) return false;
      return routeKey(k, self, static_cast<QKeyEvent*>(e), false);
    case QEvent::ShortcutOverride: {
      // A key of the program's accelerators comes as a key press, as in Windows, to the chain
      // that translates it: no shortcut of Qt's own (a sub-window's Close, a mnemonic) takes it.
      if (viewport) return false;
      // Only the main window's frames translate them; a dialog of its own keeps its keys.
      CWnd* main = AfxGetMainWnd();
      QWidget* mainWidget = main ? main->GetQWidget() : nullptr;
      if (!mainWidget || self->window() != mainWidget->window()) return false;
      auto* ke = static_cast<QKeyEvent*>(e);
      const Qt::KeyboardModifiers mods = ke->modifiers();
      const UINT vk = vkFromQt(ke);
      if (!vk || !isLoadedAccelerator(vk, mods & Qt::ControlModifier, mods & Qt::ShiftModifier, mods & Qt::AltModifier))
        return false;
      // Accepting a ShortcutOverride makes Qt send the key as an ordinary key press instead of
      // firing a shortcut.
      e->accept();
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      bool scroll = qobject_cast<QAbstractScrollArea*>(self) != nullptr;
      if (scroll && !viewport) return false;  // the scroll bars and header handle their own
      if (routeMouse(k, self, static_cast<QMouseEvent*>(e), viewport)) return true;
      result = false;
      return false;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(e);
      noteInput(we->modifiers(), we->buttons());
      // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages.
      QPoint g = we->globalPosition().toPoint();
      // The widget scrolls by itself when the message reaches the default handling with this event
      // on the stack.
      CtxPush ctx(k, self, e, viewport, WM_MOUSEWHEEL);
      callWndProc(k, WM_MOUSEWHEEL,
                  MAKEWPARAM(mouseKeys(we->buttons(), we->modifiers()), static_cast<SHORT>(we->angleDelta().y())),
                  MAKELPARAM(g.x(), g.y()));
      return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      if (viewport) return false;
      return routeFocus(k, self, static_cast<QFocusEvent*>(e));
    case QEvent::WindowActivate:
      // An MDI frame activated with no focus inside gives it to its active child, as Windows'
      // frame does; Qt would give it to the first widget of the tab chain, and with it the
      // activation to whichever child holds that widget.
      if (auto* mdi = DYNAMIC_DOWNCAST(CMDIFrameWnd, k->wnd); mdi && !viewport) {
        QWidget* focus = QApplication::focusWidget();
        CMDIChildWnd* child = mdi->MDIGetActive();
        if (child && (!focus || focus->window() != self->window())) {
          CView* view = child->GetActiveView();
          CWnd* target = view && view->GetSafeHwnd() ? static_cast<CWnd*>(view) : child;
          if (target->IsWindowVisible()) target->SetFocus();
        }
      }
      return false;
    case QEvent::Paint:
      return routePaint(k, self, static_cast<QPaintEvent*>(e), viewport);
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(e);
      if (viewport && !qobject_cast<QAbstractScrollArea*>(self)) return false;
      if (ce->reason() == QContextMenuEvent::Mouse && g_rightPressRanMenu == k) {
        // In Windows the menu loop took the button's release, from which WM_CONTEXTMENU comes.
        g_rightPressRanMenu = nullptr;
        ce->accept();
        return true;
      }
      // A position of -1, -1 is Windows' sign that the keyboard asked for the menu.
      QPoint g = ce->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : ce->globalPos();
      {
        CtxPush ctx(k, self, e, viewport, WM_CONTEXTMENU);
        callWndProc(k, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(toHandle(k)), MAKELPARAM(g.x(), g.y()));
      }
      // The window chain has passed it up as far as it goes: Qt must not offer it to the parents again.
      ce->accept();
      result = true;
      return true;
    }
    case QEvent::Resize:
    case QEvent::Move:
      // False afterwards, so the widget still handles its own move or resize.
      if (!viewport) notifyGeometry(k);
      return false;
    case QEvent::Close:
      if (viewport) return false;
      // Refused towards Qt, which would otherwise hide the window by itself. WM_CLOSE decides: its
      // default handling destroys the window, and a handler may keep it open.
      e->ignore();
      callWndProc(k, WM_CLOSE, 0, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace afx

namespace {
bool Dispatcher::event(QEvent* e) {
  if (e->type() != PostedType) return QObject::event(e);
  MSG m = static_cast<Posted*>(e)->msg;
  // The window ended between posting and delivery, so the message is dropped.
  if (!fromHandle(m.hwnd)) return true;
  pumpInput(m);
  return true;
}
}  // namespace

// ================================================================ CCmdTarget
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root of the chain of message maps: no entries and no base, where FindEntry stops.
  static const AFX_MSGMAP_ENTRY entries[] = {{AfxEntry_end, 0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the class's own map first and then those of its bases, so an entry in a derived class
// hides one for the same message further down. Within a map the first match counts.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT kind, UINT message,
                                              int code, UINT id) {
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->kind != AfxEntry_end; ++e) {
      if (e->kind != kind) continue;
      switch (kind) {
        case AfxEntry_message:
          if (e->nMessage == message) return e;
          break;
        case AfxEntry_registered:
          // The number of a registered message is known only at run time, so the entry holds a
          // pointer to it.
          if (*e->pRegistered == message) return e;
          break;
        case AfxEntry_command:
        case AfxEntry_notify:
          // An entry covers a range of ids; for a single one both ends are the same.
          if (e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
          break;
        case AfxEntry_reflect:
          if (e->nMessage == message && e->nCode == code) return e;
          break;
        default:
          break;
      }
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), AfxEntry_command, WM_COMMAND, nCode, nID);
  if (!e) return FALSE;
  // With handler information the caller only asks whether a handler exists; none is run.
  if (pHandlerInfo) return TRUE;
  LRESULT r = 0;
  AFX_CALL c{WM_COMMAND, 0, 0, &r, nID, nCode, pExtra};
  return e->pfn(this, c);
}

// The wait cursor counts its users; the last one gives back the cursor from before the first.
void CCmdTarget::BeginWaitCursor() { doWaitCursor(1); }
void CCmdTarget::EndWaitCursor() { doWaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { doWaitCursor(0); }
CWaitCursor::CWaitCursor() { doWaitCursor(1); }
CWaitCursor::~CWaitCursor() { doWaitCursor(-1); }
void CWaitCursor::Restore() { doWaitCursor(0); }

void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu) m_pMenu->EnableMenuItem(m_nID, MF_BYCOMMAND | (bOn ? MF_ENABLED : MF_GRAYED));
  else if (m_pOther) m_pOther->EnableWindow(bOn);
  // Tells DoUpdate that the handler decided the state itself.
  m_bEnableChanged = TRUE;
}
void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) m_pMenu->CheckMenuItem(m_nID, MF_BYCOMMAND | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  else if (m_pOther) m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}
void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }
void CCmdUI::SetText(LPCTSTR text) {
  if (m_pMenu) m_pMenu->ModifyMenu(m_nID, MF_BYCOMMAND | MF_STRING, m_nID, text);
  else if (m_pOther) m_pOther->SetWindowText(text);
}
// Lets the target's update handler set the state of one item. If there is none and the caller
// wants it, the item is enabled just when the target has a handler for the command.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || !target) return TRUE;
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
    // The pointer only has to be non-null to make OnCmdMsg ask instead of run; it is not followed
    // there.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, reinterpret_cast<void*>(1)));
  }
  return handled;
}

// ================================================================ CWnd
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
  const void* volatile self = this;
  (void)self;
  if (m_hWnd) {
    KWindow* k = fromHandle(m_hWnd);
    if (k && k->wnd == this) {
      // DestroyWindow is already at work on this window, so the object only unlinks itself.
      if (k->destroying) {
        k->wnd = nullptr;
      } else {
        DestroyWindow();
        // If the window outlived the call, it must not keep a pointer to this object.
        if (KWindow* k2 = fromHandle(m_hWnd)) k2->wnd = nullptr;
      }
    }
    m_hWnd = nullptr;
  }
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  KWindow* k = fromHandle(hWnd);
  return k ? k->wnd : nullptr;
}
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  KWindow* k = fromHandle(hWnd);
  // An object the layer made itself does not count; only those of the program are permanent.
  return k && !k->ownsWnd ? k->wnd : nullptr;
}
CWnd* CWnd::FromQWidget(const QWidget* w) {
  KWindow* k = windowOfWidget(w);
  return k ? k->wnd : nullptr;
}
QWidget* CWnd::GetQWidget() const {
  KWindow* k = fromHandle(GetSafeHwnd());
  return k ? k->widget : nullptr;
}
CWnd* CWnd::GetFocus() { return FromQWidget(QApplication::focusWidget()); }
CWnd* CWnd::GetActiveWindow() { return FromQWidget(QApplication::activeWindow()); }
CWnd* CWnd::GetCapture() { return FromQWidget(QWidget::mouseGrabber()); }
CWnd* CWnd::WindowFromPoint(POINT p) { return FromQWidget(QApplication::widgetAt(p.x, p.y)); }
CWnd* CWnd::GetDesktopWindow() { return nullptr; }

// Puts this object in the place of the window's present one. It fails for an unknown window or if
// this object already has one.
BOOL CWnd::Attach(HWND hWnd) {
  KWindow* k = fromHandle(hWnd);
  if (!k || m_hWnd) return FALSE;
  CWnd* old = k->wnd;
  bool owned = k->ownsWnd;
  // The old object loses its handle before it is deleted below; its destructor would otherwise
  // destroy the window.
  if (old && old != this) old->m_hWnd = nullptr;
  k->wnd = this;
  k->ownsWnd = false;
  m_hWnd = hWnd;
  if (owned && old && old != this) delete old;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  KWindow* k = fromHandle(h);
  if (k && k->wnd == this) {
    // The window stays; the layer gives it an object of its own again.
    k->wnd = makeDefaultObject(k->kind);
    k->wnd->m_hWnd = h;
    k->ownsWnd = true;
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  // Called once the object is in place, so an override can already use the window.
  PreSubclassWindow();
  return TRUE;
}
HWND CWnd::UnsubclassWindow() { return Detach(); }

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  HWND h = ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID));
  if (!h) return FALSE;
  return SubclassWindow(h);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

void CWnd::OnNcDestroy() {
  KWindow* k = fromHandle(m_hWnd);
  if (k && k->wnd == this) {
    k->wnd = nullptr;
  }
  m_hWnd = nullptr;
  // Comes last, with the handle already cleared: an override may delete this object, so no member
  // may be touched afterwards.
  PostNcDestroy();
}

BOOL CWnd::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT nID, void*) {
  return CreateEx(0, cls, name, style, rect, parent, nID, nullptr);
}

BOOL CWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, int x, int y, int w, int h,
                    HWND parent, HMENU idOrMenu, LPVOID lp) {
  CWnd* p = CWnd::FromHandle(parent);
  return CreateEx(ex, cls, name, style, CRect(x, y, x + w, y + h), p,
                  static_cast<UINT>(reinterpret_cast<UINT_PTR>(idOrMenu)), lp);
}

BOOL CWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent,
                    UINT nID, LPVOID lpParam) {
  // An object stands for one window at a time. Creation then runs through PreCreateWindow, the
  // window itself, WM_CREATE, the first geometry messages and the showing; a handler may end the
  // window at several of these steps, which is why the handle is checked so often.
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs{lpParam, nullptr, nullptr, parent ? parent->GetSafeHwnd() : nullptr,
                  static_cast<int>(rect.bottom - rect.top), static_cast<int>(rect.right - rect.left),
                  static_cast<int>(rect.top), static_cast<int>(rect.left), static_cast<LONG>(style), name, cls, ex};
  // An override may change class, style, size or place in cs, and the window is made from cs and
  // not from the arguments. FALSE gives up before anything exists.
  if (!PreCreateWindow(cs)) return FALSE;
  KWindow* pk = parent ? fromHandle(parent->GetSafeHwnd()) : nullptr;
  if ((cs.style & WS_CHILD) && !pk) return FALSE;
  KWindow* k = createWindow(this, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.dwExStyle,
                            QRect(cs.x, cs.y, cs.cx, cs.cy), pk, static_cast<int>(nID));
  if (!k) return FALSE;
  // A resource number in place of a name cannot be a key of ownClasses.
  if (cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass)) {
    std::lock_guard<std::mutex> g(g_ownClassLock);
    auto it = ownClasses().find(cs.lpszClass);
    if (it != ownClasses().end()) {
      k->ownClass = true;
      k->classCursor = it->second;
    }
  }
  HWND h = toHandle(k);
  // -1 from WM_CREATE refuses the window, which is then taken down again.
  if (callWndProc(k, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (fromHandle(h)) ::DestroyWindow(h);
    return FALSE;
  }
  if (!fromHandle(h)) return FALSE;
  notifyGeometry(k);
  // Shown only now, when the children made in WM_CREATE are there and the window knows its size.
  if (fromHandle(h) && (style & WS_VISIBLE)) k->widget->show();
  return fromHandle(h) != nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(GetSafeHwnd(), message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(GetSafeHwnd(), message, wParam, lParam);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
  CWnd* w = GetDlgItem(nID);
  return w ? w->SendMessage(message, wParam, lParam) : 0;
}
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
  // Each next sibling is looked up only after the present child has handled the message and, if
  // wanted, its own children too.
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
    c->SendMessage(message, wParam, lParam);
    if (bDeep) c->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  // Only a message that no map entry took goes on to the default handling.
  if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
  return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  KWindow* k = fromHandle(m_hWnd);
  if (!k || !k->native) return 0;
  return k->native->proc(k, message, wParam, lParam);
}

// The control that a message to its parent is about, or null if there is none. The place differs:
// lParam is the handle itself, or points to a structure that holds it.
static HWND reflectTarget(UINT message, WPARAM wParam, LPARAM lParam, const CWnd* parent) {
  switch (message) {
    case WM_COMMAND:
      return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
      return reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM:
      // A menu item's hwndItem is the menu: nothing to reflect to.
      if (reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->CtlType == ODT_MENU) return nullptr;
      return reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
      if (mi->CtlType == ODT_MENU) return nullptr;
      // WM_MEASUREITEM names the control just by its id.
      CWnd* c = parent->GetDlgItem(static_cast<int>(mi->CtlID));
      return c ? c->m_hWnd : nullptr;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<HWND>(lParam);
    default:
      return nullptr;
  }
}

static BOOL reflectToChild(const CWnd* parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  HWND h = reflectTarget(message, wParam, lParam, parent);
  // A message about the parent itself must not come back to it as if from a child.
  if (!h || h == parent->m_hWnd) return FALSE;
  CWnd* child = CWnd::FromHandle(h);
  if (!child) return FALSE;
  return child->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  // Works only inside a handler, as it passes on the message on top of the stack.
  if (t_msgStack.empty()) return FALSE;
  const MSG& m = t_msgStack.back().msg;
  CWnd* child = CWnd::FromHandle(hWndChild);
  if (!child) return FALSE;
  return child->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks for a reflect entry in this control's own map for a message that was sent to its parent.
// False lets the parent handle it.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  UINT search = message;
  int code = 0;
  if (message == WM_COMMAND) {
    code = HIWORD(wParam);
  } else if (message == WM_NOTIFY) {
    code = static_cast<int>(reinterpret_cast<NMHDR*>(lParam)->code);
  } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    // All colour messages share one map entry. Their consecutive numbers give the kind of control
    // as the distance from WM_CTLCOLORMSGBOX, so that one itself gives 0.
    search = WM_CTLCOLOR;
  }
  const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), AfxEntry_reflect, search, code, 0);
  if (!e) return FALSE;
  LRESULT r = 0;
  AFX_CALL c{message, wParam, lParam, &r, static_cast<UINT>(GetDlgCtrlID()),
             search == WM_CTLCOLOR ? static_cast<int>(message - WM_CTLCOLORMSGBOX) : code, nullptr};
  BOOL done = e->pfn(this, c);
  // The caller's result stays as it was when the handler declined.
  if (done && pResult) *pResult = r;
  return done;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  if (message == WM_COMMAND) {
    // Commands and notifications have ways of their own, since they are looked up by id and code
    // and are offered to the child first.
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr || !OnNotify(wParam, lParam, &r)) return FALSE;
    if (pResult) *pResult = r;
    return TRUE;
  }
  UINT search = message;
  int code = 0;
  // The range from 0xC000 to 0xFFFF is where RegisterWindowMessage takes its numbers.
  UINT kind = message >= 0xC000 && message <= 0xFFFF ? AfxEntry_registered : AfxEntry_message;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    search = WM_CTLCOLOR;
    code = static_cast<int>(message - WM_CTLCOLORMSGBOX);
  }
  const AFX_MSGMAP* map = GetMessageMap();
  const AFX_MSGMAP_ENTRY* e = FindEntry(map, kind, search, 0, 0);
  // A number in that range may also stand in the map as an ordinary message.
  if (!e && kind == AfxEntry_registered) e = FindEntry(map, AfxEntry_message, message, 0, 0);
  if (!e) {
    // Owner draw, colours and scroll bars go to the child first, as MFC does by default.
    switch (message) {
      case WM_DRAWITEM:
      case WM_MEASUREITEM:
      case WM_HSCROLL:
      case WM_VSCROLL:
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC:
        if (reflectToChild(this, message, wParam, lParam, &r)) {
          if (pResult) *pResult = r;
          return TRUE;
        }
        break;
      default:
        break;
    }
    return FALSE;
  }
  AFX_CALL c{message, wParam, lParam, &r, 0, code, nullptr};
  // A handler that returns FALSE has declined, and the default handling follows.
  if (!e->pfn(this, c)) return FALSE;
  if (pResult) *pResult = r;
  return TRUE;
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  const MSG* m = GetCurrentMessage();
  LRESULT r = 0;
  // Gives the control its say with the message now being handled; without an answer from it the
  // default brush applies.
  if (m && pWnd && pWnd != this && reflectToChild(this, m->message, m->wParam, m->lParam, &r))
    return reinterpret_cast<HBRUSH>(r);
  return reinterpret_cast<HBRUSH>(Default());
}

namespace {
// Records only whether the update handler disabled the command.
class TestCmdUI : public CCmdUI {
 public:
  // Starts as enabled, so a command without an update handler, or with one that does not touch the
  // state, is carried out.
  BOOL enabled = TRUE;
  void Enable(BOOL on) override {
    enabled = on;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCTSTR) override {}
};
}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hCtl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (!hCtl) {
    // A menu or accelerator command: its handler may have disabled it since the menu or
    // toolbar was last updated, and a disabled command is not carried out.
    if (nID != 0) {
      TestCmdUI state;
      state.m_nID = nID;
      OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
      // TRUE means handled: a disabled command ends here and is not offered elsewhere.
      if (!state.enabled) return TRUE;
    }
    // A command from an accelerator may carry another code in the high word; its handlers are all
    // found under CN_COMMAND.
    nCode = CN_COMMAND;
  } else {
    if (hCtl == m_hWnd) return FALSE;
    LRESULT r = 0;
    // The control may handle its own notification, and then the parent's map is not searched.
    if (reflectToChild(this, WM_COMMAND, wParam, lParam, &r)) return TRUE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  // As with commands, the control comes before its parent. Only then is the parent's map searched
  // by code and id.
  if (reflectToChild(this, WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
  const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), AfxEntry_notify, WM_NOTIFY,
                                        static_cast<int>(hdr->code), static_cast<UINT>(hdr->idFrom));
  if (!e) return FALSE;
  LRESULT r = 0;
  AFX_CALL c{WM_NOTIFY, wParam, lParam, pResult ? pResult : &r, static_cast<UINT>(hdr->idFrom),
             static_cast<int>(hdr->code), nullptr};
  return e->pfn(this, c);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  HWND target = pMsg->hwnd;
  for (KWindow* k = fromHandle(target); k;) {
    // Handle, kind and parent are taken before the call, since PreTranslateMessage may destroy the
    // window that k points to.
    HWND h = toHandle(k);
    bool top = isTopLevel(k);
    KWindow* next = k->parent;
    if (k->wnd && k->wnd->PreTranslateMessage(pMsg)) return TRUE;
    if (!fromHandle(target)) return TRUE;  // the target went away
    // The walk ends with the stop window, with a top-level window, or where a window of the chain
    // has gone. The owner of a top-level window is not asked.
    if (h == hWndStop || top || !fromHandle(h)) break;
    k = next;
  }
  return FALSE;
}

LRESULT CWnd::Default() {
  if (t_msgStack.empty()) return 0;
  // A copy, because messages sent by the default handling grow the stack and may move its
  // contents.
  const MSG m = t_msgStack.back().msg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* CWnd::GetCurrentMessage() {
  // The pointer is good only while the stack stays as it is; a handler that sends other messages
  // should take a copy first.
  return t_msgStack.empty() ? nullptr : &t_msgStack.back().msg;
}

// ---- relations ----
int CWnd::GetDlgCtrlID() const {
  KWindow* k = fromHandle(GetSafeHwnd());
  return k ? k->id : 0;
}
int CWnd::SetDlgCtrlID(int nID) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return 0;
  int old = k->id;
  k->id = nID;
  return old;
}

static std::vector<KWindow*> childWindows(KWindow* k) {
  // The windows whose parent is k, in the order of Qt's child lists, without those being
  // destroyed. The result is a list of its own, so callers may go through it while windows come
  // and go, but must check each one they use after a handler ran.
  std::vector<KWindow*> out;
  if (!k || !k->widget) return out;
  std::function<void(QObject*)> scan = [&](QObject* o) {
    for (QObject* c : o->children()) {
      auto* w = qobject_cast<QWidget*>(c);
      if (!w) continue;
      auto* h = dynamic_cast<LayerHost*>(w);
      if (h && h->kw) {
        if (h->kw->parent == k && !h->kw->destroying) out.push_back(h->kw);
      } else if (!w->isWindow()) {
        scan(w);  // the inner widgets of a Qt control may carry windows (a scroll area's viewport)
      }
    }
  };
  scan(k->widget);
  return out;
}

CWnd* CWnd::GetDlgItem(int nID) const {
  HWND h = ::GetDlgItem(GetSafeHwnd(), nID);
  return h ? CWnd::FromHandle(h) : nullptr;
}
CWnd* CWnd::GetParent() const {
  KWindow* k = fromHandle(GetSafeHwnd());
  return k && k->parent ? k->parent->wnd : nullptr;
}
CWnd* CWnd::SetParent(CWnd* p) {
  KWindow* k = fromHandle(GetSafeHwnd());
  KWindow* pk = p ? fromHandle(p->GetSafeHwnd()) : nullptr;
  if (!k) return nullptr;
  CWnd* old = k->parent ? k->parent->wnd : nullptr;
  k->parent = pk;
  // Read before the change, since QWidget::setParent hides the widget.
  bool vis = !k->widget->isHidden();
  if (pk && (k->style & WS_CHILD)) k->widget->setParent(pk->widget);
  if (vis) k->widget->show();
  return old;
}
CWnd* CWnd::GetOwner() const {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return nullptr;
  // An owner set by SetOwner comes first; without one the parent counts.
  if (k->owner) return k->owner->wnd;
  return GetParent();
}
void CWnd::SetOwner(CWnd* o) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (k) k->owner = o ? fromHandle(o->GetSafeHwnd()) : nullptr;
}
CWnd* CWnd::GetTopLevelParent() const {
  KWindow* k = fromHandle(GetSafeHwnd());
  while (k && (k->style & WS_CHILD) && k->parent) k = k->parent;
  return k ? k->wnd : nullptr;
}
CWnd* CWnd::GetParentOwner() const { return GetTopLevelParent(); }
CWnd* CWnd::GetParentOfKind(const CRuntimeClass* cls) const {
  for (CWnd* p = GetParent(); p; p = p->GetParent())
    if (p->IsKindOf(cls)) return p;
  return nullptr;
}
BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(GetSafeHwnd(), pWnd ? pWnd->GetSafeHwnd() : nullptr); }

CWnd* CWnd::GetWindow(UINT nCmd) const {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return nullptr;
  if (nCmd == GW_CHILD) {
    auto kids = childWindows(k);
    return kids.empty() ? nullptr : kids.front()->wnd;
  }
  if (nCmd == GW_OWNER) return k->owner ? k->owner->wnd : nullptr;
  if (!k->parent) return nullptr;
  auto sibs = childWindows(k->parent);
  auto it = std::find(sibs.begin(), sibs.end(), k);
  // A window that is being destroyed is not in the list and so has no neighbours.
  if (it == sibs.end()) return nullptr;
  switch (nCmd) {
    case GW_HWNDFIRST: return sibs.front()->wnd;
    case GW_HWNDLAST: return sibs.back()->wnd;
    case GW_HWNDNEXT: return it + 1 == sibs.end() ? nullptr : (*(it + 1))->wnd;
    case GW_HWNDPREV: return it == sibs.begin() ? nullptr : (*(it - 1))->wnd;
    default: return nullptr;
  }
}

// Tab order: the items in template order, entering WS_EX_CONTROLPARENT children.
static void tabStops(KWindow* k, std::vector<KWindow*>& out) {
  for (KWindow* c : childWindows(k)) {
    if (c->widget->isHidden() || !c->widget->isEnabled()) continue;
    if (c->exStyle & WS_EX_CONTROLPARENT) {
      // A container with stops inside is not a stop itself. Only if nothing was added for its
      // children does its own WS_TABSTOP count.
      size_t before = out.size();
      tabStops(c, out);
      if (out.size() == before && (c->style & WS_TABSTOP)) out.push_back(c);
    } else if (c->style & WS_TABSTOP) {
      out.push_back(c);
    }
  }
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pCtl, BOOL bPrevious) const {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return nullptr;
  std::vector<KWindow*> stops;
  tabStops(k, stops);
  if (stops.empty()) return nullptr;
  KWindow* cur = pCtl ? fromHandle(pCtl->GetSafeHwnd()) : nullptr;
  // A window inside a stop (a combo's edit) counts as the stop.
  long idx = -1;
  // Climbs from the given control until an ancestor is a stop, but not beyond the dialog.
  for (KWindow* c = cur; c && idx < 0; c = c->parent) {
    auto it = std::find(stops.begin(), stops.end(), c);
    if (it != stops.end()) idx = it - stops.begin();
    if (c == k) break;
  }
  long n = static_cast<long>(stops.size());
  long next;
  // A control that is no stop, or none given, starts at the first stop, or backwards at the last.
  if (idx < 0) next = bPrevious ? n - 1 : 0;
  else next = bPrevious ? (idx + n - 1) % n : (idx + 1) % n;
  return stops[static_cast<size_t>(next)]->wnd;
}

// A group runs from an item with WS_GROUP up to the next one, round the end of the list as in
// Windows; hidden and disabled items are passed over.
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pCtl, BOOL bPrevious) const {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return nullptr;
  KWindow* cur = pCtl ? fromHandle(pCtl->GetSafeHwnd()) : nullptr;
  // The siblings come from the control's own parent, which may be a container inside the dialog.
  std::vector<KWindow*> sibs = childWindows(cur && cur->parent ? cur->parent : k);
  if (sibs.empty()) return nullptr;
  long n = static_cast<long>(sibs.size());
  long at = cur ? static_cast<long>(std::find(sibs.begin(), sibs.end(), cur) - sibs.begin()) : 0;
  if (at >= n) at = 0;
  // Folds any index into the list, negative ones too: with five items -1 gives 4 and 5 gives 0.
  auto wrap = [n](long i) { return static_cast<size_t>((i % n + n) % n); };
  long start = at;
  // Goes back to the item that starts the group. After n steps it has been all the way round, so a
  // list without WS_GROUP is a single group.
  for (long i = 0; i < n && !(sibs[wrap(start)]->style & WS_GROUP); ++i) --start;
  std::vector<KWindow*> group;
  for (long i = 0; i < n; ++i) {
    KWindow* c = sibs[wrap(start + i)];
    // With WS_GROUP on items 0 and 3 of five, item 4 finds its start at 3. The group is 3 and 4,
    // for the next step folds round to 0, which starts another.
    if (i > 0 && (c->style & WS_GROUP)) break;
    group.push_back(c);
  }
  long m = static_cast<long>(group.size());
  long pos = static_cast<long>(std::find(group.begin(), group.end(), sibs[wrap(at)]) - group.begin());
  for (long step = 1; step < m; ++step) {
    KWindow* c = group[static_cast<size_t>(((pos + (bPrevious ? -step : step)) % m + m) % m)];
    if (!c->widget->isHidden() && ::IsWindowEnabled(toHandle(c))) return c->wnd;
  }
  // No other item of the group can be used, so the answer is the control itself.
  return sibs[wrap(at)]->wnd;
}

// ---- state ----
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(GetSafeHwnd(), bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(GetSafeHwnd()); }
BOOL CWnd::ShowWindow(int nCmdShow) {
  noteWidgetCall();
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return FALSE;
  QWidget* w = k->widget;
  BOOL was = !w->isHidden();
  switch (nCmdShow) {
    case SW_HIDE: {
      // The focus has to go to the parent while the window is still visible; afterwards Qt would
      // already have moved it.
      revertFocusFrom(k);
      if (!fromHandle(toHandle(k))) return was;
      // Asked before hiding, as the window is no longer the active one then.
      const QPointer<QWidget> owner = ownerToActivate(k);
      w->hide();
      activateOwner(owner);
      break;
    }
    case SW_SHOWMAXIMIZED:
      w->showMaximized();
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      w->showMinimized();
      break;
    default:
      w->show();
      // A top-level window also becomes active, except for the two modes that promise not to.
      // Offscreen there is no window manager to do it, so Qt is told directly.
      if (w->isWindow() && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE) {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
          QApplication::setActiveWindow(w);
        } else {
          w->raise();
          w->activateWindow();
        }
      }
      break;
  }
  notifyGeometry(k);
  return was;
}
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(GetSafeHwnd()); }
BOOL CWnd::IsZoomed() const {
  QWidget* w = GetQWidget();
  return w && w->isMaximized();
}
CWnd* CWnd::SetFocus() { return CWnd::FromHandle(::SetFocus(GetSafeHwnd())); }
CWnd* CWnd::SetActiveWindow() {
  CWnd* old = GetActiveWindow();
  if (QWidget* w = GetQWidget()) {
    w->activateWindow();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) QApplication::setActiveWindow(w->window());
  }
  return old;
}
BOOL CWnd::SetForegroundWindow() {
  SetActiveWindow();
  return TRUE;
}
void CWnd::BringWindowToTop() {
  if (QWidget* w = GetQWidget()) w->raise();
}
CWnd* CWnd::SetCapture() {
  CWnd* old = GetCapture();
  if (QWidget* w = GetQWidget()) w->grabMouse();
  return old;
}
BOOL ReleaseCapture() {
  if (QWidget* w = QWidget::mouseGrabber()) w->releaseMouse();
  return TRUE;
}

// ---- geometry ----
namespace afx {
// Windows asks a resizable window for its tracking limits before it takes a new size, so the
// answer of now bounds it, also where it takes back a limit an earlier answer set. The limits
// are the client's, as the dialogs' own asking has them. False when the window is gone.
bool askTrackingLimits(QWidget* w) {
  KWindow* k = windowOfWidget(w);
  // Only a window with a sizing frame has tracking limits; for others the answer is true and
  // nothing changes.
  if (!k || k->widget != w || !(k->style & WS_THICKFRAME)) return true;
  const QSize screen = w->screen() ? w->screen()->size() : QSize(1024, 768);
  MINMAXINFO mmi{};
  mmi.ptMaxSize = POINT{screen.width(), screen.height()};
  mmi.ptMinTrackSize = POINT{136, 39};
  mmi.ptMaxTrackSize = POINT{screen.width() + 12, screen.height() + 12};
  // Kept for comparison: only values the handler changed count as an answer.
  const MINMAXINFO given = mmi;
  HWND h = toHandle(k);
  callWndProc(k, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  if (!fromHandle(h)) return false;
  // The untouched default sets no limit; it takes back only one an answer set (dialogs take
  // theirs only from answers), not a frame's own from its layout.
  const bool answered = k->kind == Kind::Dialog || w->property("afxAnsweredLimits").toBool();
  const bool minSet = mmi.ptMinTrackSize.x != given.ptMinTrackSize.x || mmi.ptMinTrackSize.y != given.ptMinTrackSize.y;
  const bool maxSet = mmi.ptMaxTrackSize.x != given.ptMaxTrackSize.x || mmi.ptMaxTrackSize.y != given.ptMaxTrackSize.y;
  if (minSet)
    w->setMinimumSize(std::max(0, static_cast<int>(mmi.ptMinTrackSize.x)), std::max(0, static_cast<int>(mmi.ptMinTrackSize.y)));
  else if (answered)
    w->setMinimumSize(0, 0);
  if (maxSet)
    w->setMaximumSize(std::clamp<int>(mmi.ptMaxTrackSize.x, 0, QWIDGETSIZE_MAX),
                      std::clamp<int>(mmi.ptMaxTrackSize.y, 0, QWIDGETSIZE_MAX));
  else if (answered)
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // Remembered so that a later answer without limits may lift these again.
  if (minSet || maxSet) w->setProperty("afxAnsweredLimits", true);
  return true;
}
}  // namespace afx

namespace afx {
QRect outerGeometry(QWidget* w) { return w->isWindow() ? w->frameGeometry() : w->geometry(); }
void setOuterGeometry(QWidget* w, QRect r, bool move, bool size) {
  if (!w->isWindow()) {
    if (move && size) w->setGeometry(r);
    else if (move) w->move(r.topLeft());
    else if (size) w->resize(r.size());
    return;
  }
  QPointer<QWidget> alive(w);
  // Comes first, since Qt holds resize to the limits set there. The handler may destroy the window
  // or its widget, and then nothing more is done.
  if (size && (!afx::askTrackingLimits(w) || !alive)) return;
  // move() places a window's frame, also before the window manager framed it (Qt puts the
  // frame there once it knows it); the size is the client's, less the frame's margins known now.
  QRect f = w->frameGeometry(), g = w->geometry();
  // A frame of 308 x 340 round a client area of 300 x 300 leaves 8 x 40; a wish for 400 x 300
  // outside then makes the client area 392 x 260.
  QSize margins(f.width() - g.width(), f.height() - g.height());
  if (move) w->move(r.topLeft());
  if (size) w->resize((r.size() - margins).expandedTo(QSize(0, 0)));
}
}  // namespace afx

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) {
  noteWidgetCall();
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return;
  // The height given for a combo box includes its open list: 200 with a closed height of 24 leaves
  // 176 for the list, and the widget itself stays at 24.
  if (k->kind == Kind::Combo) {
    int closed = k->widget->sizeHint().height();
    k->listHeight = std::max(0, nHeight - closed);
    nHeight = closed;
  }
  HWND h = toHandle(k);
  afx::setOuterGeometry(k->widget, QRect(x, y, std::max(0, nWidth), std::max(0, nHeight)));
  if (!fromHandle(h)) return;  // its answer to the size limits may have destroyed it
  // Qt reports moves and sizes of a hidden widget only when it is shown; this tells the window at
  // once.
  notifyGeometry(k);
}
void CWnd::MoveWindow(LPCRECT r, BOOL b) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, b); }

BOOL CWnd::SetWindowPos(const CWnd* pAfter, int x, int y, int cx, int cy, UINT flags) {
  noteWidgetCall();
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return FALSE;
  QWidget* w = k->widget;
  // Starts from the present place, so whatever the flags exclude stays as it is.
  QRect g = afx::outerGeometry(w);
  if (!(flags & SWP_NOMOVE)) g.moveTo(x, y);
  if (!(flags & SWP_NOSIZE)) {
    if (k->kind == Kind::Combo) {
      int closed = w->sizeHint().height();
      k->listHeight = std::max(0, cy - closed);
      cy = closed;
    }
    g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
  }
  HWND h = toHandle(k);
  afx::setOuterGeometry(w, g, !(flags & SWP_NOMOVE), !(flags & SWP_NOSIZE));
  if (!fromHandle(h)) return FALSE;
  // A null pAfter means the top of the order.
  if (!(flags & SWP_NOZORDER) && pAfter == nullptr) w->raise();
  if (flags & SWP_SHOWWINDOW) w->show();
  if (flags & SWP_HIDEWINDOW) {
    // The same order as in ShowWindow: focus, then the owner to activate, then hiding, then
    // activation.
    revertFocusFrom(k);
    if (!fromHandle(h)) return FALSE;
    const QPointer<QWidget> owner = ownerToActivate(k);
    w->hide();
    activateOwner(owner);
  }
  notifyGeometry(k);
  return TRUE;
}

// The size of the client area with its corner at 0, 0. The margins of the layer's own bars come
// first; a Qt scroll area loses its frame and its visible bars.
static QRect clientArea(QWidget* w) {
  QRect r(0, 0, w->width(), w->height());
  if (auto* host = dynamic_cast<LayerHost*>(w)) {
    QMargins m = host->clientMargins();
    if (!m.isNull()) return QRect(0, 0, std::max(0, w->width() - m.right()), std::max(0, w->height() - m.bottom()));
  }
  if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) {
    int fw = sa->frameWidth();
    // 200 wide with a frame of 2 leaves 196, and a visible vertical bar of 16 leaves 180.
    int cw = w->width() - 2 * fw;
    int ch = w->height() - 2 * fw;
    if (sa->verticalScrollBar()->isVisible()) cw -= sa->verticalScrollBar()->width();
    if (sa->horizontalScrollBar()->isVisible()) ch -= sa->horizontalScrollBar()->height();
    r = QRect(0, 0, std::max(0, cw), std::max(0, ch));
  }
  return r;
}

void CWnd::GetClientRect(LPRECT r) const {
  QWidget* w = GetQWidget();
  if (!w) {
    *r = CRect();
    return;
  }
  QRect c = clientArea(w);
  *r = CRect(0, 0, c.width(), c.height());
}
void CWnd::GetWindowRect(LPRECT r) const {
  QWidget* w = GetQWidget();
  if (!w) {
    *r = CRect();
    return;
  }
  QPoint p = w->mapToGlobal(QPoint(0, 0));
  QSize s = w->size();
  if (w->isWindow()) {
    // QRect's right and bottom lie inside the rectangle, those of a RECT just outside, hence the
    // added 1.
    QRect f = w->frameGeometry();
    *r = CRect(f.left(), f.top(), f.right() + 1, f.bottom() + 1);
    return;
  }
  *r = CRect(p.x(), p.y(), p.x() + s.width(), p.y() + s.height());
}
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(GetSafeHwnd(), p); }
void CWnd::ClientToScreen(LPRECT r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  *r = CRect(a.x, a.y, b.x, b.y);
}
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(GetSafeHwnd(), p); }
void CWnd::ScreenToClient(LPRECT r) const {
  POINT a{r->left, r->top}, b{r->right, r->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *r = CRect(a.x, a.y, b.x, b.y);
}
void CWnd::MapWindowPoints(CWnd* to, LPRECT r) const {
  // Goes by way of the screen; with no target window the result stays in screen coordinates.
  ClientToScreen(r);
  if (to) to->ScreenToClient(r);
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const {
  for (UINT i = 0; i < n; ++i) {
    ClientToScreen(&p[i]);
    if (to) to->ScreenToClient(&p[i]);
  }
}
void CWnd::CenterWindow(CWnd* alt) {
  QWidget* w = GetQWidget();
  if (!w) return;
  QRect area;
  CWnd* ref = alt ? alt : GetParent();
  if (ref && ref->GetQWidget()) {
    QWidget* r = ref->GetQWidget();
    area = QRect(r->mapToGlobal(QPoint(0, 0)), r->size());
  } else if (QScreen* s = QGuiApplication::primaryScreen()) {
    area = s->availableGeometry();
  }
  QPoint c = area.center() - QPoint(w->width() / 2, w->height() / 2);
  // A child is placed in its parent's coordinates, while the centre was found on the screen.
  if (!w->isWindow() && w->parentWidget()) c = w->parentWidget()->mapFromGlobal(c);
  w->move(c);
  notifyGeometry(fromHandle(m_hWnd));
}
CWnd* CWnd::ChildWindowFromPoint(POINT p) const {
  QWidget* w = GetQWidget();
  if (!w) return nullptr;
  QWidget* c = w->childAt(p.x, p.y);
  // The widget hit may lie deep inside: from there the way goes up to the direct child of this
  // window. With no child at the point the answer is this window itself.
  KWindow* k = windowOfWidget(c);
  while (k && k->parent && k->parent->widget != w) k = k->parent;
  return k ? k->wnd : const_cast<CWnd*>(this);
}

// ---- painting ----
void CWnd::Invalidate(BOOL) {
  noteWidgetCall();
  if (QWidget* w = GetQWidget()) {
    // Qt's own update region cannot tell a program's wish from an exposed area. showOverlay needs
    // the difference, so it is recorded here as well.
    if (KWindow* k = fromHandle(m_hWnd)) k->invalid = QRegion(w->rect());
    w->update();
    if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) sa->viewport()->update();
  }
}
void CWnd::InvalidateRect(LPCRECT r, BOOL b) {
  QWidget* w = GetQWidget();
  if (!w) return;
  if (!r) {
    Invalidate(b);
    return;
  }
  QRect q(r->left, r->top, r->right - r->left, r->bottom - r->top);
  if (KWindow* k = fromHandle(m_hWnd)) k->invalid += q;
  w->update(q);
  // The viewport has other coordinates than the window, so it is repainted whole.
  if (auto* sa = qobject_cast<QAbstractScrollArea*>(w)) sa->viewport()->update();
}
void CWnd::UpdateWindow() {
  if (QWidget* w = GetQWidget()) {
    // repaint runs the paint before it returns, where update would only ask for one.
    if (w->isVisible()) w->repaint();
  }
}
BOOL CWnd::RedrawWindow(LPCRECT r, CRgn*, UINT flags) {
  if (flags & (RDW_INVALIDATE | RDW_ERASE)) InvalidateRect(r, TRUE);
  if (flags & RDW_UPDATENOW) UpdateWindow();
  return TRUE;
}
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw ? 1 : 0, 0); }
// The object belongs to the caller until ReleaseDC deletes it.
CDC* CWnd::GetDC() { return new CClientDC(this); }
int CWnd::ReleaseDC(CDC* pDC) {
  delete pDC;
  return 1;
}

// ---- text, styles, fonts ----
void CWnd::SetWindowText(LPCTSTR s) { SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s ? s : u"")); }
int CWnd::GetWindowText(LPTSTR buf, int max) const {
  return static_cast<int>(SendMessage(WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buf)));
}
void CWnd::GetWindowText(CString& s) const {
  int n = GetWindowTextLength();
  // One more than the length, for the terminator that WM_GETTEXT writes.
  std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
  int got = GetWindowText(buf.data(), n + 1);
  s = CString(buf.data(), got);
}
int CWnd::GetWindowTextLength() const { return static_cast<int>(SendMessage(WM_GETTEXTLENGTH)); }

DWORD CWnd::GetStyle() const {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return 0;
  // These two bits change with the widget, so they are taken from it and not from the stored
  // style.
  DWORD s = k->style & ~(WS_VISIBLE | WS_DISABLED);
  if (!k->widget->isHidden()) s |= WS_VISIBLE;
  // WA_ForceDisabled is set when the widget itself was disabled, not when only its parent was. A
  // static keeps its widget enabled and so has just the style bit.
  if (k->kind == Kind::Static ? (k->style & WS_DISABLED) : k->widget->testAttribute(Qt::WA_ForceDisabled)) s |= WS_DISABLED;
  return s;
}
DWORD CWnd::GetExStyle() const {
  KWindow* k = fromHandle(GetSafeHwnd());
  return k ? k->exStyle : 0;
}
BOOL CWnd::ModifyStyle(DWORD rem, DWORD add, UINT) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return FALSE;
  DWORD old = k->style;
  k->style = (k->style & ~rem) | add;
  // FALSE here also means that nothing changed, and no WM_STYLECHANGED is sent then.
  if (old == k->style) return FALSE;
  // Controls that map styles onto their widget follow the change, as they do on Windows.
  ::SendMessage(GetSafeHwnd(), WM_STYLECHANGED, WPARAM(GWL_STYLE), 0);
  return TRUE;
}
BOOL CWnd::ModifyStyleEx(DWORD rem, DWORD add, UINT) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return FALSE;
  DWORD old = k->exStyle;
  k->exStyle = (k->exStyle & ~rem) | add;
  return old != k->exStyle;
}
void CWnd::SetFont(CFont* f, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(f ? f->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const {
  auto h = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  return h ? CFont::FromHandle(h) : nullptr;
}
HICON CWnd::SetIcon(HICON h, BOOL big) {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(h)));
}
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const { return ::GetWindowPlacement(GetSafeHwnd(), p); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(GetSafeHwnd(), p); }
void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(GetSafeHwnd(), accept); }
HICON CWnd::GetIcon(BOOL big) const {
  return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

// ---- timers ----
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT ms, void (*)(HWND, UINT, UINT_PTR, DWORD)) {
  KWindow* k = fromHandle(GetSafeHwnd());
  // Qt's timers must be started on the thread of their object.
  if (!k || !isUiThread()) return 0;
  // A reference into the map: an id in use keeps its timer, which is only restarted with the new
  // time.
  QTimer*& t = k->timers[id];
  if (!t) {
    t = new QTimer(k->widget);
    HWND h = m_hWnd;
    // Holds the handle and not the pointer, and looks the window up at each tick.
    QObject::connect(t, &QTimer::timeout, t, [h, id]() {
      if (KWindow* kk = fromHandle(h)) callWndProc(kk, WM_TIMER, id, 0);
    });
  }
  // An interval of 0 would fire at every turn of the event loop.
  t->start(static_cast<int>(std::max<UINT>(ms, 1)));
  return id ? id : 1;
}
BOOL CWnd::KillTimer(UINT_PTR id) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return FALSE;
  auto it = k->timers.find(id);
  if (it == k->timers.end()) return FALSE;
  it->second->stop();
  // Not deleted at once, since a WM_TIMER handler may stop the very timer that called it.
  it->second->deleteLater();
  k->timers.erase(it);
  return TRUE;
}

// ---- dialog helpers ----
int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  return ::MessageBox(GetSafeHwnd(), text, caption, type);
}
void CWnd::SetDlgItemText(int id, LPCTSTR s) {
  if (CWnd* w = GetDlgItem(id)) w->SetWindowText(s);
}
int CWnd::GetDlgItemText(int id, CString& s) const {
  s.Empty();
  if (CWnd* w = GetDlgItem(id)) w->GetWindowText(s);
  return s.GetLength();
}
int CWnd::GetDlgItemText(int id, LPTSTR buf, int max) const {
  CWnd* w = GetDlgItem(id);
  return w ? w->GetWindowText(buf, max) : 0;
}
void CWnd::SetDlgItemInt(int id, UINT v, BOOL bSigned) {
  CString s;
  if (bSigned) s.Format(u"%d", static_cast<int>(v));
  else s.Format(u"%u", v);
  SetDlgItemText(id, s);
}
UINT CWnd::GetDlgItemInt(int id, BOOL* ok, BOOL bSigned) const {
  CString s;
  GetDlgItemText(id, s);
  bool good = false;
  QString q = qs(s.GetString()).trimmed();
  qlonglong v = q.toLongLong(&good);
  // "-5" is refused when an unsigned number is wanted. Any failure, empty text included, gives 0
  // with *ok false, which tells it from a real 0.
  if (good && !bSigned && v < 0) good = false;
  if (ok) *ok = good;
  return good ? static_cast<UINT>(v) : 0;
}
void CWnd::CheckDlgButton(int id, UINT check) { SendDlgItemMessage(id, BM_SETCHECK, check); }
void CWnd::CheckRadioButton(int first, int last, int checked) {
  // Sets all buttons from first to last, so just the one with the id checked stays on; an id
  // outside the range clears them all.
  for (int i = first; i <= last; ++i) SendDlgItemMessage(i, BM_SETCHECK, i == checked ? BST_CHECKED : BST_UNCHECKED);
}
UINT CWnd::IsDlgButtonChecked(int id) const { return static_cast<UINT>(SendDlgItemMessage(id, BM_GETCHECK)); }
int CWnd::GetCheckedRadioButton(int first, int last) {
  for (int i = first; i <= last; ++i)
    if (IsDlgButtonChecked(i) == BST_CHECKED) return i;
  return 0;
}
BOOL CWnd::UpdateData(BOOL bSave) {
  CDataExchange dx(this, bSave);
  try {
    // The fields are moved in the direction given by bSave. A CUserException ends the exchange at
    // the field that raised it, and fields before that one have been moved already.
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

// ---- scroll bars of the window ----
static QScrollBar* ownBar(const CWnd* w, int bar) {
  auto* sa = qobject_cast<QAbstractScrollArea*>(w->GetQWidget());
  if (!sa) return nullptr;
  return bar == SB_HORZ ? sa->horizontalScrollBar() : sa->verticalScrollBar();
}
int CWnd::SetScrollPos(int bar, int pos, BOOL) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k || bar < 0 || bar > 1) return 0;
  int old = k->scroll[bar][3];
  // The last position that still shows a full page: 0 to 499 with a page of 100 gives 400. If
  // everything fits, hi may fall below the minimum, and the minimum is used.
  int hi = k->scroll[bar][1] - std::max(0, k->scroll[bar][2] - 1);
  k->scroll[bar][3] = std::clamp(pos, k->scroll[bar][0], std::max(k->scroll[bar][0], hi));
  if (QScrollBar* sb = ownBar(this, bar)) {
    // Qt would otherwise report the program's own change as a scroll.
    QSignalBlocker b(sb);
    sb->setValue(k->scroll[bar][3]);
  }
  followScrollState(k);
  return old;
}
int CWnd::GetScrollPos(int bar) const {
  // The user moves the bar of a scroll area without k->scroll hearing of it, so the bar itself is
  // asked.
  if (QScrollBar* sb = ownBar(this, bar)) return sb->value();
  KWindow* k = fromHandle(GetSafeHwnd());
  return k && bar >= 0 && bar <= 1 ? k->scroll[bar][3] : 0;
}
void CWnd::SetScrollRange(int bar, int lo, int hi, BOOL) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k || bar < 0 || bar > 1) return;
  k->scroll[bar][0] = lo;
  k->scroll[bar][1] = hi;
  followScrollState(k);
}
void CWnd::GetScrollRange(int bar, LPINT lo, LPINT hi) const {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k || bar < 0 || bar > 1) return;
  if (lo) *lo = k->scroll[bar][0];
  if (hi) *hi = k->scroll[bar][1];
}
BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO si, BOOL redraw) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k || bar < 0 || bar > 1 || !si) return FALSE;
  if (si->fMask & SIF_RANGE) {
    k->scroll[bar][0] = si->nMin;
    k->scroll[bar][1] = si->nMax;
  }
  if (si->fMask & SIF_PAGE) k->scroll[bar][2] = static_cast<int>(si->nPage);
  // Comes last, because SetScrollPos clamps to the range and page just stored. It also updates the
  // bars, which the other branch has to do itself.
  if (si->fMask & SIF_POS) SetScrollPos(bar, si->nPos, redraw);
  else followScrollState(k);
  return TRUE;
}
BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO si, UINT mask) const {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k || bar < 0 || bar > 1 || !si) return FALSE;
  si->nMin = k->scroll[bar][0];
  si->nMax = k->scroll[bar][1];
  si->nPage = static_cast<UINT>(k->scroll[bar][2]);
  si->nPos = GetScrollPos(bar);
  si->nTrackPos = si->nPos;
  return TRUE;
}
int CWnd::GetScrollLimit(int bar) const {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k || bar < 0 || bar > 1) return 0;
  // The highest position SetScrollPos will take, by the same sum, and not below the minimum.
  return std::max(k->scroll[bar][0], k->scroll[bar][1] - std::max(0, k->scroll[bar][2] - 1));
}
void CWnd::ShowScrollBar(UINT, BOOL) {}
void CWnd::ScrollWindow(int dx, int dy, LPCRECT rect, LPCRECT) {
  // Without a rectangle the whole client area scrolls, child windows with it.
  if (!rect && (dx || dy))
    for (KWindow* c : childWindows(fromHandle(GetSafeHwnd()))) {
      // A window of its own keeps its place on the screen.
      if (!c->widget || c->widget->isWindow()) continue;
      c->widget->move(c->widget->pos() + QPoint(dx, dy));
      notifyGeometry(c);
    }
  // No pixels are moved; the window draws itself anew at the new position.
  Invalidate();
}

CMenu* CWnd::GetMenu() const {
  KWindow* k = fromHandle(GetSafeHwnd());
  return k ? k->menu : nullptr;
}
BOOL CWnd::SetMenu(CMenu* m) {
  KWindow* k = fromHandle(GetSafeHwnd());
  if (!k) return FALSE;
  k->menu = m;
  return TRUE;
}

// ================================================================ free functions
// The application's main window when it has one (MFC's rule), else the one set here.
CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd) return app->m_pMainWnd;
  return g_mainWnd;
}
void AfxSetMainWnd(CWnd* w) { g_mainWnd = w; }
BOOL AfxIsUIThread() { return isUiThread(); }

LPCTSTR AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH brush, HICON icon) {
  // One name per set of arguments, as the framework makes them; the window stays generic.
  QString name = QStringLiteral("Afx:%1:%2:%3:%4")
                     .arg(style, 0, 16)
                     .arg(reinterpret_cast<quintptr>(cursor), 0, 16)
                     .arg(reinterpret_cast<quintptr>(brush), 0, 16)
                     .arg(reinterpret_cast<quintptr>(icon), 0, 16);
  std::u16string key(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size()));
  std::lock_guard<std::mutex> g(g_ownClassLock);
  // The name holds all arguments, so the same arguments find the entry that is there. CreateEx
  // looks the name up again to give the window its cursor.
  auto it = ownClasses().emplace(key, cursor).first;
  return it->first.c_str();
}

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Off the user-interface thread the call is carried over there and this thread waits for the
  // answer, which is why the lambda may refer to locals. The other thread must get back to its
  // event loop: if it is waiting for this one, both stand still.
  if (!isUiThread()) {
    Dispatcher* d = dispatcher();
    if (!d) return 0;
    LRESULT r = 0;
    QMetaObject::invokeMethod(d, [&]() { r = ::SendMessage(h, msg, wp, lp); }, Qt::BlockingQueuedConnection);
    return r;
  }
  KWindow* k = fromHandle(h);
  if (!k) return 0;
  return callWndProc(k, msg, wp, lp);
}

BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!fromHandle(h)) return FALSE;
  Dispatcher* d = dispatcher();
  if (!d) return FALSE;
  // The time is that of posting. The message is delivered later from the event loop, also when
  // posted from the user-interface thread, and takes the same way through PreTranslateMessage as
  // input does. Qt owns the event from then on.
  MSG m{h, msg, wp, lp, GetTickCount(), {}};
  QCoreApplication::postEvent(d, new Dispatcher::Posted(m));
  return TRUE;
}

BOOL IsWindow(HWND h) { return fromHandle(h) != nullptr; }
BOOL IsWindowVisible(HWND h) {
  KWindow* k = fromHandle(h);
  // True only if the parents are shown as well, unlike the WS_VISIBLE bit from GetStyle.
  return k && k->widget->isVisible();
}
BOOL IsWindowEnabled(HWND h) {
  KWindow* k = fromHandle(h);
  if (!k) return FALSE;
  // EnableWindow leaves a static's widget enabled, so its style bit is the answer.
  if (k->kind == Kind::Static) return !(k->style & WS_DISABLED);
  return k->widget->isEnabled();
}
BOOL EnableWindow(HWND h, BOOL enable) {
  noteWidgetCall();
  KWindow* k = fromHandle(h);
  if (!k) return FALSE;
  BOOL wasDisabled = k->kind == Kind::Static ? (k->style & WS_DISABLED) != 0 : k->widget->testAttribute(Qt::WA_ForceDisabled);
  // Already in the state asked for: no change and no WM_ENABLE. The answer is the state from
  // before.
  if (wasDisabled == !enable) return wasDisabled;
  if (k->kind == Kind::Static) {
    // A static takes no input anyway; in Windows its children (panels placed in a disabled
    // frame) stay usable, so only its look changes.
    QPalette p = k->widget->palette();
    p.setColor(QPalette::WindowText, QApplication::palette().color(enable ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    k->widget->setPalette(p);
  } else {
    k->widget->setEnabled(enable != FALSE);
  }
  if (enable) k->style &= ~WS_DISABLED;
  else k->style |= WS_DISABLED;
  // The widget's own reaction to the change may have run program code, hence the check before the
  // window is told.
  if (fromHandle(h)) callWndProc(k, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}
HWND GetFocus() {
  KWindow* k = windowOfWidget(QApplication::focusWidget());
  return k ? toHandle(k) : nullptr;
}
HWND GetForegroundWindow() {
  // The active widget is normally a top-level window already; a child is followed up to its top.
  KWindow* k = windowOfWidget(QApplication::activeWindow());
  while (k && (k->style & WS_CHILD) && k->parent) k = k->parent;
  return k ? toHandle(k) : nullptr;
}
HWND SetFocus(HWND h) {
  HWND old = GetFocus();
  KWindow* k = fromHandle(h);
  if (k) setFocusTo(k, Qt::OtherFocusReason);
  return old;
}
HWND GetParent(HWND h) {
  KWindow* k = fromHandle(h);
  return k && k->parent ? toHandle(k->parent) : nullptr;
}
HWND GetDlgItem(HWND hDlg, int id) {
  KWindow* k = fromHandle(hDlg);
  if (!k) return nullptr;
  // Only direct children are searched, and the first with this id counts.
  for (KWindow* c : childWindows(k))
    if (c->id == id) return toHandle(c);
  return nullptr;
}
int GetDlgCtrlID(HWND h) {
  KWindow* k = fromHandle(h);
  return k ? k->id : 0;
}
BOOL IsChild(HWND parent, HWND h) {
  KWindow* p = fromHandle(parent);
  KWindow* k = fromHandle(h);
  if (!p || !k) return FALSE;
  // Climbs as long as each window is a child, so an owned pop-up does not count, nor does a window
  // count as its own child.
  for (KWindow* c = k; c && (c->style & WS_CHILD); c = c->parent)
    if (c->parent == p) return TRUE;
  return FALSE;
}

namespace afx {
void destroyChildrenOf(KWindow* k) {
  // childWindows returns a copy, which stays whole while the windows go. A child that ended
  // through another's handler is refused by its handle.
  for (KWindow* c : childWindows(k)) ::DestroyWindow(toHandle(c));
}
}  // namespace afx

// True while an event or a paint of the widget, or of one inside it, is still running further up
// the stack.
static bool widgetInUse(QWidget* w) {
  for (EventCtx* c : g_events)
    if (c->self == w || w->isAncestorOf(c->self)) return true;
  for (PaintSession* p : g_paints)
    if (p->target == w || w->isAncestorOf(p->target)) return true;
  return false;
}

BOOL DestroyWindow(HWND h) {
  KWindow* k = fromHandle(h);
  if (!k || k->destroying) return FALSE;
  // Focus and activation are settled first, while the window is still whole. The handlers that
  // hear of it may themselves destroy the window, so the handle is checked again.
  revertFocusFrom(k);
  if (!fromHandle(h)) return TRUE;
  const QPointer<QWidget> owner = ownerToActivate(k);
  // Sent while the children still exist, so a handler can read them a last time.
  callWndProc(k, WM_DESTROY, 0, 0);
  // Makes a nested DestroyWindow return FALSE and keeps the window out of childWindows while its
  // children go.
  k->destroying = true;
  destroyChildrenOf(k);
  for (auto& t : k->timers) {
    t.second->stop();
    t.second->deleteLater();
  }
  k->timers.clear();
  // Neither may point to this window once it is freed.
  if (g_lastKilled == k) g_lastKilled = nullptr;
  if (g_popupKept == k) g_popupKept = nullptr;
  // WM_NCDESTROY detaches the C++ object and runs PostNcDestroy (which may delete it).
  CWnd* obj = k->wnd;
  bool owns = k->ownsWnd;
  k->destroying = false;
  callWndProc(k, WM_NCDESTROY, 0, 0);
  k->destroying = true;
  // Still set if the handling of WM_NCDESTROY did not unlink the object, for example when a map
  // entry of the class took the message. The object then stays, without a window.
  if (k->wnd) {
    k->wnd->m_hWnd = nullptr;
    k->wnd = nullptr;
  }
  if (owns && obj) delete obj;
  {
    // Until this point the handle was valid for the handlers above; from here on lookups give
    // null.
    std::lock_guard<std::mutex> g(g_windowsLock);
    liveWindows().erase(k);
  }
  QWidget* w = k->widget;
  // Events that still reach the widget find no window and are left to Qt.
  if (auto* host = dynamic_cast<LayerHost*>(w)) host->kw = nullptr;
  k->widget = nullptr;
  QObject::disconnect(k->widgetGoneLink);
  if (w) {
    // Deleting a widget inside its own event would pull it from under the code that is running. It
    // is hidden at once and deleted when the event loop gets to it.
    if (widgetInUse(w)) {
      w->hide();
      w->deleteLater();
    } else {
      delete w;
    }
  }
  if (k->ownedFont) deleteGdi(k->ownedFont);
  delete k;
  // The very last step, because activation sends messages to other windows, which must find this
  // one completely gone.
  activateOwner(owner);
  return TRUE;
}

namespace afx {
void registerWindow(KWindow* k) {
  std::lock_guard<std::mutex> g(g_windowsLock);
  liveWindows().insert(k);
}
// The widget was deleted by Qt (its Qt parent went): the window ends with it.
void widgetGone(KWindow* k) {
  {
    std::lock_guard<std::mutex> g(g_windowsLock);
    // Already ended by another way, so there is nothing left to free.
    if (!liveWindows().count(k)) return;
    liveWindows().erase(k);
  }
  if (k->wnd) {
    CWnd* w = k->wnd;
    // Cleared first, so the object's destructor does not try to destroy the window again. No
    // WM_DESTROY or WM_NCDESTROY is sent on this way.
    w->m_hWnd = nullptr;
    if (k->ownsWnd) delete w;
  }
  delete k;
}
}  // namespace afx

BOOL TranslateMessage(const MSG*) { return TRUE; }
LRESULT DispatchMessage(const MSG* m) {
  KWindow* k = fromHandle(m->hwnd);
  return k ? callWndProc(k, m->message, m->wParam, m->lParam) : 0;
}
BOOL PeekMessage(LPMSG, HWND, UINT, UINT, UINT) {
  // Qt delivers what is waiting by itself during this call, so there is no message to hand out,
  // and a loop around PeekMessage ends after one round.
  QCoreApplication::processEvents();
  return FALSE;
}
void AfxPumpMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

BOOL MessageBeep(UINT) {
  QApplication::beep();
  return TRUE;
}
BOOL GetCursorPos(LPPOINT p) {
  QPoint c = QCursor::pos();
  p->x = c.x();
  p->y = c.y();
  return TRUE;
}
BOOL SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return TRUE;
}
// Answers as of the message being handled and not of this moment. A key that is down sets the high
// bit, so the SHORT is negative; the toggle bit is not given.
SHORT GetKeyState(int vk) {
  bool down = false;
  Qt::KeyboardModifiers m = g_msgModifiers;
  switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: down = m & Qt::AltModifier; break;
    case VK_LBUTTON: down = g_msgButtons & Qt::LeftButton; break;
    case VK_RBUTTON: down = g_msgButtons & Qt::RightButton; break;
    case VK_MBUTTON: down = g_msgButtons & Qt::MiddleButton; break;
    default: down = vk >= 0 && vk < 256 && g_keyDown[vk]; break;
  }
  return down ? static_cast<SHORT>(0x8000) : 0;
}
SHORT GetAsyncKeyState(int vk) {
  // The modifiers are asked for now. For other keys and the mouse buttons the state of the last
  // message has to do.
  Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  bool down = false;
  switch (vk) {
    case VK_SHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: down = m & Qt::AltModifier; break;
    default: return GetKeyState(vk);
  }
  return down ? static_cast<SHORT>(0x8000) : 0;
}
namespace afx {
// Tests and the layer set the key state as a message's time would have it.
void setMessageModifiers(Qt::KeyboardModifiers m) { g_msgModifiers = m; }
}  // namespace afx

// The system colours come from the application's palette and follow its theme. An index without a
// case of its own, COLOR_3DDKSHADOW's relatives aside, gets the window background.
DWORD GetSysColor(int i) {
  QPalette p = QApplication::palette();
  switch (i) {
    case COLOR_WINDOW: return colorref(p.color(QPalette::Base));
    case COLOR_WINDOWTEXT:
    case COLOR_MENUTEXT: return colorref(p.color(QPalette::Text));
    case COLOR_BTNFACE:
    case COLOR_MENU: return colorref(p.color(QPalette::Button));
    case COLOR_BTNTEXT: return colorref(p.color(QPalette::ButtonText));
    case COLOR_BTNSHADOW: return colorref(p.color(QPalette::Mid));
    case COLOR_BTNHIGHLIGHT: return colorref(p.color(QPalette::Light));
    case COLOR_3DDKSHADOW: return colorref(p.color(QPalette::Shadow));
    case COLOR_3DLIGHT: return colorref(p.color(QPalette::Midlight));
    case COLOR_HIGHLIGHT: return colorref(p.color(QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return colorref(p.color(QPalette::HighlightedText));
    case COLOR_GRAYTEXT: return colorref(p.color(QPalette::Disabled, QPalette::Text));
    case COLOR_INFOBK: return colorref(p.color(QPalette::ToolTipBase));
    case COLOR_INFOTEXT: return colorref(p.color(QPalette::ToolTipText));
    case COLOR_APPWORKSPACE: return colorref(p.color(QPalette::Dark));
    case COLOR_HOTLIGHT: return colorref(p.color(QPalette::Link));
    default: return colorref(p.color(QPalette::Window));
  }
}
int GetSystemMetrics(int i) {
  QStyle* s = QApplication::style();
  switch (i) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      // Without a screen a fixed size is given, so that callers do not divide or place by zero.
      return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 1024;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYVIRTUALSCREEN:
      return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
      return s->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYCAPTION: return s->pixelMetric(QStyle::PM_TitleBarHeight);
    case SM_CYMENU: return 20;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    // Values not covered here read as 0, which is also what Windows returns for an unknown index.
    default: return 0;
  }
}
UINT GetDoubleClickTime() { return static_cast<UINT>(QApplication::doubleClickInterval()); }
HCURSOR SetCursor(HCURSOR h) {
  // The cursor from before is returned also from another thread, although the change itself is
  // only queued there.
  HCURSOR old = g_cursor;
  if (!isUiThread()) {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [h]() { ::SetCursor(h); }, Qt::QueuedConnection);
    return old;
  }
  g_cursor = h;
  showCursor();
  return old;
}
HCURSOR GetCursor() { return g_cursor; }
HCURSOR LoadCursor(HINSTANCE, LPCTSTR name) {
  // Only numbered cursors are known; a name gives null.
  if (!IS_INTRESOURCE(name)) return nullptr;
  UINT id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  for (SysCursor& c : g_sysCursors)
    if (c.id == id) return reinterpret_cast<HCURSOR>(&c);
  // A cursor of the program's resources: its icon picture.
  return LoadIcon(nullptr, name);
}
DWORD GetMessagePos() { return static_cast<DWORD>(MAKELONG(g_msgPos.x(), g_msgPos.y())); }
LONG GetMessageTime() { return static_cast<LONG>(g_msgTime); }
BOOL ClientToScreen(HWND h, LPPOINT p) {
  KWindow* k = fromHandle(h);
  if (!k) return FALSE;
  QPoint g = k->widget->mapToGlobal(QPoint(p->x, p->y));
  p->x = g.x();
  p->y = g.y();
  return TRUE;
}
BOOL ScreenToClient(HWND h, LPPOINT p) {
  KWindow* k = fromHandle(h);
  if (!k) return FALSE;
  QPoint c = k->widget->mapFromGlobal(QPoint(p->x, p->y));
  p->x = c.x();
  p->y = c.y();
  return TRUE;
}

// ---- rectangles ----
void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}
BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
BOOL CRect::UnionRect(LPCRECT a, LPCRECT b) {
  // An empty rectangle adds nothing, even if its corner lies far away. With both empty the result
  // is cleared and the answer is FALSE.
  bool ea = ::IsRectEmpty(a), eb = ::IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty();
    return FALSE;
  }
  if (ea) *this = *b;
  else if (eb) *this = *a;
  else SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom));
  return TRUE;
}
BOOL SetRect(LPRECT r, int l, int t, int rt, int b) {
  *r = CRect(l, t, rt, b);
  return TRUE;
}
BOOL PtInRect(const RECT* r, POINT p) { return CRect(*r).PtInRect(p); }
BOOL InflateRect(LPRECT r, int dx, int dy) {
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
  CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom));
  // Rectangles that only touch do not meet: 0 to 10 and 10 to 20 give a width of 0, so the result
  // is cleared and the answer FALSE.
  if (r.IsRectEmpty()) {
    *d = CRect();
    return FALSE;
  }
  *d = r;
  return TRUE;
}

// ---- clipboard ----
namespace {
// An HGLOBAL is the address of one of these. GlobalLock hands out the address of its bytes, which
// do not move, so there is no count of locks to keep.
struct GlobalBlock {
  std::vector<char> bytes;
};
GlobalBlock* g_clipHandle = nullptr;
bool g_clipOpen = false;
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T n) {
  auto* b = new GlobalBlock;
  // The block starts filled with zeros whatever the flags say; GetClipboardData relies on it for
  // its terminator.
  b->bytes.assign(n, 0);
  return b;
}
LPVOID GlobalLock(HGLOBAL h) { return h ? static_cast<GlobalBlock*>(h)->bytes.data() : nullptr; }
BOOL GlobalUnlock(HGLOBAL) { return TRUE; }
HGLOBAL GlobalFree(HGLOBAL h) {
  delete static_cast<GlobalBlock*>(h);
  return nullptr;
}
SIZE_T GlobalSize(HGLOBAL h) { return h ? static_cast<GlobalBlock*>(h)->bytes.size() : 0; }

BOOL OpenClipboard(HWND) {
  // One opener at a time: a second call fails until CloseClipboard.
  if (g_clipOpen) return FALSE;
  g_clipOpen = true;
  return TRUE;
}
BOOL CloseClipboard() {
  g_clipOpen = false;
  if (g_clipHandle) {
    // The block that GetClipboardData gave out ends here, so its text must be copied before
    // closing.
    GlobalFree(g_clipHandle);
    g_clipHandle = nullptr;
  }
  return TRUE;
}
BOOL EmptyClipboard() {
  if (!g_clipOpen) return FALSE;
  QGuiApplication::clipboard()->clear();
  return TRUE;
}
HANDLE SetClipboardData(UINT format, HANDLE h) {
  if (!g_clipOpen || !h) return nullptr;
  if (format != CF_UNICODETEXT && format != CF_TEXT) return nullptr;
  auto* b = static_cast<GlobalBlock*>(h);
  QString text;
  if (format == CF_UNICODETEXT) {
    const auto* p = reinterpret_cast<const char16_t*>(b->bytes.data());
    // Counts in 16-bit units and stops at a terminator or at the end of the block: 7 bytes hold at
    // most 3 units.
    size_t n = 0, max = b->bytes.size() / 2;
    while (n < max && p[n]) ++n;
    text = QString::fromUtf16(p, static_cast<qsizetype>(n));
  } else {
    text = QString::fromLocal8Bit(b->bytes.data(), static_cast<qsizetype>(strnlen(b->bytes.data(), b->bytes.size())));
  }
  QGuiApplication::clipboard()->setText(text);
  GlobalFree(h);  // the system owns the data now
  return h;
}
HANDLE GetClipboardData(UINT format) {
  if (!g_clipOpen || format != CF_UNICODETEXT) return nullptr;
  QString t = QGuiApplication::clipboard()->text();
  // An earlier answer is freed when a new one is asked for, so its pointer is good only until
  // then.
  if (g_clipHandle) GlobalFree(g_clipHandle);
  // One unit more than the text: two characters take 6 bytes, of which the last 2 stay zero and
  // end it.
  g_clipHandle = static_cast<GlobalBlock*>(GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(t.size() + 1) * 2));
  memcpy(g_clipHandle->bytes.data(), t.utf16(), static_cast<size_t>(t.size()) * 2);
  return g_clipHandle;
}
BOOL IsClipboardFormatAvailable(UINT format) {
  if (format != CF_UNICODETEXT && format != CF_TEXT) return FALSE;
  return QGuiApplication::clipboard()->mimeData() && QGuiApplication::clipboard()->mimeData()->hasText();
}

long AfxGetOffUIThreadWindowCalls() { return g_offUiThreadCalls.load(); }
