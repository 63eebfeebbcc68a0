// The ECU variant pattern page: numbered pattern sets, New, Delete and moves, undo refilling both
// grids, and a pattern set as clipboard text: what is written, what the reader refuses, and a
// copy from one ECU variant of somersault.pdx into another.
#include <string>
#include <vector>

#include "dialogs/layers/VarPatternDlg.h"
#include "dialogs/layers/resources/vehicle_resource.h"
#include "hub/ClipboardText.h"
#include "link_page_fixture.h"

using namespace layertest;

namespace varpatterntest {

// Drives the pattern page from the outside and checks each action in the database objects, in the
// two grids and in the undo counter. The fixture commits one ECU variant whose three sets hold
// one, two and one parameters, and the page finds that variant through the manager's current
// location. Commands and pastes act according to the focused grid, so the tests make a row current
// and set the focus before they send anything. Clipboard tests run both ways: sets are written out
// and compared as text, and texts are read in and compared through a one-line description of the
// new set.
std::vector<std::string> column(CEditListControl& list, int c) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(u8(list.GetItemText(r, c)));
    return out;
}

// A null member means the setter is not called, so that part of the new parameter stays as it was
// appended. The short name and the path go to the same output reference, so a row gives at most
// one of them.
struct ParameterValues {
    const char16_t* diagComm;
    const char16_t* outSnRef;
    const char16_t* outPath;
    const char16_t* expected;
};

// Does not commit; callers append what they need and commit once before the page opens.
void appendParameter(const OmxEcuVariantPatternPtr& pattern, const ParameterValues& v) {
    OmxMatchingParameterPtr p = pattern->appendMatchingParameters();
    if (v.diagComm) p->getDiagCommRef()->setSnRef(v.diagComm);
    if (v.outSnRef) p->getOutParamIfRef()->setSnRef(v.outSnRef);
    if (v.outPath) p->getOutParamIfRef()->setSnPathRef(v.outPath);
    if (v.expected) p->setExpectedValue(v.expected);
}

// "diag|kind:out|value" per parameter.
std::string describe(const OmxEcuVariantPatternPtr& pattern) {
    std::string out;
    for (uint32_t i = 0; i < pattern->getMatchingParametersCount(); ++i) {
        OmxMatchingParameterPtr p = pattern->getMatchingParameters(i);
        // The output reference is read by kind. Anything that is not a path is described as "sn:",
        // so a parameter whose output was never set gives "sn:" with nothing after it, and a set
        // without parameters gives an empty string.
        ODBReferencePtr ref = p->getOutParamIfRef();
        const bool path = ref->getKind() == ODBReference::SnPathRef;
        out += u8(p->getDiagCommRef()->getSnRef()) + "|" + (path ? "path:" + u8(ref->getSnPathRef()) : "sn:" + u8(ref->getSnRef())) +
               "|" + u8(p->getExpectedValue()) + ";";
    }
    return out;
}

struct PatternPageFixture : PageHostFixture {
    OmxDiagLayerContainerPtr container;
    OmxEcuVariantPtr variant;
    OmxBaseVariantPtr base;
    // Kept in the order of creation, whatever the page does to the variant. Tests use it to tell
    // which set a row holds after a move or a delete, since the labels are renumbered.
    std::vector<OmxEcuVariantPatternPtr> patterns;
    // The page opened last; a test that opens a second page works on the new one through this same
    // pointer.
    CVarPatternDlg* page = nullptr;

    void SetUp() override {
        PageHostFixture::SetUp();
        container = root()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        base = container->appendBaseVariants();
        base->setShortName(u"BV");
        variant = container->appendEcuVariants();
        variant->setShortName(u"EV");
        // The expected values differ from set to set, so the contents of the parameter grid alone
        // tell which set is shown.
        for (int i = 0; i < 3; ++i) patterns.push_back(variant->appendEcuVariantPatterns());
        appendParameter(patterns[0], {u"ReadId", u"Id", nullptr, u"1"});
        appendParameter(patterns[1], {u"ReadVersion", nullptr, u"Resp.Version", u"2 0"});
        appendParameter(patterns[1], {u"ReadHw", u"Hw", nullptr, u"7"});
        appendParameter(patterns[2], {u"ReadSw", u"Sw", nullptr, u"3"});
        db()->commit(true);
        // The page is opened without an element, so this location is what leads it to the variant.
        manager.setCurrentLocation(variant.object());
    }
    void TearDown() override {
        // The page pointer and all handles into the database are dropped before the base class
        // tears down, so none of them is still held at that point.
        page = nullptr;
        patterns.clear();
        variant = OmxEcuVariantPtr();
        base = OmxBaseVariantPtr();
        container = OmxDiagLayerContainerPtr();
        PageHostFixture::TearDown();
    }
    CVarPatternDlg* open(bool readOnly = false) {
        page = openPage<CVarPatternDlg>(*categoryPageRow(332), nullptr, readOnly);
        return page;
    }
    std::vector<std::string> setNames() { return column(page->m_patternGrid, 0); }
    std::vector<std::string> shownValues() { return column(page->m_matchingParameterGrid, 2); }
    // The row made current as a click does: the list reports its element.
    void focusPatterns(int row) {
        page->m_patternGrid.setCurrentRow(row);
        // The focus decides which grid New, Delete and paste work on, so it is set together with
        // the row. The row must exist, because its object is read in the next step.
        page->m_patternGrid.SetFocus();
        manager.notifyListSelection(page->m_patternGrid.getRowObject(row).get());
    }
};

}  // namespace varpatterntest

