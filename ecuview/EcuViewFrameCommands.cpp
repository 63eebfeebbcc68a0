// The ECU-View frame's commands: the wizard launchers, "New data", the copy of a service with
// its request, the tree's context menu and the ECU search.
#include <memory>

#include "document/DocumentJobs.h"
#include "document/KelEdiXDoc.h"
#include "ecuview/EcuSearch.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "expertview/ElementSearch.h"
#include "expertview/ExpertViewFrame.h"
#include "expertview/FindDialog.h"
#include "expertview/LayerCopies.h"
#include "expertview/NotificationSuspension.h"
#include "navigators/WizardBitmap.h"
#include "panels/PanelFunctions.h"
#include "hub/DbManager.h"
#include "platform/orvadb/odb.h"
#include "hub/ItemInfo.h"
#include "hub/ModelOperation.h"
#include "hub/OutputView.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pellacor/WizardBracket.h"
#include "platform/pellacor/wizard.h"

namespace {

constexpr UINT kContextMenus = 311;

// Creates the dictionary when the layer has none. That is a change to the database, so call it
// only after the bracket is open.
OmxDiagDataDictionarySpecPtr dictionaryOf(const OmxDiagLayerPtr& layer) {
    return layer ? layer->getOrCreateDiagDataDictionarySpec() : OmxDiagDataDictionarySpecPtr();
}

// The view the hub shows comes first; the manager's is the fallback, and null is possible when
// there is neither.
COutputView* outputArea(DbManager* manager) {
    if (auto& view = dbHubServices().outputView)
        if (COutputView* shown = view()) return shown;
    return manager ? manager->getOutputView() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- the launchers

namespace {

// Runs a launcher's wizard between the commits of a bracket opened before the element was
// made: a run that does not finish (or throws) is taken back to the noted count.
INT_PTR runBracketed(CWizardBracket& bracket, CDialog& wizard, ODB* db, UINT finish) {
    // The bracket must be opened before the caller appends its element, as undoBack returns to the
    // count noted then. The finish value differs by dialog: ID_WIZFINISH for wizards, IDOK for the
    // DTC editor. Callers test the returned result again before touching the tree.
    INT_PTR result = IDCANCEL;
    try {
        // Closes the element's creation as a step of its own before the wizard starts. It stands
        // inside the try, so a failing commit also counts as a cancel.
        db->commit(true);
        result = wizard.DoModal();
    } catch (...) {
        // Cancelled: what the run wrote is taken back below; the author learns why.
        tellCaughtFailure();
        result = IDCANCEL;
    }
    // Also needed after a cancel: what the wizard has written so far must be committed before
    // undoBack can take it back.
    db->commit(true);
    if (result != static_cast<INT_PTR>(finish)) bracket.undoBack();
    return result;
}

}  // namespace

void CEcuViewChildFrame::runServiceWizard(OmxDiagLayerPtr layer, ODBObject* object) {
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    CEcuViewTreeView* t = tree();
    if (!layer || !db || !t) return;
    // Declared before the wizard and therefore destroyed after it, so the bitmap handle stays
    // valid as long as the wizard uses it.
    WizardBitmap bitmap;
    HBITMAP header = bitmap.handle();
    CWizardBracket bracket(db);
    OmxDiagServicePtr service(layer->appendDiagComms(eOmxClass_DiagService).get());
    if (!service) return bracket.undoBack();
    // Only a selected function class is linked to the new service; started from another service,
    // the new one gets no reference.
    if (object && object->isA(eOmxClass_FunctClass)) service->addFunctClassRefs(object);
    CWizardService wizard(u"Service Wizard", importProgressCallback, layer.get(),
                          reinterpret_cast<OmxDiagComm*>(service.get()), 1, nullptr, 0, header, nullptr, header);
    if (runBracketed(bracket, wizard, db, ID_WIZFINISH) != ID_WIZFINISH) return;
    // Selects the current record again before the tree changes, then inserts and selects the new
    // item; the rebuild comes last.
    manager->selectEcuViewElement(t->getSelectionRecord());
    t->insertObjectItems(service.get(), true);
    t->rebuildKeepingPlace();
}

namespace {

// The data-object wizards' common run: a new element of the layer's data dictionary, the wizard
// over it, and on Finish the tree brought up to date (with the new item selected when shown).
template <class Wizard, class Make>
void runDataObjectWizard(DbManager* manager, CEcuViewTreeView* t, const OmxDiagLayerPtr& layer, LPCTSTR title,
                         Make make, bool showItem) {
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!layer || !db || !t) return;
    WizardBitmap bitmap;
    HBITMAP header = bitmap.handle();
    CWizardBracket bracket(db);
    OmxDiagDataDictionarySpecPtr dd = dictionaryOf(layer);
    // Without a dictionary this is an empty pointer of the type that make returns, so both
    // failures end in the same test. The undo then also removes a dictionary created just above.
    auto element = dd ? make(dd) : decltype(make(dd))();
    if (!element) return bracket.undoBack();
    Wizard wizard(title, layer.get(), reinterpret_cast<OmxDopBase*>(element.get()), nullptr, 0, header, nullptr,
                  header);
    if (runBracketed(bracket, wizard, db, ID_WIZFINISH) != ID_WIZFINISH) return;
    // With showItem false the tree is only rebuilt and no new item is selected.
    if (showItem) {
        manager->selectEcuViewElement(t->getSelectionRecord());
        t->insertObjectItems(element.get(), true);
    }
    t->rebuildKeepingPlace();
}

}  // namespace

void CEcuViewChildFrame::runDtcDopWizard(OmxDiagLayerPtr layer) {
    runDataObjectWizard<CWizardDTC>(getDbManager(), tree(), layer, u"Dtc-Dop Wizard",
                                    [](const OmxDiagDataDictionarySpecPtr& dd) { return dd->appendDtcDops(); }, true);
}

void CEcuViewChildFrame::runEnvDataDescWizard(OmxDiagLayerPtr layer) {
    runDataObjectWizard<CWizardEnvDataDesc>(
        getDbManager(), tree(), layer, u"Envvironment data description Wizard",
        [](const OmxDiagDataDictionarySpecPtr& dd) { return dd->appendEnvDataDescs(); }, true);
}

// The object is not used: environment data always goes into the layer's dictionary. No item is
// inserted for it, hence the final false.
void CEcuViewChildFrame::runEnvDataWizard(OmxDiagLayerPtr layer, ODBObject*) {
    runDataObjectWizard<CWizardEnvData>(getDbManager(), tree(), layer, u"Envvironment data Wizard",
                                        [](const OmxDiagDataDictionarySpecPtr& dd) { return dd->appendEnvDatas(); },
                                        false);
}

void CEcuViewChildFrame::runDtcEditor(ODBObject* object) {
    // An object of another class becomes an empty pointer, and the method then returns before it
    // opens a bracket.
    OmxDtcDopPtr dop(object && object->isA(eOmxClass_DtcDop) ? object : nullptr);
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    CEcuViewTreeView* t = tree();
    if (!dop || !db || !t) return;
    CWizardBracket bracket(db);
    // May create the list, so it comes after the bracket; if no DTC can be appended, the list is
    // taken back as well.
    OmxDtcsPtr dtcs = dop->getOrCreateDtcs();
    OmxDtcPtr dtc = dtcs ? dtcs->appendDtcs() : OmxDtcPtr();
    if (!dtc) return bracket.undoBack();
    CDTCEditor editor(nullptr, dtc.get());
    // A cancelled editor takes back every step it added, not only one.
    if (runBracketed(bracket, editor, db, IDOK) != IDOK) return;
    manager->selectEcuViewElement(t->getSelectionRecord());
    t->insertObjectItems(dtc.get(), true);
    t->rebuildKeepingPlace();
}

// An empty ecuVariant asks for a new variant, a given one is edited. No element is made beforehand
// here; the bracket covers what the wizard itself writes.
void CEcuViewChildFrame::runVariantWizard(OmxEcuVariantPtr ecuVariant, OmxBaseVariantPtr baseVariant) {
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    CEcuViewTreeView* t = tree();
    if (!db || !t) return;
    WizardBitmap bitmap;
    HBITMAP header = bitmap.handle();
    CWizardBracket bracket(db);
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    CWizardEcuVariant wizard(root.get(), baseVariant.get(), ecuVariant.get(), header, nullptr, header,
                             u"Variant Wizard", nullptr, 0);
    const bool finished = runBracketed(bracket, wizard, db, ID_WIZFINISH) == ID_WIZFINISH;
    if (finished) manager->selectEcuViewElement(t->getSelectionRecord());
    // Done after a cancel too, since undoing can change the variants that the tree's items stand
    // for.
    t->reinsertEcuVariants();
    if (!finished) return;
    OmxEcuVariantPtr variant = ecuVariant ? ecuVariant : wizard.GetEcuVariant();
    if (!variant) return;
    // The variant items were just made anew, so the variant is found by its path and not by an
    // item kept from before.
    t->selectVariantByPath(CString(variant->getPath()));
}

// ---------------------------------------------------------------- "New data"

void CEcuViewChildFrame::OnNewData() {
    DbManager* manager = getDbManager();
    CEcuViewTreeView* t = tree();
    CItemInfo* record = t ? t->getSelectionRecord() : nullptr;
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!record || !layer) return;
    OmxBaseVariantPtr base(t->getBaseVariant());
    DbObjectClass childClass = 0;
    // Folder records are handled by kind. Plain elements skip this switch and are handled by their
    // object's class further down.
    if (record->getChildClassId(childClass) || record->kind != ecukind::Element) {
        switch (record->kind) {
        case ecukind::Unassigned:
        case ecukind::Summary:
            return runServiceWizard(layer, nullptr);
        case ecukind::BaseVariantRoot:
        case ecukind::EcuVariant:
        case ecukind::Variants:
            return runVariantWizard(OmxEcuVariantPtr(), base);
        case ecukind::FunctionalUnits: {
            ODB* db = manager->getDatabase();
            // Function classes have no wizard: the element is appended, given a long name and
            // committed here.
            OmxFunctClassPtr fc = layer->appendFunctClasss();
            if (!fc) return;
            // The name follows the folder's child class; if that is 0, the function class's own
            // number is used.
            if (OmxLongNamePtr ln = fc->getOrCreateLongName())
                ln->setContent(makeNewElementName(childClass ? childClass : DbObjectClass(eOmxClass_FunctClass)).GetString());
            if (db) db->commit(true);
            return;
        }
        case ecukind::DtcSets:
            return runDtcDopWizard(layer);
        case ecukind::EnvDataDescs:
            // Two dialogs follow each other: the environment data wizard opens even when the
            // description wizard was cancelled.
            runEnvDataDescWizard(layer);
            return runEnvDataWizard(layer, nullptr);
        case ecukind::EnvDataObjects:
            return runEnvDataWizard(layer, nullptr);
        default:
            // A folder of an unlisted kind ends here. A record without a child class goes on to
            // the object's class.
            if (record->getChildClassId(childClass)) return;
            break;
        }
    }
    ODBObject* object = record->getObject();
    if (!object) return;
    switch (object->getClassId()) {
    case eOmxClass_FunctClass:
    case eOmxClass_DiagService:
        return runServiceWizard(layer, object);
    case eOmxClass_DtcDop:
        return runDtcEditor(object);
    case eOmxClass_BaseVariant:
    case eOmxClass_EcuVariant:
        // Passes an empty variant even when an ECU variant is selected, so a new one is made
        // beside it instead of editing the selection.
        return runVariantWizard(OmxEcuVariantPtr(), base);
    case eOmxClass_EnvDataDesc:
    case eOmxClass_EnvData:
        return runEnvDataWizard(layer, object);
    case eOmxClass_Dtc: {
        // The new DTC becomes a sibling of the selected one: the parent is the list and the list's
        // parent is the DTC-DOP the editor needs.
        ODBObject* list = object->getParent();
        return runDtcEditor(list ? list->getParent() : nullptr);
    }
    default:
        return;
    }
}

