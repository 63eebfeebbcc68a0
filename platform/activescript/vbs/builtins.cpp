// The built-in functions and constants of the language.
#include "platform/activescript/vbs/datetime.h"
#include "platform/activescript/vbs/interp.h"
#include "platform/activescript/vbs/lexer.h"
#include "platform/activescript/vbs/ops.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace vbs {
namespace {

using Fn = Value (*)(Interp&, Value*, int);

// Run on an argument before it is converted or its type tag is tested. Functions that must see the
// argument as it stands, such as IsObject or Array, go through target() instead.
Value sc(const Value& v) { return scalar(v); }
// The index test has to come first, because a[i] may only be read when i is below n. An argument
// skipped in the middle of a call counts as not given too, so the caller's default applies to it.
bool given(Value* a, int n, int i) { return i < n && !a[i].isMissing(); }

// Maps one code unit to one code unit, so the length never changes and a position found in the
// lowered text also fits the original; Replace relies on that. Beyond ASCII only the Latin-1
// letters are folded. 0xD7 is left out because it is the multiplication sign sitting among the
// capitals.
std::u16string lower(std::u16string s)
{
    for (auto& c : s)
        if (c < 128) c = static_cast<char16_t>(std::tolower(c));
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c = static_cast<char16_t>(c + 32);
    return s;
}
// The reverse of lower, with 0xF7, the division sign, left out. 0xFF stays as it is because its
// capital lies outside Latin-1 and is not 32 below it.
std::u16string upper(std::u16string s)
{
    for (auto& c : s)
        if (c < 128) c = static_cast<char16_t>(std::toupper(c));
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = static_cast<char16_t>(c - 32);
    return s;
}

// Reads the optional compare argument at index i; without it the comparison is binary. Mode 2 is
// accepted, but callers test for 1, so 2 compares like 0.
int compareMode(Value* a, int n, int i)
{
    if (!given(a, n, i)) return 0;
    int m = toLong(sc(a[i]));
    if (m < 0 || m > 2) raise(5);
    return m;
}

// Position (0-based) of needle in hay from start, or npos.
size_t findText(const std::u16string& hay, const std::u16string& needle, size_t start, bool text)
{
    // The return value is an index into hay in both modes, since lower keeps the length.
    if (!text) return hay.find(needle, start);
    return lower(hay).find(lower(needle), start);
}

// Here start is the highest index at which a match may begin, as in std::u16string::rfind, not the
// end of the searched part.
size_t rfindText(const std::u16string& hay, const std::u16string& needle, size_t start, bool text)
{
    if (!text) return hay.rfind(needle, start);
    return lower(hay).rfind(lower(needle), start);
}

Value makeArray(std::vector<Value> items)
{
    // newArray is given the upper bound, so three items ask for 2 and an empty list asks for -1.
    // The vector moved in on the next line must have exactly the size that bound describes.
    ArrRep* a = newArray({static_cast<int32_t>(items.size()) - 1});
    a->data = std::move(items);
    return Value::array(a);
}

// ---- conversion

Value fCStr(Interp&, Value* a, int) { return Value::str(toStr(sc(a[0]))); }
Value fCInt(Interp&, Value* a, int) { return Value::integer(toInteger(sc(a[0]))); }
Value fCLng(Interp&, Value* a, int) { return Value::lng(toLong(sc(a[0]))); }
Value fCDbl(Interp&, Value* a, int) { return Value::dbl(toDouble(sc(a[0]))); }
Value fCSng(Interp&, Value* a, int)
{
    double d = toDouble(sc(a[0]));
    // Checked before the cast, because converting a double that float cannot hold is undefined in
    // C++.
    if (std::fabs(d) > 3.402823466e38) raise(6);
    return Value::single(static_cast<float>(d));
}
Value fCBool(Interp&, Value* a, int) { return Value::boolean(toBool(sc(a[0]))); }
Value fCByte(Interp&, Value* a, int)
{
    int32_t l = toLong(sc(a[0]));
    // The test is made on the 32-bit value, before narrowing; a cast alone would turn 256 into 0.
    if (l < 0 || l > 255) raise(6);
    return Value::byte(static_cast<uint8_t>(l));
}
Value fCDate(Interp&, Value* a, int) { return Value::date(toDate(sc(a[0]))); }
Value fCCur(Interp&, Value* a, int) { return Value::currency(toCurrency(sc(a[0]))); }

// ---- strings

Value fLen(Interp&, Value* a, int)
{
    Value v = sc(a[0]);
    if (v.t == tNull) return v;
    return Value::lng(static_cast<int32_t>(toStr(v).size()));
}

// For counts that are clamped later, as in Left, Right and Mid, so a huge value is fine and only a
// negative one raises.
int32_t countArg(const Value& v)
{
    int32_t n = toLong(sc(v));
    if (n < 0) raise(5);
    return n;
}

// For counts that decide how much is allocated, as in Space and String. The limit is tested here,
// before the string is built.
int32_t lengthArg(const Value& v)
{
    int32_t n = countArg(v);
    if (static_cast<size_t>(n) > kMaxString) raise(14);
    return n;
}

Value fLeft(Interp&, Value* a, int)
{
    Value v = sc(a[0]);
    // The count is checked before the Null test, so a negative count raises 5 even when the text
    // is Null. Right and Mid keep the same order.
    int32_t k = countArg(a[1]);
    if (v.t == tNull) return v;
    std::u16string s = toStr(v);
    return Value::str(s.substr(0, std::min<size_t>(s.size(), static_cast<size_t>(k))));
}

Value fRight(Interp&, Value* a, int)
{
    Value v = sc(a[0]);
    int32_t k = countArg(a[1]);
    if (v.t == tNull) return v;
    std::u16string s = toStr(v);
    // Clamping to the size keeps the subtraction below from wrapping. With "hello" and 2 the
    // substring starts at 5 - 2 = 3 and gives "lo"; with 9 it starts at 0 and gives the whole
    // text.
    size_t len = std::min<size_t>(s.size(), static_cast<size_t>(k));
    return Value::str(s.substr(s.size() - len));
}

Value fMid(Interp&, Value* a, int n)
{
    Value v = sc(a[0]);
    int32_t start = toLong(sc(a[1]));
    if (start < 1) raise(5);
    // Without a length INT32_MAX stands for the rest of the text, since substr stops at the end by
    // itself.
    int32_t len = given(a, n, 2) ? countArg(a[2]) : INT32_MAX;
    if (v.t == tNull) return v;
    std::u16string s = toStr(v);
    // A start past the end gives an empty string and must be caught here, because substr throws
    // when its position exceeds the size. Otherwise Mid("hello", 2, 3) becomes substr(1, 3), which
    // is "ell".
    if (static_cast<size_t>(start) > s.size()) return Value::str(u"");
    return Value::str(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(len)));
}

