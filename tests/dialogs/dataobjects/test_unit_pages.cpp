// The unit and unit group pages on the somersault data: the membership check lists (check,
// uncheck, a click on one of several selected rows, a group that holds another unit of the same
// name), the location kinds that give the unit spec, read-only pages, the unit group page without
// a unit spec, the category and the help topics.
#include <gtest/gtest.h>

#include "platform/orvadb/meta.h"
#include "dialogs/dataobjects/UnitDialog.h"
#include "dialogs/dataobjects/UnitGroupDialog.h"
#include "dialogs/dataobjects/resources/table_unit_resource.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/win32/commctrl.h"
#include "tests/support/kelmot_test_support.h"
#include "unit_pages_fixture.h"

namespace unitpagetest {

using Rows = std::vector<std::string>;

// Selects exactly the named rows of the list.
void selectRows(CMembershipCheckList& list, std::initializer_list<const char*> names) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (const char* name : names) list.SetItemState(rowOf(list, name), LVIS_SELECTED, LVIS_SELECTED);
}

TEST_F(UnitPagesFixture, UnitPageChecksGroupsByTheUnitsShortName) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxUnitPtr second = unit(u"second");
    OmxUnitGroupPtr duration = group(u"european_duration");
    ASSERT_TRUE(second && duration);
    // Two more groups, and one that holds another unit named "second" of another spec.
    OmxUnitGroupPtr speeds = unitSpec->appendUnitGroups(), all = unitSpec->appendUnitGroups(), twin = unitSpec->appendUnitGroups();
    speeds->setShortName(u"speeds");
    all->setShortName(u"all");
    twin->setShortName(u"twin");
    OmxComparamSubsetPtr other = root()->appendComparamSubsets();
    OmxUnitPtr otherSecond = other->getOrCreateUnitSpec()->appendUnits();
    otherSecond->setShortName(u"second");
    twin->addUnitRefs(otherSecond.object());
    db()->commit(true);

    auto* page = show<CUnitDialog>(second.object(), base);
    ASSERT_TRUE(page);
    CMembershipCheckList& list = page->m_groups;
    EXPECT_EQ(checkRows(list), (Rows{"all [ ]", "european_duration [x]", "speeds [ ]", "twin [x]"}));
    EXPECT_TRUE(list.IsWindowEnabled());

    // Unchecking removes this unit's reference only; checking adds exactly one.
    list.SetCheck(rowOf(list, "european_duration"), FALSE);
    EXPECT_EQ(unitRefs(duration), (Rows{"minute"}));
    list.SetCheck(rowOf(list, "european_duration"), TRUE);
    EXPECT_EQ(unitRefs(duration), (Rows{"minute", "second"}));
    EXPECT_EQ(unitRefs(speeds), Rows{});

    // The twin group holds the other "second", so it counts as holding this one: unchecking
    // removes that reference, and the row stays unchecked.
    const int twinRow = rowOf(list, "twin");
    list.SetCheck(twinRow, FALSE);
    EXPECT_EQ(twin->getUnitRefsCount(), 0u);
    EXPECT_FALSE(list.GetCheck(twinRow));

    // A click on the box of one of three selected rows gives all three its check.
    selectRows(list, {"all", "speeds", "twin"});
    list.SetCheck(rowOf(list, "speeds"), TRUE);
    EXPECT_EQ(checkRows(list), (Rows{"all [x]", "european_duration [x]", "speeds [x]", "twin [x]"}));
    EXPECT_EQ(unitRefs(all), (Rows{"second"}));
    EXPECT_EQ(unitRefs(speeds), (Rows{"second"}));
    ASSERT_EQ(twin->getUnitRefsCount(), 1u);
    EXPECT_EQ(twin->getUnitRefsTarget(0).get(), second.object());
    list.SetCheck(rowOf(list, "all"), FALSE);
    EXPECT_EQ(checkRows(list), (Rows{"all [ ]", "european_duration [x]", "speeds [ ]", "twin [ ]"}));
    EXPECT_EQ(unitRefs(all), Rows{});
    EXPECT_EQ(unitRefs(twin), Rows{});

    // Each click is one undo step; undo brings the checks back with the group.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    const auto before = unitRefs(speeds);
    list.SetCheck(rowOf(list, "speeds"), TRUE);
    EXPECT_EQ(unitRefs(speeds), (Rows{"second"}));
    db()->undo();
    manager.notifyReload();
    EXPECT_EQ(unitRefs(speeds), before);
    EXPECT_FALSE(list.GetCheck(rowOf(list, "speeds")));

    // The row of a group deleted while the page is shown keeps its place and writes nothing.
    const int speedsRow = rowOf(list, "speeds");
    ASSERT_TRUE(unitSpec->removeUnitGroups(speeds.object()));
    db()->commit(true);
    const auto untouched = modelState();
    list.SetCheck(speedsRow, TRUE);
    EXPECT_EQ(modelState(), untouched);
    EXPECT_FALSE(list.GetCheck(speedsRow));
    EXPECT_EQ(unitRefs(speeds), Rows{});

    page->SendMessage(WM_HELP, 0, 0);
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/47CCD35337371A4FAC0FB857B074E5E0.html"});
    kelmot::test::captureWindow(page, "unit_page_second.png");
}

