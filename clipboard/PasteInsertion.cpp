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
    for (; o && o->getParent(); o = o->getParent())
        if (o->getParent() == owner && o->getOwnerMember() == list) return o;
    return nullptr;
}

// A copy whose short name another item of its list has takes the first free numbered one: two
// of one name in one list make short-name references ambiguous. The copy's short-name references
// that named it (or its original, the element of that name beside it) by the old name follow.
void giveFreeShortName(ODBObject* copy, ODBObject* owner, const orvadb::MemberMeta* list) {
    const orvadb::MemberMeta* nameMember = copy->getClassMeta()->shortName;
    const MString old = copy->getShortName();
    if (!nameMember || old.empty()) return;
    const MString name = orvadb::freeShortName(owner, list, old, copy);
    if (name == old) return;
    std::vector<ODBReferencePtr> following;
    std::vector<ODBObject*> stack{copy};
    while (!stack.empty()) {
        ODBObject* o = stack.back();
        stack.pop_back();
        for (ODBReferencePtr& r : orvadb::ownReferences(o)) {
            const uint32_t kind = r->getKind();
            if (kind != ODBReference::SnRef && kind != ODBReference::SnPathRef) continue;
            const ODBObjectPtr target(r->getTarget(), false);
            const ODBObject* item = itemAbove(target.get(), owner, list);
            if (item && item->getShortName() == old) following.push_back(std::move(r));
        }
        for (uint32_t l = 0; l < o->getListCount(); ++l)
            for (uint32_t i = 0; i < o->getChildCount(l); ++i)
                if (ODBObject* c = o->getChild(l, i)) stack.push_back(c);
    }
    orvadb::setText(copy, nameMember, name);
    for (const ODBReferencePtr& r : following) {
        if (r->getKind() == ODBReference::SnRef) {
            if (r->getSnRef() == old) r->setSnRef(name);
            continue;
        }
        const MString path = r->getSnPathRef();
        if (path == old || path.rfind(old + u".", 0) == 0) r->setSnPathRef(name + path.substr(old.size()));
    }
}