using namespace varpatterntest;

TEST_F(PatternPageFixture, PatternSetsAreNumberedMadeAndDeleted) {
    ASSERT_TRUE(open());
    EXPECT_EQ(setNames(), (std::vector<std::string>{"ECUVariantPatternSet_01", "ECUVariantPatternSet_02",
                                                    "ECUVariantPatternSet_03"}));
    EXPECT_EQ(shownValues(), std::vector<std::string>{"1"});
    // The negated "or" demands that both flags are off, copying in the pattern grid as well as
    // pasting in the parameter grid.
    EXPECT_FALSE(page->m_patternGrid.m_allowCopy || page->m_matchingParameterGrid.m_allowPaste);
    // Delete the second: the third becomes _02 and current, the second's parameters are gone.
    ODBObjectPtr doomedParameter(patterns[1]->getMatchingParameters(0).object());
    focusPatterns(1);
    EXPECT_EQ(shownValues(), (std::vector<std::string>{"2 0", "7"}));
    // Read after the row was made current, so the difference below counts the delete alone.
    const uint32_t steps = undoCount();
    manager.notifyDeleteCommand();
    EXPECT_EQ(variant->getEcuVariantPatternsCount(), 2u);
    EXPECT_FALSE(patterns[1]->isAttached());
    EXPECT_FALSE(doomedParameter->isAttached());
    EXPECT_EQ(setNames(), (std::vector<std::string>{"ECUVariantPatternSet_01", "ECUVariantPatternSet_02"}));
    // Rows 0, 1, 2 lose row 1, the former row 2 moves into its place, and the current row stays 1.
    // The parameter grid must follow and show "3", the value of the former third set.
    EXPECT_EQ(page->m_patternGrid.getCurrentRow(), 1);
    EXPECT_EQ(shownValues(), std::vector<std::string>{"3"});
    // The set and its two parameters go in a single undo step.
    EXPECT_EQ(undoCount(), steps + 1);
    // New: a third set without parameters, current.
    page->m_patternGrid.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(variant->getEcuVariantPatternsCount(), 3u);
    EXPECT_EQ(setNames().back(), "ECUVariantPatternSet_03");
    EXPECT_EQ(page->m_patternGrid.getCurrentRow(), 2);
    // The parameter grid was showing "3" until now, so an empty grid proves that it followed the
    // new set.
    EXPECT_EQ(page->m_matchingParameterGrid.GetItemCount(), 0);
    // New and Delete of a parameter of the current set.
    page->m_matchingParameterGrid.SetFocus();
    manager.notifyNewCommand();
    // Two sets were left after the delete, so the one just made has index 2.
    OmxEcuVariantPatternPtr fresh = variant->getEcuVariantPatterns(2);
    ASSERT_EQ(fresh->getMatchingParametersCount(), 1u);
    EXPECT_EQ(page->m_matchingParameterGrid.GetItemCount(), 1);
    // The new parameter is made current explicitly, so Delete has a definite row to work on.
    page->m_matchingParameterGrid.setCurrentRow(0);
    page->m_matchingParameterGrid.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(fresh->getMatchingParametersCount(), 0u);
    EXPECT_EQ(page->m_matchingParameterGrid.GetItemCount(), 0);
}

