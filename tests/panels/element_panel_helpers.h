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

// A database of real files beside a host page: the file tests' common set-up.
struct ImportedDatabase {
    TestApp app;
    TempDir tmp;
    DbManager manager{nullptr};
    CPanelHost host;

    // Opens a new database and the host; import fills it (true when it did).
    bool open(const std::function<bool(ODB*)>& import) {
        if (!manager.openDatabase(tmp.file("files.qyd"), false) || !import(manager.getDatabase())) return false;
        manager.getDatabase()->commit(true);
        if (!host.Create(IDD_PANEL_HOST, nullptr)) return false;
        host.setDbManager(&manager);
        return host.frame.SubclassDlgItem(IDC_PANEL_FRAME, &host);
    }
    // Builds the panel in the host's frame, runs check on it and closes it again.
    template <class Panel>
    void showAndClose(Panel* panel, UINT templateId, const std::function<void(Panel*)>& check) {
        host.frame.createSubDialog(panel, templateId, false);
        check(panel);
        host.frame.subDialog->DestroyWindow();
        delete host.frame.subDialog;
        host.frame.subDialog = nullptr;
    }
    ~ImportedDatabase() {
        if (host.GetSafeHwnd()) host.DestroyWindow();
        manager.closeDatabase(true, false);
    }
};

}  // namespace panelstest
