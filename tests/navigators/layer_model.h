// A small layer hierarchy: a base variant and an ECU variant inheriting from it, with an
// overriding service, a NOT-INHERITED one and a request with a service id.
#pragma once

#include "nav_fixture.h"

namespace navtest {

// With ODX inheritance EV ends up with S_OWN from BV, its own S_OVR in place of BV's, and S_EV;
// S_ELIM is excluded.
struct LayerModel {
    OmxDiagLayerContainerPtr container;
    OmxBaseVariantPtr base;
    OmxEcuVariantPtr variant;
    OmxRequestPtr request;
    OmxParamPtr serviceId;
    OmxDiagServicePtr own, overridden, overriding, eliminated, variantOwn;
    OmxDataObjectPropPtr dop;

    // The layer must be an OmxDiagLayer, as the casts are unchecked. A null request leaves the
    // service without a request reference.
    static OmxDiagServicePtr service(ODBObject* layer, const char16_t* name, ODBObject* request) {
        OmxDiagServicePtr s(static_cast<OmxDiagService*>(static_cast<OmxDiagLayer*>(layer)->appendDiagComms(14).get()));
        s->setShortName(name);
        if (request) s->setRequestRefTarget(request);
        return s;
    }

    // The base layer is built first because the variant's parent reference needs it as its target.
    // One commit at the end covers the whole model, and is skipped when root has no database.
    explicit LayerModel(OmxKelmotDbPtr root) {
        container = root->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        base = container->appendBaseVariants();
        base->setShortName(u"BV");
        base->setOdxId(u"BV.id");
        request = base->appendRequests();
        request->setShortName(u"R1");
        request->setOdxId(u"R1.id");
        serviceId = request->appendParams(72);
        serviceId->setShortName(u"SID");
        serviceId->setSemantic(u"SERVICE-ID");
        serviceId->setCodedValue(u"34");
        dop = base->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps();
        dop->setShortName(u"D1");
        own = service(base.get(), u"S_OWN", request.get());
        overridden = service(base.get(), u"S_OVR", request.get());
        eliminated = service(base.get(), u"S_ELIM", nullptr);
        variant = container->appendEcuVariants();
        variant->setShortName(u"EV");
        OmxParentRefPtr parent = variant->appendParentRefs();
        parent->setTargetTarget(base.get());
        // The exclusion works by short name, so it must match the name given to the eliminated
        // service above.
        parent->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(u"S_ELIM");
        // Shares only its short name with the base's service, which is what makes it override; it
        // has no request, so the two can be told apart.
        overriding = service(variant.get(), u"S_OVR", nullptr);
        variantOwn = service(variant.get(), u"S_EV", nullptr);
        if (ODB* db = root->getDatabase()) db->commit(true);
    }
};

// A comparam subset "CPS" holding one comparam per name, each with the ID "CPS.<name>".
inline std::vector<OmxComparamPtr> comparamSubset(OmxKelmotDbPtr root, const std::vector<std::string>& names) {
    // Results follow the order of names: "A" yields short name A and ID CPS.A. Repeated names
    // would produce repeated IDs. Nothing is committed here, so that is left to the caller.
    OmxComparamSubsetPtr subset = root->appendComparamSubsets();
    subset->setShortName(u"CPS");
    std::vector<OmxComparamPtr> out;
    for (const std::string& n : names) {
        out.push_back(subset->appendComparams());
        out.back()->setShortName(orvadb::fromUtf8(n));
        out.back()->setOdxId(orvadb::fromUtf8("CPS." + n));
    }
    return out;
}

}  // namespace navtest
