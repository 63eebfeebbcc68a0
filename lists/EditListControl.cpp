// Set-up, rows, database notifications and destruction of the editable list.
#include "lists/EditListControl.h"

#include <algorithm>

#include "hub/DbManager.h"
#include "lists/resources/resource.h"
#include "platform/mfc/afxmsg.h"
#include "platform/pavlet/jqvicons.h"

IMPLEMENT_DYNAMIC(CEditListControl, CListCtrl)

namespace {
// A registered message has a number that cannot collide with private messages of the control or
// its base class. ON_REGISTERED_MESSAGE needs it in a variable because it is known only at run
// time.
const UINT g_fitColumnsMessage = RegisterWindowMessage(u"CEditListControl::fitColumns");
}  // namespace

// The ID_LIST commands come here from the context menu, which names the list as its owner. Header
// notifications are not in the map because OnNotify is overridden directly.
BEGIN_MESSAGE_MAP(CEditListControl, CListCtrl)
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_REGISTERED_MESSAGE(g_fitColumnsMessage, OnFitColumns)
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(ID_LIST_NEW, OnNew)
    ON_COMMAND(ID_LIST_DELETE, OnDelete)
    ON_COMMAND(ID_LIST_CHANGE, OnChange)
    ON_COMMAND(ID_LIST_UNDO_CMD, OnUndo)
    ON_COMMAND(ID_LIST_REDO_CMD, OnRedo)
    ON_COMMAND(ID_LIST_PROPERTIES, OnListProperties)
    ON_COMMAND(ID_LIST_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_LIST_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_LIST_EDIT_PASTE, OnEditPaste)
    ON_UPDATE_COMMAND_UI(ID_LIST_EDIT_COPY, OnUpdateEditCopy)
    ON_UPDATE_COMMAND_UI(ID_LIST_EDIT_CUT, OnUpdateEditCut)
    ON_UPDATE_COMMAND_UI(ID_LIST_EDIT_PASTE, OnUpdateEditPaste)
    ON_COMMAND(ID_LIST_COMPARE_TO, OnCompareTo)
    ON_COMMAND(ID_LIST_SELECT_LEFT_SIDE, OnSelectCompareLeftSide)
    ON_COMMAND(ID_LIST_GOTO_STRUCTURE, OnGotoStructure)
    ON_COMMAND(ID_LIST_GOTO_TABLEROW, OnGotoTableRow)
    ON_COMMAND(ID_LIST_EXPORT_CSV, OnExportCsv)
    ON_COMMAND(ID_LIST_IMPORT_CSV, OnImportCsv)
END_MESSAGE_MAP()

ListRowClipboard CEditListControl::listClipboard;
// One value serves all lists, since the element to compare with is kept by the frame rather than
// by a single list.
bool CEditListControl::compareLeftSideStored = false;

// The column owns its editor and browse button. Their windows are destroyed before the objects,
// while the overrides of the derived classes still work; the handle is tested because a window may
// already be gone along with its parent.
CColumnItemData::~CColumnItemData() {
    if (editor) {
        if (editor->GetSafeHwnd()) editor->DestroyWindow();
        delete editor;
    }
    if (browseButton) {
        if (browseButton->GetSafeHwnd()) browseButton->DestroyWindow();
        delete browseButton;
    }
}

CEditListControl::CEditListControl() { linkListResources(); }

CEditListControl::~CEditListControl() {
    // Set first, so that requestColumnFit posts no further message to a list that is going away.
    m_destroying = true;
    destroyList();
}

void CEditListControl::OnDestroy() {
    // The clean-up comes before the base class's handler because the row records can be reached
    // only through a live list window.
    destroyList();
    CListCtrl::OnDestroy();
}

