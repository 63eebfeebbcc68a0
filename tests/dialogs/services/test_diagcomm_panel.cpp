// The DIAG-COMM properties panel inside the service page: audiences, the reference tree,
// the three reference lists, New and Delete by the focused window and the go-to commands.
#include <gtest/gtest.h>

#include "dialogs/services/DiagCommPropsDialog.h"
#include "dialogs/services/DiagServiceDialog.h"
#include "dialogs/services/resources/page_resource.h"
#include "page_fixture.h"
#include "panels/PanelSelectors.h"
#include "tests/support/failing_view.h"
#include "tests/support/kelmot_test_support.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace {

// The service S lies in the layer BV, while the functional class FC_Body lies in a second layer,
// BV_Door. A reference from S to FC_Body therefore crosses layers, which lets the tests check that
// the owning layer is shown.
struct DiagCommPanel : Pages {
    OmxDiagServicePtr service;
    OmxBaseVariantPtr door;
    OmxFunctClassPtr body;

    void SetUp() override {
        Pages::SetUp();
        service = OmxDiagServicePtr(OmxDiagLayerPtr(base.object())->appendDiagComms(14));
        service->setShortName(u"S");
        door = container->appendBaseVariants();
        door->setShortName(u"BV_Door");
        body = door->appendFunctClasss();
        body->setShortName(u"FC_Body");
        body->setOdxId(u"FC_Body.id");
        db()->commit(true);
    }
    // The selectors are shared state that outlives a test, and the tests put lambdas there that
    // hold references to their local variables. Resetting them keeps a later test from calling
    // into variables that are gone.
    void TearDown() override {
        panelSelectors() = PanelSelectors{};
        service = OmxDiagServicePtr();
        door = OmxBaseVariantPtr();
        body = OmxFunctClassPtr();
        Pages::TearDown();
    }
    // The panel is reached through the real service page, so the page's own set-up is part of each
    // test. Without a layer the service's own layer BV becomes the current location. If the page
    // does not come up the result is null, which the callers check before they go on. Tab 0, with
    // the reference tree, is in front afterwards.
    CDiagCommPropsDialog* open(ODBObject* layer = nullptr) {
        auto* page = show<CDiagServiceDialog>(service.object(), layer ? layer : base.object());
        CDiagCommPropsDialog* panel = page ? page->diagCommPanel() : nullptr;
        if (panel) showTab(panel, 0);
        return panel;
    }
    // Setting the selection of the tab control from code does not by itself count on a change
    // notice reaching the panel, so the panel is told to show the matching controls directly.
    static void showTab(CDiagCommPropsDialog* p, int tab) {
        p->m_tabs.SetCurSel(tab);
        p->showCurrentTab();
    }
    // In the text the tests compare, each level is indented by two spaces and each item ends with
    // a number in braces, so a wrong order, nesting or state breaks the comparison as much as a
    // wrong name.
    std::string tree(CDiagCommPropsDialog* p) { return navtest::outline(p->m_tree, "f"); }
};

