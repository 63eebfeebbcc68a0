// The MDI frame's window menu and its window commands.
#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/mfc/afxprompt.h"
#include "tests/platform/mfc_app/testapp.h"

namespace {

using namespace testapp;

// Reads the window list from two sides: popup() and entries() through the MFC menu, qtWindowMenu()
// through the Qt menu the user sees.
class WindowMenu : public Framework {
 protected:
  // Looked up anew on each call, because the frame's menu changes with the active child's
  // template. Keeping the result across an activation could mean reading the menu that was left.
  CMenu* popup() {
    CMenu* bar = main_->GetMenu();
    HMENU h = bar ? main_->GetWindowMenuPopup(bar->m_hMenu) : nullptr;
    return h ? CMenu::FromHandle(h) : nullptr;
  }
  // The listed children: (text, id, checked) from the first entry after the commands.
  struct Entry {
    std::u16string text;
    UINT id;
    bool checked;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries() {
    std::vector<Entry> out;
    CMenu* m = popup();
    if (!m) return out;
    for (UINT i = 0; i < m->GetMenuItemCount(); ++i) {
      UINT id = m->GetMenuItemID(static_cast<int>(i));
      // Commands and separators have ids below the first child's. A nested pop-up reports -1,
      // which as a UINT is larger than any child id and so needs its own test.
      if (id < AFX_IDM_FIRST_MDICHILD || id == static_cast<UINT>(-1)) continue;
      CString text;
      m->GetMenuString(i, text, MF_BYPOSITION);
      out.push_back({std::u16string(static_cast<LPCTSTR>(text)), id,
                     (m->GetMenuState(i, MF_BYPOSITION) & MF_CHECKED) != 0});
    }
    return out;
  }
  // Finds the pop-up by its title, so it depends on the "&Window" text in the registered menus.
  // Null if no title matches.
  QMenu* qtWindowMenu() {
    QMenuBar* bar = qobject_cast<QMainWindow*>(main_->GetQWidget())->menuBar();
    for (QAction* a : bar->actions())
      if (a->menu() && a->text() == QStringLiteral("&Window")) return a->menu();
    return nullptr;
  }
  // The geometry is relative to the MDI area's viewport, so it can be compared with the viewport's
  // rectangle directly.
  static QRect subRect(CDocument* d) {
    return static_cast<CMDIChildWnd*>(frameOf(d))->GetSubWindowWidget()->geometry();
  }
};

// Follows the list through its life: opening, choosing by command, renaming, choosing in the Qt
// menu, closing.
TEST_F(WindowMenu, ListsTheOpenChildrenAndActivatesTheChosenOne) {
  ASSERT_NE(popup(), nullptr);
  // Taken before any child is open, so it is also the position of the separator later on: with
  // four commands, positions 0 to 3 are commands, 4 the separator, 5 and 6 the two children.
  const UINT commands = popup()->GetMenuItemCount();
  EXPECT_TRUE(entries().empty());

  CDocument* d1 = app_->OpenDocumentFile(file("one.qyd"));
  CDocument* d2 = app_->m_ecu->OpenDocumentFile(file("two.qyd"));
  ASSERT_TRUE(d1 && d2);
  const UINT first = AFX_IDM_FIRST_MDICHILD;
  // Children are numbered in the order they were opened, and the check mark is on the newest
  // because opening activates it.
  EXPECT_EQ(entries(), (std::vector<Entry>{{u"&1 one.qyd", first, false}, {u"&2 two.qyd", first + 1, true}}));
  EXPECT_EQ(popup()->GetMenuState(commands, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));

  // A listed child's id is an ordinary command to the main frame. The order of the list stays;
  // only the check mark moves.
  main_->SendMessage(WM_COMMAND, first, 0);
  EXPECT_EQ(main_->MDIGetActive(), frameOf(d1));
  EXPECT_EQ(entries(), (std::vector<Entry>{{u"&1 one.qyd", first, true}, {u"&2 two.qyd", first + 1, false}}));

  // A new title shows at once.
  d2->SetTitle(u"renamed.qyd");
  EXPECT_EQ(entries()[1].text, u"&2 renamed.qyd");

  // Chosen in the menu bar: the pop-up lists the children and the entry activates its child.
  QMenu* q = qtWindowMenu();
  ASSERT_NE(q, nullptr);
  // The menu is never popped up here, so the signal that has the frame fill it is sent by hand.
  // The actions must be looked up after it.
  emit q->aboutToShow();
  QAction* second = nullptr;
  for (QAction* a : q->actions())
    if (a->text() == QStringLiteral("&2 renamed.qyd")) second = a;
  ASSERT_NE(second, nullptr);
  second->trigger();
  EXPECT_EQ(main_->MDIGetActive(), frameOf(d2));

  // Closing renumbers the rest; the last one closed takes the separator with it.
  d1->OnCloseDocument();
  // The remaining child moves from first + 1 to first and from "&2" to "&1", so an id names a
  // place in the list, not a fixed child.
  EXPECT_EQ(entries(), (std::vector<Entry>{{u"&1 renamed.qyd", first, true}}));
  d2->OnCloseDocument();
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(popup()->GetMenuItemCount(), commands);
}

// Ten children are one more than the list shows: nine entries, then "More Windows..." with the
// tenth id, which opens a dialog listing all of them.
TEST_F(WindowMenu, MoreThanNineChildrenAreChosenInAList) {
  std::vector<CDocument*> docs;
  for (int i = 0; i < 10; ++i) {
    std::string name = "db" + std::to_string(i) + ".qyd";
    docs.push_back(app_->m_ecu->OpenDocumentFile(file(name.c_str())));
    ASSERT_NE(docs.back(), nullptr);
  }
  std::vector<Entry> listed = entries();
  ASSERT_EQ(listed.size(), 10u);
  EXPECT_EQ(listed[8].text, u"&9 db8.qyd");
  // Unchecked even though the active child, db9, has no entry of its own.
  EXPECT_EQ(listed[9], (Entry{u"&More Windows...", AFX_IDM_FIRST_MDICHILD + 9, false}));

  AfxPromptMode before = AfxGetPromptMode();
  // In script mode the queued steps answer the dialogs, so the modal dialog does not wait for a
  // user. The earlier mode is put back at the end of the test.
  AfxSetPromptMode(AfxPromptMode::Script);
  AfxPromptScriptClear();
  int count = 0, selected = -1;
  AfxPromptStep pick;
  pick.kind = AfxPromptKind::ModalDialog;
  // Runs while the dialog is open and captures count and selected by reference, so they can be
  // checked after the command returns. Selecting index 2 and sending IDOK should activate docs[2].
  pick.onDialog = [&](CDialog& dlg) {
    HWND list = dlg.GetDlgItem(100)->GetSafeHwnd();
    count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    selected = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
    ::SendMessage(list, LB_SETCURSEL, 2, 0);
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    return IDOK;
  };
  AfxPromptScriptAdd(pick);
  // Answers the second dialog with Cancel, after which docs[2] must still be active.
  AfxPromptStep cancel;
  cancel.kind = AfxPromptKind::ModalDialog;
  cancel.answer = IDCANCEL;
  AfxPromptScriptAdd(cancel);
  main_->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD + 9, 0);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(selected, 9);  // the active child
  EXPECT_EQ(main_->MDIGetActive(), frameOf(docs[2]));
  main_->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD + 9, 0);
  EXPECT_EQ(main_->MDIGetActive(), frameOf(docs[2]));
  // Nothing left in the script shows that both commands really opened a dialog.
  EXPECT_EQ(AfxPromptScriptRemaining(), 0u);
  AfxSetPromptMode(before);
}

