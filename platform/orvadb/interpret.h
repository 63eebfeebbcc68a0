// The offline decode of a response PDU against a response of the database: what is handed to
// it (OmxInterpretInfo), the factory of the DTC objects it reports, and the decode itself.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/bramkit/JqvObject.h"
#include "platform/orvadb/classes.h"

class JqvByteFieldImpl;
class TekrunResult;
class TekrunComPrimitive;
class TekrunDiagTroubleCode;

// The parameters of one decode.
class OmxInterpretInfo {
public:
    using Layers = std::vector<ODBObjectPtr>;
    explicit OmxInterpretInfo(bool ownsLayers);
    ~OmxInterpretInfo();
    OmxInterpretInfo(const OmxInterpretInfo&) = delete;
    OmxInterpretInfo& operator=(const OmxInterpretInfo&) = delete;

    void setResponsePdu(std::shared_ptr<JqvByteFieldImpl> pdu) { m_response = std::move(pdu); }
    const std::shared_ptr<JqvByteFieldImpl>& getResponsePdu() const { return m_response; }
    void setRequestPdu(std::shared_ptr<JqvByteFieldImpl> pdu) { m_request = std::move(pdu); }
    const std::shared_ptr<JqvByteFieldImpl>& getRequestPdu() const { return m_request; }
    // Where the decode writes its error and, through the result's response, its parameters.
    void setResult(TekrunResult* result);
    TekrunResult* getResult() const { return m_result.get(); }
    // The layers that names are looked up in, most specific first (null: none), and a
    // position in them that the decode starts at.
    void setLayerContext(std::pair<const Layers*, int> context) { m_layers = context; }
    std::pair<const Layers*, int> getLayerContext() const { return m_layers; }
    void setSingleInterpretation(bool single) { m_single = single; }
    bool isSingleInterpretation() const { return m_single; }

private:
    bool m_ownsLayers;
    std::shared_ptr<JqvByteFieldImpl> m_response, m_request;
    JqvPtr<TekrunResult> m_result;
    std::pair<const Layers*, int> m_layers{nullptr, 0};
    bool m_single = false;
};

// Makes the runtime DTC object of a DTC of the database (with one reference for the caller).
using CreateDbDTCCallback = TekrunDiagTroubleCode* (*)(ODBObject* dtc);
// The factory the decode makes its DTC objects with; null: DTC texts come from the database.
void setCreateDbDTCCallback(CreateDbDTCCallback callback);
CreateDbDTCCallback getCreateDbDTCCallback();

namespace orvadb {

// Decodes the response PDU of info against the response. The response's name, its parameters
// (each with its value, or an error object where it could not be decoded) and the error of the
// whole go to the result's response; nothing is read past either PDU's end. The primitive
// receives the decoded response.
void decodeResponse(OmxResponse& response, OmxInterpretInfo& info, TekrunComPrimitive* primitive);

}  // namespace orvadb
