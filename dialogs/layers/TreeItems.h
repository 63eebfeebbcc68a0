// Emptying a tree whose items carry node records (CItemInfo).
#pragma once

#include "platform/mfc/afxcmn.h"

// Deletes the items below parent depth first with their records; an item whose record keeps
// flag 0x2 stays (with its record) unless force is set. TVI_ROOT empties the top level.
void deleteTreeItemsRecursive(CTreeCtrl& tree, HTREEITEM parent, bool force);
