// List and tree controls: notifications with Windows' timing, sorting, hit tests, owner draw.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::pressKey;
using kelmot::test::showActive;

namespace {

// Runs list and tree controls in real windows and checks what they report. Parent windows turn
// notifications into short strings in a log, and the tests compare the joined log with the
// expected sequence. The two fixtures create the parent, then the control with the id the parent's
// message map names, fill it, show it and clear the log last, so a test starts from an empty log.
// Actions come both through the control's own methods and as Qt input to the widget behind it,
// because the two can notify differently. Other tests read that widget for geometry, pixels and
// scroll bars.
class ListParent : public CWnd {
 public:
  std::vector<std::string> log;
  CListCtrl* list = nullptr;

 protected:
  // The mask 3 keeps LVIS_FOCUSED (1) and LVIS_SELECTED (2), so "changed 1 0>3" says row 1 went
  // from neither to both. Other state bits, such as the check box image, do not show in the log.
  afx_msg void OnItemChanged(NMHDR* h, LRESULT*) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(h);
    log.push_back("changed " + std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState & 3) + ">" +
                  std::to_string(nm->uNewState & 3));
  }
  afx_msg void OnKey(NMHDR* h, LRESULT*) { log.push_back("key " + std::to_string(reinterpret_cast<NMLVKEYDOWN*>(h)->wVKey)); }
  afx_msg void OnDbl(NMHDR* h, LRESULT*) { log.push_back("dblclk " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(h)->iItem)); }
  // For LVN_COLUMNCLICK the clicked column is in iSubItem; iItem names no row there.
  afx_msg void OnColumn(NMHDR* h, LRESULT*) { log.push_back("column " + std::to_string(reinterpret_cast<NMLISTVIEW*>(h)->iSubItem)); }
  DECLARE_MESSAGE_MAP()
};
// The 5 must equal the id given to list.Create in the fixture, or no notification reaches these
// handlers and the log stays empty.
BEGIN_MESSAGE_MAP(ListParent, CWnd)
  ON_NOTIFY(LVN_ITEMCHANGED, 5, OnItemChanged)
  ON_NOTIFY(LVN_KEYDOWN, 5, OnKey)
  ON_NOTIFY(NM_DBLCLK, 5, OnDbl)
  ON_NOTIFY(LVN_COLUMNCLICK, 5, OnColumn)
END_MESSAGE_MAP()

class ListTest : public ::testing::Test {
 protected:
  // Columns go in before rows, because SetItemText on column 1 needs that column to exist.
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 380, 280), &parent, 5));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, u"Value", LVCFMT_RIGHT, 80);
    const char16_t* names[] = {u"delta", u"alpha", u"charlie", u"bravo"};
    // Gives the rows delta/2/100, alpha/1/101, charlie/2/102 and bravo/1/103 as name, value and
    // data. The list has no sort style, so they stay in this order until a test sorts them.
    for (int i = 0; i < 4; ++i) {
      int r = list.InsertItem(i, names[i]);
      list.SetItemText(r, 1, i % 2 ? u"1" : u"2");
      list.SetItemData(r, static_cast<DWORD_PTR>(100 + i));
    }
    showActive(&parent);
    // Filling and showing the list may already have logged changes; a test should see just its
    // own.
    parent.log.clear();
  }
  // Declared before the list so that it is destroyed after it: the control goes while its parent
  // object still exists.
  ListParent parent;
  CListCtrl list;
};

TEST_F(ListTest, ItemsColumnsAndData) {
  EXPECT_EQ(list.GetItemCount(), 4);
  EXPECT_EQ(kelmot::test::utf8(list.GetItemText(2, 0)), "charlie");
  EXPECT_EQ(kelmot::test::utf8(list.GetItemText(2, 1)), "2");
  EXPECT_EQ(list.GetItemData(3), 103u);
  LVCOLUMN c{};
  c.mask = LVCF_FMT | LVCF_WIDTH;
  ASSERT_TRUE(list.GetColumn(1, &c));
  EXPECT_EQ(c.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  EXPECT_EQ(c.cx, 80);
  list.SetColumnWidth(1, 0);  // hidden, still there
  EXPECT_EQ(list.GetColumnWidth(1), 0);
  // Starting from -1 shows that the call really filled both entries, since 0 would be a valid
  // answer for the first.
  int order[2] = {-1, -1};
  ASSERT_TRUE(list.GetColumnOrderArray(order, 2));
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 1);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
  // Removing row 0 moves the others up, so alpha, formerly row 1, is now found at index 0.
  ASSERT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(kelmot::test::utf8(list.GetItemText(0, 0)), "alpha");
}

