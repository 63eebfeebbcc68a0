// Figures of the table and unit pages (printed; over its bar a figure is marked "OVER"): the
// table page over 10,000 own and 2,000 referenced rows opened, its grid of referenced rows
// rebuilt after another table changed; the unit page over 500 groups of a UNIT-SPEC of 5,000 units
// opened, and one check click over 50 selected groups.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dialogs/dataobjects/TableDialog.h"
#include "dialogs/dataobjects/UnitDialog.h"
#include "dialogs/dataobjects/resources/table_unit_resource.h"
#include "hub/DbManager.h"
#include "navigators/PropertyPages.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "platform/win32/commctrl.h"

namespace tableunitbench {

// The bar itself still counts as kept, since only a strictly greater time is marked. The
// comparison uses the unrounded value: 300.04 ms against a bar of 300 prints as 300.0 and is
// marked all the same.
void figure(const char* what, double ms, double bar) {
    std::printf("%-60s %8.1f ms  (bar %.0f ms)%s\n", what, ms, bar, ms > bar ? "  OVER" : "");
}
double elapsedMs(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }
// Takes its own copy, so the sort leaves the caller's rounds in order. Three rounds give index 1,
// the middle one; an even count gives the upper of the two middle values, and an empty list gives
// 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
// Pads to five digits, so 42 becomes ROW_00042 and names sort in numeric order up to 99999.
MString numbered(const char16_t* prefix, int i) {
    CString s;
    s.Format(u"%s_%05d", prefix, i);
    return MString(s.GetString());
}

template <class Page>
Page* open(ODBObject* element, DbManager& manager, CWnd& host, UINT templateId) {
    PropertyPageArgs args;
    args.element = element;
    args.manager = &manager;
    // Read from the manager at the moment of opening, so the current location has to be set before
    // a page is opened.
    args.layer = manager.getCurrentDiagLayer().object();
    auto* page = new Page(args);
    page->Create(templateId, &host);
    return page;
}
// The window goes while the page object is still whole, then the object is freed. Whatever is
// wanted from the page, such as its item counts, has to be read before this call.
void close(CDialog* page) {
    page->DestroyWindow();
    delete page;
}

}  // namespace tableunitbench

// small: the smoke run's sizes, a tenth of the figures'.
void runTableUnitFigures(DbManager& manager, CWnd& host, ODBObject* variant, bool small) {
    using namespace tableunitbench;
    const int scale = small ? 10 : 1;
    ODB* db = manager.getDatabase();
    OmxDiagDataDictionarySpecPtr dd = OmxDiagLayerPtr(variant)->getOrCreateDiagDataDictionarySpec();
    // Undo recording stays off for the fill, so its thousands of changes are not recorded, and is
    // on again before the commit that ends the fill.
    db->setUndoRecording(false);
    manager.suspendNotifications(false);
    // The third table gets no rows and nothing refers to it. Changing it later is a change outside
    // both the opened table and the rows its page shows.
    OmxTablePtr table = dd->appendTables(), other = dd->appendTables(), changed = dd->appendTables();
    table->setShortName(u"BENCH_TABLE");
    other->setShortName(u"BENCH_REFERENCED");
    changed->setShortName(u"BENCH_CHANGED");
    for (int i = 0; i < 10000 / scale; ++i) {
        OmxTableRowPtr row = table->appendTableRows();
        row->setShortName(numbered(u"ROW", i));
        row->setKey(orvadb::fromUtf8(std::to_string(i)));
    }
    for (int i = 0; i < 2000 / scale; ++i) {
        OmxTableRowPtr row = other->appendTableRows();
        row->setShortName(numbered(u"REF", i));
        table->appendTableRowRefs()->setTargetTarget(row.object());
    }
    OmxUnitSpecPtr units = dd->getOrCreateUnitSpec();
    std::vector<OmxUnitPtr> unitList;
    for (int i = 0; i < 5000 / scale; ++i) {
        unitList.push_back(units->appendUnits());
        unitList.back()->setShortName(numbered(u"UNIT", i));
    }
    for (int g = 0; g < 500 / scale; ++g) {
        OmxUnitGroupPtr group = units->appendUnitGroups();
        group->setShortName(numbered(u"GROUP", g));
        group->setCategory(eOmxUnitGroupCategory_Country);
        // Group g takes units 10g to 10g + 9: group 499 ends at unit 4999, and in the small run
        // group 49 ends at unit 499. Each unit is thus in exactly one group, and the modulo only
        // matters if the sizes are changed.
        for (int k = 0; k < 10; ++k) group->addUnitRefs(unitList[(g * 10 + k) % unitList.size()].object());
    }
    manager.suspendNotifications(true);
    db->setUndoRecording(true);
    db->commit(true);
    manager.setCurrentLocation(variant);

    std::vector<double> opens, rebuilds;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        auto* page = open<CTableDialog>(table.object(), manager, host, IDD_TABLE);
        opens.push_back(elapsedMs(t));
        t.start();
        // The value alternates B, A, B, so each round makes a real change. The commit lies inside
        // the timed span, and the page has to be still open for its reaction to be counted.
        changed->setSemantic(round % 2 ? u"A" : u"B");
        db->commit(true);
        rebuilds.push_back(elapsedMs(t));
        // A quick time for a grid that was not filled would mislead, so both counts are compared
        // after the clock has been read. A mismatch is printed but the round still enters the
        // medians.
        if (page->m_rows.GetItemCount() != 10000 / scale || page->m_rowRefs.GetItemCount() != 2000 / scale)
            std::printf("table page: rows missing\n");
        close(page);
    }
    figure("table page, 10,000 own and 2,000 referenced rows: open", median(opens), 300);
    figure("table page: referenced rows rebuilt after a changed TABLE", median(rebuilds), 50);

    std::vector<double> unitOpens, clicks;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        auto* page = open<CUnitDialog>(unitList[0].object(), manager, host, IDD_UNIT);
        unitOpens.push_back(elapsedMs(t));
        CMembershipCheckList& list = page->m_groups;
        // Passing the same flag as state and mask touches the selection bit alone. The clock is
        // restarted after this loop, so selecting the rows is not part of the click.
        for (int i = 0; i < std::min(50, list.GetItemCount()); ++i) list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        t.start();
        // Sets the opposite of the present state, because setting a state the row already has
        // might do no work.
        list.SetCheck(0, list.GetCheck(0) ? FALSE : TRUE);
        clicks.push_back(elapsedMs(t));
        close(page);
    }
    figure("unit page, 500 groups of a UNIT-SPEC of 5,000 units: open", median(unitOpens), 100);
    figure("unit page: one check click over 50 selected groups", median(clicks), 50);
}
