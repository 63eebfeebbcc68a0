// The SDG page on a real database: the tree's texts and commands, the content panels, moves,
// the context menu's rules, copy and paste through the clipboard, and what the tree follows.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/admin/SDGDialog.h"
#include "dialogs/admin/SdgHolders.h"
#include "dialogs/admin/resources/resource.h"
#include "editors/DialogBases.h"
#include "hub/DbManager.h"
#include "hub/DbView.h"
#include "panels/PanelSelectors.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxres.h"
#include "platform/orvadb/odb.h"
#include "platform/orvadb/omx.h"
#include "tests/support/kelmot_test_support.h"

using kelmot::test::PromptScript;

namespace {

// The host dialog and the control in it that becomes the frame for the page; SetUp looks both up
// by these ids.
constexpr UINT IDD_SDG_HOST = 9400, IDC_SDG_HOST_FRAME = 9401;

// The item array is static because the registered template is given a pointer to it.
AFX_RESOURCES(sdg_page_test_resources) {
  static const AFX_DLGITEM items[] = {RcLText(u"", IDC_SDG_HOST_FRAME, 4, 4, 400, 240)};
  AfxRegisterDialogTemplate({IDD_SDG_HOST, u"SDGs", 0, 0, 410, 250, DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME,
                             0, nullptr, 8, items, AFX_DIALOG_ITEMS_COUNT(items)});
}

using kelmot::test::u8;

struct TestApp : CWinApp {
  TestApp() : CWinApp(u"JQV Kelmot") { SetRegistryKey(u"Corvane\\JQV9"); }
};

// Plays the window around the page: a dialog that is also a view of the database, with the frame
// in which the page is created. The destructor calls destroyView() while the members of this class
// still exist.
class CHost : public CColDialog, public DbView {
 public:
  ~CHost() override { destroyView(); }
  CSubDlgFrame frame;
};

// Works on a real database file in a temporary directory. Tests build SDGs with sdg() and sd(),
// then call open() to show the page on them. The member order counts: the host is declared after
// the manager and the application object, so it is destroyed before them.
struct SdgPage : ::testing::Test {
  TestApp app;
  std::filesystem::path dir;
  DbManager manager{nullptr};
  CHost host;
  OmxDiagLayerContainerPtr container;
  OmxBaseVariantPtr variant, other;
  SdgArray sdgs;
  // Set by open(), which hands the page to the frame; a test must call open() before it uses any
  // of the tree helpers.
  CSDGDialog* page = nullptr;

