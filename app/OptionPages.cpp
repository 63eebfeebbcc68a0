/*
 * Moves the option values between the stored settings and the controls of the Options dialog's
 * pages. On each page readSettings() loads plain members and DoDataExchange() carries them between
 * members and controls in either direction. The common, view and user pages store them again with
 * writeSettings(), while the rules and autosave pages offer their result through
 * getSelectedRuleSet() and minutes(). The order matters: readSettings() has to run before the
 * page's first data exchange, or the controls show the members' defaults, and writeSettings()
 * stores only what a saving exchange has brought back from the controls.
 */
#include "app/OptionPages.h"

#include <QDir>
#include <algorithm>

#include "appconfig/profilenames.h"
#include "app/resources/options_resource.h"
#include "appconfig/settings.h"
#include "platform/mfc/afxddv.h"

using namespace kelmot::res;

namespace {

constexpr LPCTSTR kEnglish = u"English";
// The user class texts are both shown in the list and compared with the selection in
// DoDataExchange(), so the two uses must share these constants.
constexpr LPCTSTR kAdministrator = u"Administrator";
constexpr LPCTSTR kEcuDeveloper = u"ECU developer";
// The offered rule sets in the list's order.
constexpr int kOfferedRuleSets[] = {1, 2, 4, 3};

// A plain file of that name does not count as a folder. QDir reads an empty path as the working
// directory.
bool folderExists(const CString& path) { return QDir(QString::fromUtf16(path.GetString())).exists(); }

}  // namespace

// ---------------------------------------------------------------- Common

void COptionCommonSubDialog::readSettings() {
  m_hideInheritedItems = getHideInheritedItems();
  m_jarChecksumGeneration = getJarChecksumGeneration();
  m_forceProject = getForceProject();
  m_csvSeparator = getCsvSeparator();
  m_csvTextSeparator = getCsvTextSeparator();
}

void COptionCommonSubDialog::writeSettings() const {
  setHideInheritedItems(m_hideInheritedItems);
  setJarChecksumGeneration(m_jarChecksumGeneration);
  setForceProject(m_forceProject);
  setCsvSeparator(m_csvSeparator);
  setCsvTextSeparator(m_csvTextSeparator);
}

BOOL COptionCommonSubDialog::OnInitDialog() {
  COptionSubDialog::OnInitDialog();
  if (auto* language = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_LANGUAGE))) {
    language->AddString(kEnglish);
    language->AddString(u"Deutsch");
    // The entry is looked up by its text, so the selection does not depend on the order in which
    // the list keeps its entries.
    const int english = language->FindStringExact(-1, kEnglish);
    language->SetCurSel(english < 0 ? 0 : english);
    // The disabled list keeps the user at the entry selected here, and no member takes part in the
    // data exchange for it.
    language->EnableWindow(FALSE);
  }
  // A separator is at most one character; the limit still lets the user leave the field empty.
  for (int id : {IDC_OPT_CSV_SEPARATOR, IDC_OPT_CSV_TEXT_SEPARATOR})
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(id))) edit->SetLimitText(1);
  return TRUE;
}

void COptionCommonSubDialog::DoDataExchange(CDataExchange* pDX) {
  COptionSubDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_OPT_HIDE_INHERITED, m_hideInheritedItems);
  DDX_Check(pDX, IDC_OPT_JAR_CHECKSUM, m_jarChecksumGeneration);
  DDX_Check(pDX, IDC_OPT_FORCE_PROJECT, m_forceProject);
  DDX_Text(pDX, IDC_OPT_CSV_SEPARATOR, m_csvSeparator);
  DDX_Text(pDX, IDC_OPT_CSV_TEXT_SEPARATOR, m_csvTextSeparator);
}

// ---------------------------------------------------------------- Expert-View, ECU-View

void COptionExpertviewSubDialog::readSettings() { m_hideDLCs = getHideDLCs(); }
void COptionExpertviewSubDialog::writeSettings() const { setHideDLCs(m_hideDLCs); }
void COptionExpertviewSubDialog::DoDataExchange(CDataExchange* pDX) {
  COptionSubDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_OPT_HIDE_DLCS, m_hideDLCs);
}

void COptionEcuviewSubDialog::readSettings() {
  m_showSwitchDlgAlways = getShowSwitchDlgAlways();
  m_hideInheritedTables = getHideInheritedTables();
}
void COptionEcuviewSubDialog::writeSettings() const {
  setShowSwitchDlgAlways(m_showSwitchDlgAlways);
  setHideInheritedTables(m_hideInheritedTables);
}
void COptionEcuviewSubDialog::DoDataExchange(CDataExchange* pDX) {
  COptionSubDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_OPT_SHOW_SWITCH_DLG, m_showSwitchDlgAlways);
  DDX_Check(pDX, IDC_OPT_HIDE_INHERITED_TABLES, m_hideInheritedTables);
}

// ---------------------------------------------------------------- Rules

