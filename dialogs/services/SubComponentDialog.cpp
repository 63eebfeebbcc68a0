/*
 * Builds the page of a sub-component: its patterns and four kinds of connectors, spread over five
 * tabs. Setup fills the connector lists from the sub-component, while the two parameter reference
 * lists depend on the current row of the parameter connectors. That row is the shared state:
 * selection, database events and a reload lead to a refill of both reference lists from it. New
 * and delete commands on a reference list are handled here, and the other lists go through the
 * base class. A flag holds back event-driven refills while references are being deleted.
 */
#include "dialogs/services/SubComponentDialog.h"

#include "appconfig/settings.h"
#include "dialogs/services/resources/job_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/SubComponentPatternDialog.h"
#include "panels/resources/list_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "refselect/select/ParamSelections.h"

IMPLEMENT_DYNAMIC(CSubComponentDialog, CElementPage)

BEGIN_MESSAGE_MAP(CSubComponentDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_SC_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kParamConnector = eOmxClass_SubComponentParamConnector, kDtcConnector = eOmxClass_DtcConnector, kEnvDataConnector = eOmxClass_EnvDataConnector, kTableRowConnector = eOmxClass_TableRowConnector,
                        kParam = eOmxClass_Param;

// The connector class matters only for the short-name editor; the remaining name columns are set
// up alike for the four connector lists.
template <class Connector>
void addNameColumnsOf(CEditListControl& list, bool readOnly, DbManager* manager) {
    addNameColumns(list, new CShortNameStringEdit<Connector>, u"TI", readOnly, manager);
}

void noClipboard(CEditListControl& list) { list.m_allowCopy = list.m_allowCut = list.m_allowPaste = false; }

// This prepares a list without filling it. The rows come later from refillReferenceList, because
// they depend on the connector that is current at the time.
void setUpReferenceList(CReferenceListControl& list, const char16_t* name, DbManager* manager, bool readOnly) {
    list.init(manager, name, kParam);
    addEditorColumn(list, u"ShortName", new CShortNameStringEdit<OmxParam>, kColSupplied, true, false, kReferenceListBack);
    list.finishColumnSetup();
    noClipboard(list);
    list.setReadOnly(readOnly);
}
}  // namespace

// This and the two functions after it only add columns. The caller runs init on the list before
// and finishColumnSetup after, as initPage does.
void addDtcConnectorColumns(CEditListControl& list, bool readOnly, DbManager* manager) {
    addNameColumnsOf<OmxDtcConnector>(list, readOnly, manager);
    addEditorColumn(list, u"DtcRef", new CDtcRefRefCtrl<OmxDtcConnector>);
    addEditorColumn(list, u"DtcDopRef", new CDtcDopRefRefCtrl<OmxDtcConnector>);
}

void addEnvDataConnectorColumns(CEditListControl& list, bool readOnly, DbManager* manager) {
    addNameColumnsOf<OmxEnvDataConnector>(list, readOnly, manager);
    addEditorColumn(list, u"EnvDataDescRef", new CEnvDataDescRefRefCtrl<OmxEnvDataConnector>);
    addEditorColumn(list, u"EnvDataRef", new CEnvDataRefRefCtrl<OmxEnvDataConnector>);
}

void addTableRowConnectorColumns(CEditListControl& list, bool readOnly, DbManager* manager) {
    addNameColumnsOf<OmxTableRowConnector>(list, readOnly, manager);
    // The header names the row's description; the editor is the table-row reference's.
    addEditorColumn(list, u"TableRowDescRef", new CTableRowRefRefCtrl<OmxTableRowConnector>);
    addEditorColumn(list, u"TableRef", new CTableRefRefCtrl<OmxTableRowConnector>);
}

CSubComponentDialog::CSubComponentDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_SubComponent, args.manager, args.readOnly, args.doc, u"SubComponent",
                   u"Kelmot.chm::/Html/6B2682436724204FBDF6F6CF905F8C62.html") {
    linkJobPageResources();
}

