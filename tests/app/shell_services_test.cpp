// What the shell installs for the document, the hub and the field editors at start-up, the two
// tool windows of the frame, and the application object's end with the application.
#include <set>
#include <string>

#include "app/KelmotODXAppProxy.h"
#include "app/resources/resource.h"
#include "dialogs/admin/AtomDocuDlg.h"
#include "dialogs/services/SelectTestPdu.h"
#include "hub/DbManager.h"
#include "document/KelEdiXDoc.h"
#include "editors/EditorServices.h"
#include "expertview/ExpertViewFrame.h"
#include "hub/OutputView.h"
#include "platform/lorvane/JqvByteField.h"
#include "tests/app/shell_fixture.h"

namespace shelltest {
namespace {

using namespace kelmot::res;

// Services left to their owners' code, with the reason.
const std::set<std::string> kNotTheShells = {
    "checkedComparamSpecs",    // the comparam location pages come with the layer dialogs
};

TEST_F(Shell, StartUpFillsEveryServiceTheShellGives) {
  dbHubServices() = DbHubServices{};
  editorServices() = EditorServices{};
  ASSERT_TRUE(start());
  const DbHubServices& h = dbHubServices();
  const EditorServices& e = editorServices();
#define KELMOT_SERVICE(owner, name) {#name, static_cast<bool>(owner.name)}
  const std::pair<std::string, bool> services[] = {
      KELMOT_SERVICE(h, activeDocument), KELMOT_SERVICE(h, findRecentAccessEntry),
      KELMOT_SERVICE(h, setElementPropertiesAvailable), KELMOT_SERVICE(h, showElementProperties),
      KELMOT_SERVICE(h, showHelpTopic), KELMOT_SERVICE(h, isRunningHidden), KELMOT_SERVICE(h, isCreateOnOpen),
      KELMOT_SERVICE(h, isExplicitBrowserOpen), KELMOT_SERVICE(h, expertViewTemplate), KELMOT_SERVICE(h, ecuViewTemplate),
      KELMOT_SERVICE(h, isDatabaseOpen), KELMOT_SERVICE(h, createProjectDatabase), KELMOT_SERVICE(h, hasOpenDocuments),
      KELMOT_SERVICE(h, clipboard), KELMOT_SERVICE(h, outputView), KELMOT_SERVICE(h, descriptionView),
      KELMOT_SERVICE(h, hideStartPage), KELMOT_SERVICE(h, showStartPage), KELMOT_SERVICE(h, updateConsistencyPane),
      KELMOT_SERVICE(h, closeElementProperties), KELMOT_SERVICE(h, closeInterpretationTest),
      KELMOT_SERVICE(h, isMacroRunning), KELMOT_SERVICE(h, requestSwitchEcu),
      KELMOT_SERVICE(h, updateElementProperties), KELMOT_SERVICE(h, showDatabaseOverview),
      KELMOT_SERVICE(h, setMenuItemBitmaps),
      KELMOT_SERVICE(h, oemRulesCheck), KELMOT_SERVICE(h, odxRsRulesCheck), KELMOT_SERVICE(h, showInterpretationTest),
      KELMOT_SERVICE(h, interpretTestPdu),
      KELMOT_SERVICE(e, getSelectedRows), KELMOT_SERVICE(e, getRowObject), KELMOT_SERVICE(e, getCellObject),
      KELMOT_SERVICE(e, editDescription), KELMOT_SERVICE(e, setMenuItemBitmaps), KELMOT_SERVICE(e, editRolesList),
      KELMOT_SERVICE(e, editCompanyDocInfoSdgs), KELMOT_SERVICE(e, checkedComparamSpecs),
  };
#undef KELMOT_SERVICE
  for (const auto& [name, set] : services)
    if (!kNotTheShells.count(name)) EXPECT_TRUE(set) << name << " is left empty";
  // The rule switches reach the checks as 1 and 0.
  frame()->setOemRulesCheck(true);
  frame()->setOdxRSCheck(false);
  EXPECT_EQ(h.oemRulesCheck(), 1);
  EXPECT_EQ(h.odxRsRulesCheck(), 0);
}

TEST_F(ShellWithDocument, ElementPropertiesFollowTheDescribedObjectAndCloseOnce) {
  ASSERT_NO_FATAL_FAILURE(openDocument());
  ODBObjectPtr container(manager->getDatabaseRoot()->getDiagLayerContainers(0).object());
  manager->setDescriptionObject(variant.object());
  // The command reaches the frame through the document.
  frame()->SendMessage(WM_COMMAND, ID_SHOW_ELEMENT_PROPERTIES);
  kelmot::test::pump();
  CAtomDocuDlg* window = frame()->elementPropertiesWindow();
  ASSERT_NE(window, nullptr);
  auto tabs = [&] {
    std::vector<CString> texts;
    for (int i = 0; i < window->tabStrip().GetItemCount(); ++i) {
      char16_t buffer[41] = {};
      TCITEM item{};
      item.mask = TCIF_TEXT;
      item.pszText = buffer;
      item.cchTextMax = 40;
      window->tabStrip().GetItem(i, &item);
      texts.emplace_back(buffer);
    }
    return texts;
  };
  // An ECU variant offers admin data, company datas and SDGs; the spacer comes first.
  auto t = tabs();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[1], CString(u"Admin Data"));
  EXPECT_EQ(t[2], CString(u"Company"));
  EXPECT_EQ(t[3], CString(u"SDG"));
  CString caption;
  window->GetWindowText(caption);
  EXPECT_EQ(caption.Left(23), CString(u"Element properties of  "));
  EXPECT_NE(caption.Find(u" < OmxEcuVariant >"), -1) << caption.ToUtf8();
  kelmot::test::captureWindow(window, "element_properties");
  // The window follows the document's described object; no object: the spacer only.
  manager->setDescriptionObject(nullptr);
  EXPECT_EQ(tabs().size(), 1u);
  manager->setDescriptionObject(container.get());
  EXPECT_EQ(tabs().size(), 4u);
  EXPECT_EQ(window->currentElement(), container.get());
  // A second command keeps the one window.
  frame()->showElementProperties();
  EXPECT_EQ(frame()->elementPropertiesWindow(), window);
  // The user's close goes through the frame; the button state follows.
  window->SendMessage(WM_CLOSE);
  EXPECT_EQ(frame()->elementPropertiesWindow(), nullptr);
  // Closing the document's database closes the window too.
  frame()->showElementProperties();
  ASSERT_NE(frame()->elementPropertiesWindow(), nullptr);
  EXPECT_TRUE(doc->closeDatabase(true, false));
  doc->OnCloseDocument();
  kelmot::test::pump();
  EXPECT_EQ(frame()->elementPropertiesWindow(), nullptr);
  // Without a document nothing opens.
  frame()->showElementProperties();
  EXPECT_EQ(frame()->elementPropertiesWindow(), nullptr);
}

TEST(ElementPropertiesTabs, FollowTheChildListsOfTheElement) {
  TabItemList items;
  CAtomDocuDlg::collectTabItems(nullptr, items);
  ASSERT_GE(items.GetSize(), 2);
  EXPECT_EQ(items[0], kTabNone);
  EXPECT_EQ(items[1], -1);
}

TEST(InterpretationPdu, TextsAreNormalisedAsTheByteFieldTakesThem) {
  const struct {
    const char16_t* in;
    const char16_t* normalised;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {u" 62 F1-90 ,01", u"62,F190,01", {0x62, 0xF1, 0x90, 0x01}},
      {u"22 f1 90", u"22,f1,90", {0x22, 0xF1, 0x90}},
      {u" , ,, ", u"", {}},
      {u"1,2,", u"1,2,", {0x01, 0x02}},
      {u"xyz", u"", {}},
      {u"F19", u"F19", {0x0F, 0x19}},
  };
  for (const auto& r : rows) {
    const CString n = normalizePduText(r.in);
    EXPECT_EQ(n, CString(r.normalised)) << CString(r.in).ToUtf8();
    auto field = JqvByteFieldImpl::createInstance();
    field->init(std::u16string_view(n.GetString()));
    EXPECT_EQ(field->getBytes(), r.bytes) << CString(r.in).ToUtf8();
  }
}

TEST_F(ShellWithDocument, TheInterpretationTestRemembersItsPdusAndFollowsTheSelection) {
  ASSERT_NO_FATAL_FAILURE(openDocument());
  // The document's command opens the window once.
  doc->OnCmdMsg(ID_CHECK_INTERPRETATION, CN_COMMAND, nullptr, nullptr);
  frame()->showInterpretationTest();
  CSelectTestPdu* window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  CString caption;
  window->GetWindowText(caption);
  EXPECT_EQ(caption, CString(u"Interpretation Test"));
  kelmot::test::captureWindow(window, "interpretation_test");
  // Nothing selected: nothing to interpret.
  EXPECT_FALSE(window->requestList().IsWindowEnabled());
  EXPECT_FALSE(window->GetDlgItem(1655)->IsWindowEnabled());
  // A container is no element the test interprets.
  window->onElementSelected(manager->getDatabaseRoot()->getDiagLayerContainers(0).object());
  EXPECT_FALSE(window->responseList().IsWindowEnabled());
  window->responseList().AddString(u"62 F1 90");
  window->responseList().AddString(u"7F 22 31");
  window->responseList().SetWindowText(u"7F 22 31");
  window->requestList().AddString(u"22 F1 90");
  // "&Close" asks the frame, which destroys the window and stores the lists.
  window->SendMessage(WM_COMMAND, IDCLOSE);
  kelmot::test::pump();
  EXPECT_EQ(frame()->interpretationTestWindow(), nullptr);
  frame()->showInterpretationTest();
  window = frame()->interpretationTestWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->responseList().GetCount(), 2);
  CString shown;
  window->responseList().GetWindowText(shown);
  EXPECT_EQ(shown, CString(u"7F 22 31"));
  EXPECT_EQ(window->requestList().GetCount(), 1);
  window->requestList().GetWindowText(shown);
  EXPECT_EQ(shown, CString(u""));
  // The document's close road closes it.
  doc->OnCloseDocument();
  kelmot::test::pump();
  frame()->closeInterpretationTest();
  EXPECT_EQ(frame()->interpretationTestWindow(), nullptr);
}

