// The ECU-view tree: selection, navigation paths, the wizards of its items, its commands and
// its answers to the database's notifications.
#include <functional>
#include <optional>

#include "appconfig/settings.h"
#include "document/DocumentJobs.h"
#include "document/KelEdiXDoc.h"
#include "ecuview/EcuTreeItemText.h"
#include "ecuview/EcuViewTreeView.h"
#include "editors/special/ModelHelpers.h"
#include "navigators/WizardBitmap.h"
#include "expertview/resources/resource.h"
#include "hub/DbManager.h"
#include "platform/orvadb/odb.h"
#include "hub/ItemInfo.h"
#include "hub/ModelOperation.h"
#include "navigators/ElementImages.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "navigators/resources/resource.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/orvadb.h"
#include "platform/pellacor/WizardBracket.h"
#include "platform/pellacor/wizard.h"

CObject* CEcuViewTreeView::CreateObject() { return new CEcuViewTreeView; }
// The runtime class is spelled out by hand instead of through the MFC macros. Its registered name
// is "CECUViewTree", not the C++ class name, so a lookup by name must use that spelling. 0xFFFF is
// the schema number MFC gives to classes that are not serialized.
const CRuntimeClass CEcuViewTreeView::classCEcuViewTreeView = {
    "CECUViewTree", static_cast<int>(sizeof(CEcuViewTreeView)), 0xFFFF, CEcuViewTreeView::CreateObject,
    RUNTIME_CLASS(CTreeView), nullptr};
static AFX_CLASSINIT kelmot_classinit_CEcuViewTreeView(RUNTIME_CLASS(CEcuViewTreeView));
CRuntimeClass* CEcuViewTreeView::GetRuntimeClass() const { return RUNTIME_CLASS(CEcuViewTreeView); }

// The tree control sends its notifications to the parent window, and the reflected entries bring
// them back here. A notification handled by plain ON_NOTIFY_REFLECT does not go on to the parent's
// own handlers.
BEGIN_MESSAGE_MAP(CEcuViewTreeView, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_SELCHANGING, OnSelChanging)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnItemDoubleClick)
    ON_COMMAND(ID_NAV_EDIT_WITH_WIZARD, OnEditWithWizard)
    ON_UPDATE_COMMAND_UI(ID_NAV_EDIT_WITH_WIZARD, OnUpdateEditWithWizard)
    ON_UPDATE_COMMAND_UI(ID_NAV_DELETE_DATA, OnUpdateDeleteData)
    ON_COMMAND(32838, OnHideInheritedData)
    ON_WM_HELPINFO()
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr const char16_t* kDefaultHelp = u"Kelmot.chm::/Html/F581A33A64F4034EA85B8526185C4730.html";

// Accepts null, so callers can pass the object of a record that has none.
bool isVariant(const ODBObject* o) { return o && (o->isA(eOmxClass_BaseVariant) || o->isA(eOmxClass_EcuVariant)); }

// The service identifiers whose inherited services the service wizard opens under Ravelle.
bool isWizardServiceId(ODBObject* object) {
    OmxDiagServicePtr service(object);
    OmxRequestPtr request(service ? service->getRequestRefTarget().get() : nullptr);
    uint32_t id = 0;
    if (!request || !requestServiceId(*request, id)) return false;
    // In UDS these are ReadDTCInformation, ReadDataByIdentifier, WriteDataByIdentifier,
    // InputOutputControlByIdentifier and RoutineControl. A service without a request, or whose
    // request yields no identifier, has already been turned down above.
    return id == 0x19 || id == 0x22 || id == 0x2E || id == 0x2F || id == 0x31;
}

// Categories are told apart by their kind and elements by the class of their object, so the
// category flag has to be tested first. Whatever has no page of its own gets kDefaultHelp, so the
// result is never null.
const char16_t* helpTopic(const CItemInfo& r) {
    if (r.flags & CItemInfo::kCategory) {
        switch (r.kind) {
        case ecukind::BaseVariantRoot: return u"Kelmot.chm::/Html/644DEBC47724444F811D7D08219D9CF9.html";
        case ecukind::EcuVariant:
        case ecukind::Variants: return u"Kelmot.chm::/Html/F5C567B46A5263428ED4C5417644DD60.html";
        case ecukind::FunctionalUnits: return u"Kelmot.chm::/Html/3A678D884B971A45BA391DCBB54EFE3A.html";
        case ecukind::ErrorMemory: return u"Kelmot.chm::/Html/2D0C9E66784E8B40813A589D8A5B889B.html";
        case ecukind::DtcSets: return u"Kelmot.chm::/Html/06528C47663AC84DA899B145F6979150.html";
        case ecukind::DtcSet: return u"Kelmot.chm::/Html/17BEFAF2874C154B8C4E3B87A780F5C2.html";
        case ecukind::EnvDataDescs: return u"Kelmot.chm::/Html/9D044F178A4E294D86A5B2EFAA52EB69.html";
        case ecukind::EnvDataObjects: return u"Kelmot.chm::/Html/579D4713F813F6449431BAFCBD2B450C.html";
        default: return kDefaultHelp;
        }
    }
    if (r.kind == ecukind::TableGroup || !r.getObject()) return kDefaultHelp;
    switch (r.getObject()->getClassId()) {
    case eOmxClass_FunctClass: return u"Kelmot.chm::/Html/8AF55FD50FF3294BA7B7FF117C5A53A8.html";
    case eOmxClass_DiagService: return u"Kelmot.chm::/Html/B6A0BB1BA1411441B9447A1CCF030673.html";
    case eOmxClass_DtcDop:
    case eOmxClass_Dtc: return u"Kelmot.chm::/Html/17BEFAF2874C154B8C4E3B87A780F5C2.html";
    case eOmxClass_BaseVariant: return u"Kelmot.chm::/Html/644DEBC47724444F811D7D08219D9CF9.html";
    case eOmxClass_EcuVariant: return u"Kelmot.chm::/Html/F5C567B46A5263428ED4C5417644DD60.html";
    case eOmxClass_EnvDataDesc: return u"Kelmot.chm::/Html/9AAE786C2BF02648B6324A89DCA2D78D.html";
    case eOmxClass_EnvData: return u"Kelmot.chm::/Html/EEF2DF1EA072074E83532C35332432E9.html";
    default: return kDefaultHelp;
    }
}

