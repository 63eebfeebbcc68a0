/*
 * Registers the host page's dialog template and gives each panel test its database and window.
 * SetUp fills and commits the new database before it creates the host, connects it to the manager
 * and subclasses its frame; TearDown destroys the window first and closes the database last.
 */
#include "panel_fixture.h"

#include "platform/mfc/afxres.h"

namespace panelstest {

AFX_RESOURCES(panel_test_resources) {
    static const AFX_DLGITEM hostItems[] = {
        RcLText(u"", IDC_PANEL_FRAME, 4, 4, 400, 260),
        RcControl(u"", IDC_HOST_LIST, u"SysListView32", LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
                  4, 268, 400, 80),
    };
    AfxRegisterDialogTemplate({IDD_PANEL_HOST, u"Panels", 0, 0, 410, 352,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, hostItems,
                               AFX_DIALOG_ITEMS_COUNT(hostItems)});
}

void PanelHost::SetUp() {
    ASSERT_TRUE(manager.openDatabase(tmp.file("panels.qyd"), false)) << u8(manager.getLastError());
    container = manager.getDatabaseRoot()->appendDiagLayerContainers();
    container->setShortName(u"DLC");
    variant = container->appendBaseVariants();
    variant->setShortName(u"BV");
    dds = variant->getOrCreateDiagDataDictionarySpec();
    db()->commit(true);
    ASSERT_TRUE(host.Create(IDD_PANEL_HOST, nullptr));
    host.setDbManager(&manager);
    ASSERT_TRUE(host.frame.SubclassDlgItem(IDC_PANEL_FRAME, &host));
}

void PanelHost::TearDown() {
    if (host.GetSafeHwnd()) host.DestroyWindow();
    // The fixture's pointers into the database are emptied before it closes, so none of them
    // outlives the objects it refers to.
    container = OmxDiagLayerContainerPtr();
    variant = OmxBaseVariantPtr();
    dds = OmxDiagDataDictionarySpecPtr();
    manager.closeDatabase(true, false);
}

}  // namespace panelstest
