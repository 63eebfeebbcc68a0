// The kinds (xsi:type) of an element as the values of its kind enumeration (model/kinds.def):
// an object's kind is the value whose text its class has; setting another kind changes the
// object's class in place (same object, same id, members kept), recorded and raised as a change.
#pragma once

#include <string_view>

#include "platform/orvadb/types.h"

namespace orvadb {

// The kind value of an object under the element class `base` ("Param"), 0 when it has none.
int32_t getKindValue(const ODBObject* o, std::string_view base);
// False (nothing changed) for a value without a class, an object of another element, or a kind
// that may not stand where the object stands (kindAllowed).
bool setKindValue(ODBObject* o, std::string_view base, int32_t value);
// Whether o may take that kind where it stands: a DTC-DOP's coded type only a kind that can give
// its trouble codes (model/typing.def). True for a kind without a class.
bool kindAllowed(const ODBObject* o, std::string_view base, int32_t value);
// The class of one kind value, 0 when none.
DbObjectClass kindClass(std::string_view base, int32_t value);
// Changes the class between two classes of one member layout.
bool setObjectClass(ODBObject* o, DbObjectClass cls);
// Whether the element class c is known only by its kinds: it has kinds and none of them is c
// itself (a PARAM, a DIAG-CODED-TYPE; a plain LOGICAL-LINK is a kind of its own).
bool isKnownByKindsOnly(const ClassMeta* c);

}  // namespace orvadb
