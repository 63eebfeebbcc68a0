// Dialogs from templates: subclassed items, the dialog manager, PreTranslateMessage against
// accelerators, modal loops answered by the prompter's script, focus moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <QtTest>
#include <QtWidgets>

#include "platform/mfc/afxddv.h"
#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

using namespace mfctest;
using kelmot::test::PromptScript;
using kelmot::test::pressKey;
using kelmot::test::showActive;
using kelmot::test::typeText;

namespace {

constexpr UINT IDD_FORM = 9101, IDD_PANEL = 9102, IDD_ASK = 9103, IDD_HOST = 9104, IDD_PAGE = 9105, IDD_TABS = 9106;
constexpr int IDC_NAME = 1001, IDC_VALUE = 1002, IDC_CHECK = 1003, IDC_COMBO = 1004, IDC_FRAME = 1005,
              IDC_PANEL_EDIT = 1101, IDC_HOST_OK = 1201;

const AFX_DLGITEM formItems[] = {
    RcLText(u"&Name:", IDC_STATIC, 7, 7, 40, 8),
    RcEditText(IDC_NAME, 50, 5, 100, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
    RcEditText(IDC_VALUE, 50, 23, 100, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_DISABLED),
    RcAutoCheckBox(u"Check", IDC_CHECK, 50, 41, 60, 10),
    RcComboBox(IDC_COMBO, 50, 55, 100, 60, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
    RcLText(u"", IDC_FRAME, 7, 75, 150, 40, WS_DISABLED),
    RcDefPushButton(u"OK", IDOK, 50, 120, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 105, 120, 50, 14),
};
const AFX_DLGITEM panelItems[] = {
    RcEditText(IDC_PANEL_EDIT, 2, 2, 80, 14),
};
// A dialog whose default push button is not IDOK, with a place for a panel.
const AFX_DLGITEM hostItems[] = {
    RcLText(u"", IDC_FRAME, 5, 5, 110, 30),
    RcDefPushButton(u"&OK", IDC_HOST_OK, 5, 40, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 60, 40, 50, 14),
};
const AFX_DLGITEM askItems[] = {
    RcEditText(IDC_NAME, 5, 5, 100, 14),
    RcDefPushButton(u"OK", IDOK, 5, 25, 50, 14),
    RcPushButton(u"Cancel", IDCANCEL, 60, 25, 50, 14),
};

AFX_RESOURCES(dialogTestResources) {
  AfxRegisterDialogTemplate({IDD_FORM, u"Form", 0, 0, 170, 140, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, u"MS Sans Serif", 8,
                             formItems, AFX_DIALOG_ITEMS_COUNT(formItems)});
  AfxRegisterDialogTemplate({IDD_PANEL, u"", 0, 0, 90, 20, WS_CHILD | DS_CONTROL, 0, nullptr, 8, panelItems,
                             AFX_DIALOG_ITEMS_COUNT(panelItems)});
  AfxRegisterDialogTemplate({IDD_ASK, u"Ask", 0, 0, 120, 45, WS_POPUP | WS_CAPTION, 0, nullptr, 8, askItems,
                             AFX_DIALOG_ITEMS_COUNT(askItems)});
  AfxRegisterDialogTemplate({IDD_HOST, u"Host", 0, 0, 120, 60, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, nullptr, 8,
                             hostItems, AFX_DIALOG_ITEMS_COUNT(hostItems)});
  AfxRegisterDialogTemplate({IDD_TABS, u"Tabs", 0, 0, 200, 120, WS_POPUP | WS_CAPTION, 0, nullptr, 8, nullptr, 0});
  // A child dialog that is a window of its own (no DS_CONTROL): a page.
  AfxRegisterDialogTemplate({IDD_PAGE, u"", 0, 0, 90, 20, WS_CHILD, 0, nullptr, 8, panelItems,
                             AFX_DIALOG_ITEMS_COUNT(panelItems)});
}

class NameEdit : public CEdit {
 public:
  int changes = 0;

 protected:
  afx_msg void OnChange() { ++changes; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(NameEdit, CEdit)
  ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

// A panel: Enter and Escape do nothing.
class Panel : public CDialog {
 public:
  Panel() : CDialog(IDD_PANEL) {}
  void OnOK() override {}
  void OnCancel() override {}
};

class FormDialog : public CDialog {
 public:
  FormDialog() : CDialog(IDD_FORM) {}
  NameEdit name;
  CEdit value;
  CButton check;
  CComboBox combo;
  Panel panel;
  std::vector<std::string> events;
  CRect nameRectBefore;
  DWORD valueStyleBefore = 0;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    GetDlgItem(IDC_NAME)->GetWindowRect(&nameRectBefore);
    ScreenToClient(&nameRectBefore);
    GetDlgItem(IDC_NAME)->SetWindowText(u"start");
    valueStyleBefore = GetDlgItem(IDC_VALUE)->GetStyle();
    name.SubclassDlgItem(IDC_NAME, this);
    value.SubclassDlgItem(IDC_VALUE, this);
    check.SubclassDlgItem(IDC_CHECK, this);
    combo.SubclassDlgItem(IDC_COMBO, this);
    combo.AddString(u"beta");
    combo.AddString(u"Alpha");
    combo.AddString(u"gamma");
    GetDlgItem(IDC_FRAME)->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    panel.Create(IDD_PANEL, GetDlgItem(IDC_FRAME));
    panel.ShowWindow(SW_SHOW);
    return TRUE;
  }
  void OnOK() override {
    events.push_back("OnOK");
    CDialog::OnOK();
  }
  void OnCancel() override {
    events.push_back("OnCancel");
    CDialog::OnCancel();
  }

 protected:
  afx_msg void OnCheck() { events.push_back("check " + std::to_string(check.GetCheck())); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FormDialog, CDialog)
  ON_BN_CLICKED(IDC_CHECK, OnCheck)
END_MESSAGE_MAP()

TEST(Dialog, TemplateItemsKeepTheirStateWhenSubclassed) {
  PromptScript script;
  script.dialog(IDD_FORM, [](CDialog& d) {
    auto& f = static_cast<FormDialog&>(d);
    CRect after;
    f.name.GetWindowRect(&after);
    f.ScreenToClient(&after);
    EXPECT_EQ(after, f.nameRectBefore);
    EXPECT_GT(after.Width(), 100);  // dialog units became pixels
    CString text;
    f.name.GetWindowText(text);
    EXPECT_EQ(kelmot::test::utf8(text), "start");
    EXPECT_EQ(f.value.GetStyle(), f.valueStyleBefore);
    EXPECT_FALSE(f.value.IsWindowEnabled());
    EXPECT_EQ(CWnd::FromHandle(f.GetDlgItem(IDC_NAME)->GetSafeHwnd()), &f.name);
    EXPECT_TRUE(CWnd::GetFocus() == &f.name);  // OnInitDialog returned TRUE
    // The subclassed edit's map sees its own notifications now.
    f.name.SetWindowText(u"x");
    EXPECT_EQ(f.name.changes, 1);
    // CBS_SORT from the template, case-insensitive.
    CString first;
    f.combo.GetLBText(0, first);
    EXPECT_EQ(kelmot::test::utf8(first), "Alpha");
    EXPECT_EQ(f.combo.FindStringExact(-1, u"GAMMA"), 2);
    EXPECT_EQ(f.combo.FindStringExact(-1, u"gam"), CB_ERR);
    // The modeless panel sits inside the static frame.
    EXPECT_EQ(f.panel.GetParent(), f.GetDlgItem(IDC_FRAME));
    EXPECT_TRUE(f.panel.GetDlgItem(IDC_PANEL_EDIT) != nullptr);
    return IDCANCEL;
  });
  FormDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dlg.name.GetSafeHwnd(), nullptr);
}

// Qt keeps an accessible interface for each control it announced (every SetWindowText does) until
// the control's widget ends: a closed dialog must leave none behind, nor leave any other listener
// of its widgets' end unheard.
TEST(Dialog, ClosingReleasesWhatQtKeptForItsControls) {
  std::vector<QAccessible::Id> ids;
  int endsHeard = 0, widgets = 0;
  PromptScript script;
  script.dialog(IDD_FORM, [&](CDialog& d) {
    QWidget* top = d.GetQWidget();
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    for (QWidget* w : all) {
      if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w)) ids.push_back(QAccessible::uniqueId(iface));
      QObject::connect(w, &QObject::destroyed, [&endsHeard] { ++endsHeard; });
    }
    widgets = static_cast<int>(all.size());
    return IDCANCEL;
  });
  FormDialog dlg;
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_GT(ids.size(), 8u);
  EXPECT_EQ(endsHeard, widgets);
  int kept = 0;
  for (QAccessible::Id id : ids) kept += QAccessible::accessibleInterface(id) != nullptr;
  EXPECT_EQ(kept, 0) << "of " << ids.size() << " accessible interfaces";
}

TEST(Dialog, DialogManagerMovesFocusAndMapsEnterAndEscape) {
  PromptScript script;
  script.dialog(IDD_FORM, [](CDialog& d) {
    auto& f = static_cast<FormDialog&>(d);
    CWnd* panelEdit = f.panel.GetDlgItem(IDC_PANEL_EDIT);
    EXPECT_EQ(CWnd::GetFocus(), &f.name);
    // Tab skips the disabled edit, then enters the panel (WS_EX_CONTROLPARENT).
    pressKey(&f.name, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), &f.check);
    pressKey(&f.check, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), &f.combo);
    pressKey(&f.combo, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), panelEdit);
    pressKey(panelEdit, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(CWnd::GetFocus(), &f.combo);
    // Space on the check box toggles it, then BN_CLICKED.
    f.check.SetFocus();
    pressKey(&f.check, Qt::Key_Space);
    EXPECT_EQ(f.check.GetCheck(), BST_CHECKED);
    f.check.SetCheck(BST_UNCHECKED);  // silent
    // (Enter and Escape in the panel: EnterAndEscapeFromAnEmbeddedPanelReachItsDialog.)
    // Escape in the dialog itself is IDCANCEL.
    f.name.SetFocus();
    pressKey(&f.name, Qt::Key_Escape);
    return -5;  // not used: the dialog ended already
  });
  FormDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(join(dlg.events), "check 1 OnCancel");
}

