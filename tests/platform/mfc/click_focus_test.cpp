// Clicks as Windows delivers them: a double click is two clicks on one window, and the edit
// field of a drop-down combo box takes the focus when it is clicked.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include "tests/platform/mfc/mfc_test_util.h"

using kelmot::test::pump;
using kelmot::test::showActive;

namespace {

// Logs its left-button presses and double clicks; the first press may show another window over
// it, as a grid shows a cell's editor.
class ClickLog : public CWnd {
 public:
  std::vector<std::string>* log = nullptr;
  std::string name;
  CWnd* showOnPress = nullptr;

 protected:
  afx_msg void OnLButtonDown(UINT, CPoint) {
    log->push_back(name + ":down");
    if (showOnPress) {
      showOnPress->ShowWindow(SW_SHOW);
      showOnPress = nullptr;
    }
  }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { log->push_back(name + ":dblclk"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClickLog, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

// Both clicks through the window system, at one point of the top-level window.
void doubleClickAt(CWnd& window, CPoint at) {
  QWidget* widget = window.GetQWidget();
  QWindow* top = widget->window()->windowHandle();
  QTest::mouseDClick(top, Qt::LeftButton, Qt::NoModifier, top->mapFromGlobal(widget->mapToGlobal(QPoint(at.x, at.y))));
  pump();
}

TEST(Clicks, ADoubleClickIsOneOnlyWhenBothClicksHitOneWindow) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
  std::vector<std::string> log;
  ClickLog below, above;
  ASSERT_TRUE(below.Create(nullptr, u"below", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &parent, 1));
  ASSERT_TRUE(above.Create(nullptr, u"above", WS_CHILD, CRect(10, 10, 210, 110), &parent, 2));
  below.log = above.log = &log;
  below.name = "below";
  above.name = "above";
  showActive(&parent);

  // The first click shows the other window under the pointer: the second is a click of its own.
  below.showOnPress = &above;
  doubleClickAt(below, CPoint(50, 50));
  EXPECT_EQ(log, (std::vector<std::string>{"below:down", "above:down"}));
  log.clear();
  // Both on the window now shown: a press and a double click.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  doubleClickAt(above, CPoint(50, 50));
  EXPECT_EQ(log, (std::vector<std::string>{"above:down", "above:dblclk"}));
  parent.DestroyWindow();
}

TEST(Clicks, AClickIntoADropDownComboBoxsEditFieldGivesItTheFocus) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
  CComboBox first, second;
  ASSERT_TRUE(first.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, CRect(10, 10, 200, 120), &parent, 1));
  ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, CRect(10, 50, 200, 160), &parent, 2));
  showActive(&parent);
  first.SetFocus();
  pump();
  ASSERT_EQ(CWnd::GetFocus(), &first);

  CRect r;
  second.GetClientRect(&r);
  kelmot::test::systemClick(&second, 10, r.Height() / 2);
  pump();
  EXPECT_EQ(CWnd::GetFocus(), &second);
  QTest::keyClicks(QApplication::focusWidget(), "22 F1");
  CString firstText, secondText;
  first.GetWindowText(firstText);
  second.GetWindowText(secondText);
  EXPECT_EQ(kelmot::test::u8(firstText), "");
  EXPECT_EQ(kelmot::test::u8(secondText), "22 F1");
  // A disabled one takes nothing.
  first.EnableWindow(FALSE);
  kelmot::test::systemClick(&first, 10, r.Height() / 2);
  pump();
  EXPECT_EQ(CWnd::GetFocus(), &second);
  parent.DestroyWindow();
}

}  // namespace
