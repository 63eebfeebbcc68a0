// Label edits the user starts with a click, the message forms of the label and header calls, and
// where pop-up dialogs go and how often they are asked for their size limits.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::pressKey;
using kelmot::test::showActive;
using kelmot::test::typeText;
using kelmot::test::utf8;

namespace {

// EditLog's message map routes by these ids, so a control created with another one would log no
// begin, end or double click.
constexpr int IDC_LIST = 5, IDC_TREE = 6, IDC_OTHER = 7;

// A null text pointer becomes the word "null", which keeps a cancelled edit ("end 1 null") apart
// from one that ended with an empty label ("end 1 ").
std::string textOr(LPCTSTR s) { return s ? utf8(CString(s)) : std::string("null"); }

// Logs the begin and end of label edits, double clicks and header changes.
class EditLog : public CWnd {
 public:
  // One entry per notification, in order of arrival. The tests join it into one string, so a
  // missing, extra or misplaced entry shows up in a single comparison.
  std::vector<std::string> log;

 protected:
  // FALSE in the result lets the edit start; TRUE would refuse it and the tests would find no edit
  // control.
  afx_msg void OnBeginList(NMHDR* h, LRESULT* r) {
    auto* nm = reinterpret_cast<NMLVDISPINFO*>(h);
    log.push_back("begin " + std::to_string(nm->item.iItem) + " " + textOr(nm->item.pszText));
    *r = FALSE;
  }
  // The text is null when the edit was cancelled. TRUE accepts a new text, so the control stores
  // it in the item.
  afx_msg void OnEndList(NMHDR* h, LRESULT* r) {
    auto* nm = reinterpret_cast<NMLVDISPINFO*>(h);
    log.push_back("end " + std::to_string(nm->item.iItem) + " " + textOr(nm->item.pszText));
    *r = TRUE;
  }
  // Tree items have handles instead of indexes, so the entry holds the text alone, as in "begin
  // root".
  afx_msg void OnBeginTree(NMHDR* h, LRESULT* r) {
    log.push_back("begin " + textOr(reinterpret_cast<NMTVDISPINFO*>(h)->item.pszText));
    *r = FALSE;
  }
  afx_msg void OnEndTree(NMHDR* h, LRESULT* r) {
    log.push_back("end " + textOr(reinterpret_cast<NMTVDISPINFO*>(h)->item.pszText));
    *r = TRUE;
  }
  afx_msg void OnDblClk(NMHDR*, LRESULT* r) {
    log.push_back("dblclk");
    *r = 0;
  }
  // Header changes are caught here, whatever id they come with, before the message map looks at
  // them. The call to the base class must stay: it runs the ON_NOTIFY handlers, and without it the
  // edit and double-click entries would be lost.
  BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* r) override {
    auto* h = reinterpret_cast<NMHDR*>(lp);
    if (h->code == HDN_ITEMCHANGING || h->code == HDN_ITEMCHANGED)
      log.push_back(std::string(h->code == HDN_ITEMCHANGING ? "changing " : "changed ") +
                    std::to_string(reinterpret_cast<NMHEADER*>(lp)->iItem));
    return CWnd::OnNotify(wp, lp, r);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(EditLog, CWnd)
  ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_LIST, OnBeginList)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_LIST, OnEndList)
  ON_NOTIFY(TVN_BEGINLABELEDIT, IDC_TREE, OnBeginTree)
  ON_NOTIFY(TVN_ENDLABELEDIT, IDC_TREE, OnEndTree)
  ON_NOTIFY(NM_DBLCLK, IDC_LIST, OnDblClk)
  ON_NOTIFY(NM_DBLCLK, IDC_TREE, OnDblClk)
END_MESSAGE_MAP()

// A short double-click time keeps the waits of these tests short.
class ShortDoubleClick {
 public:
  // The interval belongs to the whole application, so the old value is kept and put back by the
  // destructor; otherwise tests that run later would inherit the 80 ms.
  ShortDoubleClick() : saved_(QApplication::doubleClickInterval()) { QApplication::setDoubleClickInterval(80); }
  ~ShortDoubleClick() { QApplication::setDoubleClickInterval(saved_); }

 private:
  int saved_;
};

