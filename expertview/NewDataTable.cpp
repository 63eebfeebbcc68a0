/*
 * Decides by table where a new element of a class is stored and how an inherited one is copied
 * into the current layer. A row lists possible owners in order of preference; createByRow takes
 * the first one present, walks down its child path, making missing children, and creates the
 * element in the named member. overwriteByRow uses only the row's overwrite mode and the current
 * layer, and finishes the copy with ids of its own. Both answer null when the row does not fit the
 * current location.
 */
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

// These are paths of child roles separated by slashes, which holderOf follows from the base
// object; the names must match the members in the class descriptions, or the walk ends in null.
constexpr const char* kDictionary = "DiagDataDictionarySpec";
constexpr const char* kUnitSpec = "DiagDataDictionarySpec/UnitSpec";

// A data object of the current layer's data dictionary, else of the multiple-ECU-job spec's.
constexpr Row dataObject(DbObjectClass cls, const char* list, Overwrite overwrite = O::LocalCopy) {
    return {cls, S::Create, {{{B::Layer, kDictionary, list}, {B::MultipleEcuJobSpec, kDictionary, list}}}, true, overwrite};
}
// A unit-spec element of the first present of layer, comparam subset, job spec and ECU config.
constexpr Row unitSpecElement(DbObjectClass cls, const char* list, Overwrite overwrite) {
    // The path differs with the owner: a layer and a job spec keep the unit spec inside their data
    // dictionary, a comparam subset holds it directly, and an ECU config has it in a dictionary of
    // another name.
    return {cls, S::Create,
            {{{B::Layer, kUnitSpec, list}, {B::ComparamSubset, "UnitSpec", list}, {B::MultipleEcuJobSpec, kUnitSpec, list},
              {B::EcuConfig, "ConfigDataDictionarySpec/UnitSpec", list}}},
            true, overwrite};
}
constexpr Row inLayer(DbObjectClass cls, const char* list, Step step = S::Create) {
    // The empty path means that the list belongs to the layer itself. Not every layer kind has
    // every list; createIn returns null where the member is missing.
    return {cls, step, {{{B::Layer, "", list}}}, true, O::LocalCopy};
}
constexpr Row in(DbObjectClass cls, Base base, const char* list, const char* children = "") {
    // For elements outside the layers. They are not inherited from layer to layer, so the
    // overwrite mode is No and localCopyByRow refuses them.
    return {cls, S::Create, {{{base, children, list}}}, true, O::No};
}
// Such a row has no owners, so createByRow would find no place. It exists so that rowOf finds the
// class and the command does not report it as not implemented.
constexpr Row only(DbObjectClass cls, Step step) { return {cls, step, {}, false, O::No}; }

