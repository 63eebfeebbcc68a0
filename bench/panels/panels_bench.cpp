// The element sub-panels: creation and rebuilds of the panels over generated databases.
#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "bench/panels/panels_bench.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

using namespace panelsbench;

AFX_RESOURCES(panels_bench_resources) {
    static const AFX_DLGITEM items[] = {RcLText(u"", IDC_BENCH_FRAME, 0, 0, 470, 460)};
    AfxRegisterDialogTemplate({IDD_BENCH_HOST, u"Panels", 0, 0, 474, 464, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 8,
                               items, AFX_DIALOG_ITEMS_COUNT(items)});
}

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder[] = "/tmp/kelmot_panels_bench_XXXXXX";
    const std::filesystem::path dir = mkdtemp(folder);
    setenv("KELMOT_REGISTRY_DIR", dir.c_str(), 1);
    QApplication app(argc, argv);
    CWinApp winApp(u"JQV Kelmot");
    winApp.SetRegistryKey(u"Corvane\\JQV9");
    AfxSetPromptMode(AfxPromptMode::Script);
    {
        DbManager manager(nullptr);
        COutputView output;
        manager.setOutputView(&output);
        manager.openDatabase(CString((dir / "bench.qyd").string().c_str()), false);
        OmxBaseVariantPtr layer = manager.getDatabaseRoot()->appendDiagLayerContainers()->appendBaseVariants();
        layer->setShortName(u"BV");
        OmxDiagDataDictionarySpecPtr dds = layer->getOrCreateDiagDataDictionarySpec();
        manager.getDatabase()->commit(true);
        CBenchHost host;
        host.Create(IDD_BENCH_HOST, nullptr);
        host.setDbManager(&manager);
        host.frame.SubclassDlgItem(IDC_BENCH_FRAME, &host);
        Bench bench{manager, host, dds};
        benchParamPanels(bench);
        host.clear();
        host.DestroyWindow();
        dds = OmxDiagDataDictionarySpecPtr();
        layer = OmxBaseVariantPtr();
        manager.closeDatabase(true, false);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
