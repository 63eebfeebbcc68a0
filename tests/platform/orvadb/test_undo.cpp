// Events, undo and redo, change states.
#include "support.h"

#include "platform/orvadb/history.h"

#include <algorithm>
#include <chrono>
#include <functional>

using namespace odbtest;

namespace {

struct Recorder : OdbEventCallback {
    std::vector<std::string> log;
    void add(const char* what, ODBObject* o) { log.push_back(std::string(what) + " " + u8(o->getShortName())); }
    void objectChanged(ODBObject* o) override { add("changed", o); }
    void objectDeleted(ODBObject* o) override { add("deleted", o); }
    void objectMoved(ODBObject* o) override { add("moved", o); }
    void objectInserted(ODBObject* o) override { add("inserted", o); }
    void objectRelabelled(ODBObject* o) override { add("relabelled", o); }
    void message(int kind, const MString& t) override { log.push_back("message " + std::to_string(kind) + " " + u8(t)); }
};

struct Undo : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    Recorder rec;
    void SetUp() override {
        db->commit(true);
        db->setEventCallback(&rec);
    }
    void TearDown() override { db->release(); }
};

TEST_F(Undo, EveryChangeRaisesItsEventBeforeReturning) {
    REQUIRE_MODEL();
    ODBObjectPtr req = add(m.bv.get(), kRequest, u"RQ");
    ODBObjectPtr a = add(req.get(), kParam, u"A");
    ODBObjectPtr b = add(req.get(), kParam, u"B");
    rec.log.clear();
    const MemberMeta* sem = scalar(a.get(), "SEMANTIC");
    ASSERT_TRUE(sem);
    setText(a.get(), sem, u"DATA");
    a->setShortName(u"A2");
    moveItem(req.get(), a->getOwnerMember(), 0, 1);
    removeObject(b.get());
    ODBObjectPtr c = add(req.get(), kParam);
    db->postMessage(6, u"hello");
    std::vector<std::string> expect{"changed A", "relabelled A2", "moved A2", "deleted B", "inserted ",
                                    "message 6 hello"};
    EXPECT_EQ(rec.log, expect);
    // an object reports its references as messages
    rec.log.clear();
    ODBObjectPtr pr = addParentRef(m.ev.get(), m.bv.get());
    rec.log.clear();
    pr->report();
    ASSERT_EQ(rec.log.size(), 1u);
    EXPECT_EQ(rec.log[0].substr(0, 10), "message 1 ");
    EXPECT_NE(rec.log[0].find("<BaseVariant::BV>"), std::string::npos) << rec.log[0];
    // setting the same value again is no change
    rec.log.clear();
    setText(a.get(), sem, u"DATA");
    EXPECT_TRUE(rec.log.empty());
}

TEST_F(Undo, MixedStepsRestoreExactlyWithEvents) {
    REQUIRE_MODEL();
    ODBObjectPtr req = add(m.bv.get(), kRequest, u"RQ");
    ODBObjectPtr a = add(req.get(), kParam, u"A");
    ODBObjectPtr b = add(req.get(), kParam, u"B");
    ODBObjectPtr c = add(req.get(), kParam, u"C");
    db->commit(true);
    const std::string s0 = dump(m.root.get(), true);
    const uint32_t steps = db->getUndoCount();

    // one step of attribute changes, an insert, a removal, a move and foreign content
    fillScalars(a.get(), true);
    ODBObjectPtr d = add(req.get(), kParam, u"D", 0);
    fillScalars(d.get());
    ASSERT_TRUE(removeObject(b.get()));
    ASSERT_TRUE(moveItem(req.get(), a->getOwnerMember(), 1, 2));
    addForeign(c.get(), {1, ForeignKind::Element, "<UNKNOWN/>"});
    c->setShortName(u"C2");
    EXPECT_TRUE(db->hasPendingChanges());
    db->commit(true);
    EXPECT_FALSE(db->hasPendingChanges());
    EXPECT_EQ(db->getUndoCount(), steps + 1);
    // a second step
    ODBObjectPtr e = add(req.get(), kParam, u"E");
    db->commit(true);
    const std::string s2 = dump(m.root.get(), true);

    rec.log.clear();
    EXPECT_EQ(u8(db->undo()), std::to_string(req->getId()));   // insert of E undone: its owner
    EXPECT_EQ(rec.log, (std::vector<std::string>{"relabelled ", "deleted "}));   // named after insertion
    const std::string s1 = dump(m.root.get(), true);
    rec.log.clear();
    MString concerned = db->undo();
    EXPECT_FALSE(concerned.empty());
    EXPECT_EQ(dump(m.root.get(), true), s0);
    EXPECT_FALSE(rec.log.empty());
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "inserted B"), rec.log.end());
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "deleted "), rec.log.end());   // D, nameless again before its insert is undone
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "relabelled C"), rec.log.end());
    EXPECT_EQ(db->getRedoCount(), 2u);

    EXPECT_FALSE(db->redo().empty());
    EXPECT_EQ(dump(m.root.get(), true), s1);
    EXPECT_FALSE(db->redo().empty());
    EXPECT_EQ(dump(m.root.get(), true), s2);
    EXPECT_TRUE(db->redo().empty());

    // a new change drops the redo steps
    db->undo();
    a->setShortName(u"Z");
    EXPECT_EQ(db->getRedoCount(), 0u);
}

