// The modal dialogs that name an element outside any element page.
#pragma once

#include "editors/DialogBases.h"
#include "platform/orvadb/types.h"
#include "platform/pavlet/jqvedit.h"

class DbManager;
class CSnLnDescSubDlg;

// Asks for a short name; the caller reads it from m_shortName.GetString() after IDOK and stores it.
class CShortNameDlg : public CDialog {
public:
    // object (may be null) gives the name shown first; flag is kept for the callers.
    CShortNameDlg(ODBObject* object, const CString& title, bool flag, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // An empty name is refused here, as the naming panel refuses it: it would name nothing.
    void OnOK() override;

    CJQVEditShortname m_shortName;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    ODBObjectPtr m_object;
    CString m_title;
    bool m_flag = false;
};

// Edits an element's short name, long name with TI and description in place through the naming
// panel; Cancel writes the five texts back as they were when it opened.
class CSnLnDescDlg : public CDialog {
public:
    CSnLnDescDlg(ODBObject* object, const CString& title, bool shortNameLocked, DbManager* manager,
                 CWnd* parent = nullptr);
    ~CSnLnDescDlg() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    CSnLnDescSubDlg* panel() const { return m_panel; }

protected:
    afx_msg void onOk();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    ODBObjectPtr m_object;
    DbManager* m_manager = nullptr;
    bool m_shortNameLocked = false;
    CSubDlgFrame m_frame;
    CSnLnDescSubDlg* m_panel = nullptr;
    CDlgAlign m_layout;
    CString m_title;
    HICON m_icon = nullptr;
    MString m_savedShortName, m_savedLongName, m_savedLongNameTi, m_savedDescription, m_savedDescriptionTi;
};

// Installs CSnLnDescDlg as the navigators' short-name / long-name / description dialog.
void installNameEntryDialogs();
