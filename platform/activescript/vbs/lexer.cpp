/*
 * Turns VBScript source text into a flat list of tokens and reads date and time texts into a
 * single number. tokenize walks the text once with one index; at each step it skips blanks or a
 * comment, or recognises one token, which its push helper stamps with position and a
 * preceding-blank flag. Words are looked up in a keyword table by their lower-case form, and
 * literals between # marks go through parseDateText, which toDate also uses for strings. Bad
 * source ends the scan with a thrown SyntaxError, whereas parseDateText reports failure by
 * returning false.
 */
#include "platform/activescript/vbs/lexer.h"

#include "platform/activescript/vbs/datetime.h"

#include <cmath>
#include <cstring>
#include <regex>
#include <unordered_map>

namespace vbs {

// Folds only A to Z, so names that differ in the case of an accented letter stay different.
// sameName follows the same rule, and the two must stay in step.
std::u16string lowerName(const std::u16string& s)
{
    std::u16string r(s);
    for (auto& c : r)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return r;
}

// Folds while comparing, so no copies are made. The length test also keeps b[i] in range.
bool sameName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

namespace {

// kw is set for both sorts of word; reserved is false for those such as step, get or property that
// may still serve as names.
struct KwInfo { Kw kw; bool reserved; };

// Keys must be lower case, since tokenize looks words up through lowerName. rem has no entry
// because tokenize turns it into a comment after the lookup finds nothing.
const std::unordered_map<std::u16string, KwInfo>& keywords()
{
    static const std::unordered_map<std::u16string, KwInfo> map = {
        {u"and", {K_And, true}}, {u"byref", {K_ByRef, true}}, {u"byval", {K_ByVal, true}},
        {u"call", {K_Call, true}}, {u"case", {K_Case, true}}, {u"class", {K_Class, true}},
        {u"const", {K_Const, true}}, {u"default", {K_Default, false}}, {u"dim", {K_Dim, true}},
        {u"do", {K_Do, true}}, {u"each", {K_Each, true}}, {u"else", {K_Else, true}},
        {u"elseif", {K_ElseIf, true}}, {u"empty", {K_Empty, true}}, {u"end", {K_End, true}},
        {u"eqv", {K_Eqv, true}}, {u"erase", {K_Erase, true}}, {u"error", {K_Error, false}},
        {u"exit", {K_Exit, true}}, {u"explicit", {K_Explicit, false}}, {u"false", {K_False, true}},
        {u"for", {K_For, true}}, {u"function", {K_Function, true}}, {u"get", {K_Get, false}},
        {u"goto", {K_GoTo, true}}, {u"if", {K_If, true}}, {u"imp", {K_Imp, true}},
        {u"in", {K_In, true}}, {u"is", {K_Is, true}}, {u"let", {K_Let, true}},
        {u"loop", {K_Loop, true}}, {u"me", {K_Me, true}}, {u"mod", {K_Mod, true}},
        {u"new", {K_New, true}}, {u"next", {K_Next, true}}, {u"not", {K_Not, true}},
        {u"nothing", {K_Nothing, true}}, {u"null", {K_Null, true}}, {u"on", {K_On, true}},
        {u"option", {K_Option, true}}, {u"or", {K_Or, true}}, {u"preserve", {K_Preserve, false}},
        {u"private", {K_Private, true}}, {u"property", {K_Property, false}},
        {u"public", {K_Public, true}}, {u"redim", {K_ReDim, true}}, {u"resume", {K_Resume, true}},
        {u"select", {K_Select, true}}, {u"set", {K_Set, true}}, {u"step", {K_Step, false}},
        {u"stop", {K_Stop, true}}, {u"sub", {K_Sub, true}}, {u"then", {K_Then, true}},
        {u"to", {K_To, true}}, {u"true", {K_True, true}}, {u"until", {K_Until, true}},
        {u"wend", {K_Wend, true}}, {u"while", {K_While, true}}, {u"with", {K_With, true}},
        {u"xor", {K_Xor, true}},
    };
    return map;
}

// Everything from 0x80 up counts as a letter except 0xA0 and 0xFEFF, which isSpace claims. An
// underscore may continue a name but not start one, which leaves it free for line continuation.
bool isIdentStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0x80 && c != 0xA0 && c != 0xFEFF);
}

