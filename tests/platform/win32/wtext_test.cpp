/*
 * Pins down the char16_t text functions and basic Win32 helpers of windows.h to the results
 * Windows gives, where the host's own C library would differ, for example in the width of long.
 * The integer tests run tables of text, expected value and expected stopping point; the others
 * check conversions, string functions, packing macros, message registration and the tick count one
 * by one. No fixture or shared state is involved, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "platform/win32/windows.h"

namespace {

// One text with its base and the results of both parsers. The field consumed counts char16_t units
// up to the end pointer, including leading blanks and the sign, and is 0 when no number was found.
struct IntCase {
  const char16_t* text;
  int base;
  int64_t wcstolResult;
  uint32_t wcstoulResult;
  int consumed;
};

TEST(WideText, IntegerParsingFollowsTheWindowsRuntime) {
  // The unsigned parser negates modulo 2^32: -42 gives 4294967296 - 42 = 4294967254, and
  // -2147483649 gives 2147483647, while the signed one stops at its limit. Too many digits are
  // still consumed though the value saturates. In "0xg" no hex digit follows the prefix, so only
  // the 0 counts and one character is consumed.
  const IntCase cases[] = {
      {u"123", 10, 123, 123u, 3},
      {u"  -42xyz", 10, -42, 4294967254u, 5},
      {u"+7", 10, 7, 7u, 2},
      {u"ff", 16, 255, 255u, 2},
      {u"0x1F", 16, 31, 31u, 4},
      {u"0X1fG", 16, 31, 31u, 4},
      {u"0xg", 16, 0, 0u, 1},
      {u"-1", 16, -1, 4294967295u, 2},
      {u"101", 2, 5, 5u, 3},
      {u"102", 2, 2, 2u, 2},
      {u"0x10", 0, 16, 16u, 4},
      {u"010", 0, 8, 8u, 3},
      {u"4294967295", 10, 2147483647, 4294967295u, 10},
      {u"4294967296", 10, 2147483647, 4294967295u, 10},
      {u"-2147483648", 10, -2147483647 - 1, 2147483648u, 11},
      {u"-2147483649", 10, -2147483647 - 1, 2147483647u, 11},
      {u"123456789012", 16, 2147483647, 4294967295u, 12},
      {u"", 10, 0, 0u, 0},
      {u"  x", 10, 0, 0u, 0},
      {u"-", 10, 0, 0u, 0},
  };
  for (const auto& c : cases) {
    // Narrowing unit by unit is enough for the trace, since the texts in the table are plain
    // ASCII.
    SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)) + " base " + std::to_string(c.base));
    char16_t* end = nullptr;
    EXPECT_EQ(wcstol(c.text, &end, c.base), c.wcstolResult);
    EXPECT_EQ(end - c.text, c.consumed);
    EXPECT_EQ(wcstoul(c.text, &end, c.base), c.wcstoulResult);
    EXPECT_EQ(end - c.text, c.consumed);
  }
}

TEST(WideText, WtoiSaturatesAt32Bits) {
  EXPECT_EQ(_wtoi(u"4294967295"), 2147483647);
  EXPECT_EQ(_wtoi(u"-99999999999"), -2147483647 - 1);
  EXPECT_EQ(_wtoi(u" \t-17abc"), -17);
  EXPECT_EQ(_wtoi(u"abc"), 0);
  EXPECT_EQ(_wtoi(nullptr), 0);
  EXPECT_EQ(static_cast<uint32_t>(_wtoi(u"-1")), 4294967295u);
  EXPECT_EQ(_wtol(u"3000000000"), 2147483647);
  EXPECT_EQ(_wtoi64(u"3000000000"), 3000000000LL);
  EXPECT_EQ(_wcstoui64(u"FFFFFFFFFFFFFFFF", nullptr, 16), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(_wcstoi64(u"-9223372036854775809", nullptr, 10), INT64_MIN);
  // On 64-bit Linux long has 64 bits, so the result type has to be a fixed 32-bit one for code
  // that relies on the Windows width.
  static_assert(sizeof(_wtol(u"1")) == 4, "Windows' long is 32 bits");
}

TEST(WideText, FloatsIgnoreTheProgramLocale) {
  EXPECT_DOUBLE_EQ(_wtof(u"1.5"), 1.5);
  EXPECT_DOUBLE_EQ(_wtof(u"  -2.5e3x"), -2500.0);
  // The comma ends the number, even where a locale uses it as the decimal sign.
  EXPECT_DOUBLE_EQ(_wtof(u"1,5"), 1.0);
  EXPECT_DOUBLE_EQ(_wtof(u"abc"), 0.0);
  EXPECT_DOUBLE_EQ(_wtof(u".25"), 0.25);
  char16_t* end = nullptr;
  const char16_t* text = u"3.25e";
  EXPECT_DOUBLE_EQ(wcstod(text, &end), 3.25);
  // An e without digits after it is no exponent, so the end pointer goes back to just behind
  // "3.25", four characters in.
  EXPECT_EQ(end - text, 4);
  EXPECT_DOUBLE_EQ(_wtof(u"1.5\u00e9"), 1.5);
}

TEST(WideText, NumbersToText) {
  // The longest possible result is a 64-bit value in base 2: 64 digits and the null, which fits in
  // 70.
  char16_t buf[70];
  EXPECT_EQ(std::u16string(_itow(-255, buf, 10)), u"-255");
  // Only base 10 writes a minus sign; other bases show the 32-bit pattern.
  EXPECT_EQ(std::u16string(_itow(-1, buf, 16)), u"ffffffff");
  EXPECT_EQ(std::u16string(_ultow(5, buf, 2)), u"101");
  EXPECT_EQ(std::u16string(_ltow(0, buf, 10)), u"0");
  EXPECT_EQ(std::u16string(_i64tow(-9000000000LL, buf, 10)), u"-9000000000");
  EXPECT_EQ(std::u16string(_ui64tow(0xFFFFFFFFFFull, buf, 16)), u"ffffffffff");
}

TEST(WideText, StringFunctions) {
  EXPECT_EQ(wcslen(u"abc"), 3u);
  EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
  EXPECT_EQ(_wcsicmp(u"HeLLo", u"hello"), 0);
  // The underscore is 0x5F, below a at 0x61 but above A at 0x41, so folding to upper case would
  // turn the order round.
  EXPECT_LT(_wcsicmp(u"_", u"a"), 0);  // folds to lower case, as the runtime does
  EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
  const char16_t* s = u"a\\b\\c";
  EXPECT_EQ(wcsrchr(s, u'\\') - s, 3);
  EXPECT_EQ(wcschr(s, u'x'), nullptr);
  EXPECT_EQ(wcsstr(s, u"b\\") - s, 2);
  char16_t small[4];
  // Four characters and their null need five units. The call fails and empties the buffer instead
  // of leaving a cut text.
  EXPECT_EQ(wcscpy_s(small, 4, u"abcd"), 34);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(wcscpy_s(small, 4, u"abc"), 0);
  EXPECT_EQ(std::u16string(small), u"abc");
  // The buffer is already full with "abc" and its null, so nothing can be appended.
  EXPECT_NE(wcscat_s(small, 4, u"d"), 0);
}

TEST(Win32Basics, PackingMacrosAndColours) {
  EXPECT_EQ(RGB(255, 0, 0), 0x0000FFu);
  // Red sits in the lowest byte and blue in the third, so the hex digits read in reverse order of
  // the arguments.
  EXPECT_EQ(RGB(0xD4, 0xF0, 0xFF), 0xFFF0D4u);
  EXPECT_EQ(GetGValue(0x008000u), 0x80);
  // As a WORD, -5 is 0xFFFB; GET_X_LPARAM must extend the sign again, as coordinates left of the
  // origin are negative.
  const LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 7);
  EXPECT_EQ(GET_X_LPARAM(lp), -5);
  EXPECT_EQ(GET_Y_LPARAM(lp), 7);
  EXPECT_EQ(HIWORD(MAKEWPARAM(1, EN_CHANGE)), EN_CHANGE);
  EXPECT_EQ(MAKELPARAM(0xFFFF, 0xFFFF), -1);  // sign-extended like a 32-bit LONG
  static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
  static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(UINT) == 4);
  EXPECT_EQ(NM_DBLCLK, 0xFFFFFFFDu);
  EXPECT_EQ(LVN_ENDLABELEDIT, 0u - 176u);
  EXPECT_EQ(TVN_SELCHANGED, 0u - 451u);
  EXPECT_EQ(TCN_SELCHANGE, 0u - 551u);
  EXPECT_EQ(UDN_DELTAPOS, 0u - 722u);
}

TEST(Win32Basics, RegisteredMessagesAreSharedAndCaseInsensitive) {
  static const UINT early = RegisterWindowMessage(u"Test::EarlyMessage");
  const UINT a = RegisterWindowMessage(u"COutputView::addLineMessage");
  const UINT b = RegisterWindowMessage(u"Keledix::ThreadFinished");
  // Windows gives registered messages the range 0xC000 to 0xFFFF, which keeps them apart from the
  // fixed message numbers.
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_NE(a, b);
  EXPECT_NE(early, a);
  EXPECT_EQ(RegisterWindowMessage(u"coutputview::ADDLINEMESSAGE"), a);
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);
  UINT fromThread = 0;
  // The join comes before the comparison, so the thread has finished writing fromThread when it is
  // read.
  std::thread([&] { fromThread = RegisterWindowMessage(u"COutputView::addLineMessage"); }).join();
  EXPECT_EQ(fromThread, a);
}

TEST(Win32Basics, TickCountAdvances) {
  const DWORD t0 = GetTickCount();
  Sleep(20);
  // With a start of 0xFFFFFFF0 and an end of 0x10 the difference is still 0x20, 32 ms.
  const DWORD elapsed = GetTickCount() - t0;  // unsigned difference survives the wrap
  // The lower bound is below the 20 ms slept to allow for a coarse tick, and the upper one leaves
  // room for a busy machine.
  EXPECT_GE(elapsed, 15u);
  EXPECT_LT(elapsed, 5000u);
}

}  // namespace

TEST(WText, ScanUnsignedAndChar) {
  // The item count follows scanf with a number and then a character: 1 for a number alone, 2 when
  // something follows it, even a blank, 0 when the text starts with no number, and -1 when it ends
  // before one. A caller can thus accept only 1 as a clean number.
  const struct { const char16_t* text; int items; uint32_t value; } cases[] = {
      {u"12", 1, 12},          {u"  12", 1, 12},   {u"12 ", 2, 12},  {u"1.5", 2, 1},
      {u"4294967295", 1, 4294967295u},             {u"4294967296", 1, 4294967295u},
      {u"-1", 1, 4294967295u}, {u"", -1, 0},       {u"   ", -1, 0},  {u"x", 0, 0},
      {u"12 13", 2, 12},
  };
  for (const auto& k : cases) {
    uint32_t v = 0;
    EXPECT_EQ(_wscanUnsignedAndChar(k.text, &v), k.items);
    // With 0 or -1 items no number was read, so the value is not compared.
    if (k.items >= 1) EXPECT_EQ(v, k.value);
  }
}
