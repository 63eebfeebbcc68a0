// The env-data panel: its tabs (remembered across panels), navigation, help, and the DTC values'
// New and Delete.
#include "panel_fixture.h"
#include "panels/EnvDataDialogs.h"
#include "panels/ParamListDialogs.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/param_panel_resource.h"
#include "appconfig/settings.h"

using namespace panelstest;

namespace {

// Reads the window's own style bit, so a page counts as shown even while a parent window is
// hidden, which IsWindowVisible would deny.
bool visible(CWnd& w) { return (w.GetStyle() & WS_VISIBLE) != 0; }

// Builds one env-data with a single parameter and the DTC values 0x100, 0x200 and 0x300, committed
// before a panel opens. The tests count against these numbers. The host frame holds one panel at a
// time, and open() closes the one before it.
struct EnvDatas : PanelHost {
    OmxEnvDataPtr envData;
    void SetUp() override {
        PanelHost::SetUp();
        // The remembered tab outlives a panel, so a 1 left by an earlier test would open the DTC
        // values first.
        setTabPage(u"EnvData", 0);
        envData = dds->appendEnvDatas();
        envData->setShortName(u"ED");
        envData->setByteSize(4);
        envData->appendParams(eOmxClass_ParamValue)->setShortName(u"Speed");
        for (uint32_t v : {0x100u, 0x200u, 0x300u}) envData->appendDtcValues()->setContent(v);
        db()->commit(true);
        kelmot::test::showActive(&host);
    }
    void TearDown() override {
        // The panel goes first, while its env-data and the database still exist; then the handle
        // is let go before the base class tears down.
        close();
        envData = OmxEnvDataPtr();
        PanelHost::TearDown();
    }
    void close() {
        // Makes a second call harmless: TearDown calls close() even when a test has already done
        // so, and the pointer is nulled below for that reason.
        if (!host.frame.subDialog) return;
        host.frame.subDialog->DestroyWindow();
        delete host.frame.subDialog;
        host.frame.subDialog = nullptr;
    }
    CEnvDataDlg* open(bool readOnly = false) {
        close();
        return show(new CEnvDataDlg(envData.object(), &manager, readOnly), IDD_ENVDATA, readOnly);
    }
    void pickTab(CEnvDataDlg* panel, int tab) {
        panel->m_tab.SetCurSel(tab);
        // SetCurSel sends no TCN_SELCHANGE of its own, so the notification is sent by hand;
        // without it the panel would not learn of the new tab.
        NMHDR hdr{panel->m_tab.GetSafeHwnd(), IDC_ENVDATA_TAB, TCN_SELCHANGE};
        panel->SendMessage(WM_NOTIFY, IDC_ENVDATA_TAB, reinterpret_cast<LPARAM>(&hdr));
    }
    CEnvDataDtcValueDialog* dtcValues(CEnvDataDlg* panel) {
        return dynamic_cast<CEnvDataDtcValueDialog*>(panel->m_dtcValuesFrame.getSubDialog());
    }
};

}  // namespace

TEST_F(EnvDatas, ShowsItsNamesByteSizeParametersAndDtcValues) {
    CEnvDataDlg* panel = open();
    CString text;
    panel->m_byteSize.GetWindowText(text);
    EXPECT_EQ(u8(text), "4");
    ASSERT_NE(dynamic_cast<CSnLnDescSubDlg*>(panel->m_namingFrame.getSubDialog()), nullptr);
    auto* params = dynamic_cast<CEnvDataParamDialog*>(panel->m_paramsFrame.getSubDialog());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->grid().GetItemCount(), 1);
    ASSERT_NE(dtcValues(panel), nullptr);
    EXPECT_EQ(dtcValues(panel)->m_dtcValues.GetItemCount(), 3);
    EXPECT_EQ(panel->m_tab.GetItemCount(), 2);
    // Both pages exist from the start; the tab decides only which frame is visible. Tab 0 is the
    // parameters, tab 1 the DTC values.
    EXPECT_TRUE(visible(panel->m_paramsFrame));
    EXPECT_FALSE(visible(panel->m_dtcValuesFrame));
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "env_data_2052.png").empty());
}

TEST_F(EnvDatas, TheLastTabOfAClosedPanelOpensFirst) {
    CEnvDataDlg* panel = open();
    pickTab(panel, 1);
    EXPECT_TRUE(visible(panel->m_dtcValuesFrame));
    EXPECT_FALSE(visible(panel->m_paramsFrame));
    close();
    EXPECT_EQ(getTabPage(u"EnvData"), 1);
    panel = open();
    EXPECT_EQ(panel->m_tab.GetCurSel(), 1);
    EXPECT_TRUE(visible(panel->m_dtcValuesFrame));
    EXPECT_FALSE(visible(panel->m_paramsFrame));
    // Going back to 0 shows that the first tab is remembered too and replaces the stored 1.
    pickTab(panel, 0);
    close();
    EXPECT_EQ(getTabPage(u"EnvData"), 0);
}

