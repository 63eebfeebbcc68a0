// The ECU memory, flash data and physical memory pages: tabs and their memory, New and Delete
// per grid with the Data Navigator opened first, rows of flash data of either kind, the rows of
// a connector's ALL-VARIANT-REFS, the controls of a flash data's kind, the bound of
// a segment its kind leaves locked, the segment cells' number presentations, navigation by path,
// and the pages on the real flash file as a user sees them.
#include <algorithm>
#include <memory>

#include "dialogs/flash/resources/flash_resource.h"
#include "editors/text/NameFamilies.h"
#include "flash_fixture.h"
#include "hub/NavigatorTrees.h"
#include "panels/PanelListColumns.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/kinds.h"
#include "platform/pavlet/jqvedit.h"
#include "tests/support/list_rows.h"

using namespace flashtest;

namespace flashpagetests {

// Setting the selection from code sends no TCN_SELCHANGE, so the page would not switch its grids
// without the message sent here. The header may live on the stack because SendMessage returns
// after the page has handled it.
void pickTab(CElementPage* page, UINT tabId, int tab) {
    page->m_tabs.SetCurSel(tab);
    NMHDR header{page->m_tabs.GetSafeHwnd(), tabId, TCN_SELCHANGE};
    page->SendMessage(WM_NOTIFY, tabId, reinterpret_cast<LPARAM>(&header));
}

// The user picks the entry with that text: selection, then the two notifications.
void pick(CWnd* page, CComboBox& combo, const char16_t* text) {
    // A text that is not in the list gives -1, which clears the selection instead of picking an
    // entry. Like a tab control, the combo box sends no notification for a selection set from
    // code.
    combo.SetCurSel(combo.FindStringExact(-1, text));
    const WPARAM id = static_cast<WPARAM>(combo.GetDlgCtrlID());
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
}

// Looks at the control's own style bit. IsWindowVisible would also depend on the parent windows
// being shown. The id must belong to a control of the page, since the pointer is used unchecked.
bool visible(CWnd* page, UINT id) { return (page->GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }

// The smallest visible group box of the page with a caption that encloses the rectangle.
CRect captionedGroupAround(CWnd* page, const CRect& inner) {
    // Stays empty when no box encloses the rectangle; the caller tests for that before it uses the
    // result.
    CRect best;
    // Walks the direct children of the page, so group boxes inside a panel are not considered.
    for (CWnd* child = page->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        CString caption;
        child->GetWindowText(caption);
        const CRect r = rectInPage(page, child);
        // The button type is a number in the low bits and not a set of flags, so it has to be
        // masked and compared as a whole.
        if (!(child->GetStyle() & WS_VISIBLE) || (child->GetStyle() & BS_TYPEMASK) != BS_GROUPBOX || caption.IsEmpty())
            continue;
        // Shared edges count as enclosing. Of nested boxes the smaller area wins: 200 by 100
        // inside 400 by 300 is 20000 against 120000, so the inner box is returned.
        if (r.left <= inner.left && r.top <= inner.top && r.right >= inner.right && r.bottom >= inner.bottom &&
            (best.IsRectEmpty() || r.Height() * r.Width() < best.Height() * best.Width()))
            best = r;
    }
    return best;
}

}  // namespace flashpagetests

using namespace flashpagetests;

struct FlashPages : FlashPageFixture {
    // The ECU-MEM of the real flash file; null when the file is absent.
    OmxEcuMemPtr importRealEcuMem() {
        // The null pointer tells the tests to skip themselves, so a checkout without the real file
        // does not fail them.
        if (!importTestFile("odxtools/from-tests/flash.odx-f")) return OmxEcuMemPtr();
        // FLASH containers without an ECU-MEM are passed over; the first one that has any supplies
        // its first.
        for (uint32_t f = 0; f < root()->getFlashsCount(); ++f)
            if (root()->getFlashs(f)->getEcuMemsCount() > 0) return root()->getFlashs(f)->getEcuMems(0);
        return OmxEcuMemPtr();
    }
};

TEST_F(FlashPages, EcuMemoryShowsItsChildrenPerTabAndOpensOnTheTabLastShown) {
    OmxEcuMemPtr real = importRealEcuMem();
    if (!real) GTEST_SKIP() << "flash.odx-f is not in the test data";
    // Fixes the stored tab, so that the page does not open on one remembered from elsewhere.
    setTabPage(u"EcuMem", 0);
    const uint32_t steps = undoCount();
    auto* page = open<CEcuMemDialog>(109, real.object());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kelmot::test::listColumn(page->m_sessions, 0), (std::vector<std::string>{"my_session"}));
    EXPECT_EQ(kelmot::test::listColumn(page->m_datablocks, 0), (std::vector<std::string>{"shrubb"}));
    std::vector<std::string> flashDatas = kelmot::test::listColumn(page->m_flashDatas, 0);
    // Sorted because the test is about which rows are there, not about their order.
    std::sort(flashDatas.begin(), flashDatas.end());
    EXPECT_EQ(flashDatas, (std::vector<std::string>{"shrabb", "shrobb"}));
    EXPECT_EQ(kelmot::test::listColumn(page->m_physMems, 0), (std::vector<std::string>{"my_phys_mem"}));
    EXPECT_TRUE(capture("flash_ecu_memory.png"));
    pickTab(page, IDC_ECUMEM_TABS, 2);
    EXPECT_TRUE(page->m_flashDatas.IsWindowVisible());
    EXPECT_FALSE(page->m_sessions.IsWindowVisible());
    // The page is opened a second time without the tab being set, so the 2 found below can only
    // come from the choice made on the first page.
    page = open<CEcuMemDialog>(109, real.object());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->currentTab(), 2);
    EXPECT_TRUE(page->m_flashDatas.IsWindowVisible());
    EXPECT_EQ(undoCount(), steps) << "showing the page wrote nothing";
    EXPECT_FALSE(db()->hasPendingChanges());
}

