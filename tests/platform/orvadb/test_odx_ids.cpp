// The ODX IDs of what is made in a database: a made element has an ID at once, unique in the
// database, as one change with its insertion; copies take IDs of their own; a missing ID is given
// on request only where there is none.
#include "support.h"

#include "platform/orvadb/odx_ids.h"

using namespace odbtest;

namespace {

MString idOf(const ODBObject* o) { return getText(o, o->getClassMeta()->odxId); }
std::string numbered(const char* base, const ODBObject* o) { return std::string(base) + "_" + std::to_string(o->getId()); }

struct OdxIds : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    void TearDown() override { db->release(); }
};

TEST_F(OdxIds, AMadeElementHasAnIdOfItsClassAndObjectId) {
    REQUIRE_MODEL();
    db->commit(true);
    const uint32_t undoBefore = db->getUndoCount();
    ODBObjectPtr dictionary = ddds(m.bv.get());
    ODBObjectPtr dop = add(dictionary.get(), kDataObjectProp, u"DOP");
    ODBObjectPtr service = add(m.bv.get(), kDiagService, u"S");
    ODBObjectPtr request = add(m.bv.get(), kRequest, u"RQ");
    EXPECT_EQ(u8(idOf(dop.get())), numbered("DataObjectProp", dop.get()));
    EXPECT_EQ(u8(idOf(service.get())), numbered("DiagService", service.get()));
    EXPECT_EQ(u8(idOf(request.get())), numbered("Request", request.get()));
    // A class without an ID gets none; a reference finds the made element by its ID.
    EXPECT_FALSE(dictionary->getClassMeta()->odxId);
    EXPECT_EQ(findByOdxId(db, idOf(dop.get())), dop.get());
    // Making is one change each: undo takes the element away, redo brings it back with its ID.
    db->commit(true);
    EXPECT_EQ(db->getUndoCount(), undoBefore + 1);
    const MString id = idOf(service.get());
    db->undo();
    EXPECT_FALSE(service->getParent());
    EXPECT_FALSE(findByOdxId(db, id));
    db->redo();
    EXPECT_EQ(idOf(service.get()), id);
    EXPECT_EQ(findByOdxId(db, id), service.get());
}

TEST_F(OdxIds, AnIdAnotherElementHoldsIsNotGivenAgain) {
    REQUIRE_MODEL();
    // An imported document may hold any text as an ID, also the one the next element would get.
    ODBObjectPtr first = add(m.bv.get(), kRequest, u"A");
    const std::string next = "Request_" + std::to_string(first->getId() + 1);
    setId(first.get(), u16(next).c_str());
    ODBObjectPtr second = add(m.bv.get(), kRequest, u"B");
    ASSERT_EQ(second->getId(), first->getId() + 1);
    EXPECT_EQ(u8(idOf(second.get())), next + "_2");
}

TEST_F(OdxIds, ACopyAndEveryIdentifiedElementInItTakeIdsOfTheirOwn) {
    REQUIRE_MODEL();
    ODBObjectPtr dictionary = ddds(m.bv.get());
    ODBObjectPtr dop = add(dictionary.get(), kDataObjectProp, u"DOP");
    setId(dop.get(), u"BV.DOP");
    ODBObjectPtr plain = add(dictionary.get(), kDataObjectProp, u"PLAIN");
    setText(plain.get(), plain->getClassMeta()->odxId, u"");
    ODBObjectPtr other = add(m.container.get(), kBaseVariant, u"BV2");
    ODBObjectPtr copy = copyObject(dictionary.get(), other.get(), holderOf(other.get(), kDiagDataDictionarySpec));
    ASSERT_TRUE(copy);
    const MemberMeta* dops = holderOf(copy.get(), kDataObjectProp);
    ODBObject* dopCopy = getItem(copy.get(), dops, 0);
    ODBObject* plainCopy = getItem(copy.get(), dops, 1);
    ASSERT_TRUE(dopCopy && plainCopy);
    EXPECT_EQ(idOf(dopCopy), u"BV.DOP");
    giveOwnOdxIds(copy.get());
    EXPECT_EQ(u8(idOf(dopCopy)), numbered("BV.DOP", dopCopy));
    EXPECT_EQ(u8(idOf(plainCopy)), numbered("DataObjectProp", plainCopy));
    // The sources keep theirs, and each ID finds its own element.
    EXPECT_EQ(idOf(dop.get()), u"BV.DOP");
    EXPECT_EQ(findByOdxId(db, u"BV.DOP"), dop.get());
    EXPECT_EQ(findByOdxId(db, idOf(dopCopy)), dopCopy);
}

