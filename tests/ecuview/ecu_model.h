// A small ECU for the tree, search and wizard tests: what the real files lack (DTC-DOPs with
// DTCs, a DTC_MUX multiplexer, environment data, tables of several semantics and identifiers,
// inherited, overriding and eliminated elements).
#pragma once

#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace ecumodel {

// Both casts are static, so the layer must be a diagnostic layer. Without a request the service
// gets no request reference, as with S_FREE. The caller commits.
inline OmxDiagServicePtr service(ODBObject* layer, const char16_t* name, ODBObject* request = nullptr) {
    OmxDiagServicePtr s(static_cast<OmxDiagService*>(static_cast<OmxDiagLayer*>(layer)->appendDiagComms(14).get()));
    s->setShortName(name);
    if (request) s->setRequestRefTarget(request);
    return s;
}

// The one parameter sits at byte 0 and takes the service id as text, so u"34" is stored as given.
// No service uses the request until it is passed to service().
inline OmxRequestPtr request(ODBObject* layer, const char16_t* name, const char16_t* sid) {
    OmxRequestPtr r = static_cast<OmxDiagLayer*>(layer)->appendRequests();
    r->setShortName(name);
    OmxParamPtr p = r->appendParams(72);
    p->setShortName(u"SID");
    p->setSemantic(u"SERVICE-ID");
    p->setBytePosition(0);
    p->setCodedValue(sid);
    return r;
}

// A null semantic or long name is left out, not written as empty text: T_EMPTY has neither.
inline OmxTablePtr table(OmxDiagDataDictionarySpecPtr dd, const char16_t* name, const char16_t* semantic,
                         const char16_t* longName = nullptr) {
    OmxTablePtr t = dd->appendTables();
    t->setShortName(name);
    if (semantic) t->setSemantic(semantic);
    if (longName) t->getOrCreateLongName()->setContent(longName);
    return t;
}

// BV carries the shared content. LAZY changes what it inherits from BV, ASSIDUOUS inherits it
// unchanged, and STRANGER hangs under BV_OTHER. The members are handles for tests to compare with;
// the job, the structure and the multiplexer have none and are found through the database.
struct Ecu {
    OmxDiagLayerContainerPtr container;
    OmxProtocolPtr protocol;
    OmxBaseVariantPtr base, otherBase;
    OmxEcuVariantPtr lazy, assiduous, stranger;
    OmxFunctClassPtr fcRead, fcWrite;
    OmxRequestPtr readRequest;
    OmxDiagServicePtr read, free, overridden, eliminated, lazyOwn, overriding;
    OmxDtcDopPtr dtcDop, muxDop;
    OmxDtcPtr dtc;
    OmxEnvDataDescPtr desc;
    OmxEnvDataPtr descData, layerData;
    OmxTablePtr t22, t2e, tPlain, tEmpty;

    // Each target is made before the reference to it, and one commit at the end covers all. Keep
    // that order when adding elements.
    explicit Ecu(OmxKelmotDbPtr root) {
        container = root->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        protocol = container->appendProtocols();
        protocol->setShortName(u"PROT");
        base = container->appendBaseVariants();
        base->setShortName(u"BV");
        base->appendParentRefs(eOmxClass_ProtocolParentRef)->setTargetTarget(protocol.get());
        fcRead = base->appendFunctClasss();
        fcRead->setShortName(u"FC_READ");
        fcWrite = base->appendFunctClasss();
        fcWrite->setShortName(u"FC_WRITE");
        fcWrite->getOrCreateLongName()->setContent(u"Writing");
        readRequest = request(base.get(), u"RQ_READ", u"34");
        read = service(base.get(), u"S_READ", readRequest.get());
        // S_READ is in both functional classes, while S_FREE, S_OVR and S_ELIM are in none.
        read->addFunctClassRefs(fcRead.get());
        read->addFunctClassRefs(fcWrite.get());
        free = service(base.get(), u"S_FREE");
        overridden = service(base.get(), u"S_OVR");
        eliminated = service(base.get(), u"S_ELIM");
        // A single-ECU job is never listed.
        static_cast<OmxDiagLayer*>(base.get())->appendDiagComms(15)->setShortName(u"JOB");
        OmxDiagDataDictionarySpecPtr dd = base->getOrCreateDiagDataDictionarySpec();
        dtcDop = dd->appendDtcDops();
        dtcDop->setShortName(u"DTCS");
        dtc = dtcDop->getOrCreateDtcs()->appendDtcs();
        dtc->setShortName(u"DTC_1");
        dtc->setDisplayTroubleCode(u"P0001");
        muxDop = dd->appendDtcDops();
        muxDop->setShortName(u"MUX_DTCS");
        OmxStructurePtr structure = dd->appendStructures();
        structure->setShortName(u"MUX_STRUCT");
        OmxParamPtr value = structure->appendParams(73);
        value->setShortName(u"MUX_VALUE");
        value->setDopRefTarget(muxDop.get());
        OmxMuxPtr mux = dd->appendMuxs();
        mux->setShortName(u"DTC_MUX");
        // Completes the chain from DTC_MUX over its case, MUX_STRUCT and MUX_VALUE to MUX_DTCS,
        // which itself holds no DTC.
        mux->appendCases()->setStructureRefTarget(structure.get());
        desc = dd->appendEnvDataDescs();
        desc->setShortName(u"EDD");
        descData = desc->getOrCreateEnvDatas()->appendEnvDatas();
        descData->setShortName(u"ED_IN_DESC");
        // Sits directly in the dictionary, unlike ED_IN_DESC, which belongs to EDD.
        layerData = dd->appendEnvDatas();
        layerData->setShortName(u"ED_LAYER");
        t22 = table(dd, u"T_22_DETAILS", u"DETAILS");
        // The text "_22" is in this table's long name but in the short name of T_22_DETAILS, so a
        // match on short names finds one table and a match on both names finds two.
        t2e = table(dd, u"T_2E_DETAILS", u"DETAILS", u"also _22");
        tPlain = table(dd, u"T_PLAIN", u"OTHER");
        tEmpty = table(dd, u"T_EMPTY", nullptr);

        lazy = container->appendEcuVariants();
        lazy->setShortName(u"LAZY");
        OmxParentRefPtr parent = lazy->appendParentRefs(eOmxClass_BaseVariantParentRef);
        parent->setTargetTarget(base.get());
        // Eliminates by short name, so this text must stay equal to the name given to the service
        // in BV. ASSIDUOUS has no such entry and keeps the service.
        parent->appendNotInheritedDiagComms()->getDiagCommRef()->setSnRef(u"S_ELIM");
        lazyOwn = service(lazy.get(), u"S_LAZY");
        // The short name it shares with the service in BV makes this one override it; S_LAZY has
        // no counterpart there.
        overriding = service(lazy.get(), u"S_OVR");
        assiduous = container->appendEcuVariants();
        assiduous->setShortName(u"ASSIDUOUS");
        assiduous->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(base.get());
        // An ECU variant of another base variant is not listed.
        otherBase = container->appendBaseVariants();
        otherBase->setShortName(u"BV_OTHER");
        stranger = container->appendEcuVariants();
        stranger->setShortName(u"STRANGER");
        stranger->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(otherBase.get());
        if (ODB* db = root->getDatabase()) db->commit(true);
    }
};

}  // namespace ecumodel
