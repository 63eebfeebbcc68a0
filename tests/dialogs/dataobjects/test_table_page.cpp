// The table page on the somersault table last_flip_details: its three tabs with the row panel
// shown, dropped and restored, the tab kept in the profile, the row grid's keys, the grid of
// referenced rows (read-only, rebuilt on another table's change, New and Delete), the row panel's
// tree with New and Delete by focus, and the help topic.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "appconfig/settings.h"
#include "dialogs/dataobjects/TableDialog.h"
#include "dialogs/dataobjects/TableRowPropsDialog.h"
#include "dialogs/dataobjects/resources/table_unit_resource.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefSelection.h"
#include "editors/reference/SpecialRefs.h"
#include "editors/resources/editor_resource.h"
#include "editors/special/SpecialTexts.h"
#include "platform/mfc/afxprompt.h"
#include "hub/ItemInfo.h"
#include "panels/AudienceDialog.h"
#include "panels/PanelSelectors.h"
#include "dataobject_fixture.h"
#include "tests/support/geometry_check.h"
#include "tests/support/kelmot_test_support.h"
#include "tests/support/naming_frame.h"

namespace tablepagetest {

using doptest::u8;
using Texts = std::vector<std::string>;
using ByRow = std::map<std::string, std::string>;

// Cell texts of a column keyed by the row's short name (column 0).
ByRow column(CEditListControl& list, int col) {
    ByRow out;
    for (int r = 0; r < list.GetItemCount(); ++r) out[u8(list.GetItemText(r, 0))] = u8(list.GetItemText(r, col));
    return out;
}

Texts names(CEditListControl& list) {
    Texts out;
    for (int r = 0; r < list.GetItemCount(); ++r) out.push_back(u8(list.GetItemText(r, 0)));
    std::sort(out.begin(), out.end());
    return out;
}

int rowNamed(CEditListControl& list, const char* name) {
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (u8(list.GetItemText(r, 0)) == name) return r;
    return -1;
}

// The tab control's change as a click on the tab gives it.
void chooseTab(CWnd& owner, CTabCtrl& tabs, int tab) {
    tabs.SetCurSel(tab);
    NMHDR nm{tabs.GetSafeHwnd(), static_cast<UINT_PTR>(tabs.GetDlgCtrlID()), TCN_SELCHANGE};
    owner.SendMessage(WM_NOTIFY, tabs.GetDlgCtrlID(), reinterpret_cast<LPARAM>(&nm));
}

bool placeCell(CEditListControl& list, int row, int col) {
    if (!list.setCurrentRow(row)) return false;
    CRect rowRect, item;
    if (!list.GetItemRect(row, &rowRect, LVIR_BOUNDS) || !list.GetHeaderCtrl()->GetItemRect(col, &item)) return false;
    return list.selectCellAt(CPoint(item.left + 2 - list.GetScrollPos(SB_HORZ), rowRect.top + 2)) &&
           list.getCurrentColumn() == col;
}

Texts treeItems(CTreeCtrl& tree, HTREEITEM root) {
    Texts out;
    for (HTREEITEM i = tree.GetChildItem(root); i; i = tree.GetNextSiblingItem(i)) out.push_back(u8(tree.GetItemText(i)));
    return out;
}

struct TablePageFixture : doptest::DataObjectPages {
    ODBObjectPtr baseLayer;
    OmxDiagDataDictionarySpecPtr dd;
    OmxTablePtr table, other;
    std::vector<OmxTableRowPtr> otherRows;
    PanelSelectors savedSelectors;