// The segment of a path up to its first ">" (without it), and the rest after it.
bool splitSegment(const CString& text, CString& segment, CString& rest) {
    // For "V1><DtcDop::D1>" the segment is "V1" and the rest "<DtcDop::D1>". Without a ">" the
    // result is false and both outputs keep their old values.
    const int end = text.Find(u'>');
    if (end < 0) return false;
    segment = text.Left(end);
    rest = text.Mid(end + 1);
    return true;
}

}  // namespace

CEcuViewTreeView::CEcuViewTreeView() { m_objectItems.reserve(1031); }

CEcuViewTreeView::~CEcuViewTreeView() {
    // Items can be cleared only while the window exists. In the normal course of closing,
    // OnDestroy has cleared them before the destructor runs.
    if (GetSafeHwnd()) clearTree(true);
    destroyView();
}

void CEcuViewTreeView::takeFocus() {
    if (GetSafeHwnd()) SetFocus();
}

// ---------------------------------------------------------------- selection

void CEcuViewTreeView::setLocationFromItem(CItemInfo* record, HTREEITEM item) {
    DbManager* manager = getDbManager();
    if (!manager || !record) return;
    // A variant's own item makes that variant the current location, with no need to look at its
    // parents.
    if (isVariant(record->getObject())) {
        manager->setCurrentLocation(record->getObject());
        return;
    }
    // Any other item belongs to the nearest variant above it: selecting a service under an ECU
    // variant makes that ECU variant current, not the base variant further up. If no variant is
    // found, or a parent has no record, the location stays as it was.
    for (HTREEITEM i = item ? GetTreeCtrl().GetParentItem(item) : nullptr; i; i = GetTreeCtrl().GetParentItem(i)) {
        CItemInfo* r = getItemInfo(i);
        if (!r) break;
        if (isVariant(r->getObject())) {
            manager->setCurrentLocation(r->getObject());
            return;
        }
    }
}

void CEcuViewTreeView::OnSelChanged(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    // While the tree is being cleared the control may move the selection from one dying item to
    // the next; these changes must reach neither the location nor the manager.
    if (m_clearing) return;
    CWaitCursor wait;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(nmhdr);
    HTREEITEM item = nm->itemNew.hItem;
    CItemInfo* record = getItemInfo(item);
    if (!item) return;
    // The location is set before the element is announced below, so whoever answers the
    // announcement finds the variant already current.
    setLocationFromItem(record, item);
    m_selectedItem = item;
    // A borrowed pointer: the record goes when its item goes, so code that deletes an item has to
    // reset this member, as onObjectDeleted does.
    m_selectionRecord = record;
    DbManager* manager = getDbManager();
    const uint32_t kind = record ? record->kind : 0;
    // An item of any other kind, or one without a record, is announced as null, so the manager
    // does not go on holding the element selected before.
    const bool announced = kind == ecukind::Element || kind == ecukind::SidGroup || kind == ecukind::DiagServices || kind == ecukind::Unassigned || kind == ecukind::Summary ||
                           (kind >= ecukind::BaseVariantRoot && kind <= ecukind::TableGroup);
    if (manager) manager->selectEcuViewElement(announced ? record : nullptr);
    takeFocus();
}

void CEcuViewTreeView::OnSelChanging(NMHDR* nmhdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(nmhdr);
    // A TRUE result makes the control refuse the new selection. Records with flag 0x80 therefore
    // cannot be selected, neither by mouse or keyboard nor by a SelectItem call from the program.
    CItemInfo* record = getItemInfo(nm->itemNew.hItem);
    *result = record && (record->flags & 0x80) ? TRUE : 0;
}

