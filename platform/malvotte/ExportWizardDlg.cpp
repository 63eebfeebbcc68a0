/*
 * Lets the user tick audiences and name a folder for an export. OnInitDialog fills the list from
 * m_audiences, and OnOK turns the ticks into m_chosen, which the caller reads with m_folder once
 * the dialog has closed.
 */
#include "platform/malvotte/ExportWizardDlg.h"

#include "platform/malvotte/resources/resource.h"

CExportWizardDlg::CExportWizardDlg(std::vector<MString> audiences, CString folder, CWnd* parent)
    : CDialog(IDD_MALVOTTE_EXPORT_WIZARD, parent), m_folder(std::move(folder)), m_audiences(std::move(audiences)) {
    linkMalvotteResources();
}

BOOL CExportWizardDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The controls exist only after the base class call above.
    m_list.SubclassDlgItem(IDC_MALVOTTE_AUDIENCES, this);
    m_folderEdit.SubclassDlgItem(IDC_MALVOTTE_FOLDER, this);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, u"Audience", LVCFMT_LEFT, 300);
    for (const MString& a : m_audiences) {
        const int row = m_list.InsertItem(m_list.GetItemCount(), CString(a));
        m_list.SetCheck(row, TRUE);   // all audiences: the unfiltered export
    }
    m_folderEdit.SetWindowText(m_folder);
    return TRUE;
}

void CExportWizardDlg::OnOK() {
    m_chosen.clear();
    // Row i stands for m_audiences[i], so the list must keep its order of insertion.
    for (int i = 0, n = m_list.GetItemCount(); i < n; ++i)
        if (m_list.GetCheck(i)) m_chosen.push_back(m_audiences[static_cast<size_t>(i)]);
    m_folderEdit.GetWindowText(m_folder);
    m_folder.Trim();
    // Returning without the base class's OnOK keeps the dialog open for another try.
    if (m_chosen.empty()) {
        AfxMessageBox(u"Please select at least one audience!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (m_folder.IsEmpty()) {
        AfxMessageBox(u"Please enter the folder to export to!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDialog::OnOK();
}
