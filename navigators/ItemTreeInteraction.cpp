// What the user does in the Data Navigator: selection, keys, double click, the wizards and the
// enabling of the commands on the selected node.
#include "appconfig/settings.h"
#include "document/DocumentJobs.h"
#include "hub/DbManager.h"
#include "hub/ItemInfo.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "navigators/WizardBitmap.h"
#include "hub/NavigatorClipboard.h"
#include "hub/OutputView.h"
#include "platform/mfc/afxframe.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"
#include "platform/orvadb/param_lookup.h"
#include "platform/pellacor/WizardBracket.h"
#include "platform/pellacor/wizard.h"

namespace {

// The same classes have a case in launchWizard's switch. Keep the two lists together: a class
// listed only here would enable the command and then open nothing, and one handled only there
// would get a wizard while the command stays grey.
bool isWizardClass(DbObjectClass c) {
    switch (c) {
    case eOmxClass_Request: case eOmxClass_DiagService: case eOmxClass_Unit: case eOmxClass_DopBase: case eOmxClass_DtcDop: case eOmxClass_PhysicalDimension: case eOmxClass_DataObjectProp: case eOmxClass_PosResponse: case eOmxClass_NegResponse: case eOmxClass_Mux: case eOmxClass_EnvDataDesc:
    case eOmxClass_StaticField: case eOmxClass_DynamicEndmarkerField: case eOmxClass_DynamicLengthField: case eOmxClass_EndOfPduField: case eOmxClass_Structure: case eOmxClass_EnvData: case eOmxClass_Table:
        return true;
    default:
        return false;
    }
}

// A service whose request reads or writes data: its wizard opens without the wizard mark.
bool isDataService(ODBObject* element) {
    if (!element || navClassOf(element) != eOmxClass_DiagService) return false;
    // The class test above makes this cast valid. The pointer keeps the request referenced while
    // its identifier is read.
    ODBObjectPtr request = static_cast<OmxDiagService*>(element)->getRequestRefTarget();
    uint32_t id = 0;
    if (!orvadb::getMessageIdentifier(request.get(), id)) return false;
    // A request with identifier 0x22 makes its service count, one with 0x10 does not. A service
    // whose identifier can't be obtained was already refused above.
    return id == 0x19 || id == 0x22 || id == 0x2E || id == 0x2F || id == 0x31;
}

// Looks one level up only, not through the whole chain of parents. canEditWithWizard and
// launchWizard both use it to decide which messages user class 1 may open.
bool parentIsVariantOrShared(ODBObject* element) {
    ODBObject* p = element ? element->getParent() : nullptr;
    const DbObjectClass c = p ? navClassOf(p) : 0;
    return c == eOmxClass_EcuVariant || c == eOmxClass_BaseVariant || c == eOmxClass_EcuSharedData;
}

bool isMessage(DbObjectClass c) { return c == eOmxClass_Request || c == eOmxClass_PosResponse || c == eOmxClass_NegResponse; }

}  // namespace

// Chooses what a selected node hands to the manager as the current element. A folder of another
// kind gives null even when its record carries an object, and OnSelchanged passes that null on.
ODBObject* CItemTree::shownElementOf(const CItemInfo* info) {
    if (!info) return nullptr;
    switch (info->kind) {
    case 1: case navkind::PhysMems: case navkind::UnitSpec: case navkind::DataDictionarySpec:
    case navkind::ConfigDataDictionarySpec:
        return info->object;
    default: return nullptr;
    }
}

// A zero result lets the selection change go ahead; a nonzero one would make the tree control
// refuse it.
void CItemTree::OnSelchanging(NMHDR*, LRESULT* result) { *result = 0; }

void CItemTree::OnSelchanged(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(nmhdr);
    CItemInfo* info = getItemInfo(nm->itemNew.hItem);
    DbManager* manager = getDbManager();
    if (!info || !manager) return;
    // Set before the reload test, so the record keeps following the caret during a reload, while
    // the manager and the navigation history are told nothing.
    currentRecord = info;
    if (m_reloading) return;
    BeginWaitCursor();
    // While m_following is set the manager is not called, but the step is still recorded in the
    // history below.
    if (!m_following) manager->selectElement(shownElementOf(info));
    // An element node goes into the history by its element, every other node by its caption.
    if (CChildFrame* frame = parentFrame) frame->recordNavigationHistory(info->kind != 1 && info->kind != navkind::PhysMems);
    EndWaitCursor();
}

void CItemTree::OnItemExpanded(NMHDR* nmhdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(nmhdr);
    // The state bit tells an expanded node from a collapsed one, so one handler sets the icon for
    // both directions.
    updateFolderIcon(GetTreeCtrl(), nm->itemNew.hItem, (nm->itemNew.state & TVIS_EXPANDED) != 0);
    *result = 0;
}

