// The ECU-View frame in the shell: the choice of its ECU, the selection dialog, a failed creation,
// its placement and the start page.
#include <functional>
#include "appconfig/profilenames.h"
#include "ecuview/EcuViewEmptyDlg.h"
#include "ecuview/EcuViewFrame.h"
#include "ecuview/EcuViewSelectEcuDlg.h"
#include "ecuview/EcuViewTreeView.h"
#include "ecuview/resources/resource.h"
#include "hub/DbManager.h"
#include "platform/pellacor/wizard.h"
#include "tests/expertview/ev_fixture.h"
#include "tests/support/import_testdata.h"

using namespace evtest;

namespace ecuframe {

CEcuViewChildFrame* ecuFrameOf(CKelEdiXDoc* doc) {
    return doc ? dynamic_cast<CEcuViewChildFrame*>(doc->getEcuViewFrame()) : nullptr;
}

struct EcuFrame : ExpertView {
    std::vector<OmxBaseVariantPtr> bases;
    OmxDiagLayerContainerPtr container() { return manager->getDatabaseRoot()->getDiagLayerContainers(0); }
    void addBases(int n) {
        for (int i = 0; i < n; ++i) {
            OmxBaseVariantPtr b = container()->appendBaseVariants();
            b->setShortName(orvadb::fromUtf8("B" + std::to_string(bases.size() + 1)));
            bases.push_back(b);
        }
        manager->getDatabase()->commit(true);
    }
    void TearDown() override {
        bases.clear();
        setShowSwitchDlgAlways(0);
        ExpertView::TearDown();
    }
    // Opens the document in the ECU-View as its "ECU-View" command does.
    CEcuViewChildFrame* open() {
        doc->openEcuViewFrame(false);
        pump();
        return ecuFrameOf(doc);
    }
    static CEcuViewSelectEcuDlg& selection(CDialog& d) { return static_cast<CEcuViewSelectEcuDlg&>(d); }
};

// Answers the selection dialog with the row of that short name (none: OK without row).
std::function<int(CDialog&)> chooseRow(const char16_t* name, std::vector<std::string>* rows = nullptr) {
    return [name, rows](CDialog& d) {
        auto& dialog = static_cast<CEcuViewSelectEcuDlg&>(d);
        CEcuViewSelectEcuControl& list = dialog.list();
        for (int r = 0; r < list.GetItemCount(); ++r) {
            // The rows show each base variant's name and short name.
            if (rows) rows->push_back(kelmot::test::utf8(list.GetItemText(r, 0) + u"|" + list.GetItemText(r, 1)));
            if (name && list.GetItemText(r, 1) == name) list.setCurrentRow(r);
        }
        d.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
}

}  // namespace ecuframe

using namespace ecuframe;

TEST_F(EcuFrame, TheEcuIsChosenByTheCandidatesTheOptionTheRequestAndTheCurrentLayer) {
    openDocument();
    setShowSwitchDlgAlways(0);
    // The shell installs what the ECU view asks of it.
    EXPECT_TRUE(dbHubServices().takeSwitchEcuRequest);
    EXPECT_TRUE(dbHubServices().loadRuleSetImage);
    // No base variant: the frame is not made, the database stays with its Expert-View.
    {
        PromptScript script;
        script.messageBox(u"No ECU in the database!");
        EXPECT_EQ(open(), nullptr);
        EXPECT_NE(manager->getDatabase(), nullptr);
    }
    addBases(1);
    // One base variant, no current layer: no question, and it becomes the current layer.
    manager->setCurrentLocation(nullptr);
    CEcuViewChildFrame* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getChosenEcu().get(), bases[0].get());
    EXPECT_EQ(manager->getCurrentDiagLayer().get(), bases[0].get());
    f->SendMessage(WM_CLOSE);
    pump();
    // The option asks also with one candidate; cancelled, no frame.
    setShowSwitchDlgAlways(1);
    {
        PromptScript script;
        script.dialog(kelmot::ecu::IDD_ECUVIEW_SELECTECU, IDCANCEL);
        EXPECT_EQ(open(), nullptr);
    }
    setShowSwitchDlgAlways(0);
    // Three candidates: the dialog; the chosen one is shown.
    addBases(2);
    manager->setCurrentLocation(nullptr);
    {
        PromptScript script;
        std::vector<std::string> rows;
        script.dialog(kelmot::ecu::IDD_ECUVIEW_SELECTECU, chooseRow(u"B3", &rows));
        f = open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getChosenEcu().get(), bases[2].get());
        // In the list's sort order: ascending.
        EXPECT_EQ(rows, (std::vector<std::string>{"B1 (SN!)|B1", "B2 (SN!)|B2", "B3 (SN!)|B3"}));
        f->SendMessage(WM_CLOSE);
        pump();
    }
    // The current ECU variant decides without dialog: its first base-variant parent.
    variant->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(bases[1].get());
    manager->getDatabase()->commit(true);
    manager->setCurrentLocation(variant.get());
    f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getChosenEcu().get(), bases[1].get());
    f->SendMessage(WM_CLOSE);
    pump();
    // The switch request asks, once; OK without a choice is refused by the dialog, a dialog
    // ended without choice answers "No Ecu selected!".
    manager->setCurrentLocation(nullptr);
    dbHubServices().requestSwitchEcu();
    {
        PromptScript script;
        script.dialog(kelmot::ecu::IDD_ECUVIEW_SELECTECU, [](CDialog& d) {
            auto& dialog = static_cast<CEcuViewSelectEcuDlg&>(d);
            for (int r = 0; r < dialog.list().GetItemCount(); ++r) dialog.list().SetItemState(r, 0, LVIS_SELECTED);
            d.SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(d.IsWindowVisible()) << "the dialog stays open";
            dialog.chosenBaseVariant = OmxBaseVariantPtr();
            return IDOK;
        });
        script.messageBox(u"Please select an ECU!");
        script.messageBox(u"No Ecu selected!");
        EXPECT_EQ(open(), nullptr);
        EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_NE(manager->getDatabase(), nullptr);
}

