/*
 * Builds a panel for one complex comparam, with names on top, the classification fields in a
 * column and the default values to their right, and supplies the field binding that the full page
 * uses too. Unlike the other pages it keeps its rules in its own m_rules, so it also has to
 * realign in OnSize and empty them in the destructor. OnInitDialog fills m_rules, attaches the
 * controls and panels, and then aligns.
 */
#include "dialogs/layers/CplxComparamSubDialog.h"

#include "dialogs/layers/BaseValueHost.h"
#include "dialogs/layers/ComparamFieldSet.h"
#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/resource.h"
#include "hub/DbManager.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

namespace {
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/FA5AA49CE48C3947B35FABADFE646860.html";
// Order from top to bottom. The first group gives the others their left edge and width, and the
// last one carries the check box.
constexpr unsigned kColumn[] = {IDC_COMPARAM_PARAM_CLASS_GROUP, IDC_COMPARAM_DISPLAY_LEVEL_GROUP,
                                IDC_COMPARAM_USAGE_GROUP, IDC_COMPARAM_STANDARDISATION_GROUP};
// Groups and their editors are both listed because showControls acts on single ids. The closing 0
// is required. The naming and value frames are not part of the list.
constexpr unsigned kFields[] = {IDC_COMPARAM_PARAM_CLASS_GROUP, IDC_COMPARAM_DISPLAY_LEVEL_GROUP,
                                IDC_COMPARAM_USAGE_GROUP, IDC_COMPARAM_STANDARDISATION_GROUP, IDC_COMPARAM_PARAM_CLASS,
                                IDC_COMPARAM_DISPLAY_LEVEL, IDC_COMPARAM_USAGE, IDC_COMPARAM_STANDARDISATION,
                                IDC_COMPARAM_ALLOW_MULTIPLE, 0};
}  // namespace

// The classification fields go first through the shared template, then the check box that only
// complex comparams have. The page must already have its window, as each control is looked up by
// id on it.
void bindComplexComparamFields(CWnd* page, OmxComplexComparam* complex, bool readOnly,
                               CParamClassStringEdit<OmxComplexComparam>& paramClass,
                               COmxStandardisationLevelCptypeCombo<OmxComplexComparam>& standardisation,
                               CDisplayLevelUnsignedEditV<OmxComplexComparam>& displayLevel,
                               COmxUsageCpusageCombo<OmxComplexComparam>& usage,
                               CAllowMultipleValuesCheckBox<OmxComplexComparam>& allowMultiple) {
    bindClassificationFields(page, complex, readOnly, paramClass, standardisation, displayLevel, usage);
    allowMultiple.SubclassDlgItem(IDC_COMPARAM_ALLOW_MULTIPLE, page);
    allowMultiple.bindTyped(complex, nullptr, readOnly);
}

IMPLEMENT_DYNAMIC(CCplxComparamSubDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CCplxComparamSubDialog, CSubDialog)
    ON_WM_HELPINFO()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CCplxComparamSubDialog::CCplxComparamSubDialog(ODBObject* complexComparam, DbManager* manager, bool readOnly)
    : m_complex(complexComparam), m_pageManager(manager) {
    linkLayerResources();
    linkPanelResources();
    this->readOnly = readOnly;
}

CCplxComparamSubDialog::~CCplxComparamSubDialog() { m_rules.DeleteAllItems(); }

BOOL CCplxComparamSubDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // Replaces a differing manager before the hosted panels are created, so that all of them work
    // with the same one.
    if (m_pageManager && getDbManager() != m_pageManager) setDbManager(m_pageManager);
    DbManager* manager = getDbManager();
    addNamingFrameRules(m_rules, *this, IDC_COMPARAM_NAMING_FRAME);
    // A left target of 0 means the page edge, so the column stands 8 inside it.
    addGroupColumnRules(m_rules, IDC_COMPARAM_NAMING_FRAME, 0, 8, kColumn, 4);
    addFieldInGroupRules(m_rules, IDC_COMPARAM_PARAM_CLASS, IDC_COMPARAM_PARAM_CLASS_GROUP, true);
    addFieldInGroupRules(m_rules, IDC_COMPARAM_DISPLAY_LEVEL, IDC_COMPARAM_DISPLAY_LEVEL_GROUP, true);
    addFieldInGroupRules(m_rules, IDC_COMPARAM_USAGE, IDC_COMPARAM_USAGE_GROUP, false);
    addFieldInGroupRules(m_rules, IDC_COMPARAM_STANDARDISATION, IDC_COMPARAM_STANDARDISATION_GROUP, false);
    // The check box continues the column. Four groups of 52 and three gaps of 8 take 232, so it
    // starts 240 below the top of the first group.
    m_rules.AddItem(IDC_COMPARAM_ALLOW_MULTIPLE, IDC_COMPARAM_STANDARDISATION_GROUP, AlignKind::LeftAtLeft, 0);
    m_rules.AddItem(IDC_COMPARAM_ALLOW_MULTIPLE, IDC_COMPARAM_STANDARDISATION_GROUP, AlignKind::TopAtBottom, 8);
    m_rules.AddItem(IDC_COMPARAM_ALLOW_MULTIPLE, IDC_COMPARAM_PARAM_CLASS_GROUP, AlignKind::WidthOf, 0);
    // The value frame starts level with the first group, not below the column, and takes all the
    // remaining width and height.
    m_rules.AddItem(IDC_CPLX_VALUE_FRAME, IDC_COMPARAM_PARAM_CLASS_GROUP, AlignKind::LeftAtRight, 8);
    m_rules.AddItem(IDC_CPLX_VALUE_FRAME, IDC_COMPARAM_PARAM_CLASS_GROUP, AlignKind::TopAtTop, 0);
    m_rules.AddItem(IDC_CPLX_VALUE_FRAME, 0, AlignKind::RightAtRight, -8);
    m_rules.AddItem(IDC_CPLX_VALUE_FRAME, 0, AlignKind::BottomAtBottom, -8);

    m_namingFrame.SubclassDlgItem(IDC_COMPARAM_NAMING_FRAME, this);
    m_namingFrame.createSubDialog(new CSnLnDescSubDlg(m_complex.object(), readOnly, manager, true, false, false),
                                  IDD_SNLNDESC_SUBDLG, readOnly);
    bindComplexComparamFields(this, m_complex.get(), readOnly, m_paramClass, m_standardisation, m_displayLevel, m_usage,
                              m_allowMultiple);
    m_valueFrame.SubclassDlgItem(IDC_CPLX_VALUE_FRAME, this);
    createComplexDefaultValuePanel(m_valueFrame, m_complex, manager, readOnly);
    // Follows the last created control, because rules refer to controls by id; InitItems has to
    // come before AlignItems.
    m_rules.InitItems(this);
    m_rules.AlignItems(this);
    return TRUE;
}

void CCplxComparamSubDialog::OnSize(UINT type, int cx, int cy) {
    CSubDialog::OnSize(type, cx, cy);
    // Windows can send WM_SIZE while the dialog is still being created, before OnInitDialog has
    // added a rule. The count keeps alignment from running on an empty set.
    if (m_rules.GetItemCount()) m_rules.AlignItems(this);
}

void CCplxComparamSubDialog::hideFields() { showControls(this, kFields, false); }

BOOL CCplxComparamSubDialog::OnHelpInfo(HELPINFO*) {
    // Returning TRUE without calling the base class ends the message here, so it does not travel
    // on to a parent window that has help of its own. The full pages pass it on instead.
    showHelp(kTopic);
    return TRUE;
}
