// The document's open road: recovery copy, write protection, browser mode, ODX and PDX files,
// password, version words and the ODX 2.0.1 migration.
#include <sys/wait.h>

#include <fstream>

#include "doc_support.h"
#include "document/DatabaseDialogs.h"
#include "platform/pavlet/jqvdialogs.h"

using namespace doctest;
using kelmot::test::PromptScript;

namespace {

// The bytes read major, minor, patch: the dialog case below shows 0x010201 as 1.02.001. Against
// this value 0x010300 is too high, 0x000203 has another major, 0x010103 an older minor and
// 0x010201 an older patch.
constexpr uint32_t kApi = 0x010203;   // the library version the version cases pretend

// Gives -1 when there is no root, so that a failed open cannot be taken for an empty database,
// which counts 0.
int containers(CKelEdiXDoc& doc) {
    auto root = doc.getDbManager()->getDatabaseRoot();
    return root ? static_cast<int>(root->getDiagLayerContainersCount()) : -1;
}

// What opening an ODX file or PDX package imported is the new database's content, not a step the
// user's Undo takes back.
void expectNothingToUndo(CKelEdiXDoc& d) {
    ODB* db = d.getDbManager()->getDatabase();
    // Both are asked because OnEditUndo first commits a pending edit and then takes it back: an
    // import that left pending changes would show an undo count of 0 and could still be undone.
    EXPECT_EQ(db->getUndoCount(), 0u);
    EXPECT_FALSE(db->hasPendingChanges());
    const int before = containers(d);
    d.OnEditUndo();
    EXPECT_EQ(containers(d), before);
}

// Fills the password dialog and presses OK (or cancels).
std::function<int(CDialog&)> typePassword(const char16_t* text, int answer = IDOK) {
    // The returned value ends the dialog, so no button is clicked here. The pointer is captured,
    // not the text: pass a literal.
    return [text, answer](CDialog& d) {
        d.SetDlgItemText(IDC_JQV_PASSWORD, text);
        return answer;
    };
}

// Presses a button of a dialog; when the dialog stays open it ends with stayResult.
std::function<int(CDialog&)> press(UINT button, std::function<void(CDialog&)> before = {}, int stayResult = -1) {
    // The before step runs first, so the button's handler sees the boxes it changed. The button
    // has to exist in the dialog, because its window handle goes into lParam as in a real click.
    // When the handler ends the dialog itself, stayResult has no effect.
    return [=](CDialog& d) {
        if (before) before(d);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(d.GetDlgItem(button)->m_hWnd));
        return stayResult;
    };
}

void untick(CDialog& d, UINT box) { d.CheckDlgButton(box, BST_UNCHECKED); }

// GoogleTest finds PrintTo through the namespace of its argument. Without it a failing case would
// be printed as the bytes of the struct instead of its name.
struct OpenCase;
void PrintTo(const OpenCase& c, std::ostream* os);

