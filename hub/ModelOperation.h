// One command's change of the object model as a whole: done, or taken back and told.
#pragma once

#include <functional>

class DbManager;

// Runs the model operation of a command in the manager's database as one undo step of its own:
// the author's input before it and after it are steps of their own. When it throws, what it
// changed so far is taken back (no undo step remains) and its message is shown once; false then.
// Inside another operation it is a part of that one: a failure fails the outer one.
bool runModelOperation(DbManager* manager, const std::function<void()>& operation);

// As runModelOperation, for what completes the author's input not yet a step (the attributes a
// picked kind no longer holds): the input and the operation are one step, closed as the input's
// is, when the author leaves the field; a failure takes back both.
bool completeModelOperation(DbManager* manager, const std::function<void()>& operation);

// What the author did so far becomes an undo step of its own: for a dialog whose fields wrote
// while it was open, when it closes. Inside an operation it leaves the step to that one.
void closeModelStep(DbManager* manager);

// Inside a catch block, for a command that takes back what it did itself (a wizard's run): tells
// the author the reason of the exception being handled.
void tellCaughtFailure();

// Inside an operation: a write the model refused (written false) throws the database's reason,
// so that runModelOperation takes back what the operation did before it and tells the author.
void requireWritten(DbManager* manager, bool written);
