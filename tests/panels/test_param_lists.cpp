// The structure and env-data parameter lists: the row panel rebuilt on selection and kind change,
// New, Delete, moves, the ParamType offers and the focus.
#include "panel_fixture.h"
#include "panels/ParamDlg.h"
#include "panels/ParamListDialogs.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/kinds.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/support/failing_view.h"

using namespace panelstest;

namespace {

// The id list ends with -1. Each id in it must have a control in the panel, because the result of
// GetDlgItem is used unchecked.
bool anyKindControlShown(CParamDlg* p) {
    for (const int* id = CParamDlg::kKindControls; *id != -1; ++id)
        if (p->GetDlgItem(static_cast<UINT>(*id))->GetStyle() & WS_VISIBLE) return true;
    return false;
}

// An editor that is no combo box leaves the pointer null; the loop condition then fails at once
// and the list comes back empty.
std::vector<std::string> comboTexts(CWnd* editor) {
    std::vector<std::string> out;
    auto* combo = dynamic_cast<CComboBox*>(editor);
    for (int i = 0; combo && i < combo->GetCount(); ++i) {
        CString t;
        combo->GetLBText(i, t);
        out.push_back(u8(t));
    }
    return out;
}

// Gives a structure and an env data the same three parameters, A as coded-const, B as value and C
// as reserved, so that a test can run the same steps over either owner. Only A has a long name.
struct ParamLists : PanelHost {
    OmxStructurePtr structure;
    OmxEnvDataPtr envData;
    void SetUp() override {
        PanelHost::SetUp();
        structure = dds->appendStructures();
        structure->setShortName(u"ST");
        envData = dds->appendEnvDatas();
        envData->setShortName(u"ED");
        // The casts bring both owners to their common base, as the list in a range-for needs one
        // element type.
        for (auto* owner : {static_cast<OmxBasicStructure*>(structure.get()), static_cast<OmxBasicStructure*>(envData.get())}) {
            auto a = owner->appendParams(eOmxClass_ParamCodedConst);
            a->setShortName(u"A");
            a->getOrCreateLongName()->setContent(u"Alpha");
            owner->appendParams(eOmxClass_ParamValue)->setShortName(u"B");
            owner->appendParams(eOmxClass_ParamReserved)->setShortName(u"C");
        }
        db()->commit(true);
        kelmot::test::showActive(&host);
    }
    // The fixture's own pointers are released before the base tears down, so that none of them
    // outlives that.
    void TearDown() override {
        structure = OmxStructurePtr();
        envData = OmxEnvDataPtr();
        PanelHost::TearDown();
    }
    // Keeps one panel at a time: an earlier one loses its window, is deleted, and its pointer is
    // cleared before the next is built. A panel pointer from a former call is therefore dead after
    // this one.
    CParamListDialog* open(bool env, bool readOnly = false) {
        if (host.frame.subDialog) {
            host.frame.subDialog->DestroyWindow();
            delete host.frame.subDialog;
            host.frame.subDialog = nullptr;
        }
        if (env) return show(new CEnvDataParamDialog(ODBObjectPtr(envData.object()), &manager, readOnly), IDD_ENVDATA_PARAMS, readOnly);
        return show(new CStructParamDialog(ODBObjectPtr(structure.object()), &manager, readOnly), IDD_STRUCT_PARAMS, readOnly);
    }
    OmxBasicStructure* owner(bool env) const {
        return env ? static_cast<OmxBasicStructure*>(envData.get()) : static_cast<OmxBasicStructure*>(structure.get());
    }
    // Joins the short names in model order, so one comparison covers number and order: ABC is the
    // untouched list, BAC the one with A moved down.
    std::string names(bool env) const {
        std::string s;
        for (uint32_t i = 0; i < owner(env)->getParamsCount(); ++i) s += u8(owner(env)->getParams(i)->getShortName());
        return s;
    }
};

}  // namespace

