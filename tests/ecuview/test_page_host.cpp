// The page host: which page a tree selection shows, with which element and read-only mark, how
// the page fills the pane, and a page replaced from its own handler.
#include "ecuview/pages/EcuViewSnLnDescDialog.h"
#include "host_fixture.h"
#include "platform/mfc/afxres.h"

using namespace ecuhost;

namespace pagehost {

// A page double for the registered classes. It keeps a copy of the arguments its factory received,
// and copies the caption's text because the arguments carry only a pointer to it, which may be
// null and need not outlive the call.
struct TestPage : CEcuViewBaseDlg {
    EcuViewPageArgs args;
    CString caption;
    std::function<void()> onCommand;
    // Counts constructed minus destroyed pages, which is how the tests tell a page that is merely
    // hidden from one that is deleted. The count is static and carries over between tests, so an
    // exact expectation holds only if earlier tests left no page behind.
    static inline int live = 0;
    explicit TestPage(const EcuViewPageArgs& a) : CEcuViewBaseDlg(2629), args(a) {
        if (a.caption) caption = *a.caption;
        ++live;
    }
    // The window is destroyed here, in the derived destructor, while the members and the OnCommand
    // override still exist. Messages sent during destruction therefore still meet a complete
    // TestPage.
    ~TestPage() override {
        --live;
        DestroyWindow();
    }
    // Command 1234 stands for a control of the page whose handler may replace the page. The write
    // to caption after the hook touches a member, so it needs the object to be alive still.
    // Without a hook, 1234 goes to the base class like other commands.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == 1234 && onCommand) {
            onCommand();
            // The page's code goes on after the replacement: it must still be there.
            caption = u"still here";
            return TRUE;
        }
        return CEcuViewBaseDlg::OnCommand(wParam, lParam);
    }
};

// A dialog cannot be created without its template, so three ids get the same bare one without
// controls. WS_CHILD lets the page live inside the host's pane; 2629 is the id TestPage passes to
// its base.
AFX_RESOURCES(ecuview_host_test_pages) {
    for (UINT id : {2629u, 2238u, 2720u})
        AfxRegisterDialogTemplate({id, u"", 0, 0, 200, 100, DS_SETFONT | WS_CHILD, 0, nullptr, 8, nullptr, 0});
}

// A base variant with an own and an inherited service, a DTC-DOP with a DTC and an ECU variant.
struct Model {
    OmxBaseVariantPtr base;
    OmxEcuVariantPtr variant;
    OmxDiagServicePtr own, inherited;
    OmxDtcDopPtr dtcDop;
    OmxDtcPtr dtc;
    // Builds the layers from the base down, because the variant's parent reference needs the base
    // to exist. S_BASE and the DTC-DOP belong to BV and so are inherited when seen from EV, while
    // S_EV is EV's own.
    explicit Model(OmxKelmotDbPtr root) {
        OmxDiagLayerContainerPtr container = root->appendDiagLayerContainers();
        container->setShortName(u"DLC");
        base = container->appendBaseVariants();
        base->setShortName(u"BV");
        // appendDiagComms returns a general type and static_cast checks nothing at run time, so 14
        // has to be the class id that makes a service.
        inherited = OmxDiagServicePtr(static_cast<OmxDiagService*>(base->appendDiagComms(14).get()));
        inherited->setShortName(u"S_BASE");
        OmxDiagDataDictionarySpecPtr dd = base->getOrCreateDiagDataDictionarySpec();
        dtcDop = dd->appendDtcDops();
        dtcDop->setShortName(u"DTCS");
        dtc = dtcDop->getOrCreateDtcs()->appendDtcs();
        dtc->setShortName(u"P0001");
        variant = container->appendEcuVariants();
        variant->setShortName(u"EV");
        // This reference is what makes BV's elements inherited in EV. Without it the read-only
        // rows for inherited elements would have nothing to test.
        variant->appendParentRefs()->setTargetTarget(base.get());
        own = OmxDiagServicePtr(static_cast<OmxDiagService*>(variant->appendDiagComms(14).get()));
        own->setShortName(u"S_EV");
        if (ODB* db = root->getDatabase()) db->commit(true);
    }
};

