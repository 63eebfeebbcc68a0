// The Data Navigator's builders of the other locations (flash, ECU configuration, vehicle
// information, comparam spec and subset, PDX catalog, multiple-ECU-job spec, function
// dictionary) and the nodes of elements the database reports as new.
#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "hub/ItemInfo.h"
#include "navigators/ItemTree.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/omx.h"

namespace {

std::vector<ODBObject*> dictionaryContent(ODBObject* dictionary) {
    std::vector<ODBObject*> out;
    if (!dictionary) return out;
    // Data objects of every DOP kind (class 60 has no node), then the tables.
    for (DbObjectClass c : {DbObjectClass(21), DbObjectClass(61), DbObjectClass(44), DbObjectClass(67),
                            DbObjectClass(62), DbObjectClass(64), DbObjectClass(63), DbObjectClass(66),
                            DbObjectClass(59), DbObjectClass(85)})
        for (ODBObject* e : childrenOfClass(dictionary, c))
            if (navClassOf(e) == c) out.push_back(e);
    for (ODBObject* e : childrenOfClass(dictionary, 160)) out.push_back(e);
    return out;
}

std::vector<ODBObject*> unitsOf(ODBObject* owner) {
    std::vector<ODBObject*> out;
    ODBObject* spec = childOfClass(owner, 51);
    for (DbObjectClass c : {DbObjectClass(42), DbObjectClass(18), DbObjectClass(41)})
        for (ODBObject* e : childrenOfClass(spec, c)) out.push_back(e);
    return out;
}

}  // namespace

void CItemTree::insertIntoFolders(const std::vector<ODBObject*>& elements, HTREEITEM& toSelect, bool setNew) {
    HTREEITEM folder = nullptr;
    for (ODBObject* e : elements) {
        if (!e) continue;
        auto* node = new CItemInfo(e);
        if (setNew) node->flags |= CItemInfo::kNew;
        if (!folder) folder = parentItemForObject(node);
        if (!folder || folder == TVI_ROOT) {
            folder = nullptr;
            delete node;
            continue;
        }
        CString text;
        formatNodeText(text, e);
        HTREEITEM item = insertItem(node, folder, TVI_SORT, text, getIconImageIndex(201));
        objectToItem[e] = item;
        matchRememberedPath(e, toSelect, item);
    }
}

// ---------------------------------------------------------------- flash

void CItemTree::fillFlash(ODBObject* flash) {
    ODBObjectPtr keep(flash);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    auto asFlash = [&](CItemInfo* n) { return insertFlashElement(n, flash); };
    insertEach(childrenOfClass(flash, 322), toSelect, asFlash);
    for (ODBObject* mem : childrenOfClass(flash, 109)) {
        insertEach({mem}, toSelect, asFlash);
        fillEcuMem(mem);
    }
    insertEach(childrenOfClass(flash, 124), toSelect, asFlash);
    endFill(toSelect);
    EndWaitCursor();
}

HTREEITEM CItemTree::insertFlashElement(CItemInfo* node, ODBObject*) {
    HTREEITEM item = insertSortedObjectNode(node, nullptr);
    if (!item) return nullptr;
    const DbObjectClass cls = navClassOf(node->object);
    if (cls == 109) insertEcuMemFolders(item, node->object);
    if (cls == 127) {
        node->flags &= ~CItemInfo::kNew;
        if (CItemInfo* folder = getItemInfo(getParentItem(item))) folder->flags &= ~CItemInfo::kNew;
    }
    return item;
}

void CItemTree::insertEcuMemFolders(HTREEITEM ecuMemItem, ODBObject* ecuMem) {
    const uint32_t folder = CItemInfo::kCategory | CItemInfo::kNew | CItemInfo::kNotDeletable;
    HTREEITEM mems = insertCategoryItem(273, ecuMemItem, TVI_LAST, false, false, CItemInfo::kCategory, u"Mems", 110,
                                        getIconImageIndex(605));
    insertCategoryItem(274, mems, TVI_LAST, false, false, folder, u"Sessions", 111, -1);
    insertCategoryItem(275, mems, TVI_LAST, false, false, folder, u"DataBlocks", 112, -1);
    insertCategoryItem(276, mems, TVI_LAST, false, false, folder, u"FlashData", 113, -1);
    const bool hasPhysMem = childOfClass(ecuMem, 127) != nullptr;
    insertCategoryItem(272, ecuMemItem, TVI_LAST, false, false,
                       CItemInfo::kCategory | CItemInfo::kNotDeletable | (hasPhysMem ? 0 : CItemInfo::kNew),
                       u"Phys Mem", 127, -1);
}

