// Two-pane splitters of the view frames that keep a pane's size as the frame changes size: the
// splitter scales with the frame, keeping the proportions, and the frame places the split again.
#pragma once

#include <functional>
#include <utility>

class CSplitterWnd;
class CTreeCtrl;

// The current sizes of the two panes, as columns or as rows.
std::pair<int, int> paneSizes(CSplitterWnd& splitter, bool columns);
// Whether the user moved the split since it was placed; then before is the first pane's size as
// it was before the splitter scaled with the frame. A pane squeezed to its minimum says nothing
// of the size it had.
bool splitMovedByUser(std::pair<int, int> now, std::pair<int, int> placed, int minPane, double& before);
// The first pane's width the author gave it by moving the split since it was laid out (laidOut),
// into width; false when the split stays as placed.
bool takeMovedWidth(CSplitterWnd& splitter, bool laidOut, std::pair<int, int> placed, int minPane, int& width);
// The first pane at wanted(room), each pane at least minPane, the second taking the rest of total.
// The splitter bar's width is left out of total.
void placeSplit(CSplitterWnd& splitter, bool columns, const std::function<int(int)>& wanted, int total, int minPane);
// The width of a tree column whose author has set none: a quarter of a wide frame or the width
// the tree's names take (namesWidth), at least defaultWidth and at most half the frame.
int unsetTreeWidth(int total, int defaultWidth, int minPane, int namesWidth = 0);
// The width a pane of the tree takes to show every name of the tree whole, those of folders
// still closed as well: the author opens them in a column that stays as it was.
int treeNamesWidth(CTreeCtrl& tree);
