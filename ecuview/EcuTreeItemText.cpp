/*
 * Builds the text shown for an object in the ECU tree, starting from its long name or, failing
 * that, its marked short name. formatEcuTreeItemText chooses by class what to add: a hexadecimal
 * identifier in front for services and messages, or value and unit behind for communication
 * parameters. References are resolved first and show their target's name, and objects without a
 * usable name get a fixed placeholder.
 */
#include "ecuview/EcuTreeItemText.h"

#include "editors/special/ModelHelpers.h"
#include "editors/text/NameFamilies.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/param_lookup.h"

namespace {

constexpr const char16_t* kUnnamed = u"<Unnamed Object>";

// A long name wins if the object has one; the marker after a short name shows that it is a
// substitute.
CString nameOf(ODBObject* object) {
    OmxNamedObjectPtr named(object && object->isA(eOmxClass_NamedObject) ? object : nullptr);
    if (!named) return CString(kUnnamed);
    if (OmxLongNamePtr ln = named->getLongName()) return CString(ln->getContent());
    return CString(named->getShortName()) + kShortNameMarker;
}

// The format must take the id first and the name second. The name is an argument, not part of the
// format, so a percent sign in it stays plain text.
CString withId(const char16_t* format, uint32_t id, const CString& name) {
    CString text;
    text.Format(format, id, name.GetString());
    return text;
}

CString comparamRefText(OmxComparamRef& ref) {
    OmxComparamPtr comparam(ref.getTargetTarget().get());
    if (!comparam) return CString(kUnnamed);
    const CString c = nameOf(comparam.get());
    OmxDataObjectPropPtr dop(comparam->getDataObjectPropRefTarget().get());
    // Without a data object property the value is left out too, and the name stands alone.
    if (!dop) return c;
    const CString s = nameOf(comparam->getParent());
    OmxUnitPtr unit(dop->getUnitRefTarget().get());
    // Null when the value is missing or not a simple one; the text then carries the
    // xxx_Complex_xxx placeholder. With a simple value 50, unit ms and parent P, a parameter T
    // reads "T [50 ms] [P]".
    OmxSimpleValuePtr simple(ref.getValue().get());
    CString text;
    if (unit) {
        const CString display(unit->getDisplayName());
        if (simple)
            text.Format(u"%s [%s %s] [%s]", c.GetString(), CString(simple->getContent()).GetString(), display.GetString(),
                        s.GetString());
        else
            text.Format(u"%s [xxx_Complex_xxx %s] [%s]", c.GetString(), display.GetString(), s.GetString());
    } else if (simple) {
        text.Format(u"%s [%s] [%s]", c.GetString(), CString(simple->getContent()).GetString(), s.GetString());
    } else {
        text.Format(u"%s [xxx_Complex_xxx] [%s]", c.GetString(), s.GetString());
    }
    return text;
}

}  // namespace

// Gives an empty string for null or unnamed objects, where formatEcuTreeItemText gives the
// placeholder, so callers can test for a missing name.
CString ecuViewElementName(ODBObject* element) {
    if (!element || !element->isA(eOmxClass_NamedObject)) return CString();
    return nameOf(element);
}

CString formatEcuTreeItemText(ODBObject* object) {
    if (!object) return CString(kUnnamed);
    uint32_t id = 0;
    switch (object->getClassId()) {
    case eOmxClass_Request: {
        OmxRequestPtr request(object);
        return request && requestServiceId(*request, id) ? withId(u"[%X] %s", id, nameOf(object)) : nameOf(object);
    }
    // The identifier comes from the service's request and is padded to two digits: 7 shows as [07]
    // here but as [7] on the request itself. Without a request or identifier the name stands
    // alone.
    case eOmxClass_DiagService: {
        OmxDiagServicePtr service(object);
        OmxRequestPtr request(service ? service->getRequestRefTarget().get() : nullptr);
        return request && requestServiceId(*request, id) ? withId(u"[%02X] %s", id, nameOf(object))
                                                         : nameOf(object);
    }
    case eOmxClass_GlobalNegResponse:
    case eOmxClass_PosResponse:
    case eOmxClass_NegResponse:
        return orvadb::getMessageIdentifier(object, id) ? withId(u"[%X] %s", id, nameOf(object)) : nameOf(object);
    // The display trouble code replaces the name entirely. The fallback is the short name with its
    // marker; a long name is not consulted.
    case eOmxClass_Dtc: {
        OmxDtcPtr dtc(object);
        if (dtc && dtc->hasDisplayTroubleCode()) return CString(dtc->getDisplayTroubleCode());
        return CString(dtc ? dtc->getShortName() : MString()) + kShortNameMarker;
    }
    case eOmxClass_Comparam: {
        OmxComparamPtr comparam(object);
        OmxDataObjectPropPtr dop(comparam->getDataObjectPropRefTarget().get());
        // The unit is reached through the data object property; if either is missing, the brackets
        // hold just the default value.
        OmxUnitPtr unit(dop ? dop->getUnitRefTarget().get() : nullptr);
        CString text;
        const CString value(comparam->getPhysicalDefaultValue());
        if (unit)
            text.Format(u"%s [%s %s]", nameOf(object).GetString(), value.GetString(),
                        CString(unit->getDisplayName()).GetString());
        else
            text.Format(u"%s [%s]", nameOf(object).GetString(), value.GetString());
        return text;
    }
    case eOmxClass_ComparamRef:
        return comparamRefText(*OmxComparamRefPtr(object));
    default:
        break;
    }
    // The switch compares exact class ids, while isA also accepts derived classes, so parent
    // references of every kind are caught here.
    if (object->isA(eOmxClass_ParentRef)) {
        OmxParentRefPtr ref(object);
        ODBObjectPtr target = ref ? ref->getTargetTarget() : ODBObjectPtr();
        return target ? nameOf(target.get()) : CString(kUnnamed);
    }
    return nameOf(object);
}