// One row of the table below, filled by position, so a new field belongs at the end with a default
// value. Rows that need nothing special stop after check.
struct OpenCase {
    const char* name;
    // Makes the files; the result is the path to open.
    std::function<fs::path(DocFixture&)> setup;
    std::function<void(PromptScript&)> answers;
    bool opened;
    // Expected m_browserMode. After a successful open the manager must be read-only exactly when
    // this is true.
    bool browser;
    std::function<void(DocFixture&, CKelEdiXDoc&)> check;
    // Runs the open in hidden prompt mode; the text handed to the hidden output lands in page 0 of
    // the fixture's output.
    bool hidden = false;
    // Root passes over permission bits, so the write protection of such a case would not hold.
    bool needsNonRoot = false;
    uint32_t fileVersion = 0;   // 0: as written by this library
    bool createOnOpen = false;
    // Does not by itself lead to m_browserMode: the ODX 2.0.1 row with this flag expects browser
    // false and a writable manager, and no migration question.
    bool explicitBrowser = false;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

// A database from makeDatabase without a filler holds one container, which is why the cases below
// expect 1 for an untouched file and 2 after one append.
fs::path plain(DocFixture& f) {
    makeDatabase(f.file("Engine.qyd"));
    return f.file("Engine.qyd");
}

// A plain database whose file then went through the SQL statement.
fs::path plainAfter(DocFixture& f, const char* sql) {
    plain(f);
    // The statement goes past the object layer straight to the table, so the file can get a root
    // row that is gone or has another class.
    sqlite3* db = nullptr;
    sqlite3_open(f.file("Engine.qyd").c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return f.file("Engine.qyd");
}

// The database holds one container and its copy two, so the count after the open tells which of
// them was used.
fs::path withRecoveryCopy(DocFixture& f) {
    makeDatabase(f.file("Engine.qyd"));
    makeDatabase(f.file("restore.qyd"), [](ODB*, OmxKelmotDbPtr root) { root->appendDiagLayerContainers()->setShortName(u"Unsaved"); });
    // The copy's name is derived from the database's: a tilde in front, and .~od in place of .qyd.
    fs::rename(f.file("restore.qyd"), f.file("~Engine.~od"));
    return f.file("Engine.qyd");
}

// The database's last save was cut off (changed pages in the file, the old ones in its journal)
// and a recovery copy stands beside it.
fs::path withRecoveryCopyAndJournal(DocFixture& f) {
    const fs::path path = f.file("Engine.qyd");
    makeDatabase(path, [](ODB*, OmxKelmotDbPtr root) {
        // Many objects, so that their changed pages outgrow the writer's cache of two and have to
        // go to the file before any commit.
        for (int i = 0; i < 300; ++i) root->appendDiagLayerContainers();
    });
    // A separate process plays the writer that dies: its transaction is neither committed nor
    // rolled back, and SQLite's locks fall with the process while the journal stays on disk.
    if (pid_t writer = fork(); writer == 0) {
        sqlite3* s = nullptr;
        sqlite3_open(path.c_str(), &s);
        // The small cache forces changed pages out in the middle of the transaction, and SQLite
        // puts the old pages into the journal before it overwrites them. There is no COMMIT, which
        // leaves the save half done.
        sqlite3_exec(s, "PRAGMA cache_size=2; BEGIN; UPDATE objects SET data = data || x'00'", nullptr, nullptr, nullptr);
        // _exit skips exit handlers and the flush of stdio buffers copied from the parent, so
        // nothing tidies up the transaction or prints test output twice.
        _exit(0);
    } else {
        waitpid(writer, nullptr, 0);
    }
    // Proves the setup itself: without a journal the case would pass as a plain recovery. It is an
    // EXPECT because GoogleTest's ASSERT needs a function that returns void.
    EXPECT_TRUE(fs::exists(path.string() + "-journal"));
    makeDatabase(f.file("restore.qyd"), [](ODB*, OmxKelmotDbPtr root) { root->appendDiagLayerContainers()->setShortName(u"Unsaved"); });
    fs::rename(f.file("restore.qyd"), f.file("~Engine.~od"));
    return path;
}

// The version alone is set here and the legacy flag is not touched. That difference decides
// whether an explicit open in browser mode asks about the migration.
fs::path odx201(DocFixture& f) {
    makeDatabase(f.file("Old.qyd"), [](ODB*, OmxKelmotDbPtr root) { root->setOdxVersion(u"2.0.1"); });
    return f.file("Old.qyd");
}

fs::path legacy(DocFixture& f) {
    makeDatabase(f.file("Legacy.qyd"), [](ODB*, OmxKelmotDbPtr root) {
        root->setOdxVersion(u"2.0.1");
        root->setLegacy(true);
    });
    return f.file("Legacy.qyd");
}

fs::path withPassword(DocFixture& f) {
    makeDatabase(f.file("Secret.qyd"), [](ODB* db, OmxKelmotDbPtr) { db->setPassword(u"Geheim"); });
    return f.file("Secret.qyd");
}

fs::path realFile(DocFixture& f, const char* relative, const char* as) {
    const fs::path data = odxtest::testdataDir();
    // An empty path tells the test to skip, so a machine without the sample files reports no
    // failure.
    if (data.empty() || !fs::exists(data / relative)) return {};
    fs::copy_file(data / relative, f.file(as));
    return f.file(as);
}

const char16_t* kRestore = u"Would you like to restore the unsaved data?";

// The values follow the order of OpenCase. A row ending in nullptr, false, false, 0, false, true
// has no check, is not hidden, runs as root too, keeps its file version, does not create a missing
// file and sets explicitBrowser.
const OpenCase kCases[] = {
    {"plain open", plain, nullptr, true, false,
     [](DocFixture& f, CKelEdiXDoc& d) { EXPECT_EQ(d.GetTitle(), cs(f.file("Engine.qyd"))); }},
    {"recovery copy, Yes restores it", withRecoveryCopy, [](PromptScript& s) { s.messageBox(kRestore, IDYES); }, true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_EQ(containers(d), 2);
         EXPECT_FALSE(fs::exists(f.file("~Engine.~od")));
     }},
    {"recovery copy over a cut-off save: the journal is settled first", withRecoveryCopyAndJournal,
     [](PromptScript& s) { s.messageBox(kRestore, IDYES); }, true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_EQ(containers(d), 2);
         // SQLite would roll back a journal left here at a later open and write old pages of the
         // former database into the restored file.
         EXPECT_FALSE(fs::exists(f.file("Engine.qyd").string() + "-journal"));
         EXPECT_FALSE(fs::exists(f.file("~Engine.~od")));
         EXPECT_FALSE(d.getDbManager()->getDatabase()->wasRecovered());
     }},
    {"recovery copy, No removes it", withRecoveryCopy, [](PromptScript& s) { s.messageBox(kRestore, IDNO); }, true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_EQ(containers(d), 1);
         EXPECT_FALSE(fs::exists(f.file("~Engine.~od")));
     }},
    {"recovery copy, hidden keeps it", withRecoveryCopy, nullptr, true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_EQ(containers(d), 1);
         // Nobody was asked, so neither answer may be assumed: the copy stays for a later open
         // that can ask.
         EXPECT_TRUE(fs::exists(f.file("~Engine.~od")));
     },
     true},
    {"recovery copy, database missing keeps it",
     [](DocFixture& f) {
         withRecoveryCopy(f);
         fs::remove(f.file("Engine.qyd"));
         return f.file("Engine.qyd");
     },
     [](PromptScript& s) { s.messageBox(kRestore, IDYES); }, true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_EQ(containers(d), 0);   // a new database
         // The copy is now the last place that holds the unsaved data, so the Yes must not use it
         // up.
         EXPECT_TRUE(fs::exists(f.file("~Engine.~od")));
     },
     false, false, 0, true},
    {"recovery copy, write-protected database keeps it",
     [](DocFixture& f) {
         withRecoveryCopy(f);
         fs::permissions(f.file("Engine.qyd"), fs::perms::owner_read);
         return f.file("Engine.qyd");
     },
     [](PromptScript& s) {
         // The order counts: browser mode is announced first, then the question comes, and the Yes
         // is refused because the file is protected.
         s.messageBox(u"Database is write protected -> open in browser mode!");
         s.messageBox(kRestore, IDYES);
         s.messageBox(u"Database is write protected and can not be restored!");
     },
     true, true,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_EQ(containers(d), 1);
         EXPECT_TRUE(fs::exists(f.file("~Engine.~od")));
     },
     false, true},
    {"other case of the extension has no recovery copy",
     [](DocFixture& f) {
         withRecoveryCopy(f);
         // Needs a file system that tells the two names apart. The copy stands beside the
         // database, yet no question comes and the copy stays.
         fs::rename(f.file("Engine.qyd"), f.file("Engine.QYD"));
         return f.file("Engine.QYD");
     },
     nullptr, true, false,
     [](DocFixture& f, CKelEdiXDoc&) { EXPECT_TRUE(fs::exists(f.file("~Engine.~od"))); }},
    {"read-only file",
     [](DocFixture& f) {
         plain(f);
         fs::permissions(f.file("Engine.qyd"), fs::perms::owner_read);
         return f.file("Engine.qyd");
     },
     [](PromptScript& s) { s.messageBox(u"Database is write protected -> open in browser mode!"); }, true, true,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_EQ(d.GetTitle(), cs(f.file("Engine.qyd")) + u"  (Browser Mode)");
         // Setting a title that already carries the suffix must not add a second one.
         d.SetTitle(d.GetTitle());
         EXPECT_EQ(d.GetTitle(), cs(f.file("Engine.qyd")) + u"  (Browser Mode)");
     },
     false, true},
    {"folder without write right, Yes",
     [](DocFixture& f) {
         fs::create_directories(f.file("locked"));
         makeDatabase(f.file("locked") / "Engine.qyd");
         // Read and search rights still let the database be found and read, but nothing can be
         // created beside it.
         fs::permissions(f.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
         return f.file("locked") / "Engine.qyd";
     },
     [](PromptScript& s) { s.messageBox(u"You have no appropriate rights", IDYES); }, true, true,
     [](DocFixture& f, CKelEdiXDoc&) {
         // One entry, the database: the open left nothing else behind in the folder.
         EXPECT_EQ(std::distance(fs::directory_iterator(f.file("locked")), fs::directory_iterator()), 1);
         fs::permissions(f.file("locked"), fs::perms::owner_all);
     },
     false, true},
    {"folder without write right, No",
     [](DocFixture& f) {
         fs::create_directories(f.file("locked"));
         makeDatabase(f.file("locked") / "Engine.qyd");
         fs::permissions(f.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
         return f.file("locked") / "Engine.qyd";
     },
     [](PromptScript& s) { s.messageBox(u"You have no appropriate rights", IDNO); }, false, false,
     [](DocFixture& f, CKelEdiXDoc&) { fs::permissions(f.file("locked"), fs::perms::owner_all); }, false, true},
    {"runtime database",
     [](DocFixture& f) {
         plain(f);
         // The content is that of a plain database: the extension alone leads to browser mode.
         fs::rename(f.file("Engine.qyd"), f.file("Engine.jyr"));
         return f.file("Engine.jyr");
     },
     nullptr, true, true,
     [](DocFixture& f, CKelEdiXDoc& d) { EXPECT_EQ(d.GetTitle(), cs(f.file("Engine.jyr")) + u"  (Browser Mode)"); }},
    {"ODX file into a temporary database",
     [](DocFixture& f) { return realFile(f, "eclipse-opensovd-classic-diagnostic-adapter/DMC_DoIP.odx-d", "Data.odx"); },
     nullptr, true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         const fs::path db = d.getDbManager()->getDatabase()->getFilePath();
         // Two steps up from the file: the database lies in a subfolder of temp, as in
         // temp/a/b.qyd.
         EXPECT_EQ(db.parent_path().parent_path(), f.dir() / "temp");
         EXPECT_EQ(db.extension(), ".qyd");
         EXPECT_EQ(d.GetTitle(), cs(db));
         EXPECT_GT(containers(d), 0);
         EXPECT_TRUE(d.m_odxFileList.empty());
         expectNothingToUndo(d);
     }},
    {"PDX package into a temporary database",
     [](DocFixture& f) { return realFile(f, "odxtools/somersault.pdx", "Data.PDX"); }, nullptr, true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         const fs::path db = d.getDbManager()->getDatabase()->getFilePath();
         EXPECT_EQ(db.parent_path().parent_path(), f.dir() / "temp");
         EXPECT_GT(containers(d), 0);
         EXPECT_LE(d.m_importResult, 1);
         expectNothingToUndo(d);
     }},
    {"password right after one wrong entry", withPassword,
     [](PromptScript& s) {
         s.dialog(IDD_JQV_PASSWORD, typePassword(u"geheim"));
         s.dialog(IDD_JQV_PASSWORD, typePassword(u"Geheim"));
     },
     true, false, nullptr},
    {"password cancelled", withPassword, [](PromptScript& s) { s.dialog(IDD_JQV_PASSWORD, typePassword(u"", IDCANCEL)); },
     false, false, nullptr},
    {"password, hidden", withPassword, nullptr, false, false,
     [](DocFixture& f, CKelEdiXDoc&) { EXPECT_GT(f.output.getLineCount(0), 0); }, true},
    {"damaged file",
     [](DocFixture& f) {
         FILE* out = std::fopen(f.file("Bad.qyd").c_str(), "w");
         std::fputs("no database", out);
         std::fclose(out);
         return f.file("Bad.qyd");
     },
     [](PromptScript& s) { s.messageBox(u"Open of database\n"); }, false, false,
     [](DocFixture& f, CKelEdiXDoc&) {
         std::FILE* in = std::fopen(f.file("Bad.qyd").c_str(), "r");
         char buf[32] = {};
         // The text "no database" is 11 bytes long. The read takes up to 31, so a file that the
         // failed open had extended would show.
         EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, in), 11u);
         std::fclose(in);
     }},
    {"root missing", [](DocFixture& f) { return plainAfter(f, "DELETE FROM objects WHERE owner=0"); },
     [](PromptScript& s) { s.messageBox(u"Open of database\n"); }, false, false, nullptr},
    // The object database refuses a root that is gone or of another class at the first open, so
    // the user reads why the open failed, and the file is left as it was.
    {"root of another class",
     [](DocFixture& f) {
         const fs::path path = plainAfter(f, "UPDATE objects SET class=3 WHERE owner=0");
         // Taken after the statement and before the open, so a difference can only come from the
         // open.
         fs::copy_file(path, f.file("Engine.before"));
         return path;
     },
     [](PromptScript& s) { s.messageBox(u"failed! Database is corrupted!"); }, false, false,
     [](DocFixture& f, CKelEdiXDoc&) {
         auto bytes = [](const fs::path& p) {
             std::ifstream in(p, std::ios::binary);
             return std::string(std::istreambuf_iterator<char>(in), {});
         };
         EXPECT_EQ(bytes(f.file("Engine.qyd")), bytes(f.file("Engine.before")));
     }},
    {"version word higher", plain, [](PromptScript& s) { s.messageBox(u"Database Version is too high"); }, false, false,
     nullptr, false, false, 0x010300},
    {"other major version", plain, [](PromptScript& s) { s.messageBox(u"must be exported by previous Kelmot Version"); },
     false, false, nullptr, false, false, 0x000203},
    {"older patch, OK opens it writable", plain,
     [](PromptScript& s) {
         s.dialog(IDD_DB_PROPERTIES, [](CDialog& d) {
             EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
             CString loaded;
             d.GetDlgItemText(IDC_PROP_LOADED, loaded);
             EXPECT_EQ(loaded, u"1.02.001");
             return IDOK;
         });
     },
     true, false, nullptr, false, false, 0x010201},
    {"older minor, update with backup", plain,
     [](PromptScript& s) {
         s.dialog(IDD_DB_PROPERTIES, [](CDialog& d) {
             // An older minor, 0x010103, cannot be opened writable as it is: OK is disabled, and
             // the update or the read-only button is left. With an older patch alone, as in the
             // case above, OK is enabled.
             EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
             d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_UPDATE_DATABASE, BN_CLICKED), 0);
             // The row still expects an open, so the handler of the update button ends the dialog
             // and this value does not decide.
             return IDCANCEL;
         });
     },
     true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_TRUE(fs::exists(f.file("Engine.qyd_old")));
         EXPECT_EQ(d.getDbManager()->getDatabase()->getVersion(), kApi);
         EXPECT_EQ(f.output.getLineText(kOutputImport, 0), u"Conversion of database:");
         EXPECT_EQ(f.output.getLineText(kOutputImport, 1), u"Conversion finished!");
     },
     false, false, 0x010103},
    {"older minor, update without backup", plain,
     [](PromptScript& s) { s.dialog(IDD_DB_PROPERTIES, press(IDC_UPDATE_DATABASE, [](CDialog& d) { untick(d, IDC_PROP_BACKUP); })); },
     true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_FALSE(fs::exists(f.file("Engine.qyd_old")));
         EXPECT_EQ(d.getDbManager()->getDatabase()->getVersion(), kApi);
     },
     false, false, 0x010103},
    {"older minor, read-only", plain, [](PromptScript& s) { s.dialog(IDD_DB_PROPERTIES, press(IDC_OPEN_READ_ONLY)); }, true,
     true, [](DocFixture&, CKelEdiXDoc& d) { EXPECT_TRUE(d.getDbManager()->isReadOnly()); }, false, false, 0x010103},
    {"older version, hidden", plain, nullptr, false, false, nullptr, true, false, 0x010103},
    {"ODX 2.0.1, Yes migrates with a backup", odx201, [](PromptScript& s) { s.dialog(IDD_DATABASE_MIGRATION, press(IDYES)); },
     true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_EQ(CString(d.getDbManager()->getDatabaseRoot()->getOdxVersion()), u"2.2.0");
         EXPECT_TRUE(fs::exists(f.file("Old.qyd_old")));
     }},
    {"ODX 2.0.1, a failed backup keeps the question open, Cancel leaves the database unmigrated",
     [](DocFixture& f) {
         const fs::path path = odx201(f);
         // A folder where the backup belongs: asked to overwrite, yet neither removed nor copied over.
         fs::create_directories(f.file("Old.qyd_old") / "inside");
         return path;
     },
     [](PromptScript& s) {
         // Yes leads to the overwrite question and then to the failure message. The migration
         // dialog is still open after that, so stayResult ends it with Cancel.
         s.dialog(IDD_DATABASE_MIGRATION, press(IDYES, nullptr, IDCANCEL))
             .messageBox(u"already exists! Overwrite?", IDYES)
             .messageBox(u"Backup old database failed!");
     },
     false, false,
     [](DocFixture& f, CKelEdiXDoc&) {
         EXPECT_TRUE(fs::is_directory(f.file("Old.qyd_old")));
         ODB* db = openKelmotDb(MString(cs(f.file("Old.qyd")).GetString()).c_str(), true);
         ASSERT_TRUE(db);
         EXPECT_EQ(CString(OmxKelmotDbPtr(db->getRoot())->getOdxVersion()), u"2.0.1");
         db->release();
     }},
    {"ODX 2.0.1, No opens it in browser mode", odx201, [](PromptScript& s) { s.dialog(IDD_DATABASE_MIGRATION, press(IDNO)); },
     true, true,
     [](DocFixture&, CKelEdiXDoc& d) {
         EXPECT_EQ(CString(d.getDbManager()->getDatabaseRoot()->getOdxVersion()), u"2.0.1");
     }},
    {"ODX 2.0.1, Cancel", odx201, [](PromptScript& s) { s.dialog(IDD_DATABASE_MIGRATION, IDCANCEL); }, false, false, nullptr},
    {"ODX 2.0.1, hidden converts nothing", odx201, nullptr, false, false,
     [](DocFixture& f, CKelEdiXDoc&) { EXPECT_FALSE(fs::exists(f.file("Old.qyd_old"))); }, true},
    {"ODX 2.0.1 opened explicitly in browser mode asks nothing", odx201, nullptr, true, false, nullptr, false, false, 0,
     false, true},
    {"legacy opened explicitly in browser mode asks", legacy,
     [](PromptScript& s) {
         s.dialog(IDD_DATABASE_MIGRATION, [](CDialog& d) {
             CString text;
             d.GetDlgItemText(IDC_MIGRATION_TEXT, text);
             EXPECT_EQ(text, CDatabaseMigrationDlg::messageText(1));
             // Ticked from the start, which is why the row without backup has to clear it first.
             EXPECT_EQ(d.IsDlgButtonChecked(IDC_MIGRATION_BACKUP), BST_CHECKED);
             return IDNO;
         });
     },
     true, true, nullptr, false, false, 0, false, true},
    {"legacy, Yes without backup", legacy,
     [](PromptScript& s) { s.dialog(IDD_DATABASE_MIGRATION, press(IDYES, [](CDialog& d) { untick(d, IDC_MIGRATION_BACKUP); })); },
     true, false,
     [](DocFixture& f, CKelEdiXDoc& d) {
         EXPECT_FALSE(d.getDbManager()->getDatabaseRoot()->getLegacy());
         EXPECT_FALSE(fs::exists(f.file("Legacy.qyd_old")));
     }},
};

}  // namespace