// The order of owners within a row is the order in which they are tried. A class added here also
// needs a look at copiedAs when its local copy is to be accepted under a base class.
constexpr Row kRows[] = {
    // Elements of the current layer.
    inLayer(eOmxClass_Request, "Requests"),
    {eOmxClass_FunctClass, S::Create, {{{B::Layer, "", "FunctClasss"}, {B::MultipleEcuJobSpec, "", "FunctClasss"}}}, true, O::LocalCopy},
    inLayer(eOmxClass_DiagService, "DiagComms", S::DiagComm),
    inLayer(eOmxClass_SingleEcuJob, "DiagComms", S::DiagComm),
    inLayer(eOmxClass_GlobalNegResponse, "GlobalNegResponses"),
    inLayer(eOmxClass_PosResponse, "PosResponses"),
    inLayer(eOmxClass_NegResponse, "NegResponses"),
    // Only the layer kinds with diagnostic variables and variable groups have the lists.
    {eOmxClass_DiagVariable, S::DiagVariable, {{{B::Layer, "DiagVariables", "DiagVariables"}}}, true, O::LocalCopy},
    inLayer(eOmxClass_VariableGroup, "VariableGroups"),
    {eOmxClass_AdditionalAudience, S::Create,
     {{{B::Layer, "", "AdditionalAudiences"}, {B::EcuConfig, "", "AdditionalAudiences"},
       {B::FunctionDictionary, "", "AdditionalAudiences"}, {B::MultipleEcuJobSpec, "", "AdditionalAudiences"},
       {B::Flash, "", "AdditionalAudiences"}}},
     true, O::LocalCopy},
    inLayer(eOmxClass_StateChart, "StateCharts"),
    inLayer(eOmxClass_SubComponent, "SubComponents"),
    inLayer(eOmxClass_Library, "Librarys"),
    {eOmxClass_ComparamRef, S::ComparamRef, {{{B::Layer, "", "ComparamRefs"}}}, false, O::No},
    // Data objects, units and tables.
    dataObject(eOmxClass_DtcDop, "DtcDops", O::DtcDop),
    dataObject(eOmxClass_Mux, "Muxs"),
    dataObject(eOmxClass_EnvDataDesc, "EnvDataDescs"),
    dataObject(eOmxClass_StaticField, "StaticFields"),
    dataObject(eOmxClass_DynamicEndmarkerField, "DynamicEndmarkerFields"),
    dataObject(eOmxClass_DynamicLengthField, "DynamicLengthFields"),
    dataObject(eOmxClass_EndOfPduField, "EndOfPduFields"),
    dataObject(eOmxClass_Structure, "Structures"),
    dataObject(eOmxClass_EnvData, "EnvDatas"),
    {eOmxClass_DataObjectProp, S::Create,
     {{{B::Layer, kDictionary, "DataObjectProps"}, {B::ComparamSubset, "", "DataObjectProps"},
       {B::MultipleEcuJobSpec, kDictionary, "DataObjectProps"},
       {B::EcuConfig, "ConfigDataDictionarySpec", "DataObjectProps"}}},
     true, O::LocalCopy},
    dataObject(eOmxClass_Table, "Tables", O::LocalCopyInDictionary),
    unitSpecElement(eOmxClass_Unit, "Units", O::LocalCopy),
    unitSpecElement(eOmxClass_PhysicalDimension, "PhysicalDimensions", O::LocalCopy),
    unitSpecElement(eOmxClass_UnitGroup, "UnitGroups", O::LocalCopy),
    // Vehicle information.
    in(eOmxClass_VehicleInformation, B::VehicleInfoSpec, "VehicleInformations"),
    in(eOmxClass_InfoComponent, B::VehicleInfoSpec, "InfoComponents"),
    in(eOmxClass_VehicleConnector, B::AncestorVehicleInformation, "VehicleConnectors"),
    in(eOmxClass_PhysicalVehicleLink, B::AncestorVehicleInformation, "PhysicalVehicleLinks"),
    in(eOmxClass_LogicalLink, B::AncestorVehicleInformation, "LogicalLinks"),
    in(eOmxClass_EcuGroup, B::AncestorVehicleInformation, "EcuGroups"),
    // Flash.
    in(eOmxClass_EcuMem, B::Flash, "EcuMems"),
    in(eOmxClass_EcuMemConnector, B::Flash, "EcuMemConnectors"),
    in(eOmxClass_Session, B::AncestorEcuMem, "Sessions", "Mem"),
    in(eOmxClass_Datablock, B::AncestorEcuMem, "Datablocks", "Mem"),
    in(eOmxClass_Flashdata, B::AncestorEcuMem, "Flashdatas", "Mem"),
    in(eOmxClass_PhysMem, B::AncestorEcuMem, "PhysMem"),
    // Comparams, ECU configs, jobs and catalogs.
    in(eOmxClass_ComplexComparam, B::ComparamSubset, "ComplexComparams"),
    in(eOmxClass_Comparam, B::ComparamSubset, "Comparams"),
    in(eOmxClass_ProtStack, B::ComparamSpec, "ProtStacks"),
    in(eOmxClass_ConfigData, B::EcuConfig, "ConfigDatas"),
    in(eOmxClass_ConfigRecord, B::AncestorConfigData, "ConfigRecords"),
    in(eOmxClass_MultipleEcuJob, B::MultipleEcuJobSpec, "MultipleEcuJobs"),
    in(eOmxClass_Ablock, B::Pdx, "Ablocks"),
    // Function dictionary: 381 asks which of 382 and 383 the dictionary makes.
    {eOmxClass_BaseFunctionNode, S::FunctionNodeChoice, {{{B::FunctionDictionary, "", "FunctionNodes"}, {B::FunctionDictionary, "", "FunctionNodeGroups"}}},
     true, O::No},
    in(eOmxClass_FunctionNode, B::CurrentFunctionNode, "FunctionNodes"),
    in(eOmxClass_FunctionNodeGroup, B::CurrentFunctionNodeGroup, "FunctionNodeGroups"),
    in(eOmxClass_FunctionOutParam, B::AncestorFunctionNode, "FunctionOutParams"),
    in(eOmxClass_FunctionInParam, B::AncestorFunctionNode, "FunctionInParams"),
    // No element.
    only(eOmxClass_EcuSharedData, S::EditContainer),
    only(eOmxClass_ParentRef, S::EditContainer),
    only(eOmxClass_DiagLayer, S::Silent),
    only(eOmxClass_DynDefinedSpec, S::Silent),
    only(eOmxClass_Audience, S::Silent),
};

