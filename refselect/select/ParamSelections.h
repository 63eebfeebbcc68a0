// The targets of parameter references: interface parameters of a service's request or
// responses, of a job's input or output parameters (never stored as objects: a short name or a
// dotted short-name path comes back), and parameters of a message, structure or table key.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"
#include "refselect/collect/ParameterPaths.h"

class DbManager;

bool selectInParamIf(ODBObjectPtr context, OmxInputParamPtr& target, CString& snRef, CString& snPathRef,
                     DbManager* dbManager);
bool selectOutParamIf(ODBObjectPtr context, OmxOutputParamPtr& target, CString& snRef, CString& snPathRef,
                      DbManager* dbManager);
// The interface lists of a SUB-COMPONENT-PARAM-CONNECTOR that a new entry goes to: they hold
// references, not objects, so the connector comes as context with the list named here.
constexpr DbObjectClass kInParamIfRefList = 341;
constexpr DbObjectClass kOutParamIfRefList = 342;

// listKind: kInParamIfRefList or kOutParamIfRefList for a connector context, else 0.
bool selectParam(ODBObjectPtr context, OmxParamPtr& target, CString& snRef, CString& snPathRef, DbManager* dbManager,
                 DbObjectClass listKind = 0);

// Empties the texts offered during one walk.
void clearWideStringMap(WideStringMap& map);
