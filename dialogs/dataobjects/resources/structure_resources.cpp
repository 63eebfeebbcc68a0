// The template of the structure page.
#include "dialogs/dataobjects/resources/resource.h"
#include "dialogs/dataobjects/resources/structure_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

void registerStructureTemplates() {
    // The Parameters frame is an empty box that reserves the area from y 98 to 214, leaving 4
    // units to the page's end at 218. It and the ByteSize group share the right edge, 4 + 476 =
    // 168 + 312 = 480.
    static const AFX_DLGITEM items[] = {
        RcGroupBox(u"", IDC_STRUCT_NAME_FRAME, 0, 0, 484, 58),
        RcGroupBox(u"Visibility", IDC_STRUCT_VISIBILITY_GROUP, 4, 62, 160, 32),
        RcAutoCheckBox(u"Visible", IDC_STRUCT_VISIBLE, 9, 74, 150, 10),
        RcGroupBox(u"ByteSize", IDC_STRUCT_BYTESIZE_GROUP, 168, 62, 312, 32),
        RcEditText(IDC_STRUCT_BYTESIZE, 173, 74, 302, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcGroupBox(u"Parameters", IDC_STRUCT_PARAMS_FRAME, 4, 98, 476, 116),
    };
    AfxRegisterDialogTemplate({IDD_STRUCTURE, u"", 0, 0, 484, 218, DS_SETFONT | DS_CONTROL | WS_CHILD,
                               WS_EX_CONTROLPARENT, u"MS Sans Serif", 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
}
