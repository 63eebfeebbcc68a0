// Message maps: search order, base calls, reflection of both forms to any parent by window,
// registered and posted messages, timers, destruction.
#include <gtest/gtest.h>

#include <QtWidgets>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/mfc/afxframe.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::pump;

namespace {

constexpr UINT WM_PROBE = WM_USER + 10;

class Base : public CWnd {
 public:
  // Derived's handler writes to this same list, so one string shows both who ran and in which
  // order.
  std::vector<std::string> calls;

 protected:
  afx_msg LRESULT OnProbe(WPARAM w, LPARAM) {
    calls.push_back("Base");
    // The result depends on the argument, so the caller can tell from the number which handlers
    // took part.
    return static_cast<LRESULT>(w) + 1;
  }
  afx_msg void OnSize(UINT t, int cx, int cy) {
    calls.push_back("Base:size");
    CWnd::OnSize(t, cx, cy);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Base, CWnd)
  ON_MESSAGE(WM_PROBE, OnProbe)
  ON_WM_SIZE()
END_MESSAGE_MAP()

class Middle : public Base {
 protected:
  DECLARE_MESSAGE_MAP()
};
// The map has no entries but still links Derived's map to Base's; the search for WM_SIZE passes
// through it.
BEGIN_MESSAGE_MAP(Middle, Base)
END_MESSAGE_MAP()

class Derived : public Middle {
 public:
  bool callBase = true;

 protected:
  afx_msg LRESULT OnProbe(WPARAM w, LPARAM l) {
    calls.push_back("Derived");
    // A direct call, not a new map search: for 4, Base gives 5 and this makes it 50. Without the
    // call the result is 0 and Base logs nothing.
    return callBase ? Base::OnProbe(w, l) * 10 : 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Derived, Middle)
  ON_MESSAGE(WM_PROBE, OnProbe)
END_MESSAGE_MAP()

TEST(MessageMap, MostDerivedEntryWinsAndBaseRunsOnlyWhenCalled) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  Derived d;
  ASSERT_TRUE(d.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &frame, 1));
  // Drops whatever creation logged, because the comparisons below expect the exact list.
  d.calls.clear();
  EXPECT_EQ(d.SendMessage(WM_PROBE, 4), 50);
  EXPECT_EQ(join(d.calls), "Derived Base");
  d.calls.clear();
  d.callBase = false;
  EXPECT_EQ(d.SendMessage(WM_PROBE, 4), 0);
  EXPECT_EQ(join(d.calls), "Derived");
  // An entry of a base class is found through a class without entries of its own.
  d.calls.clear();
  // The position stays at 0,0 and only the size changes from 50x50. Derived has no size entry, so
  // Base's handler must be found.
  d.MoveWindow(0, 0, 60, 40);
  EXPECT_EQ(join(d.calls), "Base:size");
}

// Geometry messages come synchronously, WM_MOVE before WM_SIZE, also for hidden windows.
class GeomWnd : public CWnd {
 public:
  std::vector<std::string> seen;

