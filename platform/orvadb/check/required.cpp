/*
 * Decides which members an object must have, reports those it lacks and fills in those with a
 * neutral value. The rules come from the member definitions, which are read once into a table on
 * first use and resolved there for each class that has an element, with restatements by derived
 * classes taken into account. Checks go from that table through holdsMember to missingRequired,
 * which adds readable labels. Creation goes through giveRequiredMembers, which writes the neutral
 * values and builds required children recursively. Members whose neutral value is the SHORT-NAME
 * are kept in step with it by followShortName, which is to be called after a rename with the old
 * name.
 */
#include "platform/orvadb/check/required.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/orvadb/check/typing.h"
#include "platform/orvadb/internal.h"
#include "platform/orvadb/kinds.h"

namespace orvadb {

namespace {

// One statement of the table: a member's own column or an ODB_OCCURS restatement.
struct Stated {
    const char* cls;
    const char* member;
    const char* occurs;
    // True for an ODB_OCCURS entry, where cls is a derived class that changes the rule of a member
    // it inherits.
    bool restated;
};

// The member definitions are expanded with macros that keep only class, member and occurrence
// text. A new member macro in members.def needs a counterpart here.
constexpr Stated kStated[] = {
#define ODB_MEMBERS_BEGIN(N)
#define ODB_MEMBERS_END(N)
#define ODB_STATED_(N, M, O) {#N, #M, O, false},
#define ODB_TEXT(N, M, F, X, O) ODB_STATED_(N, M, O)
#define ODB_INT(N, M, F, X, O) ODB_STATED_(N, M, O)
#define ODB_UINT(N, M, F, X, O) ODB_STATED_(N, M, O)
#define ODB_INT64(N, M, F, X, O) ODB_STATED_(N, M, O)
#define ODB_DOUBLE(N, M, F, X, O) ODB_STATED_(N, M, O)
#define ODB_BOOL(N, M, F, X, O) ODB_STATED_(N, M, O)
#define ODB_ENUM(N, M, E, F, X, O) ODB_STATED_(N, M, O)
#define ODB_REF(N, M, T, L, S, P, O) ODB_STATED_(N, M, O)
#define ODB_REFLIST(N, M, T, W, L, S, P, O) ODB_STATED_(N, M, O)
#define ODB_CHILD(N, M, I, X, O) ODB_STATED_(N, M, O)
#define ODB_LIST(N, M, I, W, X, O) ODB_STATED_(N, M, O)
#define ODB_OCCURS(N, M, O) {#N, #M, O, true},
#include "platform/orvadb/model/members.def"
#include "platform/orvadb/model/undef_members.h"
#undef ODB_STATED_
};

// A statement read: what it says and, for "kind", that the kinds say it.
struct Reading {
    Occurs occurs = Occurs::Optional;
    // Null when the member is required but has no value that could be filled in.
    const char* neutral = nullptr;
    const char* group = "";
    bool byKind = false;
    bool valid = true;
};

// Turns an occurrence text into a Reading: "req=0" becomes Required with neutral value "0", and
// "one:A" a Choice in group "A". Neutral and group point into the given text, which therefore has
// to stay alive.
Reading readOccurs(const char* text) {
    Reading r;
    const std::string_view t(text);
    if (t == "opt") return r;
    // The occurrence stays Optional here; byKind only serves the test for a restated "kind".
    if (t == "kind") {
        r.byKind = true;
        return r;
    }
    if (t == "req") {
        r.occurs = Occurs::Required;
        return r;
    }
    if (t.rfind("req=", 0) == 0) {
        r.occurs = Occurs::Required;
        // The special value is stored as the pointer kShortNameValue itself, because later code
        // recognises it by comparing pointers, not characters.
        r.neutral = t == "req=@SHORT-NAME" ? kShortNameValue : text + 4;
        return r;
    }
    // A bare "one:" has no group name and falls through to invalid.
    if (t.rfind("one:", 0) == 0 && t.size() > 4) {
        r.occurs = Occurs::Choice;
        r.group = text + 4;
        return r;
    }
    r.valid = false;
    return r;
}

struct Neutral {
    const MemberMeta* member;
    const char* value;
};

struct Table {
    // The statement of each member where it is declared, by global index; the restatements by
    // class and member.
    std::vector<Reading> declared;
    // The key holds the class that restates, not the one that declares the member.
    std::map<std::pair<DbObjectClass, uint16_t>, Reading> restated;
    // One entry for each Required statement as written; classes that merely inherit it do not add
    // entries.
    std::vector<RequiredMember> required;
    std::vector<std::string> faults;
    std::unordered_map<DbObjectClass, std::vector<MemberOccurs>> byClass;
    std::unordered_map<DbObjectClass, std::vector<Neutral>> neutrals;
    std::unordered_map<DbObjectClass, bool> kindless;

