// What the panels ask of the reference selection: one replaceable callable per selector. The
// selection is built above this layer and installs itself at start-up (tests install doubles);
// while one is not installed it answers "nothing chosen" and writes nothing.
#pragma once

#include <functional>

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/orvadb/omx.h"

class DbManager;

struct PanelSelectors {
    // (service, target in/out, manager) -> true on OK with the chosen message in target.
    std::function<bool(ODBObject* context, OmxRequestPtr& target, DbManager*)> selectRequest;
    std::function<bool(ODBObject* context, OmxPosResponsePtr& target, DbManager*)> selectPosResponse;
    std::function<bool(ODBObject* context, OmxNegResponsePtr& target, DbManager*)> selectNegResponse;
    // (context, target in/out, short-name text in/out, manager) -> true on OK.
    std::function<bool(ODBObject* context, OmxDtcPtr& target, CString& shortName, DbManager*)> selectDtc;
    // The new-data command's selections: true on OK with the choice in target (may be null).
    // (new comparam reference, comparam or complex comparam, manager)
    std::function<bool(ODBObjectPtr context, OmxBaseComparamPtr& target, DbManager*)> selectComparamForNewData;
    // (null context, diag comm, sibling ECU variants, imported layers, single-ECU job or service)
    std::function<bool(ODBObjectPtr context, OmxDiagCommPtr& target, CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                       CArray<OmxDiagLayerPtr, OmxDiagLayerPtr>& layers, bool singleEcuJob)>
        selectSingleEcuJobOrDiagService;
    // (null context, diagnostic variable, sibling ECU variants, imported ECU shared datas)
    std::function<bool(ODBObjectPtr context, OmxDiagVariablePtr& target, CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                       CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr>& ecuSharedDatas)>
        selectDiagVariable;
    // (the SDG that will refer, target in/out, manager) -> true on OK with the chosen caption.
    std::function<bool(ODBObject* sdg, OmxSdgCaptionPtr& target, DbManager*)> selectSdgCaption;
    // (owner, library in/out, current short-name text, manager) -> true on OK; the library may stay null.
    std::function<bool(ODBObject* owner, OmxLibraryPtr& library, const CString& current, DbManager*)> selectLibrary;
    // (session, chosen datablock out, manager) -> true on OK.
    std::function<bool(ODBObject* session, ODBObjectPtr& datablock, DbManager*)> selectDatablock;
    // ---- the flash and ECU configuration pages (each: true on OK with the choice in target)
    // (ECU memory connector, a layer its LAYER-REFS do not reference yet out, manager)
    std::function<bool(ODBObject* context, OmxDiagLayerPtr& target, DbManager*)> selectDiagLayer;
    // (context, base variant out, its short name out, manager)
    std::function<bool(ODBObject* context, OmxBaseVariantPtr& target, CString& shortName, DbManager*)> selectBaseVariant;
    // (session description, a flash class of its connector out, manager)
    std::function<bool(ODBObject* context, OmxFlashClassPtr& target, DbManager*)> selectFlashClass;
    // (valid base variant, ECU variant out, its reference text out, manager)
    std::function<bool(ODBObject* context, OmxEcuVariantPtr& target, CString& refText, DbManager*)> selectEcuVariantSnRef;
    // ---- the service pages (each: true on OK with the choice in target)
    // (diag-comm, related service or job out, manager)
    std::function<bool(ODBObject* diagComm, OmxDiagCommPtr& target, DbManager*)> selectRelatedDiagComm;
    // (audience, additional audience out, manager)
    std::function<bool(ODBObject* audience, OmxAdditionalAudiencePtr& target, DbManager*)> selectAdditionalAudiences;
    // (diag-comm, functional class out, manager)
    std::function<bool(ODBObject* diagComm, OmxFunctClassPtr& target, DbManager*)> selectFunctClass;
    // (diag-comm, protocol out, its short name out, manager)
    std::function<bool(ODBObject* diagComm, OmxProtocolPtr& target, CString& shortName, DbManager*)> selectProtocolSnRef;
    // (comparam out, service, manager)
    std::function<bool(OmxComparamPtr& target, ODBObject* service, DbManager*)> selectComparam;
    std::function<bool(OmxComplexComparamPtr& target, ODBObject* service, DbManager*)> selectComplexComparam;
    // (context, TABLE out, or a short name out, manager)
    std::function<bool(ODBObject* context, OmxTablePtr& table, CString& shortName, DbManager*)> selectTable;
    // (table, a row for its referenced rows out, manager)
    std::function<bool(ODBObject* table, OmxTableRowPtr& target, DbManager*)> selectTableRowForTable;
    // (context, logical link or info component out, manager); a LOGICAL-LINK context asks for a
    // gateway link or an ECU proxy.
    std::function<bool(ODBObject* context, OmxLogicalLinkPtr& target, DbManager*)> selectLogicalLink;
    std::function<bool(ODBObject* context, OmxInfoComponentPtr& target, DbManager*)> selectInfoComponent;
    // ---- the data object pages
    // (ENV-DATA-DESC, ENV-DATA out, its short-name reference text out, manager)
    std::function<bool(ODBObject* context, OmxEnvDataPtr& target, CString& refText, DbManager*)> selectEnvData;
    // (protocol stack, chosen out, manager): "Select ComparamSubset".
    std::function<bool(ODBObject* stack, OmxComparamSubsetPtr& target, DbManager*)> selectComparamSubset;
};
PanelSelectors& panelSelectors();