bool isIdentChar(char16_t c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0xA0 || c == 0xFEFF || c == u'\f' || c == u'\v';
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// A successful call ends the list with a Newline and an End token, even for empty text.
std::vector<Token> tokenize(const std::u16string& src)
{
    std::vector<Token> out;
    size_t i = 0, n = src.size();
    int line = 0;
    size_t lineStart = 0;
    bool space = false;
    // The column is counted from lineStart, so line and lineStart must still describe the token's
    // own line when this runs.
    auto push = [&](Token t, size_t start) {
        t.line = line;
        t.col = static_cast<int>(start - lineStart);
        t.spaceBefore = space;
        space = false;
        out.push_back(std::move(t));
    };
    // Throws, and the checks below rely on that: they have no return of their own after calling
    // it.
    auto fail = [&](int number, size_t at) -> void {
        throw SyntaxError{number, line, static_cast<int>(at - lineStart)};
    };
    auto newline = [&](size_t start) {
        Token t;
        t.kind = Tok::Newline;
        push(t, start);
    };
    while (i < n) {
        char16_t c = src[i];
        if (isSpace(c)) { ++i; space = true; continue; }
        if (c == u'\r' || c == u'\n') {
            // Pushed before line and lineStart move on, so the token belongs to the line it ends.
            // CR LF counts as one break.
            newline(i);
            if (c == u'\r' && i + 1 < n && src[i + 1] == u'\n') ++i;
            ++i;
            ++line;
            lineStart = i;
            continue;
        }
        size_t start = i;
        // Stops in front of the line break, so the Newline token is still produced.
        if (c == u'\'') {
            while (i < n && src[i] != u'\r' && src[i] != u'\n') ++i;
            continue;
        }
        if (c == u'_' && (i + 1 >= n || !isIdentChar(src[i + 1]))) {
            // Line continuation: only blanks may follow it on the line.
            size_t j = i + 1;
            while (j < n && isSpace(src[j])) ++j;
            if (j >= n || src[j] == u'\r' || src[j] == u'\n') {
                if (j < n && src[j] == u'\r' && j + 1 < n && src[j + 1] == u'\n') ++j;
                // No Newline token is pushed, so the statement runs on, yet the line count
                // advances so that later tokens report their physical position.
                i = j < n ? j + 1 : j;
                ++line;
                lineStart = i;
                space = true;
                continue;
            }
            fail(1032, i);
        }
        if (isIdentStart(c)) {
            while (i < n && isIdentChar(src[i])) ++i;
            Token t;
            t.kind = Tok::Ident;
            t.text = src.substr(start, i - start);
            auto it = keywords().find(lowerName(t.text));
            if (it != keywords().end()) {
                t.kw = it->second.kw;
                t.reserved = it->second.reserved;
            }
            // Rem starts a comment that runs to the end of the line.
            if (t.kw == K_None && sameName(t.text, u"rem") && (i >= n || !isIdentChar(src[i]))) {
                while (i < n && src[i] != u'\r' && src[i] != u'\n') ++i;
                continue;
            }
            push(std::move(t), start);
            continue;
        }
        // Bracketed text skips the keyword lookup, so [end] yields a plain name with kw left at
        // K_None. The closing bracket must be on the same line.
        if (c == u'[') {
            size_t j = i + 1;
            while (j < n && src[j] != u']' && src[j] != u'\r' && src[j] != u'\n') ++j;
            if (j >= n || src[j] != u']') fail(1007, j);
            Token t;
            t.kind = Tok::Ident;
            t.text = src.substr(i + 1, j - i - 1);
            i = j + 1;
            push(std::move(t), start);
            continue;
        }
        // A point before a digit opens a number, as in x = .5, but not directly after a name,
        // where it stays an operator. With a blank between, as in f .5, it is a number again.
        if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(src[i + 1]) &&
                           (out.empty() || out.back().kind != Tok::Ident || space))) {
            bool isFloat = false;
            while (i < n && isDigit(src[i])) ++i;
            if (i < n && src[i] == u'.') {
                isFloat = true;
                ++i;
                while (i < n && isDigit(src[i])) ++i;
            }
            // The exponent is taken only when a digit follows. In 1e+ the index stays on the e,
            // and the letter check below then rejects the number.
            if (i < n && (src[i] == u'e' || src[i] == u'E')) {
                size_t j = i + 1;
                if (j < n && (src[j] == u'+' || src[j] == u'-')) ++j;
                if (j < n && isDigit(src[j])) {
                    isFloat = true;
                    i = j;
                    while (i < n && isDigit(src[i])) ++i;
                }
            }
            std::string digits(src.begin() + static_cast<long>(start), src.begin() + static_cast<long>(i));
            Token t;
            t.num = std::strtod(digits.c_str(), nullptr);
            if (i < n && (src[i] == u'#' || src[i] == u'!' || src[i] == u'@')) { ++i; isFloat = true; }
            else if (i < n && (src[i] == u'&' || src[i] == u'%')) ++i;
            if (i < n && isIdentStart(src[i])) fail(1031, start);
            // 42 becomes an Int of type 2, 40000 an Int of type 3, and 2147483648 a Float because
            // it no longer fits 32 signed bits.
            if (!isFloat && t.num <= 2147483647.0) {
                t.kind = Tok::Int;
                t.intType = t.num <= 32767 ? 2 : 3;
            } else {
                t.kind = Tok::Float;
            }
            push(std::move(t), start);
            continue;
        }
        // Octal is written with &o or with & and a digit directly, so &17 is 15. An & before
        // anything else falls through to the operators.
        if (c == u'&' && i + 1 < n && (src[i + 1] == u'h' || src[i + 1] == u'H' || src[i + 1] == u'o' ||
                                       src[i + 1] == u'O' || isDigit(src[i + 1]))) {
            bool hex = src[i + 1] == u'h' || src[i + 1] == u'H';
            size_t j = i + (isDigit(src[i + 1]) ? 1 : 2);
            uint64_t v = 0;
            size_t digitsStart = j;
            while (j < n) {
                char16_t d = src[j];
                int dv;
                if (isDigit(d)) dv = d - u'0';
                else if (hex && d >= u'a' && d <= u'f') dv = d - u'a' + 10;
                else if (hex && d >= u'A' && d <= u'F') dv = d - u'A' + 10;
                else break;
                if (!hex && dv > 7) fail(1031, start);
                v = v * (hex ? 16 : 8) + static_cast<uint64_t>(dv);
                // Tested after each digit, so v is within 32 bits before the next multiplication
                // and cannot wrap round in 64.
                if (v > 0xFFFFFFFFull) fail(1031, start);
                ++j;
            }
            if (j == digitsStart) fail(1031, start);
            bool forceLong = false;
            if (j < n && src[j] == u'&') { forceLong = true; ++j; }
            Token t;
            t.kind = Tok::Int;
            // Small values are read as a signed 16-bit pattern: &HFFFF is -1, whereas the trailing
            // & in &HFFFF& gives 65535 with type 3. Larger ones are read as signed 32 bits, so
            // &HFFFFFFFF is -1 too.
            if (!forceLong && v <= 0xFFFF) {
                t.num = static_cast<int16_t>(static_cast<uint16_t>(v));
                t.intType = 2;
            } else {
                t.num = static_cast<int32_t>(static_cast<uint32_t>(v));
                t.intType = 3;
            }
            i = j;
            push(std::move(t), start);
            continue;
        }
        if (c == u'"') {
            std::u16string s;
            ++i;
            for (;;) {
                // A string cannot cross a line end; the error points to the opening quote.
                if (i >= n || src[i] == u'\r' || src[i] == u'\n') fail(1033, start);
                if (src[i] == u'"') {
                    if (i + 1 < n && src[i + 1] == u'"') { s += u'"'; i += 2; continue; }
                    ++i;
                    break;
                }
                s += src[i++];
            }
            Token t;
            t.kind = Tok::String;
            t.text = std::move(s);
            push(std::move(t), start);
            continue;
        }
        if (c == u'#') {
            size_t j = i + 1;
            while (j < n && src[j] != u'#' && src[j] != u'\r' && src[j] != u'\n') ++j;
            if (j >= n || src[j] != u'#') fail(1002, start);
            Token t;
            t.kind = Tok::Date;
            // The token carries the parsed value, so an impossible date such as #2/30/2020#
            // already fails here.
            if (!parseDateText(src.substr(i + 1, j - i - 1), t.num)) fail(1002, start);
            i = j + 1;
            push(std::move(t), start);
            continue;
        }
        if (c == u':') {
            Token t;
            t.kind = Tok::Colon;
            ++i;
            push(std::move(t), start);
            continue;
        }
        // Longer operators are tried first, or <> would split into two tokens. The spellings =<
        // and => are stored as <= and >=, so later code meets one form of each.
        static const char16_t* const ops2[] = {u"<>", u"<=", u">=", u"=<", u"=>"};
        Token t;
        t.kind = Tok::Op;
        bool two = false;
        if (i + 1 < n) {
            for (auto* o : ops2)
                if (src[i] == o[0] && src[i + 1] == o[1]) {
                    t.text = o;
                    if (t.text == u"=<") t.text = u"<=";
                    if (t.text == u"=>") t.text = u">=";
                    two = true;
                    break;
                }
        }
        if (!two) {
            if (!std::strchr("+-*/\\^&=<>(),.;", static_cast<char>(c)) || c > 0x7F) fail(1032, i);
            t.text = std::u16string(1, c);
        }
        i += two ? 2 : 1;
        push(std::move(t), start);
    }
    // Ends a last statement that has no line break of its own.
    Token nl;
    nl.kind = Tok::Newline;
    push(nl, i);
    Token end;
    end.kind = Tok::End;
    push(end, i);
    return out;
}

