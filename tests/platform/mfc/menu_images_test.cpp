// Menu pictures: bitmaps the owner draws (HBMMENU_CALLBACK, MF_OWNERDRAW) through
// WM_MEASUREITEM / WM_DRAWITEM in Windows' order, for the menu bar and pop-ups alike, and a
// context menu whose items carry the toolbar images of their commands.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>
#include <map>
#include <set>

#include "platform/mfc/afxbars.h"
#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::captureWidget;
using kelmot::test::pump;
using kelmot::test::showActive;

namespace {

// Checks menu pictures by photographing open menus and looking for known colours. PictureFrame
// gives items the callback bitmap as a pop-up opens, then sizes and paints them on request,
// recording message order, item states and item data; checkColours brings about the states and
// checkTrace judges the record, so it has to run second. ImageFrame instead copies toolbar images
// into bitmaps and sets them on the items, and the test frees them after the menu has closed.
// Context menus are checked in a chooser that runs while TrackPopupMenu has the menu open and
// returns the command to choose.
constexpr UINT IDR_PICTURES = 9701, IDM_CONTEXT = 9702;
// The picture ids run without a gap from ID_RED to ID_DRAWN, as the frame's command range expects.
constexpr UINT ID_RED = 33201, ID_GREEN = 33202, ID_BLUE = 33203, ID_YELLOW = 33204, ID_DRAWN = 33205;
constexpr ULONG_PTR DRAWN_DATA = 0x1234;
// Cell and whole row differ in both directions, so a rectangle made with the wrong one of the two
// is noticed.
constexpr int CELL_W = 24, CELL_H = 20, ITEM_W = 90, ITEM_H = 22;

// The first number is the depth: 0 on the bar, 1 in Colours, 2 in More. In Colours, Red is at
// position 0 and More at 4, counting the separator, which is where "popup 4" in the trace comes
// from.
const AFX_MENUITEM pictureMenu[] = {
    {0, MF_POPUP, 0, u"&Colours"},
    {1, 0, ID_RED, u"Red"},
    {1, MF_GRAYED, ID_GREEN, u"Green"},
    {1, MF_CHECKED, ID_BLUE, u"Blue"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_POPUP, 0, u"More"},
    {2, 0, ID_YELLOW, u"Yellow"},
};

// Commands of the toolbar buttons, and of list menus that borrow their images.
constexpr UINT ID_UNDO = 57643, ID_REDO = 57644, ID_COPY = 57634, ID_LIST_UNDO = 33260, ID_LIST_REDO = 33261,
               ID_NO_BUTTON = 33299;
// The list ids differ from the toolbar's ids for Undo and Redo, while Copy uses the toolbar's own
// id one level down.
const AFX_MENUITEM contextMenu[] = {
    {0, MF_POPUP, 0, u"Context"},
    {1, 0, ID_LIST_UNDO, u"Undo"},
    {1, 0, ID_LIST_REDO, u"Redo"},
    {1, 0, ID_NO_BUTTON, u"No image"},
    {1, MF_POPUP, 0, u"Export"},
    {2, 0, ID_COPY, u"Copy"},
};

// LoadFrame and LoadMenu find the two menus by the ids registered here.
AFX_RESOURCES(menuImageResources) {
  AfxRegisterMenu(IDR_PICTURES, pictureMenu, static_cast<int>(std::size(pictureMenu)));
  AfxRegisterMenu(IDM_CONTEXT, contextMenu, static_cast<int>(std::size(contextMenu)));
}

// Used both for painting and for the expected values, so the two cannot drift apart.
COLORREF colourOf(UINT id) {
  switch (id) {
    case ID_RED: return RGB(255, 0, 0);
    case ID_GREEN: return RGB(0, 160, 0);
    case ID_BLUE: return RGB(0, 0, 255);
    case ID_YELLOW: return RGB(255, 255, 0);
    case ID_DRAWN: return RGB(0, 255, 255);
    default: return RGB(128, 128, 128);
  }
}

// One exactly matching pixel is enough. The rectangle is cut to the image, and since right() and
// bottom() of a QRect are still inside it, the loops include them.
bool hasColour(const QImage& img, const QRect& r, QColor c) {
  for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
      if (img.pixelColor(x, y) == c) return true;
  return false;
}

// Compares the whole text, so an item with a "&" in its name must be given with it. The first
// match wins; null means there is none.
QAction* actionNamed(QMenu* m, const char* text) {
  for (QAction* a : m->actions())
    if (a->text() == QLatin1String(text)) return a;
  return nullptr;
}

// Reads the picture back from the saved file. A function that returns a value cannot use ASSERT,
// so a failed capture is reported here and the caller gets a null image.
QImage grabMenu(QMenu* m, const std::string& png) {
  std::string path = captureWidget(m, png);
  EXPECT_FALSE(path.empty());
  return QImage(QString::fromStdString(path));
}

// Letters come in a fixed order, so a grayed item under the mouse is always "SG". Other state bits
// are ignored, and "-" means none of the three.
std::string stateName(UINT s) {
  std::string n;
  if (s & ODS_SELECTED) n += 'S';
  if (s & ODS_GRAYED) n += 'G';
  if (s & ODS_CHECKED) n += 'C';
  return n.empty() ? "-" : n;
}

// A frame that draws the pictures of its pop-ups itself, as the program's frame base does:
// after the framework's handling of WM_INITMENUPOPUP every item gets the callback bitmap.
class PictureFrame : public CFrameWnd {
 public:
  std::vector<std::string> trace;
  std::map<UINT, std::set<std::string>> drawn;  // item: states it was drawn in
  std::map<UINT, ULONG_PTR> data;
  // The height offered before the handler puts in its own; checkTrace wants it above zero.
  UINT proposedHeight = 0;
  // Goes false at the first wrong rectangle or missing DC and stays so, which lets one check at
  // the end cover all the drawing.
  bool rectsRight = true;
  UINT command = 0;

