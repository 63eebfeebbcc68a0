// The shell's resources: strings, toolbars, menus, accelerators, the start page's dialog and
// the icons (app/resources/icons, compiled in as Qt resources).
#include <QtCore/QtGlobal>
#include <iterator>
#include <string>
#include <vector>

#include "app/resources/resource.h"
#include "platform/mfc/afxbars.h"
#include "platform/mfc/afxres.h"

namespace kelmot::res {

namespace {

// A toolbar is a plain list of command ids, shown in the order of the list. Each id in the six
// lists has an entry in kIcons for its picture and one in kPrompts for its texts; a new button
// needs both, because nothing here checks that they exist.
const UINT kStandard[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE_DB, ID_EXPORT_RTF, ID_DB_OVERVIEW, ID_DB_PASSWORD,
                          ID_EDIT_CUT_, ID_EDIT_COPY_, ID_EDIT_PASTE_, ID_EDIT_UNDO_, ID_EDIT_REDO_, ID_HELP_KELMOT};
// The four commands are also in the Edit menu and have keys in kAccelerators, all tied together by
// the id alone.
const UINT kEdit[] = {ID_NEW_DATA, ID_OVERWRITE_DATA, ID_DELETE_DATA, ID_TOGGLE_ELIMINATION};
// The last two, which pick the two sides of a comparison, are not in the frame and document menus
// below, so removing these buttons takes away more than a shortcut to a menu entry.
const UINT kView[] = {ID_EDIT_FIND_, ID_GO_TO, ID_GO_TO_ORIGIN, ID_GO_BACK, ID_GO_FORWARD, ID_SHOW_ELEMENT_PROPERTIES,
                      ID_HIDE_INHERITED, ID_HIDE_DLCS, ID_SWITCH_VIEW, ID_CLEAN_OUTPUT, ID_SELECT_LEFT_COMPARE,
                      ID_COMPARE_TO_SELECTED};
// Each of these commands also stands in the Insert menu under the same id. The menu has further
// entries, written as plain numbers, that have no button here.
const UINT kWizard[] = {ID_NEW_PDX_WIZARD, ID_INSERT_VEHICLE_INFO, ID_INSERT_BASE_VARIANT, ID_INSERT_ECU_VARIANT,
                        ID_COPY_ECU_VARIANT, ID_NEW_SERVICE, ID_COPY_SERVICE_REQUEST, ID_NEW_JOB, ID_NEW_REQUEST,
                        ID_NEW_RESPONSE, ID_NEW_DOP, ID_NEW_ERROR_MEMORY, ID_NEW_UNIT, ID_NEW_DOP_IDENTICAL,
                        ID_NEW_DOP_LINEAR, ID_NEW_DOP_TEXTTABLE, ID_NEW_DOP_STRUCTURE};
// A selection from the Check menu, which offers more checks than these three.
const UINT kCheck[] = {ID_CHECK_DATABASE, ID_CHECK_CURRENT_DATA, ID_CHECK_UNUSED};
// The first two repeat entries of the Extras menu; the comparison of databases stands in the File
// menu of the document menus instead.
const UINT kExtras[] = {ID_CUSTOMIZE_CHECKER, ID_RUN_SCRIPT, ID_COMPARE_DATABASE};

// Takes the count from the list itself, so a button added to a list needs no second change. It
// works with real arrays only: std::size() does not accept a pointer. The title is used later as
// the string registered under the toolbar's id.
#define KELMOT_TB(id, title, list) {id, title, list, static_cast<int>(std::size(list))}
// The length comes from the header, not from the entries. With too many entries the build fails,
// but with too few the rest is filled with zeros and the registration loop would pass on a null
// title and list. Change kToolbarCount together with this table.
const ToolbarSpec kToolbars[kToolbarCount] = {
    KELMOT_TB(IDR_TB_STANDARD, u"Standard", kStandard), KELMOT_TB(IDR_TB_EDIT, u"Edit", kEdit),
    KELMOT_TB(IDR_TB_VIEW, u"View", kView),             KELMOT_TB(IDR_TB_WIZARD, u"Wizard", kWizard),
    KELMOT_TB(IDR_TB_CHECK, u"Check", kCheck),          KELMOT_TB(IDR_TB_EXTRAS, u"Extras", kExtras),
};
#undef KELMOT_TB

// Prompt and tool tip of every button and menu command ("prompt\ntip").
struct Prompt {
  // The command id doubles as the string id, so these numbers share one number range with the
  // other strings registered below, such as the titles and the status bar texts.
  UINT id;
  // The part before the line break is the long text for the status bar, the part after it the
  // short tool tip. An entry without a line break, such as the one of ID_IMPORT_ODX, has no tip of
  // its own. The text is a literal and so lives as long as the program.
  LPCTSTR text;
};
// A command that is missing here still works, but has no help text. The entries written as plain
// numbers must carry the same number as the menu or key that sends the command: 33301, for
// example, is also "Copy Service only..." in the Insert menu.
const Prompt kPrompts[] = {
    {ID_FILE_NEW, u"Create a new database\nNew database"},
    {ID_FILE_OPEN, u"Open an existing database\nOpen database"},
    {ID_FILE_BROWSE, u"Open a database read-only\nOpen (read only)"},
    {ID_FILE_CLOSE, u"Close the active database\nClose"},
    {ID_FILE_SAVE_DB, u"Save the active database\nSave database"},
    {ID_FILE_SAVE_AS_DB, u"Save the active database under a new name\nSave as"},
    {ID_EXPORT_RTF, u"Write a report of the database as RTF\nExport RTF"},
    {ID_DB_OVERVIEW, u"Display database overview\nDatabase overview"},
    {ID_DB_PROPERTIES, u"Show the properties of the database\nDatabase properties"},
    {ID_DB_PASSWORD, u"Change the password of the database\nChange database password"},
    {ID_EDIT_CUT_, u"Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_COPY_, u"Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_PASTE_, u"Insert Clipboard contents\nPaste"},
    {ID_EDIT_UNDO_, u"Undo the last action\nUndo"},
    {ID_EDIT_REDO_, u"Redo the previously undone action\nRedo"},
    {ID_HELP_KELMOT, u"Show the help of JQV Kelmot\nHelp"},
    {ID_NEW_DATA, u"Create a new Data\nCreate new Data"},
    {ID_OVERWRITE_DATA, u"Overwrite the selected Data\nOverwrite data"},
    {ID_DELETE_DATA, u"Delete the selected Data\nDelete data"},
    {ID_TOGGLE_ELIMINATION, u"Toggles the elimination of the current selected Data\nToggle elimination"},
    {ID_EDIT_FIND_, u"Find the specified text\nFind"},
    {ID_GO_TO, u"Go to referenced item\nGo to"},
    {ID_GO_TO_ORIGIN, u"Go to origin referenced item\nGo to origin"},
    {ID_GO_BACK, u"Go Back\nBack"},
    {ID_GO_FORWARD, u"Go Forward\nForward"},
    {ID_SHOW_ELEMENT_PROPERTIES, u"Show the properties of the current element\nElement properties"},
    {ID_HIDE_INHERITED, u"Hide inherited data\nHide inherited data"},
    {ID_HIDE_DLCS, u"Hide the Diaglayer Containers in the view\nHide Diag Layer Containers"},
    {ID_SWITCH_VIEW, u"Switch between Views\nSwitch view"},
    {ID_OTHER_ECU, u"Switch to another ECU\nOther ECU"},
    {ID_CLEAN_OUTPUT, u"Clean the output area\nClean output area"},
    {ID_SELECT_LEFT_COMPARE, u"Select left side to compare\nSelect left side to compare"},
    {ID_COMPARE_TO_SELECTED, u"Select object to compare to\nSelect object to compare to"},
    {ID_NEW_PDX_WIZARD, u"Create a new PDX catalog using PDX Wizard\nNew PDX with Wizard"},
    {ID_INSERT_VEHICLE_INFO, u"Insert a new Vehicle Information Spect\nInsert a new Vehicle Information Spec"},
    {ID_INSERT_BASE_VARIANT, u"Insert a new ECU Base Variant\nInsert ECU Base Variant"},
    {ID_INSERT_ECU_VARIANT, u"Insert a new ECU Variant\nInsert ECU Variant"},
    {ID_COPY_ECU_VARIANT, u"Create a new ECU Variant from an existing ECU Variant\nCreate ECU Variant from existing one"},
    {ID_NEW_SERVICE, u"Create a new Service\nNew Service"},
    {ID_COPY_SERVICE_REQUEST, u"Create a copy of the current Service and Request\nCopy Service and Request"},
    {ID_NEW_JOB, u"Start Job Wizard\nNew Job"},
    {ID_NEW_REQUEST, u"Create a new Request Message\nNew Request "},
    {ID_NEW_RESPONSE, u"Create a new Response Message\nNew Response"},
    {ID_NEW_DOP, u"Create a new DOP\nNew DOP "},
    {ID_NEW_ERROR_MEMORY, u"Start ErrorMemory Wizard\nNew Error Memory"},
    {ID_NEW_UNIT, u"Create a new Unit\nNew Unit "},
    {ID_NEW_DOP_IDENTICAL, u"Create a new DOP Identical\nNew DOP Identical"},
    {ID_NEW_DOP_LINEAR, u"Create a new DOP Linear\nNew DOP Linear"},
    {ID_NEW_DOP_TEXTTABLE, u"Create a new DOP Texttable\nNew DOP Texttable"},
    {ID_NEW_DOP_STRUCTURE, u"Create a new DOP Structure\nNew DOP Structure"},
    {ID_CHECK_DATABASE, u"Check the database consistency and show result in the output area\nCheck database"},
    {ID_CHECK_CURRENT_DATA, u"Check the current Data and show result in the output area\nCheck current data"},
    {ID_CHECK_UNUSED, u"Check for unused data and show result in the output area\nCheck for unused data"},
    {ID_CHECK_CURRENT_LAYER, u"Check the current Diagnostic Layer and show result in the output area"},
    {ID_USAGE_INFO, u"Display references of the selected data in the output area"},
    {ID_CHECK_INTERPRETATION, u"Check the interpretation of a communication service"},
    {ID_IMPORT_ODX, u"Import of ASAM-MCD-2D file"},
    {ID_IMPORT_PDX, u"Import of a PDX package file"},
    {ID_IMPORT_PROTOCOL_TEMPLATE, u"Add a protocol template to the database"},
    {ID_EXPORT_DB_ODX, u"Export complete database to ASAM MCD-2D ODX files"},
    {ID_EXPORT_CATEGORY_ODX, u"Export current location to ASAM-MCD-D2 file"},
    {ID_EXPORT_LAYER_ODX, u"Export current layer to ASAM-MCD-D2 file"},
    {ID_EXPORT_BY_AUDIENCE, u"Export complete database to ASAM MCD-2D ODX files filtered by audiences"},
    {ID_EXPORT_PDX, u"Export database in the selected PDX package file"},
    {ID_EXPORT_WHOLE_PDX, u"Create a PDX containing all database data\nCreate a PDX"},
    {ID_CUSTOMIZE_CHECKER, u"Customize the severities of the checker rules\nCustomize checker"},
    {ID_RUN_SCRIPT, u"Run a macro\nRun script"},
    {ID_COMPARE_DATABASE, u"Compare the database with another one\nCompare database"},
    {ID_OPTIONS, u"Change the options of JQV Kelmot\nOptions"},
    {ID_VIEW_OUTPUT, u"Show output area\nOutput area"},
    {ID_VIEW_DESCRIPTION, u"Show Description area\nDescription area"},
    {ID_APP_ABOUT, u"Show the program's version\nAbout"},
    {ID_APP_EXIT, u"Quit JQV Kelmot\nExit"},
    // The Expert-View frame's commands.
    {32779, u"Create a new Diagnostic Layer\nNew Layer"},
    {32780, u"Remove currently selected Diagnostic Layer\nDelete Layer"},
    {32781, u"Edit currently selected Diagnostic Layer\nEdit Layer"},
    {32786, u"New\nNew"},
    {32787, u"Delete\nDelete"},
    {32790, u"Changes the focus to the Category Navigator\nActivate Category Navigator"},
    {32791, u"Changes the focus to the Data Navigator\nActivate Data Navigator"},
    {32792, u"Changes the focus to the current Data's Properties Window\nActivate Properties Window"},
    {32833, u"Adapts a communication Service\nAdapt Service"},
    {33212, u"Create a new VehicleInfo Specification\nNew VehicleInfo Specification"},
    {33213, u"Edit currently selected VehicleInfo Specification"},
    {33214, u"Remove currently selected VehicleInfo Specification"},
    {33215, u"Create a new Flash Specification\nNew Flash Specification"},
    {33216, u"Edit currently selected Flash Specification"},
    {33217, u"Remove currently selected Flash Specification"},
    {33221, u"Create a new Diagnostic Layer Container\nNew Diagnostic Layer Container"},
    {33222, u"Edit currently selected Diagnostic Layer Container"},
    {33223, u"Remove currently selected Diagnostic Layer Container"},
    {33224, u"Create a new PDX catalog\nNew PDX"},
    {33225, u"Changes the PDX catalog name of the container in the index.xml"},
    {33226, u"Remove currently selected PDX"},
    {33230, u"Create a new Multiple ECU Job Specification\nNew Multiple ECU Job Specification"},
    {33231, u"Edit currently selected Multiple ECU Job Specification"},
    {33232, u"Remove currently selected Multiple ECU Job Specification"},
    {33233, u"Create a new Comparam Specification\nNew Comparam Specification"},
    {33241, u"Create a new Shared Data"},
    {33242, u"Create a new Protocol"},
    {33244, u"Create a new Base Variant"},
    {33245, u"Create a new Ecu Variant"},
    {33246, u"Create a new Functional Group"},
    {33301, u"Create a copy of the current Service\nCopy Service"},
    {33461, u"Create a copy of selected Request Message\nCopy Request "},
    {33463, u"Create a copy of selected Response Message\nCopy Response"},
    {33465, u"Create a copy of selected DOP\nCopy DOP"},
    {33467, u"Create a copy of selected Unit\nCopy Unit"},
    // The edit lists' CSV commands.
    {33536, u"Exports selection to a CSV file"},
    {33537, u"Imports from a CSV file"},
    {33479, u"Changes the focus to the output area\nActivate output area"},
    {33495, u"Edit currently selected PDX with the help of the wizard"},
    {33510, u"Create a new Comparam Subset\nNew Comparam Subset"},
    {33512, u"Insert Clipboard contents along with referenced objects\nPaste all"},
    {33515, u"Create a new Ecu Configuration\nEcu Configuration"},
    {33520, u"Edit currently selected Ecu Configuration\nEdit Ecu Configuration"},
    {33521, u"Remove currently selected Ecu Configuration\nDelete Ecu Configuration"},
    {33523, u"Create a new Function Dictionary \nFunction Dictionary"},
    {33524, u"Edit currently selected  Function Dictionary\nEdit Function Dictionary"},
};

// The icon file of each button.
struct Icon {
  // Not only a command: the last entries of the table use the ids of the main window's icon and of
  // the start page's buttons.
  UINT id;
  // The bare name without folder and extension. The registration adds both, so "new_db" becomes
  // ":/kelmot/icons/new_db.png"; the picture has to be listed in the Qt resources under that path.
  const char* file;
};
// The order has no meaning, since each icon is registered under its own id. The number of entries
// sets the space reserved for the paths during registration.
const Icon kIcons[] = {
    {ID_FILE_NEW, "new_db"}, {ID_FILE_OPEN, "open_db"}, {ID_FILE_SAVE_DB, "save_db"}, {ID_EXPORT_RTF, "export_rtf"},
    {ID_DB_OVERVIEW, "db_overview"}, {ID_DB_PASSWORD, "db_password"}, {ID_EDIT_CUT_, "cut"}, {ID_EDIT_COPY_, "copy"},
    {ID_EDIT_PASTE_, "paste"}, {ID_EDIT_UNDO_, "undo"}, {ID_EDIT_REDO_, "redo"}, {ID_HELP_KELMOT, "help"},
    {ID_NEW_DATA, "new_data"}, {ID_OVERWRITE_DATA, "overwrite_data"}, {ID_DELETE_DATA, "delete_data"},
    {ID_TOGGLE_ELIMINATION, "toggle_elimination"}, {ID_EDIT_FIND_, "find"}, {ID_GO_TO, "go_to"},
    {ID_GO_TO_ORIGIN, "go_origin"}, {ID_GO_BACK, "back"}, {ID_GO_FORWARD, "forward"},
    {ID_SHOW_ELEMENT_PROPERTIES, "element_properties"}, {ID_HIDE_INHERITED, "hide_inherited"},
    {ID_HIDE_DLCS, "hide_dlcs"}, {ID_SWITCH_VIEW, "switch_view"}, {ID_CLEAN_OUTPUT, "clean_output"},
    {ID_SELECT_LEFT_COMPARE, "select_left"}, {ID_COMPARE_TO_SELECTED, "compare_to"},
    {ID_NEW_PDX_WIZARD, "wiz_new_pdx"}, {ID_INSERT_VEHICLE_INFO, "wiz_vehicle_info"},
    {ID_INSERT_BASE_VARIANT, "wiz_base_variant"}, {ID_INSERT_ECU_VARIANT, "wiz_ecu_variant"},
    {ID_COPY_ECU_VARIANT, "wiz_copy_variant"}, {ID_NEW_SERVICE, "wiz_service"},
    {ID_COPY_SERVICE_REQUEST, "wiz_copy_service"}, {ID_NEW_JOB, "wiz_job"}, {ID_NEW_REQUEST, "wiz_request"},
    {ID_NEW_RESPONSE, "wiz_response"}, {ID_NEW_DOP, "wiz_dop"}, {ID_NEW_ERROR_MEMORY, "wiz_error_memory"},
    {ID_NEW_UNIT, "wiz_unit"}, {ID_NEW_DOP_IDENTICAL, "wiz_dop_identical"}, {ID_NEW_DOP_LINEAR, "wiz_dop_linear"},
    {ID_NEW_DOP_TEXTTABLE, "wiz_dop_texttable"}, {ID_NEW_DOP_STRUCTURE, "wiz_dop_structure"},
    {ID_CHECK_DATABASE, "check_db"}, {ID_CHECK_CURRENT_DATA, "check_current"}, {ID_CHECK_UNUSED, "check_unused"},
    {ID_CUSTOMIZE_CHECKER, "customize_checker"}, {ID_RUN_SCRIPT, "run_script"}, {ID_COMPARE_DATABASE, "compare_db"},
    {IDI_MAINFRAME, "main"}, {IDI_SP_EMPTY, "sp_empty"}, {IDI_SP_TEMPLATE, "sp_template"},
    {IDI_SP_IMPORT, "sp_import"}, {IDI_SP_OPEN, "sp_open"}, {IDI_SP_RECENT, "sp_recent"},
    {IDI_SP_QUORVEX, "sp_quorvex"}, {IDI_SP_EXAMPLE, "sp_example"}, {IDI_SP_KELMOT201, "sp_kelmot201"},
};

// Menus. The File, Extras and Help pop-ups are the same in all three menus; the document
// menus add Edit, View, Import/Export, Check and Window.
#define FILE_POPUP_START \
  {0, MF_POPUP, 0, u"&File"}, {1, 0, ID_FILE_NEW, u"&New...\tCtrl+N"}, {1, 0, ID_FILE_OPEN, u"&Open...\tCtrl+O"}, \
      {1, 0, ID_FILE_BROWSE, u"Open (read only)..."}
// Starts with a separator, so it can follow directly on any last entry: the frame menu joins it to
// FILE_POPUP_START, the document menus put their own File commands between the two. "Recent File"
// holds the place where MFC puts the list of recent files. Like the other menu macros it ends
// without a comma, which the user of the macro has to write.
#define FILE_POPUP_END                                                                                  \
  {1, MF_SEPARATOR, 0, nullptr}, {1, 0, ID_FILE_MRU_FILE1, u"Recent File"}, {1, MF_SEPARATOR, 0, nullptr}, \
      {1, 0, ID_APP_EXIT, u"E&xit"}
// The first number of an entry is its depth. The entry with 0 ends the pop-up before it and opens
// a new one, and the entries with 1 belong to it until the next 0. Macros such as this one can
// therefore be strung together without any closing entry.
#define EXTRAS_POPUP                                                                                              \
  {0, MF_POPUP, 0, u"E&xtras"}, {1, 0, ID_CUSTOMIZE_CHECKER, u"Customize checker..."},                           \
      {1, 0, ID_RUN_SCRIPT, u"Run script..."}, {1, MF_SEPARATOR, 0, nullptr}, {1, 0, ID_OPTIONS, u"Options..."}
// The argument is the depth of the pop-up's title, and its entries lie one deeper: with 1, as both
// menus use it, the title is at 1 and the entries are at 2. Pass a plain number, since the
// argument is not put in brackets. The entries keep the order of kToolbars, but use command ids of
// their own and not the ids of the toolbars.
#define TOOLBARS_POPUP(level)                                                                                     \
  {level, MF_POPUP, 0, u"&Toolbars"}, {level + 1, 0, ID_VIEW_TB_STANDARD, u"Standard"},                         \
      {level + 1, 0, ID_VIEW_TB_EDIT, u"Edit"}, {level + 1, 0, ID_VIEW_TB_VIEW, u"View"},                        \
      {level + 1, 0, ID_VIEW_TB_WIZARD, u"Wizard"}, {level + 1, 0, ID_VIEW_TB_CHECK, u"Check"},                  \
      {level + 1, 0, ID_VIEW_TB_EXTRAS, u"Extras"}
// The text after the tab is only a label. The key itself works through kAccelerators, so a
// shortcut has to be changed in both places; F1 is the entry for ID_HELP_KELMOT there.
#define HELP_POPUP                                                                                                 \
  {0, MF_POPUP, 0, u"&Help"}, {1, 0, ID_HELP_KELMOT, u"JQV Kelmot help\tF1"}, {1, 0, ID_TUTORIAL, u"Tutorial"},     \
      {1, 0, ID_SUPPORT, u"Support"}, {1, MF_SEPARATOR, 0, nullptr}, {1, 0, ID_APP_ABOUT, u"&About JQV Kelmot"}

// The menu of the main frame, registered under IDR_MAINFRAME. It offers what makes sense without a
// document: no saving or closing, no editing, importing, exporting or checking. View is written
// out here because the document menus have a longer one; the toolbar entries inside it come from
// the shared macro.
const AFX_MENUITEM kFrameMenu[] = {
    FILE_POPUP_START,
    FILE_POPUP_END,
    {0, MF_POPUP, 0, u"&View"},
    TOOLBARS_POPUP(1),
    {1, 0, ID_VIEW_OUTPUT, u"Show output area\tAlt+I"},
    EXTRAS_POPUP,
    HELP_POPUP,
};

// Insert: the new containers and layers, the wizards and the PDX catalogs, in the order of the
// Data Navigator's own Insert menu.
#define INSERT_POPUP                                                                                               \
  {0, MF_POPUP, 0, u"&Insert"}, {1, MF_POPUP, 0, u"ODX category"}, {2, 0, 33233, u"&ComparamSpec..."},              \
      {2, 0, 33510, u"Comparam&Subset..."}, {2, 0, 33221, u"Dia&gnostic Layer Container..."},                      \
      {2, 0, 33212, u"&VehicleInfo Spec..."}, {2, 0, ID_INSERT_VEHICLE_INFO, u"VehicleInfo Spec with &Wizard..."}, \
      {2, 0, 33215, u"FlashS&pec..."}, {2, 0, 33230, u"&Multiple ECU JobSpec..."}, {2, 0, 33515, u"&EcuConfig..."}, \
      {2, 0, 33523, u"&FunctionDictionary..."}, {1, MF_POPUP, 0, u"Diagnostic Layer"},                             \
      {2, 0, 33242, u"Protocol..."}, {2, 0, 33246, u"Functional Group..."}, {2, 0, 33241, u"Shared Data..."},        \
      {2, 0, 33244, u"Base Variant..."}, {2, 0, ID_INSERT_BASE_VARIANT, u"ECU..."},                                 \
      {2, MF_POPUP, 0, u"ECU Variant"}, {3, 0, 33245, u"New ECU..."},                                               \
      {3, 0, ID_INSERT_ECU_VARIANT, u"ECU Variant..."}, {3, 0, ID_COPY_ECU_VARIANT, u"&Copy ECU Variant..."},        \
      {1, MF_POPUP, 0, u"Service"}, {2, 0, ID_NEW_SERVICE, u"Create empty Service..."},                             \
      {2, 0, 33301, u"Copy Service only..."}, {2, 0, ID_COPY_SERVICE_REQUEST, u"Copy Service and Request, keep the rest..."}, \
      {1, 0, ID_NEW_JOB, u"Job..."}, {1, MF_POPUP, 0, u"Request Message"},                                          \
      {2, 0, ID_NEW_REQUEST, u"Create new Request..."}, {2, 0, 33461, u"Copy a Request..."},                       \
      {1, MF_POPUP, 0, u"Response Message"}, {2, 0, ID_NEW_RESPONSE, u"Create a new Response..."},                 \
      {2, 0, 33463, u"Copy a Response..."}, {1, MF_POPUP, 0, u"DOP"}, {2, 0, ID_NEW_DOP, u"Create a new DOP..."},   \
      {2, 0, ID_NEW_DOP_IDENTICAL, u"Create a new DOP Identical..."},                                              \
      {2, 0, ID_NEW_DOP_LINEAR, u"Create a new DOP Linear..."},                                                    \
      {2, 0, ID_NEW_DOP_TEXTTABLE, u"Create a new DOP Texttable..."},                                              \
      {2, 0, ID_NEW_DOP_STRUCTURE, u"Create a new DOP Structure..."}, {2, 0, 33465, u"Copy a DOP..."},              \
      {1, MF_POPUP, 0, u"Unit"}, {2, 0, ID_NEW_UNIT, u"Create a new Unit..."}, {2, 0, 33467, u"Copy a Unit..."},     \
      {1, 0, ID_NEW_ERROR_MEMORY, u"Error memory..."}, {1, MF_SEPARATOR, 0, nullptr},                               \
      {1, 0, 33224, u"New empty PD&X..."}, {1, 0, ID_NEW_PDX_WIZARD, u"New PDX with Wizard"}

// Both arguments are whole menu entries. The preprocessor splits arguments at commas even inside
// braces, so each entry has to be wrapped in round brackets and name its type. The further entries
// land between "Clean output area" and the Insert pop-up, and no comma follows __VA_ARGS__: a list
// of extra entries must therefore bring its own comma at the end, while a call without extras
// leaves nothing behind. That is why the call for kEcuMenu ends with a comma before its closing
// bracket.
#define DOCUMENT_MENU(viewItem, ...)                                                                                            \
  FILE_POPUP_START, {1, 0, ID_FILE_CLOSE, u"&Close\tCtrl+F4"}, {1, MF_SEPARATOR, 0, nullptr},                        \
      {1, 0, ID_FILE_SAVE_DB, u"Save\tCtrl+S"}, {1, 0, ID_FILE_SAVE_AS_DB, u"Save as..."},                          \
      {1, MF_SEPARATOR, 0, nullptr}, {1, 0, ID_DB_PROPERTIES, u"Database &properties"},                             \
      {1, 0, ID_DB_OVERVIEW, u"Database overview..."}, {1, 0, ID_DB_PASSWORD, u"Database pass&word..."},           \
      {1, 0, ID_COMPARE_DATABASE, u"Compare database..."}, FILE_POPUP_END, {0, MF_POPUP, 0, u"&Edit"},             \
      {1, 0, ID_EDIT_UNDO_, u"&Undo\tCtrl+Z"}, {1, 0, ID_EDIT_REDO_, u"&Redo\tCtrl+Y"},                             \
      {1, MF_SEPARATOR, 0, nullptr}, {1, 0, ID_EDIT_CUT_, u"Cu&t\tCtrl+X"}, {1, 0, ID_EDIT_COPY_, u"&Copy\tCtrl+C"}, \
      {1, 0, ID_EDIT_PASTE_, u"&Paste\tCtrl+V"}, {1, 0, ID_EDIT_PASTE_ALL_, u"Paste all"},                          \
      {1, MF_SEPARATOR, 0, nullptr},                                                                                \
      {1, 0, ID_NEW_DATA, u"N&ew data...\tF11"},                                                                    \
      {1, 0, ID_OVERWRITE_DATA, u"&Overwrite data\tCtrl+Shift+O"},                                                  \
      {1, 0, ID_DELETE_DATA, u"Delete data \tShift+F11"}, {1, 0, ID_TOGGLE_ELIMINATION, u"&Toggle elimination\tCtrl+E"},    \
      {1, MF_SEPARATOR, 0, nullptr}, {1, 0, ID_EDIT_FIND_, u"&Find...\tCtrl+F"},                                    \
      {1, 0, ID_GO_TO, u"Go to\tCtrl+Shift+G"}, {1, 0, ID_GO_TO_ORIGIN, u"&Go to origin\tCtrl+G"},                  \
      {1, 0, ID_GO_BACK, u"&Back"}, {1, 0, ID_GO_FORWARD, u"&Forward"}, {0, MF_POPUP, 0, u"&View"},                 \
      TOOLBARS_POPUP(1), {1, 0, ID_VIEW_OUTPUT, u"Show output area\tAlt+I"},                                       \
      {1, 0, ID_VIEW_DESCRIPTION, u"Show description\tAlt+D"},                                                     \
      {1, 0, ID_SHOW_ELEMENT_PROPERTIES, u"Show element properties...\tAlt+Enter"}, {1, MF_SEPARATOR, 0, nullptr}, \
      {1, 0, ID_HIDE_INHERITED, u"Hide inherited data"}, {1, 0, ID_HIDE_DLCS, u"Hide Diag Layer Containers"},      \
      viewItem, {1, 0, ID_OTHER_ECU, u"Other ECU...\tCtrl+F5"}, {1, 0, ID_CLEAN_OUTPUT, u"Clean output area\tF12"}, \
      __VA_ARGS__ INSERT_POPUP, {0, MF_POPUP, 0, u"&Import"}, {1, 0, ID_IMPORT_ODX, u"ODX 2.2.0..."}, {1, 0, ID_IMPORT_PDX, u"PD&X package..."},  \
      {1, 0, ID_IMPORT_PROTOCOL_TEMPLATE, u"Protocol template..."}, {0, MF_POPUP, 0, u"E&xport"},                   \
      {1, 0, ID_EXPORT_DB_ODX, u"&Database as ODX 2.2.0..."},                                                      \
      {1, 0, ID_EXPORT_BY_AUDIENCE, u"Database as ODX 2.2.0 filtered by audiences..."},                            \
      {1, 0, ID_EXPORT_CATEGORY_ODX, u"Selected category as ODX 2.2.0..."},                                        \
      {1, 0, ID_EXPORT_LAYER_ODX, u"Selected layer ODX v2.2.0..."}, {1, 0, ID_EXPORT_PDX, u"Selected &PDX package..."}, \
      {1, 0, ID_EXPORT_WHOLE_PDX, u"New PDX from whole database"}, {1, 0, ID_EXPORT_RTF, u"&RTF report..."},       \
      {1, 0, ID_RUNTIME_DB, u"Generate/update optimized &runtime database(s)..."}, {0, MF_POPUP, 0, u"&Check"},     \
      {1, 0, ID_CHECK_DATABASE, u"Check &database consistency \tF7"},                                              \
      {1, 0, ID_CHECK_CURRENT_DATA, u"Check current d&ata"},                                                       \
      {1, 0, ID_CHECK_CURRENT_CATEGORY, u"Check current &ODX category"},                                           \
      {1, 0, ID_CHECK_CURRENT_LAYER, u"&Check current Diagnostic Layer"},                                          \
      {1, 0, ID_CHECK_INTERPRETATION, u"Check &interpretation..."},                                                \
      {1, 0, ID_CHECK_UNUSED, u"Check for &unused data"}, {1, 0, ID_USAGE_INFO, u"Data u&sage info \tCtrl+Shift+U"}, \
      {1, 0, ID_CREATE_MISSING_XML_IDS, u"Create missing &XML-IDs"},                                               \
      {1, MF_SEPARATOR, 0, nullptr}, {1, 0, ID_CHECK_FILTER, u"Consistency data filter"},                          \
      {1, 0, ID_CHECK_FILTER_RESET, u"Consistency data filter reset"}, EXTRAS_POPUP, {0, MF_POPUP, 0, u"&Window"},  \
      {1, 0, ID_WINDOW_NEW, u"&New Window"}, {1, 0, ID_WINDOW_CASCADE, u"&Cascade"},                                \
      {1, 0, ID_WINDOW_TILE_HORZ, u"&Tile"}, {1, 0, ID_WINDOW_ARRANGE, u"&Arrange Icons"}, HELP_POPUP

// The entry names the view it leads to, not the one that is open: here F5 goes to the ECU view,
// and in kEcuMenu the same command is labelled with the Expert view. No extra entries are passed,
// so Insert follows directly on "Clean output area".
const AFX_MENUITEM kExpertMenu[] = {DOCUMENT_MENU((AFX_MENUITEM{1, 0, ID_SWITCH_VIEW, u"ECU view...\tF5"}))};
// The ECU-View names its page pane the properties window.
const AFX_MENUITEM kEcuMenu[] = {DOCUMENT_MENU((AFX_MENUITEM{1, 0, ID_SWITCH_VIEW, u"Expert view...\tF5"}),
                                               (AFX_MENUITEM{1, 0, 32792, u"Properties window\tAlt+2"}), )};

// A menu of its own with nothing but the placeholder of the recent files. It uses the same id as
// the placeholder in the File menu, so a choice from either arrives as the same command. The title
// at depth 0 is there to hold the entry in a pop-up.
const AFX_MENUITEM kRecentMenu[] = {
    {0, MF_POPUP, 0, u"Recent"},
    {1, 0, ID_FILE_MRU_FILE1, u"Recent File"},
};

// Each entry has FVIRTKEY, so a letter stands for the key and is written in upper case whatever
// the user types. The modifiers are part of the match and keep pairs apart: Ctrl+G goes to the
// origin and Ctrl+Shift+G to the referenced item, Ctrl+O opens a database and Ctrl+Shift+O
// overwrites data. Before adding a key, look for the same key with the same modifiers; and keep
// the label behind the tab in the menu texts in step by hand.
const ACCEL kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE_DB},
    {FVIRTKEY | FCONTROL, VK_F4, ID_FILE_CLOSE},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO_},
    {FVIRTKEY | FCONTROL, 'Y', ID_EDIT_REDO_},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT_},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY_},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE_},
    {FVIRTKEY | FCONTROL, 'F', ID_EDIT_FIND_},
    {FVIRTKEY | FCONTROL, 'G', ID_GO_TO_ORIGIN},
    {FVIRTKEY | FCONTROL | FSHIFT, 'G', ID_GO_TO},
    {FVIRTKEY | FCONTROL | FSHIFT, 'U', ID_USAGE_INFO},
    {FVIRTKEY, VK_F1, ID_HELP_KELMOT},
    {FVIRTKEY, VK_F5, ID_SWITCH_VIEW},
    {FVIRTKEY | FCONTROL, VK_F5, ID_OTHER_ECU},
    {FVIRTKEY, VK_F7, ID_CHECK_DATABASE},
    {FVIRTKEY, VK_F11, ID_NEW_DATA},
    {FVIRTKEY | FSHIFT, VK_F11, ID_DELETE_DATA},
    {FVIRTKEY, VK_F12, ID_CLEAN_OUTPUT},
    {FVIRTKEY | FALT, 'I', ID_VIEW_OUTPUT},
    {FVIRTKEY | FALT, 'D', ID_VIEW_DESCRIPTION},
    {FVIRTKEY | FALT, VK_RETURN, ID_SHOW_ELEMENT_PROPERTIES},
    {FVIRTKEY, VK_F4, 33236},  // the next error line of the output area
    {FVIRTKEY | FCONTROL | FSHIFT, 'O', ID_OVERWRITE_DATA},
    {FVIRTKEY | FCONTROL, 'E', ID_TOGGLE_ELIMINATION},
    {FVIRTKEY | FALT, '2', 32792},  // the properties window (the ECU-View's page pane)
    // the Expert-View frame's New and Delete, as the list menus name them
    {FVIRTKEY | FCONTROL, 'W', ID_FRAME_NEW},
    {FVIRTKEY | FCONTROL, 'D', ID_FRAME_DELETE},
};

