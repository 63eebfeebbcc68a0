// Which object of the target database receives a pasted object of a class: one table of rules
// over the manager's current context.
#include <array>
#include <initializer_list>

#include "clipboard/ObjectClipboard.h"
#include "hub/DbManager.h"
#include "hub/NavigatorTrees.h"
#include "hub/ItemInfo.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"

namespace {

// The starts a rule may take.
enum class Start : uint8_t {
    // As the first enumerator this is also the value of an unfilled slot, so a row may list fewer
    // than five starts; startObject answers an empty pointer for it and the chain moves on.
    None,
    Layer,               // the current diag layer
    Container,           // the current layer container
    MultipleEcuJobSpec,
    Root,
    VehicleInfoSpec,
    Flash,
    EcuConfig,
    FunctionDictionary,
    ComparamSubset,
    ComparamSpec,
};

// How findPasteTarget turns the manager's context into a target. A new value needs a case there,
// because a rule without one ends in an empty answer.
enum class Rule : uint8_t {
    Chain,             // the first set start of the list is the answer
    // Both walks test the starting object itself before its parents.
    WalkDescription,   // up from the description object to the first of the classes
    WalkElement,       // up from the current element to the first of the classes
    Param,             // the current element of a kind that holds parameters
    DataObject,        // a data dictionary, a UNIT-SPEC or a COMPARAM-SUBSET
    EnvData,           // the dictionary of the current layer or MULTIPLE-ECU-JOB-SPEC
    ComparamRef,       // a layer that holds comparam refs, else up to a service or ref
    CurrentElement,    // the current element, whatever its class
    NavigatorEcuMem,   // the ECU-MEM above the Data Navigator's caret
    DiagVariables,     // the diag-variable holder of the current layer
};

// An aggregate: whatever a row leaves out is zero-filled, giving class 0 and Start::None. Which of
// the last two arrays counts depends on the rule.
struct TargetRow {
    // The longest row fills all 13 places and so has no closing 0; readers must go by the array's
    // size and skip zeros rather than look for an end mark.
    std::array<DbObjectClass, 13> classes;   // 0 ends the list
    Rule rule;
    // Order is priority. With {Layer, MultipleEcuJobSpec} a functional class goes to the current
    // layer, and to the job spec only when no layer is set.
    std::array<Start, 5> starts;            // Chain
    std::array<DbObjectClass, 2> walk;      // the walks' classes, tested in order at each level
};

using S = Start;
// A class belongs in one row only: rowOf writes the rows in order, so a second mention further
// down would replace the first.
const TargetRow kTargetRows[] = {
    {{eOmxClass_Request, eOmxClass_DiagService, eOmxClass_SingleEcuJob, eOmxClass_GlobalNegResponse, eOmxClass_PosResponse, eOmxClass_NegResponse, eOmxClass_StateChart, eOmxClass_SubComponent, eOmxClass_Library}, Rule::Chain, {S::Layer, S::Container}, {}},
    {{eOmxClass_FunctClass}, Rule::Chain, {S::Layer, S::MultipleEcuJobSpec}, {}},
    {{eOmxClass_ComparamSpec, eOmxClass_DiagLayerContainer, eOmxClass_VehicleInfoSpec, eOmxClass_Flash, eOmxClass_MultipleEcuJobSpec, eOmxClass_Catalog, eOmxClass_ComparamSubset, eOmxClass_EcuConfig, eOmxClass_FunctionDictionary}, Rule::Chain, {S::Root}, {}},
    {{eOmxClass_Param}, Rule::Param, {}, {}},
    {{eOmxClass_Unit, eOmxClass_PhysicalDimension, eOmxClass_UnitGroup, eOmxClass_DataObjectProp, eOmxClass_DtcDop, eOmxClass_Mux, eOmxClass_EnvDataDesc, eOmxClass_StaticField, eOmxClass_DynamicEndmarkerField, eOmxClass_DynamicLengthField, eOmxClass_EndOfPduField, eOmxClass_Structure, eOmxClass_Table}, Rule::DataObject, {}, {}},
    {{eOmxClass_EnvData}, Rule::EnvData, {}, {}},
    {{eOmxClass_ComparamRef}, Rule::ComparamRef, {}, {eOmxClass_DiagService, eOmxClass_ComparamRef}},
    {{eOmxClass_VehicleInformation, eOmxClass_InfoComponent}, Rule::Chain, {S::VehicleInfoSpec}, {}},
    {{eOmxClass_VehicleConnector, eOmxClass_PhysicalVehicleLink, eOmxClass_LogicalLink, eOmxClass_EcuGroup}, Rule::WalkDescription, {}, {eOmxClass_VehicleInformation}},
    {{eOmxClass_VehicleConnectorPin}, Rule::WalkDescription, {}, {eOmxClass_VehicleConnector}},
    {{eOmxClass_LinkComparamRef}, Rule::WalkDescription, {}, {eOmxClass_PhysicalVehicleLink, eOmxClass_LogicalLink}},
    {{eOmxClass_Protocol, eOmxClass_EcuSharedData, eOmxClass_BaseVariant, eOmxClass_FunctionalGroup, eOmxClass_EcuVariant}, Rule::WalkDescription, {}, {eOmxClass_DiagLayerContainer}},
    {{eOmxClass_DiagDataDictionarySpec, eOmxClass_Dtc, eOmxClass_TableRow}, Rule::CurrentElement, {}, {}},
    {{eOmxClass_InputParam, eOmxClass_NegOutputParam, eOmxClass_OutputParam}, Rule::WalkDescription, {}, {eOmxClass_MultipleEcuJob, eOmxClass_SingleEcuJob}},
    {{eOmxClass_EcuMem, eOmxClass_EcuMemConnector}, Rule::Chain, {S::Flash}, {}},
    {{eOmxClass_Session, eOmxClass_Datablock, eOmxClass_Flashdata}, Rule::NavigatorEcuMem, {}, {}},
    {{eOmxClass_PhysMem}, Rule::WalkElement, {}, {eOmxClass_EcuMem, eOmxClass_Flash}},
    {{eOmxClass_ExpectedIdent, eOmxClass_Checksum}, Rule::WalkDescription, {}, {eOmxClass_Session}},
    {{eOmxClass_Segment, eOmxClass_OwnIdent}, Rule::WalkDescription, {}, {eOmxClass_Datablock}},
    {{eOmxClass_PhysSegment}, Rule::WalkDescription, {}, {eOmxClass_PhysMem}},
    {{eOmxClass_FlashClass, eOmxClass_SessionDesc}, Rule::WalkDescription, {}, {eOmxClass_EcuMemConnector}},
    {{eOmxClass_DiagVariable}, Rule::DiagVariables, {}, {}},
    {{eOmxClass_VariableGroup}, Rule::Chain, {S::Layer}, {}},
    {{eOmxClass_SwVariable}, Rule::WalkDescription, {}, {eOmxClass_DiagVariable}},
    {{eOmxClass_MultipleEcuJob}, Rule::Chain, {S::MultipleEcuJobSpec}, {}},
    {{eOmxClass_Ablock}, Rule::WalkDescription, {}, {eOmxClass_Catalog}},
    {{eOmxClass_AdditionalAudience}, Rule::Chain, {S::Layer, S::FunctionDictionary, S::EcuConfig, S::Flash, S::MultipleEcuJobSpec}, {}},
    {{eOmxClass_BaseComparam, eOmxClass_ComplexComparam, eOmxClass_Comparam}, Rule::Chain, {S::ComparamSubset}, {}},
    {{eOmxClass_ProtStack}, Rule::Chain, {S::ComparamSpec}, {}},
    {{eOmxClass_State, eOmxClass_StateTransition}, Rule::WalkDescription, {}, {eOmxClass_StateChart}},
    {{eOmxClass_ConfigData}, Rule::Chain, {S::EcuConfig}, {}},
    {{eOmxClass_ConfigRecord}, Rule::WalkDescription, {}, {eOmxClass_ConfigData}},
    {{eOmxClass_FunctionNode, eOmxClass_FunctionNodeGroup}, Rule::Chain, {S::FunctionDictionary}, {}},
    {{eOmxClass_FunctionOutParam, eOmxClass_FunctionInParam}, Rule::WalkDescription, {}, {eOmxClass_BaseFunctionNode}},
};

// The row of each class id, found once.
const TargetRow* rowOf(DbObjectClass cls) {
    // Built on the first call and kept. The entries point into kTargetRows, which lives as long as
    // the program. Building indexes the array without a bounds check, so each class id in the
    // table has to stay below 1024.
    static const std::array<const TargetRow*, 1024> byClass = [] {
        std::array<const TargetRow*, 1024> table{};
        for (const TargetRow& row : kTargetRows)
            for (DbObjectClass c : row.classes)
                if (c) table[c] = &row;
        return table;
    }();
    // Ids past the table and ids without a row both answer null, which findPasteTarget treats as
    // nowhere to paste.
    return cls < byClass.size() ? byClass[cls] : nullptr;
}

// Asks the manager afresh on each call, so the answer follows the current selection; an unset
// start comes back empty.
ODBObjectPtr startObject(DbManager& m, Start s) {
    switch (s) {
    case S::Layer: return m.getCurrentDiagLayer();
    case S::Container: return m.getCurrentDiagLayerContainer();
    case S::MultipleEcuJobSpec: return m.getCurrentMultipleEcuJobSpec();
    case S::Root: return m.getDatabaseRoot();
    case S::VehicleInfoSpec: return m.getCurrentVehicleInfoSpec();
    case S::Flash: return m.getCurrentFlash();
    case S::EcuConfig: return m.getCurrentEcuConfig();
    case S::FunctionDictionary: return m.getCurrentFunctionDictionary();
    case S::ComparamSubset: return m.getCurrentComparamSubset();
    case S::ComparamSpec: return m.getCurrentComparamSpec();
    case S::None: break;
    }
    return {};
}

// The nearest level wins, and the order of the classes matters only within one level. With
// {EcuMem, Flash}, an ECU-MEM met on the way up is the answer even though a Flash lies above it.
// The test is isA, not equality of class ids as in isOneOf. A null start gives an empty pointer.
ODBObjectPtr walkUp(ODBObject* start, const std::array<DbObjectClass, 2>& classes) {
    for (ODBObject* o = start; o; o = o->getParent())
        for (DbObjectClass c : classes)
            if (c && o->isA(c)) return ODBObjectPtr(o);
    return {};
}

ODBObjectPtr currentElement(DbManager& m) { return ODBObjectPtr(m.getCurrentElement(), false); }

// Compares exact ids, so an object of a derived class does not match the id of its base.
bool isOneOf(DbObjectClass cls, std::initializer_list<DbObjectClass> classes) {
    for (DbObjectClass c : classes)
        if (c == cls) return true;
    return false;
}

// Looks the member up by name in the object's class description. An empty object, or a class
// without that member, gives an empty pointer, so a misspelt name shows up only as a missing
// target.
ODBObjectPtr child(const ODBObjectPtr& o, const char* member) {
    const orvadb::MemberMeta* m = o ? o->getClassMeta()->member(member) : nullptr;
    return m ? ODBObjectPtr(orvadb::getChildObject(o.get(), m)) : ODBObjectPtr();
}

// The first comparam subset that a prot stack refers to (and that resolves).
ODBObjectPtr firstSubsetOf(ODBObject* protStack) {
    // References are tried in their stored order, and those whose target does not resolve are
    // passed over.
    OmxProtStackPtr stack(protStack);
    if (!stack) return {};
    for (uint32_t i = 0, n = stack->getComparamSubsetRefsCount(); i < n; ++i)
        if (OmxComparamSubsetPtr subset = stack->getComparamSubsetRefsTarget(i)) return subset;
    return {};
}

// The first start that is set decides, in the order layer, job spec, ECU config, comparam subset,
// last pasted object. A layer without a dictionary therefore ends the search with an empty answer
// instead of falling through to the job spec.
ODBObjectPtr dataObjectTarget(DbManager& m, DbObjectClass cls) {
    // For these three ids the target is the UnitSpec child of the dictionary or subset; for the
    // other classes of the row it is the dictionary or subset itself.
    const bool unit = isOneOf(cls, {18, 41, 42});
    // The dictionary of the first set start; a start without one answers null.
    auto ofDictionary = [unit](const ODBObjectPtr& dictionary) {
        return unit ? child(dictionary, "UnitSpec") : dictionary;
    };
    if (ODBObjectPtr layer = m.getCurrentDiagLayer()) return ofDictionary(child(layer, "DiagDataDictionarySpec"));
    if (ODBObjectPtr jobSpec = m.getCurrentMultipleEcuJobSpec()) return ofDictionary(child(jobSpec, "DiagDataDictionarySpec"));
    if (ODBObjectPtr config = m.getCurrentEcuConfig()) return ofDictionary(child(config, "ConfigDataDictionarySpec"));
    // From here on only comparam subsets are left as targets, and they take just the unit classes
    // and DataObjectProp. A Table, for example, gets no target without a layer, job spec or ECU
    // config.
    if (!unit && cls != eOmxClass_DataObjectProp) return {};
    auto ofSubset = [unit](const ODBObjectPtr& subset) { return unit ? child(subset, "UnitSpec") : subset; };
    if (ODBObjectPtr subset = m.getCurrentComparamSubset()) return ofSubset(subset);
    // With no current subset, the object pasted just before may lead to one, as when a prot stack
    // or comparam spec is followed by its data objects.
    ODBObject* last = m.lastPastedObject.get();
    // A prot stack whose references all fail to resolve ends in the empty answer; the comparam
    // spec branch is not tried for it.
    if (last && last->isA(eOmxClass_ProtStack)) {
        if (ODBObjectPtr subset = firstSubsetOf(last)) return ofSubset(subset);
    } else if (OmxComparamSpecPtr comparamSpec{last}) {
        // Stacks are searched in order until one yields a subset that resolves.
        for (uint32_t i = 0, n = comparamSpec->getProtStacksCount(); i < n; ++i)
            if (ODBObjectPtr subset = firstSubsetOf(comparamSpec->getProtStacks(i).object())) return ofSubset(subset);
    }
    return {};
}

// Climbs the items of the tree, not the parents of the database object, so the result depends on
// where the caret stands.
ODBObjectPtr navigatorEcuMem(DbManager& m) {
    CChildFrame* frame = m.getNavigatorFrame();
    ItemTreeOps* tree = frame ? frame->getItemTree() : nullptr;
    if (!tree || !tree->hasWindow()) return {};
    for (HTREEITEM item = tree->getCaretItem(); item; item = tree->getParentItem(item)) {
        CItemInfo* info = tree->getItemInfo(item);
        // An item without info stops the search, whereas an item whose info has no object is
        // merely passed over.
        if (!info) return {};
        ODBObject* o = info->getObject();
        if (o && o->getClassId() == eOmxClass_EcuMem) return ODBObjectPtr(o);
    }
    return {};
}

}  // namespace

