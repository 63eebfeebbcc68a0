// The current cell, the keys and clicks, the selection, the drawing and the sort of the list.
#include <QtTest/QtTest>
#include <QtWidgets>

#include "list_fixture.h"
#include "lists/ListSort.h"
#include "platform/pavlet/jqvedit.h"

using namespace liststest;
using kelmot::test::pressKey;

namespace {

// Opens the protected position of the list to the tests. The anonymous namespace keeps it apart
// from the class of the same name in the editor tests.
class TestList : public CEditListControl {
public:
    // An open edit is committed before the position changes, because it belongs to the old cell.
    // No edit kind is set, as these tests open their editors by key or click.
    void place(int row, int column) {
        endEdit(true);
        m_currentRow = row;
        m_currentColumn = column;
    }
};

// Listens on the same manager as the list, so it sees Insert and Delete only when the list
// broadcasts them as commands.
struct CommandLog : DbView {
    std::vector<std::string> seen;
    void onNewCommand() override { seen.push_back("new"); }
    void onDeleteCommand() override { seen.push_back("delete"); }
};

// Three rows A, B and C with two editable columns and a fixed third one. The member order matters:
// the log and the list are destroyed before the model whose manager they are registered with.
struct KeyFixture {
    Model m;
    std::vector<OmxDtcPtr> dtcs;
    ListHost<TestList> h;
    CommandLog log;
    KeyFixture() {
        // Added before the list knows the manager, so no insert notification creates rows, and the
        // loop below gives each DTC exactly one.
        for (const char16_t* n : {u"A", u"B", u"C"}) dtcs.push_back(m.addDtc(n, 1));
        h.list.init(&m.manager, u"TEST_KEYS", 100);
        h.list.addColumn(column(1, kColAscii, u"Name"));
        h.list.addColumn(column(2, kColUNum, u"Code"));
        h.list.addColumn(column(3, kColAscii, u"Fixed", true));
        h.list.finishColumnSetup();
        for (size_t i = 0; i < dtcs.size(); ++i) {
            h.list.setRowForObject(dtcs[i].get(), 1, nullptr, true);
            // The name column has no rule here, so its text is written by hand. Row i holds
            // dtcs[i], which lets the tests expect "B" in row 1.
            h.list.SetItemText(static_cast<int>(i), 0, CString(dtcs[i]->getShortName()));
        }
        log.setDbManager(&m.manager);
        kelmot::test::showActive(&h.host);
        // Keys are sent to the list, and the focus checks need an active window with the list
        // focused.
        h.list.SetFocus();
    }
    CWnd* focus() { return CWnd::GetFocus(); }
    // Enter on the cell: its editor, open (null when none opened).
    CWnd* openEditor(int row, int column) {
        h.list.place(row, column);
        pressKey(&h.list, Qt::Key_Return);
        // The editor belongs to the column and is reused for its rows, so the pointer stays usable
        // after the edit has ended.
        return h.list.isEditing() ? h.list.getColumnData(column)->editor : nullptr;
    }
};

}  // namespace

