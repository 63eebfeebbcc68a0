// The Category Navigator over a database built in the test.
#include <QtWidgets>
#include "nav_fixture.h"
#include "hub/OutputView.h"
#include "layer_model.h"
#include "dialogs/layers/LayerDialogs.h"
#include "dialogs/layers/resources/resource.h"
#include "navigators/LocationDialogs.h"
#include "navigators/resources/resource.h"

using namespace navtest;
using kelmot::test::PromptScript;

namespace {

// The outline of a navigator whose database holds nothing: two spaces of indent for each level,
// one line for each node. Tests compare it as a whole, both for a fresh tree and after the last
// container has been removed, so a changed caption or order has to be changed here too.
const char* const kFixed =
    "ODX\n"
    "  Communication Parameter Specifications\n"
    "  Communication Parameter Subsets\n"
    "  Diagnostic Layer Containers\n"
    "  ECU Configurations\n"
    "  Function Dictionaries\n"
    "  Vehicle Information Specifications\n"
    "  Flash\n"
    "  Multiple ECU Job Specifications\n"
    "PDX\n";

}  // namespace

TEST_F(Navigators, CategoryNavigatorShowsTheFixedNodesInTheirOrder) {
    opened();
    CTreeCtrl& tree = frame->locations->GetTreeCtrl();
    EXPECT_EQ(outline(tree), kFixed);
    EXPECT_TRUE(frame->locations->IsWindowEnabled());
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    // GetRootItem gives the first top-level node, so this is the record of ODX and not of PDX.
    CItemInfo* odx = frame->locations->getItemInfo(tree.GetRootItem());
    EXPECT_EQ(odx->kind, 257u);
    EXPECT_EQ(odx->flags, CItemInfo::kCategory | CItemInfo::kFolder);
    // With hidden containers the layer root has the other caption.
    frame->locations->clearTree();
    EXPECT_EQ(tree.GetCount(), 0u);
    // The flag is set while the tree is empty and before buildRootItems, because the caption of
    // the layer root depends on it when that node is made.
    frame->locations->hideDLCs = true;
    frame->locations->buildRootItems();
    // The text runs on into the next sibling, so it checks the caption and its place together.
    // "Diagnostic Layer Containers" could not match it.
    EXPECT_NE(outline(tree).find("  Diagnostic Layers\n  ECU Configurations"), std::string::npos);
}

TEST_F(Navigators, ContainersGoFirstAndLayersSortByClassThenNameWithoutCase) {
    OmxKelmotDbPtr r = root();
    // The specs are appended as A, B, C and expected as C, B, A: the newest one stands at the top.
    // The containers below follow the same rule, with DLC2 before DLC1.
    for (const char16_t* n : {u"A", u"B", u"C"}) r->appendComparamSpecs()->setShortName(n);
    OmxDiagLayerContainerPtr c1 = r->appendDiagLayerContainers();
    c1->setShortName(u"DLC1");
    c1->appendEcuVariants()->setShortName(u"ev_b");
    c1->appendBaseVariants()->setShortName(u"BV");
    c1->appendProtocols()->setShortName(u"PR");
    OmxDiagLayerContainerPtr c2 = r->appendDiagLayerContainers();
    c2->setShortName(u"DLC2");
    // The layers of this container are created in an order that differs from the one shown: ESD
    // comes second here but stands first in the tree, because shared data is the first class.
    c2->appendEcuVariants()->setShortName(u"EV_A");
    c2->appendEcuSharedDatas()->setShortName(u"ESD");
    // The same short name as a layer of DLC1, so that the flat list further down has to show two
    // nodes called ev_b and not merge them.
    c2->appendEcuVariants()->setShortName(u"ev_b");
    opened();
    CTreeCtrl& tree = frame->locations->GetTreeCtrl();
    // With "i" the outline adds each node's number after "#", so the checks cover the kind of node
    // as well as its caption.
    const std::string full = outline(tree, "i");
    EXPECT_NE(full.find("  Communication Parameter Specifications #100\n    C #507\n    B #507\n    A #507\n"), std::string::npos) << full;
    // A container shows its five class folders even when they are empty: Protocols is followed at
    // once by Functional Groups. The text ends with DLC1 to fix the order of the two containers.
    EXPECT_NE(full.find("  Diagnostic Layer Containers #100\n"
                        "    DLC2 #1108\n"
                        "      Shared Data #100\n        ESD #506\n"
                        "      Protocols #100\n      Functional Groups #100\n      ECU BaseVariants #100\n"
                        "      ECU Variants #100\n        EV_A #524\n        ev_b #524\n"
                        "    DLC1 #1108\n"), std::string::npos) << full;
    // All layers under one node: classes in their order, names without case, equal names first.
    frame->locations->clearTree();
    frame->locations->hideDLCs = true;
    frame->locations->buildRootItems();
    // This second call comes after the root nodes were rebuilt, so that the layers are listed
    // again, now under the single layer node.
    opened();
    const std::string hidden = outline(tree);
    // BV stands after PR although its name sorts before it, so the class decides first and the
    // name only within one class. The layers of both containers are mixed: EV_A from DLC2, then an
    // ev_b from each.
    EXPECT_NE(hidden.find("  Diagnostic Layers\n    ESD\n    PR\n    BV\n    EV_A\n    ev_b\n    ev_b\n"), std::string::npos) << hidden;
    EXPECT_EQ(frame->locations->getSelectedLayerContainer(), nullptr);
    // A spec created later goes first and becomes the current location.
    OmxComparamSpecPtr d = r->appendComparamSpecs();
    // The name is set after the append, when the spec already belongs to the database, so the tree
    // has to pick up the later change to show D.
    d->setShortName(u"D");
    kelmot::test::pump();
    EXPECT_NE(outline(tree).find("Communication Parameter Specifications\n    D\n    C\n"), std::string::npos) << outline(tree);
    EXPECT_EQ(manager.getCurrentComparamSpec().get(), d.get());
}

