/*
 * Shows the locations of a database as a tree: fixed folders, and under them nodes for the
 * database's objects. Items carry a heap-allocated CItemInfo in their item data, and itemByObject
 * leads from an object back to its node, so the two must be kept in step. Database notifications
 * add, rename and remove nodes, while a selection by the user travels the other way and sets the
 * manager's current location. m_followingManager and the count of running changes keep these two
 * directions from starting each other. buildRootItems has to run before objects are inserted,
 * since their nodes hang under the fixed items.
 */
#include "navigators/LocationTree.h"

#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/omx.h"
#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "hub/ItemInfo.h"
#include "navigators/LocationDialogs.h"
#include "navigators/NodeKinds.h"
#include "hub/OutputView.h"
#include "navigators/resources/resource.h"

#include <utility>

namespace {
// Carries no parameters: the node to apply waits in m_chosenLater of the tree that gets the
// message.
constexpr UINT WM_APPLY_CHOSEN_LOCATION = WM_USER + 0x342;
}  // namespace

IMPLEMENT_DYNCREATE(CLocationTree, CTreeView)

BEGIN_MESSAGE_MAP(CLocationTree, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelchanged)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblclk)
    ON_NOTIFY_REFLECT(NM_SETFOCUS, OnSetFocusNotify)
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
    ON_WM_HELPINFO()
    ON_UPDATE_COMMAND_UI(ID_NAV_DELETE_DATA, OnUpdateDeleteData)
    ON_MESSAGE(WM_APPLY_CHOSEN_LOCATION, OnApplyChosenLocation)
END_MESSAGE_MAP()

namespace {

// Location changes running now, in any navigator: the fills they start must not nest. A tree
// whose posted choice came while one still ran waits for its end.
int g_locationChanges = 0;
// Window handles and not pointers, so a tree destroyed while it waits is recognised by IsWindow
// and passed over.
std::vector<HWND> g_waitingForChange;

// Sets the manager's location with the running count raised, so that selections made by the fills
// can be told from fresh choices. Calls may nest: with two running, the inner one lowers the count
// from 2 to 1 and returns, and the outer one reaches 0 and wakes the waiting trees. A null
// location stands for a selected folder.
void changeLocation(DbManager* manager, ODBObject* location) {
    ++g_locationChanges;
    manager->setCurrentLocation(location);
    if (--g_locationChanges) return;
    // The list is emptied before the messages go out. A tree that finds yet another change running
    // when its message arrives has to enter itself again.
    for (HWND tree : std::exchange(g_waitingForChange, {}))
        if (::IsWindow(tree)) ::PostMessage(tree, WM_APPLY_CHOSEN_LOCATION, 0, 0);
}

// Rank of the layer classes among siblings, used where one parent holds several of them, as the
// layer root does when containers are hidden. It matches the order of the groups in
// insertLayerContainer.
constexpr DbObjectClass kLayerOrder[] = {eOmxClass_EcuSharedData, eOmxClass_Protocol, eOmxClass_FunctionalGroup, eOmxClass_BaseVariant, eOmxClass_EcuVariant};

// Gives an icon id, not an image index; insertObjectItem converts it with getIconImageIndex.
int layerIcon(DbObjectClass c) {
    switch (c) {
    case eOmxClass_Protocol: return 521;
    case eOmxClass_EcuSharedData: return 506;
    case eOmxClass_BaseVariant: return 523;
    case eOmxClass_FunctionalGroup: return 522;
    case eOmxClass_EcuVariant: return 524;
    default: return 102;
    }
}

// Gives 0 for a class that is no layer, which findLayerGroupItem takes as "no group".
int groupKindOfLayer(DbObjectClass c) {
    switch (c) {
    case eOmxClass_EcuSharedData: return navkind::SharedData;
    case eOmxClass_Protocol: return navkind::Protocols;
    case eOmxClass_FunctionalGroup: return navkind::FunctionalGroups;
    case eOmxClass_BaseVariant: return navkind::BaseVariants;
    case eOmxClass_EcuVariant: return navkind::EcuVariants;
    default: return 0;
    }
}

// Classes whose nodes follow changes and deletions.
bool isLocationClass(DbObjectClass c) {
    switch (c) {
    case eOmxClass_ComparamSpec: case eOmxClass_DiagLayerContainer: case eOmxClass_VehicleInfoSpec: case eOmxClass_VehicleInformation: case eOmxClass_Protocol: case eOmxClass_EcuSharedData: case eOmxClass_BaseVariant: case eOmxClass_FunctionalGroup: case eOmxClass_EcuVariant: case eOmxClass_Flash:
    case eOmxClass_MultipleEcuJobSpec: case eOmxClass_Catalog: case eOmxClass_ComparamSubset: case eOmxClass_EcuConfig: case eOmxClass_FunctionDictionary:
        return true;
    default:
        return false;
    }
}

CString loadString(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

// Null and unnamed objects give an empty string, so callers can compare or display the result
// without a check.
CString shortName(ODBObject* o) {
    ODBObject* named = o ? o->cast(eOmxClass_NamedObject) : nullptr;
    return named ? CString(named->getShortName()) : CString();
}

}  // namespace

// Leaves object nodes alone, as well as items whose data was already cleared for deletion. The
// normal and the selected image are set alike, so selecting a folder doesn't change its picture.
void updateFolderIcon(CTreeCtrl& tree, HTREEITEM item, bool expanded) {
    auto* info = reinterpret_cast<CItemInfo*>(tree.GetItemData(item));
    if (!info || !(info->flags & CItemInfo::kFolder)) return;
    int image = getIconImageIndex(expanded ? 101 : 100);
    tree.SetItemImage(item, image, image);
}

// F4 counts as handled even when there is no output view to receive it, so the caller never passes
// it on to the tree control.
bool forwardF4ToOutput(DbManager* manager, UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar != VK_F4) return false;
    if (COutputView* out = manager ? manager->getOutputView() : nullptr) out->OnKeyDown(nChar, nRepCnt, nFlags);
    return true;
}

