/*
 * Holds the steps that find the communication behind a reference, by link or by short name, and
 * the layer it is shown under. gatherCommRelation first has commRelationLayer settle the layer and
 * the way of comparing, then passes each fitting communication to the caller's adder.
 * connectorDiagComm does the like for read and write connectors, searching the configuration
 * data's layers when the link gives no target. Short names are resolved against layers, so those
 * ways need a current layer or a database root.
 */
#include "refselect/select/ParamIfSteps.h"

#include "hub/DbManager.h"
#include "platform/mfc/afxwin.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/select/ParamWalk.h"

namespace paramwalk {

// The manager's root is preferred; the context's own database steps in when there is no manager or
// its root is empty. The result can still be null.
OmxKelmotDbPtr rootOf(const ODBObjectPtr& context, DbManager* manager) {
    if (manager)
        if (OmxKelmotDbPtr root = manager->getDatabaseRoot()) return root;
    return context && context->getDatabase() ? context->getDatabase()->getRoot() : OmxKelmotDbPtr();
}

namespace {

ODBObjectPtr byName(const std::vector<ODBObjectPtr>& list, const MString& name) {
    // An empty name would otherwise match the first object that has no short name.
    if (name.empty()) return {};
    for (const ODBObjectPtr& o : list)
        if (o && o->getShortName() == name) return o;
    return {};
}

bool holds(const std::vector<ODBObjectPtr>& list, const ODBObjectPtr& o) {
    for (const ODBObjectPtr& e : list)
        if (e && o && e->getId() == o->getId()) return true;
    return false;
}

// Result of commRelationLayer. byName tells which field to compare with: commName when it is set,
// otherwise comm, which is then not null.
struct CommRelationLayer {
    OmxDiagLayerPtr layer;
    bool byName = false;
    ODBObjectPtr comm;     // the linked communication
    CString commName;      // the SNREF's short name
};

}  // namespace

// Looks only among the structures available in the layer, not the referenced ones. A missing
// layer, a missing reference or an empty short name gives null.
ODBObjectPtr structureByName(const OmxDiagLayerPtr& layer, const ODBReferencePtr& ref) {
    if (!layer || !ref) return {};
    return byName(orvadb::getAvailableElements(layer.object(), "STRUCTURES"), ref->getSnRef());
}

namespace {

// Returns false when there is nothing to gather from. For a link it can return true with an empty
// layer, which the caller has to check.
bool commRelationLayer(const ODBObjectPtr& context, DbManager* manager, CommRelationLayer& out) {
    const ODBReferencePtr holder = OmxCommRelationPtr(context)->getDiagCommRef();
    const OmxDiagLayerPtr current = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    switch (holder->getKind()) {
    case ODBReference::OdxLink: {
        out.comm = OmxDiagCommPtr(ODBObjectPtr(holder->getTarget(), false));
        if (!out.comm) {
            AfxMessageBox(kNoDiagComm, MB_OK);
            return false;
        }
        out.layer = layerOf(out.comm);
        // A variant that lists the communication by reference shows it under its own folder.
        if (current && (!out.layer || current->getId() != out.layer->getId()) &&
            holds(orvadb::getReferencedElements(current.object(), "DIAG-COMMS"), out.comm))
            out.layer = current;
        return true;
    }
    case ODBReference::SnRef:
        out.byName = true;
        out.commName = CString(holder->getSnRef());
        out.layer = current;
        // A short name has a meaning only within a layer, so without a current one the selection
        // ends, here without a message.
        return bool(current);
    case ODBReference::None:
        AfxMessageBox(kNoDiagComm, MB_OK);
        return false;
    default:
        return false;
    }
}

}  // namespace

// False means that the reference could not be used; true promises no candidates. When several
// adder calls return a match, the last one stays.
bool gatherCommRelation(const ODBObjectPtr& context, DbManager* manager, std::optional<CWaitCursor>& wait,
                        const CommItemsAdder& add, ODBObjectPtr& match) {
    CommRelationLayer from;
    if (!commRelationLayer(context, manager, from)) return false;
    // Set only after commRelationLayer, which may show a message box. The optional belongs to the
    // caller, so the cursor outlasts this function.
    wait.emplace();
    if (!from.layer) return true;
    ODBObject* layer = from.layer.object();
    std::vector<ODBObjectPtr> folders{ODBObjectPtr(layer)};
    const CString path = CString(layer->getShortName());
    auto walk = [&](const std::vector<ODBObjectPtr>& comms) {
        for (const ODBObjectPtr& comm : comms) {
            if (!comm) continue;
            // A link identifies one element by id, while a short name accepts every communication
            // that carries it.
            const bool qualifies = from.byName ? CString(comm->getShortName()) == from.commName
                                               : comm->getId() == from.comm->getId();
            if (!qualifies) continue;
            if (ODBObjectPtr m = add(from.layer, comm, path, folders)) match = m;
        }
    };
    // A name may refer to anything available in the layer, so that wider list is searched. A
    // linked communication is looked for in the layer's own list, and in both cases the referenced
    // ones follow.
    walk(from.byName ? orvadb::getAvailableElements(layer, "DIAG-COMMS") : params(ODBObjectPtr(layer), "DiagComms"));
    walk(orvadb::getReferencedElements(layer, "DIAG-COMMS"));
    return true;
}

// found.layer is filled only when the short-name search succeeds; a communication resolved through
// the link comes back with an empty layer.
ConnectorDiagComm connectorDiagComm(const ODBObjectPtr& connector, DbManager* manager) {
    ConnectorDiagComm found;
    ODBReferencePtr holder;
    if (OmxWriteDiagCommConnectorPtr write{connector}) holder = write->getWriteDiagCommRef();
    else if (OmxReadDiagCommConnectorPtr read{connector}) holder = read->getReadDiagCommRef();
    if (!holder) return found;
    found.comm = OmxDiagCommPtr(ODBObjectPtr(holder->getTarget(), false));
    if (found.comm) return found;
    const MString name = holder->getSnRef();
    holder = ODBReferencePtr();
    ODBObjectPtr data(connector->getParent());
    // The name search needs the layers of the configuration data, so it applies only to a
    // connector directly below a DiagCommDataConnector.
    if (!data || data->getClassId() != eOmxClass_DiagCommDataConnector || name.empty()) return found;
    LayerList layers;
    collectConfigDataLayers(rootOf(connector, manager), data, layers);
    // The first hit ends the search. If two layers hold the name, the earlier one in the list
    // wins, and within a layer an available communication goes before a referenced one.
    for (INT_PTR i = 0; i < layers.GetSize() && !found.comm; ++i) {
        ODBObject* layer = layers[i].object();
        if (!layer) continue;
        found.comm = byName(orvadb::getAvailableElements(layer, "DIAG-COMMS"), name);
        if (!found.comm) found.comm = byName(orvadb::getReferencedElements(layer, "DIAG-COMMS"), name);
        if (found.comm) found.layer = layers[i];
    }
    return found;
}

}  // namespace paramwalk
