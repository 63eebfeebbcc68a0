#include "dialogs/layers/LogicalLinkDialog.h"

#include "appconfig/settings.h"
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/BaseValueHost.h"
#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/link_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/text/NameFamilies.h"
#include "editors/typed/TypedValue.h"
#include "hub/DbManager.h"
#include "panels/DiagLayerStructRefsDialog.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/comparam_values.h"
#include "platform/orvadb/kinds.h"

IMPLEMENT_DYNAMIC(CLogicalLinkDialog, CElementPage)

BEGIN_MESSAGE_MAP(CLogicalLinkDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_LINK_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kLogicalLink = 40, kInfoComponent = 53, kLinkComparamRef = 206, kComplexComparam = 325;
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/962B18097EF12748B4A57F799E363E58.html";

// The row of the list that shows object; -1 when none.
int rowOf(CEditListControl& list, ODBObject* object) {
    for (int row = list.GetItemCount() - 1; row >= 0; --row)
        if (list.getRowObject(row).get() == object) return row;
    return -1;
}

// Resumes the manager's notifications however the bulk operation ends.
struct SuspendedNotifications {
    DbManager* manager;
    explicit SuspendedNotifications(DbManager* m) : manager(m) {
        if (manager) manager->suspendNotifications(false);
    }
    ~SuspendedNotifications() {
        if (manager) manager->suspendNotifications(true);
    }
};
}  // namespace

ODBObjectPtr linkComparamRefCell(ODBObject* row, int column, bool create) {
    auto* ref = omxCast<OmxLinkComparamRef>(row);
    if (!ref) return ODBObjectPtr(row);
    switch (column) {
    case 0: return ref->getTargetTarget();
    case 1:
    case 2: {
        OmxNamedObjectPtr comparam(ref->getTargetTarget().get());
        return comparam ? ODBObjectPtr(comparam->getLongName()) : ODBObjectPtr();
    }
    case 3: return create ? ODBObjectPtr(ref->getOrCreateDescription()) : ODBObjectPtr(ref->getDescription());
    default: return ODBObjectPtr(row);
    }
}

void addLinkComparamRefColumns(CEditListControl& list, bool complex, bool readOnly, DbManager* manager) {
    const COLORREF grey = kReferenceListBack;
    CWnd* shortName = complex ? static_cast<CWnd*>(new CShortNameStringEdit<OmxComplexComparam>)
                              : static_cast<CWnd*>(new CShortNameStringEdit<OmxComparam>);
    addEditorColumn(list, u"ShortName", shortName, kColSupplied, true, false, grey);
    addEditorColumn(list, u"LongName", new CContentStringEdit<OmxText>, kColSupplied, true, false, grey);
    addEditorColumn(list, complex ? u"TI" : u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, true,
                    isRavelleRuleSet(), grey);
    addEditorColumn(list, u"Description", new CDescriptionEditDlg(&list, 3, readOnly, manager));
    if (!complex) addEditorColumn(list, u"Value", new CValueAnyValueEdit<OmxLinkComparamRef>);
}

CLogicalLinkDialog::CLogicalLinkDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, kLogicalLink, args.manager, args.readOnly, args.doc, u"LogicalLink", kTopic) {
    linkLinkPageResources();
    linkPanelResources();
    m_attachFirst = true;
}

CLogicalLinkDialog::~CLogicalLinkDialog() = default;

UINT CLogicalLinkDialog::tabId() const { return IDC_LINK_TABS; }
UINT CLogicalLinkDialog::rowPanelTemplate() const { return IDD_BASE_VALUE; }

CBaseValueDialog* CLogicalLinkDialog::valuePanel() const {
    return dynamic_cast<CBaseValueDialog*>(m_valueFrame.getSubDialog());
}

