// The ECU-view tree: its items, the build for one base variant, the index and the paths.
#include <map>

#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "editors/special/ModelHelpers.h"
#include "ecuview/EcuTreeItemText.h"
#include "ecuview/EcuViewTreeView.h"
#include "hub/DbManager.h"
#include "platform/orvadb/odb.h"
#include "hub/ItemInfo.h"
#include "navigators/ElementImages.h"
#include "navigators/ItemTree.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"

namespace {

// Object classes of the tree's icons; any other class shows icon 102.
const std::unordered_map<DbObjectClass, int>& classIcons() {
    static const std::unordered_map<DbObjectClass, int> icons = {
        {6, 339},    {7, 308},    {8, 316},    {9, 336},    {10, 337},   {14, 315},   {15, 320},   {17, 307},
        {18, 705},   {23, 1108},  {34, 511},   {35, 343},   {36, 708},   {37, 709},   {39, 710},   {40, 700},
        {41, 333},   {42, 335},   {44, 312},   {49, 524},   {50, 509},   {51, 332},   {52, 1110},  {53, 707},
        {55, 342},   {56, 340},   {57, 341},   {59, 328},   {61, 322},   {62, 324},   {63, 326},   {64, 325},
        {66, 327},   {67, 323},   {85, 330},   {93, 347},   {100, 201},  {109, 603},  {111, 602},  {112, 601},
        {113, 600},  {124, 604},  {127, 712},  {160, 331},  {162, 344},  {164, 338},  {165, 317},  {167, 1109},
        {173, 711},  {175, 346},  {177, 345},  {187, 320},  {197, 520},  {322, 365},  {325, 362},  {332, 306},
        {333, 364},  {334, 367},  {335, 366},
    };
    return icons;
}

bool isLayer(const ODBObject* o) { return o && o->isA(eOmxClass_DiagLayer); }

// Elements outside the layer-state rules (a functional class) are editable in the layer that holds them.
bool isHeldBy(const ODBObject* object, const ODBObject* layer) {
    // The walk starts at the object itself, so a layer counts as held by itself. A null object or
    // a null layer yields false.
    for (const ODBObject* o = object; o; o = o->getParent())
        if (o == layer) return true;
    return false;
}

bool referencesFunctClass(OmxDiagComm& comm, ODBObject* functClass) {
    for (uint32_t i = 0; i < comm.getFunctClassRefsCount(); ++i)
        if (comm.getFunctClassRefsTarget(i).get() == functClass) return true;
    return false;
}

// A table goes to the first group whose text one of its names contains.
struct SidGroup {
    const char16_t* marker;
    const char16_t* text;
    int icon;
};
// The order decides when several markers fit: a table named "T_2E_22" goes to SID_22_TABLEs,
// because that row is tested first. The row without a marker must stay last, as it ends the search
// and takes the tables left over.
const SidGroup kSidGroups[] = {
    {u"_22", u"SID_22_TABLEs", 1415}, {u"_2E", u"SID_2E_TABLEs", 1416}, {u"_2F", u"SID_2F_TABLEs", 1417},
    {u"_31", u"SID_31_TABLEs", 1418}, {u"_19", u"SID_19_TABLEs", 1419}, {nullptr, u"<unassigned>", 1414},
};

// The group of the table's names.
const SidGroup& sidGroupOf(const OmxTable& table) {
    // Short name and long name are both searched, and a missing long name counts as empty. The
    // result refers into kSidGroups itself; insertTablesBySid derives the group's index from its
    // address, so a copy would not do.
    const MString a = table.getShortName();
    OmxLongNamePtr ln = table.getLongName();
    const MString b = ln ? ln->getContent() : MString();
    size_t g = 0;
    for (; kSidGroups[g].marker; ++g)
        if (a.find(kSidGroups[g].marker) != MString::npos || b.find(kSidGroups[g].marker) != MString::npos) break;
    return kSidGroups[g];
}

// The tables a variant's "Diagnostic Data" files.
std::vector<ODBObjectPtr> shownTables(ODBObject* layer) {
    // This application setting is separate from the document's m_hideInherited, which
    // insertTreeItem applies to layer elements.
    return getHideInheritedTables() ? orvadb::getOwnElements(layer, "TABLES") : orvadb::getAvailableElements(layer, "TABLES");
}

}  // namespace

// Lists the description's own data first and then the targets of its references. References that
// do not resolve are dropped, repeated targets are kept, and an object that is not a description
// gives an empty list.
std::vector<ODBObjectPtr> listedEnvDatas(ODBObject* description) {
    std::vector<ODBObjectPtr> out;
    OmxEnvDataDescPtr desc(description);
    if (!desc) return out;
    if (OmxEnvDatasPtr own = desc->getEnvDatas())
        for (uint32_t i = 0; i < own->getEnvDatasCount(); ++i) out.emplace_back(own->getEnvDatas(i).get());
    for (uint32_t i = 0; i < desc->getEnvDataRefsCount(); ++i)
        if (ODBObjectPtr target = desc->getEnvDataRefsTarget(i)) out.push_back(target);
    return out;
}

