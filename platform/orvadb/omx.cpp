// Out-of-line definitions of the typed interfaces and the enumeration tables, generated from the
// model tables over the reflective access.
#include "platform/orvadb/omx.h"
#include "platform/orvadb/internal.h"
#include "platform/orvadb/member_index.h"
#include "platform/orvadb/meta.h"

#include <string>

using namespace orvadb;

namespace {

// The pointer passes through void, so no base class conversion adjusts it: this works only while
// an interface and its object share one address, which the size assertions further down help to
// keep. The const of the typed getters is dropped here because getters and setters use the same
// pointer type.
inline ODBObject* self(const void* p) { return const_cast<ODBObject*>(static_cast<const ODBObject*>(p)); }
// Turns a kM_ index constant into the member's description. The list remove functions compare its
// result with an item's owner member by address.
inline const MemberMeta* mem(uint16_t i) { return memberAt(i); }

// The default short name is worked out from the owner, the member and the class before the object
// exists, and is handed to its creation. An index of -1 is what the append functions pass.
[[maybe_unused]] ODBObject* appendNamed(ODBObject* o, const MemberMeta* m, DbObjectClass cls, int index) {
    ODBObjectPtr c = createObject(o, m, cls, index, defaultShortName(o, m, cls));
    // Detaching hands the reference to the caller, who must release it; the append and insert
    // macros below do so.
    return c ? c.detach() : nullptr;
}

// Answers the item's index after the move, or -1 when i is no index of the list. With three items,
// moving 1 by 1 gives 2, while moving 0 by -1 or 2 by 1 hits an end and gives the old index back.
// A move that moveItem refuses also answers the old index, so a caller can't tell it from an end
// of the list.
[[maybe_unused]] int moveBy(ODBObject* o, const MemberMeta* m, uint32_t i, int delta) {
    uint32_t n = getItemCount(o, m);
    if (i >= n) return -1;
    // Signed 64-bit arithmetic lets a step before the start come out negative: in 32-bit unsigned
    // arithmetic 0 - 1 would be 4294967295.
    int64_t to = static_cast<int64_t>(i) + delta;
    if (to < 0 || to >= static_cast<int64_t>(n)) return static_cast<int>(i);
    return moveItem(o, m, i, static_cast<uint32_t>(to)) ? static_cast<int>(to) : static_cast<int>(i);
}

// As moveBy, over the holders of a reference list.
[[maybe_unused]] int moveRefBy(ODBObject* o, const MemberMeta* m, uint32_t i, int delta) {
    // The bound is the number of reference holders, which is counted apart from the child items
    // that moveBy uses.
    uint32_t n = getReferenceCount(o, m);
    if (i >= n) return -1;
    int64_t to = static_cast<int64_t>(i) + delta;
    if (to < 0 || to >= static_cast<int64_t>(n)) return static_cast<int>(i);
    return moveReference(o, m, i, static_cast<uint32_t>(to)) ? static_cast<int>(to) : static_cast<int>(i);
}

// Adds a holder and points it at the target. A null target is allowed: the holder then stays in
// the list without one and is returned for the caller to fill. When the target is refused, the
// list gets its old length back and the result is empty, so a caller must test it before use.
[[maybe_unused]] ODBReferencePtr addRef(ODBObject* o, const MemberMeta* m, ODBObject* target) {
    ODBReferencePtr r = insertReference(o, m, -1);
    if (r && target && !r->setTarget(target)) {
        // The new holder was inserted with index -1 and is taken to be the last one: if the list
        // held three, the count is now 4 and index 3 is removed.
        removeReferenceAt(o, m, getReferenceCount(o, m) - 1);
        return {};
    }
    return r;
}

// A short name is stored without looking for its target, so unlike addRef there is nothing to undo
// here. The result is empty only when no holder could be inserted.
[[maybe_unused]] ODBReferencePtr addSnRef(ODBObject* o, const MemberMeta* m, std::u16string_view name) {
    ODBReferencePtr r = insertReference(o, m, -1);
    if (r) r->setSnRef(name);
    return r;
}

}  // namespace

namespace orvadb {
namespace {
// The typed getters give 0, no value of any enumeration, for an absent member.
int32_t getTypedEnum(const ODBObject* o, const MemberMeta* m) { return hasValue(o, m) ? getEnum(o, m) : 0; }
}  // namespace
}  // namespace orvadb