class OpenRoad : public DocFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenRoad, Outcome) {
    const OpenCase& c = GetParam();
    // Asked before setup, so no locked folder is made for a case that is skipped.
    if (c.needsNonRoot && isRoot()) GTEST_SKIP() << "write protection does not hold for root";
    const fs::path path = c.setup(*this);
    if (path.empty()) GTEST_SKIP() << "test data absent";
    if (c.fileVersion) {
        // The version word is written after setup has made the file and before the open that
        // compares it with the pretended one.
        DbManager::setApiVersionForTests(kApi);
        setFileVersion(path, c.fileVersion);
    }
    // Both have to be set before OnOpenDocument. The document may exist already: the missing-file
    // test below changes createOnOpen after newDocument.
    createOnOpen = c.createOnOpen;
    explicitBrowser = c.explicitBrowser;
    auto doc = newDocument();
    Recorder recorder;
    // Registered before the open, as otherwise the "opened" notice would have passed before the
    // recorder listened.
    recorder.setDbManager(doc->getDbManager());
    {
        PromptScript script;
        if (c.answers) c.answers(script);
        if (c.hidden) {
            AfxSetPromptMode(AfxPromptMode::Hidden);
            AfxSetHiddenOutput([this](const CString& text) { output.addLine(text, 0); });
        }
        EXPECT_EQ(doc->OnOpenDocument(cs(path)), c.opened ? TRUE : FALSE);
        AfxSetPromptMode(AfxPromptMode::Script);
        // The handler captures this fixture, so it must not stay installed beyond the test.
        AfxSetHiddenOutput(nullptr);
    }
    output.flush();
    // Whichever way the open went, failed or not, no suspension of the manager may be left over.
    EXPECT_EQ(doc->getDbManager()->getSuspensionCount(), 0);
    EXPECT_EQ(doc->m_browserMode, c.browser);
    EXPECT_EQ(doc->getDbManager()->getDatabase() != nullptr, c.opened);
    if (c.opened) {
        // Imports that follow the open report their inserts.
        ASSERT_FALSE(recorder.log.empty());
        EXPECT_EQ(recorder.log[0], "opened");
        EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "opened"), 1);
        EXPECT_EQ(doc->getDbManager()->isReadOnly(), c.browser);
    } else {
        EXPECT_EQ(recorder.log.size(), 0u) << recorder.joined();
    }
    if (c.check) c.check(*this, *doc);
    recorder.destroyView();
    // Called this way the close asks nothing and writes nothing.
    doc->closeDatabase(true, false);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenRoad, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    // GoogleTest takes letters, digits and underscores in a name, and the names must differ:
    // "read-only file" becomes read_only_file. The cast is needed because isalnum is undefined for
    // a negative char.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST_F(DocFixture, NewDocumentIsEmpty) {
    auto doc = newDocument();
    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(doc->GetTitle(), u"No database loaded");
    EXPECT_EQ(doc->getCurrentItemInfo(), &doc->m_defaultItemInfo);
    EXPECT_EQ(doc->m_defaultItemInfo.kind, 256);
    EXPECT_EQ(doc->m_jobThread, kInvalidJobThread);
}