// A scroll area gets its mouse events through its viewport, so simulated clicks must be sent
// there. The cast gives null for any other kind of widget, so pass only controls built on a scroll
// area.
QWidget* viewportOf(CWnd& w) { return qobject_cast<QAbstractScrollArea*>(w.GetQWidget())->viewport(); }
// Item rectangles are in client coordinates of the whole control, while the viewport may begin
// further in, below a header for instance. The point is mapped so that the click hits the item
// meant.
QPoint toViewport(CWnd& w, CPoint client) { return viewportOf(w)->mapFrom(w.GetQWidget(), QPoint(client.x, client.y)); }

// ---------------------------------------------------------------- edits the user starts
enum class Then { Wait, DoubleClick, KeyF2 };

// One row of the click table. The list and the tree share the rows, so the fields speak of "the
// clicked item" and leave its index or handle to the tests.
struct ClickCase {
  const char* name;
  bool editStyle;     // LVS_EDITLABELS / TVS_EDITLABELS
  bool selected;      // the clicked item was selected (and focused) before
  bool focused;       // the control had the focus before
  bool offLabel;      // the click is beside the label (another column, right of the text)
  Qt::KeyboardModifier modifier;
  Then then;
  // "begin" stands for an edit that started; each test widens it with its own item, to "begin 1
  // bravo" or "begin second". Other values are compared as they are, and an empty one means that
  // nothing may be logged.
  const char* log;    // after the double-click time has passed
};

// The first row is the one that starts an edit. Each later row changes a single field of it, so a
// failure points to the condition that was not honoured.
const ClickCase kClickCases[] = {
    {"selected_label_edits_after_the_wait", true, true, true, false, Qt::NoModifier, Then::Wait, "begin"},
    {"double_click_cancels_the_edit", true, true, true, false, Qt::NoModifier, Then::DoubleClick, "dblclk"},
    {"unselected_item_is_only_selected", true, false, true, false, Qt::NoModifier, Then::Wait, ""},
    {"control_without_focus_takes_it_only", true, true, false, false, Qt::NoModifier, Then::Wait, ""},
    {"beside_the_label_no_edit", true, true, true, true, Qt::NoModifier, Then::Wait, ""},
    {"ctrl_click_no_edit", true, true, true, false, Qt::ControlModifier, Then::Wait, ""},
    {"style_missing_no_edit", false, true, true, false, Qt::NoModifier, Then::Wait, ""},
    {"f2_starts_nothing", true, true, true, false, Qt::NoModifier, Then::KeyF2, ""},
};

// The name becomes part of the test's name, so it must be unique within the table and hold only
// letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<ClickCase>& i) { return i.param.name; }
// gtest finds this by its name and prints the case with it; otherwise it would dump the bytes of
// the struct.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

// Clicks (or presses F2) as the case says, then lets the double-click time pass.
void clickAndWait(CWnd& ctrl, CWnd& other, EditLog& parent, const ClickCase& c, CPoint at) {
  // The focus is settled before the click, since a click on a control without focus should only
  // bring the focus there. The other window takes it in that case, so that the control surely
  // lacks it.
  if (c.focused) ctrl.SetFocus();
  else other.SetFocus();
  QWidget* vp = viewportOf(ctrl);
  QPoint p = toViewport(ctrl, at);
  if (c.then == Then::KeyF2) {
    // No click is made in this case, so whatever the log holds after the wait comes from the key.
    pressKey(&ctrl, Qt::Key_F2);
  } else {
    // No event runs before the second click, so it always comes within the double-click time.
    QTest::mouseClick(vp, Qt::LeftButton, c.modifier, p);
    // The edit may begin only once a double click is ruled out, so the log must still be empty
    // here, even in the row that expects "begin".
    EXPECT_TRUE(parent.log.empty()) << "the click itself starts nothing";
    if (c.then == Then::DoubleClick) {
      QTest::mouseDClick(vp, Qt::LeftButton, c.modifier, p);
      QTest::mouseRelease(vp, Qt::LeftButton, c.modifier, p);
    }
  }
  // With the interval at 80 this waits 200 ms and runs events meanwhile, so a delayed edit has
  // time to start. The rows that expect an empty log need the wait as much as the one that expects
  // an edit.
  QTest::qWait(QApplication::doubleClickInterval() * 2 + 40);
}

// The parent of the control under test, and a window beside it to hold the focus.
class ClickTest : public ::testing::TestWithParam<ClickCase> {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on both
  // windows.
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 420, 300), nullptr, 0));
    // It starts at x = 310, clear of the 300 wide control that the tests put at the left.
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(310, 10, 400, 34), &parent, IDC_OTHER));
  }
  // Declared first, so it is destroyed last: the short interval holds for as long as the windows
  // exist.
  ShortDoubleClick shortClick;
  EditLog parent;
  CEdit other;
};