// A copy of a clipboard object in the owner's list. Pasted beside its source, or into a database
// that has its IDs already, it takes IDs of its own where they are taken: ODXLINKs must find one
// element per ID.
ODBObjectPtr insertCopy(ODBObject* object, ODBObject* owner, const orvadb::MemberMeta* list) {
    ODBObjectPtr copy = copyObject(object, owner, list);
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

struct InsertionRow {
    DbObjectClass cls;
    Owner owner;
    std::array<DbObjectClass, 5> owners;   // Cast: tried in order
    const char* list;                      // member of the owner; "" the list for the object's kind
    DbObjectClass handedAs;                // the class the list's elements have
    Reuse reuse;
};

using O = Owner;
using R = Reuse;
const InsertionRow kInsertionRows[] = {
    // the database's categories
    {23, O::Cast, {2}, "DiagLayerContainers", 23, R::SameList},
    {34, O::Cast, {2}, "VehicleInfoSpecs", 34, R::SameList},
    {167, O::Cast, {2}, "MultipleEcuJobSpecs", 167, R::SameList},
    {12, O::Cast, {2}, "ComparamSpecs", 12, R::SameList},
    {50, O::Cast, {2}, "Flashs", 50, R::SameList},
    {196, O::Cast, {2}, "Catalogs", 196, R::None},
    {331, O::Cast, {2}, "ComparamSubsets", 331, R::Subset},
    {362, O::Cast, {2}, "EcuConfigs", 362, R::SameList},
    {380, O::Cast, {2}, "FunctionDictionaries", 380, R::SameList},
    // layers
    {45, O::Cast, {23}, "Protocols", 45, R::None},
    {46, O::Cast, {23}, "EcuSharedDatas", 46, R::None},
    {47, O::Cast, {23}, "BaseVariants", 47, R::None},
    {48, O::Cast, {23}, "FunctionalGroups", 48, R::None},
    {49, O::Cast, {23}, "EcuVariants", 49, R::None},
    // the content of layers
    {14, O::Cast, {1}, "DiagComms", 9, R::SameList},
    {15, O::Cast, {1}, "DiagComms", 9, R::SameList},
    {6, O::LayerOrContainer, {}, "Requests", 6, R::SameList},
    {56, O::LayerOrContainer, {}, "PosResponses", 56, R::SameList},
    {57, O::LayerOrContainer, {}, "NegResponses", 57, R::SameList},
    {55, O::Cast, {1}, "GlobalNegResponses", 55, R::SameList},
    {8, O::Cast, {1, 167}, "FunctClasss", 8, R::SameList},
    {333, O::Cast, {1}, "StateCharts", 333, R::SameList},
    {334, O::Cast, {1}, "SubComponents", 334, R::SameList},
    {335, O::Cast, {1}, "Librarys", 335, R::SameList},
    {164, O::Cast, {191}, "DiagVariables", 164, R::SameList},
    {165, O::Cast, {46, 48, 47, 49}, "VariableGroups", 165, R::SameList},
    {168, O::Cast, {164}, "SwVariables", 168, R::SameList},
    {322, O::Cast, {1, 380, 167, 50, 362}, "AdditionalAudiences", 322, R::SameList},
    {35, O::Cast, {14, 45, 48, 47, 49}, "ComparamRefs", 35, R::ComparamByName},
    // data dictionaries, tables and units
    {21, O::Cast, {52, 363, 331}, "", 20, R::DataObject},
    {44, O::Cast, {52, 363, 331}, "", 20, R::DataObject},
    {59, O::Cast, {52, 363, 331}, "", 20, R::DataObject},
    {61, O::Cast, {52, 363, 331}, "", 20, R::DataObject},
    {62, O::Cast, {52, 363, 331}, "", 20, R::DataObject},
    {63, O::Cast, {52, 363, 331}, "", 20, R::DataObject},
    {64, O::Cast, {52, 363, 331}, "", 20, R::DataObject},
    {66, O::Cast, {52, 363, 331}, "", 20, R::DataObject},
    {67, O::Cast, {52, 363, 331}, "", 20, R::DataObject},
    {85, O::Cast, {52}, "", 20, R::LayerEnvData},
    {160, O::Cast, {52}, "Tables", 160, R::LayerTable},
    {161, O::Cast, {160}, "TableRows", 161, R::RowOrDtc},
    {100, O::DtcsOfDtcDop, {}, "Dtcs", 100, R::RowOrDtc},
    {52, O::Merge, {}, "", 52, R::None},
    {18, O::Cast, {51}, "Units", 18, R::SameList},
    {41, O::Cast, {51}, "PhysicalDimensions", 41, R::SameList},
    {42, O::Cast, {51}, "UnitGroups", 42, R::LayerUnitGroup},
    // parameters and jobs
    {16, O::ParamHolder, {}, "Params", 16, R::SameList},
    {187, O::Cast, {167}, "MultipleEcuJobs", 187, R::SameList},
    {105, O::Cast, {187, 15}, "InputParams", 105, R::SameList},
    {108, O::Cast, {187, 15}, "OutputParams", 108, R::SameList},
    {107, O::Cast, {187, 15}, "NegOutputParams", 107, R::SameList},
    // comparams
    {328, O::Cast, {12}, "ProtStacks", 328, R::SameList},
    {324, O::Comparam, {}, "", 324, R::SameList},
    {325, O::Comparam, {}, "", 324, R::SameList},
    {332, O::Comparam, {}, "", 324, R::SameList},
    // vehicle information
    {36, O::Cast, {34}, "VehicleInformations", 36, R::SameList},
    {53, O::Cast, {34}, "InfoComponents", 53, R::SameList},
    {37, O::Cast, {36}, "VehicleConnectors", 37, R::SameList},
    {39, O::Cast, {36}, "PhysicalVehicleLinks", 39, R::SameList},
    {40, O::Cast, {36}, "LogicalLinks", 40, R::SameList},
    {173, O::Cast, {36}, "EcuGroups", 173, R::SameList},
    {38, O::Pin, {37}, "VehicleConnectorPins", 38, R::SameList},
    {206, O::Cast, {39, 40}, "LinkComparamRefs", 206, R::SameList},
    // flash
    {109, O::Cast, {50}, "EcuMems", 109, R::SameList},
    {124, O::Cast, {50}, "EcuMemConnectors", 124, R::SameList},
    {111, O::MemOfEcuMem, {}, "Sessions", 111, R::SameList},
    {112, O::MemOfEcuMem, {}, "Datablocks", 112, R::SameList},
    {113, O::MemOfEcuMem, {}, "Flashdatas", 113, R::SameList},
    {128, O::Cast, {111}, "ExpectedIdents", 128, R::SameList},
    {130, O::Cast, {111}, "Checksums", 130, R::SameList},
    {136, O::Cast, {112}, "Segments", 136, R::SameList},
    {142, O::Cast, {112}, "OwnIdents", 142, R::SameList},
    {148, O::Cast, {127}, "PhysSegments", 148, R::SameList},
    {151, O::Cast, {124}, "FlashClasss", 151, R::SameList},
    {152, O::Cast, {124}, "SessionDescs", 152, R::SameList},
    // PDX catalogs, state charts, ECU configurations and function dictionaries
    {197, O::Cast, {196}, "Ablocks", 197, R::SameList},
    {343, O::Cast, {333}, "States", 343, R::SameList},
    {344, O::Cast, {333}, "StateTransitions", 344, R::SameList},
    {364, O::Cast, {362}, "ConfigDatas", 364, R::SameList},
    {366, O::Cast, {364}, "ConfigRecords", 366, R::SameList},
    {382, O::Cast, {380}, "", 381, R::SameList},
    {383, O::Cast, {380}, "", 381, R::SameList},
    {385, O::Cast, {381}, "FunctionInParams", 385, R::SameList},
    {384, O::Cast, {381}, "FunctionOutParams", 384, R::SameList},
};

const InsertionRow* exactRow(DbObjectClass cls) {
    static const std::array<const InsertionRow*, 1024> byClass = [] {
        std::array<const InsertionRow*, 1024> table{};
        for (const InsertionRow& row : kInsertionRows) table[row.cls] = &row;
        return table;
    }();
    return cls < byClass.size() ? byClass[cls] : nullptr;
}

// The row of a class or of its nearest base that has one (a PARAM kind takes the PARAM row).
const InsertionRow* rowFor(DbObjectClass cls) {
    for (const orvadb::ClassMeta* c = orvadb::classMeta(cls); c; c = c->base)
        if (const InsertionRow* row = exactRow(c->id)) return row;
    return nullptr;
}

const orvadb::MemberMeta* memberOf(const ODBObject* owner, const char* name) {
    return owner ? owner->getClassMeta()->member(name) : nullptr;
}

ODBObjectPtr childOf(const ODBObject* owner, const char* name) {
    const orvadb::MemberMeta* m = memberOf(owner, name);
    return m && m->kind == orvadb::MemberKind::Child ? ODBObjectPtr(orvadb::getChildObject(owner, m)) : ODBObjectPtr();
}

// The owner's list for an object of class cls: the list whose item class is nearest to cls.
const orvadb::MemberMeta* listForKind(const ODBObject* owner, DbObjectClass cls) {
    const orvadb::ClassMeta* c = orvadb::classMeta(cls);
    for (const orvadb::ClassMeta* k = c; k; k = k->base)
        for (const orvadb::MemberMeta* m : owner->getClassMeta()->objectMembers)
            if (m->kind == orvadb::MemberKind::List && m->itemClass == k) return m;
    return nullptr;
}

const orvadb::MemberMeta* listOf(const InsertionRow& row, const ODBObject* owner, DbObjectClass cls) {
    if (!owner) return nullptr;
    const orvadb::MemberMeta* m = *row.list ? memberOf(owner, row.list) : listForKind(owner, cls);
    return m && m->kind == orvadb::MemberKind::List ? m : nullptr;
}

// The first data object of that short name in any of a dictionary's lists of data objects.
ODBObjectPtr findDataObject(const ODBObject* dictionary, const MString& name) {
    for (const orvadb::MemberMeta* m : dictionary->getClassMeta()->objectMembers)
        if (m->kind == orvadb::MemberKind::List && m->itemClass && m->itemClass->isA(orvadb::classMeta(20)))
            if (ODBObject* o = orvadb::findItem(dictionary, m, name)) return ODBObjectPtr(o);
    return {};
}

bool isLayerDictionary(const ODBObject* dictionary) {
    return dictionary && dictionary->getParent() && dictionary->getParent()->isA(eOmxClass_DiagLayer);
}

// The short name of what a reference names: its target's, else the last level of the text it
// was matched by ("<Comparam::CP_X>" -> "CP_X").
MString namedShortName(const ODBReferencePtr& r) {
    if (!r) return {};
    if (ODBObjectPtr t{r->getTarget(), false}) return t->getShortName();
    MString text = r->getPasteTargetText();
    const size_t open = text.rfind(u'<');
    if (open != MString::npos) text = text.substr(open + 1);
    if (!text.empty() && text.back() == u'>') text.pop_back();
    const size_t sep = text.rfind(u"::");
    return sep == MString::npos ? text : text.substr(sep + 2);
}

ODBReferencePtr comparamReferenceOf(const ODBObject* comparamRef) {
    const orvadb::MemberMeta* m = memberOf(comparamRef, "Target");
    return m ? orvadb::getReference(const_cast<ODBObject*>(comparamRef), m) : ODBReferencePtr();
}

ODBObjectPtr reuseLookup(DbManager& m, const InsertionRow& row, ODBObject* owner, const orvadb::MemberMeta* list,
                         ODBObject* object) {
    const MString name = object->getShortName();
    switch (row.reuse) {
    case R::None:
    case R::RowOrDtc: return {};
    case R::SameList:
    case R::Subset: return list ? ODBObjectPtr(orvadb::findItem(owner, list, name)) : ODBObjectPtr();
    case R::ComparamByName: {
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
        if (owner->isA(eOmxClass_DiagDataDictionarySpec)) return findDataObject(owner, name);
        return ODBObjectPtr(orvadb::findItem(owner, memberOf(owner, "DataObjectProps"), name));
    case R::LayerEnvData: {
        if (!isLayerDictionary(owner)) return {};
        ODBObjectPtr found = findDataObject(owner, name);
        return found && found->getClassId() == eOmxClass_EnvData ? found : ODBObjectPtr();
    }
    case R::LayerTable:
        return isLayerDictionary(owner) ? ODBObjectPtr(orvadb::findItem(owner, list, name)) : ODBObjectPtr();
    case R::LayerUnitGroup:
        return isLayerDictionary(owner->getParent()) ? ODBObjectPtr(orvadb::findItem(owner, list, name)) : ODBObjectPtr();
    }
    return {};
}

ODBObjectPtr firstLayerOf(ODBObject* container) {
    for (const char* list : {"Protocols", "FunctionalGroups", "BaseVariants", "EcuVariants", "EcuSharedDatas"})
        if (const orvadb::MemberMeta* m = memberOf(container, list); m && orvadb::getItemCount(container, m))
            return ODBObjectPtr(orvadb::getItem(container, m, 0));
    return {};
}

ODBObjectPtr castOwner(const InsertionRow& row, ODBObject* target) {
    for (DbObjectClass c : row.owners)
        if (c && target->isA(c)) return ODBObjectPtr(target);
    return {};
}

bool isParamHolder(const ODBObject* o) {
    return o && (o->isA(eOmxClass_Structure) || o->isA(eOmxClass_Response) || o->isA(eOmxClass_Request));
}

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
        if (target->isA(eOmxClass_EcuMem)) return childOf(target, "Mem");
        return {};
    case O::DtcsOfDtcDop: return target->isA(eOmxClass_DtcDop) ? childOf(target, "Dtcs") : ODBObjectPtr();
    case O::ParamHolder:
        if (isParamHolder(target) || target->isA(eOmxClass_EnvData)) return ODBObjectPtr(target);
        // Pasted on a parameter: into the parameter's holder, but never into an env-data's.
        if (target->isA(eOmxClass_Param) && isParamHolder(target->getParent())) return ODBObjectPtr(target->getParent());
        return {};
    case O::Comparam: {
        if (target->isA(eOmxClass_ComparamSubset)) return ODBObjectPtr(target);
        if (!m.getPasteTarget()) return {};
        if (target->isA(eOmxClass_ComplexComparam)) return ODBObjectPtr(target);
        ODBObject* parent = target->getParent();
        if (target->isA(eOmxClass_Comparam) && parent && parent->isA(eOmxClass_ComplexComparam)) return ODBObjectPtr(parent);
        return {};
    }
    case O::Merge: break;
    }
    return {};
}

