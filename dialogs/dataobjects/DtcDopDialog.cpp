/*
 * Runs a three-tab page on one DTC-DOP. initPage builds the panels, then updateForCompuCategory
 * derives from the COMPU-METHOD and its category which tab is selected and what is enabled, and
 * hands over to showTabPage, which shows that tab's controls. A tab click and a reload go through
 * the same path again. The selected tab is kept in lastTab(), a static shared by the pages of this
 * class, so a click has to be stored there before updateForCompuCategory reads it back. The DTCS
 * is created only when a control asks getOrCreateObject for it.
 */
#include "dialogs/dataobjects/DtcDopDialog.h"

#include "dialogs/dataobjects/LayoutRules.h"
#include "dialogs/dataobjects/resources/dop_resource.h"
#include "hub/DbManager.h"
#include "panels/CodedTypeDialog.h"
#include "panels/DtcsDialog.h"
#include "panels/PhysicalTypeDialog.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/list_panel_resource.h"
#include "panels/resources/panel_resource.h"
#include "panels/resources/param_panel_resource.h"

IMPLEMENT_DYNAMIC(CDtcDopDialog, CCompuCategoryPage)

BEGIN_MESSAGE_MAP(CDtcDopDialog, CCompuCategoryPage)
    ON_NOTIFY(TCN_SELCHANGING, IDC_DTCDOP_TABS, OnSelchangingTab)
    ON_NOTIFY(TCN_SELCHANGE, IDC_DTCDOP_TABS, OnSelchangeDtcDopTab)
END_MESSAGE_MAP()

