// What the configuration record's grid panels share: the last steps of a grid's setup, the New
// and Delete steps of a grid, the tab switch and the dropping of a hosted panel.
#pragma once

#include <functional>
#include <initializer_list>

#include "editors/DialogBases.h"
#include "platform/orvadb/types.h"

class CEditListControl;
class CTabCtrl;
class DbManager;

// Drops the panel a frame hosts (the frame forgets it first, so that it is deleted once).
void dropFramePanel(CSubDlgFrame& frame);
// New and Delete of a grid panel: nothing on a read-only panel; the grid's edit is committed;
// true when the command is the grid's (it has the focus).
bool gridCommandApplies(const CSubDialog& panel, CEditListControl& grid);
// Removes the objects of the chosen rows that are of rowClass, in one undo step.
void removeChosenRows(CEditListControl& grid, DbObjectClass rowClass, const std::function<void(ODBObject*)>& remove,
                      DbManager* manager);
// Closes the database's open step.
void commitOf(DbManager* manager);
// The current tab (the first when none) with its frame shown and the others hidden; neither
// ends an edit nor moves the focus.
int showFrameOfTab(CTabCtrl& tabs, std::initializer_list<CSubDlgFrame*> frames);

// After the columns: the rows of parent, no clipboard commands (a row is a part of its owner),
// the grid read-only with the panel.
template <class Grid, class Parent>
void finishRowGrid(Grid& grid, const Parent& parent, bool readOnly) {
    grid.finishColumnSetup();
    grid.fillFromParent(parent);
    grid.m_allowCopy = grid.m_allowCut = grid.m_allowPaste = false;
    grid.setReadOnly(readOnly);
}
