/*
 * Creates, copies, frees and converts tagged VARIANT values, and manages the SAFEARRAY blocks they
 * can hold. A conversion follows a by-reference source to its value, turns numbers and numeric
 * text into an intermediate Num, and lets numberTo range-check that and write the target type.
 * Results are built in a local variant and handed to the destination after success, so source and
 * destination may be the same. The two halves depend on each other: clearing or copying a variant
 * can destroy or copy an array, whose elements may again be variants. A destination must already
 * be initialised, because its old contents are released.
 */
#include "platform/ole/interfaces.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <vector>

// Overwrites the tag and payload without releasing anything, so it suits raw memory or a variant
// whose contents were already freed or moved. Calling it on a variant that still owns a string,
// object or array would leak that resource.
void VariantInit(VARIANT* v)
{
    if (!v) return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->llVal = 0;
}

// Releases what the variant owns and leaves it VT_EMPTY. If it holds a locked array,
// SafeArrayDestroy refuses, the error is passed on and the variant stays as it was.
HRESULT VariantClear(VARIANT* v)
{
    if (!v) return E_INVALIDARG;
    // A by-reference variant points at storage owned elsewhere, so nothing is freed for it and
    // just the tag is reset.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            if (v->parray) {
                HRESULT hr = SafeArrayDestroy(v->parray);
                if (FAILED(hr)) return hr;
            }
        } else {
            switch (v->vt) {
            case VT_BSTR: SysFreeString(v->bstrVal); break;
            case VT_DISPATCH:
            case VT_UNKNOWN:
                if (v->punkVal) v->punkVal->Release();
                break;
            default: break;
            }
        }
    }
    VariantInit(v);
    return S_OK;
}

namespace {

// Copies a plain (not by-reference) value into an initialised, empty dest.
HRESULT copyValue(VARIANT* dest, const VARIANT* src)
{
    // The bitwise copy already carries the tag and any plain value; the branches below duplicate
    // or add a reference to resources that two owners cannot simply share. dest is written at the
    // end, so a failure leaves it untouched.
    VARIANT tmp = *src;
    if (src->vt & VT_BYREF) {
        // copied as the reference itself
    } else if (src->vt & VT_ARRAY) {
        if (src->parray) {
            HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
            if (FAILED(hr)) return hr;
        }
    } else if (src->vt == VT_BSTR) {
        if (src->bstrVal) {
            // Passing the length explicitly keeps embedded null characters in the copy.
            tmp.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!tmp.bstrVal) return E_OUTOFMEMORY;
        }
    } else if (src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) {
        if (src->punkVal) src->punkVal->AddRef();
    }
    *dest = tmp;
    return S_OK;
}