// The frame shows the menu of the active child's template, or its own if the template has none,
// and the window list has to move along with it.
TEST_F(WindowMenu, TheActiveChildsTemplateMenuIsShownWithTheList) {
  QMenuBar* bar = qobject_cast<QMainWindow*>(main_->GetQWidget())->menuBar();
  CMenu* frameMenu = main_->GetMenu();
  ASSERT_EQ(bar->actions().size(), 2);
  CDocument* expert = app_->OpenDocumentFile(file("one.qyd"));
  ASSERT_NE(expert, nullptr);
  // The Expert-View's menu, with the list in its window pop-up.
  EXPECT_EQ(main_->GetMenu()->m_hMenu, app_->m_expert->m_hMenuShared);
  // Tools, Data and Window, where the frame's own menu has no Data.
  ASSERT_EQ(bar->actions().size(), 3);
  EXPECT_EQ(bar->actions()[1]->text(), QStringLiteral("&Data"));
  EXPECT_EQ(entries().size(), 1u);

  // The ECU-View's template has no menu: the frame's own comes back, and the list with it.
  CDocument* ecu = app_->m_ecu->OpenDocumentFile(file("two.qyd"));
  ASSERT_NE(ecu, nullptr);
  EXPECT_EQ(main_->GetMenu(), frameMenu);
  EXPECT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(entries().size(), 2u);
  // The menu left has no list any more.
  CMenu* expertWindow = CMenu::FromHandle(main_->GetWindowMenuPopup(app_->m_expert->m_hMenuShared));
  ASSERT_NE(expertWindow, nullptr);
  // Just the four commands: the separator and the children were taken out when this menu was left.
  EXPECT_EQ(expertWindow->GetMenuItemCount(), 4u);

  // Activating the first child again brings its menu back, and the list now includes the child
  // opened meanwhile: 4 commands, 1 separator and 2 children make 7.
  main_->MDIActivate(frameOf(expert));
  EXPECT_EQ(main_->GetMenu()->m_hMenu, app_->m_expert->m_hMenuShared);
  EXPECT_EQ(expertWindow->GetMenuItemCount(), 7u);  // separator and two children
  expert->OnCloseDocument();
  ecu->OnCloseDocument();
  // With no child left, the frame returns to its own menu.
  EXPECT_EQ(main_->GetMenu(), frameMenu);
  EXPECT_EQ(bar->actions().size(), 2);
}

