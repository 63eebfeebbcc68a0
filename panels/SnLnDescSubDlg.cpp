/*
 * Binds a page's naming fields to the names of one database element and has missing objects made
 * on input. During initialisation the dialog items are shown, hidden and shifted to suit the rule
 * set, then bound by the template bindNameFields, which both dialogs share. In the main panel the
 * name fields hold the panel itself as creator: a request reaches getOrCreateObject, which asks
 * the host's creator for the element and the element for its LONG-NAME. Insert and delete notices
 * lead to followLongName, which rebinds the long-name fields. The comparam-reference dialog reuses
 * the binding and the key handling but passes no creator.
 */
#include "panels/SnLnDescSubDlg.h"

#include <algorithm>

#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "editors/EditorServices.h"
#include "panels/resources/panel_resource.h"
#include "platform/bramkit/Bramkit.h"
#include "platform/orvadb/layers.h"
#include "platform/orvadb/odb.h"
#include "platform/pavlet/jqvicons.h"

namespace {

// Null both for an element that is not a named object and for one without a LONG-NAME. The main
// panel binds that null together with a creator, so the field can still ask for the object later.
OmxText* longNameText(ODBObject* element) {
    auto* named = omxCast<OmxNamedObject>(element);
    if (!named) return nullptr;
    auto ln = named->getLongName();
    return ln ? omxCast<OmxText>(ln.object()) : nullptr;
}

OmxDescription* descriptionOf(ODBObject* element) {
    auto* named = omxCast<OmxNamedObject>(element);
    if (!named) return nullptr;
    auto d = named->getDescription();
    return d ? omxCast<OmxDescription>(d.object()) : nullptr;
}

// Without a manager or a database the answer is false, and the fields are then bound as for an
// ordinary file.
bool runtimeFile(DbManager* manager) {
    ODB* db = manager ? manager->getDatabase() : nullptr;
    return db && Bramkit::FileTool::isModDbOrJyrFile(orvadb::toUtf8(db->getFilePath()));
}

// Shown or hidden through the dialog item of that id.
void showItem(CWnd* panel, UINT id, bool show) {
    if (CWnd* w = panel->GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Switched through the editor object and the dialog item alike.
void enableItem(CWnd* panel, CWnd& editor, UINT id, bool enable) {
    if (editor.GetSafeHwnd()) editor.EnableWindow(enable);
    if (CWnd* w = panel->GetDlgItem(id)) w->EnableWindow(enable);
}

// Moves a row of the panel by dy dialog units: rows of hidden fields leave no gap.
void moveRow(CDialog* panel, std::initializer_list<UINT> ids, int dy) {
    // MapDialogRect scales vertical dialog units by an eighth of the font's base height. With a
    // base height of 16 pixels, a dy of -32 gives a bottom of -64, so Height() is -64 and the row
    // goes up 64 pixels. The step is relative to where the row stands: a second call for the same
    // row would shift it again.
    CRect step(0, 0, 0, dy);
    panel->MapDialogRect(&step);
    for (UINT id : ids)
        if (CWnd* w = panel->GetDlgItem(id)) {
            CRect r;
            w->GetWindowRect(&r);
            // GetWindowRect answers in screen coordinates, but MoveWindow places a child in its
            // parent's client coordinates.
            panel->ScreenToClient(&r);
            r.OffsetRect(0, step.Height());
            w->MoveWindow(&r, FALSE);
        }
}

// Binds the ID and OID fields; a class without an OID leaves that field unbound and disabled.
// Without an element (one the creator makes later) the OID stays bound to the creator.
template <class Id, class Oid>
void bindIds(CWnd* panel, Id& id, Oid& oid, ODBObject* element, bool readOnly, CVDlgCtrlParent* creator) {
    auto* named = omxCast<OmxNamedObject>(element);
    id.bindTyped(named, creator, readOnly);
    if (hasOidMember(element) || (!element && creator)) {
        oid.bindTyped(named, creator, readOnly);
    } else if (CWnd* w = panel->GetDlgItem(IDC_OID)) {
        w->EnableWindow(FALSE);
    }
}

// The ID and OID (rule set 2) or the long name's TI, the short name and the long name of either
// naming panel; a runtime file leaves the names unbound.
template <class Panel>
void bindNameFields(Panel& panel, ODBObject* element, OmxText* longName, bool runtime, bool namesReadOnly,
                    bool shortNameReadOnly, CVDlgCtrlParent* creator = nullptr) {
    // The branches exclude each other: m_id and m_oid are attached only under rule set 2, m_longTi
    // only outside it. Code that uses these members later has to ask for the rule set first, as
    // followLongName and enableControls do.
    if (isRavelleRuleSet()) {
        panel.m_id.SubclassDlgItem(IDC_ID, &panel);
        panel.m_oid.SubclassDlgItem(IDC_OID, &panel);
        bindIds(&panel, panel.m_id, panel.m_oid, element, panel.readOnly, creator);
        showItem(&panel, IDC_LONGTI_LABEL, false);
        showItem(&panel, IDC_LONGTI, false);
        // ID and OID follow the long name, where the TI and the description stand otherwise.
        moveRow(&panel, {IDC_ID_LABEL, IDC_ID}, -32);
        moveRow(&panel, {IDC_OID_LABEL, IDC_OID}, -32);
    } else {
        panel.m_longTi.SubclassDlgItem(IDC_LONGTI, &panel);
        if (!runtime) panel.m_longTi.bindTyped(longName, creator, namesReadOnly);
        for (UINT id : {IDC_ID_LABEL, IDC_OID_LABEL, IDC_ID, IDC_OID}) showItem(&panel, id, false);
    }
    panel.m_shortName.SubclassDlgItem(IDC_SHORTNAME, &panel);
    // The short name is bound for a runtime file too. It has a read-only flag of its own because a
    // layer state can lock it while the long name stays editable.
    panel.m_shortName.bindTyped(omxCast<OmxNamedObject>(element), creator, shortNameReadOnly);
    panel.m_longName.SubclassDlgItem(IDC_LONGNAME, &panel);
    // The long name of a runtime file gets no object; only its window is enabled or disabled.
    if (runtime)
        panel.m_longName.EnableWindow(!namesReadOnly);
    else
        panel.m_longName.bindTyped(longName, creator, namesReadOnly);
}

}  // namespace

int namingFrameHeight(const CDialog& host, bool withDescription) {
    const bool ravelle = isRavelleRuleSet();
    if (withDescription) {
        // Here 86 and 94 are dialog units: with a base height of 16 pixels, 94 units become 188
        // pixels.
        CRect extent(0, 0, 0, ravelle ? 86 : 94);
        host.MapDialogRect(&extent);
        return extent.Height();
    }
    // The rows down to the long name's TI, or to the OID that takes its place under rule set 2,
    // and the margin below them: no blank band under the last row.
    CRect rows(0, 0, 0, ravelle ? 68 : 52);
    host.MapDialogRect(&rows);
    // Here 86 and 94 are pixels and form the lower limit. Outside rule set 2, a base height of 16
    // turns the 52 units into 104 pixels, which win over 94; a base height of 8 gives 52 pixels,
    // and 94 stands.
    return std::max(static_cast<int>(rows.Height()), ravelle ? 86 : 94);
}

IMPLEMENT_DYNAMIC(CSnLnDescSubDlg, CSubDialog)

BEGIN_MESSAGE_MAP(CSnLnDescSubDlg, CSubDialog)
    ON_EN_SETFOCUS(IDC_LONGNAME, onLongNameSetFocus)
    ON_BN_CLICKED(IDC_DESC_BUTTON, onDescButton)
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CSnLnDescSubDlg::CSnLnDescSubDlg(ODBObject* element, bool readOnly, DbManager* manager, bool firstOption,
                                 bool shortNameLocked, bool showDescription)
    : m_element(omxCast<OmxNamedObject>(element) ? element : nullptr), m_manager(manager), m_firstOption(firstOption),
      m_shortNameLocked(shortNameLocked), m_showDescription(showDescription) {
    linkPanelResources();
    this->readOnly = readOnly;
    // The layer state can only add a lock: a lock the caller asked for stays whatever the state
    // is. It is checked once, for the element passed in.
    if (lockedByLayerState(m_element.get())) m_shortNameLocked = true;
}

CSnLnDescSubDlg::~CSnLnDescSubDlg() = default;

// The layer is looked up from the element's parent, not from the element. An element without a
// parent, or whose parent has no owning layer, counts as not locked.
bool CSnLnDescSubDlg::lockedByLayerState(ODBObject* element) {
    if (!element || !element->isA(eOmxClass_LayerElement)) return false;
    ODBObject* parent = element->getParent();
    ODBObject* layer = parent ? orvadb::owningLayer(parent) : nullptr;
    if (!layer) return false;
    const int state = orvadb::getLayerState(element, layer);
    return state == 3 || state == 5;
}

bool CSnLnDescSubDlg::isRuntimeFile() const { return runtimeFile(m_manager); }

void CSnLnDescSubDlg::DoDataExchange(CDataExchange* dx) {
    CSubDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DESC_BUTTON, m_descButton);
}

// This only registers the stretch rules. The distances they work with are taken by
// layout.InitItems at the end of OnInitDialog, after the rows have been moved to their final
// places.
void CSnLnDescSubDlg::addLayoutRules() {
    for (UINT id : {IDC_SHORTNAME, IDC_LONGNAME, IDC_LONGTI, IDC_ID, IDC_OID}) layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
    // The description button stays between its label and its field; only the field stretches.
    layout.AddItem(IDC_DESC, 0, AlignKind::StretchKeepRight, 0);
}

BOOL CSnLnDescSubDlg::OnInitDialog() {
    CSubDialog::OnInitDialog();
    ODBObject* element = m_element.get();
    // A panel with neither element nor creator leaves its fields unattached. The return has to
    // stay ahead of the first suspendNotifications call, so that the call with false is matched by
    // the later one with true.
    if (!element && !m_creator) return FALSE;
    if (m_manager) m_manager->suspendNotifications(false);
    addLayoutRules();
    if (!m_showDescription) {
        for (UINT id : {IDC_DESC_BUTTON, IDC_DESC, IDC_DESC_LABEL}) showItem(this, id, false);
    } else {
        m_descButton.SetIcon(LoadJqvIcon(JQV_ICON_DESCRIPTION), 16, 16);
        m_descButton.SetTooltipText(u"Displays the dialog to edit the Description");
        m_descButton.OffsetColor(CButtonST::BTNST_COLOR_BK_IN, 30);
        m_descButton.DrawTextSuppressed(true);
        m_descButton.SizeToContent();
        m_descButton.SetFlat(false);
    }
    // Under rule set 2 the description row follows the OID.
    if (m_showDescription && isRavelleRuleSet()) moveRow(this, {IDC_DESC_BUTTON, IDC_DESC_LABEL, IDC_DESC}, 16);
    const bool runtime = isRuntimeFile();
    auto* named = omxCast<OmxNamedObject>(element);
    OmxText* longName = longNameText(element);
    // The panel is the creator of the long-name fields: the first input into an element without
    // a LONG-NAME makes it, in that input's undo step.
    bindNameFields(*this, element, longName, runtime, readOnly, readOnly || m_shortNameLocked, this);
    // An element counts as new when its short name is empty or contains "<new" and it has no long
    // name text. For a runtime file the mark stays false, so onLongNameSetFocus does nothing
    // there.
    if (!runtime && named) {
        const MString sn = named->getShortName();
        const bool noLongName = !longName || longName->getContent().empty();
        if ((sn.find(u"<new") != MString::npos || sn.empty()) && noLongName) m_markedNew = true;
    }
    m_description.SubclassDlgItem(IDC_DESC, this);
    // Unlike the name fields, the description gets no creator, so this field does not ask the
    // panel to make a missing description.
    if (!runtime) m_description.bindTyped(descriptionOf(element), nullptr, readOnly);
    if (m_manager) m_manager->suspendNotifications(true);
    // The first distances are taken now, with the rules: a size event during creation already
    // took them without any, and the fields would grow by the frame's width at every size.
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

ODBObjectPtr& CSnLnDescSubDlg::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    // Cleared first, so that each early return hands back an empty pointer instead of whatever the
    // caller passed in.
    out = ODBObjectPtr();
    if (readOnly || (m_manager && (m_manager->isReadOnly() || m_manager->isEditBlocked()))) return out;
    // The host's creator is asked only while the panel has no element. The result is kept only if
    // it is a named object; otherwise the panel stays empty and the caller gets nothing.
    if (!m_element && m_creator) {
        ODBObjectPtr made;
        m_creator->getOrCreateObject(made, control);
        if (omxCast<OmxNamedObject>(made.get())) m_element = made;
    }
    auto* named = omxCast<OmxNamedObject>(m_element.get());
    if (!named) return out;
    // The long-name fields edit a child object, so they need the LONG-NAME and not the element.
    // For a panel shown empty, one input into m_longName thus passes both steps: the element is
    // made above, its LONG-NAME here.
    if (control == &m_longName || control == &m_longTi) {
        auto longName = named->getOrCreateLongName();
        if (longName) out = ODBObjectPtr(longName.object());
        return out;
    }
    out = m_element;
    return out;
}

void CSnLnDescSubDlg::followLongName() {
    if (isRuntimeFile()) return;
    OmxText* longName = longNameText(m_element.get());
    // Nothing is rebound while the field already holds the current LONG-NAME. If the LONG-NAME is
    // gone, the fields are bound to null with the panel as creator, so a later input can have a
    // new one made.
    if (reinterpret_cast<ODBObject*>(m_longName.boundObject) == reinterpret_cast<ODBObject*>(longName)) return;
    if (!isRavelleRuleSet()) m_longTi.bindTyped(longName, this, readOnly);
    m_longName.bindTyped(longName, this, readOnly);
}

void CSnLnDescSubDlg::onObjectInserted(ODBObject* object) {
    if (object && m_element && object->getParent() == m_element.get()) followLongName();
}

void CSnLnDescSubDlg::onObjectDeleted(ODBObject* object) {
    // The deleted object is recognised by what the long-name field holds, so this does not depend
    // on the object still having a parent.
    if (object && m_longName.sameObject(object)) followLongName();
}

// Proposes the short name as long name for a new element. If the short name has been changed to
// "Voltage" and the long name is still empty, entering the field writes "Voltage" into it.
// m_markedNew is not reset, so a long name emptied later is filled again at the next focus.
void CSnLnDescSubDlg::onLongNameSetFocus() {
    if (readOnly || !m_markedNew || (m_manager && (m_manager->isReadOnly() || m_manager->isEditBlocked()))) return;
    // Not tested for null: m_markedNew is set only when the element was a named object.
    auto* named = omxCast<OmxNamedObject>(m_element.get());
    OmxText* longName = longNameText(m_element.get());
    if (longName && !longName->getContent().empty()) return;
    if (!longName) {
        // A new element seldom has its LONG-NAME yet: it is made now, and the fields follow it.
        auto made = named->getOrCreateLongName();
        longName = made ? omxCast<OmxText>(made.object()) : nullptr;
        if (!longName) return;
        if (!isRavelleRuleSet()) m_longTi.bindTyped(longName, this, readOnly);
        m_longName.bindTyped(longName, this, readOnly);
    }
    longName->setContent(named->getShortName());
    m_longName.refresh();
}

void CSnLnDescSubDlg::onDescButton() { openDescriptionEditor(); }

void CSnLnDescSubDlg::OnLButtonDblClk(UINT flags, CPoint point) {
    CWnd* focus = GetFocus();
    // Comparing addresses works because SubclassDlgItem ties the window handle to m_description,
    // and GetFocus returns that same object for the handle.
    if (focus && focus == &m_description) openDescriptionEditor();
    Default();
}

void CSnLnDescSubDlg::openDescriptionEditor() {
    OmxDescription* description = descriptionOf(m_element.get());
    if (!description || !editorServices().editDescription) return;
    editorServices().editDescription(reinterpret_cast<ODBObject*>(description), readOnly, m_manager);
}

void CSnLnDescSubDlg::enableControls(int enable) {
    // Exactly 1 enables the fields; any other value, nonzero ones included, disables them. The ID,
    // the OID and the description are left as they are.
    const bool on = enable == 1;
    enableItem(this, m_shortName, IDC_SHORTNAME, on);
    enableItem(this, m_longName, IDC_LONGNAME, on);
    if (!isRavelleRuleSet()) enableItem(this, m_longTi, IDC_LONGTI, on);
}

// Returning true means the key is dealt with and result is what the caller's PreTranslateMessage
// must return. On false, result is unused and the caller passes the message to its base class.
bool CSnLnDescSubDlg::translateNamingKeys(CWnd* panel, MSG* msg, BOOL& result) {
    // GetKeyState sets the high bit of its short result while the key is down, so a value of zero
    // or more means that Ctrl is not pressed.
    if (msg->message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0) return false;
    // Ctrl+Tab goes to the main window, whose answer becomes the result; without a main window the
    // result is FALSE.
    if (msg->wParam == VK_TAB) {
        CWnd* main = AfxGetMainWnd();
        result = main ? main->PreTranslateMessage(msg) : FALSE;
        return true;
    }
    UINT command = 0;
    switch (msg->wParam) {
    case 'V': command = WM_PASTE; break;
    case 'C': command = WM_COPY; break;
    case 'X': command = WM_CUT; break;
    case 'Y': command = EM_UNDO; break;
    default: return false;
    }
    CWnd* focus = CWnd::GetFocus();
    if (!focus || !focus->IsKindOf(RUNTIME_CLASS(CEdit))) return false;
    // Only typing not yet taken back is the field's own: otherwise Ctrl+Y is the document's Redo.
    if (command == EM_UNDO && !focus->SendMessage(EM_CANUNDO, 0, 0)) return false;
    focus->SendMessage(command, 0, 0);
    // TRUE keeps the keystroke from being dispatched, so the edit control does not carry out the
    // same Ctrl+V a second time.
    result = TRUE;
    return true;
}

BOOL CSnLnDescSubDlg::PreTranslateMessage(MSG* msg) {
    BOOL result = FALSE;
    if (translateNamingKeys(this, msg, result)) return result;
    return CSubDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- the comparam-reference variant

IMPLEMENT_DYNAMIC(CSnLnDescComParamRefSubDlg, CSubDialog)

BEGIN_MESSAGE_MAP(CSnLnDescComParamRefSubDlg, CSubDialog)
END_MESSAGE_MAP()

CSnLnDescComParamRefSubDlg::CSnLnDescComParamRefSubDlg(ODBObject* comparamRef, bool readOnly, DbManager* manager,
                                                       bool firstOption)
    : m_manager(manager), m_firstOption(firstOption) {
    this->readOnly = readOnly;
    if (auto* ref = omxCast<OmxComparamRef>(comparamRef)) {
        // The names come from the object the reference points to, the description from the
        // reference itself. A target that is not a named object is not kept, and OnInitDialog then
        // stops early.
        ODBObjectPtr target = ref->getTargetTarget();
        if (omxCast<OmxNamedObject>(target.get())) m_element = target;
        if (auto d = ref->getDescription()) m_ownDescription = ODBObjectPtr(d.object());
    }
}

CSnLnDescComParamRefSubDlg::~CSnLnDescComParamRefSubDlg() = default;

BOOL CSnLnDescComParamRefSubDlg::OnInitDialog() {
    CSubDialog::OnInitDialog();
    ODBObject* element = m_element.get();
    if (!element) return FALSE;
    if (m_manager) m_manager->suspendNotifications(false);
    for (UINT id : {IDC_SHORTNAME, IDC_LONGNAME, IDC_LONGTI, IDC_ID, IDC_OID, IDC_DESC}) layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
    for (UINT id : {IDC_DESC_BUTTON, IDC_DESC, IDC_DESC_LABEL}) showItem(this, id, false);
    const bool runtime = runtimeFile(m_manager);
    // The comparam's names are shown, never edited here.
    bindNameFields(*this, element, longNameText(element), runtime, true, true);
    m_description.SubclassDlgItem(IDC_DESC, this);
    if (!runtime) m_description.bindTyped(omxCast<OmxDescription>(m_ownDescription.get()), nullptr, readOnly);
    if (m_manager) {
        OmxDiagLayerPtr current = m_manager->getCurrentDiagLayer();
        if (element->isA(eOmxClass_LayerElement) && current) {
            // The state is taken relative to the manager's current layer, whereas
            // lockedByLayerState uses the layer that owns the element's parent.
            const int state = orvadb::getLayerState(element, current.object());
            if (state == 3 || state == 5) m_shortName.SendMessage(EM_SETREADONLY, TRUE, 0);
        }
        m_manager->suspendNotifications(true);
    }
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

void CSnLnDescComParamRefSubDlg::enableControls(int enable) {
    const bool on = enable == 1;
    enableItem(this, m_shortName, IDC_SHORTNAME, on);
    enableItem(this, m_longName, IDC_LONGNAME, on);
    if (!isRavelleRuleSet()) enableItem(this, m_longTi, IDC_LONGTI, on);
    for (UINT id : {IDC_SHORTNAME_LABEL, IDC_LONGNAME_LABEL, IDC_LONGTI_LABEL}) showItem(this, id, on);
}

BOOL CSnLnDescComParamRefSubDlg::PreTranslateMessage(MSG* msg) {
    BOOL result = FALSE;
    // translateNamingKeys is protected; the friend declaration in CSnLnDescSubDlg is what lets
    // this class call it.
    if (CSnLnDescSubDlg::translateNamingKeys(this, msg, result)) return result;
    return CSubDialog::PreTranslateMessage(msg);
}
