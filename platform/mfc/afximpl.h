// The window layer's inside: what an HWND is, the widgets behind windows and the routing of
// Qt events into Windows messages. Only the layer's own sources include this.
#pragma once

#include <QtWidgets>
#include <map>
#include <memory>
#include <vector>
#include <functional>

#include "platform/mfc/afxwin.h"
#include "platform/mfc/afxres.h"

namespace afx {

enum class Kind { Generic, Dialog, Edit, Button, Static, Combo, ListBox, ListView, Header, TreeView, Tab, Spin, Progress, ScrollBar };

struct KWindow;

// The window class's own behaviour: what DefWindowProc runs for a window of that class.
class NativeClass {
 public:
  virtual ~NativeClass() = default;
  virtual LRESULT proc(KWindow* w, UINT msg, WPARAM wp, LPARAM lp);
  virtual void attach(KWindow* w) {}
  virtual bool focusable(KWindow* w) const { return false; }
};

// What an HWND points to.
struct KWindow {
  QWidget* widget = nullptr;
  CWnd* wnd = nullptr;
  bool ownsWnd = false;  // a C++ object the layer made for a template item; deleted with it
  Kind kind = Kind::Generic;
  std::unique_ptr<NativeClass> native;
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  KWindow* parent = nullptr;  // parent window, or the owner of a pop-up
  KWindow* owner = nullptr;
  std::map<UINT_PTR, QTimer*> timers;
  HFONT font = nullptr;
  HFONT ownedFont = nullptr;  // a dialog's template font, freed with the dialog
  QString text;               // window text of windows that show none
  QPoint lastPos{INT_MIN, INT_MIN};
  QSize lastSize{-1, -1};
  int listHeight = 0;         // combo: the dropped list
  int redrawOff = 0;
  bool destroying = false;
  bool creating = false;      // no notifications while the window is being built
  CMenu* menu = nullptr;
  HICON icons[2] = {nullptr, nullptr};
  int scroll[2][4] = {{0, 100, 0, 0}, {0, 100, 0, 0}};  // min, max, page, pos
  void* extra = nullptr;      // class data owned by the native class
  // What GetDC drew outside painting, in client coordinates: shown over the next paints
  // until a paint of an invalidated area covers it, as the screen keeps it in Windows.
  QImage overlay;
  QRegion invalid;            // invalidated since it was last painted
  bool ownClass = false;      // made from a class of AfxRegisterWndClass: its cursor applies
  HCURSOR classCursor = nullptr;
  // Ends the window when Qt deletes its widget; only this is cut when the window goes first, as
  // others (the accessibility cache among them) must still hear of the widget's end.
  QMetaObject::Connection widgetGoneLink;
};

inline HWND toHandle(KWindow* k) { return reinterpret_cast<HWND>(k); }
KWindow* fromHandle(HWND h);          // null when not a live window
KWindow* windowOfWidget(const QWidget* w);  // the nearest window at or above the widget
KWindow* parentOf(KWindow* k);

// The widget side of a window.
class LayerHost {
 public:
  virtual ~LayerHost() = default;
  KWindow* kw = nullptr;
  virtual bool callNative(QEvent* e, bool viewport) = 0;
  // What the widget keeps outside the window's client area (scroll bars it draws itself).
  virtual QMargins clientMargins() const { return QMargins(); }
};

bool routeEvent(QWidget* self, LayerHost* host, QEvent* e, bool viewport, bool& result);

template <class Q>
class LayerWidget : public Q, public LayerHost {
 public:
  using Q::Q;
  bool callNative(QEvent* e, bool viewport) override { return Q::event(e); }

 protected:
  bool event(QEvent* e) override {
    bool r = false;
    if (kw && routeEvent(this, this, e, false, r)) return r;
    return Q::event(e);
  }
  // Windows moves the focus only through the dialog manager.
  bool focusNextPrevChild(bool) override { return false; }
};

template <class Q>
class LayerScrollWidget : public LayerWidget<Q> {
 public:
  using LayerWidget<Q>::LayerWidget;
  bool callNative(QEvent* e, bool viewport) override {
    return viewport ? Q::viewportEvent(e) : Q::event(e);
  }

