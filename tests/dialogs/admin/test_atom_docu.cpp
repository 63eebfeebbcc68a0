// The element-properties window over a scratch database: its tabs, frames and caption through a
// run of announcements, the toolbar, pinning and closing on deactivation, the minimum size, the
// saved rectangle, read-only decisions and the detach.
#include <filesystem>
#include <utility>

#include <QAction>
#include <QWidget>

#include "appconfig/settings.h"
#include "dialogs/admin/AdminDataDialog.h"
#include "dialogs/admin/AtomDocuDlg.h"
#include "dialogs/admin/CompanyDataDialog.h"
#include "dialogs/admin/SDGDialog.h"
#include "dialogs/admin/resources/resource.h"
#include "hub/DbView.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/dialogs/admin/admin_fixture.h"

namespace admintest {
namespace {

// Both ids serve as keys for the two templates registered below, so they must not clash with
// another template id in the same test program.
constexpr UINT IDD_OWNER = 9420, IDD_OWNED = 9421;

// Both templates share one item array, each with its own count taken from it. The array is static,
// so it stays valid after this block ends, whatever the registration keeps of it.
AFX_RESOURCES(atom_docu_test_resources) {
  static const AFX_DLGITEM items[] = {RcLText(u"owner", 9422, 4, 4, 100, 10)};
  AfxRegisterDialogTemplate({IDD_OWNER, u"Main", 0, 0, 300, 200, DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0,
                             nullptr, 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
  AfxRegisterDialogTemplate({IDD_OWNED, u"Owned", 0, 0, 100, 60, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 8,
                             items, AFX_DIALOG_ITEMS_COUNT(items)});
}

// Counts the broadcasts of New and Delete.
struct CommandSpy : DbView {
  int news = 0, deletes = 0;
  void onNewCommand() override { ++news; }
  void onDeleteCommand() override { ++deletes; }
};

// Fixture with an active owner window standing in for the main frame, a service and an SDG in the
// same layer, and at most one properties window at a time. Tests end or reopen that window through
// close() and open().
struct Window : AdminDb {
  CDialog owner;
  // Null whenever no window is open. close() clears it, so tests read a null here as proof that
  // the window asked to be closed.
  CAtomDocuDlg* window = nullptr;
  OmxDiagServicePtr service;
  OmxSdgPtr sdg;

  void SetUp() override {
    AdminDb::SetUp();
    service = OmxDiagServicePtr(variant->appendDiagComms(eOmxClass_DiagService).object());
    service->setShortName(u"SVC");
    sdg = variant->appendSdgs();
    // Committed before the window exists, so that tests looking at undo steps or pending changes
    // don't start with the fixture's own edits.
    commit();
    ASSERT_TRUE(owner.Create(IDD_OWNER, nullptr));
    kelmot::test::showActive(&owner);
  }
  // The order matters: the owned window goes before its owner, and the element handles are
  // released before the base fixture takes the database down.
  void TearDown() override {
    close();
    if (owner.GetSafeHwnd()) owner.DestroyWindow();
    service = OmxDiagServicePtr();
    sdg = OmxSdgPtr();
    AdminDb::TearDown();
  }
  // As the main frame: the window's own close deletes it.
  void open(ODBObject* element) {
    // The element may be null, in which case the window starts without one and waits for an
    // announcement.
    window = new CAtomDocuDlg(&manager, element, &owner);
    // Set before the window is created, so that a close request has somewhere to go from the first
    // message on. The handler ends in close(), which deletes the window.
    window->closeRequested = [this] { close(); };
    ASSERT_TRUE(window->createModeless());
    window->ShowWindow(SW_SHOW);
    kelmot::test::showActive(window);
  }
  void close() {
    // The member is cleared before anything is destroyed. If destroying the window leads to a
    // further close request, that nested call finds null and returns instead of deleting a second
    // time.
    CAtomDocuDlg* w = std::exchange(window, nullptr);
    if (!w) return;
    if (w->GetSafeHwnd()) w->DestroyWindow();
    delete w;
  }
  std::vector<std::string> tabs() {
    std::vector<std::string> out;
    for (int i = 0; i < window->tabStrip().GetItemCount(); ++i) {
      // One character more than the count passed in cchTextMax, and zero-filled, so the text stays
      // terminated even at 40 characters. The spacer's 30 blanks fit whole.
      char16_t buffer[41] = {};
      TCITEM item{};
      item.mask = TCIF_TEXT;
      item.pszText = buffer;
      item.cchTextMax = 40;
      window->tabStrip().GetItem(i, &item);
      out.push_back(u8(CString(buffer)));
    }
    return out;
  }
  std::string selectedTab() {
    // A strip without a selection gives -1, which becomes an empty string; that differs from the
    // selected spacer tab, which gives 30 blanks.
    const int i = window->tabStrip().GetCurSel();
    return i < 0 ? "" : tabs()[i];
  }
  int visibleFrame() {
    // The result is 0 for no visible frame, the frame's id for exactly one, and -1 as soon as a
    // second is found. An overlap of two pages therefore fails any comparison with an id or with
    // 0.
    int shown = 0;
    for (int id : {IDC_ATOM_ADMIN_FRAME, IDC_ATOM_COMPANY_FRAME, IDC_ATOM_SDG_FRAME, IDC_ATOM_PROJECT_FRAME})
      if (window->GetDlgItem(id)->IsWindowVisible()) shown = shown ? -1 : id;
    return shown;
  }
  std::string caption() {
    CString t;
    window->GetWindowText(t);
    return u8(t);
  }
  // Selects by label, since the position of a tab depends on the element: "SDG" is at index 3 for
  // a layer but at 2 for a service. A label that isn't there leaves the selection as it was.
  void selectTab(const char* text) {
    const auto t = tabs();
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i] == text) window->tabStrip().SetCurSel(static_cast<int>(i));
    // SetCurSel changes the selection without notifying the parent, so the notification a user's
    // click would cause is sent by hand. Without it the frames would not follow the tab.
    NMHDR header{window->tabStrip().GetSafeHwnd(), static_cast<UINT_PTR>(IDC_ATOM_TABS), TCN_SELCHANGE};
    window->SendMessage(WM_NOTIFY, IDC_ATOM_TABS, reinterpret_cast<LPARAM>(&header));
  }
  // Builds the expected caption from the object's path and class name. The two blanks after "of"
  // are part of the text being compared.
  std::string captionOf(ODBObject* o) {
    return "Element properties of  " + u8(CString(o->getPath())) + " < " + u8(CString(getClassName(o->getClassId()))) + " >";
  }
};

// Runs one window through a sequence in which each step starts from the state the previous one
// left, so steps can't be reordered or dropped on their own.
TEST_F(Window, TabsFramesAndCaptionFollowTheAnnouncements) {
  open(nullptr);
  // The label of the first tab, which is present in every state, even when the element offers no
  // page.
  const std::string spacer(30, ' ');
  const std::vector<std::string> layerTabs{spacer, "Admin Data", "Company", "SDG"};
  ODBObject* none = nullptr;
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> tabs;
    std::string selected;
    int frame;
    std::string caption;
  };
  // The remembered tab is the thread through the table: SDG is chosen in step two, moves from
  // index 3 to 2 for the service, vanishes for the SDG and for null, and is selected again when
  // the layer returns. Remembering an index would pick the wrong tab.
  const std::vector<Step> steps = {
      {"announce the layer", [&] { manager.setDescriptionObject(variant.object()); }, layerTabs, "Admin Data",
       IDC_ATOM_ADMIN_FRAME, captionOf(variant.object())},
      {"the user selects SDG", [&] { selectTab("SDG"); }, layerTabs, "SDG", IDC_ATOM_SDG_FRAME, captionOf(variant.object())},
      {"a service offers SDGs too: SDG stays", [&] { manager.setDescriptionObject(service.object()); },
       {spacer, "Admin Data", "SDG"}, "SDG", IDC_ATOM_SDG_FRAME, captionOf(service.object())},
      {"an SDG offers no tab", [&] { manager.setDescriptionObject(sdg.object()); }, {spacer}, spacer, 0,
       captionOf(sdg.object())},
      {"null", [&] { manager.setDescriptionObject(none); }, {spacer}, spacer, 0, "Element properties"},
      {"the layer again: SDG remembered", [&] { manager.setDescriptionObject(variant.object()); }, layerTabs, "SDG",
       IDC_ATOM_SDG_FRAME, captionOf(variant.object())},
      {"the same object twice changes nothing",
       [&] {
         // Replaces SDG as the remembered tab, so a refresh that restored an older choice would
         // show up in the result.
         selectTab("Company");
         // A marker: a refresh would overwrite it with the element's caption, so finding "kept"
         // afterwards proves that the repeated announcement was ignored.
         window->SetWindowText(u"kept");
         manager.setDescriptionObject(variant.object());
       },
       layerTabs, "Company", IDC_ATOM_COMPANY_FRAME, "kept"},
      {"null twice refreshes twice",
       [&] {
         manager.setDescriptionObject(none);
         // The opposite marker: null is not treated as a repetition, so the second announcement
         // must replace this text with the plain caption.
         window->SetWindowText(u"changed");
         manager.setDescriptionObject(none);
       },
       {spacer}, spacer, 0, "Element properties"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(tabs(), s.tabs);
    EXPECT_EQ(selectedTab(), s.selected);
    EXPECT_EQ(visibleFrame(), s.frame);
    // The "no properties" control and the frames exclude each other: it is visible exactly when no
    // frame is expected.
    EXPECT_EQ(window->GetDlgItem(IDC_ATOM_NO_PROPERTIES)->IsWindowVisible(), s.frame == 0);
    EXPECT_EQ(caption(), s.caption);
  }
  // the SDG page was made once and is rebound
  manager.setDescriptionObject(variant.object());
  // The pointer is kept to compare identity after the next announcement; equal pointers mean the
  // page was given a new element and not built again.
  CSDGDialog* page = window->sdgPage();
  ASSERT_NE(page, nullptr);
  manager.setDescriptionObject(service.object());
  EXPECT_EQ(window->sdgPage(), page);
  // Enter and Escape leave the window as it is
  window->SendMessage(WM_COMMAND, IDOK);
  // The default handler of CDialog ends in EndDialog, which hides a modeless window without
  // destroying it. That is why visibility is checked below as well as the pointer.
  window->SendMessage(WM_COMMAND, IDCANCEL);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsWindowVisible());
}

// Sends toolbar commands as WM_COMMAND and looks at images, pin state, broadcasts and help, then
// repeats New and Delete after the detach.
TEST_F(Window, ToolbarPinHelpNewAndDelete) {
  open(variant.object());
  EXPECT_EQ(window->toolbar().GetCount(), 4);
  EXPECT_EQ(window->toolbar().GetItemID(0), static_cast<UINT>(IDC_ATOM_PIN));
  // made on WM_CREATE, before the template's controls, and drawn over the spacer tab
  const QObjectList kids = window->GetQWidget()->children();
  // Qt paints later siblings over earlier ones, so a higher index among the children means the
  // toolbar lies above the tab strip.
  EXPECT_GT(kids.indexOf(window->toolbar().GetQWidget()), kids.indexOf(window->tabStrip().GetQWidget()));
  // The pin button has two images, 0 when unpinned and 1 when pinned. The others are therefore
  // shifted by one: button 1 shows image 2, button 3 shows image 4.
  EXPECT_EQ(window->buttonImage(0), 0);
  EXPECT_EQ(window->buttonImage(1), 2);
  EXPECT_EQ(window->buttonImage(2), 3);
  EXPECT_EQ(window->buttonImage(3), 4);
  EXPECT_EQ(u8(CAtomDocuDlg::toolTipText(IDC_ATOM_PIN)), "Pin the dialog");
  EXPECT_EQ(u8(CAtomDocuDlg::toolTipText(IDC_ATOM_DELETE)), "Delete");
  window->SendMessage(WM_COMMAND, IDC_ATOM_PIN);
  EXPECT_TRUE(window->m_pinned);
  EXPECT_EQ(window->buttonImage(0), 1);
  window->SendMessage(WM_COMMAND, IDC_ATOM_PIN);
  EXPECT_FALSE(window->m_pinned);
  EXPECT_EQ(window->buttonImage(0), 0);
  // New and Delete only broadcast
  CommandSpy spy;
  // The spy listens on the same manager as the window and stays attached through the detach below,
  // so counts that stop rising there mean the window no longer sends.
  spy.setDbManager(&manager);
  window->SendMessage(WM_COMMAND, IDC_ATOM_NEW);
  window->SendMessage(WM_COMMAND, IDC_ATOM_DELETE);
  EXPECT_EQ(spy.news, 1);
  EXPECT_EQ(spy.deletes, 1);
  // help through the hub
  CString shown;
  // The hook is shared by the whole program and captures a local by reference, so it is reset
  // right after use; left in place it would refer to a string that no longer exists.
  dbHubServices().showHelpTopic = [&](const CString& t) { shown = t; };
  window->SendMessage(WM_COMMAND, IDC_ATOM_HELP);
  EXPECT_EQ(u8(shown), "Kelmot.chm::/Html/25858435B89FE1448E33CA26CB84CC27.html");
  dbHubServices().showHelpTopic = nullptr;
  // after a detach the pages go, the tabs stay, New and Delete reach nobody
  ASSERT_NE(window->sdgPage(), nullptr);
  const auto before = tabs();
  window->detachDbManager();
  EXPECT_EQ(window->sdgPage(), nullptr);
  EXPECT_EQ(window->getDbManager(), nullptr);
  EXPECT_EQ(tabs(), before);
  // The detach drops the pages but not the element, which is why the tabs can stay as they were.
  EXPECT_EQ(window->currentElement(), variant.object());
  window->SendMessage(WM_COMMAND, IDC_ATOM_NEW);
  window->SendMessage(WM_COMMAND, IDC_ATOM_DELETE);
  EXPECT_EQ(spy.news, 1);
  EXPECT_EQ(spy.deletes, 1);
  // An announcement of a different element, so the unchanged result below shows that the window no
  // longer listens to the manager.
  manager.setDescriptionObject(service.object());
  EXPECT_EQ(window->currentElement(), variant.object());
  spy.destroyView();
}

// Three activations in turn: by a window it owns, by the owner while pinned, and by the owner
// while unpinned. Only the last may close it.
TEST_F(Window, DeactivationClosesAnUnpinnedWindowOnly) {
  open(variant.object());
  // a window it owns keeps it open
  CDialog owned;
  ASSERT_TRUE(owned.Create(IDD_OWNED, window));
  kelmot::test::showActive(&owned);
  // Lets waiting messages run before the check, so that a close which was merely posted on
  // deactivation would also be noticed.
  kelmot::test::pump();
  ASSERT_NE(window, nullptr);
  owned.DestroyWindow();
  // pinned: the main frame's activation leaves it open
  kelmot::test::showActive(window);
  window->setPinned(true);
  kelmot::test::showActive(&owner);
  kelmot::test::pump();
  ASSERT_NE(window, nullptr);
  // unpinned: it closes and saves its rectangle
  window->setPinned(false);
  kelmot::test::showActive(window);
  CRect shown;
  // Measured while the window still exists, since closing it sets the pointer to null.
  window->GetWindowRect(&shown);
  kelmot::test::showActive(&owner);
  kelmot::test::pump();
  // Becomes null through closeRequested and close(), so this also shows that the window asked its
  // owner to close it.
  EXPECT_EQ(window, nullptr);
  const CRect saved = getDialogPosRect(u"AtomDocu");
  EXPECT_EQ(saved, shown);
  // a new window comes at the saved rectangle
  open(variant.object());
  CRect again;
  window->GetWindowRect(&again);
  // The corner must match exactly, while width and height are given a tolerance of 4 below.
  EXPECT_EQ(again.TopLeft(), saved.TopLeft()) << again.left << "," << again.top << " vs " << saved.left << "," << saved.top;
  // the window layer adds the sizing border to a moved top-level window once more
  EXPECT_NEAR(again.Width(), saved.Width(), 4);
  EXPECT_NEAR(again.Height(), saved.Height(), 4);
}

// Each direction is raised to its minimum, 400 wide and 300 high, independently of the other:
// 350x500 becomes 400x500, 500x250 becomes 500x300, and 640x480 stays as it is.
TEST_F(Window, MinimumSizeAtTheSameCorner) {
  open(variant.object());
  struct Case {
    int cx, cy, wantX, wantY;
  } cases[] = {{350, 500, 400, 500}, {500, 250, 500, 300}, {300, 200, 400, 300}, {640, 480, 640, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy);
    window->MoveWindow(30, 40, c.cx, c.cy);
    CRect r;
    window->GetWindowRect(&r);
    // The corner is checked along with the size, because a correction must grow the window to the
    // right and downwards and not move it.
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.Width(), c.wantX);
    EXPECT_EQ(r.Height(), c.wantY);
    // the tab strip spans the client area; the frames stand below it, 20 above the bottom
    CRect client, strip, frame;
    window->GetClientRect(&client);
    window->tabStrip().GetWindowRect(&strip);
    // Window rectangles are in screen coordinates; both are converted so that they can be compared
    // with the client area, which starts at 0,0.
    window->ScreenToClient(&strip);
    window->GetDlgItem(IDC_ATOM_SDG_FRAME)->GetWindowRect(&frame);
    window->ScreenToClient(&frame);
    EXPECT_EQ(strip.left, 0);
    EXPECT_EQ(strip.right, client.right);
    EXPECT_EQ(frame.top, strip.bottom);
    // With a client area 440 high, for example, the frame has to end at 420.
    EXPECT_EQ(frame.bottom, client.bottom - 20);
  }
}

