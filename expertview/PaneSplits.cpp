#include "expertview/PaneSplits.h"

#include <algorithm>
#include <cstdlib>

#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxframe.h"

std::pair<int, int> paneSizes(CSplitterWnd& splitter, bool columns) {
    int first = 0, second = 0, min = 0;
    columns ? splitter.GetColumnInfo(0, first, min) : splitter.GetRowInfo(0, first, min);
    columns ? splitter.GetColumnInfo(1, second, min) : splitter.GetRowInfo(1, second, min);
    return {first, second};
}

bool splitMovedByUser(std::pair<int, int> now, std::pair<int, int> placed, int minPane, double& before) {
    const int total = now.first + now.second, placedTotal = placed.first + placed.second;
    if (now == placed || total <= 0 || std::min(now.first, now.second) <= minPane) return false;
    before = static_cast<double>(now.first) * placedTotal / total;
    return std::abs(before - placed.first) > 2;
}

bool takeMovedWidth(CSplitterWnd& splitter, bool laidOut, std::pair<int, int> placed, int minPane, int& width) {
    double before = 0;
    if (!laidOut || !splitMovedByUser(paneSizes(splitter, true), placed, minPane, before)) return false;
    width = static_cast<int>(before + 0.5);
    return true;
}

void placeSplit(CSplitterWnd& splitter, bool columns, const std::function<int(int)>& wanted, int total, int minPane) {
    auto apply = [&](int room) {
        const int size = std::clamp(wanted(room), minPane, std::max(minPane, room - minPane));
        if (columns) {
            splitter.SetColumnInfo(0, size, minPane);
            splitter.SetColumnInfo(1, std::max(minPane, room - size), minPane);
        } else {
            splitter.SetRowInfo(0, size, minPane);
            splitter.SetRowInfo(1, std::max(minPane, room - size), minPane);
        }
        splitter.RecalcLayout();
    };
    // Sizes that leave the bar its width are taken as they are; larger ones would be scaled down.
    apply(total - splitter.GetSplitterBarWidth());
}

int unsetTreeWidth(int total, int defaultWidth, int minPane, int namesWidth) {
    return std::min(std::max({defaultWidth, total / 4, namesWidth}), std::max(minPane, total / 2));
}

int treeNamesWidth(CTreeCtrl& tree) {
    if (!tree.GetSafeHwnd() || !tree.GetRootItem()) return 0;
    CClientDC dc(&tree);
    CFont* font = tree.GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    const int indent = static_cast<int>(tree.GetIndent());
    int right = 0;
    // An item in view tells where its text starts; a closed folder's children start an indent
    // further in than the folder.
    std::function<void(HTREEITEM, int)> measure = [&](HTREEITEM first, int left) {
        for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
            CRect text;
            if (!tree.GetItemRect(item, &text, TRUE)) {
                const CSize extent = dc.GetTextExtent(tree.GetItemText(item));
                text = CRect(left, 0, left + extent.cx + 6, 1);
            }
            right = std::max(right, static_cast<int>(text.right));
            if (HTREEITEM child = tree.GetChildItem(item)) measure(child, text.left + indent);
        }
    };
    measure(tree.GetRootItem(), 0);
    if (old) dc.SelectObject(old);
    // The pane's border, and the scroll bar a full tree shows beside its client area.
    CRect window, client;
    tree.GetWindowRect(&window);
    tree.GetClientRect(&client);
    return right + window.Width() - client.Width() + GetSystemMetrics(SM_CXVSCROLL) + 2;
}
