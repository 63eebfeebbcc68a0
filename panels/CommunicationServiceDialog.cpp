/*
 * Shows a service's messages in a three-branch tree and turns the author's clicks, spin steps and
 * commands into changes of the service's references. Every row is built from the service by a
 * fill, which also notes the place of each response in the service's list. Commands go the other
 * way: from the selected item to its category, from the row to its object, and from there to the
 * noted place, which is checked against the service again before it is used. Database
 * notifications lead back to the fills, so rows and places are replaced together. Tree items carry
 * raw pointers to records that the panel owns, so a record has to outlive its item.
 */
#include "panels/CommunicationServiceDialog.h"

#include "hub/DbManager.h"
#include "editors/DbControl.h"
#include "editors/reference/RefEdit.h"
#include "navigators/ElementImages.h"
#include "hub/ItemInfo.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/param_lookup.h"

namespace {

constexpr DbObjectClass kRequest = eOmxClass_Request, kPosResponse = eOmxClass_PosResponse, kNegResponse = eOmxClass_NegResponse, kGlobalNegResponse = eOmxClass_GlobalNegResponse;
constexpr DbObjectClass kDiagService = eOmxClass_DiagService;

OmxDiagService* serviceOf(const ODBObjectPtr& p) { return omxCast<OmxDiagService>(p.get()); }

// Compares exact class ids, and null gives false, so callers can pass an object's parent without
// checking it first.
bool isMessage(ODBObject* o) {
    if (!o) return false;
    const DbObjectClass c = o->getClassId();
    return c == kRequest || c == kPosResponse || c == kNegResponse || c == kGlobalNegResponse;
}

int imageOf(DbObjectClass cls) { return getElementImageIndex(cls); }

// A response's position in its list; -1 for an object the rows do not hold (a look-up that
// inserted would give it the first position).
int positionOf(const std::map<ODBObject*, int>& positions, ODBObject* o) {
    auto it = positions.find(o);
    return it == positions.end() ? -1 : it->second;
}

}  // namespace

// Builds the row text from the message's short name, its owning layer and the identifier found in
// its parameters. The request's identifier is padded to two hex digits and a missing one counts as
// 0, while a response without one drops the bracket. For example, identifier 5 gives "[05]" for a
// request and "[5]" for a response, and a request with no identifier shows "[00]".
CString communicationRowText(ODBObject* message, bool request) {
    if (!message) return CString();
    ODBObject* layer = orvadb::owningLayer(message);
    const CString layerName = layer ? CString(layer->getShortName().c_str()) : CString(u"n.a.");
    const CString name(message->getShortName().c_str());
    uint32_t id = 0;
    const bool hasId = orvadb::getMessageIdentifier(message, id);
    CString text;
    if (request) text.Format(u"[%02X] %s [%s]", hasId ? id : 0u, name.GetString(), layerName.GetString());
    else if (hasId) text.Format(u"[%X] %s [%s]", id, name.GetString(), layerName.GetString());
    else text.Format(u"%s [%s]", name.GetString(), layerName.GetString());
    return text;
}

IMPLEMENT_DYNCREATE(CCommunicationServiceDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CCommunicationServiceDialog, CSubDialog)
    ON_NOTIFY(TVN_SELCHANGED, IDC_COMM_TREE, onSelChanged)
    ON_NOTIFY(NM_CLICK, IDC_COMM_TREE, onClick)
    ON_NOTIFY(NM_DBLCLK, IDC_COMM_TREE, onDoubleClick)
    ON_NOTIFY(UDN_DELTAPOS, IDC_COMM_SPIN, onDeltaPos)
END_MESSAGE_MAP()

CCommunicationServiceDialog::CCommunicationServiceDialog() { linkPanelResources(); }

// An object of another class is dropped here, so m_service is either a DIAG-SERVICE or null. With
// null the fills leave the three categories empty and writable() refuses every edit.
CCommunicationServiceDialog::CCommunicationServiceDialog(ODBObject* service, DbManager* manager, bool readOnly)
    : m_service(service && service->getClassId() == kDiagService ? service : nullptr), m_manager(manager) {
    linkPanelResources();
    // The parameter hides the base class's member of the same name, hence the explicit this.
    this->readOnly = readOnly;
}

