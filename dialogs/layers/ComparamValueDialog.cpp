#include "dialogs/layers/ComparamValueDialog.h"

#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/link_resource.h"
#include "panels/ComparamDOPSubDlg.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"

namespace {
// The same topic as the complex value page.
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/9A06DAE3A4217B478271AF878016A79A.html";
}  // namespace

IMPLEMENT_DYNAMIC(CComparamValueDialog, CElementPage)

BEGIN_MESSAGE_MAP(CComparamValueDialog, CElementPage)
END_MESSAGE_MAP()

CComparamValueDialog::CComparamValueDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, 35, args.manager, args.readOnly, args.doc, nullptr, kTopic) {
    linkLinkPageResources();
    linkPanelResources();
}

CComparamValueDialog::~CComparamValueDialog() = default;

void CComparamValueDialog::initPage() {
    addNamingFrameRules(layout, IDC_REF_NAMING_FRAME);
    layout.AddItem(IDC_REF_VALUE_GROUP, 0, 0, 8);
    layout.AddItem(IDC_REF_VALUE_GROUP, IDC_REF_NAMING_FRAME, 3, 8);
    layout.AddItem(IDC_REF_VALUE_GROUP, 0, 9, 40, -16);
    layout.AddItem(IDC_REF_VALUE_GROUP, 0, 10, 0, 52);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, IDC_REF_VALUE_GROUP, 1, 8);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, IDC_REF_VALUE_GROUP, 2, 0);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, 0, 9, 30, -16);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, 0, 10, 0, 52);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, IDC_REF_PROTOCOL_GROUP, 1, 8);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, IDC_REF_VALUE_GROUP, 2, 0);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, 0, 8, -16);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, 0, 10, 0, 52);
    addFieldInGroupRules(layout, IDC_REF_VALUE, IDC_REF_VALUE_GROUP, true);
    addFieldInGroupRules(layout, IDC_REF_PROTOCOL, IDC_REF_PROTOCOL_GROUP, true);
    addFieldInGroupRules(layout, IDC_REF_PROT_STACK, IDC_REF_PROT_STACK_GROUP, true);
    layout.AddItem(IDC_REF_DOP_FRAME, IDC_REF_VALUE_GROUP, 3, 16);
    layout.AddItem(IDC_REF_DOP_FRAME, IDC_REF_NAMING_FRAME, 0, 8);
    layout.AddItem(IDC_REF_DOP_FRAME, IDC_REF_NAMING_FRAME, 8, -8);

    DbManager* manager = getDbManager();
    auto* ref = omxCast<OmxComparamRef>(m_element.get());
    hostPanel(m_namingFrame, IDC_REF_NAMING_FRAME,
              new CSnLnDescComParamRefSubDlg(m_element.get(), m_readOnly, manager, true), IDD_SNLNDESC_SUBDLG);
    m_protocolRef.SubclassDlgItem(IDC_REF_PROTOCOL, this);
    m_protocolRef.bindTyped(ref, nullptr, m_readOnly);
    m_protStackRef.SubclassDlgItem(IDC_REF_PROT_STACK, this);
    m_protStackRef.bindTyped(ref, nullptr, m_readOnly);
    m_value.SubclassDlgItem(IDC_REF_VALUE, this);
    m_value.unsignedChild.SetPresentationHandling(true, 0);
    m_value.bindTyped(ref, nullptr, m_readOnly);
    // The DOP belongs to the comparam: never edited from a reference.
    m_dopFrame.SubclassDlgItem(IDC_REF_DOP_FRAME, this);
    m_dopFrame.createSubDialog(new CComparamDOPSubDlg(OmxComparamRefPtr(m_element.get()), manager, true, false),
                               IDD_COMPARAM_DOP, true);
    if (!m_readOnly) {
        m_value.EnableWindow(TRUE);
    } else if (m_value.activeWindow) {
        m_value.activeWindow->EnableWindow(FALSE);
        m_value.EnableWindow(FALSE);
    }
    m_protocolRef.EnableWindow(!m_readOnly);
    m_protStackRef.EnableWindow(!m_readOnly);
    if (m_value.activeWindow) m_value.activeWindow->SetFocus();
}
