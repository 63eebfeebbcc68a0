// The targets of references to trouble codes: a DTC (as a short name for a DTC connector, by
// identity for a DTC-DOP's DTC references) and a DTC-DOP.
#pragma once

#include "hub/LayerWalks.h"
#include "platform/mfc/afxstr.h"

class DbManager;

// The layers a DTC or environment-data connector sees: below a sub-component the current layer
// and what it inherits; below a diag-object connector its component connector's base variant and
// ECU variants; none otherwise.
void collectConnectorLayers(const ODBObjectPtr& connector, DbManager* manager, LayerList& layers);

bool selectDtc(ODBObjectPtr context, OmxDtcPtr& target, CString& refText, DbManager* dbManager);
bool selectDtcDop(ODBObjectPtr context, OmxDtcDopPtr& target, CString& refText, DbManager* dbManager);
