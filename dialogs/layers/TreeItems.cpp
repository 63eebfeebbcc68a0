#include "dialogs/layers/TreeItems.h"

#include "hub/ItemInfo.h"

void deleteTreeItemsRecursive(CTreeCtrl& tree, HTREEITEM parent, bool force) {
    // A deleted selected item passes the selection to its neighbour, which goes next: a tree
    // emptied whole has its selection cleared once instead of visiting every item (each visit
    // tells the tree's owner, which may build a page for it).
    if (force && (parent == TVI_ROOT || !parent) && tree.GetSelectedItem()) tree.SelectItem(nullptr);
    HTREEITEM child = parent == TVI_ROOT || !parent ? tree.GetRootItem() : tree.GetChildItem(parent);
    while (child) {
        if (tree.ItemHasChildren(child)) {
            deleteTreeItemsRecursive(tree, child, force);
            TVITEM hint{};
            hint.mask = TVIF_CHILDREN;
            hint.hItem = child;
            hint.cChildren = 0;
            tree.SetItem(&hint);
        }
        HTREEITEM next = tree.GetNextSiblingItem(child);
        auto* record = reinterpret_cast<CItemInfo*>(tree.GetItemData(child));
        if (force || !record || !(record->flags & CItemInfo::kCategory)) {
            tree.SetItemData(child, 0);
            delete record;
            tree.DeleteItem(child);
        }
        child = next;
    }
}

void forgetTreeItemRecords(CTreeCtrl& tree, HTREEITEM item, std::map<ODBObject*, HTREEITEM>& items) {
    if (!item) return;
    for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
        forgetTreeItemRecords(tree, child, items);
    auto* record = reinterpret_cast<CItemInfo*>(tree.GetItemData(item));
    if (!record) return;
    if (ODBObject* o = record->getObject()) {
        auto it = items.find(o);
        if (it != items.end() && it->second == item) items.erase(it);
    }
    tree.SetItemData(item, 0);
    delete record;
}
