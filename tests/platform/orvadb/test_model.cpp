// Attribute access, path texts and references.
#include "support.h"

#include "platform/orvadb/content.h"

#include <functional>

using namespace odbtest;

namespace {

// Checks how objects of a database are named, found, valued, linked and listed. Each test works on
// a database of its own with a small model in it, adds objects under the model's base variant or
// container, changes them through the generic functions or the typed interfaces, and reads the
// result back by path, object ID, ODX ID or reference. The member db must stay declared before m,
// because m is built from it. TearDown releases the database after the test body, when the body's
// local pointers are gone but m still exists.
struct Model : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    void TearDown() override { db->release(); }
};

// A path has one <class::name> segment per level, from the container down to the object; the root
// has none. An object without a short name puts its position among its siblings there, counted
// from 1, so the third parameter ends in "::3".
TEST_F(Model, PathTextsAndLookup) {
    REQUIRE_MODEL();
    ODBObjectPtr svc = add(m.bv.get(), kDiagService, u"ReadDID");
    ODBObjectPtr req = add(m.bv.get(), kRequest, u"RQ_ReadDID");
    ODBObjectPtr p1 = add(req.get(), kParam, u"SID");
    ODBObjectPtr p2 = add(req.get(), kParam);   // no short name: its position
    ODBObjectPtr p3 = add(req.get(), kParam);

    EXPECT_EQ(u8(svc->getPath()), "<DiagLayerContainer::DLC><BaseVariant::BV><DiagService::ReadDID>");
    const std::string reqPath = "<DiagLayerContainer::DLC><BaseVariant::BV><Request::RQ_ReadDID>";
    // The class name is read from the object's own metadata, so the expected paths follow the
    // class the parameter really has.
    const std::string pc = p1->getClassMeta()->name;
    EXPECT_EQ(u8(p1->getPath()), reqPath + "<" + pc + "::SID>");
    EXPECT_EQ(u8(p3->getPath()), reqPath + "<" + pc + "::3>");

    // Both lookups must lead back to the same object. The unnamed p2 and p3 show that a path
    // segment holding a position can be looked up as well as one holding a name.
    for (const ODBObjectPtr& o : {svc, req, p1, p2, p3}) {
        EXPECT_EQ(db->findObjectByPath(o->getPath()), o) << u8(o->getPath());
        EXPECT_EQ(db->findObjectById(o->getId()), o);
    }
    EXPECT_FALSE(db->findObjectByPath(u"<DiagLayerContainer::DLC><BaseVariant::bv>"));   // exact compare
    EXPECT_FALSE(db->findObjectByPath(u"<DiagLayerContainer::DLC"));
    EXPECT_FALSE(db->findObjectByPath(u"garbage"));

    // the position follows moves; a removed object is not found any more
    ASSERT_TRUE(moveItem(req.get(), p3->getOwnerMember(), 2, 1));
    // moveItem counts from 0 and the path from 1: going from index 2 to index 1 turns "::3" into
    // "::2".
    EXPECT_EQ(u8(p3->getPath()), reqPath + "<" + pc + "::2>");
    // The ID is read before the removal. The pointer p2 still holds the object afterwards, so the
    // failing lookup shows that being in the tree counts, not being alive.
    uint32_t id = p2->getId();
    ASSERT_TRUE(removeObject(p2.get()));
    EXPECT_FALSE(db->findObjectById(id));
}

