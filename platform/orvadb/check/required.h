// The elements and attributes that ODX 2.2.0 requires, by class (the rule "missing required").
#pragma once

#include "platform/orvadb/meta.h"

#include <vector>

namespace orvadb {

struct RequiredMember {
    const char* className;    // applies to this class and the classes derived from it
    const char* memberName;   // a member of that class (meta.h's MemberMeta::name)
};
const std::vector<RequiredMember>& requiredMemberTable();

// The required members of class c, resolved from the table.
std::vector<const MemberMeta*> requiredMembersOf(const ClassMeta* c);

}  // namespace orvadb
