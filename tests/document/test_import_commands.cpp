// The document's import commands: their dialogs and lines, the import jobs, the undo of a
// failed import, the PDX loop, the files referenced by the data.
#include <zip.h>

#include "appconfig/KelmixPaths.h"
#include "appconfig/settings.h"
#include "docio_support.h"
#include "platform/bramkit/Unzipper.h"
#include "platform/pavlet/jqvprofile.h"

using namespace docio;

namespace {

const char* kTruncated = "<?xml version=\"1.0\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER ID=\"T\"><SHORT-NAME>T";

struct Import : DocIo {
    std::vector<fs::path> twoRealFiles() {
        return {realData("eclipse-opensovd-classic-diagnostic-adapter/ISO_13400_2.odx-cs"),
                realData("eclipse-opensovd-classic-diagnostic-adapter/ISO_14229_5.odx-cs")};
    }
    static std::vector<CString> paths(const std::vector<fs::path>& files) {
        std::vector<CString> out;
        for (const auto& f : files) out.push_back(cs(f));
        return out;
    }
};

// The entries of a zip file, in order, unpacked into a scratch folder.
std::vector<std::pair<std::string, std::string>> zipEntries(const fs::path& path, const fs::path& scratch) {
    std::vector<std::pair<std::string, std::string>> out;
    Bramkit::CUnzipper unzip;
    if (!unzip.OpenZip(path.string()) || !unzip.SetOutputFolder(scratch.string())) return out;
    for (int i = 0; i < unzip.GetFileCount(); ++i)
        if (unzip.UnzipFile(i)) out.emplace_back(unzip.GetFileName(i), readFile(unzip.GetLastFilePath()));
    return out;
}

void writeZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(z);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
}

}  // namespace

TEST_F(Import, ImportAsamOfTwoRealFiles) {
    SKIP_WITHOUT_TESTDATA();
    open();
    {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, paths(twoRealFiles()));
        doc->OnImportAsam();
    }
    EXPECT_EQ(doc->m_importResult, 0);
    EXPECT_FALSE(doc->m_importRunning);
    EXPECT_EQ(doc->m_progressBar, nullptr);
    EXPECT_TRUE(doc->m_odxImportFiles.empty());
    const auto l = lines(kOutputImport);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.front(), "Import of ASAM MCD-2D (ODX) data!");
    // One end message, for an import.
    EXPECT_EQ(frame->finished, std::vector<WPARAM>{1});
    EXPECT_EQ(root()->getComparamSubsetsCount(), 2u);
}

// The file dialog's request, answered with a choice of files.
struct RecordingPrompter : CPrompter {
    AfxPromptRequest seen;
    std::vector<CString> choose;
    void Prompt(const AfxPromptRequest& request, AfxPromptAnswer& answer) override {
        seen = request;
        answer.result = choose.empty() ? IDCANCEL : IDOK;
        answer.paths = choose;
    }
};

// Import ASAM of an ODX-E after a check of the database: the dialog opens in the user's profile folder,
// the channel names each file read and ends with an end line, and the title shows the database
// changed, although the ECU configuration leaves the checked state as it was.
TEST_F(Import, ImportAsamStartsInTheProfileFolderNamesItsFilesAndMarksTheTitle) {
    SKIP_WITHOUT_TESTDATA();
    open();
    JqvWriteProfileString(u"Preferences", u"LastOdxImportPath", u"");
    ASSERT_NE(doc->GetTitle().Right(2), CString(u" *"));
    doc->m_databaseChecked = true;   // as the check of the database leaves it
    const fs::path ecuConfig = realData("odxtools/from-tests/ecu_config.odx-e");
    RecordingPrompter prompter;
    prompter.choose = {cs(ecuConfig)};
    AfxSetPrompter(&prompter);
    AfxSetPromptMode(AfxPromptMode::Normal);
    doc->OnImportAsam();
    AfxSetPromptMode(AfxPromptMode::Script);
    AfxSetPrompter(nullptr);
    EXPECT_EQ(prompter.seen.kind, AfxPromptKind::FileOpen);
    EXPECT_EQ(fs::path(prompter.seen.initialDir.ToUtf8()), fs::path(getUserProfileFolder().ToUtf8()));
    EXPECT_NE(fs::path(prompter.seen.initialDir.ToUtf8()), dbPath.parent_path());
    EXPECT_EQ(doc->m_importResult, 0);
    const std::vector<std::string> l = lines(kOutputImport);
    ASSERT_GE(l.size(), 3u) << ::testing::PrintToString(l);
    EXPECT_EQ(l.front(), "Import of ASAM MCD-2D (ODX) data!");
    EXPECT_EQ(l[1], "Reading " + ecuConfig.string());
    EXPECT_EQ(l.back(), "***** IMPORT FINISHED *****");
    EXPECT_GT(root()->getEcuConfigsCount(), 0u);
    EXPECT_EQ(doc->GetTitle().Right(2), CString(u" *"));
}

