/*
 * Supplies the dialog templates and the per-test setup and teardown of the editors' bench. Each
 * test gets a new database holding one committed base variant, and a host window created from the
 * registered template and attached to the manager; teardown undoes this in reverse, window first
 * and database last.
 */
#include "editor_fixture.h"

#include <cstdlib>

#include "platform/mfc/afxres.h"
#include "tests/support/testdata.h"

namespace edtest {

AFX_RESOURCES(editor_test_resources) {
    // Static storage keeps the item array valid after this function returns. A combo's height of
    // 80 includes its dropped list, so the 15-unit row step still fits.
    static const AFX_DLGITEM hostItems[] = {
        RcEditText(IDC_EDIT1, 7, 7, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcEditText(IDC_EDIT2, 7, 22, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcEditText(IDC_EDIT3, 7, 37, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcEditText(IDC_EDIT4, 7, 52, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        RcComboBox(IDC_COMBO1, 140, 7, 100, 80, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        RcComboBox(IDC_COMBO2, 140, 22, 100, 80, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        RcComboBox(IDC_DROPLIST, 140, 37, 100, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        RcAutoCheckBox(u"Check 1", IDC_CHECK1, 140, 52, 80, 10),
        RcAutoCheckBox(u"Check 2", IDC_CHECK2, 140, 64, 80, 10),
        RcLText(u"", IDC_FRAME, 7, 80, 150, 60),
        RcLText(u"", IDC_FRAME_DISABLED, 160, 80, 100, 60, WS_DISABLED),
    };
    AfxRegisterDialogTemplate({IDD_HOST, u"Editors", 0, 0, 270, 150,
                               DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, hostItems,
                               AFX_DIALOG_ITEMS_COUNT(hostItems)});
    static const AFX_DLGITEM panelItems[] = {
        RcEditText(IDC_PANEL_EDIT, 2, 2, 80, 12),
    };
    AfxRegisterDialogTemplate({IDD_PANEL, u"", 0, 0, 100, 40, DS_SETFONT | DS_CONTROL | WS_CHILD, 0, nullptr, 8,
                               panelItems, AFX_DIALOG_ITEMS_COUNT(panelItems)});
}

std::filesystem::path testdataDir() { return kelmot::test::testdataDir(); }

void Bench::SetUp() {
    // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
    // TearDown, which must cope with a half-built bench.
    ASSERT_TRUE(manager.openDatabase(tmp.file("editors.qyd"), false)) << u8(manager.getLastError());
    container = manager.getDatabaseRoot()->appendDiagLayerContainers();
    variant = container->appendBaseVariants();
    variant->setShortName(u"BV");
    dds = variant->getOrCreateDiagDataDictionarySpec();
    db()->commit(true);
    ASSERT_TRUE(host.Create(IDD_HOST, nullptr));
    host.setDbManager(&manager);
}

void Bench::TearDown() {
    // No window exists if SetUp stopped before Create succeeded.
    if (host.GetSafeHwnd()) host.DestroyWindow();
    // The fixture's members outlive TearDown, so the element pointers are emptied here, while the
    // database is still open.
    container = OmxDiagLayerContainerPtr();
    variant = OmxBaseVariantPtr();
    dds = OmxDiagDataDictionarySpecPtr();
    manager.closeDatabase(true, false);
}

}  // namespace edtest
