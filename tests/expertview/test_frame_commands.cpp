// The frame's Find, PDX catalog and compare commands, run as the menus run them.
#include <unistd.h>

#include <fstream>

#include "dialogs/services/MessagePages.h"
#include "document/CompareTool.h"
#include "ev_fixture.h"
#include "expertview/FindDialog.h"
#include "hub/ItemInfo.h"
#include "lists/EditListControl.h"
#include "navigators/EmptyDialog.h"
#include "panels/NameEntryDialogs.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afxmenu.h"
#include "platform/orvadb/odx/odx_import.h"
#include "platform/pellacor/wizard.h"
#include "tests/support/compare_tool_stub.h"
#include "tests/support/testdata.h"

namespace fs = std::filesystem;

namespace evtest {
using namespace kelmot::ev;
namespace {

// Shared ground for the tests that run the frame's commands. A test scripts the answers to the
// modal dialogs first, then sends the command, then reads the result from the database, the Find
// channel or the Category Navigator's selection. The script has to exist before the command,
// because the command does not return until its dialog has closed.
class FrameCommands : public ExpertView {
protected:
    void SetUp() override {
        // The base set-up has to come first: openDocument works on what it prepares. After it the
        // tests use doc, manager, variant and evFrame() without opening anything themselves.
        ExpertView::SetUp();
        openDocument();
    }
    OmxKelmotDbPtr root() const { return manager->getDatabaseRoot(); }
    ODB* db() const { return manager->getDatabase(); }
    // The output view is reached through a hook that may be unset, and the result is null then.
    // Tests that depend on the output therefore assert output() before they search.
    COutputView* output() const { return dbHubServices().outputView ? dbHubServices().outputView() : nullptr; }
    // Reads the Find channel whatever channel is showing. The flush comes before the count, so
    // lines the view still holds back are included. Without a view the result is empty, and a
    // comparison with expected lines fails instead of crashing.
    std::vector<std::string> findLines() {
        std::vector<std::string> lines;
        COutputView* view = output();
        if (!view) return lines;
        view->flush();
        for (int i = 0; i < view->getLineCount(kOutputFind); ++i) lines.push_back(u8(view->getLineText(kOutputFind, i)));
        return lines;
    }
    // The Find dialog answered with a text and the whole-database option.
    void scriptFind(PromptScript& script, const char16_t* text, bool wholeDatabase, int result = IDOK) {
        // The lambda runs when the command opens the dialog, after this function has returned, so
        // it captures by value. The text is captured as a pointer: pass a literal or something
        // else that outlives the script. All three boxes are set explicitly, so the search does
        // not depend on the state the dialog opens with.
        script.dialog(IDD_FIND_DIALOG, [=](CDialog& d) {
            auto& find = static_cast<FindDialog&>(d);
            find.stringCombo.SetWindowText(text);
            find.CheckDlgButton(IDC_FIND_MATCH_CASE, BST_UNCHECKED);
            find.CheckDlgButton(IDC_FIND_WHOLE_WORD, BST_UNCHECKED);
            find.CheckDlgButton(IDC_FIND_WHOLE_DATABASE, wholeDatabase ? BST_CHECKED : BST_UNCHECKED);
            // Sent as a button command, so the dialog's own OK or Cancel handling runs with the
            // text and boxes set above.
            d.SendMessage(WM_COMMAND, result, 0);
            return result;
        });
    }
    // The short-name dialog answered with a name (null: cancelled); records the name it showed.
    void scriptName(PromptScript& script, const char16_t* name, std::string* shown = nullptr,
                    std::string* caption = nullptr) {
        // The two output strings are captured as pointers and written while the dialog is open, so
        // they must outlive the script. Either may be null when the test does not need it.
        script.dialog(IDD_SHORTNAME_DLG, [=](CDialog& d) {
            auto& dlg = static_cast<CShortNameDlg&>(d);
            if (shown) *shown = u8(dlg.m_shortName.GetString());
            if (caption) {
                CString t;
                d.GetWindowText(t);
                *caption = u8(t);
            }
            // Comes after the recording above, so a cancelled dialog still reports the name and
            // caption it showed.
            if (!name) return IDCANCEL;
            dlg.m_shortName.SetString(name);
            // Ends the dialog directly and so goes past its OK handler. A test of the check on the
            // entered name has to send IDOK as a command instead.
            d.EndDialog(IDOK);
            return IDOK;
        });
    }
    // Gives the object behind the Category Navigator's selected node, or null when no node is
    // selected, so a comparison with an expected object fails cleanly in that case.
    ODBObject* selectedLocation() const {
        const CItemInfo* record = evFrame()->locationTree()->getSelectedRecord();
        return record ? record->object : nullptr;
    }
};

}  // namespace

// ---------------------------------------------------------------- Find

TEST_F(FrameCommands, FindWritesTheChannelForTheChosenScopeAndNothingWithoutAText) {
    CExpertViewFrame* f = evFrame();
    ASSERT_TRUE(output());
    addService(variant.object(), u"EngineSpeed");
    addService(variant.object(), u"Other");
    const std::string docPath = u8(doc->GetPathName());
    const std::string servicePath = u8(CString(variant->getDiagComms(0)->getPath()));
    {
        PromptScript script;
        // Lower case on purpose: with "match case" off it has to hit EngineSpeed.
        scriptFind(script, u"enginespeed", true);
        command(f, ID_EDIT_FIND);
    }
    // The whole channel is compared, so a hit on the service Other would fail here too. One hit
    // gives four lines: the document, the heading, the hit and the end line. The next search
    // expects a complete list again, which shows that a search replaces the earlier lines and does
    // not append to them.
    EXPECT_EQ(findLines(), (std::vector<std::string>{docPath, "Searching for \"enginespeed\"",
                                                     "Found in \"ShortName\" of " + servicePath, "Finished."}));
    EXPECT_EQ(output()->getCurrentChannel(), kOutputFind);
    // Not the whole database and no current location: the lines say why nothing was searched.
    manager->setCurrentLocation(nullptr);
    {
        PromptScript script;
        scriptFind(script, u"enginespeed", false);
        command(f, ID_EDIT_FIND);
    }
    EXPECT_EQ(findLines(), (std::vector<std::string>{docPath, "Searching for \"enginespeed\"",
                                                     "Nothing was searched: select an ODX category or a diagnostic "
                                                     "layer, or tick \"Search whole database\".",
                                                     "Finished."}));
    // The current layer is the scope when there is no current container.
    manager->setCurrentDiagLayer(OmxDiagLayerPtr(variant.object()));
    {
        PromptScript script;
        scriptFind(script, u"Other", false);
        command(f, ID_EDIT_FIND);
    }
    EXPECT_EQ(findLines().size(), 4u);
    // Cancel, or OK with nothing to search, leaves the channel as it was.
    for (int result : {IDCANCEL, IDOK}) {
        PromptScript script;
        // The two rounds differ in their reason: Cancel comes with a text that would be found, OK
        // with an empty text. Neither may start a search.
        scriptFind(script, result == IDOK ? u"" : u"Other", true, result);
        command(f, ID_EDIT_FIND);
        EXPECT_EQ(findLines().size(), 4u) << result;
    }
    doc->m_browserMode = true;
    // Find stays on in browser mode, unlike the catalog commands tested further down, which
    // browser mode turns off.
    EXPECT_EQ(commandState(f, ID_EDIT_FIND), 1);
}

// The whole database is searched for a name: a DOP's short name and the DOP-SNREFs that name it
// are found; a double-click on a parameter's line opens its request and selects its row.
TEST_F(FrameCommands, FindFindsShortNameReferencesAndALineOfAParameterSelectsItsRow) {
    CExpertViewFrame* f = evFrame();
    ASSERT_TRUE(output());
    OmxDataObjectPropPtr dop = variant->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
    // The searched text DOP_Lin is just a part of this name. It matches because "whole word" is
    // off.
    dop->setShortName(u"DOP_Lin2");
    OmxRequestPtr request = variant->appendRequests();
    request->setShortName(u"RQ");
    std::vector<OmxParamPtr> params;
    // P_A gets no reference below. P_B is then not the first parameter, so a page that merely
    // opened on its first row would fail the last check of this test.
    for (const char16_t* n : {u"P_A", u"P_B", u"P_C"}) {
        OmxParamPtr p = request->appendParams(eOmxClass_ParamValue);
        p->setShortName(n);
        params.push_back(p);
    }
    // The references carry the text DOP_Lin while the DOP is called DOP_Lin2, so no DOP of the
    // referenced name is set up here. The search has to match the text of the reference itself.
    params[1]->getDopRef()->setSnRef(u"DOP_Lin");
    params[2]->getDopRef()->setSnRef(u"DOP_Lin");
    db()->commit(true);
    {
        PromptScript script;
        scriptFind(script, u"DOP_Lin", true);
        command(f, ID_EDIT_FIND);
    }
    const std::vector<std::string> lines = findLines();
    auto lineOf = [&](const std::string& text) {
        return static_cast<int>(std::find(lines.begin(), lines.end(), text) - lines.begin());
    };
    const std::string paramB = u8(CString(ODBObjectPtr(params[1].object())->getPath()));
    const std::string paramC = u8(CString(ODBObjectPtr(params[2].object())->getPath()));
    EXPECT_LT(lineOf("Found in \"ShortName\" of " + u8(CString(ODBObjectPtr(dop.object())->getPath()))),
              static_cast<int>(lines.size()));
    const int b = lineOf("Found in ShortNameRef referencing a DOP: " + paramB);
    ASSERT_LT(b, static_cast<int>(lines.size())) << "the DOP-SNREF is not found";
    EXPECT_LT(lineOf("Found in ShortNameRef referencing a DOP: " + paramC), static_cast<int>(lines.size()));
    // The double-click on the line of P_B.
    output()->navigateFromClickedLine(b);
    pump();
    auto* pane = dynamic_cast<CEmptyDialog*>(f->propertyPane());
    ASSERT_TRUE(pane);
    auto* page = dynamic_cast<CMessagePage*>(pane->getCurrentDialog());
    ASSERT_TRUE(page) << "the request's page is not shown";
    // Compares the object behind the current row with P_B's, so it holds whatever text or position
    // the row has.
    EXPECT_EQ(page->grid().getRowObject(page->grid().getCurrentRow()).get(), params[1].object());
}

// ---------------------------------------------------------------- PDX catalogs

// The Category Navigator's selection is the document's node record: "Check for unused data"
// works on it, follows a rebuild of the navigators, and is off once the tree holds nothing.
TEST_F(FrameCommands, CheckForUnusedDataFollowsTheCategoryNavigatorsSelection) {
    CExpertViewFrame* f = evFrame();
    CLocationTree* locations = f->locationTree();
    CTreeCtrl& tree = locations->GetTreeCtrl();
    addService(variant.object(), u"Lonely");
    db()->commit(true);
    pump();
    // A click on the fixed root node, then on the layer.
    tree.SelectItem(tree.GetRootItem());
    pump();
    // Compares the addresses of the records, not their contents: the document has to refer to the
    // very record that the tree keeps for the selected node.
    EXPECT_EQ(doc->getCurrentItemInfo(), locations->getItemInfo(tree.GetRootItem()));
    HTREEITEM node = locations->findItemByObject(variant.object(), TVI_ROOT);
    ASSERT_NE(node, nullptr);
    tree.SelectItem(node);
    pump();
    EXPECT_EQ(doc->getCurrentItemInfo(), locations->getItemInfo(node));
    EXPECT_EQ(commandState(f, 32847), 1);
    command(f, 32847);
    // The check for unused data reports into the same channel as Find, so the same helper reads
    // its result.
    const std::vector<std::string> lines = findLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("DiagService::Lonely") != std::string::npos; }))
        << ::testing::PrintToString(lines);
    // A rebuild selects the location again: the record is the new node's.
    doc->refreshNavigators();
    pump();
    // Looked up again, because the handle from before the rebuild may not be used for the new
    // nodes.
    node = locations->findItemByObject(variant.object(), TVI_ROOT);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(doc->getCurrentItemInfo(), locations->getItemInfo(node));
    // The database closes and the tree empties: no record, the command is off and does nothing.
    doc->closeDatabase(true, false);
    pump();
    EXPECT_EQ(doc->getCurrentItemInfo(), nullptr);
    EXPECT_EQ(commandState(f, 32847), 0);
}

