// Saving, Save As, the roads that close a database, the title mark, the password and the
// start of the compare tool.
#include <fstream>

#include "doc_support.h"
#include "document/NewDatabaseDlg.h"
#include "appconfig/settings.h"
#include "platform/pavlet/jqvdialogs.h"

using namespace doctest;
using kelmot::test::PromptScript;

namespace {

// Read from the file itself: the document holds its database open.
int containersIn(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const std::string sql = "SELECT count(*) FROM objects WHERE class=" + std::to_string(eOmxClass_DiagLayerContainer);
    // Stays -1 if the statement fails, so a broken file is not counted as one with no container.
    int n = -1;
    sqlite3_exec(db, sql.c_str(), [](void* out, int, char** values, char**) {
        *static_cast<int*>(out) = std::atoi(values[0]);
        return 0;
    }, &n, nullptr);
    sqlite3_close(db);
    return n;
}

std::function<int(CDialog&)> passwords(const char16_t* first, const char16_t* second, int answer = IDOK) {
    return [=](CDialog& d) {
        d.SetDlgItemText(IDC_JQV_PASSWORD, first);
        // The confirm field is touched only when second is given; nullptr suits the dialog that
        // asks for the present password.
        if (second) d.SetDlgItemText(IDC_JQV_CONFIRM, second);
        return answer;
    };
}

// The consistency state a file holds; -9 when it cannot be opened.
int stateIn(const fs::path& file) {
    ODB* db = openKelmotDb(cs(file), true);
    // A value of its own, because -1 already is the state of a database that was never checked.
    if (!db) return -9;
    const int state = OmxKelmotDbPtr(db->getRoot())->getConsistencyState();
    db->close(false);
    db->release();
    return state;
}

struct Opened : DocFixture {
    std::unique_ptr<CKelEdiXDoc> doc;
    fs::path path;

    void open(int consistency = 0, const char* name = "Engine.qyd") {
        path = file(name);
        // The state is written before the document opens the file, so it is part of the last save
        // and not an edit.
        makeDatabase(path, [consistency](ODB*, OmxKelmotDbPtr root) { root->setConsistencyState(consistency); });
        doc = newDocument();
        ASSERT_TRUE(doc->OnOpenDocument(cs(path)));
        // MFC does this after OnOpenDocument. The tests call the document directly and have to do
        // it themselves, because Save As is judged by GetPathName. FALSE keeps the file off the
        // recent list.
        doc->SetPathName(cs(path), FALSE);
    }
    // One more container, and a change of an attribute, as edits would make them.
    void edit(const char16_t* name = u"Added") {
        // The edit is left uncommitted. A database from open() then has two containers in memory
        // and one on disk, and by these numbers the tests below tell saved from unsaved.
        OmxKelmotDbPtr root = doc->getDbManager()->getDatabaseRoot();
        root->appendDiagLayerContainers()->setShortName(name);
        root->setJobsArchiveChecksum(name);
    }
    void TearDown() override {
        // Closes without writing and destroys the document before the base fixture's own TearDown.
        // Tests that closed the database already come here too, so a second close has to be
        // harmless.
        if (doc) doc->closeDatabase(true, false);
        doc.reset();
        DocFixture::TearDown();
    }
};

}  // namespace

// ---------------------------------------------------------------- close roads

struct CloseCase {
    const char* name;
    int consistency;          // -1: never checked
    bool browser;
    std::vector<std::pair<const char16_t*, int>> answers;
    bool closed;
    // Looked at only in rows with consistency -1, where a state of 0 or more on disk proves that
    // the check ran.
    int checks;
    // One means the edit was dropped, two that it was saved.
    int containersOnDisk;     // after the road
    bool editedAfterCheck = false;   // the state stood before the edit, not after it
};

