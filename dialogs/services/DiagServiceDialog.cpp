/*
 * Builds the page of one diagnostic service and edits its references to communication parameters.
 * initPage binds the fields and fills two grids from the same service, one for simple and one for
 * complex parameters; the two cell functions decide which object a grid column reads, the
 * reference itself or something reached through it. Selecting a complex reference opens a value
 * panel, which makeRowPanel builds from the values held at that moment. That panel belongs to its
 * reference: it is dropped on reload and goes when the reference is deleted.
 */
#include "dialogs/services/DiagServiceDialog.h"

#include "appconfig/settings.h"
#include "dialogs/services/BaseValueDialog.h"
#include "dialogs/services/DiagCommPropsDialog.h"
#include "dialogs/services/resources/page_resource.h"
#include "document/KelEdiXDoc.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/special/SpecialTexts.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "editors/typed/TypedValue.h"
#include "hub/DbManager.h"
#include "panels/CommunicationServiceDialog.h"
#include "panels/PanelListColumns.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/comparam_values.h"

IMPLEMENT_DYNAMIC(CDiagServiceDialog, CElementPage)

BEGIN_MESSAGE_MAP(CDiagServiceDialog, CElementPage)
    ON_NOTIFY(TCN_SELCHANGE, IDC_SRV_TABS, OnSelchangeTab)
END_MESSAGE_MAP()

namespace {
constexpr DbObjectClass kComparamRef = eOmxClass_ComparamRef, kComparam = eOmxClass_Comparam, kComplexComparam = eOmxClass_ComplexComparam;

// Follows a reference row to the parameter it points at; a row that is no reference gives an empty
// pointer, which the helpers and callers below pass on or test.
ODBObjectPtr targetOf(ODBObject* row) {
    OmxComparamRefPtr ref(row);
    return ref ? ref->getTargetTarget() : ODBObjectPtr();
}
// With create set, a missing description is added to the reference so that an edit has somewhere
// to go. Without it the result may be empty, and merely showing a cell adds nothing to the data.
ODBObjectPtr descriptionOf(ODBObject* row, bool create) {
    OmxComparamRefPtr ref(row);
    if (!ref) return {};
    return create ? ODBObjectPtr(ref->getOrCreateDescription()) : ODBObjectPtr(ref->getDescription());
}
ODBObjectPtr longNameOf(const ODBObjectPtr& named) {
    OmxNamedObjectPtr n(named.get());
    return n ? ODBObjectPtr(n->getLongName()) : ODBObjectPtr();
}
ODBObjectPtr descOf(const ODBObjectPtr& named) {
    OmxNamedObjectPtr n(named.get());
    return n ? ODBObjectPtr(n->getDescription()) : ODBObjectPtr();
}
}  // namespace

// Case numbers are the positions in which initPage adds the columns of m_simpleList, so inserting
// a column there shifts them. Column 6, for example, goes from the row to its target and on to the
// target's long name, while column 2, the current value, falls to the default and uses the
// reference itself. Only column 1 honours create, because the other redirected columns show data
// of the target.
ODBObjectPtr comparamRefCell(ODBObject* row, int column, bool create) {
    switch (column) {
    case 0: case 5: case 8: case 9: return targetOf(row);
    case 1: return descriptionOf(row, create);
    case 6: return longNameOf(targetOf(row));
    case 7: return descOf(targetOf(row));
    default: return ODBObjectPtr(row);
    }
}

// The complex grid has no current-value or default-value column, so its numbers differ from
// comparamRefCell: the target's long name is column 4 here and 6 there. Keep them in step with the
// columns added to m_complexList.
ODBObjectPtr complexComparamRefCell(ODBObject* row, int column, bool create) {
    switch (column) {
    case 0: case 6: case 7: return targetOf(row);
    case 1: return descriptionOf(row, create);
    case 4: return longNameOf(targetOf(row));
    case 5: return descOf(targetOf(row));
    default: return ODBObjectPtr(row);
    }
}

// The read-only flag has to be final here, since initPage hands it to the fields and sub-panels as
// it binds them.
CDiagServiceDialog::CDiagServiceDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_DiagService, args.manager, args.readOnly, args.doc, u"DiagService",
                   u"Kelmot.chm::/Html/C918BA179404A54CA7DCDE62F2EC88D1.html") {
    linkServicePageResources();
    // A service the current layer only refers to is edited where it stands.
    if (m_doc && m_layer && CKelEdiXDoc::isDiagCommReferenced(m_layer, OmxDiagCommPtr(m_element.get()))) m_readOnly = true;
}

CDiagServiceDialog::~CDiagServiceDialog() = default;

UINT CDiagServiceDialog::tabId() const { return IDC_SRV_TABS; }
UINT CDiagServiceDialog::rowPanelTemplate() const { return IDD_BASE_VALUE; }

