// What the application offers the documents about files and folders: temporary working folders,
// temporary databases, help topics and the recent-access list. The application object calls
// these; they need nothing of its windows.
#pragma once

#include <vector>

#include "platform/mfc/afxstr.h"

// The user's profile folder (HOME).
CString getUserProfileFolder();
// A new folder for one job's working files, private to the user (mode 0700) and created
// exclusively: the base folder (the configuration folder with inConfigFolder, else the
// temporary folder: TEMP, TMP or TMPDIR, else /tmp), the prefix, the local time as
// "_%Y_%m_%d_%H_%M_%S" and a unique suffix. Empty when it cannot be created.
CString makeTempFolder(LPCTSTR prefix, bool inConfigFolder);
// The path of a new database in a new temporary folder: "<folder>/<time stamp>_Database.qyd";
// empty when the folder cannot be created.
CString makeTempDatabasePath();
// Removes the temporary folder of a database path that makeTempDatabasePath gave, with
// everything in it, once its database is closed; false (and nothing removed) for any other path.
bool removeTemporaryDatabase(const CString& databasePath);
// Whether the path is a database that makeTempDatabasePath gave and that is not removed yet.
bool isTemporaryDatabase(const CString& databasePath);
// Takes over the temporary database of an earlier run (one ended without closing it) that is
// opened again: a path as makeTempDatabasePath gives them, in a folder of the user's in the
// temporary folder, counts as this run's from now on (a save asks for a place of its own, the
// close removes the folder). False, and nothing taken over, for any other path.
bool adoptTemporaryDatabase(const CString& databasePath);
// The temporary databases that runs ended without closing them left (a killed run's work), as
// adoptTemporaryDatabase takes them over, oldest first; none that this run or another running
// Kelmot has open.
std::vector<CString> findLeftoverTemporaryDatabases();
// The topic, or the help file's start page for none.
CString getHelpTopicPath(LPCTSTR topic = nullptr);
// The navigation paths kept for a database (file names compared ignoring case); false and the
// outputs untouched when the recent-access list has no entry for it.
bool findRecentAccessEntry(LPCTSTR path, CString& expertViewPath, CString& atom, CString& ecuViewPath);