TEST(EditListKeys, KeysMoveTheCellAndOpenEditors) {
    struct Case {
        const char* name;
        int row, column;
        int key, modifiers;
        int expectRow, expectColumn;
        bool editing;
    };
    // Only columns 0 and 1 are editable, which explains the targets: Tab from (0, 1) goes to (1,
    // 0), on the last row from (2, 1) back to (2, 0), and Ctrl+End stops at (2, 1) and not in the
    // fixed column 2. Qt reports Shift+Tab as Key_Backtab, hence that key together with the
    // modifier.
    const Case cases[] = {
        {"Tab to the next column", 0, 0, Qt::Key_Tab, 0, 0, 1, true},
        {"Tab wraps to the next row", 0, 1, Qt::Key_Tab, 0, 1, 0, true},
        {"Tab on the last row stays in it", 2, 1, Qt::Key_Tab, 0, 2, 0, true},
        {"Shift+Tab wraps back", 1, 0, Qt::Key_Backtab, Qt::ShiftModifier, 0, 1, true},
        {"Enter opens the editor", 1, 0, Qt::Key_Return, 0, 1, 0, true},
        {"Page Down goes to the last row", 0, 0, Qt::Key_PageDown, 0, 2, 0, true},
        {"Ctrl+Home to the first cell", 2, 1, Qt::Key_Home, Qt::ControlModifier, 0, 0, true},
        {"Ctrl+End to the last cell", 0, 0, Qt::Key_End, Qt::ControlModifier, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so no editor or position is left over from the one before.
        KeyFixture f;
        f.h.list.place(c.row, c.column);
        pressKey(&f.h.list, c.key, c.modifiers);
        EXPECT_EQ(f.h.list.getCurrentRow(), c.expectRow);
        EXPECT_EQ(f.h.list.getCurrentColumn(), c.expectColumn);
        EXPECT_EQ(f.h.list.isEditing(), c.editing);
        if (c.editing) {
            // Being in edit mode is not enough: the editor of the target column must be visible
            // and hold the focus, or the next key would go elsewhere.
            CWnd* editor = f.h.list.getColumnData(c.expectColumn)->editor;
            EXPECT_TRUE(editor->IsWindowVisible());
            EXPECT_EQ(f.focus(), editor);
        }
    }
}

TEST(EditListKeys, EnterCommitsAndEscapeKeepsTheText) {
    KeyFixture f;
    CWnd* editor = f.openEditor(1, 0);
    ASSERT_NE(editor, nullptr);
    // Set but never committed, since Escape ends the edit and the cell still shows "B".
    editor->SetWindowText(u"Changed");
    pressKey(editor, Qt::Key_Escape);
    EXPECT_FALSE(f.h.list.isEditing());
    EXPECT_EQ(u8(f.h.list.GetItemText(1, 0)), "B");
    // The current cell is still (1, 0) after Escape, so Enter opens the same editor again and the
    // old pointer can be used.
    pressKey(&f.h.list, Qt::Key_Return);
    ASSERT_TRUE(f.h.list.isEditing());
    editor->SetWindowText(u"Typed");
    pressKey(editor, Qt::Key_Return);   // a second Enter closes with commit
    EXPECT_FALSE(f.h.list.isEditing());
    EXPECT_EQ(u8(f.h.list.GetItemText(1, 0)), "Typed");
}

// Ctrl+A in an open cell editor is the editor's: its text is selected, the edit goes on and what
// is typed next replaces the text; on the list itself it selects all rows.
TEST(EditListKeys, CtrlAInACellEditorSelectsItsText) {
    KeyFixture f;
    CWnd* editor = f.openEditor(1, 0);
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText(u"Changed");
    // Puts the caret behind the seven characters with nothing selected, so the range 0 to 7 found
    // below can only come from Ctrl+A.
    editor->SendMessage(EM_SETSEL, 7, 7);
    pressKey(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(f.h.list.isEditing());
    EXPECT_EQ(f.focus(), editor);
    int start = -1, end = -1;
    static_cast<CEdit*>(editor)->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 7);
    kelmot::test::typeText(editor, "Typed");
    pressKey(editor, Qt::Key_Return);
    EXPECT_FALSE(f.h.list.isEditing());
    EXPECT_EQ(u8(f.h.list.GetItemText(1, 0)), "Typed");
    // Had the list taken the key, all rows would be selected, row 0 among them.
    EXPECT_FALSE(f.h.list.isRowInSelection(0));
}

TEST(EditListKeys, InsertAndDeleteBroadcastTheCommands) {
    {
        KeyFixture f;
        // Without this permission Insert is swallowed and no command goes out; with it, one key
        // press gives one "new".
        f.h.list.m_allowNew = false;
        pressKey(&f.h.list, Qt::Key_Insert);
        EXPECT_TRUE(f.log.seen.empty());
        f.h.list.m_allowNew = true;
        pressKey(&f.h.list, Qt::Key_Insert);
        EXPECT_EQ(f.log.seen, std::vector<std::string>{"new"});
    }
    {
        KeyFixture f;
        f.h.list.place(0, 0);
        pressKey(&f.h.list, Qt::Key_Return);
        ASSERT_TRUE(f.h.list.isEditing());
        // While an editor is open, Delete edits its text and must not ask for the row to be
        // deleted. Only after Escape does the same key, sent to the list, broadcast the command.
        pressKey(f.focus(), Qt::Key_Delete);   // the editor's own Delete
        EXPECT_TRUE(f.log.seen.empty());
        pressKey(f.focus(), Qt::Key_Escape);
        pressKey(&f.h.list, Qt::Key_Delete);
        EXPECT_EQ(f.log.seen, std::vector<std::string>{"delete"});
    }
}

TEST(EditListKeys, SelectionByKeysAndClicks) {
    // Collects the selected rows in ascending order. A row that is merely current does not count:
    // after the plain click at the end the result is empty although row 1 is current.
    auto selected = [](CEditListControl& list) {
        std::vector<int> rows;
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.isRowInSelection(r)) rows.push_back(r);
        return rows;
    };
    // The centre of a row in the viewport's coordinates.
    auto rowCentre = [](CEditListControl& list, int row) {
        CRect r;
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        // The item rectangle is in the coordinates of the list widget, while mouse events of a
        // scroll area go to its viewport, so the point is mapped from one to the other.
        QWidget* viewport = static_cast<QAbstractScrollArea*>(list.GetQWidget())->viewport();
        const QPoint p = viewport->mapFrom(list.GetQWidget(), QPoint(20, r.CenterPoint().y));
        return CPoint(p.x(), p.y());
    };
    {
        KeyFixture f;
        pressKey(&f.h.list, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(selected(f.h.list), (std::vector<int>{0, 1, 2}));
        pressKey(&f.h.list, Qt::Key_Right);   // a plain key drops the selection
        EXPECT_TRUE(selected(f.h.list).empty());
    }
    {
        KeyFixture f;
        f.h.list.place(0, 0);
        // Extending from row 0 takes in the starting row as well as the one reached.
        pressKey(&f.h.list, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(selected(f.h.list), (std::vector<int>{0, 1}));
    }
    {
        KeyFixture f;
        f.h.list.place(0, 0);
        QWidget* viewport = static_cast<QAbstractScrollArea*>(f.h.list.GetQWidget())->viewport();
        const CPoint p2 = rowCentre(f.h.list, 2);
        // The current row 0 was not selected before; the first Ctrl+click takes it along, giving
        // rows 0 and 2.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, QPoint(p2.x, p2.y));
        EXPECT_EQ(selected(f.h.list), (std::vector<int>{0, 2}));
        // Ctrl+click on the current row takes it out of the current position
        f.h.list.place(1, 0);
        const CPoint p1 = rowCentre(f.h.list, 1);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, QPoint(p1.x, p1.y));
        EXPECT_EQ(f.h.list.getCurrentRow(), -1);
        EXPECT_EQ(selected(f.h.list), (std::vector<int>{0, 1, 2}));
        // A plain click makes the cell current and opens its editor
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(p1.x > 10 ? 10 : p1.x, p1.y));
        EXPECT_TRUE(selected(f.h.list).empty());
        EXPECT_EQ(f.h.list.getCurrentRow(), 1);
        EXPECT_TRUE(f.h.list.isEditing());
    }
}

