// The DOP and DTC-DOP pages: tabs that open only with a compu category, the lazily made
// compu-method panel, navigation by path, the read-only flag from the element's state, opening
// that writes nothing, the DTCS made at the first New, and the constraint panel's rebuild.
#include <gtest/gtest.h>

#include <fstream>

#include "dataobject_fixture.h"
#include "dialogs/dataobjects/DataObjectDialog.h"
#include "dialogs/dataobjects/DtcDopDialog.h"
#include "dialogs/dataobjects/resources/dop_resource.h"
#include "editors/reference/RefSelection.h"
#include "hub/DbView.h"
#include "panels/CodedTypeDialog.h"
#include "navigators/PropertyPages.h"
#include "panels/CompuMethodDialog.h"
#include "panels/CompuScalePanels.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/DtcsDialog.h"
#include "panels/InternalConstrDialog.h"
#include "panels/PanelSelectors.h"
#include "panels/PhysicalTypeDialog.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/layers.h"
#include "tests/support/geometry_check.h"
#include "tests/support/kelmot_test_support.h"

using namespace doptest;

namespace dop_pages_test {

constexpr const char* kCommonTopic = "Kelmot.chm::/Html/E28E91C292CEA14DBDE5EEB63BBA27E9.html";
constexpr const char* kDtcDopCommonTopic = "Kelmot.chm::/Html/40AF9BECD06FA84D8E56B2E11DBE2E31.html";
constexpr const char16_t* kNoCategory = u"Please select a CompuMethodType first!";
constexpr const char* kNoCategoryShown = "message box: Please select a CompuMethodType first! ";

// The user clicks the tab.
void clickTab(CTabCtrl& tabs, int index) {
    CRect r;
    tabs.GetItemRect(index, &r);
    kelmot::test::click(&tabs, r.CenterPoint().x, r.CenterPoint().y);
    kelmot::test::pump(5);
}

// Counts what the database tells a window.
struct Probe : DbView {
    int events = 0;
    void onObjectChanged(ODBObject*) override { ++events; }
    void onObjectInserted(ODBObject*) override { ++events; }
    void onObjectDeleted(ODBObject*) override { ++events; }
    void onObjectRelabelled(ODBObject*) override { ++events; }
};

struct DopPages : DataObjectPages {
    void SetUp() override {
        DataObjectPages::SetUp();
        CDataObjectDialog::lastTab() = 0;
        CDtcDopDialog::lastTab() = 0;
    }
    // The selection doubles a test installs go with it.
    void TearDown() override {
        panelSelectors().selectDtc = nullptr;
        refSelection().editReference = nullptr;
        DataObjectPages::TearDown();
    }
    OmxDiagDataDictionarySpecPtr dds() { return dictionary(base.object()); }
    // A DOP of the fixture's base variant with a compu method of that category (-1: none).
    OmxDataObjectPropPtr makeDop(const char16_t* name, int category) {
        OmxDataObjectPropPtr dop = dds()->appendDataObjectProps();
        dop->setShortName(name);
        dop->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUint32);
        dop->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_AUint32);
        if (category >= 0) dop->getOrCreateCompuMethod()->setCategory(category);
        else dop->removeCompuMethod();
        db()->commit(true);
        return dop;
    }
    // A DTC-DOP without DTCS, its types A_INT32.
    OmxDtcDopPtr makeDtcDop(const char16_t* name, int category, ODBObject* layer = nullptr) {
        OmxDtcDopPtr dtcDop = dictionary(layer ? layer : base.object())->appendDtcDops();
        dtcDop->setShortName(name);
        dtcDop->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AInt32);
        dtcDop->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_AInt32);
        if (category >= 0) dtcDop->getOrCreateCompuMethod()->setCategory(category);
        else dtcDop->removeCompuMethod();
        db()->commit(true);
        return dtcDop;
    }
    // The page's tab control, category choice and helpers through the common base.
    CCompuCategoryPage* showCategoryPage(ODBObject* element, ODBObject* layer) {
        return show<CCompuCategoryPage>(element, layer);
    }
};

}  // namespace dop_pages_test

using namespace dop_pages_test;

// A COMPU-METHOD without CATEGORY: only "Common"; another tab shows the message once and falls
// back; the choice is enabled only on an editable page; F1 shows the "Common" topic.
TEST_F(DopPages, WithoutCategoryOnlyCommonOpens) {
    struct Case {
        bool dtcDop;
        bool blocked;
    };
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "DTC-DOP " << c.dtcDop << ", blocked " << c.blocked);
        ODBObject* element = c.dtcDop ? static_cast<ODBObject*>(makeDtcDop(u"DD", 0).object())
                                      : static_cast<ODBObject*>(makeDop(u"D", 0).object());
        blockEdits = c.blocked;
        CCompuCategoryPage* page = showCategoryPage(element, base.object());
        blockEdits = false;
        ASSERT_TRUE(page);
        {
            kelmot::test::PromptScript script;
            script.messageBox(kNoCategory, IDOK);
            clickTab(page->m_tabs, 1);
            EXPECT_EQ(script.remaining(), 0u);
            // The text exactly, its trailing blank included.
            ASSERT_EQ(script.log().size(), 1u);
            const std::string shown = u8(script.log()[0]);
            EXPECT_TRUE(shown == kNoCategoryShown || shown.rfind(std::string(kNoCategoryShown) + " (", 0) == 0) << shown;
        }
        EXPECT_EQ(page->m_tabs.GetCurSel(), 0);
        EXPECT_EQ(page->currentTab(), 0);
        EXPECT_FALSE(page->compuMethodPanel() && page->compuMethodPanel()->IsWindowVisible());
        EXPECT_EQ(page->m_category.IsWindowEnabled() != FALSE, !c.blocked);
        topics.clear();
        page->SendMessage(WM_HELP, 0, 0);
        EXPECT_EQ(topics, std::vector<std::string>{c.dtcDop ? kDtcDopCommonTopic : kCommonTopic});
        manager.selectElement(nullptr, true);
        manager.setEditBlocked(false);
    }
}

// Choosing the category opens the other tabs: the next tab change shows no message.
TEST_F(DopPages, ChosenCategoryOpensTheTabs) {
    OmxDataObjectPropPtr dop = makeDop(u"D", 0);
    auto* page = show<CDataObjectDialog>(dop.object(), base.object());
    ASSERT_TRUE(page);
    CComboBox& combo = page->m_category;
    ASSERT_TRUE(combo.IsWindowEnabled());
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == eOmxCompuCategory_Linear) combo.SetCurSel(i);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DOP_CATEGORY, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DOP_CATEGORY, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    EXPECT_EQ(dop->getCompuMethod()->getCategory(), eOmxCompuCategory_Linear);
    {
        kelmot::test::PromptScript script;
        clickTab(page->m_tabs, 1);
    }
    EXPECT_EQ(page->m_tabs.GetCurSel(), 1);
    ASSERT_TRUE(page->compuMethodPanel());
    EXPECT_EQ(page->compuMethodPanel()->shownCategory(), eOmxCompuCategory_Linear);
    // Once chosen, the category is changed in the compu-method panel, not here.
    EXPECT_FALSE(combo.IsWindowEnabled());
}