void CItemTree::OnSetFocusNotify(NMHDR*, LRESULT* result) {
    *result = 0;
    CItemInfo* info = getSelectedRecord();
    if (!info || !getDbManager()) return;
    // When the tree gets the focus back, the description object is set again from the selected
    // node. The kinds are those of shownElementOf without PhysMems; on any other node the
    // description object stays as it was.
    if (info->kind == 1 || info->kind == navkind::UnitSpec || info->kind == navkind::DataDictionarySpec ||
        info->kind == navkind::ConfigDataDictionarySpec)
        getDbManager()->setDescriptionObject(info->object);
}

// The result says whether pasting was allowed, not whether something was pasted: it is true even
// when no paste function is registered.
bool CItemTree::pasteFromClipboard() {
    DbManager* manager = getDbManager();
    if (!manager || !manager->getDatabase()) return false;
    // The rule of the frame's edit commands: a writable database, no browser mode, no block.
    if (manager->isReadOnly() || manager->isEditBlocked() || browserMode) return false;
    // Cleared before the call, so a value left by an earlier paste can't turn this one into a
    // paste by reference.
    manager->pasteAsReference = 0;
    if (auto& paste = navigatorClipboard().paste) paste(manager);
    return true;
}

void CItemTree::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    DbManager* manager = getDbManager();
    // Runs before the shortcuts and the base class; once the key has been forwarded, the tree must
    // not act on it as well.
    if (forwardF4ToOutput(manager, nChar, nRepCnt, nFlags)) return;
    // GetKeyState reports a key that is held down in its high bit, hence the mask; the low bit is
    // only the toggle state.
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (ctrl && nChar == 'C' && manager) {
        ODBObjectPtr current(manager->getCurrentElement(), false);
        // Only a named object is copied, and Shift is passed on as the copy function's last
        // argument. Ctrl+C ends here even when nothing was copied, so the base class doesn't see
        // the key.
        if (current && current->isA(eOmxClass_NamedObject))
            if (auto& copy = navigatorClipboard().copy) copy(manager, current.get(), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return;
    }
    if (ctrl && nChar == 'V') {
        // The result is ignored on purpose of the key: Ctrl+V counts as handled even when the
        // paste was refused.
        pasteFromClipboard();
        return;
    }
    CTreeView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CItemTree::OnDblclk(NMHDR*, LRESULT* result) {
    *result = 0;
    DbManager* manager = getDbManager();
    if (!manager || manager->isReadOnly() || manager->isEditBlocked()) return;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    if (!selected) return;
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    HTREEITEM hit = tree.HitTest(CPoint(pt));
    // A double click on a node other than the selected one is ignored, because launchWizard works
    // on the selection and would open the wrong element. A click that hits no node passes and
    // opens the wizard for the selected one.
    if (hit && hit != selected) return;
    launchWizard();
}

void CItemTree::OnDestroy() {
    // Has to come first: clearTree removes the nodes whose state is to be kept, and the base class
    // handler comes last, when the records are gone.
    keepTreeStateForNextFrame();
    clearTree(true);
    CTreeView::OnDestroy();
}

BOOL CItemTree::OnHelpInfo(HELPINFO* info) {
    showNavigatorHelp(kHelpTopic);
    return CTreeView::OnHelpInfo(info);
}

// The base handler is not called, so no background is filled before the tree paints itself.
BOOL CItemTree::OnEraseBkgnd(CDC*) { return FALSE; }

bool CItemTree::canEditWithWizard() {
    DbManager* manager = getDbManager();
    if (!manager || manager->isReadOnly() || manager->isEditBlocked()) return false;
    CItemInfo* info = getSelectedRecord();
    if (!info) return false;
    ODBObject* element = info->object;
    const bool rules2 = isRavelleRuleSet();
    if (info->flags & CItemInfo::kWizard) {
        // For a marked message under this rule set the user class decides: a class other than 1
        // may always edit it, class 1 only when the message sits directly in a variant or in
        // shared data.
        if (rules2 && element && isMessage(navClassOf(element)))
            return getUserClass() != 1 || parentIsVariantOrShared(element);
        return info->kind == 1 && element && isWizardClass(navClassOf(element));
    }
    // Without the wizard mark only a data service qualifies, and only in states 1 to 4. State 0 or
    // 5 leaves the command disabled.
    return rules2 && info->state >= 1 && info->state <= 4 && info->kind == 1 && isDataService(element);
}

bool CItemTree::canDeleteData() {
    DbManager* manager = getDbManager();
    if (!manager || manager->isReadOnly() || manager->isEditBlocked()) return false;
    CItemInfo* info = getSelectedRecord();
    if (isRavelleRuleSet() && getUserClass() != 0 && currentRecord) {
        // A folder is judged by the class of its children, so a folder of units is refused just
        // like a single unit. Both are refused for user classes other than 0 under this rule set.
        DbObjectClass c = currentRecord->kind == 1 && currentRecord->object ? navClassOf(currentRecord->object)
                                                                           : currentRecord->childClassId;
        if (c == eOmxClass_Unit || c == eOmxClass_PhysicalDimension) return false;
    }
    if (!info || (info->flags & CItemInfo::kNotDeletable)) return false;
    // For an element of a layer the state relative to the current layer decides: 1 and 3 may be
    // deleted, 2 may not. A record with treatAsDefined skips this test and is accepted.
    if (info->object && info->object->isA(eOmxClass_LayerElement) && !info->treatAsDefined) {
        OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
        const int state = orvadb::getLayerState(info->object, layer.get());
        return state == 1 || state == 3;
    }
    return true;
}

void CItemTree::OnUpdateEditWithWizard(CCmdUI* ui) { ui->Enable(canEditWithWizard()); }
void CItemTree::OnUpdateDeleteData(CCmdUI* ui) { ui->Enable(canDeleteData()); }
void CItemTree::OnEditWithWizard() { launchWizard(); }

// Neither read-only nor blocked editing is tested here. OnDblclk tests both before it calls, and
// the menu command depends on OnUpdateEditWithWizard, so a new caller has to make that test
// itself.
void CItemTree::launchWizard() {
    CItemInfo* info = getSelectedRecord();
    DbManager* manager = getDbManager();
    if (!info || !manager || !manager->getDatabase()) return;
    const bool rules2 = isRavelleRuleSet();
    if (!(info->flags & CItemInfo::kWizard) && !(rules2 && info->kind == 1 && isDataService(info->object))) return;
    // Holds the element for the whole wizard run, since it is used again afterwards for the
    // selection.
    ODBObjectPtr element(info->object);
    if (!element) return;
    const DbObjectClass cls = navClassOf(element.get());
    if (rules2 && getUserClass() == 1 && isMessage(cls) && !parentIsVariantOrShared(element.get())) return;
    if (info->kind != 1) return;
    ODB* db = manager->getDatabase();
    // Declared before the wizard so that it is destroyed after it: the wizard is given the
    // bitmap's handle. For the same reason the bracket and the layer stand above the wizard.
    const WizardBitmap bitmap;
    const HBITMAP header = bitmap.handle();
    CWizardBracket bracket(db);
    OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
    std::unique_ptr<CPellacorWizard> wizard;
    bool messageOrService = false;
    switch (cls) {
    // The message and service wizards report through the document's progress callback.
    case eOmxClass_Request:
        wizard = std::make_unique<CWizardMessage>(u"Message Wizard", importProgressCallback, layer.get(),
                                                  static_cast<OmxRequest*>(element.get()), nullptr, 0, header, nullptr, header);
        messageOrService = true;
        break;
    case eOmxClass_PosResponse: case eOmxClass_NegResponse:
        // Both response classes are passed as OmxResponse, where the request above is passed as
        // OmxRequest.
        wizard = std::make_unique<CWizardMessage>(u"Message Wizard", importProgressCallback, layer.get(),
                                                  static_cast<OmxResponse*>(element.get()), nullptr, 0, header, nullptr, header);
        messageOrService = true;
        break;
    case eOmxClass_DiagService:
        wizard = std::make_unique<CWizardService>(u"Service Wizard", importProgressCallback, layer.get(),
                                                  static_cast<OmxDiagComm*>(element.get()), 0, nullptr, 0, header, nullptr,
                                                  header);
        messageOrService = true;
        break;
    case eOmxClass_Unit: wizard = std::make_unique<CWizardUnit>(u"Unit Wizard", layer.get(), element.get(), nullptr, 0, header); break;
    case eOmxClass_DopBase: case eOmxClass_DataObjectProp: case eOmxClass_Mux: case eOmxClass_StaticField: case eOmxClass_DynamicEndmarkerField: case eOmxClass_DynamicLengthField: case eOmxClass_EndOfPduField: case eOmxClass_Structure: case eOmxClass_Table:
        wizard = std::make_unique<CWizardDOP>(u"Dop Wizard", layer.get(), element.get(), nullptr, 0, header);
        break;
    case eOmxClass_DtcDop: wizard = std::make_unique<CWizardDTC>(u"Dtc-Dop Wizard", layer.get(), element.get(), nullptr, 0, header); break;
    case eOmxClass_PhysicalDimension:
        wizard = std::make_unique<CWizardDimension>(u"Wizard Dimension", layer.get(), element.get(), nullptr, 0, header);
        break;
    case eOmxClass_EnvDataDesc:
        wizard = std::make_unique<CWizardEnvDataDesc>(u"Envvironment data description Wizard", layer.get(),
                                                      element.get(), nullptr, 0, header);
        break;
    case eOmxClass_EnvData:
        wizard = std::make_unique<CWizardEnvData>(u"Envvironment data Wizard", layer.get(), element.get(), nullptr, 0,
                                                  header);
        break;
    default:
        // Leaves before the bracket runs anything, so nothing is committed or selected.
        return;
    }
    // After a finished message or service wizard the element is selected again; after another
    // finished wizard the database is committed here. A cancelled wizard changes nothing here,
    // except that a Mux is selected again. A finished unit wizard, for example, leads to
    // commit(true), a cancelled one to neither call.
    if (bracket.run(*wizard)) {
        if (messageOrService) manager->selectElement(element.get());
        else db->commit(true);
    } else if (cls == eOmxClass_Mux) {
        manager->selectElement(element.get());
    }
}
