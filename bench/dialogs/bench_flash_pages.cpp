// The flash page figures: a 16 MiB binary file and a 1 MB Intel hex file imported into a flash
// data's DATA and exported again; the physical memory page opened on 5,000 segments, the session
// page on 5,000 checksums, the datablock page on 10,000 filters, and the configuration record page
// on 1,000 option items with one option item chosen.
// "--small" runs each once on a tenth of the sizes.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "dialogs/flash/ConfigItemPanels.h"
#include "dialogs/flash/ConfigRecordDialog.h"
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
    // Taken down here, before the base class parts of the host are destroyed.
    ~CHost() override { destroyView(); }
};

// Binary mode keeps the bytes as given, including the line ends that the hex text already carries.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool small = argc > 1 && std::strcmp(argv[1], "--small") == 0;
    // Divides the sizes, not the rounds. Integer division gives 1,677,721 bytes for the small
    // binary file.
    const size_t scale = small ? 10 : 1;
    const int rounds = small ? 1 : 3;
    QApplication app(argc, argv);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelmot_flash_pages_bench";
    // The folder has a fixed name, so what an earlier run left in it is cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    DbManager manager(nullptr);
    if (!manager.openDatabase(CString((dir / "flash.qyd").string().c_str()), false)) return 1;
    // Done before timePage looks up a page, since it finds nothing but registered factories.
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
    // 7 has no factor in common with 256, so the pattern runs through all 256 byte values before
    // it repeats. Index 37 gives 259, cut to 3.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7) & 0xFF);
    writeFile(dir / "in.bin", binary);
    std::string hex;
    // An Intel hex record: 16 data bytes at address 0000, type 00. The bytes 00 to 0F add up to 78
    // hex and the length adds 10, making 88, and 100 minus 88 is the checksum 78. With its line
    // end a record has 45 characters, so the full size takes 22,223 of them, or 1,000,035 bytes.
    const std::string line = ":10000000000102030405060708090A0B0C0D0E0F78\r\n";
    while (hex.size() < 1000000 / scale) hex += line;
    writeFile(dir / "in.hex", hex);

    // The first round fills empty flash data; the later ones replace what the round before stored.
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        const bool inBin = importFlashFile(flash.object(), CString((dir / "in.bin").string().c_str()), &manager);
        const double importBin = ms(start);
        start = std::chrono::steady_clock::now();
        // Follows the import because it writes out what that has just stored in the same flash
        // data.
        const bool outBin = exportFlashFile(flash.object(), CString((dir / "out.bin").string().c_str()), &manager);
        const double exportBin = ms(start);
        start = std::chrono::steady_clock::now();
        const bool inHex = importFlashFile(hexFlash.object(), CString((dir / "in.hex").string().c_str()), &manager);
        const double importHex = ms(start);
        start = std::chrono::steady_clock::now();
        const bool outHex = exportFlashFile(hexFlash.object(), CString((dir / "out.hex").string().c_str()), &manager);
        const double exportHex = ms(start);
        // The four results are tested together after the last clock reading. A failed step ends
        // the run before its times are printed.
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
        // The index serves as the size, so the segments differ in size and the first has 0, while
        // the start address is the same in all.
        segment->setSize(static_cast<uint32_t>(i));
    }
    manager.getDatabase()->commit(true);
    OmxSessionPtr session = ecuMem->getOrCreateMem()->appendSessions();
    for (int i = 0; i < static_cast<int>(5000 / scale); ++i) {
        OmxChecksumPtr checksum = session->appendChecksums();
        checksum->setSourceStartAddress(u"1000");
        checksum->getOrCreateUncompressedSize()->setContent(i);
    }
    OmxDatablockPtr datablock = ecuMem->getOrCreateMem()->appendDatablocks();
    for (int i = 0; i < static_cast<int>(10000 / scale); ++i) {
        // The two filter kinds take turns, odd indexes getting one and even indexes the other, so
        // the page meets an equal number of both.
        OmxFilterPtr filter = datablock->appendFilters(i % 2 ? 438 : 439);
        filter->setFilterStart(u"100");
    }
    OmxConfigRecordPtr record = root->appendEcuConfigs()->appendConfigDatas()->appendConfigRecords();
    for (int i = 0; i < static_cast<int>(1000 / scale); ++i) {
        OmxOptionItemPtr item = record->appendOptionItems();
        item->setShortName(orvadb::fromUtf8("OI" + std::to_string(i)));
        item->appendItemValues()->setPhysConstantValue(u"1");
    }
    // Leaves nothing pending before the pages open. timePage relies on this when it asks whether
    // opening a page has written anything.
    manager.getDatabase()->commit(true);

    CHost host;
    host.Create(IDD_FLASH_BENCH_HOST, nullptr);
    host.setDbManager(&manager);
    host.ShowWindow(SW_SHOW);
    // Opens the page of the element's class, prints the figure, and hands the page to then.
    const auto timePage = [&](DbObjectClass rowClass, ODBObject* element, const char* what, int bar,
                              const std::function<void(CDialog*)>& then) {
        const PropertyPageRow* row = propertyPageRow(rowClass);
        const PropertyPageFactory* factory = row ? findPropertyPage(row->dialog) : nullptr;
        // False means that the class has no row or no factory. The caller stops at that point and
        // the program ends with status 1.
        if (!factory) return false;
        for (int round = 0; round < rounds; ++round) {
            PropertyPageArgs args;
            args.element = element;
            args.manager = &manager;
            auto start = std::chrono::steady_clock::now();
            CDialog* page = (*factory)(args);
            page->Create(row->templateId, &host);
            page->ShowWindow(SW_SHOW);
            // Covers the factory, the creation from the template and the showing, up to the return
            // of ShowWindow. Filling the arguments comes before the clock starts.
            const double open = ms(start);
            // Asked before then runs, so that a change made there is not put down to the opening.
            // Nothing commits between the rounds, so once a page has written, the later lines say
            // "something" as well.
            const bool wrote = manager.getDatabase()->hasPendingChanges();
            std::printf("%s: open %.1f ms (bar %d), wrote %s\n", what, open, bar, wrote ? "something" : "nothing");
            // Called while the page is still open, because the step may reach into its controls.
            if (then) then(page);
            page->DestroyWindow();
            delete page;
        }
        return true;
    };
    const std::string physLabel = "physical memory page of " + std::to_string(segments) + " segments";
    const std::string sessionLabel = "session page of " + std::to_string(5000 / scale) + " checksums";
    const std::string filterLabel = "datablock page of " + std::to_string(10000 / scale) + " filters";
    const std::string recordLabel = "configuration record page of " + std::to_string(1000 / scale) + " option items";
    bool ok = timePage(127, physMem.object(), physLabel.c_str(), 200, nullptr);
    // The chain stops at the first page that cannot be made, so the later ones are not timed after
    // a failure.
    ok = ok && timePage(111, session.object(), sessionLabel.c_str(), 200, nullptr);
    ok = ok && timePage(112, datablock.object(), filterLabel.c_str(), 200, nullptr);
    ok = ok && timePage(366, record.object(), recordLabel.c_str(), 150, [&](CDialog* page) {
        auto* recordPage = dynamic_cast<CConfigRecordDialog*>(page);
        // The panels belong to a dialog nested in the page's option items frame, so two casts lead
        // there. If either gives null, the step ends without a figure.
        auto* items = recordPage ? dynamic_cast<COptionItemsDialog*>(recordPage->m_optionItemsFrame.getSubDialog())
                                 : nullptr;
        if (!items) return;
        auto start = std::chrono::steady_clock::now();
        // Picks the item in the middle, number 500 of 1,000, and announces it through the manager
        // as a list selection. The panels are then asked for, and the line says so if they were
        // not made.
        manager.notifyListSelection(record->getOptionItems(record->getOptionItemsCount() / 2).object());
        std::printf("  one option item chosen: its three panels in %.1f ms (bar 20)%s\n", ms(start),
                    items->itemValuesPanel() ? "" : " -- no panels");
    });
    if (!ok) return 1;
    // The host was given the manager, so its window goes before the database is closed.
    host.DestroyWindow();
    manager.closeDatabase(true, false);
    std::filesystem::remove_all(dir);
    return 0;
}
