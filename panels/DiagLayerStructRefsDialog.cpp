#include "panels/DiagLayerStructRefsDialog.h"

#include "panels/resources/panel_resource.h"

CDiagLayerStructRefsDialog::CDiagLayerStructRefsDialog(ODBObject* object, bool readOnly)
    : m_link(object && object->isA(eOmxClass_LogicalLink) ? object : nullptr) {
    linkPanelResources();
    this->readOnly = readOnly;
}

CDiagLayerStructRefsDialog::~CDiagLayerStructRefsDialog() = default;

BOOL CDiagLayerStructRefsDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // three groups side by side, the third reaching the right edge; the edits follow their groups
    layout.AddItem(IDC_LINK_BASEVARIANT_GROUP, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_LINK_BASEVARIANT_REF, 0, AlignKind::StretchKeepRight, 0);
    m_protocolRef.SubclassDlgItem(IDC_LINK_PROTOCOL_REF, this);
    m_functionalGroupRef.SubclassDlgItem(IDC_LINK_FUNCTIONALGROUP_REF, this);
    m_baseVariantRef.SubclassDlgItem(IDC_LINK_BASEVARIANT_REF, this);
    if (auto* link = omxCast<OmxLogicalLink>(m_link.get())) {
        m_protocolRef.bindTyped(link, nullptr, readOnly);
        m_functionalGroupRef.bindTyped(link, nullptr, readOnly);
        m_baseVariantRef.bindTyped(link, nullptr, readOnly);
    }
    layout.AlignItems(this);
    return TRUE;
}
