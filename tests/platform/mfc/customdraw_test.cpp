// Custom draw of the list (report view) and the tree: the stages each answer asks for, what the
// structure tells of the item, and the colours and drawing the parent gives, seen in pixels.
// Also where dialogs stand and whether they can be resized.
#include <gtest/gtest.h>

#include <QtWidgets>
#include <functional>

#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::PromptScript;
using kelmot::test::showActive;

namespace {

constexpr int IDC_LIST = 301, IDC_TREE = 302;
constexpr COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kWhite = RGB(255, 255, 255),
                   kYellow = RGB(255, 255, 0);

// Turns a draw stage into a short word for the log, such as sub1.0 for the first cell of row 1. A
// cell stage is the item stage with CDDS_SUBITEM added, so it needs a case of its own.
std::string stageName(const NMCUSTOMDRAW& cd, int sub) {
  const std::string row = std::to_string(cd.dwItemSpec);
  switch (cd.dwDrawStage) {
    case CDDS_PREPAINT: return "pre";
    case CDDS_POSTPAINT: return "post";
    case CDDS_ITEMPREPAINT: return "item" + row;
    case CDDS_ITEMPOSTPAINT: return "itempost" + row;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: return "sub" + row + "." + std::to_string(sub);
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM: return "subpost" + row + "." + std::to_string(sub);
    default: return "?";
  }
}

// The parent answers NM_CUSTOMDRAW of its list and tree through answer.
class DrawFrame : public LogFrame {
 public:
  // An empty function means the default answer. The tests store lambdas that refer to their own
  // locals, so an answer is good only while those locals live.
  std::function<LRESULT(NMLVCUSTOMDRAW*)> listAnswer;
  std::function<LRESULT(NMTVCUSTOMDRAW*)> treeAnswer;

 protected:
  afx_msg void OnListDraw(NMHDR* h, LRESULT* r) {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
    // The stage is logged before the answer is computed, so the log has the order in which the
    // list asked, whatever the answer does.
    note(stageName(cd->nmcd, cd->iSubItem));
    *r = listAnswer ? listAnswer(cd) : CDRF_DODEFAULT;
  }
  afx_msg void OnTreeDraw(NMHDR* h, LRESULT* r) {
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(h);
    *r = treeAnswer ? treeAnswer(cd) : CDRF_DODEFAULT;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DrawFrame, LogFrame)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_LIST, OnListDraw)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_TREE, OnTreeDraw)
END_MESSAGE_MAP()

// A list that colours its own first row: the reflected notification ends in the list.
class YellowList : public CListCtrl {
 protected:
  // Works in two steps: the answer to the first stage asks for the items, and each item then gets
  // its background through the structure, which the list reads back after the handler returns.
  afx_msg void OnCustomDraw(NMHDR* h, LRESULT* r) {
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
    *r = CDRF_DODEFAULT;
    // Without this answer the item stage would not come and no row would be coloured.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) cd->clrTextBk = cd->nmcd.dwItemSpec == 0 ? kYellow : kWhite;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(YellowList, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

// Near the colour: the focused item's focus mark tints it a little.
bool sameColour(QColor c, COLORREF want) {
  // Each channel may be off by less than 40: (220, 30, 0) still counts as red, (200, 0, 0) does
  // not.
  return std::abs(c.red() - GetRValue(want)) < 40 && std::abs(c.green() - GetGValue(want)) < 40 &&
         std::abs(c.blue() - GetBValue(want)) < 40;
}
// Share of the rectangle's pixels that have the colour.
double share(const QImage& img, const CRect& r, COLORREF want) {
  // Pixels outside the image still count in the total, so a cell that is partly cut off gets a
  // lower share. An empty rectangle gives 0 instead of a division by zero.
  int n = 0, all = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++all)
      if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && sameColour(img.pixelColor(x, y), want)) ++n;
  return all ? static_cast<double>(n) / all : 0;
}
// Counts the pixels of dark text. qGray weighs the channels differently: pure green comes to 127
// and is not dark, but pure blue comes to 39 and would be. The rectangle must not begin left of or
// above the image, as only its right and bottom are clipped.
int darkPixels(const QImage& img, const CRect& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}

class ListCustomDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.CreateTop(400, 300));
    fill(list, IDC_LIST);
    showActive(&frame);
  }
  // Builds the same two rows and two columns for any list, so that tests can compare a plain list
  // with a derived one.
  void fill(CListCtrl& l, int id) {
    ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 330, 200), &frame, id));
    // Fixed colours keep the pixel counts independent of the desktop theme.
    l.SetBkColor(kWhite);
    l.SetTextColor(RGB(0, 0, 0));
    l.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
    l.InsertColumn(1, u"Value", LVCFMT_LEFT, 120);
    for (int i = 0; i < 2; ++i) {
      l.InsertItem(i, i == 0 ? u"WWWW" : u"MMMM");
      l.SetItemText(i, 1, u"WWWW");
      // The data starts at 100 so that it cannot be mistaken for the row index.
      l.SetItemData(i, static_cast<DWORD_PTR>(100 + i));
    }
  }
  // One paint of the list, as the user would see it.
  QImage paint(CWnd& w) {
    // Order matters: pending paints run first, then their log entries are dropped, and the grab
    // paints once more, so the log holds the stages of that one paint.
    kelmot::test::pump();
    frame.log.clear();
    return w.GetQWidget()->grab().toImage();
  }
  CRect cell(CListCtrl& l, int row, int sub) {
    CRect r;
    if (sub == 0) {
      l.GetItemRect(row, &r, LVIR_BOUNDS);
      // The bounds of the first cell are those of the whole row, so they are cut to the width of
      // the first column. Without this a colour in the second column would count for the first.
      r.right = r.left + l.GetColumnWidth(0);
    } else {
      l.GetSubItemRect(row, sub, LVIR_BOUNDS, r);
    }
    return r;
  }
  // The frame comes before the list so that it is destroyed after its child.
  DrawFrame frame;
  CListCtrl list;
};

TEST_F(ListCustomDraw, StagesFollowTheAnswers) {
  // Each case gives the answers to the three pre-paint stages and the stages that must follow.
  // With cells asked for, the row stage comes first, then its cells from left to right, then the
  // row's post-paint if that was asked for too, before the next row begins.
  struct Case {
    const char* name;
    LRESULT pre, item, sub;
    const char* stages;
  } cases[] = {
      {"default: the paint only", CDRF_DODEFAULT, 0, 0, "pre"},
      {"post-paint of the paint", CDRF_NOTIFYPOSTPAINT, 0, 0, "pre post"},
      {"items", CDRF_NOTIFYITEMDRAW, CDRF_DODEFAULT, 0, "pre item0 item1"},
      {"items and the post-paint", CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT, CDRF_DODEFAULT, 0, "pre item0 item1 post"},
      {"item post-paint", CDRF_NOTIFYITEMDRAW, CDRF_NOTIFYPOSTPAINT, 0, "pre item0 itempost0 item1 itempost1"},
      {"cells", CDRF_NOTIFYITEMDRAW, CDRF_NOTIFYSUBITEMDRAW, CDRF_DODEFAULT, "pre item0 sub0.0 sub0.1 item1 sub1.0 sub1.1"},
      {"cell post-paint", CDRF_NOTIFYITEMDRAW, CDRF_NOTIFYSUBITEMDRAW, CDRF_NOTIFYPOSTPAINT,
       "pre item0 sub0.0 subpost0.0 sub0.1 subpost0.1 item1 sub1.0 subpost1.0 sub1.1 subpost1.1"},
      {"cells then the item's post-paint", CDRF_NOTIFYITEMDRAW, CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT, CDRF_DODEFAULT,
       "pre item0 sub0.0 sub0.1 itempost0 item1 sub1.0 sub1.1 itempost1"},
      {"a skipped item asks for no cells", CDRF_NOTIFYITEMDRAW, CDRF_SKIPDEFAULT | CDRF_NOTIFYSUBITEMDRAW, CDRF_DODEFAULT,
       "pre item0 item1"},
      {"a skipped paint draws no items and has no post-paint", CDRF_SKIPDEFAULT | CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT,
       CDRF_DODEFAULT, 0, "pre"},
  };
  for (const Case& c : cases) {
    // The lambda keeps a reference to the current case, so it is set anew on each pass before
    // anything paints.
    frame.listAnswer = [&c](NMLVCUSTOMDRAW* cd) -> LRESULT {
      switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: return c.pre;
        case CDDS_ITEMPREPAINT: return c.item;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: return c.sub;
        // The post-paint stages come here; they ask for nothing more.
        default: return CDRF_DODEFAULT;
      }
    };
    paint(list);
    EXPECT_EQ(frame.take(), c.stages) << c.name;
  }
}

