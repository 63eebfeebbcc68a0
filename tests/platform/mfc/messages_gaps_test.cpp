// Window DCs outside painting, WM_SETCURSOR and the cursors, the application's message
// filter in dialog and menu loops, and the one walk of PreTranslateMessage per message.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>
#include <thread>

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::captureWindow;
using kelmot::test::PromptScript;
using kelmot::test::pressKey;
using kelmot::test::pump;
using kelmot::test::showActive;

namespace {

// ---------------------------------------------------------------- window DCs
// Paints itself white; what a window DC draws shows until a paint of an invalidated area.
class WhiteWnd : public CWnd {
 public:
  // Compared before and after the steps of a case, so the test knows that a paint really ran.
  int paints = 0;

 protected:
  // Fills the whole client rectangle and not just the invalid part. The left-half case below
  // relies on the paint DC keeping that fill inside the invalidated area, or the red on the right
  // would turn white.
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    ++paints;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(WhiteWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void drawRed(CWnd& w, const CRect& r, bool throughHandle) {
  if (throughHandle) {
    HDC h = ::GetDC(w.m_hWnd);
    ::FillRect(h, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The red covers the black fill made through the raw handle, so red is found only if the
    // wrapper draws on the same DC and the later call wins. It has to come before ReleaseDC, which
    // ends the use of the handle.
    CDC::FromHandle(h)->FillSolidRect(&r, RGB(255, 0, 0));
    ::ReleaseDC(w.m_hWnd, h);
  } else {
    CClientDC dc(&w);
    dc.FillSolidRect(&r, RGB(255, 0, 0));
  }
}

// Saves the window as an image and reads the pixel back from it. A point outside the image gives
// an invalid QColor, which equals neither red nor white, so a failed capture can't pass for an
// expected colour.
QColor pixelOf(CWnd& w, int x, int y, const std::string& png) {
  std::string path = captureWindow(&w, png);
  QImage img(QString::fromStdString(path));
  return img.valid(x, y) ? img.pixelColor(x, y) : QColor();
}

TEST(WindowDc, WhatIsDrawnOutsidePaintingShowsUntilAnInvalidatedPaintCoversIt) {
  struct Case {
    const char* name;
    std::function<void(WhiteWnd&)> steps;
    bool redLeft, redRight;  // at (20, 20) and (70, 20)
  };
  // The band covers both probe points, (20, 20) and (70, 20), but not (50, 50), which has to stay
  // white in all cases.
  const CRect band(10, 10, 90, 30);
  const Case cases[] = {
      {"client DC", [&](WhiteWnd& w) { drawRed(w, band, false); }, true, true},
      {"GetDC and ReleaseDC", [&](WhiteWnd& w) { drawRed(w, band, true); }, true, true},
      {"then the whole window invalidated", [&](WhiteWnd& w) { drawRed(w, band, false); w.Invalidate(); }, false, false},
      {"invalidated before, painted after", [&](WhiteWnd& w) { w.Invalidate(); drawRed(w, band, false); }, false, false},
      {"then the left half invalidated",
       [&](WhiteWnd& w) {
         drawRed(w, band, false);
         // The left half reaches from x = 0 to 50, so the repaint takes the red at x = 20 and
         // leaves it at x = 70.
         CRect left(0, 0, 50, 60);
         w.InvalidateRect(&left);
       },
       false, true},
      {"then a paint elsewhere",
       [&](WhiteWnd& w) {
         // Red lies only under the left probe here. The area repainted next starts at x = 60, so
         // it doesn't touch the red, and the right probe is white because nothing red was drawn
         // there.
         drawRed(w, CRect(10, 10, 30, 30), false);
         CRect other(60, 0, 100, 60);
         w.InvalidateRect(&other);
         // Asks for the paint at once instead of leaving it to the pump that follows the steps.
         w.UpdateWindow();
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogFrame frame;
    ASSERT_TRUE(frame.CreateTop(200, 100));
    WhiteWnd w;
    ASSERT_TRUE(w.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 60), &frame, 1));
    showActive(&frame);
    pump();
    // Read after the pump, so the paints that belong to showing the window are not counted.
    int before = w.paints;
    c.steps(w);
    // Lets the pending paint run. This is why an area invalidated before the drawing still loses
    // its red: the paint comes after both steps.
    pump();
    EXPECT_EQ(pixelOf(w, 20, 20, "windowdc.png"), c.redLeft ? QColor(255, 0, 0) : QColor(255, 255, 255));
    EXPECT_EQ(pixelOf(w, 70, 20, "windowdc.png"), c.redRight ? QColor(255, 0, 0) : QColor(255, 255, 255));
    EXPECT_EQ(pixelOf(w, 50, 50, "windowdc.png"), QColor(255, 255, 255));
    // This holds for the first two cases too, which invalidate nothing: their red has outlived an
    // OnPaint that filled the client area with white.
    EXPECT_GT(w.paints, before);
  }
}

TEST(WindowDc, AControlThatPaintsItselfShowsItToo) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop(200, 150));
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, CRect(0, 0, 120, 100), &frame, 4));
  list.AddString(u"one");
  showActive(&frame);
  pump();
  CRect r(40, 50, 80, 80);
  // The probe at (60, 65) lies inside this rectangle, which spans 40 to 80 across and 50 to 80
  // down.
  drawRed(list, r, false);
  pump();
  EXPECT_EQ(pixelOf(list, 60, 65, "windowdc_list.png"), QColor(255, 0, 0));
  list.Invalidate();
  pump();
  // Only the absence of red is checked, because the list's own colours are not set here.
  EXPECT_NE(pixelOf(list, 60, 65, "windowdc_list.png"), QColor(255, 0, 0));
}