// The page classes the tests register their page for, and two they keep unregistered.
const char* const kTestPageClasses[] = {"CEcuViewDiagServiceDialog", "CEcuViewFunctionalUnitsDlg", "CEcuViewTGSDlg"};
const char* const kAbsentPageClasses[] = {"CEcuViewDtcGroupDlg", "CEcuViewVariantDlg"};

// Swaps the page registry for the length of one test: three classes get a factory that makes a
// TestPage, two are left without any, and the earlier entries return afterwards.
struct PageHost : HostFixture {
    // The page the test factory made last; the fixture does not own it. Tests reset it to null
    // before ShowPage where a page left from an earlier call could pass for a new one.
    TestPage* last = nullptr;
    // One entry for each name put aside. An empty factory records that the name had no
    // registration.
    std::vector<std::pair<const char*, EcuViewPageFactory>> saved;
    // The names are saved before any test factory goes in; the other way round, the test's own
    // factory would be saved as the program's. As save also unregisters, the absent classes need
    // no further step.
    void SetUp() override {
        HostFixture::SetUp();
        for (const char* name : kTestPageClasses) save(name);
        for (const char* name : kAbsentPageClasses) save(name);
        for (const char* name : kTestPageClasses)
            registerEcuViewPage(name, [this](const EcuViewPageArgs& a) { return last = new TestPage(a); });
    }
    // The registered factories capture this fixture, so they must be out of the registry before it
    // is destroyed. A name saved with an empty factory is unregistered, which leaves the registry
    // as it was found.
    void TearDown() override {
        HostFixture::TearDown();
        for (auto& [name, factory] : saved) {
            if (factory) registerEcuViewPage(name, factory);
            else unregisterEcuViewPage(name);
        }
    }
    // The program's registration goes aside for the test and comes back after it.
    void save(const char* name) {
        // The factory is copied through f before the name is unregistered, since f need not stay
        // valid once its entry is gone.
        const EcuViewPageFactory* f = findEcuViewPage(name);
        saved.emplace_back(name, f ? *f : EcuViewPageFactory());
        unregisterEcuViewPage(name);
    }
    // A null class name becomes an empty string, because building a std::string from a null
    // pointer is undefined. The tests can then compare with "" for no page.
    std::string pageClass() const { return host()->getPageClass() ? host()->getPageClass() : ""; }
};

}  // namespace pagehost

using namespace pagehost;

TEST_F(PageHost, EachRecordShowsThePageOfItsKindOrClassWithItsElement) {
    Model m(root());
    // The variant has to be the current layer first: the record of kind 346 carries no object, and
    // its page is expected to receive this layer as its element.
    manager.setCurrentLocation(m.variant.get());
    ASSERT_EQ(manager.getCurrentDiagLayer().get(), m.variant.get());
    OmxDiagDataDictionarySpecPtr dd = m.base->getDiagDataDictionarySpec();
    struct Row {
        const char* name;
        int kind;
        ODBObject* object;
        const char* page;         // "" for none
        ODBObject* element;       // what the test page was given
    };
    // The element column counts only for pages the test factory makes. Rows that expect
    // CEcuViewSnLnDescDialog leave it null, as there the page's own element is compared with the
    // record's object.
    const Row rows[] = {
        {"a service by its class", 1, m.own.get(), "CEcuViewDiagServiceDialog", m.own.get()},
        {"a kind that takes the current layer", 346, nullptr, "CEcuViewFunctionalUnitsDlg", m.variant.get()},
        {"a table group with its caption", 366, dd.get(), "CEcuViewTGSDlg", dd.get()},
        {"a table group whose object does not cast", 366, m.own.get(), "CEcuViewTGSDlg", nullptr},
        {"a DTC-DOP whose page is not registered", 1, m.dtcDop.get(), "CEcuViewSnLnDescDialog", nullptr},
        {"a named element of a class without page", 1, m.variant.get(), "CEcuViewSnLnDescDialog", nullptr},
        {"an element without names", 1, m.dtcDop->getDtcs().get(), "", nullptr},
        {"a kind whose page is not registered", 344, m.base.get(), "", nullptr},
        {"Variants", 356, nullptr, "", nullptr},
        {"an element record without object", 1, nullptr, "", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        last = nullptr;
        CItemInfo record(r.kind, CString(u"Group"), r.object);
        record.flags = CItemInfo::kWizard;
        host()->ShowPage(&record);
        EXPECT_EQ(pageClass(), r.page);
        // The fallback page does not come from the test factory, so last stays null here and the
        // page is reached through the host instead.
        if (std::string(r.page) == "CEcuViewSnLnDescDialog") {
            auto* page = dynamic_cast<CEcuViewSnLnDescDialog*>(host()->getPage());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->element().get(), r.object);
        } else if (*r.page) {
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(host()->getPage(), last);
            EXPECT_EQ(last->args.element, r.element);
            EXPECT_EQ(last->caption, CString(u"Group"));
            EXPECT_EQ(last->args.manager, &manager);
        } else {
            EXPECT_EQ(host()->getPage(), nullptr);
        }
        if (host()->getPage()) {
            EXPECT_TRUE(host()->getPage()->IsWindowVisible());
        }
    }
    // A null record empties the pane. The live count of 0 without pumping messages shows that
    // pages replaced outside their own handler are deleted at once.
    host()->ShowPage(nullptr);
    EXPECT_EQ(host()->getPage(), nullptr);
    EXPECT_EQ(TestPage::live, 0);
}

