// Lists of several members (services, jobs and references in one DIAG-COMMS): the order of their
// items through edits, undo and redo, copies and the database file.
#include "support.h"

#include "tests/support/testdata.h"

using namespace odbtest;

namespace {

// The diag-comms of a layer in the order they stand: services by name, references by ID-REF.
std::string diagComms(ODBObject* layer) {
    // The two members share one list in the layer. An order refers to them by number: 0 stands for
    // an item of DiagComms, 1 for one of DiagCommRefs.
    const MemberMeta* comms = layer->getClassMeta()->member("DiagComms");
    const MemberMeta* refs = layer->getClassMeta()->member("DiagCommRefs");
    std::vector<uint16_t> order = getListOrder(layer, comms);
    // An empty order means member order, the services first and then the references. It is written
    // out here so that one loop serves both cases: two services and one reference become {0, 0,
    // 1}.
    if (order.empty()) {
        order.assign(getItemCount(layer, comms), 0);
        order.insert(order.end(), getReferenceCount(layer, refs), 1);
    }
    std::string out;
    // An order tells only which member comes next, not which item, so a cursor per member supplies
    // the item. {1, 0, 1, 0} reads reference 0, service 0, reference 1, service 1 and gives "->R1
    // S1 ->R2 S2".
    uint32_t next[2] = {0, 0};
    for (uint16_t k : order) {
        out += out.empty() ? "" : " ";
        out += k == 0 ? u8(getItem(layer, comms, next[0]++)->getShortName())
                      : "->" + u8(getReferenceAt(layer, refs, next[1]++)->getIdRef());
    }
    return out;
}

// Gives the tests a base variant and the two members of its DIAG-COMMS list, looked up once in
// SetUp.
struct ListOrder : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    const MemberMeta* comms = nullptr;
    const MemberMeta* refs = nullptr;
    void SetUp() override {
        comms = m.bv->getClassMeta()->member("DiagComms");
        refs = m.bv->getClassMeta()->member("DiagCommRefs");
        // The tests pass both members on without checking them, so they are skipped when either is
        // missing.
        if (!comms || !refs) GTEST_SKIP() << "no DIAG-COMMS in the model";
    }
    void TearDown() override { db->release(); }
    // The index counts among the references alone, not in the mixed list; -1 appends. The link set
    // here is the ID-REF that diagComms prints after "->".
    void addRef(const char16_t* id, int index = -1) { insertReference(m.bv.get(), refs, index)->setOdxLink(id); }
    // R1 S1 R2 S2, committed
    void mixed() {
        add(m.bv.get(), kDiagService, u"S1");
        add(m.bv.get(), kDiagService, u"S2");
        addRef(u"R1");
        addRef(u"R2");
        // The order can be set only now that the four items exist, because it must account for
        // exactly the items in the list.
        ASSERT_TRUE(setListOrder(m.bv.get(), comms, {1, 0, 1, 0}));
        // Committed so that the mixed list is a step of its own, and undoing a later edit returns
        // to it instead of taking it apart.
        db->commit(true);
        // A failed ASSERT leaves this helper alone; the test that called it goes on.
        ASSERT_EQ(diagComms(m.bv.get()), "->R1 S1 ->R2 S2");
    }
};

}  // namespace

// An order holds one member number per item, so with one service and one reference just {0, 1} and
// {1, 0} fit. {1, 1} leaves out the service, {1} is too short and {1, 0, 0} counts a service too
// many.
TEST_F(ListOrder, AnOrderMustNameEveryItemOnceAndOneInMemberOrderIsNone) {
    add(m.bv.get(), kDiagService, u"S1");
    addRef(u"R1");
    EXPECT_FALSE(setListOrder(m.bv.get(), comms, {1, 1}));
    EXPECT_FALSE(setListOrder(m.bv.get(), comms, {1}));
    EXPECT_FALSE(setListOrder(m.bv.get(), comms, {1, 0, 0}));
    // Requests is a list of one member, so there is no mix to order and the call is refused.
    EXPECT_FALSE(setListOrder(m.bv.get(), m.bv->getClassMeta()->member("Requests"), {0}));
    // The refused calls must not have stored anything.
    EXPECT_TRUE(getListOrder(m.bv.get(), comms).empty());
    EXPECT_TRUE(setListOrder(m.bv.get(), refs, {1, 0}));   // by any member of the list
    EXPECT_EQ(getListOrder(m.bv.get(), comms), (std::vector<uint16_t>{1, 0}));
    // {0, 1} is what an empty order means already, so it is accepted but clears the stored {1, 0}
    // instead of being kept. The dump then has no trace of an order either.
    EXPECT_TRUE(setListOrder(m.bv.get(), comms, {0, 1}));
    EXPECT_TRUE(getListOrder(m.bv.get(), comms).empty());
    EXPECT_EQ(dump(m.bv.get()).find("order"), std::string::npos);
}

