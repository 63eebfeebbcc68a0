/*
 * Shows one connector element for editing: a naming sub-panel and a tab control whose four tabs
 * each bring up one grid of child connectors. OnInitDialog attaches and fills the controls, then
 * showCurrentTab decides which grid is visible and keeps m_currentTab in step. The constructor
 * reads the stored tab index and the destructor writes it back. The new and delete commands work
 * on the focused grid, change the element within one model operation and commit only when that
 * succeeded. Captions and grid arrays share one order, which must stay the same everywhere.
 */
#include "dialogs/services/DiagObjectConnectorDialog.h"

#include "appconfig/settings.h"
#include "dialogs/services/SubComponentDialog.h"
#include "dialogs/services/resources/job_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "editors/reference/RefFamilies.h"
#include "hub/DbManager.h"
#include "panels/ElementPage.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CDiagObjectConnectorDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CDiagObjectConnectorDialog, CSubDialog)
    ON_WM_SIZE()
    ON_WM_HELPINFO()
    ON_NOTIFY(TCN_SELCHANGE, IDC_DOC_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

namespace {
// The same constants set the row class of each grid in OnInitDialog and guard the removals in
// onDeleteCommand.
constexpr DbObjectClass kDtcConnector = eOmxClass_DtcConnector, kEnvDataConnector = eOmxClass_EnvDataConnector, kTableRowConnector = eOmxClass_TableRowConnector,
                        kFunctionConnector = eOmxClass_FunctionDiagCommConnector;
}  // namespace

// A null element leaves m_element empty; writable() then answers false and OnInitDialog creates no
// naming panel.
CDiagObjectConnectorDialog::CDiagObjectConnectorDialog(ODBObject* element, bool readOnly)
    : m_element(element ? element->cast(eOmxClass_DiagObjectConnector) : nullptr) {
    linkJobPageResources();
    // The parameter hides the member of the same name, so the member has to be reached through
    // this.
    this->readOnly = readOnly;
    m_currentTab = getTabPage(u"DiagObjectConnector");
}

CDiagObjectConnectorDialog::~CDiagObjectConnectorDialog() {
    // Uses the plain member rather than the tab control, so saving the index does not depend on a
    // window still existing.
    setTabPage(u"DiagObjectConnector", m_currentTab);
    destroyView();
}

// Evaluated afresh by each command, so a manager that becomes blocked while the panel is open
// stops the next one. Without a manager, the panel's own flag and the element decide alone.
bool CDiagObjectConnectorDialog::writable() const {
    DbManager* manager = getDbManager();
    return !readOnly && m_element && !(manager && (manager->isReadOnly() || manager->isEditBlocked()));
}

BOOL CDiagObjectConnectorDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DOC_TABS, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_DOC_TABS, 0, AlignKind::StretchKeepBottom, 0);
    for (int id : {IDC_DOC_DTC_CONNECTORS, IDC_DOC_ENV_DATA_CONNECTORS, IDC_DOC_FUNCTION_CONNECTORS,
                   IDC_DOC_TABLE_ROW_CONNECTORS}) {
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepBottom, 0);
    }
    m_tabs.SubclassDlgItem(IDC_DOC_TABS, this);
    int i = 0;
    // The position of a caption is the tab index that showCurrentTab looks up in its array: 0 is
    // DTC, 1 environment data, 2 table rows, 3 functions. A new or moved caption needs the same
    // change there.
    for (const char16_t* caption : {u"DtcConnectors", u"EnvDataConnectors", u"TableRowConnectors", u"FunctionDiagCommConnector"})
        m_tabs.InsertItem(i++, caption);
    // Selecting a tab from code sends no TCN_SELCHANGE, which is why showCurrentTab() is called by
    // hand further down.
    m_tabs.SetCurSel(m_currentTab);

    DbManager* manager = getDbManager();
    OmxDiagObjectConnectorPtr parent(m_element);
    const bool ro = !writable();
    // Each grid goes through the same steps: attach to its window, init with its row class, add
    // columns, finish the column setup, and only then fill from the element.
    m_dtcConnectors.SubclassDlgItem(IDC_DOC_DTC_CONNECTORS, this);
    m_dtcConnectors.init(manager, u"IDX_DTC_CONNECTOR_CTRL", kDtcConnector);
    addDtcConnectorColumns(m_dtcConnectors, readOnly, manager);
    m_envDataConnectors.SubclassDlgItem(IDC_DOC_ENV_DATA_CONNECTORS, this);
    m_envDataConnectors.init(manager, u"IDX_ENV_DATA_CONNECTOR_CTRL", kEnvDataConnector);
    addEnvDataConnectorColumns(m_envDataConnectors, readOnly, manager);
    m_tableRowConnectors.SubclassDlgItem(IDC_DOC_TABLE_ROW_CONNECTORS, this);
    m_tableRowConnectors.init(manager, u"IDX_TABLE_ROW_CONNECTOR_CTRL", kTableRowConnector);
    addTableRowConnectorColumns(m_tableRowConnectors, readOnly, manager);
    m_functionConnectors.SubclassDlgItem(IDC_DOC_FUNCTION_CONNECTORS, this);
    m_functionConnectors.init(manager, u"IDX_DIAG_OBJ_CONN_FUNCTION_CONNECTOR_CTRL", kFunctionConnector);
    addEditorColumn(m_functionConnectors, u"DiagCommRef", new CDiagCommRefRefCtrl<OmxFunctionDiagCommConnector>);
    addEditorColumn(m_functionConnectors, u"LogicalLinkRef", new CLogicalLinkRefRefCtrl<OmxFunctionDiagCommConnector>);
    m_dtcConnectors.finishColumnSetup();
    m_dtcConnectors.fillFromParent(parent);
    m_envDataConnectors.finishColumnSetup();
    m_envDataConnectors.fillFromParent(parent);
    m_tableRowConnectors.finishColumnSetup();
    m_tableRowConnectors.fillFromParent(parent);
    m_functionConnectors.finishColumnSetup();
    m_functionConnectors.fillFromParent(parent);
    // The casts give the braced list a single element type, which the range loop needs because the
    // grids are of different classes.
    for (CEditListControl* list : {static_cast<CEditListControl*>(&m_dtcConnectors), static_cast<CEditListControl*>(&m_envDataConnectors),
                                   static_cast<CEditListControl*>(&m_tableRowConnectors),
                                   static_cast<CEditListControl*>(&m_functionConnectors)}) {
        list->m_allowCopy = list->m_allowCut = list->m_allowPaste = false;
        list->setReadOnly(ro);
    }
    showCurrentTab();
    layout.AlignItems(this);
    m_nameFrame.SubclassDlgItem(IDC_NAME_FRAME, this);
    if (m_element)
        m_nameFrame.createSubDialog(new CSnLnDescSubDlg(m_element.object(), readOnly, manager, true, false, false),
                                    IDD_SNLNDESC_SUBDLG, readOnly);
    return TRUE;
}

