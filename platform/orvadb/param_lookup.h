// What a parameter names beyond its own members: its data object and, for the first coded
// constant of a request or response, the message's identifier.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/orvadb/classes.h"

namespace orvadb {

// The data object of a parameter: the target of its DOP-REF, else the data object of its
// DOP-SNREF's name in the first layer that defines one (DOPs, DTC-DOPs, structures, fields,
// multiplexers, environment data). Null when none.
ODBObjectPtr findParamDop(OmxParam& p, const std::vector<ODBObjectPtr>& layers);
// The parameter that holds the identifier of a request or response (the service identifier of a
// request): its CODED-CONST with the SEMANTIC "SERVICE-ID", else the CODED-CONST that starts the
// message (BYTE-POSITION 0, or the first parameter when that has no BYTE-POSITION). Null when none.
OmxParamPtr getMessageIdentifierParam(ODBObject* message);
// The identifier of a request or response: the coded value of that parameter. False when there
// is none or its value is no number.
bool getMessageIdentifier(ODBObject* message, uint32_t& id);

}  // namespace orvadb