Value fInStr(Interp&, Value* a, int n)
{
    int32_t start = 1;
    int base = 0;
    // The optional start comes first in the argument list, so the argument count decides the
    // layout: with three or more, a[0] is the start and the two texts move up by one, which base
    // records.
    if (n >= 3) {
        Value st = sc(a[0]);
        if (st.t == tNull) raise(94);
        start = toLong(st);
        if (start < 1) raise(5);
        base = 1;
    }
    if (n < 2 || (n == 2 && base)) raise(450);
    Value h = sc(a[base]), nd = sc(a[base + 1]);
    // The compare mode is only looked at when there are four arguments, which means that giving it
    // requires giving the start as well.
    bool text = n >= 4 && compareMode(a, n, 3) == 1;
    if (h.t == tNull || nd.t == tNull) return Value::null();
    std::u16string hay = toStr(h), needle = toStr(nd);
    // This test precedes the one for an empty needle, so searching an empty text gives 0 even for
    // an empty needle. An empty needle in a long enough text is found at start itself.
    if (static_cast<size_t>(start) > hay.size()) return Value::lng(0);
    if (needle.empty()) return Value::lng(start);
    // Positions are 1-based outside and 0-based inside. InStr(3, "abcabc", "b") searches from
    // index 2, finds index 4 and returns 5.
    size_t p = findText(hay, needle, static_cast<size_t>(start - 1), text);
    return Value::lng(p == std::u16string::npos ? 0 : static_cast<int32_t>(p) + 1);
}

Value fInStrRev(Interp&, Value* a, int n)
{
    Value h = sc(a[0]), nd = sc(a[1]);
    // -1, whether passed or defaulted, means the end of the text; it is replaced by the length
    // once the text is known. Zero and other negative values raise 5.
    int32_t start = given(a, n, 2) ? toLong(sc(a[2])) : -1;
    if (start == 0 || start < -1) raise(5);
    bool text = compareMode(a, n, 3) == 1;
    if (h.t == tNull || nd.t == tNull) return Value::null();
    std::u16string hay = toStr(h), needle = toStr(nd);
    if (start == -1) start = static_cast<int32_t>(hay.size());
    if (static_cast<size_t>(start) > hay.size()) return Value::lng(0);
    if (needle.empty()) return Value::lng(start);
    // Keeps the subtraction below from wrapping: a needle longer than the part before start cannot
    // fit.
    if (needle.size() > static_cast<size_t>(start)) return Value::lng(0);
    // The whole match must end at or before start, so the last index where it may begin is start
    // minus the needle's length. For "abcabc", "bc" and start 3 that is 1, the match at index 1 is
    // taken and the result is 2; the later match at index 4 is out of reach.
    size_t p = rfindText(hay, needle, static_cast<size_t>(start) - needle.size(), text);
    return Value::lng(p == std::u16string::npos ? 0 : static_cast<int32_t>(p) + 1);
}

Value fReplace(Interp&, Value* a, int n)
{
    Value e = sc(a[0]), fnd = sc(a[1]), rep = sc(a[2]);
    if (e.t == tNull) return e;
    int32_t start = given(a, n, 3) ? toLong(sc(a[3])) : 1;
    // -1 means no limit on the number of replacements.
    int32_t count = given(a, n, 4) ? toLong(sc(a[4])) : -1;
    if (start < 1 || count < -1) raise(5);
    bool text = compareMode(a, n, 5) == 1;
    std::u16string s = toStr(e), f = toStr(fnd), r = toStr(rep);
    if (static_cast<size_t>(start) > s.size()) return Value::str(u"");
    // The result begins at start, and what came before is dropped: replacing "b" by "x" in
    // "abcabc" from 3 works on "cabc" and returns "caxc".
    s = s.substr(static_cast<size_t>(start - 1));
    // An empty search text must leave here, because it would match at every position without
    // moving pos forward, and the loop below would not end.
    if (f.empty() || count == 0) return Value::str(s);
    std::u16string out;
    // The search runs on lowered copies while the output is taken from s, so text that is not
    // replaced keeps its case. The same index p works for both because lower keeps the length.
    std::u16string hay = text ? lower(s) : s;
    std::u16string needle = text ? lower(f) : f;
    size_t pos = 0;
    int done = 0;
    for (;;) {
        size_t p = hay.find(needle, pos);
        if (p == std::u16string::npos || (count >= 0 && done >= count)) break;
        out.append(s, pos, p - pos);
        // Tested before each insertion, so a short text with many matches and a long replacement
        // stops growing at the limit.
        if (out.size() + r.size() > kMaxString) raise(14);
        out += r;
        // Continues after the match in the source, not in the output, so text brought in by the
        // replacement is never searched again.
        pos = p + f.size();
        ++done;
    }
    out.append(s, pos, std::u16string::npos);
    return Value::str(std::move(out));
}

Value fSplit(Interp&, Value* a, int n)
{
    Value e = sc(a[0]);
    if (e.t == tNull) raise(94);
    std::u16string s = toStr(e);
    std::u16string d = given(a, n, 1) ? toStr(sc(a[1])) : u" ";
    int32_t count = given(a, n, 2) ? toLong(sc(a[2])) : -1;
    if (count < -1) raise(5);
    bool text = compareMode(a, n, 3) == 1;
    std::vector<Value> parts;
    // An empty text or a count of 0 gives an array without elements, whose UBound is one below its
    // LBound. An empty delimiter gives one element with the whole text, and must return early
    // because it would never move pos.
    if (s.empty() || count == 0) return makeArray({});
    if (d.empty()) return makeArray({Value::str(s)});
    size_t pos = 0;
    for (;;) {
        // Stops one short of count so that the last element takes all that remains: "a,b,c" split
        // at "," with count 2 gives "a" and "b,c".
        if (count > 0 && static_cast<int32_t>(parts.size()) == count - 1) break;
        size_t p = findText(s, d, pos, text);
        if (p == std::u16string::npos) break;
        parts.push_back(Value::str(s.substr(pos, p - pos)));
        pos = p + d.size();
    }
    // Runs even when nothing is left after the last delimiter, so "a," gives two elements, the
    // second one empty.
    parts.push_back(Value::str(s.substr(pos)));
    return makeArray(std::move(parts));
}

// Returns the array the argument refers to, not a copy, so the pointer is only good while that
// value keeps its array. Passing 0 for dims switches off the dimension check for callers that do
// their own.
const ArrRep* arrayArg(const Value& v, int dims = 1)
{
    const Value& t = v.target();
    if (t.t != tArray) raise(13);
    if (dims && t.a->dims() != dims) raise(9);
    return t.a;
}

Value fJoin(Interp&, Value* a, int n)
{
    const ArrRep* arr = arrayArg(a[0], 0);
    // Rejects more than one dimension but lets an array with none through; its data is then walked
    // like any other.
    if (arr->dims() > 1) raise(9);
    std::u16string d = given(a, n, 1) ? toStr(sc(a[1])) : u" ";
    std::u16string out;
    for (size_t i = 0; i < arr->data.size(); ++i) {
        if (i) out += d;
        out += toStrOrEmpty(sc(arr->data[i]));
    }
    return Value::str(std::move(out));
}

// Shared frame of the case and trim functions: Null passes through untouched, and everything else
// is turned into a string before f sees it.
Value strOrNull(const Value& a, std::u16string (*f)(std::u16string))
{
    Value v = sc(a);
    if (v.t == tNull) return v;
    return Value::str(f(toStr(v)));
}

