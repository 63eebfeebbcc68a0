// The Data Navigator's fill by location: the category sets, the layer builder with its
// inherited and referenced elements, and the plain object-node insertion.
#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "hub/ItemInfo.h"
#include "navigators/ItemTree.h"
#include "navigators/NodeKinds.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/omx.h"
#include "platform/pavlet/redrawstopper.h"

namespace {

// The DOP kinds of a data dictionary, in the order of the fill.
const char* const kDopKinds[] = {"DTC-DOPS", "ENV-DATA-DESCS", "DATA-OBJECT-PROPS", "STRUCTURES", "STATIC-FIELDS",
                                 "DYNAMIC-LENGTH-FIELDS", "DYNAMIC-ENDMARKER-FIELDS", "END-OF-PDU-FIELDS", "MUXS",
                                 "ENV-DATAS"};

// The result holds bare pointers and no references, so the source vector has to stay alive for as
// long as the result is used.
std::vector<ODBObject*> raw(const std::vector<ODBObjectPtr>& v) {
    std::vector<ODBObject*> out;
    out.reserve(v.size());
    for (const ODBObjectPtr& p : v) out.push_back(p.get());
    return out;
}

// Unit groups of an owner's UNIT-SPEC: they are not inherited, so only the layer's own are listed.
std::vector<ODBObject*> unitGroupsOf(ODBObject* owner) {
    // An owner without a UNIT-SPEC yields an empty list, so callers can loop over the result
    // without a check.
    ODBObject* units = childOfClass(owner, eOmxClass_UnitSpec);
    return units ? childrenOfClass(units, eOmxClass_UnitGroup) : std::vector<ODBObject*>();
}

}  // namespace

// Rebuilds the whole tree in a fixed order: clear, category nodes, then the elements below them
// through the builder for the location's class. A null location leaves just the categories.
// Without a window nothing is touched, and hideInherited keeps its value when the document is not
// a CKelEdiXDoc.
void CItemTree::fillTree(ODBObject* location) {
    if (!GetSafeHwnd()) return;
    // Holds a reference for the whole fill, since the calls below work on the bare pointer.
    ODBObjectPtr keep(location);
    clearTree(true);
    // Which inherited elements get a node is the document's choice ("Hide inherited data").
    if (auto* doc = dynamic_cast<CKelEdiXDoc*>(GetDocument())) hideInherited = doc->m_hideInherited;
    DbManager* manager = getDbManager();
    // Paired with the call after the builders. There is no return between the two, and a new one
    // would leave the manager in the state set here.
    if (manager) manager->suspendNotifications(false);
    // Has to run before the builders: an element whose parent node is not found is deleted instead
    // of inserted.
    fillForLocation(location);
    if (location) {
        if (location->isA(eOmxClass_DiagLayer)) fillDiagLayer(location);
        else if (location->isA(eOmxClass_ComparamSpec)) fillComparamSpec(location);
        else if (location->isA(eOmxClass_ComparamSubset)) fillComparamSubset(location);
        else if (location->isA(eOmxClass_VehicleInfoSpec)) fillVehicleInfoSpec(location);
        else if (location->isA(eOmxClass_Flash)) fillFlash(location);
        else if (location->isA(eOmxClass_Catalog)) fillPdx(location);
        else if (location->isA(eOmxClass_MultipleEcuJobSpec)) fillMultipleEcuJobSpec(location);
        else if (location->isA(eOmxClass_EcuConfig)) fillEcuConfig(location);
        else if (location->isA(eOmxClass_FunctionDictionary)) fillFunctionDictionary(location);
    }
    if (manager) {
        manager->suspendNotifications(true);
        manager->setItemTreePath(CString());
    }
    restoreTreeState();
    // A fill that produced no element nodes leaves the flag set, so the state taken from the last
    // frame still counts as not yet shown.
    if (!objectToItem.empty()) tookStateOfLastFrame = false;
}

