// Lists over a generated DTC-DOP and TEXTTABLE: a 10,000-row grid fill and its column fit, sorts
// by a text and a numeric column, a delete notification, the CSV export and import of 10,000 scales, and
// reference lists of 1,000 and 4,000 rows.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "lists/DbGridCtrl.h"
#include "lists/HandleCSV.h"
#include "lists/ReferenceLists.h"
#include "platform/orvadb/meta.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace {
// Fills a temporary database with 10,000 DTCs and as many scales, runs list operations over them
// one after another, and prints each time beside its bar. The steps share one DbManager and build
// on each other: the grid is filled before its cells are written, fitted and sorted, and the
// prompt answers are queued before the CSV calls that use them. Going over a bar only marks the
// printed line; the exit code stays 0.
constexpr int kRows = 10000;

// A time equal to the bar still passes. Callers hand in whole milliseconds, so 400.9 ms arrives as
// 400 and is not marked against a bar of 400.
void figure(const char* what, qint64 ms, qint64 bar) {
    std::printf("%-44s %6lld ms  (bar %lld ms)%s\n", what, static_cast<long long>(ms), static_cast<long long>(bar),
                ms > bar ? "  OVER" : "");
}

// Returns an empty string for every row; main writes the real names into the column after the
// timed fill.
CString nameCell(CCallBackInfos* infos) { return CString(); }
}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/kelmot_lists_bench_XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    // Set before the application object and its registry key exist, so that settings go to the
    // temporary directory.
    setenv("KELMOT_REGISTRY_DIR", dir.c_str(), 1);
    QApplication app(argc, argv);
    CWinApp winApp(u"JQV Kelmot");
    winApp.SetRegistryKey(u"Corvane\\JQV9");
    AfxSetPromptMode(AfxPromptMode::Script);

    DbManager manager(nullptr);
    COutputView output;
    manager.setOutputView(&output);
    manager.openDatabase(CString((dir / "bench.qyd").string().c_str()), false);
    OmxDiagLayerContainerPtr container = manager.getDatabaseRoot()->appendDiagLayerContainers();
    OmxBaseVariantPtr layer = container->appendBaseVariants();
    OmxDiagDataDictionarySpecPtr dict = layer->getOrCreateDiagDataDictionarySpec();
    OmxDtcDopPtr dtcDop = dict->appendDtcDops();
    OmxDtcsPtr dtcs = dtcDop->getOrCreateDtcs();
    OmxDataObjectPropPtr dop = dict->appendDataObjectProps();
    OmxCompuMethodPtr method = dop->getOrCreateCompuMethod();
    OmxCompuInternalToPhysPtr i2p = method->getOrCreateCompuInternalToPhys();
    for (int i = 0; i < kRows; ++i) {
        OmxDtcPtr dtc = dtcs->appendDtcs();
        CString name;
        // 7919 shares no factor with 10,000, so each number from 0 to 9,999 occurs exactly once
        // but out of order: rows 1 and 2 become DTC_07919 and DTC_05838. That gives the text sort
        // real work without duplicates.
        name.Format(u"DTC_%05d", (i * 7919) % kRows);
        dtc->setShortName(std::u16string_view(name.GetString()));
        // The largest product, 9,999 x 104,729 = 1,047,185,271, still fits a 32-bit int. The codes
        // are distinct and unordered too; row 10, for instance, gets 47,287.
        dtc->setTroubleCode(static_cast<uint32_t>((i * 104729) % 1000003));
        OmxCompuScalePtr scale = i2p->appendCompuScales();
        scale->getOrCreateShortLabel()->setContent(name.GetString());
        scale->getOrCreateCompuConst()->getOrCreateVt()->setContent(u"text of the scale");
        scale->getOrCreateLowerLimit()->setContent(u"1");
    }
    manager.getDatabase()->commit(true);

    CWnd host;
    host.CreateEx(0, nullptr, u"bench", WS_OVERLAPPED, CRect(0, 0, 800, 600), nullptr, 0);
    CDbGridCtrl<OmxDtcsPtr, OmxDtcPtr> grid;
    grid.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 780, 580), &host, 1001);
    grid.init(&manager, u"BENCH_DTC_GRID", eOmxClass_Dtc);
    ColumnDescriptor d;
    d.type = kColShortName;
    d.title = u"Name";
    d.cellCallback = nameCell;
    grid.addColumn(d);
    // The descriptor is reused for the second column, so the callback has to be cleared or the
    // Code column would take over nameCell.
    d.cellCallback = nullptr;
    d.columnId = 2;
    d.type = kColUNum;
    d.title = u"Code";
    grid.addColumn(d);
    grid.finishColumnSetup();

    QElapsedTimer t;
    t.start();
    grid.fillFromParent(dtcs);
    figure("grid fill, 10,000 rows", t.elapsed(), 400);
    // The cells as the field editors would have written them.
    for (int r = 0; r < grid.GetItemCount(); ++r) {
        ODBObjectPtr o = grid.getRowObject(r);
        grid.SetItemText(r, 0, CString(o->getShortName()));
        CString code;
        code.Format(u"%u", OmxDtcPtr(o)->getTroubleCode());
        grid.SetItemText(r, 1, code);
    }
    // The columns share the grid's width after a resize, every text measured once.
    QCoreApplication::sendPostedEvents();
    // Events posted earlier were delivered just before, which keeps their work out of the figure.
    // The timer restarts after the move, so it covers the posted work and not the resize call
    // itself.
    grid.MoveWindow(0, 0, 770, 580);
    t.restart();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    figure("column fit over 10,000 rows", t.elapsed(), 400);
    t.restart();
    grid.sortByColumn(0, true);
    figure("sort by a text column", t.elapsed(), 100);
    t.restart();
    grid.sortByColumn(1, true);
    figure("sort by a numeric column", t.elapsed(), 100);
    // The smart pointer is taken outside the timing and keeps the object alive while its removal
    // is announced.
    OmxDtcPtr victim = dtcs->getDtcs(kRows / 2);
    t.restart();
    dtcs->removeDtcs(victim.object());
    figure("delete notification", t.elapsed(), 20);

    const CString path = CString((dir / "scales.csv").string().c_str());
    std::list<OmxCompuScalePtr> scales;
    for (uint32_t i = 0; i < i2p->getCompuScalesCount(); ++i) scales.push_back(i2p->getCompuScales(i));
    AfxPromptStep save;
    save.kind = AfxPromptKind::FileSave;
    save.paths = {path};
    AfxPromptScriptAdd(save);
    // Copying the save step keeps the same path, so the import reads the file that the export
    // wrote. The steps are queued in the order in which the two calls ask for them.
    AfxPromptStep open = save;
    open.kind = AfxPromptKind::FileOpen;
    AfxPromptScriptAdd(open);
    t.restart();
    CHandleCSV().ExportTextTableCsv(&manager, &scales);
    // An intermediate reading without a restart: if the export takes 300 ms and the import 500 ms,
    // the final figure is 800 ms.
    const qint64 exported = t.elapsed();
    CHandleCSV().ImportTextTableCsv(&manager, method);
    std::printf("  (export %lld ms)\n", static_cast<long long>(exported));
    figure("CSV export and import of 10,000 scales", t.elapsed(), 2000);
    std::printf("scales after the import: %u\n", i2p->getCompuScalesCount());

    // Reference lists: one sort after the fill, so 4,000 rows cost about four times 1,000.
    ODBObject* root = manager.getDatabaseRoot().object();
    // Looks a member up by name in the metadata of the object's own class, so each name must
    // belong to the class of the object passed with it.
    const auto member = [](ODBObject* o, const char* name) { return o->getClassMeta()->member(name); };
    ODBObjectPtr config = orvadb::createObject(root, member(root, "EcuConfigs"), 0);
    ODBObjectPtr data = orvadb::createObject(config.get(), member(config.get(), "ConfigDatas"), 0);
    qint64 refFill[2] = {0, 0};
    const int refCounts[2] = {1000, 4000};
    for (int k = 0; k < 2; ++k) {
        ODBObjectPtr valid = orvadb::createObject(data.get(), member(data.get(), "ValidBaseVariants"), 0);
        for (int i = 0; i < refCounts[k]; ++i) {
            CString name;
            // 7919 has no factor in common with 1,000 or 4,000 either, so the names in each list
            // are unique and shuffled.
            name.Format(u"EV_%05d", (i * 7919) % refCounts[k]);
            orvadb::insertReference(valid.get(), member(valid.get(), "EcuVariantRefs"))->setSnRef(name.GetString());
        }
        for (int rep = 0; rep < 3; ++rep) {   // the best of three: the figures are small
            CEcuVariantRefsControl refs;
            // The ids run from 1002 to 1007, one for each list and repetition, and stay clear of
            // the grid's 1001. A new control each time means that every fill starts from an empty
            // list.
            refs.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 780, 580), &host, 1002 + 3 * k + rep);
            refs.init(&manager, u"BENCH_REFS", eOmxClass_EcuVariant);
            ColumnDescriptor r;
            r.title = u"EcuVariant SnRef";
            r.readOnly = true;
            refs.addColumn(r);
            refs.finishColumnSetup();
            t.restart();
            fillReferenceRows(refs, valid);
            const qint64 us = t.nsecsElapsed() / 1000;
            // The first repetition always stores its time, since the initial 0 would otherwise win
            // every comparison.
            if (rep == 0 || us < refFill[k]) refFill[k] = us;
            refs.DestroyWindow();
        }
    }
    // The bar is relative, so it does not depend on the machine's speed. Four times the rows may
    // take five times as long, which leaves room for the sort: 2,000 us for the short list allows
    // 10,000 us for the long one, while quadratic growth would need about 32,000 us.
    const bool over = refFill[1] > 5 * refFill[0];
    std::printf("%-44s %6lld us\n", "reference list, 1,000 rows", static_cast<long long>(refFill[0]));
    std::printf("%-44s %6lld us  (bar 5 x 1,000 rows)%s\n", "reference list, 4,000 rows",
                static_cast<long long>(refFill[1]), over ? "  OVER" : "");

    grid.DestroyWindow();
    // output is declared after manager and so is destroyed first; detaching it here leaves the
    // manager no pointer to a dead view.
    manager.setOutputView(nullptr);
    manager.closeDatabase(true, false);
    // Follows the closing of the database, whose file lies in this directory.
    std::filesystem::remove_all(dir);
    return 0;
}
