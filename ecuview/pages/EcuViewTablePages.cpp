/*
 * Implements two pages that show table rows in a list: one for a single table, the other for all
 * tables of a group, with one structure column per table. Both build their columns in setUp, map
 * each table column's id to its table and then fill the list. The single-table page makes and
 * edits rows through the shared page commands and a row editor. The group page opens a data dialog
 * for New and Change and refills its list afterwards. Delete on either page removes both a table's
 * own rows and its references to rows elsewhere.
 */
#include "ecuview/pages/EcuViewTablePages.h"

#include "appconfig/settings.h"
#include "ecuview/pages/EcuViewPageCommands.h"
#include "ecuview/resources/page_resource.h"
#include "editors/reference/SpecialRefs.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/NameFamilies.h"
#include "expertview/NotificationSuspension.h"
#include "hub/DbManager.h"
#include "panels/PanelFunctions.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/pellacor/wizard.h"

using namespace kelmot::ecupages;

IMPLEMENT_DYNAMIC(CEcuViewTableDlg, CEcuViewTaskPage)
IMPLEMENT_DYNAMIC(CEcuViewTGSDlg, CEcuViewTaskPage)

namespace tablepages {
constexpr const char16_t* kHelp = u"Kelmot.chm::/Html/F581A33A64F4034EA85B8526185C4730.html";

// The four row columns both pages share, read-only.
void addRowColumns(CEditListControl& list, std::vector<CEcuViewTaskPage::Column>& columns) {
    // Inserted in front of the caller's table columns, so ids 0 to 3 are also the first four
    // positions and table columns start at id 4.
    columns.insert(columns.begin(), {{0, u"Key Physical", new CKeyStringEdit<OmxTableRow>, true},
                                     {1, u"Key Coded (Hex)", new CKeyNumEdit<OmxTableRow>, true, false, false, false, kColPdu},
                                     {2, u"ShortName", new CShortNameStringEdit<OmxTableRow>, true},
                                     {3, u"LongName", new CContentStringEdit<OmxText>, true}});
    CEcuViewTaskPage::addColumns(list, columns);
}

// Removes the row from the table: as an own row, or else as a row the table references.
void removeFromTable(OmxTable* table, ODBObject* row) {
    if (table->removeTableRows(row)) return;
    // Reached only when the table does not own the row. The loop returns right after the removal,
    // since the index no longer fits the changed list of references.
    for (uint32_t i = 0; i < table->getTableRowRefsCount(); ++i) {
        OmxTableRowRefPtr ref = table->getTableRowRefs(i);
        if (ref && ref->getTargetTarget().get() == row) {
            table->removeTableRowRefs(ref.object());
            return;
        }
    }
}
}  // namespace tablepages

using namespace tablepages;

// ---- "Table Definition"

CEcuViewTableDlg::CEcuViewTableDlg(OmxTablePtr table, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_TABLE, manager, readOnly, u"Table Definition", kHelp), m_table(table) {
    linkEcuViewPageResources();
}

CEcuViewTableDlg::~CEcuViewTableDlg() { destroyView(); }

// The layer is two levels up: the table's parent, then that object's parent. Null when either is
// missing, and New and Change then open no editor.
OmxDiagLayerPtr CEcuViewTableDlg::layer() const {
    ODBObject* parent = m_table ? m_table.object()->getParent() : nullptr;
    return OmxDiagLayerPtr(parent ? parent->getParent() : nullptr);
}

void CEcuViewTableDlg::layoutRules() {
    m_align.AddItem(IDC_EV_TABLE_LIST, 0, AlignKind::LeftAtLeft, 8);
    m_align.AddItem(IDC_EV_TABLE_LIST, 0, AlignKind::TopAtTop, 42);
    m_align.AddItem(IDC_EV_TABLE_LIST, 0, AlignKind::RightAtRight, -8);
    m_align.AddItem(IDC_EV_TABLE_LIST, 0, AlignKind::BottomAtBottom, -8);
}

