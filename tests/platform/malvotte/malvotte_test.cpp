// The wizards: the audience-filtered ODX export and the runtime database of a project database.
#include "platform/malvotte/ExportWizardDlg.h"
#include "platform/malvotte/WizardCore.h"
#include "platform/malvotte/malvotte.h"
#include "platform/malvotte/resources/resource.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/meta.h"
#include "tests/support/kelmot_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The counter separates folders within one process: the audience test has the database's folder
// and an output folder in use at once.
struct ScratchDir {
    fs::path dir = fs::temp_directory_path() / ("malvotte_test." + std::to_string(::getpid()) + "." + std::to_string(counter()++));
    ScratchDir() { fs::remove_all(dir); fs::create_directories(dir); }
    ~ScratchDir() { std::error_code ec; fs::remove_all(dir, ec); }
    static int& counter() { static int n = 0; return n; }
    const fs::path& path() const { return dir; }
    fs::path operator/(const std::string& name) const { return dir / name; }
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream is closed when the statement ends, so the file can be read straight
// afterwards.
void writeFile(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Four services: for all, not for after-sales and after-market, only for the additional
// audience "Workshop", and for every audience but "Workshop".
const char* kLayer = R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0"><DIAG-LAYER-CONTAINER ID="DLC"><SHORT-NAME>DLC</SHORT-NAME>
 <BASE-VARIANTS><BASE-VARIANT ID="BV"><SHORT-NAME>BV</SHORT-NAME>
  <DIAG-COMMS>
   <DIAG-SERVICE ID="S_ALL"><SHORT-NAME>ForAll</SHORT-NAME></DIAG-SERVICE>
   <DIAG-SERVICE ID="S_FACTORY"><SHORT-NAME>Factory</SHORT-NAME>
    <AUDIENCE IS-AFTERSALES="false" IS-AFTERMARKET="false"/></DIAG-SERVICE>
   <DIAG-SERVICE ID="S_WORKSHOP"><SHORT-NAME>WorkshopOnly</SHORT-NAME>
    <AUDIENCE IS-SUPPLIER="false" IS-DEVELOPMENT="false" IS-MANUFACTURING="false" IS-AFTERSALES="false" IS-AFTERMARKET="false">
     <ENABLED-AUDIENCE-REFS><ENABLED-AUDIENCE-REF ID-REF="AA_WS"/></ENABLED-AUDIENCE-REFS></AUDIENCE></DIAG-SERVICE>
   <DIAG-SERVICE ID="S_NOTWS"><SHORT-NAME>NotWorkshop</SHORT-NAME>
    <AUDIENCE><DISABLED-AUDIENCE-REFS><DISABLED-AUDIENCE-REF ID-REF="AA_WS"/></DISABLED-AUDIENCE-REFS></AUDIENCE></DIAG-SERVICE>
  </DIAG-COMMS>
  <ADDITIONAL-AUDIENCES><ADDITIONAL-AUDIENCE ID="AA_WS"><SHORT-NAME>Workshop</SHORT-NAME></ADDITIONAL-AUDIENCE></ADDITIONAL-AUDIENCES>
 </BASE-VARIANT></BASE-VARIANTS>
</DIAG-LAYER-CONTAINER></ODX>
)";

// Names come out in the order of this list, not of the XML, so expected lists must follow it too.
// Matching the whole SHORT-NAME element keeps "Workshop" from counting as "WorkshopOnly".
std::vector<std::string> servicesIn(const std::string& xml) {
    std::vector<std::string> out;
    for (const char* s : {"ForAll", "Factory", "WorkshopOnly", "NotWorkshop"})
        if (xml.find(std::string("<SHORT-NAME>") + s + "</SHORT-NAME>") != std::string::npos) out.push_back(s);
    return out;
}

// Holds a project database imported from the layer above. The destructor body releases the
// database before the members go, so the file is closed by the time `dir` removes its folder.
struct Database {
    ScratchDir dir;
    MString path;
    ODB* db = nullptr;
    Database() {
        writeFile(dir / "layer.odx-d", kLayer);
        path = orvadb::fromUtf8((dir / "Project.qyd").string());
        db = createKelmotDb(path.c_str());
        ImportSettings s;
        s.setImportProperties(false, false, false, true, true, false, false, false);
        EXPECT_TRUE(importODXToDatabase(db, {orvadb::fromUtf8((dir / "layer.odx-d").string())}, nullptr, s, nullptr));
        // Commit, then write: the wizards are given the path of this file, and the audience test
        // expects no pending changes afterwards.
        db->commit(true);
        EXPECT_TRUE(db->write());
    }
    ~Database() {
        // Null when a test has already released the database itself.
        if (db) db->release();
    }
};

}  // namespace

