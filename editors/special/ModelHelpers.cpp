/*
 * Works out where each parameter of a request lies in its bytes, builds the default PDU from that
 * and writes an edited PDU back into the coded constants. Both directions walk the parameters in
 * the same order through codedTypeOf and place, so a constant is read from the bits it was written
 * to. The helpers for numbers, widths and types hold no state.
 */
#include "editors/special/ModelHelpers.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/orvadb/bit_layout.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/param_lookup.h"
#include "platform/win32/wtext.h"

int paramTypeOf(const ODBObject* param) {
    if (!param) return 0;
    const DbObjectClass c = param->getClassId();
    // The classes of this range are numbered in the same order as the parameter types, 71 apart;
    // renumbering either enum breaks the subtraction.
    if (c >= eOmxClass_ParamCodedConst && c <= eOmxClass_ParamTableEntry) return c - 71;
    if (c == eOmxClass_ParamDynamic) return 11;
    if (c == eOmxClass_ParamNrcConst) return 12;
    return 0;
}

int hexWidthOf(const OmxDiagCodedType* codedType) {
    if (!codedType) return 4;
    const uint32_t bits = codedType->getBitLength();
    // 8 bits give 2 digits, 12 bits give 2 + 2 = 4, and 16 bits give 4.
    return static_cast<int>(2 * (bits / 8) + (bits % 8 ? 2 : 0));
}

CString padHex(CString text, int width) {
    // Without this check a missing value would turn into zeros and look like a real 0.
    if (text.IsEmpty()) return text;
    while (text.GetLength() < width) text.Insert(0, u'0');
    return text;
}

bool leadingDecimal(const char16_t* text, LeadingNumber& value) {
    if (!text) return false;
    while (*text == u' ' || *text == u'\t' || *text == u'\n' || *text == u'\r' || *text == u'\v' || *text == u'\f') ++text;
    // Reset here, then filled digit by digit: after a false result the value may hold part of a
    // number and must not be used.
    value = LeadingNumber();
    value.negative = *text == u'-';
    if (*text == u'+' || *text == u'-') ++text;
    if (!(*text >= u'0' && *text <= u'9')) return false;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - u'0');
        // Tests before multiplying, so the magnitude cannot wrap: after 1844674407370955161 a 5
        // still fits (the largest 64-bit number), a 6 does not.
        if (value.magnitude > (UINT64_MAX - digit) / 10) return false;
        value.magnitude = value.magnitude * 10 + digit;
    }
    // "-0" becomes plain 0, so a negative result has a magnitude of at least 1; the lowest number
    // accepted is -2^63.
    if (value.magnitude == 0) value.negative = false;
    return !value.negative || value.magnitude <= uint64_t(1) << 63;
}

int codedBaseDataTypeOfMethod(OmxCompuMethod* method) {
    ODBObject* owner = method ? reinterpret_cast<ODBObject*>(method)->getParent() : nullptr;
    OmxDiagCodedTypePtr coded;
    if (owner && owner->getClassId() == eOmxClass_DataObjectProp)
        coded = OmxDataObjectPropPtr(owner)->getDiagCodedType();
    else if (owner && owner->getClassId() == eOmxClass_DtcDop)
        coded = OmxDtcDopPtr(owner)->getDiagCodedType();
    return coded ? static_cast<int>(coded->getBaseDataType()) : 0;
}

bool requestServiceId(OmxRequest& request, uint32_t& id) {
    return orvadb::getMessageIdentifier(reinterpret_cast<ODBObject*>(&request), id);
}

OmxDiagCodedTypePtr codedTypeOf(OmxParam& p, const std::vector<ODBObjectPtr>& layers) {
    // The parameter's own type wins, and the layers are searched only without one.
    if (OmxDiagCodedTypePtr own = p.getDiagCodedType()) return own;
    OmxDataObjectPropPtr dop(orvadb::findParamDop(p, layers).get());
    return dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr();
}

namespace {

// Where a parameter's bits lie: at its BYTE-POSITION (else after the one before) and BIT-POSITION,
// in its coded type's byte order.
orvadb::BitLayout place(OmxParam& p, const OmxDiagCodedTypePtr& ct, uint32_t next) {
    // The parameter's own bit length counts only without a coded type. A length of 0 is refused,
    // since the place of a following parameter without a byte position depends on it.
    const uint32_t bits = ct ? ct->getBitLength() : (p.hasBitLength() ? p.getBitLength() : 0);
    if (bits == 0) throw std::runtime_error("a parameter of unknown length");
    // High byte first unless the coded type says otherwise.
    const bool highLow = !ct || !ct->hasIsHighlowByteOrder() || ct->getIsHighlowByteOrder();
    return orvadb::layoutBits(p.hasBytePosition() ? p.getBytePosition() : next,
                              p.hasBitPosition() ? p.getBitPosition() : 0, bits, highLow);
}

// A constant wider than a number: its bytes stay zero in the default PDU and it is not read back.
bool writable(const orvadb::BitLayout& at) { return at.readable(); }

}  // namespace

std::vector<uint8_t> buildDefaultPdu(OmxRequest& request, const std::vector<ODBObjectPtr>& layers) {
    std::vector<uint8_t> pdu;
    uint32_t next = 0;
    for (uint32_t i = 0; i < request.getParamsCount(); ++i) {
        OmxParamPtr p = request.getParams(i);
        const orvadb::BitLayout at = place(*p, codedTypeOf(*p, layers), next);
        // The buffer only grows, because a parameter may be placed before bytes already laid out.
        // New bytes are zero, which is all that non-constant parameters contribute.
        if (pdu.size() < at.bytePosition + at.byteCount) pdu.resize(at.bytePosition + at.byteCount, 0);
        if (paramTypeOf(p.object()) == eOmxParamType_CodedConst && writable(at))
            orvadb::writeBits(at, std::strtoull(orvadb::toUtf8(p->getCodedValue()).c_str(), nullptr, 10), pdu.data());
        // A parameter at byte 1 that covers 2 bytes makes the next free byte 3.
        next = at.bytePosition + at.byteCount;
    }
    return pdu;
}

void setRequestPdu(OmxRequest& request, const std::vector<uint8_t>& pdu, const std::vector<ODBObjectPtr>& layers) {
    // The new values are collected first and stored after the loop, so an exception on a later
    // parameter leaves the request unchanged.
    std::vector<std::pair<OmxParamPtr, CString>> writes;
    uint32_t next = 0;
    for (uint32_t i = 0; i < request.getParamsCount(); ++i) {
        OmxParamPtr p = request.getParams(i);
        const orvadb::BitLayout at = place(*p, codedTypeOf(*p, layers), next);
        // Moved on before the skip below, because parameters that are not written still take up
        // their bytes.
        next = at.bytePosition + at.byteCount;
        if (paramTypeOf(p.object()) != eOmxParamType_CodedConst || !writable(at)) continue;
        if (!at.fitsIn(pdu.size())) throw std::runtime_error("the PDU is too short");
        CString t;
        t.Format(u"%llu", static_cast<unsigned long long>(orvadb::readBits(at, pdu.data())));
        writes.emplace_back(p, t);
    }
    // Compared as text: a stored "034" is rewritten as "34" even though the number is the same.
    for (auto& [p, t] : writes)
        if (CString(p->getCodedValue()) != t) p->setCodedValue(static_cast<const char16_t*>(t));
}
