// The document's speed against the object database below it: the open road of a database of
// about 1,000,000 objects and a bare open of it, a save after 100 changes and a bare incremental
// write, the user-interface thread while a job runs, and Delete data in a layer of 10,000
// services with 50 views registered. One line per figure, with its bar.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <thread>

#include "bench/orvadb/model_generator.h"
#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "document/DocumentJobs.h"
#include "document/KelEdiXDoc.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/orvadb.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
// Counts processor time of the calling thread alone. A thread that sleeps or blocks adds almost
// nothing, while one that polls in a loop shows up. 1 s and 500,000,000 ns give 1500 ms.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
// Goes into the printed line and nowhere else; the exit code does not depend on it.
const char* verdict(bool ok) { return ok ? "within the bar" : "OVER THE BAR"; }
CString cs(const std::filesystem::path& p) { return CString::FromUtf8(p.string()); }

// A document as the framework keeps one, never deleted by its own close.
std::unique_ptr<CKelEdiXDoc> newDocument() {
    auto doc = std::make_unique<CKelEdiXDoc>();
    // The unique_ptr is the owner. If the document also deleted itself on closing, it would be
    // freed twice.
    doc->m_bAutoDelete = FALSE;
    return doc;
}

// --small: the smoke size CTest runs (a tenth of the objects, a shorter job).
bool gSmall = false;

// Writes a generated database to disk, opens it once bare and once through a document, then times
// saves through that document against bare writes of the same database. A failed open ends the
// function, since the later figures need the open document.
void openRoadAndSave(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "Large.qyd";
    size_t objects = 0;
    {
        ODB* db = createKelmotDb(nullptr);
        db->setUndoRecording(false);
        orvadbbench::Gen g{db};
        orvadbbench::build(g, gSmall ? 100000 : 1000000);
        // The count reported by the generator is what gets printed, not the number asked for.
        objects = g.objects;
        db->getRoot()->setOdxVersion(u"2.2.0");
        db->write(MString(cs(file).GetString()).c_str());
        db->release();
    }
    auto t0 = Clock::now();
    ODB* bare = openKelmotDb(MString(cs(file).GetString()).c_str(), false);
    const double tBare = ms(t0);
    if (!bare) {
        std::printf("bare open FAILED\n");
        return;
    }
    // Released before the document opens the same file, so the two opens do not overlap.
    bare->release();
    auto doc = newDocument();
    t0 = Clock::now();
    const bool opened = doc->OnOpenDocument(cs(file));
    const double tRoad = ms(t0);
    // With a bare open of 2000 ms, a road of 5000 ms gives 2.50x and is still within the bar.
    std::printf("open road of %zu objects: %.0f ms; bare openKelmotDb: %.0f ms; %.2fx (bar 2.5x: %s)%s\n", objects,
                tRoad, tBare, tRoad / tBare, verdict(tRoad <= 2.5 * tBare), opened ? "" : " FAILED");
    if (!opened) return;
    // FALSE keeps the file out of the recent file list. The path set here is the one the save
    // rounds read back with GetPathName.
    doc->SetPathName(cs(file), FALSE);

    // 100 services changed through the document's database, then its save; the same again
    // with the bare write.
    ODB* db = doc->getDbManager()->getDatabase();
    OmxDiagLayerContainerPtr container = db->getRoot()->getDiagLayerContainers(0);
    OmxDiagLayerPtr layer(container->getBaseVariants(0).object());
    // Touches services 0, 10, up to 990, so the layer needs at least 991 of them. It does not
    // commit; that is left to the caller.
    auto change = [&](const char16_t* text) {
        for (uint32_t i = 0; i < 100; ++i) OmxDiagLayerPtr(layer)->getDiagComms(i * 10)->setSemantic(text);
    };
    // Single writes of a few milliseconds vary by as much as the bar: take the median of rounds
    // that alternate the two.
    constexpr int kRounds = 7;
    std::vector<double> saves, writes;
    BOOL saved = TRUE;
    bool written = true;
    for (int round = 0; round < kRounds; ++round) {
        // The letter moves from a to g over the seven rounds and the two sides use different
        // words, so no round writes a value that is already there.
        change((u"save " + std::u16string(1, char16_t(u'a' + round))).c_str());
        t0 = Clock::now();
        // The call stands left of the &&, so the save still runs after an earlier failure, and one
        // failure stays remembered to the end.
        saved = doc->OnSaveDocument(doc->GetPathName()) && saved;
        saves.push_back(ms(t0));
        change((u"write " + std::u16string(1, char16_t(u'a' + round))).c_str());
        // Committed before the clock starts, so the bare figure is the write alone. The save side
        // has no commit of its own here, and what the document does about pending changes counts
        // as part of the save.
        db->commit(true);
        t0 = Clock::now();
        written = db->write() && written;
        writes.push_back(ms(t0));
    }
    // Seven rounds give index 3, the true middle. The list must not be empty.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double tSave = median(saves);
    const double tWrite = median(writes);
    std::printf("save after 100 changes (median of 7): %.1f ms; bare incremental write: %.1f ms; %.2fx (bar 1.2x: %s)%s\n", tSave,
                tWrite, tSave / tWrite, verdict(tSave <= 1.2 * tWrite), saved && written ? "" : " FAILED");
    // The handles point into the database, so they are let go before it is closed. The change
    // lambda uses layer by reference and must not be called from here on.
    layer = nullptr;
    container = nullptr;
    doc->closeDatabase(true, false);
}

