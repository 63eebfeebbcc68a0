// The ECU view over a generated ECU (a base variant and 20 ECU variants, 2,000 services over 100
// functional classes, 500 DTC-DOPs, 500 descriptions with 2,000 environment data, 300 tables in
// 10 semantics): the tree's clear and build, one change notification, an inserted service, the
// rebuild in place, the whole-ECU search and the fallback page. "--small" builds a tenth.
#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "ecuview/EcuSearch.h"
#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewPages.h"
#include "ecuview/EcuViewTreeView.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace {

using Clock = std::chrono::steady_clock;
// Uses the steady clock, so a change of the system time during a run cannot distort a figure.
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
const char* verdict(double ms, double bar) { return ms <= bar ? "within the bar" : "OVER THE BAR"; }
// The number is not padded: name("S_", 7) gives S_7. The search below depends on this form.
MString name(const char* prefix, int i) { return orvadb::fromUtf8(prefix + std::to_string(i)); }

// A splitter of one row and two columns, with the tree on the left and the page host on the right.
// Both pointers are set only once Create has run OnCreateClient to its end; a pane that cannot be
// created fails the whole frame.
class Panes : public CFrameWnd {
public:
    CSplitterWnd splitter;
    CEcuViewTreeView* tree = nullptr;
    CECUViewEmptyDlg* host = nullptr;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) override {
        if (!splitter.CreateStatic(this, 1, 2)) return FALSE;
        if (!splitter.CreateView(0, 0, RUNTIME_CLASS(CEcuViewTreeView), CSize(250, 400), ctx)) return FALSE;
        if (!splitter.CreateView(0, 1, RUNTIME_CLASS(CECUViewEmptyDlg), CSize(400, 400), ctx)) return FALSE;
        // GetPane returns a plain window; the casts hold because the two CreateView calls above
        // fixed the class of each pane.
        tree = static_cast<CEcuViewTreeView*>(splitter.GetPane(0, 0));
        host = static_cast<CECUViewEmptyDlg*>(splitter.GetPane(0, 1));
        return TRUE;
    }
};

// Divides each count by scale except the 20 ECU variants, which stay the same in a small run.
// Nothing is committed here; that is left to the caller.
OmxBaseVariantPtr generate(OmxKelmotDbPtr root, int scale) {
    OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
    container->setShortName(u"DLC");
    OmxBaseVariantPtr base = container->appendBaseVariants();
    base->setShortName(u"BV");
    std::vector<OmxFunctClassPtr> classes;
    for (int i = 0; i < 100 / scale; ++i) {
        classes.push_back(base->appendFunctClasss());
        classes.back()->setShortName(name("FC_", i));
    }
    for (int i = 0; i < 2000 / scale; ++i) {
        OmxDiagServicePtr s(static_cast<OmxDiagService*>(static_cast<OmxDiagLayer*>(base.get())->appendDiagComms(eOmxClass_DiagService).get()));
        s->setShortName(name("S_", i));
        // Deals the services out in turn: with 100 classes, service 100 is back at class 0. Each
        // class gets 20 services at either scale (2000 / 100 or 200 / 10).
        s->addFunctClassRefs(classes[static_cast<size_t>(i) % classes.size()].get());
    }
    OmxDiagDataDictionarySpecPtr dd = base->getOrCreateDiagDataDictionarySpec();
    for (int i = 0; i < 500 / scale; ++i) dd->appendDtcDops()->setShortName(name("DTCS_", i));
    for (int i = 0; i < 500 / scale; ++i) {
        OmxEnvDataDescPtr desc = dd->appendEnvDataDescs();
        desc->setShortName(name("EDD_", i));
        // i * 4 + k keeps the names unique across descriptions: description 3 owns ED_12 to ED_15.
        for (int k = 0; k < 4; ++k) desc->getOrCreateEnvDatas()->appendEnvDatas()->setShortName(name("ED_", i * 4 + k));
    }
    for (int i = 0; i < 300 / scale; ++i) {
        OmxTablePtr t = dd->appendTables();
        t->setShortName(name(i % 2 ? "T_22_" : "T_2E_", i));
        // Ten semantics share the tables evenly, 30 each in a full run and 3 in a small one. Since
        // i % 2 picks the name prefix, one semantic holds one prefix only: table 7 is T_22_7 in
        // SEM_7.
        t->setSemantic(name("SEM_", i % 10).c_str());
    }
    for (int i = 0; i < 20; ++i) {
        OmxEcuVariantPtr v = container->appendEcuVariants();
        v->setShortName(name("EV_", i));
        // Makes each ECU variant a child of the one base variant.
        v->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(base.get());
    }
    return base;
}

}  // namespace