// Window destruction and the destructor both come here; the second call finds nothing left.
void CEditListControl::destroyList() {
    if (m_destroyed) return;
    m_destroyed = true;
    if (GetSafeHwnd()) KillTimer(kFocusTimerId);
    m_timerId = 0;
    // The layout is read from the columns, so it has to be saved before they are deleted below.
    saveLayout();
    const int rows = GetSafeHwnd() ? GetItemCount() : 0;
    for (int row = 0; row < rows; ++row) {
        // The list owns its row records and keeps them as item data. Clearing the data at once
        // makes getLineData return null instead of a freed record, should anything ask during the
        // rest of the destruction.
        delete reinterpret_cast<CLineItemData*>(GetItemData(row));
        SetItemData(row, 0);
    }
    // Deleting a column takes its editor and button along through the destructor, so the editor
    // windows are merely forgotten afterwards.
    for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) delete m_columns[i];
    m_columns.RemoveAll();
    m_editorWindows.clear();
    if (GetSafeHwnd()) DeleteAllItems();
    delete m_listFont;
    m_listFont = nullptr;
    delete m_sortAscendingImage;
    m_sortAscendingImage = nullptr;
    delete m_sortDescendingImage;
    m_sortDescendingImage = nullptr;
    // Both flags live in the manager and outlast the list, so they are set to true whatever state
    // editing left them in.
    if (DbManager* manager = getDbManager()) {
        manager->setNewDeleteEnabled(true);
        manager->setListEditFlag(true);
    }
    destroyView();
    // Cleared near the end because the steps above still ask for the manager.
    m_manager = nullptr;
}

// Has to run before database notifications matter: onObjectInserted and onObjectChanged compare
// objects with the row class stored here. A null list name becomes an empty one.
void CEditListControl::init(DbManager* manager, const char16_t* listName, DbObjectClass rowClassId,
                            CellCallback insertCallback, CellCallback deleteCallback) {
    m_listName = listName ? listName : u"";
    m_rowClassId = rowClassId;
    m_insertCallback = insertCallback;
    m_deleteCallback = deleteCallback;
    setDbManager(manager);
}

// The width a column needs to show its title whole, with the header's padding either side.
int CEditListControl::titleWidth(const CColumnItemData& column) const {
    // A title 60 pixels wide gives 72, and a column without a title asks for no width. The
    // measurement depends on the list's font, which is why addColumn loads it first.
    return column.title.IsEmpty() ? 0 : GetStringWidth(column.title) + 12;
}

// Creates the column's record, which m_columns owns until destroyList, together with its editor
// and the column of the control. Columns are added first, then finishColumnSetup is called, and
// only then are rows accepted.
void CEditListControl::addColumn(const ColumnDescriptor& d) {
    if (!m_listFont) loadFont();
    auto* column = new CColumnItemData;
    column->columnId = d.columnId;
    column->readOnly = d.readOnly;
    column->type = d.type;
    column->caption = d.caption ? d.caption : u"";
    column->title = d.title ? d.title : u"";
    column->cellCallback = d.cellCallback;
    column->editTextCallback = d.editTextCallback;
    column->textColour = d.textColour;
    column->backColour = d.backColour;
    column->canHide = d.canHide;
    column->hidden = d.hidden;
    column->movable = d.movable;
    column->showStateIcon = d.showStateIcon;
    column->hasBrowseButton = d.hasBrowseButton;
    column->browseCallback = d.browseCallback;
    // A visible column gets the larger of the record's initial width and its title's width. A
    // hidden one starts at 0, which setColumnHidden later recognises as unusable.
    column->width = d.hidden ? 0 : std::max(column->width, titleWidth(*column));
    const int at = static_cast<int>(m_columns.Add(column));
    createColumnEditor(column, d.editor);
    InsertColumn(at, column->title, LVCFMT_LEFT, column->width);
    // The order starts out as the identity, so column 2 is at position 2, until a saved layout
    // changes it.
    m_columnOrder.Add(at);
    column->index = at;
    // getColumnData refuses columns beyond this count, so it has to grow with each column added.
    if (CHeaderCtrl* header = GetHeaderCtrl()) m_headerCount = header->GetItemCount();
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES);
}

