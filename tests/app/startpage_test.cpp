// The start page: its buttons, layout and actions.
#include "tests/support/geometry_check.h"
#include "tests/support/testdata.h"
#include "tests/app/shell_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "document/resources/resource.h"
#include "expertview/ExpertViewFrame.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "platform/quorvex/ProjectWindow.h"

#include <algorithm>

namespace shelltest {
namespace {

using namespace kelmot::res;

class StartPage : public Shell {
 protected:
  CStartPage& page() { return frame()->startPageClient().page(); }
  // The program folder where the start page looks for Quorvex: one of this test's own, so that
  // no other run finds the stand-in written there.
  QString programFolder() {
    ::setenv("BRAMKIT_INSTALLATION_PATH", path("bin").toUtf8().constData(), 1);
    QDir().mkpath(path("bin"));
    return path("bin");
  }
  void TearDown() override {
    Shell::TearDown();
    ::unsetenv("BRAMKIT_INSTALLATION_PATH");
  }
  // A stand-in for Quorvex that writes each of its arguments on a line of the marker file.
  QString installQuorvexStandIn(const QString& marker) {
    const QString quorvex = programFolder() + "/Quorvex";
    writeFile(quorvex, ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + marker + ".part'\nmv '" + marker +
                        ".part' '" + marker + "'\n").toUtf8());
    QFile::setPermissions(quorvex, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return quorvex;
  }
  // What the stand-in was given, once it has run (waits up to 5 s for it).
  QStringList quorvexArguments(const QString& marker) {
    for (int i = 0; i < 100 && !QFile::exists(marker); ++i) kelmot::test::pump(50);
    QFile f(marker);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList args = QString::fromUtf8(f.readAll()).split(u'\n');
    args.removeAll(QString());
    return args;
  }
  CRect rectOf(int id) {
    CRect r;
    page().GetDlgItem(id)->GetWindowRect(&r);
    page().ScreenToClient(&r);
    return r;
  }
};

TEST_F(StartPage, EscapeLeavesItOpen) {
  ASSERT_TRUE(start());
  kelmot::test::showActive(frame());
  page().GetDlgItem(IDC_SP_OPEN)->SetFocus();
  kelmot::test::pressKey(page().GetDlgItem(IDC_SP_OPEN), Qt::Key_Escape);
  kelmot::test::pump();
  EXPECT_TRUE(frame()->isStartPageVisible());
  EXPECT_TRUE(page().IsWindowVisible());
}

TEST_F(StartPage, MostRecentButtonFollowsTheRecentList) {
  ASSERT_TRUE(start());
  EXPECT_FALSE(page().GetDlgItem(IDC_SP_MOST_RECENT)->IsWindowEnabled());
  QString db = path("recent.qyd");
  writeFile(db, "x");
  app_->AddToRecentFileList(CString::FromUtf8(db.toStdString()));
  page().refreshMostRecentButton();
  EXPECT_TRUE(page().GetDlgItem(IDC_SP_MOST_RECENT)->IsWindowEnabled());
  EXPECT_EQ(page().GetDlgItem(IDC_SP_MOST_RECENT)->GetQWidget()->toolTip(), db);
}

// The recent files name each file once, by its full path, and none that has gone: a database
// opened from the command line by a relative path and later by its full path, and a temporary
// database removed since.
TEST_F(StartPage, TheRecentFilesListEachFileOnceAndNoneThatIsGone) {
  makeDatabase(path("db/kept.qyd"));
  makeDatabase(path("temp/Database_1/1_Database.qyd"));
  const QString kept = QDir::cleanPath(path("db/kept.qyd"));
  const QString here = QDir::currentPath();
  QDir::setCurrent(dir_.path());
  const bool started = start({u"db/kept.qyd"});
  QDir::setCurrent(here);
  ASSERT_TRUE(started);
  stop();
  ASSERT_TRUE(start());
  ASSERT_NE(app_->OpenDocumentFile(cs(path("temp/Database_1/1_Database.qyd")), false), nullptr);
  app_->CloseAllDocuments(FALSE);
  ASSERT_NE(app_->OpenDocumentFile(cs(kept), false), nullptr);
  stop();
  QDir(path("temp")).removeRecursively();
  ASSERT_TRUE(start());
  std::vector<std::string> listed;
  for (int i = 0; i < app_->m_pRecentFileList->GetSize(); ++i)
    if (!(*app_->m_pRecentFileList)[i].IsEmpty()) listed.push_back(kelmot::test::utf8((*app_->m_pRecentFileList)[i]));
  EXPECT_EQ(listed, std::vector<std::string>{kept.toStdString()});
  EXPECT_EQ(page().GetDlgItem(IDC_SP_MOST_RECENT)->GetQWidget()->toolTip(), kept);
}

TEST_F(StartPage, Odx201ButtonOnlyWithAnExistingProgramAndThePictureCentred) {
  ASSERT_TRUE(start());
  EXPECT_FALSE(page().GetDlgItem(IDC_SP_KELMOT201)->IsWindowVisible());
  CRect head = rectOf(IDC_SP_HEAD_NEW), last = rectOf(IDC_SP_EXAMPLE), picture = rectOf(IDC_SP_PICTURE);
  EXPECT_NEAR(picture.CenterPoint().y, (head.top + last.bottom) / 2, 2);
  EXPECT_GT(picture.left, rectOf(IDC_SP_EMPTY_DB).right);
  // All buttons as wide as the first, one column.
  for (int id : {IDC_SP_FROM_TEMPLATE, IDC_SP_IMPORT, IDC_SP_OPEN, IDC_SP_MOST_RECENT, IDC_SP_QUORVEX, IDC_SP_EXAMPLE}) {
    EXPECT_EQ(rectOf(id).Width(), rectOf(IDC_SP_EMPTY_DB).Width()) << id;
    EXPECT_EQ(rectOf(id).left, head.left) << id;
  }
  EXPECT_EQ(rectOf(IDC_SP_QUORVEX).top - rectOf(IDC_SP_MOST_RECENT).bottom, 51);
  stop();

  QString program = path("kelmot201");
  writeFile(program, "#!/bin/sh\n");
  writeFile(defaultConfig() + "/JqvConfig.txt", ("product = JQV Kelmot\nodx201.program = " + program + "\n").toUtf8());
  ASSERT_TRUE(start());
  EXPECT_TRUE(page().GetDlgItem(IDC_SP_KELMOT201)->IsWindowVisible());
  kelmot::test::captureWindow(&page(), "app_start_page_with_201.png");
  // Each button shows its text whole beside its icon.
  std::string faults;
  for (const std::string& f : kelmot::test::cutControls(&page())) faults += f + "\n";
  EXPECT_EQ(faults, "");
}

TEST_F(StartPage, QuorvexClosesTheFrameOnlyWhenItStarted) {
  ASSERT_TRUE(start());
  const QString folder = programFolder();
  {
    kelmot::test::PromptScript script;
    script.messageBox(reinterpret_cast<const char16_t*>(("Quorvex could not be started!\n" + folder + "/Quorvex.exe").utf16()));
    EXPECT_FALSE(startaction::quorvex());
  }
  kelmot::test::pump();
  ASSERT_NE(frame(), nullptr);
  EXPECT_TRUE(frame()->IsWindowVisible());

  const QString marker = path("quorvex-args.txt");
  installQuorvexStandIn(marker);
  EXPECT_TRUE(startaction::quorvex());
  EXPECT_EQ(quorvexArguments(marker),
            (QStringList{"/AppRestart", "\"" + QCoreApplication::applicationFilePath() + "\"", "/Project"}));
  kelmot::test::pump(100);
  EXPECT_FALSE(frame() && frame()->GetSafeHwnd() && frame()->IsWindowVisible());
}

TEST_F(StartPage, ProjectAdministrationStartsTheQuorvexBuiltBesideKelmotToBringThisKelmotBack) {
  const QString installed = QString::fromStdString((kelmot::test::binaryDir() / "bin" / "Quorvex").string());
  ASSERT_TRUE(QFileInfo(installed).isExecutable()) << installed.toStdString() << " is not built beside kelmot";
  ASSERT_TRUE(start());
  const QString marker = path("quorvex-lines.txt");
  installQuorvexStandIn(marker);
  EXPECT_TRUE(startaction::quorvex());
  const QStringList args = quorvexArguments(marker);
  ASSERT_FALSE(args.isEmpty());
  // What Quorvex makes of them: this Kelmot is started again on the project chosen.
  const quorvex::Launch launch = quorvex::parseArguments(args);
  EXPECT_TRUE(launch.ignored.isEmpty()) << args.join(u' ').toStdString();
  quorvex::ProjectWindow tool(quorvex::ProjectStore(path("projects").toStdString()), launch);
  const QString db = path("projects/Engine/db/Engine.qyd");
  EXPECT_EQ(tool.kelmotCommand(db), std::make_pair(QCoreApplication::applicationFilePath(), QStringList{db}));
  kelmot::test::pump(100);
}

// Quorvex ends this Kelmot and starts it again afterwards: a database with unsaved edits (one open
// in the ECU-View alone leaves the start page shown) is asked about first, as Exit asks. Cancel
// keeps Kelmot open with the edits and starts no tool; No and Yes let it go, saved or not.
TEST_F(StartPage, TheProjectToolAsksAboutUnsavedEditsBeforeItStarts) {
  const struct {
    const char* what;
    int answer;         // to "Save changes in"
    bool started;       // the tool ran and Kelmot closed
    uint32_t inFile;    // containers in the database file afterwards
  } cases[] = {
      {"Cancel keeps Kelmot and the edits", IDCANCEL, false, 1},
      {"No discards them", IDNO, true, 1},
      {"Yes saves them", IDYES, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString db = path("db/engine.qyd"), marker = path("quorvex-args.txt");
    QFile::remove(marker);
    makeEcuDatabase(db);
    ASSERT_TRUE(start());
    installQuorvexStandIn(marker);
    CKelEdiXDoc* doc = openInEcuView(db);
    ASSERT_NE(doc, nullptr);
    doc->getDbManager()->getDatabaseRoot()->appendDiagLayerContainers()->setShortName(u"Typed");
    doc->getDbManager()->getDatabase()->commit(true);
    app_->OnIdle(0);
    ASSERT_TRUE(page().GetDlgItem(IDC_SP_QUORVEX)->IsWindowEnabled());
    {
      kelmot::test::PromptScript script;
      script.messageBox(u"before saving?", IDNO).messageBox(u"Save changes in", c.answer);
      page().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SP_QUORVEX, BN_CLICKED),
                         reinterpret_cast<LPARAM>(page().GetDlgItem(IDC_SP_QUORVEX)->GetSafeHwnd()));
      kelmot::test::pump();
      EXPECT_EQ(script.remaining(), 0u) << "the questions of Exit come before the tool";
    }
    if (c.started) {
      EXPECT_FALSE(quorvexArguments(marker).isEmpty());
      kelmot::test::pump(100);
      EXPECT_FALSE(frame() && frame()->GetSafeHwnd() && frame()->IsWindowVisible());
    } else {
      kelmot::test::pump(300);
      EXPECT_FALSE(QFile::exists(marker)) << "no tool runs that would start a second Kelmot";
      ASSERT_NE(frame(), nullptr);
      EXPECT_TRUE(frame()->IsWindowVisible());
      ASSERT_EQ(app_->openDocuments().size(), 1u);
      EXPECT_EQ(app_->openDocuments()[0]->getDbManager()->getDatabaseRoot()->getDiagLayerContainersCount(), 2u);
      app_->CloseAllDocuments(FALSE);
    }
    stop();
    EXPECT_EQ(containerCount(db), c.inFile);
  }
}

TEST_F(StartPage, ExampleIsCopiedEachTimeAndAMissingOneIsReported) {
  QString install = path("install");
  ::setenv("BRAMKIT_INSTALLATION_PATH", install.toUtf8().constData(), 1);
  ::setenv("TMPDIR", path("tmp").toUtf8().constData(), 1);
  QDir().mkpath(path("tmp"));
  ASSERT_TRUE(start());
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"Example Database does not exist at expected location.\n");
    startaction::openExample();
  }
  const QString example = install + "/Examples/JQVProjects/Example_Project/db/Example_Project.qyd";
  const QString copy = path("tmp/Example_Project/db/Example_Project.qyd");
  makeDatabase(example, {u"First"});
  startaction::openExample();
  ASSERT_EQ(app_->GetOpenDocumentCount(), 1);
  EXPECT_TRUE(app_->getMostRecentFile().IsEmpty());
  // While the copy is open nothing is copied over it.
  makeDatabase(example, {u"Second", u"Third"});
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"is already open!");
    startaction::openExample();
  }
  EXPECT_EQ(app_->GetOpenDocumentCount(), 1);
  app_->CloseAllDocuments(FALSE);
  EXPECT_EQ(containerCount(copy), 1u);
  // Closed: the installed example is copied again.
  startaction::openExample();
  EXPECT_EQ(app_->GetOpenDocumentCount(), 1);
  app_->CloseAllDocuments(FALSE);
  EXPECT_EQ(containerCount(copy), 2u);
  ::unsetenv("BRAMKIT_INSTALLATION_PATH");
  ::unsetenv("TMPDIR");
}


