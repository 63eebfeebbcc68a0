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

// The order of the classes is the order in which the nodes are later inserted. A null dictionary
// gives an empty list.
std::vector<ODBObject*> dictionaryContent(ODBObject* dictionary) {
    std::vector<ODBObject*> out;
    if (!dictionary) return out;
    // Data objects of every DOP kind (class 60 has no node), then the tables.
    for (DbObjectClass c : {DbObjectClass(eOmxClass_DtcDop), DbObjectClass(eOmxClass_EnvDataDesc), DbObjectClass(eOmxClass_DataObjectProp), DbObjectClass(eOmxClass_Structure),
                            DbObjectClass(eOmxClass_StaticField), DbObjectClass(eOmxClass_DynamicLengthField), DbObjectClass(eOmxClass_DynamicEndmarkerField), DbObjectClass(eOmxClass_EndOfPduField),
                            DbObjectClass(eOmxClass_Mux), DbObjectClass(eOmxClass_EnvData)})
        for (ODBObject* e : childrenOfClass(dictionary, c))
            if (navClassOf(e) == c) out.push_back(e);
    for (ODBObject* e : childrenOfClass(dictionary, eOmxClass_Table)) out.push_back(e);
    return out;
}

// The owner must be the direct parent of the unit spec, such as a data dictionary or a comparam
// subset. The result lists the groups first, then the units, then the physical dimensions.
std::vector<ODBObject*> unitsOf(ODBObject* owner) {
    std::vector<ODBObject*> out;
    ODBObject* unitSpec = childOfClass(owner, eOmxClass_UnitSpec);
    for (DbObjectClass c : {DbObjectClass(eOmxClass_UnitGroup), DbObjectClass(eOmxClass_Unit), DbObjectClass(eOmxClass_PhysicalDimension)})
        for (ODBObject* e : childrenOfClass(unitSpec, c)) out.push_back(e);
    return out;
}

}  // namespace

// Puts elements of one class into the folder that already exists for them. The folder is looked up
// for the first element and reused for the rest, so a call must not mix elements that belong in
// different folders; callers make one call per class.
void CItemTree::insertIntoFolders(const std::vector<ODBObject*>& elements, HTREEITEM& toSelect, bool setNew) {
    HTREEITEM folder = nullptr;
    for (ODBObject* e : elements) {
        if (!e) continue;
        auto* node = new CItemInfo(e);
        if (setNew) node->flags |= CItemInfo::kNew;
        if (!folder) folder = parentItemForObject(node);
        // A result of TVI_ROOT counts as no folder, so an element is never put on the top level by
        // mistake. Its record never reached the tree and is deleted here, and the folder is reset
        // so that the next element searches again.
        if (!folder || folder == TVI_ROOT) {
            folder = nullptr;
            delete node;
            continue;
        }
        CString text;
        formatNodeText(text, e);
        HTREEITEM item = insertItem(node, folder, TVI_SORT, text, getIconImageIndex(201));
        // Entered for each inserted element, because later changes and deletions find a node
        // through this map.
        objectToItem[e] = item;
        // Hands the item back through toSelect if the element is the remembered one; the caller
        // passes it to endFill.
        matchRememberedPath(e, toSelect, item);
    }
}

// ---------------------------------------------------------------- flash

void CItemTree::fillFlash(ODBObject* flash) {
    // Keeps the flash object referenced until its tree part is complete.
    ODBObjectPtr keep(flash);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    auto asFlash = [&](CItemInfo* n) { return insertFlashElement(n, flash); };
    insertEach(childrenOfClass(flash, eOmxClass_AdditionalAudience), toSelect, asFlash);
    for (ODBObject* mem : childrenOfClass(flash, eOmxClass_EcuMem)) {
        // One memory at a time: inserting it creates its folders through insertFlashElement, and
        // fillEcuMem then needs those folders for the sessions, data blocks and flash data.
        // Filling first would find no folder and drop the elements.
        insertEach({mem}, toSelect, asFlash);
        fillEcuMem(mem);
    }
    insertEach(childrenOfClass(flash, eOmxClass_EcuMemConnector), toSelect, asFlash);
    endFill(toSelect);
    EndWaitCursor();
}