CSubComponentDialog::~CSubComponentDialog() {
    // The rows carry pointers to references as their user data, and the lists also keep those
    // pointers in m_references. They are given up here, while the lists still exist as whole
    // objects.
    m_inRefs.clearReferenceRows();
    m_outRefs.clearReferenceRows();
}

UINT CSubComponentDialog::tabId() const { return IDC_SC_TABS; }

void CSubComponentDialog::initPage() {
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
    layout.AddItem(IDC_SC_SEMANTIC_GROUP, IDC_NAME_FRAME, AlignKind::TopAtBottom, 3);
    layout.AddItem(IDC_SC_SEMANTIC, IDC_SC_SEMANTIC_GROUP, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(IDC_SC_SEMANTIC_GROUP, IDC_SC_SEMANTIC, AlignKind::BottomAtBottom, kGroupBottom);
    layout.AddItem(IDC_SC_TABS, IDC_SC_SEMANTIC_GROUP, AlignKind::TopAtBottom, 4);
    // The pattern frame and the connector lists of the last three tabs fill the same area below
    // the tab headers; showTabControls leaves one of them visible. The second tab holds three
    // lists and gets its own placement below.
    for (int id : {IDC_SC_TABS, IDC_SC_PATTERN_FRAME, IDC_SC_DTC_CONNECTORS, IDC_SC_ENV_DATA_CONNECTORS,
                   IDC_SC_TABLE_ROW_CONNECTORS}) {
        if (id != IDC_SC_TABS) layout.AddItem(id, IDC_SC_TABS, AlignKind::TopAtTop, kTabPageTop);
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepBottom, 0);
    }
    // Tab 1: the connectors at the left, the two reference lists one above the other at the right.
    layout.AddItem(IDC_SC_PARAM_CONNECTORS, IDC_SC_TABS, AlignKind::TopAtTop, kTabPageTop);
    layout.AddItem(IDC_SC_PARAM_CONNECTORS, 0, AlignKind::StretchKeepBottom, 0);
    // The connectors take half the width of the tab control less 6, and what remains on the right
    // is for the references.
    layout.AddItem(IDC_SC_PARAM_CONNECTORS, IDC_SC_TABS, AlignKind::WidthPercent, 50, -6);
    for (int id : {IDC_SC_OUT_REFS_GROUP, IDC_SC_IN_REFS_GROUP, IDC_SC_OUT_REFS, IDC_SC_IN_REFS}) {
        // The group boxes start 4 to the right of the connectors and the lists 10, so a list lies
        // 6 inside its box.
        layout.AddItem(id, IDC_SC_PARAM_CONNECTORS, AlignKind::LeftAtRight, id == IDC_SC_OUT_REFS || id == IDC_SC_IN_REFS ? 10 : 4);
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
    }
    layout.AddItem(IDC_SC_OUT_REFS_GROUP, IDC_SC_TABS, AlignKind::TopAtTop, 22);
    layout.AddItem(IDC_SC_OUT_REFS, IDC_SC_OUT_REFS_GROUP, AlignKind::TopAtTop, 14);
    // The input group hangs below the output group and stretches to the bottom, so the input
    // references gain the height when the page grows.
    layout.AddItem(IDC_SC_IN_REFS_GROUP, IDC_SC_OUT_REFS_GROUP, AlignKind::TopAtBottom, 2);
    layout.AddItem(IDC_SC_IN_REFS_GROUP, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_SC_IN_REFS, IDC_SC_IN_REFS_GROUP, AlignKind::TopAtTop, 14);
    layout.AddItem(IDC_SC_IN_REFS, 0, AlignKind::StretchKeepBottom, 0);

    DbManager* manager = getDbManager();
    // This flag locks the lists, whereas the hosted panels and the column editors are given
    // m_readOnly.
    const bool readOnly = !isWritable();
    hostPanel(m_nameFrame, IDC_NAME_FRAME, new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, true, false, false),
              IDD_SNLNDESC_SUBDLG);
    hostPanel(m_patternFrame, IDC_SC_PATTERN_FRAME, new CSubComponentPatternDialog(m_element.get(), manager, m_readOnly),
              IDD_SUB_COMPONENT_PATTERNS);

    // The reference lists get their windows and columns first and stay empty here. Their content
    // follows from a connector, and those are loaded only below.
    m_outRefs.SubclassDlgItem(IDC_SC_OUT_REFS, this);
    setUpReferenceList(m_outRefs, u"IDX_PARAM_CONNECTOR_LIST_OUTPARAM", manager, readOnly);
    m_inRefs.SubclassDlgItem(IDC_SC_IN_REFS, this);
    setUpReferenceList(m_inRefs, u"IDX_PARAM_CONNECTOR_LIST_INPARAM_CTRL", manager, readOnly);

    // The four connector lists are filled from this one parent, each picking the children of the
    // class it was initialised with.
    OmxSubComponentPtr parent(m_element.get());
    m_paramConnectors.SubclassDlgItem(IDC_SC_PARAM_CONNECTORS, this);
    m_paramConnectors.init(manager, u"IDX_PRAMCONNECTOR_CTRL", kParamConnector);
    addNameColumnsOf<OmxSubComponentParamConnector>(m_paramConnectors, m_readOnly, manager);
    addEditorColumn(m_paramConnectors, u"DiagCommSnRef", new CDiagCommRefRefCtrl<OmxSubComponentParamConnector>);
    m_paramConnectors.finishColumnSetup();
    m_paramConnectors.fillFromParent(parent);

    m_dtcConnectors.SubclassDlgItem(IDC_SC_DTC_CONNECTORS, this);
    m_dtcConnectors.init(manager, u"IDX_DTC_CONNECTOR_CTRL", kDtcConnector);
    addDtcConnectorColumns(m_dtcConnectors, m_readOnly, manager);
    m_dtcConnectors.finishColumnSetup();
    m_dtcConnectors.fillFromParent(parent);

    m_envDataConnectors.SubclassDlgItem(IDC_SC_ENV_DATA_CONNECTORS, this);
    m_envDataConnectors.init(manager, u"IDX_ENV_DATA_CONNECTOR_CTRL", kEnvDataConnector);
    addEnvDataConnectorColumns(m_envDataConnectors, m_readOnly, manager);
    m_envDataConnectors.finishColumnSetup();
    m_envDataConnectors.fillFromParent(parent);

    m_tableRowConnectors.SubclassDlgItem(IDC_SC_TABLE_ROW_CONNECTORS, this);
    m_tableRowConnectors.init(manager, u"IDX_TABLE_ROW_CONNECTOR_CTRL", kTableRowConnector);
    addTableRowConnectorColumns(m_tableRowConnectors, m_readOnly, manager);
    m_tableRowConnectors.finishColumnSetup();
    m_tableRowConnectors.fillFromParent(parent);
    // Clipboard and write state are set in one place for the four connector lists; the reference
    // lists already got theirs from setUpReferenceList.
    for (CEditListControl* list : {static_cast<CEditListControl*>(&m_paramConnectors), static_cast<CEditListControl*>(&m_dtcConnectors),
                                   static_cast<CEditListControl*>(&m_envDataConnectors),
                                   static_cast<CEditListControl*>(&m_tableRowConnectors)}) {
        noClipboard(*list);
        list->setReadOnly(readOnly);
    }

    m_semantic.SubclassDlgItem(IDC_SC_SEMANTIC, this);
    m_semantic.bindTyped(subComponent(), nullptr, m_readOnly);

    m_tabs.SubclassDlgItem(IDC_SC_TABS, this);
    // The order of the labels gives the index used in showTabControls, so "DtcConnector" is tab 2
    // there.
    insertTabs({u"SubComponentPattern", u"SubComponentParamConnector", u"DtcConnector", u"EnvDataConnector",
                u"TableRowConnector"});
}

