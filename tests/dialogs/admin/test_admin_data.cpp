// The admin data page on a scratch database: its lists and columns, New and Delete by the
// focused list, a new revision's TOOL and DATE, the lower lists following the current revision
// and reloading after undo, the layout decision and a page set up late.
#include <algorithm>
#include <regex>

#include "dialogs/admin/AdminDataDialog.h"
#include "dialogs/admin/resources/resource.h"
#include "editors/DialogBases.h"
#include "hub/DbView.h"
#include "platform/mfc/afxres.h"
#include "tests/dialogs/admin/admin_fixture.h"

namespace admintest {
namespace {

struct AdminPage : AdminDb {
  CPageHost host;
  OmxAdminDataPtr admin;
  CAdminDataDialog* page = nullptr;
  std::vector<OmxDocRevisionPtr> revisions;

  void SetUp() override {
    AdminDb::SetUp();
    admin = variant->getOrCreateAdminData();
    admin->setLanguage(u"en");
    for (const char16_t* label : {u"R1", u"R2", u"R3"}) {
      OmxDocRevisionPtr r = admin->appendDocRevisions();
      r->setRevisionLabel(label);
      revisions.push_back(r);
    }
    revisions[0]->appendModifications()->setChange(u"first change");
    revisions[2]->appendModifications()->setChange(u"third change");
    revisions[1]->appendModifications()->setChange(u"second change");
    revisions[1]->appendModifications()->setChange(u"second change, more");
    admin->appendCompanyDocInfos()->setDocLabel(u"Doc");
    commit();
    ASSERT_TRUE(host.create(manager));
  }
  void TearDown() override {
    if (host.GetSafeHwnd()) host.DestroyWindow();
    admin = OmxAdminDataPtr();
    revisions.clear();
    AdminDb::TearDown();
  }
  void open(bool readOnly = false, OmxAdminDataPtr shown = {}) {
    page = new CAdminDataDialog(shown ? shown : admin, &manager, readOnly);
    host.frame.createSubDialog(page, IDD_ADMIN_DATA, readOnly);
    kelmot::test::showActive(&host);
  }
  // The texts of a column in ascending order (the grids sort by their own column).
  static std::vector<std::string> column(CEditListControl& list, int c) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(u8(list.GetItemText(i, c)));
    std::sort(out.begin(), out.end());
    return out;
  }
  // The row that shows an object.
  static int rowOf(CEditListControl& list, ODBObject* o) {
    for (int i = 0; i < list.GetItemCount(); ++i)
      if (list.getRowObject(i).get() == o) return i;
    return -1;
  }
  // Rows from..to selected as the user does: the first current, Shift+Down to the last.
  static void selectRange(CEditListControl& list, int from, int to) {
    list.setCurrentRow(from);
    for (int i = from; i < to; ++i) kelmot::test::pressKey(&list, Qt::Key_Down, Qt::ShiftModifier);
  }
  static std::vector<std::string> headers(CEditListControl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.getColumnCount(); ++i) {
      char16_t buffer[64] = {};
      LVCOLUMN c{};
      c.mask = LVCF_TEXT;
      c.pszText = buffer;
      c.cchTextMax = 63;
      list.GetColumn(i, &c);
      out.push_back(u8(CString(buffer)));
    }
    return out;
  }
};

