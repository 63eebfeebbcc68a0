// The editable list's rows, records and database notifications.
#include "list_fixture.h"

#include "hub/DbView.h"

using namespace liststest;

namespace {

// Which rows the name column's rule was asked for, in order.
std::vector<std::string> g_filled;
// Called when the list fills a name cell, it appends one entry per call, "-" for a row without an
// element. The log therefore shows how often and in which order rows were refilled. It is global
// to these tests, so clear it right before the change to be measured.
CString recordFill(CCallBackInfos* infos) {
    g_filled.push_back(infos->line && infos->line->object ? orvadb::toUtf8(infos->line->object->getShortName()) : "-");
    return CString();
}

// A second view on the list's manager. It notes the short name of each element broadcast as
// selected, or "null" when the broadcast carries none.
struct SelectionLog : DbView {
    std::vector<std::string> seen;
    void onListSelection(ODBObject* o) override { seen.push_back(o ? orvadb::toUtf8(o->getShortName()) : "null"); }
};

// Keep the order: init, then the columns, then finishColumnSetup, because rows are refused until
// the columns are finished. The layout is cleared first so that nothing kept under this name
// carries over between tests. Only the first column has the recording rule, so one refill of a row
// logs one entry, not three.
void setUpDtcList(CEditListControl& list, DbManager* manager, DbObjectClass rowClass = 100) {
    clearLayout(u"TEST_DTC_LIST");
    list.init(manager, u"TEST_DTC_LIST", rowClass);
    ColumnDescriptor d = column(1, kColShortName, u"Name");
    d.cellCallback = recordFill;
    list.addColumn(d);
    list.addColumn(column(2, kColUNum, u"Code"));
    list.addColumn(column(3, kColAscii, u"Text"));
    list.finishColumnSetup();
}

}  // namespace

TEST(EditListRows, RowsNeedTheFinishedColumnsAndHoldTheirElement) {
    // The model is declared before the list and so destroyed after it. The list's destructor still
    // sets flags on the manager and unregisters there, which needs a living manager.
    Model m;
    ListHost<> h;
    OmxDtcPtr dtc = m.addDtc(u"D1", 1);
    h.list.init(&m.manager, u"TEST_EARLY", 100);
    h.list.addColumn(column(1, kColAscii, u"Name"));
    // Counted while the test already holds its own reference, so any difference later is the
    // list's.
    const uint32_t before = dtc->getRefCount();
    // Before finishColumnSetup both ways of adding a row return -1. The refused call also keeps no
    // reference, or the count below would be before + 2.
    EXPECT_EQ(h.list.setRowForObject(dtc.get(), 1), -1);
    CStringArray texts;
    EXPECT_EQ(h.list.addTextRow(nullptr, 1, texts), -1);
    h.list.finishColumnSetup();
    EXPECT_EQ(h.list.setRowForObject(dtc.get(), 1), 0);
    EXPECT_EQ(dtc->getRefCount(), before + 1);
    EXPECT_EQ(h.list.getCurrentRow(), 0);
    EXPECT_EQ(h.list.getRowObject(0).get(), dtc.get());
    // An index past the end or below zero gives an empty pointer, not an error.
    EXPECT_FALSE(h.list.getRowObject(1));
    EXPECT_FALSE(h.list.getRowObject(-1));
    // Deleting the row gives back its one reference, and with no row left the current row falls
    // back to -1.
    h.list.deleteRow(0, false);
    EXPECT_EQ(dtc->getRefCount(), before);
    EXPECT_EQ(h.list.getCurrentRow(), -1);
}

TEST(EditListRows, StateTwoLocksTheRowAndTheFirstEditableCellSkipsIt) {
    Model m;
    OmxDtcPtr foreign = m.addDtc(u"Foreign", 1);
    OmxDtcPtr own = m.addDtc(u"Own", 2);
    ListHost<> h;
    h.list.init(&m.manager, u"TEST_STATE", 100);
    // The fixed column comes first, so the first editable cell of a free row is in column 1, not
    // 0.
    h.list.addColumn(column(1, kColAscii, u"Fixed", true));
    h.list.addColumn(column(2, kColAscii, u"Name"));
    h.list.finishColumnSetup();
    h.list.setRowForObject(foreign.get(), 2);
    EXPECT_TRUE(h.list.getLineData(0)->locked);
    EXPECT_EQ(h.list.getCurrentRow(), -1);   // no editable row yet
    // Row 0 is locked by its state 2, so the first row with state 1 takes the current position:
    // row 1, column 1.
    h.list.setRowForObject(own.get(), 1, nullptr, true);
    EXPECT_EQ(h.list.getCurrentRow(), 1);
    EXPECT_EQ(h.list.getCurrentColumn(), 1);
    COLORREF back, text;
    // Column 1 is editable in itself; the grey here comes from the lock on the row.
    h.list.cellColours(0, 1, back, text);
    EXPECT_EQ(back, 0xE0E0E0u);
}

