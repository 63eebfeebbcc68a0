// The files a package brought along go with its catalog: once the catalog is cut or removed in the
// navigator, F7 names the job's code file the database no longer holds, and the export is
// refused instead of writing documents that name a file that is not there.
#include "ev_fixture.h"

#include <filesystem>

#include "hub/DbClipboard.h"
#include "hub/OutputViewBar.h"
#include "tests/support/testdata.h"

namespace evtest {
namespace {

namespace fs = std::filesystem;

// Imports a package, takes its catalog away in two ways and checks after each that F7 reports the
// lost code file and that the export stops at a message box with nothing written. The fixture
// hands the hub services a clipboard whose copy succeeds for whatever it is given. Each pass
// checks the intact database first, removes the catalog, checks again, tries the export and then
// undoes its own steps. The second pass therefore needs the first one's undo to have restored
// everything.
struct Clipboard : DbClipboard {
    bool copy(ODBObject*, bool) override { return true; }
    void paste(DbManager&) override {}
};

class CatalogFiles : public ExpertView {
protected:
    Clipboard clipboard;

    void beforeOpen() override { dbHubServices().clipboard = [this] { return &clipboard; }; }
    void TearDown() override {
        // The hook captures this and returns the address of a member, so it has to go before the
        // fixture object does; left in place, a later call would reach a destroyed clipboard.
        dbHubServices().clipboard = nullptr;
        ExpertView::TearDown();
    }
    COutputView* output() { return frame()->outputBar().getView(); }
    // Joins the channel's lines into one text, each ended by a newline, so that one find covers
    // the whole channel; an empty channel gives an empty string.
    std::string channel(int number) {
        pump(5);
        std::string all;
        for (int i = 0; i < output()->getLineCount(number); ++i) all += u8(output()->getLineText(number, i)) + "\n";
        return all;
    }
    void press(int key) {
        kelmot::test::showActive(frame());
        CWnd* focus = CWnd::GetFocus();
        // The key goes where the focus is, and to the active MDI child if no window has it.
        kelmot::test::pressKey(focus ? focus : frame()->MDIGetActive(), key);
        pump();
    }
    // The catalog chosen in the Category Navigator, which keeps the focus.
    void selectCatalog(ODBObject* catalog) {
        CExpertViewFrame* f = evFrame();
        ASSERT_TRUE(f->locationTree()->selectByPath(CString(catalog->getPath()), false));
        f->locationTree()->SetFocus();
        pump();
    }
};

TEST_F(CatalogFiles, TheCodeFileGoneWithItsCatalogIsAFindingAndTheExportIsRefused) {
    const fs::path package = kelmot::test::testdataDir() / "odxtools/somersault.pdx";
    if (!fs::exists(package)) GTEST_SKIP() << "no test data folder (KELMOT_TESTDATA)";
    struct Road {
        const char* what;
        UINT command;
        // Message boxes to script for the command, with the answer to each: cutting has none,
        // removing has one that is answered with yes.
        std::vector<std::pair<const char16_t*, int>> questions;
    };
    const Road roads[] = {
        {"Cut", kelmot::ev::ID_EDIT_CUT_CMD, {}},
        {"Remove PDX", kelmot::ev::ID_REMOVE_PDX, {{u"Do you really want to delete the selected item? ", IDYES}}},
    };
    openDocument();
    {
        PromptScript script;
        script.file(AfxPromptKind::FileOpen, {cs(QString::fromStdString(package.string()))});
        doc->OnImportPdx();
        ASSERT_EQ(script.remaining(), 0u);
    }
    ODB* db = manager->getDatabase();
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    ASSERT_EQ(root->getCatalogsCount(), 1u);
    // The package's one fault besides the catalog's: a NOT-INHERITED-DOP naming no DOP.
    OmxDiagLayerContainerPtr somersault = root->findDiagLayerContainers(u"somersault");
    ASSERT_TRUE(somersault);
    OmxEcuVariantPtr assiduous = somersault->findEcuVariants(u"somersault_assiduous");
    ASSERT_TRUE(assiduous && assiduous->getParentRefsCount() == 1);
    OmxParentRefPtr parent = assiduous->getParentRefs(0);
    while (parent->getNotInheritedDopsCount()) parent->removeNotInheritedDops(parent->getNotInheritedDops(0).object());
    db->commit(true);
    // Taken after the commit, so the undo at the end of a pass stops short of the clean-up above.
    // It runs down to this count, however many steps the command added.
    const uint32_t imported = db->getUndoCount();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        press(Qt::Key_F7);
        // In the second pass this also shows that the undo brought the file back and that the
        // earlier finding no longer stands in the channel.
        EXPECT_EQ(channel(kOutputConsistency).find("jobs.py"), std::string::npos) << channel(kOutputConsistency);

        selectCatalog(root->getCatalogs(0).object());
        {
            PromptScript script;
            for (auto [text, answer] : road.questions) script.messageBox(text, answer);
            command(evFrame(), road.command);
            EXPECT_EQ(script.remaining(), 0u);
        }
        ASSERT_EQ(root->getCatalogsCount(), 0u) << "the catalog is gone";

        press(Qt::Key_F7);
        const std::string found = channel(kOutputConsistency);
        EXPECT_NE(found.find("Error  106 (E2): Missing required file \"jobs.py\" of CODE-FILE"), std::string::npos) << found;
        // Holds only because the NOT-INHERITED-DOP entries were removed beforehand; a second fault
        // would change the number.
        EXPECT_NE(found.find("Consistency 1 error(s)"), std::string::npos) << found;

        const fs::path out = fs::path(path("out").toStdString());
        // Emptied in each pass, so that the check for an empty folder speaks of this export alone.
        fs::remove_all(out);
        fs::create_directories(out);
        {
            PromptScript script;
            script.messageBox(u"The database is not consistent! Export is not possible!");
            doc->OnExportAsOdx();
            EXPECT_EQ(script.remaining(), 0u);
        }
        EXPECT_TRUE(fs::is_empty(out)) << "nothing exported";

        while (db->getUndoCount() > imported) doc->OnEditUndo();
        pump();
        ASSERT_EQ(root->getCatalogsCount(), 1u) << "the catalog is back";
    }
}

}  // namespace
}  // namespace evtest
