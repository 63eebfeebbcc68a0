// Message-map macros. Each entry holds a small thunk that calls the handler by name on the
// class of the map, so a handler is found by the most derived map that names it and runs only
// its own code; calling the base class's handler runs the window's default behaviour.
#pragma once

// The lambda captures nothing, so it converts to the plain function pointer an entry holds. It
// sits inside GetThisMessageMap, which lets it reach non-public handlers and the ThisClass typedef
// made there. static_cast does not check the type, so the table may only be run on a target that
// really is a ThisClass. The body must return a BOOL itself; it is variadic so that commas outside
// parentheses pass through. The void casts quiet unused warnings where a body needs neither p nor
// c.
#define AFX_THUNK_OF(...)                                       \
  [](CCmdTarget* pTarget, AFX_CALL& c) -> BOOL {                \
    ThisClass* p = static_cast<ThisClass*>(pTarget);            \
    (void)p;                                                    \
    (void)c;                                                    \
    __VA_ARGS__                                                 \
  }

// The zeros fill the notification code and the id range, which a plain window message has no use
// for; the last field is for registered messages. The trailing comma belongs to the entry, so a
// map lists its macros without separators.
#define AFX_MSG_ENTRY(msg, ...) {AfxEntry_message, (msg), 0, 0, 0, AFX_THUNK_OF(__VA_ARGS__), nullptr},
// Keeps two answers apart: the handler's value goes to *c.pResult, while the returned TRUE marks
// the message as handled. An OnEraseBkgnd that returns FALSE thus stores 0 and still counts as
// handled. It expands to two statements, so it must not follow an if without braces, and it has to
// come last in a body.
#define AFX_RESULT(expr) *c.pResult = static_cast<LRESULT>(expr); return TRUE;

// Leaves a function and an array initialiser open, so only entry macros may follow until
// END_MESSAGE_MAP closes both. The thunks cast to ThisClass, and the end macro links to
// TheBaseClass. sizeof needs complete types, so the map must come after both class definitions.
// The table is a function-local static, shared by the objects of the class.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static_assert(sizeof(ThisClass) >= sizeof(TheBaseClass), "");                   \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The same opening for a class template with one type parameter, closed by the same
// END_MESSAGE_MAP. Each instantiation gets a table of its own, and baseClass may itself depend on
// type_name.
#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)                 \
  template <typename type_name>                                                     \
  const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const {                    \
    return GetThisMessageMap();                                                     \
  }                                                                                 \
  template <typename type_name>                                                     \
  const AFX_MSGMAP* theClass<type_name>::GetThisMessageMap() {                      \
    typedef theClass<type_name> ThisClass;                                          \
    typedef baseClass TheBaseClass;                                                 \
    static_assert(sizeof(ThisClass) >= sizeof(TheBaseClass), "");                   \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The end entry is needed because the map keeps just a pointer to its first entry and no count; it
// also keeps the array valid when a map lists nothing. The base link is the address of a function,
// not its result, so the base's table is not fetched while this one is built. If the base has no
// map of its own, the name resolves to the one it inherits.
#define END_MESSAGE_MAP()                                                           \
      {AfxEntry_end, 0, 0, 0, 0, nullptr, nullptr}};                                \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap,         \
                                          &_messageEntries[0]};                     \
    return &messageMap;                                                             \
  }