TEST_F(FrameCommands, PdxOfAllDataTakesTheNextNumberIsSelectedAndListsTheContainers) {
    CExpertViewFrame* f = evFrame();
    root()->appendCatalogs()->setShortName(u"PDXCatalog_1");
    root()->appendCatalogs()->setShortName(u"PDXCatalog_7");
    root()->appendCatalogs()->setShortName(u"Release");
    pump();
    // The names in use are PDXCatalog_1, PDXCatalog_7 and Release. The next number is one above
    // the highest, 7 + 1 = 8. It is neither the first gap, 2, nor the count plus one, 4, and a
    // name without the numbered prefix has no part in it.
    command(f, ID_CREATE_PDX_OF_ALL_DATA);
    ASSERT_EQ(root()->getCatalogsCount(), 4u);
    // New catalogs are appended, so after the three made above the new one has index 3.
    OmxCatalogPtr catalog = root()->getCatalogs(3);
    EXPECT_EQ(u8(catalog->getShortName()), "PDXCatalog_8");
    EXPECT_EQ(selectedLocation(), catalog.object());
    ASSERT_EQ(catalog->getAblocksCount(), 1u);
    EXPECT_EQ(u8(catalog->getAblocks(0)->getFiles(0)->getContent()), "C.odx-d");
    doc->m_browserMode = true;
    EXPECT_EQ(commandState(f, ID_CREATE_PDX_OF_ALL_DATA), 0);
}