// The value a by-reference variant points at, as a plain variant sharing its resources.
HRESULT derefShallow(const VARIANT* src, VARIANT& out)
{
    // The result owns nothing: its string, object or array still belongs to the source, so callers
    // copy it and must not clear it.
    VariantInit(&out);
    if (!(src->vt & VT_BYREF)) {
        out = *src;
        return S_OK;
    }
    // byref shares storage with the typed pointers, so this one test covers the dereferences
    // below.
    if (!src->byref) return E_INVALIDARG;
    VARTYPE base = static_cast<VARTYPE>(src->vt & ~VT_BYREF);
    if (base == VT_VARIANT) {
        const VARIANT* inner = src->pvarVal;
        // One inner variant may itself refer to a plain value, such as VT_BYREF | VT_I4, but not
        // to yet another variant. That bounds the recursion at one extra step.
        if (inner->vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;  // no chains
        return derefShallow(inner, out);
    }
    out.vt = base;
    if (base & VT_ARRAY) { out.parray = *src->pparray; return S_OK; }
    // Types of equal width share a case because just the bits are moved and the tag set above says
    // how to read them. A VT_UI4 is fetched through plVal and later read as ulVal.
    switch (base) {
    case VT_UI1: case VT_I1: out.bVal = *src->pbVal; break;
    case VT_I2: case VT_UI2: case VT_BOOL: out.iVal = *src->piVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: out.lVal = *src->plVal; break;
    case VT_R4: out.fltVal = *src->pfltVal; break;
    case VT_R8: case VT_DATE: out.dblVal = *src->pdblVal; break;
    case VT_I8: case VT_UI8: case VT_CY: out.llVal = *src->pllVal; break;
    case VT_BSTR: out.bstrVal = *src->pbstrVal; break;
    case VT_DISPATCH: case VT_UNKNOWN: out.punkVal = *src->ppunkVal; break;
    default: return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

}  // namespace

// The copy is finished in tmp before dest is cleared, so a failed allocation leaves dest intact,
// and src may even be an element of the array that dest holds. A by-reference source is copied as
// a reference; VariantCopyInd follows it instead.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    VARIANT tmp;
    HRESULT hr = copyValue(&tmp, src);
    if (FAILED(hr)) return hr;
    VariantClear(dest);
    *dest = tmp;
    return S_OK;
}

// Like VariantCopy, but dest ends up with its own copy of the value a reference points at. There
// is no shortcut for dest == src, since a by-reference variant can be replaced in place by its
// value.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src)
{
    if (!dest || !src) return E_INVALIDARG;
    VARIANT shallow;
    HRESULT hr = derefShallow(src, shallow);
    if (FAILED(hr)) return hr;
    VARIANT tmp;
    hr = copyValue(&tmp, &shallow);
    if (FAILED(hr)) return hr;
    VariantClear(dest);
    *dest = tmp;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Numbers, dates and text.

namespace ole {

// Rounds to the nearest integer, with halves going to the even neighbour. Exact halves are settled
// by hand, so for them the result does not depend on the current floating-point rounding mode.
double bankersRound(double v)
{
    double r = std::nearbyint(v);  // the default rounding mode rounds half to even
    if (std::fabs(v - std::trunc(v)) == 0.5) {
        // For 3.5, t is 3, which is odd, so one step away from zero gives 4. For -2.5, t is -2,
        // which is even and stays.
        double t = std::trunc(v);
        r = std::fmod(t, 2.0) == 0.0 ? t : t + (v > 0 ? 1 : -1);
    }
    return r;
}

// digits counts significant digits, not decimals. The general format drops trailing zeros and
// switches to an exponent for very large or small values: with 15 digits, 0.1 gives "0.1" and 1e20
// gives "1E+20".
std::u16string formatDouble(double v, int digits)
{
    // Negative zero compares equal to 0 too, so it is printed without a minus sign.
    if (v == 0) return u"0";
    if (std::isnan(v)) return u"NaN";
    if (std::isinf(v)) return v > 0 ? u"Infinity" : u"-Infinity";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    std::u16string out;
    for (char* p = buf; p != res.ptr; ++p) out.push_back(*p == 'e' ? u'E' : static_cast<char16_t>(*p));
    return out;
}

namespace {

// 0xA0 is the no-break space, which is trimmed like an ordinary blank.
bool isSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }

std::u16string_view trim(std::u16string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// Accepts &H and &O literals or a decimal number with optional fraction and exponent. The whole
// trimmed text must match, so "12x" is a type mismatch, and out is written only when S_OK is
// returned. Decimal text is first rewritten as ASCII in the form std::from_chars takes, which does
// not depend on the locale.
HRESULT parseNumber(std::u16string_view text, double& out)
{
    std::u16string_view s = trim(text);
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        bool hex = s[1] == 'H' || s[1] == 'h';
        uint64_t value = 0;
        size_t digits = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            char16_t c = s[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return DISP_E_TYPEMISMATCH;
            if (!hex && d > 7) return DISP_E_TYPEMISMATCH;
            value = value * (hex ? 16 : 8) + static_cast<uint64_t>(d);
            // Testing after each digit keeps value at or below 0xFFFFFFFF before the next
            // multiplication, so the 64-bit product cannot wrap.
            if (value > 0xFFFFFFFFull) return DISP_E_OVERFLOW;
            // The digit count separates hex literals of equal value: &HFFFF has four digits and
            // becomes the 16-bit -1, while &H0FFFF has five and stays 65535.
            ++digits;
        }
        // Like the literals: up to 16 bits is an Integer, up to 32 bits a Long, both signed.
        if (value <= 0xFFFF && (hex ? digits <= 4 : value <= 0177777))
            out = static_cast<int16_t>(static_cast<uint16_t>(value));
        else
            out = static_cast<int32_t>(static_cast<uint32_t>(value));
        return S_OK;
    }
    // [sign] digits [. digits] [E [sign] digits]
    std::string ascii;
    ascii.reserve(s.size());
    size_t i = 0;
    // std::from_chars rejects a leading plus sign, so just a minus is carried over. Blanks after
    // the sign are skipped, which makes "- 5" read as -5.
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-') ascii.push_back('-');
        ++i;
        while (i < s.size() && isSpace(s[i])) ++i;
    }
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone does not.
    size_t mantissa = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ascii.push_back(static_cast<char>(s[i++])); ++mantissa; }
    if (i < s.size() && s[i] == '.') {
        ascii.push_back('.');
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ascii.push_back(static_cast<char>(s[i++])); ++mantissa; }
    }
    if (mantissa == 0) return DISP_E_TYPEMISMATCH;
    // D also serves as an exponent letter and is rewritten as e: "1D3" becomes "1e3", which is
    // 1000.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ascii.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ascii.push_back(static_cast<char>(s[i++]));
        size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ascii.push_back(static_cast<char>(s[i++])); ++exp; }
        if (exp == 0) return DISP_E_TYPEMISMATCH;
    }
    if (i != s.size()) return DISP_E_TYPEMISMATCH;
    double v = 0;
    auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow (a negative exponent) reads as zero; overflow is an error.
        if (ascii.find("e-") != std::string::npos) { out = 0; return S_OK; }
        return DISP_E_OVERFLOW;
    }
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size()) return DISP_E_TYPEMISMATCH;
    if (std::isinf(v)) return DISP_E_OVERFLOW;
    out = v;
    return S_OK;
}

// ---- dates -----------------------------------------------------------------------------------

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, which puts the leap day at the end, so January and February
    // belong to the year before. For 30 December 1899, era is 4, doy is 304 and doe is 109511,
    // giving -25569.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: finds the 400-year era of 146097 days, then the year and day within
// it, and finally maps the March-based month back. Day 0 reaches mp = 10, which becomes January,
// and gives 1 January 1970.
void civilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    // Subtracting 146096 first makes the truncating division round down for negative day numbers.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t yy = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Day zero of the DATE scale, -25569 days from 1 January 1970. Adding it turns a date serial into
// a 1970-based day number; subtracting it does the reverse.
const int64_t kEpoch = daysFromCivil(1899, 12, 30);

// m must be 1 to 12 because it indexes the table directly. The range test in parseDate relies on
// short-circuit evaluation to check the month before this is called.
int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

void appendInt(std::u16string& out, int v, int width = 1)
{
    std::string s = std::to_string(v);
    for (int k = static_cast<int>(s.size()); k < width; ++k) out.push_back('0');
    out.append(s.begin(), s.end());
}

}  // namespace