TEST_F(ListTest, StateChangesNotifyAndSelectionFollowsThem) {
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Both bits are set in one call and must arrive as one notification, not as one for focus and
  // one for selection.
  EXPECT_EQ(join(parent.log), "changed 1 0>3");
  parent.log.clear();
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  // The user moves the selection with the keyboard: LVN_KEYDOWN first, then the changes.
  list.SetFocus();
  // The key goes to the list after SetFocus, and Down moves from row 1, selected above, to row 2.
  pressKey(&list, Qt::Key_Down);
  ASSERT_FALSE(parent.log.empty());
  // 40 is VK_DOWN. Just the first entry is compared, so the order of the state changes that follow
  // the key is left open.
  EXPECT_EQ(parent.log.front(), "key 40");
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_TRUE(list.GetItemState(2, LVIS_FOCUSED));
  EXPECT_FALSE(list.GetItemState(1, LVIS_SELECTED));
  parent.log.clear();
  // A double click on a row reports the row.
  CRect r;
  ASSERT_TRUE(list.GetItemRect(3, &r, LVIR_BOUNDS));
  // A click of the test before on another window would make this click the second of a pair.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  // The offsets 5 and 3 put the point inside row 3, near its top left corner, whatever the row
  // height is.
  kelmot::test::doubleClick(&list, r.left + 5, r.top + 3);
  // The clicks also select row 3 and log that, so the double click is looked for at the end of the
  // log.
  EXPECT_EQ(parent.log.back(), "dblclk 3");
  EXPECT_EQ(list.HitTest(CPoint(r.left + 5, r.top + 3)), 3);
  // Row 3 is the last one, so a point 200 pixels below it is on no item and gives -1.
  EXPECT_EQ(list.HitTest(CPoint(r.left + 5, r.bottom + 200)), -1);
  // Check boxes are state images 1 and 2.
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  // Turning the style on must leave existing rows unchecked.
  EXPECT_FALSE(list.GetCheck(0));
  list.SetCheck(0, TRUE);
  EXPECT_TRUE(list.GetCheck(0));
}

// SortItemsEx passes row indexes as a and b, which is why they can go straight to GetItemText.
// With SortItems they would be item data (100 to 103) and the lookup would miss. The third
// argument carries the list itself.
static int CALLBACK byText(LPARAM a, LPARAM b, LPARAM data) {
  auto* l = reinterpret_cast<CListCtrl*>(data);
  return l->GetItemText(static_cast<int>(a), 1).Compare(l->GetItemText(static_cast<int>(b), 1));
}
// Subtracting a from b gives descending order: for 100 and 103 the result is 3, so 103 comes
// first. The difference fits an int for the small values used here.
static int CALLBACK byData(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }

TEST_F(ListTest, SortsAreStableAndCanReadTheTexts) {
  // By index: the comparator reads the cell texts; equal values keep their order.
  list.SortItemsEx(&byText, reinterpret_cast<DWORD_PTR>(&list));
  std::string order;
  for (int i = 0; i < 4; ++i) order += kelmot::test::utf8(list.GetItemText(i, 0)) + " ";
  // The values are delta 2, alpha 1, charlie 2, bravo 1. Sorting by value puts the two 1s first,
  // and within equal values alpha stays before bravo and delta before charlie.
  EXPECT_EQ(order, "alpha bravo delta charlie ");
  list.SortItems(&byData, 0);
  // This sort compares item data, not indexes, so the rows now run 103, 102, 101, 100.
  EXPECT_EQ(list.GetItemData(0), 103u);
  EXPECT_EQ(list.GetItemData(3), 100u);
}

