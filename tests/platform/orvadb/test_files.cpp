// .qyd files: round trip, incremental writes, locking, damaged files, read-only and in-memory.
#include "support.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using namespace odbtest;

namespace {

// A model with every member kind the table has for the classes it uses.
void buildRich(ODB* db) {
    SmallModel m(db);
    ODBObjectPtr dop = add(ddds(m.bv.get()).get(), kDataObjectProp, u"DOP");
    setId(dop.get(), u"BV.DOP");
    fillScalars(dop.get(), true);
    ODBObjectPtr svc = add(m.bv.get(), kDiagService, u"Svc\u00e4\u20ac");   // non-ASCII survives
    setId(svc.get(), u"BV.Svc");
    fillScalars(svc.get());
    ODBObjectPtr req = add(m.bv.get(), kRequest, u"RQ");
    for (int i = 0; i < 3; ++i) fillScalars(add(req.get(), kParam).get());
    // every reference member of the objects so far, one of each kind
    uint32_t kinds[] = {128, 32, 16};
    // k runs on across the five objects, so the references found are dealt out in turn: the first
    // gets an ODX link, the second a short-name reference, the third a path reference and the
    // fourth an ODX link again. A member that yields no reference does not advance k.
    int k = 0;
    for (ODBObject* o : {dop.get(), svc.get(), req.get(), m.bv.get(), m.ev.get()}) {
        for (const MemberMeta* mm : o->getClassMeta()->members) {
            ODBReferencePtr r = mm->kind == MemberKind::Ref       ? getReference(o, mm)
                                : mm->kind == MemberKind::RefList ? insertReference(o, mm)
                                                                  : ODBReferencePtr();
            if (!r) continue;
            switch (kinds[k++ % 3]) {
            case 128: r->setOdxLink(u"BV.DOP", u"BV", u"LAYER", u"1.2"); break;
            case 32: r->setSnRef(u"DOP"); break;
            default: r->setSnPathRef(u"RQ.X"); break;
            }
        }
    }
    addForeign(req.get(), {0xFFFFFFFFu, ForeignKind::Comment, "<!-- \xc3\xa4 -->"});
    addForeign(req.get(), {2, ForeignKind::Element, std::string(100000, 'x')});
    ODBObjectPtr pr = addParentRef(m.ev.get(), m.bv.get());
    // one object for every scalar kind the table has, wherever such a class can stand
    for (MemberKind k : {MemberKind::Int, MemberKind::UInt, MemberKind::Int64, MemberKind::Double,
                         MemberKind::Bool, MemberKind::Enum}) {
        // For each scalar kind the search goes through owners, object members and classes until
        // one object is created; done then makes the remaining passes skip, as the nested loops
        // have no common break. A kind that fits nowhere adds nothing.
        bool done = false;
        for (ODBObject* owner : {m.bv.get(), ddds(m.bv.get()).get(), svc.get(), req.get(), dop.get()}) {
            for (const MemberMeta* om : owner->getClassMeta()->objectMembers) {
                for (const ClassMeta* c : allClasses()) {
                    if (done || !*c->element || !om->itemClass || !c->isA(om->itemClass) || !firstOfKind(c, k)) continue;
                    if (om->kind == MemberKind::Child && getChildObject(owner, om)) continue;
                    ODBObjectPtr o = createObject(owner, om, c->id);
                    if (!o) continue;
                    fillScalars(o.get(), true);
                    done = true;
                }
            }
        }
    }
    db->commit(true);
}

TEST(Files, WriteOpenRoundTripOfEveryMemberKind) {
    REQUIRE_MODEL();
    TempDir tmp;
    std::u16string path = tmp.file("a.qyd");
    ODB* db = createKelmotDb(path.c_str());
    ASSERT_TRUE(db);
    buildRich(db);
    const std::string before = dump(ODBObjectPtr(db->getRoot()).get(), true);
    ASSERT_TRUE(db->write());
    db->release();

    ODB* again = openKelmotDb(path.c_str(), false);
    ASSERT_TRUE(again) << getLastKelmotDbError();
    EXPECT_EQ(dump(ODBObjectPtr(again->getRoot()).get(), true), before);
    EXPECT_EQ(u8(again->getFilePath()), u8(path));
    EXPECT_EQ(again->getVersion(), getApiVersion());
    EXPECT_FALSE(again->isModified());
    // ids go on after the highest one in the file
    ODBObjectPtr n = add(ODBObjectPtr(again->getRoot()).get(), kContainer, u"N");
    // An id counter starting afresh could hand out an id that a loaded object already has; the
    // lookup by id must therefore give back n itself and not an object read from the file.
    EXPECT_GT(n->getId(), 1u);
    EXPECT_EQ(again->findObjectById(n->getId()), n);
    again->release();
}

// The file of a new database holds its empty root until the first save writes the rest: left
// unsaved (a crash, a close without saving) it opens as an empty database, not a damaged one.
TEST(Files, ANewDatabasesFileOpensEmptyUntilItsFirstSave) {
    REQUIRE_MODEL();
    TempDir tmp;
    std::u16string path = tmp.file("new.qyd");
    ODB* db = createKelmotDb(path.c_str());
    ASSERT_TRUE(db);
    const std::string empty = dump(ODBObjectPtr(db->getRoot()).get(), true);
    // This content is never written: release() without write() drops it, so the file must still
    // give the dump taken before it was built.
    buildRich(db);
    db->release();

    ODB* unsaved = openKelmotDb(path.c_str(), false);
    ASSERT_TRUE(unsaved) << getLastKelmotDbError();
    EXPECT_EQ(dump(ODBObjectPtr(unsaved->getRoot()).get(), true), empty);
    buildRich(unsaved);
    const std::string built = dump(ODBObjectPtr(unsaved->getRoot()).get(), true);
    ASSERT_TRUE(unsaved->write());
    unsaved->release();

    ODB* saved = openKelmotDb(path.c_str(), false);
    ASSERT_TRUE(saved) << getLastKelmotDbError();
    EXPECT_EQ(dump(ODBObjectPtr(saved->getRoot()).get(), true), built);
    saved->release();
}

// Saves once, then changes the same open database and saves again, so the second write has to turn
// a rename, an insertion and two removals into the right rows of an existing file. The reopened
// tree and a count of the stored rows check the result separately.
TEST(Files, IncrementalWriteStoresChangesAndRemovals) {
    REQUIRE_MODEL();
    TempDir tmp;
    std::u16string path = tmp.file("b.qyd");
    ODB* db = createKelmotDb(path.c_str());
    buildRich(db);
    ASSERT_TRUE(db->write());
    OmxKelmotDbPtr root = db->getRoot();
    ODBObjectPtr cont(getItem(root.get(), holderOf(root.get(), kContainer), 0));
    ODBObjectPtr bv(findItem(cont.get(), holderOf(cont.get(), kBaseVariant), u"BV"));
    ODBObjectPtr req(findItem(bv.get(), holderOf(bv.get(), kRequest), u"RQ"));
    removeObject(getItem(req.get(), holderOf(req.get(), kParam), 1));
    add(req.get(), kParam, u"NEW", 0);
    bv->setShortName(u"BV_RENAMED");
    ODBObjectPtr gone(findItem(cont.get(), holderOf(cont.get(), kEcuVariant), u"EV"));
    // EV goes together with what it owns, such as the parent reference buildRich gave it; rows
    // left behind for either would show up in the count below.
    removeObject(gone.get());
    db->commit(true);
    const std::string expect = dump(root.get(), true);
    ASSERT_TRUE(db->write(nullptr));
    db->release();

    ODB* again = openKelmotDb(path.c_str(), false);
    ASSERT_TRUE(again);
    EXPECT_EQ(dump(ODBObjectPtr(again->getRoot()).get(), true), expect);
    again->release();

    // the file holds exactly the objects of the tree
    sqlite3* s = nullptr;
    // The rows are counted through SQLite itself, as a stored object without a place in the tree
    // might not show up in the dump of the reopened database.
    ASSERT_EQ(sqlite3_open_v2(u8(path).c_str(), &s, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "SELECT count(*) FROM objects", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    size_t rows = static_cast<size_t>(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(s);
    size_t lines = 0;
    // The dump marks each object with one '#', so this gives the number of objects. The texts of
    // the model must not contain that character, or the count would be too high.
    for (char ch : expect) lines += ch == '#';
    EXPECT_EQ(rows, lines);
}

TEST(Files, SaveAsWritesEverythingAndMovesTheDatabase) {
    REQUIRE_MODEL();
    TempDir tmp;
    ODB* mem = createKelmotDb(nullptr);
    EXPECT_TRUE(mem->isInMemory());
    EXPECT_FALSE(mem->write());   // no file of its own
    buildRich(mem);
    const std::string before = dump(ODBObjectPtr(mem->getRoot()).get(), true);
    std::u16string path = tmp.file("c.qyd");
    // Writing to a path gives the in-memory database that file as its own: the path is taken over,
    // the change flag is cleared and the file is held from now on, so even the same process cannot
    // open it a second time until release().
    ASSERT_TRUE(mem->write(path.c_str()));
    EXPECT_EQ(u8(mem->getFilePath()), u8(path));
    EXPECT_FALSE(mem->isModified());
    // now it is in use by us
    EXPECT_EQ(openKelmotDb(path.c_str(), false), nullptr);
    EXPECT_EQ(getLastKelmotDbError(), 2);
    mem->release();
    ODB* again = openKelmotDb(path.c_str(), true);
    ASSERT_TRUE(again);
    EXPECT_EQ(dump(ODBObjectPtr(again->getRoot()).get(), true), before);
    again->release();
}

TEST(Files, InUseByAnotherProcess) {
    REQUIRE_MODEL();
    TempDir tmp;
    std::u16string path = tmp.file("d.qyd");
    ODB* db = createKelmotDb(path.c_str());
    ASSERT_TRUE(db);
    pid_t pid = fork();
    if (pid == 0) {
        // The child reports through its exit status: 10 if the open went through, otherwise the
        // error code. _exit ends it at once, without running the test program's exit handlers or
        // flushing its copied output buffers a second time.
        ODB* other = openKelmotDb(path.c_str(), false);
        _exit(other ? 10 : getLastKelmotDbError());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // nor is it replaced by a new database while in use
    EXPECT_EQ(createKelmotDb(path.c_str()), nullptr);
    EXPECT_EQ(getLastKelmotDbError(), 2);
    // The two refused attempts must leave db working: it still takes changes, saves them, and
    // gives the file up on release so that the next open succeeds.
    SmallModel m(db);
    EXPECT_TRUE(db->write());
    db->release();
    ODB* now = openKelmotDb(path.c_str(), false);
    EXPECT_TRUE(now);
    if (now) now->release();
}

TEST(Files, AReadOnlyOpenTakesWriteAccessInPlaceOnlyWhileNobodyElseHoldsTheFile) {
    REQUIRE_MODEL();
    TempDir tmp;
    std::u16string path = tmp.file("w.qyd");
    {
        ODB* db = createKelmotDb(path.c_str());
        ASSERT_TRUE(db);
        // m is destroyed at the end of the block, after db->release(), so its handles outlive the
        // database, which handles allow.
        SmallModel m(db);
        ASSERT_TRUE(db->write());
        db->release();
    }
    ODB* db = openKelmotDb(path.c_str(), true);
    ASSERT_TRUE(db);
    const std::string before = dump(ODBObjectPtr(db->getRoot()).get(), true);
    // Another reader holds the file: write access is refused and the reader's hold is kept, so
    // no writer gets in afterwards either.
    ODB* reader = openKelmotDb(path.c_str(), true);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(db->takeWriteAccess());
    EXPECT_TRUE(db->isReadOnly());
    reader->release();
    EXPECT_EQ(openKelmotDb(path.c_str(), false), nullptr);
    EXPECT_EQ(getLastKelmotDbError(), 2);
    // Alone, it becomes writable with the objects as read, and its writes reach the file.
    ASSERT_TRUE(db->takeWriteAccess());
    EXPECT_FALSE(db->isReadOnly());
    EXPECT_TRUE(db->canWrite());
    EXPECT_EQ(dump(ODBObjectPtr(db->getRoot()).get(), true), before);
    EXPECT_EQ(openKelmotDb(path.c_str(), true), nullptr);
    db->getRoot()->appendDiagLayerContainers()->setShortName(u"Added");
    db->commit(true);
    ASSERT_TRUE(db->write());
    const std::string after = dump(ODBObjectPtr(db->getRoot()).get(), true);
    db->release();
    ODB* again = openKelmotDb(path.c_str(), true);
    ASSERT_TRUE(again);
    EXPECT_EQ(dump(ODBObjectPtr(again->getRoot()).get(), true), after);
    again->release();
}

TEST(Files, DamagedAndForeignFilesGiveError1AndStayUntouched) {
    REQUIRE_MODEL();
    TempDir tmp;
    std::u16string good = tmp.file("good.qyd");
    ODB* db = createKelmotDb(good.c_str());
    buildRich(db);
    ASSERT_TRUE(db->write());
    db->release();
    std::string content;
    {
        std::ifstream in(u8(good), std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The scrambled case relies on a file longer than 4096 bytes: otherwise the flipping loop
    // would change nothing and the copy would be a valid database.
    ASSERT_GT(content.size(), 4096u);

    struct Case { const char* name; std::string bytes; };
    std::string flipped = content;
    // Every 97th byte from offset 4096 on is inverted (4096, 4193, 4290 and so on). The bytes
    // before that stay intact, and with them SQLite's 100-byte file header, so the damage cannot
    // be recognised from the header alone.
    for (size_t i = 4096; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(~flipped[i]);
    // SQLite itself takes a zero-byte file for a new empty database, so the empty case needs a
    // check beyond opening the file. The header case stops right after SQLite's 100-byte header.
    const Case cases[] = {
        {"truncated", content.substr(0, content.size() / 2)},
        {"header only", content.substr(0, 100)},
        {"garbage", std::string(8192, '\x5a')},
        {"text file", "<?xml version=\"1.0\"?><ODX/>"},
        {"empty", ""},
        {"scrambled pages", flipped},
    };
    for (const Case& c : cases) {
        std::u16string p = tmp.file(c.name);
        { std::ofstream out(u8(p), std::ios::binary); out << c.bytes; }
        EXPECT_EQ(openKelmotDb(p.c_str(), false), nullptr) << c.name;
        EXPECT_EQ(getLastKelmotDbError(), 1) << c.name;
        std::ifstream in(u8(p), std::ios::binary);
        // Reading the file back catches an open that creates tables, repairs pages or otherwise
        // writes before it has accepted the file.
        std::string after(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(after, c.bytes) << c.name << " changed on disk";
    }
    // an SQLite file of another schema
    std::u16string other = tmp.file("other.db");
    sqlite3* s = nullptr;
    sqlite3_open(u8(other).c_str(), &s);
    // This file is sound SQLite, so it must be turned down for its tables, with the same code 1 as
    // a damaged one; a path with no file gives 3 instead.
    sqlite3_exec(s, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(s);
    EXPECT_EQ(openKelmotDb(other.c_str(), false), nullptr);
    EXPECT_EQ(getLastKelmotDbError(), 1);
    EXPECT_EQ(openKelmotDb(tmp.file("missing.qyd").c_str(), false), nullptr);
    EXPECT_EQ(getLastKelmotDbError(), 3);
}

TEST(Files, ReadOnlyOpenOfWriteProtectedFile) {
    REQUIRE_MODEL();
    TempDir tmp;
    std::u16string path = tmp.file("ro.qyd");
    ODB* db = createKelmotDb(path.c_str());
    buildRich(db);
    ASSERT_TRUE(db->write());
    db->release();
    chmod(u8(path).c_str(), 0444);
    // Without write permission on the directory, no journal or other helper file can be created
    // beside the database either, so reading has to work without one. Root is not bound by these
    // permissions.
    chmod(tmp.dir.c_str(), 0555);

    // a write-protected file opens read-only (root is not stopped by the protection: ask for it)
    ODB* ro = openKelmotDb(path.c_str(), geteuid() == 0);
    ASSERT_TRUE(ro) << getLastKelmotDbError();
    EXPECT_TRUE(ro->isReadOnly());
    EXPECT_FALSE(ro->canWrite());
    OmxKelmotDbPtr root = ro->getRoot();
    const std::string before = dump(root.get(), true);
    ODBObjectPtr cont(getItem(root.get(), holderOf(root.get(), kContainer), 0));
    EXPECT_FALSE(createObject(cont.get(), holderOf(cont.get(), kBaseVariant), kBaseVariant));
    cont->setShortName(u"X");
    EXPECT_FALSE(removeObject(getItem(cont.get(), holderOf(cont.get(), kBaseVariant), 0)));
    EXPECT_EQ(dump(root.get(), true), before);
    EXPECT_EQ(u8(ro->getLastError()), "Database is read-only");
    EXPECT_FALSE(ro->isModified());
    EXPECT_FALSE(ro->write());
    // two readers may share the file
    ODB* ro2 = openKelmotDb(path.c_str(), true);
    EXPECT_TRUE(ro2);
    if (ro2) ro2->release();
    ro->release();
    // Entries of a directory can be removed only while it is writable, so the permission is
    // restored before tmp goes out of scope.
    chmod(tmp.dir.c_str(), 0755);
}

TEST(Files, FailedWriteKeepsThePreviousFile) {
    REQUIRE_MODEL();
    TempDir tmp;
    std::u16string path = tmp.file("keep.qyd");
    ODB* db = createKelmotDb(path.c_str());
    buildRich(db);
    ASSERT_TRUE(db->write());
    // The parent directory does not exist, so the write fails. db must then keep its old path and
    // stay able to write there, and the directory must not be created as a side effect.
    std::u16string blocked = u16((tmp.dir / "missing" / "x.qyd").string());
    EXPECT_FALSE(db->write(blocked.c_str()));
    EXPECT_EQ(u8(db->getFilePath()), u8(path));
    EXPECT_FALSE(std::filesystem::exists(tmp.dir / "missing"));
    // the database still writes to its own file
    add(ODBObjectPtr(db->getRoot()).get(), kContainer, u"MORE");
    // The test calls no commit() between add() and write(), and the addition must still be stored:
    // the reopened root has two containers, the one from buildRich and MORE.
    EXPECT_TRUE(db->write());
    db->release();
    ODB* again = openKelmotDb(path.c_str(), false);
    ASSERT_TRUE(again);
    OmxKelmotDbPtr root = again->getRoot();
    EXPECT_EQ(getItemCount(root.get(), holderOf(root.get(), kContainer)), 2u);
    again->release();
}

TEST(Files, SeveralDatabasesAtOnceAndCloseWithSave) {
    REQUIRE_MODEL();
    TempDir tmp;
    std::u16string path = tmp.file("e.qyd");
    ODB* a = createKelmotDb(path.c_str());
    ODB* b = createKelmotDb(nullptr);
    SmallModel ma(a), mb(b);
    EXPECT_EQ(ma.bv->getDatabase(), a);
    EXPECT_EQ(mb.bv->getDatabase(), b);
    // close(true) is the only save in this test, so the container found after reopening got into
    // the file through it. Both models are built before that, and each object must report its own
    // database.
    EXPECT_TRUE(a->close(true));
    // handles that outlive their database stay usable for reading
    EXPECT_EQ(ma.bv->getDatabase(), nullptr);
    EXPECT_EQ(u8(ma.bv->getShortName()), "BV");
    a->release();
    b->release();
    ODB* again = openKelmotDb(path.c_str(), false);
    ASSERT_TRUE(again);
    OmxKelmotDbPtr root = again->getRoot();
    EXPECT_EQ(getItemCount(root.get(), holderOf(root.get(), kContainer)), 1u);
    again->release();
}

}  // namespace

#include "platform/orvadb/internal.h"

namespace {

// The stored text has four parts split by colons: scheme, number of rounds, salt in hex and hash
// in hex. Keeping rounds and salt beside the hash lets verifyPassword repeat the calculation with
// the same inputs.
TEST(Files, PasswordIsStoredAsSaltedHashOnly) {
    // PBKDF2-HMAC-SHA256 known answer (RFC 7914: "passwd", "salt", 1 round)
    EXPECT_TRUE(orvadb::verifyPassword(
        "pbkdf2-sha256:1:73616c74:55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", u"passwd"));
    EXPECT_FALSE(orvadb::verifyPassword(
        "pbkdf2-sha256:1:73616c74:55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", u"Passwd"));
    EXPECT_NE(orvadb::hashPassword(u"x"), orvadb::hashPassword(u"x"));   // salted

    TempDir tmp;
    std::u16string path = tmp.file("pw.qyd");
    ODB* db = createKelmotDb(path.c_str());
    EXPECT_FALSE(db->hasPassword());
    // With no password set, the empty string passes the check; once one is set, the empty string
    // is refused.
    EXPECT_TRUE(db->checkPassword(u""));
    ASSERT_TRUE(db->setPassword(u"Geheim\u00e4123"));
    EXPECT_TRUE(db->isModified());
    ASSERT_TRUE(db->write());
    db->release();
    std::ifstream in(u8(path), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes.find("Geheim"), std::string::npos);

    ODB* again = openKelmotDb(path.c_str(), false);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->hasPassword());
    EXPECT_TRUE(again->checkPassword(u"Geheim\u00e4123"));
    EXPECT_FALSE(again->checkPassword(u"geheim\u00e4123"));
    EXPECT_FALSE(again->checkPassword(u""));
    // An empty string takes the password away instead of storing a hash of the empty text, so
    // hasPassword() is false after the reopen.
    ASSERT_TRUE(again->setPassword(u""));   // removed with the next write
    ASSERT_TRUE(again->write());
    again->release();
    ODB* third = openKelmotDb(path.c_str(), true);
    ASSERT_TRUE(third);
    EXPECT_FALSE(third->hasPassword());
    EXPECT_FALSE(third->setPassword(u"x"));   // read-only
    third->release();
}

}  // namespace
