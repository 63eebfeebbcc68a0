// The template of the A-block page.
#include <iterator>

#include "dialogs/admin/resources/resource.h"
#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

void linkElementPageResources() {}

namespace {
// DS_CONTROL, together with WS_EX_CONTROLPARENT on the template, lets the Tab key pass from the
// host into the page's controls.
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
// LVS_OWNERDRAWFIXED leaves painting the rows to code that answers WM_DRAWITEM; the list view does
// not draw them itself.
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr LPCTSTR kFont = u"MS Sans Serif";
}  // namespace

AFX_RESOURCES(admin_element_page_resources) {
  // The combo's height of 100 includes its dropped-down list, so it may overlap the Files group in
  // the template.
  static const AFX_DLGITEM aBlockItems[] = {
      RcLText(u"", IDC_ABLOCK_NAME_FRAME, 0, 0, 500, 94),
      RcGroupBox(u"UPD", IDC_ABLOCK_UPD_GROUP, 8, 100, 150, 34),
      RcComboBox(IDC_ABLOCK_UPD, 16, 114, 134, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
      RcGroupBox(u"Category", IDC_ABLOCK_CATEGORY_GROUP, 166, 100, 326, 34),
      RcEditText(IDC_ABLOCK_CATEGORY, 174, 114, 310, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
      RcGroupBox(u"Files", IDC_ABLOCK_FILES_GROUP, 8, 140, 484, 126),
      RcControl(u"", IDC_ABLOCK_FILES, u"SysListView32", kList, 16, 154, 468, 102),
  };
  AfxRegisterDialogTemplate({IDD_ABLOCK, u"", 0, 0, 500, 274, kPage, WS_EX_CONTROLPARENT, kFont, 8, aBlockItems,
                             static_cast<int>(std::size(aBlockItems))});
}
