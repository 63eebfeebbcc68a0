// The test program's documents, frames, routing, bars, placement and dropped files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QElapsedTimer>
#include <atomic>
#include <cstring>
#include <QTemporaryDir>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/mfc/afxbars.h"
#include "platform/mfc/afxmt.h"
#include "platform/mfc/afxres.h"
#include "platform/sizingbar/sizecbar.h"
#include "platform/win32/winreg.h"
#include "tests/platform/mfc_app/testapp.h"
#include "tests/support/kelmot_test_support.h"

namespace {

using namespace testapp;

// The first file goes through the application, which picks the template itself; the second is
// opened by m_ecu directly. Both ways are covered with the same extension.
TEST_F(Framework, OpensDocumentsInTheirTemplatesAndSwitchesTheActiveChild) {
  CDocument* d1 = app_->OpenDocumentFile(file("one.qyd"));
  ASSERT_NE(d1, nullptr);
  CDocument* d2 = app_->m_ecu->OpenDocumentFile(file("two.qyd"));
  ASSERT_NE(d2, nullptr);
  EXPECT_EQ(d1->GetDocTemplate(), app_->m_expert);
  EXPECT_EQ(d2->GetDocTemplate(), app_->m_ecu);
  EXPECT_EQ(d1->GetTitle(), CString(u"one.qyd"));
  EXPECT_EQ(main_->GetMDIChildCount(), 2);

  // DYNAMIC_DOWNCAST gives null for an object of another class, so the two asserts below also
  // check that each template made its own kind of frame.
  auto* f1 = DYNAMIC_DOWNCAST(CExpertFrame, frameOf(d1));
  auto* f2 = DYNAMIC_DOWNCAST(CEcuFrame, frameOf(d2));
  ASSERT_NE(f1, nullptr);
  ASSERT_NE(f2, nullptr);
  EXPECT_EQ(main_->MDIGetActive(), f2);
  EXPECT_TRUE(f2->GetActiveView()->IsKindOf(RUNTIME_CLASS(CEcuView)));
  EXPECT_EQ(main_->GetActiveFrame()->GetActiveDocument(), d2);

  // Counted from the present value, because opening the document may already have activated the
  // frame. The switch must add exactly one: a doubled notification fails as well as a missing one.
  int before = f1->m_activations;
  main_->MDIActivate(f1);
  EXPECT_EQ(main_->MDIGetActive(), f1);
  EXPECT_EQ(f1->m_activations, before + 1);
  EXPECT_EQ(main_->GetActiveFrame()->GetActiveDocument(), d1);

  // The same path again (in another case) activates the open document.
  main_->MDIActivate(f2);
  // The whole path is changed to upper case, directories included, so the open document is found
  // only if the comparison ignores case throughout.
  CString again = d1->GetPathName();
  again.MakeUpper();
  EXPECT_EQ(app_->OpenDocumentFile(again), d1);
  EXPECT_EQ(main_->MDIGetActive(), f1);
  EXPECT_EQ(main_->GetMDIChildCount(), 2);

  // Both paths are on the recent-file list, most recent first, and in the profile.
  ASSERT_NE(app_->m_pRecentFileList, nullptr);
  // Opening d1 again in upper case only activated it and did not move it up the list, so d2, the
  // last file really opened, is still entry 0.
  EXPECT_EQ((*app_->m_pRecentFileList)[0], d2->GetPathName());
  EXPECT_EQ((*app_->m_pRecentFileList)[1], d1->GetPathName());
  // The profile entries count from one while the list counts from zero: File1 is entry 0.
  EXPECT_EQ(app_->GetProfileString(u"Recent File List", u"File1"), d2->GetPathName());

  // Closing the active child's document activates the other child.
  d1->OnCloseDocument();
  // The child frame goes with its document, from 2 children to 1, so neither d1 nor f1 may be used
  // from here on.
  EXPECT_EQ(main_->GetMDIChildCount(), 1);
  EXPECT_EQ(main_->MDIGetActive(), f2);
}

// The main window activated again with no focus inside (a job had disabled it, a pop-up had the
// activation): the focus goes to the active child's view, and the active child stays active.
TEST_F(Framework, AnActivationWithoutFocusGivesItToTheActiveChild) {
  CDocument* d1 = app_->OpenDocumentFile(file("one.qyd"));
  CDocument* d2 = app_->OpenDocumentFile(file("two.qyd"));
  ASSERT_TRUE(d1 && d2);
  kelmot::test::showActive(main_);
  QCoreApplication::processEvents();
  CFrameWnd* f2 = frameOf(d2);
  ASSERT_EQ(main_->MDIGetActive(), f2);
  // Disabling the main window takes the focus out of it and enabling it again does not bring the
  // focus back. That produces the state the test starts from.
  main_->EnableWindow(FALSE);
  main_->EnableWindow(TRUE);
  // Without this precondition the test could pass on a focus that had never been lost.
  ASSERT_EQ(CWnd::GetFocus(), nullptr);
  // The active window is cleared first so that showing the main window again is a real change of
  // activation, not a repeat of the present state.
  QApplication::setActiveWindow(nullptr);
  QCoreApplication::processEvents();
  kelmot::test::showActive(main_);
  QCoreApplication::processEvents();
  EXPECT_EQ(main_->MDIGetActive(), f2);
  CWnd* focus = CWnd::GetFocus();
  // The focus may sit on the child frame itself or on any window inside it; on failure the message
  // names the class that got it instead.
  EXPECT_TRUE(focus && (focus == f2 || f2->IsChild(focus))) << (focus ? focus->GetRuntimeClass()->m_lpszClassName : "no focus");
}

// The frame names the active document once: beside its own title, or, while the child is
// maximised, in the brackets the window adds for the child.
TEST_F(Framework, TheFrameTitleNamesTheActiveDocumentOnce) {
  main_->m_strTitle = u"Kelmot for ODX 2.2.0";
  CDocument* d = app_->OpenDocumentFile(file("one.qyd"));
  ASSERT_NE(d, nullptr);
  auto* child = DYNAMIC_DOWNCAST(CMDIChildWnd, frameOf(d));
  ASSERT_NE(child, nullptr);
  // Pending events run before the title is read, so a change that is applied later through the
  // event loop is seen as well.
  auto title = [&] {
    QCoreApplication::processEvents();
    return main_->GetQWidget()->windowTitle().toStdString();
  };
  // The title is asked for explicitly just this once. The later changes must follow from
  // maximising, renaming and restoring by themselves.
  main_->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ(title(), "Kelmot for ODX 2.2.0 - one.qyd");
  child->MDIMaximize();
  EXPECT_EQ(title(), "Kelmot for ODX 2.2.0 - [one.qyd]");
  // Renamed while maximised: the text in the brackets must follow at once, and the new name must
  // still be there after the child is restored.
  d->SetTitle(u"one.qyd *");
  EXPECT_EQ(title(), "Kelmot for ODX 2.2.0 - [one.qyd *]");
  child->MDIRestore();
  EXPECT_EQ(title(), "Kelmot for ODX 2.2.0 - one.qyd *");
}

// The close starts at the Qt widget, as when a user closes the sub-window, and must find its way
// back to the document. Elsewhere the document is closed directly.
TEST_F(Framework, ClosingTheSubWindowClosesTheDocument) {
  CDocument* d = app_->OpenDocumentFile(file("close.qyd"));
  ASSERT_NE(d, nullptr);
  auto* child = static_cast<CMDIChildWnd*>(frameOf(d));
  // A QPointer turns null when its widget is destroyed, so it can be held across the close without
  // dangling.
  QPointer<QWidget> sub = child->GetSubWindowWidget();
  ASSERT_FALSE(sub.isNull());
  sub->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
  EXPECT_EQ(main_->GetMDIChildCount(), 0);
  EXPECT_EQ(main_->MDIGetActive(), nullptr);
}

TEST_F(Framework, AFailedOpenLeavesNoDocumentAndNoFrame) {
  EXPECT_EQ(app_->OpenDocumentFile(file("bad.qyd")), nullptr);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
  EXPECT_EQ(main_->GetMDIChildCount(), 0);
  EXPECT_EQ(main_->MDIGetActive(), nullptr);
  // A new untitled document gets the template's default title.
  CDocument* d = app_->m_expert->OpenDocumentFile(nullptr);
  ASSERT_NE(d, nullptr);
  // The number is 1 although an open was tried before: the failed one used up no untitled number.
  EXPECT_EQ(d->GetTitle(), CString(u"Kelmot1"));
}

namespace {

// A child frame that refuses to be created. Its memory is kept and filled with a pattern when it is
// deleted, so that a write into the deleted frame shows.
class CRefusingFrame : public CMDIChildWnd {
  // The template knows the frame only by its runtime class and creates it without arguments, which
  // needs this declaration and a default constructor.
  DECLARE_DYNCREATE(CRefusingFrame)
 public:
  // These are static because they are read when the frame no longer exists. They keep their values
  // between uses, so the test resets the count before it starts.
  static inline int s_deleted = 0;
  static inline unsigned char* s_memory = nullptr;
  static inline std::size_t s_size = 0;
  // Runs after the destructors, so their own writes are covered by the pattern and only later ones
  // show. The destructor is virtual, so size is that of the complete frame even when it is deleted
  // through a base pointer. The block is not given back to the heap, which keeps reading it valid.
  static void operator delete(void* p, std::size_t size) {
    std::memset(p, 0xA5, size);
    s_memory = static_cast<unsigned char*>(p);
    s_size = size;
    ++s_deleted;
  }
  // Returning -1 from the WM_CREATE handler makes the creation of the window fail. The handler is
  // reached through the ON_WM_CREATE entry in the message map below.
  int OnCreate(LPCREATESTRUCT) { return -1; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CRefusingFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CRefusingFrame, CMDIChildWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

}  // namespace

TEST_F(Framework, AFrameThatRefusesCreationIsDeletedOnceAndNotTouchedAfter) {
  CMultiDocTemplate refusing(IDR_ECU, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CRefusingFrame),
                             RUNTIME_CLASS(CEcuView));
  CRefusingFrame::s_deleted = 0;
  // With neither a document nor another frame passed in, the refused creation of the frame is the
  // only thing under test.
  EXPECT_EQ(refusing.CreateNewFrame(nullptr, nullptr), nullptr);
  // Zero would be a leaked frame, two a double deletion by the failing window and by its creator.
  EXPECT_EQ(CRefusingFrame::s_deleted, 1);
  ASSERT_NE(CRefusingFrame::s_memory, nullptr);
  std::size_t touched = 0;
  // Each comparison adds 0 or 1, so the sum is the number of bytes that no longer hold the
  // pattern.
  for (std::size_t i = 0; i < CRefusingFrame::s_size; ++i) touched += CRefusingFrame::s_memory[i] != 0xA5;
  EXPECT_EQ(touched, 0u) << "bytes written into the frame after it was deleted";
  EXPECT_EQ(main_->GetMDIChildCount(), 0);
}

TEST_F(Framework, RoutesCommandsInTheFrameworksOrder) {
  CDocument* d = app_->OpenDocumentFile(file("route.qyd"));
  ASSERT_NE(d, nullptr);
  const std::vector<std::string> all = {"view", "document", "template", "child frame", "main frame", "application"};
  // One round more than there are handlers: in the last one g_stopAt is empty, nobody takes the
  // command and it passes through all six.
  for (size_t stop = 0; stop <= all.size(); ++stop) {
    g_log.clear();
    g_stopAt = stop < all.size() ? all[stop] : "";
    main_->SendMessage(WM_COMMAND, ID_ROUTE, 0);
    // The handler that stops the routing is still logged, hence stop + 1: stop 0 expects just
    // "view", stop 2 expects view, document and template. For stop 6 the minimum caps 7 at 6, so
    // the range does not run past the end.
    std::vector<std::string> expected(all.begin(), all.begin() + static_cast<long>(std::min(stop + 1, all.size())));
    EXPECT_EQ(g_log, expected) << "stopping at " << g_stopAt;
  }
  // A command given to the child frame itself still reaches the main frame and the application.
  g_log.clear();
  g_stopAt.clear();
  frameOf(d)->SendMessage(WM_COMMAND, ID_ROUTE, 0);
  // Comparing the whole list also shows that no handler is reached twice when the child frame
  // passes the command upwards.
  EXPECT_EQ(g_log, all);
  // The document handles its own command before the main frame sees it.
  g_log.clear();
  main_->SendMessage(WM_COMMAND, ID_DOC_ONLY, 0);
  EXPECT_EQ(g_log, std::vector<std::string>{"document-only"});
}

TEST_F(Framework, ToolbarButtonsFollowTheirUpdateHandlersOnIdle) {
  CToolBar& tb = main_->m_toolBar;
  // A separator counts as a button: the view's tool is 0, the separator 1, the tool without a
  // handler 2 and the application's tool 3.
  ASSERT_EQ(tb.GetCount(), 4);
  EXPECT_EQ(tb.CommandToIndex(ID_TOOL_APP), 3);
  EXPECT_EQ(tb.GetButtonStyle(1) & TBBS_SEPARATOR, TBBS_SEPARATOR);
  EXPECT_EQ(tb.GetButtonText(0), CString(u"View tool"));
  QAction* view = tb.GetButtonAction(0);
  QAction* nobody = tb.GetButtonAction(2);
  QAction* appTool = tb.GetButtonAction(3);

  // The pane's text before any update handler has run; after the idle pass with an open document
  // it has become "Rules: Ravelle".
  EXPECT_EQ(main_->m_statusBar.GetPaneText(1), CString(u"Rules"));
  // Without a document nobody handles the view's command: disabled.
  app_->OnIdle(0);
  EXPECT_FALSE(view->isEnabled());
  EXPECT_FALSE(nobody->isEnabled());
  // The application handles this command itself, so it needs no document and no view.
  EXPECT_TRUE(appTool->isEnabled());

  ASSERT_NE(app_->OpenDocumentFile(file("idle.qyd")), nullptr);
  // Button states change in the idle pass, not when the document opens or a flag is set, so each
  // step calls OnIdle before looking.
  app_->OnIdle(0);
  EXPECT_TRUE(view->isEnabled());
  EXPECT_TRUE(view->isChecked());
  EXPECT_EQ(tb.GetToolBarCtrl().GetState(ID_TOOL_VIEW), TBSTATE_ENABLED | TBSTATE_CHECKED);
  g_toolEnabled = false;
  app_->OnIdle(0);
  EXPECT_FALSE(view->isEnabled());
  EXPECT_FALSE(view->isChecked());

  // Pressing a button is the command, routed from the main frame.
  g_toolEnabled = true;
  // The button has to be enabled again first, because a disabled QAction ignores trigger().
  app_->OnIdle(0);
  view->trigger();
  appTool->trigger();
  // The two handlers leave different traces: the view's counts its presses, the application's
  // writes to the log.
  EXPECT_EQ(g_toolPressed, 1);
  EXPECT_EQ(g_log, std::vector<std::string>{"app tool"});

  // Status panes: their update handlers set the text; others keep theirs.
  EXPECT_EQ(main_->m_statusBar.GetCount(), 3);
  EXPECT_EQ(main_->m_statusBar.GetPaneText(1), CString(u"Rules: Ravelle"));
  main_->m_statusBar.SetPaneText(0, u"Ready");
  EXPECT_EQ(main_->m_statusBar.GetPaneText(0), CString(u"Ready"));
  UINT id, style;
  int width;
  main_->m_statusBar.GetPaneInfo(1, id, style, width);
  EXPECT_EQ(id, ID_INDICATOR_RULES);
  EXPECT_EQ(width, 130);
}

TEST_F(Framework, MenuBarPopupsAreUpdatedByTheHandlersWhenTheyOpen) {
  QMenuBar* bar = qobject_cast<QMainWindow*>(main_->GetQWidget())->menuBar();
  ASSERT_EQ(bar->actions().size(), 2);
  QMenu* tools = bar->actions().front()->menu();
  ASSERT_NE(tools, nullptr);
  // Emitting aboutToShow runs the updates without putting a pop-up on the screen. The lambda
  // captures tools by reference, so after the menu bar changes it opens whichever menu tools then
  // points to.
  auto open = [&]() {
    emit tools->aboutToShow();
    return tools->actions();
  };
  QList<QAction*> items = open();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_FALSE(items[2]->isEnabled());
  ASSERT_NE(app_->OpenDocumentFile(file("menu.qyd")), nullptr);
  // The Expert-View's own menu is shown now.
  ASSERT_EQ(bar->actions().size(), 3);
  // Fetched anew, since the first entry now belongs to the document's menu bar and not to the one
  // used without a document.
  tools = bar->actions().front()->menu();
  items = open();
  EXPECT_TRUE(items[0]->isEnabled());
  EXPECT_TRUE(items[0]->isChecked());
  items[0]->trigger();
  EXPECT_EQ(g_toolPressed, 1);
}

TEST_F(Framework, SplitsTheChildFrameIntoTwoViewsOfOneDocument) {
  CDocument* d = app_->OpenDocumentFile(file("split.qyd"));
  ASSERT_NE(d, nullptr);
  auto* f = DYNAMIC_DOWNCAST(CExpertFrame, frameOf(d));
  ASSERT_NE(f, nullptr);
  // Panes are addressed by row, then column: one row with two columns.
  CWnd* left = f->m_split.GetPane(0, 0);
  CWnd* right = f->m_split.GetPane(0, 1);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  EXPECT_TRUE(left->IsKindOf(RUNTIME_CLASS(CNavigatorView)));
  EXPECT_TRUE(right->IsKindOf(RUNTIME_CLASS(CExpertView)));
  EXPECT_EQ(static_cast<CView*>(left)->GetDocument(), d);
  EXPECT_EQ(static_cast<CView*>(right)->GetDocument(), d);
  // Both views belong to the frame, but it is the right one that becomes active and so comes first
  // when commands are routed.
  EXPECT_EQ(f->GetActiveView(), right);
  int views = 0;
  // GetNextView moves p on to the following view and sets it to null after the last, which ends
  // the loop.
  for (POSITION p = d->GetFirstViewPosition(); p; d->GetNextView(p)) ++views;
  EXPECT_EQ(views, 2);

  auto* qs = qobject_cast<QSplitter*>(f->m_split.GetQWidget());
  ASSERT_NE(qs, nullptr);
  ASSERT_EQ(qs->count(), 2);
  EXPECT_EQ(qs->widget(0), left->GetQWidget());
  EXPECT_EQ(qs->widget(1), right->GetQWidget());
  EXPECT_EQ(qobject_cast<QMainWindow*>(f->GetQWidget())->centralWidget(), qs);

  // The navigator is a tree control.
  CTreeCtrl& tree = static_cast<CNavigatorView*>(left)->GetTreeCtrl();
  HTREEITEM root = tree.InsertItem(u"Root");
  EXPECT_EQ(tree.GetItemText(root), CString(u"Root"));

  // Widths that leave the bar its room are taken as they are.
  f->ShowWindow(SW_SHOW);
  // A fixed total width, so that the two columns and the bar can be made to fill it exactly.
  qs->resize(800, 400);
  const int bar = f->m_split.GetSplitterBarWidth();
  EXPECT_EQ(bar, qs->handleWidth());
  f->m_split.SetColumnInfo(0, 250, 50);
  // The second column takes what is left: with a bar of 4, for example, 800 - 4 - 250 = 546. As
  // 250 + 4 + 546 = 800, the layout has no space to hand out or take away.
  f->m_split.SetColumnInfo(1, 800 - bar - 250, 50);
  // SetColumnInfo stores the wanted widths; the layout applies them.
  f->m_split.RecalcLayout();
  int cur, min;
  f->m_split.GetColumnInfo(0, cur, min);
  EXPECT_EQ(min, 50);
  EXPECT_EQ(cur, 250);
  f->m_split.GetColumnInfo(1, cur, min);
  EXPECT_EQ(cur, 800 - bar - 250);
}

TEST_F(Framework, DocksUndocksAndKeepsTheBarState) {
  CSizingControlBarG& bar = main_->m_outputBar;
  auto* dock = qobject_cast<QDockWidget*>(bar.GetQWidget());
  ASSERT_NE(dock, nullptr);
  EXPECT_EQ(dock->widget(), main_->m_output.GetQWidget());
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(main_->GetControlBar(IDC_OUTPUT_BAR), &bar);

  main_->FloatControlBar(&bar, CPoint(50, 60));
  EXPECT_TRUE(bar.IsFloating());
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_FLOAT);
  main_->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_LEFT);

