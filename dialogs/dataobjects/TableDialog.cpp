/*
 * Builds the property page of a table: four fields and a naming panel at the top, and below them
 * three grids that share one place under a tab control. initPage sets up layout, fields, grids and
 * tabs in this order; showTabControls brings one grid to the front and gives it the focus, and
 * later handlers read that focus to learn which grid is meant. Selecting a table row leads to a
 * panel for it in m_rowFrame, and afterAlign then divides the place between grid and panel.
 * m_referencedRow tells a new panel whether its row was picked among the referenced ones.
 */
#include "dialogs/dataobjects/TableDialog.h"

#include "appconfig/settings.h"
#include "dialogs/dataobjects/TableRowPropsDialog.h"
#include "dialogs/dataobjects/TableUnitLayout.h"
#include "dialogs/dataobjects/resources/table_unit_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/SpecialRefs.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/pavlet/jqvvalue.h"

IMPLEMENT_DYNAMIC(CTableDialog, CElementPage)

BEGIN_MESSAGE_MAP(CTableDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TABLE_TABS, onTabSelChange)
END_MESSAGE_MAP()

namespace tablepage {
constexpr DbObjectClass kTableRow = eOmxClass_TableRow, kConnector = eOmxClass_TableDiagCommConnector, kRowRefClass = 1234;
constexpr COLORREF kWhite = 0xFFFFFF;
// The values are tab indexes, so their order has to match the captions that initPage gives to
// insertTabs.
enum Tab { kRowsTab = 0, kRowRefsTab = 1, kConnectorsTab = 2 };
}  // namespace tablepage

// Column 8 is the Origin column, which setupTableRowRefGrid adds right after the shared columns 0
// to 7. Its cell is the row's parent, or null without a row, and create plays no part in it; other
// columns go to namedParamCell unchanged.
ODBObjectPtr tableRowRefCell(ODBObject* row, int column, bool create) {
    if (column == 8) return ODBObjectPtr(row ? row->getParent() : nullptr);
    return namedParamCell(row, column, create);
}

// m_table is a typed pointer to the page's element. It can be built from m_element here because
// the base class is initialised before the members.
CTableDialog::CTableDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Table, args.manager, args.readOnly, args.doc, u"TableRow",
                   u"Kelmot.chm::/Html/E466090074775A42964559B8F053233E.html"),
      m_table(m_element.get()) {
    linkTableUnitResources();
    linkPanelResources();
}

UINT CTableDialog::tabId() const { return IDC_TABLE_TABS; }

// Null when no panel stands or when it is of another type.
CTableRowPropsDialog* CTableDialog::rowPropsPanel() const { return dynamic_cast<CTableRowPropsDialog*>(rowPanel()); }

// Follows the chain from table to key DOP to physical type and gives 0 as soon as a link is
// missing. Both row grids ask for it during their setup, where it picks the editor of the physical
// key column.
int CTableDialog::getKeyDopPhysicalDataType() const {
    if (!m_table) return 0;
    OmxDataObjectPropPtr dop(m_table->getKeyDopRefTarget());
    if (!dop) return 0;
    OmxPhysicalTypePtr type = dop->getPhysicalType();
    return type ? static_cast<int>(type->getBaseDataType()) : 0;
}

