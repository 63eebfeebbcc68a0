// The task pages of the ECU view, one registration a line.
#include "ecuview/EcuViewPages.h"
#include "ecuview/pages/EcuViewDiagServiceDialog.h"
#include "ecuview/pages/EcuViewEnvDataPages.h"
#include "ecuview/pages/EcuViewErrorMemoryPages.h"
#include "ecuview/pages/EcuViewFunctionalUnitPages.h"
#include "ecuview/pages/EcuViewTablePages.h"
#include "ecuview/pages/EcuViewVariantDlg.h"
#include "ecuview/pages/EcuViewSnLnDescDialog.h"

// Fills the page registry with one factory per page, keyed by the page's class name as a string.
// Registering builds no page: each lambda captures nothing and makes a new dialog from the
// arguments of that call, so the same entry can serve many elements. The dialog comes from a plain
// new, and whoever calls the factory takes over the pointer.
void registerEcuViewPages() {
    // Takes the raw element and no manager, unlike the pages below. Its constructor checks the
    // element's class itself, and the null is the parent window.
    registerEcuViewPage("CEcuViewSnLnDescDialog", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* {
        return new CEcuViewSnLnDescDialog(a.element, a.readOnly, nullptr);
    });
    // The element is wrapped in the handle type the page's constructor expects, here a diagnostic
    // layer. The pages for functional units, error memory and the sets of DTCs, descriptions and
    // environment data objects start from a layer in the same way.
    registerEcuViewPage("CEcuViewVariantDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewVariantDlg(OmxDiagLayerPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewFunctionalUnitsDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewFunctionalUnitsDlg(OmxDiagLayerPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewFunctionalUnitDialog", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewFunctionalUnitDialog(OmxFunctClassPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewDiagServiceDialog", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewDiagServiceDialog(OmxDiagServicePtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewTableDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewTableDlg(OmxTablePtr(a.element), a.manager, a.readOnly); });
    // The one page that uses the caption: it becomes the group name, which selects the tables and
    // forms the title. A null caption is replaced by an empty string before it is dereferenced.
    // The element stays a general object handle, because the page converts it to a dictionary only
    // when it collects the tables.
    registerEcuViewPage("CEcuViewTGSDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewTGSDlg(ODBObjectPtr(a.element), a.caption ? *a.caption : CString(), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewErrorMemoryDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewErrorMemoryDlg(OmxDiagLayerPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewSetOfDTCsDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewSetOfDTCsDlg(OmxDiagLayerPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewDtcGroupDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewDtcGroupDlg(OmxDtcDopPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewDtcDialog", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewDtcDialog(OmxDtcPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewSetOfEnvdatadescsDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewSetOfEnvdatadescsDlg(OmxDiagLayerPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewEnvDataDescDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewEnvDataDescDlg(OmxEnvDataDescPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewEnvdataObjectsDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewEnvdataObjectsDlg(OmxDiagLayerPtr(a.element), a.manager, a.readOnly); });
    registerEcuViewPage("CEcuViewEnvDataDlg", [](const EcuViewPageArgs& a) -> CEcuViewBaseDlg* { return new CEcuViewEnvDataDlg(OmxEnvDataPtr(a.element), a.manager, a.readOnly); });
}
