// The undo history of a database as a whole.
#pragma once

#include <cstdint>

class ODB;

namespace orvadb {

// Forgets every undo and redo step, pending changes included (they stay in the model): for
// content that is where a database starts, not an edit to take back.
void clearUndoHistory(ODB* db);
// Takes back every change since the last commit (inside a transaction: since it began), newest
// first, raising the events an undo raises, and leaves neither an undo nor a redo step: for an
// operation that failed half way.
void discardPendingChanges(ODB* db);

// Takes back every step after the first `steps` of the undo history, the open one included, and
// forgets them: they are left neither to undo nor to redo (an edit cancelled, not undone). Their
// changes raise events as an undo's do. The result is the number of steps taken back.
uint32_t discardStepsAfter(ODB* db, uint32_t steps);

}  // namespace orvadb
