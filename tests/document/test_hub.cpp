// The DbManager's connection, broadcasts, suspension, location and selection.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "document/KelEdiXDoc.h"
#include "hub_support.h"
#include "hub/ItemInfo.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxprompt.h"

extern char** environ;
using namespace hubtest;
using kelmot::test::PromptScript;

namespace {

bool exists(const CString& p) { return std::filesystem::exists(u8(p)); }

// Number of layer containers in the file, read without the manager.
int containersIn(const CString& path) {
    ODB* db = openKelmotDb(MString(path.GetString()).c_str(), true);
    // The callers compare the result with 0 or 1, so -1 for a file that does not open fails the
    // comparison and cannot pass as an empty database.
    if (!db) return -1;
    int n = static_cast<int>(db->getRoot()->getDiagLayerContainersCount());
    db->release();
    return n;
}

}  // namespace

TEST(DbManagerOpen, MissingPathCreatesADatabase) {
    TempDir tmp;
    const CString path = tmp.file("new.qyd");
    DbManager m(nullptr);
    Recorder r;
    r.setDbManager(&m);
    // The second argument asks for read-only access, false here; the last test opens with true and
    // then finds isReadOnly() set.
    ASSERT_TRUE(m.openDatabase(path, false)) << u8(m.getLastError());
    EXPECT_TRUE(exists(path));
    EXPECT_TRUE(m.getDatabase());
    EXPECT_TRUE(m.getDatabaseRoot());
    EXPECT_EQ(r.joined(), "opened");
    // The arguments are silent and save, in that order: this closes without a question and drops
    // unsaved changes. Closing returns true only when something was open to close, hence the false
    // two lines on.
    EXPECT_TRUE(m.closeDatabase(true, false));
    EXPECT_FALSE(m.getDatabaseRoot());
    EXPECT_FALSE(m.closeDatabase(true, false));   // nothing open any more
}

