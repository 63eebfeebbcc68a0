/*
 * Keeps a tree of SDGs and SDs under one Root item in step with the database. Each item owns the
 * CItemInfo in its item data, and m_items maps an object to its item, so records and map entries
 * have to come and go together. New changes only the database and the item appears through
 * onObjectInserted, whereas delete and move also change the items here. The Root must be inserted
 * before filling, since findParentItem falls back to it for entries whose owner has no item.
 */
#include "dialogs/admin/SDGTree.h"

#include <functional>
#include <vector>

#include "appconfig/profilenames.h"
#include "dialogs/admin/SDGDialog.h"
#include "dialogs/layers/TreeItems.h"
#include "dialogs/admin/SdgHolders.h"
#include "hub/ClipboardText.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "hub/ModelOperation.h"
#include "navigators/ElementImages.h"
#include "navigators/LocationTree.h"
#include "panels/ChoiceDialogs.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/omx.h"

namespace {

constexpr UINT kCmdNew = 32786, kCmdDelete = 32787, kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637;
constexpr UINT kMenuId = 311;
constexpr int kSdgMenu = 14;
constexpr uint32_t kRecordFlag = 0x10, kRootFlags = 0x16;

int imageOf(ODBObject* o) {
  if (o && o->getClassId() == eOmxClass_Sdg) return getIconImageIndex(301);
  if (o && o->getClassId() == eOmxClass_Sd) return getIconImageIndex(302);
  return getIconImageIndex(102);
}

OmxSdgCaptionPtr shownCaption(const OmxSdgPtr& sdg) {
  // The SDG's own caption wins, and a referenced one is used only when there is none. Null when it
  // has neither.
  if (OmxSdgCaptionPtr own = sdg->getSdgCaption()) return own;
  return OmxSdgCaptionPtr(sdg->getSdgCaptionRefTarget());
}

}  // namespace

IMPLEMENT_DYNAMIC(CSDGTree, CTreeCtrl)

BEGIN_MESSAGE_MAP(CSDGTree, CTreeCtrl)
  ON_COMMAND(kCmdNew, OnNew)
  ON_COMMAND(kCmdDelete, OnDelete)
  ON_COMMAND(kCmdCopy, OnEditCopy)
  ON_COMMAND(kCmdCut, OnEditCut)
  ON_COMMAND(kCmdPaste, OnEditPaste)
  ON_WM_CONTEXTMENU()
  ON_WM_RBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_HELPINFO()
  ON_WM_DESTROY()
  ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
  ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
END_MESSAGE_MAP()

CSDGTree::CSDGTree() = default;

CSDGTree::~CSDGTree() {
  // Unregistered first, so no database notice reaches a tree that is going away. The records went
  // with the window, which leaves only the map to clear.
  if (m_manager) m_manager->unregisterView(this);
  m_items.clear();
}

bool CSDGTree::hasFocus() const {
  CWnd* focus = CWnd::GetFocus();
  // Handles are compared because GetFocus may return a temporary CWnd for the same window.
  return focus && GetSafeHwnd() && focus->GetSafeHwnd() == GetSafeHwnd();
}

HTREEITEM CSDGTree::itemOf(ODBObject* object) const {
  auto it = m_items.find(object);
  return it == m_items.end() ? nullptr : it->second;
}

ODBObject* CSDGTree::objectOf(HTREEITEM item) const {
  if (!item) return nullptr;
  auto* record = reinterpret_cast<CItemInfo*>(GetItemData(item));
  // Null for the Root as well, whose record was made without an object. Callers that must tell the
  // Root from no item compare with m_root.
  return record ? record->getObject() : nullptr;
}

void CSDGTree::insertRootItem() {
  // On a refill with the same manager the test fails, so the tree is not attached a second time.
  if (m_treeManager && m_manager != m_treeManager) setDbManager(m_treeManager);
  auto* record = new CItemInfo();
  record->flags |= kRootFlags;
  const int image = getIconImageIndex(100);
  m_root = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, u"Root", image, image, 0, 0,
                      reinterpret_cast<LPARAM>(record), TVI_ROOT, TVI_FIRST);
}

