// The sub-component pattern panel: pattern sets labelled by position, the matching parameters of
// the current one, New and Delete in either list, moves and the refill after undo.
#include "list_panel_fixture.h"
#include "panels/PanelSelectors.h"
#include "panels/SubComponentPatternDialog.h"
#include "panels/resources/list_panel_resource.h"
#include "platform/win32/commctrl.h"

using namespace panelstest;

namespace {

using Names = std::vector<std::string>;

// Drives the sub-component pattern panel through its lists, commands and notifications and
// compares what it shows with the model. The left-hand data are pattern sets, labelled by
// position; the second list shows the matching parameters of whichever set is current, so most
// checks look at both lists. A test first fills the model with addPatterns, then calls open, and
// from there works through the panel, the manager or window messages. New and Delete carry no
// target and go to the list that has the focus, so SetFocus comes before each of them.
struct Patterns : PanelHost {
    OmxSubComponentPtr sub;
    CSubComponentPatternDialog* panel = nullptr;

    void SetUp() override {
        PanelHost::SetUp();
        sub = variant->appendSubComponents();
        sub->setShortName(u"Sub");
        db()->commit(true);
    }
    void TearDown() override {
        // The panel works on the object behind sub, so it is closed before that pointer is
        // dropped.
        closePanel(host.frame);
        sub = OmxSubComponentPtr();
        PanelHost::TearDown();
    }
    // patterns[i] gets one matching parameter per expected value in values[i].
    void addPatterns(const std::vector<Names>& values) {
        for (const Names& v : values) {
            OmxSubComponentPatternPtr p = sub->appendSubComponentPatterns();
            for (const std::string& e : v) p->appendMatchingParameters()->setExpectedValue(orvadb::fromUtf8(e));
        }
        // One commit for all patterns, made before the panel opens, so that filling the model
        // stays apart from the edits under test.
        db()->commit(true);
    }
    // Can be called again within a test, as the panel before is closed first. The host is made
    // active because the New and Delete commands depend on the focus.
    void open(bool readOnly = false) {
        closePanel(host.frame);
        panel = show(new CSubComponentPatternDialog(sub.object(), &manager, readOnly), IDD_SUB_COMPONENT_PATTERNS, readOnly);
        kelmot::test::showActive(&host);
    }
    Names labels() { return columnTexts(panel->m_patterns, 0); }
    // Column 2 is the expected value, the only one addPatterns fills; the two columns before it
    // are references.
    Names parameters() { return columnTexts(panel->m_parameters, 2); }
    // Builds the labels with patternSetLabel itself, so it checks count and order. The literal
    // texts are pinned in the tests that spell them out.
    static Names numbered(int n) {
        Names out;
        for (int i = 0; i < n; ++i) out.push_back(u8(patternSetLabel(i)));
        return out;
    }
};

}  // namespace

TEST_F(Patterns, RowsAreLabelledByPositionAndShowTheCurrentPatternsParameters) {
    // The sets differ in both number and text of their parameters, so showing the wrong set cannot
    // go unnoticed.
    addPatterns({{"a1", "a2"}, {"b1"}, {"c1"}});
    open();
    EXPECT_EQ(labels(), (Names{"SubComponentPatternSet_01", "SubComponentPatternSet_02", "SubComponentPatternSet_03"}));
    EXPECT_EQ(headers(panel->m_parameters), (Names{"DiagComm Snref", "Output Parameter Snref", "Expected value"}));
    EXPECT_EQ(u8(panel->m_patterns.getListName()), "IDX_SUBCOMPONENTPATTERN_CTRL");
    EXPECT_EQ(u8(panel->m_parameters.getListName()), "IDX_SUBCOMPONENTMATCHINGPARAMETERS_CTRL");
    EXPECT_FALSE(panel->m_patterns.m_allowCopy || panel->m_patterns.m_allowPaste || panel->m_parameters.m_allowCopy ||
                 panel->m_parameters.m_allowPaste);
    EXPECT_TRUE(panel->m_patterns.getColumnData(0)->readOnly);
    EXPECT_FALSE(panel->m_patterns.getColumnData(0)->canHide);
    EXPECT_EQ(parameters(), (Names{"a1", "a2"}));
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "sub_component_patterns_419.png").empty());
    // selecting another pattern set shows its parameters
    panel->m_patterns.setCurrentRow(1);
    // Sent by hand after the row is set by program, naming the object of the new row, so that the
    // panel refills the parameter list.
    manager.notifyListSelection(panel->m_patterns.getRowObject(1).get());
    EXPECT_EQ(parameters(), Names{"b1"});
    // the expected value is edited in place
    ASSERT_TRUE(typeIntoCell(panel->m_parameters, 0, 2, u"b9"));
    // Row 0 of the parameter list belongs to the set at index 1, the current one; an edit that
    // went to the first set would leave "b1" here.
    EXPECT_EQ(u8(sub->getSubComponentPatterns(1)->getMatchingParameters(0)->getExpectedValue()), "b9");
}