TEST_F(AdminPage, ListsColumnsAndTheRevisionFollowed) {
  open();
  ASSERT_TRUE(page->isSetUp());
  EXPECT_EQ(page->documentMode(), 1);
  CString language;
  page->languageField().GetWindowText(language);
  EXPECT_EQ(u8(language), "en");
  EXPECT_EQ(headers(page->docInfoList()), (std::vector<std::string>{"DocLabel", "CompanyData-Ref", "TeamMember-Ref", "SDGs"}));
  EXPECT_EQ(headers(page->revisionList()),
            (std::vector<std::string>{"RevisionLabel", "State", "Date", "Tool", "TeamMember-Ref"}));
  EXPECT_EQ(headers(page->modificationList()), (std::vector<std::string>{"Change", "Reason"}));
  EXPECT_EQ(headers(page->revisionInfoList()), (std::vector<std::string>{"RevisionLabel", "State", "CompanyData-Ref"}));
  EXPECT_EQ(column(page->revisionList(), 0), (std::vector<std::string>{"R1", "R2", "R3"}));
  EXPECT_EQ(column(page->docInfoList(), 3), (std::vector<std::string>{"No SDGs ->>"}));
  // the lower lists show the first row's revision, then the current row's
  OmxDocRevisionPtr firstRow(page->revisionList().getRowObject(0));
  ASSERT_TRUE(firstRow);
  EXPECT_EQ(column(page->modificationList(), 0),
            (std::vector<std::string>{u8(CString(firstRow->getModifications(0)->getChange()))}));
  page->revisionList().setCurrentRow(rowOf(page->revisionList(), revisions[1].object()));
  manager.notifyListSelection(revisions[1].object());
  EXPECT_EQ(column(page->modificationList(), 0), (std::vector<std::string>{"second change", "second change, more"}));
  // another class's selection changes nothing
  page->onListSelection(admin->getCompanyDocInfos(0).get());
  EXPECT_EQ(page->modificationList().GetItemCount(), 2);
  kelmot::test::captureWindow(&host, "admin_data_page.png");
  // after undo the lower lists reload from the revision they hold, not from the current row
  revisions[1]->appendModifications()->setChange(u"undone");
  commit();
  EXPECT_EQ(page->modificationList().GetItemCount(), 3);
  page->revisionList().setCurrentRow(rowOf(page->revisionList(), revisions[0].object()));
  manager.getDatabase()->undo();
  manager.notifyReload();
  EXPECT_EQ(column(page->modificationList(), 0), (std::vector<std::string>{"second change", "second change, more"}));
}

