// Dialog templates of the layer, comparam and vehicle pages.
#include "dialogs/layers/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// Empty on purpose: a call to it makes the linker take this object file, and the templates
// registered below with it, out of a static library.
void linkLayerResources() {}

namespace {
// The control sorts items by text, so an item's index is not the order in which it was added.
// Check boxes are an extended list-view style, which a template cannot carry; they have to be
// switched on after creation.
constexpr DWORD kCheckList = LVS_LIST | LVS_SORTASCENDING | LVS_NOCOLUMNHEADER | WS_BORDER | WS_TABSTOP;
// Without ES_AUTOHSCROLL, typing would stop at the right edge of the field.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// DS_CONTROL lets the Tab key move between a panel's controls and those of the dialog around it.
// WS_VISIBLE is not among the styles, so showing the panel is left to its host.
constexpr DWORD kPanelStyle = DS_SETFONT | DS_CONTROL | WS_CHILD;
// CBS_SORT orders the entries by text; code that maps a selection back to a value must not rely on
// the insertion index.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;

// Only x differs between the lists. Each sits 8 units inside its group box: the list at 16 is 40
// wide and ends at 56, within a box from 8 to 64.
constexpr AFX_DLGITEM checkList(int id, short x) {
    return RcControl(u"", id, u"SysListView32", kCheckList, x, 85, 40, 180);
}
}  // namespace