void CEcuViewTableDlg::setUp() {
    initList(m_rows, IDC_EV_TABLE_LIST, u"IDX_ECUVIEW_SINGLETABLE_CTRL", eOmxClass_TableRow);
    std::vector<Column> columns{{4, u"Data structure", new CStructureRefRefWithoutWrapperCtrl<OmxTableRow>, true}};
    // Entered before the fill, so the list already knows which table column 4 stands for when its
    // rows arrive.
    m_rows.columnTables[4] = m_table;
    addRowColumns(m_rows, columns);
    m_rows.m_changeDisabled = false;
    m_rows.fillFromParent(m_table);
    m_rows.setReadOnly(m_readOnly);
}

void CEcuViewTableDlg::onNewCommand() {
    // New is content with the focus anywhere in the surrounding frame, such as the tree, while
    // Change and Delete need it in the list itself.
    if (m_readOnly || !m_table || !ecupage::focusInsideFrameOf(this)) return;
    OmxDiagLayerPtr owner = layer();
    if (!owner) return;
    ecupage::endEdits({&m_rows});
    ecupage::CreateSteps steps;
    steps.create = [this]() -> ODBObjectPtr { return m_table->appendTableRows(); };
    // The lambda captures the layer handle by value, so it does not depend on this function's
    // local variable.
    steps.wizard = [owner](ODBObject* row, HBITMAP) -> std::unique_ptr<CDialog> {
        return std::make_unique<CTableRowEditor>(nullptr, owner.get(), reinterpret_cast<OmxTableRow*>(row));
    };
    steps.ending = ecupage::Ending::Editor;
    // Announced after the views hear again: the list takes its row from the insertion, once.
    ecupage::createWithWizard(m_pageManager, steps);
}

void CEcuViewTableDlg::onEditCommand() {
    if (m_readOnly) return;
    ecupage::endEdits({&m_rows});
    if (!ecupage::focusedList({&m_rows})) return;
    OmxDiagLayerPtr owner = layer();
    // Without a layer there is no editor to open, but a multiple selection still gets the message
    // that editSelectedRow would have shown.
    if (!owner) {
        CArray<int> rows;
        m_rows.getSelectedRows(rows);
        if (rows.GetSize() > 1) AfxMessageBox(u"More than one line selected. Change is not possible!", MB_OK);
        return;
    }
    ecupage::editSelectedRow(m_pageManager, m_rows, eOmxClass_TableRow, [owner](ODBObject* row, HBITMAP) -> std::unique_ptr<CDialog> {
        return std::make_unique<CTableRowEditor>(nullptr, owner.get(), reinterpret_cast<OmxTableRow*>(row));
    }, ecupage::Ending::Editor);
}

void CEcuViewTableDlg::onDeleteCommand() {
    if (m_readOnly || !m_table) return;
    ecupage::endEdits({&m_rows});
    if (!ecupage::focusedList({&m_rows})) return;
    // Every selected row, own or referenced: the rows hold no inherited state here.
    std::vector<ODBObjectPtr> objects;
    CArray<int> selected;
    m_rows.getSelectedRows(selected);
    std::vector<int> rows(selected.GetData(), selected.GetData() + selected.GetSize());
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (ODBObjectPtr o = m_rows.getRowObject(row)) objects.push_back(o);
    // Works on object handles rather than row numbers, because each pass takes a row out of the
    // list and shifts those after it.
    for (ODBObjectPtr& row : objects) {
        removeFromTable(m_table.get(), row.get());
        // A removed reference deletes no object: the list lets the row go itself.
        m_rows.CEditListControl::onObjectDeleted(row.get());
    }
}

// ---- "<group> Summary"