// Makes the tab control the source of truth: its selection is copied to m_currentTab, and exactly
// the grid with that index is shown. With no selection (-1) the first tab is selected first, so an
// unusable stored index does not leave the panel blank.
void CDiagObjectConnectorDialog::showCurrentTab() {
    int tab = m_tabs.GetCurSel();
    if (tab < 0) {
        tab = 0;
        m_tabs.SetCurSel(0);
    }
    m_currentTab = tab;
    // Guards the four-entry array below; a higher index leaves the visibility of the grids as it
    // was.
    if (tab > 3) return;
    CWnd* lists[] = {&m_dtcConnectors, &m_envDataConnectors, &m_tableRowConnectors, &m_functionConnectors};
    for (int i = 0; i < 4; ++i)
        if (lists[i]->GetSafeHwnd()) lists[i]->ShowWindow(i == tab ? SW_SHOW : SW_HIDE);
}

void CDiagObjectConnectorDialog::OnSelchangeTab(NMHDR*, LRESULT* result) {
    showCurrentTab();
    if (result) *result = 0;
}

// Twice: the lists follow the tab control, which the first pass has only just placed.
void CDiagObjectConnectorDialog::OnSize(UINT type, int cx, int cy) {
    CSubDialog::OnSize(type, cx, cy);
    // The second pass settles rules whose reference a later rule moved.
    layout.AlignItems(this);
    layout.AlignItems(this);
}

