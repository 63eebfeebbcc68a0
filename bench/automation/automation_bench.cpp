// Speed of the automation objects and the macro host: calls from a macro into the document
// object, and RunMacro over 20 macro files (first run, and again with the files unchanged).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/KelmixApp.h"
#include "app/KelmotODXAppProxy.h"
#include "app/KelmotTypeLib.h"
#include "app/MacroHost.h"
#include "app/MainFrame.h"
#include "app/resources/resource.h"
#include "document/KelEdiXDoc.h"
#include "platform/mfc/afxprompt.h"
#include "platform/ole/bstr.h"
#include "platform/orvadb/orvadb.h"

namespace {

// Creates the parent folder first, so callers can name a path in a folder that does not exist yet.
// Truncate makes a second write replace the old text, and the file is closed when f goes out of
// scope, so a macro run after the call reads the full text.
void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(text);
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Declared before qapp and app, so it is destroyed after them: the folder with the registry,
  // configuration and database files outlives the application that uses them.
  QTemporaryDir dir;
  auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  ::setenv("KELMOT_REGISTRY_DIR", at("registry").toUtf8().constData(), 1);
  ::setenv("BRAMKIT_DEFAULT_CONFIG_PATH", at("Config").toUtf8().constData(), 1);
  ::setenv("BRAMKIT_CONFIG_PATH", at("user").toUtf8().constData(), 1);
  ::setenv("BRAMKIT_INSTALLATION_PATH", at("install").toUtf8().constData(), 1);
  ::setenv("XDG_DATA_HOME", at("data").toUtf8().constData(), 1);
  write(at("Config/JqvConfig.txt"), "product = JQV Kelmot\n");
  QDir().mkpath(at("install"));
  kelmot::automation::writeTypeLibs(at("install").toStdU16String());

  QApplication qapp(argc, argv);
  AfxSetPromptMode(AfxPromptMode::Hidden);
  auto app = std::make_unique<CKelmixApp>();
  if (!app->InitInstance()) {
    std::fprintf(stderr, "start-up failed\n");
    return 1;
  }
  {
    // The database is written and released inside this block, before the proxy opens the same
    // file. Its one container, C, is the Item(0) that the wrapper macros fetch.
    ODB* db = createKelmotDb(at("bench.qyd").toStdU16String().c_str());
    db->getRoot()->appendDiagLayerContainers()->setShortName(u"C");
    db->commit(true);
    db->write();
    db->release();
  }
  auto* proxy = new CKelmotODXAppProxy;
  if (!proxy->Open(ole::Bstr(at("bench.qyd").toStdU16String()).get(), FALSE)) {
    std::fprintf(stderr, "the database did not open\n");
    return 1;
  }
  CMainFrame* frame = app->mainFrame();

  // Calls from a macro into the document object.
  constexpr int calls = 100000;
  // The bound 100000 in both loops is literal text and must equal calls, which callsPerSecond
  // divides by; changing one alone falsifies the rate.
  write(at("user/calls.qym"), "Function CallLoop()\n  Set d = Application.ActiveDocument\n  For i = 1 To 100000\n"
                              "    x = d.Consistency\n  Next\nEnd Function\nFunction Noop()\nEnd Function\n"
                              "Function WrapperLoop()\n  Set c = Application.ActiveDocument.Database.DiagLayerContainers.Item(0)\n"
                              "  For i = 1 To 100000\n    x = c.ShortName\n  Next\nEnd Function\n"
                              "Function WrapperSetUp()\n  Set c = Application.ActiveDocument.Database.DiagLayerContainers.Item(0)\n"
                              "End Function\n");
  // A loop's calls per second: its run less a run that only reaches the object.
  auto callsPerSecond = [&](const char16_t* loop, const char16_t* reach) {
    // An untimed run first, so that loading the newly written macro file is not counted in
    // reachRun.
    frame->RunMacro(reach);
    auto t0 = std::chrono::steady_clock::now();
    frame->RunMacro(reach);
    const double reachRun = msSince(t0);
    t0 = std::chrono::steady_clock::now();
    if (!frame->RunMacro(loop)) std::fprintf(stderr, "the loop macro failed\n");
    // For example, a loop run of 102 ms and a reach run of 2 ms leave 100 ms, so 100000 / 0.1
    // gives 1,000,000 calls/s.
    return calls / ((msSince(t0) - reachRun) / 1000.0);
  };
  std::printf("macro calls into the document object (Consistency): %.0f calls/s\n", callsPerSecond(u"CallLoop", u"Noop"));
  std::printf("macro calls into a wrapper attribute (ShortName): %.0f calls/s\n",
              callsPerSecond(u"WrapperLoop", u"WrapperSetUp"));
  std::printf("endpoint round trip of one call: see endpoint_bench\n");

  // RunMacro over 20 files of 5,000 lines in all.
  QFile::remove(at("user/calls.qym"));
  // Each function is 5 lines, so 50 functions make 250 lines a file and 20 files make 5,000. The
  // file and function numbers keep the names unique, from M0_0 to M19_49.
  for (int f = 0; f < 20; ++f) {
    QByteArray text;
    for (int m = 0; m < 50; ++m) {
      text += QByteArray("Function M") + QByteArray::number(f) + "_" + QByteArray::number(m) + "()\n";
      text += "  Dim a, b\n  a = 1\n  b = a + 1\n";
      text += "End Function\n";
    }
    write(at("user/file") + QString::number(f) + ".qym", text);
  }
  MacroHost& host = frame->macroHost();
  auto t0 = std::chrono::steady_clock::now();
  frame->RunMacro(u"M0_0");
  const double firstRun = msSince(t0);
  // Taken after the first run, so the difference printed at the end covers the second run and the
  // collection together, while the time beside it is the collection's alone.
  const int reads = host.cache().readCount();
  t0 = std::chrono::steady_clock::now();
  frame->RunMacro(u"M0_0");
  const double secondRun = msSince(t0);
  bool changed = false;
  t0 = std::chrono::steady_clock::now();
  host.CollectMacroFiles(MacroHost::configFolder() + u"*.QYM", changed);
  const double collect = msSince(t0);
  std::printf("RunMacro over 20 macro files of 5,000 lines, first run: %.1f ms\n", firstRun);
  std::printf("RunMacro over the same files unchanged, second run: %.1f ms\n", secondRun);
  std::printf("file collection of the unchanged files: %.3f ms, %d files read\n", collect, host.cache().readCount() - reads);

  // In MFC, GetIDispatch(FALSE) adds no reference, so this Release gives up the one the proxy was
  // created with. There is no delete for it, and proxy must not be used afterwards.
  proxy->GetIDispatch(FALSE)->Release();
  app->CloseAllDocuments(TRUE);
  app->m_pMainWnd->DestroyWindow();
  // Cleared once the window is destroyed, so that ExitInstance does not run with a main window
  // pointer to a destroyed window.
  AfxSetMainWnd(nullptr);
  app->ExitInstance();
  return 0;
}
