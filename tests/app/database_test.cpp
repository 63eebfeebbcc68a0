// The application's database commands on real database files: the application's open with its
// browser mode and already-open rule, new databases in file and project mode, dropped files,
// the recent-file list and autosave.
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QTest>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>

#include "ecuview/EcuViewFrame.h"
#include "expertview/ExpertViewFrame.h"
#include "app/DynamicMultiDocTemplate.h"
#include "app/StartPage.h"
#include "app/resources/resource.h"
#include "appconfig/profilenames.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "document/resources/resource.h"
#include "document/KelEdiXDoc.h"
#include "hub/ItemInfo.h"
#include "navigators/DescriptionView.h"
#include "navigators/EmptyDialog.h"
#include "navigators/LocationTree.h"
#include "hub/OutputView.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/killed_editor.h"
#include "tests/support/testdata.h"

namespace shelltest {
namespace {

namespace fs = std::filesystem;

bool isRoot() { return ::geteuid() == 0; }

void drop(CWnd* target, std::initializer_list<CString> files) {
  CStringArray paths;
  for (const CString& f : files) paths.Add(f);
  AfxDropFiles(target, paths, POINT{10, 10});
}

// The Shell fixture with the program's temporary and projects folders inside its folder.
class Databases : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    QDir().mkpath(path("temp"));
    QDir().mkpath(path("projects"));
    // The temporary folder named by TEMP alone.
    ::unsetenv("TMPDIR");
    ::setenv("TEMP", path("temp").toUtf8().constData(), 1);
    ::setenv("BRAMKIT_PROJECT_PATH", path("projects").toUtf8().constData(), 1);
  }
  void TearDown() override {
    Shell::TearDown();
    ::unsetenv("TEMP");
    ::unsetenv("BRAMKIT_PROJECT_PATH");
  }
  std::vector<CKelEdiXDoc*> docs() const { return app_->openDocuments(); }
  CKelEdiXDoc* openDoc(const QString& file, bool readOnly = false, int view = -1) {
    app_->m_requestedView = view;
    return dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(file), readOnly));
  }
  int childFrames() const {
    int n = 0;
    for (CKelEdiXDoc* d : docs())
      for (POSITION p = d->GetFirstViewPosition(); p;) d->GetNextView(p), ++n;
    return n;
  }
};

TEST_F(Databases, OpeningDecidesBrowserModeAndRefusesASecondDocument) {
  ASSERT_TRUE(start());
  const QString writable = path("data/writable.qyd"), protectedFile = path("data/protected.qyd");
  makeDatabase(writable);
  makeDatabase(protectedFile);
  ::chmod(protectedFile.toUtf8().constData(), 0444);

  CKelEdiXDoc* doc = openDoc(writable);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->m_browserMode);
  EXPECT_EQ(doc->GetTitle(), cs(writable));
  EXPECT_FALSE(frame()->isStartPageVisible());
  EXPECT_NE(doc->getExpertViewFrame(), nullptr);

  // Already open: in the same spelling, in another letter case, through the ECU-View.
  struct Case {
    QString path;
    int view;
  };
  for (const Case& c : {Case{writable, -1}, Case{writable.toUpper(), -1}, Case{writable, 1},
                        Case{path("data/../data/writable.qyd"), 0}}) {
    SCOPED_TRACE(c.path.toStdString());
    kelmot::test::PromptScript script;
    script.messageBox(u"is already open!");
    EXPECT_EQ(openDoc(c.path, false, c.view), nullptr);
    EXPECT_EQ(docs().size(), 1u);
  }

  // Asked read-only: browser mode without the write-protection message.
  doc->OnCloseDocument();
  doc = openDoc(writable, true);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->m_browserMode);
  EXPECT_TRUE(doc->getDbManager()->isReadOnly());
  EXPECT_EQ(doc->GetTitle(), cs(writable) + u"  (Browser Mode)");
  doc->OnCloseDocument();

  if (isRoot()) GTEST_SKIP() << "root writes into write-protected files";
  kelmot::test::PromptScript script;
  script.messageBox(u"Database is write protected -> open in browser mode!");
  doc = openDoc(protectedFile);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->m_browserMode);
  EXPECT_EQ(doc->GetTitle(), cs(protectedFile) + u"  (Browser Mode)");
  kelmot::test::captureWindow(frame(), "app_frame_browser_mode.png");
}

TEST_F(Databases, TheEcuViewOpensTheDatabaseBeforeItsFrame) {
  ASSERT_TRUE(start());
  const QString good = path("data/good.qyd"), damaged = path("data/damaged.qyd");
  makeEcuDatabase(good);
  setShowSwitchDlgAlways(0);
  writeFile(damaged, "this is no database");
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"failed!");
    EXPECT_EQ(openDoc(damaged, false, 1), nullptr);
  }
  EXPECT_TRUE(docs().empty());
  EXPECT_EQ(frame()->MDIGetActive(), nullptr);
  CKelEdiXDoc* doc = openDoc(good, false, 1);
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(doc->getEcuViewFrame(), nullptr);
  EXPECT_EQ(doc->getExpertViewFrame(), nullptr);
  EXPECT_TRUE(app_->m_ecuViewTemplate->isEcuViewTemplate());
  EXPECT_FALSE(app_->m_expertViewTemplate->isEcuViewTemplate());
  EXPECT_EQ(app_->m_requestedView, -1);
}

TEST_F(Databases, TheOpenDialogOffersTheViewAndBrowseOpensReadOnly) {
  ASSERT_TRUE(start());
  const QString file = path("data/chosen.qyd");
  makeEcuDatabase(file);
  setShowSwitchDlgAlways(0);
  AfxPromptStep step;
  step.kind = AfxPromptKind::FileOpen;
  step.match = u"Browse Corvane database";
  step.paths = {cs(file)};
  step.choice = u"ECU-View";
  kelmot::test::PromptScript script;
  AfxPromptScriptAdd(step);
  frame()->SendMessage(WM_COMMAND, kelmot::res::ID_FILE_BROWSE, 0);
  ASSERT_EQ(docs().size(), 1u);
  EXPECT_TRUE(docs()[0]->m_browserMode);
  EXPECT_NE(docs()[0]->getEcuViewFrame(), nullptr);
  // Cancelled: the requested view stays as it was.
  script.file(AfxPromptKind::FileOpen, {});
  frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
  EXPECT_EQ(app_->m_requestedView, -1);
  EXPECT_EQ(docs().size(), 1u);
}

TEST_F(Databases, TheRecentFileListDropsDeletedFiles) {
  ASSERT_TRUE(start());
  const QString kept = path("data/kept.qyd"), gone = path("data/gone.qyd");
  makeDatabase(kept);
  app_->AddToRecentFileList(cs(gone));
  app_->AddToRecentFileList(cs(kept));
  CCmdUI ui;
  ui.m_nID = ID_FILE_MRU_FILE1;
  app_->OnCmdMsg(ID_FILE_MRU_FILE1, CN_UPDATE_COMMAND_UI, &ui, nullptr);
  EXPECT_EQ((*app_->m_pRecentFileList)[0], cs(kept));
  EXPECT_TRUE((*app_->m_pRecentFileList)[1].IsEmpty());
  EXPECT_EQ(app_->getMostRecentFile(), cs(kept));
}

