// The menu loop as the owner hears of it: WM_ENTERMENULOOP, WM_INITMENU, WM_MENUSELECT as the
// highlight moves (grayed items too), WM_UNINITMENUPOPUP, WM_EXITMENULOOP, then the command;
// grayed owner-drawn items under the mouse; the application's cursors; HTERROR over a
// disabled window.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>
#include <map>
#include <memory>
#include <set>

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::pump;
using kelmot::test::showActive;

namespace {

constexpr UINT IDR_LOOP = 9801;
constexpr UINT ID_ALPHA = 33401, ID_BETA = 33402, ID_GAMMA = 33403, ID_DELTA = 33404, ID_OWN = 33405,
               ID_OWN_GRAYED = 33406;

const AFX_MENUITEM loopMenu[] = {
    {0, MF_POPUP, 0, u"&Edit"},
    {1, 0, ID_ALPHA, u"Alpha"},
    {1, MF_GRAYED, ID_BETA, u"Beta"},
    {1, MF_CHECKED, ID_GAMMA, u"Gamma"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_POPUP, 0, u"More"},
    {2, 0, ID_DELTA, u"Delta"},
};

AFX_RESOURCES(menuLoopResources) { AfxRegisterMenu(IDR_LOOP, loopMenu, static_cast<int>(std::size(loopMenu))); }

std::string list(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& e : v) s += (s.empty() ? "" : ", ") + e;
  return s;
}

QAction* actionNamed(QMenu* m, const char* text) {
  for (QAction* a : m->actions())
    if (a->text() == QLatin1String(text)) return a;
  return nullptr;
}

void press(QWidget* w, int key) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &down);
}

std::string flagNames(UINT f) {
  std::string n;
  if (f & MF_POPUP) n += 'P';
  if (f & MF_GRAYED) n += 'G';
  if (f & MF_CHECKED) n += 'C';
  if (f & MF_OWNERDRAW) n += 'O';
  if (f & MF_HILITE) n += 'H';
  return n.empty() ? "-" : n;
}

// Logs the loop; menus are named by what the test tells it.
class LoopFrame : public CFrameWnd {
 public:
  std::vector<std::string> log;
  std::map<HMENU, std::string> names;
  std::map<UINT, std::set<std::string>> drawn;
  std::vector<UINT> idle;  // WM_ENTERIDLE's reasons, apart from the log: when it comes depends on the queue

  std::string name(HMENU h) {
    if (!h) return "0";
    auto it = names.find(h);
    return it == names.end() ? "?" : it->second;
  }
  std::string take() {
    std::string s = list(log);
    log.clear();
    return s;
  }