void CLogicalLinkDialog::initPage() {
    addNamingFrameRules(layout, *this, IDC_LINK_NAMING_FRAME);
    layout.AddItem(IDC_LINK_TYPE_GROUP, 0, 9, 35, -16);
    const unsigned column[] = {IDC_LINK_TYPE_GROUP, IDC_LINK_VEHICLE_LINK_GROUP, IDC_LINK_PROT_STACK_GROUP};
    addGroupColumnRules(layout, IDC_LINK_NAMING_FRAME, 0, 8, column, 3);
    addGroupBesideRules(layout, IDC_LINK_SEMANTIC_GROUP, IDC_LINK_TYPE_GROUP);
    layout.AddItem(IDC_LINK_SEMANTIC_GROUP, 0, 8, -8);
    // Its height is the layer-reference panel's (fitStructureFrame).
    layout.AddItem(IDC_LINK_STRUCTURE_FRAME, IDC_LINK_VEHICLE_LINK_GROUP, 1, 8);
    layout.AddItem(IDC_LINK_STRUCTURE_FRAME, IDC_LINK_VEHICLE_LINK_GROUP, 2, 0);
    layout.AddItem(IDC_LINK_STRUCTURE_FRAME, 0, 8, -8);
    addFieldInGroupRules(layout, IDC_LINK_TYPE, IDC_LINK_TYPE_GROUP, false);
    addFieldInGroupRules(layout, IDC_LINK_SEMANTIC, IDC_LINK_SEMANTIC_GROUP, true);
    addFieldInGroupRules(layout, IDC_LINK_VEHICLE_LINK, IDC_LINK_VEHICLE_LINK_GROUP, true);
    addFieldInGroupRules(layout, IDC_LINK_PROT_STACK, IDC_LINK_PROT_STACK_GROUP, true);
    layout.AddItem(IDC_LINK_TABS, IDC_LINK_PROT_STACK_GROUP, 0, 0);
    layout.AddItem(IDC_LINK_TABS, IDC_LINK_PROT_STACK_GROUP, 3, 8);
    layout.AddItem(IDC_LINK_TABS, 0, 8, -8);
    layout.AddItem(IDC_LINK_COMPARAMS, IDC_LINK_TABS, 0, 0);
    layout.AddItem(IDC_LINK_COMPARAMS, IDC_LINK_TABS, 3, 0);
    layout.AddItem(IDC_LINK_COMPARAMS, IDC_LINK_TABS, 6, 0);
    layout.AddItem(IDC_LINK_COMPARAMS, 0, 13, -16);
    for (unsigned id : {IDC_LINK_GATEWAYS, IDC_LINK_ECU_PROXIES}) {
        layout.AddItem(id, IDC_LINK_COMPARAMS, 0, 0);
        layout.AddItem(id, IDC_LINK_COMPARAMS, 2, 0);
        layout.AddItem(id, IDC_LINK_COMPARAMS, 6, 0);
        layout.AddItem(id, IDC_LINK_COMPARAMS, 7, 0);
    }
    layout.AddItem(IDC_LINK_COMPLEX_COMPARAMS, IDC_LINK_COMPARAMS, 0, 0);
    layout.AddItem(IDC_LINK_COMPLEX_COMPARAMS, IDC_LINK_COMPARAMS, 2, 0);
    layout.AddItem(IDC_LINK_COMPLEX_COMPARAMS, 0, 9, 60, 0);
    layout.AddItem(IDC_LINK_COMPLEX_COMPARAMS, 0, 13, -16);
    layout.AddItem(IDC_LINK_VALUE_FRAME, IDC_LINK_COMPLEX_COMPARAMS, 1, 8);
    layout.AddItem(IDC_LINK_VALUE_FRAME, IDC_LINK_COMPLEX_COMPARAMS, 2, 0);
    layout.AddItem(IDC_LINK_VALUE_FRAME, 0, 8, -8);
    layout.AddItem(IDC_LINK_VALUE_FRAME, 0, 13, -16);

    DbManager* manager = getDbManager();
    OmxLogicalLink* l = link();
    m_valueFrame.SubclassDlgItem(IDC_LINK_VALUE_FRAME, this);
    hostPanel(m_namingFrame, IDC_LINK_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, true, false, false), IDD_SNLNDESC_SUBDLG);
    m_type.SubclassDlgItem(IDC_LINK_TYPE, this);
    m_type.bindTyped(m_element.get(), nullptr, m_readOnly);
    m_vehicleLinkRef.SubclassDlgItem(IDC_LINK_VEHICLE_LINK, this);
    m_vehicleLinkRef.bindTyped(l, nullptr, m_readOnly);
    m_semantic.SubclassDlgItem(IDC_LINK_SEMANTIC, this);
    m_semantic.bindTyped(l, nullptr, m_readOnly);
    m_protStackRef.SubclassDlgItem(IDC_LINK_PROT_STACK, this);
    m_protStackRef.bindTyped(l, nullptr, m_readOnly);
    hostPanel(m_structureFrame, IDC_LINK_STRUCTURE_FRAME, new CDiagLayerStructRefsDialog(m_element.get(), m_readOnly),
              IDD_LAYER_STRUCT_REFS);
    fitStructureFrame();

    m_comparamList.SubclassDlgItem(IDC_LINK_COMPARAMS, this);
    m_complexList.SubclassDlgItem(IDC_LINK_COMPLEX_COMPARAMS, this);
    setupComparamRefsList(m_comparamList, u"IDX_LINK_COMPARAMREFSLOLI_CTRL_1", false);
    setupComparamRefsList(m_complexList, u"IDX_LINK_COMPLEXCOMPARAMREFSLOLI_CTRL_1", true);
    setupReferenceList(m_ecuProxyList, u"IDX_EXPECTEDIDENTS_CTRL", kInfoComponent, false);
    setupReferenceList(m_gatewayList, u"IDX_GATEWAYLOLI_CTRL", kLogicalLink, true);
    updateSemanticEnable();
    m_tabs.SubclassDlgItem(IDC_LINK_TABS, this);
    insertTabs({u"GatewayRefs", u"LinkComparamRefs", u"LinkComplexComparamRefs", u"EcuProxyRefs"});
}

