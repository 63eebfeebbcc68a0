// The value a new reference to a complex comparam starts with, and the entries of a value.
#include "support.h"

#include "platform/orvadb/comparam_values.h"

using namespace odbtest;

namespace {

// Checks how the default values of a complex comparam become the starting value of a reference to
// it, and how the entries of a value are collected. The fixture links one reference to one
// comparam, both committed before a test starts. Tests then compare undo counts and recorded
// events to show which calls write, and that the writing joins the step its caller has open. The
// event recorder is attached only after a test's preparations, so these do not count as results.
struct Inserted : OdbEventCallback {
    // Class ids in the order of the insert events, which lets a test check what was inserted
    // first.
    std::vector<DbObjectClass> classes;
    // Changes and deletions share one counter, since the tests only ask whether there were any.
    int other = 0;
    void objectInserted(ODBObject* o) override { classes.push_back(o->getClassId()); }
    void objectChanged(ODBObject*) override { ++other; }
    void objectDeleted(ODBObject*) override { ++other; }
};

struct ComparamValues : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    OmxComplexComparamPtr complex;
    OmxComparamRefPtr ref;
    Inserted events;

    void SetUp() override {
        OmxComparamSubsetPtr subset = db->getRoot()->appendComparamSubsets();
        complex = subset->appendComplexComparams();
        complex->setShortName(u"CP_Complex");
        complex->setOdxId(u"CP_Complex.id");
        OmxDiagServicePtr service(add(m.bv.get(), kDiagService, u"S"));
        ref = service->appendComparamRefs();
        ref->setTargetTarget(complex.object());
        ASSERT_EQ(ref->getTargetTarget().get(), complex.object());
        // Closes the step of the preparations, so that the counts a test takes later start from a
        // finished state.
        db->commit(true);
    }
    void TearDown() override { db->release(); }

    // A default complex value of simple values with the given texts.
    void addDefault(std::initializer_list<const char16_t*> texts) {
        // The holder of the defaults is made by the first call and reused by later ones, so two
        // calls give two complex values in one holder.
        OmxComplexValuePtr value = complex->getOrCreateComplexPhysicalDefaultValue()->appendComplexValues();
        for (const char16_t* t : texts) OmxSimpleValuePtr(value->appendValues(329))->setContent(t);
    }
    static std::vector<std::string> texts(const std::vector<OmxBaseValuePtr>& values) {
        std::vector<std::string> out;
        for (const OmxBaseValuePtr& v : values) {
            OmxSimpleValuePtr simple(v.object());
            // The typed pointer is empty when the object is no simple value, and such an entry
            // shows as "complex" in the expected lists.
            out.push_back(simple ? u8(simple->getContent()) : std::string("complex"));
        }
        return out;
    }
};