 protected:
  afx_msg void OnEnterMenuLoop(BOOL popup) { log.push_back("enter " + std::to_string(popup)); }
  afx_msg void OnExitMenuLoop(BOOL popup) { log.push_back("exit " + std::to_string(popup)); }
  afx_msg void OnInitMenu(CMenu* m) { log.push_back("init " + name(m->GetSafeHmenu())); }
  afx_msg void OnInitMenuPopup(CMenu* m, UINT pos, BOOL) {
    log.push_back("popup " + name(m->GetSafeHmenu()) + " " + std::to_string(pos));
  }
  afx_msg void OnUnInitMenuPopup(CMenu* m, UINT) { log.push_back("uninit " + name(m->GetSafeHmenu())); }
  afx_msg void OnMenuSelect(UINT item, UINT flags, HMENU h) {
    if (flags == 0xFFFF) {
      log.push_back("select none " + name(h));
      return;
    }
    log.push_back("select " + std::to_string(item) + " " + flagNames(flags) + " " + name(h));
  }
  afx_msg void OnEnterIdle(UINT why, CWnd*) { idle.push_back(why); }
  afx_msg void OnCommandRange(UINT id) { log.push_back("command " + std::to_string(id)); }
  afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT m) {
    m->itemWidth = 80;
    m->itemHeight = 20;
  }
  afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT d) {
    std::string s;
    if (d->itemState & ODS_SELECTED) s += 'S';
    if (d->itemState & ODS_GRAYED) s += 'G';
    drawn[d->itemID].insert(s.empty() ? "-" : s);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(LoopFrame, CFrameWnd)
  ON_WM_ENTERMENULOOP()
  ON_WM_EXITMENULOOP()
  ON_WM_INITMENU()
  ON_WM_INITMENUPOPUP()
  ON_WM_UNINITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_ENTERIDLE()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_COMMAND_RANGE(ID_ALPHA, ID_OWN_GRAYED, OnCommandRange)
END_MESSAGE_MAP()

LoopFrame* makeFrame() {
  auto* f = new LoopFrame;
  if (!f->LoadFrame(IDR_LOOP, WS_OVERLAPPEDWINDOW)) return nullptr;
  CMenu* bar = f->GetMenu();
  f->names[bar->GetSafeHmenu()] = "bar";
  f->names[bar->GetSubMenu(0)->GetSafeHmenu()] = "edit";
  f->names[bar->GetSubMenu(0)->GetSubMenu(4)->GetSafeHmenu()] = "more";
  f->ShowWindow(SW_SHOW);
  showActive(f);
  return f;
}

// What the user does in the open Edit menu: mouse on Alpha (twice), keys down to the grayed
// Beta and on to Gamma, the mouse on More, then into its sub-menu onto Delta.
void walkEditMenu(QMenu* m) {
  m->setActiveAction(actionNamed(m, "Alpha"));
  m->setActiveAction(actionNamed(m, "Alpha"));
  press(m, Qt::Key_Down);
  press(m, Qt::Key_Down);
  QAction* more = actionNamed(m, "More");
  ASSERT_TRUE(more && more->menu());
  m->setActiveAction(more);  // opens the sub-menu as the mouse would
  for (int i = 0; i < 50 && !more->menu()->isVisible(); ++i) pump();
  ASSERT_TRUE(more->menu()->isVisible());
  more->menu()->setActiveAction(actionNamed(more->menu(), "Delta"));
  more->menu()->hide();
  pump();
}

const std::string walked = "select 33401 H edit, select 33402 GH edit, select 33403 CH edit, select 4 PH edit, "
                           "popup more 4, select 33404 H more, uninit more";

TEST(MenuLoop, TrackPopupMenuTellsTheOwnerUnlessNoNotify) {
  struct Case {
    const char* name;
    UINT flags;
    std::string log;
    BOOL result;
  } cases[] = {
      {"plain", 0,
       "enter 1, init edit, popup edit 0, " + walked + ", uninit edit, select none 0, exit 1, command 33401", TRUE},
      {"return the command", TPM_RETURNCMD,
       "enter 1, init edit, popup edit 0, " + walked + ", uninit edit, select none 0, exit 1", static_cast<BOOL>(ID_ALPHA)},
      {"no notifications", TPM_NONOTIFY, "command 33401", TRUE},
      {"neither", TPM_NONOTIFY | TPM_RETURNCMD, "", static_cast<BOOL>(ID_ALPHA)},
  };
  LoopFrame* f = makeFrame();
  ASSERT_NE(f, nullptr);
  CMenu* edit = f->GetMenu()->GetSubMenu(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f->log.clear();
    f->idle.clear();
    AfxSetPopupMenuChooser([&](CMenu*) -> UINT {
      auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      EXPECT_NE(m, nullptr);
      if (m) walkEditMenu(m);
      return ID_ALPHA;
    });
    BOOL r = edit->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | c.flags, 20, 20, f);
    AfxSetPopupMenuChooser(nullptr);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(f->take(), c.log);
    // The loop went idle after the selections it had to wait for.
    bool notifying = !(c.flags & TPM_NONOTIFY);
    EXPECT_EQ(!f->idle.empty(), notifying);
    for (UINT why : f->idle) EXPECT_EQ(why, static_cast<UINT>(MSGF_MENU));
  }
  f->DestroyWindow();
}

