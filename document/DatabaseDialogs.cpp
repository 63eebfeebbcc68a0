/*
 * Registers the templates of two modal dialogs about the database file and implements both. Each
 * dialog gets its manager before it is shown, fills its controls in OnInitDialog and reports the
 * user's choice through the value given to EndDialog, so the conversion or read-only opening
 * itself is left to the caller. Both irreversible paths go through the same backup function first,
 * and a false from it leaves the dialog open. The properties dialog has two faces chosen by
 * m_updateMode: an offer to update an older database, or plain information with an editable
 * customer version.
 */
#include "document/DatabaseDialogs.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "appconfig/KelmixPaths.h"
#include "hub/DbManager.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/orvadb.h"

namespace {

std::string u8(const CString& s) { return s.ToUtf8(); }

// Empty without a manager or a database; OnInitDialog relies on that to leave size, date and time
// blank.
CString databasePath(DbManager* m) {
    ODB* db = m ? m->getDatabase() : nullptr;
    return db ? CString(db->getFilePath()) : CString();
}

}  // namespace

// Does nothing itself. A reference to it makes the linker take in this object file, and with it
// the templates registered below.
void linkDocumentResources() {}

AFX_RESOURCES(document_resources) {
    // Static, since the registered template holds a pointer to the items, which must outlive this
    // function. The icon and text start empty and are filled in OnInitDialog.
    static const AFX_DLGITEM migrationItems[] = {
        RcControl(u"", IDC_MIGRATION_ICON, u"Static", SS_ICON, 7, 7, 20, 20),
        RcLText(u"", IDC_MIGRATION_TEXT, 34, 7, 266, 96),
        RcAutoCheckBox(u"Backup the existing database in advance of irreversible migration", IDC_MIGRATION_BACKUP,
                       34, 108, 266, 10),
        RcDefPushButton(u"Yes", IDYES, 98, 126, 50, 14),
        RcPushButton(u"No", IDNO, 154, 126, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 210, 126, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_DATABASE_MIGRATION, u"JQV Kelmot", 0, 0, 307, 147,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8,
                               migrationItems, AFX_DIALOG_ITEMS_COUNT(migrationItems)});

    // Holds the controls of both modes; OnInitDialog hides those the current mode does not use. A
    // control added here therefore has to be put into one of the hide lists there, or it shows in
    // both modes.
    static const AFX_DLGITEM propertiesItems[] = {
        RcLText(u"Database file:", IDC_PROP_FILE_LABEL, 7, 9, 90, 8),
        RcEditText(IDC_PROP_FILE, 100, 7, 200, 12, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER),
        RcLText(u"Loaded database version:", IDC_PROP_LOADED_LABEL, 7, 25, 90, 8),
        RcEditText(IDC_PROP_LOADED, 100, 23, 60, 12, ES_READONLY | WS_BORDER),
        RcLText(u"Current editor version:", IDC_PROP_EDITOR_LABEL, 165, 25, 80, 8),
        RcEditText(IDC_PROP_EDITOR, 245, 23, 55, 12, ES_READONLY | WS_BORDER),
        RcLText(u"Size:", IDC_PROP_SIZE_LABEL, 7, 41, 90, 8),
        RcEditText(IDC_PROP_SIZE, 100, 39, 60, 12, ES_READONLY | WS_BORDER),
        RcLText(u"Date:", IDC_PROP_DATE_LABEL, 165, 41, 25, 8),
        RcEditText(IDC_PROP_DATE, 190, 39, 50, 12, ES_READONLY | WS_BORDER),
        RcLText(u"Time:", IDC_PROP_TIME_LABEL, 245, 41, 20, 8),
        RcEditText(IDC_PROP_TIME, 265, 39, 35, 12, ES_READONLY | WS_BORDER),
        RcLText(u"Customer version (hex):", IDC_PROP_CUSTOMER_LABEL, 7, 57, 90, 8),
        RcEditText(IDC_PROP_CUSTOMER, 100, 55, 60, 12, ES_UPPERCASE | WS_BORDER | WS_TABSTOP),
        RcLText(u"", IDC_PROP_MESSAGE, 7, 73, 293, 72),
        RcAutoCheckBox(u"Save the old database with new name ", IDC_PROP_BACKUP, 7, 150, 140, 10),
        RcEditText(IDC_PROP_BACKUP_NAME, 7, 163, 293, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcPushButton(u"Open in read only mode", IDC_OPEN_READ_ONLY, 7, 183, 95, 14),
        RcPushButton(u"Update database", IDC_UPDATE_DATABASE, 106, 183, 95, 14),
        RcDefPushButton(u"OK", IDOK, 250, 183, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_DB_PROPERTIES, u"Database properties", 0, 0, 307, 204,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8,
                               propertiesItems, AFX_DIALOG_ITEMS_COUNT(propertiesItems)});
}

bool backupDatabaseFile(const CString& databasePath, const CString& backupPath) {
    // The true results cover three cases: a copy was made, no file was in the way, or the user
    // refused to overwrite an existing one. A caller therefore cannot conclude from true that the
    // backup is up to date.
    if (Bramkit::FileTool::exists(u8(backupPath))) {
        CString text;
        text.Format(u"Database  %s  already exists! Overwrite?", backupPath.GetString());
        if (AfxMessageBox(text, MB_YESNO) != IDYES) return true;   // goes on without a backup
        // The old backup goes first because the copy below is asked for with false as its last
        // argument, after the user has agreed to lose that file.
        Bramkit::FileTool::removeFile(u8(backupPath));
    }
    if (Bramkit::FileTool::copyFile(u8(databasePath), u8(backupPath), false)) return true;
    // The user decides: untick the backup, open read-only, or cancel.
    AfxMessageBox(u"Backup old database failed!", MB_OK | MB_ICONEXCLAMATION);
    // The callers return without EndDialog on this, so the user can change the choice and try
    // again.
    return false;
}

// ---------------------------------------------------------------- migration

BEGIN_MESSAGE_MAP(CDatabaseMigrationDlg, CDialog)
    ON_BN_CLICKED(IDYES, OnYes)
    ON_BN_CLICKED(IDNO, OnNo)
END_MESSAGE_MAP()

CDatabaseMigrationDlg::CDatabaseMigrationDlg() : CDialog(IDD_DATABASE_MIGRATION, nullptr) { linkDocumentResources(); }

// The font is created in OnInitDialog; when the dialog was never shown the pointer is still null
// and delete does nothing.
CDatabaseMigrationDlg::~CDatabaseMigrationDlg() { delete m_font; }

// Must run before DoModal: OnInitDialog picks the message by kind, and OnYes takes the path to
// back up from the manager.
void CDatabaseMigrationDlg::setup(DbManager* manager, int kind) {
    m_manager = manager;
    m_kind = kind;
}

// Any kind other than 1 gets the second text, so 0 is not tested for. The closing lines are common
// to both and name the buttons as the template labels them.
CString CDatabaseMigrationDlg::messageText(int kind) {
    CString text = kind == 1
        ? CString(u"You are opening a JQV 8 ODX 2.0.1 legacy database. Any changes will cause the complete loss of "
                  u"runtime capability and requires a full data migration to ODX 2.2.0.")
        : CString(u"You are opening a JQV 7 ODX 2.0.1 database which needs to be migrated to ODX 2.2.0 for editing. "
                  u"Afterwards you cannot edit it with JQV 7 Kelmot or Kelmot for ODX 2.0.1 anymore.");
    text += u"\r\n\r\nDo you really want to open this database for editing? Please select:\r\n";
    text += u"  - \"No\" to open read only\r\n";
    text += u"  - \"Yes\" to migrate irreversibly to ODX 2.2.0\r\n";
    text += u"  - \"Cancel\"\r\n";
    return text;
}

BOOL CDatabaseMigrationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The controls do not own a font given by SetFont, so the dialog keeps it as long as they may
    // draw with it.
    m_font = new CFont;
    m_font->CreatePointFont(100, u"Microsoft Sans Serif");
    // Subclassing ties the members to the windows the template made; the SetFont, SetIcon and
    // SetCheck calls below need that.
    m_text.SubclassDlgItem(IDC_MIGRATION_TEXT, this);
    m_icon.SubclassDlgItem(IDC_MIGRATION_ICON, this);
    m_backup.SubclassDlgItem(IDC_MIGRATION_BACKUP, this);
    m_icon.SetIcon(::LoadIcon(nullptr, IDI_WARNING));
    m_text.SetFont(m_font);
    m_backup.SetFont(m_font);
    m_text.SetWindowText(messageText(m_kind));
    // The backup is on unless the user unticks it, since the migration cannot be undone.
    m_backup.SetCheck(BST_CHECKED);
    return TRUE;
}

