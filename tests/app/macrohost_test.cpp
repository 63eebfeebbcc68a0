// The macro host over fixture folders of ".qym" files: what is listed and run, how errors name
// their file and line, the cache of unchanged files, object macros and the hidden program.
#include "tests/app/automation_fixture.h"

#include <chrono>
#include <thread>

#include "app/MacroHost.h"
#include "app/SelectMacroDlg.h"
#include "appconfig/settings.h"
#include "hub/OutputView.h"
#include "platform/orvadb/meta.h"
#include "platform/win32/winreg.h"

namespace shelltest {
namespace {

// Drives the macro host through the running frame and its automation object. Each test starts the
// program, and nearly all then write macro files with macro() and run a macro by name, by menu
// command or through ExecuteScript. Many macros set the JQV project flag, so getForceProject()
// afterwards shows whether the macro body really ran, apart from the returned value. Message boxes
// and dialogs are answered by steps that must be scripted before the call that opens them. Other
// results are read from the output channels or from the host itself.
class MacroHostTest : public Automation {
 protected:
  MacroHost& host() { return frame()->macroHost(); }
  // Walks the program's own enumeration: GetFirstScript starts it, GetNextScript advances it, and
  // an empty name ends it. The position is kept between calls, so after this helper it stands at
  // the end.
  std::vector<CString> scriptList() {
    std::vector<CString> names;
    for (CString n = text(call(app(), u"GetFirstScript")); !n.IsEmpty(); n = text(call(app(), u"GetNextScript")))
      names.push_back(n);
    return names;
  }
  // Extras > "Run script..." as the menu shows it when opened.
  bool runScriptEnabled() {
    // Finds the popup by its caption, so added or moved menus don't matter. With no menu bar or no
    // such caption the answer is false, the same as for a greyed item.
    CMenu* bar = frame()->GetMenu();
    for (UINT i = 0; bar && i < bar->GetMenuItemCount(); ++i) {
      CString text;
      bar->GetMenuString(i, text, MF_BYPOSITION);
      if (text != u"E&xtras") continue;
      CMenu* popup = bar->GetSubMenu(static_cast<int>(i));
      // The item's state is brought up to date when the popup opens, so this message has to be
      // sent before GetMenuState; otherwise the state read could be an old one.
      frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->GetSafeHmenu()), i);
      return (popup->GetMenuState(kelmot::res::ID_RUN_SCRIPT, MF_BYCOMMAND) & MF_GRAYED) == 0;
    }
    return false;
  }
};

// Records what an update handler decides. The start value -1 is neither TRUE nor FALSE, so a
// command whose handler never calls Enable can't pass for a disabled one.
struct UpdateProbe : CCmdUI {
  BOOL enabled = -1;
  void Enable(BOOL on) override { enabled = on; }
};

