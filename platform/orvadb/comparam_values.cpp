/*
 * Fills the value of a comparam reference from the defaults of a complex comparam, and lists the
 * entries of such a value. Filling checks all its conditions first, then creates one value object
 * in the reference and deep-copies the default entries into it. Listing hands out counted pointers
 * to the entries themselves, not copies.
 */
#include "platform/orvadb/comparam_values.h"

#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"

namespace orvadb {

namespace {

constexpr DbObjectClass kComplexComparam = 325;
constexpr DbObjectClass kComplexValue = 330;

// Null when the class table lacks the class or the member; flattenDefaultComplexValues then stops
// before it creates anything.
const MemberMeta* entriesMember() {
    const ClassMeta* c = classMeta(kComplexValue);
    return c ? c->member("Values") : nullptr;
}

}  // namespace

OmxComplexValuePtr flattenDefaultComplexValues(ODBObject* reference, ODBObject* complexComparam) {
    if (!reference) return {};
    const MemberMeta* valueMember = reference->getClassMeta()->member("Value");
    const MemberMeta* targetMember = reference->getClassMeta()->member("Target");
    const MemberMeta* entries = entriesMember();
    if (!valueMember || !entries) return {};
    // A comparam passed in wins; the reference's own target is looked up only without one.
    ODBObjectPtr comparam(complexComparam);
    // getTarget gives a counted reference of its own.
    if (!comparam && targetMember) comparam = ODBObjectPtr(getReference(reference, targetMember)->getTarget(), false);
    OmxComplexComparamPtr complex(comparam.get());
    if (!complex) return {};
    OmxComplexPhysicalDefaultValuePtr defaults = complex->getComplexPhysicalDefaultValue();
    if (!defaults || defaults->getComplexValuesCount() == 0) return {};

    OmxComplexValuePtr value(createObject(reference, valueMember, kComplexValue));
    if (!value) return {};
    for (uint32_t i = 0; i < defaults->getComplexValuesCount(); ++i) {
        OmxComplexValuePtr source = defaults->getComplexValues(i);
        if (!source) continue;
        // Two defaults with 2 and 3 entries give one value of 5 entries; the grouping by default
        // is lost.
        for (uint32_t j = 0; j < source->getValuesCount(); ++j)
            if (OmxBaseValuePtr entry = source->getValues(j)) copyObject(entry.object(), value.object(), entries);
    }
    return value;
}

std::vector<OmxBaseValuePtr> collectBaseValues(ODBObject* complexValue) {
    std::vector<OmxBaseValuePtr> values;
    OmxComplexValuePtr value(complexValue);
    if (!value) return values;
    const uint32_t n = value->getValuesCount();
    values.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        if (OmxBaseValuePtr entry = value->getValues(i)) values.push_back(entry);
    return values;
}

}  // namespace orvadb
