// The A-block page and the additional audience page on a scratch database: New and Delete by the
// focused list, read-only pages, the creation date of new files and the registration by name;
// the A-blocks of a real PDX.
#include <algorithm>
#include <filesystem>
#include <regex>

#include "appconfig/settings.h"
#include "dialogs/admin/ABlockDialog.h"
#include "dialogs/admin/AdminDialogsInstall.h"
#include "dialogs/admin/resources/resource.h"
#include "hub/DbManager.h"
#include "navigators/PropertyPages.h"
#include "panels/AudienceDialog.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/support/list_rows.h"
#include "tests/dialogs/admin/admin_fixture.h"

namespace admintest {
namespace {

// SetUp creates the host dialog by the first id and subclasses its frame control by the second, so
// both must match the template registered below.
constexpr UINT IDD_ELEMENT_PAGE_HOST = 9470, IDC_ELEMENT_PAGE_FRAME = 9471;

// The item array is static, so the pointer handed to the registration stays valid after this
// function returns.
AFX_RESOURCES(element_page_test_resources) {
  static const AFX_DLGITEM items[] = {RcLText(u"", IDC_ELEMENT_PAGE_FRAME, 0, 0, 400, 130)};
  AfxRegisterDialogTemplate({IDD_ELEMENT_PAGE_HOST, u"Pages", 0, 0, 500, 274,
                             DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, items,
                             AFX_DIALOG_ITEMS_COUNT(items)});
}

// Every test starts from a committed catalog with two A-blocks, four additional audiences and a
// shown host window; page() then builds the page under test in that host through the registry. The
// manager, the variant and the undo helpers come from AdminDb. New and Delete are sent to the
// manager and not to the page, so the tests also cover the way from the command to the focused
// list.
struct ElementPages : AdminDb {
  CPageHost host;
  OmxAblockPtr aBlock, otherBlock;
  std::vector<OmxAdditionalAudiencePtr> audiences;

  void SetUp() override {
    AdminDb::SetUp();
    installAdminDialogs();
    OmxCatalogPtr catalog = manager.getDatabaseRoot()->appendCatalogs();
    catalog->setShortName(u"PDX");
    aBlock = catalog->appendAblocks();
    aBlock->setShortName(u"AB");
    otherBlock = catalog->appendAblocks();
    otherBlock->setShortName(u"OTHER");
    for (const char16_t* n : {u"AA1", u"AA2", u"AA3", u"AA4"}) {
      OmxAdditionalAudiencePtr a = variant->appendAdditionalAudiences();
      a->setShortName(n);
      a->setOdxId((std::u16string(n) + u".id").c_str());
      a->getOrCreateLongName()->setContent((std::u16string(u"Long ") + n).c_str());
      audiences.push_back(a);
    }
    // Commits the setup as finished steps, so that a later check for pending changes or a count of
    // undo steps sees the page's own work only.
    commit();
    ASSERT_TRUE(host.Create(IDD_ELEMENT_PAGE_HOST, nullptr));
    host.setDbManager(&manager);
    ASSERT_TRUE(host.frame.SubclassDlgItem(IDC_ELEMENT_PAGE_FRAME, &host));
    kelmot::test::showActive(&host);
  }
  // The order matters: the window goes while the manager still exists, and the object handles are
  // dropped before the base class tears the database down. The handle check covers a SetUp that
  // failed before the host was created, and the edit block is lifted because a test may have ended
  // with it set.
  void TearDown() override {
    if (host.GetSafeHwnd()) host.DestroyWindow();
    manager.setEditBlocked(false);
    aBlock = otherBlock = OmxAblockPtr();
    audiences.clear();
    setAuthoring(0);
    AdminDb::TearDown();
  }