    // last_flip_details with references to two rows of a second table and one connector.
    bool load() {
        if (!importSomersault()) return false;
        // The saved column layouts would override the rule set's hidden columns.
        for (const char16_t* list : {u"IDX_TABLEROW_CTRL", u"IDX_TABLEROWREF_CTRL_0"}) setListColumInfo(list, u"");
        setTabPage(u"TableRowProps", 0);
        baseLayer = ODBObjectPtr(somersaultLayer(u"BaseVariant", u"somersault_base_variant"));
        dd = baseLayer ? OmxDiagLayerPtr(baseLayer.get())->getDiagDataDictionarySpec() : OmxDiagDataDictionarySpecPtr();
        table = dd ? dd->findTables(u"last_flip_details") : OmxTablePtr();
        if (!table) {
            ADD_FAILURE() << "the somersault table last_flip_details was not read";
            return false;
        }
        savedSelectors = panelSelectors();
        other = dd->appendTables();
        other->setShortName(u"other_details");
        for (const char16_t* n : {u"ref_one", u"ref_two", u"ref_three"}) {
            OmxTableRowPtr row = other->appendTableRows();
            row->setShortName(n);
            row->setKey(u"7");
            row->getOrCreateAudience();
            otherRows.push_back(row);
        }
        for (int i = 0; i < 2; ++i) table->appendTableRowRefs()->setTargetTarget(otherRows[i].object());
        OmxTableDiagCommConnectorPtr connector = table->appendTableDiagCommConnectors();
        connector->setSemantic(u"CONNECTOR");
        OmxDiagLayerPtr layer(baseLayer.get());
        if (layer->getDiagCommsCount() > 0) connector->setDiagCommRefTarget(layer->getDiagComms(0).object());
        db()->commit(true);
        return true;
    }
    CTableDialog* open(int tab) {
        setTabPage(u"TableRow", tab);
        return show<CTableDialog>(table.object(), baseLayer.get());
    }
    Texts referencedRows() {
        Texts out;
        for (uint32_t i = 0; i < table->getTableRowRefsCount(); ++i) {
            OmxTableRowPtr row(table->getTableRowRefs(i)->getTargetTarget());
            out.push_back(row ? u8(CString(row->getShortName())) : "?");
        }
        return out;
    }
    void TearDown() override {
        if (table) panelSelectors() = savedSelectors;
        manager.selectElement(nullptr, true);
        otherRows.clear();
        table = other = OmxTablePtr();
        dd = OmxDiagDataDictionarySpecPtr();
        baseLayer = ODBObjectPtr();
        doptest::DataObjectPages::TearDown();
    }
};

TEST_F(TablePageFixture, TabsShowDropAndRestoreTheRowPanel) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    // Every row refers to a functional class, a state transition and a state of the real data,
    // so the panel's four tabs show something whichever row the grid shows first.
    OmxDiagLayerPtr lazy(somersaultLayer(u"EcuVariant", u"somersault_lazy"));
    ASSERT_TRUE(lazy && lazy->getStateChartsCount() > 0);
    OmxStateChartPtr chart = lazy->getStateCharts(0);
    ASSERT_TRUE(chart->getStateTransitionsCount() > 0 && chart->getStatesCount() > 0);
    OmxFunctClassPtr functClass = OmxDiagLayerPtr(baseLayer.get())->getFunctClasss(0);
    for (uint32_t i = 0; i < table->getTableRowsCount(); ++i) {
        OmxTableRowPtr row = table->getTableRows(i);
        row->addFunctClassRefs(functClass.object());
        row->appendStateTransitionRefs()->setStateTransitionRefTarget(chart->getStateTransitions(0).object());
        OmxPreConditionStateRefPtr pre = row->appendPreConditionStateRefs();
        pre->setStateRefTarget(chart->getStates(0).object());
        pre->setValue(u"1");
    }
    db()->commit(true);
    const std::string transition = "->   " + u8(CString(chart->getStateTransitions(0)->getShortName()));
    const std::string state = "->   " + u8(CString(chart->getStates(0)->getShortName()));
    CTableDialog* page = open(0);
    ASSERT_TRUE(page);
    const Texts headers = {"ShortName", "LongName", "TI (LongName)", "Description", "Semantic", "Key Physical",
                           "Key Coded (Hex)", "Structure Or Dop Ref", "IsExecutable", "IsMandatory", "IsFinal"};
    ASSERT_EQ(page->m_rows.getColumnCount(), static_cast<int>(headers.size()));
    for (int c = 0; c < page->m_rows.getColumnCount(); ++c) EXPECT_EQ(u8(page->m_rows.getColumnData(c)->title), headers[c]);
    EXPECT_EQ(column(page->m_rows, 5),
              (ByRow{{"none", "0"}, {"forward_grudging", "3"}, {"forward_happily", "5"}, {"backward_grudging", "A"}}));
    EXPECT_EQ(column(page->m_rows, 6), (ByRow{{"none", "0000"},
                                              {"forward_grudging", "0003"},
                                              {"forward_happily", "0005"},
                                              {"backward_grudging", "000A"}}));
    EXPECT_TRUE(page->m_rows.m_allowCopy && page->m_rows.m_allowCut && page->m_rows.m_allowPaste);
    for (CEditListControl* grid : {static_cast<CEditListControl*>(&page->m_rowRefs), static_cast<CEditListControl*>(&page->m_connectors)})
        EXPECT_FALSE(grid->m_allowCopy || grid->m_allowCut || grid->m_allowPaste);