TEST_F(Patterns, LabelsTakeThreeDigitsFromTheHundredthRow) {
    // A hundred sets without parameters. Two digits are the least width, not a limit: index 98
    // gives "99" and index 99 gives "100".
    addPatterns(std::vector<Names>(100));
    open();
    const Names l = labels();
    ASSERT_EQ(l.size(), 100u);
    EXPECT_EQ(l[98], "SubComponentPatternSet_99");
    EXPECT_EQ(l[99], "SubComponentPatternSet_100");
}

TEST_F(Patterns, DeletingAPatternSetRenumbersAndTakesItsParameters) {
    addPatterns({{"a1"}, {"b1", "b2"}, {"c1"}});
    // Kept from before the deletion so that the row can be compared by object, since its label
    // changes from 03 to 02.
    OmxSubComponentPatternPtr third = sub->getSubComponentPatterns(2);
    open();
    panel->m_patterns.setCurrentRow(1);
    panel->m_patterns.SetFocus();
    manager.notifyDeleteCommand();
    db()->commit(true);
    EXPECT_EQ(sub->getSubComponentPatternsCount(), 2u);
    EXPECT_EQ(labels(), numbered(2));
    EXPECT_EQ(panel->m_patterns.getRowObject(1).get(), third.object());   // the former third is labelled 02
    // The current row number stays at 1, but the former third set has moved into it, so the
    // parameters shown must change to "c1".
    EXPECT_EQ(panel->m_patterns.getCurrentRow(), 1);
    EXPECT_EQ(parameters(), Names{"c1"});
    // undo brings it back with its parameters; the panel refills
    db()->undo();
    // The undo changes the model; the reload notification is what makes the open panel read it
    // again.
    manager.notifyReload();
    EXPECT_EQ(labels(), numbered(3));
    EXPECT_EQ(sub->getSubComponentPatterns(1)->getMatchingParametersCount(), 2u);
    // a matching parameter of the current pattern
    panel->m_patterns.setCurrentRow(1);
    // Refreshed directly here instead of through a selection notification, so that the list holds
    // b1 and b2 before the first of them is deleted.
    panel->refreshMatchingParameters();
    panel->m_parameters.setCurrentRow(0);
    panel->m_parameters.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(parameters(), Names{"b2"});
    EXPECT_EQ(sub->getSubComponentPatterns(1)->getMatchingParametersCount(), 1u);
    // Deleting a parameter must leave the pattern sets alone, although the same command deletes
    // sets when their list has the focus.
    EXPECT_EQ(labels(), numbered(3));
}