void CSubComponentDialog::showTabControls(int index) {
    // There are five tabs, numbered from 0; a higher index leaves the page as it is.
    if (index > 4) return;
    // An open cell editor is closed before its list can be hidden by the lines below.
    endEditing();
    auto show = [](CWnd& w, bool on) {
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(m_patternFrame, index == 0);
    show(m_paramConnectors, index == 1);
    show(m_outRefs, index == 1);
    show(m_inRefs, index == 1);
    // The two group boxes have no member variable, so they are fetched by their id and skipped if
    // the dialog lacks them.
    for (int id : {IDC_SC_OUT_REFS_GROUP, IDC_SC_IN_REFS_GROUP})
        if (CWnd* w = GetDlgItem(id)) w->ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
    show(m_dtcConnectors, index == 2);
    show(m_envDataConnectors, index == 3);
    show(m_tableRowConnectors, index == 4);
    // The entries stand in tab order. A further tab needs an entry here and a higher limit in the
    // test at the top of the method.
    CWnd* focus[] = {&m_patternFrame, &m_paramConnectors, &m_dtcConnectors, &m_envDataConnectors, &m_tableRowConnectors};
    // The focus moves only on a visible page, so preparing a hidden one does not take it from
    // another window.
    if (focus[index]->GetSafeHwnd() && IsWindowVisible()) focus[index]->SetFocus();
}

// ---------------------------------------------------------------- the reference lists

OmxSubComponentParamConnectorPtr CSubComponentDialog::currentConnector() const {
    if (!m_paramConnectors.GetSafeHwnd()) return {};
    ODBObjectPtr row = m_paramConnectors.getRowObject(m_paramConnectors.getCurrentRow());
    // A row can outlast its connector when the database drops the object first. A detached
    // connector is treated like no row at all, so callers need to test just for an empty result.
    return row && row->isAttached() ? OmxSubComponentParamConnectorPtr(row.get()) : OmxSubComponentParamConnectorPtr();
}

void CSubComponentDialog::refillReferenceList(CReferenceListControl& list, bool input) {
    if (!list.GetSafeHwnd()) return;
    // The open edit and the cell selection go before the rows they refer to. The old references
    // are dropped in either case, so without a current connector the list ends up empty instead of
    // showing those of the previous one.
    list.endEdit(true);
    list.clearCellSelection();
    list.clearReferenceRows();
    if (OmxSubComponentParamConnectorPtr connector = currentConnector())
        fillReferenceRows(list, ODBObjectPtr(connector.object()), input ? "InParamIfRefs" : "OutParamIfRefs");
}

void CSubComponentDialog::refillReferenceLists() {
    // Both lists are rebuilt together, since they show two sides of the same connector.
    refillReferenceList(m_inRefs, true);
    refillReferenceList(m_outRefs, false);
}

bool CSubComponentDialog::touchesCurrentConnector(ODBObject* object) const {
    // While deleteReferences is at work the answer is false, which keeps the refill from
    // rebuilding the rows it is still walking through. Before the lists have windows there is
    // nothing to refresh either.
    if (!object || !m_inRefs.GetSafeHwnd() || m_deletingReferences) return false;
    // The connector of the current row, its references included; or, while references are shown,
    // a connector that went (its row may already be gone).
    const ODBObjectPtr row = m_paramConnectors.getRowObject(m_paramConnectors.getCurrentRow());
    // The walk goes from the object up through its parents. A change to something held inside the
    // current connector thus counts as a change of the connector. If there is no current row, no
    // parent can equal it and the loop ends without a match.
    for (ODBObject* o = object; o; o = o->getParent())
        if (o == row.get()) return true;
    // This looks at the class alone, so a connector in another row also causes a refill while
    // references are shown. That costs a rebuild but covers a deletion whose row can no longer be
    // compared.
    return m_inRefs.GetItemCount() + m_outRefs.GetItemCount() > 0 && object->isA(kParamConnector);
}

void CSubComponentDialog::onListSelection(ODBObject* object) {
    // Only the choice of a parameter connector changes what the reference lists depend on; other
    // selections on the page leave them standing.
    if (object && object->isA(kParamConnector)) refillReferenceLists();
}

void CSubComponentDialog::onObjectChanged(ODBObject* object) {
    // The base class handles the event first, so the refill reads the connector list as that
    // handling left it.
    CElementPage::onObjectChanged(object);
    if (touchesCurrentConnector(object)) refillReferenceLists();
}

void CSubComponentDialog::onObjectInserted(ODBObject* object) {
    // A reference added beneath the current connector appears through this path, found by the walk
    // over the parents.
    if (touchesCurrentConnector(object)) refillReferenceLists();
}

void CSubComponentDialog::onObjectDeleted(ODBObject* object) {
    CElementPage::onObjectDeleted(object);
    // The deleted object may be the current connector itself. In that case currentConnector finds
    // another row or none, and the lists follow it.
    if (touchesCurrentConnector(object)) refillReferenceLists();
}

void CSubComponentDialog::onReload() {
    CElementPage::onReload();
    // After a reload the references are read again without a test, as the rows may stand for
    // different objects.
    refillReferenceLists();
}

void CSubComponentDialog::newReference(CReferenceListControl& list, bool input) {
    OmxSubComponentParamConnectorPtr connector = currentConnector();
    if (!connector) return;
    CString snRef, snPathRef;
    OmxParamPtr chosen;
    // The dialog hands back its choice as a short name or as a path; the list constant tells it
    // which side of the connector is meant. The chosen object itself is not used here.
    const bool confirmed = selectParam(ODBObjectPtr(connector.object()), chosen, snRef, snPathRef, getDbManager(),
                                       input ? kInParamIfRefList : kOutParamIfRefList);
    if (confirmed && (!snRef.IsEmpty() || !snPathRef.IsEmpty())) {
        // The short name takes precedence if both are given. With neither, a confirmed dialog adds
        // nothing.
        if (!snRef.IsEmpty()) {
            input ? connector->addInParamIfRefsSnRef(snRef.GetString()) : connector->addOutParamIfRefsSnRef(snRef.GetString());
        } else {
            // A path cannot be passed to the add call, so the reference is created first and then
            // receives the path. The null test covers an add that returned no reference.
            ODBReferencePtr ref = input ? connector->addInParamIfRefsSnRef(u"") : connector->addOutParamIfRefsSnRef(u"");
            if (ref) ref->setSnPathRef(snPathRef.GetString());
        }
    }
    // The rows are rebuilt from the connector, so the list shows what the database holds and not
    // what was typed.
    if (confirmed) refillReferenceList(list, input);
    // Rows count from 0, so with three of them row 2 becomes current. An empty list has no row to
    // choose.
    if (list.GetItemCount() > 0) list.setCurrentRow(list.GetItemCount() - 1);
}

void CSubComponentDialog::deleteReferences(CReferenceListControl& list, bool input) {
    OmxSubComponentParamConnectorPtr connector = currentConnector();
    if (!connector) return;
    CArray<int> rows;
    // Going from the highest row down keeps the remaining numbers valid: with rows 4 and 1
    // selected, removing 4 leaves row 1 in its place.
    list.getSelectedRows(rows);   // highest first
    // The rows go one by one below; the connector's change events must not refill under them.
    m_deletingReferences = true;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
        auto* ref = static_cast<ODBReference*>(list.getRowUserData(rows[i]));
        void* value = nullptr;
        // Only a reference this list shows.
        if (!ref || !list.m_references.Lookup(ref, value)) continue;
        // The connector removes by position, but the row knows only its reference. The loop finds
        // the position by comparing identities, on the input or the output side as requested.
        const uint32_t count = input ? connector->getInParamIfRefsCount() : connector->getOutParamIfRefsCount();
        for (uint32_t at = 0; at < count; ++at) {
            ODBReferencePtr held = input ? connector->getInParamIfRefs(at) : connector->getOutParamIfRefs(at);
            if (held.get() != ref) continue;
            input ? connector->removeInParamIfRefs(at) : connector->removeOutParamIfRefs(at);
            // The count was read before the removal and the later references have moved, so the
            // search must stop here.
            break;
        }
        // The row and its entry in the lookup go together; an entry left behind would let a
        // reference without a row pass the test above.
        list.deleteRow(rows[i], true);
        list.m_references.RemoveKey(ref);
    }
    // From here on, database events refill the lists again. The flag has to be cleared on the way
    // out, or they would stay as they are on later changes.
    m_deletingReferences = false;
}