class CloseRoads : public Opened, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRoads, CloseCommand) {
    const CloseCase& c = GetParam();
    open(c.consistency);
    // The file itself was opened writable; both switches are set by hand to put the open document
    // into browser mode.
    doc->m_browserMode = c.browser;
    if (c.browser) doc->getDbManager()->setReadOnly();
    edit();
    doc->getDbManager()->getDatabase()->commit(true);
    // An edit drops the state found by the last check. Setting it again afterwards gives a
    // database that is modified and yet checked; the editedAfterCheck row leaves this out and so
    // gets the question.
    if (!c.editedAfterCheck && !c.browser) doc->getDbManager()->getDatabaseRoot()->setConsistencyState(c.consistency);
    {
        PromptScript script;
        for (const auto& [match, answer] : c.answers) script.messageBox(match, answer);
        EXPECT_EQ(doc->closeDatabase(false, !c.browser), c.closed);
    }
    EXPECT_EQ(doc->getDbManager()->getDatabase() != nullptr, !c.closed);
    // A refused close must leave the database in place. It is closed here without writing, so the
    // count below shows what the refused road itself had put on disk.
    if (!c.closed) doc->closeDatabase(true, false);
    EXPECT_EQ(containersIn(path), c.containersOnDisk);
    // A database never checked holds a checked state only when the road ran the check.
    if (c.consistency == -1) EXPECT_EQ(stateIn(path) >= 0, c.checks == 1) << stateIn(path);
}

