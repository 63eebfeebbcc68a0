// The window layer: CCmdTarget, CWnd and its messages, dialogs, the basic controls, GDI, menus.
// Each CWnd owns one QWidget, but this header names no Qt type beyond forward declarations so
// that the whole program can include it cheaply.
#pragma once

#include "platform/win32/windows.h"
#include "platform/mfc/afxobject.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxstructs.h"

class QWidget;
class QPainter;
class QFont;

class CWnd;
class CDC;
class CMenu;
class CFont;
class CScrollBar;
class CCmdUI;
class CDialog;
class CBitmap;
class CBrush;
class CPen;
class CRgn;
class CGdiObject;
// Pointers to it are enough for the declarations below; code that fills one in needs the full
// definition.
struct WINDOWPLACEMENT;

#define afx_msg

// MFC code calls GetSafeHwnd() and friends on null pointers; the compiler may not assume this
// is non-null there.
template <class T>
inline const T* AfxLaunder(const T* p) {
  // Reading the pointer back from a volatile object hides from the optimiser that it came from
  // this, so a later null test stays in the code.
  const T* volatile v = p;
  return v;
}

// ---------------------------------------------------------------- geometry helpers
class CSize : public SIZE {
 public:
  CSize() { cx = cy = 0; }
  CSize(int x, int y) { cx = x; cy = y; }
  CSize(SIZE s) { cx = s.cx; cy = s.cy; }
  bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const SIZE& o) const { return !(*this == o); }
  CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
  CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
};