TEST_F(FlashPages, EcuMemoryNewAndDeleteActOnTheFocusedGridOnly) {
    makeEcuMem();
    auto* page = open<CEcuMemDialog>(109, ecuMem.object());
    ASSERT_NE(page, nullptr);
    const uint32_t steps = undoCount();
    // With the focus outside the grids New has no target, and must not fall back to the grid of
    // the visible tab.
    page->m_nameFrame.getSubDialog()->SetFocus();
    page->onNewCommand();
    EXPECT_EQ(undoCount(), steps) << "New with the focus in the name panel";
    const struct {
        int tab;
        CEditListControl* list;
    } grids[] = {{0, &page->m_sessions}, {1, &page->m_datablocks}, {2, &page->m_flashDatas}, {3, &page->m_physMems}};
    for (const auto& g : grids) {
        // No SetFocus follows, so the test also relies on the tab change moving the focus to the
        // grid of the new tab. Without that, New would do nothing.
        pickTab(page, IDC_ECUMEM_TABS, g.tab);
        for (int i = 0; i < 3; ++i) page->onNewCommand();
        // An ECU-MEM holds a single PHYS-MEM, so the second and third New on tab 3 add nothing,
        // while the other grids take all three.
        EXPECT_EQ(g.list->GetItemCount(), g.tab == 3 ? 1 : 3) << g.tab;
    }
    EXPECT_EQ(ecuMem->getMem()->getSessionsCount(), 3u);
    EXPECT_TRUE(ecuMem->hasPhysMem());
    pickTab(page, IDC_ECUMEM_TABS, 0);
    kelmot::test::selectListRows(page->m_sessions, 0, 3);
    const uint32_t beforeDelete = undoCount();
    page->onDeleteCommand();
    EXPECT_EQ(page->m_sessions.GetItemCount(), 0);
    EXPECT_EQ(ecuMem->getMem()->getSessionsCount(), 0u);
    // Three selected rows are deleted as one step, so one undo brings them back together.
    EXPECT_EQ(undoCount(), beforeDelete + 1);
    // The datablocks have three entries as well, which would be gone if Delete reached beyond the
    // focused grid.
    EXPECT_EQ(ecuMem->getMem()->getDatablocksCount(), 3u);
    pickTab(page, IDC_ECUMEM_TABS, 3);
    page->onDeleteCommand();
    EXPECT_FALSE(ecuMem->hasPhysMem());
    EXPECT_EQ(page->m_physMems.GetItemCount(), 0);
}