 protected:
  afx_msg void OnSize(UINT, int cx, int cy) { seen.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
  afx_msg void OnMove(int x, int y) { seen.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(GeomWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_MOVE()
END_MESSAGE_MAP()

TEST(MessageMap, MoveWindowSendsMoveThenSizeAtOnce) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  GeomWnd g;
  // Created without WS_VISIBLE, so the test covers the hidden case.
  ASSERT_TRUE(g.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), &frame, 1));
  g.seen.clear();
  g.MoveWindow(5, 6, 70, 80);
  EXPECT_EQ(join(g.seen), "move 5,6 size 70x80");
  g.seen.clear();
  // The same rectangle again changes neither position nor size, so neither message may come.
  g.MoveWindow(5, 6, 70, 80);
  EXPECT_TRUE(g.seen.empty());
}

// A framed top-level window is placed by its outer rectangle, the one GetWindowRect and the
// window placement give back.
TEST(MessageMap, TopLevelWindowsArePlacedByTheirOuterRectangle) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  kelmot::test::showActive(&frame);
  // The cases run in order and each starts from the rectangle the one before left. The first sets
  // 200x100, the second keeps that size at 70,80 and so ends at 270,180, and the third keeps the
  // position and ends at 370,230. Reordering them changes the expected values.
  struct Case {
    const char* name;
    std::function<void()> place;
    CRect expect;
  } cases[] = {
      {"MoveWindow", [&] { frame.MoveWindow(50, 60, 200, 100); }, CRect(50, 60, 250, 160)},
      {"SetWindowPos without size", [&] { frame.SetWindowPos(nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       CRect(70, 80, 270, 180)},
      {"SetWindowPos without move", [&] { frame.SetWindowPos(nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER); },
       CRect(70, 80, 370, 230)},
  };
  for (const Case& c : cases) {
    c.place();
    CRect r;
    frame.GetWindowRect(&r);
    EXPECT_EQ(r, c.expect) << c.name << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    WINDOWPLACEMENT wp{};
    // The length must be filled in before the call, as the Windows structure requires.
    wp.length = sizeof(wp);
    ASSERT_TRUE(frame.GetWindowPlacement(&wp));
    EXPECT_EQ(CRect(wp.rcNormalPosition), c.expect) << c.name;
  }
}

// A control that reflects notifications to itself, in both forms.
class ReflectEdit : public CEdit {
 public:
  // Never cleared during the test, so later checks see the earlier entries as well.
  std::vector<std::string> seen;
  BOOL passOn = FALSE;

 protected:
  afx_msg void OnChangeReflect() { seen.push_back("change"); }
  // The EX form decides by its result: TRUE ends the notification at the control, FALSE lets it go
  // on to the parent. Hence the negated passOn.
  afx_msg BOOL OnKillFocusReflect() {
    seen.push_back("kill");
    return !passOn;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ReflectEdit, CEdit)
  ON_CONTROL_REFLECT(EN_CHANGE, OnChangeReflect)
  ON_CONTROL_REFLECT_EX(EN_KILLFOCUS, OnKillFocusReflect)
END_MESSAGE_MAP()

// A parent that is neither a dialog nor a frame, with its own handlers.
class PlainParent : public CWnd {
 public:
  std::vector<std::string> seen;

 protected:
  afx_msg void OnChange() { seen.push_back("parent change"); }
  afx_msg void OnKill() { seen.push_back("parent kill"); }
  DECLARE_MESSAGE_MAP()
};
// Both entries name id 0, which all three edits in the test share, so the parent would hear any of
// them that does not keep its notification.
BEGIN_MESSAGE_MAP(PlainParent, CWnd)
  ON_EN_CHANGE(0, OnChange)
  ON_EN_KILLFOCUS(0, OnKill)
END_MESSAGE_MAP()

TEST(Reflection, EndsHereOrPassesOnAndFindsTheChildByWindow) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  PlainParent parent;
  ASSERT_TRUE(parent.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 50));
  // Two children with the same id: each gets only its own notification back.
  ReflectEdit a, b;
  CEdit plain;
  ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 0));
  ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE, CRect(0, 30, 100, 50), &parent, 0));
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, CRect(0, 60, 100, 80), &parent, 0));
  kelmot::test::showActive(&frame);
  // The checks follow without pumping, so the change notification has to arrive during this call.
  a.SetWindowText(u"1");
  EXPECT_EQ(join(a.seen), "change");
  EXPECT_TRUE(b.seen.empty());
  EXPECT_TRUE(parent.seen.empty());  // ON_CONTROL_REFLECT ends here
  // This edit has no reflecting entries, which shows that the parent's handler does work and that
  // its silence above came from the reflection.
  plain.SetWindowText(u"2");
  EXPECT_EQ(join(parent.seen), "parent change");
  parent.seen.clear();

  a.SetFocus();
  // Only the loss of focus is mapped, so b logs nothing on gaining it; its "kill" comes when a
  // takes the focus back.
  b.SetFocus();  // a loses the focus, keeps it to itself
  EXPECT_EQ(join(a.seen), "change kill");
  EXPECT_TRUE(parent.seen.empty());
  b.passOn = TRUE;
  a.SetFocus();  // b passes it on
  EXPECT_EQ(join(b.seen), "kill");
  EXPECT_EQ(join(parent.seen), "parent kill");
}

// Counts its own selection changes through the WM_NOTIFY form of reflection, as opposed to the
// WM_COMMAND form the edits use.
class NotifyTree : public CTreeCtrl {
 public:
  int selChanged = 0;

 protected:
  afx_msg void OnSelChanged(NMHDR*, LRESULT* r) {
    ++selChanged;
    *r = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NotifyTree, CTreeCtrl)
  ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

class NotifyParent : public CWnd {
 public:
  int selChanged = 0, dblclk = 0;

 protected:
  afx_msg void OnSel(NMHDR*, LRESULT*) { ++selChanged; }
  DECLARE_MESSAGE_MAP()
};
// Matches by id 3, which both trees carry, so the parent's count differs only by whether the tree
// reflects.
BEGIN_MESSAGE_MAP(NotifyParent, CWnd)
  ON_NOTIFY(TVN_SELCHANGED, 3, OnSel)
END_MESSAGE_MAP()

TEST(Reflection, NotifyReflectKeepsItFromTheParent) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  NotifyParent parent;
  ASSERT_TRUE(parent.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 50));
  NotifyTree tree;
  CTreeCtrl plainTree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 3));
  ASSERT_TRUE(plainTree.Create(WS_CHILD | WS_VISIBLE, CRect(100, 0, 200, 100), &parent, 3));
  // Inserting and selecting together must give exactly one notification; a second one from the
  // insertion would fail the count.
  tree.SelectItem(tree.InsertItem(u"a"));
  EXPECT_EQ(tree.selChanged, 1);
  EXPECT_EQ(parent.selChanged, 0);
  plainTree.SelectItem(plainTree.InsertItem(u"b"));
  EXPECT_EQ(parent.selChanged, 1);
}