void CTableDialog::initPage() {
    addNamingFrameAcross(layout, *this, IDC_DOP_NAMING_FRAME);
    static const unsigned left[] = {IDC_TABLE_KEY_DOP_GROUP, IDC_TABLE_KEY_LABEL_GROUP};
    addGroupColumn(layout, IDC_DOP_NAMING_FRAME, left, 2, 35);
    // The first pass puts the semantic group beside the key DOP, the second the structure label
    // beside the key label. Each right group starts 8 after its partner at the same top and has 65
    // percent against the 35 of the left column.
    for (unsigned i = 0; i < 2; ++i) {
        const unsigned right = i == 0 ? IDC_TABLE_SEMANTIC_GROUP : IDC_TABLE_STRUCT_LABEL_GROUP;
        layout.AddItem(right, left[i], AlignKind::LeftAtRight, 8);
        layout.AddItem(right, left[i], AlignKind::TopAtTop, 0);
        layout.AddItem(right, 0, AlignKind::WidthPercent, 65, -8);
        layout.AddItem(right, 0, AlignKind::HeightFixed, 0, 52);
    }
    addFieldInGroup(layout, IDC_TABLE_KEY_DOP, IDC_TABLE_KEY_DOP_GROUP);
    addFieldInGroup(layout, IDC_TABLE_KEY_LABEL, IDC_TABLE_KEY_LABEL_GROUP);
    addFieldInGroup(layout, IDC_TABLE_SEMANTIC, IDC_TABLE_SEMANTIC_GROUP, 0, false);
    addFieldInGroup(layout, IDC_TABLE_STRUCT_LABEL, IDC_TABLE_STRUCT_LABEL_GROUP);
    layout.AddItem(IDC_TABLE_TABS, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_TABLE_TABS, IDC_TABLE_KEY_LABEL_GROUP, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_TABLE_TABS, 0, AlignKind::RightAtRight, -8);
    // The three grids get identical rules and lie on top of each other, so visibility alone
    // decides which one is seen.
    for (unsigned grid : {IDC_TABLE_ROWS, IDC_TABLE_ROW_REFS, IDC_TABLE_CONNECTORS}) {
        layout.AddItem(grid, IDC_TABLE_TABS, AlignKind::LeftAtLeft, 0);
        layout.AddItem(grid, IDC_TABLE_TABS, AlignKind::TopAtBottom, 0);
        layout.AddItem(grid, IDC_TABLE_TABS, AlignKind::RightAtRight, 0);
        layout.AddItem(grid, 0, AlignKind::BottomAtBottom, -16);
    }
    // Below the row grid, which gives it the lower half of its place (afterAlign).
    layout.AddItem(IDC_TABLE_ROW_PANEL, IDC_TABLE_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_TABLE_ROW_PANEL, IDC_TABLE_ROWS, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_TABLE_ROW_PANEL, IDC_TABLE_TABS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_TABLE_ROW_PANEL, 0, AlignKind::BottomAtBottom, -16);

    // The frame is attached without content: its panel depends on the selected row and comes from
    // makeRowPanel.
    m_rowFrame.SubclassDlgItem(IDC_TABLE_ROW_PANEL, this);
    auto* panel = new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false);
    hostPanel(m_nameFrame, IDC_DOP_NAMING_FRAME, panel, IDD_SNLNDESC_SUBDLG);

    OmxTable* table = m_table.get();
    m_keyDop.SubclassDlgItem(IDC_TABLE_KEY_DOP, this);
    m_keyDop.bindTyped(table, nullptr, m_readOnly);
    m_semantic.SubclassDlgItem(IDC_TABLE_SEMANTIC, this);
    m_semantic.bindTyped(table, nullptr, m_readOnly);
    m_keyLabel.SubclassDlgItem(IDC_TABLE_KEY_LABEL, this);
    m_keyLabel.bindTyped(table, nullptr, m_readOnly);
    m_structLabel.SubclassDlgItem(IDC_TABLE_STRUCT_LABEL, this);
    m_structLabel.bindTyped(table, nullptr, m_readOnly);

    // The grids have their windows before the tabs are inserted, as showing a tab works on them.
    setupTableRowGrid();
    setupTableRowRefGrid();
    setupDiagCommConnectorGrid();
    m_tabs.SubclassDlgItem(IDC_TABLE_TABS, this);
    insertTabs({u"TableRows", u"TableRowRefs", u"TableDiagCommConnectors"});
    m_rows.endEdit(true);
    m_rowRefs.endEdit(true);
}

// ---------------------------------------------------------------- grids

