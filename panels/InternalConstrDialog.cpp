/*
 * Edits the limits of a data object's internal and physical constraints on two tabs and lists the
 * scale constraints of the internal one. OnInitDialog builds the list and four limit panels, which
 * come back to getOrCreateObject when input needs a limit that does not exist yet. Until then
 * m_internal and m_physical may be null, so the fill, New and Delete test m_internal first. Model
 * changes reach the dialog through onObjectChanged, which re-evaluates the fill button.
 */
#include "panels/InternalConstrDialog.h"

#include "appconfig/settings.h"
#include "hub/ModelOperation.h"
#include "hub/SuspendedNotifications.h"
#include "platform/orvadb/odb.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/text/NameFamilies.h"
#include "panels/LimitDialog.h"
#include "panels/PanelListColumns.h"
#include "panels/ScaleConstraintFill.h"
#include "panels/resources/element_panel_resource.h"

namespace {
// One key serves both the constructor's read and the destructor's write, so the next dialog opens
// on the tab last shown.
constexpr const char16_t* kTabKey = u"Constrain";
constexpr const char16_t* kHelpTopic = u"Kelmot.chm::/Html/E545D195D5A87F45A15FDDD1AD199AD9.html";

void showItem(CWnd* panel, unsigned id, bool show) {
    if (CWnd* w = panel->GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
}  // namespace

// Maps a column to the element whose value its cell edits; the numbers must follow the order in
// which setupScaleConstraintList adds the columns. Column 5, the first Interval, belongs to the
// lower limit, column 7 to the upper one, and column 3, Validity, to the scale constraint itself.
// The result is empty when the constraint lacks that element.
ODBObjectPtr CScaleConstraintList::getCellObject(ODBObject* rowObject, int column) {
    auto* c = omxCast<OmxScaleConstr>(rowObject);
    if (!c) return ODBObjectPtr(rowObject);
    switch (column) {
        case 0:
        case 1: return c->getShortLabel();
        case 2: return c->getDescription();
        case 4:
        case 5: return c->getLowerLimit();
        case 6:
        case 7: return c->getUpperLimit();
        default: return ODBObjectPtr(rowObject);
    }
}

// Climbs from the constraint to its parent and reads the coded type there. A null constraint, a
// parent of another class and a missing coded type all end in 0.
int codedBaseDataTypeOf(OmxInternalConstr* constraint) {
    ODBObject* owner = constraint ? reinterpret_cast<ODBObject*>(constraint)->getParent() : nullptr;
    auto* dop = owner ? omxCast<OmxDataObjectProp>(owner) : nullptr;
    OmxDiagCodedTypePtr coded = dop ? dop->getDiagCodedType() : OmxDiagCodedTypePtr();
    return coded ? static_cast<int>(coded->getBaseDataType()) : 0;
}

BEGIN_MESSAGE_MAP(CInternalConstrDialog, CSubDialog)
    ON_BN_CLICKED(IDC_FILL_SCALECONSTR, OnFillScaleConstraints)
    ON_NOTIFY(TCN_SELCHANGE, IDC_CONSTR_TABS, OnTabChanged)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CInternalConstrDialog::CInternalConstrDialog(ODBObject* object, DbManager* manager, CVDlgCtrlParent*, bool readOnly)
    : m_dop(object), m_dbManager(manager) {
    linkElementPanelResources();
    this->readOnly = readOnly;
    if (m_dop) {
        // The constraints are only read here, not created, so opening the dialog leaves the model
        // unchanged.
        m_internal = m_dop->getInternalConstr();
        m_physical = m_dop->getPhysConstr();
    }
    m_tab = getTabPage(kTabKey);
}

// Saves the member instead of asking the tab control, whose window may already be gone at
// destruction.
CInternalConstrDialog::~CInternalConstrDialog() { setTabPage(kTabKey, m_tab); }

BOOL CInternalConstrDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // the tabs over the top, the fill button at the right edge, the scale constraints below
    layout.AddItem(IDC_CONSTR_TABS, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_FILL_SCALECONSTR, 0, AlignKind::MoveKeepRight, 0);
    layout.AddItem(IDC_SCALECONSTR_GROUP, 0, AlignKind::StretchKeepRight, 0);
    // The group takes one rule for its width and one for its height; the list below has the same
    // pair, tied to the group.
    layout.AddItem(IDC_SCALECONSTR_GROUP, 0, AlignKind::StretchKeepBottom, 0);
    layout.AddItem(IDC_SCALECONSTR_LIST, IDC_SCALECONSTR_GROUP, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_SCALECONSTR_LIST, IDC_SCALECONSTR_GROUP, AlignKind::StretchKeepBottom, 0);
    for (UINT id : {IDC_INTERNAL_LOWER_FRAME, IDC_INTERNAL_UPPER_FRAME, IDC_PHYSICAL_LOWER_FRAME, IDC_PHYSICAL_UPPER_FRAME})
        layout.AddItem(id, id, AlignKind::HeightFixed, 0, limitFrameHeight(this, id));
    m_fillButton.SubclassDlgItem(IDC_FILL_SCALECONSTR, this);
    m_tabs.SubclassDlgItem(IDC_CONSTR_TABS, this);
    m_fillButton.SetTooltipText(u"Fills all gaps with \"NotDefined\" in ScaleConstraint list");
    m_fillButton.SetFlat(false);
    // m_fillEnabled mirrors the button's state from here on, so updateFillButton touches the
    // window only when the state changes.
    m_fillEnabled = !readOnly && canFill();
    m_fillButton.EnableWindow(m_fillEnabled);
    m_tabs.InsertItem(0, u"InternalConstraint");
    m_tabs.InsertItem(1, u"PhysicalConstraint");
    m_internalUpperFrame.SubclassDlgItem(IDC_INTERNAL_UPPER_FRAME, this);
    m_internalLowerFrame.SubclassDlgItem(IDC_INTERNAL_LOWER_FRAME, this);
    m_physicalUpperFrame.SubclassDlgItem(IDC_PHYSICAL_UPPER_FRAME, this);
    m_physicalLowerFrame.SubclassDlgItem(IDC_PHYSICAL_LOWER_FRAME, this);
    setupScaleConstraintList();
    // A missing constraint gives an empty limit pointer; the panel is still created and asks
    // getOrCreateObject for the limit later.
    auto limitOf = [](const OmxInternalConstrPtr& c, bool upper) {
        if (!c) return OmxLimitPtr();
        return upper ? OmxLimitPtr(c->getUpperLimit()) : OmxLimitPtr(c->getLowerLimit());
    };
    m_internalUpper = new CLimitDialog(limitOf(m_internal, true), this, readOnly, CLimitDialog::kTypedValue);
    m_internalLower = new CLimitDialog(limitOf(m_internal, false), this, readOnly, CLimitDialog::kTypedValue);
    m_physicalUpper = new CLimitDialog(limitOf(m_physical, true), this, readOnly, CLimitDialog::kValueText);
    m_physicalLower = new CLimitDialog(limitOf(m_physical, false), this, readOnly, CLimitDialog::kValueText);
    m_internalUpperFrame.createSubDialog(m_internalUpper, IDD_LIMIT, readOnly);
    m_internalLowerFrame.createSubDialog(m_internalLower, IDD_LIMIT, readOnly);
    m_physicalUpperFrame.createSubDialog(m_physicalUpper, IDD_LIMIT, readOnly);
    m_physicalLowerFrame.createSubDialog(m_physicalLower, IDD_LIMIT, readOnly);
    layout.AlignItems(this);
    // SetCurSel sends no TCN_SELCHANGE, so the frames of the restored tab have to be shown by the
    // explicit call that follows.
    m_tabs.SetCurSel(m_tab);
    showCurrentTab();
    return TRUE;
}

void CInternalConstrDialog::setupScaleConstraintList() {
    m_list.SubclassDlgItem(IDC_SCALECONSTR_LIST, this);
    m_list.init(m_dbManager, u"IDX_SCALECONSTRAINT_CTRL", eOmxClass_ScaleConstr);
    const bool ravelle = isRavelleRuleSet();
    // Base data type 2 gives both limit columns the unsigned editor, any other value the text
    // editor. The choice is made once, at set-up, so a changed base type needs the panel to be
    // built again.
    const bool unsignedLimits = codedBaseDataTypeOf(m_internal.get()) == 2;
    // Called once for each limit column, so that each gets an editor window of its own.
    auto limitEditor = [&]() -> std::pair<CWnd*, int> {
        if (unsignedLimits) return {new CContentStringToUnsignedEdit<OmxLimit>, kColUNum};
        return {new CContentStringEdit<OmxLimit>, kColSupplied};
    };
    addEditorColumn(m_list, u"ShortLabel", new CContentStringEdit<OmxText>);
    addEditorColumn(m_list, u"TI (ShortLabel)", new CTiStringEdit<OmxText>, kColSupplied, false, ravelle);
    // The 2 equals this column's position, after ShortLabel 0 and TI 1; adding a column before it
    // means changing this number and the cases in getCellObject.
    addEditorColumn(m_list, u"Description", new CDescriptionEditDlg(&m_list, 2, readOnly, m_dbManager));
    addEditorColumn(m_list, u"Validity", new COmxValidTypeValidityCombo<OmxScaleConstr, eOmxValidType, 0>);
    auto [lower, lowerKind] = limitEditor();
    addEditorColumn(m_list, u"LowerLimit", lower, lowerKind);
    addEditorColumn(m_list, u"Interval", new COmxIntervalTypeIntervalTypeCombo<OmxLimit>);
    auto [upper, upperKind] = limitEditor();
    addEditorColumn(m_list, u"UpperLimit", upper, upperKind);
    addEditorColumn(m_list, u"Interval", new COmxIntervalTypeIntervalTypeCombo<OmxLimit>);
    m_list.finishColumnSetup();
    m_list.fillFromParent(m_internal);
    m_list.setReadOnly(readOnly);
}

void CInternalConstrDialog::showCurrentTab() {
    if (!m_tabs.GetSafeHwnd()) return;
    int tab = m_tabs.GetCurSel();
    // GetCurSel returns -1 when no tab is selected; the first one is then selected, so m_tab is
    // never stored as negative here.
    if (tab < 0) {
        m_tabs.SetCurSel(0);
        tab = 0;
    }
    m_tab = tab;
    const bool internal = tab == 0;
    showItem(this, IDC_INTERNAL_UPPER_FRAME, internal);
    showItem(this, IDC_INTERNAL_LOWER_FRAME, internal);
    // The fill works on the internal constraint, so its button goes away with that tab.
    showItem(this, IDC_FILL_SCALECONSTR, internal);
    showItem(this, IDC_PHYSICAL_UPPER_FRAME, !internal);
    showItem(this, IDC_PHYSICAL_LOWER_FRAME, !internal);
    showItem(this, IDC_INTERNAL_GROUP, false);
    showItem(this, IDC_PHYSICAL_GROUP, false);
}

bool CInternalConstrDialog::canFill() const { return constraintfill::canFillScaleConstraints(m_internal.get()); }

void CInternalConstrDialog::fillScaleConstraints() {
    // The conditions are tested again because this method is public and can be called without the
    // button.
    if (readOnly || !m_internal || !canFill()) return;
    if (m_dbManager && (m_dbManager->isReadOnly() || m_dbManager->isEditBlocked())) return;
    // One step, all or nothing: a refused constraint takes back the ones added before it, and
    // the reason is shown. One bulk change: the views hear of it once, when the list is filled again.
    int added = 0;
    const bool done = runModelOperation(m_dbManager, [&] {
        SuspendedNotifications quiet(m_dbManager);
        added = constraintfill::fillScaleConstraints(m_internal.get());
    });
    // With notifications suspended the list has not followed the additions, so it is rebuilt from
    // the constraint. A failed operation rebuilds it too; only a successful run that added nothing
    // leaves the rows alone.
    if (added || !done) {
        grid::removeAllRows(m_list);
        m_list.fillFromParent(m_internal);
        updateFillButton();
    }
}

void CInternalConstrDialog::OnFillScaleConstraints() { fillScaleConstraints(); }

void CInternalConstrDialog::OnTabChanged(NMHDR*, LRESULT* result) {
    showCurrentTab();
    if (result) *result = 0;
}

BOOL CInternalConstrDialog::OnHelpInfo(HELPINFO*) {
    if (dbHubServices().showHelpTopic) dbHubServices().showHelpTopic(CString(kHelpTopic));
    return TRUE;
}

// Finds the panel that owns the control, then creates what is missing from the outside in: first
// the constraint, then its limit. Input in the physical upper panel without a PHYS-CONSTR creates
// that constraint, keeps it in m_physical and returns its upper limit. Every refusal leaves out
// empty, since it is cleared at the start.
ODBObjectPtr& CInternalConstrDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    out = ODBObjectPtr();
    CLimitDialog* panel = limitPanelOf(control);
    if (readOnly || !m_dop || !panel) return out;
    if (m_dbManager && (m_dbManager->isReadOnly() || m_dbManager->isEditBlocked())) return out;
    const bool internal = panel == m_internalUpper || panel == m_internalLower;
    const bool physical = panel == m_physicalUpper || panel == m_physicalLower;
    if (!internal && !physical) return out;
    // A reference to the member, so a constraint created below is kept for the next call and for
    // the other panel of the same tab.
    OmxInternalConstrPtr& constraint = internal ? m_internal : m_physical;
    if (!constraint) {
        constraint = internal ? OmxInternalConstrPtr(m_dop->getOrCreateInternalConstr())
                              : OmxInternalConstrPtr(m_dop->getOrCreatePhysConstr());
        // The list was filled while there was no internal constraint; it has to be attached to the
        // new one. The physical constraint has no list here.
        if (internal && constraint) m_list.fillFromParent(m_internal);
    }
    if (!constraint) return out;
    const bool upper = panel == m_internalUpper || panel == m_physicalUpper;
    out = upper ? ODBObjectPtr(constraint->getOrCreateUpperLimit()) : ODBObjectPtr(constraint->getOrCreateLowerLimit());
    return out;
}