// Loads the sort images and the saved layout, and opens the list for rows. A repeated call just
// restarts the focus timer, so images are not loaded twice and the user's layout is not
// overwritten.
void CEditListControl::finishColumnSetup() {
    if (m_columnsFinished) {
        SetTimer(kFocusTimerId, 250);
        m_timerId = kFocusTimerId;
        return;
    }
    m_sortColumn = 0;
    m_sortDescendingImage = new CBitmap;
    m_sortDescendingImage->LoadMappedBitmap(IDB_LIST_SORT_DESCENDING);
    m_sortAscendingImage = new CBitmap;
    m_sortAscendingImage->LoadMappedBitmap(IDB_LIST_SORT_ASCENDING);
    if (!m_listFont) loadFont();
    bool saveNow = false;
    if (!m_layoutLoaded) {
        m_layoutLoaded = true;
        loadColumnLayout(m_columnRegistry);
        applyColumnOrder(m_columnOrder);
        for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
            CColumnItemData* column = m_columns[i];
            // The saved layout may have fewer entries than there are columns. With 5 saved and 7
            // present, columns 5 and 6 keep their set-up values, and the full layout is saved
            // after the loop.
            if (i >= m_columnRegistry.GetSize()) {
                saveNow = true;
                continue;
            }
            const ColumnRegistryData& saved = m_columnRegistry[i];
            column->backColour = saved.backColour;
            column->textColour = saved.textColour;
            column->hidden = saved.hidden;
            // A saved width stays unless it cuts the title.
            column->width = column->hidden ? saved.width : std::max(saved.width, titleWidth(*column));
            column->ascending = saved.ascending;
            SetColumnWidth(static_cast<int>(i), column->hidden ? 0 : column->width);
        }
    }
    if (saveNow) saveLayout();
    Invalidate();
    SetTimer(kFocusTimerId, 250);
    m_timerId = kFocusTimerId;
    // Until this is set, setRowForObject and addTextRow return -1 and add nothing.
    m_columnsFinished = true;
    requestColumnFit();
}

CColumnItemData* CEditListControl::getColumnData(int column) const {
    // The column must exist both in the header and among the records; anything else, including -1,
    // gives null.
    if (column < 0 || column >= m_headerCount || column >= m_columns.GetSize()) return nullptr;
    return m_columns[column];
}

CLineItemData* CEditListControl::getLineData(int row) const {
    // Null stands for a missing window, a row out of range or a record already removed, so callers
    // can pass an unchecked row and test the result.
    if (row < 0 || !GetSafeHwnd() || row >= GetItemCount()) return nullptr;
    return reinterpret_cast<CLineItemData*>(GetItemData(row));
}

// From here on the list owns the record; deleteRow, deleteAllRows and destroyList free it.
int CEditListControl::appendItem(CLineItemData* line) {
    const int row = InsertItem(GetItemCount(), u"");
    SetItemData(row, reinterpret_cast<DWORD_PTR>(line));
    requestColumnFit();
    return row;
}

// Adds a row for an object and returns where it ended up after sorting, or -1 before the column
// set-up is finished. With noSort the row stays at the end.
int CEditListControl::setRowForObject(ODBObject* object, int state, CStringArray*, bool noSort) {
    if (!m_columnsFinished) return -1;
    CLineItemData* line = createLineItemData();
    line->object = object;
    line->state = state;
    int row = appendItem(line);
    fillRowFromObject(object, row);
    // Only rows in state 1 can be edited; a row added with state 3, for example, is locked.
    line->locked = state != 1;
    onRowAdded(row);
    if (!noSort && !m_sortDisabled) {
        // The sort may move the row; follow its record.
        sortByColumn(m_sortColumn, false);
        // The record's address identifies the row, since two rows may show the same texts or even
        // the same object.
        for (int r = 0; r < GetItemCount(); ++r)
            if (getLineData(r) == line) row = r;
    }
    if (!object || object->getClassId() != eOmxClass_V) selectFirstEditableCell();
    return row;
}

int CEditListControl::addTextRow(void* userData, int state, const CStringArray& texts, bool noSort) {
    if (!m_columnsFinished) return -1;
    CLineItemData* line = createLineItemData();
    line->userData = userData;
    line->state = state;
    int row = appendItem(line);
    for (INT_PTR position = 0; position < m_columns.GetSize(); ++position) {
        // The reference lists pass fewer texts than there are columns: the rest stay empty.
        const int32_t source = position < m_columnOrder.GetSize() ? m_columnOrder[position] : -1;
        // The texts come in the original column order and are placed by display position. With the
        // order 2, 0, 1, position 0 shows texts[2]; if just two texts were passed, index 2 is out
        // of range and that cell stays empty.
        if (source >= 0 && source < texts.GetSize())
            SetItemText(row, static_cast<int>(position), texts[source]);
        // With false, the callback contributes its locks while the text set above stays.
        if (m_columns[position]->cellCallback) applyCellCallback(row, static_cast<int>(position), false);
    }
    line->locked = state != 1;
    onRowAdded(row);
    if (!noSort && !m_sortDisabled) {
        sortByColumn(m_sortColumn, false);
        for (int r = 0; r < GetItemCount(); ++r)
            if (getLineData(r) == line) row = r;
    }
    selectFirstEditableCell();
    return row;
}

