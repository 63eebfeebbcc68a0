// What a user sees cut on a window as it stands: controls that stick out of the window they sit
// in, siblings that cover one another, and labels, buttons, group boxes and column titles whose
// text is wider than the control or the column, cell texts wider than their column, and a
// frame's title shown again by a frame of the panel it hosts, and controls (a titled frame held by
// another among them) drawn over a titled frame's title or its lines where the style draws them,
// and values that a field or a drop-down showing them cuts, and tabs of a tab strip that do not
// show whole, and headers without a title.
#pragma once

#include <string>
#include <vector>

class CWnd;

namespace kelmot::test {

// One line per fault ("id 1302 \"Offset\": ..."), over the visible controls at any depth; with
// cells, also the texts of lists and grids that their columns cut.
std::vector<std::string> cutControls(CWnd* window, bool cells = false);

}  // namespace kelmot::test