class CPoint : public POINT {
 public:
  CPoint() { x = y = 0; }
  CPoint(int ix, int iy) { x = ix; y = iy; }
  CPoint(POINT p) { x = p.x; y = p.y; }
  // Takes the signed 16-bit halves of a message parameter, x from the low word and y from the high
  // word, so positions left of or above the origin stay negative: 0x0005FFFE gives x = -2, y = 5.
  // It is explicit because LPARAM is a plain integer that would otherwise turn into a point
  // unasked.
  explicit CPoint(LPARAM lp) { x = GET_X_LPARAM(lp); y = GET_Y_LPARAM(lp); }
  void Offset(int dx, int dy) { x += dx; y += dy; }
  bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
  bool operator!=(const POINT& o) const { return !(*this == o); }
  CPoint operator+(POINT o) const { return CPoint(x + o.x, y + o.y); }
  // The difference of two points is again a CPoint, so the distances are read from x and y and not
  // from cx and cy.
  CPoint operator-(POINT o) const { return CPoint(x - o.x, y - o.y); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint& operator+=(POINT o) { x += o.x; y += o.y; return *this; }
  CPoint& operator-=(POINT o) { x -= o.x; y -= o.y; return *this; }
};

class CRect : public RECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  // The pointer is dereferenced without a test, so it must not be null.
  CRect(LPCRECT r) { *this = CRect(*r); }
  // The size is added to the corner: point (10, 20) with size (30, 40) gives left 10, top 20,
  // right 40, bottom 60.
  CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
  // Negative when the edges are swapped; call NormalizeRect first where that can happen, for
  // instance after dragging to the left.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Integer division drops the half: edges 0 and 5 have their centre at 2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // True for swapped edges too, not just for zero width or height. IsRectNull is narrower: a
  // rectangle 5, 5, 5, 5 is empty but not null.
  BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so
  // neighbours that share an edge do not both claim a point. In 0, 0, 10, 10 the point (9, 9) is
  // inside and (10, 10) is not.
  BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  // Both sides move, so the width grows by twice dx: edges 10 and 20 inflated by 3 become 7 and
  // 23, and the width goes from 10 to 16.
  void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  // Takes one amount for each side, all counted inwards; a negative amount moves that edge
  // outwards.
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  // Puts swapped edges in order, which Width, Height and PtInRect rely on: with left 10 and right
  // 2, PtInRect can hold for no point at all.
  void NormalizeRect();
  // The result goes into this object, and the return value tells whether the two rectangles
  // overlap.
  BOOL IntersectRect(LPCRECT a, LPCRECT b);
  BOOL UnionRect(LPCRECT a, LPCRECT b);
  // Moves the top left corner to a given place and keeps the size: 10, 10, 30, 20 moved to (0, 5)
  // is offset by -10 and -5 and becomes 0, 5, 20, 15.
  void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
  // Lets a CRect be passed where a function wants an LPRECT to fill in. The pointer is to this
  // object itself, so it is good just as long as the object lives.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
  bool operator==(const RECT& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const RECT& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------- message maps
class CCmdTarget;

// One call through a message-map entry: the message and where its result goes.
struct AFX_CALL {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Kept apart from the BOOL that a thunk returns, because zero is a valid message result and
  // could not also mean "not handled".
  LRESULT* pResult;
  UINT nID;
  int nCode;
  void* pExtra;
};
// One function type serves all entries, whatever the signature of the handler behind them: the
// arguments come out of the call and the result goes back through it.
typedef BOOL (*AFX_THUNK)(CCmdTarget* target, AFX_CALL& call);

enum AfxEntryKind : UINT {
  // AFX_MSGMAP holds no count, so the array is closed by an entry of this kind. Being zero, it is
  // also the kind of a value-initialised entry.
  AfxEntry_end = 0,
  AfxEntry_message,     // nMessage
  AfxEntry_registered,  // *pRegistered
  AfxEntry_command,     // WM_COMMAND nCode, ids nID..nLastID
  AfxEntry_notify,      // WM_NOTIFY code nCode, ids nID..nLastID
  AfxEntry_reflect,     // reflected message nMessage (WM_COMMAND, WM_NOTIFY with nCode, others)
};

// The kind decides which of the other fields mean something, as noted beside its enumerators; the
// rest are ignored for that kind.
struct AFX_MSGMAP_ENTRY {
  UINT kind;
  UINT nMessage;
  int nCode;
  UINT nID;
  // The range includes this id, so an entry for a single command has the same value in nID and
  // nLastID.
  UINT nLastID;
  AFX_THUNK pfn;
  // A pointer and not a number, because a registered message gets its number at run time, after a
  // constant table has been laid down.
  const UINT* pRegistered;
};

struct AFX_MSGMAP {
  // A function and not a pointer to the map, so linking to the map of a base class in another
  // source file does not depend on the order in which static data is set up.
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Equal to BN_CLICKED, so one command entry serves a menu item and a button with the same id.
constexpr int CN_COMMAND = 0;
// Negative, so it cannot meet a notification code from WM_COMMAND, which is an unsigned 16-bit
// value from 0 to 65535.
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// Declares two functions: the static one gives the map of the class itself, for derived classes to
// link to, and the virtual one gives the map for the object's run-time class. The macro leaves the
// access at protected, so members declared after it need their own access label.
#define DECLARE_MESSAGE_MAP()                         \
 protected:                                           \
  static const AFX_MSGMAP* GetThisMessageMap();       \
  const AFX_MSGMAP* GetMessageMap() const override;

#include "platform/mfc/afxmsg.h"

// ---------------------------------------------------------------- command targets
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Commands (nCode CN_COMMAND or a control notification) and CN_UPDATE_COMMAND_UI with a
  // CCmdUI in pExtra. With probe set, only tells whether a handler exists.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

  // Finds the first entry of the chain that matches, most derived class first.
  static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT kind, UINT message,
                                           int code, UINT id);

  // BeginWaitCursor and EndWaitCursor belong in pairs; CWaitCursor is the easier choice where a
  // function has several ways out.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  // Written out and not made with DECLARE_MESSAGE_MAP, because GetMessageMap is first introduced
  // here and the macro's override would not compile.
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Stands for one user-interface item while its state is being updated. It travels as pExtra of
// OnCmdMsg with the code CN_UPDATE_COMMAND_UI, and the handler answers by calling Enable,
// SetCheck, SetRadio or SetText on it. These are virtual so that an item that is not a menu entry
// can put them into effect in its own way.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CWnd* m_pOther = nullptr;
  UINT m_nIndexMax = 0;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCTSTR text);
  // Just raises a flag: the handler still runs to its end, and the routing code has to look at the
  // flag afterwards.
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Routes the update through target; disables when nobody handles the command.
  BOOL DoUpdate(CCmdTarget* target, BOOL bDisableIfNoHndler);
};

// Ties the wait cursor to a scope, so that it ends on every way out of the block, an exception
// included. It needs a named variable: an unnamed temporary would be destroyed at the end of its
// own statement.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();
};

