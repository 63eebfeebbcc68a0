/*
 * Builds the page of one data object property, whose three tabs share a single dialog: switching a
 * tab shows one set of controls and hides the others. initPage hosts the panels, binds the fields
 * and restores the last tab; a click then goes through OnSelchangingTab to OnSelchangeDopTab,
 * which makes the compu-method panel if needed and calls showTabPage. showTabPage enforces the
 * main rule, that without a category the page falls back to the first tab. The last tab is a
 * static shared by all instances.
 */
#include "dialogs/dataobjects/DataObjectDialog.h"

#include "dialogs/dataobjects/LayoutRules.h"
#include "dialogs/dataobjects/resources/dop_resource.h"
#include "hub/DbManager.h"
#include "panels/CodedTypeDialog.h"
#include "panels/CompuMethodDialog.h"
#include "panels/InternalConstrDialog.h"
#include "panels/PhysicalTypeDialog.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "panels/resources/param_panel_resource.h"

IMPLEMENT_DYNAMIC(CDataObjectDialog, CCompuCategoryPage)

BEGIN_MESSAGE_MAP(CDataObjectDialog, CCompuCategoryPage)
    ON_NOTIFY(TCN_SELCHANGING, IDC_DOP_TABS, OnSelchangingTab)
    ON_NOTIFY(TCN_SELCHANGE, IDC_DOP_TABS, OnSelchangeDopTab)
END_MESSAGE_MAP()

