// The elements and attributes that ODX 2.2.0 requires, by class (the rule "missing required").
#pragma once

#include "platform/orvadb/meta.h"

#include <vector>

namespace orvadb {

struct RequiredMember {
    const char* className;    // applies to this class and the classes derived from it
    const char* memberName;   // a member of that class (meta.h's MemberMeta::name)
    // What a new element gets for it: the class of a child, the text of a scalar, kShortNameValue
    // for the element's short name; null where the program cannot choose (names, IDs, links).
    const char* neutral = nullptr;
};
inline constexpr const char* kShortNameValue = "=SHORT-NAME";
const std::vector<RequiredMember>& requiredMemberTable();

// The required members of class c, resolved from the table.
std::vector<const MemberMeta*> requiredMembersOf(const ClassMeta* c);

// Whether c is the plain class of an element whose ODX type is abstract (PARAM, DIAG-CODED-TYPE,
// PARENT-REF): an object of it has no xsi:type to be written with.
bool needsKind(const ClassMeta* c);

// Gives an object that is new or took another kind, and the children made for it, every absent
// required member that has a neutral value. A member that takes the short name stays absent while there is none.
void giveRequiredMembers(ODBObject* o);
// Whether members of class c take the short name (a UNIT's DISPLAY-NAME).
bool followsShortName(const ClassMeta* c);
// After a rename from old: the members that take the short name and still hold old take the new one.
void followShortName(ODBObject* o, std::u16string_view old);

}  // namespace orvadb
