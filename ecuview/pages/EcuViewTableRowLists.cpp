// The table-row lists: one table's rows, and the rows of a group of tables side by side.
#include <unordered_set>

#include "ecuview/pages/EcuViewLists.h"
#include "platform/orvadb/omx.h"

IMPLEMENT_DYNAMIC(CEcuViewSimpleTableRowControl, CEditListControl)
IMPLEMENT_DYNAMIC(CEcuViewTableRowControl, CEditListControl)

namespace tablerowlists {
constexpr int kFirstTableColumn = 4;

// A row without a long name yields the empty string, so in an identity it equals a row whose long
// name is present but empty.
MString longNameText(OmxTableRow* row) {
    auto longName = row->getLongName();
    return longName ? longName->getContent() : MString();
}

// Appends the rows of the tables, the first row of an identity only, then sorts by the current column.
void appendDistinctRows(CEditListControl& list, const std::vector<OmxTable*>& tables) {
    // Identities are remembered across all tables of one call, so a row that several tables share
    // appears once, represented by the first table that has it. With keys 1 and 2 in the first
    // table, 2 and 3 in the second, and equal names for key 2, three rows are added and row 2 is
    // the first table's. The set starts empty on each call and knows nothing of rows already in
    // the list.
    std::unordered_set<TableRowIdentity, TableRowIdentityHash> seen;
    for (OmxTable* table : tables)
        for (OmxTableRowPtr& row : tableRowsWithReferences(table))
            if (seen.insert(TableRowIdentity::of(row.object())).second)
                list.setRowForObject(row.object(), kEcuRowOwn, nullptr, true);
    // Sorting once after the last row avoids a sort per insertion; without a window, or with
    // sorting disabled, the rows stay in table order.
    if (!list.isSortDisabled() && list.GetSafeHwnd()) list.sortByColumn(list.getSortColumn(), false);
}

// Column 3 shows the long name's own text object, which is null when the row has none; other
// columns get the row itself and leave it to their editor to pick a part.
ODBObjectPtr fixedColumnCell(OmxTableRow* row, int columnId) {
    if (columnId == 3) return ODBObjectPtr(row->getLongName());
    return ODBObjectPtr(reinterpret_cast<ODBObject*>(row));
}

OmxTable* columnTable(const std::map<int, OmxTablePtr>& tables, int columnId) {
    auto found = tables.find(columnId);
    return found == tables.end() ? nullptr : found->second.get();
}
}  // namespace tablerowlists

using namespace tablerowlists;

// An object that does not convert to a table row, null included, gets the default identity, so all
// such objects compare alike.
TableRowIdentity TableRowIdentity::of(ODBObject* object) {
    TableRowIdentity id;
    if (OmxTableRowPtr row{ODBObjectPtr(object)}) {
        id.key = row->getKey();
        id.shortName = row->getShortName();
        id.longName = longNameText(row.get());
    }
    return id;
}

size_t TableRowIdentityHash::operator()(const TableRowIdentity& id) const {
    const std::hash<MString> h;
    // The multipliers keep equal parts from cancelling under XOR: if key and short name are both
    // "1", h ^ h would be 0 for every such row, while h ^ (h * 31) still depends on the text.
    return h(id.key) ^ (h(id.shortName) * 31) ^ (h(id.longName) * 1009);
}

// Own rows come before referenced ones, and callers rely on that order when the first match wins.
// Null entries and references without a table-row target are skipped, and a row that is both owned
// and referenced appears twice.
std::vector<OmxTableRowPtr> tableRowsWithReferences(OmxTable* table) {
    std::vector<OmxTableRowPtr> rows;
    if (!table) return rows;
    for (uint32_t i = 0; i < table->getTableRowsCount(); ++i)
        if (OmxTableRowPtr row = table->getTableRows(i)) rows.push_back(row);
    for (uint32_t i = 0; i < table->getTableRowRefsCount(); ++i) {
        OmxTableRowRefPtr ref = table->getTableRowRefs(i);
        if (OmxTableRowPtr row{ref ? ref->getTargetTarget() : ODBObjectPtr()}) rows.push_back(row);
    }
    return rows;
}

// ---- one table

CEcuViewSimpleTableRowControl::~CEcuViewSimpleTableRowControl() {
    table = OmxTablePtr();
    columnTables.clear();
}

