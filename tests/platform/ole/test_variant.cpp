/*
 * Pins down how the BSTR, GUID, VARIANT and SAFEARRAY functions behave, through Google Test cases
 * that call them directly and compare results, error codes and ownership. Two helpers turn UTF-8
 * literals into string variants and BSTRs back into UTF-8, so expectations can be written as plain
 * text. Conversions are driven by one table: each row is converted to its target type, and a
 * successful outcome is converted again to text. Raw BSTR, VARIANT and SAFEARRAY values that own
 * memory are released by hand, whereas a COleVariant releases its content itself. No state is
 * shared between the tests.
 */
#include "platform/ole/olevariant.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

std::string utf8(BSTR b) { return ole::toUtf8(ole::bstrView(b)); }

COleVariant str(const char* s) { return COleVariant(ole::fromUtf8(s)); }

TEST(Bstr, KeepsLengthAndEmbeddedZeros)
{
    // The array has no terminator and a zero in the middle, so the length of 3 has to be passed; a
    // copy that stopped at a zero would keep just the "a".
    const char16_t text[] = {u'a', 0, u'b'};
    BSTR b = SysAllocStringLen(text, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    EXPECT_EQ(b[3], 0);  // still zero-terminated
    EXPECT_EQ(ole::bstrView(b), std::u16string_view(text, 3));
    // b + 2 points into the very buffer being replaced, at the final "b", so the characters must
    // be copied before the old block is released. The result 1 reports success, and b then holds
    // the new string.
    ASSERT_EQ(SysReAllocStringLen(&b, b + 2, 1), 1);  // from inside itself
    EXPECT_EQ(ole::bstrView(b), u"b");
    SysFreeString(b);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
}

TEST(Bstr, Utf8RoundTripAndInvalidBytes)
{
    // The literal is split before "e" because a hex escape takes in every hex digit that follows,
    // and e is one. In UTF-16 the text is G, r, ü, ß, e and a space, 6 units, plus 2 for the
    // emoji, which makes the 8 expected below.
    std::string s = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80";
    std::u16string w = ole::fromUtf8(s);
    EXPECT_EQ(w.size(), 8u);  // the emoji is a surrogate pair
    EXPECT_EQ(ole::toUtf8(w), s);
    EXPECT_EQ(ole::fromUtf8("a\xFF" "b"), u"a\uFFFD" u"b");
    EXPECT_EQ(ole::fromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong form refused
    EXPECT_TRUE(ole::equalsNoCase(u"StraÄe", u"strAäE"));
    EXPECT_FALSE(ole::equalsNoCase(u"abc", u"abd"));
}

TEST(Guid, ParsesAndFormats)
{
    GUID g;
    ASSERT_TRUE(ole::parseGuid(std::string_view("{b54f3741-5b07-11cf-a4b0-00aa004a55e8}"), g));
    EXPECT_EQ(g.Data1, 0xB54F3741u);
    EXPECT_EQ(g.Data4[7], 0xE8);
    EXPECT_EQ(ole::formatGuidA(g), "{B54F3741-5B07-11CF-A4B0-00AA004A55E8}");
    GUID h;
    ASSERT_TRUE(ole::parseGuid(u"B54F3741-5B07-11CF-A4B0-00AA004A55E8", h));
    EXPECT_EQ(g, h);
    // Braces must come as a pair or not at all, each digit must be hexadecimal and the hyphens
    // must stand in their places: the fourth text has its first hyphen one position too far right.
    for (const char* bad : {"", "{B54F3741-5B07-11CF-A4B0-00AA004A55E8", "{B54F3741-5B07-11CF-A4B0-00AA004A55EG}",
                            "{B54F37415-B07-11CF-A4B0-00AA004A55E8}", "B54F3741-5B07-11CF-A4B0-00AA004A55E8}"})
        EXPECT_FALSE(ole::parseGuid(std::string_view(bad), h)) << bad;
    OLECHAR buf[39];
    // 32 digits, 4 hyphens and 2 braces make 38 characters, and the terminator brings it to 39.
    // The return value counts the terminator, and a buffer one unit short gives 0.
    EXPECT_EQ(StringFromGUID2(g, buf, 39), 39);
    EXPECT_EQ(StringFromGUID2(g, buf, 38), 0);
    CLSID c;
    // Reads back the text written by the first call above, so the refused call with size 38 must
    // have left the buffer as it was.
    EXPECT_EQ(CLSIDFromString(buf, &c), S_OK);
    EXPECT_EQ(c, g);
    EXPECT_EQ(CLSIDFromString(u"nonsense", &c), CO_E_CLASSSTRING);
    // Constants written the usual way, as an aggregate.
    static const GUID literal = {0xB54F3741, 0x5B07, 0x11CF, {0xA4, 0xB0, 0x00, 0xAA, 0x00, 0x4A, 0x55, 0xE8}};
    EXPECT_EQ(literal, g);
}

// One conversion: source, target type, flags, expected result and the text of the outcome.
struct Conversion {
    const char* name;
    COleVariant src;
    VARTYPE vt;
    HRESULT hr;
    const char* text;  // the converted value as text (by VT_BSTR with ALPHABOOL); ignored on failure
};

TEST(VariantChangeType, FollowsTheScriptRules)
{
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. Four hex digits
    // are read as a signed 16-bit number, so &HFFFF is -1 while &HFF is 255. A date counts days,
    // with the time as fraction: 45306.4375 is 1/15/2024 plus 0.4375 x 24 = 10.5 hours. Below zero
    // the fraction still counts forward from midnight, so -1.25 is 6:00 AM on 12/29/1899. Midnight
    // is left out of the text, except on day zero, where the time is all that is printed.
    const Conversion cases[] = {
        {"int to text", COleVariant(int32_t(42)), VT_BSTR, S_OK, "42"},
        {"double shortest", COleVariant(0.1 + 0.2), VT_BSTR, S_OK, "0.3"},
        {"double 15 digits", COleVariant(1.0 / 3.0), VT_BSTR, S_OK, "0.333333333333333"},
        {"large double", COleVariant(1e20), VT_BSTR, S_OK, "1E+20"},
        {"small double", COleVariant(1.5e-5), VT_BSTR, S_OK, "1.5E-05"},
        {"negative", COleVariant(-2.5), VT_BSTR, S_OK, "-2.5"},
        {"single 7 digits", COleVariant(0.1f), VT_BSTR, S_OK, "0.1"},
        {"bool text", COleVariant::fromBool(true), VT_BSTR, S_OK, "True"},
        {"empty to text", COleVariant(), VT_BSTR, S_OK, ""},
        {"empty to number", COleVariant(), VT_I4, S_OK, "0"},
        {"empty to bool", COleVariant(), VT_BOOL, S_OK, "False"},
        {"null to number", COleVariant::null(), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"null to text", COleVariant::null(), VT_BSTR, DISP_E_TYPEMISMATCH, ""},
        {"spaces around", str("  12 "), VT_I4, S_OK, "12"},
        {"decimal point", str("1.5"), VT_R8, S_OK, "1.5"},
        {"no locale comma", str("1,5"), VT_R8, DISP_E_TYPEMISMATCH, ""},
        {"exponent", str("2.5e3"), VT_I4, S_OK, "2500"},
        {"hex", str("&HFF"), VT_I4, S_OK, "255"},
        {"hex 16 bit", str("&HFFFF"), VT_I4, S_OK, "-1"},
        {"octal", str("&O17"), VT_I2, S_OK, "15"},
        {"not a number", str("abc"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"empty text to number", str(""), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"trailing junk", str("12abc"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"integer overflow", str("40000"), VT_I2, DISP_E_OVERFLOW, ""},
        {"double overflow", str("1e400"), VT_R8, DISP_E_OVERFLOW, ""},
        {"byte overflow", COleVariant(int32_t(256)), VT_UI1, DISP_E_OVERFLOW, ""},
        {"byte negative", COleVariant(int32_t(-1)), VT_UI1, DISP_E_OVERFLOW, ""},
        {"long overflow", COleVariant(3e9), VT_I4, DISP_E_OVERFLOW, ""},
        {"banker 2.5", COleVariant(2.5), VT_I4, S_OK, "2"},
        {"banker 3.5", COleVariant(3.5), VT_I4, S_OK, "4"},
        {"banker -2.5", COleVariant(-2.5), VT_I2, S_OK, "-2"},
        {"round 2.6", COleVariant(2.6), VT_I4, S_OK, "3"},
        {"bool to number", COleVariant::fromBool(true), VT_I4, S_OK, "-1"},
        {"number to bool", COleVariant(0.5), VT_BOOL, S_OK, "True"},
        {"zero to bool", COleVariant(int32_t(0)), VT_BOOL, S_OK, "False"},
        {"text true", str(" true "), VT_BOOL, S_OK, "True"},
        {"text false", str("False"), VT_BOOL, S_OK, "False"},
        {"text number to bool", str("-3"), VT_BOOL, S_OK, "True"},
        {"text yes", str("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
        {"text bool to number", str("True"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"currency rounds to 4 places", COleVariant(1.23456), VT_CY, S_OK, "1.2346"},
        {"currency whole", COleVariant(int32_t(7)), VT_CY, S_OK, "7"},
        {"currency from double", COleVariant(2.5), VT_CY, S_OK, "2.5"},
        {"date text US", str("1/15/2024 10:30:00 AM"), VT_DATE, S_OK, "1/15/2024 10:30:00 AM"},
        {"date text ISO", str("2024-01-15"), VT_DATE, S_OK, "1/15/2024"},
        {"date with month name", str("January 15, 2024"), VT_DATE, S_OK, "1/15/2024"},
        {"day month name year", str("15 Jan 2024 13:45"), VT_DATE, S_OK, "1/15/2024 1:45:00 PM"},
        {"time only", str("13:45"), VT_DATE, S_OK, "1:45:00 PM"},
        {"time with PM", str("1:05 pm"), VT_DATE, S_OK, "1:05:00 PM"},
        {"midnight 12 AM", str("12:00:00 AM"), VT_DATE, S_OK, "12:00:00 AM"},
        {"two-digit year", str("3/4/99"), VT_DATE, S_OK, "3/4/1999"},
        {"no such day", str("2/30/2024"), VT_DATE, DISP_E_TYPEMISMATCH, ""},
        {"leap day", str("2/29/2024"), VT_DATE, S_OK, "2/29/2024"},
        {"bad hour", str("25:00"), VT_DATE, DISP_E_TYPEMISMATCH, ""},
        {"not a date", str("hello"), VT_DATE, DISP_E_TYPEMISMATCH, ""},
        {"date zero", COleVariant::fromDate(0), VT_BSTR, S_OK, "12:00:00 AM"},
        {"date serial", COleVariant::fromDate(45306.4375), VT_BSTR, S_OK, "1/15/2024 10:30:00 AM"},
        {"negative date", COleVariant::fromDate(-1.25), VT_BSTR, S_OK, "12/29/1899 6:00:00 AM"},
        {"date out of range", COleVariant(3e6), VT_DATE, DISP_E_OVERFLOW, ""},
        {"date to number", COleVariant::fromDate(45306.5), VT_R8, S_OK, "45306.5"},
        {"missing to text", COleVariant::missing(), VT_BSTR, DISP_E_TYPEMISMATCH, ""},
        {"to i8", COleVariant(int32_t(-5)), VT_I8, S_OK, "-5"},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.name);
        COleVariant out;
        HRESULT hr = VariantChangeType(&out, &c.src, VARIANT_ALPHABOOL, c.vt);
        EXPECT_EQ(hr, c.hr);
        if (FAILED(hr)) {
            EXPECT_EQ(out.vt, VT_EMPTY);  // dest untouched
            continue;
        }
        EXPECT_EQ(out.vt, c.vt);
        COleVariant text;
        // With VARIANT_ALPHABOOL a boolean reads True or False instead of a number. A failure here
        // ends the whole test, since text would then hold no string to compare.
        ASSERT_EQ(VariantChangeType(&text, &out, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
        EXPECT_EQ(utf8(text.bstrVal), c.text);
    }
}

TEST(VariantChangeType, BooleanTextWithoutAlphaFlagAndInPlace)
{
    COleVariant b = COleVariant::fromBool(true);
    COleVariant out;
    ASSERT_EQ(VariantChangeType(&out, &b, 0, VT_BSTR), S_OK);
    EXPECT_EQ(utf8(out.bstrVal), "-1");
    // In place: the source string is replaced by its number, nothing leaks or dangles.
    COleVariant v = str("17");
    // Source and destination are the same variant, so the number must be worked out before the
    // string is freed.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 17);
    // A failed change leaves the value as it was.
    COleVariant w = str("x");
    EXPECT_EQ(w.ChangeType(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(utf8(w.bstrVal), "x");
}

TEST(VariantChangeType, ReadsThroughReferences)
{
    COleVariant target = str("2.5");
    COleVariant ref = COleVariant::byRef(&target);
    COleVariant out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_R8), S_OK);
    EXPECT_EQ(out.dblVal, 2.5);
    int32_t n = 9;
    VARIANT typed;
    typed.vt = VT_BYREF | VT_I4;
    typed.plVal = &n;
    ASSERT_EQ(VariantChangeType(&out, &typed, 0, VT_BSTR), S_OK);
    EXPECT_EQ(utf8(out.bstrVal), "9");
    COleVariant copy;
    // The copy follows the reference: its type is plain VT_BSTR with the VT_BYREF flag gone, and
    // the string is duplicated, because target and copy each free their own.
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, target.bstrVal);  // its own string
    EXPECT_EQ(VariantChangeType(&out, &ref, 0, VT_BYREF | VT_I4), DISP_E_BADVARTYPE);
}

TEST(VariantCopy, CopiesDeepAndCountsReferences)
{
    COleVariant a = str("text");
    COleVariant b(a);
    EXPECT_NE(a.bstrVal, b.bstrVal);
    EXPECT_EQ(ole::bstrView(a.bstrVal), ole::bstrView(b.bstrVal));
    COleVariant moved(std::move(a));
    // The moved-from variant must be empty, or its destructor would free the string that moved now
    // owns.
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(utf8(moved.bstrVal), "text");
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(SafeArray, TwoDimensionsBoundsAndElements)
{
    SAFEARRAYBOUND b[2] = {{3, 0}, {2, 1}};  // (0 To 2, 1 To 2)
    SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, 2, b);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa), 2u);
    LONG lo, hi;
    // Dimensions are numbered from 1 in the order of b, so 2 stands for the bounds {2, 1}: lower
    // bound 1, upper bound 1 + 2 - 1 = 2. Numbers 0 and 3 are therefore refused.
    EXPECT_EQ(SafeArrayGetLBound(psa, 2, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(psa, 2, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);
    EXPECT_EQ(SafeArrayGetUBound(psa, 3, &hi), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(psa, 0, &hi), DISP_E_BADINDEX);
    for (LONG i = 0; i <= 2; ++i)
        for (LONG j = 1; j <= 2; ++j) {
            LONG idx[2] = {i, j};
            COleVariant v(int32_t(i * 10 + j));
            ASSERT_EQ(SafeArrayPutElement(psa, idx, &v), S_OK);
        }
    LONG bad[2] = {3, 1};
    COleVariant v;
    EXPECT_EQ(SafeArrayGetElement(psa, bad, &v), DISP_E_BADINDEX);
    LONG idx[2] = {2, 1};
    VARIANT got;
    ASSERT_EQ(SafeArrayGetElement(psa, idx, &got), S_OK);
    EXPECT_EQ(got.lVal, 21);
    VariantClear(&got);

    // Growing the last dimension keeps every element.
    SAFEARRAYBOUND grow{4, 1};
    // The bound given replaces that of the last dimension, so 1 To 2 becomes 1 To 4. Cell (2, 2)
    // keeps its 22, and the new cell (2, 4) starts as VT_EMPTY.
    ASSERT_EQ(SafeArrayRedim(psa, &grow), S_OK);
    idx[0] = 2; idx[1] = 2;
    ASSERT_EQ(SafeArrayGetElement(psa, idx, &got), S_OK);
    EXPECT_EQ(got.lVal, 22);
    idx[1] = 4;
    ASSERT_EQ(SafeArrayGetElement(psa, idx, &got), S_OK);
    EXPECT_EQ(got.vt, VT_EMPTY);

    // A locked array can be neither resized nor destroyed.
    void* data;
    ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    EXPECT_EQ(SafeArrayRedim(psa, &grow), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, CopyIsDeepAndArraysLiveInVariants)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG i0 = 0;
    COleVariant s = str("one");
    SafeArrayPutElement(psa, &i0, &s);
    COleVariant arr;
    // Storing the array in arr hands over its ownership: the variant's destructor destroys it, so
    // psa is not destroyed by hand here.
    arr.vt = VT_ARRAY | VT_VARIANT;
    arr.parray = psa;
    COleVariant copy(arr);
    ASSERT_NE(copy.parray, arr.parray);
    COleVariant replaced = str("changed");
    // Changes the original after the copy was made. If the two shared their elements, the copy
    // would now read "changed".
    SafeArrayPutElement(arr.parray, &i0, &replaced);
    VARIANT got;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &i0, &got), S_OK);
    EXPECT_EQ(utf8(got.bstrVal), "one");
    VariantClear(&got);
    COleVariant text;
    EXPECT_EQ(VariantChangeType(&text, &arr, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    // Shrinking to nothing is allowed and clears what it drops.
    SAFEARRAYBOUND none{0, 0};
    EXPECT_EQ(SafeArrayRedim(arr.parray, &none), S_OK);
    EXPECT_EQ(ole::safeArrayCount(arr.parray), 0u);
    EXPECT_EQ(SafeArrayGetElement(arr.parray, &i0, &got), DISP_E_BADINDEX);

    BSTR b = SysAllocString(u"abc");
    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 1, 1);
    LONG i1 = 1;
    // For a BSTR array the string itself is passed, not the address of the variable holding it;
    // reading back does take an address. The lower bound is 1, so 1 is the sole valid index.
    ASSERT_EQ(SafeArrayPutElement(strings, &i1, b), S_OK);  // copies the string
    SysFreeString(b);
    BSTR back = nullptr;
    ASSERT_EQ(SafeArrayGetElement(strings, &i1, &back), S_OK);
    EXPECT_EQ(ole::bstrView(back), u"abc");
    SysFreeString(back);
    SafeArrayDestroy(strings);
}

}  // namespace
