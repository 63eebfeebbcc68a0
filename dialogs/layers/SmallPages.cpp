/*
 * Builds four property pages out of constant grid descriptions. Each page's initPage sets the
 * layout rules and passes its grids, with their descriptions and owner elements, to setupGrid,
 * which fills them and notes all three in m_grids. New and Delete then arrive in newInList and
 * removeRowObject, which look the grid up there and change the model. The notes keep only the
 * address of a description, so it must outlive the pages, as the constants here do. A base variant
 * without a pattern starts with no owner and gets one on its first New.
 */
#include "dialogs/layers/SmallPages.h"

#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/small_page_resource.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/AttributeFamilies.h"
#include "hub/DbManager.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/meta.h"

IMPLEMENT_DYNAMIC(CSmallGridPage, CElementPage)
IMPLEMENT_DYNAMIC(CInfoComponentDlg, CSmallGridPage)
IMPLEMENT_DYNAMIC(CParentRefDialog, CSmallGridPage)
IMPLEMENT_DYNAMIC(CBaseVarPatternDlg, CSmallGridPage)
IMPLEMENT_DYNAMIC(CECUGroupDialog, CSmallGridPage)

namespace {

// ---- the grids, one row each

const SmallGrid kMatchingComponents{
    IDC_INFO_MATCHING,
    u"IDX_MATCHINGCOMPONENTS_CTRL",
    eOmxClass_MatchingComponent,
    {{u"DiagComm or Multiple ECU Job Ref", makeCellEditor<CMatchingTargetCell>},
     {u"OutParamIf-SnRef", makeCellEditor<COutParamIfRefRefCtrl<OmxMatchingComponent>>},
     {u"ExpectedValue", makeCellEditor<CExpectedValueStringEdit<OmxMatchingComponent>>}},
    [](ODBObject* o) { omxCast<OmxInfoComponent>(o)->appendMatchingComponents(); },
};

// The exclusions of a parent reference: the SNREF's text, not editable here; no New.
SmallGrid notInherited(UINT listId, const char16_t* listName, DbObjectClass rowClass, CWnd* (*editor)()) {
    // The true makes the column read-only, and the null append makes setupGrid switch New off, so
    // these grids offer no way to add or retype an exclusion.
    return {listId, listName, rowClass, {{u"ShortName", editor, true}}, nullptr};
}
// The number is the row class: setupGrid passes it to the grid, and removeRowObject deletes a
// row's object only when it is of that class.
const SmallGrid kNotInheritedDiagComms = notInherited(IDC_PARENT_DIAGCOMMS, u"IDX_NOTINHERITATEDIAGCOM_CTRL", 94,
                                                      makeCellEditor<CNotInheritedDiagComEdit<OmxNotInheritedDiagComm>>);
const SmallGrid kNotInheritedVariables = notInherited(IDC_PARENT_VARIABLES, u"IDX_NOTINHERITATEVARIABLE_CTRL", 95,
                                                      makeCellEditor<CNotInheritedVariableEdit<OmxNotInheritedVariable>>);
const SmallGrid kNotInheritedNegResponses =
    notInherited(IDC_PARENT_NEGRESPONSES, u"IDX_NOTINHERITATEGLOBALNEGRESPONSE_CTRL", 355,
                 makeCellEditor<CNotInheritedGlobalNegResponseEdit<OmxNotInheritedGlobalNegResponse>>);
const SmallGrid kNotInheritedTables = notInherited(IDC_PARENT_TABLES, u"IDX_NOTINHERITATETABLE_CTRL", 354,
                                                   makeCellEditor<CNotInheritedTableEdit<OmxNotInheritedTable>>);
const SmallGrid kNotInheritedDops =
    notInherited(IDC_PARENT_DOPS, u"IDX_NOTINHERITATEDOP_CTRL", 353, makeCellEditor<CNotInheritedDopEdit<OmxNotInheritedDop>>);

// The final true sets ordered: sorting is off, so that a row's index stays the parameter's place
// in the pattern, and one row is selected at a time. moveSelected needs both, as it moves
// parameters by index.
const SmallGrid kPatternParameters{
    IDC_PATTERN_PARAMETERS,
    u"IDX_MATCHINGBASEVARIANTPARAMETERS_LCTRL",
    eOmxClass_MatchingBaseVariantParameter,
    {{u"DiagComm Snref", makeCellEditor<CDiagCommRefRefCtrl<OmxMatchingBaseVariantParameter>>},
     {u"Output Parameter Snref", makeCellEditor<COutParamIfRefRefCtrl<OmxMatchingBaseVariantParameter>>},
     {u"Expected value", makeCellEditor<CExpectedValueStringEdit<OmxMatchingBaseVariantParameter>>},
     {u"UsePhysicalAddressing", makeCellEditor<CUsePhysicalAddressingBoolCombo>}},
    [](ODBObject* o) { omxCast<OmxBaseVariantPattern>(o)->appendMatchingBaseVariantParameters(); },
    true,
};

const SmallGrid kGroupMembers{
    IDC_GROUP_MEMBERS,
    u"IDX_GROUPMEMBERS_CTRL",
    eOmxClass_GroupMember,
    {{u"Phys-Resolution-Link", makeCellEditor<CPhysResolutionLinkRefRefCtrl<OmxGroupMember>>},
     {u"Funct-Resolution-Link", makeCellEditor<CFunctResolutionLinkRefRefCtrl<OmxGroupMember>>},
     {u"BaseVariantRef", makeCellEditor<CBaseVariantRefRefCtrl<OmxGroupMember>>}},
    [](ODBObject* o) { omxCast<OmxEcuGroup>(o)->appendGroupMembers(); },
};

}  // namespace

