// Saves cut off by SIGKILL: the first open afterwards works, read-write or read-only, and finds the
// whole old or the whole new state; journals that do not fit leave the file as it was; temporary
// files of ours do not outlive their writer.
#include "support.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

using namespace odbtest;
namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path journalOf(const fs::path& p) { return p.string() + "-journal"; }

// A file and its journal, as a crash left them, under another name.
void copyPair(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::remove(journalOf(to));
    if (fs::exists(journalOf(from))) fs::copy_file(journalOf(from), journalOf(to));
}

const MemberMeta* semantic(const ODBObject* o) { return o->getClassMeta()->memberByXml("SEMANTIC", MemberForm::Attr); }

// About 100,000 objects: services with a SEMANTIC of "OLD", requests with parameters.
struct BigFile {
    TempDir tmp;
    fs::path path;
    std::vector<uint32_t> changed;   // the services the crashing writer changes
    bool ok = false;

    BigFile() {
        path = tmp.dir / "base.qyd";
        ODB* db = createKelmotDb(u16(path.string()).c_str());
        if (!db) return;
        db->setUndoRecording(false);
        SmallModel m(db);
        for (int i = 0; i < 25000; ++i) {
            std::u16string n = u16("Svc_" + std::to_string(i));
            ODBObjectPtr svc = add(m.bv.get(), kDiagService, n.c_str());
            setText(svc.get(), semantic(svc.get()), u"OLD");
            if (i % 8 == 0) changed.push_back(svc->getId());
            ODBObjectPtr req = add(m.bv.get(), kRequest, (u"RQ_" + n).c_str());
            add(req.get(), kParam, u"SID");
            add(req.get(), kParam, u"VALUE");
        }
        ok = db->write();
        db->release();
    }
};

const BigFile& bigFile() {
    static BigFile f;
    return f;
}

// "old" or "new" when every changed service holds that value; otherwise what was found.
std::string stateOf(ODB* db) {
    size_t olds = 0, news = 0;
    std::string other;
    for (uint32_t id : bigFile().changed) {
        ODBObjectPtr o = db->findObjectById(id);
        std::string v = o ? u8(getText(o.get(), semantic(o.get()))) : "missing";
        if (v == "OLD") ++olds;
        else if (v == "NEW") ++news;
        else if (other.empty()) other = v;
    }
    if (!other.empty()) return "a value " + other;
    if (olds && news) return std::to_string(olds) + " old and " + std::to_string(news) + " new";
    return news ? "new" : "old";
}

enum class Kind { Incremental, SaveAs, FullRewrite };

// The crashing writer: opens, changes the services in one step, tells the parent, writes, tells
// again, and waits for its end.
[[noreturn]] void writer(const fs::path& path, Kind kind, const fs::path& target, int fd) {
    ODB* db = openKelmotDb(u16(path.string()).c_str(), false);
    if (!db) _exit(3);
    for (uint32_t id : bigFile().changed) {
        ODBObjectPtr o = db->findObjectById(id);
        if (!o || !setText(o.get(), semantic(o.get()), u"NEW")) _exit(4);
    }
    db->commit(true);
    char c = 's';
    if (::write(fd, &c, 1) != 1) _exit(5);
    bool ok = kind == Kind::SaveAs        ? db->write(u16(target.string()).c_str())
              : kind == Kind::FullRewrite ? db->write(u16(path.string()).c_str())
                                          : db->write();
    c = ok ? 'd' : 'f';
    if (::write(fd, &c, 1) != 1) _exit(5);
    for (;;) ::pause();
}

// The first byte the child sends, waiting at most `ms`; 0 when none.
char readByte(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, ms) == 1 && ::read(fd, &c, 1) == 1) return c;
    return 0;
}

