/*
 * Fills the hook tables of the hub and the field editors with functions that reach the main frame,
 * the application or a list control, so that those parts can call them through the tables. Each
 * hook that needs the frame asks for it at the time of the call. It must therefore be installed
 * before the hooks are used, but the frame need not exist yet.
 */
#include "app/ShellServices.h"

#include "app/KelmixApp.h"
#include "app/MainFrame.h"
#include "dialogs/admin/AtomDocuDlg.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "editors/EditorServices.h"
#include "lists/DiagLayerOverviewDlg.h"
#include "lists/EditListControl.h"
#include "panels/NameEntryDialogs.h"
#include "refselect/entry/ReferenceSelection.h"

// The hooks outlive this call, so they capture the function pointer by value. They keep no frame
// pointer, which could outlast its window; without a frame, commands do nothing.
void installShellServices(CMainFrame* (*frame)()) {
  DbHubServices& hub = dbHubServices();
  hub.showElementProperties = [frame] {
    if (CMainFrame* f = frame()) f->showElementProperties();
  };
  hub.closeElementProperties = [frame](bool fromWindow) {
    if (CMainFrame* f = frame()) f->closeElementProperties(fromWindow);
  };
  hub.switchElementProperties = [frame](DbManager* manager) {
    if (CMainFrame* f = frame()) f->switchElementProperties(manager);
  };
  hub.detachElementProperties = [frame] {
    // Both the frame and its window may be absent; the chained test covers the two cases.
    CMainFrame* f = frame();
    if (CAtomDocuDlg* window = f ? f->elementPropertiesWindow() : nullptr) window->detachDbManager();
  };
  hub.showInterpretationTest = [frame] {
    if (CMainFrame* f = frame()) f->showInterpretationTest();
  };
  // The checks take the switches as 1 or 0; without a frame, the stored options.
  hub.oemRulesCheck = [frame] {
    CMainFrame* f = frame();
    return f ? (f->isOemRulesCheckEnabled() ? 1 : 0) : getCheckOemRules();
  };
  hub.odxRsRulesCheck = [frame] {
    CMainFrame* f = frame();
    return f ? (f->isOdxRSCheckEnabled() ? 1 : 0) : getCheckOdxRS();
  };
  hub.requestSwitchEcu = [frame] {
    if (CMainFrame* f = frame()) f->requestSwitchEcu();
  };
  hub.takeSwitchEcuRequest = [frame] {
    CMainFrame* f = frame();
    // Without a frame there is no request to take, so the answer is false.
    return f && f->takeSwitchEcuRequest();
  };
  hub.loadRuleSetImage = []() -> HBITMAP {
    // Asks the application and not the frame, so it also works while no frame exists.
    auto* app = dynamic_cast<CKelmixApp*>(AfxGetApp());
    return app ? app->loadRuleSetImage() : nullptr;
  };
  hub.updateElementProperties = [frame](CCmdUI* ui) {
    if (CMainFrame* f = frame()) f->updateElementPropertiesCommand(ui);
  };

  hub.showDatabaseOverview = &showDatabaseOverview;
  // Context menus of the hub's views and of the field editors take the toolbar images alike.
  auto menuImages = [frame](CMenu* menu, std::vector<CBitmap*>& bitmaps) {
    if (CMainFrame* f = frame()) f->setMenuItemBitmaps(menu, bitmaps);
  };
  hub.setMenuItemBitmaps = menuImages;

  EditorServices& editors = editorServices();
  editors.setMenuItemBitmaps = menuImages;
  editors.getSelectedRows = [](CEditListControl* list, std::vector<int>& rows) {
    // Cleared before the test of the list, so the caller gets no rows left from an earlier call,
    // even without a list.
    rows.clear();
    if (!list) return;
    CArray<int> selected;
    list->getSelectedRows(selected);
    for (int i = 0; i < selected.GetSize(); ++i) rows.push_back(selected[i]);
  };
  editors.getRowObject = [](CEditListControl* list, int row) -> ODBObject* {
    // The caller gets a borrowed pointer and must not delete it.
    return list ? list->getRowObject(row).get() : nullptr;  // the row keeps its object
  };
  editors.getCellObject = [](CEditListControl* list, ODBObject* rowObject, unsigned column) {
    // Without a list the result is an empty ODBObjectPtr.
    return list ? list->getCellObject(rowObject, static_cast<int>(column)) : ODBObjectPtr();
  };
  // The navigators' short-name / long-name / description dialog.
  installNameEntryDialogs();
  installReferenceSelection();
}
