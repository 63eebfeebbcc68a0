#include "platform/win32/wtext.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

bool isSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int digitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

// Reads sign and magnitude the way the runtime's strto* functions do. The magnitude saturates
// at UINT64_MAX (overflow set).
struct Parsed {
  bool negative = false;
  bool any = false;
  bool overflow = false;
  uint64_t magnitude = 0;
  const char16_t* end = nullptr;
};

Parsed parseInteger(const char16_t* text, int base) {
  Parsed r;
  r.end = text;
  if (!text || base < 0 || base == 1 || base > 36) return r;
  const char16_t* p = text;
  while (isSpace(*p)) ++p;
  if (*p == u'+' || *p == u'-') {
    r.negative = *p == u'-';
    ++p;
  }
  if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') &&
      digitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == u'0' ? 8 : 10;
  }
  for (; digitValue(*p) < base; ++p) {
    r.any = true;
    const uint64_t d = static_cast<uint64_t>(digitValue(*p));
    if (r.magnitude > (std::numeric_limits<uint64_t>::max() - d) / static_cast<uint64_t>(base))
      r.overflow = true;
    else
      r.magnitude = r.magnitude * static_cast<uint64_t>(base) + d;
  }
  if (r.any) r.end = p;
  return r;
}

template <typename T>
T signedResult(const Parsed& r) {
  constexpr uint64_t maxPos = static_cast<uint64_t>(std::numeric_limits<T>::max());
  if (!r.any) return 0;
  if (r.negative) {
    if (r.overflow || r.magnitude > maxPos + 1) {
      errno = ERANGE;
      return std::numeric_limits<T>::min();
    }
    return static_cast<T>(0 - r.magnitude);
  }
  if (r.overflow || r.magnitude > maxPos) {
    errno = ERANGE;
    return std::numeric_limits<T>::max();
  }
  return static_cast<T>(r.magnitude);
}

template <typename T>
T unsignedResult(const Parsed& r) {
  constexpr uint64_t maxVal = static_cast<uint64_t>(std::numeric_limits<T>::max());
  if (!r.any) return 0;
  if (r.overflow || r.magnitude > maxVal) {
    errno = ERANGE;
    return std::numeric_limits<T>::max();
  }
  const T v = static_cast<T>(r.magnitude);
  return r.negative ? static_cast<T>(0 - v) : v;
}

void setEnd(char16_t** end, const char16_t* p) {
  if (end) *end = const_cast<char16_t*>(p);
}

template <typename U>
char16_t* toText(U magnitude, bool negative, char16_t* buffer, int radix) {
  if (!buffer) return buffer;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  char16_t tmp[72];
  int n = 0;
  do {
    const int d = static_cast<int>(magnitude % static_cast<U>(radix));
    tmp[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
    magnitude /= static_cast<U>(radix);
  } while (magnitude != 0);
  char16_t* out = buffer;
  if (negative) *out++ = u'-';
  while (n > 0) *out++ = tmp[--n];
  *out = 0;
  return buffer;
}

locale_t cLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

}  // namespace

int32_t _wtoi(const char16_t* text) { return signedResult<int32_t>(parseInteger(text, 10)); }
int32_t _wtol(const char16_t* text) { return _wtoi(text); }
int64_t _wtoi64(const char16_t* text) { return signedResult<int64_t>(parseInteger(text, 10)); }

int32_t wcstol(const char16_t* text, char16_t** end, int base) {
  const Parsed r = parseInteger(text, base);
  setEnd(end, r.end);
  return signedResult<int32_t>(r);
}

uint32_t wcstoul(const char16_t* text, char16_t** end, int base) {
  const Parsed r = parseInteger(text, base);
  setEnd(end, r.end);
  return unsignedResult<uint32_t>(r);
}

int64_t _wcstoi64(const char16_t* text, char16_t** end, int base) {
  const Parsed r = parseInteger(text, base);
  setEnd(end, r.end);
  return signedResult<int64_t>(r);
}

uint64_t _wcstoui64(const char16_t* text, char16_t** end, int base) {
  const Parsed r = parseInteger(text, base);
  setEnd(end, r.end);
  return unsignedResult<uint64_t>(r);
}

int _wscanUnsignedAndChar(const char16_t* text, uint32_t* value) {
  if (!text) return -1;
  const char16_t* p = text;
  while (isSpace(*p)) ++p;
  if (!*p) return -1;
  const Parsed r = parseInteger(p, 10);
  if (!r.any) return 0;
  if (value) *value = unsignedResult<uint32_t>(r);
  return *r.end ? 2 : 1;
}