// The Expert-View's new-spec command opens the spec's properties dialog the shell installed; a
// cancelled dialog takes the new spec away again.
TEST_F(ShellWithDocument, TheNewMultipleEcuJobSpecCommandOpensThePropertiesDialog) {
  ASSERT_NO_FATAL_FAILURE(openDocument());
  auto* view = dynamic_cast<CWnd*>(doc->getExpertViewFrame());
  ASSERT_NE(view, nullptr);
  OmxKelmotDbPtr root = manager->getDatabaseRoot();
  for (const int button : {IDCANCEL, IDOK}) {
    kelmot::test::PromptScript script;
    std::string caption;
    script.dialog(2947, [&](CDialog& d) {
      CString text;
      d.GetWindowText(text);
      caption = text.ToUtf8();
      d.SendMessage(WM_COMMAND, button);
      return -1;
    });
    view->SendMessage(WM_COMMAND, MAKEWPARAM(33230, 0), 0);
    kelmot::test::pump();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(caption, "MultipleEcuJobSpec Properties");
    EXPECT_EQ(root->getMultipleEcuJobSpecsCount(), button == IDOK ? 1u : 0u);
  }
}

// Counts its own end.
int g_proxiesDestroyed = 0;
struct CountedProxy : CKelmotODXAppProxy {
  ~CountedProxy() override { ++g_proxiesDestroyed; }
};

TEST_F(Shell, TheApplicationObjectGoesWithTheApplicationExactlyOnce) {
  g_proxiesDestroyed = 0;
  // A client that never let go: the application's end deletes the object.
  app_ = std::make_unique<CKelmixApp>();
  auto* held = new CountedProxy;
  EXPECT_EQ(app_->m_appProxy, held);
  app_.reset();
  EXPECT_EQ(g_proxiesDestroyed, 1);
  // Let go before the end: the application does not touch it again.
  app_ = std::make_unique<CKelmixApp>();
  auto* released = new CountedProxy;
  released->GetIDispatch(FALSE)->Release();
  EXPECT_EQ(g_proxiesDestroyed, 2);
  EXPECT_EQ(app_->m_appProxy, nullptr);
  app_.reset();
  EXPECT_EQ(g_proxiesDestroyed, 2);
}

}  // namespace
}  // namespace shelltest
