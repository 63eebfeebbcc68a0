// CSV exchange of text tables and DTCs: round trips, the reader's edge cases, the messages.
#include <fstream>
#include <sstream>

#include "list_fixture.h"
#include "lists/HandleCSV.h"
#include "hub/OutputView.h"
#include "platform/orvadb/omx.h"

using namespace liststest;
using kelmot::test::PromptScript;

namespace {

// Adds to the model an output view, where the import and export messages land, and a text table
// method ready to take scales. Tests write a CSV file or export one, run CHandleCSV with scripted
// dialogs, and then compare file bytes, messages and the objects in the database.
struct CsvFixture : Model {
    COutputView view;
    OmxCompuMethodPtr method;
    CsvFixture() {
        manager.setOutputView(&view);
        method = textTable->getOrCreateCompuMethod();
        method->setCategory(4);
        // Made at once, as scaleCount() and scale() use the result of getCompuInternalToPhys()
        // without a null test.
        method->getOrCreateCompuInternalToPhys();
    }
    // Runs before the view member dies and before ~Model closes the database, so the manager is
    // not left with a pointer to a dead view.
    ~CsvFixture() { manager.setOutputView(nullptr); }
    std::vector<std::string> lines(int channel) {
        // Flushing brings pending lines into the channel lists. Reading takes nothing out, so a
        // test may call lines() again and index from the start of the channel.
        view.flush();
        std::vector<std::string> out;
        if (COutputLineList* l = view.getChannelLines(channel))
            for (COutputLine* line : *l) out.push_back(u8(line->m_text));
        return out;
    }
    CString csv(const char* name) { return tmp.file(name); }
    void write(const CString& path, const std::string& bytes) {
        // Binary mode keeps LF and CRLF as the test wrote them; the temporary stream is closed at
        // the end of the statement, so the file is complete for the import.
        std::ofstream(u8(path), std::ios::binary) << bytes;
    }
    std::string read(const CString& path) {
        std::ifstream in(u8(path), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    uint32_t scaleCount() { return method->getCompuInternalToPhys()->getCompuScalesCount(); }
    OmxCompuScalePtr scale(uint32_t i) { return method->getCompuInternalToPhys()->getCompuScales(i); }
    void importTextTable(const CString& path) {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {path});
        CHandleCSV().ImportTextTableCsv(&manager, method);
    }
    void exportScales(std::vector<OmxCompuScalePtr> scales, const CString& path) {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {path});
        // The exporter takes a list and empties it, so it gets a copy and the caller's scales stay
        // usable.
        std::list<OmxCompuScalePtr> list(scales.begin(), scales.end());
        CHandleCSV().ExportTextTableCsv(&manager, &list);
        EXPECT_TRUE(list.empty());
    }
};

// Eleven columns. The spellings, with SHORT-LABLE and the mix of UPPER_LIMIT and hyphens, are part
// of the format: the export is compared with them byte for byte.
const char* kTextHead = "SHORT-LABLE;SHORT-LABLE-TI;DESCRIPTION;DESCRIPTION-TI;CONTENT;CONTENT-TI;LOWER-LIMIT;"
                        "LOWER-LIMIT-INTERVAL;UPPER_LIMIT;UPPER_LIMIT-INTERVAL;COMPU-INVERSE-VALUE";
// Eight columns; ID decides whether an imported line changes a DTC or adds one.
const char* kDtcHead = "ID;OID;SHORT-NAME;TROUBLE-CODE;DISPLAY-TROUBLE-CODE;TEXT;TEXT-TI;LEVEL";

}  // namespace