// Runs a column's cell callback for one cell and takes its locks (and, after a commit, its
// text and unlocks).
void CEditListControl::applyCellCallback(int row, int position, bool useText) {
    CColumnItemData* column = m_columns[position];
    CCallBackInfos* infos = makeCallBackInfos(row, position);
    if (!infos) return;
    const CString text = column->cellCallback(infos);
    // The record is looked up after the callback, which has access to the list; if the row no
    // longer exists, no locks are written.
    CLineItemData* line = getLineData(row);
    if (line) {
        // Locks are kept by column id, not by position, so they stay with a column that is moved.
        // Unlocking happens after locking, so an id named in both sets ends up unlocked.
        for (INT_PTR i = 0; i < infos->lockColumns.GetSize(); ++i) line->lockedColumns.insert(infos->lockColumns[i]);
        if (useText)
            for (INT_PTR i = 0; i < infos->unlockColumns.GetSize(); ++i) line->lockedColumns.erase(infos->unlockColumns[i]);
    }
    if (useText) SetItemText(row, position, text);
    delete infos;
}

// The caller owns the result and has to delete it. Null means that the row or the column does not
// exist.
CCallBackInfos* CEditListControl::makeCallBackInfos(int row, int position) {
    CColumnItemData* column = position >= 0 && position < m_columns.GetSize() ? m_columns[position] : nullptr;
    if (!column || row < 0 || row >= GetItemCount()) return nullptr;
    auto* infos = new CCallBackInfos;
    infos->line = getLineData(row);
    infos->row = row;
    infos->columnIndex = position;
    infos->columnId = column->columnId;
    infos->columnType = column->type;
    infos->editor = column->editor;
    infos->text = editorValueText(column, row);
    infos->list = this;
    infos->manager = getDbManager();
    return infos;
}

// Writes the object's values into a row. A negative row means that the row is searched by the
// object, and if none holds it, nothing happens.
void CEditListControl::fillRowFromObject(ODBObject* object, int row) {
    if (row < 0) {
        for (int r = 0; r < GetItemCount() && row < 0; ++r) {
            CLineItemData* line = getLineData(r);
            if (line && line->object.get() == object) row = r;
        }
        if (row < 0) return;
    }
    for (INT_PTR position = 0; position < m_columns.GetSize(); ++position) {
        CColumnItemData* column = m_columns[position];
        CString text;
        // Where the column has no bound value to format, the cell keeps the text it has.
        if (formatBoundValue(column, object, text)) SetItemText(row, static_cast<int>(position), text);
        if (column->cellCallback) applyCellCallback(row, static_cast<int>(position), false);
    }
    if (const CLineItemData* line = getLineData(row); line && line->unresolved) {
        // The copy matters: markUnresolved assigns to the same member, and passing that member
        // itself would make source and target one object.
        const ODBReferencePtr holder = line->unresolved;
        markUnresolved(row, holder, line->unresolvedNamed);
    }
}

void CEditListControl::deleteRow(int row, bool notify) {
    if (row < 0 || row >= GetItemCount()) return;
    // The record is freed and its pointer cleared before the item goes, so a notification sent
    // during the deletion finds null rather than freed memory.
    delete getLineData(row);
    SetItemData(row, 0);
    DeleteItem(row);
    // The following row has moved up to this same index, so the search for a new current row
    // starts there.
    selectRowAfterDelete(row);
    if (notify && m_notifySelection)
        if (DbManager* manager = getDbManager()) manager->notifyListSelection(getCurrentObject().get());
    refreshCurrentCell(false, true, true);
}

// The row that followed the deleted one becomes current when it can be edited in the current
// column; else the one above.
void CEditListControl::selectRowAfterDelete(int row) {
    // After row 2 of five is deleted, the old row 3 is now row 2 and is tried first. If it and all
    // below it are locked, row 1 becomes current; after row 0 the result is -1, meaning no current
    // row.
    const CColumnItemData* column = getColumnData(m_currentColumn);
    for (int r = row; r < GetItemCount(); ++r) {
        CLineItemData* line = getLineData(r);
        if (line && !line->locked && !(column && isCellLocked(column->columnId, line))) {
            m_currentRow = r;
            return;
        }
    }
    m_currentRow = row - 1;
    if (m_currentRow >= GetItemCount()) m_currentRow = GetItemCount() - 1;
}

