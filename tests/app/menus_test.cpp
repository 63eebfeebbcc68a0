// Menu images from the toolbars, and the bar context menu.
#include "tests/app/shell_fixture.h"

#include "app/resources/resource.h"
#include "hub/OutputView.h"

namespace shelltest {
namespace {

using namespace kelmot::res;

// Whether the item (by position) got a bitmap.
bool hasBitmap(CMenu& menu, UINT pos) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_CHECKMARKS;
  menu.GetMenuItemInfo(pos, &mii, TRUE);
  return mii.hbmpUnchecked != nullptr;
}

TEST_F(Shell, MenuItemsGetTheImagesOfTheirToolbarButtons) {
  ASSERT_TRUE(start());
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, ID_FILE_OPEN, u"Open");
  menu.AppendMenu(MF_STRING, 40001, u"No button");
  menu.AppendMenu(MF_STRING, ID_LIST_UNDO, u"Undo");
  menu.AppendMenu(MF_STRING, ID_LIST_REDO, u"Redo");
  CMenu sub;
  ASSERT_TRUE(sub.CreatePopupMenu());
  sub.AppendMenu(MF_STRING, ID_EXPORT_RTF, u"RTF");
  sub.AppendMenu(MF_STRING, 40002, u"Nothing");
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"Export");
  std::vector<CBitmap*> bitmaps;
  frame()->setMenuItemBitmaps(&menu, bitmaps);
  EXPECT_TRUE(hasBitmap(menu, 0));
  EXPECT_FALSE(hasBitmap(menu, 1));
  EXPECT_TRUE(hasBitmap(menu, 2));
  EXPECT_TRUE(hasBitmap(menu, 3));
  CMenu* inner = menu.GetSubMenu(4);
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(hasBitmap(*inner, 0));
  EXPECT_FALSE(hasBitmap(*inner, 1));
  EXPECT_EQ(bitmaps.size(), 4u);
  // The list menus' Undo and Redo show the Undo and Redo buttons' pictures.
  auto pixels = [](CBitmap* b) {
    BITMAP info{};
    b->GetBitmap(&info);
    return info.bmWidth * 1000 + info.bmHeight;
  };
  EXPECT_EQ(pixels(bitmaps[1]), 16 * 1000 + 16);
  for (CBitmap* b : bitmaps) delete b;
}

TEST_F(Shell, BarContextMenuOffersTheFilterOnlyOverTheConsistencyTab) {
  ASSERT_TRUE(start());
  frame()->hideStartPage();
  kelmot::test::pump();
  COutputView* view = frame()->outputBar().getView();
  ASSERT_NE(view, nullptr);
  CRect bar;
  frame()->outputBar().GetWindowRect(&bar);
  auto items = [&](CPoint at) {
    CMenu built;
    frame()->showBarContextMenu(at, false, &built);
    std::vector<CString> texts;
    for (UINT i = 0; i < built.GetMenuItemCount(); ++i) {
      CString t;
      built.GetMenuString(i, t, MF_BYPOSITION);
      texts.push_back(t);
    }
    return texts;
  };
  view->selectChannel(kOutputConsistency);
  auto over = items(bar.CenterPoint());
  ASSERT_GE(over.size(), 3u);
  EXPECT_EQ(over.front(), CString(u"Standard"));
  EXPECT_EQ(over[over.size() - 2], CString(u"Filter"));
  EXPECT_EQ(over.back(), CString(u"Reset filter"));
  view->selectChannel(kOutputInfo);
  auto info = items(bar.CenterPoint());
  EXPECT_EQ(info.back(), CString(u"Description area"));
  EXPECT_EQ(info.size() + 3, over.size());
  // Outside the output bar: no filter either.
  view->selectChannel(kOutputConsistency);
  EXPECT_EQ(items(CPoint(bar.left - 5, bar.top - 300)).back(), CString(u"Description area"));
}

}  // namespace
}  // namespace shelltest
