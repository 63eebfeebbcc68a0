// The insertion of one pasted object: by its class, which owner takes it, into which list, and
// how an object of the same short name is found instead. One table of every class pasted.
#include <array>

#include "appconfig/settings.h"
#include "clipboard/ObjectClipboard.h"
#include "hub/DbManager.h"
#include "hub/LayerWalks.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx_ids.h"
#include "platform/orvadb/omx.h"

namespace {

// The item of the owner's list that o is or lies in, null when o lies elsewhere.
const ODBObject* itemAbove(const ODBObject* o, const ODBObject* owner, const orvadb::MemberMeta* list) {
    // The climb starts at o itself, so a direct item of the list is returned as is and a deeper
    // element yields the item that encloses it. A null o, or a chain that reaches an object
    // without a parent, ends the loop.
    for (; o && o->getParent(); o = o->getParent())
        if (o->getParent() == owner && o->getOwnerMember() == list) return o;
    return nullptr;
}

// A copy whose short name another item of its list has takes the first free numbered one: two
// of one name in one list make short-name references ambiguous. The copy's short-name references
// that named it (or its original, the element of that name beside it) by the old name follow.
void giveFreeShortName(ODBObject* copy, ODBObject* owner, const orvadb::MemberMeta* list) {
    // The member is null for a class that has no short name. Such a copy cannot clash by name and
    // is left as it is, as is one whose name is empty.
    const orvadb::MemberMeta* nameMember = copy->getClassMeta()->shortName;
    const MString old = copy->getShortName();
    if (!nameMember || old.empty()) return;
    const MString name = orvadb::freeShortName(owner, list, old, copy);
    // An unchanged name means there was no clash, so no reference needs to move.
    if (name == old) return;
    // The references are gathered before the rename. Afterwards the copy no longer bears the old
    // name, so neither resolving them nor the comparison with old would find the ones that mean
    // it.
    std::vector<ODBReferencePtr> following;
    std::vector<ODBObject*> stack{copy};
    // The walk covers the copy and all its descendants with an explicit stack. The visiting order
    // does not matter, since the references are first gathered and then changed.
    while (!stack.empty()) {
        ODBObject* o = stack.back();
        stack.pop_back();
        for (ODBReferencePtr& r : orvadb::ownReferences(o)) {
            const uint32_t kind = r->getKind();
            // These two kinds name their target by short name. The other kinds do not depend on
            // the name, so the rename leaves them alone.
            if (kind != ODBReference::SnRef && kind != ODBReference::SnPathRef) continue;
            const ODBObjectPtr target(r->getTarget(), false);
            // The target may be the list item itself or something inside it, and in both cases the
            // first level of a path is the item's name. That is why the enclosing item is compared
            // and not the target.
            const ODBObject* item = itemAbove(target.get(), owner, list);
            // The test is on the name and not on the identity of the copy, because while both bear
            // the old name a reference of the copy may resolve to the original beside it.
            if (item && item->getShortName() == old) following.push_back(std::move(r));
        }
        for (uint32_t l = 0; l < o->getListCount(); ++l)
            for (uint32_t i = 0; i < o->getChildCount(l); ++i)
                if (ODBObject* c = o->getChild(l, i)) stack.push_back(c);
    }
    orvadb::setText(copy, nameMember, name);
    // A document keeps the name of the file it was read from, which its original bears as well:
    // the copy of a name of its own goes to a file of its own, or the export writes one over the other.
    if (OmxOdxCategoryPtr document{copy}; document && document->hasFileName()) document->removeFileName();
    // A gathered reference may resolve to something inside the renamed item while its own text
    // starts elsewhere, so the text is checked again before it is changed.
    for (const ODBReferencePtr& r : following) {
        if (r->getKind() == ODBReference::SnRef) {
            // A plain short name is replaced when it is the whole old name. Otherwise it names an
            // element inside the item, whose name has not changed.
            if (r->getSnRef() == old) r->setSnRef(name);
            continue;
        }
        const MString path = r->getSnPathRef();
        // Only the first level of the path is exchanged. With old "Req" and name "Req2", the path
        // "Req.Byte" keeps ".Byte" from position 3 and becomes "Req2.Byte". The dot in the
        // comparison keeps "Request.Byte" out, which merely begins with the same letters.
        if (path == old || path.rfind(old + u".", 0) == 0) r->setSnPathRef(name + path.substr(old.size()));
    }
}

// A copy of a clipboard object in the owner's list. Pasted beside its source, or into a database
// that has its IDs already, it takes IDs of its own where they are taken: ODXLINKs must find one
// element per ID.
ODBObjectPtr insertCopy(ODBObject* object, ODBObject* owner, const orvadb::MemberMeta* list) {
    // No later step here puts the copy into the list, so copyObject does that with the owner and
    // list it is given. The steps below rely on it, since the search for followers climbs from a
    // target to this owner and list.
    ODBObjectPtr copy = copyObject(object, owner, list);
    // A failed copy comes back as null, and the callers test for it before they record the result.
    if (!copy) return copy;
    giveOwnOdxIdsWhereTaken(copy.get());
    giveFreeShortName(copy.get(), owner, list);
    return copy;
}

// How the owner follows from the target.
enum class Owner : uint8_t {
    Cast,               // the target itself when it passes one of the owner classes, in order
    LayerOrContainer,   // a layer, or a container's first layer
    MemOfEcuMem,        // a MEM, or the MEM of an ECU-MEM
    DtcsOfDtcDop,       // the DTCS of a DTC-DOP
    ParamHolder,        // a structure, response, request or env-data; a PARAM's holder
    Comparam,           // a subset; with an explicit target also a complex comparam
    Pin,                // a connector; for a link, a lookup among its vehicle's connectors
    Merge,              // a dictionary takes the pasted dictionary's content
};

// What a reuse looks for, by the short name of the pasted object.
enum class Reuse : uint8_t {
    None,
    SameList,            // the list the copy would go into
    Subset,              // the same, also when a COMPARAM-SPEC or PROT-STACK was pasted last
    ComparamByName,      // the owner's comparam ref whose comparam has the pasted ref's comparam's name
    DataObject,          // any data object of the dictionary (config dictionary, subset: its DOPs)
    LayerEnvData,        // the layer dictionary's data object, when it is an ENV-DATA
    LayerTable,          // the layer dictionary's table
    LayerUnitGroup,      // the unit group of the layer whose dictionary holds the UNIT-SPEC
    RowOrDtc,            // contained or referenced, by the reference mode
};

// One row tells how a class is pasted. ownerFor reads the owner rule, listOf the list and
// reuseLookup the reuse, so a new class with familiar rules needs a row and no new code.
struct InsertionRow {
    DbObjectClass cls;
    Owner owner;
    // Slots that are not filled are zero, and the loops over this array skip them. A row can name
    // at most five owner classes.
    std::array<DbObjectClass, 5> owners;   // Cast: tried in order
    const char* list;                      // member of the owner; "" the list for the object's kind
    DbObjectClass handedAs;                // the class the list's elements have
    Reuse reuse;
};

using O = Owner;
using R = Reuse;
// The list names are keys into the metadata of the owner's class, so spellings such as "Flashs" or
// "FunctClasss" must stay as they are: a name that finds no list member makes listOf return null
// and nothing is inserted. Each class should have one row, since a later row for the same class
// would replace the earlier one in the lookup of exactRow.
const InsertionRow kInsertionRows[] = {
    // the database's categories
    {eOmxClass_DiagLayerContainer, O::Cast, {eOmxClass_KelmotDb}, "DiagLayerContainers", eOmxClass_DiagLayerContainer, R::SameList},
    {eOmxClass_VehicleInfoSpec, O::Cast, {eOmxClass_KelmotDb}, "VehicleInfoSpecs", eOmxClass_VehicleInfoSpec, R::SameList},
    {eOmxClass_MultipleEcuJobSpec, O::Cast, {eOmxClass_KelmotDb}, "MultipleEcuJobSpecs", eOmxClass_MultipleEcuJobSpec, R::SameList},
    {eOmxClass_ComparamSpec, O::Cast, {eOmxClass_KelmotDb}, "ComparamSpecs", eOmxClass_ComparamSpec, R::SameList},
    {eOmxClass_Flash, O::Cast, {eOmxClass_KelmotDb}, "Flashs", eOmxClass_Flash, R::SameList},
    {eOmxClass_Catalog, O::Cast, {eOmxClass_KelmotDb}, "Catalogs", eOmxClass_Catalog, R::None},
    {eOmxClass_ComparamSubset, O::Cast, {eOmxClass_KelmotDb}, "ComparamSubsets", eOmxClass_ComparamSubset, R::Subset},
    {eOmxClass_EcuConfig, O::Cast, {eOmxClass_KelmotDb}, "EcuConfigs", eOmxClass_EcuConfig, R::SameList},
    {eOmxClass_FunctionDictionary, O::Cast, {eOmxClass_KelmotDb}, "FunctionDictionaries", eOmxClass_FunctionDictionary, R::SameList},
    // layers
    {eOmxClass_Protocol, O::Cast, {eOmxClass_DiagLayerContainer}, "Protocols", eOmxClass_Protocol, R::None},
    {eOmxClass_EcuSharedData, O::Cast, {eOmxClass_DiagLayerContainer}, "EcuSharedDatas", eOmxClass_EcuSharedData, R::None},
    {eOmxClass_BaseVariant, O::Cast, {eOmxClass_DiagLayerContainer}, "BaseVariants", eOmxClass_BaseVariant, R::None},
    {eOmxClass_FunctionalGroup, O::Cast, {eOmxClass_DiagLayerContainer}, "FunctionalGroups", eOmxClass_FunctionalGroup, R::None},
    {eOmxClass_EcuVariant, O::Cast, {eOmxClass_DiagLayerContainer}, "EcuVariants", eOmxClass_EcuVariant, R::None},
    // the content of layers
    {eOmxClass_DiagService, O::Cast, {eOmxClass_DiagLayer}, "DiagComms", eOmxClass_DiagComm, R::SameList},
    {eOmxClass_SingleEcuJob, O::Cast, {eOmxClass_DiagLayer}, "DiagComms", eOmxClass_DiagComm, R::SameList},
    {eOmxClass_Request, O::LayerOrContainer, {}, "Requests", eOmxClass_Request, R::SameList},
    {eOmxClass_PosResponse, O::LayerOrContainer, {}, "PosResponses", eOmxClass_PosResponse, R::SameList},
    {eOmxClass_NegResponse, O::LayerOrContainer, {}, "NegResponses", eOmxClass_NegResponse, R::SameList},
    {eOmxClass_GlobalNegResponse, O::Cast, {eOmxClass_DiagLayer}, "GlobalNegResponses", eOmxClass_GlobalNegResponse, R::SameList},
    {eOmxClass_FunctClass, O::Cast, {eOmxClass_DiagLayer, eOmxClass_MultipleEcuJobSpec}, "FunctClasss", eOmxClass_FunctClass, R::SameList},
    {eOmxClass_StateChart, O::Cast, {eOmxClass_DiagLayer}, "StateCharts", eOmxClass_StateChart, R::SameList},
    {eOmxClass_SubComponent, O::Cast, {eOmxClass_DiagLayer}, "SubComponents", eOmxClass_SubComponent, R::SameList},
    {eOmxClass_Library, O::Cast, {eOmxClass_DiagLayer}, "Librarys", eOmxClass_Library, R::SameList},
    {eOmxClass_DiagVariable, O::Cast, {eOmxClass_DiagVariables}, "DiagVariables", eOmxClass_DiagVariable, R::SameList},
    {eOmxClass_VariableGroup, O::Cast, {eOmxClass_EcuSharedData, eOmxClass_FunctionalGroup, eOmxClass_BaseVariant, eOmxClass_EcuVariant}, "VariableGroups", eOmxClass_VariableGroup, R::SameList},
    {eOmxClass_SwVariable, O::Cast, {eOmxClass_DiagVariable}, "SwVariables", eOmxClass_SwVariable, R::SameList},
    {eOmxClass_AdditionalAudience, O::Cast, {eOmxClass_DiagLayer, eOmxClass_FunctionDictionary, eOmxClass_MultipleEcuJobSpec, eOmxClass_Flash, eOmxClass_EcuConfig}, "AdditionalAudiences", eOmxClass_AdditionalAudience, R::SameList},
    {eOmxClass_ComparamRef, O::Cast, {eOmxClass_DiagService, eOmxClass_Protocol, eOmxClass_FunctionalGroup, eOmxClass_BaseVariant, eOmxClass_EcuVariant}, "ComparamRefs", eOmxClass_ComparamRef, R::ComparamByName},
    // data dictionaries, tables and units
    {eOmxClass_DtcDop, O::Cast, {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset}, "", eOmxClass_DopBase, R::DataObject},
    {eOmxClass_DataObjectProp, O::Cast, {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset}, "", eOmxClass_DopBase, R::DataObject},
    {eOmxClass_Mux, O::Cast, {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset}, "", eOmxClass_DopBase, R::DataObject},
    {eOmxClass_EnvDataDesc, O::Cast, {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset}, "", eOmxClass_DopBase, R::DataObject},
    {eOmxClass_StaticField, O::Cast, {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset}, "", eOmxClass_DopBase, R::DataObject},
    {eOmxClass_DynamicEndmarkerField, O::Cast, {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset}, "", eOmxClass_DopBase, R::DataObject},
    {eOmxClass_DynamicLengthField, O::Cast, {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset}, "", eOmxClass_DopBase, R::DataObject},
    {eOmxClass_EndOfPduField, O::Cast, {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset}, "", eOmxClass_DopBase, R::DataObject},
    {eOmxClass_Structure, O::Cast, {eOmxClass_DiagDataDictionarySpec, eOmxClass_ConfigDataDictionarySpec, eOmxClass_ComparamSubset}, "", eOmxClass_DopBase, R::DataObject},
    {eOmxClass_EnvData, O::Cast, {eOmxClass_DiagDataDictionarySpec}, "", eOmxClass_DopBase, R::LayerEnvData},
    {eOmxClass_Table, O::Cast, {eOmxClass_DiagDataDictionarySpec}, "Tables", eOmxClass_Table, R::LayerTable},
    {eOmxClass_TableRow, O::Cast, {eOmxClass_Table}, "TableRows", eOmxClass_TableRow, R::RowOrDtc},
    {eOmxClass_Dtc, O::DtcsOfDtcDop, {}, "Dtcs", eOmxClass_Dtc, R::RowOrDtc},
    {eOmxClass_DiagDataDictionarySpec, O::Merge, {}, "", eOmxClass_DiagDataDictionarySpec, R::None},
    {eOmxClass_Unit, O::Cast, {eOmxClass_UnitSpec}, "Units", eOmxClass_Unit, R::SameList},
    {eOmxClass_PhysicalDimension, O::Cast, {eOmxClass_UnitSpec}, "PhysicalDimensions", eOmxClass_PhysicalDimension, R::SameList},
    {eOmxClass_UnitGroup, O::Cast, {eOmxClass_UnitSpec}, "UnitGroups", eOmxClass_UnitGroup, R::LayerUnitGroup},
    // parameters and jobs
    {eOmxClass_Param, O::ParamHolder, {}, "Params", eOmxClass_Param, R::SameList},
    {eOmxClass_MultipleEcuJob, O::Cast, {eOmxClass_MultipleEcuJobSpec}, "MultipleEcuJobs", eOmxClass_MultipleEcuJob, R::SameList},
    {eOmxClass_InputParam, O::Cast, {eOmxClass_MultipleEcuJob, eOmxClass_SingleEcuJob}, "InputParams", eOmxClass_InputParam, R::SameList},
    {eOmxClass_OutputParam, O::Cast, {eOmxClass_MultipleEcuJob, eOmxClass_SingleEcuJob}, "OutputParams", eOmxClass_OutputParam, R::SameList},
    {eOmxClass_NegOutputParam, O::Cast, {eOmxClass_MultipleEcuJob, eOmxClass_SingleEcuJob}, "NegOutputParams", eOmxClass_NegOutputParam, R::SameList},
    // comparams
    {eOmxClass_ProtStack, O::Cast, {eOmxClass_ComparamSpec}, "ProtStacks", eOmxClass_ProtStack, R::SameList},
    {eOmxClass_BaseComparam, O::Comparam, {}, "", eOmxClass_BaseComparam, R::SameList},
    {eOmxClass_ComplexComparam, O::Comparam, {}, "", eOmxClass_BaseComparam, R::SameList},
    {eOmxClass_Comparam, O::Comparam, {}, "", eOmxClass_BaseComparam, R::SameList},
    // vehicle information
    {eOmxClass_VehicleInformation, O::Cast, {eOmxClass_VehicleInfoSpec}, "VehicleInformations", eOmxClass_VehicleInformation, R::SameList},
    {eOmxClass_InfoComponent, O::Cast, {eOmxClass_VehicleInfoSpec}, "InfoComponents", eOmxClass_InfoComponent, R::SameList},
    {eOmxClass_VehicleConnector, O::Cast, {eOmxClass_VehicleInformation}, "VehicleConnectors", eOmxClass_VehicleConnector, R::SameList},
    {eOmxClass_PhysicalVehicleLink, O::Cast, {eOmxClass_VehicleInformation}, "PhysicalVehicleLinks", eOmxClass_PhysicalVehicleLink, R::SameList},
    {eOmxClass_LogicalLink, O::Cast, {eOmxClass_VehicleInformation}, "LogicalLinks", eOmxClass_LogicalLink, R::SameList},
    {eOmxClass_EcuGroup, O::Cast, {eOmxClass_VehicleInformation}, "EcuGroups", eOmxClass_EcuGroup, R::SameList},
    {eOmxClass_VehicleConnectorPin, O::Pin, {eOmxClass_VehicleConnector}, "VehicleConnectorPins", eOmxClass_VehicleConnectorPin, R::SameList},
    {eOmxClass_LinkComparamRef, O::Cast, {eOmxClass_PhysicalVehicleLink, eOmxClass_LogicalLink}, "LinkComparamRefs", eOmxClass_LinkComparamRef, R::SameList},
    // flash
    {eOmxClass_EcuMem, O::Cast, {eOmxClass_Flash}, "EcuMems", eOmxClass_EcuMem, R::SameList},
    {eOmxClass_EcuMemConnector, O::Cast, {eOmxClass_Flash}, "EcuMemConnectors", eOmxClass_EcuMemConnector, R::SameList},
    {eOmxClass_Session, O::MemOfEcuMem, {}, "Sessions", eOmxClass_Session, R::SameList},
    {eOmxClass_Datablock, O::MemOfEcuMem, {}, "Datablocks", eOmxClass_Datablock, R::SameList},
    {eOmxClass_Flashdata, O::MemOfEcuMem, {}, "Flashdatas", eOmxClass_Flashdata, R::SameList},
    {eOmxClass_ExpectedIdent, O::Cast, {eOmxClass_Session}, "ExpectedIdents", eOmxClass_ExpectedIdent, R::SameList},
    {eOmxClass_Checksum, O::Cast, {eOmxClass_Session}, "Checksums", eOmxClass_Checksum, R::SameList},
    {eOmxClass_Segment, O::Cast, {eOmxClass_Datablock}, "Segments", eOmxClass_Segment, R::SameList},
    {eOmxClass_OwnIdent, O::Cast, {eOmxClass_Datablock}, "OwnIdents", eOmxClass_OwnIdent, R::SameList},
    {eOmxClass_PhysSegment, O::Cast, {eOmxClass_PhysMem}, "PhysSegments", eOmxClass_PhysSegment, R::SameList},
    {eOmxClass_FlashClass, O::Cast, {eOmxClass_EcuMemConnector}, "FlashClasss", eOmxClass_FlashClass, R::SameList},
    {eOmxClass_SessionDesc, O::Cast, {eOmxClass_EcuMemConnector}, "SessionDescs", eOmxClass_SessionDesc, R::SameList},
    // PDX catalogs, state charts, ECU configurations and function dictionaries
    {eOmxClass_Ablock, O::Cast, {eOmxClass_Catalog}, "Ablocks", eOmxClass_Ablock, R::SameList},
    {eOmxClass_State, O::Cast, {eOmxClass_StateChart}, "States", eOmxClass_State, R::SameList},
    {eOmxClass_StateTransition, O::Cast, {eOmxClass_StateChart}, "StateTransitions", eOmxClass_StateTransition, R::SameList},
    {eOmxClass_ConfigData, O::Cast, {eOmxClass_EcuConfig}, "ConfigDatas", eOmxClass_ConfigData, R::SameList},
    {eOmxClass_ConfigRecord, O::Cast, {eOmxClass_ConfigData}, "ConfigRecords", eOmxClass_ConfigRecord, R::SameList},
    {eOmxClass_FunctionNode, O::Cast, {eOmxClass_FunctionDictionary}, "", eOmxClass_BaseFunctionNode, R::SameList},
    {eOmxClass_FunctionNodeGroup, O::Cast, {eOmxClass_FunctionDictionary}, "", eOmxClass_BaseFunctionNode, R::SameList},
    {eOmxClass_FunctionInParam, O::Cast, {eOmxClass_BaseFunctionNode}, "FunctionInParams", eOmxClass_FunctionInParam, R::SameList},
    {eOmxClass_FunctionOutParam, O::Cast, {eOmxClass_BaseFunctionNode}, "FunctionOutParams", eOmxClass_FunctionOutParam, R::SameList},
};

// This finds the row of exactly this class, without a look at its bases. rowFor adds that climb.
const InsertionRow* exactRow(DbObjectClass cls) {
    // The index is built once, on the first call, and gives a lookup without a search through the
    // rows. Every class id used in a row must be below 1024, because the id serves directly as the
    // position in the array.
    static const std::array<const InsertionRow*, 1024> byClass = [] {
        std::array<const InsertionRow*, 1024> table{};
        for (const InsertionRow& row : kInsertionRows) table[row.cls] = &row;
        return table;
    }();
    // An id beyond the array gives null, just like a class without a row.
    return cls < byClass.size() ? byClass[cls] : nullptr;
}

// The row of a class or of its nearest base that has one (a PARAM kind takes the PARAM row).
const InsertionRow* rowFor(DbObjectClass cls) {
    // The class itself is tried first, so a class with its own row uses that one even when a base
    // has a row too: a COMPARAM finds its own row and not that of the base comparam. A class
    // without metadata gives null at once.
    for (const orvadb::ClassMeta* c = orvadb::classMeta(cls); c; c = c->base)
        if (const InsertionRow* row = exactRow(c->id)) return row;
    return nullptr;
}

// A null owner gives a null member, so callers can pass on a lookup result without testing it
// first.
const orvadb::MemberMeta* memberOf(const ODBObject* owner, const char* name) {
    return owner ? owner->getClassMeta()->member(name) : nullptr;
}

// This returns the single child held by the named member. It gives null when the owner is null,
// when the class has no such member, or when the member is a list or another kind.
ODBObjectPtr childOf(const ODBObject* owner, const char* name) {
    const orvadb::MemberMeta* m = memberOf(owner, name);
    return m && m->kind == orvadb::MemberKind::Child ? ODBObjectPtr(orvadb::getChildObject(owner, m)) : ODBObjectPtr();
}

// The owner's list for an object of class cls: the list whose item class is nearest to cls.
const orvadb::MemberMeta* listForKind(const ODBObject* owner, DbObjectClass cls) {
    // The outer loop climbs from the class to its bases and the inner one goes through the owner's
    // lists. A list made for exactly this class therefore wins over one for a base, whatever their
    // order in the metadata. Swapping the loops would lose that.
    const orvadb::ClassMeta* c = orvadb::classMeta(cls);
    for (const orvadb::ClassMeta* k = c; k; k = k->base)
        for (const orvadb::MemberMeta* m : owner->getClassMeta()->objectMembers)
            if (m->kind == orvadb::MemberKind::List && m->itemClass == k) return m;
    return nullptr;
}

// The class given here is the object's own and not that of the row. It matters for rows with an
// empty list name, where one owner keeps different kinds in different lists.
const orvadb::MemberMeta* listOf(const InsertionRow& row, const ODBObject* owner, DbObjectClass cls) {
    if (!owner) return nullptr;
    const orvadb::MemberMeta* m = *row.list ? memberOf(owner, row.list) : listForKind(owner, cls);
    // A member of the right name that is not a list counts as no list, so the callers have just
    // null to test.
    return m && m->kind == orvadb::MemberKind::List ? m : nullptr;
}

// The first data object of that short name in any of a dictionary's lists of data objects.
ODBObjectPtr findDataObject(const ODBObject* dictionary, const MString& name) {
    // The lists are searched in metadata order and the first hit wins, whatever its exact class. A
    // caller that needs a certain class must check the result, as the ENV-DATA lookup does.
    for (const orvadb::MemberMeta* m : dictionary->getClassMeta()->objectMembers)
        if (m->kind == orvadb::MemberKind::List && m->itemClass && m->itemClass->isA(orvadb::classMeta(eOmxClass_DopBase)))
            if (ODBObject* o = orvadb::findItem(dictionary, m, name)) return ODBObjectPtr(o);
    return {};
}

// A dictionary counts as a layer's when its direct parent is a layer. A null dictionary or one
// without a parent gives false, so the parent of another object can be passed in untested.
bool isLayerDictionary(const ODBObject* dictionary) {
    return dictionary && dictionary->getParent() && dictionary->getParent()->isA(eOmxClass_DiagLayer);
}

// The short name of what a reference names: its target's, else the last level of the text it
// was matched by ("<Comparam::CP_X>" -> "CP_X").
MString namedShortName(const ODBReferencePtr& r) {
    // For "<Comparam::CP_X>" the last "<" is at 0, which leaves "Comparam::CP_X>". The closing ">"
    // is dropped, "::" is found at 8, and the text from 10 on is "CP_X". Text without these marks
    // comes back unchanged, and a null reference gives an empty name.
    if (!r) return {};
    // A resolved target is preferred, because its name is the present one. The text serves when
    // the reference has no target to ask.
    if (ODBObjectPtr t{r->getTarget(), false}) return t->getShortName();
    MString text = r->getPasteTargetText();
    const size_t open = text.rfind(u'<');
    if (open != MString::npos) text = text.substr(open + 1);
    if (!text.empty() && text.back() == u'>') text.pop_back();
    const size_t sep = text.rfind(u"::");
    return sep == MString::npos ? text : text.substr(sep + 2);
}

// The cast allows a const comparam ref to be asked for its reference. The callers in this file
// read from the result and do not change it.
ODBReferencePtr comparamReferenceOf(const ODBObject* comparamRef) {
    const orvadb::MemberMeta* m = memberOf(comparamRef, "Target");
    return m ? orvadb::getReference(const_cast<ODBObject*>(comparamRef), m) : ODBReferencePtr();
}

// The result is an existing element that can stand for the pasted one, or null. Null is no
// failure: pasteObject then goes on to insert a copy.
ODBObjectPtr reuseLookup(DbManager& m, const InsertionRow& row, ODBObject* owner, const orvadb::MemberMeta* list,
                         ODBObject* object) {
    const MString name = object->getShortName();
    switch (row.reuse) {
    // Classes without a reuse rule get a new copy even when reuse is asked for. Rows and DTCs do
    // their own lookup in pasteRowOrDtc, which depends on the reference mode.
    case R::None:
    case R::RowOrDtc: return {};
    // The name decides and the class is not compared. DIAG-SERVICEs and SINGLE-ECU-JOBs share the
    // list "DiagComms", so either can be found for the other.
    case R::SameList:
    case R::Subset: return list ? ODBObjectPtr(orvadb::findItem(owner, list, name)) : ODBObjectPtr();
    // Two comparam refs count as the same when the comparams they point to have the same short
    // name, so both sides are followed to their targets before comparing.
    case R::ComparamByName: {
        // The pasted ref may have no target to resolve to, which is why its wanted name can also
        // come from its text. The owner's refs below must resolve to be considered.
        const MString wanted = namedShortName(comparamReferenceOf(object));
        const orvadb::MemberMeta* refs = memberOf(owner, "ComparamRefs");
        for (uint32_t i = 0, n = orvadb::getItemCount(owner, refs); i < n; ++i) {
            ODBObject* ref = orvadb::getItem(owner, refs, i);
            const ODBReferencePtr target = ref ? comparamReferenceOf(ref) : ODBReferencePtr();
            ODBObjectPtr t(target ? target->getTarget() : nullptr, false);
            if (t && t->getShortName() == wanted) return ODBObjectPtr(ref);
        }
        return {};
    }
    case R::DataObject:
        // In a layer or other diagnostic dictionary any data object of that name is taken, even
        // one of another kind than the pasted object. The other two owners are searched in their
        // DATA-OBJECT-PROPs alone.
        if (owner->isA(eOmxClass_DiagDataDictionarySpec)) return findDataObject(owner, name);
        return ODBObjectPtr(orvadb::findItem(owner, memberOf(owner, "DataObjectProps"), name));
    case R::LayerEnvData: {
        if (!isLayerDictionary(owner)) return {};
        // The search covers all lists of data objects, so the hit may be of another class. It is
        // then rejected, and pasteObject inserts a copy.
        ODBObjectPtr found = findDataObject(owner, name);
        return found && found->getClassId() == eOmxClass_EnvData ? found : ODBObjectPtr();
    }
    case R::LayerTable:
        return isLayerDictionary(owner) ? ODBObjectPtr(orvadb::findItem(owner, list, name)) : ODBObjectPtr();
    // The owner here is the UNIT-SPEC, so its parent is the dictionary and the dictionary's parent
    // must be the layer.
    case R::LayerUnitGroup:
        return isLayerDictionary(owner->getParent()) ? ODBObjectPtr(orvadb::findItem(owner, list, name)) : ODBObjectPtr();
    }
    return {};
}

// A container stands for its first layer, and the order of the list names decides which that is.
// With two base variants and one ECU-SHARED-DATA it is the first base variant, because shared data
// come last. A container without layers gives null, which pasteRefusal puts into words of its own.
ODBObjectPtr firstLayerOf(ODBObject* container) {
    for (const char* list : {"Protocols", "FunctionalGroups", "BaseVariants", "EcuVariants", "EcuSharedDatas"})
        if (const orvadb::MemberMeta* m = memberOf(container, list); m && orvadb::getItemCount(container, m))
            return ODBObjectPtr(orvadb::getItem(container, m, 0));
    return {};
}

ODBObjectPtr castOwner(const InsertionRow& row, ODBObject* target) {
    // The owner is the target itself, whichever class matches, so the order of the classes has no
    // effect on the result here. It does show in the wording of the refusal.
    for (DbObjectClass c : row.owners)
        if (c && target->isA(c)) return ODBObjectPtr(target);
    return {};
}

// Env-data is left out on purpose. ownerFor also asks this of a parameter's parent, and including
// env-data would let a paste on one of its parameters go into it.
bool isParamHolder(const ODBObject* o) {
    return o && (o->isA(eOmxClass_Structure) || o->isA(eOmxClass_Response) || o->isA(eOmxClass_Request));
}

// This turns the chosen target into the element whose list takes the copy. Null means that the
// target does not fit, and pasteObject then inserts nothing.
ODBObjectPtr ownerFor(DbManager& m, const InsertionRow& row, ODBObject* target) {
    switch (row.owner) {
    case O::Cast:
    case O::Pin: return castOwner(row, target);
    case O::LayerOrContainer:
        if (target->isA(eOmxClass_DiagLayer)) return ODBObjectPtr(target);
        if (target->isA(eOmxClass_DiagLayerContainer)) return firstLayerOf(target);
        return {};
    case O::MemOfEcuMem:
        if (target->isA(eOmxClass_Mem)) return ODBObjectPtr(target);
        // An ECU-MEM passes the object on to its MEM, which holds the lists. An ECU-MEM without a
        // MEM gives null.
        if (target->isA(eOmxClass_EcuMem)) return childOf(target, "Mem");
        return {};
    // The owner is the DTCS below the DTC-DOP and not the DTC-DOP itself. Code that needs the
    // DTC-DOP again has to go one parent up, as pasteRowOrDtc does.
    case O::DtcsOfDtcDop: return target->isA(eOmxClass_DtcDop) ? childOf(target, "Dtcs") : ODBObjectPtr();
    case O::ParamHolder:
        if (isParamHolder(target) || target->isA(eOmxClass_EnvData)) return ODBObjectPtr(target);
        // Pasted on a parameter: into the parameter's holder, but never into an env-data's.
        if (target->isA(eOmxClass_Param) && isParamHolder(target->getParent())) return ODBObjectPtr(target->getParent());
        return {};
    case O::Comparam: {
        if (target->isA(eOmxClass_ComparamSubset)) return ODBObjectPtr(target);
        // Complex comparams are accepted as owners just when a paste target was set explicitly.
        // Without one, a target found by the general search must be a subset.
        if (!m.getPasteTarget()) return {};
        if (target->isA(eOmxClass_ComplexComparam)) return ODBObjectPtr(target);
        // A simple comparam that lies inside a complex one stands for it, so the copy becomes its
        // sibling.
        ODBObject* parent = target->getParent();
        if (target->isA(eOmxClass_Comparam) && parent && parent->isA(eOmxClass_ComplexComparam)) return ODBObjectPtr(parent);
        return {};
    }
    // A merge has no single owner or list. pasteObject and pasteRefusal deal with it before they
    // get here.
    case O::Merge: break;
    }
    return {};
}

// The target dictionary takes the data objects of the pasted one (under the Ravelle rule set
// only its DOPs and structures) and, when both have a UNIT-SPEC, its units.
void mergeDictionary(ODBObject* target, ODBObject* pasted, std::vector<ODBObjectPtr>& newObjects) {
    const bool ravelle = isRavelleRuleSet();
    for (const orvadb::MemberMeta* m : pasted->getClassMeta()->objectMembers) {
        // Lists of other things than data objects, such as the tables, are passed over and stay
        // behind.
        if (m->kind != orvadb::MemberKind::List || !m->itemClass || !m->itemClass->isA(orvadb::classMeta(eOmxClass_DopBase))) continue;
        for (uint32_t i = 0, n = orvadb::getItemCount(pasted, m); i < n; ++i) {
            ODBObject* dop = orvadb::getItem(pasted, m, i);
            const DbObjectClass cls = dop->getClassId();
            if (ravelle && cls != eOmxClass_DataObjectProp && cls != eOmxClass_Structure) continue;
            // The list is chosen in the target by the object's class. An object for which the
            // target has no list is skipped, and the merge goes on with the next.
            if (const orvadb::MemberMeta* into = listForKind(target, cls))
                if (ODBObjectPtr copy = insertCopy(dop, target, into)) newObjects.push_back(copy);
        }
    }
    ODBObjectPtr from = childOf(pasted, "UnitSpec"), into = childOf(target, "UnitSpec");
    // A missing UNIT-SPEC is not created in the target, so units are taken over when both sides
    // have one already.
    if (!from || !into) return;
    // Of the UNIT-SPEC just the units are copied. Its physical dimensions and unit groups are not.
    const orvadb::MemberMeta* units = memberOf(from.get(), "Units");
    for (uint32_t i = 0, n = orvadb::getItemCount(from.get(), units); i < n; ++i)
        if (ODBObjectPtr copy = insertCopy(orvadb::getItem(from.get(), units, i), into.get(), memberOf(into.get(), "Units")))
            newObjects.push_back(copy);
}

// ---- table rows and DTCs

bool isRow(const ODBObject* owner) { return owner->isA(eOmxClass_Table); }

// The owner is a table or, for DTCs, the DTCS. Whatever is not a table is treated as a DTCS, so it
// must be one of the two and not null.
ODBObjectPtr containedElement(const ODBObject* owner, const MString& name) {
    return ODBObjectPtr(orvadb::findItem(owner, memberOf(owner, isRow(owner) ? "TableRows" : "Dtcs"), name));
}

ODBObjectPtr referencedElement(const ODBObject* owner, const MString& name) {
    // DTCS references lead directly to the DTC. A table instead holds TABLE-ROW-REF objects, each
    // of which has to be asked for its row, hence the loop below.
    if (!isRow(owner)) return orvadb::findReferencedItem(owner, memberOf(owner, "DtcRefs"), name);
    const orvadb::MemberMeta* refs = memberOf(owner, "TableRowRefs");
    for (uint32_t i = 0, n = orvadb::getItemCount(owner, refs); i < n; ++i) {
        OmxTableRowRefPtr ref(orvadb::getItem(owner, refs, i));
        ODBObjectPtr row = ref ? ref->getTargetTarget() : ODBObjectPtr();
        if (row && row->getShortName() == name) return row;
    }
    return {};
}

// This writes the two forms that referencedElement reads: a bare reference for a DTC, and for a
// row a TABLE-ROW-REF object whose target is set. A change to one function needs the same change
// in the other.
void addReference(ODBObject* owner, ODBObject* element) {
    if (!isRow(owner)) {
        orvadb::insertReference(owner, memberOf(owner, "DtcRefs"))->setTarget(element);
    } else if (OmxTableRowRefPtr ref{orvadb::createObject(owner, memberOf(owner, "TableRowRefs"), eOmxClass_TableRowRef)}) {
        ref->setTargetTarget(element);
    }
}

// A contained copy or a reference to the copied element's original, by the reference mode. What
// was inserted, or referenced anew, goes into newObjects; a reused element does not.
ODBObjectPtr pasteRowOrDtc(DbManager& m, ODBObject* owner, const orvadb::MemberMeta* list, ODBObject* object,
                           uint32_t sourceParentId, bool reuseExisting, std::vector<ODBObjectPtr>& newObjects) {
    const MString name = object->getShortName();
    const bool row = isRow(owner);
    // Results that are new to the owner pass through here and are recorded on the way out. Reused
    // elements are returned directly, and a null result is not recorded.
    auto added = [&newObjects](ODBObjectPtr result) {
        if (result) newObjects.push_back(result);
        return result;
    };
    // In contained mode the source parent plays no part. An element of the same name is reused if
    // asked for, else a copy goes in, with a free name if its own is taken.
    if (!m.pasteAsReference) {
        if (reuseExisting)
            if (ODBObjectPtr found = containedElement(owner, name)) return found;
        return added(insertCopy(object, owner, list));
    }
    // In reference mode the owner's references are searched, not its contained elements, so a
    // contained element of the same name is no hit.
    if (reuseExisting)
        if (ODBObjectPtr found = referencedElement(owner, name)) return found;
    // The original parent is looked for by its id among the layers that the current one can see by
    // inheritance. A reference to an element outside them is not made.
    ODBObjectPtr source = findSourceParentInInheritance(m, sourceParentId, row ? eOmxClass_Table : eOmxClass_DtcDop);
    // For a DTC the owner is the DTCS, but the source found is the DTC-DOP. The comparison needs
    // the owner's parent, or the same DTC-DOP would not be recognised.
    ODBObject* sameParent = row ? owner : owner->getParent();
    if (source && source.get() == sameParent) {
        AfxMessageBox(row ? u"A contained TableRow can not be added as referenced TableRow in the same Table!"
                          : u"A contained Dtc can not be added as referenced Dtc in the same DtcDop!",
                      MB_OK);
        return {};
    }
    if (source) {
        // The original is found again by name in its source parent. A DTC-DOP is returned as
        // source just when its DTCS matched the id, so the DTCS exists here.
        ODBObjectPtr element = containedElement(row ? source.get() : childOf(source.get(), "Dtcs").get(), name);
        // The source parent may no longer have an element of that name. Then no reference is
        // added.
        if (!element) return {};
        addReference(owner, element.get());
        // The element is read back through the new reference, so null comes back if the reference
        // was not made or does not resolve. On success newObjects receives the original element,
        // not a copy.
        return added(referencedElement(owner, name));
    }
    const int answer =
        AfxMessageBox(row ? u"The original Table parent is not in the inheritance! Do you want to add the object as a contained Table Row?"
                          : u"The original DtcDop parent is not in the inheritance! Do you want to add the object as a contained Dtc?",
                      MB_YESNO);
    // A "No" ends as null with nothing inserted. pasteRefusal adds no message in this mode, since
    // the user has been asked already.
    return answer == IDYES ? added(insertCopy(object, owner, list)) : ODBObjectPtr();
}

// A pin of a link's vehicle: looked up by name among the vehicle's connectors, never inserted.
ODBObjectPtr pinOfLink(ODBObject* link, const MString& name) {
    // The link must lie directly in a VEHICLE-INFORMATION. The connectors are searched in their
    // order, and the first pin of the name wins when several connectors have one.
    ODBObject* vehicle = link->getParent();
    if (!vehicle || !vehicle->isA(eOmxClass_VehicleInformation)) return {};
    const orvadb::MemberMeta* connectors = memberOf(vehicle, "VehicleConnectors");
    for (uint32_t i = 0, n = orvadb::getItemCount(vehicle, connectors); i < n; ++i) {
        ODBObject* connector = orvadb::getItem(vehicle, connectors, i);
        if (ODBObject* pin = orvadb::findItem(connector, memberOf(connector, "VehicleConnectorPins"), name))
            return ODBObjectPtr(pin);
    }
    return {};
}

// Some classes take their target from the related object or the explicit paste target, and the
// rest from findPasteTarget. The choice goes by the class of the row, so all kinds of PARAM share
// one case. Whether the target fits is decided later by ownerFor.
ODBObjectPtr targetFor(DbManager& m, const InsertionRow& row, const ODBObjectPtr& related) {
    switch (row.cls) {
    case eOmxClass_BaseComparam:
    case eOmxClass_ComplexComparam:
    case eOmxClass_Comparam:
        if (ODBObjectPtr explicitTarget = m.getPasteTarget()) return explicitTarget;
        break;
    case eOmxClass_Datablock:
        // A DATABLOCK is a sibling of the session it belongs with, not a child. The session's
        // parent is therefore the target, and the same holds below for FLASHDATA and its
        // DATABLOCK.
        if (related && related->isA(eOmxClass_Session)) return ODBObjectPtr(related->getParent());
        break;
    case eOmxClass_Flashdata:
        if (related && related->isA(eOmxClass_Datablock)) return ODBObjectPtr(related->getParent());
        break;
    case eOmxClass_Param:
        // Any related object is taken for a PARAM, without a look at its class. If it is no holder
        // and no parameter of one, ownerFor gives null and there is no fallback to the general
        // search.
        if (related) return related;
        break;
    default: break;
    }
    return findPasteTarget(m, row.cls);
}

}  // namespace