TEST_F(Undo, UncommittedChangesAreUndoneAsOneStep) {
    REQUIRE_MODEL();
    const std::string s0 = dump(m.root.get(), true);
    const uint32_t steps = db->getUndoCount();
    add(m.bv.get(), kDiagService, u"S1");
    add(m.bv.get(), kDiagService, u"S2");
    EXPECT_EQ(db->getUndoCount(), steps + 1);
    db->undo();
    EXPECT_EQ(dump(m.root.get(), true), s0);
}

// A service's responses are reordered by moving their references: one step each, the
// service's change raised, and the same index answered at either end.
TEST_F(Undo, ReferenceListMovesAreOneStepEach) {
    REQUIRE_MODEL();
    OmxDiagServicePtr svc(add(m.bv.get(), kDiagService, u"S"));
    ASSERT_TRUE(svc);
    std::vector<ODBObjectPtr> rs;
    for (const char16_t* n : {u"R0", u"R1", u"R2"}) {
        rs.push_back(add(m.bv.get(), 56, n));
        setId(rs.back().get(), (u"ID." + std::u16string(n)).c_str());
        ASSERT_TRUE(svc->addPosResponseRefs(rs.back().get()));
    }
    db->commit(true);
    auto order = [&] {
        std::string s;
        for (uint32_t i = 0; i < svc->getPosResponseRefsCount(); ++i) s += u8(svc->getPosResponseRefsTarget(i)->getShortName());
        return s;
    };
    const uint32_t steps = db->getUndoCount();
    rec.log.clear();
    EXPECT_EQ(svc->movePosResponseRefsDown(0), 1);
    EXPECT_EQ(order(), "R1R0R2");
    EXPECT_EQ(rec.log, std::vector<std::string>{"changed S"});
    db->commit(true);
    EXPECT_EQ(svc->movePosResponseRefsUp(2), 1);
    EXPECT_EQ(order(), "R1R2R0");
    db->commit(true);
    EXPECT_EQ(db->getUndoCount(), steps + 2);

    struct End { int (OmxDiagService::*move)(uint32_t); uint32_t at; int answer; };
    for (End e : {End{&OmxDiagService::movePosResponseRefsUp, 0, 0}, End{&OmxDiagService::movePosResponseRefsDown, 2, 2},
                  End{&OmxDiagService::movePosResponseRefsDown, 3, -1}, End{&OmxDiagService::moveNegResponseRefsUp, 0, -1}}) {
        rec.log.clear();
        EXPECT_EQ(((*svc).*e.move)(e.at), e.answer) << e.at;
        EXPECT_TRUE(rec.log.empty());
    }
    EXPECT_EQ(order(), "R1R2R0");
    EXPECT_EQ(db->getUndoCount(), steps + 2);

    db->undo();
    EXPECT_EQ(order(), "R1R0R2");
    db->undo();
    EXPECT_EQ(order(), "R0R1R2");
    db->redo();
    EXPECT_EQ(order(), "R1R0R2");
    EXPECT_EQ(svc->getPosResponseRefsTarget(1), rs[0]);
}

