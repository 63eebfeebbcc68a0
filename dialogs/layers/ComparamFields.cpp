/*
 * Adds the alignment rules that the comparam pages have in common to the caller's layout, and
 * holds two small helpers for showing controls and opening help. The rule functions only record
 * rules and move nothing themselves. A target id of 0 stands for the page itself, so offsets at
 * its right or bottom edge are negative to stay inside.
 */
#include "dialogs/layers/ComparamFields.h"

#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/mfc/afxwin.h"

void addNamingFrameRules(CDlgAlign& layout, const CDialog& host, unsigned frameId) {
    layout.AddItem(frameId, 0, AlignKind::LeftAtLeft, 0);
    layout.AddItem(frameId, 0, AlignKind::TopAtTop, 0);
    layout.AddItem(frameId, 0, AlignKind::RightAtRight, 0);
    layout.AddItem(frameId, 0, AlignKind::HeightFixed, 0, namingFrameHeight(host));
}

void addFieldInGroupRules(CDlgAlign& layout, unsigned fieldId, unsigned groupId, bool edit) {
    layout.AddItem(fieldId, groupId, AlignKind::LeftAtLeft, 8);
    layout.AddItem(fieldId, groupId, AlignKind::RightAtRight, -8);
    layout.AddItem(fieldId, groupId, AlignKind::TopAtTop, 20);
    if (edit) layout.AddItem(fieldId, groupId, AlignKind::BottomAtBottom, -10);
}

void addGroupWithListRules(CDlgAlign& layout, unsigned groupId, unsigned aboveId, unsigned listId) {
    layout.AddItem(groupId, 0, AlignKind::LeftAtLeft, 8);
    // With nothing above, aboveId is 0 and means the page, so the kind must change to the page's
    // top edge as well.
    layout.AddItem(groupId, aboveId, aboveId ? AlignKind::TopAtBottom : AlignKind::TopAtTop, 8);
    layout.AddItem(groupId, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(groupId, 0, AlignKind::BottomAtBottom, -8);
    addFieldInGroupRules(layout, listId, groupId, true);
}

void addGroupColumnRules(CDlgAlign& layout, unsigned aboveId, unsigned leftId, int leftOffset, const unsigned* groups,
                         int count) {
    for (int i = 0; i < count; ++i) {
        if (i == 0) {
            layout.AddItem(groups[0], leftId, AlignKind::LeftAtLeft, leftOffset);
            layout.AddItem(groups[0], aboveId, AlignKind::TopAtBottom, 8);
        } else {
            // Left edge and width come from the first group, the top from the group before. With
            // 52 high and 8 between, group i starts i * 60 below the first, the third one at 120.
            layout.AddItem(groups[i], groups[0], AlignKind::LeftAtLeft, 0);
            layout.AddItem(groups[i], groups[i - 1], AlignKind::TopAtBottom, 8);
            layout.AddItem(groups[i], groups[0], AlignKind::WidthOf, 0);
        }
        layout.AddItem(groups[i], 0, AlignKind::HeightFixed, 0, 52);
    }
}

void addGroupBesideRules(CDlgAlign& layout, unsigned groupId, unsigned leftId) {
    layout.AddItem(groupId, leftId, AlignKind::LeftAtRight, 8);
    layout.AddItem(groupId, leftId, AlignKind::TopAtTop, 0);
    layout.AddItem(groupId, 0, AlignKind::HeightFixed, 0, 52);
}

void showControls(CWnd* page, const unsigned* ids, bool show) {
    // An id without a control on this page is skipped.
    for (; *ids; ++ids)
        if (CWnd* w = page->GetDlgItem(*ids)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void showHelp(const char16_t* topic) {
    // Without a registered help service the call does nothing.
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(topic));
}
