// The physical vehicle link page: the connector it opens on, the pin check marks and what each
// change of them writes, the TYPE list, its two comparam reference grids with the value panel,
// and the link of vehicle_info_spec.odx-v.
#include <QtCore/qnamespace.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/orvadb/meta.h"
#include "appconfig/settings.h"
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/LogicalLinkDialog.h"
#include "dialogs/layers/PhysVehicleLinkDialog.h"
#include "dialogs/layers/resources/vehicle_resource.h"
#include "link_page_fixture.h"
#include "platform/orvadb/internal.h"

using namespace layertest;

namespace physlinktest {

// Reads the list entry at the current selection, not the text in the edit field. With nothing
// selected GetCurSel is negative, GetLBText is skipped and the result is an empty string.
std::string comboText(CComboBox& combo) {
    CString text;
    if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), text);
    return u8(text);
}

// The pins shown, a "*" after each marked one.
std::string pinMarks(CPhysVehicleLinkDialog& page) {
    std::string out;
    for (int r = 0; r < page.m_pinList.GetItemCount(); ++r) {
        if (!out.empty()) out += " ";
        // Marks are compared as one string, so a test checks the rows, their order and their ticks
        // at once: three rows with the middle one ticked give "z1 z2* z3".
        out += u8(page.m_pinList.GetItemText(r, 0)) + (page.m_pinList.GetCheck(r) ? "*" : "");
    }
    return out;
}

// Returns the row objects as raw pointers in display order, so that tests compare identity and not
// text. Nothing is owned here: the pointers are for comparing while the references are still held
// elsewhere.
std::vector<ODBObject*> gridRows(CEditListControl& list) {
    std::vector<ODBObject*> out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(list.getRowObject(r).get());
    return out;
}

// Finds the first row whose whole text equals the name, or -1. The list shows the pins of one
// connector at a time, so a pin of the other connector is found only after chooseConnector has
// switched to it.
int pinRow(CPhysVehicleLinkDialog& page, const char* name) {
    for (int r = 0; r < page.m_pinList.GetItemCount(); ++r)
        if (u8(page.m_pinList.GetItemText(r, 0)) == name) return r;
    return -1;
}

// Builds one vehicle with two connectors and three links that differ in where their pins lie, plus
// a simple and a complex comparam referenced by the first link. Tests open the page on one of the
// links, act on its controls and compare the page with the model and the undo count.
struct PhysLinkPageFixture : PageHostFixture {
    OmxVehicleInformationPtr vehicle;
    OmxVehicleConnectorPtr zeta, alpha;
    OmxPhysicalVehicleLinkPtr onZeta, bare, onBoth;
    OmxComparamSubsetPtr subset;
    OmxComparamPtr simple;
    OmxComplexComparamPtr complex;
    OmxLinkComparamRefPtr simpleRef, complexRef;
    CPhysVehicleLinkDialog* page = nullptr;

