#include "navigators/ItemTree.h"

#include <algorithm>
#include <cstdlib>

#include "hub/DbManager.h"
#include "navigators/ElementImages.h"
#include "hub/ItemInfo.h"
#include "navigators/LocationTree.h"
#include "navigators/resources/resource.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxprompt.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/param_lookup.h"
#include "platform/pavlet/redrawstopper.h"

IMPLEMENT_DYNCREATE(CItemTree, CTreeView)

BEGIN_MESSAGE_MAP(CItemTree, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGING, OnSelchanging)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelchanged)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblclk)
    ON_NOTIFY_REFLECT(NM_SETFOCUS, OnSetFocusNotify)
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
    ON_WM_HELPINFO()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_NAV_EDIT_WITH_WIZARD, OnEditWithWizard)
    ON_UPDATE_COMMAND_UI(ID_NAV_EDIT_WITH_WIZARD, OnUpdateEditWithWizard)
    ON_UPDATE_COMMAND_UI(ID_NAV_DELETE_DATA, OnUpdateDeleteData)
END_MESSAGE_MAP()

namespace {

struct CategoryRow {
    int kind;
    const char16_t* caption;
    int parent;              // 0: root; 300 for 292 means "300 when present"
    DbObjectClass childClass;
    bool isNew;
    int iconOverride;        // 0: the child class's icon
    std::vector<int> followers;
};

const std::vector<CategoryRow>& categoryTable() {
    static const std::vector<CategoryRow> rows = {
        {281, u"ECU Mems", 0, 109, true, 0, {}},
        {282, u"ECU Mem Connectors", 0, 124, true, 0, {}},
        {288, u"ProtStacks", 0, 328, true, 0, {}},
        {289, u"CommunicationParameters", 0, 332, true, 0, {}},
        {290, u"Complex CommunicationParameters", 0, 325, true, 0, {}},
        {291, u"Data Object Properties", 0, 44, true, 0, {}},
        {292, u"Unit specification", 300, 51, false, 100, {294, 293, 295}},
        {293, u"Units", 292, 18, true, 0, {}},
        {294, u"Unit groups", 292, 42, true, 0, {}},
        {295, u"Physical dimensions", 292, 41, true, 0, {}},
        {296, u"Information Components", 0, 53, true, 0, {}},
        {297, u"Vehicle Informations", 0, 36, true, 0, {}},
        {298, u"Functional classes", 0, 8, true, 0, {}},
        {299, u"ABlocks", 0, 197, true, 0, {}},
        {300, u"Data dictionary specification", 0, 52, false, 0, {301, 302, 303, 304, 305, 306, 307, 308, 309, 311, 312, 292}},
        {301, u"Diagnostic trouble codes", 300, 21, true, -100, {}},
        {302, u"Environment data descriptions", 300, 61, true, 0, {}},
        {303, u"Data object properties", 300, 44, true, 0, {}},
        {304, u"Structures", 300, 67, true, 0, {}},
        {305, u"Static fields", 300, 62, true, 0, {}},
        {306, u"Dynamic length fields", 300, 64, true, 0, {}},
        {307, u"Dynamic end marker fields", 300, 63, true, 0, {}},
        {308, u"End of PDU fields", 300, 66, true, 0, {}},
        {309, u"Multiplexer", 300, 59, true, 0, {}},
        {311, u"Environment data", 300, 85, true, 0, {}},
        {312, u"Tables", 300, 160, true, 0, {}},
        {313, u"Diagnostic communications", 0, 9, false, 0, {314, 317, 318, 319, 320, 321, 324, 322, 323}},
        {314, u"Diagnostic services", 313, 14, true, 0, {}},
        {317, u"Single ECU jobs", 313, 15, true, 0, {}},
        {318, u"Requests", 0, 6, true, 0, {}},
        {319, u"Positive responses", 0, 56, true, 0, {}},
        {320, u"Negative responses", 0, 57, true, 0, {}},
        {321, u"Global negative responses", 0, 55, true, 0, {}},
        {322, u"State Charts", 0, 333, true, 0, {}},
        {323, u"Libraries", 0, 335, true, 0, {}},
        {324, u"Additional Audiences", 0, 322, true, 0, {}},
        {325, u"Import-Refs", 330, 46, true, 334, {}},
        {326, u"Diagnostic variables", 0, 164, true, 0, {}},
        {327, u"Variable groups", 0, 165, true, 0, {}},
        {328, u"Communication parameter references", 0, 35, true, 0, {}},
        {330, u"Parent-Refs", 0, 93, true, 0, {}},
        {331, u"ECU Base Variant patterns", 0, 10, false, 0, {}},
        {332, u"ECU Variant patterns", 0, 10, false, 0, {}},
        {333, u"SubComponent", 0, 334, true, 0, {}},
        {334, u"Dynamically defined spec", 0, 175, false, 0, {}},
        {335, u"ConfigDatas", 0, 364, true, 0, {}},
        {336, u"Config data dictionary specification", 0, 160, false, 0, {}},
        {338, u"FunctionNodes", 0, 381, true, 0, {}},
        {343, u"Multiple ECU Jobs", 0, 187, true, 0, {}},
    };
    return rows;
}

const CategoryRow* categoryRow(int kind) {
    for (const CategoryRow& r : categoryTable())
        if (r.kind == kind) return &r;
    return nullptr;
}

int dataNavigatorClassIcon(DbObjectClass cls) {
    switch (cls) {
    case 6: return 339;   case 7: return 308;   case 8: return 316;   case 9: return 336;
    case 10: return 337;  case 14: return 315;  case 15: case 187: return 320;
    case 17: return 307;  case 18: return 705;  case 23: return 1108; case 34: return 511;
    case 35: return 343;  case 36: return 708;  case 37: return 709;  case 39: return 710;
    case 40: return 700;  case 41: return 333;  case 42: return 335;  case 44: return 312;
    case 50: return 509;  case 51: return 332;  case 52: case 363: return 1110;
    case 53: return 707;  case 55: return 342;  case 56: return 340;  case 57: return 341;
    case 59: return 328;  case 61: return 322;  case 62: return 324;  case 63: return 326;
    case 64: return 325;  case 66: return 327;  case 67: return 323;  case 85: return 330;
    case 93: return 347;  case 100: return 321; case 109: return 603; case 111: return 602;
    case 112: return 601; case 113: return 600; case 124: return 604; case 127: return 712;
    case 160: return 331; case 162: return 344; case 164: return 338; case 165: return 317;
    case 167: return 1109; case 173: return 711; case 175: return 346; case 177: return 345;
    case 197: return 520; case 322: return 365; case 325: return 362; case 328: case 332: return 306;
    case 333: return 364; case 334: return 367; case 335: return 366; case 364: return 514;
    case 366: return 515; case 381: return 517; case 384: return 518; case 385: return 519;
    default: return 102;
    }
}

int stateIcon(int state) { return navStateIcon(state); }
CString shortNameOf(ODBObject* o) { return navShortName(o); }
CString ownerSuffix(ODBObject* element) { return navOwnerSuffix(element); }

CString hexPrefixed(uint32_t id, const CString& name) {
    CString s;
    s.Format(u"[%02X] %s", id, static_cast<LPCTSTR>(name));
    return s;
}

}  // namespace