TEST_F(ListTest, HeaderClickBecomesColumnClick) {
  // The click has to go to the header's viewport, which is what receives mouse events in a Qt
  // scroll area.
  QHeaderView* h = static_cast<QTreeView*>(list.GetQWidget())->header();
  // Section 1 starts where the 100 pixel wide section 0 ends; 10 pixels further is well inside it,
  // away from the border where a press could start a resize.
  QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(h->sectionPosition(1) + 10, 5));
  EXPECT_EQ(join(parent.log), "column 1");
}

class OwnerList : public CListCtrl {
 public:
  // Row indexes in the order they were painted, so a test can check both which rows were asked for
  // and their sequence.
  std::vector<int> drawn;
  int measured = 0;
  // Paints the whole row in one flat colour, which lets a single pixel prove that this code drew
  // it. The parent in the test is a plain CWnd, so the call can only have come by reflection.
  void DrawItem(LPDRAWITEMSTRUCT d) override {
    drawn.push_back(static_cast<int>(d->itemID));
    CDC* dc = CDC::FromHandle(d->hDC);
    dc->FillSolidRect(&d->rcItem, d->itemState & ODS_SELECTED ? RGB(0, 0, 255) : RGB(255, 240, 212));
  }
  // Counts the requests and asks for 30 pixels, which the test later finds again as the height of
  // the row rectangle.
  void MeasureItem(LPMEASUREITEMSTRUCT m) override {
    ++measured;
    m->itemHeight = 30;
  }

 protected:
  DECLARE_MESSAGE_MAP()
};
// MeasureItem is reached through this map entry; DrawItem needs none in the map.
BEGIN_MESSAGE_MAP(OwnerList, CListCtrl)
  ON_WM_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

TEST(ListOwnerDraw, RowsAreDrawnThroughReflectedDrawItem) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0));
  OwnerList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 300, 200), &parent, 6));
  list.InsertColumn(0, u"A", LVCFMT_LEFT, 150);
  list.InsertItem(0, u"x");
  list.InsertItem(1, u"y");
  CFont f;
  f.CreatePointFont(100, u"Sans");
  list.SetFont(&f);  // a new font re-measures the rows
  // At least one request is required, not an exact number, because creation may ask as well as the
  // font change.
  EXPECT_GE(list.measured, 1);
  showActive(&parent);
  // Showing the window may have painted the rows already. Clearing here makes the list hold just
  // what the grab below causes.
  list.drawn.clear();
  QImage img = list.GetQWidget()->grab().toImage();
  EXPECT_EQ(list.drawn, (std::vector<int>{0, 1}));
  CRect r;
  list.GetItemRect(1, &r, LVIR_BOUNDS);
  EXPECT_EQ(r.Height(), 30);
  // Row 1 is not selected, so it has the pale colour. The point is 20 pixels in and 10 down,
  // inside the 150 pixel column and the 30 pixel row.
  EXPECT_EQ(img.pixelColor(r.left + 20, r.top + 10), QColor(255, 240, 212));
}

// A list that logs the WM_HSCROLL it gets, with the bar's position at that moment.
class ScrollLoggingList : public CListCtrl {
 public:
  // Entries have the form "code@position", for example "1@" followed by the bar's value for a
  // single step.
  std::vector<std::string> seen;

