#include "dialogs/layers/ComparamFields.h"

#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/mfc/afxwin.h"

void addNamingFrameRules(CDlgAlign& layout, const CDialog& host, unsigned frameId) {
    layout.AddItem(frameId, 0, 0, 0);
    layout.AddItem(frameId, 0, 2, 0);
    layout.AddItem(frameId, 0, 8, 0);
    layout.AddItem(frameId, 0, 10, 0, namingFrameHeight(host));
}

void addFieldInGroupRules(CDlgAlign& layout, unsigned fieldId, unsigned groupId, bool edit) {
    layout.AddItem(fieldId, groupId, 0, 8);
    layout.AddItem(fieldId, groupId, 8, -8);
    layout.AddItem(fieldId, groupId, 2, 20);
    if (edit) layout.AddItem(fieldId, groupId, 13, -10);
}

void addGroupWithListRules(CDlgAlign& layout, unsigned groupId, unsigned aboveId, unsigned listId) {
    layout.AddItem(groupId, 0, 0, 8);
    layout.AddItem(groupId, aboveId, aboveId ? 3 : 2, 8);
    layout.AddItem(groupId, 0, 8, -8);
    layout.AddItem(groupId, 0, 13, -8);
    addFieldInGroupRules(layout, listId, groupId, true);
}

void addGroupColumnRules(CDlgAlign& layout, unsigned aboveId, unsigned leftId, int leftOffset, const unsigned* groups,
                         int count) {
    for (int i = 0; i < count; ++i) {
        if (i == 0) {
            layout.AddItem(groups[0], leftId, 0, leftOffset);
            layout.AddItem(groups[0], aboveId, 3, 8);
        } else {
            layout.AddItem(groups[i], groups[0], 0, 0);
            layout.AddItem(groups[i], groups[i - 1], 3, 8);
            layout.AddItem(groups[i], groups[0], 6, 0);
        }
        layout.AddItem(groups[i], 0, 10, 0, 52);
    }
}

void addGroupBesideRules(CDlgAlign& layout, unsigned groupId, unsigned leftId) {
    layout.AddItem(groupId, leftId, 1, 8);
    layout.AddItem(groupId, leftId, 2, 0);
    layout.AddItem(groupId, 0, 10, 0, 52);
}

void showControls(CWnd* page, const unsigned* ids, bool show) {
    for (; *ids; ++ids)
        if (CWnd* w = page->GetDlgItem(*ids)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void showHelp(const char16_t* topic) {
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(topic));
}