void CLogicalLinkDialog::fitStructureFrame() {
    CSubDialog* panel = m_structureFrame.getSubDialog();
    CWnd* group = panel ? panel->GetDlgItem(IDC_LINK_PROTOCOL_GROUP) : nullptr;
    if (!group) return;
    CRect frameRect, groupRect;
    m_structureFrame.GetWindowRect(&frameRect);
    group->GetWindowRect(&groupRect);
    ScreenToClient(&frameRect);
    ScreenToClient(&groupRect);
    frameRect.bottom = groupRect.bottom + 16;
    m_structureFrame.MoveWindow(&frameRect);
    // The panel covers the group and names its own fields; the group's caption would show through.
    m_structureFrame.SetWindowText(u"");
}

void CLogicalLinkDialog::setupComparamRefsList(CEditListControl& list, const char16_t* name, bool complex) {
    DbManager* manager = getDbManager();
    list.init(manager, name, kLinkComparamRef);
    addLinkComparamRefColumns(list, complex, m_readOnly, manager);
    // Rows in the link's order of references.
    list.setSortDisabled(true);
    list.finishColumnSetup();
    if (complex)
        m_complexList.fillFromParent(OmxLogicalLinkPtr(m_element.get()));
    else
        m_comparamList.fillFromParent(OmxLogicalLinkPtr(m_element.get()));
    list.setReadOnly(!isWritable());
}

