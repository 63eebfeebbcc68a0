// The property pane with test pages that register editors as the element pages do, the
// wizards, the enabling of the Data Navigator's commands and its paste key.
#include <QApplication>

#include "document/DocumentJobs.h"
#include "layer_model.h"
#include "navigators/EmptyDialog.h"
#include "hub/NavigatorClipboard.h"
#include "navigators/PropertyPages.h"
#include "navigators/WizardBitmap.h"
#include "navigators/resources/resource.h"
#include "platform/mfc/afxres.h"
#include "platform/noctapub/resources/resource.h"
#include "platform/pellacor/wizard.h"

using namespace navtest;
using kelmot::test::PromptScript;

namespace {

// Both counters are global, so they can still be read when the editors that changed them are gone.
int g_liveEditors = 0;
int g_deadCalls = 0;

// An editor of a page: a registered view that notices when it is called after it died.
struct TestEditor : DbView {
    bool alive = true;
    TestEditor() { ++g_liveEditors; }
    ~TestEditor() override {
        alive = false;
        --g_liveEditors;
    }
    void onElementSelected(ODBObject*) override {
        if (!alive) ++g_deadCalls;
    }
};

// The page and its editors are each registered as a view of the manager, so a page with 60 editors
// adds 61 views. The arguments are kept so that tests can see what the pane passed.
struct TestPage : CDialog, DbView {
    PropertyPageArgs args;
    std::vector<std::unique_ptr<TestEditor>> editors;
    TestPage(const PropertyPageArgs& a, int editorCount) : args(a) {
        for (int i = 0; i < editorCount; ++i) {
            editors.push_back(std::make_unique<TestEditor>());
            editors.back()->setDbManager(a.manager);
        }
        setDbManager(a.manager);
    }
    // The window goes first, while the editors, which are members and die after this body, still
    // exist.
    ~TestPage() override { DestroyWindow(); }
};

// The templates are child dialogs, so a page can sit inside the pane. Their own size is far below
// the pane's minimum, so the sizes measured in the tests come from the pane.
AFX_RESOURCES(property_pane_test_pages) {
    for (UINT id : {153u, 2015u, 1873u})
        AfxRegisterDialogTemplate({id, u"", 0, 0, 200, 100, DS_SETFONT | WS_CHILD, 0, nullptr, 8, nullptr, 0});
}

// lastPage is the newest page a factory made. The pane deletes its pages, so the pointer is good
// until the next selection; tests set it to null beforehand to see whether a new page was built.
struct Pane : Navigators {
    TestPage* lastPage = nullptr;
    void SetUp() override {
        Navigators::SetUp();
        // The factory captures this fixture, so it has to be unregistered in TearDown. The 60
        // editors make a view left behind after a page change show up clearly in the counts.
        registerPropertyPage("CDiagServiceDialog", [this](const PropertyPageArgs& a) {
            return lastPage = new TestPage(a, 60);
        });
        registerPropertyPage("CVarPatternDlg", [this](const PropertyPageArgs& a) { return lastPage = new TestPage(a, 1); });
    }
    void TearDown() override {
        unregisterPropertyPage("CDiagServiceDialog");
        unregisterPropertyPage("CVarPatternDlg");
        Navigators::TearDown();
    }
    CEmptyDialog* pane() { return static_cast<CEmptyDialog*>(frame->pane); }
};

}  // namespace