// A fixture of its own gives the list its own suite, which takes the whole table; the tree's suite
// takes only part of it.
class ListClickTest : public ClickTest {};

TEST_P(ListClickTest, StartsAsWindowsDoes) {
  const ClickCase& c = GetParam();
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | (c.editStyle ? LVS_EDITLABELS : 0),
                          CRect(0, 0, 300, 280), &parent, IDC_LIST));
  list.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
  list.InsertColumn(1, u"Value", LVCFMT_LEFT, 80);
  // The second column gets a text too: its cell in the same row is the place beside the label that
  // the offLabel row clicks.
  for (const char16_t* n : {u"alpha", u"bravo", u"charlie"}) list.SetItemText(list.InsertItem(list.GetItemCount(), n), 1, u"v");
  showActive(&parent);
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // The click always goes to item 1. When that must not be selected beforehand, item 0 takes the
  // selection and the focus instead, so the list is not left without either.
  list.SetItemState(c.selected ? 1 : 0, both, both);
  CRect r;
  if (c.offLabel) ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_LABEL, r));
  else ASSERT_TRUE(list.GetItemRect(1, &r, LVIR_LABEL));
  clickAndWait(list, other, parent, c, r.CenterPoint());
  // The notification carries index and text, so the check also proves that the edit opened on the
  // clicked item.
  const std::string want = std::string(c.log) == "begin" ? "begin 1 bravo" : c.log;
  EXPECT_EQ(join(parent.log), want);
  CEdit* e = list.GetEditControl();
  // An edit control must exist exactly when an edit was logged: a notification without a control
  // fails, and so does a control without a notification.
  EXPECT_EQ(e != nullptr, want == "begin 1 bravo");
  if (e) {
    EXPECT_EQ(CWnd::GetFocus(), e);
    // Ends the edit while list and parent still exist. The log was compared before, so an entry
    // added by the cancelling does no harm.
    pressKey(e, Qt::Key_Escape);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, ListClickTest, ::testing::ValuesIn(kClickCases), caseName);

class TreeClickTest : public ClickTest {};

TEST_P(TreeClickTest, StartsAsWindowsDoes) {
  const ClickCase& c = GetParam();
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | (c.editStyle ? TVS_EDITLABELS : 0), CRect(0, 0, 300, 280),
                          &parent, IDC_TREE));
  HTREEITEM first = tree.InsertItem(u"first");
  HTREEITEM second = tree.InsertItem(u"second");
  showActive(&parent);
  // With selected false the selection sits on the first item, and the click has to move it to the
  // second.
  tree.SelectItem(c.selected ? second : first);
  CRect r;
  ASSERT_TRUE(tree.GetItemRect(second, &r, TRUE));
  // TRUE above asked for the rectangle of the text alone, so 40 pixels past its right edge is
  // still in the item's row but off the label.
  CPoint at = c.offLabel ? CPoint(r.right + 40, r.CenterPoint().y) : r.CenterPoint();
  clickAndWait(tree, other, parent, c, at);
  const std::string want = std::string(c.log) == "begin" ? "begin second" : c.log;
  EXPECT_EQ(join(parent.log), want);
  EXPECT_EQ(tree.GetEditControl() != nullptr, want == "begin second");
  // This holds for the F2 row as well, which clicks nothing, because that row selects the second
  // item beforehand.
  EXPECT_EQ(tree.GetSelectedItem(), second) << "the click selects the item in every case";
}
// A tree has one selection: Ctrl with a click means nothing there.
std::vector<ClickCase> treeClickCases() {
  // Leaves out the Ctrl row, so seven of the eight rows run for the tree.
  std::vector<ClickCase> v;
  for (const ClickCase& c : kClickCases)
    if (c.modifier == Qt::NoModifier) v.push_back(c);
  return v;
}
INSTANTIATE_TEST_SUITE_P(Cases, TreeClickTest, ::testing::ValuesIn(treeClickCases()), caseName);

