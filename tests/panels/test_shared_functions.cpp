// The functions every panel shares: navigation-path names, row moves, new element names and the
// replaceable selectors.
#include "panel_fixture.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelSelectors.h"

using namespace panelstest;

// Checks the helpers the panels share, from plain text functions up to moves that change a model
// and a list together. The path and name cases are pure calls, while the selector case installs a
// callback in state that outlives the test and has to clear it again. The row moves run on a list
// whose rows mirror the parameters of one request: moveSelectedRows changes the model through the
// two callbacks it is given, and the tests then compare the order in the model with the order of
// the rows.
TEST(NameAfterPathMarker, ParsesTheNameOrGivesNone) {
    struct Case {
        const char16_t* path;
        const char16_t* marker;
        // Characters to pass over between the marker and the name. With "Segment" and 2 the "::"
        // is dropped, so "<Segment::S1>" gives "S1"; a marker that already ends in "::" takes 0.
        int skip;
        // Matters only when the marker is not found: "<Other::S1>" then gives "Other::S1" instead
        // of nothing. A null or empty path gives an empty name even so.
        bool fallback;
        const char* name;
    } cases[] = {
        {nullptr, u"Dtc::", 0, true, ""},
        {u"<DtcDop::D><Dtc::P0100><x>", u"Dtc::", 0, false, "P0100"},
        {u"<Datablock::B><Segment::S1>", u"Segment", 2, false, "S1"},
        {u"<Other::S1>", u"Segment", 2, false, ""},
        {u"<Other::S1>", u"Segment", 2, true, "Other::S1"},
        {u"<Dtc::P0100", u"Dtc::", 0, false, ""},
        {u"<Dtc::>", u"Dtc::", 0, false, ""},
        {u"<Dtc::A><Dtc::B>", u"Dtc::", 0, false, "A"},
        {u"", u"Dtc::", 0, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(u8(nameAfterPathMarker(c.path, c.marker, c.skip, c.fallback)), c.name)
            << (c.path ? u8(CString(c.path)) : "null") << " fallback " << c.fallback;
}

TEST(MakeNewElementName, DropsTheModelPrefix) {
    EXPECT_EQ(u8(makeNewElementName(382)), "<new FunctionNode>");
    EXPECT_EQ(u8(makeNewElementName(23)), "<new DiagLayerContainer>");
}

TEST(PanelSelectors, AnswerNothingChosenUntilInstalled) {
    OmxRequestPtr request;
    // Relies on no selector being installed, so a test that installs one has to remove it.
    EXPECT_FALSE(callSelectRequest(nullptr, request, nullptr));
    CString name = u"kept";
    OmxDtcPtr dtc;
    EXPECT_FALSE(callSelectDtc(nullptr, dtc, name, nullptr));
    EXPECT_EQ(u8(name), "kept");
    int asked = 0;
    panelSelectors().selectDtc = [&](ODBObject*, OmxDtcPtr&, CString& n, DbManager*) {
        ++asked;
        n = u"chosen";
        return true;
    };
    EXPECT_TRUE(callSelectDtc(nullptr, dtc, name, nullptr));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(u8(name), "chosen");
    // The lambda holds a reference to the local counter, so leaving it installed would let a later
    // call write to a variable that is gone.
    panelSelectors().selectDtc = nullptr;
}

namespace {

struct RowMoves : PanelHost {
    CEditListControl list;
    OmxRequestPtr request;
    void SetUp() override {
        PanelHost::SetUp();
        request = variant->appendRequests();
        for (const char16_t* n : {u"P0", u"P1", u"P2", u"P3", u"P4"}) request->appendParams()->setShortName(n);
        db()->commit(true);
        ASSERT_TRUE(list.SubclassDlgItem(IDC_HOST_LIST, &host));
        list.init(&manager, u"TEST_ROW_MOVES", 16);
        ColumnDescriptor d;
        d.columnId = 1;
        d.type = kColShortName;
        d.title = u"ShortName";
        list.addColumn(d);
        list.finishColumnSetup();
        // Rows are added in model order, so row i starts out showing parameter i.
        for (uint32_t i = 0; i < request->getParamsCount(); ++i) list.setRowForObject(request->getParams(i).object(), 0, nullptr, true);
    }
    void TearDown() override {
        // Let go before the base class tears down, so that no model pointer is held past that
        // point.
        request = OmxRequestPtr();
        PanelHost::TearDown();
    }
    // Cuts the leading "P" from each name: P0, P2, P1, P3, P4 reads "02134".
    std::string modelOrder() const {
        std::string s;
        for (uint32_t i = 0; i < request->getParamsCount(); ++i) s += u8(request->getParams(i)->getShortName()).substr(1);
        return s;
    }
    // Asks the objects behind the rows, not the cell texts, so it shows which parameter each row
    // stands for.
    std::string rowOrder() {
        std::string s;
        for (int r = 0; r < list.GetItemCount(); ++r) s += u8(list.getRowObject(r)->getShortName()).substr(1);
        return s;
    }
    // Gives row numbers, not parameter names: "34" means the last two rows, whatever they hold.
    std::string selection() {
        std::string s;
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.isRowInSelection(r)) s += std::to_string(r);
        return s;
    }
};

}  // namespace

// A group moves as a block or not at all. Rows 2 and 3 moved down pass P4, giving "01423" with
// rows 3 and 4 selected and the current row gone from 2 to 3. With rows 0 and 2 moved up, row 0
// has no room, so row 2 stays as well.
TEST_F(RowMoves, SelectedRowsMoveOncePerStepAndStaySelected) {
    struct Case {
        const char* name;
        std::vector<int> rows;   // the first one is current
        int step;
        const char* order;       // afterwards, model and rows alike
        const char* selected;    // rows selected afterwards (one row: none besides the current)
        int current;
    } cases[] = {
        {"one row down", {1}, 1, "02134", "", 2},
        {"one row up", {1}, -1, "10234", "", 0},
        {"first row up", {0}, -1, "01234", "", 0},
        {"last row down", {4}, 1, "01234", "", 4},
        {"two rows down", {2, 3}, 1, "01423", "34", 3},
        {"two rows up", {2, 3}, -1, "02314", "12", 2},
        {"blocked at the end", {3, 4}, 1, "01234", "34", 4},
        {"blocked behind the start", {0, 2}, -1, "01234", "02", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.clearCellSelection();
        list.setCurrentRow(c.rows.front());
        for (size_t i = 1; i < c.rows.size(); ++i) list.toggleRowSelection(c.rows[i]);
        const uint32_t steps = db()->getUndoCount();
        // The result is 0 for blocked moves too, so being blocked does not count as an error.
        EXPECT_EQ(moveSelectedRows(list, c.step, [&](uint32_t i) { return request->moveParamsUp(i); },
                                   [&](uint32_t i) { return request->moveParamsDown(i); }),
                  0);
        db()->commit(true);
        EXPECT_EQ(modelOrder(), c.order);
        EXPECT_EQ(rowOrder(), c.order);
        if (c.rows.size() > 1) EXPECT_EQ(selection(), c.selected);
        EXPECT_EQ(list.getCurrentRow(), c.current);
        // put the model back for the next case
        if (db()->getUndoCount() > steps) db()->undo();
        // The count is checked before each undo because a blocked move leaves no step, and undoing
        // then would take away the parameters made in SetUp. The second check covers a move that
        // left two steps.
        if (db()->getUndoCount() > steps) db()->undo();
        // The undo is not announced to the list here, so its rows are rebuilt from the model.
        list.deleteAllRows();
        for (uint32_t i = 0; i < request->getParamsCount(); ++i) list.setRowForObject(request->getParams(i).object(), 0, nullptr, true);
        ASSERT_EQ(modelOrder(), "01234");
    }
}

TEST_F(RowMoves, ReadOnlyListsDoNotMove) {
    list.setCurrentRow(1);
    list.setReadOnly(true);
    int calls = 0;
    // The callbacks only count, so a single call in either direction would show.
    moveSelectedRows(list, 1, [&](uint32_t) { return ++calls; }, [&](uint32_t) { return ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(modelOrder(), "01234");
}