 protected:
  bool viewportEvent(QEvent* e) override {
    bool r = false;
    if (this->kw && routeEvent(this, this, e, true, r)) return r;
    return Q::viewportEvent(e);
  }
};

// A window of the program's own class created with WS_HSCROLL or WS_VSCROLL draws the window's
// own bars; followScrollState shows each while the range the window set can scroll and keeps it
// in step.
QWidget* makeWindowWithBars(DWORD style, QWidget* parent);
void followScrollState(KWindow* k);

// Runs the widget's own handling of the Qt event behind the message being handled, if the
// message came from one; else makes an equivalent event. Returns whether anything ran.
bool runNative(KWindow* k, UINT msg, WPARAM wp, LPARAM lp);
// The SB_ code of a Qt scroll bar's action; SB_ENDSCROLL for an action without one.
UINT scrollCodeOf(int sliderAction);
// A notification to the parent: WM_COMMAND(MAKEWPARAM(id, code), hwnd).
void notifyParent(KWindow* k, UINT code);
LRESULT sendNotify(KWindow* k, NMHDR* hdr);  // WM_NOTIFY to the parent; fills hwndFrom/idFrom
LRESULT callWndProc(KWindow* k, UINT msg, WPARAM wp, LPARAM lp);
void notifyGeometry(KWindow* k);
// Windows places a top-level window by its outer rectangle (GetWindowRect, the placement);
// Qt places it by its client area. These two speak Windows' terms.
QRect outerGeometry(QWidget* w);
void setOuterGeometry(QWidget* w, QRect outer, bool move = true, bool size = true);
// Asks a resizable (WS_THICKFRAME) window for its tracking limits and applies them to its
// client size; false when the window was destroyed while answering.
bool askTrackingLimits(QWidget* w);
void setFocusTo(KWindow* k, Qt::FocusReason reason);

QString qs(LPCTSTR s);
QString qs(LPCTSTR s, int n);
CString cs(const QString& s);
int copyText(const QString& s, LPTSTR buffer, int max);  // WM_GETTEXT-style copy
QColor qcolor(COLORREF c);
COLORREF colorref(const QColor& c);
QFont fontOf(HFONT h);
HFONT defaultGuiFont();
// A template's font (face, points; 0 points: 8). The Windows dialog faces ("MS Shell Dlg",
// "MS Sans Serif", "Tahoma" and their kin) are stood in for by a metric-compatible face, so the
// dialog base units come out as Windows gives them.
QFont dialogFont(LPCTSTR face, int points);
bool isWindowsDialogFace(const QString& face);
// The font of a face at a pixel height, with the stand-in for the Windows dialog faces.
QFont dialogFaceFont(const QString& face, int pixels);

// Window classes by name.
struct ClassInfo {
  Kind kind;
  QWidget* (*make)(DWORD style, QWidget* parent);
  NativeClass* (*native)();
};
const ClassInfo* findClass(LPCTSTR name, DWORD style);
void registerClass(const char16_t* name, const ClassInfo& info);

// Creates the window for wnd (which may be null: the layer then makes one of the right class).
KWindow* createWindow(CWnd* wnd, LPCTSTR cls, LPCTSTR name, DWORD style, DWORD exStyle,
                      const QRect& rect, KWindow* parent, int id);
CWnd* makeDefaultObject(Kind kind);

// The cursor a control's own widget shows; WM_SETCURSOR before a mouse message.
HCURSOR controlCursor();
void askCursor(KWindow* k, QWidget* under, UINT mouseMsg);
// Offers a key pressed inside a loop of its own (an open menu) to the application's message
// filter with that code; true when the filter took it.
bool offerMessageFilter(int code, HWND hwnd, QKeyEvent* e);
// Fills a Qt menu from a menu handle (pop-ups of the bar and of TrackPopupMenu alike); a
// chosen command goes to choose.
void fillQMenu(QMenu* qm, HMENU h, HWND owner, const std::function<void(UINT)>& choose);
// The number of pop-up menu loops run so far (TrackPopupMenu).
unsigned popupMenuLoops();
// Input that reaches a window after a pop-up menu closed but before its loop has returned waits
// for that (Windows leaves it in the queue for after TrackPopupMenu); true when it was kept.
bool holdForEndingMenuLoop(QWidget* target, QEvent* e);
// Whether an accelerator table loaded from the resources binds that virtual key.
bool isLoadedAccelerator(UINT vk, bool ctrl, bool shift, bool alt);
void fillMenuBar(QMenuBar* bar, HMENU h, HWND frame);
// Adds what a window DC drew to the window's overlay and asks for a paint.
void addOverlay(KWindow* k, const QImage& drawn);
// Paint session: the painter of the paint event in progress.
struct PaintSession {
  KWindow* k;
  QWidget* target;
  QPainter* painter = nullptr;
  QRect rect;
  bool erased = false;
  QPainter* get();
  ~PaintSession();
};
PaintSession* currentPaint(KWindow* k);

// GDI objects behind the handles.
struct GdiData {
  enum Type { Pen, Brush, Font, Bitmap, Region, Icon } type;
  QPen pen;
  QBrush brush;
  QFont font;
  QPixmap pixmap;
  QRegion region;
  bool nullPen = false;
  bool nullBrush = false;
  bool stock = false;
  CGdiObject* owner = nullptr;  // permanent C++ object, if any
  CGdiObject* temp = nullptr;   // the object FromHandle gave out
  LOGFONT lf{};
};
GdiData* gdi(HGDIOBJ h);
HGDIOBJ newGdi(GdiData* d);
void deleteGdi(HGDIOBJ h);
QPixmap iconPixmap(HICON h);
HICON iconFromPixmap(const QPixmap& p);

struct DcState;
DcState* newDcState(QPainter* painter, bool ownsPainter, QWidget* widget, KWindow* k);
QPixmap* dcSurface(CDC* dc);
// Gives dc the state (and makes it the state's owner).
void adoptDc(CDC* dc, DcState* s);

// Registries of resources.
const AFX_MENUITEM* findMenu(UINT id, int* count);
QPixmap findBitmap(UINT id);
QPixmap findIcon(UINT id);

// Runs a modal dialog; whenRunning (if any) is called once inside its loop.
INT_PTR runModal(CDialog* dlg, std::function<void()> whenRunning);
// Dialog units of a dialog (from its font).
QSize dialogBaseUnits(const QFont& f);
void destroyChildrenOf(KWindow* k);
void registerWindow(KWindow* k);
void widgetGone(KWindow* k);
void setMessageModifiers(Qt::KeyboardModifiers m);
QString stripMnemonic(const QString& s);
// Sends WM_DRAWITEM for an owner-drawn control from inside its paint event.
// Sends the WM_CTLCOLOR message of a control to its parent and applies the answer.
void askCtlColor(KWindow* k);
void applyCtlColor(KWindow* k, QWidget* part, UINT msg);
void ownerDraw(KWindow* k, UINT ctlType, UINT itemID, UINT state, ULONG_PTR data, const QRect& r);

}  // namespace afx