void CEcuViewTreeView::OnItemExpanded(NMHDR* nmhdr, LRESULT* result) {
    *result = 0;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(nmhdr);
    CItemInfo* record = getItemInfo(nm->itemNew.hItem);
    if (!record || !(record->flags & CItemInfo::kFolder)) return;
    // The notification arrives after the change, so the state read from the control is already the
    // new one and the same code serves opening and closing.
    const bool expanded = GetTreeCtrl().GetItemState(nm->itemNew.hItem, TVIS_EXPANDED) & TVIS_EXPANDED;
    const int image = getIconImageIndex(expanded ? 101 : 100);
    GetTreeCtrl().SetItemImage(nm->itemNew.hItem, image, image);
}

void CEcuViewTreeView::OnItemDoubleClick(NMHDR*, LRESULT* result) {
    *result = 0;
    DbManager* manager = getDbManager();
    if (!manager || manager->isReadOnly()) return;
    // Tells launchWizardForSelection to check the mouse position as well; the menu command clears
    // the flag, because there the cursor may be anywhere.
    m_doubleClick = true;
    launchWizardForSelection();
}

void CEcuViewTreeView::OnEditWithWizard() {
    m_doubleClick = false;
    launchWizardForSelection();
}

// The wizard flag alone is enough. Without it, a diagnostic service still qualifies under the
// Ravelle rule set if its request has one of the identifiers in isWizardServiceId. Both the
// command's update handler and the launch ask here, so they agree on such services.
bool CEcuViewTreeView::qualifiesForWizard(const CItemInfo& record) {
    if (record.flags & CItemInfo::kWizard) return true;
    return isRavelleRuleSet() && record.kind == ecukind::Element && record.getObject() && record.getObject()->isA(eOmxClass_DiagService) &&
           isWizardServiceId(record.getObject());
}

void CEcuViewTreeView::OnUpdateEditWithWizard(CCmdUI* cmdUI) {
    bool enable = false;
    DbManager* manager = getDbManager();
    CItemInfo* record = getItemInfo(GetTreeCtrl().GetSelectedItem());
    if (manager && !manager->isReadOnly() && record) {
        ODBObject* o = record->getObject();
        const DbObjectClass cls = o ? o->getClassId() : 0;
        if (!(record->flags & CItemInfo::kWizard)) {
            enable = qualifiesForWizard(*record);
        } else if ((record->kind == ecukind::Element || record->kind == ecukind::EcuVariant) && o) {
            // These are the classes for which launchWizardForSelection has a case. The two lists
            // must be changed together, or the command is enabled for an element on which it then
            // does nothing.
            for (DbObjectClass c : {eOmxClass_DiagService, eOmxClass_DtcDop, eOmxClass_EcuVariant, eOmxClass_EnvDataDesc, eOmxClass_EnvData, eOmxClass_Dtc, eOmxClass_Table}) enable = enable || cls == c;
        }
    }
    cmdUI->Enable(enable);
}

void CEcuViewTreeView::OnUpdateDeleteData(CCmdUI* cmdUI) {
    bool enable = false;
    DbManager* manager = getDbManager();
    CItemInfo* record = getItemInfo(GetTreeCtrl().GetSelectedItem());
    if (manager && !manager->isReadOnly() && record && !(record->flags & CItemInfo::kNotDeletable)) {
        enable = true;
        ODBObject* o = record->getObject();
        // The layer state matters only for layer elements: one whose state in the current layer is
        // 2 cannot be deleted. For other objects, and for records without an object, the missing
        // kNotDeletable flag decides alone.
        if (o && o->isA(eOmxClass_LayerElement)) {
            OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
            enable = orvadb::getLayerState(o, layer.get()) != 2;
        }
    }
    cmdUI->Enable(enable);
}

