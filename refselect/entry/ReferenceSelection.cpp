/*
 * Connects the selection functions to three shared hook tables: the panels' selectors, the
 * RefSelectors of the entry functions and the RefSelection of the reference fields. Most hooks are
 * small adapters that wrap a raw ODBObject pointer in an ODBObjectPtr, call the selection and pass
 * its bool back. A field's edit goes through RefSelection to the entry function of the given name,
 * and the entry functions reach their target selections through RefSelectors. No lambda captures
 * anything, so none depends on the local table references once installation has returned.
 */
#include "refselect/entry/ReferenceSelection.h"

#include "platform/mfc/afxstr.h"
#include "refselect/select/AdminSelections.h"
#include "refselect/select/ComparamSelections.h"
#include "refselect/select/DiagCommSelections.h"
#include "refselect/select/DopSelections.h"
#include "refselect/select/FlashSelections.h"
#include "editors/reference/RefSelection.h"
#include "panels/PanelSelectors.h"
#include "refselect/entry/EntryFunctions.h"
#include "refselect/entry/RefSelectors.h"
#include "refselect/select/DtcSelections.h"
#include "refselect/select/EnvDataSelections.h"
#include "refselect/select/InlineSelections.h"
#include "refselect/select/FunctionSelections.h"
#include "refselect/select/GroupSessionSelections.h"
#include "refselect/select/LibraryProtocolSelections.h"
#include "refselect/select/MessageSelections.h"
#include "refselect/select/ParamSelections.h"
#include "refselect/select/ProtStackSelections.h"
#include "refselect/select/StateSelection.h"
#include "refselect/select/TableSelections.h"
#include "refselect/select/TeamMemberSelection.h"
#include "refselect/select/UnitSelections.h"
#include "refselect/select/VehicleFlashSelections.h"

