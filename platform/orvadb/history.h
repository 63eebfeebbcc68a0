// The undo history of a database as a whole.
#pragma once

#include <cstdint>
#include <memory>

class ODB;

namespace orvadb {

// Forgets every undo and redo step, pending changes included (they stay in the model): for
// content that is where a database starts, not an edit to take back.
void clearUndoHistory(ODB* db);
// Takes back every change since the last commit, newest first, raising the events an undo
// raises, and leaves neither an undo nor a redo step: for an operation that failed half way.
// Inside a transaction a commit leaves the step open, and the discard goes back to that commit
// (without one, to the transaction's beginning).
void discardPendingChanges(ODB* db);

// Takes back every step after the first `steps` of the undo history, the open one included, and
// forgets them: they are left neither to undo nor to redo (an edit cancelled, not undone). Their
// changes raise events as an undo's do. The result is the number of steps taken back.
uint32_t discardStepsAfter(ODB* db, uint32_t steps);

// A point of the history for a command that the author may cancel as a whole (a wizard): going
// back to it leaves the undo and the redo steps as they were, however many steps the command
// closed in between, also when a full history dropped its oldest ones for them.
class HistoryMark {
public:
    explicit HistoryMark(ODB* db);   // closes the open step first; a null db marks nothing
    ~HistoryMark();
    HistoryMark(const HistoryMark&) = delete;
    HistoryMark& operator=(const HistoryMark&) = delete;

    // Whether a step was closed or opened since the mark.
    bool hasStepsAfter() const;
    // Takes back every step after the mark, the open one included, with the events an undo
    // raises, forgets them and gives back the redo steps of the mark. The number taken back.
    uint32_t goBack();

private:
    struct Kept;
    ODB* m_db;
    std::unique_ptr<Kept> m_kept;
};

}  // namespace orvadb
