#include "expertview/NewDataTable.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "expertview/ExpertViewFrame.h"
#include "expertview/LayerCopies.h"
#include "hub/DbManager.h"
#include "platform/orvadb/local_copy.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx_ids.h"

namespace expertview::newdata {

namespace {

using B = Base;
using O = Overwrite;
using S = Step;

constexpr const char* kDictionary = "DiagDataDictionarySpec";
constexpr const char* kUnitSpec = "DiagDataDictionarySpec/UnitSpec";

// A data object of the current layer's data dictionary, else of the multiple-ECU-job spec's.
constexpr Row dataObject(DbObjectClass cls, const char* list, Overwrite overwrite = O::LocalCopy) {
    return {cls, S::Create, {{{B::Layer, kDictionary, list}, {B::MultipleEcuJobSpec, kDictionary, list}}}, true, overwrite};
}
// A unit-spec element of the first present of layer, comparam subset, job spec and ECU config.
constexpr Row unitSpecElement(DbObjectClass cls, const char* list, Overwrite overwrite) {
    return {cls, S::Create,
            {{{B::Layer, kUnitSpec, list}, {B::ComparamSubset, "UnitSpec", list}, {B::MultipleEcuJobSpec, kUnitSpec, list},
              {B::EcuConfig, "ConfigDataDictionarySpec/UnitSpec", list}}},
            true, overwrite};
}
constexpr Row inLayer(DbObjectClass cls, const char* list, Step step = S::Create) {
    return {cls, step, {{{B::Layer, "", list}}}, true, O::LocalCopy};
}
constexpr Row in(DbObjectClass cls, Base base, const char* list, const char* children = "") {
    return {cls, S::Create, {{{base, children, list}}}, true, O::No};
}
constexpr Row only(DbObjectClass cls, Step step) { return {cls, step, {}, false, O::No}; }

constexpr Row kRows[] = {
    // Elements of the current layer.
    inLayer(6, "Requests"),
    {8, S::Create, {{{B::Layer, "", "FunctClasss"}, {B::MultipleEcuJobSpec, "", "FunctClasss"}}}, true, O::LocalCopy},
    inLayer(14, "DiagComms", S::DiagComm),
    inLayer(15, "DiagComms", S::DiagComm),
    inLayer(55, "GlobalNegResponses"),
    inLayer(56, "PosResponses"),
    inLayer(57, "NegResponses"),
    // Only the layer kinds with diagnostic variables and variable groups have the lists.
    {164, S::DiagVariable, {{{B::Layer, "DiagVariables", "DiagVariables"}}}, true, O::LocalCopy},
    inLayer(165, "VariableGroups"),
    {322, S::Create,
     {{{B::Layer, "", "AdditionalAudiences"}, {B::EcuConfig, "", "AdditionalAudiences"},
       {B::FunctionDictionary, "", "AdditionalAudiences"}, {B::MultipleEcuJobSpec, "", "AdditionalAudiences"},
       {B::Flash, "", "AdditionalAudiences"}}},
     true, O::LocalCopy},
    inLayer(333, "StateCharts"),
    inLayer(334, "SubComponents"),
    inLayer(335, "Librarys"),
    {35, S::ComparamRef, {{{B::Layer, "", "ComparamRefs"}}}, false, O::No},
    // Data objects, units and tables.
    dataObject(21, "DtcDops", O::DtcDop),
    dataObject(59, "Muxs"),
    dataObject(61, "EnvDataDescs"),
    dataObject(62, "StaticFields"),
    dataObject(63, "DynamicEndmarkerFields"),
    dataObject(64, "DynamicLengthFields"),
    dataObject(66, "EndOfPduFields"),
    dataObject(67, "Structures"),
    dataObject(85, "EnvDatas"),
    {44, S::Create,
     {{{B::Layer, kDictionary, "DataObjectProps"}, {B::ComparamSubset, "", "DataObjectProps"},
       {B::MultipleEcuJobSpec, kDictionary, "DataObjectProps"},
       {B::EcuConfig, "ConfigDataDictionarySpec", "DataObjectProps"}}},
     true, O::LocalCopy},
    dataObject(160, "Tables", O::LocalCopyInDictionary),
    unitSpecElement(18, "Units", O::LocalCopy),
    unitSpecElement(41, "PhysicalDimensions", O::LocalCopy),
    unitSpecElement(42, "UnitGroups", O::LocalCopy),
    // Vehicle information.
    in(36, B::VehicleInfoSpec, "VehicleInformations"),
    in(53, B::VehicleInfoSpec, "InfoComponents"),
    in(37, B::AncestorVehicleInformation, "VehicleConnectors"),
    in(39, B::AncestorVehicleInformation, "PhysicalVehicleLinks"),
    in(40, B::AncestorVehicleInformation, "LogicalLinks"),
    in(173, B::AncestorVehicleInformation, "EcuGroups"),
    // Flash.
    in(109, B::Flash, "EcuMems"),
    in(124, B::Flash, "EcuMemConnectors"),
    in(111, B::AncestorEcuMem, "Sessions", "Mem"),
    in(112, B::AncestorEcuMem, "Datablocks", "Mem"),
    in(113, B::AncestorEcuMem, "Flashdatas", "Mem"),
    in(127, B::AncestorEcuMem, "PhysMem"),
    // Comparams, ECU configs, jobs and catalogs.
    in(325, B::ComparamSubset, "ComplexComparams"),
    in(332, B::ComparamSubset, "Comparams"),
    in(328, B::ComparamSpec, "ProtStacks"),
    in(364, B::EcuConfig, "ConfigDatas"),
    in(366, B::AncestorConfigData, "ConfigRecords"),
    in(187, B::MultipleEcuJobSpec, "MultipleEcuJobs"),
    in(197, B::Pdx, "Ablocks"),
    // Function dictionary: 381 asks which of 382 and 383 the dictionary makes.
    {381, S::FunctionNodeChoice, {{{B::FunctionDictionary, "", "FunctionNodes"}, {B::FunctionDictionary, "", "FunctionNodeGroups"}}},
     true, O::No},
    in(382, B::CurrentFunctionNode, "FunctionNodes"),
    in(383, B::CurrentFunctionNodeGroup, "FunctionNodeGroups"),
    in(384, B::AncestorFunctionNode, "FunctionOutParams"),
    in(385, B::AncestorFunctionNode, "FunctionInParams"),
    // No element.
    only(46, S::EditContainer),
    only(93, S::EditContainer),
    only(1, S::Silent),
    only(175, S::Silent),
    only(177, S::Silent),
};

ODBObjectPtr adopt(ODBObject* o) { return ODBObjectPtr(o); }

// The object a base names; null when it is absent.
ODBObjectPtr baseObject(Base base, const Facts& f) {
    DbManager* m = f.manager;
    switch (base) {
    case B::None: return nullptr;
    case B::Layer: return adopt(f.layer.object());
    case B::MultipleEcuJobSpec: return adopt(m->getCurrentMultipleEcuJobSpec().object());
    case B::ComparamSubset: return adopt(m->getCurrentComparamSubset().object());
    case B::EcuConfig: return adopt(m->getCurrentEcuConfig().object());
    case B::ComparamSpec: return adopt(m->getCurrentComparamSpec().object());
    case B::Flash: return adopt(m->getCurrentFlash().object());
    case B::FunctionDictionary: return adopt(m->getCurrentFunctionDictionary().object());
    case B::VehicleInfoSpec: return adopt(m->getCurrentVehicleInfoSpec().object());
    case B::Pdx: return adopt(m->getCurrentPdx().object());
    case B::AncestorVehicleInformation:
        return m->getCurrentVehicleInfoSpec() ? adopt(f.frame->getAncestorVehicleInformation().object()) : nullptr;
    case B::AncestorEcuMem: return m->getCurrentFlash() ? adopt(f.frame->getAncestorEcuMem().object()) : nullptr;
    case B::AncestorConfigData:
        return m->getCurrentEcuConfig() ? adopt(f.frame->getAncestorConfigData().object()) : nullptr;
    case B::AncestorFunctionNode:
        return m->getCurrentFunctionDictionary() ? adopt(f.frame->getAncestorFunctionNode().object()) : nullptr;
    case B::CurrentFunctionNode:
    case B::CurrentFunctionNodeGroup: {
        ODBObjectPtr element = m->hasCurrentElement() ? ODBObjectPtr(m->getCurrentElement(), false) : ODBObjectPtr();
        if (base == B::CurrentFunctionNodeGroup) return element && element->getClassId() == 383 ? element : nullptr;
        return element && element->getClassId() == 382 ? adopt(element->getParent()) : nullptr;
    }
    }
    return nullptr;
}

// The single child of that role, made when missing; null when the class has no such member.
ODBObjectPtr childOf(ODBObject* owner, std::string_view role) {
    const orvadb::MemberMeta* m = owner->getClassMeta()->member(role);
    if (!m || m->kind != orvadb::MemberKind::Child) return nullptr;
    if (ODBObject* c = orvadb::getChildObject(owner, m)) return adopt(c);
    return orvadb::createObject(owner, m, m->itemClass->id);
}

// The object that holds the place's member: the base, then its children in turn.
ODBObjectPtr holderOf(const Place& place, ODBObjectPtr base) {
    std::string_view path = place.children;
    while (base && !path.empty()) {
        const size_t slash = path.find('/');
        base = childOf(base.get(), path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return base;
}

// A new element of class cls in the member, named name; a single child only where there is none yet.
ODBObjectPtr createIn(ODBObject* holder, std::string_view role, DbObjectClass cls, std::u16string_view name) {
    const orvadb::MemberMeta* m = holder->getClassMeta()->member(role);
    if (!m) return nullptr;
    if (m->kind == orvadb::MemberKind::Child && orvadb::getChildObject(holder, m)) return nullptr;
    if (m->kind != orvadb::MemberKind::Child && m->kind != orvadb::MemberKind::List) return nullptr;
    const orvadb::ClassMeta* c = orvadb::classMeta(cls);
    if (!c || !c->isA(m->itemClass)) return nullptr;
    return orvadb::createObject(holder, m, cls, -1, name);
}

// The class an inherited element is taken as for its local copy.
DbObjectClass copiedAs(const Row& row) {
    switch (row.cls) {
    case 14: case 15: return 9;
    case 21: case 44: case 59: case 61: case 62: case 63: case 64: case 66: case 67: case 85: return 20;
    default: return row.cls;
    }
}

}  // namespace

const Row* rowOf(DbObjectClass cls) {
    const auto it = std::find_if(std::begin(kRows), std::end(kRows), [cls](const Row& r) { return r.cls == cls; });
    return it == std::end(kRows) ? nullptr : it;
}

ODBObjectPtr createByRow(const Row& row, const Facts& facts, DbObjectClass cls, const CString& name) {
    const Place* place = nullptr;
    ODBObjectPtr base;
    for (const Place& p : row.owners) {
        if (p.base == B::None) break;
        // The function-node choice names its member by the class made.
        if (row.step == S::FunctionNodeChoice && std::string_view(p.member) != (cls == 382 ? "FunctionNodes" : "FunctionNodeGroups"))
            continue;
        if ((base = baseObject(p.base, facts))) {
            place = &p;
            break;
        }
    }
    if (!place) return nullptr;
    ODBObjectPtr holder = holderOf(*place, base);
    const std::u16string_view shortName = row.named ? std::u16string_view(name.GetString()) : std::u16string_view();
    return holder ? createIn(holder.get(), place->member, cls, shortName) : ODBObjectPtr();
}

static ODBObjectPtr localCopyByRow(const Row& row, const Facts& facts, ODBObject* source) {
    if (!facts.layer || !source || !source->isA(copiedAs(row))) return nullptr;
    switch (row.overwrite) {
    case O::No: return nullptr;
    case O::LocalCopyInDictionary:
        if (!OmxDiagLayerPtr(facts.layer)->hasDiagDataDictionarySpec()) return nullptr;
        [[fallthrough]];
    case O::LocalCopy: return orvadb::makeLocalCopy(facts.layer.object(), source);
    case O::DtcDop: {
        ODBObjectPtr copy = orvadb::makeLocalCopy(facts.layer.object(), source);
        OmxDtcDopPtr to(copy.get()), from(source);
        if (!to || !from) return copy;
        // The copy lists the source's DTCs, in the source's order, and none of its own.
        if (OmxDtcsPtr dtcs = from->getDtcs()) copyFrom(to->getOrCreateDtcs().object(), dtcs.object());
        else to->removeDtcs();
        return copy;
    }
    }
    return nullptr;
}

ODBObjectPtr overwriteByRow(const Row& row, const Facts& facts, ODBObject* source) {
    ODBObjectPtr copy = localCopyByRow(row, facts, source);
    giveOwnOdxIds(copy.get());
    return copy;
}

}  // namespace expertview::newdata
