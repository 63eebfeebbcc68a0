// The template of the reference-selection dialog.
#include "refselect/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

using namespace kelmot::refselect;

// The body can stay empty: the reference to this symbol is what makes the linker take in this
// object file, and the template with it.
void linkRefSelectResources() {}

AFX_RESOURCES(refselect_resources) {
    // Static, so the pointer given to the registration stays valid after this body ends. The order
    // of the items is also the tab order. SnPathRef comes late in the list, but no WS_GROUP
    // follows the one on OdxLink, so the three radio buttons still form one group.
    static const AFX_DLGITEM items[] = {
        RcControl(u"", IDC_REF_TREE, u"SysTreeView32",
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7,
                  222, 260),
        RcGroupBox(u"RefType", IDC_REF_KIND_GROUP, 7, 271, 222, 24),
        RcAutoRadioButton(u"OdxLink", IDC_REF_ODXLINK, 15, 281, 60, 10, WS_GROUP | WS_TABSTOP),
        RcAutoRadioButton(u"SnRef", IDC_REF_SNREF, 80, 281, 60, 10),
        RcGroupBox(u"SN-Ref", IDC_REF_TEXT_GROUP, 7, 297, 222, 24),
        RcEditText(IDC_REF_TEXT, 15, 306, 206, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcPushButton(u"Clear", IDC_REF_CLEAR, 179, 323, 50, 14, WS_TABSTOP),
        RcDefPushButton(u"OK", IDOK, 7, 323, 50, 14, WS_TABSTOP),
        RcPushButton(u"Cancel", IDCANCEL, 62, 323, 50, 14, WS_TABSTOP),
        RcAutoRadioButton(u"SnPathRef", IDC_REF_SNPATHREF, 145, 281, 60, 10),
        RcPushButton(u"  ...  ", IDC_REF_BROWSE, 179, 276, 50, 14, WS_TABSTOP),
    };
    // The size leaves a margin of 7 units: 7 + 222 + 7 = 236 across, and 323 + 14 + 7 = 344 down.
    AfxRegisterDialogTemplate({IDD_SELECT_REFERENCE, u"Select Reference...", 0, 0, 236, 344,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, nullptr, 8, items,
                               AFX_DIALOG_ITEMS_COUNT(items)});
}