TEST(Dialog, EnterPressesTheDefaultButton) {
  PromptScript script;
  script.dialog(IDD_FORM, [](CDialog& d) {
    auto& f = static_cast<FormDialog&>(d);
    typeText(&f.name, "q");
    pressKey(&f.name, Qt::Key_Return);
    return 0;
  });
  FormDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(join(dlg.events), "OnOK");
  EXPECT_EQ(dlg.name.changes, 1);
}

// A panel (DS_CONTROL) in a frame of a dialog, or a page of its own; each logs what the dialog
// manager gives it.
class LoggingChild : public CDialog {
 public:
  explicit LoggingChild(UINT id, std::vector<std::string>* log) : CDialog(id), log_(log) {}
  void OnOK() override { log_->push_back("child OK"); }
  void OnCancel() override { log_->push_back("child Cancel"); }

 private:
  std::vector<std::string>* log_;
};

class HostDialog : public CDialog {
 public:
  explicit HostDialog(UINT childTemplate) : CDialog(IDD_HOST), child(childTemplate, &log) {}
  std::vector<std::string> log;
  LoggingChild child;
  CWnd* childEdit() { return child.GetDlgItem(IDC_PANEL_EDIT); }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CWnd* frame = GetDlgItem(IDC_FRAME);
    // As the program's panel frames do.
    frame->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    child.Create(child.GetTemplateId(), frame);
    child.ShowWindow(SW_SHOW);
    return TRUE;
  }
  void OnOK() override {
    log.push_back("host OK");
    CDialog::OnOK();
  }
  void OnCancel() override {
    log.push_back("host Cancel");
    CDialog::OnCancel();
  }

 protected:
  afx_msg void OnHostOk() {
    log.push_back("host default button");
    EndDialog(IDC_HOST_OK);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HostDialog, CDialog)
  ON_BN_CLICKED(IDC_HOST_OK, OnHostOk)