TEST(EditListSort, ComparisonsByColumnKind) {
    struct Case {
        const char* name;
        int type;
        int presentation;   // -1: none
        std::vector<const char16_t*> texts;
        std::vector<std::string> ascending;
    };
    // The texts are chosen so that a wrong kind of comparison shows. As plain text "10" would come
    // before "9", binary "100" before "11", and "1F" before "A". An empty number sorts first, and
    // "x" among the signed numbers takes the place of 0, between -5 and 3. "2 b", "2 a" and "2 c"
    // all count as 2 and keep the order in which they were added.
    const Case cases[] = {
        {"texts without case", kColAscii, -1, {u"beta", u"Alpha", u"gamma", u"DELTA"}, {"Alpha", "beta", "DELTA", "gamma"}},
        {"decimal numbers", kColUNum, e_JQVDec, {u"10", u"9", u"", u"100"}, {"", "9", "10", "100"}},
        {"hexadecimal presentation", kColUNum, e_JQVHex, {u"0A", u"09", u"FF", u"1"}, {"1", "09", "0A", "FF"}},
        {"binary presentation", kColUNum, e_JQVBin, {u"11", u"1", u"100", u"0"}, {"0", "1", "11", "100"}},
        {"signed numbers", kColSNum, -1, {u"-5", u"3", u"-10", u"x"}, {"-10", "-5", "x", "3"}},
        {"byte strings in hexadecimal", kColPdu, -1, {u"1F", u"A", u"02"}, {"02", "A", "1F"}},
        {"equal keys keep their order", kColUNum, e_JQVDec, {u"2 b", u"1", u"2 a", u"2 c"}, {"1", "2 b", "2 a", "2 c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        ListHost<> h;
        setListColumInfo(u"TEST_SORT", u"");   // the direction the case before turned is not this one's
        h.list.init(&m.manager, u"TEST_SORT", 3);
        h.list.addColumn(column(1, c.type, u"Key"));
        h.list.finishColumnSetup();
        // Possible only after finishColumnSetup, which creates the editor. The cast is valid
        // because a presentation is given only in cases with an unsigned column, whose editor has
        // this class. The sort reads the texts in the presentation set here.
        if (c.presentation >= 0) static_cast<CJQVEditUNumRadix*>(h.list.getColumnData(0)->editor)->SetValuePresentation(c.presentation);
        for (auto* t : c.texts) {
            CStringArray texts;
            texts.Add(t);
            h.list.addTextRow(nullptr, 1, texts, true);
        }
        h.list.setCurrentRow(0);
        // The row's record identifies it across the sort, since its index changes: "beta" starts
        // at row 0 and ends at row 1.
        CLineItemData* current = h.list.getLineData(0);
        // With false the list is sorted in its present direction; with true, as below, the
        // direction is turned first.
        h.list.sortByColumn(0, false);   // a list opens ascending
        EXPECT_EQ(columnTexts(h.list, 0), c.ascending);
        for (int r = 0; r < h.list.GetItemCount(); ++r)
            if (h.list.getLineData(r) == current) EXPECT_EQ(h.list.getCurrentRow(), r);
        h.list.sortByColumn(0, true);   // the header click turns it
        std::vector<std::string> descending = columnTexts(h.list, 0);
        // Only the end is compared. Equal keys need not come out as the exact reverse, but the
        // smallest key is unique in every case and must be last.
        EXPECT_EQ(descending.back(), c.ascending.front());
    }
}

TEST(EditListSort, PduPositionsByByteThenCharacters) {
    // In each pair the first text sorts before the second. The byte number decides first and as a
    // number, so [9] comes before [10]. Within a byte, "|" sorts before "-", the reverse of their
    // character codes, and a text that is the beginning of the other comes first. A text without a
    // byte number precedes them all.
    const std::vector<std::pair<const char16_t*, const char16_t*>> less = {
        {u"[0] |--", u"[1] -||"},
        {u"[2] ||-", u"[2] |-|"},
        {u"[2] --", u"[2] --|"},
        {u"-?-", u"[1]"},
        {u"[9]", u"[10]"},
    };
    for (auto [a, b] : less) {
        // Tested in both directions, because a sort needs a comparison whose sign turns when its
        // arguments are swapped.
        EXPECT_LT(comparePduPositionTexts(a, b), 0) << u8(a) << " < " << u8(b);
        EXPECT_GT(comparePduPositionTexts(b, a), 0);
    }
    EXPECT_EQ(comparePduPositionTexts(u"[3] |", u"[3] |"), 0);
}

TEST(EditListDrawing, ColoursFollowTheRules) {
    KeyFixture f;
    OmxDtcPtr other = f.m.addDtc(u"Other", 9);   // inserted: a row of its own, state 1
    // The new DTC has already been given row 3 by the insert notification. That row is removed and
    // added again with state 2, so the locked row is again number 3.
    f.h.list.deleteRow(f.h.list.GetItemCount() - 1, false);
    f.h.list.setRowForObject(other.get(), 2, nullptr, true);
    const int locked = 3;
    f.h.list.place(0, 0);
    COLORREF back, text;
    // The colours by precedence: the current cell takes the selection colour, a free cell is
    // white, a cell in a locked row is light grey with black text, and the current cell in a
    // locked row is dark grey with white text.
    f.h.list.cellColours(0, 0, back, text);
    EXPECT_EQ(back, f.h.list.getSelectionColour());
    f.h.list.cellColours(1, 0, back, text);
    EXPECT_EQ(back, 0xFFFFFFu);
    f.h.list.cellColours(locked, 0, back, text);
    EXPECT_EQ(back, 0xE0E0E0u);
    EXPECT_EQ(text, 0u);
    f.h.list.place(locked, 0);
    f.h.list.cellColours(locked, 0, back, text);
    EXPECT_EQ(back, 0x808080u);
    EXPECT_EQ(text, 0xFFFFFFu);
    // The set holds the first number of column(), so 2 means the column at index 1. This greys a
    // single cell while the rest of row 1 stays free.
    f.h.list.getLineData(1)->lockedColumns.insert(2);
    f.h.list.cellColours(1, 1, back, text);
    EXPECT_EQ(back, 0xE0E0E0u);
    f.h.list.setReadOnly(true);
    // The same cell was white above; read-only greys it without any lock of its own.
    f.h.list.cellColours(1, 0, back, text);
    EXPECT_EQ(back, 0xE0E0E0u);
    f.h.list.setReadOnly(false);

    // The focus timer: focused colours while the list has the focus, plain ones when it leaves.
    f.h.list.place(0, 0);
    f.h.list.SetFocus();
    // The colour changes when the timer fires, not at once with the focus, so events have to be
    // processed for a while before checking.
    kelmot::test::pump(300);
    EXPECT_EQ(f.h.list.getSelectionColour(), CEditListControl::kFocusedSelection);
    // Declared after the fixture, so it is destroyed before the host window that is its parent.
    CEdit elsewhere;
    elsewhere.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 362, 100, 385), &f.h.host, 77);
    pressKey(&f.h.list, Qt::Key_Return);
    ASSERT_TRUE(f.h.list.isEditing());
    f.h.list.getColumnData(0)->editor->SetWindowText(u"Left");
    // Moving the focus to a window outside the list ends the edit with a commit, so "Left" reaches
    // the cell without Enter.
    elsewhere.SetFocus();
    kelmot::test::pump(300);
    EXPECT_EQ(f.h.list.getSelectionColour(), CEditListControl::kUnfocusedSelection);
    EXPECT_FALSE(f.h.list.isEditing());
    EXPECT_EQ(u8(f.h.list.GetItemText(0, 0)), "Left");

    // What the user sees: the locked row grey; rows one font height plus 7 pixels high.
    f.h.list.place(1, 0);
    const std::string png = kelmot::test::captureWindow(&f.h.host, "lists_drawing.png");
    ASSERT_FALSE(png.empty());
    CRect rowRect;
    f.h.list.GetItemRect(locked, &rowRect, LVIR_BOUNDS);
    QWidget* viewport = static_cast<QAbstractScrollArea*>(f.h.list.GetQWidget())->viewport();
    QImage vp = viewport->grab().toImage();
    // The image shows the viewport only, so the point is mapped from the list's coordinates before
    // its pixel is read.
    const QPoint inRow = viewport->mapFrom(f.h.list.GetQWidget(), QPoint(60, rowRect.CenterPoint().y));
    EXPECT_EQ(vp.pixelColor(inRow), QColor(0xE0, 0xE0, 0xE0));
    LOGFONT lf{};
    f.h.list.getListFont()->GetLogFont(&lf);
    // The font height may be negative, which in a LOGFONT means character height, hence the
    // absolute value: -13 gives rows of 20 pixels. A height of 0 stands for a default size and
    // leaves nothing to compare with.
    if (lf.lfHeight != 0) EXPECT_EQ(rowRect.Height(), std::abs(lf.lfHeight) + 7);
}
