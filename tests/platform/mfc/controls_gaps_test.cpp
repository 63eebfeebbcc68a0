// Label editing in lists and trees, header items and sort arrows, radio button groups and the
// dialog manager's arrow keys, and the colours a combo box asks its parent for.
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

// The message maps below match notifications by these ids, so the controls must be created with
// them.
constexpr int IDC_LIST = 5, IDC_TREE = 6, IDC_OTHER = 7;

// A cancelled edit is reported with a null text pointer; logging it as "null" keeps it apart from
// an empty label.
std::string textOr(LPCTSTR s) { return s ? utf8(CString(s)) : std::string("null"); }

// Logs the label notifications of a list and a tree and answers them as told.
class LabelParent : public CWnd {
 public:
  std::vector<std::string> log;
  // Goes back as the result of the begin notification, where TRUE forbids the edit.
  BOOL refuseBegin = FALSE;
  // Goes back as the result of the end notification, where TRUE lets the control take the new text
  // and FALSE keeps the old one.
  BOOL acceptEnd = TRUE;
  bool editFound = false;  // GetEditControl answered inside LVN_BEGINLABELEDIT
  // Has to be set before an edit starts; while it is null, editFound stays false.
  CListCtrl* list = nullptr;

 protected:
  afx_msg void OnBeginList(NMHDR* h, LRESULT* r) {
    auto* nm = reinterpret_cast<NMLVDISPINFO*>(h);
    log.push_back("begin " + std::to_string(nm->item.iItem) + " " + textOr(nm->item.pszText));
    editFound = list && list->GetEditControl() != nullptr;
    *r = refuseBegin;
  }
  afx_msg void OnEndList(NMHDR* h, LRESULT* r) {
    auto* nm = reinterpret_cast<NMLVDISPINFO*>(h);
    log.push_back("end " + std::to_string(nm->item.iItem) + " " + textOr(nm->item.pszText));
    *r = acceptEnd;
  }
  // Tree items are handles without an index, so the tree's log entries carry the text alone:
  // "begin root", not "begin 0 root".
  afx_msg void OnBeginTree(NMHDR* h, LRESULT* r) {
    log.push_back("begin " + textOr(reinterpret_cast<NMTVDISPINFO*>(h)->item.pszText));
    *r = refuseBegin;
  }
  afx_msg void OnEndTree(NMHDR* h, LRESULT* r) {
    log.push_back("end " + textOr(reinterpret_cast<NMTVDISPINFO*>(h)->item.pszText));
    *r = acceptEnd;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(LabelParent, CWnd)
  ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_LIST, OnBeginList)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_LIST, OnEndList)
  ON_NOTIFY(TVN_BEGINLABELEDIT, IDC_TREE, OnBeginTree)
  ON_NOTIFY(TVN_ENDLABELEDIT, IDC_TREE, OnEndTree)
END_MESSAGE_MAP()

enum class Finish { Enter, Escape, FocusAway, EndNow };

// One way to end an edit of item 1, "bravo", after a "2" has been typed at its end. The name
// becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct LabelCase {
  const char* name;
  Finish finish;
  BOOL accept;
  const char* endLog;    // what LVN_ENDLABELEDIT carries
  const char* finalText; // the item's text afterwards
};

// A refused edit still reports the typed text but leaves the item at "bravo"; a cancelled one
// reports null. Losing the focus counts as finishing, not as cancelling, so the parent's answer
// decides there too.
const LabelCase kLabelCases[] = {
    {"enter_accepted", Finish::Enter, TRUE, "end 1 bravo2", "bravo2"},
    {"enter_refused", Finish::Enter, FALSE, "end 1 bravo2", "bravo"},
    {"escape_cancels", Finish::Escape, TRUE, "end 1 null", "bravo"},
    {"focus_loss_keeps_text", Finish::FocusAway, TRUE, "end 1 bravo2", "bravo2"},
    {"focus_loss_refused", Finish::FocusAway, FALSE, "end 1 bravo2", "bravo"},
    {"edit_minus_one_cancels", Finish::EndNow, TRUE, "end 1 null", "bravo"},
};

// A parent with a three-row report list and an edit to move the focus to. The TEST_F tests below
// run on this fixture without a parameter, so SetUp must not call GetParam(). The parent is
// declared first and therefore destroyed after its children.
class LabelEditTest : public ::testing::TestWithParam<LabelCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 420, 300), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 280), &parent, IDC_LIST));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(310, 10, 400, 34), &parent, IDC_OTHER));
    parent.list = &list;
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
    list.InsertColumn(1, u"Value", LVCFMT_LEFT, 80);
    // InsertItem at the current count appends and returns the new row's index, which SetItemText
    // uses for the second column. The rows become 0 alpha, 1 bravo and 2 charlie.
    for (const char16_t* n : {u"alpha", u"bravo", u"charlie"}) list.SetItemText(list.InsertItem(list.GetItemCount(), n), 1, u"v");
    // The tests check the keyboard focus, so the window has to be shown and active first.
    showActive(&parent);
  }
  LabelParent parent;
  CListCtrl list;
  CEdit other;
};