// In a text of blanks only, the search returns npos and erase(0, npos) removes everything. Only
// the space character counts; tabs and line breaks stay.
std::u16string trimLeft(std::u16string s) { s.erase(0, s.find_first_not_of(u' ')); return s; }
std::u16string trimRight(std::u16string s)
{
    size_t p = s.find_last_not_of(u' ');
    s.erase(p == std::u16string::npos ? 0 : p + 1);
    return s;
}
std::u16string trimBoth(std::u16string s) { return trimLeft(trimRight(std::move(s))); }
std::u16string reversed(std::u16string s) { std::reverse(s.begin(), s.end()); return s; }

Value fUCase(Interp&, Value* a, int) { return strOrNull(a[0], upper); }
Value fLCase(Interp&, Value* a, int) { return strOrNull(a[0], lower); }
Value fTrim(Interp&, Value* a, int) { return strOrNull(a[0], trimBoth); }
Value fLTrim(Interp&, Value* a, int) { return strOrNull(a[0], trimLeft); }
Value fRTrim(Interp&, Value* a, int) { return strOrNull(a[0], trimRight); }
Value fStrReverse(Interp&, Value* a, int) { return Value::str(reversed(toStrOrEmpty(sc(a[0])))); }

Value fSpace(Interp&, Value* a, int)
{
    int32_t k = lengthArg(a[0]);
    return Value::str(std::u16string(static_cast<size_t>(k), u' '));
}

Value fString(Interp&, Value* a, int)
{
    int32_t k = lengthArg(a[0]);
    Value c = sc(a[1]);
    // The count has already been checked by now, so a bad count raises even when the character is
    // Null.
    if (c.t == tNull) return c;
    char16_t ch;
    if (c.t == tString) {
        if (c.string().empty()) raise(5);
        ch = c.string()[0];
    } else {
        // A number supplies only its low byte: 321 & 0xFF is 65, which repeats "A".
        ch = static_cast<char16_t>(toLong(c) & 0xFF);
    }
    return Value::str(std::u16string(static_cast<size_t>(k), ch));
}

Value fStrComp(Interp&, Value* a, int n)
{
    Value x = sc(a[0]), y = sc(a[1]);
    if (x.t == tNull || y.t == tNull) return Value::null();
    bool text = compareMode(a, n, 2) == 1;
    std::u16string s = toStr(x), t = toStr(y);
    if (text) {
        s = lower(s);
        t = lower(t);
    }
    // The order is that of the UTF-16 code units, not of a language's alphabet. In text mode both
    // sides were lowered first, so "ABC" and "abc" give 0.
    return Value::integer(static_cast<int16_t>(s < t ? -1 : s == t ? 0 : 1));
}

// Characters for the codes 0x80 to 0x9F, indexed by code minus 0x80. Chr reads it directly and Asc
// searches it backwards. Entries such as 0x81 stand for themselves.
const char16_t kCp1252[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
                              0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};

Value fAsc(Interp&, Value* a, int)
{
    std::u16string s = toStr(sc(a[0]));
    if (s.empty()) raise(5);
    char16_t c = s[0];
    // Only entries above 0xFF are matched here; those that stand for themselves fall through to
    // the line after the loop, which returns them unchanged. U+20AC is entry 0 and gives 0x80,
    // while a character found in neither place gives the code of "?".
    for (int i = 0; i < 32; ++i)
        if (kCp1252[i] == c && c > 0xFF) return Value::integer(static_cast<int16_t>(0x80 + i));
    return Value::integer(static_cast<int16_t>(c <= 0xFF ? c : u'?'));
}

Value fAscW(Interp&, Value* a, int)
{
    std::u16string s = toStr(sc(a[0]));
    if (s.empty()) raise(5);
    // The result is a signed 16-bit integer, so code units from 0x8000 up come out negative:
    // 0xFFFF gives -1.
    return Value::integer(static_cast<int16_t>(s[0]));
}

Value fChr(Interp&, Value* a, int)
{
    int32_t c = toLong(sc(a[0]));
    if (c < 0 || c > 255) raise(5);
    char16_t ch = c >= 0x80 && c < 0xA0 ? kCp1252[c - 0x80] : static_cast<char16_t>(c);
    return Value::str(std::u16string(1, ch));
}

Value fChrW(Interp&, Value* a, int)
{
    int32_t c = toLong(sc(a[0]));
    // Negative values down to -32768 are accepted so that what AscW returns can be passed back;
    // the mask below turns -1 into 0xFFFF again.
    if (c < -32768 || c > 65535) raise(5);
    return Value::str(std::u16string(1, static_cast<char16_t>(c & 0xFFFF)));
}

Value radix(const Value& a, int base)
{
    Value v = toNumeric(sc(a));
    if (v.t == tNull) return v;
    uint32_t u;
    // The width follows the type of the argument: an Integer -1 prints as FFFF, a Long -1 as
    // FFFFFFFF. Types other than Integer and Byte go through toLong and so have to fit 32 bits.
    if (v.t == tInteger || v.t == tByte) u = static_cast<uint16_t>(v.i);
    else u = static_cast<uint32_t>(toLong(v));
    char buf[40];
    std::snprintf(buf, sizeof buf, base == 16 ? "%X" : "%o", u);
    std::string s = buf;
    return Value::str(std::u16string(s.begin(), s.end()));
}

Value fHex(Interp&, Value* a, int) { return radix(a[0], 16); }
Value fOct(Interp&, Value* a, int) { return radix(a[0], 8); }

// ---- math

Value keepType(const Value& v, double (*f)(double))
{
    Value n = toNumeric(sc(v));
    switch (n.t) {
    case tNull: return n;
    case tInteger: case tLong: case tByte: return n;
    case tSingle: return Value::single(static_cast<float>(f(n.d)));
    // Currency is stored as an integer count of ten-thousandths. 25000 stands for 2.5; Int makes
    // that 2 and stores 20000. For -25000, Int gives -30000 and Fix gives -20000.
    case tCurrency: return Value::currency(static_cast<int64_t>(f(static_cast<double>(n.cy) / 10000.0) * 10000.0));
    case tDate: return Value::date(f(n.d));
    default: return Value::dbl(f(n.d));
    }
}

Value fInt(Interp&, Value* a, int) { return keepType(a[0], [](double d) { return std::floor(d); }); }
Value fFix(Interp&, Value* a, int) { return keepType(a[0], [](double d) { return std::trunc(d); }); }

Value fAbs(Interp&, Value* a, int)
{
    Value n = toNumeric(sc(a[0]));
    switch (n.t) {
    case tNull: return n;
    // The one Integer whose absolute value does not fit its type is widened to Long; the Long case
    // below widens its smallest value to Double for the same reason.
    case tInteger: return n.i == -32768 ? Value::lng(32768) : Value::integer(static_cast<int16_t>(std::abs(n.i)));
    case tLong: return n.i == INT32_MIN ? Value::dbl(2147483648.0) : Value::lng(std::abs(n.i));
    case tByte: return n;
    case tSingle: return Value::single(static_cast<float>(std::fabs(n.d)));
    case tCurrency: return Value::currency(n.cy < 0 ? -n.cy : n.cy);
    default: return Value::dbl(std::fabs(toDouble(n)));
    }
}

