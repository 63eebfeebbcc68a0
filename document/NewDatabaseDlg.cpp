/*
 * Registers the templates of two dialogs and runs them: one asks for a project name, the other
 * lists the folders below templates/odx of the installation with check boxes. OnInitDialog
 * attaches the member controls to the template's controls; OnOK reads them, keeps the dialog open
 * on unusable input and otherwise stores the result and ends with IDOK. The name rules sit in a
 * free function, so they also work without a window.
 */
#include "document/NewDatabaseDlg.h"

#include <filesystem>
#include <set>

#include "appconfig/KelmixPaths.h"
#include "hub/DbManager.h"
#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

namespace fs = std::filesystem;

AFX_RESOURCES(new_database_resources) {
    // Static because the registration receives a pointer to this table, not the table itself.
    static const AFX_DLGITEM newItems[] = {
        RcLText(u"Database name", IDC_NEW_DATABASE_LABEL, 7, 9, 60, 8),
        RcEditText(IDC_NEW_DATABASE_NAME, 70, 7, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcDefPushButton(u"OK", IDOK, 116, 28, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 170, 28, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_NEW_DATABASE, u"New database", 0, 0, 227, 49,
                               DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, nullptr, 8,
                               newItems, AFX_DIALOG_ITEMS_COUNT(newItems)});
    // Positions and the list size here are in dialog units and get replaced by pixel values in
    // OnInitDialog; the button size and the dialog size still count.
    static const AFX_DLGITEM templateItems[] = {
        RcControl(u"", IDC_PROT_TEMPLATE_LIST, u"SysListView32",
                  LVS_LIST | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 5, 5, 180, 110),
        RcDefPushButton(u"OK", IDOK, 81, 125, 50, 14),
        RcPushButton(u"Cancel", IDCANCEL, 135, 125, 50, 14),
    };
    // WS_THICKFRAME lets the user resize this dialog, which is why it has OnSize and m_align while
    // the name dialog has neither.
    AfxRegisterDialogTemplate({IDD_SELECT_PROT_TEMPLATES, u"Select protocol templates", 0, 0, 196, 150,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, nullptr, 8,
                               templateItems, AFX_DIALOG_ITEMS_COUNT(templateItems)});
}

CString checkProjectName(const CString& name, const CString& projectsFolder) {
    // The trimmed copy serves the empty test alone: a name of blanks is refused, but " Car" goes
    // on with its leading blank.
    CString trimmed = name;
    trimmed.TrimLeft();
    if (trimmed.IsEmpty()) return u"Empty database name is not allowed";
    CString text;
    // The name becomes one folder below the projects folder: nothing that leaves it.
    bool valid = name != u"." && name != u"..";
    // Stops at the first separator or control character: "a/b" fails at index 1.
    for (int i = 0; i < name.GetLength() && valid; ++i) {
        const char16_t c = name[i];
        valid = c != u'/' && c != u'\\' && c >= 0x20 && c != 0x7F;
    }
    if (!valid) {
        text.Format(u"The project name \"%s\" is not a valid folder name!", name.GetString());
        return text;
    }
    Bramkit::MFileFind finder;
    // Entries without an extension: in practice the project folders.
    for (bool more = finder.findFile(projectsFolder.ToUtf8(), "*"); more;) {
        // Loads the current entry and tells whether another follows, so the getters come after it
        // and the last entry is still handled when it returns false.
        more = finder.findNextFile();
        const CString entry = CString::FromUtf8(finder.getFileName());
        if (entry.Find(u'.') >= 0) continue;
        if (entry.CompareNoCase(name) == 0) {
            text.Format(u"The project name \"%s\" is already in use!\nPlease select a different name.", name.GetString());
            return text;
        }
    }
    return CString();
}

// ---------------------------------------------------------------- new database

CNewDatabase::CNewDatabase(CWnd* parent) : CDialog(IDD_NEW_DATABASE, parent) {}

BOOL CNewDatabase::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_caption.IsEmpty()) SetWindowText(m_caption);
    m_nameField.SubclassDlgItem(IDC_NEW_DATABASE_NAME, this);
    m_nameField.SetWindowText(u"");
    m_nameField.SetFocus();
    // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
    return FALSE;
}

