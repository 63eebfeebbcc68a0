// The tool-tip control: a tool shows its text while the control is active, and windows that are
// gone are neither shown on nor kept.
#include <gtest/gtest.h>

#include <memory>

#include <QWidget>

#include "platform/mfc/afxtooltip.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;

namespace {

std::string shownOn(CWnd& w) { return w.GetQWidget()->toolTip().toStdString(); }

TEST(ToolTipCtrl, ToolsShowTheirTextsWhileActive) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  CEdit a, b;
  ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 24), &frame, 7));
  ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 30, 100, 54), &frame, 8));
  CToolTipCtrl tips;
  EXPECT_FALSE(tips.AddTool(&a, u"before Create"));  // no parent yet
  ASSERT_TRUE(tips.Create(&frame));
  ASSERT_TRUE(tips.AddTool(&a, u"Min Value: 0; Max Value: 255."));
  ASSERT_TRUE(tips.AddTool(&b, u"b"));
  EXPECT_EQ(shownOn(a), "Min Value: 0; Max Value: 255.");
  EXPECT_TRUE(tips.AddTool(&a, u"again"));  // a tool added twice keeps one entry, the last text
  EXPECT_EQ(tips.GetToolCount(), 2);
  EXPECT_EQ(shownOn(a), "again");

  tips.Activate(FALSE);
  EXPECT_EQ(shownOn(a), "");
  EXPECT_EQ(kelmot::test::utf8(tips.GetText(&a)), "again");
  tips.Activate(TRUE);
  EXPECT_EQ(shownOn(b), "b");

  tips.DelTool(&b);
  EXPECT_EQ(shownOn(b), "");
  EXPECT_EQ(tips.GetText(&b).GetLength(), 0);
}

TEST(ToolTipCtrl, AWindowDestroyedAfterItWasAddedIsForgotten) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&frame));
  for (int i = 0; i < 3; ++i) {
    auto editor = std::make_unique<CEdit>();
    ASSERT_TRUE(editor->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &frame, 20 + i));
    ASSERT_TRUE(tips.AddTool(editor.get(), u"limits"));
    editor->DestroyWindow();
    tips.Activate(TRUE);  // must not touch the destroyed window
  }
  EXPECT_EQ(tips.GetToolCount(), 0);
}

}  // namespace
