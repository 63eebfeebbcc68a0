// The Expert-View frame's context menus: which popup of menu 311 the focus and the click choose.
#include <algorithm>
#include <iterator>
#include <vector>

#include "expertview/ExpertViewFrame.h"
#include "hub/DbManager.h"
#include "hub/EditTargets.h"
#include "hub/ItemInfo.h"
#include "hub/OutputView.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "platform/mfc/afxmenu.h"
#include "platform/orvadb/layers.h"

namespace {

constexpr UINT kContextMenus = 311;
// Zero-based positions of the popups in menu 311, handed to GetSubMenu by showContextMenu. Moving
// a popup in the menu resource means changing its number here.
constexpr int kCategoryMenus = 1, kDataMenus = 2, kOutputMenu = 3, kDialogMenu = 4, kGeneralMenu = 5, kTreeMenu = 7,
              kComparamTreeMenu = 10, kValueTreeMenu = 13;
// The second level below the two navigators' popups.
constexpr int kFolderMenus = 0, kItemMenus = 1;
constexpr UINT ID_CHECK_INTERPRETATION = 32828;

// Pairs a node's CItemInfo kind with a position in the folder group and also in the item group, so
// both groups must keep the same order for these rows.
struct KindIndex {
    uint32_t kind;
    int index;
};
// The Category Navigator's fixed and group nodes and the menu index of each.
constexpr KindIndex kCategoryNodeMenus[] = {
    {257, 0}, {258, 1}, {264, 2}, {263, 3}, {260, 4}, {259, 5}, {261, 6}, {262, 12}, {270, 13}, {271, 14},
    {265, 11}, {266, 10}, {267, 9}, {268, 8}, {269, 7},
};
constexpr uint32_t kLayersNode = 264;
// Position in the folder group only; it replaces index 2, which the table gives the layers node
// while containers are shown.
constexpr int kHiddenLayersFolder = 15;

struct ClassIndex {
    DbObjectClass cls;
    int index;
};
// In hide-DLCs mode a layer node opens the item menu of its kind.
constexpr ClassIndex kLayerItemMenus[] = {{eOmxClass_Protocol, 10}, {eOmxClass_EcuSharedData, 11}, {eOmxClass_BaseVariant, 8}, {eOmxClass_FunctionalGroup, 9}, {eOmxClass_EcuVariant, 7}};

// Elements that can be eliminated from the inheritance, and those that can be interpreted.
constexpr DbObjectClass kEliminable[] = {eOmxClass_DiagService, eOmxClass_SingleEcuJob, eOmxClass_DopBase, eOmxClass_DtcDop, eOmxClass_BasicStructure, eOmxClass_DataObjectProp, eOmxClass_GlobalNegResponse, eOmxClass_ComplexDop, eOmxClass_Mux, eOmxClass_EnvDataDesc, eOmxClass_StaticField, eOmxClass_DynamicLengthField, eOmxClass_EndOfPduField, eOmxClass_Structure, eOmxClass_EnvData, eOmxClass_Table, eOmxClass_DiagVariable};
constexpr DbObjectClass kInterpretable[] = {eOmxClass_Request, eOmxClass_Response, eOmxClass_DiagService, eOmxClass_GlobalNegResponse, eOmxClass_PosResponse, eOmxClass_NegResponse};

// Since 0 is a valid index, a kind without a row is reported as -1 and callers test for >= 0.
int categoryNodeMenu(uint32_t kind) {
    for (const KindIndex& row : kCategoryNodeMenus)
        if (row.kind == kind) return row.index;
    return -1;
}

int layerItemMenu(DbObjectClass cls) {
    for (const ClassIndex& row : kLayerItemMenus)
        if (row.cls == cls) return row.index;
    return -1;
}

bool contains(const DbObjectClass* first, const DbObjectClass* last, DbObjectClass cls) {
    return std::find(first, last, cls) != last;
}

// HitTest also reports an item for a point beside its label, in the indent or to the right. Only
// the icon, label or state image counts here; elsewhere the result is null, as on empty space.
HTREEITEM hitNode(CTreeCtrl& tree, POINT screen) {
    CPoint client(screen);
    tree.ScreenToClient(&client);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(client, &flags);
    return item && (flags & TVHT_ONITEM) ? item : nullptr;
}

}  // namespace

bool g_contextMenuOpen = false;