// Starts an edit on row 1, checks the edit control while it is open, appends "2", ends the edit in
// the way the case asks for and compares the log, the item and the focus.
TEST_P(LabelEditTest, EndsAsWindowsDoes) {
  const LabelCase& c = GetParam();
  parent.acceptEnd = c.accept;
  CEdit* e = list.EditLabel(1);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(parent.editFound) << "the edit exists when LVN_BEGINLABELEDIT asks";
  EXPECT_EQ(e, list.GetEditControl());
  EXPECT_EQ(e->GetParent(), &list);
  EXPECT_EQ(CWnd::GetFocus(), e);
  CString shown;
  e->GetWindowText(shown);
  EXPECT_EQ(utf8(shown), "bravo");
  int s = -1, en = -1;
  e->GetSel(s, en);
  // The selection runs from 0 to 5, the length of "bravo". Typing now would replace the label,
  // which is why End is pressed first.
  EXPECT_EQ(s, 0);
  EXPECT_EQ(en, 5) << "the label starts selected";
  // The caret goes to the end, and typing adds to the label.
  pressKey(e, Qt::Key_End);
  typeText(e, "2");
  switch (c.finish) {
    case Finish::Enter: pressKey(e, Qt::Key_Return); break;
    case Finish::Escape: pressKey(e, Qt::Key_Escape); break;
    case Finish::FocusAway: other.SetFocus(); break;
    // Index -1 names no item: the call starts no new edit and cancels the open one.
    case Finish::EndNow: list.EditLabel(-1); break;
  }
  EXPECT_EQ(join(parent.log), std::string("begin 1 bravo ") + c.endLog);
  EXPECT_EQ(list.GetEditControl(), nullptr);
  EXPECT_EQ(utf8(list.GetItemText(1, 0)), c.finalText);
  // Enter and Escape hand the focus back to the list, and a focus that moved to the other edit
  // stays there. For EndNow nothing is expected, so null skips the check.
  CWnd* focus = c.finish == Finish::FocusAway ? static_cast<CWnd*>(&other) : c.finish == Finish::EndNow ? nullptr : &list;
  if (focus) {
    EXPECT_EQ(CWnd::GetFocus(), focus);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, LabelEditTest, ::testing::ValuesIn(kLabelCases),
                         [](const ::testing::TestParamInfo<LabelCase>& i) { return std::string(i.param.name); });

// A refusal by the parent is logged as a begin without an end. Without LVS_EDITLABELS the parent
// is not even asked, so the log stays empty.
TEST_F(LabelEditTest, ParentMayRefuseAndStyleIsNeeded) {
  parent.refuseBegin = TRUE;
  EXPECT_EQ(list.EditLabel(0), nullptr);
  EXPECT_EQ(list.GetEditControl(), nullptr);
  EXPECT_EQ(join(parent.log), "begin 0 alpha");
  parent.log.clear();
  parent.refuseBegin = FALSE;
  list.ModifyStyle(LVS_EDITLABELS, 0);
  EXPECT_EQ(list.EditLabel(0), nullptr);
  EXPECT_TRUE(parent.log.empty());
}

// The 60 extra rows give the list something to scroll. They are appended, so row 1 is still
// "bravo".
TEST_F(LabelEditTest, ScrollingEndsTheEditKeepingItsText) {
  for (int i = 0; i < 60; ++i) list.InsertItem(list.GetItemCount(), u"more");
  ASSERT_NE(list.EditLabel(1), nullptr);
  // The label starts selected and End is not pressed here, so "z" replaces all of "bravo".
  typeText(list.GetEditControl(), "z");
  list.Scroll(CSize(0, 200));
  EXPECT_EQ(join(parent.log), "begin 1 bravo end 1 z");
  EXPECT_EQ(list.GetEditControl(), nullptr);
}

// Once row 1 is gone, "charlie" moves up to index 1. The edit therefore has to be cancelled with a
// null text, or the typed "x" could land on the wrong item.
TEST_F(LabelEditTest, DeletingTheEditedItemCancelsTheEdit) {
  ASSERT_NE(list.EditLabel(1), nullptr);
  typeText(list.GetEditControl(), "x");
  list.DeleteItem(1);
  EXPECT_EQ(join(parent.log), "begin 1 bravo end 1 null");
  EXPECT_EQ(list.GetEditControl(), nullptr);
  EXPECT_EQ(utf8(list.GetItemText(1, 0)), "charlie");
}


// Like LabelCase, but log holds the whole expected log, begin entry included.
struct TreeCase {
  const char* name;
  Finish finish;
  BOOL accept;
  const char* log;
  const char* finalText;
};
const TreeCase kTreeCases[] = {
    {"enter_accepted", Finish::Enter, TRUE, "begin root end rootX", "rootX"},
    {"enter_refused", Finish::Enter, FALSE, "begin root end rootX", "root"},
    {"escape_cancels", Finish::Escape, TRUE, "begin root end null", "root"},
    {"focus_loss_keeps_text", Finish::FocusAway, TRUE, "begin root end rootX", "rootX"},
    {"end_now_cancelled", Finish::EndNow, TRUE, "begin root end null", "root"},
};

// Holds no windows itself; the test creates its own parent, tree and edit, in that order, so that
// the parent is destroyed last.
class TreeLabelTest : public ::testing::TestWithParam<TreeCase> {};

TEST_P(TreeLabelTest, EndsAsWindowsDoes) {
  const TreeCase& c = GetParam();
  LabelParent parent;
  CTreeCtrl tree;
  CEdit other;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 420, 300), nullptr, 0));
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS | TVS_HASLINES, CRect(0, 0, 300, 280), &parent, IDC_TREE));
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(310, 10, 400, 34), &parent, IDC_OTHER));
  HTREEITEM root = tree.InsertItem(u"root");
  tree.InsertItem(u"child", root);
  showActive(&parent);
  parent.acceptEnd = c.accept;
  CEdit* e = tree.EditLabel(root);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e, tree.GetEditControl());
  EXPECT_EQ(tree.GetSelectedItem(), root);
  pressKey(e, Qt::Key_End);
  typeText(e, "X");
  switch (c.finish) {
    case Finish::Enter: pressKey(e, Qt::Key_Return); break;
    case Finish::Escape: pressKey(e, Qt::Key_Escape); break;
    case Finish::FocusAway: other.SetFocus(); break;
    // TRUE means cancel: the typed "X" is dropped and the parent sees a null text.
    case Finish::EndNow: tree.EndEditLabelNow(TRUE); break;
  }
  // The parent's log joined with spaces, for example "begin root end rootX" after Enter.
  EXPECT_EQ(join(parent.log), c.log);
  EXPECT_EQ(tree.GetEditControl(), nullptr);
  EXPECT_EQ(utf8(tree.GetItemText(root)), c.finalText);
}
INSTANTIATE_TEST_SUITE_P(Cases, TreeLabelTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& i) { return std::string(i.param.name); });

}  // namespace

