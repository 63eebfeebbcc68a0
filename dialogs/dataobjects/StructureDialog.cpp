/*
 * Builds the property page of a structure element on top of CElementPage. The constructor gives
 * the base class the element, its expected class and the help topic; initPage then registers the
 * layout rules, puts the naming and parameter panels into their frames and ties the two fields to
 * the dialog's controls. Panels and fields work on the same element and take the same read-only
 * flag, and the class holds no state besides these controls.
 */
#include "dialogs/dataobjects/StructureDialog.h"

#include "dialogs/dataobjects/LayoutRules.h"
#include "dialogs/dataobjects/resources/resource.h"
#include "dialogs/dataobjects/resources/structure_resource.h"
#include "panels/ParamListDialogs.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "panels/resources/param_panel_resource.h"

IMPLEMENT_DYNAMIC(CStructureDialog, CElementPage)

namespace structure_page {

// The visibility and byte-size groups side by side under the naming frame, the parameters below.
constexpr LayoutRule kRules[] = {
    {IDC_STRUCT_VISIBILITY_GROUP, IDC_STRUCT_NAME_FRAME, AlignKind::TopAtBottom, 8}, {IDC_STRUCT_VISIBILITY_GROUP, 0, AlignKind::LeftAtLeft, 8},
    {IDC_STRUCT_VISIBILITY_GROUP, 0, AlignKind::WidthPercent, 35, -16}, {IDC_STRUCT_VISIBILITY_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_STRUCT_VISIBLE, IDC_STRUCT_VISIBILITY_GROUP, AlignKind::LeftAtLeft, 8}, {IDC_STRUCT_VISIBLE, IDC_STRUCT_VISIBILITY_GROUP, AlignKind::RightAtRight, -8},
    {IDC_STRUCT_VISIBLE, IDC_STRUCT_VISIBILITY_GROUP, AlignKind::TopAtTop, 20}, {IDC_STRUCT_VISIBLE, IDC_STRUCT_VISIBILITY_GROUP, AlignKind::BottomAtBottom, -10},
    {IDC_STRUCT_BYTESIZE_GROUP, IDC_STRUCT_VISIBILITY_GROUP, AlignKind::LeftAtRight, 8}, {IDC_STRUCT_BYTESIZE_GROUP, IDC_STRUCT_VISIBILITY_GROUP, AlignKind::TopAtTop, 0},
    {IDC_STRUCT_BYTESIZE_GROUP, 0, AlignKind::RightAtRight, -8}, {IDC_STRUCT_BYTESIZE_GROUP, 0, AlignKind::HeightFixed, 0, 52},
    {IDC_STRUCT_BYTESIZE, IDC_STRUCT_BYTESIZE_GROUP, AlignKind::LeftAtLeft, 8}, {IDC_STRUCT_BYTESIZE, IDC_STRUCT_BYTESIZE_GROUP, AlignKind::RightAtRight, -8},
    {IDC_STRUCT_BYTESIZE, IDC_STRUCT_BYTESIZE_GROUP, AlignKind::TopAtTop, 20}, {IDC_STRUCT_BYTESIZE, IDC_STRUCT_BYTESIZE_GROUP, AlignKind::BottomAtBottom, -10},
    {IDC_STRUCT_PARAMS_FRAME, 0, AlignKind::LeftAtLeft, 8}, {IDC_STRUCT_PARAMS_FRAME, IDC_STRUCT_VISIBILITY_GROUP, AlignKind::TopAtBottom, 8},
    {IDC_STRUCT_PARAMS_FRAME, 0, AlignKind::BottomAtBottom, -8}, {IDC_STRUCT_PARAMS_FRAME, 0, AlignKind::RightAtRight, -8},
};

}  // namespace structure_page

CStructureDialog::CStructureDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Structure, args.manager, args.readOnly, args.doc, nullptr,
                   u"Kelmot.chm::/Html/AEC3DCF198E785418510B7A107EE20E6.html") {
    linkDataObjectResources();
}

void CStructureDialog::initPage() {
    // The naming frame gets its place from this helper, as kRules starts below it with the
    // visibility group 8 under the frame.
    addNamingFrameRules(layout, IDC_STRUCT_NAME_FRAME, namingFrameHeight(*this));
    // Both groups are fixed at 52 high, with the field from 20 below the top to 10 above the
    // bottom, which leaves the field 22.
    addLayoutRules(layout, structure_page::kRules);
    DbManager* manager = getDbManager();
    auto* structure = omxCast<OmxStructure>(m_element.get());
    hostPanel(m_nameFrame, IDC_STRUCT_NAME_FRAME, new CSnLnDescSubDlg(structure, m_readOnly, manager, true, false, false),
              IDD_SNLNDESC_SUBDLG);
    hostPanel(m_paramsFrame, IDC_STRUCT_PARAMS_FRAME, new CStructParamDialog(m_element, manager, m_readOnly),
              IDD_STRUCT_PARAMS);
    // The control is attached before it is bound, here and for the byte size, so that bindTyped
    // works on a field that already has its window.
    m_visible.SubclassDlgItem(IDC_STRUCT_VISIBLE, this);
    m_visible.bindTyped(structure, nullptr, m_readOnly);
    m_byteSize.SubclassDlgItem(IDC_STRUCT_BYTESIZE, this);
    // Hexadecimal first.
    m_byteSize.SetPresentationHandling(true, 0);
    // Bound last, when the field already has its presentation.
    m_byteSize.bindTyped(structure, nullptr, m_readOnly);
}
