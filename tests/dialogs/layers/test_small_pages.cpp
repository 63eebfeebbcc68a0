// The info component, parent reference, base-variant pattern and ECU group pages on a database
// built in the test: New and Delete per grid, the pattern's up-down control at both ends and its
// menu, the reset of a matching component when its own target changes, and the real files.
#include <algorithm>
#include <functional>
#include <memory>

#include "appconfig/settings.h"
#include "dialogs/layers/SmallPages.h"
#include "dialogs/layers/resources/small_page_resource.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/reference/RefSelection.h"
#include "layer_fixture.h"
#include "navigators/PropertyPages.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/kinds.h"
#include "tests/support/naming_frame.h"

using namespace layertest;

namespace {

// Tests four small grid pages on a database built in the set-up, and then on imported files. The
// fixture obtains each page from its registered factory and owns one page at a time inside a host
// window. The tests send New, Delete, spin and cell edits to the page and compare the grid with
// the objects and with the undo count. The pattern page gets no element but follows the manager's
// current location, so that has to be set before it is opened. Tables of cases either undo their
// changes after each case or build on the case before.
constexpr UINT IDD_SMALL_HOST = 9540, IDC_SMALL_HOST_FRAME = 9541;

AFX_RESOURCES(small_pages_test_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", IDC_SMALL_HOST_FRAME, 0, 0, 500, 270)};
    AfxRegisterDialogTemplate({IDD_SMALL_HOST, u"Small pages", 0, 0, 500, 270,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
}

// Gives the cells in the order shown. Callers that do not care about the order sort the result
// first.
std::vector<std::string> columnTexts(CEditListControl& list, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(u8(list.GetItemText(r, column)));
    return out;
}

std::vector<std::string> headers(CEditListControl& list) {
    std::vector<std::string> out;
    for (int c = 0; c < list.getColumnCount(); ++c) out.push_back(u8(list.getColumnData(c)->title));
    return out;
}

// Builds one element for each page, with few children and distinct names, so that a grid bound to
// the wrong collection shows at once. The tests know these counts: two matching components, two
// group members, three pattern parameters and 2, 1, 1, 3 and 2 exclusions.
struct SmallPages : LayerFixture {
    std::unique_ptr<CPageHost> host;
    // Declared after host, so that it is destroyed before the window it lives in, even without
    // close().
    std::unique_ptr<CSmallGridPage> page;
    OmxBaseVariantPtr base;
    OmxEcuVariantPtr variant;
    OmxParentRefPtr parentRef;
    OmxDiagServicePtr service, otherService;
    OmxSingleEcuJobPtr singleJob;
    OmxMultipleEcuJobPtr multipleJob;
    OmxInfoComponentPtr info;
    OmxEcuGroupPtr group;
    OmxBaseVariantPatternPtr pattern;
    // Copy of the shared selection hooks. A test may replace one of them, and TearDown() puts the
    // copy back.
    RefSelection savedSelection;

    void SetUp() override {
        LayerFixture::SetUp();
        savedSelection = refSelection();
        OmxDiagLayerContainerPtr container = root()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        base = container->appendBaseVariants();
        base->setShortName(u"BV");
        base->setOdxId(u"BV.id");
        // The number passed decides what is created: 14 gives an object held as a service, 15 one
        // held as a single-ECU job. The result is rewrapped to get the pointer of the concrete
        // class.
        service = OmxDiagServicePtr(base->appendDiagComms(14).object());
        service->setShortName(u"Read");
        otherService = OmxDiagServicePtr(base->appendDiagComms(14).object());
        otherService->setShortName(u"Write");
        singleJob = OmxSingleEcuJobPtr(base->appendDiagComms(15).object());
        singleJob->setShortName(u"Job");
        variant = container->appendEcuVariants();
        variant->setShortName(u"EV");
        parentRef = variant->appendParentRefs();
        parentRef->setTargetTarget(base.object());
        // These exclusions are given by short name only. The grids of the parent reference page
        // show these texts.
        for (const char16_t* n : {u"D1", u"D2"})
            parentRef->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(n);
        parentRef->appendNotInheritedVariables()->getDiagVariableRef()->setSnRef(u"V1");
        parentRef->appendNotInheritedGlobalNegResponses()->getGlobalNegResponseRef()->setSnRef(u"N1");
        for (const char16_t* n : {u"T1", u"T2", u"T3"})
            parentRef->appendNotInheritedTables()->getTableRef()->setSnRef(n);
        for (const char16_t* n : {u"P1", u"P2"}) parentRef->appendNotInheritedDops()->getDopBaseRef()->setSnRef(n);

        OmxMultipleEcuJobSpecPtr jobs = root()->appendMultipleEcuJobSpecs();
        jobs->setShortName(u"MEJS");
        multipleJob = jobs->appendMultipleEcuJobs();
        multipleJob->setShortName(u"Mej");
        multipleJob->setOdxId(u"MEJ.id");
        service->setOdxId(u"Read.id");
        otherService->setOdxId(u"Write.id");
        singleJob->setOdxId(u"Job.id");

        OmxVehicleInfoSpecPtr vis = root()->appendVehicleInfoSpecs();
        vis->setShortName(u"VIS");
        info = vis->appendInfoComponents();
        info->setShortName(u"IC");
        // The two components cover both kinds of target: the first refers to a DIAG-COMM, the
        // second to a multiple-ECU job.
        OmxMatchingComponentPtr first = info->appendMatchingComponents();
        first->setDiagCommRefTarget(service.object());
        first->getOutParamIfRef()->setSnRef(u"Out");
        first->setExpectedValue(u"X");
        OmxMatchingComponentPtr second = info->appendMatchingComponents();
        second->setMultipleEcuJobRefTarget(multipleJob.object());
        second->getOutParamIfRef()->setSnRef(u"Result");
        second->setExpectedValue(u"Y");
        OmxVehicleInformationPtr vehicle = vis->appendVehicleInformations();
        vehicle->setShortName(u"VI");
        group = vehicle->appendEcuGroups();
        group->setShortName(u"G");
        group->appendGroupMembers()->setBaseVariantRefTarget(base.object());
        // Left without a base variant, to have a row whose reference cell is empty.
        group->appendGroupMembers();

        pattern = base->getOrCreateBaseVariantPattern();
        // The expected values double as names: read in sequence they spell the current order, 123
        // at the start.
        for (const char16_t* v : {u"1", u"2", u"3"})
            pattern->appendMatchingBaseVariantParameters()->setExpectedValue(v);
        // Closes the building of the data, so that the undo counts the tests take later measure
        // only their own steps.
        db()->commit(true);

        host = std::make_unique<CPageHost>();
        // A fatal failure here ends the set-up. The test body is then skipped but TearDown() still
        // runs, which is why it checks the host and its window.
        ASSERT_TRUE(host->Create(IDD_SMALL_HOST, nullptr));
        host->setDbManager(&manager);
        kelmot::test::showActive(host.get());
    }
    // The order goes from the inside out: the page, its host window, the hooks and pointers, and
    // last the base class with the database.
    void TearDown() override {
        close();
        if (host && host->GetSafeHwnd()) host->DestroyWindow();
        host.reset();
        refSelection() = savedSelection;
        base = OmxBaseVariantPtr();
        variant = OmxEcuVariantPtr();
        parentRef = OmxParentRefPtr();
        service = otherService = OmxDiagServicePtr();
        singleJob = OmxSingleEcuJobPtr();
        multipleJob = OmxMultipleEcuJobPtr();
        info = OmxInfoComponentPtr();
        group = OmxEcuGroupPtr();
        pattern = OmxBaseVariantPatternPtr();
        LayerFixture::TearDown();
    }
    // May be called with no page open. The window is destroyed while its C++ object still exists,
    // and only then is the object released.
    void close() {
        if (page && page->GetSafeHwnd()) page->DestroyWindow();
        page.reset();
    }
    // The page of the dialog name, made by the factory installLayerDialogs() registered, in its
    // template at the pane's size.
    template <class Page>
    Page* open(const char* dialog, UINT templateId, ODBObject* element, bool readOnly = false) {
        // Ends the page opened before. Pointers and references to it or to its grids must not be
        // used after this call.
        close();
        const PropertyPageFactory* factory = findPropertyPage(dialog);
        EXPECT_NE(factory, nullptr) << dialog;
        // A function that returns a value cannot use the ASSERT macros, so after the recorded
        // failure it returns null and the caller asserts on that.
        if (!factory) return nullptr;
        PropertyPageArgs args;
        args.element = element;
        args.manager = &manager;
        args.readOnly = readOnly;
        auto* made = dynamic_cast<Page*>((*factory)(args));
        EXPECT_NE(made, nullptr) << dialog;
        if (!made) return nullptr;
        // The fixture owns the page from here on; the pointer returned is good until the next
        // close().
        page.reset(made);
        EXPECT_TRUE(made->Create(templateId, host.get()));
        // The layout checks calculate with this size of 750 by 400 pixels, so a change here
        // changes the numbers they expect.
        made->MoveWindow(0, 0, 750, 400);
        made->ShowWindow(SW_SHOW);
        kelmot::test::pump(5);
        return made;
    }
    // Undoes the steps taken since count, with the page closed.
    void undoTo(uint32_t count) {
        // The page goes first, so that no grid still shows rows of objects that the undo steps
        // take away.
        close();
        while (db()->getUndoCount() > count) db()->undo();
        manager.notifyReload();
    }
};

}  // namespace

// The navigators know a page by the name of its dialog, and the factories are registered under
// that name. The pattern page is reached through a category and not a class, so it is looked up
// separately.
TEST_F(SmallPages, EveryPageRowOfTheNavigatorsHasItsFactory) {
    for (DbObjectClass cls : {53, 93, 173}) {
        const PropertyPageRow* row = propertyPageRow(cls);
        ASSERT_NE(row, nullptr) << cls;
        EXPECT_NE(findPropertyPage(row->dialog), nullptr) << row->dialog;
    }
    const PropertyPageRow* category = categoryPageRow(331);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(std::string(category->dialog), "CBaseVarPatternDlg");
    EXPECT_EQ(category->templateId, IDD_BASE_VARIANT_PATTERN);
    EXPECT_NE(findPropertyPage(category->dialog), nullptr);
}

TEST_F(SmallPages, EachPageShowsItsHelpTopicAndItsNamingFrameByTheRuleSet) {
    std::vector<std::string> topics;
    // Collects the topics in a local vector, so the hook must not stay in place after this test.
    dbHubServices().showHelpTopic = [&](const CString& topic) { topics.push_back(u8(topic)); };
    // The pattern page is opened with a null element and takes its base variant from this
    // location.
    manager.setCurrentLocation(base.object());
    struct Case {
        const char* dialog;
        UINT templateId;
        ODBObject* element;
        const char* topic;
        bool naming;
    };
    const Case cases[] = {
        {"CInfoComponentDlg", IDD_INFO_COMPONENT, info.object(), "73EDDC04278F02458278724BC25E5C0D", true},
        {"CParentRefDialog", IDD_PARENT_REF, parentRef.object(), "196B67F77AA10447868EADA214512051", false},
        {"CBaseVarPatternDlg", IDD_BASE_VARIANT_PATTERN, nullptr, "C6BC307D035173418CE89A7236BB7821", false},
        {"CECUGroupDialog", IDD_ECU_GROUP, group.object(), "BDA3989EEABAEB44B0118A04EBE2D61B", true},
    };
    const int saved = getAuthoring();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dialog);
        // The page is opened again for each rule set, after the setting has changed, so the
        // frame's height belongs to the new one.
        for (int ruleSet : {0, 2}) {
            setAuthoring(ruleSet);
            CSmallGridPage* p = open<CSmallGridPage>(k.dialog, k.templateId, k.element);
            ASSERT_NE(p, nullptr);
            p->SendMessage(WM_HELP, 0, 0);
            // Must be fatal, since back() on an empty vector is undefined.
            ASSERT_FALSE(topics.empty());
            EXPECT_EQ(topics.back(), std::string("Kelmot.chm::/Html/") + k.topic + ".html");
            // The parent reference and pattern pages have no naming frame to measure.
            if (!k.naming) continue;
            CRect frame;
            p->m_nameFrame.GetWindowRect(&frame);
            EXPECT_EQ(frame.Height(), kelmot::test::namingFramePixels(ruleSet));
            // The frame spans the full width that open() gives the page.
            EXPECT_EQ(frame.Width(), 750);
            ASSERT_NE(p->m_nameFrame.getSubDialog(), nullptr);
        }
    }
    setAuthoring(saved);
    // The hook refers to topics, which ends with this test, so it is emptied before that.
    dbHubServices().showHelpTopic = nullptr;
}

