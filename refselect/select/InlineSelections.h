// The two selections their fields run without a selection function of their own: the
// DIAG-COMM or MULTIPLE-ECU-JOB of a matching component and the LENGTH-KEY of a coded type.
#pragma once

#include "platform/orvadb/classes.h"

class DbManager;

// Every layer's own and referenced DIAG-COMMs, and the jobs of every multiple-ECU-job spec. On
// OK exactly one of the two is set when a candidate was chosen, neither otherwise.
bool editDiagCommOrMultipleEcuJobRef(ODBObjectPtr context, OmxDiagCommPtr& diagComm, OmxMultipleEcuJobPtr& job,
                                     DbManager* manager);
// The LENGTH-KEY parameters of the requests, responses and structures of the layer that holds
// the coded type's parameter; false without such a layer.
bool editLengthKeyRef(ODBObjectPtr context, OmxParamPtr& chosen, OmxParamPtr current);
