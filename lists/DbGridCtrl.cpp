#include "lists/DbGridCtrl.h"

#include "platform/orvadb/meta.h"

int grid::findChildList(ODBObject* parent, DbObjectClass child) {
    if (!parent) return -1;
    const uint32_t lists = parent->getListCount();
    for (uint32_t l = 0; l < lists; ++l)
        if (parent->getListClass(l) == child) return static_cast<int>(l);
    for (uint32_t l = 0; l < lists; ++l)
        if (orvadb::isA(child, parent->getListClass(l))) return static_cast<int>(l);
    return -1;
}
