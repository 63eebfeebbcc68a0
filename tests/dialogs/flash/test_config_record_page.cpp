// The configuration record page: the item tabs and buttons in every order of adding and
// deleting, the remembered tab, the buttons of a page that may not write, and the item panels'
// byte and bit positions as typed.
#include "dialogs/flash/ConfigRecordDialog.h"
#include "flash_fixture.h"
#include "platform/orvadb/internal.h"
#include "tests/support/list_rows.h"

using namespace flashtest;

namespace configrecordtests {

// Opens the configuration record page and checks how its tabs, item buttons and position fields
// follow the record. Two optional items each own a button, a tab behind five fixed ones and a
// panel; pressing the button adds or deletes the item, and the tests compare record, tab texts,
// captions and frames afterwards. Each test builds and commits a record, opens the page on a
// stored tab and then sends it messages or commands. Refused and forbidden writes must leave all
// of these in step with the record.
std::string tabTexts(CTabCtrl& tabs) {
    std::string out;
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
        CString text;
        TCITEM item{};
        item.mask = TCIF_TEXT;
        // The buffer has room for 40 characters and the closing zero. ReleaseBuffer must follow
        // the call, since it sets the string's length from what was written.
        item.pszText = text.GetBuffer(41);
        item.cchTextMax = 40;
        tabs.GetItem(i, &item);
        text.ReleaseBuffer();
        // A comma goes before every text but the first, so the result can be compared with
        // kFixedTabs and split again by frameOfTab.
        out += (i ? "," : "") + u8(text);
    }
    return out;
}

std::string caption(CWnd& button) {
    CString text;
    button.GetWindowText(text);
    return u8(text);
}

}  // namespace configrecordtests

using namespace configrecordtests;

struct ConfigRecordPage : FlashPageFixture {
    OmxConfigRecordPtr record;
    CConfigRecordDialog* page = nullptr;

    // Every call appends a new configuration and points record at its record, so tests can call it
    // once per case without clearing the earlier ones. The items are made before the commit and
    // are there when the page opens.
    void build(bool configIdItem, bool dataIdItem) {
        OmxEcuConfigPtr config = root()->appendEcuConfigs();
        config->setShortName(u"EC");
        OmxConfigDataPtr data = config->appendConfigDatas();
        data->setShortName(u"CD");
        record = data->appendConfigRecords();
        record->setShortName(u"CR");
        if (configIdItem) record->createConfigIdItem()->setShortName(u"CII");
        if (dataIdItem) record->createDataIdItem()->setShortName(u"DII");
        db()->commit(true);
    }
    // The stored tab is set first because the page reads it while opening.
    void openPage(int tab = 0, bool readOnly = false) {
        setTabPage(u"ConfigRecord", tab);
        page = open<CConfigRecordDialog>(366, record.object(), readOnly);
        ASSERT_NE(page, nullptr);
    }
    // Sends the page the message a click on the button would cause. It goes straight to the page,
    // so it arrives even while the button is disabled, and tests can show that the handler itself
    // refuses.
    void press(bool configId) {
        CButton& button = configId ? page->m_configIdItemButton : page->m_dataIdItemButton;
        page->SendMessage(WM_COMMAND, MAKEWPARAM(button.GetDlgCtrlID(), BN_CLICKED),
                          reinterpret_cast<LPARAM>(button.GetSafeHwnd()));
    }
    // The frame shown for the tab with that text.
    CSubDlgFrame* frameOfTab(const std::string& texts, const char* text) {
        // Counts the names passed until the text matches: in "A,B,C" the name "B" is found from
        // position 2 with index 1. The last name has no comma behind it and runs to the end of the
        // string. The tab is then shown, and the frame that has become visible is the answer, or
        // null if it is neither item frame.
        int index = 0;
        for (size_t at = 0, next; (next = texts.find(',', at)) != std::string::npos || at < texts.size();
             at = next == std::string::npos ? texts.size() : next + 1, ++index)
            if (texts.substr(at, (next == std::string::npos ? texts.size() : next) - at) == text) break;
        page->m_tabs.SetCurSel(index);
        page->showCurrentTab();
        if (page->m_configIdItemFrame.IsWindowVisible()) return &page->m_configIdItemFrame;
        if (page->m_dataIdItemFrame.IsWindowVisible()) return &page->m_dataIdItemFrame;
        return nullptr;
    }
};

// Five tabs with the indexes 0 to 4, so the first item tab stands at 5 and the second at 6.
constexpr const char* kFixedTabs = "OptionItems,SystemItems,DataRecords,DiagCommDataConnectors,Audience";

