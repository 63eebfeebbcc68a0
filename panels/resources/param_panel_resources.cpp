// Dialog templates of the parameter, coded-type, parameter-list and environment-data panels.
#include "panels/resources/param_panel_resource.h"
#include "panels/resources/panel_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// Registers the templates for editing a parameter: its coded type, its own fields, the lists that
// hold parameters and the environment data around them. The templates nest by size: the
// environment-data panel reserves an area for a parameter list, and the list reserves one for the
// parameter panel, so a new size at the inside has to be carried outwards. Overlapping controls
// are used where alternatives share a place, which leaves it to the panel code to show the right
// ones. The link function is empty and exists to be called, which pulls this object file and its
// registration block into the program.
void linkParamPanelResources() {}

namespace {
// Repeats the constant of the same name in panel_resources.cpp. Both are local to their file, so a
// change of the panel style has to be made in both.
constexpr DWORD kPanelStyle = DS_SETFONT | DS_CONTROL | WS_CHILD;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// The user can pick but not type. The template height of such a combo, 164 in this file's
// coded-type panel, includes the dropped-down list, not just the closed field.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// With LVS_OWNERDRAWFIXED the list does not paint its rows itself: the window that owns it has to
// answer the draw messages, or the rows stay blank. The style works in report view, hence
// LVS_REPORT.
constexpr DWORD kGridStyle = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
}  // namespace

