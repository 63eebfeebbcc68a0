/*
 * Builds the dialogs that pick a table, a table row, or a row for a table's list of referenced
 * rows. Outside the connector case, a search above the context decides the source: a
 * multiple-ECU-job spec limits the candidates to its own dictionary, and without a deciding owner
 * they come from the visible layers. Where a text is passed in, it is matched while the candidates
 * are gathered, so the preselection has to come after the gathering. A cancelled dialog leaves the
 * caller's target and text as they were.
 */
#include "refselect/select/TableSelections.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "editors/special/ModelHelpers.h"
#include "hub/DbManager.h"
#include "platform/orvadb/orvadb.h"
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/select/DtcSelections.h"
#include "refselect/select/SelectionRun.h"

namespace {

// The nearest ancestor of one of the classes, starting with the parent's parent: the table's own
// dictionary and layer never decide.
ODBObjectPtr decidingOwner(const ODBObjectPtr& context, std::initializer_list<DbObjectClass> classes) {
    // A null context, or one without a parent, gives the same empty result as a walk that finds
    // nothing.
    ODBObject* o = context ? context->getParent() : nullptr;
    for (o = o ? o->getParent() : nullptr; o; o = o->getParent())
        if (std::find(classes.begin(), classes.end(), o->getClassId()) != classes.end()) return ODBObjectPtr(o);
    return {};
}

// A null dictionary gives an empty list and null entries are skipped, so callers need to check
// neither.
std::vector<ODBObjectPtr> tablesOf(const OmxDiagDataDictionarySpecPtr& dds) {
    std::vector<ODBObjectPtr> out;
    for (uint32_t i = 0, n = dds ? dds->getTablesCount() : 0; i < n; ++i)
        if (OmxTablePtr t = dds->getTables(i)) out.emplace_back(t);
    return out;
}

// A null layer gives an empty list, and so does a layer whose dictionary is null, through the
// overload above.
std::vector<ODBObjectPtr> tablesOf(const OmxDiagLayerPtr& layer) {
    return layer ? tablesOf(layer->getDiagDataDictionarySpec()) : std::vector<ODBObjectPtr>();
}

// The object is converted to a table first; if that gives null, the count is taken as 0 and the
// list stays empty.
std::vector<ODBObjectPtr> rowsOf(const ODBObjectPtr& table) {
    std::vector<ODBObjectPtr> out;
    OmxTablePtr t(table);
    for (uint32_t i = 0, n = t ? t->getTableRowsCount() : 0; i < n; ++i)
        if (OmxTableRowPtr r = t->getTableRows(i)) out.emplace_back(r);
    return out;
}

// Follows each row reference to the row it points at. References that yield no target are dropped,
// so the list can be shorter than the reference count.
std::vector<ODBObjectPtr> referencedRowsOf(const ODBObjectPtr& table) {
    std::vector<ODBObjectPtr> out;
    OmxTablePtr t(table);
    for (uint32_t i = 0, n = t ? t->getTableRowRefsCount() : 0; i < n; ++i)
        if (OmxTableRowRefPtr r = t->getTableRowRefs(i))
            if (ODBObjectPtr row = r->getTargetTarget()) out.push_back(row);
    return out;
}

// Works on a by-value copy, so the caller's list stays whole, and keeps the order of what remains:
// rows a, b, c without b, d give a, c.
std::vector<ODBObjectPtr> without(std::vector<ODBObjectPtr> rows, const std::vector<ODBObjectPtr>& left) {
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const ODBObjectPtr& r) { return std::find(left.begin(), left.end(), r) != left.end(); }),
               rows.end());
    return rows;
}

// Without a manager the list stays as passed, which for the callers here means empty, and their
// dialog opens without candidates from layers.
void visibleLayers(DbManager* manager, LayerList& layers) {
    if (manager) collectVisibleLayers(manager->getCurrentDiagLayer(), layers);
}

// The remembered match against the typed text; an empty text matches nothing.
void remember(ODBObjectPtr& match, const std::vector<ODBObjectPtr>& candidates, const CString& text, bool last) {
    // With last false the first hit is final. With last true a hit in a later list replaces it,
    // but a later list without a hit does not. If lists 1 and 3 of three match, false keeps the
    // candidate from list 1 and true the one from list 3.
    if (match && !last) return;
    if (ODBObjectPtr m = candidateByName(candidates, text, last)) match = m;
}