TEST_F(ListCustomDraw, TheStructureDescribesTheItemAndCell) {
  // Only row 1 is selected and focused, so the state flags must differ between the rows.
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  std::vector<NMLVCUSTOMDRAW> seen;
  frame.listAnswer = [&seen](NMLVCUSTOMDRAW* cd) -> LRESULT {
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) seen.clear();  // the last paint counts
    // The structure is copied because the pointer is meant for the duration of the notification
    // only.
    seen.push_back(*cd);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    return cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
  };
  paint(list);
  // One stage for the paint, then for each of the two rows one row stage and two cell stages: 1 +
  // 2 * 3 = 7. The test must stop here on another count, since the indices below depend on this
  // order: 1 is row 0, 2 and 3 are its cells, 4 is row 1.
  ASSERT_EQ(seen.size(), 7u);
  for (const NMLVCUSTOMDRAW& cd : seen) {
    EXPECT_EQ(cd.nmcd.hdr.hwndFrom, list.GetSafeHwnd());
    EXPECT_EQ(cd.nmcd.hdr.idFrom, static_cast<UINT_PTR>(IDC_LIST));
    EXPECT_EQ(cd.nmcd.hdr.code, NM_CUSTOMDRAW);
    EXPECT_NE(cd.nmcd.hdc, nullptr);
  }
  const NMLVCUSTOMDRAW& row0 = seen[1];
  const NMLVCUSTOMDRAW& cell01 = seen[3];
  const NMLVCUSTOMDRAW& row1 = seen[4];
  EXPECT_EQ(row0.nmcd.dwItemSpec, 0u);
  EXPECT_EQ(row0.nmcd.lItemlParam, 100);
  // Only these two flags are compared, as the state may carry others.
  EXPECT_EQ(row0.nmcd.uItemState & (CDIS_SELECTED | CDIS_FOCUS), 0u);
  EXPECT_EQ(row1.nmcd.dwItemSpec, 1u);
  EXPECT_EQ(row1.nmcd.lItemlParam, 101);
  EXPECT_EQ(row1.nmcd.uItemState & (CDIS_SELECTED | CDIS_FOCUS), CDIS_SELECTED | CDIS_FOCUS);
  EXPECT_EQ(row0.clrText, RGB(0, 0, 0));
  EXPECT_EQ(row0.clrTextBk, kWhite);
  CRect bounds, sub1;
  list.GetItemRect(0, &bounds, LVIR_BOUNDS);
  list.GetSubItemRect(0, 1, LVIR_BOUNDS, sub1);
  EXPECT_EQ(CRect(row0.nmcd.rc), bounds);
  EXPECT_EQ(cell01.iSubItem, 1);
  EXPECT_EQ(CRect(cell01.nmcd.rc), sub1);
  EXPECT_EQ(CRect(seen[2].nmcd.rc), bounds);  // the first cell's bounds are the row's
}

