// The complex comparam page: its two tabs with both panels alive, the tab it remembers, a stored
// index of no tab; the panel of a nested complex comparam; the COMPARAM page.
#include <memory>

#include "appconfig/settings.h"
#include "dialogs/layers/BaseComparamDialog.h"
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/ComparameterDialog.h"
#include "dialogs/layers/ComplexComparameterDialog.h"
#include "dialogs/layers/CplxComparamSubDialog.h"
#include "dialogs/layers/resources/resource.h"
#include "layer_fixture.h"
#include "navigators/PropertyPages.h"
#include "platform/mfc/afxres.h"
#include "tests/support/naming_frame.h"

using namespace layertest;

namespace {

// Ids of a bare host dialog and of the frame in it that takes the page under test. Both open()
// methods below create this dialog, turn the frame control into a CSubDlgFrame and put the page
// made by the registered factory into it, so the pages run without the main window.
constexpr UINT IDD_PAGE_HOST = 9520, IDC_PAGE_HOST_FRAME = 9521;

AFX_RESOURCES(complex_page_test_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", IDC_PAGE_HOST_FRAME, 0, 0, 500, 400)};
    // Create() finds the template by its id, so it has to be registered before a test opens a
    // page. The frame covers the whole client area of 500 by 400 dialog units.
    AfxRegisterDialogTemplate({IDD_PAGE_HOST, u"Complex comparam", 0, 0, 500, 400,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
}

class CHost : public CColDialog, public DbView {
public:
    // The view is destroyed in the body of the destructor, while the frame and the dialog base
    // still exist; members and bases go after it.
    ~CHost() override { destroyView(); }
    CSubDlgFrame frame;
};

// Hosts the page of the complex comparam CP. CP holds A with the default 1 and the nested complex
// comparam B, which in turn holds C with the default 2. The expected row counts and texts of the
// tests depend on this tree.
struct ComplexComparamPage : LayerFixture {
    std::unique_ptr<CHost> host;
    OmxComplexComparamPtr cp;
    // A plain pointer to the hosted page. close() resets it together with the host, so it must be
    // read again after each close() or open().
    CComplexComparameterDialog* page = nullptr;

    void SetUp() override {
        LayerFixture::SetUp();
        OmxComparamSubsetPtr subset = root()->appendComparamSubsets();
        subset->setShortName(u"SUB");
        cp = subset->appendComplexComparams();
        cp->setShortName(u"CP");
        // The number given to appendComparams() picks the kind of child: the result of 332 is held
        // as a simple comparam, that of 325 as a complex one.
        OmxComparamPtr a(cp->appendComparams(332).object());
        a->setShortName(u"A");
        a->setPhysicalDefaultValue(u"1");
        OmxComplexComparamPtr b(cp->appendComparams(325).object());
        b->setShortName(u"B");
        OmxComparamPtr c(b->appendComparams(332).object());
        c->setShortName(u"C");
        c->setPhysicalDefaultValue(u"2");
        db()->commit(true);
    }
    void TearDown() override {
        // The page goes before the database of the base fixture is taken down, since it shows
        // elements of that database.
        close();
        LayerFixture::TearDown();
    }
    void close() {
        // The window is destroyed while the host object is still whole, and the object is freed
        // after that. Without a host, as on the first open(), nothing is destroyed.
        if (host && host->GetSafeHwnd()) host->DestroyWindow();
        host.reset();
        page = nullptr;
    }
    // Closes an earlier page first, so a test may call it repeatedly to see what a new page
    // restores. It returns void because the fatal ASSERT macros of GoogleTest need that.
    void open(bool readOnly = false) {
        close();
        host = std::make_unique<CHost>();
        ASSERT_TRUE(host->Create(IDD_PAGE_HOST, nullptr));
        host->setDbManager(&manager);
        ASSERT_TRUE(host->frame.SubclassDlgItem(IDC_PAGE_HOST_FRAME, host.get()));
        const PropertyPageFactory* factory = findPropertyPage("CComplexComparameterDialog");
        ASSERT_NE(factory, nullptr);
        PropertyPageArgs args;
        args.element = cp.object();
        args.manager = &manager;
        args.readOnly = readOnly;
        // The factory is looked up by name and returns a general type; the cast fails the test if
        // another page class is registered under that name.
        page = dynamic_cast<CComplexComparameterDialog*>((*factory)(args));
        ASSERT_NE(page, nullptr);
        host->frame.createSubDialog(page, IDD_COMPLEX_COMPARAMETER, readOnly);
        kelmot::test::showActive(host.get());
    }
    void selectTab(int index) {
        // SetCurSel() sends no selection notification to the parent, so the panel switch that a
        // click would cause is called by hand.
        page->m_tab.SetCurSel(index);
        page->showTabPanel();
    }
};

}  // namespace

TEST_F(ComplexComparamPage, TabsShowOnePanelEachAndTheLastTabComesBack) {
    // The last tab is kept in the settings, so it is set to a known value before the first page
    // opens.
    setTabPage(u"ComplexComparam", 0);
    open();
    ASSERT_NE(page->m_structureFrame.getSubDialog(), nullptr);
    ASSERT_NE(page->m_valueFrame.getSubDialog(), nullptr);
    EXPECT_EQ(page->m_tab.GetItemCount(), 2);
    EXPECT_TRUE(page->m_structureFrame.IsWindowVisible());
    EXPECT_FALSE(page->m_valueFrame.IsWindowVisible());
    auto* structure = dynamic_cast<CBaseComparamDialog*>(page->m_structureFrame.getSubDialog());
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(structure->m_tree.mappedCount(), 3u);
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "complex_comparam_structure.png").empty());
    selectTab(1);
    EXPECT_FALSE(page->m_structureFrame.IsWindowVisible());
    EXPECT_TRUE(page->m_valueFrame.IsWindowVisible());
    // Both panels live on: the value panel shows the default structure without writing it.
    auto* values = dynamic_cast<CBaseValueDialog*>(page->m_valueFrame.getSubDialog());
    ASSERT_NE(values, nullptr);
    // Four rows: the root, A, B and, below B, C.
    EXPECT_EQ(values->m_list.GetItemCount(), 4);
    EXPECT_FALSE(db()->hasPendingChanges());
    EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "complex_comparam_values.png").empty());
    close();
    // Read after the page is gone, so the index must have reached the settings by then; the page
    // opened next starts from it.
    EXPECT_EQ(getTabPage(u"ComplexComparam"), 1);
    open();
    EXPECT_EQ(page->currentTab(), 1);
    EXPECT_TRUE(page->m_valueFrame.IsWindowVisible());
    // A stored index of no tab shows the structure.
    close();
    // The tabs have the indexes 0 and 1, so 7 is out of range and must fall back to 0 instead of
    // leaving both panels hidden.
    setTabPage(u"ComplexComparam", 7);
    open();
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_TRUE(page->m_structureFrame.IsWindowVisible());
}

