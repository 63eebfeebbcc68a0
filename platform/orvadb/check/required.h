// What ODX 2.2.0 requires of every member of every class: the "Occurs" column of members.def and
// its ODB_OCCURS restatements (FORMAT.txt), read by the checker (rule "missing required"), by New
// (the values a new element gets) and by whoever asks what an element still lacks.
#pragma once

#include "platform/orvadb/meta.h"

#include <string>
#include <vector>

namespace orvadb {

enum class Occurs : uint8_t {
    Optional,
    Required,
    Choice,   // one of the members of its group is required
};

// What ODX requires of one member in one class.
struct MemberOccurs {
    const MemberMeta* member = nullptr;
    Occurs occurs = Occurs::Optional;
    // Required: what a new element gets (the text of a scalar, the class of a child,
    // kShortNameValue for the element's short name); null where the program cannot choose.
    const char* neutral = nullptr;
    const char* group = "";   // Choice: the group's name
};
inline constexpr char kShortNameValue[] = "=SHORT-NAME";   // one address in every unit

// Every member of class c (in member order) with what c's element requires of it. Empty for an
// abstract base and the root, which carry no ODX element.
const std::vector<MemberOccurs>& occursOf(const ClassMeta* c);
// The statement for one member of c; Optional for a member c does not have.
MemberOccurs occursOf(const ClassMeta* c, const MemberMeta* m);

// A required choice of class c: the element holds at least one of the members.
struct RequiredChoice {
    std::string group;
    std::vector<const MemberMeta*> members;
};
std::vector<RequiredChoice> requiredChoicesOf(const ClassMeta* c);

// A required member, as the class that states it names it.
struct RequiredMember {
    const char* className;    // applies to this class and the classes derived from it
    const char* memberName;   // a member of that class (meta.h's MemberMeta::name)
    const char* neutral = nullptr;   // as MemberOccurs::neutral
};
// Every statement of a required member (not the choices), in table order.
const std::vector<RequiredMember>& requiredMemberTable();
// Faults of the table itself (a restatement of a member the class lacks, an Occurs that does not
// read, a neutral class that cannot stand in its member); empty when the table is sound.
const std::vector<std::string>& occursTableFaults();

// Whether c is the plain class of an element whose ODX type is abstract (PARAM, DIAG-CODED-TYPE,
// PARENT-REF, FILTER, FLASHDATA, ...: kinds.def without the element's own name): an object of it
// has no xsi:type to be written with.
bool needsKind(const ClassMeta* c);

// Whether o holds m as ODX counts it: a List or RefList at least one item, a Ref a target, a
// child object, a scalar a value (a text may be empty, except a SHORT-NAME or an ID).
bool holdsMember(const ODBObject* o, const MemberMeta* m);

// What an element lacks of what its class requires, in member order: a required member, a
// required choice none of whose members it holds, or its xsi:type.
struct MissingRequired {
    std::vector<const MemberMeta*> members;   // one, or the members of the choice; none: xsi:type
    std::string label;   // "element DOP-REF or DOP-SNREF", "attribute xsi:type", "text of V"
};
std::vector<MissingRequired> missingRequired(const ODBObject* o);
// How a finding names a member: "attribute ID", "element DIAG-CODED-TYPE", "element PROG-CODES".
std::string memberLabelOf(const MemberMeta* m);

// Gives an object that is new or took another kind, and the children made for it, every absent
// required member that has a neutral value. A member that takes the short name stays absent while there is none.
void giveRequiredMembers(ODBObject* o);
// A new TABLE-ROW about to go into the table: a KEY that no row of the table has ("1", "2", ...),
// so that a TABLE-KEY can find it; a decimal number reads as every numeric and text key.
void giveFreeKey(ODBObject* row, const ODBObject* table);
// Whether members of class c take the short name (a UNIT's DISPLAY-NAME).
bool followsShortName(const ClassMeta* c);
// After a rename from old: the members that take the short name and still hold old take the new one.
void followShortName(ODBObject* o, std::u16string_view old);

}  // namespace orvadb
