/*
 * Edits one protocol stack: its names, its two type fields and the list of comparam subsets it
 * refers to. initPage lays out the page, binds the type combos to the stack and has
 * setupComparamSubsetColumns build and fill the grid. Adding and removing rows changes only the
 * stack's references, through newInList and removeRowObject; the subsets themselves are shown here
 * but not edited.
 */
#include "dialogs/layers/ProtStackDialog.h"

#include "appconfig/settings.h"
#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/ReferenceRows.h"
#include "dialogs/layers/resources/vehicle_resource.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/text/NameFamilies.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CProtStackDialog, CElementPage)

namespace {
constexpr DbObjectClass kProtStack = eOmxClass_ProtStack, kComparamSubset = eOmxClass_ComparamSubset;
}  // namespace

// The comparam spec the pane hands over is not used here.
CProtStackDialog::CProtStackDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, kProtStack, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/181934A2671BE64BBDC700CF1FFA9A48.html") {
    linkVehiclePageResources();
    linkPanelResources();
}

void CProtStackDialog::initPage() {
    addNamingFrameRules(layout, *this, IDC_VEHICLE_NAMING_FRAME);
    // The two type groups across the page, 52 high, the subset group down to 16 above the bottom.
    layout.AddItem(IDC_STACK_PDU_GROUP, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_STACK_PDU_GROUP, IDC_VEHICLE_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_STACK_PDU_GROUP, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_STACK_PDU_GROUP, 0, AlignKind::HeightFixed, 0, 52);
    // Each group hangs below the one named beside it and takes over its left edge and width, so
    // only the first group is tied to the page's sides. If the naming frame ends at 100, the first
    // group spans 108 to 160, the second 168 to 220, and the subset group starts at 228.
    const unsigned below[][2] = {{IDC_STACK_LINK_GROUP, IDC_STACK_PDU_GROUP},
                                 {IDC_STACK_SUBSETS_GROUP, IDC_STACK_LINK_GROUP}};
    for (const auto& [group, above] : below) {
        layout.AddItem(group, above, AlignKind::LeftAtLeft, 0);
        layout.AddItem(group, above, AlignKind::TopAtBottom, 8);
        layout.AddItem(group, above, AlignKind::WidthOf, 0);
    }
    layout.AddItem(IDC_STACK_LINK_GROUP, 0, AlignKind::HeightFixed, 0, 52);
    layout.AddItem(IDC_STACK_SUBSETS_GROUP, 0, AlignKind::BottomAtBottom, -16);
    addFieldInGroupRules(layout, IDC_STACK_PDU, IDC_STACK_PDU_GROUP, false);
    addFieldInGroupRules(layout, IDC_STACK_LINK, IDC_STACK_LINK_GROUP, false);
    addFieldInGroupRules(layout, IDC_STACK_SUBSETS, IDC_STACK_SUBSETS_GROUP, true);

    // Null when the element is not a protocol stack; the combos are then bound to no object.
    auto* stack = omxCast<OmxProtStack>(m_element.get());
    hostPanel(m_snLnDescFrame, IDC_VEHICLE_NAMING_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    m_physicalLinkTypeCombo.SubclassDlgItem(IDC_STACK_LINK, this);
    m_physicalLinkTypeCombo.bindTyped(stack, nullptr, m_readOnly);
    m_pduProtocolTypeCombo.SubclassDlgItem(IDC_STACK_PDU, this);
    m_pduProtocolTypeCombo.bindTyped(stack, nullptr, m_readOnly);
    setupComparamSubsetColumns();
}

void CProtStackDialog::setupComparamSubsetColumns() {
    DbManager* manager = getDbManager();
    // The base type is enough for the general setup; filling goes through the member itself, whose
    // type knows how to read a stack's subsets.
    CEditListControl& grid = m_comparamSubsetGrid;
    grid.SubclassDlgItem(IDC_STACK_SUBSETS, this);
    grid.init(manager, u"IDC_COMPARAMSUBSET_CTRL", kComparamSubset);
    // The subsets are edited on their own pages: no cell opens an editor here.
    addEditorColumn(grid, u"ShortName", new CShortNameStringEdit<OmxComparamSubset>, kColSupplied, true);
    addEditorColumn(grid, u"LongName", new CContentStringEdit<OmxText>, kColSupplied, true);
    addEditorColumn(grid, u"TI", new CTiStringEdit<OmxText>, kColSupplied, true, isRavelleRuleSet());
    addEditorColumn(grid, u"Description", new CDescriptionEditDlg(&grid, 3, m_readOnly, manager), kColSupplied, true);
    // All columns must be in place before the setup is finished, and the rows are filled only
    // after that.
    grid.finishColumnSetup();
    // The rows stand for subsets the stack merely refers to, so clipboard actions are off;
    // references are added and removed by the two methods below.
    grid.m_allowCopy = grid.m_allowCut = grid.m_allowPaste = false;
    m_comparamSubsetGrid.fillFromParent(OmxProtStackPtr(m_element.get()));
    grid.setReadOnly(!isWritable());
}

void CProtStackDialog::newInList(CEditListControl& list) {
    auto* stack = omxCast<OmxProtStack>(m_element.get());
    OmxComparamSubsetPtr chosen;
    // Leaves without a change when the element is no stack, when the selection is not confirmed,
    // or when it is confirmed with nothing chosen.
    if (!stack || !callSelectComparamSubset(m_element.get(), chosen, getDbManager()) || !chosen) return;
    // The model comes first: the row appears only once the reference has been added, so a refused
    // one leaves no row behind.
    if (stack->addComparamSubsetRefs(chosen.object())) list.setRowForObject(chosen.object(), 1);
}

void CProtStackDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    auto* stack = omxCast<OmxProtStack>(m_element.get());
    if (!stack) return;
    // The references are reached by index through the two callbacks, one to read a target and one
    // to remove a reference. The count is taken before the call and therefore gives the number of
    // references before the removal.
    removeReferenceWithRow(
        list, object, stack->getComparamSubsetRefsCount(),
        [stack](uint32_t i) { return stack->getComparamSubsetRefsTarget(i); },
        [stack](uint32_t i) { return stack->removeComparamSubsetRefs(i); });
}