TEST_F(ListCustomDraw, ColoursPerItemAndPerCellAndDrawingOfItsOwn) {
  using Answer = std::function<LRESULT(NMLVCUSTOMDRAW*)>;
  // Builds an answer from up to two parts: item changes the row's structure, and sub answers for
  // each cell. Either may be null; an empty std::function tests as false.
  auto stagesFor = [](std::function<void(NMLVCUSTOMDRAW*)> item, std::function<LRESULT(NMLVCUSTOMDRAW*)> sub) -> Answer {
    return [item, sub](NMLVCUSTOMDRAW* cd) -> LRESULT {
      switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
          if (item) item(cd);
          return sub ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        // This stage comes only when the row stage asked for cells, which it does only if sub is
        // set, so the call does not meet an empty function.
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: return sub(cd);
        default: return CDRF_DODEFAULT;
      }
    };
  };
  struct Cell {
    int row, sub;
    COLORREF colour;
    // Read as two limits: true needs more than 60 per cent of the cell in the colour, leaving room
    // for the text, and false allows less than 10 per cent.
    bool filled;  // most of the cell has the colour
  };
  struct Case {
    const char* name;
    Answer answer;
    bool selectFirst;
    std::vector<Cell> cells;
  } cases[] = {
      {"the first row's background",
       stagesFor([](NMLVCUSTOMDRAW* cd) { cd->clrTextBk = cd->nmcd.dwItemSpec == 0 ? kBlue : kWhite; }, nullptr), false,
       {{0, 0, kBlue, true}, {0, 1, kBlue, true}, {1, 0, kBlue, false}, {1, 1, kBlue, false}}},
      {"one cell's background",
       stagesFor(nullptr, [](NMLVCUSTOMDRAW* cd) -> LRESULT {
         // The other cells are set to white explicitly, because a colour set for one cell would
         // carry on to those after it in the row.
         cd->clrTextBk = cd->nmcd.dwItemSpec == 1 && cd->iSubItem == 1 ? kRed : kWhite;
         return CDRF_DODEFAULT;
       }), false,
       {{1, 1, kRed, true}, {1, 0, kRed, false}, {0, 1, kRed, false}, {0, 0, kRed, false}}},
      {"a cell's colour stays for the cells after it in its row",
       stagesFor(nullptr, [](NMLVCUSTOMDRAW* cd) -> LRESULT {
         // Only cell 0.0 sets the colour; cell 0.1 has to inherit it, and row 1 has to start again
         // from the list's own colours.
         if (cd->nmcd.dwItemSpec == 0 && cd->iSubItem == 0) cd->clrTextBk = kRed;
         return CDRF_DODEFAULT;
       }), false,
       {{0, 0, kRed, true}, {0, 1, kRed, true}, {1, 0, kRed, false}, {1, 1, kRed, false}}},
      {"a selected row shows the selection, not the colours",
       stagesFor([](NMLVCUSTOMDRAW* cd) { cd->clrTextBk = kBlue; }, nullptr), true,
       {{0, 0, kBlue, false}, {0, 1, kBlue, false}, {1, 0, kBlue, true}}},
      {"unless the parent clears CDIS_SELECTED",
       stagesFor([](NMLVCUSTOMDRAW* cd) {
         cd->clrTextBk = kBlue;
         // The list reads the state back after the answer, so clearing the flag makes it paint the
         // row as not selected, with the given colour.
         cd->nmcd.uItemState &= ~CDIS_SELECTED;
       }, nullptr), true,
       {{0, 0, kBlue, true}, {0, 1, kBlue, true}}},
      {"a skipped item is what the parent drew in the DC",
       [](NMLVCUSTOMDRAW* cd) -> LRESULT {
         if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
         if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || cd->nmcd.dwItemSpec != 1) return CDRF_DODEFAULT;
         // The parent draws first, straight into the list's DC; the skip answer then keeps the
         // list from painting over it.
         CDC::FromHandle(cd->nmcd.hdc)->FillSolidRect(&cd->nmcd.rc, kGreen);
         return CDRF_SKIPDEFAULT;
       }, false,
       {{1, 0, kGreen, true}, {1, 1, kGreen, true}, {0, 0, kGreen, false}}},
      {"a skipped cell keeps what the parent drew",
       stagesFor(nullptr, [](NMLVCUSTOMDRAW* cd) -> LRESULT {
         // Only cell 0.1 is skipped, so its neighbour and the row below show that the list still
         // draws the rest itself.
         if (cd->nmcd.dwItemSpec != 0 || cd->iSubItem != 1) return CDRF_DODEFAULT;
         CDC::FromHandle(cd->nmcd.hdc)->FillSolidRect(&cd->nmcd.rc, kGreen);
         return CDRF_SKIPDEFAULT;
       }), false,
       {{0, 1, kGreen, true}, {0, 0, kGreen, false}, {1, 1, kGreen, false}}},
  };
  for (const Case& c : cases) {
    // Index -1 means all items, which removes the selection left by the case before.
    list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    // The row is selected but not focused, which keeps the focus mark out of the colour count.
    if (c.selectFirst) list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    frame.listAnswer = c.answer;
    QImage img = paint(list);
    for (const Cell& e : c.cells) {
      const double s = share(img, cell(list, e.row, e.sub), e.colour);
      if (e.filled) EXPECT_GT(s, 0.6) << c.name << " cell " << e.row << "." << e.sub;
      else EXPECT_LT(s, 0.1) << c.name << " cell " << e.row << "." << e.sub;
    }
  }
  // The skipped item shows no text of the list's own.
  frame.listAnswer = cases[5].answer;
  // The index 5 is the place of the skipped item in the table, so a case added before it would
  // move it.
  QImage img = paint(list);
  CRect row1;
  list.GetItemRect(1, &row1, LVIR_BOUNDS);
  // The green fill is too light to count as dark, so a dark pixel could only be text drawn by the
  // list.
  EXPECT_EQ(darkPixels(img, row1), 0);
}

