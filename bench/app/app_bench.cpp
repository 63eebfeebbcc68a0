// The application shell's speed: start-up until the main window shows (offscreen), the
// application's open of a large database until its frame shows beside the object database's own
// open, one autosave pass over five large databases beside one incremental write, the open of the
// largest real ODX file until its tree shows, and the processor time an open database costs
// while the user does nothing (in the Expert-View, and in the ECU-View with a service selected).
#include <QApplication>
#include <string_view>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <sys/resource.h>

#include "app/KelmixApp.h"
#include "app/MainFrame.h"
#include "appconfig/settings.h"
#include "bench/orvadb/model_generator.h"
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "navigators/LocationTree.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/omx.h"

namespace {

// --small: the smoke size CTest runs (fewer objects, a shorter idle measurement).
bool gSmall = false;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }
const char* verdict(bool ok) { return ok ? "within the bar" : "OVER THE BAR"; }
CString cs(const QString& s) { return CString::FromUtf8(s.toStdString()); }
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A database file of about that many objects; the count it holds.
size_t writeLargeDatabase(const QString& file, size_t objects) {
  ODB* db = createKelmotDb(nullptr);
  db->setUndoRecording(false);
  orvadbbench::Gen g{db};
  orvadbbench::build(g, objects);
  db->getRoot()->setOdxVersion(u"2.2.0");
  db->write(MString(cs(file).GetString()).c_str());
  db->release();
  return g.objects;
}

// 100 services of the first base variant get a new text.
void change100(ODB* db, const std::u16string& text) {
  OmxDiagLayerContainerPtr container = db->getRoot()->getDiagLayerContainers(0);
  OmxDiagLayerPtr layer(container->getBaseVariants(0).object());
  for (uint32_t i = 0; i < 100; ++i) layer->getDiagComms(i * 10)->setSemantic(text.c_str());
}

// The application's open of large databases and the autosave pass over them.
void openAndAutosave(const QTemporaryDir& dir) {
  auto at = [&](const QString& name) { return dir.filePath(name); };
  const QString first = at("db0.qyd");
  const size_t objects = writeLargeDatabase(first, gSmall ? 20000 : 100000);
  for (int i = 1; i < 5; ++i) QFile::copy(first, at(QString("db%1.qyd").arg(i)));
  QFile::copy(first, at("bare.qyd"));

  // The object database's own open, the median of five.
  std::vector<double> bare;
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    ODB* db = openKelmotDb(MString(cs(at("bare.qyd")).GetString()).c_str(), false);
    bare.push_back(msSince(t0));
    if (db) db->release();
  }

  setAutoSaveMinutes(1);
  auto app = std::make_unique<CKelmixApp>();
  if (!app->InitInstance()) return;
  CMainFrame* frame = app->mainFrame();
  QCoreApplication::processEvents();
  // Each timed open is closed again before the next, as each bare open is released: both then
  // build their objects in memory freed by the one before. The autosave pass opens its five after.
  std::vector<double> opens;
  std::vector<CKelEdiXDoc*> docs;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5; ++i) {
      auto t0 = Clock::now();
      auto* doc = dynamic_cast<CKelEdiXDoc*>(app->OpenDocumentFile(cs(at(QString("db%1.qyd").arg(i))), false));
      QCoreApplication::processEvents();
      if (round == 0) opens.push_back(msSince(t0));
      if (!doc || !frame->MDIGetActive()) {
        std::printf("application's open FAILED\n");
        return;
      }
      if (round == 0) {
        doc->OnCloseDocument();
        QCoreApplication::processEvents();
      } else {
        docs.push_back(doc);
      }
    }
  }
  const double tOpen = median(opens), tBare = median(bare);
  std::printf("application's open of %zu objects until its frame shows (median of 5): %.0f ms; object database's open: %.0f ms; %.2fx (bar 1.5x: %s)\n",
              objects, tOpen, tBare, tOpen / tBare, verdict(tOpen <= 1.5 * tBare));

  // Autosave after 100 changes in one database, against one incremental write of such changes;
  // medians of rounds that alternate the two.
  ODB* changed = docs.front()->getDbManager()->getDatabase();
  ODB* other = docs.back()->getDbManager()->getDatabase();
  std::vector<double> passes, writes;
  bool ok = true;
  for (int round = 0; round < 7; ++round) {
    change100(changed, u"autosave " + std::u16string(1, char16_t(u'a' + round)));
    auto t0 = Clock::now();
    frame->autosaveTick();
    passes.push_back(msSince(t0));
    ok = ok && !changed->isModified() && !frame->hasDeferredAutosave();
    change100(other, u"write " + std::u16string(1, char16_t(u'a' + round)));
    other->commit(true);
    t0 = Clock::now();
    ok = other->write() && ok;
    writes.push_back(msSince(t0));
  }
  const double tPass = median(passes), tWrite = median(writes);
  std::printf("autosave pass over 5 open databases of %zu objects after 100 changes in one (median of 7): %.1f ms; one incremental write: %.1f ms; %.2fx (bar 2x: %s)%s\n",
              objects, tPass, tWrite, tPass / tWrite, verdict(tPass <= 2 * tWrite), ok ? "" : " FAILED");
  app->CloseAllDocuments(TRUE);
  frame->DestroyWindow();
  AfxSetMainWnd(nullptr);
  app->ExitInstance();
}

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The largest ODX file or PDX package of the real test data, or an empty path.
std::filesystem::path largestTestFile() {
  const char* env = std::getenv("KELMOT_TESTDATA");
  const std::filesystem::path dir = env && *env ? env : KELMOT_TESTDATA_DEFAULT;
  std::error_code ec;
  std::filesystem::path best;
  uintmax_t size = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext.rfind(".odx", 0) != 0 && ext != ".pdx")) continue;
    if (it->file_size() > size) size = it->file_size(), best = it->path();
  }
  return best;
}

