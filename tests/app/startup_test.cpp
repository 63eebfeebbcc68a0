// Start-up in this process: the main window with its bars, panes, title and start page.
#include "tests/app/shell_fixture.h"

#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "platform/pavlet/stdboxes.h"

namespace shelltest {
namespace {

using namespace kelmot::res;

TEST_F(Shell, StartWithoutFileShowsTheStartPageAndNoDocument) {
  ASSERT_TRUE(start());
  ASSERT_NE(frame(), nullptr);
  EXPECT_TRUE(frame()->isStartPageVisible());
  // The suffix after the dash belongs to the start page: once the page is hidden, the title is
  // expected to end at "2.2.0".
  EXPECT_EQ(title(), CString(u"JQV Kelmot for ODX 2.2.0 \u2013 Quick Start"));
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
  EXPECT_FALSE(app_->isRunningHidden());
  // The six toolbars exist, hidden while the start page shows; their visibility is kept.
  for (UINT id = kFirstToolbar; id <= kLastToolbar; ++id) {
    CToolbarVC10* tb = frame()->getToolbar(id);
    ASSERT_NE(tb, nullptr) << id;
    EXPECT_FALSE(tb->IsVisible());
    // IsVisible() gives what is on screen, barVisibility() what the user gets back later, here 1
    // for a bar that is hidden now. at() throws for an id without an entry, so every toolbar needs
    // one.
    EXPECT_EQ(frame()->barVisibility().at(static_cast<WORD>(id)), 1);
  }
  CString text;
  frame()->getToolbar(IDR_TB_WIZARD)->GetWindowText(text);
  EXPECT_EQ(text, CString(u"Wizard"));
  EXPECT_EQ(frame()->getToolbar(IDR_TB_WIZARD)->GetCount(), 17);
  kelmot::test::captureWindow(frame(), "app_main_frame_start_page.png");
}

// Settings and panes are checked together: a call on the frame has to reach the text of the status
// bar and, for ODX RS, the stored setting too.
TEST_F(Shell, StatusPanesShowTheRuleState) {
  ASSERT_TRUE(start());
  setAuthoring(2);
  frame()->updateRuleSetPane();
  frame()->setOemRulesCheck(true);
  CStatusBar& bar = frame()->statusBar();
  // Panes are found by command id, so they may change places without breaking these checks; only
  // their number is fixed, at 9.
  auto pane = [&](UINT id) { return bar.GetPaneText(bar.CommandToIndex(id)); };
  EXPECT_EQ(bar.GetCount(), 9);
  EXPECT_EQ(pane(ID_INDICATOR_RULESET), CString(u"Ravelle"));
  EXPECT_EQ(pane(ID_INDICATOR_OEMRULES), CString(u"OEM Rules: on"));
  EXPECT_EQ(pane(ID_INDICATOR_ODXRS), CString(u"ODX RS off"));
  // The expected text is worked out from the current user class, so the check holds whichever
  // class the settings give.
  EXPECT_EQ(pane(ID_INDICATOR_USERCLASS), getUserClassName(getUserClass()));
  frame()->setOdxRSCheck(true);
  EXPECT_EQ(pane(ID_INDICATOR_ODXRS), CString(u"ODX RS on"));
  EXPECT_EQ(getCheckOdxRS(), 1);

  // The consistency pane: the known states, and a state outside them leaves the text.
  const std::pair<int, const char16_t*> states[] = {{-2, u"Checked externally"}, {-1, u"Unchecked"}, {0, u"Consistent"},
                                                    {1, u"Warning"},           {2, u"No Runtime"}, {3, u"Not consistent"}};
  for (auto [state, expected] : states) {
    frame()->setConsistencyState(state, false);
    EXPECT_EQ(pane(ID_INDICATOR_CONSISTENCY), CString(expected)) << state;
  }
  // 7 is outside -2 to 3, so the text must still be that of the loop's last round, state 3.
  // Reordering the table would change what is expected here. The second argument still counts: the
  // Hide pane fills although the state is unknown, and a later false blanks it to four spaces.
  frame()->setConsistencyState(7, true);
  EXPECT_EQ(pane(ID_INDICATOR_CONSISTENCY), CString(u"Not consistent"));
  EXPECT_EQ(pane(ID_INDICATOR_HIDE), CString(u"Hide"));
  frame()->setConsistencyState(0, false);
  EXPECT_EQ(pane(ID_INDICATOR_HIDE), CString(u"    "));
}

TEST_F(Shell, MissingOrMalformedProductConfigurationEndsStartUp) {
  // The null entry stands for no file at all. Its cast is needed because a braced list in a
  // range-for must have one element type, and a bare nullptr beside string literals has another.
  for (const char* content : {static_cast<const char*>(nullptr), "product JQV Kelmot\n", "product = X\nodd = 1\n",
                              "crashreport.minidump = x\nproduct = X\n", "# nothing\n"}) {
    SCOPED_TRACE(content ? content : "(missing)");
    // Each round removes the file of the round before, or the fixture's own, so that the null case
    // really finds none.
    QFile::remove(defaultConfig() + "/JqvConfig.txt");
    if (content) writeFile(defaultConfig() + "/JqvConfig.txt", content);
    // The answer is queued before start(), since the message box comes up while start() is still
    // running.
    kelmot::test::PromptScript script;
    script.messageBox(u"Could not read the JQV Configuration.");
    EXPECT_FALSE(start());
    EXPECT_EQ(app_->exitCode(), 1);
    // A failed start is ended like a good one, so that the next round begins with a new
    // application.
    stop();
  }
}

// Both functions are called on the class itself and need no running program. The class numbers
// include neighbours with opposite answers, such as 100 and 101 or 197 and 198, to pin the edges.
TEST_F(Shell, ElementPropertiesFollowTheClassAndTheWindow) {
  for (int cls : {1, 6, 100, 197}) EXPECT_TRUE(CMainFrame::hasElementProperties(cls)) << cls;
  for (int cls : {0, 2, 101, 198, -1}) EXPECT_FALSE(CMainFrame::hasElementProperties(cls)) << cls;
  // All four pairs are listed because the result is not one bit for each argument: 5 is 4+1, 17 is
  // 16+1 and 20 is 16+4, so the 4 is absent only for false with true.
  EXPECT_EQ(CMainFrame::elementPropertiesButtonState(true, true), 5);
  EXPECT_EQ(CMainFrame::elementPropertiesButtonState(true, false), 4);
  EXPECT_EQ(CMainFrame::elementPropertiesButtonState(false, true), 17);
  EXPECT_EQ(CMainFrame::elementPropertiesButtonState(false, false), 20);
}

TEST_F(Shell, AutosaveCountsMinutesAndRestartsAfterOptions) {
  ASSERT_TRUE(start());
  EXPECT_FALSE(frame()->hasAutosaveTimer());
  setAutoSaveMinutes(2);
  frame()->restartAutosave();
  EXPECT_TRUE(frame()->hasAutosaveTimer());
  // The tick is called directly, so the test waits no real minutes. With an interval of 2 the
  // first tick counts to 1; the second reaches the interval and sets the count back to 0, while
  // the timer runs on.
  frame()->autosaveTick();
  EXPECT_EQ(frame()->autosaveTicks(), 1);
  frame()->autosaveTick();
  EXPECT_EQ(frame()->autosaveTicks(), 0);
  EXPECT_TRUE(frame()->hasAutosaveTimer());
}


}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

TEST_F(Shell, HidingTheStartPageShowsTheBarsAsRemembered) {
  ASSERT_TRUE(start());
  frame()->hideStartPage();
  kelmot::test::pump();
  EXPECT_FALSE(frame()->isStartPageVisible());
  EXPECT_EQ(title(), CString(u"JQV Kelmot for ODX 2.2.0"));
  for (UINT id = kelmot::res::kFirstToolbar; id <= kelmot::res::kLastToolbar; ++id) EXPECT_TRUE(frame()->getToolbar(id)->IsVisible()) << id;
  EXPECT_TRUE(frame()->outputBar().IsVisible());
  kelmot::test::captureWindow(frame(), "app_main_frame_bars.png");
  // Back to the start page: the bars hide and their visibility is kept.
  frame()->ShowControlBar(frame()->getToolbar(kelmot::res::IDR_TB_WIZARD), FALSE, FALSE);
  frame()->showStartPage();
  // Both bars are off the screen now, but only the one hidden by hand before the page came back is
  // remembered as 0. Hiding by the start page itself must not overwrite the stored value.
  EXPECT_EQ(frame()->barVisibility().at(kelmot::res::IDR_TB_WIZARD), 0);
  EXPECT_EQ(frame()->barVisibility().at(kelmot::res::IDR_TB_STANDARD), 1);
  EXPECT_FALSE(frame()->getToolbar(kelmot::res::IDR_TB_STANDARD)->IsVisible());
}


}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