TEST_F(AdminPage, NewByTheFocusedList) {
  open();
  // focus elsewhere: nothing
  page->languageField().SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(admin->getDocRevisionsCount(), 3u);
  EXPECT_EQ(admin->getCompanyDocInfosCount(), 1u);
  // a doc info
  page->docInfoList().SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(admin->getCompanyDocInfosCount(), 2u);
  // a revision with the tool and the local time; it becomes the one followed
  page->revisionList().SetFocus();
  manager.notifyNewCommand();
  ASSERT_EQ(admin->getDocRevisionsCount(), 4u);
  OmxDocRevisionPtr made = admin->getDocRevisions(3);
  EXPECT_EQ(u8(CString(made->getTool())), "JQV Kelmot 9.8.0");
  EXPECT_TRUE(std::regex_match(u8(CString(made->getDate())), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")))
      << u8(CString(made->getDate()));
  EXPECT_EQ(page->revisionList().getCurrentRow(), 3);
  EXPECT_EQ(page->modificationList().GetItemCount(), 0);
  // a modification and a company revision info of the current revision
  page->modificationList().SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(made->getModificationsCount(), 1u);
  page->revisionInfoList().SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(made->getCompanyRevisionInfosCount(), 1u);
  EXPECT_EQ(page->revisionInfoList().GetItemCount(), 1);
}

TEST_F(AdminPage, DeleteTakesTheSelectedRowsFirst) {
  open();
  page->revisionList().SetFocus();
  selectRange(page->revisionList(), 0, 1);
  const std::string kept = u8(page->revisionList().GetItemText(2, 0));
  manager.notifyDeleteCommand();
  ASSERT_EQ(admin->getDocRevisionsCount(), 1u);
  EXPECT_EQ(u8(CString(admin->getDocRevisions(0)->getRevisionLabel())), kept);
  EXPECT_EQ(column(page->revisionList(), 0), (std::vector<std::string>{kept}));
  // the lower lists follow the revision left current
  EXPECT_EQ(page->modificationList().GetItemCount(), static_cast<int>(admin->getDocRevisions(0)->getModificationsCount()));
  // a modification goes from its own revision
  OmxDocRevisionPtr left = admin->getDocRevisions(0);
  left->appendModifications()->setChange(u"one");
  left->appendModifications()->setChange(u"two");
  page->revisionList().setCurrentRow(0);
  manager.notifyListSelection(left.object());
  ASSERT_EQ(page->modificationList().GetItemCount(), static_cast<int>(left->getModificationsCount()));
  page->modificationList().SetFocus();
  page->modificationList().setCurrentRow(0);
  const std::string gone = u8(page->modificationList().GetItemText(0, 0));
  const uint32_t before = left->getModificationsCount();
  manager.notifyDeleteCommand();
  EXPECT_EQ(left->getModificationsCount(), before - 1);
  for (uint32_t i = 0; i < left->getModificationsCount(); ++i)
    EXPECT_NE(u8(CString(left->getModifications(i)->getChange())), gone);
}

// New in the revision list over admin data whose database refuses the change (a read-only file):
// no revision is made, none is used, the lists stay as they were.
TEST_F(AdminPage, NewRevisionRefusedByTheDatabaseMakesNothing) {
  const CString other(reinterpret_cast<const char16_t*>(dir.filePath("other.qyd").utf16()));
  {
    ODB* made = createKelmotDb(other);
    ASSERT_TRUE(made);
    OmxAdminDataPtr a = made->getRoot()->appendDiagLayerContainers()->appendBaseVariants()->getOrCreateAdminData();
    a->appendDocRevisions()->setRevisionLabel(u"ONLY");
    a = OmxAdminDataPtr();
    made->commit(true);
    ASSERT_TRUE(made->write());
    made->close(false);
    made->release();
  }
  ODB* readOnly = openKelmotDb(other, true);
  ASSERT_TRUE(readOnly);
  OmxAdminDataPtr shown = readOnly->getRoot()->getDiagLayerContainers(0)->getBaseVariants(0)->getAdminData();
  ASSERT_TRUE(shown);
  open(false, shown);
  page->setAdminData(admin.object(), false);   // set up in the document first
  page->setAdminData(shown.object(), false);
  ASSERT_EQ(column(page->revisionList(), 0), (std::vector<std::string>{"ONLY"}));
  page->revisionList().SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(shown->getDocRevisionsCount(), 1u);
  EXPECT_EQ(column(page->revisionList(), 0), (std::vector<std::string>{"ONLY"}));
  if (host.GetSafeHwnd()) host.DestroyWindow();
  shown = OmxAdminDataPtr();
  readOnly->close(false);
  readOnly->release();
}

TEST_F(AdminPage, ReadOnlyChangesNothing) {
  open(true);
  for (CEditListControl* list : {static_cast<CEditListControl*>(&page->docInfoList()),
                                 static_cast<CEditListControl*>(&page->revisionList())}) {
    EXPECT_TRUE(list->isReadOnly());
    list->SetFocus();
    list->setCurrentRow(0);
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
  }
  EXPECT_EQ(admin->getDocRevisionsCount(), 3u);
  EXPECT_EQ(admin->getCompanyDocInfosCount(), 1u);
  EXPECT_TRUE(page->languageField().GetStyle() & ES_READONLY);
}

TEST_F(AdminPage, APageFirstShownOutsideEveryDocumentSetsUpLater) {
  // a layer taken out of its container: its admin data belongs to no document
  OmxBaseVariantPtr loose = container->appendBaseVariants();
  loose->setShortName(u"LOOSE");
  OmxAdminDataPtr outside = loose->getOrCreateAdminData();
  outside->appendDocRevisions()->setRevisionLabel(u"X");
  container->removeBaseVariants(loose.object());
  commit();
  ASSERT_EQ(loose->getParent(), nullptr);
  open(false, outside);
  EXPECT_FALSE(page->isSetUp());
  EXPECT_EQ(page->documentMode(), -1);
  EXPECT_EQ(page->revisionList().getColumnCount(), 0);
  // still outside: nothing is filled into lists never set up
  page->setAdminData(outside.object(), false);
  EXPECT_FALSE(page->isSetUp());
  // the first admin data in a document completes the set-up
  page->setAdminData(admin.object(), false);
  ASSERT_TRUE(page->isSetUp());
  EXPECT_EQ(page->revisionList().getColumnCount(), 5);
  EXPECT_EQ(column(page->revisionList(), 0), (std::vector<std::string>{"R1", "R2", "R3"}));
  CString language;
  page->languageField().GetWindowText(language);
  EXPECT_EQ(u8(language), "en");
  // the mode stays: an outside admin data is shown with the same arrangement
  page->setAdminData(outside.object(), false);
  EXPECT_EQ(page->documentMode(), 1);
  EXPECT_EQ(column(page->revisionList(), 0), (std::vector<std::string>{"X"}));
}

}  // namespace
}  // namespace admintest
