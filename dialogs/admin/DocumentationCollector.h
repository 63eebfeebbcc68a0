// What documentation an element carries, read for the element-properties window: its admin
// data, company datas and SDGs, by the element's class. Reads the element alone and changes
// nothing; only makeAdminData makes what is asked for.
#pragma once

#include "platform/mfc/afxcoll.h"
#include "platform/orvadb/classes.h"

using CompanyDataArray = CArray<OmxCompanyDataPtr, OmxCompanyDataPtr>;
using SdgArray = CArray<OmxSdgPtr, OmxSdgPtr>;
using ProjectInfoArray = CArray<OmxProjectInfoPtr, OmxProjectInfoPtr>;

// Empties the four holders, then fills those the element's class has. True for a null element
// and a class that carries documentation, false (all empty) for any other class. The project
// infos stay empty: no element holds one.
bool collectDocumentationItems(ODBObject* element, OmxAdminDataPtr& adminData, CompanyDataArray& companyDatas,
                               SdgArray& sdgs, ProjectInfoArray& projectInfos);
// Makes the absent ADMIN-DATA of an element whose class carries one; null when the class has
// none, the element has one already or the database refuses.
OmxAdminDataPtr makeAdminData(ODBObject* element);
