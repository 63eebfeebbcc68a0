/*
 * Moves reference values into the dialog and back out, with the dialog's mode deciding which
 * fields take part. presetSelection comes before the dialog; runSelection shows it and sorts the
 * result into an outcome. The mode therefore has to be final before the first and stay unchanged
 * until the second returns. candidateByName turns a short name into the object to select.
 */
#include "refselect/select/SelectionRun.h"

void presetSelection(SelectReferenceDlg& dlg, const SelectionPreset& preset) {
    switch (dlg.mode) {
    case SelectReferenceDlg::kModeSnRef:
        dlg.referenceText = preset.refText;
        break;
    case SelectReferenceDlg::kModeLinkOrSnRef:
        dlg.referenceKind = preset.target ? SelectReferenceDlg::kOdxLink : SelectReferenceDlg::kSnRef;
        dlg.referenceText = preset.refText;
        break;
    case SelectReferenceDlg::kModeSnRefOrPath: {
        const bool path = preset.kind == SelectReferenceDlg::kSnPathRef;
        dlg.referenceKind = path ? SelectReferenceDlg::kSnPathRef : SelectReferenceDlg::kSnRef;
        dlg.referenceText = path ? preset.pathText : preset.refText;
        break;
    }
    case SelectReferenceDlg::kModeFile:
        // A target hides the text; a text alone starts as a short name, and with neither the link
        // kind is the start.
        dlg.referenceKind = preset.target || preset.refText.IsEmpty() ? SelectReferenceDlg::kOdxLink
                                                                      : SelectReferenceDlg::kSnRef;
        dlg.referenceText = preset.target ? CString() : preset.refText;
        break;
    default:
        break;
    }
    // A null target leaves the selection alone, so one set by the caller survives.
    if (preset.target) dlg.SetSelectedObject(ODBObjectPtr(preset.target));
}

bool runSelection(SelectReferenceDlg& dlg, SelectionOutcome& outcome) {
    if (dlg.DoModal() != IDOK) return false;
    outcome = SelectionOutcome();
    // The flags follow the mode, not the final kind, so the text not in use goes back empty: with
    // the path A.B confirmed, refText is empty and still written, which clears the old SNREF.
    outcome.writesRefText = dlg.mode != SelectReferenceDlg::kModeOdxLink;
    outcome.writesPathText = dlg.mode == SelectReferenceDlg::kModeSnRefOrPath;
    switch (dlg.mode) {
    case SelectReferenceDlg::kModeSnRef:
    case SelectReferenceDlg::kModeSnPathRef:
        outcome.refText = dlg.referenceText;
        break;
    case SelectReferenceDlg::kModeLinkOrSnRef:
    case SelectReferenceDlg::kModeFile:
        if (dlg.GetReferenceKind() == SelectReferenceDlg::kOdxLink) outcome.target = dlg.selectedObject;
        else outcome.refText = dlg.referenceText;
        break;
    case SelectReferenceDlg::kModeSnRefOrPath:
        if (dlg.GetReferenceKind() == SelectReferenceDlg::kSnPathRef) outcome.pathText = dlg.referenceText;
        else outcome.refText = dlg.referenceText;
        break;
    default:
        outcome.target = dlg.selectedObject;
        break;
    }
    return true;
}

ODBObjectPtr candidateByName(const std::vector<ODBObjectPtr>& candidates, const CString& name, bool last) {
    ODBObjectPtr found;
    if (name.IsEmpty()) return found;
    const MString wanted(name.GetString());
    for (const ODBObjectPtr& c : candidates)
        if (c && c->getShortName() == wanted) {
            found = c;
            if (!last) break;
        }
    return found;
}

bool runAfterGathering(SelectReferenceDlg& dlg, GatheringWaitCursor& cursor) {
    // Ending a cursor that has ended already does nothing, so the caller may have called end()
    // before.
    cursor.end();
    return dlg.DoModal() == IDOK;
}