TEST_F(ListCustomDraw, TheFontOfTheDcWithNewFont) {
  CFont big;
  // The size is in tenths of a point, so this is a 20 point font.
  ASSERT_TRUE(big.CreatePointFont(200, u"Sans"));
  bool newFont = false;
  // The flag is captured by reference, so the same answer serves both paints and only the returned
  // value changes between them.
  frame.listAnswer = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    // The font goes into the DC in both paints; what differs is whether the list is told about it.
    CDC::FromHandle(cd->nmcd.hdc)->SelectObject(&big);
    return newFont ? CDRF_NEWFONT : CDRF_DODEFAULT;
  };
  CRect row0;
  list.GetItemRect(0, &row0, LVIR_BOUNDS);
  const int plain = darkPixels(paint(list), row0);
  newFont = true;
  const int large = darkPixels(paint(list), row0);
  // Needed for the next check: with no dark pixels in the plain paint, any text at all would pass
  // as larger.
  EXPECT_GT(plain, 0);
  // The larger glyphs must cover more than one and a half times as much: over 300 dark pixels if
  // the plain text had 200.
  EXPECT_GT(large, plain * 3 / 2);  // only with CDRF_NEWFONT does the list take the font
}

TEST_F(ListCustomDraw, ReflectedNotificationEndsInTheList) {
  YellowList own;
  fill(own, IDC_LIST + 10);
  own.MoveWindow(10, 10, 330, 200);
  // The first list lies in the same place and still notifies the parent, so if it painted it would
  // set off the failure in the answer below.
  list.ShowWindow(SW_HIDE);
  frame.listAnswer = [](NMLVCUSTOMDRAW*) -> LRESULT {
    ADD_FAILURE() << "the parent saw a reflected notification";
    return CDRF_DODEFAULT;
  };
  QImage img = paint(own);
  // Both checks use the second column, which shows that a colour set at the row stage covers the
  // whole row and stays out of the next one.
  EXPECT_GT(share(img, cell(own, 0, 1), kYellow), 0.6);
  EXPECT_LT(share(img, cell(own, 1, 1), kYellow), 0.1);
  EXPECT_EQ(frame.take(), "");
}