// The commands of the frame's own: each tests its preconditions again when it runs.
void CEcuViewChildFrame::OnCreateEmptyService() {
    if (!canEdit() || !hasLayer()) return;
    CEcuViewTreeView* t = tree();
    CItemInfo* record = t ? t->getSelectionRecord() : nullptr;
    // The selected object goes along so that a function class is linked to the new service; no
    // selection is fine.
    runServiceWizard(getDbManager()->getCurrentDiagLayer(), record ? record->getObject() : nullptr);
}

void CEcuViewChildFrame::OnNewDtcObject() {
    if (!canEdit() || !hasLayer()) return;
    runDtcDopWizard(getDbManager()->getCurrentDiagLayer());
}

void CEcuViewChildFrame::OnNewEnvDataDesc() {
    if (!canEdit() || !hasLayer()) return;
    runEnvDataDescWizard(getDbManager()->getCurrentDiagLayer());
}

void CEcuViewChildFrame::OnInsertEcuVariant() {
    // No current layer is needed, because the base variant comes from the tree.
    if (!canEdit()) return;
    CEcuViewTreeView* t = tree();
    if (t) runVariantWizard(OmxEcuVariantPtr(), OmxBaseVariantPtr(t->getBaseVariant()));
}

// ---------------------------------------------------------------- copy of a service

