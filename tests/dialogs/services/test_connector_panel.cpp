// The diagnostic object connector panel in a host's frame: its four connector lists, New and
// Delete in the focused one, the saved tab, read-only, help.
#include <gtest/gtest.h>

#include <functional>

#include "dialogs/services/DiagObjectConnectorDialog.h"
#include "dialogs/services/resources/job_resource.h"
#include "page_fixture.h"
#include "platform/mfc/afxres.h"
#include "tests/support/import_testdata.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace connectorpaneltest {

// The template registered below has one control, a static text with the id kHostFrame. SetUp
// subclasses that control as the frame, so the id must be the same in both places.
constexpr UINT kHostTemplate = 9601, kHostFrame = 9602;

AFX_RESOURCES(connector_panel_test_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", kHostFrame, 4, 4, 478, 277)};
    AfxRegisterDialogTemplate({kHostTemplate, u"Connector", 0, 0, 486, 285, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr,
                               8, items, AFX_DIALOG_ITEMS_COUNT(items)});
}

// A host window with a view, as a page is: the panel takes the host's manager.
struct Host : CDialog, DbView {
    ~Host() override { destroyView(); }
};

// The panel is opened in a host window of the fixture's own, not in the pane that Pages sets up.
// The member frame hides the inherited frame of the same name, while pane() in Pages still reaches
// the inherited one.
struct ConnectorPanel : Pages {
    Host host;
    CSubDlgFrame frame;
    OmxDiagObjectConnectorPtr connector;
    // The connector starts with one DTC connector and one function connector, and its
    // environment-data and table-row lists stay empty. The row counts in the tests rest on this,
    // so another connector added here changes what they must expect.
    void SetUp() override {
        Pages::SetUp();
        OmxFunctionNodePtr node = root()->appendFunctionDictionaries()->appendFunctionNodes();
        node->setShortName(u"NODE");
        connector = node->appendComponentConnectors()->getOrCreateDiagObjectConnector();
        connector.object()->setShortName(u"DOC");
        connector->appendDtcConnectors()->setShortName(u"DTC_1");
        connector->appendFunctionDiagCommConnectors();
        db()->commit(true);
        host.Create(kHostTemplate, nullptr);
        host.setDbManager(&manager);
        // The static control exists once host.Create has built the template, so the frame can be
        // attached to it no earlier than here.
        frame.SubclassDlgItem(kHostFrame, &host);
    }
    // Windows go from the inside out, the frame before the host it lies in. The connector handle
    // is let go before the base class takes the database down.
    void TearDown() override {
        if (frame.GetSafeHwnd()) frame.DestroyWindow();
        host.DestroyWindow();
        connector = OmxDiagObjectConnectorPtr();
        Pages::TearDown();
    }
    CDiagObjectConnectorDialog* open(ODBObject* element, bool readOnly) {
        frame.createSubDialog(new CDiagObjectConnectorDialog(element, readOnly), IDD_DIAG_OBJECT_CONNECTOR, readOnly);
        kelmot::test::pump();
        return dynamic_cast<CDiagObjectConnectorDialog*>(frame.getSubDialog());
    }
};