TEST_F(Undo, RecordingOffKeepsNoStepsAndTransactionsGroup) {
    REQUIRE_MODEL();
    db->setUndoRecording(false);
    add(m.bv.get(), kDiagService, u"S1");
    db->commit(true);
    EXPECT_EQ(db->getUndoCount(), 0u);
    EXPECT_TRUE(db->undo().empty());
    db->setUndoRecording(true);

    db->beginTransaction();
    add(m.bv.get(), kDiagService, u"S2");
    db->commit(true);   // inside a transaction: the step stays open
    add(m.bv.get(), kDiagService, u"S3");
    db->endTransaction();
    EXPECT_EQ(db->getUndoCount(), 1u);
    db->undo();
    EXPECT_FALSE(findItem(m.bv.get(), holderOf(m.bv.get(), kDiagService), u"S2"));
    EXPECT_TRUE(findItem(m.bv.get(), holderOf(m.bv.get(), kDiagService), u"S1"));
}

TEST_F(Undo, AClearedHistoryKeepsTheContentAndTakesNothingBack) {
    REQUIRE_MODEL();
    add(m.bv.get(), kDiagService, u"S1");
    db->commit(true);
    add(m.bv.get(), kDiagService, u"S2");
    db->commit(true);
    db->undo();
    add(m.bv.get(), kDiagService, u"S3");   // pending
    const std::string s0 = dump(m.root.get(), true);
    orvadb::clearUndoHistory(db);
    EXPECT_EQ(db->getUndoCount(), 0u);
    EXPECT_EQ(db->getRedoCount(), 0u);
    EXPECT_FALSE(db->hasPendingChanges());
    EXPECT_TRUE(db->undo().empty());
    EXPECT_EQ(dump(m.root.get(), true), s0);
    // Later changes are steps as before.
    add(m.bv.get(), kDiagService, u"S4");
    db->commit(true);
    db->undo();
    EXPECT_EQ(dump(m.root.get(), true), s0);
}

TEST_F(Undo, DiscardedChangesGoWithoutAStepAndRaiseTheirEvents) {
    REQUIRE_MODEL();
    ODBObjectPtr s1 = add(m.bv.get(), kDiagService, u"S1");
    db->commit(true);
    db->undo();
    db->redo();
    const std::string before = dump(m.root.get(), true);
    const uint32_t steps = db->getUndoCount();
    // A half-made change: an insert, a rename, a removal.
    add(m.bv.get(), kDiagService, u"S2");
    s1->setShortName(u"S1X");
    ASSERT_TRUE(removeObject(s1.get()));
    rec.log.clear();
    orvadb::discardPendingChanges(db);
    EXPECT_EQ(dump(m.root.get(), true), before);
    EXPECT_EQ(db->getUndoCount(), steps);
    EXPECT_EQ(db->getRedoCount(), 0u);
    EXPECT_FALSE(db->hasPendingChanges());
    // Newest first, as an undo raises them: S2 was made, then named.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"inserted S1X", "relabelled S1", "relabelled ", "deleted "}));
    // The step before is still the one to undo; nothing pending: nothing to discard.
    orvadb::discardPendingChanges(db);
    EXPECT_EQ(dump(m.root.get(), true), before);
    db->undo();
    EXPECT_FALSE(findItem(m.bv.get(), holderOf(m.bv.get(), kDiagService), u"S1"));
}

