// Globally unique ids of classes, interfaces and type libraries, and their "{...}" text form.
#pragma once
#include "platform/ole/oletypes.h"
#include <cstddef>
#include <string>
#include <string_view>

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend bool operator==(const GUID& a, const GUID& b);
    friend bool operator<(const GUID& a, const GUID& b);
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace ole {

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional, hex digits of any case).
bool parseGuid(std::u16string_view text, GUID& out);
bool parseGuid(std::string_view text, GUID& out);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::u16string formatGuid(const GUID& g);
std::string formatGuidA(const GUID& g);
// For constants: aborts on a malformed literal, so a typo shows at the first run.
GUID guidOf(std::string_view text);

struct GuidHash {
    size_t operator()(const GUID& g) const noexcept;
};

}  // namespace ole

// Windows' names for the same operations.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// Writes the braced form and a terminating zero; answers the characters written including it, 0 when too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);
