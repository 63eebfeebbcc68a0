/*
 * Runs the property page of a base function node: six tabs over editable lists, an audience panel,
 * and a connector tab whose parts depend on each other. The current row of the connector list
 * decides which ECU variant references are listed and which connector panel is built in the frame
 * below. New and delete commands act on the list that has the focus, change the model inside
 * runModelOperation, and call commitStep when that reports success. Lists that show references are
 * emptied and filled again from the model after such a change, and connector labels are renumbered
 * from the row positions.
 */
#include "dialogs/services/BaseFunctionNodeDialog.h"

#include "appconfig/settings.h"
#include "dialogs/services/DiagObjectConnectorDialog.h"
#include "dialogs/services/resources/job_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/NameFamilies.h"
#include "panels/AudienceDialog.h"
#include "panels/ChoiceDialogs.h"
#include "panels/PanelFunctions.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/audience_resource.h"
#include "panels/resources/panel_resource.h"
#include "refselect/select/DiagCommSelections.h"
#include "refselect/select/FunctionSelections.h"

IMPLEMENT_DYNAMIC(CBaseFunctionNodeDialog, CElementPage)

BEGIN_MESSAGE_MAP(CBaseFunctionNodeDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_FN_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kComponentConnector = eOmxClass_ComponentConnector, kEcuVariant = eOmxClass_EcuVariant, kOutParam = eOmxClass_FunctionOutParam, kInParam = eOmxClass_FunctionInParam,
                        kMultipleEcuJob = eOmxClass_MultipleEcuJob, kFunctionNode = eOmxClass_FunctionNode;

// First half of the setup of a list. The control must be subclassed before init, columns are added
// next, finish() closes the column setup, and rows are filled in after that.
void setUp(CEditListControl& list, CWnd* page, int id, DbManager* manager, const char16_t* name, DbObjectClass rows) {
    list.SubclassDlgItem(id, page);
    list.init(manager, name, rows);
}

// Second half of the setup, to be called once all columns are there. Copy, cut and paste are
// turned off for every list on this page, even when it can be edited.
void finish(CEditListControl& list, bool readOnly) {
    list.finishColumnSetup();
    list.m_allowCopy = list.m_allowCut = list.m_allowPaste = false;
    list.setReadOnly(readOnly);
}
}  // namespace

CBaseFunctionNodeDialog::CBaseFunctionNodeDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_BaseFunctionNode, args.manager, args.readOnly, args.doc, u"BaseFunctionNode", u"Kelmot.chm::/Html/Kelmot.html") {
    // Creates a link-time dependency on the object that holds the job page resources.
    linkJobPageResources();
}

// The connector panel is allocated with new and can still be open when the page goes, so it is
// destroyed here.
CBaseFunctionNodeDialog::~CBaseFunctionNodeDialog() { dropConnectorPanel(); }

UINT CBaseFunctionNodeDialog::tabId() const { return IDC_FN_TABS; }

// Gives null both when the frame is empty and when it holds another kind of panel, so callers have
// to test the result.
CDiagObjectConnectorDialog* CBaseFunctionNodeDialog::connectorPanel() const {
    return dynamic_cast<CDiagObjectConnectorDialog*>(m_connectorFrame.getSubDialog());
}

