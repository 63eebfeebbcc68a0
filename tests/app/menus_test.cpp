// Menu images from the toolbars, and the bar context menu.
#include "tests/app/shell_fixture.h"

#include "app/resources/resource.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxprompt.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace shelltest {
namespace {

using namespace kelmot::res;

// Whether the item (by position) got a bitmap.
bool hasBitmap(CMenu& menu, UINT pos) {
  // The struct starts zeroed, so an item that has no bitmap reads as null. MIIM_CHECKMARKS asks
  // for the check-mark bitmaps, and hbmpUnchecked is the one shown beside an item that is not
  // checked.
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
  // An id that no toolbar button carries: the item must stay without a picture and add nothing to
  // the vector.
  menu.AppendMenu(MF_STRING, 40001, u"No button");
  menu.AppendMenu(MF_STRING, ID_LIST_UNDO, u"Undo");
  menu.AppendMenu(MF_STRING, ID_LIST_REDO, u"Redo");
  CMenu sub;
  ASSERT_TRUE(sub.CreatePopupMenu());
  sub.AppendMenu(MF_STRING, ID_EXPORT_RTF, u"RTF");
  sub.AppendMenu(MF_STRING, 40002, u"Nothing");
  // Detach gives the handle up to the parent menu, which destroys its submenus with itself.
  // Without it the handle would be destroyed a second time by sub's destructor.
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"Export");
  std::vector<CBitmap*> bitmaps;
  // Fills the vector with the bitmaps it makes, in menu order and down into submenus: Open is 0,
  // the list's Undo 1, its Redo 2 and RTF 3. The comparisons below rely on these indices, and the
  // test deletes the bitmaps at its end.
  frame()->setMenuItemBitmaps(&menu, bitmaps);
  EXPECT_TRUE(hasBitmap(menu, 0));
  EXPECT_FALSE(hasBitmap(menu, 1));
  EXPECT_TRUE(hasBitmap(menu, 2));
  EXPECT_TRUE(hasBitmap(menu, 3));
  CMenu* inner = menu.GetSubMenu(4);
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(hasBitmap(*inner, 0));
  EXPECT_FALSE(hasBitmap(*inner, 1));
  // Three pictures at the top level and one in the submenu; the two items without a button leave
  // no null entry behind.
  EXPECT_EQ(bitmaps.size(), 4u);
  // The list menus' Undo and Redo show the Undo and Redo buttons' pictures, pixel for pixel.
  auto pixels = [](CBitmap* b) {
    // Gives width and height first, then the pixels row by row, so two equal vectors mean the same
    // size as well as the same picture. A 16 by 16 image makes 2 + 256 = 258 entries.
    BITMAP info{};
    b->GetBitmap(&info);
    std::vector<COLORREF> colours{static_cast<COLORREF>(info.bmWidth), static_cast<COLORREF>(info.bmHeight)};
    CClientDC screen(nullptr);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    // GetPixel reads from a device context, so the bitmap has to be selected into one. The old
    // bitmap goes back before the context is destroyed, which also leaves b free to be selected
    // again or deleted.
    CBitmap* old = memory.SelectObject(b);
    for (int y = 0; y < info.bmHeight; ++y)
      for (int x = 0; x < info.bmWidth; ++x) colours.push_back(memory.GetPixel(x, y));
    memory.SelectObject(old);
    return colours;
  };
  CMenu buttons;
  ASSERT_TRUE(buttons.CreatePopupMenu());
  buttons.AppendMenu(MF_STRING, ID_EDIT_UNDO_, u"Undo");
  buttons.AppendMenu(MF_STRING, ID_EDIT_REDO_, u"Redo");
  std::vector<CBitmap*> buttonBitmaps;
  frame()->setMenuItemBitmaps(&buttons, buttonBitmaps);
  ASSERT_EQ(buttonBitmaps.size(), 2u);
  const std::vector<COLORREF> undo = pixels(buttonBitmaps[0]), redo = pixels(buttonBitmaps[1]);
  EXPECT_EQ(undo[0], 16u);
  EXPECT_EQ(undo[1], 16u);
  // Guards the two comparisons that follow: if both buttons had the same picture, a mix-up of Undo
  // and Redo would go unnoticed.
  EXPECT_NE(undo, redo);
  EXPECT_EQ(pixels(bitmaps[1]), undo);
  EXPECT_EQ(pixels(bitmaps[2]), redo);
  EXPECT_NE(pixels(bitmaps[0]), undo);
  // Deleted only now, since the pixel comparisons above still read from these bitmaps.
  for (CBitmap* b : bitmaps) delete b;
  for (CBitmap* b : buttonBitmaps) delete b;
}