TEST(CsvTextTable, RoundTripKeepsTextsLimitsAndInverseValues) {
    CsvFixture f;
    OmxCompuInternalToPhysPtr i2p = f.method->getCompuInternalToPhys();
    OmxCompuScalePtr full = i2p->appendCompuScales();
    // Holds both the quote and the separator, so the cell has to be quoted and its inner quotes
    // doubled.
    full->getOrCreateShortLabel()->setContent(u"say \"hi\"; now");
    full->getOrCreateShortLabel()->setTi(u"TI-1");
    full->getOrCreateDescription()->setContent(u"desc");
    full->getOrCreateCompuConst()->getOrCreateVt()->setContent(u"text");
    full->getOrCreateLowerLimit()->setContent(u"1");
    full->getOrCreateLowerLimit()->setIntervalType(2);
    full->getOrCreateUpperLimit()->setContent(u"5");
    full->getOrCreateUpperLimit()->setIntervalType(1);
    full->getOrCreateCompuInverseValue()->setV(0.1);
    OmxCompuScalePtr empty = i2p->appendCompuScales();
    const CString path = f.csv("table.csv");
    f.exportScales({full, empty}, path);
    // Each of the eleven cells is followed by a separator, the last one too. Label and description
    // cells are quoted when the element exists, so the missing DESCRIPTION-TI becomes "" while the
    // content is written bare.
    EXPECT_EQ(f.read(path), std::string(kTextHead) + "\r\n" +
                                "\"say \"\"hi\"\"; now\";\"TI-1\";\"desc\";\"\";text;;1;2;5;1;0.1;\r\n"
                                ";;;;;;;;;;;\r\n");
    EXPECT_EQ(f.lines(kOutputExport), (std::vector<std::string>{"Starting export of selected Object(s) to the file:", u8(path),
                                                                "2 of 2 TextTable entry(s) exported", "Export successful"}));
    // With the originals gone, what scaleCount() and scale() see afterwards comes from the file.
    i2p->removeCompuScales(full.object());
    i2p->removeCompuScales(empty.object());
    f.importTextTable(path);
    ASSERT_EQ(f.scaleCount(), 2u);
    OmxCompuScalePtr back = f.scale(0);
    EXPECT_EQ(orvadb::toUtf8(back->getShortLabel()->getContent()), "say \"hi\"; now");
    EXPECT_EQ(orvadb::toUtf8(back->getShortLabel()->getTi()), "TI-1");
    EXPECT_EQ(orvadb::toUtf8(back->getCompuConst()->getVt()->getContent()), "text");
    EXPECT_EQ(static_cast<int>(back->getLowerLimit()->getIntervalType()), 2);
    EXPECT_DOUBLE_EQ(back->getCompuInverseValue()->getV(), 0.1);
    EXPECT_TRUE(f.scale(1)->getShortLabel());          // absent elements come back empty
    EXPECT_FALSE(f.scale(1)->getCompuInverseValue());  // except the inverse value
    EXPECT_EQ(f.lines(kOutputImport).back(), "Import finished.");
}

TEST(CsvTextTable, CharactersThatCannotBeWrittenAreReported) {
    CsvFixture f;
    OmxCompuScalePtr s = f.method->getCompuInternalToPhys()->appendCompuScales();
    // U+20AC lies beyond the one-byte range and turns into '?'; U+00E9 fits and is written as E9.
    s->getOrCreateShortLabel()->setContent(u"\u20AC and \u00E9");
    // The content cell is written without quotes, so a separator inside it cannot be protected and
    // earns a warning of its own.
    s->getOrCreateCompuConst()->getOrCreateVt()->setContent(u"a;b");
    const CString path = f.csv("wide.csv");
    f.exportScales({s}, path);
    const std::string bytes = f.read(path);
    EXPECT_NE(bytes.find("\"? and \xE9\""), std::string::npos);   // one byte per character
    const std::vector<std::string> out = f.lines(kOutputExport);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[2].rfind("Warning: <", 0), 0u);
    EXPECT_NE(out[2].find("column 1 \"SHORT-LABLE\""), std::string::npos);
    EXPECT_NE(out[3].find("column 5 \"CONTENT\""), std::string::npos);
}