// Writes month/day/year and a 12-hour time, leaving out a part that is zero: 45306.5 gives
// "1/15/2024 12:00:00 PM", 45306 gives "1/15/2024" and 0.25 gives "6:00:00 AM". A plain 0 still
// prints as "12:00:00 AM".
std::u16string formatDate(DATE d)
{
    double whole = std::trunc(d);
    // The fraction counts forward from midnight even for negative dates, so its sign is dropped:
    // -1.25 is 6 AM on 29 December 1899, not 6 PM the day before.
    double frac = std::fabs(d - whole);
    long long secs = std::llround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        whole += d < 0 ? -1 : 1;
    }
    std::u16string out;
    if (whole != 0) {
        int y, m, day;
        civilFromDays(static_cast<int64_t>(whole) + kEpoch, y, m, day);
        appendInt(out, m);
        out.push_back('/');
        appendInt(out, day);
        out.push_back('/');
        appendInt(out, y);
        if (secs == 0) return out;
        out.push_back(' ');
    }
    int h = static_cast<int>(secs / 3600), mi = static_cast<int>(secs / 60 % 60), s = static_cast<int>(secs % 60);
    appendInt(out, h % 12 == 0 ? 12 : h % 12);
    out.push_back(':');
    appendInt(out, mi, 2);
    out.push_back(':');
    appendInt(out, s, 2);
    out.append(h < 12 ? u" AM" : u" PM");
    return out;
}

namespace {

// One piece of the date text: a run of digits, a case-folded word or a separator. digits keeps the
// written length, which lets parseDate tell a year such as 2024 from a day or month.
struct DateToken {
    enum Kind { Number, Word, Sep } kind;
    int value = 0;      // number, or month 1..12 for a month word
    int digits = 0;
    char16_t sep = 0;
    std::u16string word;
};

// Accepts a prefix of three or more letters, so "jan" and "janu" both give 1; 0 means no month.
// The first three letters differ in all twelve names, so a match is unambiguous. The comparison is
// exact, so w must already be in lower case.
int monthOfWord(const std::u16string& w)
{
    static const char16_t* names[] = {u"january", u"february", u"march", u"april", u"may", u"june",
                                      u"july", u"august", u"september", u"october", u"november", u"december"};
    if (w.size() < 3) return 0;
    for (int i = 0; i < 12; ++i) {
        std::u16string_view n(names[i]);
        if (w.size() <= n.size() && n.substr(0, w.size()) == w) return i + 1;
        if (w == u"sept" && i == 8) return 9;
    }
    return 0;
}

}  // namespace

// Works in three passes: split the text into tokens, take out the first time of day, then read
// what is left as a date. Separators carry no meaning in the date pass, so 1/2/2024 and 1-2-2024
// read alike. When it returns false, out is untouched.
bool parseDate(std::u16string_view text, DATE& out)
{
    std::u16string_view s = trim(text);
    if (s.empty()) return false;
    std::vector<DateToken> tokens;
    for (size_t i = 0; i < s.size();) {
        char16_t c = s[i];
        if (c >= '0' && c <= '9') {
            DateToken t{DateToken::Number, 0, 0, 0, {}};
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                // Digits past the ninth are counted but not added, so value stays within int
                // however long the run is.
                if (t.digits < 9) t.value = t.value * 10 + (s[i] - '0');
                ++t.digits;
                ++i;
            }
            tokens.push_back(t);
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            DateToken t{DateToken::Word, 0, 0, 0, {}};
            while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z')))
                t.word.push_back(foldCase(s[i++]));
            tokens.push_back(t);
        } else if (c == '/' || c == '-' || c == '.' || c == ':' || c == ',' || isSpace(c)) {
            // A run of blanks collapses into one token, because the time pass looks past exactly
            // one blank for an AM or PM mark.
            if (!isSpace(c) || tokens.empty() || tokens.back().kind != DateToken::Sep ||
                tokens.back().sep != ' ')
                tokens.push_back(DateToken{DateToken::Sep, 0, 0, isSpace(c) ? u' ' : c, {}});
            ++i;
        } else {
            return false;
        }
    }

    // The time: hh:mm[:ss] with an optional AM/PM, or hh AM/PM.
    int hour = -1, minute = 0, second = 0;
    int ampm = 0;  // 1 AM, 2 PM
    std::vector<DateToken> dateTokens;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const DateToken& t = tokens[i];
        // "3:15", "3 p" and "3pm" all start a time. The test on hour allows one time per text;
        // numbers of a second one land among the date tokens.
        bool timeStart = t.kind == DateToken::Number && hour < 0 &&
                         ((i + 2 < tokens.size() && tokens[i + 1].kind == DateToken::Sep &&
                           tokens[i + 1].sep == ':' && tokens[i + 2].kind == DateToken::Number) ||
                          (i + 2 < tokens.size() && tokens[i + 1].sep == ' ' && tokens[i + 2].kind == DateToken::Word &&
                           (tokens[i + 2].word == u"am" || tokens[i + 2].word == u"pm" ||
                            tokens[i + 2].word == u"a" || tokens[i + 2].word == u"p")) ||
                          (i + 1 < tokens.size() && tokens[i + 1].kind == DateToken::Word &&
                           (tokens[i + 1].word == u"am" || tokens[i + 1].word == u"pm")));
        if (timeStart) {
            hour = t.value;
            size_t j = i + 1;
            if (j + 1 < tokens.size() && tokens[j].sep == ':' && tokens[j + 1].kind == DateToken::Number) {
                minute = tokens[j + 1].value;
                j += 2;
                if (j + 1 < tokens.size() && tokens[j].sep == ':' && tokens[j + 1].kind == DateToken::Number) {
                    second = tokens[j + 1].value;
                    j += 2;
                }
            }
            // The word is consumed only if it is an AM or PM mark. Otherwise j stays put and the
            // word goes to the date pass, as the month does in "10:30 January 5".
            size_t k = j;
            if (k < tokens.size() && tokens[k].kind == DateToken::Sep && tokens[k].sep == ' ') ++k;
            if (k < tokens.size() && tokens[k].kind == DateToken::Word) {
                const std::u16string& w = tokens[k].word;
                if (w == u"am" || w == u"a") { ampm = 1; j = k + 1; }
                else if (w == u"pm" || w == u"p") { ampm = 2; j = k + 1; }
            }
            // The loop's own increment then moves to token j, the first one after the time.
            i = j - 1;
            continue;
        }
        dateTokens.push_back(t);
    }
    if (hour >= 0) {
        if (ampm) {
            if (hour < 1 || hour > 12) return false;
            // The remainder turns 12 into 0 first, so 12 AM becomes 0, 12 PM becomes 12 and 3 PM
            // becomes 15.
            hour = hour % 12 + (ampm == 2 ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second > 59) return false;
    }

    // The date: numbers and a month name between separators.
    std::vector<int> numbers;
    std::vector<int> numberDigits;
    int monthWord = 0;
    // Counts the numbers seen before the month word; 1 together with a long first number marks
    // year, month, day order.
    int monthWordPos = -1;
    for (const DateToken& t : dateTokens) {
        if (t.kind == DateToken::Number) {
            numbers.push_back(t.value);
            numberDigits.push_back(t.digits);
        } else if (t.kind == DateToken::Word) {
            int m = monthOfWord(t.word);
            if (m == 0 || monthWord) return false;
            monthWord = m;
            monthWordPos = static_cast<int>(numbers.size());
        }
    }
    // A year of one or two digits falls between 1930 and 2029: 29 gives 2029 and 30 gives 1930.
    // Longer years are taken as written.
    auto fullYear = [](int y, int digits) { return digits <= 2 ? (y < 30 ? 2000 + y : 1900 + y) : y; };
    bool hasDate = !numbers.empty() || monthWord;
    // These defaults are day zero of the scale, so a text with just a time yields the bare
    // fraction: "6:00" gives 0.25.
    int year = 1899, month = 12, day = 30;
    if (hasDate) {
        // The current local year fills in when the text names only a day and month, so the same
        // text can give another date next year.
        std::tm now{};
        std::time_t t = std::time(nullptr);
        localtime_r(&t, &now);
        int thisYear = now.tm_year + 1900;
        if (monthWord) {
            month = monthWord;
            if (numbers.size() == 2) {
                // "January 15, 2024", "15 January 2024", "2024 January 15"
                if (numberDigits[0] >= 3 && monthWordPos == 1) { year = numbers[0]; day = numbers[1]; }
                else { day = numbers[0]; year = fullYear(numbers[1], numberDigits[1]); }
            } else if (numbers.size() == 1) {
                if (numberDigits[0] >= 3 || numbers[0] > 31) { year = numbers[0]; day = 1; }
                else { day = numbers[0]; year = thisYear; }
            } else {
                return false;
            }
        } else if (numbers.size() == 3) {
            // A long first number selects year, month, day; otherwise the month is expected first.
            // Month and day are swapped only when that order is impossible, so 13/2/2024 is 13
            // February but 3/2/2024 stays 2 March.
            if (numberDigits[0] >= 3) {
                year = numbers[0]; month = numbers[1]; day = numbers[2];
            } else {
                month = numbers[0]; day = numbers[1]; year = fullYear(numbers[2], numberDigits[2]);
                if (month > 12 && day <= 12) std::swap(month, day);
            }
        } else if (numbers.size() == 2) {
            month = numbers[0];
            day = numbers[1];
            year = thisYear;
            // In "6/45" the 45 cannot be a day, so it is read as the year and gives 1 June 1945;
            // "6/2024" works the same way.
            if (month > 12 && day <= 12) std::swap(month, day);
            else if (day > 31) { year = fullYear(numbers[1], numberDigits[1]); day = 1; }
        } else {
            return false;
        }
        if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
            return false;
    } else if (hour < 0) {
        return false;
    }
    double serial = static_cast<double>(daysFromCivil(year, month, day) - kEpoch);
    double time = hour < 0 ? 0.0 : (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before day zero the time moves the serial away from zero, matching how formatDate reads it:
    // 29 December 1899 at 6:00 is -1.25.
    out = serial >= 0 ? serial + time : serial - time;
    return true;
}

// Multiplies the sizes of all dimensions, so one empty dimension makes the total 0. An array
// without dimensions needs its own case, as the empty product would be 1.
size_t safeArrayCount(const SAFEARRAY* psa)
{
    if (!psa) return 0;
    size_t n = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) n *= psa->rgsabound[i].cElements;
    return psa->cDims ? n : 0;
}

}  // namespace ole

