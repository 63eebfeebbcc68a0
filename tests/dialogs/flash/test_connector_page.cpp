// The ECU memory connector page: layer and base variant references added through the selection
// and removed with their rows only, the flash class references and audience following the
// chosen session description, a new flash class made current, navigation by path, the tab
// remembered, and the real connector as a user sees it.
#include "dialogs/flash/EcuMemConnectorDialog.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "flash_fixture.h"
#include "tests/support/list_rows.h"

#include <algorithm>

using namespace flashtest;

namespace connectorpagetests {

// The short names of the rows in name order (the grids keep their own sort).
std::vector<std::string> names(CEditListControl& list) {
    std::vector<std::string> out = kelmot::test::listColumn(list, 0);
    // Sorting keeps duplicates, so a layer referenced twice still counts twice in a comparison.
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the first row whose column 0 equals the name, or -1 when no row does; chooseSessionDesc
// asserts on that before it uses the row.
int rowNamed(CEditListControl& list, const char* name) {
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (u8(list.GetItemText(r, 0)) == name) return r;
    return -1;
}

}  // namespace connectorpagetests

using namespace connectorpagetests;

// The handles stay empty until build() fills them, and openPage() passes connector to the dialog,
// so build() has to run first. The test on the real file skips both and opens its own connector.
struct ConnectorPage : FlashPageFixture {
    OmxDiagLayerContainerPtr container;
    OmxEcuMemConnectorPtr connector;
    std::vector<OmxBaseVariantPtr> variants;
    std::vector<OmxFlashClassPtr> classes;
    CEcuMemConnectorDialog* page = nullptr;