// Several classes can share a row, and this gives the class whose row rules the paste. Zero means
// that the class cannot be pasted.
DbObjectClass pasteRowClass(DbObjectClass cls) {
    const InsertionRow* row = rowFor(cls);
    return row ? row->cls : 0;
}

// The steps depend on each other: row, target, owner, list, then reuse, then insertion. Null means
// that nothing was pasted or found, and pasteRefusal can then say why. An element put in is also
// added to newObjects, while one found by reuse is just returned.
ODBObjectPtr pasteObject(DbManager& m, ODBObjectPtr object, ODBObjectPtr relatedObject,
                         std::vector<ODBObjectPtr>& newObjects, uint32_t sourceParentId, bool reuseExisting) {
    if (!object) return {};
    const InsertionRow* row = rowFor(object->getClassId());
    if (!row) return {};
    // This comes before the search for a target, because a link is no owner for a pin and would be
    // refused by ownerFor. The result is final: a pin that is not found gives null and no copy is
    // made.
    if (row->owner == O::Pin && relatedObject && relatedObject->isA(eOmxClass_PhysicalVehicleLink))
        return pinOfLink(relatedObject.get(), object->getShortName());
    const ODBObjectPtr target = targetFor(m, *row, relatedObject);
    if (!target) return {};
    // The merge must branch off here, since ownerFor has no owner for it. No single copy stands
    // for the result, so the pasted object itself is returned and the copies are found in
    // newObjects.
    if (row->owner == O::Merge) {
        if (target->isA(eOmxClass_DiagDataDictionarySpec)) mergeDictionary(target.get(), object.get(), newObjects);
        return object;
    }
    const ODBObjectPtr owner = ownerFor(m, *row, target.get());
    if (!owner) return {};
    // The list may be null here. That is tested after the reuse lookup, because some of its rules
    // do not need the list.
    const orvadb::MemberMeta* list = listOf(*row, owner.get(), object->getClassId());
    // The config dictionary and the subset take DATA-OBJECT-PROPs only.
    if (row->reuse == R::DataObject && !owner->isA(eOmxClass_DiagDataDictionarySpec) &&
        object->getClassId() != eOmxClass_DataObjectProp)
        return {};
    // Rows and DTCs leave the common path before the reuse step, as they must first tell contained
    // elements from referenced ones.
    if (row->reuse == R::RowOrDtc)
        return pasteRowOrDtc(m, owner.get(), list, object.get(), sourceParentId, reuseExisting, newObjects);
    // After a COMPARAM-SPEC or PROT-STACK, a COMPARAM-SUBSET that is there by name is reused even
    // when the caller did not ask for it. Otherwise each such paste would add another numbered
    // subset.
    const ODBObject* last = m.lastPastedObject.get();
    const bool subsetReuse = row->reuse == R::Subset && last &&
                             (last->getClassId() == eOmxClass_ComparamSpec || last->getClassId() == eOmxClass_ProtStack);
    if (reuseExisting || subsetReuse)
        if (ODBObjectPtr found = reuseLookup(m, *row, owner.get(), list, object.get())) return found;
    if (!list) return {};
    ODBObjectPtr result = insertCopy(object.get(), owner.get(), list);
    if (result) newObjects.push_back(result);
    return result;
}