 protected:
  // Asks the control for its position instead of using the message's argument, so the entry tells
  // whether the bar had moved before the message came. Default passes the message on to the
  // control's own handling.
  afx_msg void OnHScroll(UINT code, UINT, CScrollBar*) {
    seen.push_back(std::to_string(code) + "@" + std::to_string(GetScrollPos(SB_HORZ)));
    Default();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ScrollLoggingList, CListCtrl)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

TEST(ListScroll, TheUsersMoveOfTheHorizontalBarComesAsWmHScrollAfterTheMove) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED, CRect(0, 0, 200, 150), nullptr, 0));
  ScrollLoggingList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 150), &parent, 7));
  // Two columns of 300 need 600 pixels in a list 200 wide, so the horizontal bar has room to move.
  list.InsertColumn(0, u"A", LVCFMT_LEFT, 300);
  list.InsertColumn(1, u"B", LVCFMT_LEFT, 300);
  list.InsertItem(0, u"x");
  showActive(&parent);
  QScrollBar* bar = static_cast<QAbstractScrollArea*>(list.GetQWidget())->horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // The program's own scrolling sends nothing.
  list.Scroll(CSize(40, 0));
  EXPECT_TRUE(list.seen.empty());
  // triggerAction moves the bar the way a click on its arrow does, unlike Scroll above, and so
  // counts as the user's action.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_EQ(list.seen.size(), 1u);
  // SB_LINEDOWN has the same value as SB_LINERIGHT. Comparing with the bar's value after the step
  // proves that the handler already saw the new position.
  EXPECT_EQ(list.seen[0], std::to_string(SB_LINEDOWN) + "@" + std::to_string(bar->value()));
  // At the end an action that moves nothing sends nothing.
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  // The jump to the end may have logged messages of its own; the next step starts at the maximum
  // and has nowhere to go.
  list.seen.clear();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_TRUE(list.seen.empty());
}

// ---- tree ----
class TreeParent : public CWnd {
 public:
  std::vector<std::string> log;
  // Becomes the result of TVN_SELCHANGING, where a nonzero value forbids the change: SelectItem
  // then fails and the caret stays where it was.
  bool refuse = false;
  // Must be set before notifications arrive, because name() and OnChanged read item texts and the
  // caret through it.
  CTreeCtrl* tree = nullptr;
  std::function<void()> whileChanged;  // runs inside TVN_SELCHANGED, as a page that pumps input

 protected:
  // A null handle stands for no item, as in the first selection or after SelectItem(nullptr).
  std::string name(HTREEITEM h) { return h ? kelmot::test::utf8(tree->GetItemText(h)) : "null"; }
  afx_msg void OnChanging(NMHDR* h, LRESULT* r) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
    log.push_back("changing " + name(nm->itemOld.hItem) + ">" + name(nm->itemNew.hItem));
    *r = refuse;
  }
  afx_msg void OnChanged(NMHDR* h, LRESULT*) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
    // Logs the caret as the tree reports it during the notification. "changed beta caret beta"
    // therefore shows that the selection had already moved when the parent was told.
    log.push_back("changed " + name(nm->itemNew.hItem) + " caret " + name(tree->GetSelectedItem()));
    // The hook is taken out before it runs, so a selection change made inside it cannot start it
    // again. It works for one notification and must be set anew for the next.
    if (auto f = std::exchange(whileChanged, nullptr)) f();
  }
  afx_msg void OnExpanding(NMHDR* h, LRESULT*) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
    log.push_back(std::string(nm->action == TVE_EXPAND ? "expanding " : "collapsing ") + name(nm->itemNew.hItem));
  }
  // TVN_ITEMEXPANDED comes after a collapse too, so a collapse logs "collapsing root expanded
  // root".
  afx_msg void OnExpanded(NMHDR* h, LRESULT*) { log.push_back("expanded " + name(reinterpret_cast<NMTREEVIEW*>(h)->itemNew.hItem)); }
  // A second tree of the same window (id 9).
  afx_msg void OnOtherChanged(NMHDR*, LRESULT*) { log.push_back("other changed"); }
  DECLARE_MESSAGE_MAP()
};
// Ids 8 and 9 tell the two trees apart. Tree 9 has an entry for TVN_SELCHANGED alone, so its other
// notifications leave no trace in the log.
BEGIN_MESSAGE_MAP(TreeParent, CWnd)
  ON_NOTIFY(TVN_SELCHANGING, 8, OnChanging)
  ON_NOTIFY(TVN_SELCHANGED, 8, OnChanged)
  ON_NOTIFY(TVN_SELCHANGED, 9, OnOtherChanged)
  ON_NOTIFY(TVN_ITEMEXPANDING, 8, OnExpanding)
  ON_NOTIFY(TVN_ITEMEXPANDED, 8, OnExpanded)
END_MESSAGE_MAP()

