#include "editors/special/ModelHelpers.h"

#include <stdexcept>

#include "platform/orvadb/layers.h"
#include "platform/orvadb/param_lookup.h"
#include "platform/win32/wtext.h"

int paramTypeOf(const ODBObject* param) {
    if (!param) return 0;
    const DbObjectClass c = param->getClassId();
    if (c >= 72 && c <= 81) return c - 71;
    if (c == 204) return 11;
    if (c == 356) return 12;
    return 0;
}

int hexWidthOf(const OmxDiagCodedType* codedType) {
    if (!codedType) return 4;
    const uint32_t bits = codedType->getBitLength();
    return static_cast<int>(2 * (bits / 8) + (bits % 8 ? 2 : 0));
}

CString padHex(CString text, int width) {
    if (text.IsEmpty()) return text;
    while (text.GetLength() < width) text.Insert(0, u'0');
    return text;
}

bool leadingDecimal(const char16_t* text, int32_t& value) {
    if (!text) return false;
    char16_t* end = nullptr;
    value = wcstol(text, &end, 10);
    return end && end != text;
}

std::vector<ODBObjectPtr> collectInheritedLayers(ODBObject* layer, bool includeSelf) {
    std::vector<ODBObjectPtr> out;
    if (!layer) return out;
    std::vector<ODBObjectPtr> todo{ODBObjectPtr(layer)};
    auto seen = [&](ODBObject* o) {
        for (const ODBObjectPtr& x : out)
            if (x.get() == o) return true;
        return o == layer;
    };
    if (includeSelf) out.emplace_back(layer);
    // Breadth first: the direct parents before theirs.
    for (size_t i = 0; i < todo.size(); ++i)
        for (ODBObjectPtr& p : orvadb::getParentLayers(todo[i].get()))
            if (!seen(p.get())) {
                out.push_back(p);
                todo.push_back(p);
            }
    return out;
}

bool requestServiceId(OmxRequest& request, uint32_t& id) {
    return orvadb::getMessageIdentifier(reinterpret_cast<ODBObject*>(&request), id);
}

OmxDiagCodedTypePtr codedTypeOf(OmxParam& p, const std::vector<ODBObjectPtr>& layers) {
    if (OmxDiagCodedTypePtr own = p.getDiagCodedType()) return own;
    OmxDataObjectPropPtr dop(orvadb::findParamDop(p, layers).get());
    return dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr();
}

namespace {

struct Placed {
    uint32_t at = 0, bytes = 0;
};

Placed place(OmxParam& p, const OmxDiagCodedTypePtr& ct, uint32_t next) {
    Placed r;
    r.at = p.hasBytePosition() ? p.getBytePosition() : next;
    const uint32_t bits = ct ? ct->getBitLength() : (p.hasBitLength() ? p.getBitLength() : 0);
    if (bits == 0) throw std::runtime_error("a parameter of unknown length");
    r.bytes = (bits + 7) / 8;
    return r;
}

}  // namespace

std::vector<uint8_t> buildDefaultPdu(OmxRequest& request, const std::vector<ODBObjectPtr>& layers) {
    std::vector<uint8_t> pdu;
    uint32_t next = 0;
    for (uint32_t i = 0; i < request.getParamsCount(); ++i) {
        OmxParamPtr p = request.getParams(i);
        const Placed at = place(*p, codedTypeOf(*p, layers), next);
        if (pdu.size() < at.at + at.bytes) pdu.resize(at.at + at.bytes, 0);
        if (paramTypeOf(p.object()) == 1) {
            uint64_t v = static_cast<uint32_t>(wcstoul(CString(p->getCodedValue()), nullptr, 10));
            for (uint32_t b = at.bytes; b-- > 0; v >>= 8) pdu[at.at + b] = static_cast<uint8_t>(v & 0xFF);
        }
        next = at.at + at.bytes;
    }
    return pdu;
}

void setRequestPdu(OmxRequest& request, const std::vector<uint8_t>& pdu, const std::vector<ODBObjectPtr>& layers) {
    std::vector<std::pair<OmxParamPtr, CString>> writes;
    uint32_t next = 0;
    for (uint32_t i = 0; i < request.getParamsCount(); ++i) {
        OmxParamPtr p = request.getParams(i);
        const Placed at = place(*p, codedTypeOf(*p, layers), next);
        next = at.at + at.bytes;
        if (paramTypeOf(p.object()) != 1) continue;
        if (pdu.size() < at.at + at.bytes) throw std::runtime_error("the PDU is too short");
        uint64_t v = 0;
        for (uint32_t b = 0; b < at.bytes; ++b) v = (v << 8) | pdu[at.at + b];
        CString t;
        t.Format(u"%llu", static_cast<unsigned long long>(v));
        writes.emplace_back(p, t);
    }
    for (auto& [p, t] : writes)
        if (CString(p->getCodedValue()) != t) p->setCodedValue(static_cast<const char16_t*>(t));
}
