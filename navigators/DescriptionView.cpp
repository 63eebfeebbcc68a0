#include "navigators/DescriptionView.h"

#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include <QScopedValueRollback>

#include "document/KelEdiXDoc.h"
#include "navigators/LocationTree.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/meta.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

IMPLEMENT_DYNCREATE(CDescriptionView, CFormView)

BEGIN_MESSAGE_MAP(CDescriptionView, CFormView)
    ON_WM_LBUTTONDOWN()
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {

// The element whose layer state decides: the parent for parameters, cases and table rows, the
// nearest DTC-DOP for a DTC.
ODBObject* stateOwner(ODBObject* object) {
    const DbObjectClass c = object->getClassId();
    if (object->isA(eOmxClass_Param) || c == eOmxClass_Case || c == eOmxClass_DefaultCase || c == eOmxClass_TableRow) return object->getParent();
    if (c == eOmxClass_Dtc) {
        for (ODBObject* a = object->getParent(); a; a = a->getParent())
            if (a->isA(eOmxClass_DtcDop)) return a;
        return nullptr;
    }
    return object;
}

// The DESC member of an object's class: the named elements' and that of the few other elements
// with a DESC of their own (a COMPARAM-REF, a compu scale, ...); null when the class has none.
const orvadb::MemberMeta* descriptionMember(const ODBObject* object) {
    const orvadb::ClassMeta* cls = object ? orvadb::classMeta(object->getClassId()) : nullptr;
    const orvadb::MemberMeta* m = cls ? cls->member("Description") : nullptr;
    const bool desc = m && m->kind == orvadb::MemberKind::Child && m->itemClass && m->itemClass->id == 185;
    return desc ? m : nullptr;
}

}  // namespace

CDescriptionView::CDescriptionView() : CFormView(kTemplate) {}

CDescriptionView::~CDescriptionView() {
    // At program end the managers may be gone: the view does not unregister.
    m_manager = nullptr;
}

void CDescriptionView::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    DDX_Text(dx, kTiField, m_ti);
}

void CDescriptionView::enableTi(bool enable) {
    if (isRavelleRuleSet()) return;
    if (CWnd* w = GetDlgItem(kTiLabel)) w->EnableWindow(enable);
    if (CWnd* w = GetDlgItem(kTiField)) w->EnableWindow(enable);
}

void CDescriptionView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    if (m_initialised) return;
    m_initialised = true;
    const bool ravelle = isRavelleRuleSet();
    m_align.AddItem(kEditorPlace, 0, AlignKind::LeftAtLeft, 8);
    m_align.AddItem(kEditorPlace, 0, AlignKind::TopAtTop, 0);
    m_align.AddItem(kEditorPlace, 0, AlignKind::RightAtRight, -8);
    m_align.AddItem(kEditorPlace, 0, AlignKind::BottomAtBottom, ravelle ? -16 : -48);
    m_align.AddItem(kTiLabel, kEditorPlace, AlignKind::TopAtBottom, 16);
    m_align.AddItem(kTiLabel, kEditorPlace, AlignKind::LeftAtLeft, 0);
    m_align.AddItem(kTiField, kTiLabel, AlignKind::LeftAtRight, 0);
    m_align.AddItem(kTiField, kTiLabel, AlignKind::TopAtTop, 0);
    m_align.AddItem(kTiField, 0, AlignKind::WidthPercent, 57);
    for (UINT id : {kTiLabel, kTiField}) {
        CWnd* w = GetDlgItem(id);
        if (!w) continue;
        if (ravelle) w->ShowWindow(SW_HIDE);
        else w->EnableWindow(FALSE);
    }
    m_editor.init(this, kEditorPlace, u"", TRUE, 2);
    setDescription(m_description.get(), m_readOnly);
    m_align.AlignItems(this);
}

void CDescriptionView::OnSize(UINT type, int cx, int cy) {
    CFormView::OnSize(type, cx, cy);
    if (!m_initialised) return;
    m_align.AlignItems(this);
    // The editor lies over its place holder.
    if (CWnd* place = GetDlgItem(kEditorPlace); place && m_editor.GetSafeHwnd()) {
        CRect r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        m_editor.MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
    }
}

