// Figures of the element sub-panels (printed; a figure over its bar is marked "OVER").
#include "bench/panels/panels_bench.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "hub/OutputView.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

namespace {
// The second id is the control inside the template that main turns into the host's frame.
constexpr UINT kHostTemplate = 9390, kHostFrame = 9391;
}  // namespace

AFX_RESOURCES(panels_bench_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", kHostFrame, 4, 4, 400, 300)};
    AfxRegisterDialogTemplate({kHostTemplate, u"Panels", 0, 0, 410, 310, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 8,
                               items, AFX_DIALOG_ITEMS_COUNT(items)});
}

// Compares the unrounded time, and only a larger one is marked: against a bar of 20, 20.0 passes
// while 20.04 prints as 20.0 with "OVER". The mark does not change the exit code.
void figure(const char* what, double ms, double bar) {
    std::printf("%-56s %8.1f ms  (bar %.0f ms)%s\n", what, ms, bar, ms > bar ? "  OVER" : "");
}

void PanelBench::show(CSubDialog* panel, UINT templateId) {
    // Clears the frame first, so that a panel still open is deleted and not lost when the new one
    // takes its place.
    close();
    host.frame.createSubDialog(panel, templateId, false);
}

void PanelBench::close() {
    // The frame forgets the panel before the window goes, so it never points to a half-destroyed
    // one. A second call finds null and does nothing.
    CSubDialog* panel = host.frame.subDialog;
    host.frame.subDialog = nullptr;
    if (!panel) return;
    if (panel->GetSafeHwnd()) panel->DestroyWindow();
    delete panel;
}

int main(int argc, char** argv) {
    // Qt reads the platform when QApplication is constructed, so this must come before it. A value
    // set by the caller wins.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/kelmot_panels_bench_XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    setenv("KELMOT_REGISTRY_DIR", dir.c_str(), 1);
    QApplication app(argc, argv);
    CWinApp winApp(u"JQV Kelmot");
    winApp.SetRegistryKey(u"Corvane\\JQV9");
    AfxSetPromptMode(AfxPromptMode::Script);

    DbManager manager(nullptr);
    COutputView output;
    manager.setOutputView(&output);
    if (!manager.openDatabase(CString((dir / "bench.qyd").string().c_str()), false)) {
        std::fprintf(stderr, "cannot create the bench database in %s\n", dir.c_str());
        return 1;
    }
    PanelBench::Host host;
    host.Create(kHostTemplate, nullptr);
    host.setDbManager(&manager);
    // Needs the window of the control, which exists only after host.Create.
    host.frame.SubclassDlgItem(kHostFrame, &host);
    OmxDiagLayerContainerPtr container = manager.getDatabaseRoot()->appendDiagLayerContainers();
    container->setShortName(u"DLC");
    PanelBench bench{manager, host, container->appendBaseVariants(), {}};
    bench.variant->setShortName(u"BV");
    bench.dds = bench.variant->getOrCreateDiagDataDictionarySpec();
    manager.getDatabase()->commit(true);

    benchLists(bench);
    benchParamPanels(bench);
    benchPart2(bench);

    // Goes from the inside out: the panel before its host window, and the folder last, once the
    // database in it is closed.
    bench.close();
    host.DestroyWindow();
    bench.variant = OmxBaseVariantPtr();
    bench.dds = OmxDiagDataDictionarySpecPtr();
    manager.closeDatabase(true, false);
    std::filesystem::remove_all(dir);
    return 0;
}
