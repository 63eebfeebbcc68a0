/*
 * Binds three fields to one physical type and keeps them enabled according to its data type, its
 * owner's compu method and the read-only flag. OnInitDialog binds the controls and then calls
 * updateControlStates. Later model changes reach onObjectChanged, which lets through those that
 * concerns accepts, removes attributes that no longer fit when the panel's own data-type combo
 * made the change, and recomputes the states. m_dropping keeps these removals from re-entering
 * that path.
 */
#include "panels/PhysicalTypeDialog.h"

#include "hub/ModelOperation.h"
#include "panels/resources/element_panel_resource.h"

namespace {
constexpr int kUnsigned = 2;
bool isFloat(int type) { return type == 3 || type == 4; }

void setEnabled(CWnd* panel, unsigned id, bool on) {
    if (CWnd* w = panel->GetDlgItem(id)) on ? enableControl(w) : disableControl(w);
}
}  // namespace

CPhysicalTypeDialog::CPhysicalTypeDialog(ODBObject* object, bool readOnly)
    : m_type(object) {
    linkElementPanelResources();
    this->readOnly = readOnly;
}

CPhysicalTypeDialog::~CPhysicalTypeDialog() = default;

BOOL CPhysicalTypeDialog::OnInitDialog() {
    CSubDialog::OnInitDialog();
    // the data-type combo follows the width, the other two take its width
    layout.AddItem(IDC_PHYS_DATATYPE, 0, AlignKind::StretchKeepRight, 8);
    layout.AddItem(IDC_PHYS_RADIX, IDC_PHYS_DATATYPE, AlignKind::WidthOf, 0);
    layout.AddItem(IDC_PHYS_PRECISION, IDC_PHYS_DATATYPE, AlignKind::WidthOf, 0);
    m_dataType.SubclassDlgItem(IDC_PHYS_DATATYPE, this);
    m_radix.SubclassDlgItem(IDC_PHYS_RADIX, this);
    m_precision.SubclassDlgItem(IDC_PHYS_PRECISION, this);
    m_precision.SetPresentationHandling(true, 1);
    if (m_type) {
        m_dataType.bindTyped(m_type.get(), nullptr, readOnly);
        m_radix.bindTyped(m_type.get(), nullptr, readOnly);
        m_precision.bindTyped(m_type.get(), nullptr, readOnly);
    }
    updateControlStates();
    layout.AlignItems(this);
    return TRUE;
}

void CPhysicalTypeDialog::enableControls(int enable) {
    const bool on = enable == 1;
    for (unsigned id : {IDC_PHYS_DATATYPE, IDC_PHYS_DATATYPE_LABEL, IDC_PHYS_RADIX, IDC_PHYS_RADIX_LABEL,
                        IDC_PHYS_PRECISION, IDC_PHYS_PRECISION_LABEL})
        setEnabled(this, id, on);
}

void CPhysicalTypeDialog::updateControlStates() {
    // GetDlgItem needs a window, so a call before the panel is created does nothing.
    if (!GetSafeHwnd()) return;
    if (m_type) {
        const int type = m_type->getBaseDataType();
        setEnabled(this, IDC_PHYS_RADIX, type == kUnsigned);
        setEnabled(this, IDC_PHYS_RADIX_LABEL, type == kUnsigned);
        setEnabled(this, IDC_PHYS_PRECISION, isFloat(type));
        setEnabled(this, IDC_PHYS_PRECISION_LABEL, isFloat(type));
        // The owner's rule comes after the data type's because it can overrule it: under a DOP or
        // DTC-DOP without a compu method, or with one of category 0, all fields go off, even the
        // radix of an unsigned type. Under other owners the data-type field keeps its state.
        ODBObject* owner = m_type.object()->getParent();
        OmxCompuMethodPtr method;
        bool dopOwner = false;
        if (auto* dop = omxCast<OmxDataObjectProp>(owner)) {
            dopOwner = true;
            method = dop->getCompuMethod();
        } else if (auto* dtcDop = omxCast<OmxDtcDop>(owner)) {
            dopOwner = true;
            method = dtcDop->getCompuMethod();
        }
        if (dopOwner) {
            if (method && method->getCategory() != 0) {
                setEnabled(this, IDC_PHYS_DATATYPE, true);
                setEnabled(this, IDC_PHYS_DATATYPE_LABEL, true);
            } else {
                enableControls(0);
            }
        }
    }
    // Last, so that read-only wins over whatever was enabled above.
    if (readOnly || !m_type) enableControls(0);
    Invalidate();
}

bool CPhysicalTypeDialog::concerns(ODBObject* object) const {
    if (!object || !m_type) return false;
    auto* type = m_type.object();
    const uint32_t id = object->getId();
    if (id == type->getId()) return true;
    ODBObject* owner = type->getParent();
    if (!owner) return false;
    if (id == owner->getId()) return true;
    // the owner's compu method: its category decides whether the data type can be chosen
    return object->getClassId() == eOmxClass_CompuMethod && object->getParent() && object->getParent()->getId() == owner->getId();
}

void CPhysicalTypeDialog::onObjectChanged(ODBObject* object) {
    // concerns also rejects null, which the getId call below relies on.
    if (m_dropping || !concerns(object)) return;
    // A change of the type made elsewhere only refreshes the states; it removes nothing.
    if (object->getId() == m_type.object()->getId() && m_dataType.committing)
        dropAttributesOfOtherTypes();
    updateControlStates();
}

void CPhysicalTypeDialog::dropAttributesOfOtherTypes() {
    if (readOnly || m_dataType.isManagerBlocked()) return;
    CFlagGuard guard(m_dropping);
    // The type after the pick: a change from 2 to 3 removes the radix and keeps the precision, a
    // change to 1 removes both.
    const int type = m_type->getBaseDataType();
    // With the pick of the data type one step: a refused removal takes back the pick too.
    completeModelOperation(m_dataType.getDbManager(), [&] {
        if (type != kUnsigned && m_type->hasDisplayRadix()) m_type->removeDisplayRadix();
        if (!isFloat(type) && m_type->hasPrecision()) m_type->removePrecision();
    });
    m_radix.refresh();
    m_precision.refresh();
}
