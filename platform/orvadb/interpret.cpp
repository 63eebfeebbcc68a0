#include "platform/orvadb/interpret.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <optional>
#include <variant>

#include "platform/lorvane/JqvByteField.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/param_lookup.h"
#include "platform/tekrun/TekrunComPrimitive.h"
#include "platform/tekrun/TekrunDiagTroubleCode.h"
#include "platform/tekrun/TekrunResponse.h"

OmxInterpretInfo::OmxInterpretInfo(bool ownsLayers) : m_ownsLayers(ownsLayers) {}

OmxInterpretInfo::~OmxInterpretInfo() {
    if (m_ownsLayers) delete m_layers.first;
}

void OmxInterpretInfo::setResult(TekrunResult* result) { m_result = JqvPtr<TekrunResult>(result); }

namespace {

std::atomic<CreateDbDTCCallback> g_createDtc{nullptr};

}  // namespace

void setCreateDbDTCCallback(CreateDbDTCCallback callback) { g_createDtc = callback; }
CreateDbDTCCallback getCreateDbDTCCallback() { return g_createDtc; }

namespace orvadb {
namespace {

using Bytes = std::vector<uint8_t>;

std::u16string ascii(const char* s) { return std::u16string(s, s + std::strlen(s)); }

template <class... A>
std::u16string format(const char* f, A... a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a...);
    return ascii(buf);
}

std::string utf8(const MString& s) { return toUtf8(s); }

// A decode failure of one parameter; too short: the PDU ended before the parameter did.
struct DecodeError {
    uint32_t code;
    std::u16string text;
};

DecodeError tooShort(size_t at, size_t count, size_t size) {
    return {kTekrunErrorPduTooShort,
            format("the PDU is too short: bytes %zu to %zu are needed, %zu bytes are there", at, at + count - 1, size)};
}

DecodeError cannot(const char* what) { return {kTekrunErrorNotDecodable, ascii(what)}; }

// The coded value of a parameter as it stands in the PDU.
struct Coded {
    int dataType = 0;   // eOmxDataType
    bool isNumber = false;
    uint64_t number = 0;     // the raw bits of an integer or float
    Bytes bytes;             // a byte field or string
    size_t end = 0;          // the byte after the value
};

bool fits(size_t at, size_t count, size_t end) { return at <= end && count <= end - at; }

std::optional<uint64_t> parseMask(const MString& text) {
    std::string t = utf8(text);
    size_t b = 0;
    while (b < t.size() && t[b] == ' ') ++b;
    if (b == t.size()) return std::nullopt;
    char* e = nullptr;
    const unsigned long long v = std::strtoull(t.c_str() + b, &e, 16);
    if (!e || *e) return std::nullopt;
    return v;
}

bool isText(int dataType) {
    return dataType == eOmxDataType_AAsciistring || dataType == eOmxDataType_AUnicode2string ||
           dataType == eOmxDataType_AUtf8string;
}

// Reads a coded value at byte `at` (bit `bit`), never at or past `end`.
std::variant<Coded, DecodeError> readCoded(const OmxDiagCodedType& ct, const Bytes& pdu, size_t at, uint32_t bit,
                                           size_t end) {
    Coded c;
    c.dataType = ct.getBaseDataType();
    const bool highLow = !ct.hasIsHighlowByteOrder() || ct.getIsHighlowByteOrder();
    const bool bytesKind = c.dataType == eOmxDataType_ABytefield || isText(c.dataType);
    if (!c.dataType) return cannot("the coded type has no BASE-DATA-TYPE");
    if (ct.getBaseTypeEncoding() == eOmxEncoding_BcdP || ct.getBaseTypeEncoding() == eOmxEncoding_BcdUp)
        return cannot("BCD-coded values are not decoded");
    switch (ct.getClassId()) {
        case eOmxClass_DiagCodedType:
        case eOmxClass_StandardLengthType: {
            const uint32_t bits = ct.getBitLength();
            if (bits == 0) return cannot("the coded type has no BIT-LENGTH");
            if (ct.hasCondensed() && ct.getCondensed()) return cannot("condensed bit masks are not decoded");
            if (bytesKind) {
                if (bits % 8 || bit) return cannot("a byte field or string that does not fill whole bytes");
                const size_t n = bits / 8;
                if (!fits(at, n, end)) return tooShort(at, n, end);
                c.bytes.assign(pdu.begin() + at, pdu.begin() + at + n);
                c.end = at + n;
                return c;
            }
            const bool isFloat = c.dataType == eOmxDataType_AFloat32 || c.dataType == eOmxDataType_AFloat64;
            if (isFloat && (bit || bits != (c.dataType == eOmxDataType_AFloat32 ? 32u : 64u)))
                return cannot("a float whose BIT-LENGTH is not that of its type");
            if (!isFloat && bits > 32) return cannot("an integer of more than 32 bits");
            if (bit > 31) return cannot("a BIT-POSITION above 31");
            const size_t n = (bit + bits + 7) / 8;
            if (!fits(at, n, end)) return tooShort(at, n, end);
            uint64_t raw = 0;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t b = pdu[at + (highLow ? i : n - 1 - i)];
                raw = (raw << 8) | b;
            }
            raw >>= bit;
            if (bits < 64) raw &= (uint64_t{1} << bits) - 1;
            if (ct.hasBitMask()) {
                const std::optional<uint64_t> mask = parseMask(ct.getBitMask());
                if (!mask) return cannot("the BIT-MASK is no hexadecimal number");
                raw &= *mask;
            }
            c.isNumber = true;
            c.number = raw;
            c.end = at + n;
            return c;
        }
        case eOmxClass_MinMaxLengthType: {
            if (!bytesKind) return cannot("a MIN-MAX-LENGTH-TYPE of a number");
            const size_t unit = c.dataType == eOmxDataType_AUnicode2string ? 2 : 1;
            const size_t max = ct.hasMaxLength() ? ct.getMaxLength() : end - std::min(at, end);
            const int term = ct.getTermination();
            if (at > end) return tooShort(at, 1, end);
            size_t len = 0;
            bool terminated = false;
            while (len < max && len + unit <= end - at) {
                bool all = term == eOmxTermination_Zero || term == eOmxTermination_HexFf;
                for (size_t k = 0; k < unit && all; ++k)
                    all = pdu[at + len + k] == (term == eOmxTermination_Zero ? 0x00 : 0xFF);
                if (all) {
                    terminated = true;
                    break;
                }
                len += unit;
            }
            if (len > max) len = max;
            if (ct.hasMinLength() && len < ct.getMinLength())
                return DecodeError{kTekrunErrorPduTooShort,
                                   format("%zu bytes are shorter than the MIN-LENGTH of %u", len, ct.getMinLength())};
            c.bytes.assign(pdu.begin() + at, pdu.begin() + at + len);
            c.end = at + len + (terminated ? unit : 0);
            return c;
        }
        case eOmxClass_LeadingLengthInfoType: {
            if (!bytesKind) return cannot("a LEADING-LENGTH-INFO-TYPE of a number");
            const uint32_t bits = ct.getBitLength();
            if (bits == 0 || bits % 8 || bits > 32) return cannot("a length field that is no whole 1 to 4 bytes");
            const size_t n = bits / 8;
            if (!fits(at, n, end)) return tooShort(at, n, end);
            size_t len = 0;
            for (size_t i = 0; i < n; ++i) len = (len << 8) | pdu[at + (highLow ? i : n - 1 - i)];
            if (!fits(at + n, len, end)) return tooShort(at + n, len ? len : 1, end);
            c.bytes.assign(pdu.begin() + at + n, pdu.begin() + at + n + len);
            c.end = at + n + len;
            return c;
        }
        default:
            return cannot("a PARAM-LENGTH-INFO-TYPE is not decoded");
    }
}

