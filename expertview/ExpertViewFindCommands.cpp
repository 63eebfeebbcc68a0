// Find of the Expert-View: the dialog, then the search of the chosen scope into the "Find" channel.
#include "document/KelEdiXDoc.h"
#include "expertview/ElementSearch.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/FindDialog.h"
#include "hub/DbManager.h"
#include "hub/OutputView.h"

namespace {

// Prefers the view supplied by the hub and falls back to the manager's own; null when neither has
// one.
COutputView* outputArea(DbManager* manager) {
    if (auto& view = dbHubServices().outputView)
        if (COutputView* shown = view()) return shown;
    return manager ? manager->getOutputView() : nullptr;
}

}  // namespace

void CExpertViewFrame::enableCommandUI(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(TRUE);
}

void CExpertViewFrame::OnEditFind() {
    FindDialog dialog(this);
    // Cancelling or leaving the text empty ends here, before the wait cursor appears and anything
    // is searched.
    if (dialog.DoModal() != IDOK || dialog.searchText.IsEmpty()) return;
    CWaitCursor wait;
    DbManager* manager = getDbManager();
    const CString documentPath = m_document ? m_document->GetPathName() : CString();
    // The scope element comes from the dialog's whole-database choice, and the BOOL options are
    // turned into bool by comparing with FALSE.
    runFind(outputArea(manager), documentPath, findScopeElement(manager, dialog.searchWholeDatabase != FALSE),
            dialog.searchText, dialog.matchCase != FALSE, dialog.matchWholeWord != FALSE);
}
