// The bars an author drags in the frame of a first start: the splitters between the panes of both
// views and the sizing edges of the docking bars, each grabbed by the mouse as the window system
// delivers it.
#include <QDockWidget>
#include <QMainWindow>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QWindow>
#include <functional>
#include <sstream>

#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/EcuViewEmptyDlg.h"
#include "expertview/ExpertViewFrame.h"
#include "hub/OutputView.h"
#include "hub/OutputViewBar.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "tests/app/shell_fixture.h"

namespace shelltest {
namespace {

using namespace kelmot::res;

// A press, a drag in steps and a release, in the coordinates of the window's top-level widget.
// Each event goes where the window system sends it: to the window that holds the mouse (a bar
// moved by its gripper floats in a window of its own on the way), which sees each step.
void dragInWindow(QWidget* top, QPoint from, QPoint by, int steps = 4, int pause = 0) {
  QWindow* window = top->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint origin = top->mapToGlobal(QPoint(0, 0));
  auto at = [&](QPoint local) {
    QWidget* holder = QWidget::mouseGrabber() ? QWidget::mouseGrabber()->window() : top;
    window = holder->windowHandle() ? holder->windowHandle() : top->windowHandle();
    return window->mapFromGlobal(origin + local);
  };
  QTest::mouseMove(window, at(from));
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(from));
  for (int step = 1; step <= steps; ++step) {
    const QPoint p = at(from + by * step / steps);
    QTest::mouseMove(window, p);
    kelmot::test::pump(pause);
  }
  const QPoint end = at(from + by);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
  kelmot::test::pump();
}

QRect rectIn(QWidget* top, CWnd* wnd) {
  QWidget* w = wnd->GetQWidget();
  return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
}

bool inside(QWidget* w, const std::vector<QWidget*>& panes) {
  for (; w; w = w->parentWidget())
    for (QWidget* p : panes)
      if (w == p) return true;
  return false;
}

// A boundary between two panes across one scan line: where it is (the end of the first pane, in
// the top-level widget's coordinates), the point of the scan line at an offset from it, and how
// the panes are put back after a drag.
struct Boundary {
  std::string name;
  bool across = true;  // the first pane left of the second; otherwise above it
  std::function<int()> at;
  std::function<QPoint(int)> point;
  std::vector<QWidget*> panes;  // a press on these is theirs, not the bar's
  std::function<void()> restore;
  std::function<std::string()> broken;  // after a drag: what the drag did besides resizing ("" none)
};

// The offsets (from the first pane's end) at which a drag moves the boundary by the drag.
std::vector<int> grabbedOffsets(QWidget* top, const Boundary& b, std::string& failures) {
  std::vector<int> grabbed;
  constexpr int kDrag = 24;
  for (int offset = -12; offset <= 18; ++offset) {
    const int before = b.at();
    const QPoint p = b.point(before + offset);
    if (inside(top->childAt(p), b.panes)) continue;
    dragInWindow(top, p, b.across ? QPoint(kDrag, 0) : QPoint(0, kDrag));
    const int moved = b.at() - before;
    const std::string broken = b.broken ? b.broken() : std::string();
    if (!broken.empty()) failures += b.name + " at " + std::to_string(offset) + ": " + broken + "; ";
    else if (std::abs(moved - kDrag) <= 2) grabbed.push_back(offset);
    b.restore();
    kelmot::test::pump();
  }
  return grabbed;
}

std::string describe(const std::vector<int>& offsets) {
  std::ostringstream s;
  for (int o : offsets) s << o << ' ';
  return s.str();
}

class Bars : public ShellWithDocument {
 protected:
  QMainWindow* main() const { return qobject_cast<QMainWindow*>(frame()->GetQWidget()); }
  QDockWidget* dockOf(CControlBar* bar) const { return qobject_cast<QDockWidget*>(bar->GetQWidget()); }

  // The main window of a first start (on a screen of 1280 by 1024 the one it gives there), with a
  // database in the Expert-View.
  void openAtFirstStart(const char* screen) {
    keepFirstStartSize_ = true;
    ASSERT_TRUE(start());
    setShowSwitchDlgAlways(0);
    if (std::string(screen) == "1280x1024") frame()->GetQWidget()->resize(1152, 920);
    makeEcuDatabase(path("db/bars.qyd"));
    doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/bars.qyd")), false));
    ASSERT_NE(doc, nullptr);
    kelmot::test::showActive(frame());
    kelmot::test::pump(20);
    manager = doc->getDbManager();
  }

