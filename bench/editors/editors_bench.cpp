// Field editors: one keystroke on a page of 1,000 registered editors (20 on the typed element),
// and formatValue of list cells over 100,000 elements per kind of family.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "editors/choice/ChoiceFamilies.h"
#include "editors/numeric/NumericFamilies.h"
#include "editors/reference/RefFamilies.h"
#include "editors/text/NameFamilies.h"
#include "editors/typed/TypedValue.h"
#include "platform/orvadb/odb.h"

namespace {

// Joins a window with the database view that the editors sit on. The destructor calls destroyView
// itself, so the view part is taken down before either base class is destroyed.
class CPage : public CWnd, public DbView {
public:
    ~CPage() override { destroyView(); }
};

double microseconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    char tmpl[] = "/tmp/kelmot_editors_bench_XXXXXX";
    // mkdtemp fills in the X characters of the array above, which is why that is not a pointer to
    // a literal.
    const std::filesystem::path dir = mkdtemp(tmpl);
    {
        // The manager and everything bound to it live in this inner block, so they are gone before
        // the folder is removed at the end of main.
        DbManager manager(nullptr);
        if (!manager.openDatabase(CString((dir / "bench.qyd").string().c_str()), false)) return 1;
        auto dds = manager.getDatabaseRoot()->appendDiagLayerContainers()->appendBaseVariants()
                       ->getOrCreateDiagDataDictionarySpec();
        auto unit = dds->getOrCreateUnitSpec()->appendUnits();
        unit->setShortName(u"km_h");
        unit->setOdxId(u"ID.km_h");
        std::vector<OmxDataObjectPropPtr> dops;
        for (int i = 0; i < 100000; ++i) {
            dops.push_back(dds->appendDataObjectProps());
            // All 100,000 elements refer to the same unit, so the reference figure resolves one
            // target again and again.
            dops.back()->setUnitRefTarget(unit.object());
            // The bit lengths run from 0 to 99,999, so no two elements give the hex column the
            // same number; the category on the next line cycles through 1, 2 and 3.
            dops.back()->getOrCreateDiagCodedType()->setBitLength(static_cast<uint32_t>(i));
            dops.back()->getOrCreateCompuMethod()->setCategory(static_cast<int32_t>(1 + i % 3));
        }
        manager.getDatabase()->commit(true);

        CPage page;
        page.CreateEx(0, nullptr, u"page", WS_OVERLAPPED, CRect(0, 0, 800, 600), nullptr, 0);
        page.setDbManager(&manager);
        // The vector owns the editor objects while their windows are children of the page. It is
        // therefore cleared before the page's window is destroyed.
        std::vector<std::unique_ptr<CShortNameStringEdit<OmxNamedObject>>> editors;
        for (int i = 0; i < 1000; ++i) {
            auto e = std::make_unique<CShortNameStringEdit<OmxNamedObject>>();
            e->Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &page, 1000 + i);
            // Editors 0 to 19 share element 0 and each later one has its own, so 1,000 editors
            // cover 981 elements. Elements 1 to 19 have no editor.
            ODBObject* target = dops[i < 20 ? 0 : i].object();
            e->bindTyped(omxCast<OmxNamedObject>(target), nullptr, false);
            editors.push_back(std::move(e));
        }
        constexpr int kKeys = 200;
        double total = 0, best = 1e12;
        CString text;
        for (int k = 0; k < kKeys; ++k) {
            // The text grows by one character per key and starts again at a after z, so no two
            // calls set the same text. The mean covers lengths from 1 to 200.
            text.AppendChar(static_cast<char16_t>(u'a' + k % 26));
            const auto t0 = std::chrono::steady_clock::now();
            // Changes the first editor, whose element 19 other editors also show, while 980
            // editors are bound to other elements.
            editors[0]->SetWindowText(text);
            const double us = microseconds(t0);
            total += us;
            best = std::min(best, us);
        }
        std::printf("keystroke on a page of %zu editors (20 on the element): mean %.1f us, best %.1f us (bar: under 1000 us)\n",
                    editors.size(), total / kKeys, best);

        // Formats without a window: the fields passed in are neither created nor bound. cellOf has
        // to return the element type the field is made for, which is the DOP itself for some and a
        // child of it for others. The sum of the lengths makes use of each result.
        auto perKind = [&](const char* name, CDbControl& field, auto cellOf) {
            CString cell;
            size_t chars = 0;
            const auto t0 = std::chrono::steady_clock::now();
            for (auto& dop : dops) {
                field.formatValue(cellOf(dop), cell);
                chars += static_cast<size_t>(cell.GetLength());
            }
            std::printf("formatValue over %zu elements, %s: %.1f ms (%zu characters; bar: under 100 ms)\n", dops.size(),
                        name, microseconds(t0) / 1000.0, chars);
        };
        CShortNameStringEdit<OmxNamedObject> names;
        perKind("string", names, [](auto& d) { return d.object(); });
        CBitLengthUnsignedEdit<OmxDiagCodedType> hex;
        // Set before the loop, because the presentation belongs to the field and not to the
        // elements.
        hex.SetValuePresentation(e_JQVHex);
        perKind("hex unsigned", hex, [](auto& d) { return d->getDiagCodedType().object(); });
        COmxCompuCategoryCategoryCombo<OmxCompuMethod> category;
        perKind("enumeration", category, [](auto& d) { return d->getCompuMethod().object(); });
        CUnitRefRefCtrl<OmxDataObjectProp> unitRef;
        perKind("ODXLINK reference", unitRef, [](auto& d) { return d.object(); });

        // A typed-value column editor rebound across rows whose DOPs differ row by row.
        auto subset = manager.getDatabaseRoot()->appendComparamSubsets();
        std::vector<OmxComparamPtr> rows;
        const int types[] = {eOmxPhysicalDataType_AUint32, eOmxPhysicalDataType_AInt32,
                             eOmxPhysicalDataType_AFloat64, eOmxPhysicalDataType_ABytefield};
        for (int i = 0; i < 10000; ++i) {
            OmxComparamPtr c = subset->appendComparams();
            OmxDataObjectPropPtr& d = dops[static_cast<size_t>(i)];
            // Cycles through the four types, so neighbouring rows always differ: row 4 is unsigned
            // again after the bytefield of row 3. The default value 12 is the same text
            // throughout.
            d->getOrCreatePhysicalType()->setBaseDataType(types[i % 4]);
            c->setDataObjectPropRefTarget(d.object());
            c->setPhysicalDefaultValue(u"12");
            rows.push_back(c);
        }
        manager.getDatabase()->commit(true);
        CValueAnyValueEdit<OmxComparam> column;
        // Sets up the unsigned child editor before the window exists and before the first bind.
        column.unsignedChild.SetPresentationHandling(true, e_JQVHex);
        column.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 120, 20), &page, 0);
        const auto r0 = std::chrono::steady_clock::now();
        // Only the binds are timed. One editor moves from row to row without being recreated, and
        // meets a new data type each time.
        for (auto& row : rows) column.bind(row.object(), nullptr);
        std::printf("typed-value editor rebound across %zu rows: %.1f us per row (bar: under 100 us)\n", rows.size(),
                    microseconds(r0) / static_cast<double>(rows.size()));
        // This editor and those in the vector are children of the page, so their windows go first,
        // then the page, then the database.
        column.DestroyWindow();

        editors.clear();
        page.DestroyWindow();
        manager.closeDatabase(true, false);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