TEST_F(Import, EachImportMessageIsOneLineOfTheImportChannel) {
    open();
    const fs::path odd = fixture("Odd.odx-d", containerOdx("Odd", "<NOT-IN-ODX>kept</NOT-IN-ODX>"));
    {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {cs(odd)});
        doc->OnImportAsam();
    }
    std::vector<std::string> warnings;
    for (const std::string& line : lines(kOutputImport))
        if (line.find("NOT-IN-ODX") != std::string::npos) warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(lines(kOutputImport));
    EXPECT_EQ(warnings.front().rfind("Warning: ", 0), 0u) << warnings.front();
}

// An import into a database the user has open is one step of the user's: Undo takes all of it
// back, Redo brings it again.
TEST_F(Import, AnImportIntoAnOpenDatabaseIsOneUndoableStep) {
    SKIP_WITHOUT_TESTDATA();
    struct Case {
        const char* name;
        std::vector<fs::path> files;
        void (CKelEdiXDoc::*command)();
        const char* database;
    };
    const Case cases[] = {
        {"Import ASAM", twoRealFiles(), &CKelEdiXDoc::OnImportAsam, "Asam.qyd"},
        {"Import PDX", {realData("odxtools/somersault.pdx")}, &CKelEdiXDoc::OnImportPdx, "Pdx.qyd"},
    };
    auto content = [this] {
        return std::to_string(root()->getDiagLayerContainersCount()) + " containers, " +
               std::to_string(root()->getComparamSubsetsCount()) + " subsets";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open({}, c.database);
        root()->appendDiagLayerContainers()->setShortName(u"Mine");
        db()->commit(true);
        const std::string before = content();
        {
            PromptScript script;
            script.file(AfxPromptKind::FileOpen, paths(c.files));
            (doc.get()->*c.command)();
        }
        const std::string after = content();
        EXPECT_NE(after, before);
        // One Undo takes the whole import back.
        doc->OnEditUndo();
        EXPECT_EQ(content(), before);
        EXPECT_EQ(containerNames(root().object()), (std::vector<std::string>{"C", "Mine"}));
        doc->OnEditRedo();
        EXPECT_EQ(content(), after);
    }
}

TEST_F(Import, AFailedImportTakesBackOnlyItsOwnStep) {
    open();
    // The user's committed edit, and one still pending.
    root()->appendDiagLayerContainers()->setShortName(u"Mine");
    db()->commit(true);
    root()->appendDiagLayerContainers()->setShortName(u"Pending");
    const fs::path good = fixture("Good.odx-d", containerOdx("Good"));
    const fs::path bad = fixture("Bad.odx-d", kTruncated);
    {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {cs(good), cs(bad)});
        script.messageBox(u"Import failed! Previous state is restored!");
        doc->OnImportAsam();
    }
    EXPECT_EQ(doc->m_importResult, 6);
    EXPECT_EQ(containerNames(root().object()), (std::vector<std::string>{"C", "Mine", "Pending"}));
    // Both edits are steps of the user's: undo takes back the pending one first, then the other.
    db()->undo();
    EXPECT_EQ(containerNames(root().object()), (std::vector<std::string>{"C", "Mine"}));
    // The file that failed is named in the Import channel.
    const auto l = lines(kOutputImport);
    EXPECT_NE(indexOf(l, "Bad.odx-d"), std::string::npos);
}

