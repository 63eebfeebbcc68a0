// The function node page: its tabs for nodes and groups, the component connectors with their
// labels, ECU variants and diagnostic object connector panel, and the parameter lists.
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "dialogs/services/BaseFunctionNodeDialog.h"
#include "dialogs/services/DiagObjectConnectorDialog.h"
#include "page_fixture.h"
#include "tests/support/failing_view.h"
#include "selection_answer.h"
#include "panels/AudienceDialog.h"
#include "panels/resources/panel_resource.h"
#include "tests/support/import_testdata.h"
#include "tests/support/list_rows.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace functionnodetest {

// The dictionary and its one node are committed before a test begins, so each test adds its own
// connectors, groups or references to an otherwise bare NODE. The helpers open pages, make targets
// and choose connector rows in the same way for all tests.
struct FunctionNodePage : Pages {
    OmxFunctionDictionaryPtr dictionary;
    OmxFunctionNodePtr node;
    void SetUp() override {
        Pages::SetUp();
        dictionary = root()->appendFunctionDictionaries();
        dictionary->setShortName(u"FD");
        node = dictionary->appendFunctionNodes();
        node->setShortName(u"NODE");
        db()->commit(true);
    }
    void TearDown() override {
        dictionary = OmxFunctionDictionaryPtr();
        node = OmxFunctionNodePtr();
        Pages::TearDown();
    }
    CBaseFunctionNodeDialog* open(ODBObject* element, int savedTab = 0) {
        // A page shown before saves its tab when it goes.
        manager.selectElement(nullptr, true);
        kelmot::test::pump();
        // The tab is stored after the old page has gone and its events have been pumped; stored
        // earlier, it would be overwritten by the old page's own tab.
        setTabPage(u"BaseFunctionNode", savedTab);
        return show<CBaseFunctionNodeDialog>(element);
    }
    // An ECU variant EV_A and a multiple ECU job MJ that references can be chosen for.
    std::pair<OmxEcuVariantPtr, OmxMultipleEcuJobPtr> addTargets() {
        // Nothing is committed here. Both callers commit afterwards, before they count undo steps,
        // so making the targets never shows up in those counts.
        OmxEcuVariantPtr variant = container->appendEcuVariants();
        variant->setShortName(u"EV_A");
        variant->setOdxId(u"EV_A.id");
        OmxMultipleEcuJobSpecPtr spec = root()->appendMultipleEcuJobSpecs();
        spec->setShortName(u"SPEC");
        OmxMultipleEcuJobPtr job = spec->appendMultipleEcuJobs();
        job->setShortName(u"MJ");
        job->setOdxId(u"MJ.id");
        return {variant, job};
    }
    // function_node0 of function_dictionary.odx-fd, read into the database; null without the file.
    OmxFunctionNodePtr importRealNode() {
        // The result is also null when the file was read but no dictionary in it has that node, so
        // the tests that use it skip in that case too. The search stops at the first dictionary
        // that has one.
        OmxFunctionNodePtr node0;
        if (!kelmot::test::importTestFile(db(), "odxtools/from-tests/function_dictionary.odx-fd")) return node0;
        for (uint32_t d = 0; d < root()->getFunctionDictionariesCount() && !node0; ++d)
            node0 = root()->getFunctionDictionaries(d)->findFunctionNodes(u"function_node0");
        return node0;
    }
    // The connector row made current as a click makes it.
    void choose(CBaseFunctionNodeDialog* page, int row) {
        // A click has two effects, and both are played: the row becomes current in the list, then
        // the manager is told which object was chosen. The row must exist, since its object is
        // used without a check.
        page->m_connectors.setCurrentRow(row);
        manager.notifyListSelection(page->m_connectors.getRowObject(row).get());
    }
};