// Defined here and not in the header because the header only forward-declares CItemInfo, and
// destroying the unique_ptr records needs the complete type.
CCommunicationServiceDialog::~CCommunicationServiceDialog() = default;

// Every command that changes the service asks this first. A true result also means that
// serviceOf(m_service) is not null, which onNewCommand and onDeleteCommand rely on when they use
// service unchecked. The panel's current manager is preferred, and the one given to the
// constructor serves only while there is none.
bool CCommunicationServiceDialog::writable() const {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return !readOnly && serviceOf(m_service) && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

// Attaches the controls, creates the three category items and then fills them. The categories have
// to exist first, because a fill returns at once when its category is null.
BOOL CCommunicationServiceDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    m_spin.SubclassDlgItem(IDC_COMM_SPIN, this);
    m_tree.SubclassDlgItem(IDC_COMM_TREE, this);
    layout.AddItem(IDC_COMM_SPIN, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_COMM_TREE, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_COMM_TREE, 0, AlignKind::StretchKeepBottom, 0);
    m_tree.SetImageList(getElementImageList(), TVSIL_NORMAL);
    auto category = [&](const char16_t* text, DbObjectClass cls) {
        HTREEITEM item = m_tree.InsertItem(text, imageOf(cls), imageOf(cls));
        auto info = std::make_unique<CItemInfo>(2, cls, nullptr);
        info->setText(text);
        // The item gets the raw pointer before the record moves into m_records. Moving a
        // unique_ptr does not move the object it owns, so the address in the item stays valid for
        // as long as the map entry does.
        m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(info.get()));
        m_records[item] = std::move(info);
        return item;
    };
    m_requestCategory = category(u"Request", kRequest);
    m_responsesCategory = category(u"Responses", kPosResponse);
    m_negativeCategory = category(u"Negative responses", kNegResponse);
    fillRequestRow();
    fillPositiveResponses();
    fillNegativeResponses();
    for (HTREEITEM c : {m_requestCategory, m_responsesCategory, m_negativeCategory}) m_tree.Expand(c, TVE_EXPAND);
    // A read-only panel only looks grey. The tree stays enabled so that rows can still be selected
    // and followed, and edits are refused by writable().
    if (readOnly) m_tree.SetBkColor(GetSysColor(COLOR_BTNFACE));
    // The spin starts disabled, and onSelChanged enables it once a response row is selected.
    m_spin.EnableWindow(FALSE);
    layout.AlignItems(this);
    return TRUE;
}

// Adds one message row and its record. A null object is allowed and marks a request reference
// whose target cannot be found.
HTREEITEM CCommunicationServiceDialog::insertRow(HTREEITEM parent, const CString& text, DbObjectClass cls, ODBObject* object) {
    HTREEITEM item = m_tree.InsertItem(text, imageOf(cls), imageOf(cls), parent);
    auto info = std::make_unique<CItemInfo>(1, text, object);
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(info.get()));
    m_records[item] = std::move(info);
    return item;
}

void CCommunicationServiceDialog::deleteRows(HTREEITEM category) {
    while (HTREEITEM child = m_tree.GetChildItem(category)) {
        // The item's pointer is cleared before the deletion and the record is erased after it.
        // Deleting a selected item moves the selection and can send notifications in between, and
        // rowObject then reads null instead of a record about to go.
        m_tree.SetItemData(child, 0);
        m_tree.DeleteItem(child);
        m_records.erase(child);
    }
    // The stored handle belonged to a deleted item. onDeleteCommand compares against it, so it
    // must not outlive the row.
    if (category == m_requestCategory) m_requestItem = nullptr;
}

// Leaves one row when the reference has a target, one row without an object when only the
// reference is there, and none otherwise. A null select matches nothing, since it is compared only
// with a request that was found.
void CCommunicationServiceDialog::fillRequestRow(ODBObject* select) {
    if (!m_tree.GetSafeHwnd() || !m_requestCategory) return;
    deleteRows(m_requestCategory);
    OmxDiagService* service = serviceOf(m_service);
    ODBObjectPtr request = service ? service->getRequestRefTarget() : ODBObjectPtr();
    if (request) {
        m_requestItem = insertRow(m_requestCategory, communicationRowText(request.get(), true), kRequest, request.get());
        if (select == request.get()) m_tree.SelectItem(m_requestItem);
    } else if (ODBReferencePtr ref = service ? service->getRequestRef() : ODBReferencePtr(); ref && ref->getKind()) {
        // A request deleted or never found: shown as a reference field shows it, for Delete or New.
        m_requestItem = insertRow(m_requestCategory, CRefEdit::fieldText(ref.get()), kRequest, nullptr);
    }
    m_tree.Expand(m_requestCategory, TVE_EXPAND);
}