// ---------------------------------------------------------------------------------------------
// VariantChangeType

namespace {

constexpr double kMinDate = -657434.0;          // 1 January 100
constexpr double kMaxDate = 2958465.999988426;  // 31 December 9999 23:59:59

// The common form for numeric conversions: numberOf or numberOfText fills it and numberTo consumes
// it. Integers and currency stay in i, so conversions between integer types do not pass through a
// double. kind says which field counts and also selects the text format.
struct Num {
    enum Kind { Int, Real, Single, Currency, Date, Bool } kind = Int;
    int64_t i = 0;  // Int, Bool (-1/0), Currency (scaled)
    double d = 0;   // Real, Single, Date
    double asDouble() const
    {
        switch (kind) {
        case Int: case Bool: return static_cast<double>(i);
        case Currency: return static_cast<double>(i) / 10000.0;
        default: return d;
        }
    }
};

// Returns false for tags that are not numeric, such as strings, objects, errors and Null. An empty
// variant counts as 0 and True as -1.
bool numberOf(const VARIANT& v, Num& n)
{
    switch (v.vt) {
    case VT_EMPTY: n = {Num::Int, 0, 0}; return true;
    case VT_BOOL: n = {Num::Bool, v.boolVal ? -1 : 0, 0}; return true;
    case VT_UI1: n = {Num::Int, v.bVal, 0}; return true;
    case VT_I1: n = {Num::Int, v.cVal, 0}; return true;
    case VT_I2: n = {Num::Int, v.iVal, 0}; return true;
    case VT_UI2: n = {Num::Int, v.uiVal, 0}; return true;
    case VT_I4: case VT_INT: n = {Num::Int, v.lVal, 0}; return true;
    case VT_UI4: case VT_UINT: n = {Num::Int, v.ulVal, 0}; return true;
    case VT_I8: n = {Num::Int, v.llVal, 0}; return true;
    case VT_UI8:
        // Values above INT64_MAX do not fit i, so they are held as a double and may lose their
        // lowest digits.
        if (v.ullVal > static_cast<uint64_t>(INT64_MAX)) n = {Num::Real, 0, static_cast<double>(v.ullVal)};
        else n = {Num::Int, static_cast<int64_t>(v.ullVal), 0};
        return true;
    case VT_R4: n = {Num::Single, 0, v.fltVal}; return true;
    case VT_R8: n = {Num::Real, 0, v.dblVal}; return true;
    case VT_DATE: n = {Num::Date, 0, v.date}; return true;
    case VT_CY: n = {Num::Currency, v.cyVal.int64, 0}; return true;
    default: return false;
    }
}

// Text to number: an integer text stays exact, everything else goes through double.
HRESULT numberOfText(std::u16string_view text, Num& n)
{
    double d;
    HRESULT hr = ole::parseNumber(text, d);
    if (FAILED(hr)) return hr;
    // 9.0e15 lies just under 2^53, up to which a double holds whole numbers exactly, so the cast
    // loses nothing. "1e3" becomes Int 1000, while 1.5 stays Real.
    if (std::trunc(d) == d && std::fabs(d) < 9.0e15) n = {Num::Int, static_cast<int64_t>(d), 0};
    else n = {Num::Real, 0, d};
    return S_OK;
}

// Rounds fractions half to even, then checks the result against lo and hi inclusive. out is
// written only on success.
HRESULT toInteger(const Num& n, int64_t lo, int64_t hi, int64_t& out)
{
    int64_t v;
    if (n.kind == Num::Int || n.kind == Num::Bool) {
        v = n.i;
    } else if (n.kind == Num::Currency) {
        // Scaled by 10000: round half to even on the four decimals.
        int64_t q = n.i / 10000, r = n.i % 10000;
        // Division truncates toward zero, so r has the sign of n.i. The amount 2.5 is stored as
        // 25000: q is 2, r is 5000, and the even q stays. For 35000, q is 3 and goes to 4; -35000
        // goes to -4.
        if (r > 5000 || (r == 5000 && (q & 1))) ++q;
        else if (r < -5000 || (r == -5000 && (q & 1))) --q;
        v = q;
    } else {
        double d = ole::bankersRound(n.d);
        // The upper bound itself is excluded because 2^63 is a valid double but does not fit
        // int64_t, and casting it would be undefined. NaN needs its own test because both
        // comparisons are false for it.
        if (std::isnan(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) return DISP_E_OVERFLOW;
        v = static_cast<int64_t>(d);
    }
    if (v < lo || v > hi) return DISP_E_OVERFLOW;
    out = v;
    return S_OK;
}

// Prints the scaled integer exactly, without going through a double, with up to four decimals and
// no trailing zeros: 12500 gives "1.25", -5000 gives "-0.5" and 30000 gives "3".
std::u16string formatCurrency(int64_t scaled)
{
    bool neg = scaled < 0;
    // Adding 1 before negating keeps INT64_MIN in range, since its magnitude fits only the
    // unsigned type.
    uint64_t a = neg ? static_cast<uint64_t>(-(scaled + 1)) + 1 : static_cast<uint64_t>(scaled);
    std::string s = std::to_string(a / 10000);
    unsigned frac = static_cast<unsigned>(a % 10000);
    if (frac) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%04u", frac);
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        s += f;
    }
    if (neg) s.insert(s.begin(), '-');
    return std::u16string(s.begin(), s.end());
}

// Seven digits for Single and fifteen for Real hide binary rounding noise, so a float 0.1 prints
// as "0.1" and not as the longer double it widens to.
std::u16string formatNum(const Num& n, USHORT flags)
{
    switch (n.kind) {
    case Num::Int: {
        std::string s = std::to_string(n.i);
        return std::u16string(s.begin(), s.end());
    }
    case Num::Bool:
        if (flags & VARIANT_ALPHABOOL) return n.i ? u"True" : u"False";
        return n.i ? u"-1" : u"0";
    case Num::Currency: return formatCurrency(n.i);
    case Num::Single: return ole::formatDouble(n.d, 7);
    case Num::Date: return ole::formatDate(n.d);
    case Num::Real: return ole::formatDouble(n.d, 15);
    }
    return {};
}

// Converts a number to vt; out is an empty variant on entry.
HRESULT numberTo(const Num& n, VARTYPE vt, USHORT flags, VARIANT& out)
{
    int64_t i = 0;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_I1: hr = toInteger(n, INT8_MIN, INT8_MAX, i); out.cVal = static_cast<CHAR>(i); break;
    case VT_UI1: hr = toInteger(n, 0, UINT8_MAX, i); out.bVal = static_cast<BYTE>(i); break;
    case VT_I2: hr = toInteger(n, INT16_MIN, INT16_MAX, i); out.iVal = static_cast<SHORT>(i); break;
    case VT_UI2: hr = toInteger(n, 0, UINT16_MAX, i); out.uiVal = static_cast<USHORT>(i); break;
    case VT_I4: case VT_INT: hr = toInteger(n, INT32_MIN, INT32_MAX, i); out.lVal = static_cast<LONG>(i); break;
    case VT_UI4: case VT_UINT: hr = toInteger(n, 0, UINT32_MAX, i); out.ulVal = static_cast<ULONG>(i); break;
    case VT_I8: hr = toInteger(n, INT64_MIN, INT64_MAX, i); out.llVal = i; break;
    case VT_UI8: hr = toInteger(n, 0, INT64_MAX, i); out.ullVal = static_cast<ULONGLONG>(i); break;
    case VT_R4: {
        double d = n.asDouble();
        // Tested before the cast, because converting a double outside the range of float is
        // undefined.
        if (std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(d);
        break;
    }
    case VT_R8: out.dblVal = n.asDouble(); break;
    case VT_DATE: {
        double d = n.asDouble();
        // Written as a negated range test so that NaN is refused as well. The small allowance
        // absorbs rounding at the last second of the range.
        if (!(d >= kMinDate && d <= kMaxDate + 1e-9)) return DISP_E_OVERFLOW;
        out.date = d;
        break;
    }
    case VT_CY: {
        if (n.kind == Num::Currency) { out.cyVal.int64 = n.i; break; }
        if (n.kind == Num::Int || n.kind == Num::Bool) {
            if (n.i > INT64_MAX / 10000 || n.i < INT64_MIN / 10000) return DISP_E_OVERFLOW;
            out.cyVal.int64 = n.i * 10000;
            break;
        }
        // Keeps four decimals, halves going to even: 1.23456 becomes 12346, which stands for
        // 1.2346.
        double d = ole::bankersRound(n.d * 10000.0);
        if (std::isnan(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) return DISP_E_OVERFLOW;
        out.cyVal.int64 = static_cast<int64_t>(d);
        break;
    }
    case VT_BOOL: out.boolVal = n.asDouble() != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_BSTR:
        out.bstrVal = ole::allocBstr(formatNum(n, flags));
        if (!out.bstrVal) return E_OUTOFMEMORY;
        break;
    default: return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) return hr;
    // The tag is set last, so a failed conversion leaves out tagged VT_EMPTY with nothing to free.
    out.vt = vt;
    return S_OK;
}

// Dates and the words True and False have their own text forms; other targets must parse as a
// number. A Boolean target falls back to the number, so "2" gives True and "yes" is a type
// mismatch. A date target has no such fallback, so "45306" fails.
HRESULT textTo(BSTR text, VARTYPE vt, VARIANT& out)
{
    std::u16string_view s = ole::bstrView(text);
    if (vt == VT_BSTR) {
        out.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        if (!out.bstrVal) return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        return S_OK;
    }
    if (vt == VT_DATE) {
        DATE d;
        if (!ole::parseDate(s, d)) return DISP_E_TYPEMISMATCH;
        out.date = d;
        out.vt = VT_DATE;
        return S_OK;
    }
    if (vt == VT_BOOL) {
        std::u16string_view t = ole::bstrView(text);
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
        if (ole::equalsNoCase(t, u"True") || ole::equalsNoCase(t, u"#TRUE#")) { out.boolVal = VARIANT_TRUE; out.vt = VT_BOOL; return S_OK; }
        if (ole::equalsNoCase(t, u"False") || ole::equalsNoCase(t, u"#FALSE#")) { out.boolVal = VARIANT_FALSE; out.vt = VT_BOOL; return S_OK; }
    }
    Num n;
    HRESULT hr = numberOfText(s, n);
    if (FAILED(hr)) return hr;
    return numberTo(n, vt, 0, out);
}

bool isConvertibleTarget(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4:
    case VT_UI4: case VT_INT: case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8:
    case VT_CY: case VT_DATE: case VT_BSTR: case VT_BOOL: case VT_ERROR: case VT_DISPATCH:
    case VT_UNKNOWN: case VT_VARIANT:
        return true;
    default:
        return false;
    }
}

// s is already dereferenced and merely borrowed; out must be empty on entry and owns its contents
// on success. The order of the tests matters: objects, Null, errors and text are settled before
// the number path at the end, which cannot handle them.
HRESULT changeType(VARIANT& out, const VARIANT& s, USHORT flags, VARTYPE vt, int depth)
{
    // Coming first, this lets an array or an error value be copied to its own type, which the
    // tests below would refuse.
    if (vt == VT_VARIANT || vt == s.vt) return copyValue(&out, &s);
    if (vt & VT_ARRAY) return DISP_E_TYPEMISMATCH;
    if (s.vt & VT_ARRAY) return DISP_E_TYPEMISMATCH;
    if (vt == VT_EMPTY) return S_OK;
    if (s.vt == VT_DISPATCH || s.vt == VT_UNKNOWN) {
        if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            // A null pointer has no object to query, so it is simply retagged.
            if (!s.punkVal) { out.vt = vt; out.punkVal = nullptr; return S_OK; }
            void* p = nullptr;
            HRESULT hr = s.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
            if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
            out.vt = vt;
            // QueryInterface has already added the reference that out now owns.
            out.byref = p;
            return S_OK;
        }
        // An object becomes a plain value through its default property. depth allows one such
        // step: if the property yields another object, the conversion fails instead of following a
        // possibly endless chain.
        if ((flags & VARIANT_NOVALUEPROP) || depth > 0 || !s.punkVal) return DISP_E_TYPEMISMATCH;
        ole::ComPtr<IDispatch> disp;
        if (FAILED(s.punkVal->QueryInterface(IID_IDispatch, disp.outVoid())) || !disp) return DISP_E_TYPEMISMATCH;
        DISPPARAMS none;
        VARIANT value;
        VariantInit(&value);
        EXCEPINFO info;
        HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                  &value, &info, nullptr);
        ClearExcepInfo(&info);
        if (FAILED(hr)) return hr == DISP_E_MEMBERNOTFOUND ? DISP_E_TYPEMISMATCH : hr;
        // out receives its own copy, so value can be cleared right after, whether or not the
        // conversion worked.
        hr = changeType(out, value, flags, vt, depth + 1);
        VariantClear(&value);
        return hr;
    }
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    if (s.vt == VT_NULL) return vt == VT_NULL ? S_OK : DISP_E_TYPEMISMATCH;
    if (vt == VT_NULL) {
        if (s.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    }
    if (s.vt == VT_ERROR || vt == VT_ERROR) {
        if (s.vt == VT_ERROR && (vt == VT_I4 || vt == VT_INT)) { out.vt = vt; out.lVal = s.scode; return S_OK; }
        return DISP_E_TYPEMISMATCH;
    }
    if (s.vt == VT_BSTR) return textTo(s.bstrVal, vt, out);
    // Without this case Empty would take the number path and come out as "0" instead of an empty
    // string.
    if (s.vt == VT_EMPTY && vt == VT_BSTR) {
        out.bstrVal = SysAllocStringLen(nullptr, 0);
        out.vt = VT_BSTR;
        return out.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    Num n;
    if (!numberOf(s, n)) return DISP_E_BADVARTYPE;
    return numberTo(n, vt, flags, out);
}

}  // namespace