TEST_F(Databases, ANewDatabaseReplacesAnExistingFileOnlyWhenMade) {
  ASSERT_TRUE(start());
  const QString file = path("data/new.qyd");
  makeDatabase(file);
  const qint64 oldSize = QFileInfo(file).size();
  {
    kelmot::test::PromptScript script;
    script.file(AfxPromptKind::FileSave, {cs(file)}).messageBox(u"already exists! \nOverwrite existing file?", IDCANCEL);
    EXPECT_EQ(app_->newDatabaseFile(), nullptr);
    EXPECT_EQ(QFileInfo(file).size(), oldSize);
  }
  {
    kelmot::test::PromptScript script;
    script.file(AfxPromptKind::FileSave, {cs(file)}).messageBox(u"already exists!", IDOK);
    CKelEdiXDoc* doc = dynamic_cast<CKelEdiXDoc*>(app_->newDatabaseFile());
    ASSERT_NE(doc, nullptr);
    OmxKelmotDbPtr root = doc->getDbManager()->getDatabaseRoot();
    EXPECT_EQ(root->getDiagLayerContainersCount(), 0u);
    EXPECT_FALSE(app_->m_createOnOpen);
    doc->OnCloseDocument();
  }
  EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList{"new.qyd"});

  // A folder nobody may write to: the old file stays as it was.
  if (isRoot()) GTEST_SKIP() << "root writes into write-protected folders";
  const QString locked = path("locked/old.qyd");
  makeDatabase(locked);
  const qint64 lockedSize = QFileInfo(locked).size();
  ::chmod(path("locked").toUtf8().constData(), 0555);
  app_->m_presetNewDatabase = cs(locked);
  app_->m_overwriteWithoutAsking = 1;
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"Overwrite of file");
    EXPECT_EQ(app_->newDatabaseFile(), nullptr);
  }
  ::chmod(path("locked").toUtf8().constData(), 0755);
  EXPECT_EQ(QFileInfo(locked).size(), lockedSize);
  EXPECT_EQ(QDir(path("locked")).entryList(QDir::Files), QStringList{"old.qyd"});
  EXPECT_EQ(app_->m_overwriteWithoutAsking, 0);
}

TEST_F(Databases, ProjectModeMakesTheProjectAndRefusesBadNames) {
  ASSERT_TRUE(start());
  CString made;
  ASSERT_TRUE(app_->createProjectDatabase(made, u"Brake", false));
  EXPECT_EQ(made, cs(path("projects/Brake/db/Brake.qyd")));
  EXPECT_TRUE(QFileInfo::exists(path("projects/Brake/JqvProject.xprj")));
  ASSERT_EQ(docs().size(), 1u);
  EXPECT_EQ(docs()[0]->GetPathName(), made);
  // An existing project gives no path and no message.
  EXPECT_FALSE(app_->createProjectDatabase(made, u"Brake", true));
  EXPECT_TRUE(made.IsEmpty());
  for (const char16_t* bad : {u"", u"..", u"a/b", u"/abs/olute", u"x\\y", u"tab\there"}) {
    SCOPED_TRACE(CString(bad).ToUtf8());
    kelmot::test::PromptScript script;
    script.messageBox(u"");
    EXPECT_FALSE(app_->createProjectDatabase(made, bad, false));
    EXPECT_TRUE(made.IsEmpty());
  }
  EXPECT_EQ(QDir(path("projects")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Brake"});
  EXPECT_FALSE(QFileInfo::exists("/abs/olute"));
  // Through the command in project mode with a preset name.
  setForceProject(1);
  app_->m_presetNewDatabase = u"Wiper";
  app_->OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr);
  EXPECT_TRUE(QFileInfo::exists(path("projects/Wiper/db/Wiper.qyd")));
  EXPECT_EQ(docs().size(), 2u);
  EXPECT_EQ(app_->getDatabaseFolder(), cs(path("projects")));
  setForceProject(0);
}

// The title is the database's path by every road (Ctrl+O, the recent files, Browse, Save As),
// with the browser-mode suffix and the unsaved mark after it, the same in both views' windows.
TEST_F(Databases, TheTitleIsTheDatabasesPathByEveryRoad) {
  const QString a = path("db/a.qyd"), saved = path("db/saved.qyd");
  makeEcuDatabase(a);
  ASSERT_TRUE(start());
  setShowSwitchDlgAlways(0);
  setForceProject(0);
  auto only = [this]() -> CKelEdiXDoc* { return docs().size() == 1 ? docs()[0] : nullptr; };
  auto closeAll = [this] {
    while (!docs().empty()) docs()[0]->OnCloseDocument();
  };
  {
    kelmot::test::PromptScript script;
    script.file(AfxPromptKind::FileOpen, {cs(a)});
    frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
  }
  ASSERT_NE(only(), nullptr);
  EXPECT_EQ(only()->GetTitle(), cs(a)) << "Ctrl+O";
  closeAll();

  ASSERT_EQ((*app_->m_pRecentFileList)[0], cs(a));
  frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1, 0);
  kelmot::test::pump();
  ASSERT_NE(only(), nullptr);
  EXPECT_EQ(only()->GetTitle(), cs(a)) << "the recent files";
  closeAll();

  ASSERT_NE(openDoc(a, true), nullptr);
  EXPECT_EQ(only()->GetTitle(), cs(a) + u"  (Browser Mode)") << "Browse";
  closeAll();

  CKelEdiXDoc* doc = openDoc(a);
  ASSERT_NE(doc, nullptr);
  DbManager* m = doc->getDbManager();
  m->setCurrentLocation(m->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0).object());
  ASSERT_EQ(doc->openEcuViewFrame(false), 1);
  kelmot::test::pump();
  m->getDatabaseRoot()->appendDiagLayerContainers()->setShortName(u"Typed");
  m->getDatabase()->commit(true);
  app_->OnIdle(0);
  kelmot::test::pump();
  EXPECT_EQ(doc->GetTitle(), cs(a) + u" *");
  ASSERT_NE(doc->getExpertViewFrame(), nullptr);
  ASSERT_NE(doc->getEcuViewFrame(), nullptr);
  for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
    CString caption;
    doc->GetNextView(pos)->GetParentFrame()->GetWindowText(caption);
    EXPECT_EQ(caption, cs(a) + u" *") << "the window of either view";
  }
  {
    kelmot::test::PromptScript script;
    script.file(AfxPromptKind::FileSave, {cs(saved)});
    doc->OnFileSaveAs();
  }
  EXPECT_EQ(doc->GetTitle(), cs(saved)) << "Save As";
  closeAll();
}

