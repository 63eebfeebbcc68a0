// The base variant of a reference (every base variant of the database), the company data of a
// document info (what the described element sees) and an additional audience (of the nearest
// spec, configuration or dictionary, else of the current layer and what it sees).
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/classes.h"

class DbManager;

bool selectBaseVariant(ODBObjectPtr context, OmxBaseVariantPtr& target, CString& refText, DbManager* dbManager);
bool selectCompanyData(ODBObjectPtr context, OmxCompanyDataPtr& target, DbManager* dbManager);
bool selectAdditionalAudiences(ODBObjectPtr context, OmxAdditionalAudiencePtr& target, DbManager* dbManager);