TEST(WindowDc, TextExtentOfAControlsDcWithNoFontSelected) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 150, 24), &frame, 2));
  // Taken from the widget before any SetFont, so it measures the control's default font, and it
  // keeps doing so when the larger font is set below.
  QFontMetrics fm(edit.GetQWidget()->font());
  {
    CClientDC dc(&edit);
    CSize s = dc.GetTextExtent(CString(u"Hello world"));
    EXPECT_EQ(s.cx, fm.horizontalAdvance(QStringLiteral("Hello world")));
    EXPECT_EQ(s.cy, fm.height());
    EXPECT_GT(s.cx, 0);
  }
  CFont big;
  // The size is in tenths of a point, so 240 asks for 24 points.
  big.CreatePointFont(240, u"Sans");
  edit.SetFont(&big);
  HDC h = ::GetDC(edit.m_hWnd);
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentPoint32(h, u"Hello world", 11, &sz));
  ::ReleaseDC(edit.m_hWnd, h);
  // The DC was fetched after SetFont and no font was selected into it, so a wider text means that
  // it took over the control's new font.
  EXPECT_GT(sz.cx, fm.horizontalAdvance(QStringLiteral("Hello world")));
  // Locals are destroyed in reverse order, so the font goes before the edit. Detaching it here
  // keeps the edit from holding a font that no longer exists.
  edit.SetFont(nullptr);
}

// ---------------------------------------------------------------- cursors
void moveOver(CWnd& w, int x, int y) {
  // Sends a move with no button down straight to the widget. sendEvent returns after the event was
  // handled, so callers can check the cursor and the log without pumping.
  QWidget* q = w.GetQWidget();
  QMouseEvent ev(QEvent::MouseMove, QPointF(x, y), q->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                 Qt::NoModifier);
  QApplication::sendEvent(q, &ev);
}

// One log is shared by parent and child, which makes the order of their calls visible. The field
// under stays null as long as the parent isn't asked.
struct CursorLog {
  std::vector<std::string> calls;
  HWND under = nullptr;
  UINT hit = 0, mouse = 0;
};

class CursorParent : public CWnd {
 public:
  // Must be set before the window can get WM_SETCURSOR, as the handler uses it unchecked.
  CursorLog* log = nullptr;
  HCURSOR take = nullptr;  // set it and answer TRUE