int CEcuViewTreeView::getClassIconId(DbObjectClass cls) {
    auto it = classIcons().find(cls);
    return it == classIcons().end() ? 102 : it->second;
}

// The states are those insertTreeItem gets from getLayerState. A value outside 1 to 6 gets 102,
// the same icon as an unknown class.
int CEcuViewTreeView::getStateIconId(int state) {
    switch (state) {
    case 1: return 201;
    case 2: return 204;
    case 3: return 206;
    case 4: return 205;
    case 5: return 202;
    case 6: return 203;
    default: return 102;
    }
}

bool CEcuViewTreeView::initTreeStyleAndImages() {
    // TVS_SHOWSELALWAYS keeps the selected item marked while another window has the focus.
    ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    GetTreeCtrl().SetImageList(getElementImageList(), TVSIL_NORMAL);
    GetTreeCtrl().SetImageList(getElementStateImageList(), TVSIL_STATE);
    return true;
}

// The item data is a raw pointer to the record, which the tree code owns. It can be null:
// deleteChildItems zeroes it before the item goes.
CItemInfo* CEcuViewTreeView::getItemInfo(HTREEITEM item) const {
    return item ? reinterpret_cast<CItemInfo*>(GetTreeCtrl().GetItemData(item)) : nullptr;
}

CKelEdiXDoc* CEcuViewTreeView::getDocument() const { return dynamic_cast<CKelEdiXDoc*>(const_cast<CEcuViewTreeView*>(this)->GetDocument()); }

// Without a document of the expected type nothing is hidden.
bool CEcuViewTreeView::isHideInherited() const {
    CKelEdiXDoc* doc = getDocument();
    return doc && doc->m_hideInherited;
}

// Null until insertVariantCategoryItems has run for the variant. The pointer leads into
// m_variantMap and must not be used after clearTree.
const structVariantTreeItem* CEcuViewTreeView::variantItems(ODBObject* variant) const {
    auto it = m_variantMap.find(variant);
    return it == m_variantMap.end() ? nullptr : &it->second;
}

// Takes over the record: it becomes the item's data, or is deleted when the insertion fails. A
// caller that gets null back must not touch the record again.
HTREEITEM CEcuViewTreeView::insertItem(CItemInfo* record, const CString& text, int iconId, HTREEITEM parent,
                                       HTREEITEM after) {
    const int image = getIconImageIndex(iconId);
    HTREEITEM item = GetTreeCtrl().InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM,
                                              text, image, image, 0, TVIS_SELECTED,
                                              reinterpret_cast<LPARAM>(record), parent ? parent : TVI_ROOT, after);
    if (!item) delete record;
    return item;
}

// Builds the record by child class when there is one, otherwise by text. The caller's match is
// overwritten when the new item's path equals the saved one and is left alone otherwise, so one
// variable can serve a series of insertions. The item is not entered in the object index.
HTREEITEM CEcuViewTreeView::insertCategory(HTREEITEM parent, HTREEITEM after, uint32_t kind, DbObjectClass childClass,
                                           ODBObject* object, uint32_t flags, const CString& text, int iconId,
                                           HTREEITEM& match) {
    auto* record = childClass ? new CItemInfo(static_cast<int>(kind), childClass, object)
                              : new CItemInfo(static_cast<int>(kind), text, object);
    record->text = text;
    record->flags = flags;
    HTREEITEM item = insertItem(record, text, iconId, parent, after);
    if (item) matchSavedPath(match, item);
    return item;
}

// Called after a series of insertions, so that selecting the item does not interrupt a half-built
// level. Without a match the present selection stays.
void CEcuViewTreeView::selectMatch(HTREEITEM match) {
    if (match) GetTreeCtrl().SelectItem(match);
}

// ---------------------------------------------------------------- the build

void CEcuViewTreeView::buildEcuRootItems(ODBObject* baseVariant) {
    // First stage of the build: it creates the two top items and the category items below them,
    // which buildTree later fills. The match here concerns the two top items only, since the
    // nested calls look for the saved path among their own items.
    OmxBaseVariantPtr base(baseVariant);
    if (!base) return;
    HTREEITEM match = nullptr;
    m_rootItem = insertCategory(nullptr, TVI_LAST, ecukind::BaseVariantRoot, eOmxClass_BaseVariant, base.get(), 0x412,
                                formatEcuTreeItemText(base.get()), 1400, match);
    if (m_rootItem) insertVariantCategoryItems(m_rootItem, base.get());
    m_variantsItem = insertCategory(nullptr, TVI_LAST, ecukind::Variants, 0, nullptr, 0x412, u"Variants", 525, match);
    if (m_variantsItem) insertEcuVariantItems(m_variantsItem, base);
    selectMatch(match);
}

