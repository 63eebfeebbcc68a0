// The datablock page: the filter kind's locks and the clearing of the unused bound only when
// the user picks another kind, navigation to the tabs, filter moves, New and Delete per grid,
// and the real file's datablock as a user sees it.
#include <functional>

#include "dialogs/flash/DatablockDialog.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "flash_fixture.h"
#include "panels/DatablockPanels.h"
#include "panels/FlashDataPanels.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/odx/odx_export.h"
#include "tests/support/list_rows.h"
#include "tests/support/strict_reader.h"
#include "tests/support/test_paths.h"

using namespace flashtest;

namespace datablocktests {

// Counts the change notifications of one object that reach a registered view.
struct ChangeCounter : DbView {
    // Compared by address; while it is null no notification is counted, because the object has to
    // be non-null as well.
    ODBObject* watched = nullptr;
    int seen = 0;
    void onObjectChanged(ODBObject* object) override {
        if (object && object == watched) ++seen;
    }
    // Runs in this destructor, while the overrides of this class are still in force; in the base
    // destructor they no longer would be.
    ~ChangeCounter() override { destroyView(); }
};

}  // namespace datablocktests

using namespace datablocktests;

// Two ways lead to a page here: openOnFilters() builds a small datablock and opens it, while the
// tests on the real file import it first and then look for their datablock with realDatablock().
struct DatablockPage : FlashPageFixture {
    OmxDatablockPtr datablock;
    CDatablockDialog* page = nullptr;

    // Filters "A" (ADDRDEF-FILTER), "S" (SIZEDEF-FILTER) and "P" (no kind), each with a start, an
    // end and a size; the start tells them apart.
    void openOnFilters() {
        makeEcuMem();
        datablock = ecuMem->getMem()->appendDatablocks();
        datablock->setShortName(u"DB");
        // Runs parallel to starts: 1 is ADDRDEF-FILTER, 2 is SIZEDEF-FILTER, and 0 marks the
        // filter that gets no kind.
        const int32_t kinds[] = {1, 2, 0};
        const char16_t* starts[] = {u"A", u"5", u"0"};
        for (int i = 0; i < 3; ++i) {
            // A filter with a kind is appended with 0 and then receives its kind from
            // setKindValue; the one without a kind is appended with 135 and left as it is.
            OmxFilterPtr filter = datablock->appendFilters(kinds[i] ? 0 : 135);
            if (kinds[i]) orvadb::setKindValue(filter.object(), "Filter", kinds[i]);
            filter->setFilterStart(starts[i]);
            // End and size are set on every filter, also where its kind does not use one of them,
            // so a test can see whether the unused bound survives or is cleared.
            filter->setFilterEnd(u"FF");
            filter->setFilterSize(7);
        }
        // Committed before the page opens, so a pending change found afterwards comes from the
        // page and not from this set-up.
        db()->commit(true);
        page = open<CDatablockDialog>(112, datablock.object());
        ASSERT_NE(page, nullptr);
    }
    // Finds a filter by its start text in column 0 and returns -1 when there is none; the start
    // serves as the key because it differs between the three filters.
    int rowOf(const char* start) {
        for (int r = 0; r < page->m_filters.GetItemCount(); ++r)
            if (u8(page->m_filters.GetItemText(r, 0)) == start) return r;
        return -1;
    }
    OmxFilterPtr filterAt(int row) { return OmxFilterPtr(page->m_filters.getRowObject(row).get()); }
    // The datablock "shrubb" of the real flash file, once it is imported.
    OmxDatablockPtr realDatablock() {
        // An entry without a memory is passed over by the declaration in the condition. An empty
        // handle comes back when nothing matches, so callers assert on the result.
        for (uint32_t f = 0; f < root()->getFlashsCount(); ++f)
            for (uint32_t e = 0; e < root()->getFlashs(f)->getEcuMemsCount(); ++e)
                if (OmxMemPtr mem = root()->getFlashs(f)->getEcuMems(e)->getMem())
                    if (OmxDatablockPtr found = mem->findDatablocks(u"shrubb")) return found;
        return OmxDatablockPtr();
    }
};