TEST_F(FunctionNodePage, ANodeHasFiveTabsAndAGroupSix) {
    OmxFunctionNodeGroupPtr group = dictionary->appendFunctionNodeGroups();
    group->setShortName(u"GROUP");
    // The group refers to NODE so that its sixth tab has a row to show.
    group->addFunctionNodeRefs(node.object());
    db()->commit(true);
    // A saved 5 opens a node on its first tab, and the node's page then saves that.
    CBaseFunctionNodeDialog* page = open(node.object(), 5);
    ASSERT_TRUE(page);
    // Tabs count from 0, so a node has 0 to 4 and a saved 5 is out of range, while for the group
    // below the same 5 is its last tab.
    EXPECT_EQ(page->m_tabs.GetItemCount(), 5);
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_TRUE(page->m_connectors.IsWindowVisible());
    // 5 is stored again while the node's page is open. The 0 read after the page has gone can
    // therefore only be what the page itself saved on leaving.
    setTabPage(u"BaseFunctionNode", 5);
    manager.selectElement(nullptr, true);
    kelmot::test::pump();
    EXPECT_EQ(getTabPage(u"BaseFunctionNode"), 0);
    page = open(group.object(), 5);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_tabs.GetItemCount(), 6);
    EXPECT_EQ(page->currentTab(), 5);
    EXPECT_TRUE(page->m_functionNodes.IsWindowVisible());
    EXPECT_EQ(kelmot::test::listColumn(page->m_functionNodes, 0), std::vector<std::string>{"NODE"});
    // The audience tab shows the panel.
    page->m_tabs.SetCurSel(4);
    // The tab is switched in two calls: SetCurSel() sets the index and showCurrentTab() then
    // brings up what belongs to it.
    page->showCurrentTab();
    EXPECT_TRUE(page->m_audienceFrame.IsWindowVisible());
    EXPECT_NE(dynamic_cast<CAudienceDialog*>(page->m_audienceFrame.getSubDialog()), nullptr);
}