    // The page opens with the editable panel of its first row.
    CTableRowPropsDialog* panel = page->rowPropsPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->row(), page->m_rows.getRowObject(0).get());
    EXPECT_FALSE(panel->isLocked());
    // Showing the tabs creates nothing, not even the AUDIENCE the row lacks.
    EXPECT_EQ(treeItems(panel->m_tree, panel->rootItem()).size(), 1u);
    ASSERT_EQ(panel->m_stateTransitions.GetItemCount(), 1);
    EXPECT_EQ(u8(panel->m_stateTransitions.GetItemText(0, 0)), transition);
    ASSERT_EQ(panel->m_preConditions.GetItemCount(), 1);
    EXPECT_EQ(u8(panel->m_preConditions.GetItemText(0, 0)), state);
    EXPECT_EQ(u8(panel->m_preConditions.GetItemText(0, 2)), "1");
    ASSERT_FALSE(OmxTableRowPtr(panel->row())->hasAudience());
    const auto untouched = modelState();
    for (int t = 0; t < 4; ++t) {
        chooseTab(*panel, panel->m_tabs, t);
        kelmot::test::captureWindow(page, "table_page_rows_panel_tab" + std::to_string(t) + ".png");
    }
    EXPECT_EQ(modelState(), untouched);
    EXPECT_FALSE(OmxTableRowPtr(panel->row())->hasAudience());
    // Left on "Audience", the next row's panel opens there.
    chooseTab(*panel, panel->m_tabs, 3);
    page->m_rows.setCurrentRow(1);
    page->onListSelection(page->m_rows.getRowObject(1).get());
    panel = page->rowPropsPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->m_tabs.GetCurSel(), 3);
    EXPECT_TRUE(panel->m_audienceFrame.IsWindowVisible());
    EXPECT_FALSE(panel->m_tree.IsWindowVisible());
    chooseTab(*panel, panel->m_tabs, 0);

    // The table's SEMANTIC, not one of the six usual values, is in the combo's list.
    EXPECT_EQ(page->m_semantic.GetCount(), 7);
    EXPECT_GE(page->m_semantic.FindStringExact(-1, u"DETAILS"), 0);

    // The connectors' tab drops the panel and hides its frame; back on the rows it returns.
    chooseTab(*page, page->m_tabs, 2);
    EXPECT_EQ(page->rowPropsPanel(), nullptr);
    EXPECT_FALSE(page->m_rowFrame.IsWindowVisible());
    EXPECT_TRUE(page->m_connectors.IsWindowVisible());
    ASSERT_EQ(page->m_connectors.GetItemCount(), 1);
    EXPECT_EQ(u8(page->m_connectors.GetItemText(0, 0)), "CONNECTOR");
    OmxDiagCommPtr service(table->getTableDiagCommConnectors(0)->getDiagCommRefTarget());
    ASSERT_TRUE(service);
    EXPECT_EQ(u8(page->m_connectors.GetItemText(0, 1)), "->   " + u8(CString(service->getShortName())));
    chooseTab(*page, page->m_tabs, 0);
    ASSERT_TRUE(page->rowPropsPanel());
    EXPECT_EQ(page->rowPropsPanel()->row(), page->m_rows.getRowObject(0).get());
    EXPECT_TRUE(page->m_rowFrame.IsWindowVisible());

    // A referenced row shows the same panel, read-only.
    chooseTab(*page, page->m_tabs, 1);
    ASSERT_TRUE(page->rowPropsPanel());
    EXPECT_TRUE(page->rowPropsPanel()->isLocked());
    EXPECT_EQ(names(page->m_rowRefs), (Texts{"ref_one", "ref_two"}));
    kelmot::test::captureWindow(page, "table_page_rowrefs.png");

    page->SendMessage(WM_HELP, 0, 0);
    EXPECT_EQ(topics, Texts{"Kelmot.chm::/Html/E466090074775A42964559B8F053233E.html"});

    // Closed on the connectors' tab, the next table page opens there, without panel.
    chooseTab(*page, page->m_tabs, 2);
    manager.selectElement(nullptr, true);
    kelmot::test::pump(5);
    EXPECT_EQ(getTabPage(u"TableRow"), 2);
    page = show<CTableDialog>(table.object(), baseLayer.get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_tabs.GetCurSel(), 2);
    EXPECT_EQ(page->rowPropsPanel(), nullptr);
    EXPECT_FALSE(page->m_rowFrame.IsWindowVisible());
    kelmot::test::captureWindow(page, "table_page_connectors.png");
}

TEST_F(TablePageFixture, ReferencedRowsAreReadOnlyAndRebuiltWhole) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    CTableDialog* page = open(1);
    ASSERT_TRUE(page);
    CEditListControl& refs = page->m_rowRefs;
    ASSERT_EQ(refs.GetItemCount(), 2);
    ASSERT_EQ(refs.getColumnCount(), 12);
    for (int c = 0; c < refs.getColumnCount(); ++c) EXPECT_TRUE(refs.getColumnData(c)->readOnly) << c;
    EXPECT_EQ(u8(refs.getColumnData(8)->title), "Origin");
    EXPECT_TRUE(refs.getColumnData(8)->hidden);
    EXPECT_EQ(column(refs, 8), (ByRow{{"ref_one", "other_details"}, {"ref_two", "other_details"}}));
    EXPECT_EQ(column(refs, 6), (ByRow{{"ref_one", "0007"}, {"ref_two", "0007"}}));

    // The panel of a referenced row refuses every input.
    CTableRowPropsDialog* panel = page->rowPropsPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isLocked());
    EXPECT_FALSE(panel->m_tree.IsWindowEnabled());
    EXPECT_TRUE(panel->m_stateTransitions.isReadOnly());
    EXPECT_TRUE(panel->m_preConditions.isReadOnly());
    auto* audience = dynamic_cast<CAudienceDialog*>(panel->m_audienceFrame.getSubDialog());
    ASSERT_TRUE(audience);
    EXPECT_FALSE(audience->m_supplier.IsWindowEnabled());
    const auto state = modelState();
    chooseTab(*panel, panel->m_tabs, 1);
    panel->m_stateTransitions.SetFocus();
    manager.notifyNewCommand();
    chooseTab(*panel, panel->m_tabs, 2);
    panel->m_preConditions.SetFocus();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(modelState(), state);
    chooseTab(*panel, panel->m_tabs, 0);

    // A reference added unheard shows with the next change of any table.
    manager.suspendNotifications(false);
    table->appendTableRowRefs()->setTargetTarget(otherRows[2].object());
    manager.suspendNotifications(true);
    db()->commit(true);
    EXPECT_EQ(refs.GetItemCount(), 2);
    other->setSemantic(u"OTHER");
    db()->commit(true);
    EXPECT_EQ(names(refs), (Texts{"ref_one", "ref_three", "ref_two"}));

    // New: a cancelled selection changes nothing; a chosen row is referenced.
    OmxTableRowPtr offered = otherRows[2];
    bool choose = false;
    int asked = 0;
    panelSelectors().selectTableRowForTable = [&](ODBObject* context, OmxTableRowPtr& target, DbManager*) {
        ++asked;
        EXPECT_EQ(context, table.object());
        if (choose) target = offered;
        return choose;
    };
    refs.SetFocus();
    const auto before = modelState();
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(modelState(), before);
    EXPECT_EQ(referencedRows(), (Texts{"ref_one", "ref_two", "ref_three"}));

    choose = true;
    offered = other->appendTableRows();
    offered->setShortName(u"ref_four");
    db()->commit(true);
    refs.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(referencedRows(), (Texts{"ref_one", "ref_two", "ref_three", "ref_four"}));
    EXPECT_EQ(refs.GetItemCount(), 4);

    // Delete of two selected rows removes exactly their references.
    refs.SetFocus();
    ASSERT_TRUE(refs.setCurrentRow(rowNamed(refs, "ref_one")));
    refs.toggleRowSelection(rowNamed(refs, "ref_one"));
    refs.toggleRowSelection(rowNamed(refs, "ref_three"));
    manager.notifyDeleteCommand();
    EXPECT_EQ(referencedRows(), (Texts{"ref_two", "ref_four"}));
    EXPECT_EQ(names(refs), (Texts{"ref_four", "ref_two"}));
    EXPECT_EQ(other->getTableRowsCount(), 4u);
}

