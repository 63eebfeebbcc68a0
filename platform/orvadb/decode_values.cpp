/*
 * Turns the raw bytes of a diagnostic PDU into physical values in stages that feed one another.
 * readCoded cuts a value out of the PDU as a number or a run of bytes and notes where it ends,
 * internalOf interprets those bits or bytes by data type and encoding, and computePhysical applies
 * the compu method to the result. constraintOf judges the internal value, not the physical one, so
 * it needs only the output of internalOf. Failures travel as a DecodeError in the returned
 * variant, and a caller has to test for it before it goes on to the next stage.
 */
#include "platform/orvadb/decode_values.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/orvadb/bit_layout.h"
#include "platform/tekrun/TekrunParameter.h"

namespace orvadb::decode {

// Widens each char to one UTF-16 unit without any conversion, so the input has to be plain 7-bit
// ASCII.
std::u16string ascii(const char* s) { return std::u16string(s, s + std::strlen(s)); }

// The text is cut at 511 characters by the buffer, and it goes through ascii, so string arguments
// must be ASCII as well.
std::u16string format(const char* f, ...) {
    char buf[512];
    va_list args;
    va_start(args, f);
    std::vsnprintf(buf, sizeof buf, f, args);
    va_end(args);
    return ascii(buf);
}

// Bytes are counted from 1 here, so that the last byte needed and the length compare as they read.
DecodeError tooShort(size_t at, size_t count, size_t size) {
    // A count of 0 is worded like a count of 1. For at 2 and count 4 the text names bytes 3 to 6.
    const std::u16string needed = count <= 1 ? format("byte %zu is needed", at + 1)
                                             : format("bytes %zu to %zu are needed", at + 1, at + count);
    return {kTekrunErrorPduTooShort,
            u"the PDU is too short: " + needed + format(", it holds %zu byte%s", size, size == 1 ? "" : "s")};
}

DecodeError cannot(const char* what) { return {kTekrunErrorNotDecodable, ascii(what)}; }

DecodeError notSupported(const char* what) { return {kTekrunErrorNotSupported, u"not supported offline: " + ascii(what)}; }

// The value is in the unit that the label names, while room is in bytes: a bit length of 40 can be
// reported against 4 bytes left.
DecodeError outOfRange(const char* what, uint64_t value, size_t room) {
    return {kTekrunErrorLengthOutOfRange,
            format("%s %llu is more than the %zu bytes left can hold", what, static_cast<unsigned long long>(value), room)};
}

// Written as a subtraction because at + count could wrap for a huge count read from the PDU; at <=
// end is tested first so that end - at cannot wrap either. With at 6 and end 8, a count of 2 fits
// and 3 does not.
bool fits(size_t at, size_t count, size_t end) { return at <= end && count <= end - at; }

// The whole text has to be one number. Leading white space is taken by strtod and trailing spaces
// are skipped here; anything else left over gives no value.
std::optional<double> numberOf(const MString& text) {
    const std::string t = toUtf8(text);
    char* e = nullptr;
    const double d = std::strtod(t.c_str(), &e);
    // strtod leaves e at the start when it converts nothing, which covers empty text too.
    if (e == t.c_str()) return std::nullopt;
    while (*e == ' ') ++e;
    if (*e) return std::nullopt;
    return d;
}

// The bytes 0A and FF become "0A FF"; no bytes give an empty text.
std::u16string hexText(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::u16string t;
    t.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) t += u' ';
        t += static_cast<char16_t>(digits[bytes[i] >> 4]);
        t += static_cast<char16_t>(digits[bytes[i] & 15]);
    }
    return t;
}

std::u16string decimalText(long long value) {
    // The longest long long, with its sign, takes 20 characters, so to_chars cannot run out of
    // room and its error code need not be looked at.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::u16string(buf, end);
}

