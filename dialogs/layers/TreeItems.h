// Emptying a tree whose items carry node records (CItemInfo).
#pragma once

#include <map>

#include "platform/mfc/afxcmn.h"

class ODBObject;

// Deletes the items below parent depth first with their records; an item whose record keeps
// flag 0x2 stays (with its record) unless force is set. TVI_ROOT empties the top level.
void deleteTreeItemsRecursive(CTreeCtrl& tree, HTREEITEM parent, bool force);

// Frees the records of item and its descendants and drops them from the object-to-item map;
// the items themselves stay for the caller to delete.
void forgetTreeItemRecords(CTreeCtrl& tree, HTREEITEM item, std::map<ODBObject*, HTREEITEM>& items);
