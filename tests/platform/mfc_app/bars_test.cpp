// Toolbars torn off into floating windows, docked back, and kept in the profile with the rest of
// the bar state.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHelpEvent>
#include <QAction>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <ostream>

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
  // The user's drag with the left button, from a point of the widget to a point on the screen.
  static void drag(QWidget* w, QPoint from, QPoint to) {
    auto send = [w](QEvent::Type t, QPoint global, Qt::MouseButtons buttons) {
      QMouseEvent e(t, w->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, w->mapToGlobal(from), Qt::LeftButton);
    send(QEvent::MouseMove, to - QPoint(20, 20), Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCoreApplication::processEvents();
  }
  // What SaveBarState writes of the bar.
  CControlBarInfo saved(CControlBar& bar) {
    main_->SaveBarState(kProfile);
    CDockState state;
    state.LoadState(kProfile);
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i)
      if (auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]); info->m_nBarID == UINT(bar.GetDlgCtrlID()))
        return *info;
    ADD_FAILURE() << "bar " << bar.GetDlgCtrlID() << " not saved";
    return {};
  }
};

// The bar's place as the layer tells it, and as the saved state holds it.
struct Place {
  BOOL floating;
  UINT side;       // GetDockBarID
  UINT mru;        // m_nMRUDockID
  DWORD align;     // CBRS_ALIGN_ bits of GetBarStyle
  BOOL savedHorz;
  UINT savedSide;  // where the saved state docks it (back)
  bool operator==(const Place&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << std::hex << "{floating " << p.floating << ", side " << p.side << ", mru " << p.mru << ", align "
            << p.align << ", saved horz " << p.savedHorz << ", saved side " << p.savedSide << "}" << std::dec;
}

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
  auto* button = qobject_cast<QToolButton*>(qbar(tb)->widgetForAction(tb.GetButtonAction(index)));
  ASSERT_NE(button, nullptr);
  // Other objects the button may own (a style's animation, say) are not the arrow's handling.
  new QObject(button);
  tb.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
  tb.SetButtonStyle(index, tb.GetButtonStyle(index) | TBSTYLE_DROPDOWN);
  settle();
  ASSERT_EQ(button, qobject_cast<QToolButton*>(qbar(tb)->widgetForAction(tb.GetButtonAction(index))));
  EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
  auto click = [&](QPoint at) {
    QMouseEvent down(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &up);
  };
  const QPoint arrow(button->width() - 3, button->height() / 2), face(3, button->height() / 2);

