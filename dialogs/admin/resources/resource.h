// Resource ids of the documentation dialogs.
#pragma once

constexpr unsigned IDD_ATOM_DOCU = 130;
constexpr int IDC_ATOM_TABS = 1003, IDC_ATOM_NO_PROPERTIES = 2079, IDC_ATOM_SDG_FRAME = 1660,
              IDC_ATOM_ADMIN_FRAME = 1661, IDC_ATOM_COMPANY_FRAME = 1662, IDC_ATOM_PROJECT_FRAME = 1667;
// The toolbar's commands: Pin, Help, New, Delete.
constexpr int IDC_ATOM_PIN = 32859, IDC_ATOM_HELP = 32860, IDC_ATOM_NEW = 32861, IDC_ATOM_DELETE = 32862;
// The toolbar (its four buttons) and its button bitmap: Pin, Pin pinned, Help, New, Delete, 16 x 15 each.
constexpr unsigned IDB_ATOM_TOOLBAR = 131;

// Referenced by the window so that the template is linked.
void linkAdminDialogResources();

// The SDG page (2048) with its content panels for an SDG (2948) and an SD (2050).
constexpr unsigned IDD_SDG_PAGE = 2048, IDD_SDG_CONTENT = 2948, IDD_SD_PANEL = 2050;
constexpr int IDC_SDG_TREE = 1451, IDC_SDG_SPIN = 1965, IDC_SDG_FRAME = 1962, IDC_SD_FRAME = 1964,
              IDC_SDG_ORIGIN = 2993, IDC_SDG_CAPTION_FRAME = 1549, IDC_SI_GROUP = 1625, IDC_SI_EDIT = 1381,
              IDC_CONTENT_GROUP = 1620, IDC_CONTENT_EDIT = 1379, IDC_TI_GROUP = 1615, IDC_TI_EDIT = 1610;

// The XHTML description dialog.
constexpr unsigned IDD_XHTML_DESC = 348;
constexpr int IDC_XHTML_GROUP = 2148, IDC_XHTML_PLACE = 2146, IDC_XHTML_TI_LABEL = 2162, IDC_XHTML_TI = 2194;

// The role list editor.
constexpr unsigned IDD_EDIT_ROLES = 103;
constexpr int IDC_ROLES_LIST = 2094, IDC_ROLE_EDIT = 1422, IDC_ROLE_NEW = 2097, IDC_ROLE_DELETE = 2100;

// The SDG dialog of a company doc info.
constexpr unsigned IDD_DOC_INFO_SDGS = 2085;
constexpr int IDC_DOC_INFO_SDG_FRAME = 2101, IDC_DOC_INFO_SDG_NEW = 1959, IDC_DOC_INFO_SDG_DELETE = 3;

// The admin data page.
constexpr unsigned IDD_ADMIN_DATA = 1963;
constexpr int IDC_LANGUAGE_GROUP = 1727, IDC_LANGUAGE_EDIT = 1414, IDC_DOC_INFO_GROUP = 1855, IDC_DOC_INFO_LIST = 1858,
              IDC_DOC_REVISION_GROUP = 1862, IDC_DOC_REVISION_LIST = 1867, IDC_MODIFICATION_GROUP = 1871,
              IDC_MODIFICATION_LIST = 1875, IDC_REVISION_INFO_GROUP = 1878, IDC_REVISION_INFO_LIST = 1881;

// The company data page.
constexpr unsigned IDD_COMPANY_DATA = 2032;
constexpr int IDC_COMPANY_GROUP = 1905, IDC_COMPANY_LIST = 1060, IDC_TEAM_MEMBER_GROUP = 1904, IDC_TEAM_MEMBER_LIST = 1058,
              IDC_RELATED_DOC_GROUP = 1909, IDC_RELATED_DOC_LIST = 1062;

// The A-block page.
constexpr unsigned IDD_ABLOCK = 2058;
constexpr int IDC_ABLOCK_NAME_FRAME = 1549, IDC_ABLOCK_UPD_GROUP = 1720, IDC_ABLOCK_UPD = 1982,
              IDC_ABLOCK_CATEGORY_GROUP = 1404, IDC_ABLOCK_CATEGORY = 1017, IDC_ABLOCK_FILES_GROUP = 1980,
              IDC_ABLOCK_FILES = 1984;

// Referenced by the A-block page so that its template is linked.
void linkElementPageResources();