void showNavigatorHelp(const char16_t* topic) {
    if (auto& f = dbHubServices().showHelpTopic) f(CString(topic));
}

// The setting is read once here; afterwards only rebuildHidingContainers changes hideDLCs, because
// the nodes in the tree must agree with it.
CLocationTree::CLocationTree() : hideDLCs(getHideDLCs() != 0) { linkNavigatorResources(); }

CLocationTree::~CLocationTree() {
    // The window is gone by now; the records were freed with its items.
    itemByObject.clear();
    destroyView();
}

// Gives null for a null item, and also for an item whose data was set to 0 just before its
// deletion, so callers have to test the result.
CItemInfo* CLocationTree::getItemInfo(HTREEITEM item) const {
    return item ? reinterpret_cast<CItemInfo*>(GetTreeCtrl().GetItemData(item)) : nullptr;
}

// May be called before the window exists or after it is gone; the tree control can't be asked
// then.
CItemInfo* CLocationTree::getSelectedRecord() const {
    if (!GetSafeHwnd()) return nullptr;
    return getItemInfo(GetTreeCtrl().GetSelectedItem());
}

// Makes a folder node. The record is allocated here and from then on belongs to the item:
// clearSubtree frees it. It is made from a kind and not from an object, so the searches, which
// want kind 1 with an object, pass over it.
HTREEITEM CLocationTree::insertFixed(int kind, UINT stringId, HTREEITEM parent, HTREEITEM after) {
    auto* info = new CItemInfo(kind);
    info->flags |= CItemInfo::kCategory | CItemInfo::kFolder;
    const CString caption = loadString(stringId);
    info->text = caption;
    const int image = getIconImageIndex(100);
    return GetTreeCtrl().InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, caption, image,
                                    image, 0, 0, reinterpret_cast<LPARAM>(info), parent, after);
}

// m_odxItem comes first because the folders after it are inserted beneath it; m_pdxItem stands
// beside it at the top level. With TVI_LAST the order of the calls is the order on screen.
void CLocationTree::buildRootItems() {
    m_odxItem = insertFixed(navkind::OdxRoot, IDS_LOC_ODX, TVI_ROOT, TVI_LAST);
    m_comparamSpecItem = insertFixed(navkind::ComparamSpecs, IDS_LOC_COMPARAM_SPECS, m_odxItem, TVI_LAST);
    m_comparamSubsetItem = insertFixed(navkind::ComparamSubsets, IDS_LOC_COMPARAM_SUBSETS, m_odxItem, TVI_LAST);
    // With containers hidden the layers hang directly under this node, so its caption differs.
    // rebuildHidingContainers has to translate the caption in saved paths for that reason.
    m_layerRootItem = insertFixed(navkind::LayerContainers, hideDLCs ? IDS_LOC_LAYERS : IDS_LOC_LAYER_CONTAINERS, m_odxItem, TVI_LAST);
    m_ecuConfigItem = insertFixed(navkind::EcuConfigs, IDS_LOC_ECU_CONFIGS, m_odxItem, TVI_LAST);
    m_functionDictionaryItem = insertFixed(navkind::FunctionDictionaries, IDS_LOC_FUNCTION_DICTIONARIES, m_odxItem, TVI_LAST);
    m_vehicleInfoItem = insertFixed(navkind::VehicleInfoSpecs, IDS_LOC_VEHICLE_INFO_SPECS, m_odxItem, TVI_LAST);
    m_flashItem = insertFixed(navkind::Flash, IDS_LOC_FLASH, m_odxItem, TVI_LAST);
    m_multipleEcuJobItem = insertFixed(navkind::MultipleEcuJobSpecs, IDS_LOC_MULTIPLE_ECU_JOB_SPECS, m_odxItem, TVI_LAST);
    m_pdxItem = insertFixed(navkind::Pdx, IDS_LOC_PDX, TVI_ROOT, TVI_LAST);
}

// Creates the node and its record but doesn't enter it in itemByObject; each caller does that, and
// a node left out would be inserted a second time by onObjectInserted.
HTREEITEM CLocationTree::insertObjectItem(ODBObject* object, HTREEITEM parent, HTREEITEM after, int icon) {
    auto* info = new CItemInfo(object);
    const int image = getIconImageIndex(icon);
    return GetTreeCtrl().InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE,
                                    info->text, image, image, 0, 0, reinterpret_cast<LPARAM>(info), parent,
                                    after);
}

