// A scratch database with one layer under a real DbManager, over a registry store in a
// temporary folder, for the documentation dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "editors/DialogBases.h"
#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "platform/mfc/afxapp.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/win32/winreg.h"
#include "tests/support/kelmot_test_support.h"

namespace admintest {

using kelmot::test::u8;

struct TestApp : CWinApp {
  TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

// A popup that hosts one panel in its frame and hands its DbManager down to it.
class CPageHost : public CColDialog, public DbView {
 public:
  ~CPageHost() override { destroyView(); }
  // Creates the popup from the tests' host template, its frame subclassed, with the manager.
  bool create(DbManager& manager);
  CSubDlgFrame frame;
};

struct AdminDb : ::testing::Test {
  QTemporaryDir dir;
  TestApp app;
  DbManager manager{nullptr};
  OmxDiagLayerContainerPtr container;
  OmxBaseVariantPtr variant;

  void SetUp() override {
    ::setenv("KELMOT_REGISTRY_DIR", dir.filePath("registry").toUtf8().constData(), 1);
    kelmot::registry::reloadStore();
    ASSERT_TRUE(manager.openDatabase(CString(reinterpret_cast<const char16_t*>(dir.filePath("admin.qyd").utf16())), false));
    container = manager.getDatabaseRoot()->appendDiagLayerContainers();
    container->setShortName(u"DLC");
    variant = container->appendBaseVariants();
    variant->setShortName(u"BV");
    commit();
  }
  void TearDown() override {
    container = OmxDiagLayerContainerPtr();
    variant = OmxBaseVariantPtr();
    manager.closeDatabase(true, false);
  }
  void commit() { manager.getDatabase()->commit(true); }
  uint32_t undoSteps() { return manager.getDatabase()->getUndoCount(); }
};

}  // namespace admintest