void CDescriptionView::setDescription(ODBObject* description, bool readOnly) {
    m_description = description && description->isA(eOmxClass_Description) ? ODBObjectPtr(description) : ODBObjectPtr();
    m_readOnly = readOnly;
    if (m_description) {
        auto* desc = static_cast<OmxDescription*>(m_description.get());
        m_shownXhtml = CString(desc->getContent());
        m_shownTi = CString(desc->getTi());
        m_ti = m_shownTi;
        m_editor.specialInit(m_shownXhtml, TRUE, readOnly ? 2 : 1);
        enableTi(!readOnly);
    } else {
        m_editor.specialInit(nullptr, TRUE, readOnly ? 2 : 1);
        m_shownXhtml.Empty();
        m_shownTi.Empty();
        enableTi(false);
    }
    // What may be edited looks editable and takes typing at once; only read-only text is grey.
    if (m_editor.GetSafeHwnd()) m_editor.EnableWindow(!readOnly);
    if (GetSafeHwnd()) UpdateData(FALSE);
}

bool CDescriptionView::tiTyped() const {
    return GetSafeHwnd() && GetDlgItem(kTiField) && SendDlgItemMessage(kTiField, EM_GETMODIFY) != 0;
}

void CDescriptionView::commitPendingEdit() {
    const bool typedTi = tiTyped();
    // The writes below raise events that the view follows: they commit nothing again.
    if (m_committing || (!m_edited && !m_editor.isModified() && !typedTi)) return;
    const QScopedValueRollback<bool> committing(m_committing, true);
    m_edited = false;
    CString xhtml;
    const bool gotXhtml = m_editor.getXHTML(xhtml);
    if (GetSafeHwnd()) UpdateData(TRUE);
    if (GetSafeHwnd() && GetDlgItem(kTiField)) SendDlgItemMessage(kTiField, EM_SETMODIFY, FALSE);
    ODBObject* target = m_description ? m_description.get() : m_owner.get();
    ODB* db = target ? target->getDatabase() : nullptr;
    if (!db || m_readOnly) return;
    // Text typed for an element without a description creates it; the TI field then still shows
    // an earlier description's TI, which counts only when it was typed.
    const orvadb::MemberMeta* member = descriptionMember(m_owner.get());
    const bool create = !m_description && member && ((gotXhtml && !xhtml.IsEmpty()) || (typedTi && !m_ti.IsEmpty()));
    if (!m_description && !create) return;
    if (!m_description && !typedTi) m_ti.Empty();
    const bool xhtmlChanged = gotXhtml && xhtml != m_shownXhtml;
    if (!create && !xhtmlChanged && m_ti == m_shownTi) return;
    // The description's change is one undo step of its own.
    if (db->hasPendingChanges()) db->commit(true);
    if (create) {
        m_description = orvadb::createObject(m_owner.get(), member, eOmxClass_Description);
        if (!m_description) return;
        m_shownXhtml.Empty();
        m_shownTi.Empty();
    }
    auto* desc = static_cast<OmxDescription*>(m_description.get());
    if (gotXhtml && xhtml != m_shownXhtml) {
        m_shownXhtml = xhtml;
        desc->setContent(MString(xhtml.GetString()));
    }
    if (m_ti != m_shownTi) {
        m_shownTi = m_ti;
        desc->setTi(MString(m_ti.GetString()));
    }
    db->commit(true);
}

void CDescriptionView::showDescriptionOf(ODBObject* object, bool selected) {
    commitPendingEdit();
    const orvadb::MemberMeta* member = descriptionMember(object);
    // What has no description of its own shows none: the area never keeps another element's text.
    // A change of such an object (a LONG-NAME, a DESC itself) leaves the area as it is.
    // An element no longer in its database (deleted, its step taken back) has nothing to show or
    // to take what is typed.
    if (!object || (!member && selected) || !object->isAttached()) {
        m_owner = ODBObjectPtr();
        setDescription(nullptr, true);
        return;
    }
    if (!member || !m_manager) return;
    bool readOnly = false;
    ODBObject* owner = stateOwner(object);
    CKelEdiXDoc* doc = getActiveDocument();
    DbManager* active = doc ? doc->getDbManager() : m_manager;
    if (owner && active && owner->isA(eOmxClass_LayerElement)) {
        OmxDiagLayerPtr layer = active->getCurrentDiagLayer();
        const int state = orvadb::getLayerState(owner, layer.get());
        if (state == -1 || state == 2 || state == 4 || state == 5 || state == 6) readOnly = true;
    }
    if (m_manager->isReadOnly() || m_manager->isEditBlocked()) readOnly = true;
    m_owner = ODBObjectPtr(object);
    setDescription(orvadb::getChildObject(object, member), readOnly);
    if (GetSafeHwnd()) Invalidate();
}