TEST_F(Pane, EverySelectionReplacesThePageReadOnlyWhereTheLayerOrTheDatabaseDemands) {
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    // Selecting nothing removes any page, so the number of views taken next is the one without a
    // page.
    manager.selectElement(nullptr, true);
    const size_t views = manager.getViewCount();
    // A null page means that the pane must stay empty for the element. The two sizes are the
    // minimum that the pane then keeps.
    struct Step { const char* name; ODBObject* element; const char* page; bool readOnly; int minW, minH; };
    // The location is the variant throughout. Its own and its overriding service can be edited
    // there, while the inherited and the eliminated one are shown read-only. Without a page the
    // minimum height must fall back from 700 to 400, and the last row shows that a page can return
    // after that.
    const Step steps[] = {
        {"own service", m.variantOwn.get(), "CDiagServiceDialog", false, 750, 700},
        {"overriding service", m.overriding.get(), "CDiagServiceDialog", false, 750, 700},
        {"inherited service", m.own.get(), "CDiagServiceDialog", true, 750, 700},
        {"eliminated service", m.eliminated.get(), "CDiagServiceDialog", true, 750, 700},
        {"a class without a page", m.variant.get(), nullptr, false, 750, 400},
        {"a request, whose page is not built", m.request.get(), nullptr, false, 750, 400},
        {"nothing", nullptr, nullptr, false, 750, 400},
        {"own service again", m.variantOwn.get(), "CDiagServiceDialog", false, 750, 700},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        lastPage = nullptr;
        manager.selectElement(s.element, true);
        CEmptyDialog* p = pane();
        EXPECT_EQ(p->getCurrentDialogClass() ? std::string(p->getCurrentDialogClass()) : std::string(),
                  s.page ? std::string(s.page) : std::string());
        if (s.page) {
            ASSERT_NE(lastPage, nullptr);
            EXPECT_EQ(p->getCurrentDialog(), lastPage);
            EXPECT_EQ(lastPage->args.readOnly, s.readOnly);
            // The layer passed is the one shown, also for a service that is inherited from another
            // layer.
            EXPECT_EQ(lastPage->args.layer, m.variant.get());
            EXPECT_TRUE(lastPage->IsWindowVisible());
        }
        EXPECT_EQ(p->minPageWidth, s.minW);
        EXPECT_EQ(p->minPageHeight, s.minH);
        CString id;
        // The database keeps the shown element as its ID in decimal digits. For no element the
        // string stays empty, and the stored text must be empty too.
        if (s.element) id.Format(u"%u", s.element->getId());
        EXPECT_EQ(CString(db()->getShownElement()), id);
        // A selection destroys the old page and its editors, which are registered views
        // themselves. None of them may be told of the selection after its end.
        EXPECT_EQ(g_deadCalls, 0);
        // The number stays at 61 above the base from page to page; if the old page had not signed
        // off, the second row would give 122.
        EXPECT_EQ(manager.getViewCount(), views + (s.page ? 61 : 0));
    }
    // Browser mode: every page is read-only.
    manager.setReadOnly();
    // The same service was writable in the last row, so only the manager's new state can make it
    // read-only.
    manager.selectElement(m.variantOwn.get(), true);
    ASSERT_NE(lastPage, nullptr);
    EXPECT_TRUE(lastPage->args.readOnly);
    // A category node without element shows its category page.
    manager.selectElement(nullptr, true);
    HTREEITEM patterns = frame->items->findItemByText(u"ECU Variant patterns");
    ASSERT_NE(patterns, nullptr);
    frame->items->GetTreeCtrl().Select(patterns, TVGN_CARET);
    // The class name can be null, and a std::string must not be built from a null pointer.
    EXPECT_EQ(std::string(pane()->getCurrentDialogClass() ? pane()->getCurrentDialogClass() : ""), "CVarPatternDlg");
    EXPECT_FALSE(pane()->selectSubElementByPath(u"<X>"));   // no sub-element navigation there
    pane()->DestroyWindow();
    // Destroying the pane also deletes the page it still shows, and with it the editors.
    EXPECT_EQ(g_liveEditors, 0);
}

