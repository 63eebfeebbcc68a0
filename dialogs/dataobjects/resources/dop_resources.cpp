// The templates of the DOP and DTC-DOP pages.
#include "dialogs/dataobjects/resources/dop_resource.h"
#include "dialogs/dataobjects/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

namespace {
// DS_CONTROL with WS_CHILD makes each page a child that works inside another dialog.
// WS_EX_CONTROLPARENT, passed at registration, lets the Tab key move on into the page's own
// controls.
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
// Read-only rather than disabled: the text can still take the focus, be selected and be copied,
// but not typed over.
constexpr DWORD kRefEdit = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr LPCTSTR kFont = u"MS Sans Serif";
}  // namespace

void registerDopTemplates() {
    // Both arrays are static, so the pointers passed to the registration stay valid after this
    // function returns. The CompuMethod and Constraints frames cover the same rectangle and also
    // lie over the boxes from y 80 down, so these sets can be seen only by turns. The combo box
    // height of 120 is that of the opened list, not of the closed field.
    static const AFX_DLGITEM dopItems[] = {
        RcGroupBox(u"", IDC_DOP_NAME_FRAME, 0, 0, 430, 58),
        RcControl(u"", IDC_DOP_TABS, u"SysTabControl32", WS_TABSTOP, 4, 62, 422, 14),
        RcGroupBox(u"CompuMethodType", IDC_DOP_CATEGORY_GROUP, 4, 80, 134, 32),
        RcComboBox(IDC_DOP_CATEGORY, 9, 92, 124, 120, kDropList),
        RcGroupBox(u"Unit", IDC_DOP_UNIT_GROUP, 142, 80, 284, 32),
        RcEditText(IDC_DOP_UNIT, 147, 92, 274, 12, kRefEdit),
        RcGroupBox(u"PhysicalValue", IDC_DOP_PHYS_FRAME, 4, 116, 134, 122),
        RcGroupBox(u"CodedValue", IDC_DOP_CODED_FRAME, 142, 116, 284, 122),
        RcGroupBox(u"CompuMethod", IDC_DOP_COMPU_FRAME, 4, 80, 426, 166),
        RcGroupBox(u"Constraints", IDC_DOP_CONSTR_FRAME, 4, 80, 426, 166),
        RcLText(u"", IDC_DOP_TYPING_NOTE, 4, 240, 422, 10, SS_NOPREFIX),
    };
    AfxRegisterDialogTemplate({IDD_DATA_OBJECT, u"", 0, 0, 430, 262, kPage, WS_EX_CONTROLPARENT, kFont, 8, dopItems,
                               AFX_DIALOG_ITEMS_COUNT(dopItems)});

    // Reuses IDC_DOP_ ids of the template above, which works because an id has to be unique only
    // within one dialog. The left column is 12 units wider here: 4 + 146 = 150, a gap of 4, then
    // 154 + 298 = 452, the right edge of the tab strip.
    static const AFX_DLGITEM dtcDopItems[] = {
        RcGroupBox(u"", IDC_DOP_NAME_FRAME, 0, 0, 456, 58),
        RcControl(u"", IDC_DTCDOP_TABS, u"SysTabControl32", WS_TABSTOP, 4, 62, 448, 14),
        RcGroupBox(u"CompuMethodType", IDC_DOP_CATEGORY_GROUP, 4, 80, 146, 32),
        RcComboBox(IDC_DOP_CATEGORY, 9, 92, 136, 120, kDropList),
        RcGroupBox(u"Visibility", IDC_DTCDOP_VISIBILITY_GROUP, 154, 80, 298, 32),
        RcAutoCheckBox(u"Visible", IDC_DTCDOP_VISIBLE, 159, 92, 288, 10),
        RcGroupBox(u"PhysicalValue", IDC_DOP_PHYS_FRAME, 4, 116, 146, 118),
        RcGroupBox(u"CodedValue", IDC_DOP_CODED_FRAME, 154, 116, 298, 118),
        RcGroupBox(u"CompuMethod", IDC_DOP_COMPU_FRAME, 4, 80, 452, 160),
        // The panel's own groups name its two lists.
        RcGroupBox(u"", IDC_DTCDOP_DTCS_FRAME, 4, 80, 452, 160),
        RcLText(u"", IDC_DOP_TYPING_NOTE, 4, 236, 448, 10, SS_NOPREFIX),
    };
    AfxRegisterDialogTemplate({IDD_DTC_DOP, u"", 0, 0, 456, 256, kPage, WS_EX_CONTROLPARENT, kFont, 8, dtcDopItems,
                               AFX_DIALOG_ITEMS_COUNT(dtcDopItems)});
}
