/*
 * Tests numbers, texts and bit lengths against the model's data types, and moves a DOP's physical
 * type to the one its compu method needs. dataTypeBits is the common base: its 0 marks a type that
 * is no number, and several checks branch on it. Text passes through readNumber before holdsNumber
 * judges the value as a double. For the physical type, dopTypesOf collects the parts,
 * physicalTypeFor picks a type with the help of allIntegral, and fitPhysicalType writes it back
 * only when it differs.
 */
#include "platform/orvadb/value_types.h"

#include "platform/orvadb/internal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string>

namespace orvadb {

bool isStringType(int t) {
    return t == eOmxDataType_AAsciistring || t == eOmxDataType_AUnicode2string || t == eOmxDataType_AUtf8string;
}

bool isIntegerType(int t) { return t == eOmxDataType_AInt32 || t == eOmxDataType_AUint32; }

uint32_t dataTypeBits(int t) {
    switch (t) {
    case eOmxDataType_AInt32:
    case eOmxDataType_AUint32:
    case eOmxDataType_AFloat32: return 32;
    case eOmxDataType_AFloat64: return 64;
    default: return 0;
    }
}

bool bitLengthFits(int t, double length) {
    const uint32_t bits = dataTypeBits(t);
    // The length is a double so that 8.5 can be refused instead of cut to 8; NaN fails the first
    // comparison. For A_INT32, 32 passes and 33 does not.
    return length >= 1 && length <= (bits ? bits : 4294967295.0) && length == std::floor(length);
}

std::string bitLengthRange(int t) {
    const uint32_t bits = dataTypeBits(t);
    return bits ? "1 to " + std::to_string(bits) : std::string("at least 1");
}

namespace {

bool isHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace

std::optional<double> readNumber(std::u16string_view text) {
    std::string s = asciiTrimmed(text);
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    // from_chars takes no leading plus, so one is removed above; a second one makes the text
    // invalid.
    if (s.empty() || s[0] == '+') return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The whole text must be consumed: "0x10" stops after the 0 and gives none. from_chars also
    // reads "inf" and "nan", which the last test turns away, and "1e400" fails as out of range.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool holdsNumber(int t, double v) {
    // Infinity and NaN are refused for the number types only; a type without bits accepts whatever
    // it is given.
    if (!std::isfinite(v)) return !dataTypeBits(t);
    switch (t) {
    case eOmxDataType_AInt32: return v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0;
    case eOmxDataType_AUint32: return v == std::floor(v) && v >= 0 && v <= 4294967295.0;
    // Only the magnitude counts here, so a value that a float would have to round still passes.
    case eOmxDataType_AFloat32: return std::fabs(v) <= std::numeric_limits<float>::max();
    default: return true;
    }
}

bool isValidShortName(std::u16string_view name) {
    if (name.empty() || name.size() > 128) return false;
    // The ranges are spelled out to admit ASCII only; a letter such as "ä" is refused whatever the
    // locale.
    return std::all_of(name.begin(), name.end(), [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

bool readsAsType(std::u16string_view text, int t) {
    if (dataTypeBits(t)) {
        const std::optional<double> v = readNumber(text);
        return v && holdsNumber(t, *v);
    }
    if (t == eOmxDataType_ABytefield) {
        // Two digits make a byte, so "A1F" is refused while "A1F0" passes. Empty text passes as
        // zero bytes.
        if (text.size() % 2) return false;
        for (char16_t c : text)
            if (!isHex(c)) return false;
    }
    return true;
}

uint32_t fixedCodedBits(const OmxDiagCodedType* coded) {
    if (!coded || coded->getClassId() != eOmxClass_StandardLengthType || !coded->hasBitLength()) return 0;
    const uint32_t bits = coded->getBitLength();
    const int type = coded->getBaseDataType();
    // A length outside 1 to the type's own bits gives 0, the same answer as for no fixed length,
    // so callers need no separate error case.
    return isIntegerType(type) && bits >= 1 && bits <= dataTypeBits(type) ? bits : 0;
}

namespace {

// The least and the greatest value of that many bits of an integer type.
std::pair<double, double> bitsBounds(int t, uint32_t bits) {
    // With 8 bits span is 256: A_INT32 gets -128 to 127, other types 0 to 255. A double holds
    // these bounds exactly for the lengths fixedCodedBits returns, which end at 32.
    const double span = std::ldexp(1.0, static_cast<int>(bits));
    if (t == eOmxDataType_AInt32) return {-span / 2, span / 2 - 1};
    return {0, span - 1};
}

}  // namespace

bool holdsInBits(int t, uint32_t bits, double v) {
    // These cases have no bound to compare with and pass. Below, only the range is compared;
    // whether the value is whole is left to holdsNumber.
    if (!bits || !isIntegerType(t) || bits >= 64) return true;
    const auto [low, high] = bitsBounds(t, bits);
    return v >= low && v <= high;
}

std::string bitsRange(int t, uint32_t bits) {
    const auto [low, high] = bitsBounds(t, bits);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f to %.0f", low, high);
    return buf;
}

DopTypes dopTypesOf(ODBObject* o) {
    DopTypes t;
    // A compu method is replaced by its owner, which may be null when it is detached; the typed
    // handles below turn null into an empty handle.
    if (o && o->getClassId() == eOmxClass_CompuMethod) o = o->getParent();
    if (OmxDataObjectPropPtr dop{o}) {
        t.method = dop->getCompuMethod();
        t.physical = dop->getPhysicalType();
        t.coded = dop->getDiagCodedType();
    } else if (OmxDtcDopPtr dtcDop{o}) {
        t.method = dtcDop->getCompuMethod();
        t.physical = dtcDop->getPhysicalType();
        t.coded = dtcDop->getDiagCodedType();
    } else {
        return t;
    }
    // Set only once one of the two casts has succeeded, so an empty dop tells the caller that the
    // object was neither kind of DOP.
    t.dop = ODBObjectPtr(o);
    return t;
}

namespace {

bool integral(double v) { return std::isfinite(v) && v == std::floor(v); }

bool integralLimit(const OmxLimit* limit) {
    if (!limit) return true;
    const std::optional<double> v = readNumber(limit->getContent());
    // A limit whose content is missing or no number says nothing about fractions and counts as
    // integral.
    return !v || integral(*v);
}

// Whether every number of the method's conversion to the physical value is an integer.
bool allIntegral(const OmxCompuMethod* method) {
    OmxCompuInternalToPhysPtr toPhys = method ? method->getCompuInternalToPhys() : OmxCompuInternalToPhysPtr();
    // Without a conversion there is nothing fractional, so a neutral type stays as it is.
    if (!toPhys) return true;
    for (uint32_t i = 0; i < toPhys->getCompuScalesCount(); ++i) {
        OmxCompuScalePtr scale = toPhys->getCompuScales(i);
        if (!scale) continue;
        if (!integralLimit(scale->getLowerLimit().get()) || !integralLimit(scale->getUpperLimit().get())) return false;
        // One fractional number anywhere settles the answer. A linear scale with numerators 0 and
        // 0.5 returns false below, and physicalTypeFor then picks A_FLOAT64.
        if (OmxCompuConstPtr c = scale->getCompuConst(); c && c->hasV() && !integral(c->getV())) return false;
        if (OmxCompuRationalCoeffsPtr coeffs = scale->getCompuRationalCoeffs()) {
            for (uint32_t n = 0; n < coeffs->getNumeratorsCount(); ++n)
                if (OmxVPtr v = coeffs->getNumerators(n); v && v->hasContent() && !integral(v->getContent())) return false;
            for (uint32_t n = 0; n < coeffs->getDenominatorsCount(); ++n)
                if (OmxVPtr v = coeffs->getDenominators(n); v && v->hasContent() && !integral(v->getContent())) return false;
        }
    }
    if (OmxCompuDefaultValuePtr d = toPhys->getCompuDefaultValue(); d && d->hasV() && !integral(d->getV())) return false;
    return true;
}

}  // namespace

bool isNeutralPhysicalType(const OmxPhysicalType* physical) {
    return physical && physical->getBaseDataType() == eOmxPhysicalDataType_AUint32 && !physical->hasDisplayRadix() &&
           !physical->hasPrecision();
}

int physicalTypeFor(const OmxPhysicalType* physical, int category, const OmxCompuMethod* method) {
    const int own = physical ? static_cast<int>(physical->getBaseDataType()) : 0;
    // Any type other than the neutral one is kept as a deliberate choice. This also makes the
    // change one-way: once the type is A_FLOAT64 it is no longer neutral, and later integer
    // coefficients do not turn it back.
    if (!isNeutralPhysicalType(physical)) return own;
    switch (category) {
    case eOmxCompuCategory_Texttable: return eOmxPhysicalDataType_AUnicode2string;
    case eOmxCompuCategory_Linear:
    case eOmxCompuCategory_ScaleLinear:
    case eOmxCompuCategory_RatFunc:
    case eOmxCompuCategory_ScaleRatFunc: return allIntegral(method) ? own : eOmxPhysicalDataType_AFloat64;
    default: return own;
    }
}

bool fitPhysicalType(ODBObject* dopOrMethod) {
    // An undo or redo puts back what the steps hold, the physical type included.
    if (DbImpl* db = dopOrMethod ? dbOf(dopOrMethod) : nullptr; db && db->replaying) return false;
    DopTypes t = dopTypesOf(dopOrMethod);
    // Covers an object that is no DOP as well as a DOP lacking either part, since dopTypesOf
    // leaves those handles empty.
    if (!t.method || !t.physical) return false;
    const int now = t.physical->getBaseDataType();
    const int wanted = physicalTypeFor(t.physical.get(), t.method->getCategory(), t.method.get());
    // Returning before the setter keeps an unchanged type from being written again.
    if (wanted == now) return false;
    t.physical->setBaseDataType(wanted);
    return true;
}

}  // namespace orvadb