TEST_F(Model, ScalarValuesPresenceAndLexicalForms) {
    REQUIRE_MODEL();
    ODBObjectPtr svc = add(m.bv.get(), kDiagService, u"S");
    fillScalars(svc.get());
    const ClassMeta* c = svc->getClassMeta();
    int numbers = 0;
    for (const MemberMeta* mm : c->members) {
        if (!mm->isScalar() || mm == c->odxId) continue;
        EXPECT_TRUE(hasValue(svc.get(), mm)) << mm->name;
        ASSERT_TRUE(removeValue(svc.get(), mm));
        EXPECT_FALSE(hasValue(svc.get(), mm)) << mm->name;
        // An enumeration without a value reads as -1, so hasValue is what tells absence from an
        // unknown text, which reads as -1 too.
        if (mm->kind == MemberKind::Enum) EXPECT_EQ(getEnum(svc.get(), mm), -1);
        if (mm->isNumber()) ++numbers;
    }

    // text forms against canonical formatting, on a class that has the member kind
    struct Case { MemberKind kind; const char16_t* in; bool lexical; const char* canonical; };
    // The lexical form is kept only when the text differs from what the parsed value would be
    // written as. "0.50" parses to 0.5, which is written "0.5", so the original text is kept;
    // "0.5" needs no such copy. Text that does not fit the type, such as "abc" for a double or
    // "-1" for an unsigned number, gives the value 0 but still keeps its text.
    const Case cases[] = {
        {MemberKind::Double, u"0.5", false, "0.5"},   {MemberKind::Double, u"0.50", true, "0.5"},
        {MemberKind::Double, u"1E-3", true, "0.001"}, {MemberKind::Double, u"abc", true, "0"},
        {MemberKind::UInt, u"42", false, "42"},       {MemberKind::UInt, u" 42", true, "42"},
        {MemberKind::UInt, u"-1", true, "0"},         {MemberKind::Int, u"-7", false, "-7"},
        {MemberKind::Bool, u"true", false, "true"},   {MemberKind::Bool, u"1", true, "true"},
    };
    for (const Case& k : cases) {
        // Searches for the first class the base variant can hold that has a member of the wanted
        // kind. The condition assigns mm, and the loop stops at once on a match, so owner and mm
        // belong together. A kind found in no such class is passed over without a failure.
        const ClassMeta* owner = nullptr;
        const MemberMeta* mm = nullptr;
        for (const ClassMeta* cc : allClasses())
            if (holderOf(m.bv.get(), cc->id) && (mm = firstOfKind(cc, k.kind))) { owner = cc; break; }
        if (!owner) continue;
        ODBObjectPtr o = add(m.bv.get(), owner->id);
        ASSERT_TRUE(setText(o.get(), mm, k.in));
        EXPECT_EQ(getText(o.get(), mm), k.in) << mm->name;
        EXPECT_EQ(hasLexical(o.get(), mm), k.lexical) << u8(k.in);
        // a typed setter clears the lexical form
        if (mm->kind == MemberKind::Double) setDouble(o.get(), mm, getDouble(o.get(), mm));
        else setInt(o.get(), mm, getInt(o.get(), mm));
        // Writing back the value just read is enough to drop the original text: "1E-3" reads back
        // unchanged before the setter and as "0.001" after it.
        EXPECT_FALSE(hasLexical(o.get(), mm));
        EXPECT_EQ(u8(getText(o.get(), mm)), k.canonical) << u8(k.in);
    }

    // an unknown enumeration text is kept as it stood
    for (const MemberMeta* mm : c->members) {
        if (mm->kind != MemberKind::Enum) continue;
        ASSERT_TRUE(setText(svc.get(), mm, u"NO-SUCH-VALUE"));
        EXPECT_EQ(u8(getText(svc.get(), mm)), "NO-SUCH-VALUE");
        EXPECT_EQ(getEnum(svc.get(), mm), -1);
        // A text the enumeration knows replaces the unknown one and is stored as its value alone,
        // with no lexical form left. One enumeration member is enough, hence the break below.
        ASSERT_TRUE(setText(svc.get(), mm, fromUtf8(mm->enumeration->values[0].text)));
        EXPECT_FALSE(hasLexical(svc.get(), mm));
        EXPECT_EQ(getEnum(svc.get(), mm), mm->enumeration->values[0].value);
        break;
    }
}

