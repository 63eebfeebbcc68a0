// The Expert-View frame over a database built here (a base variant with 10,000 services and an
// ECU variant inheriting them): one idle pass of every command state of the frame with the focus
// in an edit list, the preparation of a context menu (load, choose, append) on an inherited
// service, and 100,000 recordings of the back/forward history; new data in the layer of 10,000
// services, the sibling ECU variants among 2,000, and, over a database of its own, toggling the
// elimination of a DOP in a layer with 20 parent references of 10,000 DOPs each. Then, over databases
// built here: Find over a whole database of 100,000 objects with 1,000 matches, Find without a match
// in a layer of 20,000 objects, the PDX catalog of all data over 200 containers and 2,000 job code
// files, and the history write of the Find dialog when it closes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/KelmixApp.h"
#include "document/KelEdiXDoc.h"
#include "expertview/ElementSearch.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/FindDialog.h"
#include "expertview/NavigationHistory.h"
#include "expertview/PdxCatalogOfAllData.h"
#include "hub/OutputView.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "lists/EditListControl.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "platform/mfc/afxmenu.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "appconfig/settings.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
const char* verdict(double ms, double bar) { return ms <= bar ? "within the bar" : "OVER THE BAR"; }
CString cs(const QString& s) { return CString::FromUtf8(s.toStdString()); }

void writeDatabase(const QString& file, int services, int siblings) {
    ODB* db = createKelmotDb(MString(cs(file).GetString()).c_str());
    db->setUndoRecording(false);
    OmxKelmotDbPtr root = db->getRoot();
    root->setOdxVersion(u"2.2.0");
    OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
    container->setShortName(u"C");
    OmxBaseVariantPtr base = container->appendBaseVariants();
    base->setShortName(u"B");
    base->setOdxId(u"B.id");
    for (int i = 0; i < services; ++i)
        static_cast<OmxDiagLayer*>(base.object())->appendDiagComms(eOmxClass_DiagService)->setShortName(orvadb::fromUtf8("S" + std::to_string(i)));
    OmxEcuVariantPtr variant = container->appendEcuVariants();
    variant->setShortName(u"V");
    variant->appendParentRefs()->setTargetTarget(base.object());
    for (int i = 0; i < siblings; ++i) {
        OmxEcuVariantPtr sibling = container->appendEcuVariants();
        sibling->setShortName(orvadb::fromUtf8("V" + std::to_string(i)));
        sibling->appendParentRefs()->setTargetTarget(base.object());
    }
    db->commit(true);
    db->write();
    db->release();
}

// Objects below and including o.
uint64_t objectCount(ODBObject* o) {
    uint64_t n = 1;
    for (uint32_t list = 0; list < o->getListCount(); ++list)
        for (uint32_t i = 0; i < o->getChildCount(list); ++i) n += objectCount(ODBObjectPtr(o->getChild(list, i)).get());
    return n;
}

// A layer of `services` services, each with a LONG-NAME; every `hitEvery`-th is named "HIT_<n>" (0: none).
void fillLayer(OmxDiagLayer* layer, int services, int hitEvery) {
    for (int i = 0; i < services; ++i) {
        const bool hit = hitEvery > 0 && i % hitEvery == 0;
        ODBObjectPtr service = layer->appendDiagComms(eOmxClass_DiagService);
        service->setShortName(orvadb::fromUtf8((hit ? "HIT_" : "S") + std::to_string(i)));
        OmxDiagServicePtr(service)->getOrCreateLongName()->setContent(u"Service");
    }
}

// Every command whose state the frame gives.
constexpr UINT kCommands[] = {
    57634, 57635, 57637, 33512, 32786, 32787, 33555, 33568, 33222, 33223, 32781, 32780, 33520, 33521, 33216,
    33217, 33524, 33525, 33231, 33232, 33213, 33214, 33226, 33300, 33460, 33462, 33464, 33468, 33491, 33492,
    33493, 33494, 33466, 33465, 33461, 33463, 33301, 33302, 33467, 33298, 33299, 33490, 33570, 32779, 33212,
    33215, 33221, 33224, 33230, 33233, 33241, 33242, 33244, 33245, 33246, 33510, 33515, 33523, 33565, 32833,
    33303, 32822, 32823, 32821, 33499};