class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 300), nullptr, 0));
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                            CRect(0, 0, 300, 300), &parent, 8));
    parent.tree = &tree;
    root = tree.InsertItem(u"root");
    // Inserted as beta, Alpha, gamma, alpha2, the children end up as Alpha, alpha2, beta, gamma.
    // Tests that walk by sibling depend on this order.
    for (const char16_t* n : {u"beta", u"Alpha", u"gamma", u"alpha2"}) tree.InsertItem(n, root, TVI_SORT);
    showActive(&parent);
    parent.log.clear();
  }
  // Puts a space after each name, the last one included, which is why the expected text ends in a
  // space.
  std::string children(HTREEITEM p) {
    std::string s;
    for (HTREEITEM c = tree.GetChildItem(p); c; c = tree.GetNextSiblingItem(c)) s += kelmot::test::utf8(tree.GetItemText(c)) + " ";
    return s;
  }
  TreeParent parent;
  CTreeCtrl tree;
  HTREEITEM root = nullptr;
};

TEST_F(TreeTest, SortedInsertIgnoresCase) { EXPECT_EQ(children(root), "Alpha alpha2 beta gamma "); }

// A view's tree gets its buttons after creation: the widget must follow, or no folder opens.
TEST(TreeStyle, ButtonsAndRootLinesFollowAStyleChangeAfterCreation) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 200, 200), nullptr, 0));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &parent, 9));
  auto* view = static_cast<QTreeView*>(tree.GetQWidget());
  EXPECT_FALSE(view->rootIsDecorated());
  EXPECT_FALSE(view->itemsExpandable());
  // The first argument of ModifyStyle removes styles and the second adds them; the call further
  // down swaps the two to take the same styles away again.
  tree.ModifyStyle(0, TVS_HASBUTTONS | TVS_LINESATROOT);
  EXPECT_TRUE(view->rootIsDecorated());
  EXPECT_TRUE(view->itemsExpandable());
  tree.ModifyStyle(TVS_HASBUTTONS | TVS_LINESATROOT, 0);
  EXPECT_FALSE(view->rootIsDecorated());
  EXPECT_FALSE(view->itemsExpandable());
}

TEST_F(TreeTest, SelectItemNotifiesBeforeItReturns) {
  // The third child is beta: Alpha, then alpha2, then beta.
  HTREEITEM beta = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(root)));
  ASSERT_TRUE(tree.SelectItem(beta));
  // Read right after SelectItem with no event processing between, so a notification that was
  // merely queued would be missed and fail here.
  EXPECT_EQ(join(parent.log), "changing null>beta changed beta caret beta");
  EXPECT_EQ(tree.GetItemState(beta, TVIS_SELECTED), TVIS_SELECTED);
  EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));  // selecting made it visible
  parent.log.clear();
  parent.refuse = true;
  EXPECT_FALSE(tree.SelectItem(root));
  EXPECT_EQ(tree.GetSelectedItem(), beta);
  parent.refuse = false;
  // Drops what the refused attempt logged.
  parent.log.clear();
  // The user's choice goes through the same notifications.
  tree.SetFocus();
  pressKey(&tree, Qt::Key_Up);
  // Up from beta leads to the row above it, alpha2.
  EXPECT_EQ(join(parent.log), "changing beta>alpha2 changed alpha2 caret alpha2");
  parent.log.clear();
  // Deleting the selected item moves the selection on, with the notifications.
  HTREEITEM sel = tree.GetSelectedItem();
  tree.DeleteItem(sel);
  // With alpha2 gone the caret goes down to the next sibling, beta, not up to Alpha.
  EXPECT_EQ(join(parent.log), "changing alpha2>beta changed beta caret beta");
  parent.log.clear();
  ASSERT_TRUE(tree.SelectItem(nullptr));
  EXPECT_EQ(join(parent.log), "changing beta>null changed null caret null");
}

