// The document's import commands: their dialogs and lines, the import jobs, the undo of a
// failed import, the PDX loop and the packages it refuses, the files referenced by the data.
#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "appconfig/KelmixPaths.h"
#include "appconfig/settings.h"
#include "docio_support.h"
#include "platform/bramkit/Unzipper.h"
#include "platform/pavlet/jqvprofile.h"

using namespace docio;

namespace {

// The text stops inside a SHORT-NAME with three elements still open, so it is not well-formed XML.
// The tests use it as the file that makes an ODX import fail with result 6.
const char* kTruncated = "<?xml version=\"1.0\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER ID=\"T\"><SHORT-NAME>T";

struct Import : DocIo {
    // Both paths lie in the test data, so the tests that call this run SKIP_WITHOUT_TESTDATA
    // first.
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
    // An archive that cannot be opened gives an empty list, not a failure. The caller has to check
    // the size, as BadPackagesFailByNameAndChangeNothing does with its ASSERT_GT.
    if (!unzip.OpenZip(path.string()) || !unzip.SetOutputFolder(scratch.string())) return out;
    // GetLastFilePath belongs to the entry unpacked just before, so each file is read back before
    // the next one is unpacked. An entry that fails to unpack is left out of the list.
    for (int i = 0; i < unzip.GetFileCount(); ++i)
        if (unzip.UnzipFile(i)) out.emplace_back(unzip.GetFileName(i), readFile(unzip.GetLastFilePath()));
    return out;
}

// Names go into the archive just as given, "../x" and absolute paths included, which is what the
// tests of bad packages need. A failing ASSERT leaves only this helper, not the test that called
// it.
void writeZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(z);
    for (const auto& [name, bytes] : entries) {
        // The last argument 0 tells libzip not to take ownership of the bytes, and it does not
        // copy them either. The strings in entries must therefore stay alive and unchanged until
        // zip_close.
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // libzip reads the sources and writes the archive only here, so an error in the data or on the
    // disk shows up at this call.
    ASSERT_EQ(zip_close(z), 0);
}

// A package whose one ODX document holds this many blanks among its elements: small on disk,
// large unpacked. The member is made as libzip packs it, never whole in memory.
struct Blanks {
    // The member's content is head, then the blanks, then tail, and only head and tail are really
    // stored. The read position at counts through all three as if they were one buffer.
    std::string head, tail;
    uint64_t blanks = 0, at = 0;
    uint64_t size() const { return head.size() + blanks + tail.size(); }
};

// The source callback of libzip: state is the Blanks handed to zip_source_function, and the
// meaning of data and length depends on the command. It makes the content piece by piece, so a
// member of 300 MiB needs only libzip's own buffers.
zip_int64_t blanksSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* b = static_cast<Blanks*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Opening rewinds, so a source that is opened again delivers the whole content from its
        // start.
        b->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        auto* out = static_cast<char*>(data);
        // The count is cut to what is left. At the end it is 0, which libzip takes as the end of
        // the data.
        const uint64_t n = std::min<uint64_t>(length, b->size() - b->at);
        // One read may cross from head to blanks to tail, so it is filled in pieces, each ending
        // at a border. With a head of 10 bytes, position 6 and a read of 8, the first piece copies
        // 4 bytes of head and the second writes 4 blanks.
        for (uint64_t done = 0; done < n;) {
            const uint64_t at = b->at + done;
            uint64_t piece;
            if (at < b->head.size()) {
                piece = std::min<uint64_t>(n - done, b->head.size() - at);
                std::memcpy(out + done, b->head.data() + at, piece);
            } else if (at < b->head.size() + b->blanks) {
                piece = std::min<uint64_t>(n - done, b->head.size() + b->blanks - at);
                std::memset(out + done, ' ', piece);
            } else {
                // No clipping is needed here: n was already cut to the end of the content, so the
                // rest of the read fits into tail.
                piece = n - done;
                std::memcpy(out + done, b->tail.data() + (at - b->head.size() - b->blanks), piece);
            }
            done += piece;
        }
        b->at += n;
        return static_cast<zip_int64_t>(n);
    }
    // Nothing is released, because the Blanks belongs to the caller. It has to outlive zip_close.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    // The unpacked size is announced before any content is read. Only the size is marked valid,
    // and the return value is the number of bytes filled in, as libzip expects.
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = b->size();
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: {
        // libzip asks for two ints, its own error code and the system's. Both are zero because
        // making blanks cannot fail.
        auto* e = static_cast<int*>(data);
        e[0] = e[1] = 0;
        return 2 * sizeof(int);
    }
    // The list of commands ends with -1. Seeking is not offered, so libzip can read the content
    // only forwards from an open.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