BEGIN_MESSAGE_MAP(COptionCheckerSubDialog, COptionSubDialog)
  ON_CBN_SELCHANGE(IDC_OPT_RULE_SET, OnSelChangeRuleSet)
END_MESSAGE_MAP()

void COptionCheckerSubDialog::readSettings() {
  // A check box reads 2 as its third, undetermined state, so any nonzero stored value becomes 1
  // and shows as a plain check mark.
  m_checkOemRules = getCheckOemRules() != 0 ? 1 : 0;
  m_checkOdxRS = getCheckOdxRS() != 0 ? 1 : 0;
}

BOOL COptionCheckerSubDialog::OnInitDialog() {
  COptionSubDialog::OnInitDialog();
  // The order counts: the list must be attached before it is filled, and filled with its selection
  // set before showOemRulesCheck() asks for the selected rule set.
  m_ruleSets.SubclassDlgItem(IDC_OPT_RULE_SET, this);
  fillRuleSetList();
  showOemRulesCheck();
  return TRUE;
}

void COptionCheckerSubDialog::DoDataExchange(CDataExchange* pDX) {
  COptionSubDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_OPT_CHECK_OEM, m_checkOemRules);
  DDX_Check(pDX, IDC_OPT_CHECK_ODXRS, m_checkOdxRS);
}

void COptionCheckerSubDialog::fillRuleSetList() {
  // Emptying the list first lets the method run again without doubling entries. An entry's index
  // is not its rule set's number: if just the folders of sets 2 and 3 exist, index 1 stands for
  // set 2 and index 2 for set 3.
  m_ruleSets.ResetContent();
  m_ruleSets.AddString(kelmot::names::RuleSetDisplayNames[0]);
  for (int set : kOfferedRuleSets)
    if (folderExists(getRuleSetFolder(set))) m_ruleSets.AddString(kelmot::names::RuleSetDisplayNames[set]);
  // A stored rule set whose folder is gone has no entry, so the search gives a negative index and
  // the first entry is selected.
  const int stored = m_ruleSets.FindStringExact(-1, getRuleSetDisplayName(getAuthoring()));
  m_ruleSets.SetCurSel(stored < 0 ? 0 : stored);
}

// Goes from the selected text back to the number, because the indexes shift with the folders that
// exist. No selection, or a text that matches none of the names 1 to 5, gives 0.
int COptionCheckerSubDialog::getSelectedRuleSet() const {
  const int sel = m_ruleSets.GetCurSel();
  if (sel < 0) return 0;
  CString text;
  m_ruleSets.GetLBText(sel, text);
  for (int set = 1; set <= 5; ++set)
    if (text == kelmot::names::RuleSetDisplayNames[set]) return set;
  return 0;
}

void COptionCheckerSubDialog::showOemRulesCheck() {
  // Hiding the box leaves its check mark alone, and DoDataExchange() still reads it, so the
  // setting survives a change to another rule set and back.
  if (CWnd* check = GetDlgItem(IDC_OPT_CHECK_OEM)) check->ShowWindow(hasOemRules(getSelectedRuleSet()) ? SW_SHOW : SW_HIDE);
}

void COptionCheckerSubDialog::OnSelChangeRuleSet() { showOemRulesCheck(); }

// ---------------------------------------------------------------- Save

BEGIN_MESSAGE_MAP(COptionSaveSubDialog, COptionSubDialog)
  ON_NOTIFY(UDN_DELTAPOS, IDC_OPT_AUTOSAVE_SPIN, OnDeltaPosSpin)
END_MESSAGE_MAP()

void COptionSaveSubDialog::readSettings() { m_autoSaveMinutes = getAutoSaveMinutes(); }

// A stored 250 counts as 100 and a stored -5 as 0. The same limits stand in the spin range, the
// validation and the spin handler, and must change together.
int COptionSaveSubDialog::minutes() const { return std::clamp(m_autoSaveMinutes, 0, 100); }

BOOL COptionSaveSubDialog::OnInitDialog() {
  COptionSubDialog::OnInitDialog();
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_OPT_AUTOSAVE_SPIN))) {
    // The range comes first because the control keeps a position within the range it has at that
    // moment.
    spin->SetRange32(0, 100);
    spin->SetPos32(minutes());
  }
  return TRUE;
}

void COptionSaveSubDialog::DoDataExchange(CDataExchange* pDX) {
  COptionSubDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_OPT_AUTOSAVE_MINUTES, m_autoSaveMinutes);
  // The check has to follow its DDX_Text directly, since a failure puts the focus back on the
  // control exchanged last. On saving, a value outside the limits ends the exchange.
  DDV_MinMaxInt(pDX, m_autoSaveMinutes, 0, 100);
}

