/*
 * Provides the common dialogs: a file dialog that remembers its last folder in the profile, a
 * folder chooser, a password prompt with optional confirmation, and a question that can be
 * answered for all items at once. The password and question dialogs are private classes built on
 * templates registered here, and callers reach them through the two Std functions. The folder
 * chooser has no template and passes a request to AfxRunPrompt instead.
 */
#include "platform/pavlet/jqvdialogs.h"

#include <algorithm>
#include <filesystem>

#include "platform/mfc/afxres.h"
#include "platform/pavlet/jqvprofile.h"

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kPasswordEdit = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The confirmation row is part of the template in every case; OnInitDialog hides it when it is not
// wanted.
const AFX_DLGITEM kPasswordItems[] = {
    RcLText(u"", IDC_JQV_PROMPT, 7, 7, 206, 16),
    RcEditText(IDC_JQV_PASSWORD, 7, 24, 206, 12, kPasswordEdit),
    RcLText(u"Confirm:", IDC_JQV_CONFIRM_LABEL, 7, 40, 206, 8),
    RcEditText(IDC_JQV_CONFIRM, 7, 50, 206, 12, kPasswordEdit),
    RcDefPushButton(u"OK", IDOK, 109, 68, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 163, 68, 50, 14),
};

const AFX_DLGITEM kYesNoItems[] = {
    RcLText(u"", IDC_JQV_PROMPT, 7, 7, 266, 44),
    RcDefPushButton(u"&Yes", IDYES, 7, 58, 50, 14),
    RcPushButton(u"Yes to &all", IDYESTOALL, 62, 58, 50, 14),
    RcPushButton(u"&No", IDNO, 117, 58, 50, 14),
    RcPushButton(u"No &to all", IDNOTOALL, 172, 58, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 227, 58, 50, 14),
};

AFX_RESOURCES(pavletDialogs) {
  AfxRegisterDialogTemplate({IDD_JQV_PASSWORD, u"Password", 0, 0, 220, 89, kDialogStyle, 0, nullptr,
                             0, kPasswordItems, AFX_DIALOG_ITEMS_COUNT(kPasswordItems)});
  AfxRegisterDialogTemplate({IDD_JQV_YESNOTOALL, u"", 0, 0, 284, 79, kDialogStyle, 0, nullptr, 0,
                             kYesNoItems, AFX_DIALOG_ITEMS_COUNT(kYesNoItems)});
}

// The folder part of a path ("" when there is none).
CString folderOf(const CString& path) {
  // Accepts both separators and takes the later one. "/home/a.txt" gives "/home", while "/a.txt"
  // gives "/" because the root must keep its slash.
  const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
  if (slash < 0) return CString();
  return slash == 0 ? path.Left(1) : path.Left(slash);
}

bool isFolder(const CString& path) {
  // With an error code the check does not throw for a missing or unreachable folder; it answers
  // false.
  std::error_code ec;
  return !path.IsEmpty() && std::filesystem::is_directory(std::filesystem::path(path.ToUtf8()), ec);
}