Value fRound(Interp&, Value* a, int n)
{
    Value v = toNumeric(sc(a[0]));
    if (v.t == tNull) return v;
    int32_t digits = given(a, n, 1) ? toLong(sc(a[1])) : 0;
    // Checked before whole numbers return, so a negative digit count raises 5 whatever the type of
    // the number.
    if (digits < 0) raise(5);
    if (v.t == tInteger || v.t == tLong || v.t == tByte) return v;
    double d = toDouble(v);
    // A double carries about 15 to 17 significant digits, so rounding at a finer place is skipped
    // and the value is handed back.
    if (digits > 15) return v.t == tSingle || v.t == tCurrency ? v : Value::dbl(d);
    double m = std::pow(10.0, digits);
    // Moves the wanted digits in front of the point, rounds and moves them back: 1.234 with 2
    // digits becomes 123.4, then 123, then 1.23. Halves go to the even neighbour, so 2.5 with 0
    // digits gives 2.
    double r = roundHalfEven(d * m) / m;
    if (v.t == tSingle) return Value::single(static_cast<float>(r));
    if (v.t == tCurrency) return Value::currency(static_cast<int64_t>(r * 10000.0));
    return Value::dbl(r);
}

// Frame of the one-argument math functions. bad names the inputs outside the domain and is asked
// before f runs, so Sqr(-1) raises 5; without it the NaN would reach the finite test and raise 6.
// That test catches results too large for a double, such as Exp(1000).
Value math(const Value& a, double (*f)(double), bool (*bad)(double) = nullptr)
{
    Value v = sc(a);
    if (v.t == tNull) return v;
    double d = toDouble(v);
    if (bad && bad(d)) raise(5);
    double r = f(d);
    if (!std::isfinite(r)) raise(6);
    return Value::dbl(r);
}

Value fSqr(Interp&, Value* a, int) { return math(a[0], [](double d) { return std::sqrt(d); }, [](double d) { return d < 0; }); }
Value fExp(Interp&, Value* a, int) { return math(a[0], [](double d) { return std::exp(d); }); }
Value fLog(Interp&, Value* a, int) { return math(a[0], [](double d) { return std::log(d); }, [](double d) { return d <= 0; }); }
Value fSin(Interp&, Value* a, int) { return math(a[0], [](double d) { return std::sin(d); }); }
Value fCos(Interp&, Value* a, int) { return math(a[0], [](double d) { return std::cos(d); }); }
Value fTan(Interp&, Value* a, int) { return math(a[0], [](double d) { return std::tan(d); }); }
Value fAtn(Interp&, Value* a, int) { return math(a[0], [](double d) { return std::atan(d); }); }

Value fSgn(Interp&, Value* a, int)
{
    Value v = sc(a[0]);
    if (v.t == tNull) return v;
    double d = toDouble(v);
    return Value::integer(static_cast<int16_t>(d > 0 ? 1 : d < 0 ? -1 : 0));
}

// The generator of the language: a 24-bit linear congruential sequence.
float nextRnd(Interp& in)
{
    // The mask keeps 24 bits of state, so wrapping in the unsigned multiplication does no harm.
    // From state 0 the next one is 0xC39EC3, which is 12820163, and the number returned is about
    // 0.76414.
    in.randSeed = (in.randSeed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    // Dividing by 2 to the power of 24 keeps the result at or above 0 and below 1. A float holds
    // 24 significant bits, so the quotient is exact and cannot round up to 1.
    in.lastRnd = static_cast<float>(in.randSeed) / 16777216.0f;
    return in.lastRnd;
}

Value fRnd(Interp& in, Value* a, int n)
{
    // The sign of the argument picks the behaviour: 0 repeats the last number without moving the
    // sequence, a negative value reseeds first, and a positive or omitted one simply takes the
    // next number.
    if (given(a, n, 0)) {
        double d = toDouble(sc(a[0]));
        if (d == 0) return Value::single(in.lastRnd);
        if (d < 0) {
            float f = static_cast<float>(d);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            // The new state depends on the argument alone, not on the old state, so the same
            // negative number gives the same result each time and restarts the same sequence. The
            // top byte is added in because the mask would otherwise lose it.
            in.randSeed = (bits + (bits >> 24)) & 0xFFFFFFu;
        }
    }
    return Value::single(nextRnd(in));
}

Value fRandomize(Interp& in, Value* a, int n)
{
    double seed;
    if (given(a, n, 0)) seed = toDouble(sc(a[0]));
    else seed = static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count() % 86400000) / 1000.0;
    uint64_t bits;
    std::memcpy(&bits, &seed, 8);
    uint32_t hi = static_cast<uint32_t>(bits >> 32);
    uint32_t mix = ((hi & 0xFFFF) ^ (hi >> 16)) << 8;
    // Only the upper 16 of the 24 state bits are replaced; the low 8 survive from before. Calling
    // Randomize twice with the same number therefore does not by itself repeat a sequence, because
    // the earlier state still counts.
    in.randSeed = (in.randSeed & 0xFFu) | (mix & 0xFFFF00u);
    return Value();
}

// ---- arrays

Value fArray(Interp&, Value* a, int n)
{
    std::vector<Value> items;
    // Takes target() so that an element holds the value of a variable passed in, not a reference
    // to the variable.
    for (int i = 0; i < n; ++i) items.push_back(a[i].target());
    return makeArray(std::move(items));
}

Value bound(Value* a, int n, bool upperBound)
{
    const ArrRep* arr = arrayArg(a[0], 0);
    int32_t d = given(a, n, 1) ? toLong(sc(a[1])) : 1;
    // Dimensions are counted from 1. An array without dimensions raises 9 for any d, so the
    // indexing below stays in range.
    if (d < 1 || d > arr->dims()) raise(9);
    size_t k = static_cast<size_t>(d - 1);
    // An element count of 0 puts the upper bound one below the lower one, so a loop from LBound to
    // UBound over an empty array does not run.
    return Value::lng(upperBound ? arr->lbound[k] + arr->count[k] - 1 : arr->lbound[k]);
}

Value fUBound(Interp&, Value* a, int n) { return bound(a, n, true); }
Value fLBound(Interp&, Value* a, int n) { return bound(a, n, false); }
Value fIsArray(Interp&, Value* a, int) { return Value::boolean(a[0].target().t == tArray); }

Value fFilter(Interp&, Value* a, int n)
{
    const ArrRep* arr = arrayArg(a[0], 0);
    if (arr->dims() > 1) raise(9);
    Value m = sc(a[1]);
    if (m.t == tNull) raise(94);
    std::u16string match = toStr(m);
    bool include = given(a, n, 2) ? toBool(sc(a[2])) : true;
    bool text = compareMode(a, n, 3) == 1;
    std::vector<Value> out;
    for (const Value& v : arr->data) {
        std::u16string s = toStrOrEmpty(sc(v));
        // An empty match text is found at index 0 of any string, so it keeps every element when
        // include is true and none when it is false.
        bool hit = findText(s, match, 0, text) != std::u16string::npos;
        if (hit == include) out.push_back(Value::str(s));
    }
    return makeArray(std::move(out));
}

// ---- types