namespace {

bool isText(int dataType) {
    return dataType == eOmxDataType_AAsciistring || dataType == eOmxDataType_AUnicode2string ||
           dataType == eOmxDataType_AUtf8string;
}

// Reads the mask in base 16, for which strtoull also accepts a 0x prefix. Unlike numberOf, it
// refuses trailing spaces.
std::optional<uint64_t> parseMask(const MString& text) {
    std::string t = toUtf8(text);
    size_t b = 0;
    while (b < t.size() && t[b] == ' ') ++b;
    // Without this test a blank text would pass as mask 0: strtoull would convert nothing and
    // leave e on the terminating zero, which looks like a complete parse.
    if (b == t.size()) return std::nullopt;
    char* e = nullptr;
    const unsigned long long v = std::strtoull(t.c_str() + b, &e, 16);
    if (!e || *e) return std::nullopt;
    return v;
}

// Whether the BASE-TYPE-ENCODING belongs to the data type (absent and NONE always do).
bool encodingFits(int dataType, int encoding) {
    if (!encoding || encoding == eOmxEncoding_None) return true;
    switch (dataType) {
        case eOmxDataType_AInt32:
            return encoding == eOmxEncoding_OnesComplement || encoding == eOmxEncoding_TwosComplement ||
                   encoding == eOmxEncoding_SignMagnitude;
        case eOmxDataType_AUint32: return encoding == eOmxEncoding_BcdP || encoding == eOmxEncoding_BcdUp;
        case eOmxDataType_AAsciistring:
            return encoding == eOmxEncoding_Iso8859_1 || encoding == eOmxEncoding_Iso8859_2 ||
                   encoding == eOmxEncoding_Windows1252;
        case eOmxDataType_AUtf8string: return encoding == eOmxEncoding_Utf8;
        case eOmxDataType_AUnicode2string: return encoding == eOmxEncoding_Ucs2;
        // Floats and byte fields end up here, so they accept no encoding other than an absent one
        // or NONE.
        default: return false;
    }
}

// A value of a given bit length at its position.
std::variant<Coded, DecodeError> fixedLength(const OmxDiagCodedType& ct, Coded c, const Bytes& pdu, size_t at,
                                             uint32_t bit, uint64_t bits, size_t end) {
    const bool highLow = c.highLow;
    // The Coded passed in already carries its data type, byte order and encoding. What is added
    // here is either the bytes or the number with its bit count, plus the index of the first byte
    // after the value.
    const bool bytesKind = c.dataType == eOmxDataType_ABytefield || isText(c.dataType);
    const bool condensed = ct.hasCondensed() && ct.getCondensed();
    if (bytesKind) {
        if (bits % 8 || bit) return cannot("a byte field or string that does not fill whole bytes");
        if (condensed) return cannot("a condensed BIT-MASK of a byte field or string");
        const uint64_t n = bits / 8;
        if (!fits(at, n, end)) return tooShort(at, n, end);
        c.bytes.assign(pdu.begin() + at, pdu.begin() + at + n);
        c.end = at + n;
        return c;
    }
    const bool isFloat = c.dataType == eOmxDataType_AFloat32 || c.dataType == eOmxDataType_AFloat64;
    // internalOf copies the raw bits straight into a float or double, so the width has to match
    // exactly.
    if (isFloat && bits != (c.dataType == eOmxDataType_AFloat32 ? 32u : 64u))
        return cannot("a float whose BIT-LENGTH is not that of its type");
    if (!isFloat && bits > 32) return cannot("an integer of more than 32 bits");
    // A position equal to end passes this test and is caught by fits below, which can report the
    // full number of bytes needed.
    if (at > end) return tooShort(at, 1, end);
    const BitLayout layout = layoutBits(static_cast<uint32_t>(at), bit, static_cast<uint32_t>(bits), highLow);
    if (!layout.readable()) return cannot("a BIT-POSITION that moves the value beyond 64 bits");
    // readBits gets a bare pointer and no length, so the layout has to be checked against the end
    // of the data before it is called.
    if (!fits(at, layout.byteCount, end)) return tooShort(at, layout.byteCount, end);
    uint64_t raw = readBits(layout, pdu.data());
    c.bits = static_cast<uint32_t>(bits);
    if (ct.hasBitMask()) {
        const std::optional<uint64_t> mask = parseMask(ct.getBitMask());
        if (!mask) return cannot("the BIT-MASK is no hexadecimal number");
        // Without condensing, the kept bits stay in place and the bit count is unchanged: A5 under
        // mask F0 becomes A0, still 8 bits wide.
        raw &= *mask;
        if (condensed) {
            // The masked bits packed together, the lowest first.
            uint64_t packed = 0;
            // k counts the mask bits met so far and is the next free position in the packed value.
            // With mask 14 (bits 2 and 4) and a raw value of 10, bit 2 gives a 0 and bit 4 a 1, so
            // the result is binary 10 with k at 2.
            uint32_t k = 0;
            for (uint32_t b = 0; b < bits; ++b)
                if ((*mask >> b) & 1) packed |= ((raw >> b) & 1) << k++;
            raw = packed;
            // The width shrinks to the number of mask bits, so that internalOf finds the sign bit
            // at the top of the packed value and bcd counts the right digits.
            c.bits = k;
        }
    } else if (condensed) {
        return cannot("a condensed coded type without BIT-MASK");
    }
    c.isNumber = true;
    c.number = raw;
    c.end = at + layout.byteCount;
    return c;
}

// The characters of a single-byte code page (U+FFFD where the page has none).
std::array<char16_t, 256> codePage(const char* name) {
    std::array<char16_t, 256> table{};
    // Starts as an identity table. The lower half stays that way, and if iconv does not know the
    // page the whole table is returned like this, which amounts to ISO-8859-1.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<char16_t>(i);
    // Naming the byte order in the target keeps iconv from writing a byte order mark, which would
    // upset the length test below.
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    for (int i = 0x80; i < 256; ++i) {
        char in = static_cast<char>(i);
        char out[4] = {};
        char* ip = &in;
        char* op = out;
        size_t il = 1, ol = sizeof out;
        // Resets the conversion state, so that a byte that failed leaves nothing behind for the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Of the 4 output bytes exactly 2 must remain, meaning that the byte became a single
        // UTF-16 unit.
        const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 2;
        table[i] = ok ? static_cast<char16_t>(static_cast<uint8_t>(out[0]) | (static_cast<uint8_t>(out[1]) << 8)) : u'\xFFFD';
    }
    iconv_close(cd);
    return table;
}

std::u16string singleByteText(const Bytes& bytes, int encoding) {
    // Both tables are built once, on the first call, whichever encoding that call asks for.
    static const std::array<char16_t, 256> latin2 = codePage("ISO-8859-2"), cp1252 = codePage("WINDOWS-1252");
    // Without a page each byte is its own code point, which is exactly ISO-8859-1; an absent
    // encoding is read the same way.
    const std::array<char16_t, 256>* page = encoding == eOmxEncoding_Iso8859_2 ? &latin2
                                            : encoding == eOmxEncoding_Windows1252 ? &cp1252 : nullptr;
    std::u16string t;
    t.reserve(bytes.size());
    for (uint8_t b : bytes) t += page ? (*page)[b] : static_cast<char16_t>(b);
    return t;
}

// Packed BCD: two digits a byte; unpacked: one digit a byte.
std::variant<Internal, DecodeError> bcd(const Coded& c, bool packed) {
    const uint32_t width = packed ? 4 : 8;
    if (c.bits % width) return cannot(packed ? "packed BCD of a BIT-LENGTH that is no multiple of 4"
                                             : "unpacked BCD of a BIT-LENGTH that is no multiple of 8");
    Internal v;
    // Goes from the highest digit to the lowest. Packed 1234 in 16 bits gives 1, 2, 3, 4 and so
    // 1234; unpacked 0102 in 16 bits gives 12. fixedLength admits at most 32 bits for an integer,
    // so there are at most 8 digits and the sum cannot overflow.
    for (uint32_t i = c.bits / width; i-- > 0;) {
        const uint64_t digit = (c.number >> (width * i)) & ((uint64_t{1} << width) - 1);
        // For unpacked BCD the whole byte is compared, so a byte whose upper half is not zero,
        // such as 31, is refused.
        if (digit > 9) return DecodeError{kTekrunErrorNotDecodable, format("the BCD digit %llX is above 9", static_cast<unsigned long long>(digit))};
        v.integer = v.integer * 10 + static_cast<int64_t>(digit);
    }
    v.isInteger = true;
    v.number = static_cast<double>(v.integer);
    return v;
}

}  // namespace