void CInternalConstrDialog::updateFillButton() {
    if (!m_fillButton.GetSafeHwnd()) return;
    // In read-only mode the button can only go from enabled to disabled, whatever canFill would
    // say.
    if (readOnly) {
        if (m_fillEnabled) m_fillButton.EnableWindow(FALSE);
        m_fillEnabled = false;
        return;
    }
    const bool can = canFill();
    if (can != m_fillEnabled) m_fillButton.EnableWindow(can);
    m_fillEnabled = can;
}

// The changed object is ignored: canFill looks at the whole constraint, so any change may alter
// its answer.
void CInternalConstrDialog::onObjectChanged(ODBObject*) { updateFillButton(); }

void CInternalConstrDialog::onNewCommand() {
    if (readOnly) return;
    // Read before endEdit, because closing the cell editor can move the focus. An edit in progress
    // is ended even when the list lacks the focus and no row is added.
    const bool focused = listHasFocus(m_list);
    m_list.endEdit(true);
    if (!focused || !m_internal) return;
    m_internal->appendScaleConstrs();
    m_list.SetFocus();
}

void CInternalConstrDialog::onDeleteCommand() {
    if (readOnly) return;
    const bool focused = listHasFocus(m_list);
    m_list.endEdit(true);
    if (!focused || !m_internal) return;
    // Going from last to first keeps the remaining row numbers valid: with rows 2 and 5 selected,
    // removing 5 first leaves row 2 in place. The local pointer holds the object during its
    // removal.
    for (int row : rowsFromLastToFirst(m_list))
        if (ODBObjectPtr object = m_list.getRowObject(row); omxCast<OmxScaleConstr>(object.get()))
            m_internal->removeScaleConstrs(object.get());
    m_list.SetFocus();
}