TEST_F(Pane, ThePageSizeKeepsTheMinimumAndLeavesRoomForOneScrollBar) {
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    manager.selectElement(m.variantOwn.get(), true);
    ASSERT_NE(lastPage, nullptr);
    CEmptyDialog* p = pane();
    p->MoveWindow(0, 0, 800, 500, TRUE);
    // The size message is sent by hand, so the page is laid out for exactly this size before
    // anything is measured.
    p->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 500));
    CRect r;
    lastPage->GetWindowRect(&r);
    CRect window;
    p->GetWindowRect(&window);
    // The page is as wide as the client area beside the one bar that shows, and scrolls with it.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The page needs 700 but the pane is 500 high, so a vertical bar appears. With a bar 17 wide,
    // 783 remain for the page, still above the minimum width of 750, so no horizontal bar follows.
    EXPECT_EQ(p->GetTotalSize().cy, 700);
    EXPECT_EQ(r.Height(), 700);
    EXPECT_EQ(r.Width(), window.Width() - bar);
    EXPECT_TRUE(p->IsScrollBarVisible(SB_VERT));
    EXPECT_FALSE(p->IsScrollBarVisible(SB_HORZ));
    CRect client;
    p->GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(800 - bar, 500));
    EXPECT_FALSE(kelmot::test::captureWindow(p, "property_pane_scrolling.png").empty());
    p->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // The lowest position is the page's height less the visible part: 700 - 500 = 200.
    EXPECT_EQ(p->GetScrollPosition(), CPoint(0, 200));
    CRect scrolled;
    lastPage->GetWindowRect(&scrolled);
    // Scrolling moves the page's window itself, up by the same 200.
    EXPECT_EQ(scrolled.top, r.top - 200);
    p->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_LT(p->GetScrollPosition().y, 200);
    p->MoveWindow(0, 0, 1000, 900, TRUE);
    p->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1000, 900));
    lastPage->GetWindowRect(&r);
    p->GetWindowRect(&window);
    EXPECT_EQ(r.Width(), window.Width());
    EXPECT_EQ(r.Height(), window.Height());
    // The pane was scrolled when it grew. The page must be back at the corner, or its top would
    // stay hidden with no bar left to reach it.
    EXPECT_EQ(r.TopLeft(), window.TopLeft());
    EXPECT_FALSE(p->IsScrollBarVisible(SB_VERT));
    EXPECT_FALSE(p->IsScrollBarVisible(SB_HORZ));
}

TEST_F(Pane, WizardFinishKeepsItsChangeAndCancelUndoesExactlyItsSteps) {
    linkNoctapubResources();   // the module that holds the wizards' picture
    ASSERT_NE(WizardBitmap().handle(), nullptr);
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    CItemTree* tree = frame->items;
    tree->GetTreeCtrl().Select(tree->itemOfObject(m.variantOwn.get()), TVGN_CARET);
    // This step belongs to the user, not to the wizard. Cancelling may not undo it, so an undo too
    // many would show in the ID checked below.
    m.variant->setOdxId(u"EV.id");   // a step before the wizard
    db()->commit(true);
    const uint32_t before = db()->getUndoCount();
    {
        // The script answers the wizard when it opens, and the block ends it before the next
        // script begins.
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, [](CDialog& d) {
            EXPECT_EQ(u8([&] { CString t; d.GetWindowText(t); return t; }()), "Service Wizard");
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"S_ONE");
            d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            // The name is changed on two pages, each followed by Next, so cancelling has to take
            // back more than the last change.
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"S_TWO");
            d.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
            return IDCANCEL;
        });
        tree->launchWizard();
    }
    EXPECT_EQ(m.variantOwn->getShortName(), u"S_EV");
    // An equal count shows that no step of the wizard remains, and that none from before it was
    // taken.
    EXPECT_EQ(db()->getUndoCount(), before);
    EXPECT_EQ(m.variant->getOdxId(), u"EV.id");
    {
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, [](CDialog& d) {
            // The wizard has the header picture the Expert-View's wizards have.
            EXPECT_NE(static_cast<CPellacorWizard&>(d).getHeaderBitmap(), nullptr);
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"S_DONE");
            d.SendMessage(WM_COMMAND, ID_WIZFINISH, 0);
            return static_cast<int>(ID_WIZFINISH);
        });
        tree->launchWizard();
    }
    EXPECT_EQ(m.variantOwn->getShortName(), u"S_DONE");
    // An inherited node has no wizard mark: nothing opens (an unexpected dialog fails the script).
    tree->GetTreeCtrl().Select(tree->itemOfObject(m.own.get()), TVGN_CARET);
    // This script expects no dialog at all.
    PromptScript none;
    tree->launchWizard();
}

