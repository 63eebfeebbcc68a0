// The dialogs the document shows about the database file itself: the ODX 2.0.1 migration
// question and the database properties (with the update offer for an older database).
#pragma once

#include "editors/Reserved3UnsignedEdit.h"

#include "document/resources/resource.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/classes.h"

class DbManager;

// Makes the backup of a database before an irreversible step. False keeps the dialog open
// (the copy failed); true goes on, with or without a backup.
bool backupDatabaseFile(const CString& databasePath, const CString& backupPath);

class CDatabaseMigrationDlg : public CDialog {
public:
    CDatabaseMigrationDlg();
    ~CDatabaseMigrationDlg() override;
    // kind 1: a legacy database, 0: an ODX 2.0.1 one.
    void setup(DbManager* manager, int kind);
    // The message for a kind, with the four fixed lines.
    static CString messageText(int kind);

    BOOL OnInitDialog() override;
    afx_msg void OnYes();
    afx_msg void OnNo();

private:
    DbManager* m_manager = nullptr;
    CFont* m_font = nullptr;
    CStatic m_text;
    CStatic m_icon;
    CButton m_backup;
    int m_kind = 0;
    DECLARE_MESSAGE_MAP()
};

class CDbPropertiesDlg : public CDialog {
public:
    CDbPropertiesDlg();
    ~CDbPropertiesDlg() override;
    // Stores the manager and takes the database root; may be called again before DoModal.
    void setDbManager(DbManager* manager);
    // "%d.%02d.%03d" of major, minor and patch.
    static CString versionText(uint32_t version);

    bool m_updateMode = false;
    bool m_okDisabled = false;

    BOOL OnInitDialog() override;
    afx_msg void OnUpdateDatabase();
    afx_msg void OnOpenReadOnly();
    afx_msg void OnBackupClicked();
    afx_msg BOOL OnHelpInfo(HELPINFO* info);

private:
    void layoutInformationMode();
    DbManager* m_manager = nullptr;
    OmxKelmotDbPtr m_root;
    CReserved_3UnsignedEdit<OmxKelmotDb> m_customerVersion;
    afx_msg void OnCustomerVersionChange();
    DECLARE_MESSAGE_MAP()
};