// Builds a chain of three layers in which EV inherits from BV and BV from PR, then places services
// so that each relation to EV occurs. The numbers in the case names are the states.
TEST_F(Window, ReadOnlyByDatabaseAndLayerState) {
  // PR <- BV <- EV: states of services relative to the current layer EV
  OmxProtocolPtr protocol = container->appendProtocols();
  protocol->setShortName(u"PR");
  protocol->setOdxId(u"PR.id");
  variant->setOdxId(u"BV.id");
  variant->appendParentRefs()->setTargetTarget(protocol.get());
  OmxEcuVariantPtr ev = container->appendEcuVariants();
  ev->setShortName(u"EV");
  ev->setOdxId(u"EV.id");
  // Kept in a variable because the exclusion of "Hidden" is added to this same reference further
  // down.
  auto parent = ev->appendParentRefs();
  parent->setTargetTarget(variant.get());
  // Makes a service with the given short name in any layer. Names matter here because overriding
  // and exclusion are both expressed through them.
  auto svc = [](ODBObject* layer, const char16_t* name) {
    OmxDiagServicePtr s(OmxDiagLayerPtr(ODBObjectPtr(layer))->appendDiagComms(eOmxClass_DiagService).object());
    s->setShortName(name);
    return s;
  };
  // "SVC" repeats the name of the fixture's service in BV: the copy in EV overrides it and is
  // editable, while the one in BV is no longer visible from EV. "Foreign" sits in a base variant
  // that EV has no reference to.
  OmxDiagServicePtr evOwn = svc(ev.get(), u"EvOnly"), common = svc(ev.get(), u"SVC"), prOnly = svc(protocol.get(), u"PrOnly"),
                    hidden = svc(variant.get(), u"Hidden"), other = svc(container->appendBaseVariants().get(), u"Foreign");
  // EV excludes the service by short name on its reference to BV, which turns "Hidden" from an
  // inherited service into an eliminated one.
  parent->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(u"Hidden");
  commit();
  // The states are relative to this layer, so it is set before the first element is announced.
  manager.setCurrentDiagLayer(OmxDiagLayerPtr(ODBObjectPtr(ev.object())));
  open(nullptr);
  // The second entry starts with null and gets its element after the table, so its position must
  // stay at index 1. Null as an element is not read-only.
  struct Case {
    const char* what;
    ODBObject* element;
    bool readOnly;
  } cases[] = {{"own (1)", evOwn.object(), false},       {"inherited (2)", nullptr, true},
               {"overriding (3)", common.object(), false}, {"inherited indirect (4)", prOnly.object(), true},
               {"eliminated (5)", hidden.object(), true},  {"not visible (6)", service.object(), true},
               {"unrelated (6)", other.object(), true},     {"null", nullptr, false}};
  OmxDiagServicePtr inherited = svc(variant.get(), u"BaseOnly");
  cases[1].element = inherited.object();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager.setDescriptionObject(c.element);
    EXPECT_EQ(window->isReadOnly(), c.readOnly);
  }
  // browser mode and edit blocking make everything read-only
  manager.setEditBlocked(true);
  // This service was editable in the first case, and the loop ended on null, so the announcement
  // is a real change and the read-only result comes from the block alone.
  manager.setDescriptionObject(evOwn.object());
  EXPECT_TRUE(window->isReadOnly());
  manager.setEditBlocked(false);
}