// An empty answer means that the class cannot be pasted in the present context. The database is
// checked before any rule runs.
ODBObjectPtr findPasteTarget(DbManager& m, DbObjectClass cls) {
    const TargetRow* row = rowOf(cls);
    if (!row || !m.getDatabase()) return {};
    switch (row->rule) {
    case Rule::Chain:
        for (Start s : row->starts)
            if (ODBObjectPtr o = startObject(m, s)) return o;
        return {};
    case Rule::WalkDescription: return walkUp(m.getDescriptionObject().get(), row->walk);
    // The temporary pointer lives until the return expression is finished, so the raw pointer
    // stays valid during the walk.
    case Rule::WalkElement: return walkUp(currentElement(m).get(), row->walk);
    case Rule::Param: {
        ODBObjectPtr element = currentElement(m);
        // Only an exact match of the class id counts; the parents of the element are not searched.
        return element && isOneOf(element->getClassId(), {6, 55, 56, 57, 67, 85}) ? element : ODBObjectPtr();
    }
    case Rule::DataObject: return dataObjectTarget(m, cls);
    // Narrower than the DataObject rule: neither an ECU config nor a comparam subset is
    // considered. A set layer again settles the answer, even when it has no dictionary.
    case Rule::EnvData:
        if (ODBObjectPtr layer = m.getCurrentDiagLayer()) return child(layer, "DiagDataDictionarySpec");
        if (ODBObjectPtr jobSpec = m.getCurrentMultipleEcuJobSpec()) return child(jobSpec, "DiagDataDictionarySpec");
        return {};
    case Rule::ComparamRef: {
        ODBObjectPtr layer = m.getCurrentDiagLayer();
        // A layer of another kind does not end the rule; the search then goes on from the
        // description object to the nearest service or comparam ref.
        if (layer && isOneOf(layer->getClassId(), {45, 48, 47, 49})) return layer;
        return walkUp(m.getDescriptionObject().get(), row->walk);
    }
    case Rule::CurrentElement: return currentElement(m);
    case Rule::NavigatorEcuMem: return navigatorEcuMem(m);
    case Rule::DiagVariables: {
        ODBObjectPtr layer = m.getCurrentDiagLayer();
        // Not the same set as for ComparamRef: 46 stands here where that rule has 45, so the two
        // lists cannot be shared.
        if (!layer || !isOneOf(layer->getClassId(), {46, 48, 47, 49})) return {};
        return child(layer, "DiagVariables");
    }
    }
    return {};
}