AFX_RESOURCES(param_panel_resources) {
    // The coded type: labels in the left column; the two length-info combos share one place.
    static const AFX_DLGITEM codedTypeItems[] = {
        RcLText(u"DataType:", IDC_CT_DATATYPE_LABEL, 6, 10, 59, 8),
        RcComboBox(IDC_CT_DATATYPE, 67, 8, 82, 164, kDropList),
        RcLText(u"Length Info:", IDC_CT_LENGTHINFO_LABEL, 6, 24, 59, 8),
        RcComboBox(IDC_CT_LENGTHINFO, 67, 23, 82, 164, kDropList),
        RcLText(u"ParamLengthKey:", IDC_CT_LENGTHKEY_LABEL, 6, 39, 59, 8),
        RcEditText(IDC_CT_LENGTHKEY, 67, 38, 82, 12, kEdit),
        RcLText(u"Termination:", IDC_CT_TERMINATION_LABEL, 6, 54, 59, 8),
        RcComboBox(IDC_CT_TERMINATION, 67, 53, 82, 164, kDropList),
        RcLText(u"BitLength:", IDC_CT_BITLENGTH_LABEL, 6, 69, 59, 8),
        RcEditText(IDC_CT_BITLENGTH, 67, 68, 82, 12, kEdit),
        RcLText(u"BitMask (hex):", IDC_CT_BITMASK_LABEL, 6, 84, 59, 8),
        RcEditText(IDC_CT_BITMASK, 67, 83, 82, 12, kEdit),
        RcLText(u"MinLength:", IDC_CT_MINLENGTH_LABEL, 6, 112, 59, 8),
        RcEditText(IDC_CT_MINLENGTH, 67, 110, 82, 12, kEdit),
        RcLText(u"MaxLength:", IDC_CT_MAXLENGTH_LABEL, 6, 126, 59, 8),
        RcEditText(IDC_CT_MAXLENGTH, 67, 124, 82, 12, kEdit),
        RcAutoCheckBox(u"Condensed", IDC_CT_CONDENSED, 15, 98, 116, 10),
        RcLText(u"Encoding:", IDC_CT_ENCODING_LABEL, 6, 152, 59, 8),
        RcComboBox(IDC_CT_ENCODING, 67, 150, 82, 164, kDropList),
        RcComboBox(IDC_CT_ECU_LENGTHINFO, 67, 23, 82, 164, kDropList),
        RcAutoCheckBox(u" ByteOrder High-Low", IDC_CT_BYTEORDER, 15, 138, 116, 10),
    };
    // Tab follows the order of the array, not the position on screen: Condensed, at height 98,
    // comes after MaxLength at 124, and ByteOrder, at 138, comes last. Moving a control on screen
    // therefore leaves its Tab place unchanged.
    AfxRegisterDialogTemplate({IDD_CODED_TYPE, u"", 0, 0, 159, 172, kPanelStyle, 0, u"MS Sans Serif", 8, codedTypeItems,
                               AFX_DIALOG_ITEMS_COUNT(codedTypeItems)});

    // The parameter: every kind's fields, each inside the group box that carries its label.
    static const AFX_DLGITEM paramItems[] = {
        RcGroupBox(u"BytePosition", IDC_PARAM_BYTEPOS_GROUP, 9, 10, 93, 25),
        RcEditText(IDC_PARAM_BYTEPOS, 17, 18, 75, 12, kEdit),
        RcGroupBox(u"BitPosition", IDC_PARAM_BITPOS_GROUP, 10, 42, 93, 25),
        RcEditText(IDC_PARAM_BITPOS, 18, 51, 75, 12, kEdit),
        RcGroupBox(u"PhysicalConstantValue", IDC_PARAM_PHYSCONST_GROUP, 109, 74, 93, 25),
        RcEditText(IDC_PARAM_PHYSCONST, 117, 83, 75, 12, kEdit),
        RcGroupBox(u"RequestBytePos", IDC_PARAM_REQBYTEPOS_GROUP, 11, 148, 93, 25),
        RcEditText(IDC_PARAM_REQBYTEPOS, 19, 157, 75, 12, kEdit),
        RcGroupBox(u"DOP-Base Ref", IDC_PARAM_DOPBASE_GROUP, 14, 115, 93, 25),
        RcEditText(IDC_PARAM_DOPBASE, 23, 124, 75, 12, kEdit),
        RcGroupBox(u"DOP Ref", IDC_PARAM_DOP_GROUP, 197, 15, 93, 25),
        RcEditText(IDC_PARAM_DOP, 205, 23, 75, 12, kEdit),
        RcGroupBox(u"PhysicalDefaultValue", IDC_PARAM_DEFAULT_GROUP, 18, 79, 93, 25),
        RcEditText(IDC_PARAM_DEFAULT, 26, 88, 75, 12, kEdit),
        RcGroupBox(u"BitLength", IDC_PARAM_BITLENGTH_GROUP, 104, 11, 93, 25),
        RcEditText(IDC_PARAM_BITLENGTH, 112, 20, 75, 12, kEdit),
        RcGroupBox(u"CodedValue", IDC_PARAM_CODEDVALUE_GROUP, 105, 43, 93, 25),
        RcEditText(IDC_PARAM_CODEDVALUE, 113, 52, 75, 12, kEdit),
        RcGroupBox(u"SysParam", IDC_PARAM_SYSPARAM_GROUP, 111, 108, 93, 25),
        RcGroupBox(u"Table Ref", IDC_PARAM_TABLE_GROUP, 197, 46, 93, 25),
        RcEditText(IDC_PARAM_TABLE, 205, 55, 75, 12, kEdit),
        RcGroupBox(u"TableKey Ref", IDC_PARAM_TABLEKEY_GROUP, 203, 79, 93, 25),
        RcEditText(IDC_PARAM_TABLEKEY, 211, 87, 75, 12, kEdit),
        RcGroupBox(u"Target", IDC_PARAM_TARGET_GROUP, 203, 110, 93, 25),
        RcComboBox(IDC_PARAM_TARGET, 207, 118, 75, 134, kDropList),
        RcGroupBox(u"TableRow Ref", IDC_PARAM_TABLEROW_GROUP, 281, 14, 93, 25),
        RcEditText(IDC_PARAM_TABLEROW, 289, 23, 75, 12, kEdit),
        RcGroupBox(u"ByteLength", IDC_PARAM_BYTELENGTH_GROUP, 100, 148, 93, 25),
        RcEditText(IDC_PARAM_BYTELENGTH, 108, 157, 75, 12, kEdit),
        RcGroupBox(u"", IDC_PARAM_CODEDTYPE_FRAME, 212, 147, 227, 59, WS_DISABLED),
        RcControl(u"", IDC_PARAM_CODEDVALUES, u"SysListView32", LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED | WS_BORDER | WS_TABSTOP,
                  316, 94, 80, 38),
        RcComboBox(IDC_PARAM_SYSPARAM, 115, 117, 79, 30, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
    };
    // The template holds the fields of all kinds together, and some groups overlap: DOP Ref covers
    // 197 to 290 across, while TableRow Ref starts at 281 on nearly the same height. The two
    // cannot be shown together at these places.
    AfxRegisterDialogTemplate({IDD_PARAM, u"", 0, 0, 458, 218, kPanelStyle, 0, u"MS Sans Serif", 8, paramItems,
                               AFX_DIALOG_ITEMS_COUNT(paramItems)});

    // The parameter lists: the up-down control at the left, the grid beside it, the parameter's
    // panel below both.
    static const AFX_DLGITEM structParamItems[] = {
        RcControl(u"", IDC_STRUCT_PARAMS_SPIN, u"msctls_updown32", UDS_ARROWKEYS | WS_TABSTOP, 2, 2, 10, 90),
        RcControl(u"", IDC_STRUCT_PARAMS_LIST, u"SysListView32", kGridStyle, 14, 2, 444, 90),
        RcLText(u"", IDC_PARAM_PANEL_FRAME, 2, 96, 458, 218),
    };
    // The area under the grid is the parameter panel's 458 by 218 plus margins: 2 + 458 + 2 = 462
    // across and 96 + 218 + 2 = 316 down. If template 2060 grows, these numbers have to follow.
    AfxRegisterDialogTemplate({IDD_STRUCT_PARAMS, u"", 0, 0, 462, 316, kPanelStyle, 0, nullptr, 8, structParamItems,
                               AFX_DIALOG_ITEMS_COUNT(structParamItems)});
    // The same layout as the structure list. The spin and the grid have other ids, so code shared
    // by both panels must be told which pair to use; the frame id is common to both.
    static const AFX_DLGITEM envDataParamItems[] = {
        RcControl(u"", IDC_ENVDATA_PARAMS_SPIN, u"msctls_updown32", UDS_ARROWKEYS | WS_TABSTOP, 2, 2, 10, 90),
        RcControl(u"", IDC_ENVDATA_PARAMS_LIST, u"SysListView32", kGridStyle, 14, 2, 444, 90),
        RcLText(u"", IDC_PARAM_PANEL_FRAME, 2, 96, 458, 218),
    };
    AfxRegisterDialogTemplate({IDD_ENVDATA_PARAMS, u"", 0, 0, 462, 316, kPanelStyle, 0, nullptr, 8, envDataParamItems,
                               AFX_DIALOG_ITEMS_COUNT(envDataParamItems)});

    // The environment data: naming panel, byte size, and the two tab pages over one place.
    static const AFX_DLGITEM envDataItems[] = {
        RcLText(u"", IDC_SNLNDESC_FRAME, 2, 2, 462, 94),
        RcGroupBox(u"ByteSize", IDC_ENVDATA_BYTESIZE_GROUP, 2, 98, 93, 25),
        RcEditText(IDC_ENVDATA_BYTESIZE, 10, 107, 75, 12, kEdit),
        RcControl(u"", IDC_ENVDATA_TAB, u"SysTabControl32", WS_TABSTOP, 2, 126, 466, 334),
        RcLText(u"", IDC_ENVDATA_PARAMS_FRAME, 4, 142, 462, 316),
        RcLText(u"", IDC_ENVDATA_DTCVALUES_FRAME, 4, 142, 462, 316),
    };
    // The page frames start 16 units below the top of the tab control, 142 against 126, which
    // leaves room for the tab headers. Their 462 by 316 equals template 2030, and the tab control
    // ends at 126 + 334 = 460, two units above the bottom.
    AfxRegisterDialogTemplate({IDD_ENVDATA, u"", 0, 0, 470, 462, kPanelStyle, 0, nullptr, 8, envDataItems,
                               AFX_DIALOG_ITEMS_COUNT(envDataItems)});
    // The text and the list both start at 0, 0, so the text lies over the list's first rows when
    // both are visible; they are meant as alternatives.
    static const AFX_DLGITEM dtcValueItems[] = {
        RcLText(u"Applies to all DTCs (ALL-VALUE)", IDC_ENVDATA_ALL_DTCS, 0, 0, 200, 10),
        RcControl(u"", IDC_ENVDATA_DTCVALUES_LIST, u"SysListView32", kGridStyle, 0, 0, 200, 120),
    };
    // The size of 200 by 120 is smaller than the 462 by 316 area reserved in the environment-data
    // panel, so the panel fills that area only if it is resized after creation.
    AfxRegisterDialogTemplate({IDD_ENVDATA_DTCVALUES, u"", 0, 0, 200, 120, kPanelStyle, 0, nullptr, 8, dtcValueItems,
                               AFX_DIALOG_ITEMS_COUNT(dtcValueItems)});
}