// Puts the new node on top, unsorted: inserting A, B and C shows C, B, A. The map entry is made
// before the selection, because selecting runs OnSelchanged and can change the location, and
// notifications arriving then must already find the node.
HTREEITEM CLocationTree::insertSingle(ODBObject* object, HTREEITEM parent, int icon, bool select) {
    HTREEITEM item = insertObjectItem(object, parent, TVI_FIRST, icon);
    itemByObject[object] = item;
    updateChildrenFlag(parent);
    if (select) GetTreeCtrl().Select(item, TVGN_CARET);
    return item;
}

HTREEITEM CLocationTree::insertComparamSpecNode(ODBObject* o, bool s) { return insertSingle(o, m_comparamSpecItem, 507, s); }
HTREEITEM CLocationTree::insertComparamSubsetNode(ODBObject* o, bool s) { return insertSingle(o, m_comparamSubsetItem, 507, s); }
HTREEITEM CLocationTree::insertEcuConfigNode(ODBObject* o, bool s) { return insertSingle(o, m_ecuConfigItem, 513, s); }
HTREEITEM CLocationTree::insertFunctionDictionaryNode(ODBObject* o, bool s) { return insertSingle(o, m_functionDictionaryItem, 516, s); }
HTREEITEM CLocationTree::insertVehicleInfoSpecNode(ODBObject* o, bool s) { return insertSingle(o, m_vehicleInfoItem, 511, s); }
HTREEITEM CLocationTree::insertFlashNode(ODBObject* o, bool s) { return insertSingle(o, m_flashItem, 509, s); }
HTREEITEM CLocationTree::insertMultipleEcuJobSpecNode(ODBObject* o, bool s) { return insertSingle(o, m_multipleEcuJobItem, 320, s); }
HTREEITEM CLocationTree::insertPdxNode(ODBObject* o, bool s) { return insertSingle(o, m_pdxItem, 512, s); }

// Inserts a container with its layers. With containers shown, it gets a node with five group
// folders; with containers hidden, only its layers appear, under the layer root. If
// wantContainerItem is false, the result is the layer node at the manager's location, or null. If
// it is true, the result is the container's node, or m_odxItem when containers are hidden.
HTREEITEM CLocationTree::insertLayerContainer(ODBObject* container, bool wantContainerItem) {
    HTREEITEM containerItem = nullptr;
    HTREEITEM groups[5] = {};
    static const UINT groupStrings[5] = {IDS_LOC_SHARED_DATA, IDS_LOC_PROTOCOLS, IDS_LOC_FUNCTIONAL_GROUPS,
                                         IDS_LOC_BASE_VARIANTS, IDS_LOC_ECU_VARIANTS};
    if (!hideDLCs) {
        containerItem = insertObjectItem(container, m_layerRootItem, TVI_FIRST, 1108);
        HTREEITEM after = TVI_FIRST;
        // The group kinds are counted up from navkind::SharedData, so those five constants must be
        // consecutive and in the order of groupStrings and listClasses. findLayerGroupItem later
        // finds a group by this kind. Chaining "after" keeps the folders in that order.
        for (int g = 0; g < 5; ++g) after = groups[g] = insertFixed(navkind::SharedData + g, groupStrings[g], containerItem, after);
    }
    // The container's layer lists in the order of the groups.
    static const DbObjectClass listClasses[5] = {eOmxClass_EcuSharedData, eOmxClass_Protocol, eOmxClass_FunctionalGroup, eOmxClass_BaseVariant, eOmxClass_EcuVariant};
    const CString locationPath = getDbManager() ? getDbManager()->getLocationPath() : CString();
    HTREEITEM remembered = nullptr;
    for (int g = 0; g < 5; ++g) {
        // The container's lists are searched anew for each group, so the order in which the
        // container stores them doesn't matter, and several lists of one class all end up in the
        // same group.
        for (uint32_t l = 0; l < container->getListCount(); ++l) {
            if (container->getListClass(l) != listClasses[g]) continue;
            for (uint32_t i = 0; i < container->getChildCount(l); ++i) {
                ODBObject* layer = container->getChild(l, i);
                if (!layer) continue;
                // Not selected here: that would change the location in the middle of the fill. The
                // node to select is only remembered and handed to the caller.
                HTREEITEM item = insertLayerNode(layer, hideDLCs ? m_layerRootItem : groups[g], false);
                itemByObject[layer] = item;
                if (!locationPath.IsEmpty() && CString(layer->getPath()) == locationPath) remembered = item;
            }
        }
    }
    // A hidden container has no node and must not enter the map, where a null item would pass for
    // a node.
    if (!hideDLCs) {
        itemByObject[container] = containerItem;
        updateChildrenFlag(containerItem);
    }
    if (!wantContainerItem) return remembered;
    return hideDLCs ? m_odxItem : containerItem;
}

// Inserts a layer at its sorted place. The parent is a group folder holding one class, or the
// layer root holding all of them; the position search copes with both.
HTREEITEM CLocationTree::insertLayerNode(ODBObject* layer, HTREEITEM parent, bool select) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM after = findSortedInsertPosition(layer, parent, kLayerOrder, 5);
    HTREEITEM item = insertObjectItem(layer, parent, after, layerIcon(layer->getClassId()));
    updateChildrenFlag(parent);
    if (select) tree.Select(item, TVGN_CARET);
    itemByObject[layer] = item;
    return item;
}

