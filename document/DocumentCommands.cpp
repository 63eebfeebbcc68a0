// The document's commands of the Edit and View menus: copy and paste by the focus window, undo
// and redo, the view switch and the small operations beside them.
#include <cstring>

#include "appconfig/settings.h"
#include "document/DatabaseDialogs.h"
#include "document/DocumentIo.h"
#include "hub/DbClipboard.h"
#include "hub/DbManager.h"
#include "hub/EditTargets.h"
#include "document/KelEdiXDoc.h"
#include "hub/ItemInfo.h"
#include "hub/NavigatorTrees.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxdocview.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxgdi.h"
#include "platform/orvadb/orvadb.h"

// Carries out the document's Edit and View commands, with a small test beside them for a screen of
// at least 8 bits per pixel. Copy and paste go by the window that has the focus: edit fields and
// lists handle their own data, while trees lead to database objects passed through the manager's
// clipboard. A database paste sets its target first, then pastes, then refills the data dictionary
// branch. Undo and redo take one step, announce the reload, refresh what depends on the data and
// then navigate to the object of the step. The view switch opens the new frame before it destroys
// the old one.
bool isScreenColorDepthAtLeast8() {
    CClientDC screen(nullptr);
    return screen.GetDeviceCaps(BITSPIXEL) >= 8;
}

namespace {

bool isEditControl(const CWnd* w) { return w && w->IsKindOf(RUNTIME_CLASS(CEdit)); }
bool isRefOrDescriptionField(const CWnd* w) {
    return isWindowOfClass(w, "CRefEdit") || isWindowOfClass(w, "CDescriptionEditDlg");
}

// The dialog that owns an ECU-variant pattern list: its parent window.
VarPatternDlgOps* patternDialogOf(CWnd* w) {
    // The class name is tested first, and the cast still gives null when the parent is not such a
    // dialog, so callers test the result.
    return isWindowOfClass(w, "CECUVariantPatternsControl") ? dynamic_cast<VarPatternDlgOps*>(w->GetParent())
                                                            : nullptr;
}

// The caller owns a reference to the result and must Release it; null means there is no current
// element.
ODBObject* currentElementOf(DbManager& m) { return m.hasCurrentElement() ? m.getCurrentElement() : nullptr; }

// The step's object, when it is not the current element already, is shown where it lives.
void navigateAfterStep(CKelEdiXDoc& doc, DbManager& m, const MString& idText) {
    // The step names its object as decimal text, so "42" becomes 42. Empty or non-numeric text
    // gives 0, and the view stays where it is.
    const uint32_t id = static_cast<uint32_t>(std::strtoul(orvadb::toUtf8(idText).c_str(), nullptr, 10));
    if (!id) return;
    if (ODBObject* current = currentElementOf(m)) {
        const bool same = current->getId() == id;
        current->Release();
        if (same) return;
    }
    ODBObjectPtr object = m.getDatabase()->findObjectById(id);
    LocationTreeOps* tree = doc.getLocationTree();
    if (!object || !tree) return;
    // The tree must find the path first; the manager goes to the object only when that selection
    // worked.
    if (tree->selectByPath(CString(object->getPath()), false)) m.gotoObject(object.get());
}

}  // namespace

// The editing commands dereference m_manager without a test of their own once this returned true,
// so the null test here protects them too.
bool CKelEdiXDoc::isDatabaseEditable() const {
    DbManager* m = m_manager;
    return !m_browserMode && m && m->getDatabase() && !m->isReadOnly() && !m->isEditBlocked();
}

// ---------------------------------------------------------------- copy and paste

void CKelEdiXDoc::OnEditCopy() { copySelection(); }