// Picks the category set from the record selected in the location tree, not from the argument,
// which just reaches insertLayerCategories. Without a frame, a location tree or a selected record
// no category is inserted.
void CItemTree::fillForLocation(ODBObject* location) {
    CChildFrame* frame = parentFrame ? parentFrame : (getDbManager() ? getDbManager()->getNavigatorFrame() : nullptr);
    LocationTreeOps* locations = frame ? frame->getLocationTree() : nullptr;
    CItemInfo* record = locations ? locations->getSelectedRecord() : nullptr;
    if (!record) return;
    auto insert = [&](std::initializer_list<int> kinds) {
        for (int k : kinds) insertCategoryNode(k);
    };
    // The category sets of each location, the same for its node and for its group.
    using namespace navkind;
    const std::initializer_list<int> comparamSpec{ProtStacks}, vehicleInfoSpec{InfoComponents, VehicleInformations},
        flash{AdditionalAudiences, EcuMems, EcuMemConnectors},
        multipleEcuJobSpec{AdditionalAudiences, FunctClasses, DataDictionarySpec, MultipleEcuJobs, ImportRefs},
        catalog{Ablocks}, comparamSubset{Comparams, ComplexComparams, DataObjectProps, UnitSpec},
        ecuConfig{AdditionalAudiences, ConfigDatas, DataDictionarySpec}, functionDictionary{AdditionalAudiences, FunctionNodes};
    // Stays false for a group node: its categories are shown in a disabled tree. An object node
    // sets it to true.
    bool enable = false;
    if (record->kind == 1) {
        ODBObject* o = record->object;
        if (!o) return;
        // The layer classes are matched below as a range from eOmxClass_Protocol to
        // eOmxClass_EcuVariant, so that test depends on the order of the class values.
        const DbObjectClass c = navClassOf(o);
        enable = true;
        if (c == eOmxClass_ComparamSpec) insert(comparamSpec);
        else if (c == eOmxClass_VehicleInfoSpec) insert(vehicleInfoSpec);
        else if (c >= eOmxClass_Protocol && c <= eOmxClass_EcuVariant) insertLayerCategories(location);
        else if (c == eOmxClass_Flash) insert(flash);
        else if (c == eOmxClass_MultipleEcuJobSpec) insert(multipleEcuJobSpec);
        else if (c == eOmxClass_Catalog) insert(catalog);
        else if (c == eOmxClass_ComparamSubset) insert(comparamSubset);
        else if (c == eOmxClass_EcuConfig) insert(ecuConfig);
        else if (c == eOmxClass_FunctionDictionary) insert(functionDictionary);
        else return;
    } else {
        switch (record->kind) {
        case Pdx: insert(catalog); break;
        case MultipleEcuJobSpecs: insert(multipleEcuJobSpec); break;
        case Flash: insert(flash); break;
        case ComparamSpecs: insert(comparamSpec); break;
        case ComparamSubsets: insert(comparamSubset); break;
        case VehicleInfoSpecs: insert(vehicleInfoSpec); break;
        case SharedData: case Protocols: case FunctionalGroups: case BaseVariants: case EcuVariants:
            insertLayerCategories(location);
            break;
        case EcuConfigs: insert(ecuConfig); break;
        case FunctionDictionaries: insert(functionDictionary); break;
        default: return;
        }
    }
    // Not reached for a class or kind without a category set; the window then keeps its enabled
    // state. A later endFill enables the tree whatever was set here.
    EnableWindow(enable);
}

// Inserts the categories that apply to the layer's class, in display order. A null layer, possible
// for a group, counts as class 0 and gets the common set: for example ComparamRefs, DiagVariables
// and ParentRefs, but no variant patterns, DynDefinedSpec or SubComponents.
void CItemTree::insertLayerCategories(ODBObject* layer) {
    const DbObjectClass c = layer ? navClassOf(layer) : 0;
    insertCategoryNode(navkind::FunctClasses);
    insertCategoryNode(navkind::DataDictionarySpec);
    insertCategoryNode(navkind::DiagComms);
    if (c != eOmxClass_EcuSharedData) insertCategoryNode(navkind::ComparamRefs);
    if (c != eOmxClass_Protocol) {
        insertCategoryNode(navkind::DiagVariables);
        insertCategoryNode(navkind::VariableGroups);
        if (c == eOmxClass_BaseVariant) insertCategoryNode(navkind::BaseVariantPatterns);
        if (c == eOmxClass_EcuVariant) insertCategoryNode(navkind::EcuVariantPatterns);
        // Shared data ends here, with ImportRefs but without ParentRefs; fillDiagLayer likewise
        // inserts no parent references for it.
        if (c == eOmxClass_EcuSharedData) {
            insertCategoryNode(navkind::ImportRefs);
            return;
        }
    }
    insertCategoryNode(navkind::ParentRefs);
    if (c == eOmxClass_BaseVariant || c == eOmxClass_EcuVariant) {
        insertCategoryNode(navkind::DynDefinedSpec);
        insertCategoryNode(navkind::SubComponents);
    }
    insertCategoryNode(navkind::ImportRefs);
}