void CEcuViewTreeView::insertVariantCategoryItems(HTREEITEM parent, ODBObject* variant) {
    if (!parent || !isLayer(variant)) return;
    HTREEITEM match = nullptr;
    structVariantTreeItem items;
    // Each of the three categories is inserted after the one before it, which fixes their order.
    // If the earlier item could not be made, a general position stands in for it.
    items.functionalUnits = insertCategory(parent, TVI_FIRST, ecukind::FunctionalUnits, eOmxClass_FunctClass, variant, 0x712,
                                           u"Functional Units", 316, match);
    items.errorMemory = insertCategory(parent, items.functionalUnits ? items.functionalUnits : TVI_FIRST,
                                       ecukind::ErrorMemory, 0, nullptr, 0x612, u"Error Memory", 1403, match);
    if (items.errorMemory) {
        // Made only under this rule set, and placed first below the error memory. fillDtcMuxItems
        // and insertMuxCaseDtcDops do nothing without this item.
        if (isRavelleRuleSet())
            items.localDtcs = insertCategory(items.errorMemory, TVI_FIRST, ecukind::DtcSets, eOmxClass_Dtc, variant, 0x612,
                                             u"Local DTCs (DTC_MUX)", 321, match);
        items.dtcSets = insertCategory(items.errorMemory, TVI_LAST, ecukind::DtcSets, eOmxClass_Dtc, variant, 0x612,
                                       u"Sets of DTCs", 321, match);
        items.envDataDescs = insertCategory(items.errorMemory, TVI_LAST, ecukind::EnvDataDescs, eOmxClass_EnvDataDesc, variant, 0x612,
                                            u"Environment Data Descriptions", 322, match);
        items.envDataObjects = insertCategory(items.errorMemory, items.envDataDescs ? items.envDataDescs : TVI_LAST,
                                              ecukind::EnvDataObjects, eOmxClass_EnvData, variant, 0x612,
                                              u"Environment Data Objects", 330, match);
    }
    items.diagnosticData = insertCategory(parent, items.errorMemory ? items.errorMemory : TVI_LAST,
                                          ecukind::DiagnosticData, 0, nullptr, 0x202, u"Diagnostic Data", 1406, match);
    // Stores the handles under the variant. fillVariantItems and collectParentItems find their
    // categories through this entry and do nothing for a variant that has none.
    m_variantMap[variant] = items;
    selectMatch(match);
}

// Climbs from the base variant to the database root and goes through the containers there, because
// an ECU variant may lie in another container than its base variant. A variant is taken when the
// base variant is among its parent layers. If no database root is found, the level stays empty.
void CEcuViewTreeView::insertEcuVariantItems(HTREEITEM variantsItem, OmxBaseVariantPtr baseVariant) {
    if (!variantsItem || !baseVariant) return;
    ODBObject* root = baseVariant->getParent();
    while (root && !root->isA(eOmxClass_KelmotDb)) root = root->getParent();
    OmxKelmotDbPtr db(root);
    if (!db) return;
    HTREEITEM match = nullptr;
    for (uint32_t c = 0; c < db->getDiagLayerContainersCount(); ++c) {
        OmxDiagLayerContainerPtr container = db->getDiagLayerContainers(c);
        for (uint32_t e = 0; container && e < container->getEcuVariantsCount(); ++e) {
            OmxEcuVariantPtr variant = container->getEcuVariants(e);
            if (!variant) continue;
            bool derived = false;
            for (const ODBObjectPtr& parent : orvadb::getParentLayers(variant.get()))
                derived = derived || parent.get() == baseVariant.get();
            if (!derived) continue;
            auto* record = new CItemInfo(static_cast<int>(ecukind::EcuVariant), DbObjectClass(eOmxClass_EcuVariant), variant.get());
            record->flags = 0x610;
            const CString text = formatEcuTreeItemText(variant.get());
            record->text = text;
            // TVI_SORT orders the variants by text, whatever container they come from.
            HTREEITEM item = insertItem(record, text, 1402, variantsItem, TVI_SORT);
            if (!item) continue;
            matchSavedPath(match, item);
            // insertItem does not maintain the index, so the variant's item is entered by hand.
            addObjectItem(variant.get(), item);
            insertVariantCategoryItems(item, variant.get());
            // The list keeps the order in which the variants were found, not the sorted order of
            // the tree, so an index for getEcuVariantAt is no position in the tree. A variant
            // whose item could not be inserted is not listed.
            m_ecuVariants.push_back(variant);
        }
    }
    selectMatch(match);
}

// Second stage, to be run after buildEcuRootItems: it relies on the category items and on the
// m_ecuVariants list made there.
void CEcuViewTreeView::buildTree(ODBObject* baseVariant) {
    OmxBaseVariantPtr base(baseVariant);
    if (!base) return;
    fillVariantItems(OmxDiagLayerPtr(base.get()));
    // The loop runs over a copy, so a change to m_ecuVariants while items are being inserted
    // cannot invalidate it.
    const std::vector<OmxEcuVariantPtr> variants = m_ecuVariants;
    for (const OmxEcuVariantPtr& variant : variants) fillVariantItems(OmxDiagLayerPtr(variant.get()));
}