// The position is the byte index at plus the bit position within it, and end is the index just
// past the last usable byte. On success the end member of the result tells where the value
// stopped, any terminator or length field included. The lengthKey callback is used for
// PARAM-LENGTH-INFO-TYPE alone.
std::variant<Coded, DecodeError> readCoded(const OmxDiagCodedType& ct, const Bytes& pdu, size_t at, uint32_t bit,
                                           size_t end, const LengthKeyLookup& lengthKey) {
    Coded c;
    c.dataType = ct.getBaseDataType();
    // High byte first is the default when the coded type does not state a byte order.
    c.highLow = !ct.hasIsHighlowByteOrder() || ct.getIsHighlowByteOrder();
    c.encoding = ct.getBaseTypeEncoding();
    const bool highLow = c.highLow;
    const bool bytesKind = c.dataType == eOmxDataType_ABytefield || isText(c.dataType);
    if (!c.dataType) return cannot("the coded type has no BASE-DATA-TYPE");
    switch (ct.getClassId()) {
        case eOmxClass_DiagCodedType:
        case eOmxClass_StandardLengthType: {
            const uint32_t bits = ct.getBitLength();
            if (bits == 0) return cannot("the coded type has no BIT-LENGTH");
            return fixedLength(ct, std::move(c), pdu, at, bit, bits, end);
        }
        case eOmxClass_ParamLengthInfoType: {
            if (!lengthKey) return cannot("a PARAM-LENGTH-INFO-TYPE without a LENGTH-KEY");
            // The callback delivers the length in bits, or an error that is handed on unchanged.
            auto key = lengthKey(ct);
            if (auto* e = std::get_if<DecodeError>(&key)) return *e;
            const uint64_t bits = std::get<uint64_t>(key);
            // The position may lie beyond end; the room is then 0 instead of a wrapped difference.
            const size_t room = at < end ? end - at : 0;
            // Tested ahead of fixedLength so that an excessive key is reported as a bad length,
            // not as a short PDU. With 3 bytes left, 24 bits pass and 32 do not.
            if (bits > uint64_t{room} * 8) return outOfRange("the bit length", bits, room);
            // An empty string or byte field is a valid value that uses up nothing, whereas a
            // number without bits has no value at all.
            if (bits == 0) {
                if (!bytesKind) return cannot("a number of bit length 0");
                c.end = at;
                return c;
            }
            return fixedLength(ct, std::move(c), pdu, at, bit, bits, end);
        }
        case eOmxClass_MinMaxLengthType: {
            if (!bytesKind) return cannot("a MIN-MAX-LENGTH-TYPE of a number");
            if (at > end) return tooShort(at, 1, end);
            // UCS-2 text is searched in steps of whole characters, so the two zeros in 41 00 00 42
            // belong to different characters and do not end the text.
            const size_t unit = c.dataType == eOmxDataType_AUnicode2string ? 2 : 1;
            // Without a MAX-LENGTH the rest of the data is the limit.
            const size_t max = ct.hasMaxLength() ? ct.getMaxLength() : end - at;
            const int term = ct.getTermination();
            size_t len = 0;
            bool terminated = false;
            // Stops at the limit, at the end of the data or at a terminator, whichever comes
            // first. For 41 42 00 43 with ZERO termination and a limit of 10, len stops at 2 and
            // the value ends 3 bytes after at.
            while (len < max && len + unit <= end - at) {
                // Starts out false for any other termination, so that no byte pattern can end the
                // value.
                bool all = term == eOmxTermination_Zero || term == eOmxTermination_HexFf;
                for (size_t k = 0; k < unit && all; ++k)
                    all = pdu[at + len + k] == (term == eOmxTermination_Zero ? 0x00 : 0xFF);
                if (all) {
                    terminated = true;
                    break;
                }
                len += unit;
            }
            // Steps of two can overshoot an odd MAX-LENGTH: with 5, len reaches 6 and is cut back.
            if (len > max) len = max;
            // The terminator does not count towards the minimum.
            if (ct.hasMinLength() && len < ct.getMinLength())
                return DecodeError{kTekrunErrorPduTooShort,
                                   format("%zu bytes are shorter than the MIN-LENGTH of %u", len, ct.getMinLength())};
            c.bytes.assign(pdu.begin() + at, pdu.begin() + at + len);
            // A terminator is consumed but kept out of the bytes. When the maximum is reached
            // first, the loop ends without looking for one, and so none is skipped.
            c.end = at + len + (terminated ? unit : 0);
            return c;
        }
        case eOmxClass_LeadingLengthInfoType: {
            if (!bytesKind) return cannot("a LEADING-LENGTH-INFO-TYPE of a number");
            const uint32_t bits = ct.getBitLength();
            if (bits == 0 || bits > 32) return cannot("a length field that is no 1 to 32 bits");
            if (at > end) return tooShort(at, 1, end);
            const BitLayout layout = layoutBits(static_cast<uint32_t>(at), bit, bits, highLow);
            if (!layout.readable()) return cannot("a BIT-POSITION that moves the length beyond 64 bits");
            if (!fits(at, layout.byteCount, end)) return tooShort(at, layout.byteCount, end);
            // This length counts bytes, unlike the one from a LENGTH-KEY, which counts bits.
            const uint64_t len = readBits(layout, pdu.data());
            // The data begins at the next whole byte after the length field. An 8-bit field at
            // byte 4 that holds 3 puts the data in bytes 5 to 7 and the end at 8.
            const size_t start = at + layout.byteCount;
            if (!fits(start, len, end)) return tooShort(start, len ? len : 1, end);
            c.bytes.assign(pdu.begin() + start, pdu.begin() + start + len);
            c.end = start + len;
            return c;
        }
        default:
            return cannot("a coded type of an unknown kind");
    }
}