TEST_F(FlashPages, FlashDataOfEitherKindInsertedElsewhereGetsItsRowAtOnce) {
    makeEcuMem();
    auto* page = open<CEcuMemDialog>(109, ecuMem.object());
    ASSERT_NE(page, nullptr);
    // The two kinds have separate class ids, 440 and 441, but belong in the same grid.
    for (const auto& [cls, name] : {std::pair{DbObjectClass(440), u"INTERN"}, std::pair{DbObjectClass(441), u"EXTERN"}}) {
        OmxFlashdataPtr flash = ecuMem->getMem()->appendFlashdatas(cls);
        flash->setShortName(name);
        // The rows are added to the database behind the page's back, so the grid has to follow the
        // change by itself; the test neither reopens nor reloads the page.
        db()->commit(true);
    }
    EXPECT_EQ(kelmot::test::listColumn(page->m_flashDatas, 0), (std::vector<std::string>{"INTERN", "EXTERN"}));
    EXPECT_EQ(page->m_sessions.GetItemCount(), 0);
}

TEST_F(FlashPages, FlashDataKindDecidesWhichControlsAreShown) {
    const struct {
        DbObjectClass cls;
        // The underscore is needed because extern is a C++ keyword. The third case, class 113, is
        // a flash data without a kind, which shows neither group of controls.
        bool intern, extern_;
    } cases[] = {{440, true, false}, {441, false, true}, {113, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        OmxFlashdataPtr flash = makeFlashdata(c.cls, u"FD", 3);
        // The page is looked up under 113 for each case; the class of the object, not that number,
        // decides what is shown.
        auto* page = open<CFlashdataDialog>(113, flash.object());
        ASSERT_NE(page, nullptr);
        for (UINT id : {IDC_FD_INTERN_GROUP, IDC_FD_DATA, IDC_FD_IMPORT, IDC_FD_EXPORT})
            EXPECT_EQ(visible(page, id), c.intern) << id;
        for (UINT id : {IDC_FD_EXTERN_GROUP, IDC_FD_EXTERN_FRAME}) EXPECT_EQ(visible(page, id), c.extern_) << id;
    }
}

TEST_F(FlashPages, FlashDataKindChangeAndItsUndoSwitchTheControlsAndKeepTheFocus) {
    OmxFlashdataPtr flash = makeFlashdata(440, u"FD", 3);
    auto* page = open<CFlashdataDialog>(113, flash.object());
    ASSERT_NE(page, nullptr);
    pick(page, page->m_type, u"EXTERN-FLASHDATA");
    // The kind value is 1 for INTERN-FLASHDATA and 2 for EXTERN-FLASHDATA.
    EXPECT_EQ(orvadb::getKindValue(flash.object(), "Flashdata"), 2);
    EXPECT_FALSE(visible(page, IDC_FD_DATA));
    EXPECT_TRUE(visible(page, IDC_FD_EXTERN_FRAME));
    // The focus is put on the combo box before the undo, so that the last check can tell whether
    // switching the controls took it away.
    page->m_type.SetFocus();
    manager.getDatabase()->undo();
    // The undo is made on the database directly, so the page is told to read its object again; the
    // kind and the visible controls must then agree.
    manager.notifyReload();
    EXPECT_EQ(orvadb::getKindValue(flash.object(), "Flashdata"), 1);
    EXPECT_TRUE(visible(page, IDC_FD_DATA));
    EXPECT_FALSE(visible(page, IDC_FD_EXTERN_FRAME));
    EXPECT_EQ(CWnd::GetFocus(), &page->m_type);
}

TEST_F(FlashPages, FlashDataPagesOfTheRealFileAsAUserSeesThem) {
    OmxEcuMemPtr real = importRealEcuMem();
    if (!real) GTEST_SKIP() << "flash.odx-f is not in the test data";
    const uint32_t steps = undoCount();
    for (const auto& [name, png] : {std::pair{u"shrobb", "flash_data_intern.png"}, std::pair{u"shrabb", "flash_data_extern.png"}}) {
        // Looked up by name because the intern and the extern flash data are needed as a pair with
        // their pictures.
        OmxFlashdataPtr flash = real->getMem()->findFlashdatas(name);
        ASSERT_TRUE(flash);
        auto* page = open<CFlashdataDialog>(113, flash.object());
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(capture(png));
        // Each panel's first group stands in its captioned box below the caption, as the type
        // combo does in its group.
        const int band = rectInPage(page, &page->m_type).top - rectInPage(page, page->GetDlgItem(IDC_FD_TYPE_GROUP)).top;
        // The distance measured above, from the top of the type group down to its combo box,
        // serves as the height to keep free below a caption. Taken from the page itself, it
        // follows the font and scale in use.
        const std::pair<CSubDlgFrame*, UINT> panels[] = {{&page->m_formatFrame, IDC_SELECTION_GROUP},
                                                         {&page->m_encryptFrame, IDC_ENCRYPT_TYPE_GROUP},
                                                         {&page->m_externFrame, IDC_LATEBOUND_GROUP}};
        for (const auto& [frame, firstGroup] : panels) {
            // The extern panel is hidden for an intern flash data, and a hidden panel has no
            // position to check.
            if (!frame->IsWindowVisible()) continue;
            SCOPED_TRACE(firstGroup);
            CSubDialog* panel = frame->getSubDialog();
            ASSERT_NE(panel, nullptr);
            // The box is found by its position, since panel and group box are siblings on the page
            // and no parent link joins them.
            const CRect group = captionedGroupAround(page, rectInPage(page, panel));
            ASSERT_FALSE(group.IsRectEmpty()) << "the panel stands in a captioned box";
            EXPECT_TRUE(clearOfCaption(group, rectInPage(page, panel->GetDlgItem(firstGroup)), band));
        }
    }
    EXPECT_EQ(undoCount(), steps) << "showing the pages wrote nothing";
    EXPECT_FALSE(db()->hasPendingChanges());
}

// Builds on the ECU-MEM fixture and adds a PHYS-MEM whose segments cover the cases of the locking
// rule.
struct PhysMemPage : FlashPages {
    OmxPhysMemPtr physMem;
    CPhysMemDialog* page = nullptr;
    // Segments "ADDR" (kind 1), "SIZE" (kind 2) and "PLAIN" (no kind), each with both bounds.
    void openOnThreeSegments() {
        makeEcuMem();
        physMem = ecuMem->getOrCreatePhysMem();
        for (const auto& [cls, name] : {std::pair{DbObjectClass(0), u"ADDR"}, std::pair{DbObjectClass(0), u"SIZE"},
                                        std::pair{DbObjectClass(148), u"PLAIN"}}) {
            OmxPhysSegmentPtr segment = physMem->appendPhysSegments(cls);
            segment->setShortName(name);
            // Both bounds are filled whatever the kind, so that a test can see whether the value
            // in a locked cell survives.
            segment->setEndAddress(u"1000");
            segment->setSize(16);
        }
        // The kind is set on the finished objects, by index in the order they were appended: 0 is
        // ADDR and 1 is SIZE. PLAIN at index 2 is left without one.
        orvadb::setKindValue(physMem->getPhysSegments(0).object(), "PhysSegment", 1);
        orvadb::setKindValue(physMem->getPhysSegments(1).object(), "PhysSegment", 2);
        db()->commit(true);
        page = open<CPhysMemDialog>(127, physMem.object());
        ASSERT_NE(page, nullptr);
    }
    // Goes by the ShortName in column 0, so the tests need not assume an order of the rows. An
    // unknown name gives -1, which callers must not pass on as a row.
    int rowOf(const char* name) {
        for (int r = 0; r < page->m_segments.GetItemCount(); ++r)
            if (u8(page->m_segments.GetItemText(r, 0)) == name) return r;
        return -1;
    }
};

TEST_F(PhysMemPage, SegmentKindLocksTheBoundItDoesNotUseAndWritesNothing) {
    openOnThreeSegments();
    const uint32_t steps = undoCount();
    CEditListControl& grid = page->m_segments;
    // Column 8 holds the end address and column 9 the size. A segment defined by its address locks
    // the size, one defined by its size locks the end address, and one without a kind locks
    // neither.
    const struct {
        const char* name;
        bool endLocked, sizeLocked;
    } cases[] = {{"ADDR", false, true}, {"SIZE", true, false}, {"PLAIN", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = rowOf(c.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(grid.isCellLocked(8, grid.getLineData(row)), c.endLocked);
        EXPECT_EQ(grid.isCellLocked(9, grid.getLineData(row)), c.sizeLocked);
    }
    // A row without a segment unlocks both.
    CCallBackInfos none;
    physSegmentTypeCellCallback(&none);
    // Clearing the locks explicitly matters: a row that had a locked cell would otherwise keep it
    // after losing its segment.
    EXPECT_EQ(none.lockColumns.GetSize(), 0);
    EXPECT_EQ(none.unlockColumns.GetSize(), 2);
    // Choosing the other kind in the cell moves the lock and keeps both values.
    const int addr = rowOf("ADDR");
    ASSERT_TRUE(placeCell(grid, addr, 7));
    grid.startCellEdit();
    ASSERT_TRUE(pickInCell(grid, 7, u"SIZEDEF-PHYS-SEGMENT"));
    // The change of kind is the one step recorded. Moving the lock is a matter of display and adds
    // none.
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_TRUE(grid.isCellLocked(8, grid.getLineData(addr)));
    EXPECT_FALSE(grid.isCellLocked(9, grid.getLineData(addr)));
    // The end address is now locked but still "1000", so switching the kind back would lose
    // nothing.
    OmxPhysSegmentPtr changed = physMem->findPhysSegments(u"ADDR");
    EXPECT_EQ(orvadb::toUtf8(changed->getEndAddress()), "1000");
    EXPECT_EQ(changed->getSize(), 16u);
}

TEST_F(PhysMemPage, NumberCellsStartHexadecimalAndStoreWhatThePresentationReads) {
    openOnThreeSegments();
    CEditListControl& grid = page->m_segments;
    const int row = rowOf("PLAIN");
    // The stored text is hexadecimal whatever was typed: decimal 255 and binary 11111111 both
    // become "FF", decimal 4096 becomes "1000". Typed as hexadecimal, "ff" keeps its lower case.
    // The empty text comes last because the check after the loop needs the fill byte gone.
    const struct {
        int column;
        int presentation;
        const char16_t* typed;
        const char* stored;
        const char* shown;   // the cell's text afterwards
    } cases[] = {
        {4, e_JQVHex, u"ff", "ff", "ff"},
        {4, e_JQVDec, u"255", "FF", "255"},
        {4, e_JQVBin, u"11111111", "FF", "11111111"},
        {6, e_JQVDec, u"4096", "1000", "4096"},
        {4, e_JQVHex, u"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(orvadb::toUtf8(c.typed));
        auto* edit = dynamic_cast<CJQVEditUNumRadix*>(grid.getColumnData(c.column)->editor);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->GetPresentationHandling());
        // The presentation belongs to the editor of the column and not to a cell, so it is put
        // back to hexadecimal at the end of each round.
        edit->SetValuePresentation(c.presentation);
        ASSERT_TRUE(typeIntoCell(grid, row, c.column, c.typed));
        OmxPhysSegmentPtr segment = physMem->findPhysSegments(u"PLAIN");
        EXPECT_EQ(orvadb::toUtf8(c.column == 4 ? segment->getFillbyte() : segment->getStartAddress()), c.stored);
        // The cell shows the number as it is presented, not as it is stored: "FF" in the database
        // appears as "255" in decimal.
        EXPECT_EQ(u8(grid.GetItemText(row, c.column)), c.shown);
        edit->SetValuePresentation(e_JQVHex);
    }
    EXPECT_FALSE(physMem->findPhysSegments(u"PLAIN")->hasFillbyte()) << "an empty fill byte is removed";
    // Block size: absent stays absent, a cleared one goes; the size stores 0 for an empty text.
    ASSERT_TRUE(typeIntoCell(grid, row, 5, u"10"));
    EXPECT_EQ(physMem->findPhysSegments(u"PLAIN")->getBlockSize(), 16u);
    ASSERT_TRUE(typeIntoCell(grid, row, 5, u""));
    EXPECT_FALSE(physMem->findPhysSegments(u"PLAIN")->hasBlockSize());
    // Unlike the block size, the size is not removed by an empty text but becomes the number 0.
    ASSERT_TRUE(typeIntoCell(grid, row, 9, u""));
    EXPECT_EQ(physMem->findPhysSegments(u"PLAIN")->getSize(), 0u);
}

TEST_F(PhysMemPage, NavigationSelectsTheNamedSegmentOnly) {
    openOnThreeSegments();
    // The last element names the segment and a PhysMem element may stand before it. A missing
    // closing bracket, an empty name, another type or another letter case of the type is refused.
    const struct {
        const char16_t* path;
        bool selected;
        const char* current;
    } cases[] = {
        {u"<PhysMem::PM><PhysSegment::SIZE>", true, "SIZE"},
        {u"<PhysSegment::PLAIN>", true, "PLAIN"},
        {u"<PhysSegment::NOPE>", false, nullptr},
        {u"<PhysSegment::SIZE", false, nullptr},
        {u"<PhysSegment::>", false, nullptr},
        {u"<physsegment::SIZE>", false, nullptr},
        {u"<Segment::SIZE>", false, nullptr},
        {nullptr, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? orvadb::toUtf8(c.path) : "null");
        // Starts each case on ADDR, which no path names, so a refused path can be seen to leave
        // the current row alone.
        page->m_segments.setCurrentRow(rowOf("ADDR"));
        EXPECT_EQ(page->selectSubElementByPath(c.path), c.selected);
        EXPECT_EQ(u8(page->m_segments.GetItemText(page->m_segments.getCurrentRow(), 0)), c.current ? c.current : "ADDR");
    }
}

TEST_F(PhysMemPage, NewAndDeleteOfSegmentsNeedTheGridsFocus) {
    openOnThreeSegments();
    page->m_nameFrame.getSubDialog()->SetFocus();
    page->onNewCommand();
    // Three segments must remain: had both commands acted, a new one and a deleted one could also
    // leave three, but New is checked on its own with the focus in the grid below.
    page->onDeleteCommand();
    EXPECT_EQ(physMem->getPhysSegmentsCount(), 3u);
    page->m_segments.SetFocus();
    page->onNewCommand();
    EXPECT_EQ(page->m_segments.GetItemCount(), 4);
    // Two rows from row 0 on are selected, so of the four segments two remain.
    kelmot::test::selectListRows(page->m_segments, 0, 2);
    page->onDeleteCommand();
    EXPECT_EQ(physMem->getPhysSegmentsCount(), 2u);
}

TEST_F(FlashPages, PhysicalMemoryOfTheRealFileAsAUserSeesIt) {
    OmxEcuMemPtr real = importRealEcuMem();
    if (!real) GTEST_SKIP() << "flash.odx-f is not in the test data";
    auto* page = open<CPhysMemDialog>(127, real->getPhysMem().object());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_segments.GetItemCount(), 2);
    EXPECT_TRUE(capture("flash_physical_memory.png"));
}

TEST_F(FlashPages, AllVariantReferencesOfTheRealConnectorAreRowsOfTheirBaseVariants) {
    // Both files are needed: the connector is in the flash file, the variant it refers to in the
    // somersault one.
    if (!importTestFile("odxtools/somersault.pdx") || !importTestFile("odxtools/from-tests/flash.odx-f"))
        GTEST_SKIP() << "somersault.pdx or flash.odx-f is not in the test data";
    OmxEcuMemConnectorPtr connector;
    // The condition on the connector ends the search at the first one found; without it a later
    // FLASH would replace it.
    for (uint32_t f = 0; f < root()->getFlashsCount() && !connector; ++f)
        if (root()->getFlashs(f)->getEcuMemConnectorsCount() > 0) connector = root()->getFlashs(f)->getEcuMemConnectors(0);
    ASSERT_TRUE(connector);
    ASSERT_EQ(connector->getAllVariantRefsCount(), 1u);
    ODBObjectPtr variant = connector->getAllVariantRefsTarget(0);
    ASSERT_TRUE(variant) << "the ALL-VARIANT-REF resolves into the somersault container";
    ASSERT_EQ(variant->getClassId(), 47);
    // The grid is tested without its page, so it needs a window as parent that can supply the
    // database manager.
    layertest::CPageHost window;
    ASSERT_TRUE(window.Create(layertest::IDD_PAGE_HOST_WINDOW, nullptr));
    window.setDbManager(&manager);
    {
        CAllVariantRefControl grid;
        ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 400, 200),
                                &window, 9570));
        grid.init(&manager, u"IDX_ALLVARIANTREF_CTRL", 47);
        addEditorColumn(grid, u"ShortName", new CShortNameStringEdit<OmxBaseVariant>, kColSupplied, true);
        // The columns have to be complete before the grid is filled, as the texts of the rows come
        // from their editors.
        grid.finishColumnSetup();
        grid.fillFromParent(connector);
        ASSERT_EQ(grid.GetItemCount(), 1);
        // The row stands for the variant the reference points to, so the ShortName shown is the
        // variant's own.
        EXPECT_EQ(grid.getRowObject(0).get(), variant.get());
        EXPECT_EQ(u8(grid.GetItemText(0, 0)), orvadb::toUtf8(variant->getShortName()));
        // The grid's window goes before its parent's, and the inner block ends the grid object
        // while the host still exists.
        grid.DestroyWindow();
    }
    window.DestroyWindow();
}

