// The physical dimension of a unit, the unit of a DOP or function parameter, and the structure of
// a table row or case: from the owner found above the element (a multiple-ECU-job spec, an ECU
// configuration, a function dictionary), else from the current location.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

bool selectPhysicalDimension(ODBObjectPtr context, OmxPhysicalDimensionPtr& target, DbManager* dbManager);
bool selectUnit(ODBObjectPtr context, OmxUnitPtr& target, DbManager* dbManager);
// text: in, names the structure preselected in the layer case; out after SNREF.
bool selectStructure(ODBObjectPtr context, OmxStructurePtr& target, CString& text, DbManager* dbManager);
