/*
 * Builds the page of a single comparam from hosted panels for names and DOP and from editors bound
 * directly to the object. OnInitDialog settles the database manager, records the layout rules,
 * attaches and binds the controls, and only then lets the layout measure and align them. The
 * editors and both panels work on the same comparam, which the page holds through m_comparam.
 */
#include "dialogs/layers/ComparameterDialog.h"

#include "dialogs/layers/ComparamFieldSet.h"
#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/resource.h"
#include "hub/DbManager.h"
#include "panels/ComparamDOPSubDlg.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"

namespace {
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/960EA6B984B17F42BED74B2CFE7FF53E.html";
// Order from top to bottom. The first group matters most: the others take their left edge and
// width from it, and the DOP frame is placed against it.
constexpr unsigned kColumn[] = {IDC_COMPARAM_PARAM_CLASS_GROUP, IDC_COMPARAM_DISPLAY_LEVEL_GROUP,
                                IDC_COMPARAM_USAGE_GROUP, IDC_COMPARAM_STANDARDISATION_GROUP};
// The terminating 0 ends the loop in showControls, so new ids go before it. The naming and DOP
// frames are not listed and keep their visibility.
constexpr unsigned kFields[] = {IDC_COMPARAM_PARAM_CLASS_GROUP, IDC_COMPARAM_STANDARDISATION_GROUP,
                                IDC_COMPARAM_DISPLAY_LEVEL_GROUP, IDC_COMPARAM_USAGE_GROUP,
                                IDC_COMPARAM_DEFAULT_VALUE_GROUP, IDC_COMPARAM_PARAM_CLASS, IDC_COMPARAM_STANDARDISATION,
                                IDC_COMPARAM_DISPLAY_LEVEL, IDC_COMPARAM_USAGE, IDC_COMPARAM_DEFAULT_VALUE, 0};
}  // namespace

IMPLEMENT_DYNAMIC(CComparameterDialog, CSubDialog)

BEGIN_MESSAGE_MAP(CComparameterDialog, CSubDialog)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CComparameterDialog::CComparameterDialog(ODBObject* comparam, ODBObject* subset, DbManager* manager, bool readOnly)
    : m_subset(subset), m_comparam(comparam), m_pageManager(manager) {
    linkLayerResources();
    linkPanelResources();
    // The parameter hides the inherited member of the same name, hence the explicit this.
    this->readOnly = readOnly;
}

CComparameterDialog::~CComparameterDialog() = default;

BOOL CComparameterDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // The constructor's manager is only a fallback: one that the dialog already has wins. The
    // complex comparam pages do the reverse and replace a differing one.
    if (!getDbManager() && m_pageManager) setDbManager(m_pageManager);
    // Read after the fallback, so that both hosted panels get the manager that is in effect.
    DbManager* manager = getDbManager();
    addNamingFrameRules(layout, *this, IDC_COMPARAM_NAMING_FRAME);
    layout.AddItem(IDC_COMPARAM_DEFAULT_VALUE_GROUP, IDC_COMPARAM_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_COMPARAM_DEFAULT_VALUE_GROUP, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_COMPARAM_DEFAULT_VALUE_GROUP, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_COMPARAM_DEFAULT_VALUE_GROUP, 0, AlignKind::HeightFixed, 0, 52);
    addFieldInGroupRules(layout, IDC_COMPARAM_DEFAULT_VALUE, IDC_COMPARAM_DEFAULT_VALUE_GROUP, true);
    // The column hangs below the default value group and, with offset 0, shares its left edge.
    addGroupColumnRules(layout, IDC_COMPARAM_DEFAULT_VALUE_GROUP, IDC_COMPARAM_DEFAULT_VALUE_GROUP, 0, kColumn, 4);
    addFieldInGroupRules(layout, IDC_COMPARAM_PARAM_CLASS, IDC_COMPARAM_PARAM_CLASS_GROUP, true);
    addFieldInGroupRules(layout, IDC_COMPARAM_DISPLAY_LEVEL, IDC_COMPARAM_DISPLAY_LEVEL_GROUP, true);
    addFieldInGroupRules(layout, IDC_COMPARAM_USAGE, IDC_COMPARAM_USAGE_GROUP, false);
    addFieldInGroupRules(layout, IDC_COMPARAM_STANDARDISATION, IDC_COMPARAM_STANDARDISATION_GROUP, false);
    // The frame fills the space right of the column. Four groups of 52 with three gaps of 8 make
    // 232, and the bottom lies 16 below the last group, so the frame is 248 high.
    layout.AddItem(IDC_COMPARAM_DOP_FRAME, IDC_COMPARAM_PARAM_CLASS_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_COMPARAM_DOP_FRAME, IDC_COMPARAM_PARAM_CLASS_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_COMPARAM_DOP_FRAME, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_COMPARAM_DOP_FRAME, IDC_COMPARAM_STANDARDISATION_GROUP, AlignKind::BottomAtBottom, 16);

    OmxComparam* comparam = m_comparam.get();
    // An editor has to be attached to its control before it is bound; the classification fields
    // below follow the same order.
    m_defaultValue.SubclassDlgItem(IDC_COMPARAM_DEFAULT_VALUE, this);
    m_defaultValue.unsignedChild.SetPresentationHandling(true, 0);
    m_defaultValue.bindTyped(comparam, nullptr, readOnly);
    m_namingFrame.SubclassDlgItem(IDC_COMPARAM_NAMING_FRAME, this);
    m_namingFrame.createSubDialog(new CSnLnDescSubDlg(m_comparam.object(), readOnly, manager, true, false, false),
                                  IDD_SNLNDESC_SUBDLG, readOnly);
    m_dopFrame.SubclassDlgItem(IDC_COMPARAM_DOP_FRAME, this);
    m_dopFrame.createSubDialog(new CComparamDOPSubDlg(m_comparam, manager, readOnly, false), IDD_COMPARAM_DOP, readOnly);
    bindClassificationFields(this, comparam, readOnly, m_paramClass, m_standardisation, m_displayLevel, m_usage);
    // Comes after every control is attached and both panels are created, since the rules address
    // the controls by id. AlignItems relies on InitItems having run.
    layout.InitItems(this);
    layout.AlignItems(this);
    return TRUE;
}

void CComparameterDialog::hideFields() { showControls(this, kFields, false); }

BOOL CComparameterDialog::OnHelpInfo(HELPINFO* info) {
    // The topic is shown first and the message still goes on to the base class, whose result is
    // returned.
    showHelp(kTopic);
    return CSubDialog::OnHelpInfo(info);
}