TEST_F(TablePageFixture, OriginShowsUnderRuleSetTwo) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    svctest::RuleSet rules(2);
    CTableDialog* page = open(1);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->m_rowRefs.getColumnData(8)->hidden);
    EXPECT_TRUE(page->m_rowRefs.getColumnData(2)->hidden);
    EXPECT_TRUE(page->m_rows.getColumnData(2)->hidden);
    CRect frame;
    page->m_nameFrame.GetWindowRect(&frame);
    EXPECT_EQ(frame.Height(), kelmot::test::namingFramePixels(2));
}

TEST_F(TablePageFixture, KeyCellsStoreTheirPresentation) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    CTableDialog* page = open(0);
    ASSERT_TRUE(page);
    CEditListControl& rows = page->m_rows;
    OmxTableRowPtr backward(rows.getRowObject(rowNamed(rows, "backward_grudging")));
    ASSERT_TRUE(backward);
    rows.SetFocus();
    ASSERT_TRUE(placeCell(rows, rowNamed(rows, "backward_grudging"), 5));
    rows.startCellEdit();
    auto* key = dynamic_cast<CKeyStringToUnsignedEdit<OmxTableRow>*>(rows.getColumnData(5)->editor);
    ASSERT_TRUE(key) << "an A_UINT32 key DOP edits the key as a number";
    key->SetWindowText(u"1F");
    rows.endEdit(true);
    EXPECT_EQ(u8(CString(backward->getKey())), "31");
    EXPECT_EQ(column(rows, 5)["backward_grudging"], "1F");

    // A KEY that is no unsigned decimal number shows an empty cell.
    for (const char16_t* bad : {u"12a", u"ON", u"-3"}) {
        backward->setKey(bad);
        db()->commit(true);
        EXPECT_EQ(column(rows, 5)["backward_grudging"], "") << u8(CString(bad));
    }
    // Typed in hexadecimal over such a KEY: stored in decimal, no hexadecimal number as 0;
    // cleared, the KEY is empty.
    ASSERT_TRUE(placeCell(rows, rowNamed(rows, "backward_grudging"), 5));
    rows.startCellEdit();
    for (auto [typed, stored] : {std::pair{u"A", "10"}, std::pair{u"ZZ", "0"}}) {
        key->SetWindowText(typed);
        EXPECT_EQ(u8(CString(backward->getKey())), stored) << stored;
    }
    key->clear();
    EXPECT_EQ(u8(CString(backward->getKey())), "");
    rows.endEdit(false);

    // KEY 12 in binary, then 101 typed in binary.
    backward->setKey(u"12");
    db()->commit(true);
    ASSERT_TRUE(placeCell(rows, rowNamed(rows, "backward_grudging"), 5));
    rows.startCellEdit();
    AfxSetPopupMenuChooser([](CMenu*) { return CJQVEditUNumRadix::kCommandBin; });
    key->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(key->GetSafeHwnd()), MAKELPARAM(5, 5));
    AfxSetPopupMenuChooser(nullptr);
    CString shown;
    key->GetWindowText(shown);
    EXPECT_EQ(u8(shown), "1100");
    key->SetWindowText(u"101");
    rows.endEdit(true);
    EXPECT_EQ(u8(CString(backward->getKey())), "5");

    // Each flag cleared reads "true". The combo shows the cleared value only when it is bound
    // again, so the edit ends without writing what it still shows.
    backward->setIsExecutable(false);
    backward->setIsMandatory(false);
    backward->setIsFinal(false);
    db()->commit(true);
    for (int col : {8, 9, 10}) {
        EXPECT_EQ(column(rows, col)["backward_grudging"], "false") << col;
        ASSERT_TRUE(placeCell(rows, rowNamed(rows, "backward_grudging"), col));
        rows.startCellEdit();
        auto* flag = dynamic_cast<CDbControl*>(rows.getColumnData(col)->editor);
        ASSERT_TRUE(flag) << col;
        flag->clear();
        CString stillShown;
        flag->controlWnd()->GetWindowText(stillShown);
        EXPECT_EQ(u8(stillShown), "false") << col;
        rows.endEdit(false);
        EXPECT_EQ(column(rows, col)["backward_grudging"], "true") << col;
        ASSERT_TRUE(placeCell(rows, rowNamed(rows, "backward_grudging"), col));
        rows.startCellEdit();
        rows.getColumnData(col)->editor->GetWindowText(stillShown);
        EXPECT_EQ(u8(stillShown), "true") << col;
        rows.endEdit(false);
    }
    EXPECT_TRUE(backward->getIsExecutable() && backward->getIsMandatory() && backward->getIsFinal());
}