#ifdef ORVADB_HAVE_MEMBERS
// The member list is expanded twice. This first pass makes the function bodies, and as those are
// defined outside their classes, the begin and end markers have nothing to open or close. The
// macros are then defined anew for the second pass, which only checks sizes.
#define ODB_MEMBERS_BEGIN(N)
#define ODB_MEMBERS_END(N)
// The common body of the numeric, boolean and enumeration members. GET and SET name functions of
// orvadb, and T is the type the caller sees. For a class Foo with a member Bar it defines getBar,
// setBar, hasBar and removeBar of OmxFoo, all of them using the index kM_Foo_Bar. That constant
// must therefore exist for each member listed, or the expansion doesn't compile.
#define ODB_NUM_DEF_(N, M, T, GET, SET)                                                              \
    T Omx##N::get##M() const { return static_cast<T>(orvadb::GET(self(this), mem(kM_##N##_##M))); }          \
    void Omx##N::set##M(T v) { orvadb::SET(self(this), mem(kM_##N##_##M), v); }                              \
    bool Omx##N::has##M() const { return orvadb::hasValue(self(this), mem(kM_##N##_##M)); }                  \
    void Omx##N::remove##M() { orvadb::removeValue(self(this), mem(kM_##N##_##M)); }
// The pointer setter tests for null before it makes a view, because building a string view from a
// null pointer is undefined. It reads up to the terminating zero, while the view setter passes on
// the length it was given.
#define ODB_TEXT(N, M, F, X, O)                                                                         \
    MString Omx##N::get##M() const { return orvadb::getText(self(this), mem(kM_##N##_##M)); }                \
    void Omx##N::set##M(const char16_t* v) {                                                         \
        if (v) orvadb::setText(self(this), mem(kM_##N##_##M), std::u16string_view(v));                      \
        else orvadb::removeValue(self(this), mem(kM_##N##_##M));                                              \
    }                                                                                                \
    void Omx##N::set##M(std::u16string_view v) { orvadb::setText(self(this), mem(kM_##N##_##M), v); }        \
    bool Omx##N::has##M() const { return orvadb::hasValue(self(this), mem(kM_##N##_##M)); }                  \
    void Omx##N::remove##M() { orvadb::removeValue(self(this), mem(kM_##N##_##M)); }
// The three integer kinds share getInt and setInt and differ only in the type the getter casts to.
// The cast doesn't check the range: a stored -1 read through an unsigned 32-bit getter comes out
// as 4294967295.
#define ODB_INT(N, M, F, X, O) ODB_NUM_DEF_(N, M, int32_t, getInt, setInt)
#define ODB_UINT(N, M, F, X, O) ODB_NUM_DEF_(N, M, uint32_t, getInt, setInt)
#define ODB_INT64(N, M, F, X, O) ODB_NUM_DEF_(N, M, int64_t, getInt, setInt)
#define ODB_DOUBLE(N, M, F, X, O) ODB_NUM_DEF_(N, M, double, getDouble, setDouble)
#define ODB_BOOL(N, M, F, X, O) ODB_NUM_DEF_(N, M, bool, getBool, setBool)
// Reads go through getTypedEnum instead of getEnum, so that an absent member is tested first. That
// helper sits in an unnamed namespace inside orvadb because the shared body puts orvadb:: before
// the name. The additional setter takes a plain number, for callers that have no value of the
// enumeration type.
#define ODB_ENUM(N, M, E, F, X, O)                                                                      \
    ODB_NUM_DEF_(N, M, eOmx##E, getTypedEnum, setEnum)                                               \
    void Omx##N::set##M(int32_t v) { orvadb::setEnum(self(this), mem(kM_##N##_##M), v); }
// Target access goes through the holder: it is fetched first, then asked for its target or given a
// new one. Setting answers false when there is no holder or when the holder refuses the target.
// Having a holder doesn't mean that the reference is set, so has asks for the member's value
// instead of testing the holder.
#define ODB_REF(N, M, T, L, S, P, O)                                                                    \
    ODBReferencePtr Omx##N::get##M() const { return orvadb::getReference(self(this), mem(kM_##N##_##M)); }   \
    ODBObjectPtr Omx##N::get##M##Target() const {                                                    \
        ODBReferencePtr r = orvadb::getReference(self(this), mem(kM_##N##_##M));                             \
        return r ? ODBObjectPtr(r->getTarget(), false) : ODBObjectPtr();                             \
    }                                                                                                \
    bool Omx##N::set##M##Target(ODBObject* t) {                                                      \
        ODBReferencePtr r = orvadb::getReference(self(this), mem(kM_##N##_##M));                             \
        return r && r->setTarget(t);                                                                 \
    }                                                                                                \
    bool Omx##N::has##M() const { return orvadb::hasValue(self(this), mem(kM_##N##_##M)); }                  \
    void Omx##N::remove##M() { orvadb::removeValue(self(this), mem(kM_##N##_##M)); }
// Both add functions append at the end. The one that takes a target can come back empty with the
// list unchanged, so its result needs a test. Up means one index lower and Down one higher, with
// the results of moveRefBy: the old index at either end, -1 for an index outside the list.
#define ODB_REFLIST(N, M, T, W, L, S, P, O)                                                             \
    uint32_t Omx##N::get##M##Count() const { return orvadb::getReferenceCount(self(this), mem(kM_##N##_##M)); } \
    ODBReferencePtr Omx##N::get##M(uint32_t i) const {                                               \
        return orvadb::getReferenceAt(self(this), mem(kM_##N##_##M), i);                                     \
    }                                                                                                \
    ODBObjectPtr Omx##N::get##M##Target(uint32_t i) const {                                          \
        ODBReferencePtr r = orvadb::getReferenceAt(self(this), mem(kM_##N##_##M), i);                        \
        return r ? ODBObjectPtr(r->getTarget(), false) : ODBObjectPtr();                             \
    }                                                                                                \
    ODBReferencePtr Omx##N::add##M(ODBObject* t) { return addRef(self(this), mem(kM_##N##_##M), t); } \
    ODBReferencePtr Omx##N::add##M##SnRef(std::u16string_view s) {                                   \
        return addSnRef(self(this), mem(kM_##N##_##M), s);                                           \
    }                                                                                                \
    bool Omx##N::remove##M(uint32_t i) { return orvadb::removeReferenceAt(self(this), mem(kM_##N##_##M), i); } \
    int Omx##N::move##M##Up(uint32_t i) { return moveRefBy(self(this), mem(kM_##N##_##M), i, -1); }  \
    int Omx##N::move##M##Down(uint32_t i) { return moveRefBy(self(this), mem(kM_##N##_##M), i, 1); }
// A single child is read as item 0 of its member. In getOrCreate the class matters only when there
// is no child yet: an existing one is returned as it is, even if its class differs from cls. The
// create function doesn't look for an existing child itself but goes straight to createObject.
#define ODB_CHILD(N, M, I, X, O)                                                                        \
    Omx##I##Ptr Omx##N::get##M() const {                                                             \
        return Omx##I##Ptr(orvadb::itemRef(self(this), mem(kM_##N##_##M), 0));                     \
    }                                                                                                \
    Omx##I##Ptr Omx##N::getOrCreate##M(DbObjectClass cls) {                                          \
        if (ODBObjectPtr c = orvadb::itemRef(self(this), mem(kM_##N##_##M), 0)) return Omx##I##Ptr(c); \
        return create##M(cls);                                                                       \
    }                                                                                                \
    Omx##I##Ptr Omx##N::create##M(DbObjectClass cls) {                                               \
        return Omx##I##Ptr(orvadb::createObject(self(this), mem(kM_##N##_##M), cls));                        \
    }                                                                                                \
    bool Omx##N::has##M() const { return orvadb::getChildObject(self(this), mem(kM_##N##_##M)) != nullptr; } \
    void Omx##N::remove##M() { orvadb::removeValue(self(this), mem(kM_##N##_##M)); }
// Append and insert receive a detached object: the typed pointer is built first and takes its own
// reference, and only then is the detached one released. In the other order the object could be
// gone before the pointer holds it. Remove accepts an item only if its parent is this object and
// its owner member is this very list, so an item from another list of the same parent is refused
// with false.
#define ODB_LIST(N, M, I, W, X, O)                                                                      \
    uint32_t Omx##N::get##M##Count() const { return orvadb::getItemCount(self(this), mem(kM_##N##_##M)); }   \
    Omx##I##Ptr Omx##N::get##M(uint32_t i) const {                                                   \
        return Omx##I##Ptr(orvadb::itemRef(self(this), mem(kM_##N##_##M), i));                         \
    }                                                                                                \
    Omx##I##Ptr Omx##N::append##M(DbObjectClass cls) {                                               \
        ODBObject* c = appendNamed(self(this), mem(kM_##N##_##M), cls, -1);                          \
        Omx##I##Ptr p(c, true);                                                                      \
        if (c) c->Release();                                                                         \
        return p;                                                                                    \
    }                                                                                                \
    Omx##I##Ptr Omx##N::insert##M(uint32_t i, DbObjectClass cls) {                                   \
        ODBObject* c = appendNamed(self(this), mem(kM_##N##_##M), cls, static_cast<int>(i));         \
        Omx##I##Ptr p(c, true);                                                                      \
        if (c) c->Release();                                                                         \
        return p;                                                                                    \
    }                                                                                                \
    bool Omx##N::remove##M(ODBObject* item) {                                                        \
        return item && item->getParent() == self(this) &&                                            \
               item->getOwnerMember() == mem(kM_##N##_##M) && orvadb::removeObject(item);                    \
    }                                                                                                \
    int Omx##N::move##M##Up(uint32_t i) { return moveBy(self(this), mem(kM_##N##_##M), i, -1); }     \
    int Omx##N::move##M##Down(uint32_t i) { return moveBy(self(this), mem(kM_##N##_##M), i, 1); }    \
    Omx##I##Ptr Omx##N::find##M(std::u16string_view s) const {                                       \
        return Omx##I##Ptr(orvadb::findItemRef(self(this), mem(kM_##N##_##M), s));                        \
    }
#include "platform/orvadb/model/members.def"
#include "platform/orvadb/model/undef_members.h"
#undef ODB_NUM_DEF_

// An interface must add no data: the object and its interfaces share one address.
#define ODB_MEMBERS_BEGIN(N) static_assert(sizeof(Omx##N) == sizeof(ODBObject));
#define ODB_MEMBERS_END(N)
// In this pass the members expand to nothing, which leaves one size assertion for each class. A
// new kind of member macro needs an empty definition here as well as a body above, or its entries
// in the list won't compile.
#define ODB_TEXT(...)
#define ODB_INT(...)
#define ODB_UINT(...)
#define ODB_INT64(...)
#define ODB_DOUBLE(...)
#define ODB_BOOL(...)
#define ODB_ENUM(...)
#define ODB_REF(...)
#define ODB_REFLIST(...)
#define ODB_CHILD(...)
#define ODB_LIST(...)
#include "platform/orvadb/model/members.def"
#include "platform/orvadb/model/undef_members.h"
#endif

#if __has_include("platform/orvadb/model/enums.def")
namespace {
// The result may be null, so the functions below test it before they use the table.
const EnumMeta* enumMeta(const char* name) { return enumByName(name); }
}
// The enumeration argument of the count and index functions is unnamed and serves only to choose
// the overload; the bool isn't used in any of them. The table is looked up by the enumeration's
// name as text. An index is a position in the table, not a value: with three entries, indexes 0 to
// 2 are valid, and index 3 gives an empty text or the value -1. The lookup by value searches for
// the number itself and gives an empty text when no entry has it.
#define ODB_ENUM_BEGIN(E)                                                                            \
    uint32_t getEnumCount(eOmx##E, bool) {                                                           \
        const EnumMeta* e = enumMeta(#E);                                                            \
        return e ? static_cast<uint32_t>(e->values.size()) : 0;                                      \
    }                                                                                                \
    MString getEnumStringByIndex(eOmx##E, uint32_t i, bool) {                                        \
        const EnumMeta* e = enumMeta(#E);                                                            \
        return e && i < e->values.size() ? fromUtf8(e->values[i].text) : MString();                  \
    }                                                                                                \
    eOmx##E getEnumValueByIndex(eOmx##E, uint32_t i, bool) {                                         \
        const EnumMeta* e = enumMeta(#E);                                                            \
        return static_cast<eOmx##E>(e && i < e->values.size() ? e->values[i].value : -1);            \
    }                                                                                                \
    MString getEnumStringByValue(eOmx##E v, bool) {                                                  \
        const EnumMeta* e = enumMeta(#E);                                                            \
        const EnumValueMeta* x = e ? e->byValue(v) : nullptr;                                        \
        return x ? fromUtf8(x->text) : MString();                                                    \
    }
// The functions read values and texts from the table at run time, so the single entries of the
// list produce no code here.
#define ODB_ENUM_VALUE(E, Ident, Value, Text)
#define ODB_ENUM_END(E)
#include "platform/orvadb/model/enums.def"
#undef ODB_ENUM_BEGIN
#undef ODB_ENUM_VALUE
#undef ODB_ENUM_END
#endif
