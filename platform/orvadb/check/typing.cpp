/*
 * Turns the typing rules of coded types, their owners and compu methods into lookup data, reports
 * objects that break them, and repairs objects by changing types or adding members. The rows of
 * typing.def are resolved against the class and enumeration metadata once, on the first call of
 * table(), and what does not resolve leaves a text in the table's faults. From then on the table
 * is only read. The fault functions only report, while giveCategoryMembers, setCompuCategory and
 * fitTyping write to the objects, going by the same lookups. A type or category of 0 stands for
 * none, and an empty list for a coded kind or an owner means no restriction.
 */
#include "platform/orvadb/check/typing.h"

#include "platform/orvadb/check/required.h"
#include "platform/orvadb/internal.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/value_types.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

namespace orvadb {

namespace {

// One row about a kind of DIAG-CODED-TYPE. With a member named, the types apply only while an
// object holds that member, in addition to the kind's own list.
struct CodedStatement {
    const char* kind;
    const char* member;   // "" for the kind's own BASE-DATA-TYPEs
    // Words separated by spaces, resolved by Table::read. Their order matters: the first type is
    // the one a new element is expected to get, and fitTyping tries them in this order.
    const char* types;
};

// Each table here includes typing.def with only its own macros defined, so one file of statements
// fills several arrays. The # operator turns names into strings, which the Table constructor later
// looks up in the metadata.
constexpr CodedStatement kCoded[] = {
#define ODB_CODED_BASE(K, T) {#K, "", T},
#define ODB_CODED_MEMBER(K, M, T) {#K, #M, T},
#include "platform/orvadb/model/typing.def"
};

struct OwnerStatement {
    const char* owner;
    const char* types;
};

constexpr OwnerStatement kOwners[] = {
#define ODB_CODED_OWNER(O, T) {#O, T},
#include "platform/orvadb/model/typing.def"
};

struct CompuStatement {
    const char* category;
    const char* internal;
    const char* physical;
    // "same" asks the coded and the physical type to be equal, though two string types may differ;
    // "free" leaves the pair open. Another word is reported as a fault and then treated like
    // "free".
    const char* pairing;   // "same" or "free"
};

constexpr CompuStatement kCompu[] = {
#define ODB_COMPU_TYPES(C, I, P, S) {#C, I, P, #S},
#include "platform/orvadb/model/typing.def"
};

struct CategoryStatement {
    const char* category;
    // Member names joined by dots, starting at the COMPU-METHOD. The last name is the member the
    // statement is about, and the names before it lead to its holders.
    const char* path;
    // Either "none", "req", "req=" with a value for a new element, or, when the last member is a
    // list, a count that may be followed by "=" and numbers.
    const char* occurs;
};

constexpr CategoryStatement kCategoryMembers[] = {
#define ODB_COMPU_MEMBER(C, P, O) {#C, P, O},
#include "platform/orvadb/model/typing.def"
};

// The CompuCategory value of an identifier of the enumeration, 0 when none.
int categoryValue(std::string_view ident) {
    for (const EnumValueMeta& c : enumByName("CompuCategory")->values)
        if (ident == c.ident) return c.value;
    // Callers test the result as a flag, so an enumeration value that is itself 0 would read as no
    // category.
    return 0;
}

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Maps are keyed by the exact class. A class derived from a stated kind or owner does not inherit
// its row and counts as unrestricted unless it has a row of its own.
struct Table {
    std::map<const ClassMeta*, std::vector<int>> coded;
    std::map<const ClassMeta*, std::vector<CodedMemberTypes>> members;
    std::map<const ClassMeta*, std::vector<int>> owners;
    std::map<int, CompuTypes> compu;
    std::map<int, std::vector<CategoryMember>> categoryMembers;
    std::vector<std::string> faults;