// "Edit with Wizard" on a service or a message gives its wizard the document's progress
// callback, as the Expert-View's wizard commands do.
TEST_F(Pane, MessageAndServiceWizardsGetTheDocumentsProgressCallback) {
    LayerModel m(root());
    // The response is added to the base variant, so the test goes there and not to the variant,
    // and finds all three elements as the layer's own.
    OmxPosResponsePtr response = m.base->appendPosResponses();
    response->setShortName(u"RESP");
    response->setOdxId(u"RESP.id");
    opened();
    ASSERT_TRUE(go(m.base.get()));
    CItemTree* tree = frame->items;
    // The casts give the three pointers one common type, which the list in the loop needs.
    for (ODBObject* element : {static_cast<ODBObject*>(m.own.get()), static_cast<ODBObject*>(m.request.get()),
                               static_cast<ODBObject*>(response.get())}) {
        SCOPED_TRACE(u8(CString(element->getShortName().c_str())));
        HTREEITEM node = tree->itemOfObject(element);
        ASSERT_NE(node, nullptr);
        tree->GetTreeCtrl().Select(node, TVGN_CARET);
        // Stays null if the dialog is neither of the two wizards or has no callback, and the
        // comparison at the end then fails.
        WizardProgressCallback given = nullptr;
        PromptScript script;
        script.dialog(IDD_PELLACOR_WIZARD, [&](CDialog& d) {
            if (auto* service = dynamic_cast<CWizardService*>(&d)) given = service->getProgressCallback();
            if (auto* message = dynamic_cast<CWizardMessage*>(&d)) given = message->getProgressCallback();
            return IDCANCEL;
        });
        tree->SendMessage(WM_COMMAND, ID_NAV_EDIT_WITH_WIZARD, 0);
        // Zero shows that the wizard did open; otherwise the lambda would never have run.
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(given, &importProgressCallback);
    }
}