TEST_F(UnitPagesFixture, UnitFieldsAndReadOnlyPage) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxUnitPtr minute = unit(u"minute");
    auto* page = show<CUnitDialog>(minute.object(), base);
    ASSERT_TRUE(page);
    CString text;
    page->m_factor.GetWindowText(text);
    EXPECT_EQ(u8(text), "60");
    page->m_dimension.GetWindowText(text);
    EXPECT_EQ(u8(text), "->   time");
    page->m_factor.SetWindowText(u"2.5x");
    EXPECT_DOUBLE_EQ(minute->getFactorSiToUnit(), 2.5);
    page->m_factor.SetWindowText(u"");
    EXPECT_FALSE(minute->hasFactorSiToUnit());
    page->m_displayName.SetWindowText(u"");
    EXPECT_TRUE(minute->hasDisplayName());
    db()->commit(true);

    blockEdits = true;
    page = show<CUnitDialog>(unit(u"second").object(), base);
    blockEdits = false;
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->m_groups.IsWindowEnabled());
    EXPECT_EQ(checkRows(page->m_groups), (Rows{"european_duration [x]"}));
    for (CEdit* edit : std::initializer_list<CEdit*>{&page->m_factor, &page->m_offset, &page->m_displayName})
        EXPECT_TRUE(edit->GetStyle() & ES_READONLY);
    manager.setEditBlocked(false);

    // Blocked while the page is open: a click changes neither the group nor, for long, the box.
    page = show<CUnitDialog>(unit(u"second").object(), base);
    ASSERT_TRUE(page);
    manager.setEditBlocked(true);
    OmxUnitGroupPtr duration = group(u"european_duration");
    page->m_groups.SetCheck(rowOf(page->m_groups, "european_duration"), FALSE);
    EXPECT_EQ(unitRefs(duration), (Rows{"second", "minute"}));
    EXPECT_EQ(checkRows(page->m_groups), (Rows{"european_duration [x]"}));
    manager.setEditBlocked(false);
}