END_MESSAGE_MAP()

// Enter takes the dialog's default push button (the one the template makes default, whatever its
// id) and Escape its Cancel, also from a field of a panel embedded in it; a child dialog that is a
// window of its own (a page) keeps both keys.
TEST(Dialog, EnterAndEscapeFromAnEmbeddedPanelReachItsDialog) {
  const struct {
    UINT child;
    Qt::Key key;
    INT_PTR result;
    const char* log;
  } cases[] = {
      {IDD_PANEL, Qt::Key_Return, IDC_HOST_OK, "host default button"},
      {IDD_PANEL, Qt::Key_Escape, IDCANCEL, "host Cancel"},
      {IDD_PAGE, Qt::Key_Return, IDCANCEL, "child OK"},
      {IDD_PAGE, Qt::Key_Escape, IDCANCEL, "child Cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.child) + (c.key == Qt::Key_Return ? " Enter" : " Escape"));
    PromptScript script;
    script.dialog(IDD_HOST, [&](CDialog& d) {
      auto& host = static_cast<HostDialog&>(d);
      CWnd* edit = host.childEdit();
      edit->SetFocus();
      pressKey(edit, c.key);
      return IDCANCEL;  // the dialog went on: the script ends it
    });
    HostDialog dlg(c.child);
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(join(dlg.log), c.log);
  }
}

// A modal dialog opened from inside a field's key handler: the field loses the focus to it
// and gets it back; message boxes inside are answered by the script.
class AskDialog : public CDialog {
  DECLARE_DYNAMIC(AskDialog)

 public:
  AskDialog() : CDialog(IDD_ASK) {}
  CString answer;
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, IDC_NAME, answer); }
};

IMPLEMENT_DYNAMIC(AskDialog, CDialog)

class OpeningEdit : public CEdit {
 public:
  std::vector<std::string> events;
  INT_PTR result = 0;
  CString answer;

 protected:
  afx_msg void OnChar(UINT c, UINT r, UINT f) {
    if (c != 3) return CEdit::OnChar(c, r, f);  // Ctrl+C asks
    AskDialog dlg;
    result = dlg.DoModal();
    answer = dlg.answer;
    events.push_back("asked");
  }
  afx_msg void OnKillFocus(CWnd* n) {
    events.push_back("kill");
    CEdit::OnKillFocus(n);
  }
  afx_msg void OnSetFocus(CWnd* o) {
    events.push_back("set");
    CEdit::OnSetFocus(o);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OpeningEdit, CEdit)
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

TEST(Dialog, ModalLoopFromAKeyHandlerWithScriptedAnswers) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  OpeningEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 24), &frame, 3));
  showActive(&frame);
  edit.SetFocus();
  edit.events.clear();
  PromptScript script;
  script.dialog(IDD_ASK, [](CDialog& d) {
    CWnd* e = d.GetDlgItem(IDC_NAME);
    EXPECT_EQ(CWnd::GetFocus(), e);
    typeText(e, "yes");
    EXPECT_EQ(AfxMessageBox(u"Really?", MB_YESNO), IDYES);
    pressKey(e, Qt::Key_Return);
    return 0;
  });
  script.messageBox(u"Really", IDYES);
  pressKey(&edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(edit.result, IDOK);
  EXPECT_EQ(kelmot::test::utf8(edit.answer), "yes");
  // The field gets the focus back as the dialog goes, before DoModal returns.
  EXPECT_EQ(join(edit.events), "kill set asked");
  EXPECT_EQ(CWnd::GetFocus(), &edit);
  CString t;
  edit.GetWindowText(t);
  EXPECT_EQ(kelmot::test::utf8(t), "");  // Ctrl+C went to the handler, not to the edit
}