void CBaseFunctionNodeDialog::initPage() {
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
    layout.AddItem(IDC_FN_TABS, IDC_NAME_FRAME, AlignKind::TopAtBottom, 3);
    layout.AddItem(IDC_FN_TABS, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_FN_COMPONENT_CONNECTORS, IDC_FN_TABS, AlignKind::TopAtBottom, 2);
    layout.AddItem(IDC_FN_COMPONENT_CONNECTORS, 0, AlignKind::WidthPercent, 50, -8);
    layout.AddItem(IDC_FN_ECU_VARIANTS, IDC_FN_TABS, AlignKind::TopAtBottom, 2);
    layout.AddItem(IDC_FN_ECU_VARIANTS, IDC_FN_COMPONENT_CONNECTORS, AlignKind::LeftAtRight, 4);
    layout.AddItem(IDC_FN_ECU_VARIANTS, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_FN_CONNECTOR_FRAME, IDC_FN_COMPONENT_CONNECTORS, AlignKind::TopAtBottom, 4);
    layout.AddItem(IDC_FN_CONNECTOR_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_FN_CONNECTOR_FRAME, 0, AlignKind::StretchKeepBottom, 0);
    // These controls get identical rules and so fill the same area below the tabs; showTabControls
    // keeps them from covering each other.
    for (int id : {IDC_FN_OUT_PARAMS, IDC_FN_IN_PARAMS, IDC_FN_MULTIPLE_ECU_JOBS, IDC_FN_AUDIENCE_FRAME, IDC_FN_FUNCTION_NODES}) {
        layout.AddItem(id, IDC_FN_TABS, AlignKind::TopAtBottom, 2);
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepBottom, 0);
    }
    m_connectorFrame.SubclassDlgItem(IDC_FN_CONNECTOR_FRAME, this);

    DbManager* manager = getDbManager();
    const bool ro = !isWritable();
    OmxBaseFunctionNodePtr parent(m_element.get());
    setUp(m_connectors, this, IDC_FN_COMPONENT_CONNECTORS, manager, u"IDX_COMPONENT_CONNECTOR_CTRL", kComponentConnector);
    addEditorColumn(m_connectors, u"ComponentConnectors", nullptr, kColShowOnly, true);
    addEditorColumn(m_connectors, u"BaseVariantRef", new CBaseVariantRefRefCtrl<OmxComponentConnector>);
    // Labels count rows by position, and newComponentConnector takes the last row for the one just
    // created. Both rely on the rows keeping the order in which they are filled in.
    m_connectors.setSortDisabled(true);
    finish(m_connectors, ro);
    setUp(m_ecuVariants, this, IDC_FN_ECU_VARIANTS, manager, u"IDX_COMPONENT_CONNECTOR_ECU_VARIANT_REF_CTRL", kEcuVariant);
    addNameColumns(m_ecuVariants, new CShortNameStringEdit<OmxEcuVariant>, u"TI", m_readOnly, manager, true);
    finish(m_ecuVariants, ro);
    setUp(m_outParams, this, IDC_FN_OUT_PARAMS, manager, u"IDX_FUNCTION_OUT_PARAM_CTRL", kOutParam);
    addNameColumns(m_outParams, new CShortNameStringEdit<OmxFunctionOutParam>, u"TI", m_readOnly, manager, false);
    finish(m_outParams, ro);
    m_outParams.fillFromParent(parent);
    setUp(m_inParams, this, IDC_FN_IN_PARAMS, manager, u"IDX_FUNCTION_IN_PARAM_CTRL", kInParam);
    addNameColumns(m_inParams, new CShortNameStringEdit<OmxFunctionInParam>, u"TI", m_readOnly, manager, false);
    finish(m_inParams, ro);
    m_inParams.fillFromParent(parent);
    setUp(m_multipleEcuJobs, this, IDC_FN_MULTIPLE_ECU_JOBS, manager, u"IDX_FUNCTION_MULTIPLE_ECU_JOB_REF_CTRL", kMultipleEcuJob);
    addNameColumns(m_multipleEcuJobs, new CShortNameStringEdit<OmxMultipleEcuJob>, u"TI", m_readOnly, manager, true);
    finish(m_multipleEcuJobs, ro);
    m_multipleEcuJobs.fillFromParent(parent);
    setUp(m_functionNodes, this, IDC_FN_FUNCTION_NODES, manager, u"IDX_FUNCTION_NODE_REF_CTRL", kFunctionNode);
    addNameColumns(m_functionNodes, new CShortNameStringEdit<OmxFunctionNode>, u"TI", m_readOnly, manager, true);
    finish(m_functionNodes, ro);
    // The base node type has no function node references, so the element is treated as a group
    // only after isGroup() has confirmed it.
    if (isGroup()) m_functionNodes.fillFromParent(OmxFunctionNodeGroupPtr(m_element.get()));
    // Has to come after the setup of both the connector and the ECU variant list, because it
    // refills the first and then refreshes the second.
    fillComponentConnectorList();

    hostPanel(m_nameFrame, IDC_NAME_FRAME, new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, true, false, false),
              IDD_SNLNDESC_SUBDLG);
    OmxBaseFunctionNode* n = node();
    // Without a node the audience panel is still created, with a null audience.
    hostPanel(m_audienceFrame, IDC_FN_AUDIENCE_FRAME,
              new CAudienceDialog(n ? ODBObjectPtr(n->getAudience()).get() : nullptr, m_readOnly), IDD_AUDIENCE);

    m_tabs.SubclassDlgItem(IDC_FN_TABS, this);
    // A saved tab this node does not have opens the first.
    const int saved = m_currentTab;
    m_currentTab = 0;
    insertTabs({u"ComponentConnectors", u"FunctionOutParams", u"FunctionInParams", u"MultipleEcuJobRefs", u"Audience",
                u"FunctionNodeRefs"});
    // All six tabs were just inserted; this takes the last one away again unless the node is a
    // group. It has to run before the saved tab is checked: with five tabs left, a saved index of
    // 5 fails 5 < 5 and the first tab stays.
    updateGroupTab();
    if (saved >= 0 && saved < m_tabs.GetItemCount()) m_tabs.SetCurSel(saved);
    m_connectors.endEdit(true);
    // When the page opens with the focus in the connector list, the first row is selected and
    // handled as if the user had picked it, which also builds its connector panel.
    if (listHasFocus(m_connectors) && m_connectors.GetItemCount() > 0) {
        m_connectors.setCurrentRow(0);
        onListSelection(m_connectors.getRowObject(0).get());
    }
    // SetCurSel sends no TCN_SELCHANGE, so the controls have to be matched to the restored tab
    // explicitly.
    showCurrentTab();
}