TEST_F(ParamLists, TheRowPanelFollowsSelectionAndKind) {
    for (bool env : {false, true}) {
        SCOPED_TRACE(env ? "env data" : "structure");
        CParamListDialog* panel = open(env);
        CEditListControl& grid = panel->grid();
        ASSERT_EQ(grid.GetItemCount(), 3);
        EXPECT_EQ(u8(grid.GetItemText(0, 0)), "A");
        EXPECT_EQ(u8(grid.GetItemText(0, 1)), "Alpha");
        // Opening alone makes the first row current and builds its parameter panel; nothing has
        // been selected yet.
        EXPECT_EQ(grid.getCurrentRow(), 0);
        ASSERT_NE(panel->paramPanel(), nullptr);
        EXPECT_EQ(panel->paramPanel()->param(), owner(env)->getParams(0).object());

        // selecting a row builds a new panel for its parameter
        grid.SetFocus();
        // A rebuild is told by the counter and not by comparing panel pointers, since a new panel
        // may get the address of the one just deleted.
        int before = panel->panelsBuilt;
        manager.notifyListSelection(owner(env)->getParams(1).object());
        ASSERT_NE(panel->paramPanel(), nullptr);
        EXPECT_EQ(panel->paramPanel()->param(), owner(env)->getParams(1).object());
        EXPECT_EQ(panel->panelsBuilt, before + 1);
        // the env-data panel keeps the focus in the grid; both keep it there after New
        if (env) EXPECT_EQ(CWnd::GetFocus()->GetSafeHwnd(), grid.GetSafeHwnd());

        // a parameter of another owner changes nothing
        before = panel->panelsBuilt;
        // The stranger is a ParamValue like B, so its class cannot give it away; only its owner
        // differs.
        auto stranger = variant->appendRequests()->appendParams(eOmxClass_ParamValue);
        manager.notifyListSelection(stranger.object());
        EXPECT_EQ(panel->panelsBuilt, before);
        EXPECT_EQ(grid.GetItemCount(), 3);   // nor does it get a row

        // a kind change of the shown parameter rebuilds the panel for the new kind
        orvadb::setKindValue(owner(env)->getParams(1).object(), "Param", 3);
        db()->commit(true);
        // Exactly one more: the whole change, commit included, may build the panel once and not
        // once for each notification. Row 1 began as a value, so its default group has to give way
        // to the bit-length group.
        EXPECT_EQ(panel->panelsBuilt, before + 1);
        EXPECT_TRUE(panel->paramPanel()->GetDlgItem(IDC_PARAM_BITLENGTH_GROUP)->GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(panel->paramPanel()->GetDlgItem(IDC_PARAM_DEFAULT_GROUP)->GetStyle() & WS_VISIBLE);
        // a change that keeps the kind keeps the panel
        before = panel->panelsBuilt;
        owner(env)->getParams(1)->setBitLength(12);
        EXPECT_EQ(panel->panelsBuilt, before);
    }
}

TEST_F(ParamLists, ParamTypeOffersEveryKindForStructuresAndNoTableEntryOrNrcForEnvData) {
    for (bool env : {false, true}) {
        CParamListDialog* panel = open(env);
        CWnd* editor = panel->grid().getColumnData(3)->editor;
        ASSERT_NE(dynamic_cast<CDbControl*>(editor), nullptr);
        // The editor is reached as a CWnd and cast across to its CDbControl side. It is bound to a
        // parameter of the owner under test before its entries are read.
        dynamic_cast<CDbControl*>(editor)->bind(owner(env)->getParams(0).object(), nullptr);
        const auto offered = comboTexts(editor);
        const bool tableEntry = std::find(offered.begin(), offered.end(), "TABLE-ENTRY") != offered.end();
        const bool nrc = std::find(offered.begin(), offered.end(), "NRC-CONST") != offered.end();
        // The two counts differ by just the two kinds looked up above, 12 - 2 = 10, so a further
        // kind missing from the env data's offers would show here.
        EXPECT_EQ(offered.size(), env ? 10u : 12u);
        EXPECT_EQ(tableEntry, !env);
        EXPECT_EQ(nrc, !env);
    }
}

TEST_F(ParamLists, NewAddsDeleteRemovesAndTheLastDeleteHidesTheKindControls) {
    for (bool env : {false, true}) {
        SCOPED_TRACE(env ? "env data" : "structure");
        CParamListDialog* panel = open(env);
        CEditListControl& grid = panel->grid();
        // without the focus in the grid nothing happens
        panel->onNewCommand();
        EXPECT_EQ(owner(env)->getParamsCount(), 3u);
        grid.SetFocus();
        panel->onNewCommand();
        db()->commit(true);
        EXPECT_EQ(owner(env)->getParamsCount(), 4u);
        EXPECT_EQ(grid.GetItemCount(), 4);
        EXPECT_EQ(CWnd::GetFocus()->GetSafeHwnd(), grid.GetSafeHwnd());
        // Deletes the top row until none is left, four passes for four rows. Focus and current row
        // are set anew each time because the command depends on them. A pass that removed nothing
        // would keep the loop running.
        while (grid.GetItemCount() > 0) {
            grid.SetFocus();
            grid.setCurrentRow(0);
            panel->onDeleteCommand();
            db()->commit(true);
        }
        EXPECT_EQ(owner(env)->getParamsCount(), 0u);
        // With no parameter left the row panel stays in place and only its kind controls are
        // hidden; it does not become null.
        ASSERT_NE(panel->paramPanel(), nullptr);
        EXPECT_FALSE(anyKindControlShown(panel->paramPanel()));
        // an undo brings a parameter back; the reload of a redo that empties it hides again
        db()->undo();
        // Undo and redo go straight to the database here, so the reload is announced by hand after
        // each.
        manager.notifyReload();
        db()->redo();
        manager.notifyReload();
        EXPECT_FALSE(anyKindControlShown(panel->paramPanel()));
    }
}

// A New or Delete that fails on the way tells the author why and leaves the parameters as they were.
TEST_F(ParamLists, AFailedNewOrDeleteIsToldAndTakenBack) {
    kelmot::test::FailingView failing(eOmxClass_Param, "No room for another parameter");
    manager.registerView(&failing);
    for (bool env : {false, true}) {
        CParamListDialog* panel = open(env);
        CEditListControl& grid = panel->grid();
        for (const bool isNew : {true, false}) {
            SCOPED_TRACE(std::string(env ? "env data, " : "structure, ") + (isNew ? "New" : "Delete of two rows"));
            // Taken before the command, to prove afterwards that the failed command added no undo
            // step.
            const uint32_t steps = db()->getUndoCount();
            grid.SetFocus();
            grid.setCurrentRow(0);
            // Together with the current row 0 this selects A and C, with B between them left out.
            if (!isNew) grid.toggleRowSelection(2);
            isNew ? failing.failInsert() : failing.failDeletion(2);
            {
                // The script lives only as long as the inner block, so the expected message has to
                // come from the command and not from the commit that follows.
                kelmot::test::PromptScript script;
                script.messageBox(u"No room for another parameter");
                // Goes through the manager, whereas the test above calls the panel's handlers
                // directly.
                isNew ? manager.notifyNewCommand() : manager.notifyDeleteCommand();
            }
            // Committing after the failure brings out leftovers: a half-done New or Delete would
            // now change the names, the row count or the number of undo steps.
            db()->commit(true);
            EXPECT_EQ(names(env), "ABC");
            EXPECT_EQ(db()->getUndoCount(), steps);
            EXPECT_EQ(grid.GetItemCount(), 3);
        }
    }
    // The view is a local object registered by its address, so it must leave the manager before
    // the function ends.
    manager.unregisterView(&failing);
}

TEST_F(ParamLists, TheUpDownControlMovesTheSelectedParameter) {
    CParamListDialog* panel = open(false);
    panel->grid().setCurrentRow(0);
    // An argument of 1 moves the parameter one place down: A goes from index 0 to 1, ABC becomes
    // BAC, and the current row goes with it.
    panel->moveSelectedParams(1);
    db()->commit(true);
    EXPECT_EQ(names(false), "BAC");
    EXPECT_EQ(u8(panel->grid().GetItemText(1, 0)), "A");
    EXPECT_EQ(panel->grid().getCurrentRow(), 1);
    panel = open(false, true);
    panel->grid().setCurrentRow(0);
    // Row 0 is now B. Had the read-only panel moved it, the names would read ABC again.
    panel->moveSelectedParams(1);
    EXPECT_EQ(names(false), "BAC");
    // read-only: no New or Delete either
    panel->grid().SetFocus();
    // The grid has the focus at this point, so it is the read-only state that must hold back both
    // commands and not a missing focus.
    panel->onNewCommand();
    panel->onDeleteCommand();
    EXPECT_EQ(owner(false)->getParamsCount(), 3u);
}

TEST_F(ParamLists, StructuresOfTheRealFile) {
    // Needs a file from the test data; without it the test is skipped and does not fail.
    std::filesystem::path dir = kelmot::test::testdataDir();
    if (dir.empty() || !std::filesystem::exists(dir / "odxtools/somersault.pdx"))
        GTEST_SKIP() << "test data absent: odxtools/somersault.pdx";
    // Import results up to and including the one with warnings are accepted; a higher one stops
    // the test.
    ASSERT_LE(importPDXToDatabase(db(), orvadb::fromUtf8((dir / "odxtools/somersault.pdx").string()).c_str(), nullptr),
              kPdxImportedWithWarnings);
    db()->commit(true);
    OmxStructurePtr found;
    // Searches depth first through each child list for a structure with at least two parameters.
    // The loop conditions also test found, so the search unwinds as soon as there is a hit. It is
    // a std::function because the lambda has to call itself by name.
    std::function<void(ODBObject*)> walk = [&](ODBObject* o) {
        if (o == container.object()) return;   // the fixture's own layer
        if (OmxStructurePtr s{o}; s && s->getParamsCount() > 1 && !found) found = s;
        for (uint32_t l = 0; l < o->getListCount() && !found; ++l)
            for (uint32_t i = 0; i < o->getChildCount(l) && !found; ++i) walk(o->getChild(l, i));
    };
    walk(manager.getDatabaseRoot().object());
    ASSERT_TRUE(found);
    auto* panel = show(new CStructParamDialog(ODBObjectPtr(found.object()), &manager, false), IDD_STRUCT_PARAMS);
    ASSERT_EQ(panel->grid().GetItemCount(), static_cast<int>(found->getParamsCount()));
    for (uint32_t i = 0; i < found->getParamsCount(); ++i)
        EXPECT_EQ(u8(panel->grid().GetItemText(static_cast<int>(i), 0)), u8(found->getParams(i)->getShortName()));
    EXPECT_EQ(panel->paramPanel()->param(), found->getParams(0).object());
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "struct_params_2024.png").empty());
}
