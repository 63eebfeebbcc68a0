// The element sub-panels' figures: printed, never a test.
#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxprompt.h"

void benchPart2();

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/kelmot_panels_bench_XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    setenv("KELMOT_REGISTRY_DIR", dir.c_str(), 1);
    QApplication app(argc, argv);
    CWinApp winApp(u"JQV Kelmot");
    winApp.SetRegistryKey(u"Corvane\\JQV9");
    AfxSetPromptMode(AfxPromptMode::Script);
    benchPart2();
    std::filesystem::remove_all(dir);
    return 0;
}
