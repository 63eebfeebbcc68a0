// The metadata registry, built once from the model tables.
#include "platform/orvadb/internal.h"
#include "platform/orvadb/member_index.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace orvadb {
namespace {

// Turns the model tables into linked class, member and enumeration descriptors and answers lookups
// on them. The tables expand into raw arrays that end with a null row, and the first call of reg()
// builds the Registry from those. The build runs in a fixed order: enumerations and classes come
// first so that members can link to them by name, then slots, shared lists and the per-class
// shortcuts. After that the lookup functions only read the registry or walk the descriptors it
// owns.
struct RawClass {
    DbObjectClass id;
    const char* name;
    const char* base;
    const char* element;
    const char* xsi;
};

// Links are still names here, because no descriptor exists yet. A null enumName, item or target
// means no link, while an empty xml, wrapper, snref or snpathref means the member has no such
// element. Rows that give no target get null from the default.
struct RawMember {
    const char* cls;
    const char* name;
    MemberKind kind;
    MemberForm form;
    const char* xml;
    const char* wrapper;
    const char* snref;
    const char* snpathref;
    const char* enumName;
    const char* item;
    const char* target = nullptr;
};

const RawClass kRawClasses[] = {
#ifdef ORVADB_HAVE_CLASSES
#define ODB_CLASS(Id, Name, Base, Elem, Xsi) {Id, #Name, #Base, Elem, Xsi},
#include "platform/orvadb/model/classes.def"
#undef ODB_CLASS
#endif
    {0, nullptr, nullptr, nullptr, nullptr}};

#if defined(ORVADB_HAVE_CLASSES) && __has_include("platform/orvadb/model/members.def")
// Tells the Registry constructor that kRawMembers exists; without it classes are built with no
// members.
#define ORVADB_MEMBERS_TABLE 1
const RawMember kRawMembers[] = {
#define F_Attr MemberForm::Attr
#define F_Elem MemberForm::Elem
#define F_Content MemberForm::Content
#define F_Markup MemberForm::Markup
#define ODB_MEMBERS_BEGIN(N)
#define ODB_MEMBERS_END(N)
#define ODB_S_(N, M, K, F, X) {#N, #M, MemberKind::K, F_##F, X, "", "", "", nullptr, nullptr},
#define ODB_TEXT(N, M, F, X, O) ODB_S_(N, M, Text, F, X)
#define ODB_INT(N, M, F, X, O) ODB_S_(N, M, Int, F, X)
#define ODB_UINT(N, M, F, X, O) ODB_S_(N, M, UInt, F, X)
#define ODB_INT64(N, M, F, X, O) ODB_S_(N, M, Int64, F, X)
#define ODB_DOUBLE(N, M, F, X, O) ODB_S_(N, M, Double, F, X)
#define ODB_BOOL(N, M, F, X, O) ODB_S_(N, M, Bool, F, X)
#define ODB_ENUM(N, M, E, F, X, O) {#N, #M, MemberKind::Enum, F_##F, X, "", "", "", #E, nullptr},
#define ODB_REF(N, M, T, L, S, P, O) {#N, #M, MemberKind::Ref, MemberForm::None, L, "", S, P, nullptr, nullptr, #T},
#define ODB_REFLIST(N, M, T, W, L, S, P, O) {#N, #M, MemberKind::RefList, MemberForm::None, L, W, S, P, nullptr, nullptr, #T},
#define ODB_CHILD(N, M, I, X, O) {#N, #M, MemberKind::Child, MemberForm::None, X, "", "", "", nullptr, #I},
#define ODB_LIST(N, M, I, W, X, O) {#N, #M, MemberKind::List, MemberForm::None, X, W, "", "", nullptr, #I},
#include "platform/orvadb/model/members.def"
#include "platform/orvadb/model/undef_members.h"
#undef ODB_S_
    {nullptr, nullptr, MemberKind::Text, MemberForm::None, "", "", "", "", nullptr, nullptr}};
#endif

// A row with a null ident opens an enumeration and the rows after it are its values, so an opening
// row must come before any value row.
struct RawEnumValue {
    const char* enumName;
    const char* ident;
    int32_t value;
    const char* text;
};
const RawEnumValue kRawEnumValues[] = {
#if __has_include("platform/orvadb/model/enums.def")
#define ODB_ENUM_BEGIN(E) {#E, nullptr, 0, nullptr},
#define ODB_ENUM_VALUE(E, Ident, Value, Text) {#E, #Ident, Value, Text},
#define ODB_ENUM_END(E)
#include "platform/orvadb/model/enums.def"
#undef ODB_ENUM_BEGIN
#undef ODB_ENUM_VALUE
#undef ODB_ENUM_END
#endif
    {nullptr, nullptr, 0, nullptr}};

// The deques own the descriptors and the vectors and maps only point at them. push_back on a deque
// leaves existing elements in place, so pointers taken during the build stay valid; a vector could
// move them.
struct Registry {
    std::deque<ClassMeta> classes;
    std::deque<MemberMeta> members;
    std::deque<EnumMeta> enums;
    std::deque<std::vector<const MemberMeta*>> sharedLists;
    std::vector<const ClassMeta*> byId;
    std::vector<const ClassMeta*> sorted;
    std::vector<const MemberMeta*> memberList;
    std::vector<const EnumMeta*> enumList;
    std::map<std::string, const ClassMeta*, std::less<>> byName;
    std::map<std::string, const EnumMeta*, std::less<>> enumByName;

