// The diagnostic variable page and the dynamic definition page.
#include <gtest/gtest.h>

#include "appconfig/settings.h"
#include "dialogs/services/DiagVariableDialog.h"
#include "dialogs/services/DynDefinedSpecDialog.h"
#include "page_fixture.h"
#include "panels/PanelSelectors.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace {

struct VariablePage : Pages {
    OmxDiagVariablePtr variable;
    void SetUp() override {
        Pages::SetUp();
        variable = base->getOrCreateDiagVariables()->appendDiagVariables();
        variable->setShortName(u"VAR");
        db()->commit(true);
    }
    void TearDown() override {
        variable = OmxDiagVariablePtr();
        panelSelectors() = PanelSelectors{};
        Pages::TearDown();
    }
    CDiagVariableDialog* open() { return show<CDiagVariableDialog>(variable.object(), base.object()); }
};

TEST_F(VariablePage, RelationsAndTableRowAreKeptApartAtNew) {
    variable->getOrCreateSnrefToTablerow()->getMyTableRef()->setSnRef(u"T1");
    db()->commit(true);
    CDiagVariableDialog* page = open();
    ASSERT_TRUE(page);
    setTabPage(u"DiagVariable", 0);
    page->m_tabs.SetCurSel(0);
    page->showCurrentTab();
    PromptScript script;
    script.messageBox(u"Only ComRelation or Snref to TableRow is allowed. Please remove the SnRef before.", IDOK);
    page->m_commRelations.SetFocus();
    const auto before = modelState();
    manager.notifyNewCommand();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(variable->getCommRelationsCount(), 0u);
    EXPECT_EQ(modelState(), before);
    // Cleared: New adds a relation.
    manager.selectElement(nullptr, true);
    variable->getSnrefToTablerow()->removeMyTableRef();
    db()->commit(true);
    page = open();
    ASSERT_TRUE(page);
    page->m_commRelations.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(variable->getCommRelationsCount(), 1u);
    // With a relation, "..." on the table field refuses.
    PromptScript refuse;
    refuse.messageBox(u"Only ComRelation or Snref to TableRow is allowed. Please remove the CommRelation before.", IDOK);
    page->m_tableRef.selectReference();
    EXPECT_EQ(refuse.remaining(), 0u);
}

