// The pages of a VEHICLE-INFORMATION (its info component references and its connectors,
// physical links, logical links and ECU groups on five tabs) and of a VEHICLE-CONNECTOR (its
// pins).
#pragma once

#include "dialogs/layers/SmallPages.h"
#include "panels/PanelGrids.h"

using CVehicleInfoComponentsGrid = CPartCellsGrid<CInfoComponentsControl, namedParamCell>;
using CVehicleConnectorsGrid = CPartCellsGrid<CVehicleConnectorsControl, namedParamCell>;
using CVehiclePhysicalLinksGrid = CPartCellsGrid<CPhysicalVehicleLinksControl, namedParamCell>;
using CVehicleLogicalLinksGrid = CPartCellsGrid<CLogicalLinksControl, namedParamCell>;
using CVehicleEcuGroupsGrid = CPartCellsGrid<CECUGroupsControl, namedParamCell>;
using CVehicleConnectorPinsGrid = CPartCellsGrid<CVehicleConnectorPinControl, namedParamCell>;

class CVehicleInfoDialog : public CSmallGridPage {
    DECLARE_DYNAMIC(CVehicleInfoDialog)
public:
    explicit CVehicleInfoDialog(const PropertyPageArgs& args);

    CVehicleInfoComponentsGrid m_infoComponentGrid;
    CVehicleConnectorsGrid m_vehicleConnectorGrid;
    CVehiclePhysicalLinksGrid m_physicalVehicleLinkGrid;
    CVehicleEcuGroupsGrid m_ecuGroupGrid;
    CVehicleLogicalLinksGrid m_logicalLinkGrid;

protected:
    void initPage() override;
    // The info component grid adds the chosen component's reference and row.
    void newInList(CEditListControl& list) override;
    // Only the reference goes from the info component grid; the other grids delete children.
    void removeRowObject(CEditListControl& list, ODBObject* object) override;
    void showTabControls(int index) override;
    UINT tabId() const override;
    DECLARE_MESSAGE_MAP()
};

class CVehicleConnectorDialog : public CSmallGridPage {
    DECLARE_DYNAMIC(CVehicleConnectorDialog)
public:
    explicit CVehicleConnectorDialog(const PropertyPageArgs& args);

    CVehicleConnectorPinsGrid m_pinGrid;

protected:
    void initPage() override;
};