// Each case opens a page, optionally selects rows, sets the focus, sends one command and undoes
// the result. All cases therefore start from the same data and may be put in any order.
TEST_F(SmallPages, NewAndDeleteActOnTheFocusedGridOfAnEditablePage) {
    manager.setCurrentLocation(base.object());
    // A grid of a page, and the number of its owner's children.
    struct Grid {
        const char* dialog;
        UINT templateId;
        ODBObject* element;
        UINT listId;
        // Counts the children in the database, so that the grid is checked against the objects and
        // not against itself.
        std::function<int()> children;
    };
    const Grid components{"CInfoComponentDlg", IDD_INFO_COMPONENT, info.object(), IDC_INFO_MATCHING,
                          [this] { return int(info->getMatchingComponentsCount()); }};
    const Grid members{"CECUGroupDialog", IDD_ECU_GROUP, group.object(), IDC_GROUP_MEMBERS,
                       [this] { return int(group->getGroupMembersCount()); }};
    const Grid tables{"CParentRefDialog", IDD_PARENT_REF, parentRef.object(), IDC_PARENT_TABLES,
                      [this] { return int(parentRef->getNotInheritedTablesCount()); }};
    const Grid diagComms{"CParentRefDialog", IDD_PARENT_REF, parentRef.object(), IDC_PARENT_DIAGCOMMS,
                         [this] { return int(parentRef->getNotInheritedDiagCommsCount()); }};
    const Grid dops{"CParentRefDialog", IDD_PARENT_REF, parentRef.object(), IDC_PARENT_DOPS,
                    [this] { return int(parentRef->getNotInheritedDopsCount()); }};
    const Grid parameters{"CBaseVarPatternDlg", IDD_BASE_VARIANT_PATTERN, nullptr, IDC_PATTERN_PARAMETERS,
                          [this] { return int(pattern->getMatchingBaseVariantParametersCount()); }};
    struct Case {
        const char* name;
        // Only a reference, so the Grid objects above must live as long as the table.
        const Grid& grid;
        bool readOnly, focused, isNew;
        std::vector<int> selected;   // the rows chosen before Delete, the first current
        int rowsAfter;
    };
    // In "tables Delete two" rows 1 and 2 of three are selected and one exclusion remains. In
    // "tables New is off" the grid is editable and focused, yet it stays at 3 because exclusions
    // cannot be added there.
    const Case cases[] = {
        {"components New", components, false, true, true, {}, 3},
        {"components New unfocused", components, false, false, true, {}, 2},
        {"components New read-only", components, true, true, true, {}, 2},
        {"components Delete", components, false, true, false, {1}, 1},
        {"components Delete read-only", components, true, true, false, {1}, 2},
        {"members New", members, false, true, true, {}, 3},
        {"members Delete both", members, false, true, false, {0, 1}, 0},
        {"members Delete unfocused", members, false, false, false, {0}, 2},
        {"tables Delete three", tables, false, true, false, {0, 1, 2}, 0},
        {"tables Delete two", tables, false, true, false, {1, 2}, 1},
        {"tables New is off", tables, false, true, true, {}, 3},
        {"diag comms Delete", diagComms, false, true, false, {0}, 1},
        {"dops Delete read-only", dops, true, true, false, {0}, 2},
        {"parameters New", parameters, false, true, true, {}, 4},
        {"parameters Delete", parameters, false, true, false, {2}, 2},
        {"parameters New read-only", parameters, true, true, true, {}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Taken before the page opens; it is both the base of the step check and the count to
        // which the case is undone.
        const uint32_t steps = db()->getUndoCount();
        CSmallGridPage* p = open<CSmallGridPage>(k.grid.dialog, k.grid.templateId, k.grid.element, k.readOnly);
        ASSERT_NE(p, nullptr);
        auto* list = dynamic_cast<CEditListControl*>(p->GetDlgItem(k.grid.listId));
        ASSERT_NE(list, nullptr);
        const int before = k.grid.children();
        EXPECT_EQ(list->GetItemCount(), before);
        EXPECT_EQ(list->isReadOnly(), k.readOnly);
        if (!k.selected.empty()) {
            // Makes the first row current and the start of the selection; the toggles then add the
            // others to it.
            list->setCurrentRow(k.selected.front());
            for (size_t i = 1; i < k.selected.size(); ++i) list->toggleRowSelection(k.selected[i]);
        }
        // Without focus on the grid the command has to do nothing, so the unfocused cases move it
        // to the host window.
        if (k.focused)
            list->SetFocus();
        else
            host->SetFocus();
        if (k.isNew)
            p->onNewCommand();
        else
            p->onDeleteCommand();
        EXPECT_EQ(k.grid.children(), k.rowsAfter);
        EXPECT_EQ(list->GetItemCount(), k.rowsAfter);
        // Each input is one undo step; nothing done, no step.
        EXPECT_EQ(db()->getUndoCount(), steps + (k.rowsAfter != before ? 1 : 0));
        // A command that acts also commits; nothing may be left for a later commit to pick up.
        EXPECT_FALSE(db()->hasPendingChanges());
        undoTo(steps);
    }
}

TEST_F(SmallPages, GridsShowTheirColumnsAndSwitchOffWhatTheyMustNotOffer) {
    manager.setCurrentLocation(base.object());
    auto* infoPage = open<CInfoComponentDlg>("CInfoComponentDlg", IDD_INFO_COMPONENT, info.object());
    ASSERT_NE(infoPage, nullptr);
    CEditListControl& components = infoPage->m_components;
    EXPECT_EQ(u8(components.getListName()), "IDX_MATCHINGCOMPONENTS_CTRL");
    EXPECT_EQ(headers(components),
              (std::vector<std::string>{"DiagComm or Multiple ECU Job Ref", "OutParamIf-SnRef", "ExpectedValue"}));
    // The first cell shows the DIAG-COMM, else the multiple-ECU job (the rows sorted by it).
    EXPECT_EQ(columnTexts(components, 0), (std::vector<std::string>{"->   Mej", "->   Read"}));
    // Row 0 is the second component, the one with the job: sorting by the first cell puts Mej
    // before Read. All three columns must follow that order together.
    EXPECT_EQ(columnTexts(components, 1), (std::vector<std::string>{"SN   Result", "SN   Out"}));
    EXPECT_EQ(columnTexts(components, 2), (std::vector<std::string>{"Y", "X"}));
    EXPECT_TRUE(components.m_allowNew && components.m_allowDelete);
    EXPECT_FALSE(components.m_allowCopy || components.m_allowCut || components.m_allowPaste);
    CString typeText;
    infoPage->m_type.GetWindowText(typeText);
    EXPECT_EQ(u8(typeText), "");
    // The search from -1 covers the whole list.
    infoPage->m_type.SetCurSel(infoPage->m_type.FindStringExact(-1, u"ECU-PROXY"));
    // Selecting an entry from code sends no change notification, so commit() is called to write
    // the choice.
    infoPage->m_type.commit();
    EXPECT_EQ(orvadb::getKindValue(info.object(), "InfoComponent"), 4);
    EXPECT_FALSE(kelmot::test::captureWindow(infoPage, "info_component_page.png").empty());

    // Opening this page ends the previous one, so infoPage and components are not used from here
    // on.
    auto* refPage = open<CParentRefDialog>("CParentRefDialog", IDD_PARENT_REF, parentRef.object());
    ASSERT_NE(refPage, nullptr);
    struct Grid {
        // Refers to a control of the open page, so the table is valid only until the next open().
        CEditListControl& list;
        const char* name;
        std::vector<std::string> rows;
    };
    const Grid grids[] = {
        {refPage->m_diagComms, "IDX_NOTINHERITATEDIAGCOM_CTRL", {"D1", "D2"}},
        {refPage->m_variables, "IDX_NOTINHERITATEVARIABLE_CTRL", {"V1"}},
        {refPage->m_negResponses, "IDX_NOTINHERITATEGLOBALNEGRESPONSE_CTRL", {"N1"}},
        {refPage->m_tables, "IDX_NOTINHERITATETABLE_CTRL", {"T1", "T2", "T3"}},
        {refPage->m_dops, "IDX_NOTINHERITATEDOP_CTRL", {"P1", "P2"}},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(u8(g.list.getListName()), g.name);
        EXPECT_EQ(headers(g.list), std::vector<std::string>{"ShortName"});
        EXPECT_TRUE(g.list.getColumnData(0)->readOnly);
        std::vector<std::string> shown = columnTexts(g.list, 0);
        // The order on screen is not the point here; the expected names are written in ascending
        // order.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, g.rows);
        // A parent reference page only takes exclusions away, so Delete is the one command its
        // grids offer.
        EXPECT_FALSE(g.list.m_allowNew || g.list.m_allowCopy || g.list.m_allowCut || g.list.m_allowPaste);
        EXPECT_TRUE(g.list.m_allowDelete);
    }
    CString caption;
    refPage->GetDlgItem(IDC_PARENT_NEGRESPONSE_GROUP)->GetWindowText(caption);
    EXPECT_EQ(u8(caption), "Not Inherited GloblaNegativeRespose");
    // Two rows of groups: the variables beside the diagnostic communications, the tables below.
    CRect diag, vars, negs, tabs;
    refPage->GetDlgItem(IDC_PARENT_DIAGCOMM_GROUP)->GetWindowRect(&diag);
    refPage->GetDlgItem(IDC_PARENT_VARIABLE_GROUP)->GetWindowRect(&vars);
    refPage->GetDlgItem(IDC_PARENT_NEGRESPONSE_GROUP)->GetWindowRect(&negs);
    refPage->GetDlgItem(IDC_PARENT_TABLE_GROUP)->GetWindowRect(&tabs);
    // The three groups of the upper row are placed from left to right, with 8 pixels between the
    // first two.
    EXPECT_EQ(vars.left, diag.right + 8);
    EXPECT_EQ(vars.top, diag.top);
    // With the page's fixed size this is 250 - 8 = 242 pixels wide, and the height below is 200 -
    // 16 = 184.
    EXPECT_EQ(diag.Width(), 750 / 3 - 8);
    EXPECT_EQ(diag.Height(), 400 / 2 - 16);
    // Unlike the first two, the second and third group of the row touch without a gap.
    EXPECT_EQ(negs.left, vars.right);
    EXPECT_EQ(tabs.top, diag.bottom + 8);
    EXPECT_EQ(tabs.left, diag.left);
    EXPECT_FALSE(kelmot::test::captureWindow(refPage, "parent_ref_page.png").empty());

    auto* groupPage = open<CECUGroupDialog>("CECUGroupDialog", IDD_ECU_GROUP, group.object());
    ASSERT_NE(groupPage, nullptr);
    EXPECT_EQ(u8(groupPage->m_members.getListName()), "IDX_GROUPMEMBERS_CTRL");
    EXPECT_EQ(headers(groupPage->m_members),
              (std::vector<std::string>{"Phys-Resolution-Link", "Funct-Resolution-Link", "BaseVariantRef"}));
    // The second member was made without a base variant, so its cell stays empty.
    EXPECT_EQ(columnTexts(groupPage->m_members, 2), (std::vector<std::string>{"->   BV", ""}));
    EXPECT_FALSE(kelmot::test::captureWindow(groupPage, "ecu_group_page.png").empty());
}

// The moves run one after another on the same data without undo, and the checks after the table
// rely on the order 213 that the last one leaves.
TEST_F(SmallPages, PatternSpinMovesOneParameterAndStopsAtBothEnds) {
    manager.setCurrentLocation(base.object());
    auto* p = open<CBaseVarPatternDlg>("CBaseVarPatternDlg", IDD_BASE_VARIANT_PATTERN, nullptr);
    ASSERT_NE(p, nullptr);
    // With a null element the page finds the base variant through the manager's current location,
    // and the pattern through the base variant.
    EXPECT_EQ(p->baseVariant(), base.object());
    EXPECT_EQ(p->pattern(), pattern.object());
    CEditListControl& list = p->m_parameters;
    EXPECT_EQ(headers(list), (std::vector<std::string>{"DiagComm Snref", "Output Parameter Snref", "Expected value",
                                                        "UsePhysicalAddressing"}));
    // The rows stand for the stored order, which the spin control changes. Sorting would break
    // that link, and a move by one place would lose its meaning.
    EXPECT_TRUE(list.isSortDisabled());
    EXPECT_TRUE(list.m_singleSelection);
    // Reads the order from the database and rows() reads it from the grid; comparing both shows
    // that a move reaches the two alike.
    auto model = [this] {
        std::string out;
        for (uint32_t i = 0; i < pattern->getMatchingBaseVariantParametersCount(); ++i)
            out += u8(pattern->getMatchingBaseVariantParameters(i)->getExpectedValue());
        return out;
    };
    auto rows = [&] {
        std::string out;
        for (const std::string& t : columnTexts(list, 2)) out += t;
        return out;
    };
    struct Case {
        int row, delta;
        std::string order;
        int current;
    };
    // The order runs 123, 123, 123, 213, 123, 132, 123, 213. Each line names the row to click and
    // the order after it, so a case cannot be moved or removed without changing those that follow.
    const Case cases[] = {
        {0, -1, "123", 0},   // the first row up: nothing
        {2, 1, "123", 2},    // the last row down: nothing
        {0, 1, "213", 0},    // the row goes down, the highlight stays at the old index
        {0, 1, "123", 0},    // so the next click moves the row that came up
        {1, 1, "132", 1},
        {2, -1, "123", 2},
        {0, 1, "213", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.row) + (k.delta == 1 ? " down" : " up"));
        const uint32_t steps = db()->getUndoCount();
        list.setCurrentRow(k.row);
        // Built by hand in the form the up-down control sends to its parent, so the page's own
        // notification handler is tested.
        NMUPDOWN delta{};
        delta.hdr.hwndFrom = p->GetDlgItem(IDC_PATTERN_SPIN)->GetSafeHwnd();
        delta.hdr.idFrom = IDC_PATTERN_SPIN;
        delta.hdr.code = UDN_DELTAPOS;
        // A delta of 1 moves the row down and -1 moves it up.
        delta.iDelta = k.delta;
        // Zero is the answer to UDN_DELTAPOS that does not hold the control back from changing its
        // position.
        EXPECT_EQ(p->SendMessage(WM_NOTIFY, IDC_PATTERN_SPIN, reinterpret_cast<LPARAM>(&delta)), 0);
        EXPECT_EQ(model(), k.order);
        EXPECT_EQ(rows(), k.order);
        // The current row stays at its index and does not follow the parameter. After moving row 0
        // down, row 0 is still current and holds the parameter that came up.
        EXPECT_EQ(list.getCurrentRow(), k.current);
        // An upper limit, because a click at either end changes nothing and need not add a step.
        EXPECT_LE(db()->getUndoCount(), steps + 1);
    }
    // A header click does not sort.
    list.sortByColumn(2, true);
    EXPECT_EQ(rows(), "213");

    // The menu has no Undo and Redo.
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // Four entries go in and two must come out, with New still first.
    for (UINT id : {ID_LIST_NEW, ID_LIST_DELETE, ID_LIST_UNDO_CMD, ID_LIST_REDO_CMD})
        menu.AppendMenu(MF_STRING, id, u"item");
    list.updateContextMenu(&menu);
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.GetMenuItemID(0), ID_LIST_NEW);

    // "UsePhysicalAddressing": "true" and "false" only; clearing writes true.
    OmxMatchingBaseVariantParameterPtr first = pattern->getMatchingBaseVariantParameters(0);
    // Starts at false so that the true written by clear() can be told from the value before.
    first->setUsePhysicalAddressing(false);
    auto* combo = dynamic_cast<CUsePhysicalAddressingBoolCombo*>(list.getColumnData(3)->editor);
    ASSERT_NE(combo, nullptr);
    // Binds the editor to the parameter directly, without starting a cell edit in the grid.
    combo->bind(first.object(), nullptr);
    ASSERT_EQ(combo->GetCount(), 2);
    CString entries[2];
    combo->GetLBText(0, entries[0]);
    combo->GetLBText(1, entries[1]);
    EXPECT_EQ(u8(entries[0]), "true");
    EXPECT_EQ(u8(entries[1]), "false");
    combo->clear();
    EXPECT_TRUE(first->getUsePhysicalAddressing());

    // A read-only page moves nothing.
    p = open<CBaseVarPatternDlg>("CBaseVarPatternDlg", IDD_BASE_VARIANT_PATTERN, nullptr, true);
    ASSERT_NE(p, nullptr);
    p->m_parameters.setCurrentRow(0);
    // Called directly and not through the spin control, so the refusal must come from the page.
    // Row 0 could move down in an editable page, as the cases above show.
    p->moveSelected(1);
    EXPECT_EQ(model(), "213");
    EXPECT_FALSE(kelmot::test::captureWindow(p, "base_variant_pattern_page.png").empty());
}

