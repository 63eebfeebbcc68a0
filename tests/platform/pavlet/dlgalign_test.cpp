#include <gtest/gtest.h>

#include <map>

#include "platform/mfc/afxres.h"
#include "platform/mfc/afxwin.h"
#include "platform/pavlet/dlgalign.h"

namespace {

RECT rc(LONG l, LONG t, LONG w, LONG h) { return RECT{l, t, l + w, t + h}; }

::testing::AssertionResult at(const std::map<int, RECT>& rects, int id, LONG l, LONG t, LONG w,
                              LONG h) {
  const RECT& r = rects.at(id);
  if (r.left == l && r.top == t && r.right - r.left == w && r.bottom - r.top == h)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "item " << id << " is at (" << r.left << ", " << r.top << ") size "
         << r.right - r.left << " x " << r.bottom - r.top;
}

// The database overview's rules: a diagram area 8 from the left and top that follows the
// dialog's size, and five buttons in one row 16 below it, right to left with 16 between.
TEST(DlgAlign, OverviewDialogFollowsTheSize) {
  CDlgAlign align;
  const int w1 = 75, w2 = 75, w2596 = 60, w2597 = 60;
  align.AddItem(2150, 0, AlignKind::TopAtTop, 8);
  align.AddItem(2150, 0, AlignKind::LeftAtLeft, 8);
  align.AddItem(2150, 0, AlignKind::WidthOf, -16);
  align.AddItem(2150, 0, AlignKind::BottomAtBottom, -52);
  align.AddItem(2, 2150, AlignKind::TopAtBottom, 16);
  align.AddItem(2, 0, AlignKind::LeftAtRight, -w2 - 16);
  align.AddItem(1, 2, AlignKind::TopAtTop, 0);
  align.AddItem(1, 2, AlignKind::LeftAtLeft, -w1 - 16);
  align.AddItem(2596, 2, AlignKind::TopAtTop, 0);
  align.AddItem(2596, 1, AlignKind::LeftAtLeft, -w2596 - 16);
  align.AddItem(2597, 2, AlignKind::TopAtTop, 0);
  align.AddItem(2597, 2596, AlignKind::LeftAtLeft, -w2597 - 16);
  align.AddItem(2598, 2, AlignKind::TopAtTop, 0);
  align.AddItem(2598, 2150, AlignKind::LeftAtLeft, 16);
  EXPECT_EQ(align.GetItemCount(), 14);

  std::map<int, RECT> rects = {{2150, rc(0, 0, 100, 100)}, {2, rc(0, 0, w2, 23)},
                               {1, rc(0, 0, w1, 23)},      {2596, rc(0, 0, w2596, 23)},
                               {2597, rc(0, 0, w2597, 23)}, {2598, rc(0, 0, 50, 23)}};
  const std::map<int, RECT> first = rects;
  const RECT firstClient = rc(0, 0, 750, 400);
  align.Compute(rc(0, 0, 750, 400), rects, first, firstClient);
  EXPECT_TRUE(at(rects, 2150, 8, 8, 734, 340));
  EXPECT_TRUE(at(rects, 2, 750 - 75 - 16, 364, 75, 23));
  EXPECT_TRUE(at(rects, 1, 750 - 75 - 16 - 75 - 16, 364, 75, 23));
  EXPECT_TRUE(at(rects, 2596, 750 - 2 * 91 - 76, 364, 60, 23));
  EXPECT_TRUE(at(rects, 2598, 24, 364, 50, 23));

  align.Compute(rc(0, 0, 1000, 600), rects, first, firstClient);
  EXPECT_TRUE(at(rects, 2150, 8, 8, 984, 540));
  EXPECT_TRUE(at(rects, 2, 1000 - 91, 564, 75, 23));
}

TEST(DlgAlign, SizeKindsAndFirstDistances) {
  CDlgAlign align;
  align.AddItem(10, 0, AlignKind::LeftAtLeft, 8);          // left 8
  align.AddItem(10, 0, AlignKind::WidthPercent, 50, -12);    // half the width less 12
  align.AddItem(10, 10, AlignKind::HeightFixed, 0, 52);    // 52 high
  align.AddItem(11, 10, AlignKind::LeftAtRight, 8);         // right of 10
  align.AddItem(11, 10, AlignKind::TopAtTop, 0);         // same top
  align.AddItem(11, 10, AlignKind::HeightOf, 0);         // same height
  align.AddItem(11, 0, AlignKind::RightAtRight, -8);         // up to 8 before the right edge
  align.AddItem(12, 0, AlignKind::MoveKeepRight, 0);          // keeps its distance to the right edge
  align.AddItem(12, 0, AlignKind::MoveKeepBottom, 0);          // and to the bottom edge
  align.AddItem(13, 0, AlignKind::StretchKeepBottom, 0);         // bottom stretches with the window
  align.AddItem(13, 0, AlignKind::StretchKeepRight, 0);         // right edge too
  align.AddItem(99, 0, AlignKind::LeftAtLeft, 5);          // an item the window does not have: ignored
  align.AddItem(11, 77, AlignKind::LeftAtLeft, 5);         // a reference it does not have: ignored
  std::map<int, RECT> rects = {{10, rc(0, 0, 10, 10)},
                               {11, rc(0, 0, 10, 10)},
                               {12, rc(300, 200, 80, 20)},
                               {13, rc(10, 100, 370, 110)}};
  const std::map<int, RECT> first = rects;
  const RECT firstClient = rc(0, 0, 400, 230);
  align.Compute(rc(0, 0, 600, 330), rects, first, firstClient);
  EXPECT_TRUE(at(rects, 10, 8, 0, 288, 52));
  EXPECT_TRUE(at(rects, 11, 304, 0, 288, 52));
  EXPECT_TRUE(at(rects, 12, 500, 300, 80, 20));
  EXPECT_TRUE(at(rects, 13, 10, 100, 570, 210));
  // Shrinking below the sizes never gives negative extents.
  align.Compute(rc(0, 0, 10, 10), rects, first, firstClient);
  EXPECT_GE(rects.at(11).right, rects.at(11).left);
  EXPECT_GE(rects.at(13).bottom, rects.at(13).top);
}

// A height in per cent of the reference's height plus b: the part of a page a group takes,
// kept after every resize; a reference item's height counts as well as the window's.
TEST(DlgAlign, HeightPercentOfTheReference) {
  CDlgAlign align;
  align.AddItem(20, 0, AlignKind::TopAtTop, 10);          // top 10
  align.AddItem(20, 0, AlignKind::HeightPercent, 30);         // 30 % of the client's height
  align.AddItem(21, 20, AlignKind::TopAtBottom, 8);          // 8 below 20
  align.AddItem(21, 0, AlignKind::HeightPercent, 50, -16);    // half the client's height less 16
  align.AddItem(22, 21, AlignKind::HeightPercent, 25, 4);     // a quarter of 21's height plus 4
  std::map<int, RECT> rects = {{20, rc(5, 0, 40, 10)}, {21, rc(5, 0, 40, 10)}, {22, rc(50, 30, 40, 10)}};
  const std::map<int, RECT> first = rects;
  const RECT firstClient = rc(0, 0, 400, 200);
  align.Compute(firstClient, rects, first, firstClient);
  EXPECT_TRUE(at(rects, 20, 5, 10, 40, 60));
  EXPECT_TRUE(at(rects, 21, 5, 78, 40, 84));
  EXPECT_TRUE(at(rects, 22, 50, 30, 40, 25));
  align.Compute(rc(0, 0, 400, 500), rects, first, firstClient);
  EXPECT_TRUE(at(rects, 20, 5, 10, 40, 150));
  EXPECT_TRUE(at(rects, 21, 5, 168, 40, 234));
  EXPECT_TRUE(at(rects, 22, 50, 30, 40, 62));
}

constexpr UINT kAlignTemplate = 28903;
const AFX_DLGITEM kAlignItems[] = {
    RcControl(u"", 2150, u"STATIC", SS_BLACKFRAME, 10, 10, 50, 30),
    RcDefPushButton(u"OK", IDOK, 10, 50, 40, 14),
    RcPushButton(u"Cancel", IDCANCEL, 60, 50, 40, 14),
};
AFX_RESOURCES(pavletAlignTest) {
  AfxRegisterDialogTemplate({kAlignTemplate, u"Align", 0, 0, 200, 120,
                             DS_SETFONT | DS_CONTROL | WS_CHILD, 0, nullptr, 0,
                             kAlignItems, AFX_DIALOG_ITEMS_COUNT(kAlignItems)});
}

RECT itemRect(CWnd& dlg, int id) {
  RECT r;
  dlg.GetDlgItem(id)->GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  return r;
}

// The rules place real dialog items, and follow the page when it is resized.
TEST(DlgAlign, AlignsTheItemsOfADialog) {
  CWnd frame;
  ASSERT_TRUE(frame.Create(nullptr, u"", WS_VISIBLE | WS_POPUP, RECT{0, 0, 800, 600}, nullptr, 1));
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(kAlignTemplate, &frame));
  RECT before;
  dlg.GetDlgItem(IDCANCEL)->GetWindowRect(&before);
  const LONG buttonW = before.right - before.left, buttonH = before.bottom - before.top;
  CDlgAlign align;
  align.AddItem(IDCANCEL, 0, AlignKind::MoveKeepRight, 0);  // keeps its distance to the right edge
  align.AddItem(IDCANCEL, 0, AlignKind::MoveKeepBottom, 0);  // and to the bottom edge
  align.AddItem(2150, 0, AlignKind::LeftAtLeft, 8);
  align.AddItem(2150, 0, AlignKind::TopAtTop, 8);
  align.AddItem(2150, 0, AlignKind::RightAtRight, -8);
  align.AddItem(2150, IDCANCEL, AlignKind::BottomAtBottom, -buttonH - 16);  // placed after its reference
  align.AddItem(IDOK, IDCANCEL, AlignKind::TopAtTop, 0);
  align.AddItem(IDOK, IDCANCEL, AlignKind::LeftAtLeft, -buttonW - 8);
  align.InitItems(&dlg);
  const RECT cancelFirst = itemRect(dlg, IDCANCEL);
  RECT client;
  dlg.GetClientRect(&client);
  const LONG rightGap = client.right - cancelFirst.right, bottomGap = client.bottom - cancelFirst.bottom;

  dlg.MoveWindow(0, 0, 600, 400, TRUE);
  align.AlignItems(&dlg);
  dlg.GetClientRect(&client);
  EXPECT_GT(client.right, 500);  // the dialog did grow
  const RECT cancel = itemRect(dlg, IDCANCEL), ok = itemRect(dlg, IDOK), area = itemRect(dlg, 2150);
  EXPECT_EQ(client.right - cancel.right, rightGap);
  EXPECT_EQ(client.bottom - cancel.bottom, bottomGap);
  EXPECT_EQ(cancel.right - cancel.left, buttonW);
  EXPECT_EQ(ok.top, cancel.top);
  EXPECT_EQ(ok.right, cancel.left - 8);
  EXPECT_EQ(area.left, 8);
  EXPECT_EQ(area.top, 8);
  EXPECT_EQ(area.right, client.right - 8);
  EXPECT_EQ(area.bottom, cancel.top - 16);
  frame.DestroyWindow();
}

}  // namespace