void CBaseFunctionNodeDialog::updateGroupTab() {
    // Removing the tab before adding it back makes repeated calls harmless: the result is six tabs
    // for a group and five otherwise. The tab must stay at index 5, which showTabControls ties to
    // the function node list.
    if (m_tabs.GetItemCount() > 5) m_tabs.DeleteItem(5);
    if (isGroup()) m_tabs.InsertItem(5, u"FunctionNodeRefs");
}

void CBaseFunctionNodeDialog::showTabControls(int index) {
    // A higher index leaves the controls as they are, while a negative one matches no tab and
    // hides them all.
    if (index > 5) return;
    auto show = [](CWnd& w, bool on) {
        // Skips controls that have no window yet, since ShowWindow needs a valid handle.
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(m_connectors, index == 0);
    show(m_ecuVariants, index == 0);
    show(m_connectorFrame, index == 0);
    show(m_outParams, index == 1);
    show(m_inParams, index == 2);
    show(m_multipleEcuJobs, index == 3);
    show(m_audienceFrame, index == 4);
    show(m_functionNodes, index == 5);
}

// ---------------------------------------------------------------- connectors

void CBaseFunctionNodeDialog::fillComponentConnectorList() {
    OmxBaseFunctionNode* n = node();
    // An open cell editor and the selection refer to existing rows, so both are ended before the
    // rows are removed.
    m_connectors.endEdit(true);
    m_connectors.clearCellSelection();
    grid::removeAllRows(m_connectors);
    if (n) m_connectors.fillFromParent(OmxBaseFunctionNodePtr(n));
    m_connectors.relabel();
    // The variant list depends on the current connector row, which may have changed with the
    // refill.
    refreshEcuVariantRefList();
}

void CLabelledConnectorControl::relabel() {
    // The label is the row's position, not a stored name.
    for (int row = 0; row < GetItemCount(); ++row) {
        CString label;
        // Row 0 becomes ComponentConnector_01 and row 9 ComponentConnector_10. Two digits are a
        // minimum width, so row 99 becomes ComponentConnector_100.
        label.Format(u"ComponentConnector_%02d", row + 1);
        SetItemText(row, 0, label);
    }
}

void CLabelledConnectorControl::onReload() {
    // The base class goes first in all three handlers, because the labels must be numbered from
    // the rows as they stand after its work.
    CComponentConnectorControl::onReload();
    relabel();
}

void CLabelledConnectorControl::onObjectInserted(ODBObject* object) {
    CComponentConnectorControl::onObjectInserted(object);
    relabel();
}

void CLabelledConnectorControl::onObjectDeleted(ODBObject* object) {
    CComponentConnectorControl::onObjectDeleted(object);
    // A removal shifts the rows after it: once the second of three is gone, the former _03 has to
    // read _02.
    relabel();
}

void CBaseFunctionNodeDialog::refreshEcuVariantRefList() {
    m_ecuVariants.endEdit(true);
    m_ecuVariants.clearCellSelection();
    grid::removeAllRows(m_ecuVariants);
    OmxComponentConnectorPtr current(m_connectors.getRowObject(m_connectors.getCurrentRow()).get());
    // With no connector in the current row the list stays empty, so it does not keep showing the
    // references of the previous one.
    if (current) m_ecuVariants.fillFromParent(current);
}

void CBaseFunctionNodeDialog::dropConnectorPanel() {
    CSubDialog* old = m_connectorFrame.getSubDialog();
    if (!old) return;
    // The frame forgets the panel before its window is destroyed, so code that runs during the
    // destruction finds no panel through connectorPanel(). The window goes before the object is
    // deleted, while the object is still whole and can handle its last messages.
    m_connectorFrame.subDialog = nullptr;
    if (old->GetSafeHwnd()) old->DestroyWindow();
    delete old;
}

void CBaseFunctionNodeDialog::showConnectorPanel(ODBObject* componentConnector) {
    // Done before any check, so a null object or a connector with nothing to show leaves the frame
    // empty and not with the old panel.
    dropConnectorPanel();
    OmxComponentConnectorPtr c(componentConnector);
    if (!c || !m_connectorFrame.GetSafeHwnd()) return;
    // The connector's own one is edited here; a referenced one is shown only.
    ODBObjectPtr own = c->getDiagObjectConnector();
    ODBObjectPtr shown = own ? own : c->getDiagObjectConnectorRefTarget();
    if (!shown) return;
    const bool readOnly = !own || m_readOnly;
    m_connectorFrame.createSubDialog(new CDiagObjectConnectorDialog(shown.get(), readOnly), IDD_DIAG_OBJECT_CONNECTOR, readOnly);
    // The connector frame belongs to tab 0, so a panel built while another tab is open starts
    // hidden.
    if (CWnd* panel = connectorPanel()) panel->ShowWindow(m_currentTab == 0 ? SW_SHOW : SW_HIDE);
}

void CBaseFunctionNodeDialog::onListSelection(ODBObject* object) {
    // Selections in the other lists, and connectors that belong to a different element, do not
    // touch the panel.
    if (!object || !object->isA(kComponentConnector) || object->getParent() != m_element.get()) return;
    refreshEcuVariantRefList();
    showConnectorPanel(object);
    // The panel was just replaced, so the layout is applied again before the page is repainted.
    layout.AlignItems(this);
    Invalidate();
    UpdateWindow();
}

void CBaseFunctionNodeDialog::onObjectDeleted(ODBObject* object) {
    // The base class handles the deletion in every case; the checks below limit just the removal
    // of the panel.
    CElementPage::onObjectDeleted(object);
    // A connector gone while the connector list works: the panel goes, whichever it showed.
    if (!isWritable() || !object || !object->isA(kComponentConnector) || !listHasFocus(m_connectors)) return;
    dropConnectorPanel();
    layout.AlignItems(this);
    Invalidate();
    UpdateWindow();
}

void CBaseFunctionNodeDialog::newComponentConnector() {
    OmxBaseFunctionNode* n = node();
    // The connector is added before the user is asked, so closing the choice without picking
    // either kind keeps a connector that has no diag object connector. The caller has already made
    // sure that the node exists.
    OmxComponentConnectorPtr created = n->appendComponentConnectors();
    if (created) {
        CNewDiagObjectConnectorDialog choice(this);
        choice.DoModal();
        if (choice.choice == IDC_NEW_DIAG_OBJECT_CONNECTOR) {
            created->getOrCreateDiagObjectConnector();
        } else if (choice.choice == IDC_NEW_DIAG_OBJECT_CONNECTOR_REF) {
            OmxDiagObjectConnectorPtr target;
            if (selectDiagObjectConnector(ODBObjectPtr(created.object()), target, getDbManager()) && target)
                created->setDiagObjectConnectorRefTarget(target.object());
        }
    }
    fillComponentConnectorList();
    // Selects the new connector, which stands in the last row. The variant list is then refreshed
    // once more, because the refill above refreshed it for the row that was current before.
    if (m_connectors.GetItemCount() > 0) m_connectors.setCurrentRow(m_connectors.GetItemCount() - 1);
    refreshEcuVariantRefList();
}

void CBaseFunctionNodeDialog::deleteComponentConnectors() {
    OmxBaseFunctionNode* n = node();
    CArray<int> rows;
    m_connectors.getSelectedRows(rows);   // highest first
    int last = 0;
    // The objects are collected before anything is removed, since row numbers may stop matching
    // once the model changes.
    std::vector<ODBObjectPtr> connectors;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
        last = rows[i];
        if (ODBObjectPtr o = m_connectors.getRowObject(rows[i]); o && o->isA(kComponentConnector)) connectors.push_back(o);
    }
    for (const ODBObjectPtr& o : connectors) {
        // Removing from the end keeps the lower indexes valid, and the count is read again on each
        // pass.
        OmxComponentConnectorPtr c(o.get());
        // The references one by one, then the connector.
        while (c->getEcuVariantRefsCount() > 0) c->removeEcuVariantRefs(c->getEcuVariantRefsCount() - 1);
        n->removeComponentConnectors(o.get());
    }
    fillComponentConnectorList();
    // Rows come highest first, so last ends as the lowest selected one. With rows 5 and 4 of six
    // deleted, last is 4 and four rows remain, so row 3 is selected. When none remain the result
    // is -1, meaning no row.
    m_connectors.setCurrentRow(std::min(last, m_connectors.GetItemCount() - 1));
    refreshEcuVariantRefList();
}

