// The A-block page, the audience panel and the additional audience page on a scratch database:
// New and Delete by the focused list, read-only pages, the creation date of new files, the
// audience mode keeping the references' order, the list's cells and the registration by name;
// the A-blocks and audiences of a real PDX.
#include <algorithm>
#include <filesystem>
#include <regex>

#include "appconfig/settings.h"
#include "dialogs/admin/ABlockDialog.h"
#include "dialogs/admin/AdminDialogsInstall.h"
#include "dialogs/admin/AudienceDialog.h"
#include "dialogs/admin/resources/resource.h"
#include "hub/DbManager.h"
#include "navigators/PropertyPages.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/dialogs/admin/admin_fixture.h"

namespace admintest {
namespace {

constexpr UINT IDD_ELEMENT_PAGE_HOST = 9470, IDC_ELEMENT_PAGE_FRAME = 9471;

AFX_RESOURCES(element_page_test_resources) {
  static const AFX_DLGITEM items[] = {RcLText(u"", IDC_ELEMENT_PAGE_FRAME, 0, 0, 400, 130)};
  AfxRegisterDialogTemplate({IDD_ELEMENT_PAGE_HOST, u"Pages", 0, 0, 500, 274,
                             DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, items,
                             AFX_DIALOG_ITEMS_COUNT(items)});
}

struct ElementPages : AdminDb {
  CPageHost host;
  OmxAblockPtr aBlock, otherBlock;
  OmxDiagServicePtr owner;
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
    owner = OmxDiagServicePtr(OmxDiagLayerPtr(variant.object())->appendDiagComms(14));
    owner->setShortName(u"S");
    for (const char16_t* n : {u"AA1", u"AA2", u"AA3", u"AA4"}) {
      OmxAdditionalAudiencePtr a = variant->appendAdditionalAudiences();
      a->setShortName(n);
      a->setOdxId((std::u16string(n) + u".id").c_str());
      a->getOrCreateLongName()->setContent((std::u16string(u"Long ") + n).c_str());
      audiences.push_back(a);
    }
    commit();
    ASSERT_TRUE(host.Create(IDD_ELEMENT_PAGE_HOST, nullptr));
    host.setDbManager(&manager);
    ASSERT_TRUE(host.frame.SubclassDlgItem(IDC_ELEMENT_PAGE_FRAME, &host));
    kelmot::test::showActive(&host);
  }
  void TearDown() override {
    if (host.GetSafeHwnd()) host.DestroyWindow();
    panelSelectors().selectAdditionalAudiences = nullptr;
    manager.setEditBlocked(false);
    aBlock = otherBlock = OmxAblockPtr();
    owner = OmxDiagServicePtr();
    audiences.clear();
    setAuthoring(0);
    AdminDb::TearDown();
  }

  // The page of the row's dialog name, made by its registered factory.
  template <class Page>
  std::unique_ptr<Page> page(const char* dialog, ODBObject* element, bool readOnly) {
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
    for (DbObjectClass cls : {197, 322})
      if (const PropertyPageRow* r = propertyPageRow(cls); r && std::string(r->dialog) == dialog) row = r;
    EXPECT_TRUE(row);
    EXPECT_TRUE(p->Create(row ? row->templateId : 0, &host));
    p->MoveWindow(0, 0, 750, 400);
    p->ShowWindow(SW_SHOW);
    kelmot::test::pump(5);
    return p;
  }
  CAudienceDialog* audiencePanel(ODBObject* audience, bool readOnly) {
    if (CSubDialog* old = host.frame.getSubDialog()) {
      host.frame.subDialog = nullptr;
      old->DestroyWindow();
      delete old;
    }
    auto* panel = new CAudienceDialog(audience, readOnly);
    host.frame.createSubDialog(panel, IDD_AUDIENCE, readOnly);
    kelmot::test::pump(5);
    return panel;
  }
  OmxAudiencePtr audienceWith(std::initializer_list<int> enabled, std::initializer_list<int> disabled) {
    OmxAudiencePtr a = owner->getOrCreateAudience();
    for (int i : enabled) a->addEnabledAudienceRefs(audiences[i].object());
    for (int i : disabled) a->addDisabledAudienceRefs(audiences[i].object());
    commit();
    return a;
  }
  static std::string refs(const OmxAudiencePtr& a) {
    std::string s;
    for (uint32_t i = 0; i < a->getEnabledAudienceRefsCount(); ++i)
      s += "+" + u8(CString(a->getEnabledAudienceRefsTarget(i)->getShortName().c_str()));
    for (uint32_t i = 0; i < a->getDisabledAudienceRefsCount(); ++i)
      s += "-" + u8(CString(a->getDisabledAudienceRefsTarget(i)->getShortName().c_str()));
    return s;
  }
  static std::vector<std::string> column(CEditListControl& list, int c) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(u8(list.GetItemText(i, c)));
    return out;
  }
  // Selects count rows from first on, as the author does with Shift+Down; their column-0 texts.
  static std::vector<std::string> selectRows(CEditListControl& list, int first, int count) {
    list.SetFocus();
    list.setCurrentRow(first);
    for (int i = 1; i < count; ++i) kelmot::test::pressKey(&list, Qt::Key_Down, Qt::ShiftModifier);
    std::vector<std::string> out;
    for (int r = first; r < first + count; ++r) out.push_back(u8(list.GetItemText(r, 0)));
    return out;
  }
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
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
  const uint32_t steps = undoSteps();
  p->m_files.SetFocus();
  manager.notifyNewCommand();
  ASSERT_EQ(aBlock->getFilesCount(), 1u);
  const std::string date = u8(CString(aBlock->getFiles(0)->getCreationDate().c_str()));
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << date;
  EXPECT_EQ(p->m_files.GetItemCount(), 1);
  EXPECT_EQ(undoSteps(), steps + 1);
  EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
  manager.getDatabase()->undo();
  EXPECT_EQ(aBlock->getFilesCount(), 0u);