TEST_F(Databases, DroppedFilesImportIntoOneNewDatabaseThenOpen) {
  const fs::path data = kelmot::test::testdataDir();
  if (data.empty()) GTEST_SKIP() << "no test data";
  const fs::path odx = data / "eclipse-opensovd-classic-diagnostic-adapter" / "ISO_13400_2.odx-cs";
  const fs::path pdx = data / "odxtools" / "somersault.pdx";
  if (!fs::exists(odx) || !fs::exists(pdx)) GTEST_SKIP() << "test files missing";
  ASSERT_TRUE(start());
  const QString upperPdx = path("drop/SOMERSAULT.PDX"), qyd = path("drop/plain.qyd"), text = path("drop/notes.txt");
  QDir().mkpath(path("drop"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(pdx.string()), upperPdx));
  makeDatabase(qyd);
  writeFile(text, "hello");

  // A text file alone does nothing.
  drop(frame(), {cs(text)});
  EXPECT_TRUE(docs().empty());

  drop(frame(), {CString::FromUtf8(odx.string()), cs(upperPdx), cs(qyd), cs(text)});
  ASSERT_EQ(docs().size(), 2u);
  CKelEdiXDoc* imported = docs()[0];
  EXPECT_TRUE(imported->GetPathName().Find(u"_Database.qyd") > 0) << imported->GetPathName().ToUtf8();
  EXPECT_TRUE(imported->GetPathName().Find(cs(path("temp"))) == 0) << imported->GetPathName().ToUtf8();
  OmxKelmotDbPtr root = imported->getDbManager()->getDatabaseRoot();
  EXPECT_GT(root->getComparamSubsetsCount() + root->getDiagLayerContainersCount(), 1u);
  EXPECT_EQ(docs()[1]->GetPathName(), cs(qyd));
}

// Whether the menus offer a command, asked through the main frame's routing.
int commandState(CFrameWnd* frame, UINT id) {
  struct Probe : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  } probe;
  probe.m_nID = id;
  frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  return probe.enabled;
}

std::string contentOf(CKelEdiXDoc* doc) {
  OmxKelmotDbPtr root = doc->getDbManager()->getDatabaseRoot();
  return std::to_string(root->getDiagLayerContainersCount()) + " containers, " +
         std::to_string(root->getComparamSubsetsCount()) + " subsets";
}

// A database made by opening an ODX file (command line) or a PDX package (drop) holds what was
// imported as its content: Undo is disabled and takes nothing away. An import into it afterwards
// is the user's step, which Undo takes back.
TEST_F(Databases, OpeningAnOdxFileOrPdxPackageLeavesNothingToUndo) {
  const fs::path data = kelmot::test::testdataDir();
  const fs::path odx = data / "eclipse-opensovd-classic-diagnostic-adapter" / "ISO_13400_2.odx-cs";
  const fs::path more = data / "eclipse-opensovd-classic-diagnostic-adapter" / "ISO_14229_5.odx-cs";
  const fs::path pdx = data / "odxtools" / "somersault.pdx";
  if (data.empty() || !fs::exists(odx) || !fs::exists(more) || !fs::exists(pdx)) GTEST_SKIP() << "test files missing";
  auto active = [this] {
    CMDIChildWnd* child = frame()->MDIGetActive();
    return child ? dynamic_cast<CKelEdiXDoc*>(child->GetActiveDocument()) : nullptr;
  };
  ASSERT_TRUE(start({CString::FromUtf8(odx.string()).GetString()}));
  kelmot::test::pump(20);
  for (const char* road : {"command line", "drop"}) {
    SCOPED_TRACE(road);
    if (std::string(road) == "drop") drop(frame(), {CString::FromUtf8(pdx.string())});
    kelmot::test::pump(20);
    CKelEdiXDoc* doc = active();
    ASSERT_NE(doc, nullptr);
    const std::string opened = contentOf(doc);
    EXPECT_NE(opened, "0 containers, 0 subsets");
    EXPECT_EQ(commandState(frame(), kelmot::res::ID_EDIT_UNDO_), 0);
    frame()->SendMessage(WM_COMMAND, kelmot::res::ID_EDIT_UNDO_);
    kelmot::test::pump();
    EXPECT_EQ(contentOf(doc), opened);
  }
  ASSERT_EQ(docs().size(), 2u);
  CKelEdiXDoc* doc = active();
  const std::string before = contentOf(doc);
  {
    kelmot::test::PromptScript script;
    script.file(AfxPromptKind::FileOpen, {CString::FromUtf8(more.string())});
    frame()->SendMessage(WM_COMMAND, kelmot::res::ID_IMPORT_ODX);
  }
  kelmot::test::pump();
  ASSERT_NE(contentOf(doc), before);
  EXPECT_EQ(commandState(frame(), kelmot::res::ID_EDIT_UNDO_), 1);
  frame()->SendMessage(WM_COMMAND, kelmot::res::ID_EDIT_UNDO_);
  kelmot::test::pump();
  EXPECT_EQ(contentOf(doc), before);
}

// The Category Navigator of a document: its top-level captions and the number of nodes of every
// object it shows.
struct CategoryTree {
  std::vector<std::string> roots;
  std::map<ODBObject*, int> nodes;
  std::vector<std::string> twice;  // captions of objects with more than one node
};

CategoryTree categoryTreeOf(CKelEdiXDoc* doc) {
  CategoryTree t;
  auto* tree = doc ? dynamic_cast<CLocationTree*>(doc->getLocationTree()) : nullptr;
  if (!tree) return t;
  CTreeCtrl& c = tree->GetTreeCtrl();
  for (HTREEITEM r = c.GetRootItem(); r; r = c.GetNextSiblingItem(r)) t.roots.push_back(c.GetItemText(r).ToUtf8());
  std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
    for (; item; item = c.GetNextSiblingItem(item)) {
      if (CItemInfo* info = tree->getItemInfo(item); info && info->kind == 1 && ++t.nodes[info->object] == 2)
        t.twice.push_back(c.GetItemText(item).ToUtf8());
      walk(c.GetChildItem(item));
    }
  };
  walk(c.GetRootItem());
  return t;
}