TEST(MalvotteAudiences, TheFilterKeepsWhatIsMeantForAnyChosenAudience) {
    Database d;
    // The five standard audiences come first and the additional ones of the database follow. The
    // dialog test relies on this order.
    EXPECT_EQ(malvotte::audiencesOf(d.db),
              (std::vector<MString>{u"Supplier", u"Development", u"Manufacturing", u"AfterSales", u"AfterMarket", u"Workshop"}));
    // A service stays if one chosen audience may see it. AfterMarket with Workshop keeps all four:
    // NotWorkshop through AfterMarket, Factory and WorkshopOnly through Workshop. With nothing
    // chosen, only the service without an AUDIENCE element remains.
    const struct { std::vector<MString> chosen; std::vector<std::string> kept; } cases[] = {
        {{u"AfterSales"}, {"ForAll", "NotWorkshop"}},
        {{u"Manufacturing"}, {"ForAll", "Factory", "NotWorkshop"}},
        // an additional audience that an AUDIENCE neither enables nor disables is not excluded
        {{u"Workshop"}, {"ForAll", "Factory", "WorkshopOnly"}},
        {{u"AfterMarket", u"Workshop"}, {"ForAll", "Factory", "WorkshopOnly", "NotWorkshop"}},
        {{u"Supplier", u"Development"}, {"ForAll", "Factory", "NotWorkshop"}},
        {{}, {"ForAll"}},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so the file read below cannot be left from the previous one.
        ScratchDir out;
        ASSERT_EQ(malvotte::exportByAudience(d.db, c.chosen, orvadb::fromUtf8(out.path().string())), 0u);
        // The export uses the name of the imported file.
        const std::string xml = readFile(out / "layer.odx-d");
        EXPECT_EQ(servicesIn(xml), c.kept) << (c.chosen.empty() ? "none" : orvadb::toUtf8(c.chosen.front()));
    }
    // the author's database is untouched
    EXPECT_FALSE(d.db->hasPendingChanges());
    // This service was filtered out of several exports, yet it is still in the source database.
    EXPECT_NE(orvadb::findByOdxId(d.db, u"S_WORKSHOP"), nullptr);
    // A missing database gives 2, the same code the wizards return for a path they cannot open.
    EXPECT_EQ(malvotte::exportByAudience(nullptr, {u"Supplier"}, u"/tmp"), 2u);
}

TEST(MalvotteExportWizard, TheDialogChoosesAudiencesAndFolder) {
    Database d;
    // Does not exist yet and has a space in its name; the export has to create it.
    const fs::path outDir = d.dir / "odx out";
    kelmot::test::PromptScript script;
    // Registered before the wizard runs, because the dialog is modal and the handler acts while
    // `runExportWizard` is waiting.
    script.dialog(IDD_MALVOTTE_EXPORT_WIZARD, [&](CDialog& dialog) {
        auto& dlg = static_cast<CExportWizardDlg&>(dialog);
        EXPECT_EQ(dlg.m_list.GetItemCount(), 6);
        CString folder;
        dlg.m_folderEdit.GetWindowText(folder);
        // The folder offered at first is the one that holds the database.
        EXPECT_EQ(kelmot::test::utf8(folder), d.dir.path().string());
        // Sets every row instead of only the wanted one, so the result does not depend on what is
        // ticked at the start. Row 3 follows from the order Supplier, Development, Manufacturing,
        // AfterSales.
        for (int i = 0; i < 6; ++i) dlg.m_list.SetCheck(i, i == 3);   // AfterSales only
        dlg.m_folderEdit.SetWindowText(CString(outDir.string().c_str()));
        kelmot::test::captureWindow(&dlg, "malvotte_export_wizard.png");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;   // not reached: OK ended the dialog
    });
    EXPECT_EQ(runExportWizard(nullptr, CString(d.path), 5), 0u);
    EXPECT_EQ(servicesIn(readFile(outDir / "layer.odx-d")), (std::vector<std::string>{"ForAll", "NotWorkshop"}));

    // Nothing ticked is refused with a message; Cancel then ends the wizard.
    script.dialog(IDD_MALVOTTE_EXPORT_WIZARD, [&](CDialog& dialog) {
        auto& dlg = static_cast<CExportWizardDlg&>(dialog);
        // All rows are cleared, so OK meets an empty choice.
        for (int i = 0; i < 6; ++i) dlg.m_list.SetCheck(i, FALSE);
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        // This value does count, unlike in the first run: the refused OK left the dialog open, and
        // Cancel makes the wizard return 1.
        return IDCANCEL;
    });
    // Has to be scripted before the run as well, since the message appears while the dialog
    // handler is still in its SendMessage call.
    script.messageBox(u"at least one audience", IDOK);
    EXPECT_EQ(runExportWizard(nullptr, CString(d.path), 5), 1u);
    // No dialog is scripted for this call: the database cannot be opened, so the wizard ends with
    // 2.
    EXPECT_EQ(runExportWizard(nullptr, CString(u"/no/such/db.qyd"), 5), 2u);
}

TEST(MalvotteDatabaseWizard, WritesTheRuntimeDatabaseBesideTheProjectDatabase) {
    Database d;
    // the database is open in this program (its file locked): the wizard works on it
    ASSERT_EQ(runDatabaseWizard(nullptr, CString(d.path), 4), 0u);
    // The runtime database keeps the project's folder and name; only the extension changes, from
    // .qyd to .jyr.
    const MString runtime = malvotte::runtimeDatabasePath(d.path);
    EXPECT_EQ(orvadb::toUtf8(runtime), (d.dir / "Project.jyr").string());
    ODB* copy = openKelmotDb(runtime.c_str(), true);
    ASSERT_NE(copy, nullptr);
    // Looking up a service by its ODX id and comparing its full path shows that both the content
    // and the tree above it were carried over.
    ODBObject* service = orvadb::findByOdxId(copy, u"S_WORKSHOP");
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(orvadb::toUtf8(service->getPath()), "<DiagLayerContainer::DLC><BaseVariant::BV><DiagService::WorkshopOnly>");
    // The copy has to be closed before the file is removed and written again below.
    copy->release();
    for (const auto& e : fs::directory_iterator(d.dir.path()))   // no temporary left
        EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();

    // closed: the wizard opens the file itself
    d.db->release();
    // Keeps the destructor of `Database` from releasing it a second time.
    d.db = nullptr;
    // Removes the first result, so the file found afterwards must come from the second run.
    fs::remove(orvadb::toUtf8(runtime));
    EXPECT_EQ(runDatabaseWizard(nullptr, CString(d.path), 4), 0u);
    EXPECT_TRUE(fs::exists(orvadb::toUtf8(runtime)));
    EXPECT_EQ(runDatabaseWizard(nullptr, CString(u"/no/such/db.qyd"), 4), 2u);
}