void CBaseFunctionNodeDialog::onNewCommand() {
    OmxBaseFunctionNode* n = node();
    if (!isWritable() || !n) return;
    endEditing();
    CEditListControl* list = focusedList();
    if (!list) return;
    DbManager* manager = getDbManager();
    const bool done = runModelOperation([&] {
        if (list == &m_connectors) {
            newComponentConnector();
        } else if (list == &m_ecuVariants) {
            // A new reference goes to the connector in the current row. Without one, the selection
            // dialog does not open at all because c is tested first.
            OmxComponentConnectorPtr c(m_connectors.getRowObject(m_connectors.getCurrentRow()).get());
            OmxEcuVariantPtr variant;
            if (c && selectEcuVariant(ODBObjectPtr(c.object()), variant, manager) && variant) {
                c->addEcuVariantRefs(variant.object());
                refreshEcuVariantRefList();
            }
        } else if (list == &m_outParams) {
            n->appendFunctionOutParams();
        } else if (list == &m_inParams) {
            n->appendFunctionInParams();
        } else if (list == &m_multipleEcuJobs) {
            OmxMultipleEcuJobPtr job;
            if (selectMultipleEcuJob(ODBObjectPtr(m_element.get()), job, manager) && job) {
                n->addMultipleEcuJobRefs(job.object());
                // References are shown from the model, so the list is emptied and refilled; adding
                // rows on top would show the earlier ones twice.
                grid::removeAllRows(m_multipleEcuJobs);
                m_multipleEcuJobs.fillFromParent(OmxBaseFunctionNodePtr(m_element.get()));
            }
        } else if (list == &m_functionNodes && isGroup()) {
            OmxFunctionNodePtr target;
            if (selectFunctionNode(ODBObjectPtr(m_element.get()), target, manager) && target) {
                OmxFunctionNodeGroupPtr(m_element.get())->addFunctionNodeRefs(target.object());
                grid::removeAllRows(m_functionNodes);
                m_functionNodes.fillFromParent(OmxFunctionNodeGroupPtr(m_element.get()));
            }
        }
    });
    // An operation that does not report success gets no step.
    if (done) commitStep();
}

