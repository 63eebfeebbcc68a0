// The export wizard's page: the audiences to export for and the folder to write to.
#pragma once

#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/types.h"

#include <vector>

class CExportWizardDlg : public CDialog {
public:
    CExportWizardDlg(std::vector<MString> audiences, CString folder, CWnd* parent);

    CListCtrl m_list;
    CEdit m_folderEdit;
    // After OK: the ticked audiences and the folder.
    std::vector<MString> m_chosen;
    CString m_folder;

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::vector<MString> m_audiences;
};
