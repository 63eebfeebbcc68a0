// The five job parameter panels: their columns, New and Delete on the focused list, the moves of
// the up-down control and the shared input-list layout.
#include "list_panel_fixture.h"
#include "panels/JobParamDialogs.h"
#include "panels/resources/list_panel_resource.h"
#include "platform/win32/commctrl.h"

#include <functional>
#include <memory>

using namespace panelstest;

namespace {

using Names = std::vector<std::string>;

// Sets up a single-ECU job with three inputs, one output and one negative output, and a
// multiple-ECU job with one input and one output. The names carry their starting index, which
// inputOrder() uses to show moves and deletions. Panels opened through open() share the host
// frame, one at a time.
struct JobParams : PanelHost {
    OmxSingleEcuJobPtr single;
    OmxMultipleEcuJobPtr multiple;

    void SetUp() override {
        PanelHost::SetUp();
        // Saved layouts outlive a panel, and a column hidden by an earlier test would upset the
        // column checks. Four names are enough for five panels because both input lists share one.
        for (const char16_t* name : {u"IDX_INPUTPARAM_CTRL", u"IDFD_SINGLE_ECUJOB_OUTPUT_PARAM", u"IDX_OUTPUTPARAM_CTRL",
                                     u"IDFD_SINGLE_ECUJOB_NEG_OUTPUT_PARAM"})
            forgetLayout(name);
        // appendDiagComms returns the general type, so the handle is made again from the object as
        // a single-ECU job, which has the parameter lists.
        single = OmxSingleEcuJobPtr(variant->appendDiagComms(eOmxClass_SingleEcuJob).object());
        single->setShortName(u"Job");
        for (const char16_t* n : {u"In0", u"In1", u"In2"}) single->appendInputParams()->setShortName(n);
        single->appendOutputParams()->setShortName(u"Out0");
        single->appendNegOutputParams()->setShortName(u"Neg0");
        multiple = manager.getDatabaseRoot()->appendMultipleEcuJobSpecs()->appendMultipleEcuJobs();
        multiple->setShortName(u"MJob");
        multiple->appendInputParams()->setShortName(u"MIn0");
        multiple->appendOutputParams()->setShortName(u"MOut0");
        db()->commit(true);
    }
    void TearDown() override {
        // The panel is closed while its job and the database still exist; the handles follow, then
        // the base class.
        closePanel(host.frame);
        single = OmxSingleEcuJobPtr();
        multiple = OmxMultipleEcuJobPtr();
        PanelHost::TearDown();
    }
    // Opens any of the five panels. The panel's shape tells which list it holds, and that picks
    // the dialog template, so the single and multiple variants need no separate cases.
    template <class Panel>
    Panel* open(ODBObject* job, bool readOnly = false) {
        closePanel(host.frame);
        auto* panel = new Panel(job, &manager, readOnly);
        const UINT list = panel->shape().listId;
        const UINT templateId = list == IDC_INPUT_PARAMS_LIST    ? IDD_INPUT_PARAMS
                                : list == IDC_OUTPUT_PARAMS_LIST ? IDD_OUTPUT_PARAMS
                                                                 : IDD_NEG_OUTPUT_PARAMS;
        show(panel, templateId, readOnly);
        kelmot::test::showActive(&host);
        return panel;
    }
    std::string inputOrder() const {
        std::string s;
        // Drops the first two letters of each name, so In0, In1, In2 read "012" and "102" means
        // the first two changed places. It works only while the names start with "In".
        for (uint32_t i = 0; i < single->getInputParamsCount(); ++i) s += u8(single->getInputParams(i)->getShortName()).substr(2);
        return s;
    }
};

}  // namespace

