// A Kelmot application object in this process, over temporary configuration folders and a
// fresh registry store.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/KelmixApp.h"
#include "appconfig/settings.h"
#include "app/MainFrame.h"
#include "app/StartPage.h"
#include "app/resources/resource.h"
#include "document/resources/resource.h"
#include "platform/mfc/afxcmn.h"
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "platform/win32/winreg.h"
#include "tests/support/kelmot_test_support.h"

namespace shelltest {

inline void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

inline CString cs(const QString& s) { return CString::FromUtf8(s.toStdString()); }

// A database file with containers of these names.
inline void makeDatabase(const QString& file, std::vector<const char16_t*> containers = {u"C"}) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile::remove(file);
  ODB* db = createKelmotDb(MString(cs(file).GetString()).c_str());
  ASSERT_TRUE(db);
  OmxKelmotDbPtr root = db->getRoot();
  root->setOdxVersion(u"2.2.0");
  for (const char16_t* name : containers) root->appendDiagLayerContainers()->setShortName(name);
  db->commit(true);
  ASSERT_TRUE(db->write());
  root = nullptr;
  db->release();
}

// Opens a database file, lets change work on its root, and writes what it made.
inline void changeDatabase(const QString& file, const std::function<void(OmxKelmotDbPtr&)>& change) {
  ODB* db = openKelmotDb(MString(cs(file).GetString()).c_str(), false);
  ASSERT_TRUE(db);
  {
    OmxKelmotDbPtr root = db->getRoot();
    change(root);
    db->commit(true);
    ASSERT_TRUE(db->write());
  }
  db->release();
}

// A database that the ECU-View can show: its first container holds a protocol and the base
// variant "BV" (with a parent reference to the protocol).
inline void makeEcuDatabase(const QString& file, std::vector<const char16_t*> containers = {u"C"}) {
  makeDatabase(file, containers);
  changeDatabase(file, [](OmxKelmotDbPtr& root) {
    OmxDiagLayerContainerPtr container = root->getDiagLayerContainers(0);
    OmxProtocolPtr protocol = container->appendProtocols();
    protocol->setShortName(u"P");
    OmxBaseVariantPtr base = container->appendBaseVariants();
    base->setShortName(u"BV");
    base->appendParentRefs(eOmxClass_ProtocolParentRef)->setTargetTarget(protocol.get());
  });
}

// An ECU database whose base variant holds the service "S_READ" of the functional class
// "FC_READ", so that the ECU-View shows the service under its functional unit.
inline void makeEcuDatabaseWithService(const QString& file) {
  makeEcuDatabase(file);
  changeDatabase(file, [](OmxKelmotDbPtr& root) {
    OmxDiagLayerPtr base(root->getDiagLayerContainers(0)->getBaseVariants(0).object());
    OmxFunctClassPtr unit = base->appendFunctClasss();
    unit->setShortName(u"FC_READ");
    OmxDiagServicePtr service(static_cast<OmxDiagService*>(base->appendDiagComms(eOmxClass_DiagService).get()));
    service->setShortName(u"S_READ");
    service->addFunctClassRefs(unit.get());
  });
}

// The number of containers of a database file.
inline uint32_t containerCount(const QString& file) {
  ODB* db = openKelmotDb(MString(cs(file).GetString()).c_str(), true);
  if (!db) return 0;
  uint32_t n = OmxKelmotDbPtr(db->getRoot())->getDiagLayerContainersCount();
  db->release();
  return n;
}