    Registry() {
        for (const RawEnumValue* v = kRawEnumValues; v->enumName; ++v) {
            if (!v->ident) {
                enums.push_back(EnumMeta{v->enumName, {}});
                enumList.push_back(&enums.back());
                enumByName[v->enumName] = &enums.back();
            } else {
                enums.back().values.push_back({v->ident, v->value, v->text});
            }
        }
        // Base names are set aside and linked in a second pass, since a class may stand in the
        // table before its base.
        std::map<std::string, std::string> baseName;
        for (const RawClass* r = kRawClasses; r->name; ++r) {
            ClassMeta c;
            c.id = r->id;
            c.name = r->name;
            c.fullName = std::string("Omx") + r->name;
            c.element = r->element;
            c.xsiType = r->xsi;
            classes.push_back(std::move(c));
            byName[r->name] = &classes.back();
            baseName[r->name] = r->base;
        }
        for (ClassMeta& c : classes) {
            auto b = byName.find(baseName[c.name]);
            // A base name that matches no class leaves the class a root. A class naming itself is
            // left a root too, as isA would otherwise loop forever.
            if (b != byName.end() && b->second != &c) {
                c.base = b->second;
                const_cast<ClassMeta*>(c.base)->derived.push_back(&c);
            }
        }
#ifdef ORVADB_MEMBERS_TABLE
        for (const RawMember* r = kRawMembers; r->cls; ++r) {
            MemberMeta m;
            auto c = byName.find(r->cls);
            // A row of an unknown class still takes a blank entry with a null owner. Dropping it
            // would shift every later row away from its MemberIndex number.
            if (c == byName.end()) { members.push_back(m); memberList.push_back(&members.back()); continue; }
            m.owner = c->second;
            m.name = r->name;
            m.kind = r->kind;
            m.form = r->form;
            m.xmlName = r->xml;
            m.wrapperName = r->wrapper;
            m.snrefName = r->snref;
            m.snpathrefName = r->snpathref;
            if (r->enumName) {
                auto e = enumByName.find(r->enumName);
                // An unknown name leaves the link null instead of stopping the build; itemClass
                // and targetClass behave the same way.
                m.enumeration = e == enumByName.end() ? nullptr : e->second;
            }
            if (r->item) {
                auto i = byName.find(r->item);
                m.itemClass = i == byName.end() ? nullptr : i->second;
            }
            if (r->target) {
                auto t = byName.find(r->target);
                m.targetClass = t == byName.end() ? nullptr : t->second;
            }
            // Taken before the push, so it equals the position the member is about to get in
            // memberList.
            m.globalIndex = static_cast<uint16_t>(memberList.size());
            members.push_back(m);
            memberList.push_back(&members.back());
            const_cast<ClassMeta*>(m.owner)->ownMembers.push_back(&members.back());
        }
#endif
        // Layout: base members first; a member keeps its slot in every derived class.
        std::function<void(ClassMeta*, int)> layout = [&](ClassMeta* c, int depth) {
            // Filled members mean the class was already laid out, on its own turn or for a derived
            // class. The depth limit ends the recursion if base links form a cycle.
            if (!c->members.empty() || depth > 64) return;
            if (c->base) {
                layout(const_cast<ClassMeta*>(c->base), depth + 1);
                c->members = c->base->members;
            }
            for (const MemberMeta* m : c->ownMembers) {
                // With three base members in slots 0 to 2, the first own member gets slot 3. Since
                // the base list is copied in front, the slot is also the member's index in each
                // derived class.
                const_cast<MemberMeta*>(m)->slot = static_cast<uint16_t>(c->members.size());
                c->members.push_back(m);
            }
            if (c->members.empty()) c->members.reserve(1);
        };
        for (ClassMeta& c : classes) layout(&c, 0);
        for (ClassMeta& c : classes) shareLists(c);
        for (ClassMeta& c : classes) {
            for (const MemberMeta* m : c.members) {
                // This pass needs the complete member lists, so it follows the layout of all
                // classes. For shortName and odxId the first match counts, which puts an inherited
                // member before an own one.
                if (m->holdsObjects()) c.objectMembers.push_back(m);
                if (m->kind == MemberKind::Text && std::string_view(m->xmlName) == "SHORT-NAME" &&
                    !c.shortName)
                    c.shortName = m;
                if (m->kind == MemberKind::Text && m->form == MemberForm::Attr &&
                    std::string_view(m->xmlName) == "ID" && !c.odxId)
                    c.odxId = m;
            }
            // byId is indexed directly by class id. Ids that no class uses stay null, which
            // classMeta passes on as unknown.
            if (c.id >= byId.size()) byId.resize(c.id + 1u, nullptr);
            byId[c.id] = &c;
            sorted.push_back(&c);
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const ClassMeta* a, const ClassMeta* b) { return a->id < b->id; });
    }