ODBObjectPtr adopt(ODBObject* o) { return ODBObjectPtr(o); }

// The object a base names; null when it is absent.
ODBObjectPtr baseObject(Base base, const Facts& f) {
    // Most bases are the current object of one kind. The ancestor bases depend on the tree
    // selection as well, through the frame's lookups.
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
        // The tree is searched only when a vehicle info spec is current; the other ancestor bases
        // test their own surroundings in the same way.
        return m->getCurrentVehicleInfoSpec() ? adopt(f.frame->getAncestorVehicleInformation().object()) : nullptr;
    case B::AncestorEcuMem: return m->getCurrentFlash() ? adopt(f.frame->getAncestorEcuMem().object()) : nullptr;
    case B::AncestorConfigData:
        return m->getCurrentEcuConfig() ? adopt(f.frame->getAncestorConfigData().object()) : nullptr;
    case B::AncestorFunctionNode:
        return m->getCurrentFunctionDictionary() ? adopt(f.frame->getAncestorFunctionNode().object()) : nullptr;
    case B::CurrentFunctionNode:
    case B::CurrentFunctionNodeGroup: {
        ODBObjectPtr element = m->hasCurrentElement() ? ODBObjectPtr(m->getCurrentElement(), false) : ODBObjectPtr();
        // The two bases differ in level. For a group, the selected group itself is the base, so
        // the new group goes inside it. For a function node, the base is its parent, so the new
        // node becomes its sibling.
        if (base == B::CurrentFunctionNodeGroup) return element && element->getClassId() == eOmxClass_FunctionNodeGroup ? element : nullptr;
        return element && element->getClassId() == eOmxClass_FunctionNode ? adopt(element->getParent()) : nullptr;
    }
    }
    return nullptr;
}

// The single child of that role, made when missing; null when the class has no such member.
ODBObjectPtr childOf(ODBObject* owner, std::string_view role) {
    // The role is looked up in the class description, so one path can be tried on objects of
    // different classes; a list under that name is refused, as a path leads through single
    // children only.
    const orvadb::MemberMeta* m = owner->getClassMeta()->member(role);
    if (!m || m->kind != orvadb::MemberKind::Child) return nullptr;
    if (ODBObject* c = orvadb::getChildObject(owner, m)) return adopt(c);
    // A missing child is created with the class the member declares, so following a path can
    // change the database and is not a mere lookup.
    return orvadb::createObject(owner, m, m->itemClass->id);
}