// Takes over the record in every case. Null means that the record is gone, either because the
// element is hidden as inherited or because the insertion failed. With force the layer state is
// ignored, so the element is neither hidden nor given a state icon; a nonzero iconId overrides the
// icon worked out here.
HTREEITEM CEcuViewTreeView::insertTreeItem(CItemInfo* record, ODBObject* layer, HTREEITEM parent, int iconId,
                                           bool force) {
    if (!record) return nullptr;
    ODBObject* object = record->getObject();
    // A table group's object is the data dictionary, so its text has to come from the record
    // instead of the object.
    CString text = record->kind == ecukind::TableGroup ? record->text : formatEcuTreeItemText(object);
    CString suffix;
    int icon = 102;
    if (layer && object) {
        if (!object->isA(eOmxClass_LayerElement) || force) {
            icon = getClassIconId(object->getClassId());
            if (object->isA(eOmxClass_DiagService) || object->isA(eOmxClass_SingleEcuJob)) suffix = navOwnerSuffix(object);
        } else {
            // The state settles four things. State 1 gives icon 201, the wizard flag and no owner
            // suffix. State 3 gives icon 206, the flag and the suffix. State 2 gives icon 204 and
            // the suffix without the flag, but the element is dropped altogether when inherited
            // elements are hidden, as is one in state 4.
            const int state = orvadb::getLayerState(object, layer);
            if ((state == 2 || state == 4) && isHideInherited()) {
                delete record;
                return nullptr;
            }
            if (state == 1 || state == 3) record->flags |= CItemInfo::kWizard;
            else record->flags &= ~CItemInfo::kWizard;
            icon = getStateIconId(state);
            if (state != 1) suffix = navOwnerSuffix(object);
        }
    } else if (object) {
        icon = getClassIconId(object->getClassId());
    }
    if (iconId) icon = iconId;
    text += suffix;
    // A table group's record keeps the bare semantic, because tableMisplaced compares it with the
    // table's; a suffix goes into the displayed text only.
    if (record->kind != ecukind::TableGroup) record->text = text;
    HTREEITEM item = insertItem(record, text, icon, parent, TVI_SORT);
    if (!item) return nullptr;
    HTREEITEM match = nullptr;
    matchSavedPath(match, item);
    if (object) addObjectItem(object, item);
    selectMatch(match);
    return item;
}