// The command line's road for an ODX file: a new database, the import, the frame with its
// Category Navigator filled.
void openLargestTestFile() {
  const std::filesystem::path file = largestTestFile();
  if (file.empty()) {
    std::printf("open of the largest test file: no test data found (KELMOT_TESTDATA)\n");
    return;
  }
  auto app = std::make_unique<CKelmixApp>();
  if (!app->InitInstance()) return;
  QCoreApplication::processEvents();
  std::vector<double> times;
  bool ok = true;
  for (int i = 0; i < 5 && ok; ++i) {
    auto t0 = Clock::now();
    auto* doc = dynamic_cast<CKelEdiXDoc*>(app->importIntoNewDatabase({CString::FromUtf8(file.string())}, false));
    QCoreApplication::processEvents();
    auto* tree = doc ? dynamic_cast<CLocationTree*>(doc->getLocationTree()) : nullptr;
    ok = tree && tree->GetTreeCtrl().GetCount() > 2;
    times.push_back(msSince(t0));
    if (doc) doc->OnCloseDocument();
    QCoreApplication::processEvents();
  }
  std::printf("open of the largest test file (%s, %ju bytes) until its tree shows (median of 5): %.0f ms%s\n",
              file.filename().string().c_str(), static_cast<uintmax_t>(std::filesystem::file_size(file)), median(times),
              ok ? "" : " FAILED");
  app->m_pMainWnd->DestroyWindow();
  AfxSetMainWnd(nullptr);
  app->ExitInstance();
}

// A small database for the ECU-View: a base variant with one service in a functional unit.
bool writeEcuDatabase(const QString& file) {
  ODB* db = createKelmotDb(MString(cs(file).GetString()).c_str());
  if (!db) return false;
  {
    OmxKelmotDbPtr root = db->getRoot();
    root->setOdxVersion(u"2.2.0");
    OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
    container->setShortName(u"C");
    OmxProtocolPtr protocol = container->appendProtocols();
    protocol->setShortName(u"P");
    OmxBaseVariantPtr base = container->appendBaseVariants();
    base->setShortName(u"BV");
    base->appendParentRefs(eOmxClass_ProtocolParentRef)->setTargetTarget(protocol.get());
    OmxFunctClassPtr unit = base->appendFunctClasss();
    unit->setShortName(u"FC_READ");
    OmxDiagServicePtr service(static_cast<OmxDiagService*>(OmxDiagLayerPtr(base.get())->appendDiagComms(eOmxClass_DiagService).get()));
    service->setShortName(u"S_READ");
    service->addFunctClassRefs(unit.get());
  }
  db->commit(true);
  const bool ok = db->write();
  db->release();
  return ok;
}