TEST_F(MacroHostTest, OnlyLowerCaseQymFilesAndFunctionsWithoutParametersAreListed) {
  startWithTemplate(false);
  UpdateProbe probe;
  probe.m_nID = kelmot::res::ID_RUN_SCRIPT;
  frame()->OnCmdMsg(kelmot::res::ID_RUN_SCRIPT, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  EXPECT_EQ(probe.enabled, FALSE);
  // An upper-case extension is enough to enable the command, yet the function in this file is
  // neither listed nor found below. The two checks follow different rules.
  macro("B.QYM", "Function Upper()\nEnd Function\n");
  frame()->OnCmdMsg(kelmot::res::ID_RUN_SCRIPT, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  EXPECT_EQ(probe.enabled, TRUE);  // the command counts any case
  // Covers both kinds of macro: a Function and a Sub without parameters are listed as Hello and
  // Second, while WithArgs is left out because it takes one.
  macro("A.qym", "Function Hello()\n  Application.SetForceUseJQVProjects True\nEnd Function\n"
                 "Function WithArgs(a)\nEnd Function\nSub Second()\nEnd Sub\n");
  macro("notes.qym.txt", "Function Hidden()\nEnd Function\n");
  EXPECT_EQ(scriptList(), (std::vector<CString>{u"Hello", u"Second"}));
  EXPECT_EQ(text(call(app(), u"GetNextScript")), CString());  // stays at the end

  EXPECT_TRUE(isTrue(call(app(), u"ExecuteScript", {str(u"Hello")})));
  // Hello's only effect is to set this flag, so 1 shows that it ran.
  EXPECT_EQ(getForceProject(), 1);
  kelmot::test::PromptScript script;
  // One message for each of the four calls below, in the same order. "Macros.qym" is fixed text in
  // the message; no file of that name exists here. An empty name gets a message of its own.
  script.messageBox(u"Macro \"WithArgs\" could not be found in Macros.qym!")
      .messageBox(u"Macro \"Upper\" could not be found in Macros.qym!")
      .messageBox(u"Macro \"hello\" could not be found in Macros.qym!")
      .messageBox(u"No macro was selected!");
  EXPECT_FALSE(isTrue(call(app(), u"ExecuteScript", {str(u"WithArgs")})));
  EXPECT_FALSE(isTrue(call(app(), u"ExecuteScript", {str(u"Upper")})));
  EXPECT_FALSE(isTrue(call(app(), u"ExecuteScript", {str(u"hello")})));  // names compare exactly
  EXPECT_FALSE(isTrue(call(app(), u"ExecuteScript", {str(u"")})));
}

TEST_F(MacroHostTest, AnErrorNamesItsOwnFileAndLineCountedFromOne) {
  startWithTemplate(false);
  macro("a1.qym", "Function One()\nEnd Function\n");
  const QString second = macro("a2.qym", "' second\nFunction Two()\n  x = (1 +\nEnd Function\n");
  macro("a3.qym", "Function Three()\nEnd Function\n");
  kelmot::test::PromptScript script;
  script.messageBox(reinterpret_cast<const char16_t*>((second + " Line:\u00A03)").utf16()));
  // One is sound and stands in another file, but a syntax error in any of the files makes the
  // whole run count as failed.
  EXPECT_FALSE(frame()->RunMacro(u"One"));
  EXPECT_TRUE(host().scriptFailed());
  // A run-time error in the third file.
  macro("a2.qym", "Function Two()\nEnd Function\n");
  const QString third = macro("a3.qym", "Function Three()\n  Dim a\n  a = 1 / 0\nEnd Function\n");
  script.messageBox(reinterpret_cast<const char16_t*>((third + " Line:\u00A03)").utf16()));
  EXPECT_FALSE(frame()->RunMacro(u"Three"));
  EXPECT_TRUE(frame()->RunMacro(u"Two"));
}

// A syntax or run-time error in the first or the second of two files names that file and its own
// line (a block left open at a file's end: its last line), with the number kept beside "Line:";
// the other file's macros still run.
TEST_F(MacroHostTest, AnErrorInTheFirstOrSecondFileNamesThatFileAndItsOwnLine) {
  startWithTemplate(false);
  // Twelve lines, the Function and its If left open.
  const char* openBlock = "' one\nFunction One()\n  Dim a\n  a = 1\n  a = 2\n  a = 3\n  a = 4\n  a = 5\n  a = 6\n"
                          "  a = 7\n  If a = 1 Then\n  a = 8\n";
  const char* badExpression = "Function One()\n  x = (1 +\nEnd Function\n";
  const char* divides = "' one\nFunction One()\n  Dim a\n  a = 1 / 0\nEnd Function\n";
  const char* good = "Function Two()\n  Application.SetForceUseJQVProjects True\nEnd Function\n";
  const char* goodFirst = "Function One()\n  Application.SetForceUseJQVProjects True\nEnd Function\n";
  const char* divides2 = "Function Two()\n  Dim b\n  b = 1 / 0\nEnd Function\n";
  const struct {
    const char* what;
    const char* first;   // m1.qym
    const char* second;  // m2.qym
    const char16_t* run;
    int brokenFile;      // 1 or 2
    const char* error;   // the error's code and where
    int line;
    bool otherRuns;      // the macro run is the other file's, and it runs (the run still fails)
  } cases[] = {
      {"a block left open in the first file", openBlock, good, u"Two", 1, "Scode: 0x800A03F6", 12, true},
      {"a block left open in the second file", goodFirst, openBlock, u"One", 2, "Scode: 0x800A03F6", 12, true},
      {"an expression cut off in the first file", badExpression, good, u"Two", 1, "Scode: 0x800A03FF", 2, true},
      {"an expression cut off in the second file", goodFirst, badExpression, u"One", 2, "Scode: 0x800A03FF", 2, true},
      {"a division by zero in the first file", divides, good, u"One", 1, "Scode: 0x800A000B", 4, false},
      {"a division by zero in the second file", goodFirst, divides2, u"Two", 2, "Scode: 0x800A000B", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases that run the other file's macro leave the flag at 1, so it is cleared before each
    // case; otherwise the last check could see an earlier run.
    setForceProject(0);
    const QString first = macro("m1.qym", c.first), second = macro("m2.qym", c.second);
    const QString broken = c.brokenFile == 1 ? first : second;
    kelmot::test::PromptScript script;
    // An empty pattern accepts whatever text comes. The message is then taken from the log, so a
    // failed check can print it whole.
    script.messageBox(u"", IDOK);
    EXPECT_FALSE(frame()->RunMacro(c.run));
    // Exactly one box may appear for each broken file, and the assertion also guards the access to
    // the first log entry.
    ASSERT_EQ(script.log().size(), 1u);
    const QString shown = QString::fromUtf16(script.log()[0].GetString());
    EXPECT_TRUE(shown.contains(c.error)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString("(%1 Line:\u00A0%2)\n").arg(broken).arg(c.line))) << shown.toStdString();
    // In the syntax cases the good macro runs and sets the flag although RunMacro returned false.
    // In the division cases the macro run is the broken one, which never touches it.
    EXPECT_EQ(getForceProject(), c.otherRuns ? 1 : 0);
  }
}

// Files saved with CR LF (or CR) line ends: an error names its file and the line an editor shows.
TEST_F(MacroHostTest, AnErrorInAFileOfCrLfLinesNamesItsFileAndLine) {
  startWithTemplate(false);
  macro("b1.qym", "' first\r\nFunction One()\r\nEnd Function\r\n");
  const QString second = macro("b2.qym", "' second\r\n' more\rFunction Two()\r\n  Dim a\r\n  a = 1 / 0\r\nEnd Function\r\n");
  kelmot::test::PromptScript script;
  script.messageBox(reinterpret_cast<const char16_t*>((second + " Line:\u00A05)").utf16()));
  EXPECT_FALSE(frame()->RunMacro(u"Two"));
  const QString first = macro("b1.qym", "' first\r\nFunction One()\r\n  x = (1 +\r\nEnd Function\r\n");
  script.messageBox(reinterpret_cast<const char16_t*>((first + " Line:\u00A03)").utf16()))
      .messageBox(u"Macro \"One\" could not be found in Macros.qym!");
  EXPECT_FALSE(frame()->RunMacro(u"One"));
}

// A file with a syntax error is named, and Extras > "Run script..." lists the macros of the others.
TEST_F(MacroHostTest, RunScriptListsTheMacrosOfTheGoodFilesBesideABrokenOne) {
  startWithTemplate(false);
  macro("c1.qym", "Function First()\r\nEnd Function\r\n");
  const QString broken = macro("c2.qym", "Function Broken()\r\n  x = (1 +\r\nEnd Function\r\n");
  macro("c3.qym", "Function Third()\r\n  Application.SetForceUseJQVProjects True\r\nEnd Function\r\n");
  setForceProject(0);
  std::vector<CString> listed;
  {
    // The inner block ends this script before the second one is created further down.
    kelmot::test::PromptScript script;
    script.messageBox(reinterpret_cast<const char16_t*>((broken + " Line:\u00A02)").utf16()));
    // The broken file's message is scripted ahead of the dialog. The handler copies the list's
    // names out, since the list box is gone once the dialog closes.
    script.dialog(IDD_SELECT_MACRO, [&](CDialog& d) {
      auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_MACRO_LIST));
      for (int i = 0; i < list->GetCount(); ++i) {
        CString name;
        list->GetText(i, name);
        listed.push_back(name);
      }
      // Starting at -1 searches the whole list from the top, so the choice doesn't depend on where
      // Third is sorted.
      list->SetCurSel(list->FindString(-1, u"Third"));
      d.SendMessage(WM_COMMAND, IDOK);
      return IDOK;
    });
    // SendMessage returns only after the command has been handled, so the list and the flag can be
    // checked directly below.
    frame()->SendMessage(WM_COMMAND, kelmot::res::ID_RUN_SCRIPT, 0);
  }
  EXPECT_EQ(listed, (std::vector<CString>{u"First", u"Third"}));
  EXPECT_EQ(getForceProject(), 1) << "the chosen macro ran";
  // A macro of the broken file is not found; the others run by name.
  kelmot::test::PromptScript script;
  // The syntax error is reported again on this run, followed by the message that the macro wasn't
  // found.
  script.messageBox(reinterpret_cast<const char16_t*>((broken + " Line:\u00A02)").utf16()))
      .messageBox(u"Macro \"Broken\" could not be found in Macros.qym!");
  EXPECT_FALSE(frame()->RunMacro(u"Broken"));
}