TEST(DbManagerOpen, FailuresKeepTheirTexts) {
    TempDir tmp;
    // A damaged file.
    const CString damaged = tmp.file("damaged.qyd");
    { std::ofstream(u8(damaged)) << "this is no database"; }
    // A file held by another process.
    const CString locked = tmp.file("locked.qyd");
    // A genuine database, released again at once, so that the other process's lock is the one
    // thing that can make the open fail.
    ODB* made = createKelmotDb(MString(locked.GetString()).c_str());
    ASSERT_TRUE(made);
    made->release();
    // Another process holds the file's lock (the flock tool, as a second program would).
    const std::string lockedPath = u8(locked);
    pid_t pid = 0;
    {
        // -x takes an exclusive lock, and -o closes the locked descriptor in the child before it
        // runs sleep, so only the flock process itself holds the lock. The 30 seconds bound how
        // long the lock lives if this test ends before its kill below.
        const char* argv[] = {"flock", "-x", "-o", lockedPath.c_str(), "sleep", "30", nullptr};
        // A group of its own, so that the tool and its sleep end together.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group whose id equals the child's own pid; the later kill(-pid)
        // depends on that.
        posix_spawnattr_setpgroup(&attr, 0);
        // posix_spawnp searches PATH and returns the error number itself instead of setting errno,
        // so rc is what tells whether the tool started.
        const int rc = posix_spawnp(&pid, "flock", nullptr, &attr, const_cast<char* const*>(argv), environ);
        posix_spawnattr_destroy(&attr);
        if (rc != 0) GTEST_SKIP() << "no flock tool";
    }
    bool held = false;
    for (int i = 0; i < 500 && !held; ++i) {   // at most 5 s
        const int fd = ::open(lockedPath.c_str(), O_RDONLY);
        // A shared, non-blocking request is refused while someone holds the exclusive lock. If it
        // is granted, the close below gives it back at once; the tool waits for its lock, so such
        // a probe delays it but does not make it give up.
        held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        ::close(fd);
        if (!held) usleep(10000);
    }
    ASSERT_TRUE(held);

    struct Case { CString path; const char* error; };
    const Case cases[] = {
        {damaged, "Database is corrupted!"},
        {locked, "Check for other JQV applications using that database!"},
    };
    for (const Case& k : cases) {
        // A fresh manager for each case, so that neither an error text nor an open database
        // carries over from the case before.
        DbManager m(nullptr);
        Recorder r;
        r.setDbManager(&m);
        EXPECT_FALSE(m.openDatabase(k.path, false));
        EXPECT_EQ(u8(m.getLastError()), k.error);
        EXPECT_FALSE(m.getDatabase());
        // A failed open is silent towards the views: not even an "opened" entry arrives, and the
        // error is found only through getLastError().
        EXPECT_TRUE(r.log.empty());
    }
    // The negative pid signals the whole group, so sleep ends together with flock.
    kill(-pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // The tool's own child may take a moment longer to go.
    for (int i = 0; i < 500 && held; ++i) {
        const int fd = ::open(lockedPath.c_str(), O_RDONLY);
        // An exclusive request is granted only when nobody else holds any lock on the file, which
        // is the state the open below needs.
        held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        if (held) usleep(10000);
    }
    // The other process is gone: the file opens.
    DbManager m(nullptr);
    EXPECT_TRUE(m.openDatabase(locked, false)) << u8(m.getLastError());
}

TEST(DbManagerOpen, AnInterruptedSaveThatCannotBeRolledBackSaysWhy) {
    TempDir tmp;
    // This leaves 0755 on the outer folder: the unprivileged reader further down must be able to
    // pass through it to reach the inner one.
    std::filesystem::permissions(tmp.dir, std::filesystem::perms::all & ~std::filesystem::perms::others_write &
                                              ~std::filesystem::perms::group_write);
    const std::filesystem::path folder = tmp.dir / "protected";
    std::filesystem::create_directory(folder);
    const CString path((folder / "cut.qyd").string().c_str());
    ODB* made = createKelmotDb(MString(path.GetString()).c_str());
    ASSERT_TRUE(made);
    // 300 containers give the table far more data than the two cached pages the writer is allowed
    // below, so its update cannot stay in memory.
    for (int i = 0; i < 300; ++i) made->getRoot()->appendDiagLayerContainers();
    ASSERT_TRUE(made->write());
    made->release();
    // a writer that dies inside its write: changed pages in the file, the old ones in its journal
    pid_t writer = fork();
    if (writer == 0) {
        sqlite3* s = nullptr;
        sqlite3_open(u8(path).c_str(), &s);
        // The update touches each row while the cache holds two pages, so SQLite must write
        // changed pages into the file before the transaction ends, having saved the old ones in
        // the journal. There is no COMMIT, so the file is left half changed.
        sqlite3_exec(s, "PRAGMA cache_size=2; BEGIN; UPDATE objects SET data = data || x'00'", nullptr, nullptr, nullptr);
        // _exit ends the process without sqlite3_close, which would roll the transaction back and
        // remove the journal. It also keeps the child from running the test program's own cleanup.
        _exit(0);
    }
    waitpid(writer, nullptr, 0);
    // Without a journal left behind, the rest of the test would only open an ordinary database, so
    // it stops here.
    ASSERT_TRUE(std::filesystem::exists(u8(path) + "-journal"));

    // as a user who may not write the folder (root may write anywhere: then as another user)
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // The pipe carries the child's error text and the exit code carries the outcome: 0 the open
    // was refused, 1 it worked, 2 the user could not be changed, 3 the text could not be written.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t reader = fork();
    if (reader == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // change it. The child is forked for this reason too: the test process keeps its own
        // rights.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        DbManager m(nullptr);
        const bool opened = m.openDatabase(path, true);
        const std::string text = u8(m.getLastError());
        if (write(out[1], text.data(), text.size()) < 0) _exit(3);
        _exit(opened ? 1 : 0);
    }
    // The parent must close its copy of the write end. Otherwise the read loop would never see the
    // end of the data, since one writer would still be open after the child has gone.
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(reader, &status, 0);
    // Write permission returns before the skip and the checks, so it is restored on each path from
    // here. The recovery at the end needs it to remove the journal.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no other user to open the file as";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the open worked without write access";
    EXPECT_EQ(text, "The last save of the database was interrupted! Open it once with write access to recover it.");
    // The refused open must leave the journal alone, as it holds the only copy of the old pages.
    EXPECT_TRUE(std::filesystem::exists(u8(path) + "-journal"));

    // with write access the same open rolls the save back and works
    DbManager m(nullptr);
    // The open is still asked to be read-only; what has changed is that this user may write in the
    // folder. The interrupted save is therefore undone even for a read-only open.
    EXPECT_TRUE(m.openDatabase(path, true)) << u8(m.getLastError());
    EXPECT_FALSE(std::filesystem::exists(u8(path) + "-journal"));
    // All 300 containers written before the interrupted update are readable again.
    EXPECT_EQ(m.getDatabaseRoot()->getDiagLayerContainersCount(), 300u);
}

TEST(DbManagerClose, SaveQuestionAndSaveDecision) {
    // One row is one way to close. The fields change, silent and save are the input; answer,
    // result and saved are what must follow. A question is expected only when there is a change,
    // the close is not silent and saving is wanted.
    struct Case {
        const char* what;
        bool change, silent, save;
        int answer;        // 0: no question expected
        bool result, saved;
    };
    const Case cases[] = {
        {"unchanged asks nothing", false, false, true, 0, true, false},
        {"silent save saves", true, true, true, 0, true, true},
        {"no save, not silent", true, false, false, 0, true, false},
        {"no save, silent", true, true, false, 0, true, false},
        {"Yes saves", true, false, true, IDYES, true, true},
        {"No does not save", true, false, true, IDNO, true, false},
        {"Cancel keeps it open", true, false, true, IDCANCEL, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir tmp;
        const CString path = tmp.file("c.qyd");
        DbManager m(nullptr);
        ASSERT_TRUE(m.openDatabase(path, false));
        if (k.change) {
            m.getDatabaseRoot()->appendDiagLayerContainers();
            m.getDatabase()->commit(true);
        }
        // The recorder joins after the open and the change, so its log holds nothing but what
        // closing sends.
        Recorder r;
        r.setDbManager(&m);
        {
            PromptScript script;
            if (k.answer) script.messageBox(u"Save changes in ", k.answer);
            EXPECT_EQ(m.closeDatabase(k.silent, k.save), k.result);
            if (k.answer) {
                ASSERT_EQ(AfxPromptLog().size(), 1u);
                EXPECT_NE(u8(AfxPromptLog()[0]).find(u8(path) + "?"), std::string::npos);
            }
        }
        // Cancel stops the close before any view hears of it, so the log is empty and the database
        // still open. The second close, silent and without saving, then ends the case.
        if (!k.result) {
            EXPECT_TRUE(m.getDatabase());
            EXPECT_TRUE(r.log.empty()) << r.joined();
            EXPECT_TRUE(m.closeDatabase(true, false));
            continue;
        }
        // Closing first takes the element, location and description away from the views, each
        // announced as null, and sends "closed" last. Views can thus let go of database objects
        // before the database is gone.
        EXPECT_EQ(r.joined(), "closing element(null) description(null) changing(null,null) changed(null) "
                              "selected(null) description(null) closed");
        // The one appended container is in the file only if the close saved it. With Yes the count
        // is 1, with No it is 0.
        EXPECT_EQ(containersIn(path), k.saved ? 1 : 0);
    }
}

TEST(DbManagerEvents, DatabaseEventsReachEveryRegisteredView) {
    DbManager m(nullptr);
    TempDir tmp;
    ASSERT_TRUE(m.openDatabase(tmp.file("e.qyd"), false));
    Recorder a, b, never;
    a.setDbManager(&m);
    b.setDbManager(&m);
    b.setDbManager(&m);   // twice: still one entry
    EXPECT_EQ(m.getViewCount(), 2u);
    OmxDiagLayerContainerPtr c = m.getDatabaseRoot()->appendDiagLayerContainers();
    c->setShortName(u"C1");
    EXPECT_NE(a.joined().find("objectInserted"), std::string::npos) << a.joined();
    // Both views get the same entries in the same order; b's double registration would show here
    // as repeated entries.
    EXPECT_EQ(a.log, b.log);
    EXPECT_TRUE(never.log.empty());
    b.destroyView();
    b.destroyView();   // unregistering twice is harmless
    EXPECT_EQ(m.getViewCount(), 1u);
    m.closeDatabase(true, false);

    // A view that outlives its manager is left unattached, not pointing at a freed one.
    Recorder survivor;
    {
        DbManager gone(nullptr);
        survivor.setDbManager(&gone);
    }
    EXPECT_EQ(survivor.getDbManager(), nullptr);

    // A view handed to another manager, or to none, hears nothing more from the first one: a view
    // on the stack that a test detached and then left must not be called when the manager selects.
    // After each move, the first manager holds exactly the views still given to it.
    DbManager first(nullptr), second(nullptr);
    Recorder moved, detached, stays;
    moved.setDbManager(&first);
    detached.setDbManager(&first);
    stays.setDbManager(&first);
    moved.setDbManager(&second);
    EXPECT_FALSE(first.isRegistered(&moved));
    EXPECT_TRUE(second.isRegistered(&moved));
    EXPECT_TRUE(first.isRegistered(&detached));
    EXPECT_TRUE(first.isRegistered(&stays));
    detached.setDbManager(nullptr);
    EXPECT_FALSE(first.isRegistered(&detached));
    EXPECT_FALSE(second.isRegistered(&detached));
    EXPECT_TRUE(first.isRegistered(&stays));
    EXPECT_TRUE(second.isRegistered(&moved));
    EXPECT_EQ(first.getViewCount(), 1u);
    EXPECT_EQ(second.getViewCount(), 1u);
    // Given the same manager again, a view stays registered once.
    stays.setDbManager(&first);
    EXPECT_TRUE(first.isRegistered(&stays));
    EXPECT_EQ(first.getViewCount(), 1u);
    // Forced, so the broadcast goes out although nothing was selected before. Of the three views,
    // only the one still registered with this manager may log it.
    first.selectElement(nullptr, true);
    EXPECT_TRUE(moved.log.empty()) << moved.joined();
    EXPECT_TRUE(detached.log.empty()) << detached.joined();
    EXPECT_FALSE(stays.log.empty());
}

namespace {

// A view that destroys other views when it hears a notification.
class Killer : public Recorder {
public:
    std::vector<std::unique_ptr<Recorder>>* victims = nullptr;
    std::function<void()> onReloadDo;
    // The entry is logged before the action runs, so it is there whatever the action does to the
    // other views.
    void onReload() override {
        log.push_back("reload");
        if (onReloadDo) onReloadDo();
    }
};

}  // namespace

TEST(DbManagerBroadcast, ReceiverDestroysOtherViews) {
    DbManager m(nullptr);
    // Two views that each destroy the other: whichever is called first, the other is not.
    auto a = std::make_unique<Killer>();
    auto b = std::make_unique<Killer>();
    a->setDbManager(&m);
    b->setDbManager(&m);
    int calls = 0;
    // If a is called first, it destroys b, whose destruction also unregisters it; the manager must
    // then skip b instead of calling through a stale pointer. With b first the same happens the
    // other way round, so calls is 1 in both orders.
    a->onReloadDo = [&] { ++calls; b.reset(); };
    b->onReloadDo = [&] { ++calls; a.reset(); };
    m.notifyReload();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.getViewCount(), 1u);

    // A pane that destroys its page with many editors, and creates a new one during the broadcast.
    DbManager m2(nullptr);
    std::vector<std::unique_ptr<Recorder>> editors;
    for (int i = 0; i < 300; ++i) {
        editors.push_back(std::make_unique<Recorder>());
        editors.back()->setDbManager(&m2);
    }
    std::vector<std::unique_ptr<Recorder>> created;
    int editorCallsAfterPane = 0;
    bool paneRan = false;
    Killer pane;
    pane.setDbManager(&m2);
    pane.onReloadDo = [&] {
        paneRan = true;
        editors.clear();
        for (int i = 0; i < 300; ++i) {   // new editors, often at the addresses just freed
            // A new view may sit at the address of a destroyed one, so a broadcast that tells
            // views apart by address alone would take it for an old one still waiting for its
            // call.
            created.push_back(std::make_unique<Recorder>());
            created.back()->setDbManager(&m2);
        }
    };
    Killer watcher;   // counts editor calls after the pane ran
    watcher.setDbManager(&m2);
    m2.notifyReload();
    EXPECT_TRUE(paneRan);
    for (auto& c : created) editorCallsAfterPane += static_cast<int>(c->log.size());
    // A view registered during a broadcast is not part of that broadcast; it hears the next one.
    EXPECT_EQ(editorCallsAfterPane, 0);
    // 300 new editors, the pane and the watcher; the 300 destroyed editors have left the list.
    EXPECT_EQ(m2.getViewCount(), 302u);
    // The pane acts again and adds another 300 editors, but the first of the earlier ones was
    // registered before this broadcast and so hears it exactly once.
    m2.notifyReload();
    EXPECT_EQ(created.front()->joined(), "reload");
}

// A suspension adds one to the count and a resumption takes one off, below zero too. Notifications
// come on again only when a resumption brings the count to exactly 0: "ssrr" ends on, while "rs"
// also ends at 0 but stays off, because its last step was a suspension.
TEST(DbManagerBroadcast, SuspensionCountIsNotClamped) {
    struct Case {
        const char* calls;   // 's' suspend, 'r' resume
        bool enabled;
        int count;
    };
    const Case cases[] = {
        {"", true, 0},     {"s", false, 1},   {"sr", true, 0},  {"ssr", false, 1},
        {"ssrr", true, 0}, {"r", false, -1},  {"rs", false, 0}, {"rsr", false, -1},
        {"rr", false, -2}, {"rrs", false, -1}, {"rsrr", false, -2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.calls);
        DbManager m(nullptr);
        Recorder r;
        r.setDbManager(&m);
        for (const char* p = k.calls; *p; ++p) m.enableNotifications(*p == 'r');
        EXPECT_EQ(m.areNotificationsEnabled(), k.enabled);
        EXPECT_EQ(m.getSuspensionCount(), k.count);
        m.notifyReload();
        EXPECT_EQ(r.log.size(), k.enabled ? 1u : 0u);
    }
    // An unpaired resumption followed by a suspension and two resumptions: back at 0, on again.
    DbManager m(nullptr);
    m.enableNotifications(true);
    m.enableNotifications(false);
    EXPECT_FALSE(m.areNotificationsEnabled());
    // The count runs -1, 0, -1: with true this call counts down like a resumption, and it returns
    // the new count.
    EXPECT_EQ(m.suspendNotifications(true), -1);
    EXPECT_FALSE(m.areNotificationsEnabled());
}

TEST(DbManagerSelection, ListSelectionUpdatesTheDescriptionObjectEvenWhenSuspended) {
    DbManager m(nullptr);
    ODB* db = createKelmotDb(nullptr);
    ODBObjectPtr service = orvadb::createDetached(db, 14);
    service->setShortName(u"Svc");
    ODBObjectPtr scale = orvadb::createDetached(db, 29);   // COMPU-SCALE: never described
    ODBObjectPtr modification = orvadb::createDetached(db, 390);
    Recorder r;
    r.setDbManager(&m);

    m.enableNotifications(false);
    // Suspension holds back the broadcast but not the bookkeeping: the description object is
    // already the service when notifications return.
    m.notifyListSelection(service.get());
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(m.getDescriptionObject(), service);
    m.enableNotifications(true);

    m.notifyListSelection(scale.get());
    m.notifyListSelection(modification.get());
    m.notifyListSelection(nullptr);
    // The scale, the modification and null are announced as list selections, yet none of them
    // replaces the service as description object.
    EXPECT_EQ(r.joined(), "list() list() list(null)");
    EXPECT_EQ(m.getDescriptionObject(), service);
    m.notifyListSelection(service.get());
    EXPECT_EQ(r.log.back(), "description(Svc)");
    // The handles let go of their objects before the database these were created in is released.
    service = scale = modification = nullptr;
    db->release();
}

TEST(DbManagerEvents, MessageKindsGoToTheirChannels) {
    COutputView out;
    DbManager m(nullptr);
    m.message(1, u"dropped without an output view");
    m.setOutputView(&out);
    // Kinds 7 and 0 have no channel of their own: channelOfMessageKind gives -1 and the line goes
    // to the selected channel, so one must be selected for the last two cases.
    out.selectChannel(kOutputFind);
    const struct { int kind; int channel; } cases[] = {
        {1, 0}, {3, 0}, {4, 0}, {2, 3}, {5, 5}, {6, 1}, {7, kOutputFind}, {0, kOutputFind},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(DbManager::channelOfMessageKind(k.kind), k.kind == 7 || k.kind == 0 ? -1 : k.channel);
        // Counted anew for each case, since kinds 1, 3 and 4 all add to channel 0.
        const int before = out.getLineCount(k.channel);
        m.message(k.kind, u"a line");
        out.flush();
        EXPECT_EQ(out.getLineCount(k.channel), before + 1);
    }
}

namespace {

class FakeDoc : public CKelEdiXDoc {
public:
    DbManager* manager = nullptr;
    int commits = 0;
    // MFC deletes a document with its last view unless m_bAutoDelete is off; here a unique_ptr
    // owns it, so that would be a second delete. The path is set directly, which avoids the side
    // effects of SetPathName.
    explicit FakeDoc(const CString& path) { m_bAutoDelete = FALSE; m_strPathName = path; }
    bool commitDatabase() override { ++commits; return true; }
    DbManager* getDbManager() const override { return manager; }
};

// Builds a container C holding a base variant BV, whose table T has one row R. The recorder is
// registered last, so each test starts with an empty log.
struct Located : ::testing::Test {
    TempDir tmp;
    DbManager m{nullptr};
    COutputView out;
    Recorder r;
    OmxDiagLayerContainerPtr container;
    OmxBaseVariantPtr bv;
    OmxTablePtr table;
    ODBObjectPtr row;
    std::unique_ptr<FakeDoc> doc;

    void SetUp() override {
        ASSERT_TRUE(m.openDatabase(tmp.file("l.qyd"), false));
        container = m.getDatabaseRoot()->appendDiagLayerContainers();
        container->setShortName(u"C");
        bv = container->appendBaseVariants();
        bv->setShortName(u"BV");
        table = bv->getOrCreateDiagDataDictionarySpec()->appendTables();
        table->setShortName(u"T");
        row = ODBObjectPtr(table->appendTableRows());
        row->setShortName(u"R");
        m.setOutputView(&out);
        doc = std::make_unique<FakeDoc>(tmp.file("l.qyd"));
        doc->manager = &m;
        dbHubServices().activeDocument = [this] { return doc.get(); };
        r.setDbManager(&m);
    }
    void TearDown() override {
        // The hook is shared by the whole program and captures this fixture, so it must be cleared
        // before the fixture goes away.
        dbHubServices().activeDocument = nullptr;
        r.destroyView();
        m.closeDatabase(true, false);
    }
};

}  // namespace

TEST_F(Located, LocationNotificationsInOrderAndHandlesByClass) {
    m.setCurrentLocation(container.object());
    EXPECT_EQ(r.joined(), "changing(null,C) changed(C) selected(C) description(C)");
    EXPECT_EQ(m.getCurrentDiagLayerContainer(), container);
    EXPECT_FALSE(m.getCurrentDiagLayer());
    EXPECT_TRUE(m.hasCurrentOdxCategory());
    EXPECT_EQ(m.getCurrentOdxCategory().object(), container.object());
    EXPECT_EQ(u8(m.getLocationPath()), u8(container->getPath()));

    r.log.clear();
    m.setCurrentLocation(bv.object());
    // The old value is null although C was the location: a container is not reported as the diag
    // layer being left, while BV is in the step below.
    EXPECT_EQ(r.joined(), "changing(null,BV) changed(BV) selected(BV) description(BV)");
    EXPECT_EQ(m.getCurrentDiagLayer().object(), bv.object());
    EXPECT_FALSE(m.getCurrentDiagLayerContainer());
    EXPECT_FALSE(m.hasCurrentOdxCategory());
    EXPECT_TRUE(m.hasCurrentDiagLayer());

    r.log.clear();
    m.setCurrentLocation(nullptr);
    EXPECT_EQ(r.joined(), "changing(BV,null) changed(null) selected(null) description(null)");
    EXPECT_FALSE(m.getCurrentDiagLayer());
    EXPECT_TRUE(m.getLocationPath().IsEmpty());
}

// Windows refill for a new location one after another, in whatever order the manager keeps them:
// one whose emptied tree shows nothing does not take back the element another one shows, before
// or after it. That element is announced once, to every window.
TEST_F(Located, ANewLocationAnnouncesTheElementOneWindowShowsWhicheverWindowRefillsLast) {
    // A window's refill: its tree emptied (nothing selected), then, for one, the element it shows.
    struct Window : DbView {
        ODBObject* shows = nullptr;
        std::vector<ODBObject*> told;
        // Each window clears the selection before it shows its own element, so among three windows
        // a null can come both before and after the table. The manager has to settle on one
        // element once all have refilled.
        void onLocationChanged(ODBObject*) override {
            getDbManager()->selectElement(nullptr);
            if (shows) getDbManager()->selectElement(shows);
        }
        void onElementSelected(ODBObject* element) override { told.push_back(element); }
    };
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE(showing);
        Window windows[3];
        windows[showing].shows = table.object();
        for (Window& w : windows) w.setDbManager(&m);
        m.setCurrentLocation(bv.object());
        EXPECT_EQ(ODBObjectPtr(m.getCurrentElement(), false).get(), table.object());
        for (Window& w : windows) {
            // Exactly one entry, the table: the nulls sent while the windows refilled must not
            // reach any of them.
            EXPECT_EQ(w.told, std::vector<ODBObject*>{table.object()});
            w.destroyView();
        }
        m.setCurrentLocation(nullptr);
    }
}