void CItemTree::fillEcuMem(ODBObject* ecuMem) {
    if (!ecuMem) return;
    HTREEITEM toSelect = nullptr;
    ODBObject* mem = childOfClass(ecuMem, 110);
    for (DbObjectClass c : {DbObjectClass(111), DbObjectClass(112), DbObjectClass(113)})
        insertIntoFolders(childrenOfClass(mem, c), toSelect);
    if (ODBObject* phys = childOfClass(ecuMem, 127)) insertIntoFolders({phys}, toSelect, false);
    endFill(toSelect);
}

// ---------------------------------------------------------------- ECU configuration

void CItemTree::fillEcuConfig(ODBObject* ecuConfig) {
    ODBObjectPtr keep(ecuConfig);
    HTREEITEM toSelect = nullptr;
    auto asConfig = [&](CItemInfo* n) { return insertEcuConfigElement(n, ecuConfig); };
    insertEach(childrenOfClass(ecuConfig, 322), toSelect, asConfig);
    fillConfigDataDictionary(ecuConfig);
    for (ODBObject* data : childrenOfClass(ecuConfig, 364)) {
        insertEach({data}, toSelect, asConfig);
        insertConfigRecords(data);
    }
    endFill(toSelect);
}

void CItemTree::fillConfigDataDictionary(ODBObject* ecuConfig) {
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    if (ODBObject* dictionary = childOfClass(ecuConfig, 363)) {
        auto asConfig = [&](CItemInfo* n) { return insertEcuConfigElement(n, ecuConfig); };
        insertEach(childrenOfClass(dictionary, 44), toSelect, asConfig);
        insertEach(unitsOf(dictionary), toSelect, asConfig);
    }
    endFill(toSelect);
    EndWaitCursor();
}

void CItemTree::insertConfigRecords(ODBObject* configData) {
    if (!configData) return;
    HTREEITEM toSelect = nullptr;
    insertIntoFolders(childrenOfClass(configData, 366), toSelect);
    endFill(toSelect);
}

HTREEITEM CItemTree::insertEcuConfigElement(CItemInfo* node, ODBObject*) {
    HTREEITEM item = insertSortedObjectNode(node, nullptr);
    if (!item) return nullptr;
    if (navClassOf(node->object) == 364)
        insertCategoryItem(337, item, TVI_FIRST, true, true, CItemInfo::kCategory, u"ConfigRecords", 366, -1);
    return item;
}

// ---------------------------------------------------------------- vehicle information

void CItemTree::fillVehicleInfoSpec(ODBObject* spec) {
    ODBObjectPtr keep(spec);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    auto asInfo = [&](CItemInfo* n) { return insertVehicleInfoElement(n, spec); };
    insertEach(childrenOfClass(spec, 53), toSelect, asInfo);
    if (HTREEITEM c = category(296)) GetTreeCtrl().Expand(c, TVE_EXPAND);
    for (ODBObject* info : childrenOfClass(spec, 36)) {
        insertEach({info}, toSelect, asInfo);
        fillVehicleInformation(info);
    }
    if (HTREEITEM c = category(297)) GetTreeCtrl().Expand(c, TVE_EXPAND);
    endFill(toSelect);
    EndWaitCursor();
}

HTREEITEM CItemTree::insertVehicleInfoElement(CItemInfo* node, ODBObject*) {
    HTREEITEM item = insertObjectNode(node, nullptr);
    if (!item) return nullptr;
    if (navClassOf(node->object) == 36) insertVehicleInfoFolders(item, node->object);
    return item;
}

