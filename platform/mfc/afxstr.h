// CString: MFC's text class over UTF-16 (char16_t). Included nearly everywhere: keep it lean.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/win32/windef.h"

class CString;

// One argument of CString::Format, taken with its C++ type, so that CString objects can be
// passed as in MFC and every conversion knows what it got.
class CStringFormatArg {
 public:
  enum Kind : unsigned char { Signed, Unsigned, Floating, Text16, Text8, Pointer };

  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  CStringFormatArg(T v) : kind(Signed), size(sizeof(T)) {
    i = v;
  }
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_signed_v<T>, int> = 0>
  CStringFormatArg(T v) : kind(Unsigned), size(sizeof(T)) {
    u = v;
  }
  template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  CStringFormatArg(T v) : CStringFormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
  template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  CStringFormatArg(T v) : kind(Floating), size(sizeof(T)) {
    d = static_cast<double>(v);
  }
  CStringFormatArg(const char16_t* s) : kind(Text16), size(sizeof(void*)) { w = s; }
  CStringFormatArg(const char* s) : kind(Text8), size(sizeof(void*)) { n = s; }
  CStringFormatArg(const std::u16string& s) : CStringFormatArg(s.c_str()) {}
  CStringFormatArg(const std::string& s) : CStringFormatArg(s.c_str()) {}
  inline CStringFormatArg(const CString& s);
  CStringFormatArg(std::nullptr_t) : kind(Pointer), size(sizeof(void*)) { p = nullptr; }
  template <typename T, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char16_t> &&
                                             !std::is_same_v<std::remove_cv_t<T>, char>,
                                         int> = 0>
  CStringFormatArg(T* ptr) : kind(Pointer), size(sizeof(void*)) {
    p = ptr;
  }

  Kind kind;
  unsigned char size;
  union {
    int64_t i;
    uint64_t u;
    double d;
    const char16_t* w;
    const char* n;
    const void* p;
  };
};