void writeBlankPackage(const fs::path& path, uint64_t blanks) {
    const std::string odx = containerOdx("Blank");
    // The document is split just before the closing tag of the container. Blanks between elements
    // are allowed there, so the result stays well-formed however many are put in.
    const size_t end = odx.find("</DIAG-LAYER-CONTAINER>");
    Blanks b{odx.substr(0, end), odx.substr(end), blanks};
    // The catalog lists the member by the same name it gets in the archive below, so the package
    // is complete and differs from a normal one only in its size.
    const std::string index =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\"><SHORT-NAME>Blank</SHORT-NAME>"
        "<ABLOCKS><ABLOCK UPD=\"UNCHANGED\"><SHORT-NAME>data</SHORT-NAME><FILES><FILE>Blank.odx-d</FILE></FILES>"
        "</ABLOCK></ABLOCKS></CATALOG>\n";
    fs::create_directories(path.parent_path());
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(z);
    ASSERT_GE(zip_file_add(z, "index.xml", zip_source_buffer(z, index.data(), index.size(), 0), 0), 0);
    // The source keeps a pointer to the local b, which is still alive when zip_close reads it at
    // the end of this function.
    const zip_int64_t member = zip_file_add(z, "Blank.odx-d", zip_source_function(z, blanksSource, &b), 0);
    ASSERT_GE(member, 0);
    // The lowest deflate level is enough: a long run of blanks shrinks to a small part of its size
    // even so, and packing hundreds of MiB stays quick.
    ASSERT_EQ(zip_set_file_compression(z, static_cast<zip_uint64_t>(member), ZIP_CM_DEFLATE, 1), 0);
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
    // The import job is over when the command returns, so the results and the cleared job state
    // can be checked at once, without waiting.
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
    // Only the latest request is kept, since each prompt overwrites it. With no files in choose
    // the dialog counts as cancelled.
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
    // Overwrites the remembered import folder, so that one left by an earlier import cannot decide
    // where the dialog opens.
    JqvWriteProfileString(u"Preferences", u"LastOdxImportPath", u"");
    // The title must not carry the mark yet, or the last check of this test would hold without the
    // import.
    ASSERT_NE(doc->GetTitle().Right(2), CString(u" *"));
    doc->m_databaseChecked = true;   // as the check of the database leaves it
    const fs::path ecuConfig = realData("odxtools/from-tests/ecu_config.odx-e");
    RecordingPrompter prompter;
    prompter.choose = {cs(ecuConfig)};
    // The dialog must reach this prompter and not a script, hence the switch to Normal mode.
    // Prompter and mode are both put back straight after the command, because the registered
    // pointer is to a local. An ASSERT in between could leave the test with that pointer still
    // registered.
    AfxSetPrompter(&prompter);
    AfxSetPromptMode(AfxPromptMode::Normal);
    doc->OnImportAsam();
    AfxSetPromptMode(AfxPromptMode::Script);
    AfxSetPrompter(nullptr);
    EXPECT_EQ(prompter.seen.kind, AfxPromptKind::FileOpen);
    EXPECT_EQ(fs::path(prompter.seen.initialDir.ToUtf8()), fs::path(getUserProfileFolder().ToUtf8()));
    // Tells the two folders apart: if the database lay in the profile folder, the check before
    // would also pass for a dialog that opens beside the database.
    EXPECT_NE(fs::path(prompter.seen.initialDir.ToUtf8()), dbPath.parent_path());
    EXPECT_EQ(doc->m_importResult, 0);
    const std::vector<std::string> l = lines(kOutputImport);
    // Three lines are the least that hold a start, one file and an end, and l[1] below must exist.
    ASSERT_GE(l.size(), 3u) << ::testing::PrintToString(l);
    EXPECT_EQ(l.front(), "Import of ASAM MCD-2D (ODX) data!");
    EXPECT_EQ(l[1], "Reading " + ecuConfig.string());
    EXPECT_EQ(l.back(), "***** IMPORT FINISHED *****");
    EXPECT_GT(root()->getEcuConfigsCount(), 0u);
    EXPECT_EQ(doc->GetTitle().Right(2), CString(u" *"));
}

