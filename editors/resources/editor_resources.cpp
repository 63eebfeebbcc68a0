// Dialog templates of the field editors.
#include "editors/resources/editor_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

namespace kelmot::editors {

void linkEditorResources() {}

AFX_RESOURCES(editor_resources) {
    static const AFX_DLGITEM structureOrDopItems[] = {
        RcAutoRadioButton(u"Structure", IDC_SOD_STRUCTURE, 14, 14, 100, 10, WS_GROUP | WS_TABSTOP),
        RcAutoRadioButton(u"DataObjectProp", IDC_SOD_DOP, 14, 28, 100, 10),
        RcAutoRadioButton(u"none", IDC_SOD_NONE, 14, 42, 100, 10),
        RcDefPushButton(u"OK", IDOK, 130, 7, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 130, 24, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_STRUCTURE_OR_DOP, u"Selection of StructureRef or DataObjectPropRef", 0, 0, 187, 62,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8,
                               structureOrDopItems, AFX_DIALOG_ITEMS_COUNT(structureOrDopItems)});

    static const AFX_DLGITEM odxFileRefItems[] = {
        RcControl(u"", IDC_SOF_TREE, u"SysTreeView32",
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7,
                  222, 130),
        RcGroupBox(u"RefType", IDC_SOF_KIND_GROUP, 7, 141, 160, 26),
        RcAutoRadioButton(u"Internal", IDC_SOF_INTERNAL, 15, 152, 60, 10, WS_GROUP | WS_TABSTOP),
        RcAutoRadioButton(u"External", IDC_SOF_EXTERNAL, 85, 152, 60, 10),
        RcPushButton(u"  ...  ", IDC_SOF_BROWSE, 174, 150, 55, 14),
        RcGroupBox(u"Reference", IDC_SOF_TEXT_GROUP, 7, 171, 222, 28),
        RcEditText(IDC_SOF_TEXT, 15, 182, 206, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcDefPushButton(u"OK", IDOK, 7, 207, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 62, 207, 50, 14),
        RcPushButton(u"Clear", IDC_SOF_CLEAR, 179, 207, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_SELECT_ODX_FILE_REF, u"Select Reference...", 0, 0, 236, 228,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8,
                               odxFileRefItems, AFX_DIALOG_ITEMS_COUNT(odxFileRefItems)});
}

}  // namespace kelmot::editors
