// The in-place editors: kinds, geometry, the edit cycle and the commit.
#include <QtWidgets>

#include "editors/numeric/NumericFamilies.h"
#include "editors/text/NameFamilies.h"
#include "list_fixture.h"
#include "platform/pavlet/jqvedit.h"

using namespace liststest;

namespace {

// Rows of DTCs whose cells edit the DTC itself.
class DtcCells : public CEditListControl {
public:
    // The column is ignored: the name edit and the trouble code edit both work on the row's own
    // DTC.
    ODBObjectPtr getCellObject(ODBObject* rowObject, int) override { return ODBObjectPtr(rowObject); }
};

class TestList : public CEditListControl {
public:
    // Sets the current cell directly instead of moving there with keys. An open edit is committed
    // first, while the current cell is still the one it belongs to. The edit kind has to follow
    // the column because getEditorRect gets neither cell nor kind as an argument. Row and column
    // are not checked and must exist.
    void place(int row, int column) {
        endEdit(true);
        m_currentRow = row;
        m_currentColumn = column;
        m_editKind = getColumnData(column)->type;
    }
};

// Values "lock" lock column 3 of the row, any other value unlocks it.
CString lockRule(CCallBackInfos* infos) {
    // The 3 is the first number given to column(), not a position: in the commit test it names the
    // third column, at index 2. The list adds or removes the lock for the rule's own row.
    if (infos->text == u"lock")
        infos->lockColumns.Add(3);
    else
        infos->unlockColumns.Add(3);
    // The returned text is what the cell shows after the commit, so it is passed on unchanged.
    return infos->text;
}

}  // namespace

TEST(EditListEditors, EachTypeGetsItsEditor) {
    struct Case { int type; UINT id; const char* cls; };
    // The two combo box kinds share a class and differ only in their id, 999909 against 999914, so
    // the class name alone would not tell them apart.
    const Case cases[] = {
        {kColUNum, 999901, "CJQVEditUNumRadix"}, {kColSNum, 999902, "CJQVEditSNum"}, {kColFloat, 999903, "CJQVEditFloat"},
        {kColPdu, 999904, "CJQVEditPdu"}, {kColAscii, 999905, "CJQVEditAscii"}, {kColShortName, 999906, "CJQVEditShortname"},
        {kColLongName, 999907, "CJQVEditLongname"}, {kColDescription, 999908, "CJQVEditDescription"},
        {kColButton, 999900, "CButton"}, {kColDropList, 999909, "CComboBox"}, {kColListBox, 999910, "CListBox"},
        {kColCheckList, 999911, "CListCtrl"}, {kColDropDown, 999914, "CComboBox"},
    };
    Model m;
    ListHost<> h;
    h.list.init(&m.manager, u"TEST_EDITOR_KINDS", 3);
    // Added in table order, so case i is column i. The show-only column follows at index 13, the
    // size of the table.
    for (const Case& c : cases) h.list.addColumn(column(c.type, c.type, u"C"));
    h.list.addColumn(column(7, kColShowOnly, u"Shown"));
    h.list.finishColumnSetup();
    for (size_t i = 0; i < std::size(cases); ++i) {
        CWnd* editor = h.list.getColumnData(static_cast<int>(i))->editor;
        ASSERT_TRUE(editor) << cases[i].type;
        EXPECT_EQ(editor->GetDlgCtrlID(), static_cast<int>(cases[i].id)) << cases[i].type;
        EXPECT_STREQ(editor->GetRuntimeClass()->m_lpszClassName, cases[i].cls);
        // The editors exist as soon as the columns are finished, before there is any row, and stay
        // hidden until a cell is edited.
        EXPECT_FALSE(editor->IsWindowVisible());
        EXPECT_TRUE(h.list.isEditorWindow(editor));
    }
    EXPECT_FALSE(h.list.getColumnData(static_cast<int>(std::size(cases)))->editor);
    // A supplied edit and a supplied combo box get the ids of their kind.
    ListHost<> h2;
    h2.list.init(&m.manager, u"TEST_EDITOR_SUPPLIED", 3);
    ColumnDescriptor edit = column(1, kColSupplied, u"E");
    edit.editor = new CEdit;
    h2.list.addColumn(edit);
    ColumnDescriptor combo = column(2, kColDropDown, u"C");
    combo.editor = new CComboBox;
    h2.list.addColumn(combo);
    ColumnDescriptor other = column(3, kColSupplied, u"W");
    other.editor = new CWnd;
    h2.list.addColumn(other);
    h2.list.finishColumnSetup();
    // The id follows the class of the supplied window, not the column type: both supplied columns
    // have the same type, yet the CEdit gets the short name editor's id 999906 and the plain
    // window gets 999912. The combo box gets the same id as one the list creates for a drop-down.
    EXPECT_EQ(h2.list.getColumnData(0)->editor->GetDlgCtrlID(), 999906);
    EXPECT_EQ(h2.list.getColumnData(1)->editor->GetDlgCtrlID(), 999914);
    EXPECT_EQ(h2.list.getColumnData(2)->editor->GetDlgCtrlID(), 999912);
}