void CEcuViewTreeView::launchWizardForSelection() {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM item = tree.GetSelectedItem();
    if (!item) return;
    // A double click can land beside the selected item, for example on the empty area below the
    // tree. The wizard opens only if the item under the cursor is the selected one.
    if (m_doubleClick) {
        CPoint cursor;
        GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        if (tree.HitTest(cursor) != item) return;
    }
    CItemInfo* record = getItemInfo(item);
    DbManager* manager = getDbManager();
    ODB* db = manager ? manager->getDatabase() : nullptr;
    if (!record || !db || !qualifiesForWizard(*record)) return;
    if (record->kind != ecukind::Element && record->kind != ecukind::EcuVariant) return;
    // Held by a smart pointer for the whole run, because the dialog can change the database and
    // with it the tree's record, from which the plain pointer came.
    ODBObjectPtr object(record->getObject());
    if (!object) return;
    const DbObjectClass cls = object->getClassId();
    OmxDiagLayerPtr layer = manager->getCurrentDiagLayer();
    // The DTC editor is a dialog without header picture.
    std::optional<WizardBitmap> bitmap;
    if (cls != eOmxClass_Dtc) bitmap.emplace();
    // The dialogs get only the bare handle. The bitmap is declared before the dialog and so
    // destroyed after it, which keeps the handle valid as long as a dialog can draw with it.
    HBITMAP header = bitmap ? bitmap->handle() : nullptr;
    std::unique_ptr<CDialog> dialog;
    // The class id is what justifies each reinterpret_cast below; the compiler does not check that
    // a case and its type fit together. An unknown class returns here, before a transaction is
    // begun or notifications are touched.
    switch (cls) {
    case eOmxClass_DiagService:
        dialog = std::make_unique<CWizardService>(u"Service Wizard", importProgressCallback, layer.get(),
                                                  reinterpret_cast<OmxDiagComm*>(object.get()), 0, nullptr, 0,
                                                  header, nullptr, header);
        break;
    case eOmxClass_DtcDop:
        dialog = std::make_unique<CWizardDTC>(u"Dtc-Dop Wizard", layer.get(), reinterpret_cast<OmxDopBase*>(object.get()),
                                              nullptr, 0, header, nullptr, header);
        break;
    case eOmxClass_EcuVariant: {
        OmxKelmotDbPtr root = manager->getDatabaseRoot();
        // Unlike the other wizards, this one works from the database root and the tree's base
        // variant and not from the current layer.
        dialog = std::make_unique<CWizardEcuVariant>(root.get(), getBaseVariant(),
                                                     reinterpret_cast<OmxEcuVariant*>(object.get()), header, nullptr,
                                                     header, u"Variant Wizard", nullptr, 0);
        break;
    }
    case eOmxClass_EnvDataDesc:
        dialog = std::make_unique<CWizardEnvDataDesc>(u"Envvironment data description Wizard", layer.get(),
                                                      reinterpret_cast<OmxDopBase*>(object.get()), nullptr, 0, header,
                                                      nullptr, header);
        break;
    case eOmxClass_EnvData:
        dialog = std::make_unique<CWizardEnvData>(u"Environment data Wizard", layer.get(),
                                                  reinterpret_cast<OmxDopBase*>(object.get()), nullptr, 0, header,
                                                  nullptr, header);
        break;
    case eOmxClass_Dtc:
        dialog = std::make_unique<CDTCEditor>(nullptr, reinterpret_cast<OmxDtc*>(object.get()));
        break;
    case eOmxClass_Table:
        dialog = std::make_unique<CWizardDOP>(u"Dop Wizard", nullptr, layer.get(),
                                              reinterpret_cast<OmxNamedObject*>(object.get()), 0, header, nullptr,
                                              header);
        break;
    default:
        return;
    }
    // Created before the transaction begins and before the dialog runs, so that undoBack can take
    // back everything written from here on.
    CWizardBracket bracket(db);
    const bool service = cls == eOmxClass_DiagService, variant = cls == eOmxClass_EcuVariant;
    if (service) db->beginTransaction();
    // This call is paired with suspendNotifications(true) on each way out below: after a cancel,
    // after a finished service and after a finished variant. A new return in between has to keep
    // the pair.
    if (service || variant) manager->suspendNotifications(false);
    INT_PTR result = IDCANCEL;
    try {
        result = dialog->DoModal();
    } catch (...) {
        // Cancelled: what the run wrote is taken back below; the author learns why.
        tellCaughtFailure();
        result = IDCANCEL;
    }
    // A cancel and a caught exception come through here too, since the catch block only turns the
    // exception into IDCANCEL. The transaction begun for a service is thus ended before undoBack
    // runs.
    db->commit(true);
    if (service) db->endTransaction();
    // The wizards report completion with ID_WIZFINISH, whereas the DTC editor is a plain dialog
    // that ends with IDOK. Comparing with the wrong value would undo finished work.
    const bool finished = cls == eOmxClass_Dtc ? result == IDOK : result == ID_WIZFINISH;
    if (!finished) {
        // Everything the dialog left is taken back, the DTC editor's steps included.
        bracket.undoBack();
        if (service || variant) manager->suspendNotifications(true);
        return;
    }
    if (service) {
        manager->suspendNotifications(true);
        // The rebuild replaces the items and their records, so item and record must not be used
        // after this call.
        rebuildKeepingPlace();
    } else if (variant) {
        manager->suspendNotifications(true);
        // The cast holds because variant is true only for the class id whose case created a
        // CWizardEcuVariant.
        auto* wizard = static_cast<CWizardEcuVariant*>(dialog.get());
        OmxEcuVariantPtr made = wizard->GetEcuVariant();
        // The selected item stays and its record is pointed at the variant the wizard hands back.
        // The change is announced only afterwards, so that whoever answers it reads the new object
        // and name.
        if (made && m_selectionRecord) {
            m_selectionRecord->setObject(made.get());
            m_selectionRecord->text = CString(made->getShortName());
            m_selectionRecord->childClassId = 49;
            manager->objectChanged(made.get());
        }
        manager->selectEcuViewElement(m_selectionRecord);
    } else {
        db->commit(true);
    }
}

void CEcuViewTreeView::OnHideInheritedData() {
    CKelEdiXDoc* doc = getDocument();
    OmxBaseVariant* base = getBaseVariant();
    if (!doc || !base) return;
    // clearTree may let go of the tree's own reference to the base variant. This one keeps the
    // object alive until the new tree is built from it.
    ODBObjectPtr keep(base);
    doc->OnHideInheritedData();
    clearTree(true);
    buildEcuRootItems(keep.get());
    buildTree(keep.get());
}

