// New, Change and Delete of the task pages as the author gives them (the DbManager's broadcast
// with the focus in a list), the wizards answered on their templates.
#include "ecuview/pages/EcuViewDiagServiceDialog.h"
#include "ecuview/pages/EcuViewEnvDataPages.h"
#include "ecuview/pages/EcuViewErrorMemoryPages.h"
#include "ecuview/pages/EcuViewFunctionalUnitPages.h"
#include "ecuview/pages/EcuViewTablePages.h"
#include <algorithm>

#include "hub/DbView.h"
#include "panels/PanelFunctions.h"
#include "page_fixture.h"
#include "platform/pellacor/wizard.h"

namespace ecupagetest {
namespace commands {

using kelmot::test::PromptScript;

// The objects the views are told were inserted, by short name.
class InsertSpy : public DbView {
public:
    // A vector keeps order and repeats, so an object announced twice shows up as two entries and
    // fails the comparisons with a single expected name.
    std::vector<std::string> inserted;
    void onObjectInserted(ODBObject* o) override { inserted.push_back(u8m(o->getShortName())); }
};

// New and Delete go out as broadcasts of the manager, while Edit is called directly on the page
// shown by the host.
enum class Cmd { New, Edit, Delete };
// None queues no dialog answer, so the command is expected to run without a prompt. Finish ends a
// wizard, Ok ends an editor, and Cancel leaves either one after the optional rename has been sent.
enum class Answer { None, Finish, Cancel, Ok };

// The fixture for these tests. Objects made in evDict belong to the layer under test, those in
// bvDict reach it by inheritance, and commands are expected to change the former and leave the
// latter alone. In the rows compared below, the number after the colon is 1 for an own object and
// 2 for an inherited one, as in "Own:1" and "Inherited:2".
struct Commands : EcuPages {
    InsertSpy spy;
    CWnd secondHost;
    CEcuViewDtcSetControl second;
    OmxDtcDopPtr own, inherited;
    OmxEnvDataDescPtr description;
    OmxEnvDataPtr envData;
    void SetUp() override {
        // The base fixture comes first, because the dictionaries, the database and the manager
        // used below are taken from it.
        EcuPages::SetUp();
        inherited = bvDict->appendDtcDops();
        name(inherited.object(), "Inherited");
        own = evDict->appendDtcDops();
        name(own.object(), "Own");
        // The first call creates the DTC collection, and the next line can then use the plain
        // getter, which relies on the collection being there.
        name(own->getOrCreateDtcs()->appendDtcs().object(), "D1");
        name(own->getDtcs()->appendDtcs().object(), "D2");
        description = evDict->appendEnvDataDescs();
        name(description.object(), "Desc");
        envData = evDict->appendEnvDatas();
        name(envData.object(), "Env");
        name(envData->appendParams().object(), "P1");
        // The starting objects are closed into a step of their own, so the undo counts the tests
        // take later begin after them and undoing back to such a count does not remove them.
        db()->commit(true);
        spy.setDbManager(&manager);
        // A second list of DTC-DOPs, as another open view shows them: it learns only what is announced.
        secondHost.CreateEx(0, nullptr, u"Second", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 300, 200), nullptr, 0);
        second.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 280, 180), &secondHost, 1001);
        second.init(&manager, u"IDX_TEST_SECOND_DTCSET_CTRL", 21);
        CEcuViewTaskPage::addColumns(second, {{0, u"DTC Sets", nullptr, true}});
        // Filled from the layer itself, not from its dictionary, and expected to show the
        // inherited DTC-DOP next to the own one, just as the page's list does.
        second.fillFromParent(ODBObjectPtr(ev.object()));
    }
    void TearDown() override {
        // The list goes before its host, since destroying a window also destroys its child
        // windows.
        second.DestroyWindow();
        secondHost.DestroyWindow();
        spy.destroyView();
        // The handles are let go before the base class takes down its part, so no member still
        // holds a database object at that point.
        own = inherited = OmxDtcDopPtr();
        description = OmxEnvDataDescPtr();
        envData = OmxEnvDataPtr();
        EcuPages::TearDown();
    }
    // The broadcast of the command, with the wizard or editor answered as given: renamed in one
    // committed step, then finished (OK) or cancelled.
    // key: typed into a table row's editor.
    void run(Cmd cmd, Answer answer, UINT templateId = IDD_PELLACOR_WIZARD, const char16_t* rename = u"Renamed",
             const char16_t* key = nullptr) {
        // The script lives for one command. Its answer is queued before the command is sent,
        // because a modal dialog keeps the sending call from returning until it has been answered.
        PromptScript script;
        if (answer != Answer::None)
            script.dialog(templateId, [=, this](CDialog& d) {
                // The title is read while the dialog is open and kept in the fixture, since its
                // window is gone by the time the test can compare it.
                CString title;
                d.GetWindowText(title);
                wizardTitle = u8(title);
                // The key has to be typed before the rename block, because that block sends OK to
                // an editor and the editor takes over its fields at that moment.
                if (key) d.SetDlgItemText(IDC_PELLACOR_KEY, key);
                if (rename) {
                    d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, rename);
                    // A wizard moves on with Next and an editor closes with OK. In a wizard the
                    // rename is therefore already committed when Cancel follows, so the cancel has
                    // a real step to take back.
                    d.SendMessage(WM_COMMAND, templateId == IDD_PELLACOR_WIZARD ? ID_WIZNEXT : IDOK, 0);
                }
                if (answer == Answer::Finish) d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
                // The value returned is the result of the dialog. Whatever is neither Finish nor
                // Ok counts as a cancel; None does not get here, because no dialog is queued for
                // it.
                return answer == Answer::Finish ? static_cast<int>(ID_WIZFINISH) : answer == Answer::Ok ? IDOK : IDCANCEL;
            });
        if (cmd == Cmd::New) manager.notifyNewCommand();
        // Change reaches the views through the active document; here the page hears it directly.
        else if (cmd == Cmd::Edit) host()->getPage()->onEditCommand();
        else manager.notifyDeleteCommand();
        kelmot::test::pump();
        // An answer left over means that the expected dialog did not open, so a command that
        // silently did nothing fails here even if the data happens to look right.
        EXPECT_EQ(script.remaining(), 0u);
    }
    // The rows named selected (the first focused), then the command run as above and committed.
    void runOnRows(CEditListControl& list, const std::vector<const char16_t*>& rows, Cmd cmd, Answer answer) {
        // The focus goes to the first row named, which decides the list that acts and the row that
        // Change works on.
        focusRows(list, {list.findRowByName(rows.front())});
        if (rows.size() > 1) {
            // Toggling would switch off a row that is already selected, so the selection is
            // emptied first. For Inherited and Own, both rows then end up selected.
            list.clearCellSelection();
            for (const char16_t* n : rows) list.toggleRowSelection(list.findRowByName(n));
        }
        // Emptied so that the title of an earlier case cannot pass for that of a dialog which did
        // not open in this one.
        wizardTitle.clear();
        run(cmd, answer);
        // Closes whatever the command left open, so that it counts as an undo step when the caller
        // compares the counts.
        db()->commit(true);
    }
    // Another top-level window, shown active with the focus: a broadcast command now comes from elsewhere.
    static CFrameWnd* focusAnotherWindow() {
        // Created on the heap and not deleted by the tests: a CFrameWnd deletes itself once its
        // window is destroyed, so callers end it with DestroyWindow.
        auto* other = new CFrameWnd;
        EXPECT_TRUE(other->Create(nullptr, u"Other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
        kelmot::test::showActive(other);
        other->SetFocus();
        return other;
    }
    // The title of the last dialog run answered.
    std::string wizardTitle;
    // Gives the own DTC-DOPs in the order of the dictionary, each name followed by a blank. "Own
    // Renamed " thus means that the new one was appended, and an empty text means that none is
    // left.
    std::string dopNames() const {
        std::string out;
        for (uint32_t i = 0; i < evDict->getDtcDopsCount(); ++i) out += u8m(evDict->getDtcDops(i)->getShortName()) + " ";
        return out;
    }
};

// Runs each case from the same starting data and compares four views of the result: the
// dictionary, the page's list, a second list that hears only broadcasts, and the spy.
TEST_F(Commands, DtcDopWizardsCreateChangeAndDeleteOnlyOwnRowsAndCancelLeavesNoTrace) {
    struct Case {
        const char* what;
        Cmd cmd;
        std::vector<const char16_t*> rows;   // the rows selected, by name
        Answer answer;
        std::string dops;        // the layer's own DTC-DOPs afterwards
        // A finished New leaves two steps, a finished Change or a Delete one, and a cancel or a
        // refused command none.
        int undoGrowth;          // undo steps left over
        std::multiset<std::string> listed;
        // Only a finished New is expected here. Change and Delete must still reach the second
        // list, but not as an insertion.
        std::vector<std::string> announced;
    };
    const Case cases[] = {
        {"New finished: announced once, after the wizard", Cmd::New, {u"Own"}, Answer::Finish, "Own Renamed ", 2,
         {"Inherited:2", "Own:1", "Renamed:1"}, {"Renamed"}},
        {"New cancelled: nothing stays, nothing is heard", Cmd::New, {u"Own"}, Answer::Cancel, "Own ", 0,
         {"Inherited:2", "Own:1"}, {}},
        {"Change finished on the own row", Cmd::Edit, {u"Own"}, Answer::Finish, "Renamed ", 1,
         {"Inherited:2", "Renamed:1"}, {}},
        {"Change cancelled: every step undone", Cmd::Edit, {u"Own"}, Answer::Cancel, "Own ", 0, {"Inherited:2", "Own:1"}, {}},
        {"Change on the inherited row: nothing", Cmd::Edit, {u"Inherited"}, Answer::None, "Own ", 0, {"Inherited:2", "Own:1"}, {}},
        {"Delete of a mixed selection: the own row only", Cmd::Delete, {u"Inherited", u"Own"}, Answer::None, "", 1, {"Inherited:2"}, {}},
    };
    for (const Case& c : cases) {
        auto* page = showCategory<CEcuViewSetOfDTCsDlg>(kSetsOfDtcs);
        ASSERT_TRUE(page) << c.what;
        // Emptied after the page is shown, so that only what the command itself announces is
        // compared.
        spy.inserted.clear();
        // A change still open would otherwise be committed together with the command and blur the
        // number of steps it added.
        db()->commit(true);
        const uint32_t before = undoCount();
        runOnRows(page->dtcSetList(), c.rows, c.cmd, c.answer);
        EXPECT_EQ(dopNames(), c.dops) << c.what;
        // The difference is unsigned, so it is made signed before the comparison: one step too few
        // reads as -1 in a failure and not as 4294967295.
        EXPECT_EQ(static_cast<int>(undoCount() - before), c.undoGrowth) << c.what;
        EXPECT_EQ(rowsOf(page->dtcSetList()), c.listed) << c.what;
        // This list was not touched by the command and has no focus, so a right result shows that
        // the change was broadcast and not just drawn on the page.
        EXPECT_EQ(rowsOf(second), c.listed) << c.what << " (the second list)";
        EXPECT_EQ(spy.inserted, c.announced) << c.what;
        // Back to the start for the next case.
        while (undoCount() > before) db()->undo();
        // The undo changed the data underneath the open lists, so the views are told to load again
        // before the next case selects rows by name.
        manager.notifyReload();
    }
}

// Does for environment data what the DTC-DOP test does, and adds two checks: the base layer keeps
// its object, and a cancelled wizard leaves a step that was undone earlier ready to be redone.
TEST_F(Commands, EnvironmentDataObjectsAreMadeChangedAndDeletedOwnOnlyAndCancelLeavesTheHistory) {
    OmxEnvDataPtr fromBase = bvDict->appendEnvDatas();
    name(fromBase.object(), "FromBase");
    db()->commit(true);
    // The names come from the own dictionary alone, so FromBase appears in the list of the page
    // but not in this text.
    auto envNames = [&] {
        std::string out;
        for (uint32_t i = 0; i < evDict->getEnvDatasCount(); ++i) out += u8m(evDict->getEnvDatas(i)->getShortName()) + " ";
        return out;
    };
    struct Case {
        const char* what;
        Cmd cmd;
        std::vector<const char16_t*> rows;   // selected, by name
        Answer answer;
        std::string own;   // the layer's environment data afterwards
        std::multiset<std::string> listed;
        std::vector<std::string> announced;
    };
    const Case cases[] = {
        {"New finished: announced once", Cmd::New, {u"Env"}, Answer::Finish, "Env Renamed ",
         {"Env:1", "FromBase:2", "Renamed:1"}, {"Renamed"}},
        {"New cancelled: nothing stays, nothing is heard", Cmd::New, {u"Env"}, Answer::Cancel, "Env ",
         {"Env:1", "FromBase:2"}, {}},
        {"Change finished", Cmd::Edit, {u"Env"}, Answer::Finish, "Renamed ", {"FromBase:2", "Renamed:1"}, {}},
        {"Change cancelled", Cmd::Edit, {u"Env"}, Answer::Cancel, "Env ", {"Env:1", "FromBase:2"}, {}},
        {"Change of the inherited row: nothing", Cmd::Edit, {u"FromBase"}, Answer::None, "Env ", {"Env:1", "FromBase:2"}, {}},
        {"Delete of a mixed selection: the own row", Cmd::Delete, {u"FromBase", u"Env"}, Answer::None, "", {"FromBase:2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The author undid a step before: a cancelled wizard leaves it to redo.
        ev->getOrCreateLongName()->setContent(u"Undone");
        // Commit followed by undo leaves exactly one step to redo and no change in the data. The
        // order matters, since only a closed step can be undone and redone.
        db()->commit(true);
        db()->undo();
        manager.notifyReload();
        auto* page = showCategory<CEcuViewEnvdataObjectsDlg>(kEnvDataObjects);
        ASSERT_TRUE(page);
        spy.inserted.clear();
        const uint32_t before = undoCount();
        runOnRows(page->envDataList(), c.rows, c.cmd, c.answer);
        // Without a dialog the title stays empty from runOnRows, so it is compared only where one
        // was answered.
        if (c.answer != Answer::None) EXPECT_EQ(wizardTitle, "Envvironment data Wizard");
        EXPECT_EQ(envNames(), c.own);
        EXPECT_EQ(rowsOf(page->envDataList()), c.listed);
        EXPECT_EQ(spy.inserted, c.announced);
        // Checked after every case, above all for the mixed selection, in which FromBase is
        // selected together with Env and must survive the delete.
        EXPECT_EQ(bvDict->getEnvDatasCount(), 1u);
        if (c.answer == Answer::Cancel) {
            EXPECT_EQ(undoCount(), before);
            // Both counts are needed: the undo count shows that the wizard's steps are gone, the
            // redo count that they were taken away without replacing the author's undone step or
            // adding to it.
            EXPECT_EQ(db()->getRedoCount(), 1u);
        }
        // Back to the start for the next case.
        while (undoCount() > before) db()->undo();
        manager.notifyReload();
    }
}

// Goes through the situations in which a command must leave the data alone: two rows selected for
// Change, no list focused, and a page that is read-only.
TEST_F(Commands, ChangeWithTwoRowsSaysSoAndCommandsWithoutFocusOrReadOnlyDoNothing) {
    auto* page = showCategory<CEcuViewErrorMemoryDlg>(kErrorMemory);
    ASSERT_TRUE(page);
    CEditListControl& list = page->dtcSetList();
    // The list must have the focus before the command, since a page without a focused list does
    // nothing and the message would not come.
    list.SetFocus();
    list.toggleRowSelection(0);
    list.toggleRowSelection(1);
    {
        PromptScript script;
        script.messageBox(u"More than one line selected. Change is not possible!");
        page->onEditCommand();
    }
    // The focus elsewhere: no list acts.
    host()->SetFocus();
    // Taken after the refused Change, so the comparison below covers only the two broadcasts sent
    // without a focused list.
    const uint32_t before = undoCount();
    {
        // A script without answers: neither command is expected to open a dialog or a message box.
        PromptScript none;
        manager.notifyNewCommand();
        manager.notifyDeleteCommand();
    }
    EXPECT_EQ(dopNames(), "Own ");
    EXPECT_EQ(undoCount(), before);
    // A set of DTCs without its DTC collection gains none from a New that is not its page's.
    OmxDtcDopPtr bare = evDict->appendDtcDops();
    // getOrCreateDtcs is left out here on purpose of the check below, because calling it would
    // create the very collection that must stay absent.
    name(bare.object(), "Bare");
    db()->commit(true);
    ASSERT_TRUE(show<CEcuViewDtcGroupDlg>(bare.object()));
    host()->SetFocus();
    {
        PromptScript none;
        manager.notifyNewCommand();
    }
    // Catches a New that creates the collection before it looks at the focus. The next check does
    // the same for an uncommitted change, which an undo count alone would miss.
    EXPECT_FALSE(bare->getDtcs());
    EXPECT_FALSE(db()->hasPendingChanges());

    // The inherited DTC-DOP's page is read-only in EV: with the focus on its DTC, nothing acts.
    name(inherited->getOrCreateDtcs()->appendDtcs().object(), "Far");
    // Far gives the read-only page a row to focus. With an empty list, Delete and Change would
    // have nothing to act on and the test would prove little.
    db()->commit(true);
    auto* readOnly = show<CEcuViewDtcGroupDlg>(inherited.object());
    // A precondition for the rest: on a writable page the commands below would open dialogs and
    // change data.
    ASSERT_TRUE(readOnly && readOnly->isReadOnly());
    const uint32_t start = undoCount();
    focusRows(readOnly->dtcList(), {0});
    {
        PromptScript none;
        manager.notifyNewCommand();
        manager.notifyDeleteCommand();
        readOnly->onEditCommand();
    }
    // Turns a change the commands might have left open into a step, so that the count on the next
    // line would reveal it.
    db()->commit(true);
    EXPECT_EQ(undoCount(), start);
    EXPECT_EQ(inherited->getDtcs()->getDtcsCount(), 1u);
    EXPECT_EQ(rowsOf(readOnly->dtcList()), (std::multiset<std::string>{"Far:1"}));
}

// The page holds a list of DTC sets and one of descriptions. The focus alone decides which kind of
// object New makes and which wizard it opens.
TEST_F(Commands, TheDescriptionListOpensItsOwnWizardAndCommitsOnceMore) {
    auto* page = showCategory<CEcuViewErrorMemoryDlg>(kErrorMemory);
    ASSERT_TRUE(page);
    page->descriptionList().SetFocus();
    run(Cmd::New, Answer::Finish, IDD_PELLACOR_WIZARD, u"NewDesc");
    EXPECT_EQ(wizardTitle, "Envvironment data description Wizard");
    EXPECT_EQ(rowsOf(page->descriptionList()), (std::multiset<std::string>{"Desc:1", "NewDesc:1"}));
    // The two DTC-DOPs of the fixture, Inherited and Own, are still the only rows, so New did not
    // reach the list without the focus.
    EXPECT_EQ(rowsOf(page->dtcSetList()).size(), 2u);
    // run does not commit by itself, unlike runOnRows, so this shows that the command closed its
    // own last step.
    EXPECT_FALSE(db()->hasPendingChanges());
}

TEST_F(Commands, TheDtcEditorsCancelUndoesEveryStepItAdded) {
    auto* page = show<CEcuViewDtcGroupDlg>(own.object());
    ASSERT_TRUE(page);
    focusRows(page->dtcList(), {0});
    // Committed before counting, so the two steps made inside the dialog are the only ones that
    // can be added.
    db()->commit(true);
    const uint32_t before = undoCount();
    PromptScript script;
    // The handler may capture by reference, since it runs inside the onEditCommand call below,
    // while the page and the script are still alive.
    script.dialog(IDD_PELLACOR_EDITOR, [&](CDialog& d) {
        // Two steps of its own before the author cancels.
        ODBObjectPtr dtc = page->dtcList().getRowObject(0);
        dtc->setShortName(u"Step1");
        db()->commit(true);
        dtc->setShortName(u"Step2");
        db()->commit(true);
        return IDCANCEL;
    });
    page->onEditCommand();
    // Both steps must be gone. Taking back only the last one would leave the DTC named Step1 and
    // the count one too high.
    EXPECT_EQ(undoCount(), before);
    EXPECT_EQ(rowsOf(page->dtcList()), (std::multiset<std::string>{"D1:1", "D2:1"}));
}

// Parameters differ from the objects in the overview pages: the page adds the new row itself, and
// other lists and the spy hear nothing of it.
TEST_F(Commands, NewParameterOfAnEnvironmentDataIsThePagesLastRowAndAnnouncedToNoView) {
    auto* page = show<CEcuViewEnvDataDlg>(envData.object());
    ASSERT_TRUE(page);
    // Another list of the environment data's parameters, as another open view shows them.
    CEcuViewEnvDataParamControl other;
    // Placed on the fixture's second window with an id other than the 1001 already used there. It
    // needs no visible window, since only its rows are read.
    ASSERT_TRUE(other.Create(WS_CHILD | LVS_REPORT | LVS_OWNERDRAWFIXED, CRect(0, 0, 280, 180), &secondHost, 1002));
    other.init(&manager, u"IDX_TEST_OTHER_PARAM_CTRL", 16);
    CEcuViewTaskPage::addColumns(other, {{0, u"Name", nullptr, true}});
    other.fillFromParent(ODBObjectPtr(envData.object()));
    page->paramList().SetFocus();
    run(Cmd::New, Answer::Finish, IDD_PELLACOR_WIZARD, u"P2");
    EXPECT_EQ(rowsOf(page->paramList()), (std::multiset<std::string>{"P1:1", "P2:1"}));
    const int last = page->paramList().GetItemCount() - 1;
    // Compares the object behind the last row, not just its name: P1 has index 0, so the new
    // parameter is at index 1 and must stand at the end of the list.
    EXPECT_EQ(page->paramList().getRowObject(last).get(), envData->getParams(1).object());
    EXPECT_TRUE(spy.inserted.empty());
    // Still shows P1 alone, although the database holds two parameters by now, because no
    // insertion was announced.
    EXPECT_EQ(rowsOf(other), (std::multiset<std::string>{"P1:1"}));
    // The window is ended while its host still exists, as the control is local to this test and
    // the host is destroyed later in TearDown.
    other.DestroyWindow();
    // Cancelled: the parameters as they were.
    spy.inserted.clear();
    // The focus is not set again: the page must have kept it in the parameter list after the first
    // wizard, or the dialog queued here would stay unanswered.
    run(Cmd::New, Answer::Cancel, IDD_PELLACOR_WIZARD, u"P3");
    EXPECT_EQ(envData->getParamsCount(), 2u);
    EXPECT_EQ(rowsOf(page->paramList()), (std::multiset<std::string>{"P1:1", "P2:1"}));
    EXPECT_TRUE(spy.inserted.empty());
    // A DTC value is made without a dialog.
    page->dtcValueList().SetFocus();
    run(Cmd::New, Answer::None);
    EXPECT_EQ(envData->getDtcValuesCount(), 1u);
    EXPECT_EQ(page->dtcValueList().GetItemCount(), 1);
    // Delete takes what the focused list has selected, without asking.
    focusRows(page->dtcValueList(), {0});
    run(Cmd::Delete, Answer::None);
    EXPECT_EQ(envData->getDtcValuesCount(), 0u);
    EXPECT_EQ(page->dtcValueList().GetItemCount(), 0);
    // The parameters are untouched, so Delete took rows only from the list with the focus and not
    // from the other list of the page.
    EXPECT_EQ(envData->getParamsCount(), 2u);
    // Both parameters, P1 and P2, are selected at once, which shows that Delete takes the whole
    // selection and not just the focused row.
    focusRows(page->paramList(), {0, 1});
    run(Cmd::Delete, Answer::None);
    EXPECT_EQ(envData->getParamsCount(), 0u);
    EXPECT_EQ(page->paramList().GetItemCount(), 0);
}

// A parameter that New makes in the pages' parameter grids has the first kind its grid offers, a
// constant whole with what that kind requires, whose cells the grid edits; none is left without
// an xsi:type to write, nor waiting for a DOP.
TEST_F(Commands, NewParametersGetTheKindTheirGridEdits) {
    OmxDiagServicePtr service = addService(ev.object(), "Read");
    db()->commit(true);
    // Describes one grid to try. The page is opened and the new parameter looked up through
    // functions, because neither exists yet when the table is built.
    struct Grid {
        const char* what;
        std::function<CEditListControl*()> open;
        std::function<ODBObjectPtr()> made;
        int kind;
        const char* kindText;
        int kindColumn, editedColumn;   // the cell that shows the kind and the one the kind calls for
    } grids[] = {
        {"the request grid",
         [&]() -> CEditListControl* {
             // Gives null when the page or its request part is missing, so that the assertion in
             // the loop reports it and nothing is dereferenced.
             auto* page = show<CEcuViewDiagServiceDialog>(service.object());
             return page && page->requestPart() ? &page->requestPart()->paramList() : nullptr;
         },
         [&] {
             OmxRequestPtr request(service->getRequestRefTarget());
             // The new parameter is expected as the first of the request. An empty handle stands
             // for a missing request or an empty one and is caught by the assertion in the loop.
             return request && request->getParamsCount() ? ODBObjectPtr(request->getParams(0).object()) : ODBObjectPtr();
         },
         eOmxParamType_CodedConst, "CODED-CONST", 5, 1},
        {"the environment data's parameters",
         [&]() -> CEditListControl* {
             auto* page = show<CEcuViewEnvDataDlg>(envData.object());
             return page ? &page->paramList() : nullptr;
         },
         [&] { return ODBObjectPtr(envData->getParams(envData->getParamsCount() - 1).object()); },
         eOmxParamType_CodedConst, "CODED-CONST", 3, 1},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.what);
        CEditListControl* list = g.open();
        ASSERT_TRUE(list);
        list->SetFocus();
        run(Cmd::New, Answer::Finish, IDD_PELLACOR_WIZARD, u"NewParam");
        db()->commit(true);
        ODBObjectPtr param = g.made();
        ASSERT_TRUE(param);
        EXPECT_EQ(u8m(param->getShortName()), "NewParam");
        // Read from the object and, further down, from the cell, so that both the stored kind and
        // the text shown for it are checked.
        EXPECT_EQ(orvadb::getKindValue(param.get(), "Param"), g.kind);
        // A CODED-CONST parameter needs a DIAG-CODED-TYPE to be complete, so New has to create it
        // together with the parameter.
        if (g.kind == eOmxParamType_CodedConst) EXPECT_TRUE(OmxParamPtr(param)->getDiagCodedType()) << "its DIAG-CODED-TYPE";
        const int row = list->findRowByName(u"NewParam");
        // A name that is not found gives a negative row, and the cell must not be read with that.
        ASSERT_GE(row, 0);
        EXPECT_EQ(u8(list->GetItemText(row, g.kindColumn)), g.kindText);
        // What the kind calls for is there to give in the row.
        ASSERT_TRUE(list->selectCellOf(param.get(), g.editedColumn));
        list->startCellEdit();
        EXPECT_TRUE(list->isEditing()) << "column " << g.editedColumn;
        // The cell editor is closed again before the loop opens the page of the next grid.
        list->endEdit(false);
    }
}

// Sends the same New twice, first with the focus in another window and then in the page, so that
// the focus is the only thing that decides between nothing and a new row.
TEST_F(Commands, TableRowsNewActsOnlyWithTheFocusInTheFrameAndAnnouncesTheRow) {
    OmxTablePtr table = evDict->appendTables();
    name(table.object(), "T");
    db()->commit(true);
    auto* page = show<CEcuViewTableDlg>(table.object());
    ASSERT_TRUE(page);
    // Another window has the focus: the broadcast New is not this page's.
    CFrameWnd* other = focusAnotherWindow();
    {
        PromptScript none;
        manager.notifyNewCommand();
    }
    EXPECT_EQ(table->getTableRowsCount(), 0u);
    // The foreign window has to go and the main frame must be active again before the page can
    // take the focus for the second half.
    other->DestroyWindow();
    kelmot::test::showActive(frame);
    page->SetFocus();
    run(Cmd::New, Answer::Ok, IDD_PELLACOR_EDITOR, u"Row1", u"7");
    ASSERT_EQ(table->getTableRowsCount(), 1u);
    EXPECT_EQ(rowsOf(page->rowList()), (std::multiset<std::string>{"Row1:1"}));
    // Counts the one name instead of comparing the whole list, so the test asks for exactly one
    // announcement of the row and leaves other announcements open.
    EXPECT_EQ(std::count(spy.inserted.begin(), spy.inserted.end(), "Row1"), 1);
    EXPECT_EQ(u8m(table->getTableRows(0)->getKey()), "7");
}

// A row's KEY is required and a value of its table's KEY-DOP: the row editor of New asks for it
// and takes no OK without one the type holds, so that F7 finds nothing to say about it.
TEST_F(Commands, TableRowNewAsksForTheKeyAsAValueOfTheKeyDop) {
    OmxTablePtr table = evDict->appendTables();
    name(table.object(), "T");
    OmxDataObjectPropPtr keyDop = evDict->appendDataObjectProps();
    name(keyDop.object(), "KeyDop");
    keyDop->getOrCreatePhysicalType()->setBaseDataType(eOmxDataType_AUint32);
    // Ties the table to an unsigned DOP, which makes the type the editor checks the key against:
    // 34 fits, while ON and -1 do not.
    table->setKeyDopRefTarget(keyDop.object());
    db()->commit(true);
    auto* page = show<CEcuViewTableDlg>(table.object());
    ASSERT_TRUE(page);
    page->SetFocus();
    // Collects the refused keys from inside the dialog, to be compared once it has closed. The
    // order is that of the attempts.
    std::vector<std::string> refused;
    PromptScript script;
    script.dialog(IDD_PELLACOR_EDITOR, [&](CDialog& d) {
        CString label;
        d.GetDlgItemText(IDC_PELLACOR_KEY_LABEL, label);
        EXPECT_EQ(u8(label), "Key:");
        EXPECT_TRUE(d.GetDlgItem(IDC_PELLACOR_KEY)->IsWindowVisible());
        // The proposal is a KEY no row of the table has.
        CString proposed;
        d.GetDlgItemText(IDC_PELLACOR_KEY, proposed);
        // The table has no rows yet, so the first number is free and gets proposed.
        EXPECT_EQ(u8(proposed), "1");
        d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"Row1");
        // One key for each way to fail: nothing entered, text where a number is needed, and a
        // negative number for an unsigned type.
        for (const char16_t* bad : {u"", u"ON", u"-1"}) {
            d.SetDlgItemText(IDC_PELLACOR_KEY, bad);
            d.SendMessage(WM_COMMAND, IDOK, 0);
            // The row already exists while its editor is open and carries the proposed key. If it
            // still reads "1" after OK, the bad key was not taken over and counts as refused.
            OmxTableRowPtr row = table->getTableRows(0);
            if (row && row->getKey() == u"1") refused.push_back(u8(CString(bad)));
        }
        // Sent while the dialog is still open after three refusals, which shows that a refused OK
        // neither closes the editor nor blocks a later valid one.
        d.SetDlgItemText(IDC_PELLACOR_KEY, u"34");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        return IDOK;
    });
    // One message for each bad key. They are queued after the dialog because they come up while it
    // is already open, and a missing one would be left in the script.
    for (int i = 0; i < 3; ++i) script.messageBox(u"Please enter the key of the table row, a value of A_UINT32.", IDOK);
    manager.notifyNewCommand();
    kelmot::test::pump();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(refused, (std::vector<std::string>{"", "ON", "-1"}));
    ASSERT_EQ(table->getTableRowsCount(), 1u);
    EXPECT_EQ(u8m(table->getTableRows(0)->getKey()), "34");
    EXPECT_EQ(rowsOf(page->rowList()), (std::multiset<std::string>{"Row1:1"}));
}

TEST_F(Commands, TableDeleteTakesOwnRowsAndReferencesButLeavesTheReferencedRow) {
    OmxTablePtr table = evDict->appendTables(), other = evDict->appendTables();
    name(table.object(), "T");
    name(other.object(), "T2");
    // This is a table row and hides the fixture's DTC-DOP of the same name for the rest of the
    // test.
    OmxTableRowPtr own = table->appendTableRows();
    name(own.object(), "Own");
    own->setKey(u"1");
    OmxTableRowPtr target = other->appendTableRows();
    name(target.object(), "Elsewhere");
    target->setKey(u"2");
    // Puts the row of T2 into T by reference, so T's page lists two rows although only one of them
    // belongs to the table.
    table->appendTableRowRefs()->setTargetTarget(target.object());
    db()->commit(true);
    auto* page = show<CEcuViewTableDlg>(table.object());
    ASSERT_TRUE(page);
    CEditListControl& list = page->rowList();
    // Checked before the delete, since an empty list afterwards means something only if both the
    // own and the referenced row were listed.
    ASSERT_EQ(rowsOf(list), (std::multiset<std::string>{"Elsewhere:1", "Own:1"}));
    focusRows(list, {0, 1});
    {
        PromptScript none;   // no confirmation
        manager.notifyDeleteCommand();
    }
    EXPECT_EQ(table->getTableRowsCount(), 0u);
    EXPECT_EQ(table->getTableRowRefsCount(), 0u);
    // Deleting the listed line removed T's reference, not the row it points to, which still
    // belongs to T2.
    EXPECT_EQ(other->getTableRowsCount(), 1u);
    EXPECT_EQ(list.GetItemCount(), 0);
}

// The summary page joins the rows of all tables with the same semantic, and one line can stand for
// rows in several of them. Deleting the line must take each of these rows and the references to
// them.
TEST_F(Commands, SummaryDeleteTakesALinesRowsFromEveryTableReferencesFirst) {
    OmxTablePtr t1 = evDict->appendTables(), t2 = evDict->appendTables();
    name(t1.object(), "T1");
    name(t2.object(), "T2");
    // The shared semantic is what brings both tables into the group G opened further down.
    t1->setSemantic(u"G");
    t2->setSemantic(u"G");
    auto row = [](OmxTable* t, const char16_t* key, const char* sn) {
        OmxTableRowPtr r = t->appendTableRows();
        name(r.object(), sn);
        r->setKey(key);
        return r;
    };
    // Key and name joined with an underscore give "1_A_B" here, and "1_A" with "B" gives the same
    // text. The two rows are still different lines, so a line must not be identified by the joined
    // text.
    row(t1.get(), u"1", "A_B");
    row(t1.get(), u"1_A", "B");   // joined texts coincide: another line
    // Same key and same name as the first row of T1, so both tables' rows fall into one line. The
    // reference added next points from T1 to this very row.
    OmxTableRowPtr shared = row(t2.get(), u"1", "A_B");
    t1->appendTableRowRefs()->setTargetTarget(shared.object());
    row(t2.get(), u"5", "Keep");
    db()->commit(true);
    auto* page = dynamic_cast<CEcuViewTGSDlg*>(showKind(kTableGroup, u"G", evDict.object()));
    ASSERT_TRUE(page);
    CEditListControl& list = page->rowList();
    // The line is looked up by the exact text of its key, so the test does not depend on the sort
    // order and does not pick the line of "1_A" by mistake.
    const int line = [&] {
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (u8(list.GetItemText(r, 0)) == "1") return r;
        return -1;
    }();
    ASSERT_GE(line, 0);
    focusRows(list, {line});
    manager.notifyDeleteCommand();
    // T1 had two rows and loses only A_B. T2 likewise goes from two to one and keeps Keep, and the
    // reference between them is gone.
    EXPECT_EQ(t1->getTableRowsCount(), 1u);
    EXPECT_EQ(u8m(t1->getTableRows(0)->getShortName()), "B");
    EXPECT_EQ(t1->getTableRowRefsCount(), 0u);
    EXPECT_EQ(t2->getTableRowsCount(), 1u);
    EXPECT_EQ(rowsOf(list), (std::multiset<std::string>{"B:1", "Keep:1"}));
}

// The dialog's last step goes with a cancel; an earlier one of it stays, and so does the author's
// edit from before the dialog.
TEST_F(Commands, SummaryDialogCancelTakesBackItsLastStepButNotTheAuthorsPendingEdit) {
    OmxTablePtr t1 = evDict->appendTables();
    name(t1.object(), "T1");
    t1->setSemantic(u"G");
    db()->commit(true);
    // R0 is the row that was there before the dialog and gives the summary page a line to make
    // current.
    t1->appendTableRows()->setShortName(u"R0");
    db()->commit(true);
    auto* page = dynamic_cast<CEcuViewTGSDlg*>(showKind(kTableGroup, u"G", evDict.object()));
    ASSERT_TRUE(page);
    page->rowList().setCurrentRow(0);
    // Another window has the focus: neither New nor Edit is this page's.
    CFrameWnd* other = focusAnotherWindow();
    {
        PromptScript none;
        manager.notifyNewCommand();
        // Called directly on the page, so it is the page itself that must look at the focus before
        // it opens a dialog.
        page->onEditCommand();
    }
    other->DestroyWindow();
    kelmot::test::showActive(frame);
    page->SetFocus();
    // Left uncommitted when New is sent, so the cancel has to tell this change apart from the
    // steps made within the dialog.
    ev->setShortName(u"EV_pending");   // the author's edit, not yet committed
    PromptScript script;
    script.dialog(IDD_PELLACOR_EDITOR, [&](CDialog& d) {
        // Two separate steps, S1 and S2, so that taking back the last one can be told from taking
        // back everything.
        for (const char16_t* n : {u"S1", u"S2"}) {
            t1->appendTableRows()->setShortName(n);
            db()->commit(true);
        }
        return IDCANCEL;
    });
    const uint32_t steps = db()->getUndoCount();
    manager.notifyNewCommand();
    // R0 and S1 are left. Only the step with S2 was undone, so the table holds two rows and not
    // three.
    ASSERT_EQ(t1->getTableRowsCount(), 2u);
    EXPECT_EQ(u8m(t1->getTableRows(1)->getShortName()), "S1");
    EXPECT_EQ(u8m(ev->getShortName()), "EV_pending");
    EXPECT_EQ(db()->getUndoCount(), steps + 1) << "the pending edit, closed before the dialog, and S1";
    EXPECT_EQ(rowsOf(page->rowList()), (std::multiset<std::string>{"R0:1", "S1:1"}));
}

// Covers two ways of making objects: a unit appears at once under a default name, while a service
// goes through the wizard and is then tied to the unit whose page is open.
TEST_F(Commands, FunctionalUnitsComeWithoutWizardAndTheirServicesThroughTheServiceWizard) {
    OmxFunctClassPtr fromBase = addUnit(bv.object(), "FromBase");
    OmxFunctClassPtr unit = addUnit(ev.object(), "Unit");
    db()->commit(true);
    auto* overview = showCategory<CEcuViewFunctionalUnitsDlg>(kFunctionalUnits);
    ASSERT_TRUE(overview);
    // New without a dialog: a unit named by default, listed once.
    overview->unitList().SetFocus();
    run(Cmd::New, Answer::None);
    // The base layer's unit is not counted here, so Unit has index 0 and the new one index 1.
    ASSERT_EQ(ev->getFunctClasssCount(), 2u);
    OmxFunctClassPtr made = ev->getFunctClasss(1);
    ASSERT_TRUE(made->getLongName());
    EXPECT_EQ(u8m(made->getLongName()->getContent()), u8(makeNewElementName(8)));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the name begins with this text.
    EXPECT_EQ(u8m(made->getLongName()->getContent()).rfind("<new ", 0), 0u);
    // The inherited unit, the own one and the new one.
    EXPECT_EQ(overview->unitList().GetItemCount(), 3);
    // Delete of the inherited and the new unit: the own one goes.
    CEditListControl& units = overview->unitList();
    units.SetFocus();
    units.clearCellSelection();
    // Selects every row except Unit by comparing the objects behind the rows, so the test does not
    // rely on where the list has put the new unit.
    for (int r = 0; r < units.GetItemCount(); ++r)
        if (units.getRowObject(r).get() != unit.object()) units.toggleRowSelection(r);
    run(Cmd::Delete, Answer::None);
    EXPECT_EQ(ev->getFunctClasssCount(), 1u);
    // FromBase was selected too, but it belongs to the base layer, so it has to remain there and
    // in the list.
    EXPECT_EQ(bv->getFunctClasssCount(), 1u);
    EXPECT_EQ(rowsOf(units), (std::multiset<std::string>{"FromBase:2", "Unit:1"}));

    // The unit's services: New through the service wizard, the unit referenced.
    auto* content = show<CEcuViewFunctionalUnitDialog>(unit.object());
    ASSERT_TRUE(content);
    // Cancel runs first. If it left a service behind, the count of one after the finished round
    // would fail.
    for (Answer answer : {Answer::Cancel, Answer::Finish}) {
        spy.inserted.clear();
        content->serviceList().SetFocus();
        run(Cmd::New, answer, IDD_PELLACOR_WIZARD, u"NewSvc");
        EXPECT_EQ(wizardTitle, "Service Wizard");
    }
    ASSERT_EQ(ev->getDiagCommsCount(), 1u);
    // The layer keeps its services among the general communication objects, so the entry is
    // converted first and the handle checked before it is used.
    OmxDiagServicePtr service{ev->getDiagComms(0)};
    ASSERT_TRUE(service);
    EXPECT_EQ(u8m(service->getShortName()), "NewSvc");
    ASSERT_EQ(service->getFunctClassRefsCount(), 1u);
    // The reference to the unit is what makes the new service appear in this page's list, so the
    // wizard must set it without being asked.
    EXPECT_EQ(service->getFunctClassRefsTarget(0).get(), unit.object());
    EXPECT_EQ(rowsOf(content->serviceList()), (std::multiset<std::string>{"NewSvc:1"}));
    EXPECT_EQ(spy.inserted, std::vector<std::string>{"NewSvc"});
}

// One loop for Change and New on five pages. For each case the database content, the rows shown
// and the undo count must agree, and the data is put back before the next.
TEST_F(Commands, ChangeAndNewOnThePagesListsRunTheirDialogsAndCancelLeavesTheRowsAsTheyWere) {
    OmxTablePtr table = evDict->appendTables();
    name(table.object(), "T");
    // Needed by the summary cases: the semantic puts the table into the group G that their page
    // shows.
    table->setSemantic(u"G");
    OmxTableRowPtr row = table->appendTableRows();
    name(row.object(), "R0");
    row->setKey(u"1");
    OmxFunctClassPtr unit = addUnit(ev.object(), "Unit");
    OmxDiagServicePtr service = addService(ev.object(), "Svc");
    service->addFunctClassRefs(unit.object());
    db()->commit(true);
    // Takes a function for the count and one for the element at an index, so the same loop serves
    // tables, services, parameters and DTCs. A multiset leaves the order out of the comparison but
    // keeps repeated names.
    auto namesOf = [](auto count, auto at) {
        std::multiset<std::string> out;
        for (uint32_t i = 0; i < count(); ++i) out.insert(u8m(at(i)->getShortName()));
        return out;
    };
    auto tableRows = [&] { return namesOf([&] { return table->getTableRowsCount(); }, [&](uint32_t i) { return table->getTableRows(i); }); };
    auto services = [&] { return namesOf([&] { return ev->getDiagCommsCount(); }, [&](uint32_t i) { return ev->getDiagComms(i); }); };
    auto params = [&] { return namesOf([&] { return envData->getParamsCount(); }, [&](uint32_t i) { return envData->getParams(i); }); };
    auto dtcs = [&] { return namesOf([&] { return own->getDtcs()->getDtcsCount(); }, [&](uint32_t i) { return own->getDtcs()->getDtcs(i); }); };
    struct Case {
        const char* what;
        // A function and not a pointer, because the page has to be opened again for each case,
        // after the reload that ended the previous one.
        std::function<CEditListControl*()> show;   // the page shown, the list with its first row focused
        Cmd cmd;
        Answer answer;
        UINT dialog;
        std::function<std::multiset<std::string>()> content;
        std::multiset<std::string> expected;   // the content afterwards, and the list's rows by name
        // Null where the title is not compared, as with the editors.
        const char* title;   // of the dialog run
    };
    // Hands back the address of the list, which belongs to the page and stays valid as long as
    // that page is shown.
    auto focused = [](CEditListControl& list) {
        focusRows(list, {0});
        return &list;
    };
    auto tablePage = [&] { return focused(show<CEcuViewTableDlg>(table.object())->rowList()); };
    auto summaryPage = [&] {
        return focused(dynamic_cast<CEcuViewTGSDlg*>(showKind(kTableGroup, u"G", evDict.object()))->rowList());
    };
    auto unitPage = [&] { return focused(show<CEcuViewFunctionalUnitDialog>(unit.object())->serviceList()); };
    auto envDataPage = [&] { return focused(show<CEcuViewEnvDataDlg>(envData.object())->paramList()); };
    auto dtcPage = [&] { return focused(show<CEcuViewDtcGroupDlg>(own.object())->dtcList()); };
    // The Edit cases differ in what OK does: the table page renames R0, so only Renamed is left,
    // while the summary's dialog adds a row, so R0 and Renamed are both expected.
    const Case cases[] = {
        {"Table Definition: Edit with the row editor", tablePage, Cmd::Edit, Answer::Ok, IDD_PELLACOR_EDITOR, tableRows,
         {"Renamed"}, nullptr},
        {"Table Definition: Edit cancelled", tablePage, Cmd::Edit, Answer::Cancel, IDD_PELLACOR_EDITOR, tableRows, {"R0"},
         nullptr},
        {"Summary: Edit through the data dialog, a row of the line's key", summaryPage, Cmd::Edit, Answer::Ok,
         IDD_PELLACOR_EDITOR, tableRows, {"R0", "Renamed"}, nullptr},
        {"Summary: Edit cancelled", summaryPage, Cmd::Edit, Answer::Cancel, IDD_PELLACOR_EDITOR, tableRows, {"R0"},
         nullptr},
        {"Functional unit: Edit of a service with its wizard", unitPage, Cmd::Edit, Answer::Finish, IDD_PELLACOR_WIZARD,
         services, {"Renamed"}, "Service Wizard"},
        {"Functional unit: Edit cancelled", unitPage, Cmd::Edit, Answer::Cancel, IDD_PELLACOR_WIZARD, services, {"Svc"},
         "Service Wizard"},
        {"Environment data: Edit of a parameter with its wizard", envDataPage, Cmd::Edit, Answer::Finish,
         IDD_PELLACOR_WIZARD, params, {"Renamed"}, "Parameter Wizard"},
        {"Environment data: Edit cancelled", envDataPage, Cmd::Edit, Answer::Cancel, IDD_PELLACOR_WIZARD, params, {"P1"},
         "Parameter Wizard"},
        {"Set of DTCs: New through the DTC editor", dtcPage, Cmd::New, Answer::Ok, IDD_PELLACOR_EDITOR, dtcs,
         {"D1", "D2", "Renamed"}, nullptr},
        {"Set of DTCs: New cancelled", dtcPage, Cmd::New, Answer::Cancel, IDD_PELLACOR_EDITOR, dtcs, {"D1", "D2"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db()->commit(true);
        const uint32_t before = undoCount();
        CEditListControl* list = c.show();
        ASSERT_NE(list, nullptr);
        wizardTitle.clear();
        // run cannot serve here, since its rename sends OK and an editor would be closed by that
        // before the cancel.
        if (c.answer == Answer::Cancel && c.dialog == IDD_PELLACOR_EDITOR) {
            // An editor ends at its OK: the cancel comes after a step committed inside it.
            PromptScript script;
            script.dialog(c.dialog, [&](CDialog&) {
                ev->getOrCreateLongName()->setContent(u"Stepped");
                // Gives the cancelled dialog a committed step to take back. The long name of the
                // layer is used because no list under test shows it.
                db()->commit(true);
                return IDCANCEL;
            });
            if (c.cmd == Cmd::New) manager.notifyNewCommand();
            else host()->getPage()->onEditCommand();
            kelmot::test::pump();
            // The long name may be missing altogether once the step is undone, so the handle is
            // tested before its content is read.
            EXPECT_FALSE(ev->getLongName() && ev->getLongName()->getContent() == u"Stepped");
        } else {
            run(c.cmd, c.answer, c.dialog);
        }
        if (c.title) EXPECT_EQ(wizardTitle, c.title);
        EXPECT_EQ(c.content(), c.expected);
        std::multiset<std::string> rows;
        // Cuts the number off after the last colon, so "Renamed:1" becomes "Renamed" and can be
        // compared with the plain names read from the database.
        for (const std::string& r : rowsOf(*list)) rows.insert(r.substr(0, r.rfind(':')));
        EXPECT_EQ(rows, c.expected);
        db()->commit(true);
        // The commit just before makes leftovers visible in the count, so equality means that the
        // cancel left neither a closed step nor an open change.
        if (c.answer == Answer::Cancel) EXPECT_EQ(undoCount(), before) << "every step of the dialog taken back";
        else EXPECT_GT(undoCount(), before);
        // Back to the start for the next case.
        while (undoCount() > before) db()->undo();
        manager.notifyReload();
    }
}

// "Environment Data Descriptions" changes and makes descriptions through their
// wizard and deletes every selected own one; an inherited description is listed but left alone.
TEST_F(Commands, EnvironmentDataDescriptionsAreMadeChangedAndDeletedOwnOnly) {
    // One inherited description and a second own one are added to the fixture's Desc, which allows
    // both a mixed selection and a delete of two own rows.
    OmxEnvDataDescPtr fromBase = bvDict->appendEnvDataDescs();
    name(fromBase.object(), "BaseDesc");
    name(evDict->appendEnvDataDescs().object(), "Desc2");
    db()->commit(true);
    // Position matters in this text: a renamed description keeps its place, as in "Renamed Desc2
    // ", while a new one comes last, as in "Desc Desc2 Renamed ".
    auto descNames = [&] {
        std::string out;
        for (uint32_t i = 0; i < evDict->getEnvDataDescsCount(); ++i) out += u8m(evDict->getEnvDataDescs(i)->getShortName()) + " ";
        return out;
    };
    struct Case {
        const char* what;
        Cmd cmd;
        std::vector<const char16_t*> rows;   // selected, by name
        Answer answer;
        std::string own;   // the layer's descriptions afterwards
        std::multiset<std::string> listed;
    };
    const Case cases[] = {
        {"New finished", Cmd::New, {u"Desc"}, Answer::Finish, "Desc Desc2 Renamed ",
         {"BaseDesc:2", "Desc:1", "Desc2:1", "Renamed:1"}},
        {"New cancelled: nothing stays", Cmd::New, {u"Desc"}, Answer::Cancel, "Desc Desc2 ",
         {"BaseDesc:2", "Desc:1", "Desc2:1"}},
        {"Change finished", Cmd::Edit, {u"Desc"}, Answer::Finish, "Renamed Desc2 ",
         {"BaseDesc:2", "Desc2:1", "Renamed:1"}},
        {"Change of the inherited row: nothing", Cmd::Edit, {u"BaseDesc"}, Answer::None, "Desc Desc2 ",
         {"BaseDesc:2", "Desc:1", "Desc2:1"}},
        {"Delete of two own rows: both go", Cmd::Delete, {u"Desc", u"Desc2"}, Answer::None, "", {"BaseDesc:2"}},
        {"Delete of a mixed selection: the own row only", Cmd::Delete, {u"BaseDesc", u"Desc2"}, Answer::None, "Desc ",
         {"BaseDesc:2", "Desc:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* page = showCategory<CEcuViewSetOfEnvdatadescsDlg>(kEnvDataDescs);
        ASSERT_TRUE(page);
        const uint32_t before = undoCount();
        runOnRows(page->descriptionList(), c.rows, c.cmd, c.answer);
        if (c.answer != Answer::None) EXPECT_EQ(wizardTitle, "Envvironment data description Wizard");
        EXPECT_EQ(descNames(), c.own);
        EXPECT_EQ(rowsOf(page->descriptionList()), c.listed);
        // Asserted and not just expected, because the next line reads the element at index 0.
        ASSERT_EQ(bvDict->getEnvDataDescsCount(), 1u);
        EXPECT_EQ(u8m(bvDict->getEnvDataDescs(0)->getShortName()), "BaseDesc");
        while (undoCount() > before) db()->undo();
        // Brings the list back in line with the data after the undo, so that the next case finds
        // Desc and Desc2 by name again.
        manager.notifyReload();
    }
}

}  // namespace commands
}  // namespace ecupagetest