// The user's key moves the caret of the tree it was pressed in only: another tree that the
// selection's handler gives the focus to (a page made for the selection) keeps having none,
// though Qt moves its current item as the focus comes in.
TEST_F(TreeTest, AKeyInOneTreeMovesNoOtherTreeThatTakesTheFocusMeanwhile) {
  CTreeCtrl other;
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 150, 300, 300), &parent, 9));
  HTREEITEM top = other.InsertItem(u"top");
  other.InsertItem(u"child", top);
  other.Expand(top, TVE_EXPAND);
  HTREEITEM beta = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(root)));
  // The selection is made before the hook is set; otherwise this change would use up the one-shot
  // hook and the key press would run without it.
  ASSERT_TRUE(tree.SelectItem(beta));
  tree.SetFocus();
  parent.log.clear();
  // Moves the focus while the tree is still inside its own handling of the key, which is the
  // moment the rule is about.
  parent.whileChanged = [&] { other.SetFocus(); };
  pressKey(&tree, Qt::Key_Up);
  EXPECT_EQ(CWnd::GetFocus(), &other);
  EXPECT_EQ(join(parent.log), "changing beta>alpha2 changed alpha2 caret alpha2");
  EXPECT_EQ(other.GetSelectedItem(), nullptr);
  // Its own key moves it.
  parent.log.clear();
  // The log gets just one entry because tree 9 has no handler for TVN_SELCHANGING. Which item
  // becomes the caret is left open.
  pressKey(&other, Qt::Key_Down);
  EXPECT_EQ(join(parent.log), "other changed");
  EXPECT_NE(other.GetSelectedItem(), nullptr);
}

TEST_F(TreeTest, ProgrammaticExpandNotifiesOnlyTheFirstTime) {
  tree.Expand(root, TVE_EXPAND);
  EXPECT_EQ(join(parent.log), "expanding root expanded root");
  parent.log.clear();
  tree.Expand(root, TVE_COLLAPSE);
  tree.Expand(root, TVE_EXPAND);
  // The root has been expanded once by now, and from then on a collapse or expand by the program
  // is silent.
  EXPECT_EQ(join(parent.log), "");
  EXPECT_TRUE(tree.GetItemState(root, TVIS_EXPANDED));
  // The user's toggle always notifies.
  tree.SelectItem(root);
  parent.log.clear();
  tree.SetFocus();
  // Left acts on the current item, hence the SelectItem above. The root is open, so the key closes
  // it.
  pressKey(&tree, Qt::Key_Left);
  EXPECT_EQ(join(parent.log), "collapsing root expanded root");
}

TEST_F(TreeTest, QueriesHitTestAndData) {
  HTREEITEM a = tree.GetChildItem(root);
  tree.SetItemData(a, 42);
  EXPECT_EQ(tree.GetItemData(a), 42u);
  EXPECT_EQ(tree.GetParentItem(a), root);
  EXPECT_EQ(tree.GetRootItem(), root);
  EXPECT_TRUE(tree.ItemHasChildren(root));
  EXPECT_FALSE(tree.ItemHasChildren(a));
  // The root and its four children.
  EXPECT_EQ(tree.GetCount(), 5u);
  tree.Expand(root, TVE_EXPAND);
  // Needs the expand above: with a closed root, its first child would not be the next visible
  // item.
  EXPECT_EQ(tree.GetNextVisibleItem(root), a);
  CRect r;
  // TRUE asks for the label's rectangle instead of the whole row, so a point 3 pixels inside it
  // must report TVHT_ONITEMLABEL.
  ASSERT_TRUE(tree.GetItemRect(a, &r, TRUE));
  UINT flags = 0;
  EXPECT_EQ(tree.HitTest(CPoint(r.left + 3, r.top + 3), &flags), a);
  EXPECT_TRUE(flags & TVHT_ONITEMLABEL);
  // Y 290 is near the bottom of the 300 pixel tree, below its five rows.
  EXPECT_EQ(tree.HitTest(CPoint(r.left + 3, 290), &flags), nullptr);
  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_EQ(tree.GetRootItem(), nullptr);
}

}  // namespace

namespace {

class ReflectingTreeView : public CTreeView {
 public:
  std::vector<std::string> log;

