// What the input and output interface selections share: the layer a COMM-RELATION's
// communication is looked for in, and the communication of a read or write connector.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "hub/LayerWalks.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxwin.h"

class DbManager;

namespace paramwalk {

inline constexpr const char16_t* kNoDiagComm = u"Please select a DiagComm first!";

// The database root as the hub knows it, else the context's own database.
OmxKelmotDbPtr rootOf(const ODBObjectPtr& context, DbManager* manager);
// The structure a reference names by short name among what the layer offers.
ODBObjectPtr structureByName(const OmxDiagLayerPtr& layer, const ODBReferencePtr& ref);

using CommItemsAdder =
    std::function<ODBObjectPtr(const OmxDiagLayerPtr&, const ODBObjectPtr&, const CString&, std::vector<ODBObjectPtr>&)>;
// The communications of the layer a COMM-RELATION names, own (by link) or offered (by name)
// ones first, then referenced ones, each through add; the last non-null result is the match.
// False, after "Please select a DiagComm first!" where the reference is missing, when nothing
// can be offered. The wait cursor starts once the layer is settled.
bool gatherCommRelation(const ODBObjectPtr& context, DbManager* manager, std::optional<CWaitCursor>& wait,
                        const CommItemsAdder& add, ODBObjectPtr& match);

struct ConnectorDiagComm {
    ODBObjectPtr comm;
    OmxDiagLayerPtr layer;  // null when the connector's reference resolved by itself
};
// The write (377) or read (376) connector's communication: resolved, else by its short name in
// the layers of its config data.
ConnectorDiagComm connectorDiagComm(const ODBObjectPtr& connector, DbManager* manager);

}  // namespace paramwalk