// True means only that the database clipboard accepted an object. cutElement deletes the current
// element on that answer, so a text copy from an edit field or a copy made by a list must return
// false, or Cut would delete the element as well.
bool CKelEdiXDoc::copySelection() {
    CWaitCursor wait;
    DbManager* m = m_manager;
    if (!m) return false;
    DbClipboard* clipboard = m->getClipboard();
    bool copied = false;
    auto copy = [clipboard, &copied](ODBObject* o) {
        if (clipboard && o) copied = clipboard->copy(o, false);
    };
    CWnd* focus = CWnd::GetFocus();
    if (m_expertViewFrame && focus) {
        ItemTreeOps* items = getItemTree();
        LocationTreeOps* locations = getLocationTree();
        if (items && dynamic_cast<ItemTreeOps*>(focus) == items) {
            if (ODBObject* element = currentElementOf(*m)) {
                // Besides named objects only a data dictionary spec can be copied from the item
                // tree; for another element nothing is copied and false goes back.
                if (element->cast(eOmxClass_NamedObject) || element->getClassId() == eOmxClass_DiagDataDictionarySpec) copy(element);
                element->Release();
            }
        } else if (locations && dynamic_cast<LocationTreeOps*>(focus) == locations) {
            // The object being described decides what is copied: a layer stands for the current
            // layer, a container for itself, and anything else falls to the list of current
            // locations below.
            ODBObjectPtr shown = m->getDescriptionObject();
            if (shown && isTypeOf(shown.get(), eOmxClass_DiagLayer)) {
                copy(m->getCurrentDiagLayer().object());
            } else if (shown && isTypeOf(shown.get(), eOmxClass_DiagLayerContainer)) {
                copy(shown.get());
            } else {
                ODBObject* const candidates[] = {
                    m->getCurrentComparamSpec().object(),      m->getCurrentComparamSubset().object(),
                    m->getCurrentVehicleInfoSpec().object(),   m->getCurrentFlash().object(),
                    m->getCurrentMultipleEcuJobSpec().object(), m->getCurrentEcuConfig().object(),
                    m->getCurrentFunctionDictionary().object(), m->getCurrentCatalog().object()};
                // The order of the list is the priority: the first location that exists is copied
                // and the rest are not tried, even when the clipboard refuses it.
                for (ODBObject* c : candidates)
                    if (c) {
                        copy(c);
                        break;
                    }
            }
            return copied;
        }
    }
    if (focus) {
        if (isEditControl(focus)) {
            // The control copies its own selected text, and copied stays false because no database
            // object was taken.
            focus->SendMessage(WM_COPY, 0, 0);
        } else if (isWindowOfClass(focus, "CECUVariantPatternsControl")) {
            if (VarPatternDlgOps* dialog = patternDialogOf(focus)) dialog->copyToClipboard();
        } else if (auto* list = dynamic_cast<ListEditOps*>(focus)) {
            // The list keeps the clipboard-filled flag itself.
            list->OnEditCopy();
            return false;
        }
        if (m_expertViewFrame && isFocusInComparamTree()) {
            CItemInfo* record = dynamic_cast<ComparamTreeOps*>(focus)->getSelectedRecord();
            ODBObject* object = record ? record->getObject() : nullptr;
            // From the parameter tree only an object directly below a complex parameter is copied;
            // a top-level one has another parent and is passed over.
            if (object && object->getParent() && object->getParent()->getClassId() == eOmxClass_ComplexComparam) copy(object);
        }
    }
    // OnEditPaste stops early while this flag is set, so it has to be cleared for a later paste to
    // reach the database clipboard.
    m->setClipboardFilled(false);
    return copied;
}

// Needs a manager. The target is reset first, so one left by an earlier paste cannot be used when
// the focus is outside the parameter tree.
void CKelEdiXDoc::choosePasteTarget(CWnd* focus) {
    DbManager* m = m_manager;
    m->setPasteTarget(nullptr);
    if (!m_expertViewFrame || !isFocusInComparamTree()) return;
    auto* tree = dynamic_cast<ComparamTreeOps*>(focus);
    // The root item stands for the current element itself; any other selected item gives the
    // object of its record.
    if (tree->getSelectedItemText() == u"Root") {
        ODBObject* element = currentElementOf(*m);
        m->setPasteTarget(element);
        if (element) element->Release();
    } else if (CItemInfo* record = tree->getSelectedRecord()) {
        m->setPasteTarget(record->getObject());
    }
}

// Does nothing unless the current element is a data dictionary spec. The children of the selected
// item are deleted before the refill, so that old items do not stay beside the new ones.
void CKelEdiXDoc::refillDataDictionaryAfterPaste() {
    DbManager* m = m_manager;
    ODBObject* element = currentElementOf(*m);
    const bool dictionary = element && element->getClassId() == eOmxClass_DiagDataDictionarySpec;
    if (element) element->Release();
    ItemTreeOps* tree = dictionary ? getItemTree() : nullptr;
    if (!tree) return;
    ODBObject* layer = m->getCurrentDiagLayer().object();
    if (auto* view = dynamic_cast<CTreeView*>(tree))
        if (HTREEITEM selected = view->GetTreeCtrl().GetSelectedItem()) tree->deleteChildItems(selected, false);
    tree->refillDataDictionaryNode(layer);
    tree->refillLayerItems(layer);
}