 protected:
  afx_msg BOOL OnSetCursor(CWnd* w, UINT hit, UINT msg) {
    log->calls.push_back("parent");
    log->under = w ? w->m_hWnd : nullptr;
    log->hit = hit;
    log->mouse = msg;
    if (take) {
      ::SetCursor(take);
      return TRUE;
    }
    return CWnd::OnSetCursor(w, hit, msg);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CursorParent, CWnd)
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

class CursorChild : public CWnd {
 public:
  CursorLog* log = nullptr;
  // Base passes the question on through CWnd, which asks the parent. Take sets the hand and ends
  // it there. Decline answers FALSE without calling the base, so neither the parent nor the class
  // cursor gets a say.
  enum Mode { Base, Take, Decline } mode = Base;

 protected:
  afx_msg BOOL OnSetCursor(CWnd* w, UINT hit, UINT msg) {
    log->calls.push_back("child");
    if (mode == Take) {
      ::SetCursor(LoadCursor(nullptr, IDC_HAND));
      return TRUE;
    }
    if (mode == Decline) return FALSE;
    return CWnd::OnSetCursor(w, hit, msg);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CursorChild, CWnd)
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

TEST(Cursor, SetCursorAsksTheParentFirstThenTheClassCursor) {
  struct Case {
    const char* name;
    CursorChild::Mode child;
    LPCTSTR parentTakes;  // IDC_ id or null
    int classCursor;      // 0: the framework's window, 1: own class with a cross, 2: own class without cursor
    const char* calls;
    Qt::CursorShape shape;
  };
  const Case cases[] = {
      {"nobody takes it", CursorChild::Base, nullptr, 0, "child parent", Qt::ArrowCursor},
      {"the parent takes it", CursorChild::Base, IDC_SIZEWE, 0, "child parent", Qt::SizeHorCursor},
      {"the child takes it", CursorChild::Take, IDC_SIZEWE, 0, "child", Qt::PointingHandCursor},
      {"the child declines without the base", CursorChild::Decline, IDC_SIZEWE, 0, "child", Qt::IBeamCursor},
      {"class cursor", CursorChild::Base, nullptr, 1, "child parent", Qt::CrossCursor},
      {"class without cursor keeps the one shown", CursorChild::Base, nullptr, 2, "child parent", Qt::IBeamCursor},
      {"the parent wins over the class cursor", CursorChild::Base, IDC_WAIT, 1, "child parent", Qt::WaitCursor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CursorLog log;
    CursorParent parent;
    parent.log = &log;
    parent.take = c.parentTakes ? LoadCursor(nullptr, c.parentTakes) : nullptr;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
    CursorChild child;
    child.log = &log;
    child.mode = c.child;
    // A null class name leaves the choice to the framework, whose window shows the arrow. The
    // second registration names no cursor, which is what makes that window keep the one already
    // shown.
    LPCTSTR cls = c.classCursor == 1 ? AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_CROSS))
                  : c.classCursor == 2 ? AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW)
                                       : nullptr;
    ASSERT_TRUE(child.Create(cls, u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 60), &parent, 7));
    showActive(&parent);
    ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    // The I-beam set just before serves as the marker: if it is still there after the move,
    // nothing has replaced it.
    moveOver(child, 5, 5);
    EXPECT_EQ(join(log.calls), c.calls);
    // Skipped where the child ended the question itself. Otherwise the parent must be told of the
    // child's window, not of its own.
    if (log.under) {
      EXPECT_EQ(log.under, child.m_hWnd);
      EXPECT_EQ(log.hit, static_cast<UINT>(HTCLIENT));
      EXPECT_EQ(log.mouse, static_cast<UINT>(WM_MOUSEMOVE));
    }
    EXPECT_EQ(child.GetQWidget()->cursor().shape(), c.shape);
  }
}

