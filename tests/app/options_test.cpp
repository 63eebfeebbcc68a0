// The Options dialog run from the frame's command: what OK writes and when it refuses, the
// rule-set change with the saved list layouts, the pages' lists, and the help per tab.
#include "tests/app/shell_fixture.h"

#include <QApplication>
#include <QSaveFile>
#include <QTextBrowser>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/CustomCheckerDlg.h"
#include "app/OptionDlg.h"
#include "app/resources/options_resource.h"
#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "document/KelEdiXDoc.h"
#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewTreeView.h"
#include "navigators/ItemTree.h"
#include "navigators/LocationTree.h"
#include "platform/orvadb/check/checker.h"
#include "platform/orvadb/orvadb.h"
#include "tests/support/navigator_trees.h"
#include "tests/support/testdata.h"

namespace shelltest {
namespace {

using namespace kelmot::res;

// The rule sets live in the user's configuration folder.
class Options : public Shell {
 protected:
  // The checker configuration is reached through a global function, not through the fixture, and
  // it is still used here after the base teardown. Setting the folder back to empty keeps a rule
  // set chosen by one test from still being in force when the next one starts in the same process.
  void TearDown() override {
    Shell::TearDown();
    getCheckerConfiguration()->setRuleSetFolder({});
  }
  // Empty directories are enough for the rule list, which offers a known rule set by the existence
  // of its folder. mkpath creates missing parents and accepts a folder that is already there, so
  // the order of the names does not matter.
  void makeRuleSetFolders(std::vector<const char*> names) {
    for (const char* name : names) QDir().mkpath(userConfig() + "/AuthoringRuleSets/" + name);
  }

  // Runs "Options..." of the frame; act works in the open dialog before OK is pressed. The
  // messages are those OK is expected to show. True when OK closed the dialog.
  bool runOptions(const std::function<void(COptionDlg&)>& act, std::vector<const char16_t*> messages = {},
                  bool pressOk = true) {
    // Read while the dialog is still open, right after OK: a refused OK leaves m_bEnded false, and
    // the IDCANCEL returned afterwards does not change what was noted. With pressOk false the
    // result is true only if act itself ended the dialog, as the Escape test does.
    bool closed = false;
    kelmot::test::PromptScript script;
    script.dialog(IDD_OPTIONS, [&](CDialog& d) {
      auto& dlg = static_cast<COptionDlg&>(d);
      act(dlg);
      if (pressOk) dlg.SendMessage(WM_COMMAND, IDOK);
      closed = dlg.m_bEnded;
      return IDCANCEL;
    });
    // The expected messages have to be in the script before the command is sent, because
    // SendMessage does not return until the modal dialog has gone, and the message boxes appear
    // within that call.
    for (const char16_t* m : messages) script.messageBox(m);
    frame()->SendMessage(WM_COMMAND, ID_OPTIONS);
    return closed;
  }

  // Sets the button's state and sends no click command, so this suits check boxes whose value is
  // read when OK is pressed.
  static void check(CSubDialog* page, int id, bool on) { page->CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }
  // Selecting in a combo box from code sends no notification, so CBN_SELCHANGE is sent by hand to
  // let the page react as it does to a user's choice. SelectString matches beginnings, and -1
  // searches from the top, so the text must not also begin an earlier entry. A failed ASSERT
  // leaves this helper alone; the calling test goes on.
  static void choose(CSubDialog* page, int id, LPCTSTR text) {
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(id));
    ASSERT_GE(combo->SelectString(-1, text), 0) << kelmot::test::utf8(text);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
  }
  // The texts come back in list order, so comparing them with an expected vector checks the order
  // of the entries as well as their presence.
  static std::vector<std::string> entries(CSubDialog* page, int id) {
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(id));
    std::vector<std::string> out;
    for (int i = 0; i < combo->GetCount(); ++i) {
      CString t;
      combo->GetLBText(i, t);
      out.push_back(kelmot::test::utf8(t));
    }
    return out;
  }
  static std::string selected(CSubDialog* page, int id) {
    CString t;
    page->GetDlgItem(id)->GetWindowText(t);
    return kelmot::test::utf8(t);
  }
};

// Writes a layout value when the element dialogs go: as a list does when it is destroyed.
struct ClosingList : DbView {
  std::vector<ODBObject*> selections;
  // Records selections in order, with null standing for a deselection. The layout written on null
  // makes the order of the switch visible: were the lists emptied before the deselection, this
  // value would survive and 75 instead of 76 layouts would be found empty.
  void onElementSelected(ODBObject* element) override {
    selections.push_back(element);
    if (!element) setListColumInfo(u"IDX_DTCS_CTRL", u"0 1 100 0 0");
  }
};

