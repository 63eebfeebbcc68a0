// The ECU-View's tree items as the author finds them: by their path text or by what they show.
#pragma once

#include <functional>

#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "hub/ItemInfo.h"

namespace ecutree {

// The first item, top to bottom, that is the one wanted.
inline HTREEITEM ecuItemWhere(CEcuViewChildFrame* f, const std::function<bool(HTREEITEM)>& wanted) {
    CTreeCtrl& tree = f->tree()->GetTreeCtrl();
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM parent) -> HTREEITEM {
        for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
            if (wanted(i)) return i;
            if (HTREEITEM below = find(i)) return below;
        }
        return nullptr;
    };
    return find(nullptr);
}

// The item of that path text ("BV (SN!)<::>Error Memory<::>Sets of DTCs").
inline HTREEITEM ecuItem(CEcuViewChildFrame* f, const CString& path) {
    return ecuItemWhere(f, [&](HTREEITEM i) { return f->tree()->getItemPathText(i) == path; });
}

// The first item that shows the element.
inline HTREEITEM ecuItemOf(CEcuViewChildFrame* f, ODBObject* element) {
    return ecuItemWhere(f, [&](HTREEITEM i) {
        const CItemInfo* r = f->tree()->getItemInfo(i);
        return r && element && r->getObject() == element;
    });
}

}  // namespace ecutree