// Fills the categories of one variant: services by functional class, the error memory's objects,
// then the tables. Layers other than base and ECU variants are ignored, as are variants without an
// entry in m_variantMap. A category whose item is missing is skipped.
void CEcuViewTreeView::fillVariantItems(OmxDiagLayerPtr variant) {
    if (!variant || (!variant->isA(eOmxClass_BaseVariant) && !variant->isA(eOmxClass_EcuVariant))) return;
    auto entry = m_variantMap.find(variant.get());
    if (entry == m_variantMap.end()) return;
    // This is a copy. The two items added below, unassigned and summary, reach the map only
    // through the assignment at the end.
    structVariantTreeItem items = entry->second;
    ODBObject* layer = variant.get();
    auto element = [](ODBObject* o, uint32_t flags = 0x10) {
        auto* r = new CItemInfo(o);
        r->flags = flags;
        return r;
    };

    // The functional classes with their services (single-ECU jobs are never listed).
    std::vector<OmxDiagServicePtr> own, referenced;
    // Own and referenced services are kept apart because the referenced ones are shown with icon
    // 207. What is not a DiagService converts to null and drops out.
    for (uint32_t i = 0; i < variant->getDiagCommsCount(); ++i)
        if (OmxDiagServicePtr s{variant->getDiagComms(i).get()}) own.push_back(s);
    for (uint32_t i = 0; i < variant->getDiagCommRefsCount(); ++i)
        if (OmxDiagServicePtr s{variant->getDiagCommRefsTarget(i).get()}) referenced.push_back(s);
    for (uint32_t i = 0; items.functionalUnits && i < variant->getFunctClasssCount(); ++i) {
        OmxFunctClassPtr fc = variant->getFunctClasss(i);
        // This sets the flag for classes outside the layer-state rules; for a layer element
        // insertTreeItem decides it anew from the state.
        const uint32_t flags = isHeldBy(fc.get(), layer) ? 0x10 | CItemInfo::kWizard : 0x10;
        HTREEITEM fcItem = insertTreeItem(element(fc.get(), flags), layer, items.functionalUnits, 0, false);
        if (!fcItem) continue;
        // A service appears under each class it refers to. One that refers to two classes of this
        // variant gets two items here and a third under "<summary>", and the object index holds
        // them all.
        for (const OmxDiagServicePtr& s : own)
            if (referencesFunctClass(*s, fc.get()))
                insertTreeItem(element(s.get()), layer, fcItem, 0, false);
        for (const OmxDiagServicePtr& s : referenced)
            if (referencesFunctClass(*s, fc.get()))
                insertTreeItem(element(s.get()), layer, fcItem, 207, false);
    }
    if (items.functionalUnits) {
        // "<unassigned>" and "<summary>" follow the functional classes, in this order.
        HTREEITEM match = nullptr;
        // The records of these two items carry no object. layerOfItem walks past them and finds
        // the variant further up.
        items.unassigned = insertCategory(items.functionalUnits, TVI_LAST, ecukind::Unassigned, eOmxClass_DiagComm, nullptr, 0x212,
                                          u"<unassigned>", 1414, match);
        items.summary = insertCategory(items.functionalUnits, TVI_LAST, ecukind::Summary, eOmxClass_DiagComm, nullptr, 0x212,
                                       u"<summary>", 1413, match);
        // Only the number of references counts. A service that refers solely to classes not listed
        // in this variant is found under "<summary>" alone.
        for (const OmxDiagServicePtr& s : own)
            if (items.unassigned && s->getFunctClassRefsCount() == 0)
                insertTreeItem(element(s.get()), layer, items.unassigned, 0, false);
        for (const OmxDiagServicePtr& s : referenced)
            if (items.unassigned && s->getFunctClassRefsCount() == 0)
                insertTreeItem(element(s.get()), layer, items.unassigned, 207, false);
        for (const OmxDiagServicePtr& s : own)
            if (items.summary) insertTreeItem(element(s.get()), layer, items.summary, 0, false);
        for (const OmxDiagServicePtr& s : referenced)
            if (items.summary) insertTreeItem(element(s.get()), layer, items.summary, 207, false);
        selectMatch(match);
    }

    // The data objects of the error memory.
    OmxDiagDataDictionarySpecPtr dd = variant->getDiagDataDictionarySpec();
    // Without a data dictionary the error memory categories stay empty, but the tables are still
    // filed; their group records then hold a null object.
    if (dd) {
        if (isRavelleRuleSet())
            for (uint32_t i = 0; i < dd->getMuxsCount(); ++i) {
                OmxMuxPtr mux = dd->getMuxs(i);
                if (mux && mux->getShortName() == u"DTC_MUX") fillDtcMuxItems(mux, items, variant);
            }
        for (uint32_t i = 0; items.dtcSets && i < dd->getDtcDopsCount(); ++i)
            insertTreeItem(element(dd->getDtcDops(i).get()), layer, items.dtcSets, 0, false);
        for (uint32_t i = 0; items.envDataDescs && i < dd->getEnvDataDescsCount(); ++i) {
            OmxEnvDataDescPtr desc = dd->getEnvDataDescs(i);
            HTREEITEM descItem = insertTreeItem(element(desc.get()), layer, items.envDataDescs, 0, false);
            // When the description was hidden or not inserted there is no parent for its data, so
            // they are passed over too.
            if (!descItem) continue;
            // Forced, so the data below a shown description are listed whatever their layer state,
            // even while inherited elements are hidden.
            for (const ODBObjectPtr& data : listedEnvDatas(desc.get()))
                insertTreeItem(element(data.get()), layer, descItem, 207, true);
        }
        for (uint32_t i = 0; items.envDataObjects && i < dd->getEnvDatasCount(); ++i)
            insertTreeItem(element(dd->getEnvDatas(i).get()), layer, items.envDataObjects, 0, false);
    }

    // 5.-7. The tables by semantic, then by service identifier.
    if (items.diagnosticData) {
        std::vector<ODBObjectPtr> tables = shownTables(layer);
        std::map<MString, std::vector<OmxTablePtr>> bySemantic;
        bool emptySemantic = false;
        for (const ODBObjectPtr& t : tables) {
            OmxTablePtr table(t.get());
            if (!table) continue;
            const MString semantic = table->getSemantic();
            // Tables without a semantic are only noted. With semantics "A", "A" and an empty one,
            // the result is a group "A" with two tables and an "<unassigned>" group with no items
            // below it.
            if (semantic.empty()) emptySemantic = true;
            else bySemantic[semantic].push_back(table);
        }
        for (auto& [semantic, list] : bySemantic) {
            auto* record = new CItemInfo(static_cast<int>(ecukind::TableGroup), CString(semantic.c_str()), dd.get());
            record->flags = 0x400;
            if (HTREEITEM group = insertTreeItem(record, layer, items.diagnosticData, 0, false))
                insertTablesBySid(group, list, variant);
        }
        if (emptySemantic) {
            auto* record = new CItemInfo(static_cast<int>(ecukind::TableGroup), CString(u"<unassigned>"), dd.get());
            record->flags = 0x2;
            // Inserted directly and last, so it stands behind the sorted groups. It is neither
            // indexed nor compared with the saved path.
            insertItem(record, u"<unassigned>", 1414, items.diagnosticData, TVI_LAST);
        }
    }
    // Writes the unassigned and summary handles back; collectParentItems needs them to place a new
    // service.
    m_variantMap[variant.get()] = items;
}

// Goes through the cases in order and then the default case, which the mux keeps separately from
// them.
void CEcuViewTreeView::fillDtcMuxItems(OmxMuxPtr mux, const structVariantTreeItem& items, OmxDiagLayerPtr variant) {
    if (!mux || !items.localDtcs) return;
    for (uint32_t i = 0; i < mux->getCasesCount(); ++i) insertMuxCaseDtcDops(mux->getCases(i).get(), items, variant);
    if (OmxDefaultCasePtr def = mux->getDefaultCase()) insertMuxCaseDtcDops(def.get(), items, variant);
}

