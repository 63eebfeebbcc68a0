/*
 * Carries out New, Delete and Change for the task pages on the lists and wizards they pass in,
 * keeping no state between calls. Change and New run a dialog inside a CWizardBracket and call
 * undoBack unless its result counts as success, so a cancelled command leaves the database where
 * it began. New also holds back notifications until the outcome is known. Delete uses no bracket
 * and leaves the removal itself to the caller's function.
 */
#include "ecuview/pages/EcuViewPageCommands.h"

#include <algorithm>
#include <vector>

#include "expertview/NotificationSuspension.h"
#include "navigators/WizardBitmap.h"
#include "hub/DbManager.h"
#include "lists/EditListControl.h"
#include "platform/mfc/afxframe.h"
#include "panels/PanelListColumns.h"
#include "platform/orvadb/odb.h"
#include "platform/pellacor/WizardBracket.h"
#include "platform/pellacor/wizard.h"

namespace ecupage {

CEditListControl* focusedList(std::initializer_list<CEditListControl*> lists) {
    for (CEditListControl* list : lists)
        if (list && listHasFocus(*list)) return list;
    return nullptr;
}

void endEdits(std::initializer_list<CEditListControl*> lists) {
    // Null entries and lists whose window does not exist are passed over, so a page may call this
    // at any stage of its life.
    for (CEditListControl* list : lists)
        if (list && list->GetSafeHwnd()) list->endEdit(true);
}

bool focusInsideFrameOf(CWnd* window) {
    CWnd* focus = CWnd::GetFocus();
    if (!window || !window->GetSafeHwnd() || !focus) return false;
    // The nearest frame holding the window: the ECU-View's child frame with its tree and page host.
    CWnd* scope = window;
    // Without a frame above it the window itself stays the scope, and the focus must then be in it
    // or its children.
    for (CWnd* w = window->GetParent(); w; w = w->GetParent())
        if (dynamic_cast<CFrameWnd*>(w)) {
            scope = w;
            break;
        }
    // GetFocus may return a temporary CWnd for the same window, so handles are compared besides
    // pointers. IsChild is true for descendants only, hence the separate test for the scope
    // itself.
    return focus == scope || focus->m_hWnd == scope->m_hWnd || scope->IsChild(focus);
}

namespace {
// The two codes are not interchangeable: a wizard closed with IDOK counts as cancelled, and so
// does an editor closed with ID_WIZFINISH.
bool succeeded(INT_PTR result, Ending ending) { return result == (ending == Ending::Wizard ? ID_WIZFINISH : IDOK); }

// Runs the wizard in the bracket; anything but success goes back to the count noted at the start.
bool runBracketed(CWizardBracket& bracket, CDialog& wizard, Ending ending) {
    bracket.run(wizard, ending == Ending::Wizard ? CWizardBracket::SecondCommit::AfterWizard
                                                 : CWizardBracket::SecondCommit::BeforeWizard);
    if (succeeded(bracket.result(), ending)) return true;
    bracket.undoBack();
    return false;
}
}  // namespace

bool editSelectedRow(DbManager* manager, CEditListControl& list, DbObjectClass elementClass, const MakeWizard& wizard,
                     Ending ending) {
    CArray<int> rows;
    list.getSelectedRows(rows);
    if (rows.GetSize() > 1) {
        AfxMessageBox(u"More than one line selected. Change is not possible!", MB_OK);
        return false;
    }
    if (rows.GetSize() == 0) return false;
    CLineItemData* line = list.getLineData(rows[0]);
    if (!line || line->state != 1 || !line->object) return false;
    ODBObjectPtr element(line->object->cast(elementClass));
    if (!element || !manager) return false;
    WizardBitmap bitmap;
    CWizardBracket bracket(manager->getDatabase());
    std::unique_ptr<CDialog> dialog = wizard(element.get(), bitmap.handle());
    if (!dialog) return false;
    return runBracketed(bracket, *dialog, ending);
}

bool createWithWizard(DbManager* manager, const CreateSteps& steps) {
    if (!manager || !steps.create) return false;
    WizardBitmap bitmap;
    // Declared before the bracket, so on an early return the bracket is destroyed first, while
    // notifications are still held back.
    NotificationSuspension quiet(manager);
    CWizardBracket bracket(manager->getDatabase());
    ODBObjectPtr element = steps.create();
    if (!element) {
        bracket.undoBack();
        return false;
    }
    manager->getDatabase()->commit(true);
    // Without a wizard function, or when it returns null, ok stays false and the new element is
    // undone as after a cancel.
    std::unique_ptr<CDialog> dialog = steps.wizard ? steps.wizard(element.get(), bitmap.handle()) : nullptr;
    bool ok = false;
    if (dialog) {
        bracket.run(*dialog, CWizardBracket::SecondCommit::BeforeWizard);
        // Runs before the result is judged, so after a cancel undoBack covers this commit too.
        if (steps.secondCommit) manager->getDatabase()->commit(true);
        ok = succeeded(bracket.result(), steps.ending);
    }
    if (!ok) {
        // Taken back while the views still hear nothing: none of them ever sees the element.
        bracket.undoBack();
        return false;
    }
    quiet.resume();
    if (steps.announce) steps.announce(element.get());
    else manager->objectInserted(element.get());
    return true;
}

int deleteSelectedOwnRows(CEditListControl& list, DbObjectClass elementClass, const std::function<void(ODBObject*)>& remove) {
    CArray<int> selected;
    list.getSelectedRows(selected);
    std::vector<int> rows;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i) rows.push_back(selected[i]);
    std::sort(rows.begin(), rows.end());
    // Objects are collected before the first removal, because removing one may shift the row
    // numbers still to be read.
    std::vector<ODBObjectPtr> objects;
    for (int row : rows) {
        CLineItemData* line = list.getLineData(row);
        if (!line || line->state != 1 || !line->object) continue;
        if (ODBObject* element = line->object->cast(elementClass)) objects.emplace_back(element);
    }
    for (ODBObjectPtr& element : objects) remove(element.get());
    return static_cast<int>(objects.size());
}

}  // namespace ecupage