// The records have to be freed one by one first, because DeleteAllItems removes the items without
// knowing what their data points to.
void CEditListControl::deleteAllRows() {
    for (int row = GetItemCount() - 1; row >= 0; --row) {
        delete getLineData(row);
        SetItemData(row, 0);
    }
    DeleteAllItems();
    // Row numbers kept from before would point to nothing in the emptied list, or to unrelated
    // rows once it is filled again.
    m_currentRow = -1;
    m_rowSelection.clear();
    requestColumnFit();
}

ODBObjectPtr CEditListControl::getRowObject(int row) const {
    CLineItemData* line = getLineData(row);
    return line ? line->object : ODBObjectPtr();
}

bool CEditListControl::setCurrentRow(int row) {
    if (row < 0 || row >= GetItemCount()) return false;
    // An open edit belongs to the old current cell, so it must end before the current row changes.
    endEdit(true);
    m_currentRow = row;
    EnsureVisible(row, FALSE);
    Invalidate();
    return true;
}

bool CEditListControl::selectCellOf(ODBObject* object, int column) {
    for (int row = 0; row < GetItemCount(); ++row) {
        CLineItemData* line = getLineData(row);
        if (!line || line->object.get() != object) continue;
        m_currentRow = row;
        // An unknown column does not prevent the selection: the row becomes current and the column
        // stays as it was.
        if (const CColumnItemData* data = getColumnData(column)) {
            m_currentColumn = column;
            m_editKind = data->type;
        }
        EnsureVisible(row, FALSE);
        Invalidate();
        return true;
    }
    return false;
}

// This is more than a query: the current row is added to the selection and stays in it after the
// call.
void CEditListControl::getSelectedRows(CArray<int>& rows) {
    if (m_currentRow >= 0) m_rowSelection.insert(m_currentRow);
    std::vector<int> sorted(m_rowSelection.begin(), m_rowSelection.end());
    // Highest first lets a caller delete the rows in turn: with 2 and 5, removing 5 does not shift
    // 2.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    rows.RemoveAll();
    for (int r : sorted) rows.Add(r);
}

int CEditListControl::hasSelection() const {
    if (!m_rowSelection.empty()) return static_cast<int>(m_rowSelection.size());
    return GetItemCount() > 0 && m_currentRow >= 0 ? 1 : 0;
}

void CEditListControl::clearCellSelection() {
    // Repainting is needed only if something was highlighted. The current row is not affected.
    if (!m_rowSelection.empty()) Invalidate();
    m_rowSelection.clear();
    m_rangeAnchor = -1;
    m_rangeEnd = -1;
}

int CEditListControl::findRowByName(const char16_t* name) const {
    if (!name) return -1;
    for (int r = 0; r < GetItemCount(); ++r) {
        CLineItemData* line = getLineData(r);
        // With equal names, the first row from the top is the result; rows without an object are
        // passed over.
        if (line && line->object && line->object->getShortName() == name) return r;
    }
    return -1;
}

// The rows exchange their records and are then refilled, since the cell texts belong to the
// position and do not move along. The selection and the current row keep their numbers.
bool CEditListControl::swapRows(int a, int b) {
    const int n = GetItemCount();
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    CLineItemData* la = getLineData(a);
    CLineItemData* lb = getLineData(b);
    SetItemData(a, reinterpret_cast<DWORD_PTR>(lb));
    SetItemData(b, reinterpret_cast<DWORD_PTR>(la));
    if (lb) fillRowFromObject(lb->object.get(), a);
    if (la) fillRowFromObject(la->object.get(), b);
    Invalidate();
    return true;
}

void CEditListControl::requestColumnFit() {
    // Posted once for all the changes of one pass of the events.
    if (!GetSafeHwnd() || m_destroying || m_fitPosted) return;
    // If posting fails, the flag stays false, so the next change tries again.
    m_fitPosted = PostMessage(g_fitColumnsMessage) != FALSE;
}

LRESULT CEditListControl::OnFitColumns(WPARAM, LPARAM) {
    // Cleared before the fitting, so that a change made while it runs can request another pass.
    m_fitPosted = false;
    fitColumns();
    return 0;
}