TEST(TreeCustomDraw, ItemsWithTheirLevelDataAndColours) {
  DrawFrame frame;
  ASSERT_TRUE(frame.CreateTop(300, 250));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(10, 10, 250, 200), &frame, IDC_TREE));
  tree.SetBkColor(kWhite);
  HTREEITEM root = tree.InsertItem(u"WWWWWW");
  HTREEITEM child = tree.InsertItem(u"WWWWWW", root);
  // The data values 1 and 2 tell the items apart in the handler, as both have the same text.
  tree.SetItemData(root, 1);
  tree.SetItemData(child, 2);
  // The child must be visible, or it would not be painted and would send no item stage.
  tree.Expand(root, TVE_EXPAND);
  tree.SelectItem(root);
  showActive(&frame);
  // The root is expected with the focus flag, so the tree needs the keyboard focus before it
  // paints.
  tree.SetFocus();
  std::vector<std::string> seen;
  frame.treeAnswer = [&](NMTVCUSTOMDRAW* cd) -> LRESULT {
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    // For a tree the item spec is the item's handle, where a list gives the row index.
    auto h = reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec);
    seen.push_back(kelmot::test::utf8(tree.GetItemText(h)) + " data " + std::to_string(cd->nmcd.lItemlParam) + " level " +
                   std::to_string(cd->iLevel) + ((cd->nmcd.uItemState & CDIS_SELECTED) ? " selected" : "") +
                   ((cd->nmcd.uItemState & CDIS_FOCUS) ? " focus" : ""));
    EXPECT_EQ(static_cast<DWORD_PTR>(tree.GetItemData(h)), static_cast<DWORD_PTR>(cd->nmcd.lItemlParam));
    // The tree's selection colours are offered, and taken when changed.
    cd->clrTextBk = cd->nmcd.lItemlParam == 2 ? kGreen : kBlue;
    return CDRF_DODEFAULT;
  };
  kelmot::test::pump();
  // Showing the window may already have painted the tree, so what was seen until now is dropped
  // and only the grab counts.
  seen.clear();
  QImage img = tree.GetQWidget()->grab().toImage();
  EXPECT_EQ(seen, (std::vector<std::string>{"WWWWWW data 1 level 0 selected focus", "WWWWWW data 2 level 1"}));
  CRect rRoot, rChild;
  ASSERT_TRUE(tree.GetItemRect(root, &rRoot, TRUE));
  // TRUE asks for the rectangle of the text alone, without the indent and the button, which keep
  // the tree's own background.
  ASSERT_TRUE(tree.GetItemRect(child, &rChild, TRUE));
  EXPECT_GT(share(img, rChild, kGreen), 0.5);
  // The root is selected and still shows the given blue, unlike a selected row of the list, which
  // keeps its selection colour.
  EXPECT_GT(share(img, rRoot, kBlue), 0.5);
}

// ---------------------------------------------------------------- dialogs: size and position
constexpr UINT IDD_FIXED = 9401, IDD_SIZABLE = 9402, IDD_PLACED = 9403, IDD_CENTERED = 9404;
// One button shared by all four templates, which differ in their styles: only the sizable one has
// WS_THICKFRAME, and only the centred one has DS_CENTER.
const AFX_DLGITEM okItems[] = {
    RcDefPushButton(u"OK", IDOK, 5, 5, 50, 14),
};
AFX_RESOURCES(customDrawTestResources) {
  AfxRegisterDialogTemplate({IDD_FIXED, u"Fixed", 0, 0, 120, 60, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, nullptr, 8, okItems, 1});
  AfxRegisterDialogTemplate({IDD_SIZABLE, u"Sizable", 0, 0, 120, 60, WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, okItems, 1});
  AfxRegisterDialogTemplate({IDD_PLACED, u"Placed", 0, 0, 100, 50, WS_POPUP | WS_CAPTION, 0, nullptr, 8, okItems, 1});
  AfxRegisterDialogTemplate({IDD_CENTERED, u"Centred", 0, 0, 100, 50, WS_POPUP | WS_CAPTION | DS_CENTER, 0, nullptr, 8, okItems, 1});
}

class MinSizeDialog : public CDialog {
 public:
  explicit MinSizeDialog(UINT id) : CDialog(id, nullptr) {}
  // To be set before DoModal, since the size limits are asked for while the dialog is being set
  // up.
  int minX = 0, minY = 0;

 protected:
  // Changes only the minimum; the other limits stay as they were passed in.
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = minX;
    info->ptMinTrackSize.y = minY;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MinSizeDialog, CDialog)
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

TEST(DialogFrame, OnlyASizingBorderMakesADialogResizable) {
  struct Case {
    UINT id;
    int minX, minY;
    bool resizable;
  } cases[] = {{IDD_FIXED, 0, 0, false}, {IDD_SIZABLE, 300, 200, true}, {IDD_SIZABLE, 150, 80, true}};
  for (const Case& c : cases) {
    PromptScript script;
    QSize minimum, maximum, size;
    // The script's function runs while the dialog is open, so the sizes are copied out there, and
    // its return value becomes the result of DoModal.
    script.dialog(c.id, [&](CDialog& d) {
      QWidget* w = d.GetQWidget();
      minimum = w->minimumSize();
      maximum = w->maximumSize();
      size = w->size();
      return IDOK;
    });
    MinSizeDialog dlg(c.id);
    dlg.minX = c.minX;
    dlg.minY = c.minY;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    if (!c.resizable) {
      // Minimum and maximum both equal the current size, which leaves no room to drag the frame in
      // either direction.
      EXPECT_EQ(minimum, size);
      EXPECT_EQ(maximum, size);
    } else {
      EXPECT_EQ(minimum, QSize(c.minX, c.minY)) << c.minX;
      // A maximum beyond the current width shows that the dialog can grow, not merely that it has
      // a minimum.
      EXPECT_GT(maximum.width(), size.width());
      EXPECT_GE(size.width(), c.minX);  // a template smaller than the minimum grows to it
      EXPECT_GE(size.height(), c.minY);
    }
  }
}

