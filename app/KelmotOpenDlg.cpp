/*
 * Adds a choice of two views to the file dialog and turns the text picked into a number when the
 * dialog ends.
 */
#include "app/KelmotOpenDlg.h"

#include "appconfig/profilenames.h"

CKelmotOpenDlg::CKelmotOpenDlg(BOOL, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, LPCTSTR section,
                               LPCTSTR entry, LPCTSTR initialFolder, int reserved, CWnd* parent, BOOL explorer)
    : CJqvFileDialog(TRUE, defExt, fileName, flags, filter, section, entry, initialFolder, reserved, parent, explorer) {
  // Inserted in this order, not sorted: the Expert-View comes first and is selected.
  AddChoice(kLabel, {CString(kelmot::names::ExpertView), CString(kelmot::names::EcuView)}, 0);
}

INT_PTR CKelmotOpenDlg::DoModal() {
  const INT_PTR result = CJqvFileDialog::DoModal();
  // Read after the base call and also when the user cancels, so the return value, not the view
  // choice, tells whether a file was picked.
  const CString text = GetChoiceText().Left(40);
  m_viewChoice = text == kelmot::names::EcuView ? 1 : text == kelmot::names::ExpertView ? 0 : -1;
  return result;
}
