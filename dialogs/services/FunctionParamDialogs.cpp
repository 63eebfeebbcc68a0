/*
 * Lays out and fills the pages of function parameters, with the shared work in one base class.
 * CFunctionParamPage::initPage places the controls by the ids it was given, hosts the naming
 * panel, binds the DIAG-COMM and link fields to the connector, and hosts the physical-type panel.
 * It asks the derived class for what depends on the parameter's class, through connector,
 * bindOwnFields and physicalType, in that order. The derived classes cast the page's element to
 * their own model class and otherwise run alike.
 */
#include "dialogs/services/FunctionParamDialogs.h"

#include "dialogs/services/resources/job_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "panels/PhysicalTypeDialog.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "panels/resources/panel_resource.h"

IMPLEMENT_DYNAMIC(CFunctionParamPage, CElementPage)
IMPLEMENT_DYNAMIC(CFunctionInParamDialog, CFunctionParamPage)
IMPLEMENT_DYNAMIC(CFunctionOutParamDialog, CFunctionParamPage)

namespace {
constexpr const char16_t* kTopic = u"Kelmot.chm::/Html/839388A4DE9A1744A3A0A9FF725B510F.html";
// The values fill FunctionParamIds by position: after the template id, 2904 is connectorGroup,
// 2912 diagCommGroup, 2905 diagComm, and so on to 2911 for physicalTypeFrame. The control ids are
// plain ints, so two swapped entries would still compile and put controls in the wrong place.
const FunctionParamIds kInIds{IDD_FUNCTION_IN_PARAM, 2904, 2912, 2905, 2913, 2906, 2907, 2908, 2909, 2910, 2911};
const FunctionParamIds kOutIds{IDD_FUNCTION_OUT_PARAM, 2900, 2914, 2902, 2915, 2901, 2898, 2899, 2896, 2897, 2903};
}  // namespace

// The page keeps a reference to ids, not a copy, so the table must outlive the page; kInIds and
// kOutIds do, having static storage.
CFunctionParamPage::CFunctionParamPage(const PropertyPageArgs& args, DbObjectClass cls, const FunctionParamIds& ids)
    : CElementPage(args.element, cls, args.manager, args.readOnly, args.doc, nullptr, kTopic), m_ids(ids) {
    linkJobPageResources();
}