// ---------------------------------------------------------------- the common part

CSmallGridPage::CSmallGridPage(const PropertyPageArgs& args, DbObjectClass cls, const char16_t* helpTopic,
                               const char16_t* tabKey)
    : CElementPage(args.element, cls, args.manager, args.readOnly, args.doc, tabKey, helpTopic) {
    linkSmallPageResources();
    linkPanelResources();
}

void CSmallGridPage::hostNamingPanel() {
    addNamingFrameRules(layout, *this, IDC_SMALL_NAMING_FRAME);
    auto* panel = new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false);
    hostPanel(m_nameFrame, IDC_SMALL_NAMING_FRAME, panel, IDD_SNLNDESC_SUBDLG);
}

// Compares addresses, as the grids are members of the page. The result points into m_grids, so it
// must not be kept across another setupGrid, whose push_back can move the entries.
CSmallGridPage::GridEntry* CSmallGridPage::entryOf(const CEditListControl& list) {
    for (GridEntry& entry : m_grids)
        if (entry.list == &list) return &entry;
    return nullptr;
}

std::vector<CEditListControl*> CSmallGridPage::pageLists() {
    std::vector<CEditListControl*> lists;
    for (const GridEntry& entry : m_grids) lists.push_back(entry.list);
    return lists;
}

// Does nothing for a list that setupGrid never saw, for a grid without an owner or for one whose
// description has no append. Only the model is changed here; no row is inserted.
void CSmallGridPage::newInList(CEditListControl& list) {
    GridEntry* entry = entryOf(list);
    if (entry && entry->owner && entry->row->append) entry->row->append(entry->owner.get());
}

// The parent test keeps the deletion to direct children of the grid's owner: an object that was
// moved elsewhere since its row was filled is left alone, and so is one of another class than the
// grid's rows.
void CSmallGridPage::removeRowObject(CEditListControl& list, ODBObject* object) {
    GridEntry* entry = entryOf(list);
    if (!entry || !entry->owner || !object || object->getParent() != entry->owner.get()) return;
    if (object->isA(entry->row->rowClass)) orvadb::removeObject(object);
}

