// The output area is shared by the open databases: the search and the check results it shows
// are those of the database whose frame is active, each coming back with its frame.
#include <QDir>

#include <functional>

#include "document/resources/resource.h"
#include "ecuview/EcuViewFrame.h"
#include "ev_fixture.h"
#include "expertview/FindDialog.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/check/checker.h"

namespace evtest {
namespace {

// The lines a channel holds.
std::vector<std::string> lines(COutputView* view, int channel) {
    view->flush();
    std::vector<std::string> out;
    for (int i = 0; i < view->getLineCount(channel); ++i) out.push_back(u8(view->getLineText(channel, i)));
    return out;
}

class OutputPerDatabase : public ExpertView {
protected:
    // The frame the database shows in: its Expert-View, else its ECU-View.
    static CMDIChildWnd* frameShowing(CKelEdiXDoc* d) {
        if (CExpertViewFrame* f = frameOf(d)) return f;
        return dynamic_cast<CMDIChildWnd*>(d->getEcuViewFrame());
    }
    void activate(CKelEdiXDoc* d) { focusFrame(frameShowing(d)); }
    // Check database consistency on the document: the Consistency lines it leaves.
    std::vector<std::string> checkedLines(COutputView* view) {
        command(frameOf(doc), 32827);
        for (int i = 0; i < 300 && lines(view, kOutputConsistency).size() < 2; ++i) pump(10);
        pump();
        return lines(view, kOutputConsistency);
    }
    // Find with the dialog answered as the author fills it.
    void find(CKelEdiXDoc* d, const char16_t* text) {
        PromptScript script;
        script.dialog(IDD_FIND_DIALOG, [text](CDialog& dlg) {
            dlg.SetDlgItemText(IDC_FIND_STRING, text);
            dlg.CheckDlgButton(IDC_FIND_WHOLE_DATABASE, BST_CHECKED);
            dlg.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        command(frameShowing(d), kelmot::ev::ID_EDIT_FIND);
        pump();
    }
    // Another database's frame shows inOther of the channel's lines (none of a database's own);
    // the first database's frame shows own again.
    void expectLinesAcrossAnotherDatabase(COutputView* view, int channel, const std::vector<std::string>& own,
                                          const std::vector<std::string>& inOther = {}) {
        CKelEdiXDoc* second = openAnother("db/b.qyd");
        ASSERT_NE(second, nullptr);
        activate(second);
        EXPECT_EQ(lines(view, channel), inOther);
        activate(doc);
        EXPECT_EQ(lines(view, channel), own);
        save(second);
        frameOf(second)->SendMessage(WM_CLOSE);
        pump();
    }
    // The first database open, committed and active; the output area's view.
    COutputView* openFirst() {
        openDocument();
        manager->getDatabase()->commit(true);
        activate(doc);
        return frame()->outputBar().getView();
    }
    // The first database imports a small file; the Import channel's lines.
    std::vector<std::string> importFile(COutputView* view) {
        const QString file = path("in/Good.odx-d");
        shelltest::writeFile(file,
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ODX MODEL-VERSION=\"2.2.0\"><DIAG-LAYER-CONTAINER "
                             "ID=\"Good\"><SHORT-NAME>Good</SHORT-NAME></DIAG-LAYER-CONTAINER></ODX>\n");
        doc->importOdxFileList({cs(file)});
        pump();
        return lines(view, kOutputImport);
    }
};

TEST_F(OutputPerDatabase, TheFindAndCheckResultsShownAreThoseOfTheActiveDatabase) {
    openDocument();
    manager->getDatabase()->commit(true);
    COutputView* view = frame()->outputBar().getView();
    ASSERT_NE(view, nullptr);
    const std::string first = u8(doc->GetPathName());
    activate(doc);
    find(doc, u"V");
    const std::vector<std::string> foundInFirst = lines(view, kOutputFind);
    ASSERT_FALSE(foundInFirst.empty());
    ASSERT_EQ(foundInFirst.front(), first);
    command(frameOf(doc), 32827);   // Check database consistency
    for (int i = 0; i < 300 && lines(view, kOutputConsistency).empty(); ++i) pump(10);
    const std::vector<std::string> checkedFirst = lines(view, kOutputConsistency);
    ASSERT_FALSE(checkedFirst.empty());
    ASSERT_EQ(checkedFirst.front(), first);

    for (int shownIn : {0, 1}) {
        SCOPED_TRACE(shownIn ? "the other database in the ECU-View" : "the other database in the Expert-View");
        CKelEdiXDoc* second = openAnother(shownIn ? "db/ecu.qyd" : "db/b.qyd", shownIn);
        ASSERT_NE(second, nullptr);
        const std::string other = u8(second->GetPathName());
        // The other database: none of the first one's results.
        activate(second);
        for (int channel : {kOutputFind, kOutputConsistency})
            for (const std::string& line : lines(view, channel)) EXPECT_NE(line, first) << "channel " << channel;
        find(second, u"BV");
        const std::vector<std::string> foundInOther = lines(view, kOutputFind);
        ASSERT_FALSE(foundInOther.empty());
        EXPECT_EQ(foundInOther.front(), other);
        // Back in the first: its own results again, and then the other's with its frame.
        activate(doc);
        EXPECT_EQ(lines(view, kOutputFind), foundInFirst);
        EXPECT_EQ(lines(view, kOutputConsistency), checkedFirst);
        activate(second);
        EXPECT_EQ(lines(view, kOutputFind), foundInOther);
        EXPECT_TRUE(lines(view, kOutputConsistency).empty());
        save(second);
        frameShowing(second)->SendMessage(WM_CLOSE);
        pump();
        activate(doc);
        EXPECT_EQ(lines(view, kOutputFind), foundInFirst);
    }
}

// A check's findings say so once the data changed after it (an undo among the changes), and a
// new check replaces them.
TEST_F(OutputPerDatabase, TheCheckResultIsMarkedOutOfDateOnceTheDataChanges) {
    openDocument();
    manager->getDatabase()->commit(true);
    COutputView* view = frame()->outputBar().getView();
    ASSERT_NE(view, nullptr);
    activate(doc);
    auto check = [&] { return checkedLines(view); };
    const std::vector<std::string> checked = check();
    ASSERT_GE(checked.size(), 2u);
    EXPECT_EQ(lines(view, kOutputConsistency), checked) << "the check itself changes nothing";
    addService(variant.object(), u"S_NEW");
    manager->getDatabase()->commit(true);
    command(frameOf(doc), 57643);   // Edit > Undo
    pump();
    std::vector<std::string> after = lines(view, kOutputConsistency);
    ASSERT_EQ(after.size(), checked.size() + 1);
    EXPECT_EQ(after.back(), std::string(u8(CString(kConsistencyOutOfDate))));
    pump();
    EXPECT_EQ(lines(view, kOutputConsistency).size(), checked.size() + 1) << "marked once";
    EXPECT_EQ(check(), checked);
}

// A new catalog checked, then undone: its findings leave the Consistency tab at once (the other
// findings and the word that the check is out of date stay); a check again shows them as before.
TEST_F(OutputPerDatabase, UndoingANewCatalogTakesItsFindingsOutOfTheConsistencyTab) {
    openDocument();
    // A finding that stays: a DOP of a short name the checker refuses.
    variant->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps()->setShortName(u"DOP Bare");
    manager->getDatabase()->commit(true);
    COutputView* view = frame()->outputBar().getView();
    ASSERT_NE(view, nullptr);
    activate(doc);
    auto check = [&] { return checkedLines(view); };
    auto naming = [](const std::vector<std::string>& all, const char* part) {
        std::vector<std::string> out;
        for (const std::string& l : all)
            if (l.find(part) != std::string::npos) out.push_back(l);
        return out;
    };
    const std::vector<std::string> before = check();
    {
        PromptScript script;
        script.dialog(IDD_SHORTNAME_DLG, [](CDialog& d) {
            d.SetDlgItemText(IDC_SHORTNAME, u"PDX_New");
            d.SendMessage(WM_COMMAND, IDOK, 0);
            return -1;
        });
        command(frameOf(doc), kelmot::ev::ID_NEW_PDX_CATALOG);
    }
    ASSERT_EQ(manager->getDatabaseRoot()->getCatalogsCount(), 1u);
    const std::vector<std::string> checked = check();
    ASSERT_FALSE(naming(checked, "<Catalog::PDX_New>").empty()) << "the new catalog's findings";
    ASSERT_FALSE(naming(checked, "DOP Bare").empty());
    command(frameOf(doc), 57643);   // Edit > Undo
    pump();
    ASSERT_EQ(manager->getDatabaseRoot()->getCatalogsCount(), 0u);
    const std::vector<std::string> after = lines(view, kOutputConsistency);
    EXPECT_TRUE(naming(after, "<Catalog::PDX_New>").empty()) << after.size();
    EXPECT_EQ(naming(after, "DOP Bare"), naming(checked, "DOP Bare"));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), checked.front());
    EXPECT_EQ(after.back(), std::string(u8(CString(kConsistencyOutOfDate))));
    EXPECT_EQ(check(), before);
}

// An import's lines belong to the database that imported: another database's frame does not
// show them, and they come back with the importing database's frame.
TEST_F(OutputPerDatabase, TheImportChannelShowsTheImportOfTheActiveDatabase) {
    COutputView* view = openFirst();
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> imported = importFile(view);
    ASSERT_FALSE(imported.empty());
    expectLinesAcrossAnotherDatabase(view, kOutputImport, imported);
}

// The check an export runs after "Yes" belongs to its database too: another database's frame
// shows none of its findings, and they come back with their database's frame.
TEST_F(OutputPerDatabase, TheCheckBeforeAnExportStaysWithItsDatabase) {
    openDocument();
    addService(variant.object(), u"S_BROKEN")->getRequestRef()->setOdxLink(u"NOWHERE");
    manager->getDatabase()->commit(true);
    COutputView* view = frame()->outputBar().getView();
    ASSERT_NE(view, nullptr);
    activate(doc);
    {
        PromptScript script;
        script.messageBox(u"Currently the database is unchecked!", IDYES);
        script.messageBox(u"The database is not consistent! Export is not possible!");
        command(frameOf(doc), 32826);   // Export > Database as ODX 2.2.0
        EXPECT_EQ(script.remaining(), 0u);
    }
    const std::vector<std::string> checked = lines(view, kOutputConsistency);
    ASSERT_FALSE(checked.empty());
    CKelEdiXDoc* second = openAnother("db/b.qyd");
    ASSERT_NE(second, nullptr);
    activate(second);
    EXPECT_EQ(lines(view, kOutputConsistency), std::vector<std::string>{});
    activate(doc);
    EXPECT_EQ(lines(view, kOutputConsistency), checked);
}

// The Export channel is one view of the output area: an export's lines stay as they are whichever
// database's frame is active.
TEST_F(OutputPerDatabase, TheExportChannelKeepsItsLinesWhicheverDatabaseIsActive) {
    // The checks before the exports find nothing that stops them.
    struct Lenient {
        Lenient() {
            DatabaseCheckConfig* c = getCheckerConfiguration();
            for (uint32_t i = 0; i < c->getRuleCount(); ++i) c->getRule(i)->setCurrentSeverity(c->getRule(i)->getMinimumSeverity());
        }
        ~Lenient() { getCheckerConfiguration()->resetToDefaults(); }
    } lenient;
    openDocument();
    OmxComparamSubsetPtr subset = manager->getDatabaseRoot()->appendComparamSubsets();
    subset->setShortName(u"CPS");
    subset->setOdxId(u"CPS.id");
    subset->setCategory(u"APPLICATION");
    manager->getDatabase()->commit(true);
    COutputView* view = frame()->outputBar().getView();
    ASSERT_NE(view, nullptr);
    activate(doc);
    struct Road {
        const char* name;
        std::function<void()> run;
    };
    const Road roads[] = {
        {"selected category as ODX",
         [&] {
             manager->setCurrentComparamSubset(subset);
             PromptScript script;
             script.file(AfxPromptKind::FileSave, {cs(path("CPS.odx-cs"))});
             command(frameOf(doc), 32778);   // Export > Selected category as ODX 2.2.0
         }},
        {"database as ODX",
         [&] {
             manager->getDatabaseRoot()->setConsistencyState(0);   // checked
             QDir().mkpath(path("all"));
             PromptScript script;
             script.messageBox(u"Do you want to take over", IDYES);
             script.file(AfxPromptKind::Folder, {cs(path("all"))});
             command(frameOf(doc), 32826);   // Export > Database as ODX 2.2.0
         }},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        activate(doc);
        r.run();
        for (int i = 0; i < 300 && (lines(view, kOutputExport).empty() || lines(view, kOutputExport).back() != "**** EXPORT FINISHED ****"); ++i)
            pump(10);
        const std::vector<std::string> exported = lines(view, kOutputExport);
        ASSERT_FALSE(exported.empty());
        ASSERT_EQ(exported.back(), "**** EXPORT FINISHED ****");
        expectLinesAcrossAnotherDatabase(view, kOutputExport, exported, exported);
    }
}

// After File > Save As the channels follow their database under its new path: another database's
// frame shows none of its check, find or import, its own frame shows them again (the Find and
// Consistency channels headed by the new path), and so back and forth; a database opened
// afterwards shows none of them either.
TEST_F(OutputPerDatabase, TheChannelsFollowTheirDatabaseThroughASaveAs) {
    COutputView* view = openFirst();
    ASSERT_NE(view, nullptr);
    const std::vector<std::string> imported = importFile(view);
    ASSERT_FALSE(imported.empty());
    find(doc, u"V");
    std::vector<std::string> found = lines(view, kOutputFind);
    ASSERT_FALSE(found.empty());
    command(frameOf(doc), 32827);   // Check database consistency
    for (int i = 0; i < 300 && lines(view, kOutputConsistency).size() < 2; ++i) pump(10);
    pump();
    std::vector<std::string> checked = lines(view, kOutputConsistency);
    ASSERT_GE(checked.size(), 2u);
    ASSERT_EQ(checked.front(), u8(doc->GetPathName()));
    CKelEdiXDoc* second = openAnother("db/b1.qyd");
    ASSERT_NE(second, nullptr);
    auto expectNoneOfTheFirst = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(lines(view, kOutputConsistency), std::vector<std::string>{});
        EXPECT_EQ(lines(view, kOutputImport), std::vector<std::string>{});
        EXPECT_EQ(lines(view, kOutputFind), std::vector<std::string>{});
    };
    activate(second);
    expectNoneOfTheFirst("before the Save As");

    activate(doc);
    setForceProject(0);
    {
        PromptScript script;
        script.file(AfxPromptKind::FileSave, {cs(path("db/a1.qyd"))});
        command(frameOf(doc), ID_FILE_SAVE_AS_DATABASE);   // File > Save As
        pump();
    }
    ASSERT_EQ(doc->GetPathName(), cs(path("db/a1.qyd")));
    checked.front() = found.front() = u8(doc->GetPathName());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(lines(view, kOutputConsistency), checked);
        EXPECT_EQ(lines(view, kOutputFind), found);
        EXPECT_EQ(lines(view, kOutputImport), imported);
        activate(second);
        expectNoneOfTheFirst("the other database");
        activate(doc);
    }
    CKelEdiXDoc* third = openAnother("db/c1.qyd");
    ASSERT_NE(third, nullptr);
    activate(third);
    expectNoneOfTheFirst("a database opened afterwards");
    activate(doc);
    EXPECT_EQ(lines(view, kOutputConsistency), checked);
    EXPECT_EQ(lines(view, kOutputImport), imported);
}

}  // namespace
}  // namespace evtest