// A repeated element is ignored within one window, so that memory must not outlive it: were it
// kept outside, the second window would miss the announcement and stay empty.
TEST_F(Window, TheLastAnnouncementBelongsToTheWindow) {
  open(nullptr);
  manager.setDescriptionObject(variant.object());
  close();
  // a new window shows the element announced before the close again
  open(nullptr);
  manager.setDescriptionObject(variant.object());
  EXPECT_EQ(window->currentElement(), variant.object());
  EXPECT_EQ(caption(), captionOf(variant.object()));
}

// Removes the current element from the database while the window isn't told, and checks that the
// window's own handle keeps the object usable.
TEST_F(Window, TheCurrentElementIsHeldByACountedHandle) {
  OmxSdgPtr spare = variant->appendSdgs();
  commit();
  open(nullptr);
  manager.setDescriptionObject(spare.object());
  // A plain pointer that holds no count; it serves only for comparing addresses.
  ODBObject* raw = spare.object();
  manager.suspendNotifications(false);
  // Falls between the two suspend calls, so it doesn't reach the window, which still has the
  // removed SDG as its element at the end.
  manager.setDescriptionObject(nullptr);
  variant->removeSdgs(spare.object());
  // Gives up the test's own handle; otherwise this one would keep the object alive and the check
  // would prove nothing about the window.
  spare = OmxSdgPtr();
  manager.suspendNotifications(true);
  // still alive for the window: a reload reads it without harm
  ASSERT_EQ(window->currentElement(), raw);
  window->onReload();
  EXPECT_EQ(window->currentElement(), raw);
}

