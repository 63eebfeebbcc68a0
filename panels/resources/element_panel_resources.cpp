// Dialog templates of the data-object, compu-method, comparam-DOP and flash panels.
#include "panels/resources/element_panel_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// Calling this does nothing at run time. The reference makes the linker keep this object file, and
// with it the template registrations below.
void linkElementPanelResources() {}

namespace {
// DS_CONTROL lets the panel work as a child inside another dialog. DS_SETFONT goes with the font
// name and size given in each registration. A panel created from this style is visible at once
// unless WS_VISIBLE is masked out.
constexpr DWORD kPanel = DS_SETFONT | DS_CONTROL | WS_CHILD | WS_VISIBLE;
// WS_EX_CONTROLPARENT lets the Tab key of the outer dialog step into the panel's controls; without
// it the panel's fields are passed over. WS_EX_TRANSPARENT has the panel painted after the
// siblings beneath it.
constexpr DWORD kPanelEx = WS_EX_CONTROLPARENT | WS_EX_TRANSPARENT;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// CBS_SORT orders the entries by their text, so an index does not tell the order of insertion.
// Identify a choice by its text or item data.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
// With LVS_OWNERDRAWFIXED the list does not paint its rows itself; the program must draw them.
// Several rows can be selected unless LVS_SINGLESEL is added.
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
constexpr LPCTSTR kFont = u"MS Sans Serif";

// extra can only add style bits to kList, never take one away. A list that must do without owner
// drawing has to call RcControl directly.
AFX_DLGITEM listView(int id, short x, short y, short cx, short cy, DWORD extra = 0) {
    return RcControl(u"", id, u"SysListView32", kList | extra, x, y, cx, cy);
}
// No buddy style is set, so the arrows change no other control by themselves. The panel has to
// react to their notifications.
AFX_DLGITEM spin(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"msctls_updown32", UDS_ARROWKEYS | WS_TABSTOP, x, y, cx, cy);
}
}  // namespace