 protected:
  afx_msg void OnInitMenu(CMenu* m) {
    trace.push_back("initmenu");
    CFrameWnd::OnInitMenu(m);
  }
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sys) {
    CFrameWnd::OnInitMenuPopup(popup, index, sys);
    trace.push_back("popup " + std::to_string(index));
    for (UINT i = 0; i < popup->GetMenuItemCount(); ++i) {
      // The mask names the bitmap alone, so text, id and state of the item stay as they are.
      MENUITEMINFO mii{sizeof(MENUITEMINFO), MIIM_BITMAP, 0, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, HBMMENU_CALLBACK};
      // TRUE addresses the item by position, which also reaches separators and sub-menus that have
      // no command id of their own.
      popup->SetMenuItemInfo(i, &mii, TRUE);
    }
    // MNS_CHECKORBMP lets check mark and bitmap share one column.
    MENUINFO mi{sizeof(MENUINFO), MIM_STYLE, MNS_CHECKORBMP, 0, nullptr, 0, 0};
    popup->SetMenuInfo(&mi);
  }
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT m) {
    // Other owner-drawn controls of the frame are left to the base class.
    if (m->CtlType != ODT_MENU) return CFrameWnd::OnMeasureItem(id, m);
    trace.push_back("measure");
    proposedHeight = m->itemHeight;
    data[m->itemID] = m->itemData;
    // A whole owner-drawn item is a wide row; a callback bitmap one cell.
    m->itemWidth = m->itemID == ID_DRAWN ? ITEM_W : CELL_W;
    m->itemHeight = m->itemID == ID_DRAWN ? ITEM_H : CELL_H;
  }
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT d) {
    if (d->CtlType != ODT_MENU) return CFrameWnd::OnDrawItem(id, d);
    // Draws in a row count as one entry, so the trace does not depend on how many items are
    // painted or how often.
    if (trace.empty() || trace.back() != "draw") trace.push_back("draw");
    drawn[d->itemID].insert(stateName(d->itemState));
    data[d->itemID] = d->itemData;
    CRect r(d->rcItem);
    bool whole = d->itemID == ID_DRAWN;
    // A whole row may be wider than asked for, because the menu is as wide as its widest item, but
    // its height must be exactly 22. A callback bitmap must get exactly 24 by 20.
    if ((whole ? r.Width() < ITEM_W || r.Height() != ITEM_H : r.Width() != CELL_W || r.Height() != CELL_H) || !d->hDC)
      rectsRight = false;
    CDC* dc = CDC::FromHandle(d->hDC);
    if (d->itemID == 0) return;  // the sub-menu's own item: nothing to draw
    // Black stands for selected and is the colour of no item, so the checks can tell the two
    // drawings apart.
    dc->FillSolidRect(&r, (d->itemState & ODS_SELECTED) ? RGB(0, 0, 0) : colourOf(d->itemID));
  }
  afx_msg void OnColour(UINT id) { command = id; }
  // Keeps Green grayed. Its id has a command handler through the range below, and the framework
  // would otherwise enable the item as the pop-up opens.
  afx_msg void OnUpdateGreen(CCmdUI* ui) { ui->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PictureFrame, CFrameWnd)
  ON_WM_INITMENU()
  ON_WM_INITMENUPOPUP()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_COMMAND_RANGE(ID_RED, ID_DRAWN, OnColour)
  ON_UPDATE_COMMAND_UI(ID_GREEN, OnUpdateGreen)