void CSDGTree::fillFromSdgArray(const CArray<OmxSdgPtr, OmxSdgPtr>* sdgs) {
  if (!sdgs) return;
  for (INT_PTR i = 0; i < sdgs->GetSize(); ++i) {
    // A null entry still gets an item reading "<SDG>", but findParentItem places it beside the
    // Root and it has no children to add.
    insertSdgItem((*sdgs)[i], nullptr, false);
    if ((*sdgs)[i]) addSdgChildren((*sdgs)[i]);
  }
  if (sdgs->GetSize() > 0 && m_root) {
    Expand(m_root, TVE_EXPAND);
    // Selecting the first entry raises TVN_SELCHANGED, through which the manager hears of it.
    if (HTREEITEM first = GetChildItem(m_root)) SelectItem(first);
  }
}

HTREEITEM CSDGTree::insertItem(ODBObject* object, bool sdg, HTREEITEM before, bool select) {
  auto* record = object ? new CItemInfo(object) : new CItemInfo();
  record->flags |= kRecordFlag;
  HTREEITEM parent = findParentItem(record);
  HTREEITEM after = TVI_LAST;
  // The control inserts after a sibling, so the wanted successor is turned into its predecessor.
  // Among A, B, C, inserting before B means after A, and before A means TVI_FIRST. A null
  // successor appends.
  if (before) {
    HTREEITEM prev = GetPrevSiblingItem(before);
    after = prev ? prev : TVI_FIRST;
  }
  CString text = object ? getItemText(object) : CString(sdg ? u"<SDG>" : u"<SD>");
  const int image = getIconImageIndex(sdg ? 301 : 302);
  HTREEITEM item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE, text, image, image,
                              0, TVIS_SELECTED, reinterpret_cast<LPARAM>(record), parent, after);
  // Without an item nobody would own the record, so it is freed here and the map stays untouched.
  if (!item) {
    delete record;
    return nullptr;
  }
  if (object) m_items[object] = item;
  if (select) {
    SelectItem(item);
    // A new entry under a collapsed parent would otherwise stay out of sight.
    if (HTREEITEM p = GetParentItem(item)) Expand(p, TVE_EXPAND);
  }
  return item;
}

HTREEITEM CSDGTree::insertSdgItem(OmxSdgPtr sdg, HTREEITEM before, bool select) {
  return insertItem(sdg.object(), true, before, select);
}

HTREEITEM CSDGTree::insertSdItem(OmxSdPtr sd, HTREEITEM before, bool select) {
  return insertItem(sd.object(), false, before, select);
}

void CSDGTree::addSdgChildren(OmxSdgPtr sdg) {
  const uint32_t n = sdg->getSpecialDatasCount();
  for (uint32_t i = 0; i < n; ++i) {
    ODBObjectPtr child = sdg->getSpecialDatas(i);
    // An SDG is inserted before its children are visited, because findParentItem looks up the
    // parent's item in m_items. The items follow the database order at each level.
    if (OmxSdgPtr nested{child}) {
      insertSdgItem(nested, nullptr, false);
      addSdgChildren(nested);
    } else if (OmxSdPtr sd{child}) {
      insertSdItem(sd, nullptr, false);
    }
  }
}

CString CSDGTree::getItemText(ODBObject* object) {
  if (OmxSdPtr sd{object}) {
    MString si = sd->getSi();
    return si.empty() ? CString(u"<SD>") : CString(si.c_str());
  }
  if (OmxSdgPtr sdg{object}) {
    OmxSdgCaptionPtr caption = shownCaption(sdg);
    if (!caption) return u"<SDG>";
    // The long name comes first. A short name shown in its place gets NoLongNameMark appended, so
    // the two cases can be told apart in the tree.
    if (OmxLongNamePtr ln = caption->getLongName()) return CString(ln->getContent().c_str());
    MString sn = caption->getShortName();
    if (sn.empty()) return u"<SDG>";
    return CString(sn.c_str()) + kelmot::names::NoLongNameMark;
  }
  return CString();
}