// A dialog that keeps one step open (a transaction): a failed operation in it takes back what it
// did since the last commit, the author's input before stays, and the step closes with that input.
TEST_F(Undo, InsideATransactionADiscardGoesBackToTheLastCommitOnly) {
    REQUIRE_MODEL();
    const struct {
        const char* what;
        bool commitInput;
        const char* kept;   // the base variant's name after the discard
    } cases[] = {
        {"input committed", true, "TYPED"},
        {"no commit in the transaction", false, "BV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = dump(m.root.get(), true);
        const uint32_t steps = db->getUndoCount();
        db->beginTransaction();
        m.bv->setShortName(u"TYPED");
        if (c.commitInput) db->commit(true);
        const std::string typed = dump(m.root.get(), true);
        add(m.bv.get(), kDiagService, u"S2");
        m.ev->setShortName(u"EV2");
        rec.log.clear();
        orvadb::discardPendingChanges(db);
        EXPECT_EQ(u8(m.bv->getShortName()), c.kept);
        EXPECT_EQ(u8(m.ev->getShortName()), "EV");
        EXPECT_FALSE(findItem(m.bv.get(), holderOf(m.bv.get(), kDiagService), u"S2"));
        EXPECT_EQ(rec.log.front(), "relabelled EV") << "newest first";
        // Nothing since the commit: a second discard takes nothing.
        orvadb::discardPendingChanges(db);
        EXPECT_EQ(u8(m.bv->getShortName()), c.kept);
        if (c.commitInput) EXPECT_EQ(dump(m.root.get(), true), typed);
        // Changes after the discard join the open step; it closes as one.
        m.ev->setShortName(u"EV3");
        db->endTransaction();
        EXPECT_EQ(db->getUndoCount(), steps + 1);
        db->undo();
        EXPECT_EQ(dump(m.root.get(), true), before);
        db->redo();
        EXPECT_EQ(u8(m.bv->getShortName()), c.kept);
        EXPECT_EQ(u8(m.ev->getShortName()), "EV3");
        db->undo();
    }
    // Outside a transaction the commit closed the input as a step: the discard has nothing.
    m.bv->setShortName(u"CLOSED");
    db->commit(true);
    orvadb::discardPendingChanges(db);
    EXPECT_EQ(u8(m.bv->getShortName()), "CLOSED");
}

// A cancelled edit: its steps, committed or open, are taken back with their events and leave
// nothing to redo; the steps before it and a redo that no change cleared stay.
TEST_F(Undo, DiscardedStepsAreLeftNeitherToUndoNorToRedo) {
    REQUIRE_MODEL();
    ODBObjectPtr s1 = add(m.bv.get(), kDiagService, u"S1");
    db->commit(true);
    const std::string before = dump(m.root.get(), true);
    const uint32_t mark = db->getUndoCount();
    add(m.bv.get(), kDiagService, u"S2");
    db->commit(true);
    s1->setShortName(u"S1b");   // open
    rec.log.clear();
    EXPECT_EQ(orvadb::discardStepsAfter(db, mark), 2u);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"relabelled S1", "relabelled ", "deleted "}));   // S2 loses its name, then goes
    EXPECT_EQ(dump(m.root.get(), true), before);
    EXPECT_EQ(db->getUndoCount(), mark);
    EXPECT_EQ(db->getRedoCount(), 0u);
    EXPECT_FALSE(db->hasPendingChanges());
    EXPECT_TRUE(db->redo().empty());

    // Nothing after the mark: nothing happens, the redo stays.
    db->undo();
    EXPECT_EQ(orvadb::discardStepsAfter(db, db->getUndoCount()), 0u);
    EXPECT_EQ(db->getRedoCount(), 1u);
    db->redo();
    EXPECT_EQ(dump(m.root.get(), true), before);

    // A full history: the open step goes without pushing out the oldest one.
    for (int i = 0; db->getUndoCount() < 1000; ++i) {
        s1->setShortName(i % 2 ? u"S1" : u"S1c");
        db->commit(true);
    }
    const std::string full = dump(m.root.get(), true);
    s1->setShortName(u"typed");
    EXPECT_EQ(orvadb::discardStepsAfter(db, 1000), 1u);
    EXPECT_EQ(dump(m.root.get(), true), full);
    EXPECT_EQ(db->getUndoCount(), 1000u);
}

// A cancelled command goes back to its mark: its steps are taken back and forgotten, the redo
// steps of the mark are given back, also when the command filled a full history.
TEST_F(Undo, AHistoryMarkGivesBackTheUndoAndRedoStepsAsTheyWere) {
    REQUIRE_MODEL();
    ODBObjectPtr s1 = add(m.bv.get(), kDiagService, u"S1");
    db->commit(true);
    s1->setShortName(u"S1b");
    db->commit(true);
    db->undo();
    const std::string before = dump(m.root.get(), true);
    const uint32_t undo = db->getUndoCount();
    {
        orvadb::HistoryMark mark(db);
        EXPECT_FALSE(mark.hasStepsAfter());
        add(m.bv.get(), kDiagService, u"S2");
        db->commit(true);
        s1->setShortName(u"S1c");   // open
        EXPECT_TRUE(mark.hasStepsAfter());
        EXPECT_EQ(db->getRedoCount(), 0u);
        EXPECT_EQ(mark.goBack(), 2u);
    }
    EXPECT_EQ(dump(m.root.get(), true), before);
    EXPECT_EQ(db->getUndoCount(), undo);
    ASSERT_EQ(db->getRedoCount(), 1u);
    db->redo();
    EXPECT_EQ(u8(s1->getShortName()), "S1b");

    // A full history keeps its count while the command adds steps: the order finds them.
    while (db->getUndoCount() < 1000) {
        s1->setShortName(db->getUndoCount() % 2 ? u"S1" : u"S1b");
        db->commit(true);
    }
    const std::string full = dump(m.root.get(), true);
    orvadb::HistoryMark mark(db);
    for (const char16_t* n : {u"S3", u"S4"}) {
        add(m.bv.get(), kDiagService, n);
        db->commit(true);
    }
    EXPECT_EQ(db->getUndoCount(), 1000u);
    EXPECT_EQ(mark.goBack(), 2u);
    EXPECT_EQ(dump(m.root.get(), true), full);
    EXPECT_EQ(db->getRedoCount(), 0u);
}

