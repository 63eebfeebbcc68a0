// Resource ids of the documentation dialogs.
#pragma once

constexpr unsigned IDD_ATOM_DOCU = 130;
constexpr int IDC_ATOM_TABS = 1003, IDC_ATOM_NO_PROPERTIES = 2079, IDC_ATOM_SDG_FRAME = 1660,
              IDC_ATOM_ADMIN_FRAME = 1661, IDC_ATOM_COMPANY_FRAME = 1662, IDC_ATOM_PROJECT_FRAME = 1667;
// The Pin button (its command).
constexpr int IDC_ATOM_PIN = 32859;

// Referenced by the window so that the template is linked.
void linkAdminDialogResources();

// The SDG page (2048) with its content panels for an SDG (2948) and an SD (2050).
constexpr unsigned IDD_SDG_PAGE = 2048, IDD_SDG_CONTENT = 2948, IDD_SD_PANEL = 2050;
constexpr int IDC_SDG_TREE = 1451, IDC_SDG_SPIN = 1965, IDC_SDG_FRAME = 1962, IDC_SD_FRAME = 1964,
              IDC_SDG_ORIGIN = 2993, IDC_SDG_CAPTION_FRAME = 1549, IDC_SI_GROUP = 1625, IDC_SI_EDIT = 1381,
              IDC_CONTENT_GROUP = 1620, IDC_CONTENT_EDIT = 1379, IDC_TI_GROUP = 1615, IDC_TI_EDIT = 1610;
