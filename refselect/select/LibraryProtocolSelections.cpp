/*
 * Runs the selection dialogs for a library, a protocol and an ODX file. Each function works out
 * where candidates may come from, fills the dialog, preselects the present target and, once
 * confirmed, writes both the target and the dialog's reference text. Cancelling changes neither.
 * The library and protocol functions drive the dialog themselves, while the file one goes through
 * presetSelection and runSelection, which carry the text of an external file in and out.
 */
#include "refselect/select/LibraryProtocolSelections.h"

#include <unordered_set>

#include "hub/DbManager.h"
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/collect/ParameterPaths.h"
#include "refselect/select/SelectionRun.h"

bool selectLibrary(ODBObjectPtr context, OmxLibraryPtr& target, CString& text, DbManager* dbManager) {
    // Only a prog-code that has a parent is accepted, since the parent decides which layers supply
    // the libraries.
    OmxProgCodePtr code(context);
    ODBObject* parent = code ? context->getParent() : nullptr;
    if (!parent) return false;
    std::vector<ODBObjectPtr> layers;
    // A job names its layers by reference, so each referenced layer is a source. Under any other
    // parent the manager's current layer is the single source, and without a manager there is
    // none.
    if (OmxMultipleEcuJobPtr job{parent}) {
        for (uint32_t i = 0, n = job->getDiagLayerRefsCount(); i < n; ++i)
            layers.push_back(job->getDiagLayerRefsTarget(i));
    } else if (dbManager) {
        layers.emplace_back(dbManager->getCurrentDiagLayer());
    }
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select Library Ref";
    // Unresolved layer references and a missing current layer are in the list as null and are
    // dropped here.
    for (const ODBObjectPtr& layer : layers)
        if (layer) dlg.AddObjects(layer, listItems(layer.get(), "Librarys"));
    dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxLibraryPtr(dlg.selectedObject);
    text = dlg.referenceText;
    return true;
}

bool selectProtocol(ODBObjectPtr context, OmxProtocolPtr& target, DbManager* dbManager, CString& text) {
    if (!context) return false;
    OmxKelmotDbPtr root = dbManager ? dbManager->getDatabaseRoot() : OmxKelmotDbPtr();
    const bool ofComparamRef = context->getClassId() == eOmxClass_ComparamRef;
    // A comparam reference names only protocols its layer inherits from.
    std::unordered_set<ODBObject*> allowed;
    // Without a manager the set stays empty, which for a comparam reference means that no protocol
    // is allowed, not that all are.
    if (ofComparamRef && dbManager) {
        ProtocolList protocols;
        collectParentProtocols(dbManager->getCurrentDiagLayer(), protocols);
        for (INT_PTR i = 0; i < protocols.GetSize(); ++i) allowed.insert(protocols[i].object());
    }
    LayerList all;
    collectLayersOfType(root, eOmxClass_Protocol, all);
    SelectReferenceDlg dlg(context, ofComparamRef ? SelectReferenceDlg::kModeSnRef : SelectReferenceDlg::kModeOdxLink);
    dlg.title = u"Select Protocol ";
    std::vector<ODBObjectPtr> candidates;
    // The filter compares object identity, not names. With protocols A, B and C in the database
    // and a layer inheriting from B alone, a comparam reference is offered B, any other context
    // all three.
    for (INT_PTR i = 0; i < all.GetSize(); ++i)
        if (!ofComparamRef || allowed.count(all[i].object())) candidates.emplace_back(all[i]);
    if (root) dlg.AddObjects(ODBObjectPtr(root), candidates);
    // A given target wins over the text. Otherwise the name is looked up among the filtered
    // candidates, so a protocol that is not offered is not preselected by name.
    dlg.SetSelectedObject(target ? ODBObjectPtr(target) : candidateByName(candidates, text, true));
    if (dlg.DoModal() != IDOK) return false;
    target = OmxProtocolPtr(dlg.selectedObject);
    text = dlg.referenceText;
    return true;
}

bool selectOdxFileRef(ODBObjectPtr context, OmxOdxCategoryPtr& target, CString& text, DbManager* dbManager) {
    OmxKelmotDbPtr root;
    // The context's own database is consulted only when there is no manager; a manager whose root
    // is empty does not fall back to it.
    if (dbManager) root = dbManager->getDatabaseRoot();
    else if (context && context->getDatabase()) root = context->getDatabase()->getRoot();
    SelectionPreset preset;
    preset.target = target.object();
    // An external file has a path and no document to select, so its stored path is preset as text.
    // For other contexts the target alone is preset.
    if (OmxFileProxyPtr proxy{context}; proxy && isExternalFile(*proxy)) preset.refText = CString(proxy->getStoredPath());
    std::vector<ODBObjectPtr> documents;
    for (const OmxOdxCategoryPtr& document : collectOdxFiles(root)) documents.emplace_back(document);
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeFile);
    dlg.title = u"Select Reference . . .";
    if (root) dlg.AddObjects(ODBObjectPtr(root), documents);
    presetSelection(dlg, preset);
    SelectionOutcome outcome;
    if (!runSelection(dlg, outcome)) return false;
    target = OmxOdxCategoryPtr(outcome.target);
    // Target and text are taken from the same outcome, so a switch from document to external path,
    // or back, replaces both together.
    text = outcome.refText;
    return true;
}
