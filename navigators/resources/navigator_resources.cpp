// Dialog templates of the navigators.
#include "navigators/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// The body stays empty because the reference alone does the work: a call from another source file
// makes the linker keep this object file, and with it the registrations below.
void linkNavigatorResources() {}

// Both tables are static because registration is handed pointers into them: the storage outlives
// this body, so the texts and the item array stay valid afterwards.
AFX_RESOURCES(navigator_resources) {
    static const struct {
        unsigned id;
        const char16_t* text;
    } strings[] = {
        {IDS_LOC_ODX, u"ODX"},
        {IDS_LOC_PDX, u"PDX"},
        {IDS_LOC_COMPARAM_SPECS, u"Communication Parameter Specifications"},
        {IDS_LOC_COMPARAM_SUBSETS, u"Communication Parameter Subsets"},
        {IDS_LOC_LAYER_CONTAINERS, u"Diagnostic Layer Containers"},
        {IDS_LOC_LAYERS, u"Diagnostic Layers"},
        {IDS_LOC_ECU_CONFIGS, u"ECU Configurations"},
        {IDS_LOC_FUNCTION_DICTIONARIES, u"Function Dictionaries"},
        {IDS_LOC_VEHICLE_INFO_SPECS, u"Vehicle Information Specifications"},
        {IDS_LOC_FLASH, u"Flash"},
        {IDS_LOC_MULTIPLE_ECU_JOB_SPECS, u"Multiple ECU Job Specifications"},
        {IDS_LOC_SHARED_DATA, u"Shared Data"},
        {IDS_LOC_PROTOCOLS, u"Protocols"},
        {IDS_LOC_FUNCTIONAL_GROUPS, u"Functional Groups"},
        {IDS_LOC_BASE_VARIANTS, u"ECU BaseVariants"},
        {IDS_LOC_ECU_VARIANTS, u"ECU Variants"},
    };
    // The ids need no order here. A new caption takes a constant in resource.h and a row above.
    for (const auto& s : strings) AfxRegisterString(s.id, s.text);

    // The property pane's form: empty, the pages are its children.
    AfxRegisterDialogTemplate({150, u"", 0, 0, 10, 10, DS_SETFONT | WS_CHILD, 0, nullptr, 8, nullptr, 0});
    // The description area's form: the editor's place, the TI label and field.
    static const AFX_DLGITEM descriptionItems[] = {
        RcLText(u"", 2728, 4, 4, 200, 40, WS_VISIBLE),
        RcLText(u"TI:", 2162, 4, 50, 20, 8, WS_VISIBLE),
        RcEditText(2729, 28, 48, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE),
    };
    // The count comes from the array, so a new item needs no second change, only room: the lowest
    // one ends at 48 + 12 = 60 of the 64 units.
    AfxRegisterDialogTemplate({2722, u"", 0, 0, 210, 64, DS_SETFONT | WS_CHILD, 0, nullptr, 8, descriptionItems,
                               AFX_DIALOG_ITEMS_COUNT(descriptionItems)});
}
