// The external compare tool, started on two databases or on two objects of one database. It runs
// on its own: nothing waits for it.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/afxstr.h"

class DbManager;
class ODB;

// "Vistrup.exe" in the folder of the program's binaries, else "Vistrup" there.
std::string compareToolPath();

// Starts the tool with these arguments, each one argument as it is (no shell sees them); false
// when it could not be started.
bool startCompareTool(const std::vector<std::string>& arguments);

// The file that holds what the author sees of the database: its own file when that holds
// everything, else a snapshot of the database as it stands (kept until the program ends). Empty
// when none could be written.
std::string fileToCompare(ODB* db);

// The tool on two objects of the manager's database, given by their path texts: "/d", the
// database file, the left and the right path. "Failed to compare the two objects!" when it cannot
// be started; nothing without a database.
void compareObjectsExternally(DbManager* manager, const CString& leftPath, const CString& rightPath);