Value fIsEmpty(Interp&, Value* a, int) { return Value::boolean(a[0].target().t == tEmpty); }
Value fIsNull(Interp&, Value* a, int) { return Value::boolean(a[0].target().t == tNull); }
Value fIsObject(Interp&, Value* a, int) { return Value::boolean(a[0].target().t == tObject); }
Value fIsNumeric(Interp&, Value* a, int)
{
    const Value& v = a[0].target();
    if (v.t == tString) return Value::boolean(isNumericText(v));
    // A Date answers False although it is stored as a number, and Empty answers True.
    return Value::boolean(v.isNumeric() && v.t != tDate ? true : v.t == tEmpty);
}
Value fIsDate(Interp&, Value* a, int)
{
    const Value& v = a[0].target();
    if (v.t == tDate) return Value::boolean(true);
    if (v.t != tString) return Value::boolean(false);
    double d;
    // Only whether the text parses matters; the parsed date in d is dropped.
    return Value::boolean(parseDateText(v.string(), d));
}
Value fTypeName(Interp&, Value* a, int) { return Value::str(typeName(a[0])); }
Value fVarType(Interp&, Value* a, int) { return Value::integer(static_cast<int16_t>(varType(a[0]))); }

// ---- dates

double dateArg(const Value& v) { return toDate(sc(v)); }

// Null passes through; anything else is converted to a date and split, and part picks the field.
// The lambdas must be free of captures to fit the function pointer.
Value datePart(Value* a, int (*part)(const DateParts&))
{
    Value v = sc(a[0]);
    if (v.t == tNull) return v;
    return Value::integer(static_cast<int16_t>(part(splitDate(dateArg(v)))));
}

Value fNow(Interp&, Value*, int) { return Value::date(nowAsDate()); }
// A date is a double whose whole part counts days and whose fraction is the time of day. Date
// keeps the first and Time, below, the second.
Value fDate(Interp&, Value*, int) { return Value::date(std::trunc(nowAsDate())); }
Value fTime(Interp&, Value*, int)
{
    double d = nowAsDate();
    return Value::date(d - std::trunc(d));
}
Value fTimer(Interp&, Value*, int) { return Value::single(static_cast<float>(secondsSinceMidnight())); }
Value fYear(Interp&, Value* a, int) { return datePart(a, [](const DateParts& p) { return p.year; }); }
Value fMonth(Interp&, Value* a, int) { return datePart(a, [](const DateParts& p) { return p.month; }); }
Value fDay(Interp&, Value* a, int) { return datePart(a, [](const DateParts& p) { return p.day; }); }
Value fHour(Interp&, Value* a, int) { return datePart(a, [](const DateParts& p) { return p.hour; }); }
Value fMinute(Interp&, Value* a, int) { return datePart(a, [](const DateParts& p) { return p.minute; }); }
Value fSecond(Interp&, Value* a, int) { return datePart(a, [](const DateParts& p) { return p.second; }); }

// Reads the optional first day of the week, with 1 for Sunday to 7 for Saturday. 0, the value of
// vbUseSystemDayOfWeek, is treated as Sunday, which is also the default.
int firstDayArg(Value* a, int n, int i)
{
    int fd = given(a, n, i) ? toLong(sc(a[i])) : 1;
    if (fd == 0) fd = 1;
    if (fd < 1 || fd > 7) raise(5);
    return fd;
}

Value fWeekday(Interp&, Value* a, int n)
{
    Value v = sc(a[0]);
    if (v.t == tNull) return v;
    int fd = firstDayArg(a, n, 1);
    int wd = splitDate(dateArg(v)).weekday;
    // Adding 7 keeps the remainder from going negative. For a Wednesday, 4, in a week that starts
    // on Monday, 2, it gives (4 - 2 + 7) % 7 + 1 = 3.
    return Value::integer(static_cast<int16_t>((wd - fd + 7) % 7 + 1));
}

Value fDateSerial(Interp&, Value* a, int)
{
    double d = daySerial(toInteger(sc(a[0])), toInteger(sc(a[1])), toInteger(sc(a[2])));
    if (!validDateRange(d)) raise(5);
    return Value::date(d);
}

Value fTimeSerial(Interp&, Value* a, int)
{
    return Value::date(timeSerial(toInteger(sc(a[0])), toInteger(sc(a[1])), toInteger(sc(a[2]))));
}

Value fDateValue(Interp&, Value* a, int) { return Value::date(std::trunc(dateArg(a[0]))); }
Value fTimeValue(Interp&, Value* a, int)
{
    double d = dateArg(a[0]);
    // Days before day 0 are negative, and their time still counts forward from midnight: -1.25 is
    // day -1 at 06:00. Hence the absolute value, which gives 0.25.
    return Value::date(std::fabs(d - std::trunc(d)));
}

// Turns an interval name, in any case, into its index in the table. The switches in DateAdd,
// DateDiff and DatePart use these indexes as case labels, so reordering or inserting a name means
// changing all three. Note that "m" is months and "n" is minutes.
int intervalOf(const Value& v)
{
    std::u16string s = lower(toStr(sc(v)));
    static const char16_t* const names[] = {u"yyyy", u"q", u"m", u"y", u"d", u"w", u"ww", u"h", u"n", u"s"};
    for (int i = 0; i < 10; ++i)
        if (s == names[i]) return i;
    // raise must not come back, since there is no index to return for an unknown name.
    raise(5);
}

// m must be 1 to 12, as it indexes the table. A century year is a leap year only when 400 divides
// it: February has 28 days in 1900 and 29 in 2000.
int daysInMonth(int y, int m)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return d[m - 1];
}

Value fDateAdd(Interp&, Value* a, int)
{
    int iv = intervalOf(a[0]);
    double num = std::trunc(toDouble(sc(a[1])));
    // It also keeps the month arithmetic below inside an int: 4 million years would be 48 million
    // months.
    if (std::fabs(num) > 4e6) raise(5);  // beyond any date in any unit
    Value dv = sc(a[2]);
    if (dv.t == tNull) return dv;
    double d = dateArg(dv);
    double r;
    // Years, quarters and months are all added as months, since their length in days varies; the
    // other units have a fixed length and take the branch below.
    if (iv <= 2) {
        DateParts p = splitDate(d);
        int months = static_cast<int>(num) * (iv == 0 ? 12 : iv == 1 ? 3 : 1);
        // Counts months from year 0, which makes carrying over a year plain division. January 2023
        // plus 1 is 2023 * 12 + 0 + 1 = 24277, which splits into year 2023 and month 2.
        int total = p.year * 12 + (p.month - 1) + months;
        int y = total / 12, m = total % 12 + 1;
        // Has to precede daysInMonth: a negative total can give a month below 1, which would index
        // outside its table, and such a total always fails this test.
        if (y < 100 || y > 9999) raise(5);
        // Falls back to the last day when the target month is shorter, so January 31 plus one
        // month is February 28 or 29, not a day in March.
        int day = std::min(p.day, daysInMonth(y, m));
        double t = std::fabs(d - std::trunc(d));
        r = daySerial(y, m, day);
        // The time of day was taken off as a positive fraction, and for dates before day 0 it is
        // subtracted, because there the fraction points away from zero.
        r = r >= 0 ? r + t : r - t;
    } else {
        double unit;
        // The unit is expressed in days. "y", "d" and "w" share the default, so each of them adds
        // single days; only "ww" adds weeks.
        switch (iv) {
        case 6: unit = 7; break;
        case 7: unit = 1.0 / 24; break;
        case 8: unit = 1.0 / 1440; break;
        case 9: unit = 1.0 / 86400; break;
        default: unit = 1; break;
        }
        // Work in whole seconds so that repeated additions stay exact.
        long long secs = std::llround(d * 86400.0) + std::llround(num * unit * 86400.0);
        r = static_cast<double>(secs) / 86400.0;
    }
    if (!validDateRange(r)) raise(5);
    return Value::date(r);
}

