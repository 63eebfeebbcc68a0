/*
 * Shows one unit group with its category and a check list of units, where a tick means that the
 * group refers to the unit. initPage fills the list before it decides whether the rest of the page
 * is set up. Clicks and the Del key end in the same place, the list's onItemChanged, which writes
 * the references and reports whether a step must be committed. Undo and redo rebuild the rows,
 * while a changed unit only sets the ticks again.
 */
#include "dialogs/dataobjects/UnitGroupDialog.h"

#include "dialogs/dataobjects/TableUnitLayout.h"
#include "dialogs/dataobjects/resources/table_unit_resource.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CUnitGroupDialog, CElementPage)

BEGIN_MESSAGE_MAP(CUnitGroupDialog, CElementPage)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_GROUP_UNITS, OnUnitItemChanged)
    ON_NOTIFY(LVN_KEYDOWN, IDC_GROUP_UNITS, OnUnitKeydown)
END_MESSAGE_MAP()

namespace {
// Shared by every unit group page.
bool unitGroupPageGuard = false;
}  // namespace

CUnitGroupDialog::CUnitGroupDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_UnitGroup, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/8AA79ABEC5825F439C2CA45F433897F7.html") {
    linkTableUnitResources();
    linkPanelResources();
}

void CUnitGroupDialog::initPage() {
    addNamingFrameAcross(layout, *this, IDC_DOP_NAMING_FRAME);
    addGroupColumn(layout, IDC_DOP_NAMING_FRAME, &IDC_GROUP_CATEGORY_GROUP, 1, 35);
    // With fillDown false the field gets no rule for its bottom edge, so the 0 passed for bottom
    // has no effect.
    addFieldInGroup(layout, IDC_GROUP_CATEGORY, IDC_GROUP_CATEGORY_GROUP, 0, false);
    layout.AddItem(IDC_GROUP_UNITS_GROUP, IDC_GROUP_CATEGORY_GROUP, AlignKind::LeftAtRight, 8);
    layout.AddItem(IDC_GROUP_UNITS_GROUP, IDC_DOP_NAMING_FRAME, AlignKind::TopAtBottom, 8);
    layout.AddItem(IDC_GROUP_UNITS_GROUP, 0, AlignKind::RightAtRight, -8);
    layout.AddItem(IDC_GROUP_UNITS_GROUP, 0, AlignKind::BottomAtBottom, -8);
    addFieldInGroup(layout, IDC_GROUP_UNITS, IDC_GROUP_UNITS_GROUP, 8);

    m_units.SubclassDlgItem(IDC_GROUP_UNITS, this);
    OmxUnitSpecPtr unitSpec = currentUnitSpec(getDbManager());
    // This also runs with a null spec: fill then empties the list, sets the styles and returns
    // without adding rows.
    m_units.fill(m_element.get(), unitSpec, false, LVS_EX_FULLROWSELECT);
    // Without a unit unitSpec at the location the page ends here: an empty, enabled list, no names
    // panel and an unbound category.
    if (!unitSpec) return;
    m_units.EnableWindow(!m_readOnly);

    auto* panel = new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false);
    hostPanel(m_nameFrame, IDC_DOP_NAMING_FRAME, panel, IDD_SNLNDESC_SUBDLG);
    m_category.SubclassDlgItem(IDC_GROUP_CATEGORY, this);
    m_category.bindTyped(omxCast<OmxUnitGroup>(m_element.get()), nullptr, m_readOnly);
}

void CUnitGroupDialog::OnUnitItemChanged(NMHDR* header, LRESULT* result) {
    if (result) *result = 0;
    if (m_units.onItemChanged(*reinterpret_cast<NMLISTVIEW*>(header), unitGroupPageGuard, isWritable())) commitStep();
}

void CUnitGroupDialog::OnUnitKeydown(NMHDR* header, LRESULT* result) {
    if (result) *result = 0;
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
    // A read-only page must stop here, before a tick is touched.
    if (!key || key->wVKey != VK_DELETE || !isWritable()) return;
    // The first change unticks every chosen row (the list's own rule for a selection).
    for (int i = m_units.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_units.GetNextItem(i, LVNI_SELECTED))
        if (m_units.GetCheck(i)) {
            // SetCheck sends LVN_ITEMCHANGED before it returns, so OnUnitItemChanged does the
            // whole work inside this call. With rows 1, 3 and 4 selected and 3 and 4 ticked,
            // unticking row 3 also unticks row 4, and both leave in one step. Going on with the
            // loop would find nothing left to untick.
            m_units.SetCheck(i, FALSE);
            break;
        }
}

void CUnitGroupDialog::onObjectChanged(ODBObject* object) {
    // Units are matched by short name, so a renamed unit can gain or lose its tick.
    if (object && object->getClassId() == eOmxClass_Unit && m_units.GetSafeHwnd()) m_units.recompute();
}

void CUnitGroupDialog::onReload() {
    CElementPage::onReload();
    // Rows of references to nothing come and go with the step.
    m_units.refill();
}