namespace dtcdop_page {

constexpr const char16_t* kTopics[] = {
    u"Kelmot.chm::/Html/40AF9BECD06FA84D8E56B2E11DBE2E31.html",
    u"Kelmot.chm::/Html/4B2BBC2DC0D97D40A4E82914F73768FC.html",
    u"Kelmot.chm::/Html/113A6BF955104A4E8DF7AB9B2CE70C33.html",
    u"Kelmot.chm::/Html/40AF9BECD06FA84D8E56B2E11DBE2E31.html",
};

// Each inner list belongs to the tab with the same index in initPage. The naming frame stands in
// all three lists, so it stays in view whatever the tab. A control that is to come and go with a
// tab needs an entry here, its group box included.
const std::vector<std::vector<int>>& tabSets() {
    static const std::vector<std::vector<int>> sets = {
        {IDC_DOP_NAME_FRAME, IDC_DOP_PHYS_FRAME, IDC_DOP_CODED_FRAME, IDC_DOP_CATEGORY, IDC_DOP_CATEGORY_GROUP,
         IDC_DTCDOP_VISIBILITY_GROUP, IDC_DTCDOP_VISIBLE},
        {IDC_DOP_NAME_FRAME, IDC_DOP_COMPU_FRAME},
        {IDC_DOP_NAME_FRAME, IDC_DTCDOP_DTCS_FRAME},
    };
    return sets;
}

// A second id of 0 refers to the page itself. The heights depend on each other: the visibility
// group is 52 high and its check box runs from 20 below the top to 10 above the bottom, which
// leaves it 22. The type frames end 38 above the page's bottom; the typing note starts 4 below
// them and is 26 high, so 8 remain under it.
constexpr LayoutRule kRules[] = {
    {IDC_DTCDOP_TABS, IDC_DOP_NAME_FRAME, AlignKind::TopAtBottom, 8}, {IDC_DTCDOP_TABS, 0, AlignKind::LeftAtLeft, 8}, {IDC_DTCDOP_TABS, 0, AlignKind::RightAtRight, -8},
    {IDC_DOP_CATEGORY_GROUP, IDC_DTCDOP_TABS, AlignKind::TopAtBottom, 8}, {IDC_DOP_CATEGORY_GROUP, IDC_DTCDOP_TABS, AlignKind::LeftAtLeft, 0},
    {IDC_DOP_CATEGORY_GROUP, 0, AlignKind::WidthPercent, 35, -16}, {IDC_DOP_CATEGORY_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_DOP_CATEGORY, IDC_DOP_CATEGORY_GROUP, AlignKind::LeftAtLeft, 8}, {IDC_DOP_CATEGORY, IDC_DOP_CATEGORY_GROUP, AlignKind::RightAtRight, -8},
    {IDC_DOP_CATEGORY, IDC_DOP_CATEGORY_GROUP, AlignKind::TopAtTop, 20},
    {IDC_DTCDOP_VISIBILITY_GROUP, IDC_DOP_CATEGORY_GROUP, AlignKind::LeftAtRight, 8}, {IDC_DTCDOP_VISIBILITY_GROUP, IDC_DOP_CATEGORY_GROUP, AlignKind::TopAtTop, 0},
    {IDC_DTCDOP_VISIBILITY_GROUP, IDC_DTCDOP_TABS, AlignKind::RightAtRight, -8}, {IDC_DTCDOP_VISIBILITY_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_DTCDOP_VISIBLE, IDC_DTCDOP_VISIBILITY_GROUP, AlignKind::LeftAtLeft, 8}, {IDC_DTCDOP_VISIBLE, IDC_DTCDOP_VISIBILITY_GROUP, AlignKind::RightAtRight, -8},
    {IDC_DTCDOP_VISIBLE, IDC_DTCDOP_VISIBILITY_GROUP, AlignKind::TopAtTop, 20}, {IDC_DTCDOP_VISIBLE, IDC_DTCDOP_VISIBILITY_GROUP, AlignKind::BottomAtBottom, -10},
    {IDC_DOP_PHYS_FRAME, IDC_DOP_CATEGORY_GROUP, AlignKind::LeftAtLeft, 0}, {IDC_DOP_PHYS_FRAME, IDC_DOP_CATEGORY_GROUP, AlignKind::TopAtBottom, 8},
    {IDC_DOP_PHYS_FRAME, 0, AlignKind::WidthPercent, 35, -16}, {IDC_DOP_PHYS_FRAME, 0, AlignKind::BottomAtBottom, -38},
    {IDC_DOP_CODED_FRAME, IDC_DOP_PHYS_FRAME, AlignKind::LeftAtRight, 8}, {IDC_DOP_CODED_FRAME, IDC_DOP_PHYS_FRAME, AlignKind::TopAtTop, 0},
    {IDC_DOP_CODED_FRAME, IDC_DTCDOP_VISIBILITY_GROUP, AlignKind::RightAtRight, 0}, {IDC_DOP_CODED_FRAME, 0, AlignKind::BottomAtBottom, -38},
    {IDC_DOP_COMPU_FRAME, IDC_DTCDOP_TABS, AlignKind::TopAtBottom, 8}, {IDC_DOP_COMPU_FRAME, IDC_DTCDOP_TABS, AlignKind::LeftAtLeft, 0},
    {IDC_DOP_COMPU_FRAME, 0, AlignKind::RightAtRight, 0}, {IDC_DOP_COMPU_FRAME, 0, AlignKind::BottomAtBottom, -28},
    {IDC_DTCDOP_DTCS_FRAME, IDC_DTCDOP_TABS, AlignKind::TopAtBottom, 8}, {IDC_DTCDOP_DTCS_FRAME, IDC_DTCDOP_TABS, AlignKind::LeftAtLeft, 0},
    {IDC_DTCDOP_DTCS_FRAME, 0, AlignKind::RightAtRight, 0}, {IDC_DTCDOP_DTCS_FRAME, 0, AlignKind::BottomAtBottom, -28},
    {IDC_DOP_TYPING_NOTE, IDC_DOP_PHYS_FRAME, AlignKind::TopAtBottom, 4}, {IDC_DOP_TYPING_NOTE, IDC_DOP_PHYS_FRAME, AlignKind::LeftAtLeft, 0},
    {IDC_DOP_TYPING_NOTE, IDC_DTCDOP_TABS, AlignKind::RightAtRight, 0}, {IDC_DOP_TYPING_NOTE, 0, AlignKind::HeightFixed, 0, 26},
};

}  // namespace dtcdop_page

// Returned by reference because callers assign to it. The value outlives the page, so the next
// DTC-DOP page starts from it.
int& CDtcDopDialog::lastTab() {
    static int tab = 0;
    return tab;
}

