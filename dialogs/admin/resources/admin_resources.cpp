// The template of the element-properties window.
#include <iterator>

#include "dialogs/admin/resources/resource.h"
#include "platform/mfc/afxres.h"

namespace {
constexpr DWORD kFrame = WS_CHILD | BS_GROUPBOX | WS_DISABLED;
constexpr AFX_DLGITEM kItems[] = {
    RcControl(u"Tab1", IDC_ATOM_TABS, u"SysTabControl32", WS_VISIBLE | WS_TABSTOP | TCS_HOTTRACK, 4, 3, 286, 16,
              WS_EX_TRANSPARENT),
    RcLText(u"No properties available", IDC_ATOM_NO_PROPERTIES, 45, 33, 78, 13, WS_VISIBLE | WS_GROUP),
    // The page frames start hidden.
    {u"BUTTON", IDC_ATOM_SDG_FRAME, u"", 19, 58, 81, 50, kFrame, WS_EX_TRANSPARENT},
    {u"BUTTON", IDC_ATOM_ADMIN_FRAME, u"", 148, 64, 83, 44, kFrame, WS_EX_TRANSPARENT},
    {u"BUTTON", IDC_ATOM_COMPANY_FRAME, u"", 45, 121, 97, 43, kFrame, WS_EX_TRANSPARENT},
    {u"BUTTON", IDC_ATOM_PROJECT_FRAME, u"", 169, 121, 83, 44, kFrame, WS_EX_TRANSPARENT},
};
}  // namespace

void linkAdminDialogResources() {}

AFX_RESOURCES(admin_dialogs) {
  AfxRegisterDialogTemplate({IDD_ATOM_DOCU, u"Element properties", 0, 0, 294, 183,
                             WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, WS_EX_TOOLWINDOW, u"MS Sans Serif", 8,
                             kItems, static_cast<int>(std::size(kItems))});
}