TEST_F(MacroHostTest, AStoppedScriptEndsWithItsMessage) {
  startWithTemplate(false);
  const QString file = macro("loop.qym", "Function Forever()\n  Do\n  Loop\nEnd Function\n");
  // RunMacro keeps this thread busy for as long as the loop runs, so the interruption has to come
  // from a second one. The wait lets the macro get going first.
  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (IActiveScript* e = host().engine()) e->InterruptScriptThread(SCRIPTTHREADID_ALL, nullptr, 0);
  });
  kelmot::test::PromptScript script;
  // The pattern stops before the number because the interruption may strike on either line of the
  // loop.
  script.messageBox(reinterpret_cast<const char16_t*>(("Script stopped! (" + file + " Line:\u00A0").utf16()));
  EXPECT_FALSE(frame()->RunMacro(u"Forever"));
  // A std::thread that is still joinable when destroyed terminates the program, and the lambda
  // uses the fixture, so the thread must end before the test does.
  stopper.join();
}

TEST_F(MacroHostTest, UnchangedFilesAreNotReadAgainAndChangesAreSeen) {
  startWithTemplate(false);
  macro("keep.qym", "Function Kept()\nEnd Function\n");
  const QString gone = macro("gone.qym", "Function Gone()\nEnd Function\n");
  EXPECT_TRUE(frame()->RunMacro(u"Gone"));
  // Taken after the first run, when both files have been read. The later checks compare with this
  // number, not with a fixed total.
  const int reads = host().cache().readCount();
  EXPECT_TRUE(frame()->RunMacro(u"Kept"));
  EXPECT_EQ(host().cache().readCount(), reads);
  // Deleted: its functions are gone.
  QFile::remove(gone);
  kelmot::test::PromptScript script;
  script.messageBox(u"Macro \"Gone\" could not be found in Macros.qym!");
  EXPECT_FALSE(frame()->RunMacro(u"Gone"));
  // Changed: read again.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The pause above lets the rewritten file carry a later time than the one already read. Its text
  // is longer as well.
  macro("keep.qym", "Function Kept()\nEnd Function\nFunction Added()\nEnd Function\n");
  EXPECT_TRUE(frame()->RunMacro(u"Added"));
  // Only keep.qym costs a new read; neither the deletion of the other file nor the failed run
  // after it adds one.
  EXPECT_EQ(host().cache().readCount(), reads + 1);
}