// Gives the item to insert after, sorting by class and then by short name without regard to case.
// Take the siblings protocol A and base variants K and M. Base variant L passes K and stops at M,
// so it goes after K. A functional group has no sibling of its class and goes after A, the last
// node of a lower rank. Shared data ranks 0 and gets TVI_FIRST.
HTREEITEM CLocationTree::findSortedInsertPosition(ODBObject* object, HTREEITEM parent, const DbObjectClass* order,
                                                  int orderCount) {
    CTreeCtrl& tree = GetTreeCtrl();
    const CString name = shortName(object);
    const DbObjectClass cls = object->getClassId();
    HTREEITEM previous = TVI_FIRST, lastSame = nullptr;
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child)) {
        CItemInfo* info = getItemInfo(child);
        if (info && info->kind == 1 && info->object && info->object->getClassId() == cls) {
            // "previous" may be a node of another class: a base variant B, placed before K, goes
            // after protocol A. On equal names the new node goes in front of the old one.
            if (shortName(info->object).CompareNoCase(name) >= 0) return previous;
            lastSame = child;
        }
        previous = child;
    }
    // Every sibling of the class sorts lower, so the new node closes their run.
    if (lastSame) return lastSame;
    // A class missing from the order keeps the rank orderCount, which places it behind all the
    // listed classes.
    int rank = orderCount;
    for (int i = 0; i < orderCount; ++i)
        if (order[i] == cls) rank = i;
    HTREEITEM answer = TVI_FIRST;
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child)) {
        CItemInfo* info = getItemInfo(child);
        if (!info || info->kind != 1 || !info->object) continue;
        for (int i = 0; i < rank; ++i)
            if (order[i] == info->object->getClassId()) answer = child;
    }
    return answer;
}

// Brings the expand button in line with the children really there; call it after adding to or
// emptying a parent. A category that lost its last child also gets the closed folder icon back, as
// it would otherwise go on showing the open one.
void CLocationTree::updateChildrenFlag(HTREEITEM item) {
    if (!item) return;
    CTreeCtrl& tree = GetTreeCtrl();
    TVITEM tv{};
    tv.mask = TVIF_CHILDREN;
    tv.hItem = item;
    tree.GetItem(&tv);
    const bool hasChild = tree.GetChildItem(item) != nullptr;
    if ((tv.cChildren != 0) != hasChild) {
        tv.cChildren = hasChild ? 1 : 0;
        tree.SetItem(&tv);
    }
    CItemInfo* info = getItemInfo(item);
    if (info && (info->flags & CItemInfo::kCategory) && !hasChild) {
        const int image = getIconImageIndex(100);
        tree.SetItemImage(item, image, image);
    }
}

// With "all", the fixed folders go too and buildRootItems must run before the next fill; otherwise
// only their contents are removed.
void CLocationTree::clearTree(bool all) {
    if (!GetSafeHwnd()) return;
    // The selection is dropped while the records are still alive. OnSelchanged then hands the
    // document a null record and returns without touching the manager's location, so emptying the
    // tree doesn't count as a choice.
    GetTreeCtrl().SelectItem(nullptr);
    if (!all) {
        for (HTREEITEM fixed : {m_comparamSpecItem, m_comparamSubsetItem, m_layerRootItem, m_ecuConfigItem,
                                m_functionDictionaryItem, m_vehicleInfoItem, m_flashItem, m_multipleEcuJobItem,
                                m_pdxItem})
            if (fixed) {
                clearSubtree(fixed);
                updateChildrenFlag(fixed);
            }
        return;
    }
    clearSubtree(TVI_ROOT);
    // These handles died with their items; null keeps them from being used as parents, and
    // updateChildrenFlag ignores null.
    m_odxItem = m_pdxItem = m_flashItem = m_comparamSpecItem = m_comparamSubsetItem = m_vehicleInfoItem =
        m_layerRootItem = m_multipleEcuJobItem = m_ecuConfigItem = m_functionDictionaryItem = nullptr;
}

// Deletes everything below the item but not the item itself; TVI_ROOT means the whole tree.
// Children go before their parent, so each record is freed exactly once, by this function and not
// by the control.
void CLocationTree::clearSubtree(HTREEITEM item) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM child = tree.GetChildItem(item == TVI_ROOT ? nullptr : item);
    if (item == TVI_ROOT) child = tree.GetRootItem();
    while (child) {
        // Fetched before the deletion, since a deleted item can't be asked for its sibling.
        HTREEITEM next = tree.GetNextSiblingItem(child);
        clearSubtree(child);
        CItemInfo* info = getItemInfo(child);
        // The object is the map's key and is read from the record, so this has to come before the
        // record is freed.
        if (info && info->kind == 1) itemByObject.erase(info->object);
        // Cleared first, so that a notification raised by DeleteItem finds no record instead of a
        // freed one.
        tree.SetItemData(child, 0);
        delete info;
        tree.DeleteItem(child);
        child = next;
    }
}

// Tests the descendants of a node before the node itself, and never tests start. Null or TVI_ROOT
// searches the whole tree. The match function only sees records with a non-null object, so it may
// use the object unchecked.
HTREEITEM CLocationTree::findDepthFirst(HTREEITEM start, const std::function<bool(CItemInfo*)>& match) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM child = (!start || start == TVI_ROOT) ? tree.GetRootItem() : tree.GetChildItem(start);
    for (; child; child = tree.GetNextSiblingItem(child)) {
        if (HTREEITEM found = findDepthFirst(child, match)) return found;
        CItemInfo* info = getItemInfo(child);
        if (info && info->kind == 1 && info->object && match(info)) return child;
    }
    return nullptr;
}