    // Works in two passes: all statements are read first, then each class is resolved, since a
    // class may depend on restatements made by its bases anywhere in the list. Errors in the
    // definitions are collected as faults instead of stopping the build.
    Table() {
        // Sized for all members, so that one without a statement reads as Optional.
        declared.resize(allMembers().size());
        for (const Stated& s : kStated) {
            const ClassMeta* c = classByName(s.cls);
            const MemberMeta* m = c ? c->member(s.member) : nullptr;
            const std::string where = std::string(s.cls) + "." + s.member;
            if (!m) {
                faults.push_back(where + ": no such member");
                continue;
            }
            const Reading r = readOccurs(s.occurs);
            if (!r.valid) faults.push_back(where + ": \"" + s.occurs + "\" is no Occurs");
            // Such a restatement would have no effect, because resolve stops before it reaches the
            // declaring class.
            if (s.restated && m->owner == c) faults.push_back(where + ": restated by the class that declares it");
            if (s.restated && r.byKind) faults.push_back(where + ": \"kind\" restated");
            if (r.neutral && r.neutral != kShortNameValue && m->kind == MemberKind::Child) {
                const ClassMeta* k = classByName(r.neutral);
                // The neutral value of a child is a class name. That class must exist, have an
                // element of its own and fit the item class of the member, or no child could be
                // made from it.
                if (!k || !*k->element || (m->itemClass && !k->isA(m->itemClass)))
                    faults.push_back(where + ": a new " + r.neutral + " cannot stand in it");
            } else if (r.neutral && !m->isScalar()) {
                faults.push_back(where + ": only scalars and children take a value");
            }
            // A statement with a fault is still stored; only an unknown member is left out above.
            if (s.restated) restated[{c->id, m->globalIndex}] = r;
            else declared[m->globalIndex] = r;
            if (r.occurs == Occurs::Required) required.push_back({c->name, m->name, r.neutral});
        }
        for (const ClassMeta* c : allClasses()) {
            // Noted before the element test, so that needsKind also knows classes without an
            // element.
            kindless[c->id] = isKnownByKindsOnly(c);
            if (!*c->element) continue;
            std::vector<MemberOccurs>& out = byClass[c->id];
            for (const MemberMeta* m : c->members) {
                out.push_back(resolve(c, m));
                if (out.back().occurs == Occurs::Required && out.back().neutral)
                    neutrals[c->id].push_back({m, out.back().neutral});
            }
        }
    }

