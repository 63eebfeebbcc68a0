// Units made while a comparam subset is the location: a node for the location's own units only,
// selected when the Expert-View is the window worked in.
#include "ev_fixture.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"

namespace evtest {
namespace {

class NewUnitNodes : public ExpertView {
protected:
    OmxComparamSubsetPtr shown, other;
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        OmxKelmotDbPtr root = manager->getDatabaseRoot();
        shown = root->appendComparamSubsets();
        shown->setShortName(u"SUBSET_SHOWN");
        other = root->appendComparamSubsets();
        other->setShortName(u"SUBSET_OTHER");
        save(doc);
        pump();
    }
    OmxUnitPtr addUnit(OmxComparamSubsetPtr& subset, const char16_t* name) {
        OmxUnitPtr unit = subset->getOrCreateUnitSpec()->appendUnits();
        unit->setShortName(name);
        manager->getDatabase()->commit(true);
        pump();
        return unit;
    }
};

TEST_F(NewUnitNodes, AUnitOfTheShownSubsetGetsItsNodeAndOneOfAnotherSubsetNone) {
    CExpertViewFrame* f = evFrame();
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(shown->getPath()), false));
    pump();
    ASSERT_EQ(manager->getCurrentComparamSubset().get(), shown.object());
    CTreeCtrl& tree = f->itemTree()->GetTreeCtrl();

    OmxUnitPtr own = addUnit(shown, u"U_OWN");
    HTREEITEM ownNode = f->itemTree()->itemOfObject(own.get());
    ASSERT_NE(ownNode, nullptr);
    EXPECT_EQ(u8(tree.GetItemText(ownNode)), "U_OWN");
    EXPECT_EQ(tree.GetSelectedItem(), ownNode) << "the Expert-View is worked in: the new unit is selected";

    // Another subset's unit would stand among the shown subset's units.
    OmxUnitPtr foreign = addUnit(other, u"U_OTHER");
    EXPECT_EQ(f->itemTree()->itemOfObject(foreign.get()), nullptr);
    EXPECT_EQ(f->itemTree()->findItemByText(u"U_OTHER"), nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), ownNode);

    // With the ECU-View of another database worked in, the node comes but the selection stays.
    CKelEdiXDoc* ecuView = openAnother("ecu.qyd", 1);
    ASSERT_NE(ecuView, nullptr);
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(dynamic_cast<CChildFrame*>(main->MDIGetActive()), nullptr);
    OmxUnitPtr later = addUnit(shown, u"U_LATER");
    EXPECT_NE(f->itemTree()->itemOfObject(later.get()), nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), ownNode);
    save(ecuView);
    ecuView->OnCloseDocument();
    pump();
}

}  // namespace
}  // namespace evtest