    // One ODB_COMPU_MEMBER statement: its path from the COMPU-METHOD and what it says.
    void readCategoryMember(const CategoryStatement& s) {
        const std::string where = std::string(s.category) + " " + s.path;
        const int category = categoryValue(s.category);
        if (!category) {
            faults.push_back(where + ": no CompuCategory");
            return;
        }
        CategoryMember m;
        // Walks the path one step at a time, with at as the class that the next name is looked up
        // in. A member without an item class leaves at null, so a further step after it is
        // reported as a missing member.
        const ClassMeta* at = classMeta(eOmxClass_CompuMethod);
        std::istringstream steps(s.path);
        for (std::string step; std::getline(steps, step, '.');) {
            const MemberMeta* member = at ? at->member(step) : nullptr;
            if (!member) {
                faults.push_back(where + ": no member " + step);
                return;
            }
            m.path.push_back(member);
            at = member->itemClass;
        }
        const MemberMeta* last = m.path.empty() ? nullptr : m.path.back();
        if (!last) {
            faults.push_back(where + ": no path");
            return;
        }
        const std::string_view occurs(s.occurs);
        if (occurs == "none") {
            m.max = 0;
        } else if (occurs == "req" || occurs.rfind("req=", 0) == 0) {
            m.min = 1;
            // Points into the row's own text, which has static storage, so the pointer stays valid
            // without a copy. "req=AB" gives "AB", while a plain "req" leaves no value and the
            // member can be reported but not filled in.
            if (occurs.size() > 4) m.neutral = s.occurs + 4;
            if (m.neutral && last->kind == MemberKind::Child) {
                const ClassMeta* k = classByName(m.neutral);
                // The class must have an element, which an abstract base lacks, and must derive
                // from the member's item class. Otherwise giveCategoryMembers would ask for a
                // child that does not belong there.
                if (!k || !*k->element || (last->itemClass && !k->isA(last->itemClass)))
                    faults.push_back(where + ": a new " + m.neutral + " cannot stand in it");
            } else if (m.neutral && !last->isScalar()) {
                faults.push_back(where + ": only scalars and children take a value");
            } else if (m.neutral && std::string_view(m.neutral).find(' ') != std::string_view::npos) {
                // A value with spaces is split into one text per list position. "0 1" gives the
                // first item's holder "0" and the second's "1"; giveCategoryMembers reuses the
                // last text for later items.
                std::istringstream words(m.neutral);
                for (std::string w; words >> w;) m.byPosition.push_back(w);
                bool underList = false;
                // The last member is left out on purpose, because the position comes from a list
                // that the path passes through before it reaches the holder.
                for (size_t i = 0; i + 1 < m.path.size(); ++i) underList |= m.path[i]->kind == MemberKind::List;
                if (!underList) faults.push_back(where + ": texts by position need a list above");
            }
        } else if (last->kind == MemberKind::List) {
            // "N", "N..M", "N.." and "=V1 V2"
            const size_t eq = occurs.find('=');
            const std::string count(occurs.substr(0, eq));
            const size_t dots = count.find("..");
            try {
                // "2" gives 2 to 2, "1..3" gives 1 to 3, and "2.." gives 2 to 0xFFFFFFFF, which
                // serves as no upper limit. std::stoul throws on text without a leading number or
                // on overflow, and the statement is then dropped.
                m.min = static_cast<uint32_t>(std::stoul(count.substr(0, dots)));
                m.max = dots == std::string::npos        ? m.min
                        : dots + 2 == count.size()       ? 0xFFFFFFFFu
                                                         : static_cast<uint32_t>(std::stoul(count.substr(dots + 2)));
            } catch (const std::exception&) {
                faults.push_back(where + ": \"" + s.occurs + "\" is no count");
                return;
            }
            // For "2=0 1" the part before the sign has set min and max to 2, and the values become
            // 0 and 1, given to new items by their index.
            if (eq != std::string_view::npos) {
                std::istringstream words{std::string(occurs.substr(eq + 1))};
                for (std::string w; words >> w;) {
                    const std::optional<double> v = readNumber(fromUtf8(w));
                    if (v) m.values.push_back(*v);
                    else faults.push_back(where + ": \"" + w + "\" is no number");
                }
                if (!last->itemClass || last->itemClass->id != eOmxClass_V)
                    faults.push_back(where + ": only a list of V takes values");
            }
            if (m.min > m.max) faults.push_back(where + ": fewer allowed than required");
        } else {
            faults.push_back(where + ": \"" + s.occurs + "\" is no Occurs");
            return;
        }
        // Only the faults that return above drop the statement. One with an unsuitable value or
        // count range is stored all the same, so an empty fault list is what shows the rows to be
        // consistent.
        categoryMembers[category].push_back(std::move(m));
    }

