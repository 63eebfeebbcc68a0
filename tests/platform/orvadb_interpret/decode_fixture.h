// What the decode tests share: PDUs from text, a readable record of each decoded parameter, and
// the decode of a response of a database against a layer list.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/lorvane/JqvByteField.h"
#include "platform/orvadb/interpret.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/orvadb.h"
#include "platform/tekrun/TekrunComPrimitive.h"
#include "platform/tekrun/TekrunResponse.h"

namespace decodetest {

inline std::string u8(const std::u16string& s) { return orvadb::toUtf8(s); }

inline std::shared_ptr<JqvByteFieldImpl> field(const char16_t* text) {
    auto f = JqvByteFieldImpl::createInstance();
    f->init(text);
    return f;
}

// What a test reads of one decoded parameter: name, value text (numbers of plain values as
// decimal) and the start of its error description ("" when none).
struct Seen {
    std::string name, value, error;
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Seen& s) { return o << s.name << "=" << s.value << " (" << s.error << ")"; }

inline std::string valueText(const TekrunParameter& p) {
    JqvPtr<TekrunValue> v = p.getValue();
    if (!v) return "<none>";
    try {
        return u8(v->getText());
    } catch (const JqvException&) {
        return "<no text>";
    }
}

inline void collect(const TekrunParameter& p, const std::string& prefix, std::vector<Seen>& out) {
    const JqvPtr<TekrunError> e = p.getError();
    out.push_back({prefix + u8(p.getShortName()), valueText(p), e ? u8(e->getCodeDescription()) : ""});
    for (uint32_t i = 0; i < p.getChildCount(); ++i) collect(*p.getChild(i), prefix + u8(p.getShortName()) + ".", out);
}

inline std::vector<Seen> seenOf(const TekrunResponse& out) {
    std::vector<Seen> seen;
    for (uint32_t i = 0; i < out.getParameterCount(); ++i) collect(*out.getParameter(i), "", seen);
    return seen;
}

// Decodes the PDU against the response as the interpretation does; null layers: none.
inline JqvPtr<TekrunResponse> decodeWith(ODBObject* response, const char16_t* pdu, const char16_t* request,
                                         const std::vector<ODBObjectPtr>* layers) {
    JqvPtr<TekrunResponse> out(new TekrunResponse);
    OmxResponsePtr r(response);
    EXPECT_TRUE(r);
    if (!r) return out;
    OmxInterpretInfo info(false);
    info.setResponsePdu(field(pdu));
    info.setRequestPdu(field(request));
    info.setResult(out->getResult());
    info.setLayerContext({layers, 0});
    info.setSingleInterpretation(true);
    orvadb::decodeResponse(*r, info, nullptr);
    return out;
}

}  // namespace decodetest