// Numbers arrive as raw unsigned bits and texts as raw bytes; sign, BCD, float format and
// character set are settled here.
std::variant<Internal, DecodeError> internalOf(const Coded& c, const OmxDiagCodedType&) {
    Internal v;
    const bool highLow = c.highLow;
    const int enc = c.encoding;
    if (!encodingFits(c.dataType, enc)) return notSupported("a BASE-TYPE-ENCODING that does not fit its BASE-DATA-TYPE");
    switch (c.dataType) {
        case eOmxDataType_AInt32: {
            const uint32_t bits = c.bits;
            int64_t x = static_cast<int64_t>(c.number);
            // A condensed mask with no bits set leaves a width of 0, for which the shift by bits -
            // 1 would be undefined.
            if (bits && bits <= 32) {
                const uint64_t sign = uint64_t{1} << (bits - 1);
                // With the top bit set, the 8-bit value FE is -126 in sign-magnitude, 254 - 256 +
                // 1 = -1 in one's complement and 254 - 256 = -2 in two's complement, which is also
                // taken when no encoding is given.
                if (c.number & sign) {
                    if (enc == eOmxEncoding_SignMagnitude) x = -static_cast<int64_t>(c.number & (sign - 1));
                    else if (enc == eOmxEncoding_OnesComplement) x = static_cast<int64_t>(c.number) - 2 * static_cast<int64_t>(sign) + 1;
                    else x = static_cast<int64_t>(c.number) - 2 * static_cast<int64_t>(sign);
                }
            }
            v.isInteger = true;
            v.integer = x;
            // The double is filled beside the integer because computePhysical and the limit checks
            // work on number alone.
            v.number = static_cast<double>(x);
            break;
        }
        case eOmxDataType_AUint32:
            if (enc == eOmxEncoding_BcdP || enc == eOmxEncoding_BcdUp) return bcd(c, enc == eOmxEncoding_BcdP);
            v.isInteger = true;
            v.integer = static_cast<int64_t>(c.number);
            v.number = static_cast<double>(c.number);
            break;
        case eOmxDataType_AFloat32: {
            const uint32_t b = static_cast<uint32_t>(c.number);
            float f;
            // memcpy reinterprets the bits without breaking the aliasing rules, as a pointer cast
            // would.
            std::memcpy(&f, &b, sizeof f);
            v.number = f;
            break;
        }
        case eOmxDataType_AFloat64: {
            double d;
            std::memcpy(&d, &c.number, sizeof d);
            v.number = d;
            break;
        }
        case eOmxDataType_ABytefield:
            v.isText = true;
            v.text = hexText(c.bytes);
            break;
        case eOmxDataType_AAsciistring:
            v.isText = true;
            v.text = singleByteText(c.bytes, enc);
            break;
        case eOmxDataType_AUtf8string:
            v.isText = true;
            v.text = fromUtf8(std::string_view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size()));
            break;
        case eOmxDataType_AUnicode2string:
            v.isText = true;
            // Takes the bytes in pairs; a single byte left at the end is dropped. High byte first,
            // 00 41 is the letter A.
            for (size_t i = 0; i + 1 < c.bytes.size(); i += 2)
                v.text += static_cast<char16_t>(highLow ? (c.bytes[i] << 8) | c.bytes[i + 1]
                                                        : (c.bytes[i + 1] << 8) | c.bytes[i]);
            break;
        default:
            return cannot("an unknown BASE-DATA-TYPE");
    }
    return v;
}