  void SetUp() override {
    // A writable array and not a literal, because mkdtemp replaces the six X characters in place.
    char tmpl[] = "/tmp/kelmot_sdg_XXXXXX";
    dir = mkdtemp(tmpl);
    ASSERT_TRUE(manager.openDatabase(CString((dir / "sdg.qyd").string().c_str()), false));
    container = manager.getDatabaseRoot()->appendDiagLayerContainers();
    container->setShortName(u"DLC");
    variant = container->appendBaseVariants();
    variant->setShortName(u"BV");
    // The second variant is the foreign element: its SDGs must stay out of a tree that shows the
    // first, and it is the target of the paste between elements.
    other = container->appendBaseVariants();
    other->setShortName(u"OTHER");
    manager.getDatabase()->commit(true);
    ASSERT_TRUE(host.Create(IDD_SDG_HOST, nullptr));
    host.setDbManager(&manager);
    ASSERT_TRUE(host.frame.SubclassDlgItem(IDC_SDG_HOST_FRAME, &host));
    // Makes the variant the described element; a New on the Root adds its SDG to the list of this
    // element.
    manager.setDescriptionObjectQuietly(variant.object());
  }
  // The window goes first, then each handle into the database, then the database, and last its
  // directory, which must not be removed under an open file.
  void TearDown() override {
    if (host.GetSafeHwnd()) host.DestroyWindow();
    sdgs.RemoveAll();
    container = OmxDiagLayerContainerPtr();
    variant = other = OmxBaseVariantPtr();
    manager.closeDatabase(true, false);
    std::filesystem::remove_all(dir);
  }
  // Without a parent the SDG goes to the variant's own list. A null short name leaves the caption
  // out, and the long name is then ignored; an empty long name is created, which the tree treats
  // differently from a missing one.
  OmxSdgPtr sdg(const char16_t* sn, const char16_t* ln = nullptr, OmxSdgPtr parent = {}) {
    OmxSdgPtr g = parent ? OmxSdgPtr(parent->appendSpecialDatas(eOmxClass_Sdg).object()) : appendSdgToHolder(variant.object());
    if (sn) {
      g->getOrCreateSdgCaption()->setShortName(sn);
      if (ln) g->getSdgCaption()->getOrCreateLongName()->setContent(ln);
    }
    return g;
  }
  OmxSdPtr sd(const OmxSdgPtr& g, const char16_t* si) {
    OmxSdPtr d(g->appendSpecialDatas(eOmxClass_Sd).object());
    d->setSi(si);
    return d;
  }
  void open(bool readOnly = false) {
    sdgs.RemoveAll();
    // The page gets a pointer to this array, so it is a member and not a local, and it is filled
    // before the page is created.
    for (uint32_t i = 0; i < variant->getSdgsCount(); ++i) sdgs.Add(variant->getSdgs(i));
    page = new CSDGDialog(&sdgs, &manager, readOnly, variant.object());
    host.frame.createSubDialog(page, IDD_SDG_PAGE, readOnly);
    kelmot::test::showActive(&host);
    // The tree ignores its commands without the focus, so a test that skipped this would see
    // nothing happen.
    page->tree().SetFocus();
  }
  CSDGTree& tree() { return page->tree(); }
  HTREEITEM item(ODBObject* o) { return tree().itemOf(o); }
  // Null stands for the Root, as it has no database object.
  void select(ODBObject* o) { tree().SelectItem(o ? item(o) : tree().rootItem()); }
  std::string text(ODBObject* o) { return u8(tree().GetItemText(item(o))); }
  std::vector<std::string> childTexts(HTREEITEM parent) {
    std::vector<std::string> out;
    for (HTREEITEM c = tree().GetChildItem(parent); c; c = tree().GetNextSiblingItem(c)) out.push_back(u8(tree().GetItemText(c)));
    return out;
  }
};

}  // namespace