// What the installation ships beside the program, opened from the start page's buttons: a copy
// of the example project, and a new database with a protocol template of the template list.
TEST_F(StartPage, TheShippedExampleAndProtocolTemplatesOpen) {
  ::setenv("BRAMKIT_INSTALLATION_PATH", (kelmot::test::binaryDir() / "bin").c_str(), 1);
  ::setenv("TMPDIR", path("tmp").toUtf8().constData(), 1);
  QDir().mkpath(path("tmp"));
  ASSERT_TRUE(start());
  auto press = [&](int id) {
    CWnd* button = page().GetDlgItem(id);
    CRect r;
    button->GetClientRect(&r);
    kelmot::test::click(button, r.Width() / 2, r.Height() / 2);
    kelmot::test::pump();
  };
  auto containersOf = [](CKelEdiXDoc* doc) {
    std::vector<std::string> names;
    OmxKelmotDbPtr root = doc->getDbManager()->getDatabaseRoot();
    for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i)
      names.push_back(CString(root->getDiagLayerContainers(i)->getShortName()).ToUtf8());
    std::sort(names.begin(), names.end());
    return names;
  };

  press(IDC_SP_EXAMPLE);
  ASSERT_EQ(app_->openDocuments().size(), 1u);
  CKelEdiXDoc* example = app_->openDocuments()[0];
  EXPECT_EQ(example->GetPathName(), CString::FromUtf8(path("tmp/Example_Project/db/Example_Project.qyd").toStdString()));
  EXPECT_EQ(containersOf(example), (std::vector<std::string>{"Example_Project", "UDS_on_CAN"}));
  {
    OmxKelmotDbPtr root = example->getDbManager()->getDatabaseRoot();
    EXPECT_EQ(root->getComparamSubsetsCount(), 2u);
    OmxDiagLayerContainerPtr ecu = root->getDiagLayerContainers(0);
    if (CString(ecu->getShortName()) != CString(u"Example_Project")) ecu = root->getDiagLayerContainers(1);
    ASSERT_EQ(ecu->getBaseVariantsCount(), 1u);
    EXPECT_EQ(ecu->getBaseVariants(0)->getDiagCommsCount(), 2u);
    EXPECT_EQ(ecu->getEcuVariantsCount(), 1u);
  }
  app_->CloseAllDocuments(FALSE);

  setForceProject(0);
  QDir().mkpath(path("new"));
  std::vector<std::string> offered;
  {
    kelmot::test::PromptScript script;
    script.file(AfxPromptKind::FileSave, {CString::FromUtf8(path("new/fromTemplate.qyd").toStdString())})
        .dialog(IDD_SELECT_PROT_TEMPLATES, [&](CDialog& d) {
          auto* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_PROT_TEMPLATE_LIST));
          for (int i = 0; i < list->GetItemCount(); ++i) {
            offered.push_back(list->GetItemText(i, 0).ToUtf8());
            if (list->GetItemText(i, 0) == CString(u"KWP2000_on_KLine")) list->SetCheck(i, TRUE);
          }
          d.SendMessage(WM_COMMAND, IDOK);
          return IDOK;
        });
    press(IDC_SP_FROM_TEMPLATE);
    EXPECT_EQ(script.remaining(), 0u);
  }
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::string>{"KWP2000_on_KLine", "UDS_on_CAN"}));
  ASSERT_EQ(app_->openDocuments().size(), 1u);
  CKelEdiXDoc* made = app_->openDocuments()[0];
  EXPECT_EQ(containersOf(made), (std::vector<std::string>{"KWP2000_on_KLine"}));
  {
    OmxKelmotDbPtr root = made->getDbManager()->getDatabaseRoot();
    EXPECT_EQ(root->getComparamSubsetsCount(), 2u);
    EXPECT_EQ(root->getComparamSpecsCount(), 1u);
    ASSERT_EQ(root->getDiagLayerContainers(0)->getProtocolsCount(), 1u);
    EXPECT_EQ(root->getDiagLayerContainers(0)->getProtocols(0)->getComparamRefsCount(), 6u);
  }
  ::unsetenv("BRAMKIT_INSTALLATION_PATH");
  ::unsetenv("TMPDIR");
}