void CItemTree::insertVehicleInfoFolders(HTREEITEM item, ODBObject*) {
    const uint32_t flags = CItemInfo::kCategory;
    insertCategoryItem(277, item, TVI_LAST, true, true, flags, u"Vehicle Connectors", 37, -1);
    insertCategoryItem(278, item, TVI_LAST, true, true, flags, u"Physical Vehicle Links", 39, -1);
    insertCategoryItem(279, item, TVI_LAST, true, true, flags, u"Logical Links", 40, -1);
    insertCategoryItem(280, item, TVI_LAST, true, true, flags, u"ECU Groups", 173, -1);
}

void CItemTree::fillVehicleInformation(ODBObject* info) {
    HTREEITEM toSelect = nullptr;
    for (DbObjectClass c : {DbObjectClass(37), DbObjectClass(39), DbObjectClass(40), DbObjectClass(173)})
        insertIntoFolders(childrenOfClass(info, c), toSelect);
    if (toSelect) selectAsCaret(toSelect);
    EnableWindow(TRUE);
}

// ---------------------------------------------------------------- comparams, PDX, jobs

void CItemTree::fillComparamSpec(ODBObject* spec) {
    ODBObjectPtr keep(spec);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    insertEach(childrenOfClass(spec, 328), toSelect, [&](CItemInfo* n) { return insertObjectNode(n, spec); });
    endFill(toSelect);
    EndWaitCursor();
}

void CItemTree::fillComparamSubset(ODBObject* subset) {
    ODBObjectPtr keep(subset);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    auto plain = [&](CItemInfo* n) { return insertObjectNode(n, subset); };
    insertEach(childrenOfClass(subset, 44), toSelect, plain);
    insertEach(unitsOf(subset), toSelect, plain);
    std::vector<ODBObject*> comparams;
    for (ODBObject* c : childrenOfClass(subset, 324))
        if (c->isA(332) || c->isA(325)) comparams.push_back(c);
    insertEach(comparams, toSelect, plain);
    endFill(toSelect);
    EndWaitCursor();
}

void CItemTree::fillPdx(ODBObject* catalog) {
    ODBObjectPtr keep(catalog);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    std::vector<ODBObject*> blocks = childrenOfClass(catalog, 197);
    insertEach(blocks, toSelect, [&](CItemInfo* n) { return insertSortedObjectNode(n, catalog); });
    if (!blocks.empty() && toSelect) selectAsCaret(toSelect);
    EnableWindow(TRUE);
    EndWaitCursor();
}

void CItemTree::fillMultipleEcuJobSpec(ODBObject* spec) {
    ODBObjectPtr keep(spec);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    auto sorted = [&](CItemInfo* n) { return insertSortedObjectNode(n, spec); };
    insertEach(childrenOfClass(spec, 322), toSelect, sorted);
    insertEach(childrenOfClass(spec, 8), toSelect, sorted);
    if (ODBObject* dictionary = childOfClass(spec, 52)) {
        insertEach(dictionaryContent(dictionary), toSelect, sorted);
        insertEach(unitsOf(dictionary), toSelect, sorted);
    }
    insertEach(childrenOfClass(spec, 187), toSelect, sorted);
    std::vector<ODBObjectPtr> imports;
    auto* typed = static_cast<OmxMultipleEcuJobSpec*>(spec);
    for (uint32_t i = 0; i < typed->getImportRefsCount(); ++i)
        if (ODBObjectPtr t = typed->getImportRefsTarget(i)) imports.push_back(t);
    std::vector<ODBObject*> importLayers;
    for (auto& t : imports) importLayers.push_back(t.get());
    insertEach(importLayers, toSelect, sorted);
    endFill(toSelect);
    EndWaitCursor();
}

// ---------------------------------------------------------------- function dictionary

void CItemTree::fillFunctionDictionary(ODBObject* dictionary) {
    ODBObjectPtr keep(dictionary);
    HTREEITEM toSelect = nullptr;
    auto asDictionary = [&](CItemInfo* n) { return insertFunctionDictionaryElement(n, dictionary); };
    insertEach(childrenOfClass(dictionary, 322), toSelect, asDictionary);
    for (ODBObject* node : childrenOfClass(dictionary, 381)) {
        insertEach({node}, toSelect, asDictionary);
        insertFunctionNodeParams(node);
        for (ODBObject* nested : childrenOfClass(node, 381)) insertFunctionNodeSubtree(nested, toSelect);
    }
    endFill(toSelect);
}