// Every road that shows a database in an Expert-View fills its Category Navigator once: the
// start with an ODX file (open of a new database, then the import's rebuild), the open of a
// database file and an Expert-View opened beside the ECU-View.
TEST_F(Databases, TheCategoryNavigatorShowsEachFolderAndObjectOnce) {
  const fs::path odx = kelmot::test::testdataDir() / "eclipse-opensovd-classic-diagnostic-adapter" / "DMC_DoIP.odx-d";
  if (!fs::exists(odx)) GTEST_SKIP() << "no test data at " << odx;
  const std::vector<std::string> fixed = {"ODX", "PDX"};
  ASSERT_TRUE(start({CString::FromUtf8(odx.string()).GetString()}));
  kelmot::test::pump(50);
  ASSERT_EQ(docs().size(), 1u);
  CategoryTree imported = categoryTreeOf(docs()[0]);
  EXPECT_EQ(imported.roots, fixed);
  EXPECT_TRUE(imported.twice.empty()) << imported.twice.front();
  auto* locations = dynamic_cast<CWnd*>(docs()[0]->getLocationTree());
  ASSERT_NE(locations, nullptr);
  const DWORD buttons = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  EXPECT_EQ(locations->GetStyle() & buttons, buttons) << "the folders of the Category Navigator can't be opened";
  OmxKelmotDbPtr root = docs()[0]->getDbManager()->getDatabaseRoot();
  ASSERT_EQ(root->getDiagLayerContainersCount(), 1u);
  EXPECT_EQ(imported.nodes[root->getDiagLayerContainers(0).object()], 1);
  kelmot::test::captureWindow(dynamic_cast<CWnd*>(docs()[0]->getLocationTree()), "app_category_navigator_after_odx_start.png");
  root = nullptr;
  docs()[0]->OnCloseDocument();

  const QString file = path("data/two.qyd");
  makeEcuDatabase(file, {u"First", u"Second"});
  setShowSwitchDlgAlways(0);
  for (int view : {0, 1}) {
    SCOPED_TRACE(view ? "beside the ECU-View" : "opened");
    CKelEdiXDoc* doc = openDoc(file, false, view);
    ASSERT_NE(doc, nullptr);
    if (view == 1) ASSERT_EQ(doc->openExpertViewFrame(false), 1);
    const CategoryTree t = categoryTreeOf(doc);
    EXPECT_EQ(t.roots, fixed);
    EXPECT_TRUE(t.twice.empty()) << t.twice.front();
    // The two containers, and the protocol and base variant that the ECU-View shows.
    EXPECT_EQ(t.nodes.size(), 4u);
    doc->OnCloseDocument();
  }
}

TEST_F(Databases, AutosaveWritesWhatMayBeWrittenAndReportsFailures) {
  ASSERT_TRUE(start());
  setAutoSaveMinutes(1);
  frame()->restartAutosave();
  const QString a = path("data/a.qyd"), b = path("data/b.qyd");
  makeDatabase(a);
  makeDatabase(b);
  CKelEdiXDoc* changed = openDoc(a);
  CKelEdiXDoc* browsed = openDoc(b, true);
  ASSERT_TRUE(changed && browsed);
  auto addContainer = [](CKelEdiXDoc* doc, const char16_t* name) {
    OmxKelmotDbPtr root = doc->getDbManager()->getDatabaseRoot();
    root->appendDiagLayerContainers()->setShortName(name);
    doc->getDbManager()->getDatabase()->commit(true);
  };
  addContainer(changed, u"Added");
  addContainer(browsed, u"NotWritten");
  ASSERT_TRUE(changed->GetTitle().Right(2) == u" *") << changed->GetTitle().ToUtf8();
  // A running job defers the document to a later tick.
  changed->m_jobThread = 1;
  frame()->autosaveTick();
  EXPECT_TRUE(frame()->hasDeferredAutosave());
  changed->m_jobThread = kInvalidJobThread;
  frame()->autosaveTick();
  EXPECT_FALSE(frame()->hasDeferredAutosave());
  EXPECT_FALSE(changed->getDbManager()->getDatabase()->isModified());
  // What was written is saved: the title no longer says otherwise.
  EXPECT_FALSE(changed->GetTitle().Right(2) == u" *") << changed->GetTitle().ToUtf8();
  changed->OnCloseDocument();
  browsed->OnCloseDocument();
  EXPECT_EQ(containerCount(a), 2u);
  EXPECT_EQ(containerCount(b), 1u);

  // A file that cannot be written (another program holds its write lock): a line in the Info
  // channel, no box, and the changes are still to be saved.
  changed = openDoc(a);
  ASSERT_NE(changed, nullptr);
  addContainer(changed, u"Again");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(a.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  frame()->autosaveTick();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The output view shows its queued lines on a timer.
  COutputView* out = frame()->outputBar().getView();
  bool logged = false;
  for (int waited = 0; !logged && waited < 5000; waited += 20) {
    kelmot::test::pump(20);
    for (int i = 0; i < out->getLineCount(kOutputInfo); ++i)
      logged |= out->getLineText(kOutputInfo, i).Find(u"Error: Autosave of \"") == 0;
  }
  EXPECT_TRUE(logged);
  EXPECT_TRUE(changed->getDbManager()->getDatabase()->isModified());
}


// File > Open of an ODX file of any kind imports it into a new database, as the command line and
// a dropped file do: never the open of a database file that the ODX text is not.
TEST_F(Databases, FileOpenImportsAnOdxFileOfEveryKind) {
  ASSERT_TRUE(start());
  const struct {
    const char* file;
    const char* element;
    const char* list;   // of the database root
  } kinds[] = {
      {"layers.odx", "DIAG-LAYER-CONTAINER", "DiagLayerContainers"},
      {"layers.odx-d", "DIAG-LAYER-CONTAINER", "DiagLayerContainers"},
      {"subset.odx-c", "COMPARAM-SUBSET", "ComparamSubsets"},
      {"stacks.odx-cs", "COMPARAM-SPEC", "ComparamSpecs"},
      {"vehicle.odx-v", "VEHICLE-INFO-SPEC", "VehicleInfoSpecs"},
      {"flash.odx-f", "FLASH", "Flashs"},
      {"jobs.odx-m", "MULTIPLE-ECU-JOB-SPEC", "MultipleEcuJobSpecs"},
      {"functions.odx-fd", "FUNCTION-DICTIONARY", "FunctionDictionaries"},
      {"config.odx-e", "ECU-CONFIG", "EcuConfigs"},
      {"upper.ODX-V", "VEHICLE-INFO-SPEC", "VehicleInfoSpecs"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.file);
    const QString file = path("odx/") + k.file;
    writeFile(file, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><") + k.element +
                        " ID=\"ID.Small\"><SHORT-NAME>Small</SHORT-NAME></" + k.element + "></ODX>\n");
    {
      kelmot::test::PromptScript script;   // no message: neither a failed open nor a question
      script.file(AfxPromptKind::FileOpen, {cs(file)});
      frame()->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
      EXPECT_EQ(script.remaining(), 0u);
    }
    ASSERT_EQ(docs().size(), 1u);
    CKelEdiXDoc* doc = docs()[0];
    EXPECT_TRUE(doc->GetPathName().Find(cs(path("temp"))) == 0) << doc->GetPathName().ToUtf8();
    OmxKelmotDbPtr root = doc->getDbManager()->getDatabaseRoot();
    ASSERT_TRUE(root);
    const orvadb::MemberMeta* list = root->getClassMeta()->member(k.list);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(orvadb::getItemCount(root.object(), list), 1u);
    EXPECT_EQ(CString(orvadb::getItem(root.object(), list, 0)->getShortName()), u"Small");
    root = nullptr;
    doc->OnCloseDocument();
  }
}

// Export > "Generate/update optimized runtime database(s)..." on a database outside a project: Yes
// to making a project and a name for it write the project, and the command goes on with the
// database saved into it, whose runtime database it writes beside it.
TEST_F(Databases, ARuntimeDatabaseOfALooseDatabaseGoesIntoTheProjectMadeForIt) {
  ASSERT_TRUE(start());
  const QString loose = path("data/Loose.qyd");
  makeDatabase(loose, {u"C"});
  {
    ODB* db = openKelmotDb(MString(cs(loose).GetString()).c_str(), false);
    ASSERT_TRUE(db);
    OmxKelmotDbPtr(db->getRoot())->setConsistencyState(0);
    db->commit(true);
    ASSERT_TRUE(db->write());
    db->release();
  }
  CKelEdiXDoc* doc = openDoc(loose);
  ASSERT_NE(doc, nullptr);
  kelmot::test::pump();
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"must be part of a JqvProject", IDYES);
    script.dialog(IDD_NEW_DATABASE, [](CDialog& d) {
      d.SetDlgItemText(IDC_NEW_DATABASE_NAME, u"Engine");
      d.SendMessage(WM_COMMAND, IDOK);
      return IDOK;
    });
    frame()->SendMessage(WM_COMMAND, ID_DOC_RUNTIME_DATABASE, 0);
    EXPECT_EQ(script.remaining(), 0u);
  }
  const QString saved = path("projects/Engine/db/Engine.qyd");
  EXPECT_TRUE(QFileInfo::exists(path("projects/Engine/JqvProject.xprj")));
  EXPECT_TRUE(QFileInfo::exists(saved));
  EXPECT_TRUE(QFileInfo::exists(path("projects/Engine/db/Engine.jyr")));
  EXPECT_FALSE(QFileInfo::exists(path("data/Loose.jyr")));
  ASSERT_EQ(docs().size(), 1u);
  EXPECT_EQ(docs()[0]->GetPathName(), cs(saved));
  COutputView* out = frame()->outputBar().getView();
  out->flush();
  ASSERT_GT(out->getLineCount(kOutputInfo), 0);
  EXPECT_EQ(out->getLineText(kOutputInfo, out->getLineCount(kOutputInfo) - 1),
            u"Database saved as optimized runtime database(s) " + cs(saved));
}

