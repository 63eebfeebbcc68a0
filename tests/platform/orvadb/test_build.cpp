// Building a detached tree the way a reader does: the shortcut stores what the ordinary setters
// store, and whatever it cannot take safely goes the recorded way.
#include "support.h"

#include "platform/orvadb/internal.h"

using namespace odbtest;

namespace {

// Checks that filling a tree through the build functions and an arena leaves the same state as the
// ordinary setters. Detached pairs get the same input by both ways and are compared by value, dump
// or stored data. Objects already attached to the model are edited through the same functions,
// where commit and undo must treat the change as an ordinary step. The last test mixes naming and
// inserting in either order and checks the name counting of the list.
struct Build : ::testing::Test {
    // Members are initialised in declaration order, so the database has to stand before the model
    // that is built from it.
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    SlabArena arena;
    void TearDown() override { db->release(); }
    const MemberMeta* shortName(const ODBObject* o) { return o->getClassMeta()->shortName; }
};

TEST_F(Build, TextsWidenAsTheOrdinarySetterDoes) {
    REQUIRE_MODEL();
    // The texts cover an empty string, ASCII, sequences of two, three and four bytes, a byte that
    // UTF-8 does not allow, and sequences cut off early. The literal is split before "e" because a
    // hex escape would otherwise take that letter as another digit.
    const char* const texts[] = {
        "", "PLAIN_ASCII", "Gr\xc3\xbc\xc3\x9f" "e", "\xe2\x82\xac 5", "clef \xf0\x9d\x84\x9e", "bad \xff byte",
        "cut \xe2\x82", "\xc3", "\xf0\x9d\x84",
    };
    for (const char* text : texts) {
        // Each text gets a fresh pair, so no value left from the text before can hide a
        // difference.
        ODBObjectPtr built = createDetached(db, kDiagService), set = createDetached(db, kDiagService);
        ASSERT_TRUE(buildTextUtf8(built.get(), shortName(built.get()), text, arena)) << text;
        ASSERT_TRUE(setTextUtf8(set.get(), shortName(set.get()), text)) << text;
        EXPECT_EQ(getText(built.get(), shortName(built.get())), getText(set.get(), shortName(set.get()))) << text;
        // The dump compares the whole object, which also shows a difference outside the name
        // itself.
        EXPECT_EQ(dump(built.get()), dump(set.get())) << text;
    }
}

TEST_F(Build, WhatTheShortcutCannotTakeGoesTheRecordedWay) {
    REQUIRE_MODEL();
    // a value there already is replaced
    ODBObjectPtr svc = createDetached(db, kDiagService);
    ASSERT_TRUE(buildTextUtf8(svc.get(), shortName(svc.get()), "First", arena));
    ASSERT_TRUE(buildTextUtf8(svc.get(), shortName(svc.get()), "Second", arena));
    EXPECT_EQ(u8(svc->getShortName()), "Second");

    // an enumeration's 0 clears as setInt's does
    const MemberMeta* e = firstOfKind(classMeta(kParam), MemberKind::Enum);
    ASSERT_NE(e, nullptr);
    ODBObjectPtr p = createDetached(db, kParam);
    // Takes a value the enumeration declares where it has one, and 1 where it lists none.
    const int32_t value = e->enumeration && !e->enumeration->values.empty() ? e->enumeration->values.front().value : 1;
    ASSERT_TRUE(buildInt(p.get(), e, value, arena));
    EXPECT_EQ(getEnum(p.get(), e), value);
    ASSERT_TRUE(buildInt(p.get(), e, 0, arena));
    EXPECT_FALSE(hasValue(p.get(), e));

    // objects in the tree are changed as every edit is: recorded, undone
    db->commit();
    // Counted after the commit, so that the steps which built the model are not mixed with the one
    // measured below.
    const uint32_t steps = db->getUndoCount();
    ASSERT_TRUE(buildTextUtf8(m.bv.get(), shortName(m.bv.get()), "BV_NEW", arena));
    ODBObjectPtr child = createDetached(db, kDiagService);
    ASSERT_TRUE(buildInsert(m.bv.get(), holderOf(m.bv.get(), kDiagService), child.get(), arena));
    EXPECT_TRUE(child->isAttached());
    db->commit();
    // The new name and the insertion lie between two commits and so make one step together. The
    // single undo below must therefore bring back the name "BV" and also take the child out of its
    // parent.
    EXPECT_EQ(db->getUndoCount(), steps + 1);
    db->undo();
    EXPECT_EQ(u8(m.bv->getShortName()), "BV");
    EXPECT_EQ(child->getParent(), nullptr);
}

TEST_F(Build, ReferencesHoldWhatTheOrdinarySettersGive) {
    REQUIRE_MODEL();
    const MemberMeta* ref = firstOfKind(classMeta(kParentRef), MemberKind::Ref);
    ASSERT_NE(ref, nullptr);
    using V = std::u16string_view;
    // The first three places take the arguments of setOdxLink in the same order, and the short
    // name goes into the fifth place, index 4. Places not used by a kind stay empty.
    const V link[6] = {u"ID.1", u"DOC", u"LAYER", V(), V(), V()};
    const V sn[6] = {V(), V(), V(), V(), u"Name", V()};
    ODBObjectPtr built = createDetached(db, kParentRef), set = createDetached(db, kParentRef);
    ODBReferencePtr b = getReference(built.get(), ref), s = getReference(set.get(), ref);
    ASSERT_TRUE(b && s);
    ASSERT_TRUE(buildReference(b.get(), ODBReference::OdxLink, link, arena));
    s->setOdxLink(u"ID.1", u"DOC", u"LAYER");
    EXPECT_EQ(b->data(), s->data());
    // Built over the link that b still holds, so the comparison also fails if anything of the old
    // link stays behind.
    ASSERT_TRUE(buildReference(b.get(), ODBReference::SnRef, sn, arena));
    s->setSnRef(u"Name");
    EXPECT_EQ(b->data(), s->data());

    // a holder in the tree changes the recorded way
    ODBObjectPtr attached = add(m.bv.get(), kParentRef);
    ODBReferencePtr a = getReference(attached.get(), ref);
    db->commit();
    const uint32_t steps = db->getUndoCount();
    ASSERT_TRUE(buildReference(a.get(), ODBReference::OdxLink, link, arena));
    db->commit();
    EXPECT_EQ(db->getUndoCount(), steps + 1);
    EXPECT_EQ(u8(a->getIdRef()), "ID.1");
    db->undo();
    // The reference was unset before the step, so undo has to lead back to kind 0 and not merely
    // to an empty id.
    EXPECT_EQ(a->getKind(), 0u);
}

TEST_F(Build, ItemsAndNamesInAListThatCountsNames) {
    REQUIRE_MODEL();
    ODBObjectPtr layer = createDetached(db, kBaseVariant);
    const MemberMeta* list = holderOf(layer.get(), kDiagService);
    ASSERT_NE(list, nullptr);
    ODBObjectPtr a = createDetached(db, kDiagService);
    ASSERT_TRUE(buildTextUtf8(a.get(), shortName(a.get()), "S_1", arena));
    ASSERT_TRUE(buildInsert(layer.get(), list, a.get(), arena));
    EXPECT_EQ(a->getParent(), layer.get());
    EXPECT_EQ(getItemCount(layer.get(), list), 1u);
    // from here on the list counts the names of base "S"
    EXPECT_EQ(freeNameNumber(layer.get(), list, u"S", 1), 2u);

    ODBObjectPtr b = createDetached(db, kDiagService);
    // Inserted while still nameless and named afterwards: the naming itself has to reach the count
    // of the list, which moves the next free number from 2 to 3.
    ASSERT_TRUE(buildInsert(layer.get(), list, b.get(), arena));
    ASSERT_TRUE(buildTextUtf8(b.get(), shortName(b.get()), "S_2", arena));
    EXPECT_EQ(freeNameNumber(layer.get(), list, u"S", 1), 3u);
    ODBObjectPtr c = createDetached(db, kDiagService);
    // Here the name comes before the insertion, so the insertion has to bring S_3 into the count
    // and the next free number is 4.
    ASSERT_TRUE(buildTextUtf8(c.get(), shortName(c.get()), "S_3", arena));
    ASSERT_TRUE(buildInsert(layer.get(), list, c.get(), arena));
    EXPECT_EQ(freeNameNumber(layer.get(), list, u"S", 1), 4u);
    // Insertions append: a is at index 0, b at 1 and c at 2.
    EXPECT_EQ(getItem(layer.get(), list, 2), c.get());
}

}  // namespace
