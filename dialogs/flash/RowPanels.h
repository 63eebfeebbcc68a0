// What the configuration record's grid panels share: the last steps of a grid's setup, the New
// and Delete steps of a grid, the dropping of a hosted panel, and the base of the grids whose
// chosen row other panels show.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "editors/DialogBases.h"
#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/types.h"

class CEditListControl;
class DbManager;

// Drops the panel a frame hosts (the frame forgets it first, so that it is deleted once).
void dropFramePanel(CSubDlgFrame& frame);
// The frame's panel replaced by panel (created from templateId).
void replaceFramePanel(CSubDlgFrame& frame, CSubDialog* panel, UINT templateId, bool readOnly);
// New and Delete of a grid panel: nothing on a read-only panel; the grid's edit is committed;
// true when the command is the grid's (it has the focus).
bool gridCommandApplies(const CSubDialog& panel, CEditListControl& grid);
// Removes the objects of the chosen rows that are of rowClass, in one undo step.
void removeChosenRows(CEditListControl& grid, DbObjectClass rowClass, const std::function<void(ODBObject*)>& remove,
                      DbManager* manager);
// Closes the database's open step.
void commitOf(DbManager* manager);

// After the columns: the rows of parent, no clipboard commands (a row is a part of its owner),
// the grid read-only with the panel.
template <class Grid, class Parent>
void finishRowGrid(Grid& grid, const Parent& parent, bool readOnly) {
    grid.finishColumnSetup();
    grid.fillFromParent(parent);
    grid.m_allowCopy = grid.m_allowCut = grid.m_allowPaste = false;
    grid.setReadOnly(readOnly);
}

// A grid panel whose frames show the grid's chosen row, on tabs where there are several. The
// panels go with their row, so that none is left editing an element no longer in the database;
// the tab shown last is kept in the profile.
class CRowPanelsDialog : public CSubDialog {
public:
    // What the panels follow besides the selection (the option items and their item values
    // the first, the data records and connectors the second).
    enum class Follow {
        kUserDeletes,  // any row the user deletes in the grid drops the panels; shown at once
        kNewRows,      // New shows its row; deleting the last row drops the panels
    };
    struct Setup {
        DbObjectClass ownerClass, rowClass;
        const char16_t* tabKey;  // the profile key of the tab shown; null where there are no tabs
        Follow follow;
    };

    void enableControls(int) override {}
    void onListSelection(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onObjectDeleted(ODBObject* object) override;
    // The current tab (the first when none) with its frame shown and the others hidden; neither
    // ends an edit nor moves the focus.
    void showTabPage();

    CTabCtrl m_tabCtrl;
    int m_tabPage = 0;

protected:
    // owner is kept only where it is of the setup's owner class; frames in the order of the tabs
    // (members of the derived panel: only their addresses are taken here).
    CRowPanelsDialog(const Setup& setup, ODBObject* owner, bool readOnly, CEditListControl& grid,
                     std::initializer_list<CSubDlgFrame*> frames);
    ~CRowPanelsDialog() override;
    // The frames' panels replaced by those of row.
    virtual void fillPanels(ODBObject* row) = 0;
    // New and Delete on the owner (there is one).
    virtual ODBObjectPtr appendRow() = 0;
    virtual void removeRow(ODBObject* row) = 0;
    // Empties the frames; a derived destructor calls it, as the frames die before this base.
    virtual void dropPanels();
    // Nothing for a row not of the grid or before the frames have their windows.
    void showRow(ODBObject* row);
    // A grid that has the focus when it opens shows its first row.
    void showFirstRowOfFocusedGrid();
    afx_msg void OnSelchangeTab(NMHDR* header, LRESULT* result);

    const Setup m_setup;
    ODBObject* m_owner;
    CEditListControl& m_rowGrid;
    std::vector<CSubDlgFrame*> m_frames;
    ODBObject* m_shownRow = nullptr;  // compared only: the row the panels show
};