namespace {

// The nested complex comparam B, selected in the structure tree of the page of CP.
struct NestedComplexPanel : ComplexComparamPage {
    // A was appended first and has index 0, so B is at index 1.
    OmxComplexComparamPtr nested() { return OmxComplexComparamPtr(cp->getComparams(1).object()); }
    // Opens the page on the structure tab, selects B in the tree and returns the panel that the
    // selection brings up. Tab 0 is set first because a tab remembered from an earlier page would
    // otherwise decide what is shown. The result can be null, so callers check it.
    CCplxComparamSubDialog* selectNested(bool readOnly = false) {
        setTabPage(u"ComplexComparam", 0);
        open(readOnly);
        auto* structure = dynamic_cast<CBaseComparamDialog*>(page->m_structureFrame.getSubDialog());
        if (!structure) return nullptr;
        structure->m_tree.SelectItem(structure->m_tree.itemOf(nested().object()));
        // Lets waiting messages run before the panel is fetched, so that work the selection has
        // posted is done.
        kelmot::test::pump(5);
        return structure->complexPanel();
    }
    static CBaseValueDialog* values(CCplxComparamSubDialog* panel) {
        return dynamic_cast<CBaseValueDialog*>(panel->m_valueFrame.getSubDialog());
    }
    static std::string text(CWnd& w) {
        CString t;
        w.GetWindowText(t);
        return u8(t);
    }
};

}  // namespace

