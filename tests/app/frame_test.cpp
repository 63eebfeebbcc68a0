// The main frame's closing steps and its saved toolbar layout.
#include "tests/app/shell_fixture.h"

#include <QDockWidget>
#include <functional>
#include <QMainWindow>
#include <QSplitter>
#include <QStyle>
#include <QTest>

#include "app/DynamicMultiDocTemplate.h"
#include "appconfig/profilenames.h"
#include "app/resources/resource.h"
#include "hub/OutputView.h"
#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "expertview/ExpertViewFrame.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "navigators/EmptyDialog.h"
#include "navigators/ItemTree.h"
#include "panels/ElementPage.h"
#include "navigators/LocationTree.h"

namespace shelltest {

// Documents that answer the frame's close question as told.
inline std::vector<std::string> g_closeLog;
// The framework's closing code asks each document through SaveModified(). The answer here hangs on
// the title alone, so a test can change a document's mind by retitling it, and an unmodified
// document can refuse too.
class CRefusingDoc : public CDocument {
  DECLARE_DYNCREATE(CRefusingDoc)
 public:
  BOOL SaveModified() override {
    // The title is logged before the answer is given, so a document that refuses is in the log as
    // well, as its last entry when the asking stops there.
    g_closeLog.push_back(GetTitle().ToUtf8());
    return GetTitle() != u"refuses";
  }
};
IMPLEMENT_DYNCREATE(CRefusingDoc, CDocument)
class CPlainView : public CView {
  // Document templates create their documents and views from a CRuntimeClass, so both classes need
  // the DYNCREATE macros; without them RUNTIME_CLASS gives the template nothing it could
  // instantiate.
  DECLARE_DYNCREATE(CPlainView)
};
IMPLEMENT_DYNCREATE(CPlainView, CView)

namespace {

using namespace kelmot::res;

// Documents are asked in the order they were opened, and one that agrees is closed before the next
// is asked. With "first", "refuses" and "third", the first goes, the second stops the round and
// the third is never asked.
TEST_F(Shell, ClosingStopsAtTheFirstDocumentThatRefuses) {
  ASSERT_TRUE(start());
  auto* t = new CMultiDocTemplate(IDR_EXPERTVIEW, RUNTIME_CLASS(CRefusingDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPlainView));
  app_->AddDocTemplate(t);
  for (const char16_t* name : {u"first", u"refuses", u"third"}) {
    // A null path makes a new, empty document. The title is set only afterwards, because the
    // template gives a new document a title of its own.
    CDocument* d = t->OpenDocumentFile(nullptr);
    ASSERT_NE(d, nullptr);
    d->SetTitle(name);
  }
  // The log is a global shared by the tests and compared as a whole below, so entries from earlier
  // tests or from opening have to go first.
  g_closeLog.clear();
  frame()->SendMessage(WM_CLOSE);
  kelmot::test::pump();
  EXPECT_EQ(g_closeLog, (std::vector<std::string>{"first", "refuses"}));
  // Three were opened and "first" has already closed, which leaves the refusing document and the
  // one that was not asked.
  EXPECT_EQ(app_->GetOpenDocumentCount(), 2);
  ASSERT_NE(frame(), nullptr);
  EXPECT_TRUE(frame()->GetSafeHwnd() != nullptr);
  // The timer stays off after a refused close.
  EXPECT_FALSE(frame()->hasAutosaveTimer());
}

// The refusing document is opened first here, so the log ends after one entry and both documents
// stay. The second half retitles them and repeats the query on the same frame, which shows that a
// refusal leaves the frame able to end the session later.
TEST_F(Shell, ASessionEndThatADocumentRefusesIsRefusedAndLeavesTheFrameOpen) {
  ASSERT_TRUE(start());
  auto* t = new CMultiDocTemplate(IDR_EXPERTVIEW, RUNTIME_CLASS(CRefusingDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPlainView));
  app_->AddDocTemplate(t);
  for (const char16_t* name : {u"refuses", u"second"}) {
    CDocument* d = t->OpenDocumentFile(nullptr);
    ASSERT_NE(d, nullptr);
    d->SetTitle(name);
  }
  g_closeLog.clear();
  EXPECT_EQ(frame()->SendMessage(WM_QUERYENDSESSION), FALSE);
  kelmot::test::pump();
  EXPECT_EQ(g_closeLog, (std::vector<std::string>{"refuses"}));
  EXPECT_EQ(app_->GetOpenDocumentCount(), 2);
  ASSERT_NE(frame(), nullptr);
  EXPECT_TRUE(frame()->GetSafeHwnd() != nullptr);

  // Once nothing refuses, the session may end and the frame closes.
  for (POSITION pos = t->GetFirstDocPosition(); pos;) t->GetNextDoc(pos)->SetTitle(u"agrees");
  // The message is answered TRUE before the documents are counted; the pump in between lets the
  // closing finish, so the count is 0 only after it.
  EXPECT_EQ(frame()->SendMessage(WM_QUERYENDSESSION), TRUE);
  kelmot::test::pump();
  EXPECT_EQ(app_->GetOpenDocumentCount(), 0);
}

// The wizard bar is hidden while the start page is away, then the start page returns and the frame
// closes with it up. What is saved must be the visibility chosen for the bars without the start
// page: wizard hidden, standard shown.
TEST_F(Shell, ClosingOnTheStartPageSavesTheRememberedVisibility) {
  ASSERT_TRUE(start());
  frame()->hideStartPage();
  // The last argument turns off delayed showing, so the bar is already hidden when the start page
  // comes back on the next line.
  frame()->ShowControlBar(frame()->getToolbar(IDR_TB_WIZARD), FALSE, FALSE);
  frame()->showStartPage();
  frame()->SendMessage(WM_CLOSE);
  kelmot::test::pump();
  CDockState state;
  state.LoadState(kelmot::names::BarsToolbarsToolbar);
  // The expectations inside the loop run only for bars that are found. The count makes the test
  // fail if either bar is missing from the saved state, or is listed twice.
  int seen = 0;
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    if (info->m_nBarID == IDR_TB_WIZARD) {
      EXPECT_FALSE(info->m_bVisible);
      ++seen;
    }
    if (info->m_nBarID == IDR_TB_STANDARD) {
      EXPECT_TRUE(info->m_bVisible);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 2);
  // The next start shows the bars as they were once a document opens.
  stop();
  // A second start reads the layout back from the profile, so this checks the loading as well as
  // the saving done above.
  ASSERT_TRUE(start());
  EXPECT_EQ(frame()->barVisibility().at(IDR_TB_WIZARD), 0);
  EXPECT_EQ(frame()->barVisibility().at(IDR_TB_STANDARD), 1);
}

// The saved layout holds one usable change, the standard bar at the bottom, and one record that
// matches no bar. Finding every toolbar at the top afterwards shows that the layout is dropped as
// a whole and not applied for the bars that are known.
TEST_F(Shell, ASavedLayoutNamingAnUnknownBarKeepsTheDefaultDocking) {
  ASSERT_TRUE(start());
  {
    CDockState state;
    frame()->GetDockState(state);
    // Standard moves to the bottom in the saved layout, next to a bar this frame does not have.
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
      auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
      if (info->m_nBarID == IDR_TB_STANDARD) info->m_nDockBarID = AFX_IDW_DOCKBAR_BOTTOM;
    }
    // The record is allocated with new because CDockState deletes the records in its array when it
    // is destroyed; one on the stack would break that.
    auto* unknown = new CControlBarInfo;
    unknown->m_nBarID = 399;
    state.m_arrBarInfo.Add(unknown);
    state.SaveState(kelmot::names::BarsToolbarsToolbar);
  }
  stop();
  ASSERT_TRUE(start());
  frame()->hideStartPage();
  kelmot::test::pump();
  // The loop relies on the toolbar ids running without gaps from the first to the last, with a bar
  // behind each id.
  for (UINT id = kFirstToolbar; id <= kLastToolbar; ++id) EXPECT_EQ(frame()->getToolbar(id)->GetDockBarID(), AFX_IDW_DOCKBAR_TOP) << id;
  CRect a, b;
  frame()->getToolbar(IDR_TB_STANDARD)->GetWindowRect(&a);
  frame()->getToolbar(IDR_TB_EDIT)->GetWindowRect(&b);
  // Being docked at the top says nothing about the order within the row, so the standard bar must
  // also start left of the edit bar.
  EXPECT_LT(a.left, b.left);
}

// The output area floated and closed by its own button: Show output area brings it back docked
// at the bottom, now and after a restart.
TEST_F(Shell, ShowOutputAreaBringsAClosedFloatingOutputAreaBackDocked) {
  ASSERT_TRUE(start());
  frame()->hideStartPage();
  // Qt reports a child widget as visible only when its window is shown, so the checks in docked()
  // need the frame on screen.
  frame()->ShowWindow(SW_SHOW);
  kelmot::test::pump();
  COutputViewBar* bar = &frame()->outputBar();
  auto* dock = qobject_cast<QDockWidget*>(bar->GetQWidget());
  ASSERT_NE(dock, nullptr);
  // Both pointers are captured by reference. After the restart they are set to the new frame's bar
  // and dock, and the same lambda then checks those.
  auto docked = [&](const char* when) {
    EXPECT_TRUE(bar->IsVisible()) << when;
    EXPECT_TRUE(dock->isVisible()) << when;
    EXPECT_FALSE(bar->IsFloating()) << when;
    EXPECT_EQ(bar->GetDockBarID(), AFX_IDW_DOCKBAR_BOTTOM) << when;
    // A dock can count as visible and still be squeezed to almost nothing; the minimum height
    // catches that.
    EXPECT_GT(dock->height(), 40) << when;
  };
  docked("at the start");
  frame()->FloatControlBar(bar, CPoint(200, 200));
  kelmot::test::pump();
  ASSERT_TRUE(bar->IsFloating());
  // Closing the dock widget directly hides the bar without going through the frame's
  // ShowControlBar(), as its own button does.
  dock->close();
  kelmot::test::pump();
  ASSERT_FALSE(bar->IsVisible());
  frame()->SendMessage(WM_COMMAND, ID_VIEW_OUTPUT, 0);
  kelmot::test::pump();
  docked("after Show output area");
  // Floated and closed again when the program ends: it comes back docked.
  frame()->FloatControlBar(bar, CPoint(200, 200));
  kelmot::test::pump();
  dock->close();
  kelmot::test::pump();
  frame()->SendMessage(WM_CLOSE);
  kelmot::test::pump();
  stop();
  ASSERT_TRUE(start());
  frame()->hideStartPage();
  frame()->ShowWindow(SW_SHOW);
  kelmot::test::pump();
  // The bar and the dock belonged to the frame that stop() ended, so both have to be fetched again
  // before docked() is called.
  bar = &frame()->outputBar();
  dock = qobject_cast<QDockWidget*>(bar->GetQWidget());
  // The bar may come up by itself or only after the command. Either is accepted; what counts is
  // that it ends up docked.
  if (!bar->IsVisible()) frame()->SendMessage(WM_COMMAND, ID_VIEW_OUTPUT, 0);
  kelmot::test::pump();
  docked("after a restart");
}

// An export refused for the findings of the check shows where they are: the output area, docked,
// with its consistency tab in front.
TEST_F(ShellWithDocument, ARefusedExportShowsTheConsistencyFindings) {
  openDocument();
  frame()->ShowWindow(SW_SHOW);
  manager->getDatabaseRoot()->setConsistencyState(3);
  COutputViewBar& bar = frame()->outputBar();
  COutputView* out = bar.getView();
  ASSERT_NE(out, nullptr);
  // Starting on another tab makes the final check meaningful, since the consistency tab can then
  // be in front only because the export switched to it.
  out->selectChannel(kOutputInfo);
  frame()->FloatControlBar(&bar, CPoint(200, 200));
  // The bar is both floating and hidden before the export, so the refusal has to undo each of the
  // two.
  frame()->ShowControlBar(&bar, FALSE, FALSE);
  kelmot::test::pump();
  {
    // The script must be in place before the command is sent, because the message box opens inside
    // SendMessage(). Nothing remaining afterwards proves that the message did appear.
    kelmot::test::PromptScript script;
    script.messageBox(u"The database is not consistent! Export is not possible!");
    frame()->MDIGetActive()->SendMessage(WM_COMMAND, ID_DOC_EXPORT_AS_ODX, 0);
    EXPECT_EQ(script.remaining(), 0u);
  }
  kelmot::test::pump();
  EXPECT_TRUE(bar.IsVisible());
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(out->getCurrentChannel(), kOutputConsistency);
}

// The output area dragged taller keeps that height, and has it again after a restart.
TEST_F(ShellWithDocument, TheOutputAreaDraggedTallerKeepsItsHeight) {
  openDocument();
  frame()->ShowWindow(SW_SHOW);
  kelmot::test::pump();
  // The dock is looked up at each call because the restart replaces the frame. A failed cast gives
  // 0, which fails the comparisons instead of crashing.
  auto height = [&] {
    auto* dock = qobject_cast<QDockWidget*>(frame()->outputBar().GetQWidget());
    return dock ? dock->height() : 0;
  };
  auto* mw = qobject_cast<QMainWindow*>(frame()->GetQWidget());
  auto* dock = qobject_cast<QDockWidget*>(frame()->outputBar().GetQWidget());
  ASSERT_TRUE(mw && dock);
  const int before = height();
  // The separator above the output area dragged 250 pixels up.
  const QPoint grip(mw->width() / 2, dock->geometry().top() - 2);
  // The separator belongs to the main window and not to the dock, so the mouse events go to the
  // main window, at a point 2 pixels above the dock's top edge.
  QTest::mousePress(mw, Qt::LeftButton, Qt::NoModifier, grip);
  // Ten steps of 25 pixels make up the 250, and pumping after each lets the layout follow the
  // mouse.
  for (int dy = 25; dy <= 250; dy += 25) {
    QTest::mouseMove(mw, grip - QPoint(0, dy));
    kelmot::test::pump();
  }
  QTest::mouseRelease(mw, Qt::LeftButton, Qt::NoModifier, grip - QPoint(0, 250));
  kelmot::test::pump();
  const int dragged = height();
  // The demand stays 50 below the distance dragged, to leave the layout some room: a dock 120 high
  // before must be at least 320 now.
  EXPECT_GE(dragged, before + 200);
  // Another window's layout pass keeps it.
  frame()->GetQWidget()->resize(1100, 780);
  kelmot::test::pump();
  EXPECT_GE(height(), dragged - 20);
  {
    // Closing with a document open asks questions; both are answered No, and the script's scope
    // includes the pump so that it is still there if one comes late.
    kelmot::test::PromptScript script;
    script.messageBox(u"before saving?", IDNO);
    script.messageBox(u"Save changes", IDNO);
    frame()->SendMessage(WM_CLOSE);
    kelmot::test::pump();
  }
  stop();
  ASSERT_TRUE(start());
  ASSERT_NE(app_->OpenDocumentFile(cs(path("db/a.qyd")), false), nullptr);
  frame()->ShowWindow(SW_SHOW);
  kelmot::test::pump();
  EXPECT_GE(height(), dragged - 20);
  // Floated, closed and shown again, it docks at the height it had there.
  COutputViewBar& bar = frame()->outputBar();
  frame()->FloatControlBar(&bar, CPoint(200, 200));
  kelmot::test::pump();
  qobject_cast<QDockWidget*>(bar.GetQWidget())->close();
  kelmot::test::pump();
  frame()->SendMessage(WM_COMMAND, ID_VIEW_OUTPUT, 0);
  kelmot::test::pump();
  EXPECT_GE(height(), dragged - 20);
}
// The caption names the open database, whichever road opened it.
TEST_F(Shell, TheCaptionNamesTheDatabaseOpenedFromTheCommandLineOrTheApplication) {
  makeDatabase(path("db/named.qyd"));
  const CString file = cs(path("db/named.qyd"));
  // An ASSERT inside one of these lambdas returns from the lambda only, so the checks in the loop
  // below still run after it.
  struct Road {
    const char* name;
    std::function<void()> open;
  } roads[] = {
      {"the command line", [&] { ASSERT_TRUE(start({file.GetString()})); }},
      {"the application's open", [&] {
         ASSERT_TRUE(start());
         ASSERT_NE(app_->OpenDocumentFile(file, false), nullptr);
       }},
  };
  for (const Road& r : roads) {
    // Each road a first start: no placement of the road before.
    QDir(path("registry")).removeRecursively();
    // Removing the directory alone would leave settings already read in memory, so the store is
    // reloaded as well.
    kelmot::registry::reloadStore();
    r.open();
    frame()->ShowWindow(SW_SHOW);
    kelmot::test::pump();
    // Once, after the title; inside brackets once the author maximises the child.
    for (const bool maximized : {false, true}) {
      CMDIChildWnd* child = frame()->MDIGetActive();
      ASSERT_NE(child, nullptr) << r.name;
      if (maximized) child->MDIMaximize();
      kelmot::test::pump(5);
      // The expected caption depends on the child's real state, so that state is confirmed before
      // the caption is read.
      ASSERT_EQ(child->IsZoomed() != FALSE, maximized) << r.name;
      const QString caption = frame()->GetQWidget()->windowTitle();
      const QString named = maximized ? QStringLiteral("named.qyd]") : QStringLiteral("named.qyd");
      EXPECT_TRUE(caption.startsWith(maximized ? QStringLiteral("JQV Kelmot for ODX 2.2.0 - [") : QStringLiteral("JQV Kelmot for ODX 2.2.0 - ")) &&
                  caption.contains(named))
          << r.name << ": " << caption.toStdString();
      // The database name could come from the frame's title and again from the child's; exactly
      // one occurrence rules out both being joined.
      EXPECT_EQ(caption.count(QStringLiteral("named.qyd")), 1) << r.name << ": " << caption.toStdString();
    }
    stop();
  }
}

// One database is open in each template, so a lookup that searched only one of them would miss the
// other. The file names are then varied by case, by a link and by a detour through "..".
TEST_F(Shell, ADatabaseOpenInEitherViewIsFoundByCaseAndByCanonicalPath) {
  ASSERT_TRUE(start());
  auto* expert = new CDynamicMultiDocTemplate(IDR_EXPERTVIEW, RUNTIME_CLASS(CRefusingDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPlainView));
  auto* ecu = new CDynamicMultiDocTemplate(IDR_ECUVIEW, RUNTIME_CLASS(CRefusingDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CPlainView));
  app_->AddDocTemplate(expert);
  app_->AddDocTemplate(ecu);
  app_->m_expertViewTemplate = expert;
  app_->m_ecuViewTemplate = ecu;
  QString a = path("Data/A.qyd"), b = path("Data/b.qyd");
  // The files really exist because a canonical path can be resolved only for a file on disk.
  writeFile(a, "x");
  writeFile(b, "x");
  QFile::link(b, path("link.qyd"));
  // FALSE keeps the path out of the recent file list.
  expert->OpenDocumentFile(nullptr)->SetPathName(CString::FromUtf8(a.toStdString()), FALSE);
  ecu->OpenDocumentFile(nullptr)->SetPathName(CString::FromUtf8(b.toStdString()), FALSE);
  EXPECT_TRUE(app_->isDatabaseOpen(CString::FromUtf8(a.toStdString())));
  // On a file system that heeds case this spelling names no file, so it can match only by
  // comparing the paths without regard to case.
  EXPECT_TRUE(app_->isDatabaseOpen(CString::FromUtf8(path("data/a.QYD").toStdString())));
  EXPECT_TRUE(app_->isDatabaseOpen(CString::FromUtf8(path("link.qyd").toStdString())));
  EXPECT_TRUE(app_->isDatabaseOpen(CString::FromUtf8(path("Data/../Data/b.qyd").toStdString())));
  EXPECT_FALSE(app_->isDatabaseOpen(CString::FromUtf8(path("Data/c.qyd").toStdString())));
  EXPECT_FALSE(app_->isDatabaseOpen(u""));
  // A second open is refused with the message; no document is added.
  kelmot::test::PromptScript script;
  script.messageBox(u"is already open!");
  // The link leads to b.qyd, which is open in the other template, so the refusal covers both the
  // resolved path and the second view.
  EXPECT_EQ(app_->OpenDocumentFile(CString::FromUtf8(path("link.qyd").toStdString()), false), nullptr);
  EXPECT_EQ(app_->GetOpenDocumentCount(), 2);
}

// Back from the ECU-View (F5 twice) the Expert-View shows what it showed: the navigators' width,
// the Data Navigator's open folders, and the element selected (of same-named ones, the same one)
// with its page at the tab the author had chosen.
TEST_F(Shell, BackFromTheEcuViewTheExpertViewShowsWhatItShowed) {
  keepFirstStartSize_ = true;
  const QString file = path("db/back.qyd");
  makeEcuDatabase(file);
  {
    ODB* db = openKelmotDb(MString(cs(file).GetString()).c_str(), false);
    ASSERT_TRUE(db);
    OmxBaseVariantPtr base = OmxKelmotDbPtr(db->getRoot())->getDiagLayerContainers(0)->getBaseVariants(0);
    // Three elements share one name, so a selection restored by name alone could land on the wrong
    // one. The test selects the middle one, at index 1.
    for (int i = 0; i < 3; ++i) {
      OmxDataObjectPropPtr dop = base->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
      dop->setShortName(u"Same");
      dop->getOrCreateCompuMethod()->setCategory(eOmxCompuCategory_Linear);
    }
    db->commit(true);
    ASSERT_TRUE(db->write());
    // The smart pointer refers to an object inside the database, so it is let go before the
    // database is released.
    base = nullptr;
    db->release();
  }
  ASSERT_TRUE(start());
  setShowSwitchDlgAlways(0);
  auto* doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(file), false));
  ASSERT_NE(doc, nullptr);
  kelmot::test::pump();
  // Switching views destroys the Expert-View's frame and builds a new one, so the frame is asked
  // for anew at each use and never kept.
  auto expert = [&] { return dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame()); };
  ASSERT_TRUE(expert());
  DbManager* manager = doc->getDbManager();
  OmxBaseVariantPtr base = manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0);
  ASSERT_TRUE(doc->getLocationTree()->selectByPath(CString(base->getPath()), false));
  kelmot::test::pump();
  // This reference keeps the element alive across both switches, so comparing addresses later
  // really identifies the same object.
  ODBObjectPtr second(base->getDiagDataDictionarySpec()->getDataObjectProps(1).object());
  base = nullptr;
  HTREEITEM item = expert()->itemTree()->itemOfObject(second.get());
  ASSERT_NE(item, nullptr);
  expert()->itemTree()->focusAndSelect(item);
  kelmot::test::pump();
  ASSERT_EQ(ODBObjectPtr(manager->getCurrentElement(), false).get(), second.get());
  auto page = [&]() -> CElementPage* {
    auto* pane = dynamic_cast<CEmptyDialog*>(expert()->propertyPane());
    return pane ? dynamic_cast<CElementPage*>(pane->getCurrentDialog()) : nullptr;
  };
  ASSERT_TRUE(page() && page()->m_tabs.GetSafeHwnd());
  // The author's tab: the page's second.
  {
    CRect tab;
    page()->m_tabs.GetItemRect(1, &tab);
    // A real click is used because setting the selection of a tab control from code sends no
    // notification, and the page would not learn of the change.
    kelmot::test::click(&page()->m_tabs, tab.CenterPoint().x, tab.CenterPoint().y);
    kelmot::test::pump(5);
  }
  ASSERT_EQ(page()->currentTab(), 1);

  // The walk follows visible items from top to bottom and so passes over what lies within a closed
  // folder. The result holds the captions of the open folders in their order on screen.
  auto openFolders = [](CTreeCtrl& tree) {
    std::vector<std::string> captions;
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextVisibleItem(i))
      if (tree.GetItemState(i, TVIS_EXPANDED) & TVIS_EXPANDED) captions.push_back(kelmot::test::utf8(tree.GetItemText(i)));
    return captions;
  };
  auto navigatorsWidth = [&] {
    CRect r;
    expert()->locationTree()->GetWindowRect(&r);
    return r.Width();
  };
  const std::vector<std::string> foldersBefore = openFolders(expert()->itemTree()->GetTreeCtrl());
  // Two empty lists would compare equal, so at least one folder must be open before the switch.
  ASSERT_FALSE(foldersBefore.empty());
  const int widthBefore = navigatorsWidth();

  frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
  kelmot::test::pump(10);
  ASSERT_TRUE(doc->getEcuViewFrame());
  ASSERT_FALSE(doc->getExpertViewFrame());
  frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
  kelmot::test::pump(10);
  ASSERT_TRUE(expert());

  EXPECT_NEAR(navigatorsWidth(), widthBefore, 2);
  EXPECT_EQ(openFolders(expert()->itemTree()->GetTreeCtrl()), foldersBefore);
  const CItemInfo* selected = expert()->itemTree()->getSelectedRecord();
  // Without a selection the left side is null, and the check fails instead of reading through a
  // null record.
  EXPECT_EQ(selected ? selected->object : nullptr, second.get());
  EXPECT_EQ(ODBObjectPtr(manager->getCurrentElement(), false).get(), second.get());
  ASSERT_TRUE(page() && page()->GetSafeHwnd());
  EXPECT_EQ(page()->element(), second.get());
  EXPECT_EQ(page()->currentTab(), 1);
  // The page's own record of its tab and the tab control's selection are checked separately, since
  // one could be restored without the other.
  EXPECT_EQ(page()->m_tabs.GetCurSel(), 1);
  second = nullptr;
}