    // Members sharing a wrapper, and runs of members without one, hold one list of ODX. The
    // database root's lists are no ODX.
    void shareLists(ClassMeta& c) {
        // Skips a class with neither an element nor subclasses. An abstract base has no element
        // either, but its lists appear in the elements of its subclasses, so it is grouped.
        if (!*c.element && c.derived.empty()) return;
        auto isList = [](const MemberMeta* m) { return m->kind == MemberKind::List || m->kind == MemberKind::RefList; };
        std::vector<std::vector<const MemberMeta*>> groups;
        std::map<std::string_view, size_t> byWrapper;
        bool inRun = false;
        for (const MemberMeta* m : c.ownMembers) {
            // A member that is no list ends a run, and so does a reference list without any link
            // element name, as it has no items in the XML.
            if (!isList(m) || (!*m->xmlName && !*m->snrefName && !*m->snpathrefName && m->kind == MemberKind::RefList)) {
                inRun = false;
                continue;
            }
            if (*m->wrapperName) {
                // Members with the same wrapper join one group even when others stand between
                // them. The index stored is the group count before the push, so it names the group
                // added next.
                auto [it, fresh] = byWrapper.emplace(m->wrapperName, groups.size());
                if (fresh) groups.emplace_back();
                groups[it->second].push_back(m);
                inRun = false;
                continue;
            }
            // For unwrapped lists A and B, a scalar, then list C, the groups are A with B, and C
            // alone. back() is still the run's own group, because a wrapped member, which could
            // add another, ends the run.
            if (!inRun) groups.emplace_back();
            groups.back().push_back(m);
            inRun = true;
        }
        for (auto& g : groups) {
            // A list that stands alone keeps shared null, and sharedList then answers with an
            // empty vector.
            if (g.size() < 2) continue;
            sharedLists.push_back(std::move(g));
            for (const MemberMeta* m : sharedLists.back()) const_cast<MemberMeta*>(m)->shared = &sharedLists.back();
        }
    }
};

// Built on the first call, once even when threads race for it. The constructor must not use the
// lookup functions below, since they would enter reg() again during its initialization.
Registry& reg() {
    static Registry r;
    return r;
}

}  // namespace

const EnumValueMeta* EnumMeta::byText(std::string_view t) const {
    for (const EnumValueMeta& v : values)
        if (t == v.text) return &v;
    return nullptr;
}

const EnumValueMeta* EnumMeta::byValue(int32_t value) const {
    for (const EnumValueMeta& v : values)
        if (v.value == value) return &v;
    return nullptr;
}

// A class counts as its own kind. Comparing pointers is enough because each class has one
// descriptor; a null c gives false.
bool ClassMeta::isA(const ClassMeta* c) const {
    for (const ClassMeta* k = this; k; k = k->base)
        if (k == c) return true;
    return false;
}

const MemberMeta* ClassMeta::member(std::string_view n) const {
    for (const MemberMeta* m : members)
        if (n == m->name) return m;
    return nullptr;
}

// Only attribute or not is compared, so asking for Elem also finds a Content or Markup member of
// that name.
const MemberMeta* ClassMeta::memberByXml(std::string_view xml, MemberForm form) const {
    for (const MemberMeta* m : members) {
        if (!m->isScalar() || xml != m->xmlName) continue;
        bool attr = m->form == MemberForm::Attr;
        if ((form == MemberForm::Attr) == attr) return m;
    }
    return nullptr;
}

