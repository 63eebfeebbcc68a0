/*
 * Shows one unit with its value fields and a check list of unit groups, where a tick means that
 * the group refers to this unit. initPage lays out the controls, attaches them to their windows
 * and binds them to the element, and from then on the list's notifications drive the writes. A
 * tick goes through the list into the groups' references, and commitStep follows when the model
 * changed. Changes made elsewhere come back through onObjectChanged and onReload, which set the
 * ticks again from the model.
 */
#include "dialogs/dataobjects/UnitDialog.h"

#include "dialogs/dataobjects/TableUnitLayout.h"
#include "dialogs/dataobjects/resources/table_unit_resource.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CUnitDialog, CElementPage)

BEGIN_MESSAGE_MAP(CUnitDialog, CElementPage)
    ON_EN_CHANGE(IDC_UNIT_DIMENSION, OnDimensionRefChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_UNIT_GROUPS, OnUnitGroupItemChanged)
END_MESSAGE_MAP()

namespace {
// Shared by every unit page: the checks given to the selected rows end their own notifications.
bool unitPageGuard = false;
}  // namespace

CUnitDialog::CUnitDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Unit, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/47CCD35337371A4FAC0FB857B074E5E0.html") {
    linkTableUnitResources();
    linkPanelResources();
}

void CUnitDialog::initPage() {
    addNamingFrameAcross(layout, *this, IDC_DOP_NAMING_FRAME);
    // The alignment puts Offset above Factor.
    static const unsigned column[] = {IDC_UNIT_DISPLAY_GROUP, IDC_UNIT_DIMENSION_GROUP, IDC_UNIT_OFFSET_GROUP,
                                      IDC_UNIT_FACTOR_GROUP};
    // The order of the array is the order down the page, since each box hangs from the one before
    // it.
    addGroupColumn(layout, IDC_DOP_NAMING_FRAME, column, 4, 35);
    addFieldInGroup(layout, IDC_UNIT_DISPLAY, IDC_UNIT_DISPLAY_GROUP);
    addFieldInGroup(layout, IDC_UNIT_DIMENSION, IDC_UNIT_DIMENSION_GROUP);
    addFieldInGroup(layout, IDC_UNIT_OFFSET, IDC_UNIT_OFFSET_GROUP);
    addFieldInGroup(layout, IDC_UNIT_FACTOR, IDC_UNIT_FACTOR_GROUP);
    // The groups box takes the width that the column leaves, from 8 right of it to the page's
    // right edge.
    layout.AddItem(IDC_UNIT_GROUPS_GROUP, IDC_UNIT_DISPLAY_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_UNIT_GROUPS_GROUP, IDC_UNIT_DISPLAY_GROUP, AlignKind::TopAtTop, 0);
    layout.AddItem(IDC_UNIT_GROUPS_GROUP, 0, AlignKind::RightAtRight, 0);
    layout.AddItem(IDC_UNIT_GROUPS_GROUP, 0, AlignKind::BottomAtBottom, 0);
    addFieldInGroup(layout, IDC_UNIT_GROUPS, IDC_UNIT_GROUPS_GROUP, 8);

    m_displayName.SubclassDlgItem(IDC_UNIT_DISPLAY, this);
    m_factor.SubclassDlgItem(IDC_UNIT_FACTOR, this);
    m_offset.SubclassDlgItem(IDC_UNIT_OFFSET, this);
    m_dimension.SubclassDlgItem(IDC_UNIT_DIMENSION, this);
    auto* panel = new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false);
    hostPanel(m_nameFrame, IDC_DOP_NAMING_FRAME, panel, IDD_SNLNDESC_SUBDLG);

    OmxUnit* unit = omxCast<OmxUnit>(m_element.get());
    m_displayName.bindTyped(unit, nullptr, m_readOnly);
    m_factor.bindTyped(unit, nullptr, m_readOnly);
    m_offset.bindTyped(unit, nullptr, m_readOnly);
    m_dimension.bindTyped(unit, nullptr, m_readOnly);

    m_groups.SubclassDlgItem(IDC_UNIT_GROUPS, this);
    // Passing true makes the rows unit groups, so this page's unit is the other half of every
    // pair.
    m_groups.fill(m_element.get(), currentUnitSpec(getDbManager()), true, 0);
    m_groups.EnableWindow(!m_readOnly);
}

void CUnitDialog::OnDimensionRefChanged() {
    // The notification can come while m_dimension is not yet attached to its window.
    if (!m_dimension.GetSafeHwnd()) return;
    m_dimension.SetFocus();
    m_dimension.SendMessage(EM_SETSEL, 0, -1);
    m_dimension.SendMessage(EM_SCROLLCARET, 0, 0);
}

void CUnitDialog::OnUnitGroupItemChanged(NMHDR* header, LRESULT* result) {
    if (result) *result = 0;
    // Moving the selection raises this notification too; onItemChanged then returns false and no
    // step is committed.
    if (m_groups.onItemChanged(*reinterpret_cast<NMLISTVIEW*>(header), unitPageGuard, isWritable())) commitStep();
}

void CUnitDialog::onObjectChanged(ODBObject* object) {
    // While the list writes its own changes this call does nothing, because recompute returns
    // early until the writes are done.
    if (object && object->getClassId() == eOmxClass_UnitGroup && m_groups.GetSafeHwnd()) m_groups.recompute();
}

void CUnitDialog::onReload() {
    CElementPage::onReload();
    // Setting the ticks again is enough here: a list of groups gets no rows for unresolved
    // references, which would have to come and go.
    if (m_groups.GetSafeHwnd()) m_groups.recompute();
}
