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

enum class Rule : uint8_t {
    Chain,             // the first set start of the list is the answer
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

struct TargetRow {
    std::array<DbObjectClass, 13> classes;   // 0 ends the list
    Rule rule;
    std::array<Start, 5> starts;            // Chain
    std::array<DbObjectClass, 2> walk;      // the walks' classes, tested in order at each level
};

using S = Start;
const TargetRow kTargetRows[] = {
    {{6, 14, 15, 55, 56, 57, 333, 334, 335}, Rule::Chain, {S::Layer, S::Container}, {}},
    {{8}, Rule::Chain, {S::Layer, S::MultipleEcuJobSpec}, {}},
    {{12, 23, 34, 50, 167, 196, 331, 362, 380}, Rule::Chain, {S::Root}, {}},
    {{16}, Rule::Param, {}, {}},
    {{18, 41, 42, 44, 21, 59, 61, 62, 63, 64, 66, 67, 160}, Rule::DataObject, {}, {}},
    {{85}, Rule::EnvData, {}, {}},
    {{35}, Rule::ComparamRef, {}, {14, 35}},
    {{36, 53}, Rule::Chain, {S::VehicleInfoSpec}, {}},
    {{37, 39, 40, 173}, Rule::WalkDescription, {}, {36}},
    {{38}, Rule::WalkDescription, {}, {37}},
    {{206}, Rule::WalkDescription, {}, {39, 40}},
    {{45, 46, 47, 48, 49}, Rule::WalkDescription, {}, {23}},
    {{52, 100, 161}, Rule::CurrentElement, {}, {}},
    {{105, 107, 108}, Rule::WalkDescription, {}, {187, 15}},
    {{109, 124}, Rule::Chain, {S::Flash}, {}},
    {{111, 112, 113}, Rule::NavigatorEcuMem, {}, {}},
    {{127}, Rule::WalkElement, {}, {109, 50}},
    {{128, 130}, Rule::WalkDescription, {}, {111}},
    {{136, 142}, Rule::WalkDescription, {}, {112}},
    {{148}, Rule::WalkDescription, {}, {127}},
    {{151, 152}, Rule::WalkDescription, {}, {124}},
    {{164}, Rule::DiagVariables, {}, {}},
    {{165}, Rule::Chain, {S::Layer}, {}},
    {{168}, Rule::WalkDescription, {}, {164}},
    {{187}, Rule::Chain, {S::MultipleEcuJobSpec}, {}},
    {{197}, Rule::WalkDescription, {}, {196}},
    {{322}, Rule::Chain, {S::Layer, S::FunctionDictionary, S::EcuConfig, S::Flash, S::MultipleEcuJobSpec}, {}},
    {{324, 325, 332}, Rule::Chain, {S::ComparamSubset}, {}},
    {{328}, Rule::Chain, {S::ComparamSpec}, {}},
    {{343, 344}, Rule::WalkDescription, {}, {333}},
    {{364}, Rule::Chain, {S::EcuConfig}, {}},
    {{366}, Rule::WalkDescription, {}, {364}},
    {{382, 383}, Rule::Chain, {S::FunctionDictionary}, {}},
    {{384, 385}, Rule::WalkDescription, {}, {381}},
};

// The row of each class id, found once.
const TargetRow* rowOf(DbObjectClass cls) {
    static const std::array<const TargetRow*, 1024> byClass = [] {
        std::array<const TargetRow*, 1024> table{};
        for (const TargetRow& row : kTargetRows)
            for (DbObjectClass c : row.classes)
                if (c) table[c] = &row;
        return table;
    }();
    return cls < byClass.size() ? byClass[cls] : nullptr;
}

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

ODBObjectPtr walkUp(ODBObject* start, const std::array<DbObjectClass, 2>& classes) {
    for (ODBObject* o = start; o; o = o->getParent())
        for (DbObjectClass c : classes)
            if (c && o->isA(c)) return ODBObjectPtr(o);
    return {};
}

ODBObjectPtr currentElement(DbManager& m) { return ODBObjectPtr(m.getCurrentElement(), false); }

bool isOneOf(DbObjectClass cls, std::initializer_list<DbObjectClass> classes) {
    for (DbObjectClass c : classes)
        if (c == cls) return true;
    return false;
}

ODBObjectPtr child(const ODBObjectPtr& o, const char* member) {
    const orvadb::MemberMeta* m = o ? o->getClassMeta()->member(member) : nullptr;
    return m ? ODBObjectPtr(orvadb::getChildObject(o.get(), m)) : ODBObjectPtr();
}

// The first comparam subset that a prot stack refers to (and that resolves).
ODBObjectPtr firstSubsetOf(ODBObject* protStack) {
    OmxProtStackPtr stack(protStack);
    if (!stack) return {};
    for (uint32_t i = 0, n = stack->getComparamSubsetRefsCount(); i < n; ++i)
        if (OmxComparamSubsetPtr subset = stack->getComparamSubsetRefsTarget(i)) return subset;
    return {};
}

ODBObjectPtr dataObjectTarget(DbManager& m, DbObjectClass cls) {
    const bool unit = isOneOf(cls, {18, 41, 42});
    // The dictionary of the first set start; a start without one answers null.
    auto ofDictionary = [unit](const ODBObjectPtr& dictionary) {
        return unit ? child(dictionary, "UnitSpec") : dictionary;
    };
    if (ODBObjectPtr layer = m.getCurrentDiagLayer()) return ofDictionary(child(layer, "DiagDataDictionarySpec"));
    if (ODBObjectPtr jobSpec = m.getCurrentMultipleEcuJobSpec()) return ofDictionary(child(jobSpec, "DiagDataDictionarySpec"));
    if (ODBObjectPtr config = m.getCurrentEcuConfig()) return ofDictionary(child(config, "ConfigDataDictionarySpec"));
    if (!unit && cls != 44) return {};
    auto ofSubset = [unit](const ODBObjectPtr& subset) { return unit ? child(subset, "UnitSpec") : subset; };
    if (ODBObjectPtr subset = m.getCurrentComparamSubset()) return ofSubset(subset);
    ODBObject* last = m.lastPastedObject.get();
    if (last && last->isA(eOmxClass_ProtStack)) {
        if (ODBObjectPtr subset = firstSubsetOf(last)) return ofSubset(subset);
    } else if (OmxComparamSpecPtr comparamSpec{last}) {
        for (uint32_t i = 0, n = comparamSpec->getProtStacksCount(); i < n; ++i)
            if (ODBObjectPtr subset = firstSubsetOf(comparamSpec->getProtStacks(i).object())) return ofSubset(subset);
    }
    return {};
}

ODBObjectPtr navigatorEcuMem(DbManager& m) {
    CChildFrame* frame = m.getNavigatorFrame();
    ItemTreeOps* tree = frame ? frame->getItemTree() : nullptr;
    if (!tree || !tree->hasWindow()) return {};
    for (HTREEITEM item = tree->getCaretItem(); item; item = tree->getParentItem(item)) {
        CItemInfo* info = tree->getItemInfo(item);
        if (!info) return {};
        ODBObject* o = info->getObject();
        if (o && o->getClassId() == eOmxClass_EcuMem) return ODBObjectPtr(o);
    }
    return {};
}

}  // namespace