// A page is editable only if its item has the kWizard flag, its element is not inherited by the
// current layer and the manager is not read-only. Each row breaks at most one of these conditions.
TEST_F(PageHost, ThePageIsReadOnlyByItsFlagItsStateTheDtcDopAndBrowserMode) {
    Model m(root());
    manager.setCurrentLocation(m.variant.get());
    struct Row {
        const char* name;
        ODBObject* object;
        uint32_t flags;
        bool readOnly;
    };
    const Row rows[] = {
        {"own element, editable item", m.own.get(), CItemInfo::kWizard, false},
        {"own element, item without the editable flag", m.own.get(), 0, true},
        {"inherited element, editable item", m.inherited.get(), CItemInfo::kWizard, true},
        {"DTC of an inherited DTC-DOP, editable item", m.dtc.get(), CItemInfo::kWizard, true},
        {"the layer itself", m.variant.get(), CItemInfo::kWizard, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CItemInfo record(1, CString(), r.object);
        record.flags = r.flags;
        EXPECT_EQ(host()->isReadOnlyFor(record), r.readOnly);
    }
    // The DTC of an own DTC-DOP follows its item's flag.
    manager.setCurrentLocation(m.base.get());
    // The same DTC that was read-only from EV is editable now, because with BV as the current
    // layer its DTC-DOP is no longer inherited.
    CItemInfo dtc(1, CString(), m.dtc.get());
    dtc.flags = CItemInfo::kWizard;
    EXPECT_FALSE(host()->isReadOnlyFor(dtc));
    last = nullptr;
    CItemInfo service(1, CString(), m.inherited.get());
    service.flags = CItemInfo::kWizard;
    host()->ShowPage(&service);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->args.readOnly);
    // Browser mode: every page is read-only.
    manager.setReadOnly();
    EXPECT_TRUE(host()->isReadOnlyFor(dtc));
    // The page shown before had readOnly false, so true can only come from a page made anew: the
    // mark is worked out at each ShowPage.
    host()->ShowPage(&service);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->args.readOnly);
    // The base variant has no page of its own registered and gets the fallback, which must carry
    // the read-only mark as well.
    CItemInfo named(1, CString(), m.base.get());
    named.flags = CItemInfo::kWizard;
    host()->ShowPage(&named);
    auto* fallback = dynamic_cast<CEcuViewSnLnDescDialog*>(host()->getPage());
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->isReadOnly());
}

TEST_F(PageHost, ThePageFillsThePaneAndFollowsItsSize) {
    Model m(root());
    CItemInfo record(1, CString(), m.own.get());
    host()->ShowPage(&record);
    ASSERT_NE(last, nullptr);
    // GetWindowRect answers in screen coordinates and GetClientRect in the pane's own, so the
    // page's rectangle is converted before the two are compared.
    auto sameAsPane = [&] {
        CRect pane, page;
        host()->GetClientRect(&pane);
        last->GetWindowRect(&page);
        host()->ScreenToClient(&page);
        EXPECT_EQ(page, pane);
    };
    sameAsPane();
    // Only the frame is resized; the new size has to reach the pane and then the page, and pumping
    // lets any posted messages run before the second comparison.
    frame->MoveWindow(0, 0, 820, 610, TRUE);
    kelmot::test::pump(5);
    sameAsPane();
}