// ---------------------------------------------------------------- CWnd
class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)
 public:
  // Null while no window is attached. Read it through GetSafeHwnd where the CWnd pointer itself
  // may be null.
  HWND m_hWnd = nullptr;

  CWnd();
  ~CWnd() override;

  // Lets a CWnd object be passed where a handle is wanted. It does not apply to a CWnd pointer,
  // which needs GetSafeHwnd.
  operator HWND() const { return GetSafeHwnd(); }
  HWND GetSafeHwnd() const {
    // The test and the read both have to go through self; testing this directly could be optimised
    // away.
    const CWnd* self = AfxLaunder(this);
    return self ? self->m_hWnd : nullptr;
  }
  // The C++ object of a window (the layer gives every window one).
  static CWnd* FromHandle(HWND hWnd);
  // A null result means that no object stands for the handle; CToolTipCtrl takes it as the sign
  // that a tool's window is gone.
  static CWnd* FromHandlePermanent(HWND hWnd);
  static CWnd* GetFocus();
  static CWnd* GetActiveWindow();
  static CWnd* GetCapture();
  static CWnd* WindowFromPoint(POINT screen);
  BOOL Attach(HWND hWnd);
  HWND Detach();

  // Creation and destruction.
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                      const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                        DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                        LPVOID lpParam = nullptr);
  // Takes a position and a size where the overload above takes edges, and a parent handle in place
  // of a CWnd. It is not virtual, and a class that overrides the one above hides this one unless
  // it adds a using declaration.
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // The structure comes by reference, so an override can change style or position before the
  // window exists.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PreSubclassWindow();
  // The last call a window's object gets, and so the usual place for "delete this" in objects that
  // live as long as their window. Nothing may touch the object after that.
  virtual void PostNcDestroy();
  // Attaches this object to an existing dialog item: it keeps style, geometry, text, font,
  // tab position and enabled state; this object's message map sees its messages from now on.
  virtual BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  BOOL SubclassWindow(HWND hWnd);
  HWND UnsubclassWindow();

  // Messages.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                BOOL bDeep = TRUE);
  // The way of a message follows MFC: WindowProc offers it to OnWndMsg, which searches the message
  // map and hands WM_COMMAND and WM_NOTIFY to OnCommand and OnNotify. What nobody handles goes on
  // to DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The return value says whether the message was handled, and pResult carries its answer; the two
  // must not be mixed up, since zero is a valid answer.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Gives a control the chance to deal with a notification that was sent to its parent, so its
  // behaviour can live in the control's own class.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  // TRUE means that the message is used up and must not be translated or dispatched any more.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Walks PreTranslateMessage from pMsg's window up to (and including) hWndStop.
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  // Takes no arguments and works from the message now being handled, so it makes sense just inside
  // a handler.
  LRESULT Default();
  const MSG* GetCurrentMessage();

  // Identity and relations.
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  CWnd* GetDlgItem(int nID) const;
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwner);
  CWnd* GetTopLevelParent() const;
  CWnd* GetParentOwner() const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return GetWindow(nFlag); }
  CWnd* GetTopWindow() const { return GetWindow(GW_CHILD); }
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  BOOL IsChild(const CWnd* pWnd) const;
  // The first ancestor of that run-time class, or null.
  CWnd* GetParentOfKind(const CRuntimeClass* cls) const;
  static CWnd* GetDesktopWindow();

  // State.
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  // A constant answer: code that skips its layout or painting for a minimised window will do that
  // work here.
  BOOL IsIconic() const { return FALSE; }
  BOOL IsZoomed() const;
  CWnd* SetFocus();
  CWnd* SetActiveWindow();
  BOOL SetForegroundWindow();
  void BringWindowToTop();
  CWnd* SetCapture();

  // Geometry (child windows in the parent's client coordinates).
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void GetClientRect(LPRECT lpRect) const;
  void GetWindowRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  CWnd* ChildWindowFromPoint(POINT point) const;

  // Painting.
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  // Has no effect, so an area that was invalidated before is not taken back by this call.
  void ValidateRect(LPCRECT lpRect) {}
  void UpdateWindow();
  // With the default flags the repaint happens at once and not with some later paint message; with
  // both region arguments null it covers the whole window.
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  void SetRedraw(BOOL bRedraw = TRUE);
  CDC* GetDC();
  // Gives the same device context as GetDC, so drawing uses the same origin, and ReleaseDC is the
  // counterpart here as well.
  CDC* GetWindowDC() { return GetDC(); }
  int ReleaseDC(CDC* pDC);

  // Text, styles, fonts, icons.
  void SetWindowText(LPCTSTR lpszString);
  // As in Windows, nMaxCount includes the terminating null: a value of 10 leaves room for nine
  // characters.
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  // Over the free functions of afxframe.h.
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
  void DragAcceptFiles(BOOL bAccept = TRUE);

  // Timers: WM_TIMER(id) on the user-interface thread.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD) = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);

  // Dialog helpers.
  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);
  void SetDlgItemText(int nID, LPCTSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  // Zero is also what comes back when the text is not a number; lpTrans tells the two cases apart.
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  UINT IsDlgButtonChecked(int nIDButton) const;
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
  // TRUE moves values from the controls into the variables, FALSE the other way round. FALSE as
  // the result means that a check failed, and the variables may then be updated in part.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Does nothing by default, so UpdateData has nothing to exchange until a class overrides this.
  // The word class is needed because CDataExchange is defined further down.
  virtual void DoDataExchange(class CDataExchange* pDX) {}

  // Scroll bars of the window itself.
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  int GetScrollPos(int nBar) const;
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
  int GetScrollLimit(int nBar) const;
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);

  // Menus of top-level windows.
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  void DrawMenuBar();   // shows the menu as it is now (e.g. after a pop-up was added)

  // The widget behind the window (for the layer's own helpers and tests).
  QWidget* GetQWidget() const;
  static CWnd* FromQWidget(const QWidget* w);

  // Default message handlers: each runs the window class's own behaviour.
  afx_msg int OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnNcDestroy();
  afx_msg void OnClose() { Default(); }
  // The arguments are dropped, here and in the handlers like it, because Default uses the current
  // message. A derived handler that passes a smaller size to this one changes nothing.
  afx_msg void OnSize(UINT, int, int) { Default(); }
  afx_msg void OnMove(int, int) { Default(); }
  afx_msg void OnPaint() { Default(); }
  // Where a message has an answer, the result of Default is passed on; a derived handler that
  // calls the base should return it too.
  afx_msg BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
  afx_msg void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
  afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
  afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnKillFocus(CWnd*) { Default(); }
  afx_msg void OnSetFocus(CWnd*) { Default(); }
  afx_msg void OnContextMenu(CWnd*, CPoint) { Default(); }
  afx_msg BOOL OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
  afx_msg void OnSysColorChange() { Default(); }
  afx_msg void OnTimer(UINT_PTR) { Default(); }
  afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT);
  afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
  afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
  afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
  afx_msg void OnEnable(BOOL) { Default(); }
  afx_msg UINT OnGetDlgCode() { return static_cast<UINT>(Default()); }
  afx_msg void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  afx_msg void OnSetFont(CFont*, BOOL) { Default(); }
  afx_msg void OnSettingChange(UINT, LPCTSTR) { Default(); }
  afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  afx_msg void OnInitMenu(CMenu*) { Default(); }
  afx_msg void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  afx_msg void OnMenuSelect(UINT, UINT, HMENU) { Default(); }
  afx_msg void OnEnterMenuLoop(BOOL) { Default(); }
  afx_msg void OnExitMenuLoop(BOOL) { Default(); }
  afx_msg void OnUnInitMenuPopup(CMenu*, UINT) { Default(); }
  afx_msg void OnEnterIdle(UINT, CWnd*) { Default(); }
  afx_msg void OnDropFiles(HDROP) { Default(); }
  afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
  afx_msg void OnCaptureChanged(CWnd*) { Default(); }
  afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }

  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------- dialogs
