/*
 * Builds the page on which a reference overrides the value of a simple comparam. initPage records
 * the layout rules first, then binds the shared reference fields, the value editor and the DOP
 * panel, and settles the enabled state last, when the windows exist.
 */
#include "dialogs/layers/ComparamValueDialog.h"

#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/link_resource.h"
#include "panels/ComparamDOPSubDlg.h"
#include "panels/resources/element_panel_resource.h"

IMPLEMENT_DYNAMIC(CComparamValueDialog, CComparamRefPage)

void CComparamValueDialog::initPage() {
    addNamingFrameRules(layout, *this, IDC_REF_NAMING_FRAME);
    // Value and protocol groups take their widths from these percentages. The protocol stack group
    // has none: it starts beside the protocol group and is stretched to the right edge.
    layout.AddItem(IDC_REF_VALUE_GROUP, 0, AlignKind::WidthPercent, 40, -16);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, 0, AlignKind::WidthPercent, 30, -16);
    // A column of one group gets position and height but no width from the helper, so the
    // percentage above stays in force.
    addGroupColumnRules(layout, IDC_REF_NAMING_FRAME, 0, 8, &IDC_REF_VALUE_GROUP, 1);
    addGroupBesideRules(layout, IDC_REF_PROTOCOL_GROUP, IDC_REF_VALUE_GROUP);
    addGroupBesideRules(layout, IDC_REF_PROT_STACK_GROUP, IDC_REF_PROTOCOL_GROUP);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, 0, AlignKind::RightAtRight, -16);
    addFieldInGroupRules(layout, IDC_REF_VALUE, IDC_REF_VALUE_GROUP, true);
    addFieldInGroupRules(layout, IDC_REF_PROTOCOL, IDC_REF_PROTOCOL_GROUP, true);
    addFieldInGroupRules(layout, IDC_REF_PROT_STACK, IDC_REF_PROT_STACK_GROUP, true);
    layout.AddItem(IDC_REF_DOP_FRAME, IDC_REF_VALUE_GROUP, AlignKind::TopAtBottom, 16);
    layout.AddItem(IDC_REF_DOP_FRAME, IDC_REF_NAMING_FRAME, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_REF_DOP_FRAME, IDC_REF_NAMING_FRAME, AlignKind::RightAtRight, -8);

    bindReferenceFields();
    m_value.SubclassDlgItem(IDC_REF_VALUE, this);
    // Unsigned values are presented with e_JQVHex here, whereas the page of the comparam itself
    // passes 0. As there, this is set before the bind.
    m_value.unsignedChild.SetPresentationHandling(true, e_JQVHex);
    m_value.bindTyped(omxCast<OmxComparamRef>(m_element.get()), nullptr, m_readOnly);
    // The DOP belongs to the comparam: never edited from a reference.
    m_dopFrame.SubclassDlgItem(IDC_REF_DOP_FRAME, this);
    m_dopFrame.createSubDialog(new CComparamDOPSubDlg(OmxComparamRefPtr(m_element.get()), getDbManager(), true, false),
                               IDD_COMPARAM_DOP, true);
    // The value editor wraps an inner window that can be absent. A read-only page disables the
    // inner window and the wrapper together, and only when the inner one exists.
    if (!m_readOnly) {
        m_value.EnableWindow(TRUE);
    } else if (m_value.activeWindow) {
        m_value.activeWindow->EnableWindow(FALSE);
        m_value.EnableWindow(FALSE);
    }
    enableReferenceFields();
    if (m_value.activeWindow) m_value.activeWindow->SetFocus();
}