TEST_F(DiagCommPanel, FunctionalClassesShowTheirLayerAndTheRootsKeepTheirFlags) {
    service->addFunctClassRefs(body.object());
    service->addProtocolRefsSnRef(u"UDS");
    OmxFunctClassPtr other = base->appendFunctClasss();
    other->setShortName(u"FC_Other");
    other->setOdxId(u"FC_Other.id");
    db()->commit(true);
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    // A protocol referenced by short name shows the bare name, while a functional class is
    // followed by its layer in brackets. FC_Body belongs to BV_Door, so the bracket must not name
    // BV, the layer of the service.
    EXPECT_EQ(tree(p), "Protocols {210}\n  UDS {10}\nFunctional classes {210}\n  FC_Body  [BV_Door] {10}\n");
    // The reference tree: New with the Functional classes root selected adds the chosen class.
    panelSelectors().selectFunctClass = [&](ODBObject* dc, OmxFunctClassPtr& target, DbManager*) {
        EXPECT_EQ(dc, service.object());
        target = other;
        return true;
    };
    // New depends on the focus as well as on the selected item. The two assertions that follow
    // confirm both, so that a failure after the command points to the command and not to the
    // preparation.
    p->m_tree.SetFocus();
    p->m_tree.SelectItem(p->m_functClassesRoot);
    ASSERT_EQ(CWnd::GetFocus(), &p->m_tree);
    ASSERT_EQ(p->m_tree.GetSelectedItem(), p->m_functClassesRoot);
    // Adding the reference must be a single undo step, however many changes to the model it takes,
    // so that one undo takes back one New.
    const uint32_t steps = undoCount();
    manager.notifyNewCommand();
    EXPECT_EQ(service->getFunctClassRefsCount(), 2u);
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_NE(tree(p).find("FC_Other  [BV]"), std::string::npos) << tree(p);
    // Both roots open again: the marks of both are set by their fills.
    p->m_tree.Expand(p->m_protocolsRoot, TVE_COLLAPSE);
    // Both roots are closed by hand first. If they are open after the tab was left and shown
    // again, the panel has opened them, and it is not just the state from before.
    p->m_tree.Expand(p->m_functClassesRoot, TVE_COLLAPSE);
    showTab(p, 1);
    showTab(p, 0);
    EXPECT_TRUE(p->m_tree.GetItemState(p->m_protocolsRoot, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(p->m_tree.GetItemState(p->m_functClassesRoot, TVIS_EXPANDED) & TVIS_EXPANDED);
    // Delete of a functional class child.
    p->m_tree.SetFocus();
    // The first child is FC_Body, which was added before FC_Other. After the delete the count
    // falls from 2 to 1 and FC_Other moves up to index 0.
    p->m_tree.SelectItem(p->m_tree.GetChildItem(p->m_functClassesRoot));
    manager.notifyDeleteCommand();
    EXPECT_EQ(service->getFunctClassRefsCount(), 1u);
    EXPECT_EQ(service->getFunctClassRefsTarget(0).get(), other.object());
}

// A functional class reference that resolves to nothing shows as a reference field shows it,
// and Delete removes it from the model in one step (not from the tree alone).
TEST_F(DiagCommPanel, AFunctionalClassThatResolvesToNothingIsShownAndDeleted) {
    service->addFunctClassRefs(body.object());
    // The reference is first made to a real class and its link is then changed to an id that no
    // element of this test has, which leaves a reference with no target.
    service->getFunctClassRefs(0)->setOdxLink(u"GONE.id");
    db()->commit(true);
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    EXPECT_EQ(tree(p), "Protocols {210}\nFunctional classes {210}\n  ->   GONE.id (unresolved) {10}\n");
    const uint32_t steps = undoCount();
    p->m_tree.SetFocus();
    p->m_tree.SelectItem(p->m_tree.GetChildItem(p->m_functClassesRoot));
    manager.notifyDeleteCommand();
    // The tree alone could look right while the reference stayed in the model, so the model, the
    // undo count and the tree are checked separately. The count goes from 1 to 0, and the single
    // undo below must bring it back to 1.
    EXPECT_EQ(service->getFunctClassRefsCount(), 0u);
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(tree(p), "Protocols {210}\nFunctional classes {210}\n");
    db()->undo();
    EXPECT_EQ(service->getFunctClassRefsCount(), 1u);
}

// The keys of the reference lists reach the tree's entry that resolves to nothing: Enter chooses
// its functional class again (the reference keeps its place), Del removes it, each one step.
TEST_F(DiagCommPanel, EnterAndDelOnAFunctionalClassThatResolvesToNothing) {
    service->addFunctClassRefs(body.object());
    service->getFunctClassRefs(0)->setOdxLink(u"GONE.id");
    db()->commit(true);
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    // The selection answers FC_Body at once. For Enter the unresolved line must turn into FC_Body
    // with its layer, with the reference count still 1: the existing reference gets a new target
    // and no second one is added.
    panelSelectors().selectFunctClass = [&](ODBObject*, OmxFunctClassPtr& target, DbManager*) {
        target = body;
        return true;
    };
    const struct {
        const char* key;
        int qtKey;
        const char* tree;   // the functional classes after the key
        uint32_t refs;
    } steps[] = {
        {"Enter", Qt::Key_Return, "Protocols {210}\nFunctional classes {210}\n  FC_Body  [BV_Door] {10}\n", 1},
        {"Del", Qt::Key_Delete, "Protocols {210}\nFunctional classes {210}\n", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        // The Enter round has repaired the reference, so it is broken again for Del and the tree
        // is filled anew to show that. The commit comes before the undo count is read, so this
        // preparation is not counted as part of the key's own step.
        if (std::string(step.key) == "Del") {
            service->getFunctClassRefs(0)->setOdxLink(u"GONE.id");
            db()->commit(true);
            p->fillFunctClasses();
        }
        ASSERT_NE(tree(p).find("GONE.id (unresolved)"), std::string::npos) << tree(p);
        const uint32_t before = undoCount();
        p->m_tree.SetFocus();
        p->m_tree.SelectItem(p->m_tree.GetChildItem(p->m_functClassesRoot));
        kelmot::test::pressKey(&p->m_tree, step.qtKey);
        EXPECT_EQ(tree(p), step.tree);
        EXPECT_EQ(service->getFunctClassRefsCount(), step.refs);
        EXPECT_EQ(undoCount(), before + 1);
    }
}

TEST_F(DiagCommPanel, ProtocolReferencesAndTheProtocolLayerRefusal) {
    OmxProtocolPtr protocol = container->appendProtocols();
    protocol->setShortName(u"PR");
    OmxDiagServicePtr inProtocol(OmxDiagLayerPtr(protocol.object())->appendDiagComms(14));
    inProtocol->setShortName(u"PS");
    inProtocol->addProtocolRefsSnRef(u"PR");
    db()->commit(true);
    int asked = 0;
    // The selector gives back a name and leaves the protocol handle as it is, so the new reference
    // has to be made from the short name alone. The counter shows that the selection was asked
    // exactly once.
    panelSelectors().selectProtocolSnRef = [&](ODBObject*, OmxProtocolPtr&, CString& name, DbManager*) {
        ++asked;
        name = u"ISO_15765_3";
        return true;
    };
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    p->m_tree.SetFocus();
    p->m_tree.SelectItem(p->m_protocolsRoot);
    ASSERT_EQ(CWnd::GetFocus(), &p->m_tree);
    ASSERT_EQ(p->m_tree.GetSelectedItem(), p->m_protocolsRoot);
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(service->getProtocolRefsCount(), 1u);
    EXPECT_EQ(u8(CString(service->getProtocolRefs(0)->getSnRef().c_str())), "ISO_15765_3");
    EXPECT_NE(tree(p).find("  ISO_15765_3 {10}"), std::string::npos);
    // In a protocol layer: the message, nothing else.
    manager.selectElement(nullptr, true);
    // The second service lies in the protocol layer itself, and that layer is passed as the
    // current location, since the refusal depends on the layer.
    auto* page = show<CDiagServiceDialog>(inProtocol.object(), protocol.object());
    ASSERT_TRUE(page);
    p = page->diagCommPanel();
    ASSERT_TRUE(p);
    showTab(p, 0);
    PromptScript script;
    // The script answers the message, and a remaining count of 0 afterwards proves that it was
    // shown. The model state taken before New must be the same after it.
    script.messageBox(u"ProtocolRef is not allowed at DiagLayer of type protocol!", IDOK);
    p->m_tree.SetFocus();
    p->m_tree.SelectItem(p->m_protocolsRoot);
    const auto before = modelState();
    manager.notifyNewCommand();
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(modelState(), before);
    // Delete of the protocol child.
    p->m_tree.SetFocus();
    // The refusal concerns New. A protocol reference that already exists in such a layer, like the
    // one added at the start of the test, can still be deleted.
    p->m_tree.SelectItem(p->m_tree.GetChildItem(p->m_protocolsRoot));
    manager.notifyDeleteCommand();
    EXPECT_EQ(inProtocol->getProtocolRefsCount(), 0u);
}

// A functional class stays selected in the tree while the focus is on a check box. Both commands
// must go by the focus, since otherwise Delete would remove a reference that the author is not
// working on.
TEST_F(DiagCommPanel, NewAndDeleteWithTheFocusOnACheckBoxDoNothing) {
    service->addFunctClassRefs(body.object());
    db()->commit(true);
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    int asked = 0;
    // The comma expression counts the call and then returns false, which stands for a cancelled
    // selection. The counter is needed because a cancelled New would leave the model unchanged
    // too.
    panelSelectors().selectFunctClass = [&](ODBObject*, OmxFunctClassPtr&, DbManager*) { return ++asked, false; };
    p->m_tree.SelectItem(p->m_tree.GetChildItem(p->m_functClassesRoot));
    p->m_mandatory.SetFocus();
    const auto before = modelState();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(service->getFunctClassRefsCount(), 1u);
    EXPECT_EQ(modelState(), before);
}

TEST_F(DiagCommPanel, ThreeSelectedRelatedReferencesAreDeleted) {
    std::vector<OmxDiagServicePtr> targets;
    for (const char16_t* n : {u"T1", u"T2", u"T3", u"T4"}) {
        OmxDiagServicePtr t(OmxDiagLayerPtr(door.object())->appendDiagComms(14));
        t->setShortName(n);
        t->setOdxId((std::u16string(n) + u".id").c_str());
        service->appendRelatedDiagCommRefs()->setTargetTarget(t.object());
        targets.push_back(t);
    }
    db()->commit(true);
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    showTab(p, 1);
    ASSERT_EQ(p->m_related.GetItemCount(), 4);
    // The owner column shows the referenced diag-comm's layer.
    EXPECT_EQ(relatedDiagCommCell(service->getRelatedDiagCommRefs(0).object(), 2, false).get(), door.object());
    p->m_related.SetFocus();
    p->m_related.setCurrentRow(0);
    for (int row : {0, 1, 3}) p->m_related.toggleRowSelection(row);
    // Row 2 is the one left out of the selection. Its object is fetched before the delete, because
    // afterwards the same reference is at index 0 and the row number no longer identifies it.
    ODBObjectPtr kept = p->m_related.getRowObject(2);
    manager.notifyDeleteCommand();
    ASSERT_EQ(service->getRelatedDiagCommRefsCount(), 1u);
    EXPECT_EQ(service->getRelatedDiagCommRefs(0).object(), kept.get());
    // New through the selection.
    panelSelectors().selectRelatedDiagComm = [&](ODBObject*, OmxDiagCommPtr& target, DbManager*) {
        // The delete removed references, not the services they point to, so T1 can be chosen
        // again. The reference count goes from 1 to 2, and the list must follow without being
        // reopened.
        target = OmxDiagCommPtr(targets[0].object());
        return true;
    };
    p->m_related.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(service->getRelatedDiagCommRefsCount(), 2u);
    EXPECT_EQ(p->m_related.GetItemCount(), 2);
}

// A New or Delete that fails on the way tells the author why and leaves the references as they were.
TEST_F(DiagCommPanel, AFailedNewOrDeleteIsToldAndTakenBack) {
    for (const char16_t* n : {u"T1", u"T2", u"T3"}) {
        OmxDiagServicePtr t(OmxDiagLayerPtr(door.object())->appendDiagComms(14));
        t->setShortName(n);
        t->setOdxId((std::u16string(n) + u".id").c_str());
        service->appendRelatedDiagCommRefs()->setTargetTarget(t.object());
    }
    db()->commit(true);
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    // Each of the two views is set up for one class of object, so the failure of New on a state
    // transition reference and that of Delete on a related reference can be set off separately.
    kelmot::test::FailingView failingNew(eOmxClass_StateTransitionRef, "No room for another reference");
    kelmot::test::FailingView failingDelete(eOmxClass_RelatedDiagCommRef, "No room for another reference");
    manager.registerView(&failingNew);
    manager.registerView(&failingDelete);
    const uint32_t steps = db()->getUndoCount();
    {
        SCOPED_TRACE("New state transition reference");
        showTab(p, 2);
        p->m_stateTransitions.SetFocus();
        failingNew.failInsert();
        PromptScript script;
        script.messageBox(u"No room for another reference");
        manager.notifyNewCommand();
    }
    // The message alone is not enough: neither the model nor the list may keep the half-made
    // reference, so both are checked.
    EXPECT_EQ(service->getStateTransitionRefsCount(), 0u);
    EXPECT_EQ(p->m_stateTransitions.GetItemCount(), 0);
    {
        SCOPED_TRACE("Delete of two related references");
        showTab(p, 1);
        p->m_related.SetFocus();
        // Rows 0 and 2 are to be deleted. When the delete fails, whatever it had already removed
        // must come back, so the model and the list both have to show three references again.
        p->m_related.setCurrentRow(0);
        p->m_related.toggleRowSelection(2);
        failingDelete.failDeletion(2);
        PromptScript script;
        script.messageBox(u"No room for another reference");
        manager.notifyDeleteCommand();
    }
    EXPECT_EQ(service->getRelatedDiagCommRefsCount(), 3u);
    EXPECT_EQ(p->m_related.GetItemCount(), 3);
    // Committing first turns any change left pending into an undo step. The count is equal to the
    // earlier one only if both failed commands were taken back completely.
    db()->commit(true);
    EXPECT_EQ(db()->getUndoCount(), steps);
    // The views are local variables, so they are taken off the manager while they still exist; it
    // must not keep pointers to them after the test.
    manager.unregisterView(&failingNew);
    manager.unregisterView(&failingDelete);
}

TEST_F(DiagCommPanel, AudienceKindAndTheAdditionalAudiencesList) {
    OmxAudiencePtr audience = service->getOrCreateAudience();
    std::vector<OmxAdditionalAudiencePtr> extra;
    for (const char16_t* n : {u"AA1", u"AA2"}) {
        OmxAdditionalAudiencePtr a = base->appendAdditionalAudiences();
        a->setShortName(n);
        a->setOdxId((std::u16string(n) + u".id").c_str());
        // Both references are of the disabled kind, which is why the combo must show entry 1 when
        // the page opens.
        audience->addDisabledAudienceRefs(a.object());
        extra.push_back(a);
    }
    db()->commit(true);
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    showTab(p, 4);
    EXPECT_EQ(p->m_audienceKind.kind(), 1);
    EXPECT_EQ(p->m_additionalAudiences.GetItemCount(), 2);
    EXPECT_TRUE(p->m_supplier.IsWindowVisible());
    EXPECT_FALSE(p->m_tree.IsWindowVisible());
    EXPECT_FALSE(kelmot::test::captureWindow(p, "diagcomm_panel_audience.png").empty());
    // "Enable Audience": every reference moves.
    p->m_audienceKind.SetCurSel(0);
    // Setting the selection from code stands in for the author's choice but not for the notice
    // that follows it, so the test sends that to the panel: the control id and the notification
    // code packed in one parameter, the control's window in the other. The counts then swap from 0
    // enabled and 2 disabled to 2 and 0.
    p->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DC_AUDIENCE_KIND, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(p->m_audienceKind.GetSafeHwnd()));
    EXPECT_EQ(audience->getEnabledAudienceRefsCount(), 2u);
    EXPECT_EQ(audience->getDisabledAudienceRefsCount(), 0u);
    // Delete in the list removes the reference of the chosen kind and its row.
    p->m_additionalAudiences.SetFocus();
    p->m_additionalAudiences.setCurrentRow(0);
    manager.notifyDeleteCommand();
    EXPECT_EQ(audience->getEnabledAudienceRefsCount(), 1u);
}

TEST_F(DiagCommPanel, ReadOnlyPanelChangesNothingAndWithoutAudienceNothingIsMade) {
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    // No audience: the combo unselected, none made.
    EXPECT_EQ(p->m_audienceKind.kind(), -1);
    p->m_audienceKind.SetCurSel(1);
    // The handler is called directly with an entry chosen. As the service has no AUDIENCE, there
    // is nothing to move, and the handler must not create one on the way.
    p->m_audienceKind.onSelchangeAudienceKind();
    EXPECT_FALSE(service->getAudience());
    // The first page is closed before the model is changed, so that the next open() builds a new
    // page with the edit block in force.
    manager.selectElement(nullptr, true);
    OmxAudiencePtr audience = service->getOrCreateAudience();
    OmxAdditionalAudiencePtr a = base->appendAdditionalAudiences();
    a->setOdxId(u"AA.id");
    audience->addDisabledAudienceRefs(a.object());
    db()->commit(true);
    // This flag makes show() set the block after the change of location. It is put back right
    // after open(), but the manager stays blocked until the call at the end of the test.
    blockEdits = true;
    p = open();
    blockEdits = false;
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->m_audienceKind.IsWindowEnabled());
    EXPECT_FALSE(p->m_tree.IsWindowEnabled());
    const auto before = modelState();
    // A disabled control can still be driven from code, so calling the handler checks that it
    // refuses by itself. If it did not, the one disabled reference would move to the enabled kind.
    p->m_audienceKind.SetCurSel(0);
    p->m_audienceKind.onSelchangeAudienceKind();
    showTab(p, 4);
    p->m_additionalAudiences.SetFocus();
    manager.notifyNewCommand();
    manager.notifyDeleteCommand();
    EXPECT_EQ(audience->getDisabledAudienceRefsCount(), 1u);
    EXPECT_EQ(modelState(), before);
    manager.setEditBlocked(false);
}

// A service without AUDIENCE is one for every audience in ODX: the five boxes show that, ticked,
// without writing; the author's click makes the AUDIENCE with the flag clicked off, the others
// stay absent.
TEST_F(DiagCommPanel, WithoutAudienceTheFlagsShowTheirOdxDefaultUntilTheAuthorClicks) {
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    CButton* boxes[] = {&p->m_supplier, &p->m_development, &p->m_manufacturing, &p->m_aftersales, &p->m_aftermarket};
    for (CButton* box : boxes) {
        EXPECT_EQ(box->GetCheck(), BST_CHECKED);
        EXPECT_TRUE(box->IsWindowEnabled());
    }
    // Anything still pending is committed before the count is read, so the step found after the
    // click belongs to the click alone.
    db()->commit(true);
    const uint32_t steps = undoCount();
    EXPECT_FALSE(service->getAudience());
    p->m_development.Click();
    OmxAudiencePtr audience = service->getAudience();
    ASSERT_TRUE(audience);
    // Whether a flag is present and what it says are two questions. After the click the
    // development flag is present and false, while the other four are absent and their boxes still
    // show the default, as the supplier box does.
    EXPECT_TRUE(audience->hasIsDevelopment());
    EXPECT_FALSE(audience->getIsDevelopment());
    EXPECT_FALSE(audience->hasIsSupplier() || audience->hasIsManufacturing() || audience->hasIsAftersales() ||
                 audience->hasIsAftermarket());
    EXPECT_EQ(p->m_development.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(p->m_supplier.GetCheck(), BST_CHECKED);
    db()->commit(true);
    EXPECT_EQ(undoCount(), steps + 1);
    // A second box writes into the same AUDIENCE.
    p->m_aftermarket.Click();
    EXPECT_EQ(service->getAudience().get(), audience.get());
    EXPECT_TRUE(audience->hasIsAftermarket() && !audience->getIsAftermarket());
    // A read-only page shows the same and makes nothing.
    manager.selectElement(nullptr, true);
    // The second click is committed too, so that undo can reach it. The loop then goes back step
    // by step until the count from before the first click is reached and the AUDIENCE is gone.
    db()->commit(true);
    while (undoCount() > steps) db()->undo();
    ASSERT_FALSE(service->getAudience());
    blockEdits = true;
    p = open();
    blockEdits = false;
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_supplier.GetCheck(), BST_CHECKED);
    EXPECT_FALSE(p->m_supplier.IsWindowEnabled());
    // The click goes to a disabled box, and a missing AUDIENCE afterwards shows that the ticked
    // default was displayed without being written.
    p->m_supplier.Click();
    EXPECT_FALSE(service->getAudience());
    manager.setEditBlocked(false);
}

TEST_F(DiagCommPanel, GoToTheTreeItems) {
    service->addFunctClassRefs(body.object());
    service->addProtocolRefsSnRef(u"BV");
    db()->commit(true);
    CDiagCommPropsDialog* p = open();
    ASSERT_TRUE(p);
    p->m_tree.SetFocus();
    // A root is a heading with no element behind it, so there is nowhere to go. Its child stands
    // for a reference and can be followed.
    p->m_tree.SelectItem(p->m_functClassesRoot);
    EXPECT_FALSE(p->canGoToReference());   // a root
    p->m_tree.SelectItem(p->m_tree.GetChildItem(p->m_functClassesRoot));
    p->m_tree.SetFocus();
    EXPECT_TRUE(p->canGoToReference());
    // Following the reference changes the manager's current element to the target, here FC_Body in
    // the other layer, and not to the reference object itself.
    p->goToReferencedItem();
    ODBObjectPtr current(manager.getCurrentElement(), false);
    EXPECT_EQ(current.get(), body.object());
}

}  // namespace
