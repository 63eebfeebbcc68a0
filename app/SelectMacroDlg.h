// The choice of a macro for "Run script...": a sorted list of the macros of the configuration
// folder, the last choice selected.
#pragma once

#include <vector>

#include "platform/mfc/afxwin.h"

constexpr UINT IDD_SELECT_MACRO = 310;
constexpr int IDC_MACRO_LIST = 1658;

class CSelectMacroDlg : public CDialog {
 public:
  CSelectMacroDlg(const std::vector<CString>& names, CWnd* parent = nullptr);
  // The chosen name after IDOK (empty when none was selected).
  const CString& getChoice() const { return m_choice; }
  // The last choice of this process, loaded from the profile at first use.
  static CString& lastChoice();

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  afx_msg void OnDblClkList();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CString> m_names;
  CListBox m_list;
  CString m_choice;
};
