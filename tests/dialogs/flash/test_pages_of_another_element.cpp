// Every flash and configuration page given an element of another class: its fields and grids are
// empty, and New, Delete, navigation and the selections it would ask for change nothing.
#include "dialogs/flash/ConfigDataDialog.h"
#include "dialogs/flash/ConfigRecordDialog.h"
#include "dialogs/flash/DatablockDialog.h"
#include "dialogs/flash/EcuMemConnectorDialog.h"
#include "dialogs/flash/SessionDialog.h"
#include "flash_fixture.h"

using namespace flashtest;

namespace otherelementtests {

// What the page and its panels show that could come from an element: list rows, edit texts and
// check marks, with the window's id for the message.
void collectShown(CWnd* window, std::vector<std::string>& shown) {
    for (CWnd* child = window->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const std::string id = std::to_string(child->GetDlgCtrlID());
        if (auto* list = dynamic_cast<CEditListControl*>(child)) {
            if (list->GetItemCount() > 0) shown.push_back("list " + id + ": " + std::to_string(list->GetItemCount()) + " rows");
            continue;   // its cell editors show the current cell only
        }
        if (auto* edit = dynamic_cast<CEdit*>(child)) {
            CString text;
            edit->GetWindowText(text);
            if (!text.IsEmpty()) shown.push_back("edit " + id + ": " + u8(text));
        }
        if (auto* button = dynamic_cast<CButton*>(child)) {
            const UINT type = button->GetStyle() & BS_TYPEMASK;
            if ((type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) &&
                button->GetCheck() != BST_UNCHECKED)
                shown.push_back("check box " + id);
        }
        collectShown(child, shown);
    }
}

void collectLists(CWnd* window, std::vector<CEditListControl*>& lists) {
    for (CWnd* child = window->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (auto* list = dynamic_cast<CEditListControl*>(child)) lists.push_back(list);
        else collectLists(child, lists);
    }
}

}  // namespace otherelementtests

using namespace otherelementtests;

struct PagesOfAnotherElement : FlashPageFixture {
    int selections = 0;

    void SetUp() override {
        FlashPageFixture::SetUp();
        PanelSelectors& s = panelSelectors();
        s.selectDiagLayer = [this](ODBObject*, OmxDiagLayerPtr&, DbManager*) { return ++selections, false; };
        s.selectBaseVariant = [this](ODBObject*, OmxBaseVariantPtr&, CString&, DbManager*) { return ++selections, false; };
        s.selectFlashClass = [this](ODBObject*, OmxFlashClassPtr&, DbManager*) { return ++selections, false; };
        s.selectEcuVariantSnRef = [this](ODBObject*, OmxEcuVariantPtr&, CString&, DbManager*) {
            return ++selections, false;
        };
        s.selectDatablock = [this](ODBObject*, ODBObjectPtr&, DbManager*) { return ++selections, false; };
    }
};

TEST_F(PagesOfAnotherElement, ShowNothingOfItAndChangeNothing) {
    // One of each element, each with the parts a page of a neighbouring class shows.
    makeEcuMem();
    OmxMemPtr mem = ecuMem->getMem();
    OmxSessionPtr session = mem->appendSessions();
    session->setShortName(u"S");
    session->appendSecuritys()->getOrCreateSecurityMethod()->setContent(u"SM");
    session->appendChecksums()->setShortName(u"C");
    OmxDatablockPtr datablock = mem->appendDatablocks();
    datablock->setShortName(u"DB");
    datablock->setType(u"T");
    datablock->setLogicalBlockIndex(u"1");
    datablock->getOrCreateAudience()->setIsSupplier(true);
    datablock->appendSecuritys()->getOrCreateSecurityMethod()->setContent(u"SM");
    datablock->appendFilters()->setFilterStart(u"10");
    OmxFlashdataPtr flash = mem->appendFlashdatas(440);
    flash->setShortName(u"FD");
    flash->setData(u"0102");
    ecuMem->getOrCreatePhysMem()->appendPhysSegments()->setShortName(u"PS");
    OmxEcuMemConnectorPtr connector = root()->getFlashs(0)->appendEcuMemConnectors();
    connector->setShortName(u"EMC");
    connector->appendSessionDescs()->setShortName(u"SD");
    connector->appendFlashClasss()->setShortName(u"FC");
    OmxConfigDataPtr configData = root()->appendEcuConfigs()->appendConfigDatas();
    configData->setShortName(u"CD");
    configData->appendValidBaseVariants();
    OmxConfigRecordPtr record = configData->appendConfigRecords();
    record->setShortName(u"CR");
    record->appendOptionItems()->setShortName(u"OI");
    OmxDataRecordPtr dataRecord = record->appendDataRecords();
    dataRecord->setShortName(u"DR");
    dataRecord->getOrCreateData()->setContent(u"0A");
    db()->commit(true);

    const struct {
        DbObjectClass page;
        ODBObject* element;
        const char16_t* path;
    } cases[] = {
        {109, session.object(), u"<Session::S>"},
        {111, datablock.object(), u"<Checksum::C>"},
        {112, session.object(), u"<Filter::1>"},
        {113, dataRecord.object(), u"<Flashdata::FD>"},
        {124, ecuMem.object(), u"<SessionDesc::SD>"},
        {127, ecuMem.object(), u"<PhysSegment::PS>"},
        {364, record.object(), u"<ConfigRecord::CR>"},
        {366, configData.object(), u"<OptionItem::OI>"},
    };
    const uint32_t steps = undoCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto* page = open<CElementPage>(c.page, c.element);
        ASSERT_NE(page, nullptr);
        std::vector<std::string> shown;
        collectShown(page, shown);
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
        std::vector<CEditListControl*> lists;
        collectLists(page, lists);
        page->SetFocus();
        page->onNewCommand();
        page->onDeleteCommand();
        for (CEditListControl* list : lists) {
            list->SetFocus();
            page->onNewCommand();
            page->onDeleteCommand();
        }
        page->selectSubElementByPath(c.path);
        shown.clear();
        collectShown(page, shown);
        EXPECT_TRUE(shown.empty()) << "after the commands: " << ::testing::PrintToString(shown);
        EXPECT_EQ(undoCount(), steps);
        EXPECT_FALSE(db()->hasPendingChanges());
    }
    EXPECT_EQ(selections, 0);
}