BOOL CEcuViewTreeView::OnHelpInfo(HELPINFO* info) {
    // Without a selected record there is no topic to choose, and the base class is not asked
    // either.
    if (!m_selectionRecord) return FALSE;
    if (const auto& show = dbHubServices().showHelpTopic) show(helpTopic(*m_selectionRecord));
    return CTreeView::OnHelpInfo(info);
}

void CEcuViewTreeView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (forwardF4ToOutput(getDbManager(), nChar, nRepCnt, nFlags)) return;
    CTreeView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CEcuViewTreeView::OnDestroy() {
    // Has to come before the base class handler, while the items still exist and lead to their
    // records.
    clearTree(true);
    CTreeView::OnDestroy();
}

// ---------------------------------------------------------------- paths

HTREEITEM CEcuViewTreeView::findItemByPathText(const CString& text, HTREEITEM start) const {
    const CTreeCtrl& tree = GetTreeCtrl();
    // Depth first, each item before its children, and the first hit wins. The start item itself is
    // not tested; null or TVI_ROOT searches the whole tree. The text may stand anywhere in an
    // element's path, so "<DtcDop::Motor" would also hit "<DtcDop::MotorTemp>", while with the
    // closing ">" it would not.
    for (HTREEITEM i = start && start != TVI_ROOT ? tree.GetChildItem(start) : tree.GetRootItem(); i;
         i = tree.GetNextSiblingItem(i)) {
        CItemInfo* r = getItemInfo(i);
        if (r && r->kind == ecukind::Element && r->getObject() && CString(r->getObject()->getPath()).Find(text) >= 0) return i;
        if (HTREEITEM found = findItemByPathText(text, i)) return found;
    }
    return nullptr;
}

HTREEITEM CEcuViewTreeView::findItemByKind(HTREEITEM start, uint32_t kind) const {
    const CTreeCtrl& tree = GetTreeCtrl();
    // The same walk as findItemByPathText. Where several items share a kind the first in tree
    // order is returned, which is why selectByPath asks variantItems for the two DTC categories.
    for (HTREEITEM i = start && start != TVI_ROOT ? tree.GetChildItem(start) : tree.GetRootItem(); i;
         i = tree.GetNextSiblingItem(i)) {
        CItemInfo* r = getItemInfo(i);
        if (r && r->kind == kind) return i;
        if (HTREEITEM found = findItemByKind(i, kind)) return found;
    }
    return nullptr;
}

HTREEITEM CEcuViewTreeView::findVariantItem(const CString& shortName) const {
    // The base variant is compared first and answers with the root item. An ECU variant answers
    // with the first of its items; one that has no item is passed over.
    if (OmxBaseVariant* base = getBaseVariant(); base && CString(base->getShortName()) == shortName) return m_rootItem;
    for (const OmxEcuVariantPtr& v : m_ecuVariants) {
        if (CString(v->getShortName()) != shortName) continue;
        const std::vector<HTREEITEM>* items = objectItems(v.get());
        if (items && !items->empty()) return items->front();
    }
    return nullptr;
}