    OmxVehicleConnectorPinPtr pinOf(const OmxVehicleConnectorPtr& c, const char16_t* name) {
        return c->findVehicleConnectorPins(name);
    }
    void SetUp() override {
        PageHostFixture::SetUp();
        subset = root()->appendComparamSubsets();
        subset->setShortName(u"SUB");
        simple = identified(subset->appendComparams(), u"CP_Baud");
        simple->setPhysicalDefaultValue(u"500000");
        complex = identified(subset->appendComplexComparams(), u"CP_Record");
        appendSubComparams(complex, {u"A", u"B"}, u"0");
        // The complex comparam gets one default entry with the values "1" and "2", one for each of
        // the sub-comparams A and B. The test of the New command counts these two values again in
        // the reference it creates.
        OmxComplexValuePtr defaults = complex->getOrCreateComplexPhysicalDefaultValue()->appendComplexValues();
        for (const char16_t* n : {u"1", u"2"})
            OmxSimpleValuePtr(defaults->appendValues(329).object())->setContent(n);

        OmxVehicleInfoSpecPtr vis = root()->appendVehicleInfoSpecs();
        vis->setShortName(u"VIS");
        vehicle = vis->appendVehicleInformations();
        vehicle->setShortName(u"VI");
        // In collection order Zeta comes first; the sorted list shows Alpha first.
        zeta = vehicle->appendVehicleConnectors();
        zeta->setShortName(u"Zeta");
        for (const char16_t* n : {u"z1", u"z2", u"z3"}) identified(zeta->appendVehicleConnectorPins(), n);
        alpha = vehicle->appendVehicleConnectors();
        alpha->setShortName(u"Alpha");
        for (const char16_t* n : {u"a1", u"a2"}) identified(alpha->appendVehicleConnectorPins(), n);
        // The three links cover the cases of the opening connector: ON_ZETA uses only z2, BARE
        // uses no pin, and ON_BOTH uses a1 of Alpha and then z3 of Zeta.
        onZeta = identified(vehicle->appendPhysicalVehicleLinks(), u"ON_ZETA");
        onZeta->addVehicleConnectorPinRefs(pinOf(zeta, u"z2").object());
        bare = identified(vehicle->appendPhysicalVehicleLinks(), u"BARE");
        onBoth = identified(vehicle->appendPhysicalVehicleLinks(), u"ON_BOTH");
        onBoth->addVehicleConnectorPinRefs(pinOf(alpha, u"a1").object());
        onBoth->addVehicleConnectorPinRefs(pinOf(zeta, u"z3").object());
        // Both references sit in the same collection of the link, simple at index 0 and complex at
        // index 1. The kind of the target decides which of the two grids lists them.
        simpleRef = onZeta->appendLinkComparamRefs();
        simpleRef->setTargetTarget(simple.object());
        complexRef = onZeta->appendLinkComparamRefs();
        complexRef->setTargetTarget(complex.object());
        // Closes the setup, so that its edits are not pending when a test starts. Tests that
        // expect hasPendingChanges to be false, or that count undo steps, depend on this.
        db()->commit(true);
    }
    // Lets go of the model objects before the base class tears down its part, so that no pointer
    // of this fixture outlives that step.
    void TearDown() override {
        page = nullptr;
        vehicle = OmxVehicleInformationPtr();
        zeta = alpha = OmxVehicleConnectorPtr();
        onZeta = bare = onBoth = OmxPhysicalVehicleLinkPtr();
        subset = OmxComparamSubsetPtr();
        simple = OmxComparamPtr();
        complex = OmxComplexComparamPtr();
        simpleRef = complexRef = OmxLinkComparamRefPtr();
        PageHostFixture::TearDown();
    }
    // Opens the page on the link and remembers it in the fixture field, which the helpers below
    // use. A test may call it repeatedly; page then means the newest one, and results taken from
    // an earlier page must not be used any more.
    CPhysVehicleLinkDialog* open(ODBObject* link, bool readOnly = false) {
        page = openPage<CPhysVehicleLinkDialog>(*propertyPageRow(39), link, readOnly);
        return page;
    }
    // Lists the names in stored order, so that a test also sees where a reference was added or put
    // back. Each target must resolve, because it is dereferenced without a check; the test with an
    // unresolved reference has its own lambda for that reason.
    std::string pinRefs(const OmxPhysicalVehicleLinkPtr& link) {
        std::string out;
        for (uint32_t i = 0; i < link->getVehicleConnectorPinRefsCount(); ++i) {
            if (!out.empty()) out += " ";
            out += u8(link->getVehicleConnectorPinRefsTarget(i)->getShortName());
        }
        return out;
    }
    // In MFC, SetCurSel on a tab control sends no change notification, so the page has to be told
    // to show the tab that is now selected.
    void selectTab(int index) {
        page->m_tabs.SetCurSel(index);
        page->showCurrentTab();
    }
    // Setting the selection of a combo box from code does not notify its parent in MFC. The
    // CBN_SELCHANGE command is therefore sent by hand, which takes the page through the same
    // handler as a choice made by the user. The name must be in the list: a failed search gives
    // -1, and that clears the selection.
    void chooseConnector(const char16_t* name) {
        page->m_connectorCombo.SetCurSel(page->m_connectorCombo.FindStringExact(-1, name));
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PVL_CONNECTOR, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(page->m_connectorCombo.GetSafeHwnd()));
    }
    // Gives the reference whose value the panel shows, or null when there is no panel, so that
    // tests can compare it directly.
    ODBObject* panelOwner() { return page->valuePanel() ? page->valuePanel()->owner() : nullptr; }
};

}  // namespace physlinktest

using namespace physlinktest;