TEST_F(MacroHostTest, AFileThatIsNotUtf8IsSkippedWithAWarning) {
  startWithTemplate(false);
  // The bytes FF and FE never occur in UTF-8, so the file can't be decoded. Skipping it doesn't
  // fail the run, unlike a syntax error, and the warning goes to the Info channel instead of a
  // box.
  const QString bad = macro("bad.qym", "Function Bad()\n\xff\xfe\nEnd Function\n");
  macro("good.qym", "Function Good()\nEnd Function\n");
  EXPECT_TRUE(frame()->RunMacro(u"Good"));
  const CString info = channel(kOutputInfo);
  EXPECT_NE(info.Find(u"Warning: "), -1);
  EXPECT_NE(info.Find(CString(bad.toStdU16String())), -1) << kelmot::test::utf8(info);
}

TEST_F(MacroHostTest, AMacroSavesTheActiveDocumentThroughTheApplication) {
  startWithTemplate(false);
  const QString db = makeDatabase("Data/m.qyd");
  ASSERT_TRUE(isTrue(call(app(), u"Open", {str(db), flag(false)})));
  ODB* open = active()->getDbManager()->getDatabase();
  open->getRoot()->appendDiagLayerContainers()->setShortName(u"ByMacro");
  open->commit(true);
  macro("save.qym", "Function SaveIt()\n  Application.ActiveDocument.Save\nEnd Function\n");
  EXPECT_TRUE(frame()->RunMacro(u"SaveIt"));
  EXPECT_FALSE(frame()->isMacroRunning());
  // The document is closed before the database is opened again, so the count below comes from the
  // saved file and not from the open document.
  call(app(), u"CloseActiveDocument", {flag(false)});
  ODB* again = openKelmotDb(db.toStdU16String().c_str(), true);
  ASSERT_TRUE(again);
  // One container from makeDatabase plus the appended one gives 2; a Save that did nothing would
  // leave 1.
  EXPECT_EQ(again->getRoot()->getDiagLayerContainersCount(), 2u);
  again->release();
}