void CDatabaseMigrationDlg::OnYes() {
    if (m_backup.GetCheck() == BST_CHECKED) {
        const CString path = databasePath(m_manager);
        // "car.qyd" is copied to "car.qyd_old" in the same folder. When the copy fails the dialog
        // stays open and nothing is migrated.
        if (!backupDatabaseFile(path, path + u"_old")) return;
    }
    // Yes is reported as IDOK, not as IDYES; a caller has to compare with IDOK, IDNO and IDCANCEL.
    EndDialog(IDOK);
}

void CDatabaseMigrationDlg::OnNo() { EndDialog(IDNO); }

// ---------------------------------------------------------------- properties

BEGIN_MESSAGE_MAP(CDbPropertiesDlg, CDialog)
    ON_BN_CLICKED(IDC_UPDATE_DATABASE, OnUpdateDatabase)
    ON_BN_CLICKED(IDC_OPEN_READ_ONLY, OnOpenReadOnly)
    ON_BN_CLICKED(IDC_PROP_BACKUP, OnBackupClicked)
    ON_EN_CHANGE(IDC_PROP_CUSTOMER, OnCustomerVersionChange)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CDbPropertiesDlg::CDbPropertiesDlg() : CDialog(IDD_DB_PROPERTIES, nullptr) { linkDocumentResources(); }

