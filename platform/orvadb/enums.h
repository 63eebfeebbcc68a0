// Every enumeration of the model with its values (from model/enums.def) and the enumeration
// table functions, one overload per enumeration. The first argument only selects the overload.
#pragma once

#include "platform/orvadb/types.h"

#if __has_include("platform/orvadb/model/enums.def")
#define ODB_ENUM_BEGIN(E) enum eOmx##E : int32_t {
#define ODB_ENUM_VALUE(E, Ident, Value, Text) eOmx##E##_##Ident = Value,
#define ODB_ENUM_END(E)                                                                  \
    };                                                                                   \
    uint32_t getEnumCount(eOmx##E, bool = false);                                        \
    MString getEnumStringByIndex(eOmx##E, uint32_t index, bool = false);                 \
    eOmx##E getEnumValueByIndex(eOmx##E, uint32_t index, bool = false);                  \
    MString getEnumStringByValue(eOmx##E value, bool = false);
#include "platform/orvadb/model/enums.def"
#undef ODB_ENUM_BEGIN
#undef ODB_ENUM_VALUE
#undef ODB_ENUM_END
#endif
