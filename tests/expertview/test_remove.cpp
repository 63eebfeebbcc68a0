// Remove, delete, cut and change: what the views are told, in order; refused removals report
// nothing; Cut by focus window and only of what the clipboard took; the layer properties
// cancelled after a change are taken back by one Undo.
#include "ev_fixture.h"
#include "hub/DbClipboard.h"
#include "lists/EditListControl.h"
#include "navigators/LocationDialogs.h"
#include "tests/document/hub_support.h"

namespace evtest {
namespace {

// A refusal returns false before anything is recorded, so copied holds just the objects that were
// taken, in the order they were offered. A cut has to go by this return value, which is what the
// tests below check.
struct Clipboard : DbClipboard {
    bool accept = true;
    std::vector<std::string> copied;
    bool copy(ODBObject* object, bool) override {
        if (!accept) return false;
        copied.push_back(hubtest::name(object));
        return true;
    }
    void paste(DbManager&) override {}
};

class Removing : public ExpertView {
protected:
    Clipboard clipboard;
    hubtest::Recorder spy;
    OmxDiagLayerContainerPtr container;

    // The order matters: the document is opened, then commitDatabase and pump let the pending
    // notifications run out, and the spy is attached last. Attached earlier, its log would start
    // with traffic from the opening.
    void SetUp() override {
        ExpertView::SetUp();
        openDocument();
        container = manager->getDatabaseRoot()->getDiagLayerContainers(0);
        doc->commitDatabase();
        pump();
        spy.setDbManager(manager);
    }
    // The main window installs the program's clipboard; the document takes this one instead.
    void beforeOpen() override { dbHubServices().clipboard = [this] { return &clipboard; }; }
    // The spy and the container pointer are let go before the base class clears up. The clipboard
    // hook is emptied because its lambda captures this fixture and must not be called once the
    // fixture is gone.
    void TearDown() override {
        spy.setDbManager(nullptr);
        container = nullptr;
        dbHubServices().clipboard = nullptr;
        ExpertView::TearDown();
    }
    // The reports of the views since the last call, without the location and selection traffic.
    std::string reports() {
        // Keeps the order of the two kinds it looks for and joins them with one blank, as in
        // "objectDeleted objectChanged". The log is emptied as well, so a call whose result is
        // ignored serves to forget what the preparation caused.
        std::string s;
        for (const std::string& l : spy.log)
            if (l == "objectDeleted" || l == "objectChanged") s += (s.empty() ? "" : " ") + l;
        spy.log.clear();
        return s;
    }
};

// The rows share one database and build on each other. "layer, No" has to come before "layer,
// Yes", because it needs the base variant still there to show that the answer kept it.
TEST_F(Removing, RemoveAsksAndReportsTheRemovalThenItsOwner) {
    CExpertViewFrame* f = evFrame();
    OmxBaseVariantPtr base = container->appendBaseVariants();
    base->setShortName(u"B");
    OmxComparamSpecPtr spec = manager->getDatabaseRoot()->appendComparamSpecs();
    spec->setShortName(u"CS");
    doc->commitDatabase();
    pump();
    reports();
    // makeCurrent picks what the command will act on, and gone looks at the model afterwards. The
    // third row clears the current layer before it names the spec, so that the spec is what the
    // command finds.
    struct Row {
        const char* what;
        std::function<void()> makeCurrent;
        int answer;
        std::function<bool()> gone;
    } rows[] = {
        {"layer, No", [&] { manager->setCurrentDiagLayer(OmxDiagLayerPtr(base.object())); }, IDNO, [&] { return container->getBaseVariantsCount() == 0; }},
        {"layer, Yes", [&] { manager->setCurrentDiagLayer(OmxDiagLayerPtr(base.object())); }, IDYES, [&] { return container->getBaseVariantsCount() == 0; }},
        {"comparam spec", [&] { manager->setCurrentDiagLayer(OmxDiagLayerPtr()); manager->setCurrentComparamSpec(spec); }, IDYES,
         [&] { return manager->getDatabaseRoot()->getComparamSpecsCount() == 0; }},
    };
    for (const Row& row : rows) {
        row.makeCurrent();
        PromptScript script;
        // The answer has to be scripted before the command, which asks its question and finishes
        // before it returns.
        script.messageBox(u"Do you really want to delete the selected item? ", row.answer);
        command(f, kelmot::ev::ID_REMOVE_LAYER);
        EXPECT_EQ(row.gone(), row.answer == IDYES) << row.what;
        // For No the expected text is empty: a removal the user declined must not reach the views.
        // For Yes the object's deletion comes first and the change of its owner second.
        EXPECT_EQ(reports(), row.answer == IDYES ? "objectDeleted objectChanged" : "") << row.what;
        // The count has to be back at 0 on both paths, the declined one included.
        EXPECT_EQ(manager->getSuspensionCount(), 0) << row.what;
    }
    // A removal the object model refuses reports nothing.
    manager->setCurrentComparamSpec(spec);
    // The third row already took spec out of the root, so there is nothing left to remove it from.
    // The method is called directly, past the command, and no question is scripted for it.
    f->removeSelectedContainer();
    EXPECT_EQ(reports(), "");
}

TEST_F(Removing, RemovingTheSelectedLayerContainer) {
    CExpertViewFrame* f = evFrame();
    // The container is chosen through the tree, as a user would. The selection causes traffic of
    // its own, so pump delivers it and reports() throws it away before the command is measured.
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(container->getPath()), false));
    pump();
    reports();
    {
        PromptScript script;
        script.messageBox(u"All locations in the container will be deleted!", IDNO);
        command(f, kelmot::ev::ID_REMOVE_DLC);
    }
    // After No the container must still be there, which the second round also needs in order to
    // have something to remove.
    EXPECT_EQ(manager->getDatabaseRoot()->getDiagLayerContainersCount(), 1u);
    {
        PromptScript script;
        script.messageBox(u"All locations in the container will be deleted!", IDYES);
        command(f, kelmot::ev::ID_REMOVE_DLC);
    }
    EXPECT_EQ(manager->getDatabaseRoot()->getDiagLayerContainersCount(), 0u);
    // The container takes the ECU variant inside it along, yet the views get a single pair of
    // reports, not a further pair for the layer.
    EXPECT_EQ(reports(), "objectDeleted objectChanged");
    // The Category Navigator lost the node through the report.
    EXPECT_EQ(f->locationTree()->findItemByPath(CString(container->getPath()), nullptr), nullptr);
}

