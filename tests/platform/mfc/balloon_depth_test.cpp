// The balloon tip of an edit control (EM_SHOWBALLOONTIP) and the colour depth that device
// contexts report (BITSPIXEL).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/mfc/afxscreen.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;

namespace {

TEST(EditBalloonTip, ShowsTitleTextAndIconUntilHidden) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), &frame, 101));
  CString title, text;
  int icon = -1;
  EXPECT_FALSE(AfxGetEditBalloonTip(edit.m_hWnd, title, text));

  EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), u"Invalid input", u"Empty database name is not allowed", TTI_ERROR};
  EXPECT_TRUE(edit.SendMessage(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)));
  ASSERT_TRUE(AfxGetEditBalloonTip(edit.m_hWnd, title, text, &icon));
  EXPECT_EQ(kelmot::test::utf8(title), "Invalid input");
  EXPECT_EQ(kelmot::test::utf8(text), "Empty database name is not allowed");
  EXPECT_EQ(icon, TTI_ERROR);

  // A second tip replaces the first; hiding removes it.
  EXPECT_TRUE(edit.ShowBalloonTip(u"Other", u"Second", TTI_INFO));
  ASSERT_TRUE(AfxGetEditBalloonTip(edit.m_hWnd, title, text, &icon));
  EXPECT_EQ(kelmot::test::utf8(text), "Second");
  EXPECT_EQ(icon, TTI_INFO);
  EXPECT_TRUE(edit.HideBalloonTip());
  EXPECT_FALSE(AfxGetEditBalloonTip(edit.m_hWnd, title, text));

  // Without a tip record nothing is shown.
  EXPECT_FALSE(edit.SendMessage(EM_SHOWBALLOONTIP, 0, 0));
  EXPECT_FALSE(AfxGetEditBalloonTip(edit.m_hWnd, title, text));
  EXPECT_FALSE(AfxGetEditBalloonTip(nullptr, title, text));
}

// The tip stays below its edit while the mouse moves and other windows are clicked; a key typed
// into the edit, a click on the tip and the edit's hiding end it.
TEST(EditBalloonTip, StaysUntilTheEditIsTypedIntoClickedOrHidden) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  kelmot::test::showActive(&frame);
  CEdit edit, other;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 200, 34), &frame, 101));
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 80, 200, 104), &frame, 102));
  CString title, text;
  auto shown = [&] { return AfxGetEditBalloonTip(edit.m_hWnd, title, text); };
  auto tip = [&] { return edit.GetQWidget()->findChild<QWidget*>(QStringLiteral("kelmotBalloonTip")); };
  QWindow* window = frame.GetQWidget()->window()->windowHandle();
  auto moveTo = [&](CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    QTest::mouseMove(window, window->mapFromGlobal(QPoint(r.left + 4, r.top + 4)));
  };

  ASSERT_TRUE(edit.ShowBalloonTip(u"Invalid input", u"Not allowed", TTI_ERROR));
  ASSERT_TRUE(tip());
  CRect r;
  edit.GetWindowRect(&r);
  // Just below the edit, at its left.
  EXPECT_GE(tip()->geometry().top(), r.bottom);
  EXPECT_LE(tip()->geometry().top(), r.bottom + 4);
  EXPECT_NEAR(tip()->geometry().left(), r.left, 4);
  moveTo(other);
  kelmot::test::pump(100);
  moveTo(edit);
  kelmot::test::systemClick(&other, 4, 4);
  kelmot::test::pump(400);
  EXPECT_TRUE(shown());
  edit.SetFocus();
  kelmot::test::pressKey(&edit, Qt::Key_Shift);
  EXPECT_TRUE(shown()) << "a modifier alone types nothing";
  kelmot::test::pressKey(&edit, Qt::Key_A);
  EXPECT_FALSE(shown());

  ASSERT_TRUE(edit.ShowBalloonTip(u"Invalid input", u"Not allowed", TTI_ERROR));
  QTest::mouseClick(tip(), Qt::LeftButton);
  EXPECT_FALSE(shown());

  ASSERT_TRUE(edit.ShowBalloonTip(u"Invalid input", u"Not allowed", TTI_ERROR));
  edit.ShowWindow(SW_HIDE);
  EXPECT_FALSE(shown());
}

TEST(ScreenDepth, DeviceContextsReportTheScreensBitsPerPixel) {
  CClientDC screen(nullptr);
  const int own = screen.GetDeviceCaps(BITSPIXEL);
  EXPECT_GT(own, 0);
  for (int bits : {4, 8, 24}) {
    AfxSetScreenBitsPerPixel(bits);
    EXPECT_EQ(screen.GetDeviceCaps(BITSPIXEL), bits);
  }
  AfxSetScreenBitsPerPixel(0);
  EXPECT_EQ(screen.GetDeviceCaps(BITSPIXEL), own);
}

}  // namespace