  Boundary splitterBoundary(const std::string& name, CWnd* first, CWnd* second, bool across, double along) {
    QWidget* top = main();
    Boundary b;
    b.name = name;
    b.across = across;
    b.at = [=] {
      QRect r = rectIn(top, first);
      return across ? r.right() + 1 : r.bottom() + 1;
    };
    b.point = [=](int at) {
      QRect r = rectIn(top, first);
      return across ? QPoint(at, r.top() + static_cast<int>(r.height() * along)) : QPoint(r.left() + static_cast<int>(r.width() * along), at);
    };
    b.panes = {first->GetQWidget(), second->GetQWidget()};
    QSplitter* splitter = qobject_cast<QSplitter*>(first->GetQWidget()->parentWidget());
    const QList<int> sizes = splitter ? splitter->sizes() : QList<int>();
    b.restore = [=] {
      if (splitter) splitter->setSizes(sizes);
    };
    return b;
  }

  // The boundary between the MDI area and a docking bar left of it or below it.
  Boundary dockBoundary(const std::string& name, CControlBar* bar, UINT side) {
    QWidget* top = main();
    QDockWidget* dock = dockOf(bar);
    CWnd* mdi = CWnd::FromHandle(frame()->m_hWndMDIClient);
    const bool left = side == AFX_IDW_DOCKBAR_LEFT;
    Boundary b;
    b.name = name;
    b.across = left;
    // The end of the first pane: the bar's right edge, or the MDI area's bottom.
    b.at = [=] {
      if (left) return QRect(dock->mapTo(top, QPoint(0, 0)), dock->size()).right() + 1;
      return rectIn(top, mdi).bottom() + 1;
    };
    b.point = [=](int at) {
      QRect area = rectIn(top, mdi);
      return left ? QPoint(at, area.top() + area.height() / 2) : QPoint(area.left() + area.width() / 2, at);
    };
    // The bar's content and the MDI area take their own presses.
    b.panes = {dock->widget(), mdi->GetQWidget()};
    const int size = left ? dock->width() : dock->height();
    b.restore = [=, this] {
      if (bar->IsFloating() || bar->GetDockBarID() != side) frame()->DockControlBar(bar, side);
      kelmot::test::pump();
      main()->resizeDocks({dock}, {size}, left ? Qt::Horizontal : Qt::Vertical);
    };
    b.broken = [=]() -> std::string {
      if (bar->IsFloating()) return "the bar floats";
      if (bar->GetDockBarID() != side) return "the bar docked elsewhere";
      return "";
    };
    return b;
  }

  void expectGrabbable(const Boundary& b, int atLeast) {
    std::string failures;
    const std::vector<int> offsets = grabbedOffsets(main(), b, failures);
    EXPECT_EQ(failures, "");
    EXPECT_GE(static_cast<int>(offsets.size()), atLeast) << b.name << " grabbed at " << describe(offsets);
    // One bar: the offsets follow each other.
    if (!offsets.empty()) EXPECT_EQ(offsets.back() - offsets.front() + 1, static_cast<int>(offsets.size())) << b.name << ": " << describe(offsets);
  }
};

TEST_F(Bars, EveryBarBetweenPanesIsGrabbedAcrossItsWidthOnBothScreens) {
  for (const char* screen : {"1920x1080", "1280x1024"}) {
    SCOPED_TRACE(screen);
    ASSERT_NO_FATAL_FAILURE(openAtFirstStart(screen));
    auto* expert = dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame());
    ASSERT_NE(expert, nullptr);
    expectGrabbable(splitterBoundary("navigators | property pane", expert->itemTree(), expert->propertyPane(), true, 0.8), 7);
    expectGrabbable(splitterBoundary("Category Navigator / Data Navigator", expert->locationTree(), expert->itemTree(), false, 0.9), 7);
    expectGrabbable(dockBoundary("description area | MDI area", frame()->descriptionBar(), AFX_IDW_DOCKBAR_LEFT), 7);
    expectGrabbable(dockBoundary("MDI area / output area", &frame()->outputBar(), AFX_IDW_DOCKBAR_BOTTOM), 7);
    frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
    kelmot::test::pump(10);
    auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
    ASSERT_NE(ecu, nullptr);
    expectGrabbable(splitterBoundary("ECU-View tree | page", ecu->tree(), ecu->pageHost(), true, 0.8), 7);
    variant = nullptr;
    stop();
  }
}