TEST_F(EnvDatas, ALocationNamingTheDescriptionOpensTheDtcValues) {
    CEnvDataDlg* panel = open();
    struct Case {
        const char16_t* path;
        bool result;
        int tab;
    } cases[] = {
        {u"<EnvDataDesc::EDD><EnvData::ED>", true, 1},
        {u"<EnvData::ED>", true, 0},
        {nullptr, false, 0},
        {u"", false, 0},
    };
    // The order of the cases matters: the first path leaves tab 1 open, so the second must bring
    // tab 0 back. The null and empty paths then fail with tab 0 still showing.
    for (const Case& c : cases) {
        EXPECT_EQ(panel->selectByPath(c.path), c.result);
        EXPECT_EQ(panel->m_tab.GetCurSel(), c.tab);
        EXPECT_EQ(visible(panel->m_dtcValuesFrame), c.tab == 1);
    }
}

TEST_F(EnvDatas, DtcValuesNewAndDeleteOnTheFocusedList) {
    CEnvDataDlg* panel = open();
    pickTab(panel, 1);
    CEnvDataDtcValueDialog* values = dtcValues(panel);
    CEditListControl& list = values->m_dtcValues;
    // not focused: nothing
    panel->SetFocus();
    values->onNewCommand();
    EXPECT_EQ(envData->getDtcValuesCount(), 3u);
    list.SetFocus();
    values->onNewCommand();
    db()->commit(true);
    EXPECT_EQ(envData->getDtcValuesCount(), 4u);
    EXPECT_EQ(list.GetItemCount(), 4);
    // two selected rows go, exactly those
    auto rowOf = [&](uint32_t content) {
        // Rows are looked up by content, so the test does not depend on the order in which the
        // list shows them; -1 means no such row.
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (OmxDtcValuePtr v{list.getRowObject(r).get()}; v && v->getContent() == content) return r;
        return -1;
    };
    // Drops whatever selection New left, so that only the rows of 0x100 and 0x300 are selected. Of
    // four values two remain: 0x200 and the new one.
    list.clearCellSelection();
    list.setCurrentRow(rowOf(0x100));
    list.toggleRowSelection(rowOf(0x300));
    list.SetFocus();
    values->onDeleteCommand();
    db()->commit(true);
    ASSERT_EQ(envData->getDtcValuesCount(), 2u);
    EXPECT_EQ(envData->getDtcValues(0)->getContent(), 0x200u);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_FALSE(list.m_allowCopy || list.m_allowPaste);
    // read-only: neither
    panel = open(true);
    // Opening again destroyed the earlier panel, so its dialog must be fetched anew; the reference
    // list above belongs to the old one and must not be used from here on.
    values = dtcValues(panel);
    values->m_dtcValues.SetFocus();
    // With focus and a current row in place, the unchanged count can only come from the read-only
    // state.
    values->m_dtcValues.setCurrentRow(0);
    values->onDeleteCommand();
    values->onNewCommand();
    EXPECT_EQ(envData->getDtcValuesCount(), 2u);
}

TEST_F(EnvDatas, HelpShowsTheEnvDataTopic) {
    std::vector<std::string> topics;
    auto saved = dbHubServices().showHelpTopic;
    // The hook is shared by the whole program and this lambda refers to a local vector, so the
    // saved hook has to be put back before the test returns.
    dbHubServices().showHelpTopic = [&](const CString& t) { topics.push_back(u8(t)); };
    CEnvDataDlg* panel = open();
    HELPINFO info{};
    panel->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    dbHubServices().showHelpTopic = saved;
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/2FDA5C3AA243264A98D7129380B4F050.html"});
}

TEST_F(EnvDatas, NoEnvDataOrAnotherClassShowsEmptyPanels) {
    for (ODBObject* object : {static_cast<ODBObject*>(nullptr), static_cast<ODBObject*>(variant.object())}) {
        // The panel is shown directly here, not through open(), so the one from the previous round
        // has to be closed first.
        close();
        auto* panel = show(new CEnvDataDlg(object, &manager, false), IDD_ENVDATA);
        auto* params = dynamic_cast<CEnvDataParamDialog*>(panel->m_paramsFrame.getSubDialog());
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->grid().GetItemCount(), 0);
        EXPECT_EQ(dtcValues(panel)->m_dtcValues.GetItemCount(), 0);
        // Each list gets the focus before its New, as an unfocused list would ignore the command
        // anyway and prove nothing about the missing env-data.
        params->grid().SetFocus();
        params->onNewCommand();
        dtcValues(panel)->m_dtcValues.SetFocus();
        dtcValues(panel)->onNewCommand();
        CString text;
        panel->m_byteSize.GetWindowText(text);
        // Without an env-data the byte size stays blank, not "0".
        EXPECT_EQ(u8(text), "");
    }
    // Neither round may reach the fixture's own env-data, which still has its one parameter and
    // three DTC values.
    EXPECT_EQ(envData->getParamsCount(), 1u);
    EXPECT_EQ(envData->getDtcValuesCount(), 3u);
}
