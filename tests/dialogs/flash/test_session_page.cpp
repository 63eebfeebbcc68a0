// The session page: the ident values following the chosen expected identification, navigation
// to the expected identifications and checksums, the checksum cells' presentations, and the
// real file's session as a user sees it.
#include "dialogs/flash/SessionDialog.h"
#include "flash_fixture.h"
#include "platform/pavlet/jqvedit.h"
#include "tests/support/list_rows.h"

using namespace flashtest;


// Opens the session page on a small model, two expected identifications and two checksums, and
// checks that selecting rows, navigating by path and typing into cells keep the page and the
// database in agreement. openOnSession fills the model, commits it and sets session and page, so a
// test that uses either must call it first. The test on the real file imports its data and opens
// the page itself. Rows are mostly looked up by their text in column 0 with rowOf.
struct SessionPage : FlashPageFixture {
    OmxSessionPtr session;
    CSessionDialog* page = nullptr;

    // Expected identifications "ID_1" (values "a", "b") and "ID_2" (value "c"); checksums "C1"
    // with a SOURCE-END-ADDRESS and "C2" with an UNCOMPRESSED-SIZE.
    void openOnSession() {
        makeEcuMem();
        session = ecuMem->getMem()->appendSessions();
        session->setShortName(u"S");
        const std::pair<const char16_t*, std::vector<const char16_t*>> idents[] = {{u"ID_1", {u"a", u"b"}},
                                                                                   {u"ID_2", {u"c"}}};
        for (const auto& [name, values] : idents) {
            OmxExpectedIdentPtr ident = session->appendExpectedIdents();
            ident->setShortName(name);
            for (const char16_t* v : values) ident->appendIdentValues()->setContent(v);
        }
        // Each checksum gets just one of the two optional parts, so columns 8 and 9 have one row
        // with the part and one row without it.
        OmxChecksumPtr c1 = session->appendChecksums(), c2 = session->appendChecksums();
        c1->setShortName(u"C1");
        c1->getOrCreateSourceEndAddress()->setContent(u"FF");
        c2->setShortName(u"C2");
        c2->getOrCreateUncompressedSize()->setContent(5);
        db()->commit(true);
        // The tab is chosen before the page opens because the page starts on it: the last test
        // sets 1 here and finds currentTab() at 1.
        setTabPage(u"Session", 0);
        page = open<CSessionDialog>(111, session.object());
        ASSERT_NE(page, nullptr);
    }
    // Gives the first row whose column 0 equals the name, or -1 when none does, so a caller can
    // assert on the result before using it as a row.
    int rowOf(CEditListControl& list, const char* name) {
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (u8(list.GetItemText(r, 0)) == name) return r;
        return -1;
    }
};

TEST_F(SessionPage, IdentValuesFollowTheChosenExpectedIdentification) {
    openOnSession();
    page->m_tabs.SetCurSel(1);
    // SetCurSel alone sends no selection notification, so the page is told explicitly to show the
    // panel of the new tab.
    page->showCurrentTab();
    const int second = rowOf(page->m_expectedIdents, "ID_2");
    ASSERT_GE(second, 0);
    page->m_expectedIdents.setCurrentRow(second);
    // The page's selection handler is called directly with the row's object. The value list must
    // then hold "c" alone, without the "a" and "b" of ID_1.
    page->onListSelection(page->m_expectedIdents.getRowObject(second).get());
    EXPECT_EQ(kelmot::test::listColumn(page->m_identValues, 1), (std::vector<std::string>{"c"}));
    // The focus is on the value list, so New adds a value under ID_2 and not a third expected
    // identification.
    page->m_identValues.SetFocus();
    page->onNewCommand();
    EXPECT_EQ(session->getExpectedIdents(1)->getIdentValuesCount(), 2u);
    EXPECT_EQ(page->m_identValues.GetItemCount(), 2);
    // With both expected identifications deleted there is no owner left to show values for, so the
    // second list must empty too.
    kelmot::test::selectListRows(page->m_expectedIdents, 0, 2);
    page->onDeleteCommand();
    EXPECT_EQ(session->getExpectedIdentsCount(), 0u);
    EXPECT_EQ(page->m_identValues.GetItemCount(), 0);
}

TEST_F(SessionPage, NavigationSelectsTheNamedRowOnItsTab) {
    openOnSession();
    // The tab is checked even when the result is false: an unknown name or an unclosed path still
    // turns to tab 1. An empty path succeeds on tab 0, while null fails and leaves the page on tab
    // 2.
    const struct {
        const char16_t* path;
        bool result;
        int tab;
        const char* row;
    } cases[] = {
        {u"<Session::S><ExpectedIdent::ID_2>", true, 1, "ID_2"},
        {u"<Session::S><Checksum::C2>", true, 3, "C2"},
        {u"<Session::S><ExpectedIdent::NONE>", false, 1, nullptr},
        {u"<Session::S><ExpectedIdent", false, 1, nullptr},
        {u"<Session::S>", true, 0, nullptr},
        {u"", true, 0, nullptr},
        {nullptr, false, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? orvadb::toUtf8(c.path) : "null");
        // Tab 2 is the target of no path in the table, so landing on 0, 1 or 3 proves that the
        // call switched, and staying on 2 that it did not.
        page->m_tabs.SetCurSel(2);
        page->showCurrentTab();
        // Both lists go back to row 0, so a row selected by an earlier case cannot satisfy a later
        // one.
        page->m_expectedIdents.setCurrentRow(0);
        page->m_checksums.setCurrentRow(0);
        EXPECT_EQ(page->selectSubElementByPath(c.path), c.result);
        EXPECT_EQ(page->currentTab(), c.tab);
        if (c.row) {
            CEditListControl& list = c.tab == 1 ? static_cast<CEditListControl&>(page->m_expectedIdents)
                                                : static_cast<CEditListControl&>(page->m_checksums);
            EXPECT_EQ(u8(list.GetItemText(list.getCurrentRow(), 0)), c.row);
        }
    }
}