// Division that rounds down for negative values too, where C++ rounds towards zero: -1 by 7 gives
// -1, not 0. DateDiff needs this so that periods before day 0 are as long as those after it.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

Value fDateDiff(Interp&, Value* a, int n)
{
    int iv = intervalOf(a[0]);
    Value v1 = sc(a[1]), v2 = sc(a[2]);
    if (v1.t == tNull || v2.t == tNull) return Value::null();
    double d1 = dateArg(v1), d2 = dateArg(v2);
    DateParts p1 = splitDate(d1), p2 = splitDate(d2);
    long long s1 = std::llround(d1 * 86400.0), s2 = std::llround(d2 * 86400.0);
    long long day1 = static_cast<long long>(std::floor(d1)), day2 = static_cast<long long>(std::floor(d2));
    long long r = 0;
    // Most units count the boundaries crossed, not the time elapsed: December 31 to January 1 is
    // one year, and 10:59 to 11:00 is one hour. The exception is "w", which counts full spans of
    // seven days and drops the rest towards zero.
    switch (iv) {
    case 0: r = p2.year - p1.year; break;
    case 1: r = (p2.year * 4 + (p2.month - 1) / 3) - (p1.year * 4 + (p1.month - 1) / 3); break;
    case 2: r = (p2.year * 12 + p2.month) - (p1.year * 12 + p1.month); break;
    case 3: case 4: r = day2 - day1; break;
    case 5: r = (day2 - day1) / 7; break;
    case 6: {
        // Read only for "ww", so a bad first day raises here and is not noticed with the other
        // intervals.
        int fd = firstDayArg(a, n, 3);
        // Weeks counted by the first days of the week between the two dates.
        auto weekStart = [fd](long long day) { return floorDiv(day + 6 - (fd - 1) + 7 * 1000, 7); };
        // Despite its name, weekStart returns a running week number that goes up by one on each
        // first day of the week. With Sunday first, day 0, a Saturday, gives 1000 and day 1 gives
        // 1001. The added 7 * 1000 shifts both numbers alike and cancels out in the difference.
        r = weekStart(day2) - weekStart(day1);
        break;
    }
    case 7: r = floorDiv(s2, 3600) - floorDiv(s1, 3600); break;
    case 8: r = floorDiv(s2, 60) - floorDiv(s1, 60); break;
    default: r = s2 - s1; break;
    }
    // The difference is computed in 64 bits because seconds between distant dates exceed a Long;
    // about 68 years is the limit for "s".
    if (r < INT32_MIN || r > INT32_MAX) raise(6);
    return Value::lng(static_cast<int32_t>(r));
}

Value fDatePart(Interp&, Value* a, int n)
{
    int iv = intervalOf(a[0]);
    Value v = sc(a[1]);
    if (v.t == tNull) return v;
    double d = dateArg(v);
    DateParts p = splitDate(d);
    // Checked for every interval, even those that do not use it, so an invalid first day raises
    // here in any case.
    int fd = firstDayArg(a, n, 2);
    int r;
    switch (iv) {
    case 0: r = p.year; break;
    case 1: r = (p.month - 1) / 3 + 1; break;
    case 2: r = p.month; break;
    // January 1 is day 1, hence the added 1; February 1 gives 31 + 1 = 32.
    case 3: r = static_cast<int>(std::floor(d) - daySerial(p.year, 1, 1)) + 1; break;
    case 4: r = p.day; break;
    case 5: r = (p.weekday - fd + 7) % 7 + 1; break;
    case 6: {
        double jan1 = daySerial(p.year, 1, 1);
        int wdJan1 = (splitDate(jan1).weekday - fd + 7) % 7;  // days of week 1 before Jan 1
        // Week 1 is the week that holds January 1, however short. In 2022 January 1 was a
        // Saturday, so with Sunday first wdJan1 is 6; January 2 then gives (1 + 6) / 7 + 1 = 2.
        r = static_cast<int>((std::floor(d) - jan1 + wdJan1) / 7) + 1;
        break;
    }
    case 7: r = p.hour; break;
    case 8: r = p.minute; break;
    default: r = p.second; break;
    }
    return Value::integer(static_cast<int16_t>(r));
}

const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};
// Starts with Sunday to match the weekday numbers from 1 to 7, so a weekday is reduced by 1 to
// index it.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Widens char by char, which is right only for ASCII text; the names and formatted numbers passed
// to it are ASCII.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

Value fMonthName(Interp&, Value* a, int n)
{
    int m = toLong(sc(a[0]));
    if (m < 1 || m > 12) raise(5);
    bool abbrev = given(a, n, 1) && toBool(sc(a[1]));
    std::string s = kMonths[m - 1];
    return Value::str(ascii(abbrev ? s.substr(0, 3) : s));
}

Value fWeekdayName(Interp&, Value* a, int n)
{
    int w = toLong(sc(a[0]));
    if (w < 1 || w > 7) raise(5);
    bool abbrev = given(a, n, 1) && toBool(sc(a[1]));
    int fd = firstDayArg(a, n, 2);
    // The number counts from the chosen first day, not from Sunday. With Monday first, 2, day 1
    // gives (0 + 2 - 1) % 7 = 1, which is Monday.
    std::string s = kDays[(w - 1 + fd - 1) % 7];
    return Value::str(ascii(abbrev ? s.substr(0, 3) : s));
}

Value fFormatDateTime(Interp&, Value* a, int n)
{
    Value v = sc(a[0]);
    if (v.t == tNull) raise(94);
    double d = dateArg(v);
    int fmt = given(a, n, 1) ? toLong(sc(a[1])) : 0;
    DateParts p = splitDate(d);
    char buf[96];
    // Format 0 leaves the layout to formatDate; the other four are spelled out here with English
    // names and month before day. Any other number raises 5.
    switch (fmt) {
    case 0: return Value::str(formatDate(d));
    case 1:
        std::snprintf(buf, sizeof buf, "%s, %s %d, %d", kDays[p.weekday - 1], kMonths[p.month - 1], p.day, p.year);
        return Value::str(ascii(buf));
    case 2:
        std::snprintf(buf, sizeof buf, "%d/%d/%d", p.month, p.day, p.year);
        return Value::str(ascii(buf));
    case 3: {
        // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 1 PM.
        int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, p.minute, p.second, p.hour < 12 ? "AM" : "PM");
        return Value::str(ascii(buf));
    }
    case 4:
        std::snprintf(buf, sizeof buf, "%02d:%02d", p.hour, p.minute);
        return Value::str(ascii(buf));
    default: raise(5);
    }
}

