// Kinds: an element's xsi:type read and changed in place as its kind enumeration's value.
#include "support.h"

#include "platform/orvadb/orvadb.h"

using namespace odbtest;

namespace {

struct Changes : OdbEventCallback {
    std::vector<uint32_t> changed;
    void objectChanged(ODBObject* o) override { changed.push_back(o->getId()); }
};

}  // namespace

TEST(Kinds, ChangeTheClassInPlaceWithUndoAndPersistence) {
    TempDir tmp;
    const std::u16string path = tmp.file("kinds.qyd");
    ODB* db = createKelmotDb(path.c_str());
    ASSERT_TRUE(db);
    OmxKelmotDbPtr root = db->getRoot();
    OmxBaseVariantPtr bv = root->appendDiagLayerContainers()->appendBaseVariants();
    OmxRequestPtr rq = bv->appendRequests();
    OmxParamPtr p = rq->appendParams(72);
    p->setShortName(u"SID");
    p->setCodedValue(u"34");
    db->commit(true);
    EXPECT_EQ(orvadb::getKindValue(p.object(), "Param"), eOmxParamType_CodedConst);
    EXPECT_EQ(orvadb::getKindValue(bv.object(), "Param"), 0);

    Changes events;
    db->setEventCallback(&events);
    ODBObject* before = p.object();
    const uint32_t id = before->getId();
    ASSERT_TRUE(orvadb::setKindValue(before, "Param", eOmxParamType_NrcConst));
    EXPECT_EQ(before->getClassId(), 356);
    EXPECT_EQ(before->getId(), id);
    EXPECT_TRUE(before->cast(16));
    EXPECT_FALSE(before->cast(72));
    EXPECT_EQ(rq->getParams(0).object(), before);   // the same object, members kept
    EXPECT_EQ(orvadb::toUtf8(rq->getParams(0)->getCodedValue()), "34");
    EXPECT_EQ(events.changed, std::vector<uint32_t>{id});
    EXPECT_EQ(orvadb::getKindValue(before, "Param"), eOmxParamType_NrcConst);
    db->commit(true);

    // Values without a class and other elements change nothing.
    EXPECT_FALSE(orvadb::setKindValue(before, "Param", 99));
    EXPECT_FALSE(orvadb::setKindValue(bv.object(), "Param", eOmxParamType_Value));
    EXPECT_FALSE(orvadb::setObjectClass(before, 47));
    EXPECT_EQ(before->getClassId(), 356);

    db->undo();
    EXPECT_EQ(before->getClassId(), 72);
    db->redo();
    EXPECT_EQ(before->getClassId(), 356);
    db->setEventCallback(nullptr);
    ASSERT_TRUE(db->write(nullptr));
    p = OmxParamPtr();
    rq = OmxRequestPtr();
    bv = OmxBaseVariantPtr();
    root = OmxKelmotDbPtr();
    db->release();

    ODB* again = openKelmotDb(path.c_str(), false);
    ASSERT_TRUE(again);
    OmxKelmotDbPtr r2 = again->getRoot();
    OmxParamPtr p2 = r2->getDiagLayerContainers(0)->getBaseVariants(0)->getRequests(0)->getParams(0);
    EXPECT_EQ(p2.object()->getClassId(), 356);
    EXPECT_EQ(orvadb::toUtf8(p2->getShortName()), "SID");
    p2 = OmxParamPtr();
    r2 = OmxKelmotDbPtr();
    again->release();
}

// A kind that requires more than the one before gets it as a new element of the kind would: a
// PARAM made a CODED-CONST its coded type and value; one undo takes both back with the kind.
TEST(Kinds, ANewKindGetsWhatItRequires) {
    ODB* db = createKelmotDb(nullptr);
    ASSERT_TRUE(db);
    OmxRequestPtr rq = db->getRoot()->appendDiagLayerContainers()->appendBaseVariants()->appendRequests();
    OmxParamPtr p = rq->appendParams();
    db->commit(true);
    ASSERT_FALSE(p->getDiagCodedType());
    ASSERT_TRUE(orvadb::setKindValue(p.object(), "Param", eOmxParamType_CodedConst));
    db->commit(true);
    OmxDiagCodedTypePtr coded = p->getDiagCodedType();
    ASSERT_TRUE(coded);
    EXPECT_EQ(coded.object()->getClassId(), eOmxClass_StandardLengthType);
    EXPECT_EQ(coded->getBaseDataType(), eOmxDataType_AUint32);
    EXPECT_EQ(coded->getBitLength(), 8u);
    EXPECT_EQ(orvadb::toUtf8(p->getCodedValue()), "0");
    // What the author set stays when the kind changes again.
    p->setCodedValue(u"34");
    ASSERT_TRUE(orvadb::setKindValue(p.object(), "Param", eOmxParamType_Reserved));
    ASSERT_TRUE(orvadb::setKindValue(p.object(), "Param", eOmxParamType_CodedConst));
    db->commit(true);
    EXPECT_EQ(orvadb::toUtf8(p->getCodedValue()), "34");
    EXPECT_EQ(p->getDiagCodedType().object(), coded.object());
    db->undo();
    db->undo();
    EXPECT_EQ(p.object()->getClassId(), eOmxClass_Param);
    EXPECT_FALSE(p->getDiagCodedType());
    EXPECT_FALSE(p->hasCodedValue());
    coded = OmxDiagCodedTypePtr();
    p = OmxParamPtr();
    rq = OmxRequestPtr();
    db->release();
}

TEST(Kinds, EveryKindValueHasItsClass) {
    // The plain element is a kind of its own (a LOGICAL-LINK without xsi:type).
    for (int32_t v = 1; v <= 12; ++v) EXPECT_NE(orvadb::kindClass("Param", v), 0) << v;
    EXPECT_EQ(orvadb::kindClass("Param", 1), 72);
    EXPECT_EQ(orvadb::kindClass("Param", 12), 356);
    EXPECT_EQ(orvadb::kindClass("Param", 0), 0);
}