TEST_F(Options, TheRuleSetChangeEmptiesExactlyTheListedLayouts) {
  // stored is the rule set number before the dialog opens, shown the text the combo box starts
  // with, and written the number expected after OK. emptied says whether the saved layouts must be
  // gone.
  struct Case {
    const char* name;
    int stored;
    const char16_t* choice;  // null: as the dialog opens
    const char* shown;
    int written;
    bool emptied;
  };
  const Case cases[] = {
      {"unchanged", 2, nullptr, "Ravelle", 2, false},
      {"none to Ravelle", 0, u"Ravelle", "<none>", 2, true},
      {"Fennick stored", 5, nullptr, "<none>", 0, true},
      {"folder missing", 3, nullptr, "<none>", 0, true},
  };
  makeRuleSetFolders({"Corvane", "Ravelle", "Pellow", "Fennick"});
  const QString db = path("options.qyd");
  makeDatabase(db, {u"First", u"Second"});
  ASSERT_TRUE(start());
  auto* doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(db), false));
  ASSERT_NE(doc, nullptr);
  DbManager* manager = frame()->getActiveDbManager();
  ASSERT_EQ(manager, doc->getDbManager());
  // The second of two containers is used, so a selection that merely fell back to the first one
  // would fail the comparison after the switch.
  OmxDiagLayerContainerPtr second = manager->getDatabaseRoot()->getDiagLayerContainers(1);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setAuthoring(c.stored);
    // Filled anew for each case, since an earlier case may have emptied them. Two values must
    // survive every case: the layout of a list that is not in the table, and the column order of
    // one that is, because the switch clears layouts and not orders.
    const std::vector<LPCTSTR>& lists = COptionDlg::ruleSetLayoutLists();
    for (LPCTSTR list : lists) setListColumInfo(list, u"0 1 80 0 0");
    setListColumInfo(u"IDX_NOT_LISTED_CTRL", u"0 1 80 0 0");
    setListOrderArray(u"IDX_DTCS_CTRL", u"0/1/2");
    // Selected before the spy is registered, so the spy's record holds just what the dialog causes
    // and a null in it can come only from the switch.
    manager->selectElement(second.get());
    ClosingList spy;
    manager->registerView(&spy);

    EXPECT_TRUE(runOptions([&](COptionDlg& dlg) {
      EXPECT_EQ(selected(dlg.rulesPage(), IDC_OPT_RULE_SET), c.shown);
      if (c.choice) choose(dlg.rulesPage(), IDC_OPT_RULE_SET, c.choice);
    }));
    // The spy lives in the loop body while the manager outlives it, so it is taken out before its
    // scope ends. Doing it ahead of the assertions below also covers the case where one of them
    // leaves the test early.
    manager->unregisterView(&spy);

    EXPECT_EQ(getAuthoring(), c.written);
    int empty = 0;
    // Counting the empty layouts and comparing with 76 or 0 catches a partial clearing in either
    // direction. The size check beside it pins the table, so adding or removing a list there means
    // changing the numbers here.
    for (LPCTSTR list : lists) empty += getListColumInfo(list).IsEmpty() ? 1 : 0;
    EXPECT_EQ(empty, c.emptied ? 76 : 0);
    EXPECT_EQ(lists.size(), 76u);
    EXPECT_EQ(kelmot::test::utf8(getListColumInfo(u"IDX_NOT_LISTED_CTRL")), "0 1 80 0 0");
    EXPECT_EQ(kelmot::test::utf8(getListOrderArray(u"IDX_DTCS_CTRL")), "0/1/2");
    ODBObjectPtr current(manager->getCurrentElement(), false);
    EXPECT_EQ(current.get(), second.get());
    // Deselected before the layouts were emptied (the spy's write is gone), selected again after.
    auto cleared = std::find(spy.selections.begin(), spy.selections.end(), nullptr);
    if (c.emptied) {
      ASSERT_NE(cleared, spy.selections.end());
      // The search starts at the null and not at the beginning, which proves that the element was
      // selected after the deselection rather than at some point before it.
      EXPECT_NE(std::find(cleared, spy.selections.end(), second.get()), spy.selections.end());
      EXPECT_EQ(kelmot::test::utf8(getCheckerConfiguration()->getRuleSetFolder()),
                kelmot::test::utf8(getRuleSetFolder(c.written)));
    } else {
      EXPECT_EQ(cleared, spy.selections.end());
    }
    EXPECT_EQ(kelmot::test::utf8(frame()->statusBar().GetPaneText(frame()->statusBar().CommandToIndex(ID_INDICATOR_RULESET))),
              kelmot::test::utf8(getRuleSetDisplayName(c.written)));
  }
}

// The Data Navigator shows its elements by their captions; of same-named siblings the one the
// author selected is the one selected after the navigators were built anew.
TEST_F(Options, TheRuleSetChangeSelectsAgainTheElementNotTheFirstOfItsName) {
  makeRuleSetFolders({"Corvane", "Ravelle"});
  const QString db = path("same-named.qyd");
  makeDatabase(db);
  {
    // The file is edited through its own handle before the application opens it. Commit comes
    // before write so that the changes are in what is written, and v is set to null before release
    // because it still refers to an object of this database.
    ODB* odb = openKelmotDb(MString(cs(db).GetString()).c_str(), false);
    ASSERT_TRUE(odb);
    OmxEcuVariantPtr v = OmxKelmotDbPtr(odb->getRoot())->getDiagLayerContainers(0)->appendEcuVariants();
    v->setShortName(u"V");
    // Four siblings with the same short name: neither a caption nor a path made of names tells
    // them apart. The test selects index 2, so code that looked the element up by name would land
    // on index 0.
    for (int i = 0; i < 4; ++i) v->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps()->setShortName(u"Same");
    odb->commit(true);
    ASSERT_TRUE(odb->write());
    v = nullptr;
    odb->release();
  }
  setAuthoring(1);
  ASSERT_TRUE(start());
  auto* doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(db), false));
  ASSERT_NE(doc, nullptr);
  kelmot::test::pump();
  DbManager* manager = doc->getDbManager();
  OmxEcuVariantPtr v = manager->getDatabaseRoot()->getDiagLayerContainers(0)->getEcuVariants(0);
  // The data navigator shows the contents of the selected location, so the ECU variant is selected
  // first and the queue pumped before an item is looked up there.
  ASSERT_TRUE(doc->getLocationTree()->selectByPath(CString(v->getPath()), false));
  kelmot::test::pump();
  auto* tree = dynamic_cast<CItemTree*>(doc->getItemTree());
  ASSERT_NE(tree, nullptr);
  ODBObjectPtr third(v->getDiagDataDictionarySpec()->getDataObjectProps(2).object());
  HTREEITEM item = tree->itemOfObject(third.get());
  ASSERT_NE(item, nullptr);
  tree->focusAndSelect(item);
  kelmot::test::pump();
  // Makes sure the selection in the tree has reached the manager; without this the comparisons
  // after the switch would have no known starting point.
  ASSERT_EQ(ODBObjectPtr(manager->getCurrentElement(), false).get(), third.get());

  // The test starts with rule set 1, Corvane, so both passes are real switches: 1 to 2, then 2
  // back to 1. The tree pointer is used again after each, which relies on the window outliving the
  // rebuild of its contents; the item handle from before is not used again.
  for (const char16_t* ruleSet : {u"Ravelle", u"Corvane"}) {
    SCOPED_TRACE(kelmot::test::utf8(ruleSet));
    EXPECT_TRUE(runOptions([&](COptionDlg& dlg) { choose(dlg.rulesPage(), IDC_OPT_RULE_SET, ruleSet); }));
    kelmot::test::pump();
    EXPECT_EQ(ODBObjectPtr(manager->getCurrentElement(), false).get(), third.get());
    // The manager and the tree are checked separately, since the manager could hold the right
    // element while the tree marks another of the same caption.
    const CItemInfo* selected = tree->getSelectedRecord();
    EXPECT_EQ(selected ? selected->object : nullptr, third.get());
  }
  // These references are given up before the fixture's teardown deals with the document and
  // database they point into.
  v = nullptr;
  third = nullptr;
}

