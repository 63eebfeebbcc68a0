// What the list panels add to their grids: the element each column's editor edits for a row
// (a part of the row element, such as its LONG-NAME), created on the first input when absent.
#pragma once

#include "editors/DbControl.h"
#include "lists/EditListControl.h"

// The keyboard focus is on the list or on one of its in-place editors.
bool listHasFocus(const CEditListControl& list);
// The id of the column whose in-place editor is control; -1 when none.
int columnOfEditor(const CEditListControl& list, const CDbControl* control);

// Cell element of a row by column; create makes an absent part.
using CellPart = ODBObjectPtr (*)(ODBObject* row, int column, bool create);
// Rows of named parameters: 1 and 2 the LONG-NAME, 3 the DESC (never created), others the row.
ODBObjectPtr namedParamCell(ODBObject* row, int column, bool create);
// Rows of DTCs: 3 and 4 the TEXT, others the row.
ODBObjectPtr dtcCell(ODBObject* row, int column, bool create);

template <class Grid, CellPart Part>
class CPartCellsGrid : public Grid, public CVDlgCtrlParent {
public:
    ODBObjectPtr getCellObject(ODBObject* rowObject, int column) override { return Part(rowObject, column, false); }
    // A new short name is a change of the row like any other.
    void onObjectRelabelled(ODBObject* object) override { this->onObjectChanged(object); }
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl* control) override {
        out = ODBObjectPtr();
        const int column = columnOfEditor(*this, control);
        ODBObjectPtr row = this->getRowObject(this->getCurrentRow());
        DbManager* manager = this->getDbManager();
        if (column < 0 || !row || this->isReadOnly() || (manager && (manager->isReadOnly() || manager->isEditBlocked())))
            return out;
        out = Part(row.get(), column, true);
        return out;
    }
};