void CEditListControl::setColumnHidden(int column, bool hidden) {
    CColumnItemData* data = getColumnData(column);
    if (!data) return;
    // The flag is set before the width because changing the width sends a header notification, and
    // OnNotify looks at this flag.
    data->hidden = hidden;
    // A column that was set up hidden has width 0 and would stay practically invisible when shown;
    // below 15 it gets 50.
    if (!hidden && data->width < 15) data->width = 50;
    data->fitted = -1;
    SetColumnWidth(column, hidden ? 0 : data->width);
    Invalidate();
    requestColumnFit();
}

bool CEditListControl::isCellLocked(int columnId, const CLineItemData* line) const {
    return line && line->lockedColumns.count(columnId) != 0;
}

// ---- virtual operations

HICON CEditListControl::getStateIcon(const CLineItemData* line) {
    // A missing record takes the same path as an unknown state and gets the default icon.
    switch (line ? line->state : -1) {
    case 1: return LoadJqvIcon(201);
    case 2: return LoadJqvIcon(204);
    case 3:
    case 4: return LoadJqvIcon(206);
    case 5: return LoadJqvIcon(202);
    case 6: return LoadJqvIcon(203);
    default: return LoadJqvIcon(102);
    }
}

// Rows get their records through this virtual function, so a derived list can supply a record type
// of its own. It must be created with new, because the list frees it with delete.
CLineItemData* CEditListControl::createLineItemData() { return new CLineItemData; }

void* CEditListControl::getRowUserData(int row) const {
    CLineItemData* line = getLineData(row);
    return line ? line->userData : nullptr;
}

ODBObjectPtr CEditListControl::getCurrentObject() const { return getRowObject(m_currentRow); }

ODBObjectPtr CEditListControl::getCellObject(ODBObject*, int) { return ODBObjectPtr(); }

void* CEditListControl::getCellUserData(int row, int column) const {
    // This version returns the row's data for any valid column number.
    if (row < 0 || column < 0) return nullptr;
    return getRowUserData(row);
}

// ---- database notifications

// The changed object, its parent or its grandparent: the first of them of the row class (of any
// kind of it: a parameter's kind is its class) whose row the list holds is refilled.
void CEditListControl::onObjectChanged(ODBObject* object) {
    ODBObject* level = object;
    for (int depth = 0; level && depth < 3; ++depth, level = level->getParent()) {
        // Objects of a derived class are accepted here too, unlike in onObjectInserted. If no row
        // holds such an object, the search goes on with its parent.
        if (level->getClassId() != m_rowClassId && !level->isA(m_rowClassId)) continue;
        for (int r = 0; r < GetItemCount(); ++r)
            if (CLineItemData* line = getLineData(r); line && line->object.get() == level) {
                fillRowFromObject(level, r);
                return;
            }
        // A row object of the exact class ends the search, found or not.
        if (level->getClassId() == m_rowClassId) return;
    }
}

void CEditListControl::onObjectInserted(ODBObject* object) {
    // The class has to match exactly: for an object of a derived class, a list must add the row by
    // other means, such as addInsertedRow.
    if (!object || object->getClassId() != m_rowClassId) return;
    addInsertedRow(object);
}

void CEditListControl::addInsertedRow(ODBObject* object) {
    endEdit(false);
    // State 1 makes the new row editable, and without sorting it stays at the end of the list.
    const int row = setRowForObject(object, 1, nullptr, true);
    if (row < 0) return;
    // Set after setRowForObject, which has already selected a cell and may have changed the
    // current row.
    m_currentRow = row;
    if (m_notifySelection)
        if (DbManager* manager = getDbManager()) manager->notifyListSelection(object);
    Invalidate();
    EnsureVisible(row, FALSE);
}

// Every row that holds the object goes, whatever the list's row class: the marker classes of
// some lists name no class of their rows.
void CEditListControl::onObjectDeleted(ODBObject* object) {
    if (!object) return;
    // The first pass only looks, so that deleting an object this list does not show disturbs
    // neither its selection nor an open edit.
    bool found = false;
    for (int r = 0; r < GetItemCount() && !found; ++r) {
        CLineItemData* line = getLineData(r);
        found = line && line->object.get() == object;
    }
    if (!found) return;
    // The selection consists of row numbers, which the deletions below would shift onto other
    // rows.
    clearCellSelection();
    endEdit(false);
    for (int r = 0; r < GetItemCount();) {
        CLineItemData* line = getLineData(r);
        if (line && line->object.get() == object)
            deleteRow(r, true);   // the row that moves up is looked at next
        else
            ++r;
    }
}