HTREEITEM CSDGTree::findParentItem(CItemInfo* record) {
  if (!record || !record->getObject()) return TVI_ROOT;
  ODBObject* parent = record->getObject()->getParent();
  HTREEITEM item = parent ? itemOf(parent) : nullptr;
  // An owner without an item means a top-level entry: the element that holds it is represented by
  // the Root.
  return item ? item : m_root;
}

void CSDGTree::refreshItem(HTREEITEM item) {
  ODBObject* o = objectOf(item);
  if (!item || !GetItemData(item)) return;
  SetItemText(item, getItemText(o));
  const int image = imageOf(o);
  SetItemImage(item, image, image);
}

void CSDGTree::forgetRecords(HTREEITEM item) { forgetTreeItemRecords(*this, item, m_items); }

void CSDGTree::deleteItemWithRecords(HTREEITEM item) {
  if (!item) return;
  // Records and map entries go first, while the branch can still be walked; DeleteItem then takes
  // the item with all its children.
  forgetRecords(item);
  // With m_root null, onObjectInserted ignores new objects until a Root is inserted again.
  if (item == m_root) m_root = nullptr;
  DeleteItem(item);
}

// The records go with the window, which its dialog may destroy before it deletes the tree.
void CSDGTree::OnDestroy() {
  clearAll();
  CTreeCtrl::OnDestroy();
}

// Every item goes with its record, the Root included.
void CSDGTree::clearAll() {
  if (!GetSafeHwnd()) return;
  deleteTreeItemsRecursive(*this, TVI_ROOT, true);
  m_items.clear();
  m_root = nullptr;
}

// ---- moves

// Nested entries only: the item is re-inserted at its new place (with its content), then the
// parent SDG moves the child.
void CSDGTree::moveSelected(bool down) {
  HTREEITEM item = GetSelectedItem();
  ODBObject* o = objectOf(item);
  HTREEITEM parentItem = item ? GetParentItem(item) : nullptr;
  if (!o || !o->isA(eOmxClass_SpecialData) || !parentItem || parentItem == m_root) return;
  OmxSdgPtr parent(objectOf(parentItem));
  if (!parent || o->getParent() != parent.object()) return;
  const int i = o->getIndexInOwner();
  // Down needs a later neighbour and up an earlier one. With three entries, index 2 cannot go down
  // since 2 + 1 >= 3, and index 0 cannot go up.
  if (i < 0 || (down ? static_cast<uint32_t>(i) + 1 >= parent->getSpecialDatasCount() : i == 0)) return;
  // Going up, the item lands before its predecessor. Going down, it must pass one neighbour:
  // moving B in A, B, C, D inserts it before D. If nothing follows that neighbour, null appends it
  // at the end.
  HTREEITEM before = GetPrevSiblingItem(item);
  if (down) {
    HTREEITEM next = GetNextSiblingItem(item);
    before = next ? GetNextSiblingItem(next) : nullptr;
  }
  // Keeps the object alive on its own, since the record it was read from is freed next.
  ODBObjectPtr keep(o);
  forgetRecords(item);
  if (!DeleteItem(item)) return;
  HTREEITEM moved = insertItem(o, o->getClassId() == eOmxClass_Sdg, before, true);
  // DeleteItem took the whole branch, so the nested content is built again from the database.
  if (OmxSdgPtr sdg{o}) addSdgChildren(sdg);
  if (moved) SelectItem(moved);
  // The index was taken before the items changed. It still holds, because the database order has
  // not been touched until now.
  if (down)
    parent->moveSpecialDatasDown(static_cast<uint32_t>(i));
  else
    parent->moveSpecialDatasUp(static_cast<uint32_t>(i));
}

void CSDGTree::moveSelectedDown() { moveSelected(true); }
void CSDGTree::moveSelectedUp() { moveSelected(false); }

// ---- delete

