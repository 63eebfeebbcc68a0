// Keys of accelerator table 129: through the PreTranslateMessage walk to the frames' tables and
// on as commands in the framework's order.
#include <QKeyEvent>

#include "tests/platform/mfc_app/testapp.h"

namespace {

using namespace testapp;

// An edit in a view that logs what it is offered and eats one key.
class CLoggingEdit : public CEdit {
 public:
  UINT m_eat = 0;
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message != WM_KEYDOWN) return CEdit::PreTranslateMessage(m);
    g_log.push_back("edit pre");
    return m->wParam == m_eat || CEdit::PreTranslateMessage(m);
  }
};

class Accelerators : public Framework {
 protected:
  static void press(CWnd* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w->GetQWidget(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w->GetQWidget(), &up);
  }
  CLoggingEdit* editIn(CDocument* d) {
    CView* v = frameOf(d)->GetActiveView();
    auto* e = new CLoggingEdit;
    edits_.emplace_back(e);
    EXPECT_TRUE(e->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 80, 20), v, 100));
    e->SetFocus();
    return e;
  }
  std::vector<std::unique_ptr<CLoggingEdit>> edits_;
  const std::vector<std::string> routed_ = {"view", "document", "template", "child frame", "main frame", "application"};
};

TEST_F(Accelerators, AKeyInAViewGoesThroughTheWalkAndIsRoutedAsACommand) {
  CDocument* d = app_->OpenDocumentFile(file("one.qyd"));
  ASSERT_NE(d, nullptr);
  CLoggingEdit* edit = editIn(d);
  g_log.clear();
  press(edit, Qt::Key_E, Qt::ControlModifier);
  std::vector<std::string> expected = {"edit pre", "view pre"};
  expected.insert(expected.end(), routed_.begin(), routed_.end());
  EXPECT_EQ(g_log, expected);

  // A key that is not in the table stays the control's.
  g_log.clear();
  press(edit, Qt::Key_E);
  EXPECT_EQ(g_log, (std::vector<std::string>{"edit pre", "view pre"}));
  // With a modifier the table does not have, neither.
  g_log.clear();
  press(edit, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(g_log, (std::vector<std::string>{"edit pre", "view pre"}));
}

TEST_F(Accelerators, ACommandItsUpdateHandlerDisablesIsNotCarriedOut) {
  CDocument* d = app_->OpenDocumentFile(file("one.qyd"));
  ASSERT_NE(d, nullptr);
  CLoggingEdit* edit = editIn(d);
  g_editable = false;
  g_log.clear();
  press(edit, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(g_log, (std::vector<std::string>{"edit pre", "view pre"}));
  // The same from a menu or a button: the command goes nowhere.
  g_log.clear();
  main_->SendMessage(WM_COMMAND, ID_TOGGLE_ELIMINATION, 0);
  EXPECT_TRUE(g_log.empty());
  g_editable = true;
  main_->SendMessage(WM_COMMAND, ID_TOGGLE_ELIMINATION, 0);
  EXPECT_EQ(g_log, routed_);
}

TEST_F(Accelerators, AKeyTheFocusedControlEatsNeverReachesTheTable) {
  CDocument* d = app_->OpenDocumentFile(file("one.qyd"));
  ASSERT_NE(d, nullptr);
  CLoggingEdit* edit = editIn(d);
  edit->m_eat = 'E';
  g_log.clear();
  press(edit, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(g_log, std::vector<std::string>{"edit pre"});
}

TEST_F(Accelerators, TheMainFramesTableServesChildrenWithoutOneAndTheBars) {
  // The second template has no table of its own: the main frame's translates.
  CDocument* ecu = app_->m_ecu->OpenDocumentFile(file("ecu.qyd"));
  ASSERT_NE(ecu, nullptr);
  EXPECT_EQ(static_cast<CMDIChildWnd*>(frameOf(ecu))->m_hAccelTable, nullptr);
  CLoggingEdit* edit = editIn(ecu);
  g_log.clear();
  press(edit, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(g_log, (std::vector<std::string>{"edit pre", "document", "template", "main frame", "application"}));

  // With the focus in a docking bar, the active child's command still reaches its view.
  CDocument* expert = app_->OpenDocumentFile(file("one.qyd"));
  ASSERT_NE(expert, nullptr);
  EXPECT_NE(static_cast<CMDIChildWnd*>(frameOf(expert))->m_hAccelTable, nullptr);
  g_log.clear();
  press(&main_->m_output, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(g_log, routed_);
}

}  // namespace