void CEcuViewTreeView::insertMuxCaseDtcDops(ODBObject* muxCase, const structVariantTreeItem& items,
                                            OmxDiagLayerPtr variant) {
    ODBObjectPtr structure;
    // A case and a default case are different classes, though both refer to a structure. For
    // another object the structure stays null and the method returns below.
    if (OmxCasePtr c{muxCase}) structure = c->getStructureRefTarget();
    else if (OmxDefaultCasePtr d{muxCase}) structure = d->getStructureRefTarget();
    OmxBasicStructurePtr s(structure.get());
    if (!s || !items.localDtcs) return;
    DbManager* manager = getDbManager();
    for (uint32_t i = 0; i < s->getParamsCount(); ++i) {
        OmxParamPtr p = s->getParams(i);
        // Other parameter types are passed over; only value parameters are followed to their DOP.
        if (!p || paramTypeOf(p.get()) != eOmxParamType_Value) continue;
        ODBObjectPtr dop;
        const ODBReferencePtr ref = p->getDopRef();
        // A short-name reference is looked up by name in the context of the variant being filled,
        // so the same mux may lead to different DOPs in different variants. Other references have
        // a target that can be read directly.
        if (ref && ref->getKind() == ODBReference::SnRef) {
            ODBObjectPtr found = manager ? manager->findObjectByName(variant, ref.get()) : ODBObjectPtr();
            if (found && found->isA(eOmxClass_DtcDop)) dop = found;
        } else {
            dop = p->getDopRefTarget();
        }
        if (dop && dop->isA(eOmxClass_DtcDop)) {
            auto* r = new CItemInfo(dop.get());
            r->flags = 0x10;
            // No check is made for a DOP already listed: if two cases lead to the same one, it
            // gets two items.
            insertTreeItem(r, variant.get(), items.localDtcs, 0, false);
        }
    }
}

// Creates the groups on demand, so a service identifier without tables leaves no empty group. The
// caller's vector is emptied at the end.
void CEcuViewTreeView::insertTablesBySid(HTREEITEM group, std::vector<OmxTablePtr>& tables, OmxDiagLayerPtr variant) {
    // Parallel to kSidGroups: the handle at an index belongs to the row at that index, and null
    // means not made yet.
    HTREEITEM groups[std::size(kSidGroups)] = {};
    auto groupItem = [&](size_t g) {
        if (groups[g]) return groups[g];
        // The groups stand in the table's order whatever order their first tables come in.
        HTREEITEM after = TVI_FIRST;
        // Finds the nearest group already made that ranks before this one. If the "_2E" group
        // exists and a "_22" table follows, nothing ranks before "_22" and it goes first; a later
        // "_31" group is put after "_2E".
        for (size_t k = 0; k < g; ++k)
            if (groups[k]) after = groups[k];
        auto* record = new CItemInfo(static_cast<int>(ecukind::SidGroup), CString(kSidGroups[g].text), nullptr);
        record->flags = 0x2;
        groups[g] = insertItem(record, kSidGroups[g].text, kSidGroups[g].icon, group, after);
        return groups[g];
    };
    for (const OmxTablePtr& table : tables) {
        // The distance from the start of the array is the group's index, which holds because
        // sidGroupOf returns an element of that array.
        HTREEITEM parent = groupItem(static_cast<size_t>(&sidGroupOf(*table) - kSidGroups));
        if (!parent) continue;
        auto* r = new CItemInfo(table.get());
        r->flags = 0x400;
        insertTreeItem(r, variant.get(), parent, 0, false);
    }
    tables.clear();
}

// Tells whether a changed table no longer fits its place in the tree. A table without items is
// misplaced if it has a semantic and a shown variant should list it. A table with items is
// misplaced as soon as one of them stands under the wrong semantic or identifier group.
bool CEcuViewTreeView::tableMisplaced(ODBObject* object) const {
    OmxTablePtr table{ODBObjectPtr(object)};
    if (!table) return false;
    const CString semantic(table->getSemantic());
    const std::vector<HTREEITEM>* found = objectItems(object);
    if (!found || found->empty()) {
        // A table without a semantic gets no item, so having none is right.
        if (semantic.IsEmpty()) return false;
        // A table of a variant shown here that a group should now list.
        std::vector<ODBObject*> variants{getBaseVariant()};
        for (const OmxEcuVariantPtr& v : m_ecuVariants) variants.push_back(v.get());
        for (ODBObject* variant : variants)
            if (variant)
                for (const ODBObjectPtr& shown : shownTables(variant))
                    if (shown.get() == object) return true;
        return false;
    }
    const CTreeCtrl& c = GetTreeCtrl();
    const CString sidGroup(sidGroupOf(*table).text);
    for (HTREEITEM item : *found) {
        // The expected chain is table, identifier group, table group. An item with other parents
        // is left out of the comparison.
        HTREEITEM sid = c.GetParentItem(item);
        CItemInfo* sidRecord = sid ? getItemInfo(sid) : nullptr;
        HTREEITEM group = sid ? c.GetParentItem(sid) : nullptr;
        CItemInfo* groupRecord = group ? getItemInfo(group) : nullptr;
        if (!sidRecord || sidRecord->kind != static_cast<int>(ecukind::SidGroup) || !groupRecord ||
            groupRecord->kind != static_cast<int>(ecukind::TableGroup))
            continue;   // not an item of the table groups
        // If a table in SID_22_TABLEs has its names changed so that they contain "_2E" but not
        // "_22", sidGroupOf gives SID_2E_TABLEs and the texts differ. A semantic that was removed
        // counts as misplaced as well.
        if (semantic.IsEmpty() || groupRecord->text != semantic || sidRecord->text != sidGroup) return true;
    }
    return false;
}