// The internal value of a coded value: a number, or a text for byte fields and strings.
struct Internal {
    bool isText = false;
    double number = 0;
    int64_t integer = 0;
    std::u16string text;
};

// A byte field's coded value (hexadecimal digits, blanks ignored) against bytes.
bool sameBytes(const MString& expected, const Bytes& bytes) {
    std::string digits;
    for (char16_t ch : expected)
        if (ch != u' ') digits += static_cast<char>(ch < 0x80 ? ch : '?');
    if (digits.size() != 2 * bytes.size()) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char* e = nullptr;
        const std::string pair = digits.substr(2 * i, 2);
        if (std::strtoul(pair.c_str(), &e, 16) != bytes[i] || *e) return false;
    }
    return true;
}

std::u16string hexText(const Bytes& bytes) {
    std::u16string t;
    for (size_t i = 0; i < bytes.size(); ++i) t += format(i ? " %02X" : "%02X", bytes[i]);
    return t;
}

Internal internalOf(const Coded& c, const OmxDiagCodedType& ct) {
    Internal v;
    const bool highLow = !ct.hasIsHighlowByteOrder() || ct.getIsHighlowByteOrder();
    switch (c.dataType) {
        case eOmxDataType_AInt32: {
            const uint32_t bits = ct.getBitLength();
            const uint64_t sign = uint64_t{1} << (bits - 1);
            int64_t x = static_cast<int64_t>(c.number);
            if (c.number & sign) {
                const int enc = ct.getBaseTypeEncoding();
                if (enc == eOmxEncoding_SignMagnitude) x = -static_cast<int64_t>(c.number & (sign - 1));
                else if (enc == eOmxEncoding_OnesComplement) x = static_cast<int64_t>(c.number) - 2 * static_cast<int64_t>(sign) + 1;
                else x = static_cast<int64_t>(c.number) - 2 * static_cast<int64_t>(sign);
            }
            v.integer = x;
            v.number = static_cast<double>(x);
            break;
        }
        case eOmxDataType_AFloat32: {
            const uint32_t b = static_cast<uint32_t>(c.number);
            float f;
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
            for (uint8_t b : c.bytes) v.text += static_cast<char16_t>(b);
            break;
        case eOmxDataType_AUtf8string:
            v.isText = true;
            v.text = fromUtf8(std::string_view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size()));
            break;
        case eOmxDataType_AUnicode2string:
            v.isText = true;
            for (size_t i = 0; i + 1 < c.bytes.size(); i += 2)
                v.text += static_cast<char16_t>(highLow ? (c.bytes[i] << 8) | c.bytes[i + 1]
                                                        : (c.bytes[i + 1] << 8) | c.bytes[i]);
            break;
        default:
            v.integer = static_cast<int64_t>(c.number);
            v.number = static_cast<double>(c.number);
            break;
    }
    return v;
}

