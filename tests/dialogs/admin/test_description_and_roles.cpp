// The XHTML description dialog and the role list editor on a scratch database: what OK, Cancel
// and Escape keep, the TI field by flag and rule set, the roles' New, typing and Delete, and the
// read-only opening of both.
#include "appconfig/settings.h"
#include "dialogs/admin/AdminDialogsInstall.h"
#include "dialogs/admin/EditListRolesDlg.h"
#include "dialogs/admin/XHtmlDescDlg.h"
#include "dialogs/admin/resources/resource.h"
#include "editors/EditorServices.h"
#include "editors/list/ListEdit.h"
#include "tests/dialogs/admin/admin_fixture.h"

using kelmot::test::PromptScript;

namespace admintest {
namespace {

// Fixture with one committed description that has both a text and a TI, because the dialog treats
// the two differently when it is cancelled.
struct Description : AdminDb {
  OmxDescriptionPtr desc;
  void SetUp() override {
    AdminDb::SetUp();
    desc = variant->getOrCreateDescription();
    desc->setContent(u"<p>Hello <b>world</b></p>");
    desc->setTi(u"TI.1");
    // Closes the set-up as its own step, so that a test counting undo steps sees only what the
    // dialog adds.
    commit();
  }
  void TearDown() override {
    desc = OmxDescriptionPtr();
    setAuthoring(0);
    AdminDb::TearDown();
  }
  // Runs the dialog; the action acts inside its loop.
  int run(bool readOnly, bool showTi, std::function<int(CXHtmlDescDlg&)> action) {
    PromptScript script;
    // The answer has to be queued before DoModal, which does not return until the dialog has
    // ended.
    script.dialog(IDD_XHTML_DESC, [&](CDialog& d) { return action(static_cast<CXHtmlDescDlg&>(d)); });
    CXHtmlDescDlg dialog(desc.object(), readOnly, &manager, nullptr, showTi);
    const int result = static_cast<int>(dialog.DoModal());
    // An answer left over would mean the dialog did not open and the checks inside the action did
    // not run.
    EXPECT_EQ(script.remaining(), 0u);
    return result;
  }
  // IsWindowVisible also depends on the parent windows, so this is meaningful only while the
  // dialog is shown.
  static bool visible(CWnd& d, int id) { return d.GetDlgItem(id)->IsWindowVisible(); }
  // Gives the dialog's own result if it has ended. The caller picks the other value to differ from
  // the expected one: after OK it passes IDCANCEL, so a dialog that stayed open fails the
  // comparison with IDOK.
  static int ended(CDialog& d, int otherwise) { return d.m_bEnded ? d.GetModalResult() : otherwise; }
};

TEST_F(Description, OkStoresOnlyAChangedText) {
  const uint32_t before = undoSteps();
  EXPECT_EQ(run(false, true, [&](CXHtmlDescDlg& d) {
              EXPECT_TRUE(d.editor().isEditable());
              d.SendMessage(WM_COMMAND, IDOK);
              return ended(d, IDCANCEL);
            }),
            IDOK);
  // The commit would turn a pending write into an undo step, so an equal count afterwards shows
  // that OK wrote nothing.
  commit();
  EXPECT_EQ(undoSteps(), before);
  EXPECT_EQ(u8(CString(desc->getContent())), "<p>Hello <b>world</b></p>");
  // a changed text is stored as typed
  EXPECT_EQ(run(false, true, [&](CXHtmlDescDlg& d) {
              // The typed text takes the place of the whole old content, and the plain words come
              // back wrapped in a paragraph.
              d.editor().typeText(u"New text");
              d.SendMessage(WM_COMMAND, IDOK);
              return ended(d, IDCANCEL);
            }),
            IDOK);
  EXPECT_EQ(u8(CString(desc->getContent())), "<p>New text</p>");
}

TEST_F(Description, InvalidXhtmlShowsTheEditorsErrorAndStays) {
  desc->setContent(u"<p>open <b>never closed</p>");
  // Does not go through run(), because this script needs a second answer for the message box.
  PromptScript script;
  script.dialog(IDD_XHTML_DESC, [&](CDialog& d) {
    auto& x = static_cast<CXHtmlDescDlg&>(d);
    EXPECT_NE(x.editor().getErrorText().Find(u"(line 1, column"), -1) << u8(x.editor().getErrorText());
    d.SendMessage(WM_COMMAND, IDOK);
    // OK must leave the dialog open on invalid text. The IDCANCEL returned below is what closes
    // it.
    EXPECT_FALSE(d.m_bEnded);
    return IDCANCEL;
  });
  // The box comes up inside the SendMessage of IDOK above, while the dialog is still running, so
  // its answer is queued before DoModal as well.
  script.messageBox(u"The description is no valid XHTML and cannot be stored", IDOK);
  CXHtmlDescDlg dialog(desc.object(), false, &manager, nullptr, true);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(script.remaining(), 0u);
  EXPECT_EQ(u8(CString(desc->getContent())), "<p>open <b>never closed</p>");
}

TEST_F(Description, CancelAndEscapeKeepTheTypedTiAndDropTheText) {
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey);
    EXPECT_EQ(run(false, true, [&](CXHtmlDescDlg& d) {
                // Each round types another TI, so the second cannot pass on the value the first
                // one left behind.
                d.tiField().SetWindowText(byKey ? u"TI.key" : u"TI.cancel");
                d.editor().typeText(u"dropped");
                if (byKey) d.SendMessage(WM_KEYDOWN, VK_ESCAPE);
                else d.SendMessage(WM_COMMAND, IDCANCEL);
                return ended(d, IDOK);
              }),
              IDCANCEL);
    // The TI outlives Cancel while the text does not: only the text waits for OK.
    EXPECT_EQ(u8(CString(desc->getTi())), byKey ? "TI.key" : "TI.cancel");
    EXPECT_EQ(u8(CString(desc->getContent())), "<p>Hello <b>world</b></p>");
  }
}