TEST_F(EcuFrame, TheSelectionDialogWritesTheOptionAndMakesNewBaseVariants) {
    openDocument();
    setShowSwitchDlgAlways(0);
    addBases(2);
    manager->setCurrentLocation(bases[1].get());
    setShowSwitchDlgAlways(1);
    // "Don't show this again" starts unchecked under the option; checked and OK writes 0. A
    // double click chooses as OK does. The current base variant's row is current.
    {
        PromptScript script;
        script.dialog(kelmot::ecu::IDD_ECUVIEW_SELECTECU, [this](CDialog& d) {
            auto& dialog = static_cast<CEcuViewSelectEcuDlg&>(d);
            EXPECT_EQ(d.IsDlgButtonChecked(kelmot::ecu::IDC_ECUVIEW_SELECTECU_DONTSHOW), 0u);
            EXPECT_EQ(dialog.list().getRowObject(dialog.list().getCurrentRow()).get(), bases[1].get());
            d.CheckDlgButton(kelmot::ecu::IDC_ECUVIEW_SELECTECU_DONTSHOW, 1);
            NMHDR nm{dialog.list().GetSafeHwnd(), kelmot::ecu::IDC_ECUVIEW_SELECTECU_LIST, NM_DBLCLK};
            d.SendMessage(WM_NOTIFY, kelmot::ecu::IDC_ECUVIEW_SELECTECU_LIST, reinterpret_cast<LPARAM>(&nm));
            return IDCANCEL;
        });
        CEcuViewChildFrame* f = open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getChosenEcu().get(), bases[1].get());
        f->SendMessage(WM_CLOSE);
        pump();
    }
    EXPECT_EQ(getShowSwitchDlgAlways(), 0);
    OmxKelmotDbPtr root = manager->getDatabaseRoot();
    std::vector<OmxBaseVariantPtr> list = bases;
    auto runDialog = [&](std::function<int(CDialog&)> action) {
        PromptScript script;
        script.dialog(kelmot::ecu::IDD_ECUVIEW_SELECTECU, std::move(action));
        CEcuViewSelectEcuDlg dialog(manager, root, list, nullptr);
        return dialog.DoModal();
    };
    // "New..." without a protocol: the message, nothing made.
    runDialog([&](CDialog& d) {
        PromptScript inner;
        inner.messageBox(u"Database does not contain a Protocol Layer to attach the Ecu Base Variant to!");
        d.SendMessage(WM_COMMAND, kelmot::ecu::IDC_ECUVIEW_SELECTECU_NEW, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(container()->getBaseVariantsCount(), 2u);
    container()->appendProtocols()->setShortName(u"P");
    manager->getDatabase()->commit(true);
    // The wizard cancelled after a rename: its steps are taken back, no row added.
    const uint32_t undo = manager->getDatabase()->getUndoCount();
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish);
        int rows = 0;
        runDialog([&](CDialog& d) {
            PromptScript inner;
            inner.dialog(IDD_PELLACOR_WIZARD, [finish](CDialog& w) {
                w.SetDlgItemText(IDC_PELLACOR_SHORTNAME, u"B_NEW");
                w.SendMessage(WM_COMMAND, ID_WIZNEXT, 0);
                return finish ? static_cast<int>(ID_WIZFINISH) : IDCANCEL;
            });
            d.SendMessage(WM_COMMAND, kelmot::ecu::IDC_ECUVIEW_SELECTECU_NEW, 0);
            rows = static_cast<CEcuViewSelectEcuDlg&>(d).list().GetItemCount();
            return IDCANCEL;
        });
        EXPECT_EQ(container()->getBaseVariantsCount(), finish ? 3u : 2u);
        EXPECT_EQ(rows, finish ? 3 : 2);
        if (!finish) EXPECT_EQ(manager->getDatabase()->getUndoCount(), undo);
        if (!finish) EXPECT_EQ(manager->getDatabase()->getRedoCount(), 0u) << "nothing of the wizard is left to redo";
    }
    EXPECT_EQ(u8(CString(container()->getBaseVariants(2)->getShortName())), "B_NEW");
    // The dialog does not shrink below its minimum.
    runDialog([&](CDialog& d) {
        d.MoveWindow(0, 0, 300, 200, TRUE);
        pump();
        CRect client;
        d.GetClientRect(&client);
        EXPECT_GE(client.Width(), CEcuViewSelectEcuDlg::kMinWidth);
        EXPECT_GE(client.Height(), CEcuViewSelectEcuDlg::kMinHeight);
        kelmot::test::captureWindow(&d, "ecuview_select_ecu.png");
        return IDCANCEL;
    });
}

