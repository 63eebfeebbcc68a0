/*
 * Lets the user pick one macro name from a sorted list and remembers the pick. OnInitDialog()
 * fills the list and selects the last choice. OnOK(), which a double click also reaches, puts the
 * new choice into the dialog, the process-wide string and the profile.
 */
#include "app/SelectMacroDlg.h"

#include <iterator>

#include "app/KelmixApp.h"
#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "platform/mfc/afxres.h"

namespace {
constexpr AFX_DLGITEM kItems[] = {
    RcListBox(IDC_MACRO_LIST, 7, 7, 172, 116, LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP),
    RcDefPushButton(u"OK", IDOK, 75, 129, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 129, 129, 50, 14),
};
AFX_RESOURCES(select_macro_dialog) {
  AfxRegisterDialogTemplate({IDD_SELECT_MACRO, u"Select Script", 0, 0, 186, 150,
                             DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, u"MS Shell Dlg", 8, kItems,
                             static_cast<int>(std::size(kItems))});
}
}  // namespace

BEGIN_MESSAGE_MAP(CSelectMacroDlg, CDialog)
  ON_LBN_DBLCLK(IDC_MACRO_LIST, OnDblClkList)
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

CSelectMacroDlg::CSelectMacroDlg(const std::vector<CString>& names, CWnd* parent)
    : CDialog(IDD_SELECT_MACRO, parent), m_names(names) {}

// Returns a reference, through which OnOK() replaces the value. The profile is read at the first
// call, and just when the string is still empty, so a choice emptied later is not loaded again.
CString& CSelectMacroDlg::lastChoice() {
  CString& last = kelmot::early::recentlyUsedMacro();
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    if (last.IsEmpty()) last = getRecentlyUsedMacro();
  }
  return last;
}

BOOL CSelectMacroDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_MACRO_LIST, this);
  for (const CString& name : m_names) m_list.AddString(name);
  const CString& last = lastChoice();
  if (!last.IsEmpty()) {
    // FindString matches beginnings: if "Check" is gone, "Check all" may be selected instead.
    const int found = m_list.FindString(-1, last);
    if (found >= 0) m_list.SetCurSel(found);
  }
  return TRUE;
}

void CSelectMacroDlg::OnOK() {
  const int sel = m_list.GetCurSel();
  // Without a selection the empty name is stored too.
  m_choice.Empty();
  if (sel >= 0) m_list.GetText(sel, m_choice);
  lastChoice() = m_choice;
  setRecentlyUsedMacro(m_choice);
  CDialog::OnOK();
}

void CSelectMacroDlg::OnDblClkList() {
  if (m_list.GetCurSel() >= 0) OnOK();
}

BOOL CSelectMacroDlg::OnHelpInfo(HELPINFO*) {
  CKelmixApp::showHelpTopic(u"Kelmot.chm::/Html/Kelmot.html");
  return TRUE;
}
