// The consistency state as the author meets it: F7 shows what the check found without becoming an
// undo step or an unsaved change, and the next change makes the database unchecked again, so
// that the export asks for a check as for a database never checked.
#include "tests/app/shell_fixture.h"

#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/pages/EcuViewBaseDlg.h"
#include "ecuview/resources/page_resource.h"
#include "hub/OutputView.h"
#include "hub/OutputViewBar.h"

namespace shelltest {
namespace {

using namespace kelmot::res;

class ConsistencyState : public ShellWithDocument {
 protected:
  CString pane() {
    // The idle pass refreshes the pane as the running program's loop does.
    app_->OnIdle(0);
    CStatusBar& bar = frame()->statusBar();
    return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_CONSISTENCY));
  }
  bool marked() {
    const CString t = doc->GetTitle();
    return t.GetLength() >= 2 && t.Right(2) == u" *";
  }
  void press(int key, int modifiers = 0) {
    kelmot::test::showActive(frame());
    CWnd* focus = CWnd::GetFocus();
    kelmot::test::pressKey(focus ? focus : frame()->MDIGetActive(), key, modifiers);
    kelmot::test::pump();
  }
  ODB* db() const { return manager->getDatabase(); }
  // A database with an ECU ("BV"), opened in the Expert-View with its layer current.
  void openEcuDocument(const char* file = "db/ecu.qyd") {
    if (!app_) ASSERT_TRUE(start());
    setShowSwitchDlgAlways(0);
    makeEcuDatabase(path(file));
    doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path(file)), false));
    ASSERT_NE(doc, nullptr);
    kelmot::test::pump();
    manager = doc->getDbManager();
    // The protocol names its COMPARAM-SPEC: nothing for the check to find.
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    OmxComparamSpecPtr comparamSpec = root->appendComparamSpecs();
    comparamSpec->setShortName(u"CPS");
    root->getDiagLayerContainers(0)->getProtocols(0)->getComparamSpecRef()->setTarget(comparamSpec.object());
    db()->commit(true);
    ASSERT_TRUE(doc->OnSaveDocument(nullptr));
    manager->setCurrentLocation(root->getDiagLayerContainers(0)->getBaseVariants(0).object());
    kelmot::test::pump();
  }
  COutputView* output() { return frame()->outputBar().getView(); }
  std::vector<std::string> consistencyLines() {
    kelmot::test::pump(5);
    std::vector<std::string> lines;
    for (int i = 0; i < output()->getLineCount(kOutputConsistency); ++i)
      lines.push_back(kelmot::test::utf8(output()->getLineText(kOutputConsistency, i)));
    return lines;
  }
  CString statusText() { return frame()->statusBar().GetPaneText(0); }
};

TEST_F(ConsistencyState, ACheckIsNoUndoStepNorAnUnsavedChange) {
  openDocument();
  // A service whose request is nowhere: the check finds an error.
  OmxDiagServicePtr service(variant->appendDiagComms(eOmxClass_DiagService));
  service->setShortName(u"S");
  service->getRequestRef()->setOdxLink(u"NOWHERE");
  db()->commit(true);
  press(Qt::Key_S, Qt::ControlModifier);
  ASSERT_FALSE(marked()) << kelmot::test::utf8(doc->GetTitle());
  const uint32_t steps = db()->getUndoCount();

  press(Qt::Key_F7);
  EXPECT_EQ(manager->getDatabaseRoot()->getConsistencyState(), 3);
  EXPECT_EQ(pane(), CString(u"Not consistent"));
  EXPECT_EQ(db()->getUndoCount(), steps);
  EXPECT_FALSE(db()->isModified());
  EXPECT_FALSE(marked()) << kelmot::test::utf8(doc->GetTitle());

  // The first Ctrl+Z takes back the author's last edit, and what the check found goes with it.
  ASSERT_EQ(variant->getDiagCommsCount(), 1u);
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(variant->getDiagCommsCount(), 0u);
  EXPECT_EQ(pane(), CString(u"Unchecked"));
  EXPECT_TRUE(marked());
}