JqvDataType runtimeType(int dataType) {
    switch (dataType) {
        case eOmxDataType_AInt32: return eJQV_A_INT32;
        case eOmxDataType_AUint32: return eJQV_A_UINT32;
        case eOmxDataType_AFloat32: return eJQV_A_FLOAT32;
        case eOmxDataType_AFloat64: return eJQV_A_FLOAT64;
        case eOmxDataType_AAsciistring: return eJQV_A_ASCIISTRING;
        case eOmxDataType_AUnicode2string: return eJQV_A_UNICODE2STRING;
        case eOmxDataType_ABytefield: return eJQV_A_BYTEFIELD;
        case eOmxDataType_AUtf8string: return eJQV_A_UTF8STRING;
        default: return eJQV_NONE;
    }
}

std::optional<double> numberOf(const MString& text) {
    const std::string t = utf8(text);
    char* e = nullptr;
    const double d = std::strtod(t.c_str(), &e);
    if (e == t.c_str()) return std::nullopt;
    while (*e == ' ') ++e;
    if (*e) return std::nullopt;
    return d;
}

// Whether x lies inside a scale's limits; an absent upper limit is the lower one.
bool inScale(OmxCompuScale& s, double x) {
    OmxLowerLimitPtr lo = s.getLowerLimit();
    OmxUpperLimitPtr hi = s.getUpperLimit();
    auto check = [&](const OmxLimit* l, bool lower) {
        if (!l || l->getIntervalType() == eOmxIntervalType_Infinite) return true;
        const std::optional<double> b = numberOf(l->getContent());
        if (!b) return false;
        if (l->getIntervalType() == eOmxIntervalType_Open) return lower ? x > *b : x < *b;
        return lower ? x >= *b : x <= *b;
    };
    if (!lo && !hi) return true;
    const OmxLimit* upper = hi ? static_cast<const OmxLimit*>(hi.get()) : lo.get();
    return check(lo.get(), true) && check(upper, false);
}