namespace dop_page {

// In tab order, with the fourth entry as the fallback for any other index in OnHelpInfo.
constexpr const char16_t* kTopics[] = {
    u"Kelmot.chm::/Html/E28E91C292CEA14DBDE5EEB63BBA27E9.html",
    u"Kelmot.chm::/Html/1D0A144CD84A744E9E1FFC9E8EA19D23.html",
    u"Kelmot.chm::/Html/E545D195D5A87F45A15FDDD1AD199AD9.html",
    u"Kelmot.chm::/Html/40AF9BECD06FA84D8E56B2E11DBE2E31.html",
};

// The controls of "Common", "Compu-Method" and "Constraints"; the naming frame is on all three.
const std::vector<std::vector<int>>& tabSets() {
    // The position of a set is its tab index. IDC_DOP_TYPING_NOTE is left out because
    // showTypingNote decides its visibility from the faults as well as the tab.
    static const std::vector<std::vector<int>> sets = {
        {IDC_DOP_NAME_FRAME, IDC_DOP_PHYS_FRAME, IDC_DOP_CODED_FRAME, IDC_DOP_UNIT_GROUP, IDC_DOP_UNIT,
         IDC_DOP_CATEGORY, IDC_DOP_CATEGORY_GROUP},
        {IDC_DOP_NAME_FRAME, IDC_DOP_COMPU_FRAME},
        {IDC_DOP_NAME_FRAME, IDC_DOP_CONSTR_FRAME},
    };
    return sets;
}

// Below the naming frame and the tabs: the category and unit groups side by side, the physical
// and coded type under them; the compu-method and constraint frames fill the tab's area.
constexpr LayoutRule kRules[] = {
    {IDC_DOP_TABS, IDC_DOP_NAME_FRAME, AlignKind::TopAtBottom, 8}, {IDC_DOP_TABS, 0, AlignKind::LeftAtLeft, 8}, {IDC_DOP_TABS, 0, AlignKind::RightAtRight, -8},
    {IDC_DOP_CATEGORY_GROUP, IDC_DOP_TABS, AlignKind::TopAtBottom, 8}, {IDC_DOP_CATEGORY_GROUP, IDC_DOP_TABS, AlignKind::LeftAtLeft, 0},
    {IDC_DOP_CATEGORY_GROUP, 0, AlignKind::WidthPercent, 35, -16}, {IDC_DOP_CATEGORY_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_DOP_CATEGORY, IDC_DOP_CATEGORY_GROUP, AlignKind::LeftAtLeft, 8}, {IDC_DOP_CATEGORY, IDC_DOP_CATEGORY_GROUP, AlignKind::RightAtRight, -8},
    {IDC_DOP_CATEGORY, IDC_DOP_CATEGORY_GROUP, AlignKind::TopAtTop, 20},
    {IDC_DOP_UNIT_GROUP, IDC_DOP_CATEGORY_GROUP, AlignKind::LeftAtRight, 8}, {IDC_DOP_UNIT_GROUP, IDC_DOP_CATEGORY_GROUP, AlignKind::TopAtTop, 0},
    {IDC_DOP_UNIT_GROUP, 0, AlignKind::RightAtRight, -8}, {IDC_DOP_UNIT_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_DOP_UNIT, IDC_DOP_UNIT_GROUP, AlignKind::LeftAtLeft, 8}, {IDC_DOP_UNIT, IDC_DOP_UNIT_GROUP, AlignKind::RightAtRight, -8},
    {IDC_DOP_UNIT, IDC_DOP_UNIT_GROUP, AlignKind::TopAtTop, 20}, {IDC_DOP_UNIT, IDC_DOP_UNIT_GROUP, AlignKind::BottomAtBottom, -10},
    {IDC_DOP_PHYS_FRAME, IDC_DOP_CATEGORY_GROUP, AlignKind::LeftAtLeft, 0}, {IDC_DOP_PHYS_FRAME, IDC_DOP_CATEGORY_GROUP, AlignKind::TopAtBottom, 8},
    {IDC_DOP_PHYS_FRAME, 0, AlignKind::WidthPercent, 35, -16}, {IDC_DOP_PHYS_FRAME, 0, AlignKind::BottomAtBottom, -38},
    {IDC_DOP_CODED_FRAME, IDC_DOP_PHYS_FRAME, AlignKind::LeftAtRight, 8}, {IDC_DOP_CODED_FRAME, IDC_DOP_PHYS_FRAME, AlignKind::TopAtTop, 0},
    {IDC_DOP_CODED_FRAME, 0, AlignKind::WidthPercent, 65, -8}, {IDC_DOP_CODED_FRAME, 0, AlignKind::BottomAtBottom, -38},
    {IDC_DOP_COMPU_FRAME, IDC_DOP_TABS, AlignKind::TopAtBottom, 8}, {IDC_DOP_COMPU_FRAME, IDC_DOP_TABS, AlignKind::LeftAtLeft, 0},
    {IDC_DOP_COMPU_FRAME, 0, AlignKind::RightAtRight, 0}, {IDC_DOP_COMPU_FRAME, 0, AlignKind::BottomAtBottom, -28},
    {IDC_DOP_CONSTR_FRAME, IDC_DOP_TABS, AlignKind::TopAtBottom, 8}, {IDC_DOP_CONSTR_FRAME, IDC_DOP_TABS, AlignKind::LeftAtLeft, 0},
    {IDC_DOP_CONSTR_FRAME, 0, AlignKind::RightAtRight, 0}, {IDC_DOP_CONSTR_FRAME, 0, AlignKind::BottomAtBottom, -28},
    {IDC_DOP_TYPING_NOTE, IDC_DOP_PHYS_FRAME, AlignKind::TopAtBottom, 4}, {IDC_DOP_TYPING_NOTE, IDC_DOP_PHYS_FRAME, AlignKind::LeftAtLeft, 0},
    {IDC_DOP_TYPING_NOTE, IDC_DOP_TABS, AlignKind::RightAtRight, 0}, {IDC_DOP_TYPING_NOTE, 0, AlignKind::HeightFixed, 0, 26},
};

}  // namespace dop_page

// A function static is ready by the time the constructor passes its reference to the base, which
// keeps that reference for the page's life.
int& CDataObjectDialog::lastTab() {
    static int tab = 0;
    return tab;
}

CDataObjectDialog::CDataObjectDialog(const PropertyPageArgs& args)
    : CCompuCategoryPage(args, eOmxClass_DataObjectProp, lastTab(), dop_page::kTopics) {}

CInternalConstrDialog* CDataObjectDialog::constraintPanel() const {
    return dynamic_cast<CInternalConstrDialog*>(m_constraintFrame.getSubDialog());
}

// Without a DOP this is null, which category() turns into 0, so the page then behaves as if no
// category were chosen.
OmxCompuMethodPtr CDataObjectDialog::compuMethod() const {
    OmxDataObjectProp* d = dop();
    return d ? d->getCompuMethod() : OmxCompuMethodPtr();
}

