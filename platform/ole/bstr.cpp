/*
 * Implements length-prefixed BSTR strings, and beside them UTF-8 and UTF-16 conversion and
 * case-insensitive comparison. The allocating functions end in allocBytes, whose length prefix
 * SysStringByteLen reads and SysFreeString steps back over, so these two accept only null or a
 * pointer to the start of such a string. The ole helpers work on plain views and never touch that
 * prefix; both comparisons rest on foldCase.
 */
#include "platform/ole/bstr.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

// Layout: a 32-bit byte length, the characters, one zero character. The BSTR points at the
// characters, so it can be read as a zero-terminated string.
namespace {

// The prefix keeps the exact byte count, not the rounded one: 3 bytes get a payload of 4 and a
// block of 4 + 4 + 2 = 10, with the last 3 bytes zeroed. Null data gives a zero-filled string of
// the requested length. The caller releases the result with SysFreeString.
BSTR allocBytes(const void* data, uint32_t bytes)
{
    // Round the payload up to whole characters so the terminator stays aligned.
    size_t payload = (static_cast<size_t>(bytes) + 1) & ~size_t(1);
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + payload + sizeof(OLECHAR)));
    if (!block) return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    char* chars = block + sizeof(uint32_t);
    if (data) std::memcpy(chars, data, bytes);
    else std::memset(chars, 0, bytes);
    std::memset(chars + bytes, 0, payload - bytes + sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(chars);
}

size_t olestrLen(LPCOLESTR s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text)
{
    // Null stays null, while an empty text gets a real block of length 0.
    if (!text) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(olestrLen(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // The limit keeps the doubled length within 32 bits: 0x3FFFFFFF characters make 0x7FFFFFFE
    // bytes.
    if (length > 0x3FFFFFFFu) return nullptr;
    return allocBytes(text, length * static_cast<uint32_t>(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length)
{
    if (length > 0x7FFFFFFFu) return nullptr;
    return allocBytes(bytes, length);
}

int SysReAllocString(BSTR* target, LPCOLESTR text)
{
    if (!target) return 0;
    // Null text becomes an allocated empty string, not a null BSTR. The old string is freed only
    // once the new one exists, so a failed allocation leaves the target unchanged and text may
    // point into it.
    BSTR fresh = text ? SysAllocString(text) : SysAllocStringLen(nullptr, 0);
    if (!fresh) return 0;
    SysFreeString(*target);
    *target = fresh;
    return 1;
}

int SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length)
{
    if (!target) return 0;
    BSTR fresh = SysAllocStringLen(text, length);  // text may point into *target: copy first
    if (!fresh) return 0;
    SysFreeString(*target);
    *target = fresh;
    return 1;
}

void SysFreeString(BSTR text)
{
    // The block handed out by malloc begins at the length prefix, four bytes before the
    // characters.
    if (text) std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

UINT SysStringByteLen(BSTR text)
{
    if (!text) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes;
}

// An odd byte length rounds down, so 3 bytes count as one character.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace ole {

// Malformed input never stops the conversion: each bad position yields U+FFFD and advances by one
// byte, so decoding picks up again at the next valid lead byte. A cut-off E2 82 at the end gives
// two replacement characters.
std::u16string fromUtf8(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out.push_back(0xFFFD); ++i; continue; }
        if (i + static_cast<size_t>(len) > n) { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point allowed for each sequence length, indexed by len. It rejects
        // overlong forms: C0 80 decodes to 0, which is below 0x80.
        static const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here; the upper ten bits give D83D and the lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string toUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // Only a high surrogate directly followed by a low one is joined, D83D DE00 becoming
        // U+1F600. A lone surrogate turns into U+FFFD, so such text does not survive a round trip.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Maps one unit to one unit without any locale; characters outside the ranges handled here come
// back unchanged.
char16_t foldCase(char16_t c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<char16_t>(c + 32);
    if (c < 0xC0) return c;
    // Latin-1 and Latin Extended-A, the letters names and keys of macros use.
    if (c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149) {
        // In these two ranges the capital has the odd code, so 0x139 gives 0x13A; outside them the
        // even code moves up, as 0x100 to 0x101.
        bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);  // Greek
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
    return c;
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b)
{
    // Comparing lengths first is valid because folding never changes the number of units.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}

// Orders by folded code value, not by dictionary rules. When one text is a prefix of the other the
// shorter comes first, so "ab" sorts before "ABC".
int compareNoCase(std::u16string_view a, std::u16string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = foldCase(a[i]), y = foldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace ole

namespace ole {

bool isRegularFile(std::u16string_view path)
{
    // stat follows symbolic links, so a link to a regular file counts; a directory, a missing file
    // or a failed stat gives false.
    struct stat st{};
    return !path.empty() && ::stat(toUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace ole
