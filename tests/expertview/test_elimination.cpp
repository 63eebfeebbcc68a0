// Toggle elimination on built layers: eliminate and bring back, every PARENT-REF whose target
// offers the element, the first entry of a name only, letter case, mandatory services, kinds the
// command refuses; Hide Diag Layer Containers toggled twice.
#include <filesystem>

#include "ev_fixture.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/navigator_trees.h"
#include "tests/support/testdata.h"

namespace evtest {
namespace {

class Elimination : public ExpertView {
protected:
    OmxDiagLayerContainerPtr container;
    OmxEcuSharedDataPtr shared;
    OmxBaseVariantPtr base;
    OmxDiagServicePtr service, mandatory, sharedService;
    OmxParentRefPtr toBase, toShared;

    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
        shared = container->appendEcuSharedDatas();
        shared->setShortName(u"ESD");
        shared->setOdxId(u"ESD.id");
        sharedService = addService(shared.object(), u"SS");
        base = container->appendBaseVariants();
        base->setShortName(u"B");
        base->setOdxId(u"B.id");
        base->appendParentRefs()->setTargetTarget(shared.object());
        service = addService(base.object(), u"S");
        mandatory = addService(base.object(), u"M");
        mandatory->setIsMandatory(true);
        // The ECU variant inherits from the base variant and, a second time, from the shared data.
        toBase = variant->appendParentRefs();
        toBase->setTargetTarget(base.object());
        toShared = variant->appendParentRefs();
        toShared->setTargetTarget(shared.object());
        manager->getDatabase()->commit(true);
        pump();
        ASSERT_TRUE(evFrame()->locationTree()->selectByPath(CString(variant->getPath()), false));
        pump();
    }
    void TearDown() override {
        toBase = toShared = nullptr;
        service = mandatory = sharedService = nullptr;
        base = nullptr;
        shared = nullptr;
        container = nullptr;
        ExpertView::TearDown();
    }
    bool select(ODBObject* element) {
        CItemTree* items = evFrame()->itemTree();
        HTREEITEM item = items->findItemByObjectId(element->getId());
        if (!item) return false;
        items->GetTreeCtrl().SelectItem(item);
        pump();
        return true;
    }
    static std::string entries(OmxParentRefPtr p) {
        std::string s;
        for (uint32_t i = 0; i < p->getNotInheritedDiagCommsCount(); ++i)
            s += (s.empty() ? "" : ",") + u8(CString(p->getNotInheritedDiagComms(i)->getDiagCommRef()->getSnRef()));
        return s;
    }
    int state(ODBObject* element) { return orvadb::getLayerState(element, variant.object()); }
};

TEST_F(Elimination, EliminatesAndBringsBackThroughEveryParentThatOffersIt) {
    CExpertViewFrame* f = evFrame();
    ASSERT_TRUE(select(service.object()));
    EXPECT_EQ(commandState(f, 32785), 1);
    command(f, 32785);
    EXPECT_EQ(entries(toBase), "S");
    EXPECT_EQ(entries(toShared), "");   // the shared data does not offer it
    EXPECT_EQ(state(service.object()), orvadb::kLayerStateEliminated);
    // The node stays and is refreshed; the command brings it back.
    ASSERT_TRUE(select(service.object()));
    EXPECT_EQ(commandState(f, 32785), 1);
    command(f, 32785);
    EXPECT_EQ(entries(toBase), "");
    EXPECT_NE(state(service.object()), orvadb::kLayerStateEliminated);

    // An element both parents offer: an entry in each, and one removed from each.
    ASSERT_TRUE(select(sharedService.object()));
    command(f, 32785);
    EXPECT_EQ(entries(toBase), "SS");
    EXPECT_EQ(entries(toShared), "SS");
    ASSERT_TRUE(select(sharedService.object()));
    command(f, 32785);
    EXPECT_EQ(entries(toBase), "");
    EXPECT_EQ(entries(toShared), "");
}

TEST_F(Elimination, BringingBackRemovesOnlyTheFirstExactName) {
    CExpertViewFrame* f = evFrame();
    toBase->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(u"s");   // another case: kept
    toBase->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(u"S");
    toBase->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(u"S");
    manager->getDatabase()->commit(true);
    pump();
    ASSERT_EQ(state(service.object()), orvadb::kLayerStateEliminated);
    ASSERT_TRUE(select(service.object()));
    command(f, 32785);
    EXPECT_EQ(entries(toBase), "s,S");
    EXPECT_EQ(state(service.object()), orvadb::kLayerStateEliminated);
}

TEST_F(Elimination, TheCommandIsOffWhereItCannotApply) {
    CExpertViewFrame* f = evFrame();
    OmxDiagServicePtr own = addService(variant.object(), u"OWN");
    manager->getDatabase()->commit(true);
    pump();
    ASSERT_TRUE(evFrame()->locationTree()->selectByPath(CString(variant->getPath()), false));
    pump();
    struct Row {
        ODBObject* element;
        const char* what;
    } rows[] = {{mandatory.object(), "mandatory service"}, {own.object(), "own service"}};
    for (const Row& row : rows) {
        ASSERT_TRUE(select(row.element)) << row.what;
        EXPECT_EQ(commandState(f, 32785), 0) << row.what;
    }
    // Browser mode.
    ASSERT_TRUE(select(service.object()));
    doc->m_browserMode = true;
    EXPECT_EQ(commandState(f, 32785), 0);
    doc->m_browserMode = false;
    // An ECU shared data has no parent references: nothing is ever eliminated.
    manager->setCurrentDiagLayer(OmxDiagLayerPtr(shared.object()));
    f->toggleEliminationOfData(OmxDiagLayerPtr(shared.object()), service.object(), orvadb::kLayerStateInherited);
    EXPECT_EQ(entries(toBase), "");
}

TEST_F(Elimination, HideDiagLayerContainersTwiceReturnsAndReselects) {
    CExpertViewFrame* f = evFrame();
    const bool before = f->getHideDLCs();
    manager->setDescriptionObject(variant.object());
    for (int i = 0; i < 2; ++i) {
        command(f, 33316);
        pump();
        EXPECT_EQ(f->getHideDLCs(), i == 0 ? !before : before);
        EXPECT_EQ(f->locationTree()->hideDLCs, f->getHideDLCs());
        const CItemInfo* selected = f->locationTree()->getSelectedRecord();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->object, variant.object());
    }
    // Never written to the profile.
    EXPECT_EQ(getHideDLCs() != 0, before);
}

}  // namespace
}  // namespace evtest