  // The page of the row's dialog name, made by its registered factory.
  template <class Page>
  std::unique_ptr<Page> page(const char* dialog, ODBObject* element, bool readOnly) {
    // Uses EXPECT and a null return because ASSERT macros return without a value and so do not
    // compile in a function that returns one. Callers must therefore assert the pointer before
    // they use it.
    const PropertyPageFactory* factory = findPropertyPage(dialog);
    EXPECT_TRUE(factory);
    if (!factory) return nullptr;
    PropertyPageArgs args;
    args.element = element;
    args.manager = &manager;
    args.readOnly = readOnly;
    std::unique_ptr<Page> p(dynamic_cast<Page*>((*factory)(args)));
    EXPECT_TRUE(p);
    if (!p) return nullptr;
    const PropertyPageRow* row = nullptr;
    // The factory carries no template id, so the registry rows of the two classes are searched for
    // the one with the same dialog name; its template id is what Create needs.
    for (DbObjectClass cls : {197, 322})
      if (const PropertyPageRow* r = propertyPageRow(cls); r && std::string(r->dialog) == dialog) row = r;
    EXPECT_TRUE(row);
    // Without a row the failure is already recorded, and 0 only keeps the call from reading a null
    // row.
    EXPECT_TRUE(p->Create(row ? row->templateId : 0, &host));
    p->MoveWindow(0, 0, 750, 400);
    p->ShowWindow(SW_SHOW);
    kelmot::test::pump(5);
    return p;
  }
  static std::vector<std::string> column(CEditListControl& list, int c) { return kelmot::test::listColumn(list, c); }
  static std::vector<std::string> selectRows(CEditListControl& list, int first, int count) {
    return kelmot::test::selectListRows(list, first, count);
  }
};

TEST_F(ElementPages, ABlockPageShowsTheFilesWithTheirColumns) {
  OmxFilePtr file = aBlock->appendFiles();
  file->setMimeType(u"application/x");
  file->setContent(u"DLC.odx-d");
  aBlock->setCategory(u"CAT");
  commit();
  auto p = page<CABlockDialog>("CABlockDialog", aBlock.object(), false);
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->namePanel());
  // Fixes the column order that the tests below rely on when they address cells by number: 0 is
  // the mime type, 2 the creation date and 3 the content.
  std::vector<std::string> titles;
  for (int c = 0; c < p->m_files.getColumnCount(); ++c) titles.push_back(u8(p->m_files.getColumnData(c)->caption));
  EXPECT_EQ(titles, (std::vector<std::string>{"Mime-Type", "Creator", "Creation-Date", "Content", "Reference"}));
  EXPECT_EQ(column(p->m_files, 0), (std::vector<std::string>{"application/x"}));
  EXPECT_EQ(column(p->m_files, 3), (std::vector<std::string>{"DLC.odx-d"}));
  CString category;
  p->m_category.GetWindowText(category);
  EXPECT_EQ(u8(category), "CAT");
  EXPECT_GT(p->m_updStatus.GetCount(), 0);
  kelmot::test::captureWindow(p.get(), "ablock_page.png");
}

TEST_F(ElementPages, ABlockNewStampsTheDateInItsOwnStep) {
  auto p = page<CABlockDialog>("CABlockDialog", aBlock.object(), false);
  ASSERT_TRUE(p);
  // Counted after the page is open, so the difference below belongs to the New command alone.
  const uint32_t steps = undoSteps();
  p->m_files.SetFocus();
  manager.notifyNewCommand();
  ASSERT_EQ(aBlock->getFilesCount(), 1u);
  const std::string date = u8(CString(aBlock->getFiles(0)->getCreationDate().c_str()));
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << date;
  EXPECT_EQ(p->m_files.GetItemCount(), 1);
  // The new file and its date must share one step. If the stamp were a step of its own, the count
  // would rise by two and the single undo below would leave an undated file behind.
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
  manager.getDatabase()->undo();
  EXPECT_EQ(aBlock->getFilesCount(), 0u);

  // Every file inserted while the page is shown is dated, also a pasted one that had a date and
  // one of another A-block.
  manager.enableNotifications(false);
  // With notifications off the page does not hear of these inserts, so a file can get its old date
  // first and be announced by hand afterwards, as a paste would deliver it.
  OmxFilePtr dated = aBlock->appendFiles();
  dated->setCreationDate(u"2001-02-03T04:05:06");
  OmxFilePtr undated = aBlock->appendFiles();
  OmxFilePtr foreign = otherBlock->appendFiles();
  manager.enableNotifications(true);
  for (const OmxFilePtr& f : {dated, undated, foreign}) manager.objectInserted(f.object());
  commit();
  for (const OmxFilePtr& f : {dated, undated, foreign}) {
    const std::string stamp = u8(CString(f->getCreationDate().c_str()));
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << stamp;
    // The pattern alone would also match the old 2001 date, so this shows that the stamp was
    // really replaced.
    EXPECT_NE(stamp, "2001-02-03T04:05:06");
  }

  // A file that undo brings back keeps its date and the redo stays.
  dated->setCreationDate(u"2001-02-03T04:05:06");
  commit();
  p->m_files.SetFocus();
  // The 2001 date, written back and committed above, serves as a marker: the delete takes the
  // count from 2 to 1 and the undo back to 2, and a fresh stamp on the returning file would show
  // as a different date.
  ASSERT_TRUE(p->m_files.selectCellOf(dated.object(), 0));
  manager.notifyDeleteCommand();
  ASSERT_EQ(aBlock->getFilesCount(), 1u);
  manager.getDatabase()->undo();
  ASSERT_EQ(aBlock->getFilesCount(), 2u);
  EXPECT_EQ(u8(CString(dated->getCreationDate().c_str())), "2001-02-03T04:05:06");
  // A stamp written during the undo would also leave a pending change, and a new change after an
  // undo would cost the redo.
  EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
  EXPECT_TRUE(manager.getDatabase()->canRedo());
}

// The Creation-Date cell takes any text; what xsd:dateTime cannot hold, which a schema validator
// of index.xml refuses, F7 names.
TEST_F(ElementPages, ACreationDateThatIsNoDateAndTimeIsNamedByF7) {
  struct Finding : OdbEventCallback {
    // Gathers all messages of a check, one per line, so that an expected finding can be searched
    // for among others.
    std::string lines;
    void message(int, const MString& text) override { lines += orvadb::toUtf8(text) + "\n"; }
  };
  // The flag says whether the check must name the text. 2026-02-29 is named because 2026 is no
  // leap year, while 2024-02-29 passes; a blank in place of the T is named, while fractions of a
  // second, Z and an offset such as +01:00 pass.
  const struct {
    const char16_t* typed;
    bool named;
  } cases[] = {
      {u"0x1F", true}, {u"1e400", true}, {u"0", true}, {u"2026-13-01T00:00:00", true}, {u"2026-02-29T10:00:00", true},
      {u"2026-12-24 17:30:00", true}, {u"2026-12-24T17:30:00", false}, {u"2024-02-29T23:59:59.5Z", false},
      {u"2026-12-24T17:30:00+01:00", false},
  };
  aBlock->appendFiles()->setContent(u"DLC.odx-d");
  commit();
  auto p = page<CABlockDialog>("CABlockDialog", aBlock.object(), false);
  ASSERT_TRUE(p);
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(CString(c.typed)));
    p->m_files.SetFocus();
    kelmot::test::typeCell(p->m_files, 0, 2, c.typed);
    commit();
    // Proves that the cell stored the text unchanged; otherwise the check below would judge some
    // other value.
    ASSERT_EQ(aBlock->getFiles(0)->getCreationDate(), MString(c.typed));
    Finding found;
    // The finding collector lives for one round of the loop only, so the former callback is put
    // back before the round ends.
    OdbEventCallback* was = manager.getDatabase()->getEventCallback();
    manager.getDatabase()->setEventCallback(&found);
    checkDatabase(manager.getDatabaseRoot().get(), false, false);
    manager.getDatabase()->setEventCallback(was);
    const std::string due = "Error  112 (E2): Value not of its type \"" + u8(CString(c.typed)) + "\" in CREATION-DATE";
    // Looks for this one line only, so other findings about the scratch database do not disturb
    // the result.
    EXPECT_EQ(found.lines.find(due) != std::string::npos, c.named) << found.lines;
  }
}

