// Bitmaps of the lists: the header's sort arrows.
#include "lists/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

namespace {
// Points down: the column sorts descending.
const char* const sortDescendingXpm[] = {
    "9 5 2 1", "  c None", "# c #404040",
    "#########",
    " ####### ",
    "  #####  ",
    "   ###   ",
    "    #    ",
};
// Points up: the column sorts ascending. The first string gives 9 pixels across, 5 down, 2 colours
// and 1 character per pixel, so two colour lines and five rows of nine characters have to follow
// it.
const char* const sortAscendingXpm[] = {
    "9 5 2 1", "  c None", "# c #404040",
    "    #    ",
    "   ###   ",
    "  #####  ",
    " ####### ",
    "#########",
};
}  // namespace

// The body is empty because only the reference counts: it makes the linker take in this object
// file, and the registrations below come with it.
void linkListResources() {}

AFX_RESOURCES(list_resources) {
    AfxRegisterBitmapXpm(IDB_LIST_SORT_DESCENDING, sortDescendingXpm);
    AfxRegisterBitmapXpm(IDB_LIST_SORT_ASCENDING, sortAscendingXpm);

    // Static, so the pointer handed to the registration stays valid after this block ends. OK has
    // an id of its own instead of IDOK, so the framework's stock IDOK handling does not see its
    // click; Cancel keeps IDCANCEL.
    static const AFX_DLGITEM propertiesItems[] = {
        RcGroupBox(u" Selected Column     /  Hide  /  Text color  /  Background color  /   ", -1, 7, 4, 300, 150),
        RcControl(u"", IDC_PROPERTIES_COLUMNS, u"SysListView32",
                  LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 14, 16, 286, 96),
        RcLText(u"", IDC_PROPERTIES_COLUMN_NAME, 14, 117, 140, 10),
        RcEditText(IDC_PROPERTIES_COLOR_TEST, 14, 130, 100, 16, ES_LEFT | ES_READONLY | WS_BORDER),
        RcPushButton(u"&Select TextColor", IDC_PROPERTIES_TEXT_COLOR, 120, 130, 84, 16),
        RcPushButton(u"Select &Background Color", IDC_PROPERTIES_BACK_COLOR, 208, 130, 92, 16),
        RcGroupBox(u"Order", -1, 312, 4, 70, 80),
        RcLText(u"Move\nselected\ncolumn:", -1, 318, 14, 58, 26),
        RcPushButton(u"&Up", IDC_PROPERTIES_UP, 318, 44, 58, 14),
        RcPushButton(u"&Down", IDC_PROPERTIES_DOWN, 318, 62, 58, 14),
        RcGroupBox(u" All  columns ", -1, 312, 90, 70, 30),
        RcPushButton(u"Select &Font ", IDC_PROPERTIES_FONT, 318, 100, 58, 14),
        RcDefPushButton(u"&OK", IDC_PROPERTIES_OK, 318, 124, 58, 14),
        RcPushButton(u"&Cancel", IDCANCEL, 318, 140, 58, 14),
    };
    // The size is in dialog units and has to enclose the items: the right-hand groups end at 312 +
    // 70 = 382 of 389, Cancel at 140 + 14 = 154 of 160.
    AfxRegisterDialogTemplate({IDD_EDITLIST_PROPERTIES, u"Column properties", 0, 0, 389, 160,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8,
                               propertiesItems, AFX_DIALOG_ITEMS_COUNT(propertiesItems)});

    // SS_NOTIFY makes the diagram's static control report clicks to its parent, which a plain
    // static does not do.
    static const AFX_DLGITEM overviewItems[] = {
        RcControl(u"", IDC_OVERVIEW_DIAGRAM, u"Static", SS_WHITERECT | SS_NOTIFY, 7, 7, 496, 253, WS_EX_CLIENTEDGE),
        RcPushButton(u"Print...", IDC_OVERVIEW_PRINT, 15, 268, 50, 14),
        RcPushButton(u"ZoomOut", IDC_OVERVIEW_ZOOM_OUT, 139, 266, 50, 14),
        RcPushButton(u"ZoomIn", IDC_OVERVIEW_ZOOM_IN, 199, 266, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 279, 266, 50, 14),
        RcDefPushButton(u"OK", IDOK, 372, 266, 50, 14),
    };
    // WS_THICKFRAME lets the user resize this dialog, so the item positions are only the starting
    // layout.
    AfxRegisterDialogTemplate({IDD_DATABASE_OVERVIEW, u"Database overview", 0, 0, 510, 287,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, u"MS Sans Serif", 8,
                               overviewItems, AFX_DIALOG_ITEMS_COUNT(overviewItems)});
}
