// The vehicle page figures: the vehicle information page over 5,000 connectors, 2,000 physical
// and 2,000 logical links (opening); the physical link page over 500 connectors of 64 pins
// (opening, and one check mark written); the ECU variant pattern page of 1,000 pattern sets
// (opening) and a copy and a paste of a set of 1,000 parameters. "--small" runs a tenth of it.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dialogs/layers/LayerDialogs.h"
#include "dialogs/layers/PhysVehicleLinkDialog.h"
#include "dialogs/layers/VarPatternDlg.h"
#include "dialogs/layers/VehiclePages.h"
#include "hub/DbManager.h"
#include "navigators/PropertyPages.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace {

// The steady clock is unaffected by changes of the system time, and the result keeps fractions of
// a millisecond.
double ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}
// Numbers are not padded: CON0, CON10. An empty prefix gives the bare number, which the matching
// parameters use as expected value.
MString name(const char16_t* prefix, int i) { return prefix + orvadb::fromUtf8(std::to_string(i)); }

constexpr UINT IDD_VEHICLE_BENCH_HOST = 9610;
AFX_RESOURCES(vehicle_bench_resources) {
    AfxRegisterDialogTemplate({IDD_VEHICLE_BENCH_HOST, u"Page", 0, 0, 506, 262, DS_SETFONT | WS_POPUP | WS_CAPTION, 0,
                               u"MS Sans Serif", 8, nullptr, 0});
}
// The view is torn down in this destructor, while both base classes are still alive.
class CBenchHost : public CColDialog, public DbView {
public:
    ~CBenchHost() override { destroyView(); }
};

// Opens the page of the row over element in host; its time in milliseconds through opened.
template <class Page>
Page* openPage(const PropertyPageRow* row, ODBObject* element, DbManager& manager, CBenchHost& host, double& opened) {
    // A null row or a row without a factory returns null and leaves opened untouched, so callers
    // test the page before they use the time.
    const PropertyPageFactory* factory = row ? findPropertyPage(row->dialog) : nullptr;
    if (!factory) return nullptr;
    PropertyPageArgs args;
    args.element = element;
    args.manager = &manager;
    // The lookup of the factory is left out of the figure; building the page, creating its window
    // and showing it are in.
    const auto start = std::chrono::steady_clock::now();
    // A page of another type than the caller asked for gives null too, which main turns into exit
    // code 1.
    auto* page = dynamic_cast<Page*>((*factory)(args));
    if (page) {
        page->Create(row->templateId, &host);
        page->ShowWindow(SW_SHOW);
    }
    opened = ms(start);
    return page;
}

template <class Page>
void closePage(Page* page) {
    if (!page) return;
    page->DestroyWindow();
    delete page;
}

}  // namespace