TEST_F(SessionPage, ChecksumCellsStoreByPresentationAndAMissingPartStoresNothing) {
    openOnSession();
    page->m_tabs.SetCurSel(3);
    page->showCurrentTab();
    CEditListControl& grid = page->m_checksums;
    const int c1 = rowOf(grid, "C1"), c2 = rowOf(grid, "C2");
    ASSERT_GE(c1, 0);
    ASSERT_GE(c2, 0);
    OmxChecksumPtr first = session->findChecksums(u"C1"), second = session->findChecksums(u"C2");
    // C1 has no UNCOMPRESSED-SIZE, C2 no SOURCE-END-ADDRESS: their cells are empty and inert.
    EXPECT_TRUE(grid.GetItemText(c1, 9).IsEmpty());
    // The typing result is not asserted here; what counts is that neither text creates the missing
    // part and that C2 keeps its own size of 5.
    typeIntoCell(grid, c1, 9, u"7");
    typeIntoCell(grid, c2, 8, u"AA");
    EXPECT_FALSE(first->hasUncompressedSize());
    EXPECT_FALSE(second->hasSourceEndAddress());
    EXPECT_EQ(second->getUncompressedSize()->getContent(), 5);
    // What a typed text stores and how the cell shows it, by the edit's presentation.
    const struct {
        // The cases run in order on the same two checksums: the first stores a compressed size of
        // 16 for C1, which the second removes again by typing an empty text.
        const char* row;
        int column;
        int presentation;
        const char16_t* typed;
        const char* stored;  // "-" when absent
        const char* shown;   // null: checked after a refill, below
    } cases[] = {
        {"C1", 6, e_JQVHex, u"10", "16", "10"},
        {"C1", 6, e_JQVHex, u"", "-", ""},
        {"C1", 4, e_JQVHex, u"ff", "ff", "ff"},
        {"C1", 4, e_JQVDec, u"255", "FF", "255"},
        {"C1", 4, e_JQVBin, u"11111111", "FF", "11111111"},
        {"C2", 9, e_JQVHex, u"", "0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + std::to_string(c.column) + " " + u8(CString(c.typed)));
        const int row = rowOf(grid, c.row);
        auto* edit = dynamic_cast<CJQVEditUNumRadix*>(grid.getColumnData(c.column)->editor);
        ASSERT_NE(edit, nullptr);
        // The presentation belongs to the column's editor and must be set before typing, since it
        // decides how the text is read: "10" as hex is 16, and "255" as decimal becomes the fill
        // byte "FF".
        edit->SetValuePresentation(c.presentation);
        ASSERT_TRUE(typeIntoCell(grid, row, c.column, c.typed));
        OmxChecksumPtr checksum = session->findChecksums(orvadb::fromUtf8(c.row));
        // "-" remains when the optional size is absent. Emptying the compressed size removes it,
        // whereas an emptied uncompressed size stays present with the value 0.
        std::string stored = "-";
        if (c.column == 4) stored = orvadb::toUtf8(checksum->getFillbyte());
        if (c.column == 6 && checksum->hasCompressedSize()) stored = std::to_string(checksum->getCompressedSize());
        if (c.column == 9 && checksum->hasUncompressedSize())
            stored = std::to_string(checksum->getUncompressedSize()->getContent());
        EXPECT_EQ(stored, c.stored);
        if (c.shown) EXPECT_EQ(u8(grid.GetItemText(row, c.column)), c.shown);
        edit->SetValuePresentation(e_JQVHex);
    }
    // An emptied size is 0, as a refill of the row shows.
    page = open<CSessionDialog>(111, session.object());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(u8(page->m_checksums.GetItemText(rowOf(page->m_checksums, "C2"), 9)), "0");
}

TEST_F(SessionPage, RealSessionOnItsExpectedIdentsAsAUserSeesIt) {
    if (!importTestFile("odxtools/from-tests/flash.odx-f")) GTEST_SKIP() << "flash.odx-f is not in the test data";
    OmxSessionPtr real;
    // Both loop conditions test real, so the search ends at the first ECU-MEM that holds the
    // session; one without a MEM is passed over.
    for (uint32_t f = 0; f < root()->getFlashsCount() && !real; ++f)
        for (uint32_t e = 0; e < root()->getFlashs(f)->getEcuMemsCount() && !real; ++e)
            if (OmxMemPtr mem = root()->getFlashs(f)->getEcuMems(e)->getMem()) real = mem->findSessions(u"my_session");
    ASSERT_TRUE(real);
    setTabPage(u"Session", 1);
    // Read after the import, so a later difference could only come from opening the page.
    const uint32_t steps = undoCount();
    page = open<CSessionDialog>(111, real.object());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->currentTab(), 1);
    EXPECT_EQ(kelmot::test::listColumn(page->m_expectedIdents, 0), (std::vector<std::string>{"foo"}));
    // No row was selected by the test, yet the values are filled, so the page shows those of an
    // expected identification as soon as it opens.
    EXPECT_EQ(kelmot::test::listColumn(page->m_identValues, 1), (std::vector<std::string>{"foo"}));
    EXPECT_EQ(page->m_checksums.GetItemCount(), 1);
    EXPECT_EQ(page->m_securities.GetItemCount(), 1);
    EXPECT_EQ(undoCount(), steps);
    EXPECT_FALSE(db()->hasPendingChanges()) << "showing the page wrote nothing";
    EXPECT_TRUE(capture("flash_session_expected_idents.png"));
}