// The user's folders: projects under the user's data folder, temporary databases in the
// temporary folder and gone again with their document or their failed import; nothing lands in
// the home folder or beside the program.
class UserFolders : public Shell {
 protected:
  QByteArray savedHome_;
  void SetUp() override {
    Shell::SetUp();
    savedHome_ = qgetenv("HOME");
    useUserFoldersIn(dir_.path());
  }
  // The temporary and home folders beside the others of a Kelmot in that folder.
  static void useUserFoldersIn(const QString& base) {
    useFoldersIn(base);
    for (const char* name : {"BRAMKIT_PROJECT_PATH", "TEMP", "TMP"}) ::unsetenv(name);
    QDir().mkpath(base + "/tmp");
    QDir().mkpath(base + "/home");
    ::setenv("TMPDIR", (base + "/tmp").toUtf8().constData(), 1);
    ::setenv("HOME", (base + "/home").toUtf8().constData(), 1);
  }
  void TearDown() override {
    Shell::TearDown();
    ::unsetenv("TMPDIR");
    ::setenv("HOME", savedHome_.constData(), 1);
  }
  QStringList entries(const char* folder) const {
    return QDir(path(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  std::vector<CKelEdiXDoc*> docs() const { return app_->openDocuments(); }
  // Closes the active document; a database never checked is offered the check before saving,
  // which is declined, and work that no file holds (a fresh import's) is not saved.
  void closeActive(bool unsaved = false) {
    kelmot::test::PromptScript script;
    script.messageBox(u"before saving?", IDNO);
    if (unsaved) script.messageBox(u"Save changes in", IDNO);
    frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
  }
  bool inRecentFiles(const QString& file) const {
    CRecentFileList* mru = app_->m_pRecentFileList;
    for (int i = 0; mru && i < mru->GetSize(); ++i)
      if ((*mru)[i] == cs(file)) return true;
    return false;
  }
};

constexpr const char* kSmallOdx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER ID=\"DLC.Small\">"
    "<SHORT-NAME>Small</SHORT-NAME></DIAG-LAYER-CONTAINER></ODX>\n";

TEST_F(UserFolders, NewProjectsGoUnderTheUsersDataFolder) {
  ASSERT_TRUE(start());
  newProjectDatabase(u"Brake");
  EXPECT_TRUE(QFileInfo::exists(path("data/kelmot/projects/Brake/db/Brake.qyd")));
  ASSERT_EQ(docs().size(), 1u);
  EXPECT_EQ(docs()[0]->GetPathName(), cs(path("data/kelmot/projects/Brake/db/Brake.qyd")));
  EXPECT_EQ(app_->getDatabaseFolder(), cs(path("data/kelmot/projects")));
  EXPECT_TRUE(entries("home").isEmpty()) << entries("home").join(' ').toStdString();
  EXPECT_FALSE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/projects/Brake"));
}

TEST_F(UserFolders, AnOpenedOdxFileLivesInTheTemporaryFolderUntilItsDocumentCloses) {
  writeFile(path("in/small.odx-d"), kSmallOdx);
  ASSERT_TRUE(start({cs(path("in/small.odx-d")).GetString()}));
  ASSERT_EQ(docs().size(), 1u);
  const QString db = QString::fromUtf16(docs()[0]->GetPathName().GetString());
  EXPECT_TRUE(db.startsWith(path("tmp") + "/Database_")) << db.toStdString();
  EXPECT_EQ(docs()[0]->getDbManager()->getDatabaseRoot()->getDiagLayerContainersCount(), 1u);
  EXPECT_TRUE(entries("home").isEmpty()) << entries("home").join(' ').toStdString();
  closeActive(true);
  EXPECT_TRUE(docs().empty());
  EXPECT_TRUE(entries("tmp").isEmpty()) << entries("tmp").join(' ').toStdString();

  // Saved elsewhere: the new file stays, the temporary one goes.
  drop(frame(), {cs(path("in/small.odx-d"))});
  ASSERT_EQ(docs().size(), 1u);
  QDir().mkpath(path("kept"));
  ASSERT_TRUE(docs()[0]->saveDatabaseAs(cs(path("kept/small.qyd")), true));
  closeActive();
  EXPECT_TRUE(docs().empty());
  EXPECT_TRUE(entries("tmp").isEmpty()) << entries("tmp").join(' ').toStdString();
  EXPECT_EQ(containerCount(path("kept/small.qyd")), 1u);
}

// What the author changed in such a database and chose to save goes where the author says, as
// with Save As: into the chosen file, or a new project when projects are forced; the temporary
// folder, cleaned at boot, keeps none of it and the recent files never name it.
TEST_F(UserFolders, AnEditedTemporaryDatabaseIsSavedWhereTheAuthorSays) {
  writeFile(path("in/small.odx-d"), kSmallOdx);
  QDir().mkpath(path("kept"));
  const struct {
    const char* what;
    bool project;
    bool ctrlS;   // else "Save changes" at Close
    bool cancel;  // the Save As given up
    const char* saved;
  } cases[] = {
      {"Close, Yes, a file", false, false, false, "kept/closed.qyd"},
      {"Close, Yes, a project", true, false, false, "data/kelmot/projects/Closed/db/Closed.qyd"},
      {"Close, Yes, Save As cancelled", false, false, true, nullptr},
      {"Ctrl+S, a file", false, true, false, "kept/saved.qyd"},
      {"Ctrl+S, a project", true, true, false, "data/kelmot/projects/Saved/db/Saved.qyd"},
      {"Ctrl+S, Save As cancelled", false, true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(start({cs(path("in/small.odx-d")).GetString()}));
    setForceProject(c.project ? 1 : 0);
    ASSERT_EQ(docs().size(), 1u);
    CKelEdiXDoc* doc = docs()[0];
    const QString db = QString::fromUtf16(doc->GetPathName().GetString());
    const QDateTime written = QFileInfo(db).lastModified();
    DbManager* manager = doc->getDbManager();
    manager->getDatabaseRoot()->appendDiagLayerContainers()->setShortName(u"Typed");
    manager->getDatabase()->commit(true);
    {
      kelmot::test::PromptScript script;
      if (!c.ctrlS) script.messageBox(u"before saving?", IDNO).messageBox(u"Save changes in", IDYES);
      if (c.cancel) {
        script.file(AfxPromptKind::FileSave, {});
      } else if (c.project) {
        const char16_t* name = c.ctrlS ? u"Saved" : u"Closed";
        script.dialog(IDD_NEW_DATABASE, [name](CDialog& d) {
          d.SetDlgItemText(IDC_NEW_DATABASE_NAME, name);
          d.SendMessage(WM_COMMAND, IDOK);
          return IDOK;
        });
      } else {
        script.file(AfxPromptKind::FileSave, {cs(path(c.saved))});
      }
      frame()->SendMessage(WM_COMMAND, c.ctrlS ? ID_FILE_SAVE : ID_FILE_CLOSE, 0);
      kelmot::test::pump(20);
    }
    if (c.cancel) {
      // Nothing written into the temporary folder; the database stays open with the work.
      ASSERT_EQ(docs().size(), 1u);
      EXPECT_EQ(docs()[0]->GetPathName(), cs(db));
      EXPECT_EQ(QFileInfo(db).lastModified(), written);
      EXPECT_EQ(manager->getDatabaseRoot()->getDiagLayerContainersCount(), 2u);
      EXPECT_FALSE(inRecentFiles(db));
      kelmot::test::PromptScript script;
      script.messageBox(u"before saving?", IDNO).messageBox(u"Save changes in", IDNO);
      frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    } else {
      EXPECT_TRUE(inRecentFiles(path(c.saved)));
      EXPECT_FALSE(inRecentFiles(db));
      if (c.ctrlS) {
        ASSERT_EQ(docs().size(), 1u);
        EXPECT_EQ(docs()[0]->GetPathName(), cs(path(c.saved)));
        closeActive();
      }
      EXPECT_EQ(containerCount(path(c.saved)), 2u);
    }
    EXPECT_TRUE(docs().empty());
    EXPECT_TRUE(entries("tmp").isEmpty()) << entries("tmp").join(' ').toStdString();
    stop();
  }
  setForceProject(0);
}

// A Kelmot killed after edits in the database an opened ODX file made: the next start names that
// database on the start page and in File > Recent File, its restore question says which database
// it asks about, and Yes brings the import and the edits back, No leaves the file as the killed run
// wrote it (nothing, never saved); either way the close
// asks to save and then removes the temporary database, and the recent files name it no more.
constexpr const char* kKilledKelmotFolder = "KELMOT_TEST_KILLED_KELMOT_FOLDER";

class KilledImportEditor : public UserFolders {};

// The killed Kelmot: it opens the file, adds a container and waits for the kill once the recovery
// copy holds the edit.
TEST_F(KilledImportEditor, EditsAnOpenedOdxFileAndWaitsToBeKilled) {
  const char* base = std::getenv(kKilledKelmotFolder);
  if (!base) GTEST_SKIP() << "run as the killed Kelmot of UserFolders.AKilledImport... only";
  useUserFoldersIn(QString::fromUtf8(base));
  ASSERT_TRUE(start({cs(QString::fromUtf8(base) + "/in/small.odx-d").GetString()}));
  ASSERT_EQ(docs().size(), 1u);
  const fs::path db = docs()[0]->GetPathName().ToUtf8();
  DbManager* manager = docs()[0]->getDbManager();
  manager->getDatabaseRoot()->appendDiagLayerContainers()->setShortName(u"Typed");
  manager->getDatabase()->commit(true);
  const fs::path copy = db.parent_path() / ("~" + db.stem().string() + ".~od");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(copy); }, 10000)) << copy;
  std::cout << "edits done" << std::endl;
  for (;;) ::pause();
}

TEST_F(UserFolders, AKilledImportIsNamedAtTheNextStartAndRestoredOrDeclinedThenCleaned) {
  const struct {
    const char* what;
    int answer;
    uint32_t containers;
  } cases[] = {{"Yes restores the edits", IDYES, 2}, {"No keeps the file as it was written: empty", IDNO, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(path("in/small.odx-d"), kSmallOdx);
    // What the killed program makes before it takes this test's folders goes into a folder apart.
    QDir().mkpath(path("killed"));
    ASSERT_TRUE(kelmot::test::runEditorAndKillIt(
        "KilledImportEditor.*", {{kKilledKelmotFolder, dir_.path().toStdString()}, {"TMPDIR", path("killed").toStdString()}}));
    const QStringList left = entries("tmp");
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    const QString folder = left[0];
    const QString db = path("tmp") + "/" + folder + "/" + folder.mid(QString("Database_").size()) + "_Database.qyd";
    ASSERT_TRUE(QFileInfo::exists(db)) << db.toStdString();

    ASSERT_TRUE(start());
    EXPECT_EQ(app_->getMostRecentFile(), cs(db));
    CStartPage& page = frame()->startPageClient().page();
    page.refreshMostRecentButton();
    EXPECT_TRUE(page.GetDlgItem(IDC_SP_MOST_RECENT)->IsWindowEnabled());
    EXPECT_EQ(page.GetDlgItem(IDC_SP_MOST_RECENT)->GetQWidget()->toolTip(), db);
    {
      kelmot::test::PromptScript script;
      script.messageBox(cs(db + "\nA problem may have occurred when last closing this database. "
                                "Would you like to restore the unsaved data? "), c.answer);
      page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SP_MOST_RECENT, BN_CLICKED),
                       reinterpret_cast<LPARAM>(page.GetDlgItem(IDC_SP_MOST_RECENT)->GetSafeHwnd()));
      kelmot::test::pump();
    }
    ASSERT_EQ(docs().size(), 1u);
    EXPECT_EQ(docs()[0]->GetPathName(), cs(db));
    EXPECT_EQ(docs()[0]->getDbManager()->getDatabaseRoot()->getDiagLayerContainersCount(), c.containers);
    closeActive(true);
    EXPECT_TRUE(docs().empty());
    EXPECT_TRUE(entries("tmp").isEmpty()) << entries("tmp").join(' ').toStdString();
    EXPECT_FALSE(inRecentFiles(db));
    stop();
  }
}