// The focused window decides first, not the window under the point. A top left at -1 means that no
// menu opens.
CExpertViewFrame::ContextMenuChoice CExpertViewFrame::chooseContextMenu(POINT point) {
    ContextMenuChoice choice;
    CWnd* focus = CWnd::GetFocus();
    if (!focus) return choice;
    CRect focusRect;
    focus->GetWindowRect(&focusRect);
    const bool inside = focusRect.PtInRect(point) != FALSE;
    DbManager* manager = getDbManager();

    if (focus == m_locations) {
        CTreeCtrl& tree = m_locations->GetTreeCtrl();
        choice.top = kGeneralMenu;
        HTREEITEM item = hitNode(tree, point);
        if (!item) return choice;
        tree.Expand(item, TVE_EXPAND);
        // Commands such as OnNewLayerCommand read the navigator's selection, so the clicked node
        // has to be selected before the menu opens.
        tree.SelectItem(item);
        bool wentUp = false;
        // Object nodes have kind 1 and no menu row of their own, so the loop climbs to the nearest
        // node of another kind. A click on an object directly below the node of kind 258 ends
        // there with wentUp set and gives {1, 1, 1}; a click on that node itself gives {1, 0, 1}.
        for (CItemInfo* record = m_locations->getItemInfo(item); record && record->kind == 1;
             record = m_locations->getItemInfo(item)) {
            // With the containers hidden the layer's class picks the menu, for example 8 for a
            // base variant. Objects of other classes go on climbing.
            if (m_locations->hideDLCs && record->object)
                if (int index = layerItemMenu(record->object->getClassId()); index >= 0) {
                    choice = {kCategoryMenus, kItemMenus, index};
                    return choice;
                }
            item = tree.GetParentItem(item);
            wentUp = true;
            if (!item) return choice;
        }
        const CItemInfo* record = m_locations->getItemInfo(item);
        if (!record) return choice;
        // Must precede the table lookup, which would find the ordinary row for this kind.
        if (record->kind == kLayersNode && m_locations->hideDLCs) {
            choice = {kCategoryMenus, kFolderMenus, kHiddenLayersFolder};
            return choice;
        }
        const int index = categoryNodeMenu(record->kind);
        // A kind without a row keeps the general menu set at the start.
        if (index >= 0) choice = {kCategoryMenus, wentUp ? kItemMenus : kFolderMenus, index};
        return choice;
    }

    if (focus == m_items) {
        CTreeCtrl& tree = m_items->GetTreeCtrl();
        choice.top = kGeneralMenu;
        HTREEITEM item = hitNode(tree, point);
        if (!item) return choice;
        tree.SelectItem(item);
        const CItemInfo* record = m_items->getItemInfo(item);
        if (!record || record->kind != 1) {
            choice = {kDataMenus, kFolderMenus, 0};
            return choice;
        }
        choice = {kDataMenus, kItemMenus, 0};
        ODBObject* element = record->object;
        if (!element || !element->cast(eOmxClass_LayerElement)) return choice;
        OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
        const int state = orvadb::getLayerState(element, layer.object());
        const DbObjectClass cls = element->getClassId();
        const bool inherited = state == orvadb::kLayerStateInherited || state == orvadb::kLayerStateInheritedIndirect ||
                               state == orvadb::kLayerStateEliminated;
        // Item menu 0 is for the layer's own elements, 1 for inherited ones and 2 for inherited
        // ones that can be eliminated. An inherited DiagService gets 2, an inherited Request 1,
        // and both get the interpretation command; treatAsDefined keeps 0.
        if (inherited && !record->treatAsDefined)
            choice.index = contains(std::begin(kEliminable), std::end(kEliminable), cls) ? 2 : 1;
        choice.appendInterpretation = contains(std::begin(kInterpretable), std::end(kInterpretable), cls);
        return choice;
    }

    if (manager && focus == manager->getOutputView()) {
        choice.top = kOutputMenu;
        return choice;
    }
    if (inside) {
        CPoint client(point);
        focus->ScreenToClient(&client);
        if (auto* values = dynamic_cast<ValueTreeOps*>(focus)) {
            // A click that marks no row leaves top at -1, so a value tree shows no menu there.
            if (values->markRowAt(client.x, client.y)) choice.top = kValueTreeMenu;
            return choice;
        }
        // A tree clicked where it has no item falls through to the dialog menu.
        if (focus->IsKindOf(RUNTIME_CLASS(CTreeCtrl)) && static_cast<CTreeCtrl*>(focus)->HitTest(client)) {
            choice.top = dynamic_cast<ComparamTreeOps*>(focus) ? kComparamTreeMenu : kTreeMenu;
            return choice;
        }
    }
    choice.top = kDialogMenu;
    return choice;
}

void CExpertViewFrame::showContextMenu(POINT point) {
    // Tested before the guard exists; otherwise a nested call would clear the flag of the outer
    // one on return.
    if (g_contextMenuOpen) return;
    struct Guard {
        Guard() { g_contextMenuOpen = true; }
        ~Guard() { g_contextMenuOpen = false; }
    } guard;
    CMenu menu;
    if (!menu.LoadMenu(kContextMenus) || !CWnd::GetFocus()) return;
    const ContextMenuChoice choice = chooseContextMenu(point);
    if (choice.top < 0) return;
    CMenu* popup = menu.GetSubMenu(choice.top);
    // Each level is entered only when its index is set: {1, 0, 2} goes three levels deep, while a
    // choice with top alone stays at the first. A position without a popup yields null and ends
    // the call below.
    if (popup && choice.group >= 0) popup = popup->GetSubMenu(choice.group);
    if (popup && choice.index >= 0) popup = popup->GetSubMenu(choice.index);
    if (!popup) return;
    // The menu is loaded anew for each call, so the added item does not pile up.
    if (choice.appendInterpretation) popup->AppendMenu(MF_STRING, ID_CHECK_INTERPRETATION, u"Check &Interpretation...");
    std::vector<CBitmap*> bitmaps;
    if (auto& images = dbHubServices().setMenuItemBitmaps) images(popup, bitmaps);
    // The popup opens at the cursor; the point passed in only served to choose it.
    CPoint cursor;
    GetCursorPos(&cursor);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    menu.DestroyMenu();
    // Menu items refer to their bitmaps without owning them, so these are freed only after the
    // menu is destroyed.
    for (CBitmap* bitmap : bitmaps) delete bitmap;
}