TEST_F(PatternPageFixture, MovingUpKeepsTheSetCurrentAndUndoRefillsBothGrids) {
    ASSERT_TRUE(open());
    focusPatterns(1);
    const uint32_t steps = undoCount();
    // The spin's notification is built by hand and sent to the page as its parent. A delta of -1
    // moves the set up, here from row 1 to row 0.
    NMUPDOWN change{};
    change.hdr.code = UDN_DELTAPOS;
    change.hdr.idFrom = IDC_VARPATTERN_SPIN;
    change.hdr.hwndFrom = page->GetDlgItem(IDC_VARPATTERN_SPIN)->GetSafeHwnd();
    change.iDelta = -1;
    page->SendMessage(WM_NOTIFY, IDC_VARPATTERN_SPIN, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(variant->getEcuVariantPatterns(0).object(), patterns[1].object());
    EXPECT_EQ(page->m_patternGrid.getCurrentRow(), 0);
    // The same object must be first in the model and in the grid, and it must still be the current
    // one.
    EXPECT_EQ(page->m_patternGrid.getRowObject(0).get(), patterns[1].object());
    // Labels follow the position, not the set: the one that was _02 now reads _01, while its
    // parameters stay "2 0" and "7".
    EXPECT_EQ(setNames().front(), "ECUVariantPatternSet_01");
    EXPECT_EQ(shownValues(), (std::vector<std::string>{"2 0", "7"}));
    EXPECT_EQ(undoCount(), steps + 1);
    db()->undo();
    // The database is undone directly, past the page, so the grids are looked at after the reload
    // has been announced.
    manager.notifyReload();
    EXPECT_EQ(page->m_patternGrid.getRowObject(0).get(), patterns[0].object());
    EXPECT_EQ(page->m_patternGrid.GetItemCount(), 3);
    // Which row is current after the reload is left open. Whatever row it is, the parameter grid
    // must hold as many rows as that set has parameters.
    EXPECT_EQ(page->m_matchingParameterGrid.GetItemCount(),
              static_cast<int>(OmxEcuVariantPatternPtr(page->m_patternGrid.getRowObject(
                                   page->m_patternGrid.getCurrentRow()))->getMatchingParametersCount()));
    // The spin ends 8 above the page's bottom; the grids beside it.
    CRect spin, sets, client;
    // Window rectangles come in screen coordinates, so they are converted before they are compared
    // with the client area.
    page->GetDlgItem(IDC_VARPATTERN_SPIN)->GetWindowRect(&spin);
    page->m_patternGrid.GetWindowRect(&sets);
    page->ScreenToClient(&spin);
    page->ScreenToClient(&sets);
    page->GetClientRect(&client);
    EXPECT_EQ(spin.bottom, client.bottom - 8);
    EXPECT_EQ(sets.left, spin.right);
    // Integer arithmetic as in the layout: a client width of 400 gives 400 * 25 / 100 - 8 = 92.
    EXPECT_EQ(sets.Width(), client.Width() * 25 / 100 - 8);
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "ecu_variant_patterns_three_sets.png").empty());
}

TEST_F(PatternPageFixture, ACopiedPatternSetIsWrittenAsTheCellsShowIt) {
    OmxEcuVariantPatternPtr blanks = variant->appendEcuVariantPatterns();
    // Spaces are treated differently by line. In the expected text the service name "Read  Data  "
    // comes out as "Data", while the value "a  b  " loses just its trailing blanks; the missing
    // output reference leaves an empty line.
    appendParameter(blanks, {u"Read  Data  ", nullptr, nullptr, u"a  b  "});
    OmxEcuVariantPatternPtr empty = variant->appendEcuVariantPatterns();
    // ODXLINKs (which another tool may write) show as "->   " and the target's name.
    OmxDiagServicePtr service(variant->appendDiagComms(14).object());
    identified(service, u"Linked");
    OmxParamPtr out = variant->appendPosResponses()->appendParams(73);
    identified(out, u"LinkedOut");
    OmxMatchingParameterPtr linked = variant->appendEcuVariantPatterns()->appendMatchingParameters();
    // The copied text carries the short names "Linked" and "LinkedOut", not the link strings set
    // here.
    linked->getDiagCommRef()->setOdxLink(u"SUB.Linked");
    linked->getOutParamIfRef()->setOdxLink(u"SUB.LinkedOut");
    linked->setExpectedValue(u"5");
    db()->commit(true);
    // The number is both the index of the set in the variant and its row in the grid. The
    // fixture's sets are 0 to 2, so those appended above are 3, 4 and 5.
    struct Row {
        int set;
        const char16_t* text;
    } rows[] = {
        {0, u"!#~?start\r\nReadId\r\nSN   Id\r\n1\r\n!#~?end"},
        {1, u"!#~?start\r\nReadVersion\r\nSNPA   Resp.Version\r\n2 0\r\nReadHw\r\nSN   Hw\r\n7\r\n!#~?end"},
        {3, u"!#~?start\r\nData\r\n\r\na  b\r\n!#~?end"},
        {4, u"!#~?start\r\n!#~?end"},
        {5, u"!#~?start\r\nLinked\r\n->   LinkedOut\r\n5\r\n!#~?end"},
    };
    ASSERT_TRUE(open());
    // The document's Copy and Paste find the page as they find the pattern list's class and parent.
    EXPECT_TRUE(isWindowOfClass(&page->m_patternGrid, "CECUVariantPatternsControl"));
    EXPECT_FALSE(isWindowOfClass(&page->m_matchingParameterGrid, "CECUVariantPatternsControl"));
    // The cast goes from the parent window to the operations interface, and the result must be
    // this very page.
    EXPECT_EQ(dynamic_cast<VarPatternDlgOps*>(page->m_patternGrid.GetParent()), static_cast<VarPatternDlgOps*>(page));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.set);
        // A known text goes in first, so a copy that writes nothing fails here instead of passing
        // on what the previous row left behind.
        putClipboardText(nullptr, u"before");
        focusPatterns(row.set);
        page->copyToClipboard();
        EXPECT_EQ(u8(CString(takeClipboardText(nullptr).c_str())), u8(CString(row.text)));
    }
}