  // A pasted file keeps its date, one without gets it; a file of another A-block gets none.
  manager.enableNotifications(false);
  OmxFilePtr dated = aBlock->appendFiles();
  dated->setCreationDate(u"2001-02-03T04:05:06");
  OmxFilePtr undated = aBlock->appendFiles();
  OmxFilePtr foreign = otherBlock->appendFiles();
  manager.enableNotifications(true);
  for (const OmxFilePtr& f : {dated, undated, foreign}) manager.objectInserted(f.object());
  commit();
  EXPECT_EQ(u8(CString(dated->getCreationDate().c_str())), "2001-02-03T04:05:06");
  EXPECT_EQ(undated->getCreationDate().size(), 19u);
  EXPECT_TRUE(foreign->getCreationDate().empty());
}

TEST_F(ElementPages, ABlockDeleteTakesExactlyTheSelectedFiles) {
  for (const char16_t* c : {u"F0", u"F1", u"F2", u"F3", u"F4"}) aBlock->appendFiles()->setContent(c);
  commit();
  auto p = page<CABlockDialog>("CABlockDialog", aBlock.object(), false);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->m_files.GetItemCount(), 5);
  std::vector<std::string> gone;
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

TEST_F(ElementPages, AudienceModeMovesEveryReferenceInOrder) {
  OmxAudiencePtr a = audienceWith({0, 1, 2}, {});
  CAudienceDialog* panel = audiencePanel(a.object(), false);
  ASSERT_EQ(panel->m_mode.kind(), 0);
  EXPECT_EQ(sorted(column(panel->m_audiences, 0)), (std::vector<std::string>{"AA1", "AA2", "AA3"}));
  panel->m_mode.SetCurSel(1);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AUDIENCE_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(panel->m_mode.GetSafeHwnd()));
  EXPECT_EQ(refs(a), "-AA1-AA2-AA3");
  EXPECT_EQ(sorted(column(panel->m_audiences, 0)), (std::vector<std::string>{"AA1", "AA2", "AA3"}));
  panel->m_mode.SetCurSel(0);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AUDIENCE_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(panel->m_mode.GetSafeHwnd()));
  EXPECT_EQ(refs(a), "+AA1+AA2+AA3");
  kelmot::test::captureWindow(&host, "audience_panel.png");
}