// ---------------------------------------------------------------- new elements

void CEcuViewTreeView::collectParentItems(ODBObject* object, std::vector<HTREEITEM>& items) const {
    // Finds the items below which a new object belongs. The category items come from the current
    // layer only; without one, or when its categories were not built, the list stays empty.
    // Classes not named in the switch add nothing.
    DbManager* manager = getDbManager();
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    const structVariantTreeItem* v = layer ? variantItems(layer.get()) : nullptr;
    if (!v || !object) return;
    // An owner can be shown several times, and the new element then belongs under each of its
    // items.
    auto addAll = [&](ODBObject* owner) {
        if (const std::vector<HTREEITEM>* list = owner ? objectItems(owner) : nullptr)
            items.insert(items.end(), list->begin(), list->end());
    };
    auto add = [&](HTREEITEM item) {
        if (item) items.push_back(item);
    };
    ODBObject* parent = object->getParent();
    ODBObject* grandparent = parent ? parent->getParent() : nullptr;
    switch (object->getClassId()) {
    case eOmxClass_FunctClass:
        add(v->functionalUnits);
        break;
    case eOmxClass_DiagService: {
        OmxDiagServicePtr s(object);
        // Follows the same rule as fillVariantItems: under each class referred to, under
        // "<unassigned>" when there is no reference, and under "<summary>" either way.
        for (uint32_t i = 0; i < s->getFunctClassRefsCount(); ++i) addAll(s->getFunctClassRefsTarget(i).get());
        if (s->getFunctClassRefsCount() == 0) add(v->unassigned);
        add(v->summary);
        break;
    }
    case eOmxClass_DtcDop:
        add(v->dtcSets);
        break;
    case eOmxClass_EnvDataDesc:
        add(v->envDataDescs);
        break;
    case eOmxClass_EnvData:
        // The object two levels up tells the two places apart: a variant there means the data
        // belong in the general list, a description means they belong below that description's
        // items.
        if (grandparent && (grandparent->isA(eOmxClass_BaseVariant) || grandparent->isA(eOmxClass_EcuVariant))) add(v->envDataObjects);
        else if (grandparent && grandparent->isA(eOmxClass_EnvDataDesc)) addAll(grandparent);
        break;
    case eOmxClass_Dtc:
        addAll(grandparent);
        break;
    case eOmxClass_EnvDatas:
        addAll(parent);
        break;
    default:
        break;
    }
}

// Starts with the item itself and returns the nearest layer upwards. Below an ECU variant this
// gives that variant, since categories and groups without a layer object are passed over.
ODBObject* CEcuViewTreeView::layerOfItem(HTREEITEM item) const {
    for (HTREEITEM i = item; i; i = GetTreeCtrl().GetParentItem(i)) {
        CItemInfo* r = getItemInfo(i);
        if (r && isLayer(r->getObject())) return r->getObject();
    }
    return nullptr;
}

// Shows a newly made object under the parents that collectParentItems finds. With select set, the
// last item inserted becomes the selection and the view takes the focus.
void CEcuViewTreeView::insertObjectItems(ODBObject* object, bool select) {
    DbManager* manager = getDbManager();
    OmxDiagLayerPtr current = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!current || !object) return;
    std::vector<HTREEITEM> parents;
    collectParentItems(object, parents);
    HTREEITEM last = nullptr;
    for (HTREEITEM parent : parents) {
        // An element already shown under that parent (announced twice) keeps its one item.
        bool shown = false;
        if (const std::vector<HTREEITEM>* items = objectItems(object))
            for (HTREEITEM i : *items) shown = shown || GetTreeCtrl().GetParentItem(i) == parent;
        if (shown) continue;
        ODBObject* layer = layerOfItem(parent);
        if (!layer) layer = current.get();
        auto* r = new CItemInfo(object);
        // As in fillVariantItems, the flag set here lasts only for objects outside the layer-state
        // rules.
        r->flags = isHeldBy(object, layer) ? 0x10 | CItemInfo::kWizard : 0x10;
        if (HTREEITEM item = insertTreeItem(r, layer, parent, 0, false)) last = item;
    }
    if (!select) return;
    // The path is stored before the item is selected. When nothing was inserted, last is null and
    // the stored path becomes empty, while the selection stays as it was.
    manager->setEcuViewPath(getItemPathText(last));
    if (last) GetTreeCtrl().SelectItem(last);
    takeFocus();
}

// ---------------------------------------------------------------- removal