class CDataExchange {
 public:
  // The direction of the exchange: TRUE reads the controls into the variables, FALSE fills the
  // controls from them. The same DoDataExchange runs for both, so code in it that is meant for one
  // direction has to test this.
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
  // Leaves by an exception, so the exchanges that come after the failing one in DoDataExchange do
  // not run and their variables keep their old values.
  void Fail();
};

// Ties a control object to the dialog item and copies no value, unlike the other exchanges.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first button of the group, and value is the zero-based place of the checked one, -1
// when none is checked: with the third button checked it is 2.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
// Belongs right after the DDX call for the same control, so that a failure is reported against
// that control.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);

// Thrown by CDataExchange::Fail; UpdateData catches it.
struct CUserException {};

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless: a child (or owned pop-up) built from the template.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  // Modal: runs a nested loop until EndDialog; answered by the prompter's script in tests.
  virtual INT_PTR DoModal();
  // As in Windows, the code after this call still runs; the modal loop ends when control gets back
  // to it.
  void EndDialog(int nResult);
  BOOL IsModal() const { return m_bModal; }
  int GetModalResult() const { return m_nModalResult; }
  UINT GetTemplateId() const { return m_nIDHelp; }

  // By the Windows rule, TRUE leaves the first focus to the dialog and FALSE says that the
  // override has set the focus itself.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  // Turns dialog units into pixels in place: horizontal units are quarters and vertical units
  // eighths of the base units. With base units of 8 by 16, left 4 becomes 8 and top 8 becomes 16.
  void MapDialogRect(LPRECT lpRect) const;
  BOOL IsDialogMessage(MSG* pMsg);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
  BOOL m_bModal = FALSE;
  // Starts at -1, which is not the value of IDOK or IDCANCEL, so it cannot be taken for either
  // answer.
  int m_nModalResult = -1;
  UINT m_nIDTemplate = 0;
  UINT m_nDefID = IDOK;

 public:
  // Builds the window and its items from the template, then sends WM_INITDIALOG.
  BOOL CreateFromTemplate(UINT nIDTemplate, CWnd* pParentWnd, BOOL bModal);
  // The modal loop's state (the layer's own).
  BOOL m_bEnded = FALSE;
  BOOL m_bFocusFirst = FALSE;
  // Untyped, so that this header need not name the type; the code that uses it must cast back to
  // exactly the type that was stored.
  void* m_pLoop = nullptr;

 protected:

  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------- basic controls
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID = 0xffff);
  // Hides the two-argument SetIcon of CWnd, so a call on a CStatic with a big-icon flag does not
  // compile without CWnd:: in front.
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
};

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCheck() const;
  void SetCheck(int nCheck);
  UINT GetState() const;
  void SetState(BOOL bHighlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HICON SetIcon(HICON hIcon);
  void Click();
  // An empty hook for owner-drawn buttons: a class that sets that style has to override it, or
  // this function paints nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  // As in Windows, 0 and -1 select the whole text, and a start of -1 removes the selection.
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
  void GetSel(int& nStartChar, int& nEndChar) const;
  // Packs start and end into 16 bits each, start in the low word; positions above 65535 do not
  // fit, and the overload with two references is the one for long texts.
  DWORD GetSel() const;
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
  // As with EM_LINELENGTH, the argument is a character position and not a line number:
  // LineLength(LineIndex(2)) measures the third line.
  int LineLength(int nLine = -1) const;
  int GetLineCount() const;
  int LineIndex(int nLine = -1) const;
  int LineFromChar(int nIndex = -1) const;
  // Use the returned count as the length of the copy; as in Windows, a terminating null is not to
  // be counted on.
  int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
  void LimitText(int nChars = 0);
  void SetLimitText(UINT nMax) { LimitText(static_cast<int>(nMax)); }
  UINT GetLimitText() const;
  BOOL GetModify() const;
  void SetModify(BOOL bModified = TRUE);
  BOOL CanUndo() const;
  BOOL Undo();
  void EmptyUndoBuffer();
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  void SetPasswordChar(TCHAR ch);
  void SetMargins(UINT nLeft, UINT nRight);
  int GetFirstVisibleLine() const;
  void LineScroll(int nLines, int nChars = 0);
  // A tip with title, text and icon (TTI_*) beside the edit, until the next input.
  BOOL ShowBalloonTip(LPCWSTR lpszTitle, LPCWSTR lpszText, INT ttiIcon = 0);
  BOOL HideBalloonTip();
};

