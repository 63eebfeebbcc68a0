// The parameter panel: the controls of each kind, the coded-type frame, the coded values of an
// NRC-CONST and the coded value's presentation.
#include "panel_fixture.h"
#include "tests/support/failing_view.h"
#include "tests/support/geometry_check.h"

#include <set>

#include "panels/CodedTypeDialog.h"
#include "panels/ParamDlg.h"
#include "panels/resources/param_panel_resource.h"

using namespace panelstest;

namespace {

// Looks at the control's own style bit, so it also works while the host is not on screen. The
// control must exist, as the pointer is used unchecked.
bool visible(CWnd* p, int id) { return (p->GetDlgItem(static_cast<UINT>(id))->GetStyle() & WS_VISIBLE) != 0; }

// Converts from screen to panel coordinates, so that rectangles of different controls can be
// compared with each other and with the client area.
CRect rectOf(CWnd* p, int id) {
    CRect r;
    p->GetDlgItem(static_cast<UINT>(id))->GetWindowRect(&r);
    p->ScreenToClient(&r);
    return r;
}

// The visible kind controls, in the panel's fixed order.
std::vector<int> shown(CWnd* p) {
    std::vector<int> out;
    for (const int* id = CParamDlg::kKindControls; *id != -1; ++id)
        if (visible(p, *id)) out.push_back(*id);
    // Sorted by id, as the expected lists are too, so the order within kKindControls has no
    // influence on the comparison.
    std::sort(out.begin(), out.end());
    return out;
}

std::string text(CWnd* p, int id) {
    CString t;
    p->GetDlgItem(static_cast<UINT>(id))->GetWindowText(t);
    return u8(t);
}

// Provides a committed request to hang parameters on. The tests add the parameters themselves, as
// each needs its own kinds.
struct Params : PanelHost {
    OmxRequestPtr request;
    void SetUp() override {
        PanelHost::SetUp();
        request = variant->appendRequests();
        request->setShortName(u"RQ");
        db()->commit(true);
    }
    void TearDown() override {
        request = OmxRequestPtr();
        PanelHost::TearDown();
    }
    // Replaces the open panel: window destroyed, object deleted, pointer cleared, then the new one
    // shown. Tests that open several panels must take the new pointer each time, because the
    // former one is dead.
    CParamDlg* open(ODBObject* param, bool readOnly = false) {
        if (host.frame.subDialog) {
            host.frame.subDialog->DestroyWindow();
            delete host.frame.subDialog;
            host.frame.subDialog = nullptr;
        }
        return show(new CParamDlg(param, &manager, readOnly), IDD_PARAM, readOnly);
    }
};

}  // namespace