void CLogicalLinkDialog::setupReferenceList(CEditListControl& list, const char16_t* name, DbObjectClass rowClass,
                                            bool gateway) {
    DbManager* manager = getDbManager();
    list.SubclassDlgItem(gateway ? IDC_LINK_GATEWAYS : IDC_LINK_ECU_PROXIES, this);
    list.init(manager, name, rowClass);
    CWnd* shortName = gateway ? static_cast<CWnd*>(new CShortNameStringEdit<OmxLogicalLink>)
                              : static_cast<CWnd*>(new CShortNameStringEdit<OmxInfoComponent>);
    addEditorColumn(list, u"ShortName", shortName, kColSupplied, true);
    addEditorColumn(list, u"LongName", new CContentStringEdit<OmxText>, kColSupplied, true);
    addEditorColumn(list, u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, true, isRavelleRuleSet());
    addEditorColumn(list, u"Description", new CDescriptionEditDlg(&list, 3, m_readOnly, manager), kColSupplied, true);
    // The semantic of the referenced gateway link, not of this one.
    if (gateway) addEditorColumn(list, u"Semantic", new CSemanticStringEdit<OmxLogicalLink>);
    list.finishColumnSetup();
    if (gateway)
        m_gatewayList.fillFromParent(OmxLogicalLinkPtr(m_element.get()));
    else
        m_ecuProxyList.fillFromParent(OmxLogicalLinkPtr(m_element.get()));
    list.m_allowCopy = list.m_allowCut = list.m_allowPaste = false;
    list.setReadOnly(!isWritable());
}

// ---------------------------------------------------------------- type, tabs

void CLogicalLinkDialog::updateSemanticEnable() {
    OmxLogicalLink* l = link();
    const bool gateway =
        l && orvadb::getKindValue(m_element.get(), "LogicalLink") == eOmxLogicalLinkType_GatewayLogicalLink;
    if (m_semantic.GetSafeHwnd()) m_semantic.EnableWindow(gateway);
    if (CWnd* group = GetDlgItem(IDC_LINK_SEMANTIC_GROUP)) group->EnableWindow(gateway);
}