void CBaseFunctionNodeDialog::onDeleteCommand() {
    OmxBaseFunctionNode* n = node();
    if (!isWritable() || !n) return;
    endEditing();
    CEditListControl* list = focusedList();
    if (!list) return;
    // Taken before the operation starts, because the removals below can change the rows that the
    // selection refers to.
    const std::vector<ODBObjectPtr> objects = selectedRowObjects(*list);
    // A reference list's references: the one of the row's element, then the row.
    auto removeReference = [](auto count, auto target, auto remove, ODBObject* element) {
        // Removes the first reference that points at the element and stops, so the index is not
        // used after the references have shifted. If the same element is referenced twice, one
        // selected row removes one reference. The element itself is not deleted.
        for (uint32_t i = 0; i < count(); ++i)
            if (target(i).get() == element) {
                remove(i);
                return;
            }
    };
    const bool done = runModelOperation([&] {
        // Connectors take their own path, since their variant references have to go first and the
        // selection is set again afterwards.
        if (list == &m_connectors) return deleteComponentConnectors();
        OmxComponentConnectorPtr c(m_connectors.getRowObject(m_connectors.getCurrentRow()).get());
        // Stays null for a node that is not a group, which makes the function node branches below
        // do nothing.
        OmxFunctionNodeGroupPtr group(isGroup() ? m_element.get() : nullptr);
        for (const ODBObjectPtr& o : objects) {
            if (list == &m_ecuVariants && c)
                removeReference([&] { return c->getEcuVariantRefsCount(); }, [&](uint32_t i) { return c->getEcuVariantRefsTarget(i); },
                                [&](uint32_t i) { c->removeEcuVariantRefs(i); }, o.get());
            else if (list == &m_outParams) n->removeFunctionOutParams(o.get());
            else if (list == &m_inParams) n->removeFunctionInParams(o.get());
            else if (list == &m_multipleEcuJobs)
                removeReference([&] { return n->getMultipleEcuJobRefsCount(); }, [&](uint32_t i) { return n->getMultipleEcuJobRefsTarget(i); },
                                [&](uint32_t i) { n->removeMultipleEcuJobRefs(i); }, o.get());
            else if (list == &m_functionNodes && group)
                removeReference([&] { return group->getFunctionNodeRefsCount(); }, [&](uint32_t i) { return group->getFunctionNodeRefsTarget(i); },
                                [&](uint32_t i) { group->removeFunctionNodeRefs(i); }, o.get());
        }
        // Reference lists are rebuilt once, after the loop, not after each removed reference.
        if (list == &m_ecuVariants) refreshEcuVariantRefList();
        if (list == &m_multipleEcuJobs || list == &m_functionNodes) {
            grid::removeAllRows(*list);
            if (list == &m_multipleEcuJobs) m_multipleEcuJobs.fillFromParent(OmxBaseFunctionNodePtr(m_element.get()));
            else if (group) m_functionNodes.fillFromParent(group);
        }
    });
    if (done) commitStep();
}
