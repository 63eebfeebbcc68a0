// Where the keyboard focus goes, as in Windows: a window that holds it and is hidden or destroyed
// gives it to its parent, so that the next key still reaches the window chain (and the frame's
// accelerators), also when the window went away while one of its own keys was handled; an active
// tool window that is closed hands the activation back to its owner.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include <functional>

#include "tests/platform/mfc/mfc_test_util.h"

using kelmot::test::pump;
using kelmot::test::showActive;

namespace {

// Logs the key presses that reach it as "name:key".
class KeyLog : public CWnd {
 public:
  KeyLog(std::vector<std::string>& log, std::string name) : log(&log), name(std::move(name)) {}
  std::vector<std::string>* log = nullptr;
  std::string name;

 protected:
  afx_msg void OnKeyDown(UINT key, UINT, UINT) { log->push_back(name + ":" + std::string(1, static_cast<char>(key))); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeyLog, CWnd)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// An edit whose key presses run an action (the program's reaction to the key).
class ActingEdit : public CEdit {
 public:
  std::function<void()> onKey;

 protected:
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (auto act = std::exchange(onKey, nullptr)) act();
    else CEdit::OnKeyDown(key, repeat, flags);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ActingEdit, CEdit)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// How a window goes: hidden, destroyed, or destroyed while a key of its field is handled.
enum class End { Hidden, Destroyed, DestroyedByItsOwnKey };
void endWindow(End end, CWnd* window, ActingEdit& field, int key, int mods = 0) {
  switch (end) {
    case End::Hidden:
      window->ShowWindow(SW_HIDE);
      break;
    case End::Destroyed:
      window->DestroyWindow();
      break;
    case End::DestroyedByItsOwnKey:
      field.onKey = [window] { window->DestroyWindow(); };
      kelmot::test::pressKey(&field, key, mods);
      break;
  }
}

// What the next Ctrl+Y pressed over window reaches.
std::string nextKey(CWnd* window, std::vector<std::string>& log) {
  log.clear();
  kelmot::test::pressKey(window, Qt::Key_Y, Qt::ControlModifier);
  pump();
  return mfctest::join(log);
}

// A window the test made with new, whether or not it went already.
void dispose(CWnd* window) {
  if (window->GetSafeHwnd()) window->DestroyWindow();
  delete window;
}

TEST(Focus, AWindowThatHoldsTheFocusGivesItToItsParentWhenHiddenOrDestroyed) {
  for (End end : {End::Hidden, End::Destroyed, End::DestroyedByItsOwnKey}) {
    SCOPED_TRACE(static_cast<int>(end));
    std::vector<std::string> log;
    KeyLog top(log, "top"), pane(log, "pane");
    ASSERT_TRUE(top.CreateEx(0, nullptr, u"top", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(pane.Create(nullptr, u"pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 280), &top, 1));
    // A page in the pane: the focus is in its second field.
    auto* page = new CWnd;
    ASSERT_TRUE(page->Create(nullptr, u"page", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &pane, 2));
    CEdit first;
    ActingEdit second;
    ASSERT_TRUE(first.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 200, 30), page, 3));
    ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 40, 200, 60), page, 4));
    showActive(&top);
    second.SetFocus();
    pump();
    ASSERT_EQ(CWnd::GetFocus(), &second);

    endWindow(end, page, second, Qt::Key_Z, Qt::ControlModifier);
    pump();
    EXPECT_EQ(CWnd::GetFocus(), &pane);
    EXPECT_EQ(nextKey(&top, log), "pane:\x11 pane:Y") << "the next key goes to the pane";
    dispose(page);
    top.DestroyWindow();
  }
}

// A tool window of a frame (a modeless dialog's pop-up) that is active when it is hidden or
// destroyed activates its owner again, whose field gets the next key; one that was not active
// leaves the activation where it is, and a disabled owner is not activated.
TEST(Focus, AnActiveToolWindowThatGoesActivatesItsOwner) {
  const struct Case {
    const char* what;
    End end;
    bool toolActive;
    bool ownerEnabled;
    const char* active;   // "owner", "other" or "" for none
  } cases[] = {
      {"hidden", End::Hidden, true, true, "owner"},
      {"destroyed", End::Destroyed, true, true, "owner"},
      {"destroyed by its own key", End::DestroyedByItsOwnKey, true, true, "owner"},
      {"destroyed while another window is active", End::Destroyed, false, true, "other"},
      {"destroyed with its owner disabled", End::Destroyed, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    KeyLog owner(log, "owner"), other(log, "other"), field(log, "field");
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"other", WS_OVERLAPPED, CRect(420, 0, 600, 300), nullptr, 0));
    ASSERT_TRUE(field.Create(nullptr, u"field", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 200, 30), &owner, 1));
    showActive(&other);
    showActive(&owner);
    field.SetFocus();
    pump();
    ASSERT_EQ(CWnd::GetFocus(), &field);

    auto* tool = new CWnd;
    ASSERT_TRUE(tool->CreateEx(0, nullptr, u"tool", WS_POPUP | WS_CAPTION, CRect(50, 50, 250, 150), &owner, 0));
    ActingEdit list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 150, 30), tool, 2));
    showActive(tool);
    list.SetFocus();
    pump();
    ASSERT_EQ(CWnd::GetActiveWindow(), tool);
    if (!c.toolActive) showActive(&other);
    if (!c.ownerEnabled) owner.EnableWindow(FALSE);
    pump();

    endWindow(c.end, tool, list, Qt::Key_Escape);
    pump();
    CWnd* active = CWnd::GetActiveWindow();
    EXPECT_EQ(std::string(active == &owner ? "owner" : active == &other ? "other" : active ? "another" : ""), c.active);
    if (std::string(c.active) == "owner") {
      EXPECT_EQ(CWnd::GetFocus(), &field) << "the owner's focus comes back with it";
      EXPECT_EQ(nextKey(&owner, log), "field:\x11 field:Y") << "the next key goes to the owner's field";
    }
    dispose(tool);
    other.DestroyWindow();
    owner.DestroyWindow();
  }
}

}  // namespace