TEST(EditListEditors, EditorRectanglesMakeRoomForDropDowns) {
    Model m;
    ListHost<TestList> h;
    h.list.init(&m.manager, u"TEST_EDITOR_RECTS", 3);
    h.list.addColumn(column(1, kColAscii, u"Text"));
    h.list.addColumn(column(2, kColDropList, u"Combo"));
    h.list.addColumn(column(3, kColCheckList, u"Checks"));
    h.list.addColumn(column(4, kColShowOnly, u"Shown"));
    h.list.finishColumnSetup();
    CStringArray texts;
    texts.Add(u"one");
    h.list.addTextRow(nullptr, 1, texts, true);
    kelmot::test::showActive(&h.host);
    CRect row;
    // The reference for all checks below. For a row from 20 to 40, the text editor spans 21 to 40,
    // the dropped combo box reaches 1040, and the check list runs from 20 to 40 closed or to 190
    // dropped.
    h.list.GetItemRect(0, &row, LVIR_BOUNDS);
    CRect text, combo, checks, checksDropped;
    h.list.place(0, 0);
    h.list.getEditorRect(text, false, false);
    h.list.place(0, 1);
    // The second argument asks for the dropped size. The check list is measured both ways, since
    // its extra 150 pixels belong only to the dropped state.
    h.list.getEditorRect(combo, true, false);
    h.list.place(0, 2);
    h.list.getEditorRect(checks, false, false);
    h.list.getEditorRect(checksDropped, true, false);
    EXPECT_EQ(text.top, row.top + 1);
    EXPECT_EQ(text.bottom, row.bottom);
    EXPECT_EQ(combo.bottom, row.bottom + 1000);
    EXPECT_EQ(checks.bottom, row.bottom);
    EXPECT_EQ(checksDropped.bottom, row.bottom + 150);
    EXPECT_EQ(checksDropped.top, row.top);

    // Opening the combo box cell marks the drop-down as showing.
    h.list.place(0, 1);
    // The flag lasts as long as the edit: startCellEdit sets it for a combo box and endEdit takes
    // it back.
    h.list.startCellEdit();
    EXPECT_TRUE(h.list.isDropDownShown());
    h.list.endEdit(true);
    EXPECT_FALSE(h.list.isDropDownShown());
    // A column of type 7 shows no editor.
    h.list.place(0, 3);
    h.list.startCellEdit();
    EXPECT_FALSE(h.list.isEditing());
}

