// The panels under the configuration record's tabs: option items with their audiences and item
// values, data records with their data type, and the diagnostic-communication data connectors
// with their read and write sides, each following the selection of its grid.
#include "dialogs/flash/ConfigItemPanels.h"
#include "dialogs/flash/ConfigRecordDialog.h"
#include "dialogs/flash/ConnectorPanels.h"
#include "dialogs/flash/DataRecordPanels.h"
#include "flash_fixture.h"

#include <fstream>

#include "platform/orvadb/odx/odx_import.h"
#include "platform/orvadb/odx/odx_roundtrip.h"
#include "tests/support/test_paths.h"
#include "panels/AudienceDialog.h"
#include "panels/FlashDataPanels.h"
#include "platform/orvadb/internal.h"
#include "tests/support/list_rows.h"

using namespace flashtest;

// Opens the configuration record page on a record built in memory or imported from ODX, works its
// grids, tabs and combo box as an author would, and compares the shown panels with the database.
// The fixture holds the record and the open page; items are filled in and committed first, then
// the remembered tab is set and the page opened. New and Delete come through the manager and act
// on the grid that has the focus, so tests place the focus before each command. Panel pointers
// last only while their row stays chosen, so tests fetch them again after a new choice.
struct ConfigPanels : FlashPageFixture {
    OmxConfigRecordPtr record;
    CConfigRecordDialog* page = nullptr;

    // Builds one configuration with one record and leaves it uncommitted; a test that adds its own
    // items commits them together with it. Tests that import a file therefore find their
    // configuration behind this one.
    void SetUp() override {
        FlashPageFixture::SetUp();
        OmxConfigDataPtr data = root()->appendEcuConfigs()->appendConfigDatas();
        record = data->appendConfigRecords();
        record->setShortName(u"CR");
    }
    // Option items OI_0.. with values item values each.
    void addOptionItems(int count, int values) {
        // The digit and the letter are single characters counted up from '0' and 'a', so
        // addOptionItems(3, 2) gives OI_0 to OI_2, each with the values "a" and "b". Names stay
        // digits only up to ten items.
        for (int i = 0; i < count; ++i) {
            OmxOptionItemPtr item = record->appendOptionItems();
            item->setShortName(u"OI_" + std::u16string(1, char16_t(u'0' + i)));
            for (int v = 0; v < values; ++v)
                item->appendItemValues()->setPhysConstantValue(std::u16string(1, char16_t(u'a' + v)));
        }
        db()->commit(true);
    }
    // The tab is stored before the page is created because the page picks its first tab from that
    // setting while opening. ASSERT_NE needs a void function and ends this helper only, not the
    // calling test.
    void openOn(int tab, bool readOnly = false) {
        setTabPage(u"ConfigRecord", tab);
        page = open<CConfigRecordDialog>(366, record.object(), readOnly);
        ASSERT_NE(page, nullptr);
    }
    template <class Panel>
    Panel* panelOf(CSubDlgFrame& frame) {
        // The cast gives null both for an empty frame and for a frame holding another kind of
        // panel, so tests use the same call to show that a panel is there and that it has the
        // right type.
        return dynamic_cast<Panel*>(frame.getSubDialog());
    }
    // A click on the row's first cell, as the author chooses a row.
    static void choose(CEditListControl& grid, int row) {
        // The focus goes to the grid after the cell is placed; a New or Delete sent next is then
        // meant for this grid.
        ASSERT_TRUE(placeCell(grid, row, 0));
        grid.SetFocus();
    }
};