TEST_F(VariablePage, ParameterInterfaceLocks) {
    struct Case { const char* name; const char16_t* in; const char16_t* out; bool odxLinkOnly; std::vector<int> lock, unlock; };
    const Case cases[] = {
        {"IN SNREF", u"P_IN", nullptr, false, {5}, {4}},
        {"OUT SNREF", nullptr, u"P_OUT", false, {4}, {5}},
        {"both empty", nullptr, nullptr, false, {}, {4, 5}},
        {"ODXLINK only", nullptr, nullptr, true, {}, {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxCommRelationPtr r = variable->appendCommRelations();
        if (c.in) r->getInParamIfRef()->setSnRef(c.in);
        if (c.out) r->getOutParamIfRef()->setSnRef(c.out);
        if (c.odxLinkOnly) r->getInParamIfRef()->setOdxLink(u"P.id");
        CLineItemData line;
        line.object = ODBObjectPtr(r.object());
        CCallBackInfos info;
        info.line = &line;
        updateParamIfCellLocks(&info);
        std::vector<int> lock, unlock;
        for (INT_PTR i = 0; i < info.lockColumns.GetSize(); ++i) lock.push_back(info.lockColumns[i]);
        for (INT_PTR i = 0; i < info.unlockColumns.GetSize(); ++i) unlock.push_back(info.unlockColumns[i]);
        EXPECT_EQ(lock, c.lock);
        EXPECT_EQ(unlock, c.unlock);
    }
}

TEST_F(VariablePage, TabSwVariableIsRestoredAndReadOnlyByReference) {
    // The Data Navigator shows the new variable; its page writes its tab when it closes.
    manager.selectElement(nullptr, true);
    setTabPage(u"DiagVariable", 1);
    CDiagVariableDialog* page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->currentTab(), 1);
    EXPECT_TRUE(page->m_swVariables.IsWindowVisible());
    EXPECT_FALSE(page->m_commRelations.IsWindowVisible());
    EXPECT_FALSE(page->m_tableRef.IsWindowVisible());
    page->SendMessage(WM_HELP, 0, 0);
    EXPECT_EQ(topics.back(), "Kelmot.chm::/Html/6FF30F66F4FF6B43A23962126B368D4C.html");
    // Two of three SW variables deleted.
    for (int i = 0; i < 3; ++i) variable->appendSwVariables();
    db()->commit(true);
    page->m_swVariables.SetFocus();
    page->m_swVariables.setCurrentRow(0);
    page->m_swVariables.toggleRowSelection(0);
    page->m_swVariables.toggleRowSelection(2);
    manager.notifyDeleteCommand();
    EXPECT_EQ(variable->getSwVariablesCount(), 1u);
    setTabPage(u"DiagVariable", 0);
}

// ---------------------------------------------------------------- dynamic definitions

struct DynPage : Pages {
    CDynDefinedSpecDialog* open(ODBObject* spec) {
        // The pane shows it for the category node; here it is made in the pane directly.
        PropertyPageArgs args;
        args.element = spec;
        args.manager = &manager;
        auto* page = new CDynDefinedSpecDialog(args);
        page->Create(IDD_DYN_DEFINED_SPEC_TEST, pane());
        page->ShowWindow(SW_SHOW);
        m_pages.emplace_back(page);
        return page;
    }
    void TearDown() override {
        panelSelectors() = PanelSelectors{};
        m_pages.clear();
        Pages::TearDown();
    }
    static constexpr UINT IDD_DYN_DEFINED_SPEC_TEST = 2040;
    std::vector<std::unique_ptr<CDynDefinedSpecDialog>> m_pages;
};

TEST_F(DynPage, DetailsFollowTheModeInfoAndTablesShowTheirKind) {
    OmxDynDefinedSpecPtr spec = base->getOrCreateDynDefinedSpec();
    OmxTablePtr table = base->getOrCreateDiagDataDictionarySpec()->appendTables();
    table->setShortName(u"TAB");
    table->setOdxId(u"TAB.id");
    db()->commit(true);
    CDynDefinedSpecDialog* page = open(spec.object());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->selectedModeInfo());
    EXPECT_FALSE(page->m_clear.IsWindowEnabled());
    EXPECT_FALSE(page->m_supported.IsWindowEnabled());
    // New mode info, then selected: the details open.
    page->m_modeInfos.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(spec->getDynIdDefModeInfosCount(), 1u);
    page->m_modeInfos.setCurrentRow(0);
    manager.notifyListSelection(spec->getDynIdDefModeInfos(0).object());
    ASSERT_TRUE(page->selectedModeInfo());
    EXPECT_TRUE(page->m_clear.IsWindowEnabled());
    // Tables: a chosen TABLE is an ODXLINK row, a short name an SNREF row.
    bool byName = false;
    panelSelectors().selectTable = [&](ODBObject*, OmxTablePtr& t, CString& name, DbManager*) {
        if (byName) name = u"TAB";
        else t = table;
        return true;
    };
    page->m_tableRefs.SetFocus();
    manager.notifyNewCommand();
    byName = true;
    page->m_tableRefs.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(page->m_tableRefs.GetItemCount(), 2);
    EXPECT_EQ(u8(page->m_tableRefs.GetItemText(0, 3)), "OdxLink");
    EXPECT_EQ(u8(page->m_tableRefs.GetItemText(1, 3)), "SnRef");
    // Two of three identifiers deleted.
    for (int i = 0; i < 3; ++i) {
        page->m_supported.SetFocus();
        manager.notifyNewCommand();
    }
    OmxDynIdDefModeInfoPtr info(page->selectedModeInfo());
    ASSERT_EQ(info->getSupportedDynIdsCount(), 3u);
    page->m_supported.SetFocus();
    page->m_supported.setCurrentRow(0);
    page->m_supported.toggleRowSelection(0);
    page->m_supported.toggleRowSelection(1);
    manager.notifyDeleteCommand();
    EXPECT_EQ(info->getSupportedDynIdsCount(), 1u);
}

// Delete while a field of the details has the focus removes nothing: the details are read again
// and show the mode info of the list's current row.
TEST_F(DynPage, DeleteOutsideTheListsOnlyRefreshesTheDetails) {
    OmxDynDefinedSpecPtr spec = base->getOrCreateDynDefinedSpec();
    spec->appendDynIdDefModeInfos()->appendSupportedDynIds();
    spec->appendDynIdDefModeInfos();
    db()->commit(true);
    CDynDefinedSpecDialog* page = open(spec.object());
    ASSERT_TRUE(page);
    page->m_modeInfos.setCurrentRow(0);
    manager.notifyListSelection(spec->getDynIdDefModeInfos(0).object());
    ASSERT_EQ(page->selectedModeInfo(), spec->getDynIdDefModeInfos(0).object());
    EXPECT_EQ(page->m_supported.GetItemCount(), 1);
    // The list's row moves on without a selection notice; the focus is in a detail field.
    page->m_modeInfos.setCurrentRow(1);
    page->m_clear.SetFocus();
    const auto before = modelState();
    manager.notifyDeleteCommand();
    EXPECT_EQ(modelState(), before);
    EXPECT_EQ(page->selectedModeInfo(), spec->getDynIdDefModeInfos(1).object());
    EXPECT_EQ(page->m_supported.GetItemCount(), 0);
}

TEST_F(DynPage, AVariantWithoutSpecShowsNothingToEdit) {
    CDynDefinedSpecDialog* page = open(nullptr);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_modeInfos.GetItemCount(), 0);
    EXPECT_FALSE(page->m_clear.IsWindowEnabled());
    page->m_modeInfos.SetFocus();
    const auto before = modelState();
    manager.notifyNewCommand();
    EXPECT_EQ(modelState(), before);
    page->SendMessage(WM_HELP, 0, 0);
    EXPECT_EQ(topics.back(), "Kelmot.chm::/Html/990F76D53AF8D64892D7D0791F6D697E.html");
}

}  // namespace