// ---------------------------------------------------------------- radio button groups
namespace {

constexpr UINT IDD_RADIO = 9301;
// CheckRadioButton and GetCheckedRadioButton take a first and a last id, so the ids of a group
// must be consecutive: 1302 to 1304 and 1305 to 1306. The label's id, 1307, lies outside both
// ranges although the label sits inside the first group.
constexpr int IDC_R_EDIT = 1301, IDC_A = 1302, IDC_B = 1303, IDC_C = 1304, IDC_X = 1305, IDC_Y = 1306, IDC_R_LABEL = 1307,
              IDC_R_CHECK = 1308;

// Order matters here: a group runs from a control with WS_GROUP up to the next one that has it. A,
// B, the label and C form the first group, X and Y the second, and the check box and the button
// stand alone. Taking WS_GROUP off X would merge the two radio groups.
const AFX_DLGITEM radioItems[] = {
    RcEditText(IDC_R_EDIT, 5, 5, 80, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcAutoRadioButton(u"A", IDC_A, 5, 25, 60, 10, WS_GROUP | WS_TABSTOP),
    RcAutoRadioButton(u"B", IDC_B, 5, 37, 60, 10),
    RcControl(u"not a radio", IDC_R_LABEL, u"STATIC", SS_LEFT | WS_DISABLED, 70, 37, 60, 10),  // inside the group
    RcAutoRadioButton(u"C", IDC_C, 5, 49, 60, 10),
    RcAutoRadioButton(u"X", IDC_X, 5, 65, 60, 10, WS_GROUP | WS_TABSTOP),
    RcAutoRadioButton(u"Y", IDC_Y, 5, 77, 60, 10),
    RcAutoCheckBox(u"Check", IDC_R_CHECK, 5, 93, 60, 10, WS_GROUP | WS_TABSTOP),
    RcDefPushButton(u"OK", IDOK, 5, 110, 50, 14, WS_GROUP | WS_TABSTOP),
};
// Puts the template under IDD_RADIO, where the dialog's Create looks it up. The item count comes
// from the array, so rows added above are included.
AFX_RESOURCES(radioTestResources) {
  AfxRegisterDialogTemplate({IDD_RADIO, u"Radio", 0, 0, 140, 130, WS_POPUP | WS_CAPTION, 0, nullptr, 8, radioItems,
                             AFX_DIALOG_ITEMS_COUNT(radioItems)});
}

std::string radioName(int id) {
  switch (id) {
    case IDC_A: return "A";
    case IDC_B: return "B";
    case IDC_C: return "C";
    case IDC_X: return "X";
    case IDC_Y: return "Y";
    case IDC_R_EDIT: return "edit";
    case IDC_R_CHECK: return "check";
    default: return std::to_string(id);
  }
}

// Logs button clicks and the dialog's OK and Cancel calls, and gives the state of the radio
// buttons and the focus as short strings for comparison.
class RadioDialog : public CDialog {
 public:
  RadioDialog() : CDialog(IDD_RADIO) {}
  std::vector<std::string> log;
  // The checked buttons of both groups, as "A X".
  std::string checked() {
    // Collected in id order and not in click order, so clicking Y and then C still gives "C Y".
    std::vector<std::string> on;
    for (int id : {IDC_A, IDC_B, IDC_C, IDC_X, IDC_Y})
      if (IsDlgButtonChecked(id) == BST_CHECKED) on.push_back(radioName(id));
    return join(on);
  }
  std::string focus() {
    CWnd* f = CWnd::GetFocus();
    return f ? radioName(f->GetDlgCtrlID()) : "none";
  }

 protected:
  // Notes clicks before the base class handles the command. Other notifications, such as those of
  // the edit, carry another code in the high word and are left out. IDOK and IDCANCEL are skipped
  // because OnOK and OnCancel log them.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
      log.push_back("clicked " + radioName(LOWORD(wParam)));
    return CDialog::OnCommand(wParam, lParam);
  }
  // The base class is not called, so the dialog stays open and a test can go on after Enter or
  // Escape.
  void OnOK() override { log.push_back("OnOK"); }
  void OnCancel() override { log.push_back("OnCancel"); }
};

// Starts each test with A and X checked and an empty log.
class RadioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Create(IDD_RADIO, nullptr));
    showActive(&dlg);
    dlg.CheckRadioButton(IDC_A, IDC_C, IDC_A);
    dlg.CheckRadioButton(IDC_X, IDC_Y, IDC_X);
    // Drops whatever was logged while the dialog was created and activated, so the tests see just
    // their own actions.
    dlg.log.clear();
  }
  void TearDown() override { dlg.DestroyWindow(); }
  // Sends a real mouse click near the button's left edge at half its height, so it takes the same
  // path as a user's click.
  void clickOn(int id) {
    QWidget* w = dlg.GetDlgItem(id)->GetQWidget();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, w->height() / 2));
  }
  RadioDialog dlg;
};