// A child that shows its menu on the right button's press, as a list does, and a parent that
// counts the WM_CONTEXTMENU reaching it.
struct PressMenuChild : CWnd {
  bool menuOnPress = true;
  void OnRButtonDown(UINT, CPoint point) {
    if (!menuOnPress) return;
    CMenu menu;
    menu.LoadMenu(IDR_LOOP);
    ClientToScreen(&point);
    menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PressMenuChild, CWnd)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

struct ContextMenuCounter : CWnd {
  int seen = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CONTEXTMENU) ++seen;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

bool showParentAndChild(ContextMenuCounter& parent, PressMenuChild& child) {
  if (!parent.CreateEx(0, nullptr, u"parent", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 200), nullptr, 0)) return false;
  if (!child.Create(nullptr, u"child", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 100), &parent, 1)) return false;
  showActive(&parent);
  return true;
}

// In Windows the menu loop takes the button's release, from which WM_CONTEXTMENU would come: a
// press that ran a menu is followed by no context menu, one that did not by one, for the parent.
TEST(MenuLoop, ARightPressThatRanAMenuIsFollowedByNoContextMenu) {
  ContextMenuCounter parent;
  PressMenuChild child;
  ASSERT_TRUE(showParentAndChild(parent, child));
  int menus = 0;
  AfxSetPopupMenuChooser([&](CMenu*) -> UINT {
    ++menus;
    return 0;
  });
  for (const bool menuOnPress : {true, false, true}) {
    SCOPED_TRACE(menuOnPress ? "menu on the press" : "no menu");
    child.menuOnPress = menuOnPress;
    parent.seen = menus = 0;
    kelmot::test::systemClick(&child, 20, 20, true);
    pump();
    EXPECT_EQ(menus, menuOnPress ? 1 : 0);
    EXPECT_EQ(parent.seen, menuOnPress ? 0 : 1);
  }
  AfxSetPopupMenuChooser(nullptr);
  child.DestroyWindow();
  parent.DestroyWindow();
}

// Enter ends the menu either way; only an enabled item gives its command.
TEST(MenuLoop, EnterOnAGrayedItemClosesTheMenuWithoutACommand) {
  struct Case {
    const char* item;
    BOOL result;
  } cases[] = {{"Alpha", static_cast<BOOL>(ID_ALPHA)}, {"Beta", 0}};
  LoopFrame* f = makeFrame();
  ASSERT_NE(f, nullptr);
  CMenu* edit = f->GetMenu()->GetSubMenu(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    bool closed = false;
    AfxSetPopupMenuChooser([&](CMenu*) -> UINT {
      auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      EXPECT_NE(m, nullptr);
      if (!m) return 0;
      m->setActiveAction(actionNamed(m, c.item));
      press(m, Qt::Key_Return);
      closed = !m->isVisible();
      return 0;
    });
    BOOL r = edit->TrackPopupMenu(TPM_RETURNCMD, 20, 20, f);
    AfxSetPopupMenuChooser(nullptr);
    EXPECT_TRUE(closed);
    EXPECT_EQ(r, c.result);
  }
  f->DestroyWindow();
}

TEST(MenuLoop, TheMenuBarsLoopSelectsItsPopUpFirst) {
  LoopFrame* f = makeFrame();
  ASSERT_NE(f, nullptr);
  auto* mw = qobject_cast<QMainWindow*>(f->GetQWidget());
  ASSERT_NE(mw, nullptr);
  AfxBuildMenuBar(f, f->GetMenu());
  QMenu* m = mw->menuBar()->actions().value(0) ? mw->menuBar()->actions()[0]->menu() : nullptr;
  ASSERT_NE(m, nullptr);
  f->log.clear();
  m->popup(mw->mapToGlobal(QPoint(5, 5)));
  pump();
  m->setActiveAction(actionNamed(m, "Alpha"));
  press(m, Qt::Key_Down);
  m->hide();
  pump();
  EXPECT_EQ(f->take(),
            "enter 0, init bar, select 0 PH bar, popup edit 0, select 33401 H edit, select 33402 GH edit, "
            "uninit edit, select none 0, exit 0");
  f->DestroyWindow();
}

