/*
 * Finds the data object a parameter refers to by short name, and the number that identifies a
 * message. The name search goes through the given layers in order and falls back to the target of
 * the direct reference. The identifier takes two steps: one function picks the parameter, the next
 * reads its coded value as a decimal number that must fit in 32 bits.
 */
#include "platform/orvadb/param_lookup.h"

#include <cstdlib>

#include "platform/orvadb/omx.h"

namespace orvadb {

ODBObjectPtr findParamDop(OmxParam& p, const std::vector<ODBObjectPtr>& layers) {
    ODBObjectPtr target = p.getDopRefTarget();
    const ODBReferencePtr ref = p.getDopRef();
    const MString name = ref->getKind() == ODBReference::SnRef ? ref->getSnRef() : MString();
    // A short name is looked up in the layers given, which the holder's own scope need not be.
    if (name.empty()) return target;
    for (const ODBObjectPtr& l : layers) {
        OmxDiagLayerPtr layer(l.get());
        if (!layer || !layer->hasDiagDataDictionarySpec()) continue;
        OmxDiagDataDictionarySpecPtr dd = layer->getDiagDataDictionarySpec();
        const ODBObjectPtr found[] = {dd->findDataObjectProps(name), dd->findDtcDops(name), dd->findStructures(name),
                                      dd->findStaticFields(name), dd->findDynamicLengthFields(name),
                                      dd->findDynamicEndmarkerFields(name), dd->findEndOfPduFields(name),
                                      dd->findMuxs(name), dd->findEnvDataDescs(name), dd->findEnvDatas(name)};
        // The first hit in the array's order wins, and a hit in an earlier layer hides the same
        // name in later ones.
        for (const ODBObjectPtr& f : found)
            if (f) return f;
    }
    return target;
}

OmxParamPtr getMessageIdentifierParam(ODBObject* message) {
    OmxResponsePtr response(message);
    OmxRequestPtr request(message);
    if (!response && !request) return {};
    const uint32_t count = response ? response->getParamsCount() : request->getParamsCount();
    OmxParamPtr first;
    for (uint32_t i = 0; i < count; ++i) {
        OmxParamPtr p = response ? response->getParams(i) : request->getParams(i);
        if (!p || p->getClassId() != eOmxClass_ParamCodedConst) continue;
        // Many files name the identifier only by where it stands, not by its semantic.
        if (p->getSemantic() == u"SERVICE-ID") return p;
        const bool startsMessage = p->hasBytePosition() ? p->getBytePosition() == 0 : i == 0;
        // The loop runs on after a candidate is found, since a later parameter may still carry the
        // semantic. A parameter at byte position 2 does not qualify, even as the first in the
        // list.
        if (!first && startsMessage) first = p;
    }
    return first;
}

bool getMessageIdentifier(ODBObject* message, uint32_t& id) {
    OmxParamPtr p = getMessageIdentifierParam(message);
    if (!p) return false;
    const std::string text = toUtf8(p->getCodedValue());
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Without a digit, end stays at the start of the text. The largest value accepted is
    // 4294967295.
    if (end == text.c_str() || v < 0 || v > 0xFFFFFFFFLL) return false;
    id = static_cast<uint32_t>(v);
    return true;
}

}  // namespace orvadb
