#include "dialogs/layers/ComplexComparamValueDialog.h"

#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/BaseValueHost.h"
#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/link_resource.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

namespace {
// The same topic as the simple value page.
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/9A06DAE3A4217B478271AF878016A79A.html";
}  // namespace

IMPLEMENT_DYNAMIC(CComplexComparamValueDialog, CElementPage)

BEGIN_MESSAGE_MAP(CComplexComparamValueDialog, CElementPage)
END_MESSAGE_MAP()

CComplexComparamValueDialog::CComplexComparamValueDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, 35, args.manager, args.readOnly, args.doc, nullptr, kTopic) {
    linkLinkPageResources();
    linkPanelResources();
}

CComplexComparamValueDialog::~CComplexComparamValueDialog() = default;

void CComplexComparamValueDialog::initPage() {
    addNamingFrameRules(layout, IDC_REF_NAMING_FRAME);
    layout.AddItem(IDC_REF_VALUE_FRAME, IDC_REF_NAMING_FRAME, 3, 8);
    layout.AddItem(IDC_REF_VALUE_FRAME, 0, 0, 8);
    layout.AddItem(IDC_REF_VALUE_FRAME, 0, 9, 50, -16);
    layout.AddItem(IDC_REF_VALUE_FRAME, 0, 13, -16);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, IDC_REF_VALUE_FRAME, 1, 8);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, IDC_REF_VALUE_FRAME, 2, 0);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, 0, 8, -16);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, 0, 10, 0, 52);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, IDC_REF_PROTOCOL_GROUP, 0, 0);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, IDC_REF_PROTOCOL_GROUP, 3, 8);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, IDC_REF_PROTOCOL_GROUP, 6, 0);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, IDC_REF_PROTOCOL_GROUP, 7, 0);
    addFieldInGroupRules(layout, IDC_REF_PROTOCOL, IDC_REF_PROTOCOL_GROUP, true);
    addFieldInGroupRules(layout, IDC_REF_PROT_STACK, IDC_REF_PROT_STACK_GROUP, true);

    DbManager* manager = getDbManager();
    auto* ref = omxCast<OmxComparamRef>(m_element.get());
    hostPanel(m_namingFrame, IDC_REF_NAMING_FRAME,
              new CSnLnDescComParamRefSubDlg(m_element.get(), m_readOnly, manager, true), IDD_SNLNDESC_SUBDLG);
    m_protocolRef.SubclassDlgItem(IDC_REF_PROTOCOL, this);
    m_protocolRef.bindTyped(ref, nullptr, m_readOnly);
    m_protStackRef.SubclassDlgItem(IDC_REF_PROT_STACK, this);
    m_protStackRef.bindTyped(ref, nullptr, m_readOnly);
    hostPanel(m_valueFrame, IDC_REF_VALUE_FRAME, newReferenceValuePanel(m_element.get(), manager, m_readOnly),
              IDD_BASE_VALUE);
    m_protocolRef.EnableWindow(!m_readOnly);
    m_protStackRef.EnableWindow(!m_readOnly);
    m_valueFrame.EnableWindow(!m_readOnly);
}