// The balloon tip an edit shows now (for tests); false when it shows none.
bool AfxGetEditBalloonTip(HWND hWnd, CString& title, CString& text, int* icon = nullptr);

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const;
  int GetCurSel() const;
  // An index of -1 clears the selection. As in Windows, a selection set by the program sends no
  // CBN_SELCHANGE, so follow-up work has to be called by hand.
  int SetCurSel(int nSelect);
  // Use the returned index for SetItemData: in a sorted box the new string need not be the last
  // one.
  int AddString(LPCTSTR lpszString);
  int InsertString(int nIndex, LPCTSTR lpszString);
  // The items behind the deleted one move up by one, so a loop that deletes several should run
  // from the last index to the first.
  int DeleteString(UINT nIndex);
  void ResetContent();
  // Matches the beginning of an item, and the search starts behind nStartAfter; -1 searches from
  // the first item. FindStringExact wants the whole text.
  int FindString(int nStartAfter, LPCTSTR lpszString) const;
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
  int SelectString(int nStartAfter, LPCTSTR lpszString);
  void GetLBText(int nIndex, CString& rString) const;
  // No buffer size is passed, so the buffer must hold GetLBTextLen characters and a terminating
  // null.
  int GetLBText(int nIndex, LPTSTR lpszText) const;
  int GetLBTextLen(int nIndex) const;
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  // A failed lookup gives CB_ERR, which is -1 and becomes a non-null pointer here, so a null test
  // does not catch a bad index.
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* p) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(p)); }
  int SetDroppedWidth(UINT nWidth);
  int GetDroppedWidth() const;
  void ShowDropDown(BOOL bShowIt = TRUE);
  BOOL GetDroppedState() const;
  void GetDroppedControlRect(LPRECT lprect) const;
  BOOL LimitText(int nMaxChars);
  DWORD GetEditSel() const;
  BOOL SetEditSel(int nStartChar, int nEndChar);
  // As in Windows, index -1 stands for the selection field and not for an item of the list.
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetItemHeight(int nIndex) const;
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  int GetSel(int nIndex) const;
  int SetSel(int nIndex, BOOL bSelect = TRUE);
  int GetSelCount() const;
  // rgIndex must have room for nMaxItems values; the returned count says how many were filled in.
  int GetSelItems(int nMaxItems, LPINT rgIndex) const;
  int AddString(LPCTSTR lpszItem);
  int InsertString(int nIndex, LPCTSTR lpszItem);
  int DeleteString(UINT nIndex);
  void ResetContent();
  int FindString(int nStartAfter, LPCTSTR lpszItem) const;
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const;
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  int GetTopIndex() const;
  int SetTopIndex(int nIndex);
  int GetItemRect(int nIndex, LPRECT lpRect) const;
  int GetItemHeight(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // These three hide the CWnd versions that take nBar: the control is itself the bar, so there is
  // none to choose.
  int GetScrollPos() const;
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
};