TEST_F(DocFixture, MissingFileOpensNothingUnlessCreateOnOpen) {
    auto doc = newDocument();
    EXPECT_FALSE(doc->OnOpenDocument(cs(file("New.qyd"))));
    EXPECT_FALSE(fs::exists(file("New.qyd")));
    createOnOpen = true;
    EXPECT_TRUE(doc->OnOpenDocument(cs(file("New.qyd"))));
    EXPECT_TRUE(fs::exists(file("New.qyd")));
    doc->closeDatabase(true, false);
}

TEST_F(DocFixture, WriteProbeLeavesNoFileAndTouchesNone) {
    makeDatabase(file("Engine.qyd"));
    // The path names the database; what is probed is the folder it lies in.
    EXPECT_TRUE(CKelEdiXDoc::canCreateFileInFolder(cs(file("Engine.qyd"))));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 4);   // config, install, temp, db
    if (isRoot()) GTEST_SKIP() << "folder rights do not hold for root";
    fs::permissions(dir(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(CKelEdiXDoc::canCreateFileInFolder(cs(file("Engine.qyd"))));
    fs::permissions(dir(), fs::perms::owner_all);
}

TEST_F(DocFixture, ModifiedMarkAndBrowserSuffix) {
    auto doc = newDocument();
    doc->SetTitle(u"Engine.qyd");
    doc->updateModifiedMark(true);
    // Called twice in both directions: a repeated call must neither add a second star nor cut into
    // the title.
    doc->updateModifiedMark(true);
    EXPECT_EQ(doc->GetTitle(), u"Engine.qyd *");
    doc->updateModifiedMark(false);
    doc->updateModifiedMark(false);
    EXPECT_EQ(doc->GetTitle(), u"Engine.qyd");
    doc->m_browserMode = true;
    doc->SetTitle(u"Engine.qyd");
    doc->updateModifiedMark(true);
    EXPECT_EQ(doc->GetTitle(), u"Engine.qyd  (Browser Mode) *");
}

TEST_F(DocFixture, DescriptionViewForgetsADestroyedDocumentsManager) {
    Recorder description;
    // newDocument hands its manager to this view, so the latest document takes it over from the
    // one before.
    dbHubServices().descriptionView = [&description] { return &description; };
    auto first = newDocument();
    EXPECT_EQ(description.getDbManager(), first->getDbManager());
    DbManager* firstManager = first->getDbManager();
    EXPECT_TRUE(firstManager->isRegistered(&description));
    auto second = newDocument();
    EXPECT_EQ(description.getDbManager(), second->getDbManager());
    // The view held this manager, so its pointer must be cleared. It does not fall back to the
    // first document's.
    second.reset();
    EXPECT_EQ(description.getDbManager(), nullptr);
    // The view no longer held the first document's manager, so the end of that document must
    // change nothing in it.
    first.reset();
    EXPECT_EQ(description.getDbManager(), nullptr);
}