TEST_F(Description, TheTiFieldByFlagAndRuleSet) {
  struct Case {
    bool showTi;
    int authoring;
    bool shown;
  } cases[] = {{true, 0, true}, {false, 0, false}, {true, 2, false}, {true, 1, true}};
  // The field needs the flag, and rule set 2 hides it even with the flag, while rule set 1 leaves
  // it visible.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.showTi << " " << c.authoring);
    setAuthoring(c.authoring);
    run(false, c.showTi, [&](CXHtmlDescDlg& d) {
      EXPECT_EQ(visible(d, IDC_XHTML_TI), c.shown);
      EXPECT_EQ(visible(d, IDC_XHTML_TI_LABEL), c.shown);
      // the editor fills the group box, the buttons stand below it, Cancel right of OK
      CRect group, editor, ok, cancel;
      d.GetDlgItem(IDC_XHTML_GROUP)->GetWindowRect(&group);
      d.editor().GetWindowRect(&editor);
      d.GetDlgItem(IDOK)->GetWindowRect(&ok);
      d.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
      // The right and bottom edges of a CRect lie outside it, and PtInRect excludes them too. For
      // an editor from 0 to 100 the last pixel is 99, hence the minus 1.
      EXPECT_TRUE(group.PtInRect(editor.TopLeft()) && group.PtInRect(CPoint(editor.right - 1, editor.bottom - 1)));
      EXPECT_GT(ok.top, group.bottom);
      EXPECT_GT(cancel.left, ok.right);
      if (c.showTi && c.authoring == 0) kelmot::test::captureWindow(&d, "xhtml_description_dialog.png");
      return IDCANCEL;
    });
  }
}

TEST_F(Description, ReadOnlyAndWithoutDescription) {
  run(true, true, [&](CXHtmlDescDlg& d) {
    EXPECT_FALSE(d.editor().isEditable());
    EXPECT_TRUE(d.tiField().GetStyle() & ES_READONLY);
    // Typing and OK are both tried on the read-only dialog; the stored text checked after the run
    // has to be the old one.
    d.editor().typeText(u"ignored");
    d.SendMessage(WM_COMMAND, IDOK);
    return ended(d, IDCANCEL);
  });
  EXPECT_EQ(u8(CString(desc->getContent())), "<p>Hello <b>world</b></p>");
  PromptScript script;
  script.dialog(IDD_XHTML_DESC, [&](CDialog& d) {
    auto& x = static_cast<CXHtmlDescDlg&>(d);
    EXPECT_FALSE(x.editor().isEditable());
    // The editor takes no edits but its window stays enabled, so read-only is not done by
    // disabling it.
    EXPECT_TRUE(x.editor().IsWindowEnabled());
    d.SendMessage(WM_COMMAND, IDOK);
    return ended(d, IDCANCEL);
  });
  // Opened as writable on purpose: the missing description alone has to make the editor read-only,
  // and OK still has to end the dialog normally.
  CXHtmlDescDlg none(nullptr, false, &manager, nullptr, true);
  EXPECT_EQ(none.DoModal(), IDOK);
}

