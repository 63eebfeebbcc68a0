// The database and export wizards: a database exported to ODX files filtered by audiences, and
// the runtime database of a project's database.
#pragma once

#include "platform/mfc/afxwin.h"

// Export wizard: asks for the audiences and a folder, then writes every container of the
// database at databasePath as an ODX file into the folder, without the elements meant for none
// of the chosen audiences. 0 on success; 1 cancelled; 2 no database; 3 a file was not written.
unsigned runExportWizard(CWnd* mainWindow, const CString& databasePath, int callLocation);
// Database wizard: writes the runtime database "<title>.jyr" of the database at databasePath
// into the project's db folder (the database's own folder), a complete read-only copy.
// 0 on success; 2 no database; 3 not written.
unsigned runDatabaseWizard(CWnd* mainWindow, const CString& databasePath, int callLocation);