void CEcuViewChildFrame::OnCopyServiceAndRequest() {
    DbManager* manager = getDbManager();
    CEcuViewTreeView* t = tree();
    if (!manager || manager->isReadOnly() || !t) return;
    OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
    CItemInfo* record = t->getSelectionRecord();
    OmxDiagServicePtr service(record ? record->getObject() : nullptr);
    ODB* db = manager->getDatabase();
    if (!layer || !service || !db) return;
    // Commits earlier edits first, so that they stay out of the transaction and a later Undo does
    // not take them back.
    db->commit(true);
    db->beginTransaction();
    // The argument reads the other way round: false switches the notifications off and true
    // switches them on again. Every path below has to end with true.
    manager->suspendNotifications(false);
    // The service is named as a copy, its request keeps its name.
    OmxDiagServicePtr copy = copyServiceAndRequest(layer, service, false);
    // Without a copy there is no wizard run to undo; the transaction and the notifications are
    // still restored.
    if (!copy) {
        db->endTransaction();
        manager->suspendNotifications(true);
        return;
    }
    WizardBitmap bitmap;
    HBITMAP header = bitmap.handle();
    CWizardService wizard(u"Service Wizard", importProgressCallback, layer.get(),
                          reinterpret_cast<OmxDiagComm*>(copy.get()), 1, nullptr, 0, header, nullptr, header);
    INT_PTR result = IDCANCEL;
    try {
        result = wizard.DoModal();
    } catch (...) {
        // Cancelled: what the run wrote is taken back below; the author learns why.
        tellCaughtFailure();
        result = IDCANCEL;
    }
    // Copy and wizard edits share this one transaction, so the single OnEditUndo below takes back
    // both. It has to end before that Undo.
    db->endTransaction();
    if (result == ID_WIZFINISH) {
        manager->selectEcuViewElement(t->getSelectionRecord());
        manager->suspendNotifications(true);
        // Inserted by hand once the notifications are back, as the views were told nothing while
        // the copy was made.
        t->insertObjectItems(copy.get(), true);
        return;
    }
    // The notifications come back first, so that the Undo's reload reaches every view.
    manager->suspendNotifications(true);
    if (m_document) m_document->OnEditUndo();
}