TEST_F(Params, EachKindShowsItsOwnControls) {
    auto response = variant->appendPosResponses();
    auto negResponse = variant->appendNegResponses();
    auto globalNeg = variant->appendGlobalNegResponses();
    // The controls that most kinds have in common. The dynamic kind shows these alone; table-entry
    // and the unknown kind go without them.
    const std::vector<int> positions = {1433, 1439, 1603, 1608};
    // Takes its list by value, so it can extend and sort the copy: {1617, 1452} for reserved
    // becomes {1433, 1439, 1452, 1603, 1608, 1617}.
    auto with = [&](std::vector<int> more) {
        more.insert(more.end(), positions.begin(), positions.end());
        std::sort(more.begin(), more.end());
        return more;
    };
    struct Case {
        const char* name;
        ODBObject* parent;
        DbObjectClass cls;
        std::vector<int> shown;
        // Null leaves the label unchecked. Among the value cases the addition "(Matching)" belongs
        // to the positive and the negative response, not to the request or the global negative
        // response.
        const char* valueLabel;   // the label of group 1613, when shown
    } cases[] = {
        {"coded-const", request.object(), eOmxClass_ParamCodedConst, with({1622, 1463, 2000}), nullptr},
        {"value of a request", request.object(), eOmxClass_ParamValue, with({1629, 1477, 1613, 1445}), "PhysicalDefaultValue"},
        {"value of a positive response", response.object(), eOmxClass_ParamValue, with({1629, 1477, 1613, 1445}),
         "PhysicalDefaultValue (Matching)"},
        {"value of a negative response", negResponse.object(), eOmxClass_ParamValue, with({1629, 1477, 1613, 1445}),
         "PhysicalDefaultValue (Matching)"},
        {"value of a global negative response", globalNeg.object(), eOmxClass_ParamValue, with({1629, 1477, 1613, 1445}),
         "PhysicalDefaultValue"},
        {"reserved", request.object(), eOmxClass_ParamReserved, with({1617, 1452}), nullptr},
        {"phys-const", request.object(), eOmxClass_ParamPhysConst, with({1626, 1472, 1634, 1485}), nullptr},
        {"matching-request", response.object(), eOmxClass_ParamMatchingRequest, with({1994, 1996, 1998, 1497}), nullptr},
        {"system", request.object(), eOmxClass_ParamSystem, with({1634, 1485, 1632, 1481}), nullptr},
        {"table-struct", request.object(), eOmxClass_ParamTableStruct, with({1641, 1492}), nullptr},
        {"table-key", request.object(), eOmxClass_ParamTableKey, with({1638, 1489, 1649, 1495}), nullptr},
        {"length-key", request.object(), eOmxClass_ParamLengthKey, with({1634, 1485}), nullptr},
        {"table-entry", request.object(), eOmxClass_ParamTableEntry, {1495, 1645, 1649, 2002}, nullptr},
        {"dynamic", request.object(), eOmxClass_ParamDynamic, positions, nullptr},
        {"nrc-const", negResponse.object(), eOmxClass_ParamNrcConst, with({1622, 2759, 2000}), nullptr},
        {"no known kind", request.object(), eOmxClass_Param, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxParamPtr p;
        // Requests and responses are tried in turn, since each has its own appendParams. A parent
        // that fits neither leaves p empty, which the assertion below catches.
        if (OmxRequestPtr r{c.parent}) p = r->appendParams(c.cls);
        else if (OmxResponsePtr s{c.parent}) p = s->appendParams(c.cls);
        ASSERT_TRUE(p);
        db()->commit(true);
        CParamDlg* panel = open(p.object());
        std::vector<int> expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown(panel), expected);
        if (c.valueLabel) EXPECT_EQ(text(panel, 1613), c.valueLabel);
        if (c.cls == eOmxClass_ParamTableKey) {
            // The table key's fields must stack without overlapping: 1638 starts at or below the
            // end of 1603, and 1649 at or below the end of 1638.
            EXPECT_GE(rectOf(panel, 1638).top, rectOf(panel, 1603).bottom);
            EXPECT_GE(rectOf(panel, 1649).top, rectOf(panel, 1638).bottom);
        }
        // the coded-type panel always exists, over the parameter's coded type or none
        auto* coded = dynamic_cast<CCodedTypeDialog*>(panel->codedTypePanel());
        ASSERT_NE(coded, nullptr);
        // The child is looked up by its member name, so one line serves every case. For a
        // parameter without a coded type both sides have to be null.
        EXPECT_EQ(coded->codedType(), orvadb::getChildObject(p.object(), p->getClassMeta()->member("DiagCodedType")));
        // hiding leaves nothing of the kind shown
        panel->hideAllKindControls();
        EXPECT_TRUE(shown(panel).empty());
    }
}

TEST_F(Params, AnElementOfAnotherClassBindsNothing) {
    // A request is handed over in place of a parameter. Unlike the unknown kind above, which is
    // still a parameter and has its kind controls hidden, this leaves the controls as they stand,
    // even those that belong to different kinds.
    CParamDlg* panel = open(request.object());
    EXPECT_EQ(panel->param(), nullptr);
    EXPECT_EQ(panel->codedTypePanel(), nullptr);
    EXPECT_TRUE(visible(panel, 1622) && visible(panel, 1603));   // the template as it is
    EXPECT_EQ(text(panel, 1433), "");
}

