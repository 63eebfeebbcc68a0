// document_io_bench [MEGABYTES]: the document's Import ASAM, Export as ODX by default names and
// Check database of a generated ODX file (default 150 MB) against the bare library calls, and
// writeExportDatabase of a container of 100,000 objects with 50,000 references to relink (a tenth
// of that below 10 MB).
// The short parts (export, export database) run a warm-up and then alternating rounds of both
// sides on the same input, and print medians; the export checks that both sides wrote the same
// bytes.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../odx/odx_generator.h"
#include "hub/DbManager.h"
#include "document/DocumentIoDatabases.h"
#include "document/KelEdiXDoc.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "platform/orvadb/path_texts.h"

namespace fs = std::filesystem;

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <class F> double timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return seconds(start);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A warm-up of both sides, then rounds in alternating order: the seconds of each side.
template <class A, class B>
std::pair<std::vector<double>, std::vector<double>> alternatingRounds(int rounds, A&& a, B&& b) {
    a();
    b();
    std::vector<double> as, bs;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) {
            bs.push_back(b());
            as.push_back(a());
        } else {
            as.push_back(a());
            bs.push_back(b());
        }
    }
    return {as, bs};
}

// Whether two folders hold the same files with the same bytes.
bool sameFiles(const fs::path& a, const fs::path& b) {
    auto files = [](const fs::path& d) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto names = files(a);
    if (names.empty() || names != files(b)) return false;
    for (const std::string& n : names) {
        std::ifstream x(a / n, std::ios::binary), y(b / n, std::ios::binary);
        if (!std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                        std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>()))
            return false;
    }
    return true;
}

// Peak resident memory of the process so far, in MB.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
    }
    return 0;
}

MString m16(const fs::path& p) { return orvadb::fromUtf8(p.string()); }

size_t countObjects(ODBObject* o) {
    size_t n = 1;
    for (uint32_t l = 0; l < o->getListCount(); ++l)
        for (uint32_t i = 0; i < o->getChildCount(l); ++i) n += countObjects(o->getChild(l, i));
    return n;
}

// A new database file with a consistent root, opened in a document.
std::unique_ptr<CKelEdiXDoc> openDocument(const fs::path& file) {
    ODB* db = createKelmotDb(m16(file).c_str());
    db->getRoot()->setOdxVersion(u"2.2.0");
    db->getRoot()->setConsistencyState(0);
    db->commit(true);
    db->write();
    db->release();
    auto doc = std::make_unique<CKelEdiXDoc>();
    doc->m_bAutoDelete = FALSE;
    if (!doc->OnOpenDocument(CString::FromUtf8(file.string()))) return nullptr;
    doc->SetPathName(CString::FromUtf8(file.string()), FALSE);
    return doc;
}

void scriptFileAnswer(AfxPromptKind kind, const fs::path& path) {
    AfxPromptStep step;
    step.kind = kind;
    step.paths = {CString::FromUtf8(path.string())};
    AfxPromptScriptAdd(step);
}

void scriptMessageAnswer(int answer) {
    AfxPromptStep step;
    step.answer = answer;
    AfxPromptScriptAdd(step);
}

