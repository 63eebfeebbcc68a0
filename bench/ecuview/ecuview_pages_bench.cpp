// Figures of the ECU view's task pages: the "Set of DTCs" page of a DTC-DOP of 10,000 DTCs with
// three SDGs each under the Ravelle rule set and one paint of its visible icons, the summary of a
// group of 20 tables of 2,000 rows, and the service page of 200 request and 200 response parameters.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "appconfig/settings.h"
#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewPages.h"
#include "ecuview/pages/EcuViewErrorMemoryPages.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

namespace {

// Constructed in main after QApplication and before the first measurement, so the application
// object and its registry key exist by the time any window or page is created.
struct BenchApp : CWinApp {
    BenchApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

// Creates the page host as its client view while Create runs, so host stays null until then. Bench
// allocates the frame with new and ends it with DestroyWindow and no delete, because an MFC frame
// window deletes itself once its window is gone.
class HostFrame : public CFrameWnd {
public:
    CECUViewEmptyDlg* host = nullptr;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override {
        CCreateContext ctx;
        // The context names the view class, which is what makes the static_cast of CreateView's
        // result valid. A null view turns into a false return, and that makes the frame's creation
        // fail.
        ctx.m_pNewViewClass = RUNTIME_CLASS(CECUViewEmptyDlg);
        host = static_cast<CECUViewEmptyDlg*>(CreateView(&ctx));
        return host != nullptr;
    }
};

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Only a value above the bar is marked OVER; one that equals it passes. The mark is text only, and
// the exit code does not depend on it.
void figure(const char* what, double value, double bar) {
    std::printf("%-72s %9.1f ms  (bar %g ms)%s\n", what, value, bar, value > bar ? "  OVER" : "");
}

// Pads to five digits, so numbered(u"DTC", 42) gives DTC_00042 and the text order of the names
// equals their numeric order up to 99999.
std::u16string numbered(const char16_t* prefix, int i) {
    CString s;
    s.Format(u"%s_%05d", prefix, i);
    return std::u16string(s.GetString());
}

// The fixture of one measurement: a database in a folder of its own with one base variant, and a
// shown frame whose host reads from it. Each measurement constructs a new one, so no data or page
// carries over to the next.
struct Bench {
    DbManager manager{nullptr};
    HostFrame* frame = nullptr;
    OmxBaseVariantPtr variant;
    OmxDiagDataDictionarySpecPtr dds;
    std::filesystem::path dir;