// In the ECU-View the switch closes the page of the selected service; the tree built anew for
// the rule set selects the service again and shows its page.
TEST_F(Options, TheRuleSetChangeShowsTheEcuViewsSelectedElementAgain) {
  makeRuleSetFolders({"Corvane", "Ravelle"});
  const QString file = path("db/ecu.qyd");
  makeEcuDatabaseWithService(file);
  setAuthoring(1);
  ASSERT_TRUE(start());
  auto* doc = openInEcuView(file);
  ASSERT_NE(doc, nullptr);
  auto* ecu = dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame());
  ASSERT_NE(ecu, nullptr);
  CEcuViewTreeView* tree = ecu->tree();
  HTREEITEM item = tree->findItemByPathText(u"<DiagService::S_READ>", nullptr);
  ASSERT_NE(item, nullptr);
  tree->GetTreeCtrl().SelectItem(item);
  kelmot::test::pump();
  DbManager* manager = doc->getDbManager();
  CItemInfo* record = tree->getItemInfo(item);
  ASSERT_EQ(manager->getEcuViewItem(), record);
  // The object is held by a reference of its own, because the switch builds the tree anew and
  // neither the old item nor its record may be used afterwards. The record is therefore fetched
  // again from the manager below.
  ODBObjectPtr service(record->getObject());
  ASSERT_NE(ecu->pageHost()->getPage(), nullptr);
  // Kept as a string because the page is closed by the switch. The page shown afterwards is a new
  // one, so its class can be compared but not its address.
  const std::string pageClass = ecu->pageHost()->getPageClass();

  EXPECT_TRUE(runOptions([&](COptionDlg& dlg) { choose(dlg.rulesPage(), IDC_OPT_RULE_SET, u"Ravelle"); }));
  kelmot::test::pump();
  EXPECT_EQ(getAuthoring(), 2);
  CItemInfo* now = manager->getEcuViewItem();
  ASSERT_NE(now, nullptr);
  ODBObjectPtr current(manager->getCurrentElement(), false);
  EXPECT_EQ(current.get(), now->getObject());
  EXPECT_EQ(current.get(), service.get()) << (current ? kelmot::test::utf8(current->getPath()) : std::string("none"));
  ASSERT_NE(ecu->pageHost()->getPage(), nullptr);
  EXPECT_EQ(ecu->pageHost()->getPageClass(), pageClass);
}

// OK in Options, with the rule set as it was and switched, leaves both navigators of every
// Expert-View as the author left them: the same nodes open, the same selected, none stale.
TEST_F(Options, OkKeepsTheNavigatorsOpenAndSelectedAsTheyWere) {
  makeRuleSetFolders({"Corvane", "Ravelle"});
  struct Place {
    CKelEdiXDoc* doc = nullptr;
    CLocationTree* locations = nullptr;
    CItemTree* items = nullptr;
    // Held across the switches so that the element can be compared by identity; it is cleared at
    // the end of the test, before the documents go.
    ODBObjectPtr own;
    std::string categories, data;
  } places[2];
  setAuthoring(1);
  ASSERT_TRUE(start());
  for (int n = 0; n < 2; ++n) {
    Place& place = places[n];
    const QString db = path(n == 0 ? "first.qyd" : "second.qyd");
    makeDatabase(db, {u"C", u"D"});
    // Both databases get the same structure. "Inherited" is added to the base variant and "Own" to
    // the ECU variant, so index 0 of the ECU variant's services further down is "Own".
    changeDatabase(db, [](OmxKelmotDbPtr& root) {
      OmxDiagLayerContainerPtr c = root->getDiagLayerContainers(0);
      OmxBaseVariantPtr b = c->appendBaseVariants();
      b->setShortName(u"B");
      OmxEcuVariantPtr v = c->appendEcuVariants();
      v->setShortName(u"V");
      v->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(b.object());
      static_cast<OmxDiagLayer*>(b.object())->appendDiagComms(eOmxClass_DiagService)->setShortName(u"Inherited");
      static_cast<OmxDiagLayer*>(v.object())->appendDiagComms(eOmxClass_DiagService)->setShortName(u"Own");
      v->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps()->setShortName(u"Dop");
    });
    place.doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(db), false));
    ASSERT_NE(place.doc, nullptr);
    kelmot::test::pump();
    DbManager* manager = place.doc->getDbManager();
    OmxEcuVariantPtr v = manager->getDatabaseRoot()->getDiagLayerContainers(0)->getEcuVariants(0);
    place.locations = dynamic_cast<CLocationTree*>(place.doc->getLocationTree());
    place.items = dynamic_cast<CItemTree*>(place.doc->getItemTree());
    ASSERT_TRUE(place.locations && place.items);
    ASSERT_TRUE(place.locations->selectByPath(CString(v->getPath()), false));
    kelmot::test::pump();
    // The DOPs opened, the service selected, another container opened too.
    place.own = ODBObjectPtr(static_cast<OmxDiagLayer*>(v.object())->getDiagComms(0).object());
    HTREEITEM dop = place.items->itemOfObject(ODBObjectPtr(v->getDiagDataDictionarySpec()->getDataObjectProps(0).object()).get());
    ASSERT_NE(dop, nullptr);
    // EnsureVisible opens the parents of the DOP, and the selection then moves to the service. The
    // open node is thus apart from the selected one, and a rebuild that opened nothing but the way
    // to the selection would fail the comparison.
    place.items->GetTreeCtrl().EnsureVisible(dop);
    place.items->focusAndSelect(place.items->itemOfObject(place.own.get()));
    kelmot::test::pump();
    HTREEITEM other = place.locations->findItemByObject(manager->getDatabaseRoot()->getDiagLayerContainers(1).object(), nullptr);
    ASSERT_NE(other, nullptr);
    place.locations->GetTreeCtrl().Expand(other, TVE_EXPAND);
    kelmot::test::pump();
    place.categories = kelmot::test::treeShown(*place.locations);
    place.data = kelmot::test::treeShown(*place.items);
    // These checks keep the later comparisons from passing on a bare tree. In the text, + follows
    // a node that is open and * the selected one, so D must be open without being selected while V
    // is selected.
    ASSERT_NE(place.categories.find("    D+\n"), std::string::npos) << place.categories;
    ASSERT_NE(place.categories.find("V*"), std::string::npos) << place.categories;
    ASSERT_NE(place.data.find("Own*"), std::string::npos) << place.data;
    v = nullptr;
  }
  // The first pass presses OK with the rule set as it already is, the second switches from 1 to 2,
  // and the third switches back. Every pass compares with the texts taken before the first, so
  // small changes cannot add up unnoticed, and the document in the background is checked along
  // with the active one.
  for (const char16_t* ruleSet : {u"Corvane", u"Ravelle", u"Corvane"}) {
    SCOPED_TRACE(kelmot::test::utf8(ruleSet));
    EXPECT_TRUE(runOptions([&](COptionDlg& dlg) { choose(dlg.rulesPage(), IDC_OPT_RULE_SET, ruleSet); }));
    kelmot::test::pump();
    for (const Place& place : places) {
      SCOPED_TRACE(kelmot::test::utf8(place.doc->GetPathName()));
      EXPECT_EQ(kelmot::test::treeShown(*place.locations), place.categories);
      EXPECT_EQ(kelmot::test::treeShown(*place.items), place.data);
      EXPECT_EQ(ODBObjectPtr(place.doc->getDbManager()->getCurrentElement(), false).get(), place.own.get());
    }
  }
  for (int n = 0; n < 2; ++n)
    kelmot::test::captureWindow(dynamic_cast<CWnd*>(places[n].doc->getExpertViewFrame()),
                                n == 0 ? "options_navigators_first.png" : "options_navigators_second.png");
  for (Place& place : places) place.own = nullptr;
}

