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

TEST(Focus, AWindowThatHoldsTheFocusGivesItToItsParentWhenHiddenOrDestroyed) {
  enum class End { Hidden, Destroyed, DestroyedByItsOwnKey };
  for (End end : {End::Hidden, End::Destroyed, End::DestroyedByItsOwnKey}) {
    SCOPED_TRACE(static_cast<int>(end));
    std::vector<std::string> log;
    KeyLog top, pane;
    top.log = pane.log = &log;
    top.name = "top";
    pane.name = "pane";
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

    switch (end) {
      case End::Hidden:
        page->ShowWindow(SW_HIDE);
        break;
      case End::Destroyed:
        page->DestroyWindow();
        break;
      case End::DestroyedByItsOwnKey:
        second.onKey = [&] { page->DestroyWindow(); };
        kelmot::test::pressKey(&second, Qt::Key_Z, Qt::ControlModifier);
        break;
    }
    pump();
    EXPECT_EQ(CWnd::GetFocus(), &pane);
    log.clear();
    kelmot::test::pressKey(&top, Qt::Key_Y, Qt::ControlModifier);
    pump();
    EXPECT_EQ(mfctest::join(log), "pane:\x11 pane:Y") << "the next key goes to the pane";
    if (page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
    top.DestroyWindow();
  }
}

// A tool window of a frame (a modeless dialog's pop-up) that is active when it is hidden or
// destroyed activates its owner again, whose field gets the next key; one that was not active
// leaves the activation where it is, and a disabled owner is not activated.
TEST(Focus, AnActiveToolWindowThatGoesActivatesItsOwner) {
  enum class End { Hidden, Destroyed, DestroyedByItsOwnKey };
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
    KeyLog owner, other;
    owner.log = other.log = &log;
    owner.name = "owner";
    other.name = "other";
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"other", WS_OVERLAPPED, CRect(420, 0, 600, 300), nullptr, 0));
    KeyLog field;
    field.log = &log;
    field.name = "field";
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

    switch (c.end) {
      case End::Hidden:
        tool->ShowWindow(SW_HIDE);
        break;
      case End::Destroyed:
        tool->DestroyWindow();
        break;
      case End::DestroyedByItsOwnKey:
        list.onKey = [&] { tool->DestroyWindow(); };
        kelmot::test::pressKey(&list, Qt::Key_Escape);
        break;
    }
    pump();
    CWnd* active = CWnd::GetActiveWindow();
    EXPECT_EQ(std::string(active == &owner ? "owner" : active == &other ? "other" : active ? "another" : ""), c.active);
    if (std::string(c.active) == "owner") {
      EXPECT_EQ(CWnd::GetFocus(), &field) << "the owner's focus comes back with it";
      log.clear();
      kelmot::test::pressKey(&owner, Qt::Key_Y, Qt::ControlModifier);
      pump();
      EXPECT_EQ(mfctest::join(log), "field:\x11 field:Y") << "the next key goes to the owner's field";
    }
    if (tool->GetSafeHwnd()) tool->DestroyWindow();
    delete tool;
    other.DestroyWindow();
    owner.DestroyWindow();
  }
}

}  // namespace
