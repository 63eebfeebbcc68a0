// The two small dialogs of new databases: the name of a new project database, and the choice
// of protocol templates shipped with the installation.
#pragma once

#include <vector>

#include "document/resources/resource.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxcmn.h"
#include "platform/pavlet/dlgalign.h"

// Why a project name cannot be used ("" when it can): empty, not a single folder name, or the
// name of an existing project folder (ignoring case). Serves the dialog and automation callers.
CString checkProjectName(const CString& name, const CString& projectsFolder);

class CNewDatabase : public CDialog {
public:
    explicit CNewDatabase(CWnd* parent = nullptr);
    void setCaption(const CString& caption) { m_caption = caption; }
    // The name as typed, after IDOK.
    CString getDatabaseName() const { return m_name; }

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CEdit m_nameField;
    CString m_name;
    CString m_caption;
};

class CSelectProtTemplates : public CDialog {
public:
    explicit CSelectProtTemplates(CWnd* parent = nullptr);
    // Full paths of the files of the ticked template folders, after IDOK.
    const std::vector<CString>& getSelectedFiles() const { return m_selectedFiles; }
    const Bramkit::PathString& getTemplateFolder() const { return m_templateFolder; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);

private:
    CDlgAlign m_align;
    CListCtrl m_list;
    Bramkit::PathString m_templateFolder;
    std::vector<CString> m_selectedFiles;
    DECLARE_MESSAGE_MAP()
};
