/*
 * Builds and runs the property page of one logical link on top of CLinkComparamRefsPage. initPage
 * sets the layout rules first, then attaches the fields and lists to their dialog controls, fills
 * the lists from the link and adds the tabs last. The four lists share the area under the tab
 * strip, where showTabControls shows the one that belongs to the chosen tab. New and Delete arrive
 * in newInList and removeRowObject: gateway and ECU proxy references are handled here, while
 * comparam references go to the base class, for which appendLinkComparamRef and
 * removeLinkComparamRef supply the access to this link.
 */
#include "dialogs/layers/LogicalLinkDialog.h"

#include "appconfig/settings.h"
#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/ReferenceRows.h"
#include "dialogs/layers/resources/link_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/DiagLayerStructRefsDialog.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/kinds.h"

IMPLEMENT_DYNAMIC(CLogicalLinkDialog, CLinkComparamRefsPage)

BEGIN_MESSAGE_MAP(CLogicalLinkDialog, CLinkComparamRefsPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_LINK_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kLogicalLink = eOmxClass_LogicalLink, kInfoComponent = eOmxClass_InfoComponent;
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/962B18097EF12748B4A57F799E363E58.html";
}  // namespace

CLogicalLinkDialog::CLogicalLinkDialog(const PropertyPageArgs& args)
    : CLinkComparamRefsPage(args.element, kLogicalLink, args.manager, args.readOnly, args.doc, u"LogicalLink", kTopic) {
    linkLinkPageResources();
    linkPanelResources();
    m_attachFirst = true;
}

CLogicalLinkDialog::~CLogicalLinkDialog() = default;

UINT CLogicalLinkDialog::tabId() const { return IDC_LINK_TABS; }

// The order matters: a control must be subclassed before it is bound, filled or enabled, and the
// structure panel must be hosted before its frame can be fitted to it.
void CLogicalLinkDialog::initPage() {
    addNamingFrameRules(layout, *this, IDC_LINK_NAMING_FRAME);
    layout.AddItem(IDC_LINK_TYPE_GROUP, 0, AlignKind::WidthPercent, 35, -16);
    const unsigned column[] = {IDC_LINK_TYPE_GROUP, IDC_LINK_VEHICLE_LINK_GROUP, IDC_LINK_PROT_STACK_GROUP};
    addGroupColumnRules(layout, IDC_LINK_NAMING_FRAME, 0, 8, column, 3);
    addGroupBesideRules(layout, IDC_LINK_SEMANTIC_GROUP, IDC_LINK_TYPE_GROUP);
    layout.AddItem(IDC_LINK_SEMANTIC_GROUP, 0, AlignKind::RightAtRight, -8);
    // Its height is the layer-reference panel's (fitStructureFrame).
    layout.AddItem(IDC_LINK_STRUCTURE_FRAME, IDC_LINK_VEHICLE_LINK_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_LINK_STRUCTURE_FRAME, IDC_LINK_VEHICLE_LINK_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_LINK_STRUCTURE_FRAME, 0, AlignKind::RightAtRight, -8);
    addFieldInGroupRules(layout, IDC_LINK_TYPE, IDC_LINK_TYPE_GROUP, false);
    addFieldInGroupRules(layout, IDC_LINK_SEMANTIC, IDC_LINK_SEMANTIC_GROUP, true);
    addFieldInGroupRules(layout, IDC_LINK_VEHICLE_LINK, IDC_LINK_VEHICLE_LINK_GROUP, true);
    addFieldInGroupRules(layout, IDC_LINK_PROT_STACK, IDC_LINK_PROT_STACK_GROUP, true);
    layout.AddItem(IDC_LINK_TABS, IDC_LINK_PROT_STACK_GROUP, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_LINK_TABS, IDC_LINK_PROT_STACK_GROUP, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_LINK_TABS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_LINK_COMPARAMS, IDC_LINK_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_LINK_COMPARAMS, IDC_LINK_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_LINK_COMPARAMS, IDC_LINK_TABS, AlignKind::WidthOf, 0);
    layout.AddItem(IDC_LINK_COMPARAMS, 0, AlignKind::BottomAtBottom, -16);
    // These two lists copy left, top, width and height from the comparam list, so all three lie on
    // the same rectangle and a change to that list's rules moves them too.
    for (unsigned id : {IDC_LINK_GATEWAYS, IDC_LINK_ECU_PROXIES}) {
        layout.AddItem(id, IDC_LINK_COMPARAMS, AlignKind::LeftAtLeft, 0);
        layout.AddItem(id, IDC_LINK_COMPARAMS, AlignKind::TopAtTop, 0);
        layout.AddItem(id, IDC_LINK_COMPARAMS, AlignKind::WidthOf, 0);
        layout.AddItem(id, IDC_LINK_COMPARAMS, AlignKind::HeightOf, 0);
    }
    // The complex list starts at the same corner but takes only 60 percent of the width, because
    // the value frame stands beside it, 8 to its right, and both end at the same bottom margin.
    layout.AddItem(IDC_LINK_COMPLEX_COMPARAMS, IDC_LINK_COMPARAMS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_LINK_COMPLEX_COMPARAMS, IDC_LINK_COMPARAMS, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_LINK_COMPLEX_COMPARAMS, 0, AlignKind::WidthPercent, 60, 0);
    layout.AddItem(IDC_LINK_COMPLEX_COMPARAMS, 0, AlignKind::BottomAtBottom, -16);
    layout.AddItem(IDC_LINK_VALUE_FRAME, IDC_LINK_COMPLEX_COMPARAMS, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_LINK_VALUE_FRAME, IDC_LINK_COMPLEX_COMPARAMS, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_LINK_VALUE_FRAME, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_LINK_VALUE_FRAME, 0, AlignKind::BottomAtBottom, -16);

    DbManager* manager = getDbManager();
    OmxLogicalLink* l = link();
    // Only the frame is attached here; rowPanelFrame hands it to the base class, so no panel is
    // hosted in it by this method.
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
    // The fill lambdas below capture this local by reference, so they must have run before
    // initPage returns; a copy kept for later would refer to a dead handle.
    const OmxLogicalLinkPtr self(m_element.get());
    setupComparamRefsList(m_comparamList, u"IDX_LINK_COMPARAMREFSLOLI_CTRL_1", false,
                          [&] { m_comparamList.fillFromParent(self); });
    setupComparamRefsList(m_complexList, u"IDX_LINK_COMPLEXCOMPARAMREFSLOLI_CTRL_1", true,
                          [&] { m_complexList.fillFromParent(self); });
    setupReferenceList(m_ecuProxyList, u"IDX_EXPECTEDIDENTS_CTRL", kInfoComponent, false);
    setupReferenceList(m_gatewayList, u"IDX_GATEWAYLOLI_CTRL", kLogicalLink, true);
    updateSemanticEnable();
    m_tabs.SubclassDlgItem(IDC_LINK_TABS, this);
    // The position of a name is the index that showTabControls gets: 0 gateways, 1 comparams, 2
    // complex comparams, 3 ECU proxies. A new or moved tab needs the same change in the table
    // there.
    insertTabs({u"GatewayRefs", u"LinkComparamRefs", u"LinkComplexComparamRefs", u"EcuProxyRefs"});
}