// Opens as a user without write access to the file's folder: in a child of another user when we
// are root (root may write anywhere), else here with the folder made read-only. The result is
// getLastKelmotDbError, or -1 when the open worked; nullopt when the test cannot be made here.
std::optional<int> openWithoutWriteAccess(const fs::path& file) {
    fs::path folder = file.parent_path();
    if (::geteuid() != 0) {
        ::chmod(folder.c_str(), 0555);
        ODB* db = openKelmotDb(u16(file.string()).c_str(), true);
        int r = db ? -1 : getLastKelmotDbError();
        if (db) db->release();
        ::chmod(folder.c_str(), 0755);
        return r;
    }
    ::chmod(folder.parent_path().c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    pid_t pid = fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(100);
        ODB* db = openKelmotDb(u16(file.string()).c_str(), true);
        _exit(db ? 99 : getLastKelmotDbError());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 101;
    if (code == 100) return std::nullopt;
    return code == 99 ? -1 : code;
}

// SQLite's own verdict: a reader refuses a file whose journal must be rolled back.
bool hotJournal(const fs::path& p) {
    if (!fs::exists(journalOf(p))) return false;
    sqlite3* s = nullptr;
    sqlite3_open_v2(p.c_str(), &s, SQLITE_OPEN_READONLY, nullptr);
    int rc = sqlite3_exec(s, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) rc = sqlite3_extended_errcode(s);
    sqlite3_close(s);
    return rc == SQLITE_READONLY_ROLLBACK;
}

std::vector<std::string> ourTempFiles(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".kelmot-") != std::string::npos) out.push_back(e.path().filename());
    return out;
}

