// The protocol stack page: the two fixed lists of suggestions with the stored value added once,
// every keystroke written, and New and Delete of the subset references.
#include <QtCore/qnamespace.h>

#include <algorithm>
#include <tuple>

#include "appconfig/settings.h"
#include "dialogs/layers/ProtStackDialog.h"
#include "dialogs/layers/resources/vehicle_resource.h"
#include "link_page_fixture.h"
#include "tests/support/naming_frame.h"

using namespace layertest;

namespace protstacktest {

// Drives the protocol stack page on a database built anew for each test and compares what the page
// shows with what the stack stores. The fixture makes one stack and six subsets, references five
// of them and opens the page over an element the test chooses. The tests then type into the combos
// or send New and Delete through the manager, and read the result back both from the grid and from
// the stack. Commands depend on the focus, so a test sets it before it sends one.
std::vector<std::string> entries(CComboBox& combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo.GetCount(); ++i) {
        CString text;
        combo.GetLBText(i, text);
        out.push_back(u8(text));
    }
    return out;
}

// Gives the text of the window itself, which for a combo is its edit field and not the entries of
// its list.
std::string windowText(CWnd& w) {
    CString text;
    w.GetWindowText(text);
    return u8(text);
}

struct ProtStackPageFixture : PageHostFixture {
    // Kept so that the test on the imported package can tell this spec from the imported ones.
    OmxComparamSpecPtr spec;
    OmxProtStackPtr stack;
    // In creation order, S_D, S_B, S_E, S_A, S_C, S_F. Index 5 is the one subset the stack does
    // not reference at the start.
    std::vector<OmxComparamSubsetPtr> subsets;

    // The base set-up runs first because everything after it works on root() and db().
    void SetUp() override {
        PageHostFixture::SetUp();
        spec = root()->appendComparamSpecs();
        spec->setShortName(u"SPEC");
        stack = identified(spec->appendProtStacks(), u"STACK");
        // Reference order and name order differ.
        for (const char16_t* n : {u"S_D", u"S_B", u"S_E", u"S_A", u"S_C", u"S_F"}) {
            OmxComparamSubsetPtr subset = identified(root()->appendComparamSubsets(), n);
            subsets.push_back(subset);
        }
        // Stops at five of six, so that New still has S_F to add and the grid can go from 5 rows
        // to 6.
        for (size_t i = 0; i < 5; ++i) stack->addComparamSubsetRefs(subsets[i].object());
        db()->commit(true);
    }
    // The fixture's pointers into the database are dropped before the base class tears down, so
    // none of them is still held at that point.
    void TearDown() override {
        spec = OmxComparamSpecPtr();
        stack = OmxProtStackPtr();
        subsets.clear();
        PageHostFixture::TearDown();
    }
    // The page row is that of class 328 whatever the element is. This lets a test open the stack
    // page over a subset or over null.
    CProtStackDialog* open(ODBObject* element, bool readOnly = false) {
        return openPage<CProtStackDialog>(*propertyPageRow(328), element, readOnly);
    }
    // Reads the names from the stack in stored order, independent of the grid's sorting. Each
    // reference must resolve, since its target is used without a check.
    std::vector<std::string> referenced() {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < stack->getComparamSubsetRefsCount(); ++i)
            out.push_back(u8(stack->getComparamSubsetRefsTarget(i)->getShortName()));
        return out;
    }
};

}  // namespace protstacktest

using namespace protstacktest;

