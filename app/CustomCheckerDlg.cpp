/*
 * Edits rule severities in a list whose rows carry pointers to the configuration's rules. A cell
 * edit goes into m_pendingChanges; drawing and filling look there first, and applyChanges later
 * writes the entries into the rules. Then confirmCustomizedRules shows what differs from the
 * defaults and may reset it, which leads back into applyChanges until nothing differs or the
 * author accepts. Writing the file is a separate step, taken by OnSaveToFile or after a confirmed
 * reset in the warning.
 */
#include "app/CustomCheckerDlg.h"

#include <algorithm>

#include "app/CheckRulesWarningDlg.h"
#include "app/KelmixApp.h"
#include "app/ProgramIcon.h"
#include "app/MainFrame.h"
#include "app/resources/options_resource.h"
#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "hub/OutputCheckFilter.h"
#include "platform/orvadb/check/checker.h"

using namespace kelmot::res;

namespace {

// The order is the list's column order, and a sort key is the column plus one. A new column
// therefore also needs its case in compareRules and its InsertColumn in OnInitDialog.
enum Column { kCode, kDefault, kCurrent, kCount, kNumber, kKind, kColumnCount };

constexpr LPCTSTR kCannotBeUndone = u"The next action cannot be undone!\nDo you want to go on?";
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
constexpr int kMinimumWidth = 460, kMinimumHeight = 300;

bool odxRSCheckEnabled() {
  CKelmixApp* app = kelmixApp();
  // The main frame's present state wins; the stored setting counts while there is no frame.
  if (CMainFrame* frame = app ? app->mainFrame() : nullptr) return frame->isOdxRSCheckEnabled();
  return getCheckOdxRS() != 0;
}

// Comparing instead of subtracting keeps the sign right for unsigned codes, where a difference
// would wrap round.
template <class T>
int order(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCustomCheckerDlg, CDialog)
  ON_BN_CLICKED(IDC_CHECKER_SAVE, OnSaveToFile)
  ON_BN_CLICKED(IDC_CHECKER_RESET, OnResetToDefault)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_CHECKER_RULES, OnColumnClick)
  ON_NOTIFY(NM_CUSTOMDRAW, IDC_CHECKER_RULES, OnCustomDraw)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CCustomCheckerDlg::CCustomCheckerDlg(CWnd* parent, DatabaseCheckConfig* config)
    : CDialog(IDD_CUSTOM_CHECKER, parent), m_config(config ? config : getCheckerConfiguration()) {
  linkOptionResources();
  // The table size can be set only while the map is empty, hence here in the constructor.
  m_pendingChanges.InitHashTable(17);
}

CString CCustomCheckerDlg::severityText(int severity) {
  switch (severity) {
    case 0: return u"Ignore";
    case 1: return u"Warning";
    case 2: return u"No runtime";
    case 3: return u"Error";
    default: return CString();
  }
}

int CCustomCheckerDlg::severityOf(const CString& text) {
  // Searches the texts of severityText, so the two stay each other's inverse: "No runtime" fails
  // at 0 and 1 and matches at 2.
  for (int severity = 0; severity <= 3; ++severity)
    if (text == severityText(severity)) return severity;
  return -1;
}

// Severities 2 and 3 share the red text; the grey background alone tells them apart.
void CCustomCheckerDlg::severityColors(int severity, COLORREF& text, COLORREF& background) {
  background = kWhite;
  switch (severity) {
    case 0: text = RGB(128, 128, 128); break;
    case 1: text = RGB(0, 192, 0); break;
    case 2: text = RGB(255, 0, 0); break;
    case 3:
      text = RGB(255, 0, 0);
      background = RGB(224, 224, 224);
      break;
    default: text = kBlack;
  }
}

// A key of 0 or beyond 6 makes all rules equal. With key -4 and counts 5 and 2, order gives 1, the
// sign turns it into -1, and the rule with 5 comes first.
int CCustomCheckerDlg::compareRules(const CheckerRuleConfig& a, const CheckerRuleConfig& b, int key) {
  int result = 0;
  switch (key < 0 ? -key : key) {
    case 1: result = order(a.getCode(), b.getCode()); break;
    case 2: result = order(a.getDefaultSeverity(), b.getDefaultSeverity()); break;
    case 3: result = order(a.getCurrentSeverity(), b.getCurrentSeverity()); break;
    case 4: result = order(a.getCount(), b.getCount()); break;
    case 5: result = order(a.getCode() & 0x7FFFFFFFu, b.getCode() & 0x7FFFFFFFu); break;
    case 6: result = order(a.getKind(), b.getKind()); break;
    default: return 0;
  }
  return key < 0 ? -result : result;
}