// (v0 + v1 x) / d0 of a scale's coefficients.
std::optional<double> linear(OmxCompuScale& s, double x, DecodeError& error) {
    OmxCompuRationalCoeffsPtr k = s.getCompuRationalCoeffs();
    if (!k || k->getNumeratorsCount() < 1 || k->getNumeratorsCount() > 2 || k->getDenominatorsCount() > 1) {
        error = cannot("a LINEAR scale needs one or two numerators and at most one denominator");
        return std::nullopt;
    }
    const double v0 = k->getNumerators(0)->getContent();
    const double v1 = k->getNumeratorsCount() > 1 ? k->getNumerators(1)->getContent() : 0;
    const double d = k->getDenominatorsCount() ? k->getDenominators(0)->getContent() : 1;
    if (d == 0) {
        error = cannot("a LINEAR scale with the denominator 0");
        return std::nullopt;
    }
    return (v0 + v1 * x) / d;
}

// The physical value of a DOP's internal value.
struct Physical {
    bool isText = false;
    bool hasText = true;
    double number = 0;
    std::u16string text;
};

std::optional<Physical> computePhysical(OmxCompuMethod* compu, const Internal& in, DecodeError& error) {
    Physical ph;
    const int category = compu ? compu->getCategory() : eOmxCompuCategory_Identical;
    if (category == eOmxCompuCategory_Identical || category == 0) {
        ph.isText = in.isText;
        ph.text = in.text;
        ph.number = in.number;
        return ph;
    }
    if (in.isText) {
        error = cannot("a computation of a byte field or string is not decoded");
        return std::nullopt;
    }
    OmxCompuInternalToPhysPtr i2p = compu->getCompuInternalToPhys();
    const uint32_t scales = i2p ? i2p->getCompuScalesCount() : 0;
    auto defaultValue = [&]() -> std::optional<Physical> {
        OmxCompuDefaultValuePtr dv = i2p ? i2p->getCompuDefaultValue() : OmxCompuDefaultValuePtr();
        if (!dv) return std::nullopt;
        if (OmxVtPtr vt = dv->getVt()) {
            ph.isText = true;
            ph.text = vt->getContent();
        } else {
            ph.number = dv->getV();
        }
        return ph;
    };
    switch (category) {
        case eOmxCompuCategory_Linear: {
            if (scales != 1) {
                error = cannot("a LINEAR compu method needs exactly one COMPU-SCALE");
                return std::nullopt;
            }
            const std::optional<double> y = linear(*i2p->getCompuScales(0), in.number, error);
            if (!y) return std::nullopt;
            ph.number = *y;
            return ph;
        }
        case eOmxCompuCategory_ScaleLinear:
        case eOmxCompuCategory_Texttable: {
            for (uint32_t i = 0; i < scales; ++i) {
                OmxCompuScalePtr s = i2p->getCompuScales(i);
                if (!inScale(*s, in.number)) continue;
                if (category == eOmxCompuCategory_ScaleLinear) {
                    const std::optional<double> y = linear(*s, in.number, error);
                    if (!y) return std::nullopt;
                    ph.number = *y;
                    return ph;
                }
                OmxCompuConstPtr k = s->getCompuConst();
                if (k && k->getVt()) {
                    ph.isText = true;
                    ph.text = k->getVt()->getContent();
                } else if (k && k->hasV()) {
                    ph.number = k->getV();
                } else {
                    error = cannot("the matching COMPU-SCALE has no COMPU-CONST");
                    return std::nullopt;
                }
                return ph;
            }
            if (std::optional<Physical> d = defaultValue()) return d;
            error = {kTekrunErrorNoMatch, format("no COMPU-SCALE covers the internal value %.15g", in.number)};
            ph.isText = true;
            ph.hasText = false;
            return ph;
        }
        default:
            error = cannot("only IDENTICAL, LINEAR, SCALE-LINEAR and TEXTTABLE compu methods are decoded");
            return std::nullopt;
    }
}

int radixOf(OmxPhysicalType* pt) {
    switch (pt ? pt->getDisplayRadix() : 0) {
        case eOmxRadix_Hex: return 16;
        case eOmxRadix_Bin: return 2;
        case eOmxRadix_Oct: return 8;
        default: return 10;
    }
}

std::u16string numberText(double x, OmxPhysicalType* pt) {
    if (pt && pt->hasPrecision()) return format("%.*f", static_cast<int>(std::min(pt->getPrecision(), 17u)), x);
    return format("%.15g", x);
}