void CEcuViewTreeView::deleteChildItems(HTREEITEM item) {
    // Deletes what lies below the item, or the whole tree for null or TVI_ROOT, children before
    // their parents. Each record is deleted along with its item, so pointers to records must be
    // given up beforehand.
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM child = item && item != TVI_ROOT ? tree.GetChildItem(item) : tree.GetRootItem();
    while (child) {
        // Taken before the deletion, because the handle of a deleted item can no longer be asked
        // for its sibling.
        HTREEITEM next = tree.GetNextSiblingItem(child);
        if (tree.ItemHasChildren(child)) deleteChildItems(child);
        CItemInfo* record = getItemInfo(child);
        // The remembered selection must not outlive its record; the same is done for the selected
        // item's handle below.
        if (record == m_selectionRecord) m_selectionRecord = nullptr;
        if (record && record->getObject()) removeObjectItem(record->getObject(), child);
        if (child == m_selectedItem) m_selectedItem = nullptr;
        // Zeroed first, so a notification sent during the deletion finds no record through
        // getItemInfo. The record itself is deleted after the item.
        tree.SetItemData(child, 0);
        tree.DeleteItem(child);
        delete record;
        child = next;
    }
}

void CEcuViewTreeView::clearTree(bool) {
    CTreeCtrl& tree = GetTreeCtrl();
    // The DbManager forgets the record it was given before the record goes.
    if (DbManager* manager = getDbManager(); manager && m_selectionRecord &&
                                             manager->getEcuViewItem() == m_selectionRecord)
        manager->selectEcuViewElement(nullptr);
    m_selectionRecord = nullptr;
    {
        // Removing the items announces no selection.
        m_clearing = true;
        // Deselecting comes first and under m_clearing, so the control does not move the selection
        // from one item to the next while they are being deleted.
        tree.SelectItem(nullptr);
        deleteChildItems(TVI_ROOT);
        m_clearing = false;
    }
    m_selectionRecord = nullptr;
    m_selectedItem = nullptr;
    // The index, the variant map and the two top handles refer to items that no longer exist, so
    // they have to be emptied together with the tree.
    m_objectItems.clear();
    m_variantMap.clear();
    m_ecuVariants.clear();
    m_rootItem = nullptr;
    m_variantsItem = nullptr;
}

// ---------------------------------------------------------------- index and paths

void CEcuViewTreeView::addObjectItem(ODBObject* object, HTREEITEM item) {
    if (!object || !item) return;
    // Creates the entry on first use. The same handle is kept once, while one object may have many
    // different handles.
    std::vector<HTREEITEM>& list = m_objectItems[object];
    for (HTREEITEM i : list)
        if (i == item) return;
    list.push_back(item);
}

// Null means that the object has no item, since removeObjectItem drops a list that has become
// empty. The pointer leads into the index and must not be used across insertions or removals for
// that object.
const std::vector<HTREEITEM>* CEcuViewTreeView::objectItems(ODBObject* object) const {
    auto it = m_objectItems.find(object);
    return it == m_objectItems.end() ? nullptr : &it->second;
}

// Affects the index only; the items stay in the tree.
void CEcuViewTreeView::removeObjectItems(ODBObject* object) { m_objectItems.erase(object); }

// The object's other items keep following it.
void CEcuViewTreeView::removeObjectItem(ODBObject* object, HTREEITEM item) {
    auto it = m_objectItems.find(object);
    if (it == m_objectItems.end()) return;
    std::erase(it->second, item);
    if (it->second.empty()) m_objectItems.erase(it);
}

// Builds the path from the item up to the root, putting each parent's text in front. For a
// third-level item this gives "Base<::>Error Memory<::>Sets of DTCs", with no separator at the
// start. The displayed texts are used, owner suffixes included, so a renamed element has a
// different path.
CString CEcuViewTreeView::getItemPathText(HTREEITEM item) const {
    CString path;
    const CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM i = item; i; i = tree.GetParentItem(i)) {
        path = tree.GetItemText(i) + path;
        if (tree.GetParentItem(i)) path = CString(u"<::>") + path;
    }
    return path;
}

void CEcuViewTreeView::matchSavedPath(HTREEITEM& match, HTREEITEM item) const {
    DbManager* manager = getDbManager();
    if (!manager || !item) return;
    const CString saved = manager->getEcuViewPath();
    // Compares texts, not objects: of two items with the same path, the one tested last wins. An
    // empty saved path matches nothing.
    if (!saved.IsEmpty() && getItemPathText(item) == saved) match = item;
}

// Reads the base variant from the top item's record, so it is null before the build and after
// clearTree.
OmxBaseVariant* CEcuViewTreeView::getBaseVariant() const {
    CItemInfo* root = getItemInfo(m_rootItem);
    ODBObject* object = root ? root->getObject() : nullptr;
    return object && object->isA(eOmxClass_BaseVariant) ? static_cast<OmxBaseVariant*>(object) : nullptr;
}

OmxEcuVariantPtr CEcuViewTreeView::getEcuVariantAt(int index) const {
    // An index outside the list gives an empty pointer.
    if (index < 0 || static_cast<size_t>(index) >= m_ecuVariants.size()) return {};
    return m_ecuVariants[static_cast<size_t>(index)];
}
