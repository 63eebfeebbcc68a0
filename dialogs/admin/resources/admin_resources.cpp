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
constexpr DWORD kChildPanel = WS_CHILD | DS_CONTROL | DS_SETFONT;
constexpr AFX_DLGITEM kSdgPage[] = {
    RcControl(u"Spin1", IDC_SDG_SPIN, u"msctls_updown32", WS_VISIBLE | UDS_ARROWKEYS, 2, 4, 10, 28),
    RcControl(u"Tree1", IDC_SDG_TREE, u"SysTreeView32",
              WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                  TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS,
              14, 4, 110, 150),
    {u"BUTTON", IDC_SDG_FRAME, u"", 128, 4, 160, 150, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
    {u"BUTTON", IDC_SD_FRAME, u"", 128, 4, 160, 150, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
};
constexpr AFX_DLGITEM kSdgContent[] = {
    RcLText(u"SdgCaption", IDC_SDG_ORIGIN, 4, 4, 150, 10, WS_VISIBLE),
    {u"BUTTON", IDC_SDG_CAPTION_FRAME, u"", 4, 16, 152, 94, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0},
    RcGroupBox(u"SI", IDC_SI_GROUP, 4, 114, 152, 30, WS_VISIBLE),
    RcEditText(IDC_SI_EDIT, 10, 126, 140, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
};
constexpr AFX_DLGITEM kSdPanel[] = {
    RcGroupBox(u"SI", IDC_SI_GROUP, 4, 4, 152, 30, WS_VISIBLE),
    RcEditText(IDC_SI_EDIT, 10, 16, 140, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcGroupBox(u"Content", IDC_CONTENT_GROUP, 4, 38, 152, 30, WS_VISIBLE),
    RcEditText(IDC_CONTENT_EDIT, 10, 50, 140, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcGroupBox(u"TI", IDC_TI_GROUP, 4, 72, 152, 30, WS_VISIBLE),
    RcEditText(IDC_TI_EDIT, 10, 84, 140, 12, WS_VISIBLE | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
};
}  // namespace

void linkAdminDialogResources() {}

AFX_RESOURCES(admin_dialogs) {
  AfxRegisterDialogTemplate({IDD_ATOM_DOCU, u"Element properties", 0, 0, 294, 183,
                             WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, WS_EX_TOOLWINDOW, u"MS Sans Serif", 8,
                             kItems, static_cast<int>(std::size(kItems))});
  AfxRegisterDialogTemplate({IDD_SDG_PAGE, u"", 0, 0, 292, 158, kChildPanel, 0, u"MS Sans Serif", 8, kSdgPage,
                             static_cast<int>(std::size(kSdgPage))});
  AfxRegisterDialogTemplate({IDD_SDG_CONTENT, u"", 0, 0, 160, 150, kChildPanel, 0, u"MS Sans Serif", 8, kSdgContent,
                             static_cast<int>(std::size(kSdgContent))});
  AfxRegisterDialogTemplate({IDD_SD_PANEL, u"", 0, 0, 160, 110, kChildPanel, 0, u"MS Sans Serif", 8, kSdPanel,
                             static_cast<int>(std::size(kSdPanel))});
}
