// The table and table-row selections: which owner decides (a multiple-ECU-job spec, a function
// dictionary or the current layer's visible layers), the connector's layers, folders per layer
// and table, the modes, the first or last match by name and what comes back.
#include <filesystem>

#include "hub/DbManager.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/odx/odx_import.h"
#include "panels/PanelSelectors.h"
#include "refselect/entry/EntryFunctions.h"
#include "refselect/entry/ReferenceSelection.h"
#include "refselect/entry/RefSelectors.h"
#include "refselect/select/TableSelections.h"
#include "selection_capture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// The fixture builds one small database that makes the choice of owner visible. BV holds T1 (R1,
// R2), an empty T2 and T3 (R3, R1); EV, which has BV as parent, holds its own T1 with one R1. The
// repeated names are deliberate: a search for T1 or R1 has several hits, so the preselected path
// shows which layer and which match won. A multiple-ECU-job spec holds separate MT tables, so a
// wrong owner shows up at once in the tree.
struct Tables : LayerDb {
    TestApp app;
    DbManager manager{nullptr};
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr bv = layer(c, 47, u"BV"), ev = layer(c, 49, u"EV");
    ODBObjectPtr evT1, bvT1, bvT2, bvT3, mt1, mt2, mt3;
    ODBObjectPtr keyParam, entryParam, valueParam, snrefToRow, subConnector, objConnector, mejsParam, node;

    // The ID joins the name and the object's own number, so an object numbered 12 and named T1
    // gets "T1.ID.12". The two T1 tables and the several R1 rows therefore differ in ID although
    // their short names are equal.
    static ODBObjectPtr named(ODBObjectPtr o, const char16_t* name) {
        o->setShortName(name);
        orvadb::setText(o.get(), o->getClassMeta()->odxId,
                        MString(name) + u".ID." + orvadb::fromUtf8(std::to_string(o->getId())));
        return o;
    }
    // Rows are appended in list order, and that order is what row() and getTableRows() index. An
    // empty list gives a table without rows, which some selections show and others leave out.
    ODBObjectPtr table(OmxDiagDataDictionarySpecPtr dds, const char16_t* name,
                       std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows) {
        OmxTablePtr t = dds->appendTables();
        named(ODBObjectPtr(t), name);
        for (const auto& [row, key] : rows) {
            OmxTableRowPtr r = t->appendTableRows();
            named(ODBObjectPtr(r), row);
            r->setKey(key);
        }
        return ODBObjectPtr(t);
    }
    void SetUp() override {
        // This reference is what lets a selection that starts from EV offer BV's tables as well.
        parentRef(ev, bv);
        evT1 = table(ev->getOrCreateDiagDataDictionarySpec(), u"T1", {{u"R1", u"5"}});
        OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();
        bvT1 = table(dds, u"T1", {{u"R1", u"1"}, {u"R2", u"2"}});
        bvT2 = table(dds, u"T2", {});
        // R3 is created before R1 on purpose: the expected trees list R1 first, which shows that
        // the dialog sorts by name, while index 0 of this table remains R3.
        bvT3 = table(dds, u"T3", {{u"R3", u"3"}, {u"R1", u"4"}});
        // T1 of BV references R3 of T3 already.
        OmxTablePtr(bvT1)->appendTableRowRefs()->setTargetTarget(OmxTablePtr(bvT3)->getTableRows(0).object());
        // The three parameters belong to a request of EV and differ in class, because the class
        // decides whether a row may be named by link only or also by short name.
        OmxRequestPtr request = ev->appendRequests();
        keyParam = named(ODBObjectPtr(request->appendParams(eOmxClass_ParamTableKey)), u"KEY");
        entryParam = named(ODBObjectPtr(request->appendParams(eOmxClass_ParamTableEntry)), u"ENTRY");
        valueParam = named(ODBObjectPtr(request->appendParams(eOmxClass_ParamValue)), u"VALUE");
        OmxDiagVariablePtr variable = OmxBaseVariantPtr(bv)->getOrCreateDiagVariables()->appendDiagVariables();
        snrefToRow = ODBObjectPtr(variable->getOrCreateSnrefToTablerow());
        subConnector = ODBObjectPtr(ev->appendSubComponents()->appendTableRowConnectors());
        OmxFunctionNodePtr fn = root->appendFunctionDictionaries()->appendFunctionNodes();
        node = named(ODBObjectPtr(fn), u"NODE");
        // The component names both BV and EV, so the function node reaches the same two layers
        // through its connector as EV does through inheritance.
        OmxComponentConnectorPtr component = OmxBaseFunctionNodePtr(fn.object())->appendComponentConnectors();
        component->setBaseVariantRefTarget(bv.object());
        component->addEcuVariantRefs(ev.object());
        // This connector sits two levels below the component connector, a depth the function
        // dictionary test relies on when it climbs two parents.
        objConnector = ODBObjectPtr(component->getOrCreateDiagObjectConnector()->appendTableRowConnectors());
        OmxMultipleEcuJobSpecPtr spec = root->appendMultipleEcuJobSpecs();
        named(ODBObjectPtr(spec), u"SPEC");
        OmxDiagDataDictionarySpecPtr mdds = spec->getOrCreateDiagDataDictionarySpec();
        mt1 = table(mdds, u"MT1", {{u"M1", u"1"}});
        mt2 = table(mdds, u"MT2", {});
        mt3 = table(mdds, u"MT3", {{u"M3", u"3"}});
        // MT1 already references M3, just as BV's T1 references R3. The pair shows the difference
        // between the owners: the spec still offers M3 for MT1, the layer no longer offers R3 for
        // T1.
        OmxTablePtr(mt1)->appendTableRowRefs()->setTargetTarget(OmxTablePtr(mt3)->getTableRows(0).object());
        mejsParam = named(ODBObjectPtr(mdds->appendStructures()->appendParams(eOmxClass_ParamTableKey)), u"MKEY");
        // With EV as current layer both EV and the inherited BV are visible; tests that need
        // another state change it on their own manager.
        manager.setCurrentDiagLayer(ev);
    }
    // The index follows creation order and not the sorted order of the dialog, so row(bvT3, 0) is
    // R3.
    ODBObjectPtr row(const ODBObjectPtr& t, uint32_t i) { return ODBObjectPtr(OmxTablePtr(t)->getTableRows(i)); }
};

