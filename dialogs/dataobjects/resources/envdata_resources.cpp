// The templates of the environment data description and environment data pages.
#include "dialogs/dataobjects/resources/envdata_resource.h"
#include "dialogs/dataobjects/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

void registerEnvDataTemplates() {
    constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
    // The spin control ends at x 14, where the list begins, and both run from y 102 to 210, so
    // they look like one control. No buddy style ties them together, so the template alone does
    // not make the arrows move the list. The frame to the right also ends at 98 + 112 = 210.
    static const AFX_DLGITEM descItems[] = {
        RcGroupBox(u"", IDC_EDD_NAME_FRAME, 0, 0, 493, 58),
        RcGroupBox(u"ParamShortNameRef", IDC_EDD_PARAM_GROUP, 4, 62, 485, 32),
        RcEditText(IDC_EDD_PARAM_REF, 9, 74, 475, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcControl(u"Spin1", IDC_EDD_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 4, 102, 10, 108),
        RcControl(u"List1", IDC_EDD_LIST, u"SysListView32",
                  LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP, 14, 102,
                  70, 108),
        RcGroupBox(u"", IDC_ENVDATA_FRAME, 88, 98, 401, 112),
    };
    AfxRegisterDialogTemplate({IDD_ENV_DATA_DESC, u"", 0, 0, 493, 218, kPage, WS_EX_CONTROLPARENT, u"MS Sans Serif", 8,
                               descItems, AFX_DIALOG_ITEMS_COUNT(descItems)});
    // The same frame id as in the description page, here as the one control of its dialog. It
    // leaves 8 of the page's 218 units free at the bottom.
    static const AFX_DLGITEM dataItems[] = {RcGroupBox(u"", IDC_ENVDATA_FRAME, 0, 0, 458, 210)};
    AfxRegisterDialogTemplate({IDD_ENV_DATA, u"", 0, 0, 458, 218, kPage, WS_EX_CONTROLPARENT, u"MS Sans Serif", 8,
                               dataItems, AFX_DIALOG_ITEMS_COUNT(dataItems)});
}