// Close and Exit end an opened file's database alike, and as for a database of its own file: a
// database never checked is offered the check before saving. Its content lies in no file of the
// author's, also untouched: the title is marked and the close asks to save it; answered "No" it
// goes, answered "Yes" it lives on in the file chosen.
TEST_F(UserFolders, CloseAndExitRemoveTheTemporaryDatabaseUnlessSavedIntoIt) {
  writeFile(path("in/small.odx-d"), kSmallOdx);
  QDir().mkpath(path("kept"));
  const struct {
    const char* what;
    UINT command;
    bool change;
    int check;   // the answer to "before saving?"
    int answer;  // to "Save changes"
  } cases[] = {
      {"Close, untouched", ID_FILE_CLOSE, false, IDNO, IDNO},
      {"Exit, untouched", ID_APP_EXIT, false, IDNO, IDNO},
      {"Exit, untouched, checked", ID_APP_EXIT, false, IDYES, IDNO},
      {"Exit, untouched, Yes", ID_APP_EXIT, false, IDNO, IDYES},
      {"Close, changed, No", ID_FILE_CLOSE, true, IDNO, IDNO},
      {"Exit, changed, No", ID_APP_EXIT, true, IDNO, IDNO},
      {"Exit, changed, Yes", ID_APP_EXIT, true, IDNO, IDYES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(start({cs(path("in/small.odx-d")).GetString()}));
    setForceProject(0);
    ASSERT_EQ(docs().size(), 1u);
    const QString db = QString::fromUtf16(docs()[0]->GetPathName().GetString());
    ASSERT_TRUE(QFileInfo::exists(db));
    if (c.change) {
      DbManager* manager = docs()[0]->getDbManager();
      manager->getDatabaseRoot()->appendDiagLayerContainers()->setShortName(u"Typed");
      manager->getDatabase()->commit(true);
    }
    QFile::remove(path("kept/exit.qyd"));
    app_->OnIdle(0);
    EXPECT_TRUE(docs()[0]->GetTitle().Right(2) == u" *") << kelmot::test::utf8(docs()[0]->GetTitle());
    {
      kelmot::test::PromptScript script;
      script.messageBox(u"before saving?", c.check);
      if (c.answer) script.messageBox(u"Save changes in", c.answer);
      if (c.answer == IDYES) script.file(AfxPromptKind::FileSave, {cs(path("kept/exit.qyd"))});
      frame()->SendMessage(WM_COMMAND, c.command, 0);
      kelmot::test::pump(20);
      std::string asked;
      for (const CString& seen : script.log()) asked += kelmot::test::utf8(seen) + "; ";
      EXPECT_EQ(script.log().size(), 2u + (c.answer == IDYES ? 1u : 0u)) << asked;
    }
    if (c.command == ID_FILE_CLOSE) {
      EXPECT_TRUE(docs().empty());
    }
    EXPECT_FALSE(QFileInfo::exists(db)) << db.toStdString();
    EXPECT_EQ(QFileInfo::exists(path("kept/exit.qyd")), c.answer == IDYES);
    if (c.answer == IDYES) EXPECT_EQ(containerCount(path("kept/exit.qyd")), c.change ? 2u : 1u);
    stop();
    EXPECT_TRUE(entries("tmp").isEmpty()) << entries("tmp").join(' ').toStdString();
  }
}

TEST_F(UserFolders, AFailedImportLeavesNoDatabaseBehind) {
  writeFile(path("in/broken.odx-d"), "<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER");
  writeFile(path("in/broken.pdx"), "not a zip");
  const struct {
    const char* file;
    const char16_t* message;
  } cases[] = {{"in/broken.odx-d", u"Import failed!"}, {"in/broken.pdx", u"Import of PDX package"}};
  ASSERT_TRUE(start());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    {
      kelmot::test::PromptScript script;
      script.messageBox(c.message);
      drop(frame(), {cs(path(c.file))});
      EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_TRUE(docs().empty());
    EXPECT_TRUE(frame()->isStartPageVisible());
    EXPECT_TRUE(entries("tmp").isEmpty()) << entries("tmp").join(' ').toStdString();
  }
  stop();
  // Named on the command line: the message, then the start's end.
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"Import failed!");
    EXPECT_FALSE(start({cs(path("in/broken.odx-d")).GetString()}));
  }
  EXPECT_TRUE(entries("tmp").isEmpty()) << entries("tmp").join(' ').toStdString();
  EXPECT_TRUE(entries("home").isEmpty());
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

