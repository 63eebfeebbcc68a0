// Toolbars torn off into floating windows, docked back, and kept in the profile with the rest of
// the bar state.
#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "tests/platform/mfc_app/testapp.h"

namespace {

using namespace testapp;

constexpr UINT IDR_EXTRA_TOOLBAR = 369;
constexpr LPCTSTR kProfile = u"Bars\\Toolbars\\Toolbar";

class Bars : public Framework {
 protected:
  QMainWindow* mainWindow() { return qobject_cast<QMainWindow*>(main_->GetQWidget()); }
  static QToolBar* qbar(CToolBar& tb) { return qobject_cast<QToolBar*>(tb.GetQWidget()); }
  void settle() {
    QCoreApplication::processEvents();
    if (QLayout* l = mainWindow()->layout()) l->activate();
  }
  // A second toolbar, docked at the top after the first.
  bool addToolBar(CToolBar& extra) {
    if (!extra.CreateEx(main_, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER, CRect(0, 0, 0, 0),
                        IDR_EXTRA_TOOLBAR) ||
        !extra.LoadToolBar(IDR_TOOLBAR))
      return false;
    extra.EnableDocking(CBRS_ALIGN_ANY);
    main_->DockControlBar(&extra, AFX_IDW_DOCKBAR_TOP);
    return true;
  }
  // Left edge of the bar in the frame.
  int leftOf(CToolBar& tb) { return tb.GetQWidget()->mapTo(mainWindow(), QPoint(0, 0)).x(); }
};

TEST_F(Bars, FloatsAToolbarInItsOwnWindowAndDocksItBack) {
  CToolBar& tb = main_->m_toolBar;
  QToolBar* q = qbar(tb);
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(tb.IsFloating());
  EXPECT_EQ(tb.GetBarStyle() & CBRS_FLOATING, 0u);
  EXPECT_EQ(tb.GetDockBarID(), AFX_IDW_DOCKBAR_TOP);

  main_->FloatControlBar(&tb, CPoint(300, 200));
  EXPECT_TRUE(tb.IsFloating());
  EXPECT_EQ(tb.GetBarStyle() & CBRS_FLOATING, CBRS_FLOATING);
  EXPECT_EQ(tb.GetDockBarID(), AFX_IDW_DOCKBAR_FLOAT);
  QPointer<QWidget> host = q->window();
  ASSERT_NE(host.data(), main_->GetQWidget());
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(host->pos(), QPoint(300, 200));
  EXPECT_EQ(q->orientation(), Qt::Horizontal);
  EXPECT_EQ(mainWindow()->toolBarArea(q), Qt::NoToolBarArea);

  // Its buttons still give their commands to the frame.
  tb.GetButtonAction(3)->trigger();
  EXPECT_EQ(g_log, std::vector<std::string>{"app tool"});

  // Hidden and shown with its bar; a vertical float turns it.
  main_->ShowControlBar(&tb, FALSE, FALSE);
  EXPECT_FALSE(host->isVisible());
  EXPECT_FALSE(tb.IsVisible());
  main_->ShowControlBar(&tb, TRUE, FALSE);
  EXPECT_TRUE(host->isVisible());
  // It does not show without its frame (a program running hidden shows none of its windows).
  main_->ShowWindow(SW_HIDE);
  EXPECT_FALSE(host->isVisible());
  EXPECT_TRUE(tb.IsVisible());
  main_->ShowWindow(SW_SHOW);
  EXPECT_TRUE(host->isVisible());
  main_->FloatControlBar(&tb, CPoint(40, 50), CBRS_ALIGN_LEFT);
  EXPECT_EQ(q->orientation(), Qt::Vertical);
  EXPECT_EQ(q->window(), host.data());
  EXPECT_EQ(host->pos(), QPoint(40, 50));

  main_->DockControlBar(&tb, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_FALSE(tb.IsFloating());
  EXPECT_EQ(tb.GetBarStyle() & CBRS_FLOATING, 0u);
  EXPECT_EQ(tb.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(q->window(), main_->GetQWidget());
  EXPECT_TRUE(q->isVisible());
  QCoreApplication::processEvents();
  EXPECT_TRUE(host.isNull());

  // A double click on the floating window docks the bar where it was docked last.
  main_->FloatControlBar(&tb, CPoint(10, 10));
  QWidget* again = q->window();
  ASSERT_NE(again, main_->GetQWidget());
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), again->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(again, &dbl);
  EXPECT_FALSE(tb.IsFloating());
  EXPECT_EQ(tb.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT);
}

TEST_F(Bars, DocksAToolbarIntoTheRowOfTheRectangle) {
  CToolBar extra;
  ASSERT_TRUE(addToolBar(extra));
  settle();
  ASSERT_LT(leftOf(main_->m_toolBar), leftOf(extra));

  // Docked again just left of the other bar's rectangle: it goes before it in the same row.
  CRect r;
  main_->m_toolBar.GetWindowRect(&r);
  r.OffsetRect(-r.Width() / 2 - 1, 0);
  main_->DockControlBar(&extra, AFX_IDW_DOCKBAR_TOP, &r);
  settle();
  EXPECT_LT(leftOf(extra), leftOf(main_->m_toolBar));
  EXPECT_EQ(extra.GetDockBarID(), AFX_IDW_DOCKBAR_TOP);
}

TEST_F(Bars, SavedStateBringsBackFloatingAndDockedBarsWithTheirPlaces) {
  CToolBar extra;
  ASSERT_TRUE(addToolBar(extra));
  CToolBar& tb = main_->m_toolBar;
  CSizingControlBarG& out = main_->m_outputBar;

  // Saved: the toolbar floating upright, the second toolbar hidden at the bottom, the output bar
  // docked on the right.
  main_->DockControlBar(&tb, AFX_IDW_DOCKBAR_RIGHT);
  main_->FloatControlBar(&tb, CPoint(120, 140), CBRS_ALIGN_LEFT);
  main_->DockControlBar(&extra, AFX_IDW_DOCKBAR_BOTTOM);
  main_->ShowControlBar(&extra, FALSE, FALSE);
  main_->DockControlBar(&out, AFX_IDW_DOCKBAR_RIGHT);
  settle();
  main_->SaveBarState(kProfile);

  CDockState saved;
  saved.LoadState(kProfile);
  ASSERT_EQ(saved.m_arrBarInfo.GetSize(), 3);
  bool sawToolBar = false;
  for (INT_PTR i = 0; i < saved.m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(saved.m_arrBarInfo[i]);
    if (info->m_nBarID == static_cast<UINT>(tb.GetDlgCtrlID())) {
      sawToolBar = true;
      EXPECT_TRUE(info->m_bFloating);
      EXPECT_FALSE(info->m_bHorz);
      EXPECT_EQ(info->m_pointPos, CPoint(120, 140));
      EXPECT_EQ(info->m_nDockBarID, AFX_IDW_DOCKBAR_RIGHT);  // where it docks back
    } else if (info->m_nBarID == IDR_EXTRA_TOOLBAR) {
      EXPECT_FALSE(info->m_bVisible);
      EXPECT_EQ(info->m_nDockBarID, AFX_IDW_DOCKBAR_BOTTOM);
    }
  }
  EXPECT_TRUE(sawToolBar);

  // Everything moved elsewhere, then loaded.
  main_->DockControlBar(&tb, AFX_IDW_DOCKBAR_TOP);
  main_->DockControlBar(&extra, AFX_IDW_DOCKBAR_TOP);
  main_->ShowControlBar(&extra, TRUE, FALSE);
  main_->FloatControlBar(&out, CPoint(500, 400));
  settle();
  main_->LoadBarState(kProfile);
  settle();

  EXPECT_TRUE(tb.IsFloating());
  EXPECT_EQ(tb.GetQWidget()->window()->pos(), QPoint(120, 140));
  EXPECT_EQ(qbar(tb)->orientation(), Qt::Vertical);
  EXPECT_TRUE(tb.IsVisible());
  EXPECT_FALSE(extra.IsFloating());
  EXPECT_EQ(extra.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_FALSE(extra.IsVisible());
  EXPECT_FALSE(out.IsFloating());
  EXPECT_EQ(out.GetDockBarID(), AFX_IDW_DOCKBAR_RIGHT);

  // Loaded again over itself: the floating bar stays in its one window, where it was.
  QWidget* floating = tb.GetQWidget()->window();
  floating->move(10, 10);
  main_->LoadBarState(kProfile);
  settle();
  EXPECT_EQ(tb.GetQWidget()->window(), floating);
  EXPECT_EQ(floating->pos(), QPoint(120, 140));
  EXPECT_TRUE(floating->isVisible());

  // Docking the loaded floating bar takes it back to the side it came from.
  main_->DockControlBar(&tb, tb.m_nMRUDockID);
  EXPECT_EQ(tb.GetDockBarID(), AFX_IDW_DOCKBAR_RIGHT);
}

TEST_F(Bars, SavedStateKeepsTheOrderOfBarsInARow) {
  CToolBar extra;
  ASSERT_TRUE(addToolBar(extra));
  settle();
  ASSERT_LT(leftOf(main_->m_toolBar), leftOf(extra));
  main_->SaveBarState(kProfile);

  // Docked anew, the first bar goes to the end of the row; loading puts it first again.
  main_->FloatControlBar(&main_->m_toolBar, CPoint(0, 0));
  main_->DockControlBar(&main_->m_toolBar, AFX_IDW_DOCKBAR_TOP);
  settle();
  ASSERT_GT(leftOf(main_->m_toolBar), leftOf(extra));
  main_->LoadBarState(kProfile);
  settle();
  EXPECT_LT(leftOf(main_->m_toolBar), leftOf(extra));
  EXPECT_FALSE(main_->m_toolBar.IsFloating());
}

TEST_F(Bars, DropDownButtonsTellTheFrameWithTBN_DROPDOWN) {
  CToolBar& tb = main_->m_toolBar;
  const int index = tb.CommandToIndex(ID_TOOL_APP);
  ASSERT_GE(index, 0);
  tb.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
  tb.SetButtonStyle(index, tb.GetButtonStyle(index) | TBSTYLE_DROPDOWN);
  settle();
  auto* button = qobject_cast<QToolButton*>(qbar(tb)->widgetForAction(tb.GetButtonAction(index)));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
  auto click = [&](QPoint at) {
    QMouseEvent down(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &up);
  };
  const QPoint arrow(button->width() - 3, button->height() / 2), face(3, button->height() / 2);

  // The arrow: the notification with the command and the button's rectangle, no command.
  click(arrow);
  ASSERT_EQ(g_dropDowns.size(), 1u);
  EXPECT_EQ(g_dropDowns[0].hdr.code, TBN_DROPDOWN);
  EXPECT_EQ(g_dropDowns[0].hdr.hwndFrom, tb.GetSafeHwnd());
  EXPECT_EQ(g_dropDowns[0].iItem, static_cast<int>(ID_TOOL_APP));
  CRect r;
  tb.GetItemRect(index, &r);
  EXPECT_EQ(CRect(g_dropDowns[0].rcButton), r);
  EXPECT_FALSE(r.IsRectEmpty());
  EXPECT_TRUE(g_log.empty());
  // The face: the command.
  click(face);
  EXPECT_EQ(g_dropDowns.size(), 1u);
  EXPECT_EQ(g_log, std::vector<std::string>{"app tool"});

  // Without the extended style the whole button drops down, and is a press only when the
  // frame answers so.
  tb.GetToolBarCtrl().SetExtendedStyle(0);
  EXPECT_NE(button->popupMode(), QToolButton::MenuButtonPopup);
  g_log.clear();
  click(face);
  EXPECT_EQ(g_dropDowns.size(), 2u);
  EXPECT_TRUE(g_log.empty());
  g_dropDownAnswer = TBDDRET_TREATPRESSED;
  click(face);
  EXPECT_EQ(g_dropDowns.size(), 3u);
  EXPECT_EQ(g_log, std::vector<std::string>{"app tool"});
}

}  // namespace
