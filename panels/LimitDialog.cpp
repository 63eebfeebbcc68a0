/*
 * Runs the small panel that edits one limit: a value field and an interval type combo, both bound
 * to the same limit object. OnInitDialog attaches the controls and binds them; setLimit repeats
 * only the binding. Input into a panel without a limit comes to getOrCreateObject, which asks the
 * creator for one and keeps it.
 */
#include "panels/LimitDialog.h"

#include "panels/resources/element_panel_resource.h"

CLimitDialog::CLimitDialog(OmxLimitPtr limit, CVDlgCtrlParent* creator, bool readOnly, int valueKind)
    : m_limit(std::move(limit)), m_creator(creator), m_valueKind(valueKind) {
    linkElementPanelResources();
    // The parameter hides the member of the same name, so the member is reached through this.
    this->readOnly = readOnly;
}

CLimitDialog::~CLimitDialog() = default;

BOOL CLimitDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // the value at the left edge, the interval type to its right up to the right edge
    layout.AddItem(IDC_LIMIT_VALUE, 0, AlignKind::LeftAtLeft, 2);
    layout.AddItem(IDC_LIMIT_VALUE, 0, AlignKind::TopAtTop, 2);
    layout.AddItem(IDC_LIMIT_VALUE, 0, AlignKind::WidthPercent, 50, -4);
    layout.AddItem(IDC_LIMIT_INTERVAL, IDC_LIMIT_VALUE, AlignKind::LeftAtRight, 4);
    layout.AddItem(IDC_LIMIT_INTERVAL, IDC_LIMIT_VALUE, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_LIMIT_INTERVAL, 0, AlignKind::RightAtRight, -2);
    // Only one of the two value editors is attached to the control, so setLimit must choose by the
    // same m_valueKind.
    if (m_valueKind == kValueText) {
        m_valueText.SubclassDlgItem(IDC_LIMIT_VALUE, this);
        m_valueText.bindTyped(m_limit.get(), this, readOnly);
    } else {
        m_typedValue.SubclassDlgItem(IDC_LIMIT_VALUE, this);
        m_typedValue.bindTyped(m_limit.get(), this, readOnly);
    }
    m_intervalType.SubclassDlgItem(IDC_LIMIT_INTERVAL, this);
    m_intervalType.bindTyped(m_limit.get(), this, readOnly);
    layout.AlignItems(this);
    return TRUE;
}

ODBObjectPtr& CLimitDialog::getOrCreateObject(ODBObjectPtr& out, CDbControl* control) {
    // Cleared first, so a read-only panel or a creator without an answer gives null and not the
    // caller's old object.
    out = ODBObjectPtr();
    if (readOnly) return out;
    if (!m_limit && m_creator) {
        ODBObjectPtr created;
        m_creator->getOrCreateObject(created, control);
        m_limit = created;
    }
    if (m_limit) out = m_limit;
    return out;
}

void CLimitDialog::setLimit(OmxLimitPtr limit) {
    m_limit = std::move(limit);
    // Before the window exists the limit is only stored; OnInitDialog binds it later.
    if (!GetSafeHwnd()) return;
    if (m_valueKind == kValueText)
        m_valueText.bindTyped(m_limit.get(), this, readOnly);
    else
        m_typedValue.bindTyped(m_limit.get(), this, readOnly);
    m_intervalType.bindTyped(m_limit.get(), this, readOnly);
}

CLimitDialog* limitPanelOf(CDbControl* control) {
    CWnd* field = control ? control->controlWnd() : nullptr;
    // a typed value's child hands its input to the field, whose parent is the panel
    return field ? dynamic_cast<CLimitDialog*>(field->GetParent()) : nullptr;
}

int limitFrameHeight(CDialog* host, UINT frameId) {
    CRect row(0, 0, 0, 16);
    // Turns the 16 dialog units into pixels for the host's font, so the height is read after this
    // call.
    host->MapDialogRect(&row);
    return row.Height() + frameTitleHeight(host->GetDlgItem(frameId)) + 2 * kFrameLines;
}