TEST_F(ConfigPanels, OptionItemPanelsFollowTheChosenItemAndGoWithItsDeletion) {
    addOptionItems(3, 2);
    // Index 2 is the item values tab and index 0 the read audience tab, as the visibility checks
    // below show.
    setTabPage(u"OptionItems", 2);
    openOn(0);
    auto* items = panelOf<COptionItemsDialog>(page->m_optionItemsFrame);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->m_grid.GetItemCount(), 3);
    EXPECT_EQ(items->m_tabCtrl.GetCurSel(), 2);
    EXPECT_EQ(items->itemValuesPanel(), nullptr) << "no panel before a row is chosen";
    // One flag set would make the whole expression true, so this demands that copy, cut and paste
    // are all off.
    EXPECT_FALSE(items->m_grid.m_allowCopy || items->m_grid.m_allowCut || items->m_grid.m_allowPaste);

    // Row 1 is OI_1, which the later checks reach as getOptionItems(1).
    choose(items->m_grid, 1);
    CItemValuesDialog* values = items->itemValuesPanel();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->m_grid.GetItemCount(), 2);
    EXPECT_NE(items->m_readAudienceFrame.getSubDialog(), nullptr);
    EXPECT_NE(items->m_writeAudienceFrame.getSubDialog(), nullptr);
    // Choosing a row fills the frames of the hidden tabs too, but only the frame of the current
    // tab is visible.
    EXPECT_TRUE(items->m_itemValuesFrame.IsWindowVisible());
    EXPECT_FALSE(items->m_readAudienceFrame.IsWindowVisible());

    // A tab switch keeps the grid's focus and the panels.
    items->m_tabCtrl.SetCurSel(0);
    // SetCurSel changes the tab without sending the selection notification a click would send, so
    // the page change is called by hand.
    items->showTabPage();
    EXPECT_TRUE(items->m_readAudienceFrame.IsWindowVisible());
    // The same pointer as before shows that the panel was kept and not built again, which would
    // have lost the row chosen inside it.
    EXPECT_EQ(items->itemValuesPanel(), values);

    // An item value chosen inside gets its audience and leaves the option item panels alone.
    items->m_tabCtrl.SetCurSel(2);
    items->showTabPage();
    // This also moves the focus into the inner grid, so the Delete that follows takes an item
    // value and not the option item around it.
    choose(values->m_grid, 0);
    EXPECT_NE(values->m_audienceFrame.getSubDialog(), nullptr);
    EXPECT_EQ(items->itemValuesPanel(), values);

    // Deleting an item value drops the audience; the grid's next row brings one back.
    manager.notifyDeleteCommand();
    // OI_1 started with two values, so one is left; the option item itself must still be at index
    // 1 for this to hold.
    EXPECT_EQ(record->getOptionItems(1)->getItemValuesCount(), 1u);
    EXPECT_EQ(values->m_grid.GetItemCount(), 1);

    // New in the item values grid, then in the option item grid.
    values->m_grid.SetFocus();
    // With the focus in the inner grid, New appends to OI_1 and brings its values from one back to
    // two.
    manager.notifyNewCommand();
    EXPECT_EQ(record->getOptionItems(1)->getItemValuesCount(), 2u);
    // Choosing OI_2 replaces the panels, so from here on the old pointer is only compared and no
    // longer used to reach a panel.
    choose(items->m_grid, 2);
    ASSERT_NE(items->itemValuesPanel(), nullptr);
    EXPECT_NE(items->itemValuesPanel(), values) << "a new choice replaces the panels";
    // The focus is in the option item grid since the last choice, so this New makes a fourth
    // option item.
    manager.notifyNewCommand();
    EXPECT_EQ(record->getOptionItemsCount(), 4u);
    EXPECT_EQ(items->m_grid.GetItemCount(), 4);

    // Two chosen items deleted together; the panels of the deleted ones go.
    const std::vector<std::string> chosen = kelmot::test::selectListRows(items->m_grid, 0, 2);
    items->m_grid.SetFocus();
    manager.notifyDeleteCommand();
    ASSERT_EQ(record->getOptionItemsCount(), 2u);
    // The survivors are compared with the names the selection returned, not with fixed names, so
    // the check does not depend on which record item stands in which row.
    for (uint32_t i = 0; i < 2; ++i) {
        const std::string left = orvadb::toUtf8(record->getOptionItems(i)->getShortName());
        EXPECT_TRUE(left != chosen[0] && left != chosen[1]) << left;
    }
    EXPECT_EQ(items->m_grid.GetItemCount(), 2);
}

TEST_F(ConfigPanels, OptionItemPanelsOfAnItemDeletedElsewhereAreDropped) {
    addOptionItems(2, 1);
    openOn(0);
    auto* items = panelOf<COptionItemsDialog>(page->m_optionItemsFrame);
    ASSERT_NE(items, nullptr);
    // Row 0 is the shown item; the deletions below go through the record and not through the
    // grid's Delete, as a change made elsewhere would.
    choose(items->m_grid, 0);
    ASSERT_NE(items->itemValuesPanel(), nullptr);
    // The focus elsewhere: another item's deletion keeps the panels, the shown one's drops them.
    page->m_configIdContent.SetFocus();
    // The item at index 1 goes first, so the shown one keeps index 0 for the second removal.
    record->removeOptionItems(record->getOptionItems(1).object());
    db()->commit(true);
    EXPECT_NE(items->itemValuesPanel(), nullptr);
    record->removeOptionItems(record->getOptionItems(0).object());
    db()->commit(true);
    // The check comes after the commit, and covers both the item values panel and the audience
    // frame, since neither may go on showing a deleted item.
    EXPECT_EQ(items->itemValuesPanel(), nullptr);
    EXPECT_EQ(items->m_readAudienceFrame.getSubDialog(), nullptr);
}

