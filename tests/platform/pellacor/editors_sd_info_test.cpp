// The editors of the ECU view's lists (OK 1, Cancel 2) and the SD attributes of a rule set.
#include <QTemporaryDir>
#include <fstream>

#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pellacor/SdgInformation.h"
#include "platform/pellacor/wizard.h"
#include "tests/support/kelmot_test_support.h"

#include <gtest/gtest.h>

using kelmot::test::PromptScript;

namespace pellacoreditors {

// Opens an empty database for each test, with one base variant and its data dictionary, where the
// tests add their tables and rows.
struct Editors : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    OmxKelmotDbPtr root = db->getRoot();
    OmxBaseVariantPtr layer;
    OmxDiagDataDictionarySpecPtr dd;
    void SetUp() override {
        layer = root->appendDiagLayerContainers()->appendBaseVariants();
        layer->setShortName(u"BV");
        dd = layer->getOrCreateDiagDataDictionarySpec();
        // Commits the preparation, so it is not left pending when a test begins its own changes.
        db->commit(true);
    }
    ~Editors() override {
        // The handles are let go by hand, from the innermost to the root, because members would
        // otherwise be destroyed only after this body, when the database has already been
        // released.
        dd = nullptr;
        layer = nullptr;
        root = nullptr;
        db->release();
    }
};

// The folder is supplied through a plain function pointer, which cannot carry state, so the test
// changes this variable to move the folder.
CString folderOfTest;
CString testFolder() { return folderOfTest; }

}  // namespace pellacoreditors

using namespace pellacoreditors;

TEST_F(Editors, TheEditorsWriteTheirPageOnOkAndEndWithItsResult) {
    OmxTablePtr table = dd->appendTables();
    OmxTableRowPtr row = table->appendTableRows();
    OmxDtcPtr dtc = dd->appendDtcDops()->getOrCreateDtcs()->appendDtcs();
    db->commit(true);
    // One run of an editor: how to make it, the element it edits, the answer that ends it and the
    // name the element must have afterwards.
    struct Row {
        const char* name;
        std::function<std::unique_ptr<CDialog>()> make;
        ODBObject* element;
        int answer;
        const char* shortName;
    };
    // The order matters: the cancelled row expects ROW_OK, the name the run before it has left.
    const Row rows[] = {
        {"table row, OK", [&] { return std::make_unique<CTableRowEditor>(nullptr, layer.get(), row.get()); }, row.get(),
         IDOK, "ROW_OK"},
        {"table row, cancelled", [&] { return std::make_unique<CTableRowEditor>(nullptr, layer.get(), row.get()); },
         row.get(), IDCANCEL, "ROW_OK"},
        {"DTC, OK", [&] { return std::make_unique<CDTCEditor>(nullptr, dtc.get()); }, dtc.get(), IDOK, "DTC_OK"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PromptScript script;
        // A cancelled editor is given another name to type, so a page written in spite of Cancel
        // would show as IGNORED.
        const MString name = orvadb::fromUtf8(r.answer == IDOK ? r.shortName : "IGNORED");
        script.dialog(IDD_PELLACOR_EDITOR, [&](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, name.c_str());
            d.SetDlgItemText(IDC_PELLACOR_KEY, u"1");   // a row's editor takes no OK without a key
            if (r.answer == IDOK) d.SendMessage(WM_COMMAND, IDOK, 0);
            return r.answer;
        });
        std::unique_ptr<CDialog> dialog = r.make();
        EXPECT_EQ(dialog->DoModal(), r.answer);
        EXPECT_EQ(kelmot::test::utf8(CString(static_cast<OmxNamedObject*>(r.element)->getShortName())), r.shortName);
    }
}

TEST_F(Editors, TheDiagnosticDataDialogGivesEveryTableOfTheGroupARow) {
    OmxTablePtr a = dd->appendTables(), b = dd->appendTables(), other = dd->appendTables(), none = dd->appendTables();
    a->setSemantic(u"DETAILS");
    b->setSemantic(u"DETAILS");
    other->setSemantic(u"OTHER");
    db->commit(true);
    // The first pass adds a row to the two tables with the semantic DETAILS. The second stands for
    // tables without a semantic and reaches only the last one, so a table of another group stays
    // empty.
    for (const char16_t* group : {u"DETAILS", u"<unassigned>"}) {
        PromptScript script;
        script.dialog(IDD_PELLACOR_EDITOR, [](CDialog& d) {
            d.SendMessage(WM_COMMAND, IDOK, 0);
            return IDOK;
        });
        CDiagnosticDataDialog dialog(nullptr, layer.get(), u"ROW", u"7", group);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(a->getTableRowsCount(), 1u);
    EXPECT_EQ(b->getTableRowsCount(), 1u);
    EXPECT_EQ(other->getTableRowsCount(), 0u);
    EXPECT_EQ(none->getTableRowsCount(), 1u);
    EXPECT_EQ(kelmot::test::utf8(CString(a->getTableRows(0)->getKey())), "7");
    PromptScript script;
    script.dialog(IDD_PELLACOR_EDITOR, IDCANCEL);
    CDiagnosticDataDialog cancelled(nullptr, layer.get(), u"ROW", u"8", u"DETAILS");
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // Still the one row of the first pass: the cancelled dialog added nothing.
    EXPECT_EQ(a->getTableRowsCount(), 1u);
}

TEST(SdgInformation, TheRecordsOfAKindComeFromTheRuleSetsFolder) {
    QTemporaryDir dir;
    folderOfTest = CString::FromUtf8(dir.path().toStdString());
    CSdgInformation::setRuleSetFolder(&testFolder);
    CArray<SdAttribs, const SdAttribs&> records;
    EXPECT_FALSE(CSdgInformation().GetSDsInfo(u"DTC", records)) << "no file";
    EXPECT_EQ(records.GetSize(), 0);
    {
        std::ofstream file(dir.filePath("SdAttributes.txt").toStdString());
        // Two of these lines count for DTC. The kind is compared without regard to case, so "dtc"
        // belongs to it, and the carriage return after STATE is dropped. The comment, the ENV
        // line, the line whose flag is not a number and the line without fields are passed over.
        file << "# kind;flag;path;SI\nDTC;1;Status\\;STATE\r\nENV;0;E\\;X\ndtc;0;<SDG>\\;Ärger\nDTC;x;bad\\;Y\nDTC\n";
    }
    EXPECT_TRUE(CSdgInformation().GetSDsInfo(u"DTC", records));
    ASSERT_EQ(records.GetSize(), 2);
    EXPECT_EQ(records[0].flag, 1u);
    EXPECT_EQ(kelmot::test::utf8(records[0].path), "Status\\");
    EXPECT_EQ(kelmot::test::utf8(records[0].si), "STATE");
    EXPECT_EQ(records[1].flag, 0u);
    EXPECT_EQ(kelmot::test::utf8(records[1].si), "Ärger");
    // An empty folder stands for no rule set and fails like the missing file does.
    folderOfTest = CString();
    records.RemoveAll();
    EXPECT_FALSE(CSdgInformation().GetSDsInfo(u"DTC", records)) << "no rule set";
    // The folder function is set for the class, not for one object, so it is taken back here to
    // keep it from reaching later tests.
    CSdgInformation::setRuleSetFolder(nullptr);
}
