// Flash files through the flash data page's Import... and Export... buttons: binary files as
// the bytes of the DATA, Intel hex and Motorola S files as its lines, the file dialogs' names,
// filters and flags, and every file that cannot be read, written or held.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dialogs/flash/ConfigRecordDialog.h"
#include "dialogs/flash/DataRecordPanels.h"
#include "dialogs/flash/FlashFiles.h"
#include "dialogs/flash/resources/flash_resource.h"
#include "flash_fixture.h"
#include "platform/mfc/afxfilefilter.h"

using namespace flashtest;

namespace flashfiles {

// Binary mode writes line ends and zero bytes exactly as given. An existing file is truncated, and
// the stream closes on return, so the content is complete on disk before an import reads it.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Binary mode again, so CR LF pairs reach the comparison untranslated. A file that cannot be
// opened gives the same empty string as an empty file.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CString cs(const std::filesystem::path& path) { return CString::FromUtf8(path.string()); }

// Answers every prompt with Cancel and keeps what it was asked.
struct RecordingPrompter : CPrompter {
    // Copies of the requests in the order the dialogs were opened, so the order of the clicks in a
    // test fixes the index of each request.
    std::vector<AfxPromptRequest> seen;
    // Cancel ends the file dialog without a chosen path, so a test can look at the request without
    // a file being read or written.
    void Prompt(const AfxPromptRequest& request, AfxPromptAnswer& answer) override {
        seen.push_back(request);
        answer.result = IDCANCEL;
    }
};

}  // namespace flashfiles

using namespace flashfiles;

// Keeps the flash data and the page opened on it together: the buttons are clicked on the page,
// the outcome is read from the object.
struct FlashFilesPage : FlashPageFixture {
    OmxFlashdataPtr flash;
    CFlashdataDialog* page = nullptr;

    // The selection is the data format: 1 goes with Intel hex, 2 with Motorola S, 3 with binary
    // and 0 with none of them. A failed ASSERT leaves this helper but not the calling test, which
    // would run on with a null page.
    void openOn(DbObjectClass cls, const char16_t* name, int32_t selection, bool readOnly = false) {
        flash = makeFlashdata(cls, name, selection);
        page = open<CFlashdataDialog>(113, flash.object(), readOnly);
        ASSERT_NE(page, nullptr);
    }
    std::filesystem::path file(const char* name) const { return dir / name; }
    void click(UINT id) { clickIn(page, id); }
    // The window is a parameter because the same button ids also stand on the intern data panel of
    // a data record. The visibility check keeps a test from passing through a button the user
    // could not reach.
    void clickIn(CWnd* window, UINT id) {
        CWnd* button = window->GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsWindowVisible());
        kelmot::test::click(button, 5, 5);
    }
    // The answer has to be in the script before the click, because the dialog opens and is
    // answered while the click is being handled.
    void importFile(const std::filesystem::path& path) {
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileOpen, {cs(path)});
        click(IDC_FD_IMPORT);
    }
    void exportFile(const std::filesystem::path& path) {
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(path)});
        click(IDC_FD_EXPORT);
    }
    // Reads the stored DATA from the object and not the text of the page's box, so a change that
    // got no further than the control would not pass.
    std::string data() const { return orvadb::toUtf8(flash->getData()); }
};

TEST_F(FlashFilesPage, BinaryFilesComeBackByteForByte) {
    std::string all;
    // All 256 byte values, among them 0, CR and LF, which a text-mode read or a zero-terminated
    // string would damage.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    openOn(440, u"FD", 3);
    // The second round is an empty file, which is a valid import and must leave an empty DATA.
    for (const std::string& bytes : {all, std::string()}) {
        SCOPED_TRACE(bytes.size());
        writeFile(file("in.bin"), bytes);
        // A DATA unlike either expected result, so that even the empty file has to change
        // something to pass.
        flash->setData(u"FF");
        db()->commit(true);
        importFile(file("in.bin"));
        std::string expected;
        // The bytes are taken as unsigned char, since a negative char would index outside the
        // digits. Byte 0xAB gives index 10 and then 11, so "AB"; byte 0x05 keeps its leading zero
        // as "05".
        for (unsigned char c : bytes) expected += "0123456789ABCDEF"[c >> 4], expected += "0123456789ABCDEF"[c & 15];
        EXPECT_EQ(data(), expected);
        exportFile(file("out.bin"));
        EXPECT_EQ(readFile(file("out.bin")), bytes);
        // A file left behind would make the next export ask about replacing it, and the script of
        // exportFile holds no answer to that.
        std::filesystem::remove(file("out.bin"));
    }
    EXPECT_TRUE(importLines().empty());
}