// ---- window messages ----
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, AFX_RESULT(p->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam))))
// A handler that returns nothing leaves *c.pResult as the dispatcher set it; TRUE alone marks the
// message as handled.
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, p->OnDestroy(); return TRUE;)
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, p->OnNcDestroy(); return TRUE;)
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, p->OnClose(); return TRUE;)
// Width and height share one lParam: 0x00C80140 reaches OnSize as cx 320 (0x140) and cy 200
// (0xC8).
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, p->OnSize(static_cast<UINT>(c.wParam), static_cast<SHORT>(LOWORD(c.lParam)), static_cast<SHORT>(HIWORD(c.lParam))); return TRUE;)
// Coordinates can be negative, and LOWORD alone would lose the sign: through SHORT, a low word of
// 0xFFF6 arrives as -10 instead of 65526.
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, p->OnMove(static_cast<SHORT>(LOWORD(c.lParam)), static_cast<SHORT>(HIWORD(c.lParam))); return TRUE;)
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, p->OnPaint(); return TRUE;)
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, AFX_RESULT(p->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)))))
// The position has 16 bits, so it can only express -32768 to 32767. In Windows lParam is zero when
// the window's own bar scrolls rather than a scroll bar control. The cast to CScrollBar is
// unchecked and merely retypes what FromHandle returned.
#define ON_WM_HSCROLL() AFX_MSG_ENTRY(WM_HSCROLL, p->OnHScroll(LOWORD(c.wParam), static_cast<SHORT>(HIWORD(c.wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))); return TRUE;)
#define ON_WM_VSCROLL() AFX_MSG_ENTRY(WM_VSCROLL, p->OnVScroll(LOWORD(c.wParam), static_cast<SHORT>(HIWORD(c.wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))); return TRUE;)
// The high word is a signed distance: wParam 0xFF880000 gives -120, one notch towards the user,
// with no keys held. Windows reports the wheel's point in screen coordinates, unlike that of the
// button messages, and it is passed on unconverted.
#define ON_WM_MOUSEWHEEL() AFX_MSG_ENTRY(WM_MOUSEWHEEL, AFX_RESULT(p->OnMouseWheel(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), CPoint(c.lParam))))
// The handler is looked up as a member of ThisClass, so a class that lists the entry without
// declaring the handler runs the inherited one.
#define AFX_MOUSE_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, p->fn(static_cast<UINT>(c.wParam), CPoint(c.lParam)); return TRUE;)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
// Splits lParam into repeat count and flags: 0xC01E0001 gives a count of 1 and flags 0xC01E. Bits
// 30 and 31 of lParam, the previous and the transition state, are therefore tested as 0x4000 and
// 0x8000 in the handler.
#define AFX_KEY_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, p->fn(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)); return TRUE;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSCHAR() AFX_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
// wParam names the other window of the change: the one gaining the focus here, the one losing it
// in ON_WM_SETFOCUS.
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, p->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); return TRUE;)
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, p->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); return TRUE;)
// Windows sends lParam -1 when the keyboard asked for the menu; nothing here replaces it with a
// real position, so the handler has to deal with that case.
#define ON_WM_CONTEXTMENU() AFX_MSG_ENTRY(WM_CONTEXTMENU, p->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), CPoint(c.lParam)); return TRUE;)
#define ON_WM_HELPINFO() AFX_MSG_ENTRY(WM_HELP, AFX_RESULT(p->OnHelpInfo(reinterpret_cast<HELPINFO*>(c.lParam))))
#define ON_WM_SYSCOLORCHANGE() AFX_MSG_ENTRY(WM_SYSCOLORCHANGE, p->OnSysColorChange(); return TRUE;)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, p->OnTimer(static_cast<UINT_PTR>(c.wParam)); return TRUE;)
// Serves all WM_CTLCOLORxxx messages; nCode carries the CTLCOLOR_ kind.
#define ON_WM_CTLCOLOR() AFX_MSG_ENTRY(WM_CTLCOLOR, AFX_RESULT(reinterpret_cast<LRESULT>(p->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), static_cast<UINT>(c.nCode)))))
// The handler returns nothing, so the result is a fixed TRUE, which tells the sender that the item
// was drawn. AFX_RESULT brings its own semicolons.
#define ON_WM_DRAWITEM() AFX_MSG_ENTRY(WM_DRAWITEM, p->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)); AFX_RESULT(TRUE))
// The sizes travel back in the structure behind lParam, which the handler fills in; the result
// only says that it was processed.
#define ON_WM_MEASUREITEM() AFX_MSG_ENTRY(WM_MEASUREITEM, p->OnMeasureItem(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)); AFX_RESULT(TRUE))
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, p->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)); return TRUE;)
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, p->OnEnable(static_cast<BOOL>(c.wParam)); return TRUE;)
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, AFX_RESULT(p->OnGetDlgCode()))
#define ON_WM_WINDOWPOSCHANGED() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, p->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c.lParam)); return TRUE;)
// The low word is the hit-test code and the high word the mouse message behind the request:
// 0x02000001 means HTCLIENT during WM_MOUSEMOVE. The handler's result matters here, as TRUE stops
// further cursor processing.
#define ON_WM_SETCURSOR() AFX_MSG_ENTRY(WM_SETCURSOR, AFX_RESULT(p->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam))))
// Unlike the focus messages, this one carries the other window in lParam; wParam is taken up by
// the state and the minimized flag.
#define ON_WM_ACTIVATE() AFX_MSG_ENTRY(WM_ACTIVATE, p->OnActivate(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), static_cast<BOOL>(HIWORD(c.wParam))); return TRUE;)
#define ON_WM_INITMENU() AFX_MSG_ENTRY(WM_INITMENU, p->OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam))); return TRUE;)
#define ON_WM_INITMENUPOPUP() AFX_MSG_ENTRY(WM_INITMENUPOPUP, p->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), LOWORD(c.lParam), static_cast<BOOL>(HIWORD(c.lParam))); return TRUE;)
// The menu is passed as a raw handle, not a CMenu. Windows reports a closed menu with flags 0xFFFF
// and a null handle, so test for that before using the item.
#define ON_WM_MENUSELECT() AFX_MSG_ENTRY(WM_MENUSELECT, p->OnMenuSelect(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<HMENU>(c.lParam)); return TRUE;)
#define ON_WM_ENTERMENULOOP() AFX_MSG_ENTRY(WM_ENTERMENULOOP, p->OnEnterMenuLoop(static_cast<BOOL>(c.wParam)); return TRUE;)
#define ON_WM_EXITMENULOOP() AFX_MSG_ENTRY(WM_EXITMENULOOP, p->OnExitMenuLoop(static_cast<BOOL>(c.wParam)); return TRUE;)
#define ON_WM_ENTERIDLE() AFX_MSG_ENTRY(WM_ENTERIDLE, p->OnEnterIdle(static_cast<UINT>(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))); return TRUE;)
#define ON_WM_UNINITMENUPOPUP() AFX_MSG_ENTRY(WM_UNINITMENUPOPUP, p->OnUnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), HIWORD(c.lParam)); return TRUE;)
#define ON_WM_DROPFILES() AFX_MSG_ENTRY(WM_DROPFILES, p->OnDropFiles(reinterpret_cast<HDROP>(c.wParam)); return TRUE;)
// The handler answers by changing the structure in place; there is no result to return.
#define ON_WM_GETMINMAXINFO() AFX_MSG_ENTRY(WM_GETMINMAXINFO, p->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)); return TRUE;)
#define ON_WM_CAPTURECHANGED() AFX_MSG_ENTRY(WM_CAPTURECHANGED, p->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))); return TRUE;)
#define ON_WM_SETTINGCHANGE() AFX_MSG_ENTRY(WM_SETTINGCHANGE, p->OnSettingChange(static_cast<UINT>(c.wParam), reinterpret_cast<LPCTSTR>(c.lParam)); return TRUE;)

