// The diagnostic variable page and the dynamic definition page.
#include <gtest/gtest.h>

#include "appconfig/settings.h"
#include "dialogs/services/DiagVariableDialog.h"
#include "document/KelEdiXDoc.h"
#include "dialogs/services/DynDefinedSpecDialog.h"
#include "page_fixture.h"
#include "editors/resources/editor_resource.h"
#include "panels/PanelSelectors.h"
#include "tests/navigators/output_fakes.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace {

// Each test starts with the variable VAR, which has no relations, table reference or software
// variables yet.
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
        // A selector installed by a test must not answer in the next one.
        panelSelectors() = PanelSelectors{};
        Pages::TearDown();
    }
    CDiagVariableDialog* open() { return show<CDiagVariableDialog>(variable.object(), base.object()); }
};

TEST_F(VariablePage, RelationsAndTableRowAreKeptApartAtNew) {
    // Only the table's short name is set. This is already enough to block a relation, and no table
    // T1 has to exist.
    variable->getOrCreateSnrefToTablerow()->getMyTableRef()->setSnRef(u"T1");
    db()->commit(true);
    CDiagVariableDialog* page = open();
    ASSERT_TRUE(page);
    setTabPage(u"DiagVariable", 0);
    // Tab 0 has the relations. The page is switched to it explicitly, because it was opened before
    // the setting was written.
    page->m_tabs.SetCurSel(0);
    page->showCurrentTab();
    PromptScript script;
    // The script has to be ready before the command, since the message box appears within it. The
    // remaining count below proves that it was shown.
    script.messageBox(u"Only ComRelation or Snref to TableRow is allowed. Please remove the SnRef before.", IDOK);
    page->m_commRelations.SetFocus();
    const auto before = modelState();
    manager.notifyNewCommand();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(variable->getCommRelationsCount(), 0u);
    // The count alone would not show a side effect, so the whole model is compared.
    EXPECT_EQ(modelState(), before);
    // Cleared: New adds a relation.
    manager.selectElement(nullptr, true);
    // Only the table reference goes; the SnrefToTablerow element stays. The rule therefore depends
    // on the reference and not on the element around it.
    variable->getSnrefToTablerow()->removeMyTableRef();
    db()->commit(true);
    // The page from before was closed by the empty selection, so the pointer has to be replaced.
    page = open();
    ASSERT_TRUE(page);
    page->m_commRelations.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(variable->getCommRelationsCount(), 1u);
    // With a relation, "..." on the table field refuses.
    PromptScript refuse;
    refuse.messageBox(u"Only ComRelation or Snref to TableRow is allowed. Please remove the CommRelation before.", IDOK);
    // The same rule from the other side: with one relation present, the table field must refuse
    // before any selection opens.
    page->m_tableRef.selectReference();
    EXPECT_EQ(refuse.remaining(), 0u);
}