TEST_F(PatternPageFixture, TheReaderTakesOnlyWhatItAccepts) {
    // Rows that create nothing must leave both the number of sets and the undo counter alone. The
    // others add one set in one undo step and name the parameters it must hold.
    struct Row {
        const char* what;
        const char16_t* text;
        bool readOnly, focusOnParameters;
        bool created;
        const char* parameters;
    } rows[] = {
        {"not at the first character", u" !#~?start\r\nA\r\nB\r\nC\r\n!#~?end", false, false, false, ""},
        {"a line break after the end", u"!#~?start\r\nA\r\nB\r\nC\r\n!#~?end\r\n", false, false, false, ""},
        {"the end marker inside a value", u"!#~?start\r\nA!#~?end\r\nB\r\nC\r\n!#~?end", false, false, false, ""},
        {"no end line", u"!#~?start\r\nA\r\nB\r\nC\r\n", false, false, false, ""},
        {"empty", u"", false, false, false, ""},
        {"read-only page", u"!#~?start\r\nA\r\nSN   B\r\nC\r\n!#~?end", true, false, false, ""},
        {"focus on the parameters", u"!#~?start\r\nA\r\nSN   B\r\nC\r\n!#~?end", false, true, false, ""},
        {"the two markers only", u"!#~?start\r\n!#~?end", false, false, true, ""},
        {"a group cut short", u"!#~?start\r\nA\r\nSNPA   P.Q\r\n!#~?end", false, false, true, "A|path:P.Q|;"},
        {"an ODXLINK line", u"!#~?start\r\nS\r\n->   Out\r\nV\r\n!#~?end", false, false, true, "S|sn:Out|V;"},
        {"surplus lines", u"!#~?start\r\nA\r\nB\r\nC\r\nD\r\n!#~?end xyz", false, false, true, "A|sn:B|C;D|sn:|;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(open(row.readOnly));
        // Sets pasted by earlier rows stay in the variant, so the counts are taken afresh for each
        // row.
        const uint32_t before = variant->getEcuVariantPatternsCount();
        const uint32_t steps = undoCount();
        focusPatterns(0);
        // Set 0 stays current and the focus alone moves away, so the focus must be what stops the
        // paste.
        if (row.focusOnParameters) page->m_matchingParameterGrid.SetFocus();
        putClipboardText(nullptr, row.text);
        page->pasteFromClipboard();
        // Stops the test on a mismatch, since the new set is fetched below by the old count as its
        // index.
        ASSERT_EQ(variant->getEcuVariantPatternsCount(), before + (row.created ? 1 : 0));
        EXPECT_EQ(undoCount(), steps + (row.created ? 1 : 0));
        if (!row.created) continue;
        OmxEcuVariantPatternPtr made = variant->getEcuVariantPatterns(before);
        // Three lines make a parameter, and missing ones stay empty. With surplus lines A, B, C
        // and D, the last begins a second parameter, giving "A|sn:B|C;D|sn:|;". A line without a
        // prefix is read as a short name, and text after the end marker on its own line does no
        // harm.
        EXPECT_EQ(describe(made), row.parameters);
        EXPECT_EQ(page->m_patternGrid.getCurrentRow(), static_cast<int>(before));
        EXPECT_EQ(page->m_matchingParameterGrid.GetItemCount(), static_cast<int>(made->getMatchingParametersCount()));
    }
    // An emptied clipboard: nothing, silently.
    ASSERT_TRUE(open());
    focusPatterns(0);
    // The clipboard is emptied through the system itself, so it holds no text format at all,
    // unlike the row above that puts an empty text there.
    ASSERT_TRUE(::OpenClipboard(page->GetSafeHwnd()));
    ::EmptyClipboard();
    ::CloseClipboard();
    const uint32_t before = variant->getEcuVariantPatternsCount();
    page->pasteFromClipboard();
    EXPECT_EQ(variant->getEcuVariantPatternsCount(), before);
}

TEST_F(PatternPageFixture, WithoutAnEcuVariantThePageDoesNothing) {
    // A base variant is a valid location but has no pattern sets for this page to edit.
    manager.setCurrentLocation(base.object());
    ASSERT_TRUE(open());
    EXPECT_EQ(page->m_patternGrid.GetItemCount(), 0);
    EXPECT_EQ(page->m_matchingParameterGrid.GetItemCount(), 0);
    const uint32_t steps = undoCount();
    page->m_patternGrid.SetFocus();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    // Called directly, with no row in the grid that could be moved.
    page->movePatternSet(1);
    // The reader test accepts this same text when an ECU variant is current, so it is the location
    // that stops the paste here.
    putClipboardText(nullptr, u"!#~?start\r\n!#~?end");
    page->pasteFromClipboard();
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(variant->getEcuVariantPatternsCount(), 3u);
    EXPECT_EQ(page->m_patternGrid.GetItemCount(), 0);
}

TEST_F(PatternPageFixture, APatternSetTravelsBetweenTheVariantsOfSomersault) {
    if (!importTestFile("odxtools/somersault.pdx")) GTEST_SKIP() << "somersault.pdx is not in the test data";
    OmxEcuVariantPtr lazy, assiduous;
    for (uint32_t c = 0; c < root()->getDiagLayerContainersCount(); ++c) {
        OmxDiagLayerContainerPtr dlc = root()->getDiagLayerContainers(c);
        for (uint32_t i = 0; i < dlc->getEcuVariantsCount(); ++i) {
            OmxEcuVariantPtr v = dlc->getEcuVariants(i);
            if (u8(v->getShortName()) == "somersault_lazy") lazy = v;
            if (u8(v->getShortName()) == "somersault_assiduous") assiduous = v;
        }
    }
    ASSERT_TRUE(lazy && assiduous);
    // A service of the package: the variant's own or its base variant's.
    MString service;
    // If the parent is not a container, the handle is empty and the loop below is skipped.
    OmxDiagLayerContainerPtr dlc(lazy->getParent());
    for (uint32_t i = 0; dlc && i < dlc->getBaseVariantsCount() && service.empty(); ++i)
        if (dlc->getBaseVariants(i)->getDiagCommsCount() > 0)
            service = dlc->getBaseVariants(i)->getDiagComms(0)->getShortName();
    // A service of the variant itself takes precedence over the one found in a base variant.
    if (lazy->getDiagCommsCount() > 0) service = lazy->getDiagComms(0)->getShortName();
    ASSERT_FALSE(service.empty());
    // Two sets, the second one copied.
    appendParameter(lazy->appendEcuVariantPatterns(), {service.c_str(), u"response", nullptr, u"3"});
    OmxEcuVariantPatternPtr made = lazy->appendEcuVariantPatterns();
    appendParameter(made, {service.c_str(), u"response", nullptr, u"17"});
    appendParameter(made, {service.c_str(), nullptr, u"pos.response.id", u"x y"});
    db()->commit(true);
    // Kept as a string, to be compared after the page has moved on to the other variant.
    const std::string written = describe(made);
    manager.setCurrentLocation(lazy.object());
    ASSERT_TRUE(open());
    // Exactly the two sets made above, which also relies on the imported variant bringing none of
    // its own.
    ASSERT_EQ(page->m_patternGrid.GetItemCount(), 2);
    focusPatterns(1);
    page->copyToClipboard();
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "ecu_variant_patterns.png").empty());

    manager.setCurrentLocation(assiduous.object());
    // The location is read on opening, so a new page is opened for the second variant; the text
    // waits on the clipboard meanwhile.
    ASSERT_TRUE(open());
    const uint32_t before = assiduous->getEcuVariantPatternsCount();
    page->m_patternGrid.SetFocus();
    page->pasteFromClipboard();
    ASSERT_EQ(assiduous->getEcuVariantPatternsCount(), before + 1);
    // The paste appends, so the old count is the index of the copy. Its service and output names
    // must arrive unchanged, as must the blank inside "x y".
    EXPECT_EQ(describe(assiduous->getEcuVariantPatterns(before)), written);
    EXPECT_EQ(page->m_matchingParameterGrid.GetItemCount(), 2);
}