// Rebuilds one response list together with its position map. The map has to be cleared with the
// rows, or it would keep places for responses that are no longer shown.
void CCommunicationServiceDialog::fillResponses(HTREEITEM category, bool positive, ODBObject* select) {
    if (!m_tree.GetSafeHwnd() || !category) return;
    deleteRows(category);
    auto& positions = positive ? m_positivePositions : m_negativePositions;
    positions.clear();
    OmxDiagService* service = serviceOf(m_service);
    const uint32_t n = !service ? 0 : positive ? service->getPosResponseRefsCount() : service->getNegResponseRefsCount();
    for (uint32_t i = 0; i < n; ++i) {
        ODBObjectPtr r = positive ? service->getPosResponseRefsTarget(i) : service->getNegResponseRefsTarget(i);
        if (!r) continue;
        HTREEITEM item = insertRow(category, communicationRowText(r.get(), false), positive ? kPosResponse : kNegResponse, r.get());
        // Stores the index in the service's list and not the row number, because references
        // without a target get no row. With three references of which the second has no target,
        // the two rows carry 0 and 2, and 2 is what the move and remove calls need.
        positions[r.get()] = static_cast<int>(i);
        if (select == r.get()) m_tree.SelectItem(item);
    }
    m_tree.Expand(category, TVE_EXPAND);
}

void CCommunicationServiceDialog::fillPositiveResponses(ODBObject* select) { fillResponses(m_responsesCategory, true, select); }
void CCommunicationServiceDialog::fillNegativeResponses(ODBObject* select) { fillResponses(m_negativeCategory, false, select); }

ODBObject* CCommunicationServiceDialog::rowObject(HTREEITEM item) const {
    auto* info = item ? reinterpret_cast<CItemInfo*>(m_tree.GetItemData(item)) : nullptr;
    return info ? info->getObject() : nullptr;
}

// Maps a category to itself and a message row to its parent. A result equal to the argument
// therefore means that a category is selected, which heldMessage and canGoToReferencedItem test
// for.
HTREEITEM CCommunicationServiceDialog::categoryOf(HTREEITEM item) const {
    if (!item) return nullptr;
    if (item == m_requestCategory || item == m_responsesCategory || item == m_negativeCategory) return item;
    return m_tree.GetParentItem(item);
}

// Checks that the row still matches the service before anyone acts on it. For a response it reads
// the service's list at the noted place and compares the pointers. If the row noted place 2 but
// another response stands there by now, the result is null and the command does nothing, where
// using the old index would have hit the wrong reference.
ODBObject* CCommunicationServiceDialog::heldMessage(HTREEITEM item) const {
    OmxDiagService* service = serviceOf(m_service);
    ODBObject* o = rowObject(item);
    HTREEITEM category = categoryOf(item);
    if (!service || !o || category == item) return nullptr;
    if (category == m_requestCategory) return service->getRequestRefTarget().get() == o ? o : nullptr;
    const bool positive = category == m_responsesCategory;
    const auto& positions = positive ? m_positivePositions : m_negativePositions;
    auto it = positions.find(o);
    if (it == positions.end()) return nullptr;
    ODBObjectPtr held = positive ? service->getPosResponseRefsTarget(static_cast<uint32_t>(it->second))
                                 : service->getNegResponseRefsTarget(static_cast<uint32_t>(it->second));
    return held.get() == o ? o : nullptr;
}

// Any row below a category offers the commands, and so does no selection; they go where a held
// message is and do nothing otherwise.
bool CCommunicationServiceDialog::canGoToReferencedItem() const {
    if (!m_tree.GetSafeHwnd()) return false;
    HTREEITEM selected = m_tree.GetSelectedItem();
    return !selected || categoryOf(selected) != selected;
}