void CKelEdiXDoc::OnEditPaste() {
    CWaitCursor wait;
    // An editing command: nothing is pasted into a database that cannot be changed.
    if (!isDatabaseEditable()) return;
    DbManager* m = m_manager;
    CWnd* focus = CWnd::GetFocus();
    if (!focus) return;
    if (isWindowOfClass(focus, "CECUVariantPatternsControl")) {
        if (VarPatternDlgOps* dialog = patternDialogOf(focus)) dialog->pasteFromClipboard();
    } else {
        // A list pastes into itself and ends the command; neither the paste target nor the
        // database paste is touched.
        if (auto* list = dynamic_cast<ListEditOps*>(focus)) {
            list->OnEditPaste();
            return;
        }
        if (m->isClipboardFilled() || isWindowOfClass(focus, "CRefEdit")) return;
    }
    if (isWindowOfClass(focus, "CDescriptionEditDlg")) return;
    if (isEditControl(focus)) {
        // Text goes into the field alone. This return must stay ahead of m->paste(), or a text
        // paste would change the database too.
        focus->SendMessage(WM_PASTE, 0, 0);
        return;
    }
    // The target has to be set before paste(), which takes no argument.
    choosePasteTarget(focus);
    m->paste();
    refillDataDictionaryAfterPaste();
}

void CKelEdiXDoc::OnEditPasteAll() {
    CWaitCursor wait;
    if (!isDatabaseEditable()) return;
    DbManager* m = m_manager;
    // Reset on each call, so a 1 set for a reference control does not carry over to a Paste all
    // made elsewhere.
    m->pasteAsReference = 0;
    CWnd* focus = CWnd::GetFocus();
    if (!focus || isRefOrDescriptionField(focus) || isEditControl(focus)) return;
    if (isWindowOfClass(focus, "CTablerowRefControl") || isWindowOfClass(focus, "DtcRefControl"))
        m->pasteAsReference = 1;
    choosePasteTarget(focus);
    {
        // Off again however the paste ends: a later Paste must not paste references along.
        struct PasteAllMode {
            DbManager* manager;
            ~PasteAllMode() { manager->pasteAllMode = 0; }
        } resetAfterPaste{m};
        const ODBObject* last = m->lastPastedObject.get();
        // The mode is 0 only if the last pasted object is a ComparamRef; with no last object it is
        // 1.
        m->pasteAllMode = last && last->getClassId() == eOmxClass_ComparamRef ? 0 : 1;
        m->paste();
    }
    refillDataDictionaryAfterPaste();
}

// ---------------------------------------------------------------- undo and redo

void CKelEdiXDoc::OnEditUndo() {
    DbManager* m = m_manager;
    ODB* db = m ? m->getDatabase() : nullptr;
    if (!db) return;
    // Pending edits become the step that is taken back.
    if (db->hasPendingChanges()) db->commit(true);
    // Tested after the commit, since that can add a step: with a count of 0 and pending edits
    // there is still something to take back.
    if (db->getUndoCount() == 0) return;
    CWaitCursor wait;
    // The id is kept until the end because navigation looks the object up in the database as it
    // stands after the step, once the reload has been announced.
    const MString id = db->undo();
    m->notifyReload();
    refreshModifiedMark();
    markCheckIfOutOfDate(this);
    dropFindingsOfGoneElements(this);
    navigateAfterStep(*this, *m, id);
}

void CKelEdiXDoc::OnEditRedo() {
    DbManager* m = m_manager;
    ODB* db = m ? m->getDatabase() : nullptr;
    if (!db || db->getRedoCount() == 0) return;
    CWaitCursor wait;
    const MString id = db->redo();
    m->notifyReload();
    refreshModifiedMark();
    markCheckIfOutOfDate(this);
    dropFindingsOfGoneElements(this);
    navigateAfterStep(*this, *m, id);
}

// ---------------------------------------------------------------- view commands