// The DTC-DOP's "Visible" writes IS-VISIBLE and keeps its binding through undo and redo.
TEST_F(DopPages, DtcDopVisibilityFollowsUndoAndRedo) {
    OmxDtcDopPtr dtcDop = makeDtcDop(u"DD", eOmxCompuCategory_Identical);
    auto* page = show<CDtcDopDialog>(dtcDop.object(), base.object());
    ASSERT_TRUE(page);
    // IS-VISIBLE absent: true, as ODX reads it.
    EXPECT_EQ(page->m_visible.GetCheck(), BST_CHECKED);
    CRect r;
    page->m_visible.GetClientRect(&r);
    kelmot::test::click(&page->m_visible, 5, r.Height() / 2);
    db()->commit(true);
    EXPECT_TRUE(dtcDop->hasIsVisible());
    EXPECT_FALSE(dtcDop->getIsVisible());
    db()->undo();
    kelmot::test::pump(5);
    EXPECT_FALSE(dtcDop->hasIsVisible());
    EXPECT_EQ(page->m_visible.GetCheck(), BST_CHECKED);
    db()->redo();
    kelmot::test::pump(5);
    EXPECT_EQ(page->m_visible.GetCheck(), BST_UNCHECKED);
}

// The compu-method panel is made when its tab is first shown; the next page of the class opens
// on that tab with the panel made at once; the DTC-DOP page keeps a last tab of its own.
TEST_F(DopPages, CompuMethodPanelIsMadeWhenItsTabIsFirstShown) {
    OmxDataObjectPropPtr first = makeDop(u"FIRST", eOmxCompuCategory_Identical);
    OmxDataObjectPropPtr second = makeDop(u"SECOND", eOmxCompuCategory_Linear);
    OmxDtcDopPtr dtcDop = makeDtcDop(u"DD", eOmxCompuCategory_Texttable);
    auto* page = show<CDataObjectDialog>(first.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->compuMethodPanel());
    EXPECT_FALSE(page->m_category.IsWindowEnabled());
    clickTab(page->m_tabs, 1);
    EXPECT_EQ(page->m_tabs.GetCurSel(), 1);
    ASSERT_TRUE(page->compuMethodPanel());
    EXPECT_TRUE(page->compuMethodPanel()->IsWindowVisible());
    EXPECT_EQ(page->compuMethodPanel()->method(), first->getCompuMethod().get());

    page = show<CDataObjectDialog>(second.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_tabs.GetCurSel(), 1);
    ASSERT_TRUE(page->compuMethodPanel());
    EXPECT_EQ(page->compuMethodPanel()->method(), second->getCompuMethod().get());
    EXPECT_FALSE(page->m_unitRef.IsWindowVisible());

    auto* dtcPage = show<CDtcDopDialog>(dtcDop.object(), base.object());
    ASSERT_TRUE(dtcPage);
    EXPECT_EQ(dtcPage->m_tabs.GetCurSel(), 0);
    EXPECT_FALSE(dtcPage->compuMethodPanel());
}

// The output window's path texts select a tab (and on the DTC-DOP page a DTC).
TEST_F(DopPages, NavigationTextsSelectTheTab) {
    OmxDataObjectPropPtr dop = makeDop(u"D", eOmxCompuCategory_Identical);
    struct Case {
        const char16_t* path;
        int tab;
    };
    const Case cases[] = {
        {u"<DataObjectProp::D><InternalConstr><ScaleConstraint::1>", 2},
        {u"<DataObjectProp::D><InternalConstraint>", 2},
        {u"<DataObjectProp::D><CompuMethod><ProgCode::1>", 1},
        {u"<DataObjectProp::D><CompuMethod><CompuScale::2>", 1},
        {u"<DataObjectProp::D><PhysicalType>", 0},
    };
    auto* page = show<CDataObjectDialog>(dop.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->selectSubElementByPath(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(CString(c.path)));
        EXPECT_TRUE(page->selectSubElementByPath(c.path));
        EXPECT_EQ(page->m_tabs.GetCurSel(), c.tab);
        EXPECT_EQ(page->currentTab(), c.tab);
    }
    // Without a category the compu-method panel is made, yet the page stays on "Common".
    OmxDataObjectPropPtr open = makeDop(u"OPEN", 0);
    page = show<CDataObjectDialog>(open.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->selectSubElementByPath(u"<CompuScale::1>"));
    EXPECT_TRUE(page->compuMethodPanel());
    EXPECT_EQ(page->m_tabs.GetCurSel(), 0);

    OmxDtcDopPtr dtcDop = makeDtcDop(u"DD", eOmxCompuCategory_Identical);
    OmxDtcsPtr dtcs = dtcDop->getOrCreateDtcs();
    for (const char16_t* name : {u"D1", u"D2", u"D3"}) dtcs->appendDtcs()->setShortName(name);
    db()->commit(true);
    auto* dtcPage = show<CDtcDopDialog>(dtcDop.object(), base.object());
    ASSERT_TRUE(dtcPage);
    const Case dtcCases[] = {{u"<DtcDop::DD><Dtc::D2>", 2}, {u"<CompuScale::1>", 1}, {u"<DtcDop::DD>", 0}};
    for (const Case& c : dtcCases) {
        SCOPED_TRACE(u8(CString(c.path)));
        EXPECT_TRUE(dtcPage->selectSubElementByPath(c.path));
        EXPECT_EQ(dtcPage->m_tabs.GetCurSel(), c.tab);
    }
    dtcPage->selectSubElementByPath(u"<Dtc::D2>");
    CDtcsDialog* panel = dtcPage->dtcsPanel();
    ASSERT_TRUE(panel);
    const int row = panel->m_dtcList.getCurrentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(panel->m_dtcList.getRowObject(row)->getShortName(), u"D2");
}