END_MESSAGE_MAP()

// Checks what the owner drew into an open pop-up of the colour menu.
void checkColours(PictureFrame& f, QMenu* m, const std::string& png) {
  QImage img = grabMenu(m, png + ".png");
  ASSERT_FALSE(img.isNull());
  for (const char* name : {"Red", "Green", "Blue"}) {
    SCOPED_TRACE(name);
    QAction* a = actionNamed(m, name);
    ASSERT_NE(a, nullptr);
    // The action carries the command id as its data, which leads to the expected colour.
    UINT id = a->data().toUInt();
    // COLORREF and QRgb keep red and blue in opposite places, so the parts are passed one by one.
    EXPECT_TRUE(hasColour(img, m->actionGeometry(a), QColor(qRgb(GetRValue(colourOf(id)), GetGValue(colourOf(id)), GetBValue(colourOf(id))))));
  }
  QAction* drawnItem = nullptr;
  // Found by id, because the owner-drawn item was added with data in place of a text.
  for (QAction* a : m->actions())
    if (a->data().toUInt() == ID_DRAWN) drawnItem = a;
  ASSERT_NE(drawnItem, nullptr);
  QRect whole = m->actionGeometry(drawnItem);
  EXPECT_GE(whole.width(), ITEM_W);
  EXPECT_EQ(whole.height(), ITEM_H);
  EXPECT_TRUE(hasColour(img, whole, QColor(0, 255, 255)));
  // The owner draws all of it: its colour reaches the item's far side.
  EXPECT_EQ(img.pixelColor(whole.left() + ITEM_W - 2, whole.center().y()), QColor(0, 255, 255));
  m->setActiveAction(drawnItem);
  // Grabs again after changing the active item, so the owner is asked to paint with ODS_SELECTED.
  QImage hot = grabMenu(m, png + "_drawn_selected.png");
  EXPECT_EQ(hot.pixelColor(whole.center()), QColor(0, 0, 0));
  // The selected item shows what the owner drew for ODS_SELECTED.
  QAction* red = actionNamed(m, "Red");
  m->setActiveAction(red);
  QImage sel = grabMenu(m, png + "_selected.png");
  EXPECT_TRUE(hasColour(sel, m->actionGeometry(red), QColor(0, 0, 0)));
  // No red may be left: the selected drawing replaces the plain one.
  EXPECT_FALSE(hasColour(sel, m->actionGeometry(red), QColor(255, 0, 0)));
  // A grayed item under the mouse too, as Windows selects it.
  QAction* green = actionNamed(m, "Green");
  m->setActiveAction(green);
  QImage grayedSel = grabMenu(m, png + "_grayed_selected.png");
  EXPECT_EQ(m->activeAction(), green);
  EXPECT_TRUE(hasColour(grayedSel, m->actionGeometry(green), QColor(0, 0, 0)));
  // The sub-menu gets its WM_INITMENUPOPUP (with its position) as it opens.
  QAction* more = actionNamed(m, "More");
  ASSERT_TRUE(more && more->menu());
  // Opens the sub-menu directly at the right edge of its item, so the test need not wait for a
  // hover delay.
  more->menu()->popup(m->mapToGlobal(m->actionGeometry(more).topRight()));
  pump();
  QImage subImg = grabMenu(more->menu(), png + "_more.png");
  QAction* yellow = actionNamed(more->menu(), "Yellow");
  ASSERT_NE(yellow, nullptr);
  EXPECT_TRUE(hasColour(subImg, more->menu()->actionGeometry(yellow), QColor(255, 255, 0)));
  more->menu()->hide();
  (void)f;
}