TEST_F(MacroHostTest, AMacroGivesAnElementItsLongName) {
  startWithTemplate(false);
  const QString db = makeDatabase("Data/l.qyd");
  ASSERT_TRUE(isTrue(call(app(), u"Open", {str(db), flag(false)})));
  ODB* open = active()->getDbManager()->getDatabase();
  OmxBaseVariantPtr variant = open->getRoot()->getDiagLayerContainers(0)->appendBaseVariants();
  variant->setShortName(u"BV");
  open->commit(true);
  // The variant must start without a long name, so that the macro's first assignment has to create
  // the element and the second has to replace its content.
  ASSERT_FALSE(variant->getLongName());
  macro("longname.qym",
        "Function Name()\n"
        "  Dim v\n"
        "  Set v = Application.ActiveDocument.Database.DiagLayerContainers(0).BaseVariants(0)\n"
        "  v.LongName = \"Door & lock\"\n"
        "  Application.ActiveDocument.WriteOutputMessage v.LongName.Content, 1\n"
        "  v.LongName = \"Door lock\"\n"
        "End Function\n");
  EXPECT_TRUE(frame()->RunMacro(u"Name"));
  ASSERT_TRUE(variant->getLongName());
  EXPECT_EQ(std::u16string(variant->getLongName()->getContent()), u"Door lock");
  // Only the first text was written out, with its ampersand unchanged and a line end added. The
  // second assignment shows in the element alone.
  EXPECT_EQ(channel(kOutputImport), CString(u"Door & lock\n"));
}

TEST_F(MacroHostTest, ObjectMacrosComeFromTheRuleSetFolderThenTheCommonOne) {
  startWithTemplate(false);
  const QString db = makeDatabase("Data/o.qyd");
  ASSERT_TRUE(isTrue(call(app(), u"Open", {str(db), flag(false)})));
  ODB* open = active()->getDbManager()->getDatabase();
  OmxKelmotDbPtr root = open->getRoot();
  ODBObject* variant = root->getDiagLayerContainers(0)->appendBaseVariants().get();
  variant->setShortName(u"BV");
  // This ID reaches the macros as their second argument; the first is the name of the element's
  // class.
  orvadb::setText(variant, variant->getClassMeta()->odxId, u"ID_BV");
  open->commit(true);
  const QString rules = userConfig() + "/AuthoringRuleSets";
  writeFile(rules + "/Corvane/Obj.QYM",
            "Function Tell(t, id)\n  Application.ActiveDocument.WriteOutputMessage \"C:\" & t & \"|\" & id, 1\nEnd Function\n");
  writeFile(rules + "/Common.QYM",
            "Function Common(t, id)\n  Application.ActiveDocument.WriteOutputMessage \"all:\" & t & \"|\" & id, 1\nEnd Function\n");
  // A second Tell in another rule set's folder. Its "R" must not appear in the output, which shows
  // that only the selected rule set's folder is searched.
  writeFile(rules + "/Ravelle/R.QYM", "Function Tell(t, id)\n  Application.ActiveDocument.WriteOutputMessage \"R\", 1\nEnd Function\n");

  // No rule set: nothing runs.
  EXPECT_FALSE(frame()->RunObjectMacro(variant, u"Tell"));
  EXPECT_EQ(channel(kOutputImport), CString());
  // Both values lead to the same folder, so each round adds the same two lines to the output.
  for (DWORD set : {1u, 5u}) {
    setAuthoringValue(set);
    EXPECT_TRUE(frame()->RunObjectMacro(variant, u"Tell")) << set;
    EXPECT_TRUE(frame()->RunObjectMacro(variant, u"Common")) << set;
  }
  // A class outside the type table gets two empty texts.
  EXPECT_TRUE(frame()->RunObjectMacro(root.get(), u"Common"));
  // Five lines in order of the calls: two for each of the two rule sets, then the root's, where
  // both texts are empty and only "all:|" is left.
  EXPECT_EQ(channel(kOutputImport), CString(u"C:OmxBaseVariant|ID_BV\nall:OmxBaseVariant|ID_BV\n"
                                            u"C:OmxBaseVariant|ID_BV\nall:OmxBaseVariant|ID_BV\nall:|\n"));
  // The engine is gone after an object macro.
  EXPECT_EQ(host().engine(), nullptr);
  kelmot::test::PromptScript script;
  script.messageBox(u"Macro \"Missing\" could not be found!");
  EXPECT_FALSE(frame()->RunObjectMacro(variant, u"Missing"));
}