TEST_F(FrameCommands, NewPdxIsMadeOnlyOnOkWithTheEnteredName) {
    CExpertViewFrame* f = evFrame();
    // Starts with a text the dialog would not show, so the later check for an empty name also
    // proves that the dialog opened and was read.
    std::string caption, shown = "unset";
    // The comma operator commits first and reads the count afterwards. Changes left open by the
    // set-up thus become a step of their own and are not counted against the cancelled command.
    const uint32_t undoBefore = (db()->commit(true), db()->getUndoCount());
    {
        PromptScript script;
        scriptName(script, nullptr, &shown, &caption);
        command(f, ID_NEW_PDX_CATALOG);
    }
    EXPECT_EQ(caption, "New PDX-Catalog");
    EXPECT_EQ(shown, "");
    EXPECT_EQ(root()->getCatalogsCount(), 0u);
    // A change left open by the cancelled command would become an undo step with this commit, and
    // the next line would see the count go up.
    db()->commit(true);
    EXPECT_EQ(db()->getUndoCount(), undoBefore);
    {
        PromptScript script;
        scriptName(script, u"Release_1");
        command(f, ID_NEW_PDX_CATALOG);
    }
    ASSERT_EQ(root()->getCatalogsCount(), 1u);
    OmxCatalogPtr catalog = root()->getCatalogs(0);
    EXPECT_EQ(u8(catalog->getShortName()), "Release_1");
    EXPECT_EQ(selectedLocation(), catalog.object());
    // Renaming shows the current name under "Change PDX".
    manager->setCurrentCatalog(catalog);
    // The first round cancels, the second enters Release_2. Both overwrite shown, so the check for
    // Release_1 after the loop looks at the second round and proves that the cancelled one changed
    // nothing. The cast gives both entries the same type, without which the loop's list would not
    // compile.
    for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"Release_2"}) {
        PromptScript script;
        scriptName(script, name, &shown, &caption);
        command(f, ID_CHANGE_PDX_CATALOG_NAME);
        EXPECT_EQ(caption, "Change PDX");
    }
    EXPECT_EQ(shown, "Release_1");
    EXPECT_EQ(u8(catalog->getShortName()), "Release_2");
}