TEST_F(Model, TypedInterfaces) {
    REQUIRE_MODEL();
    OmxKelmotDbPtr root = db->getRoot();
    ASSERT_TRUE(root);
    root->setOdxVersion(u"2.2.0");
    EXPECT_EQ(u8(root->getOdxVersion()), "2.2.0");
    // Null and the empty string differ: null takes the attribute away, while the empty string set
    // next is a value that is present.
    root->setOdxVersion(static_cast<const char16_t*>(nullptr));   // null: no text
    EXPECT_FALSE(root->hasOdxVersion());
    root->setOdxVersion(u"");
    EXPECT_TRUE(root->hasOdxVersion());
    EXPECT_FALSE(root->hasLegacy());
    root->setLegacy(true);
    EXPECT_TRUE(root->getLegacy());
    root->setConsistencyState(-2);
    EXPECT_EQ(root->getConsistencyState(), -2);
    root->removeConsistencyState();
    EXPECT_FALSE(root->hasConsistencyState());

    // lists: append names the new child, find, move up and down, remove
    EXPECT_EQ(root->getDiagLayerContainersCount(), 1u);
    OmxDiagLayerContainerPtr a = root->appendDiagLayerContainers();
    OmxDiagLayerContainerPtr b = root->appendDiagLayerContainers();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->getShortName().empty());
    EXPECT_NE(a->getShortName(), b->getShortName());
    EXPECT_EQ(root->findDiagLayerContainers(b->getShortName()), b);
    // The list is now the model's container, a, b. Moving index 2 up returns the new index 1 and
    // gives container, b, a; moving index 1 down further on restores the order. A move past the
    // start changes nothing and returns the index it was given.
    EXPECT_EQ(root->moveDiagLayerContainersUp(2), 1);
    EXPECT_EQ(root->getDiagLayerContainers(1), b);
    EXPECT_EQ(root->moveDiagLayerContainersUp(0), 0);   // already first
    EXPECT_EQ(root->moveDiagLayerContainersDown(1), 2);
    EXPECT_TRUE(root->removeDiagLayerContainers(a.get()));
    EXPECT_FALSE(root->removeDiagLayerContainers(a.get()));
    EXPECT_EQ(root->getDiagLayerContainersCount(), 2u);

    // The typed pointer wraps the same object as m.bv, so a name set through one is read through
    // the other.
    OmxBaseVariantPtr bv{m.bv};
    ASSERT_TRUE(bv);
    bv->setShortName(u"BV2");
    EXPECT_EQ(u8(m.bv->getShortName()), "BV2");
    bv->setOdxId(u"ID.BV");
    EXPECT_EQ(findByOdxId(db, u"ID.BV"), m.bv.get());
    // an optional child: absent, created on demand, removed
    EXPECT_FALSE(bv->getLongName());
    // Only this call makes the child; the plain getter above returned null and left it absent. A
    // second call returns the existing child instead of replacing it.
    auto ln = bv->getOrCreateLongName();
    ASSERT_TRUE(ln);
    EXPECT_EQ(bv->getOrCreateLongName(), ln);
    bv->removeLongName();
    EXPECT_FALSE(bv->hasLongName());
}