TEST(Prompter, HiddenModeAnswersSafelyAndWritesTheText) {
  std::vector<std::string> out;
  AfxSetHiddenOutput([&](const CString& s) { out.push_back(kelmot::test::utf8(s)); });
  AfxSetPromptMode(AfxPromptMode::Hidden);
  struct Case {
    UINT type;
    int answer;
  } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL},
               {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT}};
  for (const Case& c : cases) EXPECT_EQ(AfxMessageBox(u"Disk full", c.type), c.answer);
  AskDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
  CFileDialog fd(TRUE);
  EXPECT_EQ(fd.DoModal(), IDCANCEL);
  AfxSetPromptMode(AfxPromptMode::Script);
  AfxSetHiddenOutput(nullptr);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out[0], "message box: Disk full");
  EXPECT_EQ(out[6], "dialog: 9103 AskDialog \"Ask\"");
}

TEST(Prompter, ScriptAnswersFileDialogsAndReportsUnexpectedPrompts) {
  {
    PromptScript script;
    script.file(AfxPromptKind::FileSave, {CString(u"/tmp/out")});
    CFileDialog fd(FALSE, u"odx");
    EXPECT_EQ(fd.DoModal(), IDOK);
    EXPECT_EQ(kelmot::test::utf8(fd.GetPathName()), "/tmp/out.odx");
    EXPECT_EQ(kelmot::test::utf8(fd.GetFileExt()), "odx");
  }
  // Swap the failure handler to see that an unexpected prompt is reported and answered safely.
  std::vector<std::string> unexpected;
  AfxSetUnexpectedPromptHandler([&](const AfxPromptRequest& r) { unexpected.push_back(kelmot::test::utf8(r.text)); });
  PromptScript script;
  EXPECT_EQ(AfxMessageBox(u"Delete all?", MB_YESNO), IDNO);
  EXPECT_EQ(unexpected, (std::vector<std::string>{"Delete all?"}));
  EXPECT_EQ(kelmot::test::utf8(script.log().front()), "message box: Delete all?");
  AfxSetUnexpectedPromptHandler([](const AfxPromptRequest& r) { ADD_FAILURE() << "unexpected prompt " << kelmot::test::utf8(r.text); });
}

// A scripted save answer stands for a name chosen in the dialog: replacing an existing file is
// asked as the desktop's dialog asks it, and only where the caller wants the question.
TEST(Prompter, ScriptedSaveOverAnExistingFileAsksWhenTheCallerWantsIt) {
  char tmpl[] = "/tmp/kelmot_overwrite_XXXXXX";
  const std::string folder = mkdtemp(tmpl);
  const std::string path = folder + "/there.bin";
  std::fclose(std::fopen(path.c_str(), "w"));
  const struct {
    DWORD flags;
    const char16_t* question;
    int answer;
    INT_PTR result;
  } cases[] = {
      {OFN_OVERWRITEPROMPT, u"there.bin already exists.", IDNO, IDCANCEL},
      {OFN_OVERWRITEPROMPT, u"there.bin already exists.", IDYES, IDOK},
      {OFN_HIDEREADONLY, nullptr, 0, IDOK},
  };
  for (const auto& c : cases) {
    PromptScript script;
    script.file(AfxPromptKind::FileSave, {CString::FromUtf8(path)});
    if (c.question) script.messageBox(c.question, c.answer);
    CFileDialog fd(FALSE, u"bin", nullptr, c.flags);
    EXPECT_EQ(fd.DoModal(), c.result) << c.flags << " " << c.answer;
    EXPECT_EQ(fd.GetPathName().IsEmpty(), c.result != IDOK);
  }
  std::remove(path.c_str());
  std::remove(folder.c_str());
}

TEST(Prompter, PromptsFromWorkerThreadsRunOnTheUserInterfaceThread) {
  PromptScript script;
  script.messageBox(u"from worker", IDOK);
  std::atomic<int> result{0};
  std::atomic<bool> onUi{false};
  AfxSetUnexpectedPromptHandler([&](const AfxPromptRequest&) {});
  std::thread t([&]() { result = AfxMessageBox(u"from worker", MB_OKCANCEL); });
  while (result == 0) kelmot::test::pump(1);
  t.join();
  EXPECT_EQ(result, IDOK);
  AfxSetUnexpectedPromptHandler([](const AfxPromptRequest& r) { ADD_FAILURE() << "unexpected prompt " << kelmot::test::utf8(r.text); });
}