// ---------------------------------------------------------------- message forms
class MessageFormTest : public ::testing::Test {
 protected:
  // Both controls allow label edits. The two columns and two items are the start that the counts
  // and indexes in the tests build on.
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 640, 300), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 280), &parent, IDC_LIST));
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(310, 0, 300, 280), &parent, IDC_TREE));
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
    list.InsertColumn(1, u"Value", LVCFMT_LEFT, 80);
    list.InsertItem(0, u"alpha");
    list.InsertItem(1, u"bravo");
    root = tree.InsertItem(u"root");
    showActive(&parent);
  }
  // Turns a missing edit control into a null handle, so that the result of a method can be
  // compared with the handle a message returns.
  HWND editOf(CWnd* e) { return e ? e->GetSafeHwnd() : nullptr; }
  // The parent is declared before its controls, so it is destroyed after them.
  EditLog parent;
  CListCtrl list;
  CTreeCtrl tree;
  HTREEITEM root = nullptr;
};

TEST_F(MessageFormTest, ListLabelMessages) {
  EXPECT_EQ(list.SendMessage(LVM_GETEDITCONTROL), 0);
  // The message returns the handle of the edit it opened, and the method and LVM_GETEDITCONTROL
  // must both name that same window.
  auto edit = reinterpret_cast<HWND>(list.SendMessage(LVM_EDITLABEL, 1));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit, editOf(list.GetEditControl()));
  EXPECT_EQ(reinterpret_cast<HWND>(list.SendMessage(LVM_GETEDITCONTROL)), edit);
  // Changes the text first, so that the cancel has something to throw away: the label must still
  // read "bravo" at the end.
  typeText(list.GetEditControl(), "x");
  // -1 cancels the edit in progress.
  EXPECT_EQ(list.SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(-1)), 0);
  EXPECT_EQ(join(parent.log), "begin 1 bravo end 1 null");
  EXPECT_EQ(list.SendMessage(LVM_GETEDITCONTROL), 0);
  EXPECT_EQ(utf8(list.GetItemText(1, 0)), "bravo");
}

TEST_F(MessageFormTest, TreeLabelMessages) {
  // The cases build on each other: the first turns "root" into "rootX", and the second begins with
  // that text and must leave it alone. Their order matters.
  struct Case {
    BOOL cancel;
    const char* log;
    const char* text;
  } cases[] = {{FALSE, "begin root end rootX", "rootX"}, {TRUE, "begin rootX end null", "rootX"}};
  for (const Case& c : cases) {
    parent.log.clear();
    EXPECT_EQ(tree.SendMessage(TVM_GETEDITCONTROL), 0);
    auto edit = reinterpret_cast<HWND>(tree.SendMessage(TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(root)));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(tree.SendMessage(TVM_GETEDITCONTROL)), edit);
    EXPECT_EQ(edit, editOf(tree.GetEditControl()));
    if (!c.cancel) {
      // End puts the caret behind the text and drops any selection, so the X is appended: "root"
      // becomes "rootX".
      pressKey(tree.GetEditControl(), Qt::Key_End);
      typeText(tree.GetEditControl(), "X");
    }
    // The wParam says whether to cancel: FALSE stores the text, TRUE drops it and the end
    // notification then carries null.
    EXPECT_TRUE(tree.SendMessage(TVM_ENDEDITLABELNOW, static_cast<WPARAM>(c.cancel)));
    EXPECT_EQ(join(parent.log), c.log);
    EXPECT_EQ(tree.SendMessage(TVM_GETEDITCONTROL), 0);
    EXPECT_EQ(utf8(tree.GetItemText(root)), c.text);
  }
}

TEST_F(MessageFormTest, HeaderItemMessages) {
  CHeaderCtrl* h = list.GetHeaderCtrl();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->SendMessage(HDM_GETITEMCOUNT), 2);

  // pszText is a pointer to writable characters, so the text is kept in a string instead of being
  // passed as a literal.
  std::u16string mid = u"Mid";
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_WIDTH;
  item.pszText = mid.data();
  item.cxy = 55;
  // The result is the index of the new item. "Value" moves from 1 to 2, and the list must see the
  // insertion as a column of its own, 55 wide.
  EXPECT_EQ(h->SendMessage(HDM_INSERTITEM, 1, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(h->SendMessage(HDM_GETITEMCOUNT), 3);
  EXPECT_EQ(list.GetColumnWidth(1), 55);

  char16_t buf[32] = {};
  HDITEM got{};
  got.mask = HDI_TEXT;
  got.pszText = buf;
  // The room in the buffer, in characters; the call may write no more than this.
  got.cchTextMax = 32;
  EXPECT_TRUE(h->SendMessage(HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(utf8(CString(buf)), "Mid");
  // There are three items at this point, so index 7 must fail.
  EXPECT_FALSE(h->SendMessage(HDM_GETITEM, 7, reinterpret_cast<LPARAM>(&got)));

  // The message form notifies as the method does.
  std::u16string renamed = u"Middle";
  HDITEM set{};
  set.mask = HDI_TEXT;
  set.pszText = renamed.data();
  EXPECT_TRUE(h->SendMessage(HDM_SETITEM, 1, reinterpret_cast<LPARAM>(&set)));
  // The insertion before has logged nothing, so the log holds just this change, with "changing"
  // ahead of "changed".
  EXPECT_EQ(join(parent.log), "changing 1 changed 1");
  LVCOLUMN col{};
  col.mask = LVCF_TEXT;
  col.pszText = buf;
  col.cchTextMax = 32;
  // Reads the text back through the list, so header and column must share it. The buffer still
  // held "Mid", so a call that wrote nothing would fail the check.
  ASSERT_TRUE(list.GetColumn(1, &col));
  EXPECT_EQ(utf8(CString(buf)), "Middle");

  EXPECT_TRUE(h->SendMessage(HDM_DELETEITEM, 1));
  // A bad index must fail and remove nothing: the count goes from 3 to 2 through the valid call
  // alone.
  EXPECT_FALSE(h->SendMessage(HDM_DELETEITEM, 9));
  EXPECT_EQ(h->SendMessage(HDM_GETITEMCOUNT), 2);
  EXPECT_EQ(h->GetItemCount(), 2);
}

// ---------------------------------------------------------------- pop-up dialogs
constexpr UINT IDD_AT = 9811, IDD_AT_ABS = 9812, IDD_GROWING = 9813;
const AFX_DLGITEM okItem[] = {
    RcDefPushButton(u"OK", IDOK, 5, 5, 50, 14),
};
AFX_RESOURCES(controlsMoreResources) {
  // This template and the next differ, beside id and title, only in DS_ABSALIGN, so a different
  // place can come only from that style. Positions and sizes are in dialog units, not pixels.
  AfxRegisterDialogTemplate({IDD_AT, u"At", 10, 20, 100, 50, WS_POPUP | WS_CAPTION, 0, nullptr, 8, okItem, 1});
  AfxRegisterDialogTemplate({IDD_AT_ABS, u"Absolute", 10, 20, 100, 50, WS_POPUP | WS_CAPTION | DS_ABSALIGN, 0, nullptr, 8, okItem, 1});
  // WS_THICKFRAME makes this one resizable, which the tests of the size limits need.
  AfxRegisterDialogTemplate({IDD_GROWING, u"Growing", 0, 0, 120, 60, WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, okItem, 1});
}

CRect windowRect(CWnd& w) {
  CRect r;
  w.GetWindowRect(&r);
  return r;
}

TEST(PopupDialogPlace, TemplatePlaceIsInTheOwnersClientArea) {
  LogFrame owner;
  ASSERT_TRUE(owner.CreateTop(400, 300));
  // Moves the owner away from the screen's corner; at the corner, client and screen coordinates
  // could hardly be told apart.
  owner.MoveWindow(120, 90, 400, 300);
  showActive(&owner);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  enum Where { OwnerClient, Screen, OnOwner, ScreenCentre };
  struct Case {
    const char* name;
    UINT id;
    bool owned;
    bool ownerIsMain;  // no parent given: the main window owns it
    bool ownerDisabled;
    Where where;
  } cases[] = {
      {"owned: in the owner's client coordinates", IDD_AT, true, false, false, OwnerClient},
      {"no parent: owned by the main window", IDD_AT, false, true, false, OwnerClient},
      {"DS_ABSALIGN: in screen coordinates", IDD_AT_ABS, true, false, false, Screen},
      {"owner disabled: centred on it, as modal ones", IDD_AT, true, false, true, OnOwner},
      {"no owner at all: centred on the screen", IDD_AT, false, false, false, ScreenCentre},
  };
  CWnd* mainBefore = AfxGetMainWnd();
  for (const Case& c : cases) {
    owner.EnableWindow(!c.ownerDisabled);
    // The main window counts while the dialog is created, as the owner of a dialog without a
    // parent. It is put back right after Create, so the checks run with the old one.
    AfxSetMainWnd(c.ownerIsMain ? &owner : nullptr);
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(c.id, c.owned ? &owner : nullptr)) << c.name;
    AfxSetMainWnd(mainBefore);
    // Converts the template's 10, 20 into pixels. The factor depends on the dialog's font, so the
    // dialog must exist first.
    CRect offset(10, 20, 0, 0);
    dlg.MapDialogRect(&offset);
    CPoint origin(0, 0);
    // The screen position of the owner's client corner, which leaves out its caption and border.
    // The owned dialog should sit at this point plus the offset.
    owner.ClientToScreen(&origin);
    const CRect r = windowRect(dlg);
    const CRect o = windowRect(owner);
    switch (c.where) {
      case OwnerClient:
        EXPECT_EQ(r.TopLeft(), CPoint(origin.x + offset.left, origin.y + offset.top)) << c.name;
        break;
      case Screen:
        EXPECT_EQ(r.TopLeft(), CPoint(offset.left, offset.top)) << c.name;
        break;
      case OnOwner:
        // Centring halves odd sizes, so a few pixels of difference are allowed.
        EXPECT_NEAR(r.CenterPoint().x, o.CenterPoint().x, 3) << c.name;
        EXPECT_NEAR(r.CenterPoint().y, o.CenterPoint().y, 3) << c.name;
        break;
      case ScreenCentre:
        EXPECT_NEAR(r.CenterPoint().x, screen.center().x(), 3) << c.name;
        EXPECT_NEAR(r.CenterPoint().y, screen.center().y(), 3) << c.name;
        break;
    }
    dlg.DestroyWindow();
  }
  owner.EnableWindow(TRUE);
}

// Answers a minimum width that the test changes, and records what reaches it.
class GrowingDialog : public CDialog {
 public:
  int asked = 0;
  // 0 means no answer: the handler then leaves the value it was given, which is how a test takes a
  // limit back.
  int minWidth = 0;
  int maxWidth = 0;
  std::vector<int> sizes;

 protected:
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info) {
    ++asked;
    if (minWidth) info->ptMinTrackSize.x = minWidth;
    if (maxWidth) info->ptMaxTrackSize.x = maxWidth;
  }
  // The client width of each WM_SIZE in order, so a test can see sizes passed through on the way
  // and not only the last.
  afx_msg void OnSize(UINT, int cx, int) { sizes.push_back(cx); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(GrowingDialog, CDialog)
  ON_WM_GETMINMAXINFO()
  ON_WM_SIZE()
END_MESSAGE_MAP()

TEST(PopupDialogPlace, ResizableDialogIsAskedForItsLimitsOnEveryResize) {
  LogFrame owner;
  ASSERT_TRUE(owner.CreateTop(500, 400));
  showActive(&owner);
  GrowingDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_GROWING, &owner));
  dlg.ShowWindow(SW_SHOW);
  QApplication::processEvents();
  const int first = dlg.asked;
  EXPECT_GE(first, 1);
  // The limits speak of the client area here; the frame the platform adds comes on top.
  CRect client0;
  dlg.GetClientRect(&client0);
  // The steps ask for outer widths while the limits bound the client width, so the difference is
  // measured once and taken off each request.
  const int frame = windowRect(dlg).Width() - client0.Width();
  struct Step {
    int minWidth;
    int width;  // asked for, the outer width
  } steps[] = {{0, 260}, {0, 220}, {300, 240}, {300, 350}, {320, 310}};
  for (const Step& s : steps) {
    // With a frame of 10, say, asking for 350 under a minimum of 300 gives max(340, 300) = 340,
    // while asking for 240 gives 300.
    const int expected = std::max(s.width - frame, s.minWidth);
    const int before = dlg.asked;
    dlg.minWidth = s.minWidth;
    // Cleared before the resize, so the checks below see only the sizes of this step.
    dlg.sizes.clear();
    // The flags make the call ignore the zero position and the null window, so only the size
    // changes.
    dlg.SetWindowPos(nullptr, 0, 0, s.width, 200, SWP_NOMOVE | SWP_NOZORDER);
    QApplication::processEvents();
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_GT(dlg.asked, before) << s.width;
    EXPECT_EQ(client.Width(), expected) << s.width;
    // Must stop the test here: back() on an empty vector is undefined.
    ASSERT_FALSE(dlg.sizes.empty()) << s.width;
    EXPECT_EQ(dlg.sizes.back(), expected) << "WM_SIZE tells the size the limits left";
    for (int w : dlg.sizes) EXPECT_GE(w, s.minWidth) << "no WM_SIZE tells a refused size";
  }
  dlg.DestroyWindow();
}

TEST(PopupDialogPlace, ResizableDialogIsBoundedByItsAnswerOfNowWhenTheProgramResizesIt) {
  LogFrame owner;
  ASSERT_TRUE(owner.CreateTop(500, 400));
  showActive(&owner);
  GrowingDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_GROWING, &owner));
  dlg.ShowWindow(SW_SHOW);
  QApplication::processEvents();
  CRect client0;
  dlg.GetClientRect(&client0);
  const int frame = windowRect(dlg).Width() - client0.Width();
  // The rows run in order on one dialog, each starting from the size the last one left. The "taken
  // back" rows show that an earlier answer is not kept once the handler stops giving it.
  struct Step {
    const char* name;
    int minWidth, maxWidth;
    bool moveWindow;  // MoveWindow, else SetWindowPos
    int width;        // asked for, the outer width
    int expected;     // the client width; 0: what was asked for
  } steps[] = {
      {"a minimum", 300, 0, true, 240, 300},
      {"the minimum taken back", 0, 0, true, 220, 0},
      {"a maximum", 0, 250, false, 400, 250},
      {"the maximum taken back", 0, 0, false, 400, 0},
      {"a minimum again", 300, 0, false, 240, 300},
      {"a lower minimum", 200, 0, true, 180, 200},
  };
  for (const Step& s : steps) {
    // A 0 in the table means that no limit applies. With a frame of 10, "the minimum taken back"
    // would expect 220 - 10 = 210.
    const int expected = s.expected ? s.expected : s.width - frame;
    dlg.minWidth = s.minWidth;
    dlg.maxWidth = s.maxWidth;
    dlg.sizes.clear();
    if (s.moveWindow) {
      // MoveWindow sets the position too, so the present corner is passed again to change only the
      // size.
      const CRect r = windowRect(dlg);
      dlg.MoveWindow(r.left, r.top, s.width, 200);
    } else {
      dlg.SetWindowPos(nullptr, 0, 0, s.width, 200, SWP_NOMOVE | SWP_NOZORDER);
    }
    // At once, before any event of the platform: the answer bounded the size taken.
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Width(), expected) << s.name;
    // The second look, after the events, catches a late size from the platform that would undo the
    // bounded one.
    QApplication::processEvents();
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Width(), expected) << s.name;
    for (int w : dlg.sizes) EXPECT_EQ(w, expected) << s.name << ": WM_SIZE tells only the size taken";
  }
  dlg.DestroyWindow();
}

