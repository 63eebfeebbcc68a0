/*
 * Builds the page of one diagnostic variable, with two tabs: relations and table-row references on
 * the first, software variables on the second. The cell functions tell the grids which object a
 * column edits, and updateParamIfCellLocks keeps a relation's input and output parameter columns
 * mutually exclusive. newInList applies a similar rule at page level by refusing a relation while
 * a table field has text. showCurrentTab must run after the grids are attached, since it shows,
 * hides and focuses them directly.
 */
#include "dialogs/services/DiagVariableDialog.h"

#include "appconfig/settings.h"
#include "dialogs/services/resources/page_resource.h"
#include "document/KelEdiXDoc.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CDiagVariableDialog, CElementPage)

BEGIN_MESSAGE_MAP(CDiagVariableDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_VAR_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

CString updateParamIfCellLocks(CCallBackInfos* info) {
    CString text;
    if (!info || !info->line) return text;
    if (auto* control = dynamic_cast<CDbControl*>(info->editor))
        if (info->line->object) control->formatValue(info->line->object.get(), text);
    // A line whose object is not a relation gets its text but no change to the locks.
    OmxCommRelationPtr relation(info->line->object.get());
    if (!relation) return text;
    if (!relation->getInParamIfRef()->getSnRef().empty()) {
        // Each branch also unlocks the column that stays usable, so a lock left by an earlier
        // state of the row does not linger.
        info->lockColumns.Add(5);
        info->unlockColumns.Add(4);
    } else if (!relation->getOutParamIfRef()->getSnRef().empty()) {
        info->lockColumns.Add(4);
        info->unlockColumns.Add(5);
    } else {
        info->unlockColumns.Add(4);
        info->unlockColumns.Add(5);
    }
    return text;
}

// Column numbers follow the order in which initPage adds the columns. LongName and TI, columns 1
// and 2, both live on the long-name object, so editing either one can create it. Columns 0 and 4
// use the variable itself.
ODBObjectPtr swVariableCell(ODBObject* row, int column, bool create) {
    OmxSwVariablePtr v(row);
    if (!v) return ODBObjectPtr(row);
    if (column == 1 || column == 2) return create ? ODBObjectPtr(v->getOrCreateLongName()) : ODBObjectPtr(v->getLongName());
    if (column == 3) return ODBObjectPtr(v->getDescription());
    return ODBObjectPtr(row);
}

// Only the description, column 0, sits on a separate object; it is created when create is set and
// may be empty otherwise. The remaining columns edit the relation itself.
ODBObjectPtr commRelationCell(ODBObject* row, int column, bool create) {
    OmxCommRelationPtr r(row);
    if (!r) return ODBObjectPtr(row);
    if (column == 0) return create ? ODBObjectPtr(r->getOrCreateDescription()) : ODBObjectPtr(r->getDescription());
    return ODBObjectPtr(row);
}

CDiagVariableDialog::CDiagVariableDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_DiagVariable, args.manager, args.readOnly, args.doc, u"DiagVariable",
                   u"Kelmot.chm::/Html/6FF30F66F4FF6B43A23962126B368D4C.html") {
    linkServicePageResources();
    m_attachFirst = true;
    // A variable the current layer takes by reference is edited where it stands.
    if (m_doc && m_layer && CKelEdiXDoc::isDiagVariableReferenced(m_layer, OmxDiagVariablePtr(m_element.get())))
        m_readOnly = true;
}

UINT CDiagVariableDialog::tabId() const { return IDC_VAR_TABS; }