TEST_F(Patterns, NewAddsAPatternSetOrAParameterToTheCurrentOne) {
    open();
    // without a pattern set the parameter list adds nothing
    panel->m_parameters.SetFocus();
    manager.notifyNewCommand();
    // A parameter needs a set to belong to; the command must not create one on its own.
    EXPECT_EQ(sub->getSubComponentPatternsCount(), 0u);
    panel->m_patterns.SetFocus();
    manager.notifyNewCommand();
    // Stops the test on failure, because the lines below reach into the set at index 0.
    ASSERT_EQ(sub->getSubComponentPatternsCount(), 1u);
    EXPECT_EQ(labels(), numbered(1));
    EXPECT_EQ(panel->m_patterns.getCurrentRow(), 0);
    EXPECT_TRUE(parameters().empty());
    panel->m_parameters.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(sub->getSubComponentPatterns(0)->getMatchingParametersCount(), 1u);
    EXPECT_EQ(panel->m_parameters.GetItemCount(), 1);
    // a second pattern set becomes current and shows its (empty) parameters
    panel->m_patterns.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(labels(), numbered(2));
    EXPECT_EQ(panel->m_patterns.getCurrentRow(), 1);
    // The first set has a parameter by now, so an empty list proves that the panel has switched to
    // the new set.
    EXPECT_TRUE(parameters().empty());
    // focus elsewhere: nothing
    host.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(sub->getSubComponentPatternsCount(), 2u);
}

// The same object is followed through the model and the rows, because the labels depend on
// position alone and read the same before and after the move.
TEST_F(Patterns, MovingTheSecondPatternUpRenumbersAndShowsItsParameters) {
    addPatterns({{"a1"}, {"b1"}, {"c1"}});
    OmxSubComponentPatternPtr second = sub->getSubComponentPatterns(1);
    open();
    panel->m_patterns.setCurrentRow(1);
    // Stands in for a click on the spin control: it reports to its parent through WM_NOTIFY, and a
    // delta of -1 means one place up.
    NMUPDOWN ud{};
    ud.hdr = {panel->GetDlgItem(IDC_PATTERNS_SPIN)->GetSafeHwnd(), IDC_PATTERNS_SPIN, static_cast<UINT>(UDN_DELTAPOS)};
    ud.iDelta = -1;
    panel->SendMessage(WM_NOTIFY, IDC_PATTERNS_SPIN, reinterpret_cast<LPARAM>(&ud));
    EXPECT_EQ(sub->getSubComponentPatterns(0).object(), second.object());
    EXPECT_EQ(panel->m_patterns.getRowObject(0).get(), second.object());
    EXPECT_EQ(labels(), numbered(3));
    EXPECT_EQ(panel->m_patterns.getCurrentRow(), 0);
    EXPECT_EQ(parameters(), Names{"b1"});
    // at the start it stays
    panel->movePatterns(-1);
    // Already at index 0, so the further move has no room and must neither wrap round nor change
    // the parameters shown.
    EXPECT_EQ(sub->getSubComponentPatterns(0).object(), second.object());
    EXPECT_EQ(parameters(), Names{"b1"});
}

TEST_F(Patterns, ReadOnlyPanelsChangeNothing) {
    addPatterns({{"a1"}, {"b1"}});
    open(true);
    // The second row is current so that a move up would have room; only the read-only state can
    // stop it.
    panel->m_patterns.setCurrentRow(1);
    panel->movePatterns(-1);
    panel->m_patterns.SetFocus();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    panel->m_parameters.SetFocus();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(sub->getSubComponentPatternsCount(), 2u);
    EXPECT_EQ(sub->getSubComponentPatterns(1)->getMatchingParametersCount(), 1u);
    EXPECT_EQ(sub->getSubComponentPatterns(1)->getMatchingParameters(0)->getExpectedValue(), u"b1");
    EXPECT_TRUE(panel->m_patterns.isReadOnly());
    EXPECT_TRUE(panel->m_parameters.isReadOnly());
}

TEST_F(Patterns, HelpShowsTheSubComponentTopic) {
    std::vector<std::string> topics;
    auto saved = dbHubServices().showHelpTopic;
    // Replaces a service shared beyond this test with one that records the topic. It refers to the
    // local vector, so the saved one must be put back before the test ends.
    dbHubServices().showHelpTopic = [&](const CString& t) { topics.push_back(u8(t)); };
    open();
    // Zeroed, so it names no control, and the topic has to come from the panel itself.
    HELPINFO info{};
    panel->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/6B2682436724204FBDF6F6CF905F8C62.html"});
    dbHubServices().showHelpTopic = saved;
}
