/*
 * Finds the cell editor that has the focus or asks for an object, and maps a row and column to the
 * element the cell edits. CPartCellsGrid calls the cell functions with create false to look up a
 * cell, and with true on input, once columnOfEditor has found the column.
 */
#include "panels/PanelGrids.h"

bool listHasFocus(const CEditListControl& list) {
    CWnd* focus = CWnd::GetFocus();
    return focus && (focus == &list || list.isEditorWindow(focus));
}

// Columns hold their editors as windows, so each is cast to CDbControl before the pointers are
// compared.
int columnOfEditor(const CEditListControl& list, const CDbControl* control) {
    if (!control) return -1;
    for (int i = 0; i < list.getColumnCount(); ++i)
        if (CColumnItemData* column = list.getColumnData(i))
            if (dynamic_cast<CDbControl*>(column->editor) == control) return column->columnId;
    return -1;
}

ODBObjectPtr namedParamCell(ODBObject* row, int column, bool create) {
    auto* named = omxCast<OmxNamedObject>(row);
    // A row of another class is edited as itself in every column.
    if (!named) return ODBObjectPtr(row);
    if (column == 1 || column == 2) return create ? named->getOrCreateLongName() : named->getLongName();
    if (column == 3) return named->getDescription();
    return ODBObjectPtr(row);
}

ODBObjectPtr dtcCell(ODBObject* row, int column, bool create) {
    auto* dtc = omxCast<OmxDtc>(row);
    if (!dtc) return ODBObjectPtr(row);
    if (column == 3 || column == 4) return create ? dtc->getOrCreateText() : dtc->getText();
    return ODBObjectPtr(row);
}