  // Saved hidden on the right; shown at the bottom; loading brings back the saved state.
  main_->DockControlBar(&bar, AFX_IDW_DOCKBAR_RIGHT);
  // The last argument turns off the delayed show, so the bar is already hidden when its state is
  // saved.
  main_->ShowControlBar(&bar, FALSE, FALSE);
  main_->SaveBarState(u"Bars\\Toolbars\\Toolbar");
  // The name passed to SaveBarState is a prefix: this value sits in a section of its own with
  // "-Summary" appended.
  EXPECT_EQ(app_->GetProfileInt(u"Bars\\Toolbars\\Toolbar-Summary", u"Bars", 0), 2u);
  // Place and visibility are both changed from what was saved, so a load that did nothing would
  // fail the checks below.
  main_->DockControlBar(&bar, AFX_IDW_DOCKBAR_BOTTOM);
  main_->ShowControlBar(&bar, TRUE, FALSE);
  main_->LoadBarState(u"Bars\\Toolbars\\Toolbar");
  EXPECT_FALSE(bar.IsVisible());
  EXPECT_EQ(bar.GetDockBarID(), AFX_IDW_DOCKBAR_RIGHT);

  // The bar's own sizes: loaded sizes never fall below the minimum.
  bar.m_szHorz = CSize(400, 150);
  bar.m_szVert = CSize(180, 300);
  bar.m_szFloat = CSize(250, 260);
  bar.SaveState(u"COutputViewBar");
  CString sec;
  // The section name is made of the name given to SaveState and the bar's id, so bars that share a
  // name stay apart.
  sec.Format(u"Bars\\COutputViewBar-SCBar-%d", IDC_OUTPUT_BAR);
  // Replaces the saved height of 150 by one below the minimum. On loading, the width comes back as
  // 400 while the height is raised from 5 to m_szMinHorz.cy.
  app_->WriteProfileInt(sec, u"sizeHorzCY", 5);
  // Cleared so that the sizes checked next can only have come from the profile.
  bar.m_szHorz = bar.m_szVert = CSize(0, 0);
  bar.LoadState(u"COutputViewBar");
  EXPECT_EQ(bar.m_szHorz, CSize(400, bar.m_szMinHorz.cy));
  EXPECT_EQ(bar.m_szVert, CSize(180, 300));
  EXPECT_EQ(static_cast<int>(app_->GetProfileInt(sec, u"sizeFloatCX", 0)), 250);
}

