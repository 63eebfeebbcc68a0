/*
 * Recognises the Del and Enter keys for a tree of references and, for the second, writes a newly
 * chosen class into the reference.
 */
#include "panels/FunctClassTreeKeys.h"

#include "hub/ModelOperation.h"
#include "panels/PanelSelectors.h"
#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/odb.h"

bool isDeleteKeyDown(const NMHDR* header) {
    const auto* key = reinterpret_cast<const NMTVKEYDOWN*>(header);
    return key && key->wVKey == VK_DELETE;
}

bool isEnterIn(const MSG* msg, const CWnd& tree) {
    return msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && tree.GetSafeHwnd() &&
           msg->hwnd == tree.GetSafeHwnd();
}

bool chooseFunctClassAgain(ODBObject* element, ODBReference* ref, DbManager* manager) {
    OmxFunctClassPtr fc;
    // A null ref stops here before the chooser opens; a chooser that fails or leaves fc empty ends
    // before any model operation starts.
    if (!ref || !callSelectFunctClass(element, fc, manager) || !fc) return false;
    return runModelOperation(manager, [&] { requireWritten(manager, ref->setTarget(fc.object())); });
}