TEST(EditListRows, ShortTextArraysLeaveTheOtherCellsEmpty) {
    Model m;
    ListHost<> h;
    h.list.init(&m.manager, u"TEST_TEXTROWS", 3);
    for (int i = 0; i < 4; ++i) h.list.addColumn(column(i, kColAscii, u"C"));
    h.list.finishColumnSetup();
    struct Case { std::vector<const char16_t*> texts; std::vector<std::string> expected; };
    // Arrays of zero, one and four texts for four columns. The trailing blanks of the second case
    // must survive.
    const Case cases[] = {
        {{}, {"", "", "", ""}},
        {{u"SN   "}, {"SN   ", "", "", ""}},
        {{u"a", u"b", u"c", u"d"}, {"a", "b", "c", "d"}},
    };
    int row = 0;
    for (const Case& c : cases) {
        CStringArray texts;
        for (auto* t : c.texts) texts.Add(t);
        // All cases share one list, so the returned index has to grow with the counter: 0, 1, 2.
        ASSERT_EQ(h.list.addTextRow(nullptr, 1, texts, true), row);
        for (int col = 0; col < 4; ++col) EXPECT_EQ(u8(h.list.GetItemText(row, col)), c.expected[static_cast<size_t>(col)]) << row;
        ++row;
    }
}

TEST(EditListRows, SelectionAndHiddenColumns) {
    Model m;
    ListHost<> h;
    setUpDtcList(h.list, &m.manager);
    // Six turns, so that rows 2 to 5 used below exist.
    for (int i = 0; i < 6; ++i) h.list.setRowForObject(m.addDtc(u"D", static_cast<uint32_t>(i)).get(), 1, nullptr, true);
    h.list.setCurrentRow(4);
    CArray<int> rows;
    // With nothing toggled, the current row alone counts as the selection.
    h.list.getSelectedRows(rows);
    ASSERT_EQ(rows.GetSize(), 1);
    EXPECT_EQ(rows[0], 4);
    h.list.clearCellSelection();
    h.list.setCurrentRow(3);
    h.list.toggleRowSelection(2);
    h.list.toggleRowSelection(5);
    // The array still holds the 4 from the first call and is replaced, not extended. The current
    // row 3 joins the toggled 2 and 5, and the result runs from the highest index down, so a
    // caller can delete in that order without shifting the rows still to come.
    h.list.getSelectedRows(rows);
    ASSERT_EQ(rows.GetSize(), 3);
    EXPECT_EQ(rows[0], 5);
    EXPECT_EQ(rows[1], 3);
    EXPECT_EQ(rows[2], 2);
    EXPECT_EQ(h.list.hasSelection(), 3);

    // Hiding sets the width to 0. The argument is the position in the header, not the first number
    // of column(): the column made with 9 below is addressed as 1.
    h.list.setColumnHidden(2, true);
    EXPECT_EQ(h.list.GetColumnWidth(2), 0);
    h.list.setColumnHidden(2, false);
    EXPECT_EQ(h.list.GetColumnWidth(2), 85);
    ColumnDescriptor hidden = column(9, kColAscii, u"Hidden");
    hidden.hidden = true;
    ListHost<> h2;
    clearLayout(u"TEST_HIDDEN_COL");
    h2.list.init(&m.manager, u"TEST_HIDDEN_COL", 100);
    h2.list.addColumn(column(1, kColAscii, u"A"));
    h2.list.addColumn(hidden);
    h2.list.finishColumnSetup();
    // Hidden by its descriptor, the column starts with width 0 and is 50 wide when first shown.
    EXPECT_EQ(h2.list.GetColumnWidth(1), 0);
    h2.list.setColumnHidden(1, false);
    EXPECT_EQ(h2.list.GetColumnWidth(1), 50);
    h2.list.setColumnHidden(7, false);   // beyond the header: ignored
}

