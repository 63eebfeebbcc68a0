// The sub-component page: its connector lists, and the interface references of the current
// parameter connector, which follow the database (another page, undo and redo).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dialogs/services/SubComponentDialog.h"
#include "page_fixture.h"
#include "selection_answer.h"
#include "tests/support/list_rows.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace subcomponenttest {

// C1 has the input references A and B and the output reference OUT_1, C2 has only the input
// reference Z. No name occurs twice, so the text of a row tells whose references are listed. These
// names need not resolve: the request's parameter is P_IN.
struct SubComponentPage : Pages {
    OmxSubComponentPtr sub;
    OmxSubComponentParamConnectorPtr first, second;
    void SetUp() override {
        Pages::SetUp();
        // A service whose request has the parameter the connectors name.
        OmxRequestPtr request = base->appendRequests();
        request->setShortName(u"RQ");
        request->setOdxId(u"RQ.id");
        request->appendParams(73)->setShortName(u"P_IN");
        OmxDiagServicePtr service(ODBObjectPtr(base->appendDiagComms(14)).get());
        service->setShortName(u"Read");
        // This completes the way from a connector to a parameter: the connector names Read, Read
        // refers to RQ, and RQ has P_IN. The parameter selection opened by New depends on it.
        service->setRequestRefTarget(request.object());
        sub = base->appendSubComponents();
        sub->setShortName(u"SC");
        first = sub->appendSubComponentParamConnectors();
        first.object()->setShortName(u"C1");
        first->getDiagCommRef()->setSnRef(u"Read");
        first->addInParamIfRefsSnRef(u"A");
        first->addInParamIfRefsSnRef(u"B");
        first->addOutParamIfRefsSnRef(u"OUT_1");
        second = sub->appendSubComponentParamConnectors();
        second.object()->setShortName(u"C2");
        second->addInParamIfRefsSnRef(u"Z");
        db()->commit(true);
    }
    void TearDown() override {
        sub = OmxSubComponentPtr();
        // Like sub, these handles are dropped before the base fixture is taken down.
        first = second = OmxSubComponentParamConnectorPtr();
        Pages::TearDown();
    }
    CSubComponentDialog* open(int tab = 1) {
        // The page takes its first tab from the saved setting, so the setting is written before
        // the page is shown. Tab 1 holds the parameter connectors.
        setTabPage(u"SubComponent", tab);
        return show<CSubComponentDialog>(sub.object(), base.object());
    }
    // The connector's row made current, as a click on it does.
    void choose(CSubComponentDialog* page, ODBObject* connector) {
        // The row is found by its object, so the order of the list does not matter.
        for (int r = 0; r < page->m_paramConnectors.GetItemCount(); ++r)
            if (page->m_paramConnectors.getRowObject(r).get() == connector) page->m_paramConnectors.setCurrentRow(r);
        // The list's current row and the page's current connector are separate. This notice is
        // what makes the reference lists change.
        manager.notifyListSelection(connector);
    }
    // Sorted, so that a comparison does not depend on row order. The expected vectors have to be
    // written in sorted order too.
    static std::vector<std::string> rows(CEditListControl& list) {
        std::vector<std::string> texts = kelmot::test::listColumn(list, 0);
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

using V = std::vector<std::string>;

TEST_F(SubComponentPage, TheReferenceListsShowTheCurrentConnector) {
    CSubComponentDialog* page = open();
    ASSERT_TRUE(page);
    kelmot::test::captureWindow(page, "sub_component_page.png");
    // Empty until a connector is chosen.
    EXPECT_EQ(page->m_inRefs.GetItemCount(), 0);
    choose(page, first.object());
    // The parentheses keep the comma inside the braces from splitting the macro's arguments. A
    // vector with one element does without them.
    EXPECT_EQ(rows(page->m_inRefs), (V{"SN   A", "SN   B"}));
    EXPECT_EQ(rows(page->m_outRefs), V{"SN   OUT_1"});
    choose(page, second.object());
    EXPECT_EQ(rows(page->m_inRefs), V{"SN   Z"});
    // C2 has no output references, so OUT_1 of the connector chosen before has to disappear.
    EXPECT_EQ(rows(page->m_outRefs), V{});
}

TEST_F(SubComponentPage, TheReferenceListsFollowTheDatabase) {
    CSubComponentDialog* page = open();
    ASSERT_TRUE(page);
    choose(page, first.object());
    // Another page adds a reference: it is listed.
    first->addInParamIfRefsSnRef(u"C");
    first->addOutParamIfRefsSnRef(u"OUT_2");
    // The references were added on the model, without a word to the page. The commit alone has to
    // refresh both lists.
    db()->commit(true);
    EXPECT_EQ(rows(page->m_inRefs), (V{"SN   A", "SN   B", "SN   C"}));
    EXPECT_EQ(rows(page->m_outRefs), (V{"SN   OUT_1", "SN   OUT_2"}));
    // Undo takes it away again, redo brings it back (as the document's commands run them).
    db()->undo();
    // C and OUT_2 went in with one commit, so a single undo takes both away.
    manager.notifyReload();
    kelmot::test::pump();
    EXPECT_EQ(rows(page->m_inRefs), (V{"SN   A", "SN   B"}));
    EXPECT_EQ(rows(page->m_outRefs), V{"SN   OUT_1"});
    db()->redo();
    manager.notifyReload();
    kelmot::test::pump();
    EXPECT_EQ(rows(page->m_inRefs), (V{"SN   A", "SN   B", "SN   C"}));
    // A reference removed elsewhere leaves no stale row to delete.
    first->removeInParamIfRefs(0);
    // Index 0 was A, which leaves B and C.
    db()->commit(true);
    EXPECT_EQ(rows(page->m_inRefs), (V{"SN   B", "SN   C"}));
    // The connector itself removed: both lists empty.
    sub->removeSubComponentParamConnectors(first.object());
    db()->commit(true);
    kelmot::test::pump();
    // The test leaves open which row is current after the removal. If it is C2, its Z is listed,
    // otherwise nothing is. The output list is empty either way, because C2 has no output
    // references.
    const ODBObjectPtr current = page->m_paramConnectors.getRowObject(page->m_paramConnectors.getCurrentRow());
    EXPECT_EQ(rows(page->m_inRefs), current.get() == second.object() ? V{"SN   Z"} : V{});
    EXPECT_EQ(rows(page->m_outRefs), V{});
}

TEST_F(SubComponentPage, DeleteRemovesExactlyTheSelectedReferences) {
    // With a third reference, two can be deleted and one must stay.
    first->addInParamIfRefsSnRef(u"C");
    db()->commit(true);
    CSubComponentDialog* page = open();
    ASSERT_TRUE(page);
    choose(page, first.object());
    // The texts of the selected rows are kept, because the rows are gone after the command.
    const V selected = kelmot::test::selectListRows(page->m_inRefs, 0, 2);
    manager.notifyDeleteCommand();
    ASSERT_EQ(first->getInParamIfRefsCount(), 1u);
    // Built in the form the list shows, prefix included, so that it can be looked up among the
    // selected texts and compared with the remaining row.
    const std::string kept = "SN   " + u8(CString(first->getInParamIfRefs(0)->getSnRef().c_str()));
    EXPECT_EQ(std::find(selected.begin(), selected.end(), kept), selected.end());
    EXPECT_EQ(rows(page->m_inRefs), V{kept});
    // A row whose reference the list does not hold is left alone.
    const auto before = modelState();
    // This empties the list's own array but leaves the row on display, so the row no longer leads
    // to a reference. Delete must then leave the count at 1.
    page->m_inRefs.m_references.RemoveAll();
    page->m_inRefs.SetFocus();
    page->m_inRefs.setCurrentRow(0);
    manager.notifyDeleteCommand();
    EXPECT_EQ(first->getInParamIfRefsCount(), 1u);
    EXPECT_EQ(modelState(), before);
}

TEST_F(SubComponentPage, NewInAReferenceListOpensTheParameterSelection) {
    // A connector without input references, but with Read as its service: the list starts empty
    // and the selection has P_IN to offer.
    OmxSubComponentParamConnectorPtr bare = sub->appendSubComponentParamConnectors();
    bare.object()->setShortName(u"C0");
    bare->getDiagCommRef()->setSnRef(u"Read");
    db()->commit(true);
    CSubComponentDialog* page = open();
    ASSERT_TRUE(page);
    choose(page, bare.object());
    struct Case {
        const char* what;
        const char16_t* pick;   // null: cancel
        V rows;
    };
    // The cases share one connector and build on each other. Cancelling comes first and must leave
    // the list empty, then the pick adds the one reference counted after the loop.
    const Case cases[] = {
        {"cancelled", nullptr, V{}},
        {"the request parameter", u"P_IN[P_IN]", V{"SN   P_IN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromptScript script;
        std::string title;
        // The answer is prepared before New, because the dialog opens and closes within the
        // command.
        answerSelection(script, title, c.pick);
        page->m_inRefs.SetFocus();
        manager.notifyNewCommand();
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(title, "Select InParamIf");
        EXPECT_EQ(rows(page->m_inRefs), c.rows);
    }
    EXPECT_EQ(bare->getInParamIfRefsCount(), 1u);
    // The row just added becomes the current one: with one reference that is row 0.
    EXPECT_EQ(page->m_inRefs.getCurrentRow(), page->m_inRefs.GetItemCount() - 1);
}

TEST_F(SubComponentPage, ConnectorListsTabsAndReadOnly) {
    // A saved tab of 3 opens the environment-data connectors.
    CSubComponentDialog* page = open(3);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->currentTab(), 3);
    EXPECT_TRUE(page->m_envDataConnectors.IsWindowVisible());
    EXPECT_FALSE(page->m_paramConnectors.IsWindowVisible());
    // New and Delete in the focused connector list.
    struct Case {
        const char* what;
        int tab;
        CEditListControl* list;
        // A function and not a number, because the count is read again after each command.
        std::function<uint32_t()> count;
    };
    const Case cases[] = {
        {"DTC connectors", 2, &page->m_dtcConnectors, [&] { return sub->getDtcConnectorsCount(); }},
        {"environment-data connectors", 3, &page->m_envDataConnectors, [&] { return sub->getEnvDataConnectorsCount(); }},
        {"table-row connectors", 4, &page->m_tableRowConnectors, [&] { return sub->getTableRowConnectorsCount(); }},
        {"parameter connectors", 1, &page->m_paramConnectors, [&] { return sub->getSubComponentParamConnectorsCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetCurSel() does not notify the page of the change as a user's click would, so
        // showCurrentTab() is called to switch the lists.
        page->m_tabs.SetCurSel(c.tab);
        page->showCurrentTab();
        // The parameter connectors start at 2 from SetUp(): New makes 3, row 2 is deleted, and 2
        // remain. The other kinds go from 0 to 1 and back.
        const uint32_t before = c.count();
        c.list->SetFocus();
        manager.notifyNewCommand();
        EXPECT_EQ(c.count(), before + 1);
        EXPECT_EQ(c.list->GetItemCount(), static_cast<int>(before + 1));
        c.list->SetFocus();
        // The last row is taken as the new connector's, so that Delete takes back what New added.
        c.list->setCurrentRow(c.list->GetItemCount() - 1);
        manager.notifyDeleteCommand();
        EXPECT_EQ(c.count(), before);
    }
    // The table-row connector's columns: the header names the row's description.
    page->m_tabs.SetCurSel(4);
    page->showCurrentTab();
    EXPECT_EQ(u8(page->m_tableRowConnectors.getColumnData(4)->caption), "TableRowDescRef");

    // A blocked database: New and Delete do nothing, the page closes on the tab it shows.
    manager.selectElement(nullptr, true);
    // The page was opened on tab 3 and last switched to 4. Closing it saved the tab on display,
    // not the one it started with.
    EXPECT_EQ(getTabPage(u"SubComponent"), 4);
    // Set before the page is opened, so that the page is built for a blocked database.
    blockEdits = true;
    page = open(1);
    ASSERT_TRUE(page);
    // With C1 chosen the input list has rows, so Delete has something it could remove.
    choose(page, first.object());
    const auto before = modelState();
    // The two lists have different types, and the braces need one common pointer type.
    for (CEditListControl* list : {static_cast<CEditListControl*>(&page->m_paramConnectors), static_cast<CEditListControl*>(&page->m_inRefs)}) {
        list->SetFocus();
        list->setCurrentRow(0);
        manager.notifyNewCommand();
        manager.notifyDeleteCommand();
    }
    EXPECT_EQ(modelState(), before);
    EXPECT_TRUE(page->m_paramConnectors.isReadOnly());
}

}  // namespace subcomponenttest
