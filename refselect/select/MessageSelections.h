// The request, positive and negative responses a service may name: each layer's own messages,
// for every layer visible from the current one, a folder per layer.
#pragma once

#include "platform/orvadb/classes.h"

class DbManager;

bool selectRequest(ODBObjectPtr context, OmxRequestPtr& target, DbManager* dbManager);
bool selectPosResponse(ODBObjectPtr context, OmxPosResponsePtr& target, DbManager* dbManager);
bool selectNegResponse(ODBObjectPtr context, OmxNegResponsePtr& target, DbManager* dbManager);