// Counts its deletions.
struct CountedWindow : CAtomDocuDlg {
  // Starts without an element. The counter is held by reference because it is read after the
  // window is gone, so it must outlive the window.
  CountedWindow(DbManager* manager, CWnd* owner, int& deleted) : CAtomDocuDlg(manager, nullptr, owner), m_deleted(deleted) {}
  // The count also works for a deletion through a CAtomDocuDlg pointer, which is how the owner's
  // close deletes it.
  ~CountedWindow() override { ++m_deleted; }
  int& m_deleted;
};

// Each pass uses a fresh owner, window and counter, so a result can be traced to one way of
// ending.
TEST_F(Window, EveryWayOfEndingDeletesTheWindowOnce) {
  enum Way { kUserClose, kOwnerCloses, kWithOwnerAndOwnersClose, kWithOwnerAlone, kCreatorDestroysAndDeletes };
  for (Way way : {kUserClose, kOwnerCloses, kWithOwnerAndOwnersClose, kWithOwnerAlone, kCreatorDestroysAndDeletes}) {
    SCOPED_TRACE(way);
    CDialog mainWindow;
    ASSERT_TRUE(mainWindow.Create(IDD_OWNER, nullptr));
    int deleted = 0, closes = 0;
    CAtomDocuDlg* held = new CountedWindow(&manager, &mainWindow, deleted);
    // as the main frame: forget the window, destroy and delete it; a window no longer held is left alone
    auto ownersClose = [&] {
      ++closes;
      // Clearing the pointer first makes this callback harmless when called again: if destroying
      // the window calls it back, the second run returns at once and the window is deleted a
      // single time.
      CAtomDocuDlg* w = std::exchange(held, nullptr);
      if (!w) return;
      if (w->GetSafeHwnd()) w->DestroyWindow();
      delete w;
    };
    // a creator without an owner's close (a tool, a benchmark) destroys the window and deletes it
    if (way != kWithOwnerAlone && way != kCreatorDestroysAndDeletes) held->closeRequested = ownersClose;
    ASSERT_TRUE(held->createModeless());
    held->ShowWindow(SW_SHOW);
    switch (way) {
      case kUserClose: held->SendMessage(WM_CLOSE); break;
      case kOwnerCloses: ownersClose(); break;
      // Both cases destroy the owner; they differ only in whether a close callback was set above.
      // With one, the callback deletes the window; without one, the window has to delete itself.
      case kWithOwnerAndOwnersClose:
      case kWithOwnerAlone: mainWindow.DestroyWindow(); break;
      case kCreatorDestroysAndDeletes:
        held->DestroyWindow();
        delete std::exchange(held, nullptr);
        break;
    }
    // A 0 would mean the window was leaked, a 2 that two parties deleted it.
    EXPECT_EQ(deleted, 1);
    // When the window deletes itself, nobody clears the pointer. It still holds the old address
    // here, so it is only compared with null and never followed.
    EXPECT_EQ(held == nullptr, way != kWithOwnerAlone);
    // In the two cases that end with the owner, its window is already gone by now.
    if (mainWindow.GetSafeHwnd()) mainWindow.DestroyWindow();
  }
}