TEST(Cursor, ButtonsAskTooAndControlsKeepTheirOwnCursor) {
  CursorLog log;
  CursorParent parent;
  parent.log = &log;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 34), &parent, 3));
  showActive(&parent);
  QWidget* q = edit.GetQWidget();
  // The edit's own shape is remembered rather than named, and it has to come back once the parent
  // stops taking the cursor.
  Qt::CursorShape own = q->cursor().shape();
  moveOver(edit, 5, 5);
  EXPECT_EQ(q->cursor().shape(), own);
  parent.take = LoadCursor(nullptr, IDC_SIZENS);
  moveOver(edit, 6, 5);
  EXPECT_EQ(q->cursor().shape(), Qt::SizeVerCursor);
  kelmot::test::click(&edit, 6, 6);
  // The log keeps the last call only, so the press asked for the cursor and nothing after it in
  // the click did.
  EXPECT_EQ(log.mouse, static_cast<UINT>(WM_LBUTTONDOWN));
  parent.take = nullptr;
  moveOver(edit, 7, 5);
  EXPECT_EQ(q->cursor().shape(), own);
}

TEST(Cursor, LoadCursorGivesTheSystemCursorsAndTheWaitCursorRestores) {
  const std::pair<LPCTSTR, Qt::CursorShape> shapes[] = {
      {IDC_ARROW, Qt::ArrowCursor}, {IDC_HAND, Qt::PointingHandCursor}, {IDC_WAIT, Qt::WaitCursor},
      {IDC_SIZEWE, Qt::SizeHorCursor}, {IDC_SIZENS, Qt::SizeVerCursor}, {IDC_IBEAM, Qt::IBeamCursor},
      {IDC_CROSS, Qt::CrossCursor},
  };
  CursorLog log;
  CursorParent parent;
  parent.log = &log;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
  showActive(&parent);
  // Brings the mouse over the window first, because the loop below expects SetCursor to show on
  // this widget.
  moveOver(parent, 5, 5);
  for (const auto& [id, shape] : shapes) {
    HCURSOR h = LoadCursor(nullptr, id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, id), h);  // shared, as system cursors are
    ::SetCursor(h);
    EXPECT_EQ(GetCursor(), h);
    EXPECT_EQ(parent.GetQWidget()->cursor().shape(), shape);
  }
  HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
  ::SetCursor(hand);
  {
    CWaitCursor wait;
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    parent.BeginWaitCursor();  // nested: the outer one restores
    parent.EndWaitCursor();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(GetCursor(), hand);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // From a worker thread the cursor changes on the user-interface thread.
  std::thread([]() { CWaitCursor wait; }).join();
  // join only waits for the thread to end. The cursor changes it asked for are carried out here,
  // and they must cancel out, leaving the hand and no override cursor.
  pump();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(GetCursor(), hand);
}

