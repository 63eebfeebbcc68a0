/*
 * Runs a tabbed options dialog in which one table ties a tab index to its frame control, page
 * template and help topic. OnInitDialog fills the tabs, records how the frames follow the tab
 * control and then builds the pages in table order; afterwards a tab change just shows one frame
 * and hides the others. OnOK validates the separators first, then reads and stores page after
 * page, and hands a changed rule set to changeRuleSet. The main frame may be null: the check flags
 * then go directly to the settings functions, and no pane or navigator is refreshed.
 */
#include "app/OptionDlg.h"

#include "app/CustomCheckerDlg.h"
#include "app/KelmixApp.h"
#include "app/ProgramIcon.h"
#include "app/MainFrame.h"
#include "app/resources/options_resource.h"
#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "platform/orvadb/check/checker.h"

using namespace kelmot::res;

namespace {

struct PageEntry {
  LPCTSTR caption;
  int frameId;
  UINT templateId;
  LPCTSTR helpTopic;
};
// The row order is the tab order, and the same index picks the element of m_frames and the
// makePage call in OnInitDialog. Moving a row means moving its makePage call too, or a page would
// be created from another page's template.
const PageEntry kPages[COptionDlg::kPageCount] = {
    {u"Common", IDC_FRAME_COMMON, IDD_OPTIONS_COMMON, u"Kelmot.chm::/Html/OptionsCommon.html"},
    {u"Expert-View", IDC_FRAME_EXPERTVIEW, IDD_OPTIONS_EXPERTVIEW, u"Kelmot.chm::/Html/OptionsExpertView.html"},
    {u"ECU-View", IDC_FRAME_ECUVIEW, IDD_OPTIONS_ECUVIEW, u"Kelmot.chm::/Html/OptionsEcuView.html"},
    {u"Rules", IDC_FRAME_RULES, IDD_OPTIONS_RULES, u"Kelmot.chm::/Html/OptionsRules.html"},
    {u"Save", IDC_FRAME_SAVE, IDD_OPTIONS_SAVE, u"Kelmot.chm::/Html/OptionsSave.html"},
    {u"User info", IDC_FRAME_USERINFO, IDD_OPTIONS_USERINFO, u"Kelmot.chm::/Html/OptionsUserInfo.html"},
};
constexpr LPCTSTR kGeneralHelpTopic = u"Kelmot.chm::/Html/Options.html";

}  // namespace