TEST_F(Pane, EditWithWizardAndDeleteDataAreEnabledByNodeAndDatabase) {
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    CItemTree* tree = frame->items;
    // The node is given as a function, so it is looked up when its row runs and not while the
    // table is built.
    struct Case { const char* name; std::function<HTREEITEM()> node; bool wizard, del; };
    // The two commands are judged separately: the unit specification folder can be deleted but has
    // no wizard, while an inherited service and a category allow neither.
    const Case cases[] = {
        {"own service", [&] { return tree->itemOfObject(m.variantOwn.get()); }, true, true},
        {"overriding service", [&] { return tree->itemOfObject(m.overriding.get()); }, true, true},
        {"inherited service", [&] { return tree->itemOfObject(m.own.get()); }, false, false},
        {"category", [&] { return tree->findItemByText(u"Diagnostic services"); }, false, false},
        {"unit specification folder", [&] { return tree->findItemByText(u"Unit specification"); }, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tree->GetTreeCtrl().Select(k.node(), TVGN_CARET);
        EXPECT_EQ(tree->canEditWithWizard(), k.wizard);
        EXPECT_EQ(tree->canDeleteData(), k.del);
    }
    tree->GetTreeCtrl().Select(tree->itemOfObject(m.variantOwn.get()), TVGN_CARET);
    // The selected service allowed both commands in the first row, so the refusals below come from
    // the read-only state.
    manager.setReadOnly();
    EXPECT_FALSE(tree->canEditWithWizard());
    EXPECT_FALSE(tree->canDeleteData());
}

TEST_F(Pane, PasteIsRefusedWhereTheDatabaseMayNotChange) {
    LayerModel m(root());
    opened();
    ASSERT_TRUE(go(m.variant.get()));
    CItemTree* tree = frame->items;
    int pasted = 0;
    // Stands in for the real clipboard and counts its calls. The flag is set to 1 before the paste
    // and must arrive here as 0, so the tree has to reset it first.
    navigatorClipboard().paste = [&](DbManager* mgr) {
        ++pasted;
        EXPECT_EQ(mgr->pasteAsReference, 0);
        // The clipboard inserts a copy of what it holds.
        LayerModel::service(m.variant.get(), u"S_COPY", nullptr);
    };
    manager.pasteAsReference = 1;
    EXPECT_TRUE(tree->pasteFromClipboard());
    EXPECT_EQ(pasted, 1);
    // The tree shows the new service without any further call, so the paste also brings the tree
    // up to date.
    EXPECT_NE(tree->findItemByText(u"S_COPY"), nullptr);
    tree->browserMode = true;
    EXPECT_FALSE(tree->pasteFromClipboard());
    // Browser mode is switched off again, so the next refusal can only come from the manager.
    tree->browserMode = false;
    manager.setReadOnly();
    EXPECT_FALSE(tree->pasteFromClipboard());
    // The count is still one: both refusals came before the clipboard was called.
    EXPECT_EQ(pasted, 1);
    // The function captures local variables by reference and must not stay behind when they are
    // gone.
    navigatorClipboard().paste = nullptr;
}

namespace {

// A page that selects its sub-elements by path, as the table and message pages do.
struct NavigatingPage : TestPage, PropertyPageNavigation {
    std::vector<std::string>* paths;
    NavigatingPage(const PropertyPageArgs& a, std::vector<std::string>* p) : TestPage(a, 0), paths(p) {}
    bool selectSubElementByPath(LPCTSTR path) override {
        paths->push_back(u8(path));
        return false;
    }
};

}  // namespace

TEST_F(Pane, ComparamRefsCategoryPagesSubElementPathsAndTheNavigatorFocus) {
    LayerModel m(root());
    std::vector<std::string> paths;
    const char* const pages[] = {"CComparamValueDialog", "CComplexComparamValueDialog", "CDynDefinedSpecDialog",
                                 "CUnitDialog"};
    for (const char* name : pages)
        registerPropertyPage(name, [this](const PropertyPageArgs& a) { return lastPage = new TestPage(a, 2); });
    // This factory hands out the local list of paths, so it has to be unregistered before the test
    // returns.
    registerPropertyPage("CTableDialog", [&](const PropertyPageArgs& a) { return lastPage = new NavigatingPage(a, &paths); });
    OmxComparamSubsetPtr subset = root()->appendComparamSubsets();
    subset->setShortName(u"CPS");
    OmxComparamPtr simple = subset->appendComparams();
    simple->setShortName(u"CP_SIMPLE");
    simple->setOdxId(u"CP_SIMPLE.id");
    OmxComplexComparamPtr complex = subset->appendComplexComparams();
    complex->setShortName(u"CP_COMPLEX");
    complex->setOdxId(u"CP_COMPLEX.id");
    OmxComparamRefPtr toSimple = m.variant->appendComparamRefs(), toComplex = m.variant->appendComparamRefs(),
                      toNothing = m.variant->appendComparamRefs();
    // A comparam reference has no page of its own: the kind of its target decides the page. The
    // third reference is left without a target and must show none.
    toSimple->setTargetTarget(simple.get());
    toComplex->setTargetTarget(complex.get());
    // The base variant's own comparam reference, which the variant inherits.
    OmxComparamPtr baseOnly = subset->appendComparams();
    baseOnly->setShortName(u"CP_BASE");
    baseOnly->setOdxId(u"CP_BASE.id");
    OmxComparamRefPtr inherited = m.base->appendComparamRefs();
    inherited->setTargetTarget(baseOnly.get());
    OmxDiagDataDictionarySpecPtr dds = m.variant->getOrCreateDiagDataDictionarySpec();
    OmxTablePtr table = dds->appendTables();
    table->setShortName(u"T1");
    OmxUnitPtr unit = dds->getOrCreateUnitSpec()->appendUnits();
    unit->setShortName(u"U1");
    OmxDynDefinedSpecPtr dynSpec = m.variant->getOrCreateDynDefinedSpec();
    OmxFunctionalGroupPtr group = m.container->appendFunctionalGroups();
    group->setShortName(u"FG");
    db()->commit(true);
    opened();
    ASSERT_TRUE(go(m.variant.get()));

    // A null page stands for an element that shows nothing, where the factory must not be called
    // either.
    struct Case { const char* name; ODBObject* element; const char* page; UINT templateId; bool readOnly; };
    const Case cases[] = {
        {"comparam ref to a comparam", toSimple.get(), "CComparamValueDialog", 176, false},
        {"comparam ref to a complex comparam", toComplex.get(), "CComplexComparamValueDialog", 398, false},
        {"comparam ref to nothing", toNothing.get(), nullptr, 0, false},
        // Its value belongs to the base variant: edited from the variant, it would change the parent.
        {"inherited comparam ref", inherited.get(), "CComparamValueDialog", 176, true},
        {"a layer", m.base.get(), nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that it stays null when no page is built; the pointer of the row before would
        // hide that.
        lastPage = nullptr;
        manager.selectElement(c.element, true);
        EXPECT_EQ(pane()->getCurrentDialogClass() ? std::string(pane()->getCurrentDialogClass()) : std::string(),
                  c.page ? std::string(c.page) : std::string());
        EXPECT_EQ(lastPage != nullptr, c.page != nullptr);
        if (lastPage) EXPECT_EQ(lastPage->args.readOnly, c.readOnly);
    }

    // A page that selects sub-elements gets the path whether or not it names one; others answer false.
    manager.selectElement(unit.get(), true);
    EXPECT_EQ(std::string(pane()->getCurrentDialogClass()), "CUnitDialog");
    // The unit's page takes no paths, so the pane answers false.
    EXPECT_FALSE(pane()->selectSubElementByPath(u"<Table::T1><TableRow::NONE>"));
    manager.selectElement(table.get(), true);
    // True means that the page was asked, not that it found something: the page itself answers
    // false.
    EXPECT_TRUE(pane()->selectSubElementByPath(u"<Table::T1><TableRow::NONE>"));
    // A single entry shows that neither the unit's page nor an earlier call has added a path.
    EXPECT_EQ(paths, std::vector<std::string>{"<Table::T1><TableRow::NONE>"});
    manager.selectElement(nullptr, true);
    EXPECT_FALSE(pane()->selectSubElementByPath(u"<Table::T1>"));

    // The keyboard focus stays in the navigator that had it.
    frame->items->SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), frame->items);
    // A page is built with new windows, and none of them may take the focus from the tree.
    manager.selectElement(m.variantOwn.get(), true);
    EXPECT_EQ(CWnd::GetFocus(), frame->items);

    // Editing blocked: every page read-only.
    manager.setEditBlocked(true);
    manager.selectElement(m.variantOwn.get(), true);
    ASSERT_NE(lastPage, nullptr);
    EXPECT_TRUE(lastPage->args.readOnly);
    // Lifted again, so the pages that follow are built in the normal state.
    manager.setEditBlocked(false);

    // "Dynamically defined spec" shows the variant's spec, and nothing while the location is a
    // functional group.
    auto dynamicSpecPage = [&]() -> std::string {
        manager.selectElement(nullptr, true);
        lastPage = nullptr;
        HTREEITEM node = frame->items->findItemByText(u"Dynamically defined spec");
        if (!node) return "(no node)";
        frame->items->GetTreeCtrl().Select(node, TVGN_CARET);
        return pane()->getCurrentDialogClass() ? pane()->getCurrentDialogClass() : "";
    };
    EXPECT_EQ(dynamicSpecPage(), "CDynDefinedSpecDialog");
    ASSERT_NE(lastPage, nullptr);
    // The category node was selected, yet the page receives the variant's spec as its element.
    EXPECT_EQ(lastPage->args.element, dynSpec.get());
    ASSERT_TRUE(go(group.get()));
    EXPECT_EQ(dynamicSpecPage(), "(no node)");
    // The node of a group: the category page is asked for while the location is no variant.
    frame->items->insertCategoryNode(334);
    EXPECT_EQ(dynamicSpecPage(), "");
    EXPECT_EQ(lastPage, nullptr);

    // TearDown unregisters just the two pages of SetUp. These factories capture the fixture too,
    // so they are removed here.
    for (const char* name : pages) unregisterPropertyPage(name);
    unregisterPropertyPage("CTableDialog");
}
