/*
 * Treats four alternative parameter references as one. The holder, target and setter each ask
 * inUse afresh which reference counts, so they follow the element's present state; with none in
 * use, reading gives null and setting does nothing.
 */
#include "editors/reference/RefFamilies.h"

namespace {

bool named(const ODBReferencePtr& h) {
    return h && (h->getKind() == ODBReference::SnRef || h->getKind() == ODBReference::SnPathRef);
}

}  // namespace

int SuppressableParamRefTraits::inUse(OmxPosResponseSuppressable& e) {
    if (named(e.getCodedConstRef())) return 1;
    // The table key is tested ahead of the value: with both given by name the result is 8, not 2.
    // The numbers are labels and do not show the order.
    if (named(e.getTableKeyRef())) return 8;
    if (named(e.getValueRef())) return 2;
    if (named(e.getPhysConstRef())) return 4;
    return 0;
}

ODBReferencePtr SuppressableParamRefTraits::holder(OmxPosResponseSuppressable& e) {
    switch (inUse(e)) {
    case 1: return e.getCodedConstRef();
    case 2: return e.getValueRef();
    case 4: return e.getPhysConstRef();
    case 8: return e.getTableKeyRef();
    default: return {};
    }
}

ODBObjectPtr SuppressableParamRefTraits::target(OmxPosResponseSuppressable& e) {
    switch (inUse(e)) {
    case 1: return e.getCodedConstRefTarget();
    case 2: return e.getValueRefTarget();
    case 4: return e.getPhysConstRefTarget();
    case 8: return e.getTableKeyRefTarget();
    default: return {};
    }
}

void SuppressableParamRefTraits::setTarget(OmxPosResponseSuppressable& e, ODBObject* o) {
    switch (inUse(e)) {
    case 1: e.setCodedConstRefTarget(o); break;
    case 2: e.setValueRefTarget(o); break;
    case 4: e.setPhysConstRefTarget(o); break;
    case 8: e.setTableKeyRefTarget(o); break;
    default: break;
    }
}