// The target dictionary takes the data objects of the pasted one (under the Ravelle rule set
// only its DOPs and structures) and, when both have a UNIT-SPEC, its units.
void mergeDictionary(ODBObject* target, ODBObject* pasted, std::vector<ODBObjectPtr>& newObjects) {
    const bool ravelle = isRavelleRuleSet();
    for (const orvadb::MemberMeta* m : pasted->getClassMeta()->objectMembers) {
        if (m->kind != orvadb::MemberKind::List || !m->itemClass || !m->itemClass->isA(orvadb::classMeta(20))) continue;
        for (uint32_t i = 0, n = orvadb::getItemCount(pasted, m); i < n; ++i) {
            ODBObject* dop = orvadb::getItem(pasted, m, i);
            const DbObjectClass cls = dop->getClassId();
            if (ravelle && cls != eOmxClass_DataObjectProp && cls != eOmxClass_Structure) continue;
            if (const orvadb::MemberMeta* into = listForKind(target, cls))
                if (ODBObjectPtr copy = insertCopy(dop, target, into)) newObjects.push_back(copy);
        }
    }
    ODBObjectPtr from = childOf(pasted, "UnitSpec"), into = childOf(target, "UnitSpec");
    if (!from || !into) return;
    const orvadb::MemberMeta* units = memberOf(from.get(), "Units");
    for (uint32_t i = 0, n = orvadb::getItemCount(from.get(), units); i < n; ++i)
        if (ODBObjectPtr copy = insertCopy(orvadb::getItem(from.get(), units, i), into.get(), memberOf(into.get(), "Units")))
            newObjects.push_back(copy);
}