  // The arrow: the notification with the command and the button's rectangle, no command; the
  // press is taken before Qt opens the button's menu.
  int menuShown = 0;
  ASSERT_NE(tb.GetButtonAction(index)->menu(), nullptr);
  QObject::connect(tb.GetButtonAction(index)->menu(), &QMenu::aboutToShow, [&menuShown]() { ++menuShown; });
  click(arrow);
  EXPECT_EQ(menuShown, 0);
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

TEST_F(Bars, AToolbarTheUserMovesIsWhereQtPutIt) {
  CToolBar& tb = main_->m_toolBar;
  QToolBar* q = qbar(tb);
  settle();
  auto place = [&]() {
    CControlBarInfo info = saved(tb);
    EXPECT_EQ(info.m_bFloating, tb.IsFloating());
    return Place{tb.IsFloating(), tb.GetDockBarID(), tb.m_nMRUDockID, tb.GetBarStyle() & CBRS_ALIGN_ANY,
                 info.m_bHorz, info.m_nDockBarID};
  };
  const Place floatingFromTop{TRUE, AFX_IDW_DOCKBAR_FLOAT, AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP, TRUE, AFX_IDW_DOCKBAR_TOP};
  const Place dockedLeft{FALSE, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT, FALSE, AFX_IDW_DOCKBAR_LEFT};
  const Place dockedBottom{FALSE, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM, TRUE,
                           AFX_IDW_DOCKBAR_BOTTOM};

  // The program's way first, as the measure.
  main_->FloatControlBar(&tb, CPoint(300, 400));
  EXPECT_EQ(place(), floatingFromTop);
  main_->DockControlBar(&tb, AFX_IDW_DOCKBAR_LEFT);
  settle();
  EXPECT_EQ(place(), dockedLeft);
  main_->DockControlBar(&tb, AFX_IDW_DOCKBAR_TOP);
  settle();

  // Dragged off by its gripper: Qt floats it in a window of its own.
  drag(q, QPoint(7, q->height() / 2), QPoint(300, 400));
  ASSERT_TRUE(q->isFloating());
  EXPECT_EQ(place(), floatingFromTop);
  EXPECT_EQ(saved(tb).m_pointPos, CPoint(q->window()->pos().x(), q->window()->pos().y()));
  // Its commands still reach the frame.
  tb.GetButtonAction(3)->trigger();
  EXPECT_EQ(g_log, std::vector<std::string>{"app tool"});

  // Dragged onto the frame's left edge, Qt docks it there; then Qt moves it to the bottom.
  mainWindow()->setAnimated(false);
  drag(q, QPoint(7, q->height() / 2), mainWindow()->mapToGlobal(QPoint(4, 300)));
  settle();
  ASSERT_FALSE(q->isFloating());
  EXPECT_EQ(place(), dockedLeft);
  EXPECT_EQ(tb.GetBarStyle() & CBRS_ORIENT_ANY, CBRS_ALIGN_LEFT);
  mainWindow()->addToolBar(Qt::BottomToolBarArea, q);
  settle();
  EXPECT_EQ(place(), dockedBottom);

  // Dragged off again, it docks back at the bottom when the program asks.
  drag(q, QPoint(7, q->height() / 2), QPoint(200, 150));
  ASSERT_TRUE(tb.IsFloating());
  EXPECT_EQ(tb.m_nMRUDockID, AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_EQ(saved(tb).m_nDockBarID, AFX_IDW_DOCKBAR_BOTTOM);
  main_->DockControlBar(&tb, tb.m_nMRUDockID);
  settle();
  EXPECT_EQ(place(), dockedBottom);
  EXPECT_EQ(q->window(), main_->GetQWidget());

  // Loading a state saved while the user's floating bar floated puts it back there.
  drag(q, QPoint(7, q->height() / 2), QPoint(250, 260));
  ASSERT_TRUE(tb.IsFloating());
  const QPoint at = q->window()->pos();
  main_->SaveBarState(kProfile);
  main_->DockControlBar(&tb, AFX_IDW_DOCKBAR_TOP);
  main_->LoadBarState(kProfile);
  settle();
  EXPECT_TRUE(tb.IsFloating());
  EXPECT_EQ(q->window()->pos(), at);
  EXPECT_EQ(tb.m_nMRUDockID, AFX_IDW_DOCKBAR_BOTTOM);
}

TEST_F(Bars, ASizingBarTheUserMovesIsWhereQtPutItAndKeepsItsSizes) {
  CSizingControlBarG& bar = main_->m_outputBar;
  auto* d = qobject_cast<QDockWidget*>(bar.GetQWidget());
  ASSERT_NE(d, nullptr);
  bar.m_szFloat = CSize(260, 180);
  bar.m_szVert = CSize(170, 300);
  // The user makes the docked bar taller.
  mainWindow()->resizeDocks({d}, {150}, Qt::Vertical);
  settle();
  const int docked = d->height();
  ASSERT_GT(docked, 100);

  // Dragged off by its gripper, on the left of a bar lying at the bottom.
  drag(d, QPoint(5, d->height() / 2), QPoint(400, 300));
  ASSERT_TRUE(d->isFloating());
  settle();
  EXPECT_TRUE(bar.IsFloating());
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_FLOAT);
  EXPECT_EQ(bar.m_nMRUDockID, AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_EQ(bar.GetBarStyle() & (CBRS_FLOATING | CBRS_ALIGN_ANY), CBRS_FLOATING | CBRS_ALIGN_TOP);
  EXPECT_EQ(bar.GetCurrentSize(), CSize(260, 180));
  CControlBarInfo info = saved(bar);
  EXPECT_TRUE(info.m_bFloating);
  EXPECT_EQ(info.m_nDockBarID, AFX_IDW_DOCKBAR_BOTTOM);

  // Qt docks it back where it was: as tall as the user left it.
  d->setFloating(false);
  settle();
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_EQ(bar.GetBarStyle() & (CBRS_FLOATING | CBRS_ALIGN_ANY), CBRS_ALIGN_BOTTOM);
  EXPECT_EQ(d->height(), docked);

  // Docked on the left by Qt: its upright width; floated from there it stands.
  mainWindow()->addDockWidget(Qt::LeftDockWidgetArea, d);
  settle();
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(bar.m_nMRUDockID, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(bar.GetBarStyle() & CBRS_ORIENT_ANY, CBRS_ALIGN_LEFT);
  EXPECT_EQ(d->width(), 170);
  info = saved(bar);
  EXPECT_FALSE(info.m_bFloating);
  EXPECT_EQ(info.m_nDockBarID, AFX_IDW_DOCKBAR_LEFT);
  d->setFloating(true);
  settle();
  EXPECT_EQ(bar.GetBarStyle() & (CBRS_FLOATING | CBRS_ORIENT_ANY), CBRS_FLOATING | CBRS_ALIGN_LEFT);
  EXPECT_EQ(bar.m_nMRUDockID, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_FALSE(saved(bar).m_bHorz);

  // The user sizes the floating window; the program docks it at the bottom. Each place keeps its
  // size, and the saved sizes are the user's.
  d->resize(300, 220);
  settle();
  main_->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
  settle();
  EXPECT_EQ(d->height(), docked);
  EXPECT_EQ(bar.m_szFloat, CSize(300, 220));
  bar.SaveState(u"COutputViewBar");
  CString sec;
  sec.Format(u"Bars\\COutputViewBar-SCBar-%d", IDC_OUTPUT_BAR);
  EXPECT_EQ(static_cast<int>(app_->GetProfileInt(sec, u"sizeFloatCX", 0)), 300);
  EXPECT_EQ(static_cast<int>(app_->GetProfileInt(sec, u"sizeHorzCY", 0)), docked);
}

TEST_F(Bars, AFloatingSizingBarLiesOrStandsAsTheProgramFloatsIt) {
  CSizingControlBarG& bar = main_->m_outputBar;
  auto* d = qobject_cast<QDockWidget*>(bar.GetQWidget());
  ASSERT_NE(d, nullptr);
  bar.m_szFloat = CSize(240, 160);
  settle();
  const int docked = d->height();
  const struct {
    DWORD style;
    DWORD align;
  } cases[] = {{CBRS_ALIGN_TOP, CBRS_ALIGN_TOP}, {CBRS_ALIGN_LEFT, CBRS_ALIGN_LEFT}, {0, CBRS_ALIGN_TOP}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    main_->FloatControlBar(&bar, CPoint(120, 90), c.style);
    settle();
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_EQ(bar.GetBarStyle() & (CBRS_FLOATING | CBRS_ALIGN_ANY), CBRS_FLOATING | c.align);
    EXPECT_EQ(bar.GetCurrentSize(), CSize(240, 160));
    EXPECT_EQ(d->pos(), QPoint(120, 90));
    // Saved and loaded, it floats the same way.
    main_->SaveBarState(kProfile);
    main_->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
    settle();
    EXPECT_EQ(d->height(), docked);
    main_->LoadBarState(kProfile);
    settle();
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, c.align);
    main_->DockControlBar(&bar, bar.m_nMRUDockID);
    settle();
    EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_EQ(d->height(), docked);
  }
}

TEST_F(Bars, ARightClickOnABarReachesTheFrameWithTheBarAndThePoint) {
  CSizingControlBarG& out = main_->m_outputBar;
  CToolBar& tb = main_->m_toolBar;
  settle();
  auto rightClick = [](CControlBar& bar, QContextMenuEvent::Reason reason) {
    QWidget* w = bar.GetQWidget();
    const QPoint at(12, 6);
    QContextMenuEvent e(reason, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
    return reason == QContextMenuEvent::Keyboard ? CPoint(-1, -1) : CPoint(w->mapToGlobal(at).x(), w->mapToGlobal(at).y());
  };
  const struct {
    CControlBar* bar;
    bool floating;
    QContextMenuEvent::Reason reason;
  } cases[] = {{&out, false, QContextMenuEvent::Mouse}, {&tb, false, QContextMenuEvent::Mouse},
               {&out, true, QContextMenuEvent::Mouse}, {&tb, true, QContextMenuEvent::Mouse},
               {&out, false, QContextMenuEvent::Keyboard}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bar->GetDlgCtrlID() << (c.floating ? " floating" : " docked") << " " << c.reason);
    if (c.floating) main_->FloatControlBar(c.bar, CPoint(200, 200));
    else main_->DockControlBar(c.bar, AFX_IDW_DOCKBAR_BOTTOM);
    settle();
    g_contextMenus.clear();
    const CPoint pt = rightClick(*c.bar, c.reason);
    ASSERT_EQ(g_contextMenus.size(), 1u);
    EXPECT_EQ(g_contextMenus[0].first, c.bar->GetSafeHwnd());
    EXPECT_EQ(g_contextMenus[0].second, pt);
  }

  // On the frame itself, outside its bars: the frame's own window.
  g_contextMenus.clear();
  QWidget* frame = main_->GetQWidget();
  QContextMenuEvent onFrame(QContextMenuEvent::Mouse, QPoint(2, 2), frame->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(frame, &onFrame);
  ASSERT_EQ(g_contextMenus.size(), 1u);
  EXPECT_EQ(g_contextMenus[0].first, main_->GetSafeHwnd());

  // From inside a child frame it is passed up through the child frame and the MDI client.
  CDocument* doc = app_->OpenDocumentFile(file("menu.qyd"));
  ASSERT_NE(doc, nullptr);
  auto* child = static_cast<CExpertFrame*>(frameOf(doc));
  settle();
  g_contextMenus.clear();
  QWidget* split = child->m_split.GetQWidget();
  const QPoint inSplit = split->mapToGlobal(QPoint(3, 3));
  QContextMenuEvent onSplit(QContextMenuEvent::Mouse, QPoint(3, 3), inSplit);
  QApplication::sendEvent(split, &onSplit);
  ASSERT_EQ(g_contextMenus.size(), 1u);
  EXPECT_EQ(g_contextMenus[0].first, child->m_split.GetSafeHwnd());
  EXPECT_EQ(g_contextMenus[0].second, CPoint(inSplit.x(), inSplit.y()));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // On the views in the splitter's panes: the main frame is told of the view, not of the splitter.
  for (CWnd* pane : {child->m_split.GetPane(0, 1), child->m_split.GetPane(0, 0)}) {
    SCOPED_TRACE(testing::Message() << pane->GetRuntimeClass()->m_lpszClassName);
    QWidget* target = pane->GetQWidget();
    if (auto* sa = qobject_cast<QAbstractScrollArea*>(target)) target = sa->viewport();
    g_contextMenus.clear();
    const QPoint at = target->mapToGlobal(QPoint(5, 5));
    QContextMenuEvent onView(QContextMenuEvent::Mouse, QPoint(5, 5), at);
    QApplication::sendEvent(target, &onView);
    ASSERT_EQ(g_contextMenus.size(), 1u);
    EXPECT_EQ(g_contextMenus[0].first, pane->GetSafeHwnd());
    EXPECT_EQ(g_contextMenus[0].second, CPoint(at.x(), at.y()));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
  // An edit shows its own menu, and its parents hear nothing of it.
  g_contextMenus.clear();
  QWidget* edit = main_->m_output.GetQWidget();
  if (auto* sa = qobject_cast<QAbstractScrollArea*>(edit)) edit = sa->viewport();
  QContextMenuEvent onEdit(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(edit, &onEdit);
  EXPECT_TRUE(g_contextMenus.empty());
  QWidget* editMenu = QApplication::activePopupWidget();
  EXPECT_NE(editMenu, nullptr);
  if (editMenu) editMenu->close();
  QCoreApplication::processEvents();

  // A frame that does not handle it shows nothing, not even Qt's list of its bars.
  auto* plain = new CFrameWnd;
  ASSERT_TRUE(plain->Create(nullptr, u"Plain"));
  CToolBar bar;
  ASSERT_TRUE(bar.CreateEx(plain) && bar.LoadToolBar(IDR_TOOLBAR));
  plain->ShowWindow(SW_SHOW);
  settle();
  QContextMenuEvent onPlain(QContextMenuEvent::Mouse, QPoint(12, 6), bar.GetQWidget()->mapToGlobal(QPoint(12, 6)));
  QApplication::sendEvent(bar.GetQWidget(), &onPlain);
  QContextMenuEvent onPlainFrame(QContextMenuEvent::Mouse, QPoint(2, 2), plain->GetQWidget()->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(plain->GetQWidget(), &onPlainFrame);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(plain->GetQWidget()->findChildren<QMenu*>().isEmpty());
  plain->DestroyWindow();
}

TEST_F(Bars, ToolTipsAreThePartAfterTheLineBreakOnBarsThatAskForThem) {
  CToolBar extra;  // made without CBRS_TOOLTIPS
  ASSERT_TRUE(addToolBar(extra));
  settle();
  // The tip last is the one shown; a tip once shown lingers a while.
  const struct {
    CToolBar* bar;
    int index;
    const char16_t* tip;
  } cases[] = {
      {&extra, 0, u""},
      {&main_->m_toolBar, 3, u""},  // its string has no line break: the button's text is no tip
      {&main_->m_toolBar, 2, u""},  // no string
      {&main_->m_toolBar, 0, u"View tool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bar == &extra ? "extra bar" : "main bar") << ", button " << c.index);
    QWidget* button = qbar(*c.bar)->widgetForAction(c.bar->GetButtonAction(c.index));
    ASSERT_NE(button, nullptr);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf16(c.tip));
  }
  QToolTip::hideText();
}

}  // namespace