// A base variant deleted from the Category Navigator leaves its folder selected there and that
// folder's categories in the Data Navigator. OK in Options after the deletion, the check, the
// undo and the redo of it leaves both navigators showing what they showed: the same node
// selected, no category of a selection that has gone.
TEST_F(Options, OkAfterALayerDeletionKeepsTheNavigatorsAsTheyWere) {
  makeRuleSetFolders({"Corvane"});
  setAuthoring(1);
  ASSERT_TRUE(start());
  setShowSwitchDlgAlways(0);
  const QString db = path("db/deleting.qyd");
  makeEcuDatabaseWithService(db);
  auto* doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(db), false));
  ASSERT_NE(doc, nullptr);
  kelmot::test::pump();
  DbManager* manager = doc->getDbManager();
  auto* locations = dynamic_cast<CLocationTree*>(doc->getLocationTree());
  auto* items = dynamic_cast<CItemTree*>(doc->getItemTree());
  ASSERT_TRUE(locations && items);
  kelmot::test::showActive(frame());
  manager->setCurrentLocation(manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0).object());
  kelmot::test::pump(5);
  // Asks the database again at each call, because deletion, undo and redo change the count between
  // steps.
  auto baseVariants = [&] { return manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariantsCount(); };
  const struct Step {
    const char* what;
    std::function<void()> act;
    // The count expected once the step has run. The steps build on each other and cannot be
    // reordered: the database starts with one base variant, deletion makes it 0, the check leaves
    // 0, undo brings back 1 and redo returns to 0.
    uint32_t baseVariants;
  } steps[] = {
      {"deleted", [&] {
         // The Category Navigator gets the focus before the command is sent, and the confirmation
         // is answered with Yes. The script ends with this step, before runOptions sets up its
         // own.
         locations->SetFocus();
         kelmot::test::PromptScript script;
         script.messageBox(u"Do you really want to delete the selected item?", IDYES);
         frame()->SendMessage(WM_COMMAND, 32780);
       }, 0},
      {"checked", [&] {
         // After the deletion there may be no focused window, in which case the key goes to the
         // frame.
         CWnd* focus = CWnd::GetFocus();
         kelmot::test::pressKey(focus ? focus : frame(), Qt::Key_F7, 0);
       }, 0},
      {"undone", [&] { frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO_); }, 1},
      {"redone", [&] { frame()->SendMessage(WM_COMMAND, ID_EDIT_REDO_); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    kelmot::test::pump(5);
    ASSERT_EQ(baseVariants(), step.baseVariants);
    // Taken anew after each step, because the step itself may change the trees; what must not
    // change them is the OK that follows. Requiring a * first makes sure there is a selection that
    // could be lost.
    const std::string categories = kelmot::test::treeShown(*locations);
    const std::string data = kelmot::test::treeShown(*items);
    ASSERT_NE(categories.find('*'), std::string::npos) << categories;
    // Nothing is altered in the dialog, so the rule set stays as stored and this is the plain OK
    // without a switch.
    EXPECT_TRUE(runOptions([](COptionDlg&) {}));
    kelmot::test::pump(5);
    EXPECT_EQ(kelmot::test::treeShown(*locations), categories);
    EXPECT_EQ(kelmot::test::treeShown(*items), data);
  }
}