// The ECU-View of a first start on a screen of 1280 by 1024 shows whole in the MDI area, and its
// tree is as wide at every switch as at the first until the author sets a width: a width the
// frame chose itself, or laid out small on its way out, is not stored as the author's.
TEST_F(Shell, TheEcuViewShowsWholeAndKeepsItsTreeWidthAtEverySwitch) {
  keepFirstStartSize_ = true;
  const QString file = path("db/ecu.qyd");
  makeEcuDatabase(file);
  ASSERT_TRUE(start());
  setShowSwitchDlgAlways(0);
  frame()->GetQWidget()->resize(1152, 920);
  auto* doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(file), false));
  ASSERT_NE(doc, nullptr);
  kelmot::test::pump(10);
  int first = -1;
  // Each round goes to the ECU-View and back, so every round starts from the Expert-View. Round 0
  // sets the width that rounds 1 and 2 must repeat exactly; a width that drifted with each switch
  // would show there.
  for (int round = 0; round < 3; ++round) {
    frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
    kelmot::test::pump(10);
    auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
    ASSERT_NE(ecu, nullptr) << round;
    EXPECT_EQ(outsideMdiArea(ecu), "") << "switch " << round;
    CRect tree;
    ecu->tree()->GetWindowRect(&tree);
    if (round == 0) first = tree.Width();
    else EXPECT_EQ(tree.Width(), first) << "switch " << round;
    frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
    kelmot::test::pump(10);
    ASSERT_TRUE(doc->getExpertViewFrame()) << round;
  }
  // A width the author drags is the next frame's.
  frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
  kelmot::test::pump(10);
  auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
  ASSERT_NE(ecu, nullptr);
  auto* splitter = qobject_cast<QSplitter*>(ecu->tree()->GetQWidget()->parentWidget());
  ASSERT_NE(splitter, nullptr);
  QList<int> sizes = splitter->sizes();
  // The second pane gives up what the tree gains, so the total stays the same. With a first width
  // of 300 and panes of 300 and 700, the second becomes 700 + 300 - 360 = 640 and the tree 360.
  // This line must come first, as it needs the old size of the tree.
  sizes[1] += sizes[0] - (first + 60);
  sizes[0] = first + 60;
  splitter->setSizes(sizes);
  kelmot::test::pump();
  // Leaving the view closes the frame with the new width, and returning builds another one; the
  // pointer is therefore fetched again before the tree is measured.
  frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
  kelmot::test::pump(10);
  frame()->SendMessage(WM_COMMAND, ID_SWITCH_VIEW);
  kelmot::test::pump(10);
  ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
  ASSERT_NE(ecu, nullptr);
  CRect tree;
  ecu->tree()->GetWindowRect(&tree);
  EXPECT_EQ(tree.Width(), first + 60);
}

}  // namespace
}  // namespace shelltest