// The titles get ":1" and ":2" only while the document has more than one frame, and the window
// list shows the same titles.
TEST_F(WindowMenu, NewWindowShowsTheDocumentInASecondNumberedFrame) {
  CDocument* d = app_->OpenDocumentFile(file("one.qyd"));
  ASSERT_NE(d, nullptr);
  // Kept from before the second window is made, so that the two frames can be told apart
  // afterwards.
  CFrameWnd* firstFrame = frameOf(d);
  main_->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
  ASSERT_EQ(main_->GetMDIChildCount(), 2);
  CMDIChildWnd* secondFrame = main_->MDIGetActive();
  ASSERT_NE(secondFrame, firstFrame);
  EXPECT_EQ(secondFrame->GetActiveDocument(), d);
  CString t1, t2;
  firstFrame->GetWindowText(t1);
  secondFrame->GetWindowText(t2);
  EXPECT_EQ(t1, CString(u"one.qyd:1"));
  EXPECT_EQ(t2, CString(u"one.qyd:2"));
  EXPECT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[1].text, u"&2 one.qyd:2");

  // Closing one frame keeps the document; the other is its only window again.
  secondFrame->SendMessage(WM_CLOSE);
  ASSERT_EQ(main_->GetMDIChildCount(), 1);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 1);
  firstFrame->GetWindowText(t1);
  EXPECT_EQ(t1, CString(u"one.qyd"));
  EXPECT_EQ(entries(), (std::vector<Entry>{{u"&1 one.qyd", AFX_IDM_FIRST_MDICHILD, true}}));
}

