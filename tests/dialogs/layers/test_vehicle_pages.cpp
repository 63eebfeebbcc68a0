// The vehicle information page (info component references and four child grids on five tabs)
// and the vehicle connector page (its pins with number and type), on a database built in the
// test and on vehicle_info_spec.odx-v.
#include <algorithm>
#include <filesystem>

#include "appconfig/settings.h"
#include "dialogs/layers/VehiclePages.h"
#include "dialogs/layers/resources/vehicle_resource.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "link_page_fixture.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace layertest;

namespace vehiclepagestest {

// Checks that New and Delete on the vehicle pages reach the focused grid and nothing else, and
// that model, rows and undo steps agree afterwards. The fixture builds one specification in which
// each of the five collections behind the vehicle page has content, so there is always a row to
// delete. A table of cases ties each tab to its grid and its counting function, which lets one
// test body run over all five. The remaining tests cover the remembered tab, elements of the wrong
// class, the pin editors, an imported specification file and the help topics. Rows are looked up
// by the object they show, not by position.
std::vector<ODBObject*> rowObjects(CEditListControl& list) {
    std::vector<ODBObject*> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.getRowObject(r).get());
    return out;
}

// Returns -1 when no row shows the object, which the tests also use to prove that a deleted
// element has left the grid.
int rowShowing(CEditListControl& list, ODBObject* object) {
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.getRowObject(r).get() == object) return r;
    return -1;
}

// Looks at the window's own style bit and not at its parents, so it tells which tab's grid is
// switched on even if the host window is hidden. A control that was never created counts as not
// visible.
bool visible(CWnd& w) { return w.GetSafeHwnd() && (w.GetStyle() & WS_VISIBLE); }

struct VehiclePageFixture : PageHostFixture {
    OmxVehicleInfoSpecPtr spec;
    OmxVehicleInformationPtr vehicle;
    OmxInfoComponentPtr first, second, third;
    OmxVehicleConnectorPtr connector;
    OmxVehicleConnectorPinPtr pin;

    void SetUp() override {
        PageHostFixture::SetUp();
        spec = root()->appendVehicleInfoSpecs();
        spec->setShortName(u"VIS");
        first = identified(spec->appendInfoComponents(), u"IC1");
        second = identified(spec->appendInfoComponents(), u"IC2");
        // Belongs to the specification but is not referenced by the vehicle, so the replaced
        // selector can offer it as a new reference.
        third = identified(spec->appendInfoComponents(), u"IC3");
        vehicle = spec->appendVehicleInformations();
        vehicle->setShortName(u"VI");
        vehicle->addInfoComponentRefs(first.object());
        vehicle->addInfoComponentRefs(second.object());
        connector = vehicle->appendVehicleConnectors();
        connector->setShortName(u"CON");
        pin = identified(connector->appendVehicleConnectorPins(), u"PIN");
        // 26 reads differently in decimal and in hexadecimal (1A), which the presentation test
        // relies on.
        pin->setPinNumber(26);
        identified(vehicle->appendPhysicalVehicleLinks(), u"PVL");
        identified(vehicle->appendLogicalLinks(), u"LL");
        vehicle->appendEcuGroups()->setShortName(u"GRP");
        // Committed here, so the pages open on finished data and undo in a test goes back no
        // further than the test's own changes.
        db()->commit(true);
    }
    void TearDown() override {
        // The handles are released before the base class tears down, so none of them is held while
        // that runs.
        spec = OmxVehicleInfoSpecPtr();
        vehicle = OmxVehicleInformationPtr();
        first = second = third = OmxInfoComponentPtr();
        connector = OmxVehicleConnectorPtr();
        pin = OmxVehicleConnectorPinPtr();
        PageHostFixture::TearDown();
    }
    // Unlike the pattern page, this one is given its element directly, so a test can also pass an
    // object of another class.
    CVehicleInfoDialog* openInfo(ODBObject* element, bool readOnly = false) {
        return openPage<CVehicleInfoDialog>(*propertyPageRow(36), element, readOnly);
    }
    CVehicleConnectorDialog* openConnector(ODBObject* element, bool readOnly = false) {
        return openPage<CVehicleConnectorDialog>(*propertyPageRow(37), element, readOnly);
    }
};

