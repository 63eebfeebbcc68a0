// The complex comparam page of a real package made by a key in the Data Navigator, left and made
// again, with a panel of each comparam kind shown in between: the page's structure tree selects
// only what the author selects in it, and nothing of a page that went is used again.
#include "dialogs/layers/BaseComparamDialog.h"
#include "dialogs/layers/ComplexComparameterDialog.h"
#include "dialogs/layers/ComparameterDialog.h"
#include "dialogs/layers/CplxComparamSubDialog.h"
#include "ev_fixture.h"
#include "navigators/EmptyDialog.h"
#include "tests/support/import_testdata.h"

using namespace evtest;

namespace {

class ComplexComparamRoad : public ExpertView {
protected:
    CComplexComparameterDialog* shownPage() {
        auto* pane = dynamic_cast<CEmptyDialog*>(evFrame()->propertyPane());
        return pane ? dynamic_cast<CComplexComparameterDialog*>(pane->getCurrentDialog()) : nullptr;
    }
    static CBaseComparamDialog* structureOf(CComplexComparameterDialog* page) {
        return page ? dynamic_cast<CBaseComparamDialog*>(page->m_structureFrame.getSubDialog()) : nullptr;
    }
};

}  // namespace

TEST_F(ComplexComparamRoad, KeysInTheDataNavigatorMakeLeaveAndMakeAgainThePageWithAPanelOfEachKind) {
    openDocument();
    if (!kelmot::test::importTestFile(manager->getDatabase(), "odxtools/somersault.pdx"))
        GTEST_SKIP() << "somersault.pdx is not in the test data";
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    OmxComplexComparamPtr complex;
    OmxComparamSubsetPtr subset;
    for (uint32_t s = 0; s < root->getComparamSubsetsCount() && !complex; ++s)
        if (root->getComparamSubsets(s)->getComplexComparamsCount()) {
            subset = root->getComparamSubsets(s);
            complex = subset->getComplexComparams(0);
        }
    ASSERT_TRUE(complex) << "the package has a complex comparam";
    ODBObjectPtr simple;
    for (uint32_t i = 0; i < complex->getComparamsCount() && !simple; ++i)
        if (complex->getComparams(i)->getClassId() == eOmxClass_Comparam) simple = ODBObjectPtr(complex->getComparams(i).object());
    ASSERT_TRUE(simple);
    // A nested complex comparam, as the author adds one, so that both kinds stand in the tree.
    OmxComplexComparamPtr nested(complex->appendComparams(eOmxClass_ComplexComparam).object());
    nested->setShortName(u"NESTED");
    OmxComparamPtr(nested->appendComparams(eOmxClass_Comparam).object())->setShortName(u"INNER");
    manager->getDatabase()->commit(true);
    manager->setCurrentLocation(subset.object());
    pump();
    CItemTree* navigator = evFrame()->itemTree();
    CTreeCtrl& nodes = navigator->GetTreeCtrl();
    HTREEITEM node = navigator->findItemByObjectId(complex->getId());
    ASSERT_TRUE(node);
    nodes.EnsureVisible(node);
    HTREEITEM above = nodes.GetNextItem(node, TVGN_PREVIOUSVISIBLE);
    ASSERT_TRUE(above);
    navigator->SetFocus();
    nodes.SelectItem(above);
    pump();
    const struct {
        const char* kind;
        ODBObject* element;
    } kinds[] = {{"COMPARAM", simple.get()}, {"COMPLEX-COMPARAM", nested.object()}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        for (int made = 0; made < 2; ++made) {
            SCOPED_TRACE(made ? "made again" : "made");
            // Down onto the complex comparam: its page.
            navigator->SetFocus();
            kelmot::test::pressKey(navigator, Qt::Key_Down);
            pump();
            CComplexComparameterDialog* page = shownPage();
            ASSERT_NE(page, nullptr);
            CBaseComparamDialog* structure = structureOf(page);
            ASSERT_NE(structure, nullptr);
            CBaseComparamTree& tree = structure->m_tree;
            EXPECT_EQ(tree.GetSelectedItem(), nullptr) << "the key was the navigator's";
            EXPECT_EQ(structure->complexPanel(), nullptr);
            EXPECT_EQ(structure->comparamPanel(), nullptr);
            EXPECT_EQ(tree.mappedCount(), static_cast<size_t>(complex->getComparamsCount() + 1));
            // The author clicks the element of the kind in the structure: its panel.
            HTREEITEM item = tree.itemOf(k.element);
            ASSERT_TRUE(item);
            tree.EnsureVisible(item);
            CRect label;
            ASSERT_TRUE(tree.GetItemRect(item, &label, TRUE));
            kelmot::test::click(&tree, label.left + 2, label.top + label.Height() / 2);
            pump();
            EXPECT_EQ(tree.GetSelectedItem(), item);
            if (k.element->getClassId() == eOmxClass_Comparam) {
                ASSERT_NE(structure->comparamPanel(), nullptr);
                EXPECT_EQ(structure->comparamPanelObject(), k.element);
                EXPECT_EQ(structure->complexPanel(), nullptr);
            } else {
                ASSERT_NE(structure->complexPanel(), nullptr);
                EXPECT_EQ(structure->complexPanelObject(), k.element);
                EXPECT_EQ(structure->comparamPanel(), nullptr);
            }
            // Up in the navigator leaves the page.
            navigator->SetFocus();
            kelmot::test::pressKey(navigator, Qt::Key_Up);
            pump();
            EXPECT_EQ(shownPage(), nullptr);
            EXPECT_EQ(nodes.GetSelectedItem(), above);
        }
    }
}
