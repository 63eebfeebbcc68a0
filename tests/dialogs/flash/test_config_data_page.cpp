// The configuration data page: the ECU variant references following the chosen valid base
// variant, New through the selection and Delete of exactly the selected references, the tab
// remembered, and the real configuration data as a user sees it.
#include <algorithm>

#include "dialogs/flash/ConfigDataDialog.h"
#include "flash_fixture.h"
#include "tests/support/list_rows.h"

using namespace flashtest;

namespace configdatatests {

// Returns the texts of the first column in sorted order, so that expectations hold whatever order
// the list shows its rows in.
std::vector<std::string> sortedColumn(CEditListControl& list) {
    std::vector<std::string> out = kelmot::test::listColumn(list, 0);
    std::sort(out.begin(), out.end());
    return out;
}

// Reads the references from the model, not from the page, so a test can check what was stored
// apart from what is shown. The names come without the "SN   " that the list puts before them,
// sorted as in sortedColumn.
std::vector<std::string> snRefs(const OmxValidBaseVariantPtr& valid) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < valid->getEcuVariantRefsCount(); ++i)
        out.push_back(orvadb::toUtf8(valid->getEcuVariantRefs(i)->getSnRef()));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace configdatatests

using namespace configdatatests;

// A test calls build, then openPage, then chooseValid: openPage needs configData, and chooseValid
// reads the rows of the opened page.
struct ConfigDataPage : FlashPageFixture {
    OmxConfigDataPtr configData;
    OmxValidBaseVariantPtr first, second;
    CConfigDataDialog* page = nullptr;

    // Valid base variants referencing EV_1..EV_4 and EV_9; two configuration records.
    void build() {
        OmxEcuConfigPtr config = root()->appendEcuConfigs();
        config->setShortName(u"EC");
        configData = config->appendConfigDatas();
        configData->setShortName(u"CD");
        // The two hold different numbers of references and no name in common, so rows left over
        // from the other one would show in a comparison.
        first = configData->appendValidBaseVariants();
        for (const char16_t* name : {u"EV_1", u"EV_2", u"EV_3", u"EV_4"}) first->addEcuVariantRefsSnRef(name);
        second = configData->appendValidBaseVariants();
        second->addEcuVariantRefsSnRef(u"EV_9");
        for (const char16_t* name : {u"CR_1", u"CR_2"}) configData->appendConfigRecords()->setShortName(name);
        db()->commit(true);
    }
    void openPage(int tab) {
        // Set before the page opens, since the page is expected to come up on the remembered tab.
        setTabPage(u"ConfigData", tab);
        page = open<CConfigDataDialog>(364, configData.object());
        ASSERT_NE(page, nullptr);
    }
    void chooseValid(const OmxValidBaseVariantPtr& valid) {
        // Rows are matched by the object behind them, as the valid base variants built here get no
        // name to look for.
        for (int r = 0; r < page->m_validBaseVariants.GetItemCount(); ++r)
            if (page->m_validBaseVariants.getRowObject(r).get() == valid.object()) {
                page->m_validBaseVariants.setCurrentRow(r);
                // The page's selection handler is called directly, with the same object as the row
                // just made current.
                page->onListSelection(valid.object());
                return;
            }
        ADD_FAILURE() << "no row for the valid base variant";
    }
};

TEST_F(ConfigDataPage, ReferencesFollowTheChosenValidBaseVariant) {
    build();
    openPage(1);
    EXPECT_EQ(page->m_tabs.GetCurSel(), 1);
    EXPECT_TRUE(listHasFocus(page->m_validBaseVariants));
    EXPECT_FALSE(page->m_configRecords.IsWindowVisible());
    chooseValid(first);
    EXPECT_EQ(sortedColumn(page->m_ecuVariantRefs),
              (std::vector<std::string>{"SN   EV_1", "SN   EV_2", "SN   EV_3", "SN   EV_4"}));
    // Changing the choice must replace the rows, not add to them: four become one.
    chooseValid(second);
    EXPECT_EQ(sortedColumn(page->m_ecuVariantRefs), (std::vector<std::string>{"SN   EV_9"}));
    EXPECT_EQ(sortedColumn(page->m_configRecords), (std::vector<std::string>{"CR_1", "CR_2"}));
}