// OK on an empty name says so and keeps the dialog, as the naming panel does; the catalog is made
// only under the name typed then. Renaming refuses the empty name alike.
TEST_F(FrameCommands, NewPdxAndItsRenameRefuseAnEmptyNameAtOk) {
    CExpertViewFrame* f = evFrame();
    // The two commands share one dialog. They run in this order because the second renames the
    // catalog that the first has made.
    struct Road {
        const char* what;
        UINT command;
    } roads[] = {{"New empty PDX", ID_NEW_PDX_CATALOG}, {"Change PDX catalog name", ID_CHANGE_PDX_CATALOG_NAME}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        // Does nothing in the first round, where no catalog exists yet. In the second it makes the
        // new catalog current, which the rename command needs.
        if (root()->getCatalogsCount()) manager->setCurrentCatalog(root()->getCatalogs(0));
        PromptScript script;
        script.dialog(IDD_SHORTNAME_DLG, [](CDialog& d) {
            auto& dlg = static_cast<CShortNameDlg&>(d);
            dlg.m_shortName.SetString(u"");
            // Sent as a command and not ended with EndDialog as scriptName does, so that the
            // dialog's own check of the name runs and can refuse.
            d.SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(d.IsWindowVisible()) << "the dialog stays for a name";
            dlg.m_shortName.SetString(u"Release_1");
            d.SendMessage(WM_COMMAND, IDOK, 0);
            return -1;
        });
        script.messageBox(u"ShortName must not be empty!", IDOK);
        command(f, road.command);
        // Nothing remaining means that both the dialog and the message box were really asked for.
        // Without this, a command that silently accepted the empty name could go unnoticed.
        EXPECT_EQ(script.remaining(), 0u);
        // One catalog after both rounds: the rename changes the existing catalog and does not add
        // another.
        ASSERT_EQ(root()->getCatalogsCount(), 1u);
        EXPECT_EQ(u8(root()->getCatalogs(0)->getShortName()), "Release_1");
    }
}

TEST_F(FrameCommands, PdxWizardCancelledLeavesNoCatalogAndUndoesAnEdit) {
    CExpertViewFrame* f = evFrame();
    {
        PromptScript script;
        script.dialog(IDD_PELLACOR_PDX_WIZARD, [](CDialog& d) {
            // A change is made inside the new catalog before Cancel, so Cancel has to take back
            // the catalog together with its contents.
            d.SendMessage(WM_COMMAND, IDC_PELLACOR_ADD_ABLOCK, 0);
            return IDCANCEL;
        });
        command(f, ID_NEW_PDX_WITH_WIZARD);
    }
    EXPECT_EQ(root()->getCatalogsCount(), 0u);
    {
        PromptScript script;
        script.dialog(IDD_PELLACOR_PDX_WIZARD, [](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"Made");
            d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            return static_cast<int>(ID_WIZFINISH);
        });
        command(f, ID_NEW_PDX_WITH_WIZARD);
    }
    ASSERT_EQ(root()->getCatalogsCount(), 1u);
    OmxCatalogPtr catalog = root()->getCatalogs(0);
    EXPECT_EQ(u8(catalog->getShortName()), "Made");
    // Gives the catalog a block that a cancelled edit must leave in place. The commit that follows
    // closes this change into a step before the undo count is read, so the count covers nothing
    // but what the wizard does.
    catalog->appendAblocks()->setShortName(u"Kept");
    db()->commit(true);
    const uint32_t undoBefore = db()->getUndoCount();
    manager->setCurrentCatalog(catalog);
    // Three changes, then Cancel: the catalog as before, no step of the wizard left.
    {
        PromptScript script;
        script.dialog(IDD_PELLACOR_PDX_WIZARD, [](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"Renamed");
            // The edits lie on both sides of a page change, the name before it and two blocks
            // after it. Cancel has to take back all of them, not just those of the page it is
            // pressed on.
            d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            d.SendMessage(WM_COMMAND, IDC_PELLACOR_ADD_ABLOCK, 0);
            d.SendMessage(WM_COMMAND, IDC_PELLACOR_ADD_ABLOCK, 0);
            return IDCANCEL;
        });
        command(f, ID_EDIT_PDX_WITH_WIZARD);
    }
    EXPECT_EQ(u8(catalog->getShortName()), "Made");
    ASSERT_EQ(catalog->getAblocksCount(), 1u);
    EXPECT_EQ(u8(catalog->getAblocks(0)->getShortName()), "Kept");
    EXPECT_EQ(db()->getUndoCount(), undoBefore);
    // OK keeps the changes and goes to the catalog.
    manager->setCurrentLocation(nullptr);
    {
        PromptScript script;
        script.dialog(IDD_PELLACOR_PDX_WIZARD, [](CDialog& d) {
            d.SendMessage(WM_COMMAND, IDC_PELLACOR_ADD_ABLOCK, 0);
            return static_cast<int>(ID_WIZFINISH);
        });
        // Clearing the location above leaves no current catalog, and the edit command needs one,
        // so it is set again here.
        manager->setCurrentCatalog(catalog);
        command(f, ID_EDIT_PDX_WITH_WIZARD);
    }
    // The block Kept and the one added in this run of the wizard.
    EXPECT_EQ(catalog->getAblocksCount(), 2u);
    EXPECT_EQ(selectedLocation(), catalog.object());
}

