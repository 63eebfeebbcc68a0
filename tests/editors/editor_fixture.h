// The editors' test bench: a host dialog that is a DbView of a real DbManager on a new database
// file in a temporary folder, with edit, combo, check-box and frame items to subclass.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <tuple>
#include <string>

#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "editors/DbControl.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/kelmot_test_support.h"

namespace edtest {

constexpr UINT IDD_HOST = 9100;
constexpr UINT IDC_EDIT1 = 9101, IDC_EDIT2 = 9102, IDC_EDIT3 = 9103, IDC_EDIT4 = 9104;
constexpr UINT IDC_COMBO1 = 9111, IDC_COMBO2 = 9112, IDC_DROPLIST = 9113;
constexpr UINT IDC_CHECK1 = 9121, IDC_CHECK2 = 9122;
constexpr UINT IDC_FRAME = 9131, IDC_FRAME_DISABLED = 9132;
constexpr UINT IDD_PANEL = 9140;
constexpr UINT IDC_PANEL_EDIT = 9141;

using kelmot::test::u8;
inline std::string u8(const MString& s) { return orvadb::toUtf8(s); }

struct TempDir {
    std::filesystem::path dir;
    TempDir() {
        char tmpl[] = "/tmp/kelmot_editors_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
    CString file(const char* n) const { return CString((dir / n).string().c_str()); }
};

// The page that hosts the fields.
class CHostDialog : public CDialog, public DbView {
public:
    CHostDialog() = default;
    ~CHostDialog() override { destroyView(); }
};

// The real test data folder; empty when absent.
std::filesystem::path testdataDir();

// A host on a fresh database, with one base variant and its data dictionary.
struct Bench : ::testing::Test {
    TempDir tmp;
    DbManager manager{nullptr};
    CHostDialog host;
    OmxDiagLayerContainerPtr container;
    OmxBaseVariantPtr variant;
    OmxDiagDataDictionarySpecPtr dds;

    void SetUp() override;
    void TearDown() override;
    CString text(UINT id) const {
        CString t;
        host.GetDlgItem(id)->GetWindowText(t);
        return t;
    }
    // The control's window text replaced as the user would by typing (one EN_CHANGE).
    void setText(CWnd& control, const char16_t* t) { control.SetWindowText(t); }
    // The focus leaves the control: its reflected EN_KILLFOCUS.
    void leave(CWnd& control) {
        host.SendMessage(WM_COMMAND, MAKEWPARAM(control.GetDlgCtrlID(), EN_KILLFOCUS),
                         reinterpret_cast<LPARAM>(control.GetSafeHwnd()));
    }
    ODB* db() const { return manager.getDatabase(); }
};

// Every instance of a family table formats no object as the empty text.
template <class Table>
void expectEveryInstanceFormatsNullAsEmpty() {
    auto table = std::make_unique<Table>();
    std::apply([](auto&... field) {
        auto check = [](auto& f) {
            CString t = u"stale";
            f.formatValue(nullptr, t);
            EXPECT_TRUE(t.IsEmpty());
        };
        (check(field), ...);
    }, *table);
}

// A creator that makes an element on request and counts the requests.
struct CountingCreator : CVDlgCtrlParent {
    ODBObjectPtr element;
    std::function<ODBObjectPtr()> make;
    int asked = 0;
    int cleared = 0;
    bool keep = true;
    ODBObjectPtr& getOrCreateObject(ODBObjectPtr& out, CDbControl*) override {
        ++asked;
        if (!element && make) element = make();
        out = element;
        return out;
    }
    bool onControlCleared(CDbControl*) override {
        ++cleared;
        return keep;
    }
};

}  // namespace edtest