HTREEITEM CLocationTree::findItemByObject(ODBObject* object, HTREEITEM start) {
    return findDepthFirst(start, [&](CItemInfo* i) { return i->object == object; });
}

HTREEITEM CLocationTree::findItemByPath(LPCTSTR path, HTREEITEM start) {
    if (!path) return nullptr;
    const MString text(path);
    return findDepthFirst(start, [&](CItemInfo* i) { return i->object->getPath() == text; });
}

// Short names need not be unique: the first hit in depth-first order is returned. Objects that
// can't be cast to a named object are skipped.
HTREEITEM CLocationTree::findItemByShortName(LPCTSTR name, HTREEITEM start) {
    if (!name) return nullptr;
    const MString text(name);
    return findDepthFirst(start, [&](CItemInfo* i) {
        ODBObject* named = i->object->cast(eOmxClass_NamedObject);
        return named && named->getShortName() == text;
    });
}

void CLocationTree::selectIfNotSelected(HTREEITEM item) {
    if (GetTreeCtrl().GetSelectedItem() != item) GetTreeCtrl().Select(item, TVGN_CARET);
}

// Selects the layer a path lies in, or failing that its container. Each part of a path ends in
// '>': in "C>L>x>" the marks at 1 and 3 give the layer path "C>L>" and the container path "C>". A
// path without any '>' selects nothing.
bool CLocationTree::selectByPath(LPCTSTR path, bool edit) {
    if (!path || !GetSafeHwnd()) return false;
    const MString text(path);
    const size_t first = text.find(u'>');
    if (first == MString::npos) return false;
    const size_t second = text.find(u'>', first + 1);
    if (second != MString::npos) {
        const MString layerPath = text.substr(0, second + 1);
        if (HTREEITEM item = findItemByPath(layerPath.c_str(), TVI_ROOT)) {
            selectIfNotSelected(item);
            DbManager* manager = getDbManager();
            // A dialog opens only if the path names the layer itself; "C>L>x>" merely selects L.
            // The layer to edit comes from the manager and not from the node, which is why the
            // selection, and the location change it starts, must come first.
            if (layerPath == text && edit && manager) {
                if (OmxDiagLayerPtr layer = manager->getCurrentDiagLayer()) {
                    if (layer->getClassId() != eOmxClass_EcuSharedData) {
                        if (locationDialogs().editLayer) locationDialogs().editLayer(layer.get(), manager, false, nullptr);
                        return false;
                    }
                    if (locationDialogs().editSnLnDesc)
                        locationDialogs().editSnLnDesc(layer.get(), CString(u"Change EcuSharedData"), 0, manager, nullptr);
                    return true;
                }
            }
            return true;
        }
    }
    // Reached when the path has one part only or its layer has no node. With containers hidden
    // there is no container node to find either, and the result is false.
    const MString containerPath = text.substr(0, first + 1);
    HTREEITEM item = findItemByPath(containerPath.c_str(), TVI_ROOT);
    if (!item) return false;
    selectIfNotSelected(item);
    return true;
}

// The caption is kept twice, in the record and in the control, and both are refreshed. Folders
// have no object and keep their text.
void CLocationTree::updateItem(HTREEITEM item) {
    CItemInfo* info = getItemInfo(item);
    if (!info || !info->object) return;
    info->text = shortName(info->object);
    GetTreeCtrl().SetItemText(item, info->text);
    const int image = getElementImageIndex(info->object->getClassId());
    GetTreeCtrl().SetItemImage(item, image, image);
}