TEST_F(MacroHostTest, TheSelectDialogOffersTheMacrosAndRemembersTheChoice) {
  startWithTemplate(false);
  // Beta stands first in the file but second in the sorted list, so index 1 picks Beta, the macro
  // that sets the flag.
  macro("pick.qym", "Function Beta()\n  Application.SetForceUseJQVProjects True\nEnd Function\nFunction Alpha()\nEnd Function\n");
  kelmot::test::PromptScript script;
  script.dialog(IDD_SELECT_MACRO, [](CDialog& d) {
    auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_MACRO_LIST));
    EXPECT_EQ(list->GetCount(), 2);
    CString first;
    list->GetText(0, first);
    EXPECT_EQ(first, CString(u"Alpha"));  // sorted
    kelmot::test::captureWindow(&d, "app_select_macro_dialog.png");
    list->SetCurSel(1);
    d.SendMessage(WM_COMMAND, IDOK);
    return IDOK;
  });
  // A null name makes RunMacro ask through the dialog. Cancelling it, as in the second call,
  // counts as not run.
  EXPECT_TRUE(frame()->RunMacro(nullptr));
  EXPECT_EQ(getForceProject(), 1);
  EXPECT_EQ(getRecentlyUsedMacro(), CString(u"Beta"));
  script.dialog(IDD_SELECT_MACRO, [](CDialog& d) {
    auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_MACRO_LIST));
    EXPECT_EQ(list->GetCurSel(), 1);  // the last choice
    return IDCANCEL;
  });
  EXPECT_FALSE(frame()->RunMacro(nullptr));
}

TEST_F(MacroHostTest, AHiddenProgramShowsNothingAndReportsScriptErrorsInInfo) {
  startWithTemplate(true);
  macro("h.qym", "Function Broken()\n  Dim a\n  a = 1 / 0\nEnd Function\n");
  kelmot::test::PromptScript script;  // nothing may be shown
  EXPECT_FALSE(isTrue(call(app(), u"ExecuteScript", {str(u"Unknown")})));
  EXPECT_FALSE(isTrue(call(app(), u"ExecuteScript", {str(u"Broken")})));
  const CString info = channel(kOutputInfo);
  // Position 0 also shows that the call for the unknown macro before it wrote nothing to this
  // channel.
  EXPECT_EQ(info.Find(u"Error: Error: "), 0) << kelmot::test::utf8(info);
  EXPECT_NE(info.Find(u"h.qym Line:\u00A03)"), -1);
  // Without the type library nothing runs, and nothing is shown.
  QFile::remove(path("install/Kelmot.tlb"));
  // The file is made sound first, so the failure below can only come from the removed type
  // library.
  macro("h.qym", "Function Fine()\nEnd Function\n");
  EXPECT_FALSE(isTrue(call(app(), u"ExecuteScript", {str(u"Fine")})));
}

