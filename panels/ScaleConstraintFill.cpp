/*
 * Walks a constraint's value range from its start to its end and appends a scale constraint for
 * each stretch that nothing covers. fillScaleConstraints checks that the fill can run, reads all
 * ranges into a Snapshot, fixes a start and an end, and then alternates between findNext, which
 * gives the next covered range, and appendGap, which writes the gap in front of it. The snapshot
 * is not read again during the fill, so appendGap has to enter each new constraint there as well
 * as in the database. The separate query functions build a snapshot of their own on each call.
 */
#include "panels/ScaleConstraintFill.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/orvadb/orvadb.h"

namespace constraintfill {

namespace {
// Also the initial best of the searches below, which look for a smaller value.
constexpr long double kBeyond = 18446744073709551616.0L;   // 2^64: above every start
constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

bool isSigned(int type) { return type == 1 || type == 10 || type == 12; }
bool isUnsigned(int type) { return type == 2 || type == 9 || type == 11; }
uint32_t effectiveBits(uint32_t n) { return n >= 1 && n <= 64 ? n : 32; }

// Null when the constraint has no parent or the parent is not a DOP; the callers handle both
// alike.
OmxDataObjectProp* dopOf(OmxInternalConstr* constraint) {
    ODBObject* owner = constraint ? reinterpret_cast<ODBObject*>(constraint)->getParent() : nullptr;
    return owner ? reinterpret_cast<OmxDataObjectProp*>(owner->cast(OmxDataObjectPropPtr::classId)) : nullptr;
}

// The compu method's scales count as covered for these categories.
bool scalesCover(int category) {
    return category == 2 || category == 3 || category == 4 || category == 6 || category == 7 || category == 8;
}

// Empty without a DOP, without a compu method or for a category whose scales do not cover, so
// callers must test the result.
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

// One end of a gap: the value is for comparing, the text is what gets written. A limit's own text
// is carried along, so a gap that borrows the limit keeps its spelling instead of a reformatted
// number.
struct Point {
    long double value;
    CString text;
    int type;
};

// The start behind the covered interval's upper end.
void advanceBehind(long double value, const CString& text, int t, int type, Point& start) {
    start.value = value;
    start.text = text;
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

long double dataTypeMinimum(int type, uint32_t bitLength, int encoding) {
    if (isSigned(type)) {
        // With 8 bits half is 128, which gives -128, or -127 for the two symmetric encodings.
        const long double half = std::ldexp(1.0L, static_cast<int>(effectiveBits(bitLength)) - 1);
        const bool symmetric = encoding == eOmxEncoding_OnesComplement || encoding == eOmxEncoding_SignMagnitude;
        return symmetric ? -(half - 1) : -half;
    }
    if (type == 3) return -3.4e38L;
    if (type == 4) return -1.7e308L;
    return 0;
}

// With 8 bits a signed type ends at 127 and an unsigned one at 255. A bit length of 0 is read as
// 32.
long double dataTypeMaximum(int type, uint32_t bitLength) {
    const int n = static_cast<int>(effectiveBits(bitLength));
    if (isSigned(type)) return std::ldexp(1.0L, n - 1) - 1;
    if (isUnsigned(type)) return std::ldexp(1.0L, n) - 1;
    if (type == 3) return 3.4e38L;
    if (type == 4) return 1.7e308L;
    return 0;
}

// Integers are cut towards zero and clamped before the cast, because converting a floating value
// outside the target's range is undefined: -3.7 becomes "-3" for a signed type and "0" for an
// unsigned one. Types that are neither integer nor float give an empty text.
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

// strtold reads the leading number and ignores what follows; text without one gives 0, the same as
// a missing value. Callers that must tell these apart ask limitHasValue first.
long double limitValue(const OmxLimit* limit) {
    if (!limitHasValue(limit)) return 0;
    const std::string text = orvadb::toUtf8(limit->getContent());
    return std::strtold(text.c_str(), nullptr);
}

void rangeDataType(OmxInternalConstr* constraint, int& type, uint32_t& bitLength, int& encoding) {
    // The defaults stand when no coded type is found: 9 is unsigned and 0 bits count as 32, so the
    // range is 0 to 4294967295.
    type = 9;
    bitLength = 0;
    encoding = 0;
    OmxDataObjectProp* dop = dopOf(constraint);
    OmxDiagCodedTypePtr coded = dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr();
    if (!coded) return;
    type = coded->getBaseDataType();
    bitLength = coded->getBitLength();
    encoding = coded->getBaseTypeEncoding();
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
    // Without a DOP the fill still runs, on the defaults of rangeDataType.
    if (!dop) return true;
    if (OmxDiagCodedTypePtr coded = dop->getDiagCodedType()) {
        const int t = coded->getBaseDataType();
        // Other data types have no numeric range to divide.
        if (!isIntegerDataType(t) && t != 3 && t != 4) return false;
    }
    OmxCompuMethodPtr method = dop->getCompuMethod();
    const int category = method ? static_cast<int>(method->getCategory()) : 0;
    // For these categories the scales do not count as covered, so a valid scale constraint has to
    // be there to measure gaps against.
    if (category == 1 || category == 5) return hasValidScaleConstraint(constraint);
    if (scalesCover(category)) {
        OmxCompuInternalToPhysPtr scales = method->getCompuInternalToPhys();
        return (scales && scales->getCompuScalesCount() > 0) || hasValidScaleConstraint(constraint);
    }
    return true;
}

namespace {
// The ranges of the constraint and of its DOP's scales, read once: the scan reads each limit a
// single time instead of on every pass.
struct Bound {
    long double value = 0;
    int type = kClosed;
    CString text;
    // A null handle in a lower bound marks a range without a lower limit, which findNext skips.
    OmxLimitPtr limit;
};
// A template because lower and upper limits come in different handle types; both end up as a plain
// limit handle.
template <class P>
Bound boundOf(const P& handle) {
    OmxLimitPtr limit(handle.object());
    return {limitValue(limit.get()), intervalOf(limit.get()), limitText(limit.get()), limit};
}

struct Range {
    Bound lower, upper;
    long double lowest, highest;   // the values for the overlap test: infinite ends are open
    const OmxScaleConstr* constraint = nullptr;
};

struct Snapshot {
    std::vector<Range> constraints;   // every scale constraint, in list order
    std::vector<Range> scales;        // the scales that cover, with a lower value
    explicit Snapshot(OmxInternalConstr* c) {
        for (uint32_t i = 0; c && i < c->getScaleConstrsCount(); ++i) {
            OmxScaleConstrPtr sc = c->getScaleConstrs(i);
            OmxLowerLimitPtr lo = sc->getLowerLimit();
            OmxUpperLimitPtr hi = sc->getUpperLimit();
            // Without an upper limit the upper bound copies the lower one, so the scan sees a
            // single point, while the overlap test sees a range open to plus infinity.
            Range r{boundOf(lo), hi ? boundOf(hi) : boundOf(lo), boundValue(lo.get(), true), boundValue(hi.get(), false),
                    sc.get()};
            // Takes the range out of findNext and out of the search for the start; redundant still
            // counts it, from minus infinity.
            if (!lo) r.lower.limit = OmxLimitPtr();
            constraints.push_back(std::move(r));
        }
        if (OmxCompuInternalToPhysPtr s = coveringScales(c))
            for (uint32_t i = 0; i < s->getCompuScalesCount(); ++i) {
                OmxCompuScalePtr scale = s->getCompuScales(i);
                OmxLowerLimitPtr lo = scale->getLowerLimit();
                if (!limitHasValue(lo.get())) continue;
                OmxUpperLimitPtr hi = scale->getUpperLimit();
                // The two zeros are never read, because redundant looks only at the constraints.
                scales.push_back({boundOf(lo), hi ? boundOf(hi) : boundOf(lo), 0, 0, nullptr});
            }
    }
    // Can move the vector's elements, so a pointer obtained from findNext must not be used after
    // this call.
    void add(const Bound& lower, const Bound& upper) {
        constraints.push_back({lower, upper, lower.type == kInfinite ? -std::numeric_limits<long double>::infinity() : lower.value,
                               upper.type == kInfinite ? std::numeric_limits<long double>::infinity() : upper.value, nullptr});
    }

    // Returns the range with the smallest lower value at or above x, or null. With ranges starting
    // at 10 and 20, x = 10 finds the first, and strict finds the second. Of constraints with equal
    // starts the first in the list wins. The pointer leads into the snapshot or to m_merged, so it
    // holds only until the next findNext or add.
    const Range* findNext(long double x, bool strict) const {
        long double best = kBeyond;
        const Range* found = nullptr;
        auto atOrAbove = [&](long double v) { return strict ? x < v : x <= v; };
        for (const Range& r : constraints) {
            if (!r.lower.limit) continue;
            const long double v = r.lower.type == kInfinite ? x - 1 : r.lower.value;
            if (!atOrAbove(v) || v >= best) continue;
            best = v;
            found = &r;
        }
        for (const Range& r : scales) {
            const long double v = r.lower.value;
            if (!atOrAbove(v)) continue;
            if (v < best) {
                best = v;
                found = &r;
            } else if (found && v == best && r.lower.type == kClosed && found->lower.type == kOpen) {
                // a closed scale at the same value wins the start, the wider end stays
                m_merged = *found;
                // An open range from 5 to 10 and a closed scale from 5 to 8 become a closed range
                // from 5 to 10. This is done on a copy, so the entries in the snapshot keep their
                // own ends.
                m_merged.lower = r.lower;
                if (boundValue(r.upper.limit.get(), false) > boundValue(found->upper.limit.get(), false)) m_merged.upper = r.upper;
                found = &m_merged;
            }
        }
        return found;
    }

    // Tests against one constraint at a time: a range covered only by two neighbours together is
    // not redundant, and the scales are not consulted. When one end coincides, its interval type
    // decides: a closed 0 to 10 contains a closed 0 to 5, an open one does not.
    bool redundant(long double lv, int lt, long double uv, int ut, const OmxScaleConstr* exclude) const {
        if (lt == kInfinite || ut == kInfinite) return false;
        for (const Range& r : constraints) {
            // A constraint already in the list would otherwise be found inside itself.
            if (exclude && r.constraint == exclude) continue;
            const long double cl = r.lowest, cu = r.highest;
            const int clt = r.lower.type, cut = r.upper.type;
            if ((cl < lv && uv < cu) || (lv == cl && uv == cu) ||
                (lv == cl && uv < cu && (clt == kClosed || lt == kOpen)) ||
                (cl < lv && uv == cu && (cut == kClosed || ut == kOpen)))
                return true;
        }
        return false;
    }

    // Mutable because findNext is const but needs a place for the merged range it returns; the
    // next merge overwrites it.
    mutable Range m_merged;
};
}  // namespace

bool findNextCoveredInterval(OmxInternalConstr* constraint, long double x, bool strict, OmxLimitPtr& lower,
                             OmxLimitPtr& upper) {
    // Cleared first, so both are empty whenever the result is false.
    lower = OmxLimitPtr();
    upper = OmxLimitPtr();
    if (!constraint) return false;
    const Snapshot snapshot(constraint);
    const Range* r = snapshot.findNext(x, strict);
    if (!r) return false;
    lower = r->lower.limit;
    upper = r->upper.limit;
    return true;
}

bool isRedundantScaleConstraint(OmxInternalConstr* constraint, OmxScaleConstr* added) {
    if (!constraint || !added) return false;
    OmxLowerLimitPtr addedLo = added->getLowerLimit();
    OmxUpperLimitPtr addedHi = added->getUpperLimit();
    // The new constraint is already in the list, so it is passed as the one to leave out.
    return isRedundantRange(constraint, limitValue(addedLo.get()), intervalOf(addedLo.get()), limitValue(addedHi.get()),
                            intervalOf(addedHi.get()), added);
}

bool isRedundantRange(OmxInternalConstr* constraint, long double lv, int lt, long double uv, int ut,
                      OmxScaleConstr* exclude) {
    return constraint && Snapshot(constraint).redundant(lv, lt, uv, ut, exclude);
}

namespace {
// Why the database refused a change of the constraint.
std::string refusalText(OmxInternalConstr* constraint) {
    // Without a database or a stated reason the fixed sentence is used, so the exception always
    // carries a text.
    ODB* db = reinterpret_cast<ODBObject*>(constraint)->getDatabase();
    const MString reason = db ? db->getLastError() : MString();
    return reason.empty() ? std::string("The scale constraint could not be added.") : orvadb::toUtf8(reason);
}

// Appends a scale constraint of validity "not defined" from lower to upper, unless it lies inside
// another one. True when it was added.
bool appendGap(OmxInternalConstr* constraint, Snapshot& snapshot, const Point& lower, const Point& upper) {
    // Tested before the append, so a redundant gap never reaches the database.
    if (snapshot.redundant(lower.value, lower.type, upper.value, upper.type, nullptr)) return false;
    OmxScaleConstrPtr added = constraint->appendScaleConstrs();
    // A refused append ends the fill: the caller takes back what it added before.
    if (!added) throw std::runtime_error(refusalText(constraint));
    added->setValidity(kNotDefined);
    OmxLowerLimitPtr lo = added->getOrCreateLowerLimit();
    // An infinite end is written as its interval type alone, without content.
    if (lower.type != kInfinite) lo->setContent(static_cast<const char16_t*>(lower.text));
    lo->setIntervalType(lower.type);
    OmxUpperLimitPtr hi = added->getOrCreateUpperLimit();
    if (upper.type != kInfinite) hi->setContent(static_cast<const char16_t*>(upper.text));
    hi->setIntervalType(upper.type);
    // Later searches and redundancy tests of the same fill must see the new constraint.
    snapshot.add(Bound{lower.value, lower.type, lower.text, OmxLimitPtr(lo.object())},
                 Bound{upper.value, upper.type, upper.text, OmxLimitPtr(hi.object())});
    return true;
}
}  // namespace

// For an unsigned 8-bit type and one closed constraint from 10 to 20, the scan starts at 0, adds 0
// to 9, moves on to 21, finds nothing more and adds 21 to 255; the result is 2.
int fillScaleConstraints(OmxInternalConstr* constraint) {
    if (!canFillScaleConstraints(constraint)) return 0;
    int type = 0;
    uint32_t bits = 0;
    int encoding = 0;
    rangeDataType(constraint, type, bits, encoding);
    const bool integer = isIntegerDataType(type);
    Snapshot snapshot(constraint);
    int added = 0;

    // 1. The start.
    Point s;
    OmxLowerLimitPtr lo = constraint->getLowerLimit();
    if (limitHasValue(lo.get())) {
        s = {limitValue(lo.get()), limitText(lo.get()), intervalOf(lo.get())};
    } else {
        s.value = dataTypeMinimum(type, bits, encoding);
        s.text = formatLimitValue(s.value, type);
        // An infinite limit without a value keeps its type but gets the data type's minimum as
        // value, so the comparisons below have a number to work with.
        s.type = lo ? intervalOf(lo.get()) : kClosed;
    }
    if (s.type == kInfinite) {
        // behind the ranges open towards minus infinity
        const Range* lowest = nullptr;
        long double best = kBeyond;
        for (const Range& r : snapshot.constraints) {
            // Equal limit handles are the sign of a missing upper limit, since the snapshot then
            // copies the lower bound.
            if (!r.lower.limit || r.lower.type != kInfinite || !r.upper.limit || r.upper.limit == r.lower.limit ||
                r.upper.type == kInfinite)
                continue;
            if (r.upper.value < best) {
                best = r.upper.value;
                lowest = &r;
            }
        }
        // A closed end at 5 puts an integer start at 6. If no such range exists, the start stays
        // infinite and the first gap is written without a lower value.
        if (lowest) advanceBehind(lowest->upper.value, lowest->upper.text, lowest->upper.type, type, s);
    }

    // 2. The end.
    Point e;
    OmxUpperLimitPtr hi = constraint->getUpperLimit();
    if (limitHasValue(hi.get())) {
        e = {limitValue(hi.get()), limitText(hi.get()), intervalOf(hi.get())};
    } else {
        // No encoding is needed here, as it changes only the signed minimum.
        e.value = dataTypeMaximum(type, bits);
        e.text = formatLimitValue(e.value, type);
        e.type = hi ? intervalOf(hi.get()) : kClosed;
    }

    // 3. The scan: every pass moves the start forward, and the passes are bounded.
    const size_t maxPasses = snapshot.constraints.size() + snapshot.scales.size() + 2;
    // Set when the next search must pass over the value just handled; otherwise findNext would
    // return the same range again.
    bool strict = false;
    for (size_t pass = 0; s.value < e.value && pass < maxPasses; ++pass) {
        const Range* found = snapshot.findNext(s.value, strict);
        if (!found) {
            if (e.value > s.value && appendGap(constraint, snapshot, s, e)) ++added;
            s.value = e.value;
            s.text = e.text;
            break;
        }
        // the gap's end and the interval's ends, copied before the gap changes the snapshot
        const Bound lower = found->lower, upper = found->upper;
        strict = false;
        const long double v = lower.type == kInfinite ? s.value - 1 : lower.value;
        if (v >= s.value) {
            // The gap ends with the opposite type of the interval's start: before an open 10 it
            // ends at 10 closed, before a closed 10 at 10 open for floats and at 9 closed for
            // integers.
            Point gapEnd{v, lower.text, kClosed};
            bool keep = true;
            if (lower.type == kOpen) {
                gapEnd.type = kClosed;
            } else if (lower.type == kClosed) {
                gapEnd.type = kOpen;
                if (integer) {
                    gapEnd = {v - 1, formatLimitValue(v - 1, type), kClosed};
                    // False when the interval begins right at the start: with both at 10 the gap
                    // would run from 10 to 9.
                    keep = s.value <= v - 1;
                }
            }
            if (keep && appendGap(constraint, snapshot, s, gapEnd)) ++added;
        }
        // Nothing can be uncovered behind a range without an upper end.
        if (upper.type == kInfinite) {
            s.value = kBeyond;
            break;
        }
        const long double previous = s.value;
        if (upper.value < v || (!integer && upper.value <= v && lower.type != kInfinite)) {
            // an interval that ends below its start, or a single float point: the search goes on
            // strictly above its lower value
            if (integer) {
                // An integer interval from 20 down to 10 is passed by going on at 21. A single
                // integer point does not come here; it takes the branch below.
                s = {v + 1, formatLimitValue(v + 1, type), kClosed};
            } else {
                s = {v, lower.text, kOpen};
                strict = true;
            }
        } else {
            // If a closed interval ends at 254 and the whole range at 255, an integer start
            // becomes 255. That stops the loop and leaves the one value 255 to step 4.
            advanceBehind(upper.value, upper.text, upper.type, type, s);
        }
        // An integer interval from 5 to an open 5 gives the start 5 again; the strict search then
        // looks above it instead of repeating the pass.
        if (s.value <= previous) {
            s.value = std::max(s.value, previous);
            strict = true;
        }
    }

    // 4. The last piece up to the end.
    if (s.value == e.value && !snapshot.findNext(s.value, false) && appendGap(constraint, snapshot, s, e)) ++added;
    // Gaps that appendGap turned down as redundant are not counted.
    return added;
}

}  // namespace constraintfill