TEST_F(Params, CodedValuesOfAnNrcConstAreAddedAndTheSelectedOnesDeleted) {
    auto response = variant->appendNegResponses();
    auto p = response->appendParams(eOmxClass_ParamNrcConst);
    p->setShortName(u"NRC");
    auto ct = p->getOrCreateDiagCodedType();
    ct->setBaseDataType(eOmxDataType_AUint32);
    ct->setBitLength(8);
    for (const char16_t* v : {u"17", u"18", u"49"}) p->appendCodedValues()->setContent(v);
    db()->commit(true);
    kelmot::test::showActive(&host);
    CParamDlg* panel = open(p.object());
    ASSERT_EQ(panel->m_codedValues.GetItemCount(), 3);
    // Collected in a set because the order of the rows is not part of the expectation; for the
    // same reason the steps below find their rows by value.
    std::set<std::string> cells;
    for (int r = 0; r < 3; ++r)
        cells.insert(u8(panel->m_codedValues.GetItemText(r, 0)) + "/" + u8(panel->m_codedValues.GetItemText(r, 1)));
    // Each value shows in decimal and in hexadecimal: 17 = 1 * 16 + 1 gives 11, and 49 = 3 * 16 +
    // 1 gives 31.
    EXPECT_EQ(cells, (std::set<std::string>{"17/11", "18/12", "49/31"}));
    // Finds a row by the text in its first column and returns -1 if none has it.
    auto rowOf = [&](const char* v) {
        for (int r = 0; r < panel->m_codedValues.GetItemCount(); ++r)
            if (u8(panel->m_codedValues.GetItemText(r, 0)) == v) return r;
        return -1;
    };
    auto* coded = dynamic_cast<CCodedTypeDialog*>(panel->codedTypePanel());
    ASSERT_NE(coded, nullptr);
    EXPECT_EQ(coded->codedType(), ct.object());

    // without the focus in the list, New and Delete do nothing
    panel->onNewCommand();
    EXPECT_EQ(p->getCodedValuesCount(), 3u);

    panel->m_codedValues.SetFocus();
    panel->m_codedValues.setCurrentRow(rowOf("17"));
    // Selects 17 and 49 together. That 18 is the value left over shows that the chosen rows went,
    // which the count alone would not.
    panel->m_codedValues.toggleRowSelection(rowOf("49"));
    panel->onDeleteCommand();
    db()->commit(true);
    ASSERT_EQ(p->getCodedValuesCount(), 1u);
    EXPECT_EQ(u8(p->getCodedValues(0)->getContent()), "18");
    EXPECT_EQ(panel->m_codedValues.GetItemCount(), 1);

    // The focus is set again before New, because the command does nothing without it.
    panel->m_codedValues.SetFocus();
    panel->onNewCommand();
    db()->commit(true);
    EXPECT_EQ(p->getCodedValuesCount(), 2u);
    EXPECT_EQ(panel->m_codedValues.GetItemCount(), 2);
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "param_2060_nrc_const.png").empty());

    // read-only: neither
    panel = open(p.object(), true);
    // Focus and current row are set as for a working Delete, so only the read-only state can be
    // what stops the two commands.
    panel->m_codedValues.SetFocus();
    panel->m_codedValues.setCurrentRow(0);
    panel->onDeleteCommand();
    panel->onNewCommand();
    EXPECT_EQ(p->getCodedValuesCount(), 2u);
}

// A New or Delete of coded values that fails on the way tells the author why and leaves the values as they were.
TEST_F(Params, AFailedNewOrDeleteOfCodedValuesIsToldAndTakenBack) {
    auto p = variant->appendNegResponses()->appendParams(eOmxClass_ParamNrcConst);
    p->setShortName(u"NRC");
    p->getOrCreateDiagCodedType()->setBaseDataType(eOmxDataType_AUint32);
    for (const char16_t* v : {u"17", u"18", u"49"}) p->appendCodedValues()->setContent(v);
    db()->commit(true);
    kelmot::test::showActive(&host);
    CParamDlg* panel = open(p.object());
    // Registered only after the three values are stored and the panel is open, so the view takes
    // no part in the set-up.
    kelmot::test::FailingView failing(eOmxClass_NrcCodedValue, "No room for another coded value");
    manager.registerView(&failing);
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew ? "New" : "Delete of two rows");
        // The number of undo steps before the command. It has to be the same after the commit, or
        // the failed command has left a trace.
        const uint32_t steps = db()->getUndoCount();
        panel->m_codedValues.SetFocus();
        panel->m_codedValues.setCurrentRow(0);
        // Delete runs with two rows selected, so that one going and the other staying would be
        // noticed in the count.
        if (!isNew) panel->m_codedValues.toggleRowSelection(2);
        isNew ? failing.failInsert() : failing.failDeletion(2);
        {
            // The block ends the script before the commit, which ties the expected message to the
            // command alone.
            kelmot::test::PromptScript script;
            script.messageBox(u"No room for another coded value");
            isNew ? manager.notifyNewCommand() : manager.notifyDeleteCommand();
        }
        db()->commit(true);
        ASSERT_EQ(p->getCodedValuesCount(), 3u);
        // Checks the place as well as the number: had 17 been removed and then put back at the
        // end, the order would be 18, 49, 17 and this index would hold 17.
        EXPECT_EQ(u8(p->getCodedValues(2)->getContent()), "49");
        EXPECT_EQ(db()->getUndoCount(), steps);
        EXPECT_EQ(panel->m_codedValues.GetItemCount(), 3);
    }
    // The view lives on this function's stack, so the manager must let go of it first.
    manager.unregisterView(&failing);
}