// A file of many read blocks, whose DATA is large enough for a text block of its own kind, over
// a DATA of its own: the import's step gives the old DATA back and its redo the file's,
// character for character.
TEST_F(FlashFilesPage, ALargeImportIsUndoneAndRedoneExactly) {
    // 4 MiB and 7 bytes, 4194311 in all: an odd length, so reading in blocks of an even size ends
    // with a partly filled one.
    std::string bytes((4u << 20) + 7, '\0');
    // The factor 131 is odd, so 256 neighbouring bytes run through all values. The second term
    // moves the pattern by one every 65536 bytes: byte 0 is 0 and byte 65536 is 1. A 64 KiB block
    // that is lost, doubled or swapped therefore shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 16));
    std::string expected;
    for (unsigned char c : bytes) expected += "0123456789ABCDEF"[c >> 4], expected += "0123456789ABCDEF"[c & 15];
    // An odd number of digits does not form whole bytes, so undo has to bring back the text itself
    // and not something rebuilt from bytes.
    const std::string before(4001, 'C');
    openOn(440, u"FD", 3);
    flash->setData(orvadb::fromUtf8(before));
    db()->commit(true);
    writeFile(file("in.bin"), bytes);
    const uint32_t steps = undoCount();
    importFile(file("in.bin"));
    // Replacing the whole DATA counts as a single step, however many blocks were read.
    EXPECT_EQ(undoCount(), steps + 1);
    // Compared whole, not printed: the texts run to megabytes.
    EXPECT_TRUE(data() == expected);
    db()->undo();
    EXPECT_TRUE(data() == before);
    db()->redo();
    EXPECT_TRUE(data() == expected);
    // The export runs on the DATA that redo restored, so it also proves that the restored text
    // still converts to the original bytes.
    exportFile(file("out.bin"));
    EXPECT_TRUE(readFile(file("out.bin")) == bytes);
    EXPECT_TRUE(importLines().empty());
}

TEST_F(FlashFilesPage, TextFileLinesEndInCrLfWhateverTheyEndInOnDisk) {
    // The form expected in the DATA and in the exported file: CR LF after each line, the last one
    // included, even where the file on disk ends without one.
    const std::string lines = ":020000040000FA\r\n:0400000001020304F2\r\n:00000001FF\r\n";
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"no final line end", ":020000040000FA\n:0400000001020304F2\n:00000001FF"},
        {"final LF", ":020000040000FA\n:0400000001020304F2\n:00000001FF\n"},
        {"CR LF lines", lines},
    };
    openOn(440, u"FD", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file("in.hex"), c.content);
        importFile(file("in.hex"));
        EXPECT_EQ(data(), lines);
        // Intel hex lines go into a .mot file unchanged: a text export neither converts the
        // records nor checks them against the extension.
        exportFile(file("out.mot"));
        EXPECT_EQ(readFile(file("out.mot")), lines);
        std::filesystem::remove(file("out.mot"));
    }
}

