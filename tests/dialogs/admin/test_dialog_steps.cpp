// What a dialog writes when it closes is one undo step, apart from the field edit that follows:
// one Ctrl+Z takes back the field edit alone, the next the dialog's change, and redo brings them
// back one at a time.
#include <functional>

#include "dialogs/admin/SDGDialog.h"
#include "dialogs/admin/SdgHolders.h"
#include "dialogs/admin/XHtmlDescDlg.h"
#include "dialogs/admin/resources/resource.h"
#include "panels/NameEntryDialogs.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "tests/dialogs/admin/admin_fixture.h"

using kelmot::test::PromptScript;

namespace admintest {
namespace {

// Fixture for dialogs that write on closing, with a host window for the SDG page and the variant
// as the described object.
struct DialogSteps : AdminDb {
  CPageHost host;
  SdgArray sdgs;
  void SetUp() override {
    AdminDb::SetUp();
    ASSERT_TRUE(host.create(manager));
    manager.setDescriptionObjectQuietly(variant.object());
  }
  void TearDown() override {
    // The page works on the sdgs array through its address, so the window is destroyed before the
    // array is emptied.
    if (host.GetSafeHwnd()) host.DestroyWindow();
    sdgs.RemoveAll();
    AdminDb::TearDown();
  }
  ODB* db() { return manager.getDatabase(); }
};

TEST_F(DialogSteps, TheDialogsChangeAndTheFieldEditAfterItAreTwoSteps) {
  OmxDescriptionPtr desc = variant->getOrCreateDescription();
  desc->setContent(u"<p>old</p>");
  OmxSdgPtr sdg = appendSdgToHolder(variant.object());
  sdg->getOrCreateSdgCaption()->setShortName(u"TOP");
  commit();
  // One way to change the data through a dialog. The state is read back as text, so the same
  // comparison serves the change, each undo and each redo.
  struct Road {
    const char* what;
    std::function<void()> act;
    std::function<std::string()> state;
  };
  const std::vector<Road> roads = {
      {"XHTML description typed, then OK",
       [&] {
         PromptScript script;
         script.dialog(IDD_XHTML_DESC, [](CDialog& d) {
           static_cast<CXHtmlDescDlg&>(d).editor().typeText(u"new");
           d.SendMessage(WM_COMMAND, IDOK);
           return d.m_bEnded ? d.GetModalResult() : IDCANCEL;
         });
         editDescriptionModal(desc.object(), false, &manager);
       },
       [&] { return u8(CString(desc->getContent())); }},
      {"New SD chosen in the SDG tree's New dialog",
       [&] {
         sdgs.RemoveAll();
         for (uint32_t i = 0; i < variant->getSdgsCount(); ++i) sdgs.Add(variant->getSdgs(i));
         // A page still in the frame is taken down in order, window, object, pointer, before a new
         // one is put there.
         if (host.frame.subDialog) {
           host.frame.subDialog->DestroyWindow();
           delete host.frame.subDialog;
           host.frame.subDialog = nullptr;
         }
         auto* page = new CSDGDialog(&sdgs, &manager, false, variant.object());
         host.frame.createSubDialog(page, IDD_SDG_PAGE, false);
         kelmot::test::showActive(&host);
         page->tree().SetFocus();
         // The new special data goes into the selected SDG, whose count the state reads.
         page->tree().SelectItem(page->tree().itemOf(sdg.object()));
         PromptScript script;
         // This answer closes the chooser with the id of its SD entry; no action has to run
         // inside.
         script.dialog(IDD_NEW_SPECIAL_DATA, IDC_NEW_SD);
         page->tree().onNewCommand();
       },
       [&] { return std::to_string(sdg->getSpecialDatasCount()) + " special data"; }},
      {"Name typed in the name-entry dialog, closed by Enter",
       [&] {
         PromptScript script;
         script.dialog(IDD_SNLNDESC_DLG, [](CDialog& d) {
           auto& field = static_cast<CSnLnDescDlg&>(d).panel()->m_shortName;
           kelmot::test::showActive(&d);
           field.SetFocus();
           field.SetWindowText(u"RENAMED");
           d.SendMessage(WM_COMMAND, IDC_SNLNDESC_OK);
           return d.m_bEnded ? d.GetModalResult() : IDCANCEL;
         });
         CSnLnDescDlg(sdg->getSdgCaption().object(), u"Name", false, &manager, nullptr).DoModal();
       },
       [&] { return u8(CString(sdg->getSdgCaption()->getShortName())); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    const std::string before = road.state();
    const uint32_t steps = undoSteps();
    road.act();
    const std::string after = road.state();
    // If the dialog changed nothing, the undo checks below would prove nothing, so the test stops
    // here.
    ASSERT_NE(after, before);
    // A field edit of another element, as a field writes it and commits when it is left.
    const MString name = variant->getShortName();
    variant->setShortName(name + u"X");
    commit();
    // The dialog has to commit its own write. Left pending, it would be swept up by the commit
    // above, giving one step instead of two, and the first undo would take back both.
    EXPECT_EQ(undoSteps(), steps + 2);
    db()->undo();
    EXPECT_EQ(variant->getShortName(), name);
    EXPECT_EQ(road.state(), after);
    db()->undo();
    EXPECT_EQ(road.state(), before);
    db()->redo();
    EXPECT_EQ(road.state(), after);
    EXPECT_EQ(variant->getShortName(), name);
    // Each round ends with everything redone, so the next road starts from the changed data, with
    // the variant's name one X longer.
    db()->redo();
    EXPECT_EQ(variant->getShortName(), name + u"X");
  }
}

}  // namespace
}  // namespace admintest
