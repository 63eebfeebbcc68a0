// Figures of the data object pages (printed; a figure over its bar is marked "OVER"): the DOP
// page opened and closed, the MUX page over 2,000 cases opened, each by the wall clock and by
// the processor time of the user-interface thread. Pages are made as the property
// pane makes them: by the factory registered under their row's dialog name.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "dialogs/dataobjects/DataObjectPages.h"
#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "navigators/PropertyPages.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

namespace dopbench {

constexpr UINT kHostTemplate = 9520;

// Registers the template under the id that main passes to host.Create. The host is the parent
// window of the pages.
AFX_RESOURCES(dataobject_pages_bench_resources) {
    AfxRegisterDialogTemplate({kHostTemplate, u"Pages", 0, 0, 600, 520, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 8,
                               nullptr, 0});
}

void figure(const char* what, double ms, double bar) {
    std::printf("%-60s %8.1f ms  (bar %.0f ms)%s\n", what, ms, bar, ms > bar ? "  OVER" : "");
}
double elapsedMs(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }
// The thread's processor time: on a shared machine the wall clock also counts the waits for a core.
double threadCpuMs() {
    // Counts this thread alone; work that a page hands to another thread is missing from the
    // figure.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
// Takes its argument by value, so sorting leaves the caller's list in run order. For an even count
// it gives the upper of the two middle values, {1, 2, 3, 4} yielding 3, and for an empty list 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
// Five digits with leading zeros: case 7 becomes CASE_00007, so the order by text equals the order
// by number up to 99999.
MString numbered(const char16_t* prefix, int i) {
    CString s;
    s.Format(u"%s_%05d", prefix, i);
    return MString(s.GetString());
}

class Host : public CDialog, public DbView {
public:
    // The view is taken down here, while the host is still whole, before the base class
    // destructors run.
    ~Host() override { destroyView(); }
};

// Holds the manager and the host by reference, so both must outlive it. The variant is both the
// home of the generated objects and the layer handed to the pages.
struct Bench {
    DbManager& manager;
    Host& host;
    OmxBaseVariantPtr variant;
    // The element's page as the pane makes it, or null when its dialog has no factory.
    CDialog* open(ODBObject* element) {
        // Two lookups in a row: the class gives the row, and the row's dialog name gives the
        // factory. If either finds nothing the result is null, and the callers print a line
        // instead of a figure.
        const PropertyPageRow* row = propertyPageRow(element->getClassId());
        const PropertyPageFactory* factory = row ? findPropertyPage(row->dialog) : nullptr;
        if (!factory) return nullptr;
        PropertyPageArgs args;
        args.element = element;
        args.manager = &manager;
        args.layer = variant.object();
        CDialog* page = (*factory)(args);
        // The row also supplies the template the page is created from. The caller owns the page
        // and ends it through close.
        page->Create(row->templateId, &host);
        return page;
    }
    // The window has to go before the object, so the two steps are kept together here.
    static void close(CDialog* page) {
        page->DestroyWindow();
        delete page;
    }
    // Open and close, five times: the first and the median figure.
    void openAndClose(ODBObject* element, const char* what, double bar) {
        // The first run is reported apart because it can include work done once, such as filling
        // caches. The median of five is the third smallest, so one slow run does not move it.
        std::vector<double> runs;
        double firstCpu = 0;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            const double cpu = threadCpuMs();
            t.start();
            CDialog* page = open(element);
            if (!page) {
                std::printf("%-60s  no page registered\n", what);
                return;
            }
            // Inside the timed span, as the figure covers opening and closing together.
            close(page);
            runs.push_back(elapsedMs(t));
            if (i == 0) firstCpu = threadCpuMs() - cpu;
        }
        figure(what, runs.front(), bar);
        figure("  the same, processor time of the first", firstCpu, bar);
        figure("  the same, median of 5", median(runs), bar);
    }
};

// Creates the dictionary at the first call and returns the same one afterwards, so the DOP and the
// MUX pages work within one dictionary.
OmxDiagDataDictionarySpecPtr dictionary(Bench& b) { return OmxDiagLayerPtr(b.variant.object())->getOrCreateDiagDataDictionarySpec(); }

void dopPage(Bench& b) {
    OmxDataObjectPropPtr dop = dictionary(b)->appendDataObjectProps();
    dop->setShortName(u"DOP");
    dop->setOdxId(u"DOP.id");
    // Committed before the timing, so that the page opens on stored data with no pending changes
    // of the set-up.
    b.manager.getDatabase()->commit(true);
    b.openAndClose(dop.object(), "DOP page, open and close", 50);
}

// Unlike the DOP page, this one is opened once and its closing is left out: the wall time is read
// as soon as open returns.
void muxPage(Bench& b) {
    OmxMuxPtr mux = dictionary(b)->appendMuxs();
    mux->setShortName(u"MUX");
    mux->setOdxId(u"MUX.id");
    for (int i = 0; i < 2000; ++i) mux->appendCases()->setShortName(numbered(u"CASE", i));
    b.manager.getDatabase()->commit(true);
    QElapsedTimer t;
    const double cpu = threadCpuMs();
    t.start();
    CDialog* page = b.open(mux.object());
    if (!page) {
        std::printf("%-60s  no page registered\n", "MUX page over 2,000 cases, open");
        return;
    }
    const double wall = elapsedMs(t);
    figure("MUX page over 2,000 cases, open", wall, 150);
    figure("  the same, processor time", threadCpuMs() - cpu, 150);
    Bench::close(page);
}

}  // namespace dopbench

// bench_table_unit_pages.cpp
void runTableUnitFigures(DbManager& manager, CWnd& host, ODBObject* variant, bool small);

int main(int argc, char** argv) {
    using namespace dopbench;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/kelmot_dataobject_pages_bench_XXXXXX";
    // mkdtemp replaces the six X characters in the array itself, so it must be a writable array
    // and not a pointer to a literal.
    const std::filesystem::path dir = mkdtemp(folder);
    // Set before the application object exists and its registry key is chosen. It points into the
    // temporary folder, which is removed at the end.
    setenv("KELMOT_REGISTRY_DIR", dir.c_str(), 1);
    QApplication app(argc, argv);
    CWinApp winApp(u"JQV Kelmot");
    winApp.SetRegistryKey(u"Corvane\\JQV9");
    AfxSetPromptMode(AfxPromptMode::Script);
    // Must come before the first open, which finds a page only through the factories registered by
    // then.
    registerDataObjectPages();
    {
        // The block makes the host and then the manager go away before the folder is removed.
        // Locals are destroyed in reverse order, so the host, which was given the manager, goes
        // first.
        DbManager manager(nullptr);
        if (!manager.openDatabase(CString((dir / "bench.qyd").string().c_str()), false)) {
            std::fprintf(stderr, "cannot create the bench database in %s\n", dir.c_str());
            return 1;
        }
        Host host;
        host.Create(kHostTemplate, nullptr);
        host.setDbManager(&manager);
        OmxDiagLayerContainerPtr container = manager.getDatabaseRoot()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        Bench bench{manager, host, container->appendBaseVariants()};
        bench.variant->setShortName(u"BV");
        manager.getDatabase()->commit(true);
        dopPage(bench);
        muxPage(bench);
        runTableUnitFigures(manager, host, bench.variant.object(), false);
        host.DestroyWindow();
        // bench outlives the close below, so its pointer to the variant is dropped by hand while
        // the database is still open.
        bench.variant = OmxBaseVariantPtr();
        manager.closeDatabase(true, false);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