// The number is assigned at run time, so the map takes it through ON_REGISTERED_MESSAGE instead of
// ON_MESSAGE.
static const UINT g_regMsg = RegisterWindowMessage(u"MfcTest::registered");

class Receiver : public CWnd {
 public:
  std::vector<WPARAM> got;
  std::vector<UINT_PTR> timers;

 protected:
  afx_msg LRESULT OnReg(WPARAM w, LPARAM) {
    got.push_back(w);
    // Must not be zero: the test below waits in a loop until the answer differs from 0.
    return 7;
  }
  afx_msg void OnTimer(UINT_PTR id) {
    timers.push_back(id);
    // Makes the timer fire once. Left running with a period of 10, it could log its id again while
    // the test still pumps.
    KillTimer(id);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Receiver, CWnd)
  ON_REGISTERED_MESSAGE(g_regMsg, OnReg)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(Messages, RegisteredPostedAndTimerMessagesArrive) {
  // Windows gives registered messages numbers from 0xC000 up, clear of the WM_USER and WM_APP
  // ranges.
  EXPECT_GE(g_regMsg, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage(u"MfcTest::registered"), g_regMsg);
  Receiver r;
  ASSERT_TRUE(r.CreateEx(0, nullptr, u"r", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
  EXPECT_EQ(r.SendMessage(g_regMsg, 1), 7);
  // Posted from worker threads: queued, delivered in order on the user-interface thread.
  HWND h = r.GetSafeHwnd();
  // The worker gets only the handle, never the CWnd object, and posts 2 to 5.
  std::thread t([h]() {
    for (WPARAM i = 2; i < 6; ++i) ::PostMessage(h, g_regMsg, i, 0);
  });
  // Joined before pumping, so all four posts are already made, yet only the 1 sent directly has
  // been handled. That proves they wait in the queue.
  t.join();
  EXPECT_EQ(r.got.size(), 1u);
  pump();
  EXPECT_EQ(r.got, (std::vector<WPARAM>{1, 2, 3, 4, 5}));
  // A send from a worker waits for the user-interface thread to run it.
  std::atomic<LRESULT> answer{0};
  // The worker blocks until this thread handles the message, so this thread has to pump first.
  // Joining before the answer is there would leave both waiting for each other.
  std::thread s([h, &answer]() { answer = ::SendMessage(h, g_regMsg, 9, 0); });
  while (answer == 0) pump(1);
  s.join();
  EXPECT_EQ(answer, 7);
  r.SetTimer(4711, 10);
  pump(60);
  EXPECT_EQ(r.timers, (std::vector<UINT_PTR>{4711}));
  // A window that is gone takes no posts.
  r.DestroyWindow();
  // The handle was copied before the window went away, so the old value can still be asked about.
  EXPECT_FALSE(::PostMessage(h, g_regMsg, 1, 0));
  EXPECT_FALSE(IsWindow(h));
}

// Deletes itself once its window is gone, so it must be created with new and not be deleted or
// used by anyone after that.
class Counted : public CWnd {
 public:
  // The counters are static because the objects no longer exist when the test reads them.
  static int destroyed;
  static int deleted;
  ~Counted() override { ++deleted; }

 protected:
  afx_msg void OnDestroy() {
    ++destroyed;
    CWnd::OnDestroy();
  }
  // Nothing may touch a member after this, since the object is gone.
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};
int Counted::destroyed = 0;
int Counted::deleted = 0;
BEGIN_MESSAGE_MAP(Counted, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST(Messages, DestroyingAParentDestroysItsChildrenAtOnce) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  // A plain CWnd does not delete itself, so the test can still query it after its window is
  // destroyed and has to delete it at the end.
  auto* holder = new CWnd;
  ASSERT_TRUE(holder->Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), &frame, 1));
  for (int i = 0; i < 3; ++i) {
    auto* c = new Counted;
    ASSERT_TRUE(c->Create(nullptr, u"", WS_CHILD, CRect(0, 0, 5, 5), holder, 10 + i));
  }
  // Taken while the child still exists; afterwards its object is deleted and only the handle value
  // can be checked.
  HWND first = holder->GetDlgItem(10)->GetSafeHwnd();
  Counted::destroyed = Counted::deleted = 0;
  // The counts are read right after this without pumping, so the three children must be destroyed
  // and deleted within the call.
  holder->DestroyWindow();
  EXPECT_EQ(Counted::destroyed, 3);
  EXPECT_EQ(Counted::deleted, 3);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(holder->GetSafeHwnd(), nullptr);
  delete holder;
}

}  // namespace

