// The values of comparam references: the value a new reference to a complex comparam starts
// with, and the entries a value panel shows.
#pragma once

#include "platform/orvadb/classes.h"

#include <vector>

namespace orvadb {

// Gives the reference (a COMPARAM-REF or LINK-COMPARAM-REF) one new COMPLEX-VALUE in place of
// its value, holding a copy of every entry of every default complex value of the complex
// comparam (null: the reference's target), in the comparam's order; the changes and their
// events go into the open undo step, which the caller's command closes. Null, and nothing
// changed, when the comparam is no complex comparam or has no default complex value.
OmxComplexValuePtr flattenDefaultComplexValues(ODBObject* reference, ODBObject* complexComparam = nullptr);

// The entries (SIMPLE-VALUEs and COMPLEX-VALUEs) of a COMPLEX-VALUE, in order; empty for a null
// object or another class. Writes nothing.
std::vector<OmxBaseValuePtr> collectBaseValues(ODBObject* complexValue);

}  // namespace orvadb