BEGIN_MESSAGE_MAP(COptionDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_HELPINFO()
  ON_NOTIFY(TCN_SELCHANGE, IDC_OPTIONS_TAB, OnSelChangeTab)
END_MESSAGE_MAP()

COptionDlg::COptionDlg(CMainFrame* frame) : CDialog(IDD_OPTIONS, frame), m_frame(frame) { linkOptionResources(); }

// changeRuleSet passes these names to setListColumInfo, so a name must equal the one its list
// stores its columns under; otherwise that list would keep its old layout after a switch. The
// vector is built on the first call and lives until the program ends, which keeps the returned
// reference valid.
const std::vector<LPCTSTR>& COptionDlg::ruleSetLayoutLists() {
  static const std::vector<LPCTSTR> lists = {
      u"IDX_OWNIDENTS_CTRL", u"IDX_SWVARIABLE_CTRL", u"IDX_DTCS_CTRL", u"IDX_DTC_REFS_CTRL", u"IDX_SCALE_CTRL",
      u"IDX_TEXTTABLE_CTRL", u"IDX_DATABLOCKREFS_CTRL", u"IDX_SEGMENT_CTRL", u"IDX_INPUTPARAM_CTRL",
      u"IDFD_SINGLE_ECUJOB_OUTPUT_PARAM", u"IDX_STRUCTPARAM_CTRL", u"IDX_ENVDATAPARAM_CTRL",
      u"IDFD_MUL_ECUJOB_OUTPUT_PARAM", u"IDX_OUTPUTPARAM_CTRL", u"IDFD_SINGLE_ECUJOB_NEG_OUTPUT_PARAM",
      u"IDX_COMPANYDATA_CTRL_1", u"IDX_TEAMMEMBER_CTRL", u"IDX_LOLIREFS_CTRL", u"IDX_ECUVIEW_DTCSET_CTRL",
      u"IDX_ECUVIEW_DTC_CTRL", u"IDX_ECUVIEW_DTCREF_CTRL", u"IDX_LAYERREF_CTRL", u"IDX_FLASHCLASS_CTRL",
      u"IDX_SESSIONDESC_CTRL", u"IDX_SESSIONS_CTRL", u"IDX_DATABLOCKS_CTRL", u"IDX_FLASHDATAS_CTRL",
      u"IDX_PHYSICALMEMS_CTRL", u"IDX_GATEWAYLOLI_CTRL", u"IDX_LINK_COMPARAMREFSLOLI_CTRL_1",
      u"IDX_EXPECTEDIDENTS_CTRL", u"IDFD_MULTIPLE_ECUJOB_NEG_OUTPUT_PARAM", u"IDX_CASE_CTRL",
      u"IDX_DEFAULTCASE_CTRL", u"IDX_FCLASSES_LCTRL", u"IDX_DTCDOPS_LCTRL", u"IDX_ENVDATADESCS_LCTRL",
      u"IDX_DATAOBJECTPROPS_LCTRL", u"IDX_DATAOBJECTPROPSCOMPARAM_LCTRL", u"IDX_STRUCTURES_LCTRL",
      u"IDX_STATICFIELDS_LCTRL", u"IDX_DYNAMICLENGTHFIELDS_LCTRL", u"IDX_DYNAMICENDMARKERFIELDS_LCTRL",
      u"IDX_ENDOFPDUFIELDS_LCTRL", u"IDX_MUXS_LCTRL", u"IDX_STATICLISTS_LCTRL", u"IDX_ENVDATAS_LCTRL",
      u"IDX_TABLES_LCTRL", u"IDX_UNITGROUPS_LCTRL", u"IDX_UNITGROUPSCOMPARAM_LCTRL", u"IDX_UNITS_LCTRL",
      u"IDX_UNITSCOMPARAM_LCTRL", u"IDX_PHYSICALDIMENSIONS_LCTRL", u"IDX_PHYSICALDIMENSIONSCOMPARAM_LCTRL",
      u"IDX_DIAGSERVICES_LCTRL", u"IDX_SINGLEECUJOBS_LCTRL", u"IDX_REQUESTS_LCTRL", u"IDX_POSRESPONSE_LCTRL",
      u"IDX_NEGRESPONSES_LCTRL", u"IDX_GLOBALNEGRESPONSES_LCTRL", u"IDX_COMPARAMREFS_LCTRL",
      u"IDX_VARIABLEGROUPS_LCTRL", u"IDX_PARENTREFS_LCTRL", u"IDX_PHYSSEGMENTS_CTRL",
      u"IDX_LINK_COMPARAMREFSPHVL_CTRL_1", u"IDX_REQUEST_PARAMS_CTRL", u"IDX_RESPONSE_PARAMS_CTRL_ORDERED",
      u"IDX_CHECKSUMS_CTRL_V2", u"IDX_TABLEROW_CTRL", u"IDX_TABLEROWREF_CTRL_0", u"IDX_VEHICLECONNECTORPINS_CTRL",
      u"IDX_INFOCOMPONENTS_CTRL", u"IDX_VEHICLECONNECTORS_CTRL", u"IDX_PHYSICALVEHICLELINKS_CTRL",
      u"IDX_ECUGROUPS_CTRL", u"IDX_LOGICALLINKS_CTRL",
  };
  return lists;
}

// Tab 3 gives the Rules topic; 6, or the -1 that GetCurSel returns without a selection, falls back
// to the general one.
CString COptionDlg::helpTopicOf(int tab) {
  return tab >= 0 && tab < kPageCount ? CString(kPages[tab].helpTopic) : CString(kGeneralHelpTopic);
}

// The page reads its settings, then its frame creates it from its template and owns it.
template <class Page>
Page* COptionDlg::makePage(int index) {
  auto* page = new Page;
  page->readSettings();
  CSubDlgFrame& frame = m_frames[static_cast<size_t>(index)];
  // The placeholder control from the dialog template is attached first, because the page is
  // created inside that frame's window.
  frame.SubclassDlgItem(static_cast<UINT>(kPages[index].frameId), this);
  frame.createSubDialog(page, kPages[index].templateId, false);
  return page;
}

BOOL COptionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  setProgramIcon(this);
  m_tab.SubclassDlgItem(IDC_OPTIONS_TAB, this);
  m_tab.DeleteAllItems();
  for (int i = 0; i < kPageCount; ++i) m_tab.InsertItem(i, kPages[i].caption);
  m_tab.SetCurSel(m_selectedTab);

  // The frames cover the tab control's page area wherever the tab control goes.
  CRect tab, page;
  m_tab.GetWindowRect(&tab);
  ScreenToClient(&tab);
  page = tab;
  // With FALSE, AdjustRect shrinks the tab's window rectangle to the area below and inside the
  // tabs. Both rectangles are in client coordinates of the dialog, so their differences can serve
  // as offsets.
  m_tab.AdjustRect(FALSE, &page);
  m_align.AddItem(IDC_OPTIONS_TAB, 0, AlignKind::StretchKeepRight, 0);
  m_align.AddItem(IDC_OPTIONS_TAB, 0, AlignKind::StretchKeepBottom, 0);
  for (const PageEntry& entry : kPages) {
    m_align.AddItem(entry.frameId, IDC_OPTIONS_TAB, AlignKind::LeftAtLeft, page.left - tab.left);
    m_align.AddItem(entry.frameId, IDC_OPTIONS_TAB, AlignKind::TopAtTop, page.top - tab.top);
    // Sizes are stored as differences from the tab control and are normally negative: a tab 400
    // wide with a page area of 392 gives -8, so at a tab width of 500 the frame becomes 492 wide.
    m_align.AddItem(entry.frameId, IDC_OPTIONS_TAB, AlignKind::WidthOf, page.Width() - tab.Width());
    m_align.AddItem(entry.frameId, IDC_OPTIONS_TAB, AlignKind::HeightOf, page.Height() - tab.Height());
  }
  for (int button : {IDCANCEL, IDOK}) {
    m_align.AddItem(button, IDC_OPTIONS_TAB, AlignKind::MoveKeepRight, 0);
    m_align.AddItem(button, IDC_OPTIONS_TAB, AlignKind::MoveKeepBottom, 0);
  }
  // The rules must be complete before this call. Aligning comes before the pages are made, so they
  // are created in frames that already have their place.
  m_align.InitItems(this);
  m_align.AlignItems(this);

  m_common = makePage<COptionCommonSubDialog>(0);
  m_expertView = makePage<COptionExpertviewSubDialog>(1);
  m_ecuView = makePage<COptionEcuviewSubDialog>(2);
  m_rules = makePage<COptionCheckerSubDialog>(3);
  m_save = makePage<COptionSaveSubDialog>(4);
  m_userInfo = makePage<COptionUserinfoSubDialog>(5);

  showCurrentPage();
  return TRUE;
}