struct Probe : CCmdUI {
    int enabled = 0;
    void Enable(BOOL on) override { enabled += on ? 1 : 0; }
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir dir;
    auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    ::setenv("KELMOT_REGISTRY_DIR", at("registry").toUtf8().constData(), 1);
    ::setenv("BRAMKIT_DEFAULT_CONFIG_PATH", at("Config").toUtf8().constData(), 1);
    ::setenv("BRAMKIT_CONFIG_PATH", at("user").toUtf8().constData(), 1);
    ::setenv("XDG_DATA_HOME", at("data").toUtf8().constData(), 1);
    QDir().mkpath(at("Config"));
    QFile config(at("Config/JqvConfig.txt"));
    config.open(QIODevice::WriteOnly);
    config.write("product = JQV Kelmot\n");
    config.close();

    QApplication qapp(argc, argv);
    AfxSetPromptMode(AfxPromptMode::Hidden);
    writeDatabase(at("db.qyd"), 10000, 1999);
    auto app = std::make_unique<CKelmixApp>();
    if (!app->InitInstance()) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    auto* doc = dynamic_cast<CKelEdiXDoc*>(app->OpenDocumentFile(cs(at("db.qyd")), false));
    auto* frame = doc ? dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame()) : nullptr;
    if (!frame) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    QCoreApplication::processEvents();
    DbManager* manager = doc->getDbManager();
    OmxDiagLayerContainerPtr container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
    OmxEcuVariantPtr variant = container->getEcuVariants(0);
    frame->locationTree()->selectByPath(CString(variant->getPath()), false);
    QCoreApplication::processEvents();

    // One idle pass of every command state, the focus in an edit list.
    {
        CEditListControl list;
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), frame->propertyPane(), 4711);
        list.InsertColumn(0, u"c");
        for (int i = 0; i < 100; ++i) list.InsertItem(i, u"row");
        list.SetFocus();
        constexpr int passes = 1000;
        Probe probe;
        auto t0 = Clock::now();
        for (int p = 0; p < passes; ++p)
            for (UINT id : kCommands) {
                probe.m_nID = id;
                frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
            }
        const double ms = msSince(t0) / passes;
        std::printf("command states, one idle pass of %zu commands (edit list focused): %.4f ms (bar 1 ms, %s)\n",
                    std::size(kCommands), ms, verdict(ms, 1.0));
    }

    // A context menu on an inherited service of the ECU variant: load, choose, append.
    {
        CItemTree* items = frame->itemTree();
        OmxBaseVariantPtr base = container->getBaseVariants(0);
        HTREEITEM item = items->findItemByObjectId(OmxDiagLayerPtr(base.object())->getDiagComms(5000)->getId());
        if (item) {
            items->GetTreeCtrl().EnsureVisible(item);
            items->SetFocus();
            CRect r;
            items->GetTreeCtrl().GetItemRect(item, &r, TRUE);
            CPoint p = r.CenterPoint();
            items->GetTreeCtrl().ClientToScreen(&p);
            constexpr int runs = 200;
            auto t0 = Clock::now();
            for (int i = 0; i < runs; ++i) {
                CMenu menu;
                menu.LoadMenu(311);
                const CExpertViewFrame::ContextMenuChoice choice = frame->chooseContextMenu(p);
                CMenu* popup = menu.GetSubMenu(choice.top)->GetSubMenu(choice.group)->GetSubMenu(choice.index);
                if (choice.appendInterpretation) popup->AppendMenu(MF_STRING, 32828, u"Check &Interpretation...");
                menu.DestroyMenu();
            }
            const double ms = msSince(t0) / runs;
            std::printf("context menu prepared (load, choose, append) on an inherited service of 10,000: %.3f ms (bar 5 ms, %s)\n",
                        ms, verdict(ms, 5.0));
        } else {
            std::printf("context menu: the service's node was not found\n");
        }
    }

    // 100,000 recordings of the history (each a new place).
    {
        NavigationHistory history;
        tagBACK_FORWARD_STRUCT entry;
        entry.locationPath = u"<DiagLayerContainer::C><EcuVariant::V>";
        entry.itemText = u"<DiagService::S>";
        auto t0 = Clock::now();
        for (uint32_t i = 1; i <= 100000; ++i) {
            entry.objectId = i;
            history.record(entry);
        }
        const double ms = msSince(t0);
        // The same number of bare copies into a vector, as a measure of the machine's load.
        std::vector<tagBACK_FORWARD_STRUCT> bare;
        auto t1 = Clock::now();
        for (uint32_t i = 1; i <= 100000; ++i) {
            entry.objectId = i;
            bare.push_back(entry);
        }
        std::printf("history: 100,000 recordings: %.2f ms (bar 100 ms, %s), %lld entries; bare copies %.2f ms\n", ms,
                    verdict(ms, 100.0), static_cast<long long>(history.size()), msSince(t1));
    }
    // 4 and 5. Find into the Find channel: over a whole database of about 100,000 objects with 1,000
    // matches (case ignored), and without a match in one layer of 20,000 objects.
    COutputView* output = dbHubServices().outputView ? dbHubServices().outputView() : nullptr;
    struct FindCase {
        const char* what;
        int services, hitEvery;
        bool wholeDatabase;
        const char16_t* text;
        double bar;
    } finds[] = {{"over the whole database", 50000, 50, true, u"hit_", 1000.0},
                 {"without a match in a layer", 10000, 0, false, u"nothing like this", 200.0}};
    for (const FindCase& fc : finds) {
        ODB* db = createKelmotDb(nullptr);
        db->setUndoRecording(false);
        {
            OmxKelmotDbPtr root = db->getRoot();
            OmxBaseVariantPtr base = root->appendDiagLayerContainers()->appendBaseVariants();
            base->setShortName(u"B");
            fillLayer(static_cast<OmxDiagLayer*>(base.get()), fc.services, fc.hitEvery);
            ODBObjectPtr scope = fc.wholeDatabase ? ODBObjectPtr(root) : ODBObjectPtr(base);
            const uint64_t objects = objectCount(scope.get());
            auto t0 = Clock::now();
            runFind(output, u"bench.qyd", scope, fc.text, !fc.wholeDatabase, false);
            if (output) output->flush();
            const double ms = msSince(t0);
            const int lines = output ? output->getLineCount(kOutputFind) - 3 : -1;
            std::printf("find %s of %llu objects, %d result lines: %.1f ms (bar %.0f ms, %s)\n", fc.what,
                        static_cast<unsigned long long>(objects), lines, ms, fc.bar, verdict(ms, fc.bar));
        }
        db->release();
    }

    // The PDX catalog of all data: 200 layer containers, 2,000 job code files of which half share
    // 100 paths.
    {
        ODB* db = createKelmotDb(nullptr);
        db->setUndoRecording(false);
        OmxKelmotDbPtr root = db->getRoot();
        int file = 0;
        for (int c = 0; c < 200; ++c) {
            OmxDiagLayerContainerPtr dlc = root->appendDiagLayerContainers();
            dlc->setShortName(orvadb::fromUtf8("DLC" + std::to_string(c)));
            OmxBaseVariantPtr base = dlc->appendBaseVariants();
            base->setShortName(orvadb::fromUtf8("BV" + std::to_string(c)));
            for (int j = 0; j < 10; ++j, ++file) {
                OmxSingleEcuJobPtr job(static_cast<OmxDiagLayer*>(base.get())->appendDiagComms(eOmxClass_SingleEcuJob));
                job->setShortName(orvadb::fromUtf8("Job" + std::to_string(file)));
                const std::string path = file % 2 ? "..\\java\\Shared" + std::to_string(file % 200) + ".jar"
                                                  : "jobs/Job" + std::to_string(file) + ".jar";
                job->appendProgCodes()->setCodeFile(orvadb::fromUtf8(path));
            }
        }
        auto t0 = Clock::now();
        OmxCatalogPtr catalog = appendPdxCatalogOfAllData(root);
        fillPdxCatalogOfAllData(u"/bench/db/all.qyd", catalog, root);
        const double ms = msSince(t0);
        std::printf("PDX of all data over 200 containers and 2,000 job code files: %u A-blocks, %.1f ms (bar 500 ms, %s)\n",
                    catalog->getAblocksCount(), ms, verdict(ms, 500.0));
        catalog = nullptr;
        root = nullptr;
        db->release();
    }

    // The Find dialog's history write when it closes: 20 entries and a new text.
    {
        for (int n = 0; n < FindDialog::kHistorySize; ++n) {
            CString key, value;
            key.Format(u"String%d", n);
            value.Format(u"search text %d", n);
            setRecentSearchString(key, value);
        }
        constexpr int runs = 50;
        double total = 0;
        for (int i = 0; i < runs; ++i) {
            FindDialog dialog;
            dialog.Create(IDD_FIND_DIALOG, nullptr);
            dialog.stringCombo.SetWindowText(u"a new text");
            auto t0 = Clock::now();
            dialog.DestroyWindow();
            total += msSince(t0);
        }
        const double ms = total / runs;
        std::printf("find dialog history write on close (21 keys, window destruction included): %.3f ms (bar 5 ms, %s)\n",
                    ms, verdict(ms, 5.0));
    }
    // New data: a service in the base variant of 10,000 (no imports, so no choice is asked).
    {
        OmxBaseVariantPtr base = container->getBaseVariants(0);
        frame->locationTree()->selectByPath(CString(base->getPath()), false);
        QCoreApplication::processEvents();
        CItemTree* items = frame->itemTree();
        // Few runs: after each quiet one the resumed notifications fill the navigator anew.
        constexpr int runs = 10;
        // With the windows told of each new element, and (for comparison) with them told nothing.
        for (bool quiet : {false, true}) {
            double total = 0;
            for (int i = 0; i < runs; ++i) {
                HTREEITEM node = items->insertCategoryItem(999, TVI_ROOT, TVI_LAST, true, false, CItemInfo::kCategory,
                                                           u"DiagServices", eOmxClass_DiagService, 0);
                items->GetTreeCtrl().SelectItem(node);
                if (quiet) manager->suspendNotifications(false);
                auto t0 = Clock::now();
                ODBObjectPtr made = frame->createNewDataElement(nullptr, nullptr);
                total += msSince(t0);
                if (quiet) manager->suspendNotifications(true);
                if (!made) std::printf("new data: nothing was made\n");
            }
            const double ms = total / runs;
            std::printf("new data: a service in a layer of 10,000 services%s: %.3f ms (bar 10 ms, %s)\n",
                        quiet ? ", the windows not told" : "", ms, verdict(ms, 10.0));
        }
    }

    // The sibling ECU variants of one among 2,000, over the whole database.
    {
        constexpr int runs = 20;
        size_t found = 0;
        auto t0 = Clock::now();
        for (int i = 0; i < runs; ++i) {
            CArray<OmxEcuVariantPtr, OmxEcuVariantPtr> result;
            frame->collectSiblingEcuVariants(true, variant, result);
            found = static_cast<size_t>(result.GetSize());
        }
        const double ms = msSince(t0) / runs;
        std::printf("sibling ECU variants among 2,000: %.3f ms (bar 20 ms, %s), %zu found\n", ms, verdict(ms, 20.0), found);
    }

    // Toggle elimination: 20 parent references, each target with 10,000 DOPs of the same names.
    {
        ODB* db = createKelmotDb(nullptr);
        db->setUndoRecording(false);
        OmxDiagLayerContainerPtr c = db->getRoot()->appendDiagLayerContainers();
        c->setShortName(u"C");
        OmxEcuVariantPtr layer = c->appendEcuVariants();
        layer->setShortName(u"V");
        ODBObjectPtr element;
        for (int b = 0; b < 20; ++b) {
            OmxBaseVariantPtr parent = c->appendBaseVariants();
            parent->setShortName(orvadb::fromUtf8("B" + std::to_string(b)));
            parent->setOdxId(orvadb::fromUtf8("B" + std::to_string(b) + ".id"));
            auto dictionary = parent->getOrCreateDiagDataDictionarySpec();
            for (int i = 0; i < 10000; ++i) {
                OmxDataObjectPropPtr dop = dictionary->appendDataObjectProps();
                dop->setShortName(orvadb::fromUtf8("D" + std::to_string(i)));
                if (b == 0 && i == 5000) element = dop;
            }
            layer->appendParentRefs()->setTargetTarget(parent.object());
        }
        db->commit(true);
        constexpr int runs = 10;
        auto t0 = Clock::now();
        for (int i = 0; i < runs; ++i) {
            // Eliminate, then bring back.
            frame->toggleEliminationOfData(OmxDiagLayerPtr(layer.object()), element.get(), orvadb::kLayerStateInherited);
            frame->toggleEliminationOfData(OmxDiagLayerPtr(layer.object()), element.get(), orvadb::kLayerStateEliminated);
        }
        const double ms = msSince(t0) / (2 * runs);
        std::printf("toggle elimination, 20 parent references of 10,000 DOPs each: %.3f ms (bar 50 ms, %s)\n", ms,
                    verdict(ms, 50.0));
        element = nullptr;
        layer = nullptr;
        c = nullptr;
        db->release();
    }

    doc->SetModifiedFlag(FALSE);
    app->CloseAllDocuments(FALSE);
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    AfxSetMainWnd(nullptr);
    app->ExitInstance();
    return 0;
}
