// The entry point of the desktop program.
#include <cstdio>
#include <cstdlib>

#include "app/KelmixApp.h"
#include "appconfig/profilenames.h"

// The one application object, built before the entry point runs.
static CKelmixApp theApp;

int main(int argc, char** argv) {
  // The objects built before the entry point (registered message, thread id, class factory)
  // live in a file nothing else of the program names: naming them links them in.
  (void)kelmot::early::uiThreadId();
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "kelmot needs a display: start it in a desktop session, or run it hidden with "
                 "QT_QPA_PLATFORM=offscreen (for example with -RUN <macro>).\n");
    return 2;
  }
  return AfxWinMain(argc, argv);
}
