/*
 * Gives a new response its result part and hands out parameters by index.
 */
#include "platform/tekrun/TekrunResponse.h"

TekrunResponse::TekrunResponse() : m_result(new TekrunResult(this)) {}

JqvPtr<TekrunParameter> TekrunResponse::getParameter(uint32_t i) const {
    return i < m_params.size() ? m_params[i] : JqvPtr<TekrunParameter>();
}
