// The state chart page: states and transitions made and removed without dialogs, the external
// access method of a transition, and the state selection of the start state.
#include <QWidget>

#include <gtest/gtest.h>

#include "dialogs/services/StateChartDialog.h"
#include "editors/reference/RefSelection.h"
#include "page_fixture.h"
#include "panels/PanelSelectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/entry/RefSelectors.h"
#include "refselect/entry/ReferenceSelection.h"
#include "refselect/resources/resource.h"
#include "tests/support/import_testdata.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace statecharttest {

// The real selections for one test; what was installed before comes back after it.
struct RealSelections {
    // Member initialisers run before the constructor's body, so these three copies are taken
    // before installReferenceSelection() is called.
    RefSelectors refs = refSelectors();
    PanelSelectors panels = panelSelectors();
    RefSelection fields = refSelection();
    RealSelections() { installReferenceSelection(); }
    // A destructor does this because a failed ASSERT returns from the test at once, and the next
    // test must still find the earlier selectors.
    ~RealSelections() {
        refSelectors() = refs;
        panelSelectors() = panels;
        refSelection() = fields;
    }
};

// Two charts with no state name in common: CHART has IDLE and RUN with the transition START
// between them, OTHER has OFF and ON. A name alone therefore tells which chart a state came from.
struct StateChartPage : Pages {
    OmxStateChartPtr chart, other;
    void SetUp() override {
        Pages::SetUp();
        chart = base->appendStateCharts();
        chart->setShortName(u"CHART");
        for (const char16_t* name : {u"IDLE", u"RUN"}) chart->appendStates()->setShortName(name);
        other = base->appendStateCharts();
        other->setShortName(u"OTHER");
        for (const char16_t* name : {u"OFF", u"ON"}) other->appendStates()->setShortName(name);
        OmxStateTransitionPtr t = chart->appendStateTransitions();
        t->setShortName(u"START");
        // Both ends are set by short name, as text. That is why the source can still read IDLE
        // after the state itself is deleted.
        t->getSourceRef()->setSnRef(u"IDLE");
        t->getTargetRef()->setSnRef(u"RUN");
        db()->commit(true);
    }
    void TearDown() override {
        // The handles are given up before Pages::TearDown() runs, the reverse of the order in
        // SetUp().
        chart = other = OmxStateChartPtr();
        Pages::TearDown();
    }
    CStateChartDialog* open() { return show<CStateChartDialog>(chart.object(), base.object()); }
};

TEST_F(StateChartPage, NewAndDeleteNeedNoDialogAndLeaveTransitionsAlone) {
    CStateChartDialog* page = open();
    ASSERT_TRUE(page);
    kelmot::test::captureWindow(page, "state_chart_page.png");
    EXPECT_EQ(page->m_states.GetItemCount(), 2);
    EXPECT_EQ(page->m_transitions.GetItemCount(), 1);
    // The script expects no prompt. Its log is read at the end of the test, so it covers each New
    // and Delete below.
    PromptScript none;
    // notifyNewCommand() and notifyDeleteCommand() name no target. The list with the focus takes
    // the command, so the focus has to be set first.
    page->m_transitions.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(chart->getStateTransitionsCount(), 2u);
    EXPECT_EQ(page->m_transitions.GetItemCount(), 2);
    page->m_states.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(chart->getStatesCount(), 3u);
    // Deleting the state a transition starts from leaves the transition's reference.
    for (int r = 0; r < page->m_states.GetItemCount(); ++r)
        if (u8(page->m_states.GetItemText(r, 0)) == "IDLE") page->m_states.setCurrentRow(r);
    page->m_states.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(chart->getStatesCount(), 2u);
    // Transition 0 is START from SetUp(), since New put its transition behind it.
    EXPECT_EQ(u8(CString(chart->getStateTransitions(0)->getSourceRef()->getSnRef().c_str())), "IDLE");
    EXPECT_TRUE(none.log().empty());
}