// The calls the panels make: the installed selector, else false with nothing written.
bool callSelectRequest(ODBObject* context, OmxRequestPtr& target, DbManager* manager);
bool callSelectPosResponse(ODBObject* context, OmxPosResponsePtr& target, DbManager* manager);
bool callSelectNegResponse(ODBObject* context, OmxNegResponsePtr& target, DbManager* manager);
bool callSelectDtc(ODBObject* context, OmxDtcPtr& target, CString& shortName, DbManager* manager);
bool callSelectComparamForNewData(ODBObjectPtr context, OmxBaseComparamPtr& target, DbManager* manager);
bool callSelectSingleEcuJobOrDiagService(ODBObjectPtr context, OmxDiagCommPtr& target,
                                         CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                                         CArray<OmxDiagLayerPtr, OmxDiagLayerPtr>& layers, bool singleEcuJob);
bool callSelectDiagVariable(ODBObjectPtr context, OmxDiagVariablePtr& target,
                            CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                            CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr>& ecuSharedDatas);
bool callSelectSdgCaption(ODBObject* sdg, OmxSdgCaptionPtr& target, DbManager* manager);
bool callSelectLibrary(ODBObject* owner, OmxLibraryPtr& library, const CString& current, DbManager* manager);
bool callSelectDatablock(ODBObject* session, ODBObjectPtr& datablock, DbManager* manager);
bool callSelectDiagLayer(ODBObject* context, OmxDiagLayerPtr& target, DbManager* manager);
bool callSelectBaseVariant(ODBObject* context, OmxBaseVariantPtr& target, CString& shortName, DbManager* manager);
bool callSelectFlashClass(ODBObject* context, OmxFlashClassPtr& target, DbManager* manager);
bool callSelectEcuVariantSnRef(ODBObject* context, OmxEcuVariantPtr& target, CString& refText, DbManager* manager);
bool callSelectRelatedDiagComm(ODBObject* diagComm, OmxDiagCommPtr& target, DbManager* manager);
bool callSelectAdditionalAudiences(ODBObject* audience, OmxAdditionalAudiencePtr& target, DbManager* manager);
bool callSelectFunctClass(ODBObject* diagComm, OmxFunctClassPtr& target, DbManager* manager);
bool callSelectProtocolSnRef(ODBObject* diagComm, OmxProtocolPtr& target, CString& shortName, DbManager* manager);
bool callSelectComparam(OmxComparamPtr& target, ODBObject* service, DbManager* manager);
bool callSelectComplexComparam(OmxComplexComparamPtr& target, ODBObject* service, DbManager* manager);
bool callSelectTable(ODBObject* context, OmxTablePtr& table, CString& shortName, DbManager* manager);
bool callSelectTableRowForTable(ODBObject* table, OmxTableRowPtr& target, DbManager* manager);
bool callSelectLogicalLink(ODBObject* context, OmxLogicalLinkPtr& target, DbManager* manager);
bool callSelectInfoComponent(ODBObject* context, OmxInfoComponentPtr& target, DbManager* manager);
bool callSelectEnvData(ODBObject* context, OmxEnvDataPtr& target, CString& refText, DbManager* manager);
bool callSelectComparamSubset(ODBObject* stack, OmxComparamSubsetPtr& target, DbManager* manager);