void CKelEdiXDoc::OnHideInheritedData() {
    // The flag flips even without a manager, and the menu's check mark reads it. Setting the
    // current layer as location again makes the change take effect there.
    m_hideInherited = !m_hideInherited;
    DbManager* m = m_manager;
    if (!m) return;
    if (OmxDiagLayerPtr layer = m->getCurrentDiagLayer()) m->setCurrentLocation(layer.object());
    if (auto& update = dbHubServices().updateConsistencyPane) update(m);
}

void CKelEdiXDoc::OnDatabaseOverview() {
    if (auto& show = dbHubServices().showDatabaseOverview) show(m_manager);
}

void CKelEdiXDoc::OnDatabaseProperties() {
    CDbPropertiesDlg dlg;
    dlg.setDbManager(m_manager);
    dlg.DoModal();
}

void CKelEdiXDoc::OnCleanOutputArea() {
    if (COutputView* out = m_manager ? m_manager->getOutputView() : nullptr) out->clearChannel(-1, false);
}

void CKelEdiXDoc::OnElementProperties() {
    if (auto& show = dbHubServices().showElementProperties) show();
}

namespace {

// The flag is set to FALSE first, so callers can read it even when there is no MDI main frame and
// null is returned.
CMDIChildWnd* activeChild(BOOL& maximized) {
    maximized = FALSE;
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    return main ? main->MDIGetActive(&maximized) : nullptr;
}

}  // namespace

// Navigation state is saved while the frame still exists. After MDIDestroy the pointer must not be
// used again.
void CKelEdiXDoc::replaceFrame(CMDIChildWnd* old) {
    saveNavigationState();
    // The frame goes now: the document forgets it before its views leave.
    if (dynamic_cast<CMDIChildWnd*>(m_expertViewFrame) == old) m_expertViewFrame = nullptr;
    if (dynamic_cast<CMDIChildWnd*>(m_ecuViewFrame) == old) m_ecuViewFrame = nullptr;
    old->MDIDestroy();
}

void CKelEdiXDoc::OnSwitchView() {
    BOOL maximized = FALSE;
    CMDIChildWnd* active = activeChild(maximized);
    if (!active) return;
    const bool fromEcuView = dynamic_cast<CECUViewFrame*>(active) != nullptr;
    // With several views allowed, both frames stay: the other one is activated if it exists and
    // opened if not, and nothing is replaced.
    if (getAllowMultiViews() != 0) {
        if (fromEcuView) {
            if (auto* frame = dynamic_cast<CFrameWnd*>(m_expertViewFrame)) activateFrame(frame);
            else openExpertViewFrame(maximized != FALSE);
        } else {
            if (auto* frame = dynamic_cast<CFrameWnd*>(m_ecuViewFrame)) activateFrame(frame);
            else openEcuViewFrame(maximized != FALSE);
        }
        return;
    }
    int opened = 0;
    if (!fromEcuView) {
        CString path;
        if (OmxDiagLayerPtr layer = m_manager ? m_manager->getCurrentDiagLayer() : OmxDiagLayerPtr()) {
            path = CString(layer->getShortName());
            // The path tells variants from other layers: a variant named V1 gives
            // "Variants<::>V1", another layer B1 just "B1", and no layer an empty path.
            if (layer.object()->getClassId() == eOmxClass_EcuVariant) path = u"Variants<::>" + path;
        }
        if (m_manager) m_manager->setEcuViewPath(path);
        opened = openEcuViewFrame(maximized != FALSE);
    } else {
        opened = openExpertViewFrame(maximized != FALSE);
    }
    // The old frame goes only after the new one has opened. If opening fails, the user keeps the
    // current view and the document keeps a frame.
    if (opened == 1) replaceFrame(active);
}

void CKelEdiXDoc::OnSwitchEcu() {
    // Set before the tests, so it holds even when the active window is not an ECU view and nothing
    // else happens.
    m_ecuSwitched = true;
    BOOL maximized = FALSE;
    CMDIChildWnd* active = activeChild(maximized);
    if (!active || !dynamic_cast<CECUViewFrame*>(active)) return;
    if (auto& request = dbHubServices().requestSwitchEcu) request();
    if (m_manager) m_manager->reloadRecentAccessPaths();
    // The switch is requested and the recent paths are reloaded before this, so the new frame
    // opens on the changed state; the old ECU frame is then replaced by one of its own kind.
    if (openEcuViewFrame(maximized != FALSE) == 1) replaceFrame(active);
}