int navStateIcon(int state) {
    switch (state) {
    case 1: return 201; case 2: return 204; case 3: return 206; case 4: return 205;
    case 5: return 202; case 6: return 203; default: return 102;
    }
}

CString navShortName(ODBObject* o) {
    ODBObject* named = o ? o->cast(3) : nullptr;
    return named ? CString(named->getShortName()) : CString();
}

CString navOwnerSuffix(ODBObject* element) {
    ODBObject* layer = orvadb::owningLayer(element);
    if (!layer || layer == element) return CString();
    return CString(u"  [") + navShortName(layer) + CString(u"]");
}

DbObjectClass navClassOf(const ODBObject* object) {
    if (!object) return 0;
    const orvadb::ClassMeta* meta = object->getClassMeta();
    // Ids from 400 on are the kinds and common bases of the model, never named by the program.
    while (meta && meta->id >= 400 && meta->base) meta = meta->base;
    return meta ? meta->id : object->getClassId();
}

std::vector<ODBObject*> childrenOfClass(ODBObject* owner, DbObjectClass cls) {
    std::vector<ODBObject*> out;
    if (!owner) return out;
    for (uint32_t l = 0; l < owner->getListCount(); ++l)
        for (uint32_t i = 0; i < owner->getChildCount(l); ++i)
            if (ODBObject* c = owner->getChild(l, i); c && c->isA(cls)) out.push_back(c);
    return out;
}

ODBObject* childOfClass(ODBObject* owner, DbObjectClass cls) {
    std::vector<ODBObject*> v = childrenOfClass(owner, cls);
    return v.empty() ? nullptr : v.front();
}

CItemTree::CItemTree() = default;

CItemTree::~CItemTree() {
    for (POSITION pos = expandedByLocation.GetStartPosition(); pos;) {
        CString key;
        void* value = nullptr;
        expandedByLocation.GetNextAssoc(pos, key, value);
        delete static_cast<CStringArray*>(value);
    }
    expandedByLocation.RemoveAll();
    destroyView();
}

HTREEITEM& CItemTree::category(int kind) {
    if (kind == 303) kind = 291;   // the two DOP categories share one handle
    return categoryItems[kind - kFirstCategory];
}

int CItemTree::stateImageIndex(int state) { return getIconImageIndex(stateIcon(state)); }
int CItemTree::classImageIndex(DbObjectClass cls) { return getIconImageIndex(dataNavigatorClassIcon(cls)); }

CItemInfo* CItemTree::getItemInfo(HTREEITEM item) const {
    if (!item || item == TVI_ROOT || !GetSafeHwnd()) return nullptr;
    return reinterpret_cast<CItemInfo*>(GetTreeCtrl().GetItemData(item));
}

HTREEITEM CItemTree::getParentItem(HTREEITEM item) const { return GetTreeCtrl().GetParentItem(item); }

HTREEITEM CItemTree::getCaretItem() const { return GetSafeHwnd() ? GetTreeCtrl().GetSelectedItem() : nullptr; }

CItemInfo* CItemTree::getSelectedRecord() const {
    return GetSafeHwnd() ? getItemInfo(GetTreeCtrl().GetSelectedItem()) : nullptr;
}

void CItemTree::expandSelectedAndFirstChild() {
    if (!GetSafeHwnd()) return;
    CTreeCtrl& tree = GetTreeCtrl();
    const HTREEITEM selected = tree.GetSelectedItem();
    if (!selected) return;
    tree.Expand(selected, TVE_EXPAND);
    if (const HTREEITEM child = tree.GetChildItem(selected)) tree.Expand(child, TVE_EXPAND);
}

void CItemTree::focusAndSelect(HTREEITEM item) {
    SetFocus();
    GetTreeCtrl().Select(item, TVGN_CARET);
}

void CItemTree::selectAsCaret(HTREEITEM item) { GetTreeCtrl().Select(item, TVGN_CARET); }

