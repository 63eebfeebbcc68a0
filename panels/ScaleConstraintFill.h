// "Fill ScaleConstraints": the value ranges of an INTERNAL-CONSTR that neither one of its scale
// constraints nor a scale of its DOP's compu method covers become scale constraints of validity
// "not defined". Values are long doubles, so that integer ranges of up to 64 bits stay exact.
#pragma once

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/omx.h"

namespace constraintfill {

constexpr int kOpen = 1, kClosed = 2, kInfinite = 3;
constexpr int kValid = 1, kNotDefined = 3;

bool isIntegerDataType(int type);
// The range of a base data type of bitLength bits (a length outside 1..64 counts as 32). A signed
// minimum is -(2^(n-1)) in two's complement (also the reading of an absent encoding) and
// -(2^(n-1) - 1) in one's complement and sign-magnitude.
long double dataTypeMinimum(int type, uint32_t bitLength, int encoding = 0);
long double dataTypeMaximum(int type, uint32_t bitLength);
// The text written into a limit: integers as 64-bit numbers, floats with six decimals.
CString formatLimitValue(long double value, int type);

// A limit's interval type (absent counts as closed), whether it holds a value, and the value.
int intervalOf(const OmxLimit* limit);
bool limitHasValue(const OmxLimit* limit);
long double limitValue(const OmxLimit* limit);

// The data type, bit length and encoding of the coded type of the constraint's DOP; 9, 0 and 0 without one.
void rangeDataType(OmxInternalConstr* constraint, int& type, uint32_t& bitLength, int& encoding);

bool hasValidScaleConstraint(OmxInternalConstr* constraint);
// Whether the fill can run for the constraint (null: no).
bool canFillScaleConstraints(OmxInternalConstr* constraint);

// The covered interval that starts next at (or, strict, above) x: a scale constraint, or a scale
// of the DOP's compu method; false when none. upper is the lower limit for a single point.
bool findNextCoveredInterval(OmxInternalConstr* constraint, long double x, bool strict, OmxLimitPtr& lower,
                             OmxLimitPtr& upper);
// Whether the new scale constraint lies inside another one of the constraint.
bool isRedundantScaleConstraint(OmxInternalConstr* constraint, OmxScaleConstr* added);
// The same test for a range not made yet (exclude: a constraint left out of the comparison).
bool isRedundantRange(OmxInternalConstr* constraint, long double lower, int lowerType, long double upper, int upperType,
                      OmxScaleConstr* exclude);

// Runs the fill; the number of scale constraints it kept. Nothing when it cannot run. Throws
// the database's reason when it refuses a constraint (the ones added before it stay).
int fillScaleConstraints(OmxInternalConstr* constraint);

}  // namespace constraintfill