TEST(CsvTextTable, ReaderEdgeCases) {
    // One import and what it must leave behind. With rawFile the text is the whole file, otherwise
    // the head line goes in front.
    struct Case {
        const char* name;
        std::string file;   // after the head line unless head is given
        std::vector<std::string> messages;   // channel 1 after the start lines
        uint32_t scales;
        bool rawFile = false;
    };
    const std::string head = std::string(kTextHead) + "\r\n";
    const Case cases[] = {
        {"empty file", "", {"No head line found, file is empty.", "Import not successful."}, 0, true},
        {"only the head line", "", {"0 of 0 TextTable(s) imported.", "Import finished."}, 0},
        {"trailing separator after the head", std::string(kTextHead) + ";\n;;;;;;;;;;;\n", {"1 of 1 TextTable(s) imported.", "Import finished."}, 1, true},
        {"LF line ends", "\"a\";;;;;;;;;;;\n\"b\";;;;;;;;;;;\n", {"2 of 2 TextTable(s) imported.", "Import finished."}, 2},
        {"empty lines keep their numbers", "\r\n\"x\";\r\n;;;;;;;;;;;\r\n",
         {"Error in line 3 at column 2 \"SHORT-LABLE-TI\".", "    \"x\";", "1 of 2 TextTable(s) imported.", "Import finished."}, 1},
        {"nine separators", ";;;;;;;;;\r\n", {"Error in line 2 at column 10 \"UPPER-LIMIT-INTERVAL\".", "    ;;;;;;;;;",
                                              "0 of 1 TextTable(s) imported.", "Import not successful."}, 0},
        {"ten separators: no inverse value", ";;;;;;;;;;\r\n", {"1 of 1 TextTable(s) imported.", "Import finished."}, 1},
        {"closing quote before a letter", "\"a\"b;;;;;;;;;;;\r\n", {"Error in line 2 at column 1 \"SHORT-LABLE\".", "    \"a\"b;;;;;;;;;;;",
                                                                  "0 of 1 TextTable(s) imported.", "Import not successful."}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvFixture f;
        const CString path = f.csv("in.csv");
        f.write(path, c.rawFile ? c.file : head + c.file);
        f.importTextTable(path);
        std::vector<std::string> out = f.lines(kOutputImport);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[0], "Starting import of CSV file:");
        EXPECT_EQ(std::vector<std::string>(out.begin() + 2, out.end()), c.messages);
        EXPECT_EQ(f.scaleCount(), c.scales);
    }
}

TEST(CsvTextTable, FieldsAndConversions) {
    CsvFixture f;
    const CString path = f.csv("fields.csv");
    // In the first line the eighth cell is "2 2", read as 2, the tenth is x, read as 0, and the
    // twelfth lies past the last column and is dropped. The second line has 2x as its eighth cell
    // and letters as inverse value, which give 2 and 0.
    f.write(path, std::string(kTextHead) + "\r\n" + "\"a\"\"b\"; \"x\";;;;;;2 2;;x;1e3;ignored\r\n" + ";;;;;;;2x;;;letters;\r\n");
    f.importTextTable(path);
    ASSERT_EQ(f.scaleCount(), 2u);
    EXPECT_EQ(orvadb::toUtf8(f.scale(0)->getShortLabel()->getContent()), "a\"b");
    EXPECT_EQ(orvadb::toUtf8(f.scale(0)->getShortLabel()->getTi()), " \"x\"");   // a blank makes the field plain
    EXPECT_EQ(static_cast<int>(f.scale(0)->getLowerLimit()->getIntervalType()), 2);
    EXPECT_EQ(static_cast<int>(f.scale(0)->getUpperLimit()->getIntervalType()), 0);
    EXPECT_DOUBLE_EQ(f.scale(0)->getCompuInverseValue()->getV(), 1000.0);
    EXPECT_EQ(static_cast<int>(f.scale(1)->getLowerLimit()->getIntervalType()), 2);
    EXPECT_DOUBLE_EQ(f.scale(1)->getCompuInverseValue()->getV(), 0.0);
    // Too large a number stops at the largest value of the type instead of wrapping round.
    EXPECT_EQ(CHandleCSV::toInt(u"99999999999"), INT32_MAX);
    EXPECT_EQ(CHandleCSV::toInt(u" -12abc"), -12);
    EXPECT_EQ(CHandleCSV::toInt(u"0x1A"), 0);
    EXPECT_EQ(CHandleCSV::toUInt(u"4294967295"), 4294967295u);
    EXPECT_EQ(CHandleCSV::toUInt(u"99999999999"), 4294967295u);
}

TEST(CsvTextTable, ImportIsTakenBackByOneUndo) {
    CsvFixture f;
    ODB* db = f.manager.getDatabase();
    // Closes the fixture's own edits first, so they do not get mixed into the step counted below.
    db->commit(true);
    const uint32_t steps = db->getUndoCount();
    const CString path = f.csv("undo.csv");
    f.write(path, std::string(kTextHead) + "\r\n" + "a;;d;;text;;1;2;5;1;0.5\r\n" + "b;;;;;;;;;;\r\n");
    f.importTextTable(path);
    ASSERT_EQ(f.scaleCount(), 2u);
    EXPECT_EQ(orvadb::toUtf8(f.scale(0)->getCompuConst()->getVt()->getContent()), "text");
    EXPECT_EQ(orvadb::toUtf8(f.scale(0)->getUpperLimit()->getContent()), "5");
    db->commit(true);
    // Two scales with all their elements still make one step, so the single undo() below takes
    // both lines back.
    EXPECT_EQ(db->getUndoCount(), steps + 1);
    db->undo();
    EXPECT_EQ(f.scaleCount(), 0u);
    db->redo();
    ASSERT_EQ(f.scaleCount(), 2u);
    EXPECT_EQ(orvadb::toUtf8(f.scale(1)->getShortLabel()->getContent()), "b");
}

