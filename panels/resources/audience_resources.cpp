// The templates of the audience panel and the additional audience page.
#include "panels/resources/audience_resource.h"

#include <iterator>

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// The body is empty because the reference alone counts: a linker takes an object file from a
// static library only when one of its symbols is needed.
void linkAudienceResources() {}

namespace {
// Without WS_VISIBLE the pages start hidden until their creator shows them.
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr LPCTSTR kFont = u"MS Sans Serif";

// The boxes are 10 high and placed 12 apart, so the fifth ends at 59 + 10 = 69, inside the group's
// 82.
AFX_DLGITEM check(const char16_t* text, int id, short x, short y) { return RcAutoCheckBox(text, id, x, y, 90, 10); }
}  // namespace

AFX_RESOURCES(audience_resources) {
  static const AFX_DLGITEM audienceItems[] = {
      RcGroupBox(u"Audience", IDC_AUDIENCE_GROUP, 0, 0, 100, 82),
      check(u"IsSupplier", IDC_AUDIENCE_SUPPLIER, 8, 11),
      check(u"IsDevelopement", IDC_AUDIENCE_DEVELOPMENT, 8, 23),
      check(u"IsManufacturing", IDC_AUDIENCE_MANUFACTURING, 8, 35),
      check(u"IsAftersales", IDC_AUDIENCE_AFTERSALES, 8, 47),
      check(u"IsAftermarket", IDC_AUDIENCE_AFTERMARKET, 8, 59),
      RcComboBox(IDC_AUDIENCE_KIND, 0, 88, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
      RcControl(u"", IDC_ADDITIONAL_AUDIENCES, u"SysListView32", kList, 106, 4, 270, 100),
  };
  // The list ends at 376 by 104 within 380 by 108. The combo box's 60 includes its dropped list,
  // so it may exceed the page.
  AfxRegisterDialogTemplate({IDD_AUDIENCE, u"", 0, 0, 380, 108, kPage, WS_EX_CONTROLPARENT, kFont, 8, audienceItems,
                             static_cast<int>(std::size(audienceItems))});

  static const AFX_DLGITEM additionalItems[] = {RcLText(u"", IDC_ADDITIONAL_AUDIENCE_NAME_FRAME, 0, 0, 500, 94)};
  AfxRegisterDialogTemplate({IDD_ADDITIONAL_AUDIENCE, u"", 0, 0, 500, 274, kPage, WS_EX_CONTROLPARENT, kFont, 8,
                             additionalItems, static_cast<int>(std::size(additionalItems))});
}