void CFunctionParamPage::initPage() {
    const FunctionParamIds& i = m_ids;
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(IDC_NAME_FRAME, 0, AlignKind::HeightFixed, 0, namingFrameHeight(*this));
    // From here the boxes are tied from the inside out: a group gets its top, its field is placed
    // below that top, and the group's bottom then follows the field. A changed field height thus
    // carries through to the groups below.
    layout.AddItem(i.connectorGroup, IDC_NAME_FRAME, AlignKind::TopAtBottom, 3);
    layout.AddItem(i.connectorGroup, 0, AlignKind::StretchKeepRight, 0);
    layout.AddItem(i.diagCommGroup, i.connectorGroup, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(i.diagCommGroup, i.connectorGroup, AlignKind::WidthPercent, 50, -8);
    layout.AddItem(i.diagComm, i.diagCommGroup, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(i.diagComm, i.diagCommGroup, AlignKind::WidthOf, -10);
    layout.AddItem(i.diagCommGroup, i.diagComm, AlignKind::BottomAtBottom, kGroupBottom);
    layout.AddItem(i.linkGroup, i.connectorGroup, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(i.linkGroup, i.diagCommGroup, AlignKind::LeftAtRight, 4);
    layout.AddItem(i.linkGroup, i.connectorGroup, AlignKind::RightAtRight, -5);
    layout.AddItem(i.link, i.linkGroup, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(i.link, i.linkGroup, AlignKind::LeftAtLeft, 5);
    layout.AddItem(i.link, i.linkGroup, AlignKind::RightAtRight, -5);
    layout.AddItem(i.linkGroup, i.link, AlignKind::BottomAtBottom, kGroupBottom);
    // The outer group closes on the DIAG-COMM box, not on the link box beside it, so those two
    // need fields of equal height to end level.
    layout.AddItem(i.connectorGroup, i.diagCommGroup, AlignKind::BottomAtBottom, kGroupBottom);
    layout.AddItem(i.interfaceGroup, i.connectorGroup, AlignKind::TopAtBottom, 4);
    layout.AddItem(i.interfaceGroup, 0, AlignKind::WidthPercent, 50, -8);
    layout.AddItem(i.interfaceRef, i.interfaceGroup, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(i.interfaceRef, i.interfaceGroup, AlignKind::WidthOf, -10);
    layout.AddItem(i.interfaceGroup, i.interfaceRef, AlignKind::BottomAtBottom, kGroupBottom);
    layout.AddItem(i.unitGroup, i.interfaceGroup, AlignKind::TopAtBottom, 4);
    layout.AddItem(i.unitGroup, i.interfaceGroup, AlignKind::WidthOf, 0);
    layout.AddItem(i.unit, i.unitGroup, AlignKind::TopAtTop, kGroupTop);
    layout.AddItem(i.unit, i.unitGroup, AlignKind::WidthOf, -10);
    layout.AddItem(i.unitGroup, i.unit, AlignKind::BottomAtBottom, kGroupBottom);
    layout.AddItem(i.physicalTypeFrame, i.connectorGroup, AlignKind::TopAtBottom, 4);
    layout.AddItem(i.physicalTypeFrame, i.interfaceGroup, AlignKind::LeftAtRight, 4);
    layout.AddItem(i.physicalTypeFrame, 0, AlignKind::StretchKeepRight, 0);
    // Sharing the unit group's bottom makes the right-hand frame span the interface and unit boxes
    // together.
    layout.AddItem(i.physicalTypeFrame, i.unitGroup, AlignKind::BottomAtBottom, 0);

    hostPanel(m_nameFrame, IDC_NAME_FRAME,
              new CSnLnDescSubDlg(m_element.get(), m_readOnly, getDbManager(), true, false, false), IDD_SNLNDESC_SUBDLG);
    // The connector is taken once; without one the two fields show nothing and make none.
    const ODBObjectPtr link = connector();
    m_diagComm.SubclassDlgItem(i.diagComm, this);
    m_diagComm.bindTyped(omxCast<OmxFunctionDiagCommConnector>(link.get()), nullptr, m_readOnly);
    m_logicalLink.SubclassDlgItem(i.link, this);
    m_logicalLink.bindTyped(omxCast<OmxFunctionDiagCommConnector>(link.get()), nullptr, m_readOnly);
    // This reaches the derived override because initPage runs on a finished object; from the base
    // constructor the function would still be pure virtual.
    bindOwnFields();
    // The temporary pointer returned by physicalType lives until the whole statement ends, so the
    // raw pointer stays valid while the panel is built and hosted.
    hostPanel(m_physicalTypeFrame, i.physicalTypeFrame, new CPhysicalTypeDialog(physicalType().get(), m_readOnly),
              IDD_PHYSICAL_TYPE);
}

CFunctionInParamDialog::CFunctionInParamDialog(const PropertyPageArgs& args) : CFunctionParamPage(args, eOmxClass_FunctionInParam, kInIds) {}

void CFunctionInParamDialog::bindOwnFields() {
    auto* param = omxCast<OmxFunctionInParam>(m_element.get());
    m_interface.SubclassDlgItem(m_ids.interfaceRef, this);
    m_interface.bindTyped(param, nullptr, m_readOnly);
    m_unit.SubclassDlgItem(m_ids.unit, this);
    m_unit.bindTyped(param, nullptr, m_readOnly);
}

ODBObjectPtr CFunctionInParamDialog::connector() const {
    auto* param = omxCast<OmxFunctionInParam>(m_element.get());
    // An element of another class gives an empty pointer, and initPage then binds both connector
    // fields to nothing.
    return param ? ODBObjectPtr(param->getFunctionDiagCommConnector()) : ODBObjectPtr();
}

ODBObjectPtr CFunctionInParamDialog::physicalType() const {
    auto* param = omxCast<OmxFunctionInParam>(m_element.get());
    return param ? ODBObjectPtr(param->getPhysicalType()) : ODBObjectPtr();
}

CFunctionOutParamDialog::CFunctionOutParamDialog(const PropertyPageArgs& args) : CFunctionParamPage(args, eOmxClass_FunctionOutParam, kOutIds) {}

// The steps match the in-parameter's, but m_interface has another control type and the cast
// another model class, so the code sits in each derived class.
void CFunctionOutParamDialog::bindOwnFields() {
    auto* param = omxCast<OmxFunctionOutParam>(m_element.get());
    m_interface.SubclassDlgItem(m_ids.interfaceRef, this);
    m_interface.bindTyped(param, nullptr, m_readOnly);
    m_unit.SubclassDlgItem(m_ids.unit, this);
    m_unit.bindTyped(param, nullptr, m_readOnly);
}

ODBObjectPtr CFunctionOutParamDialog::connector() const {
    auto* param = omxCast<OmxFunctionOutParam>(m_element.get());
    return param ? ODBObjectPtr(param->getFunctionDiagCommConnector()) : ODBObjectPtr();
}

ODBObjectPtr CFunctionOutParamDialog::physicalType() const {
    auto* param = omxCast<OmxFunctionOutParam>(m_element.get());
    return param ? ODBObjectPtr(param->getPhysicalType()) : ODBObjectPtr();
}
