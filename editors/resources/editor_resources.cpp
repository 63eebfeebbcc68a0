// Dialog templates of the field editors.
#include "editors/resources/editor_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

namespace kelmot::editors {

// The body is empty because the reference to the function is what counts: it makes a linker take
// this object file from a static library, and the templates below with it.
void linkEditorResources() {}

AFX_RESOURCES(editor_resources) {
    // Order matters: WS_GROUP on the first radio opens a group that runs up to OK, the next
    // control with WS_GROUP, and automatic radio buttons clear each other only within their group.
    static const AFX_DLGITEM structureOrDopItems[] = {
        RcGroupBox(u"", IDC_SOD_GROUP, 7, 7, 150, 81),
        RcAutoRadioButton(u"Structure", IDC_SOD_STRUCTURE, 20, 20, 120, 10, WS_GROUP | WS_TABSTOP),
        RcAutoRadioButton(u"DataObjectProp", IDC_SOD_DOP, 20, 42, 120, 10),
        RcAutoRadioButton(u"none", IDC_SOD_NONE, 20, 64, 120, 10),
        RcDefPushButton(u"OK", IDOK, 176, 7, 50, 14, WS_GROUP | WS_TABSTOP),
        RcPushButton(u"Cancel", IDCANCEL, 176, 24, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_STRUCTURE_OR_DOP, u"Selection of StructureRef or DataObjectPropRef", 0, 0, 233, 95,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, u"MS Sans Serif", 8,
                               structureOrDopItems, AFX_DIALOG_ITEMS_COUNT(structureOrDopItems)});
}

}  // namespace kelmot::editors