namespace flashpagetests {

// A frame of the Expert-View whose Data Navigator records the expansions asked of it.
struct ExpandingItems : ItemTreeOps {
    // The other overrides give the emptiest answer their type allows, so the count is the one
    // thing a test can observe.
    int expansions = 0;
    int selectByPath(LPCTSTR) override { return 0; }
    bool showObjectAtPath(LPCTSTR, DbObjectClass) override { return false; }
    bool hasWindow() const override { return true; }
    CItemInfo* getItemInfo(HTREEITEM) const override { return nullptr; }
    HTREEITEM getParentItem(HTREEITEM) const override { return nullptr; }
    HTREEITEM findItemForPathPrefix(const CString&) override { return nullptr; }
    void focusAndSelect(HTREEITEM) override {}
    void expandSelectedAndFirstChild() override { ++expansions; }
};

// One object is both the window that holds the page and the frame the page asks for its item tree,
// so the page finds the recording tree through its parent.
struct FrameHost : layertest::CPageHost, CChildFrame {
    ExpandingItems items;
    ItemTreeOps* getItemTree() override { return &items; }
    LocationTreeOps* getLocationTree() override { return nullptr; }
    bool selectInPropertyPage(const CString&) override { return false; }
    void bringToFront() override {}
};

}  // namespace flashpagetests