TEST_F(PhysLinkPageFixture, OpensOnTheConnectorHoldingTheLinksPins) {
    struct Row {
        const char* what;
        // A pointer to member picks the fixture's link for the row; this->*row.link resolves it in
        // the loop.
        OmxPhysicalVehicleLinkPtr PhysLinkPageFixture::*link;
        const char* connector;
        const char* pins;
    } rows[] = {
        {"pins of the connector that sorts second", &PhysLinkPageFixture::onZeta, "Zeta", "z1 z2* z3"},
        {"no pins: the first connector", &PhysLinkPageFixture::bare, "Alpha", "a1 a2"},
        {"pins of two connectors: the first in list order", &PhysLinkPageFixture::onBoth, "Alpha", "a1* a2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(open((this->*row.link).object()));
        EXPECT_EQ(page->m_connectorCombo.GetCount(), 2);
        EXPECT_EQ(comboText(page->m_connectorCombo), row.connector);
        EXPECT_EQ(pinMarks(*page), row.pins);
        EXPECT_TRUE(page->m_pinList.IsWindowEnabled());
    }
    // The pin column is 300 pixels wide; read-only disables the three lists.
    EXPECT_EQ(page->m_pinList.GetColumnWidth(0), 300);
    // Reopens on the same link with readOnly set, so only that flag differs from the first row of
    // the table, where the pin list was enabled.
    ASSERT_TRUE(open(onZeta.object(), true));
    EXPECT_FALSE(page->m_pinList.IsWindowEnabled());
    EXPECT_FALSE(page->m_connectorCombo.IsWindowEnabled());
    EXPECT_FALSE(page->m_typeCombo.IsWindowEnabled());
}

// The pin references after each step of a user: a check mark changes exactly its pin's
// reference as one step; showing, selecting and switching connectors write nothing.
TEST_F(PhysLinkPageFixture, EachCheckMarkWritesExactlyItsPin) {
    enum Action { Check, Uncheck, SelectOnly, SwitchTo };
    // The steps build on each other: refs and marks are the state after all steps so far. A new
    // reference goes to the end and a removed one closes the gap, so "a1 z3" becomes "a1 z3 a2" on
    // checking a2 and "z3 a2" on unchecking a1. The reference to z3 stays while Alpha is shown,
    // although no row stands for it then.
    struct Step {
        const char* what;
        Action action;
        const char* target;
        const char* refs;
        const char* marks;
        uint32_t steps;   // undo steps added by this action
    } steps[] = {
        {"check a2", Check, "a2", "a1 z3 a2", "a1* a2*", 1},
        {"uncheck a1", Uncheck, "a1", "z3 a2", "a1 a2*", 1},
        {"select a row only", SelectOnly, "a1", "z3 a2", "a1 a2*", 0},
        {"switch to Zeta", SwitchTo, "Zeta", "z3 a2", "z1 z2 z3*", 0},
        {"check z1", Check, "z1", "z3 a2 z1", "z1* z2 z3*", 1},
        {"uncheck z3", Uncheck, "z3", "a2 z1", "z1* z2 z3", 1},
        {"back to Alpha", SwitchTo, "Alpha", "a2 z1", "a1 a2*", 0},
    };
    // Taken before the page opens, so that a write made while the controls are being filled would
    // show up as an additional undo step.
    const uint32_t opened = undoCount();
    ASSERT_TRUE(open(onBoth.object()));
    EXPECT_EQ(pinRefs(onBoth), "a1 z3");
    EXPECT_EQ(undoCount(), opened) << "opening the page writes nothing";
    EXPECT_FALSE(db()->hasPendingChanges());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Counted anew for each step, so that the expected number is what this action alone added:
        // 1 for a check mark, 0 for selecting a row or switching the connector.
        const uint32_t before = undoCount();
        switch (s.action) {
        case Check:
        // SetCheck alone must make the page write: no commit follows here, and the checks below
        // expect the change to be stored and nothing to be pending.
        case Uncheck: page->m_pinList.SetCheck(pinRow(*page, s.target), s.action == Check); break;
        case SelectOnly:
            // Focus and selection change the item's state just as a check mark does, so this step
            // shows that the page tells the two kinds of change apart.
            page->m_pinList.SetFocus();
            page->m_pinList.SetItemState(pinRow(*page, s.target), LVIS_SELECTED | LVIS_FOCUSED,
                                         LVIS_SELECTED | LVIS_FOCUSED);
            break;
        case SwitchTo: chooseConnector(orvadb::fromUtf8(s.target).c_str()); break;
        }
        EXPECT_EQ(pinRefs(onBoth), s.refs);
        EXPECT_EQ(pinMarks(*page), s.marks);
        EXPECT_EQ(undoCount(), before + s.steps);
        EXPECT_FALSE(db()->hasPendingChanges());
    }
    // One undo takes back the last mark only (z3 returns to its place), and the marks follow.
    db()->undo();
    // The undo is made on the database directly, so the page is told to read the model again. The
    // last writing step was the unchecking of z3, since the switch to Alpha after it added no
    // step; z3 therefore returns to the front of "a2 z1".
    manager.notifyReload();
    EXPECT_EQ(pinRefs(onBoth), "z3 a2 z1");
    EXPECT_EQ(pinMarks(*page), "a1 a2*");
}

