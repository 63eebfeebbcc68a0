// The template of the multiplexer page.
#include "dialogs/dataobjects/resources/mux_resource.h"
#include "dialogs/dataobjects/resources/resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

namespace mux_template {
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kRefEdit = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP;
// Allows several selected rows, since LVS_SINGLESEL is left out, and keeps the selection visible
// when the focus is elsewhere. LVS_OWNERDRAWFIXED leaves the painting of the rows to the program.
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
}  // namespace mux_template

void registerMuxTemplates() {
    using namespace mux_template;
    // The default case list adds LVS_SINGLESEL to kList and is only 20 units high, while the case
    // list below it takes multiple selection. The switch key group starts at y 58, right under the
    // naming frame, and is 40 high because it encloses three groups of its own: they run from 64
    // to 96, inside its end at 98. Keep the order of the items when adding one, as it is also the
    // Tab order.
    static const AFX_DLGITEM items[] = {
        RcGroupBox(u"", IDC_MUX_NAME_FRAME, 0, 0, 454, 58),
        RcGroupBox(u"Visibility", IDC_MUX_VISIBILITY_GROUP, 4, 62, 60, 32),
        RcAutoCheckBox(u"Visible", IDC_MUX_VISIBLE, 9, 74, 50, 10),
        RcGroupBox(u"BytePosition (Data)", IDC_MUX_BYTEPOS_GROUP, 68, 62, 80, 32),
        RcEditText(IDC_MUX_BYTEPOS, 73, 74, 70, 12, kEdit),
        RcGroupBox(u"Switch Key", IDC_MUX_SWITCHKEY_GROUP, 152, 58, 298, 40),
        RcGroupBox(u"DataObject", IDC_MUX_SK_DOP_GROUP, 156, 64, 140, 32),
        RcEditText(IDC_MUX_SK_DOP, 161, 76, 130, 12, kRefEdit),
        RcGroupBox(u"Byte Position", IDC_MUX_SK_BYTEPOS_GROUP, 300, 64, 72, 32),
        RcEditText(IDC_MUX_SK_BYTEPOS, 305, 76, 62, 12, kEdit),
        RcGroupBox(u"Bit Position", IDC_MUX_SK_BITPOS_GROUP, 376, 64, 70, 32),
        RcEditText(IDC_MUX_SK_BITPOS, 381, 76, 60, 12, kEdit),
        RcGroupBox(u"Default Case", IDC_MUX_DEFAULT_GROUP, 4, 100, 446, 34),
        RcControl(u"", IDC_MUX_DEFAULT_CASE, u"SysListView32", kList | LVS_SINGLESEL, 9, 110, 436, 20),
        RcGroupBox(u"Cases", IDC_MUX_CASES_GROUP, 4, 136, 446, 66),
        RcControl(u"", IDC_MUX_CASES, u"SysListView32", kList, 9, 146, 436, 52),
    };
    AfxRegisterDialogTemplate({IDD_MUX, u"", 0, 0, 454, 206, DS_SETFONT | DS_CONTROL | WS_CHILD, WS_EX_CONTROLPARENT,
                               u"MS Sans Serif", 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
}