TEST_F(Model, ReferenceResolution) {
    REQUIRE_MODEL();
    // The names overlap on purpose: DOP_Temp exists in two layers, ReadTemp is both a service and
    // a parameter, and P is both the referring parameter and a DOP. A lookup that ignored scope or
    // target class would hit the wrong object.
    ODBObjectPtr dop = add(ddds(m.bv.get()).get(), kDataObjectProp, u"DOP_Temp");
    setId(dop.get(), u"BV.DOP_Temp");
    ODBObjectPtr svc = add(m.bv.get(), kDiagService, u"ReadTemp");
    setId(svc.get(), u"BV.ReadTemp");
    ODBObjectPtr req = add(m.bv.get(), kRequest, u"RQ");
    ODBObjectPtr par = add(req.get(), kParam, u"P");
    ODBObjectPtr ev2 = add(m.container.get(), kEcuVariant, u"EV2");
    ODBObjectPtr evDop = add(ddds(ev2.get()).get(), kDataObjectProp, u"DOP_Temp");   // same name elsewhere
    setId(evDop.get(), u"EV2.DOP_Temp");
    ODBObjectPtr twin = add(req.get(), kParam, u"ReadTemp");      // a parameter named like the service
    ODBObjectPtr dopTwin = add(ddds(m.bv.get()).get(), kDataObjectProp, u"P");   // ... and a DOP like the parameter

    // the parameter's DOP reference: its target is a DOP (DopBase or derived)
    const MemberMeta* refm = par->getClassMeta()->member("DopRef");
    ODBObject* holderObj = par.get();
    ASSERT_TRUE(refm && refm->targetClass && refm->targetClass->id == kDopBase);
    ODBReferencePtr r = getReference(holderObj, refm);
    ASSERT_TRUE(r);
    // Kind 0 and state 0 mean that no link is set. Below, kind 128 is an ODXLINK, 32 a short name
    // reference and 16 a short name path.
    EXPECT_EQ(r->getKind(), 0u);
    EXPECT_EQ(r->getState(), 0u);

    struct Case { const char* what; std::function<void()> set; ODBObject* expect; uint32_t kind; };
    // The setters are lambdas because all cases share the one reference r: each runs just before
    // its checks and replaces the form the previous case left. In the "snpathref" case
    // "BV.DOP_Temp" is read as the layer BV and the DOP in it, although the same text is also that
    // DOP's ODX ID.
    const Case cases[] = {
        {"odxlink", [&] { r->setOdxLink(u"BV.DOP_Temp"); }, dop.get(), 128},
        {"odxlink docref", [&] { r->setOdxLink(u"EV2.DOP_Temp", u"EV2", u"LAYER"); }, evDop.get(), 128},
        {"odxlink wrong docref", [&] { r->setOdxLink(u"BV.DOP_Temp", u"EV2", u"LAYER"); }, nullptr, 128},
        {"odxlink unknown", [&] { r->setOdxLink(u"NO.SUCH"); }, nullptr, 128},
        {"odxlink to another class", [&] { r->setOdxLink(u"BV.ReadTemp"); }, nullptr, 128},
        {"snref nearest scope", [&] { r->setSnRef(u"DOP_Temp"); }, dop.get(), 32},
        {"snref past the holder's own class", [&] { r->setSnRef(u"P"); }, dopTwin.get(), 32},
        {"snref of another class only", [&] { r->setSnRef(u"ReadTemp"); }, nullptr, 32},
        {"snref unknown", [&] { r->setSnRef(u"Nothing"); }, nullptr, 32},
        {"snpathref", [&] { r->setSnPathRef(u"BV.DOP_Temp"); }, dop.get(), 16},
        {"snpathref to another class", [&] { r->setSnPathRef(u"BV.ReadTemp"); }, nullptr, 16},
        {"snpathref broken", [&] { r->setSnPathRef(u"RQ.X"); }, nullptr, 16},
    };
    for (const Case& k : cases) {
        k.set();
        EXPECT_EQ(r->getKind(), k.kind) << k.what;
        ODBObjectPtr t(r->getTarget(), false);
        EXPECT_EQ(t.get(), k.expect) << k.what;
        // State 128 means the target was found, 64 that a link is set but leads nowhere. The kind
        // stays that of the link in both cases.
        EXPECT_EQ(r->getState(), k.expect ? 128u : 64u) << k.what;
    }
    // an unresolvable reference keeps its texts
    r->setOdxLink(u"NO.SUCH", u"X", u"LAYER", u"1.0");
    EXPECT_EQ(u8(r->getIdRef()), "NO.SUCH");
    EXPECT_EQ(u8(r->getDocRef()), "X");
    EXPECT_EQ(u8(r->getRevision()), "1.0");
    // Presence depends on the link being set, not on its being resolvable.
    EXPECT_TRUE(hasValue(holderObj, refm));

    // the ID index follows renames and removals
    r->setOdxLink(u"BV.DOP_Temp");
    // The reference stores the ID text, so renaming the target does not change the link: it still
    // asks for "BV.DOP_Temp", which no object holds now.
    setId(dop.get(), u"BV.DOP_Renamed");
    EXPECT_FALSE(ODBObjectPtr(r->getTarget(), false));
    EXPECT_EQ(findByOdxId(db, u"BV.DOP_Renamed"), dop.get());
    ASSERT_TRUE(removeObject(dop.get()));
    EXPECT_FALSE(findByOdxId(db, u"BV.DOP_Renamed"));

    // set target: ODXLINK with DOCREF to another layer, clear with null; an object of another
    // class is refused
    ASSERT_TRUE(r->setTarget(evDop.get()));
    // The link's texts are derived from the target. The parameter lies in BV and evDop in EV2, so
    // besides the ID the link gets EV2 as its document and LAYER as the document type.
    EXPECT_EQ(r->getKind(), 128u);
    EXPECT_EQ(u8(r->getIdRef()), "EV2.DOP_Temp");
    EXPECT_EQ(u8(r->getDocRef()), "EV2");
    EXPECT_EQ(u8(r->getDocType()), "LAYER");
    EXPECT_EQ(ODBObjectPtr(r->getTarget(), false).get(), evDop.get());
    // A refused target leaves the earlier link as it was, which the next line confirms.
    EXPECT_FALSE(r->setTarget(svc.get()));
    EXPECT_EQ(ODBObjectPtr(r->getTarget(), false).get(), evDop.get());
    ASSERT_TRUE(r->setTarget(nullptr));
    EXPECT_EQ(r->getKind(), 0u);
    EXPECT_FALSE(hasValue(holderObj, refm));
}