    // Takes the restatement nearest to c on the way up to the declaring class, else the
    // declaration. If A declares a member "opt", B derives from A and restates it "req", and C
    // derives from B, then C gets Required while A keeps Optional.
    MemberOccurs resolve(const ClassMeta* c, const MemberMeta* m) const {
        const Reading* r = &declared[m->globalIndex];
        for (const ClassMeta* k = c; k && k != m->owner; k = k->base) {
            auto it = restated.find({k->id, m->globalIndex});
            if (it != restated.end()) {
                r = &it->second;
                break;
            }
        }
        return {m, r->occurs, r->neutral, r->group};
    }
};

// Built on the first call, which C++ makes thread-safe, and constant afterwards, so readers need
// no lock. Nothing the constructor calls may come back here, as the static would still be under
// initialisation.
const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

// A null class, or one without an element, gives the shared empty list, so callers can loop
// without a test. The reference stays valid for the life of the process.
const std::vector<MemberOccurs>& occursOf(const ClassMeta* c) {
    static const std::vector<MemberOccurs> none;
    if (!c) return none;
    const auto& by = table().byClass;
    auto it = by.find(c->id);
    return it == by.end() ? none : it->second;
}

MemberOccurs occursOf(const ClassMeta* c, const MemberMeta* m) {
    for (const MemberOccurs& o : occursOf(c))
        if (o.member == m) return o;
    return {m};
}

std::vector<RequiredChoice> requiredChoicesOf(const ClassMeta* c) {
    std::vector<RequiredChoice> out;
    for (const MemberOccurs& o : occursOf(c)) {
        if (o.occurs != Occurs::Choice) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const RequiredChoice& g) { return g.group == o.group; });
        // The group is added at its first member, so both groups and their members keep member
        // order.
        if (it == out.end()) it = out.insert(out.end(), RequiredChoice{o.group, {}});
        it->members.push_back(o.member);
    }
    return out;
}

const std::vector<RequiredMember>& requiredMemberTable() { return table().required; }

const std::vector<std::string>& occursTableFaults() { return table().faults; }

bool needsKind(const ClassMeta* c) {
    if (!c) return false;
    auto it = table().kindless.find(c->id);
    return it != table().kindless.end() && it->second;
}

// Tells whether a member counts as given. A child counts as soon as it exists, whatever it lacks
// itself, and a list needs at least one item.
bool holdsMember(const ODBObject* o, const MemberMeta* m) {
    switch (m->kind) {
    // An empty text is a value, except for a SHORT-NAME or an ID, which the schema's patterns
    // require to be non-empty.
    case MemberKind::Text:
        return isPresent(o, m) &&
               (!textOf(o, m).empty() || (m != o->getClassMeta()->shortName && m != o->getClassMeta()->odxId));
    case MemberKind::Child: return getChildObject(o, m) != nullptr;
    case MemberKind::List: return getItemCount(o, m) > 0;
    case MemberKind::Ref: {
        ODBReference* r = refHolder(o, m, false);
        // A reference of kind 0 counts as not set.
        return r && r->getKind() != 0;
    }
    case MemberKind::RefList: return getReferenceCount(o, m) > 0;
    default: return hasValue(o, m);
    }
}

namespace {

// The element names a member stands as, each once, in the order ODX names them.
std::vector<std::string> elementNamesOf(const MemberMeta* m) {
    std::vector<std::string> names;
    auto add = [&](const char* n) {
        // Null and empty names are dropped here, so the callers below can pass optional names
        // untested.
        if (n && *n && std::find(names.begin(), names.end(), std::string(n)) == names.end()) names.emplace_back(n);
    };
    switch (m->kind) {
    case MemberKind::Ref:
        add(m->xmlName);
        add(m->snrefName);
        add(m->snpathrefName);
        break;
    case MemberKind::RefList:
    case MemberKind::List:
        // With a wrapper, the wrapper is the element that is missing, so the names of the items
        // are not added.
        if (*m->wrapperName) {
            add(m->wrapperName);
            break;
        }
        [[fallthrough]];
    case MemberKind::Child:
        // A reference list goes this way even without an element name, so its item class is not
        // searched.
        if (*m->xmlName || m->kind == MemberKind::RefList) {
            add(m->xmlName);
            add(m->snrefName);
            add(m->snpathrefName);
        } else if (m->itemClass) {
            // any element of the item class's subtree
            std::vector<const ClassMeta*> todo{m->itemClass};
            // Goes through the class tree level by level, taking from the front and adding derived
            // classes at the end, so base elements are named before those of deeper classes.
            while (!todo.empty()) {
                const ClassMeta* k = todo.front();
                todo.erase(todo.begin());
                if (*k->element && !*k->xsiType) add(k->element);
                todo.insert(todo.end(), k->derived.begin(), k->derived.end());
            }
        }
        break;
    default:
        add(m->xmlName);
        break;
    }
    // Falls back to the member's own name, so the list has at least one entry and a label is not
    // left blank.
    if (names.empty()) names.emplace_back(m->name);
    return names;
}

std::string joinedOr(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) {
        // Only the last separator is "or": three names give "A, B or C", two give "A or B".
        if (i) s += i + 1 == names.size() ? " or " : ", ";
        s += names[i];
    }
    return s;
}

}  // namespace