double wcstod(const char16_t* text, char16_t** end) {
  setEnd(end, text);
  if (!text) return 0.0;
  // Only ASCII can belong to a number: copy up to the first other character and let the C
  // locale's strtod decide, so the program's locale never changes the decimal point.
  std::string ascii;
  const char16_t* p = text;
  for (; *p && *p < 0x80; ++p) ascii.push_back(static_cast<char>(*p));
  char* stop = nullptr;
  const double v = strtod_l(ascii.c_str(), &stop, cLocale());
  setEnd(end, text + (stop - ascii.c_str()));
  return v;
}

double _wtof(const char16_t* text) { return wcstod(text, nullptr); }

char16_t* _itow(int32_t value, char16_t* buffer, int radix) {
  if (radix == 10 && value < 0)
    return toText<uint32_t>(0u - static_cast<uint32_t>(value), true, buffer, radix);
  return toText<uint32_t>(static_cast<uint32_t>(value), false, buffer, radix);
}
char16_t* _ltow(int32_t value, char16_t* buffer, int radix) { return _itow(value, buffer, radix); }
char16_t* _ultow(uint32_t value, char16_t* buffer, int radix) {
  return toText<uint32_t>(value, false, buffer, radix);
}
char16_t* _i64tow(int64_t value, char16_t* buffer, int radix) {
  if (radix == 10 && value < 0)
    return toText<uint64_t>(0u - static_cast<uint64_t>(value), true, buffer, radix);
  return toText<uint64_t>(static_cast<uint64_t>(value), false, buffer, radix);
}
char16_t* _ui64tow(uint64_t value, char16_t* buffer, int radix) {
  return toText<uint64_t>(value, false, buffer, radix);
}

size_t wcslen(const char16_t* s) { return s ? std::char_traits<char16_t>::length(s) : 0; }

size_t wcsnlen(const char16_t* s, size_t max) {
  size_t n = 0;
  if (s)
    while (n < max && s[n]) ++n;
  return n;
}

int wcscmp(const char16_t* a, const char16_t* b) { return wcsncmp(a, b, static_cast<size_t>(-1)); }

int wcsncmp(const char16_t* a, const char16_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (!a[i]) return 0;
  }
  return 0;
}

char16_t towupper16(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  return c;
}

char16_t towlower16(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  if (c == 0x178) return 0xFF;
  return c;
}

int _wcsicmp(const char16_t* a, const char16_t* b) {
  return _wcsnicmp(a, b, static_cast<size_t>(-1));
}

int _wcsnicmp(const char16_t* a, const char16_t* b, size_t n) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = lower(a[i]), y = lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

const char16_t* wcschr(const char16_t* s, char16_t c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}
char16_t* wcschr(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(s), c));
}

const char16_t* wcsrchr(const char16_t* s, char16_t c) {
  const char16_t* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return found;
  }
}
char16_t* wcsrchr(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(s), c));
}

const char16_t* wcsstr(const char16_t* s, const char16_t* part) {
  const std::u16string_view hay(s), needle(part);
  const size_t at = hay.find(needle);
  return at == std::u16string_view::npos ? nullptr : s + at;
}
char16_t* wcsstr(char16_t* s, const char16_t* part) {
  return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(s), part));
}

char16_t* wcscpy(char16_t* dst, const char16_t* src) {
  char16_t* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

char16_t* wcsncpy(char16_t* dst, const char16_t* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

char16_t* wcscat(char16_t* dst, const char16_t* src) {
  wcscpy(dst + wcslen(dst), src);
  return dst;
}

int wcsncpy_s(char16_t* dst, size_t size, const char16_t* src, size_t count) {
  if (!dst || size == 0) return EINVAL;
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  const size_t n = wcsnlen(src, count);
  if (n >= size) {
    dst[0] = 0;
    return ERANGE;
  }
  std::char_traits<char16_t>::copy(dst, src, n);
  dst[n] = 0;
  return 0;
}

int wcscpy_s(char16_t* dst, size_t size, const char16_t* src) {
  return wcsncpy_s(dst, size, src, static_cast<size_t>(-1));
}

int wcscat_s(char16_t* dst, size_t size, const char16_t* src) {
  if (!dst || size == 0) return EINVAL;
  const size_t have = wcsnlen(dst, size);
  if (have == size) {
    dst[0] = 0;
    return EINVAL;
  }
  if (!src) {
    dst[0] = 0;
    return EINVAL;
  }
  const size_t add = wcslen(src);
  if (have + add >= size) {
    dst[0] = 0;
    return ERANGE;
  }
  std::char_traits<char16_t>::copy(dst + have, src, add + 1);
  return 0;
}

int iswdigit16(char16_t c) { return c >= u'0' && c <= u'9'; }
int iswspace16(char16_t c) { return isSpace(c); }
int iswxdigit16(char16_t c) { return digitValue(c) < 16; }
