// BSTR: UTF-16 text with its length stored in front, owned by whoever holds the pointer.
#pragma once
#include "platform/ole/oletypes.h"
#include <string>
#include <string_view>

using BSTR = OLECHAR*;

BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // null text: zero-filled
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
int SysReAllocString(BSTR* target, LPCOLESTR text);
int SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace ole {

inline BSTR allocBstr(std::u16string_view text)
{
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}
// A null BSTR reads as empty, as Windows treats it.
inline std::u16string_view bstrView(BSTR text)
{
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// The text of a BSTR argument of an automation member; a null BSTR reads as empty.
inline std::u16string bstrText(BSTR text) { return std::u16string(bstrView(text)); }
inline bool isEmptyBstr(BSTR text) { return !text || SysStringLen(text) == 0; }
// A path argument names an existing regular file (not a folder, not a missing file).
bool isRegularFile(std::u16string_view path);

// UTF-8 <-> UTF-16. Invalid input becomes U+FFFD; nothing is dropped silently.
std::u16string fromUtf8(std::string_view text);
std::string toUtf8(std::u16string_view text);
// ASCII-and-Latin case folding used for member names and keys compared without case.
char16_t foldCase(char16_t c);
bool equalsNoCase(std::u16string_view a, std::u16string_view b);
int compareNoCase(std::u16string_view a, std::u16string_view b);

// Owns one BSTR; frees it on destruction.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : p_(allocBstr(text)) {}
    Bstr(const Bstr& o) : p_(o.p_ ? SysAllocStringLen(o.p_, SysStringLen(o.p_)) : nullptr) {}
    Bstr(Bstr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Bstr& operator=(Bstr o) noexcept { std::swap(p_, o.p_); return *this; }
    ~Bstr() { SysFreeString(p_); }
    static Bstr attach(BSTR b) { Bstr r; r.p_ = b; return r; }
    BSTR get() const { return p_; }
    BSTR* out() { SysFreeString(p_); p_ = nullptr; return &p_; }
    BSTR detach() { BSTR r = p_; p_ = nullptr; return r; }
    std::u16string_view view() const { return bstrView(p_); }
    std::u16string str() const { return std::u16string(view()); }
    UINT length() const { return SysStringLen(p_); }

private:
    BSTR p_ = nullptr;
};

}  // namespace ole