TEST_F(Located, SelectingATableRowSelectsItsTableAndWritesTheInfoChannel) {
    // This line must vanish: selecting an element rewrites the info channel instead of adding to
    // it.
    out.addLine(u"old line", kOutputInfo);
    m.selectElement(row.get(), false);
    EXPECT_EQ(r.joined(), "element(T) description(T)");
    ODBObjectPtr current(m.getCurrentElement(), false);
    EXPECT_EQ(current.get(), table.object());
    out.flush();
    // The document's path, then the references line (the old line is gone).
    EXPECT_EQ(out.getLineCount(kOutputInfo), 2);

    r.log.clear();
    m.selectElement(nullptr, false);
    EXPECT_EQ(r.joined(), "element(null) description(null)");
    out.flush();
    EXPECT_EQ(out.getLineCount(kOutputInfo), 1);
    EXPECT_FALSE(m.hasCurrentElement());

    // Suspended: no broadcast unless forced; the element is current either way.
    r.log.clear();
    m.enableNotifications(false);
    m.selectElement(bv.object(), false);
    EXPECT_TRUE(r.log.empty());
    // Forcing sends the element entry although the same element is already current, but no
    // description entry comes with it while notifications are suspended.
    m.selectElement(bv.object(), true);
    EXPECT_EQ(r.joined(), "element(BV)");
    m.enableNotifications(true);
}

