// The comparam structure tree passing F4 to the output area, and the complex comparam page on
// the complex comparam of ISO_15765_3_CPSS.odx-cs (an empty default value set).
#include <memory>

#include "dialogs/layers/BaseComparamDialog.h"
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/ComplexComparameterDialog.h"
#include "dialogs/layers/resources/resource.h"
#include "hub/OutputView.h"
#include "layer_fixture.h"
#include "navigators/PropertyPages.h"
#include "platform/mfc/afxres.h"

using namespace layertest;

namespace {

// Hosts comparam dialogs in a bare test window to check that F4 in the structure tree walks the
// messages of the output area, and that the complex comparam page can fill an empty default value
// set. The fixture creates the window from the template registered here and subclasses its static
// control as the frame into which each test puts a dialog. The second test gets its page from the
// property page factory, reaches the inner panels through the page's own frames and compares tree,
// value list and database for each complex comparam of the imported file.
constexpr UINT IDD_EXTRAS_HOST = 9550, IDC_EXTRAS_HOST_FRAME = 9551, IDC_EXTRAS_OUTPUT = 9552;

AFX_RESOURCES(comparam_extras_test_resources) {
    // The array is static because the template is given a pointer to it. The control's ID must be
    // the one that SetUp subclasses.
    static const AFX_DLGITEM items[] = {RcLText(u"", IDC_EXTRAS_HOST_FRAME, 0, 0, 500, 400)};
    AfxRegisterDialogTemplate({IDD_EXTRAS_HOST, u"Comparams", 0, 0, 500, 400,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
}

struct ComparamExtras : LayerFixture {
    std::unique_ptr<CPageHost> host;

    // The base part comes first because it opens the database of the manager handed to the host.
    // The window must exist before its static control can be subclassed.
    void SetUp() override {
        LayerFixture::SetUp();
        host = std::make_unique<CPageHost>();
        ASSERT_TRUE(host->Create(IDD_EXTRAS_HOST, nullptr));
        host->setDbManager(&manager);
        ASSERT_TRUE(host->frame.SubclassDlgItem(IDC_EXTRAS_HOST_FRAME, host.get()));
    }
    // A failed assertion can leave a test before it detaches its output view, so the manager's
    // pointer is cleared here as well. The window goes before the base closes the database its
    // panels show.
    void TearDown() override {
        manager.setOutputView(nullptr);
        if (host && host->GetSafeHwnd()) host->DestroyWindow();
        host.reset();
        LayerFixture::TearDown();
    }
};

}  // namespace

TEST_F(ComparamExtras, F4InTheTreeStepsTheOutputAreaToTheNextMessage) {
    OmxComparamSubsetPtr subset = root()->appendComparamSubsets();
    subset->setShortName(u"SUB");
    OmxComplexComparamPtr cp = subset->appendComplexComparams();
    cp->setShortName(u"CP");
    OmxComparamPtr(cp->appendComparams(332).object())->setShortName(u"A");
    db()->commit(true);
    CBaseComparamDialog* panel = hostComparamTree(host->frame, cp, false);
    kelmot::test::showActive(host.get());
    auto view = std::make_unique<COutputView>();   // a child window; its object is not its window's
    ASSERT_TRUE(view->CreateView(host.get(), IDC_EXTRAS_OUTPUT));
    // The manager gets a plain pointer while the test keeps ownership, which is why it is set back
    // to null before view goes out of scope.
    manager.setOutputView(view.get());
    for (const char16_t* t : {u"Error 1: first", u"    more", u"Warning 2: second"})
        view->addLine(t, kOutputConsistency);
    view->selectChannel(kOutputConsistency);
    view->flush();
    view->selectLine(-1);
    panel->m_tree.SetFocus();
    kelmot::test::pressKey(&panel->m_tree, Qt::Key_F4);
    EXPECT_EQ(view->getSelectedLine(), 0);
    kelmot::test::pressKey(&panel->m_tree, Qt::Key_F4);
    EXPECT_EQ(view->getSelectedLine(), 2);
    // Other keys stay with the tree.
    panel->m_tree.SelectItem(panel->m_tree.rootItem());
    kelmot::test::pressKey(&panel->m_tree, Qt::Key_Down);
    EXPECT_EQ(view->getSelectedLine(), 2);
    EXPECT_EQ(panel->m_tree.GetSelectedItem(), panel->m_tree.itemOf(cp->getComparams(0).object()));
    manager.setOutputView(nullptr);
}

TEST_F(ComparamExtras, Iso15765_3ComplexComparamShowsItsStructureAndTakesItsDefaultStructure) {
    if (!importTestFile("odxtools/data/ISO_15765_3_CPSS.odx-cs"))
        GTEST_SKIP() << "ISO_15765_3_CPSS.odx-cs is not in the test data";
    // The page is made by its class name through the factory, as for the property pane, and not by
    // calling a constructor.
    const PropertyPageFactory* factory = findPropertyPage("CComplexComparameterDialog");
    ASSERT_NE(factory, nullptr);
    int complexes = 0;
    OmxKelmotDbPtr r = root();
    for (uint32_t s = 0; s < r->getComparamSubsetsCount(); ++s) {
        OmxComparamSubsetPtr subset = r->getComparamSubsets(s);
        for (uint32_t i = 0; i < subset->getComplexComparamsCount(); ++i) {
            OmxComplexComparamPtr complex = subset->getComplexComparams(i);
            SCOPED_TRACE(u8(complex->getShortName()));
            ++complexes;
            const uint32_t children = complex->getComparamsCount();
            // At least one child is required because children - 1 is used as an index below, which
            // would wrap around for an unsigned 0.
            ASSERT_GT(children, 0u);
            PropertyPageArgs args;
            args.element = complex.object();
            args.subset = subset.object();
            args.manager = &manager;
            auto* page = dynamic_cast<CComplexComparameterDialog*>((*factory)(args));
            ASSERT_NE(page, nullptr);
            host->frame.createSubDialog(page, IDD_COMPLEX_COMPARAMETER, false);
            kelmot::test::showActive(host.get());
            auto* structure = dynamic_cast<CBaseComparamDialog*>(page->m_structureFrame.getSubDialog());
            ASSERT_NE(structure, nullptr);
            // The map also counts nested comparams, so equality with the number of direct children
            // means that nothing is nested in this complex comparam.
            EXPECT_EQ(structure->m_tree.mappedCount(), size_t(children));
            // Each comparam shows its panel.
            structure->m_tree.SelectItem(structure->m_tree.itemOf(complex->getComparams(children - 1).object()));
            EXPECT_NE(structure->comparamPanel(), nullptr);
            // The picture's file name is fixed, so only the first complex comparam is captured.
            if (complexes == 1) {
                EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "cpss_complex_structure.png").empty());
            }
            page->m_tab.SetCurSel(1);
            // The value panel is fetched from its frame only after its tab has been shown.
            page->showTabPanel();
            auto* values = dynamic_cast<CBaseValueDialog*>(page->m_valueFrame.getSubDialog());
            ASSERT_NE(values, nullptr);
            // The default value set is there but empty: Root alone, nothing written.
            EXPECT_EQ(values->m_list.GetItemCount(), 1);
            EXPECT_FALSE(db()->hasPendingChanges());
            // "Add complex default value structure" fills it with every comparam's default.
            const uint32_t steps = db()->getUndoCount();
            values->m_list.SetFocus();
            ASSERT_TRUE(values->m_list.canAddComplexValueStructure());
            values->m_list.addComplexValueStructure();
            // Everything the command added is closed by this one commit, so the user takes the
            // whole structure back with a single undo.
            db()->commit(true);
            EXPECT_EQ(db()->getUndoCount(), steps + 1);
            // Row 0 is Root, so the comparam at index c is expected in row c + 1.
            ASSERT_EQ(values->m_list.GetItemCount(), int(children) + 1);
            EXPECT_EQ(u8(values->m_list.GetItemText(0, 0)), "Root");
            OmxComplexPhysicalDefaultValuePtr set = complex->getComplexPhysicalDefaultValue();
            ASSERT_TRUE(set);
            ASSERT_EQ(set->getComplexValuesCount(), 1u);
            OmxComplexValuePtr top = set->getComplexValues(0);
            // The set holds a single complex value with one entry per comparam in the same order,
            // so index c serves both sides of the comparison.
            ASSERT_EQ(top->getValuesCount(), children);
            for (uint32_t c = 0; c < children; ++c) {
                OmxComparamPtr comparam(complex->getComparams(c).object());
                ASSERT_TRUE(comparam);
                EXPECT_EQ(u8(values->m_list.GetItemText(int(c) + 1, 0)), u8(comparam->getShortName()));
                OmxSimpleValuePtr stored(top->getValues(c).object());
                ASSERT_TRUE(stored);
                EXPECT_EQ(u8(stored->getContent()), u8(comparam->getPhysicalDefaultValue()));
            }
            if (complexes == 1) {
                EXPECT_FALSE(kelmot::test::captureWindow(host.get(), "cpss_complex_values.png").empty());
            }
            page->m_tab.SetCurSel(0);
            page->showTabPanel();
        }
    }
    // Without this check the test would pass if the import had brought no complex comparam and the
    // loops had never run.
    EXPECT_GT(complexes, 0);
}