HTREEITEM CItemTree::insertFlashElement(CItemInfo* node, ODBObject*) {
    HTREEITEM item = insertSortedObjectNode(node, nullptr);
    if (!item) return nullptr;
    const DbObjectClass cls = navClassOf(node->object);
    if (cls == eOmxClass_EcuMem) insertEcuMemFolders(item, node->object);
    // insertNodeForNewObject marks each record kNew before it comes here. For a PhysMem the mark
    // is taken off again, both from the node and from its folder, which matches
    // insertEcuMemFolders: there the folder has the mark only as long as the memory has no
    // PhysMem.
    if (cls == eOmxClass_PhysMem) {
        node->flags &= ~CItemInfo::kNew;
        if (CItemInfo* folder = getItemInfo(getParentItem(item))) folder->flags &= ~CItemInfo::kNew;
    }
    return item;
}

// Gives a memory two branches: Mems with three folders under it, and Phys Mem beside it. Mems
// comes first because its item is the parent of the three, and TVI_LAST keeps the folders in the
// order of the calls.
void CItemTree::insertEcuMemFolders(HTREEITEM ecuMemItem, ODBObject* ecuMem) {
    const uint32_t folder = CItemInfo::kCategory | CItemInfo::kNew | CItemInfo::kNotDeletable;
    HTREEITEM mems = insertCategoryItem(navkind::Mems, ecuMemItem, TVI_LAST, false, false, CItemInfo::kCategory, u"Mems", eOmxClass_Mem,
                                        getIconImageIndex(605));
    insertCategoryItem(navkind::Sessions, mems, TVI_LAST, false, false, folder, u"Sessions", eOmxClass_Session, -1);
    insertCategoryItem(navkind::DataBlocks, mems, TVI_LAST, false, false, folder, u"DataBlocks", eOmxClass_Datablock, -1);
    insertCategoryItem(navkind::FlashDatas, mems, TVI_LAST, false, false, folder, u"FlashData", eOmxClass_Flashdata, -1);
    // With a PhysMem present the folder gets kCategory and kNotDeletable; without one kNew is
    // added.
    const bool hasPhysMem = childOfClass(ecuMem, eOmxClass_PhysMem) != nullptr;
    insertCategoryItem(navkind::PhysMems, ecuMemItem, TVI_LAST, false, false,
                       CItemInfo::kCategory | CItemInfo::kNotDeletable | (hasPhysMem ? 0 : CItemInfo::kNew),
                       u"Phys Mem", eOmxClass_PhysMem, -1);
}

// Expects the folders of this memory to be in the tree already. It has its own toSelect and its
// own endFill, separate from those of fillFlash.
void CItemTree::fillEcuMem(ODBObject* ecuMem) {
    if (!ecuMem) return;
    HTREEITEM toSelect = nullptr;
    ODBObject* mem = childOfClass(ecuMem, eOmxClass_Mem);
    for (DbObjectClass c : {DbObjectClass(eOmxClass_Session), DbObjectClass(eOmxClass_Datablock), DbObjectClass(eOmxClass_Flashdata)})
        insertIntoFolders(childrenOfClass(mem, c), toSelect);
    // Passed with setNew false, so the node of the PhysMem does not get kNew, unlike those of the
    // sessions, data blocks and flash data above.
    if (ODBObject* phys = childOfClass(ecuMem, eOmxClass_PhysMem)) insertIntoFolders({phys}, toSelect, false);
    endFill(toSelect);
}

// ---------------------------------------------------------------- ECU configuration

void CItemTree::fillEcuConfig(ODBObject* ecuConfig) {
    ODBObjectPtr keep(ecuConfig);
    HTREEITEM toSelect = nullptr;
    auto asConfig = [&](CItemInfo* n) { return insertEcuConfigElement(n, ecuConfig); };
    insertEach(childrenOfClass(ecuConfig, eOmxClass_AdditionalAudience), toSelect, asConfig);
    fillConfigDataDictionary(ecuConfig);
    for (ODBObject* data : childrenOfClass(ecuConfig, eOmxClass_ConfigData)) {
        // The ConfigRecords folder is created together with the node of the configuration data, so
        // the node has to be there before its records are inserted.
        insertEach({data}, toSelect, asConfig);
        insertConfigRecords(data);
    }
    // The dictionary and each set of records finish with an endFill of their own. With two
    // configuration data objects it runs four times: once for the dictionary, twice for the
    // records and once here for the audiences and the data nodes.
    endFill(toSelect);
}

// Only data object properties and units get nodes from this dictionary. An ECU configuration
// without a dictionary inserts nothing and goes straight to endFill.
void CItemTree::fillConfigDataDictionary(ODBObject* ecuConfig) {
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    if (ODBObject* dictionary = childOfClass(ecuConfig, eOmxClass_ConfigDataDictionarySpec)) {
        auto asConfig = [&](CItemInfo* n) { return insertEcuConfigElement(n, ecuConfig); };
        insertEach(childrenOfClass(dictionary, eOmxClass_DataObjectProp), toSelect, asConfig);
        insertEach(unitsOf(dictionary), toSelect, asConfig);
    }
    endFill(toSelect);
    EndWaitCursor();
}

