// A generated model of a given number of objects, as real projects hold them: containers of
// base variants with units, DOPs, services and requests with parameters tied by ODXLINKs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/orvadb/orvadb.h"

namespace orvadbbench {

// The list member of owner that holds items of that class, or null.
const orvadb::MemberMeta* holderOf(const ODBObject* owner, DbObjectClass item);

struct Gen {
    ODB* db;
    size_t objects = 0;
    size_t textBytes = 0;
    std::vector<ODBObjectPtr> some;   // every hundredth service: objects changed later

    ODBObjectPtr add(ODBObject* owner, DbObjectClass cls, const std::string& name, const std::string& id);
    void text(ODBObject* o, const orvadb::MemberMeta* m, const std::string& t);
    void scalar(ODBObject* o, const char* xml, const std::string& v);
    void link(ODBObject* o, const char* odxlinkElem, const std::string& id);
};

// Adds containers to the database root until about target objects exist.
void build(Gen& g, size_t target);

}  // namespace orvadbbench