bool CEcuViewTreeView::selectByPath(LPCTSTR pathText) {
    if (!pathText) return false;
    const CString path(pathText);
    const char16_t* marker = u"<EcuVariant";
    int at = path.Find(marker);
    // The ECU variant marker is looked for first, so it decides when a path contains both. The
    // base variant marker is only the second choice.
    if (at < 0) {
        marker = u"<BaseVariant";
        at = path.Find(marker);
    }
    if (at < 0) return false;
    const CString afterMarker = path.Mid(at + static_cast<int>(std::char_traits<char16_t>::length(marker)));
    if (afterMarker.Left(2) != u"::") return false;
    const CString s = afterMarker.Mid(2);
    if (s.IsEmpty()) return false;
    CString name, rest;
    // For "<EcuVariant::V1><DiagService::Read>" the text after the marker and "::" is
    // "V1><DiagService::Read>", which gives the name "V1" and the rest "<DiagService::Read>".
    if (!splitSegment(s, name, rest) || name.IsEmpty()) return false;
    CString segment;
    const int close = rest.Find(u'>');
    // The rest is split only if something follows its first segment.
    // "<DiagService::Read><Request::Rq>" gives the segment "<DiagService::Read", and that service
    // is then searched. A single "<DiagService::Read>" leaves the segment empty, so no branch
    // below applies and the rest is searched under the whole variant.
    if (close >= 0 && close != rest.GetLength() - 1) {
        segment = rest.Left(close);
        rest = rest.Mid(close + 1);
    }
    HTREEITEM variant = findVariantItem(name);
    if (!variant) return false;
    HTREEITEM start = variant;
    // A segment is searched with its closing ">", so that it names the whole short name.
    CString search = rest;
    const CString whole = segment + u">";
    if (segment.Find(u"<EnvDataDesc::") >= 0 && rest.Find(u"<EnvData") >= 0) {
        // The segment has lost its closing ">", so "<EnvDataDesc::Desc1" gives exactly "Desc1".
        // The search then stays under that description, because the same environment data may be
        // listed elsewhere in the variant as well. If the description is not found, start stays
        // null and the call fails.
        const CString descName = segment.Mid(segment.Find(u"::") + 2);
        start = nullptr;
        if (HTREEITEM descs = findItemByKind(variant, ecukind::EnvDataDescs))
            for (HTREEITEM i = GetTreeCtrl().GetChildItem(descs); i; i = GetTreeCtrl().GetNextSiblingItem(i)) {
                CItemInfo* r = getItemInfo(i);
                if (r && r->getObject() && CString(navShortName(r->getObject())) == descName) {
                    start = i;
                    break;
                }
            }
    } else if (segment.Find(u"<EnvData::") >= 0) {
        start = findItemByKind(start, ecukind::EnvDataObjects);
        search = whole;
    } else if (segment.Find(u"<DtcDop::") >= 0) {
        // Both DTC categories have the kind: the local DTCs first, then the sets.
        search = whole;
        HTREEITEM found = nullptr;
        if (const structVariantTreeItem* v = variantItems(getItemInfo(variant) ? getItemInfo(variant)->getObject()
                                                                                : nullptr)) {
            for (HTREEITEM category : {v->localDtcs, v->dtcSets})
                if (!found && category) found = findItemByPathText(search, category);
            // Reached with found still null, this category becomes the item to select instead of
            // the missing DTC.
            start = v->localDtcs ? v->localDtcs : v->dtcSets;
        } else {
            start = findItemByKind(start, ecukind::DtcSets);
        }
        if (found) {
            if (GetTreeCtrl().GetSelectedItem() != found) GetTreeCtrl().SelectItem(found);
            return true;
        }
    } else if (segment.Find(u"<DiagService::") >= 0) {
        start = findItemByKind(start, ecukind::FunctionalUnits);
        search = whole;
    } else if (segment.Find(u"<Table::") >= 0) {
        search = whole;
    }
    if (!start) return false;
    HTREEITEM target = findItemByPathText(search, start);
    // If the element has no item, the place where the search began is selected instead, a category
    // or the variant, and the result is still true. A caller cannot conclude from true that the
    // element itself was found.
    if (!target) target = start;
    if (GetTreeCtrl().GetSelectedItem() != target) GetTreeCtrl().SelectItem(target);
    return true;
}

bool CEcuViewTreeView::selectVariantByPath(LPCTSTR pathText) {
    if (!pathText) return false;
    const CString path(pathText);
    const char16_t* marker = u"EcuVariant";
    int at = path.Find(marker);
    if (at < 0) {
        marker = u"BaseVariant";
        at = path.Find(marker);
    }
    if (at < 0) return false;
    // The marker has no "<" here, and the 2 skips the "::". In "<EcuVariant::V1>" the marker is at
    // 1, so the text from 1 + 10 + 2 = 13 on is "V1>" and the name becomes "V1".
    const CString s = path.Mid(at + static_cast<int>(std::char_traits<char16_t>::length(marker)) + 2);
    CString name, rest;
    if (s.IsEmpty() || !splitSegment(s, name, rest) || name.IsEmpty()) return false;
    HTREEITEM variant = findVariantItem(name);
    if (!variant) return false;
    if (GetTreeCtrl().GetSelectedItem() != variant) GetTreeCtrl().SelectItem(variant);
    return true;
}

// ---------------------------------------------------------------- change events

void CEcuViewTreeView::refreshItem(HTREEITEM item) {
    CItemInfo* record = getItemInfo(item);
    if (!record) return;
    ODBObject* object = record->getObject();
    // A table group's caption cannot be derived from an object, so it is kept as it is in the
    // record; other captions are formatted anew.
    CString text = record->kind == ecukind::TableGroup ? record->text : formatEcuTreeItemText(object);
    int icon = 102;
    if (object && object->isA(eOmxClass_LayerElement)) {
        DbManager* manager = getDbManager();
        OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
        const int state = orvadb::getLayerState(object, layer.get());
        // Elements whose state in the current layer is not 1 get the owner suffix behind the
        // caption, so the same element can read differently once another layer is current.
        if (state != 1) text += navOwnerSuffix(object);
        icon = object->getParent() ? getStateIconId(state) : getClassIconId(object->getClassId());
    } else if (record->kind == ecukind::BaseVariantRoot) {
        icon = 1400;
    } else if (object) {
        const DbObjectClass parent = object->getParent() ? object->getParent()->getClassId() : 0;
        switch (parent) {
        case eOmxClass_ComparamSpec: case eOmxClass_VehicleInfoSpec: case eOmxClass_VehicleInformation: case eOmxClass_VehicleConnector: case eOmxClass_PhysicalVehicleLink: case eOmxClass_LogicalLink: case eOmxClass_Flash: case eOmxClass_InfoComponent: case eOmxClass_EcuMem: case eOmxClass_Mem: case eOmxClass_MultipleEcuJobSpec:
        case eOmxClass_EcuGroup: case eOmxClass_Catalog:
            icon = 201;
            break;
        case eOmxClass_EnvDataDesc: case eOmxClass_Dtc: case eOmxClass_Dtcs:
            // 207 is also the icon with which rebuildEnvDataDescChildren inserts the data of a
            // description, so a refresh keeps that picture unless the record has the wizard flag.
            icon = (record->flags & CItemInfo::kWizard) ? 201 : 207;
            break;
        default:
            icon = getClassIconId(object->getClassId());
            break;
        }
    }
    if (record->kind != ecukind::TableGroup) record->text = text;
    const int image = getIconImageIndex(icon);
    // The mask covers only the caption and the two images, so the item's record, its selection and
    // its expanded state stay untouched.
    GetTreeCtrl().SetItem(item, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, image, 0, 0, 0);
}

