// Helpers of the object database tests: build small models through the reflective access, so
// the tests depend on class ids and XML names only, and dump a subtree to a text for comparing
// whole states.
#pragma once

#include "platform/orvadb/orvadb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace odbtest {

using namespace orvadb;

enum : DbObjectClass {
    kDiagLayer = 1, kRoot = 2, kNamed = 3, kLayerElement = 4, kRequest = 6, kDiagComm = 9,
    kDiagService = 14, kParam = 16, kDopBase = 20, kContainer = 23, kCategory = 33,
    kDataObjectProp = 44, kProtocol = 45, kEcuSharedData = 46, kBaseVariant = 47, kEcuVariant = 49,
    kDiagDataDictionarySpec = 52, kParentRef = 93, kNotInheritedDiagComm = 94, kUnit = 18,
};

// The first List or Child member of owner's class that can hold an object of class item.
inline const MemberMeta* holderOf(const ODBObject* owner, DbObjectClass item) {
    const ClassMeta* ic = classMeta(item);
    if (!owner || !ic) return nullptr;
    for (const MemberMeta* m : owner->getClassMeta()->objectMembers)
        if (m->itemClass && ic->isA(m->itemClass)) return m;
    return nullptr;
}

inline ODBObjectPtr add(ODBObject* owner, DbObjectClass cls, const char16_t* name = nullptr, int index = -1) {
    const MemberMeta* m = holderOf(owner, cls);
    if (!m) {
        ADD_FAILURE() << "no member of class " << owner->getClassMeta()->name << " holds class " << cls;
        return {};
    }
    ODBObjectPtr o = createObject(owner, m, cls, index);
    EXPECT_TRUE(o) << "createObject of class " << cls;
    if (o && name) o->setShortName(name);
    return o;
}

// The layer's DIAG-DATA-DICTIONARY-SPEC, created when missing.
inline ODBObjectPtr ddds(ODBObject* layer) {
    const MemberMeta* m = holderOf(layer, kDiagDataDictionarySpec);
    if (!m) { ADD_FAILURE() << "layer without DIAG-DATA-DICTIONARY-SPEC"; return {}; }
    if (ODBObject* c = getChildObject(layer, m)) return ODBObjectPtr(c);
    return createObject(layer, m, kDiagDataDictionarySpec);
}

inline const MemberMeta* scalar(const ODBObject* o, const char* xml) {
    const ClassMeta* c = o->getClassMeta();
    if (const MemberMeta* m = c->memberByXml(xml, MemberForm::Attr)) return m;
    return c->memberByXml(xml, MemberForm::Elem);
}

inline const MemberMeta* firstOfKind(const ClassMeta* c, MemberKind k) {
    for (const MemberMeta* m : c->members)
        if (m->kind == k) return m;
    return nullptr;
}

inline void setId(ODBObject* o, const char16_t* id) {
    const MemberMeta* m = o->getClassMeta()->odxId;
    ASSERT_TRUE(m) << o->getClassMeta()->name << " has no ID";
    setText(o, m, id);
}

// The reference holder of a PARENT-REF (or any object's first reference member).
inline ODBReferencePtr firstRef(ODBObject* o) {
    const MemberMeta* m = firstOfKind(o->getClassMeta(), MemberKind::Ref);
    return m ? getReference(o, m) : ODBReferencePtr();
}

inline ODBObjectPtr addParentRef(ODBObject* layer, ODBObject* parent) {
    ODBObjectPtr pr = add(layer, kParentRef);
    if (!pr) return {};
    ODBReferencePtr r = firstRef(pr.get());
    EXPECT_TRUE(r && r->setTarget(parent));
    return pr;
}

// One NOT-INHERITED-DIAG-COMM entry under a parent ref, naming a diag-comm by SNREF.
inline void addNotInheritedDiagComm(ODBObject* parentRef, const char16_t* name) {
    ODBObjectPtr ni = add(parentRef, kNotInheritedDiagComm);
    ASSERT_TRUE(ni);
    ODBReferencePtr r = firstRef(ni.get());
    ASSERT_TRUE(r);
    r->setSnRef(name);
}

// What the tests need of the model table; empty when all is there, else what is missing.
std::string missingModel();
#define REQUIRE_MODEL()                                                            \
    do {                                                                           \
        std::string missing_ = ::odbtest::missingModel();                          \
        if (!missing_.empty()) GTEST_SKIP() << "model table lacks " << missing_;    \
    } while (0)

std::string dump(const ODBObject* o, bool withIds = false);
// Sets every scalar member of o to a value of its kind (texts "v<slot>"), and lexical forms on
// the numbers where lexical is set.
void fillScalars(ODBObject* o, bool lexical = false);

struct TempDir {
    std::filesystem::path dir;
    TempDir();
    ~TempDir();
    std::u16string file(const char* name) const;
};

inline std::u16string u16(const std::string& s) { return fromUtf8(s); }
inline std::string u8(std::u16string_view s) { return toUtf8(s); }

// A container with a base variant "BV" and an ECU variant "EV" in one in-memory database.
struct SmallModel {
    ODB* db = nullptr;
    ODBObjectPtr root, container, bv, ev;
    explicit SmallModel(ODB* d);
};

}  // namespace odbtest