// Traced for "never checked, Yes checks then asks": the state is -1, the first Yes runs the check,
// the second saves. The close succeeds, and the file then holds a state of at least 0 and two
// containers.
const CloseCase kCloseCases[] = {
    {"checked, save Yes", 0, false, {{u"Save changes in", IDYES}}, true, 0, 2},
    {"checked, save No", 0, false, {{u"Save changes in", IDNO}}, true, 0, 1},
    {"checked, save Cancel", 0, false, {{u"Save changes in", IDCANCEL}}, false, 0, 1},
    {"never checked, Cancel keeps it open", -1, false, {{u"Check database\n", IDCANCEL}}, false, 0, 1},
    {"never checked, Yes checks then asks", -1, false, {{u"before saving?", IDYES}, {u"Save changes in", IDYES}}, true, 1, 2},
    {"never checked, No", -1, false, {{u"before saving?", IDNO}, {u"Save changes in", IDNO}}, true, 0, 1},
    {"browser mode asks nothing", -1, true, {}, true, 0, 1},
    // What the check found before the edit no longer holds: asked as for a database never checked.
    {"checked, then edited, asks to check", 0, false, {{u"before saving?", IDNO}, {u"Save changes in", IDYES}}, true, 0, 2, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CloseRoads, ::testing::ValuesIn(kCloseCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST_F(Opened, RefusedWhileAJobRunsAndTheAutomationCallAsksNothing) {
    open(-1);
    edit();
    // Stands for a running job: while it is set, both ways to close and the save are refused, and
    // the edit stays unsaved.
    doc->m_jobThread = 1;
    EXPECT_FALSE(doc->closeDatabase(false, true));
    EXPECT_FALSE(doc->closeDatabaseFromFrame());
    EXPECT_FALSE(doc->OnSaveDocument(nullptr));   // autosave writes nothing during a job
    EXPECT_TRUE(doc->getDbManager()->getDatabase()->isModified());
    doc->m_jobThread = kInvalidJobThread;
    doc->m_automationCall = true;
    EXPECT_TRUE(doc->closeDatabase(false, true));   // no question: committed and saved
    // The close uses the flag up, so a later close is an ordinary one again.
    EXPECT_FALSE(doc->m_automationCall);
    EXPECT_EQ(containersIn(path), 2);
}

TEST_F(Opened, SaveWritesAndTheMarkFollowsUndo) {
    open();
    EXPECT_EQ(doc->GetTitle(), cs(path));
    edit();
    EXPECT_EQ(doc->GetTitle(), cs(path) + u" *");
    doc->commitDatabase();
    EXPECT_EQ(doc->GetTitle(), cs(path) + u" *");   // a commit writes nothing
    EXPECT_TRUE(doc->getDbManager()->getDatabase()->isModified());
    EXPECT_TRUE(doc->OnSaveDocument(nullptr));
    EXPECT_EQ(doc->GetTitle(), cs(path));
    EXPECT_FALSE(doc->getDbManager()->getDatabase()->isModified());
    EXPECT_EQ(CString(doc->getDbManager()->getDatabaseRoot()->getOdxVersion()), u"2.2.0");
    edit(u"Second");
    EXPECT_EQ(doc->GetTitle(), cs(path) + u" *");
    // Attached after the first save and the edits, so that it hears the notices of the undo and
    // not theirs.
    Recorder views;
    views.setDbManager(doc->getDbManager());
    doc->OnEditUndo();   // commits the pending edit, then takes it back
    EXPECT_EQ(doc->GetTitle(), cs(path));
    EXPECT_NE(views.joined().find("reload"), std::string::npos);
    // This step goes back past the save, so the document differs from its file again and gets the
    // star; the redo returns to the saved state and takes it away. The mark follows the last save,
    // not the direction of the step.
    doc->OnEditUndo();
    EXPECT_EQ(doc->GetTitle(), cs(path) + u" *");
    doc->OnEditRedo();
    EXPECT_EQ(doc->GetTitle(), cs(path));
    views.destroyView();
}

TEST_F(Opened, FailedWriteShowsItsMessageUnlessAutomation) {
    if (isRoot()) GTEST_SKIP() << "write protection does not hold for root";
    open();
    edit();
    fs::permissions(path, fs::perms::owner_read);
    // The folder is locked as well as the file, because SQLite creates its journal beside the
    // database.
    fs::permissions(dir(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        PromptScript script;
        script.messageBox(u"Cannot save to database file");
        EXPECT_FALSE(doc->OnSaveDocument(nullptr));
    }
    doc->m_automationCall = true;
    EXPECT_FALSE(doc->OnSaveDocument(nullptr));
    doc->m_automationCall = false;
    fs::permissions(dir(), fs::perms::owner_all);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Opened, SaveAsInFileMode) {
    // With 0 Save As asks for a file; with 1, as in the next test, it asks for a project name.
    setForceProject(0);
    open();
    edit();
    const fs::path target = file("Copy.qyd");
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(target)});
        doc->OnFileSaveAs();
    }
    EXPECT_EQ(doc->GetPathName(), cs(target));
    EXPECT_EQ(doc->GetTitle(), cs(target));
    EXPECT_EQ((*AfxGetApp()->m_pRecentFileList)[0], cs(target));
    EXPECT_EQ(containersIn(path), 1);   // the old file as at its last write
    EXPECT_EQ(CString(doc->getDbManager()->getDatabaseRoot()->getOdxVersion()), u"2.2.0");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::owner_write);

    // Onto itself, onto a file another document holds, onto an existing file.
    {
        PromptScript script;
        // The document's own file counts as in use, so it is refused without an overwrite
        // question.
        script.file(AfxPromptKind::FileSave, {cs(target)}).messageBox(u"Database is already in use!");
        doc->OnFileSaveAs();
    }
    makeDatabase(file("Other.qyd"));
    // The hook stands in for another open document. It is cleared before the next try, which
    // otherwise would not get as far as the overwrite question.
    dbHubServices().isDatabaseOpen = [this](const CString& p) { return p == cs(file("Other.qyd")); };
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(file("Other.qyd"))}).messageBox(u"Database is already in use!");
        doc->OnFileSaveAs();
    }
    dbHubServices().isDatabaseOpen = nullptr;
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(file("Other.qyd"))}).messageBox(u"Database already exists! Overwrite?", IDNO);
        doc->OnFileSaveAs();
    }
    EXPECT_EQ(doc->GetPathName(), cs(target));
    EXPECT_EQ(containersIn(file("Other.qyd")), 1);
    // This close writes nothing, so the two containers counted next were put there by Save As.
    ASSERT_TRUE(doc->closeDatabase(true, false));
    EXPECT_EQ(containersIn(target), 2);
}

