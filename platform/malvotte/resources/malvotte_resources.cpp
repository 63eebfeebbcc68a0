// Dialog templates of the wizard library.
#include "platform/malvotte/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// Registers the template of the dialog that asks for audiences and a folder. linkMalvotteResources
// does no work when run: a call to it is a reference that makes a linker take this object file out
// of a static library, registration included.
void linkMalvotteResources() {}

AFX_RESOURCES(malvotte_resources) {
    static const AFX_DLGITEM exportItems[] = {
        RcLText(u"Export the elements meant for these audiences:", IDC_MALVOTTE_AUDIENCES_LABEL, 7, 7, 220, 9),
        RcControl(u"", IDC_MALVOTTE_AUDIENCES, u"SysListView32",
                  LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 18, 220, 90),
        RcLText(u"Into the folder:", IDC_MALVOTTE_FOLDER_LABEL, 7, 114, 220, 9),
        RcEditText(IDC_MALVOTTE_FOLDER, 7, 125, 220, 13, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcDefPushButton(u"Export", IDOK, 123, 146, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 177, 146, 50, 14),
    };
    // The size leaves 7 units around the items: 7 + 220 + 7 = 234 wide and 146 + 14 + 7 = 167
    // high.
    AfxRegisterDialogTemplate({IDD_MALVOTTE_EXPORT_WIZARD, u"Export filtered by audiences", 0, 0, 234, 167,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8,
                               exportItems, AFX_DIALOG_ITEMS_COUNT(exportItems)});
}