std::string memberLabelOf(const MemberMeta* m) {
    if (m->isScalar()) {
        if (m->form == MemberForm::Attr) return std::string("attribute ") + m->xmlName;
        // Such a value has no element or attribute of its own, so the label names the owner's
        // element, or its class name if it has none.
        if (m->form == MemberForm::Content || m->form == MemberForm::Markup || !*m->xmlName)
            return std::string("text of ") + (*m->owner->element ? m->owner->element : m->owner->name);
        return std::string("element ") + m->xmlName;
    }
    // A reference that is the element itself (PARENT-REF, COMPARAM-REF) lacks its ID-REF.
    if (m->kind == MemberKind::Ref && *m->xmlName && !*m->snrefName && !*m->snpathrefName &&
        std::strcmp(m->xmlName, m->owner->element) == 0)
        return "attribute ID-REF";
    return "element " + joinedOr(elementNamesOf(m));
}

// Collects what the object itself lacks, in member order; its children are not entered. A null
// object gives an empty list.
std::vector<MissingRequired> missingRequired(const ODBObject* o) {
    std::vector<MissingRequired> out;
    if (!o) return out;
    const ClassMeta* c = o->getClassMeta();
    // This entry has a label but no member, so callers must expect an empty member list.
    if (needsKind(c)) out.push_back({{}, "attribute xsi:type"});
    const std::vector<MemberOccurs>& all = occursOf(c);
    std::vector<const char*> groupsDone;
    for (const MemberOccurs& s : all) {
        if (s.occurs == Occurs::Required) {
            if (!holdsMember(o, s.member)) out.push_back({{s.member}, memberLabelOf(s.member)});
            continue;
        }
        if (s.occurs != Occurs::Choice) continue;
        if (std::find_if(groupsDone.begin(), groupsDone.end(), [&](const char* g) { return std::strcmp(g, s.group) == 0; }) !=
            groupsDone.end())
            continue;
        // A group comes up again at each of its members; remembering it keeps it to one entry.
        groupsDone.push_back(s.group);
        MissingRequired choice;
        bool held = false;
        std::vector<std::string> names;
        for (const MemberOccurs& t : all) {
            if (t.occurs != Occurs::Choice || std::strcmp(t.group, s.group) != 0) continue;
            // One held member satisfies the group. If A and B form a group and neither is held,
            // the result is a single entry "element A or B"; holding both is not reported here.
            held = held || holdsMember(o, t.member);
            choice.members.push_back(t.member);
            for (std::string& n : elementNamesOf(t.member)) names.push_back(std::move(n));
        }
        if (held) continue;
        choice.label = "element " + joinedOr(names);
        out.push_back(std::move(choice));
    }
    return out;
}

namespace {

// Per class, the required members that have a neutral value, in member order.
const std::vector<Neutral>& neutralsOf(const ClassMeta* c) {
    static const std::vector<Neutral> none;
    const auto& by = table().neutrals;
    auto it = by.find(c->id);
    return it == by.end() ? none : it->second;
}

}  // namespace

bool followsShortName(const ClassMeta* c) {
    for (const Neutral& n : neutralsOf(c))
        if (n.value == kShortNameValue) return true;
    return false;
}