BOOL CDiagObjectConnectorDialog::OnHelpInfo(HELPINFO*) {
    showPageHelp(u"Kelmot.chm::/Html/E1EB44F8599DA44CA34E21FCD0C3BB09.html");
    return TRUE;
}

// Returns null when the focus is outside the grids, for instance in the naming panel; both
// commands then change nothing in the element.
CEditListControl* CDiagObjectConnectorDialog::focusedList() {
    CEditListControl* lists[] = {&m_dtcConnectors, &m_envDataConnectors, &m_tableRowConnectors, &m_functionConnectors};
    for (CEditListControl* list : lists)
        if (list->GetSafeHwnd() && listHasFocus(*list)) return list;
    return nullptr;
}

void CDiagObjectConnectorDialog::onNewCommand() {
    if (!writable()) return;
    CEditListControl* lists[] = {&m_dtcConnectors, &m_envDataConnectors, &m_tableRowConnectors, &m_functionConnectors};
    // Taken before the editors are closed, because closing one may move the focus and change the
    // answer.
    CEditListControl* focused = focusedList();
    // Editing ends in all the grids, not just the focused one, so no cell editor stays open while
    // the element changes.
    for (CEditListControl* list : lists)
        if (list->GetSafeHwnd()) list->endEdit(true);
    if (!focused) return;
    OmxDiagObjectConnector* c = m_element.get();
    if (!c) return;
    DbManager* manager = getDbManager();
    // The lambda captures by reference, so it relies on running before this method returns. The
    // last branch needs no test, since focusedList() can only return one of the four grids.
    const bool made = runModelOperation(manager, [&] {
        if (focused == &m_dtcConnectors) c->appendDtcConnectors();
        else if (focused == &m_envDataConnectors) c->appendEnvDataConnectors();
        else if (focused == &m_tableRowConnectors) c->appendTableRowConnectors();
        else c->appendFunctionDiagCommConnectors();
    });
    if (ODB* db = made && manager ? manager->getDatabase() : nullptr) db->commit(true);
}

void CDiagObjectConnectorDialog::onDeleteCommand() {
    if (!writable()) return;
    CEditListControl* focused = focusedList();
    CEditListControl* lists[] = {&m_dtcConnectors, &m_envDataConnectors, &m_tableRowConnectors, &m_functionConnectors};
    for (CEditListControl* list : lists)
        if (list->GetSafeHwnd()) list->endEdit(true);
    OmxDiagObjectConnector* c = m_element.get();
    if (!focused || !c) return;
    // One step: a removal that fails takes the others back with it.
    const std::vector<ODBObjectPtr> rows = selectedRowObjects(*focused);
    DbManager* manager = getDbManager();
    const bool removed = runModelOperation(manager, [&] {
        for (const ODBObjectPtr& row : rows) {
            ODBObject* o = row.get();
            if (!o) continue;
            // The grid picks the remove call and the class test confirms that the row fits it; a
            // row that fails the test is skipped without ending the operation.
            if (focused == &m_dtcConnectors && o->isA(kDtcConnector)) c->removeDtcConnectors(o);
            else if (focused == &m_envDataConnectors && o->isA(kEnvDataConnector)) c->removeEnvDataConnectors(o);
            else if (focused == &m_tableRowConnectors && o->isA(kTableRowConnector)) c->removeTableRowConnectors(o);
            else if (focused == &m_functionConnectors && o->isA(kFunctionConnector)) c->removeFunctionDiagCommConnectors(o);
        }
    });
    // A failed operation or a missing manager yields a null database here, so nothing is
    // committed.
    if (ODB* db = removed && manager ? manager->getDatabase() : nullptr) db->commit(true);
}