// Supplies a string-table text to CString::LoadString; installed by the resource layer.
typedef BOOL (*AfxStringResourceLoader)(UINT id, CString& text);
void AfxSetStringResourceLoader(AfxStringResourceLoader loader);

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  // A MAKEINTRESOURCE pointer loads that string-table entry, as MFC does.
  CString(LPCTSTR text);
  CString(LPCTSTR text, int length);
  // Narrow texts are UTF-8.
  CString(const char* utf8);
  CString(const char* utf8, int length);
  template <typename C, std::enable_if_t<std::is_same_v<C, char16_t>, int> = 0>
  CString(C ch, int repeat = 1) : s_(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}
  CString(const std::u16string& s) : s_(s) {}
  CString(std::u16string&& s) noexcept : s_(std::move(s)) {}
  CString(std::u16string_view s) : s_(s) {}
  ~CString() = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCTSTR text);
  CString& operator=(const char* utf8);
  CString& operator=(char16_t ch);
  CString& operator=(const std::u16string& s);

  CString& operator+=(const CString& s) {
    s_ += s.s_;
    return *this;
  }
  CString& operator+=(LPCTSTR text) {
    if (text) s_ += text;
    return *this;
  }
  CString& operator+=(char16_t ch) {
    s_ += ch;
    return *this;
  }
  CString& operator+=(const char* utf8);

  operator LPCTSTR() const { return s_.c_str(); }
  LPCTSTR GetString() const { return s_.c_str(); }
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  // Out-of-range indices give 0 (reading) or do nothing (writing).
  TCHAR GetAt(int index) const;
  void SetAt(int index, TCHAR ch);
  TCHAR operator[](int index) const { return GetAt(index); }
  void SetString(LPCTSTR text);
  void SetString(LPCTSTR text, int length);

  void Append(const CString& s) { s_ += s.s_; }
  void Append(LPCTSTR text);
  void Append(LPCTSTR text, int length);
  void AppendChar(TCHAR ch) { s_ += ch; }

  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(LPCTSTR charSet) const;
  CString SpanExcluding(LPCTSTR charSet) const;

  int Find(TCHAR ch, int start = 0) const;
  int Find(LPCTSTR sub, int start = 0) const;
  int ReverseFind(TCHAR ch) const;
  int FindOneOf(LPCTSTR charSet) const;

  int Replace(TCHAR oldCh, TCHAR newCh);
  int Replace(LPCTSTR oldText, LPCTSTR newText);
  int Remove(TCHAR ch);
  int Insert(int index, TCHAR ch);
  int Insert(int index, LPCTSTR text);
  int Delete(int index, int count = 1);

  CString& Trim();
  CString& Trim(TCHAR target);
  CString& Trim(LPCTSTR targets);
  CString& TrimLeft();
  CString& TrimLeft(TCHAR target);
  CString& TrimLeft(LPCTSTR targets);
  CString& TrimRight();
  CString& TrimRight(TCHAR target);
  CString& TrimRight(LPCTSTR targets);

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  // Code-unit order (as wcscmp); the NoCase forms fold case per character.
  int Compare(LPCTSTR text) const;
  int CompareNoCase(LPCTSTR text) const;
  // The user's locale order.
  int Collate(LPCTSTR text) const;
  int CollateNoCase(LPCTSTR text) const;

  // printf conversions, independent of the C library and its locale: %s and %ls take UTF-16
  // texts (CString, char16_t*, std::u16string), %S and %hs narrow UTF-8 ones; %d %i %u %o %x %X
  // read 32 bits unless sized (h, hh, l = 32 bits as on Windows, ll, I64, I32, I, z);
  // %f %e %g %a and their capitals, %c, %C, %p, %%; flags - + space 0 #, width, precision, *.
  // %n writes nothing. A conversion without an argument prints nothing.
  template <typename... Args>
  void Format(LPCTSTR format, const Args&... args) {
    const CStringFormatArg list[] = {CStringFormatArg(args)..., CStringFormatArg(nullptr)};
    FormatArgs(format, list, sizeof...(Args));
  }
  template <typename... Args>
  void AppendFormat(LPCTSTR format, const Args&... args) {
    const CStringFormatArg list[] = {CStringFormatArg(args)..., CStringFormatArg(nullptr)};
    AppendFormatArgs(format, list, sizeof...(Args));
  }
  // For the program's own variadic functions: arguments as the C calling convention passes
  // them (texts as const char16_t*).
  void FormatV(LPCTSTR format, va_list args);
  void AppendFormatV(LPCTSTR format, va_list args);
  void FormatArgs(LPCTSTR format, const CStringFormatArg* args, size_t count);
  void AppendFormatArgs(LPCTSTR format, const CStringFormatArg* args, size_t count);

  // Next token after skipping leading delimiters; start moves past it and becomes -1 at
  // the end, when the result is empty.
  CString Tokenize(LPCTSTR tokens, int& start) const;

  // A writable buffer of at least minLength characters plus the terminator; ReleaseBuffer
  // takes the length up to the first zero (-1) or the length given.
  LPTSTR GetBuffer();
  LPTSTR GetBuffer(int minLength);
  LPTSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength);
  void Preallocate(int length);
  void FreeExtra() { s_.shrink_to_fit(); }
  int GetAllocLength() const { return static_cast<int>(s_.capacity()); }
  LPTSTR LockBuffer() { return GetBuffer(); }
  void UnlockBuffer() {}

  BOOL LoadString(UINT id);

  std::string ToUtf8() const;
  static CString FromUtf8(std::string_view utf8);
  const std::u16string& str() const { return s_; }
  std::u16string_view view() const { return s_; }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, LPCTSTR b) {
    CString r(a);
    r += b;
    return r;
  }
  friend CString operator+(LPCTSTR a, const CString& b) {
    CString r(a);
    r += b;
    return r;
  }
  friend CString operator+(const CString& a, char16_t b) { return CString(a.s_ + b); }
  friend CString operator+(char16_t a, const CString& b) { return CString(a + b.s_); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
  friend bool operator!=(const CString& a, LPCTSTR b) { return a.Compare(b) != 0; }
  friend bool operator!=(LPCTSTR a, const CString& b) { return b.Compare(a) != 0; }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
  friend bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
  friend bool operator<(LPCTSTR a, const CString& b) { return b.Compare(a) > 0; }
  friend bool operator>(const CString& a, const CString& b) { return a.s_ > b.s_; }
  friend bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
  friend bool operator>(LPCTSTR a, const CString& b) { return b.Compare(a) < 0; }
  friend bool operator<=(const CString& a, const CString& b) { return a.s_ <= b.s_; }
  friend bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
  friend bool operator<=(LPCTSTR a, const CString& b) { return b.Compare(a) >= 0; }
  friend bool operator>=(const CString& a, const CString& b) { return a.s_ >= b.s_; }
  friend bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }
  friend bool operator>=(LPCTSTR a, const CString& b) { return b.Compare(a) <= 0; }

 private:
  std::u16string s_;
};

inline CStringFormatArg::CStringFormatArg(const CString& s) : CStringFormatArg(s.GetString()) {}

typedef CString CStringW;

template <>
struct std::hash<CString> {
  size_t operator()(const CString& s) const noexcept {
    return std::hash<std::u16string_view>()(s.view());
  }
};