// The rule sets of the installation as the build writes them: start-up copies them to the user,
// the Rules page offers them, and each carries the checker's rules and its image.
class InstalledRuleSets : public Options {
 protected:
  // The base fixture comes first because it provides the configuration folders. The copy has to be
  // in the default configuration before a test calls start(), as start-up takes the rule sets from
  // there. Without the built folder the ASSERT stops the test before its body runs.
  void SetUp() override {
    Options::SetUp();
    namespace fs = std::filesystem;
    const fs::path installed = kelmot::test::binaryDir() / "bin" / "Config" / "AuthoringRuleSets";
    ASSERT_TRUE(fs::is_directory(installed)) << installed;
    fs::copy(installed, fs::path(defaultConfig().toStdString()) / "AuthoringRuleSets", fs::copy_options::recursive);
  }
  // Reads the current rule set's file into severities by rule id. Blank lines, lines starting with
  // # and lines that do not begin with two numbers are skipped, so "12 3" becomes severity 3 for
  // rule 12. A repeated id keeps its last value, and a file that cannot be opened gives an empty
  // map.
  std::map<uint32_t, int> ruleFile() const {
    std::map<uint32_t, int> severities;
    std::ifstream in(orvadb::toUtf8(getCheckerConfiguration()->getFilePath()));
    std::string line;
    while (std::getline(in, line)) {
      uint32_t id = 0;
      int severity = -1;
      if (line.empty() || line[0] == '#' || !(std::istringstream(line) >> id >> severity)) continue;
      severities[id] = severity;
    }
    return severities;
  }
  void chooseRuleSet(const char16_t* name, std::vector<const char16_t*> messages = {}) {
    runOptions([&](COptionDlg& dlg) { choose(dlg.rulesPage(), IDC_OPT_RULE_SET, name); }, messages);
  }
};

TEST_F(InstalledRuleSets, AreOfferedWithEveryRuleAtItsDefaultAndTheirImage) {
  ASSERT_TRUE(start());
  runOptions(
      [&](COptionDlg& dlg) {
        EXPECT_EQ(entries(dlg.rulesPage(), IDC_OPT_RULE_SET),
                  (std::vector<std::string>{"<none>", "Corvane", "Ravelle", "Pellow", "Tamsin/Oker"}));
      },
      {}, false);
  // The OEM rules a rule set's checker runs: Pellow's and Corvane's own kinds.
  const struct {
    const char16_t* name;
    int oemKind;
  } sets[] = {{u"Corvane", 4}, {u"Ravelle", 0}, {u"Tamsin/Oker", 0}, {u"Pellow", 3}};
  // A configuration made here supplies the ids, kinds and default severities, separate from the
  // application's own one, which each switch changes. The const_cast is needed because getRule is
  // not const.
  const DatabaseCheckConfig table;
  for (const auto& set : sets) {
    SCOPED_TRACE(kelmot::test::utf8(set.name));
    chooseRuleSet(set.name);
    std::map<uint32_t, int> expected;
    for (uint32_t i = 0; i < table.getRuleCount(); ++i) {
      const CheckerRuleConfig* r = const_cast<DatabaseCheckConfig&>(table).getRule(i);
      // Rules of kinds 3 and 4 count only for the set with that kind; the others are expected
      // everywhere. Pellow with 3 therefore keeps kind 3 and leaves out kind 4, while Ravelle with
      // 0 leaves out both.
      if ((r->getKind() != 3 && r->getKind() != 4) || r->getKind() == set.oemKind) expected[r->getId()] = r->getDefaultSeverity();
    }
    // Comparing whole maps finds a missing rule, an extra one and a wrong severity alike.
    EXPECT_EQ(ruleFile(), expected);
    HBITMAP image = app_->loadRuleSetImage();
    ASSERT_NE(image, nullptr);
    BITMAP bm{};
    ASSERT_NE(::GetObject(image, sizeof(bm), &bm), 0);
    EXPECT_EQ(bm.bmWidth, 160);
    EXPECT_EQ(bm.bmHeight, 40);
    ::DeleteObject(image);
  }
}

// A severity applied without a save is not lost without a word when the rule set changes.
TEST_F(InstalledRuleSets, SwitchingAfterAnUnsavedSeverityAsksBeforeItIsDropped) {
  ASSERT_TRUE(start());
  chooseRuleSet(u"Corvane");
  const QString corvane = QString::fromUtf16(CString(getCheckerConfiguration()->getFilePath()).GetString());
  // The rule is remembered by its id and looked up again each time, since its place and its object
  // need not stay the same when another rule set is loaded.
  const uint32_t changed = getCheckerConfiguration()->getRule(0)->getId();
  const int byDefault = getCheckerConfiguration()->getRule(0)->getDefaultSeverity();
  const int lowered = getCheckerConfiguration()->getRule(0)->getMinimumSeverity();
  // If the minimum were the default, a dropped change and a saved one would look the same.
  ASSERT_NE(lowered, byDefault);
  const char16_t* question = u"The checker rules of the rule set \"Corvane\" were changed but not saved.";
  // No has to come before Yes. After No the file still holds the default, so the second round
  // starts clean; after Yes it holds the lowered severity, and a No following it would find that
  // value instead of the default.
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "saved" : "dropped");
    {
      // "Customize checker rules": a lower severity, applied without a save.
      kelmot::test::PromptScript script;
      script.dialog(IDD_CUSTOM_CHECKER, [&](CDialog& d) {
        auto& dlg = static_cast<CCustomCheckerDlg&>(d);
        CString code;
        // The row is found by the code in column 0, which must be formatted just as the list does
        // it: eight upper-case hexadecimal digits, so 0x1A2B is looked for as "00001A2B".
        code.Format(u"%08X", getCheckerConfiguration()->findRule(changed)->getCode());
        for (int row = 0; row < dlg.ruleList().GetItemCount(); ++row) {
          if (dlg.ruleList().GetItemText(row, 0) != code) continue;
          EXPECT_TRUE(dlg.ruleList().editCell(row, 2));
          if (CComboBox* choices = dlg.ruleList().choiceEditor())
            choices->SelectString(-1, CCustomCheckerDlg::severityText(lowered));
          // Ends the editing with the choice taken over before OK is sent, so the dialog reads the
          // new severity and not the old one.
          dlg.ruleList().endEdit(true);
        }
        dlg.SendMessage(WM_COMMAND, IDOK);
        return IDOK;
      });
      script.dialog(IDD_CHECK_RULES_WARNING, IDOK);
      frame()->SendMessage(WM_COMMAND, ID_CUSTOMIZE_CHECKER);
    }
    // Also catches the case where no row matched above: the severity would then still be the
    // default.
    ASSERT_EQ(getCheckerConfiguration()->findRule(changed)->getCurrentSeverity(), lowered);
    {
      kelmot::test::PromptScript script;
      // The dialog is scripted here and not through runOptions, because the question needs a given
      // answer and runOptions passes none.
      script.dialog(IDD_OPTIONS, [&](CDialog& d) {
        auto& dlg = static_cast<COptionDlg&>(d);
        choose(dlg.rulesPage(), IDC_OPT_RULE_SET, u"Pellow");
        dlg.SendMessage(WM_COMMAND, IDOK);
        return IDCANCEL;
      });
      script.messageBox(question, answer);
      frame()->SendMessage(WM_COMMAND, ID_OPTIONS);
    }
    // The new rule set's own severities; the old one's file as answered.
    EXPECT_EQ(getCheckerConfiguration()->findRule(changed)->getCurrentSeverity(), byDefault);
    // Going back to Corvane loads its file again, which shows what the answer did: the lowered
    // severity after Yes, the default after No.
    chooseRuleSet(u"Corvane");
    EXPECT_EQ(getCheckerConfiguration()->findRule(changed)->getCurrentSeverity(), answer == IDYES ? lowered : byDefault);
    EXPECT_EQ(ruleFile().at(changed), answer == IDYES ? lowered : byDefault) << corvane.toStdString();
  }
}