// Every kind of flash file imported and exported as every kind: a text kind writes the DATA's
// lines, a binary file the bytes the byte field makes of the DATA (the hexadecimal digits of a
// text file's lines, every other character parting them), with a warning when those bytes do
// not give the DATA back.
TEST_F(FlashFilesPage, EveryImportKindExportsAsEveryKind) {
    // As a binary file the first line gives 01 00 00 00 01 FE and the second 00 00 00 01 FF, 11
    // bytes together. The colons and line ends part the groups and are lost, hence the warning.
    const std::string hexLines = ":0100000001FE\r\n:00000001FF\r\n";
    // The S is no hexadecimal digit, so the first line leaves the 11 digits 1040000AB50. An odd
    // group begins with a one-digit byte: 01 04 00 00 AB 50. The second line gives 09 03 00 00 FC
    // in the same way.
    const std::string motLines = "S1040000AB50\r\nS9030000FC\r\n";
    const std::string s3Lines = "S30600000000AB4E\r\nS70500000000FA\r\n";
    // The binary contents are built with an explicit length because they hold zero bytes; from the
    // bare literal, the string would stop at the first one.
    const struct {
        const char* in;
        std::string content;
        std::string text;     // what a text kind writes: the DATA's lines
        std::string binary;   // what a binary file holds
        bool warned;          // of a binary export
    } imports[] = {
        {"in.bin", std::string("\x01\xAB\x00\xFF", 4), "01AB00FF", std::string("\x01\xAB\x00\xFF", 4), false},
        {"in.hex", ":0100000001FE\n:00000001FF", hexLines, std::string("\x01\x00\x00\x00\x01\xFE\x00\x00\x00\x01\xFF", 11),
         true},
        {"in.mot", motLines, motLines, std::string("\x01\x04\x00\x00\xAB\x50\x09\x03\x00\x00\xFC", 11), true},
        {"in.s19", motLines, motLines, std::string("\x01\x04\x00\x00\xAB\x50\x09\x03\x00\x00\xFC", 11), true},
        {"in.s3", s3Lines, s3Lines,
         std::string("\x03\x06\x00\x00\x00\x00\xAB\x4E\x07\x05\x00\x00\x00\x00\xFA", 15), true},
    };
    // The format stays binary for the whole test, so the way a file is read and written must
    // follow from its extension.
    openOn(440, u"FD", 3);
    for (const auto& in : imports) {
        writeFile(file(in.in), in.content);
        importFile(file(in.in));
        for (const char* out : {"out.bin", "out.hex", "out.mot", "out.s19", "out.s3"}) {
            SCOPED_TRACE(std::string(in.in) + " as " + out);
            const bool binary = std::string(out) == "out.bin";
            // The lines on the import channel add up over the test, so the number before the
            // export is needed to tell whether this export added one.
            const size_t before = importLines().size();
            exportFile(file(out));
            EXPECT_EQ(readFile(file(out)), binary ? in.binary : in.text);
            const std::vector<std::string> lines = importLines();
            // Fatal on a mismatch, so the checks below look at the line of this export.
            ASSERT_EQ(lines.size(), before + (binary && in.warned ? 1 : 0));
            if (lines.size() > before) {
                // A search backwards from position 0 can match only at the start, so this asks
                // whether the line begins with the word.
                EXPECT_EQ(lines.back().rfind("Warning", 0), 0u) << lines.back();
                EXPECT_NE(lines.back().find(file(out).string()), std::string::npos) << lines.back();
            }
            std::filesystem::remove(file(out));
        }
    }
    // DATAs typed on the page: blanks and commas part bytes, an odd group starts with a byte of
    // one digit; only a DATA whose bytes give it back goes out without a word.
    const struct {
        const char16_t* data;
        std::string bytes;
        bool warned;
    } typed[] = {{u"0a 0B,ff", "\x0A\x0B\xFF", false},
                 {u"ABC", "\x0A\xBC", true},
                 {u":00000001FF\r\n", std::string("\x00\x00\x00\x01\xFF", 5), true},
                 {u"", "", false}};
    for (const auto& t : typed) {
        SCOPED_TRACE(orvadb::toUtf8(t.data));
        flash->setData(t.data);
        db()->commit(true);
        const size_t before = importLines().size();
        exportFile(file("out.bin"));
        EXPECT_EQ(readFile(file("out.bin")), t.bytes);
        EXPECT_EQ(importLines().size(), before + (t.warned ? 1 : 0));
        EXPECT_EQ(orvadb::toUtf8(flash->getData()), orvadb::toUtf8(t.data));   // an export never changes the DATA
        std::filesystem::remove(file("out.bin"));
    }
}

TEST_F(FlashFilesPage, AnotherKindOfFileShowsTheMessageAndChangesNothing) {
    openOn(440, u"FD", 3);
    flash->setData(u"0102");
    db()->commit(true);
    // The content would be good hexadecimal digits; it is the extension that gets the file
    // refused.
    writeFile(file("in.txt"), "0A0B");
    const uint32_t steps = undoCount();
    {
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileOpen, {cs(file("in.txt"))})
            .messageBox(u"No flash file format selected!\n Only *.bin, *.hex, *.mot are allowed.");
        click(IDC_FD_IMPORT);
        // The answers for the export are added after the import's have been used up, so the two
        // refusals are checked one after the other.
        script.file(AfxPromptKind::FileSave, {cs(file("out.txt"))})
            .messageBox(u"No flash file format selected!\n Only *.bin, *.hex, *.mot are allowed.");
        click(IDC_FD_EXPORT);
    }
    EXPECT_EQ(data(), "0102");
    EXPECT_EQ(undoCount(), steps);
    // The refusal comes before the target is opened, or an empty out.txt would be left behind.
    EXPECT_FALSE(std::filesystem::exists(file("out.txt")));
}