TEST(Crash, FirstOpenAfterAKilledWriteWorksAndFindsTheOldOrTheNewState) {
    REQUIRE_MODEL();
    const BigFile& big = bigFile();
    ASSERT_TRUE(big.ok);
    ASSERT_GT(big.changed.size(), 3000u);
    TempDir tmp;
    ::chmod(tmp.dir.c_str(), 0755);
    fs::path locked = tmp.dir / "locked";
    fs::create_directory(locked);
    bool warnedNoUser = false;
    int hotCrashes = 0;

    const struct { Kind kind; const char* name; } kinds[] = {
        {Kind::Incremental, "incremental"}, {Kind::SaveAs, "save-as"}, {Kind::FullRewrite, "full rewrite"}};
    for (const auto& k : kinds) {
        for (int delay : {0, 1, 5, 20, 50, -1}) {   // -1: once the write is done
            const std::string what = std::string(k.name) + " killed after " +
                                     (delay < 0 ? std::string("the write") : std::to_string(delay) + " ms");
            SCOPED_TRACE(what);
            fs::path src = tmp.dir / "db.qyd", target = tmp.dir / "target.qyd";
            copyPair(big.path, src);
            copyPair(big.path, target);
            if (k.kind == Kind::FullRewrite) {
                // a file in another numbering of members is rewritten whole, as after a migration
                sqlite3* s = nullptr;
                sqlite3_open(src.c_str(), &s);
                ASSERT_EQ(sqlite3_exec(s, "INSERT INTO members VALUES(14, 999, 'NO-SUCH-MEMBER', 0)", nullptr, nullptr,
                                       nullptr), SQLITE_OK);
                sqlite3_close(s);
            }
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            pid_t pid = fork();
            if (pid == 0) {
                ::close(fds[0]);
                writer(src, k.kind, target, fds[1]);
            }
            ::close(fds[1]);
            char started = readByte(fds[0], 60000);
            char end = 0;
            if (started == 's' && delay >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            if (started == 's' && delay < 0) end = readByte(fds[0], 60000);
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (!end) end = readByte(fds[0], 0);
            ::close(fds[0]);
            ASSERT_EQ(started, 's') << "the writer did not get to its write (exit " << WEXITSTATUS(status) << ")";
            ASSERT_NE(end, 'f') << "the write failed";
            const bool finished = end == 'd';
            const fs::path crashed = k.kind == Kind::SaveAs ? target : src;
            const bool hot = hotJournal(crashed);
            fs::path rw = tmp.dir / "rw.qyd", ro = tmp.dir / "ro.qyd", noWrite = locked / "crashed.qyd";
            copyPair(crashed, rw);
            copyPair(crashed, ro);
            if (hot) copyPair(crashed, noWrite);

            hotCrashes += hot;
            // the first open, read-write
            ODB* db = openKelmotDb(u16(rw.string()).c_str(), false);
            ASSERT_TRUE(db) << "error " << getLastKelmotDbError();
            const std::string state = stateOf(db);
            EXPECT_TRUE(state == "old" || state == "new") << state;
            if (finished || delay < 0) { EXPECT_EQ(state, "new"); }
            if (hot) { EXPECT_EQ(state, "old"); }   // the journal is hot until the write commits
            EXPECT_EQ(db->wasRecovered(), hot);
            db->release();
            EXPECT_FALSE(hotJournal(rw));
            if (k.kind == Kind::FullRewrite) {
                // the members of the old numbering went with the old rows, or stayed with them
                sqlite3* s = nullptr;
                sqlite3_open(rw.c_str(), &s);
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(s, "SELECT count(*) FROM members WHERE slot = 999", -1, &st, nullptr);
                ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
                EXPECT_EQ(sqlite3_column_int(st, 0), state == "old" ? 1 : 0);
                sqlite3_finalize(st);
                sqlite3_close(s);
            }

            // the first open of the same crash, read-only
            db = openKelmotDb(u16(ro.string()).c_str(), true);
            ASSERT_TRUE(db) << "error " << getLastKelmotDbError();
            EXPECT_EQ(stateOf(db), state);
            EXPECT_TRUE(db->isReadOnly());
            db->release();

            // without write access to the folder: error 4 while the journal is hot, the file untouched
            if (hot) {
                const std::string fileBefore = readAll(noWrite), journalBefore = readAll(journalOf(noWrite));
                std::optional<int> r = openWithoutWriteAccess(noWrite);
                if (!r) {
                    if (!warnedNoUser) std::printf("no other user to open as: the open without write access is not tried\n");
                    warnedNoUser = true;
                } else {
                    EXPECT_EQ(*r, 4);
                    EXPECT_EQ(readAll(noWrite), fileBefore);
                    EXPECT_EQ(readAll(journalOf(noWrite)), journalBefore);
                }
                db = openKelmotDb(u16(noWrite.string()).c_str(), false);
                ASSERT_TRUE(db) << "error " << getLastKelmotDbError();
                EXPECT_EQ(stateOf(db), state);
                db->release();
            }

            if (k.kind == Kind::SaveAs) {
                // the source was never touched, and the next save-as leaves no temporary file behind
                db = openKelmotDb(u16(src.string()).c_str(), false);
                ASSERT_TRUE(db);
                EXPECT_EQ(stateOf(db), "old");
                EXPECT_TRUE(db->write(u16(target.string()).c_str()));
                db->release();
                EXPECT_EQ(ourTempFiles(tmp.dir), std::vector<std::string>{});
            }
        }
    }
    std::printf("%d of the crashes left a journal to roll back\n", hotCrashes);
}

// The journal of an open transaction on `db`, taken while the transaction writes.
std::string liveJournal(const fs::path& db, const char* change) {
    sqlite3* s = nullptr;
    sqlite3_open(db.c_str(), &s);
    sqlite3_exec(s, "PRAGMA cache_size=2", nullptr, nullptr, nullptr);   // pages spill: the journal fills
    sqlite3_exec(s, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(s, change, nullptr, nullptr, nullptr);
    std::string j = readAll(journalOf(db));
    sqlite3_exec(s, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(s);
    return j;
}

TEST(Crash, JournalsAreRolledBackByTheirRulesAndOnesThatDoNotFitLeaveTheFileAsItWas) {
    REQUIRE_MODEL();
    TempDir tmp;
    fs::path good = tmp.dir / "good.qyd";
    ODB* db = createKelmotDb(u16(good.string()).c_str());
    SmallModel m(db);
    for (int i = 0; i < 2000; ++i) add(m.bv.get(), kDiagService, u16("S" + std::to_string(i)).c_str());
    ASSERT_TRUE(db->write());
    const std::string model = dump(ODBObjectPtr(db->getRoot()).get(), true);
    db->release();
    const std::string content = readAll(good);

    fs::path other = tmp.dir / "other.db";
    {
        sqlite3* s = nullptr;
        sqlite3_open(other.c_str(), &s);
        sqlite3_exec(s, "CREATE TABLE t(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 3000)"
                        " INSERT INTO t SELECT randomblob(100) FROM n", nullptr, nullptr, nullptr);
        sqlite3_close(s);
    }
    fs::path copy = tmp.dir / "copy.qyd";
    fs::copy_file(good, copy);
    const std::string own = liveJournal(copy, "UPDATE objects SET data = data || x'00'");
    ASSERT_GT(own.size(), 4096u);

    // a write cut off by the end of its process: pages of the file changed, the old ones journaled
    fs::path cut = tmp.dir / "cut.qyd";
    fs::copy_file(good, cut);
    pid_t pid = fork();
    if (pid == 0) {
        sqlite3* s = nullptr;
        sqlite3_open(cut.c_str(), &s);
        sqlite3_exec(s, "PRAGMA cache_size=2; BEGIN; UPDATE objects SET data = data || x'00'", nullptr, nullptr, nullptr);
        _exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    ASSERT_NE(readAll(cut), content);

    struct Case { const char* name; std::string file, journal; int error; bool recovered; };
    const Case cases[] = {
        {"its own write, cut off", readAll(cut), readAll(journalOf(cut)), 0, true},
        {"journal of another database", content, liveJournal(other, "UPDATE t SET x = randomblob(120)"), 1, false},
        {"garbage", content, std::string(20000, '\x5a'), 0, false},
        {"its own journal, torn", content, own.substr(0, own.size() / 2 + 1000), 0, false},
        {"its own journal with a scrambled header", content, std::string(28, '\x01') + own.substr(28), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.journal.size(), 512u);
        fs::path p = tmp.dir / "case.qyd";
        writeAll(p, c.file);
        writeAll(journalOf(p), c.journal);
        ODB* opened = openKelmotDb(u16(p.string()).c_str(), false);
        if (c.error) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(getLastKelmotDbError(), c.error);
            EXPECT_EQ(readAll(p), c.file);
            EXPECT_EQ(readAll(journalOf(p)), c.journal);
        } else {
            EXPECT_TRUE(opened) << getLastKelmotDbError();
            if (!opened) continue;
            EXPECT_EQ(dump(ODBObjectPtr(opened->getRoot()).get(), true), model);
            if (c.recovered) { EXPECT_TRUE(opened->wasRecovered()); }
            opened->release();
            EXPECT_EQ(readAll(p), content);
        }
        EXPECT_EQ(ourTempFiles(tmp.dir), std::vector<std::string>{});
    }
}

TEST(Crash, TemporaryFilesOfGoneWritersAreRemovedAndNoOthers) {
    REQUIRE_MODEL();
    TempDir tmp;
    fs::path target = tmp.dir / "t.qyd";
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ::waitpid(gone, nullptr, 0);
    pid_t alive = fork();
    if (alive == 0) for (;;) ::pause();
    const std::string g = std::to_string(gone), a = std::to_string(alive);
    struct Case { std::string name; bool removed; };
    const Case cases[] = {
        {"t.qyd.kelmot-save-" + g + ".tmp", true},
        {"t.qyd.kelmot-copy-" + g + ".tmp", true},
        {"t.qyd.kelmot-journal-" + g + ".tmp", true},
        {"t.qyd.kelmot-save-" + a + ".tmp", false},   // its writer still runs
        {"u.qyd.kelmot-save-" + g + ".tmp", false},   // another file's
        {"t.qyd.tmp-" + g, false},
        {"t.qyd.kelmot-save-12x.tmp", false},
        {"t.qyd.kelmot-other-" + g + ".tmp", false},
        {"t.qyd.kelmot-save-" + g + ".tmp.bak", false},
    };
    auto plant = [&] { for (const Case& c : cases) writeAll(tmp.dir / c.name, "SQLite format 3"); };
    auto check = [&](const char* after) {
        for (const Case& c : cases) EXPECT_EQ(fs::exists(tmp.dir / c.name), !c.removed) << c.name << " after " << after;
    };
    // a journal of the replaced file is never played onto the new one
    {
        ODB* old = createKelmotDb(u16(target.string()).c_str());
        for (int i = 0; i < 500; ++i) add(ODBObjectPtr(old->getRoot()).get(), kContainer, u16("C" + std::to_string(i)).c_str());
        ASSERT_TRUE(old->write());
        old->release();
        writeAll(journalOf(target), liveJournal(target, "UPDATE objects SET data = data || x'00'"));
    }
    plant();
    ODB* db = createKelmotDb(nullptr);
    SmallModel m(db);
    const std::string model = dump(ODBObjectPtr(db->getRoot()).get(), true);
    ASSERT_TRUE(db->write(u16(target.string()).c_str()));
    check("a save-as");
    db->release();
    EXPECT_FALSE(fs::exists(journalOf(target)));
    plant();
    db = openKelmotDb(u16(target.string()).c_str(), true);
    ASSERT_TRUE(db);
    EXPECT_EQ(dump(ODBObjectPtr(db->getRoot()).get(), true), model);
    check("an open");
    db->release();
    ::kill(alive, SIGKILL);
    ::waitpid(alive, nullptr, 0);
}

}  // namespace

// ---- the recovery copy beside the file: what a killed editor had not saved

enum class After { Nothing, Save, UndoAll, CloseWithoutSave };

struct RecoveryCase {
    const char* name;
    bool fresh;                // a new database, never saved
    After after;
    bool copyLeft;
    const char* fileHolds;     // the services in the .qyd after the kill
};

// The editor: three steps (a rename, a new service, a deletion), then `after`; tells the parent
// and waits for its end.
[[noreturn]] void editor(const fs::path& path, const RecoveryCase& c, int fd) {
    ODB* db = nullptr;
    ODBObjectPtr bv;
    if (c.fresh) {
        db = createKelmotDb(u16(path.string()).c_str());
        if (!db) _exit(3);
        SmallModel m(db);
        for (const char16_t* n : {u"S0", u"S1", u"S2"}) add(m.bv.get(), kDiagService, n);
        db->commit(true);
        bv = m.bv;
    } else {
        db = openKelmotDb(u16(path.string()).c_str(), false);
        if (!db) _exit(3);
        bv = db->findObjectByPath(u"<DiagLayerContainer::DLC><BaseVariant::BV>");
        if (!bv) _exit(4);
    }
    const MemberMeta* services = holderOf(bv.get(), kDiagService);
    ODBObject* first = getItem(bv.get(), services, 0);
    if (!setText(first, first->getClassMeta()->shortName, u"Renamed")) _exit(4);
    db->commit(true);
    add(bv.get(), kDiagService, u"Added");
    db->commit(true);
    if (!removeObject(getItem(bv.get(), services, 1))) _exit(4);
    db->commit(true);
    switch (c.after) {
    case After::Nothing: break;
    case After::Save: if (!db->write()) _exit(5); break;
    case After::UndoAll: while (db->getUndoCount()) db->undo(); break;
    case After::CloseWithoutSave: bv = nullptr; db->close(false); break;
    }
    char ready = 's';
    if (::write(fd, &ready, 1) != 1) _exit(5);
    for (;;) ::pause();
}

// Polls `done` for up to ten seconds.
template <class F> bool eventually(F done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// The names of the base variant's services, in order.
std::string serviceNames(const fs::path& file) {
    ODB* db = openKelmotDb(u16(file.string()).c_str(), true);
    if (!db) return "error " + std::to_string(getLastKelmotDbError());
    std::string out;
    if (ODBObjectPtr bv = db->findObjectByPath(u"<DiagLayerContainer::DLC><BaseVariant::BV>")) {
        const MemberMeta* m = holderOf(bv.get(), kDiagService);
        for (uint32_t i = 0; i < getItemCount(bv.get(), m); ++i) {
            ODBObject* s = getItem(bv.get(), m, i);
            out += (out.empty() ? "" : " ") + u8(getText(s, s->getClassMeta()->shortName));
        }
    } else {
        out = "no BV";
    }
    db->release();
    return out;
}

TEST(Crash, AKilledEditorLeavesItsClosedStepsInTheRecoveryCopyAndASaveOrCloseLeavesNone) {
    REQUIRE_MODEL();
    const RecoveryCase cases[] = {
        {"killed after three steps", false, After::Nothing, true, "S0 S1 S2"},
        {"a new database killed before its first save", true, After::Nothing, true, ""},
        {"killed after a save", false, After::Save, false, "Renamed S2 Added"},
        {"killed after undoing back to the saved state", false, After::UndoAll, false, "S0 S1 S2"},
        {"closed without saving", false, After::CloseWithoutSave, false, "S0 S1 S2"},
    };
    for (const RecoveryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path path = tmp.dir / "Engine.qyd", copy = tmp.dir / "~Engine.~od";
        if (!c.fresh) {
            ODB* db = createKelmotDb(u16(path.string()).c_str());
            ASSERT_TRUE(db);
            {
                SmallModel m(db);
                for (const char16_t* n : {u"S0", u"S1", u"S2"}) add(m.bv.get(), kDiagService, n);
                db->commit(true);
                ASSERT_TRUE(db->write());
            }
            db->release();
            ASSERT_FALSE(fs::exists(copy));
        }
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            ::close(fds[0]);
            editor(path, c, fds[1]);
        }
        ::close(fds[1]);
        const char ready = readByte(fds[0], 60000);
        // The copy follows the steps within half a second: the kill comes once it holds them, or,
        // where none may be left, after that time, when a late write would have made one.
        if (c.copyLeft) eventually([&] { return serviceNames(copy) == "Renamed S2 Added"; });
        else std::this_thread::sleep_for(std::chrono::seconds(1));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        ASSERT_EQ(ready, 's') << "the editor did not get through its steps (exit " << WEXITSTATUS(status) << ")";
        EXPECT_EQ(fs::exists(copy), c.copyLeft);
        if (c.copyLeft) { EXPECT_EQ(serviceNames(copy), "Renamed S2 Added"); }
        if (*c.fileHolds) { EXPECT_EQ(serviceNames(path), c.fileHolds); }
        EXPECT_EQ(ourTempFiles(tmp.dir), std::vector<std::string>{});
    }
}

// The steps themselves write nothing beside the file; the copy catches up with them on its own, and
// a save or an undo back to the saved state leaves none, also once the copy's time has come.
TEST(Crash, TheRecoveryCopyCatchesUpWithTheStepsAfterThemAndNotInThem) {
    REQUIRE_MODEL();
    enum class Then { Nothing, Save, UndoAll };
    const struct {
        const char* name;
        bool fresh;
        Then then;
    } cases[] = {
        {"an opened database", false, Then::Nothing},
        {"a new database", true, Then::Nothing},
        {"saved right after its step", false, Then::Save},
        {"undone right after its step", false, Then::UndoAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path path = tmp.dir / "Engine.qyd", copy = tmp.dir / "~Engine.~od";
        ODB* db = createKelmotDb(u16(path.string()).c_str());
        ASSERT_TRUE(db);
        {
            SmallModel m(db);
            for (const char16_t* n : {u"S0", u"S1", u"S2"}) add(m.bv.get(), kDiagService, n);
            db->commit(true);
            if (!c.fresh) {
                ASSERT_TRUE(db->write());
                db->release();
                db = openKelmotDb(u16(path.string()).c_str(), false);
                ASSERT_TRUE(db);
            }
        }
        ODBObjectPtr bv = db->findObjectByPath(u"<DiagLayerContainer::DLC><BaseVariant::BV>");
        ASSERT_TRUE(bv);
        const MemberMeta* services = holderOf(bv.get(), kDiagService);
        ODBObject* first = getItem(bv.get(), services, 0);
        ASSERT_TRUE(setText(first, first->getClassMeta()->shortName, u"Renamed"));
        db->commit(true);
        EXPECT_FALSE(fs::exists(copy)) << "the step wrote the copy itself";
        switch (c.then) {
        case Then::Nothing:
            EXPECT_TRUE(eventually([&] { return serviceNames(copy) == "Renamed S1 S2"; })) << serviceNames(copy);
            // a later step goes into the copy there is
            add(bv.get(), kDiagService, u"Added");
            db->commit(true);
            EXPECT_TRUE(eventually([&] { return serviceNames(copy) == "Renamed S1 S2 Added"; })) << serviceNames(copy);
            break;
        case Then::Save: ASSERT_TRUE(db->write()); break;
        case Then::UndoAll: while (db->getUndoCount()) db->undo(); break;
        }
        if (c.then != Then::Nothing) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            EXPECT_FALSE(fs::exists(copy));
        }
        bv = nullptr;
        db->release();
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_EQ(ourTempFiles(tmp.dir), std::vector<std::string>{});
    }
}

// A command that runs in a transaction holds the keeper off till its end: the steps before it are
// in the copy while it runs.
TEST(Crash, TheStepsBeforeATransactionAreInTheRecoveryCopyWhileItRuns) {
    REQUIRE_MODEL();
    TempDir tmp;
    const fs::path path = tmp.dir / "Engine.qyd", copy = tmp.dir / "~Engine.~od";
    ODB* db = createKelmotDb(u16(path.string()).c_str());
    ASSERT_TRUE(db);
    {
        SmallModel m(db);
        for (const char16_t* n : {u"S0", u"S1", u"S2"}) add(m.bv.get(), kDiagService, n);
        db->commit(true);
        ASSERT_TRUE(eventually([&] { return serviceNames(copy) == "S0 S1 S2"; })) << serviceNames(copy);
        add(m.bv.get(), kDiagService, u"Before");
        db->commit(true);
        db->beginTransaction();
        add(m.bv.get(), kDiagService, u"During");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(serviceNames(copy), "S0 S1 S2 Before");
        db->endTransaction();
        EXPECT_TRUE(eventually([&] { return serviceNames(copy) == "S0 S1 S2 Before During"; })) << serviceNames(copy);
    }
    db->release();
    EXPECT_FALSE(fs::exists(copy));
}