CDtcDopDialog::CDtcDopDialog(const PropertyPageArgs& args)
    : CCompuCategoryPage(args, eOmxClass_DtcDop, lastTab(), dtcdop_page::kTopics) {}

OmxCompuMethodPtr CDtcDopDialog::compuMethod() const {
    OmxDtcDop* d = dtcDop();
    return d ? d->getCompuMethod() : OmxCompuMethodPtr();
}

CDtcsDialog* CDtcDopDialog::dtcsPanel() const { return dynamic_cast<CDtcsDialog*>(m_dtcsFrame.getSubDialog()); }

UINT CDtcDopDialog::tabId() const { return IDC_DTCDOP_TABS; }

void CDtcDopDialog::initPage() {
    DbManager* manager = getDbManager();
    // This call and the one with true at the end enclose the building of the page. An early return
    // between them would skip the second one.
    if (manager) manager->suspendNotifications(false);
    OmxDtcDop* d = dtcDop();

    m_tabs.SubclassDlgItem(IDC_DTCDOP_TABS, this);
    // These positions are the tab numbers used in the other methods: 1 calls for
    // ensureCompuMethodPanel, 2 is where a DTC path leads.
    m_tabs.InsertItem(0, u"Common");
    m_tabs.InsertItem(1, u"Compu-Method");
    m_tabs.InsertItem(2, u"DTCs");

    addNamingFrameRules(layout, IDC_DOP_NAME_FRAME, namingFrameHeight(*this));
    addLayoutRules(layout, dtcdop_page::kRules);

    hostPanel(m_nameFrame, IDC_DOP_NAME_FRAME, new CSnLnDescSubDlg(d, m_readOnly, manager, true, false, false),
              IDD_SNLNDESC_SUBDLG);
    hostPanel(m_physFrame, IDC_DOP_PHYS_FRAME,
              new CPhysicalTypeDialog(d ? d->getPhysicalType().object() : nullptr, m_readOnly), IDD_PHYSICAL_TYPE);
    // Opening writes nothing: without DTCS the panel holds the DTC-DOP and asks this page for
    // the DTCS at its first New.
    hostPanel(m_dtcsFrame, IDC_DTCDOP_DTCS_FRAME, new CDtcsDialog(m_element.get(), manager, this, m_readOnly), IDD_DTCS);
    m_visible.SubclassDlgItem(IDC_DTCDOP_VISIBLE, this);
    m_visible.bindTyped(d, nullptr, m_paneReadOnly);
    hostPanel(m_codedFrame, IDC_DOP_CODED_FRAME,
              new CCodedTypeDialog(d ? d->getDiagCodedType().object() : nullptr, m_readOnly), IDD_CODED_TYPE);
    // Stays disabled until updateForCompuCategory, near the end of this method, decides by the
    // COMPU-METHOD.
    m_category.SubclassDlgItem(IDC_DOP_CATEGORY, this);
    m_category.EnableWindow(FALSE);
    // The coded type's panel shows whole: a page too short for it grows, so that the pane
    // scrolls rather than cut it.
    layout.AlignItems(this);
    CWnd* codedFrame = GetDlgItem(IDC_DOP_CODED_FRAME);
    // The height asked for is the panel's content plus the frame's title and border lines, so the
    // coded type's panel must be hosted before this.
    growPageToHold(this, codedFrame, contentHeight(m_codedFrame.getSubDialog()) + frameTitleHeight(codedFrame) + kFrameLines);
    bindFields();

    m_tabs.SetCurSel(lastTab());
    // The compu method's panel is not hosted above; it is requested only when its tab is the one
    // to open.
    if (lastTab() == 1) ensureCompuMethodPanel();
    updateForCompuCategory();
    if (manager) manager->suspendNotifications(true);
}

void CDtcDopDialog::onReload() {
    CCompuCategoryPage::onReload();
    updateForCompuCategory();
}