TEST_F(Options, TheRuleListOffersExistingFoldersAndOemRulesOnlyWhereTheyApply) {
  makeRuleSetFolders({"Corvane", "Ravelle", "Pellow", "Tamsin_Oker", "Fennick"});
  ASSERT_TRUE(start());
  setAuthoring(4);
  runOptions(
      [&](COptionDlg& dlg) {
        COptionCheckerSubDialog* rules = dlg.rulesPage();
        EXPECT_EQ(entries(rules, IDC_OPT_RULE_SET),
                  (std::vector<std::string>{"<none>", "Corvane", "Ravelle", "Pellow", "Tamsin/Oker"}));
        EXPECT_EQ(selected(rules, IDC_OPT_RULE_SET), "Pellow");
        // The number stored for a set is not its place in the list: Pellow stands before
        // Tamsin/Oker but has number 4 against 3. The OEM check box belongs to 2, 3 and 4, and is
        // hidden for 0 and 1.
        const struct {
          const char16_t* name;
          int number;
          bool oem;
        } sets[] = {{u"<none>", 0, false},
                    {u"Corvane", 1, false},
                    {u"Ravelle", 2, true},
                    {u"Tamsin/Oker", 3, true},
                    {u"Pellow", 4, true}};
        for (const auto& s : sets) {
          choose(rules, IDC_OPT_RULE_SET, s.name);
          EXPECT_EQ(rules->getSelectedRuleSet(), s.number) << kelmot::test::utf8(s.name);
          // The page itself is behind the first tab: the check box's own visibility counts.
          EXPECT_EQ((rules->GetDlgItem(IDC_OPT_CHECK_OEM)->GetStyle() & WS_VISIBLE) != 0, s.oem) << kelmot::test::utf8(s.name);
        }
        EXPECT_FALSE(rules->GetDlgItem(IDC_OPT_AUTO_CHECK)->IsWindowEnabled());
        EXPECT_FALSE(dlg.commonPage()->GetDlgItem(IDC_OPT_LANGUAGE)->IsWindowEnabled());
        EXPECT_EQ(selected(dlg.commonPage(), IDC_OPT_LANGUAGE), "English");
      },
      {}, false);
  // Cancel wrote nothing.
  EXPECT_EQ(getAuthoring(), 4);
}

TEST_F(Options, SeparatorsAreCheckedBeforeAnythingIsWritten) {
  const struct {
    const char16_t* separator;
    const char16_t* textSeparator;
    const char16_t* message;
  } cases[] = {
      {u";", u";", u"The CSV Separator and CSV Text separator cannot be equal"},
      {u",", u"", u"The CSV Separator or CSV Text separator cannot be empty"},
      {u"", u"\"", u"The CSV Separator or CSV Text separator cannot be empty"},
  };
  ASSERT_TRUE(start());
  const CString separator = getCsvSeparator(), textSeparator = getCsvTextSeparator();
  for (const auto& c : cases) {
    EXPECT_FALSE(runOptions(
        [&](COptionDlg& dlg) {
          // Valid changes are made on three pages besides the bad separators. If any page wrote
          // its values before the separators were checked, one of the settings read below would
          // have changed although OK was refused.
          check(dlg.commonPage(), IDC_OPT_HIDE_INHERITED, true);
          check(dlg.expertViewPage(), IDC_OPT_HIDE_DLCS, true);
          dlg.userInfoPage()->SetDlgItemText(IDC_OPT_USER_NAME, u"Somebody");
          dlg.commonPage()->SetDlgItemText(IDC_OPT_CSV_SEPARATOR, c.separator);
          dlg.commonPage()->SetDlgItemText(IDC_OPT_CSV_TEXT_SEPARATOR, c.textSeparator);
        },
        {c.message}));
    EXPECT_EQ(getHideInheritedItems(), 0);
    EXPECT_EQ(getHideDLCs(), 0);
    EXPECT_TRUE(getUserInfoUserName().IsEmpty());
    EXPECT_EQ(getCsvSeparator(), separator);
    EXPECT_EQ(getCsvTextSeparator(), textSeparator);
  }
}

TEST_F(Options, EscapeInAPageClosesTheDialogWithoutWriting) {
  ASSERT_TRUE(start());
  EXPECT_TRUE(runOptions(
      [&](COptionDlg& dlg) {
        kelmot::test::showActive(&dlg);
        check(dlg.commonPage(), IDC_OPT_HIDE_INHERITED, true);
        CWnd* separator = dlg.commonPage()->GetDlgItem(IDC_OPT_CSV_SEPARATOR);
        // The key is pressed in a field inside a page, so it has to find its way from the
        // sub-dialog to the Options dialog around it. OK is not pressed, so a true result can come
        // only from Escape.
        separator->SetFocus();
        kelmot::test::pressKey(separator, Qt::Key_Escape);
      },
      {}, false));
  EXPECT_EQ(getHideInheritedItems(), 0);
}

