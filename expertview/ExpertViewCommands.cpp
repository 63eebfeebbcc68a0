// The Expert-View frame's command enabling and its New, Delete, Cut, remove and change commands.
#include <exception>

#include "document/KelEdiXDoc.h"
#include "expertview/CommandRules.h"
#include "expertview/ExpertViewDialogs.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/LayerOps.h"
#include "expertview/NotificationSuspension.h"
#include "hub/DbManager.h"
#include "hub/EditTargets.h"
#include "hub/ItemInfo.h"
#include "lists/EditListControl.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationDialogs.h"
#include "navigators/LocationTree.h"
#include "platform/orvadb/odb.h"

// One shared set of dialog hooks, created on the first call and handed out by reference so that it
// can be filled from elsewhere. A hook may be unset; callers test it first, as
// OnEditMultipleEcuJobSpec does.
ExpertViewDialogs& expertViewDialogs() {
    static ExpertViewDialogs dialogs;
    return dialogs;
}

// ---------------------------------------------------------------- enabling

BOOL CExpertViewFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // Enabling requests for commands in the rule table are answered here, and returning TRUE ends
    // the routing, so an update handler for such a command would not be reached. A call with
    // pHandlerInfo goes to the base class. rule has no value until ruleOf returns true, so that
    // test must stay last in the condition. The focus is read anew for each request.
    expertview::Rule rule;
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra && !pHandlerInfo && expertview::ruleOf(nID, rule)) {
        static_cast<CCmdUI*>(pExtra)->Enable(expertview::isEnabled(rule, {m_document, m_locations, CWnd::GetFocus()}));
        return TRUE;
    }
    return CMDIChildWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Looks at the document's state alone, not at the selection or the focus.
void CExpertViewFrame::enableIfEditable(CCmdUI* cmdUI) {
    if (cmdUI) cmdUI->Enable(expertview::isEditable(m_document));
}

// ---------------------------------------------------------------- New, Delete, Cut

void CExpertViewFrame::OnNew() {
    if (DbManager* manager = getDbManager()) manager->notifyNewCommand();
}

void CExpertViewFrame::OnDelete() {
    DbManager* manager = getDbManager();
    if (!manager || !m_document) return;
    // The first commit closes off pending changes so that they do not mix with the deletion; the
    // second one commits the deletion itself.
    m_document->commitDatabase();
    manager->notifyDeleteCommand();
    m_document->commitDatabase();
}

void CExpertViewFrame::OnEditCut() { cutSelection(); }

// The focus window decides what is cut, and the first matching branch wins. Unlike the remove
// commands, a cut asks no question.
void CExpertViewFrame::cutSelection() {
    CWnd* focus = CWnd::GetFocus();
    DbManager* manager = getDbManager();
    if (!focus || !manager || !m_document) return;
    // Comes first so that a focused text field cuts its own text and not an element.
    if (focus->IsKindOf(RUNTIME_CLASS(CEdit))) {
        focus->SendMessage(WM_CUT);
    } else if (focus == m_items) {
        m_document->cutElement();
    } else if (focus == m_locations) {
        // Removes only after the copy has succeeded; otherwise the element would be gone with
        // nothing to paste. The shown object then picks the removal: a layer container goes by the
        // tree's selected record, anything else by the manager's current object.
        if (m_document->copySelection()) {
            ODBObjectPtr shown = manager->getDescriptionObject();
            if (shown && shown->getClassId() == eOmxClass_DiagLayerContainer) removeSelectedLayerContainer();
            else removeSelectedContainer();
        }
    } else if (auto* comparams = dynamic_cast<ComparamTreeOps*>(focus)) {
        if (m_document->copySelection()) comparams->deleteSelection();
    } else if (auto* list = dynamic_cast<CEditListControl*>(focus)) {
        list->cutRows();
    }
    // Repaints the document's views at once, whichever branch ran, instead of waiting for their
    // next paint message.
    for (POSITION pos = m_document->GetFirstViewPosition(); pos;)
        if (CView* view = m_document->GetNextView(pos)) view->UpdateWindow();
}

// ---------------------------------------------------------------- removals