TEST_F(Import, AFailedImportThatChangedNothingUndoesNothing) {
    open();
    root()->appendDiagLayerContainers()->setShortName(u"Mine");
    db()->commit(true);
    const fs::path bad = fixture("Bad.odx-d", kTruncated);
    {
        PromptScript script;
        script.messageBox(u"Import failed! Previous state is restored!");
        doc->importOdxFileList({cs(bad)});
    }
    EXPECT_EQ(doc->m_importResult, 6);
    EXPECT_EQ(containerNames(root().object()), (std::vector<std::string>{"C", "Mine"}));
    // The user's step is still there to be taken back.
    while (db()->getUndoCount() > 0 && containerNames(root().object()).size() == 2) db()->undo();
    EXPECT_EQ(containerNames(root().object()), (std::vector<std::string>{"C"}));
}

TEST_F(Import, ImportOdxFilesOnTheCallingThread) {
    // Without a database: 6 and the message (none in a hidden run).
    {
        auto none = newDocument();
        ImportSettings settings;
        PromptScript script;
        script.messageBox(u"Database is not available!");
        EXPECT_EQ(none->importOdxFiles(settings, {u"x.odx"}), 6);
    }
    open();
    root()->appendDiagLayerContainers()->setShortName(u"Mine");
    db()->commit(true);
    const fs::path good = fixture("Good.odx-d", containerOdx("Good"));
    const fs::path bad = fixture("Bad.odx-d", kTruncated);
    ImportSettings settings;
    {
        PromptScript script;
        script.messageBox(u"Import failed! Previous state is restored!");
        EXPECT_EQ(doc->importOdxFiles(settings, {orvadb::fromUtf8(good.string()), orvadb::fromUtf8(bad.string())}), 6);
    }
    EXPECT_EQ(containerNames(root().object()), (std::vector<std::string>{"C", "Mine"}));
    EXPECT_EQ(doc->importOdxFiles(settings, {orvadb::fromUtf8(good.string())}), 0);
    EXPECT_EQ(containerNames(root().object()), (std::vector<std::string>{"C", "Mine", "Good"}));
}

TEST_F(Import, ImportPdxTriesEveryPackageAndKeepsTheWorstResult) {
    SKIP_WITHOUT_TESTDATA();
    open();
    const fs::path broken = fixture("Broken.pdx", "this is not a zip archive");
    const fs::path good = realData("odxtools/somersault.pdx");
    {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {cs(broken), cs(good)});
        doc->OnImportPdx();
    }
    EXPECT_EQ(doc->m_importResult, 2);
    EXPECT_TRUE(doc->m_pdxImportFiles.empty());
    EXPECT_GT(root()->getDiagLayerContainersCount(), 1u);   // the second package came in
    const auto l = lines(kOutputImport);
    const size_t start = indexOf(l, "***** START PDX IMPORT *****");
    const size_t odx = indexOf(l, "***** START ODX IMPORT *****");
    const size_t failed = indexOf(l, "Error: Import of PDX package " + broken.string() + " failed!");
    const size_t end = indexOf(l, "***** IMPORT FINISHED *****");
    ASSERT_NE(start, std::string::npos);
    EXPECT_LT(start, odx);
    EXPECT_LT(odx, failed);
    EXPECT_LT(failed, end);
    EXPECT_EQ(end, l.size() - 1);
    EXPECT_EQ(frame->finished, std::vector<WPARAM>{1});
}

TEST_F(Import, ImportOdxPdxTakesThePackageFirst) {
    SKIP_WITHOUT_TESTDATA();
    open();
    const fs::path a = fixture("A.odx-d", containerOdx("A")), b = fixture("B.odx-d", containerOdx("B"));
    {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {cs(a), cs(realData("odxtools/somersault.pdx")), cs(b)});
        doc->OnImportOdxPdx();
    }
    EXPECT_EQ(doc->m_importResult, 0);
    EXPECT_TRUE(doc->m_odxFileList.empty());
    const auto names = containerNames(root().object());
    EXPECT_NE(std::find(names.begin(), names.end(), "A"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "B"), names.end());
    // The two ODX files are the last step: taking it back leaves the package.
    db()->undo();
    const auto after = containerNames(root().object());
    EXPECT_EQ(std::find(after.begin(), after.end(), "A"), after.end());
    EXPECT_EQ(std::find(after.begin(), after.end(), "B"), after.end());
    EXPECT_GT(root()->getDiagLayerContainersCount(), 1u);
}

