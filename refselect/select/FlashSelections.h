// Selections over ECU configurations and flash specs: the default data record of a config
// record, a session's datablock, the message service of a dynamic definition, the ECU memory of
// a connector, an ECU variant of a valid base variant by name and the ident of an ident
// description.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

bool selectDataRecord(ODBObjectPtr context, OmxDataRecordPtr& target, CString& refText, DbManager* dbManager);
bool selectDatablock(ODBObjectPtr context, OmxDatablockPtr& target, DbManager* dbManager);
// The element name ("ReadDynDefMessageRef", "DynDefMessageRef", "ClearDynDefMessageRef") picks
// the diagnostic class offered; any other name offers every service.
bool selectDynDefMessageService(ODBObjectPtr context, OmxDiagServicePtr& target, CString& refText, DbManager* dbManager,
                                const char16_t* elementName);
bool selectEcuMem(ODBObjectPtr context, OmxEcuMemPtr& target, DbManager* dbManager);
bool selectEcuVariantSnRef(ODBObjectPtr context, OmxEcuVariantPtr& target, CString& refText, DbManager* dbManager);
bool selectIdent(ODBObjectPtr context, OmxExpectedIdentPtr& target, CString& refText, CString& pathText,
                 DbManager* dbManager);
