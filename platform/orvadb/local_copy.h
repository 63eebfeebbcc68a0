// Local copies of inherited elements in a diagnostic layer.
#pragma once

#include "platform/orvadb/types.h"

namespace orvadb {

// A local copy of an element of another layer in the layer's own list of its kind, so that it
// overrides the element: the copy stands where the element stands below its own layer (in the
// DIAG-DATA-DICTIONARY-SPEC, its UNIT-SPEC, the DIAG-VARIABLES..., each made when missing), with
// the element's class, short name and content. Null when the element belongs to no layer, to
// this layer, or stands inside another element, when the layer has no list of that kind, or
// when the database refuses the change (then nothing is left behind).
ODBObjectPtr makeLocalCopy(ODBObject* layer, ODBObject* element);

}  // namespace orvadb
