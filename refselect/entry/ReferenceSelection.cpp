#include "refselect/entry/ReferenceSelection.h"

#include "platform/mfc/afxstr.h"
#include "editors/reference/RefSelection.h"
#include "panels/PanelSelectors.h"
#include "refselect/entry/EntryFunctions.h"
#include "refselect/select/AdminSelections.h"
#include "refselect/select/DtcSelections.h"
#include "refselect/select/InlineSelections.h"

void installReferenceSelection() {
    panelSelectors().selectDtc = [](ODBObject* context, OmxDtcPtr& target, CString& shortName, DbManager* manager) {
        return selectDtc(ODBObjectPtr(context), target, shortName, manager);
    };
    panelSelectors().selectAdditionalAudiences = [](ODBObject* audience, OmxAdditionalAudiencePtr& target,
                                                    DbManager* manager) {
        return selectAdditionalAudiences(ODBObjectPtr(audience), target, manager);
    };
    RefSelection& s = refSelection();
    s.editReference = [](const char16_t* entry, ODBObject* context, ODBReference* holder, DbManager* manager,
                         const char16_t* key) {
        return editReferenceByName(entry, ODBObjectPtr(context), holder, manager, key);
    };
    s.editProtStackRefHandMade = [](ODBObject* protocol, ODBReference* holder, DbManager* manager, const char16_t* key,
                                    const std::vector<ODBObjectPtr>& comparamSpecs) {
        return editProtStackRefHandMade(ODBObjectPtr(protocol), nullptr, holder, manager, key, comparamSpecs);
    };
    s.editLengthKeyRef = [](ODBObject* codedType, ODBObjectPtr& chosen, ODBObject* current) {
        OmxParamPtr param;
        if (!editLengthKeyRef(ODBObjectPtr(codedType), param, OmxParamPtr(current))) return false;
        chosen = ODBObjectPtr(param);
        return true;
    };
    s.editDiagCommOrMultipleEcuJobRef = [](ODBObject* component, ODBObjectPtr& diagComm, ODBObjectPtr& job,
                                           DbManager* manager) {
        OmxDiagCommPtr comm(diagComm);
        OmxMultipleEcuJobPtr multiple(job);
        if (!editDiagCommOrMultipleEcuJobRef(ODBObjectPtr(component), comm, multiple, manager)) return false;
        diagComm = ODBObjectPtr(comm);
        job = ODBObjectPtr(multiple);
        return true;
    };
}