// ---------------------------------------------------------------- New and Delete

void CSubComponentDialog::onNewCommand() {
    if (!isWritable()) return;
    endEditing();
    // The command applies to the list that has the focus, which is determined after open edits
    // have been closed.
    CEditListControl* list = focusedList();
    // The reference lists are missing from newInList, since their entries belong to a connector
    // and not to the sub-component. They are therefore served here and the method returns before
    // the base class sees the command.
    if (list == &m_inRefs || list == &m_outRefs) {
        const bool input = list == &m_inRefs;
        // The cast brings both lists to their common type so that the conditional can yield one
        // reference. A failed operation is not committed.
        if (runModelOperation([&] { newReference(input ? static_cast<CReferenceListControl&>(m_inRefs) : m_outRefs, input); }))
            commitStep();
        return;
    }
    CElementPage::onNewCommand();
}

void CSubComponentDialog::onDeleteCommand() {
    if (!isWritable()) return;
    endEditing();
    CEditListControl* list = focusedList();
    // As with the new command, the rows here stand for references. They are removed from the
    // connector that holds them, and the parameters they point to are not deleted.
    if (list == &m_inRefs || list == &m_outRefs) {
        const bool input = list == &m_inRefs;
        // The whole selection is deleted within one model operation, so it forms a single
        // committed step.
        if (runModelOperation([&] { deleteReferences(input ? static_cast<CReferenceListControl&>(m_inRefs) : m_outRefs, input); }))
            commitStep();
        return;
    }
    CElementPage::onDeleteCommand();
}

void CSubComponentDialog::newInList(CEditListControl& list) {
    OmxSubComponent* s = subComponent();
    if (!s) return;
    // Each connector list appends to its own collection of the sub-component; a list that is none
    // of the four changes nothing.
    if (&list == &m_dtcConnectors) s->appendDtcConnectors();
    else if (&list == &m_envDataConnectors) s->appendEnvDataConnectors();
    else if (&list == &m_tableRowConnectors) s->appendTableRowConnectors();
    else if (&list == &m_paramConnectors) s->appendSubComponentParamConnectors();
}

void CSubComponentDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    OmxSubComponent* s = subComponent();
    if (!s || !object) return;
    // The list and the class of the object must agree, so an object that comes with the wrong list
    // is not removed from a foreign collection.
    if (&list == &m_dtcConnectors && object->isA(kDtcConnector)) s->removeDtcConnectors(object);
    else if (&list == &m_envDataConnectors && object->isA(kEnvDataConnector)) s->removeEnvDataConnectors(object);
    else if (&list == &m_tableRowConnectors && object->isA(kTableRowConnector)) s->removeTableRowConnectors(object);
    else if (&list == &m_paramConnectors && object->isA(kParamConnector)) s->removeSubComponentParamConnectors(object);
}