TEST_F(FlashPages, EcuMemoryNewOpensTheNavigatorsSelectedItemWhereverTheFocusIs) {
    makeEcuMem();
    FrameHost frame;
    ASSERT_TRUE(frame.Create(layertest::IDD_PAGE_HOST_WINDOW, nullptr));
    frame.setDbManager(&manager);
    kelmot::test::showActive(&frame);
    // The page is built from its registered row, dialog name and template id, and placed in the
    // frame made here instead of the fixture's own.
    const PropertyPageRow* row = propertyPageRow(109);
    ASSERT_NE(row, nullptr);
    PropertyPageArgs args;
    args.element = ecuMem.object();
    args.manager = &manager;
    {
        std::unique_ptr<CEcuMemDialog> page(dynamic_cast<CEcuMemDialog*>((*findPropertyPage(row->dialog))(args)));
        ASSERT_NE(page, nullptr);
        page->Create(row->templateId, &frame);
        page->ShowWindow(SW_SHOW);
        // The focus starts in the name panel to separate the two effects of New: the navigator is
        // expanded in any case, a session is added only from its grid.
        page->m_nameFrame.getSubDialog()->SetFocus();
        // Sent through the manager and not to the page, so the path by which the command reaches
        // the page is tested too.
        manager.notifyNewCommand();
        EXPECT_EQ(frame.items.expansions, 1);
        EXPECT_EQ(ecuMem->getMem()->getSessionsCount(), 0u) << "the focus was in no grid";
        pickTab(page.get(), IDC_ECUMEM_TABS, 0);
        manager.notifyNewCommand();
        EXPECT_EQ(frame.items.expansions, 2);
        EXPECT_EQ(ecuMem->getMem()->getSessionsCount(), 1u);
        // The window is destroyed before the unique_ptr deletes the page, and both happen while
        // the frame is still there.
        page->DestroyWindow();
    }
    frame.DestroyWindow();
}