// Editable for the states 1 and 3 in the current layer; read-only for the others; the pane's
// flag for an element outside any layer; read-only always while the database is edit-blocked,
// also for the panels made later.
TEST_F(DopPages, ReadOnlyFollowsTheStateInTheCurrentLayer) {
    if (!importSomersault()) GTEST_SKIP() << kNoSomersault;
    ODBObject* bv = somersaultLayer(u"BaseVariant", u"somersault_base_variant");
    ODBObject* lazy = somersaultLayer(u"EcuVariant", u"somersault_lazy");
    ODBObject* assiduous = somersaultLayer(u"EcuVariant", u"somersault_assiduous");
    ASSERT_TRUE(bv && lazy && assiduous);
    OmxBaseVariantPtr bvHold(bv);
    OmxEcuVariantPtr lazyHold(lazy), assiduousHold(assiduous);
    // An eliminated one: assiduous does not inherit "uint8".
    OmxParentRefPtr parent = assiduousHold->getParentRefs(0);
    ASSERT_TRUE(parent);
    parent->appendNotInheritedDops()->getDopBaseRef()->setSnRef(u"uint8");
    // An indirectly inherited one: a DOP of the container's protocol, seen from an ECU variant.
    OmxDiagLayerContainerPtr dlc = root()->findDiagLayerContainers(u"somersault");
    ASSERT_TRUE(dlc && dlc->getProtocolsCount() > 0);
    OmxDataObjectPropPtr protocolDop = dictionary(dlc->getProtocols(0).object())->appendDataObjectProps();
    protocolDop->setShortName(u"protocol_dop");
    db()->commit(true);
    OmxComparamSubsetPtr subset = root()->findComparamSubsets(u"ISO_15765_3");
    ASSERT_TRUE(subset);
    OmxDataObjectPropPtr subsetDop;
    for (uint32_t i = 0; i < subset->getDataObjectPropsCount() && !subsetDop; ++i)
        if (subset->getDataObjectProps(i)->getInternalConstr()) subsetDop = subset->getDataObjectProps(i);
    ASSERT_TRUE(subsetDop);

    bool paneFlag = false;
    registerPropertyPage("CDataObjectDialog", [&paneFlag](const PropertyPageArgs& a) -> CDialog* {
        paneFlag = a.readOnly;
        return new CDataObjectDialog(a);
    });
    struct Case {
        const char* name;
        ODBObject* element;
        ODBObject* layer;
        int state;
    };
    const Case cases[] = {
        {"own", dopOf(bv, u"num_flips").object(), bv, 1},
        {"overriding", dopOf(lazy, u"schroedinger_dop").object(), lazy, 3},
        {"inherited", dopOf(bv, u"num_flips").object(), lazy, 2},
        {"inherited from further up", protocolDop.object(), lazy, 4},
        {"eliminated", dopOf(bv, u"uint8").object(), assiduous, 5},
        {"not visible", dopOf(lazy, u"schroedinger_dop").object(), assiduous, 6},
        {"no layer content", subsetDop.object(), bv, -1},
        {"no current layer", dopOf(bv, u"num_flips").object(), subset.object(), -1},
    };
    for (bool blocked : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (blocked ? ", edit-blocked" : ""));
            ASSERT_TRUE(c.element);
            ASSERT_EQ(orvadb::getLayerState(c.element, c.layer), c.state);
            blockEdits = blocked;
            auto* page = show<CDataObjectDialog>(c.element, c.layer);
            blockEdits = false;
            ASSERT_TRUE(page);
            const bool editable = !blocked && (c.state == -1 ? !paneFlag : c.state == 1 || c.state == 3);
            EXPECT_EQ(page->pageReadOnly(), !editable);
            EXPECT_EQ(page->m_unitRef.IsWindowEnabled() != FALSE, editable);
            // A panel made after opening gets the recomputed flag.
            page->selectSubElementByPath(u"<CompuScale::1>");
            ASSERT_TRUE(page->compuMethodPanel());
            EXPECT_EQ(page->compuMethodPanel()->readOnly, !editable);
            manager.selectElement(nullptr, true);
            manager.setEditBlocked(false);
        }
    }
    unregisterPropertyPage("CDataObjectDialog");
    registerDataObjectPages();
}

// In a database opened read-only even an own DOP stays read-only, also in the panels made later.
TEST_F(DopPages, ReadOnlyDatabaseKeepsOwnElementsReadOnly) {
    OmxDataObjectPropPtr dop = makeDop(u"D", eOmxCompuCategory_Identical);
    OmxDtcDopPtr dtcDop = makeDtcDop(u"DD", eOmxCompuCategory_Identical);
    manager.setReadOnly();
    for (ODBObject* element : {dop.object(), dtcDop.object()}) {
        SCOPED_TRACE(element->getClassId());
        CCompuCategoryPage* page = showCategoryPage(element, base.object());
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->pageReadOnly());
        clickTab(page->m_tabs, 1);
        ASSERT_TRUE(page->compuMethodPanel());
        EXPECT_TRUE(page->compuMethodPanel()->readOnly);
    }
}

// Without COMPU-METHOD only "Common" can be shown: the tabs are disabled; the DTC-DOP page
// leaves its category choice enabled (bound to nothing), the DOP page offers none.
TEST_F(DopPages, WithoutCompuMethodTheTabsAreDisabled) {
    struct Case {
        bool dtcDop;
        bool choiceEnabled;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.dtcDop ? "DTC-DOP" : "DOP");
        ODBObject* element = c.dtcDop ? static_cast<ODBObject*>(makeDtcDop(u"DD", -1).object())
                                      : static_cast<ODBObject*>(makeDop(u"D", -1).object());
        const auto before = modelState();
        CCompuCategoryPage* page = showCategoryPage(element, base.object());
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->m_tabs.IsWindowEnabled());
        EXPECT_EQ(page->m_tabs.GetCurSel(), 0);
        EXPECT_EQ(page->m_category.IsWindowEnabled() != FALSE, c.choiceEnabled);
        if (c.choiceEnabled) {
            page->m_category.SetCurSel(1);
            page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DOP_CATEGORY, CBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(page->m_category.GetSafeHwnd()));
        }
        manager.selectElement(nullptr, true);
        EXPECT_EQ(modelState(), before);
    }
}

