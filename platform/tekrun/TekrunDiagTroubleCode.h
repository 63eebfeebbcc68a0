// A DTC as the runtime reports it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bramkit/JqvObject.h"

class TekrunDiagTroubleCode : public virtual JqvObject {
public:
    virtual uint32_t getTroubleCode() const = 0;
    virtual std::u16string getDisplayTroubleCode() const = 0;
    virtual std::u16string getText() const = 0;
};