// The outer rectangle, in which Windows places a window: the frame the platform adds once the
// window shows goes where the window was placed.
CRect screenClient(CWnd& w) {
  CRect r;
  w.GetWindowRect(&r);
  return r;
}

class PlacingDialog : public CDialog {
 public:
  PlacingDialog(UINT id, CWnd* owner, bool move) : CDialog(id, owner), move_(move) {}
  CRect placed;
  BOOL OnInitDialog() override {
    // The base class comes first, so that the dialog is fully set up when it is moved.
    CDialog::OnInitDialog();
    // With these flags the zero size and the null window are ignored and only the position
    // changes.
    if (move_) SetWindowPos(nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Taken before the dialog is shown, so that a later move by the centring would show up as a
    // difference.
    placed = screenClient(*this);
    return TRUE;
  }

 private:
  bool move_;
};

TEST(DialogFrame, ModalDialogsAreCentredUnlessTheyPlacedThemselves) {
  LogFrame owner;
  ASSERT_TRUE(owner.CreateTop(300, 200));
  // Puts the owner's centre near (170, 130), close to the top left corner, so that centring on the
  // owner and on a larger screen give different places.
  owner.MoveWindow(20, 30, 300, 200);
  showActive(&owner);
  const CRect ownerRect = screenClient(owner);
  // The available area leaves out task bars and the like, and dialogs with DS_CENTER are centred
  // in it.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  enum Where { OnOwner, OnScreen, Placed };
  struct Case {
    const char* name;
    UINT id;
    bool move;
    Where where;
  } cases[] = {
      {"centred on the owner", IDD_PLACED, false, OnOwner},
      {"kept where OnInitDialog put it", IDD_PLACED, true, Placed},
      {"DS_CENTER: centred on the owner's screen", IDD_CENTERED, false, OnScreen},
      {"DS_CENTER, then moved", IDD_CENTERED, true, Placed},
  };
  for (const Case& c : cases) {
    PromptScript script;
    CRect r;
    script.dialog(c.id, [&](CDialog& d) {
      // The position is read while the dialog is on the screen, after any centring has been done.
      r = screenClient(d);
      return IDOK;
    });
    PlacingDialog dlg(c.id, &owner, c.move);
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.name;
    const CPoint centre = r.CenterPoint();
    switch (c.where) {
      case OnOwner:
        // A few pixels are allowed, since halving an odd difference in size already moves the
        // centre by part of a pixel.
        EXPECT_NEAR(centre.x, ownerRect.CenterPoint().x, 3) << c.name;
        EXPECT_NEAR(centre.y, ownerRect.CenterPoint().y, 3) << c.name;
        break;
      case OnScreen:
        // QRect counts its right edge as the last pixel inside, so its centre can lie one pixel
        // before that of a CRect of the same size: 399 against 400 for a width of 800.
        EXPECT_NEAR(centre.x, screen.center().x(), 3) << c.name;
        EXPECT_NEAR(centre.y, screen.center().y(), 3) << c.name;
        break;
      case Placed:
        // The size grows by the frame the platform adds when the dialog shows; the place is kept.
        EXPECT_EQ(r.TopLeft(), dlg.placed.TopLeft()) << c.name;
        // The comparison with placed would also pass if the move in OnInitDialog had done nothing,
        // so the absolute position is checked as well.
        EXPECT_NEAR(r.left, 37, 3) << c.name;
        EXPECT_NEAR(r.top, 41, 3) << c.name;
        break;
    }
  }
}

}  // namespace