// An element of another class, or a current location that is no base variant: empty grids,
// New and Delete make and remove nothing.
TEST_F(SmallPages, PagesOfAnotherElementShowNothingAndChangeNothing) {
    // An ECU variant is no base variant, so the pattern page finds nothing to show here.
    manager.setCurrentLocation(variant.object());
    struct Case {
        const char* dialog;
        UINT templateId;
        ODBObject* element;
        UINT listId;
    };
    // The first two pages are given each other's element, the third gets null, and the fourth
    // depends on the location alone.
    const Case cases[] = {
        {"CInfoComponentDlg", IDD_INFO_COMPONENT, group.object(), IDC_INFO_MATCHING},
        {"CECUGroupDialog", IDD_ECU_GROUP, info.object(), IDC_GROUP_MEMBERS},
        {"CParentRefDialog", IDD_PARENT_REF, nullptr, IDC_PARENT_DIAGCOMMS},
        {"CBaseVarPatternDlg", IDD_BASE_VARIANT_PATTERN, nullptr, IDC_PATTERN_PARAMETERS},
    };
    // Taken once for all cases, since none of them may add a step.
    const uint32_t steps = db()->getUndoCount();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dialog);
        CSmallGridPage* p = open<CSmallGridPage>(k.dialog, k.templateId, k.element);
        ASSERT_NE(p, nullptr);
        auto* list = dynamic_cast<CEditListControl*>(p->GetDlgItem(k.listId));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), 0);
        // The grid has the focus and the page is editable, so the missing element alone must stop
        // both commands.
        list->SetFocus();
        p->onNewCommand();
        p->onDeleteCommand();
        EXPECT_EQ(list->GetItemCount(), 0);
    }
    EXPECT_EQ(db()->getUndoCount(), steps);
    EXPECT_FALSE(db()->hasPendingChanges());
    EXPECT_EQ(info->getMatchingComponentsCount(), 2u);
    EXPECT_EQ(group->getGroupMembersCount(), 2u);
    EXPECT_EQ(pattern->getMatchingBaseVariantParametersCount(), 3u);
}