// 16,667 data objects (three objects each) and one request of 50,000 parameters that point at
// them by path texts the copy must relink; a tenth of that for a smoke run.
void writeRelinkFixture(const fs::path& file, bool small) {
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER ID=\"R\">"
           "<SHORT-NAME>Relink</SHORT-NAME><BASE-VARIANTS><BASE-VARIANT ID=\"RB\"><SHORT-NAME>RB</SHORT-NAME>"
           "<DIAG-DATA-DICTIONARY-SPEC><DATA-OBJECT-PROPS>";
    const int kDops = small ? 1667 : 16667, kParams = small ? 5000 : 50000;
    for (int i = 0; i < kDops; ++i)
        out << "<DATA-OBJECT-PROP ID=\"D" << i << "\"><SHORT-NAME>DOP_" << i
            << "</SHORT-NAME><COMPU-METHOD><CATEGORY>IDENTICAL</CATEGORY></COMPU-METHOD>"
               "<PHYSICAL-TYPE BASE-DATA-TYPE=\"A_UINT32\"/></DATA-OBJECT-PROP>";
    out << "</DATA-OBJECT-PROPS></DIAG-DATA-DICTIONARY-SPEC><REQUESTS><REQUEST ID=\"RQ\"><SHORT-NAME>RQ</SHORT-NAME>"
           "<PARAMS>";
    for (int i = 0; i < kParams; ++i)
        out << "<PARAM xsi:type=\"VALUE\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SHORT-NAME>P" << i
            << "</SHORT-NAME><BYTE-POSITION>0</BYTE-POSITION><DOP-REF ID-REF=\"D" << (i % kDops) << "\"/></PARAM>";
    out << "</PARAMS></REQUEST></REQUESTS></BASE-VARIANT></BASE-VARIANTS></DIAG-LAYER-CONTAINER></ODX>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CWinApp app(u"JQV Kelmot");
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 150.0;
    const fs::path dir = fs::temp_directory_path() / ("document_io_bench." + std::to_string(::getpid()));
    fs::create_directories(dir / "temp");
    setenv("TEMP", (dir / "temp").c_str(), 1);
    setenv("BRAMKIT_CONFIG_PATH", (dir / "config").c_str(), 1);

    auto* frame = new CFrameWnd;
    frame->Create(nullptr, u"bench");
    app.m_pMainWnd = frame;
    COutputView output;
    output.CreateView(frame, 375);
    dbHubServices().outputView = [&output] { return &output; };
    AfxSetPromptMode(AfxPromptMode::Script);

    const fs::path odx = dir / "generated.odx-d";
    const uint64_t bytes = odxbench::generateOdx(odx.string(), static_cast<uint64_t>(megabytes * 1048576.0));
    if (!bytes) {
        std::fprintf(stderr, "cannot write %s\n", odx.string().c_str());
        return 1;
    }
    const double size = bytes / 1048576.0;

    // ---- import
    ODB* bare = createKelmotDb(m16(dir / "bare.qyd").c_str());
    const double bareImport = timed([&] {
        ImportSettings s;
        s.setImportProperties(false, false, false, true, true, false, false, false);
        importODXToDatabase(bare, {m16(odx)}, nullptr, s, nullptr);
    });
    auto doc = openDocument(dir / "doc.qyd");
    if (!doc) return 1;
    scriptFileAnswer(AfxPromptKind::FileOpen, odx);
    const double docImport = timed([&] { doc->OnImportAsam(); });
    std::printf("%.0f MB: Import ASAM %.2f s through the document job, bare import %.2f s: %.2fx (bar: 1.1x), result %d\n",
                size, docImport, bareImport, docImport / bareImport, doc->m_importResult);
    bare->release();

    // ---- export by default names: both sides write the document's database, each into a folder
    // of its own that already holds the files of a warm-up round.
    ODB* docDb = doc->getDbManager()->getDatabase();
    fs::create_directories(dir / "bare_out");
    fs::create_directories(dir / "doc_out");
    auto bareExport = [&] {
        return timed([&] {
            ExportData data;
            data.exportFolder = m16(dir / "bare_out");
            OmxKelmotDbPtr root = docDb->getRoot();
            for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i)
                data.entries.emplace_back(root->getDiagLayerContainers(i).object());
            startODXExport(docDb, data, nullptr);
        });
    };
    auto docExport = [&] {
        doc->getDbManager()->getDatabaseRoot()->setConsistencyState(0);
        scriptMessageAnswer(IDYES);
        scriptFileAnswer(AfxPromptKind::Folder, dir / "doc_out");
        return timed([&] { doc->OnExportAsOdx(); });
    };
    constexpr int kExportRounds = 5;
    const auto [bareExports, docExports] = alternatingRounds(kExportRounds, bareExport, docExport);
    if (!sameFiles(dir / "bare_out", dir / "doc_out")) {
        std::fprintf(stderr, "Export as ODX and the bare export wrote different files\n");
        return 1;
    }
    std::printf("%.0f MB: Export as ODX by default names %.2f s, bare export %.2f s (medians of %d rounds, "
                "same files): %.2fx (bar: 1.1x)\n",
                size, median(docExports), median(bareExports), kExportRounds,
                median(docExports) / median(bareExports));

    // ---- check database
    const size_t objects = countObjects(doc->getDbManager()->getDatabaseRoot().object());
    const double check = timed([&] { doc->OnCheckDatabase(); });
    std::printf("%.0f MB: Check database of %zu objects %.2f s (%.0f objects/s), %.2fx the import (bar: 2x), "
                "peak memory %.0f MB, state %d\n",
                size, objects, check, objects / check, check / docImport, peakMegabytes(),
                doc->getDbManager()->getDatabaseRoot()->getConsistencyState());
    doc->closeDatabase(true, false);
    doc.reset();

    // ---- export database
    const fs::path relink = dir / "relink.odx-d";
    // Inputs under 10 MB are smoke runs: the relink fixture shrinks with them.
    writeRelinkFixture(relink, size < 10);
    auto source = openDocument(dir / "relink.qyd");
    if (!source) return 1;
    ODB* db = source->getDbManager()->getDatabase();
    {
        ImportSettings s;
        s.setImportProperties(false, false, false, true, true, false, false, false);
        importODXToDatabase(db, {m16(relink)}, nullptr, s, nullptr);
    }
    OmxKelmotDbPtr root = db->getRoot();
    ODBObject* container = root->findDiagLayerContainers(u"Relink").object();
    std::vector<ODBObjectPtr> contained;
    collectContainedObjects(container, contained);
    // The parameters point by path texts, which the copy resolves only through relinking.
    size_t references = 0;
    {
        orvadb::PathTexts paths;
        for (const ODBObjectPtr& o : contained) {
            const orvadb::MemberMeta* m = o->getClassMeta()->member("DopRef");
            if (!m) continue;
            ODBReferencePtr r = orvadb::getReference(o.get(), m);
            ODBObject* target = r ? r->getTarget() : nullptr;
            if (!target) continue;
            r->setSnPathRef(paths.of(target));
            target->Release();
            ++references;
        }
    }
    db->commit(true);
    // The copy alone: what writeExportDatabase does without relinking and check (a new
    // database file without undo, the element copied, written and closed).
    auto copyAlone = [&] {
        const fs::path file = dir / "copy_only.qyx";
        const double t = timed([&] {
            ODB* plain = createKelmotDb(m16(file).c_str());
            plain->setUndoRecording(false);
            OmxKelmotDbPtr r = plain->getRoot();
            r->setOdxVersion(root->getOdxVersion());
            copyObject(container, r.object(), r.object()->getClassMeta()->member("DiagLayerContainers"));
            r = OmxKelmotDbPtr();
            plain->commit(true);
            plain->close(true);
            plain->release();
        });
        fs::remove(file);
        return t;
    };
    auto wholeCall = [&] {
        return timed([&] { source->writeExportDatabase(u"Relink", CString::FromUtf8((dir / "relink").string())); });
    };
    constexpr int kCopyRounds = 3;
    const auto [copies, wholes] = alternatingRounds(kCopyRounds, copyAlone, wholeCall);
    std::printf("writeExportDatabase of %zu objects with %zu references to relink: copy alone %.2f s, whole call "
                "%.2f s (medians of %d rounds): %.2fx (bar: 3x)\n",
                contained.size() + 1, references, median(copies), median(wholes), kCopyRounds,
                median(wholes) / median(copies));
    root = OmxKelmotDbPtr();
    source->closeDatabase(true, false);
    source.reset();
    AfxGetApp()->m_pMainWnd = nullptr;
    frame->DestroyWindow();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
