/*
 * Converts GUIDs to and from text, and compares, orders and hashes them. Narrow and wide text
 * share one parser, and the wide formatter widens the narrow one's output, so the two widths can't
 * drift apart. The Windows-named functions at the end wrap these with argument checks and result
 * codes.
 */
#include "platform/ole/guid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, 8) == 0;
}

// Compares the same fields as equality does, so two GUIDs are equivalent in an ordered container
// exactly when they are equal.
bool operator<(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    return std::memcmp(a.Data4, b.Data4, 8) < 0;
}

namespace ole {

namespace {

// The wide parameter matters: cut to a byte, U+0130 would pass for '0'.
int hexValue(char32_t c)
{
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Writes out only on success; a refused text leaves the caller's GUID as it was.
template <class Str>
bool parseAny(Str text, GUID& out)
{
    size_t n = text.size();
    size_t pos = 0;
    bool braced = n > 0 && text[0] == '{';
    if (braced) {
        // 32 digits and 4 hyphens make 36 characters, 38 with braces. Fixing the length here lets
        // the loops below index without bounds checks.
        if (n != 38 || text[37] != '}') return false;
        pos = 1;
    } else if (n != 36) {
        return false;
    }
    // Groups of 8-4-4-4-12 hex digits.
    static const int groups[] = {8, 4, 4, 4, 12};
    uint8_t bytes[16];
    int byte = 0;
    for (int g = 0; g < 5; ++g) {
        if (g > 0) {
            if (text[pos] != '-') return false;
            ++pos;
        }
        for (int k = 0; k < groups[g]; k += 2) {
            int hi = hexValue(static_cast<char32_t>(text[pos]));
            int lo = hexValue(static_cast<char32_t>(text[pos + 1]));
            if (hi < 0 || lo < 0) return false;
            bytes[byte++] = static_cast<uint8_t>(hi * 16 + lo);
            pos += 2;
        }
    }
    GUID g;
    // Digits are read most significant first, so "00020400" gives 0x00020400 on a host of either
    // byte order.
    g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    out = g;
    return true;
}

}  // namespace

bool parseGuid(std::u16string_view text, GUID& out) { return parseAny(text, out); }
bool parseGuid(std::string_view text, GUID& out) { return parseAny(text, out); }

std::string formatGuidA(const GUID& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

std::u16string formatGuid(const GUID& g)
{
    std::string a = formatGuidA(g);
    // The text is pure ASCII, so copying each char into one UTF-16 unit is exact.
    return std::u16string(a.begin(), a.end());
}

GUID guidOf(std::string_view text)
{
    GUID g;
    if (!parseGuid(text, g)) {
        std::fprintf(stderr, "malformed GUID literal: %.*s\n", static_cast<int>(text.size()), text.data());
        std::abort();
    }
    return g;
}

size_t GuidHash::operator()(const GUID& g) const noexcept
{
    uint64_t a, b;
    // Data1, Data2 and Data3 fill the first 8 bytes without padding (4 + 2 + 2). Multiplying one
    // half keeps equal halves from cancelling to 0 in the XOR.
    std::memcpy(&a, &g, 8);
    std::memcpy(&b, g.Data4, 8);
    return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
}

}  // namespace ole

namespace {
// Needs a non-null, zero-terminated text; both callers check for null first.
size_t olestrLen(LPCOLESTR s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}
}  // namespace

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!text || !clsid) return E_INVALIDARG;
    if (!ole::parseGuid(std::u16string_view(text, olestrLen(text)), *clsid)) return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    if (!text || !iid) return E_INVALIDARG;
    if (!ole::parseGuid(std::u16string_view(text, olestrLen(text)), *iid)) return E_INVALIDARG;
    return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size)
{
    std::u16string s = ole::formatGuid(guid);
    // The braced form needs room for 39 units, the zero included; with less, nothing is written.
    if (!buffer || size < static_cast<int>(s.size()) + 1) return 0;
    std::copy(s.begin(), s.end(), buffer);
    buffer[s.size()] = 0;
    return static_cast<int>(s.size()) + 1;
}
