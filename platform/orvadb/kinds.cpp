/*
 * Converts between an object's class and the number of its kind, with a text as the link between
 * the two. Reading takes the class's text and looks up its value in the enumeration; setting looks
 * up the value's text and searches the class tree under the element class for it. Both go through
 * kindText, so they must agree on what text a class has.
 */
#include "platform/orvadb/kinds.h"

#include <cstring>

#include "platform/orvadb/check/required.h"
#include "platform/orvadb/check/typing.h"
#include "platform/orvadb/classes.h"
#include "platform/orvadb/meta.h"

namespace orvadb {

namespace {

struct KindTable {
    const char* base;
    const char* enumeration;
};
// Each entry pairs the macro's Name and EnumName, turned into strings; Member is not used here.
const KindTable kKinds[] = {
#define ODB_KIND(Name, Member, EnumName) {#Name, #EnumName},
#include "platform/orvadb/model/kinds.def"
#undef ODB_KIND
};

const KindTable* kindTable(std::string_view base) {
    for (const KindTable& k : kKinds)
        if (base == k.base) return &k;
    return nullptr;
}

// The text that names a class's kind: its xsi:type, else its element for the plain class.
std::string_view kindText(const ClassMeta* c, const ClassMeta* base) {
    return c == base ? std::string_view(c->element) : std::string_view(c->xsiType);
}

const ClassMeta* findKind(const ClassMeta* c, const ClassMeta* base, std::string_view text) {
    // A class with an empty element name is never the result itself, but its derived classes are
    // still searched.
    if (kindText(c, base) == text && c->element[0]) return c;
    for (const ClassMeta* d : c->derived)
        if (const ClassMeta* f = findKind(d, base, text)) return f;
    return nullptr;
}

}  // namespace

int32_t getKindValue(const ODBObject* o, std::string_view base) {
    const KindTable* k = kindTable(base);
    const ClassMeta* b = classByName(base);
    // 0 also stands for a null object, an unknown base and an object of another element, so
    // callers cannot tell these apart.
    if (!o || !k || !b || !o->getClassMeta() || !o->getClassMeta()->isA(b)) return 0;
    const EnumMeta* e = enumByName(k->enumeration);
    const EnumValueMeta* v = e ? e->byText(kindText(o->getClassMeta(), b)) : nullptr;
    return v ? v->value : 0;
}

DbObjectClass kindClass(std::string_view base, int32_t value) {
    const KindTable* k = kindTable(base);
    const ClassMeta* b = classByName(base);
    const EnumMeta* e = k ? enumByName(k->enumeration) : nullptr;
    const EnumValueMeta* v = e ? e->byValue(value) : nullptr;
    const ClassMeta* c = v && b ? findKind(b, b, v->text) : nullptr;
    return c ? c->id : 0;
}

bool isKnownByKindsOnly(const ClassMeta* c) {
    const KindTable* k = c ? kindTable(c->name) : nullptr;
    const EnumMeta* e = k ? enumByName(k->enumeration) : nullptr;
    return e && !e->byText(kindText(c, c));
}

bool kindAllowed(const ODBObject* o, std::string_view base, int32_t value) {
    const ClassMeta* c = classMeta(kindClass(base, value));
    // Only coded types are tested against their owner; a null object or a value without a class
    // passes, which is why setKindValue tests cls itself.
    return !o || !c || !c->isA(classMeta(eOmxClass_DiagCodedType)) || kindFitsOwner(o, c);
}

bool setKindValue(ODBObject* o, std::string_view base, int32_t value) {
    const ClassMeta* b = classByName(base);
    if (!o || !b || !o->getClassMeta() || !o->getClassMeta()->isA(b)) return false;
    const DbObjectClass cls = kindClass(base, value);
    // The class changes only after the other tests pass, and required members follow because they
    // depend on the new class.
    if (!cls || !kindAllowed(o, base, value) || !setObjectClass(o, cls)) return false;
    // What the new kind requires comes with it, as with a new element (a CODED-CONST's coded type).
    giveRequiredMembers(o);
    return true;
}

}  // namespace orvadb