void checkTrace(PictureFrame& f) {
  // Windows' order: the menu loop, the pop-up, the sizes, then the pictures.
  std::string t = join(f.trace);
  // rfind with position 0 equal to 0 means "starts with". The text after the match is open, since
  // measure requests are logged one by one.
  EXPECT_EQ(t.rfind("initmenu popup 0 measure", 0), 0u) << t;
  EXPECT_NE(t.find("measure draw"), std::string::npos) << t;
  EXPECT_NE(t.find("popup 4 measure draw"), std::string::npos) << t;
  EXPECT_GT(f.proposedHeight, 0u);
  EXPECT_TRUE(f.rectsRight);
  const std::set<std::string> plain{"-", "S"};
  // The sets are compared whole, so a state that was never drawn fails as much as one that should
  // not occur.
  EXPECT_EQ(f.drawn[ID_RED], plain);
  EXPECT_EQ(f.drawn[ID_GREEN], (std::set<std::string>{"G", "SG"}));  // grayed, and so under the mouse
  EXPECT_EQ(f.drawn[ID_BLUE], (std::set<std::string>{"C", "SC"}));
  EXPECT_EQ(f.drawn[ID_YELLOW], plain);
  EXPECT_EQ(f.data[ID_DRAWN], DRAWN_DATA);
  EXPECT_EQ(f.drawn[ID_DRAWN], plain);
}

TEST(MenuPictures, TheOwnerDrawsThemInPopUpsAndInTheMenuBarAlike) {
  for (bool bar : {false, true}) {
    SCOPED_TRACE(bar ? "menu bar" : "context menu");
    // On the heap because a frame window deletes itself when it is destroyed; DestroyWindow at the
    // end of the loop frees it.
    auto* f = new PictureFrame;
    ASSERT_TRUE(f->LoadFrame(IDR_PICTURES, WS_OVERLAPPEDWINDOW));
    CMenu* colours = f->GetMenu()->GetSubMenu(0);
    ASSERT_NE(colours, nullptr);
    // With MF_OWNERDRAW the text argument is the item's data, which must come back in the measure
    // and draw requests.
    ASSERT_TRUE(colours->AppendMenu(MF_OWNERDRAW, ID_DRAWN, reinterpret_cast<LPCTSTR>(DRAWN_DATA)));
    f->ShowWindow(SW_SHOW);
    showActive(f);
    if (bar) {
      auto* mw = qobject_cast<QMainWindow*>(f->GetQWidget());
      ASSERT_NE(mw, nullptr);
      // Called after the append, so the bar is built from a menu that already has the owner-drawn
      // item.
      AfxBuildMenuBar(f, f->GetMenu());
      QMenu* m = mw->menuBar()->actions().value(0) ? mw->menuBar()->actions()[0]->menu() : nullptr;
      ASSERT_NE(m, nullptr);
      m->popup(mw->mapToGlobal(QPoint(5, 5)));
      pump();
      checkColours(*f, m, "menu_pictures_bar");
      // Stands for the user's choice of Red, as the chooser's return value does in the other case.
      actionNamed(m, "Red")->trigger();
      m->hide();
    } else {
      AfxSetPopupMenuChooser([&](CMenu*) -> UINT {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(m, nullptr);
        if (m) checkColours(*f, m, "menu_pictures_popup");
        return ID_RED;
      });
      colours->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 20, 20, f);
      // The chooser holds references to locals of this pass and must not outlive it.
      AfxSetPopupMenuChooser(nullptr);
    }
    EXPECT_EQ(f->command, ID_RED);
    checkTrace(*f);
    MENUINFO mi{sizeof(MENUINFO), MIM_STYLE, 0, 0, nullptr, 0, 0};
    ASSERT_TRUE(colours->GetMenuInfo(&mi));
    EXPECT_EQ(mi.dwStyle, MNS_CHECKORBMP);
    MENUITEMINFO mii{sizeof(MENUITEMINFO), MIIM_BITMAP | MIIM_DATA | MIIM_FTYPE, 0, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr};
    // Looks the item up by command id, which is the default, and reads back what the frame set as
    // the pop-up opened.
    ASSERT_TRUE(colours->GetMenuItemInfo(ID_DRAWN, &mii));
    EXPECT_EQ(mii.hbmpItem, HBMMENU_CALLBACK);
    EXPECT_EQ(mii.dwItemData, DRAWN_DATA);
    EXPECT_TRUE(mii.fType & MFT_OWNERDRAW);
    f->DestroyWindow();
  }
}