// Null when the frame holds no panel or one of another class, so callers must test the result. The
// cast needs the full class, which the header only declares.
CDiagCommPropsDialog* CDiagServiceDialog::diagCommPanel() const {
    return dynamic_cast<CDiagCommPropsDialog*>(m_diagCommFrame.getSubDialog());
}
CBaseValuePanel* CDiagServiceDialog::valuePanel() const { return dynamic_cast<CBaseValuePanel*>(m_valueFrame.getSubDialog()); }

// Layout rules come first, then the fields and hosted panels, then the grids, and the tabs last,
// so that the windows a tab switches are already attached when the tabs are inserted.
void CDiagServiceDialog::initPage() {
    OmxDiagService* s = service();
    // The lists, the frames below the tabs and the tab control follow the page's size.
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    // The naming frame stretches in width only; its height is pinned to the value
    // namingFrameHeight returns for this page.
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
    layout.AddItem(IDC_SRV_DIAGCOMM_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_SRV_DIAGCOMM_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_SRV_TABS, 0, AlignKind::StretchKeepRight, 0);
    for (int id : {IDC_SRV_MESSAGES_FRAME, IDC_SRV_COMPARAMS, IDC_SRV_VALUE_FRAME}) {
        layout.AddItem(id, 0, AlignKind::StretchKeepRight, 0);
        layout.AddItem(id, 0, AlignKind::StretchKeepBottom, 0);
    }
    // This grid gets no bottom rule, unlike the value frame that shares its tab: when the page
    // grows taller, the frame takes the extra height and the grid keeps its own.
    layout.AddItem(IDC_SRV_COMPLEX_COMPARAMS, 0, AlignKind::StretchKeepRight, 0);
    // The suppression group closes the top row: it and its reference field end at the page's edge.
    layout.AddItem(IDC_SRV_SUPPRESS_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_SRV_PARAMREF, 0, AlignKind::StretchKeepRight, 0);

    // The DIAG-COMM properties; the frame ends 8 pixels below the panel's tree.
    hostDiagCommPanel(*this, m_diagCommFrame, IDC_SRV_DIAGCOMM_FRAME, m_element.get(), m_readOnly);

    // The suppression fields, bound without a creator: a service without one shows nothing.
    m_bitMask.SubclassDlgItem(IDC_SRV_BITMASK, this);
    // Hexadecimal digits, as the field's label says; chosen before the field shows the mask.
    m_bitMask.SetPresentationHandling(true, 0);
    m_bitMask.bindTyped(s ? s->getPosResponseSuppressable().get() : nullptr, nullptr, m_readOnly);
    m_paramRef.SubclassDlgItem(IDC_SRV_PARAMREF, this);
    m_paramRef.bindTyped(s ? s->getPosResponseSuppressable().get() : nullptr, nullptr, m_readOnly);

    hostPanel(m_nameFrame, IDC_NAME_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    hostPanel(m_messagesFrame, IDC_SRV_MESSAGES_FRAME,
              new CCommunicationServiceDialog(m_element.get(), getDbManager(), m_readOnly), IDD_COMM_SERVICE);

    m_addressing.SubclassDlgItem(IDC_SRV_ADDRESSING, this);
    m_addressing.bindTyped(s, nullptr, m_readOnly);
    m_transmissionMode.SubclassDlgItem(IDC_SRV_TRANSMODE, this);
    m_transmissionMode.bindTyped(s, nullptr, m_readOnly);
    m_cyclic.SubclassDlgItem(IDC_SRV_CYCLIC, this);
    m_cyclic.bindTyped(s, nullptr, m_readOnly);
    m_multiple.SubclassDlgItem(IDC_SRV_MULTIPLE, this);
    m_multiple.bindTyped(s, nullptr, m_readOnly);

    // Only attached here; it stays empty until a complex reference is shown through
    // showValuePanel.
    m_valueFrame.SubclassDlgItem(IDC_SRV_VALUE_FRAME, this);

    DbManager* manager = getDbManager();
    const COLORREF grey = kReferenceListBack;
    m_simpleList.SubclassDlgItem(IDC_SRV_COMPARAMS, this);
    // Rows are references, so both grids are initialised with the reference class and not with the
    // class of the parameter pointed at.
    m_simpleList.init(manager, u"IDC_DIAGCOMM_COMPARAMREFS_LIST_NEW", kComparamRef);
    addEditorColumn(m_simpleList, u"ShortName", new CShortNameStringEdit<OmxComparam>, kColSupplied, true, false, grey);
    // The 1 passed to the editor is this column's own index, the one for which comparamRefCell
    // returns the reference's description.
    addEditorColumn(m_simpleList, u"Description", new CDescriptionEditDlg(&m_simpleList, 1, m_readOnly, manager));
    addEditorColumn(m_simpleList, u"CurrentValue", new CValueAnyValueEdit<OmxComparamRef>);
    addEditorColumn(m_simpleList, u"ProtocolSNRef", new CProtocolRefRefCtrl<OmxComparamRef>, kColSupplied, false, false, grey);
    addEditorColumn(m_simpleList, u"ProtStackSNRef", new CProtStackRefRefCtrl<OmxComparamRef>, kColSupplied, false, false, grey);
    addEditorColumn(m_simpleList, u"DefaultValue", new CPhysicalDefaultValueStringEdit<OmxComparam>, kColSupplied, true, false, grey);
    addEditorColumn(m_simpleList, u"Comparam LongName", new CContentStringEdit<OmxText>, kColSupplied, true, false, grey);
    addEditorColumn(m_simpleList, u"Comparam Description", new CContentStringEdit<OmxDescription>, kColSupplied, true, false, grey);
    addEditorColumn(m_simpleList, u"ParamClass", new CParamClassStringEdit<OmxComparam>, kColSupplied, true, false, grey);
    addEditorColumn(m_simpleList, u"StandardisationLevel", new COmxStandardisationLevelCptypeCombo<OmxComparam>, kColDropDown,
                    true, false, grey);
    // Rows in the service's order of references.
    m_simpleList.setSortDisabled(true);
    m_simpleList.finishColumnSetup();

    m_complexList.SubclassDlgItem(IDC_SRV_COMPLEX_COMPARAMS, this);
    m_complexList.init(manager, u"IDC_DIAGCOMM_COMPLEXCOMPARAMREFS_LIST_NEW", kComparamRef);
    addEditorColumn(m_complexList, u"ShortName", new CShortNameStringEdit<OmxComplexComparam>, kColSupplied, true, false, grey);
    addEditorColumn(m_complexList, u"Description", new CDescriptionEditDlg(&m_complexList, 1, m_readOnly, manager));
    addEditorColumn(m_complexList, u"ProtocolSNRef", new CProtocolRefRefCtrl<OmxComparamRef>, kColSupplied, false, false, grey);
    addEditorColumn(m_complexList, u"ProtStackSNRef", new CProtStackRefRefCtrl<OmxComparamRef>, kColSupplied, false, false, grey);
    addEditorColumn(m_complexList, u"Comparam LongName", new CContentStringEdit<OmxText>, kColSupplied, true, false, grey);
    addEditorColumn(m_complexList, u"Comparam Description", new CContentStringEdit<OmxDescription>, kColSupplied, true, false, grey);
    addEditorColumn(m_complexList, u"ParamClass", new CParamClassStringEdit<OmxComplexComparam>, kColSupplied, true, false, grey);
    addEditorColumn(m_complexList, u"StandardisationLevel", new COmxStandardisationLevelCptypeCombo<OmxComplexComparam>,
                    kColDropDown, true, false, grey);
    m_complexList.setSortDisabled(true);
    m_complexList.finishColumnSetup();
    // Filling waits until both grids have finished their column setup. Both take the same service
    // as parent, since simple and complex references are children of one element.
    m_simpleList.fillFromParent(OmxDiagServicePtr(m_element.get()));
    m_simpleList.setReadOnly(!isWritable());
    m_complexList.fillFromParent(OmxDiagServicePtr(m_element.get()));
    m_complexList.setReadOnly(!isWritable());

    m_tabs.SubclassDlgItem(IDC_SRV_TABS, this);
    // The order of the captions gives the indices that showTabControls tests.
    insertTabs({u"Communication messages", u"Communication parameters", u"Complex Communication parameters"});
}

// Maps a tab index to its windows: 0 shows the messages, 1 the simple grid, 2 the complex grid
// together with the value frame. A higher index changes nothing.
void CDiagServiceDialog::showTabControls(int index) {
    if (index > 2) return;
    auto show = [](CWnd& w, bool on) {
        // ShowWindow may only be called on a window that exists, so controls not yet attached are
        // passed over.
        if (w.GetSafeHwnd()) w.ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show(m_messagesFrame, index == 0);
    show(m_simpleList, index == 1);
    show(m_complexList, index == 2);
    show(m_valueFrame, index == 2);
}

// The result tells only that the panel was there to take the path, not whether it found an element
// for it.
bool CDiagServiceDialog::selectSubElementByPath(LPCTSTR path) {
    CDiagCommPropsDialog* panel = diagCommPanel();
    if (!panel) return false;
    panel->selectSubElementByPath(path);
    return true;
}

// ---------------------------------------------------------------- comparam references

bool CDiagServiceDialog::isPanelRow(ODBObject* object) {
    ODBObjectPtr target = targetOf(object);
    return target && target->isA(kComplexComparam) && object->getParent() == m_element.get();
}

// The values are gathered once, while the panel is being built. Whatever fills a reference's value
// must therefore run before its panel is created, as newInList does. A reference that cannot be
// resolved gives the value collector a null object.
CSubDialog* CDiagServiceDialog::makeRowPanel(ODBObject* reference) {
    OmxComparamRefPtr ref(reference);
    BaseValueArray values;
    for (const OmxBaseValuePtr& v : orvadb::collectBaseValues(ref ? ref->getValue().object() : nullptr)) values.Add(v);
    ODBObjectPtr owner(reference);
    return createBaseValueDialog(&values, &owner, getDbManager(), m_readOnly);
}

void CDiagServiceDialog::showValuePanel(ODBObject* reference) { showRowPanel(reference); }

// Objects that are not references of this service are ignored, so a selection elsewhere leaves the
// value panel alone.
void CDiagServiceDialog::onListSelection(ODBObject* object) {
    if (!object || !object->isA(kComparamRef) || object->getParent() != m_element.get()) return;
    if (isPanelRow(object)) {
        showValuePanel(object);
        return;
    }
    // Another reference: the first complex one shows its value.
    if (m_complexList.GetSafeHwnd() && m_complexList.GetItemCount() > 0) {
        // Moves the current row as well, so that the marked row and the panel's content agree.
        // With no complex rows this block is passed over and the panel is left as it is.
        m_complexList.setCurrentRow(0);
        ODBObjectPtr first = m_complexList.getRowObject(0);
        if (isPanelRow(first.get())) showValuePanel(first.get());
    }
}

// The user chooses a parameter before anything is appended, so cancelling the choice leaves the
// service unchanged. Both branches append to the same collection of references; the class of the
// chosen target makes the reference simple or complex.
void CDiagServiceDialog::newInList(CEditListControl& list) {
    OmxDiagService* s = service();
    if (!s) return;
    DbManager* manager = getDbManager();
    if (&list == &m_simpleList) {
        OmxComparamPtr chosen;
        if (!callSelectComparam(chosen, m_element.get(), manager) || !chosen) return;
        OmxComparamRefPtr ref = s->appendComparamRefs();
        if (!ref) return;
        ref->setTargetTarget(chosen.object());
        m_simpleList.setRowForObject(ref.object(), 1, nullptr, true);
        // Row indices start at 0, so with four rows the new reference is expected at index 3, the
        // last one.
        m_simpleList.setCurrentRow(m_simpleList.GetItemCount() - 1);
        onListSelection(m_simpleList.getRowObject(m_simpleList.GetItemCount() - 1).get());
        return;
    }
    OmxComplexComparamPtr chosen;
    if (!callSelectComplexComparam(chosen, m_element.get(), manager) || !chosen) return;
    OmxComparamRefPtr ref = s->appendComparamRefs();
    if (!ref) return;
    ref->setTargetTarget(chosen.object());
    m_complexList.setRowForObject(ref.object(), 1, nullptr, true);
    m_complexList.setCurrentRow(m_complexList.GetItemCount() - 1);
    // The panel of the previously selected reference is taken down before the new reference gets
    // its values and its own panel.
    dropRowPanel();
    // The new reference starts with the comparam's default values, all in one complex value.
    orvadb::flattenDefaultComplexValues(ref.object(), chosen.object());
    // Must follow the copying of the defaults: the panel collects its values on creation and would
    // otherwise open without them.
    showValuePanel(ref.object());
}

// The grid does not matter, because simple and complex references are removed from the same
// collection. The class test keeps other objects away from that call.
void CDiagServiceDialog::removeRowObject(CEditListControl&, ODBObject* object) {
    if (OmxDiagService* s = service(); s && object && object->isA(kComparamRef)) s->removeComparamRefs(object);
}

void CDiagServiceDialog::onObjectDeleted(ODBObject* object) {
    // The value panel goes with its reference whatever has the focus (undo, another page, the
    // document's Delete); the frame drops it also on a read-only page.
    const bool shown = rowPanelObject() != nullptr;
    // The state is read before this call and again after it; only a change from shown to gone
    // leads to the redraw below.
    CElementPage::onObjectDeleted(object);
    if (shown && !rowPanelObject()) {
        Invalidate();
        UpdateWindow();
        // Applies the current tab's visibility again now that the value frame has lost its panel.
        showCurrentTab();
    }
}

void CDiagServiceDialog::onReload() {
    // The panel was built from values collected earlier, so it is taken down rather than left
    // showing them after a reload.
    dropRowPanel();
    layout.AlignItems(this);
}
