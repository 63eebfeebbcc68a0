/*
 * Gives the pages of a comparam reference their common construction and two steps that their
 * initPage calls. bindReferenceFields must run before enableReferenceFields, because the reference
 * controls have no window to enable until they are subclassed.
 */
#include "dialogs/layers/ComparamRefPage.h"

#include "dialogs/layers/resources/link_resource.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

namespace {
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/9A06DAE3A4217B478271AF878016A79A.html";
}  // namespace

IMPLEMENT_DYNAMIC(CComparamRefPage, CElementPage)

BEGIN_MESSAGE_MAP(CComparamRefPage, CElementPage)
END_MESSAGE_MAP()

CComparamRefPage::CComparamRefPage(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_ComparamRef, args.manager, args.readOnly, args.doc, nullptr, kTopic) {
    // Linked in the constructor, before initPage hosts the naming panel from its template.
    linkLinkPageResources();
    linkPanelResources();
}

void CComparamRefPage::bindReferenceFields() {
    // Both reference controls edit this same typed object, the one the naming panel receives
    // untyped.
    auto* ref = omxCast<OmxComparamRef>(m_element.get());
    hostPanel(m_namingFrame, IDC_REF_NAMING_FRAME,
              new CSnLnDescComParamRefSubDlg(m_element.get(), m_readOnly, getDbManager(), true), IDD_SNLNDESC_SUBDLG);
    m_protocolRef.SubclassDlgItem(IDC_REF_PROTOCOL, this);
    m_protocolRef.bindTyped(ref, nullptr, m_readOnly);
    m_protStackRef.SubclassDlgItem(IDC_REF_PROT_STACK, this);
    m_protStackRef.bindTyped(ref, nullptr, m_readOnly);
}

void CComparamRefPage::enableReferenceFields() {
    m_protocolRef.EnableWindow(!m_readOnly);
    m_protStackRef.EnableWindow(!m_readOnly);
}