TEST_F(Located, EditCommandCommitsTheActiveDocumentFirst) {
    m.notifyEditCommand();
    EXPECT_EQ(doc->commits, 1);
    EXPECT_EQ(r.joined(), "edit");
    m.enableNotifications(false);
    // While suspended, the command neither reaches the views nor commits the document, so the
    // count stays at 1.
    m.notifyEditCommand();
    EXPECT_EQ(doc->commits, 1);
    m.enableNotifications(true);
    dbHubServices().activeDocument = nullptr;
    m.notifyEditCommand();
    EXPECT_EQ(doc->commits, 1);
}

TEST_F(Located, EcuViewItemIsForgottenWhenItsRecordIsFreed) {
    auto item = std::make_unique<CItemInfo>(1);
    item->setObject(bv.object());
    m.selectEcuViewElement(item.get());
    EXPECT_EQ(r.joined(), "ecuView description(BV)");
    EXPECT_EQ(m.getEcuViewItem(), item.get());
    ODBObjectPtr current(m.getCurrentElement(), false);
    EXPECT_EQ(current.get(), bv.object());
    item.reset();
    EXPECT_EQ(m.getEcuViewItem(), nullptr);
}

// A rule-set switch closes both views' pages around its work; a record that its tree freed
// meanwhile (a tree built anew) is not selected again, one that lived is.
TEST_F(Located, SelectionClosedAroundWorkComesBackWithoutAFreedRecord) {
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "record freed" : "record kept");
        auto item = std::make_unique<CItemInfo>(1);
        item->setObject(bv.object());
        m.selectEcuViewElement(item.get());
        r.log.clear();
        bool closed = false;
        m.withSelectionClosed([&] {
            // Both selections must be gone while the work runs; the flag carries that out to the
            // check after it.
            closed = !m.hasCurrentElement() && !m.getEcuViewItem();
            if (freed) item.reset();
        });
        EXPECT_TRUE(closed);
        // After reset() the item pointer is null, so this one check covers both rounds: the kept
        // record is selected again, the freed one leaves nothing selected.
        EXPECT_EQ(m.getEcuViewItem(), item.get());
        ODBObjectPtr current(m.getCurrentElement(), false);
        EXPECT_EQ(current.get(), bv.object());
        // The first four entries come from closing, element before ECU view; the next two bring BV
        // back. Only a record that survived adds the final pair, so a freed one ends the log here.
        const std::string again = "element(null) description(null) ecuView description(null) element(BV) description(BV)";
        EXPECT_EQ(r.joined(), freed ? again : again + " ecuView description(BV)");
        m.selectEcuViewElement(nullptr);
    }
}