TEST_F(Import, EachImportMessageIsOneLineOfTheImportChannel) {
    open();
    // The element is unknown to ODX, and its name serves as the mark by which the warning is found
    // among the other lines.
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
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for the prefix.
    EXPECT_EQ(warnings.front().rfind("Warning: ", 0), 0u) << warnings.front();
}

// An import into a database the user has open is one step of the user's: Undo takes all of it
// back, Redo brings it again.
TEST_F(Import, AnImportIntoAnOpenDatabaseIsOneUndoableStep) {
    SKIP_WITHOUT_TESTDATA();
    struct Case {
        // The command is a pointer to a member function, so that both menu commands run through
        // the same steps below.
        const char* name;
        std::vector<fs::path> files;
        void (CKelEdiXDoc::*command)();
        const char* database;
    };
    const Case cases[] = {
        {"Import ASAM", twoRealFiles(), &CKelEdiXDoc::OnImportAsam, "Asam.qyd"},
        {"Import PDX", {realData("odxtools/somersault.pdx")}, &CKelEdiXDoc::OnImportPdx, "Pdx.qyd"},
    };
    // Containers and subsets are counted together, because the files of the two cases need not
    // bring the same kinds of data. As text, a mismatch shows both numbers.
    auto content = [this] {
        return std::to_string(root()->getDiagLayerContainersCount()) + " containers, " +
               std::to_string(root()->getComparamSubsetsCount()) + " subsets";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a database of its own, so the second does not start with the data and
        // undo steps of the first.
        open({}, c.database);
        // A committed step of the user's stands before the import. If Undo reached too far, "Mine"
        // would be missing from the names below.
        root()->appendDiagLayerContainers()->setShortName(u"Mine");
        db()->commit(true);
        const std::string before = content();
        {
            PromptScript script;
            script.file(AfxPromptKind::FileOpen, paths(c.files));
            (doc.get()->*c.command)();
        }
        const std::string after = content();
        // The import must have changed something, otherwise the Undo below would have no import to
        // take back.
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
    // This edit is left uncommitted on purpose. The import has to keep it apart from its own
    // changes, or the rollback would take it away with them.
    root()->appendDiagLayerContainers()->setShortName(u"Pending");
    const fs::path good = fixture("Good.odx-d", containerOdx("Good"));
    const fs::path bad = fixture("Bad.odx-d", kTruncated);
    {
        PromptScript script;
        // The good file comes first, so there is already something to take back when the truncated
        // one fails. "Good" must be missing from the names afterwards.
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
        // Only the message box is scripted, since importOdxFileList gets its paths directly and
        // opens no file dialog.
        script.messageBox(u"Import failed! Previous state is restored!");
        doc->importOdxFileList({cs(bad)});
    }
    EXPECT_EQ(doc->m_importResult, 6);
    // The only file failed before it added anything, so the import has no step of its own. A
    // rollback that undid the latest step regardless would remove "Mine".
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
        // This document was made without open(), so it has no database. The call reports that with
        // the same result 6 as a failed import.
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
    // The same good file, now without the bad one, comes in after the rollback, which shows that
    // the failed run left the document usable. No prompt is scripted because none is expected.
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
        // The broken package comes first, so the test also shows that a later success does not
        // replace the earlier failure in the result.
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
    // Only start needs its own check for a missing line. npos is the largest size_t, so if odx,
    // failed or end were missing, the comparison that has it on the left or the check against the
    // last line would fail.
    ASSERT_NE(start, std::string::npos);
    EXPECT_LT(start, odx);
    EXPECT_LT(odx, failed);
    EXPECT_LT(failed, end);
    EXPECT_EQ(end, l.size() - 1);
    // Two packages still make one import, so the frame gets one end message.
    EXPECT_EQ(frame->finished, std::vector<WPARAM>{1});
}

TEST_F(Import, ImportOdxPdxTakesThePackageFirst) {
    SKIP_WITHOUT_TESTDATA();
    open();
    const fs::path a = fixture("A.odx-d", containerOdx("A")), b = fixture("B.odx-d", containerOdx("B"));
    {
        PromptScript script;
        // The package stands between the two ODX files, so importing in the order of the list
        // would not pass the undo check below.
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
    // The container "C" is there from open(), so a count above one means that the package's
    // containers are still in the database.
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
        // The mark on the document is cleared after the import under rule set 3 too, so it cannot
        // carry over to the next one.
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
    // The list starts with an entry, to show that the names found are appended and what the caller
    // had stays in front. jobs.jar is used by both jobs, J1 and J2, yet appears once.
    std::vector<CString> list{u"already.jar"};
    CKelEdiXDoc::collectReferencedFiles(root().object(), list);
    EXPECT_EQ(list, (std::vector<CString>{u"already.jar", u"jobs.jar", u"more.jar"}));
    // A null object is allowed and leaves the list as it is.
    CKelEdiXDoc::collectReferencedFiles(nullptr, list);
    EXPECT_EQ(list.size(), 3u);
}

// Packages that must not come in: each is named in the Import channel as failed, and the
// database stays as it was (entries that leave the folder are never written anywhere).
TEST_F(Import, BadPackagesFailByNameAndChangeNothing) {
    SKIP_WITHOUT_TESTDATA();
    const auto good = zipEntries(realData("odxtools/somersault.pdx"), file("unpacked"));
    // Also catches a package that could not be opened, for which zipEntries gives an empty list.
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
                     // Only the archive entry goes, while index.xml still lists it. The loop has
                     // to stop here, because erasing invalidates the iterator.
                     e.erase(it);
                     break;
                 }
         }},
    };
    open();
    const auto before = containerNames(root().object());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils a fresh copy, so a package carries one defect and not those of the
        // cases before it.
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
        // The entry "../x" climbs one folder, so the folder above the package's own is searched
        // for it.
        EXPECT_FALSE(fs::exists(file("in").parent_path() / "x"));
        EXPECT_FALSE(fs::exists("/tmp/kelmot_absolute_x"));
    }
}