TEST_F(Options, AutosaveMinutesAreClampedAndRestartTheFrameCount) {
  // A wrong entry brings a message but does not keep the dialog open. 250 is cut to the upper
  // limit and stored as 100; a text that is no number leaves the stored 7; 0 and 12 are taken
  // without a message.
  const struct {
    const char* typed;
    const char16_t* message;
    int stored;
  } cases[] = {
      {"250", u"Please enter an integer between 0 and 100.", 100},
      {"many", u"Please enter an integer.", 7},
      {"0", nullptr, 0},
      {"12", nullptr, 12},
  };
  ASSERT_TRUE(start());
  for (const auto& c : cases) {
    // Each case starts from 7 minutes and a count of one tick, so that a restart shows as the
    // count going back to 0.
    setAutoSaveMinutes(7);
    frame()->restartAutosave();
    frame()->autosaveTick();
    ASSERT_EQ(frame()->autosaveTicks(), 1);
    EXPECT_TRUE(runOptions(
        [&](COptionDlg& dlg) { dlg.savePage()->SetDlgItemText(IDC_OPT_AUTOSAVE_MINUTES, CString::FromUtf8(c.typed)); },
        c.message ? std::vector<const char16_t*>{c.message} : std::vector<const char16_t*>{}))
        << c.typed;
    EXPECT_EQ(getAutoSaveMinutes(), c.stored) << c.typed;
    EXPECT_EQ(frame()->autosaveMinutes(), c.stored);
    // Minutes of 0 stop the timer; others start the count again.
    EXPECT_EQ(frame()->hasAutosaveTimer(), c.stored > 0) << c.typed;
    if (c.stored > 0) EXPECT_EQ(frame()->autosaveTicks(), 0) << c.typed;
  }
}

TEST_F(Options, TheSpinButtonsStepOneMinuteWithinTheRange) {
  ASSERT_TRUE(start());
  setAutoSaveMinutes(99);
  runOptions(
      [&](COptionDlg& dlg) {
        // Setting the tab from code sends no notification, so TCN_SELCHANGE is sent by hand to
        // bring the Save page to the front before its spin buttons are clicked.
        dlg.tabControl().SetCurSel(4);
        NMHDR change{dlg.tabControl().GetSafeHwnd(), IDC_OPTIONS_TAB, TCN_SELCHANGE};
        dlg.SendMessage(WM_NOTIFY, IDC_OPTIONS_TAB, reinterpret_cast<LPARAM>(&change));
        kelmot::test::pump();
        CWnd* spin = dlg.savePage()->GetDlgItem(IDC_OPT_AUTOSAVE_SPIN);
        CRect r;
        spin->GetClientRect(&r);
        auto minutes = [&] { return static_cast<int>(dlg.savePage()->GetDlgItemInt(IDC_OPT_AUTOSAVE_MINUTES)); };
        EXPECT_EQ(minutes(), 99);
        // Near the top edge is the up button. Starting at 99, the first click gives 100 and the
        // next two change nothing; further down, three clicks on the down button take 1 to 0 and
        // leave it there.
        for (int i = 0; i < 3; ++i) kelmot::test::click(spin, r.Width() / 2, 2);
        EXPECT_EQ(minutes(), 100);
        kelmot::test::click(spin, r.Width() / 2, r.Height() - 2);
        EXPECT_EQ(minutes(), 99);
        dlg.savePage()->SetDlgItemText(IDC_OPT_AUTOSAVE_MINUTES, u"1");
        for (int i = 0; i < 3; ++i) kelmot::test::click(spin, r.Width() / 2, r.Height() - 2);
        EXPECT_EQ(minutes(), 0);
      },
      {}, false);
}

TEST_F(Options, UserInfoAndTheUserClassComeBackAsWritten) {
  const struct {
    int stored;
    const char* shown;
  } classes[] = {{0, "Administrator"}, {1, "ECU developer"}, {7, "ECU developer"}};
  ASSERT_TRUE(start());
  // The class is shown as "ECU developer" for 7 just as for 1, so a stored number outside the two
  // known ones still gives a selected entry.
  for (const auto& c : classes) {
    setUserClass(c.stored);
    runOptions([&](COptionDlg& dlg) { EXPECT_EQ(selected(dlg.userInfoPage(), IDC_OPT_USER_CLASS), c.shown) << c.stored; },
               {}, false);
  }

  // Every text is different, so two fields mixed up on writing or reading would show.
  const std::pair<int, const char16_t*> fields[] = {
      {IDC_OPT_USER_NAME, u"Ann Author"}, {IDC_OPT_USER_SHORTNAME, u"AA"}, {IDC_OPT_DEPARTMENT, u"Diagnostics"},
      {IDC_OPT_ADDRESS, u"1 Road"},       {IDC_OPT_ZIP, u"12345"},         {IDC_OPT_CITY, u"Town"},
      {IDC_OPT_PHONE, u"+1 2"},           {IDC_OPT_FAX, u"+1 3"},          {IDC_OPT_EMAIL, u"ann@example.org"},
      {IDC_OPT_HOMEPAGE, u"example.org"}, {IDC_OPT_COMPANY_NAME, u"Firm"}, {IDC_OPT_COMPANY_SHORTNAME, u"F"},
  };
  // Starts from 0 so that the 1 expected later must have been written by OK.
  setUserClass(0);
  EXPECT_TRUE(runOptions([&](COptionDlg& dlg) {
    COptionUserinfoSubDialog* page = dlg.userInfoPage();
    for (const auto& [id, text] : fields) page->SetDlgItemText(id, text);
    check(page, IDC_OPT_USER_AS_DEFAULT, true);
    check(page, IDC_OPT_COMPANY_AS_DEFAULT, true);
    choose(page, IDC_OPT_USER_CLASS, u"ECU developer");
    check(dlg.commonPage(), IDC_OPT_JAR_CHECKSUM, true);
    check(dlg.commonPage(), IDC_OPT_FORCE_PROJECT, true);
    check(dlg.ecuViewPage(), IDC_OPT_SHOW_SWITCH_DLG, true);
    check(dlg.ecuViewPage(), IDC_OPT_HIDE_INHERITED_TABLES, true);
    check(dlg.rulesPage(), IDC_OPT_CHECK_ODXRS, true);
    dlg.commonPage()->SetDlgItemText(IDC_OPT_CSV_SEPARATOR, u",");
    dlg.commonPage()->SetDlgItemText(IDC_OPT_CSV_TEXT_SEPARATOR, u"'");
  }));
  EXPECT_EQ(getUserClass(), 1);
  EXPECT_EQ(kelmot::test::utf8(getUserInfoUserName()), "Ann Author");
  EXPECT_EQ(kelmot::test::utf8(getUserInfoHomepage()), "example.org");
  EXPECT_EQ(kelmot::test::utf8(getUserInfoCompanyShortName()), "F");
  EXPECT_EQ(getUserInfoAsDefault(), 1);
  EXPECT_EQ(getUserInfoCompanyAsDefault(), 1);
  EXPECT_EQ(getJarChecksumGeneration(), 1);
  EXPECT_EQ(getForceProject(), 1);
  EXPECT_EQ(getShowSwitchDlgAlways(), 1);
  EXPECT_EQ(getHideInheritedTables(), 1);
  EXPECT_EQ(kelmot::test::utf8(getCsvSeparator()), ",");
  EXPECT_EQ(kelmot::test::utf8(getCsvTextSeparator()), "'");
  EXPECT_EQ(getCheckOdxRS(), 1);
  EXPECT_TRUE(frame()->isOdxRSCheckEnabled());

  // A second dialog is filled from the stored settings. It covers all the text fields, where the
  // getters above look at a few, and it is left without OK.
  runOptions(
      [&](COptionDlg& dlg) {
        for (const auto& [id, text] : fields) {
          CString shown;
          dlg.userInfoPage()->GetDlgItemText(id, shown);
          EXPECT_EQ(kelmot::test::utf8(shown), kelmot::test::utf8(CString(text))) << id;
        }
        EXPECT_EQ(selected(dlg.userInfoPage(), IDC_OPT_USER_CLASS), "ECU developer");
        EXPECT_EQ(dlg.rulesPage()->IsDlgButtonChecked(IDC_OPT_CHECK_ODXRS), 1u);
      },
      {}, false);
}