TEST_F(SmallPages, PatternNewGivesABaseVariantWithoutPatternItsPattern) {
    // The fixture's own pattern pointer still refers to the removed object, so this test goes
    // through base instead.
    base->removeBaseVariantPattern();
    db()->commit(true);
    manager.setCurrentLocation(base.object());
    auto* p = open<CBaseVarPatternDlg>("CBaseVarPatternDlg", IDD_BASE_VARIANT_PATTERN, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_parameters.GetItemCount(), 0);
    // Opening the page must not create the pattern; that is left to the first New.
    EXPECT_FALSE(base->hasBaseVariantPattern());
    p->m_parameters.SetFocus();
    p->onNewCommand();
    ASSERT_TRUE(base->getBaseVariantPattern());
    // The first New makes both the pattern and one parameter in it.
    EXPECT_EQ(base->getBaseVariantPattern()->getMatchingBaseVariantParametersCount(), 1u);
    EXPECT_EQ(p->m_parameters.GetItemCount(), 1);
    // The second New finds the pattern in place and adds to it, so the grid goes to 2 rows.
    p->onNewCommand();
    EXPECT_EQ(p->m_parameters.GetItemCount(), 2);
}

// A matching component forgets its output parameter and expected value when, and only when,
// its own target changes through its first cell.
TEST_F(SmallPages, MatchingComponentResetsOnlyWhenItsOwnTargetChanges) {
    // What the replaced selector hands back; each case fills them in before it starts the
    // selection.
    ODBObjectPtr chosenDiagComm, chosenJob;
    int selections = 0;
    // Answers in place of the user and counts its calls. TearDown() restores the saved hooks,
    // which matters because this one refers to locals of the test.
    refSelection().editDiagCommOrMultipleEcuJobRef = [&](ODBObject*, ODBObjectPtr& dc, ODBObjectPtr& job, DbManager*) {
        ++selections;
        dc = chosenDiagComm;
        job = chosenJob;
        return true;
    };
    // Writes a component as target, output parameter and expected value, such as Read/Out/X. After
    // a reset the last two are empty, as in Job//, and a missing target gives a dash. The
    // DIAG-COMM is looked at first, then the job.
    auto state = [this](int i) {
        OmxMatchingComponentPtr c = info->getMatchingComponents(i);
        ODBObjectPtr target = c->getDiagCommRefTarget() ? c->getDiagCommRefTarget() : c->getMultipleEcuJobRefTarget();
        return (target ? u8(target->getShortName()) : std::string("-")) + "/" +
               u8(c->getOutParamIfRef()->getSnRef()) + "/" + u8(c->getExpectedValue());
    };
    struct Case {
        const char* name;
        // Index of the component in the database, not of its row in the grid.
        int row;
        ODBObject* diagComm;
        ODBObject* job;
        bool clear;
        std::string first, second;
    };
    // Choosing Read again keeps Out and X. Choosing Job for the same component gives Job// while
    // the other component stays as it was. In the last two cases the second component loses its
    // job, once for a service and once for nothing.
    const Case cases[] = {
        {"the same target again", 0, service.object(), nullptr, false, "Read/Out/X", "Mej/Result/Y"},
        {"a single-ECU job", 0, singleJob.object(), nullptr, false, "Job//", "Mej/Result/Y"},
        {"a service for the job", 1, otherService.object(), nullptr, false, "Read/Out/X", "Write//"},
        {"cleared", 1, nullptr, nullptr, true, "Read/Out/X", "-//"},
    };
    manager.setCurrentLocation(base.object());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const uint32_t steps = db()->getUndoCount();
        auto* p = open<CInfoComponentDlg>("CInfoComponentDlg", IDD_INFO_COMPONENT, info.object());
        ASSERT_NE(p, nullptr);
        CEditListControl& list = p->m_components;
        list.SetFocus();
        // The row of the component, wherever the list's order puts it.
        int row = -1;
        // Compares objects, because the sorted grid shows component 0 in row 1.
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.getRowObject(r).get() == ODBObjectPtr(info->getMatchingComponents(k.row).object()).get()) row = r;
        ASSERT_GE(row, 0);
        // The cell has to be the current one before startCellEdit(), which takes no row or column.
        ASSERT_TRUE(placeCell(list, row, 0));
        list.startCellEdit();
        ASSERT_TRUE(list.isEditing());
        auto* cell = dynamic_cast<CRefEdit*>(list.getColumnData(0)->editor);
        ASSERT_NE(cell, nullptr);
        chosenDiagComm = ODBObjectPtr(k.diagComm);
        chosenJob = ODBObjectPtr(k.job);
        // Clearing goes past the selector, so it does not add to selections.
        if (k.clear)
            cell->clear();
        else
            cell->selectReference();
        list.endEdit(true);
        EXPECT_EQ(state(0), k.first);
        EXPECT_EQ(state(1), k.second);
        // The reset is part of the change's undo step.
        cell->commitDatabase();
        db()->commit(true);
        // At most one step for the target and the reset together; choosing the same target again
        // need not make one.
        EXPECT_LE(db()->getUndoCount(), steps + 1);
        undoTo(steps);
        // Going back to the earlier count must restore the output parameter and the expected value
        // along with the target.
        EXPECT_EQ(state(0), "Read/Out/X");
        EXPECT_EQ(state(1), "Mej/Result/Y");
    }
    // Four cases, of which one clears the cell without asking.
    EXPECT_EQ(selections, 3);

    // Changes of other services and jobs, while a cell editor has the focus, reset nothing.
    auto* p = open<CInfoComponentDlg>("CInfoComponentDlg", IDD_INFO_COMPONENT, info.object());
    ASSERT_NE(p, nullptr);
    CEditListControl& list = p->m_components;
    list.SetFocus();
    // Adds the second component to the selection, so that both rows are selected while the other
    // objects change.
    list.toggleRowSelection(1);
    // Column 2 is the expected value, so the editor that is open is not the one for the target.
    ASSERT_TRUE(placeCell(list, 0, 2));
    list.startCellEdit();
    otherService->setShortName(u"Write2");
    // This job is the target of the second component. A change inside it is not a change of the
    // target, so Result and Y must stay.
    multipleJob->setSemantic(u"CHANGED");
    list.endEdit(true);
    EXPECT_EQ(state(0), "Read/Out/X");
    EXPECT_EQ(state(1), "Mej/Result/Y");
}