// Needs the ConfigRecords folder made by insertEcuConfigElement; a record that finds no folder
// gets no node.
void CItemTree::insertConfigRecords(ODBObject* configData) {
    if (!configData) return;
    HTREEITEM toSelect = nullptr;
    insertIntoFolders(childrenOfClass(configData, eOmxClass_ConfigRecord), toSelect);
    endFill(toSelect);
}

HTREEITEM CItemTree::insertEcuConfigElement(CItemInfo* node, ODBObject*) {
    HTREEITEM item = insertSortedObjectNode(node, nullptr);
    if (!item) return nullptr;
    // Only configuration data gets a folder below it; audiences, data objects and units stay
    // without one. As this runs for new elements too, a new configuration data object has its
    // folder at once.
    if (navClassOf(node->object) == eOmxClass_ConfigData)
        insertCategoryItem(navkind::ConfigRecords, item, TVI_FIRST, true, true, CItemInfo::kCategory, u"ConfigRecords", eOmxClass_ConfigRecord, -1);
    return item;
}

// ---------------------------------------------------------------- vehicle information

void CItemTree::fillVehicleInfoSpec(ODBObject* vehicleInfoSpec) {
    ODBObjectPtr keep(vehicleInfoSpec);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    auto asInfo = [&](CItemInfo* n) { return insertVehicleInfoElement(n, vehicleInfoSpec); };
    insertEach(childrenOfClass(vehicleInfoSpec, eOmxClass_InfoComponent), toSelect, asInfo);
    // Expanded after the components are in, because the tree control can't expand an item that has
    // no children yet.
    if (HTREEITEM c = category(navkind::InfoComponents)) GetTreeCtrl().Expand(c, TVE_EXPAND);
    for (ODBObject* info : childrenOfClass(vehicleInfoSpec, eOmxClass_VehicleInformation)) {
        // The node comes first, since it brings the four folders that fillVehicleInformation
        // fills. Both calls share one toSelect, so a remembered element found on either level
        // reaches the single endFill below.
        insertEach({info}, toSelect, asInfo);
        fillVehicleInformation(info, toSelect);
    }
    if (HTREEITEM c = category(navkind::VehicleInformations)) GetTreeCtrl().Expand(c, TVE_EXPAND);
    endFill(toSelect);
    EndWaitCursor();
}

HTREEITEM CItemTree::insertVehicleInfoElement(CItemInfo* node, ODBObject*) {
    HTREEITEM item = insertObjectNode(node, nullptr);
    if (!item) return nullptr;
    // Done here and not in the fill, so that a vehicle information created later through
    // insertNodeForNewObject gets its folders as well.
    if (navClassOf(node->object) == eOmxClass_VehicleInformation) insertVehicleInfoFolders(item, node->object);
    return item;
}

// The four child classes given here are the ones fillVehicleInformation reads. A class added there
// needs a folder here, or its elements are dropped by insertIntoFolders.
void CItemTree::insertVehicleInfoFolders(HTREEITEM item, ODBObject*) {
    const uint32_t flags = CItemInfo::kCategory;
    insertCategoryItem(navkind::VehicleConnectors, item, TVI_LAST, true, true, flags, u"Vehicle Connectors", eOmxClass_VehicleConnector, -1);
    insertCategoryItem(navkind::PhysicalVehicleLinks, item, TVI_LAST, true, true, flags, u"Physical Vehicle Links", eOmxClass_PhysicalVehicleLink, -1);
    insertCategoryItem(navkind::LogicalLinks, item, TVI_LAST, true, true, flags, u"Logical Links", eOmxClass_LogicalLink, -1);
    insertCategoryItem(navkind::EcuGroups, item, TVI_LAST, true, true, flags, u"ECU Groups", eOmxClass_EcuGroup, -1);
}

// The remembered element found among the information's elements is selected by the fill's end.
void CItemTree::fillVehicleInformation(ODBObject* info, HTREEITEM& toSelect) {
    // One call per class, because insertIntoFolders keeps the first folder it finds for the whole
    // list. There is no endFill here: the result goes back through toSelect.
    for (DbObjectClass c : {DbObjectClass(eOmxClass_VehicleConnector), DbObjectClass(eOmxClass_PhysicalVehicleLink), DbObjectClass(eOmxClass_LogicalLink), DbObjectClass(eOmxClass_EcuGroup)})
        insertIntoFolders(childrenOfClass(info, c), toSelect);
}

