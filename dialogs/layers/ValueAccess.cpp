/*
 * Reaches the values of a comparam reference, a link comparam reference or a complex comparam
 * through one set of functions. They try the possible classes in turn, so an element of another
 * class gives an empty result or no action. topValues finds the top values, and textCount tells
 * how many texts lie under each.
 */
#include "dialogs/layers/ValueAccess.h"

namespace valueaccess {

bool isReference(const ODBObject* element) {
    return element && (element->getClassId() == kComparamRef || element->getClassId() == kLinkComparamRef);
}

ODBObjectPtr referencedComparam(ODBObject* reference) {
    if (auto* r = omxCast<OmxComparamRef>(reference)) return r->getTargetTarget();
    if (auto* r = omxCast<OmxLinkComparamRef>(reference)) return r->getTargetTarget();
    return {};
}

OmxBaseValuePtr referenceValue(ODBObject* reference) {
    if (auto* r = omxCast<OmxComparamRef>(reference)) return r->getValue();
    if (auto* r = omxCast<OmxLinkComparamRef>(reference)) return r->getValue();
    return {};
}

OmxBaseValuePtr createReferenceValue(ODBObject* reference) {
    if (auto* r = omxCast<OmxComparamRef>(reference)) return r->createValue(kComplexValue);
    if (auto* r = omxCast<OmxLinkComparamRef>(reference)) return r->createValue(kComplexValue);
    return {};
}

void removeReferenceValue(ODBObject* reference) {
    if (auto* r = omxCast<OmxComparamRef>(reference)) r->removeValue();
    if (auto* r = omxCast<OmxLinkComparamRef>(reference)) r->removeValue();
}

std::vector<OmxComplexValuePtr> topValues(ODBObject* element) {
    std::vector<OmxComplexValuePtr> out;
    if (isReference(element)) {
        // A simple value does not convert to OmxComplexValuePtr, so such a reference gives an
        // empty list.
        if (OmxComplexValuePtr value{referenceValue(element).object()}) out.push_back(value);
    } else if (auto* complex = omxCast<OmxComplexComparam>(element)) {
        if (OmxComplexPhysicalDefaultValuePtr set = complex->getComplexPhysicalDefaultValue())
            for (uint32_t i = 0; i < set->getComplexValuesCount(); ++i)
                if (OmxComplexValuePtr value = set->getComplexValues(i)) out.push_back(value);
    }
    return out;
}

// Counts depth first, and whatever is not a complex value counts 1. A complex value holding two
// simple ones and a complex one with a single simple value gives 1 + 1 + 1 + (1 + 1) = 5.
int textCount(ODBObject* value) {
    auto* complex = omxCast<OmxComplexValue>(value);
    if (!complex) return 1;
    int count = 1;
    for (uint32_t i = 0; i < complex->getValuesCount(); ++i) count += textCount(complex->getValues(i).object());
    return count;
}

}  // namespace valueaccess