TEST_F(Undo, DetachedTreesAreBuiltSilently) {
    REQUIRE_MODEL();
    rec.log.clear();
    ODBObjectPtr cont = createDetached(db, kContainer);
    cont->setShortName(u"NEW");
    ODBObjectPtr layer = add(cont.get(), kBaseVariant, u"L");
    EXPECT_TRUE(rec.log.empty());
    EXPECT_FALSE(db->hasPendingChanges());
    ASSERT_TRUE(insertObject(m.root.get(), holderOf(m.root.get(), kContainer), cont.get()));
    EXPECT_EQ(rec.log, std::vector<std::string>{"inserted NEW"});
    EXPECT_EQ(u8(layer->getPath()), "<DiagLayerContainer::NEW><BaseVariant::L>");
    db->undo();
    EXPECT_FALSE(cont->getParent());
}

TEST_F(Undo, ChangeStates) {
    REQUIRE_MODEL();
    TempDir tmp;
    ODB* f = createKelmotDb(tmp.file("s.qyd").c_str());
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->hasPendingChanges());
    EXPECT_FALSE(f->isModified());
    SmallModel fm(f);
    EXPECT_TRUE(f->hasPendingChanges());
    EXPECT_TRUE(f->isModified());
    f->commit(true);
    EXPECT_FALSE(f->hasPendingChanges());
    EXPECT_TRUE(f->isModified());
    ASSERT_TRUE(f->write());
    EXPECT_FALSE(f->isModified());
    f->undo();
    EXPECT_TRUE(f->isModified());
    EXPECT_FALSE(f->hasPendingChanges());
    f->markModified();
    f->release();
}

// Modified says whether the model differs from what its file holds: undo and redo back to the
// written state clear it, a step made after undoing past that state does not (the written step is
// gone for good), and a change the history does not hold keeps it until the next write.
TEST_F(Undo, ModifiedSaysWhetherTheModelDiffersFromItsFile) {
    REQUIRE_MODEL();
    TempDir tmp;
    ODB* f = createKelmotDb(tmp.file("m.qyd").c_str());
    ASSERT_TRUE(f);
    SmallModel fm(f);
    f->commit(true);
    auto rename = [&](const char16_t* name) {
        fm.bv->setShortName(name);
        f->commit(true);
    };
    rename(u"ONE");
    ASSERT_TRUE(f->write());
    ASSERT_FALSE(f->isModified());

    rename(u"TWO");
    EXPECT_TRUE(f->isModified());
    f->undo();
    EXPECT_FALSE(f->isModified()) << "undone back to the written state";
    f->redo();
    EXPECT_TRUE(f->isModified());
    f->undo();
    f->undo();
    EXPECT_TRUE(f->isModified()) << "undone past it";
    f->redo();
    EXPECT_FALSE(f->isModified()) << "redone back to it";

    // Undone past the written state, then another step: as many steps, other content.
    f->undo();
    rename(u"THREE");
    EXPECT_TRUE(f->isModified());
    EXPECT_EQ(u8(fm.bv->getShortName()), "THREE");
    f->undo();
    EXPECT_TRUE(f->isModified());
    ASSERT_TRUE(f->write());
    EXPECT_FALSE(f->isModified());

    // Changes the history does not hold: the password, a change made while recording is off.
    const struct {
        const char* what;
        std::function<void()> change;
    } offHistory[] = {
        {"password", [&] { f->setPassword(u"secret"); }},
        {"unrecorded", [&] {
             f->setUndoRecording(false);
             fm.bv->setShortName(u"QUIET");
             f->setUndoRecording(true);
         }},
        {"history forgotten", [&] {
             fm.bv->setShortName(u"FORGOTTEN");
             orvadb::clearUndoHistory(f);
         }},
    };
    for (const auto& c : offHistory) {
        SCOPED_TRACE(c.what);
        rename(u"BEFORE");
        ASSERT_TRUE(f->write());
        const uint32_t written = f->getUndoCount();
        c.change();
        f->commit(true);
        EXPECT_TRUE(f->isModified());
        while (f->getUndoCount() > written) f->undo();
        EXPECT_TRUE(f->isModified()) << "no undo takes it back";
        ASSERT_TRUE(f->write());
        EXPECT_FALSE(f->isModified());
    }
    f->release();
}

