// Idle work reaches a fixed point: with a database open and nothing happening, the idle passes
// ask for no more idle time and repaint nothing, so the program sleeps.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "appconfig/settings.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "tests/app/shell_fixture.h"

namespace shelltest {
namespace {

struct IdleRecord {
  int passes = 0;      // calls of OnIdle, as the application's loop makes them
  int moreAsked = 0;   // passes that asked for another one
  int paints = 0;
};

class PaintCounter : public QObject {
 public:
  int* paints;
  explicit PaintCounter(int* p) : paints(p) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++*paints;
    return false;
  }
};

// Runs the event loop for that long with the application's idle processing.
IdleRecord idleFor(CWinApp* app, int ms) {
  IdleRecord r;
  PaintCounter counter(&r.paints);
  qApp->installEventFilter(&counter);
  bool inIdle = false;
  auto c = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
    if (inIdle) return;
    inIdle = true;
    for (LONG n = 0;; ++n) {
      ++r.passes;
      if (!app->OnIdle(n)) break;
      ++r.moreAsked;
      if (n > 1000) break;
    }
    inIdle = false;
  });
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(c);
  qApp->removeEventFilter(&counter);
  return r;
}

TEST_F(ShellWithDocument, AnOpenUnchangedDatabaseLetsTheProgramSleep) {
  openDocument();
  // Saved: the title bears no mark, so the change below puts one there.
  manager->getDatabase()->commit(true);
  ASSERT_TRUE(manager->getDatabase()->write());
  doc->updateModifiedMark(false);
  frame()->ShowWindow(SW_SHOW);
  // In its normal state the document's frame paints its own caption, which shows the change.
  frame()->MDIGetActive()->MDIRestore();
  // The first passes bring the window up to date.
  idleFor(app_.get(), 300);
  const IdleRecord quiet = idleFor(app_.get(), 1000);
  EXPECT_EQ(quiet.paints, 0);
  EXPECT_EQ(quiet.moreAsked, 0);
  // Only the few timers of the windows wake the loop.
  EXPECT_LT(quiet.passes, 40);
  // A change is shown, and the loop is quiet again after it.
  manager->getDatabaseRoot()->setConsistencyState(0);
  const IdleRecord changed = idleFor(app_.get(), 300);
  EXPECT_GT(changed.paints, 0);
  const IdleRecord after = idleFor(app_.get(), 500);
  EXPECT_EQ(after.paints, 0);
  EXPECT_LT(after.passes, 20);
}

// A service selected in the ECU-View: the frame's command states stay as they are, so the idle
// passes end as with nothing selected.
TEST_F(Shell, TheEcuViewWithAServiceSelectedLetsTheProgramSleep) {
  ASSERT_TRUE(start());
  const QString file = path("db/ecu.qyd");
  makeEcuDatabaseWithService(file);
  auto* doc = openInEcuView(file);
  ASSERT_NE(doc, nullptr);
  auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
  ASSERT_NE(ecu, nullptr);
  CEcuViewTreeView* tree = ecu->tree();
  // The service's own item under its functional unit.
  HTREEITEM item = tree->findItemByPathText(u"<DiagService::S_READ>", nullptr);
  ASSERT_NE(item, nullptr);
  tree->GetTreeCtrl().SelectItem(item);
  frame()->ShowWindow(SW_SHOW);
  idleFor(app_.get(), 300);
  ASSERT_EQ(tree->getSelectionRecord(), tree->getItemInfo(item));
  // Its command is offered: the state its handler computes is the one that holds.
  QAction* copy = nullptr;
  for (UINT id = kelmot::res::kFirstToolbar; id <= kelmot::res::kLastToolbar && !copy; ++id)
    if (CToolbarVC10* bar = frame()->getToolbar(id); bar && bar->CommandToIndex(kelmot::res::ID_COPY_SERVICE_REQUEST) >= 0)
      copy = bar->GetButtonAction(bar->CommandToIndex(kelmot::res::ID_COPY_SERVICE_REQUEST));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isEnabled());
  const IdleRecord quiet = idleFor(app_.get(), 1000);
  EXPECT_EQ(quiet.moreAsked, 0);
  EXPECT_LT(quiet.passes, 40);
}

}  // namespace
}  // namespace shelltest