// Reopening a database comes back to the layer and element the user left, and the Description
// Area shows that element's description without another click.
TEST_F(Databases, ReopeningComesBackToTheLeftElementAndShowsItsDescription) {
  const QString file = path("data/back.qyd");
  makeDatabase(file, {u"C"});
  {
    ODB* db = openKelmotDb(MString(cs(file).GetString()).c_str(), false);
    ASSERT_TRUE(db);
    OmxKelmotDbPtr root = db->getRoot();
    OmxEcuVariantPtr v = root->getDiagLayerContainers(0)->appendEcuVariants();
    v->setShortName(u"V");
    v->getOrCreateDescription()->setContent(u"<p>layer text</p>");
    auto s = v->appendDiagComms(eOmxClass_DiagService);
    s->setShortName(u"S");
    s->getOrCreateDescription()->setContent(u"<p>service text</p>");
    db->commit(true);
    ASSERT_TRUE(db->write());
    v = nullptr; s = nullptr; root = nullptr;
    db->release();
  }
  ASSERT_TRUE(start());
  CKelEdiXDoc* doc = openDoc(file);
  ASSERT_NE(doc, nullptr);
  kelmot::test::pump();
  DbManager* m = doc->getDbManager();
  OmxEcuVariantPtr v = m->getDatabaseRoot()->getDiagLayerContainers(0)->getEcuVariants(0);
  ASSERT_TRUE(doc->getLocationTree()->selectByPath(CString(v->getPath()), false));
  kelmot::test::pump();
  ODBObjectPtr service = v->getDiagComms(0);
  ASSERT_EQ(doc->getItemTree()->selectByPath(CString(service->getPath())), 1);
  kelmot::test::pump();
  ASSERT_TRUE(m->hasCurrentElement());
  v = nullptr; service = nullptr;
  {
    kelmot::test::PromptScript script;
    script.messageBox(u"before saving?", IDNO);
    doc->OnFileClose();
  }
  kelmot::test::pump();

  doc = openDoc(file);
  ASSERT_NE(doc, nullptr);
  kelmot::test::pump(20);
  m = doc->getDbManager();
  OmxDiagLayerPtr layer = m->getCurrentDiagLayer();
  ASSERT_TRUE(layer) << "no layer came back";
  EXPECT_EQ(kelmot::test::utf8(CString(layer->getShortName())), "V");
  ASSERT_TRUE(m->hasCurrentElement()) << "no element came back";
  const ODBObjectPtr element(m->getCurrentElement(), false);
  EXPECT_EQ(kelmot::test::utf8(CString(static_cast<OmxNamedObject*>(element.get())->getShortName())), "S");
  auto* view = dynamic_cast<CDescriptionView*>(frame()->descriptionView());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->shownDescription(), nullptr) << "the Description Area is empty after the open";
  EXPECT_EQ(view->shownDescription(), static_cast<OmxNamedObject*>(element.get())->getDescription().get())
      << (view->shownDescription() == layer->getDescription().get() ? "the layer's is shown" : "");
  EXPECT_EQ(CWnd::GetFocus(), dynamic_cast<CWnd*>(doc->getItemTree()));
}

