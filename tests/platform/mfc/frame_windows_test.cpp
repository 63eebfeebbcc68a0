// The main frame's windows as Windows has them: the status bar's prompt back to the idle text once
// a menu closes, Ctrl+F6 and Ctrl+Shift+F6 through the MDI children, and a modeless dialog placed
// in its owner's client area, within the screen.
#include <gtest/gtest.h>

#include <QtTest>
#include <QtWidgets>

#include "platform/mfc/afxbars.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxres.h"
#include "tests/platform/mfc/mfc_test_util.h"

using kelmot::test::pump;
using kelmot::test::showActive;
using kelmot::test::utf8;

namespace {

constexpr UINT IDR_PROMPTS = 9821;
constexpr UINT ID_FIRST = 33501, ID_SECOND = 33502;

const AFX_MENUITEM promptMenu[] = {
    {0, MF_POPUP, 0, u"&Tools"},
    {1, 0, ID_FIRST, u"First"},
    {1, 0, ID_SECOND, u"Second"},
};

AFX_RESOURCES(frameWindowsResources) {
  AfxRegisterMenu(IDR_PROMPTS, promptMenu, static_cast<int>(std::size(promptMenu)));
  AfxRegisterString(ID_FIRST, u"Does the first thing\nFirst");
  AfxRegisterString(ID_SECOND, u"Does the second thing\nSecond");
}

QAction* promptAction(QMenu* m, const char* text) {
  for (QAction* a : m->actions())
    if (a->text() == QLatin1String(text)) return a;
  return nullptr;
}

class PromptFrame : public CFrameWnd {
 public:
  CStatusBar status;
  std::vector<std::string> seenByCommands;  // the status bar's text as each command began
  std::string message() { return utf8(status.GetPaneText(0)); }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    static const UINT panes[] = {ID_SEPARATOR};
    if (!status.Create(this) || !status.SetIndicators(panes, 1)) return -1;
    return 0;
  }
  void GetMessageString(UINT id, CString& message) const override {
    if (id == AFX_IDS_IDLEMESSAGE) message = u"Waiting for you";
    else CFrameWnd::GetMessageString(id, message);
  }
  afx_msg void OnTool(UINT) { seenByCommands.push_back(message()); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PromptFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND_RANGE(ID_FIRST, ID_SECOND, OnTool)
END_MESSAGE_MAP()

// The frame shown and active, with its Qt main window.
PromptFrame* showFrame(QMainWindow*& mw) {
  auto* f = new PromptFrame;
  if (!f->LoadFrame(IDR_PROMPTS, WS_OVERLAPPEDWINDOW)) return nullptr;
  f->ShowWindow(SW_SHOW);
  showActive(f);
  pump();
  mw = qobject_cast<QMainWindow*>(f->GetQWidget());
  return mw ? f : nullptr;
}

}  // namespace

// An entry's prompt shows while the entry is highlighted and gives way to the frame's idle text
// once the menu closes, however it closes and whichever menu it was; a chosen entry's command
// comes after the menu's loop has ended, as in Windows, so the command starts with the idle text.
TEST(FramePrompt, TheStatusBarGoesBackToTheIdleTextOnceAMenuCloses) {
  QMainWindow* mw = nullptr;
  PromptFrame* f = showFrame(mw);
  ASSERT_NE(f, nullptr);
  QMenu* tools = mw->menuBar()->actions().value(0) ? mw->menuBar()->actions().value(0)->menu() : nullptr;
  ASSERT_NE(tools, nullptr);
  struct Case {
    const char* name;
    std::function<void(QMenu*)> close;
  } cases[] = {
      {"Escape", [](QMenu* m) { QTest::keyClick(m, Qt::Key_Escape); }},
      {"a click elsewhere", [](QMenu* m) { m->hide(); }},
      {"the entry chosen", [](QMenu* m) {
         QTest::keyClick(m, Qt::Key_Return);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("menu bar, ") + c.name);
    QTest::keyClick(mw, Qt::Key_T, Qt::AltModifier);
    for (int i = 0; i < 50 && !tools->isVisible(); ++i) pump(2);
    if (!tools->isVisible()) {
      mw->menuBar()->setActiveAction(mw->menuBar()->actions().value(0));
      for (int i = 0; i < 50 && !tools->isVisible(); ++i) pump(2);
    }
    ASSERT_TRUE(tools->isVisible());
    tools->setActiveAction(promptAction(tools, "Second"));
    for (int i = 0; i < 50 && f->message() != "Does the second thing"; ++i) pump(2);
    EXPECT_EQ(f->message(), "Does the second thing");
    c.close(tools);
    for (int i = 0; i < 50 && QApplication::activePopupWidget(); ++i) pump(2);
    pump(5);
    f->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    pump(5);
    EXPECT_EQ(f->message(), "Waiting for you");
    for (const std::string& seen : std::exchange(f->seenByCommands, {})) EXPECT_EQ(seen, "Waiting for you");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("context menu, ") + c.name);
    AfxSetPopupMenuChooser([&](CMenu*) -> UINT {
      auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      EXPECT_NE(m, nullptr);
      if (!m) return 0;
      m->setActiveAction(promptAction(m, "First"));
      for (int i = 0; i < 50 && f->message() != "Does the first thing"; ++i) pump(2);
      EXPECT_EQ(f->message(), "Does the first thing");
      c.close(m);
      return 0;
    });
    f->seenByCommands.clear();
    f->GetMenu()->GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 40, 40, f);
    AfxSetPopupMenuChooser(nullptr);
    pump(5);
    f->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    pump(5);
    EXPECT_EQ(f->message(), "Waiting for you");
    for (const std::string& seen : std::exchange(f->seenByCommands, {})) EXPECT_EQ(seen, "Waiting for you");
  }
  f->DestroyWindow();
  pump();
}