// PreTranslateMessage runs from the focused window up through its parents; the frame's
// accelerators come last, and an accelerated key produces no WM_KEYDOWN or WM_CHAR.
class TraceEdit : public CEdit {
 public:
  std::vector<std::string>* trace = nullptr;
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == 'G') trace->push_back("edit");
    return CEdit::PreTranslateMessage(m);
  }

 protected:
  afx_msg void OnKeyDown(UINT c, UINT r, UINT f) {
    if (c == 'G' || c == 'E') trace->push_back("keydown");
    CEdit::OnKeyDown(c, r, f);
  }
  afx_msg void OnChar(UINT c, UINT r, UINT f) {
    trace->push_back("char " + std::to_string(c));
    CEdit::OnChar(c, r, f);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TraceEdit, CEdit)
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
END_MESSAGE_MAP()

class TracePanel : public CWnd {
 public:
  std::vector<std::string>* trace = nullptr;
  bool eatE = false;
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == 'G') trace->push_back("panel");
    if (eatE && m->message == WM_KEYDOWN && m->wParam == 'E') return TRUE;
    return FALSE;
  }
};

constexpr UINT ID_GOTO = 33263;
const ACCEL frameAccels[] = {{FVIRTKEY | FCONTROL, 'G', static_cast<WORD>(ID_GOTO)}};
AFX_RESOURCES(accelResources) { AfxRegisterAccelerators(9129, frameAccels, 1); }

class AccelFrame : public CWnd {
 public:
  std::vector<std::string> trace;
  HACCEL accel = LoadAccelerators(nullptr, MAKEINTRESOURCE(9129));
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == 'G') trace.push_back("frame");
    return TranslateAccelerator(m_hWnd, accel, m);
  }

 protected:
  afx_msg void OnGoto() { trace.push_back("command"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(AccelFrame, CWnd)
  ON_COMMAND(ID_GOTO, OnGoto)
END_MESSAGE_MAP()

TEST(Input, PreTranslateRunsUpTheParentsBeforeAccelerators) {
  AccelFrame frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 200), nullptr, 0));
  TracePanel panel;
  panel.trace = &frame.trace;
  ASSERT_TRUE(panel.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 1));
  TraceEdit edit;
  edit.trace = &frame.trace;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 24), &panel, 2));
  showActive(&frame);
  edit.SetFocus();
  pressKey(&edit, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(join(frame.trace), "edit panel frame command");
  frame.trace.clear();
  // Without the accelerator's modifier the key reaches the edit: WM_KEYDOWN then WM_CHAR.
  pressKey(&edit, Qt::Key_G);
  EXPECT_EQ(join(frame.trace), "edit panel frame keydown char 103");
  frame.trace.clear();
  // A parent that takes the key in PreTranslateMessage keeps both messages from the edit.
  panel.eatE = true;
  pressKey(&edit, Qt::Key_E);
  EXPECT_EQ(join(frame.trace), "");
}

// A shortcut of Qt's own in the main window (a sub-window's Close, a mnemonic) never takes a key
// of the program's accelerators; in a window of its own it keeps its key.
TEST(Input, QtShortcutsOfTheMainWindowLeaveTheAcceleratorsKeys) {
  AccelFrame frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 200), nullptr, 0));
  TraceEdit edit;
  edit.trace = &frame.trace;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 24), &frame, 2));
  int qtShortcut = 0;
  auto* action = new QAction(frame.GetQWidget());
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  QObject::connect(action, &QAction::triggered, [&qtShortcut] { ++qtShortcut; });
  frame.GetQWidget()->addAction(action);
  showActive(&frame);
  for (const bool main : {true, false}) {
    SCOPED_TRACE(main ? "the main window" : "another window");
    AfxSetMainWnd(main ? &frame : nullptr);
    frame.trace.clear();
    qtShortcut = 0;
    edit.SetFocus();
    pressKey(&edit, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(join(frame.trace), main ? "edit frame command" : "");
    EXPECT_EQ(qtShortcut, main ? 0 : 1);
  }
  AfxSetMainWnd(nullptr);
}

TEST(Input, PostedMessagesGoThroughPreTranslate) {
  AccelFrame frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"f", WS_OVERLAPPED, CRect(0, 0, 100, 100), nullptr, 0));
  TraceEdit edit;
  edit.trace = &frame.trace;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 24), &frame, 2));
  edit.PostMessage(WM_KEYDOWN, 'G', 0);
  kelmot::test::pump();
  EXPECT_EQ(join(frame.trace), "edit frame keydown");
}

// Focus moves: click, disable, pop-up menu.
class FocusEdit : public CEdit {
 public:
  std::vector<std::string>* trace = nullptr;
  std::string name;

