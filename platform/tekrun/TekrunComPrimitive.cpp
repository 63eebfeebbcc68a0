/*
 * Holds one reference on each added response until the primitive is destroyed.
 */
#include "platform/tekrun/TekrunComPrimitive.h"

#include "platform/tekrun/TekrunResponse.h"

void TekrunComPrimitive::addResponse(TekrunResponse* response) {
    if (!response) return;
    response->AddRef();
    m_responses.push_back(response);
}

// Adds no reference for the caller; an index past the end gives null.
TekrunResponse* TekrunComPrimitive::getResponse(uint32_t i) const {
    return i < m_responses.size() ? m_responses[i] : nullptr;
}

TekrunComPrimitive::~TekrunComPrimitive() {
    for (TekrunResponse* r : m_responses) r->Release();
}