// Import progress callback that shows nothing and answers 0 to every call; the imports below
// succeed with that answer.
long quietProgress(const char16_t*, long, long) { return 0; }

// A first window, with no placement saved, shows each grid of the company page with three of its
// columns whole.
TEST_F(Window, AFirstWindowShowsThreeColumnsOfEachGrid) {
  OmxComparamSpecPtr comparams = manager.getDatabaseRoot()->appendComparamSpecs();
  comparams->setShortName(u"SPEC");
  comparams->appendCompanyDatas()->setShortName(u"C");
  commit();
  // No MoveWindow follows, unlike in the tests that take pictures, because the size the window
  // chooses for itself is what is measured.
  open(nullptr);
  manager.setDescriptionObject(comparams.object());
  selectTab("Company");
  kelmot::test::pump();
  ASSERT_NE(window->companyPage(), nullptr);
  for (CListCtrl* grid : {static_cast<CListCtrl*>(&window->companyPage()->companyList()),
                          static_cast<CListCtrl*>(&window->companyPage()->teamMemberList())}) {
    CRect client;
    grid->GetClientRect(&client);
    int three = 0;
    // Columns of 100, 120 and 80, for example, add up to 300, so the grid's client area must be at
    // least 300 wide to show them whole.
    for (int c = 0; c < 3; ++c) three += grid->GetColumnWidth(c);
    EXPECT_GE(client.Width(), three);
  }
}

