#include "dialogs/dataobjects/TableUnitLayout.h"

#include "panels/SnLnDescSubDlg.h"

void addNamingFrameAcross(CDlgAlign& layout, const CDialog& page, unsigned frameId) {
    layout.AddItem(frameId, 0, 0, 0);
    layout.AddItem(frameId, 0, 2, 0);
    layout.AddItem(frameId, 0, 8, 0);
    layout.AddItem(frameId, 0, 10, 0, namingFrameHeight(page));
}

void addFieldInGroup(CDlgAlign& layout, unsigned fieldId, unsigned groupId, int bottom, bool fillDown) {
    layout.AddItem(fieldId, groupId, 0, 8);
    layout.AddItem(fieldId, groupId, 8, -8);
    layout.AddItem(fieldId, groupId, 2, 20);
    if (fillDown) layout.AddItem(fieldId, groupId, 13, -bottom);
}

void addGroupColumn(CDlgAlign& layout, unsigned aboveId, const unsigned* groups, int count, int percent) {
    for (int i = 0; i < count; ++i) {
        layout.AddItem(groups[i], 0, 0, 8);
        layout.AddItem(groups[i], i == 0 ? aboveId : groups[i - 1], 3, 8);
        layout.AddItem(groups[i], 0, 9, percent, -16);
        layout.AddItem(groups[i], 0, 10, 0, 52);
    }
}