HTREEITEM CItemTree::itemOfObject(ODBObject* element) const {
    auto it = objectToItem.find(element);
    return it == objectToItem.end() ? nullptr : it->second;
}

bool CItemTree::initTreeStyleAndImages() {
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CChildFrame*>(w)) {
            parentFrame = frame;
            break;
        }
    ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    GetTreeCtrl().SetImageList(getElementImageList(), TVSIL_NORMAL);
    GetTreeCtrl().SetImageList(getElementStateImageList(), TVSIL_STATE);
    return true;
}

HTREEITEM CItemTree::insertItem(CItemInfo* node, HTREEITEM parent, HTREEITEM after, const CString& text, int image) {
    TVINSERTSTRUCT tvis{};
    tvis.hParent = parent;
    tvis.hInsertAfter = after;
    tvis.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_SELECTEDIMAGE;
    tvis.item.stateMask = TVIS_SELECTED;
    tvis.item.pszText = const_cast<LPTSTR>(static_cast<LPCTSTR>(text));
    tvis.item.iImage = image;
    tvis.item.iSelectedImage = image;
    tvis.item.lParam = reinterpret_cast<LPARAM>(node);
    return GetTreeCtrl().InsertItem(&tvis);
}

HTREEITEM CItemTree::insertCategoryItem(int kind, HTREEITEM parent, HTREEITEM after, bool isNew, bool notDeletable,
                                        uint32_t extraFlags, LPCTSTR caption, DbObjectClass childClass, int image) {
    auto* info = new CItemInfo(kind);
    if (isNew) info->flags |= CItemInfo::kNew;
    if (notDeletable) info->flags |= CItemInfo::kNotDeletable;
    info->flags |= extraFlags;
    info->childClassId = childClass;
    info->text = caption;
    if (image == -1) image = classImageIndex(childClass);
    return insertItem(info, parent, after, info->text, image);
}

HTREEITEM CItemTree::insertCategoryNode(int kind) {
    const CategoryRow* row = categoryRow(kind);
    if (!row) return nullptr;
    HTREEITEM parent = TVI_ROOT, after = TVI_LAST;
    if (row->parent == 330) {
        if (category(330)) after = category(330);
    } else if (row->parent == 300 && kind == 292) {
        if (category(300)) parent = category(300);
    } else if (row->parent) {
        parent = category(row->parent) ? category(row->parent) : TVI_ROOT;
    }
    int image = row->iconOverride > 0 ? getIconImageIndex(row->iconOverride)
              : row->iconOverride < 0 ? classImageIndex(static_cast<DbObjectClass>(-row->iconOverride))
                                      : classImageIndex(row->childClass);
    uint32_t extra = CItemInfo::kCategory | (kind == 292 ? CItemInfo::kFolder : 0);
    HTREEITEM item = insertCategoryItem(kind, parent, after, row->isNew, kind != 292, extra, row->caption,
                                        row->childClass, image);
    category(kind) = item;
    for (int f : row->followers) insertCategoryNode(f);
    return item;
}

void CItemTree::insertFunctionParamFolders(HTREEITEM parent, ODBObject*) {
    const uint32_t flags = CItemInfo::kCategory;
    insertCategoryItem(339, parent, TVI_LAST, true, true, flags, u"FunctionOutParams", 384, -1);
    insertCategoryItem(340, parent, TVI_LAST, true, true, flags, u"FunctionInParams", 385, -1);
}

void CItemTree::formatNodeText(CString& text, ODBObject* element) {
    text = u"<Unnamed Object>";
    if (!element) return;
    const CString name = shortNameOf(element);
    const DbObjectClass cls = navClassOf(element);
    if (cls == 6 || cls == 55 || cls == 56 || cls == 57) {
        uint32_t id = 0;
        text = orvadb::getMessageIdentifier(element, id) ? hexPrefixed(id, name) : name;
    } else if (cls == 14) {
        ODBObjectPtr request = static_cast<OmxDiagService*>(element)->getRequestRefTarget();
        uint32_t id = 0;
        if (request && !orvadb::getMessageIdentifier(request.get(), id)) id = 0;
        text = request ? hexPrefixed(id, name) : name;
    } else if (cls == 35) {
        ODBObjectPtr target = static_cast<OmxComparamRef*>(element)->getTargetTarget();
        if (!target) {
            text = name.IsEmpty() ? CString(u"<Unnamed Object>") : name;
            return;
        }
        const CString targetName = shortNameOf(target.get());
        const CString subset = shortNameOf(target->getParent());
        if (target->isA(332)) {
            ODBObjectPtr dop = static_cast<OmxComparam*>(target.get())->getDataObjectPropRefTarget();
            if (!dop) {
                text.Format(u"%s [%s]", static_cast<LPCTSTR>(targetName), static_cast<LPCTSTR>(subset));
                return;
            }
            CString value;
            if (ODBObject* v = childOfClass(element, 329)) value = CString(static_cast<OmxSimpleValue*>(v)->getContent());
            ODBObjectPtr unit = dop->isA(44) ? static_cast<OmxDataObjectProp*>(dop.get())->getUnitRefTarget() : ODBObjectPtr();
            if (unit)
                text.Format(u"%s [%s %s] [%s]", static_cast<LPCTSTR>(targetName), static_cast<LPCTSTR>(value),
                            static_cast<LPCTSTR>(CString(static_cast<OmxUnit*>(unit.get())->getDisplayName())),
                            static_cast<LPCTSTR>(subset));
            else
                text.Format(u"%s [%s] [%s]", static_cast<LPCTSTR>(targetName), static_cast<LPCTSTR>(value),
                            static_cast<LPCTSTR>(subset));
        } else {
            text.Format(u"%s [%s]", static_cast<LPCTSTR>(targetName), static_cast<LPCTSTR>(subset));
        }
    } else if (cls == 93) {
        ODBObjectPtr target = static_cast<OmxParentRef*>(element)->getTargetTarget();
        if (target) text = shortNameOf(target.get());
    } else if (cls == 332) {
        auto* comparam = static_cast<OmxComparam*>(element);
        const CString value(comparam->getPhysicalDefaultValue());
        ODBObjectPtr dop = comparam->getDataObjectPropRefTarget();
        ODBObjectPtr unit = dop && dop->isA(44) ? static_cast<OmxDataObjectProp*>(dop.get())->getUnitRefTarget() : ODBObjectPtr();
        if (unit)
            text.Format(u"%s [%s %s]", static_cast<LPCTSTR>(name), static_cast<LPCTSTR>(value),
                        static_cast<LPCTSTR>(CString(static_cast<OmxUnit*>(unit.get())->getDisplayName())));
        else
            text.Format(u"%s [%s]", static_cast<LPCTSTR>(name), static_cast<LPCTSTR>(value));
    } else if (!name.IsEmpty()) {
        text = name;
    }
}

