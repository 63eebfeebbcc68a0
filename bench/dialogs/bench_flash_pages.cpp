// The flash page figures: a 16 MiB binary file and a 1 MB Intel hex file imported into a flash
// data's DATA and exported again, and the physical memory page opened on 5,000 segments.
// "--small" runs each once on a tenth of the sizes.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/flash/FlashDialogs.h"
#include "dialogs/flash/FlashFiles.h"
#include "dialogs/flash/FlashPages.h"
#include "hub/DbManager.h"
#include "navigators/PropertyPages.h"
#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace {

double ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

constexpr UINT IDD_FLASH_BENCH_HOST = 9610;
AFX_RESOURCES(flash_bench_resources) {
    AfxRegisterDialogTemplate({IDD_FLASH_BENCH_HOST, u"Page", 0, 0, 506, 262, DS_SETFONT | WS_POPUP | WS_CAPTION, 0,
                               u"MS Sans Serif", 8, nullptr, 0});
}
class CHost : public CColDialog, public DbView {
public:
    ~CHost() override { destroyView(); }
};

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool small = argc > 1 && std::strcmp(argv[1], "--small") == 0;
    const size_t scale = small ? 10 : 1;
    const int rounds = small ? 1 : 3;
    QApplication app(argc, argv);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelmot_flash_pages_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DbManager manager(nullptr);
    if (!manager.openDatabase(CString((dir / "flash.qyd").string().c_str()), false)) return 1;
    installFlashDialogs();
    AfxSetPromptMode(AfxPromptMode::Hidden);
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    OmxEcuMemPtr ecuMem = root->appendFlashs()->appendEcuMems();
    // One flash data per file kind: a replaced DATA's old text is part of the step.
    OmxFlashdataPtr flash = ecuMem->getOrCreateMem()->appendFlashdatas(440);
    flash->setShortName(u"FD");
    OmxFlashdataPtr hexFlash = ecuMem->getOrCreateMem()->appendFlashdatas(440);
    hexFlash->setShortName(u"HEX");
    manager.getDatabase()->commit(true);

    std::string binary((16u << 20) / scale, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7) & 0xFF);
    writeFile(dir / "in.bin", binary);
    std::string hex;
    const std::string line = ":10000000000102030405060708090A0B0C0D0E0F78\r\n";
    while (hex.size() < 1000000 / scale) hex += line;
    writeFile(dir / "in.hex", hex);

    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        const bool inBin = importFlashFile(flash.object(), CString((dir / "in.bin").string().c_str()), &manager);
        const double importBin = ms(start);
        start = std::chrono::steady_clock::now();
        const bool outBin = exportFlashFile(flash.object(), CString((dir / "out.bin").string().c_str()), &manager);
        const double exportBin = ms(start);
        start = std::chrono::steady_clock::now();
        const bool inHex = importFlashFile(hexFlash.object(), CString((dir / "in.hex").string().c_str()), &manager);
        const double importHex = ms(start);
        start = std::chrono::steady_clock::now();
        const bool outHex = exportFlashFile(hexFlash.object(), CString((dir / "out.hex").string().c_str()), &manager);
        const double exportHex = ms(start);
        if (!inBin || !outBin || !inHex || !outHex) return 1;
        std::printf("%zu byte .bin: import %.1f ms, export %.1f ms (bars 500); %zu byte .hex: import %.1f ms, "
                    "export %.1f ms (bars 100)\n",
                    binary.size(), importBin, exportBin, hex.size(), importHex, exportHex);
    }

    OmxPhysMemPtr physMem = ecuMem->getOrCreatePhysMem();
    const int segments = static_cast<int>(5000 / scale);
    for (int i = 0; i < segments; ++i) {
        OmxPhysSegmentPtr segment = physMem->appendPhysSegments();
        segment->setShortName(orvadb::fromUtf8("S" + std::to_string(i)));
        segment->setStartAddress(u"1000");
        segment->setSize(static_cast<uint32_t>(i));
    }
    manager.getDatabase()->commit(true);
    const PropertyPageRow* row = propertyPageRow(127);
    const PropertyPageFactory* factory = row ? findPropertyPage(row->dialog) : nullptr;
    if (!factory) return 1;
    CHost host;
    host.Create(IDD_FLASH_BENCH_HOST, nullptr);
    host.setDbManager(&manager);
    host.ShowWindow(SW_SHOW);
    for (int round = 0; round < rounds; ++round) {
        PropertyPageArgs args;
        args.element = physMem.object();
        args.manager = &manager;
        auto start = std::chrono::steady_clock::now();
        auto* page = dynamic_cast<CPhysMemDialog*>((*factory)(args));
        page->Create(row->templateId, &host);
        page->ShowWindow(SW_SHOW);
        const double open = ms(start);
        const bool wrote = manager.getDatabase()->hasPendingChanges();
        std::printf("physical memory page of %d segments: open %.1f ms (bar 200), wrote %s\n", segments, open,
                    wrote ? "something" : "nothing");
        page->DestroyWindow();
        delete page;
    }
    host.DestroyWindow();
    manager.closeDatabase(true, false);
    std::filesystem::remove_all(dir);
    return 0;
}
