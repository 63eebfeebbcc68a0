// A response of the runtime: its name, its result part and its top-level parameters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/tekrun/TekrunParameter.h"

class JqvByteFieldImpl;
class TekrunResponse;

// Takes the PDU before a decode; holds the error of the response after it.
class TekrunResult : public JqvObjectImpl {
public:
    explicit TekrunResult(TekrunResponse* response) : m_response(response) {}
    // The response whose part this is.
    TekrunResponse* getResponse() const { return m_response; }
    void setPdu(std::shared_ptr<JqvByteFieldImpl> pdu) { m_pdu = std::move(pdu); }
    const std::shared_ptr<JqvByteFieldImpl>& getPdu() const { return m_pdu; }
    // Null when the decode reported none.
    JqvPtr<TekrunError> getError() const { return m_error; }
    void setError(TekrunError* error) { m_error = JqvPtr<TekrunError>(error); }

private:
    TekrunResponse* m_response;
    std::shared_ptr<JqvByteFieldImpl> m_pdu;
    JqvPtr<TekrunError> m_error;
};

class TekrunResponse : public JqvObjectImpl {
public:
    TekrunResponse();
    TekrunResult* getResult() const { return m_result.get(); }
    const std::u16string& getName() const { return m_name; }
    void setName(std::u16string name) { m_name = std::move(name); }
    uint32_t getParameterCount() const { return static_cast<uint32_t>(m_params.size()); }
    // Null beyond the last.
    JqvPtr<TekrunParameter> getParameter(uint32_t i) const;
    void addParameter(TekrunParameter* p) { m_params.emplace_back(p); }

private:
    JqvPtr<TekrunResult> m_result;
    std::u16string m_name;
    std::vector<JqvPtr<TekrunParameter>> m_params;
};