// The item arrays are static, so the pointers given to the templates stay valid after this block
// has run. Positions are in dialog units, and the order of the items is also the tab order.
// Several templates share control ids, such as IDC_COMPARAM_NAMING_FRAME, so an id is unique
// within its dialog but not across them.
AFX_RESOURCES(layer_resources) {
    // The six groups side by side; the layout rules spread the shown ones over the width.
    static const AFX_DLGITEM locationItems[] = {
        RcLText(u"", IDC_LOCATION_NAMING_FRAME, 0, 0, 507, 60),
        RcGroupBox(u"ComParameter Specifications (Parents)", IDC_LOCATION_SPECS_GROUP, 8, 65, 56, 208),
        checkList(IDC_LOCATION_SPECS, 16),
        RcGroupBox(u"Protocols (Parents)", IDC_LOCATION_PROTOCOLS_GROUP, 72, 65, 56, 208),
        checkList(IDC_LOCATION_PROTOCOLS, 80),
        RcGroupBox(u"FunctionalGroups (Parents)", IDC_LOCATION_FUNCTIONAL_GROUPS_GROUP, 136, 65, 56, 208),
        checkList(IDC_LOCATION_FUNCTIONAL_GROUPS, 144),
        RcGroupBox(u"BaseVariant (Parent)", IDC_LOCATION_BASE_VARIANTS_GROUP, 200, 65, 56, 208),
        checkList(IDC_LOCATION_BASE_VARIANTS, 208),
        RcGroupBox(u"ECU Shared Data (Parents)", IDC_LOCATION_SHARED_PARENTS_GROUP, 264, 65, 56, 208),
        checkList(IDC_LOCATION_SHARED_PARENTS, 272),
        RcGroupBox(u"ECU Shared Data (Import References)", IDC_LOCATION_IMPORTS_GROUP, 328, 65, 56, 208),
        checkList(IDC_LOCATION_IMPORTS, 336),
        RcGroupBox(u"Prot-Stack Reference", IDC_LOCATION_PROT_STACK_GROUP, 16, 281, 203, 28),
        RcEditText(IDC_LOCATION_PROT_STACK, 24, 292, 187, 12, kEdit),
        RcDefPushButton(u"&OK", IDOK, 394, 294, 50, 14),
        RcPushButton(u"&Cancel", IDCANCEL, 451, 294, 50, 14),
    };
    // WS_THICKFRAME makes this dialog resizable, so the positions above are just the starting
    // layout. The count is taken from the array and follows when a control is added.
    AfxRegisterDialogTemplate({IDD_LOCATION_DIALOG, u"Properties", 0, 0, 507, 316,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0,
                               nullptr, 8, locationItems, AFX_DIALOG_ITEMS_COUNT(locationItems)});

    // The layer type box has no CBS_SORT and keeps the order in which its entries are added, while
    // the container box sorts. A combo box height of 80 includes the dropped list. The container
    // box is narrower to fit New beside it; both rows end at 172.
    static const AFX_DLGITEM preselectItems[] = {
        RcGroupBox(u"DiagLayerType", IDC_STATIC, 7, 7, 172, 30),
        RcComboBox(IDC_PRESELECT_LAYER_TYPE, 14, 18, 158, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"DiagLayerContainer", IDC_STATIC, 7, 42, 172, 30),
        RcComboBox(IDC_PRESELECT_CONTAINER, 14, 53, 108, 80, kDropList),
        RcPushButton(u"New...", IDC_PRESELECT_NEW_CONTAINER, 128, 52, 44, 14),
        RcDefPushButton(u"OK", IDOK, 72, 80, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 129, 80, 50, 14),
    };
    // Without WS_THICKFRAME the size is fixed, so the template's positions are final: the buttons
    // end at 94 of 101, a margin of 7.
    AfxRegisterDialogTemplate({IDD_PRESELECT_LOCATION, u"New DiagLayer", 0, 0, 186, 101,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8,
                               preselectItems, AFX_DIALOG_ITEMS_COUNT(preselectItems)});

    // The up-down control has no buddy style, so it changes no number by itself and its clicks
    // reach the page as notifications. The two group boxes share one rectangle and are meant to
    // take turns. TVS_SHOWSELALWAYS keeps the tree's selection visible while the focus is in the
    // fields beside it.
    static const AFX_DLGITEM baseComparamItems[] = {
        RcControl(u"", IDC_BASE_COMPARAM_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 0, 0, 10, 200),
        RcControl(u"", IDC_BASE_COMPARAM_TREE, u"SysTreeView32",
                  TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS |
                      TVS_NOTOOLTIPS | WS_BORDER | WS_TABSTOP,
                  12, 0, 100, 200),
        RcGroupBox(u"", IDC_BASE_COMPARAM_COMPLEX_FRAME, 116, 0, 280, 200),
        RcGroupBox(u"", IDC_BASE_COMPARAM_SIMPLE_FRAME, 116, 0, 280, 200),
    };
    // WS_CLIPCHILDREN keeps the panel's background painting off its child windows, which reduces
    // flicker.
    AfxRegisterDialogTemplate({IDD_BASE_COMPARAM, u"", 0, 0, 400, 200, kPanelStyle | WS_CLIPCHILDREN, 0, nullptr, 8,
                               baseComparamItems, AFX_DIALOG_ITEMS_COUNT(baseComparamItems)});

    // The comparam page: naming across the top, the default value below, the four fields in
    // one column at the left and the DOP panel beside them.
    static const AFX_DLGITEM comparamItems[] = {
        RcLText(u"", IDC_COMPARAM_NAMING_FRAME, 0, 0, 400, 94),
        RcGroupBox(u"DefaultValue", IDC_COMPARAM_DEFAULT_VALUE_GROUP, 8, 102, 384, 52),
        RcEditText(IDC_COMPARAM_DEFAULT_VALUE, 16, 122, 368, 12, kEdit),
        RcGroupBox(u"ParameterClass", IDC_COMPARAM_PARAM_CLASS_GROUP, 8, 162, 120, 52),
        RcEditText(IDC_COMPARAM_PARAM_CLASS, 16, 182, 104, 12, kEdit),
        RcGroupBox(u"DisplayLevel", IDC_COMPARAM_DISPLAY_LEVEL_GROUP, 8, 222, 120, 52),
        RcEditText(IDC_COMPARAM_DISPLAY_LEVEL, 16, 242, 104, 12, kEdit),
        RcGroupBox(u"CpUsage", IDC_COMPARAM_USAGE_GROUP, 8, 282, 120, 52),
        RcComboBox(IDC_COMPARAM_USAGE, 16, 302, 104, 80, kDropList),
        RcGroupBox(u"StandardizationLevel", IDC_COMPARAM_STANDARDISATION_GROUP, 8, 342, 120, 52),
        RcComboBox(IDC_COMPARAM_STANDARDISATION, 16, 362, 104, 80, kDropList),
        RcGroupBox(u"DataObjectProperty", IDC_COMPARAM_DOP_FRAME, 136, 162, 256, 248),
    };
    // The left column repeats every 60 units: a box of 52 and a gap of 8, with the field 20 below
    // the box's top. ParameterClass at 162 thus puts DisplayLevel at 222, CpUsage at 282 and
    // StandardizationLevel at 342.
    AfxRegisterDialogTemplate({IDD_COMPARAMETER, u"", 0, 0, 400, 420, kPanelStyle, 0, nullptr, 8, comparamItems,
                               AFX_DIALOG_ITEMS_COUNT(comparamItems)});

    // The nested complex comparam panel: the field set in one column, the value tree beside it.
    static const AFX_DLGITEM cplxItems[] = {
        RcLText(u"", IDC_COMPARAM_NAMING_FRAME, 0, 0, 400, 94),
        RcGroupBox(u"ParameterClass", IDC_COMPARAM_PARAM_CLASS_GROUP, 8, 102, 120, 52),
        RcEditText(IDC_COMPARAM_PARAM_CLASS, 16, 122, 104, 12, kEdit),
        RcGroupBox(u"DisplayLevel", IDC_COMPARAM_DISPLAY_LEVEL_GROUP, 8, 162, 120, 52),
        RcEditText(IDC_COMPARAM_DISPLAY_LEVEL, 16, 182, 104, 12, kEdit),
        RcGroupBox(u"CpUsage", IDC_COMPARAM_USAGE_GROUP, 8, 222, 120, 52),
        RcComboBox(IDC_COMPARAM_USAGE, 16, 242, 104, 80, kDropList),
        RcGroupBox(u"StandardizationLevel", IDC_COMPARAM_STANDARDISATION_GROUP, 8, 282, 120, 52),
        RcComboBox(IDC_COMPARAM_STANDARDISATION, 16, 302, 104, 80, kDropList),
        RcAutoCheckBox(u"Allow Multiple Values", IDC_COMPARAM_ALLOW_MULTIPLE, 8, 342, 120, 10),
        RcLText(u"", IDC_CPLX_VALUE_FRAME, 136, 102, 256, 300),
    };
    // With no default value group the column starts at 102, 60 higher than on the simple page, and
    // the check box takes the place at 342 after the fourth box. The value frame ends at 402 of
    // 410.
    AfxRegisterDialogTemplate({IDD_CPLX_COMPARAM_SUB, u"", 0, 0, 400, 410, kPanelStyle | DS_CONTROL, 0, nullptr, 8,
                               cplxItems, AFX_DIALOG_ITEMS_COUNT(cplxItems)});

    // The comparam value panel: the up-down control at the left, the value tree list beside it.
    static const AFX_DLGITEM baseValueItems[] = {
        RcControl(u"", IDC_BASE_VALUE_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 0, 0, 10, 130),
        RcControl(u"", IDC_BASE_VALUE_LIST, u"SysListView32",
                  LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 12, 0, 260, 130),
    };
    // LVS_OWNERDRAWFIXED leaves the drawing of the rows to the program, through WM_DRAWITEM sent
    // to the list's parent. List and up-down control fill the template: 12 plus 260 gives its
    // width of 272.
    AfxRegisterDialogTemplate({IDD_BASE_VALUE, u"", 0, 0, 272, 130, kPanelStyle, 0, u"MS Sans Serif", 8,
                               baseValueItems, AFX_DIALOG_ITEMS_COUNT(baseValueItems)});

    // The complex comparam page: the field set in one row, the check box, the tabs and their two
    // panels below.
    static const AFX_DLGITEM complexItems[] = {
        RcLText(u"", IDC_COMPARAM_NAMING_FRAME, 0, 0, 500, 94),
        RcGroupBox(u"ParameterClass", IDC_COMPARAM_PARAM_CLASS_GROUP, 8, 102, 110, 52),
        RcEditText(IDC_COMPARAM_PARAM_CLASS, 16, 122, 94, 12, kEdit),
        RcGroupBox(u"DisplayLevel", IDC_COMPARAM_DISPLAY_LEVEL_GROUP, 126, 102, 110, 52),
        RcEditText(IDC_COMPARAM_DISPLAY_LEVEL, 134, 122, 94, 12, kEdit),
        RcGroupBox(u"CpUsage", IDC_COMPARAM_USAGE_GROUP, 244, 102, 110, 52),
        RcComboBox(IDC_COMPARAM_USAGE, 252, 122, 94, 80, kDropList),
        RcGroupBox(u"StandardizationLevel", IDC_COMPARAM_STANDARDISATION_GROUP, 362, 102, 110, 52),
        RcComboBox(IDC_COMPARAM_STANDARDISATION, 370, 122, 94, 80, kDropList),
        RcAutoCheckBox(u"Allow Multiple Values", IDC_COMPARAM_ALLOW_MULTIPLE, 8, 162, 110, 10),
        RcControl(u"", IDC_COMPLEX_TAB, u"SysTabControl32", WS_TABSTOP, 8, 180, 484, 14),
        RcLText(u"", IDC_COMPLEX_STRUCTURE_FRAME, 8, 194, 484, 200),
        RcLText(u"", IDC_COMPLEX_VALUE_FRAME, 8, 194, 242, 200),
    };
    // The four boxes step by 118 units, 110 wide with a gap of 8. The tab strip is just 14 high
    // and ends at 194, where both frames begin, so it does not cover them. The frames overlap: the
    // structure takes the full 484, the value tree the left half of 242.
    AfxRegisterDialogTemplate({IDD_COMPLEX_COMPARAMETER, u"", 0, 0, 500, 400, kPanelStyle | WS_CLIPCHILDREN, 0, nullptr,
                               8, complexItems, AFX_DIALOG_ITEMS_COUNT(complexItems)});
}