void CItemTree::updateItem(HTREEITEM item) {
    CItemInfo* info = getItemInfo(item);
    if (!info || !info->object) return;
    ODBObject* element = info->object;
    CString text;
    formatNodeText(text, element);
    int icon = 0;
    if (element->isA(4)) {
        DbManager* manager = getDbManager();
        OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
        const int state = orvadb::getLayerState(element, layer.get());
        info->state = static_cast<uint32_t>(state);
        if (state != 1) text += ownerSuffix(element);
        switch (state) {
        case 5: icon = 202; break;
        case 6: icon = 203; break;
        case 4: icon = 205; break;
        case 3: icon = 206; break;
        default: icon = element->getParent() ? stateIcon(state) : dataNavigatorClassIcon(navClassOf(element));
        }
    } else {
        ODBObject* parent = element->getParent();
        static const DbObjectClass plain[] = {12, 34, 36, 37, 39, 40, 50, 53, 109, 110, 167, 173, 196, 331, 362, 364};
        bool inPlain = false;
        for (DbObjectClass c : plain)
            if (parent && navClassOf(parent) == c) inPlain = true;
        icon = inPlain ? 201 : dataNavigatorClassIcon(navClassOf(element));
    }
    const int image = getIconImageIndex(icon);
    GetTreeCtrl().SetItem(item, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, image, 0, 0, 0);
}

HTREEITEM CItemTree::folderBelow(ODBObject* owner, DbObjectClass cls, int skipFolders) {
    HTREEITEM ownerItem = itemOfObject(owner);
    if (!ownerItem) return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    int seen = 0;
    for (HTREEITEM child = tree.GetChildItem(ownerItem); child; child = tree.GetNextSiblingItem(child)) {
        CItemInfo* info = getItemInfo(child);
        if (!info || !(info->flags & CItemInfo::kCategory)) continue;
        if (seen++ < skipFolders) continue;
        if (info->childClassId == cls) return child;
    }
    return nullptr;
}

HTREEITEM CItemTree::parentItemForObject(CItemInfo* record) {
    if (!record || record->kind != 1) return TVI_ROOT;
    ODBObject* element = record->object;
    if (!element) return nullptr;
    const DbObjectClass cls = navClassOf(element);
    auto cat = [&](int kind) -> HTREEITEM { return category(kind); };
    switch (cls) {
    case 6: return cat(318);   case 8: return cat(298);   case 10: return cat(332);  case 14: return cat(314);
    case 15: return cat(317);  case 18: return cat(293);  case 21: return cat(301);  case 35: return cat(328);
    case 36: return cat(297);  case 41: return cat(295);  case 42: return cat(294);  case 44: return cat(291);
    case 46: return cat(325);  case 52: return cat(300);  case 53: return cat(296);  case 55: return cat(321);
    case 56: return cat(319);  case 57: return cat(320);  case 59: return cat(309);  case 61: return cat(302);
    case 62: return cat(305);  case 63: return cat(307);  case 64: return cat(306);  case 66: return cat(308);
    case 67: return cat(304);  case 85: return cat(311);  case 93: return cat(330);  case 109: return cat(281);
    case 124: return cat(282); case 160: return cat(312); case 164: return cat(326); case 165: return cat(327);
    case 187: return cat(343); case 197: return cat(299); case 322: return cat(324); case 325: return cat(290);
    case 328: return cat(288); case 332: return cat(289); case 333: return cat(322); case 334: return cat(333);
    case 335: return cat(323); case 347: return cat(331); case 363: return cat(336); case 364: return cat(335);
    case 37: case 39: case 40: case 173:
        return folderBelow(element->getParent(), cls);
    case 111: case 112: case 113: {
        ODBObject* mem = element->getParent();
        HTREEITEM mems = mem ? folderBelow(mem->getParent(), 110) : nullptr;
        if (!mems) return nullptr;
        CTreeCtrl& tree = GetTreeCtrl();
        for (HTREEITEM c = tree.GetChildItem(mems); c; c = tree.GetNextSiblingItem(c))
            if (CItemInfo* i = getItemInfo(c); i && (i->flags & CItemInfo::kCategory) && i->childClassId == cls) return c;
        return nullptr;
    }
    case 127: return folderBelow(element->getParent(), 127, 1);
    case 366: return folderBelow(element->getParent(), 366);
    case 382: case 383: {
        HTREEITEM owner = itemOfObject(element->getParent());
        return owner ? owner : cat(338);
    }
    case 384: case 385: return folderBelow(element->getParent(), cls);
    default: return TVI_ROOT;
    }
}