TEST_F(ConsistencyState, AnEditAfterACheckMakesTheExportAskForACheck) {
  openDocument();
  db()->commit(true);
  press(Qt::Key_F7);
  ASSERT_EQ(pane(), CString(u"Consistent"));
  // The short name cleared, as an author would by mistake.
  variant->setShortName(u"");
  db()->commit(true);
  EXPECT_EQ(pane(), CString(u"Unchecked"));
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"Currently the database is unchecked!", IDNO);
    script.messageBox(u"The database is unchecked! Export is not possible!");
    frame()->SendMessage(WM_COMMAND, ID_EXPORT_DB_ODX);
    EXPECT_EQ(script.remaining(), 0u);
  }
  // Undo and redo are changes too.
  press(Qt::Key_F7);
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(pane(), CString(u"Unchecked"));
  press(Qt::Key_F7);
  press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(pane(), CString(u"Unchecked"));
}

// A database made with New was never checked: the pane, the automation's Consistency and the
// export all treat it so.
TEST_F(ConsistencyState, ANewDatabaseIsUnchecked) {
  ASSERT_TRUE(start());
  newProjectDatabase(u"Fresh");
  CMDIChildWnd* child = frame()->MDIGetActive();
  doc = child ? dynamic_cast<CKelEdiXDoc*>(child->GetActiveDocument()) : nullptr;
  ASSERT_NE(doc, nullptr);
  manager = doc->getDbManager();
  EXPECT_EQ(pane(), CString(u"Unchecked"));
  EXPECT_EQ(doc->GetConsistency(), -1);
  kelmot::test::PromptScript script;
  script.messageBox(u"Currently the database is unchecked!", IDNO);
  script.messageBox(u"The database is unchecked! Export is not possible!");
  frame()->SendMessage(WM_COMMAND, ID_EXPORT_DB_ODX);
}

// F7 ends with the check's verdict and counts, a clean database too; the ECU-View's pane shows
// the state the check left, as the Expert-View's does.
TEST_F(ConsistencyState, F7EndsWithItsSummaryAndThePaneShowsTheStateInEitherView) {
  ASSERT_NO_FATAL_FAILURE(openEcuDocument());
  press(Qt::Key_F7);
  std::vector<std::string> lines = consistencyLines();
  ASSERT_EQ(manager->getDatabaseRoot()->getConsistencyState(), 0);
  EXPECT_EQ(pane(), CString(u"Consistent"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "Check succeeded -- Data is consistent!");
  EXPECT_EQ(lines.back(), "Consistency 0 error(s), 0 warning(s)");

  // An edit makes it unchecked; F7 in the ECU-View checks it again.
  manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0)->getOrCreateLongName()->setContent(u"Brakes");
  db()->commit(true);
  EXPECT_EQ(pane(), CString(u"Unchecked"));
  press(Qt::Key_F5);
  auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
  ASSERT_NE(ecu, nullptr);
  ASSERT_EQ(frame()->MDIGetActive(), static_cast<CMDIChildWnd*>(ecu));
  press(Qt::Key_F7);
  EXPECT_EQ(manager->getDatabaseRoot()->getConsistencyState(), 0);
  EXPECT_EQ(pane(), CString(u"Consistent"));
  lines = consistencyLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Consistency 0 error(s), 0 warning(s)");
}

// A check answered Yes at the close question leaves no "Checking..." behind it, neither on the
// start page nor in the next database; the findings of a closed database leave the output area.
TEST_F(ConsistencyState, WhatACheckAtCloseShowsEndsWithItsDatabase) {
  ASSERT_NO_FATAL_FAILURE(openEcuDocument());
  // A service whose request is nowhere: the check finds an error.
  OmxDiagServicePtr service(manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0)->appendDiagComms(eOmxClass_DiagService));
  service->setShortName(u"S");
  service->getRequestRef()->setOdxLink(u"NOWHERE");
  db()->commit(true);
  press(Qt::Key_F7);
  ASSERT_EQ(manager->getDatabaseRoot()->getConsistencyState(), 3);
  ASSERT_GE(consistencyLines().size(), 2u);
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"Save changes in", IDYES);
    frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    kelmot::test::pump(5);
  }
  ASSERT_TRUE(app_->openDocuments().empty());
  EXPECT_EQ(consistencyLines(), std::vector<std::string>{}) << "the closed database's findings";

  // A clean database checked from the close question.
  ASSERT_NO_FATAL_FAILURE(openEcuDocument("db/clean.qyd"));
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"before saving?", IDYES);
    frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    kelmot::test::pump(5);
  }
  ASSERT_TRUE(app_->openDocuments().empty());
  EXPECT_NE(statusText(), CString(u"Checking data for consistency...")) << "on the start page";
  ASSERT_NO_FATAL_FAILURE(openEcuDocument("db/next.qyd"));
  EXPECT_NE(statusText(), CString(u"Checking data for consistency...")) << "in the next database";
  EXPECT_EQ(consistencyLines(), std::vector<std::string>{});
}