// ---------------------------------------------------------------- message filter
constexpr UINT IDD_FILTER = 9601, IDM_FILTER_POPUP = 9602, ID_FILTER_CMD = 33101, ID_FILTER_ITEM = 33102;
constexpr UINT IDA_FILTER = 9603, IDD_FILTER_PANEL = 9604;
constexpr int IDC_FILTER_EDIT = 1201, IDC_FILTER_PANEL_EDIT = 1202;
// The edit is the first tab stop, so it has the focus when the dialog opens. The cases outside the
// panel depend on that and set no focus themselves.
const AFX_DLGITEM filterItems[] = {
    RcEditText(IDC_FILTER_EDIT, 5, 5, 100, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcDefPushButton(u"OK", IDOK, 5, 25, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 60, 25, 50, 14),
};
const AFX_DLGITEM filterPanelItems[] = {
    RcEditText(IDC_FILTER_PANEL_EDIT, 2, 2, 80, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
};
const AFX_MENUITEM filterMenu[] = {
    {0, MF_POPUP, 0, u"Popup"},
    {1, 0, ID_FILTER_ITEM, u"Item"},
};
// A virtual-key entry is matched against WM_KEYDOWN together with the state of Ctrl, so a plain G
// passes by it.
const ACCEL filterAccels[] = {{FVIRTKEY | FCONTROL, 'G', static_cast<WORD>(ID_FILTER_CMD)}};
AFX_RESOURCES(filterResources) {
  AfxRegisterDialogTemplate({IDD_FILTER, u"Filter", 0, 0, 120, 45, WS_POPUP | WS_CAPTION, 0, nullptr, 8, filterItems,
                             AFX_DIALOG_ITEMS_COUNT(filterItems)});
  AfxRegisterDialogTemplate({IDD_FILTER_PANEL, u"", 0, 45, 90, 20, WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, nullptr, 8,
                             filterPanelItems, AFX_DIALOG_ITEMS_COUNT(filterPanelItems)});
  AfxRegisterMenu(IDM_FILTER_POPUP, filterMenu, 2);
  AfxRegisterAccelerators(IDA_FILTER, filterAccels, 1);
}

// Shared by the application, the windows and the dialogs, each adding its word as the key reaches
// it. It must be emptied before each case, since the whole text is compared.
std::vector<std::string> g_trace;

// Like the program's application: its accelerators go to the main window from any loop.
class FilterApp : public CWinApp {
 public:
  HACCEL accel = LoadAccelerators(nullptr, MAKEINTRESOURCE(IDA_FILTER));
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == 'G') g_trace.push_back("app");
    return CWinApp::PreTranslateMessage(m);
  }
  BOOL ProcessMessageFilter(int code, LPMSG m) override {
    // Negative codes don't come from a dialog or menu loop, so they go to the base without a trace
    // or an accelerator lookup.
    if (code < 0) return CWinApp::ProcessMessageFilter(code, m);
    if (m->message == WM_KEYDOWN && m->wParam == 'G') g_trace.push_back("filter " + std::to_string(code));
    CWnd* main = AfxGetMainWnd();
    // With Ctrl+G the main window has handled its command before this returns TRUE, and TRUE ends
    // the message: the edit gets neither the key nor a character. A plain G finds no accelerator
    // and falls through to the base.
    if (main && TranslateAccelerator(main->m_hWnd, accel, m)) return TRUE;
    return CWinApp::ProcessMessageFilter(code, m);
  }
};

class MainWnd : public CWnd {
 protected:
  afx_msg void OnCmd() { g_trace.push_back("command"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MainWnd, CWnd)
  ON_COMMAND(ID_FILTER_CMD, OnCmd)
END_MESSAGE_MAP()

class FilterEdit : public CEdit {
 public:
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == 'G') g_trace.push_back("edit");
    return CEdit::PreTranslateMessage(m);
  }

 protected:
  afx_msg void OnKeyDown(UINT c, UINT r, UINT f) {
    if (c == 'G') g_trace.push_back("keydown");
    CEdit::OnKeyDown(c, r, f);
  }
  afx_msg void OnChar(UINT c, UINT r, UINT f) {
    // WM_KEYDOWN carries the key 'G', while WM_CHAR carries the character typed, which without
    // Shift is 'g', or 103.
    g_trace.push_back("char " + std::to_string(c));
    CEdit::OnChar(c, r, f);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FilterEdit, CEdit)
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
END_MESSAGE_MAP()

// A panel inside the dialog: a child dialog, which leaves the filter to the dialog.
class FilterPanel : public CDialog {
 public:
  FilterEdit edit;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Attaches the member to the edit made from the template, so that its PreTranslateMessage and
    // message handlers see the keys.
    edit.SubclassDlgItem(IDC_FILTER_PANEL_EDIT, this);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == 'G') g_trace.push_back("panel");
    return CDialog::PreTranslateMessage(m);
  }
};

class FilterDialog : public CDialog {
 public:
  FilterDialog() : CDialog(IDD_FILTER) {}
  FilterEdit edit;
  FilterPanel panel;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    edit.SubclassDlgItem(IDC_FILTER_EDIT, this);
    panel.Create(IDD_FILTER_PANEL, this);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == 'G') g_trace.push_back("dialog");
    return CDialog::PreTranslateMessage(m);
  }
};

