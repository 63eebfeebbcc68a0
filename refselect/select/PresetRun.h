// The steps many selections share once their candidates are in the dialog: the usual preset of
// the two-kind mode (the current target by link, else a short name) and the write-back by the
// final kind.
#pragma once

#include "refselect/dialog/SelectReferenceDlg.h"

// Kind 128 with the target chosen when there is one, else kind 32 (an object chosen by name
// stays); the text field is not preset.
inline void presetLinkOrName(SelectReferenceDlg& dlg, const ODBObjectPtr& target) {
    dlg.referenceKind = target ? SelectReferenceDlg::kOdxLink : SelectReferenceDlg::kSnRef;
    if (target) dlg.SetSelectedObject(target);
}

// Runs the dialog; on OK kind 128 writes the chosen object (cast to the target's class, null
// for a folder or another class) and an empty text, kind 32 no target and the dialog's text.
template <class TargetPtr>
bool runByKind(SelectReferenceDlg& dlg, TargetPtr& target, CString& refText) {
    if (dlg.DoModal() != IDOK) return false;
    if (dlg.GetReferenceKind() == SelectReferenceDlg::kOdxLink) {
        target = TargetPtr(dlg.selectedObject);
        refText.Empty();
    } else {
        target = TargetPtr();
        refText = dlg.referenceText;
    }
    return true;
}