// A runtime value of a physical value and its data type.
TekrunValue* makeValue(const Physical& ph, JqvDataType type, OmxPhysicalType* pt = nullptr) {
    if (ph.isText) {
        const bool plain = type == eJQV_A_BYTEFIELD || type == eJQV_A_ASCIISTRING || type == eJQV_A_UTF8STRING;
        if (plain && ph.hasText) return new TekrunValue(type, 0, ph.text);
        return new TekrunValue(type == eJQV_NONE ? eJQV_A_UNICODE2STRING : type, 0, ph.text, ph.hasText);
    }
    const bool integral = std::isfinite(ph.number) && std::floor(ph.number) == ph.number && std::fabs(ph.number) < 9.2e18;
    if ((type == eJQV_A_UINT32 || type == eJQV_A_INT32) && integral) {
        const auto n = static_cast<int64_t>(ph.number);
        return new TekrunValue(type, n, format("%lld", static_cast<long long>(n)));
    }
    return new TekrunValue(type == eJQV_A_UINT32 || type == eJQV_A_INT32 || type == eJQV_NONE ? eJQV_A_FLOAT64 : type, 0,
                           numberText(ph.number, pt), true);
}

struct Decoder {
    const Bytes& pdu;
    const Bytes* request;
    const std::vector<ODBObjectPtr>& layers;
    JqvPtr<TekrunError> firstError;
    int depth = 0;

    void fail(TekrunParameter& p, const DecodeError& e) {
        p.setError(new TekrunError(eJQV_SEV_ERROR, e.code, e.text));
        p.setRangeInfo(eJQV_RANGE_NOT_VALID);
        if (!firstError)
            firstError = JqvPtr<TekrunError>(
                new TekrunError(eJQV_SEV_ERROR, e.code, u"Parameter " + p.getShortName() + u": " + e.text));
    }

    // Decodes the parameters of a list that starts at byte base and must end before end; false
    // when one of them could not be placed, so that the length of the whole is unknown.
    template <class Owner>
    size_t decodeList(Owner& owner, size_t base, size_t end, std::vector<JqvPtr<TekrunParameter>>& out, bool& placed) {
        size_t next = base, furthest = base;
        bool lost = false;
        for (uint32_t i = 0; i < owner.getParamsCount(); ++i) {
            OmxParamPtr p = owner.getParams(i);
            if (!p) continue;
            size_t at = next;
            if (p->hasBytePosition()) at = base + p->getBytePosition();
            JqvPtr<TekrunParameter> rp;
            if (lost && !p->hasBytePosition()) {
                rp = JqvPtr<TekrunParameter>(new TekrunParameter(p->getShortName(), eJQV_NONE));
                fail(*rp, cannot("its position is unknown: an earlier parameter could not be decoded"));
            } else {
                size_t after = at;
                rp = decodeParam(*p, at, end, after);
                if (after == SIZE_MAX) {
                    lost = true;
                } else {
                    next = after;
                    furthest = std::max(furthest, after);
                }
            }
            out.push_back(rp);
        }
        placed = !lost;
        return furthest;
    }

    // The internal value of a coded type at the parameter's position; where there is none, the
    // parameter gets the error.
    std::optional<Internal> readInternal(TekrunParameter& rp, const OmxDiagCodedType* ct, const char* missing, size_t at,
                                         uint32_t bit, size_t end, size_t& after, Coded& coded) {
        if (!ct) {
            fail(rp, cannot(missing));
            return std::nullopt;
        }
        auto read = readCoded(*ct, pdu, at, bit, end);
        if (auto* e = std::get_if<DecodeError>(&read)) {
            fail(rp, *e);
            return std::nullopt;
        }
        coded = std::move(std::get<Coded>(read));
        after = coded.end;
        return internalOf(coded, *ct);
    }

    // after: the byte after the parameter; SIZE_MAX when its length is unknown.
    JqvPtr<TekrunParameter> decodeParam(OmxParam& p, size_t at, size_t end, size_t& after) {
        const uint32_t bit = p.hasBitPosition() ? p.getBitPosition() : 0;
        after = SIZE_MAX;
        switch (p.getClassId()) {
            case eOmxClass_ParamCodedConst:
            case eOmxClass_ParamNrcConst:
                return constant(p, at, bit, end, after);
            case eOmxClass_ParamValue:
            case eOmxClass_ParamPhysConst:
            case eOmxClass_ParamSystem:
            case eOmxClass_ParamLengthKey:
                return valueOf(p, at, bit, end, after);
            case eOmxClass_ParamReserved:
                return reserved(p, at, bit, end, after);
            case eOmxClass_ParamMatchingRequest:
                return matchingRequest(p, at, end, after);
            default: {
                JqvPtr<TekrunParameter> rp(new TekrunParameter(p.getShortName(), eJQV_NONE));
                fail(*rp, cannot("TABLE-KEY, TABLE-STRUCT, TABLE-ENTRY and DYNAMIC parameters are not decoded"));
                return rp;
            }
        }
    }