// ---- table rows and DTCs

bool isRow(const ODBObject* owner) { return owner->isA(eOmxClass_Table); }

ODBObjectPtr containedElement(const ODBObject* owner, const MString& name) {
    return ODBObjectPtr(orvadb::findItem(owner, memberOf(owner, isRow(owner) ? "TableRows" : "Dtcs"), name));
}

ODBObjectPtr referencedElement(const ODBObject* owner, const MString& name) {
    if (!isRow(owner)) return orvadb::findReferencedItem(owner, memberOf(owner, "DtcRefs"), name);
    const orvadb::MemberMeta* refs = memberOf(owner, "TableRowRefs");
    for (uint32_t i = 0, n = orvadb::getItemCount(owner, refs); i < n; ++i) {
        OmxTableRowRefPtr ref(orvadb::getItem(owner, refs, i));
        ODBObjectPtr row = ref ? ref->getTargetTarget() : ODBObjectPtr();
        if (row && row->getShortName() == name) return row;
    }
    return {};
}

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
    auto added = [&newObjects](ODBObjectPtr result) {
        if (result) newObjects.push_back(result);
        return result;
    };
    if (!m.pasteAsReference) {
        if (reuseExisting)
            if (ODBObjectPtr found = containedElement(owner, name)) return found;
        return added(insertCopy(object, owner, list));
    }
    if (reuseExisting)
        if (ODBObjectPtr found = referencedElement(owner, name)) return found;
    ODBObjectPtr source = findSourceParentInInheritance(m, sourceParentId, row ? eOmxClass_Table : eOmxClass_DtcDop);
    ODBObject* sameParent = row ? owner : owner->getParent();
    if (source && source.get() == sameParent) {
        AfxMessageBox(row ? u"A contained TableRow can not be added as referenced TableRow in the same Table!"
                          : u"A contained Dtc can not be added as referenced Dtc in the same DtcDop!",
                      MB_OK);
        return {};
    }
    if (source) {
        ODBObjectPtr element = containedElement(row ? source.get() : childOf(source.get(), "Dtcs").get(), name);
        if (!element) return {};
        addReference(owner, element.get());
        return added(referencedElement(owner, name));
    }
    const int answer =
        AfxMessageBox(row ? u"The original Table parent is not in the inheritance! Do you want to add the object as a contained Table Row?"
                          : u"The original DtcDop parent is not in the inheritance! Do you want to add the object as a contained Dtc?",
                      MB_YESNO);
    return answer == IDYES ? added(insertCopy(object, owner, list)) : ODBObjectPtr();
}