// A pin reference that resolves to nothing stands ticked after every connector's pins, as a
// reference field shows it; unticked, it goes in one step, and Ctrl+Z brings it back.
TEST_F(PhysLinkPageFixture, APinReferenceThatResolvesToNothingIsShownTickedAndUntickingDeletesIt) {
    // The row's whole text as the page shows it for a reference whose id finds no object. pinRow
    // needs exactly this text to find the row.
    const std::string gone = "->   GONE.id (unresolved)";
    onZeta->addVehicleConnectorPinRefs(pinOf(zeta, u"z1").object());
    // The reference to z1 was added after the one to z2, so it is at index 1. Giving it an id that
    // no object here has makes it unresolved while it still counts as a reference.
    orvadb::getReferenceAt(onZeta.object(), onZeta->getClassMeta()->member("VehicleConnectorPinRefs"), 1)->setOdxLink(u"GONE.id");
    db()->commit(true);
    // Like pinRefs, but a target that is null is written as "?", so that the unresolved reference
    // keeps its place in the string.
    auto refs = [&] {
        std::string out;
        for (uint32_t i = 0; i < onZeta->getVehicleConnectorPinRefsCount(); ++i) {
            ODBObjectPtr target = onZeta->getVehicleConnectorPinRefsTarget(i);
            out += (out.empty() ? "" : " ") + (target ? u8(target->getShortName()) : std::string("?"));
        }
        return out;
    };
    ASSERT_TRUE(open(onZeta.object()));
    EXPECT_EQ(pinMarks(*page), "z1 z2* z3 " + gone + "*");
    chooseConnector(u"Alpha");
    // The unresolved row belongs to no connector, so it stays last and ticked when the list
    // changes to the pins of Alpha, while the resolved z2 is no longer in view.
    EXPECT_EQ(pinMarks(*page), "a1 a2 " + gone + "*");
    EXPECT_EQ(refs(), "z2 ?");
    const uint32_t before = undoCount();
    page->m_pinList.SetCheck(pinRow(*page, gone.c_str()), FALSE);
    EXPECT_EQ(refs(), "z2");
    EXPECT_EQ(pinMarks(*page), "a1 a2");
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_FALSE(db()->hasPendingChanges());
    db()->undo();
    manager.notifyReload();
    EXPECT_EQ(refs(), "z2 ?");
    // The reload shows Zeta again although Alpha was chosen before: the references have changed,
    // and Zeta holds the resolved pin z2.
    EXPECT_EQ(pinMarks(*page), "z1 z2* z3 " + gone + "*");
}

// Pins are told apart by what they are, not by their names: a pin named like a used pin of
// another connector is checked in its own right.
TEST_F(PhysLinkPageFixture, APinNamedLikeAUsedPinOfAnotherConnectorIsItsOwn) {
    // Alpha gets a second pin with the short name z3 but an id of its own. ON_BOTH refers to the
    // z3 of Zeta, so the new pin must start without a mark.
    OmxVehicleConnectorPinPtr namesake = alpha->appendVehicleConnectorPins();
    namesake->setShortName(u"z3");
    namesake->setOdxId(u"SUB.alpha.z3");
    db()->commit(true);
    ASSERT_TRUE(open(onBoth.object()));
    EXPECT_EQ(pinMarks(*page), "a1* a2 z3");
    page->m_pinList.SetCheck(pinRow(*page, "z3"), TRUE);
    ASSERT_EQ(onBoth->getVehicleConnectorPinRefsCount(), 3u);
    // Compares the object and not the name, because a second reference to Zeta's z3 would read the
    // same. The new reference is at index 2, after a1 and Zeta's z3.
    EXPECT_EQ(onBoth->getVehicleConnectorPinRefsTarget(2).get(), namesake.object());
    EXPECT_EQ(pinMarks(*page), "a1* a2 z3*");
    chooseConnector(u"Zeta");
    // The mark of Zeta's own z3 comes from the older reference and has to survive the checking of
    // its namesake.
    EXPECT_EQ(pinMarks(*page), "z1 z2 z3*");
}

// Another window's change of the pin references brings their connector into view; any other
// change of the link keeps the connector the author chose.
TEST_F(PhysLinkPageFixture, PinReferencesChangedElsewhereShowTheirConnector) {
    ASSERT_TRUE(open(bare.object()));
    EXPECT_EQ(comboText(page->m_connectorCombo), "Alpha");
    bare->addVehicleConnectorPinRefs(pinOf(zeta, u"z1").object());
    // The model was changed without using the page, so objectChanged is what brings the news to
    // it, as it would for a change made in another window.
    manager.objectChanged(bare.object());
    EXPECT_EQ(comboText(page->m_connectorCombo), "Zeta");
    EXPECT_EQ(pinMarks(*page), "z1* z2 z3");
    chooseConnector(u"Alpha");
    // The link still refers to z1 of Zeta here. A page that looked up the connector on every
    // change of the link would jump back to Zeta; renaming must leave the chosen Alpha in view.
    bare->setShortName(u"RENAMED");
    manager.objectChanged(bare.object());
    EXPECT_EQ(comboText(page->m_connectorCombo), "Alpha");
    EXPECT_EQ(pinMarks(*page), "a1 a2");
    // Another link's change leaves this page as it is.
    onZeta->addVehicleConnectorPinRefs(pinOf(alpha, u"a2").object());
    manager.objectChanged(onZeta.object());
    EXPECT_EQ(pinMarks(*page), "a1 a2");
}