CDbPropertiesDlg::~CDbPropertiesDlg() = default;

void CDbPropertiesDlg::setDbManager(DbManager* manager) {
    m_manager = manager;
    // The root is taken here and not when the dialog opens, so a manager that changes its database
    // afterwards needs another call. A null manager clears it.
    m_root = manager ? manager->getDatabaseRoot() : OmxKelmotDbPtr();
}

CString CDbPropertiesDlg::versionText(uint32_t version) {
    CString text;
    // One byte per part, lowest byte last: 0x00090A0C gives 9, 10 and 12, shown as "9.10.012".
    // Bits above the lower 24 are dropped.
    text.Format(u"%d.%02d.%03d", static_cast<int>((version >> 16) & 0xFF), static_cast<int>((version >> 8) & 0xFF),
                static_cast<int>(version & 0xFF));
    return text;
}

BOOL CDbPropertiesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Disabled in either mode; update mode also hides the button further down.
    if (m_okDisabled) GetDlgItem(IDOK)->EnableWindow(FALSE);
    const CString path = databasePath(m_manager);
    SetDlgItemText(IDC_PROP_FILE, path);
    ODB* db = m_manager ? m_manager->getDatabase() : nullptr;
    // Without a database the loaded version is 0 and shows as "0.00.000".
    const uint32_t loaded = db ? db->getVersion() : 0, editor = DbManager::getApiVersion();
    SetDlgItemText(IDC_PROP_LOADED, versionText(loaded));
    SetDlgItemText(IDC_PROP_EDITOR, versionText(editor));
    // With equal versions there is nothing to convert.
    if (loaded == editor) GetDlgItem(IDC_UPDATE_DATABASE)->EnableWindow(FALSE);
    struct stat st {};
    // Size and time come from the file on disk, so unsaved changes do not show in them. When stat
    // fails the three fields stay empty.
    if (!path.IsEmpty() && ::stat(u8(path).c_str(), &st) == 0) {
        CString size;
        size.Format(u"%lld Bytes", static_cast<long long>(st.st_size));
        SetDlgItemText(IDC_PROP_SIZE, size);
        std::tm local{};
        // The reentrant form writes into our own buffer instead of one shared by the whole
        // process.
        localtime_r(&st.st_mtime, &local);
        char date[64], time[64];
        // %x and %X follow the locale set for the program, so the look of date and time is not
        // fixed.
        std::strftime(date, sizeof date, "%x", &local);
        std::strftime(time, sizeof time, "%X", &local);
        SetDlgItemText(IDC_PROP_DATE, CString(date));
        SetDlgItemText(IDC_PROP_TIME, CString(time));
    }
    // Hiding alone leaves a control enabled, so it is disabled as well.
    auto hide = [this](unsigned id) {
        if (CWnd* w = GetDlgItem(id)) {
            w->EnableWindow(FALSE);
            w->ShowWindow(SW_HIDE);
        }
    };
    if (m_updateMode) {
        SetDlgItemText(IDC_PROP_MESSAGE,
                       u"The version of the loaded database is older than the editor version.\r\n\r\n"
                       u"By using the [Update database] button a backup of the loaded database "
                       u"will be stored with a new name, and your database will be converted into the new version.\r\n\r\n"
                       u"By deselecting the check box, the backup function is deactivated. "
                       u"By using the [Open in read only mode] button your database will be opened in read only mode. "
                       u"In this mode you cannot edit or save the database.\r\n");
        // Setting the mark by code sends no click, so OnBackupClicked does not run; the name field
        // is enabled in the template, which fits the ticked box.
        CheckDlgButton(IDC_PROP_BACKUP, BST_CHECKED);
        SetDlgItemText(IDC_PROP_BACKUP_NAME, path + u"_old");
        // OK stays for a database that differs only in its patch level: it opens it as it is.
        if (m_okDisabled) hide(IDOK);
        // The customer version belongs to the information mode; here the edit is neither
        // subclassed nor bound to the root.
        for (unsigned id : {IDC_PROP_CUSTOMER_LABEL, IDC_PROP_CUSTOMER}) hide(id);
    } else {
        for (unsigned id : {IDC_PROP_MESSAGE, IDC_PROP_BACKUP, IDC_PROP_BACKUP_NAME, IDC_UPDATE_DATABASE,
                            IDC_OPEN_READ_ONLY})
            hide(id);
        layoutInformationMode();
        // The edit needs its window before it is bound, and the root it is bound to is the one
        // setDbManager took.
        m_customerVersion.SubclassDlgItem(IDC_PROP_CUSTOMER, this);
        m_customerVersion.setDbManager(m_manager);
        m_customerVersion.bindTyped(m_root.object(), nullptr, false);
    }
    return TRUE;
}

