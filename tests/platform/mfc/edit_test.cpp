// Edit controls with Windows' rules: notification order, programmatic text, read-only state,
// the characters of keys, and handlers that keep the native behaviour from running.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::pressKey;
using kelmot::test::showActive;
using kelmot::test::typeText;

namespace {

// Drives CEdit controls by simulated keys, a click and direct calls, then checks their text, their
// selection and the notifications that reach the parent frame. The frame's log holds entries of
// the form "EN_CHANGE:101", the number being the control's id, and take() hands them over joined
// by spaces and empties the log. This fixture supplies one focused single-line edit; tests that
// need a subclass or other styles build their own frame. The subclasses show both sides of message
// handling, one passing each key on to CEdit and one swallowing it.
class EditTest : public ::testing::Test {
 protected:
  // The log is cleared last, so what creation, activation and focus reported stays out of the
  // tests' expectations. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(frame.CreateTop());
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &frame, 101));
    showActive(&frame);
    edit.SetFocus();
    frame.log.clear();
  }
  // Declared before the edit, so the child object is destroyed first and its parent outlives it.
  LogFrame frame;
  CEdit edit;
};

TEST_F(EditTest, TypingSendsUpdateThenChangePerCharacter) {
  typeText(&edit, "ab");
  CString t;
  edit.GetWindowText(t);
  EXPECT_EQ(kelmot::test::utf8(t), "ab");
  EXPECT_EQ(frame.take(), "EN_UPDATE:101 EN_CHANGE:101 EN_UPDATE:101 EN_CHANGE:101");
  pressKey(&edit, Qt::Key_Backspace);
  EXPECT_EQ(frame.take(), "EN_UPDATE:101 EN_CHANGE:101");
}

TEST_F(EditTest, SetWindowTextNotifiesEvenForTheSameText) {
  edit.SetWindowText(u"x");
  EXPECT_EQ(frame.take(), "EN_UPDATE:101 EN_CHANGE:101");
  edit.SetWindowText(u"x");
  EXPECT_EQ(frame.take(), "EN_UPDATE:101 EN_CHANGE:101");
}

TEST_F(EditTest, SelectionAndReadOnlyAreSilent) {
  edit.SetWindowText(u"hello");
  frame.log.clear();
  // An end of -1 means the end of the text: with "hello" the selection reads back as 0 to 5.
  edit.SetSel(0, -1);
  int s = -1, e = -1;
  edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 5);
  edit.SetSel(2, 2);
  // With no selection, -1 gives the length of the caret's whole line, 5; with 1 to 3 selected
  // below it gives 5 - 2 = 3.
  EXPECT_EQ(edit.LineLength(-1), 5);
  edit.SetSel(1, 3);
  EXPECT_EQ(edit.LineLength(-1), 3);  // the unselected characters
  edit.SendMessage(EM_SCROLLCARET);
  edit.SetReadOnly(TRUE);
  EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
  edit.SetReadOnly(FALSE);
  EXPECT_FALSE(edit.GetStyle() & ES_READONLY);
  EXPECT_EQ(frame.take(), "");
}

TEST_F(EditTest, ReadOnlyEditKeepsFocusAndCopyButTakesNoInput) {
  edit.SetWindowText(u"fixed");
  edit.SetReadOnly(TRUE);
  frame.log.clear();
  edit.SetFocus();
  EXPECT_EQ(CWnd::GetFocus(), &edit);
  typeText(&edit, "zz");
  edit.Paste();
  edit.Cut();
  CString t;
  edit.GetWindowText(t);
  EXPECT_EQ(kelmot::test::utf8(t), "fixed");
  EXPECT_EQ(frame.take(), "");
  // Copy takes the selection, so the whole text is selected first.
  edit.SetSel(0, -1);
  edit.Copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("fixed"));
}

// Records the WM_CHAR codes and WM_KEYDOWN keys that reach it.
class KeyEdit : public CEdit {
 public:
  std::vector<UINT> chars, downs;