// Looking at a page changes nothing: no undo step, no pending change, no DTCS, no type written.
TEST_F(DopPages, OpeningWritesNothing) {
    OmxDataObjectPropPtr dop = makeDop(u"D", 0);
    OmxDtcDopPtr dtcDop = makeDtcDop(u"DD", eOmxCompuCategory_Texttable);
    OmxEcuVariantPtr ecu = container->appendEcuVariants();
    ecu->setShortName(u"EV");
    ecu->appendParentRefs()->setTargetTarget(base.object());
    // Without types and compu method (as read from a file that lacks them) the panels show
    // nothing and nothing is made for them.
    OmxDataObjectPropPtr bareDop = dds()->appendDataObjectProps();
    bareDop->setShortName(u"BARE");
    bareDop->removeCompuMethod();
    bareDop->removeDiagCodedType();
    bareDop->removePhysicalType();
    OmxDtcDopPtr bareDtcDop = dds()->appendDtcDops();
    bareDtcDop->setShortName(u"BARE_DTC");
    bareDtcDop->removeCompuMethod();
    bareDtcDop->removeDiagCodedType();
    bareDtcDop->removePhysicalType();
    db()->commit(true);
    struct Case {
        const char* name;
        ODBObject* element;
        ODBObject* layer;
        bool blocked;
    };
    const Case cases[] = {
        {"DOP, editable", dop.object(), base.object(), false},
        {"DOP, blocked", dop.object(), base.object(), true},
        {"DOP, inherited", dop.object(), ecu.object(), false},
        {"DTC-DOP, editable", dtcDop.object(), base.object(), false},
        {"DTC-DOP, blocked", dtcDop.object(), base.object(), true},
        {"DTC-DOP, inherited", dtcDop.object(), ecu.object(), false},
        {"DOP without types", bareDop.object(), base.object(), false},
        {"DTC-DOP without types", bareDtcDop.object(), base.object(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = modelState();
        blockEdits = c.blocked;
        ASSERT_TRUE(show<CCompuCategoryPage>(c.element, c.layer));
        blockEdits = false;
        manager.selectElement(nullptr, true);
        manager.setEditBlocked(false);
        EXPECT_EQ(modelState(), before);
        EXPECT_FALSE(dtcDop->getDtcs());
        EXPECT_EQ(dtcDop->getPhysicalType()->getBaseDataType(), eOmxPhysicalDataType_AInt32);
        EXPECT_EQ(dtcDop->getDiagCodedType()->getBaseDataType(), eOmxDataType_AInt32);
    }
    EXPECT_FALSE(bareDop->getCompuMethod() || bareDop->getDiagCodedType() || bareDop->getPhysicalType());
    EXPECT_FALSE(bareDtcDop->getDtcs() || bareDtcDop->getDiagCodedType() || bareDtcDop->getPhysicalType());
}

// The first New in either list of the DTCs panel of a DTC-DOP without DTCS makes the DTCS, its
// DTC or DTC reference and both base data types A_UINT32 in one undo step; a second New adds to
// that DTCS; a cancelled choice of a reference and a read-only page make and write nothing.
TEST_F(DopPages, FirstDtcNewMakesTheDtcsInOneStep) {
    // A DTC defined by another DTC-DOP, for the references.
    OmxDtcDopPtr other = makeDtcDop(u"OTHER", eOmxCompuCategory_Identical);
    OmxDtcPtr defined = other->getOrCreateDtcs()->appendDtcs();
    defined->setShortName(u"DEFINED");
    db()->commit(true);
    int selections = 0;
    bool cancel = false;
    panelSelectors().selectDtc = [&](ODBObject*, OmxDtcPtr& target, CString&, DbManager*) {
        ++selections;
        if (cancel) return false;
        target = defined;
        return true;
    };
    struct Case {
        const char* name;
        const char16_t* dtcDop;
        bool references;
    };
    for (const Case& list : {Case{"DTCs", u"DD", false}, Case{"DTC-Refs", u"DD_REFS", true}}) {
        OmxDtcDopPtr dtcDop = makeDtcDop(list.dtcDop, eOmxCompuCategory_Identical);
        // What the list holds once the DTC-DOP has DTCS.
        auto count = [&] {
            OmxDtcsPtr dtcs = dtcDop->getDtcs();
            return list.references ? dtcs->getDtcRefsCount() : dtcs->getDtcsCount();
        };
        for (bool blocked : {true, false}) {
            SCOPED_TRACE(::testing::Message() << list.name << (blocked ? ", blocked" : ", editable"));
            blockEdits = blocked;
            auto* page = show<CDtcDopDialog>(dtcDop.object(), base.object());
            blockEdits = false;
            ASSERT_TRUE(page);
            clickTab(page->m_tabs, 2);
            CDtcsDialog* panel = page->dtcsPanel();
            ASSERT_TRUE(panel);
            CEditListControl& rows = list.references ? static_cast<CEditListControl&>(panel->m_refList) : panel->m_dtcList;
            ASSERT_TRUE(rows.IsWindowVisible());
            rows.SetFocus();
            const auto before = modelState();
            const int asked = selections;
            if (list.references && !blocked) {
                // A cancelled choice makes no DTCS and writes no base data type.
                cancel = true;
                manager.notifyNewCommand();
                db()->commit(true);
                cancel = false;
                EXPECT_EQ(selections, asked + 1);
                EXPECT_EQ(modelState(), before);
                EXPECT_FALSE(dtcDop->getDtcs());
                rows.SetFocus();
            }
            manager.notifyNewCommand();
            db()->commit(true);
            if (blocked) {
                EXPECT_EQ(modelState(), before);
                EXPECT_EQ(selections, asked);
                EXPECT_FALSE(dtcDop->getDtcs());
                manager.setEditBlocked(false);
                continue;
            }
            EXPECT_EQ(selections, asked + (list.references ? 2 : 0));
            ASSERT_TRUE(dtcDop->getDtcs());
            EXPECT_EQ(count(), 1u);
            EXPECT_EQ(rows.GetItemCount(), 1);
            if (list.references) EXPECT_EQ(dtcDop->getDtcs()->getDtcRefsTarget(0).get(), defined.object());
            EXPECT_EQ(dtcDop->getPhysicalType()->getBaseDataType(), eOmxPhysicalDataType_AUint32);
            EXPECT_EQ(dtcDop->getDiagCodedType()->getBaseDataType(), eOmxDataType_AUint32);
            EXPECT_EQ(undoCount(), before.first + 1);
            // A second New adds to the same DTCS.
            rows.SetFocus();
            manager.notifyNewCommand();
            db()->commit(true);
            EXPECT_EQ(count(), 2u);
            manager.selectElement(nullptr, true);
            db()->undo();
            db()->undo();
            EXPECT_FALSE(dtcDop->getDtcs());
            EXPECT_EQ(dtcDop->getPhysicalType()->getBaseDataType(), eOmxPhysicalDataType_AInt32);
            EXPECT_EQ(dtcDop->getDiagCodedType()->getBaseDataType(), eOmxDataType_AInt32);
        }
    }
}

// The real DOPs as an author looks at them: a comparam subset's DOP with its constraints on
// each tab, the TEXTTABLE "boolean" on "Compu-Method"; a DTC-DOP on "Common" and "DTCs".
TEST_F(DopPages, RealDopsOnEachTab) {
    if (!importSomersault()) GTEST_SKIP() << kNoSomersault;
    ODBObject* bv = somersaultLayer(u"BaseVariant", u"somersault_base_variant");
    OmxDataObjectPropPtr boolean = dopOf(bv, u"boolean");
    ASSERT_TRUE(boolean);
    ASSERT_EQ(boolean->getCompuMethod()->getCategory(), eOmxCompuCategory_Texttable);
    OmxComparamSubsetPtr subset = root()->findComparamSubsets(u"ISO_15765_2");
    ASSERT_TRUE(subset);
    OmxDataObjectPropPtr constrained;
    for (uint32_t i = 0; i < subset->getDataObjectPropsCount() && !constrained; ++i)
        if (subset->getDataObjectProps(i)->getInternalConstr()) constrained = subset->getDataObjectProps(i);
    ASSERT_TRUE(constrained);
    const auto before = modelState();
    auto* page = show<CDataObjectDialog>(constrained.object(), bv);
    ASSERT_TRUE(page);
    const char* names[] = {"dop_page_common.png", "dop_page_compu_method.png", "dop_page_constraints.png"};
    for (int tab = 0; tab < 3; ++tab) {
        if (tab) clickTab(page->m_tabs, tab);
        EXPECT_EQ(page->m_tabs.GetCurSel(), tab);
        kelmot::test::captureWindow(page, names[tab]);
    }
    ASSERT_TRUE(page->constraintPanel());
    EXPECT_TRUE(page->constraintPanel()->internalConstraint());
    page = show<CDataObjectDialog>(boolean.object(), bv);
    ASSERT_TRUE(page);
    clickTab(page->m_tabs, 1);
    ASSERT_TRUE(page->compuMethodPanel());
    EXPECT_EQ(page->compuMethodPanel()->shownCategory(), eOmxCompuCategory_Texttable);
    kelmot::test::captureWindow(page, "dop_page_texttable.png");
    manager.selectElement(nullptr, true);
    EXPECT_EQ(modelState(), before);

    OmxDtcDopPtr dtcDop = makeDtcDop(u"DTC_DOP", eOmxCompuCategory_Identical, bv);
    OmxDtcsPtr dtcs = dtcDop->getOrCreateDtcs();
    for (int i = 0; i < 3; ++i) {
        OmxDtcPtr dtc = dtcs->appendDtcs();
        dtc->setShortName(CString(u"DTC_") + CString(std::to_string(i).c_str()));
        dtc->setTroubleCode(static_cast<uint32_t>(0x100 + i));
    }
    db()->commit(true);
    auto* dtcPage = show<CDtcDopDialog>(dtcDop.object(), bv);
    ASSERT_TRUE(dtcPage);
    kelmot::test::captureWindow(dtcPage, "dtc_dop_page_common.png");
    clickTab(dtcPage->m_tabs, 2);
    EXPECT_EQ(dtcPage->m_tabs.GetCurSel(), 2);
    kelmot::test::captureWindow(dtcPage, "dtc_dop_page_dtcs.png");
}

// Each category's fields on "Compu-Method" of a page at its minimum size: every control whole,
// every label uncut; the linear panel's four values each in its labelled box.
TEST_F(DopPages, CompuMethodFieldsShowWholeAtThePagesMinimumSize) {
    const PropertyPageRow* row = propertyPageRow(44);
    ASSERT_TRUE(row);
    for (int category = eOmxCompuCategory_Identical; category <= eOmxCompuCategory_ScaleRatFunc; ++category) {
        SCOPED_TRACE(category);
        OmxDataObjectPropPtr dop = makeDop(u"D", category);
        auto* page = show<CDataObjectDialog>(dop.object(), base.object());
        ASSERT_TRUE(page);
        page->MoveWindow(0, 0, row->minWidth, row->minHeight);
        clickTab(page->m_tabs, 1);
        ASSERT_TRUE(page->compuMethodPanel());
        const std::string png = "dop_compu_method_" + std::to_string(category) + ".png";
        EXPECT_FALSE(kelmot::test::captureWindow(page, png).empty());
        std::string faults;
        for (const std::string& f : kelmot::test::cutControls(page)) faults += f + "\n";
        EXPECT_EQ(faults, "") << png;
        if (category == eOmxCompuCategory_Linear) {
            CWnd* linear = page->compuMethodPanel()->m_scalePanel;
            ASSERT_TRUE(linear);
            for (unsigned id : {IDC_SCALE_OFFSET, IDC_SCALE_FACTOR, IDC_SCALE_DENOMINATOR, IDC_SCALE_INVERSE,
                                IDC_SCALE_OFFSET_GROUP, IDC_SCALE_FACTOR_GROUP, IDC_SCALE_DENOMINATOR_GROUP,
                                IDC_SCALE_INVERSE_GROUP})
                EXPECT_TRUE(linear->GetDlgItem(id) && linear->GetDlgItem(id)->IsWindowVisible()) << id;
        }
        manager.selectElement(nullptr, true);
    }
}

// A change of the coded type's base data type to A_BYTEFIELD rebuilds the constraint panel on
// the page; the rebuild leaves the notifications running.
TEST_F(DopPages, CodedTypeChangeRebuildsTheConstraintPanel) {
    OmxDataObjectPropPtr dop = makeDop(u"D", eOmxCompuCategory_Identical);
    auto* page = show<CDataObjectDialog>(dop.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->constraintPanelsBuilt(), 1);
    auto* coded = dynamic_cast<CCodedTypeDialog*>(page->m_codedFrame.getSubDialog());
    ASSERT_TRUE(coded);
    auto* combo = static_cast<CComboBox*>(coded->GetDlgItem(IDC_CT_DATATYPE));
    ASSERT_TRUE(combo);
    for (int i = 0; i < combo->GetCount(); ++i)
        if (static_cast<int>(combo->GetItemData(i)) == eOmxDataType_ABytefield) combo->SetCurSel(i);
    const WPARAM id = IDC_CT_DATATYPE;
    coded->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    coded->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    EXPECT_EQ(dop->getDiagCodedType()->getBaseDataType(), eOmxDataType_ABytefield);
    EXPECT_EQ(page->constraintPanelsBuilt(), 2);
    ASSERT_TRUE(page->constraintPanel());

    Probe probe;
    probe.setDbManager(&manager);
    page->recreateInternalConstraintPanel();
    EXPECT_EQ(probe.events, 0);
    dop->setShortName(u"RENAMED");
    EXPECT_GT(probe.events, 0);
    probe.destroyView();
}

// After undo and redo the unit reference shows the UNIT-REF they bring back and takes the flag
// the page computes again: a page opened while edits were blocked accepts a unit once they are
// not, and refuses one when they are blocked again.
TEST_F(DopPages, UnitReferenceIsBoundAgainAfterUndoAndRedo) {
    OmxUnitSpecPtr units = dds()->getOrCreateUnitSpec();
    OmxUnitPtr second = units->appendUnits(), minute = units->appendUnits();
    second->setShortName(u"second");
    minute->setShortName(u"minute");
    OmxDataObjectPropPtr dop = makeDop(u"D", eOmxCompuCategory_Identical);
    dop->setUnitRefTarget(second.object());
    db()->commit(true);
    blockEdits = true;
    auto* page = show<CDataObjectDialog>(dop.object(), base.object());
    blockEdits = false;
    ASSERT_TRUE(page);
    CUnitRefRefCtrl<OmxDataObjectProp>& unitRef = page->m_unitRef;
    auto shown = [&] {
        CString text;
        unitRef.GetWindowText(text);
        return u8(text);
    };
    EXPECT_EQ(shown(), "->   second");
    EXPECT_TRUE(unitRef.hasReadOnlyStyle());
    refSelection().editReference = [&](const char16_t*, ODBObject*, ODBReference* holder, DbManager*, const char16_t*) {
        holder->setTarget(minute.object());
        return true;
    };
    manager.setEditBlocked(false);
    dop->setUnitRefTarget(minute.object());
    db()->commit(true);
    EXPECT_EQ(shown(), "->   minute");

    db()->undo();
    manager.notifyReload();
    EXPECT_EQ(shown(), "->   second");
    EXPECT_FALSE(page->pageReadOnly());
    EXPECT_FALSE(unitRef.hasReadOnlyStyle());
    unitRef.selectReference();
    db()->commit(true);
    EXPECT_EQ(dop->getUnitRefTarget().get(), minute.object());

    db()->undo();
    manager.setEditBlocked(true);
    db()->redo();
    manager.notifyReload();
    EXPECT_EQ(shown(), "->   minute");
    EXPECT_TRUE(page->pageReadOnly());
    EXPECT_TRUE(unitRef.hasReadOnlyStyle());
    dop->setUnitRefTarget(second.object());
    db()->commit(true);
    const auto before = modelState();
    unitRef.selectReference();
    EXPECT_EQ(modelState(), before);
    EXPECT_EQ(dop->getUnitRefTarget().get(), second.object());
    manager.setEditBlocked(false);
}

namespace dop_pages_test {

// A DTC-DOP as its commands make it (the wizards', New data's and the ECU-View's append): its page
// shows IDENTICAL, opens its tabs, and the DTCs tab makes and keeps the DTCs; what the page shows
// stays when another element was selected in between.
TEST_F(DopPages, ANewDtcDopKeepsItsCategoryAndItsDtcs) {
    OmxDtcDopPtr dtcDop = dds()->appendDtcDops();
    OmxDataObjectPropPtr other = makeDop(u"OTHER", eOmxCompuCategory_Identical);
    db()->commit(true);
    auto chosen = [](CComboBox& combo) {
        CString text;
        if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), text);
        return u8(text);
    };
    auto shown = [&] {
        auto* page = show<CDtcDopDialog>(dtcDop.object(), base.object());
        EXPECT_TRUE(page);
        return page;
    };
    CDtcDopDialog* page = shown();
    ASSERT_TRUE(page);
    EXPECT_EQ(chosen(page->m_category), "IDENTICAL");
    EXPECT_TRUE(page->m_tabs.IsWindowEnabled());
    clickTab(page->m_tabs, 2);
    EXPECT_EQ(page->m_tabs.GetCurSel(), 2);
    CDtcsDialog* panel = page->dtcsPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->m_dtcList.IsWindowVisible());
    for (int i = 0; i < 2; ++i) {
        panel->m_dtcList.SetFocus();
        manager.notifyNewCommand();
        db()->commit(true);
    }
    ASSERT_TRUE(dtcDop->getDtcs());
    EXPECT_EQ(dtcDop->getDtcs()->getDtcsCount(), 2u);
    EXPECT_EQ(panel->m_dtcList.GetItemCount(), 2);

    ASSERT_TRUE(show<CDataObjectDialog>(other.object(), base.object()));
    page = shown();
    ASSERT_TRUE(page);
    EXPECT_EQ(chosen(page->m_category), "IDENTICAL");
    EXPECT_EQ(dtcDop->getCompuMethod()->getCategory(), eOmxCompuCategory_Identical);
    clickTab(page->m_tabs, 2);
    ASSERT_TRUE(page->dtcsPanel());
    EXPECT_EQ(page->dtcsPanel()->m_dtcList.GetItemCount(), 2);
}

}  // namespace dop_pages_test

