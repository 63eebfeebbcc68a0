// The link of an A-block's file (OmxFileProxy): where the file lives. Database state only; the
// ODX of a catalog carries none of it.
#pragma once

#include "platform/orvadb/omx.h"

// ProxyState values.
enum eOmxFileLink : int32_t {
    eOmxFileLink_None = 0,       // not linked
    eOmxFileLink_Internal = 1,   // DocumentRef: an ODX document of the database
    eOmxFileLink_External = 2,   // StoredPath: a file outside the database
};

#ifdef ORVADB_HAVE_MEMBERS
// Whether the file lives outside the database (its path is StoredPath).
inline bool isExternalFile(const OmxFileProxy& file) { return file.getProxyState() == eOmxFileLink_External; }
#endif
