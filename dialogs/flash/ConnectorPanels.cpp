/*
 * Edits the diagnostic data connectors of a configuration record: a grid lists them, and the
 * chosen one gets two panels, for its read and its write connector, on two tabs. Both panels come
 * from one class template whose traits supply the control ids, the row class and the calls that
 * append or remove a value. Choosing another row drops both panels and builds new ones, so
 * pointers to them last no longer than the selection. The spin control reorders connectors in the
 * record and then refills the grid, which therefore has to stay in record order.
 */
#include "dialogs/flash/ConnectorPanels.h"

#include "appconfig/settings.h"
#include "dialogs/flash/RowPanels.h"
#include "dialogs/layers/ComparamFields.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/AttributeFamilies.h"
#include "hub/DbManager.h"
#include "panels/ElementPage.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "platform/pavlet/jqvvalue.h"

namespace {
constexpr const char16_t* kConnectorHelp = u"Kelmot.chm::/Html/E1EB44F8599DA44CA34E21FCD0C3BB09.html";
constexpr CRowPanelsDialog::Setup kConnectors{eOmxClass_ConfigRecord, eOmxClass_DiagCommDataConnector, u"ReadWriteDiagCommConnector",
                                             CRowPanelsDialog::Follow::kNewRows};
}  // namespace

// For grids whose cells all edit the row object itself. Column and create flag do not matter, as
// there is no part object to find or create.
ODBObjectPtr ownRowCell(ODBObject* row, int, bool) { return ODBObjectPtr(row); }

// Column 0, the uncompressed size, is edited in a part object of the connector; the other column
// edits the connector itself. With create false the part is merely looked up, so showing a cell
// does not add one to the model. A row that is not a connector is returned unchanged.
ODBObjectPtr connectorCell(ODBObject* row, int column, bool create) {
    auto* connector = omxCast<OmxDiagCommDataConnector>(row);
    if (!connector || column != 0) return ODBObjectPtr(row);
    return create ? ODBObjectPtr(connector->getOrCreateUncompressedSize().object())
                  : ODBObjectPtr(connector->getUncompressedSize().object());
}

// ---------------------------------------------------------------- read and write connectors