// A current target selects itself on the link radio; else the text and its match on the
// short-name radio.
void presetByTarget(SelectReferenceDlg& dlg, const ODBObjectPtr& target, const CString& refText,
                    const ODBObjectPtr& match) {
    if (target) {
        dlg.referenceKind = SelectReferenceDlg::kOdxLink;
        dlg.SetSelectedObject(target);
    } else {
        dlg.referenceKind = SelectReferenceDlg::kSnRef;
        dlg.referenceText = refText;
        // The match may still be null here, when no candidate fitted the typed text.
        dlg.SetSelectedObject(match);
    }
}

// Runs the dialog; on OK the target and the text as the final kind gives them.
template <class TargetPtr>
bool finish(SelectReferenceDlg& dlg, TargetPtr& target, CString& refText) {
    // The results pass through a local outcome, so a cancelled dialog changes neither target nor
    // refText.
    SelectionOutcome outcome;
    if (!runSelection(dlg, outcome)) return false;
    target = TargetPtr(outcome.target);
    refText = outcome.refText;
    return true;
}

// Both checks dereference the context, so they may run only after the null test at the top of the
// selectors.
bool isConnector(const ODBObjectPtr& context) { return context->getClassId() == eOmxClass_TableRowConnector; }
bool isSnRefToRow(const ODBObjectPtr& context) { return context->getClassId() == eOmxClass_SnrefToTablerow; }

}  // namespace

// A connector gets a table object and an emptied text. Other contexts get what runSelection
// reports, starting from the reference kind that presetByTarget sets.
bool selectTable(ODBObjectPtr context, OmxTablePtr& target, CString& refText, DbManager* dbManager) {
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    if (isConnector(context)) {
        dlg.title = u"Select TableRef";
        LayerList layers;
        collectConnectorLayers(context, dbManager, layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) dlg.AddObjects(ODBObjectPtr(layers[i]), tablesOf(layers[i]));
        if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
        if (dlg.DoModal() != IDOK) return false;
        target = OmxTablePtr(dlg.selectedObject);
        refText.Empty();
        return true;
    }
    dlg.mode = isSnRefToRow(context) ? SelectReferenceDlg::kModeSnRef : SelectReferenceDlg::kModeLinkOrSnRef;
    dlg.title = u"Select Table";
    ODBObjectPtr match;
    if (ODBObjectPtr owner = decidingOwner(context, {eOmxClass_MultipleEcuJobSpec})) {
        OmxDiagDataDictionarySpecPtr dds = OmxMultipleEcuJobSpecPtr(owner)->getDiagDataDictionarySpec();
        // A job spec without a dictionary ends here without a dialog; there is no fallback to the
        // layers.
        if (!dds) return false;
        const std::vector<ODBObjectPtr> tables = tablesOf(dds);
        remember(match, tables, refText, true);
        dlg.AddObjects(ODBObjectPtr(dds), tables);
    } else {
        LayerList layers;
        visibleLayers(dbManager, layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
            const std::vector<ODBObjectPtr> tables = tablesOf(layers[i]);
            // With last set to true, the last layer in the list that has a matching table supplies
            // the match.
            remember(match, tables, refText, true);
            dlg.AddObjects(ODBObjectPtr(layers[i]), tables);
        }
    }
    presetByTarget(dlg, ODBObjectPtr(target), refText, match);
    return finish(dlg, target, refText);
}

// Gathers rows table by table from the same kinds of source as selectTable, but a connector gets a
// name here instead of an object.
bool selectTableRow(ODBObjectPtr context, OmxTableRowPtr& target, CString& refText, DbManager* dbManager) {
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    ODBObjectPtr match;
    // Rows below (layer, table); a layer without tables shows no folder, an empty table does.
    auto addLayers = [&](const LayerList& layers, bool last) {
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            for (const ODBObjectPtr& table : tablesOf(layers[i])) {
                const std::vector<ODBObjectPtr> rows = rowsOf(table);
                remember(match, rows, refText, last);
                dlg.AddObjectsUnderPath({ODBObjectPtr(layers[i]), table}, rows);
            }
    };
    if (isConnector(context)) {
        dlg.mode = SelectReferenceDlg::kModeSnRef;
        dlg.title = u"Select TableRow SnRef";
        LayerList layers;
        collectConnectorLayers(context, dbManager, layers);
        // Passing false lets the first table with a matching row win, whereas the layer case
        // further down takes the last one.
        addLayers(layers, false);
        // The connector's row is always a short name: its target never preselects.
        dlg.SetSelectedObject(match);
        if (dlg.DoModal() != IDOK) return false;
        dlg.GetReferenceKind();
        // Clearing target leaves the name in refText as the only result.
        target = OmxTableRowPtr();
        refText = dlg.referenceText;
        return true;
    }
    dlg.mode = SelectReferenceDlg::kModeLinkOrSnRef;
    if (isSnRefToRow(context)) dlg.mode = SelectReferenceDlg::kModeSnRef;
    // Tested after the other modes are set, so for a table-key or table-entry parameter the
    // link-only mode overrides them.
    if (context->isA(eOmxClass_Param)) {
        const int type = paramTypeOf(context.get());
        if (type == eOmxParamType_TableKey || type == eOmxParamType_TableEntry) dlg.mode = SelectReferenceDlg::kModeOdxLink;
    }
    dlg.title = u"Select TableRow";
    if (ODBObjectPtr owner = decidingOwner(context, {eOmxClass_MultipleEcuJobSpec})) {
        for (const ODBObjectPtr& table : tablesOf(OmxMultipleEcuJobSpecPtr(owner)->getDiagDataDictionarySpec())) {
            const std::vector<ODBObjectPtr> rows = rowsOf(table);
            // Tables without rows are skipped here, whereas addLayers passes them on with an empty
            // list. A job spec without a dictionary gives no tables at all, and the dialog still
            // opens.
            if (rows.empty()) continue;
            remember(match, rows, refText, true);
            dlg.AddObjectsUnderPath({table}, rows);
        }
    } else {
        LayerList layers;
        visibleLayers(dbManager, layers);
        addLayers(layers, true);
    }
    presetByTarget(dlg, ODBObjectPtr(target), refText, match);
    return finish(dlg, target, refText);
}