bool CDescriptionView::barVisible() const {
    CWnd* bar = GetParent();
    return GetSafeHwnd() && (bar ? bar->IsWindowVisible() : IsWindowVisible());
}

void CDescriptionView::follow(ODBObject* object, bool selected) {
    // The area shows the active database: what another one's windows do meanwhile is not shown.
    if (object && m_manager && m_manager->getDatabase() && object->getDatabase() != m_manager->getDatabase()) return;
    if (barVisible()) showDescriptionOf(object, selected);
}

void CDescriptionView::onDescriptionObject(DbManager* manager, ODBObject* object) {
    if (!barVisible()) return;
    // A closing document clears its description object: that is no reason to adopt it again.
    if (object) m_manager = manager;
    showDescriptionOf(object);
}

namespace {
// Whether the element went with object (itself or an element above it), or is out of its tree.
bool goneWith(const ODBObjectPtr& element, const ODBObject* object) {
    if (!element) return false;
    if (!element->isAttached()) return true;
    for (const ODBObject* o = element.get(); o; o = o->getParent())
        if (o == object) return true;
    return false;
}
}  // namespace

void CDescriptionView::onObjectDeleted(ODBObject* object) {
    if (!barVisible()) return;
    if (!m_description || goneWith(m_description, object) || goneWith(m_owner, object)) {
        m_edited = false;
        m_owner = ODBObjectPtr();
        setDescription(nullptr, true);
    }
}

void CDescriptionView::onReload() {
    if (!barVisible() || !m_owner) return;
    // What was typed belongs to the state before the step: the step decides what is shown.
    m_edited = false;
    if (!m_owner->isAttached()) {
        m_owner = ODBObjectPtr();
        setDescription(nullptr, true);
        return;
    }
    const orvadb::MemberMeta* member = descriptionMember(m_owner.get());
    setDescription(member ? orvadb::getChildObject(m_owner.get(), member) : nullptr, m_readOnly);
}

void CDescriptionView::followDatabase(DbManager* manager) {
    if (!manager || !barVisible()) return;
    ODB* db = manager->getDatabase();
    // What this database shows stays, an edit in it included.
    if (m_owner && m_owner->getDatabase() == db) {
        m_manager = manager;
        return;
    }
    commitPendingEdit();
    m_manager = manager;
    ODBObjectPtr described = manager->getDescriptionObject();
    if (!described && manager->hasCurrentElement()) described = ODBObjectPtr(manager->getCurrentElement(), false);
    if (described && described->getDatabase() == db && described->isAttached()) {
        showDescriptionOf(described.get());
        return;
    }
    m_owner = ODBObjectPtr();
    setDescription(nullptr, true);
}

void CDescriptionView::checkShownAgain() {
    CKelEdiXDoc* doc = getActiveDocument();
    DbManager* active = doc ? doc->getDbManager() : m_manager;
    if (!active || !active->getDatabase()) return;
    if (!m_owner || m_owner->getDatabase() != active->getDatabase()) return followDatabase(active);
    if (!barVisible()) return;
    // The same element (or none, when it went): its description as the model has it now.
    showDescriptionOf(m_owner.get());
}

void CDescriptionView::onDatabaseClosed() {
    m_owner = ODBObjectPtr();
    setDescription(nullptr, true);
    m_manager = nullptr;
}

void CDescriptionView::onDatabaseClosing() {
    // Nothing typed is lost, and nothing of the closing database is used afterwards.
    commitPendingEdit();
    m_owner = ODBObjectPtr();
    setDescription(nullptr, true);
    m_manager = nullptr;
}

void CDescriptionView::onBeforeSave() { commitPendingEdit(); }

void CDescriptionView::beginEdit() {
    if (m_editor.GetSafeHwnd()) m_editor.EnableWindow(TRUE);
    Invalidate();
    m_edited = true;
}

void CDescriptionView::OnLButtonDown(UINT flags, CPoint point) {
    beginEdit();
    CFormView::OnLButtonDown(flags, point);
}

BOOL CDescriptionView::OnHelpInfo(HELPINFO* info) {
    showNavigatorHelp(kHelpTopic);
    return CFormView::OnHelpInfo(info);
}