// One grid of the vehicle information page: its tab, the grid, and the collection behind it.
struct VehicleGridCase {
    const char* name;
    int tab;
    CEditListControl& (*grid)(CVehicleInfoDialog&);
    uint32_t (*count)(OmxVehicleInformation&);
    // True where the collection holds references to elements owned elsewhere. New then asks for a
    // target instead of making an element, and Delete leaves that target alive.
    bool reference;
};

const VehicleGridCase kVehicleGrids[] = {
    {"info components", 0, [](CVehicleInfoDialog& p) -> CEditListControl& { return p.m_infoComponentGrid; },
     [](OmxVehicleInformation& v) { return v.getInfoComponentRefsCount(); }, true},
    {"connectors", 1, [](CVehicleInfoDialog& p) -> CEditListControl& { return p.m_vehicleConnectorGrid; },
     [](OmxVehicleInformation& v) { return v.getVehicleConnectorsCount(); }, false},
    {"physical links", 2, [](CVehicleInfoDialog& p) -> CEditListControl& { return p.m_physicalVehicleLinkGrid; },
     [](OmxVehicleInformation& v) { return v.getPhysicalVehicleLinksCount(); }, false},
    {"logical links", 3, [](CVehicleInfoDialog& p) -> CEditListControl& { return p.m_logicalLinkGrid; },
     [](OmxVehicleInformation& v) { return v.getLogicalLinksCount(); }, false},
    {"ECU groups", 4, [](CVehicleInfoDialog& p) -> CEditListControl& { return p.m_ecuGroupGrid; },
     [](OmxVehicleInformation& v) { return v.getEcuGroupsCount(); }, false},
};

// Setting the selection in code sends no change notification to the parent, so the page is told to
// switch its grids explicitly.
void selectTab(CElementPage& page, int index) {
    page.m_tabs.SetCurSel(index);
    page.showCurrentTab();
}

}  // namespace vehiclepagestest

using namespace vehiclepagestest;

TEST_F(VehiclePageFixture, VehicleInfoNewAndDeleteActOnTheFocusedGridOnly) {
    int asked = 0;
    // Answers in place of the selection dialog: it counts the calls, checks that the vehicle is
    // passed as context, and hands back the third component as chosen.
    panelSelectors().selectInfoComponent = [&](ODBObject* context, OmxInfoComponentPtr& target, DbManager*) {
        ++asked;
        EXPECT_EQ(context, vehicle.object());
        target = third;
        return true;
    };
    for (const VehicleGridCase& c : kVehicleGrids) {
        SCOPED_TRACE(c.name);
        // Reset for each grid, so the counts below are those of this case alone.
        asked = 0;
        CVehicleInfoDialog* page = openInfo(vehicle.object());
        ASSERT_TRUE(page);
        selectTab(*page, c.tab);
        CEditListControl& grid = c.grid(*page);
        ASSERT_TRUE(visible(grid));
        const uint32_t before = c.count(*vehicle);
        ASSERT_EQ(grid.GetItemCount(), static_cast<int>(before));
        // Remembered so that the new row can be found by comparison, wherever the grid puts it.
        const std::vector<ODBObject*> listedBefore = rowObjects(grid);

        // The focus on the tabs: nothing happens.
        page->m_tabs.SetFocus();
        manager.notifyNewCommand();
        manager.notifyDeleteCommand();
        EXPECT_EQ(c.count(*vehicle), before);
        EXPECT_EQ(asked, 0);

        grid.SetFocus();
        manager.notifyNewCommand();
        // For the info components the count goes from 2 to 3 here and back to 2 after the delete;
        // the other collections go from 1 to 2 and back.
        ASSERT_EQ(c.count(*vehicle), before + 1);
        ASSERT_EQ(grid.GetItemCount(), static_cast<int>(before + 1));
        // The selector is asked once for the reference grid and not at all for the four grids that
        // own their elements.
        EXPECT_EQ(asked, c.reference ? 1 : 0);
        // A counted handle, not a bare pointer, because the object is still asked whether it is
        // attached after it has been deleted.
        ODBObjectPtr added;
        for (ODBObject* o : rowObjects(grid))
            if (std::find(listedBefore.begin(), listedBefore.end(), o) == listedBefore.end()) added = ODBObjectPtr(o);
        ASSERT_TRUE(added) << "the new row";
        if (c.reference) EXPECT_EQ(added.get(), third.object());
        // Looked up again by object, since the new row need not be the last one.
        const int row = rowShowing(grid, added.get());
        ASSERT_GE(row, 0);

        grid.setCurrentRow(row);
        grid.SetFocus();
        manager.notifyDeleteCommand();
        EXPECT_EQ(c.count(*vehicle), before);
        EXPECT_EQ(grid.GetItemCount(), static_cast<int>(before));
        EXPECT_EQ(rowShowing(grid, added.get()), -1);
        // A reference goes; the component stays in its spec.
        EXPECT_EQ(added->isAttached(), c.reference);

        // Read-only: neither command changes anything.
        page = openInfo(vehicle.object(), true);
        selectTab(*page, c.tab);
        // The grid is fetched again from the new page, since the reference taken above belongs to
        // the page opened earlier.
        c.grid(*page).SetFocus();
        manager.notifyNewCommand();
        // Row 0 exists in all five grids, so Delete has something to remove and it is the
        // read-only mode that prevents it.
        c.grid(*page).setCurrentRow(0);
        manager.notifyDeleteCommand();
        EXPECT_EQ(c.count(*vehicle), before);
    }
}

