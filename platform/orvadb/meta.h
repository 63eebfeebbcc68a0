// Reflective access to the object model, driven by the metadata tables (model/*.def).
// This is the interface of the ODX reader and writer, the persistence and the deep copy: every
// class and member is reachable by descriptor, so nothing there is written per class.
//
// Stable: extend only.
//
// Conventions
// - Texts are UTF-16 (MString); *Utf8 variants convert. Raw XML of foreign content is UTF-8.
// - Every changing call goes through the object's database: it is recorded in the open undo
//   step and raised as an event before it returns. On a read-only database it changes nothing
//   and returns false (or null).
// - Objects returned as ODBObjectPtr carry their own reference; raw ODBObject* results are
//   borrowed (valid while the owner holds the object).
#pragma once

#include "platform/orvadb/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvadb {

enum class MemberKind : uint8_t {
    Text,      // MString
    Int,       // int32_t
    UInt,      // uint32_t
    Int64,     // int64_t
    Double,    // double
    Bool,      // bool
    Enum,      // int32_t value of an enumeration
    Ref,       // one reference holder
    RefList,   // ordered list of reference holders
    Child,     // one optional child object
    List,      // ordered list of child objects
};

enum class MemberForm : uint8_t {
    Attr,      // XML attribute of the element
    Elem,      // child element with text content
    Content,   // the element's own text content
    Markup,    // the element's inner XML kept as text
    None,      // references, children and lists
};

struct EnumValueMeta {
    const char* ident;   // C++ identifier
    int32_t value;
    const char* text;    // ODX text
};

struct EnumMeta {
    const char* name;    // "UpdStatus" (C++ type eOmxUpdStatus)
    std::vector<EnumValueMeta> values;
    const EnumValueMeta* byText(std::string_view odxText) const;
    const EnumValueMeta* byValue(int32_t value) const;
};

struct MemberMeta {
    const ClassMeta* owner = nullptr;   // the class that declares the member
    const char* name = "";              // role, e.g. "ShortName"
    MemberKind kind = MemberKind::Text;
    MemberForm form = MemberForm::None;
    // Scalars: attribute or element name. Child: element ("" = any element of itemClass's subtree).
    // List: item element ("" = any of the subtree). Ref/RefList: the ODXLINK element ("" = none).
    const char* xmlName = "";
    const char* wrapperName = "";       // List/RefList: wrapper element, "" = items stand in the owner
    const char* snrefName = "";         // Ref/RefList: SNREF element, "" = not allowed
    const char* snpathrefName = "";     // Ref/RefList: SNPATHREF element, "" = not allowed
    const EnumMeta* enumeration = nullptr;   // Enum
    const ClassMeta* itemClass = nullptr;    // Child/List
    const ClassMeta* targetClass = nullptr;  // Ref/RefList: the class a target is (or derives from)
    uint16_t slot = 0;                  // slot index, the same in every derived class
    uint16_t globalIndex = 0;           // position in allMembers()
    // List/RefList: the members of its class whose items stand mixed in one list (see
    // sharedList), null when its items stand alone.
    const std::vector<const MemberMeta*>* shared = nullptr;

    bool isScalar() const { return kind <= MemberKind::Enum; }
    bool isNumber() const { return kind >= MemberKind::Int && kind <= MemberKind::Double; }
    bool isObjectList() const { return kind == MemberKind::List; }
    bool holdsObjects() const { return kind == MemberKind::Child || kind == MemberKind::List; }
    bool holdsReferences() const { return kind == MemberKind::Ref || kind == MemberKind::RefList; }
};

struct ClassMeta {
    DbObjectClass id = 0;
    const char* name = "";            // "DiagService"
    std::string fullName;             // "OmxDiagService"
    const ClassMeta* base = nullptr;  // null for a root
    const char* element = "";         // "" for abstract bases and the database root
    const char* xsiType = "";
    std::vector<const MemberMeta*> members;      // all, the base's first, in ODX order
    std::vector<const MemberMeta*> ownMembers;   // declared by this class
    std::vector<const MemberMeta*> objectMembers;   // Child and List members, in member order
    std::vector<const ClassMeta*> derived;       // direct subclasses
    const MemberMeta* shortName = nullptr;       // SHORT-NAME, null when the class has none
    const MemberMeta* odxId = nullptr;           // the ID attribute, null when none

    bool isA(const ClassMeta* c) const;
    const MemberMeta* member(std::string_view name) const;
    // Scalar members by attribute name (form Attr) or element name (Elem/Content/Markup).
    const MemberMeta* memberByXml(std::string_view xml, MemberForm form) const;
    // Child/List/Ref/RefList members that hold an element of that name (item, ODXLINK, SNREF or
    // SNPATHREF element) or whose wrapper has that name; see findClassForElement for subtrees.
    const MemberMeta* memberForElement(std::string_view element) const;
};