// Clicks made in turn, the buttons checked afterwards and the notifications expected along the
// way.
struct ClickCase {
  const char* name;
  std::vector<int> clicks;
  const char* checked;
  const char* log;
};
// Clicking the button that is already checked changes nothing but still notifies. A click in one
// group leaves the other alone, so C and then Y ends as "C Y".
const ClickCase kClickCases[] = {
    {"other_of_group", {IDC_B}, "B X", "clicked B"},
    {"checked_one_again", {IDC_A}, "A X", "clicked A"},
    {"groups_apart", {IDC_C, IDC_Y}, "C Y", "clicked C clicked Y"},
    {"back_and_forth", {IDC_B, IDC_A, IDC_C}, "C X", "clicked B clicked A clicked C"},
};

// Takes the parameter from WithParamInterface instead of TestWithParam, so RadioTest itself stays
// usable without a parameter.
class RadioClickTest : public RadioTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(RadioClickTest, AutoRadioChecksItselfAndClearsItsGroup) {
  for (int id : GetParam().clicks) clickOn(id);
  EXPECT_EQ(dlg.checked(), GetParam().checked);
  EXPECT_EQ(join(dlg.log), GetParam().log);
}
INSTANTIATE_TEST_SUITE_P(Cases, RadioClickTest, ::testing::ValuesIn(kClickCases),
                         [](const ::testing::TestParamInfo<ClickCase>& i) { return std::string(i.param.name); });

// One arrow key pressed with the focus on from; afterwards the focus, the checked buttons and the
// log are compared.
struct ArrowCase {
  const char* name;
  int from;
  Qt::Key key;
  int disabled;       // an item disabled first, or 0
  const char* focus;  // where the focus goes
  const char* checked;
  const char* log;
};
// An arrow moves to the next enabled button of the group, round its ends, and checks it. With B
// disabled, Down from A passes B and the disabled label and reaches C. A button that is already
// checked gets the focus without a click, so that log is empty. In the edit the arrows move the
// caret, so the focus stays.
const ArrowCase kArrowCases[] = {
    {"down_checks_next", IDC_A, Qt::Key_Down, 0, "B", "B X", "clicked B"},
    {"right_is_down", IDC_A, Qt::Key_Right, 0, "B", "B X", "clicked B"},
    {"up_wraps_to_last", IDC_A, Qt::Key_Up, 0, "C", "C X", "clicked C"},
    {"skips_disabled_items", IDC_A, Qt::Key_Down, IDC_B, "C", "C X", "clicked C"},
    {"last_wraps_within_group", IDC_Y, Qt::Key_Down, 0, "X", "A X", ""},
    {"left_in_second_group", IDC_X, Qt::Key_Left, 0, "Y", "A Y", "clicked Y"},
    {"check_box_alone_in_group", IDC_R_CHECK, Qt::Key_Down, 0, "check", "A X", ""},
    {"edit_keeps_its_arrows", IDC_R_EDIT, Qt::Key_Down, 0, "edit", "A X", ""},
};

class RadioArrowTest : public RadioTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(RadioArrowTest, DialogManagerMovesWithinTheGroup) {
  const ArrowCase& c = GetParam();
  if (c.from == IDC_Y) {
    dlg.CheckRadioButton(IDC_X, IDC_Y, IDC_Y);
    dlg.CheckRadioButton(IDC_X, IDC_Y, IDC_X);  // Y focused but X checked: the arrow reaches a checked one
  }
  if (c.disabled) dlg.GetDlgItem(c.disabled)->EnableWindow(FALSE);
  CWnd* from = dlg.GetDlgItem(c.from);
  // Giving a radio button the focus must neither check nor click it: in the case that starts on Y,
  // the log is expected to stay empty.
  from->SetFocus();
  pressKey(from, c.key);
  EXPECT_EQ(dlg.focus(), c.focus);
  EXPECT_EQ(dlg.checked(), c.checked);
  EXPECT_EQ(join(dlg.log), c.log);
}
INSTANTIATE_TEST_SUITE_P(Cases, RadioArrowTest, ::testing::ValuesIn(kArrowCases),
                         [](const ::testing::TestParamInfo<ArrowCase>& i) { return std::string(i.param.name); });

// Tab treats a group as one stop and lands on its checked button: edit, C, X, and back to C with
// Shift+Tab. This depends on WS_TABSTOP moving along with the check, whether the check comes from
// code or from a click.
TEST_F(RadioTest, TabEntersAGroupAtItsCheckedButton) {
  dlg.CheckRadioButton(IDC_A, IDC_C, IDC_C);
  // The tab stop moved with the check.
  EXPECT_FALSE(dlg.GetDlgItem(IDC_A)->GetStyle() & WS_TABSTOP);
  EXPECT_TRUE(dlg.GetDlgItem(IDC_C)->GetStyle() & WS_TABSTOP);
  CWnd* edit = dlg.GetDlgItem(IDC_R_EDIT);
  edit->SetFocus();
  pressKey(edit, Qt::Key_Tab);
  EXPECT_EQ(dlg.focus(), "C");
  pressKey(dlg.GetDlgItem(IDC_C), Qt::Key_Tab);
  EXPECT_EQ(dlg.focus(), "X");
  pressKey(dlg.GetDlgItem(IDC_X), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(dlg.focus(), "C");
  // A click moves the tab stop too.
  clickOn(IDC_B);
  edit->SetFocus();
  pressKey(edit, Qt::Key_Tab);
  EXPECT_EQ(dlg.focus(), "B");
  // The single entry is the click on B; tabbing and CheckRadioButton log nothing.
  EXPECT_TRUE(dlg.log.size() == 1);
}

// Moves the radio state both ways through DDX_Radio, which uses a zero-based index within the
// group, and compares it with the id-based GetCheckedRadioButton.
TEST_F(RadioTest, CheckedRadioButtonAndDdxRadio) {
  EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_A, IDC_C), IDC_A);
  clickOn(IDC_C);
  EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_A, IDC_C), IDC_C);
  // DDX_Radio counts the radio buttons of the group only (the static in it is skipped).
  int v = -7;
  {
    CDataExchange dx(&dlg, TRUE);
    DDX_Radio(&dx, IDC_A, v);
  }
  // A is 0 and B is 1; the label between B and C is not counted, so C gives 2 and not 3.
  EXPECT_EQ(v, 2);
  v = 1;
  {
    // FALSE moves the variable into the dialog: index 1 checks B and clears C.
    CDataExchange dx(&dlg, FALSE);
    DDX_Radio(&dx, IDC_A, v);
  }
  EXPECT_EQ(dlg.checked(), "B X");
  // The id 0 is not in the range, so the whole group is cleared and no button is checked.
  dlg.CheckRadioButton(IDC_A, IDC_C, 0);
  EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_A, IDC_C), 0);
  {
    CDataExchange dx(&dlg, TRUE);
    DDX_Radio(&dx, IDC_A, v);
  }
  // No checked button reads back as -1; v held 1 before, so the value was really written.
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(dlg.log.size() == 1) << "BM_SETCHECK sends nothing";
}