// Takes ownership of the record: it is deleted when no parent node is found, so a caller must not
// use it after a null result.
HTREEITEM CItemTree::insertObjectNode(CItemInfo* node, ODBObject*) {
    HTREEITEM parent = parentItemForObject(node);
    if (!parent) {
        delete node;
        return nullptr;
    }
    CString text;
    formatNodeText(text, node->object);
    HTREEITEM item = insertItem(node, parent, TVI_SORT, text, getIconImageIndex(201));
    // One entry per element: inserting the same element again makes the map point to the newer
    // node.
    objectToItem[node->object] = item;
    return item;
}

HTREEITEM CItemTree::insertSortedObjectNode(CItemInfo* node, ODBObject* location) {
    node->flags |= CItemInfo::kNew;
    return insertObjectNode(node, location);
}

// Inserts an element as seen from the given layer, whose state for it decides on visibility, icon,
// wizard flag and owner suffix. forceShow skips the state lookup and with it the hiding. The
// record is owned here and deleted on every null return, as in insertObjectNode.
HTREEITEM CItemTree::insertLayerElement(CItemInfo* node, ODBObject* layer, int iconId, bool forceShow) {
    ODBObject* element = node->object;
    HTREEITEM parent = parentItemForObject(node);
    CString text;
    formatNodeText(text, element);
    CString suffix;
    int icon = 0;
    const DbObjectClass cls = element ? navClassOf(element) : 0;
    if (!layer) {
        icon = 0;
    } else if (!element->isA(eOmxClass_LayerElement) || forceShow) {
        if (cls == eOmxClass_DiagService || cls == eOmxClass_SingleEcuJob) suffix = navOwnerSuffix(element);
    } else {
        // The fills store the states of a whole kind beforehand; an element they did not store,
        // such as a unit group, is looked up singly.
        auto cached = m_stateCache.find(element);
        const int state = cached != m_stateCache.end() ? cached->second : orvadb::getLayerState(element, layer);
        node->state = static_cast<uint32_t>(state);
        // With hideInherited set, states 2 and 4 get no node; state 6 never gets one. State 4
        // without the flag goes on: no wizard flag, and the owner's suffix after its text.
        if (((state == 2 || state == 4) && hideInherited) || state == 6) {
            delete node;
            return nullptr;
        }
        if (state == 1 || state == 3) node->flags |= CItemInfo::kWizard;
        else node->flags &= ~CItemInfo::kWizard;
        icon = navStateIcon(state);
        if (state != 1) suffix = navOwnerSuffix(element);
    }
    // A caller's icon wins over the state icon. If both are 0, the image comes from the element's
    // class.
    if (iconId) icon = iconId;
    const int image = icon ? getIconImageIndex(icon) : classImageIndex(cls);
    if (!parent) {
        delete node;
        return nullptr;
    }
    HTREEITEM item = insertItem(node, parent, TVI_SORT, text + suffix, image);
    objectToItem[element] = item;
    return item;
}

void CItemTree::endFill(HTREEITEM toSelect) {
    if (toSelect) {
        selectAsCaret(toSelect);
        CItemInfo* info = getItemInfo(toSelect);
        // selectAsCaret moves the selection in the tree; this call tells the manager, which a
        // reload must not do.
        if (info && info->object && getDbManager() && !m_reloading) getDbManager()->selectElement(info->object, true);
    }
    EnableWindow(TRUE);
}

// Creates one record per element and hands it to the inserter, which owns it from then on. The
// inserter may return null for a hidden element, and matchRememberedPath is then called with a
// null item.
void CItemTree::insertEach(const std::vector<ODBObject*>& elements, HTREEITEM& toSelect,
                           const std::function<HTREEITEM(CItemInfo*)>& inserter) {
    for (ODBObject* e : elements) {
        if (!e) continue;
        auto* node = new CItemInfo(e);
        node->flags |= CItemInfo::kNew;
        HTREEITEM item = inserter(node);
        matchRememberedPath(e, toSelect, item);
    }
}