void COptionDlg::showCurrentPage() {
  for (int i = 0; i < kPageCount; ++i) {
    CSubDlgFrame& frame = m_frames[static_cast<size_t>(i)];
    // A frame without a window is skipped, so the call does no harm before makePage has attached
    // the frames.
    if (frame.GetSafeHwnd()) frame.ShowWindow(i == m_selectedTab ? SW_SHOW : SW_HIDE);
  }
}

void COptionDlg::OnSelChangeTab(NMHDR*, LRESULT* result) {
  m_selectedTab = m_tab.GetCurSel();
  showCurrentPage();
  *result = 0;
}

void COptionDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has attached the tab control; the alignment rules do
  // not exist yet at that point.
  if (m_tab.GetSafeHwnd()) m_align.AlignItems(this);
}

BOOL COptionDlg::OnHelpInfo(HELPINFO*) {
  CKelmixApp::showHelpTopic(helpTopicOf(m_selectedTab));
  return TRUE;
}

void COptionDlg::OnOK() {
  // The checks come before the first writeSettings, so a refused entry leaves the dialog open with
  // no setting changed.
  if (!UpdateData(TRUE) || !m_common->UpdateData(TRUE)) return;
  if (m_common->m_csvSeparator.IsEmpty() || m_common->m_csvTextSeparator.IsEmpty()) {
    AfxMessageBox(u"The CSV Separator or CSV Text separator cannot be empty");
    return;
  }
  // Two equal separators, say a semicolon for both, would make it impossible to tell a field's end
  // from a text's border.
  if (m_common->m_csvSeparator == m_common->m_csvTextSeparator) {
    AfxMessageBox(u"The CSV Separator and CSV Text separator cannot be equal");
    return;
  }
  m_common->writeSettings();

  m_expertView->UpdateData(TRUE);
  m_expertView->writeSettings();
  m_ecuView->UpdateData(TRUE);
  m_ecuView->writeSettings();

  m_rules->UpdateData(TRUE);
  // With a main frame the flags go through its setters; without one they are stored directly as 1
  // or 0.
  if (m_frame) {
    m_frame->setOemRulesCheck(m_rules->m_checkOemRules != 0);
    m_frame->setOdxRSCheck(m_rules->m_checkOdxRS != 0);
  } else {
    setCheckOemRules(m_rules->m_checkOemRules != 0 ? 1 : 0);
    setCheckOdxRS(m_rules->m_checkOdxRS != 0 ? 1 : 0);
  }
  // An unchanged selection skips the switch, which would otherwise empty the saved list layouts
  // for nothing.
  if (const int ruleSet = m_rules->getSelectedRuleSet(); ruleSet != getAuthoring()) changeRuleSet(ruleSet);

  // A number out of range has been reported by the page; what it held is stored within range.
  m_save->UpdateData(TRUE);
  setAutoSaveMinutes(m_save->minutes());

  m_userInfo->UpdateData(TRUE);
  m_userInfo->writeSettings();

  // Refreshed last, after the pages are stored and the rule set is switched, so the panes and
  // navigators are rebuilt from the new values.
  if (m_frame) {
    m_frame->updateRuleSetPane();
    m_frame->updateUserClassPane();
    m_frame->refreshAllNavigators();
  }
  // Ends the dialog directly, as CDialog::OnOK would transfer the dialog's data a second time.
  EndDialog(IDOK);
}

