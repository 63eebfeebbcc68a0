// Targets inside a vehicle-info spec (info components, logical links, physical vehicle links)
// and inside a flash (flash classes of an ECU-memory connector, flash datas of the ECU memories).
#pragma once

#include "platform/orvadb/classes.h"

class DbManager;

bool selectInfoComponent(ODBObjectPtr context, OmxInfoComponentPtr& target, DbManager* dbManager);
bool selectLogicalLink(ODBObjectPtr context, OmxLogicalLinkPtr& target, DbManager* dbManager);
bool selectPhysicalVehicleLink(ODBObjectPtr context, OmxPhysicalVehicleLinkPtr& target, DbManager* dbManager);
bool selectFlashClass(ODBObjectPtr context, OmxFlashClassPtr& target, DbManager* dbManager);
bool selectFlashData(ODBObjectPtr context, OmxFlashdataPtr& target, DbManager* dbManager);
