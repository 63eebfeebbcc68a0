#include "panels/ScaleConstraintFill.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/orvadb/orvadb.h"

namespace constraintfill {

namespace {
constexpr long double kBeyond = 18446744073709551616.0L;   // 2^64: above every start
constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

bool isSigned(int type) { return type == 1 || type == 10 || type == 12; }
bool isUnsigned(int type) { return type == 2 || type == 9 || type == 11; }
uint32_t effectiveBits(uint32_t n) { return n >= 1 && n <= 64 ? n : 32; }

OmxDataObjectProp* dopOf(OmxInternalConstr* constraint) {
    ODBObject* owner = constraint ? reinterpret_cast<ODBObject*>(constraint)->getParent() : nullptr;
    return owner ? reinterpret_cast<OmxDataObjectProp*>(owner->cast(OmxDataObjectPropPtr::classId)) : nullptr;
}

// The compu method's scales count as covered for these categories.
bool scalesCover(int category) {
    return category == 2 || category == 3 || category == 4 || category == 6 || category == 7 || category == 8;
}

OmxCompuInternalToPhysPtr coveringScales(OmxInternalConstr* constraint) {
    OmxDataObjectProp* dop = dopOf(constraint);
    OmxCompuMethodPtr method = dop ? dop->getCompuMethod() : OmxCompuMethodPtr();
    if (!method || !scalesCover(method->getCategory())) return {};
    return method->getCompuInternalToPhys();
}

// A limit's value for the comparisons: infinite limits stand for the open end of their side.
long double boundValue(const OmxLimit* limit, bool lowerSide) {
    if (!limit || intervalOf(limit) == kInfinite || !limitHasValue(limit)) return lowerSide ? -kInfinity : kInfinity;
    return limitValue(limit);
}

CString limitText(const OmxLimit* limit) { return limit ? CString(limit->getContent().c_str()) : CString(); }

struct Point {
    long double value;
    CString text;
    int type;
};

// Appends a scale constraint of validity "not defined" from lower to upper; it goes again when
// checkRedundant finds it inside another one. True when it stays.
bool appendGap(OmxInternalConstr* constraint, const Point& lower, const Point& upper, bool checkRedundant) {
    if (checkRedundant && isRedundantRange(constraint, lower.value, lower.type, upper.value, upper.type, nullptr))
        return false;
    OmxScaleConstrPtr added = constraint->appendScaleConstrs();
    if (!added) return false;
    added->setValidity(kNotDefined);
    OmxLowerLimitPtr lo = added->getOrCreateLowerLimit();
    if (lower.type != kInfinite) lo->setContent(static_cast<const char16_t*>(lower.text));
    lo->setIntervalType(lower.type);
    OmxUpperLimitPtr hi = added->getOrCreateUpperLimit();
    if (upper.type != kInfinite) hi->setContent(static_cast<const char16_t*>(upper.text));
    hi->setIntervalType(upper.type);
    return true;
}

// The start behind the covered interval's upper limit.
void advanceBehind(const OmxLimit* upper, int type, Point& start) {
    start.value = limitValue(upper);
    start.text = limitText(upper);
    const int t = intervalOf(upper);
    if (t == kOpen) {
        start.type = kClosed;
    } else if (t == kClosed) {
        start.type = kOpen;
        if (isIntegerDataType(type)) {
            start.value += 1;
            start.text = formatLimitValue(start.value, type);
            start.type = kClosed;
        }
    }
}
}  // namespace

bool isIntegerDataType(int type) { return isSigned(type) || isUnsigned(type); }

long double dataTypeMinimum(int type, uint32_t bitLength) {
    if (isSigned(type)) return -std::ldexp(1.0L, static_cast<int>(effectiveBits(bitLength)) - 1);
    if (type == 3) return -3.4e38L;
    if (type == 4) return -1.7e308L;
    return 0;
}

long double dataTypeMaximum(int type, uint32_t bitLength) {
    const int n = static_cast<int>(effectiveBits(bitLength));
    if (isSigned(type)) return std::ldexp(1.0L, n - 1) - 1;
    if (isUnsigned(type)) return std::ldexp(1.0L, n) - 1;
    if (type == 3) return 3.4e38L;
    if (type == 4) return 1.7e308L;
    return 0;
}

CString formatLimitValue(long double value, int type) {
    CString text;
    if (isSigned(type)) {
        const long double v = std::trunc(value);
        const long long i = v <= -9223372036854775808.0L ? std::numeric_limits<long long>::min()
                            : v >= 9223372036854775807.0L ? std::numeric_limits<long long>::max()
                                                          : static_cast<long long>(v);
        text.Format(u"%lld", i);
    } else if (isUnsigned(type)) {
        const long double v = std::trunc(value);
        const unsigned long long u = v <= 0 ? 0ULL
                                     : v >= 18446744073709551615.0L ? std::numeric_limits<unsigned long long>::max()
                                                                    : static_cast<unsigned long long>(v);
        text.Format(u"%llu", u);
    } else if (type == 3 || type == 4) {
        text.Format(u"%lf", static_cast<double>(value));
    }
    return text;
}

int intervalOf(const OmxLimit* limit) {
    const int t = limit ? static_cast<int>(limit->getIntervalType()) : 0;
    return t ? t : kClosed;
}

bool limitHasValue(const OmxLimit* limit) { return limit && limit->hasContent() && !limit->getContent().empty(); }

long double limitValue(const OmxLimit* limit) {
    if (!limitHasValue(limit)) return 0;
    const std::string text = orvadb::toUtf8(limit->getContent());
    return std::strtold(text.c_str(), nullptr);
}

void rangeDataType(OmxInternalConstr* constraint, int& type, uint32_t& bitLength) {
    type = 9;
    bitLength = 0;
    OmxDataObjectProp* dop = dopOf(constraint);
    OmxDiagCodedTypePtr coded = dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr();
    if (!coded) return;
    type = coded->getBaseDataType();
    bitLength = coded->getBitLength();
}

bool hasValidScaleConstraint(OmxInternalConstr* constraint) {
    if (!constraint) return false;
    for (uint32_t i = 0; i < constraint->getScaleConstrsCount(); ++i)
        if (constraint->getScaleConstrs(i)->getValidity() == kValid) return true;
    return false;
}

bool canFillScaleConstraints(OmxInternalConstr* constraint) {
    if (!constraint) return false;
    OmxDataObjectProp* dop = dopOf(constraint);
    if (!dop) return true;
    if (OmxDiagCodedTypePtr coded = dop->getDiagCodedType()) {
        const int t = coded->getBaseDataType();
        if (!isIntegerDataType(t) && t != 3 && t != 4) return false;
    }
    OmxCompuMethodPtr method = dop->getCompuMethod();
    const int category = method ? static_cast<int>(method->getCategory()) : 0;
    if (category == 1 || category == 5) return hasValidScaleConstraint(constraint);
    if (scalesCover(category)) {
        OmxCompuInternalToPhysPtr scales = method->getCompuInternalToPhys();
        return (scales && scales->getCompuScalesCount() > 0) || hasValidScaleConstraint(constraint);
    }
    return true;
}

bool findNextCoveredInterval(OmxInternalConstr* constraint, long double x, bool strict, OmxLimitPtr& lower,
                             OmxLimitPtr& upper) {
    lower = OmxLimitPtr();
    upper = OmxLimitPtr();
    if (!constraint) return false;
    long double best = kBeyond;
    bool found = false;
    auto atOrAbove = [&](long double v) { return strict ? x < v : x <= v; };
    for (uint32_t i = 0; i < constraint->getScaleConstrsCount(); ++i) {
        OmxScaleConstrPtr c = constraint->getScaleConstrs(i);
        OmxLowerLimitPtr lo = c->getLowerLimit();
        if (!lo) continue;
        const long double v = intervalOf(lo.get()) == kInfinite ? x - 1 : limitValue(lo.get());
        if (!atOrAbove(v) || v >= best) continue;
        best = v;
        lower = lo;
        OmxUpperLimitPtr hi = c->getUpperLimit();
        upper = hi ? OmxLimitPtr(hi) : OmxLimitPtr(lo);
        found = true;
    }
    if (OmxCompuInternalToPhysPtr scales = coveringScales(constraint)) {
        for (uint32_t i = 0; i < scales->getCompuScalesCount(); ++i) {
            OmxCompuScalePtr scale = scales->getCompuScales(i);
            OmxLowerLimitPtr lo = scale->getLowerLimit();
            if (!limitHasValue(lo.get())) continue;
            const long double v = limitValue(lo.get());
            if (!atOrAbove(v)) continue;
            OmxUpperLimitPtr hi = scale->getUpperLimit();
            OmxLimitPtr scaleUpper = hi ? OmxLimitPtr(hi) : OmxLimitPtr(lo);
            if (v < best) {
                best = v;
                lower = lo;
                upper = scaleUpper;
                found = true;
            } else if (found && v == best && intervalOf(lo.get()) == kClosed && intervalOf(lower.get()) == kOpen) {
                lower = lo;
                if (boundValue(scaleUpper.get(), false) > boundValue(upper.get(), false)) upper = scaleUpper;
            }
        }
    }
    return found;
}

bool isRedundantScaleConstraint(OmxInternalConstr* constraint, OmxScaleConstr* added) {
    if (!constraint || !added) return false;
    OmxLowerLimitPtr addedLo = added->getLowerLimit();
    OmxUpperLimitPtr addedHi = added->getUpperLimit();
    return isRedundantRange(constraint, limitValue(addedLo.get()), intervalOf(addedLo.get()), limitValue(addedHi.get()),
                            intervalOf(addedHi.get()), added);
}

bool isRedundantRange(OmxInternalConstr* constraint, long double lv, int lt, long double uv, int ut,
                      OmxScaleConstr* exclude) {
    if (!constraint || lt == kInfinite || ut == kInfinite) return false;
    for (uint32_t i = 0; i < constraint->getScaleConstrsCount(); ++i) {
        OmxScaleConstrPtr other = constraint->getScaleConstrs(i);
        if (other.get() == exclude) continue;
        OmxLowerLimitPtr lo = other->getLowerLimit();
        OmxUpperLimitPtr hi = other->getUpperLimit();
        const long double cl = boundValue(lo.get(), true), cu = boundValue(hi.get(), false);
        const int clt = intervalOf(lo.get()), cut = intervalOf(hi.get());
        if ((cl < lv && uv < cu) || (lv == cl && uv == cu) ||
            (lv == cl && uv < cu && (clt == kClosed || lt == kOpen)) ||
            (cl < lv && uv == cu && (cut == kClosed || ut == kOpen)))
            return true;
    }
    return false;
}

int fillScaleConstraints(OmxInternalConstr* constraint) {
    if (!canFillScaleConstraints(constraint)) return 0;
    int type = 0;
    uint32_t bits = 0;
    rangeDataType(constraint, type, bits);
    const bool integer = isIntegerDataType(type);
    int added = 0;

    // 1. The start.
    Point s;
    OmxLowerLimitPtr lo = constraint->getLowerLimit();
    if (limitHasValue(lo.get())) {
        s = {limitValue(lo.get()), limitText(lo.get()), intervalOf(lo.get())};
    } else {
        s.value = dataTypeMinimum(type, bits);
        s.text = formatLimitValue(s.value, type);
        s.type = lo ? intervalOf(lo.get()) : kClosed;
    }
    if (s.type == kInfinite) {
        // behind the ranges open towards minus infinity
        OmxLimitPtr lowest;
        long double best = kBeyond;
        for (uint32_t i = 0; i < constraint->getScaleConstrsCount(); ++i) {
            OmxScaleConstrPtr c = constraint->getScaleConstrs(i);
            OmxLowerLimitPtr cl = c->getLowerLimit();
            OmxUpperLimitPtr cu = c->getUpperLimit();
            if (!cl || intervalOf(cl.get()) != kInfinite || !cu || intervalOf(cu.get()) == kInfinite) continue;
            const long double v = limitValue(cu.get());
            if (v < best) {
                best = v;
                lowest = cu;
            }
        }
        if (lowest) advanceBehind(lowest.get(), type, s);
    }

    // 2. The end.
    Point e;
    OmxUpperLimitPtr hi = constraint->getUpperLimit();
    if (limitHasValue(hi.get())) {
        e = {limitValue(hi.get()), limitText(hi.get()), intervalOf(hi.get())};
    } else {
        e.value = dataTypeMaximum(type, bits);
        e.text = formatLimitValue(e.value, type);
        e.type = hi ? intervalOf(hi.get()) : kClosed;
    }

    // 3. The scan: every pass moves the start forward, and the passes are bounded.
    OmxCompuInternalToPhysPtr scales = coveringScales(constraint);
    const uint32_t maxPasses = constraint->getScaleConstrsCount() + (scales ? scales->getCompuScalesCount() : 0) + 2;
    bool strict = false;
    for (uint32_t pass = 0; s.value < e.value && pass < maxPasses; ++pass) {
        OmxLimitPtr lower, upper;
        if (!findNextCoveredInterval(constraint, s.value, strict, lower, upper)) {
            if (e.value > s.value && appendGap(constraint, s, e, true)) ++added;
            s.value = e.value;
            s.text = e.text;
            break;
        }
        strict = false;
        const long double v = intervalOf(lower.get()) == kInfinite ? s.value - 1 : limitValue(lower.get());
        if (v >= s.value) {
            Point gapEnd{v, limitText(lower.get()), kClosed};
            const int lt = intervalOf(lower.get());
            bool keep = true;
            if (lt == kOpen) {
                gapEnd.type = kClosed;
            } else if (lt == kClosed) {
                gapEnd.type = kOpen;
                if (integer) {
                    gapEnd = {v - 1, formatLimitValue(v - 1, type), kClosed};
                    keep = s.value <= v - 1;
                }
            }
            if (keep && appendGap(constraint, s, gapEnd, true)) ++added;
        }
        if (intervalOf(upper.get()) == kInfinite) {
            s.value = kBeyond;
            break;
        }
        const long double previous = s.value;
        const long double u = limitValue(upper.get());
        if (u < v || (!integer && u <= v && intervalOf(lower.get()) != kInfinite)) {
            // an interval that ends below its start, or a single float point: the search goes on
            // strictly above its lower value
            if (integer) {
                s = {v + 1, formatLimitValue(v + 1, type), kClosed};
            } else {
                s = {v, limitText(lower.get()), kOpen};
                strict = true;
            }
        } else {
            advanceBehind(upper.get(), type, s);
        }
        if (s.value <= previous) {
            s.value = std::max(s.value, previous);
            strict = true;
        }
    }

    // 4. The last piece up to the end.
    if (s.value == e.value) {
        OmxLimitPtr lower, upper;
        if (!findNextCoveredInterval(constraint, s.value, false, lower, upper) && appendGap(constraint, s, e, true))
            ++added;
    }
    return added;
}

}  // namespace constraintfill