TEST_F(PhysLinkPageFixture, TheTypeListOffersTheLinkNamesAndTheStoredOneOnce) {
    // The list has 14 names of its own. ISO_11898_2_DWCAN is one of them, so the count stays 14;
    // LINKYLINK is not, so it is added and makes 15. The lower-case gmw_3089_swcan adds no entry,
    // so it is matched without regard to case, yet the field shows it as stored.
    struct Row {
        const char16_t* type;
        size_t entries;
    } rows[] = {{u"ISO_11898_2_DWCAN", 14}, {u"LINKYLINK", 15}, {u"gmw_3089_swcan", 14}};
    for (const Row& row : rows) {
        SCOPED_TRACE(u8(CString(row.type)));
        onZeta->setType(row.type);
        db()->commit(true);
        ASSERT_TRUE(open(onZeta.object()));
        EXPECT_EQ(static_cast<size_t>(page->m_typeCombo.GetCount()), row.entries);
        CString shown;
        page->m_typeCombo.GetWindowText(shown);
        EXPECT_EQ(u8(shown), u8(CString(row.type)));
    }
    // Typed: every keystroke is stored.
    onZeta->setType(u"");
    db()->commit(true);
    ASSERT_TRUE(open(onZeta.object()));
    page->m_typeCombo.SetFocus();
    kelmot::test::typeText(&page->m_typeCombo, "MY");
    // No commit and no change of focus comes between typing and reading, so the value can only
    // have been stored by the keystrokes themselves.
    EXPECT_EQ(u8(onZeta->getType()), "MY");
    kelmot::test::pressKey(&page->m_typeCombo, Qt::Key_Backspace);
    EXPECT_EQ(u8(onZeta->getType()), "M");
}

TEST_F(PhysLinkPageFixture, TheTabsShowTheirGridsAndTheSavedTabComesBack) {
    // The tab is saved before the page opens, because the page takes its starting tab from this
    // setting.
    setTabPage(u"LinkComparamRefInfo", 1);
    ASSERT_TRUE(open(onZeta.object()));
    EXPECT_EQ(page->currentTab(), 1);
    EXPECT_TRUE(page->m_complexComparamRefGrid.IsWindowVisible());
    EXPECT_TRUE(page->m_valueFrame.IsWindowVisible());
    EXPECT_FALSE(page->m_comparamRefGrid.IsWindowVisible());
    // Both grids are filled whichever tab is in front; the grid checked here is hidden at this
    // moment.
    EXPECT_EQ(gridRows(page->m_comparamRefGrid), std::vector<ODBObject*>{simpleRef.object()});
    EXPECT_EQ(gridRows(page->m_complexComparamRefGrid), std::vector<ODBObject*>{complexRef.object()});
    // Both grids head the TI column alike (the logical link's complex grid does not).
    for (CEditListControl* grid : {static_cast<CEditListControl*>(&page->m_comparamRefGrid),
                                   static_cast<CEditListControl*>(&page->m_complexComparamRefGrid)})
        EXPECT_EQ(u8(grid->getColumnData(2)->caption), "TI (LongName)");
    // The first complex reference's value shows from the start, and showing it writes nothing.
    EXPECT_EQ(panelOwner(), complexRef.object());
    EXPECT_FALSE(db()->hasPendingChanges());
    // The connector group is 30 per cent of the page's height.
    CRect group, client;
    page->GetDlgItem(IDC_PVL_CONNECTOR_GROUP)->GetWindowRect(&group);
    page->GetClientRect(&client);
    // Both sides use the same integer division, so rounding cannot make them differ: a height of
    // 501 gives 15030 / 100 = 150.
    EXPECT_EQ(group.Height(), client.Height() * 30 / 100);
    selectTab(0);
    EXPECT_FALSE(page->m_valueFrame.IsWindowVisible());
    close();
    // Closing the page saved the tab that was last selected, replacing the 1 set at the start.
    EXPECT_EQ(getTabPage(u"LinkComparamRefInfo"), 0);
    // A saved number beyond the last tab must not leave the page blank: 5 falls back to tab 0, and
    // its grid is visible.
    setTabPage(u"LinkComparamRefInfo", 5);
    ASSERT_TRUE(open(onZeta.object()));
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_TRUE(page->m_comparamRefGrid.IsWindowVisible());
}