// A package that unpacks to hundreds of times its size is refused by name before it is read,
// however much memory the machine has.
TEST_F(Import, APackageFarLargerUnpackedThanPackedFailsByNameAndChangesNothing) {
    open();
    const auto before = containerNames(root().object());
    const fs::path package = file("in") / "Blanks.pdx";
    // 300 MiB are 314572800 blanks. The few hundred bytes of the document around them bring the
    // size to the 314573 thousand whose leading digits the message below must show.
    writeBlankPackage(package, uint64_t(300) << 20);
    // Below 2 MiB on disk the ratio is above 150, clearly past the default bound of 100 that the
    // last test of this file expects.
    ASSERT_LT(fs::file_size(package), uint64_t(2) << 20);
    EXPECT_EQ(doc->ImportPDX(cs(package), false), 2);
    const auto l = lines(kOutputImport);
    EXPECT_NE(indexOf(l, "Error: Blanks.pdx: the package member \"Blank.odx-d\" unpacks to 314573"), std::string::npos)
        << ::testing::PrintToString(l);
    EXPECT_NE(indexOf(l, "times the"), std::string::npos) << ::testing::PrintToString(l);
    EXPECT_EQ(containerNames(root().object()), before);
}

// With less memory than a member needs, as on a smaller machine: the import ends with its message,
// Kelmot goes on and the database is as it was. A child process gets the lowered limit.
TEST_F(Import, APackageBeyondTheMemoryAtHandFailsAndKelmotGoesOn) {
    // In this style the child starts the test program anew and runs this test up to the death
    // check, instead of forking a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto importUnderALowLimit = [this] {
        open();
        const auto before = containerNames(root().object());
        const fs::path package = file("in") / "Blanks.pdx";
        // The package is written before the limit is set, so that only the import has to manage
        // with little memory.
        writeBlankPackage(package, uint64_t(200) << 20);
        // The limit of 192 MiB lies below the 200 MiB the member unpacks to. Exit code 3 tells a
        // limit that could not be set from an import that went wrong, which gives 1.
        if (!limitAddressSpaceTo(uint64_t(192) << 20)) std::_Exit(3);
        const int32_t result = doc->ImportPDX(cs(package), false);
        const auto l = lines(kOutputImport);
        const bool said = indexOf(l, "Error: Blanks.pdx: the package member \"Blank.odx-d\"") != std::string::npos;
        const bool unchanged = containerNames(root().object()) == before;
        // EXPECT_EXIT matches this line on the child's stderr, so its wording and the pattern
        // below must change together. It has to be flushed, because _Exit need not write out
        // buffers.
        std::fprintf(stderr, "result %d, said %d, unchanged %d\n", result, said, unchanged);
        std::fflush(stderr);
        std::_Exit(result == 2 && said && unchanged ? 0 : 1);
    };
    EXPECT_EXIT(importUnderALowLimit(), ::testing::ExitedWithCode(0), "result 2, said 1, unchanged 1");
}