 protected:
  afx_msg void OnKillFocus(CWnd* n) {
    trace->push_back(name + " kill");
    CEdit::OnKillFocus(n);
  }
  afx_msg void OnSetFocus(CWnd* o) {
    trace->push_back(name + " set");
    CEdit::OnSetFocus(o);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FocusEdit, CEdit)
  ON_WM_KILLFOCUS()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

constexpr UINT IDM_POPUP = 9311, ID_SELECT_ALL = 33264, ID_EDIT_CLEAR_TEST = 57632;
const AFX_MENUITEM popupItems[] = {
    {0, MF_POPUP, 0, u"Field"},
    {1, 0, ID_SELECT_ALL, u"Select &all\tCtrl+A"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_GRAYED, ID_EDIT_CLEAR_TEST, u"Clear"},
};

AFX_RESOURCES(menuResources) { AfxRegisterMenu(IDM_POPUP, popupItems, 4); }

class MenuEdit : public FocusEdit {
 public:
  int selectAll = 0;
  UINT clearState = 0;
  void ShowMenu() {
    SetSel(0, -1);
    CMenu menu;
    menu.LoadMenu(IDM_POPUP);
    CMenu* sub = menu.GetSubMenu(0);
    clearState = sub->GetMenuState(ID_EDIT_CLEAR_TEST, MF_BYCOMMAND);
    CPoint p(10, 10);
    ClientToScreen(&p);
    sub->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, p.x, p.y, this);
    menu.DestroyMenu();
  }

 protected:
  afx_msg void OnSelectAll() { ++selectAll; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MenuEdit, FocusEdit)
  ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
END_MESSAGE_MAP()

TEST(Focus, ClickDisableAndPopupMenu) {
  LogFrame frame;
  ASSERT_TRUE(frame.CreateTop());
  std::vector<std::string> trace;
  MenuEdit a;
  FocusEdit b;
  a.trace = b.trace = &trace;
  a.name = "a";
  b.name = "b";
  ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 100, 24), &frame, 1));
  ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 40, 100, 64), &frame, 2));
  showActive(&frame);
  a.SetWindowText(u"some text");
  a.SetFocus();
  trace.clear();
  // A click moves the focus: the old window hears of it first.
  kelmot::test::click(&b, 20, 10);
  EXPECT_EQ(join(trace), "a kill b set");
  EXPECT_EQ(CWnd::GetFocus(), &b);
  trace.clear();
  // The pop-up menu keeps the focus and the selection; its command goes to the owner's map.
  a.SetFocus();
  trace.clear();
  AfxSetPopupMenuChooser([](CMenu*) { return ID_SELECT_ALL; });
  a.ShowMenu();
  AfxSetPopupMenuChooser(nullptr);
  EXPECT_EQ(a.selectAll, 1);
  EXPECT_TRUE(a.clearState & MF_GRAYED);
  EXPECT_EQ(join(trace), "");
  int s, e;
  a.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 9);
  EXPECT_EQ(CWnd::GetFocus(), &a);
  // Disabling the focused control: Qt moves the focus on (Windows would leave it); the
  // control gets its WM_KILLFOCUS, so a commit on focus loss still happens.
  a.EnableWindow(FALSE);
  EXPECT_EQ(trace.front(), "a kill");
  EXPECT_NE(CWnd::GetFocus(), &a);
  // A click on the disabled control does not give it the focus.
  kelmot::test::click(&a, 20, 10);
  EXPECT_NE(CWnd::GetFocus(), &a);
}

// Combo boxes: the program's selection is silent, the user's is reported with the text set.
class ComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.CreateTop());
    ASSERT_TRUE(drop.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, CRect(0, 0, 120, 200), &frame, 21));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 40, 120, 240), &frame, 22));
    for (CComboBox* c : {&drop, &list}) {
      c->AddString(u"one");
      c->AddString(u"two");
      c->AddString(u"three");
    }
    showActive(&frame);
    frame.log.clear();
  }
  LogFrame frame;
  CComboBox drop, list;
};

TEST_F(ComboTest, ProgramChangesAreSilent) {
  EXPECT_EQ(drop.GetCurSel(), CB_ERR);
  EXPECT_EQ(drop.SetCurSel(1), 1);
  EXPECT_EQ(drop.GetCurSel(), 1);
  drop.SetWindowText(u"typed");
  CString t;
  drop.GetWindowText(t);
  EXPECT_EQ(kelmot::test::utf8(t), "typed");
  EXPECT_EQ(drop.GetCurSel(), 1);  // the list selection stays
  EXPECT_EQ(drop.SetCurSel(-1), CB_ERR);
  EXPECT_EQ(drop.GetCurSel(), CB_ERR);
  // A drop-down list has no edit field: SetWindowText sets nothing.
  list.SetCurSel(2);
  list.SetWindowText(u"nothing");
  list.GetWindowText(t);
  EXPECT_EQ(kelmot::test::utf8(t), "three");
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(frame.take(), "");
  // Item data is pointer-sized.
  drop.SetItemData(0, static_cast<DWORD_PTR>(-5));
  EXPECT_EQ(static_cast<LONG_PTR>(drop.GetItemData(0)), -5);
  // The window height given includes the dropped list.
  CRect r;
  drop.GetWindowRect(&r);
  EXPECT_LT(r.Height(), 60);
  drop.GetDroppedControlRect(&r);
  EXPECT_EQ(r.Height(), 200);
}