TEST_F(ConfigDataPage, NewAddsTheChosenEcuVariantOnceAndDeleteRemovesExactlyTheSelected) {
    build();
    const char16_t* answer = u"EV_5";
    bool ok = true;
    ODBObject* context = nullptr;
    panelSelectors().selectEcuVariantSnRef = [&](ODBObject* c, OmxEcuVariantPtr&, CString& text, DbManager*) {
        context = c;
        text = answer;
        return ok;
    };
    openPage(1);
    chooseValid(first);
    // The focused list decides what New and Delete act on, so focus is set before each command.
    page->m_ecuVariantRefs.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(context, first.object());
    EXPECT_EQ(snRefs(first), (std::vector<std::string>{"EV_1", "EV_2", "EV_3", "EV_4", "EV_5"}));
    EXPECT_EQ(page->m_ecuVariantRefs.GetItemCount(), 5);
    // Cancelled, or OK with no name: nothing added.
    for (bool result : {false, true}) {
        ok = result;
        answer = result ? u"" : u"EV_6";
        page->m_ecuVariantRefs.SetFocus();
        manager.notifyNewCommand();
        EXPECT_EQ(first->getEcuVariantRefsCount(), 5u);
    }
    // Three selected rows in the middle of the list: exactly their references go.
    const std::vector<std::string> chosen = kelmot::test::selectListRows(page->m_ecuVariantRefs, 1, 3);
    page->m_ecuVariantRefs.SetFocus();
    manager.notifyDeleteCommand();
    std::vector<std::string> left = sortedColumn(page->m_ecuVariantRefs);
    ASSERT_EQ(left.size(), 2u);
    for (const std::string& gone : chosen) EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0) << gone;
    std::vector<std::string> stored = snRefs(first);
    // Gives the stored names the list's prefix, so model and page can be compared directly; a
    // common prefix leaves the sorted order as it is.
    for (std::string& s : stored) s = "SN   " + s;
    EXPECT_EQ(stored, left);
    EXPECT_EQ(second->getEcuVariantRefsCount(), 1u);
}

TEST_F(ConfigDataPage, NewAndDeleteOfValidBaseVariantsAndRecordsByTheFocusedGrid) {
    build();
    openPage(0);
    page->m_configRecords.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(configData->getConfigRecordsCount(), 3u);
    EXPECT_EQ(page->m_configRecords.GetItemCount(), 3);
    // SetCurSel sends no selection change notification, so the page is told to switch its contents
    // by the next call.
    page->m_tabs.SetCurSel(1);
    page->showCurrentTab();
    page->m_validBaseVariants.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(configData->getValidBaseVariantsCount(), 3u);
    EXPECT_EQ(page->m_validBaseVariants.GetItemCount(), 3);
    // The two built and the one just added make 3, so this selects every row.
    kelmot::test::selectListRows(page->m_validBaseVariants, 0, 3);
    page->m_validBaseVariants.SetFocus();
    manager.notifyDeleteCommand();
    EXPECT_EQ(configData->getValidBaseVariantsCount(), 0u);
    EXPECT_EQ(page->m_ecuVariantRefs.GetItemCount(), 0) << "no references of a deleted valid base variant";
}

TEST_F(ConfigDataPage, RealConfigurationDataAsAUserSeesIt) {
    if (!importTestFile("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "ecu_config.odx-e is not in the test data";
    ASSERT_GT(root()->getEcuConfigsCount(), 0u);
    OmxConfigDataPtr real = root()->getEcuConfigs(0)->getConfigDatas(0);
    ASSERT_TRUE(real);
    setTabPage(u"ConfigData", 1);
    page = open<CConfigDataDialog>(364, real.object());
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->m_validBaseVariants.GetItemCount(), 0);
    OmxValidBaseVariantPtr valid(page->m_validBaseVariants.getRowObject(0).get());
    page->m_validBaseVariants.setCurrentRow(0);
    page->onListSelection(valid.object());
    // Compared with the model's own count, so the test doesn't depend on how many references the
    // data file holds.
    EXPECT_EQ(page->m_ecuVariantRefs.GetItemCount(), static_cast<int>(valid->getEcuVariantRefsCount()));
    EXPECT_TRUE(capture("config_data.png"));
}