TEST_F(ElementPages, ABlockDeleteTakesExactlyTheSelectedFiles) {
  for (const char16_t* c : {u"F0", u"F1", u"F2", u"F3", u"F4"}) aBlock->appendFiles()->setContent(c);
  commit();
  auto p = page<CABlockDialog>("CABlockDialog", aBlock.object(), false);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->m_files.GetItemCount(), 5);
  std::vector<std::string> gone;
  // Reads the contents of rows 1 to 3 from the list itself, because the comparison must not depend
  // on the list showing the files in the model's order. Rows 0 and 4 stay.
  for (int r = 1; r <= 3; ++r) gone.push_back(u8(p->m_files.GetItemText(r, 3)));
  selectRows(p->m_files, 1, 3);
  const uint32_t steps = undoSteps();
  manager.notifyDeleteCommand();
  std::vector<std::string> left;
  for (uint32_t i = 0; i < aBlock->getFilesCount(); ++i) left.push_back(u8(CString(aBlock->getFiles(i)->getContent().c_str())));
  for (const std::string& g : gone) EXPECT_EQ(std::count(left.begin(), left.end(), g), 0) << g;
  EXPECT_EQ(p->m_files.GetItemCount(), 2);
  EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(ElementPages, ReadOnlyPagesChangeNothing) {
  for (const char16_t* c : {u"F0", u"F1"}) aBlock->appendFiles()->setContent(c);
  commit();
  struct Case { const char* name; bool readOnly, blocked; };
  // Each case sets one of the two locks and leaves the other open, so each must hold by itself.
  for (const Case& c : {Case{"read-only page", true, false}, Case{"edit-blocked database", false, true}}) {
    SCOPED_TRACE(c.name);
    manager.setEditBlocked(c.blocked);
    const uint32_t steps = undoSteps();
    auto p = page<CABlockDialog>("CABlockDialog", aBlock.object(), c.readOnly);
    ASSERT_TRUE(p);
    for (bool isNew : {true, false}) {
      // Selecting both rows gives the list something to delete; without a selection an unchanged
      // count would prove nothing.
      selectRows(p->m_files, 0, 2);
      isNew ? manager.notifyNewCommand() : manager.notifyDeleteCommand();
    }
    EXPECT_EQ(aBlock->getFilesCount(), 2u);
    // The page is closed before the counts are compared, so a write made on closing would be
    // noticed too.
    p->DestroyWindow();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
  }
}