int CALLBACK CCustomCheckerDlg::compareRows(LPARAM a, LPARAM b, LPARAM key) {
  return compareRules(*reinterpret_cast<const CheckerRuleConfig*>(a), *reinterpret_cast<const CheckerRuleConfig*>(b),
                      static_cast<int>(key));
}

// Goes through the whole configuration, so it also names rules that fillCheckerRuleList leaves out
// of the list. A null configuration gives an empty text, which confirmCustomizedRules takes as
// nothing to warn about.
CString CCustomCheckerDlg::customizedRuleLines(DatabaseCheckConfig* config) {
  CString lines;
  for (uint32_t i = 0; config && i < config->getRuleCount(); ++i) {
    const CheckerRuleConfig* rule = config->getRule(i);
    if (rule->getCurrentSeverity() == rule->getDefaultSeverity()) continue;
    CString line;
    line.Format(u"%8X changed from %s to %s\r\n", rule->getCode(), severityText(rule->getDefaultSeverity()).GetString(),
                severityText(rule->getCurrentSeverity()).GetString());
    lines += line;
  }
  return lines;
}

// Sorting moves rows, so a row number is no index into the configuration; the item data is the
// link. It holds as long as the configuration keeps its rules at the same addresses.
CheckerRuleConfig* CCustomCheckerDlg::ruleAt(int row) const {
  return reinterpret_cast<CheckerRuleConfig*>(m_list.GetItemData(row));
}

BOOL CCustomCheckerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  setProgramIcon(this);
  m_list.SubclassDlgItem(IDC_CHECKER_RULES, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The image list holds no pictures; in report view its height of 16 pixels sets the least height
  // of a row.
  m_images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 1);
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  m_list.InsertColumn(kCode, u"Code", LVCFMT_RIGHT, 75);
  m_list.InsertColumn(kDefault, u"Default severity", LVCFMT_LEFT, 85);
  m_list.InsertColumn(kCurrent, u"Current severity", LVCFMT_LEFT, 90);
  m_list.InsertColumn(kCount, u"Count", LVCFMT_RIGHT, 40);
  m_list.InsertColumn(kNumber, u"Rule no.", LVCFMT_RIGHT, 55);
  m_list.InsertColumn(kKind, u"Rule type", LVCFMT_LEFT, 60);
  m_list.setEventListener(this);

  // The list grows with the dialog; the buttons stay below it.
  m_align.AddItem(IDC_CHECKER_RULES, 0, AlignKind::StretchKeepRight, 0);
  // One entry covers one edge, so the list is entered twice: once for its right edge, once for its
  // bottom.
  m_align.AddItem(IDC_CHECKER_RULES, 0, AlignKind::StretchKeepBottom, 0);
  for (int button : {IDC_CHECKER_SAVE, IDC_CHECKER_RESET, IDOK, IDCANCEL}) m_align.AddItem(button, 0, AlignKind::MoveKeepBottom, 0);
  for (int button : {IDOK, IDCANCEL}) m_align.AddItem(button, 0, AlignKind::MoveKeepRight, 0);
  // Has to follow the AddItem calls and come before the first AlignItems in OnSize.
  m_align.InitItems(this);

  // Filled before the widths are measured, since the automatic width depends on the texts in the
  // rows.
  fillCheckerRuleList();
  // The widths above are the least: a title or a text that needs more widens its column.
  for (int column = 0; column < kColumnCount; ++column) {
    const int given = m_list.GetColumnWidth(column);
    // The automatic width may come out smaller than the one given. For Count, given 40, a result
    // of 35 is put back to 40 and a result of 52 stays.
    m_list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    if (m_list.GetColumnWidth(column) < given) m_list.SetColumnWidth(column, given);
  }
  return TRUE;
}