int main(int argc, char** argv) {
    // A platform chosen by the caller is kept, so the run can also be watched on a screen. This
    // has to come before the QApplication, which reads the variable when it is built.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Just the first argument is looked at. The small run divides each count by 10 but keeps the
    // 64 pins and the bars.
    const int scale = argc > 1 && std::strcmp(argv[1], "--small") == 0 ? 10 : 1;
    QApplication app(argc, argv);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kelmot_vehicle_pages_bench.qyd";
    // The early returns below leave the file behind, so a leftover is deleted here and each run
    // starts from an empty database.
    std::filesystem::remove(file);
    DbManager manager(nullptr);
    if (!manager.openDatabase(CString(file.string().c_str()), false)) return 1;
    installLayerDialogs();
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    ODB* db = manager.getDatabase();
    // Declared after the manager, so it is destroyed first, while the manager it is attached to
    // still exists.
    CBenchHost host;
    host.Create(IDD_VEHICLE_BENCH_HOST, nullptr);
    host.setDbManager(&manager);
    host.ShowWindow(SW_SHOW);

    // The vehicle information page.
    OmxVehicleInfoSpecPtr vis = root->appendVehicleInfoSpecs();
    vis->setShortName(u"VIS");
    OmxVehicleInformationPtr big = vis->appendVehicleInformations();
    big->setShortName(u"BIG");
    for (int i = 0; i < 5000 / scale; ++i) big->appendVehicleConnectors()->setShortName(name(u"CON", i));
    for (int i = 0; i < 2000 / scale; ++i) big->appendPhysicalVehicleLinks()->setShortName(name(u"PVL", i));
    for (int i = 0; i < 2000 / scale; ++i) big->appendLogicalLinks()->setShortName(name(u"LL", i));
    db->commit(true);
    // Each round prints its own line; no median is taken here, so the first opening can be
    // compared with the later ones.
    for (int round = 0; round < 3; ++round) {
        double opened = 0;
        auto* page = openPage<CVehicleInfoDialog>(propertyPageRow(eOmxClass_VehicleInformation), big.object(), manager, host, opened);
        if (!page) return 1;
        std::printf("vehicle information page of %d connectors, %d physical and %d logical links: open %.1f ms "
                    "(bar 200)\n",
                    5000 / scale, 2000 / scale, 2000 / scale, opened);
        closePage(page);
    }

    // The physical link page: 500 connectors of 64 pins, the link on the last one.
    OmxVehicleInformationPtr pins = vis->appendVehicleInformations();
    pins->setShortName(u"PINS");
    // Holds the connector appended last once the loop is done: C499, or C49 in the small run.
    OmxVehicleConnectorPtr last;
    for (int c = 0; c < 500 / scale; ++c) {
        last = pins->appendVehicleConnectors();
        last->setShortName(name(u"C", c));
        for (int p = 0; p < 64; ++p) last->appendVehicleConnectorPins()->setShortName(name(u"P", p));
    }
    OmxPhysicalVehicleLinkPtr link = pins->appendPhysicalVehicleLinks();
    link->setShortName(u"LINK");
    // Index 63 is the last of the 64 pins. With the link's one reference on the last connector, a
    // search from the front has to pass all the others before it finds it.
    link->addVehicleConnectorPinRefs(last->getVehicleConnectorPins(63).object());
    db->commit(true);
    for (int round = 0; round < 3; ++round) {
        double opened = 0;
        auto* page = openPage<CPhysVehicleLinkDialog>(propertyPageRow(eOmxClass_PhysicalVehicleLink), link.object(), manager, host, opened);
        if (!page) return 1;
        const auto start = std::chrono::steady_clock::now();
        // Rounds check rows 0, 1 and 2, none of them the pin referenced from the start. The
        // references stay in the database after the page closes, so the link has 2, 3 and then 4
        // of them, which is the 2 + round tested below.
        page->m_pinList.SetCheck(round, TRUE);
        const double checked = ms(start);
        // A figure of a page that shows or writes nothing would mean nothing.
        if (page->m_pinList.GetItemCount() != 64 || link->getVehicleConnectorPinRefsCount() != 2u + round) return 1;
        std::printf("physical link page over %d connectors of 64 pins: open %.1f ms (bar 100), a pin check %.2f ms "
                    "(bar 5)\n",
                    500 / scale, opened, checked);
        closePage(page);
    }

    // The pattern page: 1,000 sets, the last with 1,000 parameters.
    OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
    container->setShortName(u"DLC");
    OmxEcuVariantPtr variant = container->appendEcuVariants();
    variant->setShortName(u"EV");
    // Keeps the last set after the loop. That set gets the further parameters on top of its first
    // one, 1,001 in all or 101 in the small run, and later serves as the measure for the pasted
    // copies.
    OmxEcuVariantPatternPtr pattern;
    for (int i = 0; i < 1000 / scale; ++i) {
        pattern = variant->appendEcuVariantPatterns();
        pattern->appendMatchingParameters()->setExpectedValue(u"1");
    }
    for (int i = 0; i < 1000 / scale; ++i) {
        OmxMatchingParameterPtr p = pattern->appendMatchingParameters();
        p->getDiagCommRef()->setSnRef(name(u"Service", i));
        p->getOutParamIfRef()->setSnPathRef(name(u"Response.Param", i));
        p->setExpectedValue(name(u"", i));
    }
    db->commit(true);
    // The pattern page is opened with a null element, so the manager's location is what leads it
    // to this variant.
    manager.setCurrentLocation(variant.object());
    for (int round = 0; round < 3; ++round) {
        double opened = 0;
        auto* page = openPage<CVarPatternDlg>(categoryPageRow(332), nullptr, manager, host, opened);
        // Each round's paste leaves one more set behind, so the full run expects 1000, 1001 and
        // then 1002 rows.
        if (!page || page->m_patternGrid.GetItemCount() != 1000 / scale + round) return 1;
        // The last row is the large set in the first round and the previous round's copy of it
        // afterwards. Both have the same number of parameters, so the rounds stay comparable.
        page->m_patternGrid.setCurrentRow(page->m_patternGrid.GetItemCount() - 1);
        page->refreshMatchingParameters();
        // The copy and the paste are meant to act on whole sets, as the count check after them
        // demands, so the focus is put on the grid of sets first.
        page->m_patternGrid.SetFocus();
        auto start = std::chrono::steady_clock::now();
        page->copyToClipboard();
        const double copied = ms(start);
        start = std::chrono::steady_clock::now();
        page->pasteFromClipboard();
        const double pasted = ms(start);
        // Tested after both times are taken: there must be one more set than before the paste,
        // 1001 after the first round, and the newest must have as many parameters as the original.
        // A paste that did nothing or lost parameters ends the run.
        if (variant->getEcuVariantPatternsCount() != 1000u / scale + round + 1 ||
            variant->getEcuVariantPatterns(variant->getEcuVariantPatternsCount() - 1)->getMatchingParametersCount() !=
                pattern->getMatchingParametersCount())
            return 1;
        // The bar applies to the sum: a copy of 20 ms and a paste of 25 ms make 45 and keep it.
        std::printf("pattern page of %d sets: open %.1f ms (bar 100); a set of %d parameters: copy %.1f ms, paste %.1f "
                    "ms (bar 50 together)\n",
                    1000 / scale, opened, 1000 / scale, copied, pasted);
        closePage(page);
    }
    // The host window goes before the database is closed, and the file is removed only once the
    // database no longer uses it.
    host.DestroyWindow();
    manager.closeDatabase(true, false);
    std::filesystem::remove(file);
    return 0;
}
