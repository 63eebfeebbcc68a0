// The navigators over a generated database: a base variant with 20,000 own services, requests,
// responses and DOPs (NAV_BENCH_PER_KIND of each kind, 5,000 by default), 20 ECU variants inheriting
// from it, and 2,000 layers in containers. Last, the property pane showing one DOP's page, then
// another's, again and again (NAV_BENCH_PAGE_CYCLES times, 1,000 by default): the resident memory
// after 10 against after all.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "bench/refselect/resident_memory.h"
#include "dialogs/dataobjects/DataObjectPages.h"
#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "navigators/EmptyDialog.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "navigators/PropertyPages.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace {

// Host for the two trees and the property pane. It is both the window and the CChildFrame through
// which the manager asks for the trees. The outer splitter has one row and two columns, and its
// left cell holds a second splitter with the two trees one above the other.
class Frame : public CFrameWnd, public CChildFrame {
public:
    CSplitterWnd outer, navigators;
    CLocationTree* locations = nullptr;
    CItemTree* items = nullptr;
    CEmptyDialog* pane = nullptr;
    // Called while the frame window is being created, so the three view pointers stay null until
    // Create has run.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override {
        outer.CreateStatic(this, 1, 2);
        // The inner splitter takes the child id of the outer splitter's cell (0, 0), because a
        // splitter finds its panes by id.
        navigators.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 0));
        navigators.CreateView(0, 0, RUNTIME_CLASS(CLocationTree), CSize(250, 200), ctx);
        navigators.CreateView(1, 0, RUNTIME_CLASS(CItemTree), CSize(250, 300), ctx);
        outer.CreateView(0, 1, RUNTIME_CLASS(CEmptyDialog), CSize(500, 500), ctx);
        outer.PlacePane(&navigators, 0, 0);
        // The static casts are unchecked. They hold because the same cells were filled just above
        // with exactly these classes, so a changed CreateView needs its cast changed as well.
        locations = static_cast<CLocationTree*>(navigators.GetPane(0, 0));
        items = static_cast<CItemTree*>(navigators.GetPane(1, 0));
        pane = static_cast<CEmptyDialog*>(outer.GetPane(0, 1));
        return TRUE;
    }
    ItemTreeOps* getItemTree() override { return items; }
    LocationTreeOps* getLocationTree() override { return locations; }
    bool selectInPropertyPage(const CString&) override { return false; }
    void bringToFront() override {}
};

struct Editor : DbView {};
struct Page : CDialog, DbView {
    std::vector<std::unique_ptr<Editor>> editors;
    explicit Page(DbManager* m) {
        for (int i = 0; i < 50; ++i) {
            editors.push_back(std::make_unique<Editor>());
            editors.back()->setDbManager(m);
        }
        setDbManager(m);
    }
    // The window is destroyed in the destructor's body, while the object is still a Page and its
    // editors are still alive.
    ~Page() override { DestroyWindow(); }
};

AFX_RESOURCES(navigators_bench_pages) {
    AfxRegisterDialogTemplate({153, u"", 0, 0, 200, 100, DS_SETFONT | WS_CHILD, 0, nullptr, 8, nullptr, 0});
}