namespace {

// Expects lower-case text, which parseDateText provides. Returns 1 to 12, or 0 when the word is no
// month.
int monthByName(const std::string& s)
{
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    static const char* const full[] = {"january", "february", "march", "april", "may", "june", "july",
                                       "august", "september", "october", "november", "december"};
    for (int m = 0; m < 12; ++m)
        if (s == names[m] || s == full[m] || (s.size() == 4 && s == "sept" && m == 8)) return m + 1;
    return 0;
}

// m indexes the table directly, so the caller checks its range first. Century years are leap only
// when divisible by 400: February has 29 days in 2000 but 28 in 1900.
int daysInMonth(int y, int m)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return d[m - 1];
}

}  // namespace

// Reads a date at the start, then treats whatever is left as a time. Either part may be missing
// but not both, and out is written only on success.
bool parseDateText(const std::u16string& text, double& out)
{
    if (text.size() > 64) return false;  // no date is longer; keeps the patterns below cheap
    std::string s;
    for (char16_t c : text) {
        if (c > 0x7F) return false;
        s += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    // The date patterns are tied to the start but not to the end, so a time may follow in the
    // suffix; the time patterns must cover all that remains.
    static const std::regex numericDate(R"(^\s*(\d{1,4})\s*([/.\-])\s*(\d{1,2})(?:\s*[/.\-]\s*(\d{1,4}))?)");
    static const std::regex nameFirst(R"(^\s*([a-z]+)\.?\s+(\d{1,2}),?\s+(\d{1,4}))");
    static const std::regex dayFirst(R"(^\s*(\d{1,2})[\s\-]+([a-z]+)\.?,?[\s\-]+(\d{1,4}))");
    static const std::regex timeRe(R"(^\s*(\d{1,2})\s*(?::\s*(\d{1,2}))(?:\s*:\s*(\d{1,2}))?\s*(am|pm|a|p)?\s*$)");
    static const std::regex hourRe(R"(^\s*(\d{1,2})\s*(am|pm|a|p)\s*$)");
    std::smatch m;
    bool haveDate = false;
    int y = 0, mo = 0, d = 0;
    std::string rest = s;
    auto yearOf = [](const std::string& t) {
        int v = std::stoi(t);
        // Years of one or two digits get a century: 29 becomes 2029 and 30 becomes 1930.
        if (t.size() <= 2) v += v < 30 ? 2000 : 1900;
        return v;
    };
    if (std::regex_search(s, m, numericDate)) {
        std::string a = m[1], b = m[3], c = m[4];
        // Three or more leading digits mean year, month, day, with the day required. Otherwise the
        // order is month, day and an optional year, which defaults to the current one.
        if (a.size() >= 3) {
            if (c.empty()) return false;
            y = std::stoi(a);
            mo = std::stoi(b);
            d = std::stoi(c);
        } else {
            mo = std::stoi(a);
            d = std::stoi(b);
            if (c.empty()) {
                y = splitDate(nowAsDate()).year;
            } else {
                y = yearOf(c);
            }
            // Month first is only a preference: in 25/12/2020 the 25 cannot be a month, so the two
            // are swapped to 25 December. 5/12/2020 stays 12 May.
            if (mo > 12 && d <= 12) std::swap(mo, d);
        }
        haveDate = true;
        rest = m.suffix();
    } else if (std::regex_search(s, m, nameFirst) && monthByName(m[1])) {
        mo = monthByName(m[1]);
        d = std::stoi(m[2]);
        y = yearOf(m[3]);
        haveDate = true;
        rest = m.suffix();
    } else if (std::regex_search(s, m, dayFirst) && monthByName(m[2])) {
        mo = monthByName(m[2]);
        d = std::stoi(m[1]);
        y = yearOf(m[3]);
        haveDate = true;
        rest = m.suffix();
    }
    double result = 0;
    if (haveDate) {
        if (mo < 1 || mo > 12 || y < 100 || y > 9999 || d < 1 || d > daysInMonth(y, mo)) return false;
        result = daySerial(y, mo, d);
    }
    bool blank = rest.find_first_not_of(" \t,") == std::string::npos;
    if (!blank) {
        size_t p = rest.find_first_not_of(" \t,");
        std::string t = rest.substr(p);
        int h = 0, mi = 0, se = 0;
        std::string ampm;
        if (std::regex_match(t, m, timeRe)) {
            h = std::stoi(m[1]);
            mi = m[2].matched ? std::stoi(m[2]) : 0;
            se = m[3].matched ? std::stoi(m[3]) : 0;
            ampm = m[4];
        } else if (std::regex_match(t, m, hourRe)) {
            h = std::stoi(m[1]);
            ampm = m[2];
        } else {
            return false;
        }
        // 12 am becomes hour 0, 12 pm stays 12 and 1 pm becomes 13. Hours outside 1 to 12 are
        // refused beside a marker.
        if (!ampm.empty()) {
            if (h < 1 || h > 12) return false;
            if (ampm[0] == 'p' && h != 12) h += 12;
            if (ampm[0] == 'a' && h == 12) h = 0;
        }
        if (h > 23 || mi > 59 || se > 59) return false;
        result += timeSerial(h, mi, se);
    } else if (!haveDate) {
        return false;
    }
    out = result;
    return true;
}

}  // namespace vbs
