// Resource ids of the documentation dialogs.
#pragma once

constexpr unsigned IDD_ATOM_DOCU = 130;
constexpr int IDC_ATOM_TABS = 1003, IDC_ATOM_NO_PROPERTIES = 2079, IDC_ATOM_SDG_FRAME = 1660,
              IDC_ATOM_ADMIN_FRAME = 1661, IDC_ATOM_COMPANY_FRAME = 1662, IDC_ATOM_PROJECT_FRAME = 1667;
// The Pin button (its command).
constexpr int IDC_ATOM_PIN = 32859;

// Referenced by the window so that the template is linked.
void linkAdminDialogResources();
