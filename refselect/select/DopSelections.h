// The data objects a reference may name: the basic structure of a field, the data object
// property of configuration items, comparams, tables and their rows, the DOP of a parameter,
// and the diagnostic variable of new data. Each looks in the container that encloses the context
// (a multiple-ECU-job container, an ECU configuration), else in the current layer and the layers
// it sees.
#pragma once

#include <vector>

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

// Every data object of a data dictionary (the DOP-BASE list), list by list in dictionary order.
std::vector<ODBObjectPtr> dopBaseList(const OmxDiagDataDictionarySpecPtr& dds);

bool selectStructureOrComplexDop(ODBObjectPtr context, OmxComplexDopPtr& target, CString& refText, DbManager* dbManager);
bool selectDataObjectProp(ODBObjectPtr context, OmxDataObjectPropPtr& target, CString& refText, DbManager* dbManager);
bool selectComparamDataObjectProp(ODBObjectPtr context, OmxDataObjectPropPtr& target, DbManager* dbManager);
bool selectDopBase(ODBObjectPtr context, OmxDopBasePtr& target, CString& refText, DbManager* dbManager);
bool selectDiagVariable(ODBObjectPtr context, OmxDiagVariablePtr& target,
                        CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                        CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr>& ecuSharedDatas);
