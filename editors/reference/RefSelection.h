// What the reference fields ask of the reference selection: its entry functions. The selection
// (refselect/) fills them at start-up through installReferenceSelection() (tests install
// doubles); while none is installed, and for an entry whose selection is not there, every entry
// function answers false and writes nothing.
#pragma once

#include <functional>
#include <vector>

#include "platform/mfc/afxstr.h"
#include "platform/orvadb/types.h"

class DbManager;

struct RefSelection {
    // The common entry functions, told apart by name ("editDopBaseRef", "editParamRef", ...):
    // (context, reference holder, DbManager, key text) -> true on OK.
    std::function<bool(const char16_t* entry, ODBObject* context, ODBReference* holder, DbManager*, const char16_t* key)>
        editReference;
    // The PROT-STACK of a protocol offered from the given COMPARAM-SPECs.
    std::function<bool(ODBObject* protocol, ODBReference* holder, DbManager*, const char16_t* key,
                       const std::vector<ODBObjectPtr>& comparamSpecs)>
        editProtStackRefHandMade;
    // The LENGTH-KEY parameter of a coded type; writes nothing itself.
    std::function<bool(ODBObject* codedType, ODBObjectPtr& chosen, ODBObject* current)> editLengthKeyRef;
    // The DIAG-COMM or MULTIPLE-ECU-JOB of a matching component, both in and out.
    std::function<bool(ODBObject* component, ODBObjectPtr& diagComm, ODBObjectPtr& job, DbManager*)>
        editDiagCommOrMultipleEcuJobRef;
    // The DATA-OBJECT-PROP of a COMPARAM, in and out.
    std::function<bool(ODBObject* comparam, ODBObjectPtr& dop, DbManager*)> selectComparamDataObjectProp;
    // The file of an A-block: an ODX document (document set) or an external path.
    std::function<bool(ODBObject* fileProxy, ODBObjectPtr& document, CString& path, DbManager*)> selectOdxFileRef;
};
RefSelection& refSelection();

// The entry functions by their names, forwarding to the installed selection.
bool editReferenceEntry(const char16_t* entry, ODBObject* context, ODBReference* holder, DbManager* manager,
                        const char16_t* key);