    // The words of a statement as values of the enumeration: type texts, "numeric", "string" or "any".
    std::vector<int> read(const char* text, const EnumMeta* e, const std::string& where) {
        std::vector<int> out;
        // Dropping repeats keeps the first place of each type. "numeric any" therefore lists the
        // numeric types first and the remaining ones after them.
        auto add = [&](int v) {
            if (!contains(out, v)) out.push_back(v);
        };
        std::istringstream words(text);
        for (std::string w; words >> w;) {
            if (w == "any") {
                for (const EnumValueMeta& v : e->values) add(v.value);
            } else if (w == "numeric") {
                // the type a new element gets first
                for (int t : {eOmxDataType_AUint32, eOmxDataType_AInt32, eOmxDataType_AFloat32, eOmxDataType_AFloat64})
                    if (e->byValue(t)) add(t);
            } else if (w == "string") {
                for (const EnumValueMeta& v : e->values)
                    if (isStringType(v.value)) add(v.value);
            } else if (const EnumValueMeta* v = e->byText(w)) {
                add(v->value);
            } else {
                faults.push_back(where + ": \"" + w + "\" is no " + e->name);
            }
        }
        if (out.empty()) faults.push_back(where + ": no type");
        return out;
    }

    // Carries on after a faulty row so that one run collects as many faults as possible. The coded
    // rows must be read before the loop over the derived kinds, which checks that each kind with
    // an xsi:type has a list and that this list agrees with members.def.
    Table() {
        const EnumMeta* dataTypes = enumByName("DataType");
        const EnumMeta* physicalTypes = enumByName("PhysicalDataType");
        const ClassMeta* codedBase = classByName("DiagCodedType");
        for (const CodedStatement& s : kCoded) {
            const ClassMeta* k = classByName(s.kind);
            std::string where = std::string(s.kind) + (*s.member ? std::string(".") + s.member : std::string());
            if (!k || !k->isA(codedBase) || !*k->xsiType) {
                faults.push_back(where + ": no kind of DIAG-CODED-TYPE");
                continue;
            }
            std::vector<int> types = read(s.types, dataTypes, where);
            if (!*s.member) {
                if (coded.count(k)) faults.push_back(where + ": stated twice");
                // A second row for the same kind is reported and then replaces the first.
                coded[k] = std::move(types);
                continue;
            }
            const MemberMeta* m = k->member(s.member);
            if (!m) faults.push_back(where + ": no such member");
            else members[k].push_back({m, std::move(types)});
        }
        for (const ClassMeta* k : codedBase->derived) {
            if (!*k->xsiType) continue;
            if (!coded.count(k)) faults.push_back(std::string(k->name) + ": no BASE-DATA-TYPEs stated");
            // what a new one gets (members.def) is the first type it takes
            const MemberOccurs o = occursOf(k, k->member("BaseDataType"));
            const EnumValueMeta* neutral = o.neutral ? dataTypes->byText(o.neutral) : nullptr;
            if (coded.count(k) && (!neutral || coded[k].front() != neutral->value))
                faults.push_back(std::string(k->name) + ": a new one gets " + (o.neutral ? o.neutral : "no type") +
                                 ", not the first type it takes");
        }
        for (const OwnerStatement& s : kOwners) {
            const ClassMeta* o = classByName(s.owner);
            // This local hides the map of the same name inside the loop, so the class found here
            // goes into owners and not into coded.
            const MemberMeta* coded = o ? o->member("DiagCodedType") : nullptr;
            if (!coded || coded->kind != MemberKind::Child) faults.push_back(std::string(s.owner) + ": holds no DIAG-CODED-TYPE");
            else owners[o] = read(s.types, dataTypes, s.owner);
        }
        const EnumMeta* categories = enumByName("CompuCategory");
        for (const CompuStatement& s : kCompu) {
            const EnumValueMeta* v = nullptr;
            for (const EnumValueMeta& c : categories->values)
                if (std::string_view(c.ident) == s.category) v = &c;
            if (!v) {
                faults.push_back(std::string(s.category) + ": no CompuCategory");
                continue;
            }
            CompuTypes t;
            t.internal = read(s.internal, dataTypes, s.category);
            t.physical = read(s.physical, physicalTypes, s.category);
            const std::string_view pairing(s.pairing);
            if (pairing != "same" && pairing != "free") faults.push_back(std::string(s.category) + ": \"" + s.pairing + "\" is no pairing");
            t.same = pairing == "same";
            compu[v->value] = std::move(t);
        }
        // A category without a row would pass every pair of types, since compuTakes accepts what
        // it has no statement for. The gap is therefore reported here.
        for (const EnumValueMeta& c : categories->values)
            if (!compu.count(c.value)) faults.push_back(std::string(c.ident) + ": no types stated");
        for (const CategoryStatement& s : kCategoryMembers) readCategoryMember(s);
    }
};

// The table is built on the first call, and C++ lets only one thread do so. Nothing that the
// constructor calls may come back to table(), because entering the initialization of a static
// again is undefined behaviour.
const Table& table() {
    static const Table t;
    return t;
}

// Serves physical types too, by casting their number to eOmxDataType, so it relies on both
// enumerations numbering their types alike.
std::string typeText(int t) { return toUtf8(getEnumStringByValue(static_cast<eOmxDataType>(t))); }

const MemberMeta* baseTypeMember(const ClassMeta* c) { return c ? c->member("BaseDataType") : nullptr; }

// The base data type the object holds, 0 when none.
int baseTypeOf(const ODBObject* o) {
    // Works for coded and physical types alike, since the member is found by name in the object's
    // own class. A null object, a class without the member and an unset value all give 0.
    const MemberMeta* m = o ? baseTypeMember(o->getClassMeta()) : nullptr;
    return m && hasValue(o, m) ? getEnum(o, m) : 0;
}

// A member that restricts the types counts where it holds something: IS-CONDENSED only when true.
bool restricts(const ODBObject* o, const MemberMeta* m) {
    // holdsMember counts a scalar as held once it has a value, so a stored false would restrict
    // the types without this case.
    if (m->kind == MemberKind::Bool) return hasValue(o, m) && getBool(o, m);
    return holdsMember(o, m);
}

const std::vector<int>& ownerTypesOf(const ODBObject* coded) {
    static const std::vector<int> none;
    const ODBObject* owner = coded ? coded->getParent() : nullptr;
    if (!owner) return none;
    auto it = table().owners.find(owner->getClassMeta());
    return it == table().owners.end() ? none : it->second;
}

// Whether the coded type's kind, the members it holds and its owner take the type.
bool kindTakes(const ODBObject* coded, int type) {
    const ClassMeta* k = coded->getClassMeta();
    // Makes the same three tests as codedTypingFaults: kind, held members, owner. They must stay
    // in step, or fitTyping could choose a type that is still reported afterwards.
    const std::vector<int>& types = codedTypesOf(k);
    if (!types.empty() && !contains(types, type)) return false;
    if (const std::vector<int>& owned = ownerTypesOf(coded); !owned.empty() && !contains(owned, type)) return false;
    for (const CodedMemberTypes& r : codedMemberTypesOf(k))
        if (restricts(coded, r.member) && !contains(r.types, type)) return false;
    return true;
}

std::string categoryText(int category) { return toUtf8(getEnumStringByValue(static_cast<eOmxCompuCategory>(category))); }

bool isDop(const ODBObject* o) {
    return o && (o->getClassId() == eOmxClass_DataObjectProp || o->getClassId() == eOmxClass_DtcDop);
}

// giveCategoryMembers and fitTyping return before they write anything while this holds. An object
// without a database counts as not replaying.
bool replaying(ODBObject* o) {
    DbImpl* db = o ? dbOf(o) : nullptr;
    return db && db->replaying;
}

}  // namespace

// The reference is to the static table or to a static empty list, so callers may keep it. Empty
// means that nothing is stated, which callers take as every type being allowed.
const std::vector<int>& codedTypesOf(const ClassMeta* kind) {
    static const std::vector<int> none;
    auto it = table().coded.find(kind);
    return it == table().coded.end() ? none : it->second;
}

const std::vector<CodedMemberTypes>& codedMemberTypesOf(const ClassMeta* kind) {
    static const std::vector<CodedMemberTypes> none;
    auto it = table().members.find(kind);
    return it == table().members.end() ? none : it->second;
}

const std::vector<int>& ownerCodedTypesOf(const ClassMeta* owner) {
    static const std::vector<int> none;
    auto it = table().owners.find(owner);
    return it == table().owners.end() ? none : it->second;
}

// A coded type without a parent fits, since there is no owner yet to restrict it.
bool kindFitsOwner(const ODBObject* coded, const ClassMeta* kind) {
    const ODBObject* owner = coded ? coded->getParent() : nullptr;
    return !owner || ownerTakesKind(owner->getClassMeta(), kind);
}

// One shared type is enough. An owner that takes AUint32 accepts a kind that takes AUint32 and
// AInt32, because the object's own type can still be chosen from the overlap; the type itself is
// tested by kindTakes.
bool ownerTakesKind(const ClassMeta* owner, const ClassMeta* kind) {
    const std::vector<int>& owned = ownerCodedTypesOf(owner);
    if (owned.empty() || !kind) return true;
    const std::vector<int>& types = codedTypesOf(kind);
    if (types.empty()) return true;
    for (int t : types)
        if (contains(owned, t)) return true;
    return false;
}

const CompuTypes* compuTypesOf(int category) {
    auto it = table().compu.find(category);
    return it == table().compu.end() ? nullptr : &it->second;
}

// A type of 0 is not tested, so a half-filled DOP passes. With "same", AUint32 against AInt32
// fails, while two different string types pass.
bool compuTakes(int category, int internal, int physical) {
    const CompuTypes* t = compuTypesOf(category);
    if (!t) return true;
    if (internal && !contains(t->internal, internal)) return false;
    if (physical && !contains(t->physical, physical)) return false;
    if (t->same && internal && physical && internal != physical && !(isStringType(internal) && isStringType(physical)))
        return false;
    return true;
}

const std::vector<std::string>& typingTableFaults() { return table().faults; }

// Three types read "A, B or C", two read "A or B", and an empty list gives an empty text.
std::string typeListText(const std::vector<int>& types) {
    std::string s;
    for (size_t i = 0; i < types.size(); ++i) {
        if (i) s += i + 1 == types.size() ? " or " : ", ";
        s += typeText(types[i]);
    }
    return s;
}

// A type that the kind itself refuses is reported alone. Otherwise each held member and the owner
// can add a finding of their own, so one object may yield several.
std::vector<TypingFault> codedTypingFaults(ODBObject* coded) {
    std::vector<TypingFault> out;
    const int type = baseTypeOf(coded);
    if (!coded || !type) return out;
    const ClassMeta* k = coded->getClassMeta();
    const std::vector<int>& types = codedTypesOf(k);
    if (!types.empty() && !contains(types, type)) {
        out.push_back({TypingFault::NotAllowed, coded,
                       "Type not allowed " + typeText(type) + " in BASE-DATA-TYPE of " + k->xsiType + " (" +
                           typeListText(types) + ")"});
        return out;
    }
    for (const CodedMemberTypes& r : codedMemberTypesOf(k))
        if (restricts(coded, r.member) && !contains(r.types, type))
            out.push_back({TypingFault::NotAllowed, coded,
                           "Type not allowed " + typeText(type) + " in BASE-DATA-TYPE of " + k->xsiType + " with " +
                               r.member->xmlName + " (" + typeListText(r.types) + ")"});
    // A non-empty list means that ownerTypesOf found a parent, which is why getParent() can be
    // dereferenced below without a test.
    if (const std::vector<int>& owned = ownerTypesOf(coded); !owned.empty() && !contains(owned, type))
        out.push_back({TypingFault::NotAllowed, coded,
                       "Type not allowed " + typeText(type) + " in BASE-DATA-TYPE of " + k->xsiType + " of " +
                           coded->getParent()->getClassMeta()->element + " (" + typeListText(owned) + ")"});
    return out;
}

// Tests the physical type first and then the coded one, each against its own list for the
// category. Without a compu method, or for a category without a row, there is nothing to report.
std::vector<TypingFault> compuTypingFaults(ODBObject* dop) {
    std::vector<TypingFault> out;
    const DopTypes t = dopTypesOf(dop);
    if (!t.method) return out;
    const int category = t.method->getCategory();
    const CompuTypes* allowed = compuTypesOf(category);
    if (!allowed) return out;
    const int internal = baseTypeOf(t.coded.get());
    const int physical = baseTypeOf(t.physical.get());
    const std::string cat = categoryText(category);
    if (category == eOmxCompuCategory_Texttable && physical && !contains(allowed->physical, physical)) {
        out.push_back({TypingFault::TexttablePhysical, dop, "TEXTTABLE with non-string physical type " + typeText(physical)});
    } else if (physical && !contains(allowed->physical, physical)) {
        out.push_back({TypingFault::NotAllowed, dop,
                       "Type not allowed " + typeText(physical) + " in BASE-DATA-TYPE of PHYSICAL-TYPE for " + cat + " (" +
                           typeListText(allowed->physical) + ")"});
    }
    // The pairing is judged only when both types are allowed by themselves, so a failure of
    // compuTakes in the branch below can only mean that the two differ. A wrong single type does
    // not add a second finding about the pair.
    if (internal && !contains(allowed->internal, internal))
        out.push_back({TypingFault::NotAllowed, dop,
                       "Type not allowed " + typeText(internal) + " in BASE-DATA-TYPE of DIAG-CODED-TYPE for " + cat + " (" +
                           typeListText(allowed->internal) + ")"});
    else if (physical && contains(allowed->physical, physical) && !compuTakes(category, internal, physical))
        out.push_back({TypingFault::IdenticalDiffer, dop,
                       cat + " with differing types " + typeText(internal) + " and " + typeText(physical)});
    return out;
}

const std::vector<CategoryMember>& categoryMembersOf(int category) {
    static const std::vector<CategoryMember> none;
    auto it = table().categoryMembers.find(category);
    return it == table().categoryMembers.end() ? none : it->second;
}

namespace {

// An object a statement's path reaches, and the position of its item in the nearest list above.
struct Holder {
    ODBObject* object;
    uint32_t position;
};

// The objects a statement's path reaches from the compu method, before its last member.
std::vector<Holder> holdersOf(ODBObject* method, const CategoryMember& s) {
    // Starts with the method itself, so a path of one member has the method as its holder. Each
    // step replaces the set by the items found; where a child is absent no holder results, and
    // statements below it ask for nothing.
    std::vector<Holder> at{{method, 0}};
    for (size_t i = 0; i + 1 < s.path.size(); ++i) {
        const bool list = s.path[i]->kind == MemberKind::List;
        std::vector<Holder> next;
        for (const Holder& o : at)
            for (uint32_t k = 0, n = getItemCount(o.object, s.path[i]); k < n; ++k)
                if (ODBObject* item = getItem(o.object, s.path[i], k)) next.push_back({item, list ? k : o.position});
        at = std::move(next);
    }
    return at;
}

// How many of the member the holder has: a List's items, else whether it holds it.
uint32_t heldCount(const ODBObject* holder, const MemberMeta* m) {
    // Lists are counted and other members give 0 or 1, so the same min and max serve both.
    if (m->kind == MemberKind::List) return getItemCount(holder, m);
    // An infinite limit is open on its side: it has no value to give.
    if (m->kind == MemberKind::Text && holder->isA(eOmxClass_Limit)) {
        const MemberMeta* interval = holder->getClassMeta()->member("IntervalType");
        if (interval && hasValue(holder, interval) && getEnum(holder, interval) == eOmxIntervalType_Infinite) return 1;
    }
    return holdsMember(holder, m) ? 1 : 0;
}

// A member as a finding names it: a List by its item, a text of its element.
std::string categoryLabelOf(const ODBObject* holder, const MemberMeta* m) {
    if (m->kind == MemberKind::List && *m->xmlName)
        return std::string("element ") + m->xmlName + (*m->wrapperName ? std::string(" in ") + m->wrapperName : "");
    if (m->isScalar() && (m->form == MemberForm::Content || !*m->xmlName))
        return std::string("text of ") + holder->getClassMeta()->element;
    return memberLabelOf(m);
}

std::string itemName(const MemberMeta* m) {
    if (m->kind == MemberKind::List && *m->xmlName) return m->xmlName;
    if (*m->xmlName) return m->xmlName;
    return m->name;
}

}  // namespace

// Checks each statement against each holder separately. With a count of 2, a holder with one item
// gets "Missing required ... (2 for ...)" and one with three gets "Not allowed 3 ... (at most 2)";
// a maximum of 0 leaves the numbers out.
std::vector<CategoryFault> categoryFaults(ODBObject* method) {
    std::vector<CategoryFault> out;
    if (!method || method->getClassId() != eOmxClass_CompuMethod) return out;
    const int category = OmxCompuMethodPtr(method)->getCategory();
    const std::string cat = categoryText(category);
    for (const CategoryMember& s : categoryMembersOf(category)) {
        const MemberMeta* m = s.path.back();
        for (const Holder& h : holdersOf(method, s)) {
            ODBObject* holder = h.object;
            const uint32_t n = heldCount(holder, m);
            if (n < s.min) {
                std::string text = "Missing required " + categoryLabelOf(holder, m);
                if (s.min > 1) text += " (" + std::to_string(s.min) + " for " + cat + ")";
                out.push_back({CategoryFault::Missing, holder, std::move(text)});
            } else if (n > s.max) {
                std::string text = "Not allowed ";
                if (s.max > 0) text += std::to_string(n) + " ";
                text += itemName(m) + " for " + cat;
                if (s.max > 0) text += " (at most " + std::to_string(s.max) + ")";
                out.push_back({CategoryFault::NotAllowed, holder, std::move(text)});
            }
        }
    }
    return out;
}

// Only adds what is missing: holders that have enough are skipped, and surplus items or members
// that the category does not allow stay for categoryFaults to report. Returns whether anything
// changed.
bool giveCategoryMembers(ODBObject* method) {
    if (!method || method->getClassId() != eOmxClass_CompuMethod || replaying(method)) return false;
    bool changed = false;
    const int category = OmxCompuMethodPtr(method)->getCategory();
    for (const CategoryMember& s : categoryMembersOf(category)) {
        const MemberMeta* m = s.path.back();
        // Holders are looked up anew for each statement, so a child created for an earlier
        // statement can be the holder of a later one. Rows for a parent must therefore come before
        // rows for its members.
        for (const Holder& h : holdersOf(method, s)) {
            ODBObject* holder = h.object;
            const uint32_t n = heldCount(holder, m);
            if (n >= s.min) continue;
            if (m->kind == MemberKind::List) {
                // as many as it requires, or as the values it states, within what it allows
                const uint32_t wanted = std::min<uint32_t>(std::max<uint32_t>(s.min, static_cast<uint32_t>(s.values.size())), s.max);
                for (uint32_t i = n; i < wanted; ++i) {
                    ODBObjectPtr item = createObject(holder, m, 0);
                    if (!item) break;
                    if (i < s.values.size())
                        if (const MemberMeta* content = item->getClassMeta()->member("Content"))
                            setDouble(item.get(), content, s.values[i]);
                    changed = true;
                }
            } else if (m->kind == MemberKind::Child && s.neutral) {
                const ClassMeta* k = classByName(s.neutral);
                changed |= k && createObject(holder, m, k->id) != nullptr;
            } else if (m->isScalar() && s.neutral) {
                const std::string& text = s.byPosition.empty() ? std::string(s.neutral)
                                                               : s.byPosition[std::min<size_t>(h.position, s.byPosition.size() - 1)];
                changed |= setTextUtf8(holder, m, text);
            }
        }
    }
    return changed;
}

bool setCompuCategory(ODBObject* method, int category) {
    if (!method || method->getClassId() != eOmxClass_CompuMethod) return false;
    bool changed = false;
    OmxCompuMethodPtr typed(method);
    // An unset category is written even if getCategory happens to return the requested number, so
    // that the method really holds one.
    if (!typed->hasCategory() || static_cast<int>(typed->getCategory()) != category) {
        typed->setCategory(category);
        changed = true;
    }
    // The call stands on the left so that it runs even when the category has changed; the other
    // way round, || would skip it. It must also follow the change, because it reads the category
    // from the method.
    return giveCategoryMembers(method) || changed;
}

// Changes as few of the two base types as possible so that they fit the kind, the owner and the
// compu method. The pinned type is left as it is, and a type that is not set is not filled in.
// Returns whether a type was changed.
bool fitTyping(ODBObject* o, TypingPin pin) {
    if (!o || replaying(o)) return false;
    ODBObject* coded = nullptr;
    ODBObject* physical = nullptr;
    int category = 0;
    // A coded type directly below a DOP is fitted together with that DOP, so a call for the coded
    // type can change the physical type too. Below another owner, only the coded type is looked
    // at.
    if (isDop(o) || (o->getParent() && isDop(o->getParent()) && o->isA(eOmxClass_DiagCodedType))) {
        DopTypes t = dopTypesOf(isDop(o) ? o : o->getParent());
        coded = t.coded.get();
        physical = t.physical.get();
        category = t.method ? static_cast<int>(t.method->getCategory()) : 0;
    } else if (o->isA(eOmxClass_DiagCodedType)) {
        coded = o;
    } else {
        return false;
    }
    const int c0 = baseTypeOf(coded), p0 = baseTypeOf(physical);
    // The types held fit (a new coded type's nearly always do): nothing to look for.
    if ((!coded || !c0 || kindTakes(coded, c0)) && compuTakes(category, c0, p0)) return false;
    // The held types come first, and only types of the kind's or the category's list are added
    // after them.
    std::vector<int> codedCandidates{c0};
    if (coded && c0 && pin != TypingPin::Coded)
        for (int c : codedTypesOf(coded->getClassMeta())) codedCandidates.push_back(c);
    std::vector<int> physicalCandidates{p0};
    if (physical && p0 && pin != TypingPin::Physical) {
        if (const CompuTypes* t = compuTypesOf(category)) physicalCandidates.insert(physicalCandidates.end(), t->physical.begin(), t->physical.end());
    }
    // The cost is the number of types changed, at most 2, so 3 means that no pair was found.
    int best = 3, bestCoded = c0, bestPhysical = p0;
    for (int c : codedCandidates) {
        if (coded && c && !kindTakes(coded, c)) continue;
        for (int p : physicalCandidates) {
            if (!compuTakes(category, c, p)) continue;
            const int cost = (c != c0) + (p != p0);
            // The strict comparison keeps the first of equally cheap pairs. If AInt32 is held
            // against AUint32 under "same" and both lists take both, the held coded type is tried
            // first, so the physical type becomes AInt32; with the physical type pinned, the coded
            // one becomes AUint32.
            if (cost < best) {
                best = cost;
                bestCoded = c;
                bestPhysical = p;
            }
        }
    }
    // No pair fits the compu method: the coded type still takes what its kind allows, and the
    // method's finding says why.
    if (best == 3 && coded && c0 && pin != TypingPin::Coded && !kindTakes(coded, c0)) {
        for (int c : codedTypesOf(coded->getClassMeta()))
            if (kindTakes(coded, c)) return setEnum(coded, baseTypeMember(coded->getClassMeta()), c);
    }
    if (best == 0 || best == 3) return false;
    if (bestCoded != c0) setEnum(coded, baseTypeMember(coded->getClassMeta()), bestCoded);
    if (bestPhysical != p0) setEnum(physical, baseTypeMember(physical->getClassMeta()), bestPhysical);
    return true;
}

}  // namespace orvadb