// Each edit keeps the mix, is one step with it, and undo and redo give back each state exactly.
TEST_F(ListOrder, EditsKeepTheMixAndUndoRedoGiveItBack) {
    REQUIRE_MODEL();
    mixed();
    // The steps build on one another: each edit starts from the list in the previous step's
    // "after", so a step cannot be moved or dropped without changing the later ones. Moves
    // exchange items within their own member and leave the pattern as it is: taking service 2 to 0
    // in "->R0 ->R2 Sx S2 S3" keeps {1, 1, 0, 0, 0} and gives "->R0 ->R2 S3 Sx S2".
    const struct {
        const char* what;
        std::function<void(ListOrder&)> edit;
        const char* after;
    } steps[] = {
        {"a new service goes after the last service", [](ListOrder& t) { add(t.m.bv.get(), kDiagService, u"S3"); },
         "->R1 S1 ->R2 S2 S3"},
        {"a reference inserted at 0 goes before the first reference", [](ListOrder& t) { t.addRef(u"R0", 0); },
         "->R0 ->R1 S1 ->R2 S2 S3"},
        {"a service inserted at 1 goes before the second service",
         [](ListOrder& t) { add(t.m.bv.get(), kDiagService, u"Sx", 1); }, "->R0 ->R1 S1 ->R2 Sx S2 S3"},
        {"a removed service leaves its place", [](ListOrder& t) { removeObject(getItem(t.m.bv.get(), t.comms, 0)); },
         "->R0 ->R1 ->R2 Sx S2 S3"},
        {"a removed reference leaves its place", [](ListOrder& t) { removeReferenceAt(t.m.bv.get(), t.refs, 1); },
         "->R0 ->R2 Sx S2 S3"},
        {"a moved service takes the place of the one it passes",
         [](ListOrder& t) { moveItem(t.m.bv.get(), t.comms, 2, 0); }, "->R0 ->R2 S3 Sx S2"},
        {"a moved reference likewise", [](ListOrder& t) { moveReference(t.m.bv.get(), t.refs, 1, 0); },
         "->R2 ->R0 S3 Sx S2"},
        {"the list in member order again keeps no order",
         [](ListOrder& t) { removeReferenceAt(t.m.bv.get(), t.refs, 1); removeReferenceAt(t.m.bv.get(), t.refs, 0); },
         "S3 Sx S2"},
        {"and a reference added then stands last", [](ListOrder& t) { t.addRef(u"R9"); }, "S3 Sx S2 ->R9"},
    };
    // Starts with the state before the first edit, so states[i] is what step i finds and states[i
    // + 1] what it leaves.
    std::vector<std::string> states{dump(m.root.get(), true)};
    for (const auto& s : steps) {
        s.edit(*this);
        // One commit per step, which makes an edit and its change of the order a single undo step,
        // even where the edit removes two references.
        db->commit(true);
        EXPECT_EQ(diagComms(m.bv.get()), s.after) << s.what;
        states.push_back(dump(m.root.get(), true));
    }
    // The decrement in the condition makes i run from the last step down to 0. Undoing steps[i]
    // must give back states[i].
    for (size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(db->canUndo());
        db->undo();
        EXPECT_EQ(dump(m.root.get(), true), states[i]) << "undo of: " << steps[i].what;
    }
    EXPECT_EQ(diagComms(m.bv.get()), "->R1 S1 ->R2 S2");
    // Redo goes forward from states[0], so states[i] is reached by redoing steps[i - 1].
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(db->canRedo());
        db->redo();
        EXPECT_EQ(dump(m.root.get(), true), states[i]) << "redo of: " << steps[i - 1].what;
    }
}

// Undo and redo of an edit of such a list name the object concerned as for any list.
TEST_F(ListOrder, UndoAndRedoNameTheObjectConcerned) {
    REQUIRE_MODEL();
    mixed();
    ODBObjectPtr s3 = add(m.bv.get(), kDiagService, u"S3");
    db->commit(true);
    // Undoing the addition takes the service away, so the layer that held it is named; redoing it
    // names the service that is back. For the removal below it is the other way round.
    EXPECT_EQ(u8(db->undo()), std::to_string(m.bv->getId()));
    EXPECT_EQ(u8(db->redo()), std::to_string(s3->getId()));
    removeObject(s3.get());
    db->commit(true);
    EXPECT_EQ(u8(db->undo()), std::to_string(s3->getId()));
    EXPECT_EQ(u8(db->redo()), std::to_string(m.bv->getId()));
}