// The answer and the selected node are checked separately, since a path may be followed only part
// of the way: the call then still answers true and selects the deepest location it reached.
TEST_F(Navigators, SelectByPathFollowsTheStepsOfANavigationPath) {
    OmxKelmotDbPtr r = root();
    OmxDiagLayerContainerPtr c = r->appendDiagLayerContainers();
    c->setShortName(u"DLC");
    OmxProtocolPtr protocol = c->appendProtocols();
    protocol->setShortName(u"PR");
    OmxEcuSharedDataPtr shared = c->appendEcuSharedDatas();
    shared->setShortName(u"ESD");
    OmxDiagLayerContainerPtr odd = r->appendDiagLayerContainers();
    odd->setShortName(u"A<B>");   // a short name with the path's own characters
    opened();
    CLocationTree* tree = frame->locations;
    // The paths are taken from the objects, so the test does not repeat how a path is written for
    // them.
    const CString dlc(c->getPath()), pr(protocol->getPath()), esd(shared->getPath());
    struct Case { const char16_t* path; bool answer; ODBObject* location; };
    // The cases hold plain pointers into these strings, so the strings need names and must live as
    // long as the table. This one asks for a layer that the container lacks, and the search stops
    // at the container.
    const CString unknownLayer = dlc + CString(u"<Protocol::NONE>");
    // A service is no location of this tree, so the step below the layer is left over and the
    // protocol is selected.
    const CString deeper = pr + CString(u"<DiagService::S>");
    const Case cases[] = {
        {nullptr, false, nullptr},
        {u"no separator", false, nullptr},
        {u"<DiagLayerContainer::NONE>", false, nullptr},
        {dlc, true, c.get()},
        {unknownLayer, true, c.get()},
        {deeper, true, protocol.get()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path ? u8(CString(k.path)) : "null");
        // Location and selection are emptied before each case. Otherwise a path that selects
        // nothing would leave the previous case's node selected, and the check would see that one.
        manager.setCurrentLocation(nullptr);
        tree->GetTreeCtrl().SelectItem(nullptr);
        EXPECT_EQ(tree->selectByPath(k.path, false), k.answer);
        CItemInfo* selected = tree->getSelectedRecord();
        EXPECT_EQ(selected ? selected->object : nullptr, k.location);
    }
    // The odd name matches only where it matches exactly.
    EXPECT_TRUE(tree->selectByPath(CString(odd->getPath()), false));
    EXPECT_EQ(tree->getSelectedRecord()->object, odd.get());
    // Without the closing bracket the text names "A<B" and not "A<B>", and a name that only begins
    // like the container's is no match.
    EXPECT_FALSE(tree->selectByPath(u"<DiagLayerContainer::A<B", false));

    // With edit, the layer's own path opens its dialog: the layer dialog answers false, the
    // shared data's short-name dialog true.
    {
        // Changes made through locationDialogs outlive this block, so a copy is kept to put
        // editLayer back. Up to that line only EXPECT is used, since a failing ASSERT would leave
        // the test before it.
        const LocationDialogs saved = locationDialogs();
        installLayerDialogs();
        PromptScript script;
        CString title;
        // The script answers in place of a user: it reads the title while the dialog exists and
        // then cancels it.
        script.dialog(IDD_LOCATION_DIALOG, [&](CDialog& d) { d.GetWindowText(title); return IDCANCEL; });
        EXPECT_FALSE(tree->selectByPath(pr, true));
        locationDialogs().editLayer = saved.editLayer;
        EXPECT_EQ(u8(title), "Protocol Properties");
        ODBObject* named = nullptr;
        auto installed = locationDialogs().editSnLnDesc;
        locationDialogs().editSnLnDesc = [&](ODBObject* object, const CString& t, int, DbManager*, CWnd*) -> INT_PTR {
            named = object;
            title = t;
            return IDOK;
        };
        EXPECT_TRUE(tree->selectByPath(esd, true));
        // The installed function goes back before the block ends, because the lambda refers to
        // title and named, which end with it.
        locationDialogs().editSnLnDesc = installed;
        EXPECT_EQ(u8(title), "Change EcuSharedData");
        EXPECT_EQ(named, shared.get());
        // Editing by path also moves the location: the shared data is now the manager's current
        // layer.
        EXPECT_EQ(manager.getCurrentDiagLayer().get(), shared.get());
    }
}

