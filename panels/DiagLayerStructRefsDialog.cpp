/*
 * Shows the three references of a logical link side by side and binds each field to that link. The
 * constructor keeps the object only if it is a logical link; OnInitDialog lays out the groups,
 * attaches the controls and binds them, or leaves them unbound when nothing was kept.
 */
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
    // Three groups side by side sharing the panel's width, the third reaching the right edge; the
    // edits follow their groups. The protocol's name is as long as the others' and gets its share.
    constexpr int kGap = 6, kInset = 9;
    // The first two groups take 33 per cent less the gap of 6, and each following group starts 6
    // after its neighbour. The third has no percentage but takes what is left, so the remainder
    // goes to it and not to a strip at the edge.
    layout.AddItem(IDC_LINK_PROTOCOL_GROUP, 0, AlignKind::WidthPercent, 33, -kGap);
    layout.AddItem(IDC_LINK_FUNCTIONALGROUP_GROUP, IDC_LINK_PROTOCOL_GROUP, AlignKind::LeftAtRight, kGap);
    layout.AddItem(IDC_LINK_FUNCTIONALGROUP_GROUP, 0, AlignKind::WidthPercent, 33, -kGap);
    layout.AddItem(IDC_LINK_BASEVARIANT_GROUP, IDC_LINK_FUNCTIONALGROUP_GROUP, AlignKind::LeftAtRight, kGap);
    layout.AddItem(IDC_LINK_BASEVARIANT_GROUP, 0, AlignKind::StretchKeepRight, 0);
    const int fields[][2] = {{IDC_LINK_PROTOCOL_REF, IDC_LINK_PROTOCOL_GROUP},
                             {IDC_LINK_FUNCTIONALGROUP_REF, IDC_LINK_FUNCTIONALGROUP_GROUP},
                             {IDC_LINK_BASEVARIANT_REF, IDC_LINK_BASEVARIANT_GROUP}};
    for (const auto& f : fields) {
        // With kInset 9 an edit starts 9 inside its group and is 18 narrower, which leaves 9 on
        // both sides.
        layout.AddItem(f[0], f[1], AlignKind::LeftAtLeft, kInset);
        layout.AddItem(f[0], f[1], AlignKind::WidthOf, -2 * kInset);
    }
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