TEST_F(Params, TheCodedValueFollowsTheCodedTypesDataType) {
    auto p = request->appendParams(eOmxClass_ParamCodedConst);
    p->setShortName(u"SID");
    auto ct = p->getOrCreateDiagCodedType();
    ct->setBaseDataType(eOmxDataType_AUint32);
    ct->setBitLength(8);
    p->setCodedValue(u"34");
    db()->commit(true);
    CParamDlg* panel = open(p.object());
    // The value control has a child window for each presentation used here, and activeWindow
    // points to the one in use. The data type belongs to the coded type, a different object from
    // the parameter, so the open panel has to follow a change made there.
    EXPECT_EQ(panel->m_codedValue.activeWindow, &panel->m_codedValue.unsignedChild);
    ct->setBaseDataType(eOmxDataType_AAsciistring);
    db()->commit(true);
    EXPECT_EQ(panel->m_codedValue.activeWindow, &panel->m_codedValue.stringChild);
}

// A VALUE parameter of a request and of a positive response: the default value's title, with
// "(Matching)" in a response, shows whole and the fields below it stay inside the panel.
TEST_F(Params, TheDefaultValueTitleShowsWhole) {
    OmxPosResponsePtr response = variant->appendPosResponses();
    response->setShortName(u"PR");
    ODBObjectPtr params[] = {request->appendParams(eOmxClass_ParamValue).object(),
                             response->appendParams(eOmxClass_ParamValue).object()};
    db()->commit(true);
    for (const ODBObjectPtr& param : params) {
        CParamDlg* panel = open(param.get());
        // The host is shown and the waiting messages are handled before anything is measured, so
        // that the layout has taken place.
        kelmot::test::showActive(&host);
        kelmot::test::pump();
        // IsWindowVisible also asks for visible parents, unlike the helper above, which reads only
        // the control's own style.
        ASSERT_TRUE(panel->GetDlgItem(IDC_PARAM_DEFAULT_GROUP)->IsWindowVisible());
        std::string faults;
        // The faults are joined into one text, so a failure lists all the cut controls at once;
        // the class of the parent tells which parameter it was.
        for (const std::string& f : kelmot::test::cutControls(panel)) faults += f + "\n";
        EXPECT_EQ(faults, "") << param->getParent()->getClassId();
    }
}