// ---------------------------------------------------------------- comparams, PDX, jobs

void CItemTree::fillComparamSpec(ODBObject* comparamSpec) {
    ODBObjectPtr keep(comparamSpec);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    // Only the protocol stacks get nodes; other children of the spec are not read.
    insertEach(childrenOfClass(comparamSpec, eOmxClass_ProtStack), toSelect, [&](CItemInfo* n) { return insertObjectNode(n, comparamSpec); });
    endFill(toSelect);
    EndWaitCursor();
}

void CItemTree::fillComparamSubset(ODBObject* subset) {
    ODBObjectPtr keep(subset);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    auto plain = [&](CItemInfo* n) { return insertObjectNode(n, subset); };
    insertEach(childrenOfClass(subset, eOmxClass_DataObjectProp), toSelect, plain);
    insertEach(unitsOf(subset), toSelect, plain);
    std::vector<ODBObject*> comparams;
    // The children are asked for by their base class and then narrowed to simple and complex
    // comparams. A child of any other kind gets no node.
    for (ODBObject* c : childrenOfClass(subset, eOmxClass_BaseComparam))
        if (c->isA(eOmxClass_Comparam) || c->isA(eOmxClass_ComplexComparam)) comparams.push_back(c);
    insertEach(comparams, toSelect, plain);
    endFill(toSelect);
    EndWaitCursor();
}

void CItemTree::fillPdx(ODBObject* catalog) {
    ODBObjectPtr keep(catalog);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    std::vector<ODBObject*> blocks = childrenOfClass(catalog, eOmxClass_Ablock);
    insertEach(blocks, toSelect, [&](CItemInfo* n) { return insertSortedObjectNode(n, catalog); });
    endFill(toSelect);
    EndWaitCursor();
}

// The spec must be a real multiple-ECU-job spec, as it is cast below without a test. The nodes are
// inserted in the order audiences, functional classes, dictionary content, units, jobs and
// imported layers.
void CItemTree::fillMultipleEcuJobSpec(ODBObject* jobSpec) {
    ODBObjectPtr keep(jobSpec);
    BeginWaitCursor();
    HTREEITEM toSelect = nullptr;
    auto sorted = [&](CItemInfo* n) { return insertSortedObjectNode(n, jobSpec); };
    insertEach(childrenOfClass(jobSpec, eOmxClass_AdditionalAudience), toSelect, sorted);
    insertEach(childrenOfClass(jobSpec, eOmxClass_FunctClass), toSelect, sorted);
    // Without a dictionary both its data objects and its units are left out, and the jobs and
    // imports still follow.
    if (ODBObject* dictionary = childOfClass(jobSpec, eOmxClass_DiagDataDictionarySpec)) {
        insertEach(dictionaryContent(dictionary), toSelect, sorted);
        insertEach(unitsOf(dictionary), toSelect, sorted);
    }
    insertEach(childrenOfClass(jobSpec, eOmxClass_MultipleEcuJob), toSelect, sorted);
    // Holds the imported layers until they are inserted; the list of plain pointers below takes
    // its addresses from here and must not outlive it.
    std::vector<ODBObjectPtr> imports;
    auto* typed = static_cast<OmxMultipleEcuJobSpec*>(jobSpec);
    // A reference without a target is skipped: three references of which one has no target give
    // two nodes.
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
    insertEach(childrenOfClass(dictionary, eOmxClass_AdditionalAudience), toSelect, asDictionary);
    // Nodes on the first level are inserted here and those nested in them by
    // insertFunctionNodeSubtree. Each node comes before its parameters, because their folders are
    // made by insertFunctionDictionaryElement.
    for (ODBObject* node : childrenOfClass(dictionary, eOmxClass_BaseFunctionNode)) {
        insertEach({node}, toSelect, asDictionary);
        insertFunctionNodeParams(node);
        for (ODBObject* nested : childrenOfClass(node, eOmxClass_BaseFunctionNode)) insertFunctionNodeSubtree(nested, toSelect);
    }
    endFill(toSelect);
}

HTREEITEM CItemTree::insertFunctionDictionaryElement(CItemInfo* node, ODBObject*) {
    HTREEITEM item = insertSortedObjectNode(node, nullptr);
    if (!item) return nullptr;
    const DbObjectClass cls = navClassOf(node->object);
    // Single nodes and groups both get parameter folders; audiences, which pass through the same
    // function, don't.
    if (cls == eOmxClass_FunctionNode || cls == eOmxClass_FunctionNodeGroup) insertFunctionParamFolders(item, node->object);
    return item;
}