TEST_F(NestedComplexPanel, FieldsShowAndWriteTheNestedComplexComparam) {
    OmxComplexComparamPtr b = nested();
    b->setParamClass(u"TIMING");
    b->setDisplayLevel(3);
    b->setCpusage(eOmxUsage_EcuComm);
    b->setCptype(eOmxStandardisationLevel_OemSpecific);
    // CP gets another class than B, so a field bound to the complex comparam of the page would
    // show ERRHDL instead of TIMING.
    cp->setParamClass(u"ERRHDL");
    db()->commit(true);
    CCplxComparamSubDialog* panel = selectNested();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->complexComparam(), b.object());
    EXPECT_EQ(text(panel->m_paramClass), "TIMING");
    EXPECT_EQ(text(panel->m_displayLevel), "3");
    EXPECT_EQ(text(panel->m_usage), "ECU-COMM");
    EXPECT_EQ(text(panel->m_standardisation), "OEM-SPECIFIC");
    EXPECT_EQ(panel->m_allowMultiple.GetCheck(), BST_UNCHECKED);
    EXPECT_NE(panel->m_namingFrame.getSubDialog(), nullptr);
    // Ticking the box writes the nested one, not the complex comparam of the page.
    CRect r;
    panel->m_allowMultiple.GetClientRect(&r);
    // The box is drawn at the left edge of the control, centred in its height, so the click goes 5
    // pixels in and halfway down.
    kelmot::test::click(&panel->m_allowMultiple, 5, r.Height() / 2);
    EXPECT_TRUE(b->getAllowMultipleValues());
    EXPECT_FALSE(cp->getAllowMultipleValues());
    panel->m_paramClass.SetWindowText(u"COM");
    // The test ends the edit with commit() before it looks at the element; setting the text stands
    // for typing alone.
    panel->m_paramClass.commit();
    EXPECT_EQ(u8(b->getParamClass()), "COM");
    EXPECT_EQ(u8(cp->getParamClass()), "ERRHDL");
    std::vector<std::string> topics;
    const auto savedHelp = dbHubServices().showHelpTopic;
    dbHubServices().showHelpTopic = [&](const CString& topic) { topics.push_back(u8(topic)); };
    panel->SendMessage(WM_HELP, 0, 0);
    // The hook is put back before the check, as the lambda refers to the local list of topics.
    dbHubServices().showHelpTopic = savedHelp;
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/FA5AA49CE48C3947B35FABADFE646860.html"});
    panel->hideFields();
    for (CWnd* w : std::initializer_list<CWnd*>{&panel->m_paramClass, &panel->m_displayLevel, &panel->m_usage,
                                                &panel->m_standardisation, &panel->m_allowMultiple})
        EXPECT_FALSE(w->IsWindowVisible());
}

// Without a default value, or with one that holds no value, the value panel gets no value and
// opening writes nothing: without a set it shows B's default structure (its comparam C with C's
// default), made on the first input; an empty set shows no value under the root.
TEST_F(NestedComplexPanel, NoDefaultValueGivesTheValuePanelAnEmptyList) {
    // One state of B's default value and the rows expected for it; a row is written as name=value,
    // so the root with its empty value column reads Root=.
    struct Case { const char* name; bool emptySet; bool defaultStructure; std::vector<std::string> rows; };
    const Case cases[] = {
        {"no default value", false, true, {"Root=", "C=2"}},
        {"default value without values", true, false, {"Root="}},
    };
    // The order of the cases matters: the second creates the set in the same database, and the
    // first needs B without one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.emptySet) {
            nested()->getOrCreateComplexPhysicalDefaultValue();
            db()->commit(true);
        }
        // Counted after the commit above, so that making the empty set is not taken for a write by
        // the panel.
        const auto undo = db()->getUndoCount();
        CCplxComparamSubDialog* panel = selectNested();
        ASSERT_NE(panel, nullptr);
        CBaseValueDialog* list = values(panel);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->showsDefaultStructure(), c.defaultStructure);
        std::vector<std::string> rows;
        for (int r = 0; r < list->m_list.GetItemCount(); ++r)
            rows.push_back(u8(list->m_list.GetItemText(r, 0)) + "=" + u8(list->m_list.GetItemText(r, 1)));
        EXPECT_EQ(rows, c.rows);
        EXPECT_FALSE(db()->hasPendingChanges());
        EXPECT_EQ(db()->getUndoCount(), undo);
        // The plain getter is used because getOrCreate would make the very set whose absence the
        // first case checks.
        OmxComplexPhysicalDefaultValuePtr set = nested()->getComplexPhysicalDefaultValue();
        EXPECT_EQ(bool(set), c.emptySet);
        // In the second case the set exists but must stay empty: opening the panel may not fill it
        // with C's default.
        if (set) EXPECT_EQ(set->getComplexValuesCount(), 0u);
    }
}

