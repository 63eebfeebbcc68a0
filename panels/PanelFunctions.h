// Functions that every panel and page shares: the name in a navigation path, the row moves of an
// ordered list and the short name of a new element.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/types.h"

class CEditListControl;

// The name that a navigation path ("<Class::name>...") gives after marker: it starts skip
// characters after the end of the first marker (without a marker: none, or with fallback after
// the path's first character) and ends before the next ">". Empty when there is none.
CString nameAfterPathMarker(const char16_t* path, const char16_t* marker, int skip, bool fallback);

// One move of the owner's ordered list: the element's position in, its new position out (the
// same at an end, negative when out of range).
using MoveOperation = std::function<int(uint32_t)>;

// Moves the list's selected rows one place (step +1 towards the end, any other step towards the
// start) through the owner's operations, rows taken opposite to the motion so that none moves
// twice; a row the owner does not move stops the rows behind it. The rows stay selected where
// they went and the last moved one becomes current. Nothing happens on a read-only list.
// Answers 0 (the up-down notification's result).
LRESULT moveSelectedRows(CEditListControl& list, int step, const MoveOperation& moveUp, const MoveOperation& moveDown);

// "<new %s>" with the class's name less its "Omx" prefix: the short name of a new element.
CString makeNewElementName(DbObjectClass classId);

// The objects of the list's selected rows (the current row included), highest row first: taken
// before a removal so that the rows deleted on the way name no other object.
std::vector<ODBObjectPtr> selectedRowObjects(CEditListControl& list);

// The class of a new row of the list: the first kind its kind column (a type combo) offers; 0
// when it has no kind column. Every parameter grid's New makes its parameter so.
DbObjectClass newRowKindClass(const CEditListControl& list);

// The service's positive or negative response at index (null when out of range or unresolved).
ODBObjectPtr getServicePosResponseAt(ODBObject* service, uint32_t index);
ODBObjectPtr getServiceNegResponseAt(ODBObject* service, uint32_t index);

// Empties a page's list: ends its editing with commit, then deletes every row with its record.
void clearPrimaryListRows(CEditListControl& list);