// Attaches controls, binds fields and fills both grids before the stored tab is selected at the
// end.
void CDiagVariableDialog::initPage() {
    OmxDiagVariable* v = variable();
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_VAR_TABS, 0, AlignKind::StretchKeepRight, 0);
    for (int id : {IDC_VAR_SWVARIABLES, IDC_VAR_SNREF_GROUP}) {
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepBottom, 0);
    }
    for (int id : {IDC_VAR_COMMRELATION_GROUP, IDC_VAR_COMMRELATIONS, IDC_VAR_TABLE_GROUP, IDC_VAR_TABLE_REF,
                   IDC_VAR_TABLEROW_GROUP, IDC_VAR_TABLEROW_REF})
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);

    m_tabs.SubclassDlgItem(IDC_VAR_TABS, this);
    m_tabs.InsertItem(0, u"CommRelation or SnRef to Tablerow");
    m_tabs.InsertItem(1, u"SwVariable");

    hostPanel(m_nameFrame, IDC_NAME_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), false, false, false), IDD_SNLNDESC_SUBDLG);

    m_groupRef.SubclassDlgItem(IDC_VAR_GROUP_REF, this);
    m_groupRef.bindTyped(v, nullptr, m_readOnly);
    m_readBeforeWrite.SubclassDlgItem(IDC_VAR_READ_BEFORE_WRITE, this);
    m_readBeforeWrite.bindTyped(v, nullptr, m_readOnly);
    // Both table fields on the one SNREF-TO-TABLEROW; a variable without one leaves them unbound.
    OmxSnrefToTablerowPtr tableRow = v ? v->getSnrefToTablerow() : OmxSnrefToTablerowPtr();
    m_tableRef.SubclassDlgItem(IDC_VAR_TABLE_REF, this);
    m_tableRef.bindTyped(tableRow.get(), nullptr, m_readOnly);
    m_tableRowRef.SubclassDlgItem(IDC_VAR_TABLEROW_REF, this);
    m_tableRowRef.bindTyped(tableRow.get(), nullptr, m_readOnly);

    DbManager* manager = getDbManager();
    m_swVariables.SubclassDlgItem(IDC_VAR_SWVARIABLES, this);
    m_swVariables.init(manager, u"IDX_SWVARIABLE_CTRL", eOmxClass_SwVariable);
    addEditorColumn(m_swVariables, u"ShortName", new CShortNameStringEdit<OmxSwVariable>);
    addEditorColumn(m_swVariables, u"LongName", new CContentStringEdit<OmxText>);
    // The rule set changes only the last argument. The column is added either way, so Description
    // stays column 3, the number that its editor and swVariableCell use.
    addEditorColumn(m_swVariables, u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, false, isRavelleRuleSet());
    addEditorColumn(m_swVariables, u"Description", new CDescriptionEditDlg(&m_swVariables, 3, m_readOnly, manager));
    addEditorColumn(m_swVariables, u"Origin", new COriginStringEdit<OmxSwVariable>);
    m_swVariables.finishColumnSetup();
    m_swVariables.fillFromParent(OmxDiagVariablePtr(m_element.get()));
    m_swVariables.setReadOnly(!isWritable());

    m_commRelations.SubclassDlgItem(IDC_VAR_COMMRELATIONS, this);
    m_commRelations.init(manager, u"IDX_COMMRELATION_CTRL", eOmxClass_CommRelation);
    addEditorColumn(m_commRelations, u"Description", new CDescriptionEditDlg(&m_commRelations, 0, m_readOnly, manager));
    addEditorColumn(m_commRelations, u"RelationType", new CRelationTypeStringEdit<OmxCommRelation>);
    addEditorColumn(m_commRelations, u"ValueType", new COmxCommRelationValueTypeValueTypeCombo<OmxCommRelation>, kColDropDown);
    addEditorColumn(m_commRelations, u"DiagCom", new CDiagCommRefRefCtrl<OmxCommRelation>);
    // These ids continue after the four columns above, 0 to 3, and are the numbers that
    // updateParamIfCellLocks locks and unlocks. The columns are described by hand because both
    // need that callback.
    for (int id : {4, 5}) {
        ColumnDescriptor d;
        d.columnId = id;
        d.type = kColSupplied;
        d.title = id == 4 ? u"InParamIf" : u"OutParamIf";
        // The two editors are unrelated types to the conditional operator, so each is cast to the
        // common base.
        d.editor = id == 4 ? static_cast<CWnd*>(new CInParamIfHandMadeRefRefCtrl<OmxCommRelation>)
                           : static_cast<CWnd*>(new COutParamIfHandMadeRefRefCtrl<OmxCommRelation>);
        d.cellCallback = updateParamIfCellLocks;
        m_commRelations.addColumn(d);
    }
    m_commRelations.finishColumnSetup();
    m_commRelations.m_allowCopy = m_commRelations.m_allowCut = m_commRelations.m_allowPaste = false;
    m_commRelations.fillFromParent(OmxDiagVariablePtr(m_element.get()));
    m_commRelations.setReadOnly(!isWritable());

    // Setting the selection from code raises no change notification, so the tab's controls are
    // switched by the explicit call that follows.
    m_tabs.SetCurSel(m_currentTab);
    showCurrentTab();
}