// Takes the frame's height from the protocol group inside the hosted panel and leaves its left,
// top and width alone. Without a hosted panel, or without that group in it, the frame keeps its
// size.
void CLogicalLinkDialog::fitStructureFrame() {
    CSubDialog* panel = m_structureFrame.getSubDialog();
    CWnd* group = panel ? panel->GetDlgItem(IDC_LINK_PROTOCOL_GROUP) : nullptr;
    if (!group) return;
    // The panel covers the group and names its own fields; the group's caption would show through.
    m_structureFrame.SetWindowText(u"");
    m_structureFrame.fitSubDialog();
    CRect frameRect, groupRect;
    m_structureFrame.GetWindowRect(&frameRect);
    group->GetWindowRect(&groupRect);
    // GetWindowRect gives screen coordinates, but MoveWindow on a child expects those of the
    // parent's client area, so both rectangles are converted. With the group's bottom at 200 in
    // the client area, the frame's bottom becomes 216.
    ScreenToClient(&frameRect);
    ScreenToClient(&groupRect);
    frameRect.bottom = groupRect.bottom + 16;
    m_structureFrame.MoveWindow(&frameRect);
}

// Sets up either reference list. The gateway flag picks the control id, the short name editor and
// the member to fill, so list and rowClass must belong to the same choice: m_gatewayList with
// LogicalLink for true, m_ecuProxyList with InfoComponent for false.
void CLogicalLinkDialog::setupReferenceList(CEditListControl& list, const char16_t* name, DbObjectClass rowClass,
                                            bool gateway) {
    DbManager* manager = getDbManager();
    list.SubclassDlgItem(gateway ? IDC_LINK_GATEWAYS : IDC_LINK_ECU_PROXIES, this);
    list.init(manager, name, rowClass);
    // The two editor types are unrelated template instances, so each branch is cast to CWnd* to
    // give the conditional one common type.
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
    // The clipboard commands are off for both lists; rows are added through the selection dialogs
    // of newInList and removed through removeRowObject.
    list.m_allowCopy = list.m_allowCut = list.m_allowPaste = false;
    list.setReadOnly(!isWritable());
}