    // Base variants BV_1..BV_4 in a container; a connector "EMC" with LAYER-REFS to all four and
    // an ALL-VARIANT-REF to BV_1; flash classes FC_1..FC_3; session descriptions SD_1
    // (FC_1, audience without supplier) and SD_2 (FC_2, FC_3, supplier); one IDENT-DESC.
    void build() {
        // Runs before getFlashs(0) below, which needs a flash entry at index 0.
        makeEcuMem();
        container = root()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        for (const char16_t* name : {u"BV_1", u"BV_2", u"BV_3", u"BV_4"}) {
            variants.push_back(container->appendBaseVariants());
            variants.back()->setShortName(name);
        }
        OmxFlashPtr flash = root()->getFlashs(0);
        connector = flash->appendEcuMemConnectors();
        connector->setShortName(u"EMC");
        // The references keep the order of adding, so index 3 is BV_4; the layer test removes that
        // one to have something to add again.
        for (const auto& v : variants) connector->addLayerRefs(v.object());
        // BV_1 is now referenced from both lists, which lets a test offer it a second time as an
        // all-variant reference.
        connector->addAllVariantRefs(variants[0].object());
        for (const char16_t* name : {u"FC_1", u"FC_2", u"FC_3"}) {
            classes.push_back(connector->appendFlashClasss());
            classes.back()->setShortName(name);
        }
        // SD_1 gets index 0 and SD_2 index 1. Tests fetch SD_2 by getSessionDescs(1), which does
        // not depend on how the grid sorts.
        OmxSessionDescPtr sd1 = connector->appendSessionDescs(), sd2 = connector->appendSessionDescs();
        sd1->setShortName(u"SD_1");
        sd1->addFlashClassRefs(classes[0].object());
        // The two descriptions hold opposite supplier flags, so a check box left over from the
        // other description shows up as a wrong state.
        sd1->getOrCreateAudience()->setIsSupplier(false);
        sd2->setShortName(u"SD_2");
        sd2->addFlashClassRefs(classes[1].object());
        sd2->addFlashClassRefs(classes[2].object());
        sd2->getOrCreateAudience()->setIsSupplier(true);
        connector->appendIdentDescs();
        db()->commit(true);
    }
    void openPage(int tab = 0, bool readOnly = false) {
        // The tab has to be remembered before the page opens, because the page picks its first tab
        // from this value.
        setTabPage(u"EcuMemConnector", tab);
        page = open<CEcuMemConnectorDialog>(124, connector.object(), readOnly);
        // A fatal assertion needs a function returning void, so the page is handed over in the
        // member and not as a return value.
        ASSERT_NE(page, nullptr);
    }
    // SetCurSel moves the tab control without a selection notification, so the page has to be told
    // separately to show the windows of that tab.
    void showTab(int tab) {
        page->m_tabs.SetCurSel(tab);
        page->showCurrentTab();
    }
    // Reads the references from the connector and not from the grid, so comparing it with
    // names(page->m_layerRefs) shows that data and rows agree.
    std::vector<std::string> layerRefNames() {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < connector->getLayerRefsCount(); ++i)
            out.push_back(orvadb::toUtf8(connector->getLayerRefsTarget(i)->getShortName()));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Makes the session description's row current as a click does.
    void chooseSessionDesc(const char* name) {
        const int row = rowNamed(page->m_sessionDescs, name);
        ASSERT_GE(row, 0);
        // The row is made current first, then the page receives that row's object, from which it
        // refills the flash class references and the audience.
        page->m_sessionDescs.setCurrentRow(row);
        page->onListSelection(page->m_sessionDescs.getRowObject(row).get());
    }
};

TEST_F(ConnectorPage, LayerReferencesComeFromTheSelectionAndGoWithTheirRowsOnly) {
    build();
    // Takes out BV_4, leaving BV_1 to BV_3, so that the New command has a layer to bring back.
    connector->removeLayerRefs(3);
    db()->commit(true);
    ODBObject* context = nullptr;
    OmxDiagLayerPtr answer(variants[3].object());
    // The lambda holds answer by reference, so emptying answer later turns the same selector into
    // a cancelled one: bool(answer) is then false. The recorded context shows which object the
    // page asks for, and stays null while the selector is not called.
    panelSelectors().selectDiagLayer = [&](ODBObject* c, OmxDiagLayerPtr& target, DbManager*) {
        context = c;
        target = answer;
        return bool(answer);
    };
    openPage();
    ASSERT_EQ(names(page->m_layerRefs), (std::vector<std::string>{"BV_1", "BV_2", "BV_3"}));
    // The focus in the reference field: neither New nor Delete acts.
    page->m_ecuMemRef.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(context, nullptr);
    page->m_layerRefs.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(context, connector.object());
    EXPECT_EQ(layerRefNames(), (std::vector<std::string>{"BV_1", "BV_2", "BV_3", "BV_4"}));
    EXPECT_EQ(names(page->m_layerRefs), layerRefNames());
    // A cancelled selection adds nothing.
    answer = OmxDiagLayerPtr();
    page->m_layerRefs.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(connector->getLayerRefsCount(), 4u);
    // Three of four selected: exactly those references go, the layers stay.
    const int keep = rowNamed(page->m_layerRefs, "BV_1");
    // The arguments are the first row and a count. The choice covers both sort directions: with
    // BV_1 in row 0 rows 1 to 3 are selected, with BV_1 in row 3 rows 0 to 2.
    kelmot::test::selectListRows(page->m_layerRefs, keep == 0 ? 1 : 0, 3);
    page->m_layerRefs.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(layerRefNames(), (std::vector<std::string>{"BV_1"}));
    EXPECT_EQ(names(page->m_layerRefs), (std::vector<std::string>{"BV_1"}));
    // Deleting a row must drop the reference and never the base variant it points to, so the
    // container still holds all four.
    EXPECT_EQ(container->getBaseVariantsCount(), 4u);
}

TEST_F(ConnectorPage, AllVariantReferencesOfferEveryBaseVariantAndDeleteOnlyTheReference) {
    build();
    panelSelectors().selectBaseVariant = [&](ODBObject*, OmxBaseVariantPtr& target, CString&, DbManager*) {
        target = variants[0];   // already referenced: offered again
        return true;
    };
    openPage(1);
    ASSERT_EQ(names(page->m_allVariantRefs), (std::vector<std::string>{"BV_1"}));
    page->m_allVariantRefs.SetFocus();
    manager.notifyNewCommand();
    // The page does not filter duplicates: one reference to BV_1 becomes two, and each has its own
    // row.
    EXPECT_EQ(connector->getAllVariantRefsCount(), 2u);
    EXPECT_EQ(page->m_allVariantRefs.GetItemCount(), 2);
    // Both rows point to the same variant, so this also checks that deleting equal references
    // removes each of them and not just the first match.
    kelmot::test::selectListRows(page->m_allVariantRefs, 0, 2);
    page->m_allVariantRefs.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(connector->getAllVariantRefsCount(), 0u);
    EXPECT_EQ(page->m_allVariantRefs.GetItemCount(), 0);
    EXPECT_TRUE(variants[0]->isAttached());
}

TEST_F(ConnectorPage, FlashClassReferencesAndAudienceFollowTheChosenSessionDescription) {
    build();
    ODBObject* context = nullptr;
    panelSelectors().selectFlashClass = [&](ODBObject* c, OmxFlashClassPtr& target, DbManager*) {
        context = c;
        // FC_1 is the class SD_2 does not refer to yet, so adding it there gives a set of three
        // that neither description had before.
        target = classes[0];
        return true;
    };
    openPage(2);
    // At opening the grid's row 0 is shown.
    OmxSessionDescPtr first(page->m_sessionDescs.getRowObject(0).get());
    ASSERT_TRUE(first);
    EXPECT_EQ(page->m_sessionDescs.getCurrentRow(), 0);
    EXPECT_EQ(page->m_flashClassRefs.GetItemCount(), static_cast<int>(first->getFlashClassRefsCount()));
    chooseSessionDesc("SD_1");
    EXPECT_EQ(names(page->m_flashClassRefs), (std::vector<std::string>{"FC_1"}));
    EXPECT_EQ(page->m_isSupplier.GetCheck(), BST_UNCHECKED);
    chooseSessionDesc("SD_2");
    EXPECT_EQ(names(page->m_flashClassRefs), (std::vector<std::string>{"FC_2", "FC_3"}));
    EXPECT_EQ(page->m_isSupplier.GetCheck(), BST_CHECKED);
    // Another object's selection changes nothing.
    page->onListSelection(classes[0].object());
    EXPECT_EQ(page->m_flashClassRefs.GetItemCount(), 2);
    // New adds to the chosen description and shows it at once.
    page->m_flashClassRefs.SetFocus();
    manager.notifyNewCommand();
    OmxSessionDescPtr sd2 = connector->getSessionDescs(1);
    EXPECT_EQ(context, sd2.object());
    EXPECT_EQ(sd2->getFlashClassRefsCount(), 3u);
    EXPECT_EQ(names(page->m_flashClassRefs), (std::vector<std::string>{"FC_1", "FC_2", "FC_3"}));
    // Two of three selected: those two references go, the flash classes stay.
    const int fc1 = rowNamed(page->m_flashClassRefs, "FC_1");
    // FC_1 stands first or last depending on the sort direction, so the two selected rows are 1
    // and 2 or 0 and 1, and FC_1 is spared in both.
    kelmot::test::selectListRows(page->m_flashClassRefs, fc1 == 0 ? 1 : 0, 2);
    page->m_flashClassRefs.SetFocus();
    manager.notifyDeleteCommand();
    ASSERT_EQ(sd2->getFlashClassRefsCount(), 1u);
    EXPECT_EQ(sd2->getFlashClassRefsTarget(0).get(), classes[0].object());
    EXPECT_EQ(names(page->m_flashClassRefs), (std::vector<std::string>{"FC_1"}));
    EXPECT_EQ(connector->getFlashClasssCount(), 3u);
}

TEST_F(ConnectorPage, WithoutSessionDescriptionsNewOnTheReferencesDoesNothing) {
    build();
    while (connector->getSessionDescsCount() > 0) connector->removeSessionDescs(connector->getSessionDescs(0).object());
    db()->commit(true);
    // Counts the calls of the selector. Zero after New means the command stops before it offers a
    // selection, not that a chosen class was thrown away.
    int asked = 0;
    panelSelectors().selectFlashClass = [&](ODBObject*, OmxFlashClassPtr& target, DbManager*) {
        ++asked;
        target = classes[0];
        return true;
    };
    openPage(2);
    page->m_flashClassRefs.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(page->m_flashClassRefs.GetItemCount(), 0);
}

TEST_F(ConnectorPage, ANewFlashClassRefillsBothGridsAndIsMadeCurrent) {
    build();
    openPage(2);
    // SD_1 has one reference and SD_2 has two, so the count checked after the refill tells which
    // description the grid was rebuilt from.
    chooseSessionDesc("SD_1");
    showTab(3);
    page->m_flashClasses.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(connector->getFlashClasssCount(), 4u);
    ASSERT_EQ(page->m_flashClasses.GetItemCount(), 4);
    // The new class need not stand in the last row, because the grid sorts; the current row is
    // therefore compared by its object with the fourth class of the connector.
    const int newRow = page->m_flashClasses.getCurrentRow();
    ASSERT_GE(newRow, 0);
    EXPECT_EQ(page->m_flashClasses.getRowObject(newRow).get(), connector->getFlashClasss(3).object());
    EXPECT_EQ(page->m_flashClassRefs.GetItemCount(), 1) << "the reference grid is rebuilt from SD_1";
    // Session and identification descriptions get their rows by the insertion.
    showTab(2);
    page->m_sessionDescs.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(page->m_sessionDescs.GetItemCount(), 3);
    // The grid makes the new row current; the references show that one's (none), never another's.
    const int current = page->m_sessionDescs.getCurrentRow();
    ASSERT_GE(current, 0);
    EXPECT_EQ(page->m_sessionDescs.getRowObject(current).get(), connector->getSessionDescs(2).object());
    // A fresh description has no references, whereas rows left from SD_1 or SD_2 would give 1 or
    // 2.
    EXPECT_EQ(page->m_flashClassRefs.GetItemCount(), 0);
    showTab(4);
    page->m_identDescs.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(page->m_identDescs.GetItemCount(), 2);
    // Selects the description made by build() together with the one just added, so the delete has
    // to leave none.
    kelmot::test::selectListRows(page->m_identDescs, 0, 2);
    page->m_identDescs.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(connector->getIdentDescsCount(), 0u);
}

TEST_F(ConnectorPage, AReadOnlyPageIgnoresNewAndDelete) {
    build();
    int asked = 0;
    // The comma expression counts the call and then returns false, as a cancelled selection does.
    panelSelectors().selectDiagLayer = [&](ODBObject*, OmxDiagLayerPtr&, DbManager*) { return ++asked, false; };
    openPage(0, true);
    // A selected row and the focus in the grid are what New and Delete need on a writable page, so
    // only the read-only state can hold them back here.
    kelmot::test::selectListRows(page->m_layerRefs, 0, 1);
    page->m_layerRefs.SetFocus();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(connector->getLayerRefsCount(), 4u);
}

TEST_F(ConnectorPage, NavigationTakesTheFirstMarkerThatMatches) {
    build();
    openPage();
    // A SessionDesc marker switches to tab 2 even when it fails, because the name is unknown or
    // the marker is not closed. FlashClass and IdentDesc succeed for a name such as X that does
    // not exist, and when they stand before SessionDesc the page ends on their tab. A null row
    // means that no session row is checked.
    const struct {
        const char16_t* path;
        bool result;
        int tab;
        const char* row;
    } cases[] = {
        {u"<EcuMemConnector::EMC><SessionDesc::SD_2>", true, 2, "SD_2"},
        {u"<EcuMemConnector::EMC><SessionDesc::NONE>", false, 2, nullptr},
        {u"<EcuMemConnector::EMC><SessionDesc::SD_2", false, 2, nullptr},
        {u"<EcuMemConnector::EMC><SessionDesc", false, 2, nullptr},
        {u"<EcuMemConnector::EMC><FlashClass::FC_1>", true, 3, nullptr},
        {u"<EcuMemConnector::EMC><IdentDesc::X><SessionDesc::SD_2>", true, 4, nullptr},
        {u"<EcuMemConnector::EMC><FlashClass::X><SessionDesc::SD_2>", true, 3, nullptr},
        {u"<EcuMemConnector::EMC>", true, 0, nullptr},
        {nullptr, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? u8(CString(c.path)) : std::string("null"));
        // Each case starts from tab 0 and SD_1, so nothing left by the case before can pass for a
        // result; the references FC_2 and FC_3 then prove that the change to SD_2 also refilled
        // the second grid.
        showTab(0);
        chooseSessionDesc("SD_1");
        EXPECT_EQ(page->selectSubElementByPath(c.path), c.result);
        EXPECT_EQ(page->m_tabs.GetCurSel(), c.tab);
        if (c.row) {
            const int row = page->m_sessionDescs.getCurrentRow();
            ASSERT_GE(row, 0);
            EXPECT_EQ(u8(page->m_sessionDescs.GetItemText(row, 0)), c.row);
            EXPECT_EQ(names(page->m_flashClassRefs), (std::vector<std::string>{"FC_2", "FC_3"}));
        }
    }
}

TEST_F(ConnectorPage, TheRememberedTabOpensThePageAndTheLastOneIsKept) {
    build();
    openPage(4);
    EXPECT_EQ(page->m_tabs.GetCurSel(), 4);
    EXPECT_TRUE(page->m_identDescs.IsWindowVisible());
    EXPECT_FALSE(page->m_layerRefs.IsWindowVisible());
    // Switching from the opening tab 4 to 0 makes the two distinguishable: a page that kept only
    // its first tab would leave 4 behind.
    showTab(0);
    close();
    page = nullptr;
    EXPECT_EQ(getTabPage(u"EcuMemConnector"), 0);
}

TEST_F(ConnectorPage, RealConnectorOnSessionDescAsAUserSeesIt) {
    if (!importTestFile("odxtools/from-tests/flash.odx-f")) GTEST_SKIP() << "flash.odx-f is not in the test data";
    OmxEcuMemConnectorPtr real;
    // The loop ends at the first connector found, and real stays empty when no flash entry has
    // one.
    for (uint32_t f = 0; f < root()->getFlashsCount() && !real; ++f)
        if (root()->getFlashs(f)->getEcuMemConnectorsCount() > 0) real = root()->getFlashs(f)->getEcuMemConnectors(0);
    ASSERT_TRUE(real);
    // Sets the tab and opens the page directly, since openPage() would pass the fixture's
    // connector, which is empty without build().
    setTabPage(u"EcuMemConnector", 2);
    page = open<CEcuMemConnectorDialog>(124, real.object());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_sessionDescs.GetItemCount(), static_cast<int>(real->getSessionDescsCount()));
    EXPECT_EQ(page->m_flashClasses.GetItemCount(), static_cast<int>(real->getFlashClasssCount()));
    EXPECT_TRUE(capture("flash_ecu_mem_connector.png"));
}
