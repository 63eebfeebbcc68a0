/*
 * Tells the DbManager to forget a node record that is being destroyed.
 */
#include "navigators/ItemInfo.h"

#include "document/DbManager.h"

CItemInfo::~CItemInfo() { DbManager::forgetItemInfo(this); }
