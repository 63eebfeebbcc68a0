/*
 * Shows the structure below one edited complex comparam as tree items and turns the user's
 * commands into changes of the model. Filling walks the comparams depth first; each item carries a
 * CItemInfo record as its item data, and m_items leads from an object back to its item. New
 * changes the model and leaves the new item to onObjectInserted, while moves and deletes also
 * update the items themselves. The setup call has to come before filling, and m_root before the
 * children, because top-level children are hung below it.
 */
#include "dialogs/layers/BaseComparamTree.h"

#include <vector>

#include "dialogs/layers/BaseComparamDialog.h"
#include "dialogs/layers/TreeItems.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "navigators/ElementImages.h"
#include "navigators/LocationTree.h"
#include "panels/ChoiceDialogs.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afxgdi.h"
#include "platform/orvadb/layers.h"

namespace {
constexpr DbObjectClass kComplex = eOmxClass_ComplexComparam, kComparam = eOmxClass_Comparam;
// 0x216 already contains the 0x10 bit, so the root record carries kNewFlag just as the complex
// comparam items do.
constexpr uint32_t kRootFlags = 0x216, kNewFlag = 0x10;

// A null object counts as class 0 and gets the fallback image 102. The numbers 369 and 368 must
// agree with insertElementItem, or an item would change its image on the first change
// notification.
int iconOf(ODBObject* object) {
    const DbObjectClass cls = object ? object->getClassId() : 0;
    return getIconImageIndex(cls == kComplex ? 369 : cls == kComparam ? 368 : 102);
}
}  // namespace

IMPLEMENT_DYNCREATE(CBaseComparamTree, CTreeCtrl)

BEGIN_MESSAGE_MAP(CBaseComparamTree, CTreeCtrl)
    ON_WM_KEYDOWN()
    ON_WM_ERASEBKGND()
    ON_WM_HELPINFO()
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
END_MESSAGE_MAP()

CBaseComparamTree::CBaseComparamTree() = default;

CBaseComparamTree::~CBaseComparamTree() {
    // isFilling() answers true while the view is being taken down.
    m_filling = true;
    destroyView();
    m_element = nullptr;
    m_items.clear();
}

void CBaseComparamTree::setup(CBaseComparamDialog* owner, ODBObjectPtr element, DbManager* manager, bool readOnly) {
    m_owner = owner;
    m_element = std::move(element);
    m_treeManager = manager;
    m_readOnlyMark = readOnly;
    attachToDbManager(this);
    // The manager is set again only if attaching left a different one in place; a null manager
    // keeps whatever attachToDbManager chose.
    if (m_treeManager && getDbManager() != m_treeManager) setDbManager(m_treeManager);
    SetImageList(getElementImageList(), TVSIL_NORMAL);
}

bool CBaseComparamTree::hasFocus() const {
    CWnd* focus = CWnd::GetFocus();
    return focus && GetSafeHwnd() && focus->GetSafeHwnd() == GetSafeHwnd();
}

// The edited element itself has no entry here, since insertRootItem doesn't add one. Null
// therefore means either "not shown" or "the edited element", and callers have to tell these
// apart.
HTREEITEM CBaseComparamTree::itemOf(ODBObject* object) const {
    auto it = m_items.find(object);
    return it == m_items.end() ? nullptr : it->second;
}

CItemInfo* CBaseComparamTree::recordOf(HTREEITEM item) const {
    return item ? reinterpret_cast<CItemInfo*>(GetItemData(item)) : nullptr;
}

// For the root this may be null even though an element is being edited: its record gets an object
// only when the manager's description object is a complex comparam. Code that needs the edited
// element uses m_element.
ODBObject* CBaseComparamTree::objectOf(HTREEITEM item) const {
    CItemInfo* record = recordOf(item);
    return record ? record->getObject() : nullptr;
}

CString CBaseComparamTree::getSelectedItemText() const {
    HTREEITEM item = GetSelectedItem();
    return item ? GetItemText(item) : CString();
}

CItemInfo* CBaseComparamTree::getSelectedRecord() const { return recordOf(GetSelectedItem()); }

void CBaseComparamTree::insertRootItem() {
    auto* record = new CItemInfo();
    record->flags |= kRootFlags;
    DbManager* manager = m_treeManager ? m_treeManager : getDbManager();
    if (manager)
        if (ODBObjectPtr shown = manager->getDescriptionObject(); shown && shown->getClassId() == kComplex)
            record->setObject(shown.get());
    const int image = getIconImageIndex(100);
    // The root is kept in m_root and not in m_items; findParentItem relies on that fallback.
    m_root = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, u"Root", image, image, 0, 0,
                        reinterpret_cast<LPARAM>(record), TVI_ROOT, TVI_LAST);
}

