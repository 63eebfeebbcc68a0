// Handles, class ids and casts.
#include "support.h"

using namespace odbtest;

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own in-memory
// database. Handles local to the test body are gone before TearDown releases it.
struct Handles : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    void TearDown() override { db->release(); }
};

TEST_F(Handles, ReferenceAccounting) {
    REQUIRE_MODEL();
    SmallModel m(db);
    ODBObject* bv = m.bv.get();
    const uint32_t base = bv->getRefCount();

    {   // a cast to another class takes nothing and gives null; to a base class a bound handle
        OmxEcuVariantPtr wrong(bv, true);
        EXPECT_FALSE(wrong);
        EXPECT_EQ(bv->getRefCount(), base);
        OmxDiagLayerPtr layer(bv, true);
        EXPECT_TRUE(layer);
        EXPECT_EQ(bv->getRefCount(), base + 1);
        // With false the handle takes over a reference without counting it, so the AddRef() below
        // supplies the one its destructor will release: base + 1 becomes base + 2. Without it the
        // block would end at base - 1.
        OmxNamedObjectPtr named(bv, false);   // adopts a reference the caller owns
        bv->AddRef();
        EXPECT_EQ(bv->getRefCount(), base + 2);
    }
    EXPECT_EQ(bv->getRefCount(), base);

    {   // from a general handle: the reference moves; a null general handle gives null
        // The braces matter: in parentheses, ODBObjectPtr(bv) would be read as a parameter and
        // typed as a function declaration. The temporary's reference moves into typed, so the
        // count is base + 1 and not base + 2.
        OmxBaseVariantPtr typed{ODBObjectPtr(bv)};
        EXPECT_TRUE(typed);
        EXPECT_EQ(bv->getRefCount(), base + 1);
        OmxBaseVariantPtr none{ODBObjectPtr()};
        EXPECT_FALSE(none);
        OmxEcuVariantPtr mismatch{ODBObjectPtr(bv)};
        EXPECT_FALSE(mismatch);
        EXPECT_EQ(bv->getRefCount(), base + 1);
    }
    EXPECT_EQ(bv->getRefCount(), base);

    {   // copies, self-assignment, assignment from a raw object of another class
        OmxDiagLayerPtr a(bv, true);
        OmxDiagLayerPtr b(a);
        EXPECT_EQ(bv->getRefCount(), base + 2);
        OmxDiagLayerPtr& alias = a;
        // An assignment that released the old object before taking the new one could free it when
        // both are the same; through the alias the count has to stay at base + 2.
        a = alias;
        EXPECT_EQ(bv->getRefCount(), base + 2);
        b = m.container.get();   // not a layer: b becomes null, its reference is released
        EXPECT_FALSE(b);
        EXPECT_EQ(bv->getRefCount(), base + 1);
        b = m.ev.get();
        EXPECT_TRUE(b);
        OmxDiagLayerPtr nullCopy(OmxDiagLayerPtr{});
        EXPECT_FALSE(nullCopy);
    }
    EXPECT_EQ(bv->getRefCount(), base);

    {   // a wrapped result, destroyed, leaves the count where the operation left it
        ODBObject* raw = getItem(m.container.get(), holderOf(m.container.get(), kBaseVariant), 0);
        ASSERT_EQ(raw, bv);
        uint32_t before = bv->getRefCount();
        { ODBObjectPtr wrapped(raw); }
        EXPECT_EQ(bv->getRefCount(), before);
    }
}

TEST_F(Handles, ObjectOutlivesItsRemovalWhileHeld) {
    REQUIRE_MODEL();
    SmallModel m(db);
    ODBObjectPtr held = m.ev;
    m.ev = ODBObjectPtr();
    ASSERT_TRUE(removeObject(held.get()));
    // Undo keeps removed objects so that it can bring them back; with recording off, held is the
    // last reference. Removal has cut the link to the parent, but the object's own members can
    // still be read.
    db->setUndoRecording(false);   // nothing else holds it now
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(u8(held->getShortName()), "EV");
}

