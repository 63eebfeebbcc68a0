// What the special editors read of the object model beyond single attributes: parameter types
// by class, the width of coded values, a request's service identifier and default PDU.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/orvadb.h"

class DbManager;

// The parameter type (eOmxParamType's numbering) of a PARAM of any kind; 0 for other objects.
int paramTypeOf(const ODBObject* param);
// Twice the whole bytes of the bit length, plus 2 for a rest; 4 without a coded type.
int hexWidthOf(const OmxDiagCodedType* codedType);
// "0" in front until the text has the width; an empty text stays empty.
CString padHex(CString text, int width);
// A decimal integer at the start of a text (blanks skipped, a sign allowed); false without digits
// and for a number beyond 64 bits. A limit may be any 64-bit number, signed or unsigned.
struct LeadingNumber {
    bool negative = false;
    uint64_t magnitude = 0;
};
bool leadingDecimal(const char16_t* text, LeadingNumber& value);
// The base data type of the coded type of the DOP or DTC-DOP that owns the method (0: none).
int codedBaseDataTypeOfMethod(OmxCompuMethod* method);
// The coded type that gives a parameter's length: its own, else its DOP's (DOPs named by short
// name are looked up in the layers); null when neither has one.
OmxDiagCodedTypePtr codedTypeOf(OmxParam& p, const std::vector<ODBObjectPtr>& layers);
// The first CODED-CONST parameter at byte 0 of a request; false when there is none.
bool requestServiceId(OmxRequest& request, uint32_t& id);
// The request's PDU: each parameter at its byte position, coded constants with their values,
// other parameters of known length as zero bytes. DOPs named by short name are looked up in
// the layers. Throws std::runtime_error for a parameter whose length is unknown.
std::vector<uint8_t> buildDefaultPdu(OmxRequest& request, const std::vector<ODBObjectPtr>& layers);
// Writes a PDU back: each coded constant takes its bytes from the PDU. Nothing is written when
// the PDU is too short for one of them (std::runtime_error).
void setRequestPdu(OmxRequest& request, const std::vector<uint8_t>& pdu, const std::vector<ODBObjectPtr>& layers);