// The start page: a child window without caption.
const AFX_DLGITEM kStartPageItems[] = {
    RcLText(u"New runtime database", IDC_SP_HEAD_NEW, 30, 30, 300, 14),
    RcPushButton(u"   Create empty database", IDC_SP_EMPTY_DB, 30, 48, 330, 22),
    RcPushButton(u"   Create database based on a protocol template", IDC_SP_FROM_TEMPLATE, 30, 70, 330, 22),
    RcPushButton(u"   Create database by importing ODX/PDX", IDC_SP_IMPORT, 30, 92, 330, 22),
    RcLText(u"Open a runtime database", IDC_SP_HEAD_OPEN, 30, 130, 300, 14),
    RcPushButton(u"   Edit an existing database", IDC_SP_OPEN, 30, 148, 330, 22),
    RcPushButton(u"   Edit the most recently used database", IDC_SP_MOST_RECENT, 30, 170, 330, 22),
    RcPushButton(u"   Administrate and manage JQV projects", IDC_SP_QUORVEX, 30, 200, 330, 22),
    RcPushButton(u"   Open example runtime database", IDC_SP_EXAMPLE, 30, 230, 330, 22),
    RcPushButton(u"   JQV Kelmot for ODX 2.0.1", IDC_SP_KELMOT201, 30, 260, 330, 22),
    RcControl(u"", IDC_SP_PICTURE, u"STATIC", SS_BITMAP, 300, 100, 107, 75),
};

}  // namespace