const MemberMeta* ClassMeta::memberForElement(std::string_view e) const {
    for (const MemberMeta* m : members) {
        switch (m->kind) {
        case MemberKind::Child:
            if (e == m->xmlName) return m;
            // An empty element name accepts any element of the item class's subtree, searched
            // without an xsi:type.
            if (!*m->xmlName && m->itemClass && findClassForElement(m->itemClass, e)) return m;
            break;
        case MemberKind::List:
            if (*m->wrapperName) {
                // A wrapped list answers to its wrapper only, not to its items. Reference members
                // below answer to both.
                if (e == m->wrapperName) return m;
            } else if (e == m->xmlName ||
                       (!*m->xmlName && m->itemClass && findClassForElement(m->itemClass, e))) {
                return m;
            }
            break;
        case MemberKind::Ref:
        case MemberKind::RefList:
            if (*m->wrapperName && e == m->wrapperName) return m;
            if ((*m->xmlName && e == m->xmlName) || (*m->snrefName && e == m->snrefName) ||
                (*m->snpathrefName && e == m->snpathrefName))
                return m;
            break;
        default:
            break;
        }
    }
    return nullptr;
}

const ClassMeta* classMeta(DbObjectClass id) {
    const Registry& r = reg();
    return id < r.byId.size() ? r.byId[id] : nullptr;
}

const ClassMeta* classByName(std::string_view name) {
    if (name.substr(0, 3) == "Omx") name.remove_prefix(3);
    const Registry& r = reg();
    auto i = r.byName.find(name);
    return i == r.byName.end() ? nullptr : i->second;
}

const std::vector<const ClassMeta*>& allClasses() { return reg().sorted; }
const std::vector<const MemberMeta*>& allMembers() { return reg().memberList; }
const std::vector<const EnumMeta*>& allEnums() { return reg().enumList; }

const EnumMeta* enumByName(std::string_view name) {
    const Registry& r = reg();
    auto i = r.enumByName.find(name);
    return i == r.enumByName.end() ? nullptr : i->second;
}

// kMemberCount_ and anything above it give null.
const MemberMeta* memberAt(uint16_t i) {
    const Registry& r = reg();
    return i < r.memberList.size() ? r.memberList[i] : nullptr;
}

const std::vector<const MemberMeta*>& sharedList(const MemberMeta* m) {
    static const std::vector<const MemberMeta*> none;
    return m && m->shared ? *m->shared : none;
}

bool isA(DbObjectClass cls, DbObjectClass base) {
    const ClassMeta* c = classMeta(cls);
    const ClassMeta* b = classMeta(base);
    return c && b && c->isA(b);
}

namespace {
// Visits the class before its subclasses, and each result keeps its first hit. A class without an
// xsi:type counts as exact when none is asked for.
void collectElement(const ClassMeta* c, std::string_view e, std::string_view xsi,
                    const ClassMeta*& exact, const ClassMeta*& plain, const ClassMeta*& any) {
    if (e == c->element) {
        if (!any) any = c;
        if (xsi == c->xsiType && !exact) exact = c;
        if (!*c->xsiType && !plain) plain = c;
    }
    for (const ClassMeta* d : c->derived) collectElement(d, e, xsi, exact, plain, any);
}
}  // namespace

const ClassMeta* findClassForElement(const ClassMeta* root, std::string_view element,
                                     std::string_view xsiType) {
    if (!root) return nullptr;
    const ClassMeta *exact = nullptr, *plain = nullptr, *any = nullptr;
    collectElement(root, element, xsiType, exact, plain, any);
    // Take a subtree where P has the element without an xsi:type and Q has it with type T. T gives
    // Q, while an unknown type or none gives P. Were Q alone, no type would still give Q, but an
    // unknown type gives null.
    if (exact) return exact;
    if (plain) return plain;
    return xsiType.empty() ? any : nullptr;
}

}  // namespace orvadb

MString getClassName(DbObjectClass cls) {
    const orvadb::ClassMeta* c = orvadb::classMeta(cls);
    return c ? orvadb::fromUtf8(c->fullName) : MString();
}

bool isTypeOf(const ODBObject* o, DbObjectClass cls) { return o && o->isA(cls); }

bool hasXmlId(DbObjectClass cls) {
    const orvadb::ClassMeta* c = orvadb::classMeta(cls);
    return c && c->odxId;
}

// The index counts inherited members first, so it equals the member's slot; one past the end gives
// an empty text.
MString getClassAttributeName(unsigned int cls, unsigned int index) {
    const orvadb::ClassMeta* c = orvadb::classMeta(static_cast<DbObjectClass>(cls));
    if (!c || index >= c->members.size()) return {};
    return orvadb::fromUtf8(c->members[index]->name);
}