TEST_F(ConnectorPanel, NewAndDeleteInTheFocusedList) {
    // The tab is stored before the panel exists, because the panel takes its first tab from there:
    // currentTab() must be 3 without a call to showCurrentTab().
    setTabPage(u"DiagObjectConnector", 3);
    CDiagObjectConnectorDialog* panel = open(connector.object(), false);
    ASSERT_NE(panel, nullptr);
    kelmot::test::showActive(&host);
    EXPECT_EQ(panel->getDbManager(), &manager);
    EXPECT_EQ(panel->currentTab(), 3);
    EXPECT_TRUE(panel->m_functionConnectors.IsWindowVisible());
    EXPECT_FALSE(panel->m_dtcConnectors.IsWindowVisible());
    EXPECT_EQ(panel->m_dtcConnectors.GetItemCount(), 1);
    kelmot::test::captureWindow(&host, "diag_object_connector_panel.png");
    struct Case {
        const char* what;
        int tab;
        CEditListControl* list;
        std::function<uint32_t()> count;
    };
    // The order matters at the end of the test. It starts with tab 3, which is already open, and
    // finishes with tab 2, which is the number the saved setting must then hold.
    const Case cases[] = {
        {"function connectors", 3, &panel->m_functionConnectors, [&] { return connector->getFunctionDiagCommConnectorsCount(); }},
        {"DTC connectors", 0, &panel->m_dtcConnectors, [&] { return connector->getDtcConnectorsCount(); }},
        {"environment-data connectors", 1, &panel->m_envDataConnectors, [&] { return connector->getEnvDataConnectorsCount(); }},
        {"table-row connectors", 2, &panel->m_tableRowConnectors, [&] { return connector->getTableRowConnectorsCount(); }},
    };
    // The script expects no prompt, and its empty log after the loop shows that neither New nor
    // Delete asked anything.
    PromptScript none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->m_tabs.SetCurSel(c.tab);
        panel->showCurrentTab();
        const uint32_t before = c.count();
        // The command carries no target; the list with the focus takes it. The counts are compared
        // with the one read just before, so the DTC list goes 1, 2, 1 and the environment-data
        // list 0, 1, 0.
        c.list->SetFocus();
        manager.notifyNewCommand();
        EXPECT_EQ(c.count(), before + 1);
        EXPECT_EQ(c.list->GetItemCount(), static_cast<int>(before + 1));
        c.list->SetFocus();
        // New adds its row at the end, so deleting the last row takes the new connector away again
        // and leaves those of SetUp for the other cases.
        c.list->setCurrentRow(c.list->GetItemCount() - 1);
        manager.notifyDeleteCommand();
        EXPECT_EQ(c.count(), before);
    }
    EXPECT_TRUE(none.log().empty());
    // Help is answered by the panel alone.
    topics.clear();
    HELPINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(panel->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/E1EB44F8599DA44CA34E21FCD0C3BB09.html"});
    // The tab shown last is the next panel's.
    frame.subDialog = nullptr;
    // The frame's pointer was cleared first, so the test owns the panel: it destroys the window
    // and then frees the object, and TearDown destroys a frame that no longer points to it.
    panel->DestroyWindow();
    delete panel;
    EXPECT_EQ(getTabPage(u"DiagObjectConnector"), 2);
}

TEST_F(ConnectorPanel, AReadOnlyPanelShowsEverythingAndChangesNothing) {
    CDiagObjectConnectorDialog* panel = open(connector.object(), true);
    ASSERT_NE(panel, nullptr);
    kelmot::test::showActive(&host);
    EXPECT_EQ(panel->m_dtcConnectors.GetItemCount(), 1);
    EXPECT_EQ(panel->m_functionConnectors.GetItemCount(), 1);
    const auto before = modelState();
    panel->m_tabs.SetCurSel(0);
    panel->showCurrentTab();
    panel->m_dtcConnectors.SetFocus();
    // With the focus in the list and a row chosen, both commands would have something to act on,
    // so an unchanged model is due to the read-only state and not to a missing target.
    panel->m_dtcConnectors.setCurrentRow(0);
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(modelState(), before);
    EXPECT_TRUE(panel->m_dtcConnectors.isReadOnly());
}

TEST_F(ConnectorPanel, TheConnectorOfARealFile) {
    if (!kelmot::test::importTestFile(db(), "odxtools/from-tests/function_dictionary.odx-fd"))
        GTEST_SKIP() << "function_dictionary.odx-fd is not there";
    OmxDiagObjectConnectorPtr own;
    // Both loops also stop on own, so the first function_node0 with a diagnostic object connector
    // is taken, and the assertion after them fails if there is none.
    for (uint32_t d = 0; d < root()->getFunctionDictionariesCount() && !own; ++d)
        if (OmxFunctionNodePtr node = root()->getFunctionDictionaries(d)->findFunctionNodes(u"function_node0"))
            for (uint32_t c = 0; c < node->getComponentConnectorsCount() && !own; ++c)
                own = node->getComponentConnectors(c)->getDiagObjectConnector();
    ASSERT_TRUE(own);
    CDiagObjectConnectorDialog* panel = open(own.object(), false);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->m_tableRowConnectors.GetItemCount(), 1);
    EXPECT_EQ(panel->m_functionConnectors.GetItemCount(), 1);
    EXPECT_EQ(u8(panel->m_tableRowConnectors.GetItemText(0, 0)), "my_tr_conn");
    kelmot::test::showActive(&host);
    kelmot::test::captureWindow(&host, "diag_object_connector_function_dictionary.png");
}

}  // namespace connectorpaneltest