TEST_F(EcuFrame, AFailedCreationClosesTheDatabaseOfNoOtherViewAndSavesItWithoutAsking) {
    ASSERT_TRUE(start());
    setShowSwitchDlgAlways(0);
    // Opened in the ECU-View alone: without ECU the database goes with the frame.
    shelltest::makeDatabase(path("db/empty.qyd"));
    app_->m_requestedView = 1;
    {
        PromptScript script;
        script.messageBox(u"No ECU in the database!");
        EXPECT_EQ(app_->OpenDocumentFile(cs(path("db/empty.qyd")), false), nullptr);
        pump();
    }
    // A database with changes goes without a question; its changes are written.
    shelltest::makeDatabase(path("db/a.qyd"));
    app_->m_requestedView = 0;
    doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/a.qyd")), false));
    ASSERT_NE(doc, nullptr);
    pump();
    manager = doc->getDbManager();
    variant = manager->getDatabaseRoot()->getDiagLayerContainers(0)->appendEcuVariants();
    variant->setShortName(u"CHANGED");
    manager->getDatabase()->commit(true);
    {
        PromptScript script;
        script.messageBox(u"No ECU in the database!");
        doc->m_ecuSwitched = false;
        // The Expert-View's frame goes first, so the failed ECU-View is the document's only view.
        CExpertViewFrame* ev = evFrame();
        doc->setExpertViewFrame(nullptr);
        EXPECT_EQ(open(), nullptr);
        doc->setExpertViewFrame(ev);
        EXPECT_EQ(script.remaining(), 0u);
    }
    EXPECT_EQ(manager->getDatabase(), nullptr);
    ODB* written = openKelmotDb(cs(path("db/a.qyd")).GetString(), true);
    ASSERT_TRUE(written);
    EXPECT_EQ(CString(written->getRoot()->getDiagLayerContainers(0)->getEcuVariants(0)->getShortName()), u"CHANGED");
    written->release();
}