TEST_F(ElementPages, AudienceNewAndDeleteChangeOnlyTheReferencesOfTheMode) {
  // Imported with both kinds: only the enabled ones are listed and changed.
  OmxAudiencePtr a = audienceWith({0, 1, 2}, {3});
  CAudienceDialog* panel = audiencePanel(a.object(), false);
  ASSERT_EQ(panel->m_mode.kind(), 0);
  const std::vector<std::string> gone = selectRows(panel->m_audiences, 1, 2);
  manager.notifyDeleteCommand();
  std::string kept = "+AA1+AA2+AA3";
  for (const std::string& g : gone) kept.erase(kept.find("+" + g), g.size() + 1);
  EXPECT_EQ(refs(a), kept + "-AA4");
  EXPECT_EQ(panel->m_audiences.GetItemCount(), 1);
  EXPECT_EQ(variant->getAdditionalAudiencesCount(), 4u);

  int asked = 0;
  panelSelectors().selectAdditionalAudiences = [&](ODBObject* audience, OmxAdditionalAudiencePtr& target, DbManager*) {
    ++asked;
    EXPECT_TRUE(OmxAudiencePtr(audience));
    target = audiences[3];
    return true;
  };
  // New asks only with the list focused, and adds to the enabled kind the panel shows.
  panel->m_mode.SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(asked, 0);
  panel->m_audiences.SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(refs(a), kept + "+AA4-AA4");
  EXPECT_EQ(panel->m_audiences.GetItemCount(), 2);

  // In mode "Disable Audience" an empty audience's new reference goes to the disabled ones.
  owner->removeAudience();
  OmxAudiencePtr empty = audienceWith({}, {});
  CAudienceDialog* second = audiencePanel(empty.object(), false);
  EXPECT_EQ(second->m_mode.kind(), 0);
  second->m_mode.SetCurSel(1);
  second->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AUDIENCE_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(second->m_mode.GetSafeHwnd()));
  second->m_audiences.SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(refs(empty), "-AA4");
}

TEST_F(ElementPages, ReadOnlyPagesChangeNothing) {
  for (const char16_t* c : {u"F0", u"F1"}) aBlock->appendFiles()->setContent(c);
  OmxAudiencePtr a = audienceWith({0, 1}, {});
  panelSelectors().selectAdditionalAudiences = [&](ODBObject*, OmxAdditionalAudiencePtr& target, DbManager*) {
    target = audiences[3];
    return true;
  };
  struct Case { const char* name; bool readOnly, blocked; };
  for (const Case& c : {Case{"read-only page", true, false}, Case{"edit-blocked database", false, true}}) {
    SCOPED_TRACE(c.name);
    manager.setEditBlocked(c.blocked);
    const uint32_t steps = undoSteps();
    auto p = page<CABlockDialog>("CABlockDialog", aBlock.object(), c.readOnly);
    ASSERT_TRUE(p);
    for (bool isNew : {true, false}) {
      selectRows(p->m_files, 0, 2);
      isNew ? manager.notifyNewCommand() : manager.notifyDeleteCommand();
    }
    EXPECT_EQ(aBlock->getFilesCount(), 2u);
    p->DestroyWindow();
    CAudienceDialog* panel = audiencePanel(a.object(), c.readOnly);
    EXPECT_FALSE(panel->m_mode.IsWindowEnabled());
    EXPECT_FALSE(panel->m_supplier.IsWindowEnabled());
    for (bool isNew : {true, false}) {
      selectRows(panel->m_audiences, 0, 2);
      isNew ? manager.notifyNewCommand() : manager.notifyDeleteCommand();
    }
    panel->m_mode.SetCurSel(1);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AUDIENCE_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(panel->m_mode.GetSafeHwnd()));
    EXPECT_EQ(refs(a), "+AA1+AA2");
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
  }
}

TEST_F(ElementPages, AudienceCellsColumnsAndListOnly) {
  OmxAudiencePtr a = audienceWith({0}, {});
  audiences[0]->getOrCreateDescription()->setContent(u"<p>d</p>");
  commit();
  for (int authoring : {0, 2}) {
    SCOPED_TRACE(authoring);
    setAuthoring(authoring);
    CAudienceDialog* panel = audiencePanel(a.object(), false);
    CEditListControl& list = panel->m_audiences;
    ODBObject* row = audiences[0].object();
    EXPECT_EQ(list.getCellObject(row, 0).get(), row);
    EXPECT_EQ(list.getCellObject(row, 1).get(), audiences[0]->getLongName().object());
    EXPECT_EQ(list.getCellObject(row, 2).get(), audiences[0]->getLongName().object());
    EXPECT_EQ(list.getCellObject(row, 3).get(), audiences[0]->getDescription().object());
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"Long AA1"}));
    EXPECT_EQ(list.GetColumnWidth(2) == 0, authoring == 2);
    panel->showAdditionalAudiencesOnly();
    EXPECT_FALSE(panel->m_mode.IsWindowVisible());
    EXPECT_FALSE(panel->GetDlgItem(IDC_AUDIENCE_GROUP)->IsWindowVisible());
    EXPECT_FALSE(panel->m_aftermarket.IsWindowVisible());
    EXPECT_TRUE(list.IsWindowVisible());
  }
}

