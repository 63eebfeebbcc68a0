// What the tests of the data-object, compu-method and flash panels share: the frame's panel
// closed again, the no-write check around opening and closing, enabled and visible items.
#pragma once

#include <functional>
#include <string>

#include "panel_fixture.h"
#include "platform/orvadb/odb.h"

namespace panelstest {

// Destroys and deletes the panel the host's frame holds.
inline void closePanel(PanelHost& h) {
    if (!h.host.frame.subDialog) return;
    h.host.frame.subDialog->DestroyWindow();
    delete h.host.frame.subDialog;
    h.host.frame.subDialog = nullptr;
}

// Runs step with every change committed before and after: true when it wrote nothing.
inline bool writesNothing(ODB* db, const std::function<void()>& step) {
    db->commit(true);
    const uint32_t before = db->getUndoCount();
    step();
    const bool pending = db->hasPendingChanges();
    db->commit(true);
    return !pending && db->getUndoCount() == before;
}

inline bool itemEnabled(CWnd* panel, UINT id) {
    CWnd* w = panel->GetDlgItem(id);
    return w && w->IsWindowEnabled();
}
inline bool itemVisible(CWnd* panel, UINT id) {
    CWnd* w = panel->GetDlgItem(id);
    return w && (w->GetStyle() & WS_VISIBLE) != 0;
}
inline std::string itemText(CWnd* panel, UINT id) {
    CString t;
    if (CWnd* w = panel->GetDlgItem(id)) w->GetWindowText(t);
    return u8(t);
}

}  // namespace panelstest
