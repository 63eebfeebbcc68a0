#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <map>
#include <vector>

#include "platform/pavlet/fastview.h"
#include "tests/support/kelmot_test_support.h"
#include "platform/pavlet/redrawstopper.h"

namespace {

// A view that keeps its lines itself, as the output area does.
class CLinesView : public CFastTabbedView {
 public:
  std::map<int, std::vector<CString>> lines;
  int asked = 0;

  void add(int channel, const CString& text) {
    lines[channel].push_back(text);
    GetChannel(channel)->lineCount = static_cast<int>(lines[channel].size());
  }
  bool getLineData(int line, CFastViewLineData& data, int channel) override {
    ++asked;
    auto it = lines.find(channel);
    if (it == lines.end() || line < 0 || line >= static_cast<int>(it->second.size())) return false;
    data.valid = 1;
    data.text = it->second[static_cast<size_t>(line)];
    data.textColor = data.text.Left(5) == u"Error" ? RGB(255, 0, 0) : RGB(0, 0, 0);
    return true;
  }
};

class FastView : public ::testing::Test {
 protected:
  void SetUp() override {
    view.AddTab(u"Info");
    view.AddTab(u"Import");
    view.AddTab(u"Export");
    // The tabs, ten lines and the horizontal bar (the channels' lines are wider than the view).
    const RECT r{0, 0, 400, 22 + 10 * 17 + GetSystemMetrics(SM_CYHSCROLL)};
    ASSERT_TRUE(view.Create(WS_VISIBLE | WS_POPUP, r, nullptr, 375));
    kelmot::test::showActive(&view);
    for (int i = 0; i < 50; ++i) {
      CString s;
      s.Format(u"line %d", i);
      view.add(1, s);
    }
    view.add(0, u"Error: first");
  }
  void TearDown() override { view.DestroyWindow(); }
  CLinesView view;
};

TEST_F(FastView, TabsSelectChannelsAndAnswerTabMessages) {
  EXPECT_EQ(view.GetTabCount(), 3);
  EXPECT_EQ(view.GetCurrentChannel(), 0);
  EXPECT_EQ(view.GetTabCtrl().SendMessage(TCM_GETCURSEL), 0);
  view.SetCurrentTab(1);
  EXPECT_EQ(view.GetCurrentChannel(), 1);
  EXPECT_EQ(view.GetTabCtrl().SendMessage(TCM_GETCURSEL), 1);
  // TCM_SETCURSEL moves the tab only, as on Windows; the view changes the channel itself.
  EXPECT_EQ(view.GetTabCtrl().SendMessage(TCM_SETCURSEL, 2), 1);
  EXPECT_EQ(view.GetCurrentChannel(), 1);
  view.SetCurrentChannel(2);
  EXPECT_EQ(view.GetCurrentChannel(), 2);
  EXPECT_EQ(view.GetTabCtrl().SendMessage(TCM_GETITEMCOUNT), 3);
}

TEST_F(FastView, SelectionScrollsOnlyWhenAsked) {
  view.SetCurrentTab(1);
  EXPECT_EQ(view.GetVisibleLineCount(), 10);
  view.ChangeSelLine(30, false);
  EXPECT_EQ(view.GetSelLine(), 30);
  EXPECT_EQ(view.GetChannel()->topLine, 0);
  view.ChangeSelLine(30, true);
  EXPECT_EQ(view.GetChannel()->topLine, 21);
  EXPECT_EQ(view.LineFromMousePosition(22 + 17 * 2 + 3), 23);
  EXPECT_EQ(view.LineFromMousePosition(5), -1);  // on the tabs
  view.ChangeSelLine(99, true);  // beyond the lines: nothing changes
  EXPECT_EQ(view.GetSelLine(), 30);
  view.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(view.GetSelLine(), 31);
  view.SendMessage(WM_KEYDOWN, VK_NEXT, 1);
  EXPECT_EQ(view.GetSelLine(), 41);
  EXPECT_EQ(view.GetSelLineText(), u"line 41");
  view.DeSelLine();
  EXPECT_EQ(view.GetSelLine(), -1);
  // Columns scroll within the channel's line length.
  view.GetChannel()->lineLength = 80;
  view.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
  EXPECT_EQ(view.GetChannel()->leftColumn, 1);
  view.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
  EXPECT_LT(view.GetChannel()->leftColumn, 80);
  EXPECT_GT(view.GetChannel()->leftColumn, 1);
  view.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
  EXPECT_EQ(view.GetChannel()->leftColumn, 0);
  // A channel that follows its selection scrolls by itself.
  view.GetChannel()->flags |= CFastViewChannel::FollowSelection;
  view.ChangeSelLine(49, false);
  EXPECT_EQ(view.GetChannel()->topLine, 40);
  // Each channel keeps its own state.
  view.SetCurrentTab(0);
  EXPECT_EQ(view.GetSelLine(), -1);
  EXPECT_EQ(view.GetChannel()->topLine, 0);
}

TEST_F(FastView, ClearCopyAndPaint) {
  view.SetCurrentTab(0);
  view.ChangeSelLine(0, false);
  view.OnEditCopy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Error: first"));
  view.Clear(0);
  EXPECT_EQ(view.GetChannel(0)->lineCount, 0);
  EXPECT_EQ(view.GetSelLine(), -1);
  view.SetCurrentTab(1);
  view.asked = 0;
  view.Invalidate();
  view.UpdateWindow();
  EXPECT_GE(view.asked, 10);  // lines are asked for as they are drawn, only the visible ones
  EXPECT_LE(view.asked, 12);
}

TEST_F(FastView, RedrawStoppersNest) {
  view.SetCurrentTab(1);
  {
    RedrawStopper outer(&view);
    {
      RedrawStopper inner(&view);
      EXPECT_EQ(RedrawStopper::Depth(&view), 2);
    }
    EXPECT_EQ(RedrawStopper::Depth(&view), 1);
    view.asked = 0;
    view.Invalidate();
    view.UpdateWindow();
    EXPECT_EQ(view.asked, 0);  // no painting while stopped
  }
  EXPECT_EQ(RedrawStopper::Depth(&view), 0);
  view.UpdateWindow();
  EXPECT_GT(view.asked, 0);  // painted again once the last stopper ended
  RedrawStopper none(nullptr);  // a window that does not exist is fine
}

}  // namespace