// Sleeps instead of computing, so the processor time measured on the waiting thread is the cost of
// the waiting itself.
unsigned sleepingJob(void*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(gSmall ? 500 : 2000));
    return 0;
}

// The timer can fire only if runInWorkerThread keeps handling events on this thread while the job
// runs. The gaps between its ticks therefore show how long the user interface would have stood
// still.
void workerWait(const std::filesystem::path& dir) {
    auto doc = newDocument();
    QTimer timer;
    // Qt's default coarse timers may shift their timeouts, which would blur gaps of a few
    // milliseconds.
    timer.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    // A last of -1 means no tick yet, so the wait before the first tick is not taken for a gap.
    // With fewer than two ticks, longest stays 0.
    qint64 last = -1, longest = 0;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0) longest = std::max(longest, now - last);
        last = now;
        ++ticks;
    });
    // Has to start before the timer, because the handler reads it.
    clock.start();
    timer.start(5);
    const double cpu0 = threadCpuMs();
    auto t0 = Clock::now();
    runInWorkerThread(doc.get(), sleepingJob);
    const double wall = ms(t0), cpu = threadCpuMs() - cpu0;
    timer.stop();
    // 40 ms of processor time in a job of 2000 ms is a share of 2%. The gap is turned from
    // nanoseconds into milliseconds.
    const double share = 100 * cpu / wall, gap = longest / 1e6;
    std::printf("job of %s: user-interface thread %.1f ms CPU (%.2f%% of a core, bar 5%%: %s); longest gap between "
                "%d timer events %.1f ms (bar 20 ms: %s)\n",
                gSmall ? "0.5 s" : "2 s", cpu, share, verdict(share < 5), ticks, gap, verdict(gap < 20));
    (void)dir;
}

// Does next to nothing per event, so 50 of them load the delete with the cost of notifying views,
// not of redrawing them.
struct QuietView : DbView {
    int events = 0;
    void onObjectDeleted(ODBObject*) override { ++events; }
    void onLocationChanged(ODBObject*) override { ++events; }
};

// Keeps its 10,000 services in the small run too. The file is built, written and released first,
// so that the document loads it from disk as it would a user's file.
void deleteInLargeLayer(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "Services.qyd";
    {
        // Created with its path, which is why the write below needs none.
        ODB* db = createKelmotDb(MString(cs(file).GetString()).c_str());
        db->setUndoRecording(false);
        OmxKelmotDbPtr root = db->getRoot();
        root->setOdxVersion(u"2.2.0");
        OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
        container->setShortName(u"C");
        OmxDiagLayerPtr layer(container->appendBaseVariants().object());
        layer->setShortName(u"BV");
        for (int i = 0; i < 10000; ++i)
            layer->appendDiagComms(eOmxClass_DiagService)->setShortName(CString::FromUtf8("Service_" + std::to_string(i)).GetString());
        db->write();
        layer = nullptr;
        container = nullptr;
        root = nullptr;
        db->release();
    }
    auto doc = newDocument();
    if (!doc->OnOpenDocument(cs(file))) {
        std::printf("delete: open FAILED\n");
        return;
    }
    doc->SetPathName(cs(file), FALSE);
    DbManager* m = doc->getDbManager();
    // The manager is given raw pointers. Holding each view by unique_ptr keeps its address fixed
    // when the vector grows.
    std::vector<std::unique_ptr<QuietView>> views;
    for (int i = 0; i < 50; ++i) {
        views.push_back(std::make_unique<QuietView>());
        m->registerView(views.back().get());
    }
    OmxDiagLayerPtr layer(m->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0).object());
    m->setCurrentLocation(layer.object());
    // OnDeleteData takes no argument and works on the selection, so location and selection are set
    // before the clock starts. Service 5000 lies in the middle of the list.
    m->selectElement(layer->getDiagComms(5000).object());
    auto t0 = Clock::now();
    doc->OnDeleteData();
    const double t = ms(t0);
    std::printf("delete of a service in a layer of 10,000 services, 50 views: %.2f ms (bar 20 ms: %s)%s\n", t,
                verdict(t < 20), layer->getDiagCommsCount() == 9999 ? "" : " FAILED");
    // Unregistered while they still exist; the views are destroyed before the document, and the
    // manager would otherwise keep pointers to freed ones.
    for (auto& v : views) m->unregisterView(v.get());
    layer = nullptr;
    doc->closeDatabase(true, false);
}

}  // namespace

int main(int argc, char** argv) {
    gSmall = argc > 1 && std::string_view(argv[1]) == "--small";
    // Deletes its directory when it goes out of scope. Being declared before the application
    // objects, it outlives them and the files they use.
    QTemporaryDir dir;
    const std::filesystem::path root(dir.path().toStdString());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KELMOT_REGISTRY_DIR", (root / "registry").c_str(), 1);
    ::setenv("BRAMKIT_CONFIG_PATH", (root / "config").c_str(), 1);
    ::setenv("TEMP", root.c_str(), 1);
    std::filesystem::create_directories(root / "config");
    // Built only after the environment is set, since Qt picks its platform plugin from it during
    // construction.
    QApplication qapp(argc, argv);
    CWinApp app(u"JQV Kelmot");
    // Nobody is there to answer a prompt, and a visible one would halt the run or end up in a
    // figure.
    AfxSetPromptMode(AfxPromptMode::Hidden);
    openRoadAndSave(root);
    workerWait(root);
    deleteInLargeLayer(root);
    return 0;
}