TEST_F(ElementPages, AdditionalAudiencePageHoldsTheNamePanel) {
  for (DbObjectClass cls : {197, 322}) EXPECT_TRUE(findPropertyPage(propertyPageRow(cls)->dialog)) << cls;
  std::vector<std::string> topics;
  dbHubServices().showHelpTopic = [&](const CString& t) { topics.push_back(u8(t)); };
  auto p = page<CAdditionalAudienceDialog>("CAdditionalAudienceDialog", audiences[1].object(), false);
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->namePanel());
  EXPECT_EQ(p->element(), audiences[1].object());
  HELPINFO info{};
  p->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  dbHubServices().showHelpTopic = nullptr;
  ASSERT_FALSE(topics.empty());
  EXPECT_EQ(topics.front(), "Kelmot.chm::/Html/5927AC89810AB94494798915A910E5CC.html");
  kelmot::test::captureWindow(p.get(), "additional_audience_page.png");
}

// Every object of a class below the holder, depth first.
void collectOfClass(ODBObject* holder, DbObjectClass cls, std::vector<ODBObjectPtr>& out) {
  if (!holder) return;
  if (holder->getClassId() == cls) out.emplace_back(holder);
  for (uint32_t l = 0; l < holder->getListCount(); ++l)
    for (uint32_t i = 0; i < holder->getChildCount(l); ++i) collectOfClass(holder->getChild(l, i), cls, out);
}

TEST_F(ElementPages, TheABlocksAndAudiencesOfARealPdx) {
  const std::filesystem::path file = kelmot::test::testdataDir() / "odxtools/somersault.pdx";
  if (kelmot::test::testdataDir().empty() || !std::filesystem::exists(file)) GTEST_SKIP() << "test data absent: " << file;
  ASSERT_NE(importPDXToDatabase(manager.getDatabase(), file.u16string().c_str(), nullptr), kPdxImportFailed);
  commit();
  OmxCatalogPtr catalog;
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
    EXPECT_EQ(column(p->m_files, 2), (std::vector<std::string>{"2025-07-03T10:58:40"}));
    EXPECT_EQ(column(p->m_files, 3), (std::vector<std::string>{u8(CString(block->getFiles(0)->getContent().c_str()))}));
    CString name;
    p->namePanel()->m_shortName.GetWindowText(name);
    EXPECT_EQ(u8(name), "diagnostic_data");
    if (b == 1) kelmot::test::captureWindow(p.get(), "ablock_page_somersault.png");
    EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
  }
  // the audiences of the services: the mode follows the kind of references they hold
  std::vector<ODBObjectPtr> found;
  for (uint32_t c = 0; c < manager.getDatabaseRoot()->getDiagLayerContainersCount(); ++c)
    collectOfClass(manager.getDatabaseRoot()->getDiagLayerContainers(c).get(), eOmxClass_Audience, found);
  bool enabledSeen = false, disabledSeen = false;
  for (const ODBObjectPtr& o : found) {
    OmxAudiencePtr a(o.get());
    const uint32_t enabled = a->getEnabledAudienceRefsCount(), disabled = a->getDisabledAudienceRefsCount();
    if ((enabled == 2 && !enabledSeen) || (disabled == 1 && enabled == 0 && !disabledSeen)) {
      SCOPED_TRACE(u8(CString(o->getPath())));
      CAudienceDialog* panel = audiencePanel(o.get(), false);
      std::vector<std::string> expected;
      for (uint32_t i = 0; i < (enabled ? enabled : disabled); ++i)
        expected.push_back(u8(CString((enabled ? a->getEnabledAudienceRefsTarget(i) : a->getDisabledAudienceRefsTarget(i))->getShortName().c_str())));
      EXPECT_EQ(panel->m_mode.kind(), enabled ? 0 : 1);
      EXPECT_EQ(sorted(column(panel->m_audiences, 0)), sorted(expected));
      if (enabled) {
        EXPECT_EQ(sorted(column(panel->m_audiences, 1)), (std::vector<std::string>{"Anyone", "Attentive Admirer"}));
        kelmot::test::captureWindow(&host, "audience_panel_somersault.png");
      }
      (enabled ? enabledSeen : disabledSeen) = true;
      EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
    }
  }
  EXPECT_TRUE(enabledSeen);
  EXPECT_TRUE(disabledSeen);
}

}  // namespace
}  // namespace admintest
