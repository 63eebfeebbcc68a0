// A real DbManager on a new database file in a temporary folder, with the layer dialogs installed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dialogs/layers/LayerDialogs.h"
#include "editors/DbControl.h"
#include "editors/DialogBases.h"
#include "editors/EditorServices.h"
#include "hub/DbManager.h"
#include "navigators/LocationDialogs.h"
#include "platform/mfc/afxapp.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "tests/support/kelmot_test_support.h"

namespace layertest {

inline std::string u8(const CString& s) { return kelmot::test::utf8(s); }
inline std::string u8(const MString& s) { return orvadb::toUtf8(s); }

// A top-level window for pages and panels: a DbView with one panel frame.
class CPageHost : public CColDialog, public DbView {
public:
    ~CPageHost() override { destroyView(); }
    CSubDlgFrame frame;
};

struct TestApp : CWinApp {
    TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

struct LayerFixture : ::testing::Test {
    TestApp app;
    std::filesystem::path dir;
    DbManager manager{nullptr};
    LocationDialogs savedDialogs;
    EditorServices savedEditors;

    void SetUp() override {
        char tmpl[] = "/tmp/kelmot_layers_XXXXXX";
        dir = mkdtemp(tmpl);
        savedDialogs = locationDialogs();
        savedEditors = editorServices();
        installLayerDialogs();
        ASSERT_TRUE(manager.openDatabase(CString((dir / "layers.qyd").string().c_str()), false));
    }
    void TearDown() override {
        manager.closeDatabase(true, false);
        locationDialogs() = savedDialogs;
        editorServices() = savedEditors;
        std::filesystem::remove_all(dir);
    }
    OmxKelmotDbPtr root() { return manager.getDatabaseRoot(); }
    ODB* db() { return manager.getDatabase(); }
};

}  // namespace layertest
