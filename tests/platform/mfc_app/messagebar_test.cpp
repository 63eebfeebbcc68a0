// The main frame's message bar: the prompt of the highlighted menu item, the idle text after.
#include <QAction>
#include <QEnterEvent>
#include <QElapsedTimer>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "tests/platform/mfc_app/testapp.h"

namespace {

using namespace testapp;

class MessageBar : public Framework {
 protected:
  CString prompt() { return main_->m_statusBar.GetPaneText(0); }
  void select(UINT item, UINT flags, HMENU menu) {
    main_->SendMessage(WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(menu));
  }
  static void pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(MessageBar, ShowsTheIdleTextOnceTheFrameIsUp) {
  pump();
  EXPECT_EQ(prompt(), CString(u"Ready"));
}

TEST_F(MessageBar, ShowsThePromptOfTheHighlightedItemWhenTheMenuIsIdle) {
  pump();
  HMENU menu = main_->GetMenu()->GetSafeHmenu();
  const struct {
    UINT item, flags;
    const char16_t* shown;
  } cases[] = {
      {ID_TOOL_VIEW, MF_HILITE, u"Runs the view's tool"},         // the tool tip after '\n' is not shown
      {ID_TOOL_APP, MF_HILITE | MF_GRAYED, u"Runs the application's tool"},
      {ID_TOOL_NOBODY, MF_HILITE, u""},                            // no string
      {0, MF_HILITE, u""},
      {0, MF_SEPARATOR, u""},
      {1, MF_POPUP | MF_HILITE, u""},
      {AFX_IDM_FIRST_MDICHILD + 1, MF_HILITE, u""},               // the layer has no text for it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << " flags " << c.flags);
    main_->m_statusBar.SetPaneText(0, u"before");
    select(c.item, c.flags, menu);
    // Shown once the menu has nothing else to do, not at once.
    EXPECT_EQ(prompt(), CString(u"before"));
    main_->SendMessage(WM_ENTERIDLE, MSGF_MENU, 0);
    EXPECT_EQ(prompt(), CString(c.shown));
    // Closed: the idle text is back at once.
    select(0, 0xFFFF, nullptr);
    EXPECT_EQ(prompt(), CString(u"Ready"));
  }
}

TEST_F(MessageBar, FollowsTheMenuBarsLoop) {
  pump();
  QMenuBar* bar = qobject_cast<QMainWindow*>(main_->GetQWidget())->menuBar();
  QMenu* tools = bar->actions().value(0) ? bar->actions()[0]->menu() : nullptr;
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(prompt(), CString(u"Ready"));
  tools->popup(bar->mapToGlobal(QPoint(5, 5)));
  // The pop-up itself has no prompt, and says so as it opens.
  EXPECT_EQ(prompt(), CString(u""));
  pump();
  QList<QAction*> items = tools->actions();
  ASSERT_EQ(items.size(), 3);
  tools->setActiveAction(items[0]);
  pump();
  EXPECT_EQ(prompt(), CString(u"Runs the view's tool"));
  tools->setActiveAction(items[2]);
  pump();
  EXPECT_EQ(prompt(), CString(u""));
  tools->hide();
  pump();
  EXPECT_EQ(prompt(), CString(u"Ready"));
}

}  // namespace

namespace {

using namespace testapp;

constexpr UINT IDR_PLAIN_TOOLBAR = 59500;

class FlyBy : public Framework {
 protected:
  CString prompt() { return main_->m_statusBar.GetPaneText(0); }
  // The mouse comes onto or leaves the button at index, or the bar itself (-1).
  static void mouse(CToolBar& tb, int index, QEvent::Type type) {
    auto* t = qobject_cast<QToolBar*>(tb.GetQWidget());
    QWidget* w = index < 0 ? t : t->widgetForAction(tb.GetButtonAction(index));
    ASSERT_NE(w, nullptr);
    if (type == QEvent::Enter) {
      QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
      QCoreApplication::sendEvent(w, &e);
    } else {
      QEvent e(QEvent::Leave);
      QCoreApplication::sendEvent(w, &e);
    }
  }
};

TEST_F(FlyBy, ABarWithFlyByShowsThePromptOfTheButtonUnderTheMouse) {
  QCoreApplication::processEvents();
  // The buttons: the view's tool, a separator, one without a string, the application's tool.
  const struct {
    int index;
    QEvent::Type type;
    const char16_t* shown;  // "before": left as it was
  } steps[] = {
      {0, QEvent::Enter, u"Runs the view's tool"},  // the part before '\n'
      {0, QEvent::Leave, u"Ready"},
      {1, QEvent::Enter, u"before"},                // a separator has none
      {1, QEvent::Leave, u"before"},
      {3, QEvent::Enter, u"Runs the application's tool"},
      {3, QEvent::Leave, u"Ready"},
      {2, QEvent::Enter, u""},                      // no string: an empty prompt
      {-1, QEvent::Leave, u"Ready"},                // off the bar
      {-1, QEvent::Leave, u"before"},               // already back
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "button " << s.index << (s.type == QEvent::Enter ? " entered" : " left"));
    main_->m_statusBar.SetPaneText(0, u"before");
    mouse(main_->m_toolBar, s.index, s.type);
    EXPECT_EQ(prompt(), CString(s.shown));
  }
  // The frame keeps what the bar told it: idle time does not put the old text back.
  mouse(main_->m_toolBar, 0, QEvent::Enter);
  main_->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(prompt(), CString(u"Runs the view's tool"));
}

TEST_F(FlyBy, ABarWithoutFlyByLeavesTheMessageBarAlone) {
  CToolBar plain;
  ASSERT_TRUE(plain.CreateEx(main_, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, CRect(0, 0, 0, 0),
                             IDR_PLAIN_TOOLBAR));
  ASSERT_TRUE(plain.LoadToolBar(IDR_TOOLBAR));
  QCoreApplication::processEvents();
  for (int index : {0, 3, -1}) {
    SCOPED_TRACE(index);
    main_->m_statusBar.SetPaneText(0, u"before");
    mouse(plain, index, QEvent::Enter);
    EXPECT_EQ(prompt(), CString(u"before"));
    mouse(plain, index, QEvent::Leave);
    EXPECT_EQ(prompt(), CString(u"before"));
  }
}

// A prompt whose leave never comes (a window came up while the pointer was on the button, as an
// import's do) goes once the pointer is off the bar, and stays while it is on it.
TEST_F(FlyBy, APromptWhoseLeaveIsLostGoesOnceThePointerIsOffTheBar) {
  QCoreApplication::processEvents();
  auto* t = qobject_cast<QToolBar*>(main_->m_toolBar.GetQWidget());
  QWidget* button = t->widgetForAction(main_->m_toolBar.GetButtonAction(0));
  ASSERT_NE(button, nullptr);
  const QPoint on = button->mapToGlobal(button->rect().center());
  QCursor::setPos(on);
  mouse(main_->m_toolBar, 0, QEvent::Enter);
  ASSERT_EQ(prompt(), CString(u"Runs the view's tool"));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(prompt(), CString(u"Runs the view's tool")) << "the pointer is still on the button";
  // Off the bar while the leave goes elsewhere, as when a window comes up meanwhile.
  struct SwallowLeave : QObject {
    bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Leave; }
  } swallow;
  button->installEventFilter(&swallow);
  t->installEventFilter(&swallow);
  QCursor::setPos(main_->GetQWidget()->mapToGlobal(main_->GetQWidget()->rect().bottomRight()) + QPoint(50, 50));
  QCoreApplication::processEvents();
  button->removeEventFilter(&swallow);
  t->removeEventFilter(&swallow);
  clock.restart();
  while (prompt() != CString(u"Ready") && clock.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(prompt(), CString(u"Ready"));
}

}  // namespace