// The object that holds the place's member: the base, then its children in turn.
ODBObjectPtr holderOf(const Place& place, ODBObjectPtr base) {
    // With "DiagDataDictionarySpec/UnitSpec" the first round finds the slash at 22, steps into the
    // dictionary and leaves "UnitSpec"; the second finds none, steps into the unit spec and leaves
    // an empty path, which ends the loop. An empty path returns the base unchanged.
    std::string_view path = place.children;
    while (base && !path.empty()) {
        const size_t slash = path.find('/');
        base = childOf(base.get(), path.substr(0, slash));
        // The case without a slash must be handled apart: npos + 1 wraps to 0, so the same name
        // would be followed again and again.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return base;
}

// A new element of class cls in the member, with its list's default name when named; a single
// child only where there is none yet.
ODBObjectPtr createIn(ODBObject* holder, std::string_view role, DbObjectClass cls, bool named) {
    const orvadb::MemberMeta* m = holder->getClassMeta()->member(role);
    if (!m) return nullptr;
    // A single child that exists is never replaced. A second PhysMem for the same owner therefore
    // gives null and leaves the first as it is.
    if (m->kind == orvadb::MemberKind::Child && orvadb::getChildObject(holder, m)) return nullptr;
    if (m->kind != orvadb::MemberKind::Child && m->kind != orvadb::MemberKind::List) return nullptr;
    const orvadb::ClassMeta* c = orvadb::classMeta(cls);
    // The class must be the member's item class or derive from it, which lets one list such as
    // DiagComms take both services and jobs but nothing foreign.
    if (!c || !c->isA(m->itemClass)) return nullptr;
    return orvadb::createObject(holder, m, cls, -1, named ? orvadb::defaultShortName(holder, m, cls) : MString());
}

// The class an inherited element is taken as for its local copy.
DbObjectClass copiedAs(const Row& row) {
    // Services and jobs are taken as their common base, and so are the data objects, so the test
    // in localCopyByRow accepts any member of the family. Classes not named, such as tables and
    // units, must match themselves.
    switch (row.cls) {
    case eOmxClass_DiagService: case eOmxClass_SingleEcuJob: return eOmxClass_DiagComm;
    case eOmxClass_DtcDop: case eOmxClass_DataObjectProp: case eOmxClass_Mux: case eOmxClass_EnvDataDesc: case eOmxClass_StaticField: case eOmxClass_DynamicEndmarkerField: case eOmxClass_DynamicLengthField: case eOmxClass_EndOfPduField: case eOmxClass_Structure: case eOmxClass_EnvData: return eOmxClass_DopBase;
    default: return row.cls;
    }
}

}  // namespace

const Row* rowOf(DbObjectClass cls) {
    // The result points into the constant table, so it stays valid and must not be freed. Should a
    // class appear twice, the first row counts.
    const auto it = std::find_if(std::begin(kRows), std::end(kRows), [cls](const Row& r) { return r.cls == cls; });
    return it == std::end(kRows) ? nullptr : it;
}

// Only the presence of the base decides the place. With no current layer but a comparam subset, a
// new unit passes over the layer, takes the subset, gets its UnitSpec, made if missing, and is
// created in Units. Once a base is found, later owners are not tried, even if the element cannot
// be created there.
ODBObjectPtr createByRow(const Row& row, const Facts& facts, DbObjectClass cls, bool named) {
    const Place* place = nullptr;
    ODBObjectPtr base;
    for (const Place& p : row.owners) {
        // Owners fill the array from the front, so the first place without a base ends the list.
        if (p.base == B::None) break;
        // The function-node choice names its member by the class made.
        if (row.step == S::FunctionNodeChoice && std::string_view(p.member) != (cls == eOmxClass_FunctionNode ? "FunctionNodes" : "FunctionNodeGroups"))
            continue;
        if ((base = baseObject(p.base, facts))) {
            place = &p;
            break;
        }
    }
    if (!place) return nullptr;
    ODBObjectPtr holder = holderOf(*place, base);
    // A name is given only when both the caller and the row want one; comparam references are thus
    // created without a name whatever the caller passes.
    return holder ? createIn(holder.get(), place->member, cls, named && row.named) : ODBObjectPtr();
}

static ODBObjectPtr localCopyByRow(const Row& row, const Facts& facts, ODBObject* source) {
    // A copy needs a current layer to live in and a source of the row's family. The test uses isA,
    // so a source of a derived class passes as well.
    if (!facts.layer || !source || !source->isA(copiedAs(row))) return nullptr;
    switch (row.overwrite) {
    case O::No: return nullptr;
    case O::LocalCopyInDictionary:
        // A table is copied only into a layer that already has a data dictionary; otherwise
        // nothing is made. The other copies do not ask for this and go straight to makeLocalCopy.
        if (!OmxDiagLayerPtr(facts.layer)->hasDiagDataDictionarySpec()) return nullptr;
        [[fallthrough]];
    case O::LocalCopy: return orvadb::makeLocalCopy(facts.layer.object(), source);
    case O::DtcDop: {
        ODBObjectPtr copy = orvadb::makeLocalCopy(facts.layer.object(), source);
        OmxDtcDopPtr to(copy.get()), from(source);
        // The test above accepts any kind of data object here, so a source that is no DTC DOP
        // keeps its plain copy, without the treatment of the DTC list.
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
    // The ids come last, when the copy has its final content, including the DTC list that
    // localCopyByRow may have filled from the source.
    giveOwnOdxIds(copy.get());
    return copy;
}

}  // namespace expertview::newdata