TEST_F(Import, RuleSet3HoldsForOneImportOnly) {
    open();
    const fs::path good = fixture("Good.odx-d", containerOdx("Good"));
    for (int ruleSet : {3, 1}) {
        setAuthoring(ruleSet);
        frame->ruleSet3 = !frame->ruleSet3;
        doc->importOdxFileList({cs(good)});
        EXPECT_EQ(frame->ruleSet3, ruleSet == 3) << ruleSet;
        EXPECT_FALSE(doc->m_importWithRuleSet3);
    }
    setAuthoring(0);
}

TEST_F(Import, CollectReferencedFilesNamesEachFileOnce) {
    open();
    const std::string jobs =
        "<DIAG-COMMS>"
        "<SINGLE-ECU-JOB ID=\"J1\"><SHORT-NAME>J1</SHORT-NAME><PROG-CODES>"
        "<PROG-CODE><CODE-FILE>jobs.jar</CODE-FILE><SYNTAX>JAR</SYNTAX><ENTRYPOINT>a</ENTRYPOINT></PROG-CODE>"
        "<PROG-CODE><CODE-FILE>more.jar</CODE-FILE><SYNTAX>JAR</SYNTAX><ENTRYPOINT>b</ENTRYPOINT></PROG-CODE>"
        "</PROG-CODES></SINGLE-ECU-JOB>"
        "<SINGLE-ECU-JOB ID=\"J2\"><SHORT-NAME>J2</SHORT-NAME><PROG-CODES>"
        "<PROG-CODE><CODE-FILE>jobs.jar</CODE-FILE><SYNTAX>JAR</SYNTAX><ENTRYPOINT>c</ENTRYPOINT></PROG-CODE>"
        "</PROG-CODES></SINGLE-ECU-JOB></DIAG-COMMS>";
    importDirect({fixture("Jobs.odx-d", containerOdx("Jobs", jobs))});
    std::vector<CString> list{u"already.jar"};
    CKelEdiXDoc::collectReferencedFiles(root().object(), list);
    EXPECT_EQ(list, (std::vector<CString>{u"already.jar", u"jobs.jar", u"more.jar"}));
    CKelEdiXDoc::collectReferencedFiles(nullptr, list);
    EXPECT_EQ(list.size(), 3u);
}

// Packages that must not come in: each is named in the Import channel as failed, and the
// database stays as it was (entries that leave the folder are never written anywhere).
TEST_F(Import, BadPackagesFailByNameAndChangeNothing) {
    SKIP_WITHOUT_TESTDATA();
    const auto good = zipEntries(realData("odxtools/somersault.pdx"), file("unpacked"));
    ASSERT_GT(good.size(), 2u);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::pair<std::string, std::string>>&)> spoil;
    };
    const Case cases[] = {
        {"Climbing.pdx", [](auto& e) { e.emplace_back("../x", "outside"); }},
        {"Absolute.pdx", [](auto& e) { e.emplace_back("/tmp/kelmot_absolute_x", "outside"); }},
        {"Missing.pdx",
         [](auto& e) {
             // a member the catalog lists, left out
             for (auto it = e.begin(); it != e.end(); ++it)
                 if (it->first != "index.xml" && it->first.find(".odx") != std::string::npos) {
                     e.erase(it);
                     break;
                 }
         }},
    };
    open();
    const auto before = containerNames(root().object());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto entries = good;
        c.spoil(entries);
        const fs::path package = file("in") / c.name;
        fs::create_directories(package.parent_path());
        writeZip(package, entries);
        {
            PromptScript script;
            script.file(AfxPromptKind::FileOpen, {cs(package)});
            doc->OnImportPdx();
        }
        EXPECT_GE(doc->m_importResult, 2);
        EXPECT_NE(indexOf(lines(kOutputImport), "Error: Import of PDX package " + package.string() + " failed!"),
                  std::string::npos);
        EXPECT_EQ(containerNames(root().object()), before);
        EXPECT_FALSE(fs::exists(file("in").parent_path() / "x"));
        EXPECT_FALSE(fs::exists("/tmp/kelmot_absolute_x"));
    }
}
