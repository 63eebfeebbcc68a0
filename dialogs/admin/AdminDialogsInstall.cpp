/*
 * Puts the three modal documentation editors into the shared editor services and registers two
 * element pages under their class names, so code below this layer can open them without knowing
 * the dialog classes.
 */
#include "dialogs/admin/AdminDialogsInstall.h"

#include "dialogs/admin/ABlockDialog.h"
#include "dialogs/admin/CompanyDocInfoSDGsDlg.h"
#include "dialogs/admin/EditListRolesDlg.h"
#include "dialogs/admin/XHtmlDescDlg.h"
#include "editors/EditorServices.h"
#include "panels/AudienceDialog.h"

void installAdminDialogs() {
  EditorServices& services = editorServices();
  services.editDescription = editDescriptionModal;
  services.editRolesList = editRolesListModal;
  services.editCompanyDocInfoSdgs = editCompanyDocInfoSdgsModal;
  registerElementPage<CABlockDialog>("CABlockDialog");
  registerElementPage<CAdditionalAudienceDialog>("CAdditionalAudienceDialog");
}