namespace {

class HelpParent : public CWnd {
 public:
  // Starts at -1, which no control here uses, so a help message that never arrives is told apart
  // from a wrong id.
  int helpId = -1;

 protected:
  afx_msg BOOL OnHelpInfo(HELPINFO* hi) {
    helpId = hi->iCtrlId;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HelpParent, CWnd)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

TEST(Messages, F1BubblesWmHelpUpToAHandler) {
  HelpParent top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, u"h", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
  // Has no help handler, so the message has to pass through it. The id reported must still be the
  // edit's 77, not the 1 of this window.
  CWnd middle;
  ASSERT_TRUE(middle.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &top, 1));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &middle, 77));
  kelmot::test::showActive(&top);
  edit.SetFocus();
  kelmot::test::pressKey(&edit, Qt::Key_F1);
  EXPECT_EQ(top.helpId, 77);
}

TEST(Clipboard, UnicodeTextKeepsItsLineBreaks) {
  const char16_t text[] = u"line 1\r\nline 2";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // already open
  EmptyClipboard();
  // The size includes the terminating null: 14 characters and the null make 15 units, or 30 bytes.
  // The reader relies on that null to find the end.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
  memcpy(GlobalLock(h), text, sizeof(text));
  GlobalUnlock(h);
  // Once this succeeds the clipboard owns the memory, so the test does not free it.
  EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, h) != nullptr);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto* got = static_cast<const char16_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
  ASSERT_TRUE(got != nullptr);
  // Copied and compared while the clipboard is still open, because the pointer belongs to the
  // clipboard's data.
  EXPECT_EQ(std::u16string(got), std::u16string(text));
  CloseClipboard();
}

}  // namespace

namespace {

class ClickParent : public CWnd {
 public:
  std::vector<CPoint> downs;

 protected:
  afx_msg void OnLButtonDown(UINT, CPoint p) { downs.push_back(p); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClickParent, CWnd)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST(Messages, ClickOnADisabledChildReachesTheParent) {
  ClickParent top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, u"c", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(20, 10, 120, 30), &top, 5));
  kelmot::test::showActive(&top);
  // The point is relative to the edit, which sits at 20,10 in the parent, so the parent should see
  // 20+5 and 10+5.
  kelmot::test::click(&edit, 5, 5);
  // An ASSERT, because the next line reads the first element.
  ASSERT_EQ(top.downs.size(), 1u);
  EXPECT_EQ(top.downs[0], CPoint(25, 15));  // in the parent's client coordinates
  EXPECT_NE(CWnd::GetFocus(), &edit);
}

}  // namespace

namespace {

constexpr UINT ID_PROBE_CMD = 32900;

class CommandWnd : public CWnd {
 public:
  BOOL enable = TRUE;
  int runs = 0;

 protected:
  afx_msg void OnProbe() { ++runs; }
  // Answers the state query that comes before the command; when it disables the command, OnProbe
  // must not run.
  afx_msg void OnUpdateProbe(CCmdUI* ui) { ui->Enable(enable); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CommandWnd, CWnd)
  ON_COMMAND(ID_PROBE_CMD, OnProbe)
  ON_UPDATE_COMMAND_UI(ID_PROBE_CMD, OnUpdateProbe)
END_MESSAGE_MAP()

// A menu or accelerator command (no control window) is asked for its state first in every
// window, not only in frames; a control's notification with the same id is not.
TEST(Messages, DisabledMenuCommandIsNotCarriedOut) {
  CommandWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, u"cmd", WS_OVERLAPPED, CRect(0, 0, 100, 50), nullptr, 0));
  CButton b;
  // The button shares the command's id on purpose, so the id alone cannot tell a click from a menu
  // command.
  ASSERT_TRUE(b.Create(u"b", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &w, ID_PROBE_CMD));
  // The last case is the telling one: the command is disabled, yet a click from the control still
  // runs the handler once.
  struct Case {
    BOOL enable;
    bool fromControl;
    int runs;
  } cases[] = {{TRUE, false, 1}, {FALSE, false, 0}, {FALSE, true, 1}};
  for (const Case& c : cases) {
    w.enable = c.enable;
    w.runs = 0;
    LPARAM ctl = c.fromControl ? reinterpret_cast<LPARAM>(b.GetSafeHwnd()) : 0;
    // BN_CLICKED is 0 as well, so wParam is the same in every case and only the control handle in
    // lParam makes the difference.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PROBE_CMD, c.fromControl ? BN_CLICKED : 0), ctl);
    EXPECT_EQ(w.runs, c.runs) << "enable " << c.enable << " from control " << c.fromControl;
  }
}

}  // namespace