namespace {

// The per-target selections of the reference fields, the panels' message, library and caption
// selections and the A-block's file selection.
void installTargetSelections() {
    PanelSelectors& panels = panelSelectors();
    // The panels hand over raw pointers while the selections take an ODBObjectPtr, so the context
    // is wrapped here. The target goes through by reference, so the panel sees whatever the
    // selection writes to it.
    panels.selectRequest = [](ODBObject* context, OmxRequestPtr& target, DbManager* manager) {
        return selectRequest(ODBObjectPtr(context), target, manager);
    };
    panels.selectPosResponse = [](ODBObject* context, OmxPosResponsePtr& target, DbManager* manager) {
        return selectPosResponse(ODBObjectPtr(context), target, manager);
    };
    panels.selectNegResponse = [](ODBObject* context, OmxNegResponsePtr& target, DbManager* manager) {
        return selectNegResponse(ODBObjectPtr(context), target, manager);
    };
    // The string the hook receives is const and is not read. selectLibrary needs a writable one,
    // so it gets a local whose content is dropped when the call ends.
    panels.selectLibrary = [](ODBObject* owner, OmxLibraryPtr& library, const CString&, DbManager* manager) {
        CString text;
        return selectLibrary(ODBObjectPtr(owner), library, text, manager);
    };
    panels.selectSdgCaption = [](ODBObject* sdg, OmxSdgCaptionPtr& target, DbManager* manager) {
        return selectSdgCaption(ODBObjectPtr(sdg), target, manager);
    };

    // These functions already fit their slots, so they are assigned without an adapter. Argument
    // order is not uniform across the slots: selectProtocol takes the manager before the short
    // name, selectProtStack takes it after.
    RefSelectors& r = refSelectors();
    r.selectFlashData = selectFlashData;
    r.selectFunctionalGroup = selectFunctionalGroup;
    r.selectLogicalLink = selectLogicalLink;
    r.selectOdxFileRef = selectOdxFileRef;
    r.selectPhysicalDimension = selectPhysicalDimension;
    r.selectPhysicalVehicleLink = selectPhysicalVehicleLink;
    r.selectProtocol = selectProtocol;
    r.selectProtStack = selectProtStack;
    // The slot also carries the element name, which this selection does not take, so the parameter
    // stays unnamed. The work left here is turning the untyped object list into typed comparam
    // specs.
    r.selectProtStackOfProtocol = [](ODBObjectPtr context, OmxProtStackPtr& target, CString& snRef, DbManager* manager,
                                     const char16_t*, const std::vector<ODBObjectPtr>& comparamSpecs) {
        // The field's list holds the ticked rows' objects: only comparam specs count.
        std::vector<OmxComparamSpecPtr> specs;
        // The typed pointer is empty for an object of another class, so the condition is the
        // filter. Ticked rows of spec A, some other object and spec B give the list A, B in that
        // order; an empty list is still passed on.
        for (const ODBObjectPtr& o : comparamSpecs)
            if (OmxComparamSpecPtr spec{o}) specs.push_back(spec);
        return selectProtStackOfProtocol(std::move(context), target, snRef, manager, specs);
    };
    r.selectSession = selectSession;
    r.selectState = selectState;
    r.selectStateTransition = selectStateTransition;
    r.selectStructure = selectStructure;
    r.selectTeamMember = selectTeamMember;
    r.selectUnit = selectUnit;
    r.selectVariableGroup = selectVariableGroup;

    // Adapts the untyped document of the field to the typed OmxOdxCategoryPtr of the RefSelectors
    // slot and back.
    refSelection().selectOdxFileRef = [](ODBObject* fileProxy, ODBObjectPtr& document, CString& path,
                                         DbManager* manager) {
        // The slot is looked up at each call, not copied at installation, so a selection put there
        // later is the one that runs.
        auto& select = refSelectors().selectOdxFileRef;
        OmxOdxCategoryPtr target(document);
        // Calling an empty std::function would throw, so an unset slot counts as a cancelled
        // selection. The document is written only after a true result, while the path is handed to
        // the selection directly.
        if (!select || !select(ODBObjectPtr(fileProxy), target, path, manager)) return false;
        document = ODBObjectPtr(target);
        return true;
    };
}


// The selections the element pages reach through the panels' hooks.
void installPageSelections() {
    PanelSelectors& panels = panelSelectors();
    panels.selectRelatedDiagComm = [](ODBObject* diagComm, OmxDiagCommPtr& target, DbManager* manager) {
        return selectRelatedDiagComm(ODBObjectPtr(diagComm), target, manager);
    };
    panels.selectAdditionalAudiences = [](ODBObject* audience, OmxAdditionalAudiencePtr& target, DbManager* manager) {
        return selectAdditionalAudiences(ODBObjectPtr(audience), target, manager);
    };
    panels.selectFunctClass = [](ODBObject* diagComm, OmxFunctClassPtr& target, DbManager* manager) {
        return selectFunctClass(ODBObjectPtr(diagComm), target, manager);
    };
    panels.selectProtocolSnRef = [](ODBObject* diagComm, OmxProtocolPtr& target, CString& shortName,
                                    DbManager* manager) {
        return selectProtocolSnRef(ODBObjectPtr(diagComm), target, shortName, manager);
    };
    // The comparam hooks pass the target first and the service second; the selections expect the
    // context first, so the two change places here.
    panels.selectComparam = [](OmxComparamPtr& target, ODBObject* service, DbManager* manager) {
        return selectComparam(ODBObjectPtr(service), target, manager);
    };
    panels.selectComplexComparam = [](OmxComplexComparamPtr& target, ODBObject* service, DbManager* manager) {
        return selectComplexComparam(ODBObjectPtr(service), target, manager);
    };
    // Leads to the same function as the selectTable slot of RefSelectors, so a change to that
    // selection shows both in the pages and in the reference fields.
    panels.selectTable = [](ODBObject* context, OmxTablePtr& table, CString& shortName, DbManager* manager) {
        return selectTable(ODBObjectPtr(context), table, shortName, manager);
    };
    panels.selectTableRowForTable = [](ODBObject* table, OmxTableRowPtr& target, DbManager* manager) {
        return selectTableRowForTable(ODBObjectPtr(table), target, manager);
    };
    panels.selectLogicalLink = [](ODBObject* context, OmxLogicalLinkPtr& target, DbManager* manager) {
        return selectLogicalLink(ODBObjectPtr(context), target, manager);
    };
    panels.selectInfoComponent = [](ODBObject* context, OmxInfoComponentPtr& target, DbManager* manager) {
        return selectInfoComponent(ODBObjectPtr(context), target, manager);
    };
    panels.selectEnvData = [](ODBObject* context, OmxEnvDataPtr& target, CString& refText, DbManager* manager) {
        return selectEnvData(ODBObjectPtr(context), target, refText, manager);
    };
    panels.selectComparamSubset = [](ODBObject* stack, OmxComparamSubsetPtr& target, DbManager* manager) {
        return selectComparamSubset(ODBObjectPtr(stack), target, manager);
    };
}

}  // namespace