// Qt leaves a disabled item unhighlighted; Windows selects it and the owner draws it so.
TEST(MenuLoop, AGrayedOwnerDrawnItemUnderTheMouseIsDrawnSelected) {
  LoopFrame* f = makeFrame();
  ASSERT_NE(f, nullptr);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, ID_OWN, reinterpret_cast<LPCTSTR>(1)));
  ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, ID_OWN_GRAYED, reinterpret_cast<LPCTSTR>(2)));
  f->names[menu.GetSafeHmenu()] = "own";
  struct Case {
    UINT id;
    const char* states;  // drawn while the mouse is on it, then after it left
    const char* select;
  } cases[] = {
      {ID_OWN, "S -", "select 33405 OH own"},
      {ID_OWN_GRAYED, "SG G", "select 33406 GOH own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    f->log.clear();
    std::string states;
    AfxSetPopupMenuChooser([&](CMenu*) -> UINT {
      auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      EXPECT_NE(m, nullptr);
      if (!m) return 0;
      QWidget* item = nullptr;
      for (QAction* a : m->actions())
        if (auto* wa = qobject_cast<QWidgetAction*>(a); wa && a->data().toUInt() == c.id) item = wa->defaultWidget();
      EXPECT_NE(item, nullptr);
      if (!item) return 0;
      auto drawnNow = [&]() {
        f->drawn.clear();
        item->grab();
        return f->drawn[c.id].size() == 1 ? *f->drawn[c.id].begin() : std::string("?");
      };
      QEnterEvent enter(QPointF(5, 5), item->mapTo(m, QPointF(5, 5)), item->mapToGlobal(QPointF(5, 5)));
      QApplication::sendEvent(item, &enter);
      states = drawnNow();
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(item, &leave);
      m->setActiveAction(nullptr);
      states += " " + drawnNow();
      return 0;
    });
    menu.TrackPopupMenu(TPM_LEFTALIGN, 20, 20, f);
    AfxSetPopupMenuChooser(nullptr);
    EXPECT_EQ(states, c.states);
    std::string log = f->take();
    EXPECT_NE(log.find(c.select), std::string::npos) << log;
  }
  menu.DestroyMenu();
  f->DestroyWindow();
}

}  // namespace

namespace {

TEST(AppCursors, TheApplicationLoadsTheSystemsCursorsByEitherId) {
  CWinApp* app = AfxGetApp();
  std::unique_ptr<CWinApp> own;
  if (!app) {
    own = std::make_unique<CWinApp>(u"cursors");
    app = own.get();
  }
  struct Case {
    LPCTSTR idc;
    UINT ocr;
    Qt::CursorShape shape;
  } cases[] = {
      {IDC_ARROW, OCR_NORMAL, Qt::ArrowCursor},     {IDC_IBEAM, OCR_IBEAM, Qt::IBeamCursor},
      {IDC_WAIT, OCR_WAIT, Qt::WaitCursor},         {IDC_CROSS, OCR_CROSS, Qt::CrossCursor},
      {IDC_UPARROW, OCR_UP, Qt::UpArrowCursor},     {IDC_SIZENWSE, OCR_SIZENWSE, Qt::SizeFDiagCursor},
      {IDC_SIZENESW, OCR_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, OCR_SIZEWE, Qt::SizeHorCursor},
      {IDC_SIZENS, OCR_SIZENS, Qt::SizeVerCursor},  {IDC_SIZEALL, OCR_SIZEALL, Qt::SizeAllCursor},
      {IDC_NO, OCR_NO, Qt::ForbiddenCursor},        {IDC_HAND, OCR_HAND, Qt::PointingHandCursor},
      {IDC_APPSTARTING, OCR_APPSTARTING, Qt::BusyCursor},
  };
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, u"c", WS_OVERLAPPED, CRect(0, 0, 100, 60), nullptr, 0));
  showActive(&top);
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), top.GetQWidget()->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(top.GetQWidget(), &move);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ocr);
    HCURSOR h = app->LoadStandardCursor(c.idc);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h, ::LoadCursor(nullptr, c.idc));
    EXPECT_EQ(app->LoadOEMCursor(c.ocr), h);
    ::SetCursor(h);
    EXPECT_EQ(top.GetQWidget()->cursor().shape(), c.shape);
  }
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  // A cursor of the program's own resources; none under an unknown id.
  static const char* const xpm[] = {"2 2 1 1", "a c #ff0000", "aa", "aa"};
  AfxRegisterIconXpm(9802, xpm);
  EXPECT_NE(app->LoadCursor(9802), nullptr);
  EXPECT_EQ(app->LoadCursor(MAKEINTRESOURCE(9802)), app->LoadCursor(9802));
  EXPECT_EQ(app->LoadCursor(9803), nullptr);
  top.DestroyWindow();
}

