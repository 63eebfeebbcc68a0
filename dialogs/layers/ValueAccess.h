// The values of the three elements the comparam value panel shows, read and written alike.
#pragma once

#include <vector>

#include "editors/DbControl.h"
#include "platform/orvadb/omx.h"

namespace valueaccess {

constexpr DbObjectClass kComparamRef = eOmxClass_ComparamRef, kLinkComparamRef = eOmxClass_LinkComparamRef, kComplexComparam = eOmxClass_ComplexComparam, kComparam = eOmxClass_Comparam,
                        kSimpleValue = eOmxClass_SimpleValue, kComplexValue = eOmxClass_ComplexValue;

// A COMPARAM-REF or LINK-COMPARAM-REF.
bool isReference(const ODBObject* element);
ODBObjectPtr referencedComparam(ODBObject* reference);
OmxBaseValuePtr referenceValue(ODBObject* reference);
OmxBaseValuePtr createReferenceValue(ODBObject* reference);
void removeReferenceValue(ODBObject* reference);

// The top COMPLEX-VALUEs of the element in value layout order: a reference's value when it is
// complex, a complex comparam's default values one after the other.
std::vector<OmxComplexValuePtr> topValues(ODBObject* element);
// The number of value texts one value takes (itself and what it holds).
int textCount(ODBObject* value);

}  // namespace valueaccess