void CCustomCheckerDlg::fillCheckerRuleList() {
  // An open editor belongs to a row that is about to be deleted, so its text is dropped first.
  m_list.endEdit(false);
  m_list.DeleteAllItems();
  const bool pellow = isPellowRuleSet(), corvane = isCorvaneRuleSet(), odxRS = odxRSCheckEnabled();
  bool counted = false;
  for (uint32_t i = 0; i < m_config->getRuleCount(); ++i) {
    CheckerRuleConfig* rule = m_config->getRule(i);
    const int kind = rule->getKind();
    // Kinds 3, 4 and 5 depend on the rule set or the ODX RS switch; a rule of another kind is
    // listed in any case.
    if ((kind == 3 && !pellow) || (kind == 4 && !corvane) || (kind == 5 && !odxRS)) continue;
    CString text;
    text.Format(u"%08X", rule->getCode());
    const int row = m_list.InsertItem(m_list.GetItemCount(), text);
    // ruleAt, compareRows and OnCustomDraw read the rule back from here, so it must be set before
    // the list is sorted.
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(rule));
    m_list.SetItemText(row, kDefault, severityText(rule->getDefaultSeverity()));
    // A change still pending after a reset keeps showing what the author chose.
    CheckState pending = 0;
    m_list.SetItemText(row, kCurrent,
                       severityText(m_pendingChanges.Lookup(rule, pending) ? pending : rule->getCurrentSeverity()));
    text.Format(u"%d", static_cast<int>(rule->getCount()));
    m_list.SetItemText(row, kCount, text);
    // The top four bits are masked off: code C0000123 is shown in full in the first column and as
    // 291 here.
    text.Format(u"%d", static_cast<int>(rule->getCode() & 0x0FFFFFFFu));
    m_list.SetItemText(row, kNumber, text);
    m_list.SetItemText(row, kKind, COutputCheckFilter::ruleKindText(kind));
    counted = counted || rule->getCount() != 0;
  }
  // Chosen at the first fill only: most frequent rules first when a listed rule has a count,
  // otherwise ascending by code. Later fills keep the order the author has clicked.
  if (m_sortKey == 0) m_sortKey = counted ? -4 : 1;
  // The cast through INT_PTR keeps the sign, so compareRows gets -4 back when it narrows the value
  // to int.
  m_list.SortItems(&compareRows, static_cast<DWORD_PTR>(static_cast<INT_PTR>(m_sortKey)));
}

void CCustomCheckerDlg::sortBy(int key) {
  // Finishes the edit while the row is still in its place; sorting would put another rule under
  // the editor.
  m_list.endEdit(true);
  m_sortKey = key;
  m_list.SortItems(&compareRows, static_cast<DWORD_PTR>(static_cast<INT_PTR>(m_sortKey)));
}

void CCustomCheckerDlg::OnColumnClick(NMHDR* header, LRESULT* result) {
  const int key = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem + 1;
  // A click on the current column turns the direction. From the initial -4, a click on Count
  // (subitem 3, key 4) matches -key and sorts by 4; a click on another column starts ascending.
  sortBy(m_sortKey == key || m_sortKey == -key ? -m_sortKey : key);
  *result = 0;
}

ListCtrlEditEventListener::CellEditor CCustomCheckerDlg::onBeginCellEdit(ListCtrlEdit*, int item, int subItem,
                                                                        CStringArray& choices) {
  const CheckerRuleConfig* rule = subItem == kCurrent ? ruleAt(item) : nullptr;
  if (!rule) return CellEditor::None;
  // The choices are limited to the rule's own range: from 1 to 3 gives "Warning", "No runtime" and
  // "Error". onEndCellEdit checks the same range again.
  for (int severity = rule->getMinimumSeverity(); severity <= rule->getMaximumSeverity(); ++severity)
    choices.Add(severityText(severity));
  return CellEditor::DropDownList;
}

bool CCustomCheckerDlg::onEndCellEdit(ListCtrlEdit*, int item, int subItem, const CString& text) {
  CheckerRuleConfig* rule = subItem == kCurrent ? ruleAt(item) : nullptr;
  const int severity = severityOf(text);
  if (!rule || severity < rule->getMinimumSeverity() || severity > rule->getMaximumSeverity()) return false;
  // The rule itself stays unchanged until applyChanges, so OnCancel can drop the choice. A second
  // edit of the same rule replaces the first.
  m_pendingChanges.SetAt(rule, severity);
  return true;
}

void CCustomCheckerDlg::OnCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  // The stages build on each other: the list sends item notifications only when the first answer
  // asks for them, and subitem notifications only when the second does.
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      // Every cell sets its colours: the list keeps a cell's colours for the cells after it.
      draw->clrText = kBlack;
      draw->clrTextBk = kWhite;
      const auto* rule = reinterpret_cast<CheckerRuleConfig*>(draw->nmcd.lItemlParam);
      if (rule && draw->iSubItem == kDefault) {
        severityColors(rule->getDefaultSeverity(), draw->clrText, draw->clrTextBk);
      } else if (rule && draw->iSubItem == kCurrent) {
        CheckState pending = 0;
        // Looks up the pending choice as fillCheckerRuleList does, so colour and text of the cell
        // agree before the change is applied.
        const bool changed = m_pendingChanges.Lookup(const_cast<CheckerRuleConfig*>(rule), pending);
        severityColors(changed ? pending : rule->getCurrentSeverity(), draw->clrText, draw->clrTextBk);
      }
      *result = CDRF_NEWFONT;
      return;
    }
    default: *result = CDRF_DODEFAULT;
  }
}

void CCustomCheckerDlg::applyChanges() {
  for (POSITION pos = m_pendingChanges.GetStartPosition(); pos;) {
    CheckerRuleConfig* rule = nullptr;
    CheckState severity = 0;
    m_pendingChanges.GetNextAssoc(pos, rule, severity);
    rule->setCurrentSeverity(severity);
  }
  // Emptied before the warning, because confirmCustomizedRules calls this method again; entries
  // left in the map would overwrite the defaults after a reset.
  m_pendingChanges.RemoveAll();
  confirmCustomizedRules();
}