TEST_F(ConfigPanels, OptionItemGridKeepsItsShareOfTheHeightWhenResized) {
    addOptionItems(1, 0);
    openOn(0);
    auto* items = panelOf<COptionItemsDialog>(page->m_optionItemsFrame);
    // The data record panel is there although tab 0 is shown: the page fills the frames of its
    // tabs at opening, whichever one is visible.
    auto* records = panelOf<CDataRecordDialog>(page->m_dataRecordsFrame);
    ASSERT_TRUE(items && records);
    for (int height : {300, 640}) {
        SCOPED_TRACE(height);
        // The casts give both pointers the common base type that the braced list needs.
        for (CSubDialog* panel : {static_cast<CSubDialog*>(items), static_cast<CSubDialog*>(records)})
            panel->MoveWindow(0, 0, 600, height, TRUE);
        CRect grid;
        items->m_grid.GetWindowRect(&grid);
        // The option item grid takes 45 percent and the data record grid 40 percent, in whole
        // pixels: 135 and 120 at a height of 300, 288 and 256 at 640. Two heights show that the
        // share is worked out again on each resize.
        EXPECT_EQ(grid.Height(), height * 45 / 100);
        records->m_grid.GetWindowRect(&grid);
        EXPECT_EQ(grid.Height(), height * 40 / 100);
    }
}

TEST_F(ConfigPanels, NewAndDeleteDoNothingOnAReadOnlyPageOrWithTheFocusElsewhere) {
    // Each of the three lists starts with one entry, so Delete would have something to take if it
    // went through.
    addOptionItems(1, 1);
    record->appendDataRecords();
    record->appendDiagCommDataConnectors();
    db()->commit(true);
    // Each pass leaves a single reason for doing nothing: first the page is read-only with the
    // focus in the grid, then the page may write but the focus is in a field outside the grids.
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        openOn(0, readOnly);
        auto* items = panelOf<COptionItemsDialog>(page->m_optionItemsFrame);
        auto* records = panelOf<CDataRecordDialog>(page->m_dataRecordsFrame);
        auto* connectors = panelOf<CDiagCommDataConnectorDialog>(page->m_connectorsFrame);
        ASSERT_TRUE(items && records && connectors);
        // The grids have different classes, so the casts bring them to the one base type the list
        // needs.
        for (CEditListControl* grid : {static_cast<CEditListControl*>(&items->m_grid),
                                       static_cast<CEditListControl*>(&records->m_grid),
                                       static_cast<CEditListControl*>(&connectors->m_connectorGrid)}) {
            if (readOnly) grid->SetFocus(); else page->m_configIdContent.SetFocus();
            manager.notifyNewCommand();
            manager.notifyDeleteCommand();
        }
        EXPECT_EQ(record->getOptionItemsCount(), 1u);
        EXPECT_EQ(record->getDataRecordsCount(), 1u);
        EXPECT_EQ(record->getDiagCommDataConnectorsCount(), 1u);
    }
}

// ---------------------------------------------------------------- data records

struct DataTypeCase {
    const char* held;       // "", "Data", "DataFile", "Both"
    // Text of the combo box entry exactly as it is listed; "<undefined>" is the entry for a record
    // with neither DATA nor DATAFILE.
    const char16_t* chosen;
    int answer;             // 0: no question expected
    const char* after;      // what the record holds then
};