// One table over the notifications the list follows.
TEST(EditListNotifications, FollowsTheDatabase) {
    struct Case {
        const char* name;
        DbObjectClass rowClass;
        std::function<void(Model&, OmxDtcPtr&)> change;
        std::vector<std::string> rowsAfter;     // short names of the rows' elements
        std::vector<std::string> filled;        // refills of the name column
    };
    // A change refills the row when it happens in the element itself or up to two levels below it.
    // A special data in a group of the DTC logs "A"; the same inside a nested group, one level
    // deeper, logs nothing.
    const Case cases[] = {
        {"changed row element", 100, [](Model&, OmxDtcPtr& d) { d->setTroubleCode(7); }, {"A", "B"}, {"A"}},
        {"changed child", 100, [](Model&, OmxDtcPtr& d) { d->getOrCreateText()->setContent(u"x"); }, {"A", "B"}, {"A"}},
        {"changed grandchild", 100,
         [](Model&, OmxDtcPtr& d) {
             // Building the structure can refill the row by itself, so the log is cleared after
             // each step and only setContent is measured.
             OmxSdgPtr sdg = d->appendSdgs();
             g_filled.clear();
             OmxSdPtr sd(sdg->appendSpecialDatas(155).object());
             g_filled.clear();
             sd->setContent(u"deep");
         },
         {"A", "B"}, {"A"}},
        {"changed three levels down", 100,
         [](Model&, OmxDtcPtr& d) {
             OmxSdgPtr outer = d->appendSdgs();
             OmxSdgPtr inner(outer->appendSpecialDatas(154).object());
             OmxSdPtr sd(inner->appendSpecialDatas(155).object());
             g_filled.clear();
             sd->setContent(u"deeper");
         },
         {"A", "B"}, {}},
        {"changed unrelated", 100, [](Model& m, OmxDtcPtr&) { m.dtcDop->setIsVisible(true); }, {"A", "B"}, {}},
        // A rename elsewhere comes as its own event and refills the row with the new name.
        {"renamed row element", 100, [](Model&, OmxDtcPtr& d) { d->setShortName(u"Z"); }, {"Z", "B"}, {"Z"}},
        // Inserted with its default name, then named and given its trouble code: each refills the row.
        {"inserted", 100, [](Model& m, OmxDtcPtr&) { m.addDtc(u"C", 3); }, {"A", "B", "C"}, {"Dtc_3", "C", "C"}},
        {"deleted, two adjacent rows", 100,
         [](Model& m, OmxDtcPtr& d) { m.dtcDop->getDtcs()->removeDtcs(d.get()); }, {"B"}, {}},
        {"deleted under a marker row class", 1234,
         [](Model& m, OmxDtcPtr& d) { m.dtcDop->getDtcs()->removeDtcs(d.get()); }, {"B"}, {}},
    };
    // Each case gets a fresh model and list, so no rows or elements leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        OmxDtcPtr a = m.addDtc(u"A", 1);
        OmxDtcPtr b = m.addDtc(u"B", 2);
        ListHost<> h;
        setUpDtcList(h.list, &m.manager, c.rowClass);
        h.list.setRowForObject(a.get(), 1, nullptr, true);
        // The case name steers the setup: names that begin with "deleted" get a second row for A.
        // Keep that prefix when adding or renaming a deletion case.
        if (std::string(c.name).rfind("deleted", 0) == 0) h.list.setRowForObject(a.get(), 1, nullptr, true);
        h.list.setRowForObject(b.get(), 1, nullptr, true);
        if (std::string(c.name).rfind("deleted", 0) == 0) {
            // the second row of A next to the first
            ASSERT_TRUE(h.list.swapRows(1, 2));
            // The rows go from A, A, B to A, B, A and back to A, A, B. Adjacent rows are the hard
            // case for a deletion: once row 0 is gone the second A moves up to index 0, and a loop
            // that simply steps on would miss it.
            ASSERT_TRUE(h.list.swapRows(1, 2));
        }
        // Adding the rows fills their cells too, so the log is cleared last.
        g_filled.clear();
        c.change(m, a);
        std::vector<std::string> names;
        // Names are read from the elements, not from the cells, so each remaining row must have an
        // element.
        for (int r = 0; r < h.list.GetItemCount(); ++r) names.push_back(orvadb::toUtf8(h.list.getRowObject(r)->getShortName()));
        EXPECT_EQ(names, c.rowsAfter);
        EXPECT_EQ(g_filled, c.filled);
    }
}

TEST(EditListNotifications, InsertedRowBecomesCurrentAndIsBroadcast) {
    Model m;
    OmxDtcPtr a = m.addDtc(u"A", 1);
    ListHost<> h;
    setUpDtcList(h.list, &m.manager);
    SelectionLog log;
    log.setDbManager(&m.manager);
    h.list.setRowForObject(a.get(), 1, nullptr, true);
    // Appended directly, without the naming and trouble code that addDtc sets afterwards, so a
    // single insertion reaches the list. The log was listening before row A was added too, yet it
    // holds one entry in the end.
    OmxDtcPtr added = m.dtcDop->getDtcs()->appendDtcs();
    EXPECT_EQ(h.list.getCurrentRow(), 1);
    EXPECT_EQ(h.list.getRowObject(1).get(), added.object());
    ASSERT_EQ(log.seen.size(), 1u);
}

TEST(EditListNotifications, DestructionResetsTheManagerFlagsAndUnregisters) {
    Model m;
    // Both flags start as false, so the true values below show that the list sets them and does
    // not put earlier values back.
    m.manager.setNewDeleteEnabled(false);
    m.manager.setListEditFlag(false);
    {
        ListHost<> h;
        setUpDtcList(h.list, &m.manager);
        EXPECT_TRUE(m.manager.isRegistered(&h.list));
    }
    EXPECT_TRUE(m.manager.isNewDeleteEnabled());
    EXPECT_TRUE(m.manager.getListEditFlag());
    // The list was the only view; nothing else in the model registers one.
    EXPECT_EQ(m.manager.getViewCount(), 0u);
}