TEST_F(Located, StampOdxVersionClearsTheLegacyFlag) {
    m.getDatabaseRoot()->setLegacy(true);
    m.stampOdxVersion();
    EXPECT_FALSE(m.getDatabaseRoot()->getLegacy());
    EXPECT_EQ(u8(m.getDatabaseRoot()->getOdxVersion()), "2.2.0");
    // Stamping leaves nothing pending, neither its own two changes nor those made before it.
    EXPECT_FALSE(m.getDatabase()->hasPendingChanges());
}

TEST_F(Located, RecentAccessEntryGivesTheNavigatorPaths) {
    const CString path = tmp.file("l.qyd");
    // The paths are looked up while a database opens, so the one from SetUp is closed first and
    // opened again with the hook in place.
    m.closeDatabase(true, false);
    dbHubServices().findRecentAccessEntry = [&](const CString& p, RecentAccessPaths& paths) {
        if (p.CompareNoCase(path) != 0) return false;
        paths.locationPath = u"<DiagLayerContainer::C>";
        paths.itemTreePath = u"<DiagLayerContainer::C><BaseVariant::BV>";
        paths.ecuViewPath = u"BV<::>x";
        return true;
    };
    ASSERT_TRUE(m.openDatabase(path, true));
    // The hook refers to the local path, so it is cleared as soon as the open has used it.
    dbHubServices().findRecentAccessEntry = nullptr;
    EXPECT_EQ(u8(m.getLocationPath()), "<DiagLayerContainer::C>");
    EXPECT_EQ(u8(m.getItemTreePath()), "<DiagLayerContainer::C><BaseVariant::BV>");
    EXPECT_EQ(u8(m.getEcuViewPath()), "BV<::>x");
    EXPECT_TRUE(m.isReadOnly());
}