// A limit that is null, infinite or empty does not restrict x, while one whose text is no number
// lets nothing through. Open limits exclude their own value, closed ones include it.
bool inLimits(const OmxLimit* lower, const OmxLimit* upper, double x, bool pointIfNoUpper) {
    // Using the lower limit for both sides narrows the interval to one value: a closed lower limit
    // of 5 without an upper one then matches 5 only.
    if (!upper && pointIfNoUpper) upper = lower;
    auto check = [&](const OmxLimit* l, bool isLower) {
        if (!l || l->getIntervalType() == eOmxIntervalType_Infinite) return true;
        const MString content = l->getContent();
        if (content.empty()) return true;
        const std::optional<double> b = numberOf(content);
        if (!b) return false;
        if (l->getIntervalType() == eOmxIntervalType_Open) return isLower ? x > *b : x < *b;
        return isLower ? x >= *b : x <= *b;
    };
    return check(lower, true) && check(upper, false);
}

namespace {

bool inScale(const OmxCompuScale& s, double x) {
    OmxLowerLimitPtr lo = s.getLowerLimit();
    OmxUpperLimitPtr hi = s.getUpperLimit();
    // A scale with neither limit holds every value.
    return inLimits(lo.get(), hi.get(), x, true);
}

// Numerators over denominators, each a polynomial in x with the coefficients lowest power first.
std::variant<double, DecodeError> rational(const OmxCompuScale& s, double x, bool linearOnly) {
    OmxCompuRationalCoeffsPtr k = s.getCompuRationalCoeffs();
    if (!k || k->getNumeratorsCount() < 1) return cannot("a scale without COMPU-RATIONAL-COEFFS");
    // This leaves an offset, a factor and a constant divisor, so the result stays linear in x.
    if (linearOnly && (k->getNumeratorsCount() > 2 || k->getDenominatorsCount() > 1))
        return cannot("a LINEAR scale needs one or two numerators and at most one denominator");
    auto poly = [&](bool numerator) {
        const uint32_t n = numerator ? k->getNumeratorsCount() : k->getDenominatorsCount();
        // No denominators means division by 1.
        if (n == 0) return 1.0;
        double y = 0;
        // Horner's scheme, from the highest power down. Numerators -40 and 0.5 at x = 200 give
        // first 0.5, then 0.5 * 200 - 40 = 60.
        for (uint32_t i = n; i-- > 0;) y = y * x + (numerator ? k->getNumerators(i) : k->getDenominators(i))->getContent();
        return y;
    };
    const double d = poly(false);
    if (d == 0) return cannot("a rational function whose denominator is 0 at the value");
    return poly(true) / d;
}

// The first COMPU-SCALE that holds x; null when none.
OmxCompuScalePtr scaleOf(const OmxCompuInternalToPhys& i2p, double x) {
    // The order of the scales decides where they overlap, such as at a boundary value that two
    // closed intervals share.
    for (uint32_t i = 0; i < i2p.getCompuScalesCount(); ++i)
        if (OmxCompuScalePtr s = i2p.getCompuScales(i); s && inScale(*s, x)) return s;
    return OmxCompuScalePtr();
}

std::variant<Physical, DecodeError> fromNumber(std::variant<double, DecodeError> y) {
    if (auto* e = std::get_if<DecodeError>(&y)) return *e;
    Physical ph;
    ph.number = std::get<double>(y);
    return ph;
}

// Linear interpolation between the points (LOWER-LIMIT, COMPU-CONST V) of the scales.
std::variant<Physical, DecodeError> interpolate(const OmxCompuInternalToPhys& i2p, double x, bool& outside) {
    struct Point {
        double x, y;
        bool open;
    };
    std::vector<Point> points;
    for (uint32_t i = 0; i < i2p.getCompuScalesCount(); ++i) {
        OmxCompuScalePtr s = i2p.getCompuScales(i);
        OmxLowerLimitPtr lo = s ? s->getLowerLimit() : OmxLowerLimitPtr();
        OmxCompuConstPtr k = s ? s->getCompuConst() : OmxCompuConstPtr();
        const std::optional<double> px = lo ? numberOf(lo->getContent()) : std::nullopt;
        // An error leaves outside untouched, so the caller must have set it to false to tell an
        // error from a value beyond the points.
        if (!px || !k || !k->hasV()) return cannot("a TAB-INTP point needs a LOWER-LIMIT and a COMPU-CONST V");
        points.push_back({*px, k->getV(), lo->getIntervalType() == eOmxIntervalType_Open});
    }
    if (points.empty()) return cannot("a TAB-INTP compu method without points");
    // The points may come in any order. A stable sort keeps those with the same x in their given
    // order, and the search below then settles on the first of them.
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    const Point &first = points.front(), &last = points.back();
    // Open limits matter only at the two ends; an open point in between is treated like a closed
    // one.
    outside = x < first.x || x > last.x || (x == first.x && first.open) || (x == last.x && last.open);
    Physical ph;
    if (outside) return ph;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point &a = points[i], &b = points[i + 1];
        if (x < a.x || x > b.x) continue;
        // Between (0, 0) and (100, 50), x = 20 gives 0 + 50 * 20 / 100 = 10. The test for equal x
        // avoids a division by zero.
        ph.number = b.x == a.x ? a.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        return ph;
    }
    ph.number = first.y;   // a single point
    return ph;
}

}  // namespace

