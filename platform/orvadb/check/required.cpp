#include "platform/orvadb/check/required.h"

#include <mutex>
#include <unordered_map>

#include "platform/orvadb/internal.h"

namespace orvadb {

const std::vector<RequiredMember>& requiredMemberTable() {
    static const std::vector<RequiredMember> table = {
        {"NamedObject", "ShortName"},
        // ODXLINK targets whose ID the schema makes mandatory
        {"OdxCategory", "OdxId"},
        {"DiagLayer", "OdxId"},
        {"DiagComm", "OdxId"},
        {"Request", "OdxId"},
        {"Response", "OdxId"},
        {"DopBase", "OdxId"},
        {"Table", "OdxId"},
        {"Unit", "OdxId"},
        {"PhysicalDimension", "OdxId"},
        {"FunctClass", "OdxId"},
        {"BaseComparam", "OdxId"},
        // The rest with the value a new element gets, where one is neutral.
        {"BaseComparam", "ParamClass", "COM"},
        {"BaseComparam", "Cptype", "STANDARD"},
        {"Comparam", "PhysicalDefaultValue", ""},
        {"Comparam", "DataObjectPropRef"},
        {"DataObjectProp", "CompuMethod", "CompuMethod"},
        {"DataObjectProp", "DiagCodedType", "StandardLengthType"},
        {"DataObjectProp", "PhysicalType", "PhysicalType"},
        {"DtcDop", "DiagCodedType", "StandardLengthType"},
        {"DtcDop", "PhysicalType", "PhysicalType"},
        {"DtcDop", "CompuMethod", "CompuMethod"},
        {"DiagCodedType", "BaseDataType", "A_UINT32"},
        {"StandardLengthType", "BitLength", "8"},
        {"LeadingLengthInfoType", "BitLength", "8"},
        {"MinMaxLengthType", "MinLength", "0"},
        {"MinMaxLengthType", "Termination", "END-OF-PDU"},
        {"PhysicalType", "BaseDataType", "A_UINT32"},
        {"CompuMethod", "Category", "IDENTICAL"},
        {"Unit", "DisplayName", kShortNameValue},
        {"Dtc", "OdxId"},
        {"Dtc", "TroubleCode", "0"},
        {"Dtc", "Text"},
        {"TableRow", "Key", ""},
        {"ParamCodedConst", "CodedValue", "0"},
        {"ParamCodedConst", "DiagCodedType", "StandardLengthType"},
        {"ParentRef", "Target"},
        {"Protocol", "ComparamSpecRef"},
    };
    return table;
}

bool needsKind(const ClassMeta* c) {
    if (!c) return false;
    for (const char* base : {"Param", "DiagCodedType", "ParentRef"})
        if (c == classByName(base)) return true;
    return false;
}

std::vector<const MemberMeta*> requiredMembersOf(const ClassMeta* c) {
    std::vector<const MemberMeta*> out;
    if (!c || !*c->element) return out;   // abstract bases and the root carry no ODX element
    for (const RequiredMember& r : requiredMemberTable()) {
        const ClassMeta* owner = classByName(r.className);
        if (!owner || !c->isA(owner)) continue;
        if (const MemberMeta* m = c->member(r.memberName)) out.push_back(m);
    }
    return out;
}

namespace {

struct Neutral {
    const MemberMeta* member;
    const char* value;
};

// Per class id, the required members that have a neutral value, in table order.
const std::vector<Neutral>& neutralsOf(const ClassMeta* c) {
    static std::unordered_map<DbObjectClass, std::vector<Neutral>> byClass;
    static std::once_flag built;
    std::call_once(built, [] {
        for (const ClassMeta* k : allClasses()) {
            if (!*k->element) continue;
            std::vector<Neutral>& out = byClass[k->id];
            for (const RequiredMember& r : requiredMemberTable()) {
                const ClassMeta* owner = classByName(r.className);
                if (!r.neutral || !owner || !k->isA(owner)) continue;
                if (const MemberMeta* m = k->member(r.memberName)) out.push_back({m, r.neutral});
            }
        }
    });
    static const std::vector<Neutral> none;
    auto it = byClass.find(c->id);
    return it == byClass.end() ? none : it->second;
}

}  // namespace

bool followsShortName(const ClassMeta* c) {
    for (const Neutral& n : neutralsOf(c))
        if (n.value == kShortNameValue) return true;
    return false;
}

void followShortName(ODBObject* o, std::u16string_view old) {
    const ClassMeta* c = o->getClassMeta();
    if (!c->shortName) return;
    const MString now(textOf(o, c->shortName));
    for (const Neutral& n : neutralsOf(c))
        if (n.value == kShortNameValue && isPresent(o, n.member) && textOf(o, n.member) == old)
            setText(o, n.member, now);
}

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
            giveRequiredMembers(child.get());
            insertObject(o, m, child.get());
        } else if (m->isScalar() && !hasValue(o, m)) {
            if (n.value != kShortNameValue) {
                setTextUtf8(o, m, n.value);
            } else if (c->shortName && !textOf(o, c->shortName).empty()) {
                setText(o, m, textOf(o, c->shortName));
            }
        }
    }
}

}  // namespace orvadb
