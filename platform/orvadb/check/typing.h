// What ODX 2.2.0 allows between types (model/typing.def): the BASE-DATA-TYPEs of each kind of
// DIAG-CODED-TYPE and of the members only some types hold, and the internal and physical types of
// each compu CATEGORY. Read by the checker (what is outside the table), by New and by the pages
// (the types a kind or category takes when the current ones do not fit).
#pragma once

#include "platform/orvadb/meta.h"

#include <string>
#include <vector>

namespace orvadb {

// The BASE-DATA-TYPEs (eOmxDataType values) a kind of DIAG-CODED-TYPE takes, the first the one a
// new or changed coded type gets; empty for a class that is no kind.
const std::vector<int>& codedTypesOf(const ClassMeta* kind);
// The types a kind allows while the coded type holds the member (a BIT-MASK); empty: no restriction.
struct CodedMemberTypes {
    const MemberMeta* member;
    std::vector<int> types;
};
const std::vector<CodedMemberTypes>& codedMemberTypesOf(const ClassMeta* kind);
// The BASE-DATA-TYPEs a coded type takes in an element of that class; empty: no restriction.
const std::vector<int>& ownerCodedTypesOf(const ClassMeta* owner);
// Whether a coded type of that kind may stand in an element of class owner: the owner takes a
// type the kind takes. kindFitsOwner asks it for the coded type's owner.
bool ownerTakesKind(const ClassMeta* owner, const ClassMeta* kind);
bool kindFitsOwner(const ODBObject* codedType, const ClassMeta* kind);

// The internal (coded) and physical types of a compu CATEGORY; null for an unknown category.
struct CompuTypes {
    std::vector<int> internal;   // eOmxDataType values
    std::vector<int> physical;   // eOmxPhysicalDataType values
    bool same = false;           // both the same type (the string types count as one)
};
const CompuTypes* compuTypesOf(int category);
// Whether the category takes the pair (true for no category, and where a side is 0: none given).
bool compuTakes(int category, int internal, int physical);

// Faults of the table itself; empty when it is sound.
const std::vector<std::string>& typingTableFaults();

// One pair outside the table, as the checker reports it.
struct TypingFault {
    enum Rule { TexttablePhysical, IdenticalDiffer, NotAllowed } rule;
    ODBObject* holder;   // the coded type, or the DOP for its compu method
    std::string text;    // the finding's text after the rule's head
};
// The faults of a DIAG-CODED-TYPE by its kind and its members.
std::vector<TypingFault> codedTypingFaults(ODBObject* codedType);
// The faults of a DATA-OBJECT-PROP's or DTC-DOP's types by its compu method's category.
std::vector<TypingFault> compuTypingFaults(ODBObject* dop);

// Which of the DOP's types the author has just chosen: that one stays as it is.
enum class TypingPin { None, Coded, Physical };
// Gives the coded type (or the DOP's coded and physical types) the types its kind and its compu
// method take, changing as few of them as it can and the first allowed where it must; nothing
// when they fit already, or when no pair fits beside the pinned one. True when it changed one.
bool fitTyping(ODBObject* dopOrCodedType, TypingPin pin = TypingPin::None);

// What a compu CATEGORY requires of one member below its COMPU-METHOD (ODB_COMPU_MEMBER).
struct CategoryMember {
    std::vector<const MemberMeta*> path;   // from the COMPU-METHOD; the last is the member stated
    uint32_t min = 0, max = 0xFFFFFFFFu;   // how many it holds: items of a List, else 0 or 1
    const char* neutral = nullptr;         // what a new one gets: a child's class, a scalar's text
    // A scalar's texts by the position of its holder's item in the nearest list on the path (the
    // last for the rest): the points of an interpolation differ.
    std::vector<std::string> byPosition;
    std::vector<double> values;            // a new List item's V content, by position
};
const std::vector<CategoryMember>& categoryMembersOf(int category);

// One member a compu method's category finds missing or too much, as the checker reports it.
struct CategoryFault {
    enum Rule { Missing, NotAllowed } rule;
    ODBObject* holder;   // the object that lacks or holds the member
    std::string text;    // the finding's text: "Missing required element COMPU-SCALE", "Not allowed ..."
};
std::vector<CategoryFault> categoryFaults(ODBObject* compuMethod);
// Gives a compu method what its category requires and has a value for (a LINEAR one scale of
// offset 0 and factor 1, a TEXTTABLE one entry); keeps what it holds. True when it changed one.
bool giveCategoryMembers(ODBObject* compuMethod);
// Sets the compu method's category and gives it what that category requires.
bool setCompuCategory(ODBObject* compuMethod, int category);

// The types as a message lists them: "A_ASCIISTRING, A_UTF8STRING or A_BYTEFIELD".
std::string typeListText(const std::vector<int>& types);

}  // namespace orvadb
