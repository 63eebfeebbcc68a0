// Lookup tables of the ODX reader and writer, built once from the class metadata: which member
// of a class an XML child element belongs to, and in what role.
#pragma once

#include "platform/orvadb/meta.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace odx {

using orvadb::ClassMeta;
using orvadb::MemberMeta;

enum class SlotRole : uint8_t {
    ScalarElem,   // text element (Elem or Markup form)
    Child,        // single child object
    Item,         // an item of a List standing in the owner or in a wrapper
    Wrapper,      // wrapper element of one or more List/RefList members
    OdxLink,      // reference element of a Ref/RefList
    SnRef,
    SnPathRef,
};

struct Slot {
    const MemberMeta* member = nullptr;
    SlotRole role = SlotRole::ScalarElem;
    int order = 0;            // position of the member (the group's first member for wrappers)
    bool repeatable = false;  // may stand several times in a row
    // Child/Item: the one class that element can be (no xsi:type variants), else null.
    const ClassMeta* fixedClass = nullptr;
    // The member's place among the members of its list when it shares one with others
    // (orvadb::sharedList); the items of a shared list stand in any mix.
    bool shared = false;
    uint16_t place = 0;
};

using SlotMap = std::unordered_map<std::string_view, Slot>;

struct ClassIndex {
    const ClassMeta* cls = nullptr;
    SlotMap children;                                      // element -> slot
    std::unordered_map<std::string_view, SlotMap> wrappers;   // wrapper -> (item element -> slot)
    std::unordered_map<std::string_view, const MemberMeta*> attributes;  // Attr scalars
    const MemberMeta* content = nullptr;                   // Content scalar
    const MemberMeta* markup = nullptr;                    // Markup scalar without a name: the inner XML
    std::vector<const MemberMeta*> selfRefs;               // Ref members named like an element itself
    // Members that hold elements, in order, wrappers grouped (the writer's plan).
    struct Group {
        const char* wrapper = "";                          // "" for members without one
        std::vector<const MemberMeta*> members;            // several: a shared list
    };
    std::vector<Group> plan;
    // Per member index (a Slot's order): its group in the plan.
    std::vector<uint16_t> groupOf;
};

const ClassIndex& classIndex(const ClassMeta* cls);

// The shared list (orvadb::sharedList) a child element stands in under a parent element of ODX,
// by element names: its wrapper, or the owner's element with the list's first member; empty when
// the child is no item of one in any class.
std::string_view sharedListOf(std::string_view parent, std::string_view child);

// Ref member of cls whose ODXLINK element is the element itself ("owner itself"), or null.
const MemberMeta* selfReference(const ClassIndex& index, std::string_view element);

} // namespace odx