void CExpertViewFrame::OnRemoveDiagLayerContainer() {
    // Without a selected record the question is not even asked. The record's class is tested after
    // the answer, in removeSelectedLayerContainer.
    if (!m_locations || !m_locations->getSelectedRecord()) return;
    if (AfxMessageBox(u"Do you really want to delete the diaglayer container? \r\n All locations in the container will be deleted!",
                      MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
        removeSelectedLayerContainer();
}

void CExpertViewFrame::OnRemoveContainer() {
    if (AfxMessageBox(u"Do you really want to delete the selected item? ", MB_YESNO | MB_ICONQUESTION) == IDYES)
        removeSelectedContainer();
}

void CExpertViewFrame::removeSelectedLayerContainer() {
    DbManager* manager = getDbManager();
    const CItemInfo* record = m_locations ? m_locations->getSelectedRecord() : nullptr;
    if (!manager || !record || !record->object || record->object->getClassId() != eOmxClass_DiagLayerContainer) return;
    // A pointer of its own, because the object is still needed for objectDeleted after it has left
    // the root, and the tree's record need not last that long.
    ODBObjectPtr container = record->object;
    CWaitCursor wait;
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    if (!root) return;
    bool removed = false;
    {
        // The suspension is limited to this block, so it has ended before the two notifications
        // below are sent.
        NotificationSuspension quiet(manager);
        removed = root->removeDiagLayerContainers(container.get());
    }
    // A refused removal ends here, with no notification and no commit.
    if (!removed) return;
    manager->objectDeleted(container.get());
    manager->objectChanged(root.object());
    if (ODB* db = manager->getDatabase()) db->commit(true);
}

void CExpertViewFrame::removeSelectedContainer() {
    DbManager* manager = getDbManager();
    if (!manager || !m_document) return;
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    if (!root) return;
    m_document->commitDatabase();
    // Set together and only after a successful removal, so a null removed means there is nothing
    // to announce.
    ODBObjectPtr removed, owner;
    {
        NotificationSuspension quiet(manager);
        if (OmxDiagLayerPtr layer = manager->getCurrentDiagLayer()) {
            if (removeLayerFromContainer(layer.object())) {
                owner = layer->getParent();
                removed = layer.object();
            }
        } else {
            // The first current container, in this order, with the root's removal of its kind.
            struct Kind {
                // Pairs an object with the root's member function that removes its kind; a further
                // kind needs just one more row below.
                ODBObjectPtr current;
                bool (OmxKelmotDb::*remove)(ODBObject*);
            };
            const Kind kinds[] = {
                {manager->getCurrentComparamSpec().object(), &OmxKelmotDb::removeComparamSpecs},
                {manager->getCurrentComparamSubset().object(), &OmxKelmotDb::removeComparamSubsets},
                {manager->getCurrentVehicleInfoSpec().object(), &OmxKelmotDb::removeVehicleInfoSpecs},
                {manager->getCurrentFlash().object(), &OmxKelmotDb::removeFlashs},
                {manager->getCurrentPdx().object(), &OmxKelmotDb::removeCatalogs},
                {manager->getCurrentMultipleEcuJobSpec().object(), &OmxKelmotDb::removeMultipleEcuJobSpecs},
                {manager->getCurrentEcuConfig().object(), &OmxKelmotDb::removeEcuConfigs},
                {manager->getCurrentFunctionDictionary().object(), &OmxKelmotDb::removeFunctionDictionaries},
            };
            // Tries the first current object only. The break also follows a failed removal: if a
            // comparam spec and a flash are both current and the spec cannot be removed, the flash
            // is left alone.
            for (const Kind& kind : kinds) {
                if (!kind.current) continue;
                if (((*root).*kind.remove)(kind.current.get())) {
                    removed = kind.current;
                    owner = root.object();
                }
                break;
            }
        }
    }
    // Sent after the suspension has ended, the removed object first and then the owner whose list
    // has changed.
    if (removed) {
        manager->objectDeleted(removed.get());
        manager->objectChanged(owner.get());
    }
    m_document->commitDatabase();
}

// ---------------------------------------------------------------- change

void CExpertViewFrame::editNames(ODBObject* container, const CString& title) {
    DbManager* manager = getDbManager();
    if (!container || !manager) return;
    // Does nothing when the hook is unset. No transaction is opened here, unlike in
    // editInTransaction.
    if (auto& edit = locationDialogs().editSnLnDesc) edit(container, title, 0, manager, nullptr);
}

void CExpertViewFrame::OnEditDiagLayerContainer() {
    const CItemInfo* record = m_locations ? m_locations->getSelectedRecord() : nullptr;
    // Goes by the record selected in the tree, not by a current object of the manager, and ignores
    // records of other classes.
    if (record && record->object && record->object->getClassId() == eOmxClass_DiagLayerContainer)
        editNames(record->object, u"Change DiagLayerContainer");
}

// This and the next three handlers need no test for a missing object, because editNames ignores a
// null container.
void CExpertViewFrame::OnEditVehicleInfoSpec() {
    if (DbManager* m = getDbManager()) editNames(m->getCurrentVehicleInfoSpec().object(), u"Change VehicleInfo Spec");
}
void CExpertViewFrame::OnEditFlashSpec() {
    if (DbManager* m = getDbManager()) editNames(m->getCurrentFlash().object(), u"Change Flash Spec");
}
void CExpertViewFrame::OnEditEcuConfig() {
    if (DbManager* m = getDbManager()) editNames(m->getCurrentEcuConfig().object(), u"Change Ecu Configuration");
}
void CExpertViewFrame::OnEditFunctionDictionary() {
    if (DbManager* m = getDbManager()) editNames(m->getCurrentFunctionDictionary().object(), u"Change Function Dictionary");
}

void CExpertViewFrame::OnEditMultipleEcuJobSpec() {
    DbManager* manager = getDbManager();
    OmxMultipleEcuJobSpecPtr spec = manager ? manager->getCurrentMultipleEcuJobSpec() : OmxMultipleEcuJobSpecPtr();
    if (spec && expertViewDialogs().editMultipleEcuJobSpec) expertViewDialogs().editMultipleEcuJobSpec(spec, manager, this);
}

void CExpertViewFrame::OnEditDiagLayer() { editSelectedContainer(); }

// Runs the layer dialog so that Cancel can take back what it has already written: the changes are
// gathered in one transaction and undone afterwards if there were any.
void CExpertViewFrame::editInTransaction(ODBObject* container) {
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!db || !container || !locationDialogs().editLayer) return;
    db->commit(true);
    // Read after the commit, so earlier pending changes are already counted. If it is 4 here and 5
    // after a cancelled dialog, the dialog has written something and one undo removes it. If it is
    // still 4, an undo would take back an older change.
    const uint32_t undoCount = db->getUndoCount();
    db->beginTransaction();
    INT_PTR result = IDCANCEL;
    try {
        result = locationDialogs().editLayer(container, manager, manager->isReadOnly(), nullptr);
    } catch (...) {
        // The transaction has to be closed on this way out too, or it would stay open after the
        // exception.
        db->endTransaction();
        throw;
    }
    db->endTransaction();
    if (result == IDOK) return;
    // Commits first so that whatever the cancelled dialog wrote shows up in the undo count
    // compared next.
    db->commit(true);
    if (db->getUndoCount() != undoCount && m_document) m_document->OnEditUndo();
}

// The first current object in this order is edited. Comparam specs and subsets get the name
// dialog; layers, vehicle info specs and flashes get the layer dialog with its undo on Cancel.
// OnEditVehicleInfoSpec and OnEditFlashSpec open the name dialog for the same objects.
void CExpertViewFrame::editSelectedContainer() {
    DbManager* manager = getDbManager();
    if (!manager || !manager->getDatabase()) return;
    if (OmxDiagLayerPtr layer = manager->getCurrentDiagLayer()) {
        editInTransaction(layer.object());
    } else if (OmxComparamSpecPtr spec = manager->getCurrentComparamSpec()) {
        editNames(spec.object(), u"Change ComparamSpec");
    } else if (OmxComparamSubsetPtr subset = manager->getCurrentComparamSubset()) {
        editNames(subset.object(), u"Change ComparamSubset");
    } else if (OmxVehicleInfoSpecPtr info = manager->getCurrentVehicleInfoSpec()) {
        editInTransaction(info.object());
    } else if (OmxFlashPtr flash = manager->getCurrentFlash()) {
        editInTransaction(flash.object());
    }
}

// ---------------------------------------------------------------- value trees

void CExpertViewFrame::OnAddComplexValueStructure() {
    // The cast gives null when no window has the focus or the focused one is no value tree, and
    // the command then does nothing.
    if (auto* values = dynamic_cast<ValueTreeOps*>(CWnd::GetFocus())) values->addComplexValueStructure();
}

void CExpertViewFrame::OnSetComplexDefaultValue() {
    if (auto* values = dynamic_cast<ValueTreeOps*>(CWnd::GetFocus())) values->setComplexDefaultValue();
}