 protected:
  afx_msg void OnChar(UINT c, UINT r, UINT f) {
    chars.push_back(c);
    CEdit::OnChar(c, r, f);
  }
  afx_msg void OnKeyDown(UINT c, UINT r, UINT f) {
    // pressKey also sends the modifier's own key-down, so Ctrl+C arrives as two; dropping
    // modifiers leaves one entry per key pressed.
    if (c != VK_SHIFT && c != VK_CONTROL && c != VK_MENU) downs.push_back(c);
    CEdit::OnKeyDown(c, r, f);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeyEdit, CEdit)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(EditKeys, CharCodesFollowTheWindowsTranslation) {
  struct Case {
    int key;
    int mods;
    UINT vk;
    // A Ctrl+letter yields the letter's place in the alphabet: C gives 3, Z gives 26.
    int ch;  // -1: no WM_CHAR
  } cases[] = {
      {Qt::Key_A, 0, 'A', 'a'},
      {Qt::Key_C, Qt::ControlModifier, 'C', 3},
      {Qt::Key_Z, Qt::ControlModifier, 'Z', 26},
      {Qt::Key_Backspace, 0, VK_BACK, 8},
      {Qt::Key_Return, 0, VK_RETURN, 13},
      {Qt::Key_Escape, 0, VK_ESCAPE, 27},
      {Qt::Key_Tab, 0, VK_TAB, 9},
      {Qt::Key_Delete, 0, VK_DELETE, -1},
      {Qt::Key_Left, 0, VK_LEFT, -1},
      {Qt::Key_F5, 0, VK_F5, -1},
      {Qt::Key_Home, 0, VK_HOME, -1},
  };
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  KeyEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 24), &frame, 7));
  showActive(&frame);
  edit.SetFocus();
  // A shifted letter as a keyboard gives it: the upper-case character.
  QTest::sendKeyEvent(QTest::Click, edit.GetQWidget(), Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
  ASSERT_EQ(edit.chars.size(), 1u);
  EXPECT_EQ(edit.chars[0], static_cast<UINT>('A'));
  for (const Case& c : cases) {
    // One edit serves all the cases, so both records start empty for each key.
    edit.chars.clear();
    edit.downs.clear();
    pressKey(&edit, c.key, c.mods);
    SCOPED_TRACE(c.key);
    ASSERT_EQ(edit.downs.size(), 1u);
    EXPECT_EQ(edit.downs[0], c.vk);
    // Tested before the cast below, which would turn -1 into a huge unsigned code.
    if (c.ch < 0) {
      EXPECT_TRUE(edit.chars.empty());
    } else {
      ASSERT_EQ(edit.chars.size(), 1u);
      EXPECT_EQ(edit.chars[0], static_cast<UINT>(c.ch));
    }
  }
}

// Handles keys, clicks and focus loss without calling the base: the edit must not type, move
// the caret, or report EN_KILLFOCUS.
class SilentEdit : public CEdit {
 public:
  int chars = 0, downs = 0, kills = 0, clicks = 0;

 protected:
  afx_msg void OnChar(UINT, UINT, UINT) { ++chars; }
  afx_msg void OnKeyDown(UINT c, UINT, UINT) {
    if (c != VK_SHIFT && c != VK_CONTROL) ++downs;
  }
  afx_msg void OnKillFocus(CWnd*) { ++kills; }
  afx_msg void OnLButtonDown(UINT, CPoint) { ++clicks; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SilentEdit, CEdit)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST(EditKeys, HandlerWithoutBaseSuppressesNativeBehaviour) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  SilentEdit edit;
  CEdit other;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 24), &frame, 8));
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 40, 100, 64), &frame, 9));
  showActive(&frame);
  edit.SetWindowText(u"abc");
  edit.SetFocus();
  // With the caret after "a", a native End would move it to 3 and a native Delete would remove
  // "b", so either would show.
  edit.SetSel(1, 1);
  frame.log.clear();
  typeText(&edit, "x");
  pressKey(&edit, Qt::Key_End);
  pressKey(&edit, Qt::Key_Delete);
  // Known clipboard text makes a native paste visible in the edit.
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  pressKey(&edit, Qt::Key_V, Qt::ControlModifier);
  CString t;
  edit.GetWindowText(t);
  EXPECT_EQ(kelmot::test::utf8(t), "abc");
  int s, e;
  edit.GetSel(s, e);
  EXPECT_EQ(s, 1);  // the caret did not move
  // The two characters are "x" and the control code of Ctrl+V; End and Delete produce none.
  EXPECT_EQ(edit.chars, 2);
  // Counts x, End, Delete and V; the Ctrl key-down is left out.
  EXPECT_EQ(edit.downs, 4);
  kelmot::test::click(&edit, 50, 10);
  EXPECT_EQ(edit.clicks, 1);
  edit.GetSel(s, e);
  EXPECT_EQ(s, 1);
  other.SetFocus();
  EXPECT_EQ(edit.kills, 1);
  // The log has run since before the typing, so this also proves that the swallowed keys sent no
  // EN_UPDATE or EN_CHANGE.
  EXPECT_EQ(frame.take(), "EN_SETFOCUS:9");  // no EN_KILLFOCUS from the silent edit
}

TEST_F(EditTest, FocusLossSendsKillFocusToTheParent) {
  CEdit other;
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 50, 200, 74), &frame, 102));
  frame.log.clear();
  other.SetFocus();
  // The edit losing the focus reports before the one gaining it.
  EXPECT_EQ(frame.take(), "EN_KILLFOCUS:101 EN_SETFOCUS:102");
}

TEST(EditMultiLine, TextUsesCrLfAndLinesAreCounted) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 200, 80), &frame, 5));
  edit.SetWindowText(u"one\r\ntwo");
  CString t;
  edit.GetWindowText(t);
  EXPECT_EQ(kelmot::test::utf8(t), "one\r\ntwo");
  EXPECT_EQ(edit.GetLineCount(), 2);
  // Setting two lines at once gives a single pair. The log was not cleared after creation, so
  // creating the edit must report nothing either.
  EXPECT_EQ(frame.take(), "EN_UPDATE:5 EN_CHANGE:5");
}

}  // namespace
