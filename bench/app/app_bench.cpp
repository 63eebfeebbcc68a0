// The application shell's speed: start-up until the main window shows (offscreen).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/KelmixApp.h"
#include "app/MainFrame.h"
#include "platform/mfc/afxprompt.h"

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
  std::printf("start-up to the shown main window: %.1f ms (best of %d)\n", best, runs);
  return 0;
}