    JqvPtr<TekrunParameter> constant(OmxParam& p, size_t at, uint32_t bit, size_t end, size_t& after) {
        OmxDiagCodedTypePtr ct = p.getDiagCodedType();
        JqvPtr<TekrunParameter> rp(new TekrunParameter(p.getShortName(), runtimeType(ct ? ct->getBaseDataType() : 0)));
        rp->setDisplayRadix(16);
        Coded c;
        const std::optional<Internal> read = readInternal(*rp, ct.get(), "the constant has no DIAG-CODED-TYPE", at, bit, end, after, c);
        if (!read) return rp;
        const Internal& in = *read;
        Physical ph;
        ph.isText = in.isText;
        ph.text = in.text;
        ph.number = in.number;
        rp->setValue(makeValue(ph, rp->getDataType()));
        rp->setRangeInfo(eJQV_RANGE_VALID);
        auto same = [&](const MString& expected) {
            if (c.dataType == eOmxDataType_ABytefield) return sameBytes(expected, c.bytes);
            if (in.isText) return expected == in.text;
            const std::optional<double> x = numberOf(expected);
            return x && *x == in.number;
        };
        if (p.getClassId() == eOmxClass_ParamCodedConst) {
            if (!same(p.getCodedValue()))
                fail(*rp, {kTekrunErrorMismatch, u"the coded value " + p.getCodedValue() + u" was expected"});
            return rp;
        }
        bool any = false;
        for (uint32_t i = 0; i < p.getCodedValuesCount() && !any; ++i) any = same(p.getCodedValues(i)->getContent());
        if (!any) fail(*rp, {kTekrunErrorMismatch, u"the value is none of the CODED-VALUES"});
        return rp;
    }

    JqvPtr<TekrunParameter> reserved(OmxParam& p, size_t at, uint32_t bit, size_t end, size_t& after) {
        JqvPtr<TekrunParameter> rp(new TekrunParameter(p.getShortName(), eJQV_A_UINT32));
        rp->setDisplayRadix(16);
        const uint32_t bits = p.hasBitLength() ? p.getBitLength() : 0;
        if (bits == 0 || (bits > 32 && (bits % 8 || bit))) {
            fail(*rp, cannot("a RESERVED parameter without a BIT-LENGTH of 1 to 32 bits or of whole bytes"));
            return rp;
        }
        const size_t n = (bit + bits + 7) / 8;
        if (!fits(at, n, end)) {
            fail(*rp, tooShort(at, n, end));
            return rp;
        }
        after = at + n;
        if (bits > 32) {
            rp = JqvPtr<TekrunParameter>(new TekrunParameter(p.getShortName(), eJQV_A_BYTEFIELD));
            rp->setValue(new TekrunValue(eJQV_A_BYTEFIELD, 0, hexText(Bytes(pdu.begin() + at, pdu.begin() + at + n))));
        } else {
            uint64_t raw = 0;
            for (size_t i = 0; i < n; ++i) raw = (raw << 8) | pdu[at + i];
            raw = (raw >> bit) & ((uint64_t{1} << bits) - 1);
            rp->setValue(new TekrunValue(eJQV_A_UINT32, static_cast<int64_t>(raw), format("%llu", (unsigned long long)raw)));
        }
        rp->setRangeInfo(eJQV_RANGE_VALID);
        return rp;
    }

