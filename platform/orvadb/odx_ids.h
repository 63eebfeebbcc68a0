// The ODX IDs of the elements the program makes: ODXLINKs point at them, so each must be there
// and be unique.
#pragma once

#include "platform/orvadb/types.h"

// The object and every identified element in it take ODX IDs of their own, unique in its
// database: "<ID>_<object id>" where they have an ID (a copy's then differ from its source's),
// "<class name>_<object id>" where they have none. Objects of no database stay as they are.
void giveOwnOdxIds(ODBObject* object);
// The same for those of them that have no ID or one that another element of their ODX document
// holds (a pasted copy beside its source); links inside the object to a renamed element follow
// it. An ID free in the document stays as it is.
void giveOwnOdxIdsWhereTaken(ODBObject* object);
// The object alone takes an ID of that form when its class has one and it has none yet.
void giveMissingOdxId(ODBObject* object);