TEST_F(FlashFilesPage, FilesThatCannotBeReadOrWrittenGetTheSystemsTextOnTheImportChannel) {
    openOn(440, u"FD", 3);
    flash->setData(u"0102");
    db()->commit(true);
    const uint32_t steps = undoCount();
    // Taken from the running system because the wording of the text differs between platforms.
    const std::string missing = std::strerror(ENOENT);
    importFile(file("missing.hex"));
    importFile(file("missing.bin"));
    // The parent folder does not exist, so opening for writing fails with the same error as
    // reading a missing file. The extensions cover text and binary in both directions.
    exportFile(file("no-folder") / "out.hex");
    exportFile(file("no-folder") / "out.bin");
    // An exact comparison: one line for each failure, holding the system's text and nothing added
    // to it.
    EXPECT_EQ(importLines(), (std::vector<std::string>{missing, missing, missing, missing}));
    EXPECT_EQ(data(), "0102");
    EXPECT_EQ(undoCount(), steps);
}

TEST_F(FlashFilesPage, AFileWhoseSizeCannotBeReadIsRefusedNotTakenAsEmpty) {
    openOn(440, u"FD", 3);
    flash->setData(u"0102");
    db()->commit(true);
    const uint32_t steps = undoCount();
    // A folder of a binary file's name opens for reading, but has no size of bytes.
    std::filesystem::create_directory(file("folder.bin"));
    importFile(file("folder.bin"));
    // An empty file does clear the DATA, so a size that could not be read must not count as 0: the
    // old "0102" would be lost without a word.
    EXPECT_EQ(importLines(), std::vector<std::string>{std::strerror(EISDIR)});
    EXPECT_EQ(data(), "0102");
    EXPECT_EQ(undoCount(), steps);
}

TEST_F(FlashFilesPage, ReplacingAFileIsAskedFirst) {
    openOn(440, u"FD", 3);
    flash->setData(u"0102");
    db()->commit(true);
    writeFile(file("out.bin"), "kept");
    const struct {
        // No comes first because Yes replaces the content that the first case expects to find
        // untouched.
        int answer;
        std::string after;
    } cases[] = {{IDNO, "kept"}, {IDYES, std::string("\x01\x02")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer == IDNO ? "No" : "Yes");
        {
            kelmot::test::PromptScript script;
            script.file(AfxPromptKind::FileSave, {cs(file("out.bin"))}).messageBox(u"already exists", c.answer);
            click(IDC_FD_EXPORT);
        }
        EXPECT_EQ(readFile(file("out.bin")), c.after);
    }
    EXPECT_TRUE(importLines().empty());
}

TEST_F(FlashFilesPage, BinaryFileOver256MiBIsRefusedWithALineNamingIt) {
    openOn(440, u"FD", 3);
    flash->setData(u"0102");
    db()->commit(true);
    const std::filesystem::path big = file("big.bin");
    writeFile(big, "");
    // 257 MiB is one above the limit. The file has to exist before it can be resized, hence the
    // empty write above.
    std::filesystem::resize_file(big, 257ull << 20);   // sparse: no disk space taken
    importFile(big);
    const std::vector<std::string> lines = importLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Error", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(big.string()), std::string::npos) << lines[0];
    EXPECT_EQ(data(), "0102");
}

TEST_F(FlashFilesPage, ReadOnlyPageImportsNothingButExports) {
    openOn(440, u"FD", 3, true);
    // The DATA is set on the object itself, which the page's read-only state does not prevent.
    flash->setData(u"0A0B");
    db()->commit(true);
    {
        kelmot::test::PromptScript script;   // no file dialog for the import
        click(IDC_FD_IMPORT);
    }
    exportFile(file("out.bin"));
    EXPECT_EQ(readFile(file("out.bin")), std::string("\x0A\x0B"));
}