TEST(CsvTextTable, OverwriteRefusedAndDialogCancelledChangeNothing) {
    CsvFixture f;
    OmxCompuScalePtr s = f.method->getCompuInternalToPhys()->appendCompuScales();
    const CString path = f.csv("keep.csv");
    f.write(path, "old");
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {path}).messageBox(u"CSV file already exists! Overwrite?", IDNO);
        // Calls the exporter directly, as exportScales() scripts no message box.
        std::list<OmxCompuScalePtr> list{s};
        CHandleCSV().ExportTextTableCsv(&f.manager, &list);
    }
    EXPECT_EQ(f.read(path), "old");
    {
        PromptScript script;
        // An empty file list stands for a cancelled dialog; then not even the start message is
        // written.
        script.file(AfxPromptKind::FileOpen, {});
        CHandleCSV().ImportTextTableCsv(&f.manager, f.method);
    }
    EXPECT_EQ(f.scaleCount(), 1u);
    EXPECT_TRUE(f.lines(kOutputImport).empty());
}

TEST(CsvDtcs, RoundTripMatchesByIdAndCountsNewAndChanged) {
    CsvFixture f;
    OmxDtcPtr a = f.addDtc(u"A", 4294967295u);
    a->setOdxId(u"DTC_A");
    a->setDisplayTroubleCode(u"P;1");
    a->getOrCreateText()->setContent(u"text \"a\"");
    a->setLevel(3);
    OmxDtcPtr b = f.addDtc(u"B", 17);
    b->setOdxId(u"DTC_B");
    const CString path = f.csv("dtcs.csv");
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {path});
        std::list<OmxDtcPtr> list{a, b};
        CHandleCSV().ExportDtcsCsv(&f.manager, &list);
    }
    // Eight cells with no separator after the last. DTC_B has no TEXT, so its two text cells stay
    // bare, whereas the empty display code is written as "".
    EXPECT_EQ(f.read(path), std::string(kDtcHead) + "\r\n" + "DTC_A;;A;4294967295;\"P;1\";\"text \"\"a\"\"\";\"\";3\r\n" +
                                "DTC_B;;B;17;\"\";;;\r\n");   // no LEVEL: an empty cell
    a->setTroubleCode(1);
    {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {path});
        CHandleCSV().ImportDtcsCsv(&f.manager, f.dtcDop);
    }
    EXPECT_EQ(f.lines(kOutputImport).back(), "Import finished.");
    EXPECT_EQ(f.lines(kOutputImport)[2], "2 of 2 Dtc(s) imported. 0 new, 2 changed.");
    EXPECT_EQ(a->getTroubleCode(), 4294967295u);
    EXPECT_EQ(orvadb::toUtf8(a->getDisplayTroubleCode()), "P;1");
    EXPECT_TRUE(b->getText());   // gained an empty TEXT
    // The empty LEVEL cell leaves the DTC without a level rather than giving it 0.
    EXPECT_FALSE(b->hasLevel());
}