// At opening ConfigIdItem comes before DataIdItem, but an item added later goes to the end. So
// "CC" on a record with both deletes the ConfigIdItem, adds it again and ends with
// DataIdItem,ConfigIdItem.
TEST_F(ConfigRecordPage, ItemTabsAndButtonsFollowTheItemsInEveryOrder) {
    const struct {
        bool configId, dataId;
        const char* presses;   // C: the ConfigIdItem button, D: the DataIdItem button
        const char* tabs;      // after the fixed ones
        const char* configCaption;
        const char* dataCaption;
    } cases[] = {
        {false, false, "", "", "Add ConfigIdItem", "Add DataIdItem"},
        {true, true, "", ",ConfigIdItem,DataIdItem", "Del ConfigIdItem", "Del DataIdItem"},
        {false, false, "D", ",DataIdItem", "Add ConfigIdItem", "Del DataIdItem"},
        {false, false, "DC", ",DataIdItem,ConfigIdItem", "Del ConfigIdItem", "Del DataIdItem"},
        {false, false, "CD", ",ConfigIdItem,DataIdItem", "Del ConfigIdItem", "Del DataIdItem"},
        {true, true, "C", ",DataIdItem", "Add ConfigIdItem", "Del DataIdItem"},
        {true, true, "D", ",ConfigIdItem", "Del ConfigIdItem", "Add DataIdItem"},
        {true, true, "CC", ",DataIdItem,ConfigIdItem", "Del ConfigIdItem", "Del DataIdItem"},
        {true, true, "DCD", ",DataIdItem", "Add ConfigIdItem", "Del DataIdItem"},
        {true, false, "CDC", ",DataIdItem,ConfigIdItem", "Del ConfigIdItem", "Del DataIdItem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.configId ? "C" : "-") + (c.dataId ? "D" : "-") + " presses " + c.presses);
        build(c.configId, c.dataId);
        openPage(1);
        // Each letter is one press; whether it adds or deletes depends on what the record holds at
        // that moment.
        for (const char* p = c.presses; *p; ++p) press(*p == 'C');
        const std::string tabs = tabTexts(page->m_tabs);
        EXPECT_EQ(tabs, std::string(kFixedTabs) + c.tabs);
        EXPECT_EQ(caption(page->m_configIdItemButton), c.configCaption);
        EXPECT_EQ(caption(page->m_dataIdItemButton), c.dataCaption);
        // The expected state is read from the caption: a button that offers to delete means that
        // the item exists.
        const bool hasConfig = std::string(c.configCaption) == "Del ConfigIdItem";
        const bool hasData = std::string(c.dataCaption) == "Del DataIdItem";
        EXPECT_EQ(record->hasConfigIdItem(), hasConfig);
        EXPECT_EQ(record->hasDataIdItem(), hasData);
        EXPECT_EQ(page->m_configIdItemPanel != nullptr, hasConfig);
        EXPECT_EQ(page->m_dataIdItemPanel != nullptr, hasData);
        // Each item tab, wherever it stands, shows its own panel.
        if (hasConfig) EXPECT_EQ(frameOfTab(tabs, "ConfigIdItem"), &page->m_configIdItemFrame);
        // The position is looked up by text, since the same item can stand at 5 or 6 depending on
        // the presses.
        if (hasData) EXPECT_EQ(frameOfTab(tabs, "DataIdItem"), &page->m_dataIdItemFrame);
        close();
        page = nullptr;
    }
}

// Index 6 exists only with both items. Without them the last index is 4, so a stored 6 falls back
// to 0 while a stored 4 is still used.
TEST_F(ConfigRecordPage, TheRememberedTabOrTheFirstWhenTheRecordHasFewer) {
    const struct {
        bool items;
        int saved, opened;
    } cases[] = {{true, 6, 6}, {false, 6, 0}, {false, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        build(c.items, c.items);
        openPage(c.saved);
        EXPECT_EQ(page->m_tabs.GetCurSel(), c.opened);
        if (c.opened == 6) EXPECT_TRUE(page->m_dataIdItemFrame.IsWindowVisible());
        if (c.opened == 0) EXPECT_TRUE(page->m_optionItemsFrame.IsWindowVisible());
        close();
        page = nullptr;
    }
}

TEST_F(ConfigRecordPage, DeletingTheShownItemShowsTheFirstTab) {
    build(true, false);
    // With only the ConfigIdItem there, its tab is at index 5, and this is the tab whose item is
    // about to go.
    openPage(5);
    ASSERT_EQ(page->m_tabs.GetCurSel(), 5);
    press(true);
    EXPECT_FALSE(record->hasConfigIdItem());
    EXPECT_EQ(page->m_tabs.GetCurSel(), 0);
    EXPECT_TRUE(page->m_optionItemsFrame.IsWindowVisible());
    // One undo step takes the deletion back.
    db()->undo();
    EXPECT_TRUE(record->hasConfigIdItem());
}

// A removal or addition the database refuses is told, and the page keeps showing what the
// record holds: the item keeps its tab, panel and Del button, and works once writes go through.
TEST_F(ConfigRecordPage, ARefusedItemChangeIsToldAndKeepsTheTabs) {
    for (bool configId : {true, false}) {
        SCOPED_TRACE(configId ? "ConfigIdItem" : "DataIdItem");
        const char* item = configId ? "ConfigIdItem" : "DataIdItem";
        build(true, true);
        // Opens on the tab of the item being tested, the case in which a wrongly removed tab would
        // also change the selection.
        openPage(configId ? 5 : 6);
        // The button pressed while the database refuses every write: the refusal is told.
        auto pressRefused = [&] {
            // Set in the database itself while the page counts as writable, so the press reaches
            // the write and is refused there.
            db()->impl()->readOnly = true;
            kelmot::test::PromptScript script;
            script.messageBox(u"Database is read-only");
            press(configId);
            EXPECT_EQ(script.remaining(), 0u);
            db()->impl()->readOnly = false;
        };
        // Taken before the first refused press; the same count afterwards shows that no undo step
        // was left behind.
        const uint32_t steps = db()->getUndoCount();
        pressRefused();
        EXPECT_TRUE(configId ? record->hasConfigIdItem() : record->hasDataIdItem());
        EXPECT_EQ(tabTexts(page->m_tabs), std::string(kFixedTabs) + ",ConfigIdItem,DataIdItem");
        // The cast gives both branches one type; the panels below are compared as plain pointers
        // for the same reason.
        EXPECT_EQ(caption(configId ? static_cast<CWnd&>(page->m_configIdItemButton) : page->m_dataIdItemButton),
                  std::string("Del ") + item);
        EXPECT_NE(configId ? static_cast<void*>(page->m_configIdItemPanel) : static_cast<void*>(page->m_dataIdItemPanel),
                  nullptr);
        EXPECT_EQ(page->m_tabs.GetCurSel(), configId ? 5 : 6);
        EXPECT_EQ(db()->getUndoCount(), steps);
        // The same button now goes through, which shows that the refusal left the page in a
        // working state.
        press(configId);
        EXPECT_FALSE(configId ? record->hasConfigIdItem() : record->hasDataIdItem());
        EXPECT_EQ(tabTexts(page->m_tabs), std::string(kFixedTabs) + "," + (configId ? "DataIdItem" : "ConfigIdItem"));
        // Adding it again over a refusing database makes no tab either.
        pressRefused();
        EXPECT_EQ(tabTexts(page->m_tabs), std::string(kFixedTabs) + "," + (configId ? "DataIdItem" : "ConfigIdItem"));
        // The item is still missing after the refused adding, so the button must go on offering to
        // add it.
        EXPECT_EQ(caption(configId ? static_cast<CWnd&>(page->m_configIdItemButton) : page->m_dataIdItemButton),
                  std::string("Add ") + item);
        close();
        page = nullptr;
    }
}

// Three separate reasons not to write: the page, a block on editing, and the database. Only the
// first is known at opening; the other two set in after the page is shown.
TEST_F(ConfigRecordPage, ItemButtonsAreInertWhileNothingMayBeWritten) {
    const struct {
        const char* name;
        bool pageReadOnly, databaseReadOnly, editBlocked;
    } cases[] = {
        {"read-only page", true, false, false},
        {"edit block", false, false, true},
        {"database opened read-only", false, true, false},   // last: it stays read-only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(false, false);
        openPage(0, c.pageReadOnly);
        // The database's state changes under a page already shown.
        if (c.databaseReadOnly || c.editBlocked) {
            if (c.databaseReadOnly) manager.setReadOnly();
            manager.setEditBlocked(c.editBlocked);
            // Called by hand to bring the buttons of the open page in line with the state just
            // changed.
            page->updateItemButtons();
        }
        EXPECT_FALSE(page->m_configIdItemButton.IsWindowEnabled());
        EXPECT_FALSE(page->m_dataIdItemButton.IsWindowEnabled());
        // The messages reach the page although the buttons are disabled, so the handlers must turn
        // them down too.
        press(true);
        press(false);
        EXPECT_FALSE(record->hasConfigIdItem());
        EXPECT_FALSE(record->hasDataIdItem());
        EXPECT_EQ(page->m_tabs.GetItemCount(), 5);
        // The block is lifted before the page closes, so it does not carry over into the next
        // case.
        manager.setEditBlocked(false);
        close();
        page = nullptr;
    }
}

TEST_F(ConfigRecordPage, ItemPositionsAsTheAuthorTypesThem) {
    build(true, true);
    openPage(5);
    // Both panels are checked here because checkPanel uses its pointer without a test of its own.
    for (CSubDialog* panel : {static_cast<CSubDialog*>(page->m_configIdItemPanel),
                              static_cast<CSubDialog*>(page->m_dataIdItemPanel)}) {
        ASSERT_NE(panel, nullptr);
    }
    // A generic lambda, since the two panels and the two items have different types but the same
    // field and method names.
    const auto checkPanel = [&](auto* panel, auto item) {
        const struct {
            bool bit;
            const char16_t* typed;
            bool present;
            // An empty byte position is stored as 0, while an empty bit position removes the
            // value. The 3 is typed before the empty text, so there is something to remove. Of
            // "12ab" only the leading digits count, which gives 12.
            uint32_t stored;
        } cases[] = {{false, u"26", true, 26}, {false, u"", true, 0}, {true, u"3", true, 3}, {true, u"", false, 0},
                     {false, u"12ab", true, 12}};
        for (const auto& c : cases) {
            SCOPED_TRACE(u8(CString(c.typed)));
            CWnd& edit = c.bit ? static_cast<CWnd&>(panel->m_bitPosition) : static_cast<CWnd&>(panel->m_bytePosition);
            edit.SetFocus();
            edit.SetWindowText(c.typed);
            // Moves the focus out of the edit field; the typed text is expected in the record only
            // after that.
            page->m_tabs.SetFocus();
            if (c.bit) {
                EXPECT_EQ(item->hasBitPosition(), c.present);
                if (c.present) EXPECT_EQ(item->getBitPosition(), c.stored);
            } else {
                EXPECT_EQ(item->getBytePosition(), c.stored);
            }
        }
    };
    checkPanel(page->m_configIdItemPanel, record->getConfigIdItem());
    checkPanel(page->m_dataIdItemPanel, record->getDataIdItem());
}

TEST_F(ConfigRecordPage, RealRecordWithBothItemsAsAUserSeesIt) {
    if (!importTestFile("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "ecu_config.odx-e is not in the test data";
    ASSERT_GT(root()->getEcuConfigsCount(), 0u);
    // Nothing was built before the import in this test, so the file's configuration is at index 0.
    OmxConfigDataPtr data = root()->getEcuConfigs(0)->getConfigDatas(0);
    ASSERT_TRUE(data);
    ASSERT_GT(data->getConfigRecordsCount(), 0u);
    record = data->getConfigRecords(0);
    // Items the file does not bring are added, so that both item tabs are there: five fixed ones
    // and two make the seven below.
    if (!record->hasConfigIdItem()) record->createConfigIdItem();
    if (!record->hasDataIdItem()) record->createDataIdItem();
    db()->commit(true);
    openPage(5);
    EXPECT_EQ(page->m_tabs.GetItemCount(), 7);
    EXPECT_TRUE(page->m_configIdItemFrame.IsWindowVisible());
    EXPECT_TRUE(capture("config_record.png"));
}

TEST_F(ConfigRecordPage, SystemItemsAreMadeAndDeletedOnlyWithTheirGridFocused) {
    build(false, false);
    for (const char16_t* name : {u"SI_1", u"SI_2", u"SI_3"}) record->appendSystemItems()->setShortName(name);
    db()->commit(true);
    openPage(1);
    auto* panel = dynamic_cast<CSystemItemDialog*>(page->m_systemItemsFrame.getSubDialog());
    ASSERT_NE(panel, nullptr);
    CSystemItemsGrid& grid = panel->m_grid;
    ASSERT_EQ(grid.GetItemCount(), 3);
    // The focus is in a field of the page outside the grid, so New must not add a fourth system
    // item.
    page->m_configIdContent.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(record->getSystemItemsCount(), 3u) << "the focus was not in the grid";
    grid.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(record->getSystemItemsCount(), 4u);
    EXPECT_EQ(grid.GetItemCount(), 4);
    // Any SysParam text is stored as typed.
    ASSERT_TRUE(typeIntoCell(grid, 0, 8, u"NOT-A-KNOWN-PARAM"));
    // Row 0 is followed to its object, which need not be the record's first system item.
    OmxSystemItemPtr typed(grid.getRowObject(0).get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(orvadb::toUtf8(typed->getSysparam()), "NOT-A-KNOWN-PARAM");
    kelmot::test::selectListRows(grid, 1, 3);
    grid.SetFocus();
    manager.notifyDeleteCommand();
    // Of the four items three were selected, so a single one is left in the record and in the
    // grid.
    EXPECT_EQ(record->getSystemItemsCount(), 1u);
    EXPECT_EQ(grid.GetItemCount(), 1);
    // The focus stays in the grid after the rows have gone, so the next New or Delete still works
    // on it.
    EXPECT_TRUE(listHasFocus(grid));
}