// Works on the absolute value as text and puts the sign on last, so rounding and grouping need not
// care about it. The last three parameters are flags: a zero before the point, parentheses for
// negatives, and commas between groups of three digits.
std::u16string formatNumber(double d, int digits, int leading, int parens, int group)
{
    bool neg = d < 0;
    char buf[700];  // 309 digits, the point and 255 decimals at most
    // Halves round away from zero here, unlike Round.
    double m = std::pow(10.0, digits);
    double a = std::fabs(d);
    // From 1e15 on, a double has hardly any precision left for the added half, so the value goes
    // to snprintf unrounded. Below that, 2.5 with 0 digits becomes floor(3.0) = 3.
    if (a * m < 1e15) a = std::floor(a * m + 0.5) / m;
    std::snprintf(buf, sizeof buf, "%.*f", digits, a);
    std::string s = buf;
    size_t dot = s.find('.');
    std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
    std::string fp = dot == std::string::npos ? "" : s.substr(dot);
    if (group) {
        std::string g;
        int cnt = 0;
        for (size_t i = ip.size(); i-- > 0;) {
            g.insert(g.begin(), ip[i]);
            // Walks from the last digit to the first and puts a comma in front of each third one,
            // except at the very front: 1234567 becomes 1,234,567, and 123456 gets no comma before
            // the 1.
            if (++cnt % 3 == 0 && i > 0) g.insert(g.begin(), ',');
        }
        ip = g;
    }
    // Without a leading zero 0.5 prints as ".50", but with no decimals the "0" stays, as the
    // result would otherwise be empty.
    if (ip == "0" && !leading && !fp.empty()) ip = "";
    std::string r = ip + fp;
    // The sign depends on the digits that are left after rounding: -0.001 with 2 digits prints as
    // "0.00", without a minus or parentheses.
    bool zero = std::strspn(r.c_str(), "0.,") == r.size();
    if (neg && !zero) r = parens ? "(" + r + ")" : "-" + r;
    return ascii(r);
}

// Reads an optional flag where -2, the value of vbUseDefault, means the same as leaving it out.
// Any other non-zero value, -1 included, counts as 1.
int tristate(Value* a, int n, int i, int def)
{
    if (!given(a, n, i)) return def;
    int v = toLong(sc(a[i]));
    if (v == -2) return def;
    return v != 0;
}

Value fFormatNumber(Interp&, Value* a, int n)
{
    Value v = sc(a[0]);
    if (v.t == tNull) raise(94);
    double d = toDouble(v);
    int digits = given(a, n, 1) ? toLong(sc(a[1])) : -1;
    // -1 means the default of two decimals, whether it was passed or the argument was left out.
    if (digits == -1) digits = 2;
    if (digits < -1 || digits > 255) raise(5);
    return Value::str(formatNumber(d, digits, tristate(a, n, 2, 1), tristate(a, n, 3, 0), tristate(a, n, 4, 1)));
}

Value fFormatPercent(Interp&, Value* a, int n)
{
    Value v = sc(a[0]);
    if (v.t == tNull) raise(94);
    int digits = given(a, n, 1) ? toLong(sc(a[1])) : -1;
    if (digits == -1) digits = 2;
    if (digits < -1 || digits > 255) raise(5);
    // Scales before rounding, so the digit count applies to the percentage: 0.1256 with 2 digits
    // gives "12.56%".
    std::u16string s = formatNumber(toDouble(v) * 100, digits, tristate(a, n, 2, 1), tristate(a, n, 3, 0), tristate(a, n, 4, 1));
    return Value::str(s + u"%");
}

// ---- host, objects, errors

Value fMsgBox(Interp& in, Value* a, int n)
{
    std::u16string prompt = toStrOrEmpty(sc(a[0]));
    int buttons = given(a, n, 1) ? toLong(sc(a[1])) : 0;
    std::u16string title = given(a, n, 2) ? toStrOrEmpty(sc(a[2])) : std::u16string();
    // Without a host to show the box the answer is 1, the value of vbOK, so a script carries on as
    // if it had been confirmed.
    int r = in.host ? in.host->msgBox(prompt, buttons, title) : 1;
    return Value::integer(static_cast<int16_t>(r));
}

Value fInputBox(Interp& in, Value* a, int n)
{
    std::u16string prompt = toStrOrEmpty(sc(a[0]));
    std::u16string title = given(a, n, 1) ? toStrOrEmpty(sc(a[1])) : std::u16string();
    std::u16string def = given(a, n, 2) ? toStrOrEmpty(sc(a[2])) : std::u16string();
    std::u16string out;
    // No host and a false return from it both give an empty string, and the default text is not
    // used in its place.
    if (!in.host || !in.host->inputBox(prompt, title, def, out)) return Value::str(u"");
    return Value::str(out);
}

Value fCreateObject(Interp&, Value* a, int)
{
    std::u16string progId = toStr(sc(a[0]));
    return Value::adoptObject(createObject(progId));
}

Value fGetRef(Interp& in, Value* a, int)
{
    std::u16string name = lowerName(toStr(sc(a[0])));
    auto it = in.names.find(name);
    // The name must be known and belong to a procedure; a variable of that name raises 5 as well.
    // The lookup needs the lowered name, since scripts may write it in any case.
    if (it == in.names.end() || it->second.kind != Interp::GlobalName::Proc) raise(5);
    return Value::adoptObject(newProcRef(in, it->second.proc));
}

// Hands out the object the interpreter holds, through object; CreateObject and GetRef use
// adoptObject for the ones they have just made.
Value fErr(Interp& in, Value*, int) { return Value::object(in.errObject); }