UINT CDataObjectDialog::tabId() const { return IDC_DOP_TABS; }

void CDataObjectDialog::initPage() {
    DbManager* manager = getDbManager();
    // Paired with the call at the end of initPage; an early return added between them would have
    // to make the second call too.
    if (manager) manager->suspendNotifications(false);
    OmxDataObjectProp* d = dop();

    m_tabs.SubclassDlgItem(IDC_DOP_TABS, this);
    m_tabs.InsertItem(0, u"Common");
    m_tabs.InsertItem(1, u"Compu-Method");
    m_tabs.InsertItem(2, u"Constraints");

    // The tabs are aligned to the bottom of the naming frame, so the height given here moves
    // everything below it.
    addNamingFrameRules(layout, IDC_DOP_NAME_FRAME, namingFrameHeight(*this));
    addLayoutRules(layout, dop_page::kRules);

    // The panels get the pane's flag; the ones made later the flag of bindFields.
    hostPanel(m_nameFrame, IDC_DOP_NAME_FRAME, new CSnLnDescSubDlg(d, m_readOnly, manager, true, false, false),
              IDD_SNLNDESC_SUBDLG);
    hostPanel(m_physFrame, IDC_DOP_PHYS_FRAME,
              new CPhysicalTypeDialog(d ? d->getPhysicalType().object() : nullptr, m_readOnly), IDD_PHYSICAL_TYPE);
    // The frame is attached here and not in makeConstraintPanel, because that method runs again
    // whenever the panel is rebuilt.
    m_constraintFrame.SubclassDlgItem(IDC_DOP_CONSTR_FRAME, this);
    makeConstraintPanel();
    hostPanel(m_codedFrame, IDC_DOP_CODED_FRAME,
              new CCodedTypeDialog(d ? d->getDiagCodedType().object() : nullptr, m_readOnly), IDD_CODED_TYPE);

    m_unitRef.SubclassDlgItem(IDC_DOP_UNIT, this);
    m_category.SubclassDlgItem(IDC_DOP_CATEGORY, this);
    // Disabled until showTabPage has looked at the category and the read-only flag.
    m_category.EnableWindow(FALSE);
    // Needs the category control attached, and comes before the unit is bound because it may
    // change the m_readOnly that the unit gets.
    bindFields();
    m_unitRef.bindTyped(d, nullptr, m_readOnly);

    m_tabs.SetCurSel(lastTab());
    // With tab 1 restored, the panel must exist before showTabPage reveals its frame; otherwise it
    // is left until the tab is opened.
    if (lastTab() == 1) ensureCompuMethodPanel();
    showTabPage();
    if (manager) manager->suspendNotifications(true);
}

// The base runs first, as its bindFields works out the m_readOnly that the unit is bound with.
void CDataObjectDialog::onReload() {
    CCompuCategoryPage::onReload();
    m_unitRef.bindTyped(dop(), nullptr, m_readOnly);
}

void CDataObjectDialog::makeConstraintPanel() {
    m_constraintFrame.createSubDialog(
        new CInternalConstrDialog(m_element.get(), getDbManager() ? getDbManager() : m_manager, this, m_readOnly),
        IDD_INTERNAL_CONSTR, m_readOnly);
    ++m_constraintPanelsBuilt;
}