int main(int argc, char** argv) {
    const bool small = argc > 1 && std::strcmp(argv[1], "--small") == 0;
    const int scale = small ? 10 : 1;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Declared ahead of the application and the database manager, so it is destroyed after them
    // and removes the folder when nothing uses the database or registry files any more.
    QTemporaryDir dir;
    ::setenv("KELMOT_REGISTRY_DIR", dir.filePath("registry").toUtf8().constData(), 1);
    QApplication qapp(argc, argv);
    AfxSetPromptMode(AfxPromptMode::Hidden);
    DbManager manager(nullptr);
    if (!manager.openDatabase(CString::FromUtf8(dir.filePath("ecu.qyd").toStdString()), false)) {
        std::fprintf(stderr, "no database\n");
        return 1;
    }
    ODB* db = manager.getDatabase();
    // Generates without undo records. Recording is switched on again only after the commit, so the
    // timed edits below run with undo while the fixture leaves none behind.
    db->setUndoRecording(false);
    OmxBaseVariantPtr base = generate(manager.getDatabaseRoot(), scale);
    db->commit(true);
    db->setUndoRecording(true);
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(base.get()));
    auto* panes = new Panes;
    panes->Create(nullptr, u"ECU-View", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700));
    panes->tree->setDbManager(&manager);
    panes->host->setDbManager(&manager);
    panes->tree->initTreeStyleAndImages();
    std::printf("ecuview_tree_bench%s: 2000/%d services, 20 ECU variants\n", small ? " (small)" : "", scale);

    // One figure covers all three calls: clearing, the root items, and the content built after
    // them.
    Clock::time_point t0 = Clock::now();
    panes->tree->clearTree(true);
    panes->tree->buildEcuRootItems(base.get());
    panes->tree->buildTree(base.get());
    double ms = msSince(t0);
    std::printf("clearTree + build: %.1f ms (%u items; bar 500 ms: %s)\n", ms, panes->tree->GetTreeCtrl().GetCount(),
                verdict(ms, 500));

    // Fetched before the clock starts. The static_cast holds because generate appends nothing but
    // diagnostic services to this list; element 0 is the service named S_0.
    OmxDiagServicePtr first(static_cast<OmxDiagService*>(base->getDiagComms(0).get()));
    t0 = Clock::now();
    first->setShortName(u"S_RENAMED");
    // The commit belongs to the measured time, so the figure covers the edit and whatever the
    // commit sets off.
    db->commit(true);
    ms = msSince(t0);
    std::printf("a change notification: %.2f ms (bar 2 ms: %s)\n", ms, verdict(ms, 2));

    t0 = Clock::now();
    OmxDiagServicePtr added(static_cast<OmxDiagService*>(static_cast<OmxDiagLayer*>(base.get())->appendDiagComms(eOmxClass_DiagService).get()));
    added->setShortName(u"S_ADDED");
    added->addFunctClassRefs(base->getFunctClasss(0).get());
    db->commit(true);
    // Announced only after the commit, when the service already has its name and its functional
    // class and can be placed in the tree.
    manager.objectInserted(added.get());
    ms = msSince(t0);
    std::printf("an inserted service: %.2f ms (bar 20 ms: %s)\n", ms, verdict(ms, 20));

    t0 = Clock::now();
    // Runs on the changed data: one service renamed and one added, so 2,001 services in a full
    // run.
    panes->tree->rebuildKeepingPlace();
    ms = msSince(t0);
    std::printf("rebuildKeepingPlace: %.1f ms (bar 600 ms: %s)\n", ms, verdict(ms, 600));

    size_t lines = 0;
    // Counts the lines and drops their text, so the figure holds the search and not the cost of
    // output. It refers to the local counter and must not outlive it.
    const SearchLineSink sink = [&lines](const CString&) { ++lines; };
    t0 = Clock::now();
    // S_1 begins 1,111 of the 2,000 service names (1 + 10 + 100 + 1,000) and 111 of the 200 in a
    // small run, so the search has plenty of hits to report.
    const SearchTextMatcher matcher(u"S_1", false, false);
    searchEcuObjects(sink, base.get(), matcher);
    // The search takes one layer per call, so the variants follow the base variant. Their list
    // comes from the tree, which therefore has to be built first.
    for (size_t i = 0; i < panes->tree->getEcuVariantCount(); ++i)
        searchEcuObjects(sink, panes->tree->getEcuVariantAt(static_cast<int>(i)).get(), matcher);
    ms = msSince(t0);
    std::printf("whole-ECU search: %.1f ms (%zu lines; bar 1 s: %s)\n", ms, lines, verdict(ms, 1000));

    CItemInfo record(OmxDiagServicePtr(base->getDiagComms(1).get()).get());
    record.flags = CItemInfo::kWizard;
    // Takes away the page registered for services before the clock starts, which leaves ShowPage
    // only the fallback page for this record.
    unregisterEcuViewPage("CEcuViewDiagServiceDialog");
    t0 = Clock::now();
    panes->host->ShowPage(&record);
    ms = msSince(t0);
    std::printf("ShowPage of the fallback page: %.2f ms (bar 30 ms: %s)\n", ms, verdict(ms, 30));
    // Takes things down from the outside in: the page, the window, the handles, then the database.
    // The handles are locals of main and would otherwise outlive closeDatabase.
    panes->host->ShowPage(nullptr);
    panes->DestroyWindow();
    first = nullptr;
    added = nullptr;
    base = nullptr;
    manager.closeDatabase(true, false);
    return 0;
}