TEST_F(EcuFrame, ThePlacementIsStoredOnDestroyAndCascadesOffOtherFrames) {
    openDocument();
    setShowSwitchDlgAlways(0);
    addBases(1);
    CEcuViewChildFrame* f = open();
    ASSERT_NE(f, nullptr);
    kelmot::test::captureWindow(f, "ecuview_frame_empty_base.png");
    WINDOWPLACEMENT placed{};
    placed.length = sizeof placed;
    f->GetWindowPlacement(&placed);
    placed.showCmd = SW_SHOWNORMAL;
    placed.rcNormalPosition = CRect(10, 20, 510, 420);
    f->SetWindowPlacement(&placed);
    const int expertLeft = getDialogPosLeft(kelmot::names::ExpertViewWindow);
    f->SendMessage(WM_CLOSE);
    pump();
    EXPECT_EQ(getDialogPosLeft(kelmot::names::EcuViewWindow), 10);
    EXPECT_EQ(getDialogPosTop(kelmot::names::EcuViewWindow), 20);
    EXPECT_EQ(getDialogPosRight(kelmot::names::EcuViewWindow), 510);
    EXPECT_EQ(getDialogPosBottom(kelmot::names::EcuViewWindow), 420);
    // The tree's width is the frame's own until the author sets one: none is stored.
    EXPECT_EQ(getDialogPosWidth(kelmot::names::EcuViewTree, -1), -1);
    EXPECT_EQ(getDialogPosLeft(kelmot::names::ExpertViewWindow), expertLeft) << "the Expert-View's placement is its own";
    // A frame opening over another moves 30 pixels right and down.
    CExpertViewFrame* ev = evFrame();
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ev->GetWindowPlacement(&wp);
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = CRect(10, 20, 510, 420);
    ev->SetWindowPlacement(&wp);
    f = open();
    ASSERT_NE(f, nullptr);
    f->GetWindowPlacement(&wp);
    EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(40, 50, 540, 450));
    f->SendMessage(WM_CLOSE);
    pump();
    // Beside a maximized active frame the new one opens maximized.
    ev->MDIActivate();
    ev->MDIMaximize();
    pump();
    f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsZoomed());
    f->SendMessage(WM_CLOSE);
    pump();
    ev->MDIRestore();
    pump();
    // Not stored while the application serves an automation client without windows.
    setDialogPosLeft(kelmot::names::EcuViewWindow, -1);
    f = open();
    ASSERT_NE(f, nullptr);
    const int show = app_->m_nCmdShow;
    app_->m_nCmdShow = SW_HIDE;
    f->SendMessage(WM_CLOSE);
    pump();
    app_->m_nCmdShow = show;
    EXPECT_EQ(getDialogPosLeft(kelmot::names::EcuViewWindow), -1);
}

// The tree keeps its width as the frame changes size, the page taking the change; a split the
// user moved is kept the same way.
TEST_F(EcuFrame, TheTreeKeepsItsWidthAsTheFrameChangesSize) {
    openDocument();
    setShowSwitchDlgAlways(0);
    addBases(1);
    setDialogPosWidth(kelmot::names::EcuViewTree, 220);
    CEcuViewChildFrame* f = open();
    ASSERT_NE(f, nullptr);
    auto place = [&](int width) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        f->GetWindowPlacement(&wp);
        wp.showCmd = SW_SHOWNORMAL;
        wp.rcNormalPosition = CRect(0, 0, width, 400);
        f->SetWindowPlacement(&wp);
        pump();
    };
    auto treeWidth = [&] {
        CRect r;
        f->tree()->GetWindowRect(&r);
        return r.Width();
    };
    for (int width : {500, 1000, 700}) {
        SCOPED_TRACE(width);
        place(width);
        EXPECT_NEAR(treeWidth(), 220, 4);
    }
    auto* splitter = static_cast<CSplitterWnd*>(f->tree()->GetParent());
    int first = 0, second = 0, min = 0;
    splitter->GetColumnInfo(0, first, min);
    splitter->GetColumnInfo(1, second, min);
    splitter->SetColumnInfo(0, 320, min);
    splitter->SetColumnInfo(1, first + second - 320, min);
    splitter->RecalcLayout();
    pump();
    place(1000);
    EXPECT_NEAR(treeWidth(), 320, 4);
    f->SendMessage(WM_CLOSE);
    pump();
}

