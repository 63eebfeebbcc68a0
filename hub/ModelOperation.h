// One command's change of the object model as a whole: done, or taken back and told.
#pragma once

#include <functional>

class DbManager;

// Runs the model operation of a command in the manager's database. When it throws, what it
// changed so far is taken back (no undo step remains) and its message is shown once; false then.
// The author's input before it stays a step of its own.
bool runModelOperation(DbManager* manager, const std::function<void()>& operation);

// Inside an operation: a write the model refused (written false) throws the database's reason,
// so that runModelOperation takes back what the operation did before it and tells the author.
void requireWritten(DbManager* manager, bool written);
