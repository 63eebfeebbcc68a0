/*
 * Builds two property pages of a vehicle: one lays five grids over the same rectangle and shows
 * the one of the selected tab, the other holds a single grid of connector pins. Constant SmallGrid
 * descriptions say what a grid lists, how its cells are edited and how a new child is appended;
 * initPage pairs them with the page's grid members through setupGrid. Four of the tabbed grids
 * hold children of the vehicle information and leave New and Delete to the base class. The info
 * component grid holds references instead, so newInList and removeRowObject treat it separately.
 */
#include "dialogs/layers/VehiclePages.h"

#include <iterator>

#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/ReferenceRows.h"
#include "dialogs/layers/resources/vehicle_resource.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/NameFamilies.h"
#include "panels/PanelSelectors.h"

IMPLEMENT_DYNAMIC(CVehicleInfoDialog, CSmallGridPage)
IMPLEMENT_DYNAMIC(CVehicleConnectorDialog, CSmallGridPage)

BEGIN_MESSAGE_MAP(CVehicleInfoDialog, CSmallGridPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_VINFO_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

namespace {

// ---- the grids of the vehicle information, in the order of their set-up

SmallGrid vehicleChildren(UINT listId, const char16_t* listName, DbObjectClass rowClass, void (*append)(ODBObject*),
                          CWnd* (*shortName)()) {
    // The empty braces mean that no columns are described besides the short name. The append
    // functions passed in are lambdas without captures, so they convert to the plain function
    // pointer expected here.
    SmallGrid grid{listId, listName, rowClass, {}, append};
    grid.shortName = shortName;
    grid.clipboard = true;
    return grid;
}

// There is no append function: these rows are references to existing components, and New goes
// through CVehicleInfoDialog::newInList.
const SmallGrid kInfoComponents = [] {
    // The components are edited on their own page: here every cell is read-only.
    SmallGrid grid{IDC_VINFO_INFO_COMPONENTS, u"IDX_INFOCOMPONENTS_CTRL", eOmxClass_InfoComponent,
                   {{u"InfoComponentType", makeCellEditor<COmxInfoComponentTypeCombo>, true}}, nullptr};
    grid.shortName = makeCellEditor<CShortNameStringEdit<OmxInfoComponent>>;
    grid.namesReadOnly = true;
    return grid;
}();
// The append function casts its argument to OmxVehicleInformation and uses the result directly, so
// this grid has to be set up with the page's vehicle information. The same holds for the three
// descriptions below.
const SmallGrid kConnectors = vehicleChildren(
    IDC_VINFO_CONNECTORS, u"IDX_VEHICLECONNECTORS_CTRL", 37,
    [](ODBObject* o) { omxCast<OmxVehicleInformation>(o)->appendVehicleConnectors(); },
    makeCellEditor<CShortNameStringEdit<OmxVehicleConnector>>);
const SmallGrid kPhysicalLinks = vehicleChildren(
    IDC_VINFO_PHYS_LINKS, u"IDX_PHYSICALVEHICLELINKS_CTRL", 39,
    [](ODBObject* o) { omxCast<OmxVehicleInformation>(o)->appendPhysicalVehicleLinks(); },
    makeCellEditor<CShortNameStringEdit<OmxPhysicalVehicleLink>>);
const SmallGrid kEcuGroups = vehicleChildren(
    IDC_VINFO_ECU_GROUPS, u"IDX_ECUGROUPS_CTRL", 173,
    [](ODBObject* o) { omxCast<OmxVehicleInformation>(o)->appendEcuGroups(); }, makeCellEditor<CShortNameStringEdit<OmxEcuGroup>>);
const SmallGrid kLogicalLinks = vehicleChildren(
    IDC_VINFO_LOGICAL_LINKS, u"IDX_LOGICALLINKS_CTRL", 40,
    [](ODBObject* o) { omxCast<OmxVehicleInformation>(o)->appendLogicalLinks(); },
    makeCellEditor<CShortNameStringEdit<OmxLogicalLink>>);

// The tabs' grids by tab index.
constexpr unsigned kTabGrids[] = {IDC_VINFO_INFO_COMPONENTS, IDC_VINFO_CONNECTORS, IDC_VINFO_PHYS_LINKS,
                                  IDC_VINFO_LOGICAL_LINKS, IDC_VINFO_ECU_GROUPS};

// ---- the pins of a connector

CWnd* makePinNumberEdit() {
    // A separate factory, because the new edit needs its presentation set before the grid gets it.
    // No pointer is kept here; the caller receives the window.
    auto* edit = new CPinNumberUnsignedEdit<OmxVehicleConnectorPin>;
    edit->SetPresentationHandling(true, e_JQVDec);
    return edit;
}

// Unlike the info component column, PinNumber passes false for the read-only flag, so pins can be
// edited in place. The append function expects an OmxVehicleConnector, the element of
// CVehicleConnectorDialog.
const SmallGrid kPins = [] {
    SmallGrid grid{IDC_CONNECTOR_PINS,
                   u"IDX_VEHICLECONNECTORPINS_CTRL",
                   eOmxClass_VehicleConnectorPin,
                   {{u"PinNumber", makePinNumberEdit, false, kColUNum},
                    {u"PinType", makeCellEditor<COmxPinTypeTypeCombo<OmxVehicleConnectorPin>>}},
                   [](ODBObject* o) { omxCast<OmxVehicleConnector>(o)->appendVehicleConnectorPins(); }};
    grid.shortName = makeCellEditor<CShortNameStringEdit<OmxVehicleConnectorPin>>;
    grid.clipboard = true;
    return grid;
}();

}  // namespace

// ---------------------------------------------------------------- vehicle information

CVehicleInfoDialog::CVehicleInfoDialog(const PropertyPageArgs& args)
    : CSmallGridPage(args, eOmxClass_VehicleInformation, u"Kelmot.chm::/Html/DFC1AD3FFC4B684491ACCD3C18590D8F.html", u"VehicleInfo") {
    linkVehiclePageResources();
    m_attachFirst = true;
}

// Has to name the same control that initPage subclasses as m_tabs and that the message map listens
// to.
UINT CVehicleInfoDialog::tabId() const { return IDC_VINFO_TABS; }

void CVehicleInfoDialog::initPage() {
    hostNamingPanel();
    // The tab strip hangs below the naming frame: a frame ending at 60 puts its top at 68.
    layout.AddItem(IDC_VINFO_TABS, IDC_VEHICLE_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_VINFO_TABS, IDC_VEHICLE_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_VINFO_TABS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_VINFO_INFO_COMPONENTS, IDC_VINFO_TABS, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_VINFO_INFO_COMPONENTS, IDC_VINFO_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_VINFO_INFO_COMPONENTS, IDC_VINFO_TABS, AlignKind::WidthOf, 0);
    layout.AddItem(IDC_VINFO_INFO_COMPONENTS, 0, AlignKind::BottomAtBottom, -16);
    // The other four grids copy position and size from the info component grid, so a change to
    // that grid's rules moves all five together.
    for (unsigned id : {IDC_VINFO_CONNECTORS, IDC_VINFO_PHYS_LINKS, IDC_VINFO_LOGICAL_LINKS, IDC_VINFO_ECU_GROUPS}) {
        layout.AddItem(id, IDC_VINFO_INFO_COMPONENTS, AlignKind::LeftAtLeft, 0);
        layout.AddItem(id, IDC_VINFO_INFO_COMPONENTS, AlignKind::TopAtTop, 0);
        layout.AddItem(id, IDC_VINFO_INFO_COMPONENTS, AlignKind::WidthOf, 0);
        layout.AddItem(id, IDC_VINFO_INFO_COMPONENTS, AlignKind::HeightOf, 0);
    }
    ODBObject* info = m_element.get();
    setupGrid(m_infoComponentGrid, kInfoComponents, info);
    // Allowed explicitly, since kInfoComponents brings no append function; the command then picks
    // an existing component instead of creating one.
    m_infoComponentGrid.m_allowNew = true;
    setupGrid(m_vehicleConnectorGrid, kConnectors, info);
    setupGrid(m_physicalVehicleLinkGrid, kPhysicalLinks, info);
    setupGrid(m_ecuGroupGrid, kEcuGroups, info);
    setupGrid(m_logicalLinkGrid, kLogicalLinks, info);
    // The tab control is attached to m_tabs before the tabs are inserted.
    m_tabs.SubclassDlgItem(IDC_VINFO_TABS, this);
    // The titles follow kTabGrids, not the set-up order above: index 3 is LogicalLinks and 4 is
    // ECUGroups. Change both lists together, or a tab shows the wrong grid.
    insertTabs({u"InfoComponent Refs", u"VehicleConnectors", u"PhysicalVehicleLinks", u"LogicalLinks", u"ECUGroups"});
}

// Editing ends first, so that no open cell editor outlives the switch to another grid. An index of
// 5 or more then leaves the visible grid as it is; a negative one hides all five and leaves the
// focus alone.
void CVehicleInfoDialog::showTabControls(int index) {
    endEditing();
    if (index >= static_cast<int>(std::size(kTabGrids))) return;
    CWnd* shown = nullptr;
    for (int tab = 0; tab < static_cast<int>(std::size(kTabGrids)); ++tab)
        if (CWnd* grid = GetDlgItem(kTabGrids[tab])) {
            grid->ShowWindow(tab == index ? SW_SHOW : SW_HIDE);
            if (tab == index) shown = grid;
        }
    // The focus moves after the loop, when the previous grid is already hidden and the new one can
    // take it.
    if (shown) shown->SetFocus();
}

void CVehicleInfoDialog::newInList(CEditListControl& list) {
    if (&list != &m_infoComponentGrid) return CSmallGridPage::newInList(list);
    auto* info = omxCast<OmxVehicleInformation>(m_element.get());
    OmxInfoComponentPtr chosen;
    // The tests run left to right: without a vehicle information no selection is offered, and a
    // cancelled or empty choice changes nothing.
    if (!info || !callSelectInfoComponent(m_element.get(), chosen, getDbManager()) || !chosen) return;
    // The row follows only a successful add, which keeps the grid in step with the stored
    // references.
    if (info->addInfoComponentRefs(chosen.object())) m_infoComponentGrid.setRowForObject(chosen.object(), 1);
}

void CVehicleInfoDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    if (&list != &m_infoComponentGrid) return CSmallGridPage::removeRowObject(list, object);
    OmxVehicleInformation* info = omxCast<OmxVehicleInformation>(m_element.get());
    if (!info) return;
    // The helper works by index: it gets the number of references, a lookup of the target at an
    // index and a removal at an index. If object is the target of reference 2, index 2 is the one
    // to remove.
    removeReferenceWithRow(
        list, object, info->getInfoComponentRefsCount(),
        [info](uint32_t i) { return info->getInfoComponentRefsTarget(i); },
        [info](uint32_t i) { return info->removeInfoComponentRefs(i); });
}

// ---------------------------------------------------------------- vehicle connector

CVehicleConnectorDialog::CVehicleConnectorDialog(const PropertyPageArgs& args)
    : CSmallGridPage(args, eOmxClass_VehicleConnector, u"Kelmot.chm::/Html/483AA7FDB697E04C801F2C4A85A2749A.html") {
    linkVehiclePageResources();
}

void CVehicleConnectorDialog::initPage() {
    hostNamingPanel();
    addGroupWithListRules(layout, IDC_CONNECTOR_PINS_GROUP, IDC_VEHICLE_NAMING_FRAME, IDC_CONNECTOR_PINS);
    // The list stays 28 lower than its group box, leaving room for caption and margin: a box of
    // 200 gives a list of 172.
    layout.AddItem(IDC_CONNECTOR_PINS, IDC_CONNECTOR_PINS_GROUP, AlignKind::HeightOf, -28);
    setupGrid(m_pinGrid, kPins, m_element.get());
}