TEST_F(Opened, SaveAsInProjectModeAndRefusals) {
    open();
    setForceProject(1);
    const fs::path project = dir() / "install" / "projects" / "Motor" / "Motor.qyd";
    // Plays the project service: it makes the folder and gives back the path, but leaves the file
    // itself to Save As. Another name than Motor would get an empty string.
    dbHubServices().createProjectDatabase = [&](const CString& name, bool) {
        fs::create_directories(project.parent_path());
        return name == u"Motor" ? cs(project) : CString();
    };
    {
        PromptScript script;
        script.dialog(IDD_NEW_DATABASE, [](CDialog& d) {
            CString caption;
            d.GetWindowText(caption);
            EXPECT_EQ(caption, u"Save As");
            d.SetDlgItemText(IDC_NEW_DATABASE_NAME, u"Motor");
            // OK is sent as a command so that the dialog's own handler reads the name. Once that
            // handler has ended the dialog, the IDCANCEL returned below does not decide.
            d.SendMessage(WM_COMMAND, IDOK, 0);
            return IDCANCEL;
        });
        doc->OnFileSaveAs();
    }
    setForceProject(0);
    EXPECT_EQ(doc->GetPathName(), cs(project));
    EXPECT_TRUE(fs::exists(project));
    // A running job refuses the switch: the document stays on its file.
    doc->m_jobThread = 1;
    EXPECT_FALSE(doc->saveDatabaseAs(cs(file("Later.qyd")), false));
    doc->m_jobThread = kInvalidJobThread;
    EXPECT_EQ(doc->GetPathName(), cs(project));
    // Onto its own path: an ordinary write.
    edit();
    EXPECT_TRUE(doc->saveDatabaseAs(doc->GetPathName(), false));
    EXPECT_FALSE(doc->getDbManager()->getDatabase()->isModified());
    // A target that cannot be written, from automation: nothing shown, the old file kept.
    EXPECT_FALSE(doc->saveDatabaseAs(cs(dir() / "missing" / "x.qyd"), false));
    EXPECT_EQ(doc->GetPathName(), cs(project));
    EXPECT_TRUE(doc->getDbManager()->getDatabase());
}

TEST_F(Opened, PasswordSetChangedMismatchedRemoved) {
    open();
    {
        PromptScript script;
        // No password is set yet, so a single dialog takes the new one twice and nothing asks for
        // an old one.
        script.dialog(IDD_JQV_PASSWORD, passwords(u"Alpha", u"Alpha"));
        doc->OnChangePassword();
    }
    ASSERT_TRUE(doc->OnSaveDocument(nullptr));
    {
        PromptScript script;
        // Only the case of one letter is wrong: the change ends with the message, and no dialog
        // for a new password follows.
        script.dialog(IDD_JQV_PASSWORD, passwords(u"alpha", nullptr)).messageBox(u"Wrong password!");
        doc->OnChangePassword();
    }
    {
        // The dialog itself refuses differing entries; Cancel then leaves the password.
        PromptScript script;
        script.dialog(IDD_JQV_PASSWORD, passwords(u"Alpha", nullptr))
            .dialog(IDD_JQV_PASSWORD, passwords(u"One", u"Two"))
            .messageBox(u"The two passwords differ")
            .dialog(IDD_JQV_PASSWORD, passwords(u"", u"", IDCANCEL));
        doc->OnChangePassword();
    }
    EXPECT_TRUE(doc->getDbManager()->getDatabase()->checkPassword(u"Alpha"));
    {
        PromptScript script;
        script.dialog(IDD_JQV_PASSWORD, passwords(u"Alpha", nullptr))
            .dialog(IDD_JQV_PASSWORD, passwords(u"Beta", u"Beta"));
        doc->OnChangePassword();
    }
    // The change reaches the file with this save. The close below writes nothing, so without the
    // save the reopened document would still ask for Alpha.
    ASSERT_TRUE(doc->OnSaveDocument(nullptr));
    ASSERT_TRUE(doc->closeDatabase(true, false));
    auto reopened = newDocument();
    {
        PromptScript script;
        script.dialog(IDD_JQV_PASSWORD, passwords(u"Beta", nullptr));
        ASSERT_TRUE(reopened->OnOpenDocument(cs(path)));
    }
    {
        PromptScript script;
        script.dialog(IDD_JQV_PASSWORD, passwords(u"Beta", nullptr))
            .dialog(IDD_JQV_PASSWORD, passwords(u"", u""))
            .messageBox(u"Password disabled!");
        reopened->OnChangePassword();
    }
    ASSERT_TRUE(reopened->OnSaveDocument(nullptr));
    ASSERT_TRUE(reopened->closeDatabase(true, false));
    auto third = newDocument();
    EXPECT_TRUE(third->OnOpenDocument(cs(path)));   // asks nothing
    third->closeDatabase(true, false);
}

