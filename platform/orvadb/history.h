// The undo history of a database as a whole.
#pragma once

class ODB;

namespace orvadb {

// Forgets every undo and redo step, pending changes included (they stay in the model): for
// content that is where a database starts, not an edit to take back.
void clearUndoHistory(ODB* db);

}  // namespace orvadb