// Selects the service's own item in the ECU-View's tree.
bool selectTheService(CKelEdiXDoc* doc) {
  auto* frame = doc ? dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame()) : nullptr;
  CEcuViewTreeView* tree = frame ? frame->tree() : nullptr;
  HTREEITEM item = tree ? tree->findItemByPathText(u"<DiagService::S_READ>", nullptr) : nullptr;
  return item && tree->GetTreeCtrl().SelectItem(item);
}

// Kelmot's own message loop with a database open and nothing happening: the processor time the
// process takes over 5 s. The view is the Expert-View, or the ECU-View with a service selected.
void idleWithOneDatabase(const QString& file, bool ecuViewWithService) {
  const char* what = ecuViewWithService ? "idle in the ECU-View with a service selected" : "idle with one database open";
  auto app = std::make_unique<CKelmixApp>();
  if (!app->InitInstance()) return;
  if (ecuViewWithService) {
    setShowSwitchDlgAlways(0);
    app->m_requestedView = 1;
  }
  auto* doc = dynamic_cast<CKelEdiXDoc*>(app->OpenDocumentFile(cs(file), false));
  QCoreApplication::processEvents();
  if (!doc || (ecuViewWithService && !selectTheService(doc))) {
    std::printf("%s: open FAILED\n", what);
    return;
  }
  // A second to settle, then 5 s measured.
  const int settle = gSmall ? 200 : 1000, measured = gSmall ? 1000 : 5000;
  double cpu0 = 0, cpu = 0;
  QTimer::singleShot(settle, [&] { cpu0 = processCpuSeconds(); });
  QTimer::singleShot(settle + measured, [&] {
    cpu = processCpuSeconds() - cpu0;
    app->CloseAllDocuments(TRUE);
    app->m_pMainWnd->DestroyWindow();
    AfxSetMainWnd(nullptr);
    QCoreApplication::quit();
  });
  app->Run();
  const double share = 100.0 * cpu / (measured / 1000.0);
  std::printf("%s, process time over %d s: %.2f s, %.1f%% of a core (bar 1%%: %s)\n", what, measured / 1000, cpu, share,
              verdict(share < 1.0));
}

}  // namespace

int main(int argc, char** argv) {
  gSmall = argc > 1 && std::string_view(argv[1]) == "--small";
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
  constexpr int runs = 5;
  double best = 1e9, first = 0;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    auto app = std::make_unique<CKelmixApp>();
    if (!app->InitInstance()) {
      std::fprintf(stderr, "start-up failed\n");
      return 1;
    }
    QCoreApplication::processEvents();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, ms);
    if (i == 0) first = ms;
    app->m_pMainWnd->DestroyWindow();
    AfxSetMainWnd(nullptr);
    app->ExitInstance();
    app.reset();
    QCoreApplication::processEvents();
  }
  std::printf("start-up to the shown main window, first in the process: %.1f ms\n", first);
  std::printf("start-up to the shown main window: %.1f ms (best of %d; bar 1 s: %s)\n", best, runs, verdict(best < 1000));
  ::setenv("TEMP", at("temp").toUtf8().constData(), 1);
  QDir().mkpath(at("temp"));
  openAndAutosave(dir);
  openLargestTestFile();
  idleWithOneDatabase(dir.filePath("db0.qyd"), false);
  const QString ecu = dir.filePath("ecu.qyd");
  if (writeEcuDatabase(ecu)) idleWithOneDatabase(ecu, true);
  else std::printf("idle in the ECU-View with a service selected: database FAILED\n");
  return 0;
}