TEST_F(ComboTest, UserChoiceWritesTheTextThenNotifies) {
  class Reader : public CWnd {};
  drop.SetFocus();
  frame.log.clear();
  // A keyboard choice on the closed combo.
  pressKey(&drop, Qt::Key_Down);
  CString t;
  drop.GetWindowText(t);
  EXPECT_EQ(kelmot::test::utf8(t), "one");
  EXPECT_EQ(drop.GetCurSel(), 0);
  EXPECT_EQ(frame.take(), "CBN_SELENDOK:21 CBN_SELCHANGE:21");
  typeText(&drop, "x");
  EXPECT_EQ(frame.take(), "CBN_EDITUPDATE:21 CBN_EDITCHANGE:21");
  // Opening its own list is no focus loss; leaving the combo is.
  drop.ShowDropDown(TRUE);
  drop.ShowDropDown(FALSE);
  EXPECT_EQ(frame.take(), "CBN_DROPDOWN:21 CBN_CLOSEUP:21");
  EXPECT_EQ(CWnd::GetFocus(), &drop);
  list.SetFocus();
  EXPECT_EQ(frame.take(), "CBN_KILLFOCUS:21 CBN_SETFOCUS:22");
}

// The user closes a dropped list by picking an item with the mouse or Enter, or leaves it with
// Escape: the handler of CBN_CLOSEUP reads the selection the user ended with.
TEST(ComboDroppedList, TheSelectionReadOnCloseUpIsTheOneTheUserPicked) {
  class Frame : public LogFrame {
   public:
    CComboBox* combo = nullptr;
    std::vector<int> atCloseUp;
   protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
      if (HIWORD(wParam) == CBN_CLOSEUP && combo) atCloseUp.push_back(combo->GetCurSel());
      return LogFrame::OnCommand(wParam, lParam);
    }
  } frame;
  ASSERT_TRUE(frame.CreateTop());
  CComboBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 120, 200), &frame, 22));
  for (const char16_t* t : {u"Ignore", u"Warning", u"Error"}) list.AddString(t);
  frame.combo = &list;
  showActive(&frame);
  auto* qcombo = qobject_cast<QComboBox*>(list.GetQWidget());
  ASSERT_NE(qcombo, nullptr);
  QAbstractItemView* view = qcombo->view();
  auto drop = [&] {
    list.SetCurSel(2);
    list.SetFocus();
    list.ShowDropDown(TRUE);
    // Qt takes no release that follows the opening within a double-click interval.
    kelmot::test::pump(QApplication::doubleClickInterval() + 100);
    EXPECT_TRUE(list.GetDroppedState());
  };

  drop();
  const QModelIndex warning = view->model()->index(1, qcombo->modelColumn());
  const QPoint at = view->visualRect(warning).center();
  QTest::mouseMove(view->viewport(), at);
  view->setCurrentIndex(warning);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  kelmot::test::pump();
  EXPECT_FALSE(list.GetDroppedState());

  drop();
  QTest::keyClick(view, Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_Return);
  kelmot::test::pump();

  drop();
  QTest::keyClick(view, Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_Escape);
  kelmot::test::pump();
  EXPECT_EQ(frame.atCloseUp, (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(list.GetCurSel(), 2);
}

// An integer field with a range: the number is taken before the range check reports it; a
// text that is no number keeps the last value.
class RangeDialog : public CDialog {
 public:
  RangeDialog() : CDialog(IDD_ASK) {}
  int minutes = 5;
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, IDC_NAME, minutes);
    DDV_MinMaxInt(dx, minutes, 0, 100);
  }
};

TEST(Dialog, IntegerRangeCheckReportsWithTheFrameworkMessage) {
  struct Case {
    const char16_t* text;
    const char16_t* message;  // null: accepted
    int value;
  };
  const Case cases[] = {{u"42", nullptr, 42},
                        {u"0", nullptr, 0},
                        {u"250", u"Please enter an integer between 0 and 100.", 250},
                        {u"-1", u"Please enter an integer between 0 and 100.", -1},
                        {u"many", u"Please enter an integer.", 5}};
  for (const Case& c : cases) {
    RangeDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_ASK, nullptr));
    dlg.SetDlgItemText(IDC_NAME, c.text);
    PromptScript script;
    if (c.message) script.messageBox(c.message);
    EXPECT_EQ(dlg.UpdateData(TRUE), c.message ? FALSE : TRUE) << kelmot::test::utf8(c.text);
    EXPECT_EQ(dlg.minutes, c.value) << kelmot::test::utf8(c.text);
    dlg.DestroyWindow();
  }
}