TEST_F(Shell, BarContextMenuOffersTheFilterOnlyOverTheConsistencyTab) {
  ASSERT_TRUE(start());
  frame()->hideStartPage();
  kelmot::test::pump();
  COutputView* view = frame()->outputBar().getView();
  ASSERT_NE(view, nullptr);
  CRect bar;
  frame()->outputBar().GetWindowRect(&bar);
  // The menu is built into the one passed in, so its texts can be read back in order of position
  // after the call.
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
  // Keeps the unsigned size() - 2 below from wrapping round, and front, Filter and Reset filter
  // from being the same entry: with three entries they are 0, 1 and 2.
  ASSERT_GE(over.size(), 3u);
  EXPECT_EQ(over.front(), CString(u"Standard"));
  EXPECT_EQ(over[over.size() - 2], CString(u"Filter"));
  EXPECT_EQ(over.back(), CString(u"Reset filter"));
  view->selectChannel(kOutputInfo);
  auto info = items(bar.CenterPoint());
  EXPECT_EQ(info.back(), CString(u"Description area"));
  // Over the Consistency tab the menu is three entries longer: Filter, Reset filter and one more
  // that is not checked by name. With 8 entries here there would be 11 there.
  EXPECT_EQ(info.size() + 3, over.size());
  // Outside the output bar: no filter either.
  view->selectChannel(kOutputConsistency);
  // The point lies 5 pixels left of the output bar and 300 above its top. The Consistency tab is
  // selected again, so only the position can keep the filter out.
  EXPECT_EQ(items(CPoint(bar.left - 5, bar.top - 300)).back(), CString(u"Description area"));
}

// Counts the pixels of an image that are drawn (not transparent) and those of them in colour.
struct Pixels {
  int drawn = 0, coloured = 0;
};
Pixels pixelsOf(const QPixmap& pixmap) {
  Pixels p;
  // One known format with separate alpha, so the test for transparency and the colour channels
  // mean the same whatever format the pixmap had.
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      ++p.drawn;
      // Grey means three equal channels: (128, 128, 128) counts as drawn only, (128, 128, 129)
      // also as coloured.
      if (c.red() != c.green() || c.green() != c.blue()) ++p.coloured;
    }
  return p;
}