// The handler gets both parameters undecoded and must return a value that converts to LRESULT. It
// cannot decline the message, since the thunk returns TRUE whatever the value.
#define ON_MESSAGE(message, memberFxn) AFX_MSG_ENTRY(message, AFX_RESULT(p->memberFxn(c.wParam, c.lParam)))
// A registered message gets its number at run time, so the entry stores the variable's address and
// leaves the message field 0. The variable must live as long as the table, which normally means
// static storage.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {AfxEntry_registered, 0, 0, 0, 0, AFX_THUNK_OF(AFX_RESULT(p->memberFxn(c.wParam, c.lParam))), &(nMessageVariable)},

// ---- commands and control notifications to the parent ----
#define ON_COMMAND(id, memberFxn) \
  {AfxEntry_command, WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK_OF(p->memberFxn(); return TRUE;), nullptr},
// The handler's own BOOL becomes the thunk's answer, so returning FALSE reports the command as not
// handled, which ON_COMMAND cannot do.
#define ON_COMMAND_EX(id, memberFxn) \
  {AfxEntry_command, WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK_OF(return p->memberFxn(c.nID);), nullptr},
// Single-id entries store their id as both ends, so both ends belong to the range: 100 to 109
// covers ten commands. The handler learns from c.nID which one it was.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {AfxEntry_command, WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_THUNK_OF(p->memberFxn(c.nID); return TRUE;), nullptr},
// Shares kind, message and id with ON_COMMAND; only the code differs, so one id can have an entry
// of each sort. c.pExtra must point to a CCmdUI for this code.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  {AfxEntry_command, WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK_OF(p->memberFxn(static_cast<CCmdUI*>(c.pExtra)); return TRUE;), nullptr},
// Unlike ON_COMMAND_RANGE, the id is not passed separately; the handler has to take it from the
// CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
  {AfxEntry_command, WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_THUNK_OF(p->memberFxn(static_cast<CCmdUI*>(c.pExtra)); return TRUE;), nullptr},