// Compares both pages with the imported database and saves a picture of each. Without the test
// data it is skipped and does not fail.
TEST_F(Window, EveryPageOnARealComparamSpec) {
  const std::filesystem::path file = kelmot::test::testdataDir() / "odxtools/data/UDSOnCAN_CPS.odx-c";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "test data absent: " << file;
  ImportSettings settings(quietProgress);
  settings.setImportProperties(false, false, false, true, true, false, false, false);
  ASSERT_TRUE(importODXToDatabase(manager.getDatabase(), {file.u16string()}, nullptr, settings, quietProgress, false));
  commit();
  OmxComparamSpecPtr comparams = manager.getDatabaseRoot()->getComparamSpecs(0);
  ASSERT_TRUE(comparams);
  open(nullptr);
  window->MoveWindow(20, 20, 900, 520);
  manager.setDescriptionObject(comparams.object());
  ASSERT_NE(window->adminPage(), nullptr);
  ASSERT_NE(window->companyPage(), nullptr);
  OmxAdminDataPtr admin = comparams->getAdminData();
  ASSERT_TRUE(admin);
  // The expected number is read from the database and not written down, so the check holds for
  // whatever the file contains.
  EXPECT_EQ(window->adminPage()->revisionList().GetItemCount(), static_cast<int>(admin->getDocRevisionsCount()));
  EXPECT_EQ(window->companyPage()->companyList().GetItemCount(), static_cast<int>(comparams->getCompanyDatasCount()));
  // Guards the comparisons above, which would also succeed if nothing had been imported and both
  // sides were 0.
  EXPECT_GT(window->companyPage()->teamMemberList().GetItemCount() + window->companyPage()->companyList().GetItemCount(), 1);
  for (const char* tab : {"Admin Data", "Company"}) {
    selectTab(tab);
    kelmot::test::pump();
    kelmot::test::captureWindow(window, std::string("element_properties_") + (tab[0] == 'A' ? "admin" : "company") + ".png");
  }
}