// Runs each row on a fresh data record: fill it as held, open the page, pick the entry, answer the
// question if one is due, then compare the record, the two frames and the combo box. The question
// comes whenever the record held something, even when its own kind is chosen again.
TEST_F(ConfigPanels, DataTypeSwitchAsksBeforeDeletingWhatTheRecordHeld) {
    const DataTypeCase cases[] = {
        {"", u"Data", 0, "Data"},
        {"", u"DataFile", 0, "DataFile"},
        {"", u"<undefined>", 0, ""},
        {"Data", u"DataFile", IDYES, "DataFile"},
        {"Data", u"DataFile", IDNO, "Data"},
        {"Data", u"<undefined>", IDYES, ""},
        {"Data", u"Data", IDYES, "Data"},
        {"Data", u"Data", IDNO, "Data"},
        {"DataFile", u"<undefined>", IDYES, ""},
        {"DataFile", u"<undefined>", IDNO, "DataFile"},
        {"DataFile", u"Data", IDYES, "Data"},
        {"Both", u"DataFile", IDYES, "DataFile"},  // a record holding both shows its DATA
    };
    for (const auto& c : cases) {
        // The " No" suffix keeps rows apart that differ only in the answer, such as the two from
        // Data to DataFile.
        SCOPED_TRACE(std::string(c.held) + " -> " + u8(CString(c.chosen)) + (c.answer == IDNO ? " No" : ""));
        while (record->getDataRecordsCount()) record->removeDataRecords(record->getDataRecords(0).object());
        // The earlier records were removed from the front until none was left, so this one is the
        // only row and becomes current at opening.
        OmxDataRecordPtr dataRecord = record->appendDataRecords();
        dataRecord->setDataformat(1);
        const std::string held = c.held;
        // "Both" satisfies this condition and the next, which gives the one record DATA and
        // DATAFILE together.
        if (held == "Data" || held == "Both") dataRecord->getOrCreateData()->setContent(u"0102");
        if (held == "DataFile" || held == "Both") dataRecord->getOrCreateDatafile()->setContent(u"a.bin");
        db()->commit(true);
        openOn(2);
        auto* records = panelOf<CDataRecordDialog>(page->m_dataRecordsFrame);
        ASSERT_NE(records, nullptr);
        // No row is chosen first: unlike the option item grid, this panel shows the current row's
        // details as soon as the page opens.
        CDataRecordGeneralDialog* general = records->generalPanel();
        ASSERT_NE(general, nullptr) << "the current row's panels at opening";
        // The selection index is 0 for nothing, 1 for DATA and 2 for DATAFILE; DATA is tested
        // first, so a record holding both gives 1.
        EXPECT_EQ(general->m_dataTypeSel, held == "Data" || held == "Both" ? 1 : held.empty() ? 0 : 2);
        kelmot::test::PromptScript script;
        // IDYES and IDNO are not zero, which leaves 0 free to mean that no question is scripted.
        if (c.answer) script.messageBox(u"Are you sure you want to change the DataType?", c.answer);
        // The search start of -1 covers the whole list, and the exact match keeps "Data" from
        // finding "DataFile". SetCurSel sends no notification to the parent, so the handler is
        // called directly afterwards.
        general->m_dataTypeCombo.SetCurSel(general->m_dataTypeCombo.FindStringExact(-1, c.chosen));
        general->OnSelendokDataType();
        // Nothing left in the script means that the expected question was really asked.
        EXPECT_EQ(script.remaining(), 0u);
        const std::string after = dataRecord->hasData() ? "Data" : dataRecord->hasDatafile() ? "DataFile" : "";
        EXPECT_EQ(after, c.after);
        // Matters most for the "Both" row: choosing DataFile there must delete the DATA and keep
        // only the other one.
        EXPECT_FALSE(dataRecord->hasData() && dataRecord->hasDatafile());
        // What the record held survives a No and a choice of its own kind.
        if (dataRecord->hasData() && held == "Data") {
            EXPECT_EQ(orvadb::toUtf8(dataRecord->getData()->getContent()), "0102");
        }
        // Only the frame of the kind now held has a panel; with nothing held both are empty.
        EXPECT_EQ(general->m_dataFrame.getSubDialog() != nullptr, after == "Data");
        EXPECT_EQ(general->m_dataFileFrame.getSubDialog() != nullptr, after == "DataFile");
        // After a No the combo box must go back: for Data to DataFile it was set to 2 and has to
        // show 1 again.
        EXPECT_EQ(general->m_dataTypeCombo.GetCurSel(), general->m_dataTypeSel);
        // The page is closed before the next round removes its data record, and the pointer is
        // cleared so that it cannot be mistaken for an open page.
        close();
        page = nullptr;
    }
}

TEST_F(ConfigPanels, DataTypeListFollowsTheDatabaseState) {
    OmxDataRecordPtr dataRecord = record->appendDataRecords();
    dataRecord->getOrCreateData()->setContent(u"01");
    db()->commit(true);
    // Set before the page opens, so the list is already disabled when it is first shown.
    manager.setReadOnly();
    openOn(2);
    auto* records = panelOf<CDataRecordDialog>(page->m_dataRecordsFrame);
    ASSERT_NE(records, nullptr);
    CDataRecordGeneralDialog* general = records->generalPanel();
    ASSERT_NE(general, nullptr);
    EXPECT_FALSE(general->m_dataTypeCombo.IsWindowEnabled());
    kelmot::test::PromptScript script;
    // A Yes stands ready in case the question comes, so the DATA cannot have survived merely
    // because of a No.
    script.messageBox(u"Are you sure", IDYES);
    general->m_dataTypeCombo.SetCurSel(0);
    // A user cannot pick from a disabled list; calling the handler directly shows that it keeps
    // the DATA by itself.
    general->OnSelendokDataType();
    EXPECT_TRUE(dataRecord->hasData()) << "a read-only database keeps the DATA";
    // The entry set by hand was 0, so 1 shows that the handler put the combo box back to DATA.
    EXPECT_EQ(general->m_dataTypeCombo.GetCurSel(), 1);
}