// A pasted copy: an ID its source still holds in the same document changes, an empty one is
// filled, a free one stays; a link inside the copy follows its renamed target. A copy that is a
// document of its own keeps every ID.
TEST_F(OdxIds, OnlyIdsTakenInTheDocumentAreRenewed) {
    REQUIRE_MODEL();
    ODBObjectPtr dictionary = ddds(m.bv.get());
    ODBObjectPtr dop = add(dictionary.get(), kDataObjectProp, u"DOP");
    setId(dop.get(), u"BV.DOP");
    ODBObjectPtr plain = add(dictionary.get(), kDataObjectProp, u"PLAIN");
    setText(plain.get(), plain->getClassMeta()->odxId, u"");
    ODBObjectPtr free = add(dictionary.get(), kDataObjectProp, u"FREE");
    setId(free.get(), u"BV.FREE");
    ODBObjectPtr units = createObject(dictionary.get(), holderOf(dictionary.get(), 51), 51);
    ODBObjectPtr unit = add(units.get(), kUnit, u"U");
    setId(unit.get(), u"BV.U");
    const MemberMeta* unitRef = dop->getClassMeta()->member("UnitRef");
    ASSERT_TRUE(unitRef);
    ASSERT_TRUE(getReference(dop.get(), unitRef)->setTarget(unit.get()));

    ODBObjectPtr other = add(m.container.get(), kBaseVariant, u"BV2");
    ODBObjectPtr copy = copyObject(dictionary.get(), other.get(), holderOf(other.get(), kDiagDataDictionarySpec));
    ASSERT_TRUE(copy);
    const MemberMeta* dops = holderOf(copy.get(), kDataObjectProp);
    ODBObject* dopCopy = getItem(copy.get(), dops, 0);
    ODBObject* plainCopy = getItem(copy.get(), dops, 1);
    ODBObject* freeCopy = getItem(copy.get(), dops, 2);
    ASSERT_TRUE(dopCopy && plainCopy && freeCopy);
    removeObject(free.get());
    giveOwnOdxIdsWhereTaken(copy.get());
    EXPECT_EQ(u8(idOf(dopCopy)), numbered("BV.DOP", dopCopy));
    EXPECT_EQ(u8(idOf(plainCopy)), numbered("DataObjectProp", plainCopy));
    EXPECT_EQ(idOf(freeCopy), u"BV.FREE");
    EXPECT_EQ(findByOdxId(db, u"BV.DOP"), dop.get());
    EXPECT_EQ(findByOdxId(db, u"BV.FREE"), freeCopy);
    ODBObjectPtr unitCopy(getReference(dopCopy, unitRef)->getTarget(), false);
    ASSERT_TRUE(unitCopy);
    EXPECT_NE(unitCopy.get(), unit.get()) << "the copy's DOP links to the copy's unit";
    EXPECT_EQ(unitCopy->getParent()->getParent(), copy.get());
    ODBObjectPtr unitOfSource(getReference(dop.get(), unitRef)->getTarget(), false);
    EXPECT_EQ(unitOfSource.get(), unit.get());

    ODBObject* root = m.container->getParent();
    ODBObjectPtr container = copyObject(m.container.get(), root, holderOf(root, m.container->getClassId()));
    ASSERT_TRUE(container);
    ODBObject* bvCopy = getItem(container.get(), holderOf(container.get(), kBaseVariant), 0);
    ODBObject* dictionaryCopy = getChildObject(bvCopy, holderOf(bvCopy, kDiagDataDictionarySpec));
    ODBObject* dopInContainer = getItem(dictionaryCopy, holderOf(dictionaryCopy, kDataObjectProp), 0);
    giveOwnOdxIdsWhereTaken(container.get());
    EXPECT_EQ(idOf(dopInContainer), u"BV.DOP");
}

TEST_F(OdxIds, AMissingIdIsGivenOnlyWhereThereIsNone) {
    REQUIRE_MODEL();
    ODBObjectPtr kept = add(m.bv.get(), kRequest, u"KEPT");
    setId(kept.get(), u"BV.KEPT");
    ODBObjectPtr bare = add(m.bv.get(), kRequest, u"BARE");
    setText(bare.get(), bare->getClassMeta()->odxId, u"");
    giveMissingOdxId(kept.get());
    giveMissingOdxId(bare.get());
    EXPECT_EQ(idOf(kept.get()), u"BV.KEPT");
    EXPECT_EQ(u8(idOf(bare.get())), numbered("Request", bare.get()));
}

}  // namespace