TEST_F(Shell, AFramePopupDrawsTheGreyImageForADisabledItemAndTheColouredOneOtherwise) {
  const QString db = path("dbs/Menu.qyd");
  makeDatabase(db);
  ASSERT_TRUE(start());
  ASSERT_TRUE(app_->OpenDocumentFile(cs(db)));
  kelmot::test::pump();
  auto* window = qobject_cast<QMainWindow*>(frame()->GetQWidget());
  ASSERT_TRUE(window && window->menuBar());
  QMenu* edit = nullptr;
  // Menu titles may carry an ampersand for the mnemonic, so "&Edit" is compared as "Edit". The
  // removal works on a copy and leaves the action's text alone.
  for (QAction* a : window->menuBar()->actions())
    if (a->menu() && a->text().remove('&') == "Edit") edit = a->menu();
  ASSERT_TRUE(edit);
  // Opened as the user opens it: the frame's update handlers, then its drawing of every image.
  edit->popup(window->mapToGlobal(QPoint(10, 30)));
  kelmot::test::pump();
  // Finds the action by the command id kept in its data. An action without data reads as 0 and so
  // matches no real command.
  auto action = [&](UINT id) -> QAction* {
    for (QAction* a : edit->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  };
  QAction* copy = action(ID_EDIT_COPY_);
  QAction* undo = action(ID_EDIT_UNDO_);   // nothing to undo in a database just opened
  ASSERT_TRUE(copy && undo);
  ASSERT_TRUE(copy->isEnabled());
  ASSERT_FALSE(undo->isEnabled());
  ASSERT_FALSE(copy->icon().isNull());
  ASSERT_FALSE(undo->icon().isNull());
  // value(0) gives an invalid size when the icon offers none, which the isEmpty check catches
  // before the size is used for a pixmap or bitmap.
  const QSize cell = undo->icon().availableSizes(QIcon::Disabled).value(0);
  ASSERT_FALSE(cell.isEmpty());
  const Pixels grey = pixelsOf(undo->icon().pixmap(cell, QIcon::Disabled));
  const Pixels enabledImage = pixelsOf(copy->icon().pixmap(copy->icon().availableSizes().value(0), QIcon::Normal));
  EXPECT_GT(grey.drawn, 0);
  // Means something only together with the check before it: an empty image would have no coloured
  // pixels either.
  EXPECT_EQ(grey.coloured, 0);
  EXPECT_GT(enabledImage.drawn, 0);
  // The same item not grayed is drawn in colour: the grey image comes from the item's state.
  CClientDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, cell.width(), cell.height());
  CBitmap* old = dc.SelectObject(&bitmap);
  // White has equal channels, so whatever the drawing leaves untouched does not count as coloured.
  dc.FillSolidRect(CRect(0, 0, cell.width(), cell.height()), RGB(255, 255, 255));
  // The item state, the fifth value, is 0: neither grayed nor disabled nor selected. The command
  // is the same Undo that the menu shows disabled, so only the state differs.
  DRAWITEMSTRUCT dis{ODT_MENU, 0, ID_EDIT_UNDO_, ODA_DRAWENTIRE, 0, nullptr, dc.GetSafeHdc(),
                     CRect(0, 0, cell.width(), cell.height()), 0};
  // SendMessage returns after the frame has handled the message, so the struct on the stack stays
  // valid throughout and the pixels can be read at once.
  frame()->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  int colouredWhenEnabled = 0;
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x) {
      const COLORREF c = dc.GetPixel(x, y);
      colouredWhenEnabled += GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c);
    }
  // The bitmap is declared after dc and so destroyed before it; it must not be selected into dc at
  // that point.
  dc.SelectObject(old);
  EXPECT_GT(colouredWhenEnabled, 0);
  edit->hide();
  kelmot::test::pump();
}

// The actions of a frame pop-up as the user opens it from the menu bar; the pop-up stays open.
std::vector<QAction*> openFramePopup(CMainFrame* frame, const char* title, QMenu*& popup) {
  // Cleared first, so a null popup tells the caller that the window, its menu bar or the title was
  // not found. The caller has to hide the pop-up when done.
  popup = nullptr;
  auto* window = qobject_cast<QMainWindow*>(frame->GetQWidget());
  if (!window || !window->menuBar()) return {};
  for (QAction* a : window->menuBar()->actions())
    if (a->menu() && a->text().remove('&') == title) popup = a->menu();
  if (!popup) return {};
  popup->popup(window->mapToGlobal(QPoint(10, 30)));
  kelmot::test::pump();
  // Kept in a local because actions() returns a new list on each call; begin and end must come
  // from the same one.
  const QList<QAction*> actions = popup->actions();
  return std::vector<QAction*>(actions.begin(), actions.end());
}