void CDbPropertiesDlg::layoutInformationMode() {
    // One column of label and value rows; the dialog ends 16 pixels below OK.
    const std::pair<unsigned, unsigned> rows[] = {
        {IDC_PROP_FILE_LABEL, IDC_PROP_FILE}, {IDC_PROP_LOADED_LABEL, IDC_PROP_LOADED},
        {IDC_PROP_EDITOR_LABEL, IDC_PROP_EDITOR}, {IDC_PROP_SIZE_LABEL, IDC_PROP_SIZE},
        {IDC_PROP_DATE_LABEL, IDC_PROP_DATE}, {IDC_PROP_TIME_LABEL, IDC_PROP_TIME},
        {IDC_PROP_CUSTOMER_LABEL, IDC_PROP_CUSTOMER}};
    // Both rectangles are measured once before any row moves, because the first row's controls are
    // themselves moved in the loop.
    CRect label, value;
    GetDlgItem(IDC_PROP_FILE_LABEL)->GetWindowRect(&label);
    ScreenToClient(&label);
    GetDlgItem(IDC_PROP_FILE)->GetWindowRect(&value);
    ScreenToClient(&value);
    // Example in pixels: with the first value at 14 and 20 high, rows are 26 apart and start at
    // 14, 40, 66 and so on; after seven rows y is 196 and OK goes to 200.
    const int rowHeight = value.Height() + 6;
    int y = value.top;
    // Each row takes the size of the file row, so the short fields of the template, such as the
    // date, become as wide as the path.
    for (const auto& [labelId, valueId] : rows) {
        CWnd* l = GetDlgItem(labelId);
        CWnd* v = GetDlgItem(valueId);
        // Two pixels lower than the edit, so the label's text lines up with the text inside the
        // border.
        l->MoveWindow(label.left, y + 2, label.Width(), label.Height());
        v->MoveWindow(value.left, y, value.Width(), value.Height());
        y += rowHeight;
    }
    CWnd* ok = GetDlgItem(IDOK);
    CRect okRect;
    ok->GetWindowRect(&okRect);
    ScreenToClient(&okRect);
    ok->MoveWindow(value.right - okRect.Width(), y + 4, okRect.Width(), okRect.Height());
    // Read again after the move, since the dialog's height follows from the new bottom edge.
    ok->GetWindowRect(&okRect);
    ScreenToClient(&okRect);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // SetWindowPos expects the outer height, while the button's bottom edge is in client
    // coordinates; caption and borders make up the difference.
    const int frameHeight = window.Height() - client.Height();
    SetWindowPos(nullptr, 0, 0, window.Width(), okRect.bottom + 16 + frameHeight, SWP_NOMOVE | SWP_NOZORDER);
}