namespace tablepage {

// The physical key: hexadecimal first over an A_UINT32 key DOP, else the KEY as typed.
CWnd* makePhysicalKeyEditor(int physicalDataType) {
    // The type is read once, when the column is made; the caller passes the editor straight on to
    // addEditorColumn.
    if (physicalDataType != eOmxPhysicalDataType_AUint32) return new CKeyStringEdit<OmxTableRow>;
    auto* edit = new CKeyStringToUnsignedEdit<OmxTableRow>;
    edit->SetPresentationHandling(true, e_JQVHex);
    return edit;
}

// Columns 0 to 7 of both row grids: disabled and grey in the grid of referenced rows.
void addRowColumns(CEditListControl& list, bool references, bool readOnly, DbManager* manager, int physicalDataType) {
    const COLORREF back = references ? kReferenceListBack : kWhite;
    // The rule set changes one argument of the TI column here, and the Origin column of the
    // reference grid passes the opposite value.
    const bool ravelle = isRavelleRuleSet();
    addEditorColumn(list, u"ShortName", new CShortNameStringEdit<OmxTableRow>, kColSupplied, references, false, back);
    addEditorColumn(list, u"LongName", new CContentStringEdit<OmxText>, kColSupplied, references, false, back);
    addEditorColumn(list, u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, references, ravelle, back);
    // The 3 is this column's own position, counted from ShortName as 0, so it has to follow if a
    // column is put in before it. The editor is read-only for referenced rows even on a writable
    // page.
    addEditorColumn(list, u"Description", new CDescriptionEditDlg(&list, 3, readOnly || references, manager),
                    kColSupplied, references, false, back);
    addEditorColumn(list, u"Semantic", new CSemanticStringEdit<OmxTableRow>, kColSupplied, references, false, back);
    addEditorColumn(list, u"Key Physical", makePhysicalKeyEditor(physicalDataType), kColSupplied, references, false,
                    back);
    // This column passes true where its neighbours pass references, so the coded key is disabled
    // in the grid of own rows too.
    addEditorColumn(list, u"Key Coded (Hex)", new CKeyNumEdit<OmxTableRow>, kColPdu, true, false, back);
    addEditorColumn(list, u"Structure Or Dop Ref", new CStructureOrDopRefRefCtrl<OmxTableRow>, kColSupplied,
                    references, false, back);
}

// Kept apart from addRowColumns so that Origin can come in between: the flags are columns 8 to 10
// among the own rows and 9 to 11 among the referenced ones.
void addFlagColumns(CEditListControl& list, bool references) {
    const COLORREF back = references ? kReferenceListBack : kWhite;
    addEditorColumn(list, u"IsExecutable", new CIsExecutableBoolCombo, kColSupplied, references, false, back);
    addEditorColumn(list, u"IsMandatory", new CIsMandatoryBoolCombo, kColSupplied, references, false, back);
    addEditorColumn(list, u"IsFinal", new CIsFinalBoolCombo, kColSupplied, references, false, back);
}

}  // namespace tablepage

// The three setup methods keep one order: attach the window, init, add the columns, finish the
// column setup, fill from the table, and set the read-only state last.
void CTableDialog::setupTableRowGrid() {
    m_rows.SubclassDlgItem(IDC_TABLE_ROWS, this);
    m_rows.init(getDbManager(), u"IDX_TABLEROW_CTRL", tablepage::kTableRow);
    tablepage::addRowColumns(m_rows, false, m_readOnly, getDbManager(), getKeyDopPhysicalDataType());
    tablepage::addFlagColumns(m_rows, false);
    m_rows.finishColumnSetup();
    m_rows.fillFromParent(m_table);
    m_rows.setReadOnly(!isWritable());
}

void CTableDialog::setupTableRowRefGrid() {
    m_rowRefs.SubclassDlgItem(IDC_TABLE_ROW_REFS, this);
    m_rowRefs.init(getDbManager(), u"IDX_TABLEROWREF_CTRL_0", tablepage::kRowRefClass);
    tablepage::addRowColumns(m_rowRefs, true, m_readOnly, getDbManager(), getKeyDopPhysicalDataType());
    // This has to be the ninth column added, since tableRowRefCell answers for index 8.
    addEditorColumn(m_rowRefs, u"Origin", new CShortNameStringEdit<OmxTable>, kColSupplied, true, !isRavelleRuleSet(),
                    kReferenceListBack);
    tablepage::addFlagColumns(m_rowRefs, true);
    m_rowRefs.m_allowCopy = m_rowRefs.m_allowCut = m_rowRefs.m_allowPaste = false;
    m_rowRefs.finishColumnSetup();
    m_rowRefs.fillFromParent(m_table);
    m_rowRefs.setReadOnly(!isWritable());
}

// These columns are not disabled, although they have the same background as the grid of referenced
// rows.
void CTableDialog::setupDiagCommConnectorGrid() {
    m_connectors.SubclassDlgItem(IDC_TABLE_CONNECTORS, this);
    m_connectors.init(getDbManager(), u"IDX_TABLEDIAGCOMMCONECTOR_CTRL", tablepage::kConnector);
    addEditorColumn(m_connectors, u"Semantic", new CSemanticStringEdit<OmxTableDiagCommConnector>, kColSupplied, false,
                    false, kReferenceListBack);
    addEditorColumn(m_connectors, u"DiagCommRef", new CDiagCommRefRefCtrl<OmxTableDiagCommConnector>, kColSupplied,
                    false, false, kReferenceListBack);
    m_connectors.m_allowCopy = m_connectors.m_allowCut = m_connectors.m_allowPaste = false;
    m_connectors.finishColumnSetup();
    m_connectors.fillFromParent(m_table);
    m_connectors.setReadOnly(!isWritable());
}

// ---------------------------------------------------------------- tabs and the row panel

