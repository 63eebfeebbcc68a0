/*
 * Builds the candidates for comparam and comparam subset references. For comparams the path runs
 * from the context to a set of layers, from each protocol among them to its comparam spec, then to
 * one named prot-stack or all of them, and through their subsets to the comparams. The three
 * comparam selections share this path and differ in a ComparamOffer and the target type. The
 * subset selection lists the subsets of the database root instead.
 */
#include "refselect/select/ComparamSelections.h"

#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/select/SelectionRun.h"

namespace {

// Which base comparams of a subset are offered, and whether an empty protocol prot-stack name
// falls back to the logical link's.
struct ComparamOffer {
    DbObjectClass taken;  // 0: every base comparam
    bool linkStackName;
    const char16_t* title;
};

// A missing reference and one without a short name both read as an empty string, which the callers
// below take as no name given.
CString snRefText(const ODBReferencePtr& ref) { return ref ? CString(ref->getSnRef()) : CString(); }

// The stack must not be empty, as it is dereferenced at once. Subset references that do not
// resolve are skipped, and a taken of 0 lets both kinds through.
std::vector<ODBObjectPtr> comparamsOf(const OmxProtStackPtr& stack, DbObjectClass taken) {
    std::vector<ODBObjectPtr> out;
    for (uint32_t i = 0, n = stack->getComparamSubsetRefsCount(); i < n; ++i) {
        OmxComparamSubsetPtr subset(stack->getComparamSubsetRefsTarget(i));
        if (!subset) continue;
        // A subset keeps its comparams and its complex comparams in one list of base comparams.
        for (uint32_t k = 0, m = subset->getComparamsCount(); k < m; ++k)
            if (ODBObjectPtr c{subset->getComparams(k)}; c && (!taken || c->getClassId() == taken)) out.push_back(c);
        for (uint32_t k = 0, m = subset->getComplexComparamsCount(); k < m; ++k)
            if (ODBObjectPtr c{subset->getComplexComparams(k)}; c && (!taken || c->getClassId() == taken))
                out.push_back(c);
    }
    return out;
}

// A physical vehicle link gets every protocol of the database. Other contexts get one starting
// layer and what it inherits from.
void comparamLayers(const ODBObjectPtr& context, DbManager* manager, LayerList& layers) {
    const DbObjectClass cls = context ? context->getClassId() : 0;
    if (cls == eOmxClass_PhysicalVehicleLink) {
        collectLayersOfType(manager ? manager->getDatabaseRoot() : OmxKelmotDbPtr(), eOmxClass_Protocol, layers);
        return;
    }
    OmxDiagLayerPtr start;
    if (context && context->isA(eOmxClass_LogicalLink)) {
        const OmxLogicalLinkPtr link(context);
        start = fetchLinkedObjectPtr(link);
        // The protocol is the last resort, after base variant and functional group. A link with
        // none of the three leaves the list empty; it does not fall back to the current layer.
        if (!start) start = OmxDiagLayerPtr(link->getProtocolRefTarget());
    } else if (manager) {
        start = manager->getCurrentDiagLayer();
    }
    if (start) collectInheritedLayers(start, layers, true);
}

void addComparams(SelectReferenceDlg& dlg, const ODBObjectPtr& context, DbManager* manager, const ComparamOffer& offer) {
    LayerList layers;
    comparamLayers(context, manager, layers);
    // Empty unless the context is a logical link, which the stack name fallback below checks.
    const OmxLogicalLinkPtr link(context);
    dlg.title = offer.title;
    std::vector<OmxProtocolPtr> visited;
    for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
        if (!layers[i] || layers[i].object()->getClassId() != eOmxClass_Protocol) continue;
        const OmxProtocolPtr protocol(ODBObjectPtr(layers[i]));
        const OmxComparamSpecPtr spec(protocol->getComparamSpecRefTarget());
        if (!spec) continue;
        ODBReferencePtr nameHolder = protocol->getProtStackRef();
        // The protocol's own stack name comes first; the link's is used only when that is empty
        // and the offer allows it.
        if (offer.linkStackName && link && snRefText(nameHolder).IsEmpty()) nameHolder = link->getProtStackRef();
        const CString name = snRefText(nameHolder);
        // Protocols sharing a spec and a prot-stack name (or following one that took them all)
        // would offer the same comparams again.
        bool seen = false;
        // Example without a link: three protocols on one spec naming stacks A, B and A. The first
        // two are offered and the third is skipped. Had the first named no stack, it would have
        // offered all of them, and both later ones would be skipped.
        for (const OmxProtocolPtr& earlier : visited) {
            if (ODBObjectPtr(earlier->getComparamSpecRefTarget()).get() != spec.object() || !nameHolder) continue;
            const CString earlierName = snRefText(earlier->getProtStackRef());
            if (earlierName.IsEmpty() || earlierName == name) {
                seen = true;
                break;
            }
        }
        if (seen) continue;
        // Recorded before the stack is looked up, so a protocol whose named stack is not found
        // still counts as visited.
        visited.push_back(protocol);
        // A name limits the offer to that one stack. If the spec has no stack of that name nothing
        // is added, and the loop below is not used as a substitute.
        if (!name.IsEmpty()) {
            if (OmxProtStackPtr stack = spec->findProtStacks(std::u16string_view(name.GetString())))
                dlg.AddObjects(ODBObjectPtr(stack), comparamsOf(stack, offer.taken));
            continue;
        }
        for (uint32_t k = 0, n = spec->getProtStacksCount(); k < n; ++k)
            if (OmxProtStackPtr stack = spec->getProtStacks(k))
                dlg.AddObjects(ODBObjectPtr(stack), comparamsOf(stack, offer.taken));
    }
}