 protected:
  // Gets the notification of its own window by reflection, without any handler in the parent
  // frame. It reads the new item's text, so it expects a selection and not a cleared one.
  afx_msg void OnSelChanged(NMHDR* h, LRESULT*) {
    log.push_back("selected " + kelmot::test::utf8(GetTreeCtrl().GetItemText(reinterpret_cast<NMTREEVIEW*>(h)->itemNew.hItem)));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ReflectingTreeView, CTreeView)
  ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

}  // namespace

// Every navigator is a tree view: its control is a CTreeCtrl of its own on the view's window (the
// view is none), while the window's object, which gets the reflected notifications, stays the view.
TEST(TreeViewControl, IsATreeCtrlOnTheViewsWindowAndTheViewKeepsItsNotifications) {
  LogFrame top;
  ASSERT_TRUE(top.CreateTop(300, 300));
  auto* view = new ReflectingTreeView;  // a view deletes itself with its window
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT,
                           CRect(0, 0, 300, 300), &top, 1, nullptr));
  // A const view must still hand out a control that can be changed; the later check compares it
  // with the one from the non-const call.
  const ReflectingTreeView& constView = *view;
  CTreeCtrl& tree = constView.GetTreeCtrl();
  EXPECT_TRUE(tree.IsKindOf(RUNTIME_CLASS(CTreeCtrl)));
  EXPECT_FALSE(tree.IsKindOf(RUNTIME_CLASS(CView)));
  EXPECT_EQ(&view->GetTreeCtrl(), &tree) << "one control for the view's life";
  // Control and view share one window handle, yet looking that handle up gives the view, because
  // the view is the object notifications go to.
  EXPECT_EQ(tree.GetSafeHwnd(), view->GetSafeHwnd());
  EXPECT_EQ(CWnd::FromHandle(view->GetSafeHwnd()), view);
  HTREEITEM root = tree.InsertItem(u"root");
  HTREEITEM child = tree.InsertItem(u"child", root);
  EXPECT_EQ(tree.GetCount(), 2u);
  EXPECT_EQ(tree.GetChildItem(root), child);
  showActive(&top);
  ASSERT_TRUE(tree.SelectItem(child));
  EXPECT_EQ(join(view->log), "selected child");
  // Destroys the child view with the frame, and the view deletes itself then, so neither view nor
  // tree may be used after this.
  top.DestroyWindow();
}

// A tree narrower than a label shows the label whole and scrolls sideways to it, as a Windows
// tree does, instead of eliding it ("Communication Par...").
TEST(TreeWidth, ALabelWiderThanTheTreeShowsWholeAndScrollsSideways) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 300), nullptr, 0));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 120, 200), &parent, 9));
  HTREEITEM root = tree.InsertItem(u"Protocol");
  const CString text(u"Communication Parameters of the protocol");
  tree.InsertItem(text, root);
  tree.Expand(root, TVE_EXPAND);
  showActive(&parent);
  // Qt may put off the layout of an item view; pending events have to run before its rectangles
  // and scroll range can be trusted.
  QCoreApplication::processEvents();
  auto* view = static_cast<QTreeView*>(tree.GetQWidget());
  const QModelIndex child = view->model()->index(0, 0, view->model()->index(0, 0));
  ASSERT_TRUE(child.isValid());
  EXPECT_EQ(view->textElideMode(), Qt::ElideNone);
  const int needed = view->fontMetrics().horizontalAdvance(QString::fromStdString(kelmot::test::utf8(text)));
  // The row's rectangle must hold the text at its full width in the view's font, even though the
  // tree is just 120 pixels wide.
  EXPECT_GE(view->visualRect(child).width(), needed);
  QScrollBar* bar = view->horizontalScrollBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GT(bar->maximum(), 0);
  // Scrolled to its end, the label's end is inside the view.
  bar->setValue(bar->maximum());
  QCoreApplication::processEvents();
  EXPECT_LE(view->visualRect(child).right(), view->viewport()->width() + 1);
  // The lower bound rules out a label scrolled out on the left, which would pass the check on the
  // right edge alone.
  EXPECT_GT(view->visualRect(child).right(), view->viewport()->width() / 2);
}

