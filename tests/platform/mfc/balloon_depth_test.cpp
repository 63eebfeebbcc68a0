// The balloon tip of an edit control (EM_SHOWBALLOONTIP) and the colour depth that device
// contexts report (BITSPIXEL).
#include <gtest/gtest.h>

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
