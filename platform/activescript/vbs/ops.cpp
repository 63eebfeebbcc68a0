/*
 * Converts script values between types and carries out the VBScript operators on them. binary and
 * unary are the entry points for operators: they bring operands to numbers or plain values with
 * toNumeric and scalar, compute in a wide type, and then choose the result type from a ranking of
 * the operand types. Every conversion first follows target(), and objects are replaced by their
 * default value through defaultValueHook, which must be set before an object reaches scalar.
 * Errors leave through raise, on which the code relies not to return. The last two functions
 * convert strings between UTF-8 and UTF-16.
 */
#include "platform/activescript/vbs/ops.h"

#include "platform/activescript/vbs/datetime.h"
#include "platform/activescript/vbs/errors.h"
#include "platform/activescript/vbs/lexer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vbs {

// Both start out null and are filled in from outside. typeName copes without objectTypeNameHook,
// but scalar calls defaultValueHook untested.
Value (*defaultValueHook)(IDispatch* o) = nullptr;
std::u16string (*objectTypeNameHook)(IDispatch* o) = nullptr;

// Gives a value that is never an object: a null object raises 91, and a default value that is
// itself an object raises 438. Functions that call themselves on the result therefore go only one
// level deep.
Value scalar(const Value& v0)
{
    const Value& v = v0.target();
    if (v.t == tObject) {
        if (!v.o) raise(91);
        Value r = defaultValueHook(v.o);
        if (r.t == tObject) raise(438);
        return r;
    }
    return v;
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The integer and currency
// conversions below depend on this.
double roundHalfEven(double d)
{
    double r = std::nearbyint(d);  // default rounding mode is to nearest, ties to even
    return r;
}

// Accepts the whole text or nothing, apart from blanks and tabs at the ends. On false, out may
// already have been overwritten, so callers must test the result before using it.
bool parseNumber(const std::u16string& s, double& out)
{
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
    while (n > i && (s[n - 1] == u' ' || s[n - 1] == u'\t')) --n;
    if (i >= n) return false;
    if (s[i] == u'&' && i + 1 < n) {
        char16_t k = s[i + 1];
        int base = (k == u'h' || k == u'H') ? 16 : (k == u'o' || k == u'O') ? 8 : 0;
        if (!base) return false;
        uint64_t v = 0;
        size_t j = i + 2;
        if (j >= n) return false;
        for (; j < n; ++j) {
            char16_t c = s[j];
            int d;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
            else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
            else return false;
            if (d >= base) return false;
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
            if (v > 0xFFFFFFFFull) return false;
        }
        // Follows the lexer's rule for such literals: "&HFFFF" fits 16 bits and gives -1, while
        // "&H10000" gives 65536.
        out = v <= 0xFFFF ? static_cast<int16_t>(static_cast<uint16_t>(v)) : static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    // A cleaned ASCII copy is built for strtod: commas in the whole part are dropped and a d
    // exponent becomes e, so "1,234.5" gives 1234.5 and "1d3" gives 1000.
    std::string a;
    bool digits = false;
    size_t j = i;
    if (s[j] == u'+' || s[j] == u'-') a += static_cast<char>(s[j++]);
    for (; j < n && ((s[j] >= u'0' && s[j] <= u'9') || s[j] == u','); ++j) {
        if (s[j] == u',') continue;  // thousands separators
        a += static_cast<char>(s[j]);
        digits = true;
    }
    if (j < n && s[j] == u'.') {
        a += '.';
        ++j;
        for (; j < n && s[j] >= u'0' && s[j] <= u'9'; ++j) {
            a += static_cast<char>(s[j]);
            digits = true;
        }
    }
    // A sign, a comma or a point alone is no number; at least one digit must stand before the
    // exponent.
    if (!digits) return false;
    if (j < n && (s[j] == u'e' || s[j] == u'E' || s[j] == u'd' || s[j] == u'D')) {
        a += 'e';
        ++j;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) a += static_cast<char>(s[j++]);
        bool expDigits = false;
        for (; j < n && s[j] >= u'0' && s[j] <= u'9'; ++j) {
            a += static_cast<char>(s[j]);
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    if (j != n) return false;
    out = std::strtod(a.c_str(), nullptr);
    // Text such as "1e999" overflows to infinity and is refused.
    return std::isfinite(out);
}

bool isNumericText(const Value& v)
{
    double d;
    return v.t == tString && parseNumber(v.string(), d);
}

// Text is tried as a number first and then as the words true and false, where true counts as -1.
// Null raises 94 and other text raises 13.
double toDouble(const Value& v0)
{
    const Value& v = v0.target();
    switch (v.t) {
    case tEmpty: return 0;
    case tNull: raise(94);
    case tInteger: case tLong: case tBoolean: case tByte: return v.i;
    case tSingle: case tDouble: case tDate: return v.d;
    // cy holds the amount times 10000 as an integer.
    case tCurrency: return static_cast<double>(v.cy) / 10000.0;
    case tString: {
        double d;
        if (parseNumber(v.string(), d)) return d;
        if (sameName(v.string(), u"true")) return -1;
        if (sameName(v.string(), u"false")) return 0;
        raise(13);
    }
    case tObject: return toDouble(scalar(v));
    default: raise(13);
    }
}

// Rounds before the range test, so 2147483647.4 still fits.
int32_t toLong(const Value& v0)
{
    const Value& v = v0.target();
    if (v.t == tInteger || v.t == tLong || v.t == tBoolean || v.t == tByte) return v.i;
    double d = roundHalfEven(toDouble(v));
    // Written as a negated range so that NaN, for which both comparisons are false, raises as
    // well.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) raise(6);
    return static_cast<int32_t>(d);
}

// Works on the rounded value: 32767.4 passes as 32767, but 32767.5 rounds to 32768 and raises 6.
int16_t toInteger(const Value& v)
{
    int32_t l = toLong(v);
    if (l < -32768 || l > 32767) raise(6);
    return static_cast<int16_t>(l);
}

bool toBool(const Value& v0)
{
    const Value& v = v0.target();
    switch (v.t) {
    case tBoolean: case tInteger: case tLong: case tByte: return v.i != 0;
    case tEmpty: return false;
    case tNull: raise(94);
    case tString:
        if (sameName(v.string(), u"true")) return true;
        if (sameName(v.string(), u"false")) return false;
        return toDouble(v) != 0;
    default: return toDouble(v) != 0;
    }
}

// digits is the number of significant digits: 7 for Single and 15 for Double, which makes 0.1 +
// 0.2 read 0.3. The zero test also catches negative zero.
std::u16string numberText(double d, int digits)
{
    if (d == 0) return u"0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, d);
    std::string s = buf;
    // C writes "1E+20" and "1E-05" as VBScript does; only a lone "-0" needs care.
    if (s == "-0") s = "0";
    return std::u16string(s.begin(), s.end());
}

// For places where Null counts as empty text instead of raising 94 as in toStr. An object whose
// default value is Null still raises, so Concat applies scalar beforehand.
std::u16string toStrOrEmpty(const Value& v)
{
    if (v.target().t == tNull) return {};
    return toStr(v);
}

std::u16string toStr(const Value& v0)
{
    const Value& v = v0.target();
    switch (v.t) {
    case tEmpty: return {};
    case tNull: raise(94);
    case tString: return v.string();
    case tBoolean: return v.i ? u"True" : u"False";
    case tInteger: case tLong: case tByte: {
        std::string s = std::to_string(v.i);
        return std::u16string(s.begin(), s.end());
    }
    case tSingle: return numberText(v.d, 7);
    case tDouble: return numberText(v.d, 15);
    case tCurrency: {
        int64_t c = v.cy;
        bool neg = c < 0;
        // Adding 1 before the negation keeps the smallest 64-bit value from overflowing, as its
        // magnitude does not fit int64_t.
        uint64_t u = neg ? static_cast<uint64_t>(-(c + 1)) + 1 : static_cast<uint64_t>(c);
        std::string s = std::to_string(u / 10000);
        uint64_t frac = u % 10000;
        if (frac) {
            char b[8];
            // The fraction needs its leading zeros: for cy = -500 the whole part is 0 and the
            // fraction "0500", which is trimmed to "05" and gives "-0.05".
            std::snprintf(b, sizeof b, "%04u", static_cast<unsigned>(frac));
            std::string f = b;
            while (!f.empty() && f.back() == '0') f.pop_back();
            s += "." + f;
        }
        if (neg) s = "-" + s;
        return std::u16string(s.begin(), s.end());
    }
    case tDate: return formatDate(v.d);
    case tError: {
        std::string s = "Error " + std::to_string(errNumberOf(v.i));
        return std::u16string(s.begin(), s.end());
    }
    case tObject: return toStr(scalar(v));
    default: raise(13);
    }
}

// Date text is tried before numbers, so "1.5", which fits both, is read as month 1, day 5 of the
// current year. Text out of range raises 13, a number out of range raises 6.
double toDate(const Value& v0)
{
    const Value& v = v0.target();
    if (v.t == tDate) return v.d;
    if (v.t == tString) {
        double d;
        if (parseDateText(v.string(), d)) return d;
        if (parseNumber(v.string(), d) && validDateRange(d)) return d;
        raise(13);
    }
    if (v.t == tNull) raise(94);
    double d = toDouble(v);
    if (!validDateRange(d)) raise(6);
    return d;
}

int64_t toCurrency(const Value& v0)
{
    const Value& v = v0.target();
    if (v.t == tCurrency) return v.cy;
    // Keeps four decimals: 1.23456 becomes 12345.6 and is stored as 12346.
    double d = roundHalfEven(toDouble(v) * 10000.0);
    // The limit lies just under 2^63, so the cast below cannot overflow. NaN fails the test too.
    if (!(std::fabs(d) < 9.2233720368547e18)) raise(6);
    return static_cast<int64_t>(d);
}

// Null is passed through rather than raised, so each caller must test for it before computing.
// Empty becomes Integer 0, a Boolean an Integer, and text a Double.
Value toNumeric(const Value& v0)
{
    const Value& v = v0.target();
    switch (v.t) {
    case tEmpty: return Value::integer(0);
    case tInteger: case tLong: case tSingle: case tDouble: case tCurrency: case tDate: case tByte:
    case tNull:
        return v;
    case tBoolean: return Value::integer(static_cast<int16_t>(v.i));
    case tString: return Value::dbl(toDouble(v));
    case tObject: return toNumeric(scalar(v));
    default: raise(13);
    }
}

namespace {

// Rank of the numeric result type: the wider operand decides.
int rank(uint16_t t)
{
    // Ranks up to 3 are the types that keep their value in i, which lets arith compute them in
    // 64-bit integers. Text has become Double by the time it is ranked.
    switch (t) {
    case tByte: return 1;
    case tInteger: return 2;
    case tLong: return 3;
    case tSingle: return 4;
    case tDouble: return 5;
    case tCurrency: return 6;
    case tDate: return 7;
    default: return 5;
    }
}

// Gives the narrowest type from rank rk upward that holds r, so results widen instead of
// overflowing: Integer 32767 + 1 becomes Long 32768, and a Long past 32 bits becomes Double.
Value integral(int64_t r, int rk)
{
    if (rk <= 1 && r >= 0 && r <= 255) return Value::byte(static_cast<uint8_t>(r));
    if (rk <= 2 && r >= -32768 && r <= 32767) return Value::integer(static_cast<int16_t>(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Value::lng(static_cast<int32_t>(r));
    return Value::dbl(static_cast<double>(r));
}

Value arith(Op op, const Value& a0, const Value& b0)
{
    Value a = toNumeric(a0), b = toNumeric(b0);
    if (a.t == tNull || b.t == tNull) return Value::null();
    int rk = std::max(rank(a.t), rank(b.t));
    bool dateResult = (a.t == tDate || b.t == tDate) && op != Op::Mul;
    if (rk <= 3) {
        // The product of two 32-bit values fits 64 bits, so nothing is lost before integral picks
        // the type.
        int64_t x = a.i, y = b.i, r;
        switch (op) {
        case Op::Add: r = x + y; break;
        case Op::Sub: r = x - y; break;
        default: r = x * y; break;
        }
        return integral(r, rk);
    }
    // Currency stays Currency only with integer types or another Currency; beside a Single or
    // Double the calculation goes on in Double.
    if (rk == 6 && !dateResult && a.t != tDouble && b.t != tDouble && a.t != tSingle && b.t != tSingle) {
        if (op == Op::Mul) {
            double r = toDouble(a) * toDouble(b);
            if (!(std::fabs(r) < 922337203685477.0)) raise(6);
            return Value::currency(static_cast<int64_t>(roundHalfEven(r * 10000.0)));
        }
        int64_t x = toCurrency(a), y = toCurrency(b);
        return Value::currency(op == Op::Add ? x + y : x - y);
    }
    double x = toDouble(a), y = toDouble(b), r;
    switch (op) {
    case Op::Add: r = x + y; break;
    case Op::Sub: r = x - y; break;
    default: r = x * y; break;
    }
    if (!std::isfinite(r)) raise(6);
    if (dateResult) {
        // The difference of two dates is a plain number of days, while a date plus or minus a
        // number stays a date.
        if (op == Op::Sub && a.t == tDate && b.t == tDate) return Value::dbl(r);
        if (!validDateRange(r)) raise(6);
        return Value::date(r);
    }
    // Single survives beside Byte and Integer, but a Long operand makes the result Double, since a
    // float cannot hold every 32-bit integer exactly.
    if (rk == 4 && a.t != tLong && b.t != tLong) return Value::single(static_cast<float>(r));
    return Value::dbl(r);
}

// Bitwise and logical operators: Booleans stay Boolean, other values work on 32 bits.
Value logical(Op op, const Value& a0, const Value& b0)
{
    Value a = scalar(a0), b = scalar(b0);
    bool an = a.t == tNull, bn = b.t == tNull;
    if (an || bn) {
        // Three-valued logic: Null is "unknown".
        const Value& other = an ? b : a;
        if (an && bn) return Value::null();
        int32_t o = toLong(other);
        bool ob = other.t == tBoolean;
        switch (op) {
        case Op::And:
            // Null matters only if it could change the answer: 0 And Null is 0, but 1 And Null is
            // Null.
            if (o == 0) return ob ? Value::boolean(false) : integral(0, 2);
            return Value::null();
        case Op::Or:
            // True Or Null is True. A nonzero number is returned as it is, so 5 Or Null gives 5.
            if (o == -1 && ob) return Value::boolean(true);
            if (o != 0 && !ob) return integral(o, 3);
            return Value::null();
        case Op::Imp:
            // Imp is settled by a right side of -1 or a left side of 0, whatever the Null side
            // might be.
            if (an && o == -1) return ob ? Value::boolean(true) : integral(-1, 2);
            if (bn && o == 0) return ob ? Value::boolean(true) : integral(-1, 2);
            return Value::null();
        default:
            return Value::null();
        }
    }
    // binary settles plain Boolean pairs itself, so two Booleans arrive here when an object's
    // default value supplied at least one of them.
    bool boolean = a.t == tBoolean && b.t == tBoolean;
    int32_t x = toLong(a), y = toLong(b), r;
    switch (op) {
    case Op::And: r = x & y; break;
    case Op::Or: r = x | y; break;
    case Op::Xor: r = x ^ y; break;
    case Op::Eqv: r = ~(x ^ y); break;
    default: r = ~x | y; break;
    }
    if (boolean) return Value::boolean(r != 0);
    // The operands are converted again only to rank their types. Text ranks as Double, so 5 And
    // "3" gives a Long 1.
    Value ta = toNumeric(a), tb = toNumeric(b);
    int rk = std::max(rank(ta.t), rank(tb.t));
    if (rk <= 1) return Value::byte(static_cast<uint8_t>(r));
    if (rk <= 2) return Value::integer(static_cast<int16_t>(r));
    return Value::lng(r);
}

}  // namespace

Value unary(Op op, const Value& a0)
{
    Value a = scalar(a0);
    if (op == Op::Neg) {
        Value n = toNumeric(a);
        switch (n.t) {
        case tNull: return n;
        case tByte: case tInteger:
            // -32768 has no positive Integer counterpart and moves up to Long; a negated Byte
            // becomes an Integer. The next case does the same from Long to Double.
            return n.i == -32768 ? Value::lng(32768) : Value::integer(static_cast<int16_t>(-n.i));
        case tLong: return n.i == INT32_MIN ? Value::dbl(2147483648.0) : Value::lng(-n.i);
        case tSingle: return Value::single(static_cast<float>(-n.d));
        case tCurrency: return Value::currency(-n.cy);
        case tDate: return Value::date(-n.d);
        default: return Value::dbl(-n.d);
        }
    }
    // Not
    if (a.t == tNull) return a;
    // A Boolean is flipped as a truth value, while numbers have their bits inverted: Not 5 is -6,
    // and Not 2.5 rounds first and gives -3.
    if (a.t == tBoolean) return Value::boolean(a.i == 0);
    Value n = toNumeric(a);
    if (n.t == tByte) return Value::byte(static_cast<uint8_t>(~n.i));
    if (n.t == tInteger) return Value::integer(static_cast<int16_t>(~n.i));
    return Value::lng(~toLong(n));
}

// Compares identity and never asks for default values. Two null objects are the same; a value that
// is no object raises 424.
bool sameObject(const Value& a0, const Value& b0)
{
    const Value& a = a0.target();
    const Value& b = b0.target();
    if (a.t != tObject || b.t != tObject) raise(424);
    return a.o == b.o;
}

// Returns -1, 0 or 1, or 2 when either side is Null, so callers must test for 2 before looking at
// the sign. Bit 1 of lit marks a literal on the left and bit 2 one on the right.
int compare(const Value& a0, const Value& b0, bool text, uint8_t lit)
{
    Value a = scalar(a0), b = scalar(b0);
    if (a.t == tNull || b.t == tNull) return 2;
    bool as = a.t == tString, bs = b.t == tString;
    if (as && bs) {
        const std::u16string& x = a.string();
        const std::u16string& y = b.string();
        // Plain order of UTF-16 units, so "Z" comes before "a". The text mode below folds ASCII
        // letters only, which also keeps tolower within the range it accepts.
        if (!text) return x < y ? -1 : x == y ? 0 : 1;
        std::u16string lx = x, ly = y;
        for (auto& c : lx) if (c < 128) c = static_cast<char16_t>(std::tolower(c));
        for (auto& c : ly) if (c < 128) c = static_cast<char16_t>(std::tolower(c));
        return lx < ly ? -1 : lx == ly ? 0 : 1;
    }
    if (as || bs) {
        const Value& sv = as ? a : b;
        const Value& nv = as ? b : a;
        if (nv.t == tEmpty) {
            // Empty against a string compares as "".
            int r = sv.string().empty() ? 0 : -1;
            // r is worked out with the string on the right, so it changes sign when the string is
            // on the left.
            return as ? -r : r;
        }
        bool stringIsLiteral = as ? (lit & 1) : (lit & 2);
        bool numberIsLiteral = as ? (lit & 2) : (lit & 1);
        double d;
        // Text is compared by its numeric value only if one side is a literal: a variable holding
        // "5" equals a literal 5, but two variables holding "5" and 5 are unequal and the string
        // is greater.
        if ((stringIsLiteral || numberIsLiteral) && parseNumber(sv.string(), d)) {
            double n = toDouble(nv);
            int r = n < d ? -1 : n == d ? 0 : 1;
            return as ? -r : r;
        }
        // A number is less than any string (also a literal one that is no number).
        return as ? 1 : -1;
    }
    if (a.t == tCurrency && b.t == tCurrency) return a.cy < b.cy ? -1 : a.cy == b.cy ? 0 : 1;
    if ((a.t == tInteger || a.t == tLong) && (b.t == tInteger || b.t == tLong))
        return a.i < b.i ? -1 : a.i == b.i ? 0 : 1;
    double x = toDouble(a), y = toDouble(b);
    return x < y ? -1 : x == y ? 0 : 1;
}

Value binary(Op op, const Value& a0, const Value& b0, uint8_t lit)
{
    const Value& a = a0.target();
    const Value& b = b0.target();
    switch (op) {
    case Op::Add:
        // Only two strings are joined by +. "1" + 2 goes on to arith and gives the Double 3.
        if (a.t == tString && b.t == tString) {
            if (a.string().size() + b.string().size() > kMaxString) raise(14);
            Value r = Value::str(a.string());
            r.s->s += b.string();
            return r;
        }
        [[fallthrough]];
    case Op::Sub:
    case Op::Mul:
        // Shortcut for the common integer case; it must give the same types as arith would.
        if ((a.t == tInteger || a.t == tLong) && (b.t == tInteger || b.t == tLong)) {
            int64_t x = a.i, y = b.i;
            int64_t r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
            return integral(r, a.t == tLong || b.t == tLong ? 3 : 2);
        }
        // Needed before arith, where converting a text such as "abc" would raise 13 before Null is
        // noticed.
        if (op == Op::Add && (a.t == tString || b.t == tString) && (a.t == tNull || b.t == tNull))
            return Value::null();
        return arith(op, a, b);
    case Op::Div: {
        Value x = toNumeric(a), y = toNumeric(b);
        if (x.t == tNull || y.t == tNull) return Value::null();
        double dx = toDouble(x), dy = toDouble(y);
        // 0 / 0 raises 6, any other division by zero raises 11.
        if (dy == 0) raise(dx == 0 ? 6 : 11);
        double r = dx / dy;
        if (!std::isfinite(r)) raise(6);
        if (x.t == tSingle && y.t == tSingle) return Value::single(static_cast<float>(r));
        return Value::dbl(r);
    }
    case Op::IntDiv:
    case Op::Mod: {
        Value x = toNumeric(a), y = toNumeric(b);
        if (x.t == tNull || y.t == tNull) return Value::null();
        int32_t ix = toLong(x), iy = toLong(y);
        if (iy == 0) raise(11);
        int64_t r = op == Op::IntDiv ? static_cast<int64_t>(ix) / iy : static_cast<int64_t>(ix) % iy;
        int rk = std::max(rank(x.t), rank(y.t));
        return integral(r, rk <= 2 ? rk : 3);
    }
    case Op::Pow: {
        Value x = toNumeric(a), y = toNumeric(b);
        if (x.t == tNull || y.t == tNull) return Value::null();
        double dx = toDouble(x), dy = toDouble(y);
        // A negative base has no real result for a fractional exponent. An infinite result raises
        // 11 for a zero base, as in 0 ^ -1, and 6 otherwise.
        if (dx < 0 && dy != std::trunc(dy)) raise(5);
        double r = std::pow(dx, dy);
        if (!std::isfinite(r)) raise(dx == 0 ? 11 : 6);
        return Value::dbl(r);
    }
    case Op::Concat: {
        Value x = scalar(a), y = scalar(b);
        // One Null counts as empty text, so Null & "a" is "a"; only two Nulls give Null.
        if (x.t == tNull && y.t == tNull) return Value::null();
        Value r = Value::str(toStrOrEmpty(x));
        std::u16string ys = toStrOrEmpty(y);
        if (r.string().size() + ys.size() > kMaxString) raise(14);
        r.s->s += ys;
        return r;
    }
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: {
        int c = compare(a, b, false, lit);
        // Must come before the switch, which would take 2 for "greater".
        if (c == 2) return Value::null();
        bool r;
        switch (op) {
        case Op::Eq: r = c == 0; break;
        case Op::Ne: r = c != 0; break;
        case Op::Lt: r = c < 0; break;
        case Op::Gt: r = c > 0; break;
        case Op::Le: r = c <= 0; break;
        default: r = c >= 0; break;
        }
        return Value::boolean(r);
    }
    case Op::Is: return Value::boolean(sameObject(a, b));
    case Op::And: case Op::Or: case Op::Xor: case Op::Eqv: case Op::Imp:
        if (a.t == tBoolean && b.t == tBoolean) {
            bool x = a.i != 0, y = b.i != 0;
            switch (op) {
            case Op::And: return Value::boolean(x && y);
            case Op::Or: return Value::boolean(x || y);
            case Op::Xor: return Value::boolean(x != y);
            case Op::Eqv: return Value::boolean(x == y);
            default: return Value::boolean(!x || y);
            }
        }
        return logical(op, a, b);
    default:
        // Reached for operators that take one operand, such as Op::Neg, which belong to unary.
        raise(51);
    }
}

// Names the object itself and does not read its default value. A null object is "Nothing", and
// without a hook other objects are plain "Object".
std::u16string typeName(const Value& v0)
{
    const Value& v = v0.target();
    switch (v.t) {
    case tEmpty: return u"Empty";
    case tNull: return u"Null";
    case tInteger: return u"Integer";
    case tLong: return u"Long";
    case tSingle: return u"Single";
    case tDouble: return u"Double";
    case tCurrency: return u"Currency";
    case tDate: return u"Date";
    case tString: return u"String";
    case tBoolean: return u"Boolean";
    case tByte: return u"Byte";
    case tError: return u"Error";
    case tArray: return u"Variant()";
    case tObject:
        if (!v.o) return u"Nothing";
        return objectTypeNameHook ? objectTypeNameHook(v.o) : u"Object";
    default: return u"Unknown";
    }
}

// Returns the type tag itself except for arrays, so the tag values are visible to callers and must
// not be renumbered.
int varType(const Value& v0)
{
    const Value& v = v0.target();
    return v.t == tArray ? 8204 : v.t;
}

// A malformed byte becomes U+FFFD and decoding resumes at the very next byte, so valid text after
// it survives. A sequence cut off by the end of the string gives one U+FFFD and stops.
std::u16string utf8To16(const std::string& s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out += u'\xFFFD'; ++i; continue; }
        if (i + static_cast<size_t>(len) > s.size()) { out += u'\xFFFD'; break; }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) { out += u'\xFFFD'; ++i; continue; }
        i += static_cast<size_t>(len);
        // Values above 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
        // upper bits give 0xD83D and whose low ten bits give 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf16To8(const std::u16string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        // A high surrogate is joined with the low one after it, and the extra ++i skips that
        // second half: 0xD83D 0xDE00 gives 0x1F600 again.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            // Each following byte carries six bits behind the marker 0x80, and the first byte
            // shows the length: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace vbs