// The lock rule is called directly, without a page. Column 4 is the input parameter and column 5
// the output parameter, and a relation may name only one of them by short name.
TEST_F(VariablePage, ParameterInterfaceLocks) {
    // A short name on one side locks the other side's column and unlocks its own: P_IN as input
    // gives lock 5, unlock 4. With neither short name set both columns are open, and a link alone
    // counts as neither.
    struct Case { const char* name; const char16_t* in; const char16_t* out; bool odxLinkOnly; std::vector<int> lock, unlock; };
    const Case cases[] = {
        {"IN SNREF", u"P_IN", nullptr, false, {5}, {4}},
        {"OUT SNREF", nullptr, u"P_OUT", false, {4}, {5}},
        {"both empty", nullptr, nullptr, false, {}, {4, 5}},
        {"ODXLINK only", nullptr, nullptr, true, {}, {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a relation of its own, so nothing set by an earlier case is left in it.
        OmxCommRelationPtr r = variable->appendCommRelations();
        if (c.in) r->getInParamIfRef()->setSnRef(c.in);
        if (c.out) r->getOutParamIfRef()->setSnRef(c.out);
        if (c.odxLinkOnly) r->getInParamIfRef()->setOdxLink(u"P.id");
        // The least the rule needs: a line holding the relation and an info pointing to that line.
        // Both are locals that outlive the call.
        CLineItemData line;
        line.object = ODBObjectPtr(r.object());
        CCallBackInfos info;
        info.line = &line;
        updateParamIfCellLocks(&info);
        std::vector<int> lock, unlock;
        // Copied into vectors so that the macro can compare and print them. The order of the
        // columns counts as well.
        for (INT_PTR i = 0; i < info.lockColumns.GetSize(); ++i) lock.push_back(info.lockColumns[i]);
        for (INT_PTR i = 0; i < info.unlockColumns.GetSize(); ++i) unlock.push_back(info.unlockColumns[i]);
        EXPECT_EQ(lock, c.lock);
        EXPECT_EQ(unlock, c.unlock);
    }
}

TEST_F(VariablePage, TabSwVariableIsRestoredAndReadOnlyByReference) {
    // The Data Navigator shows the new variable; its page writes its tab when it closes.
    manager.selectElement(nullptr, true);
    // Written only after the earlier page is closed. In the other order, the closing page would
    // overwrite the 1 with its own tab.
    setTabPage(u"DiagVariable", 1);
    CDiagVariableDialog* page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->currentTab(), 1);
    EXPECT_TRUE(page->m_swVariables.IsWindowVisible());
    EXPECT_FALSE(page->m_commRelations.IsWindowVisible());
    // The table field belongs to the relations tab, so it has to be hidden together with the
    // relations list.
    EXPECT_FALSE(page->m_tableRef.IsWindowVisible());
    page->SendMessage(WM_HELP, 0, 0);
    // The fixture records the help topics asked for, and the last entry is the one this message
    // caused.
    EXPECT_EQ(topics.back(), "Kelmot.chm::/Html/6FF30F66F4FF6B43A23962126B368D4C.html");
    // Two of three SW variables deleted.
    for (int i = 0; i < 3; ++i) variable->appendSwVariables();
    // The commit brings the three new variables into the list, so that there are rows to select.
    db()->commit(true);
    page->m_swVariables.SetFocus();
    page->m_swVariables.setCurrentRow(0);
    // Rows 0 and 2 are selected and row 1 is not, so one of the three variables remains. The
    // selection has a gap, which a delete of neighbouring rows would not handle.
    page->m_swVariables.toggleRowSelection(0);
    page->m_swVariables.toggleRowSelection(2);
    manager.notifyDeleteCommand();
    EXPECT_EQ(variable->getSwVariablesCount(), 1u);
    setTabPage(u"DiagVariable", 0);
}

// A variable the current layer only refers to is edited where it stands: its page is read-only
// there, and writable in the layer that holds it.
TEST_F(VariablePage, AVariableTakenByReferenceIsReadOnly) {
    // The second layer is created beside base in the same container. If base has no parent the
    // pointer is null, and the assertion stops the test.
    OmxBaseVariantPtr other = base->getParent() ? OmxDiagLayerContainerPtr(ODBObjectPtr(base->getParent()).get())->appendBaseVariants()
                                                : OmxBaseVariantPtr();
    ASSERT_TRUE(other);
    other->setShortName(u"OTHER");
    OmxDiagVariablePtr held = other->getOrCreateDiagVariables()->appendDiagVariables();
    held->setShortName(u"HELD");
    // base receives only a reference; the variable itself stays in OTHER.
    base->getOrCreateDiagVariables()->addDiagVariableRefs(held.object());
    db()->commit(true);
    // Only the page's own rule, with a document: the pane's layer test would make it read-only too.
    registerPageWithDocument<CDiagVariableDialog>("CDiagVariableDialog");
    // The same variable is shown twice and only the current layer differs, so the expected
    // difference can come from nothing else.
    const struct {
        const char* layer;
        ODBObject* current;
        bool readOnly;
    } cases[] = {{"the referring layer", base.object(), true}, {"the holding layer", other.object(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        manager.selectElement(nullptr, true);
        // Gives the closed page time to go before the next one is made.
        kelmot::test::pump(5);
        CDiagVariableDialog* page = show<CDiagVariableDialog>(held.object(), c.current);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->isReadOnly(), c.readOnly);
        EXPECT_EQ(page->isWritable(), !c.readOnly);
        // One input control is checked besides the page's own flags. IsWindowEnabled() gives a
        // BOOL, so comparing it with FALSE yields the bool that matches readOnly.
        EXPECT_EQ(page->m_readBeforeWrite.IsWindowEnabled() == FALSE, c.readOnly);
    }
    // The layer's own variable stays writable in it.
    manager.selectElement(nullptr, true);
    kelmot::test::pump(5);
    CDiagVariableDialog* own = open();
    ASSERT_TRUE(own);
    EXPECT_FALSE(own->isReadOnly());
    manager.selectElement(nullptr, true);
    // The usual registration comes back only after the page made by the special one has been
    // closed.
    registerServicePages();
}

// The navigation a parameter-interface cell asks for: element selections seen as a DbView sees
// them, gotoObject and gotoReference seen by the navigator trees they drive.
struct NavigationLog : DbView {
    // Declared before items and navigator, because members are built in this order and both are
    // handed the log.
    outtest::CallLog log;
    struct ShowingItems : outtest::FakeItems {
        using FakeItems::FakeItems;
        // Writes the path and the class number as one entry, such as "show REQ 6", and reports
        // success for every path.
        bool showObjectAtPath(LPCTSTR path, DbObjectClass cls) override {
            log.add("show " + u8(CString(path)) + " " + std::to_string(cls));
            return true;
        }
    } items{log};
    struct Frame : outtest::FakeFrame {
        // Null until the constructor of NavigationLog points it to items.
        ItemTreeOps* shown = nullptr;
        using FakeFrame::FakeFrame;
        ItemTreeOps* getItemTree() override { return shown; }
    } navigator{log};
    DbManager& manager;
    CChildFrame* saved;
    // The tree is attached before the manager is given the navigator, so the manager never sees a
    // frame without one.
    explicit NavigationLog(DbManager& m, CChildFrame* real) : manager(m), saved(real) {
        navigator.shown = &items;
        setDbManager(&m);
        manager.setNavigatorFrame(&navigator);
    }
    // The real frame goes back first. The navigator is a member and dies with this object, and the
    // manager must not be left pointing to it.
    ~NavigationLog() override {
        manager.setNavigatorFrame(saved);
        destroyView();
    }
    // A cleared selection is logged as "select -", so an unexpected one would show up in the
    // comparison.
    void onElementSelected(ODBObject* e) override { log.add("select " + (e ? u8(CString(e->getShortName())) : std::string("-"))); }
};

// The service SVC has the request REQ with P_IN and the responses R1, R2 and R3, of which only R2
// has P_OUT. The job JOB has the input J_IN. Each way a relation can lead is thus present once.
struct ParamIfNavigation : VariablePage {
    OmxDiagServicePtr service;
    OmxSingleEcuJobPtr job;
    void SetUp() override {
        VariablePage::SetUp();
        OmxRequestPtr request = navtest::named(base->appendRequests(), u"REQ");
        request->setOdxId(u"REQ.id");
        request->appendParams(73)->setShortName(u"P_IN");
        service = OmxDiagServicePtr(ODBObjectPtr(base->appendDiagComms(14)).get());
        service->setShortName(u"SVC");
        service->setOdxId(u"SVC.id");
        service->setRequestRefTarget(request.object());
        // The response that has the parameter stands between two that do not.
        for (const char16_t* n : {u"R1", u"R2", u"R3"}) {
            OmxPosResponsePtr r = navtest::named(base->appendPosResponses(), n);
            r->setOdxId(CString(n) + u".id");
            // With P_OUT in the middle response, code that took simply the first or the last one
            // would be noticed.
            r->appendParams(73)->setShortName(CString(n) == u"R2" ? u"P_OUT" : u"OTHER");
            service->addPosResponseRefs(r.object());
        }
        job = OmxSingleEcuJobPtr(base->appendDiagComms(15).object());
        job->setShortName(u"JOB");
        navtest::named(ODBObjectPtr(job->appendInputParams()), u"J_IN");
        // Committed here as a whole, so the tests start from a state in which the references can
        // be resolved.
        db()->commit(true);
    }
    void TearDown() override {
        service = OmxDiagServicePtr();
        job = OmxSingleEcuJobPtr();
        VariablePage::TearDown();
    }
};

// "Go to" (double click) and "Go to origin" (the command) of the InParamIf and OutParamIf cells:
// a parameter the SNREF resolves to, else a target found through the relation's DIAG-COMM, by
// link or by name in the current layer.
TEST_F(ParamIfNavigation, GoToAndGoToOriginFollowTheRelationsDiagComm) {
    // One row holds the relation to build, the cell to use and the calls expected from both
    // commands. Two empty lists mean that nothing may happen.
    struct Case {
        const char* name;
        const char16_t* diagCommSnRef;   // null: an ODXLINK to SVC
        const char16_t* diagCommLink;
        int column;
        const char16_t* param;
        std::vector<std::string> goTo, origin;
    };
    const std::string bv = "<DiagLayerContainer::DLC><BaseVariant::BV>";
    // "Go to origin" makes two calls with the same full path: first the location, then the item
    // selected in the tree.
    auto origin = [&](const std::string& tail) { return std::vector<std::string>{"location " + bv + tail, "item select " + bv + tail}; };
    // Example for column 5 with NONE: no response of SVC has that parameter, so the search ends at
    // R3. "Go to" shows R3, and "Go to origin" leads to the path ending in <PosResponse::R3>.
    const Case cases[] = {
        // A parameter the reference resolves to is selected, or navigated to.
        {"resolved input parameter", nullptr, u"SVC.id", 4, u"P_IN", {"select P_IN"}, origin("<Request::REQ><ParamValue::P_IN>")},
        {"resolved output parameter", u"SVC", nullptr, 5, u"P_OUT", {"select P_OUT"}, origin("<PosResponse::R2><ParamValue::P_OUT>")},
        // Otherwise the DIAG-COMM leads: a service's request, its last response, a job with that parameter.
        {"request of the linked service", nullptr, u"SVC.id", 4, u"NONE", {"show REQ 6"}, origin("<Request::REQ>")},
        {"request of the service by name", u"SVC", nullptr, 4, u"NONE", {"show REQ 6"}, origin("<Request::REQ>")},
        {"no response has it: the last one", u"SVC", nullptr, 5, u"NONE", {"show R3 56"}, origin("<PosResponse::R3>")},
        {"job with that input", u"JOB", nullptr, 4, u"J_IN", {"show JOB 15"}, origin("<SingleEcuJob::JOB>")},
        {"job without that input", u"JOB", nullptr, 4, u"NONE", {}, {}},
        {"no diag comm", nullptr, nullptr, 5, u"NONE", {}, {}},
        {"unknown diag comm", u"NOPE", nullptr, 4, u"NONE", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (variable->getCommRelationsCount()) variable->removeCommRelations(variable->getCommRelations(0).object());
        // The relations of the case before are removed first, so this is the variable's only one.
        OmxCommRelationPtr r = variable->appendCommRelations();
        if (c.diagCommSnRef) r->getDiagCommRef()->setSnRef(c.diagCommSnRef);
        // The text in the table serves only as a switch: if it is not null, the relation is linked
        // to the fixture's service.
        if (c.diagCommLink) r->setDiagCommRefTarget(service.object());
        (c.column == 4 ? r->getInParamIfRef() : r->getOutParamIfRef())->setSnRef(c.param);
        db()->commit(true);
        // This variable hides the lambda of the same name, which has done its work once the table
        // is built. Each command gets a freshly opened page.
        for (bool origin : {false, true}) {
            CDiagVariableDialog* page = open();
            ASSERT_TRUE(page);
            ASSERT_TRUE(page->m_commRelations.selectCellOf(r.object(), c.column));
            // The cell has to be in edit mode, because both messages go to the column's editor and
            // not to the list.
            page->m_commRelations.startCellEdit();
            ASSERT_TRUE(page->m_commRelations.isEditing());
            CWnd* cell = page->m_commRelations.getColumnData(c.column)->editor;
            // Created only now, so that the selections made while opening the page are not in the
            // log.
            NavigationLog nav(manager, frame);
            if (origin)
                cell->SendMessage(WM_COMMAND, kelmot::editors::ID_REF_GO_TO_ORIGIN);
            else
                cell->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(2, 2));
            // Navigation that goes through the message queue has to arrive before the log is
            // compared.
            kelmot::test::pump(5);
            EXPECT_EQ(nav.log.calls, origin ? c.origin : c.goTo) << (origin ? "Go to origin" : "Go to");
            // Closes the page before the next case removes the relation it shows. The log has been
            // compared by then, so the entry this adds does no harm.
            manager.selectElement(nullptr, true);
        }
    }
}

// ---------------------------------------------------------------- dynamic definitions

struct DynPage : Pages {
    // dynSpec may be null, for a variant that has no specification. The page returned belongs to
    // m_pages and is valid until TearDown().
    CDynDefinedSpecDialog* open(ODBObject* dynSpec) {
        // The pane shows it for the category node; here it is made in the pane directly.
        PropertyPageArgs args;
        args.element = dynSpec;
        args.manager = &manager;
        auto* page = new CDynDefinedSpecDialog(args);
        page->Create(IDD_DYN_DEFINED_SPEC_TEST, pane());
        page->ShowWindow(SW_SHOW);
        m_pages.emplace_back(page);
        return page;
    }
    void TearDown() override {
        panelSelectors() = PanelSelectors{};
        // The pages are children of the pane and work with the manager, so they are deleted before
        // the base fixture is taken down.
        m_pages.clear();
        Pages::TearDown();
    }
    static constexpr UINT IDD_DYN_DEFINED_SPEC_TEST = 2040;
    std::vector<std::unique_ptr<CDynDefinedSpecDialog>> m_pages;
};

TEST_F(DynPage, DetailsFollowTheModeInfoAndTablesShowTheirKind) {
    OmxDynDefinedSpecPtr dynSpec = base->getOrCreateDynDefinedSpec();
    OmxTablePtr table = base->getOrCreateDiagDataDictionarySpec()->appendTables();
    table->setShortName(u"TAB");
    table->setOdxId(u"TAB.id");
    db()->commit(true);
    CDynDefinedSpecDialog* page = open(dynSpec.object());
    ASSERT_TRUE(page);
    // A new specification has no mode infos, so nothing can be selected and the details stay
    // disabled.
    EXPECT_FALSE(page->selectedModeInfo());
    EXPECT_FALSE(page->m_clear.IsWindowEnabled());
    EXPECT_FALSE(page->m_supported.IsWindowEnabled());
    // New mode info, then selected: the details open.
    page->m_modeInfos.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(dynSpec->getDynIdDefModeInfosCount(), 1u);
    page->m_modeInfos.setCurrentRow(0);
    // Making the row current is not enough; the details are filled on this notice.
    manager.notifyListSelection(dynSpec->getDynIdDefModeInfos(0).object());
    ASSERT_TRUE(page->selectedModeInfo());
    EXPECT_TRUE(page->m_clear.IsWindowEnabled());
    // Tables: a chosen TABLE is an ODXLINK row, a short name an SNREF row.
    bool byName = false;
    // One selector answers both calls of New: it holds byName by reference, so changing the flag
    // changes the answer. It also refers to locals of this test, which is one more reason for the
    // reset in TearDown().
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
    // Column 3 shows the kind of the reference. The rows stand in the order in which they were
    // made.
    EXPECT_EQ(u8(page->m_tableRefs.GetItemText(0, 3)), "OdxLink");
    EXPECT_EQ(u8(page->m_tableRefs.GetItemText(1, 3)), "SnRef");
    // Two of three identifiers deleted.
    for (int i = 0; i < 3; ++i) {
        // The focus is set again for each command, so that New goes to this list every time.
        page->m_supported.SetFocus();
        manager.notifyNewCommand();
    }
    OmxDynIdDefModeInfoPtr info(page->selectedModeInfo());
    ASSERT_EQ(info->getSupportedDynIdsCount(), 3u);
    page->m_supported.SetFocus();
    page->m_supported.setCurrentRow(0);
    // Rows 0 and 1 are selected, which leaves one identifier of three.
    page->m_supported.toggleRowSelection(0);
    page->m_supported.toggleRowSelection(1);
    manager.notifyDeleteCommand();
    EXPECT_EQ(info->getSupportedDynIdsCount(), 1u);
}

// Delete while a field of the details has the focus removes nothing: the details are read again
// and show the mode info of the list's current row.
TEST_F(DynPage, DeleteOutsideTheListsOnlyRefreshesTheDetails) {
    OmxDynDefinedSpecPtr dynSpec = base->getOrCreateDynDefinedSpec();
    // The first mode info has one identifier and the second has none, so the number of rows tells
    // which one the details show.
    dynSpec->appendDynIdDefModeInfos()->appendSupportedDynIds();
    dynSpec->appendDynIdDefModeInfos();
    db()->commit(true);
    CDynDefinedSpecDialog* page = open(dynSpec.object());
    ASSERT_TRUE(page);
    page->m_modeInfos.setCurrentRow(0);
    manager.notifyListSelection(dynSpec->getDynIdDefModeInfos(0).object());
    ASSERT_EQ(page->selectedModeInfo(), dynSpec->getDynIdDefModeInfos(0).object());
    EXPECT_EQ(page->m_supported.GetItemCount(), 1);
    // The list's row moves on without a selection notice; the focus is in a detail field.
    page->m_modeInfos.setCurrentRow(1);
    // With the focus on this field, none of the lists can take the Delete command.
    page->m_clear.SetFocus();
    const auto before = modelState();
    manager.notifyDeleteCommand();
    EXPECT_EQ(modelState(), before);
    // Row 1 is current although no notice was sent for it, so the refresh must have read the
    // list's row. The identifier count falls from 1 to 0 accordingly.
    EXPECT_EQ(page->selectedModeInfo(), dynSpec->getDynIdDefModeInfos(1).object());
    EXPECT_EQ(page->m_supported.GetItemCount(), 0);
}

// Delete of the current mode info: the list's row moves on and the details show the mode info
// now current; the last one gone, the details are empty and disabled.
TEST_F(DynPage, DeletingModeInfosMovesTheDetailsWithTheSelection) {
    OmxDynDefinedSpecPtr dynSpec = base->getOrCreateDynDefinedSpec();
    // The mode infos get 0, 1 and 2 identifiers, so the number of rows in the details identifies
    // each of them.
    for (int ids : {0, 1, 2}) {
        OmxDynIdDefModeInfoPtr info = dynSpec->appendDynIdDefModeInfos();
        for (int i = 0; i < ids; ++i) info->appendSupportedDynIds();
    }
    db()->commit(true);
    CDynDefinedSpecDialog* page = open(dynSpec.object());
    ASSERT_TRUE(page);
    // Kept as a handle, because its index changes as soon as one before it is deleted.
    const ODBObjectPtr last(dynSpec->getDynIdDefModeInfos(2).object());
    page->m_modeInfos.setCurrentRow(1);
    manager.notifyListSelection(dynSpec->getDynIdDefModeInfos(1).object());
    ASSERT_EQ(page->m_supported.GetItemCount(), 1);
    // Starting at the middle one, the first pass deletes the mode info with one identifier and the
    // last one, with two, moves up to row 1. The second pass deletes that, so the one without
    // identifiers becomes current. The third pass leaves nothing.
    while (dynSpec->getDynIdDefModeInfosCount() > 0) {
        const uint32_t before = dynSpec->getDynIdDefModeInfosCount();
        // Read before the command, because afterwards the current row stands for another mode
        // info.
        const ODBObjectPtr gone(page->m_modeInfos.getRowObject(page->m_modeInfos.getCurrentRow()));
        page->m_modeInfos.SetFocus();
        manager.notifyDeleteCommand();
        // An ASSERT and not an EXPECT: if a delete had no effect, the loop would never end.
        ASSERT_EQ(dynSpec->getDynIdDefModeInfosCount(), before - 1);
        for (uint32_t i = 0; i < dynSpec->getDynIdDefModeInfosCount(); ++i)
            EXPECT_NE(ODBObjectPtr(dynSpec->getDynIdDefModeInfos(i).object()), gone);
        const int row = page->m_modeInfos.getCurrentRow();
        // Without mode infos there is no current row to compare, and the empty details are checked
        // after the loop.
        if (dynSpec->getDynIdDefModeInfosCount() == 0) break;
        ASSERT_GE(row, 0);
        const ODBObjectPtr current = page->m_modeInfos.getRowObject(row);
        EXPECT_EQ(ODBObjectPtr(page->selectedModeInfo()), current);
        EXPECT_EQ(page->m_supported.GetItemCount(),
                  int(OmxDynIdDefModeInfoPtr(current.get())->getSupportedDynIdsCount()));
        // Enabled even when the current mode info has no identifiers: what counts is that one is
        // selected, not that the list has rows.
        EXPECT_TRUE(page->m_supported.IsWindowEnabled());
        // Only the first pass has a choice of neighbours. After the second just one mode info is
        // left, and it has to be the current one.
        if (before == 3) EXPECT_EQ(current, last) << "the row below moves up into the deleted one's place";
    }
    EXPECT_FALSE(page->selectedModeInfo());
    EXPECT_EQ(page->m_supported.GetItemCount(), 0);
    EXPECT_FALSE(page->m_supported.IsWindowEnabled());
    EXPECT_FALSE(page->m_clear.IsWindowEnabled());
}

// Delete in the selection tables removes exactly the selected row's item of the selected mode
// info; the other item and the other mode info keep theirs.
TEST_F(DynPage, DeletingASelectionTableRowRemovesOnlyThatItem) {
    OmxDynDefinedSpecPtr dynSpec = base->getOrCreateDynDefinedSpec();
    OmxTablePtr table = navtest::named(base->getOrCreateDiagDataDictionarySpec()->appendTables(), u"TAB");
    table->setOdxId(u"TAB.id");
    OmxDynIdDefModeInfoPtr first = dynSpec->appendDynIdDefModeInfos();
    // Both items of the first mode info lead to the same table, and so does the item of the
    // second. A delete that went by the table alone could hit the wrong one.
    first->addSelectionTableRefs(table.object());
    first->addSelectionTableRefsSnRef(u"");
    first->getSelectionTableRefs(1)->setSnRef(u"TAB");
    OmxDynIdDefModeInfoPtr second = dynSpec->appendDynIdDefModeInfos();
    second->addSelectionTableRefs(table.object());
    db()->commit(true);
    CDynDefinedSpecDialog* page = open(dynSpec.object());
    ASSERT_TRUE(page);
    page->m_modeInfos.setCurrentRow(0);
    manager.notifyListSelection(first.object());
    ASSERT_EQ(page->m_tableRefs.GetItemCount(), 2);
    // The row is found by its kind, so the test does not rely on the order. It stays at -1 if
    // there is no such row, and the assertion below stops the test.
    int snRow = -1;
    for (int r = 0; r < 2; ++r)
        if (u8(page->m_tableRefs.GetItemText(r, 3)) == "SnRef") snRow = r;
    ASSERT_GE(snRow, 0);
    page->m_tableRefs.SetFocus();
    page->m_tableRefs.setCurrentRow(snRow);
    manager.notifyDeleteCommand();
    ASSERT_EQ(first->getSelectionTableRefsCount(), 1u);
    // What remains is the link, so the short-name item was the one removed.
    EXPECT_EQ(first->getSelectionTableRefs(0)->getKind(), ODBReference::OdxLink);
    EXPECT_EQ(second->getSelectionTableRefsCount(), 1u);
    // Deleting an item must not change the selected mode info, or the list below would show
    // another one's references.
    EXPECT_EQ(page->selectedModeInfo(), first.object());
    ASSERT_EQ(page->m_tableRefs.GetItemCount(), 1);
    EXPECT_EQ(u8(page->m_tableRefs.GetItemText(0, 3)), "OdxLink");
    // Undo brings the item back into the list.
    db()->undo();
    // Undo changes the database only; this notice has the page read its lists again.
    manager.notifyReload();
    EXPECT_EQ(first->getSelectionTableRefsCount(), 2u);
    EXPECT_EQ(page->m_tableRefs.GetItemCount(), 2);
}

TEST_F(DynPage, AVariantWithoutSpecShowsNothingToEdit) {
    CDynDefinedSpecDialog* page = open(nullptr);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_modeInfos.GetItemCount(), 0);
    EXPECT_FALSE(page->m_clear.IsWindowEnabled());
    // With the focus here New is aimed at the list, so it is the page that has to refuse.
    page->m_modeInfos.SetFocus();
    const auto before = modelState();
    manager.notifyNewCommand();
    // The whole model is compared, because New must not create a specification on the way either.
    EXPECT_EQ(modelState(), before);
    page->SendMessage(WM_HELP, 0, 0);
    EXPECT_EQ(topics.back(), "Kelmot.chm::/Html/990F76D53AF8D64892D7D0791F6D697E.html");
}

}  // namespace