TEST_F(EcuFrame, TheSomersaultEcuAsAPersonSeesIt) {
    openDocument();
    setShowSwitchDlgAlways(0);
    if (!kelmot::test::importTestFile(manager->getDatabase(), "odxtools/somersault.pdx"))
        GTEST_SKIP() << "somersault.pdx is not in the test data";
    manager->setCurrentLocation(nullptr);
    CEcuViewChildFrame* f = open();
    ASSERT_NE(f, nullptr);
    f->MoveWindow(0, 0, 1000, 700, TRUE);
    CEcuViewTreeView* tree = f->tree();
    CTreeCtrl& c = tree->GetTreeCtrl();
    c.Expand(tree->getVariantsItem(), TVE_EXPAND);
    // A service shows its task page.
    HTREEITEM service = nullptr;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
        for (; item && !service; item = c.GetNextSiblingItem(item)) {
            CItemInfo* r = tree->getItemInfo(item);
            if (r && r->kind == 1 && r->getObject() && r->getObject()->getClassId() == 14) service = item;
            walk(c.GetChildItem(item));
        }
    };
    walk(c.GetRootItem());
    ASSERT_NE(service, nullptr);
    c.SelectItem(service);
    pump(10);
    ASSERT_NE(f->pageHost()->getPage(), nullptr);
    EXPECT_EQ(std::string(f->pageHost()->getPageClass()), "CEcuViewDiagServiceDialog");
    kelmot::test::captureWindow(f, "ecuview_frame_somersault.png");
    f->SendMessage(WM_CLOSE);
    pump();
    // A second base variant: the dialog asks which ECU.
    OmxBaseVariantPtr second = manager->getDatabaseRoot()->getDiagLayerContainers(0)->appendBaseVariants();
    second->setShortName(u"second_base_variant");
    manager->getDatabase()->commit(true);
    manager->setCurrentLocation(nullptr);
    PromptScript script;
    script.dialog(kelmot::ecu::IDD_ECUVIEW_SELECTECU, [](CDialog& d) {
        // Both columns show their whole names.
        CEcuViewSelectEcuControl& list = selection(d).list();
        EXPECT_EQ(list.GetItemCount(), 2);
        for (int column = 0; column < 2; ++column)
            for (int r = 0; r < list.GetItemCount(); ++r)
                EXPECT_LE(list.GetStringWidth(list.GetItemText(r, column)) + 6, list.GetColumnWidth(column))
                    << kelmot::test::utf8(list.GetItemText(r, column));
        kelmot::test::captureWindow(&d, "ecuview_select_ecu_somersault.png");
        return IDCANCEL;
    });
    EXPECT_EQ(open(), nullptr);
}

namespace ecuframe {
// The first visible, enabled edit field below a window.
CWnd* firstField(CWnd* parent) {
    for (CWnd* child = parent ? parent->GetWindow(GW_CHILD) : nullptr; child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (!child->IsWindowVisible() || !child->IsWindowEnabled()) continue;
        if (dynamic_cast<CEdit*>(child)) return child;
        if (CWnd* below = firstField(child)) return below;
    }
    return nullptr;
}
// The captions of the open items, each with those above it.
std::vector<std::string> openItems(CTreeCtrl& tree) {
    std::vector<std::string> open;
    std::function<void(HTREEITEM, const std::string&)> walk = [&](HTREEITEM item, const std::string& above) {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            if (!(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED)) continue;
            const std::string path = above + "/" + u8(tree.GetItemText(item));
            open.push_back(path);
            walk(tree.GetChildItem(item), path);
        }
    };
    walk(tree.GetRootItem(), "");
    return open;
}
}  // namespace ecuframe