    Bench() {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/ecuview_pages_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        manager.openDatabase(CString((dir / "bench.qyd").string().c_str()), false);
        auto container = manager.getDatabaseRoot()->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        variant = container->appendBaseVariants();
        variant->setShortName(u"BV");
        dds = variant->getOrCreateDiagDataDictionarySpec();
        manager.getDatabase()->commit(true);
        manager.setCurrentDiagLayer(OmxDiagLayerPtr(variant.object()));
        frame = new HostFrame;
        frame->Create(nullptr, u"ECU-View", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
        frame->host->setDbManager(&manager);
        frame->ShowWindow(SW_SHOW);
        // Handles the events of showing the empty frame here, so that they do not count in the
        // first figure.
        QApplication::processEvents();
    }
    // The order matters: the page goes before its frame, and the frame before the database. The
    // two handles are cleared by hand because members are destroyed only after this body, which
    // would be after closeDatabase.
    ~Bench() {
        frame->host->ShowPage(nullptr);
        frame->DestroyWindow();
        QApplication::processEvents();
        variant = OmxBaseVariantPtr();
        dds = OmxDiagDataDictionarySpecPtr();
        manager.closeDatabase(true, false);
        std::filesystem::remove_all(dir);
    }
    // Runs the event loop once after ShowPage, so a caller's timer also covers the events that
    // showing the page has queued. The host keeps the page; callers only look at it.
    CEcuViewBaseDlg* show(CItemInfo& record) {
        frame->host->ShowPage(&record);
        QApplication::processEvents();
        return frame->host->getPage();
    }
};

void dtcSet(int count) {
    Bench b;
    // Selects the rule set before the page is created. The value is not part of Bench, so it is
    // set to 1 again at the end; otherwise the later measurements would run with 2.
    setAuthoring(2);
    OmxDtcDopPtr dop = b.dds->appendDtcDops();
    dop->setShortName(u"DOP");
    OmxDtcsPtr dtcs = dop->getOrCreateDtcs();
    for (int i = 0; i < count; ++i) {
        OmxDtcPtr dtc = dtcs->appendDtcs();
        // 7919 is a prime that does not divide count, so the names are a permutation: each number
        // occurs once, but out of creation order. With 10,000 DTCs, i = 1 gives 7919 and i = 2
        // gives 15838 % 10000 = 5838. A count that is a multiple of 7919 would produce duplicates.
        dtc->setShortName(numbered(u"DTC", (i * 7919) % count));
        dtc->setTroubleCode(static_cast<uint32_t>(i));
        for (int g = 0; g < 3; ++g) {
            OmxSdgPtr sdg = dtc->appendSdgs();
            sdg->getOrCreateSdgCaption()->setShortName(g == 0 ? u"INFO" : u"MORE");
            OmxSdPtr sd{sdg->appendSpecialDatas(eOmxClass_Sd)};
            sd->setSi(u"Owner");
            // Every third DTC (0, 3, 6 and so on) gets empty contents in all three SDGs, so the
            // icons are computed over both filled and empty data.
            sd->setContent(i % 3 ? u"x" : u"");
        }
    }
    b.manager.getDatabase()->commit(true);
    CItemInfo record(dop.object());
    QElapsedTimer t;
    t.start();
    auto* page = dynamic_cast<CEcuViewDtcGroupDlg*>(b.show(record));
    figure("\"Set of DTCs\" of 10,000 DTCs with three SDGs each, ShowPage to shown", ms(t), 400);
    // With a page of another class the cast gives null; the first figure is still printed and the
    // two icon figures are left out.
    if (page) {
        CEcuViewDtcControl& list = page->dtcList();
        t.restart();
        // GetCountPerPage counts the rows that fit completely; the extra one stands for a row cut
        // off at the bottom edge. If 20 rows fit, 21 are taken, but never more than the list has.
        const int visible = std::min(list.GetItemCount(), list.GetCountPerPage() + 1);
        for (int r = 0; r < visible; ++r)
            if (HICON icon = list.getStateIcon(list.getLineData(r))) DestroyIcon(icon);
        figure("the SDG status icons of the visible rows, computed", ms(t), 16);
        // A whole repaint of the list, which asks each visible row for its icon.
        t.restart();
        list.Invalidate();
        // Invalidate only marks the area; UpdateWindow paints it before returning, which puts the
        // painting inside the measured time.
        list.UpdateWindow();
        figure("one paint of the DTC list with its visible rows' icons", ms(t), 16);
    }
    setAuthoring(1);
}

// Each table carries the semantic GROUP, the same text the record below names together with the
// data dictionary. The full run writes 20 x 2,000 = 40,000 rows, and row names repeat from table
// to table.
void tableGroup(int tables, int rows) {
    Bench b;
    for (int t = 0; t < tables; ++t) {
        OmxTablePtr table = b.dds->appendTables();
        table->setShortName(numbered(u"T", t));
        table->setSemantic(u"GROUP");
        for (int r = 0; r < rows; ++r) {
            OmxTableRowPtr row = table->appendTableRows();
            row->setShortName(numbered(u"ROW", r));
            row->setKey(std::u16string(CString(std::to_string(r).c_str()).GetString()));
        }
    }
    b.manager.getDatabase()->commit(true);
    CItemInfo record(366, CString(u"GROUP"), b.dds.object());
    QElapsedTimer t;
    t.start();
    b.show(record);
    figure("summary of 20 tables of 2,000 rows, every cell written", ms(t), 500);
}

// The parameters hang on the request and the response, not on the service. The two references set
// here are what connect them to the service whose record is shown.
void servicePage(int params) {
    Bench b;
    OmxDiagServicePtr service{b.variant->appendDiagComms(eOmxClass_DiagService)};
    service->setShortName(u"Service");
    OmxRequestPtr request = b.variant->appendRequests();
    request->setShortName(u"RQ");
    service->setRequestRefTarget(request.object());
    OmxPosResponsePtr response = b.variant->appendPosResponses();
    response->setShortName(u"PR");
    service->addPosResponseRefs(response.object());
    for (int i = 0; i < params; ++i) {
        request->appendParams(eOmxClass_ParamCodedConst)->setShortName(numbered(u"Q", i));
        response->appendParams(eOmxClass_ParamCodedConst)->setShortName(numbered(u"R", i));
    }
    b.manager.getDatabase()->commit(true);
    CItemInfo record(service.object());
    QElapsedTimer t;
    t.start();
    b.show(record);
    figure("service page of 200 request and 200 response parameters", ms(t), 100);
}

}  // namespace

int main(int argc, char** argv) {
    const bool small = argc > 1 && std::strcmp(argv[1], "--small") == 0;
    // Has to come before QApplication, which picks its platform plugin when constructed. A value
    // already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    BenchApp app;
    // Registers the page classes before the first ShowPage, which needs them to find the page for
    // a record.
    registerEcuViewPages();
    std::printf("ecuview_pages_bench%s\n", small ? " (small: a tenth of the data)" : "");
    dtcSet(small ? 1000 : 10000);
    tableGroup(small ? 2 : 20, small ? 200 : 2000);
    servicePage(small ? 20 : 200);
    return 0;
}