void CItemTree::matchRememberedPath(ODBObject* element, HTREEITEM& toSelect, HTREEITEM item) {
    DbManager* manager = getDbManager();
    if (!manager || !element) return;
    const CString& remembered = manager->getItemTreePath();
    if (remembered.IsEmpty()) return;
    // A path text walks the siblings before each level: build it only for an element whose own
    // level can end the remembered path.
    if (const CString name = shortNameOf(element); !name.IsEmpty()) {
        const CString tail = CString(u"::") + name + CString(u">");
        if (remembered.GetLength() < tail.GetLength() || remembered.Right(tail.GetLength()) != tail) return;
    }
    if (CString(element->getPath()) != remembered) return;
    toSelect = item;
    manager->setItemTreePath(CString());
}

// ---------------------------------------------------------------- clearing

void CItemTree::clearTree(bool all) {
    if (!GetSafeHwnd()) return;
    RedrawStopper stop(this, true);
    for (HTREEITEM& h : categoryItems) h = nullptr;
    DbManager* manager = getDbManager();
    if (manager) manager->suspendNotifications(false);
    GetTreeCtrl().SelectItem(nullptr);
    deleteChildItems(TVI_ROOT, all);
    currentRecord = nullptr;
    objectToItem.clear();
    if (manager) {
        manager->suspendNotifications(true);
        if (!m_reloading) manager->selectElement(nullptr);
    }
}

void CItemTree::deleteChildItems(HTREEITEM item, bool all) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM child = item == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(item);
    bool removed = false;
    while (child) {
        HTREEITEM next = tree.GetNextSiblingItem(child);
        deleteChildItems(child, all);
        CItemInfo* info = getItemInfo(child);
        if (info && (info->flags & CItemInfo::kCategory) && !all) {
            child = next;
            continue;
        }
        if (info) {
            if (info->object) {
                auto it = objectToItem.find(info->object);
                if (it != objectToItem.end() && it->second == child) objectToItem.erase(it);
            }
            if (currentRecord == info) currentRecord = nullptr;
        }
        tree.SetItemData(child, 0);
        delete info;
        tree.DeleteItem(child);
        removed = true;
        child = next;
    }
    if (removed && item != TVI_ROOT && !tree.GetChildItem(item)) {
        TVITEM tv{};
        tv.mask = TVIF_CHILDREN;
        tv.hItem = item;
        tv.cChildren = 0;
        tree.SetItem(&tv);
    }
}

// ---------------------------------------------------------------- finds

HTREEITEM CItemTree::findDepthFirst(HTREEITEM start, const std::function<bool(CItemInfo*)>& match) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM child = (!start || start == TVI_ROOT) ? tree.GetRootItem() : tree.GetChildItem(start);
    for (; child; child = tree.GetNextSiblingItem(child)) {
        CItemInfo* info = getItemInfo(child);
        if (info && match(info)) return child;
        if (HTREEITEM found = findDepthFirst(child, match)) return found;
    }
    return nullptr;
}

HTREEITEM CItemTree::findItemByObjectId(uint32_t id, HTREEITEM start, int kind) {
    return findDepthFirst(start, [&](CItemInfo* i) {
        return static_cast<int>(i->kind) == kind && i->object && i->object->getId() == id;
    });
}

HTREEITEM CItemTree::findItemByName(LPCTSTR shortName, DbObjectClass cls, HTREEITEM start) {
    if (!shortName) return nullptr;
    const MString name(shortName);
    return findDepthFirst(start, [&](CItemInfo* i) {
        if (!i->object) return false;
        const bool ofClass = (cls == 9 || cls == 20) ? i->object->isA(cls) : navClassOf(i->object) == cls;
        return ofClass && i->object->getShortName() == name;
    });
}

HTREEITEM CItemTree::findItemByPath(LPCTSTR path, HTREEITEM start, int kind) {
    if (!path) return nullptr;
    const MString text(path);
    return findDepthFirst(start, [&](CItemInfo* i) {
        return static_cast<int>(i->kind) == kind && i->object && navClassOf(i->object) != 93 &&
               i->object->getPath() == text;
    });
}

HTREEITEM CItemTree::findItemByText(LPCTSTR text, HTREEITEM start) {
    if (!text) return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM first = (!start || start == TVI_ROOT) ? tree.GetRootItem() : tree.GetChildItem(start);
    for (HTREEITEM i = first; i; i = tree.GetNextSiblingItem(i))
        if (tree.GetItemText(i) == text) return i;
    for (HTREEITEM i = first; i; i = tree.GetNextSiblingItem(i))
        if (HTREEITEM found = findItemByText(text, i)) return found;
    return nullptr;
}

HTREEITEM CItemTree::findItemForPathPrefix(const CString& path) {
    if (!GetSafeHwnd()) return nullptr;
    const MString text(path.GetString());
    // The element's own node, else the node of its nearest ancestor that has one. Paths are
    // compared by whole segments: "<X::A>" never stands for "<X::A_1>", "<X::8>" for "<X::1>".
    HTREEITEM best = nullptr;
    size_t bestLength = 0;
    HTREEITEM exact = findDepthFirst(TVI_ROOT, [&](CItemInfo* i) {
        if (!i->object) return false;
        const MString p = i->object->getPath();
        if (p == text) return true;
        const bool ancestor = !p.empty() && p.size() < text.size() && p.back() == u'>' &&
                              text[p.size()] == u'<' && text.compare(0, p.size(), p) == 0;
        if (ancestor && p.size() > bestLength) {
            bestLength = p.size();
            best = itemOfObject(i->object);
        }
        return false;
    });
    return exact ? exact : best;
}