// Ctrl+Z keeps the author's place in the ECU-View: the tree stays open at the selected element and
// where the author opened it elsewhere, and its page stays shown, with the focus in the tree as
// with the focus on the page, also when the step taken back is the name typed into the element's
// page (its item's text changes back).
TEST_F(EcuFrame, UndoByKeyKeepsTheTreesPlaceAndThePageWhereverTheFocusIs) {
    ASSERT_TRUE(start());
    shelltest::makeEcuDatabaseWithService(path("db/ecu.qyd"));
    setShowSwitchDlgAlways(0);
    doc = dynamic_cast<CKelEdiXDoc*>(app_->OpenDocumentFile(cs(path("db/ecu.qyd")), false));
    ASSERT_NE(doc, nullptr);
    pump();
    manager = doc->getDbManager();
    OmxDiagLayerPtr base(manager->getDatabaseRoot()->getDiagLayerContainers(0)->getBaseVariants(0).object());
    ODBObject* service = base->getDiagComms(0).get();
    CEcuViewChildFrame* f = open();
    ASSERT_NE(f, nullptr);
    CEcuViewTreeView* view = f->tree();
    CTreeCtrl& tree = view->GetTreeCtrl();
    for (const char* focus : {"tree", "page"}) {
        SCOPED_TRACE(std::string("focus in the ") + focus);
        ASSERT_TRUE(view->selectByPath(CString(service->getPath())));
        pump(5);
        const CString place = view->getItemPathText();
        ASSERT_NE(u8(place).find("S_READ"), std::string::npos) << u8(place);
        ASSERT_TRUE(f->pageHost() && f->pageHost()->getPage());
        // Every folder of the tree's top open, as the author left them.
        for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top))
            for (HTREEITEM folder = tree.GetChildItem(top); folder; folder = tree.GetNextSiblingItem(folder))
                tree.Expand(folder, TVE_EXPAND);
        pump();
        const std::vector<std::string> open = openItems(tree);
        // The author types the service's long name into its page; its item shows it.
        CWnd* field = firstField(f->pageHost()->getPage());
        ASSERT_NE(field, nullptr);
        kelmot::test::click(field, 3, 3);
        pump();
        kelmot::test::typeText(field, "x");
        pump();
        CWnd* target = focus[0] == 't' ? static_cast<CWnd*>(view) : firstField(f->pageHost()->getPage());
        ASSERT_NE(target, nullptr);
        kelmot::test::showActive(frame());
        if (target == view) {
            // A click on the selected element's label, as the author comes back to the tree.
            CRect r;
            ASSERT_TRUE(tree.GetItemRect(tree.GetSelectedItem(), &r, TRUE));
            kelmot::test::click(view, r.left + 4, r.CenterPoint().y);
        } else {
            kelmot::test::click(target, 3, 3);
        }
        pump();
        CWnd* focused = CWnd::GetFocus();
        ASSERT_EQ(focused, target);
        if (target == view) EXPECT_NE(u8(view->getItemPathText()), u8(place));
        kelmot::test::pressKey(focused, Qt::Key_Z, Qt::ControlModifier);
        pump(5);
        EXPECT_EQ(u8(view->getItemPathText()), u8(place)) << "the typing is taken back and the tree keeps its place";
        EXPECT_EQ(openItems(tree), open);
        HTREEITEM selected = tree.GetSelectedItem();
        ASSERT_NE(selected, nullptr);
        for (HTREEITEM up = tree.GetParentItem(selected); up; up = tree.GetParentItem(up))
            EXPECT_TRUE(tree.GetItemState(up, TVIS_EXPANDED) & TVIS_EXPANDED) << u8(tree.GetItemText(up));
        ASSERT_TRUE(f->pageHost()->getPage()) << "the page stays";
        EXPECT_TRUE(f->pageHost()->getPage()->IsWindowVisible());
    }
}
