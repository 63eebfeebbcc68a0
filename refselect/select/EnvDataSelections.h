// The targets of environment-data references: an ENV-DATA (by short name for a connector, by
// identity for an ENV-DATA-DESC's list) and an ENV-DATA-DESC.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

bool selectEnvData(ODBObjectPtr context, OmxEnvDataPtr& target, CString& refText, DbManager* dbManager);
bool selectEnvDataDesc(ODBObjectPtr context, OmxEnvDataDescPtr& target, CString& refText, DbManager* dbManager);
