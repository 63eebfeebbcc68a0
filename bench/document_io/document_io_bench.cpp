// document_io_bench [MEGABYTES]: the document's Import ASAM, Export as ODX by default names and
// Check database of a generated ODX file (default 150 MB) against the bare library calls, and
// writeExportDatabase of a container of 100,000 objects with 50,000 references to relink.
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../odx/odx_generator.h"
#include "document/DbManager.h"
#include "document/DocumentIoDatabases.h"
#include "document/KelEdiXDoc.h"
#include "navigators/OutputView.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odx/odx_export.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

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
// them by path texts the copy must relink.
void writeRelinkFixture(const fs::path& file) {
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER ID=\"R\">"
           "<SHORT-NAME>Relink</SHORT-NAME><BASE-VARIANTS><BASE-VARIANT ID=\"RB\"><SHORT-NAME>RB</SHORT-NAME>"
           "<DIAG-DATA-DICTIONARY-SPEC><DATA-OBJECT-PROPS>";
    constexpr int kDops = 16667, kParams = 50000;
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

    // ---- export by default names
    fs::create_directories(dir / "bare_out");
    fs::create_directories(dir / "doc_out");
    const double bareExport = timed([&] {
        ExportData data;
        data.exportFolder = m16(dir / "bare_out");
        OmxKelmotDbPtr root = bare->getRoot();
        for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i)
            data.entries.emplace_back(root->getDiagLayerContainers(i).object());
        startODXExport(bare, data, nullptr);
    });
    doc->getDbManager()->getDatabaseRoot()->setConsistencyState(0);
    scriptMessageAnswer(IDYES);
    scriptFileAnswer(AfxPromptKind::Folder, dir / "doc_out");
    const double docExport = timed([&] { doc->OnExportAsOdx(); });
    std::printf("%.0f MB: Export as ODX by default names %.2f s, bare export %.2f s: %.2fx (bar: 1.1x)\n", size,
                docExport, bareExport, docExport / bareExport);

    // ---- check database
    const size_t objects = countObjects(doc->getDbManager()->getDatabaseRoot().object());
    const double check = timed([&] { doc->OnCheckDatabase(); });
    std::printf("%.0f MB: Check database of %zu objects %.2f s (%.0f objects/s), %.2fx the import (bar: 2x), "
                "peak memory %.0f MB, state %d\n",
                size, objects, check, objects / check, check / docImport, peakMegabytes(),
                doc->getDbManager()->getDatabaseRoot()->getConsistencyState());
    doc->closeDatabase(true, false);
    doc.reset();
    bare->release();

    // ---- export database
    const fs::path relink = dir / "relink.odx-d";
    writeRelinkFixture(relink);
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
    for (const ODBObjectPtr& o : contained) {
        const orvadb::MemberMeta* m = o->getClassMeta()->member("DopRef");
        if (!m) continue;
        ODBReferencePtr r = orvadb::getReference(o.get(), m);
        ODBObject* target = r ? r->getTarget() : nullptr;
        if (!target) continue;
        r->setSnPathRef(target->getPath());
        target->Release();
        ++references;
    }
    db->commit(true);
    // The copy alone: the same new database file with the element copied, written and closed,
    // without relinking and check.
    const double copyAlone = timed([&] {
        ODB* plain = createKelmotDb(m16(dir / "copy_only.qyx").c_str());
        OmxKelmotDbPtr r = plain->getRoot();
        copyObject(container, r.object(), r.object()->getClassMeta()->member("DiagLayerContainers"));
        r = OmxKelmotDbPtr();
        plain->commit(true);
        plain->close(true);
        plain->release();
    });
    const double whole = timed([&] { source->writeExportDatabase(u"Relink", CString::FromUtf8((dir / "relink").string())); });
    std::printf("writeExportDatabase of %zu objects with %zu references to relink: copy alone %.2f s, whole call "
                "%.2f s: %.2fx (bar: 3x)\n",
                contained.size() + 1, references, copyAlone, whole, whole / copyAlone);
    root = OmxKelmotDbPtr();
    source->closeDatabase(true, false);
    source.reset();
    AfxGetApp()->m_pMainWnd = nullptr;
    frame->DestroyWindow();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