    JqvPtr<TekrunParameter> matchingRequest(OmxParam& p, size_t at, size_t end, size_t& after) {
        JqvPtr<TekrunParameter> rp(new TekrunParameter(p.getShortName(), eJQV_A_BYTEFIELD));
        const uint32_t n = p.hasByteLength() ? p.getByteLength() : 0;
        const int32_t from = p.hasRequestBytePos() ? p.getRequestBytePos() : -1;
        if (n == 0 || from < 0) {
            fail(*rp, cannot("a MATCHING-REQUEST-PARAM needs REQUEST-BYTE-POS and BYTE-LENGTH"));
            return rp;
        }
        if (!fits(at, n, end)) {
            fail(*rp, tooShort(at, n, end));
            return rp;
        }
        after = at + n;
        const Bytes got(pdu.begin() + at, pdu.begin() + at + n);
        rp->setValue(new TekrunValue(eJQV_A_BYTEFIELD, 0, hexText(got)));
        rp->setRangeInfo(eJQV_RANGE_VALID);
        if (!request || !fits(static_cast<size_t>(from), n, request->size()))
            fail(*rp, {kTekrunErrorPduTooShort, format("the request PDU has no bytes %d to %u", from, from + n - 1)});
        else if (!std::equal(got.begin(), got.end(), request->begin() + from))
            fail(*rp, {kTekrunErrorMismatch, u"the bytes differ from the request's " +
                                                 hexText(Bytes(request->begin() + from, request->begin() + from + n))});
        return rp;
    }

    JqvPtr<TekrunParameter> valueOf(OmxParam& p, size_t at, uint32_t bit, size_t end, size_t& after) {
        ODBObjectPtr dopObject = findParamDop(p, layers);
        if (OmxStructurePtr st{dopObject.get()}) return structure(p, *st, at, end, after);
        JqvPtr<TekrunParameter> rp(new TekrunParameter(p.getShortName(), eJQV_NONE));
        if (!dopObject) {
            fail(*rp, {kTekrunErrorUnresolved, u"its data object " + p.getDopRef()->getTargetText() + u" is not found"});
            return rp;
        }
        OmxDataObjectPropPtr dop(dopObject.get());
        OmxDtcDopPtr dtcDop(dopObject.get());
        OmxDiagCodedTypePtr ct = dop ? dop->getDiagCodedType() : dtcDop ? dtcDop->getDiagCodedType() : OmxDiagCodedTypePtr();
        if (!dop && !dtcDop) {
            fail(*rp, cannot("fields, multiplexers and environment data are not decoded"));
            return rp;
        }
        OmxPhysicalTypePtr pt = dop ? dop->getPhysicalType() : dtcDop->getPhysicalType();
        const JqvDataType type = runtimeType(pt ? pt->getBaseDataType() : ct ? ct->getBaseDataType() : 0);
        rp = JqvPtr<TekrunParameter>(new TekrunParameter(p.getShortName(), dtcDop ? eJQV_DTC : type));
        rp->setDisplayRadix(dtcDop ? 16 : radixOf(pt.get()));
        if (dop)
            if (OmxUnitPtr unit{dop->getUnitRefTarget()})
                rp->setUnitText(unit->hasDisplayName() ? unit->getDisplayName() : unit->getShortName());
        Coded c;
        const std::optional<Internal> read = readInternal(*rp, ct.get(), "its data object has no DIAG-CODED-TYPE", at, bit, end, after, c);
        if (!read) return rp;
        const Internal& in = *read;
        if (dtcDop) return dtc(*rp, *dtcDop, in);
        DecodeError error{};
        const std::optional<Physical> ph = computePhysical(dop->getCompuMethod().get(), in, error);
        if (ph) rp->setValue(makeValue(*ph, type, pt.get()));
        rp->setRangeInfo(ph && ph->hasText ? eJQV_RANGE_VALID : eJQV_RANGE_NOT_DEFINED);
        if (!error.text.empty()) {
            fail(*rp, error);
            if (ph) rp->setRangeInfo(eJQV_RANGE_NOT_DEFINED);
        }
        if (ph && ph->hasText && p.getClassId() == eOmxClass_ParamPhysConst) {
            const MString expected = p.getPhysConstantValue();
            const std::optional<double> x = numberOf(expected);
            if (ph->isText ? expected != ph->text : !x || *x != ph->number)
                fail(*rp, {kTekrunErrorMismatch, u"the physical value " + expected + u" was expected"});
        }
        return rp;
    }