// The tree is opened while the database is empty, so each node checked here comes from a change
// made afterwards and not from the first filling.
TEST_F(Navigators, CategoryNavigatorFollowsInsertsChangesAndDeletes) {
    OmxKelmotDbPtr r = root();
    opened();
    CTreeCtrl& tree = frame->locations->GetTreeCtrl();
    OmxDiagLayerContainerPtr c = r->appendDiagLayerContainers();
    c->setShortName(u"DLC");
    // The container arrives with its five class folders, and its caption follows the name that was
    // set after the append.
    EXPECT_NE(outline(tree).find("    DLC\n      Shared Data\n      Protocols\n      Functional Groups\n"
                                 "      ECU BaseVariants\n      ECU Variants\n  ECU Configurations"),
              std::string::npos) << outline(tree);
    EXPECT_EQ(manager.getCurrentDiagLayerContainer().get(), nullptr);   // a new container is not selected
    OmxBaseVariantPtr bv = c->appendBaseVariants();
    bv->setShortName(u"BV");
    EXPECT_EQ(manager.getCurrentDiagLayer().get(), bv.get());   // a new layer is
    // The rename has to show in the existing node at once, without pumping events.
    bv->setShortName(u"BV2");
    EXPECT_NE(outline(tree).find("      ECU BaseVariants\n        BV2\n"), std::string::npos);
    // Removing the container takes its whole subtree along, with the class folders and BV2, so the
    // outline is back at the fixed nodes.
    r->removeDiagLayerContainers(c.get());
    EXPECT_EQ(outline(tree), kFixed);
    // The map must lose the entries of the container and of the layer inside it, or later lookups
    // would find tree items that are gone.
    EXPECT_TRUE(frame->locations->itemByObject.empty());
    frame->locations->onDatabaseClosing();
    EXPECT_EQ(tree.GetCount(), 0u);   // the fixed nodes go too
}

