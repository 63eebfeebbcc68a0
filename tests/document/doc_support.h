// Shared pieces of the document tests: a folder with the program's folders in it, real
// database files of a chosen kind, and a document with a recording view.
#pragma once

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "document/KelEdiXDoc.h"
#include "hub_support.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxapp.h"
#include "tests/support/test_paths.h"

namespace doctest {

namespace fs = std::filesystem;
using hubtest::Recorder;

inline CString cs(const fs::path& p) { return CString::FromUtf8(p.string()); }
inline bool isRoot() { return ::geteuid() == 0; }

// Sets the version word of a database file as an older or newer library would have written it.
inline void setFileVersion(const fs::path& file, uint32_t version) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE info SET value=" + std::to_string(version) + " WHERE key='version'";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A database file with one container "C"; edit changes the root before it is written.
inline void makeDatabase(const fs::path& file, const std::function<void(ODB*, OmxKelmotDbPtr)>& edit = {}) {
    ODB* db = createKelmotDb(MString(cs(file).GetString()).c_str());
    ASSERT_TRUE(db);
    OmxKelmotDbPtr root = db->getRoot();
    root->setOdxVersion(u"2.2.0");
    root->appendDiagLayerContainers()->setShortName(u"C");
    if (edit) edit(db, root);
    db->commit(true);
    ASSERT_TRUE(db->write());
    root = nullptr;
    db->release();
}

// The program's folders inside one temporary folder, the application object, and hooks that
// answer as a shell without windows would.
struct DocFixture : ::testing::Test {
    odxtest::ScratchDir scratch;
    std::unique_ptr<CWinApp> app;
    COutputView output;
    bool createOnOpen = false;
    bool explicitBrowser = false;

    fs::path dir() const { return scratch.path(); }
    fs::path file(const char* name) const { return scratch / name; }

    void SetUp() override {
        fs::create_directories(dir() / "config");
        fs::create_directories(dir() / "install" / "projects");
        fs::create_directories(dir() / "temp");
        setenv("BRAMKIT_CONFIG_PATH", (dir() / "config").c_str(), 1);
        setenv("BRAMKIT_INSTALLATION_PATH", (dir() / "install").c_str(), 1);
        unsetenv("BRAMKIT_PROJECT_PATH");
        setenv("TEMP", (dir() / "temp").c_str(), 1);
        if (!AfxGetApp()) {
            app = std::make_unique<CWinApp>(u"JQV Kelmot");
            app->LoadStdProfileSettings(9);
        }
        auto& s = dbHubServices();
        s.isCreateOnOpen = [this] { return createOnOpen; };
        s.isExplicitBrowserOpen = [this] { return explicitBrowser; };
        s.outputView = [this] { return &output; };
    }
    void TearDown() override {
        // The temporary folder of the next test's scratch folder.
        unsetenv("TEMP");
        dbHubServices() = DbHubServices();
        DbManager::setApiVersionForTests(0);
        AfxSetPromptMode(AfxPromptMode::Script);
    }
};

// A document as the framework makes one: never deleted by its own close.
inline std::unique_ptr<CKelEdiXDoc> newDocument() {
    auto doc = std::make_unique<CKelEdiXDoc>();
    doc->m_bAutoDelete = FALSE;
    return doc;
}

}  // namespace doctest