BEGIN_TEMPLATE_MESSAGE_MAP(CDiagCommConnectorDialog, Connector, CSubDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

template <class Connector>
CDiagCommConnectorDialog<Connector>::CDiagCommConnectorDialog(ODBObject* connector, DbManager* manager,
                                                              bool readOnlyFlag)
    : m_connector(connector), m_dbManager(manager) {
    readOnly = readOnlyFlag;
}

template <class Connector>
CDiagCommConnectorDialog<Connector>::~CDiagCommConnectorDialog() {
    // Pairs with registerView in OnInitDialog; without it the manager would keep the address of a
    // destroyed panel. The manager is stored at construction so that it is at hand here.
    if (m_dbManager) m_dbManager->unregisterView(this);
}

// Read and write panels share the diag comm group and its reference field, while the data group,
// the data reference and the list take their ids from the traits. Both reference fields bind to
// the same connector.
template <class Connector>
BOOL CDiagCommConnectorDialog<Connector>::OnInitDialog() {
    CSubDialog::OnInitDialog();
    if (m_dbManager) m_dbManager->registerView(this);
    constexpr ConnectorIds ids = Traits::ids;
    layout.AddItem(IDC_CONN_DIAG_COMM_GROUP, 0, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_CONN_DIAG_COMM_GROUP, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_CONN_DIAG_COMM_GROUP, 0, AlignKind::WidthPercent, 50, -8);
    layout.AddItem(IDC_CONN_DIAG_COMM_GROUP, 0, AlignKind::HeightFixed, 0, 52);
    layout.AddItem(ids.dataGroup, IDC_CONN_DIAG_COMM_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(ids.dataGroup, IDC_CONN_DIAG_COMM_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(ids.dataGroup, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(ids.dataGroup, 0, AlignKind::HeightFixed, 0, 52);
    for (auto [edit, group] : {std::pair{IDC_CONN_DIAG_COMM_REF, IDC_CONN_DIAG_COMM_GROUP},
                               std::pair{ids.dataRef, ids.dataGroup}})
        addFieldInGroupRules(layout, edit, group, true);
    // The list spans both groups: its left edge comes from the first and its right edge from the
    // second. Their fixed height of 52 and the gap of 8 put its top at 60.
    layout.AddItem(ids.list, IDC_CONN_DIAG_COMM_GROUP, AlignKind::TopAtBottom, 8);
    layout.AddItem(ids.list, IDC_CONN_DIAG_COMM_GROUP, AlignKind::LeftAtLeft, 0);
    layout.AddItem(ids.list, ids.dataGroup, AlignKind::RightAtRight, 0);
    layout.AddItem(ids.list, 0, AlignKind::BottomAtBottom, -8);
    m_diagCommRefCtrl.SubclassDlgItem(IDC_CONN_DIAG_COMM_REF, this);
    m_diagCommRefCtrl.bindTyped(m_connector.get(), nullptr, readOnly);
    m_dataRefCtrl.SubclassDlgItem(ids.dataRef, this);
    m_dataRefCtrl.bindTyped(m_connector.get(), nullptr, readOnly);
    using Value = typename Traits::Value;
    m_grid.SubclassDlgItem(ids.list, this);
    m_grid.init(m_dbManager, Traits::listName, Traits::rowClass);
    addEditorColumn(m_grid, u"InParamIf Ref", new CInParamIfRefRefCtrl<Value>);
    addEditorColumn(m_grid, u"PhysConstValue", new CPhysConstantValueStringEdit<Value>);
    addEditorColumn(m_grid, u"Semantic", new CSemanticStringEdit<Value>);
    finishRowGrid(m_grid, m_connector, readOnly);
    layout.AlignItems(this);
    return TRUE;
}

// Appends through the traits, commits, and then selects the last row, where an appended value
// belongs. The selection must stay after the commit, since no row is added here directly. With
// three values before, the new one is row 3.
template <class Connector>
void CDiagCommConnectorDialog<Connector>::onNewCommand() {
    if (!gridCommandApplies(*this, m_grid) || !m_connector) return;
    Traits::appendValue(*m_connector);
    commitOf(m_dbManager);
    m_grid.setCurrentRow(m_grid.GetItemCount() - 1);
}

template <class Connector>
void CDiagCommConnectorDialog<Connector>::onDeleteCommand() {
    if (!gridCommandApplies(*this, m_grid) || !m_connector) return;
    Connector* connector = m_connector.get();
    removeChosenRows(
        m_grid, Traits::rowClass, [connector](ODBObject* value) { Traits::removeValue(*connector, value); },
        m_dbManager);
}

template <class Connector>
BOOL CDiagCommConnectorDialog<Connector>::OnHelpInfo(HELPINFO*) {
    showPageHelp(kConnectorHelp);
    return TRUE;
}

// The template bodies are in this source file, so both connector kinds are instantiated here for
// the other source files to link against.
template class CDiagCommConnectorDialog<OmxReadDiagCommConnector>;
template class CDiagCommConnectorDialog<OmxWriteDiagCommConnector>;

// ---------------------------------------------------------------- connectors of a record

BEGIN_MESSAGE_MAP(CDiagCommDataConnectorDialog, CRowPanelsDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
    ON_NOTIFY(UDN_DELTAPOS, IDC_DCC_SPIN, OnDeltaposMoveConnector)
    ON_NOTIFY(TCN_SELCHANGE, IDC_DCC_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

CDiagCommDataConnectorDialog::CDiagCommDataConnectorDialog(ODBObject* record, bool readOnlyFlag)
    : CRowPanelsDialog(kConnectors, record, readOnlyFlag, m_connectorGrid,
                       {&m_readConnectorFrame, &m_writeConnectorFrame}) {}

// Leaves the manager's views before the panels go, so that it cannot notify a half-destroyed
// dialog. Inside a destructor the call to dropPanels reaches this class's version, and the frames
// still exist because members are destroyed after the body.
CDiagCommDataConnectorDialog::~CDiagCommDataConnectorDialog() {
    if (DbManager* manager = getDbManager()) manager->unregisterView(this);
    dropPanels();
}

BOOL CDiagCommDataConnectorDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    DbManager* manager = getDbManager();
    if (manager) manager->registerView(this);
    layout.AddItem(IDC_DCC_SPIN, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_DCC_SPIN, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_DCC_SPIN, 0, AlignKind::BottomAtBottom, -8);
    // The list stands directly against the spin control, with the same top and bottom margins, so
    // the arrows run along the rows they move.
    layout.AddItem(IDC_DCC_LIST, IDC_DCC_SPIN, AlignKind::LeftAtRight, 0);
    layout.AddItem(IDC_DCC_LIST, 0, AlignKind::TopAtTop, 8);
    layout.AddItem(IDC_DCC_LIST, 0, AlignKind::WidthPercent, 25, -8);
    layout.AddItem(IDC_DCC_LIST, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_DCC_TABS, IDC_DCC_LIST, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_DCC_TABS, IDC_DCC_LIST, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_DCC_TABS, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_DCC_READ_FRAME, IDC_DCC_TABS, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_DCC_READ_FRAME, IDC_DCC_TABS, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_DCC_READ_FRAME, IDC_DCC_TABS, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_DCC_READ_FRAME, 0, AlignKind::BottomAtBottom, -8);
    // The write frame covers the read frame exactly; the tab decides which of them is seen.
    for (AlignKind kind : {AlignKind::LeftAtLeft, AlignKind::TopAtTop, AlignKind::WidthOf, AlignKind::HeightOf}) layout.AddItem(IDC_DCC_WRITE_FRAME, IDC_DCC_READ_FRAME, kind, 0);
    m_readConnectorFrame.SubclassDlgItem(IDC_DCC_READ_FRAME, this);
    m_writeConnectorFrame.SubclassDlgItem(IDC_DCC_WRITE_FRAME, this);

    m_connectorGrid.SubclassDlgItem(IDC_DCC_LIST, this);
    m_connectorGrid.init(manager, u"IDX_CONFIG_RECORD_DIAG_COMM_DATA_CONN_CTRL", eOmxClass_DiagCommDataConnector);
    // Must stay the first column, because connectorCell treats column 0 as the uncompressed size.
    addEditorColumn(m_connectorGrid, u"Uncompressed-Size", new CContentUnsignedEdit<OmxUncompressedSize>);
    auto* address = new CSourceStartAddressEdit<OmxDiagCommDataConnector>;
    address->SetPresentationHandling(true, e_JQVHex);
    addEditorColumn(m_connectorGrid, u"SourceStartAddress", address);
    m_connectorGrid.finishColumnSetup();
    // The rows have to keep the record's order: the spin control moves connectors by their index
    // in the record, and sorting would break the match between row and index.
    m_connectorGrid.setSortDisabled(true);
    // The two panels can show one connector at a time.
    m_connectorGrid.m_singleSelection = true;
    m_connectorGrid.m_allowCopy = m_connectorGrid.m_allowCut = m_connectorGrid.m_allowPaste = false;
    m_connectorGrid.fillFromParent(OmxConfigRecordPtr(m_owner));
    m_connectorGrid.setReadOnly(readOnly);
    layout.AlignItems(this);
    m_tabCtrl.SubclassDlgItem(IDC_DCC_TABS, this);
    m_tabCtrl.InsertItem(0, u"ReadDiagCommConnector");
    m_tabCtrl.InsertItem(1, u"WriteDiagCommConnector");
    // Restores the remembered page; a value other than 1 selects the read tab.
    m_tabCtrl.SetCurSel(m_tabPage == 1 ? 1 : 0);
    showTabPage();
    return TRUE;
}

// The base drops the panels, then the typed pointers to them are cleared so that they cannot be
// used until fillPanels sets them again.
void CDiagCommDataConnectorDialog::dropPanels() {
    CRowPanelsDialog::dropPanels();
    m_readConnectorPanel = nullptr;
    m_writeConnectorPanel = nullptr;
}

// Builds both panels at once, whichever tab is in front, so switching tabs needs no rebuilding.
// The old ones are dropped first because the frames are reused. The object must be a data
// connector, as the rows of this grid are.
void CDiagCommDataConnectorDialog::fillPanels(ODBObject* object) {
    dropPanels();
    auto* connector = omxCast<OmxDiagCommDataConnector>(object);
    DbManager* manager = getDbManager();
    {
        OmxReadDiagCommConnectorPtr read = connector->getReadDiagCommConnector();
        m_readConnectorPanel = new CReadDiagCommConnectorDialog(read.object(), manager, readOnly);
    }
    m_readConnectorFrame.createSubDialog(m_readConnectorPanel, IDD_READ_CONNECTOR, true);
    {
        OmxWriteDiagCommConnectorPtr write = connector->getWriteDiagCommConnector();
        m_writeConnectorPanel = new CWriteDiagCommConnectorDialog(write.object(), manager, readOnly);
    }
    m_writeConnectorFrame.createSubDialog(m_writeConnectorPanel, IDD_WRITE_CONNECTOR, true);
}

// appendRow and removeRow change the model alone; neither commits nor touches the grid here.
ODBObjectPtr CDiagCommDataConnectorDialog::appendRow() {
    return ODBObjectPtr(omxCast<OmxConfigRecord>(m_owner)->appendDiagCommDataConnectors().object());
}

void CDiagCommDataConnectorDialog::removeRow(ODBObject* connector) {
    omxCast<OmxConfigRecord>(m_owner)->removeDiagCommDataConnectors(connector);
}

// Closes an open cell editor before its row is deleted, then adds the connectors by ascending
// index so that the grid again shows the record's order. Without a record the grid stays empty.
void CDiagCommDataConnectorDialog::refillConnectors() {
    m_connectorGrid.endEdit(true);
    m_connectorGrid.deleteAllRows();
    auto* record = omxCast<OmxConfigRecord>(m_owner);
    if (!record) return;
    for (uint32_t i = 0; i < record->getDiagCommDataConnectorsCount(); ++i)
        if (OmxDiagCommDataConnectorPtr connector = record->getDiagCommDataConnectors(i))
            m_connectorGrid.setRowForObject(connector.object(), 0, nullptr, true);
}

// Moves the selected connectors in the record by the sign and size of the spin step, commits, and
// rebuilds the rows from the new order. A call without a header gives step 0.
void CDiagCommDataConnectorDialog::OnDeltaposMoveConnector(NMHDR* header, LRESULT* result) {
    auto* record = omxCast<OmxConfigRecord>(m_owner);
    if (readOnly || !record || m_connectorGrid.isReadOnly()) return;
    const int step = header ? reinterpret_cast<NMUPDOWN*>(header)->iDelta : 0;
    moveSelectedRows(
        m_connectorGrid, step, [record](uint32_t i) { return record->moveDiagCommDataConnectorsUp(i); },
        [record](uint32_t i) { return record->moveDiagCommDataConnectorsDown(i); });
    // Read after the move but before the refill, which deletes the rows and with them the current
    // position. If there was none, -1 becomes row 0.
    const int current = m_connectorGrid.getCurrentRow();
    commitOf(getDbManager());
    refillConnectors();
    m_connectorGrid.clearCellSelection();
    m_connectorGrid.setCurrentRow(current < 0 ? 0 : current);
    // Zero lets the spin control carry out its own change of position.
    if (result) *result = 0;
}

BOOL CDiagCommDataConnectorDialog::OnHelpInfo(HELPINFO*) {
    showPageHelp(kConnectorHelp);
    return TRUE;
}