// Inserts a nested node, then its parameters, then goes down into its own nested nodes. For A
// containing B containing C, the fill inserts A with its parameters and calls this for B, which
// calls itself for C. The selection is passed down by reference, so a match at any depth reaches
// the fill's endFill.
void CItemTree::insertFunctionNodeSubtree(ODBObject* element, HTREEITEM& selected) {
    if (!element) return;
    DbManager* manager = getDbManager();
    OmxFunctionDictionaryPtr dictionary = manager ? manager->getCurrentFunctionDictionary() : OmxFunctionDictionaryPtr();
    auto* node = new CItemInfo(element);
    node->flags |= CItemInfo::kNew;
    HTREEITEM item = insertFunctionDictionaryElement(node, dictionary.get());
    matchRememberedPath(element, selected, item);
    insertFunctionNodeParams(element);
    for (ODBObject* nested : childrenOfClass(element, eOmxClass_BaseFunctionNode)) insertFunctionNodeSubtree(nested, selected);
}

void CItemTree::insertFunctionNodeParams(ODBObject* node) {
    if (!node) return;
    HTREEITEM toSelect = nullptr;
    // Two calls, because the output and the input parameters are of different classes and a single
    // call would put them all into the folder found first.
    insertIntoFolders(childrenOfClass(node, eOmxClass_FunctionOutParam), toSelect);
    insertIntoFolders(childrenOfClass(node, eOmxClass_FunctionInParam), toSelect);
    endFill(toSelect);
}

// ---------------------------------------------------------------- nodes for new elements

HTREEITEM CItemTree::insertNodeForNewObject(ODBObject* element, bool select) {
    // Sends a new element to the inserter of the location that is current, so that it gets the
    // same folders as during a fill. The caller receives null if there is no place for it.
    DbManager* manager = getDbManager();
    if (!manager || !element) return nullptr;
    auto* node = new CItemInfo(element);
    node->flags |= CItemInfo::kNew;
    HTREEITEM item = nullptr;
    // The first location that is set takes the element, so the order of the tests is a priority:
    // with a layer current, the later ones are not asked. Each inserter must accept a record that
    // is already marked kNew.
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
        // No location is current, so no inserter has received the record and it is deleted here.
        delete node;
        return nullptr;
    }
    if (!item) return nullptr;
    // Entered whatever window is active: a node missing from the map would outlive its element
    // (a later change or deletion finds it only through the map).
    objectToItem[element] = item;
    // Made while another window is worked in (the ECU-View), it does not take that window's
    // current element away.
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (select && main && dynamic_cast<CChildFrame*>(main->MDIGetActive())) selectAsCaret(item);
    return item;
}

HTREEITEM CItemTree::insertNewUnitSpecElement(ODBObject* element, bool select) {
    DbManager* manager = getDbManager();
    if (!manager || !element) return nullptr;
    ODBObject* owner = element->getParent();
    // Climbs through the unit spec and whatever else lies between to the dictionary or subset that
    // holds the element. Reaching the top without finding one means no node.
    while (owner && navClassOf(owner) != eOmxClass_DiagDataDictionarySpec && navClassOf(owner) != eOmxClass_ComparamSubset && navClassOf(owner) != eOmxClass_ConfigDataDictionarySpec)
        owner = owner->getParent();
    if (!owner) return nullptr;
    // A dictionary is not a location itself, so one more step leads to its owner; a comparam
    // subset is one already. A unit in a configuration dictionary goes from the unit spec to the
    // dictionary and from there to the ECU configuration, which is compared below.
    if (navClassOf(owner) == eOmxClass_DiagDataDictionarySpec || navClassOf(owner) == eOmxClass_ConfigDataDictionarySpec) owner = owner->getParent();
    // Only elements of the current location get a node in its tree: the current location's
    // inserter would place a unit of another comparam subset or ECU configuration among its own.
    ODBObject* current[] = {manager->getCurrentDiagLayer().get(), manager->getCurrentComparamSubset().get(),
                            manager->getCurrentEcuConfig().get(), manager->getCurrentFunctionDictionary().get(),
                            manager->getCurrentMultipleEcuJobSpec().get()};
    for (ODBObject* c : current)
        if (c && c == owner) return insertNodeForNewObject(element, select);
    return nullptr;
}
