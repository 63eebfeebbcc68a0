// Dialog templates of the output area.
#include "hub/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// Empty, because only the reference matters: a call from another source file makes the linker take
// in this object file.
void linkHubResources() {}

AFX_RESOURCES(hub_resources) {
    // Static, so the pointer registered below stays valid after this block ends.
    static const AFX_DLGITEM checkFilterItems[] = {
        RcControl(u"", IDC_OUTPUT_CHECK_FILTER_LIST, u"SysListView32",
                  LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 226, 116),
        RcDefPushButton(u"OK", IDOK, 239, 7, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 239, 24, 50, 14),
    };
    // The list ends at x 233 and the buttons span 239 to 289, inside the width of 293.
    AfxRegisterDialogTemplate({IDD_OUTPUT_CHECK_FILTER, u"Select rules to filter the current consistency output",
                               0, 0, 293, 130,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, nullptr, 8,
                               checkFilterItems, AFX_DIALOG_ITEMS_COUNT(checkFilterItems)});
}