TEST_F(VehiclePageFixture, DeletingTwoInfoComponentReferencesKeepsTheComponents) {
    CVehicleInfoDialog* page = openInfo(vehicle.object());
    ASSERT_TRUE(page);
    selectTab(*page, 0);
    CEditListControl& grid = page->m_infoComponentGrid;
    std::vector<ODBObject*> listed = rowObjects(grid), expected{first.object(), second.object()};
    // Both lists are sorted by address, so the comparison checks which components are shown and
    // says nothing about the order of the rows.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // Every cell is read-only, the type column among them.
    ASSERT_EQ(grid.getColumnCount(), 5);
    for (int c = 0; c < grid.getColumnCount(); ++c) EXPECT_TRUE(grid.getColumnData(c)->readOnly) << c;
    EXPECT_EQ(u8(grid.getColumnData(4)->title), "InfoComponentType");
    EXPECT_FALSE(grid.m_allowCopy || grid.m_allowCut || grid.m_allowPaste);
    // The contrast to the reference grid: connectors are owned by the vehicle, and their grid
    // allows both copy and paste.
    EXPECT_TRUE(page->m_vehicleConnectorGrid.m_allowCopy && page->m_vehicleConnectorGrid.m_allowPaste);
    const uint32_t steps = undoCount();
    grid.selectAllRows();
    grid.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(vehicle->getInfoComponentRefsCount(), 0u);
    EXPECT_EQ(grid.GetItemCount(), 0);
    EXPECT_EQ(spec->getInfoComponentsCount(), 3u);
    // Both references go in one undo step, so a single undo is enough to restore them.
    EXPECT_EQ(undoCount(), steps + 1);
    // Undo brings both references back in their order.
    db()->undo();
    ASSERT_EQ(vehicle->getInfoComponentRefsCount(), 2u);
    // The order is checked by index in the model: IC1 first, then IC2.
    EXPECT_EQ(vehicle->getInfoComponentRefsTarget(0).get(), first.object());
    EXPECT_EQ(vehicle->getInfoComponentRefsTarget(1).get(), second.object());
}

