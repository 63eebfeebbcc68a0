/*
 * Builds the page of a complex comparam, with its own fields above and a tab control below that
 * switches between two hosted panels. Both panels are created at once in OnInitDialog and lie in
 * the same area; showTabPanel decides which one is visible. The chosen index is read from the
 * stored settings in the constructor, kept in m_currentTab and written back by the destructor, so
 * a new page opens on the tab last used.
 */
#include "dialogs/layers/ComplexComparameterDialog.h"

#include "appconfig/settings.h"
#include "dialogs/layers/BaseComparamDialog.h"
#include "dialogs/layers/BaseValueHost.h"
#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/CplxComparamSubDialog.h"
#include "dialogs/layers/resources/resource.h"
#include "hub/DbManager.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

namespace {
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/FA5AA49CE48C3947B35FABADFE646860.html";
// One key for all pages of this kind, so the remembered tab does not depend on the comparam shown.
// The constructor and the destructor must use the same key.
constexpr const char16_t* kTabKey = u"ComplexComparam";
// Order from left to right. The first group anchors the row, the check box and, through the check
// box, the tab control.
constexpr unsigned kRow[] = {IDC_COMPARAM_PARAM_CLASS_GROUP, IDC_COMPARAM_DISPLAY_LEVEL_GROUP, IDC_COMPARAM_USAGE_GROUP,
                             IDC_COMPARAM_STANDARDISATION_GROUP};
}  // namespace

IMPLEMENT_DYNAMIC(CComplexComparameterDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CComplexComparameterDialog, CSubDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_COMPLEX_TAB, onTabChange)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CComplexComparameterDialog::CComplexComparameterDialog(ODBObject* complexComparam, ODBObject* subset,
                                                       DbManager* manager, bool readOnly)
    : m_subset(subset), m_complex(complexComparam), m_pageManager(manager), m_currentTab(getTabPage(kTabKey)) {
    linkLayerResources();
    linkPanelResources();
    this->readOnly = readOnly;
}

// Saves the member and not the control's selection, so it does not depend on the tab window still
// existing.
CComplexComparameterDialog::~CComplexComparameterDialog() { setTabPage(kTabKey, m_currentTab); }

void CComplexComparameterDialog::DoDataExchange(CDataExchange* dx) {
    CSubDialog::DoDataExchange(dx);
    // Attaches m_tab during the data exchange that MFC's dialog initialisation starts, so
    // OnInitDialog can insert tabs after its base call.
    DDX_Control(dx, IDC_COMPLEX_TAB, m_tab);
}

