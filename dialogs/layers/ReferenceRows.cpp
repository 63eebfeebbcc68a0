/*
 * Ties a reference in the model to the grid row that shows its target, so that one call removes
 * both: the model goes first, and the row follows only once the model has agreed.
 */
#include "dialogs/layers/ReferenceRows.h"

#include "lists/EditListControl.h"

int rowOfObject(CEditListControl& list, ODBObject* object) {
    for (int row = list.GetItemCount() - 1; row >= 0; --row)
        if (list.getRowObject(row).get() == object) return row;
    return -1;
}

bool removeReferenceWithRow(CEditListControl& list, ODBObject* object, uint32_t count,
                            const std::function<ODBObjectPtr(uint32_t)>& targetAt,
                            const std::function<bool(uint32_t)>& removeAt) {
    if (!object) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (targetAt(i).get() != object) continue;
        // A refusal leaves the row standing.
        if (!removeAt(i)) return false;
        if (const int row = rowOfObject(list, object); row >= 0) list.deleteRow(row, true);
        return true;
    }
    return false;
}
