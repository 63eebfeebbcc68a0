#include "platform/mfc/afxstr.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace {

std::atomic<AfxStringResourceLoader> g_loader{nullptr};

std::u16string fromUtf8(const char* s, size_t n) {
  const QString q = QString::fromUtf8(s, static_cast<qsizetype>(n));
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}

size_t length16(LPCTSTR s) { return s ? std::char_traits<char16_t>::length(s) : 0; }

bool isSpace(char16_t c) {
  if (c < 0x80) return c == u' ' || (c >= u'\t' && c <= u'\r');
  return QChar(c).isSpace();
}

bool inSet(char16_t c, LPCTSTR set) {
  if (!set) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

char16_t foldCase(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  return QChar::toCaseFolded(c);
}

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// ---------------------------------------------------------------- printf engine

enum class Want { Int8, Int16, Int32, Int64, Double, Text16, Text8, Pointer };

// Where the formatter takes its arguments from: the typed list of Format, or a va_list.
class ArgSource {
 public:
  virtual ~ArgSource() = default;
  virtual bool integer(Want w, bool& negativeOk, uint64_t& bits) = 0;
  virtual bool floating(double& v) = 0;
  virtual bool text16(std::u16string& out, bool& isNull) = 0;
  virtual bool text8(std::string& out, bool& isNull) = 0;
  virtual bool pointer(const void*& p) = 0;
};

// Truncates to the width the conversion reads, as a Windows callee would.
uint64_t narrowBits(uint64_t bits, Want w) {
  switch (w) {
    case Want::Int8: return bits & 0xFF;
    case Want::Int16: return bits & 0xFFFF;
    case Want::Int32: return bits & 0xFFFFFFFFu;
    default: return bits;
  }
}

class TypedArgs : public ArgSource {
 public:
  TypedArgs(const CStringFormatArg* args, size_t count) : args_(args), count_(count) {}

  bool integer(Want w, bool&, uint64_t& bits) override {
    const CStringFormatArg* a = take();
    if (!a) return false;
    switch (a->kind) {
      case CStringFormatArg::Signed: bits = static_cast<uint64_t>(a->i); break;
      case CStringFormatArg::Unsigned: bits = a->u; break;
      case CStringFormatArg::Floating: bits = static_cast<uint64_t>(static_cast<int64_t>(a->d)); break;
      default: bits = reinterpret_cast<uintptr_t>(a->p); break;
    }
    bits = narrowBits(bits, w);
    return true;
  }
  bool floating(double& v) override {
    const CStringFormatArg* a = take();
    if (!a) return false;
    switch (a->kind) {
      case CStringFormatArg::Signed: v = static_cast<double>(a->i); break;
      case CStringFormatArg::Unsigned: v = static_cast<double>(a->u); break;
      case CStringFormatArg::Floating: v = a->d; break;
      default: v = 0.0; break;
    }
    return true;
  }
  bool text16(std::u16string& out, bool& isNull) override {
    const CStringFormatArg* a = take();
    if (!a) return false;
    isNull = false;
    if (a->kind == CStringFormatArg::Text16 && a->w)
      out = a->w;
    else if (a->kind == CStringFormatArg::Text8 && a->n)
      out = fromUtf8(a->n, std::char_traits<char>::length(a->n));
    else
      isNull = true;
    return true;
  }
  bool text8(std::string& out, bool& isNull) override {
    const CStringFormatArg* a = take();
    if (!a) return false;
    isNull = false;
    if (a->kind == CStringFormatArg::Text8 && a->n)
      out = a->n;
    else if (a->kind == CStringFormatArg::Text16 && a->w)
      out = QString::fromUtf16(a->w).toStdString();
    else
      isNull = true;
    return true;
  }
  bool pointer(const void*& p) override {
    const CStringFormatArg* a = take();
    if (!a) return false;
    p = a->kind == CStringFormatArg::Signed || a->kind == CStringFormatArg::Unsigned
            ? reinterpret_cast<const void*>(static_cast<uintptr_t>(a->u))
            : a->p;
    return true;
  }

 private:
  const CStringFormatArg* take() { return next_ < count_ ? &args_[next_++] : nullptr; }
  const CStringFormatArg* args_;
  size_t count_;
  size_t next_ = 0;
};

class VaArgs : public ArgSource {
 public:
  explicit VaArgs(va_list args) { va_copy(ap_, args); }
  ~VaArgs() override { va_end(ap_); }

  bool integer(Want w, bool&, uint64_t& bits) override {
    if (w == Want::Int64)
      bits = static_cast<uint64_t>(va_arg(ap_, long long));
    else
      bits = narrowBits(static_cast<uint64_t>(static_cast<int64_t>(va_arg(ap_, int))), w);
    return true;
  }
  bool floating(double& v) override {
    v = va_arg(ap_, double);
    return true;
  }
  bool text16(std::u16string& out, bool& isNull) override {
    const char16_t* s = va_arg(ap_, const char16_t*);
    isNull = !s;
    if (s) out = s;
    return true;
  }
  bool text8(std::string& out, bool& isNull) override {
    const char* s = va_arg(ap_, const char*);
    isNull = !s;
    if (s) out = s;
    return true;
  }
  bool pointer(const void*& p) override {
    p = va_arg(ap_, const void*);
    return true;
  }

 private:
  va_list ap_;
};

struct Spec {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  int precision = -1;
};

void appendAscii(std::u16string& out, std::string_view s) {
  for (char c : s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// Pads body (already holding sign/prefix at its start, prefixLength long) to the width.
void padOut(std::u16string& out, const Spec& field, std::u16string body, size_t prefixLength,
          bool zeroPadAllowed) {
  const size_t width = field.width > 0 ? static_cast<size_t>(field.width) : 0;
  if (body.size() >= width) {
    out += body;
  } else if (field.left) {
    out += body;
    out.append(width - body.size(), u' ');
  } else if (field.zero && zeroPadAllowed) {
    out.append(body, 0, prefixLength);
    out.append(width - body.size(), u'0');
    out.append(body, prefixLength, std::u16string::npos);
  } else {
    out.append(width - body.size(), u' ');
    out += body;
  }
}

void formatInteger(std::u16string& out, const Spec& field, char conv, uint64_t bits, Want w) {
  const bool isSigned = conv == 'd' || conv == 'i';
  bool negative = false;
  uint64_t magnitude = bits;
  if (isSigned) {
    int64_t v;
    switch (w) {
      case Want::Int8: v = static_cast<int8_t>(bits); break;
      case Want::Int16: v = static_cast<int16_t>(bits); break;
      case Want::Int32: v = static_cast<int32_t>(bits); break;
      default: v = static_cast<int64_t>(bits); break;
    }
    negative = v < 0;
    magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  }
  const int base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
  char digits[32];
  std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, magnitude, base);
  std::string text(digits, r.ptr);
  if (conv == 'X')
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  if (field.precision >= 0) {
    if (field.precision == 0 && magnitude == 0) text.clear();
    if (text.size() < static_cast<size_t>(field.precision))
      text.insert(0, static_cast<size_t>(field.precision) - text.size(), '0');
  }
  std::string_view prefix;
  if (isSigned) {
    if (negative)
      prefix = "-";
    else if (field.plus)
      prefix = "+";
    else if (field.space)
      prefix = " ";
  } else if (field.alt && magnitude != 0) {
    if (conv == 'o' && (text.empty() || text[0] != '0')) prefix = "0";
    if (conv == 'x') prefix = "0x";
    if (conv == 'X') prefix = "0X";
  }
  std::u16string body;
  appendAscii(body, prefix);
  appendAscii(body, text);
  padOut(out, field, std::move(body), prefix.size(), field.precision < 0);
}

void formatFloating(std::u16string& out, const Spec& field, char conv, double v) {
  const bool upper = conv >= 'A' && conv <= 'Z';
  const char lower = static_cast<char>(upper ? conv + 32 : conv);
  std::string text;
  const bool negative = std::signbit(v);
  const double mag = negative ? -v : v;
  if (std::isnan(v) || std::isinf(v)) {
    text = std::isnan(v) ? "nan" : "inf";
  } else {
    char buf[1024];  // the longest: 309 integer digits and 300 decimals
    const std::chars_format fmt = lower == 'f'   ? std::chars_format::fixed
                                  : lower == 'e' ? std::chars_format::scientific
                                  : lower == 'a' ? std::chars_format::hex
                                                 : std::chars_format::general;
    int precision = field.precision < 0 ? (lower == 'a' ? -1 : 6) : field.precision;
    if (lower == 'g' && precision == 0) precision = 1;
    precision = std::min(precision, 300);
    std::to_chars_result r = precision < 0
                                 ? std::to_chars(buf, buf + sizeof buf, mag, fmt)
                                 : std::to_chars(buf, buf + sizeof buf, mag, fmt, precision);
    if (lower == 'a') text = "0x";
    if (r.ec == std::errc()) text.append(buf, r.ptr);
    if (field.alt && text.find('.') == std::string::npos) {
      const size_t e = text.find(lower == 'a' ? 'p' : 'e');
      if (e == std::string::npos)
        text.push_back('.');
      else
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(e), '.');
    }
  }
  if (upper)
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  const std::string_view prefix = negative ? "-" : field.plus ? "+" : field.space ? " " : "";
  std::u16string body;
  appendAscii(body, prefix);
  appendAscii(body, text);
  padOut(out, field, std::move(body), prefix.size(), std::isfinite(v));
}

void formatText(std::u16string& out, const Spec& field, std::u16string text, bool isNull) {
  if (isNull) text = u"(null)";
  if (field.precision >= 0 && text.size() > static_cast<size_t>(field.precision))
    text.resize(static_cast<size_t>(field.precision));
  padOut(out, field, std::move(text), 0, false);
}

void formatCore(std::u16string& out, LPCTSTR format, ArgSource& args) {
  if (!format) return;
  const char16_t* p = format;
  while (*p) {
    if (*p != u'%') {
      const char16_t* run = p;
      while (*p && *p != u'%') ++p;
      out.append(run, static_cast<size_t>(p - run));
      continue;
    }
    const char16_t* start = p++;
    if (*p == u'%') {
      out.push_back(u'%');
      ++p;
      continue;
    }
    Spec field;
    for (;; ++p) {
      if (*p == u'-') field.left = true;
      else if (*p == u'+') field.plus = true;
      else if (*p == u' ') field.space = true;
      else if (*p == u'0') field.zero = true;
      else if (*p == u'#') field.alt = true;
      else break;
    }
    auto readNumber = [&](int& target) {
      long long v = 0;
      while (*p >= u'0' && *p <= u'9') {
        v = std::min<long long>(v * 10 + (*p - u'0'), 1 << 20);
        ++p;
      }
      target = static_cast<int>(v);
    };
    auto starInt = [&]() {
      bool ok = true;
      uint64_t bits = 0;
      if (!args.integer(Want::Int32, ok, bits)) return 0;
      return static_cast<int>(static_cast<int32_t>(bits));
    };
    if (*p == u'*') {
      ++p;
      field.width = starInt();
      if (field.width < 0) {
        field.left = true;
        field.width = field.width == INT32_MIN ? 0 : -field.width;
      }
    } else {
      readNumber(field.width);
    }
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        ++p;
        field.precision = starInt();
        if (field.precision < 0) field.precision = -1;
      } else {
        readNumber(field.precision);
      }
    }
    field.width = std::min(field.width, 1 << 20);
    // Size: none, h, hh, l, ll, L, w, I, I32, I64, z, j, t.
    Want size = Want::Int32;
    int textSize = 0;  // -1 narrow, +1 wide, 0 as the conversion says
    if (*p == u'h') {
      ++p;
      size = Want::Int16;
      textSize = -1;
      if (*p == u'h') {
        ++p;
        size = Want::Int8;
      }
    } else if (*p == u'l') {
      ++p;
      textSize = 1;
      if (*p == u'l') {
        ++p;
        size = Want::Int64;
      }
    } else if (*p == u'w') {
      ++p;
      textSize = 1;
    } else if (*p == u'L' || *p == u'q') {
      ++p;
      size = Want::Int64;
    } else if (*p == u'I') {
      if (p[1] == u'6' && p[2] == u'4') {
        p += 3;
        size = Want::Int64;
      } else if (p[1] == u'3' && p[2] == u'2') {
        p += 3;
      } else {
        ++p;
        size = Want::Int64;
      }
    } else if (*p == u'z' || *p == u'j' || *p == u't') {
      ++p;
      size = Want::Int64;
    }
    const char16_t conv = *p;
    if (!conv) {
      out.append(start, static_cast<size_t>(p - start));
      break;
    }
    ++p;
    switch (conv) {
      case u'd': case u'i': case u'u': case u'o': case u'x': case u'X': {
        bool ok = true;
        uint64_t bits = 0;
        if (args.integer(size, ok, bits)) formatInteger(out, field, static_cast<char>(conv), bits, size);
        break;
      }
      case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A': {
        double v;
        if (args.floating(v)) formatFloating(out, field, static_cast<char>(conv), v);
        break;
      }
      case u'c': case u'C': {
        bool ok = true;
        uint64_t bits = 0;
        if (!args.integer(Want::Int32, ok, bits)) break;
        const bool narrow = textSize < 0 || (textSize == 0 && conv == u'C');
        const char16_t ch = narrow ? static_cast<char16_t>(bits & 0xFF) : static_cast<char16_t>(bits);
        padOut(out, field, std::u16string(1, ch), 0, false);
        break;
      }
      case u's': case u'S': {
        const bool narrow = textSize < 0 || (textSize == 0 && conv == u'S');
        bool isNull = false;
        if (narrow) {
          std::string s;
          if (args.text8(s, isNull)) formatText(out, field, fromUtf8(s.data(), s.size()), isNull);
        } else {
          std::u16string s;
          if (args.text16(s, isNull)) formatText(out, field, std::move(s), isNull);
        }
        break;
      }
      case u'p': {
        const void* ptr;
        if (!args.pointer(ptr)) break;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(ptr)));
        std::u16string body;
        appendAscii(body, buf);
        padOut(out, field, std::move(body), 0, false);
        break;
      }
      case u'n': {
        // Never write through an argument: the format may come from outside.
        const void* ignored;
        args.pointer(ignored);
        break;
      }
      default:
        out.append(start, static_cast<size_t>(p - start));
        break;
    }
  }
}

}  // namespace

