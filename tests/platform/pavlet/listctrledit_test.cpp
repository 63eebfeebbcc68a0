// The in-place editing list: which cells open an editor, what reaches the listener, and that
// Enter and Escape end the edit instead of closing the dialog around the list.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <string>
#include <vector>

#include "platform/mfc/afxres.h"
#include "platform/pavlet/listctrledit.h"
#include "tests/support/kelmot_test_support.h"

namespace {

constexpr UINT kListHostTemplate = 28911;
constexpr int kListId = 1000;

// The list comes before the OK button, which is the default button: an Enter that got out of the
// editor would press it and raise the count in HostDialog.
const AFX_DLGITEM kListHostItems[] = {
    RcControl(u"", kListId, u"SysListView32", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 7, 7,
              200, 100),
    RcDefPushButton(u"OK", IDOK, 7, 112, 50, 14),
};

AFX_RESOURCES(pavletListEditTest) {
  // HostDialog and SetUp name the template by number only, so it has to be registered under that
  // number before the dialog is created.
  AfxRegisterDialogTemplate({kListHostTemplate, u"Host", 0, 0, 214, 132, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 0,
                             kListHostItems, AFX_DIALOG_ITEMS_COUNT(kListHostItems)});
}

// Column 1 takes "a" or "b" from a drop-down list, column 2 any text but "bad"; column 0 is fixed.
struct Listener : ListCtrlEditEventListener {
  // One entry per text handed over, as "item:subItem=text" in the order of the calls, so a test
  // can compare the whole history at once.
  std::vector<std::string> ended;
  // The answer picks the editor, and None keeps the cell closed. The choices are filled in only
  // for the drop-down list.
  CellEditor onBeginCellEdit(ListCtrlEdit*, int, int subItem, CStringArray& choices) override {
    if (subItem == 1) {
      choices.Add(u"a");
      choices.Add(u"b");
      return CellEditor::DropDownList;
    }
    return subItem == 2 ? CellEditor::Text : CellEditor::None;
  }
  bool onEndCellEdit(ListCtrlEdit*, int item, int subItem, const CString& text) override {
    // Noted before the text is judged, so refused texts appear in the history too.
    ended.push_back(std::to_string(item) + ":" + std::to_string(subItem) + "=" + kelmot::test::utf8(text));
    return text != u"bad";
  }
};

class HostDialog : public CDialog {
 public:
  HostDialog() : CDialog(kListHostTemplate, nullptr) {}
  int oks = 0;
  // Counts instead of calling the base class, so a stray Enter is noticed and the dialog stays
  // open for the rest of the test.
  void OnOK() override { ++oks; }
  void OnCancel() override {}
};

class ListEdit : public ::testing::Test {
 protected:
  HostDialog host;
  ListCtrlEdit list;
  Listener listener;

  void SetUp() override {
    ASSERT_TRUE(host.Create(kListHostTemplate, nullptr));
    // The control exists only once the dialog has been created, so the order of these two lines
    // matters.
    ASSERT_TRUE(list.SubclassDlgItem(kListId, &host));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, u"Column", LVCFMT_LEFT, 90);
    for (int r = 0; r < 3; ++r) {
      list.InsertItem(r, u"row");
      list.SetItemText(r, 1, u"a");
      list.SetItemText(r, 2, u"text");
    }
    list.setEventListener(&listener);
    kelmot::test::showActive(&host);
  }
  // The window goes while the list and its listener are still alive, since members are destroyed
  // only after TearDown.
  void TearDown() override { host.DestroyWindow(); }

  // Gives the middle of the cell's label in the list's client coordinates, the point the simulated
  // clicks use.
  CPoint cellCentre(int item, int subItem) {
    CRect r;
    list.GetSubItemRect(item, subItem, LVIR_LABEL, r);
    return r.CenterPoint();
  }
  std::string text(int item, int subItem) { return kelmot::test::utf8(list.GetItemText(item, subItem)); }
};