TEST(EditListEditors, CommitWritesTheCellAndTheRuleLocksCells) {
    Model m;
    ListHost<TestList> h;
    h.list.init(&m.manager, u"TEST_EDITOR_COMMIT", 3);
    ColumnDescriptor ruled = column(1, kColAscii, u"Rule");
    ruled.cellCallback = lockRule;
    h.list.addColumn(ruled);
    h.list.addColumn(column(2, kColAscii, u"Plain"));
    h.list.addColumn(column(3, kColAscii, u"Locked by rule"));
    h.list.finishColumnSetup();
    CStringArray texts;
    texts.Add(u"a");
    texts.Add(u"b");
    texts.Add(u"c");
    h.list.addTextRow(nullptr, 1, texts, true);
    kelmot::test::showActive(&h.host);

    // The plain column has no rule, so the commit writes the editor's text into the cell as it is.
    h.list.place(0, 1);
    h.list.startCellEdit();
    ASSERT_TRUE(h.list.isEditing());
    h.list.getColumnData(1)->editor->SetWindowText(u"typed");
    h.list.endEdit(true);
    EXPECT_EQ(u8(h.list.GetItemText(0, 1)), "typed");

    h.list.place(0, 0);
    h.list.startCellEdit();
    h.list.getColumnData(0)->editor->SetWindowText(u"lock");
    // The commit runs the rule with the new text; the rule's lock on 3 then lands in the row's
    // record, where isCellLocked finds it.
    h.list.endEdit(true);
    EXPECT_EQ(u8(h.list.GetItemText(0, 0)), "lock");
    EXPECT_TRUE(h.list.isCellLocked(3, h.list.getLineData(0)));
    bool wrapped = false;
    h.list.place(0, 1);
    // From index 1 the next column is index 2, locked a moment ago, so the move goes round to
    // index 0.
    ASSERT_TRUE(h.list.moveToEditableColumn(true, wrapped));
    EXPECT_EQ(h.list.getCurrentColumn(), 0);   // column 3 is skipped
    // No place() is needed, as the move has left the current cell on the ruled column. Committing
    // any text other than "lock" frees column 3 again.
    h.list.startCellEdit();
    h.list.getColumnData(0)->editor->SetWindowText(u"free");
    h.list.endEdit(true);
    EXPECT_FALSE(h.list.isCellLocked(3, h.list.getLineData(0)));

    // Without commit the cell keeps its text.
    h.list.place(0, 1);
    h.list.startCellEdit();
    h.list.getColumnData(1)->editor->SetWindowText(u"dropped");
    h.list.endEdit(false);
    // "typed" is the value committed at the start of this test, so the steps depend on their
    // order.
    EXPECT_EQ(u8(h.list.GetItemText(0, 1)), "typed");
}

// A bound edit opened over a cell has its whole text selected: what the author types replaces
// the value, for a text and for a number.
TEST(EditListEditors, ABoundEditOverACellSelectsItsTextSoTypingReplacesIt) {
    Model m;
    OmxDtcPtr dtc = m.addDtc(u"Old_Name", 0x123);
    m.manager.getDatabase()->commit(true);
    ListHost<DtcCells> h;
    clearLayout(u"TEST_BOUND_CELLS");
    h.list.init(&m.manager, u"TEST_BOUND_CELLS", 100);
    ColumnDescriptor name = column(1, kColShortName, u"ShortName");
    name.editor = new CShortNameStringEdit<OmxDtc>;
    h.list.addColumn(name);
    ColumnDescriptor code = column(2, kColUNum, u"TroubleCode");
    // Kept under its own type because the presentation is set through the numeric edit, not
    // through the descriptor's general window pointer.
    auto* codeEdit = new CTroubleCodeUnsignedEdit<OmxDtc>;
    code.editor = codeEdit;
    h.list.addColumn(code);
    codeEdit->SetPresentationHandling(true, e_JQVHex);
    h.list.finishColumnSetup();
    h.list.setRowForObject(dtc.get(), 1, nullptr, true);
    kelmot::test::showActive(&h.host);
    h.list.SetFocus();
    // Enter acts on the current cell, so the list needs both the focus and a current row before
    // the first key.
    h.list.setCurrentRow(0);
    struct Case {
        int column;
        const char* typed;
        const char* name;
        uint32_t code;
    };
    // These are two steps on one list, not independent cases: the second expects the name "New"
    // left by the first. The old code 0x123 shows whether typing replaced it, as a 7 added at the
    // end would give 0x1237 and not 0x7.
    const Case cases[] = {{0, "New", "New", 0x123}, {1, "7", "New", 0x7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Enter opens the first cell's editor; a step to the next cell opens that one's.
        if (c.column == 0) kelmot::test::pressKey(&h.list, Qt::Key_Return);
        else kelmot::test::pressKey(&h.list, Qt::Key_Right);
        ASSERT_TRUE(h.list.isEditing());
        ASSERT_EQ(h.list.getCurrentColumn(), c.column);
        CWnd* focus = CWnd::GetFocus();
        ASSERT_EQ(focus, h.list.getColumnData(c.column)->editor);
        int start = -1, end = -1;
        static_cast<CEdit*>(focus)->GetSel(start, end);
        // A selection from 0 to the full text length is what makes the typed characters replace
        // the old value.
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, focus->GetWindowTextLength());
        kelmot::test::typeText(focus, c.typed);
        kelmot::test::pressKey(focus, Qt::Key_Return);
        EXPECT_FALSE(h.list.isEditing());
        // Read from the DTC and not from the cell: Enter must have carried the value through the
        // bound edit into the element.
        EXPECT_EQ(u8(CString(dtc->getShortName().c_str())), c.name);
        EXPECT_EQ(dtc->getTroubleCode(), c.code);
    }
}