double ms(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The file name is fixed, so a file left by an interrupted run is deleted first. Otherwise its
    // content would be counted in the figures.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kelmot_navigators_bench.qyd";
    std::filesystem::remove(file);
    DbManager manager(nullptr);
    if (!manager.openDatabase(CString(file.string().c_str()), false)) return 1;
    ODB* db = manager.getDatabase();
    // Recording is not switched on again, so the insert and delete figures below are taken without
    // it as well.
    db->setUndoRecording(false);
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
    container->setShortName(u"HIERARCHY");
    OmxBaseVariantPtr base = container->appendBaseVariants();
    base->setShortName(u"BASE");
    base->setOdxId(u"BASE.id");
    OmxDiagDataDictionarySpecPtr dictionary = base->getOrCreateDiagDataDictionarySpec();
    // The default of 5,000 for each of four kinds gives the 20,000 elements. The memory part at
    // the end takes DOPs 0 and 1, so at least two are needed.
    const int perKind = std::getenv("NAV_BENCH_PER_KIND") ? std::atoi(std::getenv("NAV_BENCH_PER_KIND")) : 5000;
    for (int i = 0; i < perKind; ++i) {
        const MString n = u"E" + orvadb::fromUtf8(std::to_string(i));
        OmxRequestPtr rq = base->appendRequests();
        rq->setShortName(u"RQ_" + n);
        rq->setOdxId(u"RQ_" + n);
        OmxParamPtr sid = rq->appendParams(72);
        sid->setSemantic(u"SERVICE-ID");
        sid->setCodedValue(u"34");
        base->appendPosResponses()->setShortName(u"PR_" + n);
        dictionary->appendDataObjectProps()->setShortName(u"DOP_" + n);
        // The collection holds more than one class of element, so the class is passed in, and the
        // cast is right only for that class.
        auto* s = static_cast<OmxDiagService*>(base->appendDiagComms(eOmxClass_DiagService).get());
        s->setShortName(u"DS_" + n);
        // The request made in the same round is the target, so DS_E7 refers to RQ_E7.
        s->setRequestRefTarget(rq.get());
    }
    std::vector<OmxEcuVariantPtr> variants;
    for (int v = 0; v < 20; ++v) {
        OmxEcuVariantPtr ev = container->appendEcuVariants();
        ev->setShortName(u"EV_" + orvadb::fromUtf8(std::to_string(v)));
        // This reference makes the variant inherit from the base, which is why its navigator fill
        // covers thousands of nodes despite 20 services of its own.
        ev->appendParentRefs()->setTargetTarget(base.get());
        for (int i = 0; i < 20; ++i)
            static_cast<OmxDiagService*>(ev->appendDiagComms(eOmxClass_DiagService).get())->setShortName(u"OWN_" + orvadb::fromUtf8(std::to_string(i)));
        variants.push_back(ev);
    }
    for (int c = 0; c < 100; ++c) {
        OmxDiagLayerContainerPtr more = root->appendDiagLayerContainers();
        more->setShortName(u"DLC_" + orvadb::fromUtf8(std::to_string(c)));
        // 100 containers of 20 layers give the 2,000 layers; odd l makes an ECU variant, even l a
        // base variant. The cast gives both branches of the conditional one common type.
        for (int l = 0; l < 20; ++l)
            (l % 2 ? static_cast<ODBObject*>(more->appendEcuVariants().get()) : more->appendBaseVariants().get())
                ->setShortName(u"L_" + orvadb::fromUtf8(std::to_string(l)));
    }
    // The build is committed before a view is given the manager, so its cost stays out of the
    // navigator figures.
    db->commit(true);

    // In MFC a frame window deletes its own object once the window is destroyed, so it lives on
    // the heap and DestroyWindow at the end releases it.
    auto* frame = new Frame;
    frame->Create(nullptr, u"bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600));
    frame->locations->setDbManager(&manager);
    frame->items->setDbManager(&manager);
    frame->pane->setDbManager(&manager);
    // From here on the manager can reach both trees through getItemTree and getLocationTree.
    manager.setNavigatorFrame(frame);
    frame->locations->GetTreeCtrl().SetImageList(getElementImageList(), TVSIL_NORMAL);
    frame->items->initTreeStyleAndImages();
    frame->ShowWindow(SW_SHOW);
    registerPropertyPage("CDiagServiceDialog", [&](const PropertyPageArgs& a) { return new Page(a.manager); });

    const double locationFill = ms([&] {
        frame->locations->clearTree();
        frame->locations->buildRootItems();
        frame->locations->onDatabaseOpened();
    });
    OmxEcuVariantPtr ev = variants.front();
    // Selecting the layer in the location tree is what fills the item tree, so this one call times
    // both.
    const double itemFill = ms([&] { frame->locations->selectByPath(CString(ev->getPath()), false); });
    // Taken before the insert and the delete, which would change the count that is printed beside
    // the fill time.
    const size_t nodes = frame->items->objectToItem.size();
    // Appending and naming are timed together, so the figure covers both changes to the layer that
    // is selected now.
    const double insert = ms([&] { static_cast<OmxDiagService*>(ev->appendDiagComms(eOmxClass_DiagService).get())->setShortName(u"NEW"); });
    ODBObject* victim = static_cast<OmxDiagLayer*>(ev.get())->getDiagComms(0).get();
    const double remove = ms([&] { ev->removeDiagComms(victim); });
    // Index 0 is read again because the former first service has just been removed.
    ODBObject* service = static_cast<OmxDiagLayer*>(ev.get())->getDiagComms(0).get();
    // The first selection is not timed, which keeps the one-off cost of bringing up the page out
    // of the figure for the second.
    manager.selectElement(service, true);
    const double pageSwitch = ms([&] { manager.selectElement(service, true); });

    std::printf("Category Navigator fill (2,000 layers): %.1f ms (bar: under 300 ms)\n", locationFill);
    std::printf("Data Navigator fill of an ECU variant (%zu nodes, own and inherited): %.1f ms (bar: under 1000 ms)\n",
                nodes, itemFill);
    std::printf("insert notification in that layer, with its refill: %.1f ms\n", insert);
    std::printf("delete notification: %.1f ms (bar: under 20 ms)\n", remove);
    std::printf("onElementSelected with a page of 50 registered editors: %.1f ms (bar: under 50 ms)\n", pageSwitch);

    registerDataObjectPages();
    ODBObject* dopA = dictionary->getDataObjectProps(0).get();
    ODBObject* dopB = dictionary->getDataObjectProps(1).get();
    // One cycle shows two different DOPs, so the pane has to change its content twice and cannot
    // stay on the element it already shows.
    kelmot::bench::printResidentGrowth("property pane: the page of DOP A, then of DOP B, shown",
                                       kelmot::bench::cyclesFrom("NAV_BENCH_PAGE_CYCLES"), [&] {
        manager.selectElement(dopA, true);
        manager.selectElement(dopB, true);
        // No event loop runs here, so objects released with deleteLater would wait and look like
        // memory growth. Delivering those events in each cycle frees them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    // Without a page on show the memory figure says nothing about the pages, so the run ends with
    // an error code.
    if (!frame->pane->getCurrentDialog()) {
        std::printf("the property pane showed no DOP page\n");
        return 1;
    }
    // The order matters: the views go first, then the database they show, and last the file it was
    // stored in.
    frame->DestroyWindow();
    manager.closeDatabase(true, false);
    std::filesystem::remove(file);
    return 0;
}