// Checks the target type, follows a by-reference source and converts into a fresh variant, so dest
// is untouched until the conversion has succeeded. Array targets pass the first check, but
// changeType accepts them only when the source already has that exact type.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt)
{
    if (!dest || !src) return E_INVALIDARG;
    if ((vt & VT_BYREF) || (!(vt & VT_ARRAY) && !isConvertibleTarget(vt))) return DISP_E_BADVARTYPE;
    VARIANT s;
    HRESULT hr = derefShallow(src, s);
    if (FAILED(hr)) return hr;
    VARIANT out;
    VariantInit(&out);
    hr = changeType(out, s, flags, vt, 0);
    if (FAILED(hr)) return hr;
    VariantClear(dest);  // dest may be src: s still borrows from it, but out owns its own copy
    *dest = out;
    return S_OK;
}

// The locale is ignored: conversions use the fixed formats above, with a decimal point and
// month/day/year order, whatever the caller passes.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, USHORT flags, VARTYPE vt)
{
    return VariantChangeType(dest, src, flags, vt);
}

// ---------------------------------------------------------------------------------------------
// SAFEARRAY

namespace {

// A result of 0 marks a type that arrays cannot hold, which SafeArrayCreate refuses. For plain
// types this is also the number of bytes copyElement moves.
ULONG elementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_DISPATCH: case VT_UNKNOWN: return sizeof(IUnknown*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// Releases the elements from from up to but not including to. Strings and objects are set to null
// and variants to empty, so clearing the same slot again does no harm; plain values are left as
// they are.
void clearElements(SAFEARRAY* psa, size_t from, size_t to)
{
    char* base = static_cast<char*>(psa->pvData);
    for (size_t k = from; k < to; ++k) {
        void* e = base + k * psa->cbElements;
        switch (psa->vt) {
        case VT_VARIANT: VariantClear(static_cast<VARIANT*>(e)); break;
        case VT_BSTR: SysFreeString(*static_cast<BSTR*>(e)); *static_cast<BSTR*>(e) = nullptr; break;
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            auto** p = static_cast<IUnknown**>(e);
            if (*p) (*p)->Release();
            *p = nullptr;
            break;
        }
        default: break;
        }
    }
}

// Makes an owned copy in dest and treats dest as raw memory: whatever was there is overwritten
// without being released.
HRESULT copyElement(VARTYPE vt, void* dest, const void* src, ULONG size)
{
    switch (vt) {
    case VT_VARIANT: {
        auto* d = static_cast<VARIANT*>(dest);
        // VariantCopy clears its destination, so the raw bytes must first become a valid empty
        // variant or garbage could be freed.
        VariantInit(d);
        return VariantCopy(d, static_cast<const VARIANT*>(src));
    }
    case VT_BSTR: {
        BSTR s = *static_cast<const BSTR*>(src);
        BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !copy) return E_OUTOFMEMORY;
        *static_cast<BSTR*>(dest) = copy;
        return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IUnknown* p = *static_cast<IUnknown* const*>(src);
        if (p) p->AddRef();
        *static_cast<IUnknown**>(dest) = p;
        return S_OK;
    }
    default: std::memcpy(dest, src, size); return S_OK;
    }
}

}  // namespace