void CCustomCheckerDlg::confirmCustomizedRules() {
  const CString lines = customizedRuleLines(m_config);
  if (lines.IsEmpty()) return;
  CCheckRulesWarningDlg warning(lines, this);
  // Cancel counts as acceptance too: any answer but "Use Defaults" leaves the severities as they
  // are.
  if (warning.DoModal() != IDC_USE_DEFAULTS) return;
  const bool reset = AfxMessageBox(kCannotBeUndone, MB_OKCANCEL) == IDOK;
  if (reset) {
    m_config->resetToDefaults();
    fillCheckerRuleList();
  }
  // Applies edits still pending and asks again. After a reset with none pending nothing differs
  // and the warning stays away; after a refused reset the same rules differ and it appears once
  // more.
  applyChanges();
  // Only a reset that was carried out becomes permanent; refused, the severities stay for now.
  if (reset) saveConfiguration();
}

void CCustomCheckerDlg::saveConfiguration() { saveOrSay(m_config); }

// A failed write is said: the author would otherwise take the rules for saved.
bool CCustomCheckerDlg::saveOrSay(DatabaseCheckConfig* config) {
  if (config->save()) return true;
  CString text;
  text.Format(u"The checker rules could not be saved to \"%s\".", CString(config->getFilePath()).GetString());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

bool CCustomCheckerDlg::hasUnsavedSeverities(DatabaseCheckConfig* config) {
  if (config->getFilePath().empty()) return false;
  // The file read into a configuration of the same rules.
  std::vector<CheckerRuleConfig> rules;
  // Copies, so that reading the file does not touch the severities in use.
  for (uint32_t i = 0; i < config->getRuleCount(); ++i) rules.push_back(*config->getRule(i));
  DatabaseCheckConfig saved(std::move(rules));
  saved.setRuleSetFolder(config->getRuleSetFolder());
  // Both configurations hold the rules in the same order, so equal indexes mean the same rule.
  // Edits pending in an open dialog are not seen here.
  for (uint32_t i = 0; i < config->getRuleCount(); ++i)
    if (config->getRule(i)->getCurrentSeverity() != saved.getRule(i)->getCurrentSeverity()) return true;
  return false;
}

void CCustomCheckerDlg::OnOK() {
  m_list.endEdit(true);
  applyChanges();
  EndDialog(IDOK);
}

void CCustomCheckerDlg::OnSaveToFile() {
  // Runs first so that the file gets the applied edits and the outcome of the warning. EndDialog
  // merely marks the dialog as ended, so the object can still be used for saving.
  OnOK();
  saveConfiguration();
}

void CCustomCheckerDlg::OnResetToDefault() {
  m_list.endEdit(true);
  if (AfxMessageBox(kCannotBeUndone, MB_OKCANCEL) != IDOK) return;
  // Takes effect on the configuration at once, unlike a cell edit; a later Cancel drops the
  // pending changes but does not bring the old severities back.
  m_config->resetToDefaults();
  fillCheckerRuleList();
}

void CCustomCheckerDlg::OnCancel() {
  m_list.endEdit(false);
  m_pendingChanges.RemoveAll();
  CDialog::OnCancel();
}

void CCustomCheckerDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive while the dialog is being created, before OnInitDialog has attached the
  // list and set up the layout.
  if (!m_list.GetSafeHwnd() || nType == SIZE_MINIMIZED) return;
  // A size below the minimum is enlarged first; the layout follows with that size.
  CRect window;
  GetWindowRect(&window);
  if (!m_enlarging && (window.Width() < kMinimumWidth || window.Height() < kMinimumHeight)) {
    // SetWindowPos sends WM_SIZE before it returns. The flag lets that nested call go straight to
    // AlignItems instead of enlarging again: a window of 400 by 350 becomes 460 by 350, the nested
    // call lays it out, and this one returns.
    m_enlarging = true;
    SetWindowPos(nullptr, 0, 0, std::max<int>(window.Width(), kMinimumWidth), std::max<int>(window.Height(), kMinimumHeight),
                 SWP_NOMOVE | SWP_NOZORDER);
    m_enlarging = false;
    return;
  }
  m_align.AlignItems(this);
}

void CCustomCheckerDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  info->ptMinTrackSize.x = kMinimumWidth;
  info->ptMinTrackSize.y = kMinimumHeight;
}

BOOL CCustomCheckerDlg::OnHelpInfo(HELPINFO*) {
  CKelmixApp::showHelpTopic(kCheckerRulesHelpTopic);
  return TRUE;
}