void COptionDlg::changeRuleSet(int ruleSet) {
  // Kept before apply overwrites the setting, since the question further down names the rule set
  // being left.
  const int previous = getAuthoring();
  DbManager* manager = m_frame ? m_frame->getActiveDbManager() : nullptr;
  // Held as a callable so that the same steps can run inside withSelectionClosed or, without an
  // active manager, directly.
  auto apply = [ruleSet] {
    setAuthoring(ruleSet);
    for (LPCTSTR list : ruleSetLayoutLists()) setListColumInfo(list, u"");
  };
  // Closing the element dialogs makes their lists write their layouts before they are emptied.
  if (manager) manager->withSelectionClosed(apply);
  else apply();
  DatabaseCheckConfig* config = getCheckerConfiguration();
  // Severities applied without a save would be lost to the new rule set's file.
  if (CCustomCheckerDlg::hasUnsavedSeverities(config)) {
    CString text;
    text.Format(u"The checker rules of the rule set \"%s\" were changed but not saved.\nSave them before the rule set "
                u"is switched?",
                getRuleSetDisplayName(previous).GetString());
    // Answering No does not cancel the switch: the setting has already changed, and the checker
    // still moves to the new folder. The save has to come before setRuleSetFolder, while the
    // configuration still points to the old rule set's folder.
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES) CCustomCheckerDlg::saveOrSay(config);
  }
  config->setRuleSetFolder(MString(getRuleSetFolder(ruleSet).GetString()));
}
