#include "dialogs/flash/RowPanels.h"

#include "hub/DbManager.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "platform/orvadb/odb.h"

void commitOf(DbManager* manager) {
    if (ODB* db = manager ? manager->getDatabase() : nullptr) db->commit(true);
}

bool gridCommandApplies(const CSubDialog& panel, CEditListControl& grid) {
    if (panel.readOnly) return false;
    grid.endEdit(true);
    return listHasFocus(grid);
}

void removeChosenRows(CEditListControl& grid, DbObjectClass rowClass, const std::function<void(ODBObject*)>& remove,
                      DbManager* manager) {
    for (const ODBObjectPtr& row : selectedRowObjects(grid))
        if (row && row->isA(rowClass)) remove(row.get());
    commitOf(manager);
}

int showFrameOfTab(CTabCtrl& tabs, std::initializer_list<CSubDlgFrame*> frames) {
    int index = tabs.GetCurSel();
    if (index < 0) {
        tabs.SetCurSel(0);
        index = 0;
    }
    if (index >= static_cast<int>(frames.size())) return index;
    int i = 0;
    for (CSubDlgFrame* frame : frames) frame->ShowWindow(i++ == index ? SW_SHOW : SW_HIDE);
    return index;
}

void dropFramePanel(CSubDlgFrame& frame) {
    CSubDialog* panel = frame.subDialog;
    if (!panel) return;
    frame.subDialog = nullptr;
    if (panel->GetSafeHwnd()) panel->DestroyWindow();
    delete panel;
}