// ---------------------------------------------------------------- type, tabs

void CLogicalLinkDialog::updateSemanticEnable() {
    // With no link the result is false and the field is disabled. The window checks allow a call
    // before the controls exist.
    OmxLogicalLink* l = link();
    const bool gateway =
        l && orvadb::getKindValue(m_element.get(), "LogicalLink") == eOmxLogicalLinkType_GatewayLogicalLink;
    if (m_semantic.GetSafeHwnd()) m_semantic.EnableWindow(gateway);
    if (CWnd* group = GetDlgItem(IDC_LINK_SEMANTIC_GROUP)) group->EnableWindow(gateway);
}

void CLogicalLinkDialog::showTabControls(int index) {
    // An open cell editor is closed before its list can be hidden. This also happens for an index
    // above 3, which otherwise leaves the page as it is.
    endEditing();
    if (index > 3) return;
    CEditListControl* shown = nullptr;
    auto show = [&](CWnd& w, bool on) {
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    // Pairs each list with its tab index. For index 2 the loop hides the gateway, comparam and ECU
    // proxy lists and shows the complex one; the value frame then appears with it, and the focus
    // goes to the complex list.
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
    // The test below compares window handles, not CWnd pointers, since MFC's GetFocus may return a
    // temporary wrapper for a window.
    CLinkComparamRefsPage::onObjectChanged(object);
    // Only a pick in the type combo decides the Semantic field's state anew.
    if (object && m_element && object->getId() == m_element->getId() && m_type.GetSafeHwnd() &&
        CWnd::GetFocus() && CWnd::GetFocus()->GetSafeHwnd() == m_type.GetSafeHwnd())
        updateSemanticEnable();
}

void CLogicalLinkDialog::onReload() {
    CLinkComparamRefsPage::onReload();
    // Aligned again after the base class has reloaded, so the layout rules have the last word on
    // the positions.
    layout.AlignItems(this);
}

// ---------------------------------------------------------------- New and Delete

void CLogicalLinkDialog::newInList(CEditListControl& list) {
    OmxLogicalLink* l = link();
    if (!l) return;
    DbManager* manager = getDbManager();
    if (&list == &m_comparamList || &list == &m_complexList) return newComparamReference(list);
    if (&list == &m_ecuProxyList) {
        OmxInfoComponentPtr chosen;
        // A cancelled dialog or an empty choice leaves both the link and the list unchanged.
        if (!callSelectInfoComponent(m_element.get(), chosen, manager) || !chosen) return;
        // The row is set only when the link accepted the reference, so the list doesn't show one
        // that the link lacks. The row stands for the chosen element, not for the reference to it.
        if (l->addEcuProxyRefs(chosen.object())) m_ecuProxyList.setRowForObject(chosen.object(), 1);
        return;
    }
    // The other three lists have returned by now, so this part serves the gateway list.
    OmxLogicalLinkPtr chosen;
    if (!callSelectLogicalLink(m_element.get(), chosen, manager) || !chosen) return;
    if (l->addGatewayLogicalLinkRefs(chosen.object())) m_gatewayList.setRowForObject(chosen.object(), 1);
}

OmxLinkComparamRefPtr CLogicalLinkDialog::appendLinkComparamRef() {
    OmxLogicalLink* l = link();
    return l ? l->appendLinkComparamRefs() : OmxLinkComparamRefPtr();
}

void CLogicalLinkDialog::removeLinkComparamRef(ODBObject* reference) {
    if (OmxLogicalLink* l = link()) l->removeLinkComparamRefs(reference);
}

void CLogicalLinkDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    OmxLogicalLink* l = link();
    if (!l || !object) return;
    // A comparam row's object is passed on directly. The other two lists hold the referenced
    // elements, so their references are looked up by index through the count, target and remove
    // functions given below.
    if (&list == &m_comparamList || &list == &m_complexList) return removeComparamReference(object);
    // Only the reference goes; the referenced element stays.
    if (&list == &m_gatewayList)
        removeReferenceWithRow(
            list, object, l->getGatewayLogicalLinkRefsCount(),
            [l](uint32_t i) { return l->getGatewayLogicalLinkRefsTarget(i); },
            [l](uint32_t i) { return l->removeGatewayLogicalLinkRefs(i); });
    else
        removeReferenceWithRow(
            list, object, l->getEcuProxyRefsCount(), [l](uint32_t i) { return l->getEcuProxyRefsTarget(i); },
            [l](uint32_t i) { return l->removeEcuProxyRefs(i); });
}