CString CBaseComparamTree::getItemText(ODBObject* object) {
    if (!object) return CString();
    const DbObjectClass cls = object->getClassId();
    if (cls != kComplex && cls != kComparam) return CString();
    const MString name = object->getShortName();
    CString text;
    // An unnamed object is shown as the marker followed by its kind, so its row is never blank.
    if (!name.empty())
        text.Format(u"%s", name.c_str());
    else
        text.Format(cls == kComparam ? u"%s<Comparam>" : u"%s<Complex-Comparam>", kShortNameMarker);
    return text;
}

HTREEITEM CBaseComparamTree::findParentItem(CItemInfo* record) {
    if (!record || !record->getObject()) return TVI_ROOT;
    // A direct child of the edited element has a parent that isn't in m_items, so it lands below
    // m_root. A deeper child finds its parent's item in the map, provided the parent was inserted
    // first.
    HTREEITEM item = itemOf(record->getObject()->getParent());
    return item ? item : m_root;
}

HTREEITEM CBaseComparamTree::insertElementItem(ODBObject* object, bool complex, HTREEITEM before) {
    auto* record = object ? new CItemInfo(object) : new CItemInfo();
    // The flag follows the kind of comparam: set for complex ones, cleared for simple ones.
    if (complex)
        record->flags |= kNewFlag;
    else
        record->flags &= ~kNewFlag;
    HTREEITEM parent = findParentItem(record);
    HTREEITEM after = TVI_LAST;
    // The control inserts after a sibling, so "before" is translated. With siblings A, B, C,
    // before = B gives after = A, and before = A has no predecessor and gives TVI_FIRST. A null
    // before appends at the end.
    if (before) {
        HTREEITEM previous = GetPrevSiblingItem(before);
        after = previous ? previous : TVI_FIRST;
    }
    const CString text = object ? getItemText(object) : CString(complex ? u"<Complex-Comparam>" : u"<Comparam>");
    const int image = getIconImageIndex(complex ? 369 : 368);
    HTREEITEM item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE, text, image,
                                image, 0, 0, reinterpret_cast<LPARAM>(record), parent, after);
    // Without an item nothing refers to the record, so it is freed here.
    if (!item) {
        delete record;
        return nullptr;
    }
    if (object) m_items[object] = item;
    // findParentItem can return null when there is no root yet, and TVI_ROOT is not an item that
    // could be expanded.
    if (parent && parent != TVI_ROOT) Expand(parent, TVE_EXPAND);
    return item;
}

HTREEITEM CBaseComparamTree::insertComparamItem(const OmxComparamPtr& comparam, HTREEITEM before) {
    return insertElementItem(comparam.object(), false, before);
}

HTREEITEM CBaseComparamTree::insertComplexComparamItem(const OmxComplexComparamPtr& complex, HTREEITEM before) {
    return insertElementItem(complex.object(), true, before);
}

// Each nested complex comparam is inserted before its own children, because findParentItem looks
// the parent up in m_items. In the other order the grandchildren would end up directly below the
// root.
void CBaseComparamTree::insertChildren(const OmxComplexComparamPtr& complex) {
    if (!complex) return;
    for (uint32_t i = 0; i < complex->getComparamsCount(); ++i) {
        ODBObjectPtr child(complex->getComparams(i));
        if (OmxComplexComparamPtr nested{child}) {
            insertComplexComparamItem(nested, nullptr);
            insertChildren(nested);
        } else if (OmxComparamPtr simple{child}) {
            insertComparamItem(simple, nullptr);
        }
    }
}

void CBaseComparamTree::forgetRecords(HTREEITEM item) { forgetTreeItemRecords(*this, item, m_items); }

void CBaseComparamTree::deleteItemWithRecords(HTREEITEM item) {
    if (!item) return;
    // The records are reached through the item data, so they have to go before DeleteItem makes
    // the handles invalid.
    forgetRecords(item);
    if (item == m_root) m_root = nullptr;
    DeleteItem(item);
}

void CBaseComparamTree::clearAll() {
    if (!GetSafeHwnd()) return;
    // The earlier flag value is put back instead of false, so a caller that is already filling
    // stays in that state.
    const bool filling = m_filling;
    m_filling = true;
    deleteTreeItemsRecursive(*this, TVI_ROOT, true);
    m_filling = filling;
    m_items.clear();
    m_root = nullptr;
}

// ---- moves

