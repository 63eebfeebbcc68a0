/*
 * Passes each selection that a panel asks for to a callable held in one shared PanelSelectors
 * object. panelSelectors() hands out that object both for installing and for calling, and
 * callInstalled chooses between the installed callable and a plain false. Targets travel by
 * reference, so a selector writes its choice straight into the caller's variable. A callable must
 * be installed before the first call meant to reach it, and a later one replaces it for the calls
 * that follow.
 */
#include "panels/PanelSelectors.h"

PanelSelectors& panelSelectors() {
    // Built on the first call, so code that installs a selector during static initialisation finds
    // it ready. Each call returns the same object.
    static PanelSelectors selectors;
    return selectors;
}

namespace {
// Forwarding keeps the kind of each argument: a target stays a reference to the caller's variable,
// and a moved pointer stays movable.
template <class F, class... A>
bool callInstalled(const F& f, A&&... args) {
    // An empty std::function tests false; calling it would throw std::bad_function_call. The false
    // given instead looks the same to the caller as a selection that ended without OK.
    return f ? f(std::forward<A>(args)...) : false;
}
}  // namespace

// As in the other wrappers, the arguments are not checked here: a null context or manager reaches
// the selector as it is.
bool callSelectRequest(ODBObject* context, OmxRequestPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectRequest, context, target, manager);
}
bool callSelectPosResponse(ODBObject* context, OmxPosResponsePtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectPosResponse, context, target, manager);
}
bool callSelectNegResponse(ODBObject* context, OmxNegResponsePtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectNegResponse, context, target, manager);
}
// The selector can change both target and shortName; without one, both keep what the caller put
// in.
bool callSelectDtc(ODBObject* context, OmxDtcPtr& target, CString& shortName, DbManager* manager) {
    return callInstalled(panelSelectors().selectDtc, context, target, shortName, manager);
}
// The context is this function's own copy and is not needed afterwards, so it is moved on to the
// selector.
bool callSelectComparamForNewData(ODBObjectPtr context, OmxBaseComparamPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectComparamForNewData, std::move(context), target, manager);
}
// This call has no DbManager. Both arrays go by reference, so the selector works on the caller's
// arrays and not on copies.
bool callSelectSingleEcuJobOrDiagService(ODBObjectPtr context, OmxDiagCommPtr& target,
                                         CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                                         CArray<OmxDiagLayerPtr, OmxDiagLayerPtr>& layers, bool singleEcuJob) {
    return callInstalled(panelSelectors().selectSingleEcuJobOrDiagService, std::move(context), target, ecuVariants,
                         layers, singleEcuJob);
}
bool callSelectDiagVariable(ODBObjectPtr context, OmxDiagVariablePtr& target,
                            CArray<OmxEcuVariantPtr, OmxEcuVariantPtr>& ecuVariants,
                            CArray<OmxEcuSharedDataPtr, OmxEcuSharedDataPtr>& ecuSharedDatas) {
    return callInstalled(panelSelectors().selectDiagVariable, std::move(context), target, ecuVariants, ecuSharedDatas);
}
bool callSelectSdgCaption(ODBObject* sdg, OmxSdgCaptionPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectSdgCaption, sdg, target, manager);
}
// The current text is const, so a new choice can come back only through library. As that may be
// null even after true, test it before use.
bool callSelectLibrary(ODBObject* owner, OmxLibraryPtr& library, const CString& current, DbManager* manager) {
    return callInstalled(panelSelectors().selectLibrary, owner, library, current, manager);
}
// The datablock comes back as a general object pointer; a caller that needs its own type has to
// cast it.
bool callSelectDatablock(ODBObject* session, ODBObjectPtr& datablock, DbManager* manager) {
    return callInstalled(panelSelectors().selectDatablock, session, datablock, manager);
}
bool callSelectDiagLayer(ODBObject* context, OmxDiagLayerPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectDiagLayer, context, target, manager);
}
bool callSelectBaseVariant(ODBObject* context, OmxBaseVariantPtr& target, CString& shortName, DbManager* manager) {
    return callInstalled(panelSelectors().selectBaseVariant, context, target, shortName, manager);
}
bool callSelectFlashClass(ODBObject* context, OmxFlashClassPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectFlashClass, context, target, manager);
}
bool callSelectEcuVariantSnRef(ODBObject* context, OmxEcuVariantPtr& target, CString& refText, DbManager* manager) {
    return callInstalled(panelSelectors().selectEcuVariantSnRef, context, target, refText, manager);
}
// The target has the common type for services and jobs, so the caller must ask the object which of
// them was chosen.
bool callSelectRelatedDiagComm(ODBObject* diagComm, OmxDiagCommPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectRelatedDiagComm, diagComm, target, manager);
}
bool callSelectAdditionalAudiences(ODBObject* audience, OmxAdditionalAudiencePtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectAdditionalAudiences, audience, target, manager);
}
bool callSelectFunctClass(ODBObject* diagComm, OmxFunctClassPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectFunctClass, diagComm, target, manager);
}
bool callSelectProtocolSnRef(ODBObject* diagComm, OmxProtocolPtr& target, CString& shortName, DbManager* manager) {
    return callInstalled(panelSelectors().selectProtocolSnRef, diagComm, target, shortName, manager);
}
// Here the target comes before the service, unlike in the wrappers above. The order must match the
// signature of the std::function member.
bool callSelectComparam(OmxComparamPtr& target, ODBObject* service, DbManager* manager) {
    return callInstalled(panelSelectors().selectComparam, target, service, manager);
}
// Has its own callable: installing selectComparam does not serve this call.
bool callSelectComplexComparam(OmxComplexComparamPtr& target, ODBObject* service, DbManager* manager) {
    return callInstalled(panelSelectors().selectComplexComparam, target, service, manager);
}
// The choice may come back as a table or as a short name, so after true the caller has to see
// which one was set.
bool callSelectTable(ODBObject* context, OmxTablePtr& table, CString& shortName, DbManager* manager) {
    return callInstalled(panelSelectors().selectTable, context, table, shortName, manager);
}
bool callSelectTableRowForTable(ODBObject* table, OmxTableRowPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectTableRowForTable, table, target, manager);
}
bool callSelectLogicalLink(ODBObject* context, OmxLogicalLinkPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectLogicalLink, context, target, manager);
}
bool callSelectInfoComponent(ODBObject* context, OmxInfoComponentPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectInfoComponent, context, target, manager);
}
// Gives back two results, the element and the text to refer to it by, which the caller passes in
// as separate variables.
bool callSelectEnvData(ODBObject* context, OmxEnvDataPtr& target, CString& refText, DbManager* manager) {
    return callInstalled(panelSelectors().selectEnvData, context, target, refText, manager);
}
bool callSelectComparamSubset(ODBObject* stack, OmxComparamSubsetPtr& target, DbManager* manager) {
    return callInstalled(panelSelectors().selectComparamSubset, stack, target, manager);
}