// ---------------------------------------------------------------- free functions
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* pWnd);
// Message boxes go through the prompter (afxprompt.h).
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// Takes the id of a string resource in place of a text. A literal 0 fits both overloads equally
// well and does not compile.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                            HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
BOOL AfxIsUIThread();
// How many window calls were made off the user-interface thread (each one is a fault).
long AfxGetOffUIThreadWindowCalls();

// Within members of CWnd, a function here that shares its name with a member is hidden by it and
// must be called with :: in front.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so lParam must not point to a local variable of the
// caller.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
HWND GetFocus();
HWND SetFocus(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nID);
int GetDlgCtrlID(HWND hWnd);
BOOL DestroyWindow(HWND hWnd);
BOOL TranslateMessage(const MSG* pMsg);
LRESULT DispatchMessage(const MSG* pMsg);
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Services posted messages, timers and sends from other threads until the queue is empty.
void AfxPumpMessages();
BOOL IsChild(HWND hWndParent, HWND hWnd);
BOOL ReleaseCapture();
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
BOOL MessageBeep(UINT uType);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int x, int y);
// The key state at the time of the message being handled (high bit: down; low bit: toggled).
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
DWORD GetSysColor(int nIndex);
HBRUSH GetSysColorBrush(int nIndex);
int GetSystemMetrics(int nIndex);
UINT GetDoubleClickTime();
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
HWND GetForegroundWindow();
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName);
DWORD GetMessagePos();
LONG GetMessageTime();
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
BOOL SetRect(LPRECT r, int l, int t, int rt, int b);
BOOL PtInRect(const RECT* r, POINT p);
BOOL InflateRect(LPRECT r, int dx, int dy);
BOOL OffsetRect(LPRECT r, int dx, int dy);
// The return value is FALSE when the two do not overlap, and dst is then empty.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* r);

// Clipboard over the system clipboard; CF_UNICODETEXT texts keep their CR LF.
BOOL OpenClipboard(HWND hWndNewOwner);
// Belongs to a successful OpenClipboard, on failure paths too. To put data there the order is
// open, empty, set, close.
BOOL CloseClipboard();
BOOL EmptyClipboard();
// On success the memory belongs to the clipboard and must not be freed by the caller; on failure
// it is still the caller's.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// The handle stays with the clipboard: copy the data before CloseClipboard and do not free it.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// A movable block is known by its handle, and its address comes from here; balance each successful
// lock with GlobalUnlock.
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
HGLOBAL GlobalFree(HGLOBAL hMem);
// Can be larger than the size asked for, so the length of a text should be found by its
// terminating null within this bound.
SIZE_T GlobalSize(HGLOBAL hMem);
constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040,
               GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxmenu.h"
