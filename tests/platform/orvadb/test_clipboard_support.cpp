// What the object clipboard relies on: its entries, the own references of an object, the
// referenced element of a short name and the text an unresolved copy is matched by.
#include "support.h"

#include "platform/orvadb/path_texts.h"

using namespace odbtest;

namespace clipboardsupport {

const MemberMeta* entries() { return classMeta(kRoot)->member("ClipboardEntries"); }
const MemberMeta* entryObject() { return classMeta(eOmxClass_ClipboardEntry)->member("Object"); }

ODBObjectPtr paramWithRef(ODBObject* request, const char16_t* name, const MemberMeta*& ref) {
    for (const ClassMeta* pc : allClasses()) {
        if (!pc->isA(classMeta(kParam)) || pc->element[0] == 0 || !(ref = firstOfKind(pc, MemberKind::Ref))) continue;
        return add(request, pc->id, name);
    }
    return {};
}

// The first reference held by a child of o.
ODBReferencePtr firstChildReference(ODBObject* o) {
    for (uint32_t l = 0; o && l < o->getListCount(); ++l)
        for (uint32_t i = 0; i < o->getChildCount(l); ++i)
            for (ODBReferencePtr& r : ownReferences(o->getChild(l, i))) return r;
    return {};
}

}  // namespace clipboardsupport

TEST(ClipboardSupport, AnEntryHoldsACopyWhosePathTextHasNoLevelOfTheEntry) {
    REQUIRE_MODEL();
    SmallModel s(createKelmotDb(nullptr));
    ODB* clip = createKelmotDb(nullptr);
    ODBObjectPtr dop = add(ddds(s.bv.get()).get(), kDataObjectProp, u"X");
    ODBObjectPtr entry = createObject(clip->getRoot().object(), clipboardsupport::entries(), eOmxClass_ClipboardEntry);
    ASSERT_TRUE(entry);
    OmxClipboardEntryPtr typed(entry.get());
    typed->setIsPrimary(true);
    typed->setSourceParentId(dop->getParent()->getId());
    ODBObjectPtr copy = createObject(entry.get(), clipboardsupport::entryObject(), kDataObjectProp);
    ASSERT_TRUE(copy && copyFrom(copy.get(), dop.get()));

    EXPECT_EQ(u8(copy->getPath()), "<DataObjectProp::X>");
    PathTexts texts;
    EXPECT_EQ(u8(texts.of(copy.get())), "<DataObjectProp::X>");
    EXPECT_EQ(u8(entry->getPath()), "");
    EXPECT_TRUE(typed->getIsPrimary());
    EXPECT_EQ(typed->getSourceParentId(), dop->getParent()->getId());
    EXPECT_EQ(typed->getObject(), copy);
    clip->release();
    s.db->release();
}

TEST(ClipboardSupport, OwnReferencesListTheObjectsSetHoldersOnly) {
    REQUIRE_MODEL();
    SmallModel s(createKelmotDb(nullptr));
    ODBObjectPtr request = add(s.bv.get(), kRequest, u"RQ");
    const MemberMeta* ref = nullptr;
    ODBObjectPtr param = clipboardsupport::paramWithRef(request.get(), u"P", ref);
    ASSERT_TRUE(param);
    EXPECT_TRUE(ownReferences(param.get()).empty()) << "an unset holder is no reference";
    getReference(param.get(), ref)->setSnRef(u"SOMETHING");
    std::vector<ODBReferencePtr> refs = ownReferences(param.get());
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(u8(refs[0]->getTargetText()), "SOMETHING");
    EXPECT_EQ(refs[0]->getOwner(), param.get());
    EXPECT_TRUE(ownReferences(request.get()).empty()) << "the content's references are not the object's own";
    s.db->release();
}

TEST(ClipboardSupport, TheReferencedElementOfAShortNameIsTheFirstResolvedTargetOfThatName) {
    REQUIRE_MODEL();
    SmallModel s(createKelmotDb(nullptr));
    ODBObjectPtr dict = ddds(s.bv.get());
    ODBObjectPtr dtcDop = add(dict.get(), 21, u"DTCDOP");
    const MemberMeta* dtcsMember = dtcDop->getClassMeta()->member("Dtcs");
    ODBObjectPtr dtcs = createObject(dtcDop.get(), dtcsMember, 117);
    ODBObjectPtr a = add(dtcs.get(), 100, u"A"), b = add(dtcs.get(), 100, u"B");
    setId(a.get(), u"DTC.A");
    setId(b.get(), u"DTC.B");
    const MemberMeta* refs = dtcs->getClassMeta()->member("DtcRefs");
    insertReference(dtcs.get(), refs)->setOdxLink(u"NOT.THERE");
    insertReference(dtcs.get(), refs)->setTarget(b.get());
    EXPECT_EQ(findReferencedItem(dtcs.get(), refs, u"B"), b);
    EXPECT_FALSE(findReferencedItem(dtcs.get(), refs, u"A")) << "a contained element is no referenced one";
    EXPECT_FALSE(findReferencedItem(dtcs.get(), refs, u"b")) << "names compare exactly";
    s.db->release();
}