    JqvPtr<TekrunParameter> dtc(TekrunParameter& rp, OmxDtcDop& dop, const Internal& in) {
        JqvPtr<TekrunParameter> self(&rp);
        const auto code = static_cast<uint32_t>(in.integer);
        ODBObjectPtr found;
        if (OmxDtcsPtr dtcs = dop.getDtcs()) {
            for (uint32_t i = 0; i < dtcs->getDtcsCount() && !found; ++i)
                if (OmxDtcPtr d = dtcs->getDtcs(i); d && d->getTroubleCode() == code) found = d;
            for (uint32_t i = 0; i < dtcs->getDtcRefsCount() && !found; ++i)
                if (OmxDtcPtr d{dtcs->getDtcRefsTarget(i)}; d && d->getTroubleCode() == code) found = d;
        }
        if (!found) {
            rp.setValue(new TekrunValue(eJQV_A_UINT32, code, format("%u", code)));
            fail(rp, {kTekrunErrorNoMatch, format("no DTC of the DTC-DOP has the trouble code %X", code)});
            return self;
        }
        OmxDtcPtr d(found.get());
        std::u16string display = d->getDisplayTroubleCode(), text = d->getText() ? d->getText()->getContent() : MString();
        if (CreateDbDTCCallback create = getCreateDbDTCCallback()) {
            if (TekrunDiagTroubleCode* object = create(found.get())) {
                display = object->getDisplayTroubleCode();
                text = object->getText();
                rp.setAttachment(object);
                object->Release();
            }
        }
        if (display.empty()) display = format("%06X", code);
        rp.setValue(new TekrunValue(eJQV_DTC, code, text.empty() ? display : display + u" " + text, true));
        rp.setRangeInfo(eJQV_RANGE_VALID);
        return self;
    }

    JqvPtr<TekrunParameter> structure(OmxParam& p, OmxStructure& st, size_t at, size_t end, size_t& after) {
        JqvPtr<TekrunParameter> rp(new TekrunParameter(p.getShortName(), eJQV_STRUCTURE));
        rp->setRangeInfo(eJQV_RANGE_NO_VALUE);
        if (depth >= 32) {
            fail(*rp, cannot("structures nested more than 32 deep"));
            return rp;
        }
        size_t limit = end;
        if (st.hasByteSize()) {
            if (!fits(at, st.getByteSize(), end)) {
                fail(*rp, tooShort(at, st.getByteSize() ? st.getByteSize() : 1, end));
                return rp;
            }
            limit = at + st.getByteSize();
        }
        ++depth;
        std::vector<JqvPtr<TekrunParameter>> children;
        bool placed = true;
        const size_t furthest = decodeList(st, at, limit, children, placed);
        --depth;
        for (auto& c : children) rp->addChild(c.get());
        if (placed) after = st.hasByteSize() ? limit : furthest;
        return rp;
    }
};

}  // namespace

void decodeResponse(OmxResponse& response, OmxInterpretInfo& info, TekrunComPrimitive* primitive) {
    TekrunResult* result = info.getResult();
    TekrunResponse* out = result ? result->getResponse() : nullptr;
    if (!out) return;
    out->setName(response.getShortName());
    static const Bytes none;
    const std::shared_ptr<JqvByteFieldImpl>& pduField = info.getResponsePdu() ? info.getResponsePdu() : result->getPdu();
    const Bytes& pdu = pduField ? pduField->getBytes() : none;
    const Bytes* request = info.getRequestPdu() ? &info.getRequestPdu()->getBytes() : nullptr;
    static const std::vector<ODBObjectPtr> noLayers;
    const auto [layerList, first] = info.getLayerContext();
    std::vector<ODBObjectPtr> layers;
    if (layerList)
        for (size_t i = static_cast<size_t>(std::max(first, 0)); i < layerList->size(); ++i) layers.push_back((*layerList)[i]);
    Decoder d{pdu, request, layers, {}, 0};
    std::vector<JqvPtr<TekrunParameter>> params;
    bool placed = true;
    const size_t used = d.decodeList(response, 0, pdu.size(), params, placed);
    for (auto& p : params) out->addParameter(p.get());
    if (d.firstError)
        result->setError(d.firstError.get());
    else if (placed && used < pdu.size())
        result->setError(new TekrunError(eJQV_SEV_WARNING, kTekrunErrorMismatch,
                                         format("%zu bytes at the end of the PDU belong to no parameter", pdu.size() - used)));
    if (primitive) primitive->addResponse(out);
}

}  // namespace orvadb