// Enter and Escape are also the dialog's keys for OnOK and OnCancel. While a label is being edited
// the edit has to get them first, or ending an edit would end the dialog.
TEST_F(RadioTest, LabelEditTakesEnterAndEscapeBeforeTheDialog) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(150, 5, 280, 120), &dlg, IDC_LIST));
  list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
  list.InsertItem(0, u"one");
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    CEdit* e = list.EditLabel(0);
    ASSERT_NE(e, nullptr);
    pressKey(e, key);
    EXPECT_EQ(list.GetEditControl(), nullptr);
    EXPECT_EQ(CWnd::GetFocus(), &list);
  }
  EXPECT_TRUE(dlg.log.empty()) << join(dlg.log);
  // With no edit, Enter is the dialog's again.
  pressKey(&list, Qt::Key_Return);
  // Exactly one OnOK: the keys pressed during the two edits never reached the dialog.
  EXPECT_EQ(join(dlg.log), "OnOK");
}

}  // namespace

// ---------------------------------------------------------------- header items and sort arrows
namespace {

// Logs the header and column notifications of a list, can refuse a change, and can move a sort
// arrow on a column click as a sorting program would.
class HeaderParent : public CWnd {
 public:
  std::vector<std::string> log;
  // Goes back as the result of the changing notification, where TRUE forbids the change.
  BOOL refuseChange = FALSE;
  CListCtrl* list = nullptr;
  // Serves as a switch: any value from 0 up turns the arrow on, and the column used is the clicked
  // one, not this number.
  int arrowOnClick = -1;  // LVN_COLUMNCLICK moves the up arrow to the clicked column

 protected:
  afx_msg void OnChanging(NMHDR* h, LRESULT* r) {
    auto* nm = reinterpret_cast<NMHEADER*>(h);
    // The mask tells which parts of the item change: 1 for HDI_WIDTH alone, 3 for HDI_TEXT with
    // HDI_WIDTH.
    log.push_back("changing " + std::to_string(nm->iItem) + " " + std::to_string(nm->pitem->mask));
    *r = refuseChange;
  }
  afx_msg void OnChanged(NMHDR* h, LRESULT*) {
    auto* nm = reinterpret_cast<NMHEADER*>(h);
    log.push_back("changed " + std::to_string(nm->iItem) + " " + std::to_string(nm->pitem->mask));
  }
  afx_msg void OnHeaderClick(NMHDR* h, LRESULT*) { log.push_back("itemclick " + std::to_string(reinterpret_cast<NMHEADER*>(h)->iItem)); }
  afx_msg void OnColumnClick(NMHDR* h, LRESULT*) {
    int col = reinterpret_cast<NMLISTVIEW*>(h)->iSubItem;
    log.push_back("columnclick " + std::to_string(col));
    if (arrowOnClick >= 0 && list) {
      CHeaderCtrl* hc = list->GetHeaderCtrl();
      for (int i = 0; i < hc->GetItemCount(); ++i) {
        HDITEM it{};
        it.mask = HDI_FORMAT;
        hc->GetItem(i, &it);
        // Clears both arrow bits and sets the up arrow on the clicked column alone. The other bits
        // must be kept, or the column would lose its alignment.
        it.fmt = (it.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | (i == col ? HDF_SORTUP : 0);
        hc->SetItem(i, &it);
      }
    }
  }
  DECLARE_MESSAGE_MAP()
};
// The header's notifications are matched by control id 0 and the list's own by IDC_LIST.
BEGIN_MESSAGE_MAP(HeaderParent, CWnd)
  ON_NOTIFY(HDN_ITEMCHANGING, 0, OnChanging)
  ON_NOTIFY(HDN_ITEMCHANGED, 0, OnChanged)
  ON_NOTIFY(HDN_ITEMCLICK, 0, OnHeaderClick)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_LIST, OnColumnClick)
END_MESSAGE_MAP()

class HeaderTest : public ::testing::Test {
 protected:
  // Builds a list with the columns Name and Value and one row. The log is cleared at the end so
  // that the set-up leaves no entries.
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 420, 300), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(0, 0, 400, 280), &parent, IDC_LIST));
    parent.list = &list;
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, u"Value", LVCFMT_RIGHT, 80);
    int r = list.InsertItem(0, u"n0");
    list.SetItemText(r, 1, u"v0");
    header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    showActive(&parent);
    parent.log.clear();
  }
  // Reads an item's text through a local buffer of 64 characters, or gives "none" when the header
  // has no such item.
  std::string itemText(int i) {
    char16_t buf[64] = {};
    HDITEM it{};
    it.mask = HDI_TEXT;
    it.pszText = buf;
    it.cchTextMax = 64;
    if (!header->GetItem(i, &it)) return "none";
    return utf8(CString(buf));
  }
  // The structure starts zeroed, so an index without an item gives a format of 0.
  int itemFormat(int i) {
    HDITEM it{};
    it.mask = HDI_FORMAT;
    header->GetItem(i, &it);
    return it.fmt;
  }
  // Relies on the list's widget being a QTreeView; the cast is not checked. It lets the tests
  // compare what Qt draws with the format flags.
  QHeaderView* qheader() { return static_cast<QTreeView*>(list.GetQWidget())->header(); }
  HeaderParent parent;
  CListCtrl list;
  CHeaderCtrl* header = nullptr;
};

