/*
 * Builds one dialog that can edit a parameter of any kind: OnInitDialog attaches and binds the
 * full set of fields, then layoutKindControls reads the kind and shows just the fields that belong
 * to it. Placement is done by rules gathered in the layout object, which are applied once after
 * the last rule is added. The edit commands and getOrCreateObject first pass through writable(),
 * which combines the panel's own flag with the manager's locks. A change of the coded type comes
 * back through onObjectChanged and refreshes the coded value, with a process-wide flag stopping
 * nested refreshes.
 */
#include "panels/ParamDlg.h"

#include "editors/special/SpecialTexts.h"
#include "panels/CodedTypeDialog.h"
#include "panels/ElementPage.h"
#include "panels/PanelFunctions.h"
#include "panels/resources/param_panel_resource.h"
#include "platform/orvadb/kinds.h"

#include <algorithm>
#include <vector>

namespace {

constexpr DbObjectClass kParamClass = eOmxClass_Param, kPosResponse = eOmxClass_PosResponse, kNegResponse = eOmxClass_NegResponse;
constexpr const char16_t* kParamTopic = u"Kelmot.chm::/Html/8C48CFDF03789743BA1CA569593D967A.html";

// One process-wide flag: a coded value refreshed by one parameter panel must not set off the
// others' refreshes again.
bool g_codedTypeRefreshRunning = false;

// One block of the stacked column: the control id of the group box and of the field inside it. The
// order of the entries in a vector is their order on screen from top to bottom. NRC-CONST uses 0
// for the field because a list, placed by separate rules, fills its group.
struct KindGroup {
    int group;
    int edit;   // 0: the group holds no field of its own
};

}  // namespace

// The closing -1 is what ends the loop in hideAllKindControls, so a further id has to go before
// it. An id with no control in the dialog does no harm, as the loop skips it.
const int CParamDlg::kKindControls[] = {
    1433, 1439, 1445, 1452, 1463, 1472, 1477, 1481, 1485, 1489, 1492, 2002, 1495, 1497, 1996, 1603,
    1608, 2759, 1613, 1617, 1622, 1626, 1629, 1632, 1634, 1638, 1641, 1645, 1649, 1994, 1998, 2000, -1};

IMPLEMENT_DYNAMIC(CParamDlg, CSubDialog)