enum Fn { kTable, kRow, kRowForTable };

// A row as the dialog labels it: no key DOP gives key code 0000, no long name the short name.
std::string rowLabel(const char* name) { return std::string("[0000]     ") + name + " (SN!)"; }

// Runs one of the three with the target and text; returns the result and fills the outputs.
bool run(Fn fn, const ODBObjectPtr& context, ODBObjectPtr& target, CString& text, DbManager* manager) {
    if (fn == kTable) {
        // The selection takes a typed pointer by reference, so the generic target is converted
        // first and copied back afterwards. The copy also happens on a false result, which lets
        // the cancel test see an unwanted write.
        OmxTablePtr t(target);
        const bool ok = selectTable(context, t, text, manager);
        target = ODBObjectPtr(t);
        return ok;
    }
    OmxTableRowPtr r(target);
    // The selection for a table has no text parameter, so in that case the caller's text is left
    // as it was.
    const bool ok =
        fn == kRow ? selectTableRow(context, r, text, manager) : selectTableRowForTable(context, r, manager);
    target = ODBObjectPtr(r);
    return ok;
}

}  // namespace

// Each case arms a scripted dialog, runs one selection and compares what the dialog showed with
// what came back. A choice by link returns a target and an empty text; a choice by short name
// returns the text and no target.
TEST_F(Tables, EachOwnerDecidesItsCandidatesModeAndWriteBack) {
    const std::string evRows = "EV\n  T1\n    " + rowLabel("R1") + "\n";
    // T2 appears here without rows below it, so these selections keep empty tables in the tree.
    const std::string bvRows = "BV\n  T1\n    " + rowLabel("R1") + "\n    " + rowLabel("R2") + "\n  T2\n  T3\n    " + rowLabel("R1") +
                               "\n    " + rowLabel("R3") + "\n";
    // The first mode accepts a link only, the second a short name only, and the third lets the
    // user choose. Only the third has an expected radio state: OdxLink in the case that starts
    // with a target, SnRef in those that start with a name.
    constexpr int kTree = SelectReferenceDlg::kModeOdxLink, kText = SelectReferenceDlg::kModeSnRef,
                  kLinkOrText = SelectReferenceDlg::kModeLinkOrSnRef;
    // In preselected and outTarget a "-" means nothing. An empty pick confirms the dialog as it
    // opened, so the result then comes from the preselection.
    struct Case {
        const char* what;
        Fn fn;
        ODBObjectPtr context, target;
        const char16_t* text;
        std::string title, tree, radio, preselected;
        int mode;
        std::string pick, outTarget, outText;
    };
    // The tree is sorted, but the match order is not the tree's order. For R1 with EV current, the
    // expectations give EV/T1/R1 as first match and BV/T3/R1 as last. The diag-object connector
    // works from its component instead and finds BV/T1/R1 first. For the table name T1 the last
    // match is BV/T1.
    const Case cases[] = {
        // The table of a key parameter: visible layers, the later layer's name match.
        {"table by name", kTable, keyParam, {}, u"T1", "Select Table", "BV\n  T1\n  T2\n  T3\nEV\n  T1\n", "SnRef",
         "BV/T1", kLinkOrText, "", "-", "T1"},
        {"table by link", kTable, keyParam, bvT3, u"", "Select Table", "BV\n  T1\n  T2\n  T3\nEV\n  T1\n", "OdxLink",
         "BV/T3", kLinkOrText, "EV/T1", "T1", ""},
        {"table of a SNREF-TO-TABLEROW", kTable, snrefToRow, {}, u"T3", "Select Table",
         "BV\n  T1\n  T2\n  T3\nEV\n  T1\n", "", "BV/T3", kText, "", "-", "T3"},
        // The connector's table is always a link, from the current layer and what it inherits.
        {"table of a sub-component's connector", kTable, subConnector, {}, u"T1", "Select TableRef",
         "BV\n  T1\n  T2\n  T3\nEV\n  T1\n", "", "-", kTree, "BV/T2", "T2", ""},
        {"table of a multiple-ECU-job spec", kTable, mejsParam, {}, u"MT2", "Select Table", "\n  MT1\n  MT2\n  MT3\n",
         "SnRef", "SPEC/MT2", kLinkOrText, "", "-", "MT2"},
        // Rows of a connector: first match, never a link, the target not preset.
        {"row of a sub-component's connector", kRow, subConnector, {}, u"R1", "Select TableRow SnRef",
         bvRows + evRows, "", "EV/T1/R1", kText, "", "-", "R1"},
        {"row of a diag-object connector", kRow, objConnector, bvT3, u"R1", "Select TableRow SnRef",
         bvRows + evRows, "", "BV/T1/R1", kText, "BV/T3/" + rowLabel("R3"), "-", "R3"},
        {"row of an empty text", kRow, objConnector, {}, u"", "Select TableRow SnRef", bvRows + evRows, "", "-",
         kText, "", "-", ""},
        // Key and entry parameters name their row by link only; others by the last match.
        {"row of a table key", kRow, keyParam, {}, u"R1", "Select TableRow", bvRows + evRows, "", "BV/T3/R1", kTree,
         "", "R1", ""},
        {"row of a table entry by link", kRow, entryParam, {}, u"", "Select TableRow", bvRows + evRows, "", "-",
         kTree, "BV/T1/" + rowLabel("R2"), "R2", ""},
        {"row of a value parameter", kRow, valueParam, {}, u"R2", "Select TableRow", bvRows + evRows, "SnRef",
         "BV/T1/R2", kLinkOrText, "", "-", "R2"},
        {"row of a SNREF-TO-TABLEROW", kRow, snrefToRow, {}, u"R3", "Select TableRow", bvRows + evRows, "",
         "BV/T3/R3", kText, "", "-", "R3"},
        {"row in a multiple-ECU-job spec", kRow, mejsParam, {}, u"", "Select TableRow",
         "MT1\n  " + rowLabel("M1") + "\nMT3\n  " + rowLabel("M3") + "\n", "", "-", kTree, "MT3/" + rowLabel("M3"), "M3", ""},
        // A table's referenced rows: in a layer neither the table, empty tables nor its
        // referenced rows; in a spec the table's own rows only are left out.
        {"rows for a layer's table", kRowForTable, bvT1, {}, u"", "Select TableRow ",
         "BV\n  T3\n    " + rowLabel("R1") + "\nEV\n  T1\n    " + rowLabel("R1") + "\n", "", "-", kTree, "", "-", ""},
        {"rows for a spec's table", kRowForTable, mt1, {}, u"", "Select TableRow ", "MT3\n  " + rowLabel("M3") + "\n", "",
         "-", kTree, "MT3/" + rowLabel("M3"), "M3", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PromptScript script;
        CapturedRun seen;
        expectSelection(script, seen, k.pick);
        // Target and text are both input and output, so each case works on copies and the table of
        // cases stays constant.
        ODBObjectPtr target = k.target;
        CString text = k.text;
        // Confirming counts as success even when nothing was selected: the row of an empty text
        // returns true with no target and no text. A failure here ends the whole test, so the
        // later cases do not run; the trace names the case.
        ASSERT_TRUE(run(k.fn, k.context, target, text, &manager));
        EXPECT_EQ(seen.title, k.title);
        EXPECT_EQ(seen.mode, k.mode);
        EXPECT_EQ(seen.tree, k.tree);
        EXPECT_EQ(seen.radio, k.radio);
        EXPECT_EQ(seen.preselected, k.preselected);
        EXPECT_EQ(target ? u8(target->getShortName()) : std::string("-"), k.outTarget);
        EXPECT_EQ(u8(text), k.outText);
    }
}

// A false result has two causes, a cancelled dialog and a missing context, and the checks keep
// them apart.
TEST_F(Tables, CancelAndEarlyExitsWriteNothing) {
    for (Fn fn : {kTable, kRow, kRowForTable}) {
        PromptScript script;
        CapturedRun seen;
        // The pick differs from the starting T3, so a table selection that wrote back before
        // looking at the button would be noticed.
        expectSelection(script, seen, "EV/T1", IDCANCEL);
        // The start value must match the function's type, a table for kTable and a row for the
        // other two.
        ODBObjectPtr target = fn == kTable ? bvT3 : row(bvT3, 0);
        CString text = u"typed";
        EXPECT_FALSE(run(fn, fn == kRowForTable ? bvT1 : keyParam, target, text, &manager));
        // Without this check an early exit would also pass, since it returns false and leaves the
        // outputs alone too.
        EXPECT_TRUE(seen.opened);
        EXPECT_EQ(target, fn == kTable ? bvT3 : row(bvT3, 0));
        EXPECT_EQ(u8(text), "typed");
    }
    ODBObjectPtr none;
    CString text;
    // No dialog is scripted for this call, because a null context must return before one opens.
    EXPECT_FALSE(run(kTable, ODBObjectPtr(), none, text, &manager));
    // No layer is current and the connector's parent is neither kind: an empty tree.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
    PromptScript script;
    CapturedRun seen;
    expectSelection(script, seen);
    // The dialog still opens on an empty tree and confirming it still returns true; only the title
    // tells the user that there is nothing to choose.
    EXPECT_TRUE(run(kRow, subConnector, none, text, &manager));
    EXPECT_EQ(seen.title, "Select TableRow SnRef  -> No objects available ! ");
    EXPECT_EQ(seen.tree, "");
}

// The table dialog's New command inside a function dictionary: the current function node's
// layers, every table with rows, by short name.
TEST_F(Tables, InsideAFunctionDictionaryTheNodesLayersOfferTheirRows) {
    // Selecting the node switches the selection for a table to the function dictionary's
    // behaviour. Otherwise it offers links under the title with a trailing space, as the cases
    // above expect.
    manager.selectElement(node.get());
    PromptScript script;
    CapturedRun seen;
    expectSelection(script, seen, "EV/T1/" + rowLabel("R1"));
    ODBObjectPtr target;
    CString text;
    ASSERT_TRUE(run(kRowForTable, objConnector, target, text, &manager));
    EXPECT_EQ(seen.title, "Select TableRow SnRef");
    EXPECT_EQ(seen.mode, SelectReferenceDlg::kModeSnRef);
    // T2 is missing because it has no rows, but T3 keeps R3 although T1 already references it:
    // here referenced rows are not filtered out.
    EXPECT_EQ(seen.tree, "BV\n  T1\n    " + rowLabel("R1") + "\n    " + rowLabel("R2") + "\n  T3\n    " + rowLabel("R1") + "\n    " +
                             rowLabel("R3") + "\nEV\n  T1\n    " + rowLabel("R1") + "\n");
    // The chosen row comes back as an object despite the short-name mode, unlike selectTableRow,
    // which would return only the text.
    EXPECT_EQ(target, row(evT1, 0));
    // A component connector's own entry (not a node) finds the node above it.
    manager.selectElement(objConnector->getParent()->getParent());
    expectSelection(script, seen, "", IDCANCEL);
    EXPECT_FALSE(run(kRowForTable, objConnector, target, text, &manager));
    EXPECT_NE(seen.tree.find("BV\n"), std::string::npos);
}

// The entry functions write into the connector's own references, so the checks read the connector
// instead of output parameters.
TEST_F(Tables, TheEntryFunctionsReachTheTableSelections) {
    // This fills hook tables shared across tests; the last two lines of the test put default ones
    // back so that later tests do not inherit them.
    installReferenceSelection();
    OmxTableRowConnectorPtr connector(objConnector);
    PromptScript script;
    CapturedRun seen;
    expectSelection(script, seen, "BV/T3");
    ASSERT_TRUE(editTableRef(objConnector, nullptr, connector->getTableRef().get(), &manager, u"TableRef"));
    // The connector's table is stored as a link, so the reference must resolve to the very T3
    // object.
    EXPECT_EQ(connector->getTableRefTarget(), bvT3);
    expectSelection(script, seen, "EV/T1/" + rowLabel("R1"));
    ASSERT_TRUE(editTableRowRef(objConnector, nullptr, connector->getTableRowRef().get(), &manager, u"TableRowRef"));
    // The row is stored by short name only. The name R1 alone does not say which of the three R1
    // rows was picked.
    EXPECT_EQ(connector->getTableRowRef()->getKind(), ODBReference::SnRef);
    EXPECT_EQ(u8(connector->getTableRowRef()->getSnRef()), "R1");
    // The table page's New in its referenced rows reaches the selection through the panels' hook.
    expectSelection(script, seen, "EV/T1/" + rowLabel("R1"));
    OmxTableRowPtr chosen;
    ASSERT_TRUE(callSelectTableRowForTable(bvT1.get(), chosen, &manager));
    EXPECT_EQ(seen.title, "Select TableRow ");
    // Comparing objects and not names matters here, since BV also has rows called R1.
    EXPECT_EQ(chosen.object(), row(evT1, 0).get());
    refSelectors() = RefSelectors();
    panelSelectors() = PanelSelectors();
}

// The real data: the function dictionary's table-row connector over the somersault variants.
TEST_F(LayerDb, TheRealTableRowConnectorOffersItsVariantsRowsWithKeys) {
    bool present = false;
    const std::string failed = importSomersault(db, {"function_dictionary.odx-fd"}, present);
    // This check comes before the one on the import error, so absent test data skips the test
    // while a failed import of present data fails it.
    if (!present) GTEST_SKIP() << "no odxtools/somersault.pdx in the test data";
    ASSERT_EQ(failed, "");
    TestApp app;
    // No current layer is set, so the offered variants must come from the connector's own
    // component.
    DbManager manager{nullptr};
    OmxFunctionNodePtr node = root->getFunctionDictionaries(0)->getFunctionNodes(0);
    OmxComponentConnectorPtr component = OmxBaseFunctionNodePtr(node.object())->getComponentConnectors(0);
    ODBObjectPtr connector(component->getDiagObjectConnector()->getTableRowConnectors(0));
    OmxTableRowPtr target;
    // The search starts from the short name stored in the connector, as it would when a user edits
    // an existing reference.
    CString text = CString(OmxTableRowConnectorPtr(connector)->getTableRowRef()->getSnRef());
    PromptScript script;
    CapturedRun seen;
    expectSelection(script, seen, "", IDOK, "refselect_table_rows.png");
    ASSERT_TRUE(selectTableRow(connector, target, text, &manager));
    EXPECT_EQ(seen.title, "Select TableRow SnRef");
    // The path is made of short names, while the tree labels show a long name where there is one,
    // such as "No Flips Done Yet" without the "(SN!)" mark.
    EXPECT_EQ(seen.preselected, "somersault_base_variant/last_flip_details/forward_grudging");
    EXPECT_NE(seen.tree.find("somersault_base_variant\n  last_flip_details\n    [0000]     No Flips Done Yet\n"),
              std::string::npos)
        << seen.tree;
    // Confirming without a new pick keeps the stored name and creates no link.
    EXPECT_FALSE(target);
    EXPECT_EQ(u8(text), "forward_grudging");
    // Inside the function dictionary the node's variants give every table with rows.
    manager.selectElement(node.object());
    // Cancelling is enough here, since only the title and the offered tables are checked.
    expectSelection(script, seen, "", IDCANCEL);
    EXPECT_FALSE(selectTableRowForTable(connector, target, &manager));
    EXPECT_EQ(seen.title, "Select TableRow SnRef");
    EXPECT_NE(seen.tree.find("last_flip_details"), std::string::npos) << seen.tree;
}