// The author clicks the ShortName of a flash data whose DATA holds S-records and tabs through the
// page: Tab passes the DATA box on to the next field and changes nothing of it.
TEST_F(FlashPages, TabbingThroughTheFlashDataPageKeepsItsData) {
    OmxFlashdataPtr flash = makeFlashdata(440, u"FD", eOmxDataformatSelection_MotorolaS);
    CString records;
    for (int line = 0; line < 21; ++line) {
        CString record;
        record.Format(u"S1130%03X00112233445566778899AABBCCDDEEFF%02X\r\n", line * 16, line);
        records += record;
    }
    flash->setData(static_cast<const char16_t*>(records));
    db()->commit(true);
    auto* page = open<CFlashdataDialog>(113, flash.object());
    ASSERT_NE(page, nullptr);
    const uint32_t steps = undoCount();
    // The ShortName box belongs to the panel inside the name frame, so it cannot be looked up on
    // the page itself.
    CWnd* name = page->m_nameFrame.getSubDialog() ? page->m_nameFrame.getSubDialog()->GetDlgItem(IDC_SHORTNAME) : nullptr;
    ASSERT_NE(name, nullptr);
    kelmot::test::click(name, 4, 4);
    ASSERT_EQ(CWnd::GetFocus(), name);
    bool passedData = false;
    for (int tab = 1; tab <= 9; ++tab) {
        SCOPED_TRACE(tab);
        // The control is remembered before the key is sent, since the check has to know where the
        // Tab was pressed.
        CWnd* from = CWnd::GetFocus();
        ASSERT_NE(from, nullptr);
        kelmot::test::pressKey(from, Qt::Key_Tab);
        // An edit box of many lines may take Tab as a character. Here it has to pass the focus on,
        // and the text below must stay as it was.
        if (from == &page->m_data) {
            EXPECT_NE(CWnd::GetFocus(), &page->m_data) << "Tab leaves the DATA box";
            passedData = true;
        }
        CString shown;
        page->m_data.GetWindowText(shown);
        // Checked after each key and not just at the end, so the trace names the Tab that changed
        // the text.
        EXPECT_EQ(u8(shown), u8(records));
    }
    // Without this the test could pass with the focus never having been in the box.
    EXPECT_TRUE(passedData) << "nine tabs from the ShortName pass the DATA box";
    EXPECT_EQ(u8(flash->getData()), u8(records));
    EXPECT_EQ(undoCount(), steps);
    EXPECT_FALSE(db()->hasPendingChanges()) << "the document stays unmodified";
}