void CBaseComparamTree::moveSelected(bool down) {
    HTREEITEM item = GetSelectedItem();
    OmxBaseComparamPtr element(objectOf(item));
    if (!element) return;
    HTREEITEM parentItem = GetParentItem(item);
    // Below the root the container comes from the element's own parent, since the root's record
    // may hold no object.
    OmxComplexComparamPtr container =
        parentItem == m_root ? OmxComplexComparamPtr(element->getParent()) : OmxComplexComparamPtr(objectOf(parentItem));
    // A selected root ends here at the latest: it has no parent item, so there is no container.
    if (!container || !container->getComparamsCount()) return;
    int index = -1;
    for (uint32_t i = 0; i < container->getComparamsCount(); ++i)
        if (container->getComparams(i).object() == element.object()) index = static_cast<int>(i);
    if (index < 0) return;
    const uint32_t at = static_cast<uint32_t>(index);
    // The ends are refused: with three children, index 2 can't go down (2 + 1 >= 3) and index 0
    // can't go up.
    if (down ? at + 1 >= container->getComparamsCount() : at == 0) return;
    // The tree changes only when the model moved the child.
    const int moved = down ? container->moveComparamsDown(at) : container->moveComparamsUp(at);
    if (moved < 0 || moved == index) return;
    // The target position is worked out while the old item still exists. With A, B, C, D, moving B
    // down gives before = D, which puts it after C; moving C up gives before = B. If B moves down
    // past the last sibling, before stays null and the item is appended.
    HTREEITEM before = nullptr;
    if (down) {
        HTREEITEM next = GetNextSiblingItem(item);
        before = next ? GetNextSiblingItem(next) : nullptr;
    } else {
        before = GetPrevSiblingItem(item);
    }
    const bool filling = m_filling;
    m_filling = true;
    // This removes the whole subtree with its records, which is why insertChildren has to rebuild
    // the part below a complex comparam.
    deleteItemWithRecords(item);
    m_filling = filling;
    HTREEITEM inserted = nullptr;
    if (OmxComplexComparamPtr complex{element}) {
        inserted = insertComplexComparamItem(complex, before);
        insertChildren(complex);
    } else if (OmxComparamPtr simple{element}) {
        inserted = insertComparamItem(simple, before);
    }
    if (inserted) SelectItem(inserted);
}

void CBaseComparamTree::moveSelectedDown() { moveSelected(true); }
void CBaseComparamTree::moveSelectedUp() { moveSelected(false); }

// ---- new and delete

