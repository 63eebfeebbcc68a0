// The template of the field page: the controls of all four kinds of field.
#include "dialogs/dataobjects/resources/field_resource.h"
#include "dialogs/dataobjects/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

namespace field_template {
// For values typed by hand; kRefEdit differs only in ES_READONLY, so a reference can be selected
// and copied but not typed.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kRefEdit = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP;
}  // namespace field_template

void registerFieldTemplates() {
    using namespace field_template;
    // Controls of different kinds of field share places, so a page must hide those its kind does
    // not use. Offset, minimum and fixed number of items all sit at 168, 98; maximum number and
    // item byte size both start at 272, 98; the end marker and determine groups both sit at 4,
    // 134. The termination text and choice have the same position and width, one for free text and
    // one for a fixed list. An edit lies 5 units in and 12 down from its group and is 10 narrower:
    // a group at 168, 98 of width 100 gives an edit at 173, 110 of width 90.
    static const AFX_DLGITEM items[] = {
        RcGroupBox(u"", IDC_FLD_NAME_FRAME, 0, 0, 504, 58),
        RcGroupBox(u"Visibility", IDC_FLD_VISIBILITY_GROUP, 4, 62, 160, 32),
        RcAutoCheckBox(u"Visible", IDC_FLD_VISIBLE, 9, 74, 150, 10),
        RcGroupBox(u"Structure DOP Ref", IDC_FLD_STRUCT_GROUP, 4, 98, 160, 32),
        RcEditText(IDC_FLD_STRUCT_REF, 9, 110, 150, 12, kRefEdit),
        RcGroupBox(u"Offset (byte)", IDC_FLD_OFFSET_GROUP, 168, 98, 100, 32),
        RcEditText(IDC_FLD_OFFSET, 173, 110, 90, 12, kEdit),
        RcGroupBox(u"Min. number of items", IDC_FLD_MIN_ITEMS_GROUP, 168, 98, 100, 32),
        RcEditText(IDC_FLD_MIN_ITEMS, 173, 110, 90, 12, kEdit),
        RcGroupBox(u"Max. number of items", IDC_FLD_MAX_ITEMS_GROUP, 272, 98, 100, 32),
        RcEditText(IDC_FLD_MAX_ITEMS, 277, 110, 90, 12, kEdit),
        RcGroupBox(u"Number of items (fixed)", IDC_FLD_FIXED_ITEMS_GROUP, 168, 98, 100, 32),
        RcEditText(IDC_FLD_FIXED_ITEMS, 173, 110, 90, 12, kEdit),
        RcGroupBox(u"Item byte size", IDC_FLD_ITEM_SIZE_GROUP, 272, 98, 228, 32),
        RcEditText(IDC_FLD_ITEM_SIZE, 277, 110, 218, 12, kEdit),
        RcGroupBox(u"EndMarker DOP Ref", IDC_FLD_ENDDOP_GROUP, 4, 134, 160, 32),
        RcEditText(IDC_FLD_ENDDOP_REF, 9, 146, 150, 12, kRefEdit),
        RcGroupBox(u"Termination value", IDC_FLD_TERMINATION_GROUP, 168, 134, 332, 32),
        RcEditText(IDC_FLD_TERMINATION_TEXT, 173, 146, 322, 12, kEdit),
        RcComboBox(IDC_FLD_TERMINATION_CHOICE, 173, 146, 322, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"Determine DOP Ref", IDC_FLD_DETERMINE_GROUP, 4, 134, 160, 32),
        RcEditText(IDC_FLD_DETERMINE_REF, 9, 146, 150, 12, kRefEdit),
        RcGroupBox(u"Determine number of items - Bytepos", IDC_FLD_BYTEPOS_GROUP, 168, 134, 140, 32),
        RcEditText(IDC_FLD_BYTEPOS, 173, 146, 130, 12, kEdit),
        RcGroupBox(u"Determine number of items - Bitpos", IDC_FLD_BITPOS_GROUP, 312, 134, 140, 32),
        RcEditText(IDC_FLD_BITPOS, 317, 146, 130, 12, kEdit),
    };
    // The font belongs to the layout: dialog units are scaled by it, so another face or size
    // resizes every control of the page.
    AfxRegisterDialogTemplate({IDD_FIELD, u"", 0, 0, 504, 261, DS_SETFONT | DS_CONTROL | WS_CHILD, WS_EX_CONTROLPARENT,
                               u"MS Sans Serif", 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
}