void CLogicalLinkDialog::showTabControls(int index) {
    endEditing();
    if (index > 3) return;
    CEditListControl* shown = nullptr;
    auto show = [&](CWnd& w, bool on) {
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    const std::pair<CEditListControl*, int> lists[] = {
        {&m_gatewayList, 0}, {&m_comparamList, 1}, {&m_complexList, 2}, {&m_ecuProxyList, 3}};
    for (auto [list, tab] : lists) {
        show(*list, tab == index);
        if (tab == index) shown = list;
    }
    show(m_valueFrame, index == 2);
    if (shown && shown->GetSafeHwnd()) shown->SetFocus();
}

// ---------------------------------------------------------------- notifications

void CLogicalLinkDialog::onObjectChanged(ODBObject* object) {
    CElementPage::onObjectChanged(object);
    // Whatever changed the type: the combo, another window, undo.
    if (object && object == m_element.get()) updateSemanticEnable();
}

void CLogicalLinkDialog::onReload() {
    CElementPage::onReload();
    updateSemanticEnable();
    layout.AlignItems(this);
}

bool CLogicalLinkDialog::isPanelRow(ODBObject* object) {
    auto* ref = omxCast<OmxLinkComparamRef>(object);
    if (!ref || object->getParent() != m_element.get()) return false;
    ODBObjectPtr target = ref->getTargetTarget();
    return target && target->isA(kComplexComparam);
}

CSubDialog* CLogicalLinkDialog::makeRowPanel(ODBObject* reference) {
    return newReferenceValuePanel(reference, getDbManager(), m_readOnly);
}

void CLogicalLinkDialog::onListSelection(ODBObject* object) {
    if (!omxCast<OmxLinkComparamRef>(object) || object->getParent() != m_element.get()) return;
    if (isPanelRow(object)) {
        showRowPanel(object);
        return;
    }
    // Another reference: the value of the first complex one stays in view.
    if (m_complexList.GetSafeHwnd() && m_complexList.GetItemCount() > 0) {
        m_complexList.setCurrentRow(0);
        ODBObjectPtr first = m_complexList.getRowObject(0);
        if (isPanelRow(first.get())) showRowPanel(first.get());
    }
}

void CLogicalLinkDialog::onObjectDeleted(ODBObject* object) {
    // The value panel goes with its reference whatever has the focus (undo, another window), also
    // on a read-only page: it must not show what is gone.
    const bool shown = rowPanelObject() != nullptr;
    CElementPage::onObjectDeleted(object);
    if (shown && !rowPanelObject()) emptyValueFrame();
}

void CLogicalLinkDialog::emptyValueFrame() {
    dropRowPanel();
    layout.AlignItems(this);
    Invalidate();
    UpdateWindow();
    showCurrentTab();
}

// ---------------------------------------------------------------- New and Delete

void CLogicalLinkDialog::newInList(CEditListControl& list) {
    OmxLogicalLink* l = link();
    if (!l) return;
    DbManager* manager = getDbManager();
    if (&list == &m_comparamList) return newSimpleReference();
    if (&list == &m_complexList) return newComplexReference();
    if (&list == &m_ecuProxyList) {
        OmxInfoComponentPtr chosen;
        if (!callSelectInfoComponent(m_element.get(), chosen, manager) || !chosen) return;
        if (l->addEcuProxyRefs(chosen.object())) m_ecuProxyList.setRowForObject(chosen.object(), 1);
        return;
    }
    OmxLogicalLinkPtr chosen;
    if (!callSelectLogicalLink(m_element.get(), chosen, manager) || !chosen) return;
    if (l->addGatewayLogicalLinkRefs(chosen.object())) m_gatewayList.setRowForObject(chosen.object(), 1);
}

void CLogicalLinkDialog::newSimpleReference() {
    DbManager* manager = getDbManager();
    OmxComparamPtr chosen;
    if (!callSelectComparam(chosen, m_element.get(), manager) || !chosen) return;
    OmxLinkComparamRefPtr ref;
    {
        // Announced once, complete: the grids refill once, with the target set.
        SuspendedNotifications quiet(manager);
        ref = link()->appendLinkComparamRefs();
        if (ref) ref->setTargetTarget(chosen.object());
    }
    if (!ref) return;
    if (manager) manager->objectInserted(ref.object());
    if (m_comparamList.GetItemCount() > 0) m_comparamList.setCurrentRow(m_comparamList.GetItemCount() - 1);
}

void CLogicalLinkDialog::newComplexReference() {
    OmxComplexComparamPtr chosen;
    if (!callSelectComplexComparam(chosen, m_element.get(), getDbManager()) || !chosen) return;
    OmxLinkComparamRefPtr ref = link()->appendLinkComparamRefs();
    if (!ref) return;
    ref->setTargetTarget(chosen.object());
    // The insertion refilled the grids while the target was not set yet.
    if (rowOf(m_complexList, ref.object()) < 0) m_complexList.setRowForObject(ref.object(), 1);
    m_complexList.setCurrentRow(m_complexList.GetItemCount() - 1);
    dropRowPanel();
    // The new reference starts with the comparam's default values, all in one complex value;
    // without defaults the value panel makes the structure on the first input.
    orvadb::flattenDefaultComplexValues(ref.object(), chosen.object());
    showRowPanel(ref.object());
}

void CLogicalLinkDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    OmxLogicalLink* l = link();
    if (!l || !object) return;
    if (&list == &m_comparamList || &list == &m_complexList) {
        // The grids drop the row on the deletion event.
        if (object->isA(kLinkComparamRef)) l->removeLinkComparamRefs(object);
        return;
    }
    // Only the reference goes; the referenced element stays.
    const bool gateway = &list == &m_gatewayList;
    const uint32_t count = gateway ? l->getGatewayLogicalLinkRefsCount() : l->getEcuProxyRefsCount();
    for (uint32_t i = 0; i < count; ++i) {
        ODBObjectPtr target = gateway ? l->getGatewayLogicalLinkRefsTarget(i) : l->getEcuProxyRefsTarget(i);
        if (target.get() != object) continue;
        const bool removed = gateway ? l->removeGatewayLogicalLinkRefs(i) : l->removeEcuProxyRefs(i);
        if (removed)
            if (const int row = rowOf(list, object); row >= 0) list.deleteRow(row, true);
        return;
    }
}

void CLogicalLinkDialog::afterDelete(CEditListControl& list) {
    // Deleting complex references empties the value frame, also where the grid made another row
    // current on the way.
    if (&list == &m_complexList) emptyValueFrame();
}