// Without a compu method, or with one that has no category, the internal value is handed on as it
// is. That is also the one way for a text to get through, as the other categories calculate with
// number.
std::variant<Physical, DecodeError> computePhysical(OmxCompuMethod* compu, const Internal& in) {
    const int category = compu ? compu->getCategory() : eOmxCompuCategory_Identical;
    if (category == eOmxCompuCategory_Identical || category == 0) {
        Physical ph;
        ph.isText = in.isText;
        ph.text = in.text;
        ph.number = in.number;
        return ph;
    }
    if (category == eOmxCompuCategory_Compucode) return notSupported("COMPUCODE compu methods (their code is never run)");
    if (in.isText) return cannot("a computation of a byte field or string");
    OmxCompuInternalToPhysPtr i2p = compu->getCompuInternalToPhys();
    if (!i2p) return cannot("the compu method has no COMPU-INTERNAL-TO-PHYS");
    const double x = in.number;
    // Where no scale holds the value.
    auto fallback = [&]() -> std::variant<Physical, DecodeError> {
        // A default text takes precedence over a default number; without either the value counts
        // as not matched.
        if (OmxCompuDefaultValuePtr dv = i2p->getCompuDefaultValue()) {
            Physical ph;
            if (OmxVtPtr vt = dv->getVt()) {
                ph.isText = true;
                ph.text = vt->getContent();
                return ph;
            }
            if (dv->hasV()) {
                ph.number = dv->getV();
                return ph;
            }
        }
        return DecodeError{kTekrunErrorNoMatch, format("no COMPU-SCALE covers the internal value %.15g", x)};
    };
    const uint32_t scales = i2p->getCompuScalesCount();
    switch (category) {
        case eOmxCompuCategory_Linear:
            if (scales != 1) return cannot("a LINEAR compu method needs exactly one COMPU-SCALE");
            return fromNumber(rational(*i2p->getCompuScales(0), x, true));
        case eOmxCompuCategory_RatFunc: {
            if (scales != 1) return cannot("a RAT-FUNC compu method needs exactly one COMPU-SCALE");
            OmxCompuScalePtr s = i2p->getCompuScales(0);
            if (!inScale(*s, x) && (s->hasLowerLimit() || s->hasUpperLimit())) return fallback();
            return fromNumber(rational(*s, x, false));
        }
        case eOmxCompuCategory_ScaleLinear:
        case eOmxCompuCategory_ScaleRatFunc: {
            OmxCompuScalePtr s = scaleOf(*i2p, x);
            if (!s) return fallback();
            return fromNumber(rational(*s, x, category == eOmxCompuCategory_ScaleLinear));
        }
        case eOmxCompuCategory_TabIntp: {
            bool outside = false;
            auto ph = interpolate(*i2p, x, outside);
            // Has to be tested before ph is used, because interpolate returns a blank Physical for
            // a value beyond its points.
            if (outside) return fallback();
            return ph;
        }
        case eOmxCompuCategory_Texttable: {
            // The internal number picks the entry, and a scale with a lower limit alone stands for
            // that single value, as inScale asks for.
            OmxCompuScalePtr s = scaleOf(*i2p, x);
            if (!s) return fallback();
            OmxCompuConstPtr k = s->getCompuConst();
            Physical ph;
            if (k && k->getVt()) {
                ph.isText = true;
                ph.text = k->getVt()->getContent();
            } else if (k && k->hasV()) {
                ph.number = k->getV();
            } else {
                return cannot("the matching COMPU-SCALE has no COMPU-CONST");
            }
            return ph;
        }
        default:
            return cannot("a compu method of an unknown CATEGORY");
    }
}