TEST_F(Removing, CutByTheFocusedWindow) {
    CExpertViewFrame* f = evFrame();
    // An edit field of a dialog: the text only.
    CEdit edit;
    // The field is a child of the property pane, so the focus lies inside the frame while it is in
    // neither navigator. That makes the cut a matter of text.
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), f->propertyPane(), 77));
    edit.SetWindowText(u"abc");
    edit.SetFocus();
    // The range 0 to -1 selects the whole text, so cutting "abc" leaves an empty field.
    edit.SetSel(0, -1);
    command(f, kelmot::ev::ID_EDIT_CUT_CMD);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(u8(text), "");
    EXPECT_TRUE(clipboard.copied.empty());
    // The Category Navigator on a layer container: copied and removed without a question.
    // When the clipboard refuses it, nothing goes.
    for (bool accept : {false, true}) {
        // The refused round runs first because it leaves the container in place for the second
        // one, which removes it.
        clipboard.accept = accept;
        ASSERT_TRUE(f->locationTree()->selectByPath(CString(container->getPath()), false));
        pump();
        f->locationTree()->SetFocus();
        reports();
        // Nothing is scripted here, in contrast to ID_REMOVE_DLC, which asks before it removes the
        // same container.
        PromptScript script;
        command(f, kelmot::ev::ID_EDIT_CUT_CMD);
        EXPECT_EQ(manager->getDatabaseRoot()->getDiagLayerContainersCount(), accept ? 0u : 1u);
        EXPECT_EQ(reports(), accept ? "objectDeleted objectChanged" : "");
    }
    // One entry after two rounds: the refused one recorded nothing, and the accepted one copied
    // the container a single time.
    EXPECT_EQ(clipboard.copied, std::vector<std::string>{"C"});
}

