/*
 * Builds the page on which a reference sets the value of a complex comparam: a value panel on the
 * left half, the two reference groups stacked on the right. The panel is hosted between binding
 * and enabling the shared reference fields.
 */
#include "dialogs/layers/ComplexComparamValueDialog.h"

#include "dialogs/layers/BaseValueDialog.h"
#include "dialogs/layers/BaseValueHost.h"
#include "dialogs/layers/ComparamFields.h"
#include "dialogs/layers/resources/link_resource.h"

IMPLEMENT_DYNAMIC(CComplexComparamValueDialog, CComparamRefPage)

void CComplexComparamValueDialog::initPage() {
    addNamingFrameRules(layout, *this, IDC_REF_NAMING_FRAME);
    layout.AddItem(IDC_REF_VALUE_FRAME, IDC_REF_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_REF_VALUE_FRAME, 0, AlignKind::LeftAtLeft, 8);
    layout.AddItem(IDC_REF_VALUE_FRAME, 0, AlignKind::WidthPercent, 50, -16);
    layout.AddItem(IDC_REF_VALUE_FRAME, 0, AlignKind::BottomAtBottom, -16);
    addGroupBesideRules(layout, IDC_REF_PROTOCOL_GROUP, IDC_REF_VALUE_FRAME);
    layout.AddItem(IDC_REF_PROTOCOL_GROUP, 0, AlignKind::RightAtRight, -16);
    // The helper leaves the width of a column's first group alone, so this single group needs the
    // WidthOf rule that follows.
    addGroupColumnRules(layout, IDC_REF_PROTOCOL_GROUP, IDC_REF_PROTOCOL_GROUP, 0, &IDC_REF_PROT_STACK_GROUP, 1);
    layout.AddItem(IDC_REF_PROT_STACK_GROUP, IDC_REF_PROTOCOL_GROUP, AlignKind::WidthOf, 0);
    addFieldInGroupRules(layout, IDC_REF_PROTOCOL, IDC_REF_PROTOCOL_GROUP, true);
    addFieldInGroupRules(layout, IDC_REF_PROT_STACK, IDC_REF_PROT_STACK_GROUP, true);

    bindReferenceFields();
    hostPanel(m_valueFrame, IDC_REF_VALUE_FRAME, newReferenceValuePanel(m_element.get(), getDbManager(), m_readOnly),
              IDD_BASE_VALUE);
    enableReferenceFields();
    // Disabling the frame is enough to block input to the whole panel, because Windows gives no
    // mouse or keyboard input to the children of a disabled window.
    m_valueFrame.EnableWindow(!m_readOnly);
}
