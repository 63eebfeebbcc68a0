/*
 * Checks CString's formatting, extraction, searching, editing, trimming, tokenizing, buffer
 * access, UTF-8 conversion and resource loading against fixed expected texts. The format table
 * calls fmt, which hands typed C++ arguments to Format, and compares the results as UTF-8;
 * viaVaList reaches the same conversions through a va_list. Several tests carry one string through
 * a chain of edits, so each expected value there depends on the steps before it. Two tests change
 * state shared by the whole process, the C locale and the string resource loader, and reset it
 * before they end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <limits>
#include <string>

#include "platform/mfc/afxstr.h"

// googletest finds this by argument-dependent lookup when a comparison fails, so it has to stay
// outside the unnamed namespace below.
void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

namespace {

std::string utf8(const CString& s) { return s.ToUtf8(); }

// The result is computed while the table is being built, so a crash in a conversion comes before
// the loop has named any case.
struct FormatCase {
  const char* name;
  CString result;
  const char16_t* expected;
};

// The arguments are taken by value, so a string literal arrives as a pointer and a CString as a
// copy.
CString fmt(LPCTSTR format, auto... args) {
  CString s;
  s.Format(format, args...);
  return s;
}

// The conversion, not the argument, decides how many bits are read: %d of 0x100000005 keeps the
// low 32 bits and gives 5, and %hd of 65535 keeps 16 bits and gives -1. %ld is 32 bits wide as on
// Windows, while %I64d and %lld read 64. A missing argument leaves nothing in the text, and an
// unknown conversion or a trailing percent is copied as it stands.
TEST(CStringFormat, ConversionsAsTheWindowsRuntimeWritesThem) {
  const CString wide(u"Grüße €");
  // A bare nullptr would reach Format as std::nullptr_t; the typed variable makes it a null text
  // pointer.
  const char16_t* nullText = nullptr;
  // Rounding works on the stored binary value: 2.675 is held slightly below that figure, so %.2f
  // gives 2.67, while 0.5 and 1.5 are exact ties and go to the even neighbours 0 and 2. For
  // integers the precision is the least number of digits: %5.3d of 7 first becomes 007 and is then
  // padded to five places, and %.0d of 0 prints no digit.
  const FormatCase cases[] = {
      {"plain", fmt(u"no conversions 100%%"), u"no conversions 100%"},
      {"%s of CString", fmt(u"[%s]", wide), u"[Grüße €]"},
      {"%s of char16_t*", fmt(u"[%s]", u"abc"), u"[abc]"},
      {"%ls", fmt(u"[%ls]", wide), u"[Grüße €]"},
      {"%S narrow UTF-8", fmt(u"[%S]", "Grüße"), u"[Grüße]"},
      {"%hs narrow", fmt(u"[%hs]", "x"), u"[x]"},
      {"%s width", fmt(u"[%8s]", wide), u"[ Grüße €]"},
      {"%s left", fmt(u"[%-8s]", u"ab"), u"[ab      ]"},
      {"%s precision", fmt(u"[%.3s]", wide), u"[Grü]"},
      {"%s null", fmt(u"[%s]", nullText), u"[(null)]"},
      {"%d", fmt(u"%d", -42), u"-42"},
      {"%i", fmt(u"%i", 7), u"7"},
      {"%u of -1", fmt(u"%u", -1), u"4294967295"},
      {"%d of UINT max", fmt(u"%d", 4294967295u), u"-1"},
      {"%d reads 32 bits", fmt(u"%d", int64_t{0x100000005}), u"5"},
      {"%x", fmt(u"%x", 255), u"ff"},
      {"%X of negative", fmt(u"%X", -1), u"FFFFFFFF"},
      {"%X of INT_MIN", fmt(u"%X", std::numeric_limits<int32_t>::min()), u"80000000"},
      {"%02X", fmt(u"%02X%02X", 10, 0xAB), u"0AAB"},
      {"%02X of 0x1FF", fmt(u"%02X", 0x1FF), u"1FF"},
      {"%08x", fmt(u"%08x", 0xBEEF), u"0000beef"},
      {"%#x", fmt(u"%#x %#X %#x", 255, 255, 0), u"0xff 0XFF 0"},
      {"%o", fmt(u"%o %#o", 8, 8), u"10 010"},
      {"%ld is 32-bit", fmt(u"%ld", int64_t{-1}), u"-1"},
      {"%lu is 32-bit", fmt(u"%lu", -1), u"4294967295"},
      {"%I64d", fmt(u"%I64d", int64_t{-9000000000}), u"-9000000000"},
      {"%I64u", fmt(u"%I64u", uint64_t{18446744073709551615u}), u"18446744073709551615"},
      {"%I64X of -1", fmt(u"%I64X", int64_t{-1}), u"FFFFFFFFFFFFFFFF"},
      {"%lld", fmt(u"%lld", int64_t{1} << 40), u"1099511627776"},
      {"%I32d", fmt(u"%I32d", 12), u"12"},
      {"%hd", fmt(u"%hd", 65535), u"-1"},
      {"%zu", fmt(u"%zu", size_t{123456789012}), u"123456789012"},
      {"flags + and space", fmt(u"%+d % d %+d", 5, 5, -5), u"+5  5 -5"},
      {"zero pad with sign", fmt(u"%05d", -42), u"-0042"},
      {"left beats zero", fmt(u"[%-05d]", 42), u"[42   ]"},
      {"precision on ints", fmt(u"%.3d|%.0d|%5.3d", 7, 0, 7), u"007||  007"},
      {"star width", fmt(u"[%*d]", 5, 42), u"[   42]"},
      {"negative star width", fmt(u"[%*d]", -5, 42), u"[42   ]"},
      {"star precision", fmt(u"[%.*f]", 2, 3.14159), u"[3.14]"},
      {"%f", fmt(u"%f", 1.5), u"1.500000"},
      {"%.2f rounding", fmt(u"%.2f %.0f %.0f", 2.675, 0.5, 1.5), u"2.67 0 2"},
      {"%f negative zero", fmt(u"%.1f", -0.0), u"-0.0"},
      {"%10.3f", fmt(u"[%10.3f]", -3.14159), u"[    -3.142]"},
      {"%010.3f", fmt(u"[%010.3f]", -3.14159), u"[-00003.142]"},
      {"%e", fmt(u"%e", 12345.678), u"1.234568e+04"},
      {"%#.0f and %#.0e", fmt(u"%#.0f %#.0e", 2.0, 3.0), u"2. 3.e+00"},
      {"%+.1f and % .1f", fmt(u"%+.1f % .1f", 1.0, 1.0), u"+1.0  1.0"},
      {"%E", fmt(u"%.2E", 0.000123), u"1.23E-04"},
      {"%g small", fmt(u"%g", 0.0001), u"0.0001"},
      {"%g tiny", fmt(u"%g", 0.00001), u"1e-05"},
      {"%g big", fmt(u"%g", 1234567.0), u"1.23457e+06"},
      {"%G", fmt(u"%G", 1e-10), u"1E-10"},
      {"%.15g of 0.1", fmt(u"%.15g", 0.1), u"0.1"},
      {"%.15g of 0.1+0.2", fmt(u"%.15g", 0.1 + 0.2), u"0.3"},
      {"%.17g of 0.1+0.2", fmt(u"%.17g", 0.1 + 0.2), u"0.30000000000000004"},
      {"%.15g of 1/3", fmt(u"%.15g", 1.0 / 3.0), u"0.333333333333333"},
      {"%.15g of 1e21", fmt(u"%.15g", 1e21), u"1e+21"},
      {"%.15g of 123456789012345678", fmt(u"%.15g", 123456789012345678.0),
       u"1.23456789012346e+17"},
      {"%.15g of 100", fmt(u"%.15g", 100.0), u"100"},
      {"%.15g of -2.5e-7", fmt(u"%.15g", -2.5e-7), u"-2.5e-07"},
      {"%.15g of DBL_MAX", fmt(u"%.15g", std::numeric_limits<double>::max()),
       u"1.79769313486232e+308"},
      {"%.15g of denormal", fmt(u"%.15g", 4.9406564584124654e-324), u"4.94065645841247e-324"},
      {"%g of int argument", fmt(u"%g", 3), u"3"},
      {"inf and nan", fmt(u"%f %F %g", std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()),
       u"inf -INF nan"},
      {"%c", fmt(u"%c%c", u'A', 0x20AC), u"A€"},
      {"%C narrow char", fmt(u"%C", 'z'), u"z"},
      {"%c width", fmt(u"[%3c]", u'x'), u"[  x]"},
      {"%p", fmt(u"%p", reinterpret_cast<void*>(uintptr_t{0x12FF7C})), u"000000000012FF7C"},
      {"%n writes nothing", fmt(u"a%nb", static_cast<int*>(nullptr)), u"ab"},
      {"missing argument", fmt(u"<%d><%s>"), u"<><>"},
      {"unknown conversion", fmt(u"%y"), u"%y"},
      {"trailing percent", fmt(u"abc%"), u"abc%"},
      {"enum", fmt(u"%d", std::float_round_style::round_to_nearest), u"1"},
      {"bool", fmt(u"%d", true), u"1"},
  };
  for (const auto& c : cases) {
    // All rows fail on the same source line, so the trace is what tells which one it was.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8(c.result), utf8(CString(c.expected)));
  }
}

TEST(CStringFormat, IndependentOfTheProcessLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // A later setlocale call may overwrite the text that old points to, so it is copied before the
  // locale changes.
  const std::string saved = old ? old : "C";
  // A locale with a decimal comma, when the machine has one; the result must not change.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  // Both numbers are exact in binary, so only the decimal sign could differ, as in 1,25. Where the
  // German locale is not installed, setlocale changes nothing and the check still holds.
  EXPECT_EQ(utf8(fmt(u"%.2f %g", 1.25, 0.5)), "1.25 0.5");
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(CStringFormat, SelfReferenceAndAppend) {
  CString s(u"abc");
  // The target is also both arguments, so its old text must stay readable until the whole result
  // is built.
  s.Format(u"%s-%s", s, s);
  EXPECT_EQ(s, u"abc-abc");
  s.AppendFormat(u"/%d", 7);
  EXPECT_EQ(s, u"abc-abc/7");
}

// Takes C variadic arguments, so they go through the default promotions and FormatV must read each
// one at exactly the size its conversion names.
void viaVaList(CString& out, LPCTSTR format, ...) {
  va_list args;
  va_start(args, format);
  out.FormatV(format, args);
  va_end(args);
}

TEST(CStringFormat, FormatVReadsCallingConventionArguments) {
  CString s;
  // 1 << 33 needs all 64 bits of %I64d, and a wrong size there would also upset the arguments
  // after it. 2.25 is an exact tie, so %.1f gives the even 2.2.
  viaVaList(s, u"%s=%d %I64d %.1f %c", u"x", -3, int64_t{1} << 33, 2.25, int{u'q'});
  EXPECT_EQ(s, u"x=-3 8589934592 2.2 q");
}

TEST(CString, ExtractionClampsLikeMfc) {
  const CString s(u"Hello");
  EXPECT_EQ(s.Left(2), u"He");
  EXPECT_EQ(s.Left(99), u"Hello");
  EXPECT_EQ(s.Left(-1), u"");
  EXPECT_EQ(s.Right(3), u"llo");
  EXPECT_EQ(s.Right(99), u"Hello");
  EXPECT_EQ(s.Mid(1), u"ello");
  EXPECT_EQ(s.Mid(1, 2), u"el");
  EXPECT_EQ(s.Mid(4, 10), u"o");
  EXPECT_EQ(s.Mid(5), u"");
  EXPECT_EQ(s.Mid(9), u"");
  // A negative start is raised to 0 and the count stays 2, hence the first two characters.
  EXPECT_EQ(s.Mid(-3, 2), u"He");
  EXPECT_EQ(s.GetAt(10), 0);
  EXPECT_EQ(s[1], u'e');
  EXPECT_EQ(CString(u'x', 3), u"xxx");
  EXPECT_EQ(CString(u"abcdef", 3), u"abc");
  EXPECT_EQ(CString(static_cast<LPCTSTR>(nullptr)), u"");
  // Both span functions return a prefix: H, e, l, l are in the set and o ends the run, while
  // SpanExcluding stops before the first l.
  EXPECT_EQ(s.SpanIncluding(u"lHe"), u"Hell");
  EXPECT_EQ(s.SpanExcluding(u"l"), u"He");
}

TEST(CString, Searching) {
  const CString s(u"a\\b\\c.txt");
  EXPECT_EQ(s.Find(u'\\'), 1);
  EXPECT_EQ(s.Find(u'\\', 2), 3);
  EXPECT_EQ(s.Find(u'\\', 99), -1);
  // A start outside the text finds nothing; it is not clamped as in Mid.
  EXPECT_EQ(s.Find(u'\\', -1), -1);
  EXPECT_EQ(s.Find(u"c.t"), 4);
  EXPECT_EQ(s.Find(u""), 0);
  EXPECT_EQ(s.Find(u"zz"), -1);
  EXPECT_EQ(s.ReverseFind(u'\\'), 3);
  EXPECT_EQ(s.ReverseFind(u'z'), -1);
  // The earliest position in the text counts, not the order of the set: c at 4 comes before the
  // dot at 5.
  EXPECT_EQ(s.FindOneOf(u".c"), 4);
  EXPECT_EQ(CString().Find(u""), 0);
}

TEST(CString, Editing) {
  CString s(u"aXbXc");
  EXPECT_EQ(s.Replace(u'X', u'-'), 2);
  EXPECT_EQ(s, u"a-b-c");
  // The replacement contains the search text, so the scan must go on behind what it inserted or it
  // would not end.
  EXPECT_EQ(s.Replace(u"-", u"--"), 2);
  EXPECT_EQ(s, u"a--b--c");
  EXPECT_EQ(s.Replace(u"", u"x"), 0);
  EXPECT_EQ(s.Replace(u"--", nullptr), 2);
  EXPECT_EQ(s, u"abc");
  CString overlap(u"aaaa");
  // Matches do not overlap and the result is not searched again: the pairs at 0 and 2 each become
  // one a.
  EXPECT_EQ(overlap.Replace(u"aa", u"a"), 2);
  EXPECT_EQ(overlap, u"aa");
  EXPECT_EQ(s.Insert(1, u'_'), 4);
  // Insert and Delete return the new length; a position past the end appends here, and makes
  // Delete(10, 1) below change nothing.
  EXPECT_EQ(s.Insert(99, u"!"), 5);
  EXPECT_EQ(s, u"a_bc!");
  EXPECT_EQ(s.Delete(1), 4);
  EXPECT_EQ(s.Delete(2, 99), 2);
  EXPECT_EQ(s.Delete(10, 1), 2);
  EXPECT_EQ(s, u"ab");
  EXPECT_EQ(s.Remove(u'a'), 1);
  EXPECT_EQ(s, u"b");
  s.SetAt(0, u'B');
  s.SetAt(5, u'?');
  EXPECT_EQ(s, u"B");
  s += u'c';
  s += u"de";
  s += CString(u"f");
  // The narrow literal is read as UTF-8, so the three bytes of the euro sign become one character.
  s += "g€";
  EXPECT_EQ(s, u"Bcdefg€");
  EXPECT_EQ(u"<" + s + u">", u"<Bcdefg€>");
  EXPECT_EQ(s.MakeReverse(), u"€gfedcB");
}

TEST(CString, TrimmingAndCase) {
  CString s(u" \t x y \r\n");
  // Trimming changes the string itself, so copies are used until s is trimmed for good two lines
  // down.
  EXPECT_EQ(CString(s).TrimLeft(), u"x y \r\n");
  EXPECT_EQ(CString(s).TrimRight(), u" \t x y");
  EXPECT_EQ(s.Trim(), u"x y");
  EXPECT_EQ(CString(u"xxaxx").Trim(u'x'), u"a");
  EXPECT_EQ(CString(u"<[a]>").Trim(u"<>[]"), u"a");
  EXPECT_EQ(CString(u"\u3000wide\u00a0").Trim(), u"wide");
  EXPECT_EQ(CString(u"   ").Trim(), u"");
  EXPECT_EQ(CString(u"äbcß").MakeUpper(), u"ÄBCß");  // per character: the length stays
  EXPECT_EQ(CString(u"ÄBC").MakeLower(), u"äbc");
  EXPECT_EQ(CString(u"abc").Compare(u"abd"), -1);
  EXPECT_EQ(CString(u"abc").Compare(u"abc"), 0);
  EXPECT_EQ(CString(u"b").Compare(u"B"), 1);
  EXPECT_EQ(CString(u"ÄBC").CompareNoCase(u"äbc"), 0);
  // The underscore is 0x5F, between A (0x41) and a (0x61), so folding to upper case would turn the
  // result round.
  EXPECT_LT(CString(u"_").CompareNoCase(u"A"), 0);  // folds to lower case as _wcsicmp
  EXPECT_GT(CString(u"abc").CompareNoCase(u"AB"), 0);
  EXPECT_EQ(CString(u"x").CompareNoCase(nullptr), 1);
  EXPECT_TRUE(CString(u"a") < CString(u"b"));
  EXPECT_TRUE(CString(u"a") == u"a");
  EXPECT_TRUE(u"a" != CString(u"b"));
}

TEST(CString, TokenizeWalksAndEnds) {
  const CString s(u";;a;bb;;c;");
  int pos = 0;
  std::u16string seen;
  // The end shows only after a call: the one that finds no further token sets pos to -1, so pos is
  // tested before the token is used. Runs of delimiters give no empty tokens.
  for (CString t = s.Tokenize(u";", pos); pos != -1; t = s.Tokenize(u";", pos))
    seen += t.str() + u"|";
  EXPECT_EQ(seen, u"a|bb|c|");
  pos = 0;
  EXPECT_EQ(CString(u"abc").Tokenize(u"", pos), u"abc");  // no delimiters: the rest, once
  // The position lives in pos alone, so a new string with the same text continues where the first
  // one stopped.
  EXPECT_EQ(CString(u"abc").Tokenize(u"", pos), u"");
  EXPECT_EQ(pos, -1);
  pos = 0;
  EXPECT_EQ(CString().Tokenize(u";", pos), u"");
  EXPECT_EQ(pos, -1);
}

TEST(CString, BufferAccess) {
  CString s(u"abc");
  LPTSTR buf = s.GetBuffer(10);
  buf[3] = u'd';
  // The d has overwritten the old terminator, and ReleaseBuffer without a length measures the text
  // up to the next one.
  buf[4] = 0;
  s.ReleaseBuffer();
  EXPECT_EQ(s, u"abcd");
  EXPECT_EQ(s.GetLength(), 4);
  buf = s.GetBuffer(2);  // never shrinks the text
  EXPECT_EQ(std::u16string(buf), u"abcd");
  // An explicit length cuts the text without looking for a terminator.
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, u"ab");
  buf = s.GetBufferSetLength(3);
  buf[2] = u'z';
  s.ReleaseBuffer();
  EXPECT_EQ(s, u"abz");
  const LPCTSTR p = s;
  EXPECT_EQ(std::u16string(p), u"abz");
}

TEST(CString, Utf8Conversions) {
  const CString s = CString::FromUtf8("Grüße \xF0\x9F\x98\x80");
  // Six characters up to and including the space, plus two UTF-16 units for the emoji.
  EXPECT_EQ(s.GetLength(), 8);  // the emoji is a surrogate pair
  EXPECT_EQ(s.ToUtf8(), "Grüße \xF0\x9F\x98\x80");
  EXPECT_EQ(CString("narrow"), u"narrow");
  // Four characters before the bad byte, one replacement for it and five after it.
  EXPECT_EQ(CString::FromUtf8("bad \xFF byte").GetLength(), 10);  // replaced, not dropped
}

BOOL testStrings(UINT id, CString& text) {
  if (id != 61447) return FALSE;
  text = u"from the string table";
  return TRUE;
}

TEST(CString, LoadStringThroughTheResourceLoader) {
  CString s;
  EXPECT_FALSE(s.LoadString(61447));
  AfxSetStringResourceLoader(testStrings);
  EXPECT_TRUE(s.LoadString(61447));
  EXPECT_EQ(s, u"from the string table");
  EXPECT_FALSE(s.LoadString(1));
  // A pointer value that fits in 16 bits is taken as a resource id, as with MAKEINTRESOURCE, and
  // is not read as an address.
  EXPECT_EQ(CString(reinterpret_cast<LPCTSTR>(uintptr_t{61447})), u"from the string table");
  // The loader is shared by the process, so it must not stay set for later tests.
  AfxSetStringResourceLoader(nullptr);
}

}  // namespace