// ---------------------------------------------------------------- info component

template <class Change>
void CMatchingTargetCell::changeTarget(Change&& change) {
    OmxMatchingComponent* e = boundObject;
    if (!e) return change();
    // The new target and the reset it brings are one step.
    writeStep([&] {
        ODBObjectPtr component(reinterpret_cast<ODBObject*>(e));
        // Both old targets are read before the change, since only the comparison afterwards tells
        // whether it did anything. When the selection ends with the same target, the output
        // parameter and the expected value stay.
        const ODBObjectPtr diagComm = e->getDiagCommRefTarget(), job = e->getMultipleEcuJobRefTarget();
        change();
        if (!component->isAttached() || (e->getDiagCommRefTarget() == diagComm && e->getMultipleEcuJobRefTarget() == job))
            return;
        CFlagGuard guard(committing);
        if (e->getOutParamIfRef()->getKind() != ODBReference::None) e->setOutParamIfRefTarget(nullptr);
        if (!e->getExpectedValue().empty()) e->setExpectedValue(u"");
    });
}

// The class name before selectReference matters: without it the call would reach this override
// again and never end. clear below is built the same way.
void CMatchingTargetCell::selectReference() {
    changeTarget([this] { CDiagCommOrMultipleECUJobRefRefCtrl<OmxMatchingComponent>::selectReference(); });
}

void CMatchingTargetCell::clear() {
    changeTarget([this] { CDiagCommOrMultipleECUJobRefRefCtrl<OmxMatchingComponent>::clear(); });
}

CInfoComponentDlg::CInfoComponentDlg(const PropertyPageArgs& args)
    : CSmallGridPage(args, eOmxClass_InfoComponent, u"Kelmot.chm::/Html/73EDDC04278F02458278724BC25E5C0D.html") {}

void CInfoComponentDlg::initPage() {
    hostNamingPanel();
    layout.AddItem(IDC_INFO_TYPE_GROUP, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_INFO_TYPE_GROUP, IDC_SMALL_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_INFO_TYPE_GROUP, 0, AlignKind::WidthPercent, 35, -16);
    layout.AddItem(IDC_INFO_TYPE_GROUP, 0, AlignKind::HeightFixed, 0, 52);
    addFieldInGroupRules(layout, IDC_INFO_TYPE, IDC_INFO_TYPE_GROUP, false);
    addGroupWithListRules(layout, IDC_INFO_MATCHING_GROUP, IDC_INFO_TYPE_GROUP, IDC_INFO_MATCHING);
    m_type.SubclassDlgItem(IDC_INFO_TYPE, this);
    m_type.bindTyped(m_element.get(), nullptr, m_readOnly);
    setupGrid(m_components, kMatchingComponents, m_element.get());
}

// ---------------------------------------------------------------- parent reference

BEGIN_MESSAGE_MAP(CParentRefDialog, CSmallGridPage)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CParentRefDialog::CParentRefDialog(const PropertyPageArgs& args)
    : CSmallGridPage(args, eOmxClass_ParentRef, u"Kelmot.chm::/Html/196B67F77AA10447868EADA214512051.html") {
    m_attachFirst = true;
}

void CParentRefDialog::initPage() {
    addLayoutRules();
    ODBObject* ref = m_element.get();
    setupGrid(m_diagComms, kNotInheritedDiagComms, ref);
    setupGrid(m_variables, kNotInheritedVariables, ref);
    setupGrid(m_negResponses, kNotInheritedNegResponses, ref);
    setupGrid(m_tables, kNotInheritedTables, ref);
    setupGrid(m_dops, kNotInheritedDops, ref);
}