TEST_F(Window, TheSdgPageOnRealSdgsWithAnOwnCaptionAndACaptionReference) {
  const std::filesystem::path file = kelmot::test::testdataDir() / "odxtools/from-tests/multiple_ecu_jobs.odx-m";
  // An empty directory is tested first, because the relative path left over could otherwise be
  // looked up in the current directory.
  if (kelmot::test::testdataDir().empty() || !std::filesystem::exists(file)) GTEST_SKIP() << "test data absent: " << file;
  ImportSettings settings(quietProgress);
  settings.setImportProperties(false, false, false, true, true, false, false, false);
  ASSERT_TRUE(importODXToDatabase(manager.getDatabase(), {file.u16string()}, nullptr, settings, quietProgress, false));
  commit();
  OmxMultipleEcuJobPtr job = manager.getDatabaseRoot()->getMultipleEcuJobSpecs(0)->getMultipleEcuJobs(0);
  ASSERT_TRUE(job);
  open(nullptr);
  window->MoveWindow(20, 20, 700, 420);
  manager.setDescriptionObject(job.object());
  selectTab("SDG");
  EXPECT_EQ(visibleFrame(), IDC_ATOM_SDG_FRAME);
  ASSERT_TRUE(window->sdgPage());
  CSDGTree& tree = window->sdgPage()->tree();
  std::vector<std::string> texts;
  std::vector<HTREEITEM> items;
  // Walks only the direct children of the root, which are the SDGs themselves, and keeps the items
  // for selecting them below.
  for (HTREEITEM c = tree.GetChildItem(tree.rootItem()); c; c = tree.GetNextSiblingItem(c)) {
    texts.push_back(u8(tree.GetItemText(c)));
    items.push_back(c);
  }
  // Both entries read the same although one has its own caption and the other refers to one, so
  // the text alone can't tell them apart; the panel can.
  EXPECT_EQ(texts, (std::vector<std::string>{"foo (SN!)", "foo (SN!)"}));
  ASSERT_EQ(items.size(), 2u);
  // the own caption is editable, the referenced one shown read-only; showing writes nothing
  for (size_t i = 0; i < items.size(); ++i) {
    tree.SelectItem(items[i]);
    // Fetched again after every selection, since the panel depends on the selected item. The cast
    // also checks that it is the kind meant for an SDG.
    auto* content = dynamic_cast<CSdgContentDialog*>(window->sdgPage()->contentPanel());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->createdWithReference(), i == 1);
    EXPECT_EQ(content->captionReadOnly(), i == 1);
  }
  // The import was committed before, so any pending change at this point would come from showing
  // the pages.
  EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
  kelmot::test::pump();
  kelmot::test::captureWindow(window, "element_properties_sdg.png");
}

}  // namespace
}  // namespace admintest

