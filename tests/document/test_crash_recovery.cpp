// Edits in a Kelmot killed before they were saved: the next open offers them back.
#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "doc_support.h"
#include "tests/support/killed_editor.h"
#include "appconfig/settings.h"

using namespace doctest;
using kelmot::test::PromptScript;

namespace {

constexpr const char* kEditorDb = "KELMOT_TEST_EDITOR_DB";
constexpr const char* kEditorThen = "KELMOT_TEST_EDITOR_THEN";
const char16_t* kRestore = u"A problem may have occurred when last closing this database. "
                           u"Would you like to restore the unsaved data? ";

std::string containerNames(CKelEdiXDoc& doc) {
    std::string names;
    OmxKelmotDbPtr root = doc.getDbManager()->getDatabaseRoot();
    for (uint32_t i = 0; root && i < root->getDiagLayerContainersCount(); ++i)
        names += (names.empty() ? "" : " ") + CString(root->getDiagLayerContainers(i)->getShortName()).ToUtf8();
    return names;
}

// This test program once more, as the editor of `db` that then does `then`.
bool runEditorAndKillIt(const fs::path& db, const char* then) {
    return kelmot::test::runEditorAndKillIt("CrashRecoveryEditor.*", {{kEditorDb, db.string()}, {kEditorThen, then}});
}

struct KilledCase {
    const char* name;
    const char* then;                                 // what the editor does after its edits
    std::function<void(PromptScript&)> answers;       // at the next open
    const char* containers;                           // what that open shows
    bool unsaved;                                     // the edits it shows are in no save of the user's
};

void PrintTo(const KilledCase& c, std::ostream* os) { *os << c.name; }

const KilledCase kKilled[] = {
    {"killed after edits, Yes brings them back", "nothing", [](PromptScript& s) { s.messageBox(kRestore, IDYES); },
     "Renamed Unsaved", true},
    {"killed after edits, No keeps the file as saved", "nothing", [](PromptScript& s) { s.messageBox(kRestore, IDNO); },
     "C", false},
    {"killed after a save: nothing to ask", "save", nullptr, "Renamed Unsaved", false},
    {"killed after closing without saving: nothing to ask", "close", nullptr, "C", false},
};

class CrashRecovery : public DocFixture, public ::testing::WithParamInterface<KilledCase> {};

}  // namespace

// The editor process of runEditorAndKillIt: two steps on the database, then the end it was given.
struct CrashRecoveryEditor : DocFixture {};