// Hands out the table without a length; the caller has to stop after kToolbarCount entries. The
// table is constant and lives as long as the program, so the pointer may be kept.
const ToolbarSpec* toolbarSpecs() { return kToolbars; }

}  // namespace kelmot::res

using namespace kelmot::res;

// Enters the tables above into the resource registry under their ids, after which windows and
// dialogs load them by number as in any MFC program. The block stands outside the namespaces
// because Qt does not allow Q_INIT_RESOURCE inside one; the using directive above makes the tables
// visible here.
AFX_RESOURCES(kelmot_app) {
  // The icons are compiled into this library; a static library's resources need registering.
  Q_INIT_RESOURCE(icons);
  // The same id is used again below for the frame's menu and its keys. MFC loads a frame's title,
  // menu and accelerators by one shared id, so the three have to keep it in common.
  AfxRegisterString(IDR_MAINFRAME, u"JQV Kelmot for ODX 2.2.0");
  // An MFC document string: seven fields parted by line breaks, read by position. They are the
  // window title, the name for new documents (empty here), the name of the document type, the
  // filter text, the extension, and the id and name for the registry. The empty second field has
  // to stay, or each later field would move up by one and the extension would be taken for the
  // filter.
  AfxRegisterString(IDR_EXPERTVIEW,
                    u"JQV Kelmot for ODX 2.2.0\n\nExpert-View\nCorvane database (*.qyd)\n.qyd\nJQV-Kelmot.Document\nJQV-Corvane database");
  // Differs from the string above in the third field only. Both views work on the same kind of
  // file, so filter, extension and registry names have to stay equal in the two.
  AfxRegisterString(IDR_ECUVIEW,
                    u"JQV Kelmot for ODX 2.2.0\n\nECU-View\nCorvane database (*.qyd)\n.qyd\nJQV-Kelmot.Document\nJQV-Corvane database");
  AfxRegisterString(IDS_APP_TITLE, u"JQV Kelmot");
  // The title is entered a second time under MFC's own id, because the framework looks there for
  // the caption of its message boxes. Change both lines together.
  AfxRegisterString(AFX_IDS_APP_TITLE, u"JQV Kelmot");
  // MFC shows this text in the status bar while no command is highlighted.
  AfxRegisterString(AFX_IDS_IDLEMESSAGE, u"Ready");
  AfxRegisterString(IDS_OLE_INIT_FAILED, u"OLE initialization failed.  Make sure that the OLE libraries are the correct version.");
  // The %1 is a placeholder for the database's name; the code that shows the question has to put
  // the name in.
  AfxRegisterString(IDS_DB_EXISTS, u"Database %1 already exists! \nOverwrite existing file?");
  AfxRegisterString(IDS_RICHEDIT_FAILED, u"Could not load the RichEdit control DLL. The file RICHED32.DLL may be missing or corrupt.");
  // From here to ID_INDICATOR_NUM come the texts of the status bar's panes. MFC measures a pane by
  // its registered text when the indicators are set, so a text gives the first content and also
  // the width.
  AfxRegisterString(ID_INDICATOR_CONSISTENCY, u"Unchecked");
  // The blanks are not idle: they give the empty pane its width. A shorter text would leave less
  // room for what is shown there later.
  AfxRegisterString(ID_INDICATOR_HIDE, u"    ");
  AfxRegisterString(ID_INDICATOR_RULESET, u"<none>");
  AfxRegisterString(ID_INDICATOR_USERCLASS, u"              ");
  // The blanks behind the label keep room for the value, for the same reason as above.
  AfxRegisterString(ID_INDICATOR_OEMRULES, u"OEM Rules:     ");
  AfxRegisterString(ID_INDICATOR_ODXRS, u"ODX RS:     ");
  // MFC itself switches this pane and the next with the Caps Lock and Num Lock keys, so they need
  // no handler of their own.
  AfxRegisterString(ID_INDICATOR_CAPS, u"CAP");
  AfxRegisterString(ID_INDICATOR_NUM, u"NUM");
  // The tables are constant and filled with literals, so the pointers passed on here and below
  // stay valid for the whole run.
  for (const auto& p : kPrompts) AfxRegisterString(p.id, p.text);
  // Text and buttons go under the same id, so a toolbar and its title are found with one number.
  for (const auto& tb : kToolbars) {
    AfxRegisterString(tb.id, tb.title);
    AfxRegisterToolBar(tb.id, tb.buttons, tb.count);
  }
  static const char* const prefix = ":/kelmot/icons/";
  // Must outlive this block, hence static. It is not emptied before use, so the space reserved
  // below is right for a single run of the block.
  static std::vector<std::string> paths;  // the registry keeps the pointers
  // Keeps the vector from moving its strings while it grows. A short string holds its characters
  // inside the object, so a move would leave the pointers already registered aimed at freed
  // memory. The loop adds one string for each entry of kIcons and so stays within the reserved
  // number; any further path put into this vector has to be counted here.
  paths.reserve(std::size(kIcons) + 1);
  for (const auto& i : kIcons) {
    paths.push_back(std::string(prefix) + i.file + ".png");
    // The pointer is taken from the string in the vector, not from the temporary one of the line
    // above, which is gone by now.
    AfxRegisterIcon(i.id, paths.back().c_str());
  }
  // The path is a literal and can be passed directly; it needs no place in the vector.
  AfxRegisterBitmap(IDB_START_PICTURE, ":/kelmot/icons/start_picture.png");
  // The count is taken from the array. The macros expand to a number of entries that cannot be
  // seen at a glance, so a number written by hand would soon be wrong.
  AfxRegisterMenu(IDR_MAINFRAME, kFrameMenu, static_cast<int>(std::size(kFrameMenu)));
  // Uses the id of the document string above, so that the Expert view gets this menu in place of
  // the frame's. The ECU view is set up the same way in the next line.
  AfxRegisterMenu(IDR_EXPERTVIEW, kExpertMenu, static_cast<int>(std::size(kExpertMenu)));
  AfxRegisterMenu(IDR_ECUVIEW, kEcuMenu, static_cast<int>(std::size(kEcuMenu)));
  registerContextMenus();
  AfxRegisterMenu(IDR_RECENT_MENU, kRecentMenu, static_cast<int>(std::size(kRecentMenu)));
  // One table serves under two ids, so the keys are the same with the Expert view's resources and
  // with those of the main frame. A key added to the table takes effect for both.
  AfxRegisterAccelerators(IDR_EXPERTVIEW, kAccelerators, static_cast<int>(std::size(kAccelerators)));
  AfxRegisterAccelerators(IDR_MAINFRAME, kAccelerators, static_cast<int>(std::size(kAccelerators)));
  // The sizes are dialog units, scaled by the font named here, so another font or size changes the
  // whole page. The buttons run from 30 to 360 across and the last one ends at 282 of 302 units in
  // height; a further button below it would need a taller page. WS_CHILD is needed because the
  // page lies inside another window instead of standing alone.
  AfxRegisterDialogTemplate({IDD_START_PAGE, u"", 0, 0, 729, 302, WS_CHILD, 0, u"Microsoft Sans Serif", 8,
                             kStartPageItems, AFX_DIALOG_ITEMS_COUNT(kStartPageItems)});
}