BEGIN_MESSAGE_MAP(CParamDlg, CSubDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CParamDlg::CParamDlg(ODBObject* object, DbManager* manager, bool readOnly)
    : m_param(object && object->isA(kParamClass) ? object : nullptr),
      m_manager(manager),
      m_layer(manager ? manager->getCurrentDiagLayer() : OmxDiagLayerPtr()) {
    linkParamPanelResources();
    // The argument hides the member of the same name, hence the explicit this.
    this->readOnly = readOnly;
}

CParamDlg::~CParamDlg() = default;

// Null when the constructor was given no object or one of another class. Callers test for that
// before they touch the model.
OmxParam* CParamDlg::element() const { return omxCast<OmxParam>(m_param.get()); }

// The manager set on the dialog takes precedence, and the constructor's one is the fallback until
// OnInitDialog has handed it over. With neither, the read-only flag and the presence of a
// parameter decide alone. The answer can change while the panel is open, so it is asked again for
// each command and not stored.
bool CParamDlg::writable() const {
    DbManager* manager = getDbManager() ? getDbManager() : m_manager;
    return !readOnly && element() && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

void CParamDlg::DoDataExchange(CDataExchange* dx) {
    CSubDialog::DoDataExchange(dx);
    // The coded-values list is attached through data exchange; the other controls are attached by
    // hand in OnInitDialog.
    DDX_Control(dx, IDC_PARAM_CODEDVALUES, m_codedValues);
}

BOOL CParamDlg::OnInitDialog() {
    CSubDialog::OnInitDialog();
    if (!getDbManager() && m_manager) setDbManager(m_manager);
    OmxParam* p = element();
    // Without a parameter no field is attached or bound here. The change, new and delete handlers
    // stop at their own element() test in that case.
    if (!p) return TRUE;
    // Starts from a panel with the listed controls hidden, because layoutKindControls shows what
    // its kind needs but does not hide the fields of other kinds.
    hideAllKindControls();
    DbManager* manager = getDbManager();
    if (manager) manager->suspendNotifications(false);

    m_bytePosition.SubclassDlgItem(IDC_PARAM_BYTEPOS, this);
    m_bitPosition.SubclassDlgItem(IDC_PARAM_BITPOS, this);
    m_physicalDefaultValue.SubclassDlgItem(IDC_PARAM_DEFAULT, this);
    m_bitLength.SubclassDlgItem(IDC_PARAM_BITLENGTH, this);
    m_codedValue.SubclassDlgItem(IDC_PARAM_CODEDVALUE, this);
    m_physConstantValue.SubclassDlgItem(IDC_PARAM_PHYSCONST, this);
    m_dopBaseRef.SubclassDlgItem(IDC_PARAM_DOPBASE, this);
    m_sysparam.SubclassDlgItem(IDC_PARAM_SYSPARAM, this);
    m_dopRef.SubclassDlgItem(IDC_PARAM_DOP, this);
    m_tableRef.SubclassDlgItem(IDC_PARAM_TABLE, this);
    m_tableKeyRef.SubclassDlgItem(IDC_PARAM_TABLEKEY, this);
    m_tableRowRef.SubclassDlgItem(IDC_PARAM_TABLEROW, this);
    m_target.SubclassDlgItem(IDC_PARAM_TARGET, this);
    m_byteLength.SubclassDlgItem(IDC_PARAM_BYTELENGTH, this);
    m_requestBytePos.SubclassDlgItem(IDC_PARAM_REQBYTEPOS, this);
    m_bytePosition.SetPresentationHandling(true, 1);
    m_bitPosition.SetPresentationHandling(true, 1);
    // The any-value edits carry a child edit for unsigned values, and the presentation setting has
    // to be made on that child, not on the outer control.
    for (CValueAnyValueEdit<OmxParam>* value : {&m_physicalDefaultValue, &m_codedValue, &m_physConstantValue})
        value->unsignedChild.SetPresentationHandling(true, 0);

    // Every field is bound whatever the kind is. The kind decides later which of them become
    // visible, so a new kind needs an entry in layoutKindControls but no second binding step.
    m_bytePosition.bindTyped(p, nullptr, readOnly);
    m_bitPosition.bindTyped(p, nullptr, readOnly);
    m_physicalDefaultValue.bindTyped(p, nullptr, readOnly);
    m_bitLength.bindTyped(p, nullptr, readOnly);
    m_codedValue.bindTyped(p, nullptr, readOnly);
    m_physConstantValue.bindTyped(p, nullptr, readOnly);
    m_dopBaseRef.bindTyped(p, nullptr, readOnly);
    m_sysparam.bindTyped(p, nullptr, readOnly);
    m_dopRef.bindTyped(p, nullptr, readOnly);
    m_tableRef.bindTyped(p, nullptr, readOnly);
    m_tableKeyRef.bindTyped(p, nullptr, readOnly);
    m_tableRowRef.bindTyped(p, nullptr, readOnly);
    m_target.bindTyped(p, nullptr, readOnly);
    m_byteLength.bindTyped(p, nullptr, readOnly);
    m_requestBytePos.bindTyped(p, nullptr, readOnly);

    // The coded type may be absent (a new parameter): the panel then shows its fields empty, and
    // their first input makes it.
    m_codedTypeFrame.SubclassDlgItem(IDC_PARAM_CODEDTYPE_FRAME, this);
    OmxDiagCodedTypePtr codedType = p->getDiagCodedType();
    // The sub-panel is created for every kind too, but its frame is shown just for CODED-CONST and
    // NRC-CONST.
    m_codedTypeFrame.createSubDialog(new CCodedTypeDialog(codedType.object(), readOnly, m_param.get(), this),
                                     IDD_CODED_TYPE, readOnly);

    m_codedValues.init(manager, u"IDC_CODED_VALUES_LIST_NEW", eOmxClass_NrcCodedValue);
    ColumnDescriptor column;
    column.columnId = 0;
    column.type = kColSupplied;
    column.title = u"CodedValues";
    column.editor = new CValueAnyValueEdit<OmxNrcCodedValue>;
    m_codedValues.addColumn(column);
    // The same descriptor is filled again for the second column. Whatever is not assigned here
    // keeps the value it had for column 0, so a setting added above would carry over.
    column.columnId = 1;
    column.type = kColPdu;
    // The hexadecimal column is display only; values are entered in column 0.
    column.readOnly = true;
    column.title = u"CodedValues [HEX]";
    column.editor = new CStringValueHexShowOnly<OmxNrcCodedValue>(m_param.get());
    m_codedValues.addColumn(column);
    m_codedValues.finishColumnSetup();
    // Filling comes after finishColumnSetup, when both columns are known to the list.
    m_codedValues.fillFromParent(OmxParamPtr(m_param.get()));
    // The lock state is sampled once for the grid. The commands ask writable() again, since the
    // manager may have become blocked in the meantime.
    m_codedValues.setReadOnly(readOnly || !writable());

    if (manager) manager->suspendNotifications(true);
    // Comes last because it measures controls and shows the coded-type frame and the list, which
    // must exist by then.
    layoutKindControls();
    return TRUE;
}

void CParamDlg::hideAllKindControls() {
    // The parameter list calls this from outside, so the panel may have no window at that moment.
    if (!GetSafeHwnd()) return;
    for (const int* id = kKindControls; *id != -1; ++id)
        if (CWnd* w = GetDlgItem(static_cast<UINT>(*id))) hideControl(w);
    // RDW_UPDATENOW repaints before the call returns, so the hidden fields do not stay visible
    // until the next paint message.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Only records layout rules; nothing moves until AlignItems runs. The group gets the reference's
// left edge and width and sits one gap below it. The field keeps the inset it has in the template:
// with the group at left 6 and the field at left 14, dx is 8 and the field becomes 16 pixels
// narrower than the group, leaving 8 on each side. If the group or the reference does not exist,
// no rule is added.
void CParamDlg::stackBelow(int group, int edit, int reference) {
    CWnd* g = GetDlgItem(static_cast<UINT>(group));
    CWnd* r = GetDlgItem(static_cast<UINT>(reference));
    if (!g || !r) return;
    CRect gr, rr, byteRect, bitRect;
    g->GetWindowRect(&gr);
    ScreenToClient(&gr);
    // These two rectangles stay in screen coordinates, as only the distance between them is used.
    // A byte group ending at 250 and a bit group starting at 256 give a gap of 6; touching or
    // overlapping groups give the minimum of 2.
    GetDlgItem(IDC_PARAM_BYTEPOS_GROUP)->GetWindowRect(&byteRect);
    GetDlgItem(IDC_PARAM_BITPOS_GROUP)->GetWindowRect(&bitRect);
    // The template's distance between the two position groups is the distance of every stack.
    const int gap = std::max(2, static_cast<int>(bitRect.top - byteRect.bottom));
    layout.AddItem(group, reference, AlignKind::LeftAtLeft, 0);
    layout.AddItem(group, reference, AlignKind::TopAtBottom, gap);
    layout.AddItem(group, reference, AlignKind::WidthOf, 0);
    if (CWnd* e = edit ? GetDlgItem(static_cast<UINT>(edit)) : nullptr) {
        CRect er;
        e->GetWindowRect(&er);
        ScreenToClient(&er);
        const int dx = std::max(2, static_cast<int>(er.left - gr.left));
        const int dy = std::max(2, static_cast<int>(er.top - gr.top));
        layout.AddItem(edit, group, AlignKind::LeftAtLeft, dx);
        layout.AddItem(edit, group, AlignKind::TopAtTop, dy);
        layout.AddItem(edit, group, AlignKind::WidthOf, -2 * dx);
    }
}

// The position column, whose width every group stacked in it takes, is as wide as the title.
void CParamDlg::widenPositionColumnFor(CWnd* group) {
    CString title;
    group->GetWindowText(title);
    CClientDC dc(group);
    CFont* old = dc.SelectObject(group->GetFont());
    // Text width is measured with the group's own font, selected into the device context for the
    // call and put back before the context is released. The 16 pixels are room beside the text.
    const int needed = dc.GetTextExtent(title).cx + 16;
    dc.SelectObject(old);
    CRect column;
    GetDlgItem(IDC_PARAM_BYTEPOS_GROUP)->GetWindowRect(&column);
    // A title of 150 pixels needs 166; with a column of 120 the four position controls each grow
    // by 46. Growing by the same amount keeps the fields' insets. A column that is already wide
    // enough is left alone, so this never narrows it.
    const int widen = needed - column.Width();
    if (widen <= 0) return;
    for (UINT id : {IDC_PARAM_BYTEPOS_GROUP, IDC_PARAM_BYTEPOS, IDC_PARAM_BITPOS_GROUP, IDC_PARAM_BITPOS}) {
        CWnd* w = GetDlgItem(id);
        CRect r;
        w->GetWindowRect(&r);
        ScreenToClient(&r);
        w->MoveWindow(r.left, r.top, r.Width() + widen, r.Height(), FALSE);
    }
}

// Shows the fields of the current kind but does not hide those of an earlier one. When the kind
// changes, the parameter list therefore builds a new panel instead of calling this again.
void CParamDlg::layoutKindControls() {
    OmxParam* p = element();
    if (!p || !GetSafeHwnd()) return;
    auto show = [this](int id) {
        if (CWnd* w = GetDlgItem(static_cast<UINT>(id))) showControl(w);
    };
    auto hide = [this](int id) {
        if (CWnd* w = GetDlgItem(static_cast<UINT>(id))) hideControl(w);
    };
    // The position controls are shown even for kinds without positions, because the rules below
    // use them as anchors; those kinds hide them again at the end.
    for (int id : {IDC_PARAM_BYTEPOS_GROUP, IDC_PARAM_BYTEPOS, IDC_PARAM_BITPOS_GROUP, IDC_PARAM_BITPOS}) show(id);
    layout.AddItem(IDC_PARAM_BITPOS_GROUP, IDC_PARAM_BYTEPOS_GROUP, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_PARAM_BITPOS, IDC_PARAM_BYTEPOS, AlignKind::LeftAtLeft, 0);

    const int kind = orvadb::getKindValue(m_param.get(), "Param");
    std::vector<KindGroup> groups;
    bool codedTypeFrame = false, codedValuesList = false;
    // Several kinds share controls: IDC_PARAM_DOP serves PHYS-CONST, SYSTEM and LENGTH-KEY, and
    // IDC_PARAM_TABLEROW serves TABLE-KEY and TABLE-ENTRY. A change to such a control therefore
    // reaches more than one kind.
    switch (kind) {
    case eOmxParamType_CodedConst: groups = {{IDC_PARAM_CODEDVALUE_GROUP, IDC_PARAM_CODEDVALUE}}; codedTypeFrame = true; break;
    case eOmxParamType_Value: groups = {{IDC_PARAM_DOPBASE_GROUP, IDC_PARAM_DOPBASE}, {IDC_PARAM_DEFAULT_GROUP, IDC_PARAM_DEFAULT}}; break;
    case eOmxParamType_Reserved: groups = {{IDC_PARAM_BITLENGTH_GROUP, IDC_PARAM_BITLENGTH}}; break;
    case eOmxParamType_PhysConst: groups = {{IDC_PARAM_PHYSCONST_GROUP, IDC_PARAM_PHYSCONST}, {IDC_PARAM_DOP_GROUP, IDC_PARAM_DOP}}; break;
    case eOmxParamType_MatchingRequestParam: groups = {{IDC_PARAM_REQBYTEPOS_GROUP, IDC_PARAM_REQBYTEPOS}, {IDC_PARAM_BYTELENGTH_GROUP, IDC_PARAM_BYTELENGTH}}; break;
    case eOmxParamType_System: groups = {{IDC_PARAM_DOP_GROUP, IDC_PARAM_DOP}, {IDC_PARAM_SYSPARAM_GROUP, IDC_PARAM_SYSPARAM}}; break;
    case eOmxParamType_TableStruct: groups = {{IDC_PARAM_TABLEKEY_GROUP, IDC_PARAM_TABLEKEY}}; break;
    case eOmxParamType_TableKey: groups = {{IDC_PARAM_TABLE_GROUP, IDC_PARAM_TABLE}, {IDC_PARAM_TABLEROW_GROUP, IDC_PARAM_TABLEROW}}; break;
    case eOmxParamType_LengthKey: groups = {{IDC_PARAM_DOP_GROUP, IDC_PARAM_DOP}}; break;
    case eOmxParamType_TableEntry: groups = {{IDC_PARAM_TARGET_GROUP, IDC_PARAM_TARGET}, {IDC_PARAM_TABLEROW_GROUP, IDC_PARAM_TABLEROW}}; break;
    case eOmxParamType_Dynamic: break;
    case eOmxParamType_NrcConst:
        // Reuses the group of the single coded value as the box around the list; with 0 as the
        // field, the single edit stays hidden.
        groups = {{IDC_PARAM_CODEDVALUE_GROUP, 0}};
        codedTypeFrame = codedValuesList = true;
        break;
    // An unknown kind gets no fields of its own, and whether it shows positions is left to the
    // range test below.
    default: break;
    }
    if (!codedTypeFrame) {
        // Nothing stands right of the column: its groups and fields take the panel's width (the
        // rules come before those of the groups stacked below, which take this width).
        CRect group, edit;
        GetDlgItem(IDC_PARAM_BYTEPOS_GROUP)->GetWindowRect(&group);
        GetDlgItem(IDC_PARAM_BYTEPOS)->GetWindowRect(&edit);
        layout.AddItem(IDC_PARAM_BYTEPOS_GROUP, 0, AlignKind::RightAtRight, -6);
        // Twice the field's left inset is taken off, so the margins match on both sides: an inset
        // of 8 gives a field 16 pixels narrower than its group.
        layout.AddItem(IDC_PARAM_BYTEPOS, IDC_PARAM_BYTEPOS_GROUP, AlignKind::WidthOf, -2 * static_cast<int>(edit.left - group.left));
        layout.AddItem(IDC_PARAM_BITPOS_GROUP, IDC_PARAM_BYTEPOS_GROUP, AlignKind::WidthOf, 0);
        layout.AddItem(IDC_PARAM_BITPOS, IDC_PARAM_BYTEPOS, AlignKind::WidthOf, 0);
    }
    if (kind == eOmxParamType_Value)
        if (CWnd* label = GetDlgItem(IDC_PARAM_DEFAULT_GROUP)) {
            ODBObject* parent = m_param->getParent();
            const bool matching = parent && (parent->getClassId() == kPosResponse || parent->getClassId() == kNegResponse);
            label->SetWindowText(matching ? u"PhysicalDefaultValue (Matching)" : u"PhysicalDefaultValue");
            // Must follow SetWindowText, since the column is measured against the text now in the
            // control. Under a response the title is longer by " (Matching)".
            widenPositionColumnFor(label);
        }
    // The range test relies on the enumeration's order, with CodedConst as its lower and NrcConst
    // as its upper end. A kind added outside that range would show no positions; one added inside
    // gets them unless it is excluded here like TableEntry.
    const bool positions = kind >= eOmxParamType_CodedConst && kind <= eOmxParamType_NrcConst && kind != eOmxParamType_TableEntry;
    // Holds the id of the group that the next one goes under, with 0 meaning that nothing has been
    // placed yet.
    int below = positions ? IDC_PARAM_BITPOS_GROUP : 0;
    for (const KindGroup& g : groups) {
        if (below) {
            stackBelow(g.group, g.edit, below);
        } else {
            // Without positions the first group takes the place of "BytePosition".
            layout.AddItem(g.group, IDC_PARAM_BYTEPOS_GROUP, AlignKind::LeftAtLeft, 0);
            layout.AddItem(g.group, IDC_PARAM_BYTEPOS_GROUP, AlignKind::TopAtTop, 0);
            layout.AddItem(g.group, IDC_PARAM_BYTEPOS_GROUP, AlignKind::WidthOf, 0);
            if (g.edit) {
                layout.AddItem(g.edit, IDC_PARAM_BYTEPOS, AlignKind::LeftAtLeft, 0);
                layout.AddItem(g.edit, IDC_PARAM_BYTEPOS, AlignKind::TopAtTop, 0);
                layout.AddItem(g.edit, IDC_PARAM_BYTEPOS, AlignKind::WidthOf, 0);
            }
        }
        // For a VALUE parameter the chain runs from the bit position to IDC_PARAM_DOPBASE_GROUP
        // and from there to IDC_PARAM_DEFAULT_GROUP. For TABLE-ENTRY the target group takes the
        // byte position's place and the table row goes below it.
        below = g.group;
        show(g.group);
        if (g.edit) show(g.edit);
    }
    if (codedValuesList) {
        // The list fills the "CodedValue" group, which reaches the panel's bottom.
        layout.AddItem(IDC_PARAM_CODEDVALUE_GROUP, 0, AlignKind::BottomAtBottom, -6);
        // Six pixels at the left and twelve off the width leave six on each side. A group from 100
        // to 300 in height gives a list from 114 to 294, with the larger top inset leaving room
        // for the group's title.
        layout.AddItem(IDC_PARAM_CODEDVALUES, IDC_PARAM_CODEDVALUE_GROUP, AlignKind::LeftAtLeft, 6);
        layout.AddItem(IDC_PARAM_CODEDVALUES, IDC_PARAM_CODEDVALUE_GROUP, AlignKind::TopAtTop, 14);
        layout.AddItem(IDC_PARAM_CODEDVALUES, IDC_PARAM_CODEDVALUE_GROUP, AlignKind::WidthOf, -12);
        layout.AddItem(IDC_PARAM_CODEDVALUES, IDC_PARAM_CODEDVALUE_GROUP, AlignKind::BottomAtBottom, -6);
        show(IDC_PARAM_CODEDVALUES);
    }
    if (codedTypeFrame) {
        // Right of the position column, stretched to the panel's right and bottom edges.
        layout.AddItem(IDC_PARAM_CODEDTYPE_FRAME, IDC_PARAM_BYTEPOS_GROUP, AlignKind::LeftAtRight, 10);
        // Top and left follow the position column, which keeps its template width for these kinds,
        // as the full-width rules above are skipped for them.
        layout.AddItem(IDC_PARAM_CODEDTYPE_FRAME, IDC_PARAM_BYTEPOS_GROUP, AlignKind::TopAtTop, 0);
        layout.AddItem(IDC_PARAM_CODEDTYPE_FRAME, 0, AlignKind::RightAtRight, -6);
        layout.AddItem(IDC_PARAM_CODEDTYPE_FRAME, 0, AlignKind::BottomAtBottom, -6);
        show(IDC_PARAM_CODEDTYPE_FRAME);
    }
    if (!positions)
        for (int id : {IDC_PARAM_BYTEPOS_GROUP, IDC_PARAM_BYTEPOS, IDC_PARAM_BITPOS_GROUP, IDC_PARAM_BITPOS}) hide(id);
    // Runs once the rules for this kind are complete, followed by the first alignment.
    layout.InitItems(this);
    layout.AlignItems(this);
}

BOOL CParamDlg::OnHelpInfo(HELPINFO* info) {
    // The help service is optional and is tested before the call; the base class handles the
    // request in either case.
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(kParamTopic));
    return CSubDialog::OnHelpInfo(info);
}

// Reacts when the changed object is this parameter's own coded type. Objects are compared by id,
// not by address. Kinds other than CODED-CONST are left out, as they do not show the single coded
// value.
void CParamDlg::onObjectChanged(ODBObject* object) {
    OmxParam* p = element();
    if (!p || !object || g_codedTypeRefreshRunning || !object->isA(eOmxClass_DiagCodedType)) return;
    OmxDiagCodedTypePtr codedType = p->getDiagCodedType();
    if (!codedType || codedType.object()->getId() != object->getId()) return;
    if (orvadb::getKindValue(m_param.get(), "Param") != eOmxParamType_CodedConst) return;
    // Taken after the checks, so an unrelated change does not occupy the flag. A further
    // notification raised during the refresh returns at the test above.
    CFlagGuard guard(g_codedTypeRefreshRunning);
    m_codedValue.refresh();
}

// Returns the caller's own pointer, set or empty. A panel that may not write yields an empty
// pointer even if the parameter has a coded type, so callers must be ready for that.
ODBObjectPtr& CParamDlg::getOrCreateObject(ODBObjectPtr& out, CDbControl*) {
    // Cleared first, so that an early return cannot leave the caller's previous object in place.
    out = ODBObjectPtr();
    OmxParam* p = element();
    if (!p || !writable()) return out;
    OmxDiagCodedTypePtr codedType = p->getDiagCodedType();
    // Made whole by the model, with the neutral type and length every new coded type gets.
    if (!codedType) codedType = p->createDiagCodedType(eOmxClass_StandardLengthType);
    out = ODBObjectPtr(codedType.object());
    return out;
}

// An open cell editor is a window of its own, so it counts as focus in the list. Handles are
// compared as well as pointers because GetFocus may return a temporary wrapper for the same
// window.
bool CParamDlg::codedValuesFocused() const {
    CWnd* focus = CWnd::GetFocus();
    return m_codedValues.GetSafeHwnd() && focus &&
           (focus == &m_codedValues || focus->GetSafeHwnd() == m_codedValues.GetSafeHwnd() || m_codedValues.isEditorWindow(focus));
}

void CParamDlg::onNewCommand() {
    OmxParam* p = element();
    if (!p || !writable() || !m_codedValues.GetSafeHwnd()) return;
    m_codedValues.endEdit(true);
    // Without focus in the list the command adds nothing.
    if (!codedValuesFocused()) return;
    runModelOperation(getDbManager() ? getDbManager() : m_manager, [p] { p->appendCodedValues(); });
}

void CParamDlg::onDeleteCommand() {
    OmxParam* p = element();
    if (!p || !writable() || !m_codedValues.GetSafeHwnd()) return;
    m_codedValues.endEdit(true);
    if (!codedValuesFocused()) return;
    // The rows' values first: each removal deletes its row at once. One step: a removal that
    // fails takes the others back with it.
    const std::vector<ODBObjectPtr> values = selectedRowObjects(m_codedValues);
    // The captured references remain valid because the values are held in a local vector,
    // independent of the rows that disappear.
    runModelOperation(getDbManager() ? getDbManager() : m_manager, [&] {
        for (const ODBObjectPtr& value : values) p->removeCodedValues(value.get());
    });
    // Puts the focus back in the list, so that a following new or delete command passes
    // codedValuesFocused().
    m_codedValues.SetFocus();
}