// The step starts from what the field shows, which the user may have typed.
void COptionSaveSubDialog::OnDeltaPosSpin(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<NMUPDOWN*>(header);
  BOOL number = FALSE;
  int value = static_cast<int>(GetDlgItemInt(IDC_OPT_AUTOSAVE_MINUTES, &number, TRUE));
  // An empty or non-numeric field gives no number; the step then starts from the member's clamped
  // value.
  if (!number) value = minutes();
  // Just the direction of the delta counts, so a fast spin still moves by one. From a typed 250 a
  // step down gives 249, which is clamped to 100.
  value = std::clamp(value + (change->iDelta > 0 ? 1 : change->iDelta < 0 ? -1 : 0), 0, 100);
  SetDlgItemInt(IDC_OPT_AUTOSAVE_MINUTES, static_cast<UINT>(value), TRUE);
  // The position is set by hand because the result 1 tells the control to drop its own change.
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_OPT_AUTOSAVE_SPIN))) spin->SetPos32(value);
  *result = 1;
}

// ---------------------------------------------------------------- User info

namespace {

// The text fields of the page in the order OK writes them.
struct UserText {
  int id;
  // A pointer to a member, so that one constant table serves any object of the page.
  CString COptionUserinfoSubDialog::*value;
  CString (*read)();
  void (*write)(LPCTSTR);
};
using Page = COptionUserinfoSubDialog;
// Reading, writing and the data exchange all loop over this table, so a further text field needs
// its member, its control and one row here.
const UserText kUserTexts[] = {
    {IDC_OPT_USER_NAME, &Page::m_userName, getUserInfoUserName, setUserInfoUserName},
    {IDC_OPT_USER_SHORTNAME, &Page::m_userShortName, getUserInfoUserShortName, setUserInfoUserShortName},
    {IDC_OPT_DEPARTMENT, &Page::m_department, getUserInfoDepartment, setUserInfoDepartment},
    {IDC_OPT_ADDRESS, &Page::m_address, getUserInfoAddress, setUserInfoAddress},
    {IDC_OPT_ZIP, &Page::m_zip, getUserInfoZip, setUserInfoZip},
    {IDC_OPT_CITY, &Page::m_city, getUserInfoCity, setUserInfoCity},
    {IDC_OPT_PHONE, &Page::m_phone, getUserInfoPhone, setUserInfoPhone},
    {IDC_OPT_FAX, &Page::m_fax, getUserInfoFax, setUserInfoFax},
    {IDC_OPT_EMAIL, &Page::m_email, getUserInfoEmail, setUserInfoEmail},
    {IDC_OPT_HOMEPAGE, &Page::m_homepage, getUserInfoHomepage, setUserInfoHomepage},
    {IDC_OPT_COMPANY_NAME, &Page::m_companyName, getUserInfoCompanyName, setUserInfoCompanyName},
    {IDC_OPT_COMPANY_SHORTNAME, &Page::m_companyShortName, getUserInfoCompanyShortName, setUserInfoCompanyShortName},
};

}  // namespace

void COptionUserinfoSubDialog::readSettings() {
  m_userInfoAsDefault = getUserInfoAsDefault();
  m_companyAsDefault = getUserInfoCompanyAsDefault();
  for (const UserText& t : kUserTexts) this->*t.value = t.read();
  m_userClass = getUserClass();
}

void COptionUserinfoSubDialog::writeSettings() const {
  setUserInfoAsDefault(m_userInfoAsDefault);
  setUserInfoCompanyAsDefault(m_companyAsDefault);
  for (const UserText& t : kUserTexts) t.write(this->*t.value);
  // The stored class is 0 or 1; any other value in the member is written as 1.
  setUserClass(m_userClass == 0 ? 0 : 1);
}

BOOL COptionUserinfoSubDialog::OnInitDialog() {
  // Unlike on the other pages, the list is attached and filled before the base call, because the
  // initial data exchange looks for the user class among its entries and would otherwise select
  // nothing.
  m_userClasses.SubclassDlgItem(IDC_OPT_USER_CLASS, this);
  m_userClasses.AddString(kEcuDeveloper);
  m_userClasses.AddString(kAdministrator);
  return COptionSubDialog::OnInitDialog();
}

void COptionUserinfoSubDialog::DoDataExchange(CDataExchange* pDX) {
  COptionSubDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_OPT_USER_AS_DEFAULT, m_userInfoAsDefault);
  DDX_Check(pDX, IDC_OPT_COMPANY_AS_DEFAULT, m_companyAsDefault);
  for (const UserText& t : kUserTexts) DDX_Text(pDX, t.id, this->*t.value);
  if (pDX->m_bSaveAndValidate) {
    CString chosen;
    // The class is taken from the text and not from the index. Without a selection the text stays
    // empty, which gives class 1.
    if (const int sel = m_userClasses.GetCurSel(); sel >= 0) m_userClasses.GetLBText(sel, chosen);
    m_userClass = chosen == kAdministrator ? 0 : 1;
  } else {
    m_userClasses.SetCurSel(m_userClasses.FindStringExact(-1, m_userClass == 0 ? kAdministrator : kEcuDeveloper));
  }
}