TEST_F(Framework, KeepsAndRestoresTheWindowPlacementThroughTheProfile) {
  QWidget* w = main_->GetQWidget();
  w->setGeometry(120, 80, 640, 480);
  WINDOWPLACEMENT wp{};
  ASSERT_TRUE(main_->GetWindowPlacement(&wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  const RECT r = wp.rcNormalPosition;
  // The structure is stored as raw bytes, so what is read back fits only if its size is the same.
  app_->WriteProfileBinary(u"RecentSettings\\Dialogs\\MainWindow", u"Placement", reinterpret_cast<LPBYTE>(&wp), sizeof(wp));

  // Moved and resized, so that the old rectangle can return only through the stored placement.
  w->setGeometry(10, 10, 300, 200);
  LPBYTE data = nullptr;
  UINT bytes = 0;
  ASSERT_TRUE(app_->GetProfileBinary(u"RecentSettings\\Dialogs\\MainWindow", u"Placement", &data, &bytes));
  // Checked before the copy: more bytes than this would run over the end of back.
  ASSERT_EQ(bytes, sizeof(WINDOWPLACEMENT));
  WINDOWPLACEMENT back{};
  std::memcpy(&back, data, bytes);
  // GetProfileBinary allocates the buffer with new[] and leaves it to the caller to free.
  delete[] data;
  ASSERT_TRUE(main_->SetWindowPlacement(&back));
  CRect now;   // the placement speaks of the outer rectangle, as GetWindowRect does
  main_->GetWindowRect(&now);
  EXPECT_EQ(now, CRect(r));

  // Maximized: restores to maximized (flag 2) and keeps the normal rectangle.
  back.showCmd = SW_SHOWMAXIMIZED;
  main_->SetWindowPlacement(&back);
  WINDOWPLACEMENT maxed{};
  main_->GetWindowPlacement(&maxed);
  EXPECT_EQ(maxed.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(maxed.flags & WPF_RESTORETOMAXIMIZED, WPF_RESTORETOMAXIMIZED);
}

TEST_F(Framework, OpensFilesDroppedOntoTheFrame) {
  CString path = file("dropped.qyd");
  // The events keep just a pointer to the data, so it must outlive both of them.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.ToUtf8()))});
  QWidget* w = main_->GetQWidget();
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  // Qt delivers a drop only to a widget that has accepted the drag, so the frame must accept the
  // enter event for real drops to arrive.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
  ASSERT_EQ(app_->GetOpenDocumentCount(), 1);
  POSITION tp = app_->m_expert->GetFirstDocPosition();
  ASSERT_NE(tp, nullptr);
  // The dropped file takes the usual way in: it belongs to the expert template, and its path has
  // survived the conversion to a URL and back.
  EXPECT_EQ(app_->m_expert->GetNextDoc(tp)->GetPathName(), path);
}

TEST(Run, IdlesWhenTheLoopWaits) {
  struct IdleApp : CWinApp {
    int idles = 0;
    // Counts the call and passes it on, so the base class still does its idle work and decides
    // whether more is wanted.
    BOOL OnIdle(LONG n) override {
      ++idles;
      return CWinApp::OnIdle(n);
    }
  } app;
  // The timer can fire only once Run is processing events, so it cannot end the loop before it
  // starts.
  QTimer::singleShot(30, [] { QCoreApplication::quit(); });
  app.Run();
  // How many idle calls fit into 30 ms depends on the machine, so only their presence is checked.
  EXPECT_GT(app.idles, 0);
}

// Both / and - introduce a switch. A switch does not take the place of the file name: "-Automation
// x.qyd" sets the flag and still opens x.qyd. Of two file names the first counts.
TEST(CommandLine, ParsesSwitchesAndTheFileName) {
  struct Case {
    std::vector<const char16_t*> args;
    int command;
    const char16_t* file;
    BOOL embedded;
    BOOL automated;
  } cases[] = {
      {{}, CCommandLineInfo::FileNew, u"", FALSE, FALSE},
      {{u"db.qyd"}, CCommandLineInfo::FileOpen, u"db.qyd", FALSE, FALSE},
      {{u"/Embedding"}, CCommandLineInfo::FileNew, u"", TRUE, FALSE},
      {{u"-Automation", u"x.qyd"}, CCommandLineInfo::FileOpen, u"x.qyd", FALSE, TRUE},
      {{u"/Unregserver"}, CCommandLineInfo::AppUnregister, u"", FALSE, FALSE},
      {{u"-Register"}, CCommandLineInfo::AppRegister, u"", FALSE, FALSE},
      {{u"first.qyd", u"second.qyd"}, CCommandLineInfo::FileOpen, u"first.qyd", FALSE, FALSE},
  };
  for (const Case& c : cases) {
    // A new application for each case, so that arguments do not pile up from one case to the next.
    CWinApp app(u"T");
    for (auto* a : c.args) app.m_arguments.emplace_back(a);
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.size();
    EXPECT_EQ(info.m_strFileName, CString(c.file));
    EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
    EXPECT_EQ(info.m_bRunAutomated, c.automated);
  }
}

TEST(Threads, WorkersRunAndSynchronise) {
  struct Shared {
    CCriticalSection lock;
    // Starts unsignalled and is reset by hand; both workers set it, and setting it a second time
    // changes nothing.
    CEvent started{FALSE, TRUE};
    int count = 0;
  } s;
  auto proc = [](LPVOID p) -> UINT {
    auto* sh = static_cast<Shared*>(p);
    for (int i = 0; i < 1000; ++i) {
      // Taken and released in every round, so the two workers really alternate. Without the lock,
      // increments could be lost and the total fall short of 2000.
      CSingleLock l(&sh->lock, TRUE);
      ++sh->count;
    }
    sh->started.SetEvent();
    return 7;
  };
  // Started suspended, because m_bAutoDelete has to be cleared before the worker can finish.
  // Otherwise a quick worker might delete its thread object before Join is called on it.
  CWinThread* a = AfxBeginThread(proc, &s, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  CWinThread* b = AfxBeginThread(proc, &s, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  a->m_bAutoDelete = b->m_bAutoDelete = FALSE;
  a->ResumeThread();
  b->ResumeThread();
  // Join returns the worker's result. Both workers must have ended before count is read, since
  // that is done without the lock.
  EXPECT_EQ(a->Join(), 7u);
  EXPECT_EQ(b->Join(), 7u);
  EXPECT_EQ(s.count, 2000);
  EXPECT_TRUE(s.started.Lock(0));
  EXPECT_TRUE(s.started.Lock(0));  // manual reset stays signalled
  // With automatic deletion turned off, the thread objects belong to the test.
  delete a;
  delete b;
  // A worker's call into the user-interface thread runs there while that thread pumps.
  struct Marshal {
    // Written by the worker and polled by this thread, hence atomic. onUi is set in the call that
    // runs on the user-interface thread, which is also where it is read.
    std::atomic<bool> done{false};
    bool onUi = false;
  } m;
  CWinThread* w = AfxBeginThread(
      [](LPVOID p) -> UINT {
        auto* mm = static_cast<Marshal*>(p);
        AfxRunOnUIThread([](void* q) { static_cast<Marshal*>(q)->onUi = AfxIsUIThread() != FALSE; }, mm);
        mm->done = true;
        return 0;
      },
      &m);
  // This thread keeps its automatic deletion, so w may be gone at any moment and is not used after
  // this check.
  ASSERT_NE(w, nullptr);
  // Limits the wait to five seconds, so a call that never gets through fails the test instead of
  // hanging it.
  QElapsedTimer clock;
  clock.start();
  while (!m.done && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(m.done);
  EXPECT_TRUE(m.onUi);
  // By default an event resets itself: the first successful Lock uses up the signal, so the second
  // one times out after its 1 ms.
  CEvent autoReset;
  EXPECT_FALSE(autoReset.Lock(1));
  autoReset.SetEvent();
  EXPECT_TRUE(autoReset.Lock(1));
  EXPECT_FALSE(autoReset.Lock(1));
}

}  // namespace