// The name panel on top is as high as the naming panel's rows of the rule set.
TEST_F(NestedComplexPanel, TheNamePanelsHeightFollowsTheRuleSet) {
    const int saved = getAuthoring();
    for (const int authoring : {0, 2}) {
        SCOPED_TRACE(authoring);
        // Set before the page opens, because the panel is built anew by selectNested() and its
        // height is compared with the rows of this setting.
        setAuthoring(authoring);
        CCplxComparamSubDialog* panel = selectNested();
        ASSERT_NE(panel, nullptr);
        CRect naming;
        panel->m_namingFrame.GetWindowRect(&naming);
        EXPECT_EQ(naming.Height(), kelmot::test::namingFramePixels(authoring));
    }
    setAuthoring(saved);
}

// A read-only page shows the nested panel's fields read-only.
TEST_F(NestedComplexPanel, AReadOnlyPageKeepsTheNestedFieldsReadOnly) {
    CCplxComparamSubDialog* panel = selectNested(true);
    ASSERT_NE(panel, nullptr);
    // The text fields are checked for the read-only edit style, which keeps their text selectable,
    // while the usage field and the check box are disabled outright.
    EXPECT_TRUE(panel->m_paramClass.GetStyle() & ES_READONLY);
    EXPECT_TRUE(panel->m_displayLevel.GetStyle() & ES_READONLY);
    EXPECT_FALSE(panel->m_usage.IsWindowEnabled());
    EXPECT_FALSE(panel->m_allowMultiple.IsWindowEnabled());
    CRect r;
    panel->m_allowMultiple.GetClientRect(&r);
    // The click goes to the disabled box all the same: B must keep its unticked state, and nothing
    // may be pending.
    kelmot::test::click(&panel->m_allowMultiple, 5, r.Height() / 2);
    EXPECT_FALSE(nested()->getAllowMultipleValues());
    EXPECT_FALSE(db()->hasPendingChanges());
}

namespace {

// The COMPARAM page, as the property pane opens it.
struct ComparamPage : LayerFixture {
    std::unique_ptr<CHost> host;
    OmxComparamSubsetPtr subset;
    OmxComparamPtr cp;
    CComparameterDialog* page = nullptr;

    void SetUp() override {
        LayerFixture::SetUp();
        OmxBaseVariantPtr base = root()->appendDiagLayerContainers()->appendBaseVariants();
        // The DOP lives in the dictionary of a base variant, not in the subset, and the comparam
        // refers to it from there. Its unsigned type decides how the default value is shown.
        OmxDataObjectPropPtr dop = base->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
        dop->setShortName(u"DOP_U32");
        dop->getOrCreatePhysicalType()->setBaseDataType(eOmxPhysicalDataType_AUint32);
        subset = root()->appendComparamSubsets();
        subset->setShortName(u"SUB");
        cp = subset->appendComparams();
        cp->setShortName(u"CP_TIMEOUT");
        cp->setDataObjectPropRefTarget(dop.object());
        cp->setPhysicalDefaultValue(u"255");
        cp->setParamClass(u"TIMING");
        cp->setDisplayLevel(2);
        cp->setCpusage(eOmxUsage_EcuComm);
        cp->setCptype(eOmxStandardisationLevel_OemSpecific);
        db()->commit(true);
    }
    void TearDown() override {
        if (host && host->GetSafeHwnd()) host->DestroyWindow();
        host.reset();
        // The handles to database elements are released before the base fixture takes the database
        // down, and after the page that shows them.
        cp = OmxComparamPtr();
        subset = OmxComparamSubsetPtr();
        LayerFixture::TearDown();
    }
    void open(bool readOnly) {
        host = std::make_unique<CHost>();
        ASSERT_TRUE(host->Create(IDD_PAGE_HOST, nullptr));
        host->setDbManager(&manager);
        ASSERT_TRUE(host->frame.SubclassDlgItem(IDC_PAGE_HOST_FRAME, host.get()));
        const PropertyPageFactory* factory = findPropertyPage("CComparameterDialog");
        ASSERT_NE(factory, nullptr);
        PropertyPageArgs args;
        args.element = cp.object();
        // This page is given the subset as well as the element, unlike the page of a complex
        // comparam above.
        args.subset = subset.object();
        args.manager = &manager;
        args.readOnly = readOnly;
        page = dynamic_cast<CComparameterDialog*>((*factory)(args));
        ASSERT_NE(page, nullptr);
        host->frame.createSubDialog(page, IDD_COMPARAMETER, readOnly);
        kelmot::test::showActive(host.get());
    }
    // Reads a field through its control id, so the test also shows that the dialog has a control
    // with that id.
    std::string text(UINT id) {
        CString t;
        page->GetDlgItemText(id, t);
        return u8(t);
    }
};

}  // namespace