// What the stub tool was started with, one argument a line (waits up to 5 s for it).
std::vector<std::string> comparedWith(CKelEdiXDoc& doc, const fs::path& install, const fs::path& other) {
    const fs::path tool = install / "Vistrup";
    const fs::path record = install / "arguments.txt";
    // A record from an earlier call would end the wait at once.
    fs::remove(record);
    {
        std::ofstream script(tool);
        // The stub writes to a .part file and then renames it, so the loop below cannot meet a
        // half-written record.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string() << ".part'\n"
               << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    fs::permissions(tool, fs::perms::owner_all);
    doc.startDatabaseCompare(cs(other));
    for (int i = 0; i < 500 && !fs::exists(record); ++i) usleep(10000);
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(Opened, CompareStartsTheToolWithBothPathsAsTheyAre) {
    // The quotes here and the $(touch x) below would be changed or run if the command line went
    // through a shell. The arguments must arrive unchanged, and no file x may appear.
    open(0, "Engine \"one\".qyd");
    const fs::path tool = dir() / "install" / "Vistrup";
    const fs::path other = dir() / "other db $(touch x).qyd";
    EXPECT_EQ(comparedWith(*doc, dir() / "install", other),
              (std::vector<std::string>{"/c", path.string(), other.string()}));
    EXPECT_FALSE(fs::exists(dir() / "x"));
    fs::remove(tool);
    PromptScript script;
    script.messageBox(u"Failed to execute database editor!");
    doc->startDatabaseCompare(cs(other));
}

// The tool reads files: a database with unsaved edits is handed over as the author sees it, and
// the database itself keeps its file and its unsaved state.
TEST_F(Opened, CompareOfADatabaseWithUnsavedEditsHandsTheToolWhatTheAuthorSees) {
    open();
    edit(u"NotYetSaved");
    const std::vector<std::string> args = comparedWith(*doc, dir() / "install", dir() / "other.qyd");
    // The snapshot is shown under the database's own name.
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0], "--as");
    EXPECT_EQ(args[1], path.string());
    EXPECT_EQ(args[2], "/c");
    // The tool gets another file than the open one, since the file on disk lacks the edit.
    EXPECT_NE(args[3], path.string());
    EXPECT_EQ(args[4], (dir() / "other.qyd").string());
    ODB* copy = openKelmotDb(cs(args[3]).GetString(), true);
    ASSERT_TRUE(copy) << args[3];
    EXPECT_TRUE(copy->getRoot()->findDiagLayerContainers(u"NotYetSaved"));
    copy->release();
    EXPECT_TRUE(doc->getDbManager()->getDatabase()->isModified());
    EXPECT_EQ(CString(doc->getDbManager()->getDatabase()->getFilePath()).ToUtf8(), path.string());
    // Making the snapshot must not save by the way: the file still has its one container.
    EXPECT_EQ(containersIn(path), 1);
}