TEST_F(ComparamValues, DefaultValuesFlattenIntoOneNewValueInTheCallersStep) {
    REQUIRE_MODEL();
    addDefault({u"a1", u"a2", u"a3"});
    addDefault({u"b1", u"b2", u"b3"});
    // A nested complex entry is copied whole, as one entry.
    OmxComplexValuePtr(complex->getComplexPhysicalDefaultValue()->getComplexValues(1)->appendValues(330));
    // The service is fetched while the reference still has its parent; once removed, the reference
    // no longer leads there.
    OmxDiagServicePtr service(ref->getParent());
    // The fixture's reference goes in a step of its own, so the one made below is the only one and
    // the undo can be checked against a count of 0.
    service->removeComparamRefs(ref.object());
    db->commit(true);
    const uint32_t steps = db->getUndoCount();

    // A command's step: the new reference, then its value; the command closes the step.
    ref = service->appendComparamRefs();
    ref->setTargetTarget(complex.object());
    db->setEventCallback(&events);
    OmxComplexValuePtr value = orvadb::flattenDefaultComplexValues(ref.object());
    EXPECT_TRUE(db->hasPendingChanges()) << "the step is the caller's to close";
    // The count already includes a step that is still open. It has to be the same after the
    // commit, which shows that flattening closed no step of its own.
    EXPECT_EQ(db->getUndoCount(), steps + 1) << "the open step only";
    db->commit(true);
    ASSERT_TRUE(value);
    EXPECT_EQ(ref->getValue().object(), value.object());
    // Entries follow the order of the defaults: three from the first, three from the second, then
    // the nested one, which makes the 7 entries counted after the redo.
    EXPECT_EQ(texts(orvadb::collectBaseValues(value.object())),
              (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2", "b3", "complex"}));
    // The defaults stay as they were.
    EXPECT_EQ(complex->getComplexPhysicalDefaultValue()->getComplexValues(0)->getValuesCount(), 3u);
    ASSERT_FALSE(events.classes.empty());
    // The simple entries have class 329, so 330 in front means that the new value is reported
    // ahead of its entries.
    EXPECT_EQ(events.classes.front(), 330);
    EXPECT_EQ(db->getUndoCount(), steps + 1);

    // One undo takes back the whole command, the reference with its value.
    db->undo();
    EXPECT_EQ(service->getComparamRefsCount(), 0u);
    db->redo();
    ASSERT_EQ(service->getComparamRefsCount(), 1u);
    // Fetched anew from the service, so the checks look at what redo put back and not at a handle
    // from before the undo.
    ref = service->getComparamRefs(0);
    ASSERT_TRUE(ref->getValue());
    EXPECT_EQ(OmxComplexValuePtr(ref->getValue().object())->getValuesCount(), 7u);
}

TEST_F(ComparamValues, WithoutDefaultsNothingIsMade) {
    REQUIRE_MODEL();
    // Made and committed before the count is taken, since appending it is a step too.
    OmxComparamPtr simple = OmxComparamSubsetPtr(complex->getParent())->appendComparams();
    db->commit(true);
    const uint32_t steps = db->getUndoCount();
    db->setEventCallback(&events);
    // No COMPLEX-PHYSICAL-DEFAULT-VALUE; a simple comparam; no reference.
    EXPECT_FALSE(orvadb::flattenDefaultComplexValues(ref.object()));
    // The comparam is handed over here, although the reference itself still points to the complex
    // one.
    EXPECT_FALSE(orvadb::flattenDefaultComplexValues(ref.object(), simple.object()));
    EXPECT_FALSE(orvadb::flattenDefaultComplexValues(nullptr));
    EXPECT_TRUE(events.classes.empty());
    EXPECT_EQ(db->getUndoCount(), steps);
    // A default value object without complex values.
    db->setEventCallback(nullptr);
    complex->getOrCreateComplexPhysicalDefaultValue();
    db->commit(true);
    db->setEventCallback(&events);
    EXPECT_FALSE(orvadb::flattenDefaultComplexValues(ref.object()));
    EXPECT_FALSE(ref->getValue());
    EXPECT_TRUE(events.classes.empty());
    // The one extra step is the commit of the empty holder above; the calls that return nothing
    // add none.
    EXPECT_EQ(db->getUndoCount(), steps + 1);
    EXPECT_FALSE(db->hasPendingChanges());
}

TEST_F(ComparamValues, CollectingWritesNothing) {
    REQUIRE_MODEL();
    addDefault({u"x", u"y"});
    db->commit(true);
    // Read after the commit and before the recorder is attached, so only collecting can cause what
    // the checks below look for.
    OmxComplexValuePtr value = complex->getComplexPhysicalDefaultValue()->getComplexValues(0);
    const uint32_t steps = db->getUndoCount();
    db->setEventCallback(&events);
    EXPECT_EQ(texts(orvadb::collectBaseValues(value.object())), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(orvadb::collectBaseValues(nullptr).empty());
    EXPECT_TRUE(orvadb::collectBaseValues(ref.object()).empty());   // no complex value
    EXPECT_TRUE(events.classes.empty());
    // No change or deletion may be reported either, as an empty insert list alone would not show
    // those.
    EXPECT_EQ(events.other, 0);
    EXPECT_EQ(db->getUndoCount(), steps);
    EXPECT_FALSE(db->hasPendingChanges());
}

}  // namespace