namespace evtest {
namespace {

// The real file: an ECU variant's inherited service eliminated and brought back, and one the
// file eliminates already brought back and eliminated again.
TEST_F(ExpertView, SomersaultServicesAreEliminatedAndBroughtBack) {
    const std::filesystem::path dir = kelmot::test::testdataDir();
    const std::filesystem::path pdx = dir.empty() ? dir : dir / "odxtools/somersault.pdx";
    if (pdx.empty() || !std::filesystem::exists(pdx)) GTEST_SKIP() << "odxtools/somersault.pdx is not in the test data";
    openDocument();
    ASSERT_NE(importPDXToDatabase(manager->getDatabase(), orvadb::fromUtf8(pdx.string()).c_str(), nullptr), kPdxImportFailed);
    manager->getDatabase()->commit(true);
    CExpertViewFrame* f = evFrame();
    f->locationTree()->clearTree(true);
    f->locationTree()->buildRootItems();
    f->locationTree()->onDatabaseOpened();
    pump();
    // An ECU variant with an inherited and an eliminated service.
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    OmxEcuVariantPtr ecu;
    ODBObjectPtr inherited, eliminated;
    for (uint32_t c = 0; c < root->getDiagLayerContainersCount() && !(inherited && eliminated); ++c) {
        OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(c);
        for (uint32_t v = 0; v < container->getEcuVariantsCount() && !(inherited && eliminated); ++v) {
            ecu = container->getEcuVariants(v);
            inherited = eliminated = nullptr;
            for (auto& [element, state] : orvadb::getAvailableElementStates(ecu.object(), "DIAG-COMMS")) {
                if (element->getClassId() != 14 || OmxDiagCommPtr(element.get())->getIsMandatory()) continue;
                if (!inherited && (state == orvadb::kLayerStateInherited || state == orvadb::kLayerStateInheritedIndirect))
                    inherited = element;
                if (!eliminated && state == orvadb::kLayerStateEliminated) eliminated = element;
            }
        }
    }
    ASSERT_TRUE(ecu && inherited && eliminated) << "no ECU variant with inherited and eliminated services";
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(ecu->getPath()), false));
    pump();
    for (ODBObject* element : {inherited.get(), eliminated.get()}) {
        const int before = orvadb::getLayerState(element, ecu.object());
        for (int round = 0; round < 2; ++round) {
            HTREEITEM item = f->itemTree()->findItemByObjectId(element->getId());
            ASSERT_NE(item, nullptr) << u8(CString(element->getShortName()));
            f->itemTree()->GetTreeCtrl().SelectItem(item);
            pump();
            ASSERT_EQ(commandState(f, 32785), 1) << u8(CString(element->getShortName()));
            command(f, 32785);
            const int now = orvadb::getLayerState(element, ecu.object());
            EXPECT_EQ(now == orvadb::kLayerStateEliminated, (before == orvadb::kLayerStateEliminated) == (round == 1))
                << u8(CString(element->getShortName())) << " round " << round;
        }
        EXPECT_EQ(orvadb::getLayerState(element, ecu.object()), before);
    }
}

}  // namespace
}  // namespace evtest

