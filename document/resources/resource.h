// Resource ids of the database document and its dialogs.
#pragma once

// Commands.
constexpr unsigned ID_FILE_SAVE_AS_DATABASE = 32836;
// The command ids in this header lie between 0x8000 and 0xDFFF, the range MFC leaves to
// application commands.
constexpr unsigned ID_DATABASE_PASSWORD = 33251;
constexpr unsigned ID_COMPARE_DATABASE = 33566;
// Import, export and checks.
constexpr unsigned ID_DOC_IMPORT_ASAM = 32777, ID_DOC_IMPORT_PDX = 33227, ID_DOC_ADD_PROTOCOL_TEMPLATE = 33553,
                   ID_DOC_EXPORT_AS_ODX = 32826, ID_DOC_EXPORT_ASAM = 32778, ID_DOC_EXPORT_LAYER = 33469,
                   ID_DOC_EXPORT_BY_AUDIENCE = 33577, ID_DOC_EXPORT_AS_PDX = 33228, ID_DOC_CHECK_CURRENT_DATA = 32830,
                   ID_DOC_CHECK_CATEGORY = 33489, ID_DOC_CHECK_LAYER = 32831, ID_DOC_CHECK_DATABASE = 32827,
                   ID_DOC_CHECK_UNUSED = 32847, ID_DOC_DISPLAY_REFERENCES = 32845, ID_DOC_CHECK_INTERPRETATION = 32828,
                   ID_DOC_CREATE_MISSING_XML_IDS = 33579, ID_DOC_RUNTIME_DATABASE = 33522, ID_DOC_RTF_REPORT = 32835;

// The migration dialog.
constexpr unsigned IDD_DATABASE_MIGRATION = 486;
constexpr unsigned IDC_MIGRATION_BACKUP = 2987;
constexpr unsigned IDC_MIGRATION_TEXT = 2988;
constexpr unsigned IDC_MIGRATION_ICON = 2989;

// The database properties dialog.
constexpr unsigned IDD_DB_PROPERTIES = 318;
constexpr unsigned IDC_UPDATE_DATABASE = 1725;
constexpr unsigned IDC_OPEN_READ_ONLY = 1728;
constexpr unsigned IDC_PROP_BACKUP = 1102;
constexpr unsigned IDC_PROP_BACKUP_NAME = 1473;
constexpr unsigned IDC_PROP_MESSAGE = 2130;
// From here on, each line of this dialog pairs a label id with its counterpart. The numbers follow
// no common offset (2132 goes with 1437, 2135 with 1413), so neither can be computed from the
// other.
constexpr unsigned IDC_PROP_FILE_LABEL = 2132, IDC_PROP_FILE = 1437;
constexpr unsigned IDC_PROP_LOADED_LABEL = 2135, IDC_PROP_LOADED = 1413;
constexpr unsigned IDC_PROP_EDITOR_LABEL = 2137, IDC_PROP_EDITOR = 1431;
constexpr unsigned IDC_PROP_SIZE_LABEL = 2139, IDC_PROP_SIZE = 1444;
constexpr unsigned IDC_PROP_DATE_LABEL = 2141, IDC_PROP_DATE = 1461;
constexpr unsigned IDC_PROP_TIME_LABEL = 2143, IDC_PROP_TIME = 1450;
// Unlike the other control ids here, these two lie among the command ids; a new command numbered
// between 33489 and 33522 has to skip them to stay unique.
constexpr unsigned IDC_PROP_CUSTOMER_LABEL = 33503, IDC_PROP_CUSTOMER = 33502;

// Referenced by the dialogs so that their tables are linked.
void linkDocumentResources();

// The new-database dialog.
constexpr unsigned IDD_NEW_DATABASE = 481;
constexpr unsigned IDC_NEW_DATABASE_LABEL = 2985;
// The template and the SubclassDlgItem call in CNewDatabase must both use this id, or the edit
// field is not attached.
constexpr unsigned IDC_NEW_DATABASE_NAME = 2986;

// The protocol-template dialog.
constexpr unsigned IDD_SELECT_PROT_TEMPLATES = 424;
// Names the list in the template, in SubclassDlgItem and in the alignment rules, where it is also
// the anchor for both buttons.
constexpr unsigned IDC_PROT_TEMPLATE_LIST = 2977;
