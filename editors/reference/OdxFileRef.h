// The file of a PDX catalog's A-block: an ODX document of the database or the path of an
// external file, chosen through the installed reference selection.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

// The entry function of the A-block file field: runs the installed file selection and writes the
// choice: a document as the holder's target with link kind 1 and an empty path; a path with link
// kind 2 (0 for an empty path) and no target. Only the holder's target is written for a context
// that is no file proxy. False (nothing written) while no selection is installed.
bool editOdxFileRef(ODBObject* fileProxy, ODBObject* unused, ODBReference* holder, DbManager* manager);