TEST_F(MacroHostTest, TheSiteAnswersAsAnActiveScriptingHostDoes) {
  startWithTemplate(false);
  MacroHost& h = host();
  // A non-null marker, never dereferenced: it makes visible that a request for an unknown name
  // clears the pointer while still returning S_OK.
  IUnknown* item = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(h.GetItemInfo(u"Application", SCRIPTINFO_IUNKNOWN, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(h.GetItemInfo(u"Other", SCRIPTINFO_IUNKNOWN, &item, nullptr), S_OK);
  EXPECT_EQ(item, nullptr);
  // The item name is compared without regard to case, whereas macro names must match exactly.
  ASSERT_EQ(h.GetItemInfo(u"APPLICATION", SCRIPTINFO_IUNKNOWN, &item, nullptr), S_OK);
  EXPECT_EQ(item, static_cast<IUnknown*>(proxy_->GetIDispatch(FALSE)));
  // GetItemInfo hands out a counted reference, which the caller gives back. GetIDispatch(FALSE)
  // above adds none, so nothing else is released.
  item->Release();
  LCID lcid = 0;
  // With E_NOTIMPL the scripting engine falls back on the system's locale.
  EXPECT_EQ(h.GetLCID(&lcid), E_NOTIMPL);
  EXPECT_EQ(h.GetDocVersionString(nullptr), E_NOTIMPL);
  HWND window = nullptr;
  EXPECT_EQ(h.GetWindow(&window), S_OK);
  // The engine uses this window as the parent of its own boxes, such as MsgBox.
  EXPECT_EQ(window, frame()->GetSafeHwnd());
}

// A macro speaks through MsgBox: the box shows with the macro's text, title and buttons, its
// answer reaches the macro, and Run script... stays enabled after the run.
TEST_F(MacroHostTest, MsgBoxFromRunScriptShowsItsBoxAndTheCommandStaysEnabled) {
  startWithTemplate(false);
  macro("Macros.qym", "Function Speak()\n  If MsgBox(\"hello\", vbYesNo, \"Macro\") = vbYes Then\n"
                      "    Application.SetForceUseJQVProjects True\n  End If\nEnd Function\n");
  setForceProject(0);
  {
    kelmot::test::PromptScript script;
    script.dialog(IDD_SELECT_MACRO, [](CDialog& d) {
      static_cast<CListBox*>(d.GetDlgItem(IDC_MACRO_LIST))->SetCurSel(0);
      d.SendMessage(WM_COMMAND, IDOK);
      return IDOK;
    });
    AfxPromptStep box;
    box.match = u"hello";
    // The macro sets the flag only if MsgBox returns vbYes, so the flag of 1 checked below shows
    // that this answer reached the script.
    box.answer = IDYES;
    AfxPromptScriptAdd(box);
    frame()->SendMessage(WM_COMMAND, kelmot::res::ID_RUN_SCRIPT, 0);
    // No step left over means that both the dialog and the macro's box appeared.
    EXPECT_EQ(script.remaining(), 0u);
    const std::vector<CString>& log = AfxPromptLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().Find(u"Macro"), -1) << kelmot::test::utf8(log.back());
  }
  EXPECT_EQ(getForceProject(), 1);
  EXPECT_TRUE(runScriptEnabled());
  // Modal boxes disable the frame while they are open; it has to accept input again afterwards.
  EXPECT_TRUE(frame()->IsWindowEnabled());
}

// Extras > "Run script..." as the user meets it: the menu item is enabled by a macro file, the
// chosen macro runs; over the Expert-View of a read-only database it is disabled.
TEST_F(MacroHostTest, RunScriptFromTheExtrasMenuRunsTheChosenMacro) {
  startWithTemplate(false);
  EXPECT_FALSE(runScriptEnabled());
  macro("Macros.qym", "Function Project()\n  Application.SetForceUseJQVProjects False\nEnd Function\n");
  // The macro clears the flag, so it has to start at 1 for the 0 below to prove anything.
  setForceProject(1);
  EXPECT_TRUE(runScriptEnabled());
  {
    kelmot::test::PromptScript script;
    script.dialog(IDD_SELECT_MACRO, [](CDialog& d) {
      static_cast<CListBox*>(d.GetDlgItem(IDC_MACRO_LIST))->SetCurSel(0);
      d.SendMessage(WM_COMMAND, IDOK);
      return IDOK;
    });
    frame()->SendMessage(WM_COMMAND, kelmot::res::ID_RUN_SCRIPT, 0);
  }
  EXPECT_EQ(getForceProject(), 0);
  const QString db = makeDatabase("read.qyd");
  ASSERT_NE(app_->OpenDocumentFile(CString::FromUtf8(db.toStdString()), true), nullptr);
  // Lets pending messages run, so the new view is in place before the menu asks for its state. The
  // macro file still exists, so only the read-only database can grey the item.
  kelmot::test::pump();
  EXPECT_FALSE(runScriptEnabled());
}

}  // namespace
}  // namespace shelltest