void CEcuViewTreeView::rebuildKeepingPlace() {
    OmxBaseVariant* base = getBaseVariant();
    if (!base) return;
    ODBObjectPtr keep(base);
    DbManager* manager = getDbManager();
    CTreeCtrl& tree = GetTreeCtrl();
    const HTREEITEM selected = tree.GetSelectedItem();
    // The path is taken while the old items still exist. If the build selects an item again, the
    // test near the end stops there; otherwise the place noted below is used.
    if (manager) manager->setEcuViewPath(getItemPathText(selected));
    // A place by what its items show as well: a step that renamed the element or one above it
    // (an undo of the name typed in its page) changes the path text and the captions.
    struct Step {
        uint32_t id;
        CString caption;
    };
    using Place = std::vector<Step>;
    auto placeOf = [&](HTREEITEM item) {
        Place place;
        for (HTREEITEM i = item; i; i = tree.GetParentItem(i)) {
            CItemInfo* r = getItemInfo(i);
            ODBObject* o = r ? r->getObject() : nullptr;
            // Steps are put in front because the walk goes upwards, which leaves the root first.
            // An item without an object gets id 0 and is known by its caption: a service with id
            // 42 in a category under base variant 7 gives the ids 7, 0, 42. With no selection the
            // place is empty.
            place.insert(place.begin(), Step{o ? o->getId() : 0, tree.GetItemText(i)});
        }
        return place;
    };
    // The item of the same elements, as deep as they still are.
    auto itemOf = [&](const Place& place) {
        HTREEITEM found = nullptr;
        HTREEITEM level = tree.GetRootItem();
        for (const Step& step : place) {
            HTREEITEM match = nullptr;
            for (HTREEITEM i = level; i && !match; i = tree.GetNextSiblingItem(i)) {
                CItemInfo* r = getItemInfo(i);
                ODBObject* o = r ? r->getObject() : nullptr;
                // A step with an id is matched by the id alone, so a renamed element is still
                // found. A step with id 0 matches only items without an object, and these by
                // caption.
                if (step.id ? o && o->getId() == step.id : !o && tree.GetItemText(i) == step.caption) match = i;
            }
            // The deepest match so far is returned, not null: if service 42 of the place 7, 0, 42
            // is gone, the result is its category.
            if (!match) break;
            found = match;
            level = tree.GetChildItem(match);
        }
        return found;
    };
    const Place place = placeOf(selected);
    // The items the author opened stay open, outer ones first.
    std::vector<Place> open;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            // A closed item is skipped with all that lies under it, so an item left open inside a
            // closed one is not opened again after the rebuild.
            if (!(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)) continue;
            open.push_back(placeOf(item));
            walk(tree.GetChildItem(item));
        }
    };
    walk(tree.GetRootItem());
    clearTree(true);
    buildEcuRootItems(keep.get());
    buildTree(keep.get());
    m_selectedItem = nullptr;
    // itemOf may answer with an item further up when the opened one is gone. Comparing the depths
    // keeps that other item from being expanded in its place.
    for (const Place& p : open)
        if (HTREEITEM item = itemOf(p); item && placeOf(item).size() == p.size()) tree.Expand(item, TVE_EXPAND);
    if (place.empty() || tree.GetSelectedItem()) return;
    // No item has the old path text.
    if (HTREEITEM found = itemOf(place)) tree.SelectItem(found);
}

void CEcuViewTreeView::onLocationChanged(ODBObject* location) {
    if (!location || !location->isA(eOmxClass_BaseVariant)) return;
    // Selecting the root item makes the tree's own base variant the location. Without this test,
    // the answer to that change would tear down the tree in the middle of the selection.
    if (getBaseVariant() == location) return;
    ODBObjectPtr keep(location);
    clearTree(true);
    buildEcuRootItems(keep.get());
    buildTree(keep.get());
    m_selectedItem = nullptr;
}

void CEcuViewTreeView::rebuildEnvDataDescChildren(ODBObject* description) {
    const std::vector<HTREEITEM>* found = objectItems(description);
    if (!found) return;
    // A copy, because deleting and inserting items below can change the index into which found
    // points.
    const std::vector<HTREEITEM> items = *found;
    for (HTREEITEM item : items) {
        deleteChildItems(item);
        // The layer is asked for each item, because a description can have items under more than
        // one variant.
        ODBObject* layer = layerOfItem(item);
        for (const ODBObjectPtr& data : listedEnvDatas(description)) {
            auto* r = new CItemInfo(data.get());
            r->flags = 0x10;
            insertTreeItem(r, layer, item, 207, true);
        }
    }
}

