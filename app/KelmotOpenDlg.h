// The file dialog of the Open and Browse commands, with the choice of the view to open.
#pragma once

#include "platform/pavlet/jqvdialogs.h"

class CKelmotOpenDlg : public CJqvFileDialog {
 public:
  CKelmotOpenDlg(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags, LPCTSTR lpszFilter,
                 LPCTSTR lpszProfileSection, LPCTSTR lpszProfileEntry, LPCTSTR lpszInitialFolder, int nReserved = 0,
                 CWnd* pParentWnd = nullptr, BOOL bExplorerStyle = TRUE);
  INT_PTR DoModal() override;
  // After the dialog: 0 "Expert-View", 1 "ECU-View", -1 anything else.
  int getViewChoice() const { return m_viewChoice; }
  static constexpr const char16_t* kLabel = u"View to open:";

 private:
  int m_viewChoice = -1;
};