TEST_F(Shell, CheckedViewItemsShowTheirTick) {
  const QString db = path("dbs/Ticks.qyd");
  makeDatabase(db);
  ASSERT_TRUE(start());
  ASSERT_TRUE(app_->OpenDocumentFile(cs(db)));
  kelmot::test::pump();
  // Both bars shown: "Show output area" and "Show description" are checked.
  if (!frame()->outputBar().IsVisible()) frame()->SendMessage(WM_COMMAND, ID_VIEW_OUTPUT);
  // The command toggles the bar, so it is sent only when the bar is hidden; sent regardless, it
  // could hide a visible one.
  if (!frame()->descriptionBar()->IsVisible()) frame()->SendMessage(WM_COMMAND, ID_VIEW_DESCRIPTION);
  kelmot::test::pump();
  // The order matters: the first pass needs the bar shown as set up above, and the second hides it
  // with a single toggle.
  for (bool descriptionShown : {true, false}) {
    SCOPED_TRACE(descriptionShown ? "description shown" : "description hidden");
    if (!descriptionShown) frame()->SendMessage(WM_COMMAND, ID_VIEW_DESCRIPTION);
    kelmot::test::pump();
    QMenu* view = nullptr;
    // Opened anew in each pass, after the toggle, so that the check marks reflect the bar's
    // present state.
    const std::vector<QAction*> actions = openFramePopup(frame(), "View", view);
    ASSERT_TRUE(view);
    auto action = [&](UINT id) -> QAction* {
      for (QAction* a : actions)
        if (a->data().toUInt() == id) return a;
      return nullptr;
    };
    QAction* output = action(ID_VIEW_OUTPUT);
    QAction* description = action(ID_VIEW_DESCRIPTION);
    ASSERT_TRUE(output && description);
    // A checked item with a picture (even an empty one) is drawn as a pressed square without a
    // tick: the tick shows where the item has no picture.
    EXPECT_TRUE(output->isChecked());
    EXPECT_TRUE(output->icon().isNull());
    EXPECT_EQ(description->isChecked(), descriptionShown);
    if (descriptionShown) EXPECT_TRUE(description->icon().isNull());
    view->hide();
    kelmot::test::pump();
  }
}

TEST_F(Shell, TheOpenButtonsDropDownListsTheRecentFilesBelowTheButtonAndOpensTheChosenOne) {
  const QString first = path("dbs/First.qyd"), second = path("dbs/Second.qyd");
  makeDatabase(first);
  // Given different contents from the first database, so the container count at the end can tell
  // which of the two was opened.
  makeDatabase(second, {u"A", u"B"});
  ASSERT_TRUE(start());
  app_->AddToRecentFileList(cs(first));
  // Added last, so it is expected at the top of the list, with First.qyd below it.
  app_->AddToRecentFileList(cs(second));
  CToolBar* standard = frame()->getToolbar(IDR_TB_STANDARD);
  ASSERT_TRUE(standard);
  const int index = standard->CommandToIndex(ID_FILE_OPEN);
  ASSERT_GE(index, 0);
  CRect button;
  standard->GetItemRect(index, &button);
  // GetItemRect answers in client coordinates while the pop-up's geometry is in screen
  // coordinates; the two can be compared only after this.
  standard->ClientToScreen(&button);
  std::vector<CString> texts;
  QRect shownAt;
  // Stands in for the user's choice: it notes the entries and the place of the pop-up, then
  // returns the command to run. It captures locals by reference, so it is taken out again below
  // before they go out of scope.
  AfxSetPopupMenuChooser([&](CMenu* menu) -> UINT {
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
      CString t;
      menu->GetMenuString(i, t, MF_BYPOSITION);
      texts.push_back(t);
    }
    if (QWidget* popup = QApplication::activePopupWidget()) shownAt = popup->geometry();
    return ID_FILE_MRU_FILE1 + 1;   // the older of the two
  });
  // Another button's drop-down is not this one's.
  standard->sendDropDown(standard->CommandToIndex(ID_FILE_NEW));
  EXPECT_TRUE(texts.empty());
  standard->sendDropDown(index);
  AfxSetPopupMenuChooser(nullptr);
  kelmot::test::pump();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].Find(u"Second.qyd"), -1) << kelmot::test::utf8(texts[0]);
  EXPECT_NE(texts[1].Find(u"First.qyd"), -1) << kelmot::test::utf8(texts[1]);
  // Below the button, from its left edge, not over it.
  EXPECT_EQ(shownAt.left(), button.left);
  // The bottom of a CRect lies just past its last row, so a pop-up whose top equals it touches the
  // button without covering it.
  EXPECT_GE(shownAt.top(), button.bottom);
  CMDIChildWnd* child = frame()->MDIGetActive();
  ASSERT_TRUE(child);
  auto* doc = dynamic_cast<CKelEdiXDoc*>(child->GetActiveDocument());
  ASSERT_TRUE(doc);
  // One container identifies First.qyd, the entry chosen by ID_FILE_MRU_FILE1 + 1; Second.qyd was
  // made with two names, A and B.
  EXPECT_EQ(doc->getDbManager()->getDatabaseRoot()->getDiagLayerContainersCount(), 1u);
}

}  // namespace
}  // namespace shelltest