// ---------------------------------------------------------------- toolbar images
QPixmap solid(QColor c) {
  QPixmap p(16, 16);
  p.fill(c);
  return p;
}

// The main frame's part: its toolbar and the images of the toolbar's buttons.
class ImageFrame : public CFrameWnd {
 public:
  CToolBar bar;
  // The toolbar uses this list without owning it, so it has to live as long as the bar.
  CImageList images;
  UINT command = 0;

  BOOL Build() {
    if (!Create(nullptr, u"Images")) return FALSE;
    // Four entries but three images: the separator takes none, so positions and image numbers
    // differ after it.
    static const UINT buttons[] = {ID_UNDO, ID_SEPARATOR, ID_REDO, ID_COPY};
    if (!bar.CreateEx(this) || !bar.SetButtons(buttons, 4)) return FALSE;
    images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4);
    // In button order: red for Undo, green for Redo, blue for Copy.
    for (QColor c : {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255)}) {
      HICON icon = AfxCreateIconFromPixmap(solid(c));
      images.Add(icon);
      // The image list keeps its own copy, so the icon can go at once.
      DestroyIcon(icon);
    }
    bar.GetToolBarCtrl().SetImageList(&images);
    return TRUE;
  }

  // A new 16 x 16 bitmap compatible with the screen with the icon drawn into it.
  static CBitmap* iconToMenuBitmap(HICON icon) {
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    auto* b = new CBitmap;
    // Compatible with the screen, not with the memory DC: a new memory DC holds a monochrome
    // bitmap and would give one without colour.
    b->CreateCompatibleBitmap(&screen, 16, 16);
    CBitmap* old = mem.SelectObject(b);
    DrawIconEx(mem.m_hDC, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
    // The bitmap must leave the DC before the menu uses it or the caller deletes it. The caller
    // owns the returned object.
    if (old) mem.SelectObject(old);
    mem.DeleteDC();
    return b;
  }

  // Every item of every depth whose command has a button gets that button's image.
  void setMenuItemBitmaps(CMenu* menu, std::vector<CBitmap*>& made) {
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
      if (CMenu* sub = menu->GetSubMenu(static_cast<int>(i))) {
        // Goes into the sub-menu; the item that opens it gets no picture itself.
        setMenuItemBitmaps(sub, made);
        continue;
      }
      UINT id = menu->GetMenuItemID(static_cast<int>(i));
      if (id == ID_LIST_UNDO) id = ID_UNDO;
      if (id == ID_LIST_REDO) id = ID_REDO;
      int button = bar.CommandToIndex(id);
      // Id 0 is ruled out because the toolbar's separator has that id too and a menu separator
      // could be matched with it. A negative index means no button has the command.
      if (id == 0 || button < 0) continue;
      int image = 0;
      // Counts the real buttons before this one. Redo is at position 2 with Undo and a separator
      // before it, so its image is 1; Copy at position 3 has image 2.
      for (int b = 0; b < button; ++b)
        if (bar.GetItemID(b) != ID_SEPARATOR) ++image;
      HICON icon = images.ExtractIcon(image);
      CBitmap* bmp = iconToMenuBitmap(icon);
      DestroyIcon(icon);
      // The same bitmap serves the checked and unchecked states. The menu does not take ownership,
      // hence the list of bitmaps made.
      menu->SetMenuItemBitmaps(i, MF_BYPOSITION, bmp, bmp);
      made.push_back(bmp);
    }
  }

 protected:
  afx_msg void OnAny(UINT id) { command = id; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ImageFrame, CFrameWnd)
  ON_COMMAND_RANGE(ID_COPY, ID_REDO, OnAny)
  ON_COMMAND_RANGE(ID_LIST_UNDO, ID_NO_BUTTON, OnAny)
