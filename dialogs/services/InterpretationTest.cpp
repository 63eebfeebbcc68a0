#include "dialogs/services/InterpretationTest.h"

#include <cstdlib>
#include <string>

#include "document/DbManager.h"
#include "editors/special/ModelHelpers.h"
#include "navigators/OutputView.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace {

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

CString hexOf(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  CString text;
  for (size_t i = from; i < from + count && i < bytes.size(); ++i) {
    CString b;
    b.Format(i == from ? u"%02X" : u" %02X", bytes[i]);
    text += b;
  }
  return text;
}

// The value of a coded constant, 0 when it is no number.
uint64_t codedValueOf(OmxParam& p) {
  const std::string text = CString(p.getCodedValue()).ToUtf8();
  return std::strtoull(text.c_str(), nullptr, 10);
}

// The response of a service whose first coded constant equals the PDU's first byte.
OmxResponsePtr chooseResponse(OmxDiagService& service, uint8_t first) {
  auto matches = [&](const OmxResponsePtr& r) {
    if (!r) return false;
    for (uint32_t i = 0; i < r->getParamsCount(); ++i) {
      OmxParamPtr p = r->getParams(i);
      if (paramTypeOf(p.object()) != 1) continue;
      return (!p->hasBytePosition() || p->getBytePosition() == 0) && codedValueOf(*p) == first;
    }
    return false;
  };
  for (uint32_t i = 0; i < service.getPosResponseRefsCount(); ++i)
    if (OmxResponsePtr r(service.getPosResponseRefsTarget(i)); matches(r)) return r;
  for (uint32_t i = 0; i < service.getNegResponseRefsCount(); ++i)
    if (OmxResponsePtr r(service.getNegResponseRefsTarget(i)); matches(r)) return r;
  return {};
}

}  // namespace

std::vector<ODBObjectPtr> collectLocationLayers(ODBObject* layer) {
  return layer ? collectInheritedLayers(layer, true) : std::vector<ODBObjectPtr>();
}

CString normalizePduText(const CString& text) {
  std::u16string kept;
  CString trimmed = text;
  trimmed.Trim();
  for (int i = 0; i < trimmed.GetLength(); ++i)
    if (char16_t c = trimmed[i]; isHexDigit(c) || c == u',' || c == u' ') kept += c;
  std::u16string result, token;
  for (char16_t c : kept) {
    if (c == u' ' || c == u',') {
      if (!token.empty()) result += token + u",";
      token.clear();
    } else {
      token += c;
    }
  }
  result += token;
  return CString(result.c_str());
}

bool pduBytesOf(const CString& normalized, std::vector<uint8_t>& bytes) {
  bytes.clear();
  auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  std::u16string token;
  auto flush = [&]() {
    if (token.size() % 2) token.insert(token.begin(), u'0');
    for (size_t i = 0; i + 1 < token.size(); i += 2) {
      const int hi = digit(token[i]), lo = digit(token[i + 1]);
      if (hi < 0 || lo < 0) return false;
      bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    token.clear();
    return true;
  };
  for (int i = 0; i < normalized.GetLength(); ++i) {
    if (normalized[i] == u',') {
      if (!flush()) return false;
    } else {
      token += normalized[i];
    }
  }
  return flush() && !bytes.empty();
}

void InterpretTestPdu(InterpretationTest&, ODBObject* element, const std::vector<ODBObjectPtr>* layers,
                      const std::vector<uint8_t>& request, const std::vector<uint8_t>& response, DbManager* manager,
                      int) {
  COutputView* out = manager ? manager->getOutputView() : nullptr;
  if (!out || !element || response.empty()) return;
  auto line = [&](const CString& text) { out->addLine(text, kOutputInterpretation); };
  OmxResponsePtr chosen;
  if (OmxDiagServicePtr service{element}) chosen = chooseResponse(*service, response.front());
  else chosen = OmxResponsePtr(element);
  line(u"Interpretation of " + CString(element->getPath()));
  line(u"Request: " + hexOf(request, 0, request.size()));
  line(u"Response: " + hexOf(response, 0, response.size()));
  if (!chosen) {
    line(u"No response matches the first byte of the response PDU");
    return;
  }
  line(CString(chosen->getShortName()));
  const std::vector<ODBObjectPtr> none;
  uint32_t next = 0;
  for (uint32_t i = 0; i < chosen->getParamsCount(); ++i) {
    OmxParamPtr p = chosen->getParams(i);
    const uint32_t at = p->hasBytePosition() ? p->getBytePosition() : next;
    OmxDiagCodedTypePtr type = codedTypeOf(*p, layers ? *layers : none);
    const uint32_t bits = type ? type->getBitLength() : (p->hasBitLength() ? p->getBitLength() : 0);
    const uint32_t length = bits ? (bits + 7) / 8 : (at < response.size() ? static_cast<uint32_t>(response.size() - at) : 0);
    CString text = u"  " + CString(p->getShortName()) + u" = ";
    if (at + length > response.size() || length == 0) {
      text += u"(not in the PDU)";
    } else {
      text += hexOf(response, at, length);
      if (paramTypeOf(p.object()) == 1) {
        uint64_t value = 0;
        for (uint32_t b = 0; b < length && b < 8; ++b) value = (value << 8) | response[at + b];
        if (value != codedValueOf(*p)) text += u"  (coded value " + CString(p->getCodedValue()) + u" expected)";
      }
    }
    line(text);
    next = at + length;
  }
}