namespace {

// A class without metadata is called "element", so that a message can still be formed.
MString classWord(DbObjectClass cls) {
    const orvadb::ClassMeta* c = orvadb::classMeta(cls);
    return orvadb::fromUtf8(c ? c->name : "element");
}

// "a DiagLayer", "an EcuMem".
MString withArticle(const MString& word) {
    const bool vowel = !word.empty() && MString(u"AEIOU").find(word.front()) != MString::npos;
    return (vowel ? u"an " : u"a ") + word;
}

// An element as the user knows it: its class and short name.
MString named(const ODBObject* o) {
    // The name is put in quotes after the class, as in EcuMem "Boot". An element without a short
    // name is called by its class alone.
    const MString name = o->getShortName();
    return classWord(o->getClassId()) + (name.empty() ? MString() : u" \"" + name + u"\"");
}

// The classes of the elements the row's object goes into.
std::vector<DbObjectClass> ownerClasses(const InsertionRow& row) {
    // These lists must follow what ownerFor accepts, because both the wording of a refusal and the
    // search in holdsAnOwner are built on them.
    switch (row.owner) {
    case O::Cast:
    case O::Pin: {
        std::vector<DbObjectClass> out;
        for (DbObjectClass c : row.owners)
            if (c) out.push_back(c);
        return out;
    }
    // The container is missing here on purpose: one without layers cannot take the object, so it
    // must not count as an owner in holdsAnOwner.
    case O::LayerOrContainer: return {eOmxClass_DiagLayer};
    case O::MemOfEcuMem: return {eOmxClass_Mem, eOmxClass_EcuMem};
    case O::DtcsOfDtcDop: return {eOmxClass_DtcDop};
    case O::ParamHolder: return {eOmxClass_Request, eOmxClass_Response, eOmxClass_Structure, eOmxClass_EnvData};
    case O::Comparam: return {eOmxClass_ComparamSubset};
    case O::Merge: return {eOmxClass_DiagDataDictionarySpec};
    }
    return {};
}

// What the row's owner is, in words.
MString ownerWords(const InsertionRow& row) {
    // The container is named in the text although ownerClasses leaves it out, because choosing one
    // that has a layer works as well.
    if (row.owner == O::LayerOrContainer) return u"a DiagLayer, or a DiagLayerContainer that holds one";
    const std::vector<DbObjectClass> classes = ownerClasses(row);
    MString text;
    // The separator depends on how many classes are still to come. For the four holders of a
    // PARAM, left runs 3, 2, 1, 0, which gives "a Request, a Response, a Structure or an EnvData".
    for (size_t i = 0; i < classes.size(); ++i) {
        text += withArticle(classWord(classes[i]));
        const size_t left = classes.size() - i - 1;
        text += left > 1 ? u", " : left == 1 ? u" or " : u"";
    }
    return text;
}

// Whether the database holds an element the row's object could go into: without one, choosing
// cannot help.
bool holdsAnOwner(DbManager& m, const InsertionRow& row) {
    // The whole database is searched from its root, and the search stops at the first element that
    // fits. It is called just when no target was found, to tell "there is none" from "none is
    // chosen".
    ODBObjectPtr root(m.getDatabaseRoot().get());
    const std::vector<DbObjectClass> classes = ownerClasses(row);
    std::vector<ODBObject*> stack{root.get()};
    while (!stack.empty()) {
        ODBObject* o = stack.back();
        stack.pop_back();
        // The root or an item may be null. The test at this one place covers both.
        if (!o) continue;
        for (DbObjectClass c : classes)
            if (o->isA(c)) return true;
        for (const orvadb::MemberMeta* list : o->getClassMeta()->objectMembers)
            for (uint32_t i = 0, n = orvadb::getItemCount(o, list); i < n; ++i) stack.push_back(orvadb::getItem(o, list, i));
    }
    return false;
}

}  // namespace