using namespace kelmot::res;

TEST_F(Shell, EmbeddingStaysHiddenAndAutomationShowsTheWindow) {
  ASSERT_TRUE(start({u"/Embedding"}));
  EXPECT_TRUE(app_->isRunningHidden());
  EXPECT_TRUE(app_->m_startedEmbedded);
  EXPECT_FALSE(frame()->IsWindowVisible());
  // The fixture holds one application at a time, so the first has to end before the second command
  // line is tried.
  stop();
  ASSERT_TRUE(start({u"-Automation"}));
  EXPECT_FALSE(app_->isRunningHidden());
  EXPECT_FALSE(app_->m_startedEmbedded);
  EXPECT_TRUE(frame()->IsWindowVisible());
}

TEST_F(Shell, ToolsMenuEntriesGoIntoTheMenuAndStartWithoutAShell) {
  QString marker = path("tool-ran.txt");
  QString script = path("tool.sh");
  writeFile(script, ("#!/bin/sh\necho \"$@\" > '" + marker + "'\n").toUtf8());
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The fields are label, program and optional parameters, parted by bars. Of these five lines the
  // comment, the one without fields and the one with an empty label give no entry, which leaves
  // two.
  writeFile(userConfig() + "/Kelmot.mnu", ("# tools\n"
                                           "Run the tool | " + script + " | \"a b\" c;rm\n"
                                           "a line without fields\n"
                                           " | nothing\n"
                                           "Second | " + script + "\n").toUtf8());
  ASSERT_TRUE(start());
  CMenu* bar = frame()->GetMenu();
  ASSERT_NE(bar, nullptr);
  CMenu* tools = nullptr;
  for (UINT i = 0; i < bar->GetMenuItemCount(); ++i) {
    CString text;
    bar->GetMenuString(i, text, MF_BYPOSITION);
    if (text == u"&Tools") tools = bar->GetSubMenu(static_cast<int>(i));
  }
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->GetMenuItemCount(), 2u);
  // Ids run on from 33000 over the entries kept, not over the lines of the file: "Second" is the
  // fifth line but gets 33001.
  EXPECT_EQ(tools->GetMenuItemID(0), 33000u);
  EXPECT_EQ(tools->GetMenuItemID(1), 33001u);
  // An id without an entry does nothing; an entry starts its program with its parameters.
  frame()->SendMessage(WM_COMMAND, 33050, 0);
  // A tool would run as a process of its own, so its absence shows only after some time has
  // passed.
  kelmot::test::pump(200);
  EXPECT_FALSE(QFile::exists(marker));
  frame()->SendMessage(WM_COMMAND, 33000, 0);
  for (int i = 0; i < 100 && !QFile::exists(marker); ++i) kelmot::test::pump(50);
  QFile f(marker);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The quotes group "a b" into one argument and are dropped, and "c;rm" arrives whole. A shell in
  // between would have ended the command at the semicolon, leaving "a b c" in the marker.
  EXPECT_EQ(f.readAll().trimmed(), QByteArray("a b c;rm"));
}


// A pop-up of the main window's menu bar as it shows when opened: its items after the update.
CMenu* openMenu(CMainFrame* frame, const char16_t* title) {
  CMenu* bar = frame->GetMenu();
  if (!bar) return nullptr;
  for (UINT i = 0; i < bar->GetMenuItemCount(); ++i) {
    CString text;
    bar->GetMenuString(i, text, MF_BYPOSITION);
    // The label is compared with its ampersand, so callers pass "&File" and not "File".
    if (text != title) continue;
    CMenu* popup = bar->GetSubMenu(static_cast<int>(i));
    // Sending this message lets the frame update the items as it would for a real opening, without
    // showing the menu. Reading the pop-up without it could give old entries.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->GetSafeHmenu()), i);
    return popup;
  }
  return nullptr;
}

// Texts are taken by position, so an index in the result is the item's place in the menu.
std::vector<std::string> itemTexts(CMenu* menu) {
  std::vector<std::string> texts;
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    texts.push_back(text.ToUtf8());
  }
  return texts;
}

// Only the grayed bit is looked at; an item marked in another way still counts as enabled.
bool isEnabled(CMenu* menu, UINT id) { return (menu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0; }

TEST_F(Shell, TheRecentFileListShowsItsEntriesInTheFileMenu) {
  ASSERT_TRUE(start());
  CMenu* file = openMenu(frame(), u"&File");
  ASSERT_NE(file, nullptr);
  // Empty: the one place, disabled.
  EXPECT_EQ(itemTexts(file)[4], "Recent File");
  EXPECT_FALSE(isEnabled(file, ID_FILE_MRU_FILE1));
  makeDatabase(path("db/first.qyd"));
  makeDatabase(path("db/second & more.qyd"));
  app_->AddToRecentFileList(cs(path("db/first.qyd")));
  app_->AddToRecentFileList(cs(path("db/second & more.qyd")));
  file = openMenu(frame(), u"&File");
  const std::vector<std::string> texts = itemTexts(file);
  ASSERT_EQ(texts.size(), 8u);
  // The file added last comes first. Its ampersand is doubled, as a single one in a menu text
  // would mark the next character as the access key.
  EXPECT_EQ(texts[4], "&1 " + path("db/second && more.qyd").toStdString());
  EXPECT_EQ(texts[5], "&2 " + path("db/first.qyd").toStdString());
  EXPECT_EQ(texts[7], "E&xit");
  EXPECT_TRUE(isEnabled(file, ID_FILE_MRU_FILE1));
  EXPECT_TRUE(isEnabled(file, ID_FILE_MRU_FILE1 + 1));
  // Opened again, the entries are not doubled; the second opens that database.
  file = openMenu(frame(), u"&File");
  EXPECT_EQ(itemTexts(file).size(), 8u);
  // The second place holds the file added first, so first.qyd must open; it was made as a real
  // database for this.
  frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1, 0);
  ASSERT_EQ(app_->GetOpenDocumentCount(), 1);
  EXPECT_EQ(app_->openDocuments()[0]->GetPathName(), cs(path("db/first.qyd")));
}

TEST_F(Shell, AboutShowsTheProgramsVersion) {
  ASSERT_TRUE(start());
  CString details;
  kelmot::test::PromptScript script;
  script.dialog(IDD_JQV_ABOUTBOX, [&](CDialog& d) {
    // The text is copied out while the dialog exists; after SendMessage returns there is no dialog
    // left to ask.
    d.GetDlgItemText(IDC_JQV_BOX_DETAILS, details);
    return IDOK;
  });
  frame()->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
  // This is the program's own version, apart from the ODX version 2.2.0 in the window title.
  EXPECT_EQ(details, CString(u"Version 9.8.0"));
}

TEST_F(Shell, AMissingFileOnTheCommandLineSaysFileNotFound) {
  kelmot::test::PromptScript script;
  script.messageBox(u"File not found.");
  EXPECT_FALSE(start({cs(path("missing.qyd")).GetString()}));
  // Nothing remaining proves that the message was really shown, and not only that start() failed.
  EXPECT_EQ(script.remaining(), 0u);
  EXPECT_EQ(app_->exitCode(), 1);
}

}  // namespace
}  // namespace shelltest
