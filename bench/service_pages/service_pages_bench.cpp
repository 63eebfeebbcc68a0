// Figures of the service pages (printed; a figure over its bar is marked "OVER"): the service page
// over 2,000 comparam references, the rebuild of both lists after one inserted reference, the
// request page over 1,000 parameters with one kind change, the DIAG-COMM panel over 500
// functional-class references.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "dialogs/services/DiagCommPropsDialog.h"
#include "dialogs/services/DiagServiceDialog.h"
#include "dialogs/services/MessagePages.h"
#include "dialogs/layers/LayerDialogs.h"
#include "dialogs/services/resources/page_resource.h"
#include "hub/DbManager.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/comparam_values.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

namespace {

// Builds large services, requests and class references in a scratch database and times the pages
// that show them. main creates the database, the host dialog and one base variant and bundles them
// in a Bench, which the three measuring functions share; its open and close helpers create and
// remove a page on the host. Each function adds its own objects to the variant and commits them
// before its pages are timed. Changes made while a page is open measure how fast that page follows
// the database. The service page runs first and takes the one-time costs of the session.
constexpr UINT kHostTemplate = 9490, kHostFrame = 9491;

// Besides the dialog itself this registers the static control kHostFrame, which diagCommPanel
// later takes over as the frame of its panel.
AFX_RESOURCES(service_pages_bench_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", kHostFrame, 4, 4, 500, 470)};
    AfxRegisterDialogTemplate({kHostTemplate, u"Pages", 0, 0, 510, 480, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 8,
                               items, AFX_DIALOG_ITEMS_COUNT(items)});
}

// Only a time strictly above the bar is marked; the exit code does not depend on it.
void figure(const char* what, double ms, double bar) {
    std::printf("%-60s %8.1f ms  (bar %.0f ms)%s\n", what, ms, bar, ms > bar ? "  OVER" : "");
}
double elapsedMs(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Five digits with leading zeros, for example CP_00042 for the prefix CP and 42.
std::u16string numbered(const char16_t* prefix, int i) {
    CString s;
    s.Format(u"%s_%05d", prefix, i);
    return std::u16string(s.GetString());
}

class Host : public CDialog, public DbView {
public:
    ~Host() override { destroyView(); }
};

// Holds references to the manager and the host, so both must outlive it. The variant is a counted
// link into the database, and main clears it before the database is closed.
struct Bench {
    DbManager& manager;
    Host& host;
    OmxBaseVariantPtr variant;
    // Constructs the page and creates its window on the host, so a timer around the call covers
    // both. The caller owns the result and hands it back to close.
    template <class Page>
    Page* open(ODBObject* element, UINT templateId) {
        PropertyPageArgs args;
        args.element = element;
        args.manager = &manager;
        auto* page = new Page(args);
        page->Create(templateId, &host);
        return page;
    }
    // Destroys the window first, since the page object must still exist while its window goes.
    template <class Page>
    void close(Page* page) {
        page->DestroyWindow();
        delete page;
    }
};

// Takes a copy, so sorting leaves the order of the caller's runs alone. Five values give the one
// at index 2 after sorting; an even count gives the upper of the two middle ones, and an empty
// list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each complex comparam has a default of one complex value with three entries, and each
// reference to it a copy: the page opens with the real value panel over the first one.
void servicePage(Bench& b) {
    OmxComparamSubsetPtr subset = b.manager.getDatabaseRoot()->appendComparamSubsets();
    subset->setShortName(u"CPS");
    OmxDiagServicePtr service(OmxDiagLayerPtr(b.variant.object())->appendDiagComms(eOmxClass_DiagService));
    service->setShortName(u"S");
    OmxDiagServicePtr empty(OmxDiagLayerPtr(b.variant.object())->appendDiagComms(eOmxClass_DiagService));
    empty->setShortName(u"EMPTY");
    // Each pass adds one simple and one complex comparam and a reference to each, so 1,000 passes
    // make the 2,000 references.
    for (int i = 0; i < 1000; ++i) {
        OmxComparamPtr c = subset->appendComparams();
        c->setShortName(numbered(u"CP", i));
        c->setOdxId(numbered(u"CP.id", i));
        OmxComplexComparamPtr cx = subset->appendComplexComparams();
        cx->setShortName(numbered(u"CX", i));
        cx->setOdxId(numbered(u"CX.id", i));
        OmxComplexValuePtr defaults = cx->getOrCreateComplexPhysicalDefaultValue()->appendComplexValues();
        // The three entries are V_00000 to V_00002, the same in each complex comparam.
        for (int e = 0; e < 3; ++e) OmxSimpleValuePtr(defaults->appendValues(329))->setContent(numbered(u"V", e));
        service->appendComparamRefs()->setTargetTarget(c.object());
        OmxComparamRefPtr ref = service->appendComparamRefs();
        ref->setTargetTarget(cx.object());
        // Gives the reference its own copy of the default values, after its target has been set to
        // the same comparam.
        orvadb::flattenDefaultComplexValues(ref.object(), cx.object());
    }
    b.manager.getDatabase()->commit(true);
    // What the first page of a session pays once (fonts, image lists, templates) is not this page's.
    QElapsedTimer first;
    first.start();
    b.close(b.open<CDiagServiceDialog>(empty.object(), IDD_DIAG_SERVICE));
    std::printf("%-60s %8.1f ms  (no bar)\n", "first page of the session, no references, open and close", elapsedMs(first));

    std::vector<double> runs;
    // Here the span covers closing as well as opening. The first run is reported by itself, as a
    // user meets it, and the median of all five evens out single slow runs.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        auto* page = b.open<CDiagServiceDialog>(service.object(), IDD_DIAG_SERVICE);
        b.close(page);
        runs.push_back(elapsedMs(t));
    }
    figure("service page over 2,000 comparam references, open and close", runs.front(), 150);
    figure("  the same, median of 5", median(runs), 150);

    // Opened outside the timer and kept open, so that there are lists on screen to follow the
    // insertion.
    auto* page = b.open<CDiagServiceDialog>(service.object(), IDD_DIAG_SERVICE);
    OmxDiagServicePtr other(OmxDiagLayerPtr(b.variant.object())->appendDiagComms(eOmxClass_DiagService));
    QElapsedTimer t;
    t.start();
    // The reference goes into another service, not the one on the page. Only the append is timed,
    // so the figure holds whatever the open page does before this call returns.
    other->appendComparamRefs();
    figure("both lists rebuilt after one inserted comparam reference", elapsedMs(t), 50);
    b.close(page);
}

// Has no empty warm-up page of its own and relies on servicePage having run earlier in the
// session.
void requestPage(Bench& b) {
    OmxRequestPtr request = b.variant->appendRequests();
    request->setShortName(u"RQ");
    for (int i = 0; i < 1000; ++i) request->appendParams(73)->setShortName(numbered(u"P", i));
    b.manager.getDatabase()->commit(true);
    QElapsedTimer t;
    t.start();
    auto* page = b.open<CRequestDialog>(request.object(), IDD_REQUEST);
    figure("request page over 1,000 parameters, open", elapsedMs(t), 100);
    // The value is looked up by its text before the timer restarts, so the search is not part of
    // the figure.
    const int codedConst = orvadb::enumByName("ParamType")->byText("CODED-CONST")->value;
    t.restart();
    // Changes the first parameter while the page is open; the work the page does within this call
    // is what gets measured.
    orvadb::setKindValue(request->getParams(0).object(), "Param", codedConst);
    figure("one kind change with its panel rebuilt", elapsedMs(t), 20);
    b.close(page);
}

// Measures the panel alone, without a service page around it, inside a frame on the host dialog.
void diagCommPanel(Bench& b) {
    OmxDiagServicePtr service(OmxDiagLayerPtr(b.variant.object())->appendDiagComms(eOmxClass_DiagService));
    service->setShortName(u"FC_HOLDER");
    for (int i = 0; i < 500; ++i) {
        OmxFunctClassPtr fc = b.variant->appendFunctClasss();
        fc->setShortName(numbered(u"FC", i));
        fc->setOdxId(numbered(u"FC.id", i));
        // One class and one reference to it per pass, so the 500 references all have different
        // targets.
        service->addFunctClassRefs(fc.object());
    }
    b.manager.getDatabase()->commit(true);
    CSubDlgFrame frame;
    // Needs the window of the host, which main has created by now and destroys only after this
    // function has returned.
    frame.SubclassDlgItem(kHostFrame, &b.host);
    QElapsedTimer t;
    t.start();
    frame.createSubDialog(new CDiagCommPropsDialog(ODBObjectPtr(service.object()), false), IDD_DIAGCOMM_PROPS, false);
    figure("DIAG-COMM panel over 500 functional-class references, open", elapsedMs(t), 50);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/kelmot_service_pages_bench_XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    setenv("KELMOT_REGISTRY_DIR", dir.c_str(), 1);
    QApplication app(argc, argv);
    CWinApp winApp(u"JQV Kelmot");
    winApp.SetRegistryKey(u"Corvane\\JQV9");
    AfxSetPromptMode(AfxPromptMode::Script);
    // Has to come before the first service page is opened, since that page shows the value panel.
    installLayerDialogs();   // the real comparam value panel
    {
        DbManager manager(nullptr);
        COutputView output;
        manager.setOutputView(&output);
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
        // The order matters: this call opens an empty page first and so pays the start-up costs
        // that would otherwise fall into the request page figure.
        servicePage(bench);
        requestPage(bench);
        diagCommPanel(bench);
        host.DestroyWindow();
        // The bench still holds the variant here, so the link is dropped before the database
        // closes.
        bench.variant = OmxBaseVariantPtr();
        manager.closeDatabase(true, false);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