// A physical type still at the neutral A_UINT32 follows the compu method: TEXTTABLE chosen on
// "Common" gives A_UNICODE2STRING, a factor that is no integer on "Compu-Method" A_FLOAT64, each in
// the step of the edit (one undo takes both back); a type the author chose stays.
TEST_F(DopPages, PhysicalTypeFollowsTheCompuMethod) {
    const struct {
        const char* what;
        int category;        // 0: chosen on "Common" as TEXTTABLE
        int physical;
        const char16_t* factor;
        int expected;
        bool hexadecimal = false;   // the author chose the DISPLAY-RADIX HEX
    } cases[] = {
        {"TEXTTABLE chosen", 0, eOmxPhysicalDataType_AUint32, nullptr, eOmxPhysicalDataType_AUnicode2string},
        // a text table gives texts: no number type stays
        {"TEXTTABLE chosen on A_INT32", 0, eOmxPhysicalDataType_AInt32, nullptr, eOmxPhysicalDataType_AUnicode2string},
        {"TEXTTABLE chosen on a hexadecimal A_UINT32", 0, eOmxPhysicalDataType_AUint32, nullptr,
         eOmxPhysicalDataType_AUnicode2string, true},
        {"factor 0.5", eOmxCompuCategory_Linear, eOmxPhysicalDataType_AUint32, u"0.5", eOmxPhysicalDataType_AFloat64},
        {"factor 2", eOmxCompuCategory_Linear, eOmxPhysicalDataType_AUint32, u"2", eOmxPhysicalDataType_AUint32},
        {"factor 0.5 on A_FLOAT32", eOmxCompuCategory_Linear, eOmxPhysicalDataType_AFloat32, u"0.5",
         eOmxPhysicalDataType_AFloat32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDataObjectDialog::lastTab() = 0;
        OmxDataObjectPropPtr dop = makeDop(u"D", c.category);
        dop->getPhysicalType()->setBaseDataType(c.physical);
        if (c.hexadecimal) dop->getPhysicalType()->setDisplayRadix(eOmxRadix_Hex);
        db()->commit(true);
        auto* page = show<CDataObjectDialog>(dop.object(), base.object());
        ASSERT_TRUE(page);
        const uint32_t steps = db()->getUndoCount();
        if (c.category == 0) {
            CComboBox& combo = page->m_category;
            for (int i = 0; i < combo.GetCount(); ++i)
                if (static_cast<int>(combo.GetItemData(i)) == eOmxCompuCategory_Texttable) combo.SetCurSel(i);
            page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DOP_CATEGORY, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
            page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DOP_CATEGORY, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
            ASSERT_EQ(dop->getCompuMethod()->getCategory(), eOmxCompuCategory_Texttable);
        } else {
            clickTab(page->m_tabs, 1);
            ASSERT_TRUE(page->compuMethodPanel() && page->compuMethodPanel()->m_scalePanel);
            page->compuMethodPanel()->m_scalePanel->m_factor.SetWindowText(c.factor);
        }
        db()->commit(true);
        EXPECT_EQ(static_cast<int>(dop->getPhysicalType()->getBaseDataType()), c.expected);
        EXPECT_EQ(db()->getUndoCount(), steps + 1);
        if (c.category == 0) {
            // The "PhysicalValue" panel of "Common" shows it.
            auto* physical = dynamic_cast<CPhysicalTypeDialog*>(page->m_physFrame.getSubDialog());
            ASSERT_TRUE(physical);
            CString shown;
            physical->m_dataType.GetWindowText(shown);
            EXPECT_EQ(u8(shown), u8(getEnumStringByValue(static_cast<eOmxPhysicalDataType>(c.expected))));
        }
        db()->undo();
        manager.notifyReload();
        EXPECT_EQ(static_cast<int>(dop->getPhysicalType()->getBaseDataType()), c.physical);
        db()->redo();
        manager.notifyReload();
        EXPECT_EQ(static_cast<int>(dop->getPhysicalType()->getBaseDataType()), c.expected);
        manager.selectElement(nullptr, true);
    }
}

namespace {
// F7's lines while it runs.
struct Findings : OdbEventCallback {
    std::vector<std::string> lines;
    ODB* db;
    OdbEventCallback* was;
    explicit Findings(ODB* d) : db(d), was(d->getEventCallback()) { db->setEventCallback(this); }
    ~Findings() override { db->setEventCallback(was); }
    void message(int kind, const MString& text) override {
        if (kind == 2) lines.push_back(orvadb::toUtf8(text));
    }
};

// An author's pick in a combo of a page or panel: the entry of that value, then its notifications.
void choose(CWnd* owner, CComboBox& combo, int value) {
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == value) combo.SetCurSel(i);
    const WPARAM id = static_cast<WPARAM>(combo.GetDlgCtrlID());
    owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
}
}  // namespace

