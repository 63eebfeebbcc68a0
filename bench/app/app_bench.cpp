// The application shell's speed: start-up until the main window shows (offscreen), the
// application's open of a large database until its frame shows beside the object database's own
// open, and one autosave pass over five large databases beside one incremental write.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/KelmixApp.h"
#include "app/MainFrame.h"
#include "appconfig/settings.h"
#include "bench/orvadb/model_generator.h"
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/omx.h"

namespace {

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
  const size_t objects = writeLargeDatabase(first, 100000);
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
  openAndAutosave(dir);
  return 0;
}