TEST_F(FunctionNodePage, ConnectorsAreLabelledByPositionAndShowTheirPanel) {
    OmxDiagObjectConnectorPtr shared;
    // The four connectors match rows 0 to 3 of the cases below: the first owns DOC, the second
    // refers to it, the third is left bare and the fourth has a link to an id that no object here
    // carries. The first pass must come first, because it sets the shared handle that the second
    // one uses.
    for (int i = 0; i < 4; ++i) {
        OmxComponentConnectorPtr c = node->appendComponentConnectors();
        if (i == 0) {
            shared = c->getOrCreateDiagObjectConnector();
            shared.object()->setShortName(u"DOC");
            shared->setOdxId(u"FD.DOC");
        }
        if (i == 1) c->setDiagObjectConnectorRefTarget(shared.object());
        if (i == 3) c->getDiagObjectConnectorRef()->setOdxLink(u"FD.NOWHERE");
    }
    db()->commit(true);
    CBaseFunctionNodeDialog* page = open(node.object());
    ASSERT_TRUE(page);
    // No connector is given a short name here, so the labels can come from the position alone:
    // index 0 reads _01 and index 3 reads _04.
    EXPECT_EQ(kelmot::test::listColumn(page->m_connectors, 0),
              (std::vector<std::string>{"ComponentConnector_01", "ComponentConnector_02", "ComponentConnector_03",
                                        "ComponentConnector_04"}));
    struct Case {
        const char* what;
        int row;
        bool panel, readOnly;
    };
    const Case cases[] = {
        {"its own connector, writable", 0, true, false},
        {"a referenced connector, read-only", 1, true, true},
        {"neither: an empty frame", 2, false, false},
        {"a reference that names nothing: an empty frame", 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose(page, c.row);
        CDiagObjectConnectorDialog* panel = page->connectorPanel();
        // Presence is asserted first, so the rows with an empty frame leave the loop pass here and
        // the checks below can use the panel.
        ASSERT_EQ(panel != nullptr, c.panel);
        if (!panel) continue;
        // Rows 0 and 1 show the very same object; what tells an owned connector from a referenced
        // one is the read-only state.
        EXPECT_EQ(panel->element(), shared.object());
        EXPECT_EQ(panel->readOnly, c.readOnly);
    }
    // The last case left an empty frame, so row 0 is chosen again to have a panel in the picture.
    choose(page, 0);
    kelmot::test::captureWindow(page, "function_node_page.png");

    // New with "New DiagObjectConnector": a fifth connector with its own, the current row.
    PromptScript script;
    // The answer is scripted before the command is sent, since the dialog comes up while the
    // command runs. A remaining count of 0 then proves that it did come up.
    script.dialog(IDD_NEW_DIAG_OBJECT_CONNECTOR, [](CDialog& d) {
        d.SendMessage(WM_COMMAND, IDC_NEW_DIAG_OBJECT_CONNECTOR);
        return -1;
    });
    page->m_connectors.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(script.remaining(), 0u);
    ASSERT_EQ(node->getComponentConnectorsCount(), 5u);
    EXPECT_TRUE(node->getComponentConnectors(4)->getDiagObjectConnector());
    EXPECT_EQ(u8(page->m_connectors.GetItemText(4, 0)), "ComponentConnector_05");
    EXPECT_EQ(page->m_connectors.getCurrentRow(), 4);
    // The ECU variant list belongs to the current connector, and the new one has no references
    // yet.
    EXPECT_EQ(page->m_ecuVariants.GetItemCount(), 0);

    // Undo and redo, as the document's commands run them, and a connector made elsewhere: the
    // rows follow, labelled by position.
    const auto labels = [&](int count) {
        // The leading zero is fixed text, so this fits counts up to 9; the calls below use 4, 5
        // and 6.
        std::vector<std::string> expected;
        for (int i = 1; i <= count; ++i) expected.push_back("ComponentConnector_0" + std::to_string(i));
        return expected;
    };
    // The fifth connector is chosen so that the undo takes away the object whose panel is on show.
    choose(page, 4);
    ASSERT_NE(page->connectorPanel(), nullptr);
    db()->undo();
    manager.notifyReload();
    kelmot::test::pump();
    EXPECT_EQ(kelmot::test::listColumn(page->m_connectors, 0), labels(4));
    // The panel of the connector undone goes with it.
    if (CDiagObjectConnectorDialog* panel = page->connectorPanel()) EXPECT_TRUE(panel->element()->isAttached());
    // Redo brings the connector back in its old place, so the labels run to _05 again.
    db()->redo();
    manager.notifyReload();
    kelmot::test::pump();
    EXPECT_EQ(kelmot::test::listColumn(page->m_connectors, 0), labels(5));
    // Unlike the undo and redo above, no notifyReload() follows here: the sixth row has to appear
    // from the commit alone.
    node->appendComponentConnectors();
    db()->commit(true);
    kelmot::test::pump();
    EXPECT_EQ(kelmot::test::listColumn(page->m_connectors, 0), labels(6));
}

// The connector holds references to three variants that lie in the container. Deleting it must
// clear the references and leave the variants.
TEST_F(FunctionNodePage, DeletingAConnectorRemovesItsEcuVariantReferences) {
    OmxComponentConnectorPtr c = node->appendComponentConnectors();
    for (const char16_t* name : {u"EV1", u"EV2", u"EV3"}) {
        OmxEcuVariantPtr v = container->appendEcuVariants();
        v->setShortName(name);
        v->setOdxId(std::u16string(name) + u".id");
        c->addEcuVariantRefs(v.object());
    }
    db()->commit(true);
    CBaseFunctionNodeDialog* page = open(node.object());
    ASSERT_TRUE(page);
    choose(page, 0);
    EXPECT_EQ(kelmot::test::listColumn(page->m_ecuVariants, 0).size(), 3u);
    page->m_connectors.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(node->getComponentConnectorsCount(), 0u);
    // The handle c outlives the deletion, so the references of the removed connector can still be
    // counted: 0 there, while the container below keeps its 3 variants.
    EXPECT_EQ(c->getEcuVariantRefsCount(), 0u);
    EXPECT_EQ(container->getEcuVariantsCount(), 3u);
    EXPECT_EQ(page->m_connectors.GetItemCount(), 0);
}

TEST_F(FunctionNodePage, AFailedNewOrDeleteOfTheConnectorPanelLeavesTheConnectorAsItWas) {
    OmxDiagObjectConnectorPtr doc = node->appendComponentConnectors()->getOrCreateDiagObjectConnector();
    doc.object()->setShortName(u"DOC");
    for (const char16_t* name : {u"A", u"B"}) doc->appendDtcConnectors()->setShortName(name);
    db()->commit(true);
    CBaseFunctionNodeDialog* page = open(node.object());
    ASSERT_TRUE(page);
    choose(page, 0);
    CDiagObjectConnectorDialog* panel = page->connectorPanel();
    ASSERT_TRUE(panel);
    CEditListControl& list = panel->m_dtcConnectors;
    ASSERT_EQ(list.GetItemCount(), 2);
    // It fails once, on the insertion of a DTC connector or on the second removal of one.
    kelmot::test::FailingView failing(338, "No room for another connector");
    // The view is registered after the page is open and the panel filled, so its failures strike
    // the two commands below and not the preparation.
    manager.registerView(&failing);
    // New and Delete run on the same list. Each must leave two rows and the old undo count, which
    // is also the state the next pass starts from.
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew ? "New" : "Delete of both rows");
        const uint32_t steps = db()->getUndoCount();
        list.SetFocus();
        list.setCurrentRow(0);
        // New needs a current row at most, while Delete gets both rows selected so that there is a
        // second removal to fail.
        if (!isNew) {
            list.toggleRowSelection(0);
            list.toggleRowSelection(1);
        }
        // With failDeletion(2) the first connector is already removed when the second removal
        // fails. The count of 2 below therefore shows that the first one was put back.
        isNew ? failing.failInsert() : failing.failDeletion(2);
        {
            PromptScript script;
            script.messageBox(u"No room for another connector");
            isNew ? manager.notifyNewCommand() : manager.notifyDeleteCommand();
        }
        EXPECT_EQ(doc->getDtcConnectorsCount(), 2u);
        // Changes left pending would be taken into the next commit, so the failed command must
        // leave none as well as no undo step.
        EXPECT_FALSE(db()->hasPendingChanges());
        EXPECT_EQ(db()->getUndoCount(), steps);
        EXPECT_EQ(list.GetItemCount(), 2);
    }
    // The view is a local of this test while the manager lives on into TearDown(), so it is taken
    // out before it is destroyed.
    manager.unregisterView(&failing);
}

