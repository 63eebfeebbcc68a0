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
// receives the decoded response. Never throws. The rules:
// - Bits: a value of L bits at BYTE-POSITION B and BIT-POSITION P fills N = (L + P + 7) / 8 bytes
//   from B, most significant first unless IS-HIGHLOW-BYTE-ORDER is false; it is that number
//   shifted right by P and cut to L bits (bit_layout.h, shared with the default PDU and the
//   PDU-position text). A BIT-MASK clears the other bits; IS-CONDENSED packs the masked bits
//   together, the lowest first.
// - Positions: a parameter without BYTE-POSITION follows the one before; after one of unknown
//   length it cannot be placed. Positions in a structure count from its start; a structure with
//   BYTE-SIZE ends that many bytes on, whatever became of its content.
// - Lengths: STANDARD-LENGTH-TYPE its BIT-LENGTH; LEADING-LENGTH-INFO-TYPE a length field of 1 to
//   32 bits, then that many bytes; PARAM-LENGTH-INFO-TYPE the bit length its LENGTH-KEY decoded
//   earlier in the same response; MIN-MAX-LENGTH-TYPE up to the termination, MAX-LENGTH or the
//   PDU's end, at least MIN-LENGTH.
// - Types: integers of at most 32 bits (two's complement unless 1C or SM), packed and unpacked
//   BCD, IEEE floats of 32 and 64 bits; A_ASCIISTRING in ISO-8859-1, ISO-8859-2 or WINDOWS-1252,
//   A_UTF8STRING, A_UNICODE2STRING in its byte order; an encoding of another type is not supported.
// - Compu methods: IDENTICAL, LINEAR, SCALE-LINEAR, RAT-FUNC, SCALE-RAT-FUNC (the first scale
//   whose limits hold the value), TEXTTABLE and TAB-INTP (linear between its points), else
//   COMPU-DEFAULT-VALUE. COMPUCODE is not supported: no code file is ever opened or run.
// - A conversion that fails keeps the coded value as a plain value beside its error object.
// - Range info of a value through a DATA-OBJECT-PROP: the VALIDITY of the SCALE-CONSTR that holds
//   it, else VALID inside the INTERNAL-CONSTR's limits and OUT_OF_RANGE outside; NO_CONSTRAINT
//   without one. Constants VALID, structures NO_VALUE, failures NOT_VALID.
// - TABLE-KEY: the KEY-DOP of its table, the TABLE-ROW whose KEY equals the value (TABLE-ROW-REF:
//   that row); TABLE-STRUCT: the row's STRUCTURE or DATA-OBJECT-PROP at its own position.
// - Fields: STATIC-FIELD a fixed count of fixed size; DYNAMIC-LENGTH-FIELD the count at its
//   DETERMINE-NUMBER-OF-ITEMS, items from OFFSET; END-OF-PDU-FIELD items to the end within
//   MIN- and MAX-NUMBER-OF-ITEMS; DYNAMIC-ENDMARKER-FIELD items up to the TERMINATION-VALUE.
// - MUX: the first CASE whose limits hold the switch key's value, else DEFAULT-CASE; ENV-DATA-DESC:
//   the ENV-DATAs of ALL-VALUE, then those whose DTC-VALUES hold the named DTC parameter's code.
// - DTC-DOP: the trouble code is the value after its own compu method.
// - Structures, fields and cases nest 32 deep at most. Counts and lengths the PDU cannot hold
//   are refused before anything is allocated for them. DYNAMIC and TABLE-ENTRY are not supported.
// - References: ODXLINKs by identity; names of data objects, tables and structures in the
//   layers of the context in order, nowhere else; names of parameters among those decoded so far.
void decodeResponse(OmxResponse& response, OmxInterpretInfo& info, TekrunComPrimitive* primitive);

}  // namespace orvadb