// A length kind chosen takes a coded type it measures, a type chosen keeps and the other side
// follows where one fits, in one undo step; what no type beside the author's pick can mend the
// page says, as F7 does.
TEST_F(DopPages, AKindOrTypeChosenLeavesTypesTheTableAllowsOrThePageSaysWhy) {
    enum Pick { Kind, Coded, Physical };
    const struct {
        const char* what;
        int category, coded, physical;
        Pick pick;
        int value;
        int codedAfter, physicalAfter;
        const char* note;   // also F7's finding on the DOP
        bool dtcDop = false;   // on a DTC-DOP's page, which takes the same rules through its base
    } cases[] = {
        {"MIN-MAX-LENGTH-TYPE on a TEXTTABLE of A_UINT32", eOmxCompuCategory_Texttable, eOmxDataType_AUint32,
         eOmxPhysicalDataType_AUnicode2string, Kind, eOmxDiagCodedTypeType_MinMaxLengthType, eOmxDataType_AAsciistring,
         eOmxPhysicalDataType_AUnicode2string, ""},
        {"LEADING-LENGTH-INFO-TYPE on an IDENTICAL A_UINT32", eOmxCompuCategory_Identical, eOmxDataType_AUint32,
         eOmxPhysicalDataType_AUint32, Kind, eOmxDiagCodedTypeType_LeadingLengthInfoType, eOmxDataType_AAsciistring,
         eOmxPhysicalDataType_AUnicode2string, ""},
        {"PARAM-LENGTH-INFO-TYPE on A_FLOAT32", eOmxCompuCategory_Linear, eOmxDataType_AFloat32, eOmxPhysicalDataType_AFloat32,
         Kind, eOmxDiagCodedTypeType_ParamLengthInfoType, eOmxDataType_AUint32, eOmxPhysicalDataType_AFloat32, ""},
        {"MIN-MAX-LENGTH-TYPE on a LINEAR", eOmxCompuCategory_Linear, eOmxDataType_AUint32, eOmxPhysicalDataType_AUint32, Kind,
         eOmxDiagCodedTypeType_MinMaxLengthType, eOmxDataType_AAsciistring, eOmxPhysicalDataType_AUint32,
         "Type not allowed A_ASCIISTRING in BASE-DATA-TYPE of DIAG-CODED-TYPE for LINEAR (A_UINT32, A_INT32, A_FLOAT32 or "
         "A_FLOAT64)"},
        {"A_ASCIISTRING coded on an IDENTICAL A_UINT32", eOmxCompuCategory_Identical, eOmxDataType_AUint32,
         eOmxPhysicalDataType_AUint32, Coded, eOmxDataType_AAsciistring, eOmxDataType_AAsciistring,
         eOmxPhysicalDataType_AUnicode2string, ""},
        {"A_UNICODE2STRING physical on a LINEAR", eOmxCompuCategory_Linear, eOmxDataType_AUint32, eOmxPhysicalDataType_AUint32,
         Physical, eOmxPhysicalDataType_AUnicode2string, eOmxDataType_AUint32, eOmxPhysicalDataType_AUnicode2string,
         "Type not allowed A_UNICODE2STRING in BASE-DATA-TYPE of PHYSICAL-TYPE for LINEAR (A_UINT32, A_INT32, A_FLOAT32 or "
         "A_FLOAT64)"},
        {"A_BYTEFIELD coded on a LINEAR", eOmxCompuCategory_Linear, eOmxDataType_AUint32, eOmxPhysicalDataType_AUint32, Coded,
         eOmxDataType_ABytefield, eOmxDataType_ABytefield, eOmxPhysicalDataType_AUint32,
         "Type not allowed A_BYTEFIELD in BASE-DATA-TYPE of DIAG-CODED-TYPE for LINEAR (A_UINT32, A_INT32, A_FLOAT32 or "
         "A_FLOAT64)"},
        {"A_BYTEFIELD coded on a TEXTTABLE", eOmxCompuCategory_Texttable, eOmxDataType_AUint32,
         eOmxPhysicalDataType_AUnicode2string, Coded, eOmxDataType_ABytefield, eOmxDataType_ABytefield,
         eOmxPhysicalDataType_AUnicode2string, ""},
        // (a DTC-DOP's coded type takes no kind of a text's length: ADtcDopsCodedTypeTakesNoKind...)
        {"A_UNICODE2STRING physical on a LINEAR DTC-DOP", eOmxCompuCategory_Linear, eOmxDataType_AUint32,
         eOmxPhysicalDataType_AUint32, Physical, eOmxPhysicalDataType_AUnicode2string, eOmxDataType_AUint32,
         eOmxPhysicalDataType_AUnicode2string,
         "Type not allowed A_UNICODE2STRING in BASE-DATA-TYPE of PHYSICAL-TYPE for LINEAR (A_UINT32, A_INT32, A_FLOAT32 or "
         "A_FLOAT64)",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDataObjectDialog::lastTab() = 0;
        CDtcDopDialog::lastTab() = 0;
        ODBObjectPtr element = c.dtcDop ? ODBObjectPtr(makeDtcDop(u"DD", c.category).object())
                                        : ODBObjectPtr(makeDop(u"D", c.category).object());
        auto physicalType = [&] {
            return c.dtcDop ? OmxDtcDopPtr(element)->getPhysicalType() : OmxDataObjectPropPtr(element)->getPhysicalType();
        };
        auto codedType = [&] {
            return c.dtcDop ? OmxDtcDopPtr(element)->getDiagCodedType() : OmxDataObjectPropPtr(element)->getDiagCodedType();
        };
        physicalType()->setBaseDataType(c.physical);
        codedType()->setBaseDataType(c.coded);
        db()->commit(true);
        CCompuCategoryPage* page = nullptr;
        CSubDlgFrame *codedFrame = nullptr, *physFrame = nullptr;
        if (c.dtcDop) {
            auto* dtcPage = show<CDtcDopDialog>(element.get(), base.object());
            ASSERT_TRUE(dtcPage);
            page = dtcPage;
            codedFrame = &dtcPage->m_codedFrame;
            physFrame = &dtcPage->m_physFrame;
        } else {
            auto* dopPage = show<CDataObjectDialog>(element.get(), base.object());
            ASSERT_TRUE(dopPage);
            page = dopPage;
            codedFrame = &dopPage->m_codedFrame;
            physFrame = &dopPage->m_physFrame;
        }
        EXPECT_EQ(u8(page->typingNote()), "");
        auto* coded = dynamic_cast<CCodedTypeDialog*>(codedFrame->getSubDialog());
        auto* physical = dynamic_cast<CPhysicalTypeDialog*>(physFrame->getSubDialog());
        ASSERT_TRUE(coded && physical);
        const uint32_t steps = db()->getUndoCount();
        if (c.pick == Kind) choose(coded, coded->m_lengthInfo, c.value);
        else if (c.pick == Coded) choose(coded, coded->m_dataType, c.value);
        else choose(physical, physical->m_dataType, c.value);
        db()->commit(true);
        EXPECT_EQ(db()->getUndoCount(), steps + 1);
        EXPECT_EQ(u8(getEnumStringByValue(static_cast<eOmxDataType>(codedType()->getBaseDataType()))),
                  u8(getEnumStringByValue(static_cast<eOmxDataType>(c.codedAfter))));
        EXPECT_EQ(static_cast<int>(physicalType()->getBaseDataType()), c.physicalAfter);
        EXPECT_EQ(u8(page->typingNote()), c.note);
        std::string typing;
        Findings findings(db());
        checkDatabase(root().get(), false, false);
        for (const std::string& l : findings.lines)
            if (l.find(" 108 ") != std::string::npos || l.find(" 109 ") != std::string::npos || l.find(" 115 ") != std::string::npos)
                typing += l.substr(l.find(": ") + 2, l.find(" <") - l.find(": ") - 2) + "\n";
        EXPECT_EQ(typing, *c.note ? std::string(c.note) + "\n" : "");
        db()->undo();
        manager.notifyReload();
        EXPECT_EQ(static_cast<int>(codedType()->getBaseDataType()), c.coded);
        EXPECT_EQ(static_cast<int>(physicalType()->getBaseDataType()), c.physical);
        manager.selectElement(nullptr, true);
        orvadb::removeObject(element.get());
        db()->commit(true);
    }
}

// The DTC list's Import CSV...: the imported DTCs, new ones among them, take their places in the
// list's order, as a list filled afresh would show them.
TEST_F(DopPages, TheDtcListKeepsItsOrderAfterACsvImport) {
    OmxDtcDopPtr dtcDop = makeDtcDop(u"DD", eOmxCompuCategory_Identical);
    OmxDtcsPtr dtcs = dtcDop->getOrCreateDtcs();
    for (const char16_t* name : {u"D1", u"D3"}) dtcs->appendDtcs()->setShortName(name);
    dtcs->getDtcs(0)->setOdxId(u"DTC_D1");
    db()->commit(true);
    auto* page = show<CDtcDopDialog>(dtcDop.object(), base.object());
    ASSERT_TRUE(page);
    CDtcsDialog* panel = page->dtcsPanel();
    ASSERT_TRUE(panel);
    CEditListControl& list = panel->m_dtcList;
    auto column = [&](int c) {
        std::vector<std::string> texts;
        for (int r = 0; r < list.GetItemCount(); ++r) texts.push_back(u8(list.GetItemText(r, c)));
        return texts;
    };
    const int sorted = list.getSortColumn();
    const bool ascending = list.getColumnData(sorted)->ascending;
    auto inOrder = [&](const std::vector<std::string>& texts) {
        return ascending ? std::is_sorted(texts.begin(), texts.end()) : std::is_sorted(texts.rbegin(), texts.rend());
    };
    ASSERT_TRUE(inOrder(column(sorted))) << "the list starts in its order";

    const std::filesystem::path csv = std::filesystem::temp_directory_path() / "kelmot_dtc_import_order.csv";
    {
        std::ofstream out(csv, std::ios::binary);
        out << "ID;OID;SHORT-NAME;TROUBLE-CODE;DISPLAY-TROUBLE-CODE;TEXT;TEXT-TI;LEVEL\r\n"
               "NEW_2;;D2;2;\"\";\"\";\"\";1\r\nNEW_0;;D0;0;\"\";\"\";\"\";1\r\nDTC_D1;;D4;4;\"\";\"\";\"\";1\r\n";
    }
    {
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileOpen, {CString::FromUtf8(csv.string())});
        list.SendMessage(WM_COMMAND, ID_LIST_IMPORT_CSV);
    }
    std::filesystem::remove(csv);
    ASSERT_EQ(list.GetItemCount(), 4);
    const std::vector<std::string> after = column(sorted);
    EXPECT_TRUE(inOrder(after)) << ::testing::PrintToString(after);
}

