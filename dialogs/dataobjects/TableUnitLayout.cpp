/*
 * Adds shared placement rules to a page's CDlgAlign, so the unit pages build their frames, boxes
 * and columns from the same distances. Anchor id 0 means the page itself; another id means that
 * control.
 */
#include "dialogs/dataobjects/TableUnitLayout.h"

#include "panels/SnLnDescSubDlg.h"

void addNamingFrameAcross(CDlgAlign& layout, const CDialog& page, unsigned frameId) {
    layout.AddItem(frameId, 0, AlignKind::LeftAtLeft, 0);
    layout.AddItem(frameId, 0, AlignKind::TopAtTop, 0);
    layout.AddItem(frameId, 0, AlignKind::RightAtRight, 0);
    layout.AddItem(frameId, 0, AlignKind::HeightFixed, 0, namingFrameHeight(page));
}

void addFieldInGroup(CDlgAlign& layout, unsigned fieldId, unsigned groupId, int bottom, bool fillDown) {
    layout.AddItem(fieldId, groupId, AlignKind::LeftAtLeft, 8);
    layout.AddItem(fieldId, groupId, AlignKind::RightAtRight, -8);
    layout.AddItem(fieldId, groupId, AlignKind::TopAtTop, 20);
    if (fillDown) layout.AddItem(fieldId, groupId, AlignKind::BottomAtBottom, -bottom);
}

// Box tops lie 60 apart, 52 of height plus the gap of 8: four boxes start 8, 68, 128 and 188 below
// aboveId.
void addGroupColumn(CDlgAlign& layout, unsigned aboveId, const unsigned* groups, int count, int percent) {
    for (int i = 0; i < count; ++i) {
        layout.AddItem(groups[i], 0, AlignKind::LeftAtLeft, 8);
        layout.AddItem(groups[i], i == 0 ? aboveId : groups[i - 1], AlignKind::TopAtBottom, 8);
        layout.AddItem(groups[i], 0, AlignKind::WidthPercent, percent, -16);
        layout.AddItem(groups[i], 0, AlignKind::HeightFixed, 0, 52);
    }
}