// A kind without the coded-type frame beside its fields (a VALUE, a TABLE-KEY) lets them take
// the panel's width instead of a narrow column beside a blank panel; a CODED-CONST keeps the
// column with its coded type right of it.
TEST_F(Params, FieldsTakeThePanelsWidthWhereNothingStandsBesideThem) {
    // Names only the fields to be measured for each kind. The flag wide says which of the two
    // width rules below applies to them.
    const struct {
        const char* kind;
        DbObjectClass cls;
        std::vector<UINT> fields;
        bool wide;
    } cases[] = {
        {"value", eOmxClass_ParamValue, {IDC_PARAM_BYTEPOS, IDC_PARAM_BITPOS, IDC_PARAM_DOPBASE, IDC_PARAM_DEFAULT}, true},
        {"table-key", eOmxClass_ParamTableKey, {IDC_PARAM_TABLE, IDC_PARAM_TABLEROW}, true},
        {"coded-const", eOmxClass_ParamCodedConst, {IDC_PARAM_BYTEPOS, IDC_PARAM_CODEDVALUE}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ODBObjectPtr param(request->appendParams(c.cls).object());
        db()->commit(true);
        CParamDlg* panel = open(param.get());
        // A fixed size makes the widths comparable from kind to kind. It is set before the
        // messages are pumped, so the fields are measured in their new places.
        panel->MoveWindow(0, 0, 900, 400);
        kelmot::test::showActive(&host);
        kelmot::test::pump();
        CRect client;
        panel->GetClientRect(&client);
        for (UINT id : c.fields) {
            CWnd* field = panel->GetDlgItem(id);
            ASSERT_TRUE(field && field->IsWindowVisible()) << id;
            CRect r;
            field->GetWindowRect(&r);
            panel->ScreenToClient(&r);
            // With a client area 900 wide, a wide field has to end beyond 860 and a narrow one
            // before 450, which leaves the right half to the coded type.
            if (c.wide) EXPECT_GT(r.right, client.right - 40) << id << " ends at " << r.right << " of " << client.right;
            else EXPECT_LT(r.right, client.right / 2) << id;
        }
        std::string faults;
        for (const std::string& f : kelmot::test::cutControls(panel)) faults += f + "\n";
        EXPECT_EQ(faults, "");
    }
}

TEST_F(Params, HelpShowsTheParameterTopic) {
    std::vector<std::string> topics;
    // The help service is shared beyond this test. It is kept here and replaced by a function that
    // only records the topic.
    auto saved = dbHubServices().showHelpTopic;
    dbHubServices().showHelpTopic = [&](const CString& t) { topics.push_back(u8(t)); };
    auto p = request->appendParams(eOmxClass_ParamValue);
    db()->commit(true);
    CParamDlg* panel = open(p.object());
    // SendMessage returns once the panel has handled the message, so the topic is recorded before
    // the service is put back.
    HELPINFO info{};
    panel->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    // Has to happen before the function ends, because the replacement refers to the local list of
    // topics.
    dbHubServices().showHelpTopic = saved;
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/8C48CFDF03789743BA1CA569593D967A.html"});
    EXPECT_FALSE(kelmot::test::captureWindow(&host, "param_2060_value.png").empty());
}

// The TABLE-KEY page shows its table as the model has it after each road that takes the table
// away or brings it back: its deletion, the undo of that, the redo of it (ten steps each way).
TEST_F(Params, TheTableOfATableKeyFollowsDeleteUndoAndRedo) {
    OmxParamPtr key = request->appendParams(eOmxClass_ParamTableKey);
    OmxTablePtr table = dds->appendTables();
    table->setShortName(u"Table_1");
    // The id matters as much as the name: the page shows the name while the reference resolves,
    // and falls back on this id once the table is gone.
    table->setOdxId(u"T1.id");
    db()->commit(true);
    key->setTableRefTarget(table.object());
    db()->commit(true);
    // Nine further steps, then the deletion of the table as the tenth.
    for (int i = 0; i < 9; ++i) {
        // Renames the request to RQ_0 up to RQ_8, each with its own commit, so that nine steps of
        // no concern to the table lie between the setting of the reference and the deletion.
        request->setShortName((u"RQ_" + std::u16string(1, char16_t(u'0' + i))).c_str());
        db()->commit(true);
    }
    CParamDlg* panel = open(key.object());
    const std::string shown = "->   Table_1", gone = "->   T1.id (unresolved)";
    ASSERT_EQ(text(panel, IDC_PARAM_TABLE), shown);
    dds->removeTables(table.object());
    db()->commit(true);
    EXPECT_EQ(text(panel, IDC_PARAM_TABLE), gone);
    struct Road {
        const char* name;
        std::function<void()> step;
        std::string after;
    };
    // The database is changed directly, so the manager is told to reload after each step; that
    // gives the open panel its cue to read the table again.
    auto undo = [&] {
        db()->undo();
        manager.notifyReload();
    };
    auto redo = [&] {
        db()->redo();
        manager.notifyReload();
    };
    // The roads build on each other and must run in this order. One undo brings the table back;
    // nine more take back only the renames, so it stays; nine redos repeat them; the tenth redo
    // meets the deletion again. Leaving out or swapping an entry would make the last one redo
    // something else.
    const Road roads[] = {
        {"undo of the deletion", undo, shown},
        {"nine more undos", [&] { for (int i = 0; i < 9; ++i) undo(); }, shown},
        {"nine redos", [&] { for (int i = 0; i < 9; ++i) redo(); }, shown},
        {"the redo of the deletion", redo, gone},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        // The same panel stays open through all the roads, so the text has to be refreshed by the
        // reload and not by opening a new page.
        r.step();
        EXPECT_EQ(text(panel, IDC_PARAM_TABLE), r.after);
    }
}