// A DTC-DOP's coded type gives its trouble codes, whole numbers: its Length Info offers no kind
// of a text's or bytes' length, the model refuses such a kind, and F7 names one read from a file.
TEST_F(DopPages, ADtcDopsCodedTypeTakesNoKindThatCannotGiveItsTroubleCodes) {
    CDtcDopDialog::lastTab() = 0;
    OmxDtcDopPtr dtcDop = makeDtcDop(u"DD", eOmxCompuCategory_Identical);
    db()->commit(true);
    auto* page = show<CDtcDopDialog>(dtcDop.object(), base.object());
    ASSERT_TRUE(page);
    auto* coded = dynamic_cast<CCodedTypeDialog*>(page->m_codedFrame.getSubDialog());
    ASSERT_TRUE(coded);
    std::string offered;
    for (int i = 0; i < coded->m_lengthInfo.GetCount(); ++i) {
        CString text;
        coded->m_lengthInfo.GetLBText(i, text);
        offered += u8(text) + " ";
    }
    EXPECT_EQ(offered, "STANDARD-LENGTH-TYPE PARAM-LENGTH-INFO-TYPE ");
    OmxDiagCodedTypePtr type = dtcDop->getDiagCodedType();
    EXPECT_FALSE(orvadb::setKindValue(type.object(), "DiagCodedType", eOmxDiagCodedTypeType_LeadingLengthInfoType));
    EXPECT_EQ(orvadb::getKindValue(type.object(), "DiagCodedType"), eOmxDiagCodedTypeType_StandardLengthType);
    EXPECT_EQ(static_cast<int>(type->getBaseDataType()), eOmxDataType_AInt32);
    // A DATA-OBJECT-PROP's coded type still takes it.
    OmxDataObjectPropPtr dop = makeDop(u"D", eOmxCompuCategory_Identical);
    EXPECT_TRUE(orvadb::setKindValue(dop->getDiagCodedType().object(), "DiagCodedType",
                                     eOmxDiagCodedTypeType_LeadingLengthInfoType));
    manager.selectElement(nullptr, true);
    orvadb::removeObject(dop.object());
    db()->commit(true);

    // As a file may hold it: the class set without the model's say.
    ASSERT_TRUE(orvadb::setObjectClass(type.object(), eOmxClass_LeadingLengthInfoType));
    type->setBaseDataType(eOmxDataType_AAsciistring);
    db()->commit(true);
    Findings findings(db());
    checkDatabase(root().get(), false, false);
    std::string typing;
    for (const std::string& l : findings.lines)
        if (l.find(" 115 ") != std::string::npos) typing += l.substr(l.find(": ") + 2, l.find(" <") - l.find(": ") - 2) + "\n";
    EXPECT_EQ(typing, "Type not allowed A_ASCIISTRING in BASE-DATA-TYPE of LEADING-LENGTH-INFO-TYPE of DTC-DOP (A_UINT32 or A_INT32)\n");
}