// Cuts the text to fit and always ends it: "secret" with maxLength 4 becomes "sec" and a null. A
// null buffer is skipped, which StdPasswordDlg relies on when no confirmation is wanted.
void copyOut(const CString& text, LPTSTR buffer, int maxLength) {
  if (!buffer || maxLength <= 0) return;
  const int n = std::min(text.GetLength(), maxLength - 1);
  for (int i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = 0;
}

class CJqvPasswordDialog : public CDialog {
 public:
  CJqvPasswordDialog(CWnd* parent, LPCTSTR prompt, bool confirm, int maxLength, UINT iconId)
      : CDialog(IDD_JQV_PASSWORD, parent),
        m_prompt(prompt),
        m_confirmWanted(confirm),
        m_maxLength(maxLength),
        m_iconId(iconId) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_JQV_PROMPT, m_prompt);
    // The hidden field stays empty, so m_confirm must not be compared in this case.
    if (!m_confirmWanted) {
      if (CWnd* w = GetDlgItem(IDC_JQV_CONFIRM_LABEL)) w->ShowWindow(SW_HIDE);
      if (CWnd* w = GetDlgItem(IDC_JQV_CONFIRM)) w->ShowWindow(SW_HIDE);
    }
    // maxLength counts the terminating null, so 16 allows 15 typed characters. A length of 1 is
    // left out because EM_LIMITTEXT takes 0 as its default maximum, not as no text.
    if (m_maxLength > 1) {
      SendDlgItemMessage(IDC_JQV_PASSWORD, EM_LIMITTEXT, static_cast<WPARAM>(m_maxLength - 1));
      SendDlgItemMessage(IDC_JQV_CONFIRM, EM_LIMITTEXT, static_cast<WPARAM>(m_maxLength - 1));
    }
    // With a null instance LoadIcon finds only the predefined system icons, so iconId has to be
    // one of theirs. Zero means no icon.
    if (m_iconId)
      if (HICON icon = LoadIcon(nullptr, MAKEINTRESOURCE(m_iconId))) SetIcon(icon, FALSE);
    return TRUE;
  }

  // The entries are read on every change, so they are known however the dialog ends.
  CString m_password, m_confirm;

 protected:
  afx_msg void OnChangePassword() { GetDlgItemText(IDC_JQV_PASSWORD, m_password); }
  afx_msg void OnChangeConfirm() { GetDlgItemText(IDC_JQV_CONFIRM, m_confirm); }

  CString m_prompt;
  bool m_confirmWanted;
  int m_maxLength;
  UINT m_iconId;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CJqvPasswordDialog, CDialog)
  ON_EN_CHANGE(IDC_JQV_PASSWORD, OnChangePassword)
  ON_EN_CHANGE(IDC_JQV_CONFIRM, OnChangeConfirm)
END_MESSAGE_MAP()

class CJqvYesNoToAllDialog : public CDialog {
 public:
  CJqvYesNoToAllDialog(CWnd* parent, LPCTSTR caption, LPCTSTR text)
      : CDialog(IDD_JQV_YESNOTOALL, parent), m_caption(caption), m_text(text) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    SetDlgItemText(IDC_JQV_PROMPT, m_text);
    return TRUE;
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const int id = LOWORD(wParam);
    // CDialog closes by itself only for OK and Cancel, so these four buttons must end the dialog
    // here with their own id as the result. Cancel goes on to the base class.
    if (HIWORD(wParam) == BN_CLICKED &&
        (id == IDYES || id == IDNO || id == IDYESTOALL || id == IDNOTOALL)) {
      EndDialog(id);
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }

 private:
  CString m_caption, m_text;
};

}  // namespace

// ---------------------------------------------------------------- file dialog

CJqvFileDialog::CJqvFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                               DWORD dwFlags, LPCTSTR lpszFilter, LPCTSTR lpszProfileSection,
                               LPCTSTR lpszProfileEntry, LPCTSTR lpszInitialFolder, int,
                               CWnd* pParentWnd, BOOL)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd),
      m_section(lpszProfileSection),
      m_entry(lpszProfileEntry),
      m_defaultFolder(lpszInitialFolder) {}

// Only stored here; DoModal hands it to the dialog structure, so it must be set before that call.
void CJqvFileDialog::SetTitleString(LPCTSTR title) { m_titleText = title; }

void CJqvFileDialog::SetOkButtonString(LPCTSTR text) { m_okText = text; }  // CFileDialog shows it

// The remembered folder wins only while it still exists; otherwise the caller's initial folder is
// returned unchecked. Without both a section and an entry nothing is looked up.
CString CJqvFileDialog::GetStartFolder() const {
  if (!m_section.IsEmpty() && !m_entry.IsEmpty()) {
    const CString remembered = JqvGetProfileString(m_section, m_entry);
    if (isFolder(remembered)) return remembered;
  }
  return m_defaultFolder;
}