TEST_F(JobParams, EachListHasItsColumnsNameAndRows) {
    const Names input{"ShortName", "LongName", "TI (LongName)", "Description", "Semantic", "DefaultValue", "Dop-Base-Ref"};
    const Names output{"ShortName", "LongName", "TI (LongName)", "Description", "Semantic", "Dop-Base-Ref"};
    const Names negative{"ShortName", "LongName", "TI (LongName)", "Description", "Dop-Base-Ref"};
    struct Case {
        const char* name;
        std::function<CJobParamDialog*()> open;
        Names headers;
        const char* listName;
        DbObjectClass rowClass;
        Names rows;
    } cases[] = {
        {"single input", [&] { return open<CInputParamDialog>(single.object()); }, input, "IDX_INPUTPARAM_CTRL", 105, {"In0", "In1", "In2"}},
        {"multiple input", [&] { return open<CMUL_ECU_JOB_InputParamDialog>(multiple.object()); }, input, "IDX_INPUTPARAM_CTRL", 105, {"MIn0"}},
        {"single output", [&] { return open<COutputParamDialog>(single.object()); }, output, "IDFD_SINGLE_ECUJOB_OUTPUT_PARAM", 108, {"Out0"}},
        {"multiple output", [&] { return open<CMUL_ECU_JOB_OutputParamDialog>(multiple.object()); }, output, "IDX_OUTPUTPARAM_CTRL", 108, {"MOut0"}},
        {"negative output", [&] { return open<CNegOutputParamDialog>(single.object()); }, negative, "IDFD_SINGLE_ECUJOB_NEG_OUTPUT_PARAM", 107, {"Neg0"}},
    };
    // Each panel is opened under both rule sets; the column set stays the same, only the TI
    // column's visibility differs.
    for (int ruleSet : {1, 2}) {
        // The rule set has to be in place before a panel opens, so it is created outside the inner
        // loop and stays for all five.
        AuthoringRuleSet rules(ruleSet);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " rule set " + std::to_string(ruleSet));
            closePanel(host.frame);   // it keeps its layout as it goes
            // Comes after the close, otherwise the closing panel would store the layout again. The
            // next panel then starts with its default columns.
            forgetLayout(orvadb::fromUtf8(c.listName).c_str());
            CJobParamDialog* panel = c.open();
            CEditListControl& list = panel->list();
            EXPECT_EQ(headers(list), c.headers);
            for (int i = 0; i < list.getColumnCount(); ++i) {
                // For example, the negative output list has no Semantic or DefaultValue, so its
                // Dop-Base-Ref has id 4, where the input list has 6.
                EXPECT_EQ(list.getColumnData(i)->columnId, i);   // absent columns close up
                // Column 2, TI (LongName), is hidden under rule set 2 and shown under rule set 1;
                // no other column starts hidden.
                EXPECT_EQ(list.getColumnData(i)->hidden, ruleSet == 2 && i == 2);
            }
            EXPECT_EQ(u8(list.getListName()), c.listName);
            EXPECT_EQ(list.getRowClassId(), c.rowClass);
            EXPECT_EQ(columnTexts(list, 0), c.rows);
            EXPECT_TRUE(list.isSortDisabled());
            EXPECT_TRUE(list.m_singleSelection);
        }
    }
    // a job of the other kind binds nothing
    CJobParamDialog* panel = open<CInputParamDialog>(multiple.object());
    EXPECT_EQ(panel->list().GetItemCount(), 0);
    EXPECT_FALSE(panel->job());
}

TEST_F(JobParams, CellsEditTheParameterItsLongNameAndShowItsDescription) {
    OmxInputParamPtr first = single->getInputParams(0);
    first->getOrCreateDescription()->setContent(u"<p>Input value</p>");
    first->setPhysicalDefaultValue(u"7");
    first->setSemantic(u"DATA");
    db()->commit(true);
    auto* panel = open<CInputParamDialog>(single.object());
    CEditListControl& list = panel->list();
    // The cell shows the description without its markup, cut to ten characters with " ..." added:
    // "Input value" has eleven.
    EXPECT_EQ(u8(list.GetItemText(0, 3)), "Input valu ...");
    EXPECT_EQ(u8(list.GetItemText(0, 4)), "DATA");
    EXPECT_EQ(u8(list.GetItemText(0, 5)), "7");
    // the typed-value and reference cells open over the row's parameter and change nothing by opening
    for (int column : {5, 6}) {
        ASSERT_TRUE(placeCell(list, 0, column));
        list.startCellEdit();
        EXPECT_TRUE(list.isEditing());
        // Ends the edit by accepting it, so an editor that opened with the wrong value would write
        // it back and the default value would no longer be 7.
        list.endEdit(true);
    }
    EXPECT_EQ(u8(first->getPhysicalDefaultValue()), "7");
    // the first input makes the LONG-NAME and fills it
    ASSERT_TRUE(typeIntoCell(list, 0, 1, u"First input"));
    ASSERT_TRUE(first->getLongName());
    EXPECT_EQ(u8(first->getLongName()->getContent()), "First input");
    EXPECT_EQ(u8(list.GetItemText(0, 1)), "First input");
    // The TI column writes to the LONG-NAME element that the cell before it has just created.
    ASSERT_TRUE(typeIntoCell(list, 0, 2, u"TI.1"));
    EXPECT_EQ(u8(first->getLongName()->getTi()), "TI.1");
    ASSERT_TRUE(typeIntoCell(list, 1, 0, u"Renamed"));
    EXPECT_EQ(u8(single->getInputParams(1)->getShortName()), "Renamed");
    // sorting by a header keeps the job's order
    list.sortByColumn(0, true);
    // A sort by name in ascending order would give In0, In2, Renamed; the job's own order has
    // Renamed in the middle and must stay.
    EXPECT_EQ(columnTexts(list, 0), (Names{"In0", "Renamed", "In2"}));
}