// A category chosen on the DOP page brings what it requires, in the step of the choice: F7 then
// names nothing of the compu method, and undo takes the category and its scale back together.
TEST_F(DopPages, ACategoryChosenOnThePageBringsWhatItRequires) {
    CDataObjectDialog::lastTab() = 0;
    OmxDataObjectPropPtr dop = makeDop(u"D", eOmxCompuCategory_Identical);
    auto* page = show<CDataObjectDialog>(dop.object(), base.object());
    ASSERT_TRUE(page);
    const uint32_t steps = db()->getUndoCount();
    choose(page, page->m_category, eOmxCompuCategory_Linear);
    db()->commit(true);
    EXPECT_EQ(db()->getUndoCount(), steps + 1);
    OmxCompuInternalToPhysPtr conversion = dop->getCompuMethod()->getCompuInternalToPhys();
    ASSERT_TRUE(conversion);
    ASSERT_EQ(conversion->getCompuScalesCount(), 1u);
    OmxCompuRationalCoeffsPtr coeffs = conversion->getCompuScales(0)->getCompuRationalCoeffs();
    ASSERT_TRUE(coeffs && coeffs->getNumeratorsCount() == 2);
    EXPECT_EQ(coeffs->getNumerators(0)->getContent(), 0.0);
    EXPECT_EQ(coeffs->getNumerators(1)->getContent(), 1.0);
    {
        Findings findings(db());
        checkDatabase(root().get(), false, false);
        std::string errors;
        for (const std::string& l : findings.lines)
            if (l.rfind("Error", 0) == 0) errors += l + "\n";
        EXPECT_EQ(errors, "");
    }
    db()->undo();
    manager.notifyReload();
    EXPECT_EQ(static_cast<int>(dop->getCompuMethod()->getCategory()), eOmxCompuCategory_Identical);
    EXPECT_FALSE(dop->getCompuMethod()->getCompuInternalToPhys());
}