// Lays the five groups out in two rows, three above and two below. Some sizes are worked out from
// the client area at the time of the call, so a resize needs the rules made anew, and the old ones
// are deleted first or they would pile up.
void CParentRefDialog::addLayoutRules() {
    CRect client;
    GetClientRect(&client);
    layout.DeleteAllItems();
    const unsigned top[] = {IDC_PARENT_DIAGCOMM_GROUP, IDC_PARENT_VARIABLE_GROUP, IDC_PARENT_NEGRESPONSE_GROUP};
    layout.AddItem(top[0], 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(top[0], 0, AlignKind::TopAtTop, 8);
    // Zero percent plus an amount is a fixed width. A client of 600 by 400 gives 600 / 3 - 8 = 192
    // here and 400 / 2 - 16 = 184 in the next rule, so the first group spans 8 to 200 across and 8
    // to 192 down.
    layout.AddItem(top[0], 0, AlignKind::WidthPercent, 0, client.Width() / 3 - 8);
    layout.AddItem(top[0], 0, AlignKind::HeightFixed, 0, client.Height() / 2 - 16);
    layout.AddItem(top[1], top[0], AlignKind::LeftAtRight, 8);
    layout.AddItem(top[1], top[0], AlignKind::TopAtTop, 0);
    layout.AddItem(top[1], top[0], AlignKind::WidthOf, 0);
    layout.AddItem(top[1], top[0], AlignKind::HeightOf, 0);
    layout.AddItem(top[2], top[1], AlignKind::LeftAtRight, 0);
    layout.AddItem(top[2], top[1], AlignKind::TopAtTop, 0);
    layout.AddItem(top[2], top[1], AlignKind::HeightOf, 0);
    // The last column is tied to the right edge instead of to a width, so it takes up what the
    // division by three drops.
    layout.AddItem(top[2], 0, AlignKind::RightAtRight, -8);
    const unsigned bottom[] = {IDC_PARENT_TABLE_GROUP, IDC_PARENT_DOP_GROUP};
    // Each lower group copies the left edge and width of the one above it. Its bottom hangs on the
    // page, so in the 400 high example it runs from 200 to 392.
    for (int i = 0; i < 2; ++i) {
        layout.AddItem(bottom[i], top[i], AlignKind::LeftAtLeft, 0);
        layout.AddItem(bottom[i], top[i], AlignKind::TopAtBottom, 8);
        layout.AddItem(bottom[i], top[i], AlignKind::WidthOf, 0);
        layout.AddItem(bottom[i], 0, AlignKind::BottomAtBottom, -8);
    }
    const unsigned lists[][2] = {{IDC_PARENT_DIAGCOMMS, top[0]},    {IDC_PARENT_VARIABLES, top[1]},
                                 {IDC_PARENT_NEGRESPONSES, top[2]}, {IDC_PARENT_TABLES, bottom[0]},
                                 {IDC_PARENT_DOPS, bottom[1]}};
    for (const auto& [list, group] : lists) addFieldInGroupRules(layout, list, group, true);
}

// The rules still hold sizes taken from the old client area, so they are rebuilt before the
// controls are aligned. Default hands the message to the window procedure without going through
// the base class's OnSize.
void CParentRefDialog::OnSize(UINT type, int cx, int cy) {
    Default();
    addLayoutRules();
    layout.AlignItems(this);
}

// ---------------------------------------------------------------- base-variant pattern

void dropUndoRedoEntries(CMenu* menu) {
    if (!menu) return;
    menu->DeleteMenu(ID_LIST_UNDO_CMD, MF_BYCOMMAND);
    menu->DeleteMenu(ID_LIST_REDO_CMD, MF_BYCOMMAND);
}

// The base class goes first, so that the entries it puts in the menu are there to be taken out.
void CPatternParametersGrid::updateContextMenu(CMenu* menu) {
    CBaseMatchingParametersControl::updateContextMenu(menu);
    if (undoOff) dropUndoRedoEntries(menu);
}

BEGIN_MESSAGE_MAP(CBaseVarPatternDlg, CSmallGridPage)
    ON_NOTIFY(UDN_DELTAPOS, IDC_PATTERN_SPIN, OnDeltaPosSpin)
END_MESSAGE_MAP()

CBaseVarPatternDlg::CBaseVarPatternDlg(const PropertyPageArgs& args)
    : CSmallGridPage(args, 0, u"Kelmot.chm::/Html/C6BC307D035173418CE89A7236BB7821.html"),
      m_base(m_layer.object()),
      m_pattern(m_base ? m_base->getBaseVariantPattern() : OmxBaseVariantPatternPtr()) {}

void CBaseVarPatternDlg::initPage() {
    layout.AddItem(IDC_PATTERN_SPIN, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_PATTERN_SPIN, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_PATTERN_SPIN, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_PATTERN_PARAMETERS, IDC_PATTERN_SPIN, AlignKind::LeftAtRight, 0);
    layout.AddItem(IDC_PATTERN_PARAMETERS, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_PATTERN_PARAMETERS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_PATTERN_PARAMETERS, 0, AlignKind::BottomAtBottom, -8);
    // The pattern can still be missing here. The grid's entry then has no owner, and New works
    // only because newInList below supplies one.
    setupGrid(m_parameters, kPatternParameters, m_pattern.object());
    m_parameters.undoOff = true;
}

void CBaseVarPatternDlg::newInList(CEditListControl& list) {
    if (&list != &m_parameters || !m_base) return;
    // The first New on a base variant without a pattern creates it, points the grid at it and
    // enters it as owner in the grid's entry. All this comes before the base class call, which
    // would otherwise find no owner and append nothing.
    if (!m_pattern) {
        m_pattern = m_base->getOrCreateBaseVariantPattern();
        m_parameters.fillFromParent(m_pattern);
        if (GridEntry* entry = entryOf(list)) entry->owner = ODBObjectPtr(m_pattern.object());
    }
    CSmallGridPage::newInList(list);
}

LRESULT CBaseVarPatternDlg::moveSelected(int delta) {
    OmxBaseVariantPatternPtr pattern = m_pattern;
    if (!pattern) return 0;
    // With parameters A, B, C and B current at index 1, a delta of +1 gives A, C, B. If the move
    // took the current row along to 2, it is set back to 1, where C now stands.
    const int before = m_parameters.getCurrentRow();
    moveRows(
        m_parameters, delta, [pattern](uint32_t i) { return pattern->moveMatchingBaseVariantParametersUp(i); },
        [pattern](uint32_t i) { return pattern->moveMatchingBaseVariantParametersDown(i); });
    // The highlight stays at the old index: the next click moves the row that came there.
    if (before >= 0 && before != m_parameters.getCurrentRow()) m_parameters.setCurrentRow(before);
    return 0;
}

void CBaseVarPatternDlg::OnDeltaPosSpin(NMHDR* header, LRESULT* result) {
    moveSelected(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
    // Zero lets the up-down control accept the change of its own position.
    if (result) *result = 0;
}

// ---------------------------------------------------------------- ECU group

CECUGroupDialog::CECUGroupDialog(const PropertyPageArgs& args)
    : CSmallGridPage(args, eOmxClass_EcuGroup, u"Kelmot.chm::/Html/BDA3989EEABAEB44B0118A04EBE2D61B.html") {}

void CECUGroupDialog::initPage() {
    hostNamingPanel();
    addGroupWithListRules(layout, IDC_GROUP_MEMBERS_GROUP, IDC_SMALL_NAMING_FRAME, IDC_GROUP_MEMBERS);
    setupGrid(m_members, kGroupMembers, m_element.get());
}

void registerSmallPages() {
    registerElementPage<CInfoComponentDlg>("CInfoComponentDlg");
    registerElementPage<CParentRefDialog>("CParentRefDialog");
    registerElementPage<CBaseVarPatternDlg>("CBaseVarPatternDlg");
    registerElementPage<CECUGroupDialog>("CECUGroupDialog");
}