TEST_F(JobParams, NewAndDeleteActOnTheFocusedListOnly) {
    auto* output = open<COutputParamDialog>(single.object());
    // a second panel of the same job beside it
    auto input = std::make_unique<CInputParamDialog>(single.object(), &manager, false);
    ASSERT_TRUE(input->Create(IDD_INPUT_PARAMS, &host));
    output->list().SetFocus();
    // The command goes out through the manager while both panels are open, and each has to check
    // its own focus. Only the outputs grow, from one to two.
    manager.notifyNewCommand();
    EXPECT_EQ(single->getOutputParamsCount(), 2u);
    EXPECT_EQ(single->getInputParamsCount(), 3u);
    EXPECT_EQ(single->getNegOutputParamsCount(), 1u);
    EXPECT_EQ(output->list().GetItemCount(), 2);
    EXPECT_EQ(input->list().GetItemCount(), 3);
    input->list().setCurrentRow(1);
    input->list().SetFocus();
    manager.notifyDeleteCommand();
    // Row 1 was In1, so the digits 0 and 2 remain. The output list, which no longer has the focus,
    // keeps both its rows.
    EXPECT_EQ(inputOrder(), "02");
    EXPECT_EQ(columnTexts(input->list(), 0), (Names{"In0", "In2"}));
    EXPECT_EQ(single->getOutputParamsCount(), 2u);
    // focus elsewhere: nothing
    host.SetFocus();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(single->getInputParamsCount(), 2u);
    EXPECT_EQ(single->getOutputParamsCount(), 2u);
    // The window is destroyed by hand before the unique_ptr frees the dialog and before the
    // fixture lets go of the job.
    input->DestroyWindow();
}

TEST_F(JobParams, TheUpDownControlMovesTheSelectedParameter) {
    auto* panel = open<CInputParamDialog>(single.object());
    CEditListControl& list = panel->list();
    list.setCurrentRow(0);
    NMUPDOWN ud{};
    ud.hdr = {panel->GetDlgItem(IDC_INPUT_PARAMS_SPIN)->GetSafeHwnd(), IDC_INPUT_PARAMS_SPIN, static_cast<UINT>(UDN_DELTAPOS)};
    // A positive delta moves the selected row down: In0 changes places with In1, and the current
    // row goes with it from 0 to 1, so repeated clicks keep moving the same parameter.
    ud.iDelta = 1;
    panel->SendMessage(WM_NOTIFY, IDC_INPUT_PARAMS_SPIN, reinterpret_cast<LPARAM>(&ud));
    EXPECT_EQ(inputOrder(), "102");
    EXPECT_EQ(columnTexts(list, 0), (Names{"In1", "In0", "In2"}));
    EXPECT_EQ(list.getCurrentRow(), 1);
    ud.iDelta = -1;
    panel->SendMessage(WM_NOTIFY, IDC_INPUT_PARAMS_SPIN, reinterpret_cast<LPARAM>(&ud));
    // The first -1 has already brought In0 back to row 0; a further one has nowhere to go and must
    // leave order and selection alone.
    panel->SendMessage(WM_NOTIFY, IDC_INPUT_PARAMS_SPIN, reinterpret_cast<LPARAM>(&ud));   // at the start
    EXPECT_EQ(inputOrder(), "012");
    EXPECT_EQ(list.getCurrentRow(), 0);
    // read-only: no move, no New, no Delete
    panel = open<CInputParamDialog>(single.object(), true);
    // A current row and the focus are given so that the move, New and Delete are refused for being
    // read-only and not for lack of a target.
    panel->list().setCurrentRow(0);
    panel->list().SetFocus();
    panel->moveRows(1);
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(inputOrder(), "012");
    EXPECT_TRUE(panel->list().isReadOnly());
}

TEST_F(JobParams, BothInputListsKeepOneLayout) {
    // The local names hide the fixture's job handles, hence the this-> on each use of them in this
    // test.
    auto* single = open<CInputParamDialog>(this->single.object());
    single->list().setColumnHidden(5, true);
    // Stores the hidden DefaultValue column under the list name that both input panels use, so the
    // other job's panel picks it up on opening.
    single->list().saveLayout();
    closePanel(host.frame);
    auto* multiple = open<CMUL_ECU_JOB_InputParamDialog>(this->multiple.object());
    EXPECT_TRUE(multiple->list().getColumnData(5)->hidden);
    // the output lists keep theirs apart
    auto* output = open<CMUL_ECU_JOB_OutputParamDialog>(this->multiple.object());
    // Column 5 is Dop-Base-Ref in this list. It stays visible because the layout is kept by list
    // name, and the output list has a different one.
    EXPECT_FALSE(output->list().getColumnData(5)->hidden);
}