// The result is an object only, so there is no text to match or preset. The class of the owner
// picks the source, and each source has its own rule for the rows it leaves out.
bool selectTableRowForTable(ODBObjectPtr context, OmxTableRowPtr& target, DbManager* dbManager) {
    if (!context) return false;
    SelectReferenceDlg dlg(context, SelectReferenceDlg::kModeOdxLink);
    // When both classes lie above the context, the nearer ancestor decides.
    ODBObjectPtr owner = decidingOwner(context, {eOmxClass_MultipleEcuJobSpec, eOmxClass_FunctionDictionary});
    if (owner && owner->getClassId() == eOmxClass_MultipleEcuJobSpec) {
        dlg.title = u"Select TableRow ";
        // In a job spec the context table's own rows are taken out, but rows it references already
        // stay on offer.
        const std::vector<ODBObjectPtr> own = rowsOf(context);
        for (const ODBObjectPtr& table : tablesOf(OmxMultipleEcuJobSpecPtr(owner)->getDiagDataDictionarySpec())) {
            const std::vector<ODBObjectPtr> rows = without(rowsOf(table), own);
            if (!rows.empty()) dlg.AddObjectsUnderPath({table}, rows);
        }
    } else if (owner) {
        // The dictionary is taken as what it is: it is no multiple-ECU-job spec.
        if (!OmxFunctionDictionaryPtr(owner)) return false;
        dlg.mode = SelectReferenceDlg::kModeSnRef;
        dlg.title = u"Select TableRow SnRef";
        OmxBaseFunctionNodePtr node;
        if (dbManager) {
            const ODBObjectPtr current(dbManager->getCurrentElement(), false);
            node = OmxBaseFunctionNodePtr(current);
            // The current element may itself be the function node or sit directly below one;
            // higher ancestors are not tried.
            if (!node && current) node = OmxBaseFunctionNodePtr(ODBObjectPtr(current->getParent()));
        }
        LayerList layers;
        collectFunctionNodeLayers(node, layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            for (const ODBObjectPtr& table : tablesOf(layers[i])) {
                // No row is filtered out in this branch; just tables without rows are skipped.
                const std::vector<ODBObjectPtr> rows = rowsOf(table);
                if (!rows.empty()) dlg.AddObjectsUnderPath({ODBObjectPtr(layers[i]), table}, rows);
            }
    } else {
        dlg.title = u"Select TableRow ";
        // The layer case skips the context table as a whole and takes the rows it references
        // already out of the other tables. If another table has rows r1 and r2 and r1 is
        // referenced, only r2 is offered; if both are, that table is not added.
        const std::vector<ODBObjectPtr> referenced = referencedRowsOf(context);
        LayerList layers;
        visibleLayers(dbManager, layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            for (const ODBObjectPtr& table : tablesOf(layers[i])) {
                if (table == context) continue;
                const std::vector<ODBObjectPtr> rows = without(rowsOf(table), referenced);
                if (!rows.empty()) dlg.AddObjectsUnderPath({ODBObjectPtr(layers[i]), table}, rows);
            }
    }
    if (target) dlg.SetSelectedObject(ODBObjectPtr(target));
    if (dlg.DoModal() != IDOK) return false;
    // The selected object is the result even where the short-name mode was set above; the name
    // itself is not returned.
    target = OmxTableRowPtr(dlg.selectedObject);
    return true;
}
