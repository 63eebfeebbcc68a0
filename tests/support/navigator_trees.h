// A navigator's tree as the author sees it.
#pragma once

#include <functional>
#include <string>

#include "hub/ItemInfo.h"
#include "tests/support/kelmot_test_support.h"

namespace kelmot::test {

// Every node of a tree, indented by level: its caption, "+" when expanded, "*" when selected,
// "?" when its element has left the database; a disabled tree, greyed, says so first.
template <class Navigator>
std::string treeShown(Navigator& navigator) {
  CTreeCtrl& tree = navigator.GetTreeCtrl();
  std::string out = navigator.IsWindowEnabled() ? "" : "(disabled)\n";
  std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int level) {
    for (; item; item = tree.GetNextSiblingItem(item)) {
      out += std::string(static_cast<size_t>(level) * 2, ' ') + utf8(tree.GetItemText(item));
      if (tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) out += "+";
      if (tree.GetSelectedItem() == item) out += "*";
      if (const CItemInfo* record = navigator.getItemInfo(item); record && record->object && !record->object->isAttached())
        out += "?";
      out += "\n";
      walk(tree.GetChildItem(item), level + 1);
    }
  };
  walk(tree.GetRootItem(), 0);
  return out;
}

}  // namespace kelmot::test