TEST_F(VehiclePageFixture, TheVehicleInfoPageRemembersItsTab) {
    // Stored before the page opens, because the page picks its tab from this setting while it is
    // being opened.
    setTabPage(u"VehicleInfo", 3);
    CVehicleInfoDialog* page = openInfo(vehicle.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_tabs.GetItemCount(), 5);
    EXPECT_EQ(page->currentTab(), 3);
    EXPECT_TRUE(visible(page->m_logicalLinkGrid));
    EXPECT_FALSE(visible(page->m_infoComponentGrid));
    // The five grids share one rectangle below the tabs, 16 above the bottom.
    CRect tabs, grid, other, client;
    page->m_tabs.GetWindowRect(&tabs);
    page->m_logicalLinkGrid.GetWindowRect(&grid);
    page->m_ecuGroupGrid.GetWindowRect(&other);
    // The rectangles are in screen coordinates until they are converted; the client rectangle
    // starts at 0, 0.
    page->ScreenToClient(&tabs);
    page->ScreenToClient(&grid);
    page->ScreenToClient(&other);
    page->GetClientRect(&client);
    EXPECT_EQ(grid, other);
    EXPECT_EQ(grid.top, tabs.bottom);
    EXPECT_EQ(grid.left, tabs.left);
    EXPECT_EQ(grid.bottom, client.bottom - 16);
    selectTab(*page, 1);
    // The setting is read after the page has closed, when the tab chosen last must have been
    // stored.
    close();
    EXPECT_EQ(getTabPage(u"VehicleInfo"), 1);
    // With five tabs the valid indexes are 0 to 4, so a stored 7 falls back to the first tab.
    setTabPage(u"VehicleInfo", 7);
    page = openInfo(vehicle.object());
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_TRUE(visible(page->m_infoComponentGrid));
}

TEST_F(VehiclePageFixture, AnElementOfAnotherClassGivesAnEmptyPage) {
    // A connector is handed to the page for vehicle information, and further down a vehicle to the
    // page for connectors. Both must open, stay empty and ignore New.
    CVehicleInfoDialog* page = openInfo(connector.object());
    ASSERT_TRUE(page);
    for (const VehicleGridCase& c : kVehicleGrids) {
        selectTab(*page, c.tab);
        EXPECT_EQ(c.grid(*page).GetItemCount(), 0) << c.name;
        c.grid(*page).SetFocus();
        manager.notifyNewCommand();
    }
    // The pin count shows that New did not add to the element that was passed by mistake; the
    // connector count below does the same for the vehicle.
    EXPECT_EQ(connector->getVehicleConnectorPinsCount(), 1u);
    CVehicleConnectorDialog* pins = openConnector(vehicle.object());
    ASSERT_TRUE(pins);
    EXPECT_EQ(pins->m_pinGrid.GetItemCount(), 0);
    pins->m_pinGrid.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(vehicle->getVehicleConnectorsCount(), 1u);
}

TEST_F(VehiclePageFixture, ConnectorPinsAreMadeAndDeletedInTheirGrid) {
    CVehicleConnectorDialog* page = openConnector(connector.object());
    ASSERT_TRUE(page);
    CEditListControl& grid = page->m_pinGrid;
    ASSERT_EQ(grid.GetItemCount(), 1);
    EXPECT_EQ(u8(grid.getColumnData(4)->title), "PinNumber");
    EXPECT_EQ(u8(grid.getColumnData(5)->title), "PinType");
    // The focus in the naming panel: nothing.
    page->m_nameFrame.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(connector->getVehicleConnectorPinsCount(), 1u);
    grid.SetFocus();
    // Two pins are added to the existing one, which gives three and leaves indexes 1 and 2 for the
    // new ones.
    manager.notifyNewCommand();
    manager.notifyNewCommand();
    ASSERT_EQ(connector->getVehicleConnectorPinsCount(), 3u);
    EXPECT_EQ(grid.GetItemCount(), 3);
    // The two new pins selected and deleted; the first stays.
    grid.setCurrentRow(rowShowing(grid, connector->getVehicleConnectorPins(1).object()));
    // Toggling adds the second row to the selection that the current row already makes, so one
    // Delete takes both.
    grid.toggleRowSelection(rowShowing(grid, connector->getVehicleConnectorPins(2).object()));
    grid.SetFocus();
    manager.notifyDeleteCommand();
    ASSERT_EQ(connector->getVehicleConnectorPinsCount(), 1u);
    // Compared by object, since a count of 1 would also be right if a wrong pin had been left.
    EXPECT_EQ(connector->getVehicleConnectorPins(0).object(), pin.object());
    EXPECT_EQ(rowObjects(grid), std::vector<ODBObject*>{pin.object()});
}