HTREEITEM CItemTree::insertFunctionDictionaryElement(CItemInfo* node, ODBObject*) {
    HTREEITEM item = insertSortedObjectNode(node, nullptr);
    if (!item) return nullptr;
    const DbObjectClass cls = navClassOf(node->object);
    if (cls == 382 || cls == 383) insertFunctionParamFolders(item, node->object);
    return item;
}

void CItemTree::insertFunctionNodeSubtree(ODBObject* element, HTREEITEM& selected) {
    if (!element) return;
    DbManager* manager = getDbManager();
    OmxFunctionDictionaryPtr dictionary = manager ? manager->getCurrentFunctionDictionary() : OmxFunctionDictionaryPtr();
    auto* node = new CItemInfo(element);
    node->flags |= CItemInfo::kNew;
    HTREEITEM item = insertFunctionDictionaryElement(node, dictionary.get());
    matchRememberedPath(element, selected, item);
    insertFunctionNodeParams(element);
    for (ODBObject* nested : childrenOfClass(element, 381)) insertFunctionNodeSubtree(nested, selected);
}

void CItemTree::insertFunctionNodeParams(ODBObject* node) {
    if (!node) return;
    HTREEITEM toSelect = nullptr;
    insertIntoFolders(childrenOfClass(node, 384), toSelect);
    insertIntoFolders(childrenOfClass(node, 385), toSelect);
    endFill(toSelect);
}

// ---------------------------------------------------------------- nodes for new elements

HTREEITEM CItemTree::insertNodeForNewObject(ODBObject* element, bool select) {
    DbManager* manager = getDbManager();
    if (!manager || !element) return nullptr;
    auto* node = new CItemInfo(element);
    node->flags |= CItemInfo::kNew;
    HTREEITEM item = nullptr;
    if (OmxDiagLayerPtr l = manager->getCurrentDiagLayer()) item = insertLayerElement(node, l.get(), 0, false);
    else if (OmxComparamSpecPtr s = manager->getCurrentComparamSpec()) item = insertObjectNode(node, s.get());
    else if (OmxComparamSubsetPtr s = manager->getCurrentComparamSubset()) item = insertObjectNode(node, s.get());
    else if (OmxVehicleInfoSpecPtr s = manager->getCurrentVehicleInfoSpec()) item = insertVehicleInfoElement(node, s.get());
    else if (OmxFlashPtr f = manager->getCurrentFlash()) item = insertFlashElement(node, f.get());
    else if (OmxCatalogPtr c = manager->getCurrentPdx()) item = insertSortedObjectNode(node, c.get());
    else if (OmxMultipleEcuJobSpecPtr s = manager->getCurrentMultipleEcuJobSpec()) item = insertSortedObjectNode(node, s.get());
    else if (OmxEcuConfigPtr c = manager->getCurrentEcuConfig()) item = insertEcuConfigElement(node, c.get());
    else if (OmxFunctionDictionaryPtr d = manager->getCurrentFunctionDictionary()) item = insertFunctionDictionaryElement(node, d.get());
    else {
        delete node;
        return nullptr;
    }
    if (!item) return nullptr;
    // Entered whatever window is active, so later changes and deletions find the node.
    objectToItem[element] = item;
    if (select) selectAsCaret(item);
    return item;
}

HTREEITEM CItemTree::insertNewUnitSpecElement(ODBObject* element, bool select) {
    DbManager* manager = getDbManager();
    if (!manager || !element) return nullptr;
    ODBObject* owner = element->getParent();
    while (owner && navClassOf(owner) != 52 && navClassOf(owner) != 331 && navClassOf(owner) != 363)
        owner = owner->getParent();
    if (!owner) return nullptr;
    if (navClassOf(owner) == 52 || navClassOf(owner) == 363) owner = owner->getParent();
    // Only elements of the current location get a node in its tree.
    ODBObject* current[] = {manager->getCurrentDiagLayer().get(), manager->getCurrentComparamSubset().get(),
                            manager->getCurrentEcuConfig().get(), manager->getCurrentFunctionDictionary().get(),
                            manager->getCurrentMultipleEcuJobSpec().get()};
    for (ODBObject* c : current)
        if (c && c == owner) return insertNodeForNewObject(element, select);
    return nullptr;
}