TEST_F(ListOrder, CopiesKeepTheMix) {
    REQUIRE_MODEL();
    mixed();
    // The fixture releases only its own database, so this test has to release the second one
    // itself.
    ODB* other = createKelmotDb(nullptr);
    SmallModel o(other);
    // Copies into a new base variant: the owner member of the source says which list of the other
    // container takes it.
    ODBObjectPtr copy = copyObject(m.bv.get(), o.container.get(), m.bv->getOwnerMember());
    ASSERT_TRUE(copy);
    EXPECT_EQ(diagComms(copy.get()), "->R1 S1 ->R2 S2");
    // The second way of copying fills a layer that exists already; it must take over the order
    // along with the items.
    ASSERT_TRUE(copyFrom(o.bv.get(), m.bv.get()));
    EXPECT_EQ(diagComms(o.bv.get()), "->R1 S1 ->R2 S2");
    EXPECT_EQ(dump(o.bv.get()), dump(m.bv.get()));
    other->release();
}

// The order is stored with the list: by a full write and by an incremental one.
TEST_F(ListOrder, TheDatabaseFileKeepsTheMix) {
    REQUIRE_MODEL();
    mixed();
    TempDir tmp;
    const std::u16string path = tmp.file("mixed.qyd");
    ASSERT_TRUE(db->write(path.c_str()));
    add(m.bv.get(), kDiagService, u"S3");
    addRef(u"R0", 0);
    db->commit(true);
    // With a null path the database goes back to the file written above, and only the service and
    // the reference added since then have changed.
    ASSERT_TRUE(db->write(nullptr));
    // Taken before the database is closed, to compare with what is read back from the file.
    const std::string expected = dump(m.root.get());
    db->close(false);
    ODB* again = openKelmotDb(path.c_str(), false);
    ASSERT_TRUE(again) << getLastKelmotDbError();
    EXPECT_EQ(dump(again->getRoot().get()), expected);
    ODBObject* bv = again->getRoot()->getDiagLayerContainers(0)->getBaseVariants(0).object();
    EXPECT_EQ(diagComms(bv), "->R0 ->R1 S1 ->R2 S2 S3");
    again->release();
}

// A file written before lists kept their mix holds them in member order, and takes a mix once
// one is given.
TEST(ListOrderFile, AFileWithoutOrdersOpensInMemberOrder) {
    TempDir tmp;
    const std::u16string path = tmp.file("before.qyd");
    // The test writes to the file, so it works on a copy and leaves the one in the source tree as
    // it is.
    std::filesystem::copy_file(kelmot::test::sourceDir() / "tests/platform/orvadb/data/mixed_lists_before_order.qyd", u8(path));
    // The first round opens the file without an order, sets one and writes it; the second opens
    // the result and must find that order.
    for (int round = 0; round < 2; ++round) {
        ODB* db = openKelmotDb(path.c_str(), false);
        ASSERT_TRUE(db) << getLastKelmotDbError();
        ODBObject* engine = db->getRoot()->getDiagLayerContainers(0)->getBaseVariants(0).object();
        ASSERT_EQ(u8(engine->getShortName()), "Engine");
        if (round == 0) {
            EXPECT_EQ(diagComms(engine), "ReadSpeed Calibrate Reset ->ESD.Common.DS.ReadIdentification "
                                         "->ESD.Common.SEJ.FlashJob ->ESD.Common.DS.ClearFaults");
            // Three services and three references, named by member: reference, service, reference,
            // two services, reference. The second round expects them in just this sequence.
            ASSERT_TRUE(setListOrder(engine, engine->getClassMeta()->member("DiagComms"), {1, 0, 1, 0, 0, 1}));
            db->commit(true);
            ASSERT_TRUE(db->write(nullptr));
        } else {
            EXPECT_EQ(diagComms(engine), "->ESD.Common.DS.ReadIdentification ReadSpeed ->ESD.Common.SEJ.FlashJob "
                                         "Calibrate Reset ->ESD.Common.DS.ClearFaults");
        }
        db->close(false);
        db->release();
    }
}