void CCommunicationServiceDialog::goToReferencedItem() {
    ODBObject* o = m_tree.GetSafeHwnd() ? heldMessage(m_tree.GetSelectedItem()) : nullptr;
    DbManager* manager = getDbManager();
    if (o && manager) manager->selectElement(o, false);
}

void CCommunicationServiceDialog::goToOriginReferencedItem() {
    ODBObject* o = m_tree.GetSafeHwnd() ? heldMessage(m_tree.GetSelectedItem()) : nullptr;
    DbManager* manager = getDbManager();
    if (o && manager) manager->gotoObject(o);
}

// Only response rows have an order to change, so the spin stays disabled for categories, for the
// request and in a panel that cannot be written.
void CCommunicationServiceDialog::onSelChanged(NMHDR*, LRESULT* result) {
    HTREEITEM item = m_tree.GetSelectedItem();
    HTREEITEM parent = item ? m_tree.GetParentItem(item) : nullptr;
    m_spin.EnableWindow(writable() && parent && (parent == m_responsesCategory || parent == m_negativeCategory));
    if (result) *result = 0;
}

void CCommunicationServiceDialog::onClick(NMHDR*, LRESULT* result) {
    // A negative GetKeyState means the key is down, so this is a click with Alt held. The result
    // of 1 keeps the tree from handling that click itself.
    if (GetKeyState(VK_MENU) < 0) {
        goToReferencedItem();
        if (result) *result = 1;
        return;
    }
    if (result) *result = 0;
}

void CCommunicationServiceDialog::onDoubleClick(NMHDR*, LRESULT* result) {
    if (GetKeyState(VK_MENU) < 0) goToReferencedItem();
    else onNewCommand();
    // A nonzero result suppresses the tree's own reaction to a double-click, which would expand or
    // collapse the item.
    if (result) *result = 1;
}

void CCommunicationServiceDialog::onDeltaPos(NMHDR* nmhdr, LRESULT* result) {
    const auto* ud = reinterpret_cast<NMUPDOWN*>(nmhdr);
    moveSelectedResponse(ud && ud->iDelta == 1 ? 1 : -1);
    if (result) *result = 0;
}

// Moves the selected response one place and selects it again. A selected category passes the
// category test but has no held message, so nothing happens. With a positive response at place 1,
// a step of +1 calls movePosResponseRefsDown(1); any other step moves up.
void CCommunicationServiceDialog::moveSelectedResponse(int step) {
    OmxDiagService* service = serviceOf(m_service);
    if (!writable() || !service) return;
    HTREEITEM item = m_tree.GetSelectedItem();
    HTREEITEM category = categoryOf(item);
    if (category != m_responsesCategory && category != m_negativeCategory) return;
    ODBObject* o = heldMessage(item);
    if (!o) return;
    const bool positive = category == m_responsesCategory;
    const int at = positionOf(positive ? m_positivePositions : m_negativePositions, o);
    if (at < 0) return;
    // Holds a reference across the move and the refill, which deletes the row and its record. The
    // item handle must not be used after that, so the new row is found through the object.
    ODBObjectPtr keep(o);
    const uint32_t index = static_cast<uint32_t>(at);
    if (positive) step == 1 ? service->movePosResponseRefsDown(index) : service->movePosResponseRefsUp(index);
    else step == 1 ? service->moveNegResponseRefsDown(index) : service->moveNegResponseRefsUp(index);
    fillResponses(category, positive, keep.get());
}

// Any message counts, including one this service does not refer to, so a rebuild may leave the
// tree as it was.
bool CCommunicationServiceDialog::concerns(ODBObject* object) const {
    return object && (object == m_service.get() || isMessage(object));
}

// The selected message is read before the first fill, since the fills delete the rows it is read
// from. It is passed to all three, and a list that does not contain it selects nothing.
void CCommunicationServiceDialog::rebuild() {
    if (!m_tree.GetSafeHwnd()) return;
    HTREEITEM selected = m_tree.GetSelectedItem();
    ODBObject* keep = selected ? heldMessage(selected) : nullptr;
    ODBObjectPtr hold(keep);
    fillRequestRow(keep);
    fillPositiveResponses(keep);
    fillNegativeResponses(keep);
}