// A row without IS-EXECUTABLE is executable in ODX: its cell says "true" (IS-MANDATORY and IS-FINAL
// default to false), and showing or opening the cell writes nothing; the author's pick writes.
TEST_F(TablePageFixture, FlagCellsOfARowWithoutTheAttributesShowTheirOdxDefaults) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxTableRowPtr row = table->getTableRows(0);
    ASSERT_TRUE(row);
    row->removeIsExecutable();
    row->removeIsMandatory();
    row->removeIsFinal();
    db()->commit(true);
    const uint32_t steps = db()->getUndoCount();
    CTableDialog* page = open(0);
    ASSERT_TRUE(page);
    CEditListControl& rows = page->m_rows;
    const std::string name = u8(CString(row->getShortName()));
    EXPECT_EQ(column(rows, 8)[name], "true");
    EXPECT_EQ(column(rows, 9)[name], "false");
    EXPECT_EQ(column(rows, 10)[name], "false");
    rows.SetFocus();
    ASSERT_TRUE(placeCell(rows, rowNamed(rows, name.c_str()), 8));
    rows.startCellEdit();
    auto* combo = dynamic_cast<CComboBox*>(rows.getColumnData(8)->editor);
    ASSERT_TRUE(combo);
    CString shown;
    combo->GetLBText(combo->GetCurSel(), shown);
    EXPECT_EQ(u8(shown), "true");
    rows.endEdit(false);
    db()->commit(true);
    EXPECT_EQ(db()->getUndoCount(), steps);
    EXPECT_FALSE(row->hasIsExecutable());
}

TEST_F(TablePageFixture, RowPanelTreeNewAndDeleteByFocus) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxDiagLayerPtr layer(baseLayer.get());
    ASSERT_GE(layer->getFunctClasssCount(), 2u);
    OmxFunctClassPtr first = layer->getFunctClasss(0), second = layer->getFunctClasss(1);
    // Every row refers to the first class: the panel opens on whichever row the grid shows first.
    for (uint32_t i = 0; i < table->getTableRowsCount(); ++i) table->getTableRows(i)->addFunctClassRefs(first.object());
    db()->commit(true);
    CTableDialog* page = open(0);
    ASSERT_TRUE(page);
    CTableRowPropsDialog* panel = page->rowPropsPanel();
    ASSERT_TRUE(panel);
    OmxTableRowPtr row(panel->row());
    ASSERT_TRUE(row);
    CTreeCtrl& tree = panel->m_tree;
    const HTREEITEM root = panel->rootItem();
    EXPECT_EQ(u8(tree.GetItemText(root)), "Functional classes");
    ASSERT_TRUE(panel->itemRecord(root));
    EXPECT_EQ(panel->itemRecord(root)->flags & 0x210u, 0x210u);
    const std::string layerName = u8(CString(layer->getShortName()));
    EXPECT_EQ(treeItems(tree, root), Texts{u8(CString(first->getShortName())) + "  [" + layerName + "]"});
    HTREEITEM item = tree.GetChildItem(root);
    ASSERT_TRUE(item && panel->itemRecord(item));
    EXPECT_EQ(panel->itemRecord(item)->flags & 0x210u, 0x10u);
    EXPECT_EQ(panel->itemRecord(item)->getObject(), first.object());

    int asked = 0;
    panelSelectors().selectFunctClass = [&](ODBObject* context, OmxFunctClassPtr& target, DbManager*) {
        ++asked;
        EXPECT_EQ(context, row.object());
        target = second;
        return true;
    };
    // New with nothing selected in the tree asks nothing; with the root selected it adds.
    tree.SetFocus();
    tree.SelectItem(nullptr);
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 0);
    tree.SelectItem(root);
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(row->getFunctClassRefsCount(), 2u);
    EXPECT_EQ(treeItems(tree, root).size(), 2u);

    // Delete with the root selected removes nothing; Delete meant for a page grid removes no
    // class even with a class selected in the tree; with the tree focused it removes that one.
    tree.SetFocus();
    tree.SelectItem(root);
    manager.notifyDeleteCommand();
    EXPECT_EQ(row->getFunctClassRefsCount(), 2u);
    tree.SelectItem(tree.GetChildItem(root));
    page->m_keyLabel.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(row->getFunctClassRefsCount(), 2u);
    tree.SetFocus();
    tree.SelectItem(tree.GetChildItem(root));
    manager.notifyDeleteCommand();
    ASSERT_EQ(row->getFunctClassRefsCount(), 1u);
    EXPECT_EQ(row->getFunctClassRefsTarget(0).get(), second.object());
    EXPECT_EQ(treeItems(tree, root).size(), 1u);

    // The state references' grids create and remove on their own.
    chooseTab(*panel, panel->m_tabs, 1);
    panel->m_stateTransitions.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(row->getStateTransitionRefsCount(), 1u);
    EXPECT_EQ(panel->m_stateTransitions.GetItemCount(), 1);
    panel->m_stateTransitions.SetFocus();
    panel->m_stateTransitions.setCurrentRow(0);
    manager.notifyDeleteCommand();
    EXPECT_EQ(row->getStateTransitionRefsCount(), 0u);
    chooseTab(*panel, panel->m_tabs, 0);

    // The row grid focused on another row with a class selected in the tree: that row goes and
    // the panel's row keeps its class.
    tree.SelectItem(tree.GetChildItem(root));
    CEditListControl& rows = page->m_rows;
    const int otherRow = rows.getRowObject(0).get() == row.object() ? 1 : 0;
    ODBObjectPtr removed = rows.getRowObject(otherRow);
    rows.m_notifySelection = false;
    rows.setCurrentRow(otherRow);
    rows.m_notifySelection = true;
    rows.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_FALSE(removed->isAttached());
    EXPECT_EQ(row->getFunctClassRefsCount(), 1u);
    EXPECT_TRUE(!page->rowPropsPanel() || page->rowPropsPanel()->row() != removed.get());
}