TEST_F(PageHost, APageReplacedFromItsOwnHandlerIsDeletedOnlyAfterTheHandler) {
    Model m(root());
    CItemInfo service(1, CString(), m.own.get());
    CItemInfo other(1, CString(), m.inherited.get());
    host()->ShowPage(&service);
    TestPage* first = last;
    ASSERT_NE(first, nullptr);
    const size_t views = manager.getViewCount();
    // Registers the page as a view, which raises the count by one. Without this the check in the
    // handler that the page is no longer registered would prove nothing.
    first->setDbManager(&manager);
    ASSERT_EQ(manager.getViewCount(), views + 1);
    // Runs inside first's own OnCommand, so the page being replaced is still on the call stack.
    // The host must hide and unregister it now but put off deleting it, hence one pending
    // deletion.
    first->onCommand = [&] {
        host()->ShowPage(&other);
        // Out of sight and out of the broadcasts at once.
        EXPECT_FALSE(first->IsWindowVisible());
        EXPECT_FALSE(manager.isRegistered(first));
        EXPECT_EQ(host()->pendingDeletions(), 1u);
    };
    // SendMessage returns only after the handler has finished, and no message has been pumped
    // since. The old page can therefore still be read, and two pages are alive: the waiting one
    // and its replacement.
    first->SendMessage(WM_COMMAND, 1234, 0);
    EXPECT_EQ(first->caption, CString(u"still here"));
    EXPECT_NE(host()->getPage(), first);
    EXPECT_EQ(TestPage::live, 2);
    // Pumping carries out the pending deletion, leaving only the replacement. From here on first
    // points to a deleted object and must not be used.
    kelmot::test::pump(5);
    EXPECT_EQ(host()->pendingDeletions(), 0u);
    EXPECT_EQ(TestPage::live, 1);
}

// The title is the long name where there is one, otherwise the short name followed by "(SN!)".
// S_EV has only a short name and so gives "S_EV (SN!)".
TEST_F(PageHost, TheFallbackPageIsTitledByTheElementsNames) {
    Model m(root());
    manager.setCurrentLocation(m.variant.get());
    // The service page goes aside too: a service shows its names.
    unregisterEcuViewPage("CEcuViewDiagServiceDialog");
    OmxDiagServicePtr described(static_cast<OmxDiagService*>(m.variant->appendDiagComms(14).get()));
    described->setShortName(u"S_DESCRIBED");
    described->getOrCreateLongName()->setContent(u"Read the stored data");
    described->getOrCreateDescription()->setContent(u"<p>Reads what the ECU keeps.</p>");
    db()->commit(true);
    struct Row {
        const char* name;
        ODBObject* object;
        const char* title;
    };
    const Row rows[] = {
        {"a long name", described.get(), "Read the stored data"},
        {"a short name only: marked", m.own.get(), "S_EV (SN!)"},
        {"a DTC-DOP", m.dtcDop.get(), "DTCS (SN!)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CItemInfo record(1, CString(), r.object);
        record.flags = CItemInfo::kWizard;
        host()->ShowPage(&record);
        auto* page = dynamic_cast<CEcuViewSnLnDescDialog*>(host()->getPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(u8(page->getPageTitle()), r.title);
    }
    CItemInfo record(1, CString(), described.get());
    record.flags = CItemInfo::kWizard;
    host()->ShowPage(&record);
    ASSERT_NE(host()->getPage(), nullptr);
    kelmot::test::pump(5);
    kelmot::test::captureWindow(host()->getPage(), "ecuview_fallback_page.png");
    host()->ShowPage(nullptr);
    // Without element the page keeps the text that says so.
    CEcuViewSnLnDescDialog empty(nullptr, false, nullptr);
    // This page is a local object created straight from the fallback's template with the host as
    // parent, without ShowPage. The host does not manage it, so the test destroys the window
    // itself before the object goes out of scope.
    ASSERT_TRUE(empty.Create(ecuViewFallbackPageRow().templateId, host()));
    EXPECT_EQ(empty.getPageTitle(), CString(CEcuViewBaseDlg::kDefaultTitle));
    empty.DestroyWindow();
}