// Each hook is assigned at one place in the two helpers and this body, so the order of the steps
// carries no meaning. Running it again would put the same selections back over any replaced in the
// meantime.
void installReferenceSelection() {
    installTargetSelections();
    installPageSelections();
    panelSelectors().selectDtc = [](ODBObject* context, OmxDtcPtr& target, CString& shortName, DbManager* manager) {
        return selectDtc(ODBObjectPtr(context), target, shortName, manager);
    };
    RefSelection& s = refSelection();
    // The entry name picks the function at run time. The key of the field becomes the element
    // name, and a name without an entry function gives false.
    s.editReference = [](const char16_t* entry, ODBObject* context, ODBReference* holder, DbManager* manager,
                         const char16_t* key) {
        return editReferenceByName(entry, ODBObjectPtr(context), holder, manager, key);
    };
    // The nullptr fills the unused second parameter that the entry functions share.
    s.editProtStackRefHandMade = [](ODBObject* protocol, ODBReference* holder, DbManager* manager, const char16_t* key,
                                    const std::vector<ODBObjectPtr>& comparamSpecs) {
        return editProtStackRefHandMade(ODBObjectPtr(protocol), nullptr, holder, manager, key, comparamSpecs);
    };
    // The parameter in use goes in separately as current, and the result starts empty. Chosen is
    // assigned only on true, so a cancelled selection leaves the caller's value alone.
    s.editLengthKeyRef = [](ODBObject* codedType, ODBObjectPtr& chosen, ODBObject* current) {
        OmxParamPtr param;
        if (!editLengthKeyRef(ODBObjectPtr(codedType), param, OmxParamPtr(current))) return false;
        chosen = ODBObjectPtr(param);
        return true;
    };
    // The comparam's DOP, and the new-data and datablock selections of the panels.
    s.selectComparamDataObjectProp = [](ODBObject* comparam, ODBObjectPtr& dop, DbManager* manager) {
        // The typed copy starts from the caller's DOP, so the selection knows the present choice.
        // It is copied back only on true; the datablock hook below works the same way.
        OmxDataObjectPropPtr chosen(dop);
        if (!selectComparamDataObjectProp(ODBObjectPtr(comparam), chosen, manager)) return false;
        dop = ODBObjectPtr(chosen);
        return true;
    };
    PanelSelectors& panels = panelSelectors();
    panels.selectDatablock = [](ODBObject* session, ODBObjectPtr& datablock, DbManager* manager) {
        OmxDatablockPtr chosen(datablock);
        if (!selectDatablock(ODBObjectPtr(session), chosen, manager)) return false;
        datablock = ODBObjectPtr(chosen);
        return true;
    };
    // Assigned as it stands, like selectSingleEcuJobOrDiagService and selectDiagVariable below:
    // the hook can call the function without an adapter.
    panels.selectComparamForNewData = selectComparamForNewData;
    panels.selectDiagLayer = [](ODBObject* context, OmxDiagLayerPtr& target, DbManager* manager) {
        return selectDiagLayer(ODBObjectPtr(context), target, manager);
    };
    panels.selectBaseVariant = [](ODBObject* context, OmxBaseVariantPtr& target, CString& shortName,
                                  DbManager* manager) {
        return selectBaseVariant(ODBObjectPtr(context), target, shortName, manager);
    };
    panels.selectFlashClass = [](ODBObject* context, OmxFlashClassPtr& target, DbManager* manager) {
        return selectFlashClass(ODBObjectPtr(context), target, manager);
    };
    panels.selectEcuVariantSnRef = [](ODBObject* context, OmxEcuVariantPtr& target, CString& refText,
                                      DbManager* manager) {
        return selectEcuVariantSnRef(ODBObjectPtr(context), target, refText, manager);
    };
    panels.selectSingleEcuJobOrDiagService = selectSingleEcuJobOrDiagService;
    panels.selectDiagVariable = selectDiagVariable;

    // One selection serves two kinds of target, so both typed copies are seeded from the caller's
    // values.
    s.editDiagCommOrMultipleEcuJobRef = [](ODBObject* component, ODBObjectPtr& diagComm, ODBObjectPtr& job,
                                           DbManager* manager) {
        OmxDiagCommPtr comm(diagComm);
        OmxMultipleEcuJobPtr multiple(job);
        if (!editDiagCommOrMultipleEcuJobRef(ODBObjectPtr(component), comm, multiple, manager)) return false;
        // Both results are written back together, and only on true. Copying just one would leave
        // the caller with a new choice next to the old value of the other kind.
        diagComm = ODBObjectPtr(comm);
        job = ODBObjectPtr(multiple);
        return true;
    };
    // Tables, rows and parameter interfaces.
    RefSelectors& r = refSelectors();
    // With these five the slots of RefSelectors are all filled.
    r.selectTable = selectTable;
    r.selectTableRow = selectTableRow;
    // The parameter selections take two CString references in a row, short name first and path
    // second. The compiler cannot tell them apart, so a swap in a signature would build and put
    // the text in the wrong place.
    r.selectInParamIf = selectInParamIf;
    r.selectOutParamIf = selectOutParamIf;
    // The context arrives by value and is not used again here, so it is moved on.
    r.selectParam = [](ODBObjectPtr context, OmxParamPtr& target, CString& snRef, CString& snPathRef,
                       DbManager* manager) { return selectParam(std::move(context), target, snRef, snPathRef, manager); };
}