// Climbs from the selected node to the nearest container. The result points into m_containerName,
// so it holds only until the next call changes that member; copy it to keep it. Null means that no
// container lies above the selection.
LPCTSTR CLocationTree::getSelectedLayerContainer() {
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM item = tree.GetSelectedItem(); item; item = tree.GetParentItem(item)) {
        CItemInfo* info = getItemInfo(item);
        if (info && info->kind == 1 && info->object && info->object->getClassId() == eOmxClass_DiagLayerContainer) {
            m_containerName = shortName(info->object);
            return m_containerName;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- notifications

void CLocationTree::onDatabaseOpened() {
    // Fills the fixed folders from the database root, so they must exist already. Nothing is
    // selected until the fill is complete.
    DbManager* manager = getDbManager();
    if (!manager || !GetSafeHwnd()) return;
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    if (!root) return;
    // Told twice of one open (by the database and by the frame that shows it): the tree shows
    // it already. Every refill empties the tree first.
    if (!itemByObject.empty()) return;
    const CString locationPath = manager->getLocationPath();
    HTREEITEM remembered = nullptr;
    // An empty location path means no location, and must not match an object whose own path is
    // empty.
    auto matches = [&](ODBObject* o) { return !locationPath.IsEmpty() && CString(o->getPath()) == locationPath; };
    for (uint32_t g = 0; g < root->getListCount(); ++g) {
        for (uint32_t j = 0; j < root->getChildCount(g); ++j) {
            ODBObject* o = root->getChild(g, j);
            if (!o) continue;
            HTREEITEM item = nullptr;
            if (o->isA(eOmxClass_ComparamSpec)) item = insertComparamSpecNode(o, false);
            else if (o->isA(eOmxClass_ComparamSubset)) item = insertComparamSubsetNode(o, false);
            else if (o->isA(eOmxClass_VehicleInfoSpec)) item = insertVehicleInfoSpecNode(o, false);
            else if (o->isA(eOmxClass_Flash)) item = insertFlashNode(o, false);
            else if (o->isA(eOmxClass_DiagLayerContainer)) {
                // The container enters its own nodes in the map. What comes back is one of its
                // layers, if the current location is among them, so a null must not wipe out an
                // earlier find.
                if (HTREEITEM layer = insertLayerContainer(o, false)) remembered = layer;
                continue;
            } else if (o->isA(eOmxClass_Catalog)) item = insertPdxNode(o, false);
            else if (o->isA(eOmxClass_MultipleEcuJobSpec)) item = insertMultipleEcuJobSpecNode(o, false);
            else if (o->isA(eOmxClass_EcuConfig)) item = insertEcuConfigNode(o, false);
            else if (o->isA(eOmxClass_FunctionDictionary)) item = insertFunctionDictionaryNode(o, false);
            else continue;
            if (matches(o)) remembered = item;
        }
    }
    EnableWindow(TRUE);
    // Selected once, after the loops, so the single location change this can start finds a
    // complete tree.
    if (remembered) GetTreeCtrl().Select(remembered, TVGN_CARET);
}

void CLocationTree::onDatabaseClosing() { clearTree(); }

// The caret goes to the new location's node before the navigators fill for it (the Data Navigator
// shows the categories of the node selected here), and as a move of the manager's own: taken as a
// choice, it would start the same change again inside this one, once more per window.
void CLocationTree::onLocationChanging(ODBObject*, ODBObject* location) { followManager(location); }

// A node made during the change is selected once it is there.
void CLocationTree::onLocationSelected(ODBObject* location) { followManager(location); }

void CLocationTree::followManager(ODBObject* location) {
    if (!GetSafeHwnd() || !location) return;
    HTREEITEM item = findItemByObject(location, TVI_ROOT);
    // A node the user chose meanwhile keeps the caret: its location comes next.
    if (!item || m_chosenLater) return;
    // The old value is put back instead of false, so a nested call doesn't switch the flag off for
    // the outer one. While it is set, OnSelchanged still updates the document's record but leaves
    // the manager alone.
    const bool outer = std::exchange(m_followingManager, true);
    selectIfNotSelected(item);
    m_followingManager = outer;
}

// An object already in the map is ignored, so a repeated notice makes no second node. Single
// objects and layers are selected on insertion, which also makes them the current location.
void CLocationTree::onObjectInserted(ODBObject* object) {
    if (!object || !GetSafeHwnd() || itemByObject.count(object)) return;
    switch (object->getClassId()) {
    case eOmxClass_ComparamSpec: insertComparamSpecNode(object, true); break;
    case eOmxClass_ComparamSubset: insertComparamSubsetNode(object, true); break;
    case eOmxClass_VehicleInfoSpec: insertVehicleInfoSpecNode(object, true); break;
    case eOmxClass_Flash: insertFlashNode(object, true); break;
    case eOmxClass_MultipleEcuJobSpec: insertMultipleEcuJobSpecNode(object, true); break;
    case eOmxClass_Catalog: insertPdxNode(object, true); break;
    case eOmxClass_EcuConfig: insertEcuConfigNode(object, true); break;
    case eOmxClass_FunctionDictionary: insertFunctionDictionaryNode(object, true); break;
    case eOmxClass_DiagLayerContainer: insertLayerContainer(object, true); break;
    case eOmxClass_Protocol: case eOmxClass_EcuSharedData: case eOmxClass_BaseVariant: case eOmxClass_FunctionalGroup: case eOmxClass_EcuVariant:
        // Without a node for its container the layer is skipped. insertLayerContainer reads the
        // container's lists when that node is made, and picks up the layers then.
        if (HTREEITEM group = findLayerGroupItem(object)) insertLayerNode(object, group, true);
        break;
    default:
        break;
    }
}

void CLocationTree::onObjectMoved(ODBObject* object) { onObjectInserted(object); }

// Finds the folder a layer belongs in: the layer's parent leads through the map to the container
// node, and the group is recognised by its kind, not by its caption.
HTREEITEM CLocationTree::findLayerGroupItem(ODBObject* layer) {
    if (hideDLCs) return m_layerRootItem;
    auto it = itemByObject.find(layer->getParent());
    const int kind = groupKindOfLayer(layer->getClassId());
    if (it == itemByObject.end() || !kind) return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM child = tree.GetChildItem(it->second); child; child = tree.GetNextSiblingItem(child)) {
        CItemInfo* info = getItemInfo(child);
        if (info && static_cast<int>(info->kind) == kind) return child;
    }
    return nullptr;
}

void CLocationTree::onObjectChanged(ODBObject* object) {
    if (!object || !isLocationClass(object->getClassId())) return;
    auto it = itemByObject.find(object);
    if (it != itemByObject.end() && GetSafeHwnd()) updateItem(it->second);
}

void CLocationTree::onObjectDeleted(ODBObject* object) {
    if (!object || !GetSafeHwnd() || !isLocationClass(object->getClassId())) return;
    HTREEITEM item = findItemByObject(object, TVI_ROOT);
    if (!item) return;
    // The children's records and map entries have to be removed explicitly, as DeleteItem would
    // drop only the items.
    clearSubtree(item);
    CItemInfo* info = getItemInfo(item);
    // The record is detached first and freed last. If the node was selected, DeleteItem moves the
    // selection and OnSelchanged gives the document another record before this one is gone.
    GetTreeCtrl().SetItemData(item, 0);
    GetTreeCtrl().DeleteItem(item);
    itemByObject.erase(object);
    delete info;
}

// ---------------------------------------------------------------- messages

void CLocationTree::OnSelchanged(NMHDR* nmhdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(nmhdr);
    *result = 0;
    CItemInfo* info = nm->itemNew.hItem ? getItemInfo(nm->itemNew.hItem) : nullptr;
    // The document's record follows the selection: nothing selected, no record (the tree deletes
    // its records with its items).
    if (auto* document = dynamic_cast<CKelEdiXDoc*>(GetDocument())) document->setCurrentItemInfo(info);
    DbManager* manager = getDbManager();
    if (!manager || !nm->itemNew.hItem || m_followingManager) return;
    // A folder has no object, so choosing one sets a null location.
    ODBObject* location = info && info->kind == 1 ? info->object : nullptr;
    // Several choices may come during one change. Only the first posts a message; later ones
    // replace m_chosenLater, so the last choice wins. A selection equal to the manager's own
    // location isn't put off.
    if (g_locationChanges && !isManagersLocation(location)) {
        // Another location chosen while a change still fills the navigators (a selection of theirs
        // being handled): it follows once that change is done, never inside it.
        if (!std::exchange(m_chosenLater, nm->itemNew.hItem)) PostMessage(WM_APPLY_CHOSEN_LOCATION);
        return;
    }
    changeLocation(manager, location);
}

// Compares paths and not pointers. A null location equals an empty path, so a folder matches a
// manager without a location.
bool CLocationTree::isManagersLocation(ODBObject* location) {
    DbManager* manager = getDbManager();
    return manager && manager->getLocationPath() == (location ? CString(location->getPath()) : CString());
}

LRESULT CLocationTree::OnApplyChosenLocation(WPARAM, LPARAM) {
    HTREEITEM chosen = std::exchange(m_chosenLater, nullptr);
    // The node may have been deleted between the posting and now. Its handle is therefore only
    // compared with those in the tree and not used until it is found.
    if (!chosen || !holdsItem(chosen, GetTreeCtrl().GetRootItem())) return 0;
    // The message can arrive while a change is still handling messages. The choice is put back,
    // and changeLocation posts again when the last change ends.
    if (g_locationChanges) {
        m_chosenLater = chosen;
        g_waitingForChange.push_back(GetSafeHwnd());
        return 0;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    // Selecting runs OnSelchanged, which changes the location, so nothing is left to do here. If
    // the caret is already on the node no such notification would come, and the change has to be
    // made directly below.
    if (tree.GetSelectedItem() != chosen) {
        tree.Select(chosen, TVGN_CARET);
        return 0;
    }
    // The change that ran meanwhile left the caret on the node: the manager follows it still.
    CItemInfo* info = getItemInfo(chosen);
    ODBObject* location = info && info->kind == 1 ? info->object : nullptr;
    DbManager* manager = getDbManager();
    if (manager && !isManagersLocation(location)) changeLocation(manager, location);
    return 0;
}

// Looks through start, its following siblings and everything below them; a null start holds
// nothing.
bool CLocationTree::holdsItem(HTREEITEM item, HTREEITEM start) {
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM i = start; i; i = tree.GetNextSiblingItem(i))
        if (i == item || holdsItem(item, tree.GetChildItem(i))) return true;
    return false;
}

// Records open nodes as captions from the root down, because handles don't survive a rebuild. With
// A open and B open inside it, the result is {A}, {A, B}: outer nodes first, as reopenNodes needs.
// Closed nodes aren't entered, so what was open inside them is not kept.
std::vector<CLocationTree::CaptionPath> CLocationTree::openNodes() {
    std::vector<CaptionPath> open;
    CTreeCtrl& tree = GetTreeCtrl();
    CaptionPath path;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            if (!(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)) continue;
            path.push_back(tree.GetItemText(item));
            open.push_back(path);
            walk(tree.GetChildItem(item));
            path.pop_back();
        }
    };
    walk(tree.GetRootItem());
    return open;
}