TEST_F(Model, ListsAndChildren) {
    REQUIRE_MODEL();
    ODBObjectPtr req = add(m.bv.get(), kRequest, u"RQ");
    const MemberMeta* params = holderOf(req.get(), kParam);
    ODBObjectPtr a = add(req.get(), kParam, u"A");
    ODBObjectPtr c = add(req.get(), kParam, u"C");
    // Index 1 puts B between A and C, so the order is not that of creation.
    ODBObjectPtr b = add(req.get(), kParam, u"B", 1);
    auto names = [&] {
        std::string s;
        for (uint32_t i = 0; i < getItemCount(req.get(), params); ++i) s += u8(getItem(req.get(), params, i)->getShortName());
        return s;
    };
    EXPECT_EQ(names(), "ABC");
    EXPECT_EQ(findItem(req.get(), params, u"B"), b.get());
    // The target index is the item's place after the move: A taken from 0 to 2 of "ABC" gives
    // "BCA". With three items index 3 is out of range, so the next move is refused.
    EXPECT_TRUE(moveItem(req.get(), params, 0, 2));
    EXPECT_EQ(names(), "BCA");
    EXPECT_FALSE(moveItem(req.get(), params, 0, 3));
    EXPECT_EQ(a->getParent(), req.get());
    EXPECT_EQ(a->getIndexInOwner(), 2);
    // an object cannot go into its own subtree, nor twice into the tree
    EXPECT_FALSE(insertObject(a.get(), holderOf(a.get(), kParam), req.get()));
    EXPECT_FALSE(insertObject(req.get(), params, a.get()));
    ASSERT_TRUE(removeObject(c.get()));
    EXPECT_EQ(names(), "BA");
    // The removed object lives on through its pointer, but without a parent.
    EXPECT_EQ(c->getParent(), nullptr);

    // generic child lists
    bool found = false;
    // Walks the child lists by number, without naming the member, and must still meet the
    // parameter B.
    for (uint32_t l = 0; l < req->getListCount(); ++l)
        for (uint32_t i = 0; i < req->getChildCount(l); ++i) found |= req->getChild(l, i) == b.get();
    EXPECT_TRUE(found);

    // foreign content
    std::vector<ForeignEntry> f{{0, ForeignKind::Comment, "<!-- x -->"}, {2, ForeignKind::Element, "<X-Y a=\"1\"/>"}};
    ASSERT_TRUE(setForeign(req.get(), f));
    EXPECT_EQ(getForeign(req.get()), f);
}

TEST_F(Model, WhatTheFieldEditorsAskOfObjects) {
    REQUIRE_MODEL();
    // hasContent: any attribute, reference or child; recursive: only children that hold something
    OmxDataObjectPropPtr dop(add(ddds(m.bv.get()).get(), kDataObjectProp));
    // A newly made DOP already has an ID and the members ODX requires, so these have to go before
    // it counts as empty.
    dop->removeShortName();
    dop->removeOdxId();
    // what ODX requires of a new DOP
    dop->removeCompuMethod();
    dop->removeDiagCodedType();
    dop->removePhysicalType();
    EXPECT_FALSE(hasContent(dop.object(), false));
    OmxPhysicalTypePtr type = dop->getOrCreatePhysicalType();
    type->removeBaseDataType();
    // The same DOP gives two answers: the flat check is satisfied by the child's existence, the
    // recursive one only once the child holds a value itself.
    EXPECT_TRUE(hasContent(dop.object(), false));
    EXPECT_FALSE(hasContent(dop.object(), true)) << "an empty child holds nothing";
    type->setBaseDataType(eOmxPhysicalDataType_AUint32);
    EXPECT_TRUE(hasContent(dop.object(), true));
    dop->removePhysicalType();
    dop->getUnitRef()->setSnRef(u"km");
    EXPECT_TRUE(hasContent(dop.object(), false)) << "a reference counts";

    // a COMPARAM-REF's value asked by class: made when absent, none when it is of the other class
    OmxProtocolPtr protocol(add(m.container.get(), kProtocol, u"P"));
    OmxComparamRefPtr ref = protocol->appendComparamRefs();
    OmxSimpleValuePtr simple(ref->getOrCreateValue(OmxSimpleValuePtr::classId));
    ASSERT_TRUE(simple);
    EXPECT_EQ(OmxSimpleValuePtr(ref->getOrCreateValue(OmxSimpleValuePtr::classId)).object(), simple.object());
    OmxComparamRefPtr other = protocol->appendComparamRefs();
    // With a complex value in place, asking for a simple one returns null; the existing value is
    // not converted to the class asked for.
    other->createValue(OmxComplexValuePtr::classId);
    EXPECT_FALSE(OmxSimpleValuePtr(other->getOrCreateValue(OmxSimpleValuePtr::classId)));
}

}  // namespace