// Kelmot started again on a database (the project tool's "Open in Kelmot" names it on the command
// line) comes back to the element the author left, its node selected and its page shown.
TEST_F(Databases, StartedOnADatabaseTheLeftElementShowsItsPage) {
  const QString file = path("data/left.qyd");
  makeDatabase(file, {u"C"});
  changeDatabase(file, [](OmxKelmotDbPtr& root) {
    OmxEcuVariantPtr v = root->getDiagLayerContainers(0)->appendEcuVariants();
    v->setShortName(u"V");
    v->appendDiagComms(eOmxClass_DiagService)->setShortName(u"S");
    OmxCatalogPtr catalog = root->appendCatalogs();
    catalog->setShortName(u"PDX");
    catalog->appendAblocks()->setShortName(u"Block");
    OmxVehicleInfoSpecPtr vehicles = root->appendVehicleInfoSpecs();
    vehicles->setShortName(u"VIS");
    OmxVehicleInformationPtr info = vehicles->appendVehicleInformations();
    info->setShortName(u"Car");
    info->appendLogicalLinks()->setShortName(u"Link");
  });
  const struct Row {
    const char* what;
    std::function<ODBObjectPtr(OmxKelmotDbPtr)> location, element;
    const char* page;
  } rows[] = {
      {"a service of a layer", [](OmxKelmotDbPtr r) { return ODBObjectPtr(r->getDiagLayerContainers(0)->getEcuVariants(0).object()); },
       [](OmxKelmotDbPtr r) { return ODBObjectPtr(r->getDiagLayerContainers(0)->getEcuVariants(0)->getDiagComms(0)); },
       "CDiagServiceDialog"},
      {"an A-block of a PDX catalog", [](OmxKelmotDbPtr r) { return ODBObjectPtr(r->getCatalogs(0).object()); },
       [](OmxKelmotDbPtr r) { return ODBObjectPtr(r->getCatalogs(0)->getAblocks(0).object()); }, "CABlockDialog"},
      {"a logical link of a vehicle information", [](OmxKelmotDbPtr r) { return ODBObjectPtr(r->getVehicleInfoSpecs(0).object()); },
       [](OmxKelmotDbPtr r) { return ODBObjectPtr(r->getVehicleInfoSpecs(0)->getVehicleInformations(0)->getLogicalLinks(0).object()); },
       "CLogicalLinkDialog"},
  };
  auto leaveAndStartAgain = [&](const Row& row) {
    ASSERT_TRUE(start());
    CKelEdiXDoc* doc = openDoc(file);
    ASSERT_NE(doc, nullptr);
    kelmot::test::pump();
    DbManager* m = doc->getDbManager();
    ASSERT_TRUE(doc->getLocationTree()->selectByPath(CString(row.location(m->getDatabaseRoot())->getPath()), false));
    kelmot::test::pump();
    ASSERT_EQ(doc->getItemTree()->selectByPath(CString(row.element(m->getDatabaseRoot())->getPath())), 1);
    kelmot::test::pump();
    {
      kelmot::test::PromptScript script;
      script.messageBox(u"before saving?", IDNO);
      doc->OnFileClose();
    }
    stop();

    ASSERT_TRUE(start({cs(file).GetString()}));
    kelmot::test::pump(20);
    ASSERT_EQ(app_->openDocuments().size(), 1u);
    doc = app_->openDocuments()[0];
    m = doc->getDbManager();
    const ODBObjectPtr left = row.element(m->getDatabaseRoot());
    ASSERT_TRUE(m->hasCurrentElement()) << "no element came back";
    EXPECT_EQ(ODBObjectPtr(m->getCurrentElement(), false).get(), left.get());
    const CItemInfo* selected = doc->getItemTree()->getSelectedRecord();
    EXPECT_EQ(selected ? selected->object : nullptr, left.get());
    auto* f = dynamic_cast<CExpertViewFrame*>(doc->getExpertViewFrame());
    ASSERT_NE(f, nullptr);
    auto* pane = dynamic_cast<CEmptyDialog*>(f->propertyPane());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->getCurrentDialog(), nullptr) << "the page is blank";
    EXPECT_STREQ(pane->getCurrentDialogClass(), row.page);
    EXPECT_TRUE(pane->getCurrentDialog()->IsWindowVisible());
    kelmot::test::captureWindow(f, std::string("started_on_database_") + (row.page + 1) + ".png");
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    leaveAndStartAgain(row);
    stop();
  }
}

// A database named on the command line gets its frame before the main window shows: its
// navigators still take their own width (their names whole), not what is left of the frame
// beside the pane.
TEST_F(Databases, ADatabaseOpenedAtStartUpLaysOutItsPanes) {
  const QString file = path("data/startup.qyd");
  makeDatabase(file, {u"C"});
  ASSERT_TRUE(start({cs(file).GetString()}));
  ASSERT_EQ(app_->openDocuments().size(), 1u);
  auto* f = dynamic_cast<CExpertViewFrame*>(app_->openDocuments()[0]->getExpertViewFrame());
  ASSERT_NE(f, nullptr);
  kelmot::test::pump(20);
  CRect navigators, pane;
  f->locationTree()->GetWindowRect(&navigators);
  f->propertyPane()->GetWindowRect(&pane);
  EXPECT_GE(navigators.Width(), CExpertViewFrame::kDefaultPaneSize - 4) << "the pane beside it: " << pane.Width();
  EXPECT_GT(pane.Width(), navigators.Width());
}

// A frame placed from a stored rectangle of a larger screen, before the main window had its size,
// shows whole in the MDI area once the main window is up.
TEST_F(Databases, ADatabaseOpenedAtStartUpInALargerStoredFrameShowsItWhole) {
  const QString file = path("data/startup_large.qyd");
  makeDatabase(file, {u"C"});
  ASSERT_TRUE(start());
  setDialogPosRect(kelmot::names::ExpertViewWindow, CRect(0, 0, 5000, 4000));
  setDialogFlags(kelmot::names::ExpertViewWindow, 0);
  setDialogShowCmd(kelmot::names::ExpertViewWindow, SW_SHOWNORMAL);
  stop();
  // The main window as a first start sizes it, before and after the frame is placed.
  keepFirstStartSize_ = true;
  ASSERT_TRUE(start({cs(file).GetString()}));
  ASSERT_EQ(app_->openDocuments().size(), 1u);
  auto* f = dynamic_cast<CExpertViewFrame*>(app_->openDocuments()[0]->getExpertViewFrame());
  ASSERT_NE(f, nullptr);
  kelmot::test::pump(20);
  ASSERT_FALSE(f->IsZoomed());
  EXPECT_EQ(outsideMdiArea(f), "");
}

}  // namespace
}  // namespace shelltest