// Positions and sizes are in dialog units and thus scale with the font. The order of the items in
// each array is also the Tab order, and the item count is taken from the array, so a new control
// needs just its own entry.
AFX_RESOURCES(element_panel_resources) {
    // A combo box's height includes its dropped list: the data type box starts at 10 and is 164
    // high in a panel of 62, yet only its closed part takes room there.
    static const AFX_DLGITEM physicalTypeItems[] = {
        RcLText(u"DataType:", IDC_PHYS_DATATYPE_LABEL, 6, 11, 44, 10),
        RcComboBox(IDC_PHYS_DATATYPE, 57, 10, 72, 164, kDropList),
        RcLText(u"Radix:", IDC_PHYS_RADIX_LABEL, 6, 26, 42, 10),
        RcComboBox(IDC_PHYS_RADIX, 57, 26, 72, 166, kDropList),
        RcLText(u"Precision:", IDC_PHYS_PRECISION_LABEL, 6, 43, 42, 10),
        RcEditText(IDC_PHYS_PRECISION, 57, 42, 72, 12, kEdit),
    };
    AfxRegisterDialogTemplate({IDD_PHYSICAL_TYPE, u"", 0, 0, 135, 62, kPanel, kPanelEx, kFont, 8, physicalTypeItems,
                               AFX_DIALOG_ITEMS_COUNT(physicalTypeItems)});

    // The value comes first in the Tab order although the interval box stands above it, at 12
    // against 33. The interval box leaves out CBS_SORT, so its entries keep the order in which
    // they are added.
    static const AFX_DLGITEM limitItems[] = {
        RcEditText(IDC_LIMIT_VALUE, 10, 33, 151, 12, kEdit),
        RcComboBox(IDC_LIMIT_INTERVAL, 8, 12, 179, 134, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    };
    // This panel starts hidden, and its creator has to show it.
    AfxRegisterDialogTemplate({IDD_LIMIT, u"", 0, 0, 203, 57, kPanel & ~WS_VISIBLE, kPanelEx, kFont, 8, limitItems,
                               AFX_DIALOG_ITEMS_COUNT(limitItems)});

    // The tab control is a sibling of the other controls, not their parent, so changing the tab
    // hides nothing by itself; code must show and hide the groups. Being the last item, it is also
    // last in the Tab order although it stands at the top.
    static const AFX_DLGITEM constraintItems[] = {
        RcGroupBox(u"InternalConstraint", IDC_INTERNAL_GROUP, 5, 35, 303, 32),
        RcGroupBox(u"LowerLimit", IDC_INTERNAL_LOWER_FRAME, 13, 44, 118, 16),
        RcGroupBox(u"UpperLimit", IDC_INTERNAL_UPPER_FRAME, 151, 46, 118, 16),
        RcGroupBox(u"ScaleConstraint", IDC_SCALECONSTR_GROUP, 19, 108, 371, 121),
        listView(IDC_SCALECONSTR_LIST, 37, 127, 288, 85),
        RcPushButton(u"Fill ScaleConstraints", IDC_FILL_SCALECONSTR, 318, 23, 74, 33, BS_MULTILINE | WS_TABSTOP),
        RcGroupBox(u"PhysicalConstraint", IDC_PHYSICAL_GROUP, 8, 69, 303, 32),
        RcGroupBox(u"LowerLimit", IDC_PHYSICAL_LOWER_FRAME, 13, 81, 118, 16),
        RcGroupBox(u"UpperLimit", IDC_PHYSICAL_UPPER_FRAME, 151, 82, 118, 16),
        RcControl(u"", IDC_CONSTR_TABS, u"SysTabControl32", WS_TABSTOP, 15, 4, 134, 14),
    };
    AfxRegisterDialogTemplate({IDD_INTERNAL_CONSTR, u"", 0, 0, 397, 236, kPanel, kPanelEx, kFont, 8, constraintItems,
                               AFX_DIALOG_ITEMS_COUNT(constraintItems)});

    // The three lists stand side by side, each within its group: the text table list spans 15 to
    // 62 inside 12 to 73. The frames for code, scale and the rational functions are only 137 by
    // 43, far smaller than the templates of those names, such as 422 by 254 for the compu code, so
    // a panel put there at its own size would cover its neighbours.
    static const AFX_DLGITEM compuItems[] = {
        RcGroupBox(u"", IDC_COMPU_HIDDEN_1, 185, 7, 182, 28),
        RcGroupBox(u"", IDC_COMPU_HIDDEN_2, 195, 15, 182, 28),
        RcGroupBox(u"Category", IDC_COMPU_CATEGORY_GROUP, 7, 7, 170, 28),
        RcComboBox(IDC_COMPU_CATEGORY, 12, 18, 160, 291, kDropList),
        RcGroupBox(u"Compucode", IDC_COMPU_CODE_FRAME, 12, 41, 137, 43),
        RcGroupBox(u"Scale", IDC_COMPU_SCALE_FRAME, 11, 91, 137, 43),
        RcGroupBox(u"RatFunc", IDC_COMPU_RATFUNC_FRAME, 186, 49, 137, 43),
        RcGroupBox(u"ScaleRatFunc", IDC_COMPU_SCALERATFUNC_FRAME, 185, 96, 137, 43),
        RcGroupBox(u"TextTable Entries", IDC_TEXTTABLE_GROUP, 12, 151, 61, 72),
        listView(IDC_TEXTTABLE_LIST, 15, 162, 47, 50),
        RcGroupBox(u"Scales", IDC_SCALES_GROUP, 81, 154, 81, 67),
        listView(IDC_SCALES_LIST, 89, 166, 65, 41),
        RcGroupBox(u"Points", IDC_POINTS_GROUP, 170, 157, 76, 71),
        listView(IDC_POINTS_LIST, 174, 169, 64, 47),
        RcGroupBox(u"Default Value", IDC_DEFAULT_VALUE_GROUP, 259, 166, 133, 28),
        RcEditText(IDC_DEFAULT_VALUE, 267, 177, 111, 12, kEdit),
        RcGroupBox(u"Compu Inverse Value", IDC_INVERSE_VALUE_GROUP, 259, 199, 133, 28),
        RcEditText(IDC_INVERSE_VALUE, 266, 208, 115, 14, kEdit),
    };
    AfxRegisterDialogTemplate({IDD_COMPU_METHOD, u"", 0, 0, 397, 236, kPanel, kPanelEx, kFont, 8, compuItems,
                               AFX_DIALOG_ITEMS_COUNT(compuItems)});

    // The numerator group encloses the offset and factor groups: it spans 5 to 349, the offset 16
    // to 173 and the factor 187 to 347. Moving or hiding the outer box does not affect the inner
    // ones, as a group box is no parent.
    static const AFX_DLGITEM scaleItems[] = {
        RcGroupBox(u"Numerator", IDC_SCALE_NUMERATOR_GROUP, 5, 8, 344, 47),
        RcGroupBox(u"Offset", IDC_SCALE_OFFSET_GROUP, 16, 18, 157, 26),
        RcEditText(IDC_SCALE_OFFSET, 26, 26, 142, 12, kEdit),
        RcGroupBox(u"Factor", IDC_SCALE_FACTOR_GROUP, 187, 15, 160, 26),
        RcEditText(IDC_SCALE_FACTOR, 197, 24, 141, 12, kEdit),
        RcGroupBox(u"Denominator", IDC_SCALE_DENOMINATOR_GROUP, 29, 63, 156, 26),
        RcEditText(IDC_SCALE_DENOMINATOR, 38, 72, 138, 12, kEdit),
        RcGroupBox(u"CompuInverseValue", IDC_SCALE_INVERSE_GROUP, 194, 71, 156, 26),
        RcEditText(IDC_SCALE_INVERSE, 202, 81, 138, 12, kEdit),
        RcGroupBox(u"LowerLimit", IDC_SCALE_LOWER_FRAME, 10, 105, 118, 34),
        RcGroupBox(u"UpperLimit", IDC_SCALE_UPPER_FRAME, 155, 110, 118, 34),
    };
    AfxRegisterDialogTemplate({IDD_COMPU_SCALE, u"", 0, 0, 360, 169, kPanel, kPanelEx, kFont, 8, scaleItems,
                               AFX_DIALOG_ITEMS_COUNT(scaleItems)});

    // LVS_NOSORTHEADER keeps the column headers from acting as buttons, so a click on them cannot
    // ask for another row order.
    static const AFX_DLGITEM ratFuncItems[] = {
        RcGroupBox(u"Numerator", IDC_NUMERATOR_GROUP, 177, 15, 61, 72),
        listView(IDC_NUMERATOR_LIST, 183, 28, 47, 52, LVS_NOSORTHEADER),
        RcGroupBox(u"Denominator", IDC_DENOMINATOR_GROUP, 179, 103, 81, 67),
        listView(IDC_DENOMINATOR_LIST, 189, 119, 65, 41, LVS_NOSORTHEADER),
        RcGroupBox(u"LowerLimit", IDC_SCALE_LOWER_FRAME, 15, 21, 118, 34),
        RcGroupBox(u"UpperLimit", IDC_SCALE_UPPER_FRAME, 13, 86, 118, 34),
        RcGroupBox(u"CompuInverseValue", IDC_RATFUNC_INVERSE_GROUP, 15, 138, 156, 34),
        RcEditText(IDC_RATFUNC_INVERSE, 23, 148, 138, 14, kEdit),
    };
    AfxRegisterDialogTemplate({IDD_COMPU_RATFUNC, u"", 0, 0, 362, 227, kPanel, kPanelEx, kFont, 8, ratFuncItems,
                               AFX_DIALOG_ITEMS_COUNT(ratFuncItems)});

    // Numerator and denominator keep the ids and rectangles they have in the rational function
    // panel. The scales list takes the left side, where that panel has its limits and inverse
    // value. The lists here have clickable headers, since LVS_NOSORTHEADER is not passed.
    static const AFX_DLGITEM scaleRatFuncItems[] = {
        RcGroupBox(u"Numerator", IDC_NUMERATOR_GROUP, 177, 15, 61, 72),
        listView(IDC_NUMERATOR_LIST, 183, 28, 47, 52),
        RcGroupBox(u"Denominator", IDC_DENOMINATOR_GROUP, 179, 103, 81, 67),
        listView(IDC_DENOMINATOR_LIST, 189, 119, 65, 41),
        RcGroupBox(u"Scales", IDC_SCALES_GROUP, 23, 45, 81, 67),
        listView(IDC_SCALES_LIST, 31, 57, 65, 41),
    };
    // The size equals that of the rational function panel, 362 by 227.
    AfxRegisterDialogTemplate({IDD_COMPU_SCALERATFUNC, u"", 0, 0, 362, 227, kPanel, kPanelEx, kFont, 8,
                               scaleRatFuncItems, AFX_DIALOG_ITEMS_COUNT(scaleRatFuncItems)});

    // Two columns of the same groups: internal to physical at the left, physical to internal.
    static const AFX_DLGITEM compuCodeItems[] = {
        RcGroupBox(u"Internal to Physical", IDC_ITP_GROUP, 11, 17, 190, 228),
        RcGroupBox(u"Codefile", IDC_ITP_CODEFILE_GROUP, 18, 28, 176, 26),
        RcPushButton(u"...", IDC_ITP_BROWSE, 24, 38, 18, 11),
        RcEditText(IDC_ITP_CODEFILE, 46, 38, 142, 12, kEdit),
        RcGroupBox(u"Syntax", IDC_ITP_SYNTAX_GROUP, 18, 58, 176, 26),
        RcEditText(IDC_ITP_SYNTAX, 24, 68, 164, 12, kEdit),
        RcGroupBox(u"Revision", IDC_ITP_REVISION_GROUP, 18, 88, 176, 26),
        RcEditText(IDC_ITP_REVISION, 24, 98, 164, 12, kEdit),
        RcGroupBox(u"Entrypoint", IDC_ITP_ENTRYPOINT_GROUP, 18, 118, 176, 26),
        RcEditText(IDC_ITP_ENTRYPOINT, 24, 128, 164, 12, kEdit),
        RcGroupBox(u"Encryption", IDC_ITP_ENCRYPTION_GROUP, 18, 148, 176, 26),
        RcEditText(IDC_ITP_ENCRYPTION, 24, 158, 164, 12, kEdit),
        listView(IDC_ITP_LIBRARIES, 22, 184, 159, 52),
        RcGroupBox(u"Physical to Internal", IDC_PTI_GROUP, 217, 27, 190, 227),
        RcGroupBox(u"Codefile", IDC_PTI_CODEFILE_GROUP, 224, 38, 176, 26),
        RcPushButton(u"...", IDC_PTI_BROWSE, 230, 48, 18, 11),
        RcEditText(IDC_PTI_CODEFILE, 252, 48, 142, 12, kEdit),
        RcGroupBox(u"Syntax", IDC_PTI_SYNTAX_GROUP, 224, 68, 176, 26),
        RcEditText(IDC_PTI_SYNTAX, 230, 78, 164, 12, kEdit),
        RcGroupBox(u"Revision", IDC_PTI_REVISION_GROUP, 224, 98, 176, 26),
        RcEditText(IDC_PTI_REVISION, 230, 108, 164, 12, kEdit),
        RcGroupBox(u"Entrypoint", IDC_PTI_ENTRYPOINT_GROUP, 224, 128, 176, 26),
        RcEditText(IDC_PTI_ENTRYPOINT, 230, 138, 164, 12, kEdit),
        RcGroupBox(u"Encryption", IDC_PTI_ENCRYPTION_GROUP, 224, 158, 176, 26),
        RcEditText(IDC_PTI_ENCRYPTION, 230, 168, 164, 12, kEdit),
        listView(IDC_PTI_LIBRARIES, 227, 191, 159, 49),
    };
    // The right column repeats the left one moved by 206 and 10: the code file group goes from 18,
    // 28 to 224, 38. The library list departs from this, with 227, 191 instead of 228, 194. The
    // right group is 227 high, not 228, and so ends at 27 + 227 = 254, exactly the panel's height.
    // Keep this in mind when a row is added to both columns.
    AfxRegisterDialogTemplate({IDD_COMPU_CODE, u"", 0, 0, 422, 254, kPanel, kPanelEx, kFont, 8, compuCodeItems,
                               AFX_DIALOG_ITEMS_COUNT(compuCodeItems)});

    // The info list bypasses listView because it is disabled, holds a single selection and paints
    // its own rows. Being disabled, it cannot be scrolled by the user either.
    static const AFX_DLGITEM comparamDopItems[] = {
        RcGroupBox(u"DataObjectProperty Ref", IDC_DOP_REF_GROUP, 6, 0, 175, 33),
        RcEditText(IDC_DOP_REF, 24, 11, 150, 12, kEdit),
        RcGroupBox(u"DataObjectProperty Info", IDC_DOP_INFO_GROUP, 9, 38, 157, 106),
        RcControl(u"List1", IDC_DOP_INFO, u"SysListView32", LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_DISABLED, 15, 51,
                  140, 85),
    };
    // Hidden at first like the limit panel, but without the transparent style of the other panels.
    AfxRegisterDialogTemplate({IDD_COMPARAM_DOP, u"", 0, 0, 190, 155, kPanel & ~WS_VISIBLE, WS_EX_CONTROLPARENT, kFont,
                               8, comparamDopItems, AFX_DIALOG_ITEMS_COUNT(comparamDopItems)});

    // Two rows of groups, at 2 and 32, each 28 high, so the second ends at 60 in a panel of 64.
    // The encryption and data file panels use the same grid.
    static const AFX_DLGITEM dataformatItems[] = {
        RcGroupBox(u"Selection", IDC_SELECTION_GROUP, 4, 2, 120, 28),
        RcComboBox(IDC_SELECTION, 10, 12, 108, 80, kDropList),
        RcGroupBox(u"UserSelection", IDC_USERSELECTION_GROUP, 4, 32, 240, 28),
        RcEditText(IDC_USERSELECTION, 10, 43, 228, 12, kEdit),
    };
    AfxRegisterDialogTemplate({IDD_DATAFORMAT, u"", 0, 0, 248, 64, kPanel, kPanelEx, kFont, 8, dataformatItems,
                               AFX_DIALOG_ITEMS_COUNT(dataformatItems)});
    static const AFX_DLGITEM encryptItems[] = {
        RcGroupBox(u"Type", IDC_ENCRYPT_TYPE_GROUP, 4, 2, 120, 28),
        RcComboBox(IDC_ENCRYPT_TYPE, 10, 12, 108, 80, kDropList),
        RcGroupBox(u"Content", IDC_CONTENT_GROUP, 4, 32, 240, 28),
        RcEditText(IDC_CONTENT, 10, 43, 228, 12, kEdit),
    };
    AfxRegisterDialogTemplate({IDD_ENCRYPT_COMPRESS, u"", 0, 0, 248, 64, kPanel, kPanelEx, kFont, 8, encryptItems,
                               AFX_DIALOG_ITEMS_COUNT(encryptItems)});
    // The browse button takes the left end of the content row. The field therefore starts at 32
    // and is 206 wide, which keeps the right edge at 238, as in the two panels before.
    static const AFX_DLGITEM datafileItems[] = {
        RcGroupBox(u"LateBound", IDC_LATEBOUND_GROUP, 4, 2, 120, 28),
        RcAutoCheckBox(u"IsLateBound", IDC_LATEBOUND, 10, 13, 100, 10),
        RcGroupBox(u"Content", IDC_CONTENT_GROUP, 4, 32, 240, 28),
        RcPushButton(u"...", IDC_DATAFILE_BROWSE, 10, 43, 18, 12),
        RcEditText(IDC_CONTENT, 32, 43, 206, 12, kEdit),
    };
    AfxRegisterDialogTemplate({IDD_EXTERN_DATAFILE, u"", 0, 0, 248, 64, kPanel, kPanelEx, kFont, 8, datafileItems,
                               AFX_DIALOG_ITEMS_COUNT(datafileItems)});

    // The ordered lists: the up-down control left of the list.
    static const AFX_DLGITEM datablockRefItems[] = {
        spin(IDC_DATABLOCK_REFS_SPIN, 2, 2, 10, 120),
        listView(IDC_DATABLOCK_REFS_LIST, 14, 2, 380, 120, LVS_SINGLESEL),
    };
    // LVS_SINGLESEL leaves at most one selected row for the arrows to act on.
    AfxRegisterDialogTemplate({IDD_DATABLOCK_REFS, u"", 0, 0, 396, 124, kPanel, kPanelEx, kFont, 8, datablockRefItems,
                               AFX_DIALOG_ITEMS_COUNT(datablockRefItems)});
    // The same geometry as the datablock references: the arrows span 2 to 12, and the list 14 to
    // 394 of 396.
    static const AFX_DLGITEM segmentItems[] = {
        spin(IDC_SEGMENTS_SPIN, 2, 2, 10, 120),
        listView(IDC_SEGMENTS_LIST, 14, 2, 380, 120, LVS_SINGLESEL),
    };
    AfxRegisterDialogTemplate({IDD_SEGMENTS, u"", 0, 0, 396, 124, kPanel, kPanelEx, kFont, 8, segmentItems,
                               AFX_DIALOG_ITEMS_COUNT(segmentItems)});
    // The positive and the negative offset stand at the same place; the type shows one of them.
    static const AFX_DLGITEM targetOffsetItems[] = {
        RcGroupBox(u"TargetAddressOffsetType", IDC_OFFSET_TYPE_GROUP, 4, 2, 120, 28),
        RcComboBox(IDC_OFFSET_TYPE, 10, 12, 108, 80, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"TargetAddress PositiveOffset", IDC_POSITIVE_GROUP, 130, 2, 120, 28),
        RcEditText(IDC_POSITIVE_OFFSET, 136, 12, 108, 12, kEdit),
        RcGroupBox(u"TargetAddress NegativeOffset", IDC_NEGATIVE_GROUP, 130, 2, 120, 28),
        RcEditText(IDC_NEGATIVE_OFFSET, 136, 12, 108, 12, kEdit),
    };
    // The type box is a CBS_DROPDOWN, the only one here that accepts typed text, so its content
    // may match no entry and the selected index may be missing. Both offset groups start at 130,
    // 2, and the template hides neither; the panel's code has to do so.
    AfxRegisterDialogTemplate({IDD_TARGET_ADDR_OFFSET, u"", 0, 0, 254, 34, kPanel, kPanelEx, kFont, 8,
                               targetOffsetItems, AFX_DIALOG_ITEMS_COUNT(targetOffsetItems)});
}