// The header and the list are two views of the same columns, so this test inserts and deletes
// through one and reads the result through the other.
TEST_F(HeaderTest, HeaderItemsAreTheListsColumns) {
  EXPECT_EQ(header->GetItemCount(), 2);
  EXPECT_EQ(itemText(1), "Value");
  EXPECT_EQ(itemFormat(1), HDF_STRING | HDF_RIGHT);
  // An item inserted through the header is a column of the list, and the reverse.
  char16_t title[] = u"Unit";
  HDITEM it{};
  it.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
  it.pszText = title;
  it.cxy = 55;
  it.fmt = HDF_STRING | HDF_CENTER;
  it.lParam = 4711;
  EXPECT_EQ(header->InsertItem(1, &it), 1);
  // Index 99 is beyond the three items, so the new one goes to the end at 3: Name, Unit, Value,
  // Unit.
  EXPECT_EQ(header->InsertItem(99, &it), 3) << "past the end appends";
  EXPECT_EQ(header->GetItemCount(), 4);
  char16_t buf[32] = {};
  LVCOLUMN c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.pszText = buf;
  c.cchTextMax = 32;
  ASSERT_TRUE(list.GetColumn(1, &c));
  EXPECT_EQ(utf8(CString(buf)), "Unit");
  EXPECT_EQ(c.cx, 55);
  EXPECT_EQ(c.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
  // "v0" was set in column 1; the column inserted at 1 pushes it to 2.
  EXPECT_EQ(utf8(list.GetItemText(0, 2)), "v0") << "sub-items move with the inserted column";
  HDITEM back{};
  back.mask = HDI_LPARAM | HDI_WIDTH;
  ASSERT_TRUE(header->GetItem(1, &back));
  EXPECT_EQ(back.lParam, 4711);
  EXPECT_EQ(back.cxy, 55);
  // Removes the appended Unit through the header and the other one through the list, which leaves
  // Name and Value again.
  EXPECT_TRUE(header->DeleteItem(3));
  EXPECT_TRUE(list.DeleteColumn(1));
  EXPECT_EQ(header->GetItemCount(), 2);
  EXPECT_EQ(itemText(1), "Value");
  EXPECT_FALSE(header->DeleteItem(5));
  EXPECT_EQ(itemText(7), "none");
  EXPECT_TRUE(parent.log.empty()) << "inserting and deleting send nothing: " << join(parent.log);
}

TEST_F(HeaderTest, ChangesNotifyAndMayBeRefused) {
  HDITEM it{};
  it.mask = HDI_WIDTH;
  it.cxy = 120;
  EXPECT_TRUE(header->SetItem(0, &it));
  EXPECT_EQ(join(parent.log), "changing 0 1 changed 0 1");
  EXPECT_EQ(list.GetColumnWidth(0), 120);
  parent.log.clear();
  // A width set through the list goes through the same pair of notifications as one set through
  // the header.
  list.SetColumnWidth(1, 90);
  EXPECT_EQ(join(parent.log), "changing 1 1 changed 1 1");
  parent.log.clear();
  parent.refuseChange = TRUE;
  char16_t t[] = u"Other";
  it.mask = HDI_TEXT | HDI_WIDTH;
  it.pszText = t;
  it.cxy = 10;
  // The refusal covers the whole call: neither the text nor the width is taken, and no changed
  // entry follows.
  EXPECT_FALSE(header->SetItem(0, &it));
  EXPECT_EQ(join(parent.log), "changing 0 3");
  EXPECT_EQ(itemText(0), "Name");
  EXPECT_EQ(list.GetColumnWidth(0), 120);
}

// The arrow flags for the two columns and the indicator Qt should then show. When shown is false,
// section and order are not compared.
struct ArrowSet {
  const char* name;
  int fmt0, fmt1;
  bool shown;
  int section;
  Qt::SortOrder order;
};
// Qt draws its descending indicator as the up arrow Windows shows for HDF_SORTUP.
const ArrowSet kArrowSets[] = {
    {"none", 0, 0, false, -1, Qt::AscendingOrder},
    {"up_on_second", 0, HDF_SORTUP, true, 1, Qt::DescendingOrder},
    {"down_on_first", HDF_SORTDOWN, 0, true, 0, Qt::AscendingOrder},
    {"first_flag_wins", HDF_SORTUP, HDF_SORTDOWN, true, 0, Qt::DescendingOrder},
};

// Which way a drawn arrow points ('u', 'd'), or '-' for none: an up arrow is widest at its foot.
char arrowIn(const QImage& img, int left, int right) {
  // Counts the dark pixels (grey below 110) in each row of the strip from left up to right. Dark
  // rows of 1, 3 and 5 pixels have their widest row below the first, giving 'u'; rows of 5, 3 and
  // 1 have it at the first, giving 'd'. Any dark pixel counts, so callers must keep text and
  // dividers out of the strip.
  int widest = 0, widestRow = -1, firstRow = -1;
  for (int y = 0; y < img.height(); ++y) {
    int n = 0;
    for (int x = left; x < right; ++x)
      if (qGray(img.pixel(x, y)) < 110) ++n;
    if (n > 0 && firstRow < 0) firstRow = y;
    if (n > widest) {
      widest = n;
      widestRow = y;
    }
  }
  return firstRow < 0 ? '-' : widestRow > firstRow ? 'u' : 'd';
}

class SortArrowTest : public HeaderTest, public ::testing::WithParamInterface<ArrowSet> {};

TEST_P(SortArrowTest, FormatFlagsShowOnTheHeader) {
  const ArrowSet& a = GetParam();
  int fmts[2] = {a.fmt0, a.fmt1};
  for (int i = 0; i < 2; ++i) {
    HDITEM it{};
    it.mask = HDI_FORMAT;
    // The arrow flags are added to the format read back, so text and alignment bits stay as they
    // were.
    it.fmt = itemFormat(i) | fmts[i];
    ASSERT_TRUE(header->SetItem(i, &it));
    // Each item keeps its own flags even where both are set; Qt has one indicator for the whole
    // header, so the first flagged column gets it.
    EXPECT_EQ(itemFormat(i) & (HDF_SORTUP | HDF_SORTDOWN), fmts[i]);
  }
  EXPECT_EQ(qheader()->isSortIndicatorShown(), a.shown);
  if (a.shown) {
    EXPECT_EQ(qheader()->sortIndicatorSection(), a.section);
    EXPECT_EQ(qheader()->sortIndicatorOrder(), a.order);
  }
  // The list's own column calls keep the arrows.
  LVCOLUMN c{};
  c.mask = LVCF_FMT;
  c.fmt = LVCFMT_CENTER;
  ASSERT_TRUE(list.SetColumn(0, &c));
  // The new alignment replaces the old one, but the arrow flag set through the header survives.
  EXPECT_EQ(itemFormat(0), HDF_STRING | HDF_CENTER | a.fmt0);
}
INSTANTIATE_TEST_SUITE_P(Cases, SortArrowTest, ::testing::ValuesIn(kArrowSets),
                         [](const ::testing::TestParamInfo<ArrowSet>& i) { return std::string(i.param.name); });

// A click by itself must not change the arrow, although Qt would flip its indicator. The arrow
// moves when the program sets the format flags in its click handler.
TEST_F(HeaderTest, AClickLeavesTheArrowsToTheProgram) {
  auto clickSection = [&](int s) {
    QHeaderView* h = qheader();
    // Aims 10 pixels into the section, away from the divider at its left edge.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(h->sectionPosition(s) + 10, 5));
  };
  clickSection(1);
  EXPECT_EQ(join(parent.log), "columnclick 1 itemclick 1");
  EXPECT_FALSE(qheader()->isSortIndicatorShown()) << "Qt's own flip is undone";
  parent.log.clear();
  parent.arrowOnClick = 1;
  clickSection(1);
  EXPECT_TRUE(qheader()->isSortIndicatorShown());
  EXPECT_EQ(qheader()->sortIndicatorSection(), 1);
  // The arrow goes to column 0 although arrowOnClick is 1, because the handler uses the clicked
  // column.
  clickSection(0);
  EXPECT_EQ(qheader()->sortIndicatorSection(), 0);
  EXPECT_EQ(itemFormat(1) & HDF_SORTUP, 0);
  // What a user sees: an up arrow on the first column only; text and arrow of the second
  // column are told apart by leaving its text out.
  LVCOLUMN c{};
  c.mask = LVCF_TEXT;
  c.pszText = const_cast<LPTSTR>(u"");
  // Blank titles leave the arrow as the dark shape to find. The mask holds the text alone, so the
  // arrow flags stay.
  list.SetColumn(0, &c);
  list.SetColumn(1, &c);
  std::string path = kelmot::test::captureWidget(qheader(), "mfc_header_sortup.png");
  ASSERT_FALSE(path.empty());
  QImage img(QString::fromStdString(path));
  int mid = qheader()->sectionPosition(1);
  // Two pixels are left out on either side of the boundary so that the divider is not taken for an
  // arrow.
  EXPECT_EQ(arrowIn(img, 0, mid - 2), 'u');
  EXPECT_EQ(arrowIn(img, mid + 2, img.width()), '-');
  // HDF_SORTDOWN turns it round.
  HDITEM it{};
  it.mask = HDI_FORMAT;
  // This replaces the whole format, so the earlier HDF_SORTUP is gone and the down arrow stands
  // alone.
  it.fmt = HDF_STRING | HDF_SORTDOWN;
  header->SetItem(0, &it);
  img = QImage(QString::fromStdString(kelmot::test::captureWidget(qheader(), "mfc_header_sortdown.png")));
  EXPECT_EQ(arrowIn(img, 0, mid - 2), 'd');
}

}  // namespace

// ---------------------------------------------------------------- combo box colours
namespace {

constexpr int IDC_DROPDOWN = 401, IDC_DROPLIST = 402;

// Answers each colour request with a brush for its kind and notes who asked. It returns bare
// handles, so the brushes are members and stay alive as long as the frame.
class ComboColorFrame : public CWnd {
 public:
  std::vector<std::pair<int, UINT>> asked;  // (control id, nCtlColor)
  CBrush yellow, blue, green;
  ComboColorFrame() {
    yellow.CreateSolidBrush(RGB(255, 255, 0));
    blue.CreateSolidBrush(RGB(0, 0, 255));
    green.CreateSolidBrush(RGB(0, 255, 0));
  }
  bool askedWith(int id, UINT kind) const { return std::find(asked.begin(), asked.end(), std::make_pair(id, kind)) != asked.end(); }

 protected:
  // Edit fields get yellow with red text, lists blue and statics green, so a captured picture
  // shows which kind of request was used for painting.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    asked.push_back({id, nCtlColor});
    if (nCtlColor == CTLCOLOR_EDIT) {
      pDC->SetTextColor(RGB(255, 0, 0));
      return static_cast<HBRUSH>(yellow.GetSafeHandle());
    }
    if (nCtlColor == CTLCOLOR_LISTBOX) return static_cast<HBRUSH>(blue.GetSafeHandle());
    if (nCtlColor == CTLCOLOR_STATIC) return static_cast<HBRUSH>(green.GetSafeHandle());
    return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ComboColorFrame, CWnd)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

int share(const QImage& img, bool (*f)(QRgb)) {
  // Gives the percentage of pixels that satisfy f, rounded down. Of 4560 pixels, 45 matching ones
  // give 0 and 46 give 1, so a result above 0 needs at least one per cent, and an expected 0 still
  // allows a few stray pixels. A null image gives 0 without dividing by zero.
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += f(img.pixel(x, y)) ? 1 : 0;
  return img.isNull() ? 0 : n * 100 / (img.width() * img.height());
}
// The tests accept ranges instead of exact colours, so pixels blended at the edges of letters can
// still count.
bool isYellow(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 90; }
bool isRed(QRgb c) { return qRed(c) > 170 && qGreen(c) < 110 && qBlue(c) < 110; }
bool isBlue(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > 200; }
bool isGreen(QRgb c) { return qRed(c) < 90 && qGreen(c) > 200 && qBlue(c) < 90; }

// Holds one combo with an edit field and one drop-down list. The frame is declared first, so it
// and its brushes outlive the combos.
class ComboColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"c", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(dropDown.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 200, 120), &frame, IDC_DROPDOWN));
    ASSERT_TRUE(dropList.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 50, 200, 160), &frame, IDC_DROPLIST));
    for (CComboBox* c : {&dropDown, &dropList})
      for (const char16_t* s : {u"WWWWWW", u"MMMMMM"}) c->AddString(s);
    // Eight wide letters give enough text pixels to measure, and their number is the selection end
    // expected below.
    dropDown.SetWindowText(u"WWWWWWWW");
    dropList.SetCurSel(0);
    showActive(&frame);
  }
  ComboColorFrame frame;
  CComboBox dropDown, dropList;
};

