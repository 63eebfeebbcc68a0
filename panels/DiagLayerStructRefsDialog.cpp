#include "panels/DiagLayerStructRefsDialog.h"

#include <algorithm>

#include "panels/resources/panel_resource.h"

CDiagLayerStructRefsDialog::CDiagLayerStructRefsDialog(ODBObject* object, bool readOnly)
    : m_link(object && object->isA(eOmxClass_LogicalLink) ? object : nullptr) {
    linkPanelResources();
    this->readOnly = readOnly;
}

CDiagLayerStructRefsDialog::~CDiagLayerStructRefsDialog() = default;

BOOL CDiagLayerStructRefsDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // The groups and their edits are placed by shareWidth, at every size and reference change.
    m_protocolRef.SubclassDlgItem(IDC_LINK_PROTOCOL_REF, this);
    m_functionalGroupRef.SubclassDlgItem(IDC_LINK_FUNCTIONALGROUP_REF, this);
    m_baseVariantRef.SubclassDlgItem(IDC_LINK_BASEVARIANT_REF, this);
    if (auto* link = omxCast<OmxLogicalLink>(m_link.get())) {
        m_protocolRef.bindTyped(link, nullptr, readOnly);
        m_functionalGroupRef.bindTyped(link, nullptr, readOnly);
        m_baseVariantRef.bindTyped(link, nullptr, readOnly);
    }
    shareWidth();
    return TRUE;
}

BEGIN_MESSAGE_MAP(CDiagLayerStructRefsDialog, CSubDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

void CDiagLayerStructRefsDialog::OnSize(UINT type, int cx, int cy) {
    CSubDialog::OnSize(type, cx, cy);
    shareWidth();
}

void CDiagLayerStructRefsDialog::onObjectChanged(ODBObject* object) {
    CSubDialog::onObjectChanged(object);
    if (object && m_link && object->getId() == m_link->getId()) shareWidth();
}

void CDiagLayerStructRefsDialog::shareWidth() {
    const UINT groupIds[3] = {IDC_LINK_PROTOCOL_GROUP, IDC_LINK_FUNCTIONALGROUP_GROUP, IDC_LINK_BASEVARIANT_GROUP};
    CEdit* edits[3] = {&m_protocolRef, &m_functionalGroupRef, &m_baseVariantRef};
    CWnd* groups[3];
    for (int i = 0; i < 3; ++i) {
        groups[i] = GetDlgItem(static_cast<int>(groupIds[i]));
        if (!groups[i] || !edits[i]->GetSafeHwnd()) return;
    }
    CRect client, first, edit;
    GetClientRect(&client);
    groups[0]->GetWindowRect(&first);
    ScreenToClient(&first);
    edits[0]->GetWindowRect(&edit);
    ScreenToClient(&edit);
    const int inset = edit.left - first.left, gap = inset / 2;
    // The margin left of the first group is kept right of the third.
    const int left = first.left, available = client.right - 2 * left - 2 * gap;
    // What each group needs: its reference's text or its caption, whichever is longer, with margins.
    int need[3], total = 0;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    for (int i = 0; i < 3; ++i) {
        CString text, caption;
        edits[i]->GetWindowText(text);
        groups[i]->GetWindowText(caption);
        need[i] = std::max<int>(dc.GetTextExtent(text).cx + 8, dc.GetTextExtent(caption).cx + inset) + 2 * inset;
        total += need[i];
    }
    dc.SelectObject(old);
    int width[3];
    for (int i = 0; i < 3; ++i) width[i] = total <= available ? need[i] : available * need[i] / std::max(total, 1);
    // The third reaches the right edge and takes what is left.
    width[2] = std::max(0, available - width[0] - width[1]);
    int x = left;
    for (int i = 0; i < 3; ++i) {
        CRect group;
        groups[i]->GetWindowRect(&group);
        ScreenToClient(&group);
        groups[i]->MoveWindow(x, group.top, width[i], group.Height());
        CRect field;
        edits[i]->GetWindowRect(&field);
        ScreenToClient(&field);
        edits[i]->MoveWindow(x + inset, field.top, std::max(0, width[i] - 2 * inset), field.Height());
        x += width[i] + gap;
    }
}
