// The panels' test host: a page (a CColDialog and DbView) of a real DbManager on a new database
// file in a temporary folder, with one frame that builds any panel and one editable list.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "editors/DialogBases.h"
#include "lists/EditListControl.h"
#include "platform/mfc/afxapp.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

namespace panelstest {

constexpr UINT IDD_PANEL_HOST = 9300;
constexpr UINT IDC_PANEL_FRAME = 9301;
constexpr UINT IDC_HOST_LIST = 9302;

using kelmot::test::u8;
inline std::string u8(const MString& s) { return orvadb::toUtf8(s); }

struct TempDir {
    std::filesystem::path dir;
    TempDir() {
        char tmpl[] = "/tmp/kelmot_panels_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
    CString file(const char* n) const { return CString((dir / n).string().c_str()); }
};

// The user picks the entry with that item data: selection, then the two notifications.
inline void pickItemData(CWnd* panel, CComboBox& combo, int value) {
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int>(combo.GetItemData(i)) == value) combo.SetCurSel(i);
    const WPARAM id = static_cast<WPARAM>(combo.GetDlgCtrlID());
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
}

// The application object: the profile that lists and panels keep their settings in.
struct TestApp : CWinApp {
    TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

// The element page that hosts the panel.
class CPanelHost : public CColDialog, public DbView {
public:
    CPanelHost() = default;
    ~CPanelHost() override { destroyView(); }
    CSubDlgFrame frame;
};

// A host on a fresh database with one base variant and its data dictionary.
struct PanelHost : ::testing::Test {
    TestApp app;
    TempDir tmp;
    DbManager manager{nullptr};
    CPanelHost host;
    OmxDiagLayerContainerPtr container;
    OmxBaseVariantPtr variant;
    OmxDiagDataDictionarySpecPtr dds;

    void SetUp() override;
    void TearDown() override;
    // Builds panel (owned by the frame from now on) from its template inside the host's frame.
    template <class Panel>
    Panel* show(Panel* panel, UINT templateId, bool readOnly = false) {
        host.frame.createSubDialog(panel, templateId, readOnly);
        return panel;
    }
    ODB* db() const { return manager.getDatabase(); }
};

}  // namespace panelstest