// Descends one level per caption, taking the first sibling with that text. A path that breaks off
// anywhere gives null rather than its last match, and an empty path gives null too.
HTREEITEM CLocationTree::itemOfCaptions(const CaptionPath& path) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = nullptr;
    HTREEITEM level = tree.GetRootItem();
    for (const CString& caption : path) {
        item = nullptr;
        for (HTREEITEM i = level; i; i = tree.GetNextSiblingItem(i))
            if (tree.GetItemText(i) == caption) {
                item = i;
                break;
            }
        if (!item) return nullptr;
        level = tree.GetChildItem(item);
    }
    return item;
}

void CLocationTree::reopenNodes(const std::vector<CaptionPath>& nodes) {
    // Outer nodes come first: each path's parent is open by the time its node is looked for.
    for (const CaptionPath& path : nodes)
        if (HTREEITEM item = itemOfCaptions(path)) GetTreeCtrl().Expand(item, TVE_EXPAND);
}

// Builds the path from the selected node upwards, putting each parent in front; it is empty when
// nothing is selected.
CLocationTree::CaptionPath CLocationTree::selectedNode() {
    CTreeCtrl& tree = GetTreeCtrl();
    CaptionPath path;
    for (HTREEITEM item = tree.GetSelectedItem(); item; item = tree.GetParentItem(item))
        path.insert(path.begin(), tree.GetItemText(item));
    return path;
}