TEST_F(Removing, CutInTheDataNavigatorRemovesOnlyWhatWasCopied) {
    CExpertViewFrame* f = evFrame();
    OmxDiagServicePtr service = addService(variant.object(), u"S");
    manager->getDatabase()->commit(true);
    // Selecting the variant comes first so that the Data Navigator shows its elements. The
    // service's tree item is looked up by object ID after the pump, when it can be found.
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(variant->getPath()), false));
    pump();
    HTREEITEM item = f->itemTree()->findItemByObjectId(service->getId());
    ASSERT_NE(item, nullptr);
    f->itemTree()->GetTreeCtrl().SelectItem(item);
    f->itemTree()->SetFocus();
    pump();
    // The refusal covers the cut alone. The service must survive it, as removing something that
    // was not copied would lose it.
    clipboard.accept = false;
    PromptScript script;
    command(f, kelmot::ev::ID_EDIT_CUT_CMD);
    EXPECT_EQ(variant->getDiagCommsCount(), 1u);
    EXPECT_TRUE(clipboard.copied.empty());
}

// Cut in an element list: the rows the clipboard took go, the others stay. A COMPARAM-REF has no
// short name, so the clipboard never takes one; a list that may not copy takes nothing.
TEST_F(Removing, CutInAnEditListRemovesOnlyWhatWasCopied) {
    CExpertViewFrame* f = evFrame();
    // The page that owns the list removes the chosen rows' elements on Delete, as pages do.
    struct Page : DbView {
        CEditListControl* list = nullptr;
        // This removes whatever is selected and knows nothing of the clipboard. A cut that ends
        // here must therefore have narrowed the selection to the copied rows first, or the
        // COMPARAM-REF would go as well.
        void onDeleteCommand() override {
            CArray<int> rows;
            list->getSelectedRows(rows);
            for (INT_PTR i = 0; i < rows.GetSize(); ++i)
                if (ODBObjectPtr o = list->getRowObject(rows[i])) orvadb::removeObject(o.get());
        }
    } page;
    struct Case {
        const char* what;
        bool accept, allowCopy;
        std::vector<std::string> copied;
        uint32_t services, refs;   // what stays
    };
    // Each case starts with two services and one COMPARAM-REF. In the first, both services are
    // copied and go, leaving 0 and 1. In the second the clipboard refuses, and in the third it
    // would accept but the list's own flag forbids copying, so both leave 2 and 1.
    const Case cases[] = {{"copied", true, true, {"S1", "S2"}, 0, 1},
                          {"refused", false, true, {}, 2, 1},
                          {"copy not allowed", true, false, {}, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (variant->getDiagCommsCount()) variant->removeDiagComms(variant->getDiagComms(0).get());
        while (variant->getComparamRefsCount()) variant->removeComparamRefs(variant->getComparamRefs(0).get());
        // The reference sits between the services, so the rows to be cut are 0 and 2 with a row
        // that stays in the middle. Code that removed a contiguous block or lost track of its rows
        // would show up here.
        ODBObjectPtr rowObjects[] = {addService(variant.object(), u"S1").object(), variant->appendComparamRefs().object(),
                                     addService(variant.object(), u"S2").object()};
        manager->getDatabase()->commit(true);
        CEditListControl list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 300, 120),
                                f->propertyPane(), 4));
        list.init(manager, u"TEST_CUT_ROWS", 100);
        ColumnDescriptor name;
        name.columnId = 1;
        name.type = kColShowOnly;
        name.title = u"Name";
        list.addColumn(name);
        list.finishColumnSetup();
        for (const ODBObjectPtr& o : rowObjects) list.setRowForObject(o.get(), 1, nullptr, true);
        list.m_allowCopy = c.allowCopy;
        page.list = &list;
        page.setDbManager(manager);
        clipboard.accept = c.accept;
        clipboard.copied.clear();
        // The cut goes by the focused window, so the list needs the focus before the keys and the
        // command.
        list.SetFocus();
        list.setCurrentRow(0);
        kelmot::test::pressKey(&list, Qt::Key_A, Qt::ControlModifier);   // every row
        command(f, kelmot::ev::ID_EDIT_CUT_CMD);
        EXPECT_EQ(clipboard.copied, c.copied);
        EXPECT_EQ(variant->getDiagCommsCount(), c.services);
        EXPECT_EQ(variant->getComparamRefsCount(), c.refs);
        // The list ends with this round while the page lives on into the next, so the page must
        // let go of it here.
        page.setDbManager(nullptr);
        page.list = nullptr;
    }
}