// Without a constraint there is nothing to judge, and text is accepted without a look at the
// limits.
JqvRangeInfo constraintOf(OmxInternalConstr* constr, const Internal& in) {
    if (!constr) return eJQV_RANGE_NO_CONSTRAINT;
    if (in.isText) return eJQV_RANGE_VALID;
    // The scale constraints come before the overall limits, and the first one that holds the value
    // decides, even if the value lies outside those limits.
    for (uint32_t i = 0; i < constr->getScaleConstrsCount(); ++i) {
        OmxScaleConstrPtr s = constr->getScaleConstrs(i);
        OmxLowerLimitPtr lo = s->getLowerLimit();
        OmxUpperLimitPtr hi = s->getUpperLimit();
        if (!inLimits(lo.get(), hi.get(), in.number, true)) continue;
        switch (s->getValidity()) {
            case eOmxValidType_NotValid: return eJQV_RANGE_NOT_VALID;
            case eOmxValidType_NotDefined: return eJQV_RANGE_NOT_DEFINED;
            case eOmxValidType_NotAvailable: return eJQV_RANGE_NOT_AVAILABLE;
            // A matching scale with any other validity counts as valid.
            default: return eJQV_RANGE_VALID;
        }
    }
    OmxLowerLimitPtr lo = constr->getLowerLimit();
    OmxUpperLimitPtr hi = constr->getUpperLimit();
    // Here a missing upper limit means no bound: with a lower limit of 5 alone, 7 is valid,
    // whereas a scale constraint written that way would match only 5.
    return inLimits(lo.get(), hi.get(), in.number, false) ? eJQV_RANGE_VALID : eJQV_RANGE_OUT_OF_RANGE;
}

}  // namespace orvadb::decode