// A database made from a protocol template opens in a frame at the window's default place; the
// author maximises it and it fills the main window's client area, with a property pane wide
// enough for the widest page at 1600 x 1000; as the client area shrinks (a taller output area)
// and grows again, the panes keep their shares and come back, and a split the author moved is
// kept the same way.
TEST_F(StartPage, ANewDatabaseFrameMaximizedFillsTheClientAreaAndItsPanesKeepTheirShares) {
  ::setenv("BRAMKIT_INSTALLATION_PATH", (kelmot::test::binaryDir() / "bin").c_str(), 1);
  ASSERT_TRUE(start());
  setForceProject(0);
  QDir().mkpath(path("new"));
  frame()->GetQWidget()->resize(1600, 1000);
  kelmot::test::pump(20);
  {
    kelmot::test::PromptScript script;
    script.file(AfxPromptKind::FileSave, {cs(path("new/layout.qyd"))})
        .dialog(IDD_SELECT_PROT_TEMPLATES, [&](CDialog& d) {
          auto* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_PROT_TEMPLATE_LIST));
          for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItemText(i, 0) == CString(u"UDS_on_CAN")) list->SetCheck(i, TRUE);
          d.SendMessage(WM_COMMAND, IDOK);
          return IDOK;
        });
    CWnd* button = page().GetDlgItem(IDC_SP_FROM_TEMPLATE);
    CRect r;
    button->GetClientRect(&r);
    kelmot::test::click(button, r.Width() / 2, r.Height() / 2);
    kelmot::test::pump(20);
  }
  ASSERT_EQ(app_->openDocuments().size(), 1u);
  auto* f = dynamic_cast<CExpertViewFrame*>(app_->openDocuments()[0]->getExpertViewFrame());
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->IsZoomed());
  f->MDIMaximize();
  kelmot::test::pump(20);
  ASSERT_TRUE(f->IsZoomed());
  CRect area, client;
  CWnd::FromHandle(frame()->m_hWndMDIClient)->GetClientRect(&area);
  f->GetClientRect(&client);
  EXPECT_GE(client.Width(), area.Width() - 8);
  EXPECT_GE(client.Height(), area.Height() - 40);
  kelmot::test::pump(50);
  kelmot::test::captureWindow(frame(), "new_database_frame.png");

  CWnd* location = f->locationTree();
  CWnd* data = f->itemTree();
  CWnd* pane = f->propertyPane();
  auto sizeOf = [](CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r.Size();
  };
  // The widest page asks for 910 px.
  EXPECT_GE(sizeOf(pane).cx, 910);
  auto rowShare = [&] { return double(sizeOf(location).cy) / (sizeOf(location).cy + sizeOf(data).cy); };
  auto columnShare = [&] { return double(sizeOf(location).cx) / (sizeOf(location).cx + sizeOf(pane).cx); };
  const double rows = rowShare(), columns = columnShare();
  const CSize locationAtStart = sizeOf(location), paneAtStart = sizeOf(pane);
  for (int height : {600, 420, 1000}) {
    SCOPED_TRACE(height);
    frame()->GetQWidget()->resize(1600, height);
    kelmot::test::pump(20);
    EXPECT_NEAR(rowShare(), rows, 0.02);
    EXPECT_NEAR(columnShare(), columns, 0.02);
    EXPECT_GE(sizeOf(data).cy, CExpertViewFrame::kMinPaneSize);
    EXPECT_GE(sizeOf(pane).cx, 910);
  }
  EXPECT_NEAR(sizeOf(location).cy, locationAtStart.cy, 2);
  EXPECT_NEAR(sizeOf(pane).cx, paneAtStart.cx, 2);
  // Squeezed to the minimum and back: the panes return as they were.
  frame()->GetQWidget()->resize(1600, 240);
  kelmot::test::pump(20);
  frame()->GetQWidget()->resize(1600, 1000);
  kelmot::test::pump(20);
  EXPECT_NEAR(sizeOf(location).cy, locationAtStart.cy, 5);
  EXPECT_NEAR(rowShare(), rows, 0.02);

  // The author moves the navigators' split to a third; the share stays through resizes.
  auto* navigators = static_cast<CSplitterWnd*>(location->GetParent());
  const int column = sizeOf(location).cy + sizeOf(data).cy;
  navigators->SetRowInfo(0, column / 3, CExpertViewFrame::kMinPaneSize);
  navigators->SetRowInfo(1, column - column / 3, CExpertViewFrame::kMinPaneSize);
  navigators->RecalcLayout();
  kelmot::test::pump();
  const double moved = rowShare();
  EXPECT_NEAR(moved, 1.0 / 3, 0.02);
  for (int height : {500, 1000}) {
    frame()->GetQWidget()->resize(1600, height);
    kelmot::test::pump(20);
    EXPECT_NEAR(rowShare(), moved, 0.02) << height;
  }
  kelmot::test::captureWindow(frame(), "new_database_frame_resized.png");
  app_->CloseAllDocuments(FALSE);
  ::unsetenv("BRAMKIT_INSTALLATION_PATH");
}

}  // namespace
}  // namespace shelltest