// A functional class reference of a row that resolves to nothing shows in the row panel's tree
// as a reference field shows it; the Delete command and Del remove it, Enter chooses its class
// again (the reference keeps its place), each in one step, as the reference lists take them.
TEST_F(TablePageFixture, ARowsFunctionalClassThatResolvesToNothingIsShownDeletedAndChosenAgain) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxDiagLayerPtr layer(baseLayer.get());
    ASSERT_GE(layer->getFunctClasssCount(), 1u);
    OmxFunctClassPtr chosen = layer->getFunctClasss(0);
    for (uint32_t i = 0; i < table->getTableRowsCount(); ++i) {
        OmxTableRowPtr r = table->getTableRows(i);
        r->addFunctClassRefs(chosen.object());
        r->getFunctClassRefs(r->getFunctClassRefsCount() - 1)->setOdxLink(u"GONE.id");
    }
    db()->commit(true);
    CTableDialog* page = open(0);
    CTableRowPropsDialog* panel = page ? page->rowPropsPanel() : nullptr;
    ASSERT_TRUE(panel && panel->row());
    OmxTableRowPtr row(panel->row());
    CTreeCtrl& tree = panel->m_tree;
    panelSelectors().selectFunctClass = [&](ODBObject*, OmxFunctClassPtr& target, DbManager*) {
        target = chosen;
        return true;
    };
    const struct {
        const char* how;
        int qtKey;          // 0: the Delete command
        bool removed;       // else chosen again
    } roads[] = {{"the Delete command", 0, true}, {"Del", Qt::Key_Delete, true}, {"Enter", Qt::Key_Return, false}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.how);
        if (row->getFunctClassRefsCount() == 0) {
            row->addFunctClassRefs(chosen.object());
            row->getFunctClassRefs(0)->setOdxLink(u"GONE.id");
            db()->commit(true);
            panel->fillFunctClassTree();
        }
        ASSERT_EQ(treeItems(tree, panel->rootItem()), Texts{"->   GONE.id (unresolved)"});
        const uint32_t count = row->getFunctClassRefsCount();
        const uint32_t steps = db()->getUndoCount();
        tree.SetFocus();
        tree.SelectItem(tree.GetChildItem(panel->rootItem()));
        if (road.qtKey) kelmot::test::pressKey(&tree, road.qtKey);
        else manager.notifyDeleteCommand();
        EXPECT_EQ(db()->getUndoCount(), steps + 1);
        if (road.removed) {
            EXPECT_EQ(row->getFunctClassRefsCount(), count - 1);
            EXPECT_TRUE(treeItems(tree, panel->rootItem()).empty());
        } else {
            ASSERT_EQ(row->getFunctClassRefsCount(), count);
            EXPECT_EQ(row->getFunctClassRefsTarget(0).get(), chosen.object());
            const Texts items = treeItems(tree, panel->rootItem());
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0].find("(unresolved)"), std::string::npos) << items[0];
        }
    }
}