// ---------------------------------------------------------------- the context menu

CEcuViewChildFrame::TreeMenuChoice CEcuViewChildFrame::chooseTreeContextMenu(POINT screenPoint) {
    TreeMenuChoice choice;
    CEcuViewTreeView* t = tree();
    if (!t) return choice;
    CPoint point(screenPoint);
    t->ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = t->GetTreeCtrl().HitTest(point, &flags);
    // The mask is TVHT_ONITEM: icon 0x02, label 0x04 and state icon 0x40. A click on the indent
    // gives 0x08, and 0x08 & 0x46 is 0, so no item menu is chosen.
    if (!item || !(flags & 0x46)) return choice;
    // Selects the item under the pointer, because the menu's commands work on the tree's
    // selection.
    t->GetTreeCtrl().SelectItem(item);
    CItemInfo* record = t->getItemInfo(item);
    if (!record) return choice;
    struct Row {
        uint32_t kind;
        DbObjectClass cls;
        int group, index;
    };
    // Rows of kind 1 are matched by object class as well, the others by kind alone. A DTC element
    // gives group 1, index 5; a record that fits no row keeps -1 and gets the generic menu.
    static const Row rows[] = {
        {1, eOmxClass_FunctClass, 1, 2},     {1, eOmxClass_DiagService, 1, 3},   {1, eOmxClass_DtcDop, 1, 4},   {1, eOmxClass_Dtc, 1, 5},  {1, eOmxClass_EnvDataDesc, 1, 6},
        {ecukind::BaseVariantRoot, 0, 1, 0}, {ecukind::EcuVariant, 0, 1, 1},     {ecukind::Unassigned, 0, 0, 2},
        {ecukind::Summary, 0, 0, 3},         {ecukind::FunctionalUnits, 0, 0, 1}, {ecukind::ErrorMemory, 0, 0, 4},
        {ecukind::DtcSets, 0, 0, 9},         {ecukind::EnvDataDescs, 0, 0, 10},   {ecukind::DiagnosticData, 0, 0, 5},
        {ecukind::Variants, 0, 0, 0},
    };
    ODBObject* object = record->getObject();
    for (const Row& r : rows) {
        if (r.kind != record->kind) continue;
        if (r.kind == ecukind::Element && (!object || object->getClassId() != r.cls)) continue;
        choice.group = r.group;
        choice.index = r.index;
        break;
    }
    return choice;
}