BOOL CComplexComparameterDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // The manager given to the constructor replaces a different one already set; a null one leaves
    // the dialog's manager alone. This precedes the panels, which receive the result.
    if (m_pageManager && getDbManager() != m_pageManager) setDbManager(m_pageManager);
    DbManager* manager = getDbManager();
    addNamingFrameRules(layout, *this, IDC_COMPARAM_NAMING_FRAME);
    layout.AddItem(kRow[0], 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(kRow[0], IDC_COMPARAM_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(kRow[0], 0, AlignKind::HeightFixed, 0, 52);
    // Each group stands 8 to the right of its neighbour and copies its top and height, so the 52
    // set for the first group carries through the row. No width rule is added, so the groups keep
    // their widths.
    for (int i = 1; i < 4; ++i) {
        layout.AddItem(kRow[i], kRow[i - 1], AlignKind::LeftAtRight, 8);
        layout.AddItem(kRow[i], kRow[i - 1], AlignKind::TopAtTop, 0);
        layout.AddItem(kRow[i], kRow[i - 1], AlignKind::HeightOf, 0);
    }
    addFieldInGroupRules(layout, IDC_COMPARAM_PARAM_CLASS, IDC_COMPARAM_PARAM_CLASS_GROUP, true);
    addFieldInGroupRules(layout, IDC_COMPARAM_DISPLAY_LEVEL, IDC_COMPARAM_DISPLAY_LEVEL_GROUP, true);
    addFieldInGroupRules(layout, IDC_COMPARAM_USAGE, IDC_COMPARAM_USAGE_GROUP, false);
    addFieldInGroupRules(layout, IDC_COMPARAM_STANDARDISATION, IDC_COMPARAM_STANDARDISATION_GROUP, false);
    layout.AddItem(IDC_COMPARAM_ALLOW_MULTIPLE, kRow[0], AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_COMPARAM_ALLOW_MULTIPLE, kRow[0], AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_COMPARAM_ALLOW_MULTIPLE, kRow[0], AlignKind::WidthOf, 0);
    // The chain runs downwards: row, check box, tab control, then the frames. Moving the first
    // group therefore moves everything below it.
    layout.AddItem(IDC_COMPLEX_TAB, IDC_COMPARAM_ALLOW_MULTIPLE, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_COMPLEX_TAB, IDC_COMPARAM_ALLOW_MULTIPLE, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_COMPLEX_TAB, 0, AlignKind::RightAtRight, -8);
    // The structure frame and the value frame get the same four rules, so switching tabs swaps
    // panels in place. A change to one set belongs in the other too.
    layout.AddItem(IDC_COMPLEX_STRUCTURE_FRAME, IDC_COMPLEX_TAB, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_COMPLEX_STRUCTURE_FRAME, IDC_COMPLEX_TAB, AlignKind::TopAtBottom, 0);
    layout.AddItem(IDC_COMPLEX_STRUCTURE_FRAME, IDC_COMPLEX_TAB, AlignKind::WidthOf, 0);
    layout.AddItem(IDC_COMPLEX_STRUCTURE_FRAME, 0, AlignKind::BottomAtBottom, -8);
    layout.AddItem(IDC_COMPLEX_VALUE_FRAME, IDC_COMPLEX_TAB, AlignKind::LeftAtLeft, 0);
    layout.AddItem(IDC_COMPLEX_VALUE_FRAME, IDC_COMPLEX_TAB, AlignKind::TopAtBottom, 0);
    // As wide as the tab control: its values are long texts, and nothing stands beside it.
    layout.AddItem(IDC_COMPLEX_VALUE_FRAME, IDC_COMPLEX_TAB, AlignKind::WidthOf, 0);
    layout.AddItem(IDC_COMPLEX_VALUE_FRAME, 0, AlignKind::BottomAtBottom, -8);

    m_namingFrame.SubclassDlgItem(IDC_COMPARAM_NAMING_FRAME, this);
    m_namingFrame.createSubDialog(new CSnLnDescSubDlg(m_complex.object(), readOnly, manager, true, false, false),
                                  IDD_SNLNDESC_SUBDLG, readOnly);
    // Shared with the panel that shows a complex comparam inside a structure tree, so both need
    // the same control ids in their templates.
    bindComplexComparamFields(this, m_complex.get(), readOnly, m_paramClass, m_standardisation, m_displayLevel, m_usage,
                              m_allowMultiple);
    m_valueFrame.SubclassDlgItem(IDC_COMPLEX_VALUE_FRAME, this);
    createComplexDefaultValuePanel(m_valueFrame, m_complex, manager, readOnly);
    {
        // The panel's constructor gets the address of this local array, which is gone at the end
        // of the block, so the panel must not hold on to that address.
        CArray<OmxBaseComparamPtr, OmxBaseComparamPtr> children;
        // Without a complex comparam the condition fails at once and the panel starts with an
        // empty list.
        for (uint32_t i = 0; m_complex && i < m_complex->getComparamsCount(); ++i) children.Add(m_complex->getComparams(i));
        m_structureFrame.SubclassDlgItem(IDC_COMPLEX_STRUCTURE_FRAME, this);
        m_structureFrame.createSubDialog(new CBaseComparamDialog(&children, ODBObjectPtr(m_complex.object()), manager,
                                                                 readOnly),
                                         IDD_BASE_COMPARAM, readOnly);
    }
    // The positions are fixed by showTabPanel: 0 is the structure, 1 the default values.
    m_tab.InsertItem(0, u"CommunicationParameters Structure");
    m_tab.InsertItem(1, u"ComplexPhysicalDefaultValue");
    m_tab.SetCurSel(m_currentTab);
    // Called by hand because SetCurSel does not send TCN_SELCHANGE. It also repairs a missing
    // selection before the page is shown.
    showTabPanel();
    // Must follow the creation of the frames and their panels, since the rules look controls up by
    // id.
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

void CComplexComparameterDialog::showTabPanel() {
    int selected = m_tab.GetCurSel();
    // GetCurSel returns -1 when no tab is selected; that becomes tab 0 here, in the control as
    // well as in m_currentTab.
    if (selected < 0) {
        m_tab.SetCurSel(0);
        selected = 0;
    }
    m_currentTab = selected;
    // The old panel is hidden before the new one appears, as they cover the same area, and the
    // focus moves along so that it does not stay in a hidden panel.
    if (selected == 0) {
        m_valueFrame.ShowWindow(SW_HIDE);
        m_structureFrame.ShowWindow(SW_SHOW);
        m_structureFrame.SetFocus();
    } else if (selected == 1) {
        m_structureFrame.ShowWindow(SW_HIDE);
        m_valueFrame.ShowWindow(SW_SHOW);
        m_valueFrame.SetFocus();
    }
}

void CComplexComparameterDialog::onTabChange(NMHDR*, LRESULT* result) {
    *result = 0;
    // The control has already changed its selection when this notification arrives, so
    // showTabPanel can simply ask for it.
    showTabPanel();
}

BOOL CComplexComparameterDialog::OnHelpInfo(HELPINFO* info) {
    showHelp(kTopic);
    return CSubDialog::OnHelpInfo(info);
}