TEST_F(Description, TheInstalledServiceOpensTheDialogWithTheTi) {
  installAdminDialogs();
  PromptScript script;
  script.dialog(IDD_XHTML_DESC, [&](CDialog& d) {
    EXPECT_TRUE(d.GetDlgItem(IDC_XHTML_TI)->IsWindowVisible());
    return IDCANCEL;
  });
  // The call has no argument for the TI, so the installed service itself has to ask for the field.
  editorServices().editDescription(desc.object(), false, &manager);
  EXPECT_EQ(script.remaining(), 0u);
  // The services are shared by the whole program; emptying them keeps the installed dialogs out of
  // other tests.
  editorServices() = EditorServices{};
}

// ---- roles

struct Roles : AdminDb {
  OmxCompanyDataPtr company;
  OmxTeamMemberPtr member;
  void SetUp() override {
    AdminDb::SetUp();
    company = variant->appendCompanyDatas();
    company->appendRoles()->setContent(u"C1");
    member = company->appendTeamMembers();
    for (const char16_t* r : {u"R1", u"R2", u"R3"}) member->appendRoles()->setContent(r);
    commit();
  }
  void TearDown() override {
    company = OmxCompanyDataPtr();
    member = OmxTeamMemberPtr();
    AdminDb::TearDown();
  }
  bool run(ODBObject* element, std::function<int(CEditListRolesDlg&)> action, bool readOnly = false) {
    PromptScript script;
    script.dialog(IDD_EDIT_ROLES, [&](CDialog& d) { return action(static_cast<CEditListRolesDlg&>(d)); });
    // True when the dialog was closed by OK, false after Cancel; it does not tell whether roles
    // were changed.
    const bool ok = editRolesListModal(element, &manager, readOnly);
    EXPECT_EQ(script.remaining(), 0u);
    return ok;
  }
  // Reads the list, whereas roles() reads the database. Comparing both shows that an edit reached
  // the model while the dialog is still open.
  static std::vector<std::string> rows(CEditListRolesDlg& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.roleList().GetItemCount(); ++i) out.push_back(u8(d.roleList().GetItemText(i, 0)));
    return out;
  }
  static std::vector<std::string> roles(const OmxTeamMemberPtr& m) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < m->getRolesCount(); ++i) out.push_back(u8(CString(m->getRoles(i)->getContent())));
    return out;
  }
  static int ended(CDialog& d) { return d.m_bEnded ? d.GetModalResult() : IDCANCEL; }
  // Gives the first selected row from the top, or -1 without a selection.
  static int selected(CEditListRolesDlg& d) { return d.roleList().GetNextItem(-1, LVNI_SELECTED); }
  static void select(CEditListRolesDlg& d, int row) {
    // The other rows are cleared first: selected() returns the topmost selected row, so one left
    // selected above would be taken for the new one.
    for (int i = 0; i < d.roleList().GetItemCount(); ++i)
      if (i != row) d.roleList().SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    d.roleList().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  static std::string editText(CEditListRolesDlg& d) {
    CString t;
    d.roleEdit().GetWindowText(t);
    return u8(t);
  }
};