TEST_F(VehiclePageFixture, PinNumberFollowsThePresentationAndPinTypeTheModel) {
    CVehicleConnectorDialog* page = openConnector(connector.object());
    ASSERT_TRUE(page);
    CEditListControl& grid = page->m_pinGrid;
    EXPECT_EQ(u8(grid.GetItemText(0, 4)), "26");
    // The cast yields null if the column has another kind of editor, and the assertion below then
    // stops the test before the pointer is used.
    auto* number = dynamic_cast<CPinNumberUnsignedEdit<OmxVehicleConnectorPin>*>(grid.getColumnData(4)->editor);
    ASSERT_TRUE(number);
    grid.SetFocus();
    ASSERT_TRUE(placeCell(grid, 0, 4));
    grid.startCellEdit();
    CString text;
    number->GetWindowText(text);
    EXPECT_EQ(u8(text), "26");
    // The user switches to hexadecimal: the cell follows, then ff is typed.
    number->SetValuePresentation(e_JQVHex);
    number->GetWindowText(text);
    EXPECT_EQ(u8(text), "1A");
    grid.endEdit(true);
    EXPECT_EQ(u8(grid.GetItemText(0, 4)), "1A");
    ASSERT_TRUE(placeCell(grid, 0, 4));
    grid.startCellEdit();
    number->SetWindowText(u"ff");
    // ff is 15 * 16 + 15 = 255 because the editor still reads hexadecimal. The pin has the value
    // while the edit is still open, before endEdit is called.
    EXPECT_EQ(pin->getPinNumber(), 255u);
    grid.endEdit(true);

    // The type list in the model's order; an unset type selects nothing.
    auto* type = dynamic_cast<COmxPinTypeTypeCombo<OmxVehicleConnectorPin>*>(grid.getColumnData(5)->editor);
    ASSERT_TRUE(type);
    // The combo box is bound to the pin directly, without opening a cell, so its list can be
    // examined on its own.
    type->bind(pin.object(), nullptr);
    ASSERT_EQ(type->GetCount(), static_cast<int>(getEnumCount(eOmxPinType{})));
    for (int i = 0; i < type->GetCount(); ++i) {
        CString entry;
        type->GetLBText(i, entry);
        // Entry by entry, the text must be that of the enumeration value with the same index,
        // which fixes the order as well as the names.
        EXPECT_EQ(orvadb::fromUtf8(u8(entry)), getEnumStringByValue(getEnumValueByIndex(eOmxPinType{}, i)));
    }
    // -1 is the combo box's answer for no selection; the pin has not been given a type up to here.
    EXPECT_EQ(type->GetCurSel(), -1);
    pin->setType(eOmxPinType_Low);
    // Bound again so that the editor takes up the type that was just set in the model.
    type->bind(pin.object(), nullptr);
    type->GetLBText(type->GetCurSel(), text);
    EXPECT_EQ(u8(text), "LOW");
}