TEST_F(SmallPages, VehicleInfoSpecShowsItsInfoComponentsAndEcuGroups) {
    if (!importTestFile("odxtools/from-tests/vehicle_info_spec.odx-v"))
        GTEST_SKIP() << "vehicle_info_spec.odx-v is not in the test data";
    // Counted over the whole import and checked at the end, so a file that yields no elements
    // cannot pass.
    int components = 0, groups = 0;
    OmxKelmotDbPtr r = root();
    for (uint32_t s = 0; s < r->getVehicleInfoSpecsCount(); ++s) {
        OmxVehicleInfoSpecPtr vis = r->getVehicleInfoSpecs(s);
        if (u8(vis->getShortName()) == "VIS") continue;   // the fixture's own
        for (uint32_t i = 0; i < vis->getInfoComponentsCount(); ++i) {
            OmxInfoComponentPtr ic = vis->getInfoComponents(i);
            SCOPED_TRACE(u8(ic->getShortName()));
            ++components;
            auto* p = open<CInfoComponentDlg>("CInfoComponentDlg", IDD_INFO_COMPONENT, ic.object());
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->m_components.GetItemCount(), int(ic->getMatchingComponentsCount()));
            CString type;
            p->m_type.GetWindowText(type);
            // Turns the stored kind into its enumeration name, which is the text the combo has to
            // show.
            const auto kind = static_cast<eOmxInfoComponentType>(orvadb::getKindValue(ic.object(), "InfoComponent"));
            EXPECT_EQ(u8(type), u8(CString(getEnumStringByValue(kind))));
            // Compares row m with component m, which requires that the grid's order matches the
            // stored order for the components of this file.
            for (uint32_t m = 0; m < ic->getMatchingComponentsCount(); ++m)
                EXPECT_EQ(u8(p->m_components.GetItemText(int(m), 2)),
                          u8(ic->getMatchingComponents(m)->getExpectedValue()));
            if (components == 1) { EXPECT_FALSE(kelmot::test::captureWindow(p, "info_component_real.png").empty()); }
        }
        for (uint32_t v = 0; v < vis->getVehicleInformationsCount(); ++v) {
            OmxVehicleInformationPtr vi = vis->getVehicleInformations(v);
            for (uint32_t g = 0; g < vi->getEcuGroupsCount(); ++g) {
                OmxEcuGroupPtr ecuGroup = vi->getEcuGroups(g);
                SCOPED_TRACE(u8(ecuGroup->getShortName()));
                ++groups;
                auto* p = open<CECUGroupDialog>("CECUGroupDialog", IDD_ECU_GROUP, ecuGroup.object());
                ASSERT_NE(p, nullptr);
                // Fatal on a mismatch, because the loop below reads one row for each member.
                ASSERT_EQ(p->m_members.GetItemCount(), int(ecuGroup->getGroupMembersCount()));
                for (uint32_t m = 0; m < ecuGroup->getGroupMembersCount(); ++m) {
                    ODBReferencePtr ref = ecuGroup->getGroupMembers(m)->getBaseVariantRef();
                    ODBObjectPtr target = ecuGroup->getGroupMembers(m)->getBaseVariantRefTarget();
                    // Three outcomes: a resolved target shows its name, a reference that is set
                    // but finds no target shows its text with a mark, and a reference that is not
                    // set gives an empty cell.
                    EXPECT_EQ(u8(p->m_members.GetItemText(int(m), 2)),
                              target ? "->   " + u8(target->getShortName())
                              : ref->getKind() ? "->   " + u8(ref->getTargetText()) + " (unresolved)" : std::string());
                }
                if (groups == 1) { EXPECT_FALSE(kelmot::test::captureWindow(p, "ecu_group_real.png").empty()); }
            }
        }
    }
    EXPECT_GT(components, 0);
    EXPECT_GT(groups, 0);
    // Opening the pages on imported data must not write anything.
    EXPECT_FALSE(db()->hasPendingChanges());
}

