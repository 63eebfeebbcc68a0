/*
 * Offers protocol stacks, or protocols, to be referenced by short name. The two stack selections
 * differ in where their comparam specs come from, and both end in runStackSelection, which lists
 * the stacks of those specs and runs the dialog. selectProtocolSnRef works alone, on the layers
 * gathered for the current one. All three need the DbManager for their candidates; without it the
 * dialog still opens, but with none added. Outputs are written after OK only.
 */
#include "refselect/select/ProtStackSelections.h"

#include <unordered_set>

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/collect/ParameterPaths.h"
#include "refselect/select/SelectionRun.h"

namespace {

// The stacks of the specs, each once by object id; the last one named text is preselected. The
// incoming text itself is not put into the dialog.
bool runStackSelection(SelectReferenceDlg& dlg, const std::vector<OmxComparamSpecPtr>& specs, OmxProtStackPtr& target,
                       CString& text, DbManager* dbManager) {
    std::unordered_set<uint32_t> seen;
    std::vector<ODBObjectPtr> stacks;
    for (const OmxComparamSpecPtr& spec : specs) {
        // Specs may be null, from a protocol whose reference has no target, or repeat, where
        // protocols share one. The id set keeps the stacks of a repeated spec from being listed
        // twice.
        if (!spec) continue;
        for (const ODBObjectPtr& stack : listItems(spec.object(), "ProtStacks"))
            if (seen.insert(stack->getId()).second) stacks.push_back(stack);
    }
    if (OmxKelmotDbPtr root = dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr())
        dlg.AddObjects(ODBObjectPtr(root), stacks);
    // With stacks A, B and A, the text A selects the third; an empty or unknown text gives null.
    dlg.SetSelectedObject(candidateByName(stacks, text, true));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxProtStackPtr(dlg.selectedObject);
    text = dlg.referenceText;
    return true;
}

}  // namespace

bool selectProtStack(ODBObjectPtr context, OmxProtStackPtr& target, CString& text, DbManager* dbManager) {
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.mode = SelectReferenceDlg::kModeSnRef;
    dlg.title = u"Select ProtStack ";
    LayerList protocols;
    collectLayersOfType(dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr(), eOmxClass_Protocol, protocols);
    // A comparam reference sees the stacks of the protocols its layer inherits from only.
    const bool limited = context->getClassId() == eOmxClass_ComparamRef;
    std::unordered_set<ODBObject*> allowed;
    // For a limited context this set decides alone: with no inherited protocol it stays empty and
    // no spec passes the test below. Protocols are compared by object address, not by name, so two
    // of the same name stay apart.
    if (limited && dbManager) {
        ProtocolList parents;
        collectParentProtocols(dbManager->getCurrentDiagLayer(), parents);
        for (INT_PTR i = 0; i < parents.GetSize(); ++i) allowed.insert(parents[i].object());
    }
    std::vector<OmxComparamSpecPtr> specs;
    for (INT_PTR i = 0; i < protocols.GetSize(); ++i) {
        OmxProtocolPtr protocol(protocols[i].object());
        if (!protocol || (limited && !allowed.count(protocol.object()))) continue;
        specs.emplace_back(protocol->getComparamSpecRefTarget());
    }
    return runStackSelection(dlg, specs, target, text, dbManager);
}

bool selectProtStackOfProtocol(ODBObjectPtr context, OmxProtStackPtr& target, CString& text, DbManager* dbManager,
                               const std::vector<OmxComparamSpecPtr>& comparamSpecs) {
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.mode = SelectReferenceDlg::kModeSnRef;
    dlg.title = u"Select ProtStack ";
    LayerList layers;
    if (dbManager) collectInheritedLayers(dbManager->getCurrentDiagLayer(), layers, true);
    // One protocol among the layers is enough, so the loop stops at the first. Without one, an
    // empty spec list is passed on and the dialog opens with no stacks.
    bool protocolAmong = false;
    for (INT_PTR i = 0; i < layers.GetSize() && !protocolAmong; ++i)
        protocolAmong = layers[i] && layers[i].object()->getClassId() == eOmxClass_Protocol;
    return runStackSelection(dlg, protocolAmong ? comparamSpecs : std::vector<OmxComparamSpecPtr>(), target, text,
                             dbManager);
}

bool selectProtocolSnRef(ODBObjectPtr context, OmxProtocolPtr& target, CString& text, DbManager* dbManager) {
    const DbObjectClass cls = context ? context->getClassId() : 0;
    if (cls != eOmxClass_DiagService && cls != eOmxClass_SingleEcuJob) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.mode = SelectReferenceDlg::kModeSnRef;
    dlg.title = u"Select protocol SnRef";
    OmxDiagLayerPtr current = dbManager ? dbManager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (current) {
        // The protocols the service names already are not offered again.
        std::unordered_set<std::u16string> named;
        OmxDiagCommPtr comm(context);
        for (uint32_t i = 0, n = comm ? comm->getProtocolRefsCount() : 0; i < n; ++i)
            if (ODBReferencePtr ref = comm->getProtocolRefs(i)) named.insert(std::u16string(ref->getSnRef()));
        LayerList layers;
        collectInheritedLayers(current, layers, true);
        std::unordered_set<ODBObject*> listed;
        std::vector<ODBObjectPtr> candidates;
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
            ODBObject* layer = layers[i].object();
            // The current layer is left out even if it is a protocol itself.
            if (!layer || layer == current.object() || layer->getClassId() != eOmxClass_Protocol) continue;
            // Two tests on different keys: the name, against the references the service already
            // has, and the object, against a layer that occurs twice in the list. Two distinct
            // protocols of the same name are therefore both offered.
            if (named.count(std::u16string(layer->getShortName())) || !listed.insert(layer).second) continue;
            candidates.emplace_back(layer);
        }
        dlg.AddObjects(ODBObjectPtr(current), candidates);
    }
    dlg.SetSelectedObject(ODBObjectPtr());
    if (dlg.DoModal() != IDOK) return false;
    target = OmxProtocolPtr();
    // The text is taken as the dialog has it, without a check against the candidates.
    text = dlg.referenceText;
    return true;
}