// The output area docked at the bottom: a drag a few pixels inside its top edge sizes it and leaves
// it where it is; its gripper, on its left, docks it on another side and back, and floats it.
TEST_F(Bars, TheOutputAreasTopEdgeSizesItAndItsGripperMovesIt) {
  ASSERT_NO_FATAL_FAILURE(openAtFirstStart("1920x1080"));
  COutputViewBar& bar = frame()->outputBar();
  QDockWidget* dock = dockOf(&bar);
  ASSERT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
  const CSize floatSize = bar.m_szFloat;
  auto rect = [&] { return QRect(dock->mapTo(main(), QPoint(0, 0)), dock->size()); };
  const QRect before = rect();
  for (const int depth : {1, 3}) {
    const int height = rect().height();
    dragInWindow(main(), QPoint(before.center().x(), rect().top() + depth), QPoint(0, -40));
    EXPECT_FALSE(bar.IsFloating()) << depth << " px inside";
    EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM) << depth << " px inside";
    EXPECT_EQ(rect().height(), height + 40) << depth << " px inside";
    EXPECT_EQ(rect().bottom(), before.bottom()) << depth << " px inside";
  }

  // The gripper: the strip left of the bar's content.
  auto gripper = [&] {
    const QRect content(dock->widget()->mapTo(main(), QPoint(0, 0)), dock->widget()->size());
    const QRect r = rect();
    return content.left() > r.left() + 8 ? QPoint((r.left() + content.left()) / 2, r.center().y())
                                         : QPoint(r.center().x(), (r.top() + content.top()) / 2);
  };
  ASSERT_GT(dock->widget()->x(), 8) << "the gripper of a bar lying at the bottom is on its left";
  // Onto the client area's side, where the bar is to dock.
  auto client = [&] { return rectIn(main(), CWnd::FromHandle(frame()->m_hWndMDIClient)); };
  dragInWindow(main(), gripper(), QPoint(client().right() - 5, client().center().y()) - gripper(), 12, 20);
  // The bar glides into its place.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.IsFloating(); }, 3000));
  kelmot::test::pump(50);
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_LT(dock->widget()->x(), 8) << "a standing bar has its gripper at its top";
  EXPECT_GT(dock->widget()->y(), 8);
  // Its edge now faces the client area on the left.
  const int width = rect().width();
  dragInWindow(main(), QPoint(rect().left() + 2, rect().center().y()), QPoint(-30, 0));
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_RIGHT);
  EXPECT_EQ(rect().width(), width + 30);
  // Back to the bottom by the gripper.
  dragInWindow(main(), gripper(), QPoint(client().center().x(), client().bottom() - 5) - gripper(), 12, 20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.IsFloating(); }, 3000));
  kelmot::test::pump(50);
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_GT(dock->widget()->x(), 8);
  // Floated by the gripper, from either side, it has its floating size: none of the sizes Qt gave
  // it on its way into a place.
  for (const bool standing : {false, true}) {
    if (standing) {
      dragInWindow(main(), gripper(), QPoint(client().right() - 5, client().center().y()) - gripper(), 12, 20);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.IsFloating(); }, 3000));
      ASSERT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_RIGHT);
    }
    dragInWindow(main(), gripper(), client().center() - gripper(), 12, 20);
    kelmot::test::pump(50);
    ASSERT_TRUE(bar.IsFloating()) << standing;
    const CSize floating = bar.GetCurrentSize();
    EXPECT_EQ(floating, floatSize) << (standing ? "from the right: " : "from the bottom: ") << floating.cx << "x" << floating.cy;
    frame()->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
    kelmot::test::pump(20);
  }
  variant = nullptr;
}

// The output area docked in the frame of a first start shows its view whole: scrolled to the end
// of a long channel, the last line stands above its horizontal bar and inside the dock.
TEST_F(Bars, TheOutputAreaShowsItsLastLineWholeOnEachScreen) {
  for (const char* screen : {"1920x1080", "1600x1000", "1280x1024"}) {
    SCOPED_TRACE(screen);
    ASSERT_NO_FATAL_FAILURE(openAtFirstStart(screen));
    if (std::string(screen) == "1600x1000") frame()->GetQWidget()->resize(1440, 900);
    kelmot::test::pump(10);
    COutputView* view = frame()->outputBar().getView();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 100; ++i) view->addLine(CString(u"line ") + CString(std::to_string(i).c_str()), kOutputInfo);
    view->addLine(CString(u"the last line ") + CString(std::u16string(400, u'w').c_str()), kOutputInfo);
    view->selectChannel(kOutputInfo);
    view->flush();
    kelmot::test::pump(10);
    QWidget* w = view->GetQWidget();
    QDockWidget* dock = dockOf(&frame()->outputBar());
    ASSERT_NE(dock, nullptr);
    const QRect shown = QRect(w->mapTo(main(), QPoint(0, 0)), w->size()).intersected(QRect(dock->mapTo(main(), QPoint(0, 0)), dock->size()));
    QScrollBar* horizontal = nullptr;
    for (QScrollBar* b : w->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
      if (b->orientation() == Qt::Horizontal && b->isVisibleTo(w)) horizontal = b;
    const int row = 100 - view->GetChannel(kOutputInfo)->topLine;
    const int lineBottom = w->mapTo(main(), QPoint(0, 22 + (row + 1) * view->GetLineHeight())).y();
    kelmot::test::captureWindow(frame(), std::string("output_area_frame_") + screen + ".png");
    EXPECT_LE(lineBottom, shown.bottom() + 1) << "the dock shows the view down to " << shown.bottom();
    if (horizontal) EXPECT_LE(lineBottom, horizontal->mapTo(main(), QPoint(0, 0)).y());
    EXPECT_EQ(QRect(w->mapTo(main(), QPoint(0, 0)), w->size()), shown) << "the view lies whole in its dock";
    variant = nullptr;
    stop();
  }
}

}  // namespace
}  // namespace shelltest