int CItemTree::selectByPath(LPCTSTR path) {
    if (!path || !GetSafeHwnd()) return 0;
    MString text(path);
    const size_t last = text.rfind(u'>');
    if (last == MString::npos) return 0;
    text.resize(last + 1);
    for (;;) {
        if (HTREEITEM item = findItemByPath(text.c_str(), TVI_ROOT)) {
            selectAsCaret(item);
            return 1;
        }
        const size_t lt = text.rfind(u'<');
        if (lt == MString::npos || lt == 0) return 0;
        text.resize(lt);
    }
}

bool CItemTree::showObjectAtPath(LPCTSTR shortName, DbObjectClass cls) {
    if (!GetSafeHwnd()) return false;
    HTREEITEM item = findItemByName(shortName, cls, TVI_ROOT);
    CItemInfo* info = getItemInfo(item);
    if (!info || !info->object) return false;
    selectAsCaret(item);
    return true;
}

void CItemTree::setItemObject(HTREEITEM item, ODBObject* element) {
    CItemInfo* info = getItemInfo(item);
    if (!info) return;
    if (info->object) objectToItem.erase(info->object);
    info->setObject(element);
    if (!shortNameOf(element).IsEmpty()) info->text = shortNameOf(element);
    info->flags |= CItemInfo::kWizard;
    objectToItem[element] = item;
    updateItem(item);
}

void CItemTree::removeSameNamedSiblings(HTREEITEM item, ODBObject* element) {
    if (!item || !element) return;
    CTreeCtrl& tree = GetTreeCtrl();
    const MString name = element->getShortName();
    auto sweep = [&](bool forward) {
        HTREEITEM s = forward ? tree.GetNextSiblingItem(item) : tree.GetPrevSiblingItem(item);
        while (s) {
            HTREEITEM next = forward ? tree.GetNextSiblingItem(s) : tree.GetPrevSiblingItem(s);
            CItemInfo* info = getItemInfo(s);
            if (info && info->object && info->object != element && info->object->getShortName() == name) {
                objectToItem.erase(info->object);
                deleteChildItems(s, true);
                tree.SetItemData(s, 0);
                if (currentRecord == info) currentRecord = nullptr;
                delete info;
                tree.DeleteItem(s);
            }
            s = next;
        }
    };
    sweep(true);
    sweep(false);
}

void CItemTree::collectServicesOfRequest(ODBObject* request, std::vector<ODBObjectPtr>& services) {
    DbManager* manager = getDbManager();
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!layer || !request) return;
    for (ODBObjectPtr& c : orvadb::getAvailableElements(layer.get(), "DIAG-COMMS")) {
        if (!c->isA(14)) continue;
        if (static_cast<OmxDiagService*>(c.get())->getRequestRefTarget().get() == request) services.push_back(c);
    }
}

// ---------------------------------------------------------------- view state per location

CString CItemTree::locationName() const {
    DbManager* manager = getDbManager();
    if (!manager) return CString();
    ODBObject* candidates[] = {manager->getCurrentDiagLayer().get(), manager->getCurrentComparamSpec().get(),
                               manager->getCurrentComparamSubset().get(), manager->getCurrentVehicleInfoSpec().get(),
                               manager->getCurrentFlash().get(), manager->getCurrentMultipleEcuJobSpec().get(),
                               manager->getCurrentPdx().get(), manager->getCurrentEcuConfig().get(),
                               manager->getCurrentFunctionDictionary().get()};
    for (ODBObject* o : candidates)
        if (o) return shortNameOf(o);
    return CString();
}

void CItemTree::saveTreeState() {
    if (!GetSafeHwnd()) return;
    const CString name = locationName();
    if (name.IsEmpty()) return;
    CTreeCtrl& tree = GetTreeCtrl();
    void* value = nullptr;
    CStringArray* expanded = nullptr;
    if (expandedByLocation.Lookup(name, value)) expanded = static_cast<CStringArray*>(value);
    if (!expanded) expanded = new CStringArray;
    expanded->RemoveAll();
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextVisibleItem(i))
        if (tree.GetItemState(i, TVIS_EXPANDED) & TVIS_EXPANDED) expanded->Add(tree.GetItemText(i));
    expandedByLocation.SetAt(name, expanded);
    HTREEITEM selected = tree.GetSelectedItem();
    const CString text = selected ? tree.GetItemText(selected) : CString();
    selectedByLocation.SetAt(name, text);
    lastSelectedText = text;
}

void CItemTree::restoreTreeState() {
    const CString name = locationName();
    if (name.IsEmpty()) return;
    CTreeCtrl& tree = GetTreeCtrl();
    CString toSelect;
    selectedByLocation.Lookup(name, toSelect);
    if (toSelect.IsEmpty()) toSelect = lastSelectedText;
    void* value = nullptr;
    if (expandedByLocation.Lookup(name, value) && value) {
        auto* expanded = static_cast<CStringArray*>(value);
        INT_PTR next = 0;
        for (HTREEITEM i = tree.GetRootItem(); i && next < expanded->GetSize(); i = tree.GetNextVisibleItem(i)) {
            if (tree.GetItemText(i) == expanded->GetAt(next)) {
                tree.Expand(i, TVE_EXPAND);
                ++next;
            }
        }
    }
    if (toSelect.IsEmpty()) return;
    HTREEITEM first = tree.GetRootItem();
    for (HTREEITEM i = first ? tree.GetNextVisibleItem(first) : nullptr; i; i = tree.GetNextVisibleItem(i))
        if (tree.GetItemText(i) == toSelect) {
            selectAsCaret(i);
            return;
        }
}

