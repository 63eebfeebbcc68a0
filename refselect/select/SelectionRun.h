// What every selection does in the same way: preset the dialog from the current target and
// texts as its mode asks, run it, and on OK write the outcome back by the final kind. Outputs
// are written only after OK; a selection of the wrong class clears the target.
#pragma once

#include <optional>
#include <vector>

#include "refselect/dialog/SelectReferenceDlg.h"

// The current reference given to a selection: its target, its SNREF text and, for selections of
// short-name paths, its SNPATHREF text (kind 32 or 2 picks which one is in use).
struct SelectionPreset {
    ODBObject* target = nullptr;
    CString refText;
    CString pathText;
    int kind = 0;
};

// The outcome of a confirmed dialog, as the mode writes it back.
struct SelectionOutcome {
    ODBObjectPtr target;
    CString refText;
    CString pathText;
    // Which texts the mode writes back: none for the tree alone.
    bool writesRefText = false;
    bool writesPathText = false;
};

// Sets kind, text and selected object by the dialog's mode.
void presetSelection(SelectReferenceDlg& dlg, const SelectionPreset& preset);
// Runs the dialog; on OK fills the outcome by the final kind and returns true.
bool runSelection(SelectReferenceDlg& dlg, SelectionOutcome& outcome);

// The first (or last) candidate whose short name is the text, exactly; null for an empty text.
ODBObjectPtr candidateByName(const std::vector<ODBObjectPtr>& candidates, const CString& name, bool last = false);

// A whole selection over a typed target and its texts: preset, run, write back on OK only.
template <class TargetPtr>
bool runTypedSelection(SelectReferenceDlg& dlg, TargetPtr& target, CString* refText = nullptr,
                       CString* pathText = nullptr, int currentKind = 0) {
    SelectionPreset preset;
    preset.target = target.object();
    if (refText) preset.refText = *refText;
    if (pathText) preset.pathText = *pathText;
    preset.kind = currentKind;
    presetSelection(dlg, preset);
    SelectionOutcome outcome;
    if (!runSelection(dlg, outcome)) return false;
    target = TargetPtr(outcome.target);
    if (refText && outcome.writesRefText) *refText = outcome.refText;
    if (pathText && outcome.writesPathText) *pathText = outcome.pathText;
    return true;
}

// The wait cursor of a selection that gathers for long: it covers the gathering only and is ended
// before the dialog runs, since the application's cursor would otherwise stay over the dialog.
class GatheringWaitCursor {
public:
    GatheringWaitCursor() { m_cursor.emplace(); }
    void end() { m_cursor.reset(); }

private:
    std::optional<CWaitCursor> m_cursor;
};

// Runs the dialog after ending the gathering's wait cursor; true on OK.
bool runAfterGathering(SelectReferenceDlg& dlg, GatheringWaitCursor& cursor);