TEST_F(ConfigPanels, DataRecordPanelsComeWithNewAndGoWithTheLastRow) {
    // The record has no data records yet, so there is no current row and no general panel.
    openOn(2);
    auto* records = panelOf<CDataRecordDialog>(page->m_dataRecordsFrame);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->generalPanel(), nullptr);
    EXPECT_FALSE(records->m_grid.m_allowCopy || records->m_grid.m_allowPaste);
    records->m_grid.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(record->getDataRecordsCount(), 1u);
    ASSERT_NE(records->generalPanel(), nullptr) << "New shows the new record's panels at once";
    EXPECT_NE(records->m_audienceFrame.getSubDialog(), nullptr);
    EXPECT_EQ(records->m_grid.GetItemCount(), 1);
    // The intern data panel imports nothing on a record that is not there; its edit shows DATA.
    auto* general = records->generalPanel();
    // Entry 1 is DATA. The new record holds neither kind, so no question is due and no prompt is
    // scripted.
    general->m_dataTypeCombo.SetCurSel(1);
    general->OnSelendokDataType();
    auto* intern = dynamic_cast<CInternDataDialog*>(general->m_dataFrame.getSubDialog());
    ASSERT_NE(intern, nullptr);
    // The content is changed behind the open panel; after the commit the edit field has to show
    // the new text without the row being chosen again.
    record->getDataRecords(0)->getData()->setContent(u"AABB");
    db()->commit(true);
    CString shown;
    intern->m_data.GetWindowText(shown);
    EXPECT_EQ(u8(shown), "AABB");

    // Brings the focus back to the grid, since Delete goes by the focus.
    choose(records->m_grid, 0);
    manager.notifyDeleteCommand();
    EXPECT_EQ(record->getDataRecordsCount(), 0u);
    EXPECT_EQ(records->generalPanel(), nullptr);
    EXPECT_EQ(records->m_audienceFrame.getSubDialog(), nullptr);
}

