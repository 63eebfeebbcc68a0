/*
 * Shows the customized severities as one text and returns the author's answer as the dialog's
 * result: IDC_USE_DEFAULTS for the defaults, otherwise what the base dialog gives for OK or
 * Cancel.
 */
#include "app/CheckRulesWarningDlg.h"

#include "app/KelmixApp.h"
#include "app/ProgramIcon.h"
#include "app/resources/options_resource.h"
#include "app/resources/resource.h"

using namespace kelmot::res;

// The extern declaration in the header gives this const external linkage; without it
// CCustomCheckerDlg could not link to it.
const char16_t* const kCheckerRulesHelpTopic = u"Kelmot.chm::/Html/CustomizeCheckerRules.html";

BEGIN_MESSAGE_MAP(CCheckRulesWarningDlg, CDialog)
  ON_BN_CLICKED(IDC_USE_DEFAULTS, OnUseDefaults)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CCheckRulesWarningDlg::CCheckRulesWarningDlg(const CString& changes, CWnd* parent)
    : CDialog(IDD_CHECK_RULES_WARNING, parent), m_changes(changes) {
  linkOptionResources();
}

BOOL CCheckRulesWarningDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  setProgramIcon(this);
  if (auto* picture = static_cast<CStatic*>(GetDlgItem(IDC_WARNING_ICON))) picture->SetIcon(::LoadIcon(nullptr, IDI_WARNING));
  SetDlgItemText(IDC_WARNING_CHANGES, m_changes);
  // The answer has the focus, not the list of changes.
  GotoDlgCtrl(GetDlgItem(IDOK));
  // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose the
  // control itself.
  return FALSE;
}

void CCheckRulesWarningDlg::OnUseDefaults() { EndDialog(IDC_USE_DEFAULTS); }

BOOL CCheckRulesWarningDlg::OnHelpInfo(HELPINFO*) {
  CKelmixApp::showHelpTopic(kCheckerRulesHelpTopic);
  return TRUE;
}
