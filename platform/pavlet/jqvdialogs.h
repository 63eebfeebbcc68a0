// The library's common dialogs: a file dialog that remembers its folder, a folder dialog, a
// password dialog and a yes/no-to-all question. All of them go through the prompter, so tests
// answer them with scripted steps.
#pragma once

#include "platform/mfc/afxprompt.h"
#include "platform/mfc/afxwin.h"

// A file dialog (open or save) that starts in the folder it was left in last time: the folder
// of the chosen file is kept under a profile section and entry. Without a remembered folder
// (or when that folder is gone) it starts in the initial folder given.
class CJqvFileDialog : public CFileDialog {
 public:
  CJqvFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                 LPCTSTR lpszFileName = nullptr,
                 DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                 LPCTSTR lpszFilter = nullptr, LPCTSTR lpszProfileSection = nullptr,
                 LPCTSTR lpszProfileEntry = nullptr, LPCTSTR lpszInitialFolder = nullptr,
                 int nReserved = 0, CWnd* pParentWnd = nullptr, BOOL bExplorerStyle = TRUE);

  void SetTitleString(LPCTSTR title);
  void SetOkButtonString(LPCTSTR text);
  const CString& GetOkButtonString() const { return m_okText; }
  // IDOK when a file was chosen; the chosen folder is then remembered.
  INT_PTR DoModal() override;
  // The folder the next DoModal starts in.
  CString GetStartFolder() const;

 protected:
  CString m_section, m_entry, m_defaultFolder, m_titleText;
};

// Chooses a folder. GetPath gives it without a trailing separator.
class CXFolderDialog {
 public:
  explicit CXFolderDialog(LPCTSTR lpszInitialFolder = nullptr, DWORD dwFlags = 0,
                          CWnd* pParentWnd = nullptr);
  void SetTitle(LPCTSTR title) { m_title = title; }
  void SetTitleString(LPCTSTR title) { m_title = title; }
  void SetOkButtonString(LPCTSTR text) { m_okText = text; }
  INT_PTR DoModal();
  CString GetPath() const { return m_path; }

 private:
  CString m_initial, m_title, m_okText, m_path;
  CWnd* m_parent;
};

// Asks for a password: prompt, the buffer that receives it (maxLength characters with the
// terminating zero), and, when a confirmation buffer is given, a second entry that must match
// before the dialog ends with IDOK. iconId names the window's icon resource (0 for none).
INT_PTR StdPasswordDlg(LPCTSTR prompt, LPTSTR password, LPTSTR confirmation, int maxLength,
                       UINT iconId, CWnd* pParentWnd, LPCTSTR helpTopic);

// A question with Yes, Yes to all, No, No to all and Cancel; gives IDYES, IDYESTOALL, IDNO,
// IDNOTOALL or IDCANCEL.
constexpr int IDYESTOALL = 14, IDNOTOALL = 15;
int StdYesNoToAllDlg(LPCTSTR caption, LPCTSTR text, CWnd* pParentWnd = nullptr);

// Dialog templates of the library (ids 28001-28010 are the library's).
constexpr UINT IDD_JQV_PASSWORD = 28001, IDD_JQV_YESNOTOALL = 28002;
constexpr int IDC_JQV_PROMPT = 1001, IDC_JQV_PASSWORD = 1002, IDC_JQV_CONFIRM_LABEL = 1003,
              IDC_JQV_CONFIRM = 1004;
