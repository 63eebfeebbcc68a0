#include "platform/orvadb/check/required.h"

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
        {"BaseComparam", "ParamClass"},
        {"BaseComparam", "Cptype"},
        {"Comparam", "PhysicalDefaultValue"},
        {"Comparam", "DataObjectPropRef"},
        {"DataObjectProp", "CompuMethod"},
        {"DataObjectProp", "DiagCodedType"},
        {"DataObjectProp", "PhysicalType"},
        {"DiagCodedType", "BaseDataType"},
        {"PhysicalType", "BaseDataType"},
        {"CompuMethod", "Category"},
        {"ParamCodedConst", "CodedValue"},
        {"ParamCodedConst", "DiagCodedType"},
        {"ParentRef", "Target"},
        {"Protocol", "ComparamSpecRef"},
    };
    return table;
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

}  // namespace orvadb
