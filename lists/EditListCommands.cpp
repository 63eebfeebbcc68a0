// The list's commands: context menu, New/Delete/Change broadcasts, undo through the document,
// copy and paste through the object clipboard, the row paste of compu scales and scale
// constraints, CSV export and import, comparison and the table-row jumps.
#include <algorithm>
#include <list>

#include "appconfig/settings.h"
#include "hub/DbClipboard.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"
#include "document/KelEdiXDoc.h"
#include "editors/reference/RefEdit.h"
#include "lists/EditListControl.h"
#include "lists/GridInstances.h"
#include "lists/HandleCSV.h"
#include "lists/ReferenceLists.h"
#include "hub/NavigatorTrees.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"

namespace {

constexpr UINT kContextMenuResource = 311;
// GetSubMenu takes positions, not command ids, so a popup added ahead of these in the menu
// resource shifts both numbers.
constexpr int kListSubMenu = 0;
constexpr int kTableRowRefSubMenu = 11;

// CRichEditCtrl does not derive from CEdit in MFC, so a rich edit field needs the second test. A
// null window counts as no edit field.
bool isEditWindow(const CWnd* w) {
    return w && (w->IsKindOf(RUNTIME_CLASS(CEdit)) || isWindowOfClass(w, "CRichEditCtrl"));
}

CChildFrame* activeExpertFrame() {
    CKelEdiXDoc* doc = getActiveDocument();
    return doc ? doc->getExpertViewFrame() : nullptr;
}

// The compu method of a DATA-OBJECT-PROP or DTC-DOP; null for other elements.
OmxCompuMethodPtr compuMethodOf(ODBObject* element) {
    // The typed pointers double as the class test: one built from an element of another class, or
    // from null, converts to false, and the next kind is tried.
    if (OmxDataObjectPropPtr dop(element); dop) return dop->getCompuMethod();
    if (OmxDtcDopPtr dtcDop(element); dtcDop) return dtcDop->getCompuMethod();
    return OmxCompuMethodPtr();
}

// The row element's position among its parent's compu scales or scale constraints; -1 otherwise.
int positionInParent(ODBObject* object) {
    // Rows are matched by object identity. copyRows stores the position found here because the
    // clipboard receives the whole owning element, and pasteRows later picks the scale out of that
    // copy by its index.
    ODBObject* parent = object->getParent();
    if (OmxCompuInternalToPhysPtr i2p(parent); i2p) {
        for (uint32_t i = 0; i < i2p->getCompuScalesCount(); ++i)
            if (i2p->getCompuScales(i).object() == object) return static_cast<int>(i);
    } else if (OmxInternalConstrPtr constr(parent); constr) {
        for (uint32_t i = 0; i < constr->getScaleConstrsCount(); ++i)
            if (constr->getScaleConstrs(i).object() == object) return static_cast<int>(i);
    }
    // copyRows stores this -1 like any other position, and pasteRows skips it.
    return -1;
}

// GetMenuState reports a missing item as -1 in an unsigned type, hence the cast before the
// comparison.
bool hasItem(CMenu* menu, UINT id) { return menu->GetMenuState(id, MF_BYCOMMAND) != static_cast<UINT>(-1); }

// An id that the menu does not contain is simply ignored by EnableMenuItem, so callers can pass
// one set of ids for differently filled popups.
void grey(CMenu* menu, std::initializer_list<UINT> ids) {
    for (UINT id : ids) menu->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
}

void enable(CMenu* menu, UINT id, bool on) {
    menu->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

// ---------------------------------------------------------------- context menu

int CEditListControl::chosenRowCount() {
    // The current row counts only when nothing is selected. With an empty selection and current
    // row 4 the result is 1; with rows 2 and 5 selected it is 2, wherever the current row is.
    if (!m_rowSelection.empty()) return static_cast<int>(m_rowSelection.size());
    return GetSafeHwnd() && GetItemCount() > 0 && m_currentRow >= 0 ? 1 : 0;
}

bool CEditListControl::isExactlyOneRowSelected() { return chosenRowCount() == 1; }

// Runs from the general to the particular: items are inserted, then switched by database state and
// number of chosen rows, and from the read-only test onwards commands are only taken away. That
// order lets a restriction of the list override what was enabled before it, so a new enabling step
// belongs above that point.
void CEditListControl::updateContextMenu(CMenu* menu) {
    if (!menu) return;
    if (!m_csvHidden && hasItem(menu, ID_LIST_PROPERTIES)) {
        // Each insertion lands directly above Properties, so the calls read in display order:
        // Import, Export, separator, Properties.
        menu->InsertMenu(ID_LIST_PROPERTIES, MF_BYCOMMAND | MF_STRING, ID_LIST_IMPORT_CSV, u"Import CSV...");
        menu->InsertMenu(ID_LIST_PROPERTIES, MF_BYCOMMAND | MF_STRING, ID_LIST_EXPORT_CSV, u"Export CSV...");
        menu->InsertMenu(ID_LIST_PROPERTIES, MF_BYCOMMAND | MF_SEPARATOR);
    }
    DbManager* manager = getDbManager();
    // When the database cannot be written, these commands are greyed in one go and the method
    // ends; neither the undo state nor the number of chosen rows matters then.
    if (manager && (manager->isReadOnly() || manager->isEditBlocked())) {
        grey(menu, {ID_LIST_REDO_CMD, ID_LIST_UNDO_CMD, ID_LIST_DELETE, ID_LIST_EDIT_CUT, ID_LIST_NEW, ID_LIST_EDIT_PASTE,
                    ID_LIST_PROPERTIES, ID_LIST_IMPORT_CSV, ID_LIST_EXPORT_CSV});
        return;
    }
    // Without a manager there is no database, and both Undo and Redo end up greyed through the
    // null tests below.
    ODB* db = manager ? manager->getDatabase() : nullptr;
    enable(menu, ID_LIST_REDO_CMD, db && db->canRedo());
    // Changes not yet committed can be undone too, even if the undo stack itself has nothing to
    // offer.
    enable(menu, ID_LIST_UNDO_CMD, db && (db->canUndo() || db->hasPendingChanges()));
    const int chosen = chosenRowCount();
    for (UINT id : {ID_LIST_DELETE, ID_LIST_EDIT_CUT, ID_LIST_EDIT_COPY, ID_LIST_EXPORT_CSV}) enable(menu, id, chosen > 0);
    // Change is put in or taken out at run time. It is placed above Delete, so a popup without
    // Delete gets no Change, and the presence test keeps a popup that already has the item from
    // showing it twice.
    if (m_changeDisabled) {
        if (hasItem(menu, ID_LIST_CHANGE)) menu->DeleteMenu(ID_LIST_CHANGE, MF_BYCOMMAND);
    } else if (!hasItem(menu, ID_LIST_CHANGE) && hasItem(menu, ID_LIST_DELETE)) {
        // The menu's own Cut stays the only one (a second Cut item would only repeat it).
        menu->InsertMenu(ID_LIST_DELETE, MF_BYCOMMAND | MF_STRING, ID_LIST_CHANGE, u"&Change");
    }
    // Change and the comparison work on a single element, so with no row or several rows they are
    // greyed or, for the compare item, removed.
    if (chosen == 1) {
        enable(menu, ID_LIST_CHANGE, true);
        enable(menu, ID_LIST_SELECT_LEFT_SIDE, true);
        if (hasItem(menu, ID_LIST_COMPARE_TO) && m_compareLeftSide) {
            // The stored element's name is appended in quotes to the item's own text. This cannot
            // pile up over several clicks because showContextMenu loads a fresh menu each time.
            // ModifyMenu passes the same id again so that the command still reaches OnCompareTo.
            CString text;
            menu->GetMenuString(ID_LIST_COMPARE_TO, text, MF_BYCOMMAND);
            text += u"\"";
            text += CString(m_compareLeftSide->getShortName());
            text += u"\"";
            menu->ModifyMenu(ID_LIST_COMPARE_TO, MF_BYCOMMAND | MF_STRING, ID_LIST_COMPARE_TO, text);
        }
    } else {
        grey(menu, {ID_LIST_CHANGE, ID_LIST_SELECT_LEFT_SIDE});
        menu->DeleteMenu(ID_LIST_COMPARE_TO, MF_BYCOMMAND);
    }
    // This is the list's own read-only state, separate from the database's, and it applies even
    // where the database may be written.
    if (m_readOnly)
        grey(menu, {ID_LIST_DELETE, ID_LIST_EDIT_CUT, ID_LIST_NEW, ID_LIST_CHANGE, ID_LIST_EDIT_PASTE, ID_LIST_IMPORT_CSV,
                    ID_LIST_EXPORT_CSV});
    if (!m_allowCopy) grey(menu, {ID_LIST_EDIT_COPY});
    if (!m_allowNew) grey(menu, {ID_LIST_NEW});
    // Cutting includes deleting, so a list that forbids deletion loses Cut as well, whatever
    // m_allowCut says.
    if (!m_allowDelete) grey(menu, {ID_LIST_DELETE, ID_LIST_EDIT_CUT});
    if (!m_allowPaste) grey(menu, {ID_LIST_EDIT_PASTE});
    if (!m_allowCut) grey(menu, {ID_LIST_EDIT_CUT});
    // With no stored left side there is nothing to compare to. If the item was already removed
    // above, this second removal finds nothing and does no harm.
    if (!compareLeftSideStored) menu->DeleteMenu(ID_LIST_COMPARE_TO, MF_BYCOMMAND);
}

// GetKeyState returns a negative value while the key is held down, because the high bit carries
// that state.
void CEditListControl::OnRButtonDown(UINT, CPoint point) { showContextMenu(point, GetKeyState(VK_CONTROL) < 0); }

void CEditListControl::showContextMenu(CPoint point, bool ctrl) {
    endEdit(true);
    SetFocus();
    const int row = rowAtPoint(point.y);
    // A right click inside the selection keeps it, so the command applies to the rows chosen
    // before; a click elsewhere replaces it. With rows 2 and 3 selected, a click on 3 keeps both,
    // while a click on 7 clears them and makes 7 current. With Ctrl held nothing changes, and a
    // click below the last row clears the selection but leaves the current row.
    if (!ctrl && !(row >= 0 && m_rowSelection.count(row))) {
        clearCellSelection();
        if (row >= 0) setCurrentRow(row);
        Invalidate();
    }
    CMenu menu;
    if (!menu.LoadMenu(kContextMenuResource)) return;
    const bool tableRowRefs = isRavelleRuleSet() && isWindowOfClass(this, "CTablerowRefControl");
    // The popup belongs to the loaded menu and goes with it, so it is not destroyed separately.
    CMenu* popup = menu.GetSubMenu(tableRowRefs ? kTableRowRefSubMenu : kListSubMenu);
    if (!popup) return;
    // The flag is shared by all lists and may have been set from another one, so it is read anew
    // from the frame before updateContextMenu decides about the compare item.
    if (CChildFrame* frame = activeExpertFrame()) {
        compareLeftSideStored = frame->hasCompareLeftSide();
        m_compareLeftSide = frame->getCompareLeftSide();
    }
    updateContextMenu(popup);
    // A menu does not own its item bitmaps. They have to live until TrackPopupMenu returns, which
    // happens when the menu has closed, and are deleted after that.
    std::vector<CBitmap*> images;
    if (auto& setImages = dbHubServices().setMenuItemBitmaps) setImages(popup, images);
    CPoint screen = point;
    // The mouse point is relative to the list's client area, whereas TrackPopupMenu expects screen
    // coordinates. With this list as the owner, the chosen command arrives through its message
    // map.
    ClientToScreen(&screen);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
    for (CBitmap* image : images) delete image;
    menu.DestroyMenu();
}

// ---------------------------------------------------------------- header

BOOL CEditListControl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const BOOL handled = CListCtrl::OnNotify(wParam, lParam, result);
    auto* header = reinterpret_cast<NMHEADER*>(lParam);
    CHeaderCtrl* headerCtrl = GetHeaderCtrl();
    // Every notification starts with the common NMHDR part, so the sender can be read through this
    // type. The item fields exist only in header notifications and must not be touched before this
    // test has passed.
    if (!header || !headerCtrl || header->hdr.hwndFrom != headerCtrl->GetSafeHwnd()) return handled;
    if (header->hdr.code == HDN_ITEMCLICK || header->hdr.code == HDN_ITEMCLICKA) {
        endEdit(false);
        // Sorting can move the view, so the scroll position is noted first and restored
        // afterwards.
        const int x = GetScrollPos(SB_HORZ), y = GetScrollPos(SB_VERT);
        sortByColumn(header->iItem, true);
        refreshCurrentCell(false, false, false);
        // The vertical scroll position counts rows, but Scroll expects pixels. If the view was at
        // row 40 and sorting took it to row 0, a height of 18 gives (40 - 0) * 18 = 720 pixels. A
        // height outside 1 to 9999 is taken as no usable measurement and replaced by 1.
        const int rowHeight = m_lastRowRect.Height() > 0 && m_lastRowRect.Height() < 10000 ? m_lastRowRect.Height() : 1;
        Scroll(CSize(x - GetScrollPos(SB_HORZ), (y - GetScrollPos(SB_VERT)) * rowHeight));
    } else if (header->hdr.code == HDN_ITEMCHANGED || header->hdr.code == HDN_ITEMCHANGEDA) {
        // Dragging a hidden column open makes it visible again. Widths 0 and 1 do not count, so
        // the zero width that setColumnHidden itself sets leaves the flag alone; the mask has to
        // be checked because the width field is valid only with HDI_WIDTH.
        CColumnItemData* column = getColumnData(header->iItem);
        if (column && column->hidden && header->pitem && (header->pitem->mask & HDI_WIDTH) && header->pitem->cxy > 1)
            column->hidden = false;
        // The Escape path at once (a message posted for it could outlive the list).
        if (m_editing) {
            CColumnItemData* current = getColumnData(m_currentColumn);
            if (current && current->editor) restoreEditorText(current->editor);
        }
        endEdit(false);
    }
    return handled;
}

// ---------------------------------------------------------------- broadcasts and the document

void CEditListControl::OnNew() {
    // No row is added here: the command is broadcast, and a new object of the list's row class
    // gets its row through onObjectInserted.
    endEdit(true);
    clearCellSelection();
    if (DbManager* manager = getDbManager()) manager->notifyNewCommand();
}

// The selection may be cleared only after the deletion, since deleteChosenRows reads it to find
// its rows.
void CEditListControl::OnDelete() {
    if (GetItemCount() > 0) deleteChosenRows();
    clearCellSelection();
}

// ---------------------------------------------------------------- unresolved references

namespace {

// The list element that holds a reference of its own (a TABLE-ROW-REF, a LINK-COMPARAM-REF):
// the item the row stands for; null for an entry of a reference list.
ODBObject* holdingItem(const ODBReferencePtr& holder) {
    // A reference is stored in one of two ways, and the helpers below use this result to tell them
    // apart: non-null means the owner is itself an entry of its parent's collection, null means
    // the reference sits directly in a reference list.
    const orvadb::MemberMeta* m = holder->getMember();
    return m && m->kind != orvadb::MemberKind::RefList ? holder->getOwner() : nullptr;
}

// The number of entries of the collection that holds the reference.
uint32_t entryCount(const ODBReferencePtr& holder) {
    // An item that has no parent belongs to no collection, which counts as zero entries.
    if (ODBObject* item = holdingItem(holder))
        return item->getParent() ? orvadb::getItemCount(item->getParent(), item->getOwnerMember()) : 0;
    return orvadb::getReferenceCount(holder->getOwner(), holder->getMember());
}

bool removeEntry(const ODBReferencePtr& holder) {
    // Here the whole item goes, and its reference with it; in a reference list just the entry is
    // taken out.
    if (ODBObject* item = holdingItem(holder)) return orvadb::removeObject(item);
    return removeFromReferenceList(holder.get());
}

// The entry at index of the collection that holds the reference, as a reference, and the removal
// of that entry.
ODBReferencePtr entryAt(const ODBReferencePtr& holder, uint32_t index) {
    if (ODBObject* item = holdingItem(holder)) {
        ODBObject* added = orvadb::getItem(item->getParent(), item->getOwnerMember(), index);
        // A collection may hold objects of other classes, which lack the reference member. The
        // class test turns such an entry into an empty reference, which the caller then rejects.
        return added && added->getClassMeta()->isA(holder->getMember()->owner) ? orvadb::getReference(added, holder->getMember())
                                                                             : ODBReferencePtr();
    }
    return orvadb::getReferenceAt(holder->getOwner(), holder->getMember(), index);
}

// Once this has returned true, callers may use the manager and its database without testing them
// for null.
bool mayWriteList(const CEditListControl& list, DbManager* manager) {
    return !list.isReadOnly() && manager && manager->getDatabase() && !manager->isReadOnly() && !manager->isEditBlocked();
}

}  // namespace

// Remembers on the row that it stands for a reference without a target. If named is set, the first
// column shows the reference's own text; fillRowFromObject calls this again because refilling a
// row overwrites that text.
void CEditListControl::markUnresolved(int row, const ODBReferencePtr& holder, bool named) {
    CLineItemData* line = getLineData(row);
    if (!line || !holder) return;
    line->unresolved = holder;
    line->unresolvedNamed = named;
    if (named) SetItemText(row, 0, CRefEdit::fieldText(holder.get()));
}

ODBReferencePtr CEditListControl::unresolvedOf(int row) const {
    const CLineItemData* line = getLineData(row);
    return line ? line->unresolved : ODBReferencePtr();
}

// Splits the chosen rows into bare references, which are removed here, and rows with an element,
// which the hosts remove on the broadcast. Both removals run inside one transaction.
void CEditListControl::deleteChosenRows() {
    endEdit(true);
    DbManager* manager = getDbManager();
    if (!manager) return;
    // Rows that stand for an element the host removes; a bare reference has no element to remove.
    std::vector<ODBReferencePtr> references;
    // The rows the hosts act on (getSelectedRows): the selection and the current row.
    std::set<int> rows(m_rowSelection.begin(), m_rowSelection.end());
    if (m_currentRow >= 0) rows.insert(m_currentRow);
    // References are collected before anything is removed, because removals change the rows being
    // walked. A row that has an element besides its unresolved reference is left to the hosts.
    for (int row : rows)
        if (const CLineItemData* line = getLineData(row); line && line->unresolved && !line->object)
            references.push_back(line->unresolved);
    ODB* db = manager->getDatabase();
    // With no bare references among the rows, or without permission to write, the broadcast alone
    // is sent.
    if (references.empty() || !mayWriteList(*this, manager)) {
        manager->notifyDeleteCommand();
        return;
    }
    // Earlier pending changes are committed before the transaction begins, so they do not become
    // part of this deletion.
    if (db->hasPendingChanges()) db->commit(true);
    db->beginTransaction();
    // The hosts are asked to delete only if the removal of the references succeeded. The
    // transaction is ended in either case.
    if (runModelOperation(manager, [&] {
            for (const ODBReferencePtr& reference : references) requireWritten(manager, removeEntry(reference));
        }))
        manager->notifyDeleteCommand();
    db->endTransaction();
    // A bare reference has no object, so onObjectDeleted could not find its row; reloading is what
    // makes these rows disappear.
    onReload();
}

// Gives an unresolved reference a new target while keeping its place in the collection. The host's
// New appends an entry, its target is assigned to the old reference, and the appended entry is
// removed. With 3 entries before, the new one is at index 3, and afterwards there are 3 again.
// Returns false if nothing was taken over.
bool CEditListControl::chooseUnresolvedAgain(int row) {
    // A pointer of its own keeps the reference reachable even if the row's record is replaced
    // while New runs.
    const ODBReferencePtr holder = unresolvedOf(row);
    DbManager* manager = getDbManager();
    if (!holder || !holder->getOwner() || !holder->getMember() || !mayWriteList(*this, manager)) return false;
    endEdit(true);
    setCurrentRow(row);
    SetFocus();
    ODB* db = manager->getDatabase();
    if (db->hasPendingChanges()) db->commit(true);
    const uint32_t before = entryCount(holder);
    bool taken = false;
    db->beginTransaction();
    // The host's New asks for the target as it does for a new entry; what it appends becomes this one.
    manager->notifyNewCommand();
    // A cancelled New leaves the count as it was, and then nothing is touched. The test for
    // exactly one more entry also makes sure that index before is the appended one.
    if (entryCount(holder) == before + 1)
        taken = runModelOperation(manager, [&] {
            ODBReferencePtr added = entryAt(holder, before);
            // An entry that is missing or itself unresolved must not overwrite the old reference,
            // so this is required before the assignment.
            requireWritten(manager, added && added->getState() == ODBReference::Resolved);
            // The data has to be taken over before the added entry is removed, because it is read
            // from that entry.
            holder->assign(added->data());
            ODBObject* item = holdingItem(added);
            requireWritten(manager, item ? orvadb::removeObject(item)
                                         : orvadb::removeReferenceAt(holder->getOwner(), holder->getMember(), before));
        });
    db->endTransaction();
    onReload();
    return taken;
}

void CEditListControl::OnChange() {
    if (GetItemCount() == 0) return;
    endEdit(true);
    if (DbManager* manager = getDbManager()) manager->notifyEditCommand();
}

// The cell edit is ended first, so that the document does not undo underneath an open editor.
void CEditListControl::OnUndo() {
    endEdit(true);
    if (CKelEdiXDoc* doc = getActiveDocument()) doc->OnEditUndo();
}

void CEditListControl::OnRedo() {
    endEdit(true);
    if (CKelEdiXDoc* doc = getActiveDocument()) doc->OnEditRedo();
}

void CEditListControl::OnListProperties() {
    endEdit(true);
    openPropertiesDialog();
}

void CEditListControl::OnEditCut() {
    if (!m_allowCut) return;
    endEdit(true);
    if (CChildFrame* frame = activeExpertFrame()) frame->cutSelection();
}

// Copy and Paste of the main menu: allowed by the list, then by the document and the application.
static bool isClipboardCommandEnabled(bool allowed) {
    CKelEdiXDoc* doc = getActiveDocument();
    // The service is optional: if none is installed, editing counts as enabled.
    auto& editing = dbHubServices().isEditingEnabled;
    return allowed && doc && !doc->isBrowserMode() && (!editing || editing()) && !doc->isImportOrExportRunning();
}

void CEditListControl::OnUpdateEditCopy(CCmdUI* cmdUI) { cmdUI->Enable(isClipboardCommandEnabled(m_allowCopy)); }

void CEditListControl::OnUpdateEditPaste(CCmdUI* cmdUI) { cmdUI->Enable(isClipboardCommandEnabled(m_allowPaste)); }

void CEditListControl::OnUpdateEditCut(CCmdUI* cmdUI) {
    if (!m_allowCut) {
        cmdUI->Enable(FALSE);
        return;
    }
    if (CChildFrame* frame = activeExpertFrame()) frame->enableIfEditable(cmdUI);
}

// ---------------------------------------------------------------- copy and paste

void CEditListControl::OnEditCopy() {
    CWaitCursor wait;
    copyRows();
}

void CEditListControl::cutRows() {
    if (!m_allowCut) return;
    endEdit(true);
    // The result is empty if copying is not allowed or a cell is being edited, so in those cases
    // nothing is deleted either.
    const std::set<int> copied = copyRows();
    // What the clipboard did not take stays where it is.
    if (copied.empty()) return;
    // Deletion works from the selection, so it is narrowed to what was copied: of rows 1, 4 and 6,
    // with 4 not copied, 1 and 6 remain.
    m_rowSelection.clear();
    m_rowSelection.insert(copied.begin(), copied.end());
    // deleteChosenRows adds the current row to the selection. A current row that was not copied
    // would therefore be deleted too, so it is moved to a copied one.
    if (!copied.count(m_currentRow)) m_currentRow = *copied.begin();
    OnDelete();
}

// Copies the chosen rows and returns those that reached the object clipboard; cutRows deletes
// exactly these. Named elements are copied one by one, whereas scales and constraints are copied
// as their owning element plus row positions.
std::set<int> CEditListControl::copyRows() {
    std::set<int> copied;
    if (!m_allowCopy || m_editing) return copied;
    DbManager* manager = getDbManager();
    // The earlier scale rows and the manager's flag are dropped before anything is copied, so a
    // copy that fails leaves no old positions for pasteRows to use.
    listClipboard.reset();
    if (manager) manager->setClipboardFilled(false);
    DbClipboard* clipboard = manager ? manager->getClipboard() : nullptr;
    CArray<int> selected;
    getSelectedRows(selected);
    std::vector<int> rows(selected.GetData(), selected.GetData() + selected.GetSize());
    // getSelectedRows delivers the highest row first; sorting puts the clipboard into the order of
    // the list.
    std::sort(rows.begin(), rows.end());
    const bool append = GetKeyState(VK_SHIFT) < 0;
    bool first = true;
    for (int row : rows) {
        ODBObjectPtr element = getRowObject(row);
        // Text rows and bare references have no element and are passed over.
        if (!element) continue;
        const DbObjectClass cls = element->getClassId();
        // The document copies these rows itself. They are not added to the result, so cutRows does
        // not delete them.
        if (cls == eOmxClass_EcuVariantPattern) {
            static bool copyingPatterns = false;   // the document's copy may ask this list again
            if (CKelEdiXDoc* doc = getActiveDocument(); doc && !copyingPatterns) {
                copyingPatterns = true;
                doc->OnEditCopy();
                copyingPatterns = false;
            }
        } else if (cls == eOmxClass_CompuScale || cls == eOmxClass_ScaleConstr) {
            // A scale means little without its compu method, so the current element that owns it
            // is copied whole. Copying replaces the clipboard's content for each row, so one
            // element remains there: rows 2 and 5 give that element and the positions 2 and 5.
            ODBObjectPtr current(manager && manager->hasCurrentElement() ? manager->getCurrentElement() : nullptr, false);
            OmxCompuMethodPtr method = compuMethodOf(current.get());
            if (!method) return copied;
            listClipboard.compuCategory = method->getCategory();
            listClipboard.constraints = cls == eOmxClass_ScaleConstr;
            listClipboard.rowIndexes.push_back(positionInParent(element.get()));
            if (clipboard && clipboard->copy(current.get(), false)) copied.insert(row);
            // The flag keeps pasteFromClipboard from pasting the whole owning element where a
            // scale list is not the target. The manager cannot be null here: without it there is
            // no current element, hence no method, and the copy has already ended.
            manager->setClipboardFilled(true);
        } else if (element->cast(eOmxClass_NamedObject) && clipboard) {
            // The first element replaces the clipboard's content and later ones are added, so
            // three rows pass false, true, true; with Shift held, the first is added too. As first
            // changes only after a success, a failed first row leaves the replacing to the next
            // one.
            if (clipboard->copy(element.get(), append || !first)) {
                copied.insert(row);
                first = false;
            }
        }
    }
    return copied;
}

void CEditListControl::OnEditPaste() {
    CWaitCursor wait;
    pasteFromClipboard(false);
}

// The focused window decides where the content goes: a text field, the pattern list, a scale or
// constraint list, or otherwise the manager's general paste.
void CEditListControl::pasteFromClipboard(bool fromKey) {
    DbManager* manager = getDbManager();
    if (!manager) return;
    manager->pasteAsReference = 0;
    CWnd* focus = CWnd::GetFocus();
    // Ctrl+V in a text field belongs to that field, so it is passed on before the list's own paste
    // permission is examined.
    if (fromKey && isEditWindow(focus)) {
        focus->SendMessage(WM_PASTE, 0, 0);
        return;
    }
    if (!m_allowPaste || !focus || isWindowOfClass(focus, "CRefEdit") || isWindowOfClass(focus, "CDescriptionEditDlg"))
        return;
    // Only this paste inserts references; a later paste elsewhere copies again.
    const bool asReferences = isWindowOfClass(this, "CTablerowRefControl") || isWindowOfClass(this, "DtcRefControl");
    // The destructor puts the mode back however the method is left, including by an exception. The
    // object exists before the mode is switched on, which leaves no gap.
    struct ReferenceMode {
        DbManager* manager;
        ~ReferenceMode() { manager->pasteAsReference = 0; }
    } resetAfterPaste{manager};
    if (asReferences) manager->pasteAsReference = 1;
    if (isEditWindow(focus)) {
        focus->SendMessage(WM_PASTE, 0, 0);
    } else if (isWindowOfClass(focus, "CECUVariantPatternsControl")) {
        // The document's paste may lead back here; the static flag stops a second round while the
        // first is running.
        static bool pastingPatterns = false;
        if (CKelEdiXDoc* doc = getActiveDocument(); doc && !pastingPatterns) {
            pastingPatterns = true;
            doc->OnEditPaste();
            pastingPatterns = false;
        }
    } else if (auto* list = dynamic_cast<CEditListControl*>(focus);
               list && (dynamic_cast<TextTableList*>(list) || dynamic_cast<ScaleConstraintControl*>(list) ||
                        dynamic_cast<ScaleList*>(list) || dynamic_cast<ScaleRatFuncList*>(list))) {
        // The focused list is passed on, because it need not be the list that received the
        // command.
        pasteRows(list);
    } else if (!manager->isClipboardFilled()) {
        manager->paste();
    }
}

// Takes the scales or constraints at the positions noted by copyRows from the copied element and
// puts them into the current one. Unless the kind of rows fits the focused list, nothing is
// pasted.
void CEditListControl::pasteRows(CEditListControl* focused) {
    DbManager* manager = focused ? focused->getDbManager() : nullptr;
    DbClipboard* clipboard = manager ? manager->getClipboard() : nullptr;
    if (!clipboard || clipboard->getCount() == 0) return;
    ODBObject* source = clipboard->getItem(0);
    if (!source || !manager->hasCurrentElement()) return;
    ODBObjectPtr current(manager->getCurrentElement(), false);
    OmxCompuMethodPtr target = compuMethodOf(current.get());
    const bool scaleList = dynamic_cast<TextTableList*>(focused) || dynamic_cast<ScaleList*>(focused) ||
                           dynamic_cast<ScaleRatFuncList*>(focused);
    // Scales go only into a method of the same category as the one they came from.
    if (target && scaleList && !listClipboard.constraints && target->getCategory() == listClipboard.compuCategory) {
        OmxCompuMethodPtr from = compuMethodOf(source);
        OmxCompuInternalToPhysPtr sourceScales = from ? from->getCompuInternalToPhys() : OmxCompuInternalToPhysPtr();
        if (!sourceScales) return;
        // The container is created only after the source has been found, so a paste without a
        // source does not leave an empty one behind.
        OmxCompuInternalToPhysPtr targetScales = target->getOrCreateCompuInternalToPhys();
        const orvadb::MemberMeta* member = orvadb::classMeta(OmxCompuInternalToPhysPtr::classId)->member("CompuScales");
        for (int index : listClipboard.rowIndexes) {
            // The sign is tested before the cast, since -1 would become a huge unsigned number.
            // With positions 2 and 5 and a source of 4 scales, 2 is copied and 5 is skipped.
            if (index < 0 || static_cast<uint32_t>(index) >= sourceScales->getCompuScalesCount()) continue;
            copyObject(sourceScales->getCompuScales(static_cast<uint32_t>(index)).object(), targetScales.object(), member);
        }
    } else if (dynamic_cast<ScaleConstraintControl*>(focused) && listClipboard.constraints) {
        OmxDataObjectPropPtr dop(current.get());
        // Constraints are read from and written to DATA-OBJECT-PROPs. If either element is of
        // another class, or the source has no constraints, the paste ends before anything is
        // created.
        OmxDataObjectPropPtr sourceDop(source);
        OmxInternalConstrPtr from = sourceDop ? sourceDop->getInternalConstr() : OmxInternalConstrPtr();
        if (!dop || !from) return;
        OmxInternalConstrPtr to = dop->getOrCreateInternalConstr();
        const orvadb::MemberMeta* member = orvadb::classMeta(OmxInternalConstrPtr::classId)->member("ScaleConstrs");
        for (int index : listClipboard.rowIndexes) {
            if (index < 0 || static_cast<uint32_t>(index) >= from->getScaleConstrsCount()) continue;
            copyObject(from->getScaleConstrs(static_cast<uint32_t>(index)).object(), to.object(), member);
        }
    }
}

// ---------------------------------------------------------------- CSV, compare, table rows

void CEditListControl::OnExportCsv() {
    endEdit(true);
    CArray<int> rows;
    getSelectedRows(rows);
    // DTCs and scales have separate exports, so the rows are sorted into two lists. A selection
    // with both kinds runs both exports, and rows of other classes are left out.
    std::list<OmxDtcPtr> dtcs;
    std::list<OmxCompuScalePtr> scales;
    // The file takes the rows in the order the list shows them: the selection comes highest first.
    for (INT_PTR i = rows.GetSize() - 1; i >= 0; --i) {
        ODBObjectPtr element = getRowObject(rows[i]);
        if (OmxDtcPtr dtc(element.get()); dtc)
            dtcs.push_back(dtc);
        else if (OmxCompuScalePtr scale(element.get()); scale)
            scales.push_back(scale);
    }
    DbManager* manager = getDbManager();
    if (!dtcs.empty()) CHandleCSV().ExportDtcsCsv(manager, &dtcs);
    if (!scales.empty()) CHandleCSV().ExportTextTableCsv(manager, &scales);
}

void CEditListControl::OnImportCsv() {
    DbManager* manager = getDbManager();
    // The import target is the manager's current element, not a row of the list; with no current
    // element the last message appears.
    ODBObjectPtr current(manager && manager->hasCurrentElement() ? manager->getCurrentElement() : nullptr, false);
    if (OmxDtcDopPtr dtcDop(current.get()); dtcDop) {
        CHandleCSV().ImportDtcsCsv(manager, dtcDop);
        // Each row came in before its names and codes: the order is made again once they are there.
        if (!m_sortDisabled && GetSafeHwnd()) sortByColumn(m_sortColumn, false);
    } else if (OmxDataObjectPropPtr dop(current.get()); dop) {
        OmxCompuMethodPtr method = dop->getCompuMethod();
        // The text table import is given a method of this one category. A property without any
        // method ends in the same message as one with another category.
        if (method && method->getCategory() == 4)
            CHandleCSV().ImportTextTableCsv(manager, method);
        else
            AfxMessageBox(u"Import of CSV-file failed. No TextTable selected!", MB_OK);
    } else {
        AfxMessageBox(u"Import of CSV-file failed. No correct item (DtcDop, DataObjectProp) selected!", MB_OK);
    }
}

void CEditListControl::OnSelectCompareLeftSide() {
    endEdit(true);
    CChildFrame* frame = activeExpertFrame();
    DbManager* manager = getDbManager();
    if (!frame || !manager) return;
    // The left side is the element the manager currently describes. The flag is then read back
    // from the frame instead of being set to true, since the element may be null.
    frame->setCompareLeftSide(manager->getDescriptionObject().get());
    compareLeftSideStored = frame->hasCompareLeftSide();
}

void CEditListControl::OnCompareTo() {
    endEdit(true);
    CChildFrame* frame = activeExpertFrame();
    if (!frame) return;
    frame->OnSelectObjectToCompareTo();
    compareLeftSideStored = frame->hasCompareLeftSide();
}

void CEditListControl::OnGotoStructure() {
    endEdit(true);
    if (!isExactlyOneRowSelected()) return;
    // The same rule as in chosenRowCount: the selection comes first, and the current row stands in
    // for an empty one.
    const int row = m_rowSelection.empty() ? m_currentRow : *m_rowSelection.begin();
    OmxTableRowPtr tableRow(getRowObject(row).get());
    DbManager* manager = getDbManager();
    if (!tableRow || !manager) return;
    // A table row without a structure target leads nowhere, and the view stays as it is.
    if (ODBObjectPtr structure = tableRow->getStructureRefTarget()) manager->gotoObject(structure.get());
}

void CEditListControl::OnGotoTableRow() {
    endEdit(true);
    if (!isExactlyOneRowSelected()) return;
    const int row = m_rowSelection.empty() ? m_currentRow : *m_rowSelection.begin();
    OmxTableRowPtr tableRow(getRowObject(row).get());
    if (DbManager* manager = getDbManager(); tableRow && manager) manager->gotoObjectInPage(tableRow.object());
}