class Shell : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  std::unique_ptr<CKelmixApp> app_;

  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QString defaultConfig() const { return path("install/Config"); }
  QString userConfig() const { return path("user"); }

  QByteArray savedTemp_;
  bool hadTemp_ = false;
  void SetUp() override {
    useFoldersIn(dir_.path());
    writeFile(defaultConfig() + "/JqvConfig.txt", "product = JQV Kelmot\n");
    // A temporary folder of the test's own: what Kelmot leaves there (and finds there at its
    // start, as a killed run's work) is no other run's.
    hadTemp_ = qEnvironmentVariableIsSet("TMPDIR");
    savedTemp_ = qgetenv("TMPDIR");
    QDir().mkpath(path("tmp"));
    ::setenv("TMPDIR", path("tmp").toUtf8().constData(), 1);
  }
  // The registry, configuration and data folders of a Kelmot in that folder (the test's own).
  static void useFoldersIn(const QString& base) {
    ::setenv("KELMOT_REGISTRY_DIR", (base + "/registry").toUtf8().constData(), 1);
    ::setenv("BRAMKIT_DEFAULT_CONFIG_PATH", (base + "/install/Config").toUtf8().constData(), 1);
    ::setenv("BRAMKIT_CONFIG_PATH", (base + "/user").toUtf8().constData(), 1);
    ::setenv("XDG_DATA_HOME", (base + "/data").toUtf8().constData(), 1);
    kelmot::registry::reloadStore();
  }
  void TearDown() override {
    stop();
    ::unsetenv("BRAMKIT_DEFAULT_CONFIG_PATH");
    ::unsetenv("BRAMKIT_CONFIG_PATH");
    if (hadTemp_) ::setenv("TMPDIR", savedTemp_.constData(), 1);
    else ::unsetenv("TMPDIR");
  }

  // Runs the start-up with these arguments; the result of InitInstance. The main window gets the
  // size the tests were written for, unless a test asks for the first start's own.
  bool keepFirstStartSize_ = false;
  bool start(std::vector<const char16_t*> args = {}) {
    app_ = std::make_unique<CKelmixApp>();
    for (const char16_t* a : args) app_->m_arguments.push_back(a);
    bool ok = app_->InitInstance() != FALSE;
    if (frame() && !keepFirstStartSize_) frame()->GetQWidget()->resize(1100, 760);
    kelmot::test::pump();
    return ok;
  }
  void stop() {
    if (!app_) return;
    app_->CloseAllDocuments(FALSE);
    if (CWnd* main = app_->m_pMainWnd; main && main->GetSafeHwnd()) main->DestroyWindow();
    AfxSetMainWnd(nullptr);
    app_->ExitInstance();
    app_.reset();
    QCoreApplication::processEvents();
  }
  CMainFrame* frame() const { return app_ ? app_->mainFrame() : nullptr; }
  // Opens the database in the ECU-View, the view the author asked for, without the ECU question.
  CKelEdiXDoc* openInEcuView(const QString& file) {
    setShowSwitchDlgAlways(0);
    app_->m_requestedView = 1;
    auto* doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(file), false));
    kelmot::test::pump();
    return doc;
  }
  // File > New in a project of that name, as the New-database dialog takes it.
  void newProjectDatabase(const char16_t* name) {
    setForceProject(1);
    kelmot::test::PromptScript script;
    script.dialog(IDD_NEW_DATABASE, [name](CDialog& d) {
      d.SetDlgItemText(IDC_NEW_DATABASE_NAME, name);
      d.SendMessage(WM_COMMAND, IDOK);
      return IDOK;
    });
    frame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
  }
  // The start page's "Create database based on a protocol template": the file and the one
  // template chosen in their prompts.
  void createFromTemplate(const QString& file, const char16_t* protocol) {
    kelmot::test::PromptScript script;
    script.file(AfxPromptKind::FileSave, {cs(file)})
        .dialog(IDD_SELECT_PROT_TEMPLATES, [protocol](CDialog& d) {
          auto* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_PROT_TEMPLATE_LIST));
          for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItemText(i, 0) == CString(protocol)) list->SetCheck(i, TRUE);
          d.SendMessage(WM_COMMAND, IDOK);
          return IDOK;
        });
    frame()->startPageClient().page().SendMessage(WM_COMMAND, MAKEWPARAM(kelmot::res::IDC_SP_FROM_TEMPLATE, BN_CLICKED), 0);
    kelmot::test::pump();
    EXPECT_EQ(script.remaining(), 0u);
  }
  // What of a child frame lies outside the MDI area: empty when it shows whole, else its size and
  // the area's.
  std::string outsideMdiArea(CWnd* child) const {
    CRect area, r, inside;
    CWnd* client = CWnd::FromHandle(frame()->m_hWndMDIClient);
    client->GetClientRect(&area);
    client->ClientToScreen(&area);
    child->GetWindowRect(&r);
    inside.IntersectRect(&r, &area);
    if (inside == r) return std::string();
    return std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + " at " + std::to_string(r.left - area.left) +
           "," + std::to_string(r.top - area.top) + " in " + std::to_string(area.Width()) + "x" + std::to_string(area.Height());
  }
  CString title() const {
    CString t;
    frame()->GetWindowText(t);
    return t;
  }
  // The state a menu item of the command gets as its pop-up opens.
  bool commandEnabled(UINT id) const {
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, id, u"x");
    CCmdUI ui;
    ui.m_pMenu = &popup;
    ui.m_nID = id;
    ui.m_nIndexMax = 1;
    ui.DoUpdate(frame(), TRUE);
    return (popup.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0;
  }
};

// The shell with one open database holding a container "C" with an ECU variant "V".
class ShellWithDocument : public Shell {
 protected:
  CKelEdiXDoc* doc = nullptr;
  DbManager* manager = nullptr;
  OmxEcuVariantPtr variant;

  void TearDown() override {
    variant = nullptr;
    Shell::TearDown();
  }
  // Runs after the main window stands and before the document opens: what the window installs
  // (the clipboard, say) a test can replace here.
  virtual void beforeOpen() {}
  void openDocument() {
    ASSERT_TRUE(start());
    beforeOpen();
    makeDatabase(path("db/a.qyd"));
    doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/a.qyd")), false));
    ASSERT_NE(doc, nullptr);
    kelmot::test::pump();
    manager = doc->getDbManager();
    variant = manager->getDatabaseRoot()->getDiagLayerContainers(0)->appendEcuVariants();
    variant->setShortName(u"V");
  }
};

}  // namespace shelltest