// Choosing a layer whose parents run in a circle tells each cyclic parent reference once, in the
// "Consistency" channel, however many lists of the layer the Data Navigator fills through it.
TEST_F(Navigators, ALayerWithCyclicParentsTellsEachCycleOnceWhenChosen) {
    LayerModel m(root());
    m.base->appendParentRefs()->setTargetTarget(m.variant.get());   // EV -> BV -> EV
    db()->commit(true);
    COutputView output;
    manager.setOutputView(&output);
    opened();
    // Lines are queued first, so flush has to run before they can be read. A channel without a
    // list gives an empty vector.
    auto consistencyLines = [&] {
        output.flush();
        std::vector<std::string> out;
        if (COutputLineList* l = output.getChannelLines(kOutputConsistency))
            for (COutputLine* line : *l) out.push_back(u8(line->m_text));
        return out;
    };
    ASSERT_TRUE(go(m.variant.get()));
    // From EV the chain goes to BV and finds there the reference back to EV, which is the one cut.
    // Comparing the whole vector makes a repeated warning fail the test.
    EXPECT_EQ(consistencyLines(), std::vector<std::string>{"Warning: cyclic parent reference from BV to EV is ignored"});
    // The Data Navigator shows what the cut chain gives: the base variant's services.
    EXPECT_NE(frame->items->itemOfObject(m.own.get()), nullptr);
    // The channel is emptied so that the next check sees only the lines of the second choice. With
    // false it is not brought to the front.
    output.clearChannel(kOutputConsistency, false);
    ASSERT_TRUE(go(m.base.get()));
    // The same circle entered at BV is cut at its other reference, the one from EV to BV, so the
    // text differs from the first.
    EXPECT_EQ(consistencyLines(), std::vector<std::string>{"Warning: cyclic parent reference from EV to BV is ignored"});
    // The output view is a local object, so the manager must let go of it before the test ends.
    manager.setOutputView(nullptr);
}

namespace {

// Logs each location change as "[name" at its start and "]" at its end, so a nested one shows.
struct NestedLocationLog : DbView {
    // One plain change to EV gives "[EV]", while a change started inside it would give "[EV[EV]]".
    // A null or unnamed location is written as "-".
    std::string log;
    void onLocationChanging(ODBObject*, ODBObject* location) override {
        ODBObject* named = location ? location->cast(eOmxClass_NamedObject) : nullptr;
        log += "[" + (named ? u8(CString(named->getShortName().c_str())) : std::string("-"));
    }
    void onLocationSelected(ODBObject*) override { log += "]"; }
};

}  // namespace

// Two windows of one database, a page's context menu open: a key posted to the first window's
// Category Navigator moves to the next location once, and the other window's navigator follows
// without starting the change again inside it.
TEST_F(Navigators, AKeyInTheCategoryNavigatorUnderAContextMenuChangesTheLocationOnce) {
    LayerModel m(root());
    opened();
    TestExpertFrame* second = secondWindow();
    ASSERT_NE(second, nullptr);

    CTreeCtrl& tree = frame->locations->GetTreeCtrl();
    HTREEITEM variantNode = frame->locations->findItemByObject(m.variant.get(), TVI_ROOT);
    ASSERT_NE(variantNode, nullptr);
    // Once the variant's row is visible, the row above it is the one from which a single Down key
    // leads exactly to the variant.
    tree.EnsureVisible(variantNode);
    HTREEITEM above = tree.GetPrevVisibleItem(variantNode);
    ASSERT_NE(above, nullptr);
    ASSERT_TRUE(tree.SelectItem(above));
    kelmot::test::showActive(frame);
    frame->locations->SetFocus();
    kelmot::test::pump();

    NestedLocationLog changes;
    // The log is attached only after the starting row was selected, so that it holds nothing but
    // the change caused by the key.
    changes.setDbManager(&manager);
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    QWidget* treeWidget = tree.GetQWidget();
    int waited = 0;
    QTimer poll;
    // The menu's exec runs its own event loop, so the key is posted from a timer inside it. The
    // first tick posts the key; later ticks close the menu once a change is logged, or after about
    // two seconds, so a lost key fails the test instead of hanging it.
    QObject::connect(&poll, &QTimer::timeout, &menu, [&] {
        if (waited++ == 0)
            QCoreApplication::postEvent(treeWidget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        else if (!changes.log.empty() || waited > 200)
            menu.close();
    });
    poll.start(10);
    menu.exec(QPoint(100, 100));
    poll.stop();
    changes.destroyView();
    EXPECT_EQ(changes.log, "[EV]");
    EXPECT_EQ(manager.getCurrentDiagLayer().get(), m.variant.get());
    EXPECT_EQ(tree.GetSelectedItem(), variantNode);
    // Tree items belong to one tree, so the second window's selection is compared with the item
    // its own navigator holds for the variant.
    EXPECT_EQ(second->locations->GetTreeCtrl().GetSelectedItem(),
              second->locations->findItemByObject(m.variant.get(), TVI_ROOT));
    second->DestroyWindow();
    kelmot::test::pump();
}
