/*
 * Shows the short name and long name panel of one element in a subclassed frame control that fills
 * the page below its title, built in OnInitDialog and realigned on each later size change.
 */
#include "ecuview/pages/EcuViewSnLnDescDialog.h"

#include "ecuview/resources/resource.h"
#include "ecuview/EcuTreeItemText.h"
#include "hub/DbManager.h"
#include "panels/SnLnDescSubDlg.h"

using namespace kelmot::ecu;

IMPLEMENT_DYNAMIC(CEcuViewSnLnDescDialog, CEcuViewBaseDlg)

BEGIN_MESSAGE_MAP(CEcuViewSnLnDescDialog, CEcuViewBaseDlg)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CEcuViewSnLnDescDialog::CEcuViewSnLnDescDialog(ODBObject* element, bool readOnly, CWnd* parent)
    : CEcuViewBaseDlg(IDD_ECUVIEW_SNLNDESC, parent),
      m_element(element && element->isA(eOmxClass_NamedObject) ? element : nullptr),
      m_readOnly(readOnly) {
    linkEcuViewResources();
}

CEcuViewSnLnDescDialog::~CEcuViewSnLnDescDialog() {
    destroyView();
    if (m_frame.GetSafeHwnd()) m_frame.DestroyWindow();
}

// m_element is null when the constructor was given null or an object that is no named object; the
// title is then left alone.
BOOL CEcuViewSnLnDescDialog::OnInitDialog() {
    // The page names its element as the tree does.
    if (m_element) setPageTitle(ecuViewElementName(m_element.get()));
    CEcuViewBaseDlg::OnInitDialog();
    attachToDbManager(this);
    m_align.AddItem(IDC_ECUVIEW_SNLNDESC_FRAME, 0, AlignKind::LeftAtLeft, 0);
    m_align.AddItem(IDC_ECUVIEW_SNLNDESC_FRAME, 0, AlignKind::TopAtTop, 42);
    m_align.AddItem(IDC_ECUVIEW_SNLNDESC_FRAME, 0, AlignKind::RightAtRight, 0);
    m_align.AddItem(IDC_ECUVIEW_SNLNDESC_FRAME, 0, AlignKind::BottomAtBottom, -8);
    m_frame.SubclassDlgItem(IDC_ECUVIEW_SNLNDESC_FRAME, this);
    // A read-only database overrides the constructor's flag but never lifts it. This has to
    // precede the panel, which receives the final value.
    if (m_manager && m_manager->isReadOnly()) m_readOnly = true;
    m_frame.createSubDialog(new CSnLnDescSubDlg(m_element.get(), m_readOnly, m_manager, false, false, false),
                            IDD_SNLNDESC_PANEL, m_readOnly);
    m_align.InitItems(this);
    m_align.AlignItems(this);
    return TRUE;
}

void CEcuViewSnLnDescDialog::OnSize(UINT type, int cx, int cy) {
    CEcuViewBaseDlg::OnSize(type, cx, cy);
    // WM_SIZE can arrive before OnInitDialog has subclassed the frame, when there is nothing to
    // align yet.
    if (m_frame.GetSafeHwnd()) m_align.AlignItems(this);
}