TEST_F(ElementPages, AdditionalAudiencePageHoldsTheNamePanel) {
  for (DbObjectClass cls : {197, 322}) EXPECT_TRUE(findPropertyPage(propertyPageRow(cls)->dialog)) << cls;
  std::vector<std::string> topics;
  // The hook stands in for the help viewer and records the requested topic.
  dbHubServices().showHelpTopic = [&](const CString& t) { topics.push_back(u8(t)); };
  auto p = page<CAdditionalAudienceDialog>("CAdditionalAudienceDialog", audiences[1].object(), false);
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->namePanel());
  EXPECT_EQ(p->element(), audiences[1].object());
  HELPINFO info{};
  p->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  // The hook refers to the local topic list, so it is taken out before that list goes out of
  // scope, and before the first assertion that could leave the test early.
  dbHubServices().showHelpTopic = nullptr;
  ASSERT_FALSE(topics.empty());
  EXPECT_EQ(topics.front(), "Kelmot.chm::/Html/5927AC89810AB94494798915A910E5CC.html");
  kelmot::test::captureWindow(p.get(), "additional_audience_page.png");
}

TEST_F(ElementPages, TheABlocksOfARealPdx) {
  const std::filesystem::path file = kelmot::test::testdataDir() / "odxtools/somersault.pdx";
  if (kelmot::test::testdataDir().empty() || !std::filesystem::exists(file)) GTEST_SKIP() << "test data absent: " << file;
  ASSERT_NE(importPDXToDatabase(manager.getDatabase(), file.u16string().c_str(), nullptr), kPdxImportFailed);
  commit();
  OmxCatalogPtr catalog;
  // Searches by name because SetUp has already put its own catalog into the same database.
  for (uint32_t i = 0; i < manager.getDatabaseRoot()->getCatalogsCount(); ++i)
    if (manager.getDatabaseRoot()->getCatalogs(i)->getShortName() == u"somersault_database")
      catalog = manager.getDatabaseRoot()->getCatalogs(i);
  ASSERT_TRUE(catalog);
  ASSERT_EQ(catalog->getAblocksCount(), 8u);
  // each A-block's page lists its file as imported; showing writes nothing, the date is kept
  for (uint32_t b = 0; b < catalog->getAblocksCount(); ++b) {
    OmxAblockPtr block = catalog->getAblocks(b);
    SCOPED_TRACE(u8(CString(block->getFiles(0)->getContent().c_str())));
    auto p = page<CABlockDialog>("CABlockDialog", block.object(), false);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->m_files.GetItemCount(), 1);
    EXPECT_EQ(column(p->m_files, 0), (std::vector<std::string>{u8(CString(block->getFiles(0)->getMimeType().c_str()))}));
    // The date comes from the imported file; a page that stamped files on showing them would put
    // the current time here.
    EXPECT_EQ(column(p->m_files, 2), (std::vector<std::string>{"2025-07-03T10:58:40"}));
    EXPECT_EQ(column(p->m_files, 3), (std::vector<std::string>{u8(CString(block->getFiles(0)->getContent().c_str()))}));
    CString name;
    p->namePanel()->m_shortName.GetWindowText(name);
    EXPECT_EQ(u8(name), "diagnostic_data");
    if (b == 1) kelmot::test::captureWindow(p.get(), "ablock_page_somersault.png");
    EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
  }
}

}  // namespace
}  // namespace admintest