TEST_F(PhysLinkPageFixture, NewAndDeleteOfComparamReferences) {
    int asked = 0;
    // Answers in place of the selection dialog and returns true as if a comparam had been chosen.
    // The counter shows whether a command got as far as asking.
    panelSelectors().selectComparam = [&](OmxComparamPtr& target, ODBObject* link, DbManager*) {
        ++asked;
        EXPECT_EQ(link, onZeta.object());
        target = simple;
        return true;
    };
    panelSelectors().selectComplexComparam = [&](OmxComplexComparamPtr& target, ODBObject*, DbManager*) {
        ++asked;
        target = complex;
        return true;
    };
    ASSERT_TRUE(open(onZeta.object()));
    // The focus in the pin list: nothing.
    page->m_pinList.SetFocus();
    // The New command goes by the focus. With the focus in the pin list no grid is addressed, so
    // no selector may be asked.
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 0);
    selectTab(0);
    page->m_comparamRefGrid.SetFocus();
    manager.notifyNewCommand();
    // The link had two references from SetUp, so the new one is the third, at index 2. In the
    // simple grid it is row 1, because the complex reference between them is listed in the other
    // grid.
    ASSERT_EQ(onZeta->getLinkComparamRefsCount(), 3u);
    OmxLinkComparamRefPtr added = onZeta->getLinkComparamRefs(2);
    EXPECT_EQ(added->getTargetTarget().get(), simple.object());
    EXPECT_EQ(gridRows(page->m_comparamRefGrid), (std::vector<ODBObject*>{simpleRef.object(), added.object()}));
    EXPECT_EQ(page->m_comparamRefGrid.getCurrentRow(), 1);
    EXPECT_EQ(page->m_complexComparamRefGrid.GetItemCount(), 1);

    // Complex: the default entries are copied and shown.
    selectTab(1);
    page->m_complexComparamRefGrid.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(onZeta->getLinkComparamRefsCount(), 4u);
    OmxLinkComparamRefPtr addedComplex = onZeta->getLinkComparamRefs(3);
    OmxComplexValuePtr value(addedComplex->getValue().object());
    ASSERT_TRUE(value);
    // The two values come from the default entry that SetUp gave the complex comparam; the
    // selector itself only supplied the target.
    EXPECT_EQ(value->getValuesCount(), 2u);
    EXPECT_EQ(panelOwner(), addedComplex.object());
    EXPECT_EQ(page->m_complexComparamRefGrid.getCurrentRow(), 1);
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "physical_vehicle_link_complex.png").empty());

    // Deleting it empties the panel; the comparam stays.
    page->m_complexComparamRefGrid.SetFocus();
    manager.notifyDeleteCommand();
    // The smart pointer still holds the deleted reference, so it can be asked whether it belongs
    // to the model.
    EXPECT_FALSE(addedComplex->isAttached());
    EXPECT_EQ(page->valuePanel(), nullptr);
    EXPECT_TRUE(complex->isAttached());

    // A reference inserted by another window is listed at once.
    OmxLinkComparamRefPtr other = onZeta->appendLinkComparamRefs();
    other->setTargetTarget(simple.object());
    manager.objectInserted(other.object());
    // Counts the reference from SetUp, the one made by the New command and this one. The page did
    // not create the last, so it can appear only through objectInserted.
    EXPECT_EQ(page->m_comparamRefGrid.GetItemCount(), 3);
}

