/*
 * Copies elements into the list of a layer, its dictionary or its unit spec that fits their class,
 * and settles what the copies are called. The naming question has to be asked before copying,
 * because the new copy changes what the layer inherits. copyServiceAndRequest joins these steps
 * for a service and its request and then links the two copies.
 */
#include "expertview/LayerCopies.h"

#include "appconfig/profilenames.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/odx_ids.h"

#include <algorithm>
#include <string>

namespace {

// The list is looked up by name in the owner's class metadata, so the strings passed in must match
// the member names there. A null owner or an unknown list gives a null copy.
ODBObjectPtr copyInto(ODBObject* owner, ODBObject* source, std::string_view list) {
    const orvadb::ClassMeta* meta = owner ? owner->getClassMeta() : nullptr;
    const orvadb::MemberMeta* member = meta ? meta->member(list) : nullptr;
    ODBObjectPtr copy = member ? copyObject(source, owner, member) : ODBObjectPtr();
    giveOwnOdxIds(copy.get());
    return copy;
}

}  // namespace

ODBObjectPtr copyIntoLayer(const OmxDiagLayerPtr& layer, ODBObject* source) {
    if (!layer || !source) return {};
    if (source->isA(eOmxClass_DiagComm)) return copyInto(layer.object(), source, "DiagComms");
    if (source->isA(eOmxClass_Request)) return copyInto(layer.object(), source, "Requests");
    if (source->isA(eOmxClass_PosResponse)) return copyInto(layer.object(), source, "PosResponses");
    // Reached only for kinds not kept directly in the layer, so copying a service, request or
    // response does not create a dictionary.
    OmxDiagDataDictionarySpecPtr dictionary = layer->getOrCreateDiagDataDictionarySpec();
    if (!dictionary) return {};
    if (source->isA(eOmxClass_DataObjectProp)) return copyInto(dictionary.object(), source, "DataObjectProps");
    if (source->isA(eOmxClass_Unit)) {
        OmxUnitSpecPtr units = dictionary->getOrCreateUnitSpec();
        return units ? copyInto(units.object(), source, "Units") : ODBObjectPtr();
    }
    return {};
}

// A null source or layer counts as not inherited, so the copy would be renamed.
bool copyKeepsNames(ODBObject* source, const OmxDiagLayerPtr& layer) {
    return source && layer && orvadb::getLayerState(source, layer.object()) == orvadb::kLayerStateInherited;
}

void nameAsCopy(ODBObject* copy) {
    OmxNamedObjectPtr named(copy);
    if (!named) return;
    const MString prefix = kelmot::names::CopyOfPrefix;
    // A short name holds no blank: "Copy_of_", and free beside the source and earlier copies.
    MString shortPrefix = prefix;
    std::replace(shortPrefix.begin(), shortPrefix.end(), u' ', u'_');
    named->setShortName(orvadb::freeShortName(copy->getParent(), copy->getOwnerMember(), shortPrefix + named->getShortName(), copy));
    OmxLongNamePtr longName = named->getOrCreateLongName();
    // A source with the long name Read gives Copy of Read; an empty one leaves just the prefix.
    if (longName) longName->setContent(prefix + longName->getContent());
}

OmxDiagServicePtr copyServiceAndRequest(const OmxDiagLayerPtr& layer, const OmxDiagServicePtr& service,
                                        bool renameRequest) {
    if (!layer || !service) return {};
    // Asked once, for the service, and before the copy exists; the answer also decides how the
    // request is named.
    const bool keepNames = copyKeepsNames(service.object(), layer);
    OmxDiagServicePtr copy = copyIntoLayer(layer, service.object());
    if (!copy) return {};
    if (!keepNames) nameAsCopy(copy.object());
    // Taken from the source service. Without a request, or if its copy fails, the service copy is
    // still returned.
    ODBObjectPtr request = service->getRequestRefTarget();
    ODBObjectPtr requestCopy = request ? copyIntoLayer(layer, request.get()) : ODBObjectPtr();
    if (requestCopy && !keepNames && renameRequest) nameAsCopy(requestCopy.get());
    // A request that keeps its name beside its source in one layer is numbered: two alike
    // would be one name for two requests.
    else if (requestCopy)
        requestCopy->setShortName(orvadb::freeShortName(layer.object(), requestCopy->getOwnerMember(), requestCopy->getShortName(), requestCopy.get()));
    // Links the copies to each other, so that editing the new request leaves the source's request
    // alone.
    if (requestCopy) copy->setRequestRefTarget(requestCopy.get());
    return copy;
}