// Each check sends aboutToShow first, since that is when the enabled states are brought up to
// date.
TEST_F(WindowMenu, WindowCommandsNeedAnActiveChild) {
  auto enabled = [&](const char* text) {
    QMenu* q = qtWindowMenu();
    if (!q) return false;
    emit q->aboutToShow();
    for (QAction* a : q->actions())
      if (a->text() == QString::fromLatin1(text)) return a->isEnabled();
    // A text that is not in the menu is a failure of its own; otherwise a misspelt name would pass
    // as a disabled command.
    ADD_FAILURE() << text;
    return false;
  };
  EXPECT_FALSE(enabled("&New Window"));
  EXPECT_FALSE(enabled("&Cascade"));
  // Given anyway (an accelerator), a disabled command does nothing.
  main_->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
  EXPECT_EQ(main_->GetMDIChildCount(), 0);
  ASSERT_NE(app_->OpenDocumentFile(file("one.qyd")), nullptr);
  EXPECT_TRUE(enabled("&New Window"));
  EXPECT_TRUE(enabled("&Tile"));
  EXPECT_TRUE(enabled("&Arrange Icons"));
}

TEST_F(WindowMenu, TilesAndCascadesTheChildren) {
  CDocument* d1 = app_->OpenDocumentFile(file("one.qyd"));
  CDocument* d2 = app_->m_ecu->OpenDocumentFile(file("two.qyd"));
  ASSERT_TRUE(d1 && d2);
  // Starts with a maximized child, because tiling has to restore it before it can place it.
  static_cast<CMDIChildWnd*>(frameOf(d2))->MDIMaximize();
  QCoreApplication::processEvents();
  auto* area = qobject_cast<QMdiArea*>(CWnd::FromHandle(main_->m_hWndMDIClient)->GetQWidget());
  ASSERT_NE(area, nullptr);
  const QRect client = area->viewport()->rect();

  // Horizontally: full-width windows one above the other.
  main_->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
  EXPECT_FALSE(static_cast<CMDIChildWnd*>(frameOf(d2))->IsZoomed());
  EXPECT_EQ(subRect(d1), QRect(0, 0, client.width(), client.height() / 2));
  // The second window takes the remainder, so an odd size leaves no gap: a height of 601 gives 300
  // to the first and 301 to the second.
  EXPECT_EQ(subRect(d2), QRect(0, client.height() / 2, client.width(), client.height() - client.height() / 2));

  // Vertically: full-height windows side by side.
  main_->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT, 0);
  EXPECT_EQ(subRect(d1), QRect(0, 0, client.width() / 2, client.height()));
  EXPECT_EQ(subRect(d2), QRect(client.width() / 2, 0, client.width() - client.width() / 2, client.height()));

  main_->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE, 0);
  // Only the direction is checked, as the size of the cascade's step is not fixed here.
  EXPECT_GT(subRect(d2).top(), subRect(d1).top());
  EXPECT_GT(subRect(d2).left(), subRect(d1).left());
}

}  // namespace