TEST_F(Roles, NewTypingAndDeleteWriteAtOnce) {
  EXPECT_TRUE(run(member.object(), [&](CEditListRolesDlg& d) {
    EXPECT_EQ(u8([&] { CString t; d.GetWindowText(t); return t; }()), "Edit Roles ...");
    EXPECT_EQ(rows(d), (std::vector<std::string>{"R1", "R2", "R3"}));
    EXPECT_EQ(u8(d.roleList().GetItemText(0, 0)), "R1");
    EXPECT_FALSE(d.roleEdit().IsWindowEnabled());
    // New only with the focus on the list or the New button
    d.GetDlgItem(IDOK)->SetFocus();
    d.onNewCommand();
    EXPECT_EQ(member->getRolesCount(), 3u);
    d.roleList().SetFocus();
    // A WM_COMMAND sent by hand does not move the focus as a real click would, so the SetFocus
    // before it decides what the handler sees.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ROLE_NEW, BN_CLICKED), 0);
    d.GetDlgItem(IDC_ROLE_NEW)->SetFocus();
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ROLE_NEW, BN_CLICKED), 0);
    EXPECT_EQ(roles(member), (std::vector<std::string>{"R1", "R2", "R3", "<New Teammember role>", "<New Teammember role>"}));
    // Three roles plus two new ones fill rows 0 to 4, and the latest is selected.
    EXPECT_EQ(selected(d), 4);
    EXPECT_EQ(editText(d), "<New Teammember role>");
    int from = -1, to = -1;
    d.roleEdit().GetSel(from, to);
    // "<New Teammember role>" has 21 characters, so the whole text is selected and the first key
    // typed replaces it.
    EXPECT_EQ(to - from, 21);
    // typing replaces the text in the row and the role at once
    d.roleEdit().SetWindowText(u"Tester");
    EXPECT_EQ(rows(d).back(), "Tester");
    EXPECT_EQ(roles(member).back(), "Tester");
    // a keyboard move shows the other role; typing changes only it
    select(d, 1);
    EXPECT_EQ(editText(d), "R2");
    d.roleEdit().SetWindowText(u"R2b");
    EXPECT_EQ(roles(member), (std::vector<std::string>{"R1", "R2b", "R3", "<New Teammember role>", "Tester"}));
    // Delete the last row: the new last row is selected; a middle row: the same position
    select(d, 4);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ROLE_DELETE, BN_CLICKED), 0);
    // Row 4 was the last of five; four rows are left, and the selection moves to row 3.
    EXPECT_EQ(selected(d), 3);
    select(d, 1);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ROLE_DELETE, BN_CLICKED), 0);
    // R2b is deleted from row 1 and R3 moves up into its place, so the position stays while the
    // role changes.
    EXPECT_EQ(selected(d), 1);
    EXPECT_EQ(editText(d), "R3");
    EXPECT_EQ(roles(member), (std::vector<std::string>{"R1", "R3", "<New Teammember role>"}));
    // No row is selected in between, as each Delete leaves a selection for the next: row 1 of
    // three, then row 1 as the last of two, then row 0.
    for (int i = 0; i < 3; ++i) d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ROLE_DELETE, BN_CLICKED), 0);
    EXPECT_EQ(d.roleList().GetItemCount(), 0);
    EXPECT_FALSE(d.roleEdit().IsWindowEnabled());
    EXPECT_EQ(editText(d), "");
    d.SendMessage(WM_COMMAND, IDOK);
    return ended(d);
  }));
  EXPECT_EQ(member->getRolesCount(), 0u);
}

TEST_F(Roles, EscapeKeepsTheChangesAndAnswersFalse) {
  EXPECT_FALSE(run(company.object(), [&](CEditListRolesDlg& d) {
    EXPECT_EQ(rows(d), (std::vector<std::string>{"C1"}));
    d.roleList().SetFocus();
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ROLE_NEW, BN_CLICKED), 0);
    EXPECT_EQ(rows(d).back(), "<New CompanyData role>");
    kelmot::test::captureWindow(&d, "role_editor.png");
    // The new role is already in the database by now, so cancelling has nothing to drop and only
    // the return value changes.
    d.SendMessage(WM_COMMAND, IDCANCEL);
    return ended(d);
  }));
  ASSERT_EQ(company->getRolesCount(), 2u);
  EXPECT_EQ(u8(CString(company->getRoles(1)->getContent())), "<New CompanyData role>");
}

TEST_F(Roles, ReadOnlyShowsAndChangesNothing) {
  // by the field's mark, and by a read-only database through the installed service
  auto check = [&](CEditListRolesDlg& d) {
    EXPECT_TRUE(d.isReadOnly());
    EXPECT_EQ(rows(d), (std::vector<std::string>{"R1", "R2", "R3"}));
    EXPECT_FALSE(d.GetDlgItem(IDC_ROLE_NEW)->IsWindowEnabled());
    EXPECT_FALSE(d.GetDlgItem(IDC_ROLE_DELETE)->IsWindowEnabled());
    d.roleList().SetFocus();
    d.onNewCommand();
    select(d, 0);
    EXPECT_FALSE(d.roleEdit().IsWindowEnabled());
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ROLE_DELETE, BN_CLICKED), 0);
    // Text can be set in a disabled field too, so this tries the way past the disabled state; the
    // roles compared after the dialog have to be unchanged.
    d.roleEdit().SetWindowText(u"typed");
    return IDOK;
  };
  run(member.object(), check, true);
  EXPECT_EQ(roles(member), (std::vector<std::string>{"R1", "R2", "R3"}));
  installAdminDialogs();
  // The call below passes false for read-only, so the blocked database alone has to make the
  // dialog read-only.
  manager.setEditBlocked(true);
  PromptScript script;
  script.dialog(IDD_EDIT_ROLES, [&](CDialog& d) { return check(static_cast<CEditListRolesDlg&>(d)); });
  EXPECT_TRUE(editorServices().editRolesList(member.object(), &manager, false));
  manager.setEditBlocked(false);
  editorServices() = EditorServices{};
  EXPECT_EQ(roles(member), (std::vector<std::string>{"R1", "R2", "R3"}));
}

}  // namespace
}  // namespace admintest