// A copy into a clipboard entry of another database keeps, for a reference that does not resolve
// there, the path text of the target where it resolved, and so does a copy out of an entry; a set
// target, a resolving copy or a copy that meets no entry keeps nothing.
TEST(ClipboardSupport, AnUnresolvedCopyIsMatchedByThePathTextItsTargetHad) {
    REQUIRE_MODEL();
    SmallModel s(createKelmotDb(nullptr));
    ODB* other = createKelmotDb(nullptr);
    SmallModel o(other);
    ODBObjectPtr dop = add(ddds(s.bv.get()).get(), kDataObjectProp, u"X");
    setId(dop.get(), u"BV.X");
    ODBObjectPtr request = add(s.bv.get(), kRequest, u"RQ");
    const MemberMeta* ref = nullptr;
    ODBObjectPtr param = clipboardsupport::paramWithRef(request.get(), u"P", ref);
    ASSERT_TRUE(param);
    ASSERT_TRUE(getReference(param.get(), ref)->setTarget(dop.get()));
    const std::string dopPath = u8(dop->getPath());

    // a plain copy into a database without the DOP keeps no text
    ODBObjectPtr plain = copyObject(request.get(), o.bv.get(), holderOf(o.bv.get(), kRequest));
    ASSERT_TRUE(plain);
    ODBReferencePtr plainRef = clipboardsupport::firstChildReference(plain.get());
    ASSERT_TRUE(plainRef);
    EXPECT_EQ(plainRef->getPasteTargetText(), plainRef->getTargetText());

    // into a clipboard entry of a database without the DOP: unresolved, matched by the source's
    // path text
    OmxKelmotDbPtr otherRoot = other->getRoot();
    ODBObjectPtr entry(orvadb::createObject(otherRoot.object(), orvadb::classMeta(eOmxClass_KelmotDb)->member("ClipboardEntries"),
                                            eOmxClass_ClipboardEntry));
    ASSERT_TRUE(entry);
    ODBObjectPtr copy = copyObject(request.get(), entry.get(), orvadb::classMeta(eOmxClass_ClipboardEntry)->member("Object"));
    ASSERT_TRUE(copy);
    ODBReferencePtr copied = clipboardsupport::firstChildReference(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->getState(), ODBReference::Unresolved);
    EXPECT_EQ(u8(copied->getPasteTargetText()), dopPath);
    EXPECT_NE(u8(copied->getTargetText()), dopPath);

    // copied on once more, from where it is unresolved: the kept text travels along
    ODB* third = createKelmotDb(nullptr);
    SmallModel t(third);
    ODBObjectPtr again = copyObject(copy.get(), t.bv.get(), holderOf(t.bv.get(), kRequest));
    ODBReferencePtr copiedAgain = clipboardsupport::firstChildReference(again.get());
    ASSERT_TRUE(copiedAgain);
    EXPECT_EQ(u8(copiedAgain->getPasteTargetText()), dopPath);

    // pointed anew: the display text again
    ODBObjectPtr local = add(ddds(o.bv.get()).get(), kDataObjectProp, u"X");
    ASSERT_TRUE(copied->setTarget(local.get()));
    EXPECT_EQ(copied->getPasteTargetText(), copied->getTargetText());

    // a copy that resolves keeps nothing
    ODBObjectPtr inPlace = copyObject(request.get(), s.ev.get(), holderOf(s.ev.get(), kRequest));
    for (uint32_t l = 0; l < inPlace->getListCount(); ++l)
        for (uint32_t i = 0; i < inPlace->getChildCount(l); ++i)
            for (ODBReferencePtr& r : ownReferences(inPlace->getChild(l, i))) {
                EXPECT_EQ(r->getState(), ODBReference::Resolved);
                EXPECT_EQ(r->getPasteTargetText(), r->getTargetText());
            }
    third->release();
    other->release();
    s.db->release();
}