// Each entry gives the name, the fewest and the most arguments, and the function. The functions
// read their required arguments without looking at n and guard only the optional ones with given,
// so the minimum must cover every index read unguarded: Mid reads a[0] and a[1] freely and
// therefore has 2.
const Builtin kBuiltins[] = {
    {u"CStr", 1, 1, fCStr}, {u"CInt", 1, 1, fCInt}, {u"CLng", 1, 1, fCLng}, {u"CDbl", 1, 1, fCDbl},
    {u"CSng", 1, 1, fCSng}, {u"CBool", 1, 1, fCBool}, {u"CByte", 1, 1, fCByte}, {u"CDate", 1, 1, fCDate},
    {u"CCur", 1, 1, fCCur},
    {u"Len", 1, 1, fLen}, {u"Left", 2, 2, fLeft}, {u"Right", 2, 2, fRight}, {u"Mid", 2, 3, fMid},
    {u"InStr", 2, 4, fInStr}, {u"InStrRev", 2, 4, fInStrRev}, {u"Replace", 3, 6, fReplace},
    {u"Split", 1, 4, fSplit}, {u"Join", 1, 2, fJoin}, {u"UCase", 1, 1, fUCase}, {u"LCase", 1, 1, fLCase},
    {u"Trim", 1, 1, fTrim}, {u"LTrim", 1, 1, fLTrim}, {u"RTrim", 1, 1, fRTrim}, {u"Space", 1, 1, fSpace},
    {u"String", 2, 2, fString}, {u"StrComp", 2, 3, fStrComp}, {u"StrReverse", 1, 1, fStrReverse},
    {u"Asc", 1, 1, fAsc}, {u"AscW", 1, 1, fAscW}, {u"AscB", 1, 1, fAsc}, {u"Chr", 1, 1, fChr},
    {u"ChrW", 1, 1, fChrW}, {u"ChrB", 1, 1, fChr}, {u"Hex", 1, 1, fHex}, {u"Oct", 1, 1, fOct},
    {u"Abs", 1, 1, fAbs}, {u"Int", 1, 1, fInt}, {u"Fix", 1, 1, fFix}, {u"Round", 1, 2, fRound},
    {u"Sqr", 1, 1, fSqr}, {u"Sgn", 1, 1, fSgn}, {u"Rnd", 0, 1, fRnd}, {u"Randomize", 0, 1, fRandomize},
    {u"Exp", 1, 1, fExp}, {u"Log", 1, 1, fLog}, {u"Sin", 1, 1, fSin}, {u"Cos", 1, 1, fCos},
    {u"Tan", 1, 1, fTan}, {u"Atn", 1, 1, fAtn},
    {u"Array", 0, 1 << 20, fArray}, {u"UBound", 1, 2, fUBound}, {u"LBound", 1, 2, fLBound},
    {u"IsArray", 1, 1, fIsArray}, {u"Filter", 2, 4, fFilter},
    {u"IsEmpty", 1, 1, fIsEmpty}, {u"IsNull", 1, 1, fIsNull}, {u"IsNumeric", 1, 1, fIsNumeric},
    {u"IsObject", 1, 1, fIsObject}, {u"IsDate", 1, 1, fIsDate}, {u"TypeName", 1, 1, fTypeName},
    {u"VarType", 1, 1, fVarType},
    {u"Now", 0, 0, fNow}, {u"Date", 0, 0, fDate}, {u"Time", 0, 0, fTime}, {u"Timer", 0, 0, fTimer},
    {u"Year", 1, 1, fYear}, {u"Month", 1, 1, fMonth}, {u"Day", 1, 1, fDay}, {u"Hour", 1, 1, fHour},
    {u"Minute", 1, 1, fMinute}, {u"Second", 1, 1, fSecond}, {u"Weekday", 1, 2, fWeekday},
    {u"DateAdd", 3, 3, fDateAdd}, {u"DateDiff", 3, 5, fDateDiff}, {u"DatePart", 2, 4, fDatePart},
    {u"DateSerial", 3, 3, fDateSerial}, {u"TimeSerial", 3, 3, fTimeSerial},
    {u"DateValue", 1, 1, fDateValue}, {u"TimeValue", 1, 1, fTimeValue},
    {u"MonthName", 1, 2, fMonthName}, {u"WeekdayName", 1, 3, fWeekdayName},
    {u"FormatNumber", 1, 5, fFormatNumber}, {u"FormatPercent", 1, 5, fFormatPercent},
    {u"FormatDateTime", 1, 2, fFormatDateTime},
    {u"MsgBox", 1, 5, fMsgBox}, {u"InputBox", 1, 7, fInputBox},
    {u"CreateObject", 1, 2, fCreateObject}, {u"GetRef", 1, 1, fGetRef}, {u"Err", 0, 0, fErr},
};

}  // namespace

// Expects a name already lowered the way lowerName does it, because the keys are built with that
// function. Returns null for an unknown name; otherwise the pointer leads into the static table
// and stays valid for the life of the program.
const Builtin* findBuiltin(const std::u16string& lname)
{
    // Built once, on the first call; C++ guarantees that the initialisation of a local static runs
    // only once even when threads race for it.
    static const std::unordered_map<std::u16string, const Builtin*> map = [] {
        std::unordered_map<std::u16string, const Builtin*> m;
        for (const Builtin& b : kBuiltins) m.emplace(lowerName(b.name), &b);
        return m;
    }();
    auto it = map.find(lname);
    return it == map.end() ? nullptr : it->second;
}

// Same lookup for constants, by lowered name. out is written only when the name is found.
bool findBuiltinConst(const std::u16string& lname, Value& out)
{
    static const std::unordered_map<std::u16string, Value> map = [] {
        std::unordered_map<std::u16string, Value> m;
        // i stores an Integer, so its values must fit 16 bits; the largest, 8192, does. Larger
        // ones need l, as vbObjectError does.
        auto i = [&](const char16_t* n, int v) { m.emplace(lowerName(n), Value::integer(static_cast<int16_t>(v))); };
        auto l = [&](const char16_t* n, int32_t v) { m.emplace(lowerName(n), Value::lng(v)); };
        auto s = [&](const char16_t* n, std::u16string v) { m.emplace(lowerName(n), Value::str(std::move(v))); };
        s(u"vbCrLf", u"\r\n"); s(u"vbNewLine", u"\r\n"); s(u"vbCr", u"\r"); s(u"vbLf", u"\n");
        // vbNullChar is built with an explicit length of 1, because a literal holding only a zero
        // character would be read as an empty string.
        s(u"vbTab", u"\t"); s(u"vbNullString", u""); s(u"vbNullChar", std::u16string(1, u'\0'));
        s(u"vbFormFeed", u"\f"); s(u"vbVerticalTab", u"\v");
        l(u"vbObjectError", static_cast<int32_t>(0x80040000u));
        // -2 is the value tristate looks for, so the flags of FormatNumber and FormatPercent
        // depend on this constant.
        i(u"vbTrue", -1); i(u"vbFalse", 0); i(u"vbUseDefault", -2);
        i(u"vbBinaryCompare", 0); i(u"vbTextCompare", 1); i(u"vbDatabaseCompare", 2);
        i(u"vbUseSystemDayOfWeek", 0); i(u"vbSunday", 1); i(u"vbMonday", 2); i(u"vbTuesday", 3);
        i(u"vbWednesday", 4); i(u"vbThursday", 5); i(u"vbFriday", 6); i(u"vbSaturday", 7);
        i(u"vbUseSystem", 0); i(u"vbFirstJan1", 1); i(u"vbFirstFourDays", 2); i(u"vbFirstFullWeek", 3);
        i(u"vbGeneralDate", 0); i(u"vbLongDate", 1); i(u"vbShortDate", 2); i(u"vbLongTime", 3); i(u"vbShortTime", 4);
        i(u"vbOKOnly", 0); i(u"vbOKCancel", 1); i(u"vbAbortRetryIgnore", 2); i(u"vbYesNoCancel", 3);
        i(u"vbYesNo", 4); i(u"vbRetryCancel", 5); i(u"vbCritical", 16); i(u"vbQuestion", 32);
        i(u"vbExclamation", 48); i(u"vbInformation", 64); i(u"vbDefaultButton1", 0);
        i(u"vbDefaultButton2", 256); i(u"vbDefaultButton3", 512); i(u"vbDefaultButton4", 768);
        i(u"vbApplicationModal", 0); i(u"vbSystemModal", 4096);
        i(u"vbOK", 1); i(u"vbCancel", 2); i(u"vbAbort", 3); i(u"vbRetry", 4); i(u"vbIgnore", 5);
        i(u"vbYes", 6); i(u"vbNo", 7);
        i(u"vbEmpty", 0); i(u"vbNull", 1); i(u"vbInteger", 2); i(u"vbLong", 3); i(u"vbSingle", 4);
        i(u"vbDouble", 5); i(u"vbCurrency", 6); i(u"vbDate", 7); i(u"vbString", 8); i(u"vbObject", 9);
        i(u"vbError", 10); i(u"vbBoolean", 11); i(u"vbVariant", 12); i(u"vbDataObject", 13);
        i(u"vbDecimal", 14); i(u"vbByte", 17); i(u"vbArray", 8192);
        return m;
    }();
    auto it = map.find(lname);
    if (it == map.end()) return false;
    out = it->second;
    return true;
}

}  // namespace vbs
