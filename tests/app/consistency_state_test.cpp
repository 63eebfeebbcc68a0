// The consistency state as the author meets it: F7 shows what the check found without becoming an
// undo step or an unsaved change, and the next change makes the database unchecked again, so
// that the export asks for a check as for a database never checked.
#include "tests/app/shell_fixture.h"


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

}  // namespace
}  // namespace shelltest