void CNewDatabase::OnOK() {
    const CString projects = CString::FromUtf8(Bramkit::SystemInformation::getProjectPath());
    // Stored before the check, so after a refused name and Cancel the member still holds the
    // refused text.
    m_nameField.GetWindowText(m_name);
    const CString problem = checkProjectName(m_name, projects);
    if (!problem.IsEmpty()) {
        m_nameField.ShowBalloonTip(u"Invalid input", problem, TTI_ERROR);
        return;
    }
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- protocol templates

BEGIN_MESSAGE_MAP(CSelectProtTemplates, CDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CSelectProtTemplates::CSelectProtTemplates(CWnd* parent) : CDialog(IDD_SELECT_PROT_TEMPLATES, parent) {
    std::string installation = Bramkit::SystemInformation::getInstallationPath();
    // The size test keeps a lone "/" intact and guards back() against an empty string.
    while (installation.size() > 1 && (installation.back() == '/' || installation.back() == '\\'))
        installation.pop_back();
    m_templateFolder = Bramkit::PathString(installation).combine("templates").combine("odx");
}

BOOL CSelectProtTemplates::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_PROT_TEMPLATE_LIST, this);
    // Check boxes are an extended list style, which the template's style bits cannot carry; OnOK's
    // GetCheck depends on it.
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    // The list 8 pixels from the left and top, 16 from the right and 52 from the bottom;
    // Cancel 16 below it at the right, OK to its left.
    CRect client, button;
    GetClientRect(&client);
    // These are screen coordinates, but only the width and height are used, so no conversion is
    // needed.
    GetDlgItem(IDCANCEL)->GetWindowRect(&button);
    // A client area of 400 x 300 gives a list from (8, 8) to (384, 248) and buttons at y = 264.
    // With buttons 75 wide, Cancel starts at x = 309 and OK at 228, leaving 6 pixels between them.
    const CRect list(8, 8, client.right - 16, client.bottom - 52);
    m_list.MoveWindow(list.left, list.top, list.Width(), list.Height());
    const int top = list.bottom + 16;
    GetDlgItem(IDCANCEL)->MoveWindow(list.right - button.Width(), top, button.Width(), button.Height());
    GetDlgItem(IDOK)->MoveWindow(list.right - 2 * button.Width() - 6, top, button.Width(), button.Height());
    // The rules are added once the controls have their places; the 16 in the TopAtBottom rules
    // repeats the gap used for top.
    m_align.AddItem(IDC_PROT_TEMPLATE_LIST, 0, AlignKind::StretchKeepRight, 0);
    m_align.AddItem(IDC_PROT_TEMPLATE_LIST, 0, AlignKind::StretchKeepBottom, 0);
    m_align.AddItem(IDCANCEL, 0, AlignKind::MoveKeepRight, 0);
    m_align.AddItem(IDCANCEL, IDC_PROT_TEMPLATE_LIST, AlignKind::TopAtBottom, 16);
    m_align.AddItem(IDOK, 0, AlignKind::MoveKeepRight, 0);
    m_align.AddItem(IDOK, IDC_PROT_TEMPLATE_LIST, AlignKind::TopAtBottom, 16);
    m_align.InitItems(this);

    Bramkit::MFileFind finder;
    for (bool more = finder.findFile(m_templateFolder.str(), "*"); more;) {
        more = finder.findNextFile();
        if (!finder.isDirectory() || finder.getFileName() == "." || finder.getFileName() == "..") continue;
        m_list.InsertItem(m_list.GetItemCount(),
                          CString::FromUtf8(Bramkit::FileTool::fileTitleFromPath(finder.getFileName())));
    }
    return TRUE;
}

void CSelectProtTemplates::OnOK() {
    // The set sorts the paths by UTF-16 code unit, so the result does not depend on the order in
    // which the folders are read: "B" comes before "a".
    std::set<std::u16string> files;
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        if (!m_list.GetCheck(i)) continue;
        Bramkit::MFileFind finder;
        const std::string folder = m_templateFolder.combine(m_list.GetItemText(i, 0).ToUtf8()).str();
        for (bool more = finder.findFile(folder, "*"); more;) {
            more = finder.findNextFile();
            // Takes the files directly inside the folder; subfolders are not entered.
            if (!finder.isDirectory()) files.insert(CString::FromUtf8(finder.getFilePath()).GetString());
        }
    }
    for (const auto& f : files) m_selectedFiles.emplace_back(f.c_str());
    // Also reached when the ticked folders hold no files. The vector is still empty then, so the
    // next OK starts afresh.
    if (m_selectedFiles.empty()) {
        AfxMessageBox(u"No template is selected.");
        return;
    }
    EndDialog(IDOK);
}

void CSelectProtTemplates::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the dialog is being created, before OnInitDialog has attached the
    // list and set up the alignment.
    if (m_list.GetSafeHwnd()) m_align.AlignItems(this);
}

BOOL CSelectProtTemplates::OnHelpInfo(HELPINFO*) {
    // The help service may be unset; the request then counts as handled without showing anything.
    if (auto& show = dbHubServices().showHelpTopic) show(getHelpTopicPath(nullptr));
    return TRUE;
}
