// The new-database, protocol-template and database-properties dialogs.
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "doc_support.h"
#include "document/DatabaseDialogs.h"
#include "document/NewDatabaseDlg.h"

using namespace doctest;
using kelmot::test::PromptScript;

namespace {

// SendMessage returns only after the handlers have run, so the caller can check their effect on
// the next line.
void pressOk(CDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); }
// The control's id goes in the low word and the notification code in the high word. BN_CLICKED is
// 0, which is why pressOk can pass IDOK unpacked.
void pressButton(CDialog& d, UINT id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

}  // namespace

TEST_F(DocFixture, NewDatabaseNames) {
    fs::create_directories(dir() / "install" / "projects" / "Motor");
    // The projects folder is the user's; here it is moved beside the test's installation.
    ::setenv("BRAMKIT_PROJECT_PATH", (dir() / "install" / "projects").c_str(), 1);
    struct Row {
        const char16_t* typed;
        const char16_t* balloon;   // null: accepted
    };
    // Blanks alone count as an empty name, while "  Brake" is accepted with its leading blanks.
    // "MOTOR" collides with the folder "Motor" created above, so the comparison ignores case.
    const Row rows[] = {
        {u"   ", u"Empty database name is not allowed"},
        {u"", u"Empty database name is not allowed"},
        {u"  Brake", nullptr},
        {u"MOTOR", u"The project name \"MOTOR\" is already in use!\nPlease select a different name."},
        {u"a/b", u"The project name \"a/b\" is not a valid folder name!"},
        {u"..", u"The project name \"..\" is not a valid folder name!"},
        {u"a\\b", u"The project name \"a\\b\" is not a valid folder name!"},
        {u"a\x01b", u"The project name \"a\x01b\" is not a valid folder name!"},
        {u".", u"The project name \".\" is not a valid folder name!"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(kelmot::test::utf8(r.typed));
        CNewDatabase dlg;
        CString title, text;
        bool shown = false;
        PromptScript script;
        // The callback returns IDCANCEL in every row. That closes a dialog whose OK was refused;
        // where the name was accepted, OK has already ended it and DoModal still gives IDOK.
        script.dialog(IDD_NEW_DATABASE, [&](CDialog& d) {
            d.SetDlgItemText(IDC_NEW_DATABASE_NAME, r.typed);
            pressOk(d);
            // Read inside the callback, while the field's window still exists.
            shown = AfxGetEditBalloonTip(d.GetDlgItem(IDC_NEW_DATABASE_NAME)->m_hWnd, title, text);
            return IDCANCEL;
        });
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(result, r.balloon ? IDCANCEL : IDOK);
        EXPECT_EQ(shown, r.balloon != nullptr);
        if (r.balloon) {
            EXPECT_EQ(title, u"Invalid input");
            EXPECT_EQ(text, r.balloon);
        } else {
            EXPECT_EQ(dlg.getDatabaseName(), r.typed);   // returned as typed
        }
    }
}

// A refused name, refused by a click on OK or by Enter: the reason stays beside the field while
// the mouse moves over the dialog, and goes with the next key typed into the field.
TEST_F(DocFixture, ARefusedProjectNameSaysWhyUntilTheNameIsTypedAgain) {
    ::setenv("BRAMKIT_PROJECT_PATH", (dir() / "install" / "projects").c_str(), 1);
    fs::create_directories(dir() / "install" / "projects");
    for (const bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "OK clicked" : "Enter pressed");
        CNewDatabase dlg;
        PromptScript script;
        script.dialog(IDD_NEW_DATABASE, [&](CDialog& d) {
            kelmot::test::showActive(&d);
            CWnd* field = d.GetDlgItem(IDC_NEW_DATABASE_NAME);
            // The field needs the focus for the typed characters and, in the second round, for
            // Enter.
            field->SetFocus();
            kelmot::test::typeText(field, "a/b");
            if (byClick)
                kelmot::test::systemClick(d.GetDlgItem(IDOK), 5, 5);
            else
                kelmot::test::pressKey(field, Qt::Key_Return);
            // The mouse on its way over the dialog, as the window system reports it.
            QWidget* top = d.GetQWidget()->window();
            // The mouse passes over Cancel, the label and OK. GetWindowRect gives screen
            // coordinates, while mouseMove expects a position within the window, hence the
            // mapping; the 3 pixels put the point just inside each control.
            for (UINT id : {UINT(IDCANCEL), IDC_NEW_DATABASE_LABEL, UINT(IDOK)}) {
                CRect r;
                d.GetDlgItem(id)->GetWindowRect(&r);
                QTest::mouseMove(top->windowHandle(), top->mapFromGlobal(QPoint(r.left + 3, r.top + 3)));
                kelmot::test::pump(150);
            }
            CString title, text;
            EXPECT_TRUE(AfxGetEditBalloonTip(field->m_hWnd, title, text));
            EXPECT_EQ(title, u"Invalid input");
            EXPECT_EQ(text, u"The project name \"a/b\" is not a valid folder name!");
            field->SetFocus();
            // Backspace only changes the text and OK is not pressed again, so it is the edit
            // itself that takes the balloon away, not a new check of the name.
            kelmot::test::pressKey(field, Qt::Key_Backspace);
            EXPECT_FALSE(AfxGetEditBalloonTip(field->m_hWnd, title, text));
            return IDCANCEL;
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // Nothing may be left in the script: this shows that the dialog really opened and that the
        // expectations in the callback were run.
        EXPECT_EQ(script.remaining(), 0u);
    }
}

TEST_F(DocFixture, ProtocolTemplates) {
    {
        // No template folder: an empty list, and OK says so.
        CSelectProtTemplates dlg;
        PromptScript script;
        script.dialog(IDD_SELECT_PROT_TEMPLATES, [](CDialog& d) {
            EXPECT_EQ(static_cast<CListCtrl*>(d.GetDlgItem(IDC_PROT_TEMPLATE_LIST))->GetItemCount(), 0);
            pressOk(d);
            return IDCANCEL;
        });
        // The box comes up during pressOk, while the dialog is still open; the dialog then ends
        // through the callback's IDCANCEL.
        script.messageBox(u"No template is selected.");
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    const fs::path odx = dir() / "install" / "templates" / "odx";
    // Each template folder becomes one entry of the list, so three are expected below; the
    // "nested" folders must not add entries.
    for (const char* folder : {"CAN", "DoIP", "KLine"}) fs::create_directories(odx / folder / "nested");
    // The files are created empty, so a selection can depend only on their folder and name.
    for (const char* f : {"CAN/a.odx-c", "CAN/b.odx-cs", "CAN/nested/deep.odx-c", "DoIP/c.odx-d", "KLine/d.odx-c"})
        std::fclose(std::fopen((odx / f).c_str(), "w"));
    CSelectProtTemplates dlg;
    PromptScript script;
    script.dialog(IDD_SELECT_PROT_TEMPLATES, [](CDialog& d) {
        auto* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_PROT_TEMPLATE_LIST));
        EXPECT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(list->GetItemText(0, 0), u"CAN");
        // Entries 0 and 1 are CAN and DoIP; KLine stays unticked, so d.odx-c must be missing from
        // the result.
        list->SetCheck(0, TRUE);
        list->SetCheck(1, TRUE);
        pressOk(d);
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<std::string> files;
    // Made relative to the template folder and then sorted, so the comparison depends neither on
    // the temporary directory nor on the order in which the dialog returns the files.
    // CAN/nested/deep.odx-c is absent: only files directly in a ticked folder are taken.
    for (const CString& f : dlg.getSelectedFiles()) files.push_back(fs::relative(f.ToUtf8(), odx).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"CAN/a.odx-c", "CAN/b.odx-cs", "DoIP/c.odx-d"}));
}

TEST_F(DocFixture, CustomerVersionIsHexadecimalAndPersists) {
    makeDatabase(file("Engine.qyd"));
    auto doc = newDocument();
    ASSERT_TRUE(doc->OnOpenDocument(cs(file("Engine.qyd"))));
    DbManager* m = doc->getDbManager();
    CDbPropertiesDlg dlg;
    dlg.setDbManager(m);
    PromptScript script;
    script.dialog(IDD_DB_PROPERTIES, [&](CDialog& d) {
        // Update is available only in update mode, which this test does not switch on;
        // UpdateBackupNames does.
        EXPECT_FALSE(d.GetDlgItem(IDC_UPDATE_DATABASE)->IsWindowEnabled());
        CString size;
        d.GetDlgItemText(IDC_PROP_SIZE, size);
        EXPECT_EQ(size.Right(6), u" Bytes");
        // The field writes through to the database with each change, before OK: "ff" is read as
        // hexadecimal and gives 255 at once.
        d.SetDlgItemText(IDC_PROP_CUSTOMER, u"ff");
        EXPECT_EQ(m->getDatabaseRoot()->getReserved_3(), 255u);
        CString shown;
        m->getDatabaseRoot()->setReserved_3(0xABC);   // a change from elsewhere is shown
        d.GetDlgItemText(IDC_PROP_CUSTOMER, shown);
        EXPECT_EQ(shown, u"ABC");
        // An emptied field counts as 0 and does not keep the previous 0xABC.
        d.SetDlgItemText(IDC_PROP_CUSTOMER, u"");
        EXPECT_EQ(m->getDatabaseRoot()->getReserved_3(), 0u);
        d.SetDlgItemText(IDC_PROP_CUSTOMER, u"1F");
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Each byte is one part of the version: 0x01, 0x02 and 0x03 give "1", "02" and "003", the
    // second padded to two digits and the third to three.
    EXPECT_EQ(CDbPropertiesDlg::versionText(0x010203), u"1.02.003");
    ASSERT_TRUE(doc->OnSaveDocument(nullptr));
    ASSERT_TRUE(doc->closeDatabase(true, false));
    // Opened afresh after the document has closed, so the 0x1F comes from the saved file and not
    // from the document's memory.
    ODB* db = openKelmotDb(MString(cs(file("Engine.qyd")).GetString()).c_str(), true);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->getRoot()->getReserved_3(), 0x1Fu);
    db->release();
}

TEST_F(DocFixture, UpdateBackupNames) {
    makeDatabase(file("Engine.qyd"));
    // This is the name the dialog proposes for the backup, so rows that leave the field alone run
    // into an existing file.
    makeDatabase(file("Engine.qyd_old"));
    auto doc = newDocument();
    ASSERT_TRUE(doc->OnOpenDocument(cs(file("Engine.qyd"))));
    // One way of filling in the backup field before Update is pressed. A `result` of
    // IDC_UPDATE_DATABASE means that the dialog accepted and closed; IDCANCEL means that it stayed
    // open until the callback ended it. `answerOverwrite` of 0 stands for a plain OK.
    struct Row {
        const char* name;
        std::function<void(CDialog&)> fill;
        std::vector<const char16_t*> messages;   // answered Yes / OK in order
        int answerOverwrite;
        INT_PTR result;
        bool backupMade;
    };
    const fs::path db = file("Engine.qyd");
    // The row with "." in the path shows that the database is recognised under another spelling,
    // not just by equal text. "ENGINE.qyd" counts as a different file, which needs a file system
    // that tells case apart. The folder "missing" is not created, so the copy into it fails.
    const Row rows[] = {
        {"empty name", [](CDialog& d) { d.SetDlgItemText(IDC_PROP_BACKUP_NAME, u""); },
         {u"Please enter a name to backup the old database!"}, 0, IDCANCEL, false},
        {"the database itself", [&](CDialog& d) { d.SetDlgItemText(IDC_PROP_BACKUP_NAME, cs(db)); },
         {u"Invalid backup name!"}, 0, IDCANCEL, false},
        {"the database under another spelling",
         [&](CDialog& d) { d.SetDlgItemText(IDC_PROP_BACKUP_NAME, cs(dir() / "." / "Engine.qyd")); },
         {u"Invalid backup name!"}, 0, IDCANCEL, false},
        {"another case is another file", [&](CDialog& d) { d.SetDlgItemText(IDC_PROP_BACKUP_NAME, cs(file("ENGINE.qyd"))); },
         {}, 0, IDC_UPDATE_DATABASE, true},
        {"existing backup, No goes on without", [](CDialog&) {}, {u"already exists! Overwrite?"}, IDNO, IDC_UPDATE_DATABASE, false},
        {"existing backup, Yes replaces it", [](CDialog&) {}, {u"already exists! Overwrite?"}, IDYES, IDC_UPDATE_DATABASE, true},
        {"backup unticked", [](CDialog& d) { d.CheckDlgButton(IDC_PROP_BACKUP, BST_UNCHECKED); }, {}, 0, IDC_UPDATE_DATABASE, false},
        {"failed copy keeps the dialog open",
         [&](CDialog& d) { d.SetDlgItemText(IDC_PROP_BACKUP_NAME, cs(dir() / "missing" / "b.qyd")); },
         {u"Backup old database failed!"}, 0, IDCANCEL, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one directory, so the copy made by the row about case is cleared before
        // each round; removing a file that is not there does no harm.
        fs::remove(file("ENGINE.qyd"));
        // Engine.qyd_old exists before and after, so only its write time can show that it was
        // replaced.
        const auto before = fs::last_write_time(file("Engine.qyd_old"));
        CDbPropertiesDlg dlg;
        // Set before the dialog opens, since the callback already expects the proposed backup name
        // and presses Update.
        dlg.m_updateMode = true;
        dlg.setDbManager(doc->getDbManager());
        PromptScript script;
        script.dialog(IDD_DB_PROPERTIES, [&](CDialog& d) {
            CString backup;
            d.GetDlgItemText(IDC_PROP_BACKUP_NAME, backup);
            EXPECT_EQ(backup, cs(db) + u"_old");
            r.fill(d);
            pressButton(d, IDC_UPDATE_DATABASE);
            return IDCANCEL;
        });
        for (const char16_t* text : r.messages) script.messageBox(text, r.answerOverwrite ? r.answerOverwrite : IDOK);
        EXPECT_EQ(dlg.DoModal(), r.result);
        // Row names double as switches here: "case" and "existing backup" select the file checks,
        // so these words must stay in the names if a row is renamed.
        if (std::string(r.name).find("case") != std::string::npos) EXPECT_TRUE(fs::exists(file("ENGINE.qyd")));
        if (std::string(r.name).find("existing backup") != std::string::npos)
            EXPECT_EQ(fs::last_write_time(file("Engine.qyd_old")) != before || !r.backupMade, true);
    }
    doc->closeDatabase(true, false);
}
