// The SDG dialog of a company doc info: its snapshot, New and Delete on the doc info without
// disturbing the documented element, the cell that opens it, and its read-only opening.
#include "dialogs/admin/AdminDialogsInstall.h"
#include "dialogs/admin/CompanyDocInfoSDGsDlg.h"
#include "dialogs/admin/SDGDialog.h"
#include "dialogs/admin/resources/resource.h"
#include "editors/DialogBases.h"
#include "editors/EditorServices.h"
#include "editors/reference/SpecialRefs.h"
#include "hub/DbView.h"
#include "platform/mfc/afxres.h"
#include "tests/dialogs/admin/admin_fixture.h"

using kelmot::test::PromptScript;

namespace admintest {
namespace {

constexpr UINT IDD_CELL_HOST = 9430, IDC_CELL = 9431;

AFX_RESOURCES(doc_info_sdgs_test_resources) {
  static const AFX_DLGITEM items[] = {RcEditText(IDC_CELL, 4, 4, 120, 12)};
  AfxRegisterDialogTemplate({IDD_CELL_HOST, u"Cell", 0, 0, 140, 30, DS_SETFONT | WS_POPUP | WS_CAPTION, 0, nullptr, 8,
                             items, AFX_DIALOG_ITEMS_COUNT(items)});
}

class CCellHost : public CColDialog, public DbView {
 public:
  ~CCellHost() override { destroyView(); }
};

// Every announcement of a described object, for the "never broadcast" checks.
struct DescriptionSpy : DbView {
  int announced = 0, changed = 0;
  void onDescriptionObject(DbManager*, ODBObject*) override { ++announced; }
  void onObjectChanged(ODBObject*) override { ++changed; }
};

struct DocInfoSdgs : AdminDb {
  OmxCompanyDocInfoPtr info;
  void SetUp() override {
    AdminDb::SetUp();
    info = variant->getOrCreateAdminData()->appendCompanyDocInfos();
    info->setDocLabel(u"Label");
    commit();
    manager.setDescriptionObjectQuietly(variant.object());
  }
  void TearDown() override {
    info = OmxCompanyDocInfoPtr();
    editorServices() = EditorServices{};
    AdminDb::TearDown();
  }
  void run(bool readOnly, std::function<void(CCompanyDocInfoSDGsDlg&)> action) {
    PromptScript script;
    script.dialog(IDD_DOC_INFO_SDGS, [&](CDialog& d) {
      action(static_cast<CCompanyDocInfoSDGsDlg&>(d));
      return IDOK;
    });
    editCompanyDocInfoSdgsModal(info.object(), &manager, readOnly);
    EXPECT_EQ(script.remaining(), 0u);
  }
  static void press(CDialog& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
};

TEST_F(DocInfoSdgs, NewAndDeleteActOnTheDocInfoQuietly) {
  OmxSdgPtr first = info->appendSdgs();
  first->getOrCreateSdgCaption()->setShortName(u"FIRST");
  commit();
  DescriptionSpy spy;
  spy.setDbManager(&manager);
  run(false, [&](CCompanyDocInfoSDGsDlg& d) {
    CString caption;
    d.GetWindowText(caption);
    EXPECT_EQ(u8(caption), "  CompanyDocInfo SDGs ");
    ASSERT_NE(d.panel(), nullptr);
    EXPECT_EQ(d.sdgs().GetSize(), 1);
    EXPECT_TRUE(d.GetDlgItem(IDC_DOC_INFO_SDG_NEW)->IsWindowEnabled());
    // the Root selected: a new SDG in the doc info, not in the documented layer
    CSDGTree& tree = d.panel()->tree();
    tree.SelectItem(tree.rootItem());
    press(d, IDC_DOC_INFO_SDG_NEW);
    EXPECT_EQ(info->getSdgsCount(), 2u);
    EXPECT_EQ(variant->getSdgsCount(), 0u);
    EXPECT_NE(tree.itemOf(info->getSdgs(1).get()), nullptr);
    kelmot::test::captureWindow(&d, "doc_info_sdgs_dialog.png");
    // Delete of the selected top-level SDG
    tree.SelectItem(tree.itemOf(first.object()));
    press(d, IDC_DOC_INFO_SDG_DELETE);
    EXPECT_EQ(info->getSdgsCount(), 1u);
    EXPECT_EQ(tree.itemOf(first.object()), nullptr);
  });
  // the documented element is still the described object, never re-announced
  EXPECT_EQ(manager.getDescriptionObject().get(), variant.object());
  EXPECT_EQ(spy.announced, 0);
  EXPECT_GE(spy.changed, 2);
  spy.destroyView();
}

TEST_F(DocInfoSdgs, TheCellOpensItAndReadOnlyChangesNothing) {
  installAdminDialogs();
  CCellHost host;
  ASSERT_TRUE(host.Create(IDD_CELL_HOST, nullptr));
  host.setDbManager(&manager);
  CCompanyDocInfoSDGs<OmxCompanyDocInfo> cell;
  ASSERT_TRUE(cell.SubclassDlgItem(IDC_CELL, &host));
  cell.bindTyped(info.get(), nullptr, false);
  CString text;
  cell.GetWindowText(text);
  EXPECT_EQ(u8(text), "No SDGs ->>");
  // writable: New at the Root makes the first SDG and the cell follows
  {
    PromptScript script;
    script.dialog(IDD_DOC_INFO_SDGS, [&](CDialog& d) {
      auto& dlg = static_cast<CCompanyDocInfoSDGsDlg&>(d);
      EXPECT_FALSE(dlg.isReadOnly());
      dlg.panel()->tree().SelectItem(dlg.panel()->tree().rootItem());
      press(d, IDC_DOC_INFO_SDG_NEW);
      return IDOK;
    });
    cell.selectReference();
    EXPECT_EQ(script.remaining(), 0u);
  }
  EXPECT_EQ(info->getSdgsCount(), 1u);
  cell.GetWindowText(text);
  EXPECT_EQ(u8(text), "SDGs ->> ");
  // by the cell's mark and by an edit-blocked database: opened read-only, nothing changes
  auto readOnlyRun = [&] {
    PromptScript script;
    script.dialog(IDD_DOC_INFO_SDGS, [&](CDialog& d) {
      auto& dlg = static_cast<CCompanyDocInfoSDGsDlg&>(d);
      EXPECT_TRUE(dlg.isReadOnly());
      EXPECT_FALSE(d.GetDlgItem(IDC_DOC_INFO_SDG_NEW)->IsWindowEnabled());
      EXPECT_FALSE(d.GetDlgItem(IDC_DOC_INFO_SDG_DELETE)->IsWindowEnabled());
      CSDGTree& tree = dlg.panel()->tree();
      tree.SelectItem(tree.rootItem());
      press(d, IDC_DOC_INFO_SDG_NEW);
      tree.SelectItem(tree.itemOf(info->getSdgs(0).get()));
      press(d, IDC_DOC_INFO_SDG_DELETE);
      tree.SetFocus();
      tree.onDeleteCommand();
      return IDOK;
    });
    cell.selectReference();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(info->getSdgsCount(), 1u);
  };
  cell.bindTyped(info.get(), nullptr, true);
  readOnlyRun();
  cell.bindTyped(info.get(), nullptr, false);
  manager.setEditBlocked(true);
  readOnlyRun();
  manager.setEditBlocked(false);
  host.DestroyWindow();
}

}  // namespace
}  // namespace admintest