namespace {

constexpr UINT IDD_TOOL_AT_ORIGIN = 9822, IDD_TOOL_FAR = 9823;

AFX_RESOURCES(frameWindowsDialogs) {
  AfxRegisterDialogTemplate({IDD_TOOL_AT_ORIGIN, u"Tool", 0, 0, 200, 60, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                             WS_EX_TOOLWINDOW, u"MS Sans Serif", 8, nullptr, 0});
  AfxRegisterDialogTemplate({IDD_TOOL_FAR, u"Far tool", 3000, 2000, 200, 60, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
                             WS_EX_TOOLWINDOW, u"MS Sans Serif", 8, nullptr, 0});
}

}  // namespace

// A modeless dialog is placed as its template says in its owner's client area, which in Windows
// begins below the frame's menu bar, and is kept within the screen's work area.
TEST(FrameDialogPlace, AModelessDialogOpensInItsOwnersClientAreaAndOnTheScreen) {
  QMainWindow* mw = nullptr;
  PromptFrame* f = showFrame(mw);
  ASSERT_NE(f, nullptr);
  QWidget* bar = mw->menuBar();
  ASSERT_TRUE(bar->isVisible());
  const QRect work = mw->screen()->availableGeometry();
  for (UINT id : {IDD_TOOL_AT_ORIGIN, IDD_TOOL_FAR}) {
    SCOPED_TRACE(id == IDD_TOOL_AT_ORIGIN ? "at the client's origin" : "beyond the screen");
    CDialog tool;
    ASSERT_TRUE(tool.Create(id, f));
    tool.ShowWindow(SW_SHOW);
    pump();
    const QRect placed = tool.GetQWidget()->frameGeometry();
    const QPoint menuBottom = bar->mapToGlobal(QPoint(0, bar->height()));
    EXPECT_GE(placed.top(), menuBottom.y()) << "not over the menu bar";
    if (id == IDD_TOOL_AT_ORIGIN) {
      EXPECT_EQ(placed.topLeft(), QPoint(mw->mapToGlobal(QPoint(0, 0)).x(), menuBottom.y()));
    }
    EXPECT_TRUE(work.contains(placed)) << "work area " << work.x() << "," << work.y() << " " << work.width() << "x"
                                       << work.height() << ", dialog " << placed.x() << "," << placed.y() << " "
                                       << placed.width() << "x" << placed.height();
    tool.DestroyWindow();
  }
  f->DestroyWindow();
  pump();
}