void CLocationTree::reselectNode(const CaptionPath& path) {
    // A location the rebuild selected by its path stands; a folder or a container has no path,
    // and without its node selected the Data Navigator would keep the categories it showed.
    if (path.empty() || GetTreeCtrl().GetSelectedItem()) return;
    // Goes through OnSelchanged like a choice by the user, so the location follows.
    if (HTREEITEM item = itemOfCaptions(path)) GetTreeCtrl().SelectItem(item);
}

// Saves the open nodes and the selection as captions, runs the rebuild and restores them. "follow"
// rewrites the saved paths for captions the rebuild will change, and may be left empty.
void CLocationTree::rebuildKeepingPlace(const std::function<void()>& rebuild, const std::function<void(CaptionPath&)>& follow) {
    std::vector<CaptionPath> open = openNodes();
    CaptionPath selected = selectedNode();
    if (follow) {
        for (CaptionPath& path : open) follow(path);
        follow(selected);
    }
    rebuild();
    reopenNodes(open);
    while (!selected.empty() && !itemOfCaptions(selected)) selected.pop_back();
    // By now the path has been cut back to its nearest surviving node: if C is gone, {A, B, C, D}
    // becomes {A, B}.
    reselectNode(selected);
}

void CLocationTree::rebuildHidingContainers(bool hide, ODBObject* described) {
    // The layer root changes its caption with the containers; a selected folder or container
    // that went with them passes to the layer root, so the Data Navigator shows that node's
    // content and not the categories of a node gone.
    const CString before = loadString(hideDLCs ? IDS_LOC_LAYERS : IDS_LOC_LAYER_CONTAINERS);
    const CString after = loadString(hide ? IDS_LOC_LAYERS : IDS_LOC_LAYER_CONTAINERS);
    rebuildKeepingPlace(
        [&] {
            // The order matters. Clearing everything also empties the map, without which
            // onDatabaseOpened would take the tree as filled and return. hideDLCs must be set
            // next, since both the folder captions and the layer insertion read it.
            clearTree(true);
            hideDLCs = hide;
            buildRootItems();
            onDatabaseOpened();
            if (described) selectByPath(CString(described->getPath()), false);
        },
        [&](CaptionPath& path) {
            // The layer root is always at the second level, so only that caption is replaced: {A,
            // before, X} becomes {A, after, X}. A deeper node that happens to have the same
            // caption is left alone.
            if (path.size() > 1 && path[1] == before) path[1] = after;
        });
}

void CLocationTree::OnItemExpanded(NMHDR* nmhdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(nmhdr);
    updateFolderIcon(GetTreeCtrl(), nm->itemNew.hItem, (nm->itemNew.state & TVIS_EXPANDED) != 0);
    *result = 0;
}

void CLocationTree::OnDblclk(NMHDR*, LRESULT* result) {
    *result = 0;
    CTreeCtrl& tree = GetTreeCtrl();
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    HTREEITEM selected = tree.GetSelectedItem();
    // A double click beside the selected node, on empty space for example, must not open anything.
    if (!selected || tree.HitTest(CPoint(pt)) != selected) return;
    CItemInfo* info = getItemInfo(selected);
    if (!info || info->kind != 1 || !info->object) return;
    ODBObject* o = info->object;
    UINT command = 0;
    if (o->isA(eOmxClass_DiagLayer) || o->isA(eOmxClass_ComparamSpec) || o->isA(eOmxClass_ComparamSubset)) command = 32781;
    else if (o->isA(eOmxClass_Flash)) command = 33216;
    else if (o->isA(eOmxClass_VehicleInfoSpec)) command = 33213;
    else if (o->isA(eOmxClass_MultipleEcuJobSpec)) command = 33231;
    else if (o->isA(eOmxClass_Catalog)) command = 33225;
    else if (o->isA(eOmxClass_EcuConfig)) command = 33520;
    else if (o->isA(eOmxClass_FunctionDictionary)) command = 33524;
    // An object of a class not listed above has no command, and the double click is left to the
    // tree's own handling.
    if (!command) return;
    if (CWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, command, 0);
}

void CLocationTree::OnSetFocusNotify(NMHDR*, LRESULT* result) {
    *result = 0;
    CItemInfo* info = getSelectedRecord();
    // A folder has nothing to describe, so focusing the tree on one leaves the description object
    // as it was.
    if (info && info->kind == 1 && getDbManager()) getDbManager()->setDescriptionObject(info->object);
}

void CLocationTree::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (forwardF4ToOutput(getDbManager(), nChar, nRepCnt, nFlags)) return;
    CTreeView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CLocationTree::OnDestroy() {
    // Has to come before the base class call, while the items still exist: their records can be
    // reached only through them, and the destructor is too late for that.
    clearTree();
    CTreeView::OnDestroy();
}

BOOL CLocationTree::OnHelpInfo(HELPINFO* info) {
    showNavigatorHelp(kHelpTopic);
    return CTreeView::OnHelpInfo(info);
}

void CLocationTree::OnUpdateDeleteData(CCmdUI* ui) { ui->Enable(FALSE); }
