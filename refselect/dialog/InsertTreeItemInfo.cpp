/*
 * Builds and frees the folder tree in which candidates are collected. A path is walked container
 * by container from a start index, and the candidates are appended to the folder where it ends;
 * object paths reuse folders, text paths do not.
 */
#include "refselect/dialog/InsertTreeItemInfo.h"

InsertTreeItemInfo::~InsertTreeItemInfo() {
    for (InsertTreeItemInfo* child : children) delete child;
    children.clear();
    childByContainer.clear();
}

InsertTreeItemInfo* InsertTreeItemInfo::newChild(const ODBObjectPtr& c) {
    auto* child = new InsertTreeItemInfo(c);
    // A repeated container replaces its map entry, so later object paths find the newest folder.
    // The children vector keeps them all, which is why the destructor deletes through it and not
    // through the map.
    childByContainer[c.get()] = child;
    children.push_back(child);
    return child;
}

void InsertTreeItemInfo::AddObjectsUnderPath(const std::vector<ODBObjectPtr>& path,
                                             const std::vector<ODBObjectPtr>& candidates, size_t start) {
    InsertTreeItemInfo* folder = this;
    for (size_t i = start; i < path.size(); ++i) {
        auto found = folder->childByContainer.find(path[i].get());
        folder = found != folder->childByContainer.end() ? found->second : folder->newChild(path[i]);
    }
    folder->AppendObjects(candidates);
}

void InsertTreeItemInfo::AddTextItemsUnderPath(const std::vector<ODBObjectPtr>& path, const SelectTreeItemArray& items,
                                               size_t start) {
    InsertTreeItemInfo* folder = this;
    for (size_t i = start; i < path.size(); ++i) folder = folder->newChild(path[i]);
    folder->AppendTextItems(items);
}

void InsertTreeItemInfo::AppendObjects(const std::vector<ODBObjectPtr>& candidates) {
    objects.insert(objects.end(), candidates.begin(), candidates.end());
}

void InsertTreeItemInfo::AppendTextItems(const SelectTreeItemArray& items) { textItems.Append(items); }
