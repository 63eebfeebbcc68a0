// The company data page on a scratch database: columns, the lists following the current company
// data, New by the focused list with the owner by the documented element's kind, the user
// information prefill, Delete of several rows, Ravelle's hidden TI and "Homepage" in document mode.
#include <algorithm>

#include "appconfig/settings.h"
#include "dialogs/admin/CompanyDataDialog.h"
#include "dialogs/admin/resources/resource.h"
#include "editors/DialogBases.h"
#include "hub/DbView.h"
#include "platform/mfc/afxres.h"
#include "tests/dialogs/admin/admin_fixture.h"

namespace admintest {
namespace {

// Both ids are shared by the template below and by SetUp, which creates the one and subclasses the
// other, so they have to stay in step.
constexpr UINT IDD_COMPANY_HOST = 9450, IDC_COMPANY_FRAME = 9451;

AFX_RESOURCES(company_data_test_resources) {
  static const AFX_DLGITEM items[] = {RcLText(u"", IDC_COMPANY_FRAME, 0, 0, 400, 240)};
  AfxRegisterDialogTemplate({IDD_COMPANY_HOST, u"Company", 0, 0, 400, 240,
                             DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, nullptr, 8, items,
                             AFX_DIALOG_ITEMS_COUNT(items)});
}

// Fixture with a writable page in a real host window. The two company datas differ on purpose: the
// first has two members and a related doc, the second one member and no company-specific info, so
// a switch between them shows in both dependent lists.
struct CompanyPage : AdminDb {
  CPageHost host;
  CompanyDataArray companies;
  CCompanyDataDialog* page = nullptr;
  OmxCompanyDataPtr first, second;

