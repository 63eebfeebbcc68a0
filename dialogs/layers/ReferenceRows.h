// The rows of reference grids, which the pages add and remove themselves: a new or removed
// reference inserts or deletes no element of the row class, so no database event brings them.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/orvadb/odb.h"

class CEditListControl;

// The row of list that shows object; -1 when none.
int rowOfObject(CEditListControl& list, ODBObject* object);
// Removes the first of count references whose target (targetAt) is object, through removeAt, and
// then the row of list that shows object. False when no reference points to object or the
// model refuses the removal.
bool removeReferenceWithRow(CEditListControl& list, ODBObject* object, uint32_t count,
                            const std::function<ODBObjectPtr(uint32_t)>& targetAt,
                            const std::function<bool(uint32_t)>& removeAt);