// The is-a pairs the program relies on.
TEST(ClassIds, IsATable) {
    struct Case { DbObjectClass base; std::vector<DbObjectClass> derived; };
    const Case cases[] = {
        {1, {45, 46, 47, 48, 49}},
        {7, {55, 56, 57}},
        {9, {14, 15}},
        {20, {21, 22, 44, 59, 61, 62, 63, 64, 66, 67, 85}},
        {22, {67, 85}},
        {65, {62, 63, 64, 66}},
        {324, {325, 332}},
        {381, {382, 383}},
        {33, {12, 23, 34, 50, 167, 331, 362, 380}},
        {188, {154}},
        {3, {1, 14, 16, 18, 23, 44, 45, 47, 160}},
        {4, {14, 15, 44, 160}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(classMeta(c.base)) << "class " << c.base << " missing";
        for (DbObjectClass d : c.derived) {
            ASSERT_TRUE(classMeta(d)) << "class " << d << " missing";
            EXPECT_TRUE(isA(d, c.base)) << d << " is-a " << c.base;
            // The relation must run one way only: 67 is-a 22, but 22 is not a 67. The first
            // condition exempts a class paired with itself.
            EXPECT_FALSE(d != c.base && isA(c.base, d)) << c.base << " must not be-a " << d;
        }
    }
    EXPECT_FALSE(isA(45, 7));
    EXPECT_FALSE(isA(56, 1));
}

TEST(ClassIds, NamesAndCastsOfConcreteObjects) {
    ODB* db = createKelmotDb(nullptr);
    SmallModel m(db);
    ODBObjectPtr proto = add(m.container.get(), kProtocol, u"PR");
    EXPECT_EQ(proto->getClassId(), 45);
    EXPECT_TRUE(proto->cast(1));
    EXPECT_TRUE(proto->cast(3));
    EXPECT_FALSE(proto->cast(47));
    EXPECT_TRUE(isTypeOf(proto.get(), 1));
    EXPECT_EQ(u8(getClassName(45)), "OmxProtocol");
    EXPECT_EQ(u8(getClassName(14)), "OmxDiagService");
    EXPECT_TRUE(getClassName(65535).empty());
    EXPECT_TRUE(hasXmlId(14));
    EXPECT_FALSE(getClassAttributeName(14, 0).empty());
    EXPECT_TRUE(getClassAttributeName(14, 100000).empty());
    db->release();
}

TEST(ClassIds, TableIsConsistent) {
    for (const ClassMeta* c : allClasses()) {
        for (const MemberMeta* m : c->members) {
            EXPECT_EQ(c->members[m->slot], m) << c->name << "." << m->name;
            // The clipboard entry's copy is the one member whose objects may be of any class.
            const bool anyClass = c->id == eOmxClass_ClipboardEntry && std::string_view(m->name) == "Object";
            // For an ordinary object member the two sides differ because itemClass is set, giving
            // false, while !anyClass is true. For the clipboard entry's Object the values swap, so
            // there a null item class is required.
            if (m->holdsObjects()) EXPECT_NE(m->itemClass == nullptr, !anyClass) << c->name << "." << m->name << " item class";
            if (m->kind == MemberKind::Enum) EXPECT_TRUE(m->enumeration) << c->name << "." << m->name;
        }
        int depth = 0;
        // A cycle would never reach a null base, so the counter ends the walk: a chain of up to 63
        // bases passes, and the 64th step fails the test.
        for (const ClassMeta* b = c->base; b; b = b->base) ASSERT_LT(++depth, 64) << c->name << " base cycle";
    }
    ASSERT_TRUE(classMeta(2)) << "the database root class";
}

}  // namespace

namespace {

TEST(Enums, TableFunctionsFollowTheModel) {
    // The first argument only selects the enumeration by its type. Indexes start at 0, so 12
    // entries end at 11 and index 12 gives an empty string, as does a value that names no entry.
    EXPECT_EQ(getEnumCount(eOmxParamType{}), 12u);
    EXPECT_EQ(u8(getEnumStringByIndex(eOmxParamType{}, 1)), "VALUE");
    EXPECT_EQ(getEnumValueByIndex(eOmxParamType{}, 1, false), eOmxParamType_Value);
    EXPECT_EQ(u8(getEnumStringByValue(eOmxParamType_TableKey)), "TABLE-KEY");
    EXPECT_TRUE(getEnumStringByIndex(eOmxParamType{}, 12).empty());
    EXPECT_TRUE(getEnumStringByValue(static_cast<eOmxParamType>(99)).empty());
}

}  // namespace
