// A communication primitive: what one exchange with an ECU sent and received. Its count comes
// from the class that completes it with an object base.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bramkit/JqvObject.h"

class TekrunResponse;

class TekrunComPrimitive : public virtual JqvObject {
public:
    TekrunComPrimitive() = default;
    TekrunComPrimitive(const TekrunComPrimitive&) = delete;
    TekrunComPrimitive& operator=(const TekrunComPrimitive&) = delete;
    // The responses received, each held once.
    void addResponse(TekrunResponse* response);
    uint32_t getResponseCount() const { return static_cast<uint32_t>(m_responses.size()); }
    TekrunResponse* getResponse(uint32_t i) const;

protected:
    ~TekrunComPrimitive() override;

private:
    std::vector<TekrunResponse*> m_responses;
};