// The fixed lists have 18 and 14 names, and a stored name outside them adds one: MY_PROTOCOL gives
// 19, SAE_J2411_SWCAN gives 15. The third row differs from ISO_11898_RAW only in case and adds
// nothing, and neither does the empty text of the fourth.
TEST_F(ProtStackPageFixture, TheTypeListsOfferTheFixedNamesAndTheStoredOneOnce) {
    struct Row {
        const char16_t* pdu;
        const char16_t* link;
        size_t pduEntries, linkEntries;
    } rows[] = {
        {u"ISO_15765_3_on_ISO_15765_2", u"ISO_11898_2_DWCAN", 18, 14},
        {u"MY_PROTOCOL", u"SAE_J2411_SWCAN", 19, 15},
        {u"iso_11898_raw", u"iso_11898_raw", 18, 14},
        {u"", u"", 18, 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(u8(CString(row.pdu)) + " / " + u8(CString(row.link)));
        stack->setPduProtocolType(row.pdu);
        stack->setPhysicalLinkType(row.link);
        db()->commit(true);
        // A page is opened for each row after the commit, so the entries checked belong to the
        // values just stored.
        CProtStackDialog* page = open(stack.object());
        ASSERT_TRUE(page);
        const std::vector<std::string> pdu = entries(page->m_pduProtocolTypeCombo);
        const std::vector<std::string> link = entries(page->m_physicalLinkTypeCombo);
        EXPECT_EQ(pdu.size(), row.pduEntries);
        EXPECT_EQ(link.size(), row.linkEntries);
        // The edit field keeps the stored spelling, also where the list offers the same name in
        // capitals.
        EXPECT_EQ(windowText(page->m_pduProtocolTypeCombo), u8(CString(row.pdu)));
        EXPECT_EQ(windowText(page->m_physicalLinkTypeCombo), u8(CString(row.link)));
        // The list sorts what it offers; the stored name appears exactly once.
        EXPECT_TRUE(std::is_sorted(link.begin(), link.end(), [](const std::string& a, const std::string& b) {
            // Ignores case. The comparison must stay strictly less than zero, because is_sorted
            // needs an ordering in which equal names are not before each other.
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        }));
        // One row stores this name and expects 15 entries; for the others the count must be 0,
        // which shows that it is not among the fixed 14.
        EXPECT_EQ(std::count(link.begin(), link.end(), "SAE_J2411_SWCAN"), row.linkEntries == 15 ? 1 : 0);
        // This count respects case, so in the third row it also shows that the stored lower-case
        // spelling did not replace the fixed one.
        EXPECT_EQ(std::count(pdu.begin(), pdu.end(), "ISO_11898_RAW"), 1);
        EXPECT_EQ(std::count(pdu.begin(), pdu.end(), "ISO_14230_3_on_ISO_14230_2"), 1);
        EXPECT_EQ(std::count(link.begin(), link.end(), "CCD_UART"), 1);
    }
}

TEST_F(ProtStackPageFixture, EveryKeystrokeIsStored) {
    CProtStackDialog* page = open(stack.object());
    ASSERT_TRUE(page);
    page->m_pduProtocolTypeCombo.SetFocus();
    std::vector<std::string> stored;
    // The stack is read after each single key. A page that wrote only on leaving the field would
    // not give I, IS, ISO here.
    for (const char* key : {"I", "S", "O"}) {
        kelmot::test::typeText(&page->m_pduProtocolTypeCombo, key);
        stored.push_back(u8(stack->getPduProtocolType()));
    }
    EXPECT_EQ(stored, (std::vector<std::string>{"I", "IS", "ISO"}));
    // Emptied key by key: the empty text is stored.
    page->m_physicalLinkTypeCombo.SetFocus();
    kelmot::test::typeText(&page->m_physicalLinkTypeCombo, "CA");
    EXPECT_EQ(u8(stack->getPhysicalLinkType()), "CA");
    // Two key presses for the two characters of CA. The second one empties the field, and that
    // change must reach the stack as well.
    for (int i = 0; i < 2; ++i) kelmot::test::pressKey(&page->m_physicalLinkTypeCombo, Qt::Key_Backspace);
    EXPECT_EQ(u8(stack->getPhysicalLinkType()), "");
}

// The stages build on each other: New without the grid's focus, New with it, Delete of three rows,
// then both commands read-only. The references go from 5 to 6 to 3 and then stay, and the selector
// is asked once in all.
TEST_F(ProtStackPageFixture, NewAddsTheChosenSubsetAndDeleteOnlyReferences) {
    int asked = 0;
    // Answers for the subset selection by handing back S_F and accepting. It refers to locals of
    // this test, so it may be called only while the test runs.
    panelSelectors().selectComparamSubset = [&](ODBObject* context, OmxComparamSubsetPtr& target, DbManager*) {
        ++asked;
        EXPECT_EQ(context, stack.object());
        target = subsets[5];
        return true;
    };
    CProtStackDialog* page = open(stack.object());
    ASSERT_TRUE(page);
    CEditListControl& grid = page->m_comparamSubsetGrid;
    ASSERT_EQ(grid.GetItemCount(), 5);
    // No cell can be edited, so the references change through New and Delete and not by typing.
    for (int c = 0; c < grid.getColumnCount(); ++c) EXPECT_TRUE(grid.getColumnData(c)->readOnly) << c;
    EXPECT_FALSE(grid.m_allowCopy || grid.m_allowCut || grid.m_allowPaste);
    // Not in the grid: nothing.
    page->m_pduProtocolTypeCombo.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 0);
    // Sorted by name, descending: the new row goes to its place.
    grid.sortByColumn(0, false);
    grid.sortByColumn(0, true);
    grid.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(grid.GetItemCount(), 6);
    std::vector<std::string> names;
    for (int r = 0; r < grid.GetItemCount(); ++r) names.push_back(u8(grid.GetItemText(r, 0)));
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Either sort direction is accepted, and the first name shown decides which one is expected. A
    // new row merely put at the end of a descending grid would give S_E to S_A followed by S_F and
    // fail.
    if (names.front() != sorted.front()) std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    // The stack gets the new reference at its end, wherever the sorted grid shows the row.
    EXPECT_EQ(referenced().back(), "S_F");

    // Three selected rows, wherever the sort put them: exactly their references go.
    const std::vector<std::string> doomed = {u8(grid.GetItemText(0, 0)), u8(grid.GetItemText(2, 0)),
                                             u8(grid.GetItemText(5, 0))};
    // Rows 0, 2 and 5 are apart on purpose. A deletion that used row numbers as reference indexes,
    // or let them shift while removing, would strike other subsets than the three names noted
    // above.
    grid.setCurrentRow(0);
    grid.toggleRowSelection(2);
    grid.toggleRowSelection(5);
    grid.SetFocus();
    manager.notifyDeleteCommand();
    std::vector<std::string> left = referenced();
    EXPECT_EQ(left.size(), 3u);
    for (const std::string& d : doomed) EXPECT_EQ(std::count(left.begin(), left.end(), d), 0) << d;
    EXPECT_EQ(grid.GetItemCount(), 3);
    // Only references were removed; all six subsets are still in the database.
    EXPECT_EQ(root()->getComparamSubsetsCount(), 6u);

    // Read-only: neither command acts.
    page = open(stack.object(), true);
    page->m_comparamSubsetGrid.SetFocus();
    manager.notifyNewCommand();
    // Gives Delete a row to act on, so that the unchanged references below are due to the
    // read-only page and not to a missing selection.
    page->m_comparamSubsetGrid.setCurrentRow(0);
    manager.notifyDeleteCommand();
    EXPECT_EQ(referenced(), left);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(page->m_pduProtocolTypeCombo.IsWindowEnabled());
}