void CDbPropertiesDlg::OnBackupClicked() {
    // An unticked box greys the name but keeps its text, so ticking it again brings the same name
    // back.
    GetDlgItem(IDC_PROP_BACKUP_NAME)->EnableWindow(IsDlgButtonChecked(IDC_PROP_BACKUP) == BST_CHECKED);
}

// Runs on every change of the text, so the customer version does not wait for OK.
void CDbPropertiesDlg::OnCustomerVersionChange() { m_customerVersion.commit(); }

void CDbPropertiesDlg::OnUpdateDatabase() {
    // Without a backup the name field is not looked at, so even an empty or invalid name does not
    // hold up the update.
    if (IsDlgButtonChecked(IDC_PROP_BACKUP) != BST_CHECKED) {
        EndDialog(IDC_UPDATE_DATABASE);
        return;
    }
    CString backup;
    GetDlgItemText(IDC_PROP_BACKUP_NAME, backup);
    if (backup.IsEmpty()) {
        AfxMessageBox(u"Please enter a name to backup the old database!");
        return;
    }
    const CString path = databasePath(m_manager);
    std::error_code ec;
    // The text comparison catches the plain case; equivalent also finds another spelling or a link
    // that leads to the same file. Without this the overwrite question could end in deleting the
    // database itself. A backup that does not exist yet gives false, not an exception.
    if (backup == path || std::filesystem::equivalent(u8(backup), u8(path), ec)) {
        AfxMessageBox(u"Invalid backup name!");
        // The whole name is selected, so typing replaces it at once.
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_PROP_BACKUP_NAME))) {
            edit->SetFocus();
            edit->SetSel(0, -1);
        }
        return;
    }
    if (!backupDatabaseFile(path, backup)) return;
    EndDialog(IDC_UPDATE_DATABASE);
}

// The control id doubles as the dialog result, as it does for the update button.
void CDbPropertiesDlg::OnOpenReadOnly() { EndDialog(IDC_OPEN_READ_ONLY); }

BOOL CDbPropertiesDlg::OnHelpInfo(HELPINFO*) {
    // The hub may have no help service installed; the key is then still treated as handled.
    if (auto& show = dbHubServices().showHelpTopic) show(getHelpTopicPath(nullptr));
    return TRUE;
}