TEST_F(Removing, CancelledLayerPropertiesAreUndoneOnce) {
    CExpertViewFrame* f = evFrame();
    manager->setCurrentDiagLayer(OmxDiagLayerPtr(variant.object()));
    ODB* db = manager->getDatabase();
    db->commit(true);
    // The dialog hook is shared beyond this test, so the installed one is kept and put back at the
    // end.
    auto installed = locationDialogs().editLayer;
    // The row with IDOK stands last because it leaves the layer named W, while the two before it
    // expect V.
    struct Row {
        bool rename;
        INT_PTR result;
        const char* name;
        int undoSteps;   // the undo count afterwards against before
    } rows[] = {
        {true, IDCANCEL, "V", 0},      // renamed, cancelled: restored by one Undo
        {false, IDCANCEL, "V", 0},     // nothing changed: the history left alone
        {true, IDOK, "W", 1},
    };
    for (const Row& row : rows) {
        const uint32_t before = db->getUndoCount();
        bool readOnlyGiven = true;
        // Plays the dialog: it renames the layer directly, commits nothing and returns the row's
        // result. Taking the rename back or keeping it is left to the command.
        locationDialogs().editLayer = [&](ODBObject* layer, DbManager*, bool readOnly, CWnd* parent) -> INT_PTR {
            readOnlyGiven = readOnly;
            EXPECT_EQ(parent, nullptr);
            if (row.rename) static_cast<OmxDiagLayer*>(layer)->setShortName(u"W");
            return row.result;
        };
        command(f, kelmot::ev::ID_EDIT_LAYER);
        // Closes whatever the command left open before the steps are counted. A cancelled rename
        // that was not undone would become a step here and give 1 where 0 is expected.
        db->commit(true);
        // The flag starts as true, so this also fails when the dialog was never opened.
        EXPECT_FALSE(readOnlyGiven);
        EXPECT_EQ(u8(variant->getShortName()), row.name) << row.rename << row.result;
        // The counts are unsigned, so they are converted before the subtraction. A fall from 3 to
        // 2 then reads as -1 and not as a huge number.
        EXPECT_EQ(static_cast<int>(db->getUndoCount()) - static_cast<int>(before), row.undoSteps) << row.rename << row.result;
    }
    locationDialogs().editLayer = installed;
}

TEST_F(Removing, ChangeCommandsOpenTheNamingDialogWithTheirTitles) {
    CExpertViewFrame* f = evFrame();
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    // locations, commands and the first four expected titles go together by position, so an entry
    // added to one needs its partner in the others.
    const ODBObjectPtr locations[] = {root->appendEcuConfigs().object(), root->appendFunctionDictionaries().object(),
                                      root->appendVehicleInfoSpecs().object(), root->appendFlashs().object()};
    manager->getDatabase()->commit(true);
    pump();
    auto installed = locationDialogs().editSnLnDesc;
    std::vector<std::string> titles;
    locationDialogs().editSnLnDesc = [&](ODBObject*, const CString& title, int flag, DbManager* m, CWnd*) -> INT_PTR {
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(m, manager);
        titles.push_back(u8(title));
        return IDOK;
    };
    const UINT commands[] = {33520u, 33524u, 33213u, 33216u};
    for (int i = 0; i < 4; ++i) {
        manager->setCurrentLocation(locations[i].get());
        command(f, commands[i]);
    }
    // The container is reached through the tree selection and not through setCurrentLocation. Its
    // title is the fifth and last one collected.
    ASSERT_TRUE(f->locationTree()->selectByPath(CString(container->getPath()), false));
    pump();
    command(f, kelmot::ev::ID_EDIT_DLC);
    locationDialogs().editSnLnDesc = installed;
    EXPECT_EQ(titles, (std::vector<std::string>{"Change Ecu Configuration", "Change Function Dictionary",
                                                "Change VehicleInfo Spec", "Change Flash Spec",
                                                "Change DiagLayerContainer"}));
}

}  // namespace
}  // namespace evtest