namespace {

using namespace testapp;

// A pop-up added to the frame's menu (the tools menu) shows after DrawMenuBar, and the
// window list stays in its pop-up.
TEST_F(Framework, DrawMenuBarShowsAnAddedPopup) {
  CMenu* bar = main_->GetMenu();
  ASSERT_NE(bar, nullptr);
  auto qtTitles = [&]() {
    std::vector<QString> t;
    for (QAction* a : qobject_cast<QMainWindow*>(main_->GetQWidget())->menuBar()->actions()) t.push_back(a->text());
    return t;
  };
  ASSERT_TRUE(app_->OpenDocumentFile(file("one.qyd")));
  // Fetched again because opening the document put the Expert-View's menu in place of the frame's.
  bar = main_->GetMenu();
  const size_t before = qtTitles().size();
  CMenu tools;
  ASSERT_TRUE(tools.CreatePopupMenu());
  tools.AppendMenu(MF_STRING, 33000, u"Run");
  // Inserted before the last pop-up: with Tools, Data and Window the new one gets position 2 and
  // Window moves to 3. Detach hands the menu over to the bar; otherwise the destructor of the
  // local CMenu would destroy it.
  ASSERT_TRUE(bar->InsertMenu(bar->GetMenuItemCount() - 1, MF_BYPOSITION | MF_POPUP,
                              reinterpret_cast<UINT_PTR>(tools.Detach()), u"&Tools"));
  // The Qt menu bar still shows the old titles, since changing the MFC menu does not redraw it.
  // DrawMenuBar does.
  EXPECT_EQ(qtTitles().size(), before);
  main_->DrawMenuBar();
  std::vector<QString> after = qtTitles();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after[after.size() - 2], QStringLiteral("&Tools"));
  HMENU win = main_->GetWindowMenuPopup(bar->m_hMenu);
  ASSERT_NE(win, nullptr);
  CMenu* w = CMenu::FromHandle(win);
  // The last item is the only open child, so redrawing has neither lost the list nor added to it
  // twice.
  EXPECT_EQ(w->GetMenuItemID(static_cast<int>(w->GetMenuItemCount() - 1)), static_cast<UINT>(AFX_IDM_FIRST_MDICHILD));
}

}  // namespace

namespace {

using namespace testapp;

// Ctrl+F6 goes to the next MDI child and Ctrl+Shift+F6 to the previous one, as in a Windows MDI
// frame: the next is the one below the active, which goes to the bottom; the previous is the
// bottom-most. The keys come with the focus in a child's view.
TEST_F(Framework, CtrlF6AndCtrlShiftF6GoThroughTheMdiChildren) {
  // Opened in this order, the children lie 2, 1, 0 from top to bottom.
  CDocument* docs[] = {app_->OpenDocumentFile(file("one.qyd")), app_->OpenDocumentFile(file("two.qyd")),
                       app_->OpenDocumentFile(file("three.qyd"))};
  for (CDocument* d : docs) ASSERT_NE(d, nullptr);
  kelmot::test::showActive(main_);
  CFrameWnd* frames[] = {frameOf(docs[0]), frameOf(docs[1]), frameOf(docs[2])};
  auto active = [&]() -> int {
    for (int i = 0; i < 3; ++i)
      if (main_->MDIGetActive() == frames[i]) return i;
    return -1;
  };
  // Focus is set anew each time because the active child changes with every press. The key goes to
  // the window that then has the focus, or to the view if none has.
  auto press = [&](int modifiers) {
    CMDIChildWnd* child = main_->MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    ASSERT_NE(view, nullptr);
    view->SetFocus();
    kelmot::test::pump();
    kelmot::test::pressKey(CWnd::GetFocus() ? CWnd::GetFocus() : view, Qt::Key_F6, modifiers);
    kelmot::test::pump();
  };
  ASSERT_EQ(active(), 2);
  // From 2, 1, 0 each press sends the top one to the bottom: 1, 0, 2, then 0, 2, 1, then 2, 1, 0,
  // then 1, 0, 2.
  const int order[] = {1, 0, 2, 1};
  for (int expected : order) {
    press(Qt::ControlModifier);
    EXPECT_EQ(active(), expected) << "Ctrl+F6";
  }
  // Goes on from 1, 0, 2 and brings the bottom one to the top: 2, 1, 0, then 0, 2, 1, then 1, 0,
  // 2. This is not simply the forward order reversed, as it depends on where the forward presses
  // ended.
  const int back[] = {2, 0, 1};
  for (int expected : back) {
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(active(), expected) << "Ctrl+Shift+F6";
  }
  // F6 alone is the window's own key.
  press(0);
  EXPECT_EQ(active(), 1);
}

}  // namespace