namespace evtest {
namespace {

// Hide Diag Layer Containers, on and off again, with the Category Navigator's selection on a
// container, one of its folders, a layer and a folder outside: the open nodes stay open where
// they still stand, a selection gone with the containers passes to the layer folder, and the
// Data Navigator shows what a fresh choice of the selected node shows.
TEST_F(Elimination, HideDiagLayerContainersKeepsThePlaceInBothNavigators) {
    CExpertViewFrame* f = evFrame();
    CLocationTree* locations = f->locationTree();
    CTreeCtrl& tree = locations->GetTreeCtrl();
    const bool before = f->getHideDLCs();
    ASSERT_FALSE(before);
    auto folderOf = [&](const char16_t* caption) {
        return [&tree, caption, locations] {
            return locations->itemOfCaptions({CString(u"ODX"), CString(u"Diagnostic Layer Containers"), CString(u"C"), CString(caption)});
        };
    };
    const struct Row {
        const char* what;
        std::function<HTREEITEM()> node;
        const char* hidden;   // the node selected with the containers hidden
        const char* shown;    // and shown again
    } rows[] = {
        {"the container", [&] { return locations->findItemByObject(container.object(), nullptr); }, "Diagnostic Layers",
         "Diagnostic Layer Containers"},
        {"the container's base variant folder", folderOf(u"ECU BaseVariants"), "Diagnostic Layers", "Diagnostic Layer Containers"},
        {"a base variant", [&] { return locations->findItemByObject(base.object(), nullptr); }, "B", "B"},
        {"the flash folder", [&] { return locations->itemOfCaptions({CString(u"ODX"), CString(u"Flash")}); }, "Flash", "Flash"},
    };
    auto selectedCaption = [&] {
        HTREEITEM item = tree.GetSelectedItem();
        return item ? u8(tree.GetItemText(item)) : std::string("(none)");
    };
    // What the Data Navigator shows; an empty tree shows nothing, greyed or not.
    auto data = [&] {
        const std::string shown = kelmot::test::treeShown(*f->itemTree());
        return shown == "(disabled)\n" ? std::string() : shown;
    };
    // What it shows for the selected node chosen again.
    auto freshData = [&] {
        HTREEITEM item = tree.GetSelectedItem();
        tree.SelectItem(locations->itemOfCaptions({CString(u"PDX")}));
        pump();
        tree.SelectItem(item);
        pump();
        return data();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HTREEITEM node = row.node();
        ASSERT_NE(node, nullptr);
        tree.SelectItem(node);
        pump();
        for (const char* expected : {row.hidden, row.shown}) {
            command(f, 33316);
            pump();
            EXPECT_EQ(selectedCaption(), expected) << kelmot::test::treeShown(*locations);
            EXPECT_TRUE(tree.GetItemState(locations->itemOfCaptions({CString(u"ODX")}), TVIS_EXPANDED) & TVIS_EXPANDED);
            const std::string shown = data();
            EXPECT_EQ(shown, freshData());
        }
        EXPECT_EQ(f->getHideDLCs(), before);
    }
}

}  // namespace
}  // namespace evtest