void AfxSetStringResourceLoader(AfxStringResourceLoader loader) { g_loader = loader; }
AfxStringResourceLoader AfxGetStringResourceLoader() { return g_loader.load(); }

CString::CString(LPCTSTR text) {
  if (text && reinterpret_cast<uintptr_t>(text) <= 0xFFFF)
    LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(text)));
  else if (text)
    s_ = text;
}

CString::CString(LPCTSTR text, int length) {
  if (text && length > 0) s_.assign(text, static_cast<size_t>(length));
}

CString::CString(const char* utf8) {
  if (utf8) s_ = fromUtf8(utf8, std::char_traits<char>::length(utf8));
}

CString::CString(const char* utf8, int length) {
  if (utf8 && length > 0) s_ = fromUtf8(utf8, static_cast<size_t>(length));
}

CString& CString::operator=(LPCTSTR text) {
  SetString(text);
  return *this;
}

CString& CString::operator=(const char* utf8) {
  s_ = utf8 ? fromUtf8(utf8, std::char_traits<char>::length(utf8)) : std::u16string();
  return *this;
}

CString& CString::operator=(char16_t ch) {
  s_.assign(1, ch);
  return *this;
}

CString& CString::operator=(const std::u16string& s) {
  s_ = s;
  return *this;
}