void CSDGTree::deleteSdgContent(OmxSdgPtr sdg) {
  // always the current last child, so none is skipped while the list shrinks
  while (uint32_t n = sdg->getSpecialDatasCount()) {
    ODBObjectPtr child = sdg->getSpecialDatas(n - 1);
    if (!child) break;
    // Nested content goes first, from the innermost level outwards.
    if (OmxSdgPtr nested{child}) deleteSdgContent(nested);
    // A refused removal must end the loop: the count would stay the same and the same child would
    // come up forever.
    if (!sdg->removeSpecialDatas(child.get())) break;
    // The removal may already have reached onObjectDeleted, which drops the item. The lookup then
    // finds nothing and no item is deleted twice.
    if (HTREEITEM item = itemOf(child.get())) deleteItemWithRecords(item);
  }
}

void CSDGTree::deleteSdg(OmxSdgPtr sdg) {
  if (!sdg) return;
  deleteSdgContent(sdg);
  // notifications stay on: every view learns of the removal
  if (removeSdgFromParent(sdg.object())) {
    if (HTREEITEM item = itemOf(sdg.object())) deleteItemWithRecords(item);
  }
}

void CSDGTree::onDeleteCommand() {
  if (m_readOnlyMark || !hasFocus()) return;
  HTREEITEM item = GetSelectedItem();
  if (!item || item == m_root) return;
  ODBObjectPtr o(objectOf(item));
  if (!o) return;
  if (OmxSdgPtr sdg{o}) {
    // Announcing null first makes the page drop its content panel, so no editor stays bound to an
    // SDG that is about to go.
    if (m_manager) m_manager->notifySdgSelected(nullptr);
    deleteSdg(sdg);
    if (m_manager) {
      // Reports whichever item is selected after the deletion, so its panel is built; the Root
      // gives null and leaves the page empty.
      if (HTREEITEM now = GetSelectedItem()) m_manager->notifySdgSelected(objectOf(now));
    }
  } else if (OmxSdPtr sd{o}) {
    OmxSdgPtr parent(sd->getParent());
    if (!parent) return;
    if (parent->removeSpecialDatas(sd.object())) {
      if (HTREEITEM shown = itemOf(sd.object())) deleteItemWithRecords(shown);
    }
  }
}

// ---- new

// Every view learns of the new SDG only once it is complete.
void CSDGTree::appendAnnouncedSdg(const OmxSdgPtr& parent, const std::function<void(const OmxSdgPtr&)>& complete) {
  // False starts holding notifications back, true ends it. In between, the new SDG has no caption
  // yet, and an item inserted then would read "<SDG>".
  if (m_manager) m_manager->suspendNotifications(false);
  OmxSdgPtr created(parent->appendSpecialDatas(eOmxClass_Sdg));
  if (created) complete(created);
  if (m_manager) {
    m_manager->suspendNotifications(true);
    // The insertion was held back above, so it is announced by hand.
    if (created) m_manager->objectInserted(created.object());
  }
}

void CSDGTree::onNewCommand() {
  if (m_readOnlyMark || !hasFocus()) return;
  HTREEITEM item = GetSelectedItem();
  if (!item) return;
  if (item == m_root) {
    if (!m_manager) return;
    // The Root has no object of its own, so the element that receives the new SDG comes from the
    // manager.
    ODBObjectPtr element = m_manager->getDescriptionObject();
    if (element) appendSdgToHolder(element.get());
    return;
  }
  OmxSdgPtr sdg(objectOf(item));
  // For an SD the conversion gives null, and New does nothing because an SD holds no children.
  if (!sdg) return;
  CNewSpecialData choice(this);
  switch (choice.DoModal()) {
    case IDC_NEW_SDG_CAPTION:
      // the SDG and its caption in one step
      appendAnnouncedSdg(sdg, [](const OmxSdgPtr& created) { created->getOrCreateSdgCaption(); });
      break;
    case IDC_NEW_SD:
      // An SD needs no further step to be complete, so its insertion is announced directly.
      sdg->appendSpecialDatas(eOmxClass_Sd);
      break;
    case IDC_NEW_SDG_CAPTION_REF: {
      OmxSdgCaptionPtr caption;
      // The caption is chosen before anything is appended, so a cancelled choice leaves no SDG
      // behind.
      if (!callSelectSdgCaption(sdg.object(), caption, m_manager) || !caption) break;
      appendAnnouncedSdg(sdg, [&](const OmxSdgPtr& created) { created->setSdgCaptionRefTarget(caption.object()); });
      break;
    }
    default:
      break;
  }
  // What the choice made is a step of its own, whichever road the New came by.
  closeModelStep(m_manager);
}