void CEcuViewChildFrame::showContextMenu(POINT point) {
    // TrackPopupMenu runs its own message loop, so a second request can arrive while a menu is
    // open. The guard's destructor clears the flag on each way out.
    if (g_contextMenuOpen) return;
    struct Guard {
        Guard() { g_contextMenuOpen = true; }
        ~Guard() { g_contextMenuOpen = false; }
    } guard;
    CMenu menu;
    if (!menu.LoadMenu(kContextMenus)) return;
    CEcuViewTreeView* t = tree();
    // The menu belongs to the tree alone; with the focus elsewhere, such as in the page, nothing
    // opens.
    if (!t || CWnd::GetFocus() != t) {
        menu.DestroyMenu();
        return;
    }
    CMenu* top = menu.GetSubMenu(9);
    TreeMenuChoice choice = chooseTreeContextMenu(point);
    CMenu* popup = nullptr;
    if (top) {
        if (choice.group >= 0) {
            CMenu* group = top->GetSubMenu(choice.group);
            popup = group ? group->GetSubMenu(choice.index) : nullptr;
        }
        // Covers both a click beside the items and a chosen position that the menu resource does
        // not have.
        if (!popup) popup = top->GetSubMenu(2);
    }
    if (popup) {
        std::vector<CBitmap*> bitmaps;
        if (auto& images = dbHubServices().setMenuItemBitmaps) images(popup, bitmaps);
        CPoint cursor;
        // The point passed in serves only the hit test; the menu opens where the cursor is now.
        GetCursorPos(&cursor);
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
        // The menu only refers to the bitmaps, so they must outlive the tracking and are deleted
        // after it.
        for (CBitmap* bitmap : bitmaps) delete bitmap;
    }
    menu.DestroyMenu();
}

// ---------------------------------------------------------------- the ECU search

void CEcuViewChildFrame::OnEditFind() {
    FindDialog dialog(nullptr);
    // Cancel and an empty search text both leave the earlier results in place.
    if (dialog.DoModal() != IDOK || dialog.searchText.IsEmpty()) return;
    CWaitCursor wait;
    DbManager* manager = getDbManager();
    COutputView* view = outputArea(manager);
    const SearchLineSink out = findChannelSink(view);
    // The find tab is shown and emptied before the first line is written, so each search starts
    // with a fresh list.
    if (view) {
        view->SetCurrentTab(kOutputFind);
        view->clearChannel(kOutputFind, false);
    }
    out(m_document ? m_document->GetPathName() : CString());
    CString searching;
    searching.Format(u"Searching for \"%s\"", dialog.searchText.GetString());
    out(searching);
    const SearchTextMatcher matcher(dialog.searchText, dialog.matchCase != FALSE, dialog.matchWholeWord != FALSE);
    // The narrow search covers just the current layer, which can be an ECU variant.
    if (!dialog.searchWholeDatabase) {
        if (OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr())
            searchEcuObjects(out, layer.get(), matcher);
    } else if (m_chosenEcu) {
        // The whole database is the ECU shown: its base variant, then its ECU variants.
        searchEcuObjects(out, m_chosenEcu.get(), matcher);
        // The variants come from the tree's own list: with two of them, three layers are searched,
        // the base variant first.
        if (CEcuViewTreeView* t = tree())
            for (size_t i = 0; i < t->getEcuVariantCount(); ++i)
                searchEcuObjects(out, t->getEcuVariantAt(static_cast<int>(i)).get(), matcher);
    }
    // Written even when no layer or ECU was there to search, so the output always shows that the
    // run has ended.
    out(CString(u"Finished."));
}