TEST_F(ComparamPage, FieldsShowTheComparamWriteThroughAndHideBeforeTheTreeDestroysThePage) {
    open(false);
    // An unsigned DOP: the unsigned child, in hexadecimal.
    EXPECT_EQ(page->m_defaultValue.activeWindow, &page->m_defaultValue.unsignedChild);
    CString shown;
    page->m_defaultValue.unsignedChild.GetWindowText(shown);
    EXPECT_EQ(u8(shown), "FF");
    EXPECT_EQ(text(IDC_COMPARAM_PARAM_CLASS), "TIMING");
    EXPECT_EQ(text(IDC_COMPARAM_DISPLAY_LEVEL), "2");
    EXPECT_EQ(text(IDC_COMPARAM_USAGE), "ECU-COMM");
    EXPECT_EQ(text(IDC_COMPARAM_STANDARDISATION), "OEM-SPECIFIC");
    EXPECT_NE(page->m_namingFrame.getSubDialog(), nullptr);
    EXPECT_NE(page->m_dopFrame.getSubDialog(), nullptr);
    page->m_defaultValue.unsignedChild.SetWindowText(u"1F");
    // The default value is stored as decimal text: 1F is 1 * 16 + 15 = 31. As on the value page,
    // setting the text writes at once.
    EXPECT_EQ(u8(cp->getPhysicalDefaultValue()), "31");
    page->m_paramClass.SetWindowText(u"COM");
    page->m_paramClass.commit();
    EXPECT_EQ(u8(cp->getParamClass()), "COM");
    // A change made elsewhere reaches the field.
    cp->setParamClass(u"ERRHDL");
    // The element is changed directly and not through the page; after the commit the open field
    // must follow without being opened again.
    db()->commit(true);
    EXPECT_EQ(text(IDC_COMPARAM_PARAM_CLASS), "ERRHDL");
    page->hideFields();
    // The group boxes are listed along with their fields, since a box left visible would stay
    // behind as an empty frame. The id is printed to tell which control failed.
    for (UINT id : {IDC_COMPARAM_PARAM_CLASS_GROUP, IDC_COMPARAM_STANDARDISATION_GROUP, IDC_COMPARAM_DISPLAY_LEVEL_GROUP,
                    IDC_COMPARAM_USAGE_GROUP, IDC_COMPARAM_DEFAULT_VALUE_GROUP, IDC_COMPARAM_PARAM_CLASS,
                    IDC_COMPARAM_STANDARDISATION, IDC_COMPARAM_DISPLAY_LEVEL, IDC_COMPARAM_USAGE, IDC_COMPARAM_DEFAULT_VALUE})
        EXPECT_FALSE(page->GetDlgItem(id)->IsWindowVisible()) << id;
}

TEST_F(ComparamPage, AReadOnlyPageShowsItsFieldsReadOnly) {
    open(true);
    EXPECT_EQ(text(IDC_COMPARAM_PARAM_CLASS), "TIMING");
    CString shown;
    page->m_defaultValue.unsignedChild.GetWindowText(shown);
    // Read-only must not change the display: the value still appears in hexadecimal, 255 as FF,
    // though its field is disabled.
    EXPECT_EQ(u8(shown), "FF");
    EXPECT_TRUE(page->m_paramClass.GetStyle() & ES_READONLY);
    EXPECT_TRUE(page->m_displayLevel.GetStyle() & ES_READONLY);
    EXPECT_FALSE(page->m_defaultValue.unsignedChild.IsWindowEnabled());
    EXPECT_FALSE(page->m_usage.IsWindowEnabled());
    EXPECT_FALSE(page->m_standardisation.IsWindowEnabled());
    EXPECT_FALSE(db()->hasPendingChanges());
}