// ImportPDX of a path that names no file, and the menu's imports of one, fail by its name as the
// ODX import does; the database stays as it was.
TEST_F(Import, APackageThatIsNotThereFailsByNameOnEveryRoad) {
    open();
    const auto before = containerNames(root().object());
    const fs::path missing = file("in") / "Nowhere.pdx";
    // The star is part of the name here and is not expanded: the error must quote the path as it
    // was given.
    const fs::path pattern = file("in") / "*.pdx";
    struct Road {
        const char* name;
        fs::path path;
        // Gives the result of either kind of road: the direct calls return it, while the menu
        // commands leave it in m_importResult.
        std::function<int32_t()> run;
    };
    const Road roads[] = {
        {"ImportPDX", missing, [&] { return doc->ImportPDX(cs(missing), false); }},
        {"ImportPDX of a pattern", pattern, [&] { return doc->ImportPDX(cs(pattern), false); }},
        {"Import PDX", missing,
         [&] {
             PromptScript script;
             script.file(AfxPromptKind::FileOpen, {cs(missing)});
             doc->OnImportPdx();
             return doc->m_importResult;
         }},
        {"Import ODX / PDX", missing,
         [&] {
             PromptScript script;
             script.file(AfxPromptKind::FileOpen, {cs(missing)});
             doc->OnImportOdxPdx();
             return doc->m_importResult;
         }},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.run(), 2);
        const auto l = lines(kOutputImport);
        EXPECT_NE(indexOf(l, "Error: " + r.path.string() + ": the file does not exist or cannot be read; nothing was imported"),
                  std::string::npos)
            << ::testing::PrintToString(l);
        EXPECT_NE(indexOf(l, "Error: Import of PDX package " + r.path.string() + " failed!"), std::string::npos);
        EXPECT_EQ(containerNames(root().object()), before);
    }
}

