/*
 * Registers a dialog template with a single frame control and creates the test popup from it,
 * ready to host a panel in that frame.
 */
#include "tests/dialogs/admin/admin_fixture.h"

#include "platform/mfc/afxres.h"

namespace admintest {
namespace {

constexpr UINT IDD_PAGE_HOST = 9440, IDC_PAGE_FRAME = 9441;

AFX_RESOURCES(admin_page_host_resources) {
  static const AFX_DLGITEM items[] = {RcLText(u"", IDC_PAGE_FRAME, 0, 0, 400, 240)};
  AfxRegisterDialogTemplate({IDD_PAGE_HOST, u"Admin", 0, 0, 400, 240, DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME,
                             0, nullptr, 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
}

}  // namespace

bool CPageHost::create(DbManager& manager) {
  if (!Create(IDD_PAGE_HOST, nullptr)) return false;
  setDbManager(&manager);
  // Attaches to the control's existing window, so this must follow a successful Create.
  return frame.SubclassDlgItem(IDC_PAGE_FRAME, this) != FALSE;
}

}  // namespace admintest