TEST_F(CrashRecoveryEditor, EditsAndWaitsToBeKilled) {
    const char* db = std::getenv(kEditorDb);
    if (!db) GTEST_SKIP() << "run as the editor process of CrashRecovery only";
    const std::string then = std::getenv(kEditorThen) ? std::getenv(kEditorThen) : "";
    auto doc = newDocument();
    ASSERT_TRUE(doc->OnOpenDocument(CString::FromUtf8(db)));
    doc->SetPathName(CString::FromUtf8(db), FALSE);
    OmxKelmotDbPtr root = doc->getDbManager()->getDatabaseRoot();
    ODB* odb = doc->getDbManager()->getDatabase();
    root->getDiagLayerContainers(0)->setShortName(u"Renamed");
    odb->commit(true);
    root->appendDiagLayerContainers()->setShortName(u"Unsaved");
    odb->commit(true);
    root = nullptr;
    if (then == "save") ASSERT_TRUE(doc->OnSaveDocument(nullptr));
    if (then == "close") ASSERT_TRUE(doc->closeDatabase(true, false));
    // The copy follows the steps within half a second: the kill comes once it is there, or, where
    // none may be left, after that time, when a late write would have made one.
    const fs::path copy = fs::path(db).parent_path() / ("~" + fs::path(db).stem().string() + ".~od");
    if (then == "nothing") {
        for (int i = 0; i < 200 && !fs::exists(copy); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::cout << "edits done" << std::endl;
    for (;;) ::pause();
}

TEST_P(CrashRecovery, NextOpenOffersTheUnsavedEdits) {
    const KilledCase& c = GetParam();
    const fs::path path = file("Engine.qyd"), copy = file("~Engine.~od");
    makeDatabase(path);
    ASSERT_TRUE(runEditorAndKillIt(path, c.then));
    auto doc = newDocument();
    {
        PromptScript script;
        if (c.answers) c.answers(script);
        ASSERT_TRUE(doc->OnOpenDocument(cs(path)));
    }
    EXPECT_EQ(containerNames(*doc), c.containers);
    // The title's mark: restored edits wait for a save, as they did before the kill.
    doc->OnIdle();
    const CString title = doc->GetTitle();
    EXPECT_EQ(title.GetLength() >= 2 && title.Right(2) == u" *", c.unsaved) << title.ToUtf8();
    EXPECT_EQ(doc->holdsUnsavedWork(), c.unsaved);
    EXPECT_FALSE(fs::exists(copy));
    doc->closeDatabase(true, false);
}

INSTANTIATE_TEST_SUITE_P(Killed, CrashRecovery, ::testing::ValuesIn(kKilled));

// A copy beside the database that is not one to restore: the file stays as it was.
TEST_F(DocFixture, RecoveryCopyOfADatabaseInUseOrDamagedIsNeverCopiedOverIt) {
    const fs::path path = file("Engine.qyd"), copy = file("~Engine.~od");
    makeDatabase(path);
    {   // another Kelmot works on it: the copy is that one's, and the open says the file is in use
        fs::copy_file(path, copy);
        ODB* other = openKelmotDb(cs(path), false);
        ASSERT_TRUE(other);
        auto doc = newDocument();
        {
            PromptScript script;
            script.messageBox(u"Check for other JQV applications using that database!");
            EXPECT_FALSE(doc->OnOpenDocument(cs(path)));
        }
        other->release();
        EXPECT_TRUE(fs::exists(copy));
        fs::remove(copy);
    }
    {   // a copy that does not read as a database
        std::ofstream(copy) << "not a database";
        auto doc = newDocument();
        {
            PromptScript script;
            script.messageBox(kRestore, IDYES).messageBox(u"Restore of the unsaved data failed!");
            ASSERT_TRUE(doc->OnOpenDocument(cs(path)));
        }
        EXPECT_EQ(containerNames(*doc), "C");
        doc->closeDatabase(true, false);
    }
}

// A Kelmot killed while it worked on an opened ODX file leaves its temporary database with the
// recovery copy beside it. Opened again and restored, that database goes with its document as one
// of this run's would: closed without saving, or saved to a file of the author's.
TEST_F(DocFixture, TheTemporaryDatabaseOfAKilledRunGoesOnceRestored) {
    const char* keptTmpdir = std::getenv("TMPDIR");
    const std::string tmpdirBefore = keptTmpdir ? keptTmpdir : "";
    setenv("TMPDIR", (dir() / "temp").c_str(), 1);
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved to a file of its own" : "closed without saving");
        const std::string stamp = saved ? "2026_01_02_03_04_05_Ab12Cd" : "2026_01_02_03_04_06_Ef34Gh";
        const fs::path folder = dir() / "temp" / ("Database_" + stamp);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        const fs::path db = folder / (stamp + "_Database.qyd");
        makeDatabase(db);
        makeDatabase(folder / ("~" + stamp + "_Database.~od"),
                     [](ODB*, OmxKelmotDbPtr root) { root->appendDiagLayerContainers()->setShortName(u"Unsaved"); });
        auto doc = newDocument();
        {
            PromptScript script;
            script.messageBox(kRestore, IDYES);
            ASSERT_TRUE(doc->OnOpenDocument(cs(db)));
        }
        EXPECT_EQ(containerNames(*doc), "C Unsaved");
        if (saved) {
            const fs::path own = dir() / "mine" / "Engine.qyd";
            fs::create_directories(own.parent_path());
            setForceProject(0);
            PromptScript script;
            script.file(AfxPromptKind::FileSave, {cs(own)});
            EXPECT_TRUE(doc->OnSaveDocument(nullptr));
            EXPECT_TRUE(fs::exists(own));
        }
        doc->closeDatabase(true, false);
        EXPECT_FALSE(fs::exists(folder));
    }
    if (tmpdirBefore.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", tmpdirBefore.c_str(), 1);
}
