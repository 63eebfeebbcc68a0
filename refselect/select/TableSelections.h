// The targets of table references: a TABLE, a TABLE-ROW of a reference field (by link or by
// short name) and a row that a TABLE takes into its referenced rows.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

bool selectTable(ODBObjectPtr context, OmxTablePtr& target, CString& refText, DbManager* dbManager);
bool selectTableRow(ODBObjectPtr context, OmxTableRowPtr& target, CString& refText, DbManager* dbManager);
// The rows offered to a TABLE's list of referenced rows; the table's own rows and the rows it
// references already are left out where the table belongs to a layer.
bool selectTableRowForTable(ODBObjectPtr context, OmxTableRowPtr& target, DbManager* dbManager);