// Returns null for an unsupported type, bad dimensions, missing bounds, excessive size or lack of
// memory. A dimension may have zero elements, in which case no data block is allocated.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds)
{
    ULONG size = elementSize(vt);
    if (size == 0 || cDims == 0 || cDims > 60 || !bounds) return nullptr;
    size_t count = 1;
    for (UINT i = 0; i < cDims; ++i) {
        // Dividing keeps the test itself from overflowing and limits the data to half of SIZE_MAX
        // bytes. Zero is skipped because it would be a divisor.
        if (bounds[i].cElements && count > (SIZE_MAX / 2) / size / bounds[i].cElements) return nullptr;
        count *= bounds[i].cElements;
    }
    void* block = std::calloc(1, sizeof(SAFEARRAY) + cDims * sizeof(SAFEARRAYBOUND));
    if (!block) return nullptr;
    auto* psa = new (block) SAFEARRAY;
    // The bounds sit in the same block right behind the header, so one free in SafeArrayDestroy
    // releases both.
    psa->rgsabound = reinterpret_cast<SAFEARRAYBOUND*>(static_cast<char*>(block) + sizeof(SAFEARRAY));
    psa->cDims = static_cast<USHORT>(cDims);
    psa->cbElements = size;
    psa->vt = vt;
    psa->fFeatures = vt == VT_VARIANT ? FADF_VARIANT : vt == VT_BSTR ? FADF_BSTR
                     : vt == VT_DISPATCH ? FADF_DISPATCH : vt == VT_UNKNOWN ? FADF_UNKNOWN : 0;
    for (UINT i = 0; i < cDims; ++i) psa->rgsabound[i] = bounds[i];
    if (count) {
        psa->pvData = std::calloc(count, size);  // all zero: empty variants, null strings
        if (!psa->pvData) {
            std::free(block);
            return nullptr;
        }
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

// A locked array is refused before anything is released, since a caller may still hold a pointer
// from SafeArrayAccessData. Elements are cleared first because that needs both the bounds and the
// data.
HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    if (psa->pvData) clearElements(psa, 0, ole::safeArrayCount(psa));
    std::free(psa->pvData);
    psa->~SAFEARRAY();
    std::free(psa);
    return S_OK;
}

// Makes a deep copy: strings are duplicated, objects gain a reference, and arrays nested in
// variants are copied in turn. A null source gives a null result with S_OK; on failure *out is
// null as well.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!psa) return S_OK;
    SAFEARRAY* copy = SafeArrayCreate(psa->vt, psa->cDims, psa->rgsabound);
    if (!copy) return E_OUTOFMEMORY;
    size_t n = ole::safeArrayCount(psa);
    for (size_t k = 0; k < n; ++k) {
        HRESULT hr = copyElement(psa->vt, static_cast<char*>(copy->pvData) + k * psa->cbElements,
                                 static_cast<char*>(psa->pvData) + k * psa->cbElements, psa->cbElements);
        if (FAILED(hr)) {
            // Elements not yet reached are still zero from the allocation, so destroying the
            // half-filled copy releases just what was copied.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt)
{
    if (!psa || !vt) return E_INVALIDARG;
    *vt = psa->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* out)
{
    if (!psa || !out) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *out = psa->rgsabound[nDim - 1].lLbound;
    return S_OK;
}

// An empty dimension reports one less than its lower bound: from 1, 0 elements give 0 and 10
// elements give 10. The sum is formed in 64 bits because it can leave the range of LONG before the
// subtraction.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* out)
{
    if (!psa || !out) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = psa->rgsabound[nDim - 1];
    *out = static_cast<LONG>(static_cast<int64_t>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

// Locks are counted, so calls may nest. While the count is above zero, SafeArrayDestroy and
// SafeArrayRedim refuse the array.
HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// Takes a lock along with the pointer so the block is not moved or freed meanwhile; each success
// needs a matching SafeArrayUnaccessData. The pointer is null for an array without elements.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data)
{
    if (!psa || !data) return E_INVALIDARG;
    ++psa->cLocks;
    *data = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// The first index varies fastest: with 3 and 4 elements counted from 0, indices {1, 2} give offset
// 1 + 2 * 3 = 7. indices needs one entry per dimension. No lock is taken, so the pointer lasts
// until the array is resized or destroyed.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** element)
{
    if (!psa || !indices || !element) return E_INVALIDARG;
    size_t offset = 0, stride = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        const SAFEARRAYBOUND& b = psa->rgsabound[i];
        int64_t rel = static_cast<int64_t>(indices[i]) - b.lLbound;
        // An empty dimension rejects every index, so an empty array stops here before its null
        // data pointer is used.
        if (rel < 0 || rel >= static_cast<int64_t>(b.cElements)) return DISP_E_BADINDEX;
        offset += static_cast<size_t>(rel) * stride;
        stride *= b.cElements;
    }
    *element = static_cast<char*>(psa->pvData) + offset * psa->cbElements;
    return S_OK;
}

// Gives the caller an independent copy to release. out is treated as raw memory, so a string,
// object or variant already there must be released beforehand.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out)
{
    if (!out) return E_INVALIDARG;
    void* e;
    HRESULT hr = SafeArrayPtrOfIndex(psa, indices, &e);
    if (FAILED(hr)) return hr;
    return copyElement(psa->vt, out, e, psa->cbElements);
}

// Stores a copy, so the caller keeps ownership of value.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, void* value)
{
    void* e;
    HRESULT hr = SafeArrayPtrOfIndex(psa, indices, &e);
    if (FAILED(hr)) return hr;
    // Strings and objects are passed as themselves, everything else by pointer.
    const void* src = value;
    // For these types value is itself the string or object pointer, so its address gives
    // copyElement the pointer to an element it expects. A null value therefore stores a null
    // string or object.
    if (psa->vt == VT_BSTR || psa->vt == VT_DISPATCH || psa->vt == VT_UNKNOWN) src = &value;
    else if (!value) return E_INVALIDARG;
    char fresh[sizeof(VARIANT)];
    // Copying before clearing keeps the old element if the copy fails, and still works when value
    // points at the very element being replaced.
    hr = copyElement(psa->vt, fresh, src, psa->cbElements);
    if (FAILED(hr)) return hr;
    clearElements(psa, static_cast<size_t>((static_cast<char*>(e) - static_cast<char*>(psa->pvData)) / psa->cbElements),
                  static_cast<size_t>((static_cast<char*>(e) - static_cast<char*>(psa->pvData)) / psa->cbElements) + 1);
    // Moving the bytes moves ownership too, so fresh must not be cleared afterwards.
    std::memcpy(e, fresh, psa->cbElements);
    return S_OK;
}

// Resizes the last dimension and may change its lower bound. That dimension varies slowest in
// memory, so surviving elements keep their offsets: growing 3 by 4 to 3 by 5 just appends 3
// elements to the existing 12.
HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* newLastBound)
{
    if (!psa || !newLastBound || psa->cDims == 0) return E_INVALIDARG;
    if (psa->cLocks || (psa->fFeatures & FADF_FIXEDSIZE)) return DISP_E_ARRAYISLOCKED;
    size_t inner = 1;
    for (USHORT i = 0; i + 1 < psa->cDims; ++i) inner *= psa->rgsabound[i].cElements;
    size_t oldCount = ole::safeArrayCount(psa);
    size_t newCount = inner * newLastBound->cElements;
    // Elements cut off must be released before realloc drops their storage. Owned ones are left
    // null or empty, so the array stays consistent with its old bounds if realloc then fails.
    if (newCount < oldCount) clearElements(psa, newCount, oldCount);
    void* data = nullptr;
    // A zero size is kept away from realloc, whose behaviour for it varies between libraries.
    if (newCount) {
        data = std::realloc(psa->pvData, newCount * psa->cbElements);
        if (!data) return E_OUTOFMEMORY;
        // New elements must be zero, as after SafeArrayCreate, or a later clearElements would
        // release garbage pointers.
        if (newCount > oldCount)
            std::memset(static_cast<char*>(data) + oldCount * psa->cbElements, 0, (newCount - oldCount) * psa->cbElements);
    } else {
        std::free(psa->pvData);
    }
    psa->pvData = data;
    psa->rgsabound[psa->cDims - 1] = *newLastBound;
    return S_OK;
}