// ---------------------------------------------------------------- notifications

void CItemTree::onLocationChanging(ODBObject*, ODBObject*) { saveTreeState(); }

void CItemTree::onLocationChanged(ODBObject* location) { fillTree(location); }

// After an undo or redo: the tree anew with its folders and caret as they were. The element
// shown stays shown, so its page keeps its state (current rows, tabs); only when the step took
// it away is the selection the refill left announced.
void CItemTree::onReload() {
    DbManager* manager = getDbManager();
    if (!manager) return;
    ODBObject* candidates[] = {manager->getCurrentDiagLayer().get(), manager->getCurrentComparamSpec().get(),
                               manager->getCurrentComparamSubset().get(), manager->getCurrentVehicleInfoSpec().get(),
                               manager->getCurrentFlash().get(), manager->getCurrentMultipleEcuJobSpec().get(),
                               manager->getCurrentPdx().get(), manager->getCurrentEcuConfig().get(),
                               manager->getCurrentFunctionDictionary().get()};
    ODBObject* location = nullptr;
    for (ODBObject* o : candidates)
        if (o) {
            location = o;
            break;
        }
    if (!location) return;
    ODBObjectPtr keep(location);
    const ODBObjectPtr shown(manager->getCurrentElement(), false);
    const CItemInfo* selected = getSelectedRecord();
    const ODBObjectPtr caret(selected ? selected->object : nullptr);
    saveTreeState();
    m_reloading = true;
    fillTree(location);
    if (HTREEITEM item = caret && caret->isAttached() ? itemOfObject(caret.get()) : nullptr)
        if (GetTreeCtrl().GetSelectedItem() != item) selectAsCaret(item);
    m_reloading = false;
    if (shown && shown->isAttached()) return;
    manager->selectElement(shownElementOf(getSelectedRecord()));
}

void CItemTree::onElementSelected(ODBObject* element) {
    HTREEITEM item = itemOfObject(element);
    if (item && GetTreeCtrl().GetSelectedItem() != item) selectAsCaret(item);
}

void CItemTree::onObjectRelabelled(ODBObject* object) {
    if (HTREEITEM item = itemOfObject(object)) updateItem(item);
}

void CItemTree::refreshServiceIdUsers(ODBObject* owner) {
    if (!owner) return;
    const DbObjectClass c = navClassOf(owner);
    if (c != 6 && c != 7 && c != 55 && c != 56 && c != 57) return;
    if (HTREEITEM item = itemOfObject(owner)) updateItem(item);
    if (c != 6) return;
    std::vector<ODBObjectPtr> services;
    collectServicesOfRequest(owner, services);
    for (ODBObjectPtr& s : services)
        if (HTREEITEM item = itemOfObject(s.get())) updateItem(item);
}

void CItemTree::onObjectChanged(ODBObject* object) {
    if (!object || !GetSafeHwnd()) return;
    if (HTREEITEM item = itemOfObject(object)) {
        updateItem(item);
        return;
    }
    const DbObjectClass cls = navClassOf(object);
    // A comparam reference's caption shows its simple value, which is an object of its own.
    if (cls == 329 && object->getParent() && navClassOf(object->getParent()) == 35) {
        if (HTREEITEM item = itemOfObject(object->getParent())) updateItem(item);
        return;
    }
    if (cls == 94 || cls == 95 || cls == 354) {
        MString target;
        if (cls == 94) target = static_cast<OmxNotInheritedDiagComm*>(object)->getDiagCommRef()->getSnRef();
        else if (cls == 95) target = static_cast<OmxNotInheritedVariable*>(object)->getDiagVariableRef()->getSnRef();
        else target = static_cast<OmxNotInheritedTable*>(object)->getTableRef()->getSnRef();
        if (target.empty()) return;
        const DbObjectClass referenced = cls == 94 ? 9 : cls == 95 ? 164 : 160;
        if (HTREEITEM item = findItemByName(target.c_str(), referenced, TVI_ROOT)) updateItem(item);
        return;
    }
    // The identifier is also read from an unmarked constant that starts its message.
    if (object->isA(72) && (static_cast<OmxParam*>(object)->getSemantic() == u"SERVICE-ID" ||
                            orvadb::getMessageIdentifierParam(object->getParent()).get() == object))
        refreshServiceIdUsers(object->getParent());
}

void CItemTree::onObjectMoved(ODBObject* object) {
    if (!object) return;
    if (HTREEITEM item = itemOfObject(object->getParent())) selectAsCaret(item);
}