TEST_F(TablePageFixture, OwnRowsNewDeleteAndPath) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    CTableDialog* page = open(0);
    ASSERT_TRUE(page);
    CEditListControl& rows = page->m_rows;
    rows.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(table->getTableRowsCount(), 5u);
    EXPECT_EQ(rows.GetItemCount(), 5);

    // Deleting the row whose panel is shown drops that panel (the grid's new current row may
    // show its own).
    const int at = rowNamed(rows, "forward_happily");
    rows.setCurrentRow(at);
    ODBObjectPtr shown = rows.getRowObject(at);
    page->onListSelection(shown.get());
    ASSERT_TRUE(page->rowPropsPanel());
    rows.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_FALSE(shown->isAttached());
    EXPECT_TRUE(!page->rowPropsPanel() || page->rowPropsPanel()->row() != shown.get());
    EXPECT_EQ(table->findTableRows(u"forward_happily"), OmxTableRowPtr());

    // A location text names an own row, then a referenced one on its tab.
    EXPECT_TRUE(page->selectSubElementByPath(u"<Table::last_flip_details><TableRow::none>"));
    EXPECT_EQ(page->m_tabs.GetCurSel(), 0);
    EXPECT_TRUE(page->selectSubElementByPath(u"<Table::other_details><TableRow::ref_two>"));
    EXPECT_EQ(page->m_tabs.GetCurSel(), 1);
    ASSERT_TRUE(page->rowPropsPanel());
    EXPECT_TRUE(page->rowPropsPanel()->isLocked());
    EXPECT_FALSE(page->selectSubElementByPath(u"<Table::other_details><TableRow::nowhere>"));
    EXPECT_FALSE(page->selectSubElementByPath(u"<Table::other_details>"));

    // Undo brings the rows back under suspended notifications.
    db()->undo();
    manager.notifyReload();
    EXPECT_EQ(rows.GetItemCount(), 5);
}

// The coded key under a 24-bit TEXTTABLE key DOP, and the hexadecimal sort of that column.
TEST_F(TablePageFixture, CodedKeysOfATextTableKeyDop) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxDataObjectPropPtr dop = dd->appendDataObjectProps();
    dop->setShortName(u"texttable_key");
    dop->removePhysicalType();   // the key is shown as text without one
    OmxCompuMethodPtr method = dop->getOrCreateCompuMethod();
    method->setCategory(eOmxCompuCategory_Texttable);
    OmxCompuScalePtr scale = method->getOrCreateCompuInternalToPhys()->appendCompuScales();
    scale->getOrCreateLowerLimit()->setContent(u"255");
    scale->getOrCreateCompuConst()->getOrCreateVt()->setContent(u"3");
    OmxDiagCodedTypePtr coded = dop->getOrCreateDiagCodedType();
    coded->setBaseDataType(eOmxDataType_AUint32);
    coded->setBitLength(24);
    table->setKeyDopRefTarget(dop.object());
    table->findTableRows(u"none")->setKey(u"7");
    db()->commit(true);
    CTableDialog* page = open(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->getKeyDopPhysicalDataType(), 0);
    EXPECT_TRUE(dynamic_cast<CKeyStringEdit<OmxTableRow>*>(page->m_rows.getColumnData(5)->editor));
    ByRow coded6 = column(page->m_rows, 6);
    EXPECT_EQ(coded6["forward_grudging"], "0000FF");
    EXPECT_EQ(coded6["none"], "Key not found: 7");

    // Sorted by the coded key as numbers: FFFF before 10000.
    table->setKeyDopRefTarget(nullptr);
    table->findTableRows(u"none")->setKey(u"65536");
    table->findTableRows(u"forward_happily")->setKey(u"65535");
    db()->commit(true);
    page = open(0);
    ASSERT_TRUE(page);
    page->m_rows.sortByColumn(6, false);
    Texts order;
    for (int r = 0; r < page->m_rows.GetItemCount(); ++r) order.push_back(u8(page->m_rows.GetItemText(r, 6)));
    if (order.front() != "0003") std::reverse(order.begin(), order.end());
    EXPECT_EQ(order, (Texts{"0003", "000A", "FFFF", "10000"}));
    EXPECT_EQ(column(page->m_rows, 5)["none"], "65536");
}