CString& CString::operator+=(const char* utf8) {
  if (utf8) s_ += fromUtf8(utf8, std::char_traits<char>::length(utf8));
  return *this;
}

TCHAR CString::GetAt(int index) const {
  return index >= 0 && index < GetLength() ? s_[static_cast<size_t>(index)] : 0;
}

void CString::SetAt(int index, TCHAR ch) {
  if (index >= 0 && index < GetLength()) s_[static_cast<size_t>(index)] = ch;
}

void CString::SetString(LPCTSTR text) {
  if (!text) {
    s_.clear();
    return;
  }
  s_ = std::u16string(text);  // a copy first: text may point into this string
}

void CString::SetString(LPCTSTR text, int length) {
  if (!text || length <= 0) {
    s_.clear();
    return;
  }
  s_ = std::u16string(text, static_cast<size_t>(length));
}

void CString::Append(LPCTSTR text) {
  if (text) s_ += std::u16string(text);
}

void CString::Append(LPCTSTR text, int length) {
  if (text && length > 0) s_ += std::u16string(text, length16(text) < static_cast<size_t>(length)
                                                         ? length16(text)
                                                         : static_cast<size_t>(length));
}

CString CString::Mid(int first, int count) const {
  const int len = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first > len) first = len;
  if (count > len - first) count = len - first;
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }
CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  if (count < 0) count = 0;
  const int len = GetLength();
  if (count > len) count = len;
  return Mid(len - count, count);
}