// Both kinds of combo ask for edit colours while enabled, the drop-down list for its closed field
// too. The yellow share shows that the brush was used, the red share that the text colour was.
TEST_F(ComboColorTest, EditPartTakesTheParentsEditColours) {
  // The focused combo selects its text (drawn in the selection's colours): the text's own shows unselected.
  dropDown.SetEditSel(-1, 0);
  QImage img(QString::fromStdString(kelmot::test::captureWindow(&dropDown, "mfc_combo_edit_colour.png")));
  EXPECT_TRUE(frame.askedWith(IDC_DROPDOWN, CTLCOLOR_EDIT));
  EXPECT_GT(share(img, isYellow), 30);
  EXPECT_GT(share(img, isRed), 0);
  img = QImage(QString::fromStdString(kelmot::test::captureWindow(&dropList, "mfc_combo_droplist_colour.png")));
  EXPECT_TRUE(frame.askedWith(IDC_DROPLIST, CTLCOLOR_EDIT));
  EXPECT_GT(share(img, isYellow), 30);
  EXPECT_GT(share(img, isRed), 0);
}

// As on Windows, a drop-down combo that gets the focus selects its whole edit text.
TEST_F(ComboColorTest, TheFocusSelectsTheEditText) {
  // Takes the focus away first and clears the selection, so the selection found later can come
  // just from the focus arriving.
  dropList.SetFocus();
  dropDown.SetEditSel(-1, 0);
  dropDown.SetFocus();
  const DWORD sel = dropDown.GetEditSel();
  // The low word is the start and the high word the end of the selection: 0 to 8 covers all eight
  // letters.
  EXPECT_EQ(LOWORD(sel), 0);
  EXPECT_EQ(HIWORD(sel), 8);
}

TEST_F(ComboColorTest, DisabledComboAsksAsAStatic) {
  dropDown.EnableWindow(FALSE);
  // Earlier painting has already logged edit requests, so they are dropped before the disabled
  // combo is drawn.
  frame.asked.clear();
  QImage img(QString::fromStdString(kelmot::test::captureWindow(&dropDown, "mfc_combo_disabled_colour.png")));
  EXPECT_TRUE(frame.askedWith(IDC_DROPDOWN, CTLCOLOR_STATIC));
  EXPECT_FALSE(frame.askedWith(IDC_DROPDOWN, CTLCOLOR_EDIT));
  EXPECT_GT(share(img, isGreen), 30);
  // Enabled again, the edit colours come back.
  dropDown.EnableWindow(TRUE);
  img = QImage(QString::fromStdString(kelmot::test::captureWindow(&dropDown, "mfc_combo_enabled_colour.png")));
  EXPECT_EQ(share(img, isGreen), 0);
  EXPECT_GT(share(img, isYellow), 30);
}

// The opened list must ask with the combo's own control id, which is how the frame tells which
// combo it belongs to.
TEST_F(ComboColorTest, DroppedListTakesTheListBoxColours) {
  frame.asked.clear();
  dropList.ShowDropDown(TRUE);
  auto* view = static_cast<QComboBox*>(dropList.GetQWidget())->view();
  ASSERT_TRUE(view->isVisible());
  EXPECT_TRUE(frame.askedWith(IDC_DROPLIST, CTLCOLOR_LISTBOX));
  QImage img(QString::fromStdString(kelmot::test::captureWidget(view, "mfc_combo_list_colour.png")));
  EXPECT_GT(share(img, isBlue), 20);
  // Closes the popup before the fixture destroys the combo.
  dropList.ShowDropDown(FALSE);
}

}  // namespace