TEST(CsvDtcs, ReaderEdgeCases) {
    // check may be null where the summary says enough; last is the closing message, which differs
    // only when no line came through.
    struct Case {
        const char* name;
        std::string lines;
        std::string summary;
        std::function<void(CsvFixture&)> check;
        // Every data line failed: the import did nothing and says so.
        const char* last = "Import finished.";
    };
    // Index 0 is the DTC the loop adds beforehand, so imported ones start at index 1 and the
    // expected counts include it.
    const Case cases[] = {
        {"levels 256 and -1 refuse their lines, 0 and 255 fit", "X1;;N;1;\"\";\"\";\"\";256\r\nX2;;N;1;\"\";\"\";\"\";-1\r\n"
         "X3;;N;1;\"\";\"\";\"\";0\r\nX4;;N;1;\"\";\"\";\"\";255\r\n", "2 of 4 Dtc(s) imported. 2 new, 0 changed.",
         [](CsvFixture& f) {
             // Two new ones beside the old; the lines with 256 and -1 leave nothing behind. An
             // ASSERT here ends only this lambda, not the test.
             ASSERT_EQ(f.dtcDop->getDtcs()->getDtcsCount(), 3u);
             EXPECT_EQ(f.dtcDop->getDtcs()->getDtcs(1)->getLevel(), 0u);
             EXPECT_EQ(f.dtcDop->getDtcs()->getDtcs(2)->getLevel(), 255u);
         }},
        {"a level that is no whole number is named", "X1;;N;1;\"\";\"\";\"\";3x\r\n", "1 of 1 Dtc(s) imported. 1 new, 0 changed.",
         [](CsvFixture& f) {
             EXPECT_EQ(f.dtcDop->getDtcs()->getDtcs(1)->getLevel(), 3u);
             EXPECT_EQ(f.lines(kOutputImport)[2], "Warning in line 2: column 8 \"LEVEL\" holds no whole decimal number (\"3x\"): the level is 3.");
         }},
        {"the largest trouble code fits, one more does not", "X1;;N;4294967295;\"\";\"\";\"\";\r\nX2;;N;4294967296;\"\";\"\";\"\";\r\n",
         "1 of 2 Dtc(s) imported. 1 new, 0 changed.",
         [](CsvFixture& f) {
             // One more than 4294967295 refuses the line instead of being cut to the limit as
             // toUInt() does.
             ASSERT_EQ(f.dtcDop->getDtcs()->getDtcsCount(), 2u);
             EXPECT_EQ(f.dtcDop->getDtcs()->getDtcs(1)->getTroubleCode(), 4294967295u);
         }},
        {"hexadecimal trouble code", "X1;;N;0x1A;\"\";\"\";\"\";\r\n", "1 of 1 Dtc(s) imported. 1 new, 0 changed.",
         [](CsvFixture& f) { EXPECT_EQ(f.dtcDop->getDtcs()->getDtcs(1)->getTroubleCode(), 0u); }},
        {"ID differing in case", "dtc_old;;N;1;\"\";\"\";\"\";1\r\n", "1 of 1 Dtc(s) imported. 1 new, 0 changed.", nullptr},
        {"two lines with one new ID", "NEW;;N;1;\"\";\"\";\"\";1\r\nNEW;;M;2;\"\";\"\";\"\";1\r\n", "2 of 2 Dtc(s) imported. 1 new, 1 changed.",
         [](CsvFixture& f) {
             // The second line finds the DTC the first one made and changes it, so one object
             // remains with the later name.
             ASSERT_EQ(f.dtcDop->getDtcs()->getDtcsCount(), 2u);
             EXPECT_EQ(orvadb::toUtf8(f.dtcDop->getDtcs()->getDtcs(1)->getShortName()), "M");
         }},
        {"empty short name empties it", "DTC_OLD;;;1;\"\";\"\";\"\";1\r\n", "1 of 1 Dtc(s) imported. 0 new, 1 changed.",
         [](CsvFixture& f) { EXPECT_EQ(f.dtcDop->getDtcs()->getDtcs(0)->getShortName(), u""); }},
        {"no separator after TEXT-TI", "X;;N;1;\"\";\"\";\"\"\r\n", "0 of 1 Dtc(s) imported. 0 new, 0 changed.", nullptr,
         "Import not successful."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvFixture f;
        // The known ID for the cases on matching: DTC_OLD changes it, dtc_old does not match and
        // adds a new one.
        f.addDtc(u"Old", 1)->setOdxId(u"DTC_OLD");
        const CString path = f.csv("dtcs.csv");
        f.write(path, std::string(kDtcHead) + "\r\n" + c.lines);
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {path});
        CHandleCSV().ImportDtcsCsv(&f.manager, f.dtcDop);
        const std::vector<std::string> out = f.lines(kOutputImport);
        // Searched for rather than indexed, because warnings and errors can stand before the
        // summary.
        EXPECT_NE(std::find(out.begin(), out.end(), c.summary), out.end()) << (out.empty() ? "" : out.back());
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), c.last);
        if (c.check) c.check(f);
    }
}