void CTableDialog::showTabControls(int index) {
    // Cleared on every call and set again below for the tab of referenced rows alone, so the flag
    // does not survive a change to another tab.
    m_referencedRow = false;
    // Open cell editors are closed before their grids may be hidden.
    m_rows.endEdit(true);
    m_rowRefs.endEdit(true);
    // The window check lets this run while a control is not attached yet.
    auto show = [](CWnd& w, bool on) {
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    if (index == tablepage::kRowRefsTab) m_referencedRow = true;
    show(m_rows, index == tablepage::kRowsTab);
    show(m_rowRefs, index == tablepage::kRowRefsTab);
    show(m_connectors, index == tablepage::kConnectorsTab);
    // One frame serves both row tabs and goes away with the connectors, whose objects have no
    // panel.
    show(m_rowFrame, index != tablepage::kConnectorsTab);
    CEditListControl* shown = index == tablepage::kRowsTab      ? static_cast<CEditListControl*>(&m_rows)
                              : index == tablepage::kRowRefsTab ? static_cast<CEditListControl*>(&m_rowRefs)
                                                                : static_cast<CEditListControl*>(&m_connectors);
    // onTabSelChange relies on this focus to find the grid in front.
    if (shown->GetSafeHwnd()) shown->SetFocus();
    if (index == tablepage::kConnectorsTab) Invalidate();
}

void CTableDialog::onTabSelChange(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    // The tab is shown first, because the tests below ask which grid has the focus.
    showTabPage();
    endEditing();
    bool shown = false;
    // The connector grid is left out, as isPanelRow accepts table rows only. A filled row grid in
    // front gets its first row selected and that row's panel.
    for (CEditListControl* grid : {static_cast<CEditListControl*>(&m_rows), static_cast<CEditListControl*>(&m_rowRefs)}) {
        if (!listHasFocus(*grid) || grid->GetItemCount() == 0) continue;
        grid->setCurrentRow(0);
        onListSelection(grid->getRowObject(0).get());
        shown = true;
    }
    // The old panel goes if the grid in front has no row to offer. With five own rows, shown is
    // true and the panel stays; with no referenced rows, emptyRowGrid is true and it is dropped;
    // with the focus outside the grids, nothing is dropped.
    const bool emptyRowGrid = (listHasFocus(m_rows) && m_rows.GetItemCount() == 0) ||
                              (listHasFocus(m_rowRefs) && m_rowRefs.GetItemCount() == 0);
    if (!shown && (emptyRowGrid || listHasFocus(m_connectors))) dropRowPanel();
    // Aligned after the panel was made or dropped, since afterAlign divides the place only while
    // one stands.
    alignItems();
    Invalidate();
}

// The page opens with the panel of the first row of the tab shown.
CEditListControl* CTableDialog::rowPanelList() {
    if (m_currentTab == tablepage::kRowsTab) return &m_rows;
    if (m_currentTab == tablepage::kRowRefsTab) return &m_rowRefs;
    // The connectors have no row panel.
    return nullptr;
}

void CTableDialog::afterAlign() {
    // The row grids span the tab control, the row panel's tabs too: beside a grid they would not
    // show whole. While a panel stands it takes the lower half of the grids' place.
    if (!rowPanel() || !m_rowFrame.GetSafeHwnd() || !m_rows.GetSafeHwnd()) return;
    // GetWindowRect gives screen coordinates while MoveWindow expects those of the page, hence the
    // conversion of both rectangles.
    CRect grid;
    m_rows.GetWindowRect(&grid);
    ScreenToClient(&grid);
    CRect frame;
    m_rowFrame.GetWindowRect(&frame);
    ScreenToClient(&frame);
    // The 8 is the gap between grid and panel. With the grid's top at 200 and the frame's bottom
    // at 608, each gets (608 - 200 - 8) / 2 = 200: the grid ends at 400 and the panel runs from
    // 408 to 608.
    grid.bottom = grid.top + (frame.bottom - grid.top - 8) / 2;
    frame.top = grid.bottom + 8;
    m_rowFrame.MoveWindow(&frame, TRUE);
    // The hidden row grid is moved as well, so both stand in the same place when the tab changes.
    for (CEditListControl* list : {static_cast<CEditListControl*>(&m_rows), static_cast<CEditListControl*>(&m_rowRefs)})
        if (list->GetSafeHwnd()) list->MoveWindow(&grid, TRUE);
}

// Referenced rows are table rows too and pass this test; null does not.
bool CTableDialog::isPanelRow(ODBObject* object) { return object && object->getClassId() == tablepage::kTableRow; }

// m_referencedRow has to be right before this runs, because the panel receives it in its
// constructor.
CSubDialog* CTableDialog::makeRowPanel(ODBObject* object) {
    return new CTableRowPropsDialog(object, getDbManager(), m_readOnly, m_referencedRow);
}

UINT CTableDialog::rowPanelTemplate() const { return IDD_TABLE_ROW_PROPS; }

// The cast fails for null or another kind of panel, and then nothing is hidden.
void CTableDialog::beforePanelDropped(CSubDialog* panel) {
    if (auto* rows = dynamic_cast<CTableRowPropsDialog*>(panel)) rows->hideControls();
}

// An object that is no table row is ignored before the base class hears of it. The flag is set
// ahead of the base call so that a panel made there gets the right value.
void CTableDialog::onListSelection(ODBObject* object) {
    if (!isPanelRow(object)) return;
    if (m_currentTab == tablepage::kRowRefsTab) m_referencedRow = true;
    CElementPage::onListSelection(object);
}

// The panel has to go first: without one, afterAlign returns early and the grids keep the full
// height the layout rules give them.
void CTableDialog::dropPanelAndAlign() {
    dropRowPanel();
    alignItems();
    Invalidate();
}

void CTableDialog::onObjectDeleted(ODBObject* object) {
    // The panel never outlives its row, whatever has the focus.
    CElementPage::onObjectDeleted(object);
    if (m_readOnly || !object || object->getClassId() != tablepage::kTableRow) return;
    // The deleted row is not compared with the panel's row: with a row grid focused, a panel still
    // standing here is dropped in either case.
    if ((listHasFocus(m_rows) || listHasFocus(m_rowRefs)) && rowPanel()) dropPanelAndAlign();
}

void CTableDialog::onReload() {
    CElementPage::onReload();
    DbManager* manager = getDbManager();
    if (manager) manager->suspendNotifications(false);
    // Shown again after the base class has reloaded, so that visibility and focus fit the current
    // tab.
    showTabPage();
    if (manager) manager->suspendNotifications(true);
}

// Own rows are tried first, and the referenced rows only if that finds nothing. Both searches use
// the same element name.
bool CTableDialog::selectSubElementByPath(LPCTSTR path) {
    return selectRowByPath(path, u"<TableRow", m_rows, tablepage::kRowsTab) ||
           selectRowByPath(path, u"<TableRow", m_rowRefs, tablepage::kRowRefsTab);
}

// ---------------------------------------------------------------- New and Delete

void CTableDialog::newInList(CEditListControl& list) {
    if (!m_table) return;
    if (&list == &m_rows) {
        m_table->appendTableRows();
    } else if (&list == &m_connectors) {
        m_table->appendTableDiagCommConnectors();
    } else if (&list == &m_rowRefs) {
        OmxTableRowPtr row;
        // The row is chosen before a reference is appended, so cancelling leaves no empty
        // reference in the table.
        if (!callSelectTableRowForTable(m_table.object(), row, getDbManager()) || !row) return;
        OmxTableRowRefPtr ref = m_table->appendTableRowRefs();
        if (ref) ref->setTargetTarget(row.object());
        // A new reference element is no change of the table: the grid is built again here.
        grid::removeAllRows(m_rowRefs);
        m_rowRefs.fillFromParent(m_table);
    }
}

void CTableDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    if (!m_table || !object) return;
    if (&list == &m_rows) {
        // The parent is checked so that the table is asked to remove nothing but its own rows; the
        // connectors are handled likewise.
        if (object->getParent() == m_table.object()) m_table->removeTableRows(object);
    } else if (&list == &m_connectors) {
        if (object->getParent() == m_table.object() && object->isA(tablepage::kConnector))
            m_table->removeTableDiagCommConnectors(object);
    } else if (&list == &m_rowRefs) {
        // Here object is the row referred to, not the reference. Its line leaves the grid first,
        // then the reference is searched by its target. If the table refers to one row twice, one
        // line and one reference go and the other pair stays.
        for (int row = m_rowRefs.GetItemCount() - 1; row >= 0; --row)
            if (m_rowRefs.getRowObject(row).get() == object) {
                m_rowRefs.deleteRow(row, false);
                break;
            }
        for (uint32_t i = 0; i < m_table->getTableRowRefsCount(); ++i) {
            OmxTableRowRefPtr ref = m_table->getTableRowRefs(i);
            if (!ref || ref->getTargetTarget().get() != object) continue;
            // The loop ends here, as the removal changes the count and the positions it runs on.
            m_table->removeTableRowRefs(ref.object());
            break;
        }
        // Removing a reference deletes no row, so the page calls its own handler to let the panel
        // go.
        onObjectDeleted(object);
    }
}
