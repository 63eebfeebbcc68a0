// The diag comm (service or single-ECU job) a reference names, by the kind of element that
// holds it; the related diag comms and the new DIAG-COMM-REFs of a layer; the diagnostic layer
// of a new layer reference and the diag object connector of a function node.
#pragma once

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

bool selectDiagComm(ODBObjectPtr context, OmxDiagCommPtr& target, CString& refText, DbManager* dbManager);
bool selectRelatedDiagComm(ODBObjectPtr context, OmxDiagCommPtr& target, DbManager* dbManager);
// Single-ECU jobs (or services) defined in the layers, then in the ECU variants.
bool selectSingleEcuJobOrDiagService(ODBObjectPtr context, OmxDiagCommPtr& target,
                                     CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                                     CArray<OmxDiagLayerPtr, OmxDiagLayerPtr>& layers, bool singleEcuJob);
bool selectDiagLayer(ODBObjectPtr context, OmxDiagLayerPtr& target, DbManager* dbManager);
bool selectDiagObjectConnector(ODBObjectPtr context, OmxDiagObjectConnectorPtr& target, DbManager* dbManager);