// A change of the service rebuilds everything, and a change of a message refills only the branch
// for its class. When a parameter directly below a request changes, the request takes its place,
// so the row's identifier is read again.
void CCommunicationServiceDialog::onObjectChanged(ODBObject* object) {
    if (!object || !m_tree.GetSafeHwnd()) return;
    if (object == m_service.get()) return rebuild();
    // A row's identifier is read from the message's parameters.
    if (object->isA(eOmxClass_Param) && isMessage(object->getParent())) object = object->getParent();
    switch (object->getClassId()) {
    case kRequest: fillRequestRow(); break;
    case kPosResponse: fillPositiveResponses(); break;
    case kNegResponse: fillNegativeResponses(); break;
    default: break;
    }
}

void CCommunicationServiceDialog::onObjectRelabelled(ODBObject* object) {
    if (concerns(object)) rebuild();
}
void CCommunicationServiceDialog::onObjectInserted(ODBObject* object) {
    if (concerns(object)) rebuild();
}
void CCommunicationServiceDialog::onObjectDeleted(ODBObject* object) {
    if (concerns(object)) rebuild();
}
// A move among the references makes the noted places stale, so the rows and the position maps are
// built again.
void CCommunicationServiceDialog::onObjectMoved(ODBObject* object) {
    if (concerns(object)) rebuild();
}
void CCommunicationServiceDialog::onReload() { rebuild(); }

// Works only while the tree has the focus, and the selected row or category decides which kind of
// message is chosen. The request is replaced, while a response is added to its list. Nothing is
// refilled here; the new row appears when a notification reaches one of the handlers above.
void CCommunicationServiceDialog::onNewCommand() {
    OmxDiagService* service = serviceOf(m_service);
    if (!writable() || !m_tree.GetSafeHwnd() || CWnd::GetFocus() != &m_tree) return;
    HTREEITEM category = categoryOf(m_tree.GetSelectedItem());
    if (!category) return;
    DbManager* manager = getDbManager();
    if (category == m_requestCategory) {
        // The current request is handed to the selection, whereas the response branches start with
        // an empty pointer because they add an entry and replace none.
        OmxRequestPtr request(service->getRequestRefTarget());
        if (callSelectRequest(m_service.get(), request, manager) && request)
            service->setRequestRefTarget(request.object());
    } else if (category == m_responsesCategory) {
        OmxPosResponsePtr response;
        if (callSelectPosResponse(m_service.get(), response, manager) && response)
            service->addPosResponseRefs(response.object());
    } else if (category == m_negativeCategory) {
        OmxNegResponsePtr response;
        if (callSelectNegResponse(m_service.get(), response, manager) && response)
            service->addNegResponseRefs(response.object());
    }
}

// Takes the reference out of the service; nothing here deletes the message itself. Like
// onNewCommand it needs the focus in the tree, and a selected category is left alone because it
// has no parent item.
void CCommunicationServiceDialog::onDeleteCommand() {
    OmxDiagService* service = serviceOf(m_service);
    if (!writable() || !m_tree.GetSafeHwnd() || CWnd::GetFocus() != &m_tree) return;
    HTREEITEM item = m_tree.GetSelectedItem();
    HTREEITEM parent = item ? m_tree.GetParentItem(item) : nullptr;
    if (!parent) return;
    ODBObject* o = heldMessage(item);
    // This is the row of a request reference without a target. It has no object, so heldMessage
    // gives null for it as well, and without this branch the reference could not be removed from
    // here.
    if (!o && parent == m_requestCategory && item == m_requestItem && !rowObject(item)) {
        service->setRequestRefTarget(nullptr);
        fillRequestRow();
        return;
    }
    if (!o) return;
    if (parent == m_requestCategory) {
        service->setRequestRefTarget(nullptr);
        fillRequestRow();
    } else if (parent == m_responsesCategory || parent == m_negativeCategory) {
        const bool positive = parent == m_responsesCategory;
        const int at = positionOf(positive ? m_positivePositions : m_negativePositions, o);
        if (at < 0) return;
        if (positive) service->removePosResponseRefs(static_cast<uint32_t>(at));
        else service->removeNegResponseRefs(static_cast<uint32_t>(at));
        // The removal shifts the later responses, so their places have to be noted again. The
        // parent is a category item, which the fills never delete, so its handle is still valid
        // even if the removal has already caused a rebuild.
        fillResponses(parent, positive, nullptr);
    }
}