void CEcuViewTreeView::onObjectChanged(ODBObject* object) {
    // A long name has no item of its own; what changes is the caption of the object it belongs to.
    if (object && object->isA(eOmxClass_LongName)) object = object->getParent();
    if (!object) return;
    if (object->isA(eOmxClass_BaseVariant) && getBaseVariant() == object) {
        refreshItem(m_rootItem);
        return;
    }
    if (const std::vector<HTREEITEM>* found = objectItems(object)) {
        const std::vector<HTREEITEM> items = *found;
        for (HTREEITEM item : items) refreshItem(item);
    }
    // The refresh renews only the description's own caption and icon. The data listed under it may
    // have changed too, so its children are built again.
    if (object->isA(eOmxClass_EnvDataDesc)) rebuildEnvDataDescChildren(object);
    // The groups are built from SEMANTIC and the names: a table filed elsewhere now moves there.
    if (object->isA(eOmxClass_Table) && tableMisplaced(object)) rebuildKeepingPlace();
}

void CEcuViewTreeView::reinsertEcuVariants() {
    if (!m_variantsItem) return;
    OmxBaseVariant* base = getBaseVariant();
    // The old ECU variants go with their categories; those of the tree's own base variant come
    // back, each with its content.
    for (const OmxEcuVariantPtr& v : m_ecuVariants) m_variantMap.erase(v.get());
    // Cleared only after the map entries are gone: the map is keyed by plain pointers, and these
    // references keep the variants behind them alive until then.
    m_ecuVariants.clear();
    deleteChildItems(m_variantsItem);
    if (!base) return;
    insertEcuVariantItems(m_variantsItem, OmxBaseVariantPtr(base));
    // By now insertEcuVariantItems has filled the member with the variants it inserted. The loop
    // runs over a copy, so that filling a variant cannot disturb it.
    const std::vector<OmxEcuVariantPtr> variants = m_ecuVariants;
    for (const OmxEcuVariantPtr& v : variants) fillVariantItems(OmxDiagLayerPtr(v.get()));
}

void CEcuViewTreeView::onObjectInserted(ODBObject* object) {
    if (!object) return;
    const DbObjectClass cls = object->getClassId();
    if (cls == eOmxClass_EcuVariant) {
        reinsertEcuVariants();
        return;
    }
    if (cls == eOmxClass_Table) {
        if (tableMisplaced(object)) rebuildKeepingPlace();
        return;
    }
    // Objects of other classes cause no insertion in this tree.
    if (cls != eOmxClass_FunctClass && cls != eOmxClass_DiagService && cls != eOmxClass_DtcDop && cls != eOmxClass_EnvDataDesc && cls != eOmxClass_EnvData && cls != eOmxClass_EnvDatas) return;
    DbManager* manager = getDbManager();
    OmxDiagLayerPtr layer = manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr();
    if (!layer) return;
    // Only an object inside the current layer gets items. The walk up its parents ends without
    // effect if it never meets that layer, for example when a service was added to another
    // variant.
    for (ODBObject* o = object->getParent(); o; o = o->getParent())
        if (o == layer.get()) {
            insertObjectItems(object, true);
            return;
        }
}

// A move runs through the same rules as an insertion: a moved ECU variant renews all variants, and
// a moved table causes a rebuild only if it is misplaced.
void CEcuViewTreeView::onObjectMoved(ODBObject* object) { onObjectInserted(object); }

void CEcuViewTreeView::onObjectDeleted(ODBObject* object) {
    const std::vector<HTREEITEM>* found = object ? objectItems(object) : nullptr;
    if (!found) return;
    const std::vector<HTREEITEM> items = *found;
    for (HTREEITEM item : items) {
        CItemInfo* record = getItemInfo(item);
        if (!record || record->getObject() != object) return;
        // Deleting an item in the control also removes its children, but not the records behind
        // them, so the children are taken out by our own routine first.
        deleteChildItems(item);
        if (record == m_selectionRecord) {
            // The manager may still hold this record as its selected element. It is told to drop
            // it before the record is deleted below.
            if (DbManager* manager = getDbManager(); manager && manager->getEcuViewItem() == record)
                manager->selectEcuViewElement(nullptr);
            m_selectionRecord = nullptr;
        }
        if (item == m_selectedItem) m_selectedItem = nullptr;
        // The item that takes over the selection is announced as a selection of the user.
        GetTreeCtrl().SetItemData(item, 0);
        // If the deleted item was selected, the control selects another and runs OnSelChanged
        // within this call. The members are therefore reset before it; afterwards, the reset would
        // wipe out the new selection.
        GetTreeCtrl().DeleteItem(item);
        delete record;
    }
    removeObjectItems(object);
    if (object->isA(eOmxClass_Table)) rebuildKeepingPlace();
}

void CEcuViewTreeView::onReload() { rebuildKeepingPlace(); }

// The tree is emptied and not rebuilt, so that no item is left holding an object of the closing
// database.
void CEcuViewTreeView::onDatabaseClosing() { clearTree(true); }