// The wizard's new catalog is offered under the next "PDXCatalog_" number, as the catalog of all
// data is named.
TEST_F(FrameCommands, PdxWizardOffersTheNextNumberedCatalogName) {
    CExpertViewFrame* f = evFrame();
    // With no catalog in the database the numbering starts at 1, which leaves 2 as the next name
    // for the wizard to offer.
    command(f, ID_CREATE_PDX_OF_ALL_DATA);
    ASSERT_EQ(root()->getCatalogsCount(), 1u);
    EXPECT_EQ(u8(root()->getCatalogs(0)->getShortName()), "PDXCatalog_1");
    std::string offered;
    {
        PromptScript script;
        script.dialog(IDD_PELLACOR_PDX_WIZARD, [&offered](CDialog& d) {
            CString name;
            d.GetDlgItemText(IDC_PELLACOR_SHORTNAME, name);
            offered = u8(name);
            // Finishes without touching the name field, so the catalog gets exactly the name that
            // was offered.
            return static_cast<int>(ID_WIZFINISH);
        });
        command(f, ID_NEW_PDX_WITH_WIZARD);
    }
    EXPECT_EQ(offered, "PDXCatalog_2");
    ASSERT_EQ(root()->getCatalogsCount(), 2u);
    EXPECT_EQ(u8(root()->getCatalogs(1)->getShortName()), "PDXCatalog_2");
}

TEST_F(FrameCommands, CatalogCommandsNeedACurrentCatalogOutsideBrowserMode) {
    CExpertViewFrame* f = evFrame();
    manager->setCurrentLocation(nullptr);
    // Making a catalog needs no current one, while renaming and editing do. The checks after
    // appendCatalogs show those two turning on as soon as a catalog is current.
    EXPECT_EQ(commandState(f, ID_NEW_PDX_WITH_WIZARD), 1);
    EXPECT_EQ(commandState(f, ID_NEW_PDX_CATALOG), 1);
    EXPECT_EQ(commandState(f, ID_CHANGE_PDX_CATALOG_NAME), 0);
    EXPECT_EQ(commandState(f, ID_EDIT_PDX_WITH_WIZARD), 0);
    OmxCatalogPtr catalog = root()->appendCatalogs();
    manager->setCurrentCatalog(catalog);
    EXPECT_EQ(commandState(f, ID_CHANGE_PDX_CATALOG_NAME), 1);
    EXPECT_EQ(commandState(f, ID_EDIT_PDX_WITH_WIZARD), 1);
    doc->m_browserMode = true;
    // The catalog is still current here, so the off state comes from browser mode alone.
    for (UINT id : {ID_NEW_PDX_WITH_WIZARD, ID_NEW_PDX_CATALOG, ID_CHANGE_PDX_CATALOG_NAME, ID_EDIT_PDX_WITH_WIZARD})
        EXPECT_EQ(commandState(f, id), 0) << id;
    // Without a current catalog the handlers do nothing (no dialog opens).
    doc->m_browserMode = false;
    manager->setCurrentLocation(nullptr);
    PromptScript none;
    // The handlers are called directly instead of through the menu path, so their own test for a
    // current catalog is reached even though the commands are off.
    f->OnChangePdxCatalogName();
    f->OnEditPdxWithWizard();
}

}  // namespace evtest

// ---------------------------------------------------------------- object compare

namespace evtest {
using namespace kelmot::ev;
namespace {

// A database in a folder with blanks and a stub compare tool that records its arguments.
class Compare : public ExpertView {
protected:
    // The tests work on this second document, its frame f and its manager m, and not on the
    // document that the base fixture opened.
    CKelEdiXDoc* other = nullptr;
    CExpertViewFrame* f = nullptr;
    DbManager* m = nullptr;
    OmxDiagLayerContainerPtr left, right;