TEST_F(PhysLinkPageFixture, AnElementOfAnotherClassGivesEmptyLists) {
    // A link taken out of its vehicle information keeps its pin references, but has no
    // connectors to offer.
    OmxPhysicalVehicleLinkPtr ownerless = onBoth;
    vehicle->removePhysicalVehicleLinks(ownerless.object());
    db()->commit(true);
    ASSERT_EQ(ownerless->getParent(), nullptr);
    ASSERT_EQ(ownerless->getVehicleConnectorPinRefsCount(), 2u);
    struct Row {
        const char* what;
        ODBObject* element;
    } rows[] = {
        {"a connector", alpha.object()},
        {"a link whose owner is no vehicle information", ownerless.object()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(open(row.element));
        EXPECT_EQ(page->m_connectorCombo.GetCount(), 0);
        EXPECT_EQ(page->m_pinList.GetItemCount(), 0);
        EXPECT_EQ(page->m_comparamRefGrid.GetItemCount(), 0);
        // The focus is set to the grid first, where New and Delete would normally act, so an
        // unchanged undo count shows that the page itself ignores them for such an element.
        const uint32_t steps = undoCount();
        page->m_comparamRefGrid.SetFocus();
        manager.notifyNewCommand();
        manager.notifyDeleteCommand();
        EXPECT_EQ(undoCount(), steps);
    }
    // The connector has pins and the link has pin references, yet the page listed neither; these
    // counts show that the empty lists were not written back.
    EXPECT_EQ(alpha->getVehicleConnectorPinsCount(), 2u);
    EXPECT_EQ(ownerless->getVehicleConnectorPinRefsCount(), 2u);
}

// With the database refusing every change, no user action on the page writes, and the page
// goes on showing what the model holds.
TEST_F(PhysLinkPageFixture, ARefusedChangeLeavesThePageShowingTheModel) {
    panelSelectors().selectComparam = [&](OmxComparamPtr& target, ODBObject*, DbManager*) {
        target = simple;
        return true;
    };
    panelSelectors().selectComplexComparam = [&](OmxComplexComparamPtr& target, ODBObject*, DbManager*) {
        target = complex;
        return true;
    };
    enum Action { Check, Uncheck, NewSimple, NewComplex, DeleteSimple };
    struct Row {
        const char* what;
        Action action;
    } rows[] = {
        {"check z1", Check},
        {"uncheck z2", Uncheck},
        {"new simple reference", NewSimple},
        {"new complex reference", NewComplex},
        {"delete the simple reference", DeleteSimple},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(open(onZeta.object()));
        const uint32_t steps = undoCount();
        // Set after the page has opened in its editable form, so its controls are enabled and the
        // refusal comes from the database. Opening with readOnly would disable the pin list and
        // test something else.
        db()->impl()->readOnly = true;
        switch (row.action) {
        case Check: page->m_pinList.SetCheck(pinRow(*page, "z1"), TRUE); break;
        case Uncheck: page->m_pinList.SetCheck(pinRow(*page, "z2"), FALSE); break;
        case NewSimple:
        case DeleteSimple:
            selectTab(0);
            // Makes row 0 current so that Delete has a reference to act on; without a current row
            // an unchanged model would prove nothing.
            page->m_comparamRefGrid.setCurrentRow(0);
            page->m_comparamRefGrid.SetFocus();
            if (row.action == NewSimple) manager.notifyNewCommand();
            else manager.notifyDeleteCommand();
            break;
        case NewComplex:
            selectTab(1);
            page->m_complexComparamRefGrid.SetFocus();
            manager.notifyNewCommand();
            break;
        }
        // Lifted before the checks, so that the next row of the table starts with a database that
        // accepts changes.
        db()->impl()->readOnly = false;
        EXPECT_EQ(pinRefs(onZeta), "z2");
        // SetCheck had already been called on the control, so for z1 and z2 the page must put the
        // mark back to match the model.
        EXPECT_EQ(pinMarks(*page), "z1 z2* z3");
        EXPECT_EQ(onZeta->getLinkComparamRefsCount(), 2u);
        EXPECT_EQ(gridRows(page->m_comparamRefGrid), std::vector<ODBObject*>{simpleRef.object()});
        EXPECT_EQ(gridRows(page->m_complexComparamRefGrid), std::vector<ODBObject*>{complexRef.object()});
        EXPECT_EQ(undoCount(), steps);
        EXPECT_FALSE(db()->hasPendingChanges());
    }
}

TEST_F(PhysLinkPageFixture, TheLinkOfTheVehicleInfoSpecFile) {
    // The comparam subset is read before the vehicle file that refers to it. Without the subset
    // the link's comparam reference is unresolved, as the next test shows. If either import fails,
    // the test is skipped.
    if (!importTestFile("odxtools/data/ISO_11898_2_DWCAN.odx-cs") ||
        !importTestFile("odxtools/from-tests/vehicle_info_spec.odx-v"))
        GTEST_SKIP() << "vehicle_info_spec.odx-v or ISO_11898_2_DWCAN.odx-cs is not in the test data";
    OmxPhysicalVehicleLinkPtr real;
    // Each of the three loops also stops once real is set, so the first match is kept. The
    // fixture's own vehicle is searched as well, but SetUp gives its links no type.
    for (uint32_t s = 0; s < root()->getVehicleInfoSpecsCount() && !real; ++s) {
        OmxVehicleInfoSpecPtr vis = root()->getVehicleInfoSpecs(s);
        for (uint32_t v = 0; v < vis->getVehicleInformationsCount() && !real; ++v) {
            OmxVehicleInformationPtr info = vis->getVehicleInformations(v);
            for (uint32_t l = 0; l < info->getPhysicalVehicleLinksCount() && !real; ++l)
                if (u8(info->getPhysicalVehicleLinks(l)->getType()) == "LINKYLINK") real = info->getPhysicalVehicleLinks(l);
        }
    }
    ASSERT_TRUE(real) << "the link of TYPE LINKYLINK";
    setTabPage(u"LinkComparamRefInfo", 0);
    const uint32_t steps = undoCount();
    page = openPage<CPhysVehicleLinkDialog>(*propertyPageRow(39), real.object());
    ASSERT_TRUE(page);
    CString type;
    page->m_typeCombo.GetWindowText(type);
    EXPECT_EQ(u8(type), "LINKYLINK");
    EXPECT_EQ(page->m_typeCombo.GetCount(), 15);
    EXPECT_EQ(page->m_pinList.GetItemCount(), 3);
    const int ground = pinRow(*page, "ground");
    ASSERT_GE(ground, 0);
    EXPECT_TRUE(page->m_pinList.GetCheck(ground));
    ASSERT_EQ(page->m_comparamRefGrid.GetItemCount(), 1);
    EXPECT_EQ(u8(page->m_comparamRefGrid.GetItemText(0, 0)), "CP_CanBaudrateRecord");
    // Opening and reading a link from a real file must write nothing, even though its TYPE is not
    // among the names the list offers by itself.
    EXPECT_EQ(undoCount(), steps);
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "physical_vehicle_link.png").empty());
    selectTab(1);
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "physical_vehicle_link_tab2.png").empty());
}