void CEcuViewSimpleTableRowControl::fillFromParent(OmxTablePtr newTable) {
    table = newTable;
    appendDistinctRows(*this, {table.get()});
}

// Only the first table column is looked up by identity, with a scan over the table's rows at each
// call; a table without a matching row gives a null cell.
ODBObjectPtr CEcuViewSimpleTableRowControl::getCellObject(ODBObject* rowObject, int columnId) {
    OmxTableRowPtr row{ODBObjectPtr(rowObject)};
    if (!row || columnId != kFirstTableColumn) return row ? fixedColumnCell(row.get(), columnId) : ODBObjectPtr(rowObject);
    OmxTable* inColumn = columnTable(columnTables, columnId);
    if (!inColumn) return ODBObjectPtr();
    const TableRowIdentity wanted = TableRowIdentity::of(rowObject);
    for (OmxTableRowPtr& candidate : tableRowsWithReferences(inColumn))
        if (TableRowIdentity::of(candidate.object()) == wanted) return candidate;
    return ODBObjectPtr();
}

// Only rows directly under the shown table are added; a row inserted into another table is ignored
// here, even if this table refers to it.
void CEcuViewSimpleTableRowControl::onObjectInserted(ODBObject* object) {
    if (object && table && object->getClassId() == eOmxClass_TableRow && object->getParent() == table.object()) addInsertedRow(object);
}

void CEcuViewSimpleTableRowControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(table);
}

// ---- a group of tables

CEcuViewTableRowControl::~CEcuViewTableRowControl() { columnTables.clear(); }

// Slot t of the index belongs to entry t of the table vector, so both must keep the same order.
// The stale flag is cleared even without tables, which leaves an empty index.
void CEcuViewTableRowControl::buildIndex() {
    m_index.clear();
    m_indexStale = false;
    if (!tables) return;
    m_index.resize(tables->size());
    for (size_t t = 0; t < tables->size(); ++t)
        for (OmxTableRowPtr& row : tableRowsWithReferences((*tables)[t].get()))
            m_index[t].emplace(TableRowIdentity::of(row.object()), row);
}

// The caller's vector is kept by pointer, not copied, so it must live as long as the list uses it;
// a later reload reads its contents of that moment.
void CEcuViewTableRowControl::fillFromParent(std::vector<OmxTablePtr>* tableList) {
    tables = tableList;
    buildIndex();
    std::vector<OmxTable*> visit;
    if (tables)
        for (OmxTablePtr& t : *tables) visit.push_back(t.get());
    appendDistinctRows(*this, visit);
}

ODBObjectPtr CEcuViewTableRowControl::getCellObject(ODBObject* rowObject, int columnId) {
    OmxTableRowPtr row{ODBObjectPtr(rowObject)};
    if (!row) return ODBObjectPtr(rowObject);
    if (columnId < kFirstTableColumn) return fixedColumnCell(row.get(), columnId);
    OmxTable* inColumn = columnTable(columnTables, columnId);
    if (!inColumn || !tables) return ODBObjectPtr();
    // The rebuild waits until a cell is asked for, so a run of changes costs one rebuild instead
    // of one each.
    if (m_indexStale) buildIndex();
    const TableRowIdentity wanted = TableRowIdentity::of(rowObject);
    // Both sizes bound the loop because the caller's vector can have changed length since the
    // index was built.
    for (size_t t = 0; t < tables->size() && t < m_index.size(); ++t) {
        if ((*tables)[t].get() != inColumn) continue;
        auto found = m_index[t].find(wanted);
        if (found != m_index[t].end()) return found->second;
    }
    return ODBObjectPtr();
}

void CEcuViewTableRowControl::onObjectChanged(ODBObject* object) {
    // A changed KEY, SHORT-NAME or long name moves a row to another identity.
    ODBObject* parent = object ? object->getParent() : nullptr;
    // The parent check catches a change in a direct child of a row, such as its long-name text.
    // The flag is set before the base class runs, so a cell it asks for is already looked up in a
    // fresh index.
    if (object && (object->getClassId() == eOmxClass_TableRow || (parent && parent->getClassId() == eOmxClass_TableRow))) m_indexStale = true;
    CEditListControl::onObjectChanged(object);
}

void CEcuViewTableRowControl::onReload() {
    deleteRowsLastToFirst(*this);
    fillFromParent(tables);
}