// WM_CREATE of a template dialog: before its controls and WM_INITDIALOG, as in Windows; the
// windows it makes stay above the controls made after them; -1 makes no window.
class CreatingDialog : public CDialog {
 public:
  explicit CreatingDialog(int answer) : CDialog(IDD_FORM), answer(answer) {}
  int answer;
  std::vector<std::string> events;
  bool controlsOnCreate = true;
  std::u16string createdName, createdClass;
  CStatic made;

  BOOL OnInitDialog() override {
    events.push_back("init");
    return CDialog::OnInitDialog();
  }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    events.push_back("create");
    controlsOnCreate = GetDlgItem(IDC_NAME) != nullptr;
    createdName = cs->lpszName ? cs->lpszName : u"";
    createdClass = cs->lpszClass ? cs->lpszClass : u"";
    if (CDialog::OnCreate(cs) == -1 || answer == -1) return -1;
    made.Create(u"made", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 60), this, 1999);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CreatingDialog, CDialog)
  ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(Dialog, TemplateDialogsGetWmCreateBeforeTheirControls) {
  CreatingDialog dlg(0);
  ASSERT_TRUE(dlg.Create(IDD_FORM, nullptr));
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"create", "init"}));
  EXPECT_FALSE(dlg.controlsOnCreate);
  EXPECT_EQ(dlg.createdName, u"Form");
  EXPECT_EQ(dlg.createdClass, u"#32770");
  ASSERT_TRUE(dlg.GetDlgItem(IDC_NAME));
  // Qt paints the later children on top: the window made on WM_CREATE comes after the controls
  const QObjectList kids = dlg.GetQWidget()->children();
  EXPECT_GT(kids.indexOf(dlg.made.GetQWidget()), kids.indexOf(dlg.GetDlgItem(IDC_NAME)->GetQWidget()));
  dlg.DestroyWindow();

  CreatingDialog refused(-1);
  EXPECT_FALSE(refused.Create(IDD_FORM, nullptr));
  EXPECT_EQ(refused.GetSafeHwnd(), nullptr);
  EXPECT_EQ(refused.events, (std::vector<std::string>{"create"}));
}

}  // namespace

namespace {
// An edit that asks for Tab, the way a program makes a control take it.
class TabTakingEdit : public CEdit {
 protected:
  afx_msg UINT OnGetDlgCode() { return CEdit::OnGetDlgCode() | DLGC_WANTTAB; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TabTakingEdit, CEdit)
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

class TabsDialog : public CDialog {
 public:
  TabsDialog() : CDialog(IDD_TABS) {}
};
}  // namespace

// Tab into and out of an edit of each style, between a single-line edit and a button: where the
// focus goes, what is selected and what becomes of the text, as the dialog manager does it.
TEST(Dialog, TabEntersAndLeavesEachKindOfEditAsTheDialogManagerDoes) {
  constexpr DWORD kMulti = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
  const struct {
    const char* name;
    DWORD style;
    bool takesTab;
    bool selectedOnEntry;  // the text, as Tab enters the field
    bool keepsFocus;       // Tab typed into the field
  } cases[] = {
      {"single line", ES_AUTOHSCROLL, false, true, false},
      {"multi-line", kMulti, false, false, false},
      {"multi-line with ES_WANTRETURN", kMulti | ES_WANTRETURN, false, false, false},
      {"multi-line taking Tab", kMulti | ES_WANTRETURN, true, false, true},
  };
  const CString text(u"line 1\r\nline 2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TabsDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TABS, nullptr));
    CEdit before, plain;
    TabTakingEdit taking;
    CEdit& field = c.takesTab ? taking : plain;
    CButton after;
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER;
    ASSERT_TRUE(before.Create(child | ES_AUTOHSCROLL, CRect(5, 5, 150, 25), &dlg, 1301));
    ASSERT_TRUE(field.Create(child | c.style, CRect(5, 30, 150, 80), &dlg, 1302));
    ASSERT_TRUE(after.Create(u"After", child | BS_PUSHBUTTON, CRect(5, 85, 80, 105), &dlg, 1303));
    field.SetWindowText(c.style & ES_MULTILINE ? text : CString(u"one line"));
    CString stored;
    field.GetWindowText(stored);
    showActive(&dlg);
    before.SetFocus();
    pressKey(&before, Qt::Key_Tab);
    ASSERT_EQ(CWnd::GetFocus(), &field) << "Tab enters the field";
    int start = -1, end = -1;
    field.GetSel(start, end);
    EXPECT_EQ(start == 0 && end > 0, c.selectedOnEntry) << start << ".." << end;
    if (!c.selectedOnEntry) EXPECT_EQ(start, end) << "nothing selected";
    pressKey(&field, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), c.keepsFocus ? static_cast<CWnd*>(&field) : &after);
    CString now;
    field.GetWindowText(now);
    if (c.keepsFocus)
      EXPECT_EQ(kelmot::test::utf8(now), "\t" + kelmot::test::utf8(stored)) << "the Tab is typed at the caret";
    else
      EXPECT_EQ(kelmot::test::utf8(now), kelmot::test::utf8(stored));
    dlg.DestroyWindow();
  }
}