void CSDGTree::OnNew() { onNewCommand(); }
void CSDGTree::OnDelete() { onDeleteCommand(); }

// ---- following the database

bool CSDGTree::showsParentOf(ODBObject* object) const {
  ODBObject* parent = object->getParent();
  if (!parent) return false;
  if (itemOf(parent)) return true;
  // The parent of a top-level SDG is the element itself, which has no item, so its id is compared
  // with the Root's. An id of 0 means no owner is known and matches nothing.
  return object->getClassId() == eOmxClass_Sdg && m_rootElementId && parent->getId() == m_rootElementId;
}

void CSDGTree::onObjectInserted(ODBObject* object) {
  if (!object || !GetSafeHwnd() || !m_root) return;
  const DbObjectClass cls = object->getClassId();
  if (cls != eOmxClass_Sdg && cls != eOmxClass_Sd) return;
  if (!showsParentOf(object)) return;
  // Appended after its siblings and selected, so the page shows the new entry at once.
  insertItem(object, cls == eOmxClass_Sdg, nullptr, true);
}

void CSDGTree::onObjectDeleted(ODBObject* object) {
  if (!object || !GetSafeHwnd()) return;
  if (HTREEITEM item = itemOf(object)) deleteItemWithRecords(item);
}

void CSDGTree::onObjectChanged(ODBObject* object) {
  if (!object || !GetSafeHwnd()) return;
  // The text of an SDG comes from its caption, so a change climbs to the entry that shows it: from
  // long name to caption to SDG. A long name owned by anything else is ignored.
  ODBObject* target = object;
  if (object->getClassId() == eOmxClass_SdgCaption) {
    target = object->getParent();
  } else if (object->getClassId() == eOmxClass_LongName) {
    ODBObject* caption = object->getParent();
    if (!caption || caption->getClassId() != eOmxClass_SdgCaption) return;
    target = caption->getParent();
  }
  if (!target) return;
  HTREEITEM item = itemOf(target);
  if (!item) return;
  if (OmxSdgPtr sdg{target}) {
    if (OmxSdgCaptionPtr own = sdg->getSdgCaption()) {
      // Other SDGs may show this caption by reference, and they receive no change of their own.
      // Their items are gathered first, so the walk over m_items is finished before any item is
      // touched.
      std::vector<HTREEITEM> referring;
      for (const auto& [o, shown] : m_items) {
        OmxSdgPtr other(o);
        if (other && other.object() != target && other->getSdgCaptionRefTarget().get() == own.object())
          referring.push_back(shown);
      }
      for (HTREEITEM r : referring) refreshItem(r);
    }
  }
  refreshItem(item);
}

// ---- selection, keys, help

void CSDGTree::OnSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!m_manager) return;
  HTREEITEM item = GetSelectedItem();
  if (item) m_manager->notifySdgSelected(objectOf(item));
}

void CSDGTree::OnItemExpanded(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* tv = reinterpret_cast<NMTREEVIEW*>(header);
  HTREEITEM item = tv->itemNew.hItem;
  auto* record = item ? reinterpret_cast<CItemInfo*>(GetItemData(item)) : nullptr;
  if (!record || !(record->flags & CItemInfo::kFolder)) return;
  // The notification comes after the change, so the state already tells the new condition: image
  // 101 for open, 100 for closed.
  const bool expanded = (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  const int image = getIconImageIndex(expanded ? 101 : 100);
  SetItemImage(item, image, image);
}

void CSDGTree::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_F4) {
    forwardF4ToOutput(m_manager, key, repeat, flags);
    return;
  }
  CTreeCtrl::OnKeyDown(key, repeat, flags);
}