TEST_F(VehiclePageFixture, TheVehicleInformationOfTheSpecFile) {
    OmxKelmotDbPtr r = root();
    // The imports run in this order, and if the first one fails the second is not tried.
    if (!importTestFile("odxtools/data/ISO_11898_2_DWCAN.odx-cs") ||
        !importTestFile("odxtools/from-tests/vehicle_info_spec.odx-v"))
        GTEST_SKIP() << "vehicle_info_spec.odx-v or ISO_11898_2_DWCAN.odx-cs is not in the test data";
    OmxVehicleInformationPtr real;
    // The fixture's own specification is in the same database and has a vehicle too, so it is left
    // out by object identity. The search ends at the first vehicle found elsewhere.
    for (uint32_t s = 0; s < r->getVehicleInfoSpecsCount() && !real; ++s) {
        OmxVehicleInfoSpecPtr vis = r->getVehicleInfoSpecs(s);
        if (vis.object() != spec.object() && vis->getVehicleInformationsCount() > 0)
            real = vis->getVehicleInformations(0);
    }
    ASSERT_TRUE(real);
    ASSERT_GT(real->getVehicleConnectorsCount(), 0u);
    // The remembered tab is a setting, so it is fixed here to make the first picture show the info
    // components.
    setTabPage(u"VehicleInfo", 0);
    CVehicleInfoDialog* page = openInfo(real.object());
    ASSERT_TRUE(page);
    // All five counts are compared while the first tab is showing, so the grids on the hidden tabs
    // must be filled too.
    EXPECT_EQ(page->m_infoComponentGrid.GetItemCount(), static_cast<int>(real->getInfoComponentRefsCount()));
    EXPECT_EQ(page->m_vehicleConnectorGrid.GetItemCount(), static_cast<int>(real->getVehicleConnectorsCount()));
    EXPECT_EQ(page->m_physicalVehicleLinkGrid.GetItemCount(), static_cast<int>(real->getPhysicalVehicleLinksCount()));
    EXPECT_EQ(page->m_logicalLinkGrid.GetItemCount(), static_cast<int>(real->getLogicalLinksCount()));
    EXPECT_EQ(page->m_ecuGroupGrid.GetItemCount(), static_cast<int>(real->getEcuGroupsCount()));
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "vehicle_information.png").empty());
    selectTab(*page, 3);
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "vehicle_information_logical_links.png").empty());
    OmxVehicleConnectorPtr realConnector = real->getVehicleConnectors(0);
    CVehicleConnectorDialog* pins = openConnector(realConnector.object());
    ASSERT_TRUE(pins);
    EXPECT_EQ(pins->m_pinGrid.GetItemCount(), static_cast<int>(realConnector->getVehicleConnectorPinsCount()));
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "vehicle_connector.png").empty());
}

TEST_F(VehiclePageFixture, EveryPageShowsItsHelpTopic) {
    OmxComparamSpecPtr cs = root()->appendComparamSpecs();
    cs->setShortName(u"CS");
    OmxProtStackPtr stack = identified(cs->appendProtStacks(), u"PS");
    OmxEcuVariantPtr variant = root()->appendDiagLayerContainers()->appendEcuVariants();
    db()->commit(true);
    // The last row of the table opens its page without an element, and that page takes the variant
    // from this location.
    manager.setCurrentLocation(variant.object());
    struct Row {
        const PropertyPageRow* row;
        ODBObject* element;
        const char* topic;
    } rows[] = {
        {propertyPageRow(36), vehicle.object(), "DFC1AD3FFC4B684491ACCD3C18590D8F"},
        {propertyPageRow(37), connector.object(), "483AA7FDB697E04C801F2C4A85A2749A"},
        {propertyPageRow(39), vehicle->getPhysicalVehicleLinks(0).object(), "4B6CF3CE2AD9BB46AC3E9C5F66FBC91E"},
        {propertyPageRow(328), stack.object(), "181934A2671BE64BBDC700CF1FFA9A48"},
        {categoryPageRow(332), nullptr, "Kelmot"},
    };
    // The pages are opened through their common base class, as help and the two closing commands
    // are tested in the same way for all of them.
    for (const Row& r : rows) {
        ASSERT_TRUE(r.row);
        SCOPED_TRACE(r.row->dialog);
        CElementPage* page = openPage<CElementPage>(*r.row, r.element);
        ASSERT_TRUE(page);
        // Help is requested by message, as the F1 key would do, and the fixture records the topic
        // that the page asks for.
        page->SendMessage(WM_HELP, 0, 0);
        ASSERT_FALSE(topics.empty());
        // The last topic recorded belongs to this page. For the pattern page the row's "Kelmot"
        // gives "Kelmot.chm::/Html/Kelmot.html".
        EXPECT_EQ(topics.back(), std::string("Kelmot.chm::/Html/") + r.topic + ".html");
        // Enter and Escape leave the page open.
        page->SendMessage(WM_COMMAND, IDOK);
        page->SendMessage(WM_COMMAND, IDCANCEL);
        EXPECT_TRUE(page->IsWindowVisible());
    }
}