END_MESSAGE_MAP()

TEST(MenuPictures, ContextMenuShowsTheToolbarImagesOfItsCommands) {
  auto* f = new ImageFrame;
  ASSERT_TRUE(f->Build());
  f->ShowWindow(SW_SHOW);
  showActive(f);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDM_CONTEXT));
  CMenu* popup = menu.GetSubMenu(0);
  std::vector<CBitmap*> made;
  f->setMenuItemBitmaps(popup, made);
  ASSERT_EQ(made.size(), 3u);  // Undo and Redo by their list ids, Copy inside the sub-menu
  struct Row {
    const char* item;
    QColor shows;  // invalid: no image
  };
  // An invalid colour equals none of the three tried below, so "No image" passes only if all of
  // them are absent.
  const Row rows[] = {{"Undo", QColor(255, 0, 0)}, {"Redo", QColor(0, 160, 0)}, {"No image", QColor()}};
  AfxSetPopupMenuChooser([&](CMenu*) -> UINT {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(m, nullptr);
    if (!m) return 0;
    QImage img = grabMenu(m, "context_menu_images.png");
    for (const Row& r : rows) {
      SCOPED_TRACE(r.item);
      QAction* a = actionNamed(m, r.item);
      if (!a) {
        ADD_FAILURE() << "no item";
        continue;
      }
      QRect g = m->actionGeometry(a);
      for (QColor c : {QColor(255, 0, 0), QColor(0, 160, 0), QColor(0, 0, 255)})
        EXPECT_EQ(hasColour(img, g, c), c == r.shows);
    }
    QAction* exp = actionNamed(m, "Export");
    if (exp && exp->menu()) {
      exp->menu()->popup(m->mapToGlobal(m->actionGeometry(exp).topRight()));
      pump();
      QImage sub = grabMenu(exp->menu(), "context_menu_images_export.png");
      QAction* copy = actionNamed(exp->menu(), "Copy");
      EXPECT_TRUE(copy && hasColour(sub, exp->menu()->actionGeometry(copy), QColor(0, 0, 255)));
      exp->menu()->hide();
    } else {
      ADD_FAILURE() << "no Export sub-menu";
    }
    // The item borrows Redo's image but must still send its own id, not the toolbar's.
    return ID_LIST_REDO;
  });
  CPoint at(30, 30);
  // TrackPopupMenu takes screen coordinates.
  f->ClientToScreen(&at);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, f);
  AfxSetPopupMenuChooser(nullptr);
  EXPECT_EQ(f->command, ID_LIST_REDO);
  // The caller frees the bitmaps once the menu has closed.
  for (CBitmap* b : made) {
    // Kept aside because DeleteObject clears the member, and the lookup below needs the old
    // handle.
    HGDIOBJ h = b->m_hObject;
    EXPECT_TRUE(b->DeleteObject());
    EXPECT_EQ(CGdiObject::FromHandle(h), nullptr);
    delete b;
  }
  menu.DestroyMenu();
  f->DestroyWindow();
}

}  // namespace