// Without a stack the page shows empty fields and its commands act on nothing.
TEST_F(ProtStackPageFixture, AnElementOfAnotherClassOrNoneGivesAnEmptyPage) {
    int asked = 0;
    panelSelectors().selectComparamSubset = [&](ODBObject*, OmxComparamSubsetPtr& target, DbManager*) {
        ++asked;
        target = subsets[5];
        return true;
    };
    // Both entries are cast to the same pointer type because the braced list needs a single
    // element type.
    for (ODBObject* element : {static_cast<ODBObject*>(subsets[0].object()), static_cast<ODBObject*>(nullptr)}) {
        SCOPED_TRACE(element ? "a comparam subset" : "no element");
        // Taken before the page opens, so a step made by opening it would be noticed too.
        const uint32_t steps = undoCount();
        CProtStackDialog* page = open(element);
        ASSERT_TRUE(page);
        EXPECT_EQ(windowText(page->m_pduProtocolTypeCombo), "");
        EXPECT_EQ(windowText(page->m_physicalLinkTypeCombo), "");
        EXPECT_EQ(page->m_comparamSubsetGrid.GetItemCount(), 0);
        page->m_pduProtocolTypeCombo.SetFocus();
        // Typing has no stack to write to and must leave no undo step behind.
        kelmot::test::typeText(&page->m_pduProtocolTypeCombo, "X");
        page->m_comparamSubsetGrid.SetFocus();
        manager.notifyNewCommand();
        manager.notifyDeleteCommand();
        EXPECT_EQ(page->m_comparamSubsetGrid.GetItemCount(), 0);
        EXPECT_EQ(undoCount(), steps);
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(referenced().size(), 5u);
    EXPECT_EQ(root()->getComparamSubsetsCount(), 6u);
}

TEST_F(ProtStackPageFixture, TheNamingPanelAndTheTiColumnFollowTheRuleSet) {
    // Rule set 0 shows the column at index 2 and rule set 2 hides it. The naming frame's height is
    // checked for the same two values.
    for (const auto& [authoring, hidden] : {std::tuple{0, false}, std::tuple{2, true}}) {
        SCOPED_TRACE(authoring);
        setAuthoring(authoring);
        // A saved layout keeps its own visibility: each case starts without one.
        close();
        setListColumInfo(u"IDC_COMPARAMSUBSET_CTRL", u"");
        CProtStackDialog* page = open(stack.object());
        ASSERT_TRUE(page);
        CRect frame;
        page->GetDlgItem(IDC_VEHICLE_NAMING_FRAME)->GetWindowRect(&frame);
        EXPECT_EQ(frame.Height(), kelmot::test::namingFramePixels(authoring));
        EXPECT_EQ(page->m_comparamSubsetGrid.getColumnData(2)->hidden, hidden);
    }
}

TEST_F(ProtStackPageFixture, TheStacksOfTheSomersaultPackage) {
    if (!importTestFile("odxtools/somersault.pdx")) GTEST_SKIP() << "somersault.pdx is not in the test data";
    OmxProtStackPtr real;
    // Both loops also stop on real, so the first stack with the wanted link type is taken. The
    // fixture's own spec is passed over.
    for (uint32_t s = 0; s < root()->getComparamSpecsCount() && !real; ++s) {
        OmxComparamSpecPtr cs = root()->getComparamSpecs(s);
        if (cs.object() == spec.object()) continue;
        for (uint32_t i = 0; i < cs->getProtStacksCount() && !real; ++i)
            if (u8(cs->getProtStacks(i)->getPhysicalLinkType()) == "SAE_J2411_SWCAN") real = cs->getProtStacks(i);
    }
    ASSERT_TRUE(real) << "a protocol stack over SAE_J2411_SWCAN";
    CProtStackDialog* page = open(real.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_comparamSubsetGrid.GetItemCount(), static_cast<int>(real->getComparamSubsetRefsCount()));
    // Without this, a stack with no references would satisfy the comparison above as 0 equal to 0.
    EXPECT_GT(page->m_comparamSubsetGrid.GetItemCount(), 0);
    const std::vector<std::string> link = entries(page->m_physicalLinkTypeCombo);
    // The name is not one of the fixed ones, so its single entry comes from the value stored in
    // the imported stack.
    EXPECT_EQ(std::count(link.begin(), link.end(), "SAE_J2411_SWCAN"), 1);
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "protocol_stack.png").empty());
}