// Takes the selection from the tab control, falling back to the first tab when there is none, and
// does nothing before that control is attached.
void CDiagVariableDialog::showCurrentTab() {
    if (!m_tabs.GetSafeHwnd()) return;
    int tab = m_tabs.GetCurSel();
    if (tab < 0) {
        tab = 0;
        m_tabs.SetCurSel(0);
    }
    // Editing ends before anything is hidden, so no cell editor stays open on a grid that is about
    // to disappear.
    endEditing();
    m_currentTab = tab;
    // The controls of the first tab are listed by id because the group frames have no member of
    // their own; GetDlgItem finds them, and an id without a window is skipped.
    const int firstTab[] = {IDC_VAR_TABLE_REF, IDC_VAR_TABLEROW_REF, IDC_VAR_TABLE_GROUP, IDC_VAR_TABLEROW_GROUP,
                            IDC_VAR_SNREF_GROUP, IDC_VAR_COMMRELATION_GROUP, IDC_VAR_COMMRELATIONS};
    if (tab == 0) {
        m_swVariables.ShowWindow(SW_HIDE);
        for (int id : firstTab)
            if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_SHOW);
        // The focus moves to the grid of the tab just shown, so it does not stay on a hidden
        // control.
        m_commRelations.SetFocus();
    } else if (tab == 1) {
        for (int id : firstTab)
            if (CWnd* w = GetDlgItem(id)) {
                w->ShowWindow(SW_HIDE);
                w->UpdateWindow();
            }
        m_swVariables.ShowWindow(SW_SHOW);
        m_swVariables.SetFocus();
    }
}

// Software variables are appended without further conditions; a relation has to pass the test
// below first.
void CDiagVariableDialog::newInList(CEditListControl& list) {
    OmxDiagVariable* v = variable();
    if (!v) return;
    if (&list == &m_swVariables) {
        v->appendSwVariables();
        return;
    }
    // Relations or a table row, not both: refused while a table field shows a reference.
    CString table, row;
    // The test reads what the fields display, not the model. Text in either one is enough: a table
    // name with an empty row field still refuses the relation.
    m_tableRef.GetWindowText(table);
    m_tableRowRef.GetWindowText(row);
    if (!table.IsEmpty() || !row.IsEmpty()) {
        AfxMessageBox(u"Only ComRelation or Snref to TableRow is allowed. Please remove the SnRef before.", MB_OK);
        return;
    }
    v->appendCommRelations();
}

// The grid alone decides between the two collections: whatever is not the software-variable grid
// is treated as the relations grid, so a third grid on this page would need its own branch.
void CDiagVariableDialog::removeRowObject(CEditListControl& list, ODBObject* object) {
    OmxDiagVariable* v = variable();
    if (!v || !object) return;
    if (&list == &m_swVariables) v->removeSwVariables(object);
    else v->removeCommRelations(object);
}
