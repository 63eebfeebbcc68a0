/*
 * Converts the text of an edit field into numbers, byte strings or checked texts, and back.
 * SetString reads a finished text: it clears the old error, stores what it could read and only
 * then reports a failure, so a holder has a usable value even after FALSE. TestContent judges a
 * text that is still being typed and is therefore more lenient about unfinished input; it leaves
 * the holder unchanged. GetContentErrorText and GetKeyErrorText put a refusal into words. The
 * ranges given to SetRange are only stored here and play no part in reading or testing.
 */
#include "platform/pavlet/jqvvalue.h"

#include <cerrno>
#include <charconv>
#include <cfloat>
#include <cmath>

#include "platform/win32/wtext.h"

namespace {

// Gives 99 for a character that is no hexadecimal digit. That lies above every base used here, so
// the one test "digit >= base" refuses wrong letters and too large digits alike.
int digitOf(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 99;
}

// Takes an end pointer because std::to_chars writes no closing zero.
CString ascii(const char* begin, const char* end) {
  CString s;
  for (const char* p = begin; p != end; ++p) s.AppendChar(static_cast<char16_t>(*p));
  return s;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

// ---------------------------------------------------------------- unsigned

bool JQVHasHexPrefix(LPCTSTR text) {
  const char16_t* p = text;
  while (p && isBlank(*p)) ++p;
  // p[1] is read only after p[0] proved to be "0", so an empty text is not read past its end.
  return p && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X');
}

CString JQVPresentationMark(int presentation) {
  return presentation == e_JQVHex ? CString(u"0x") : presentation == e_JQVBin ? CString(u"0b") : CString();
}

// Has to agree with the base chosen in Format, or a text from GetString would read back as another
// number. Unknown presentations count as decimal in both.
int CJQVValueUNum::radix() const {
  return m_presentation == e_JQVHex ? 16 : m_presentation == e_JQVBin ? 2 : 10;
}

void CJQVValueUNum::SetRange(uint32_t minimum, uint32_t maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  m_min = minimum;
  m_max = maximum;
}

// Leaves m_error alone; SetString relies on the null flag being cleared here.
void CJQVValueUNum::SetValue(uint32_t v) {
  m_null = false;
  m_value = v;
}

CString CJQVValueUNum::Format(uint32_t v, int presentation) {
  // The longest result is 32 binary digits, so 40 characters are enough.
  char buf[40];
  const int base = presentation == e_JQVHex ? 16 : presentation == e_JQVBin ? 2 : 10;
  const auto r = std::to_chars(buf, buf + sizeof buf, v, base);
  CString s = ascii(buf, r.ptr);
  // std::to_chars writes hexadecimal letters in lower case: 255 comes as "ff" and leaves as "FF".
  return s.MakeUpper();
}

BOOL CJQVValueUNum::SetString(LPCTSTR text, int) {
  m_error.Empty();
  CString t(text);
  t.Trim();
  if (t.IsEmpty()) {
    m_null = true;
    m_value = 0;
    return TRUE;
  }
  char16_t* end = nullptr;
  // wcstoul sets errno on overflow but does not reset it on success, so an old ERANGE would
  // otherwise count as an error of this text.
  errno = 0;
  const uint32_t v = wcstoul(t, &end, JQVHasHexPrefix(t) ? 16 : radix());
  const bool overflow = errno == ERANGE;
  // Reading must have used at least one character and reached the end. "12G" in decimal stops at
  // the G: 12 is stored and the call gives FALSE.
  const bool complete = end == t.GetString() + t.GetLength() && end != t.GetString();
  SetValue(v);
  if (overflow) return fail(u"The number is too large.");
  if (!complete) return fail(u"The text is no number of this presentation.");
  return TRUE;
}

CString CJQVValueUNum::GetString(int) const {
  return m_null ? CString() : Format(m_value, m_presentation);
}

namespace {

// A wrong character outweighs the size: the scans return at once on one, but go on to the end
// after the number has become too large.
enum class Typed { Fits, WrongCharacter, TooLarge };

// The digits of a number being typed in base, with a "0x" before them in hexadecimal.
Typed scanUnsigned(const CString& t, int base) {
  int i = 0;
  if (base == 16 && t.GetLength() >= 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) i = 2;
  uint64_t value = 0;
  bool tooLarge = false;
  for (; i < t.GetLength(); ++i) {
    const int d = digitOf(t[i]);
    if (d >= base) return Typed::WrongCharacter;
    value = value * base + d;
    if (value > UINT32_MAX) {
      tooLarge = true;
      // Holding the value at the limit keeps the next step, at most UINT32_MAX * 16 + 15, within
      // 64 bits however long the text is. Decimal "4294967296" goes from 429496729 to 4294967296
      // at its last digit, one above the limit, and is too large.
      value = UINT32_MAX;
    }
  }
  return tooLarge ? Typed::TooLarge : Typed::Fits;
}

// A decimal number being typed, with a minus in front.
Typed scanSigned(const CString& t) {
  int i = 0;
  const bool negative = t.GetLength() > 0 && t[0] == u'-';
  if (negative) i = 1;
  // The negative side reaches one further: "-2147483648" fits, "2147483648" does not. The cast
  // comes before the minus because negating INT32_MIN as a 32-bit int would overflow.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  int64_t value = 0;
  bool tooLarge = false;
  for (; i < t.GetLength(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return Typed::WrongCharacter;
    value = value * 10 + (t[i] - u'0');
    if (value > limit) {
      tooLarge = true;
      value = limit;
    }
  }
  return tooLarge ? Typed::TooLarge : Typed::Fits;
}

}  // namespace

// No sign, and no digit that would carry the number beyond 32 bits; the range is not looked at.
BOOL CJQVValueUNum::TestContent(LPCTSTR text) const { return scanUnsigned(CString(text), radix()) == Typed::Fits; }

CString CJQVValueUNum::GetContentErrorText(LPCTSTR text) const {
  // A wrong character gives an empty reason here; its wording comes from GetKeyErrorText.
  if (scanUnsigned(CString(text), radix()) != Typed::TooLarge) return CString();
  CString reason;
  // The strings go through GetString because a variable argument list needs plain pointers for %s.
  // In hexadecimal the sentence ends in 0xFFFFFFFF.
  reason.Format(u"The number does not fit into 32 bits: the largest is %s%s.", JQVPresentationMark(m_presentation).GetString(),
                Format(UINT32_MAX, m_presentation).GetString());
  return reason;
}

CString CJQVValueUNum::GetKeyErrorText() const {
  if (m_presentation == e_JQVHex) return u"Only hexadecimal digits (0 to 9, A to F) can be typed here.";
  if (m_presentation == e_JQVBin) return u"Only the binary digits 0 and 1 can be typed here.";
  return u"Only decimal digits (0 to 9) can be typed here: the number has no sign, no point and no exponent.";
}

// ---------------------------------------------------------------- signed

void CJQVValueSNum::SetRange(int32_t minimum, int32_t maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  m_min = minimum;
  m_max = maximum;
}

BOOL CJQVValueSNum::SetString(LPCTSTR text, int) {
  m_error.Empty();
  CString t(text);
  t.Trim();
  if (t.IsEmpty()) {
    m_null = true;
    m_value = 0;
    return TRUE;
  }
  m_null = false;
  char16_t* end = nullptr;
  errno = 0;
  const int32_t v = wcstol(t, &end, 10);
  const bool overflow = errno == ERANGE;
  // "12.5" stops at the point, so 12 is stored and the text is reported as no whole number.
  const bool complete = end == t.GetString() + t.GetLength() && end != t.GetString();
  m_value = v;
  if (overflow) return fail(u"The number is out of range.");
  if (!complete) return fail(u"The text is no whole number.");
  return TRUE;
}

CString CJQVValueSNum::GetString(int) const {
  CString s;
  if (!m_null) s.Format(u"%d", m_value);
  return s;
}

// A minus in front, and no digit that would carry the number beyond 32 bits.
BOOL CJQVValueSNum::TestContent(LPCTSTR text) const { return scanSigned(CString(text)) == Typed::Fits; }

CString CJQVValueSNum::GetContentErrorText(LPCTSTR text) const {
  const Typed typed = scanSigned(CString(text));
  // Unlike the unsigned holder, this one also explains a wrong character, which covers a minus
  // that is not in front.
  if (typed == Typed::WrongCharacter) return GetKeyErrorText();
  if (typed != Typed::TooLarge) return CString();
  return u"The number does not fit into 32 bits: it lies from -2147483648 to 2147483647.";
}

CString CJQVValueSNum::GetKeyErrorText() const {
  return u"Only decimal digits (0 to 9), with a minus in front, can be typed here.";
}

// ---------------------------------------------------------------- floating point

BOOL CJQVValueFloat::SetString(LPCTSTR text, int) {
  m_error.Empty();
  CString t(text);
  t.Trim();
  if (t.IsEmpty()) {
    m_null = true;
    m_value = 0.0;
    return TRUE;
  }
  m_null = false;
  char16_t* end = nullptr;
  double v = wcstod(t, &end);
  const bool complete = end == t.GetString() + t.GetLength() && end != t.GetString();
  // NaN has to be caught first: each comparison with it is false, so it would pass the limit test
  // below and be stored.
  if (std::isnan(v)) {
    m_value = 0.0;
    return fail(u"The text is no number.");
  }
  const double limit = m_bits == e_JQVFloat32 ? FLT_MAX : DBL_MAX;
  const bool outside = std::fabs(v) > limit;
  // Saturating comes before the cast to float, which is undefined for a value beyond the float
  // range. "-1e39" in 32 bits becomes -FLT_MAX, and the call gives FALSE; infinity ends at the
  // limit in the same way.
  if (outside) v = std::copysign(limit, v);
  m_value = m_bits == e_JQVFloat32 ? static_cast<double>(static_cast<float>(v)) : v;
  if (outside) return fail(u"The number is out of range.");
  if (!complete) return fail(u"The text is no number.");
  return TRUE;
}

CString CJQVValueFloat::GetString(int) const {
  if (m_null) return CString();
  char buf[64];
  // The overload decides the digits. 0.1 held in 32 bits is 0.10000000149011612 as a double;
  // converted back to float it prints as "0.1".
  const auto r = m_bits == e_JQVFloat32
                     ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(m_value))
                     : std::to_chars(buf, buf + sizeof buf, m_value);
  return ascii(buf, r.ptr);
}

namespace {

// sign? digits* ("." digits*)? ([eE] sign? digits*)?
bool isFloatBeingTyped(const CString& t) {
  int i = 0;
  const int n = t.GetLength();
  auto digits = [&] {
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i;
  };
  if (i < n && (t[i] == u'-' || t[i] == u'+')) ++i;
  digits();
  if (i < n && t[i] == u'.') {
    ++i;
    digits();
  }
  // With i > 0 an exponent cannot be the very first character.
  if (i < n && (t[i] == u'e' || t[i] == u'E') && i > 0) {
    ++i;
    if (i < n && (t[i] == u'-' || t[i] == u'+')) ++i;
    digits();
  }
  // Anything left over is wrong or out of place: "1.2.3" stops at the second point with i = 3 and
  // n = 5.
  return i == n;
}

}  // namespace

// No exponent that carries the number beyond what the field's bit length holds.
BOOL CJQVValueFloat::TestContent(LPCTSTR text) const {
  const CString t(text);
  if (!isFloatBeingTyped(t)) return FALSE;
  char16_t* end = nullptr;
  // Unfinished endings do no harm here: wcstod reads "1.5e-" as 1.5 and "-" as 0. A text beyond
  // the double range gives infinity, which the comparison refuses.
  const double v = wcstod(t, &end);
  return std::fabs(v) <= (m_bits == e_JQVFloat32 ? FLT_MAX : DBL_MAX);
}

CString CJQVValueFloat::GetKeyErrorText() const {
  return u"Only a decimal number can be typed here: digits, a sign in front, one \".\" and an exponent (1.5e-3).";
}

CString CJQVValueFloat::GetContentErrorText(LPCTSTR text) const {
  const CString t(text);
  if (!isFloatBeingTyped(t)) return GetKeyErrorText();
  // The form has been checked above, so a refusal at this point can only be due to size.
  if (TestContent(text)) return CString();
  CString reason;
  reason.Format(u"The number does not fit into a %d-bit floating-point number.", static_cast<int>(m_bits));
  return reason;
}

// ---------------------------------------------------------------- byte strings

BOOL CJQVValuePdu::SetString(LPCTSTR text, int) {
  m_error.Empty();
  m_bytes.clear();
  const CString t(text);
  bool bad = false;
  int i = 0;
  while (i < t.GetLength() && !bad) {
    while (i < t.GetLength() && isBlank(t[i])) ++i;
    const int start = i;
    while (i < t.GetLength() && digitOf(t[i]) < 16) ++i;
    int len = i - start;
    // A wrong character ends the reading after this group, whose digits are still stored: "01 A2G"
    // keeps 01 and A2 and gives FALSE.
    if (i < t.GetLength() && !isBlank(t[i])) bad = true;
    // A group of odd length takes its first digit as a byte of its own: "ABC" is 0A BC.
    int k = start;
    // After this step an even number of digits is left, so the pair loop never reads beyond the
    // group. Trailing blanks form a group of length 0 and add nothing.
    if (len % 2) {
      m_bytes.push_back(static_cast<uint8_t>(digitOf(t[k])));
      ++k;
      --len;
    }
    for (; k < i; k += 2)
      m_bytes.push_back(static_cast<uint8_t>(digitOf(t[k]) * 16 + digitOf(t[k + 1])));
  }
  m_null = m_bytes.empty();
  return bad ? fail(u"Only hexadecimal digits and blanks are allowed.") : TRUE;
}

CString CJQVValuePdu::GetString(int) const {
  CString s;
  // Two digits for each byte, with blanks between them, make the text read back as the same bytes.
  for (size_t k = 0; k < m_bytes.size(); ++k) s.AppendFormat(k ? u" %02X" : u"%02X", m_bytes[k]);
  return s;
}

CString CJQVValuePdu::GetKeyErrorText() const {
  return u"Only hexadecimal digits (0 to 9, A to F) and blanks can be typed here.";
}

// An odd number of digits passes, since SetString can read it. A null text passes as well.
BOOL CJQVValuePdu::TestContent(LPCTSTR text) const {
  for (const char16_t* p = text; p && *p; ++p)
    if (!isBlank(*p) && digitOf(*p) >= 16) return FALSE;
  return TRUE;
}

// ---------------------------------------------------------------- texts

BOOL CJQVValueText::SetString(LPCTSTR text, int) {
  m_error.Empty();
  // The text is kept as given, without trimming and even when the test below refuses it, so
  // GetString returns exactly what was set.
  m_text = text;
  m_null = m_text.IsEmpty();
  return TestContent(text) ? TRUE : fail(u"The text holds characters that are not allowed.");
}

BOOL CJQVValueText::TestContent(LPCTSTR text) const {
  for (const char16_t* p = text; p && *p; ++p) {
    const char16_t c = *p;
    switch (m_type) {
      case e_JQVShortname:
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
              c == u'_'))
          return FALSE;
        break;
      case e_JQVAscii:
        if (c < 0x20 || c > 0x7E) return FALSE;
        break;
      case e_JQVDescription:
        break;
      // Long names refuse the control characters below 0x20, tabs and line breaks among them;
      // characters beyond ASCII pass.
      default:
        if (c < 0x20) return FALSE;
        break;
    }
  }
  return TRUE;
}

CString CJQVValueText::GetKeyErrorText() const {
  switch (m_type) {
    case e_JQVShortname: return u"A short name holds only letters (A to Z), digits and \"_\".";
    case e_JQVAscii: return u"Only printable ASCII characters can be typed here.";
    default: return u"This character cannot be typed here.";
  }
}