// The title's " *" says whether the database holds unsaved changes, whichever view shows it: a
// switch of the view changes nothing, an edit in the ECU-View after a check does, a save clears it.
TEST_F(ConsistencyState, TheTitleMarkSaysWhetherTheDatabaseHoldsUnsavedChanges) {
  ASSERT_NO_FATAL_FAILURE(openEcuDocument());
  auto idleMarked = [&] {
    app_->OnIdle(0);
    return marked();
  };
  ASSERT_FALSE(idleMarked()) << kelmot::test::utf8(doc->GetTitle());
  // Checked: from now on the consistency pane keeps the mark in the Expert-View.
  press(Qt::Key_F7);
  ASSERT_EQ(pane(), CString(u"Consistent"));
  EXPECT_FALSE(idleMarked());
  press(Qt::Key_F5);
  auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
  ASSERT_NE(ecu, nullptr);
  EXPECT_FALSE(db()->isModified());
  EXPECT_FALSE(idleMarked()) << "after the switch: " << kelmot::test::utf8(doc->GetTitle());

  // The ECU's long name typed on its page in the ECU-View.
  CTreeCtrl& tree = ecu->tree()->GetTreeCtrl();
  tree.SelectItem(tree.GetRootItem());
  kelmot::test::pump(5);
  CEcuViewBaseDlg* page = ecu->pageHost()->getPage();
  ASSERT_NE(page, nullptr);
  CWnd* field = page->GetDlgItem(kelmot::ecupages::IDC_EV_LONGNAME);
  ASSERT_NE(field, nullptr);
  field->SetFocus();
  kelmot::test::typeText(field, "Brakes");
  kelmot::test::pump();
  ASSERT_TRUE(db()->isModified());
  EXPECT_TRUE(idleMarked()) << "after an edit in the ECU-View: " << kelmot::test::utf8(doc->GetTitle());

  press(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(db()->isModified());
  EXPECT_FALSE(idleMarked()) << "after the save: " << kelmot::test::utf8(doc->GetTitle());
  press(Qt::Key_F5);
  EXPECT_FALSE(idleMarked()) << "back in the Expert-View: " << kelmot::test::utf8(doc->GetTitle());
}

// "Yes" to the export's check question: the Consistency channel shows what that check found under
// the database's path, and its verdict, as after F7, whether the export is refused or goes on.
TEST_F(ConsistencyState, TheCheckAnExportAsksForShowsItsFindings) {
  openDocument();
  struct Case {
    bool faulty;
    const char* verdict;
  } const cases[] = {{true, "Check failed -- Data is not consistent!"}, {false, "Check succeeded -- Data is consistent!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict);
    OmxDiagServicePtr service(variant->appendDiagComms(eOmxClass_DiagService));
    service->setShortName(c.faulty ? u"S" : u"T");
    if (c.faulty) service->getRequestRef()->setOdxLink(u"NOWHERE");
    db()->commit(true);
    ASSERT_EQ(pane(), CString(u"Unchecked"));
    {
      kelmot::test::PromptScript script;
      script.messageBox(u"Currently the database is unchecked!", IDYES);
      if (c.faulty) {
        script.messageBox(u"The database is not consistent! Export is not possible!");
      } else {
        script.messageBox(u"Do you want to take over the default file names", IDYES);
        script.file(AfxPromptKind::Folder, {});
      }
      frame()->SendMessage(WM_COMMAND, ID_EXPORT_DB_ODX);
      EXPECT_EQ(script.remaining(), 0u);
    }
    output()->flush();
    const std::vector<std::string> lines = consistencyLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kelmot::test::utf8(doc->GetPathName()));
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_EQ(all.find("Unresolved ODXLINK") != std::string::npos, c.faulty) << all;
    EXPECT_NE(all.find(c.verdict), std::string::npos) << all;
    EXPECT_EQ(output()->getCurrentChannel(), kOutputConsistency);
    variant->removeDiagComms(service.object());
    db()->commit(true);
  }
}

}  // namespace
}  // namespace shelltest