namespace {

// The mouse as the window system gives it, through the tree's top-level window.
void treeMouse(CTreeCtrl& tree, QEvent::Type type, HTREEITEM at, Qt::MouseButton button = Qt::LeftButton) {
  CRect r;
  // Asks for the label's rectangle, so the item has to be visible. A failed assertion leaves just
  // this helper and the calling test goes on.
  ASSERT_TRUE(tree.GetItemRect(at, &r, TRUE));
  QWidget* q = tree.GetQWidget();
  // There is a window handle only once the top-level widget has a native window, so the parent
  // must have been shown.
  QWindow* window = q->window()->windowHandle();
  // Goes from the tree's coordinates through the screen's to the window's. Sending to the window
  // lets Qt choose the receiving widget, also while a button is held.
  const QPoint p = window->mapFromGlobal(q->mapToGlobal(QPoint(r.left + 3, r.CenterPoint().y)));
  if (type == QEvent::MouseButtonPress)
    QTest::mousePress(window, button, Qt::NoModifier, p);
  else if (type == QEvent::MouseButtonRelease)
    QTest::mouseRelease(window, button, Qt::NoModifier, p);
  else
    QTest::mouseMove(window, p);
  QCoreApplication::processEvents();
}

// Reads Qt's selection model, not the control's caret, so a highlight that has drifted away from
// GetSelectedItem shows up.
std::string highlighted(CTreeCtrl& tree) {
  auto* view = static_cast<QTreeView*>(tree.GetQWidget());
  std::string s;
  for (const QModelIndex& i : view->selectionModel()->selectedIndexes()) s += i.data().toString().toStdString() + " ";
  return s;
}

}  // namespace

// A tree selects on the press; a drag to another item and the release there leave the selection,
// its highlight and the caret where the press began, as a Windows tree without drag and drop does,
// also when the drag's moves come while the parent still handles the press's selection, and when
// the press is on the item already selected.
TEST_F(TreeTest, ADragToAnotherItemLeavesTheSelectionWhereThePressBegan) {
  tree.Expand(root, TVE_EXPAND);
  HTREEITEM alpha = tree.GetChildItem(root);
  // Three siblings on from Alpha: alpha2, beta, gamma.
  HTREEITEM gamma = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetNextSiblingItem(alpha)));
  struct Case {
    const char* name;
    Qt::MouseButton button;
    bool movesDuringSelection;
    bool pressOnCurrent;
  } cases[] = {{"left", Qt::LeftButton, false, false},
               {"right", Qt::RightButton, false, false},
               {"left, moves while the selection is handled", Qt::LeftButton, true, false},
               {"left, from the current item", Qt::LeftButton, false, true},
               {"right, from the current item", Qt::RightButton, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at the root makes the press on Alpha a real change; starting at Alpha makes it a
    // press that changes nothing.
    ASSERT_TRUE(tree.SelectItem(c.pressOnCurrent ? alpha : root));
    parent.log.clear();
    auto drag = [&]() {
      for (HTREEITEM over = alpha; over; over = tree.GetNextSiblingItem(over)) treeMouse(tree, QEvent::MouseMove, over);
    };
    // Set after SelectItem, which would otherwise use the hook up. The moves then run inside the
    // notification the press causes.
    if (c.movesDuringSelection) parent.whileChanged = drag;
    treeMouse(tree, QEvent::MouseButtonPress, alpha, c.button);
    // What a right press does to the selection is not fixed here; the item selected after it is
    // taken as the one to keep.
    if (c.button == Qt::LeftButton)
      EXPECT_EQ(join(parent.log), c.pressOnCurrent ? "" : "changing root>Alpha changed Alpha caret Alpha");
    parent.log.clear();
    HTREEITEM pressed = tree.GetSelectedItem();
    if (!c.movesDuringSelection) drag();
    treeMouse(tree, QEvent::MouseButtonRelease, gamma, c.button);
    kelmot::test::pump();
    // The log was cleared after the press, so any entry would mean that the moves or the release
    // changed the selection.
    EXPECT_EQ(join(parent.log), "");
    EXPECT_EQ(tree.GetSelectedItem(), pressed);
    EXPECT_EQ(highlighted(tree), kelmot::test::utf8(tree.GetItemText(pressed)) + " ");
    EXPECT_EQ(tree.GetItemState(gamma, TVIS_SELECTED) & TVIS_SELECTED, 0u);
  }
}