ODBObjectPtr findPasteTarget(DbManager& m, DbObjectClass cls) {
    const TargetRow* row = rowOf(cls);
    if (!row || !m.getDatabase()) return {};
    switch (row->rule) {
    case Rule::Chain:
        for (Start s : row->starts)
            if (ODBObjectPtr o = startObject(m, s)) return o;
        return {};
    case Rule::WalkDescription: return walkUp(m.getDescriptionObject().get(), row->walk);
    case Rule::WalkElement: return walkUp(currentElement(m).get(), row->walk);
    case Rule::Param: {
        ODBObjectPtr element = currentElement(m);
        return element && isOneOf(element->getClassId(), {6, 55, 56, 57, 67, 85}) ? element : ODBObjectPtr();
    }
    case Rule::DataObject: return dataObjectTarget(m, cls);
    case Rule::EnvData:
        if (ODBObjectPtr layer = m.getCurrentDiagLayer()) return child(layer, "DiagDataDictionarySpec");
        if (ODBObjectPtr jobSpec = m.getCurrentMultipleEcuJobSpec()) return child(jobSpec, "DiagDataDictionarySpec");
        return {};
    case Rule::ComparamRef: {
        ODBObjectPtr layer = m.getCurrentDiagLayer();
        if (layer && isOneOf(layer->getClassId(), {45, 48, 47, 49})) return layer;
        return walkUp(m.getDescriptionObject().get(), row->walk);
    }
    case Rule::CurrentElement: return currentElement(m);
    case Rule::NavigatorEcuMem: return navigatorEcuMem(m);
    case Rule::DiagVariables: {
        ODBObjectPtr layer = m.getCurrentDiagLayer();
        if (!layer || !isOneOf(layer->getClassId(), {46, 48, 47, 49})) return {};
        return child(layer, "DiagVariables");
    }
    }
    return {};
}