TEST_F(SmallPages, SomersaultParentRefsShowTheirExclusions) {
    if (!importTestFile("odxtools/somersault.pdx")) GTEST_SKIP() << "somersault.pdx is not in the test data";
    int refs = 0, diagComms = 0, dops = 0;
    OmxKelmotDbPtr r = root();
    for (uint32_t c = 0; c < r->getDiagLayerContainersCount(); ++c) {
        OmxDiagLayerContainerPtr container = r->getDiagLayerContainers(c);
        if (u8(container->getShortName()) == "DLC") continue;   // the fixture's own
        for (uint32_t v = 0; v < container->getEcuVariantsCount(); ++v) {
            OmxEcuVariantPtr ecu = container->getEcuVariants(v);
            for (uint32_t i = 0; i < ecu->getParentRefsCount(); ++i) {
                OmxParentRefPtr ref = ecu->getParentRefs(i);
                // Only references with excluded DIAG-COMMs or DOPs are of use here; the others
                // would give two empty grids.
                if (!ref->getNotInheritedDiagCommsCount() && !ref->getNotInheritedDopsCount()) continue;
                SCOPED_TRACE(u8(ecu->getShortName()));
                ++refs;
                auto* p = open<CParentRefDialog>("CParentRefDialog", IDD_PARENT_REF, ref.object());
                ASSERT_NE(p, nullptr);
                ASSERT_EQ(p->m_diagComms.GetItemCount(), int(ref->getNotInheritedDiagCommsCount()));
                ASSERT_EQ(p->m_dops.GetItemCount(), int(ref->getNotInheritedDopsCount()));
                std::vector<std::string> names;
                for (uint32_t n = 0; n < ref->getNotInheritedDiagCommsCount(); ++n)
                    names.push_back(u8(ref->getNotInheritedDiagComms(n)->getDiagCommRef()->getSnRef()));
                std::vector<std::string> shown = columnTexts(p->m_diagComms, 0);
                // Both lists are sorted, so the comparison is about which names are shown and not
                // about their order.
                std::sort(names.begin(), names.end());
                std::sort(shown.begin(), shown.end());
                EXPECT_EQ(shown, names);
                // Added up before the deletion below, so the totals tell how many rows the pages
                // really showed.
                diagComms += p->m_diagComms.GetItemCount();
                dops += p->m_dops.GetItemCount();
                if (refs == 1) { EXPECT_FALSE(kelmot::test::captureWindow(p, "parent_ref_real.png").empty()); }
                // Deleting every exclusion of the DOP grid leaves the others.
                const uint32_t keptDiagComms = ref->getNotInheritedDiagCommsCount();
                // Delete acts on the grid that has the focus; the grid of the DIAG-COMMs on the
                // same page must stay untouched.
                p->m_dops.SetFocus();
                for (int row = 0; row < p->m_dops.GetItemCount(); ++row)
                    if (row == 0)
                        p->m_dops.setCurrentRow(0);
                    else
                        p->m_dops.toggleRowSelection(row);
                // One command for the whole selection, which has to empty the grid and the stored
                // list alike.
                p->onDeleteCommand();
                EXPECT_EQ(ref->getNotInheritedDopsCount(), 0u);
                EXPECT_EQ(p->m_dops.GetItemCount(), 0);
                EXPECT_EQ(ref->getNotInheritedDiagCommsCount(), keptDiagComms);
            }
        }
    }
    // The file must supply at least one reference, one excluded DIAG-COMM and one excluded DOP, or
    // the checks above would have compared nothing.
    EXPECT_GT(refs, 0);
    EXPECT_GT(diagComms, 0);
    EXPECT_GT(dops, 0);
}