TEST_F(Options, OpensOnCommonAndF1ShowsTheSelectedTabsTopic) {
  // The help pages beside the program, where the help function looks for them. Runs side by side
  // read the same pages: each is written whole (renamed into place) and left for the others.
  const QString help = QCoreApplication::applicationDirPath() + "/help/Kelmot/Html/";
  QDir().mkpath(help);
  // Runs one below and one above the valid tab indexes, because helpTopicOf answers for those as
  // well and their page must exist too.
  for (int tab = -1; tab <= COptionDlg::kPageCount; ++tab) {
    CString topic = COptionDlg::helpTopicOf(tab);
    QSaveFile page(help + QString::fromUtf16(topic.GetString()).section('/', -1));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>options</body></html>");
    ASSERT_TRUE(page.commit());
  }
  auto topic = [](int tab) { return kelmot::test::utf8(COptionDlg::helpTopicOf(tab)); };
  EXPECT_EQ(topic(-1), topic(6));
  // Compares each pair once, the index just past the last tab included. With the line above, -1
  // and 6 share one topic, and it differs from those of the six tabs.
  for (int a = 0; a <= COptionDlg::kPageCount; ++a)
    for (int b = a + 1; b <= COptionDlg::kPageCount; ++b) EXPECT_NE(topic(a), topic(b));

  // Gives the file name of the first visible top-level help browser, or an empty text when there
  // is none, so help that failed to open shows up as a plain mismatch.
  auto shownHelp = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* browser = qobject_cast<QTextBrowser*>(w); browser && browser->isVisible())
        return browser->source().fileName().toStdString();
    return std::string();
  };
  ASSERT_TRUE(start());
  // Has to stay in the order of the tabs, as the tab index picks the name of the picture. The
  // pages array in the loop follows the same order.
  const char* names[] = {"common", "expertview", "ecuview", "rules", "save", "userinfo"};
  runOptions(
      [&](COptionDlg& dlg) {
        kelmot::test::showActive(&dlg);
        EXPECT_EQ(dlg.selectedTab(), 0);
        for (int tab = 0; tab < COptionDlg::kPageCount; ++tab) {
          dlg.tabControl().SetCurSel(tab);
          NMHDR change{dlg.tabControl().GetSafeHwnd(), IDC_OPTIONS_TAB, TCN_SELCHANGE};
          dlg.SendMessage(WM_NOTIFY, IDC_OPTIONS_TAB, reinterpret_cast<LPARAM>(&change));
          kelmot::test::pump();
          EXPECT_EQ(dlg.selectedTab(), tab);
          CSubDialog* pages[] = {dlg.commonPage(), dlg.expertViewPage(), dlg.ecuViewPage(),
                                 dlg.rulesPage(),  dlg.savePage(),       dlg.userInfoPage()};
          for (int p = 0; p < COptionDlg::kPageCount; ++p) EXPECT_EQ(pages[p]->IsWindowVisible() != FALSE, p == tab);
          kelmot::test::captureWindow(&dlg, std::string("app_options_") + names[tab] + ".png");
        }
        // F1 in a field of the Save page.
        dlg.tabControl().SetCurSel(4);
        NMHDR change{dlg.tabControl().GetSafeHwnd(), IDC_OPTIONS_TAB, TCN_SELCHANGE};
        dlg.SendMessage(WM_NOTIFY, IDC_OPTIONS_TAB, reinterpret_cast<LPARAM>(&change));
        CWnd* minutes = dlg.savePage()->GetDlgItem(IDC_OPT_AUTOSAVE_MINUTES);
        minutes->SetFocus();
        kelmot::test::pressKey(minutes, Qt::Key_F1);
        EXPECT_EQ(shownHelp(), "OptionsSave.html");
        // The notification from before can be sent again because it names the control and the
        // event, not the tab; the dialog takes the new tab from the control. F1 is pressed on the
        // tab control this time, so both ways to the help are covered: from a field and from the
        // tabs.
        dlg.tabControl().SetCurSel(3);
        dlg.SendMessage(WM_NOTIFY, IDC_OPTIONS_TAB, reinterpret_cast<LPARAM>(&change));
        dlg.tabControl().SetFocus();
        kelmot::test::pressKey(&dlg.tabControl(), Qt::Key_F1);
        EXPECT_EQ(shownHelp(), "OptionsRules.html");
      },
      {}, false);
}

}  // namespace
}  // namespace shelltest
