// Class ids and typed handles of every model class (from model/classes.def). The light header
// most code includes: no member declarations here.
#pragma once

#include "platform/orvadb/types.h"

#if __has_include("platform/orvadb/model/classes.def")
#define ORVADB_HAVE_CLASSES 1
#endif

// eOmxClass_DiagService == 14, ...
enum eOmxClass : DbObjectClass {
    eOmxClass_None = 0,
#ifdef ORVADB_HAVE_CLASSES
#define ODB_CLASS(Id, Name, Base, Elem, Xsi) eOmxClass_##Name = Id,
#include "platform/orvadb/model/classes.def"
#undef ODB_CLASS
#endif
};

// The root is needed by the database interface whatever the table holds.
class OmxKelmotDb;
using OmxKelmotDbPtr = OmxPtr<OmxKelmotDb, 2>;

#ifdef ORVADB_HAVE_CLASSES
#define ODB_CLASS(Id, Name, Base, Elem, Xsi) \
    class Omx##Name;                         \
    using Omx##Name##Ptr = OmxPtr<Omx##Name, Id>;
#include "platform/orvadb/model/classes.def"
#undef ODB_CLASS
#endif