  void SetUp() override {
    AdminDb::SetUp();
    first = variant->appendCompanyDatas();
    first->setShortName(u"FIRST");
    for (const char16_t* sn : {u"M1", u"M2"}) first->appendTeamMembers()->setShortName(sn);
    // Related docs hang below the company-specific info, which is created here on demand. The
    // second company data gets none, so its related doc list has to come out empty.
    first->getOrCreateCompanySpecificInfo()->appendRelatedDocs()->getOrCreateXdoc()->setShortName(u"XD");
    second = variant->appendCompanyDatas();
    second->setShortName(u"SECOND");
    second->appendTeamMembers()->setShortName(u"S1");
    commit();
    // New takes its owner from the described object, so the variant has to be set before a test
    // sends the command.
    manager.setDescriptionObjectQuietly(variant.object());
    ASSERT_TRUE(host.Create(IDD_COMPANY_HOST, nullptr));
    host.setDbManager(&manager);
    // The frame can be subclassed only once the host window and its child controls exist, hence
    // after Create.
    ASSERT_TRUE(host.frame.SubclassDlgItem(IDC_COMPANY_FRAME, &host));
  }
  void TearDown() override {
    // The window goes first because the page in it works on the companies array; the array and the
    // handles follow, and the database comes last. The check is needed because googletest runs
    // TearDown even after a failed ASSERT in SetUp.
    if (host.GetSafeHwnd()) host.DestroyWindow();
    companies.RemoveAll();
    first = second = OmxCompanyDataPtr();
    // The user information is set through free functions and would reach the next test. Clearing
    // the flag is enough, as New prefills nothing without it, whatever names are still configured.
    setUserInfoCompanyAsDefault(0);
    setAuthoring(0);
    AdminDb::TearDown();
  }
  // Fills the array in model order and hands the page its address, not a copy, so the array has to
  // live as long as the page. A test sets the rule set before this call.
  void open(bool readOnly = false) {
    companies.RemoveAll();
    for (uint32_t i = 0; i < variant->getCompanyDatasCount(); ++i) companies.Add(variant->getCompanyDatas(i));
    page = new CCompanyDataDialog(&companies, &manager, readOnly);
    host.frame.createSubDialog(page, IDD_COMPANY_DATA, readOnly);
    kelmot::test::showActive(&host);
  }
  // The company data list keeps the array's order; the grids sort by their own column.
  static std::vector<std::string> column(CEditListControl& list, int c, bool sorted = false) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(u8(list.GetItemText(i, c)));
    if (sorted) std::sort(out.begin(), out.end());
    return out;
  }
  static int width(CEditListControl& list, int c) { return list.GetColumnWidth(c); }
};

TEST_F(CompanyPage, ListsFollowTheCurrentCompanyData) {
  open();
  ASSERT_TRUE(page->isSetUp());
  EXPECT_EQ(page->documentMode(), 1);
  EXPECT_EQ(page->companyList().getColumnCount(), 5);
  EXPECT_EQ(page->teamMemberList().getColumnCount(), 13);
  EXPECT_EQ(page->relatedDocList().getColumnCount(), 11);
  EXPECT_EQ(column(page->companyList(), 0), (std::vector<std::string>{"FIRST", "SECOND"}));
  EXPECT_EQ(column(page->teamMemberList(), 0, true), (std::vector<std::string>{"M1", "M2"}));
  EXPECT_EQ(column(page->relatedDocList(), 1), (std::vector<std::string>{"XD"}));
  // "Homepage" is hidden in document mode, "X-Doc TI" never
  EXPECT_EQ(width(page->teamMemberList(), CCompanyDataDialog::kHomepageColumn), 0);
  EXPECT_GT(width(page->relatedDocList(), 3), 0);
  kelmot::test::captureWindow(&host, "company_data_page.png");
  // another company data: its members, and no related docs without a company-specific info
  page->companyList().setCurrentRow(1);
  manager.notifyListSelection(second.object());
  EXPECT_EQ(column(page->teamMemberList(), 0), (std::vector<std::string>{"S1"}));
  EXPECT_EQ(page->relatedDocList().GetItemCount(), 0);
  // a rebind hides "Homepage" again
  page->teamMemberList().setColumnHidden(CCompanyDataDialog::kHomepageColumn, false);
  page->setCompanyDatas(&companies, false);
  EXPECT_EQ(width(page->teamMemberList(), CCompanyDataDialog::kHomepageColumn), 0);
}

TEST_F(CompanyPage, RavelleHidesTheLongNameTi) {
  // Set before the page opens, so its columns are set up under this rule set. Column 3 of the
  // related docs has to stay visible even here.
  setAuthoring(2);
  open();
  EXPECT_EQ(width(page->companyList(), 2), 0);
  EXPECT_EQ(width(page->teamMemberList(), 2), 0);
  EXPECT_GT(width(page->relatedDocList(), 3), 0);
}

TEST_F(CompanyPage, NewByFocusWithTheUserInformation) {
  setUserInfoCompanyAsDefault(1);
  setUserInfoUserShortName(u" user sn ");
  setUserInfoUserName(u"User Name");
  setUserInfoEmail(u"user@example.org");
  open();
  // a team member of the current company data, short name unchanged
  page->companyList().setCurrentRow(0);
  // The focused list decides what New creates: a team member here, a company data further down.
  page->teamMemberList().SetFocus();
  manager.notifyNewCommand();
  // The first company data starts with two members, so the new one stands at index 2; the ASSERT
  // guards that access.
  ASSERT_EQ(first->getTeamMembersCount(), 3u);
  OmxTeamMemberPtr member = first->getTeamMembers(2);
  EXPECT_EQ(u8(CString(member->getShortName())), " user sn ");
  EXPECT_EQ(u8(CString(member->getLongName()->getContent())), "User Name");
  EXPECT_EQ(u8(CString(member->getEmail())), "user@example.org");
  EXPECT_TRUE(member->hasHomepage());
  // a company data in the documented element, short name made valid
  struct Case {
    const char16_t* configured;
    // Expected result of the clean-up: "  My Company-1 " loses its blanks and the hyphen and
    // becomes MyCompany1, "+++" has nothing left, and the overlong name comes out empty instead of
    // being cut. An underscore is kept.
    const char* shortName;
  } cases[] = {{u"  My Company-1 ", "MyCompany1"}, {u"", ""}, {u"+++", ""},
               {u"A123456789012345678901234567890123456789012345678901234567890123X", ""},
               {u"ok_name", "ok_name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(u8(CString(c.configured)));
    // The page is already open here, yet each round gets its own name, so New reads the settings
    // when the command runs.
    setUserInfoCompanyShortName(c.configured);
    setUserInfoCompanyName(u"The Company");
    // New appends, so the old count is also the index of the new company data.
    const uint32_t before = variant->getCompanyDatasCount();
    page->companyList().SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(variant->getCompanyDatasCount(), before + 1);
    OmxCompanyDataPtr made = variant->getCompanyDatas(before);
    EXPECT_EQ(u8(CString(made->getShortName())), c.shortName);
    EXPECT_EQ(u8(CString(made->getLongName()->getContent())), "The Company");
  }
  // without the option nothing is prefilled; focus elsewhere makes nothing
  setUserInfoCompanyAsDefault(0);
  page->companyList().SetFocus();
  manager.notifyNewCommand();
  // The long name element itself is missing here, not just its text.
  EXPECT_FALSE(variant->getCompanyDatas(variant->getCompanyDatasCount() - 1)->getLongName());
  const uint32_t count = variant->getCompanyDatasCount();
  host.SetFocus();
  manager.notifyNewCommand();
  EXPECT_EQ(variant->getCompanyDatasCount(), count);
}

TEST_F(CompanyPage, NewCompanyDataByTheDocumentedElementsKind) {
  open();
  // The subset hangs at the database root, outside the variant, so a company data made in the
  // wrong owner would show in the counts.
  OmxComparamSubsetPtr subset = manager.getDatabaseRoot()->appendComparamSubsets();
  subset->setShortName(u"SUBSET");
  OmxDiagServicePtr service(variant->appendDiagComms(eOmxClass_DiagService).object());
  commit();
  struct Case {
    const char* what;
    ODBObject* documented;
    std::function<uint32_t()> count;
  } cases[] = {{"the first kind, a layer", variant.object(), [&] { return variant->getCompanyDatasCount(); }},
               {"a middle kind, a comparam subset", subset.object(), [&] { return subset->getCompanyDatasCount(); }},
               {"an unlisted kind", service.object(), [] { return 0u; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The page stays open and bound to the variant's list in each round; only the described object
    // changes, and New has to look up the owner from it anew.
    manager.setDescriptionObjectQuietly(c.documented);
    const uint32_t before = c.count();
    page->companyList().SetFocus();
    manager.notifyNewCommand();
    // The variant goes from 2 to 3 and the subset gains one, while the service can hold no company
    // data and stays at 0.
    EXPECT_EQ(c.count(), c.documented == service.object() ? 0u : before + 1);
  }
  EXPECT_EQ(companyDataOwner(service.object()), nullptr);
}

TEST_F(CompanyPage, DeleteSeveralAndReadOnly) {
  open(true);
  page->companyList().SetFocus();
  page->companyList().setCurrentRow(0);
  manager.notifyDeleteCommand();
  EXPECT_EQ(variant->getCompanyDatasCount(), 2u);
  // Binding the same array again with false makes the open page writable without building a new
  // one.
  page->setCompanyDatas(&companies, false);
  page->companyList().SetFocus();
  page->companyList().setCurrentRow(0);
  // Shift+Down extends the selection from row 0 to row 1, so a single Delete command has to remove
  // both company datas.
  kelmot::test::pressKey(&page->companyList(), Qt::Key_Down, Qt::ShiftModifier);
  manager.notifyDeleteCommand();
  EXPECT_EQ(variant->getCompanyDatasCount(), 0u);
  EXPECT_EQ(page->teamMemberList().GetItemCount(), 0);
}

}  // namespace
}  // namespace admintest