// Without a COMPU-METHOD the tabs are locked on "Common"; with one that has no category yet
// "Common" is selected too; with a category the choice is locked and the stored tab comes back.
// Since showTabPage stores what is selected, the first two cases also reset lastTab(): if it was 2
// and a DTC-DOP without COMPU-METHOD opens, it becomes 0, and the next page starts on "Common".
void CDtcDopDialog::updateForCompuCategory() {
    if (!m_tabs.GetSafeHwnd()) return;
    if (!compuMethod()) {
        if (m_category.GetSafeHwnd()) m_category.EnableWindow(TRUE);
        m_tabs.EnableWindow(FALSE);
        m_tabs.SetCurSel(0);
    } else if (category() == 0) {
        if (m_category.GetSafeHwnd()) m_category.EnableWindow(m_readOnly ? FALSE : TRUE);
        m_tabs.SetCurSel(0);
    } else {
        m_tabs.SetCurSel(lastTab());
        if (m_category.GetSafeHwnd()) m_category.EnableWindow(FALSE);
        m_tabs.EnableWindow(TRUE);
    }
    showTabPage();
}

void CDtcDopDialog::showTabPage() {
    if (!m_tabs.GetSafeHwnd()) return;
    const int tab = m_tabs.GetCurSel();
    lastTab() = tab;
    if (tab < 0 || tab > 2) return;
    m_currentTab = tab;
    showTabSet(tab, dtcdop_page::tabSets());
    showTypingNote();
    // The naming frame is part of every tab, so the focus does not stay on a control that has just
    // been hidden.
    if (CWnd* w = GetDlgItem(IDC_DOP_NAME_FRAME)) w->SetFocus();
}

void CDtcDopDialog::OnSelchangingTab(NMHDR*, LRESULT* result) { selchangingTab(result); }

void CDtcDopDialog::OnSelchangeDtcDopTab(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    // Must come before updateForCompuCategory, which selects lastTab() again. On a click from tab
    // 0 to tab 2 the stored value would otherwise still be 0 and the page would jump back.
    lastTab() = m_tabs.GetCurSel();
    if (lastTab() == 1) ensureCompuMethodPanel();
    updateForCompuCategory();
}

// Looks for "<Dtc::" first, so a path that also holds "<CompuScale" goes to the DTCs tab. Any
// other text leads to "Common" and still returns true. Selecting a tab by SetCurSel sends no
// change notification, which is why showTabPage is called by hand.
bool CDtcDopDialog::selectSubElementByPath(LPCTSTR path) {
    if (!path) return false;
    const CString text(path);
    if (text.Find(u"<Dtc::") >= 0) {
        m_tabs.SetCurSel(2);
        showTabPage();
        CDtcsDialog* panel = dtcsPanel();
        if (!panel) return false;
        panel->selectByPath(path);
        return true;
    }
    if (text.Find(u"<CompuScale") >= 0) {
        ensureCompuMethodPanel();
        m_tabs.SetCurSel(1);
    } else {
        m_tabs.SetCurSel(0);
    }
    showTabPage();
    return true;
}

ODBObjectPtr& CDtcDopDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl*) {
    out = ODBObjectPtr();
    OmxDtcDop* d = dtcDop();
    // The result was cleared above, so the caller gets a null pointer here, and a read-only page
    // creates nothing.
    if (!d || effectivelyReadOnly()) return out;
    OmxDtcsPtr dtcs = d->getDtcs();
    // Only a newly made DTCS touches the types; an existing one is returned with both left as they
    // are. A missing physical or coded type is passed over, not created, and one that already
    // holds A_UINT32 is not written again.
    if (!dtcs) {
        dtcs = d->getOrCreateDtcs();
        // DTCs are numbers: both types of a DTC-DOP that gets its first DTCs hold A_UINT32.
        if (OmxPhysicalTypePtr phys = d->getPhysicalType(); phys && phys->getBaseDataType() != eOmxPhysicalDataType_AUint32)
            phys->setBaseDataType(eOmxPhysicalDataType_AUint32);
        if (OmxDiagCodedTypePtr coded = d->getDiagCodedType(); coded && coded->getBaseDataType() != eOmxDataType_AUint32)
            coded->setBaseDataType(eOmxDataType_AUint32);
    }
    out = ODBObjectPtr(dtcs.object());
    return out;
}