CEcuViewTGSDlg::CEcuViewTGSDlg(ODBObjectPtr dictionary, const CString& groupName, DbManager* manager, bool readOnly, CWnd*)
    : CEcuViewTaskPage(IDD_ECUVIEW_TABLE, manager, readOnly, u"", kHelp), m_dictionary(dictionary), m_groupName(groupName) {
    linkEcuViewPageResources();
    m_title = m_groupName + u" Summary";
}

CEcuViewTGSDlg::~CEcuViewTGSDlg() {
    // The list keeps a pointer to m_tables, so the view has to go before the tables are cleared.
    destroyView();
    m_tables.clear();
}

OmxDiagLayerPtr CEcuViewTGSDlg::layer() const {
    return OmxDiagLayerPtr(m_dictionary ? m_dictionary->getParent() : nullptr);
}

// Chooses the tables whose semantic equals the group name. The order of m_tables fixes the order
// of the table columns, so setUp calls this before it builds them.
void CEcuViewTGSDlg::collectTables() {
    m_tables.clear();
    OmxDiagDataDictionarySpecPtr dictionary{m_dictionary};
    if (!dictionary) return;
    std::vector<ODBObjectPtr> candidates;
    // With the setting on, only the tables of this dictionary itself are candidates; otherwise
    // those available to its parent layer are.
    if (getHideInheritedTables() != 0) {
        for (uint32_t i = 0; i < dictionary->getTablesCount(); ++i) candidates.emplace_back(dictionary->getTables(i).object());
    } else if (ODBObject* owner = m_dictionary->getParent()) {
        candidates = orvadb::getAvailableElements(owner, "TABLES");
    }
    // This group name is a marker, not a semantic to compare with: it gathers the tables whose
    // semantic is empty.
    const bool unassigned = m_groupName == u"<unassigned>";
    for (ODBObjectPtr& candidate : candidates) {
        OmxTablePtr table{candidate};
        if (!table) continue;
        const MString semantic = table->getSemantic();
        if (unassigned ? semantic.empty() : CString(semantic) == m_groupName) m_tables.push_back(table);
    }
}

void CEcuViewTGSDlg::layoutRules() {
    m_align.AddItem(IDC_EV_TABLE_LIST, 0, AlignKind::LeftAtLeft, 8);
    m_align.AddItem(IDC_EV_TABLE_LIST, 0, AlignKind::TopAtTop, 42);
    m_align.AddItem(IDC_EV_TABLE_LIST, 0, AlignKind::RightAtRight, -8);
    m_align.AddItem(IDC_EV_TABLE_LIST, 0, AlignKind::BottomAtBottom, -8);
}

void CEcuViewTGSDlg::setUp() {
    collectTables();
    initList(m_rows, IDC_EV_TABLE_LIST, u"IDX_ECUVIEW_TGS_CTRL", eOmxClass_TableRow);
    // The columns take pointers into these strings, so all titles are stored before the first
    // pointer is taken, and they live until the columns have been added.
    std::vector<CString> titles;
    for (OmxTablePtr& table : m_tables) titles.emplace_back(table->getShortName());
    std::vector<Column> columns;
    for (size_t t = 0; t < m_tables.size(); ++t) {
        // Table t gets column id 4 + t, so the third table (t = 2) has id 6 and columnTables[6]
        // leads back to it.
        columns.push_back({static_cast<int>(4 + t), titles[t].GetString(), new CStructureRefRefWithoutWrapperCtrl<OmxTableRow>, true});
        m_rows.columnTables[static_cast<int>(4 + t)] = m_tables[t];
    }
    addRowColumns(m_rows, columns);
    m_rows.m_changeDisabled = false;
    m_rows.fillFromParent(&m_tables);
    m_rows.setReadOnly(m_readOnly);
}