INT_PTR CJqvFileDialog::DoModal() {
  // Kept in a member because m_ofn holds a bare pointer into the string, which must live until the
  // dialog closes.
  m_initialDir = GetStartFolder();
  m_ofn.lpstrInitialDir = m_initialDir.IsEmpty() ? nullptr : m_initialDir.GetString();
  if (!m_titleText.IsEmpty()) {
    m_title = m_titleText;
    m_ofn.lpstrTitle = m_title.GetString();
  }
  const INT_PTR result = CFileDialog::DoModal();
  if (result == IDOK && !m_section.IsEmpty() && !m_entry.IsEmpty()) {
    // With several files chosen, the first one decides the folder to remember.
    const CString chosen = GetPathCount() > 0 ? GetPathAt(0) : GetPathName();
    const CString folder = folderOf(chosen);
    // A path without a folder part leaves the earlier remembered folder in place.
    if (!folder.IsEmpty()) JqvWriteProfileString(m_section, m_entry, folder);
  }
  return result;
}

// ---------------------------------------------------------------- folder dialog

CXFolderDialog::CXFolderDialog(LPCTSTR lpszInitialFolder, DWORD, CWnd* pParentWnd)
    : m_initial(lpszInitialFolder), m_parent(pParentWnd) {}

INT_PTR CXFolderDialog::DoModal() {
  AfxPromptRequest request;
  request.kind = AfxPromptKind::Folder;
  request.caption = m_title;
  request.text = m_title;
  request.initialDir = m_initial;
  request.okText = m_okText;
  AfxPromptAnswer answer;
  AfxRunPrompt(request, answer);
  // An OK without a usable path counts as a cancel, and m_path keeps its former value.
  if (answer.result != IDOK || answer.paths.empty() || answer.paths.front().IsEmpty())
    return IDCANCEL;
  m_path = answer.paths.front();
  // Removes trailing separators, so "/data/x//" becomes "/data/x". The length check keeps a lone
  // "/" as the root.
  while (m_path.GetLength() > 1 && (m_path.Right(1) == u"/" || m_path.Right(1) == u"\\"))
    m_path = m_path.Left(m_path.GetLength() - 1);
  return IDOK;
}

// ---------------------------------------------------------------- password, yes/no to all

INT_PTR StdPasswordDlg(LPCTSTR prompt, LPTSTR password, LPTSTR confirmation, int maxLength,
                       UINT iconId, CWnd* pParentWnd, LPCTSTR) {
  // Repeats until the entries match or the user gives up. Each round builds a new dialog, so both
  // fields start empty again. On any result but IDOK the caller's buffers are left untouched.
  for (;;) {
    // The confirmation buffer doubles as the switch: a null pointer hides the second field and
    // skips the comparison.
    CJqvPasswordDialog dlg(pParentWnd, prompt, confirmation != nullptr, maxLength, iconId);
    const INT_PTR result = dlg.DoModal();
    if (result != IDOK) return result;
    // Compares the full entries, before copyOut can shorten them.
    if (confirmation && dlg.m_password != dlg.m_confirm) {
      AfxMessageBox(u"The two passwords differ. Please enter them again.", MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    copyOut(dlg.m_password, password, maxLength);
    copyOut(dlg.m_confirm, confirmation, maxLength);
    return IDOK;
  }
}

int StdYesNoToAllDlg(LPCTSTR caption, LPCTSTR text, CWnd* pParentWnd) {
  CJqvYesNoToAllDialog dlg(pParentWnd, caption, text);
  const INT_PTR result = dlg.DoModal();
  switch (result) {
    case IDYES: case IDNO: case IDYESTOALL: case IDNOTOALL: return static_cast<int>(result);
    // Any other result, such as a dialog that could not be shown, is reported as a cancel, so
    // callers have five answers to handle.
    default: return IDCANCEL;
  }
}