// Replaces only values that still equal the old name. After a rename from "A" to "B", a following
// member with "A" becomes "B", while one that was set to "X" stays as it is.
void followShortName(ODBObject* o, std::u16string_view old) {
    const ClassMeta* c = o->getClassMeta();
    if (!c->shortName) return;
    // Copied first, so the text does not depend on the object's storage while setText changes it.
    const MString now(textOf(o, c->shortName));
    for (const Neutral& n : neutralsOf(c))
        if (n.value == kShortNameValue && isPresent(o, n.member) && textOf(o, n.member) == old)
            setText(o, n.member, now);
}

void giveFreeKey(ODBObject* row, const ODBObject* table) {
    if (!row || !table || row->getClassId() != eOmxClass_TableRow || !table->isA(eOmxClass_Table)) return;
    const MemberMeta* key = row->getClassMeta()->member("Key");
    const MemberMeta* rows = table->getClassMeta()->member("TableRows");
    // A key that is already there and not empty is kept.
    if (!key || !rows || (hasValue(row, key) && !textOf(row, key).empty())) return;
    // Of n rows at most n hold a number from 1 to n, so one of 1 to n + 1 is free. Only those
    // numbers are marked, in place, as a table of many rows gets one row after another.
    const uint32_t n = getItemCount(table, rows);
    // Index 0 is unused and the highest index needed is n + 1, hence n + 2 entries.
    std::vector<bool> taken(size_t(n) + 2, false);
    for (uint32_t i = 0; i < n; ++i) {
        const ODBObject* other = getItem(table, rows, i);
        if (!other || other == row || !hasValue(other, key)) continue;
        const std::u16string_view text = textOf(other, key);
        // Keys are compared as text, so "01" does not occupy "1". More than ten digits would
        // exceed any 32-bit row count, and the limit also keeps v from overflowing.
        if (text.empty() || text.size() > 10 || text[0] == u'0') continue;
        uint64_t v = 0;
        bool digits = true;
        for (char16_t ch : text) {
            if (ch < u'0' || ch > u'9') { digits = false; break; }
            v = v * 10 + uint64_t(ch - u'0');
        }
        // Larger numbers cannot be the one chosen. With keys "1", "2" and "7" in three rows, 7 is
        // above 4 and ignored, and the free key is 3.
        if (digits && v <= n + 1) taken[size_t(v)] = true;
    }
    size_t free = 1;
    while (taken[free]) ++free;
    setText(row, key, fromUtf8(std::to_string(free)));
}

// Fills only what is absent, so existing values and children stay untouched and the call can be
// repeated.
void giveRequiredMembers(ODBObject* o) {
    if (!o) return;
    const ClassMeta* c = o->getClassMeta();
    for (const Neutral& n : neutralsOf(c)) {
        const MemberMeta* m = n.member;
        if (m->kind == MemberKind::Child) {
            if (getChildObject(o, m)) continue;
            const ClassMeta* k = classByName(n.value);
            ODBObjectPtr child = k ? createDetached(o->getDatabase(), k->id) : ODBObjectPtr();
            if (!child) continue;
            // The new child gets its own required members before it is inserted. The recursion
            // ends only because neutral children do not lead back to their own class, which new
            // definitions have to respect.
            giveRequiredMembers(child.get());
            insertObject(o, m, child.get());
        } else if (m->isScalar() && !hasValue(o, m)) {
            if (n.value != kShortNameValue) {
                setTextUtf8(o, m, n.value);
            } else if (c->shortName && !textOf(o, c->shortName).empty()) {
                // Without a SHORT-NAME the member is left unset, so that no empty text is stored
                // as its value.
                setText(o, m, textOf(o, c->shortName));
            }
        }
    }
    // A coded type made, or of another kind now, takes a BASE-DATA-TYPE its kind allows (and that
    // its DOP's compu method takes).
    if (o->isA(eOmxClass_DiagCodedType)) fitTyping(o);
    // A compu method takes what its category requires as well.
    if (o->getClassId() == eOmxClass_CompuMethod) giveCategoryMembers(o);
}

}  // namespace orvadb