// Runs the data dialog for a row, or for a new one when both strings are empty, and then rebuilds
// the list. Notifications are suspended only inside the inner block, so they are back on before
// the refill.
void CEcuViewTGSDlg::runDataDialog(const CString& shortName, const CString& key) {
    OmxDiagLayerPtr owner = layer();
    ODB* db = m_pageManager ? m_pageManager->getDatabase() : nullptr;
    if (!owner || !db) return;
    {
        NotificationSuspension quiet(m_pageManager);
        // The count holds the author's pending edit as a step already: a cancel never undoes it.
        const uint32_t before = db->getUndoCount();
        // Closes the pending edit, so that what the dialog does starts a step of its own.
        db->commit(true);
        CDiagnosticDataDialog dialog(nullptr, owner.get(), shortName, key, m_groupName);
        // At most one step is undone after a cancel. If before is 5 and the count is 7 after the
        // commit, one undo leaves 6; if it is still 5, nothing is undone.
        const INT_PTR result = dialog.DoModal();
        db->commit(true);
        // Cancelled: the dialog's last step goes, the steps it closed before stay.
        if (result == IDCANCEL && db->getUndoCount() > before) db->undo();
    }
    // The list heard nothing while the dialog was open, and even a cancelled dialog may leave
    // steps behind, so the refill does not depend on the result.
    clearPrimaryListRows(m_rows);
    m_rows.fillFromParent(&m_tables);
    Invalidate();
}

void CEcuViewTGSDlg::onEditCommand() {
    if (m_readOnly || !ecupage::focusInsideFrameOf(this)) return;
    // Uses the current row rather than the selection, so several selected rows bring no message
    // here.
    const int row = m_rows.getCurrentRow();
    if (row < 0) return;
    // Columns 2 and 0 are the short name and the physical key from addRowColumns, passed in the
    // order the dialog run expects.
    runDataDialog(m_rows.GetItemText(row, 2), m_rows.GetItemText(row, 0));
}

void CEcuViewTGSDlg::onNewCommand() {
    if (m_readOnly || !m_dictionary || !ecupage::focusInsideFrameOf(this)) return;
    runDataDialog(CString(), CString());
}

void CEcuViewTGSDlg::onDeleteCommand() {
    if (m_readOnly || !m_dictionary) return;
    ecupage::endEdits({&m_rows});
    if (!ecupage::focusedList({&m_rows})) return;
    CArray<int> selected;
    m_rows.getSelectedRows(selected);
    std::vector<int> rows(selected.GetData(), selected.GetData() + selected.GetSize());
    std::sort(rows.begin(), rows.end());
    // Identities are copied out before anything is removed, because the removals below change both
    // the list and the row objects they are read from.
    std::vector<TableRowIdentity> lines;
    for (int row : rows)
        if (ODBObjectPtr o = m_rows.getRowObject(row)) lines.push_back(TableRowIdentity::of(o.get()));
    // A line is matched by key, short name and long name and not by object, so its rows go from
    // every table of the group, including repeated ones within a table.
    for (const TableRowIdentity& line : lines) {
        for (OmxTablePtr& table : m_tables) {
            // References first, then the table's own rows.
            for (uint32_t i = table->getTableRowRefsCount(); i-- > 0;) {
                OmxTableRowRefPtr ref = table->getTableRowRefs(i);
                ODBObjectPtr target = ref ? ref->getTargetTarget() : ODBObjectPtr();
                // A reference that resolves to nothing has no identity to compare and stays in the
                // table.
                if (!target || !(TableRowIdentity::of(target.get()) == line)) continue;
                table->removeTableRowRefs(ref.object());
                m_rows.CEditListControl::onObjectDeleted(target.get());
            }
            // Counts down because a removal shifts only the entries behind it: with three rows,
            // removing index 1 leaves index 0 in place. The test comes before the decrement, so
            // the unsigned index ends the loop at 0 without wrapping inside the body.
            for (uint32_t i = table->getTableRowsCount(); i-- > 0;) {
                OmxTableRowPtr own = table->getTableRows(i);
                if (own && TableRowIdentity::of(own.object()) == line) table->removeTableRows(own.object());
            }
        }
    }
}