namespace admintest {
namespace {

// New on the "Admin Data" tab of a service without admin data, as the user presses it on the
// toolbar: the ADMIN-DATA is made as one undo step and its page shows at once, filling the tab's
// frame; undo hides the page again, redo brings it back. A read-only element gets nothing.
TEST_F(Window, NewOnTheAdminDataTabMakesTheAdminDataAndShowsItsPage) {
  open(service.object());
  window->MoveWindow(20, 20, 640, 480);
  kelmot::test::pump();
  // New acts on the selected tab, so the rest of the test depends on this starting point.
  ASSERT_EQ(selectedTab(), "Admin Data");
  // the unlabelled spacer tab lies under the toolbar whole: it is never clicked by mistake
  CRect spacer, strip, bar;
  ASSERT_TRUE(window->tabStrip().GetItemRect(0, &spacer));
  window->tabStrip().GetWindowRect(&strip);
  // The item rectangle is relative to the strip. Adding the strip's screen position makes it
  // comparable with the toolbar: 5 in a strip at 100 becomes 105.
  spacer.OffsetRect(strip.left, strip.top);
  window->toolbar().GetWindowRect(&bar);
  EXPECT_TRUE(bar.left <= spacer.left && bar.right >= spacer.right && bar.bottom >= spacer.bottom)
      << spacer.left << "-" << spacer.right << " under " << bar.left << "-" << bar.right;
  EXPECT_FALSE(service->getAdminData());
  // A baseline, because the fixture's own commits may already have left steps; the checks look
  // only at the difference.
  const uint32_t steps = undoSteps();
  QAction* newButton = window->toolbar().GetButtonAction(2);
  ASSERT_NE(newButton, nullptr);
  newButton->trigger();
  kelmot::test::pump();
  ASSERT_TRUE(service->getAdminData());
  EXPECT_EQ(undoSteps(), steps + 1);
  auto pageShown = [&] {
    // Holds when the page exists, is visible, shows the service's present admin data and fills the
    // frame to within 4 in each direction. The data is read anew on each call, so it can be used
    // again after redo.
    CAdminDataDialog* page = window->adminPage();
    if (!page || !page->IsWindowVisible() || page->adminData().object() != service->getAdminData().object())
      return false;
    CRect pageRect, frameRect;
    page->GetWindowRect(&pageRect);
    window->GetDlgItem(IDC_ATOM_ADMIN_FRAME)->GetWindowRect(&frameRect);
    return pageRect.Width() >= frameRect.Width() - 4 && pageRect.Height() >= frameRect.Height() - 4 &&
           page->revisionList().IsWindowVisible();
  };
  EXPECT_TRUE(pageShown());
  EXPECT_EQ(visibleFrame(), IDC_ATOM_ADMIN_FRAME);
  EXPECT_FALSE(kelmot::test::captureWindow(window, "element_properties_new_admin_data.png").empty());
  // New again changes nothing: the admin data is there
  newButton->trigger();
  // The second press must not leave even an empty undo step behind.
  EXPECT_EQ(undoSteps(), steps + 1);
  // undo and redo as the document's commands do
  manager.getDatabase()->undo();
  // Undo changes the database; this call tells the attached views, so the page is checked only
  // after it.
  manager.notifyReload();
  EXPECT_FALSE(service->getAdminData());
  // The page object is still there after undo and merely hidden, in contrast to a detach, which
  // drops it.
  EXPECT_FALSE(window->adminPage()->IsWindowVisible());
  manager.getDatabase()->redo();
  manager.notifyReload();
  EXPECT_TRUE(pageShown());
  // Needed before the next open(), which overwrites the pointer without closing the window it
  // refers to.
  close();
  // An inherited element is read-only here: New makes nothing.
  OmxEcuVariantPtr ev = container->appendEcuVariants();
  ev->setShortName(u"EV");
  variant->setOdxId(u"BV.id");
  ev->appendParentRefs()->setTargetTarget(variant.get());
  OmxDiagServicePtr other(variant->appendDiagComms(eOmxClass_DiagService).object());
  other->setShortName(u"OTHER");
  commit();
  // Seen from EV, the new service belongs to the parent variant and is inherited, which makes it
  // read-only.
  manager.setCurrentDiagLayer(OmxDiagLayerPtr(ODBObjectPtr(ev.object())));
  open(other.object());
  ASSERT_TRUE(window->isReadOnly());
  // Taken after the commit above, so that the new layer and service are not counted as steps made
  // by the button.
  const uint32_t before = undoSteps();
  window->toolbar().GetButtonAction(2)->trigger();
  EXPECT_FALSE(other->getAdminData());
  EXPECT_EQ(undoSteps(), before);
}

}  // namespace
}  // namespace admintest