// Fills tables, data objects and units. It selects and enables through its own endFill, so it
// works alone as well as from fillDiagLayer.
void CItemTree::refillLayerItems(ODBObject* layer) {
    if (!layer) return;
    ODBObjectPtr keep(layer);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    auto asLayer = [&](CItemInfo* n) { return insertLayerElement(n, layer, 0, false); };
    auto withStates = [&](const char* kind) {
        std::vector<std::pair<ODBObjectPtr, int>> states = orvadb::getAvailableElementStates(layer, kind);
        std::vector<ODBObject*> elements;
        for (auto& s : states) {
            m_stateCache[s.first.get()] = s.second;
            // Elements classed as exactly eOmxClass_Dop get no node here, though their state is
            // cached.
            if (navClassOf(s.first.get()) != eOmxClass_Dop) elements.push_back(s.first.get());
        }
        insertEach(elements, toSelect, asLayer);
        // Cleared while states still holds the elements, so no key outlives its element and the
        // next kind starts empty.
        m_stateCache.clear();
    };
    withStates("TABLES");
    for (const char* kind : kDopKinds) withStates(kind);
    insertEach(unitGroupsOf(childOfClass(layer, eOmxClass_DiagDataDictionarySpec)), toSelect, asLayer);
    withStates("UNITS");
    withStates("PHYSICAL-DIMENSIONS");
    endFill(toSelect);
    EndWaitCursor();
}

// Adds the remaining kinds after refillLayerItems. Kinds are left out by layer class to match the
// categories from insertLayerCategories: a protocol gets no variables, shared data no parent or
// comparam references.
void CItemTree::fillDiagLayer(ODBObject* layer) {
    if (!layer) return;
    ODBObjectPtr keep(layer);
    RedrawStopper stop(this, false);
    BeginWaitCursor();
    refillLayerItems(layer);
    // Separate from the selection in refillLayerItems: if nothing matches here, endFill leaves the
    // node selected there alone.
    HTREEITEM toSelect = nullptr;
    auto asLayer = [&](CItemInfo* n) { return insertLayerElement(n, layer, 0, false); };
    auto kindFill = [&](const char* kind) {
        std::vector<std::pair<ODBObjectPtr, int>> states = orvadb::getAvailableElementStates(layer, kind);
        std::vector<ODBObject*> elements;
        for (auto& s : states) {
            m_stateCache[s.first.get()] = s.second;
            elements.push_back(s.first.get());
        }
        insertEach(elements, toSelect, asLayer);
        m_stateCache.clear();
    };
    for (const char* kind : {"DIAG-COMMS", "REQUESTS", "POS-RESPONSES", "NEG-RESPONSES", "GLOBAL-NEG-RESPONSES",
                             "STATE-CHARTS", "LIBRARYS", "SUB-COMPONENTS", "ADDITIONAL-AUDIENCES", "FUNCT-CLASSS"})
        kindFill(kind);
    const DbObjectClass c = navClassOf(layer);
    const bool hierarchy = c == eOmxClass_Protocol || c == eOmxClass_BaseVariant || c == eOmxClass_FunctionalGroup || c == eOmxClass_EcuVariant;
    if (hierarchy) insertEach(childrenOfClass(layer, eOmxClass_ParentRef), toSelect, asLayer);
    if (c != eOmxClass_Protocol) kindFill("VARIABLE-GROUPS");
    if (c != eOmxClass_Protocol) {
        kindFill("DIAG-VARIABLES");
        ODBObject* variables = childOfClass(layer, eOmxClass_DiagVariables);
        if (c != eOmxClass_EcuSharedData && variables) {
            auto* holder = static_cast<OmxDiagVariables*>(variables);
            std::vector<ODBObjectPtr> targets;
            for (uint32_t i = 0; i < holder->getDiagVariableRefsCount(); ++i)
                if (ODBObjectPtr t = holder->getDiagVariableRefsTarget(i)) targets.push_back(t);
            // Referenced variables are forced in with icon 207, so they appear even when inherited
            // data is hidden. The targets vector keeps them referenced during the loop.
            insertEach(raw(targets), toSelect, [&](CItemInfo* n) {
                n->treatAsDefined = true;
                return insertLayerElement(n, layer, 207, true);
            });
        }
    }
    // The temporary vector of layers lives until this statement ends, which covers the whole loop
    // over the bare pointers.
    insertEach(raw(orvadb::getImportLayers(layer)), toSelect, [&](CItemInfo* n) {
        n->treatAsDefined = true;
        return insertLayerElement(n, layer, 207, true);
    });
    if (hierarchy) kindFill("COMPARAM-REFS");
    endFill(toSelect);
    EndWaitCursor();
}

void CItemTree::refillDataDictionaryNode(ODBObject*) { insertCategoryNode(navkind::UnitSpec); }
