// The TEAM-MEMBER of a company doc info or doc revision: the team members of the company datas
// the described element (not the reference's holder) sees, by source and company data.
#pragma once

#include "platform/orvadb/classes.h"

class DbManager;

bool selectTeamMember(ODBObjectPtr context, OmxTeamMemberPtr& target, DbManager* dbManager);