// Matches what notifyParent sends: the control's id and the notification code packed into wParam.
// The handler gets neither, nor the control.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {AfxEntry_command, WM_COMMAND, static_cast<int>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK_OF(p->memberFxn(); return TRUE;), nullptr},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {AfxEntry_command, WM_COMMAND, static_cast<int>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_THUNK_OF(p->memberFxn(c.nID); return TRUE;), nullptr},
// Windows defines many of these codes as unsigned negatives: NM_CLICK is 0U-2, stored here as -2.
// Without the cast, the brace initialiser would reject such a constant as narrowing. The handler
// writes *pResult itself, and the notification counts as handled in any case.
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
  {AfxEntry_notify, WM_NOTIFY, static_cast<int>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK_OF(p->memberFxn(reinterpret_cast<NMHDR*>(c.lParam), c.pResult); return TRUE;), nullptr},
// The handler gives two separate answers: its BOOL says whether the notification was handled, and
// *pResult holds the value for the sender.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
  {AfxEntry_notify, WM_NOTIFY, static_cast<int>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), AFX_THUNK_OF(return p->memberFxn(c.nID, reinterpret_cast<NMHDR*>(c.lParam), c.pResult);), nullptr},
// The id comes first in the argument list, as in ON_NOTIFY_EX, but the handler's return value is
// ignored.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {AfxEntry_notify, WM_NOTIFY, static_cast<int>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_THUNK_OF(p->memberFxn(c.nID, reinterpret_cast<NMHDR*>(c.lParam), c.pResult); return TRUE;), nullptr},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {AfxEntry_notify, WM_NOTIFY, static_cast<int>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_THUNK_OF(return p->memberFxn(c.nID, reinterpret_cast<NMHDR*>(c.lParam), c.pResult);), nullptr},

// From here to ON_STN_DBLCLK the macros only fix the code of ON_CONTROL, so their handlers take no
// arguments and must read the control's state themselves. In Windows EN_CHANGE follows the redraw
// of the text, while EN_UPDATE precedes it.
#define ON_EN_CHANGE(id, f) ON_CONTROL(EN_CHANGE, id, f)
#define ON_EN_UPDATE(id, f) ON_CONTROL(EN_UPDATE, id, f)
#define ON_EN_KILLFOCUS(id, f) ON_CONTROL(EN_KILLFOCUS, id, f)
#define ON_EN_SETFOCUS(id, f) ON_CONTROL(EN_SETFOCUS, id, f)
#define ON_EN_MAXTEXT(id, f) ON_CONTROL(EN_MAXTEXT, id, f)
#define ON_BN_CLICKED(id, f) ON_CONTROL(BN_CLICKED, id, f)
#define ON_BN_DOUBLECLICKED(id, f) ON_CONTROL(BN_DOUBLECLICKED, id, f)
#define ON_BN_SETFOCUS(id, f) ON_CONTROL(BN_SETFOCUS, id, f)
#define ON_BN_KILLFOCUS(id, f) ON_CONTROL(BN_KILLFOCUS, id, f)
#define ON_CBN_SELCHANGE(id, f) ON_CONTROL(CBN_SELCHANGE, id, f)
#define ON_CBN_SELENDOK(id, f) ON_CONTROL(CBN_SELENDOK, id, f)
#define ON_CBN_SELENDCANCEL(id, f) ON_CONTROL(CBN_SELENDCANCEL, id, f)
#define ON_CBN_EDITCHANGE(id, f) ON_CONTROL(CBN_EDITCHANGE, id, f)
#define ON_CBN_EDITUPDATE(id, f) ON_CONTROL(CBN_EDITUPDATE, id, f)
#define ON_CBN_KILLFOCUS(id, f) ON_CONTROL(CBN_KILLFOCUS, id, f)
#define ON_CBN_SETFOCUS(id, f) ON_CONTROL(CBN_SETFOCUS, id, f)
#define ON_CBN_DROPDOWN(id, f) ON_CONTROL(CBN_DROPDOWN, id, f)
#define ON_CBN_CLOSEUP(id, f) ON_CONTROL(CBN_CLOSEUP, id, f)
#define ON_CBN_DBLCLK(id, f) ON_CONTROL(CBN_DBLCLK, id, f)
#define ON_LBN_SELCHANGE(id, f) ON_CONTROL(LBN_SELCHANGE, id, f)
#define ON_LBN_DBLCLK(id, f) ON_CONTROL(LBN_DBLCLK, id, f)
#define ON_LBN_KILLFOCUS(id, f) ON_CONTROL(LBN_KILLFOCUS, id, f)
#define ON_LBN_SETFOCUS(id, f) ON_CONTROL(LBN_SETFOCUS, id, f)
#define ON_STN_CLICKED(id, f) ON_CONTROL(STN_CLICKED, id, f)
#define ON_STN_DBLCLK(id, f) ON_CONTROL(STN_DBLCLK, id, f)

