// The candidate forest of the reference selection: folders standing for the containers in which
// candidates were found, with the candidates below them. The selections fill it before the
// dialog opens; the dialog turns it into tree items once.
#pragma once

#include <map>
#include <vector>

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/orvadb/types.h"

// A candidate shown under a text of its own: short name, then the text in brackets.
struct SelectTreeItem {
    ODBObjectPtr object;
    CString text;
};
using SelectTreeItemArray = CArray<SelectTreeItem, SelectTreeItem&>;

// One folder: its container, its sub-folders (owned) and its candidates.
class InsertTreeItemInfo {
public:
    InsertTreeItemInfo() = default;
    explicit InsertTreeItemInfo(ODBObjectPtr folderContainer) : container(std::move(folderContainer)) {}
    ~InsertTreeItemInfo();
    InsertTreeItemInfo(const InsertTreeItemInfo&) = delete;
    InsertTreeItemInfo& operator=(const InsertTreeItemInfo&) = delete;

    // The sub-folders named by path[start..], found by container or made; the candidates go to
    // the last one. Equal prefixes share their folders.
    void AddObjectsUnderPath(const std::vector<ODBObjectPtr>& path, const std::vector<ODBObjectPtr>& candidates,
                             size_t start);
    // As AddObjectsUnderPath, but every call makes a new chain of folders.
    void AddTextItemsUnderPath(const std::vector<ODBObjectPtr>& path, const SelectTreeItemArray& items, size_t start);
    void AppendObjects(const std::vector<ODBObjectPtr>& candidates);
    void AppendTextItems(const SelectTreeItemArray& items);

    ODBObjectPtr container;
    SelectTreeItemArray textItems;
    std::vector<ODBObjectPtr> objects;
    std::vector<InsertTreeItemInfo*> children;
    std::map<ODBObject*, InsertTreeItemInfo*> childByContainer;

private:
    InsertTreeItemInfo* newChild(const ODBObjectPtr& c);
};