// Which unit spec each location kind gives, for both pages.
TEST_F(UnitPagesFixture, LocationKindsGiveTheirUnitSpec) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxUnitPtr second = unit(u"second");
    OmxUnitGroupPtr duration = group(u"european_duration");
    OmxComparamSubsetPtr iso = subsetNamed(u"ISO_15765_2");
    ASSERT_TRUE(iso);
    ODBObject* subset = iso.object();
    OmxUnitSpecPtr subsetUnits = iso->getUnitSpec();
    ASSERT_TRUE(subsetUnits && subsetUnits->findUnits(u"ms"));
    subsetUnits->appendUnitGroups()->setShortName(u"subset_group");
    OmxMultipleEcuJobSpecPtr jobs = root()->appendMultipleEcuJobSpecs();
    OmxUnitSpecPtr jobUnits = jobs->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec();
    jobUnits->appendUnitGroups()->setShortName(u"job_group");
    jobUnits->appendUnits()->setShortName(u"job_unit");
    OmxEcuConfigPtr config = root()->appendEcuConfigs();
    OmxUnitSpecPtr configUnits = config->getOrCreateConfigDataDictionarySpec()->getOrCreateUnitSpec();
    configUnits->appendUnitGroups()->setShortName(u"config_group");
    OmxEcuConfigPtr bare = root()->appendEcuConfigs();
    db()->commit(true);

    struct Case {
        const char* name;
        ODBObject* location;
        Rows groups;   // rows of the unit page of "second"
        Rows units;    // rows of the unit group page of european_duration
    };
    const Case cases[] = {
        {"base variant", base, {"european_duration [x]"}, {"celsius [ ]", "minute [x]", "second [x]"}},
        {"comparam subset", subset, {"subset_group [ ]"}, {"ms [ ]", "us [ ]"}},
        {"multiple-ECU-job spec", jobs.object(), {"job_group [ ]"}, {"job_unit [ ]"}},
        {"ECU configuration", config.object(), {"config_group [ ]"}, {}},
        {"ECU configuration without data dictionary", bare.object(), {}, {}},
        {"no location", nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.setCurrentLocation(c.location);
        auto* unitPage = show<CUnitDialog>(second.object());
        ASSERT_TRUE(unitPage);
        EXPECT_EQ(checkRows(unitPage->m_groups), c.groups);
        auto* groupPage = show<CUnitGroupDialog>(duration.object());
        ASSERT_TRUE(groupPage);
        EXPECT_EQ(checkRows(groupPage->m_units), c.units);
    }
    kelmot::test::captureWindow(show<CUnitDialog>(subsetUnits->findUnits(u"ms").object(), subset), "unit_page_ms.png");
}

TEST_F(UnitPagesFixture, UnitGroupPageChecksUnitsAndCategory) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxUnitGroupPtr duration = group(u"european_duration");
    auto* page = show<CUnitGroupDialog>(duration.object(), base);
    ASSERT_TRUE(page);
    CMembershipCheckList& list = page->m_units;
    EXPECT_EQ(checkRows(list), (Rows{"celsius [ ]", "minute [x]", "second [x]"}));
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);

    list.SetCheck(rowOf(list, "celsius"), TRUE);
    EXPECT_EQ(unitRefs(duration), (Rows{"second", "minute", "celsius"}));
    selectRows(list, {"celsius", "minute"});
    list.SetCheck(rowOf(list, "minute"), FALSE);
    EXPECT_EQ(unitRefs(duration), (Rows{"second"}));
    EXPECT_EQ(checkRows(list), (Rows{"celsius [ ]", "minute [ ]", "second [x]"}));

    // A reference added elsewhere shows with the next change of a unit.
    duration->addUnitRefs(unit(u"celsius").object());
    db()->commit(true);
    EXPECT_FALSE(list.GetCheck(rowOf(list, "celsius")));
    unit(u"celsius")->setDisplayName(u"degC");
    db()->commit(true);
    EXPECT_TRUE(list.GetCheck(rowOf(list, "celsius")));

    // The category: the enumeration's texts in order; a pick writes at once; clear writes the
    // first category, which a unit group must keep.
    CComboBox& combo = page->m_category;
    ASSERT_EQ(combo.GetCount(), 2);
    CString text;
    combo.GetLBText(0, text);
    EXPECT_EQ(u8(text), "COUNTRY");
    EXPECT_EQ(combo.GetCurSel(), 0);
    combo.SetCurSel(1);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GROUP_CATEGORY, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    EXPECT_EQ(duration->getCategory(), eOmxUnitGroupCategory_EquivUnits);
    page->m_category.clear();
    EXPECT_EQ(duration->getCategory(), eOmxUnitGroupCategory_Country);
    EXPECT_TRUE(duration->hasCategory());
    EXPECT_EQ(combo.GetCurSel(), 0);

    topics.clear();
    page->SendMessage(WM_HELP, 0, 0);
    EXPECT_EQ(topics, std::vector<std::string>{"Kelmot.chm::/Html/8AA79ABEC5825F439C2CA45F433897F7.html"});
    kelmot::test::captureWindow(page, "unit_group_page_european_duration.png");

    blockEdits = true;
    page = show<CUnitGroupDialog>(duration.object(), base);
    blockEdits = false;
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->m_units.IsWindowEnabled());
    EXPECT_FALSE(page->m_category.IsWindowEnabled());
    manager.setEditBlocked(false);
}