// A resizable window of its own class, answering a minimum width the test changes.
class LimitedWnd : public CWnd {
 public:
  int minWidth = 0;

 protected:
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info) {
    // With 0 the structure goes back untouched, so the window's own minimum stays in force.
    if (minWidth) info->ptMinTrackSize.x = minWidth;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(LimitedWnd, CWnd)
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

TEST(PopupDialogPlace, ResizableWindowKeepsItsOwnMinimumUntilAnAnswerSetsOne) {
  LimitedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"limited", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
  wnd.ShowWindow(SW_SHOW);
  QApplication::processEvents();
  // What the window's own layout would ask for.
  wnd.GetQWidget()->setMinimumSize(150, 50);
  CRect client0;
  wnd.GetClientRect(&client0);
  const int frame = windowRect(wnd).Width() - client0.Width();
  // The first step asks for less than the widget's minimum and gets 150. The second answers 300,
  // which wins over that. The third asks for 220, below the old answer, so it fails if the 300 was
  // left behind on the widget.
  const struct {
    const char* name;
    int minWidth, width, expected;  // expected 0: what was asked for
  } steps[] = {
      {"no answer: its own minimum holds", 0, 100, 150},
      {"an answered minimum", 300, 240, 300},
      {"the answer taken back", 0, 220, 0},
  };
  for (const auto& s : steps) {
    wnd.minWidth = s.minWidth;
    wnd.SetWindowPos(nullptr, 0, 0, s.width, 200, SWP_NOMOVE | SWP_NOZORDER);
    CRect client;
    // Read with no events run in between, so the limit must already hold when SetWindowPos
    // returns.
    wnd.GetClientRect(&client);
    EXPECT_EQ(client.Width(), s.expected ? s.expected : s.width - frame) << s.name;
  }
  wnd.DestroyWindow();
}

}  // namespace