// New in a reference list, and in the connector list by "New DiagObjectConnectorRef": the
// selection each opens, by its title, what a choice adds and what a cancel leaves.
TEST_F(FunctionNodePage, EachNewOpensItsSelection) {
    OmxComponentConnectorPtr first = node->appendComponentConnectors();
    const auto [variant, job] = addTargets();
    node->setOdxId(u"NODE.id");
    // The offered connector lies in another node. The reference thus crosses nodes, and state(),
    // which lists the connectors of NODE, does not count the donor's.
    OmxFunctionNodePtr donor = dictionary->appendFunctionNodes();
    donor->setShortName(u"DONOR");
    OmxDiagObjectConnectorPtr offered = donor->appendComponentConnectors()->getOrCreateDiagObjectConnector();
    offered.object()->setShortName(u"DOC");
    offered->setOdxId(u"FD.DOC");
    OmxFunctionNodeGroupPtr group = dictionary->appendFunctionNodeGroups();
    group->setShortName(u"GROUP");
    db()->commit(true);
    // The selections of function nodes and connectors offer the current dictionary's.
    manager.setCurrentLocation(dictionary.object());

    // What the node and the group reference, and what each of the node's connectors has.
    auto names = [](uint32_t count, const std::function<ODBObjectPtr(uint32_t)>& at) {
        // Each name brings its own leading space, so a list with EV_A reads "variants EV_A" and an
        // empty one just "variants". A reference without a target shows as a question mark.
        std::string out;
        for (uint32_t i = 0; i < count; ++i) {
            ODBObjectPtr o = at(i);
            out += " " + (o ? u8(CString(o->getShortName().c_str())) : std::string("?"));
        }
        return out;
    };
    auto state = [&] {
        // The text is built from the database and not from the page, so it is checked beside the
        // rows of the list: one shows what was stored, the other what is displayed.
        std::string out = "variants" + names(first->getEcuVariantRefsCount(), [&](uint32_t i) { return first->getEcuVariantRefsTarget(i); });
        out += " | jobs" + names(node->getMultipleEcuJobRefsCount(), [&](uint32_t i) { return node->getMultipleEcuJobRefsTarget(i); });
        out += " | nodes" + names(group->getFunctionNodeRefsCount(), [&](uint32_t i) { return group->getFunctionNodeRefsTarget(i); });
        out += " | connectors";
        for (uint32_t i = 0; i < node->getComponentConnectorsCount(); ++i) {
            OmxComponentConnectorPtr c = node->getComponentConnectors(i);
            ODBObjectPtr target = c->getDiagObjectConnectorRefTarget();
            // An owned connector is tested first; a reference is reported when there is none, and
            // "none" when there is neither.
            out += c->getDiagObjectConnector() ? " own" : target ? " ref:" + u8(CString(target->getShortName().c_str())) : " none";
        }
        return out;
    };
    using List = std::function<CEditListControl&(CBaseFunctionNodeDialog&)>;
    // The return type has to be written out: without it the lambda would return a list control by
    // value instead of the page's own.
    const List ecuVariants = [](CBaseFunctionNodeDialog& p) -> CEditListControl& { return p.m_ecuVariants; };
    const List jobs = [](CBaseFunctionNodeDialog& p) -> CEditListControl& { return p.m_multipleEcuJobs; };
    const List nodes = [](CBaseFunctionNodeDialog& p) -> CEditListControl& { return p.m_functionNodes; };
    const List connectors = [](CBaseFunctionNodeDialog& p) -> CEditListControl& { return p.m_connectors; };
    // after describes the whole model once the case has run, whereas rows covers the one list that
    // the case works on.
    struct Case {
        const char* what;
        ODBObject* element;
        int tab;
        const List& list;
        bool connectorRef;        // New in the connector list, answered "New DiagObjectConnectorRef"
        const char16_t* pick;     // null: cancel
        const char* title;
        const char* after;
        std::vector<std::string> rows;   // column 0 of the list afterwards
    };
    using V = std::vector<std::string>;
    // The order matters, because the cases share one database and their results add up: EV_A,
    // chosen in the second case, stands in each text after it. A cancelled case comes before the
    // choice for the same list, so the first three cancels find that list empty. The last two each
    // add a connector, first a bare one and then ref:DOC, giving "none none ref:DOC".
    const Case cases[] = {
        {"an ECU variant, cancelled", node.object(), 0, ecuVariants, false, nullptr, "Select EcuVariant",
         "variants | jobs | nodes | connectors none", V{}},
        {"an ECU variant", node.object(), 0, ecuVariants, false, u"EV_A", "Select EcuVariant",
         "variants EV_A | jobs | nodes | connectors none", V{"EV_A"}},
        {"a multiple ECU job, cancelled", node.object(), 3, jobs, false, nullptr, "Select Multiple ECU Job",
         "variants EV_A | jobs | nodes | connectors none", V{}},
        {"a multiple ECU job", node.object(), 3, jobs, false, u"MJ", "Select Multiple ECU Job",
         "variants EV_A | jobs MJ | nodes | connectors none", V{"MJ"}},
        {"a function node of the group, cancelled", group.object(), 5, nodes, false, nullptr, "Select FunctionNode",
         "variants EV_A | jobs MJ | nodes | connectors none", V{}},
        {"a function node of the group", group.object(), 5, nodes, false, u"NODE", "Select FunctionNode",
         "variants EV_A | jobs MJ | nodes NODE | connectors none", V{"NODE"}},
        // A cancelled selection still leaves the new connector, without a diagnostic object connector.
        {"a referenced connector, cancelled", node.object(), 0, connectors, true, nullptr, "Select a DiagObjectConnector",
         "variants EV_A | jobs MJ | nodes NODE | connectors none none", V{"ComponentConnector_01", "ComponentConnector_02"}},
        {"a referenced connector", node.object(), 0, connectors, true, u"DOC", "Select a DiagObjectConnector",
         "variants EV_A | jobs MJ | nodes NODE | connectors none none ref:DOC",
         V{"ComponentConnector_01", "ComponentConnector_02", "ComponentConnector_03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBaseFunctionNodeDialog* page = open(c.element, c.tab);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->currentTab(), c.tab);
        // The ECU variant list works on the current connector. Row 0 is the one that state() reads
        // the variants from.
        if (c.tab == 0) choose(page, 0);
        // Taken after the page is open and the row chosen, so the comparison covers New and its
        // answers alone.
        const auto before = modelState();
        PromptScript script;
        // The reference connector needs two answers, first the kind of connector and then the
        // selection, and they are scripted in the order they come up.
        if (c.connectorRef)
            script.dialog(IDD_NEW_DIAG_OBJECT_CONNECTOR, [](CDialog& d) {
                d.SendMessage(WM_COMMAND, IDC_NEW_DIAG_OBJECT_CONNECTOR_REF);
                return -1;
            });
        std::string title;
        // The title is filled in while the command runs, so it is compared afterwards. A null pick
        // cancels the selection.
        answerSelection(script, title, c.pick);
        // The list belongs to the page opened in this pass, so it is fetched again for each case.
        CEditListControl& list = c.list(*page);
        list.SetFocus();
        manager.notifyNewCommand();
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(kelmot::test::listColumn(list, 0), c.rows);
        // A cancelled selection in a reference list changes nothing; everything else is one step.
        if (!c.pick && !c.connectorRef) EXPECT_EQ(modelState(), before);
        else EXPECT_EQ(undoCount(), before.first + 1);
        if (c.connectorRef) {
            EXPECT_EQ(list.getCurrentRow(), list.GetItemCount() - 1);
            // The new connector, made current, shows the one it references read-only, or nothing.
            choose(page, list.GetItemCount() - 1);
            CDiagObjectConnectorDialog* panel = page->connectorPanel();
            // The panel must be there exactly when a target was picked; after the cancel the
            // connector has nothing to show.
            ASSERT_EQ(panel != nullptr, c.pick != nullptr);
            if (panel) {
                EXPECT_EQ(panel->element(), offered.object());
                EXPECT_TRUE(panel->readOnly);
            }
        }
    }
}

TEST_F(FunctionNodePage, NewInAParameterListNeedsNoDialog) {
    CBaseFunctionNodeDialog* page = open(node.object(), 2);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->m_inParams.IsWindowVisible());
    // No answer is scripted, so an empty log at the end shows that the command asked nothing.
    PromptScript none;
    page->m_inParams.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(node->getFunctionInParamsCount(), 1u);
    EXPECT_EQ(page->m_inParams.GetItemCount(), 1);
    EXPECT_TRUE(none.log().empty());
}

TEST_F(FunctionNodePage, TheNodeOfARealFile) {
    OmxFunctionNodePtr node0 = importRealNode();
    // A skip and not a failure, so the suite also runs where the file is absent.
    if (!node0) GTEST_SKIP() << "function_dictionary.odx-fd is not there";
    CBaseFunctionNodeDialog* page = open(node0.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(kelmot::test::listColumn(page->m_connectors, 0),
              (std::vector<std::string>{"ComponentConnector_01", "ComponentConnector_02"}));
    // Without the container the base variant lies in, its reference shows as the file gives it.
    EXPECT_EQ(kelmot::test::listColumn(page->m_connectors, 1),
              (std::vector<std::string>{"->   somersault::somersault.base_variant (unresolved)", ""}));
    choose(page, 0);
    ASSERT_NE(page->connectorPanel(), nullptr);
    // The first connector of the file is editable and the second, chosen below, is read-only, the
    // same difference as between an owned and a referenced connector in the nodes made by hand.
    EXPECT_FALSE(page->connectorPanel()->readOnly);
    choose(page, 1);
    ASSERT_NE(page->connectorPanel(), nullptr);
    EXPECT_TRUE(page->connectorPanel()->readOnly);
    choose(page, 0);
    // A fixed size, with the events pumped after it, lets the page lay itself out before the
    // picture is taken.
    page->GetQWidget()->resize(760, 720);
    kelmot::test::pump();
    kelmot::test::captureWindow(page, "function_node_function_dictionary.png");

    // New with "New DiagObjectConnector": the third connector, labelled by its position.
    PromptScript script;
    script.dialog(IDD_NEW_DIAG_OBJECT_CONNECTOR, [](CDialog& d) {
        d.SendMessage(WM_COMMAND, IDC_NEW_DIAG_OBJECT_CONNECTOR);
        return -1;
    });
    page->m_connectors.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(script.remaining(), 0u);
    // The file brings two connectors, so the new one is the third, at index 2, and is labelled
    // _03.
    ASSERT_EQ(node0->getComponentConnectorsCount(), 3u);
    EXPECT_EQ(u8(page->m_connectors.GetItemText(2, 0)), "ComponentConnector_03");
}

// function_dictionary.odx-fd read alone: the ECU variant and the multiple ECU job its node names
// are missing. The lists show them as reference fields do; Enter chooses again, Delete removes.
TEST_F(FunctionNodePage, UnresolvedReferencesOfARealNodeCanBeChosenAgainOrDeleted) {
    OmxFunctionNodePtr node0 = importRealNode();
    if (!node0) GTEST_SKIP() << "function_dictionary.odx-fd is not there";
    const auto [variant, job] = addTargets();
    db()->commit(true);
    // This is the connector that row 0 stands for on the page, so the counts taken from it match
    // the list that choose(page, 0) brings up.
    OmxComponentConnectorPtr connector = node0->getComponentConnectors(0);
    // count and first are functions because the references change during a case and must be read
    // afresh after each command. picked is a plain pointer, kept valid by the variant and job
    // handles above.
    struct Case {
        const char* what;
        int tab;
        std::function<CEditListControl&(CBaseFunctionNodeDialog&)> list;
        std::function<uint32_t()> count;
        std::function<ODBReferencePtr()> first;
        const char* shown;
        const char16_t* pick;
        ODBObject* picked;
    };
    const Case cases[] = {
        {"ECU variants", 0, [](CBaseFunctionNodeDialog& p) -> CEditListControl& { return p.m_ecuVariants; },
         [&] { return connector->getEcuVariantRefsCount(); }, [&] { return connector->getEcuVariantRefs(0); },
         "->   somersault::somersault_lazy (unresolved)", u"EV_A", variant.object()},
        {"multiple ECU jobs", 3, [](CBaseFunctionNodeDialog& p) -> CEditListControl& { return p.m_multipleEcuJobs; },
         [&] { return node0->getMultipleEcuJobRefsCount(); }, [&] { return node0->getMultipleEcuJobRefs(0); },
         "->   mecuj_test::mecuj.MEJ.paloma (unresolved)", u"MJ", job.object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBaseFunctionNodeDialog* page = open(node0.object(), c.tab);
        ASSERT_TRUE(page);
        if (c.tab == 0) choose(page, 0);
        CEditListControl& list = c.list(*page);
        ASSERT_EQ(kelmot::test::listColumn(list, 0), std::vector<std::string>{c.shown});
        // The undo count to which both the new choice and the deletion are compared; each has to
        // be one step above it.
        const uint32_t steps = undoCount();
        {
            // The script covers the Enter key alone. The undo and the deletion that follow run
            // after it has ended.
            PromptScript script;
            std::string title;
            answerSelection(script, title, c.pick);
            list.SetFocus();
            list.setCurrentRow(0);
            kelmot::test::pressKey(&list, Qt::Key_Return);
            EXPECT_EQ(script.remaining(), 0u);
        }
        // Still one reference: Enter gives the existing one a new target and does not add a second
        // beside it.
        ASSERT_EQ(c.count(), 1u);
        EXPECT_EQ(ODBObjectPtr(c.first()->getTarget(), false).get(), c.picked);
        EXPECT_EQ(undoCount(), steps + 1);
        EXPECT_EQ(kelmot::test::listColumn(list, 0), std::vector<std::string>{u8(CString(c.picked->getShortName().c_str()))});
        // Undo must bring back the unresolved text and not just clear the target. It also means
        // that the deletion below works on an unresolved reference.
        db()->undo();
        manager.notifyReload();
        EXPECT_EQ(kelmot::test::listColumn(list, 0), std::vector<std::string>{c.shown});

        list.SetFocus();
        list.setCurrentRow(0);
        kelmot::test::pressKey(&list, Qt::Key_Delete);
        EXPECT_EQ(c.count(), 0u);
        EXPECT_EQ(list.GetItemCount(), 0);
        // Again steps + 1 and not + 2, because the undo above had taken the count back to steps.
        EXPECT_EQ(undoCount(), steps + 1);
        // The deleted reference has to return, and the node is then as the file gave it when the
        // next case opens it.
        db()->undo();
        manager.notifyReload();
        EXPECT_EQ(c.count(), 1u);
    }
}

}  // namespace functionnodetest