TEST_F(DatablockPage, FilterKindLocksItsUnusedBoundAndShowingWritesNothing) {
    openOnFilters();
    EXPECT_FALSE(db()->hasPendingChanges());
    const struct {
        const char* start;
        bool sizeLocked, endLocked;
    } cases[] = {{"A", true, false}, {"5", false, true}, {"0", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const int row = rowOf(c.start);
        ASSERT_GE(row, 0);
        // Column 2 holds the size and column 3 the end. An ADDRDEF filter locks the size, a
        // SIZEDEF filter locks the end, and a filter without a kind locks neither.
        EXPECT_EQ(page->m_filters.isCellLocked(2, page->m_filters.getLineData(row)), c.sizeLocked);
        EXPECT_EQ(page->m_filters.isCellLocked(3, page->m_filters.getLineData(row)), c.endLocked);
        EXPECT_EQ(filterAt(row)->getFilterSize(), 7u) << "a loaded bound stays as it is";
        EXPECT_EQ(orvadb::toUtf8(filterAt(row)->getFilterEnd()), "FF");
    }
    // The callback is called directly with a default info that carries no filter kind: it locks
    // nothing and releases two columns.
    CCallBackInfos none;
    filterTypeCellCallback(&none);
    EXPECT_EQ(none.lockColumns.GetSize(), 0);
    EXPECT_EQ(none.unlockColumns.GetSize(), 2);
    // A reload fills the grid again, which must not write the unused bounds either.
    page->onReload();
    EXPECT_FALSE(db()->hasPendingChanges());
}

TEST_F(DatablockPage, PickingAnotherKindClearsTheUnusedBoundInOneStepWithNotifications) {
    openOnFilters();
    // The expected values are those after the pick. "A" becomes SIZEDEF, so it keeps size 7 and
    // loses its end; "5" becomes ADDRDEF, so it keeps the end FF and its size drops to 0.
    const struct {
        const char* start;
        const char16_t* kind;
        uint32_t size;
        const char* end;
    } cases[] = {{"A", u"SIZEDEF-FILTER", 7, ""}, {"5", u"ADDRDEF-FILTER", 0, "FF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const int row = rowOf(c.start);
        ASSERT_GE(row, 0);
        OmxFilterPtr filter = filterAt(row);
        ChangeCounter changes;
        // Set before the registration, so the counter knows its object from the first notification
        // on.
        changes.watched = filter.object();
        manager.registerView(&changes);
        // Taken before the edit starts: exactly one more step afterwards means that the new kind
        // and the cleared bound share a step, and so a single undo brings both back.
        const uint32_t steps = undoCount();
        ASSERT_TRUE(placeCell(page->m_filters, row, 1));
        page->m_filters.startCellEdit();
        ASSERT_TRUE(pickInCell(page->m_filters, 1, c.kind));
        EXPECT_EQ(undoCount(), steps + 1);
        EXPECT_EQ(filter->getFilterSize(), c.size);
        EXPECT_EQ(orvadb::toUtf8(filter->getFilterEnd()), c.end);
        EXPECT_GT(changes.seen, 0);
        db()->undo();
        // After the undo the views are told to read the data again, so the next case works on rows
        // that show the restored filters.
        manager.notifyReload();
        EXPECT_EQ(filter->getFilterSize(), 7u);
        EXPECT_EQ(orvadb::toUtf8(filter->getFilterEnd()), "FF");
        // The counter lives for one pass only, so the manager has to let go of it before the pass
        // ends.
        manager.unregisterView(&changes);
    }
}

TEST_F(DatablockPage, NavigationShowsTheTabOfTheMarker) {
    openOnFilters();
    datablock->appendSegments()->setShortName(u"SEG");
    datablock->appendSegments()->setShortName(u"OTHER");
    db()->commit(true);
    // The page from openOnFilters() was opened before the segments existed, so a second one is
    // opened after their commit and replaces it in the member.
    page = open<CDatablockDialog>(112, datablock.object());
    ASSERT_NE(page, nullptr);
    auto* segments = dynamic_cast<CSegmentDialog*>(page->m_segmentFrame.getSubDialog());
    ASSERT_NE(segments, nullptr);
    // A Segment marker leads to tab 0 with a true result even if its name is unknown or the marker
    // is not closed; only the current row then stays where it was. A path with no further marker
    // also ends on tab 0, while a null path fails and leaves tab 1 alone.
    const struct {
        const char16_t* path;
        bool result;
        int tab;
        const char* segment;
    } cases[] = {
        {u"<Datablock::DB><Filter::1>", true, 3, nullptr},
        {u"<Datablock::DB><Segment::SEG>", true, 0, "SEG"},
        {u"<Datablock::DB><Segment::NONE>", true, 0, nullptr},
        {u"<Datablock::DB><Segment::SEG", true, 0, nullptr},
        {u"<Datablock::DB>", true, 0, nullptr},
        {nullptr, false, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? orvadb::toUtf8(c.path) : "null");
        // Every case starts on tab 1 with the row OTHER current. No path that succeeds ends on tab
        // 1, so a missing switch cannot go unnoticed, and a null segment in the table means OTHER
        // must still be current.
        page->m_tabs.SetCurSel(1);
        page->showCurrentTab();
        segments->m_list.setCurrentRow(1);
        EXPECT_EQ(page->selectSubElementByPath(c.path), c.result);
        EXPECT_EQ(page->currentTab(), c.tab);
        EXPECT_EQ(u8(segments->m_list.GetItemText(segments->m_list.getCurrentRow(), 0)), c.segment ? c.segment : "OTHER");
    }
}

TEST_F(DatablockPage, FiltersMoveByTheUpDownControlAndNewAndDeleteFollowTheFocus) {
    openOnFilters();
    page->m_tabs.SetCurSel(3);
    page->showCurrentTab();
    // The first row cannot go further up, so this move leaves the order as it is.
    page->m_filters.setCurrentRow(0);
    page->moveFilter(-1);
    EXPECT_EQ(kelmot::test::listColumn(page->m_filters, 0), (std::vector<std::string>{"A", "5", "0"}));
    // Moving row 1 up swaps "A" and "5". The current row follows the moved filter to 0, and the
    // datablock's own list changes along with the grid.
    page->m_filters.setCurrentRow(1);
    page->moveFilter(-1);
    EXPECT_EQ(kelmot::test::listColumn(page->m_filters, 0), (std::vector<std::string>{"5", "A", "0"}));
    EXPECT_EQ(page->m_filters.getCurrentRow(), 0);
    EXPECT_EQ(orvadb::toUtf8(datablock->getFilters(0)->getFilterStart()), "5");
    page->m_filters.SetFocus();
    page->onNewCommand();
    EXPECT_EQ(page->m_filters.GetItemCount(), 4);
    EXPECT_EQ(page->m_filters.getCurrentRow(), 3);
    // New has just made the added row 3 current, so this delete takes the new filter and the three
    // from the set-up remain.
    page->onDeleteCommand();
    EXPECT_EQ(datablock->getFiltersCount(), 3u);
    page->m_tabs.SetCurSel(2);
    page->showCurrentTab();
    // With tab 2 shown, New creates a security; the unchanged filter count shows that the command
    // no longer reaches the filter grid.
    page->onNewCommand();
    EXPECT_EQ(datablock->getSecuritysCount(), 1u);
    EXPECT_EQ(datablock->getFiltersCount(), 3u);
}

TEST_F(DatablockPage, RealDatablockOnItsFiltersAsAUserSeesIt) {
    if (!importTestFile("odxtools/from-tests/flash.odx-f")) GTEST_SKIP() << "flash.odx-f is not in the test data";
    OmxDatablockPtr real = realDatablock();
    ASSERT_TRUE(real);
    setTabPage(u"Datablock", 3);
    // Counted before the page opens, so that any undo step made by filling the page would show.
    const uint32_t steps = undoCount();
    page = open<CDatablockDialog>(112, real.object());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->currentTab(), 3);
    EXPECT_EQ(page->m_filters.GetItemCount(), 2);
    EXPECT_EQ(page->m_ownIdents.GetItemCount(), 1);
    EXPECT_EQ(u8(page->m_ownIdents.GetItemText(0, 5)), "blabertrash");
    EXPECT_EQ(page->m_securities.GetItemCount(), 1);
    CString type;
    page->m_type.GetWindowText(type);
    EXPECT_EQ(u8(type), "my datablock");
    EXPECT_EQ(undoCount(), steps);
    EXPECT_FALSE(db()->hasPendingChanges()) << "showing the page wrote nothing";
    EXPECT_TRUE(capture("flash_datablock_filters.png"));
    // The audience boxes stand in their group below its caption, as the reference field does in
    // its group.
    const CRect refGroup = rectInPage(page, page->GetDlgItem(IDC_DB_FLASHDATA_GROUP));
    // The distance from the top of the reference group to its field serves as the height of a
    // caption. With the group at 100 and the field at 118, each audience box would have to keep
    // clear of a band of 18.
    const int band = rectInPage(page, &page->m_flashdataRef).top - refGroup.top;
    const CRect audience = rectInPage(page, page->GetDlgItem(IDC_DB_AUDIENCE_GROUP));
    for (CWnd* box : std::initializer_list<CWnd*>{&page->m_isSupplier, &page->m_isDevelopment, &page->m_isManufacturing,
                                                  &page->m_isAftersales, &page->m_isAftermarket}) {
        SCOPED_TRACE(box->GetDlgCtrlID());
        EXPECT_TRUE(clearOfCaption(audience, rectInPage(page, box), band));
    }
}

TEST_F(DatablockPage, LogicalBlockIndexStartsHexadecimalAndStoresWhatThePresentationReads) {
    openOnFilters();
    CWnd& field = page->m_logicalBlockIndex;
    auto* edit = dynamic_cast<CJQVEditUNumRadix*>(&field);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->GetPresentationHandling());
    // The stored text is hexadecimal whatever the field shows: decimal 255 becomes FF and binary
    // 1010, which is ten, becomes A. Hexadecimal input is stored as typed, so ff stays in lower
    // case.
    const struct {
        int presentation;
        const char16_t* typed;
        const char* stored;  // hexadecimal text
    } cases[] = {{e_JQVDec, u"255", "FF"}, {e_JQVBin, u"1010", "A"}, {e_JQVHex, u"ff", "ff"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(u8(CString(c.typed)));
        // The presentation is set before the text, because it decides in which base the typed
        // digits are read.
        edit->SetValuePresentation(c.presentation);
        field.SetFocus();
        field.SetWindowText(c.typed);
        // Moving the focus to the grid makes the field lose it, which completes the entry before
        // the stored value is read.
        page->m_filters.SetFocus();
        EXPECT_EQ(orvadb::toUtf8(datablock->getLogicalBlockIndex()), c.stored);
    }
    field.SetFocus();
    field.SetWindowText(u"");
    page->m_filters.SetFocus();
    EXPECT_FALSE(datablock->hasLogicalBlockIndex()) << "an empty field removes it";
    // Shown as stored in hexadecimal, otherwise as the unsigned number in the presentation's base.
    const struct {
        int presentation;
        const char16_t* stored;
        const char* shown;
    } shownCases[] = {
        {e_JQVHex, u"ff", "ff"},
        {e_JQVDec, u"FFFFFFFF", "4294967295"},
        {e_JQVDec, u"80000000", "2147483648"},
        {e_JQVBin, u"FFFFFFFF", "11111111111111111111111111111111"},
    };
    for (const auto& c : shownCases) {
        SCOPED_TRACE(u8(CString(c.stored)));
        edit->SetValuePresentation(c.presentation);
        datablock->setLogicalBlockIndex(c.stored);
        // No reload follows, so the field has to take up the new value from the commit alone.
        db()->commit(true);
        CString shown;
        field.GetWindowText(shown);
        EXPECT_EQ(u8(shown), c.shown);
    }
}

// The real file keeps blanks around its hexadecimal texts, which mean nothing there. Clicking into
// a field and tabbing on, typing nothing, shows the value without them and changes nothing.
TEST_F(DatablockPage, TabbingThroughTheRealFieldsTypingNothingKeepsEveryValue) {
    if (!importTestFile("odxtools/from-tests/flash.odx-f")) GTEST_SKIP() << "flash.odx-f is not in the test data";
    OmxDatablockPtr real = realDatablock();
    ASSERT_TRUE(real);
    OmxTargetAddrOffsetPtr offset = real->getTargetAddrOffset();
    ASSERT_TRUE(offset);
    // Both texts are copied with their blanks before the page opens; the comparison after tabbing
    // would otherwise miss a change made while the page was filled.
    const std::string storedOffset = u8(offset->getNegativeOffset()), storedIndex = u8(real->getLogicalBlockIndex());
    page = open<CDatablockDialog>(112, real.object());
    ASSERT_NE(page, nullptr);
    auto* offsetPanel = dynamic_cast<CTargetAddrOffsetDialog*>(page->m_offsetFrame.getSubDialog());
    ASSERT_NE(offsetPanel, nullptr);
    const uint32_t steps = undoCount();
    // The stored entry is a function because the value has to be read again after Tab, while
    // before is the fixed copy to compare it with. The lambdas refer to real and offset, which
    // outlive the loop.
    const struct {
        const char* name;
        CWnd* field;
        const char* shown;
        std::function<std::string()> stored;
        std::string before;
    } fields[] = {
        {"LogicalBlockIndex", &page->m_logicalBlockIndex, "4a", [&] { return u8(real->getLogicalBlockIndex()); }, storedIndex},
        {"NegativeOffset", &offsetPanel->m_negative, "27321", [&] { return u8(offset->getNegativeOffset()); }, storedOffset},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(f.field->IsWindowVisible());
        kelmot::test::click(f.field, 4, 4);
        // Without the focus, the Tab key below would not leave the field and the rest of the pass
        // would prove nothing.
        ASSERT_EQ(CWnd::GetFocus(), f.field);
        CString text;
        f.field->GetWindowText(text);
        EXPECT_EQ(u8(text), f.shown);
        kelmot::test::pressKey(f.field, Qt::Key_Tab);
        EXPECT_NE(CWnd::GetFocus(), f.field) << "Tab moves on";
        // Read a second time because leaving a field may rewrite its text; it must still show the
        // value without blanks.
        f.field->GetWindowText(text);
        EXPECT_EQ(u8(text), f.shown);
        EXPECT_EQ(f.stored(), f.before);
    }
    EXPECT_EQ(undoCount(), steps) << "tabbing through wrote nothing";
    EXPECT_FALSE(db()->hasPendingChanges());
}

// The offsets of a target address are hexBinary: what the author types is the number every
// reader reads back, digits beyond 32 bits are refused and leaving the field says so, with what
// it keeps, and that is what is stored and read.
TEST_F(DatablockPage, AnOffsetTypedIsTheNumberTheStrictReaderReadsBack) {
    // The typed text is decimal and the stored one hexadecimal in whole bytes, so 4095 is FFF and
    // gets a leading zero. Of 10000000000000000 the first ten digits give 1000000000, which fits
    // below 4294967295; an eleventh digit would exceed it, so the field keeps 3B9ACA00.
    const struct Road {
        const char* what;
        int kind;               // 1 positive, 2 negative
        const char* typed;
        const char* stored;
        const char* refusal;    // what leaving the field says; null: nothing
        const char* readBack;
    } roads[] = {
        {"16, positive", 1, "16", "10", nullptr, "DB POSITIVE-OFFSET 16"},
        {"16, negative", 2, "16", "10", nullptr, "DB NEGATIVE-OFFSET 16"},
        {"an odd count of digits", 2, "4095", "0FFF", nullptr, "DB NEGATIVE-OFFSET 4095"},
        {"10^16", 2, "10000000000000000", "3B9ACA00",
         "The number does not fit into 32 bits: the largest is 4294967295.\nThe field keeps 1000000000.",
         "DB NEGATIVE-OFFSET 1000000000"},
        {"10^16, positive", 1, "10000000000000000", "3B9ACA00",
         "The number does not fit into 32 bits: the largest is 4294967295.\nThe field keeps 1000000000.",
         "DB POSITIVE-OFFSET 1000000000"},
    };
    makeEcuMem();
    datablock = ecuMem->getMem()->appendDatablocks();
    datablock->setShortName(u"DB");
    datablock->setType(u"CODE");   // what a reader needs of a data block
    OmxTargetAddrOffsetPtr offset = datablock->getOrCreateTargetAddrOffset();
    odxtest::ScratchDir scratch;
    // Holds one list of exported files per road, in the order of the roads, so that an index means
    // the same road in exports, in read and in roads.
    std::vector<std::vector<std::filesystem::path>> exports;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // All roads share one offset object, so its kind is switched and committed before the page
        // opens and the matching field becomes visible.
        ASSERT_TRUE(orvadb::setKindValue(offset.object(), "TargetAddrOffset", road.kind));
        db()->commit(true);
        page = open<CDatablockDialog>(112, datablock.object());
        ASSERT_NE(page, nullptr);
        auto* panel = dynamic_cast<CTargetAddrOffsetDialog*>(page->m_offsetFrame.getSubDialog());
        ASSERT_NE(panel, nullptr);
        // The cast gives both branches of the conditional the common type CEdit*.
        CEdit* field = road.kind == 1 ? static_cast<CEdit*>(&panel->m_positive) : &panel->m_negative;
        ASSERT_TRUE(field->IsWindowVisible());
        kelmot::test::click(field, 4, 4);
        ASSERT_EQ(CWnd::GetFocus(), field);
        // The field can still hold the value of the road before, as both 16 and 4095 are negative
        // offsets; selecting everything makes the typed digits replace it.
        field->SetSel(0, -1);
        // Sent as keys, so each digit passes through the field's input handling, where digits
        // beyond 32 bits are refused.
        kelmot::test::typeText(field, road.typed);
        kelmot::test::pressKey(field, Qt::Key_Tab);
        EXPECT_NE(CWnd::GetFocus(), field) << "Tab moves on";
        CString title, said;
        // A balloon has to appear exactly when the road names a refusal; one that appears after an
        // accepted number fails as well.
        EXPECT_EQ(AfxGetEditBalloonTip(field->m_hWnd, title, said), road.refusal != nullptr);
        if (road.refusal) EXPECT_EQ(u8(said), road.refusal);
        const MString stored = road.kind == 1 ? offset->getPositiveOffset() : offset->getNegativeOffset();
        EXPECT_EQ(orvadb::toUtf8(stored), road.stored);
        close();
        // The number of lists so far names the folder, so each road exports into its own and the
        // listing below finds only that road's files.
        const std::filesystem::path folder = scratch / std::to_string(exports.size());
        std::filesystem::create_directories(folder);
        ExportData job;
        job.exportFolder = orvadb::fromUtf8(folder.string());
        job.quiet = true;
        job.entries.emplace_back(root()->getFlashs(0).object());
        ASSERT_TRUE(startODXExport(db(), job, nullptr));
        exports.emplace_back();
        for (const auto& e : std::filesystem::directory_iterator(folder)) exports.back().push_back(e.path());
    }
    // Placed after the loop, so typing, storing and exporting are checked even where the strict
    // reader is not available and only the reading back is skipped.
    if (const std::string missing = kelmot::test::strictReaderMissing(); !missing.empty()) GTEST_SKIP() << missing;
    const std::vector<kelmot::test::StrictDecoding> read = kelmot::test::strictFlashOffsets(exports);
    // One result per road is required before the loop below uses the same index for read and
    // roads.
    ASSERT_EQ(read.size(), std::size(roads));
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(roads[i].what);
        EXPECT_EQ(read[i].refusal, "");
        // For these exports failures carries what was read back: the datablock's name, the element
        // and the decimal number, as in "DB POSITIVE-OFFSET 16" for the stored 10.
        EXPECT_EQ(read[i].failures, roads[i].readBack);
    }
}
