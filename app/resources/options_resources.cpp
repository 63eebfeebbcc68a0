// Templates of the Options dialog with its six pages, and of the two checker-rule dialogs.
#include "app/resources/options_resource.h"
#include "platform/mfc/afxres.h"

namespace kelmot::res {

// Describes three modal dialogs and six option pages as constant item arrays, then registers each
// one under its resource id in the block at the end. The Options dialog holds only the tab
// control, the frames and two buttons; each page is a separate child template of the same size as
// a frame, so it can be placed exactly over one. The function body is empty on purpose: a call to
// it makes the linker take in this object file, and the registration block comes along with it.
void linkOptionResources() {}

namespace {

// DS_CONTROL lets the Tab key move from the parent dialog into a page's controls and out again.
// WS_VISIBLE is absent, so the code that creates a page also has to show it.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
// The user can pick an entry but not type one. The height given to a combo box with this style
// includes its dropped list, which is why 60 or 80 units stand where one line is visible.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The page frames lie over the tab control's page area; the layout keeps them there.
const AFX_DLGITEM kOptionItems[] = {
    RcControl(u"", IDC_OPTIONS_TAB, u"SysTabControl32", WS_TABSTOP, 7, 7, 286, 200),
    RcLText(u"", IDC_FRAME_COMMON, 11, 24, 278, 179),
    RcLText(u"", IDC_FRAME_EXPERTVIEW, 11, 24, 278, 179),
    RcLText(u"", IDC_FRAME_ECUVIEW, 11, 24, 278, 179),
    RcLText(u"", IDC_FRAME_RULES, 11, 24, 278, 179),
    RcLText(u"", IDC_FRAME_SAVE, 11, 24, 278, 179),
    RcLText(u"", IDC_FRAME_USERINFO, 11, 24, 278, 179),
    RcDefPushButton(u"OK", IDOK, 186, 213, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 243, 213, 50, 14),
};

// The language list starts disabled and stays so until code enables it.
const AFX_DLGITEM kCommonItems[] = {
    RcAutoCheckBox(u"Hide inherited Data", IDC_OPT_HIDE_INHERITED, 7, 7, 200, 10),
    RcAutoCheckBox(u"Generate jar checksum", IDC_OPT_JAR_CHECKSUM, 7, 22, 200, 10),
    RcLText(u"Language ", IDC_OPT_LANGUAGE_LABEL, 7, 40, 40, 8),
    RcComboBox(IDC_OPT_LANGUAGE, 50, 38, 90, 60, kDropList | WS_DISABLED),
    RcAutoCheckBox(u"Force using JQV projects (refers to create new database / save as)", IDC_OPT_FORCE_PROJECT, 7, 58,
                   264, 10),
    RcGroupBox(u"CSV", IDC_STATIC, 7, 76, 150, 50),
    RcLText(u"Separator", IDC_STATIC, 15, 91, 60, 8),
    RcEditText(IDC_OPT_CSV_SEPARATOR, 80, 89, 20, 12, kEdit),
    RcLText(u"Text separator", IDC_STATIC, 15, 107, 60, 8),
    RcEditText(IDC_OPT_CSV_TEXT_SEPARATOR, 80, 105, 20, 12, kEdit),
};

const AFX_DLGITEM kExpertViewItems[] = {
    RcAutoCheckBox(u"Hide DiagLayerContainer", IDC_OPT_HIDE_DLCS, 7, 7, 200, 10),
};

const AFX_DLGITEM kEcuViewItems[] = {
    RcAutoCheckBox(u"Show ECU selection dialog again", IDC_OPT_SHOW_SWITCH_DLG, 7, 7, 220, 10),
    RcAutoCheckBox(u"Hide inherited TABLEs in Table Group Summary", IDC_OPT_HIDE_INHERITED_TABLES, 7, 22, 220, 10),
};

// The automatic check starts disabled, so a click has no effect until code enables the box.
const AFX_DLGITEM kRulesItems[] = {
    RcGroupBox(u"Authoring rule set", IDC_STATIC, 7, 4, 150, 32),
    RcComboBox(IDC_OPT_RULE_SET, 15, 17, 130, 80, kDropList),
    RcAutoCheckBox(u"Check OEM rules", IDC_OPT_CHECK_OEM, 7, 44, 200, 10),
    RcAutoCheckBox(u"Check also ODX RS rules", IDC_OPT_CHECK_ODXRS, 7, 59, 200, 10),
    RcAutoCheckBox(u"Auto check consistency", IDC_OPT_AUTO_CHECK, 7, 74, 200, 10, WS_TABSTOP | WS_DISABLED),
};

// The spin button touches the edit field (60 + 30 = 90) but has neither UDS_AUTOBUDDY nor
// UDS_SETBUDDYINT. Position alone does not connect them; the page's code has to carry the value
// across.
const AFX_DLGITEM kSaveItems[] = {
    RcLText(u"Autosave each", IDC_STATIC, 7, 9, 50, 8),
    RcEditText(IDC_OPT_AUTOSAVE_MINUTES, 60, 7, 30, 12, kEdit),
    RcControl(u"", IDC_OPT_AUTOSAVE_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 90, 7, 10, 12),
    RcLText(u"  Minutes", IDC_STATIC, 101, 9, 40, 8),
};

// Two columns of user fields; the company below; the user class at the bottom.
#define USER_FIELD(text, id, x, y) RcLText(text, IDC_STATIC, x, (y) + 2, 44, 8), RcEditText(id, (x) + 46, y, 84, 12, kEdit)
// USER_FIELD puts the label 2 units lower than the field to line up the text. For x = 142, y = 13
// the label is at 142, 15 and the field runs from 188 to 272, just inside the group box that ends
// at 274. Tab follows the array order: down the left column, then down the right.
const AFX_DLGITEM kUserInfoItems[] = {
    RcGroupBox(u"User information", IDC_STATIC, 4, 2, 270, 94),
    USER_FIELD(u"Name", IDC_OPT_USER_NAME, 10, 13),
    USER_FIELD(u"ShortName", IDC_OPT_USER_SHORTNAME, 10, 27),
    USER_FIELD(u"Department", IDC_OPT_DEPARTMENT, 10, 41),
    USER_FIELD(u"Address", IDC_OPT_ADDRESS, 10, 55),
    USER_FIELD(u"Zip", IDC_OPT_ZIP, 10, 69),
    USER_FIELD(u"City", IDC_OPT_CITY, 142, 13),
    USER_FIELD(u"Phone", IDC_OPT_PHONE, 142, 27),
    USER_FIELD(u"Fax", IDC_OPT_FAX, 142, 41),
    USER_FIELD(u"Email", IDC_OPT_EMAIL, 142, 55),
    USER_FIELD(u"Homepage", IDC_OPT_HOMEPAGE, 142, 69),
    RcAutoCheckBox(u"Use as default Team member info", IDC_OPT_USER_AS_DEFAULT, 10, 83, 200, 10),
    RcGroupBox(u"Company information", IDC_STATIC, 4, 98, 270, 42),
    USER_FIELD(u"Name", IDC_OPT_COMPANY_NAME, 10, 109),
    USER_FIELD(u"ShortName", IDC_OPT_COMPANY_SHORTNAME, 142, 109),
    RcAutoCheckBox(u"Use as default Company info", IDC_OPT_COMPANY_AS_DEFAULT, 10, 126, 200, 10),
    RcGroupBox(u"User class", IDC_STATIC, 4, 142, 270, 32),
    RcComboBox(IDC_OPT_USER_CLASS, 10, 155, 130, 60, kDropList),
};
#undef USER_FIELD

// LVS_SHOWSELALWAYS keeps the chosen rule marked while the focus is on a button. Applying uses
// IDOK, while saving and resetting have ids of their own and need their own handlers.
const AFX_DLGITEM kCustomCheckerItems[] = {
    RcControl(u"", IDC_CHECKER_RULES, u"SysListView32", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP,
              7, 7, 306, 270),
    RcPushButton(u"Save to file", IDC_CHECKER_SAVE, 7, 284, 60, 14),
    RcPushButton(u"Reset to default", IDC_CHECKER_RESET, 71, 284, 64, 14),
    RcDefPushButton(u"Apply without save", IDOK, 183, 284, 76, 14),
    RcPushButton(u"Cancel", IDCANCEL, 263, 284, 50, 14),
};

// "Use Defaults" has its own id, so its handler must close the dialog. With no Cancel button, Esc
// or the close box still yields IDCANCEL, a third outcome for the caller to handle.
const AFX_DLGITEM kWarningItems[] = {
    RcControl(u"", IDC_WARNING_ICON, u"STATIC", SS_ICON, 7, 7, 21, 20),
    RcLText(u"You have changed the rules for the database consistency check. Please be aware, that reducing the "
            u"error/warning level of rules might result in a database, which can cause run-time problems "
            u"(exceptions/misbehavior).",
            IDC_STATIC, 35, 7, 258, 34),
    RcLText(u"If you disagree and would like to set the rules to the default (run-time proven) state, please press "
            u"\"Use Defaults\"! ",
            IDC_STATIC, 35, 43, 258, 18),
    RcLText(u"If you accept a potential misbehavior during run-time, please press \"OK\"!", IDC_STATIC, 35, 64, 258, 10),
    RcEditText(IDC_WARNING_CHANGES, 7, 80, 286, 90,
               ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
    RcDefPushButton(u"OK", IDOK, 179, 178, 55, 14),
    RcPushButton(u"&Use Defaults", IDC_USE_DEFAULTS, 238, 178, 55, 14),
};

// The resizable dialogs add WS_THICKFRAME to this; the rule warning does not and keeps its size.
constexpr DWORD kModalStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

}  // namespace
}  // namespace kelmot::res

using namespace kelmot::res;

// The size 278 x 179 repeats that of the page frames in kOptionItems, so change both together.
#define KELMOT_PAGE(id, items) AfxRegisterDialogTemplate({id, u"", 0, 0, 278, 179, kPageStyle, 0, nullptr, 8, items, AFX_DIALOG_ITEMS_COUNT(items)})

AFX_RESOURCES(kelmot_options) {
  // The size leaves a margin of 7 units: Cancel ends at 243 + 50 = 293 of 300 across and at 213 +
  // 14 = 227 of 234 down.
  AfxRegisterDialogTemplate({IDD_OPTIONS, u"Options", 0, 0, 300, 234, kModalStyle | WS_THICKFRAME, 0, nullptr, 8,
                             kOptionItems, AFX_DIALOG_ITEMS_COUNT(kOptionItems)});
  KELMOT_PAGE(IDD_OPTIONS_COMMON, kCommonItems);
  KELMOT_PAGE(IDD_OPTIONS_EXPERTVIEW, kExpertViewItems);
  KELMOT_PAGE(IDD_OPTIONS_ECUVIEW, kEcuViewItems);
  KELMOT_PAGE(IDD_OPTIONS_RULES, kRulesItems);
  KELMOT_PAGE(IDD_OPTIONS_SAVE, kSaveItems);
  KELMOT_PAGE(IDD_OPTIONS_USERINFO, kUserInfoItems);
  AfxRegisterDialogTemplate({IDD_CUSTOM_CHECKER, u"Customize checker rules", 0, 0, 320, 305, kModalStyle | WS_THICKFRAME, 0,
                             nullptr, 8, kCustomCheckerItems, AFX_DIALOG_ITEMS_COUNT(kCustomCheckerItems)});
  AfxRegisterDialogTemplate({IDD_CHECK_RULES_WARNING, u"Warning: Checker rules customized!", 0, 0, 300, 199, kModalStyle, 0,
                             nullptr, 8, kWarningItems, AFX_DIALOG_ITEMS_COUNT(kWarningItems)});
}