// Brings tab control, visible controls and enabled state into line with the category. With a
// category set and tab 2 selected, set 2 is shown and 2 is remembered; with category 0, the
// selection is ignored, set 0 is shown and the remembered tab becomes 0.
void CDataObjectDialog::showTabPage() {
    if (!m_tabs.GetSafeHwnd()) return;
    const bool readOnly = effectivelyReadOnly();
    const int cat = category();
    int shown = 0;
    if (cat != 0) {
        const int tab = m_tabs.GetCurSel();
        lastTab() = tab;
        shown = tab;
    } else {
        lastTab() = 0;
    }
    if (shown >= 0 && shown <= 2) {
        showTabSet(shown, dop_page::tabSets());
        // Indexed by tab like tabSets, so a new tab needs an entry in both and a wider range check
        // above.
        const int focus[] = {IDC_DOP_NAME_FRAME, IDC_DOP_COMPU_FRAME, IDC_DOP_CONSTR_FRAME};
        if (CWnd* w = GetDlgItem(focus[shown])) w->SetFocus();
        m_currentTab = shown;
    }
    // Comes after m_currentTab is set, since the note appears on tab 0 only.
    showTypingNote();
    // This only disables; enabling the unit again is not done here.
    if (readOnly) m_unitRef.EnableWindow(FALSE);
    // A DOP without COMPU-METHOD has nothing to choose a category for.
    m_tabs.EnableWindow(compuMethod() ? TRUE : FALSE);
    // The category can be picked only while none is set, on an editable page with a COMPU-METHOD.
    // Once it is set, the choice is locked and the tabs open up.
    if (cat == 0) {
        if (m_category.GetSafeHwnd()) m_category.EnableWindow(!m_readOnly && compuMethod() ? TRUE : FALSE);
        // SetCurSel sends no TCN_SELCHANGE, so this does not call OnSelchangeDopTab again.
        m_tabs.SetCurSel(0);
    } else {
        m_tabs.SetCurSel(lastTab());
        if (m_category.GetSafeHwnd()) m_category.EnableWindow(FALSE);
    }
}

void CDataObjectDialog::OnSelchangingTab(NMHDR*, LRESULT* result) { selchangingTab(result); }

void CDataObjectDialog::OnSelchangeDopTab(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    // The tab control has already moved by now, because OnSelchangingTab lets the change pass, so
    // without a category the first tab is selected again.
    if (category() == 0) {
        m_tabs.SetCurSel(0);
        return;
    }
    lastTab() = m_tabs.GetCurSel();
    if (lastTab() == 1) ensureCompuMethodPanel();
    showTabPage();
}

// Replaces the constraint panel with a new one built from the element's present state, then lays
// the page out again because the new window has not been sized by the rules.
void CDataObjectDialog::recreateInternalConstraintPanel() {
    DbManager* manager = getDbManager();
    if (manager) manager->suspendNotifications(false);
    if (CInternalConstrDialog* old = constraintPanel()) {
        // The frame deletes the panel it hosts, so its pointer is cleared before the panel is
        // deleted here. The window is destroyed first, while the object is still whole.
        m_constraintFrame.subDialog = nullptr;
        if (old->GetSafeHwnd()) old->DestroyWindow();
        delete old;
    }
    makeConstraintPanel();
    if (manager) manager->suspendNotifications(true);
    layout.AlignItems(this);
    Invalidate(TRUE);
}

// Constraint tags are tested first, so a path holding both "<ScaleConstraint" and "<CompuScale"
// leads to tab 2. A path with none of the tags leads to the first tab, and true is returned for
// any non-null path. showTabPage may still fall back to the first tab when no category is set.
bool CDataObjectDialog::selectSubElementByPath(LPCTSTR path) {
    if (!path) return false;
    const CString text(path);
    int tab = 0;
    if (text.Find(u"<ScaleConstraint") >= 0 || text.Find(u"<InternalConstraint") >= 0) {
        tab = 2;
    } else if (text.Find(u"<ProgCode") >= 0 || text.Find(u"<CompuScale") >= 0) {
        tab = 1;
        ensureCompuMethodPanel();
    }
    m_tabs.SetCurSel(tab);
    showTabPage();
    return true;
}

// Only the constraint panel gets an object, the DOP's internal constraint as it stands, which may
// be null; nothing is created here. The cast to CWnd is needed to compare the control with the
// panel, and out is emptied first so that no earlier object is passed on.
ODBObjectPtr& CDataObjectDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    out = ODBObjectPtr();
    OmxDataObjectProp* d = dop();
    CInternalConstrDialog* panel = constraintPanel();
    if (d && panel && control && dynamic_cast<CWnd*>(control) == panel)
        out = ODBObjectPtr(d->getInternalConstr().object());
    return out;
}

void CDataObjectDialog::onObjectChanged(ODBObject* object) {
    CCompuCategoryPage::onObjectChanged(object);
    // The unit is refreshed only for a change of the DOP itself; changes of its parts are handled
    // by the base call above.
    if (m_readOnly || !object || object != m_element.get()) return;
    m_unitRef.refresh();
}
