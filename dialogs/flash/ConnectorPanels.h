// The DIAG-COMM-DATA-CONNECTORs of a configuration record, and the read and write connector
// panels of the chosen one: its diagnostic communication, data reference and parameter values.
#pragma once

#include <type_traits>

#include "dialogs/flash/resources/flash_resource.h"
#include "editors/DialogBases.h"
#include "editors/reference/RefFamilies.h"
#include "lists/GridInstances.h"
#include "panels/PanelGrids.h"

// Every column of a parameter value row edits the row itself.
ODBObjectPtr ownRowCell(ODBObject* row, int column, bool create);
// UNCOMPRESSED-SIZE is an element of the connector: column 0 edits it, column 1 the connector.
ODBObjectPtr connectorCell(ODBObject* row, int column, bool create);

template <class Connector>
struct ConnectorTraits;
template <>
struct ConnectorTraits<OmxReadDiagCommConnector> {
    using Value = OmxReadParamValue;
    using Grid = CReadParamValueControl;
    using DiagCommRef = CReadDiagCommRefRefCtrl<OmxReadDiagCommConnector>;
    using DataRef = CReadDataRefRefCtrl<OmxReadDiagCommConnector>;
    static constexpr ConnectorIds ids = kReadConnectorIds;
    static constexpr const char16_t* listName = u"IDX_READ_PARAM_VALUE_CTRL";
    static constexpr DbObjectClass classId = 376, rowClass = 379;
    static void appendValue(OmxReadDiagCommConnector& c) { c.appendReadParamValues(); }
    static void removeValue(OmxReadDiagCommConnector& c, ODBObject* v) { c.removeReadParamValues(v); }
};
template <>
struct ConnectorTraits<OmxWriteDiagCommConnector> {
    using Value = OmxWriteParamValue;
    using Grid = CWriteParamValueControl;
    using DiagCommRef = CWriteDiagCommRefRefCtrl<OmxWriteDiagCommConnector>;
    using DataRef = CWriteDataRefRefCtrl<OmxWriteDiagCommConnector>;
    static constexpr ConnectorIds ids = kWriteConnectorIds;
    static constexpr const char16_t* listName = u"IDX_WRITE_PARAM_VALUE_CTRL";
    static constexpr DbObjectClass classId = 377, rowClass = 378;
    static void appendValue(OmxWriteDiagCommConnector& c) { c.appendWriteParamValues(); }
    static void removeValue(OmxWriteDiagCommConnector& c, ODBObject* v) { c.removeWriteParamValues(v); }
};

// One panel for both sides of a connector; the traits give what differs.
template <class Connector>
class CDiagCommConnectorDialog : public CSubDialog {
public:
    using Traits = ConnectorTraits<Connector>;
    static constexpr UINT kTemplate = Traits::ids.templateId;

    CDiagCommConnectorDialog(ODBObject* connector, DbManager* manager, bool readOnly);
    ~CDiagCommConnectorDialog() override;
    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    void onNewCommand() override;
    void onDeleteCommand() override;
    Connector* connector() const { return m_connector.get(); }

    CPartCellsGrid<typename Traits::Grid, ownRowCell> m_grid;
    typename Traits::DiagCommRef m_diagCommRefCtrl;
    typename Traits::DataRef m_dataRefCtrl;

protected:
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    OmxPtr<Connector, Traits::classId> m_connector;
    DbManager* m_dbManager;
};
using CReadDiagCommConnectorDialog = CDiagCommConnectorDialog<OmxReadDiagCommConnector>;
using CWriteDiagCommConnectorDialog = CDiagCommConnectorDialog<OmxWriteDiagCommConnector>;

using CConnectorsGrid = CPartCellsGrid<CDiagCommDataConnectorControl, connectorCell>;

class CDiagCommDataConnectorDialog : public CSubDialog {
public:
    CDiagCommDataConnectorDialog(ODBObject* record, bool readOnly);
    ~CDiagCommDataConnectorDialog() override;
    BOOL OnInitDialog() override;
    void enableControls(int) override {}
    void onListSelection(ODBObject* object) override;
    void onNewCommand() override;
    void onDeleteCommand() override;
    void onObjectDeleted(ODBObject* object) override;
    void showTab();
    // Rows again from the record's connectors, in their order.
    void refillConnectors();

    CTabCtrl m_tabCtrl;
    CSubDlgFrame m_readConnectorFrame, m_writeConnectorFrame;
    CReadDiagCommConnectorDialog* m_readConnectorPanel = nullptr;
    CWriteDiagCommConnectorDialog* m_writeConnectorPanel = nullptr;
    CConnectorsGrid m_connectorGrid;
    int m_tabIndex = 0;

protected:
    void replacePanels(OmxDiagCommDataConnector* connector);
    void dropPanels();
    afx_msg void OnDeltaposMoveConnector(NMHDR* header, LRESULT* result);
    afx_msg void OnSelchangeTab(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
    ODBObject* m_configRecord;
    ODBObject* m_shownConnector = nullptr;  // compared only: the connector the panels show
};