// A pin of a link's vehicle: looked up by name among the vehicle's connectors, never inserted.
ODBObjectPtr pinOfLink(ODBObject* link, const MString& name) {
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

ODBObjectPtr targetFor(DbManager& m, const InsertionRow& row, const ODBObjectPtr& related) {
    switch (row.cls) {
    case 324:
    case 325:
    case 332:
        if (ODBObjectPtr explicitTarget = m.getPasteTarget()) return explicitTarget;
        break;
    case 112:
        if (related && related->isA(eOmxClass_Session)) return ODBObjectPtr(related->getParent());
        break;
    case 113:
        if (related && related->isA(eOmxClass_Datablock)) return ODBObjectPtr(related->getParent());
        break;
    case 16:
        if (related) return related;
        break;
    default: break;
    }
    return findPasteTarget(m, row.cls);
}

}  // namespace

DbObjectClass pasteRowClass(DbObjectClass cls) {
    const InsertionRow* row = rowFor(cls);
    return row ? row->cls : 0;
}

ODBObjectPtr pasteObject(DbManager& m, ODBObjectPtr object, ODBObjectPtr relatedObject,
                         std::vector<ODBObjectPtr>& newObjects, uint32_t sourceParentId, bool reuseExisting) {
    if (!object) return {};
    const InsertionRow* row = rowFor(object->getClassId());
    if (!row) return {};
    if (row->owner == O::Pin && relatedObject && relatedObject->isA(eOmxClass_PhysicalVehicleLink))
        return pinOfLink(relatedObject.get(), object->getShortName());
    const ODBObjectPtr target = targetFor(m, *row, relatedObject);
    if (!target) return {};
    if (row->owner == O::Merge) {
        if (target->isA(eOmxClass_DiagDataDictionarySpec)) mergeDictionary(target.get(), object.get(), newObjects);
        return object;
    }
    const ODBObjectPtr owner = ownerFor(m, *row, target.get());
    if (!owner) return {};
    const orvadb::MemberMeta* list = listOf(*row, owner.get(), object->getClassId());
    // The config dictionary and the subset take DATA-OBJECT-PROPs only.
    if (row->reuse == R::DataObject && !owner->isA(eOmxClass_DiagDataDictionarySpec) &&
        object->getClassId() != eOmxClass_DataObjectProp)
        return {};
    if (row->reuse == R::RowOrDtc)
        return pasteRowOrDtc(m, owner.get(), list, object.get(), sourceParentId, reuseExisting, newObjects);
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

ODBObjectPtr findSourceParentInInheritance(DbManager& m, uint32_t sourceParentId, DbObjectClass cls) {
    if (cls != eOmxClass_DtcDop && cls != eOmxClass_Table) return {};
    LayerList layers;
    collectInheritedLayers(m.getCurrentDiagLayer(), layers, false);
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        ODBObjectPtr dictionary = childOf(layers[i].object(), "DiagDataDictionarySpec");
        if (!dictionary) continue;
        const orvadb::MemberMeta* list = memberOf(dictionary.get(), cls == eOmxClass_DtcDop ? "DtcDops" : "Tables");
        for (uint32_t k = 0, n = orvadb::getItemCount(dictionary.get(), list); k < n; ++k) {
            ODBObject* candidate = orvadb::getItem(dictionary.get(), list, k);
            const ODBObjectPtr id = cls == eOmxClass_DtcDop ? childOf(candidate, "Dtcs") : ODBObjectPtr(candidate);
            if (id && id->getId() == sourceParentId) return ODBObjectPtr(candidate);
        }
    }
    return {};
}
