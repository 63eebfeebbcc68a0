// "Warning: Checker rules customized!": the rules whose severity is no longer the default,
// before the author accepts them ("OK") or goes back to the defaults ("&Use Defaults", which
// ends the dialog with IDC_USE_DEFAULTS).
#pragma once

#include "platform/mfc/afxwin.h"

class CCheckRulesWarningDlg : public CDialog {
 public:
  CCheckRulesWarningDlg(const CString& changes, CWnd* parent);
  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnUseDefaults();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  CString m_changes;
};

// The checker dialogs' help page.
extern const char16_t* const kCheckerRulesHelpTopic;
