// The template of the interpretation-test window.
#include <iterator>

#include "dialogs/services/resources/resource.h"
#include "platform/mfc/afxres.h"

namespace {
// With CBS_DROPDOWN the user can type a value as well as pick one; CBS_SORT orders the entries by
// text, whatever order they are added in.
constexpr DWORD kList = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
// A combo box's 100 is its height with the list open. The labels share the id -1, the usual one
// for static text no code addresses.
constexpr AFX_DLGITEM kItems[] = {
    RcLText(u"Request:", -1, 7, 9, 36, 8),
    RcComboBox(IDC_TEST_REQUEST, 45, 7, 300, 100, kList),
    RcLText(u"Response:", -1, 7, 27, 36, 8),
    RcComboBox(IDC_TEST_RESPONSE, 45, 25, 300, 100, kList),
    RcAutoCheckBox(u"Clean output area before interpretation ", IDC_TEST_CLEAN_OUTPUT, 45, 46, 200, 10),
    RcDefPushButton(u"&Interpret", IDC_TEST_INTERPRET, 352, 7, 55, 14),
    RcPushButton(u"&Close", IDCLOSE, 352, 25, 55, 14),
};
}  // namespace

void linkServiceDialogResources() {}

AFX_RESOURCES(service_dialogs) {
  // kItems has static storage, so the pointer in the template stays valid after this call.
  AfxRegisterDialogTemplate({IDD_SELECT_TEST_PDU, u"Interpretation Test", 0, 0, 414, 66,
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, WS_EX_TOOLWINDOW, u"MS Sans Serif", 8, kItems,
                             static_cast<int>(std::size(kItems))});
}