class HitParent : public CWnd {
 public:
  std::vector<std::string> log;

 protected:
  afx_msg BOOL OnSetCursor(CWnd* w, UINT hit, UINT msg) {
    log.push_back(std::string(w == this ? "self" : "other") + " " + std::to_string(static_cast<SHORT>(hit)) + " " +
                  std::to_string(msg));
    return CWnd::OnSetCursor(w, hit, msg);
  }
  afx_msg void OnLButtonDown(UINT, CPoint) { log.push_back("down"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HitParent, CWnd)
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A disabled child passes the click to its parent; over a disabled top-level window the click
// is lost and only WM_SETCURSOR with HTERROR tells of it.
TEST(AppCursors, ClickOnADisabledWindowGivesHtErrorToItsTopLevelWindow) {
  const std::string down = std::to_string(WM_LBUTTONDOWN), up = std::to_string(WM_LBUTTONUP);
  struct Case {
    const char* name;
    bool topEnabled;
    std::string log;
  } cases[] = {
      {"disabled child", true, "self 1 " + down + ", down"},
      {"disabled top-level window", false, "self -2 " + down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitParent top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, u"t", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(20, 10, 120, 30), &top, 5));
    kelmot::test::showActive(&top);
    top.EnableWindow(c.topEnabled);
    kelmot::test::click(&edit, 5, 5);
    EXPECT_EQ(list(top.log), c.log);
    top.DestroyWindow();
  }
}

}  // namespace

// A right click while a context menu is open closes that menu first, as in Windows: its loop has
// ended before the click reaches the window, so the window's next menu opens after it, never
// inside it.
TEST(MenuLoop, AClickOutsideAnOpenMenuClosesItBeforeTheWindowGetsTheClick) {
  ContextMenuCounter parent;
  PressMenuChild child;
  ASSERT_TRUE(showParentAndChild(parent, child));
  int open = 0, deepest = 0, menus = 0;
  AfxSetPopupMenuChooser([&](CMenu*) -> UINT {
    ++menus;
    deepest = std::max(deepest, ++open);
    // The user right-clicks the window while this menu is up, which closes it, and at once again:
    // a display delivers both before the menu's loop has returned.
    if (menus < 3) {
      kelmot::test::systemClick(&child, 40 + 10 * menus, 30, true);
      kelmot::test::systemClick(&child, 45 + 10 * menus, 30, true);
    }
    --open;
    return 0;
  });
  kelmot::test::systemClick(&child, 20, 20, true);
  for (int i = 0; i < 50 && menus < 3; ++i) pump(5);
  AfxSetPopupMenuChooser(nullptr);
  EXPECT_EQ(menus, 3) << "each click outside the menu reaches the window once the menu has closed";
  EXPECT_EQ(deepest, 1) << "no menu loop runs inside another";
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  child.DestroyWindow();
  parent.DestroyWindow();
}