// vehicle_info_spec.odx-v read without the comparam subset its links name: the check refuses the
// export for each LINK-COMPARAM-REF, and the page it leads to shows the reference, lets the author
// choose its comparam again (the reference keeps its value) or delete it.
TEST_F(PhysLinkPageFixture, UnresolvedComparamReferencesOfTheVehicleLinksCanBeChosenAgainOrDeleted) {
    if (!importTestFile("odxtools/from-tests/vehicle_info_spec.odx-v")) GTEST_SKIP() << "vehicle_info_spec.odx-v is not in the test data";
    OmxVehicleInformationPtr info;
    // Selects by name because root already holds the fixture's own VIS, so the position of the
    // imported one is not relied on.
    for (uint32_t s = 0; s < root()->getVehicleInfoSpecsCount(); ++s)
        if (u8(root()->getVehicleInfoSpecs(s)->getShortName()) == "vehicle_info_test") info = root()->getVehicleInfoSpecs(s)->getVehicleInformations(0);
    ASSERT_TRUE(info);
    panelSelectors().selectComparam = [&](OmxComparamPtr& target, ODBObject*, DbManager*) {
        target = simple;
        return true;
    };
    // The page of the link, on the tab of its simple comparam references: that grid.
    auto openOn = [&](auto* page, int tab, auto grid) -> CEditListControl* {
        if (!page) return nullptr;
        page->m_tabs.SetCurSel(tab);
        page->showCurrentTab();
        return &(page->*grid);
    };
    struct Case {
        const char* page;
        ODBObject* link;
        // Opening is put off until the case's turn in the loop, so that the pages are not opened
        // while the table is being built.
        std::function<CEditListControl*()> open;
    };
    ODBObject* physical = info->getPhysicalVehicleLinks(0).object();
    ODBObject* logical = info->getLogicalLinks(0).object();
    const std::vector<Case> cases = {
        {"physical vehicle link", physical,
         [&] { return openOn(openPage<CPhysVehicleLinkDialog>(*propertyPageRow(39), physical), 0, &CPhysVehicleLinkDialog::m_comparamRefGrid); }},
        {"logical link", logical,
         [&] { return openOn(openPage<CLogicalLinkDialog>(*propertyPageRow(40), logical), 1, &CLogicalLinkDialog::m_comparamList); }},
    };
    const char* shown = "->   ISO_11898_2_DWCAN::ISO_11898_2_DWCAN.CP_CanBaudrateRecord (unresolved)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The member is looked up through the metadata, so the same code counts and reads the
        // references of a physical and of a logical link.
        const orvadb::MemberMeta* refs = c.link->getClassMeta()->member("LinkComparamRefs");
        ASSERT_EQ(orvadb::getItemCount(c.link, refs), 1u);
        ODBObjectPtr reference(orvadb::getItem(c.link, refs, 0));
        // Kept before the comparam is chosen again, to show afterwards that the reference still
        // holds the same value object and not a new one.
        const ODBObjectPtr value = OmxLinkComparamRefPtr(reference)->getValue();
        ASSERT_TRUE(value);
        CEditListControl* grid = c.open();
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->GetItemCount(), 1);
        EXPECT_EQ(u8(grid->GetItemText(0, 0)), shown);

        // Enter chooses the comparam again, in one step.
        const uint32_t steps = undoCount();
        grid->SetFocus();
        grid->setCurrentRow(0);
        // Enter asks selectComparam, which was set above to answer with the fixture's CP_Baud. The
        // reference object must stay the same and only its target change.
        kelmot::test::pressKey(grid, Qt::Key_Return);
        ASSERT_EQ(orvadb::getItemCount(c.link, refs), 1u);
        EXPECT_EQ(ODBObjectPtr(orvadb::getItem(c.link, refs, 0)), reference);
        EXPECT_EQ(OmxLinkComparamRefPtr(reference)->getTargetTarget().get(), simple.object());
        EXPECT_EQ(ODBObjectPtr(OmxLinkComparamRefPtr(reference)->getValue()), value);
        EXPECT_EQ(undoCount(), steps + 1);
        ASSERT_EQ(grid->GetItemCount(), 1);
        EXPECT_EQ(u8(grid->GetItemText(0, 0)), "CP_Baud");
        db()->undo();
        manager.notifyReload();
        ASSERT_EQ(grid->GetItemCount(), 1);
        EXPECT_EQ(u8(grid->GetItemText(0, 0)), shown);

        // Delete removes it, in one step.
        grid->SetFocus();
        grid->setCurrentRow(0);
        kelmot::test::pressKey(grid, Qt::Key_Delete);
        EXPECT_EQ(orvadb::getItemCount(c.link, refs), 0u);
        EXPECT_EQ(grid->GetItemCount(), 0);
        // The same starting count still applies: choosing added one step, the undo took it back,
        // and deleting adds one again.
        EXPECT_EQ(undoCount(), steps + 1);
        db()->undo();
        manager.notifyReload();
        EXPECT_EQ(orvadb::getItemCount(c.link, refs), 1u);
        close();
    }
}