// A write while a step is still open (an autosave while a dialog keeps its changes in one
// transaction) holds that step as far as it went: the step closed as it was gives the file's
// content, the step undone, taken back or changed further after the write does not.
TEST_F(Undo, AWriteWithTheStepOpenHoldsThatStepAsFarAsItWent) {
    REQUIRE_MODEL();
    const struct {
        const char* what;
        std::function<void(ODB*, SmallModel&)> afterWrite;   // still in the transaction
        bool closed, undone, redone;   // isModified once the transaction ends, after Undo, after Redo
    } cases[] = {
        {"closed as written", [](ODB*, SmallModel&) {}, false, true, false},
        {"changed further", [](ODB*, SmallModel& fm) { fm.bv->setShortName(u"THREE"); }, true, true, true},
        {"a change taken back and another made",
         [](ODB* f, SmallModel& fm) {
             fm.bv->setShortName(u"GONE");
             orvadb::discardPendingChanges(f);
             fm.bv->setShortName(u"THREE");
         },
         true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        ODB* f = createKelmotDb(tmp.file("w.qyd").c_str());
        ASSERT_TRUE(f);
        SmallModel fm(f);
        fm.bv->setShortName(u"ONE");
        f->commit(true);
        ASSERT_TRUE(f->write());
        f->beginTransaction();
        fm.bv->setShortName(u"TWO");
        f->commit(true);   // the transaction keeps the step open
        ASSERT_TRUE(f->hasPendingChanges());
        ASSERT_TRUE(f->write());
        EXPECT_FALSE(f->isModified());
        c.afterWrite(f, fm);
        f->endTransaction();
        EXPECT_EQ(f->isModified(), c.closed);
        f->undo();
        EXPECT_EQ(f->isModified(), c.undone);
        f->redo();
        EXPECT_EQ(f->isModified(), c.redone);
        f->release();
    }
}

// The consistency state says what the last check found: stamping it is no edit, and any edit,
// undo or redo makes it "unchecked" (-1) again, as for a database never checked.
TEST_F(Undo, TheConsistencyStateIsNoEditAndEveryChangeMakesItUnchecked) {
    REQUIRE_MODEL();
    TempDir tmp;
    ODB* f = createKelmotDb(tmp.file("c.qyd").c_str());
    ASSERT_TRUE(f);
    OmxKelmotDbPtr root = f->getRoot();
    EXPECT_EQ(root->getConsistencyState(), -1);
    SmallModel fm(f);
    f->commit(true);
    ASSERT_TRUE(f->write());
    const uint32_t steps = f->getUndoCount();
    root->setConsistencyState(3);
    root->setJobsArchiveChecksum(u"0");
    root->setOdxVersion(u"2.2.0");
    f->commit(true);
    EXPECT_EQ(f->getUndoCount(), steps);
    EXPECT_FALSE(f->isModified());
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases{
        {"an edit", [&] { fm.ev->setShortName(u"EV2"); f->commit(true); }},
        {"an undo", [&] { f->undo(); }},
        {"a redo", [&] { f->redo(); }},
        {"an edit without recording", [&] { f->setUndoRecording(false); fm.ev->setShortName(u"EV3"); f->setUndoRecording(true); }},
    };
    for (const Case& c : cases) {
        root->setConsistencyState(0);
        c.change();
        EXPECT_EQ(root->getConsistencyState(), -1) << c.what;
    }
    // stored with the next write although nothing else changed
    ASSERT_TRUE(f->write());
    root->setConsistencyState(2);
    ASSERT_TRUE(f->write());
    root = nullptr;
    f->release();
    ODB* again = openKelmotDb(tmp.file("c.qyd").c_str(), true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getRoot()->getConsistencyState(), 2);
    again->release();
}

TEST_F(Undo, LargeStepIsUndoneWhole) {
    REQUIRE_MODEL();
    db->setEventCallback(nullptr);
    ODBObjectPtr req = add(m.bv.get(), kRequest, u"RQ");
    db->commit(true);
    for (int i = 0; i < 10000; ++i) add(req.get(), kParam);
    db->commit(true);
    // Its time is a figure of bench/orvadb.
    db->undo();
    EXPECT_EQ(getItemCount(req.get(), holderOf(req.get(), kParam)), 0u);
}

}  // namespace
