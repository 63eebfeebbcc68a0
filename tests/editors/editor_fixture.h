// The editors' test bench: a host dialog that is a DbView of a real DbManager on a new database
// file in a temporary folder, with edit, combo, check-box and frame items to subclass.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "editors/DbControl.h"
#include "platform/orvadb/meta.h"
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

// The element class of a field: the argument of its family template, or of its bound-element base.
template <class T> T* boundElementOf(CBoundElement<T>&);
template <template <class> class F, class T> T* boundElementOf(F<T>&);
template <class F> using BoundElementOf = std::remove_pointer_t<decltype(boundElementOf(std::declval<F&>()))>;

// An element of the class, detached, with every scalar member filled in: a field that read it
// without looking at its class would show something.
inline ODBObjectPtr filledElement(ODB* db, DbObjectClass cls) {
    ODBObjectPtr o = orvadb::createDetached(db, cls);
    if (!o) return o;
    for (const orvadb::MemberMeta* m : o->getClassMeta()->members) {
        switch (m->kind) {
        case orvadb::MemberKind::Text: orvadb::setText(o.get(), m, u"7"); break;
        case orvadb::MemberKind::Int:
        case orvadb::MemberKind::UInt:
        case orvadb::MemberKind::Int64: orvadb::setInt(o.get(), m, 7); break;
        case orvadb::MemberKind::Double: orvadb::setDouble(o.get(), m, 7.5); break;
        case orvadb::MemberKind::Bool: orvadb::setBool(o.get(), m, true); break;
        default: break;
        }
    }
    return o;
}

// Every instance of a family table formats as the empty text no object, and an element of each
// other element class of the table.
template <class Table>
void expectEveryInstanceFormatsOnlyItsOwnClass() {
    TempDir tmp;
    ODB* db = createKelmotDb(tmp.file("classes.qyd").GetString());
    ASSERT_TRUE(db);
    {
        auto table = std::make_unique<Table>();
        std::vector<ODBObjectPtr> elements;
        std::set<DbObjectClass> classes;
        auto collect = [&](auto& f) {
            const DbObjectClass cls = omxClassIdOf<BoundElementOf<std::remove_reference_t<decltype(f)>>>;
            if (classes.insert(cls).second)
                if (ODBObjectPtr e = filledElement(db, cls)) elements.push_back(e);
        };
        std::apply([&](auto&... field) { (collect(field), ...); }, *table);
        ASSERT_GE(elements.size(), 2u);
        auto check = [&](auto& f) {
            using T = BoundElementOf<std::remove_reference_t<decltype(f)>>;
            CString t = u"stale";
            f.formatValue(nullptr, t);
            EXPECT_TRUE(t.IsEmpty()) << typeid(f).name();
            for (const ODBObjectPtr& e : elements) {
                if (omxCast<T>(e.get())) continue;   // its own class, or one derived from it
                t = u"stale";
                f.formatValue(e.get(), t);
                EXPECT_TRUE(t.IsEmpty()) << typeid(f).name() << " formats an element of class " << e->getClassId()
                                         << " as \"" << u8(t) << "\"";
            }
        };
        std::apply([&](auto&... field) { (check(field), ...); }, *table);
    }
    db->release();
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