BOOL CSDGTree::OnHelpInfo(HELPINFO*) {
  if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(kHelpTopic);
  return TRUE;
}

// ---- the context menu

bool CSDGTree::menuState(bool enabled[5]) const {
  if (m_readOnlyMark) return false;
  HTREEITEM item = GetSelectedItem();
  if (!item) return false;
  for (int i = 0; i < 5; ++i) enabled[i] = true;   // New, Delete, Cut, Copy, Paste
  // The Root offers only New and Paste, an SD only Delete, Cut and Copy because it takes no
  // children, and an SDG all five.
  if (item == m_root) {
    enabled[1] = enabled[2] = enabled[3] = false;
  } else if (ODBObject* o = objectOf(item); o && o->getClassId() == eOmxClass_Sd) {
    enabled[0] = enabled[4] = false;
  }
  return true;
}

void CSDGTree::showContextMenu(CPoint screenPoint) {
  if (m_readOnlyMark || !hasFocus()) return;
  CRect rect;
  GetWindowRect(&rect);
  // A point outside the tree opens no menu.
  if (!rect.PtInRect(screenPoint)) return;
  bool enabled[5];
  if (!menuState(enabled)) return;
  CMenu menu;
  if (!menu.LoadMenu(kMenuId)) return;
  CMenu* popup = menu.GetSubMenu(kSdgMenu);
  if (!popup) return;
  // Must keep the order of menuState, since ids[i] is paired with enabled[i].
  const UINT ids[5] = {kCmdNew, kCmdDelete, kCmdCut, kCmdCopy, kCmdPaste};
  for (int i = 0; i < 5; ++i) popup->EnableMenuItem(ids[i], MF_BYCOMMAND | (enabled[i] ? MF_ENABLED : MF_GRAYED));
  std::vector<CBitmap*> bitmaps;
  if (dbHubServices().setMenuItemBitmaps) dbHubServices().setMenuItemBitmaps(popup, bitmaps);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
  // TrackPopupMenu returns once the menu has closed, so the bitmaps are no longer shown and can be
  // freed.
  for (CBitmap* b : bitmaps) delete b;
  menu.DestroyMenu();
}

void CSDGTree::OnContextMenu(CWnd*, CPoint point) { showContextMenu(point); }

void CSDGTree::OnRButtonDown(UINT, CPoint point) {
  // showContextMenu expects screen coordinates. The menu applies to the selected item, since
  // nothing here selects the one under the pointer.
  ClientToScreen(&point);
  showContextMenu(point);
}

// ---- clipboard

bool CSDGTree::currentSelection(ODBObjectPtr& object) {
  HTREEITEM item = GetSelectedItem();
  object = ODBObjectPtr(objectOf(item));
  // True with a null object means that the Root is selected; false means that nothing is.
  return item != nullptr;
}

ODBObjectPtr CSDGTree::rootElement() {
  return m_manager ? m_manager->getDescriptionObject() : ODBObjectPtr();
}

bool CSDGTree::copyToClipboard() {
  ODBObjectPtr object = m_panel ? m_panel->getCurrentObject() : ODBObjectPtr();
  if (!object) return true;
  const MString text = makeSdgClipboardText(object.get());
  if (text.empty()) return true;
  // A clipboard that refuses the text gives false, and OnEditCut then keeps the entry.
  return putClipboardText(this, text);
}

void CSDGTree::OnEditCopy() { copyToClipboard(); }

void CSDGTree::OnEditCut() {
  if (copyToClipboard()) onDeleteCommand();
}

void CSDGTree::OnEditPaste() {
  const MString text = takeClipboardText(this);
  // Text of another kind is turned away before parsing, as is a paste into a read-only tree or one
  // without the focus.
  if (m_readOnlyMark || !hasFocus() || !isSdgClipboardText(text)) return;
  parseSdgClipboardText(nullptr, sdgClipboardBody(text), *this);
}
