/*
 * Keeps the panels hosted beside a grid in step with the grid's chosen row, and carries out New
 * and Delete on that grid. A selection runs through onListSelection to showRow, which lets the
 * derived class fill the frames and then remembers the row in m_shownRow. Changes to the database
 * run inside runModelOperation and are committed only when it succeeds. The Follow value of the
 * setup decides how panels react to new and deleted rows.
 */
#include "dialogs/flash/RowPanels.h"

#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "hub/ModelOperation.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "platform/orvadb/odb.h"

void commitOf(DbManager* manager) {
    if (ODB* db = manager ? manager->getDatabase() : nullptr) db->commit(true);
}

// The edit is ended even when the answer is then false, because the focus is asked for afterwards.
bool gridCommandApplies(const CSubDialog& panel, CEditListControl& grid) {
    if (panel.readOnly) return false;
    grid.endEdit(true);
    return listHasFocus(grid);
}

void removeChosenRows(CEditListControl& grid, DbObjectClass rowClass, const std::function<void(ODBObject*)>& remove,
                      DbManager* manager) {
    // One step: a refused removal takes back the rows removed before it.
    if (runModelOperation(manager, [&] {
            // The loop walks row objects collected before the first removal, so rows leaving the
            // grid do not shift the ones still to come.
            for (const ODBObjectPtr& row : selectedRowObjects(grid))
                if (row && row->isA(rowClass)) {
                    remove(row.get());
                    // A removal counts as done only when the row is no longer attached to the
                    // database.
                    requireWritten(manager, !row->isAttached());
                }
        }))
        commitOf(manager);
}

void dropFramePanel(CSubDlgFrame& frame) {
    CSubDialog* panel = frame.subDialog;
    if (!panel) return;
    frame.subDialog = nullptr;
    // The window goes while the panel is still a complete object, since MFC's own destructor would
    // destroy it too late for overrides of the derived class to run.
    if (panel->GetSafeHwnd()) panel->DestroyWindow();
    delete panel;
}

void replaceFramePanel(CSubDlgFrame& frame, CSubDialog* panel, UINT templateId, bool readOnly) {
    dropFramePanel(frame);
    frame.createSubDialog(panel, templateId, readOnly);
}

namespace {
void repaintNow(CWnd& wnd) {
    wnd.Invalidate(TRUE);
    wnd.UpdateWindow();
}
}  // namespace

// An owner of another class is kept as null, which turns New and Delete into no-ops.
CRowPanelsDialog::CRowPanelsDialog(const Setup& setup, ODBObject* owner, bool readOnlyFlag, CEditListControl& grid,
                                   std::initializer_list<CSubDlgFrame*> frames)
    : m_tabPage(setup.tabKey ? getTabPage(setup.tabKey) : 0),
      m_setup(setup),
      m_owner(owner && owner->isA(setup.ownerClass) ? owner : nullptr),
      m_rowGrid(grid),
      m_frames(frames) {
    readOnly = readOnlyFlag;
}

CRowPanelsDialog::~CRowPanelsDialog() {
    if (m_setup.tabKey) setTabPage(m_setup.tabKey, m_tabPage);
}

void CRowPanelsDialog::showTabPage() {
    int index = m_tabCtrl.GetCurSel();
    if (index < 0) {
        m_tabCtrl.SetCurSel(0);
        index = 0;
    }
    m_tabPage = index;
    // With more tabs than frames, the page is still remembered for the profile but the frames stay
    // as they are.
    if (index >= static_cast<int>(m_frames.size())) return;
    for (size_t i = 0; i < m_frames.size(); ++i)
        m_frames[i]->ShowWindow(static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

void CRowPanelsDialog::OnSelchangeTab(NMHDR*, LRESULT* result) {
    showTabPage();
    if (result) *result = 0;
}

void CRowPanelsDialog::dropPanels() {
    m_shownRow = nullptr;
    for (CSubDlgFrame* frame : m_frames) dropFramePanel(*frame);
}

void CRowPanelsDialog::showRow(ODBObject* row) {
    if (!row || !row->isA(m_setup.rowClass)) return;
    // All frames are checked before any is filled, so the panels are never replaced in part.
    for (CSubDlgFrame* frame : m_frames)
        if (!frame->GetSafeHwnd()) return;
    fillPanels(row);
    // Set after fillPanels, because a dropPanels call in there would clear it.
    m_shownRow = row;
    layout.AlignItems(this);
    if (m_setup.follow == Follow::kUserDeletes) repaintNow(*this);
}

void CRowPanelsDialog::showFirstRowOfFocusedGrid() {
    m_rowGrid.endEdit(true);
    if (listHasFocus(m_rowGrid) && m_rowGrid.GetItemCount() > 0) {
        m_rowGrid.setCurrentRow(0);
        onListSelection(m_rowGrid.getRowObject(0).get());
    }
}

void CRowPanelsDialog::onListSelection(ODBObject* object) { showRow(object); }

void CRowPanelsDialog::onNewCommand() {
    if (!gridCommandApplies(*this, m_rowGrid) || !m_owner) return;
    DbManager* manager = getDbManager();
    ODBObjectPtr row;
    if (!runModelOperation(manager, [&] {
            row = appendRow();
            // A null row fails the whole operation, so nothing is committed or shown.
            requireWritten(manager, row != nullptr);
        }))
        return;
    commitOf(manager);
    if (m_setup.follow == Follow::kNewRows) showRow(row.get());
}

void CRowPanelsDialog::onDeleteCommand() {
    if (!gridCommandApplies(*this, m_rowGrid) || !m_owner) return;
    removeChosenRows(m_rowGrid, m_setup.rowClass, [this](ODBObject* row) { removeRow(row); }, getDbManager());
    const bool newRows = m_setup.follow == Follow::kNewRows;
    if (newRows && m_rowGrid.GetItemCount() == 0) dropPanels();
    m_rowGrid.SetFocus();
    if (newRows) repaintNow(*this);
}

void CRowPanelsDialog::onObjectDeleted(ODBObject* object) {
    if (m_setup.follow == Follow::kNewRows) {
        if (object && object == m_shownRow) dropPanels();
        return;
    }
    if (!object || !object->isA(m_setup.rowClass)) return;
    // Deleting the shown row empties the panels in either case. For another row it takes a
    // writable panel and a focused grid: with row A shown, deleting B from the focused grid drops
    // A's panels, while B vanishing with the focus elsewhere leaves them.
    if (object != m_shownRow && (readOnly || !listHasFocus(m_rowGrid))) return;
    dropPanels();
    layout.AlignItems(this);
    repaintNow(*this);
}