// ---- classes
const ClassMeta* classMeta(DbObjectClass id);         // null for an unknown id
const ClassMeta* classByName(std::string_view name);  // "DiagService" or "OmxDiagService"
const std::vector<const ClassMeta*>& allClasses();    // ordered by id
const std::vector<const MemberMeta*>& allMembers();
const std::vector<const EnumMeta*>& allEnums();
const EnumMeta* enumByName(std::string_view name);
bool isA(DbObjectClass cls, DbObjectClass base);
// The class of `root`'s subtree (root included) whose ELEMENT is `element` and XSI-TYPE `xsiType`
// ("" when the source has no xsi:type). When no class has that xsi:type the class with the
// element and an empty XSI-TYPE answers; null when none fits.
const ClassMeta* findClassForElement(const ClassMeta* root, std::string_view element,
                                     std::string_view xsiType = {});

// ---- objects (creation)
// A new object of class cls inserted into owner's List member at index (-1: append) or set as
// owner's Child member (replacing the previous child). cls must be concrete and is-a the
// member's item class. It comes with its ID, with shortName when one is given, and with the
// children and values that ODX requires of it. Null when refused.
ODBObjectPtr createObject(ODBObject* owner, const MemberMeta* m, DbObjectClass cls, int index = -1,
                          std::u16string_view shortName = {});
// The short name a new object of class cls (0: the member's item class) takes in owner's member,
// as the typed appends name it: "<Class>_<n>", n the first number from the member's new length
// on that no item has. Empty for a class without a short name.
MString defaultShortName(const ODBObject* owner, const MemberMeta* m, DbObjectClass cls = 0);
// A new detached object of db, not yet in the tree (for readers that build bottom-up).
ODBObjectPtr createDetached(ODB* db, DbObjectClass cls);
// Puts a detached object into owner's List at index (-1 append) or into its Child member.
bool insertObject(ODBObject* owner, const MemberMeta* m, ODBObject* child, int index = -1);

// ---- scalar members
bool hasValue(const ODBObject* o, const MemberMeta* m);
bool removeValue(ODBObject* o, const MemberMeta* m);
// Text of any scalar: the lexical form when one is set, else the canonical formatting
// (decimal integers, shortest round-trip doubles, "true"/"false", the enumeration's ODX text).
MString getText(const ODBObject* o, const MemberMeta* m);
std::string getTextUtf8(const ODBObject* o, const MemberMeta* m);
// Parses text into the member's type. A number, boolean or enumeration whose text differs from
// the canonical formatting keeps the text as its lexical form ("0.50", "1E-3", " 7", "1" for
// true); text that does not parse (an unknown enumeration text, "abc" for a number) is kept as
// the lexical form with the value absent-as-typed (typed getters give 0/false/-1) but hasValue
// true. Returns false only when the change is refused.
bool setText(ODBObject* o, const MemberMeta* m, std::u16string_view text);
bool setTextUtf8(ODBObject* o, const MemberMeta* m, std::string_view text);
// setText of a text handed over: a text member keeps it in the undo step without a copy, for
// texts of many megabytes (a flash file's DATA). text is left unspecified.
bool setTextMoved(ODBObject* o, const MemberMeta* m, MString&& text);
// Typed access; a typed setter clears the lexical form. Getters of absent values give 0/false;
// getEnum of an absent value gives -1 (the Omx getters give 0). setEnum/setInt of an enumeration:
// 0 removes the value.
int64_t getInt(const ODBObject* o, const MemberMeta* m);     // Int, UInt, Int64, Bool, Enum
double getDouble(const ODBObject* o, const MemberMeta* m);   // any number
bool getBool(const ODBObject* o, const MemberMeta* m);
int32_t getEnum(const ODBObject* o, const MemberMeta* m);
bool setInt(ODBObject* o, const MemberMeta* m, int64_t v);   // Int, UInt, Int64, Bool, Enum
bool setDouble(ODBObject* o, const MemberMeta* m, double v);
bool setBool(ODBObject* o, const MemberMeta* m, bool v);
bool setEnum(ODBObject* o, const MemberMeta* m, int32_t v);
// Lexical form of a scalar (number, boolean, enumeration); empty MString and false when none.
bool hasLexical(const ODBObject* o, const MemberMeta* m);
MString getLexical(const ODBObject* o, const MemberMeta* m);
bool setLexical(ODBObject* o, const MemberMeta* m, std::u16string_view text);
bool clearLexical(ODBObject* o, const MemberMeta* m);

