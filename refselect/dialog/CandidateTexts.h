// The texts by which the candidate tree tells its objects apart.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/types.h"

// A candidate's item text below a folder whose container is folderContainer: a unit with its
// display name, a DTC with its trouble code, a table row below its table with its key code.
CString candidateText(ODBObject* object, ODBObject* folderContainer);
// The key of a table row as four or more hexadecimal digits, read through the table's key DOP.
CString tableRowKeyCode(ODBObject* row, ODBObject* table);