bool CBaseComparamTree::confirmReferencedChange() {
    if (orvadb::countReferencesFromOtherLayers(m_element.get()) == 0) return true;
    if (AfxMessageBox(u"The selected ComplexComparam is referenced from other layers. Are you sure you want to make "
                      u"changes to this ComplexComparam?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The message box took the focus, and onObjectInserted ignores insertions while the tree
    // doesn't have it.
    SetFocus();
    return true;
}

void CBaseComparamTree::onNewCommand() {
    if (m_readOnlyMark || !hasFocus()) return;
    if (!confirmReferencedChange()) return;
    HTREEITEM item = GetSelectedItem();
    if (!item) return;
    // The root stands for m_element. A simple comparam doesn't convert to a complex one, so New
    // does nothing on it.
    OmxComplexComparamPtr target = item == m_root ? OmxComplexComparamPtr(m_element) : OmxComplexComparamPtr(objectOf(item));
    if (!target) return;
    CNewBaseComparam choice(this);
    const INT_PTR answer = choice.DoModal();
    // An answer other than the two buttons, such as cancel, leaves the class at 0 and nothing is
    // created.
    DbObjectClass cls = 0;
    if (answer == IDC_NEW_COMPLEX_COMPARAM) cls = kComplex;
    if (answer == IDC_NEW_SIMPLE_COMPARAM) cls = kComparam;
    if (!cls) return;
    // Focus must be back before the append, as onObjectInserted adds the item only for a focused
    // tree.
    SetFocus();
    target->appendComparams(cls);
}

void CBaseComparamTree::deleteChildren(const OmxComplexComparamPtr& complex) {
    if (!complex) return;
    // The count is read anew in each round because every removal shortens the list, and taking the
    // last child keeps the other indexes unchanged. A missing child or a refused removal breaks
    // off, as the loop would otherwise not end.
    while (uint32_t n = complex->getComparamsCount()) {
        ODBObjectPtr child(complex->getComparams(n - 1));
        if (!child) break;
        if (OmxComplexComparamPtr nested{child}) deleteChildren(nested);
        if (!complex->removeComparams(child.get())) break;
        // The item is looked up after the removal, since a delete notification may have taken it
        // away already.
        if (HTREEITEM shown = itemOf(child.get())) deleteItemWithRecords(shown);
    }
}

void CBaseComparamTree::deleteComplexComparam(const OmxComplexComparamPtr& complex) {
    if (!complex) return;
    deleteChildren(complex);
    // Notifications stay on: every window learns of the removal.
    if (OmxComplexComparamPtr owner{complex->getParent()})
        if (!owner->removeComparams(complex.object())) return;
    if (HTREEITEM shown = itemOf(complex.object())) deleteItemWithRecords(shown);
}

void CBaseComparamTree::onDeleteCommand() {
    if (m_readOnlyMark || !hasFocus()) return;
    if (!confirmReferencedChange()) return;
    HTREEITEM item = GetSelectedItem();
    // The root stands for the edited element and can't be deleted from inside its own tree.
    if (!item || item == m_root) return;
    ODBObjectPtr object(objectOf(item));
    if (!object) return;
    if (OmxComplexComparamPtr complex{object}) {
        deleteComplexComparam(complex);
    } else if (OmxComparamPtr simple{object}) {
        OmxComplexComparamPtr owner(simple->getParent());
        if (!owner || !owner->removeComparams(simple.object())) return;
        if (HTREEITEM shown = itemOf(simple.object())) deleteItemWithRecords(shown);
    }
    afterItemsRemoved();
}

// ---- following the database

void CBaseComparamTree::afterItemsRemoved() {
    if (!m_owner) return;
    // At most one object is checked, the complex panel's first. If it no longer has an item, the
    // panel is chosen again from the current selection.
    ODBObject* shown = m_owner->complexPanelObject();
    if (!shown) shown = m_owner->comparamPanelObject();
    if (shown && !itemOf(shown)) m_owner->showPanelForSelection();
}

void CBaseComparamTree::onObjectInserted(ODBObject* object) {
    if (!object || !GetSafeHwnd() || !m_root || !hasFocus()) return;
    const DbObjectClass cls = object->getClassId();
    if (cls != kComplex && cls != kComparam) return;
    ODBObject* owner = object->getParent();
    // Accepts direct children of the edited element and of shown comparams. The last test stops a
    // second item for an object that is already in the tree.
    if (!owner || (owner != m_element.get() && !itemOf(owner)) || itemOf(object)) return;
    HTREEITEM item = nullptr;
    if (OmxComplexComparamPtr complex{object}) {
        item = insertComplexComparamItem(complex, nullptr);
        // The new complex comparam may arrive with children, so its whole subtree is added.
        insertChildren(complex);
    } else {
        item = insertComparamItem(OmxComparamPtr(object), nullptr);
    }
    if (item) SelectItem(item);
    if (m_owner) m_owner->showPanelForSelection();
}

void CBaseComparamTree::onObjectChanged(ODBObject* object) {
    HTREEITEM item = object && GetSafeHwnd() ? itemOf(object) : nullptr;
    if (!item) return;
    SetItemText(item, getItemText(object));
    const int image = iconOf(object);
    SetItemImage(item, image, image);
}

// Deletions the tree started itself may be reported here too; whichever side comes second finds no
// map entry and does nothing.
void CBaseComparamTree::onObjectDeleted(ODBObject* object) {
    HTREEITEM item = object && GetSafeHwnd() ? itemOf(object) : nullptr;
    if (!item) return;
    const bool filling = m_filling;
    m_filling = true;
    deleteItemWithRecords(item);
    m_filling = filling;
    afterItemsRemoved();
}

void CBaseComparamTree::fillFromElement() {
    OmxComplexComparamPtr complex(m_element);
    // The root goes first because top-level children fall back to m_root.
    insertRootItem();
    m_filling = true;
    insertChildren(complex);
    m_filling = false;
    if (m_root) Expand(m_root, TVE_EXPAND);
}

void CBaseComparamTree::onReload() {
    if (!GetSafeHwnd()) return;
    clearAll();
    fillFromElement();
    if (m_owner) m_owner->showPanelForSelection();
}

// ---- keys, background, help, expansion

void CBaseComparamTree::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // F4 is passed on and doesn't reach the control's own key handling.
    if (key == VK_F4) {
        forwardF4ToOutput(getDbManager(), key, repeat, flags);
        return;
    }
    CTreeCtrl::OnKeyDown(key, repeat, flags);
}

BOOL CBaseComparamTree::OnEraseBkgnd(CDC*) { return FALSE; }

BOOL CBaseComparamTree::OnHelpInfo(HELPINFO*) {
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(kHelpTopic));
    return TRUE;
}

void CBaseComparamTree::OnItemExpanded(NMHDR* header, LRESULT* result) {
    *result = 1;
    auto* tv = reinterpret_cast<NMTREEVIEW*>(header);
    HTREEITEM item = tv->itemNew.hItem;
    CItemInfo* record = recordOf(item);
    // Only folder records switch between the open and closed image; comparam items keep the one
    // for their class.
    if (!record || !(record->flags & CItemInfo::kFolder)) return;
    // The notification comes after the change, so the state bit already tells the new condition:
    // 101 for expanded, 100 for collapsed.
    const bool expanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    const int image = getIconImageIndex(expanded ? 101 : 100);
    SetItemImage(item, image, image);
}