// Over a database that refuses the change, the data-type switch and the grids' New and Delete
// tell the author, leave no step and keep showing what the record holds.
TEST_F(ConfigPanels, RefusedChangesOfTheGridsAndTheDataTypeAreToldAndChangeNothing) {
    // Two option items and one data record with DATA are the state that each case must find
    // unchanged at its end, so the cases can share it.
    addOptionItems(2, 0);
    OmxDataRecordPtr dataRecord = record->appendDataRecords();
    dataRecord->getOrCreateData()->setContent(u"0102");
    db()->commit(true);
    enum Action { SwitchType, NewItem, DeleteItems, NewRecord };
    const struct {
        const char* name;
        Action action;
        int tab;
    } cases[] = {
        {"data type Data to DataFile", SwitchType, 2},
        {"New option item", NewItem, 0},
        {"Delete of two option items", DeleteItems, 0},
        {"New data record", NewRecord, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openOn(c.tab);
        auto* items = panelOf<COptionItemsDialog>(page->m_optionItemsFrame);
        auto* records = panelOf<CDataRecordDialog>(page->m_dataRecordsFrame);
        ASSERT_TRUE(items && records);
        CDataRecordGeneralDialog* general = records->generalPanel();
        ASSERT_NE(general, nullptr);
        // Counted once the page is open, so the comparison at the end covers only the refused
        // action.
        const uint32_t steps = db()->getUndoCount();
        kelmot::test::PromptScript script;
        // The order of the script is the order of the boxes: the author first agrees to the
        // change, and only then does the database refuse it.
        if (c.action == SwitchType) script.messageBox(u"Are you sure you want to change the DataType?", IDYES);
        script.messageBox(u"Database is read-only");
        // The rows are selected while the database still accepts writes, so only the Delete itself
        // meets the refusal.
        if (c.action == DeleteItems) kelmot::test::selectListRows(items->m_grid, 0, 1);
        // The flag is set inside the database after the page has opened as writable, not through
        // manager.setReadOnly(), so that the command gets as far as the write and is refused
        // there.
        db()->impl()->readOnly = true;
        switch (c.action) {
        case SwitchType:
            // Changes the combo box before the refusal; the checks below expect it back on DATA.
            general->m_dataTypeCombo.SetCurSel(CDataRecordGeneralDialog::kDataFile);
            general->OnSelendokDataType();
            break;
        case NewItem:
        case DeleteItems:
            items->m_grid.SetFocus();
            if (c.action == NewItem) manager.notifyNewCommand();
            else manager.notifyDeleteCommand();
            break;
        case NewRecord:
            records->m_grid.SetFocus();
            manager.notifyNewCommand();
            break;
        }
        // Lifted before the page closes and before the next case, which again opens on a writable
        // database.
        db()->impl()->readOnly = false;
        EXPECT_EQ(script.remaining(), 0u);
        // Neither a finished undo step nor a half-made change may remain after the refusal.
        EXPECT_EQ(db()->getUndoCount(), steps);
        EXPECT_FALSE(db()->hasPendingChanges());
        EXPECT_EQ(record->getOptionItemsCount(), 2u);
        EXPECT_EQ(items->m_grid.GetItemCount(), 2);
        EXPECT_EQ(record->getDataRecordsCount(), 1u);
        EXPECT_TRUE(dataRecord->hasData());
        EXPECT_FALSE(dataRecord->hasDatafile());
        // Fetched again and not reused, because the pointer taken before the action need not have
        // outlived it.
        general = records->generalPanel();
        ASSERT_NE(general, nullptr);
        EXPECT_EQ(general->m_dataTypeCombo.GetCurSel(), CDataRecordGeneralDialog::kData);
        EXPECT_NE(general->m_dataFrame.getSubDialog(), nullptr);
        EXPECT_EQ(general->m_dataFileFrame.getSubDialog(), nullptr);
        close();
        page = nullptr;
    }
}

// ---------------------------------------------------------------- connectors

TEST_F(ConfigPanels, ConnectorsMoveInTheRecordAndTheGridShowsTheNewOrder) {
    // The start addresses serve as names: they are all the test needs to tell the three connectors
    // apart after a move.
    for (const char16_t* address : {u"100", u"200", u"300"}) {
        OmxDiagCommDataConnectorPtr connector = record->appendDiagCommDataConnectors();
        connector->setSourceStartAddress(address);
        // One value on the read side and none on the write side; the read grid's row count of 1 is
        // checked against this.
        connector->getOrCreateReadDiagCommConnector()->appendReadParamValues();
        connector->getOrCreateWriteDiagCommConnector();
    }
    db()->commit(true);
    // Tab 1 is the write side, as the visible frame shows once a connector is chosen.
    setTabPage(u"ReadWriteDiagCommConnector", 1);
    openOn(3);
    auto* panel = panelOf<CDiagCommDataConnectorDialog>(page->m_connectorsFrame);
    ASSERT_NE(panel, nullptr);
    CConnectorsGrid& grid = panel->m_connectorGrid;
    // Column 1 holds the source start address, so the list reads as the order of the connectors.
    EXPECT_EQ(kelmot::test::listColumn(grid, 1), (std::vector<std::string>{"100", "200", "300"}));
    EXPECT_EQ(panel->m_tabCtrl.GetCurSel(), 1) << "the tab shown last";
    EXPECT_EQ(panel->m_readConnectorPanel, nullptr);

    choose(grid, 0);
    ASSERT_NE(panel->m_readConnectorPanel, nullptr);
    ASSERT_NE(panel->m_writeConnectorPanel, nullptr);
    EXPECT_EQ(panel->m_readConnectorPanel->m_grid.GetItemCount(), 1);
    EXPECT_TRUE(panel->m_writeConnectorFrame.IsWindowVisible());
    // Kept to prove later that a move leaves the panel object in place.
    CReadDiagCommConnectorDialog* shown = panel->m_readConnectorPanel;

    // Sends the notification an up-down control sends its parent when an arrow is pressed.
    // NMUPDOWN begins with the common header, so its address can be passed as the notification,
    // and SendMessage returns only after the panel has handled it.
    const auto spin = [&](int delta) {
        NMUPDOWN change{};
        change.hdr.idFrom = IDC_DCC_SPIN;
        change.hdr.code = UDN_DELTAPOS;
        change.hdr.hwndFrom = panel->GetDlgItem(IDC_DCC_SPIN)->GetSafeHwnd();
        change.iDelta = delta;
        panel->SendMessage(WM_NOTIFY, IDC_DCC_SPIN, reinterpret_cast<LPARAM>(&change));
    };
    // A positive step moves the current connector towards the end: 100, 200, 300 becomes 200, 100,
    // 300.
    spin(1);
    EXPECT_EQ(orvadb::toUtf8(record->getDiagCommDataConnectors(1)->getSourceStartAddress()), "100");
    EXPECT_EQ(kelmot::test::listColumn(grid, 1), (std::vector<std::string>{"200", "100", "300"}));
    EXPECT_EQ(grid.getCurrentRow(), 1) << "the moved connector stays current";
    EXPECT_EQ(panel->m_readConnectorPanel, shown) << "a move keeps the panels";
    // Works on the moved connector because it is still current, and brings back 100, 200, 300.
    spin(-1);
    EXPECT_EQ(kelmot::test::listColumn(grid, 1), (std::vector<std::string>{"100", "200", "300"}));
    EXPECT_EQ(grid.getCurrentRow(), 0);
    // One undo step per move.
    db()->undo();
    // Undo takes back only the second move, so the order is 200, 100, 300 again and 200 stands
    // first.
    EXPECT_EQ(orvadb::toUtf8(record->getDiagCommDataConnectors(0)->getSourceStartAddress()), "200");
    // The first row does not move towards the start.
    choose(grid, 0);
    // Row 0 has nothing before it, so the order and the three rows must stay as they are.
    spin(-1);
    EXPECT_EQ(orvadb::toUtf8(record->getDiagCommDataConnectors(0)->getSourceStartAddress()), "200");
    EXPECT_EQ(grid.GetItemCount(), 3);
}

TEST_F(ConfigPanels, ConnectorNewDeleteAndTheParameterValuesOfEachSide) {
    setTabPage(u"ReadWriteDiagCommConnector", 0);
    openOn(3);
    auto* panel = panelOf<CDiagCommDataConnectorDialog>(page->m_connectorsFrame);
    ASSERT_NE(panel, nullptr);
    // The rows stand in the record's own order, which the spin button changes; sorting by a column
    // would hide it.
    EXPECT_TRUE(panel->m_connectorGrid.isSortDisabled());
    panel->m_connectorGrid.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(record->getDiagCommDataConnectorsCount(), 1u);
    EXPECT_EQ(panel->m_connectorGrid.GetItemCount(), 1);
    ASSERT_NE(panel->m_readConnectorPanel, nullptr) << "New shows the new connector's sides";
    ASSERT_NE(panel->m_writeConnectorPanel, nullptr);

    // A side the connector does not have yet: an empty panel whose New does nothing.
    CWriteDiagCommConnectorDialog* write = panel->m_writeConnectorPanel;
    // The new connector has no write side yet, so the panel is shown without an object behind it.
    EXPECT_EQ(write->connector(), nullptr);
    write->m_grid.SetFocus();
    manager.notifyNewCommand();
    EXPECT_FALSE(record->getDiagCommDataConnectors(0)->hasWriteDiagCommConnector());

    // With the side there: New adds and selects the last row, Delete removes the chosen ones.
    OmxReadDiagCommConnectorPtr read = record->getDiagCommDataConnectors(0)->getOrCreateReadDiagCommConnector();
    db()->commit(true);
    // Chosen again after the read side was made and committed, so that the panels are built over
    // it; the panel pointer is therefore fetched anew.
    choose(panel->m_connectorGrid, 0);
    CReadDiagCommConnectorDialog* readPanel = panel->m_readConnectorPanel;
    ASSERT_NE(readPanel, nullptr);
    ASSERT_EQ(readPanel->connector(), read.get());
    // The focus is inside the read panel but not in its grid, which is not enough for New.
    readPanel->m_diagCommRefCtrl.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(read->getReadParamValuesCount(), 0u) << "the focus was in a reference field";
    for (int i = 0; i < 3; ++i) {
        // The focus is set in every round, since New only counts while this grid has it.
        readPanel->m_grid.SetFocus();
        manager.notifyNewCommand();
    }
    ASSERT_EQ(read->getReadParamValuesCount(), 3u);
    // Three values give rows 0 to 2, so the row just made is the current one.
    EXPECT_EQ(readPanel->m_grid.getCurrentRow(), 2);
    ASSERT_TRUE(typeIntoCell(readPanel->m_grid, 1, 1, u"any text"));
    EXPECT_EQ(orvadb::toUtf8(read->getReadParamValues(1)->getPhysConstantValue()), "any text");
    // Row 1 is the one holding "any text"; once it is gone, the value left at index 0 must still
    // be empty.
    ASSERT_TRUE(placeCell(readPanel->m_grid, 1, 0));
    readPanel->m_grid.SetFocus();
    manager.notifyDeleteCommand();
    ASSERT_EQ(read->getReadParamValuesCount(), 2u);
    EXPECT_EQ(orvadb::toUtf8(read->getReadParamValues(0)->getPhysConstantValue()), "");

    // Deleting the only connector empties both frames.
    choose(panel->m_connectorGrid, 0);
    manager.notifyDeleteCommand();
    EXPECT_EQ(record->getDiagCommDataConnectorsCount(), 0u);
    EXPECT_EQ(panel->m_readConnectorPanel, nullptr);
    // Checked besides the pointers: the frames themselves must no longer hold a panel of the
    // deleted connector.
    EXPECT_EQ(panel->m_readConnectorFrame.getSubDialog(), nullptr);
    EXPECT_EQ(panel->m_writeConnectorFrame.getSubDialog(), nullptr);
}

TEST_F(ConfigPanels, RealConfigurationRecordShowsItsItemsRecordsAndConnectors) {
    if (!importTestFile("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "ecu_config.odx-e is not in the test data";
    // The fixture has made one configuration itself, so more than one is needed to know that the
    // import brought another.
    ASSERT_GT(root()->getEcuConfigsCount(), 1u);
    // The imported configuration comes after the one the fixture made.
    record = root()->getEcuConfigs(root()->getEcuConfigsCount() - 1)->getConfigDatas(0)->getConfigRecords(0);
    ASSERT_TRUE(record);
    // The rows chosen below need at least one entry of each kind; without it the test stops here.
    ASSERT_GT(record->getOptionItemsCount(), 0u);
    ASSERT_GT(record->getDiagCommDataConnectorsCount(), 0u);
    ASSERT_GT(record->getDataRecordsCount(), 0u);
    setTabPage(u"OptionItems", 2);
    setTabPage(u"ReadWriteDiagCommConnector", 0);
    setTabPage(u"DataRecordGeneral", 0);
    openOn(0);
    auto* items = panelOf<COptionItemsDialog>(page->m_optionItemsFrame);
    auto* records = panelOf<CDataRecordDialog>(page->m_dataRecordsFrame);
    auto* connectors = panelOf<CDiagCommDataConnectorDialog>(page->m_connectorsFrame);
    ASSERT_TRUE(items && records && connectors);
    EXPECT_EQ(items->m_grid.GetItemCount(), static_cast<int>(record->getOptionItemsCount()));
    EXPECT_EQ(records->m_grid.GetItemCount(), static_cast<int>(record->getDataRecordsCount()));
    EXPECT_EQ(connectors->m_connectorGrid.GetItemCount(), static_cast<int>(record->getDiagCommDataConnectorsCount()));
    {
        choose(items->m_grid, 0);
        ASSERT_NE(items->itemValuesPanel(), nullptr);
        EXPECT_EQ(items->itemValuesPanel()->m_grid.GetItemCount(),
                  static_cast<int>(record->getOptionItems(0)->getItemValuesCount()));
        EXPECT_TRUE(capture("config_record_option_items.png"));
    }
    {
        // Setting the tab sends no notification, so the page is told to show it. Tab 3 holds the
        // connectors and tab 2 the data records.
        page->m_tabs.SetCurSel(3);
        page->showCurrentTab();
        choose(connectors->m_connectorGrid, 0);
        ASSERT_NE(connectors->m_readConnectorPanel, nullptr);
        EXPECT_EQ(kelmot::test::listColumn(connectors->m_readConnectorPanel->m_grid, 2),
                  std::vector<std::string>{"assessing"});
        EXPECT_TRUE(capture("config_record_connectors.png"));
    }
    page->m_tabs.SetCurSel(2);
    page->showCurrentTab();
    choose(records->m_grid, 0);
    CDataRecordGeneralDialog* general = records->generalPanel();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->m_dataTypeSel, CDataRecordGeneralDialog::kData);
    EXPECT_NE(general->m_dataFrame.getSubDialog(), nullptr);
    EXPECT_TRUE(capture("config_record_data_records.png"));
}

// A data record may hold its content in a DATAFILE: read, shown, and written back unchanged.
TEST_F(ConfigPanels, DataRecordWithADataFileComesInShowsAndGoesOutUnchanged) {
    odxtest::ScratchDir dir;
    const std::filesystem::path file = dir / "datafile.odx-e";
    {
        // The inner block closes the stream at its end, so the whole text is on disk before the
        // file is read. The raw string starts right at the XML declaration, which must be the
        // first thing in the file.
        std::ofstream out(file);
        out << R"(<?xml version="1.0" encoding="UTF-8"?>
<ODX MODEL-VERSION="2.2.0">
  <ECU-CONFIG ID="EC">
    <SHORT-NAME>EC</SHORT-NAME>
    <CONFIG-DATAS>
      <CONFIG-DATA>
        <SHORT-NAME>CD</SHORT-NAME>
        <CONFIG-RECORDS>
          <CONFIG-RECORD>
            <SHORT-NAME>CR_FILE</SHORT-NAME>
            <DATA-RECORDS>
              <DATA-RECORD DATAFORMAT="BINARY">
                <SHORT-NAME>DR</SHORT-NAME>
                <KEY>k</KEY>
                <DATAFILE LATEBOUND-DATAFILE="true">content.bin</DATAFILE>
                <AUDIENCE IS-SUPPLIER="true"/>
              </DATA-RECORD>
            </DATA-RECORDS>
          </CONFIG-RECORD>
        </CONFIG-RECORDS>
      </CONFIG-DATA>
    </CONFIG-DATAS>
  </ECU-CONFIG>
</ODX>
)";
    }
    // Reads the file and writes it out again in its own subfolder, apart from the test's database;
    // the import into that database follows separately.
    const odx::RoundTripResult trip = odx::roundTripFile(file.string(), (dir / "trip").string());
    EXPECT_TRUE(trip.lossless) << trip.text();

    ImportSettings settings;
    ASSERT_TRUE(importODXToDatabase(db(), {orvadb::fromUtf8(file.string())}, nullptr, settings, nullptr));
    db()->commit(true);
    // The import adds its configuration after the fixture's own, so the last one is the one from
    // the file.
    record = root()->getEcuConfigs(root()->getEcuConfigsCount() - 1)->getConfigDatas(0)->getConfigRecords(0);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->getDataRecordsCount(), 1u);
    ASSERT_TRUE(record->getDataRecords(0)->hasDatafile());
    setTabPage(u"DataRecordGeneral", 0);
    openOn(2);
    auto* records = panelOf<CDataRecordDialog>(page->m_dataRecordsFrame);
    ASSERT_NE(records, nullptr);
    CDataRecordGeneralDialog* general = records->generalPanel();
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->m_dataTypeSel, CDataRecordGeneralDialog::kDataFile);
    // The cast also checks the kind of panel, not just that the frame is filled.
    EXPECT_NE(dynamic_cast<CExternDataFileDialog*>(general->m_dataFileFrame.getSubDialog()), nullptr);
    EXPECT_EQ(general->m_dataFrame.getSubDialog(), nullptr);
}
