// Dialog templates of the ECU view's frame, host, fallback page and selection dialog.
#include "ecuview/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

using namespace kelmot::ecu;

void linkEcuViewResources() {}

AFX_RESOURCES(ecuview_resources) {
    // The page host's form: empty, the page is its child.
    AfxRegisterDialogTemplate({IDD_ECUVIEW_EMPTY, u"", 0, 0, 10, 10, DS_SETFONT | WS_CHILD, 0, nullptr, 8, nullptr, 0});
    // The fallback page: the frame of the name panel below the title band.
    static const AFX_DLGITEM nameItems[] = {
        RcGroupBox(u"", IDC_ECUVIEW_SNLNDESC_FRAME, 0, 26, 330, 90, WS_DISABLED),
    };
    AfxRegisterDialogTemplate({IDD_ECUVIEW_SNLNDESC, u"", 0, 0, 330, 122, DS_SETFONT | WS_CHILD, 0, nullptr, 8,
                               nameItems, AFX_DIALOG_ITEMS_COUNT(nameItems)});
    // The ECU selection.
    static const AFX_DLGITEM selectItems[] = {
        RcControl(u"", IDC_ECUVIEW_SELECTECU_LIST, u"SysListView32", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                  7, 7, 486, 216),
        RcAutoCheckBox(u"Don't show this again", IDC_ECUVIEW_SELECTECU_DONTSHOW, 7, 232, 150, 10),
        RcPushButton(u"New...", IDC_ECUVIEW_SELECTECU_NEW, 330, 229, 50, 14),
        RcDefPushButton(u"OK", IDOK, 386, 229, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 443, 229, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_ECUVIEW_SELECTECU, u"Please select an ECU", 0, 0, 500, 250,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, nullptr, 8, selectItems,
                               AFX_DIALOG_ITEMS_COUNT(selectItems)});
}
