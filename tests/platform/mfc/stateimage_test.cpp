// State images of list and tree controls are drawn left of the item, picked by the item's
// state image index.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include "tests/platform/mfc/mfc_test_util.h"

using kelmot::test::showActive;

namespace {

// Image 0 magenta, image 1 green, image 2 blue, 16 pixels each.
void makeStateImages(CImageList& list) {
  // An ASSERT in this void helper ends only the helper, so a failure here is recorded while the
  // calling test runs on.
  ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32, 3, 0));
  std::vector<quint32> bits(48 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x) bits[static_cast<size_t>(y * 48 + x)] = x < 16 ? 0xFFFF00FFu : x < 32 ? 0xFF00FF00u : 0xFF0000FFu;
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateBitmap(48, 16, 1, 32, bits.data()));
  // The 48 pixel wide bitmap is cut by the list's image width into three images, and Add returns
  // the index of the first one, 0 in an empty list.
  ASSERT_EQ(list.Add(&bmp, static_cast<CBitmap*>(nullptr)), 0);
}

// Near the colour: a current row may tint its decoration slightly.
bool near(QColor a, QRgb c) {
  // QColor ignores the alpha byte of a QRgb, so callers can write 0x00FF00 without one.
  QColor b(c);
  return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 && std::abs(a.blue() - b.blue()) < 60;
}
int count(const QImage& img, QRgb c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (near(img.pixelColor(x, y), c)) ++n;
  return n;
}
// Columns are the outer loop, so the first hit has the smallest x. The result is -1 when the
// colour is absent, which would compare as left of anything; the count checks before it show that
// the colour is there.
int leftmost(const QImage& img, QRgb c) {
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (near(img.pixelColor(x, y), c)) return x;
  return -1;
}
int leftmostText(const QImage& img) {
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y) {
      QColor c = img.pixelColor(x, y);
      // Only a pixel dark in all three channels counts as text. Each state image colour has a
      // channel at 255 and so cannot match.
      if (c.red() < 60 && c.green() < 60 && c.blue() < 60) return x;
    }
  return -1;
}

TEST(StateImages, ListDrawsTheImageOfTheStateIndexLeftOfTheText) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 200), nullptr, 0));
  CListCtrl list;
  // Without the column header the caption "Name" is not drawn, so the dark pixels found later
  // belong to the rows.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 280, 180), &parent, 5));
  list.InsertColumn(0, u"Name", LVCFMT_LEFT, 200);
  CImageList states;
  makeStateImages(states);
  list.SetImageList(&states, LVSIL_STATE);
  list.InsertItem(0, u"WWWW");
  list.InsertItem(1, u"WWWW");
  // The macro moves the index into bits 12 to 15, so 2 becomes 0x2000. Lists count state images
  // from one: index 2 draws image 1, index 3 draws image 2.
  list.SetItemState(0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);  // green
  list.SetItemState(1, INDEXTOSTATEIMAGEMASK(3), LVIS_STATEIMAGEMASK);  // blue
  showActive(&parent);
  std::string path = kelmot::test::captureWindow(&list, "mfc_list_state_images.png");
  ASSERT_FALSE(path.empty());
  QImage img(QString::fromStdString(path));
  EXPECT_GT(count(img, 0x00FF00), 100);
  EXPECT_GT(count(img, 0x0000FF), 100);
  // Magenta is image 0, which a list draws for index 1, and no row has that.
  EXPECT_EQ(count(img, 0xFF00FF), 0);
  EXPECT_LT(leftmost(img, 0x00FF00), leftmostText(img));
}

TEST(StateImages, TreeDrawsTheImageOfTheStateIndexLeftOfTheText) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 200), nullptr, 0));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 180), &parent, 8));
  CImageList states;
  makeStateImages(states);
  tree.SetImageList(&states, TVSIL_STATE);
  HTREEITEM a = tree.InsertItem(u"WWWW");
  HTREEITEM b = tree.InsertItem(u"WWWW");
  // The same index 1 would give magenta in a list.
  tree.SetItemState(a, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);  // green: trees index the list directly
  tree.SetItemState(b, 0, TVIS_STATEIMAGEMASK);                         // none
  showActive(&parent);
  std::string path = kelmot::test::captureWindow(&tree, "mfc_tree_state_images.png");
  ASSERT_FALSE(path.empty());
  QImage img(QString::fromStdString(path));
  EXPECT_GT(count(img, 0x00FF00), 100);
  // One whole image is 16 * 16 = 256 pixels, so a second green image, drawn for the item with
  // index 0, would exceed the limit.
  EXPECT_LT(count(img, 0x00FF00), 16 * 16 + 1);
  EXPECT_EQ(count(img, 0xFF00FF), 0);
  EXPECT_EQ(count(img, 0x0000FF), 0);
  EXPECT_LT(leftmost(img, 0x00FF00), leftmostText(img));
}

TEST(StateImages, ListCheckBoxesShowTheCheckStateLeftOfTheText) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 200), nullptr, 0));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(0, 0, 280, 180), &parent, 5));
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  list.InsertColumn(0, u"Name", LVCFMT_LEFT, 200);
  list.InsertItem(0, u"WWWW");
  list.InsertItem(1, u"WWWW");
  list.SetCheck(0, TRUE);
  showActive(&parent);
  std::string path = kelmot::test::captureWindow(&list, "mfc_list_checkboxes.png");
  ASSERT_FALSE(path.empty());
  QImage img(QString::fromStdString(path));
  CRect r0, r1;
  ASSERT_TRUE(list.GetItemRect(0, &r0, LVIR_BOUNDS));
  ASSERT_TRUE(list.GetItemRect(1, &r1, LVIR_BOUNDS));
  // The text edge is measured in the unchecked row, where no check mark can be taken for dark
  // text.
  int text = leftmostText(img.copy(QRect(0, r1.top, img.width(), r1.Height())));
  // The strips below are text - 2 wide, so this leaves them at least 7 pixels.
  ASSERT_GT(text, 8);
  // Left of the text the two rows differ: one box is checked, the other is not.
  QImage a = img.copy(QRect(0, r0.top + 1, text - 2, r0.Height() - 2));
  // QImage compares size as well as pixels, so both strips are cut with the same left edge, width
  // and one pixel trim at top and bottom.
  QImage b = img.copy(QRect(0, r1.top + 1, text - 2, r1.Height() - 2));
  EXPECT_NE(a, b);
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_FALSE(list.GetCheck(1));
}

}  // namespace