// european_duration with second and a third UNIT-REF whose unit is missing, shown as this row.
const char* const kGoneUnitRow = "->   GONE.id (unresolved)";
OmxUnitGroupPtr durationWithAGoneUnit(UnitPagesFixture& f) {
    OmxUnitGroupPtr duration = f.group(u"european_duration");
    duration->addUnitRefs(f.unit(u"second").object());
    orvadb::getReferenceAt(duration.object(), duration->getClassMeta()->member("UnitRefs"), 2)->setOdxLink(u"GONE.id");
    f.db()->commit(true);
    return duration;
}

// A UNIT-REF whose unit is missing stands ticked among the units, as a reference field shows
// it; unticked, it goes in one step, and its undo brings the row back.
TEST_F(UnitPagesFixture, AUnitReferenceThatResolvesToNothingIsShownTickedAndUntickingDeletesIt) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    const std::string gone = kGoneUnitRow;
    OmxUnitGroupPtr duration = durationWithAGoneUnit(*this);
    auto* page = show<CUnitGroupDialog>(duration.object(), base);
    ASSERT_TRUE(page);
    CMembershipCheckList& list = page->m_units;
    const Rows shown{gone + " [x]", "celsius [ ]", "minute [x]", "second [x]"};   // sorted
    EXPECT_EQ(checkRows(list), shown);
    const uint32_t before = db()->getUndoCount();
    list.SetCheck(rowOf(list, gone.c_str()), FALSE);
    EXPECT_EQ(unitRefs(duration), (Rows{"second", "minute"}));
    EXPECT_EQ(checkRows(list), (Rows{"celsius [ ]", "minute [x]", "second [x]"}));
    EXPECT_EQ(db()->getUndoCount(), before + 1);
    db()->undo();
    manager.notifyReload();
    EXPECT_EQ(unitRefs(duration), (Rows{"second", "minute", "?"}));
    EXPECT_EQ(checkRows(list), shown);
}

// Del on the chosen row does what unticking does: the reference to nothing goes in one step, and
// so does a unit's membership; a unit not in the group stays out.
TEST_F(UnitPagesFixture, DelInTheUnitListUnticksTheChosenRow) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    const std::string gone = kGoneUnitRow;
    OmxUnitGroupPtr duration = durationWithAGoneUnit(*this);
    auto* page = show<CUnitGroupDialog>(duration.object(), base);
    ASSERT_TRUE(page);
    CMembershipCheckList& list = page->m_units;
    const struct {
        const char* row;
        Rows refs;   // the group's UNIT-REFS after Del on the row
        bool step;
    } steps[] = {
        {gone.c_str(), {"second", "minute"}, true},
        {"celsius", {"second", "minute"}, false},
        {"minute", {"second"}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        const uint32_t before = db()->getUndoCount();
        const int row = rowOf(list, step.row);
        ASSERT_GE(row, 0);
        list.SetFocus();
        for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, i == row ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
        kelmot::test::pressKey(&list, Qt::Key_Delete);
        EXPECT_EQ(unitRefs(duration), step.refs);
        EXPECT_EQ(db()->getUndoCount(), before + (step.step ? 1 : 0));
    }
    EXPECT_EQ(checkRows(list), (Rows{"celsius [ ]", "minute [ ]", "second [x]"}));
}

// Without a UNIT-SPEC at the location the page shows only its empty, enabled list: no names
// panel, and a category combo left empty and unbound.
TEST_F(UnitPagesFixture, UnitGroupPageWithoutUnitSpecShowsOnlyAnEmptyList) {
    if (!loadSomersault()) GTEST_SKIP() << doptest::kNoSomersault;
    OmxUnitGroupPtr duration = group(u"european_duration");
    manager.setCurrentLocation(nullptr);
    auto* page = show<CUnitGroupDialog>(duration.object());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_units.GetItemCount(), 0);
    EXPECT_TRUE(page->m_units.IsWindowEnabled());
    EXPECT_TRUE(page->m_units.GetExtendedStyle() & LVS_EX_CHECKBOXES);
    EXPECT_EQ(page->m_nameFrame.getSubDialog(), nullptr);
    auto* category = static_cast<CComboBox*>(page->GetDlgItem(IDC_GROUP_CATEGORY));
    ASSERT_TRUE(category);
    EXPECT_EQ(category->GetCount(), 0);
    EXPECT_FALSE(page->m_category.GetSafeHwnd());
}

}  // namespace unitpagetest