// What the file dialogs are asked: name, default extension, filter, flags, button and folder.
TEST_F(FlashFilesPage, DialogsProposeTheNameAndPutTheFormatsFilterFirst) {
    // An empty ShortName leaves the pattern "*.hex" as the proposed name. Selection 0 has no
    // format of its own: it falls back to the extension bin and puts the filter of all supported
    // files first.
    const struct {
        const char16_t* name;
        int32_t selection;
        const char* fileName;
        const char* defExt;
        const char* firstExport;
        const char* firstImport;
    } cases[] = {
        {u"FD_MAIN", 1, "FD_MAIN.hex", "hex", "Intel Hex files (*.hex)", "Intel Hex files (*.hex)"},
        {u"", 1, "*.hex", "hex", "Intel Hex files (*.hex)", "Intel Hex files (*.hex)"},
        {u"M", 2, "M.mot", "mot", "Motorola S files (*.mot; *.s3; *.s19)", "Motorola S files (*.mot; *.s3; *.s19)"},
        {u"B", 3, "B.bin", "bin", "Binary files (*.bin)", "Binary files (*.bin)"},
        {u"U", 0, "U.bin", "bin", "Supported files (*.bin; *.hex; *.mot; *.s3; *.s19)",
         "Supported files (*.bin; *.hex; *.mot; *.s3; *.s19)"},
    };
    const std::string folder = dir.string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        openOn(440, c.name, c.selection);
        RecordingPrompter prompter;
        // The mode is changed for the two clicks and put back afterwards, so later tests find the
        // one they started with.
        const AfxPromptMode mode = AfxGetPromptMode();
        AfxSetPromptMode(AfxPromptMode::Normal);
        AfxSetPrompter(&prompter);
        // Export goes first, which makes request 0 the save dialog and request 1 the open dialog.
        click(IDC_FD_EXPORT);
        click(IDC_FD_IMPORT);
        // The prompter is local to this round of the loop, so it has to be taken out before it is
        // destroyed.
        AfxSetPrompter(nullptr);
        AfxSetPromptMode(mode);
        ASSERT_EQ(prompter.seen.size(), 2u);
        const AfxPromptRequest &save = prompter.seen[0], &load = prompter.seen[1];
        EXPECT_EQ(save.kind, AfxPromptKind::FileSave);
        EXPECT_EQ(u8(save.fileName), c.fileName);
        EXPECT_EQ(u8(save.defExt), c.defExt);
        EXPECT_EQ(save.flags, 0x800006u);
        EXPECT_EQ(u8(save.okText), "Export");
        EXPECT_EQ(u8(save.initialDir), folder);
        // Taking the front of an empty list is undefined, so an unreadable filter has to stop the
        // test here.
        ASSERT_FALSE(AfxParseFileFilter(save.filter).empty());
        EXPECT_EQ(u8(AfxParseFileFilter(save.filter).front().label), c.firstExport);
        EXPECT_EQ(load.kind, AfxPromptKind::FileOpen);
        EXPECT_TRUE(load.fileName.IsEmpty());
        EXPECT_TRUE(load.defExt.IsEmpty());
        EXPECT_EQ(load.flags, 0x801004u);
        EXPECT_EQ(u8(load.okText), "Import");
        EXPECT_EQ(u8(AfxParseFileFilter(load.filter).front().label), c.firstImport);
    }
}