TEST_F(ListEdit, OnlyCellsTheListenerOffersOpenTheirEditor) {
  EXPECT_FALSE(list.editCell(0, 0));
  EXPECT_FALSE(list.isEditing());
  // There are only rows 0 to 2, so row 7 is refused although column 1 has an editor.
  EXPECT_FALSE(list.editCell(7, 1));

  ASSERT_TRUE(list.editCell(1, 1));
  CComboBox* choices = list.choiceEditor();
  ASSERT_NE(choices, nullptr);
  EXPECT_EQ(list.textEditor(), nullptr);
  EXPECT_EQ(choices->GetCount(), 2);
  EXPECT_EQ(choices->GetCurSel(), 0);  // the cell's own text
  EXPECT_TRUE(choices->IsWindowVisible());
  choices->SetCurSel(1);
  list.endEdit(true);
  EXPECT_FALSE(list.isEditing());
  EXPECT_FALSE(choices->IsWindowVisible());
  EXPECT_EQ(text(1, 1), "b");

  // A refused text leaves the cell as it was; an unchanged one does not reach the listener.
  ASSERT_TRUE(list.editCell(2, 2));
  ASSERT_NE(list.textEditor(), nullptr);
  list.textEditor()->SetWindowText(u"bad");
  list.endEdit(true);
  EXPECT_EQ(text(2, 2), "text");
  // Opened and ended without a change: the history below has no third entry for it.
  ASSERT_TRUE(list.editCell(2, 2));
  list.endEdit(true);
  EXPECT_EQ(listener.ended, (std::vector<std::string>{"1:1=b", "2:2=bad"}));
}

TEST_F(ListEdit, ClickOnASelectedRowEditsAndEnterOrEscapeStayInTheList) {
  // The first click selects the row, the second edits its cell.
  kelmot::test::click(&list, cellCentre(0, 2).x, cellCentre(0, 2).y);
  kelmot::test::pump();
  EXPECT_FALSE(list.isEditing());
  kelmot::test::click(&list, cellCentre(0, 2).x, cellCentre(0, 2).y);
  kelmot::test::pump();
  ASSERT_TRUE(list.isEditing());
  ASSERT_NE(list.textEditor(), nullptr);
  EXPECT_EQ(CWnd::GetFocus(), list.textEditor());
  list.textEditor()->SetWindowText(u"typed");
  kelmot::test::pressKey(list.textEditor(), Qt::Key_Return);
  EXPECT_FALSE(list.isEditing());
  EXPECT_EQ(text(0, 2), "typed");
  EXPECT_EQ(host.oks, 0);

  // Row 1 was not selected before, yet a double click opens its editor at once, without the
  // separate selecting click.
  kelmot::test::doubleClick(&list, cellCentre(1, 2).x, cellCentre(1, 2).y);
  kelmot::test::pump();
  ASSERT_TRUE(list.isEditing());
  list.textEditor()->SetWindowText(u"dropped");
  kelmot::test::pressKey(list.textEditor(), Qt::Key_Escape);
  EXPECT_FALSE(list.isEditing());
  EXPECT_EQ(text(1, 2), "text");
  EXPECT_EQ(host.oks, 0);
  // Escape gives the dropped text to nobody, so only the first edit is in the history.
  EXPECT_EQ(listener.ended, (std::vector<std::string>{"0:2=typed"}));
}

TEST_F(ListEdit, LeavingTheEditorClosingTheListOrEditingAnotherCellHandsTheTextOver) {
  ASSERT_TRUE(list.editCell(0, 2));
  list.textEditor()->SetWindowText(u"first");
  // Opening a second cell ends the first edit and keeps its text, so the caller need not call
  // endEdit in between.
  ASSERT_TRUE(list.editCell(1, 1));
  EXPECT_EQ(text(0, 2), "first");
  CComboBox* choices = list.choiceEditor();
  ASSERT_NE(choices, nullptr);
  EXPECT_TRUE(choices->GetDroppedState());
  choices->SetCurSel(1);
  // Closing the drop-down list ends the edit by itself and takes the entry selected at that
  // moment.
  choices->ShowDropDown(FALSE);
  EXPECT_FALSE(list.isEditing());
  EXPECT_EQ(text(1, 1), "b");

  ASSERT_TRUE(list.editCell(2, 2));
  list.textEditor()->SetWindowText(u"left");
  // Moving the focus to another control counts as finishing the edit, not as cancelling it. The
  // messages are pumped before the result is looked at.
  host.GetDlgItem(IDOK)->SetFocus();
  kelmot::test::pump();
  EXPECT_FALSE(list.isEditing());
  EXPECT_EQ(text(2, 2), "left");
  EXPECT_EQ(listener.ended, (std::vector<std::string>{"0:2=first", "1:1=b", "2:2=left"}));
}

}  // namespace