// This goes through the decisions of pasteObject again, in the same order but without inserting,
// and words the first one that fails. A new condition there needs its counterpart here. An empty
// text means that there is nothing to tell.
MString pasteRefusal(DbManager& m, ODBObject* object) {
    if (!object) return {};
    const InsertionRow* row = rowFor(object->getClassId());
    const MString what = named(object);
    if (!row) return what + u" can not be pasted.";
    // The reference mode's notices and questions have spoken (or the user said No).
    if (row->reuse == R::RowOrDtc && m.pasteAsReference) return {};
    // The related object is not known here, so the target is the one found without it.
    const ODBObjectPtr target = targetFor(m, *row, {});
    // The two messages ask for different things from the user: to make an owner first, or to
    // choose one that exists.
    if (!target && !holdsAnOwner(m, *row))
        return what + u" was not pasted: it goes into " + ownerWords(*row) + u", and the database holds none. Make one first, then paste again.";
    if (!target) return what + u" was not pasted: it goes into " + ownerWords(*row) + u", and none is chosen. Choose one, then paste again.";
    if (row->owner == O::Merge) {
        // A dictionary as target means that the merge took place, so there is no refusal to word.
        if (target->isA(eOmxClass_DiagDataDictionarySpec)) return {};
        return what + u" was not pasted: it goes into " + ownerWords(*row) + u", not into the " + named(target.get()) + u".";
    }
    const ODBObjectPtr owner = ownerFor(m, *row, target.get());
    if (!owner) {
        // A container is a proper choice that failed because it is empty. The general message
        // below would wrongly say that the object does not go into containers.
        if (row->owner == O::LayerOrContainer && target->isA(eOmxClass_DiagLayerContainer))
            return what + u" was not pasted: the " + named(target.get()) + u" holds no DiagLayer.";
        return what + u" was not pasted: it goes into " + ownerWords(*row) + u", not into the " + named(target.get()) + u".";
    }
    if (row->reuse == R::DataObject && !owner->isA(eOmxClass_DiagDataDictionarySpec))
        return what + u" was not pasted: only a DataObjectProp goes into the " + named(owner.get()) + u".";
    // The owner fits and no special reason applies. What remains is for example an owner without a
    // suitable list, or a copy that could not be made.
    return what + u" was not pasted into the " + named(owner.get()) + u".";
}