    void SetUp() override {
        ExpertView::SetUp();
        // The stub tool goes into a program folder of this test's own, never beside the test
        // program, where other runs of this suite would find it and record into their files.
        ::setenv("BRAMKIT_INSTALLATION_PATH", path("bin").toUtf8().constData(), 1);
        // The folder is created but left without a tool. A test then puts the stub or the wrapper
        // of the real tool there, or leaves it empty to see the failure reported.
        fs::create_directories(path("bin").toStdString());
        openDocument();
        // Blanks in both the folder and the file name: if the command line were split at blanks,
        // the recorded arguments would come out as more entries.
        other = openAnother("my dbs/engine one.qyd");
        ASSERT_TRUE(other);
        f = frameOf(other);
        ASSERT_TRUE(f);
        m = other->getDbManager();
        left = m->getDatabaseRoot()->getDiagLayerContainers(0);
        left->setShortName(u"Engine");
        right = m->getDatabaseRoot()->appendDiagLayerContainers();
        right->setShortName(u"Engine two");
        // Saved: the tool is handed the database's own file.
        ASSERT_TRUE(other->OnSaveDocument(nullptr));
    }
    // The tool built beside kelmot, run where this test looks for it in its text mode, printing
    // into the file that the result names.
    fs::path realToolInTextMode() {
        // Writes a small shell script to the place where the frame looks for the tool. The script
        // passes its arguments on to the built tool with --text added, and its output is picked up
        // by printedInto.
        const fs::path installed = kelmot::test::binaryDir() / "bin" / "Vistrup";
        EXPECT_EQ(::access(installed.c_str(), X_OK), 0) << installed << " is not built beside kelmot";
        const fs::path out = path("compare.txt").toStdString();
        // An output file from an earlier run would be taken for the new result, because
        // printedInto waits for nothing more than the file's existence.
        fs::remove(out);
        std::ofstream script(compareToolPath());
        // The quoted "$@" keeps arguments with blanks whole. Output and exit status go to a .part
        // file first, which is renamed at the end. The result file therefore appears complete, and
        // a reader that polls for it does not catch half a text.
        script << "#!/bin/sh\n'" << installed.string() << "' --text \"$@\" > '" << out.string() << ".part' 2>&1\n"
               << "echo \"status $?\" >> '" << out.string() << ".part'\nmv '" << out.string() << ".part' '" << out.string() << "'\n";
        // Closed before it is used, so that the whole script is written out when the frame starts
        // it.
        script.close();
        fs::permissions(compareToolPath(), fs::perms::owner_all);
        return out;
    }
    // What the tool printed (waits up to 10 s for it).
    static std::string printedInto(const fs::path& out) {
        // 1000 rounds of 10,000 microseconds make the 10 seconds. If the file does not appear,
        // opening it fails and the result is an empty string, which the callers' checks then
        // report.
        for (int i = 0; i < 1000 && !fs::exists(out); ++i) usleep(10000);
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    void TearDown() override {
        // The references to database objects are dropped before the base fixture takes its
        // documents down, so they do not outlast the database they point into.
        left = right = nullptr;
        ExpertView::TearDown();
        ::unsetenv("BRAMKIT_INSTALLATION_PATH");
    }
    // Constructed with the fixture, before SetUp runs, so path() has to work by then.
    kelmot::test::CompareToolStub stub{fs::path(path("arguments.txt").toStdString())};
    fs::path record() const { return stub.record(); }
    void installTool() const { stub.install(fs::path(compareToolPath()).parent_path() / "Vistrup"); }
    std::vector<std::string> recorded() const { return stub.recorded(); }
    // The compare item's update through the frame, as a menu holding it asks.
    struct MenuProbe : CCmdUI {
        // Stays -1 when no handler answered the update. A handler's answer makes it 0 for off or 1
        // for on.
        int enabled = -1;
        std::string text;
        void Enable(BOOL on) override { enabled = on ? 1 : 0; }
        void SetText(LPCTSTR t) override { text = u8(CString(t)); }
    };
    MenuProbe updateCompareItem(CMenu* menu) {
        MenuProbe probe;
        probe.m_nID = ID_COMPARE_TO_SELECTED;
        // The handler gets the real menu along with the probe, because it removes the item from
        // that menu when there is nothing to compare with. The probe itself just records the state
        // and the text.
        probe.m_pMenu = menu;
        f->OnCmdMsg(ID_COMPARE_TO_SELECTED, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe;
    }
};

}  // namespace

TEST_F(Compare, TheToolGetsTheDatabaseAndBothPathsEachAsOneArgumentAndTheLeftSideGoes) {
    installTool();
    m->setDescriptionObject(right.object());
    command(f, ID_SELECT_LEFT_SIDE_TO_COMPARE);
    // Chosen twice: the second one counts.
    m->setDescriptionObject(left.object());
    command(f, ID_SELECT_LEFT_SIDE_TO_COMPARE);
    EXPECT_EQ(f->getCompareLeftSide().get(), left.object());
    m->setDescriptionObject(right.object());
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_COMPARE_TO_SELECTED, u"Compare to selected object");
    const MenuProbe shown = updateCompareItem(&menu);
    EXPECT_EQ(shown.enabled, 1);
    EXPECT_EQ(shown.text, "Compare to \"Engine\"");
    EXPECT_EQ(menu.GetMenuItemCount(), 1u);
    command(f, ID_COMPARE_TO_SELECTED);
    EXPECT_EQ(recorded(), (std::vector<std::string>{"/d", u8(CString(m->getDatabase()->getFilePath())),
                                                     u8(CString(left->getPath())), u8(CString(right->getPath()))}));
    // Makes sure the path compared above really has blanks in it, without which the check for
    // whole arguments would prove little.
    EXPECT_NE(u8(CString(m->getDatabase()->getFilePath())).find("my dbs/engine one.qyd"), std::string::npos);
    // After a compare the command is off and its menu item goes.
    EXPECT_FALSE(f->getCompareLeftSide());
    // The same menu is used as before the compare. Its item was still there while a left side was
    // set, and this update takes it away.
    EXPECT_EQ(updateCompareItem(&menu).enabled, 0);
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
    EXPECT_EQ(commandState(f, ID_COMPARE_TO_SELECTED), 0);
}

TEST_F(Compare, HardResetComparedToSoftResetInTheToolBuiltBesideKelmot) {
    // A run of kelmot from build/bin finds the tool there.
    const fs::path installed = kelmot::test::binaryDir() / "bin" / "Vistrup";
    ASSERT_EQ(::access(installed.c_str(), X_OK), 0) << installed << " is not built beside kelmot";
    ::setenv("BRAMKIT_INSTALLATION_PATH", installed.parent_path().c_str(), 1);
    EXPECT_EQ(compareToolPath(), installed.string());
    ::setenv("BRAMKIT_INSTALLATION_PATH", path("bin").toUtf8().constData(), 1);
    // Must stay below the line that sets the variable back to the test's own folder. The wrapper
    // is written to compareToolPath(), which until then named the built tool itself, and that file
    // would be overwritten.
    const fs::path out = realToolInTextMode();
    OmxBaseVariantPtr variant = left->appendBaseVariants();
    variant->setShortName(u"EngineBase");
    OmxDiagServicePtr hard(variant->appendDiagComms(eOmxClass_DiagService).object());
    hard->setShortName(u"HardReset");
    OmxDiagServicePtr soft(variant->appendDiagComms(eOmxClass_DiagService).object());
    soft->setShortName(u"SoftReset");
    // The tool reads the database as saved.
    ASSERT_TRUE(other->OnSaveDocument(nullptr));

    m->setDescriptionObject(hard.object());
    command(f, ID_SELECT_LEFT_SIDE_TO_COMPARE);
    m->setDescriptionObject(soft.object());
    {
        PromptScript none;
        command(f, ID_COMPARE_TO_SELECTED);
    }
    const std::string printed = printedInto(out);
    fs::remove(compareToolPath());
    // rfind with position 0 asks whether the text starts with this header: the left path, the
    // right path, then the first block of differences.
    EXPECT_EQ(printed.rfind("--- " + u8(CString(hard->getPath())) + "\n+++ " + u8(CString(soft->getPath())) + "\n@@ ", 0), 0u)
        << printed;
    EXPECT_NE(printed.find("\n-  <SHORT-NAME>HardReset</SHORT-NAME>\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\n+  <SHORT-NAME>SoftReset</SHORT-NAME>\n"), std::string::npos) << printed;
    // The status line comes from the wrapper script. The tool ends with 1 when the two objects
    // differ, as diff does.
    EXPECT_NE(printed.find("\nstatus 1\n"), std::string::npos) << printed;
}

// A package imported and never saved: the tool compares what the author sees, and a save in
// between keeps the chosen left side and leaves nothing to undo.
TEST_F(Compare, AnUnsavedImportIsComparedAsShownAndASaveKeepsTheLeftSide) {
    const fs::path package = kelmot::test::testdataDir() / "odxtools" / "somersault.pdx";
    if (!fs::exists(package)) GTEST_SKIP() << "test data absent: " << package;
    ASSERT_LE(importPDXToDatabase(m->getDatabase(), orvadb::fromUtf8(package.string()).c_str(), nullptr), 1);
    m->getDatabase()->commit(true);
    OmxDiagLayerContainerPtr somersault = m->getDatabaseRoot()->findDiagLayerContainers(u"somersault");
    ASSERT_TRUE(somersault && somersault->getBaseVariantsCount() > 0);
    OmxBaseVariantPtr base = somersault->getBaseVariants(0);
    ASSERT_GE(base->getDiagCommsCount(), 2u);
    ODBObjectPtr first = base->getDiagComms(0), second = base->getDiagComms(1);
    const fs::path out = realToolInTextMode();
    // Runs one compare against the second service and waits for its output. The left side has to
    // be chosen before each call, since a compare clears it.
    auto compare = [&] {
        m->setDescriptionObject(second.get());
        PromptScript none;
        command(f, ID_COMPARE_TO_SELECTED);
        return printedInto(out);
    };
    m->setDescriptionObject(first.get());
    command(f, ID_SELECT_LEFT_SIDE_TO_COMPARE);
    std::string printed = compare();
    // Both objects exist just in the unsaved import, so a tool that was given the file as last
    // saved would not find them.
    EXPECT_EQ(printed.find("holds no element"), std::string::npos) << printed;
    EXPECT_EQ(printed.rfind("--- " + u8(CString(first->getPath())) + "\n+++ " + u8(CString(second->getPath())), 0), 0u)
        << printed;

    // Left side chosen, then Ctrl+S: the side stays and Undo has nothing new to take back.
    m->setDescriptionObject(first.get());
    command(f, ID_SELECT_LEFT_SIDE_TO_COMPARE);
    const uint32_t steps = m->getDatabase()->getUndoCount();
    kelmot::test::showActive(frame());
    // The key goes to the window that has the focus, as it would from the keyboard, or to the
    // frame if none has it. That the database is no longer modified afterwards proves that the key
    // reached the save command.
    kelmot::test::pressKey(CWnd::GetFocus() ? CWnd::GetFocus() : f, Qt::Key_S, Qt::ControlModifier);
    pump();
    EXPECT_FALSE(m->getDatabase()->isModified());
    EXPECT_EQ(m->getDatabase()->getUndoCount(), steps);
    ASSERT_TRUE(f->hasCompareLeftSide());
    EXPECT_EQ(f->getCompareLeftSide().get(), first.get());
    // Removed so that printedInto waits for the second compare and does not return the text of the
    // first.
    fs::remove(out);
    printed = compare();
    EXPECT_NE(printed.find("\nstatus 1\n"), std::string::npos) << printed;
    fs::remove(compareToolPath());
}

TEST_F(Compare, AMissingToolIsReportedAndTheLeftSideIsClearedAllTheSame) {
    // Removing a file that is not there is no error here, so this holds whether or not a tool was
    // installed.
    fs::remove(fs::path(compareToolPath()));
    m->setDescriptionObject(left.object());
    command(f, ID_SELECT_LEFT_SIDE_TO_COMPARE);
    m->setDescriptionObject(right.object());
    {
        PromptScript script;
        script.messageBox(u"Failed to compare the two objects!");
        command(f, ID_COMPARE_TO_SELECTED);
        EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_FALSE(f->getCompareLeftSide());
    // No description object at the compare: nothing starts, the left side goes.
    command(f, ID_SELECT_LEFT_SIDE_TO_COMPARE);
    m->setDescriptionObject(nullptr);
    // Without a description object the select command is off, but the left side chosen before is
    // still held. The handler is therefore called directly, and it has to clear that side even
    // though it has nothing to compare.
    EXPECT_EQ(commandState(f, ID_SELECT_LEFT_SIDE_TO_COMPARE), 0);
    PromptScript none;
    f->OnSelectObjectToCompareTo();
    EXPECT_FALSE(f->getCompareLeftSide());
}

TEST_F(Compare, ALeftSideTakenOutOfTheDatabaseCountsAsNone) {
    installTool();
    OmxBaseVariantPtr gone = left->appendBaseVariants();
    gone->setShortName(u"Gone");
    m->setDescriptionObject(gone.object());
    command(f, ID_SELECT_LEFT_SIDE_TO_COMPARE);
    m->setDescriptionObject(right.object());
    EXPECT_EQ(commandState(f, ID_COMPARE_TO_SELECTED), 1);
    left->removeBaseVariants(gone.object());
    // Nothing is committed and no command runs between the removal and this check, so the frame
    // has to give the right answer at once.
    EXPECT_FALSE(f->hasCompareLeftSide());
    EXPECT_EQ(commandState(f, ID_COMPARE_TO_SELECTED), 0);
    PromptScript none;
    f->OnSelectObjectToCompareTo();
    // The tool would run as a process of its own. The tenth of a second gives one started by
    // mistake time to write its record before the check that no record exists.
    usleep(100000);
    EXPECT_FALSE(fs::exists(record()));
}

TEST_F(Compare, AFocusedEditListDecidesByItsSelection) {
    CEditListControl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 60), f->propertyPane(), 4));
    list.InsertColumn(0, u"Name");
    list.InsertItem(0, u"row");
    // With a description object set the command would be on if the list did not count. The off
    // state below therefore comes from the focused list, which has no selected row.
    m->setDescriptionObject(left.object());
    list.SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), &list);
    ASSERT_FALSE(list.hasSelection());
    EXPECT_EQ(commandState(f, ID_SELECT_LEFT_SIDE_TO_COMPARE), 0);
    // Called directly although the command is off. It must not fall back to the description
    // object, and the next line shows that no left side was stored.
    f->OnSelectLeftSideToCompare();
    EXPECT_EQ(commandState(f, ID_COMPARE_TO_SELECTED), 0);
    ASSERT_TRUE(list.setCurrentRow(0));
    EXPECT_EQ(commandState(f, ID_SELECT_LEFT_SIDE_TO_COMPARE), 1);
    // The list stored the left side through the frame meanwhile.
    f->setCompareLeftSide(left.object());
    EXPECT_EQ(commandState(f, ID_COMPARE_TO_SELECTED), 1);
}

}  // namespace evtest