// ---- reflection: the control handles its own notification before its parent ----
// "Ends here": the parent's map does not see the notification.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  {AfxEntry_reflect, WM_COMMAND, static_cast<int>(wNotifyCode), 0, 0, AFX_THUNK_OF(p->memberFxn(); return TRUE;), nullptr},
// "Passes on" when the handler returns FALSE.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
  {AfxEntry_reflect, WM_COMMAND, static_cast<int>(wNotifyCode), 0, 0, AFX_THUNK_OF(return p->memberFxn();), nullptr},
// The id fields stay 0 because the control is handling its own notification; the code alone
// selects the entry.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
  {AfxEntry_reflect, WM_NOTIFY, static_cast<int>(wNotifyCode), 0, 0, AFX_THUNK_OF(p->memberFxn(reinterpret_cast<NMHDR*>(c.lParam), c.pResult); return TRUE;), nullptr},
// FALSE lets the parent's map see the notification as well.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
  {AfxEntry_reflect, WM_NOTIFY, static_cast<int>(wNotifyCode), 0, 0, AFX_THUNK_OF(return p->memberFxn(reinterpret_cast<NMHDR*>(c.lParam), c.pResult);), nullptr},
// A null brush means the control has no colour of its own, so the thunk returns FALSE before
// touching *c.pResult and the parent can answer. The CTLCOLOR_ kind arrives in c.nCode and is
// handed to the handler, not matched by the entry.
#define ON_WM_CTLCOLOR_REFLECT() \
  {AfxEntry_reflect, WM_CTLCOLOR, 0, 0, 0, AFX_THUNK_OF(HBRUSH b = p->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), static_cast<UINT>(c.nCode)); if (!b) return FALSE; AFX_RESULT(reinterpret_cast<LRESULT>(b))), nullptr},
// Calls DrawItem, not OnDrawItem, and drops the control id from wParam, since the control is the
// target itself.
#define ON_WM_DRAWITEM_REFLECT() \
  {AfxEntry_reflect, WM_DRAWITEM, 0, 0, 0, AFX_THUNK_OF(p->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)); AFX_RESULT(TRUE)), nullptr},
#define ON_WM_MEASUREITEM_REFLECT() \
  {AfxEntry_reflect, WM_MEASUREITEM, 0, 0, 0, AFX_THUNK_OF(p->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)); AFX_RESULT(TRUE)), nullptr},
// The bar in lParam is left out because the control receiving this is the bar.
#define ON_WM_HSCROLL_REFLECT() \
  {AfxEntry_reflect, WM_HSCROLL, 0, 0, 0, AFX_THUNK_OF(p->HScroll(LOWORD(c.wParam), static_cast<SHORT>(HIWORD(c.wParam))); return TRUE;), nullptr},
#define ON_WM_VSCROLL_REFLECT() \
  {AfxEntry_reflect, WM_VSCROLL, 0, 0, 0, AFX_THUNK_OF(p->VScroll(LOWORD(c.wParam), static_cast<SHORT>(HIWORD(c.wParam))); return TRUE;), nullptr},