TEST_F(StateChartPage, TheMethodColumnsWriteTheTransitionsExternalAccessMethod) {
    OmxStateTransitionPtr t = chart->getStateTransitions(0);
    ASSERT_FALSE(t->hasExternalAccessMethod());
    // Without a method the method's cells have nothing; an input makes it.
    EXPECT_FALSE(stateTransitionCell(t.object(), 10, false));
    // The last argument decides whether an absent method is created: false gave nothing above,
    // true makes the method and returns it.
    ODBObjectPtr method = stateTransitionCell(t.object(), 10, true);
    ASSERT_TRUE(method);
    EXPECT_TRUE(t->hasExternalAccessMethod());
    // Which object each column writes to: 0, 4 and 5 the transition, 6 and 10 its method, 1 the
    // transition's long name, 7 the method's long name. Both long names exist once this table is
    // built, so the loop must get these same objects back and not new ones.
    const struct {
        int column;
        ODBObject* expected;
    } cells[] = {
        {0, t.object()}, {4, t.object()}, {5, t.object()}, {6, method.get()}, {10, method.get()},
        {1, ODBObjectPtr(t->getOrCreateLongName()).get()},
        {7, ODBObjectPtr(OmxExternalAccessMethodPtr(method.get())->getOrCreateLongName()).get()},
    };
    for (const auto& c : cells) EXPECT_EQ(stateTransitionCell(t.object(), c.column, true).get(), c.expected) << c.column;
    db()->commit(true);
}

TEST_F(StateChartPage, TheStartStateSelectionOffersTheStatesOfEveryChart) {
    RealSelections real;
    // ON is a state of OTHER, while the page shows CHART. Finding it preselected proves that the
    // selection looks beyond the chart being edited.
    chart->getStartStateRef()->setSnRef(u"ON");
    db()->commit(true);
    CStateChartDialog* page = open();
    ASSERT_TRUE(page);
    PromptScript script;
    std::string title, preselected, tree;
    script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        title = u8(caption);
        auto& select = dynamic_cast<SelectReferenceDlg&>(d);
        // With no item selected the string stays empty, and the check for ON below fails.
        if (HTREEITEM s = select.tree().GetSelectedItem()) preselected = u8(select.tree().GetItemText(s));
        // A std::function, because the lambda calls itself. The loop takes the siblings and the
        // recursion their children.
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM i) {
            for (; i; i = select.tree().GetNextSiblingItem(i)) {
                // Expanded before its children are asked for, so that items a tree adds only on
                // expansion are walked too.
                select.tree().Expand(i, TVE_EXPAND);
                tree += u8(select.tree().GetItemText(i)) + " ";
                walk(select.tree().GetChildItem(i));
            }
        };
        walk(select.tree().GetRootItem());
        d.SendMessage(WM_COMMAND, IDCANCEL);
        return -1;
    });
    page->m_startState.selectReference();
    // Nothing remaining means that the dialog really opened; otherwise the strings checked next
    // would just be empty.
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(title, "Select State ");
    EXPECT_NE(preselected.find("ON"), std::string::npos) << preselected;
    for (const char* state : {"IDLE", "RUN", "OFF", "ON"}) EXPECT_NE(tree.find(state), std::string::npos) << tree;
    // Cancelled: the reference is as it was.
    EXPECT_EQ(u8(CString(chart->getStartStateRef()->getSnRef().c_str())), "ON");
}

TEST_F(StateChartPage, TheChartsOfARealFile) {
    if (!kelmot::test::importTestFile(db(), "odxtools/somersault.pdx")) GTEST_SKIP() << "somersault.pdx is not there";
    OmxStateChartPtr found;
    // Depth first, and both loops test found, so the search ends at the first chart that has
    // states. A chart without states is walked through like any other object.
    std::function<void(ODBObject*)> walk = [&](ODBObject* o) {
        for (uint32_t l = 0; l < o->getListCount() && !found; ++l)
            for (uint32_t i = 0; i < o->getChildCount(l) && !found; ++i) {
                ODBObject* c = o->getChild(l, i);
                if (OmxStateChartPtr s(c); s && s->getStatesCount() > 0) found = s;
                else walk(c);
            }
    };
    walk(root().object());
    ASSERT_TRUE(found) << "no state chart";
    CStateChartDialog* page = show<CStateChartDialog>(found.object(), found.object()->getParent());
    ASSERT_TRUE(page);
    // Compared with the model and not with fixed numbers, so the test does not depend on what the
    // file contains.
    EXPECT_EQ(page->m_states.GetItemCount(), static_cast<int>(found->getStatesCount()));
    EXPECT_EQ(page->m_transitions.GetItemCount(), static_cast<int>(found->getStateTransitionsCount()));
    page->GetQWidget()->resize(760, 520);
    // Lets the resize take effect before the picture is taken.
    kelmot::test::pump();
    kelmot::test::captureWindow(page, "state_chart_somersault.png");
}

}  // namespace statecharttest