// A whole document is copied into the database root, whatever is chosen at the moment. Neither the
// target search nor the reuse lookup is used, so a document of the same name leads to a second one
// with a free name.
ODBObjectPtr pasteDocumentCopy(DbManager& m, ODBObject* document, std::vector<ODBObjectPtr>& newObjects) {
    const InsertionRow* row = document ? rowFor(document->getClassId()) : nullptr;
    ODBObjectPtr root(m.getDatabaseRoot().get());
    // A null document has no row, and the test for the row comes first, so the class check is not
    // reached for it.
    if (!row || !root || !document->isA(eOmxClass_OdxCategory)) return {};
    // The owner rule of the row is not consulted, as the root is the owner by definition. A root
    // whose class lacks the list gives null and no copy.
    const orvadb::MemberMeta* list = listOf(*row, root.get(), document->getClassId());
    ODBObjectPtr copy = list ? insertCopy(document, root.get(), list) : ODBObjectPtr();
    if (copy) newObjects.push_back(copy);
    return copy;
}

// This finds the table or DTC-DOP from which a row or DTC was copied, so that a reference to the
// original can be made. Other classes give null, as does an id not found in the collected layers.
ODBObjectPtr findSourceParentInInheritance(DbManager& m, uint32_t sourceParentId, DbObjectClass cls) {
    if (cls != eOmxClass_DtcDop && cls != eOmxClass_Table) return {};
    LayerList layers;
    collectInheritedLayers(m.getCurrentDiagLayer(), layers, false);
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        ODBObjectPtr dictionary = childOf(layers[i].object(), "DiagDataDictionarySpec");
        // A layer without a dictionary of its own is passed over, and the search goes on with the
        // next.
        if (!dictionary) continue;
        const orvadb::MemberMeta* list = memberOf(dictionary.get(), cls == eOmxClass_DtcDop ? "DtcDops" : "Tables");
        for (uint32_t k = 0, n = orvadb::getItemCount(dictionary.get(), list); k < n; ++k) {
            ODBObject* candidate = orvadb::getItem(dictionary.get(), list, k);
            // The id to compare is that of the copied element's direct parent. A DTC lies in the
            // DTCS, so the child's id is compared, yet the DTC-DOP around it is returned. A row
            // lies directly in its table. A DTC-DOP without a DTCS cannot match.
            const ODBObjectPtr id = cls == eOmxClass_DtcDop ? childOf(candidate, "Dtcs") : ODBObjectPtr(candidate);
            if (id && id->getId() == sourceParentId) return ODBObjectPtr(candidate);
        }
    }
    // With null, pasteRowOrDtc offers to insert a contained copy instead of a reference.
    return {};
}
