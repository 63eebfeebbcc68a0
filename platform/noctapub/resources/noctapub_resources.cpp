// Dialog templates and pictures of the report library.
#include "platform/noctapub/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/noctapub/resources/report_bitmap.xpm.h"

// The body is empty because only the reference matters: calling it from the wizard's constructor
// makes a linker take this object file, and the resources below with it, out of a static library.
void linkNoctapubResources() {}

AFX_RESOURCES(noctapub_resources) {
    AfxRegisterBitmapXpm(IDB_NOCTAPUB_REPORT, kReportBitmap);
    static const AFX_DLGITEM fileItems[] = {
        RcControl(u"", IDC_NOCTAPUB_WATERMARK, u"STATIC", SS_BITMAP | WS_CHILD | WS_VISIBLE, 7, 7, 40, 40),
        RcControl(u"", IDC_NOCTAPUB_HEADER, u"STATIC", SS_BITMAP | WS_CHILD | WS_VISIBLE, 223, 7, 40, 40),
        RcLText(u"The report lists the containers of the database, their layers and the layers' services "
                u"with short and long names.",
                IDC_NOCTAPUB_INTRO, 54, 7, 160, 36),
        RcLText(u"Write the report to the RTF file:", IDC_NOCTAPUB_OUTPUT_LABEL, 54, 52, 200, 9),
        RcEditText(IDC_NOCTAPUB_OUTPUT_FILE, 54, 63, 209, 13, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcDefPushButton(u"Finish", IDOK, 159, 90, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 213, 90, 50, 14),
    };
    // Coordinates are dialog units. The header picture, the edit field and the Cancel button all
    // end at x = 263, leaving a margin of 7 in the width of 270; keep that sum when moving
    // controls.
    AfxRegisterDialogTemplate({IDD_NOCTAPUB_REPORT_FILE, u"", 0, 0, 270, 111,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8,
                               fileItems, AFX_DIALOG_ITEMS_COUNT(fileItems)});
}
