// Functional classes (of a diag-comm, a table row or a multiple-ECU job), function nodes of the
// current function dictionary, and the functional groups, ECU variants and multiple-ECU jobs of
// the whole database.
#pragma once

#include "platform/orvadb/classes.h"

class DbManager;

bool selectFunctClass(ODBObjectPtr context, OmxFunctClassPtr& target, DbManager* dbManager);
bool selectMultipleEcuJobFunctClass(ODBObjectPtr context, OmxFunctClassPtr& target, OmxMultipleEcuJobSpecPtr spec);
bool selectFunctionNode(ODBObjectPtr context, OmxFunctionNodePtr& target, DbManager* dbManager);
bool selectFunctionalGroup(ODBObjectPtr context, OmxFunctionalGroupPtr& target, DbManager* dbManager);
bool selectEcuVariant(ODBObjectPtr context, OmxEcuVariantPtr& target, DbManager* dbManager);
bool selectMultipleEcuJob(ODBObjectPtr context, OmxMultipleEcuJobPtr& target, DbManager* dbManager);