void CItemTree::onObjectInserted(ODBObject* object) {
    if (!object || !GetSafeHwnd()) return;
    DbManager* manager = getDbManager();
    if (!manager) return;
    const DbObjectClass cls = navClassOf(object);
    if (cls == 18 || cls == 41 || cls == 42) {
        insertNewUnitSpecElement(object, true);
        return;
    }
    static const DbObjectClass handled[] = {6, 8, 14, 15, 21, 35, 36, 37, 39, 40, 44, 53, 55, 56, 57, 59, 61, 62,
                                            63, 64, 66, 67, 85, 109, 111, 112, 113, 124, 127, 160, 164, 165, 173,
                                            187, 197, 322, 325, 328, 332, 333, 334, 335, 364, 366, 382, 383, 384, 385};
    bool known = false;
    for (DbObjectClass c : handled) known = known || c == cls;
    if (!known) return;
    ODBObject* parent = object->getParent();
    if (cls == 35 && parent) {
        const DbObjectClass p = navClassOf(parent);
        if (p == 14 || p == 15 || p == 39 || p == 40) return;
    }
    if (cls == 85)
        for (ODBObject* a = parent; a; a = a->getParent())
            if (a->isA(61)) return;
    if ((cls == 332 || cls == 325) && (!parent || navClassOf(parent) != 331)) return;
    for (ODBObject* a = parent; a; a = a->getParent()) {
        if (a == manager->getCurrentDiagLayer().get() || a == manager->getCurrentVehicleInfoSpec().get()) {
            HTREEITEM made = insertNodeForNewObject(object, false);
            // An element of the layer that overrides nothing changes no other node: its own node is
            // what a refill would show, and a refill costs as much as the layer is large.
            if (made && object->isA(4) && orvadb::getLayerState(object, a) == orvadb::kLayerStateOwn) {
                selectAsCaret(made);
                EnableWindow(TRUE);
                return;
            }
            // The refill opens again the folders the author had open.
            saveTreeState();
            ODBObjectPtr location(a);
            manager->setItemTreePath(CString(object->getPath()));
            fillTree(location.get());
            if (HTREEITEM item = itemOfObject(object)) selectAsCaret(item);
            return;
        }
        if (a == manager->getCurrentFlash().get()) {
            insertNodeForNewObject(object, false);
            if (cls != 127) {
                saveTreeState();
                ODBObjectPtr location(a);
                manager->setItemTreePath(CString(object->getPath()));
                fillTree(location.get());
                if (HTREEITEM item = itemOfObject(object)) selectAsCaret(item);
            }
            return;
        }
        if (a == manager->getCurrentComparamSpec().get() || a == manager->getCurrentComparamSubset().get() ||
            a == manager->getCurrentPdx().get() || a == manager->getCurrentMultipleEcuJobSpec().get() ||
            a == manager->getCurrentEcuConfig().get() || a == manager->getCurrentFunctionDictionary().get()) {
            insertNodeForNewObject(object, false);
            return;
        }
    }
}

void CItemTree::removeNode(HTREEITEM item) {
    CItemInfo* info = getItemInfo(item);
    if (!item) return;
    deleteChildItems(item, true);
    if (info && info->object) {
        auto it = objectToItem.find(info->object);
        if (it != objectToItem.end() && it->second == item) objectToItem.erase(it);
    }
    if (currentRecord == info) currentRecord = nullptr;
    GetTreeCtrl().SetItemData(item, 0);
    GetTreeCtrl().DeleteItem(item);
    delete info;
}

void CItemTree::onObjectDeleted(ODBObject* object) {
    if (!object || !GetSafeHwnd()) return;
    HTREEITEM item = itemOfObject(object);
    CItemInfo* info = getItemInfo(item);
    if (!info || info->object != object) return;
    // The element is already out of the tree: its folder is its node's parent item, its layer
    // the current one (an overriding node is only shown for elements of the current layer).
    const bool overriding = info->state == 3 && object->isA(4);
    const CString caption = shortNameOf(object);
    HTREEITEM folder = navClassOf(object) == 127 ? GetTreeCtrl().GetParentItem(item) : nullptr;
    removeNode(item);
    if (CItemInfo* f = getItemInfo(folder)) f->flags |= CItemInfo::kNew;
    if (!overriding) return;
    std::vector<ODBObjectPtr> again;
    if (!collectReexposedElements(object, caption, again)) {
        // A kind without a rule of its own: a fresh fill shows what is inherited now.
        if (OmxDiagLayerPtr layer = getDbManager() ? getDbManager()->getCurrentDiagLayer() : OmxDiagLayerPtr())
            fillTree(layer.get());
        return;
    }
    for (ODBObjectPtr& e : again)
        if (e.get() != object && !itemOfObject(e.get())) insertNodeForNewObject(e.get(), false);
}

namespace {
// The list of a layer that holds the elements of a class, for re-exposure.
const char* reexposureKind(DbObjectClass cls) {
    switch (cls) {
    case 6: return "REQUESTS";
    case 7: case 56: return "POS-RESPONSES";
    case 8: return "FUNCT-CLASSS";
    case 9: case 14: case 15: return "DIAG-COMMS";
    case 18: return "UNITS";
    case 21: return "DTC-DOPS";
    case 20: case 44: return "DATA-OBJECT-PROPS";
    case 59: return "MUXS";
    case 61: return "ENV-DATA-DESCS";
    case 62: return "STATIC-FIELDS";
    case 63: return "DYNAMIC-ENDMARKER-FIELDS";
    case 64: return "DYNAMIC-LENGTH-FIELDS";
    case 66: return "END-OF-PDU-FIELDS";
    case 67: return "STRUCTURES";
    case 85: return "ENV-DATAS";
    case 55: return "GLOBAL-NEG-RESPONSES";
    case 57: return "NEG-RESPONSES";
    case 160: return "TABLES";
    default: return nullptr;
    }
}
}  // namespace

bool CItemTree::collectReexposedElements(ODBObject* element, const CString& caption, std::vector<ODBObjectPtr>& set) {
    if (caption.IsEmpty()) return true;
    const char* kind = reexposureKind(navClassOf(element));
    if (!kind) return false;
    ODBObject* layer = orvadb::owningLayer(element);
    OmxDiagLayerPtr current = getDbManager() ? getDbManager()->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!layer) layer = current.get();
    if (!layer) return true;
    const MString name(caption.GetString());
    for (ODBObjectPtr& e : orvadb::getAvailableElements(layer, kind))
        if (e->getShortName() == name && std::find(set.begin(), set.end(), e) == set.end()) set.push_back(e);
    return true;
}