CString CString::SpanIncluding(LPCTSTR charSet) const {
  size_t n = 0;
  while (n < s_.size() && inSet(s_[n], charSet)) ++n;
  return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(LPCTSTR charSet) const {
  size_t n = 0;
  while (n < s_.size() && !inSet(s_[n], charSet)) ++n;
  return CString(s_.substr(0, n));
}

int CString::Find(TCHAR ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const size_t at = s_.find(ch, static_cast<size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCTSTR sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  const size_t at = s_.find(sub, static_cast<size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(TCHAR ch) const {
  const size_t at = s_.rfind(ch);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCTSTR charSet) const {
  if (!charSet) return -1;
  const size_t at = s_.find_first_of(charSet);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(TCHAR oldCh, TCHAR newCh) {
  int count = 0;
  for (auto& c : s_)
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  return oldCh == newCh ? 0 : count;
}

int CString::Replace(LPCTSTR oldText, LPCTSTR newText) {
  const size_t oldLen = length16(oldText);
  if (oldLen == 0) return 0;
  const std::u16string from(oldText), to(newText ? newText : u"");
  std::u16string result;
  int count = 0;
  size_t pos = 0;
  for (;;) {
    const size_t at = s_.find(from, pos);
    if (at == std::u16string::npos) break;
    result.append(s_, pos, at - pos);
    result += to;
    pos = at + oldLen;
    ++count;
  }
  if (count) {
    result.append(s_, pos, std::u16string::npos);
    s_ = std::move(result);
  }
  return count;
}

int CString::Remove(TCHAR ch) {
  const size_t before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, TCHAR ch) {
  index = std::clamp(index, 0, GetLength());
  s_.insert(static_cast<size_t>(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, LPCTSTR text) {
  index = std::clamp(index, 0, GetLength());
  if (text) s_.insert(static_cast<size_t>(index), std::u16string(text));
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

CString& CString::TrimLeft() {
  size_t n = 0;
  while (n < s_.size() && isSpace(s_[n])) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = s_.size();
  while (n > 0 && isSpace(s_[n - 1])) --n;
  s_.resize(n);
  return *this;
}

CString& CString::TrimLeft(TCHAR target) {
  size_t n = 0;
  while (n < s_.size() && s_[n] == target) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimRight(TCHAR target) {
  size_t n = s_.size();
  while (n > 0 && s_[n - 1] == target) --n;
  s_.resize(n);
  return *this;
}

CString& CString::TrimLeft(LPCTSTR targets) {
  size_t n = 0;
  while (n < s_.size() && inSet(s_[n], targets)) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimRight(LPCTSTR targets) {
  size_t n = s_.size();
  while (n > 0 && inSet(s_[n - 1], targets)) --n;
  s_.resize(n);
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(TCHAR target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(LPCTSTR targets) { return TrimRight(targets).TrimLeft(targets); }

// Per code unit, so that the length never changes (as the runtime's wide upper-casing).
CString& CString::MakeUpper() {
  for (auto& c : s_) c = QChar::toUpper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (auto& c : s_) c = QChar::toLower(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

int CString::Compare(LPCTSTR text) const {
  return sign(s_.compare(text ? text : u""));
}

int CString::CompareNoCase(LPCTSTR text) const {
  const char16_t* a = s_.c_str();
  const char16_t* b = text ? text : u"";
  for (;; ++a, ++b) {
    const char16_t x = foldCase(*a), y = foldCase(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

int CString::Collate(LPCTSTR text) const {
  return sign(QString::localeAwareCompare(QString::fromUtf16(s_.c_str()),
                                          QString::fromUtf16(text ? text : u"")));
}

int CString::CollateNoCase(LPCTSTR text) const {
  return sign(QString::localeAwareCompare(QString::fromUtf16(s_.c_str()).toCaseFolded(),
                                          QString::fromUtf16(text ? text : u"").toCaseFolded()));
}

void CString::FormatArgs(LPCTSTR format, const CStringFormatArg* args, size_t count) {
  std::u16string out;
  TypedArgs source(args, count);
  formatCore(out, format, source);
  s_ = std::move(out);
}

void CString::AppendFormatArgs(LPCTSTR format, const CStringFormatArg* args, size_t count) {
  std::u16string out;
  TypedArgs source(args, count);
  formatCore(out, format, source);
  s_ += out;
}

void CString::FormatV(LPCTSTR format, va_list args) {
  std::u16string out;
  VaArgs source(args);
  formatCore(out, format, source);
  s_ = std::move(out);
}

void CString::AppendFormatV(LPCTSTR format, va_list args) {
  std::u16string out;
  VaArgs source(args);
  formatCore(out, format, source);
  s_ += out;
}

CString CString::Tokenize(LPCTSTR tokens, int& start) const {
  const int len = GetLength();
  if (start < 0 || start >= len) {
    start = -1;
    return CString();
  }
  if (!tokens || !*tokens) {
    // The whole rest is one token; the next call ends the walk.
    CString rest = Mid(start);
    start = len + 1;
    return rest;
  }
  size_t from = static_cast<size_t>(start);
  while (from < s_.size() && inSet(s_[from], tokens)) ++from;
  if (from >= s_.size()) {
    start = -1;
    return CString();
  }
  size_t to = from;
  while (to < s_.size() && !inSet(s_[to], tokens)) ++to;
  start = static_cast<int>(to) + 1;
  return CString(s_.substr(from, to - from));
}

LPTSTR CString::GetBuffer() { return s_.data(); }

LPTSTR CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) {
    s_.resize(static_cast<size_t>(minLength));  // zero-filled: reads as the end of the text
  }
  return s_.data();
}

LPTSTR CString::GetBufferSetLength(int length) {
  s_.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    const size_t zero = s_.find(u'\0');
    if (zero != std::u16string::npos) s_.resize(zero);
  } else if (static_cast<size_t>(newLength) <= s_.size()) {
    s_.resize(static_cast<size_t>(newLength));
  }
}

void CString::ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength < 0 ? 0 : newLength); }

void CString::Preallocate(int length) {
  if (length > 0) s_.reserve(static_cast<size_t>(length));
}

BOOL CString::LoadString(UINT id) {
  const AfxStringResourceLoader loader = g_loader.load();
  CString text;
  if (!loader || !loader(id, text)) return FALSE;
  s_ = std::move(text.s_);
  return TRUE;
}

std::string CString::ToUtf8() const { return QString::fromUtf16(s_.c_str(), GetLength()).toStdString(); }

CString CString::FromUtf8(std::string_view utf8) { return CString(fromUtf8(utf8.data(), utf8.size())); }

void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }
