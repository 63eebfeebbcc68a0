// The layout rules that the table, unit, unit group and physical dimension pages share.
#pragma once

#include "platform/pavlet/dlgalign.h"

class CDialog;

// The naming frame at the top left across the page, namingFrameHeight high.
void addNamingFrameAcross(CDlgAlign& layout, const CDialog& page, unsigned frameId);
// A field inside its group box: 8 from its sides, 20 below its top and, for an edit or a list,
// 10 (bottom) above its bottom.
void addFieldInGroup(CDlgAlign& layout, unsigned fieldId, unsigned groupId, int bottom = 10, bool fillDown = true);
// Boxes of 52 in one column: the first 8 below aboveId at 8 from the page's left edge and
// percent of the page width less 16 wide, each next 8 below the one before and as wide.
void addGroupColumn(CDlgAlign& layout, unsigned aboveId, const unsigned* groups, int count, int percent);