// Sets up the application and its main window for one test. The application is declared first and
// so outlives the window, and the destructor clears both pointers to the window before the window
// itself goes.
class AppScope {
 public:
  FilterApp app;
  MainWnd main;
  AppScope() {
    main.CreateEx(0, nullptr, u"main", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0);
    app.m_pMainWnd = &main;
    AfxSetMainWnd(&main);
    // Drops whatever was traced while the window was being created.
    g_trace.clear();
  }
  ~AppScope() {
    AfxSetMainWnd(nullptr);
    app.m_pMainWnd = nullptr;
  }
};

TEST(MessageFilter, ModalDialogOffersKeysToTheApplicationOnceInWindowsOrder) {
  AppScope scope;
  showActive(&scope.main);
  struct Case {
    const char* name;
    bool inPanel;
    int mods;
    const char* trace;
  };
  // The walk runs once: the application's entry, the focused edit, its parents, the dialog
  // and its manager (which asks the filter), then the edit's own messages when nothing took
  // the key.
  const Case cases[] = {
      {"accelerator", false, Qt::ControlModifier, "app edit dialog filter 0 command"},
      {"plain key", false, 0, "app edit dialog filter 0 keydown char 103"},
      {"accelerator in a panel", true, Qt::ControlModifier, "app edit panel dialog filter 0 command"},
      {"plain key in a panel", true, 0, "app edit panel dialog filter 0 keydown char 103"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_trace.clear();
    PromptScript script;
    // Registered before DoModal, as the function runs inside the modal loop. The IDCANCEL it
    // returns closes the dialog and becomes DoModal's result.
    script.dialog(IDD_FILTER, [&](CDialog& d) {
      CWnd* e = c.inPanel ? static_cast<FilterDialog&>(d).panel.GetDlgItem(IDC_FILTER_PANEL_EDIT)
                          : d.GetDlgItem(IDC_FILTER_EDIT);
      if (c.inPanel) e->SetFocus();
      // The expected trace starts at the focused edit, so a wrong focus is reported here and not
      // just as a puzzling trace.
      EXPECT_EQ(CWnd::GetFocus(), e);
      pressKey(e, Qt::Key_G, c.mods);
      return IDCANCEL;
    });
    FilterDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(join(g_trace), c.trace);
  }
}

TEST(MessageFilter, OpenMenuOffersKeysWithTheMenuCode) {
  AppScope scope;
  showActive(&scope.main);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDM_FILTER_POPUP));
  // Runs while the menu is open, so the key goes to the popup from inside the menu's loop. The id
  // returned stands for the item the user picks.
  AfxSetPopupMenuChooser([](CMenu*) -> UINT {
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(popup, nullptr);
    if (popup) QTest::keyClick(popup, Qt::Key_G, Qt::ControlModifier);
    return ID_FILTER_ITEM;
  });
  UINT r = static_cast<UINT>(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &scope.main));
  // The chooser is not tied to this test, so it is taken out before later menus can meet it.
  AfxSetPopupMenuChooser(nullptr);
  EXPECT_EQ(r, ID_FILTER_ITEM);
  // The 2 is MSGF_MENU, where the dialog gave 0. There is no "app" entry, as the menu's loop
  // offers the key to the filter without the PreTranslateMessage walk. The picked item adds
  // nothing, because TPM_RETURNCMD returns its id instead of sending it.
  EXPECT_EQ(join(g_trace), "filter 2 command");
  // Without a message filter of its own the framework takes nothing.
  CWinApp plain;
  MSG m{scope.main.m_hWnd, WM_KEYDOWN, 'G', 0, 0, {}};
  EXPECT_FALSE(plain.ProcessMessageFilter(MSGF_DIALOGBOX, &m));
  EXPECT_FALSE(plain.ProcessMessageFilter(-1, &m));
}

}  // namespace
