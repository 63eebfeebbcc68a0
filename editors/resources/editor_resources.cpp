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
}

}  // namespace kelmot::editors
