/*
 * Drives the modal file, folder, password and yes/no-to-all dialogs without a user and checks what
 * they return and remember. A test queues its AfxPromptStep answers first and then opens the
 * dialog, which takes its answer from that queue in the order of adding. The fixture gives each
 * test a fresh directory with two folders to choose and a registry of its own, so a remembered
 * folder can only come from the test itself. Prompt mode, script and the registry variable are
 * shared by the whole process, so SetUp sets them anew each time.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/pavlet/jqvdialogs.h"
#include "platform/pavlet/jqvprofile.h"
#include "platform/win32/winreg.h"

namespace {

namespace fs = std::filesystem;

CString u16(const fs::path& p) { return CString::FromUtf8(p.string()); }

// Prompts are answered by script; the registry lives in a folder of the test's own.
class PavletDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test programs that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("kelmot-pavlet-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run with the same process id could have left its registry here, and an old
    // remembered folder would break the first check.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "first");
    fs::create_directories(dir_ / "second");
    ::setenv("KELMOT_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
    // Must come after the variable is set: the reload makes the store drop what an earlier test
    // wrote and start from this test's folder.
    kelmot::registry::reloadStore();
    AfxSetPromptMode(AfxPromptMode::Script);
    AfxPromptScriptClear();
  }
  void TearDown() override {
    // A step left over means that a prompt the test expected never opened.
    EXPECT_EQ(AfxPromptScriptRemaining(), 0u);
    AfxPromptScriptClear();
    ::unsetenv("KELMOT_REGISTRY_DIR");
    fs::remove_all(dir_);
  }

  // An empty path adds no entry to the step's paths, which is how a cancelled dialog or an OK
  // without a choice is scripted.
  static AfxPromptStep fileStep(AfxPromptKind kind, int answer, const CString& path) {
    AfxPromptStep step;
    step.kind = kind;
    step.answer = answer;
    if (!path.IsEmpty()) step.paths.push_back(path);
    return step;
  }

  fs::path dir_;
};

TEST_F(PavletDialogs, FileDialogRemembersItsFolderUnderTheProfileEntry) {
  const CString initial = u16(dir_);
  // Each call builds a new dialog with the same section and entry, so what a later one knows must
  // have come through the profile and not from an earlier object.
  auto make = [&] {
    return CJqvFileDialog(TRUE, u"*.qyd", u"*.qyd", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                          u"QYD Files (*.qyd)|*.qyd|JYR Files (*.jyr)|*.jyr||", u"Preferences",
                          u"FilePathStringSelect", initial, 0, nullptr, 1);
  };
  {
    CJqvFileDialog dlg = make();
    EXPECT_EQ(dlg.GetStartFolder(), initial);  // nothing remembered yet
    dlg.SetTitleString(u"Select database to compare with");
    dlg.SetOkButtonString(u"Select");
    AfxPromptScriptAdd(fileStep(AfxPromptKind::FileOpen, IDOK, u16(dir_ / "first" / "a.qyd")));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), u16(dir_ / "first" / "a.qyd"));
  }
  // Only the folder is stored: choosing first/a.qyd leaves first, without the file name.
  EXPECT_EQ(JqvGetProfileString(u"Preferences", u"FilePathStringSelect"), u16(dir_ / "first"));
  {
    CJqvFileDialog dlg = make();
    EXPECT_EQ(dlg.GetStartFolder(), u16(dir_ / "first"));
    // Cancel leaves the remembered folder as it was.
    AfxPromptScriptAdd(fileStep(AfxPromptKind::FileOpen, IDCANCEL, CString()));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(JqvGetProfileString(u"Preferences", u"FilePathStringSelect"), u16(dir_ / "first"));
  // Survives a new start of the program.
  kelmot::registry::reloadStore();
  EXPECT_EQ(make().GetStartFolder(), u16(dir_ / "first"));
  // A remembered folder that is gone is not offered.
  fs::remove_all(dir_ / "first");
  EXPECT_EQ(make().GetStartFolder(), initial);
  // Another entry is another memory; save dialogs remember too.
  CJqvFileDialog save(FALSE, u"csv", u"*.csv", 0xC04, u"CSV Files (*.csv)|*.csv||", u"Preferences",
                      u"LastCSVPath", initial, 0, nullptr, 1);
  AfxPromptScriptAdd(fileStep(AfxPromptKind::FileSave, IDOK, u16(dir_ / "second" / "x.csv")));
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(JqvGetProfileString(u"Preferences", u"LastCSVPath"), u16(dir_ / "second"));
}

TEST_F(PavletDialogs, FolderDialog) {
  CXFolderDialog dlg(u16(dir_));
  dlg.SetTitle(u"Select Export Directory");
  dlg.SetOkButtonString(u"Save");
  // The scripted path ends in a slash; GetPath gives it back without one.
  AfxPromptScriptAdd(fileStep(AfxPromptKind::Folder, IDOK, u16(dir_ / "second") + u"/"));
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetPath(), u16(dir_ / "second"));
  CXFolderDialog empty(u16(dir_));
  AfxPromptScriptAdd(fileStep(AfxPromptKind::Folder, IDOK, CString()));  // OK without a folder
  EXPECT_EQ(empty.DoModal(), IDCANCEL);
}

// The lambda holds copies of its arguments because it runs later, while the dialog is open. It
// fills both fields and returns the dialog's answer.
AfxPromptStep passwordStep(const CString& password, const CString& confirm, int answer = IDOK) {
  AfxPromptStep step;
  step.kind = AfxPromptKind::ModalDialog;
  step.templateId = IDD_JQV_PASSWORD;
  step.onDialog = [password, confirm, answer](CDialog& d) {
    d.SetDlgItemText(IDC_JQV_PASSWORD, password);
    d.SetDlgItemText(IDC_JQV_CONFIRM, confirm);
    return answer;
  };
  return step;
}

TEST_F(PavletDialogs, PasswordDialogFillsTheBuffer) {
  TCHAR buffer[256] = {};
  // The confirmation stays empty, yet OK is accepted: with a null confirmation buffer the two
  // fields are not compared.
  AfxPromptScriptAdd(passwordStep(u"geheim", CString()));
  EXPECT_EQ(StdPasswordDlg(u"Enter current password...", buffer, nullptr, 256, 99, nullptr, u""),
            IDOK);
  EXPECT_EQ(CString(buffer), u"geheim");
  // The buffer's length bounds the answer.
  TCHAR small[4] = {};
  // Four elements hold three characters and the terminating null, so abcdef is cut to abc and the
  // call still returns IDOK.
  AfxPromptScriptAdd(passwordStep(u"abcdef", CString()));
  EXPECT_EQ(StdPasswordDlg(u"p", small, nullptr, 4, 0, nullptr, u""), IDOK);
  EXPECT_EQ(CString(small), u"abc");
  TCHAR untouched[8] = u"keep";
  AfxPromptScriptAdd(passwordStep(u"x", CString(), IDCANCEL));
  EXPECT_EQ(StdPasswordDlg(u"p", untouched, nullptr, 8, 0, nullptr, u""), IDCANCEL);
  EXPECT_EQ(CString(untouched), u"keep");
}

TEST_F(PavletDialogs, NewPasswordMustBeConfirmed) {
  TCHAR password[256] = {}, confirmation[256] = {};
  // Three prompts belong to one call: the unequal pair brings up the warning, and after it the
  // password dialog opens again and takes the equal pair.
  AfxPromptScriptAdd(passwordStep(u"one", u"two"));
  AfxPromptStep warning;
  warning.kind = AfxPromptKind::MessageBox;
  warning.match = u"differ";
  warning.answer = IDOK;
  AfxPromptScriptAdd(warning);
  AfxPromptScriptAdd(passwordStep(u"same", u"same"));
  EXPECT_EQ(StdPasswordDlg(u"Define new database password...", password, confirmation, 256, 99,
                           nullptr, u""),
            IDOK);
  EXPECT_EQ(CString(password), u"same");
  EXPECT_EQ(CString(confirmation), u"same");
}

TEST_F(PavletDialogs, YesNoToAll) {
  // The step returns each answer from the dialog in turn, and the function must hand it on
  // unchanged, the two to-all answers included.
  for (int answer : {IDYES, IDYESTOALL, IDNO, IDNOTOALL, IDCANCEL}) {
    AfxPromptStep step;
    step.kind = AfxPromptKind::ModalDialog;
    step.templateId = IDD_JQV_YESNOTOALL;
    step.onDialog = [answer](CDialog& d) {
      CString text;
      d.GetDlgItemText(IDC_JQV_PROMPT, text);
      // The prompt must reach the control with its mixed line breaks as they were passed.
      EXPECT_EQ(text, u"ODX File:\nx.odx\nalready exists!\r\n\nOverwrite?");
      return answer;
    };
    AfxPromptScriptAdd(step);
    EXPECT_EQ(StdYesNoToAllDlg(u"Overwrite", u"ODX File:\nx.odx\nalready exists!\r\n\nOverwrite?"),
              answer);
  }
  // Hidden runs take the safe answer.
  AfxSetPromptMode(AfxPromptMode::Hidden);
  // No step is queued here: a hidden dialog does not use the script, so TearDown still finds it
  // empty.
  EXPECT_EQ(StdYesNoToAllDlg(u"Overwrite", u"?"), IDCANCEL);
  AfxSetPromptMode(AfxPromptMode::Script);
}

}  // namespace