// A data record's DATA through the buttons of its intern data panel, the dialogs offering the
// record's DATAFORMAT.
TEST_F(FlashFilesPage, DataRecordDataComesInAndGoesOutInTheRecordsFormat) {
    OmxConfigRecordPtr record = root()->appendEcuConfigs()->appendConfigDatas()->appendConfigRecords();
    record->setShortName(u"CR");
    OmxDataRecordPtr dataRecord = record->appendDataRecords();
    dataRecord->setShortName(u"DR");
    dataRecord->setDataformat(3);
    dataRecord->getOrCreateData()->setContent(u"0102");
    db()->commit(true);
    // The tabs are stored before the page opens, so that it comes up with the panels the casts
    // below reach for.
    setTabPage(u"ConfigRecord", 2);
    setTabPage(u"DataRecordGeneral", 0);
    auto* recordPage = open<CConfigRecordDialog>(366, record.object());
    ASSERT_NE(recordPage, nullptr);
    // A frame showing another kind of panel makes the cast null, and the ASSERT after it stops the
    // test before the pointer is used.
    auto* records = dynamic_cast<CDataRecordDialog*>(recordPage->m_dataRecordsFrame.getSubDialog());
    ASSERT_NE(records, nullptr);
    ASSERT_NE(records->generalPanel(), nullptr);
    auto* intern = dynamic_cast<CInternDataDialog*>(records->generalPanel()->m_dataFrame.getSubDialog());
    ASSERT_NE(intern, nullptr);
    const struct {
        int32_t format;
        const char* defExt;
        const char* first;
    } formats[] = {{3, "bin", "Binary files (*.bin)"}, {1, "hex", "Intel Hex files (*.hex)"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.defExt);
        // The page stays open while the format changes, so the dialogs must take the format at the
        // time of the click.
        dataRecord->setDataformat(f.format);
        db()->commit(true);
        RecordingPrompter prompter;
        const AfxPromptMode mode = AfxGetPromptMode();
        AfxSetPromptMode(AfxPromptMode::Normal);
        AfxSetPrompter(&prompter);
        clickIn(intern, IDC_FD_EXPORT);
        clickIn(intern, IDC_FD_IMPORT);
        AfxSetPrompter(nullptr);
        AfxSetPromptMode(mode);
        ASSERT_EQ(prompter.seen.size(), 2u);
        EXPECT_EQ(u8(prompter.seen[0].defExt), f.defExt);
        EXPECT_EQ(u8(AfxParseFileFilter(prompter.seen[0].filter).front().label), f.first);
        EXPECT_EQ(u8(AfxParseFileFilter(prompter.seen[1].filter).front().label), f.first);
    }
    {
        kelmot::test::PromptScript script;
        // The loop left the record's format at 1, Intel hex, yet out.bin receives the two bytes 01
        // 02: the format steers what the dialog offers, the chosen extension what is written.
        script.file(AfxPromptKind::FileSave, {cs(file("out.bin"))});
        clickIn(intern, IDC_FD_EXPORT);
    }
    EXPECT_EQ(readFile(file("out.bin")), std::string("\x01\x02"));
    // The zero in the middle and the small 0F check that bytes become two digits each: AA 00 0F is
    // stored as "AA000F".
    writeFile(file("in.bin"), std::string("\xAA\x00\x0F", 3));
    const uint32_t steps = undoCount();
    {
        kelmot::test::PromptScript script;
        script.file(AfxPromptKind::FileOpen, {cs(file("in.bin"))});
        clickIn(intern, IDC_FD_IMPORT);
    }
    EXPECT_EQ(orvadb::toUtf8(dataRecord->getData()->getContent()), "AA000F");
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_TRUE(importLines().empty());
}

TEST(FlashFileFilters, AreTheTextsTheUsersKnowAndIgnoreEmptyPatterns) {
    EXPECT_EQ(CString(flashFileFilter(false, u"MOTOROLA-S")),
              CString(u"Motorola S files (*.mot; *.s3; *.s19)|*.mot; *.s3; *.s19;|Binary files (*.bin)|*.bin|Intel "
                      u"Hex files (*.hex)|*.hex||"));
    const std::vector<AfxFileFilterEntry> entries = AfxParseFileFilter(flashFileFilter(false, u"MOTOROLA-S"));
    // The pattern text "*.mot; *.s3; *.s19;" ends in a semicolon. The empty piece after it must
    // not become a fourth pattern, and the blanks after the separators must not stay in the
    // patterns.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].patterns, (std::vector<CString>{u"*.mot", u"*.s3", u"*.s19"}));
    // With true, the filter of the format is followed by the supported and the all-files entries;
    // with false, a known format is followed by the other two formats instead.
    EXPECT_EQ(CString(flashFileFilter(true, u"BINARY")),
              CString(u"Binary files (*.bin)|*.bin|Supported files (*.bin; *.hex; *.mot; *.s3; *.s19)|*.bin; *.hex; "
                      u"*.mot; *.s3; *.s19|All files (*.*)|*.*||"));
    // A format without a file kind of its own gets the two general entries even with false.
    EXPECT_EQ(CString(flashFileFilter(false, u"USER-DEFINED")),
              CString(u"Supported files (*.bin; *.hex; *.mot; *.s3; *.s19)|*.bin; *.hex; *.mot; *.s3; *.s19|All files "
                      u"(*.*)|*.*||"));
}
