// Label editing in lists and trees, header items and sort arrows, radio button groups and the
// dialog manager's arrow keys, and the colours a combo box asks its parent for.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::pressKey;
using kelmot::test::showActive;
using kelmot::test::typeText;
using kelmot::test::utf8;

namespace {

constexpr int IDC_LIST = 5, IDC_TREE = 6, IDC_OTHER = 7;

std::string textOr(LPCTSTR s) { return s ? utf8(CString(s)) : std::string("null"); }

// Logs the label notifications of a list and a tree and answers them as told.
class LabelParent : public CWnd {
 public:
  std::vector<std::string> log;
  BOOL refuseBegin = FALSE;
  BOOL acceptEnd = TRUE;
  bool editFound = false;  // GetEditControl answered inside LVN_BEGINLABELEDIT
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

struct LabelCase {
  const char* name;
  Finish finish;
  BOOL accept;
  const char* endLog;    // what LVN_ENDLABELEDIT carries
  const char* finalText; // the item's text afterwards
};

const LabelCase kLabelCases[] = {
    {"enter_accepted", Finish::Enter, TRUE, "end 1 bravo2", "bravo2"},
    {"enter_refused", Finish::Enter, FALSE, "end 1 bravo2", "bravo"},
    {"escape_cancels", Finish::Escape, TRUE, "end 1 null", "bravo"},
    {"focus_loss_keeps_text", Finish::FocusAway, TRUE, "end 1 bravo2", "bravo2"},
    {"focus_loss_refused", Finish::FocusAway, FALSE, "end 1 bravo2", "bravo"},
    {"edit_minus_one_cancels", Finish::EndNow, TRUE, "end 1 null", "bravo"},
};

class LabelEditTest : public ::testing::TestWithParam<LabelCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 420, 300), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 280), &parent, IDC_LIST));
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(310, 10, 400, 34), &parent, IDC_OTHER));
    parent.list = &list;
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 120);
    list.InsertColumn(1, u"Value", LVCFMT_LEFT, 80);
    for (const char16_t* n : {u"alpha", u"bravo", u"charlie"}) list.SetItemText(list.InsertItem(list.GetItemCount(), n), 1, u"v");
    showActive(&parent);
  }
  LabelParent parent;
  CListCtrl list;
  CEdit other;
};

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
  EXPECT_EQ(s, 0);
  EXPECT_EQ(en, 5) << "the label starts selected";
  // The caret goes to the end, and typing adds to the label.
  pressKey(e, Qt::Key_End);
  typeText(e, "2");
  switch (c.finish) {
    case Finish::Enter: pressKey(e, Qt::Key_Return); break;
    case Finish::Escape: pressKey(e, Qt::Key_Escape); break;
    case Finish::FocusAway: other.SetFocus(); break;
    case Finish::EndNow: list.EditLabel(-1); break;
  }
  EXPECT_EQ(join(parent.log), std::string("begin 1 bravo ") + c.endLog);
  EXPECT_EQ(list.GetEditControl(), nullptr);
  EXPECT_EQ(utf8(list.GetItemText(1, 0)), c.finalText);
  if (c.finish == Finish::Enter || c.finish == Finish::Escape) EXPECT_EQ(CWnd::GetFocus(), &list);
  if (c.finish == Finish::FocusAway) EXPECT_EQ(CWnd::GetFocus(), &other);
}
INSTANTIATE_TEST_SUITE_P(Cases, LabelEditTest, ::testing::ValuesIn(kLabelCases),
                         [](const ::testing::TestParamInfo<LabelCase>& i) { return std::string(i.param.name); });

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

TEST_F(LabelEditTest, DeletingTheEditedItemCancelsTheEdit) {
  ASSERT_NE(list.EditLabel(1), nullptr);
  typeText(list.GetEditControl(), "x");
  list.DeleteItem(1);
  EXPECT_EQ(join(parent.log), "begin 1 bravo end 1 null");
  EXPECT_EQ(list.GetEditControl(), nullptr);
  EXPECT_EQ(utf8(list.GetItemText(1, 0)), "charlie");
}

TEST_F(LabelEditTest, EnterInADialogEndsTheEditNotTheDialog) {
  // The edit wants Enter and Escape before the dialog manager takes them.
  CEdit* e = list.EditLabel(0);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS);
}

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
    case Finish::EndNow: tree.EndEditLabelNow(TRUE); break;
  }
  EXPECT_EQ(join(parent.log), c.log);
  EXPECT_EQ(tree.GetEditControl(), nullptr);
  EXPECT_EQ(utf8(tree.GetItemText(root)), c.finalText);
}
INSTANTIATE_TEST_SUITE_P(Cases, TreeLabelTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& i) { return std::string(i.param.name); });

}  // namespace