// ---- references
// The holder of a Ref member, created empty on first use (never null for a valid object).
ODBReferencePtr getReference(ODBObject* o, const MemberMeta* m);
uint32_t getReferenceCount(const ODBObject* o, const MemberMeta* m);   // RefList
ODBReferencePtr getReferenceAt(const ODBObject* o, const MemberMeta* m, uint32_t i);
// A new empty holder inserted at index (-1 append) of a RefList; fill it with its setters.
ODBReferencePtr insertReference(ODBObject* o, const MemberMeta* m, int index = -1);
bool removeReferenceAt(ODBObject* o, const MemberMeta* m, uint32_t i);
// The holders of o's own Ref and RefList members (set ones only), in member order.
std::vector<ODBReferencePtr> ownReferences(const ODBObject* o);
// The resolved target of a RefList whose short name is name (exact), the first in list order.
ODBObjectPtr findReferencedItem(const ODBObject* o, const MemberMeta* m, std::u16string_view name);
// Moves the holder at from to index to of a RefList, as one change of the owner.
bool moveReference(ODBObject* o, const MemberMeta* m, uint32_t from, uint32_t to);

// ---- children and lists
ODBObject* getChildObject(const ODBObject* o, const MemberMeta* m);   // Child, borrowed
uint32_t getItemCount(const ODBObject* o, const MemberMeta* m);       // List (Child: 0 or 1)
ODBObject* getItem(const ODBObject* o, const MemberMeta* m, uint32_t i);   // borrowed
bool removeObject(ODBObject* child);          // from its owner's List or Child member
bool moveItem(ODBObject* o, const MemberMeta* m, uint32_t from, uint32_t to);
// First item of a List whose short name is name (exact), borrowed.
ODBObject* findItem(const ODBObject* o, const MemberMeta* m, std::u16string_view name);
// The first of name, name_1, name_2 ... that no item of the List but except carries.
MString freeShortName(const ODBObject* o, const MemberMeta* m, std::u16string_view name, const ODBObject* except = nullptr);
// As getItem (Child: index 0) and findItem, with the reference taken under the database's lock:
// safe while another thread changes the list.
ODBObjectPtr itemRef(const ODBObject* o, const MemberMeta* m, uint32_t i);
ODBObjectPtr findItemRef(const ODBObject* o, const MemberMeta* m, std::u16string_view name);

// ---- lists of several members
// List and RefList members of a class that share a wrapper, or follow one another without one,
// are one list in ODX whose items may stand in any mix (DIAG-SERVICE, SINGLE-ECU-JOB and
// DIAG-COMM-REF in DIAG-COMMS). The database keeps the order of such a list per owner.
// The members of m's list, in member order; empty when m's items stand alone.
const std::vector<const MemberMeta*>& sharedList(const MemberMeta* m);
// Per item of m's list in o, in the order the items stand, the index in sharedList(m) of the
// member that holds it. Empty: in member order (every item of the first member, then the
// second's ...), as for a list no order was given.
std::vector<uint16_t> getListOrder(const ODBObject* o, const MemberMeta* m);
// Sets that order, as one change of o. Refused (false) unless it names each member as often as
// it has items; an order in member order is kept as none. An item inserted later stands after
// the last item of its member (before its member's items at index); a removed one leaves.
bool setListOrder(ODBObject* o, const MemberMeta* m, std::vector<uint16_t> order);

// ---- foreign content (kept for a lossless round trip)
enum class ForeignKind : uint8_t { Element, Comment, ProcessingInstruction, Attribute, Text };
struct ForeignEntry {
    // Where it stood: the number of the element's known child elements (in ODX member order,
    // wrappers counted as one) that came before it; for Attribute entries the order among them.
    uint32_t position = 0;
    ForeignKind kind = ForeignKind::Element;
    std::string xml;   // raw UTF-8 XML text as it stood in the source ("<X a='1'>..</X>", "<!--c-->")
    bool operator==(const ForeignEntry&) const = default;
};
std::vector<ForeignEntry> getForeign(const ODBObject* o);
bool setForeign(ODBObject* o, std::vector<ForeignEntry> entries);
bool addForeign(ODBObject* o, ForeignEntry entry);

// ---- ODX ids
// The object with the ODX ID `id` in document `docRef` (short name of the ODX category or
// diagnostic layer that holds it; empty: the whole database, first match). Borrowed.
ODBObject* findByOdxId(ODB* db, std::u16string_view id, std::u16string_view docRef = {});
// Room in the index of ODX IDs for `more` IDs about to come in (an import's), which would
// otherwise grow it step by step.
void reserveOdxIds(ODB* db, size_t more);

// The nearest enclosing document of an object: the diagnostic layer (1) or else the ODX
// category (33) above or at o; null when none.
ODBObject* enclosingDocument(const ODBObject* o);
// An ODXLINK without DOCREF whose target lies only in another ODX document (category) than its
// holder: ODX reads it as unresolved, although the holder's getTarget follows it.
bool reachesOnlyAnotherDocument(const ODBReference* r);

}  // namespace orvadb