// The context is needed by both the dialog and addComparams, so it is not moved. The list has to
// be filled before the selection runs.
template <class TargetPtr>
bool comparamSelection(ODBObjectPtr context, TargetPtr& target, DbManager* manager, const ComparamOffer& offer) {
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    addComparams(dlg, context, manager, offer);
    return runTypedSelection(dlg, target);
}

}  // namespace

// The base variant wins when a link has both references. The result is empty for an empty link or
// when neither target resolves.
OmxDiagLayerPtr fetchLinkedObjectPtr(const OmxLogicalLinkPtr& link) {
    if (!link) return OmxDiagLayerPtr();
    if (OmxDiagLayerPtr bv{link->getBaseVariantRefTarget()}) return bv;
    return OmxDiagLayerPtr(link->getFunctionalGroupRefTarget());
}

bool selectComparam(ODBObjectPtr context, OmxComparamPtr& target, DbManager* dbManager) {
    return comparamSelection(std::move(context), target, dbManager, {eOmxClass_Comparam, true, u"Select Comparam"});
}

bool selectComplexComparam(ODBObjectPtr context, OmxComplexComparamPtr& target, DbManager* dbManager) {
    return comparamSelection(std::move(context), target, dbManager,
                             {eOmxClass_ComplexComparam, true, u"Select Complex Comparam"});
}

// The 0 offers simple and complex comparams together, hence the base class as target. With false,
// a protocol without a stack name offers all stacks of its spec, even when the context is a link
// that names one.
bool selectComparamForNewData(ODBObjectPtr context, OmxBaseComparamPtr& target, DbManager* dbManager) {
    return comparamSelection(std::move(context), target, dbManager, {0, false, u"Select Comparam"});
}

bool selectComparamSubset(ODBObjectPtr context, OmxComparamSubsetPtr& target, DbManager* dbManager) {
    OmxKelmotDbPtr root = dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select ComparamSubset";
    std::vector<ODBObjectPtr> subsets;
    // The count is 0 without a root, so the loop body never touches an empty pointer.
    for (uint32_t i = 0, n = root ? root->getComparamSubsetsCount() : 0; i < n; ++i)
        if (ODBObjectPtr s{root->getComparamSubsets(i)}) subsets.push_back(s);
    dlg.AddObjects(ODBObjectPtr(root), subsets);
    // The current subset is not preselected.
    if (dlg.DoModal() != IDOK) return false;
    target = OmxComparamSubsetPtr(dlg.selectedObject);
    return true;
}
