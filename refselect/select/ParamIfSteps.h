// What the input and output interface selections share: the layer a COMM-RELATION's
// communication is looked for in, and the communication of a read or write connector.
#pragma once

#include <functional>
#include <vector>

#include "hub/LayerWalks.h"
#include "platform/mfc/afxstr.h"

class DbManager;

namespace paramwalk {

// The database root as the hub knows it, else the context's own database.
OmxKelmotDbPtr rootOf(const ODBObjectPtr& context, DbManager* manager);
// The structure a reference names by short name among what the layer offers.
ODBObjectPtr structureByName(const OmxDiagLayerPtr& layer, const ODBReferencePtr& ref);

struct CommRelationLayer {
    OmxDiagLayerPtr layer;
    bool byName = false;
    ODBObjectPtr comm;     // the linked communication
    CString commName;      // the SNREF's short name
};
// False (after noDiagComm was shown where the reference is missing) when nothing can be offered.
bool commRelationLayer(const ODBObjectPtr& context, DbManager* manager, const char16_t* noDiagComm,
                       CommRelationLayer& out);
// Calls add for each communication of the layer the relation names, own (by link) or offered
// (by name) ones first, then referenced ones; the last non-null result is the match.
ODBObjectPtr walkCommRelation(
    const CommRelationLayer& from,
    const std::function<ODBObjectPtr(const ODBObjectPtr&, const CString&, std::vector<ODBObjectPtr>&)>& add);

struct ConnectorDiagComm {
    ODBObjectPtr comm;
    OmxDiagLayerPtr layer;  // null when the connector's reference resolved by itself
};
// The write (377) or read (376) connector's communication: resolved, else by its short name in
// the layers of its config data.
ConnectorDiagComm connectorDiagComm(const ODBObjectPtr& connector, DbManager* manager);

}  // namespace paramwalk