// The label comes from the long name if there is one, even an empty one; without it the short name
// is shown with a mark, as in C (SN!), and an SDG without a caption shows <SDG>. A caption
// reference is labelled by the caption it refers to.
TEST_F(SdgPage, ItemTextsAndTheFill) {
  OmxSdgPtr withLn = sdg(u"A", u"Long A");
  OmxSdgPtr emptyLn = sdg(u"B", u"");
  OmxSdgPtr noLn = sdg(u"C");
  OmxSdgPtr none = sdg(nullptr);
  OmxSdgPtr ref = sdg(nullptr);
  withLn->getSdgCaption()->setOdxId(u"CAP.A");
  ASSERT_TRUE(ref->setSdgCaptionRefTarget(withLn->getSdgCaption().object()));
  OmxSdPtr emptySi = sd(withLn, u"");
  OmxSdPtr named = sd(withLn, u"si");
  open();
  EXPECT_EQ(text(withLn.object()), "Long A");
  EXPECT_EQ(text(emptyLn.object()), "");
  EXPECT_EQ(text(noLn.object()), "C (SN!)");
  EXPECT_EQ(text(none.object()), "<SDG>");
  EXPECT_EQ(text(ref.object()), "Long A");
  EXPECT_EQ(text(emptySi.object()), "<SD>");
  EXPECT_EQ(text(named.object()), "si");
  EXPECT_EQ(u8(tree().GetItemText(tree().rootItem())), "Root");
  // the Root expanded, its first child selected and shown in the SDG content panel
  EXPECT_EQ(tree().GetSelectedItem(), item(withLn.object()));
  EXPECT_TRUE(tree().GetItemState(tree().rootItem(), TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(page->getCurrentObject().get(), withLn.object());
  ASSERT_TRUE(dynamic_cast<CSdgContentDialog*>(page->contentPanel()));
  EXPECT_FALSE(page->spin().IsWindowEnabled());   // top level: not movable

  // a change of the referenced caption's long name refreshes both SDGs
  withLn->getSdgCaption()->getLongName()->setContent(u"Renamed");
  EXPECT_EQ(text(withLn.object()), "Renamed");
  EXPECT_EQ(text(ref.object()), "Renamed");
  // an SD's changed SI reaches its item
  named->setSi(u"changed");
  EXPECT_EQ(text(named.object()), "changed");
  // selecting an SD shows the SD panel and enables the spin; the Root shows nothing
  select(named.object());
  EXPECT_TRUE(dynamic_cast<CSDDialog*>(page->contentPanel()));
  EXPECT_TRUE(page->spin().IsWindowEnabled());
  select(nullptr);
  EXPECT_EQ(page->contentPanel(), nullptr);
  EXPECT_FALSE(page->spin().IsWindowEnabled());
  select(withLn.object());
  kelmot::test::captureWindow(&host, "sdg_page.png");
}

TEST_F(SdgPage, AnEmptyListShowsTheCollapsedRootOnly) {
  // No SDG was made, so the page gets an empty array and has no first child to select.
  open();
  EXPECT_EQ(tree().GetSelectedItem(), nullptr);
  EXPECT_FALSE(tree().GetItemState(tree().rootItem(), TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(tree().GetChildItem(tree().rootItem()), nullptr);
}

TEST_F(SdgPage, NewInEachBranch) {
  OmxSdgPtr top = sdg(u"TOP");
  OmxSdPtr leaf = sd(top, u"leaf");
  OmxSdgPtr target = sdg(u"CAPSRC", u"Caption source");
  target->getSdgCaption()->setOdxId(u"CAP.SRC");
  open();
  // the Root: a new SDG in the described element's list, no question
  select(nullptr);
  page->tree().SetFocus();
  tree().onNewCommand();
  // TOP and CAPSRC were there before, so the new SDG is the third and stands at index 2.
  ASSERT_EQ(variant->getSdgsCount(), 3u);
  EXPECT_EQ(tree().GetSelectedItem(), item(variant->getSdgs(2).get()));
  // an SD: nothing
  select(leaf.object());
  tree().onNewCommand();
  EXPECT_EQ(top->getSpecialDatasCount(), 1u);
  // an SDG: the choice decides
  struct Choice {
    // The rounds build on each other. TOP starts with the one SD leaf: a new SD makes 2, a new SDG
    // makes 3, and Cancel leaves 3 with the SDG still last.
    int result;
    uint32_t children;
    DbObjectClass last;
  } choices[] = {{IDC_NEW_SD, 2, eOmxClass_Sd}, {IDC_NEW_SDG_CAPTION, 3, eOmxClass_Sdg}, {IDCANCEL, 3, eOmxClass_Sdg}};
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.result);
    // New moves the selection to what it made, so TOP is selected again in each round.
    select(top.object());
    PromptScript script;
    script.dialog(IDD_NEW_SPECIAL_DATA, c.result);
    tree().onNewCommand();
    ASSERT_EQ(top->getSpecialDatasCount(), c.children);
    EXPECT_EQ(top->getSpecialDatas(c.children - 1)->getClassId(), c.last);
    // Shows that the question was really asked; a New that skipped it would leave the scripted
    // answer unused.
    EXPECT_EQ(script.remaining(), 0u);
  }
  // "New SDG with Caption" makes the caption with the SDG
  EXPECT_TRUE(OmxSdgPtr(top->getSpecialDatas(2))->getSdgCaption());
  // with a caption reference: only a chosen caption makes one, announced once with it set
  int asked = 0;
  // Takes the place of the caption chooser. The first call refuses, which must create nothing; the
  // second delivers the caption, so two rounds raise the count from 3 to 4.
  panelSelectors().selectSdgCaption = [&](ODBObject*, OmxSdgCaptionPtr& t, DbManager*) {
    ++asked;
    if (asked == 1) return false;
    t = target->getSdgCaption();
    return true;
  };
  for (int i = 0; i < 2; ++i) {
    select(top.object());
    PromptScript script;
    script.dialog(IDD_NEW_SPECIAL_DATA, IDC_NEW_SDG_CAPTION_REF);
    tree().onNewCommand();
  }
  // The function refers to locals of this test, so it is removed as soon as the two rounds are
  // over.
  panelSelectors().selectSdgCaption = nullptr;
  ASSERT_EQ(top->getSpecialDatasCount(), 4u);
  OmxSdgPtr withRef(top->getSpecialDatas(3));
  ASSERT_TRUE(withRef);
  EXPECT_EQ(withRef->getSdgCaptionRefTarget().get(), target->getSdgCaption().object());
  EXPECT_EQ(text(withRef.object()), "Caption source");
  // The new SDG is selected at once, so the content panel already belongs to it.
  auto* content = dynamic_cast<CSdgContentDialog*>(page->contentPanel());
  ASSERT_TRUE(content);
  EXPECT_TRUE(content->createdWithReference());
  EXPECT_TRUE(content->captionReadOnly());
  CString origin;
  content->GetDlgItem(IDC_SDG_ORIGIN)->GetWindowText(origin);
  EXPECT_EQ(u8(origin), "Created with a reference to a SdgCaption");

  // without the focus nothing happens
  host.SetFocus();
  select(nullptr);
  // The focus is taken away again after the selection, so the command meets a tree without it
  // whatever selecting did.
  host.SetFocus();
  tree().onNewCommand();
  EXPECT_EQ(variant->getSdgsCount(), 3u);
}

TEST_F(SdgPage, DeleteMovesAndWhatTheTreeFollows) {
  // The model for this test: TOP holds a, N and c, and N itself holds n1 and NN. SECOND stands
  // beside TOP and has no content at first.
  OmxSdgPtr top = sdg(u"TOP");
  OmxSdPtr a = sd(top, u"a");
  OmxSdgPtr nested = sdg(u"N", nullptr, top);
  sd(nested, u"n1");
  sdg(u"NN", nullptr, nested);
  OmxSdPtr c = sd(top, u"c");
  OmxSdgPtr second = sdg(u"SECOND");
  open();
  HTREEITEM topItem = item(top.object());
  EXPECT_EQ(childTexts(topItem), (std::vector<std::string>{"a", "N (SN!)", "c"}));
  // moves: first up and last down do nothing, the top level never moves
  select(a.object());
  tree().moveSelectedUp();
  select(c.object());
  tree().moveSelectedDown();
  select(second.object());
  // SECOND has a neighbour above it, so only the rule for the top level can keep it in place.
  tree().moveSelectedUp();
  EXPECT_EQ(childTexts(topItem), (std::vector<std::string>{"a", "N (SN!)", "c"}));
  EXPECT_EQ(variant->getSdgs(1).get(), second.object());
  select(nested.object());
  // N goes from index 1 to 2, giving a, c, N, in the tree as well as in the model.
  tree().moveSelectedDown();
  EXPECT_EQ(childTexts(topItem), (std::vector<std::string>{"a", "c", "N (SN!)"}));
  EXPECT_EQ(top->getSpecialDatas(2).get(), nested.object());
  EXPECT_EQ(childTexts(item(nested.object())).size(), 2u);   // its content moved along
  select(nested.object());
  tree().moveSelectedUp();
  // Two calls without selecting again: the moved item must stay selected, or the second call would
  // not take N from index 1 to 0.
  tree().moveSelectedUp();
  EXPECT_EQ(top->getSpecialDatas(0).get(), nested.object());
  EXPECT_EQ(childTexts(topItem), (std::vector<std::string>{"N (SN!)", "a", "c"}));

  // the context menu's rules: Root offers New and Paste, an SD Delete, Cut and Copy
  bool on[5];
  select(nullptr);
  ASSERT_TRUE(tree().menuState(on));
  EXPECT_EQ(std::vector<bool>(on, on + 5), (std::vector<bool>{true, false, false, false, true}));
  select(a.object());
  ASSERT_TRUE(tree().menuState(on));
  EXPECT_EQ(std::vector<bool>(on, on + 5), (std::vector<bool>{false, true, true, true, false}));
  select(top.object());
  ASSERT_TRUE(tree().menuState(on));
  EXPECT_EQ(std::vector<bool>(on, on + 5), (std::vector<bool>(5, true)));

  // an SDG made for another element stays out; one made in a shown SDG comes in
  appendSdgToHolder(other.object());
  EXPECT_EQ(childTexts(tree().rootItem()).size(), 2u);
  // Added straight to the model, so the item can only come from the tree following the database.
  OmxSdPtr added(second->appendSpecialDatas(eOmxClass_Sd).object());
  EXPECT_TRUE(item(added.object()));
  // an object removed elsewhere loses its item
  second->removeSpecialDatas(added.object());
  EXPECT_FALSE(item(added.object()));

  // deleting a top-level SDG removes its whole content with the items
  manager.getDatabase()->commit(true);
  // The commit above closes the earlier moves as a step, so the undo further down takes back the
  // deletion alone.
  select(top.object());
  page->tree().SetFocus();
  tree().onDeleteCommand();
  EXPECT_EQ(variant->getSdgsCount(), 1u);
  EXPECT_FALSE(item(top.object()));
  EXPECT_FALSE(item(nested.object()));
  // The handle keeps the removed SDG alive, which makes it possible to see that its content was
  // removed too and not just the link to it.
  EXPECT_EQ(top->getSpecialDatasCount(), 0u);
  EXPECT_EQ(childTexts(tree().rootItem()), (std::vector<std::string>{"SECOND (SN!)"}));
  // undo brings it back in the model; a reload shows it again
  manager.getDatabase()->commit(true);
  ASSERT_TRUE(!manager.getDatabase()->undo().empty());
  // The array still describes an earlier state, so it is filled again from the model before the
  // page reads it.
  sdgs.RemoveAll();
  for (uint32_t i = 0; i < variant->getSdgsCount(); ++i) sdgs.Add(variant->getSdgs(i));
  page->reload(&sdgs, false, variant.object());
  EXPECT_EQ(childTexts(tree().rootItem()).size(), 2u);
  // The restored TOP is back at index 0, and the reload selects the first SDG as opening does.
  EXPECT_EQ(page->getCurrentObject().get(), variant->getSdgs(0).get());
}

TEST_F(SdgPage, ReadOnlyChangesNothing) {
  OmxSdgPtr top = sdg(u"TOP");
  OmxSdPtr a = sd(top, u"a");
  sd(top, u"b");
  // Each kind of change is tried in turn on the read-only page: New on the Root, Delete on an SDG,
  // a move by the spin, and typing into the caption panel.
  open(true);
  select(nullptr);
  tree().onNewCommand();
  select(top.object());
  tree().onDeleteCommand();
  select(a.object());
  // A hand-made spin message with a delta of 1, sent to the page as the control would send it.
  // With a selected, a move would put b first, which the check on index 0 would catch.
  NMUPDOWN down{};
  down.hdr.idFrom = IDC_SDG_SPIN;
  down.hdr.code = UDN_DELTAPOS;
  down.hdr.hwndFrom = page->spin().GetSafeHwnd();
  down.iDelta = 1;
  page->SendMessage(WM_NOTIFY, IDC_SDG_SPIN, reinterpret_cast<LPARAM>(&down));
  bool on[5];
  EXPECT_FALSE(tree().menuState(on));
  EXPECT_EQ(variant->getSdgsCount(), 1u);
  EXPECT_EQ(top->getSpecialDatasCount(), 2u);
  EXPECT_EQ(top->getSpecialDatas(0).get(), a.object());
  auto* panel = dynamic_cast<CSDDialog*>(page->contentPanel());
  ASSERT_TRUE(panel);
  // Either way of locking the field is accepted, the read-only style or a disabled control.
  EXPECT_TRUE((panel->m_si.GetStyle() & ES_READONLY) || !panel->m_si.IsWindowEnabled());
  // showing an SDG without caption creates none, nor does typing into its read-only caption panel
  OmxSdgPtr bare = appendSdgToHolder(variant.object());
  manager.getDatabase()->commit(true);
  // This SDG was made after the page opened, so it can be selected only because the tree takes up
  // new SDGs of its element. The commit before it leaves nothing pending, so the last check sees
  // what showing and typing did.
  select(bare.object());
  EXPECT_FALSE(bare->getSdgCaption());
  auto* content = dynamic_cast<CSdgContentDialog*>(page->contentPanel());
  ASSERT_TRUE(content);
  auto* names = dynamic_cast<CSnLnDescSubDlg*>(content->captionPanel());
  ASSERT_TRUE(names);
  for (CWnd* field : {static_cast<CWnd*>(&names->m_shortName), static_cast<CWnd*>(&names->m_longName)}) {
    field->SetFocus();
    kelmot::test::typeText(field, "X");
  }
  EXPECT_FALSE(bare->getSdgCaption());
  EXPECT_FALSE(manager.getDatabase()->hasPendingChanges());
}

TEST_F(SdgPage, TheFirstInputIntoAMissingCaptionMakesItInThatStep) {
  OmxSdgPtr bySn = sdg(nullptr), byLn = sdg(nullptr);
  manager.getDatabase()->commit(true);
  open();
  struct Case {
    const char* what;
    OmxSdgPtr sdg;
    bool longName;
    // The expected label after typing, or null where the tree is not checked.
    const char* item;
  } cases[] = {{"short name", bySn, false, nullptr}, {"long name", byLn, true, "Caption"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.sdg.object());
    auto* content = dynamic_cast<CSdgContentDialog*>(page->contentPanel());
    ASSERT_TRUE(content);
    EXPECT_FALSE(content->captionReadOnly());
    // Showing the SDG must not create the caption; only input may.
    EXPECT_FALSE(c.sdg->getSdgCaption());
    auto* names = dynamic_cast<CSnLnDescSubDlg*>(content->captionPanel());
    ASSERT_TRUE(names);
    CWnd* field = c.longName ? static_cast<CWnd*>(&names->m_longName) : static_cast<CWnd*>(&names->m_shortName);
    const uint32_t steps = manager.getDatabase()->getUndoCount();
    field->SetFocus();
    kelmot::test::typeText(field, c.longName ? "Caption" : "CAP");
    manager.getDatabase()->commit(true);
    // Creating the caption and writing the text must add up to one step, so that a single undo can
    // take back both.
    EXPECT_EQ(manager.getDatabase()->getUndoCount(), steps + 1);
    OmxSdgCaptionPtr caption = c.sdg->getSdgCaption();
    ASSERT_TRUE(caption);
    // The panel opened without a caption object, so after the first input it must have moved on to
    // the new one.
    EXPECT_EQ(names->element(), caption.object());
    if (c.longName)
      EXPECT_EQ(u8(CString(caption->getLongName()->getContent().c_str())), "Caption");
    else
      EXPECT_EQ(u8(CString(caption->getShortName().c_str())), "CAP");
    // a changed long name reaches the tree (a relabelling does not)
    if (c.item) EXPECT_EQ(text(c.sdg.object()), c.item);
    // one Undo takes the caption with the text
    caption = OmxSdgCaptionPtr();
    // The local handle was dropped first, so the caption is not kept by this test while the undo
    // removes it.
    manager.getDatabase()->undo();
    EXPECT_FALSE(c.sdg->getSdgCaption());
  }
}

TEST_F(SdgPage, CopyAndPasteThroughTheClipboard) {
  OmxSdgPtr top = sdg(u"TOP", u"Top");
  sd(top, u"x");
  open();
  select(top.object());
  tree().OnEditCopy();
  // paste onto the Root of another element's tree
  manager.setDescriptionObjectQuietly(other.object());
  sdgs.RemoveAll();
  // The second variant has no SDGs yet, so the same page is bound to an empty list. What appears
  // there must come from the clipboard.
  page->reload(&sdgs, false, other.object());
  select(nullptr);
  page->tree().SetFocus();
  tree().OnEditPaste();
  ASSERT_EQ(other->getSdgsCount(), 1u);
  // Reads as short name TOP, long name Top, an empty ti, and one SD with the si x and no content.
  EXPECT_EQ(u8(serializeSdgSubtree(other->getSdgs(0).get(), MString()).c_str()), "#~[TOP#~Top#~#~(x#~#~#~)#~]");
  EXPECT_EQ(childTexts(tree().rootItem()), (std::vector<std::string>{"Top"}));
  // Cut of the pasted SD deletes it only after the copy
  OmxSdPtr pasted(OmxSdgPtr(other->getSdgs(0))->getSpecialDatas(0));
  select(pasted.object());
  page->tree().SetFocus();
  tree().OnEditCut();
  EXPECT_EQ(OmxSdgPtr(other->getSdgs(0))->getSpecialDatasCount(), 0u);
  // The SD is gone from the model now, so the paste below can succeed only if Cut had put its text
  // on the clipboard.
  select(other->getSdgs(0).get());
  page->tree().SetFocus();
  tree().OnEditPaste();
  EXPECT_EQ(OmxSdgPtr(other->getSdgs(0))->getSpecialDatasCount(), 1u);
}

#include "dialogs/admin/AtomDocuDlg.h"

TEST_F(SdgPage, TheElementPropertiesWindowShowsTheSdgsOfTheAnnouncedElement) {
  OmxSdgPtr a = sdg(u"A");
  sd(a, u"a1");
  appendSdgToHolder(other.object());
  // Returns a plain pointer that the test deletes itself; the window is made twice, to compare one
  // that follows announcements with one that starts late.
  auto makeWindow = [&] {
    auto* w = new CAtomDocuDlg(&manager, nullptr, nullptr);
    EXPECT_TRUE(w->createModeless());
    return w;
  };
  CAtomDocuDlg* window = makeWindow();
  manager.setDescriptionObject(variant.object());
  ASSERT_TRUE(window->sdgPage());
  // This reference stays valid across the change of element because the window keeps one page,
  // which the pointer comparison below confirms. It ends with the window.
  CSDGTree& t = window->sdgPage()->tree();
  EXPECT_EQ(window->sdgs().GetSize(), 1);
  EXPECT_EQ(t.GetSelectedItem(), t.itemOf(a.object()));
  // the same element announced again changes nothing; another one rebinds the one page
  t.SelectItem(t.rootItem());
  CSDGDialog* page = window->sdgPage();
  manager.setDescriptionObject(variant.object());
  EXPECT_EQ(t.GetSelectedItem(), t.rootItem());
  manager.setDescriptionObject(other.object());
  EXPECT_EQ(window->sdgPage(), page);
  EXPECT_EQ(window->sdgs().GetSize(), 1);
  // Both variants have one SDG, so the size alone could not tell them apart; the missing item of A
  // does.
  EXPECT_FALSE(t.itemOf(a.object()));
  delete window;  // the destructor destroys the window

  // a new window knows no earlier announcement: the element shown before shows again
  window = makeWindow();
  manager.setDescriptionObject(other.object());
  EXPECT_EQ(window->currentElement(), other.object());
  EXPECT_EQ(window->sdgs().GetSize(), 1);
  // the window holds its element: removed while broadcasts were off, it stays usable
  manager.suspendNotifications(false);
  // With broadcasts off the window cannot learn of the removal and goes on with an element that is
  // no longer in the container.
  ASSERT_TRUE(container->removeBaseVariants(other.object()));
  manager.suspendNotifications(true);
  // Drops the test's own handle, so that it is not this one that keeps the removed element alive
  // for the checks below.
  other = OmxBaseVariantPtr();
  ASSERT_TRUE(window->currentElement());
  EXPECT_EQ(window->currentElement()->getClassId(), eOmxClass_BaseVariant);
  // Works on the removed element on purpose: building the title must cope with an object outside
  // its container.
  window->updateTitle(window->currentElement());
  delete window;  // the destructor destroys the window
}