// The structure-or-DOP cell of a real row: the structure shown first; the DOP chosen in its
// place drops the structure's target; "none" empties both.
TEST_F(TablePageFixture, StructureOrDopCellOfARow) {
    using kelmot::editors::IDC_SOD_DOP;
    using kelmot::editors::IDC_SOD_NONE;
    using kelmot::editors::IDC_SOD_STRUCTURE;
    using kelmot::editors::IDD_STRUCTURE_OR_DOP;
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxTableRowPtr row = table->findTableRows(u"forward_grudging");
    OmxDataObjectPropPtr dop = dd->findDataObjectProps(u"soberness_check");
    ASSERT_TRUE(row && dop);
    CTableDialog* page = open(0);
    ASSERT_TRUE(page);
    CEditListControl& rows = page->m_rows;
    EXPECT_EQ(column(rows, 7)["forward_grudging"], "->   forward_flips_grudgingly_done_recall");
    EXPECT_EQ(column(rows, 7)["none"], "->   soberness_check");

    const RefSelection saved = refSelection();
    std::vector<std::u16string> keys;
    refSelection().editReference = [&](const char16_t*, ODBObject*, ODBReference* holder, DbManager*, const char16_t* key) {
        keys.push_back(key);
        return holder->setTarget(dop.object());
    };
    auto choose = [&](UINT button) {
        rows.SetFocus();
        ASSERT_TRUE(placeCell(rows, rowNamed(rows, "forward_grudging"), 7));
        rows.startCellEdit();
        auto* cell = dynamic_cast<CStructureOrDopRefRefCtrl<OmxTableRow>*>(rows.getColumnData(7)->editor);
        ASSERT_TRUE(cell);
        kelmot::test::PromptScript script;
        script.dialog(IDD_STRUCTURE_OR_DOP, [button](CDialog& d) {
            d.CheckRadioButton(IDC_SOD_STRUCTURE, IDC_SOD_NONE, button);
            d.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        cell->selectReference();
        rows.endEdit(true);
    };
    choose(IDC_SOD_DOP);
    EXPECT_EQ(keys, std::vector<std::u16string>{u"DataObjectPropRef"});
    EXPECT_FALSE(row->getStructureRefTarget());
    EXPECT_EQ(row->getDataObjectPropRefTarget().get(), dop.object());
    EXPECT_EQ(column(rows, 7)["forward_grudging"], "->   soberness_check");
    choose(IDC_SOD_NONE);
    EXPECT_FALSE(row->getStructureRefTarget());
    EXPECT_FALSE(row->getDataObjectPropRefTarget());
    EXPECT_EQ(column(rows, 7)["forward_grudging"], "");
    refSelection() = saved;
}

}  // namespace tablepagetest

namespace tablepagetest {

// The rows grid grows with the page the pane gives it, and every column title of the grids
// shows whole: the width a profile saved for a column stays unless it cuts the title.
TEST_F(TablePageFixture, RowsGridGrowsWithThePageAndShowsItsTitlesWhole) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    // A profile from an earlier session: the first column narrowed below its title, the second
    // widened by the author.
    CTableDialog* page = open(0);
    ASSERT_TRUE(page);
    page->m_rows.SetColumnWidth(0, 30);
    page->m_rows.SetColumnWidth(1, 260);
    page->m_rows.saveLayout();
    page = open(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_rows.GetColumnWidth(1), 260);
    EXPECT_GE(page->m_rows.GetColumnWidth(0), page->m_rows.GetStringWidth(u"ShortName"));
    std::vector<int> widths;
    for (int width : {700, 1000, 1400}) {
        page->MoveWindow(0, 0, width, 600);
        kelmot::test::pump();
        CRect grid;
        page->m_rows.GetWindowRect(&grid);
        widths.push_back(grid.Width());
        std::string faults;
        for (const std::string& f : kelmot::test::cutControls(page)) faults += f + "\n";
        EXPECT_EQ(faults, "") << width;
    }
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_GT(widths[2], widths[1]);
}

// A row grid spans the tab control as the connectors' grid does, and leaves room below it only
// while the row panel stands there, across the tab control too, so that the panel's tabs show
// whole: a grid without rows, and so without a panel, takes the whole place.
TEST_F(TablePageFixture, ARowGridWithoutItsPanelSpansTheTabs) {
    if (!load()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxTablePtr empty = dd->appendTables();
    empty->setShortName(u"empty_details");
    db()->commit(true);
    const struct Case {
        const char* what;
        OmxTable* shown;
        int tab;
        bool panel;
    } cases[] = {
        {"rows with the first row's panel", table.get(), 0, true},
        {"referenced rows with the first one's panel", table.get(), 1, true},
        {"a table without rows", empty.get(), 0, false},
        {"a table without referenced rows", empty.get(), 1, false},
        {"the connectors", empty.get(), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTableDialog* page = show<CTableDialog>(reinterpret_cast<ODBObject*>(c.shown), baseLayer.get());
        ASSERT_TRUE(page);
        chooseTab(*page, page->m_tabs, c.tab);
        for (int width : {760, 1100}) {
            SCOPED_TRACE(width);
            page->MoveWindow(0, 0, width, 600);
            kelmot::test::pump();
            CEditListControl* grid = c.tab == 0   ? static_cast<CEditListControl*>(&page->m_rows)
                                     : c.tab == 1 ? static_cast<CEditListControl*>(&page->m_rowRefs)
                                                  : static_cast<CEditListControl*>(&page->m_connectors);
            ASSERT_TRUE(grid->IsWindowVisible());
            CRect g, tabs, frame;
            grid->GetWindowRect(&g);
            page->m_tabs.GetWindowRect(&tabs);
            page->m_rowFrame.GetWindowRect(&frame);
            EXPECT_EQ(page->rowPropsPanel() != nullptr, c.panel);
            EXPECT_EQ(g.right, tabs.right) << "the grid, " << g.Width() << " of " << tabs.Width();
            if (c.panel) {
                EXPECT_EQ(g.bottom + 8, frame.top) << "the panel below the grid";
                EXPECT_EQ(frame.left, tabs.left);
                EXPECT_EQ(frame.right, tabs.right);
            }
            std::string faults;
            for (const std::string& f : kelmot::test::cutControls(page)) faults += f + "\n";
            EXPECT_EQ(faults, "");
        }
        kelmot::test::captureWindow(page, std::string("table_page_grid_tab") + std::to_string(c.tab) + (c.panel ? "_panel" : "_alone") + ".png");
    }
    empty = nullptr;
}

}  // namespace tablepagetest
