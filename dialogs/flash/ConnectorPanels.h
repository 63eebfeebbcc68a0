// The DIAG-COMM-DATA-CONNECTORs of a configuration record, and the read and write connector
// panels of the chosen one: its diagnostic communication, data reference and parameter values.
#pragma once

#include <type_traits>

#include "dialogs/flash/resources/flash_resource.h"
#include "dialogs/flash/RowPanels.h"
#include "editors/DialogBases.h"
#include "editors/reference/RefFamilies.h"
#include "lists/GridInstances.h"
#include "panels/PanelGrids.h"

// Every column of a parameter value row edits the row itself.
ODBObjectPtr ownRowCell(ODBObject* row, int column, bool create);
// UNCOMPRESSED-SIZE is an element of the connector: column 0 edits it, column 1 the connector.
ODBObjectPtr connectorCell(ODBObject* row, int column, bool create);

// Declared without a body, so a panel for a connector class that has no specialization below does
// not compile.
template <class Connector>
struct ConnectorTraits;
template <>
struct ConnectorTraits<OmxReadDiagCommConnector> {
    using Value = OmxReadParamValue;
    using Grid = CReadParamValueControl;
    using DiagCommRef = CReadDiagCommRefRefCtrl<OmxReadDiagCommConnector>;
    using DataRef = CReadDataRefRefCtrl<OmxReadDiagCommConnector>;
    // The panel takes its dialog template id from here at compile time, so this has to stay a
    // constant expression.
    static constexpr ConnectorIds ids = kReadConnectorIds;
    static constexpr const char16_t* listName = u"IDX_READ_PARAM_VALUE_CTRL";
    // classId becomes a template argument of the panel's m_connector, so it has to name the class
    // this specialization is for; rowClass names the class of its parameter values.
    static constexpr DbObjectClass classId = eOmxClass_ReadDiagCommConnector, rowClass = eOmxClass_ReadParamValue;
    // The two connector classes name their append and remove calls differently. These wrappers
    // give both the same name, so the shared panel template needs no case for its side.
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
    static constexpr DbObjectClass classId = eOmxClass_WriteDiagCommConnector, rowClass = eOmxClass_WriteParamValue;
    static void appendValue(OmxWriteDiagCommConnector& c) { c.appendWriteParamValues(); }
    static void removeValue(OmxWriteDiagCommConnector& c, ODBObject* v) { c.removeWriteParamValues(v); }
};

// One panel for both sides of a connector; the traits give what differs.
template <class Connector>
class CDiagCommConnectorDialog : public CSubDialog {
public:
    using Traits = ConnectorTraits<Connector>;
    // Follows from the connector type: the read panel gets the id in kReadConnectorIds, the write
    // panel the one in kWriteConnectorIds.
    static constexpr UINT kTemplate = Traits::ids.templateId;

    CDiagCommConnectorDialog(ODBObject* connector, DbManager* manager, bool readOnly);
    ~CDiagCommConnectorDialog() override;
    BOOL OnInitDialog() override;
    // Empty body: the mode passed in changes nothing in this panel.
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
    // A plain pointer, so the manager has to outlive the panel wherever the panel uses it.
    DbManager* m_dbManager;
};
using CReadDiagCommConnectorDialog = CDiagCommConnectorDialog<OmxReadDiagCommConnector>;
using CWriteDiagCommConnectorDialog = CDiagCommConnectorDialog<OmxWriteDiagCommConnector>;

using CConnectorsGrid = CPartCellsGrid<CDiagCommDataConnectorControl, connectorCell>;

// The base class runs the row list and leaves to this class what depends on the row type: filling
// and dropping the panels, and appending and removing a connector.
class CDiagCommDataConnectorDialog : public CRowPanelsDialog {
public:
    CDiagCommDataConnectorDialog(ODBObject* record, bool readOnly);
    ~CDiagCommDataConnectorDialog() override;
    BOOL OnInitDialog() override;
    // Rows again from the record's connectors, in their order.
    void refillConnectors();

    CSubDlgFrame m_readConnectorFrame, m_writeConnectorFrame;
    // Null until a panel is set, and kept beside the frames that show the panels, so test them
    // before use.
    CReadDiagCommConnectorDialog* m_readConnectorPanel = nullptr;
    CWriteDiagCommConnectorDialog* m_writeConnectorPanel = nullptr;
    CConnectorsGrid m_connectorGrid;

protected:
    void fillPanels(ODBObject* connector) override;
    ODBObjectPtr appendRow() override;
    void removeRow(ODBObject* connector) override;
    // Once this class's destructor has finished, a call from the base class no longer reaches this
    // override.
    void dropPanels() override;
    afx_msg void OnDeltaposMoveConnector(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()
};