// Members each far under the limits that together unpack to hundreds of times the package: the
// whole is weighed before anything is read, with the words of the single member's refusal and the
// bound of the setting. A child process gets a memory limit, so that a package let in cannot take
// the machine.
TEST_F(Import, ManySmallMembersThatTogetherUnpackFarBeyondThePackageAreRefusedByTheSetting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto importUnderALimit = [this] {
        open();
        const auto before = containerNames(root().object());
        const fs::path package = file("in") / "Many.pdx";
        std::string files;
        std::vector<std::string> names;
        // Each member holds 16 MiB of blanks, and 18 of them make 301989888 bytes. With the index
        // of more than a thousand bytes the total begins with 30199, the digits looked for in the
        // message.
        for (int i = 0; i < 18; ++i) names.push_back("aux/blob" + std::to_string(i) + ".bin");
        for (const auto& n : names) files += "<FILE MIME-TYPE=\"application/octet-stream\">" + n + "</FILE>";
        const std::string index =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CATALOG F-DTD-VERSION=\"ODX-2.2.0\"><SHORT-NAME>Many</SHORT-NAME>"
            "<ABLOCKS><ABLOCK UPD=\"UNCHANGED\"><SHORT-NAME>data</SHORT-NAME><FILES>" + files +
            "</FILES></ABLOCK></ABLOCKS></CATALOG>\n";
        // The vector has its full size from the start, because the zip sources keep pointers to
        // its elements until zip_close. Growing it later would move them.
        std::vector<Blanks> blobs(names.size(), Blanks{"", "", uint64_t(16) << 20});
        fs::create_directories(package.parent_path());
        int error = 0;
        zip_t* z = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        // This runs in the child, which reports by exit code. 4 means that the package could not
        // be built, so the import was not tried at all.
        if (!z || zip_file_add(z, "index.xml", zip_source_buffer(z, index.data(), index.size(), 0), 0) < 0) std::_Exit(4);
        for (size_t i = 0; i < names.size(); ++i) {
            const zip_int64_t m = zip_file_add(z, names[i].c_str(), zip_source_function(z, blanksSource, &blobs[i]), 0);
            if (m < 0 || zip_set_file_compression(z, static_cast<zip_uint64_t>(m), ZIP_CM_DEFLATE, 1) != 0) std::_Exit(4);
        }
        if (zip_close(z) != 0) std::_Exit(4);
        // 768 MiB leave room for the import to work normally, as the members unpack to 288 MiB in
        // all. The refusal must come from the ratio and not from a lack of memory.
        if (!limitAddressSpaceTo(uint64_t(768) << 20)) std::_Exit(3);
        bool said = true;
        // 0 stands for the setting left untouched, for which the message must name 100. The second
        // round sets 10 and must find 10 in the message, which shows that the bound is taken from
        // the setting.
        for (int ratio : {0, 10}) {
            if (ratio) setPdxUnpackRatio(ratio);
            const int32_t result = doc->ImportPDX(cs(package), false);
            const std::string words = "Error: " + package.string() + ": the package unpacks to 30199";
            const std::string bound = " bytes, more than " + std::to_string(ratio ? ratio : 100) + " times the ";
            const auto l = lines(kOutputImport);
            // The result is carried over both rounds, so one wrong round is enough to make it
            // false.
            said = said && result == 2 && indexOf(l, words) != std::string::npos && indexOf(l, bound) != std::string::npos &&
                   indexOf(l, "bytes it packs to; it was not read; nothing was imported") != std::string::npos;
            if (!said)
                for (const auto& x : l) std::fprintf(stderr, "%s\n", x.c_str());
        }
        const bool unchanged = containerNames(root().object()) == before;
        std::fprintf(stderr, "said %d, unchanged %d\n", said, unchanged);
        std::fflush(stderr);
        // The exit code is 0 whatever was found. The verdict lies in the printed line, which the
        // pattern below compares.
        std::_Exit(0);
    };
    EXPECT_EXIT(importUnderALimit(), ::testing::ExitedWithCode(0), "said 1, unchanged 1");
}
