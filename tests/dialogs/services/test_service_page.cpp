// The service page: its fields, tabs, the bit mask of the positive-response suppression, and the
// references to simple and complex comparams with the value panel of the selected complex one.
#include <gtest/gtest.h>

#include <algorithm>

#include "appconfig/settings.h"
#include "dialogs/services/BaseValueDialog.h"
#include "dialogs/services/DiagCommPropsDialog.h"
#include "dialogs/services/DiagServiceDialog.h"
#include "document/KelEdiXDoc.h"
#include "page_fixture.h"
#include "panels/PanelSelectors.h"
#include "panels/resources/panel_resource.h"
#include "dialogs/services/resources/page_resource.h"
#include "platform/orvadb/odx/odx_import.h"
#include "tests/support/naming_frame.h"

using namespace svctest;

namespace {

// Drives the service page through the fixture's pane and compares what its fields, tabs, lists and
// value panel show with the model. The setup commits one service in the base variant and a subset
// with two simple comparams and a complex one. Tests add references with refTo, commit, and only
// then open the page, so that undo counts and model states taken later measure the page's own
// work. Selecting a null element closes the page again. Many checks follow a change without a
// message pump, since the page has to react while the change is being made.
struct ServicePage : Pages {
    OmxDiagServicePtr service;
    OmxComparamSubsetPtr subset;
    OmxComparamPtr simpleA, simpleB;
    OmxComplexComparamPtr complexA;

    void SetUp() override {
        Pages::SetUp();
        service = OmxDiagServicePtr(OmxDiagLayerPtr(base.object())->appendDiagComms(14));
        service->setShortName(u"S");
        subset = root()->appendComparamSubsets();
        subset->setShortName(u"CPS");
        simpleA = comparam(u"CP_A");
        simpleB = comparam(u"CP_B");
        complexA = subset->appendComplexComparams();
        complexA->setShortName(u"CP_CX");
        complexA->setOdxId(u"CP_CX.id");
        db()->commit(true);
    }
    void TearDown() override {
        // Tests store lambdas here that capture their locals by reference. The selectors are
        // reached through a shared accessor, so they are reset before a later test could call into
        // a stack frame that is gone.
        panelSelectors() = PanelSelectors{};
        // The handles are emptied before the base teardown runs; as members they would otherwise
        // live on until the fixture is destroyed.
        service = OmxDiagServicePtr();
        subset = OmxComparamSubsetPtr();
        simpleA = simpleB = OmxComparamPtr();
        complexA = OmxComplexComparamPtr();
        Pages::TearDown();
    }
    // Needs the subset to exist already. The id is derived from the name, CP_A giving CP_A.id, so
    // distinct names give distinct ids. Committing is left to the caller.
    OmxComparamPtr comparam(const char16_t* name) {
        OmxComparamPtr c = subset->appendComparams();
        c->setShortName(name);
        c->setOdxId((std::u16string(name) + u".id").c_str());
        return c;
    }
    // Appends first and sets the target second, so whoever reacts to the insertion sees a
    // reference without a target. A test below relies on this order. Nothing is committed here.
    OmxComparamRefPtr refTo(ODBObject* target) {
        OmxComparamRefPtr r = service->appendComparamRefs();
        r->setTargetTarget(target);
        return r;
    }
    CDiagServiceDialog* open() { return show<CDiagServiceDialog>(service.object(), base.object()); }
    // Collects the row objects from top to bottom as raw pointers, so that two orders can be
    // compared by identity rather than by cell text.
    static std::vector<ODBObject*> rows(CEditListControl& list) {
        std::vector<ODBObject*> out;
        for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.getRowObject(i).get());
        return out;
    }
};

TEST_F(ServicePage, ShowingAndClosingWriteNothingAndTheTabsShowTheirParts) {
    const auto before = modelState();
    CDiagServiceDialog* page = open();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isReadOnly());
    ASSERT_TRUE(page->diagCommPanel());
    // The frame ends 8 pixels below the panel's tree.
    CRect frame, tree;
    page->m_diagCommFrame.GetWindowRect(&frame);
    page->diagCommPanel()->m_tree.GetWindowRect(&tree);
    // The two pixels of tolerance allow for rounding in the layout.
    EXPECT_NEAR(frame.bottom, tree.bottom + 8, 2);
    struct Case { int tab; bool messages, simple, complex, value; };
    // Each entry holds the tab index and the expected visibility of the four parts. Tab 2 is the
    // one that shows two of them, the complex list and the value frame.
    const Case cases[] = {{0, true, false, false, false}, {1, false, true, false, false}, {2, false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // Setting the selection from code sends no selection-change notification, so the parts are
        // switched by the explicit call that follows.
        page->m_tabs.SetCurSel(c.tab);
        page->showCurrentTab();
        EXPECT_EQ(page->m_messagesFrame.IsWindowVisible() != 0, c.messages);
        EXPECT_EQ(page->m_simpleList.IsWindowVisible() != 0, c.simple);
        EXPECT_EQ(page->m_complexList.IsWindowVisible() != 0, c.complex);
        EXPECT_EQ(page->m_valueFrame.IsWindowVisible() != 0, c.value);
    }
    // The page reopens on that tab.
    manager.selectElement(nullptr, true);
    // The loop above ended on tab 2, so that is the index the closed page must have left in the
    // settings.
    EXPECT_EQ(getTabPage(u"DiagService"), 2);
    page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->currentTab(), 2);
    EXPECT_FALSE(page->valuePanel());   // an empty complex list, an empty frame
    page->SendMessage(WM_HELP, 0, 0);
    EXPECT_EQ(topics.back(), "Kelmot.chm::/Html/C918BA179404A54CA7DCDE62F2EC88D1.html");
    // Any non-null path shows the properties panel's first tab.
    page->diagCommPanel()->m_tabs.SetCurSel(3);
    // Moves the properties panel away from its first tab, so the return to tab 0 below is a
    // visible effect of the path call.
    page->diagCommPanel()->showCurrentTab();
    EXPECT_TRUE(page->selectSubElementByPath(u"anything"));
    EXPECT_EQ(page->diagCommPanel()->currentTab(), 0);
    manager.selectElement(nullptr, true);
    EXPECT_EQ(modelState(), before);
}

TEST_F(ServicePage, AServiceTheLayerOnlyRefersToIsReadOnly) {
    OmxEcuVariantPtr variant = container->appendEcuVariants();
    variant->setShortName(u"EV");
    service->setOdxId(u"S.id");
    // The variant gets a reference, while the service itself stays in the base variant. The same
    // service is then shown from both places, and only the layer passed to show as its location
    // differs in the model.
    variant->addDiagCommRefs(service.object());
    db()->commit(true);
    // Only with a document: the test registers the page with one.
    registerPageWithDocument<CDiagServiceDialog>("CDiagServiceDialog");
    CDiagServiceDialog* page = show<CDiagServiceDialog>(service.object(), variant.object());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isReadOnly());
    EXPECT_FALSE(page->m_cyclic.IsWindowEnabled());
    manager.selectElement(nullptr, true);
    // Puts the usual registration back before the second half, which shows the service from the
    // layer that holds it and expects an editable page.
    registerServicePages();
    page = show<CDiagServiceDialog>(service.object(), base.object());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isReadOnly());
}

// ---------------------------------------------------------------- the bit mask

TEST_F(ServicePage, WithoutASuppressionObjectTheFieldsStayUnbound) {
    CDiagServiceDialog* page = open();
    ASSERT_TRUE(page);
    CString text;
    page->m_bitMask.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    const auto before = modelState();
    // There is no object to receive this text. The field must not create one as a side effect,
    // which the unchanged model state confirms.
    page->m_bitMask.SetWindowText(u"FF");
    EXPECT_FALSE(service->getPosResponseSuppressable());
    EXPECT_EQ(modelState(), before);
    manager.selectElement(nullptr, true);
    // With one, the page shows the mask in hexadecimal digits, as its label says, and takes them.
    service->getOrCreatePosResponseSuppressable()->setBitMask(u"0132");
    db()->commit(true);
    page = open();
    ASSERT_TRUE(page);
    page->GetDlgItemText(IDC_SRV_BITMASK_LABEL, text);
    EXPECT_EQ(u8(text), "BitMask (Hex)");
    page->m_bitMask.GetWindowText(text);
    // The leading zero matters: the mask is carried as text, and a round trip through a number
    // would show 132.
    EXPECT_EQ(u8(text), "0132");
    page->m_bitMask.SetWindowText(u"1F0");
    // Read back without a commit or a change of focus, so the field has to write to the model as
    // soon as its text changes.
    EXPECT_EQ(u8(service->getPosResponseSuppressable()->getBitMask()), "1F0");
}

// ---------------------------------------------------------------- comparam references

TEST_F(ServicePage, EachReferenceInExactlyOneListInTheServicesOrder) {
    OmxComparamPtr simpleC = comparam(u"CP_C");
    OmxComplexComparamPtr complexB = subset->appendComplexComparams();
    complexB->setShortName(u"CP_AX");   // sorts before CP_CX
    complexB->setOdxId(u"CP_AX.id");
    // Neither ascending nor descending by name: a sort would show.
    OmxComparamRefPtr b = refTo(simpleB.object()), cx = refTo(complexA.object()), a = refTo(simpleA.object());
    // A reference without a target belongs in neither list. The service ends up with six
    // references, of which the lists show three and two.
    OmxComparamRefPtr none = service->appendComparamRefs();
    OmxComparamRefPtr c = refTo(simpleC.object()), cx2 = refTo(complexB.object());
    OmxDiagServicePtr other(OmxDiagLayerPtr(base.object())->appendDiagComms(14));
    db()->commit(true);
    CDiagServiceDialog* page = open();
    ASSERT_TRUE(page);
    // By name the expected orders read CP_B, CP_A, CP_C and CP_CX, CP_AX, which is the order of
    // appending within each kind.
    const std::vector<ODBObject*> simpleOrder{b.object(), a.object(), c.object()}, complexOrder{cx.object(), cx2.object()};
    EXPECT_EQ(rows(page->m_simpleList), simpleOrder);
    EXPECT_EQ(rows(page->m_complexList), complexOrder);
    // The complex list's first row shows its value panel at once, built once.
    ASSERT_TRUE(page->valuePanel());
    EXPECT_EQ(page->valuePanel()->owner(), cx.object());
    EXPECT_EQ(page->rowPanelsBuilt(), 1);
    // Rebuilt by an insertion elsewhere and by a reload: still in that order.
    other->appendComparamRefs();
    // The insertion into the other service is not committed, so the lists are checked right after
    // the rebuild it sets off.
    EXPECT_EQ(rows(page->m_simpleList), simpleOrder);
    EXPECT_EQ(rows(page->m_complexList), complexOrder);
    page->m_simpleList.onReload();
    page->m_complexList.onReload();
    EXPECT_EQ(rows(page->m_simpleList), simpleOrder);
    EXPECT_EQ(rows(page->m_complexList), complexOrder);
    // Cell objects: the comparam, the reference's description, the reference.
    EXPECT_EQ(comparamRefCell(a.object(), 0, false).get(), simpleA.object());
    EXPECT_EQ(comparamRefCell(a.object(), 2, false).get(), a.object());
    // The cell object is fetched before the reference's description is read, so both sides agree
    // even if the fetch itself had to create it.
    ODBObjectPtr description = comparamRefCell(a.object(), 1, true);
    EXPECT_EQ(description.get(), a->getDescription().object());
    EXPECT_EQ(complexComparamRefCell(cx.object(), 6, false).get(), complexA.object());
}

TEST_F(ServicePage, SelectingASimpleRowShowsTheFirstComplexPanelAndInsertsRebuild) {
    OmxComplexComparamPtr complexB = subset->appendComplexComparams();
    complexB->setShortName(u"CP_CX2");
    complexB->setOdxId(u"CP_CX2.id");
    OmxComparamRefPtr a = refTo(simpleA.object()), c1 = refTo(complexA.object()), c2 = refTo(complexB.object());
    // Made before the page: a new element of the location is selected by the Data Navigator.
    OmxDiagServicePtr other(OmxDiagLayerPtr(base.object())->appendDiagComms(14));
    db()->commit(true);
    CDiagServiceDialog* page = open();
    ASSERT_TRUE(page);
    // Moves the panel to the second complex reference first. Otherwise the panel would already
    // stand on row 0 and the next step could not show that it moves there.
    manager.notifyListSelection(c2.object());
    EXPECT_EQ(page->valuePanel()->owner(), c2.object());
    manager.notifyListSelection(a.object());
    ASSERT_TRUE(page->valuePanel());
    // Row 0 is c1, so choosing a simple row resets the complex list and its panel instead of
    // leaving them on c2.
    EXPECT_EQ(page->valuePanel()->owner(), page->m_complexList.getRowObject(0).get());
    EXPECT_EQ(page->m_complexList.getCurrentRow(), 0);
    // A reference inserted anywhere (another service) rebuilds both lists.
    page->m_tabs.SetCurSel(1);
    page->showCurrentTab();
    refTo(simpleB.object());   // into this service, target set after the insert
    EXPECT_EQ(page->m_simpleList.GetItemCount(), 1);   // rebuilt while its target was not set yet
    // The new reference has its target by now, but setting it rebuilt nothing. This insertion into
    // another service does: the simple list grows from 1 row to 2, while the complex list keeps c1
    // and c2.
    other->appendComparamRefs();
    EXPECT_EQ(page->m_simpleList.GetItemCount(), 2);
    EXPECT_EQ(page->m_complexList.GetItemCount(), 2);
}

TEST_F(ServicePage, NewComplexReferenceTakesAllDefaultValuesInOrder) {
    OmxComplexPhysicalDefaultValuePtr defaults = complexA->getOrCreateComplexPhysicalDefaultValue();
    // Builds two complex values with three entries each, a1 to a3 and b1 to b3, so both the
    // grouping and the order can be recognised in the copied result.
    for (const char16_t* prefix : {u"a", u"b"}) {
        OmxComplexValuePtr v = defaults->appendComplexValues();
        for (int i = 1; i <= 3; ++i)
            OmxSimpleValuePtr(v->appendValues(329))->setContent((std::u16string(prefix) + char16_t(u'0' + i)).c_str());
    }
    db()->commit(true);
    CDiagServiceDialog* page = open();
    ASSERT_TRUE(page);
    int asked = 0;
    bool choose = false;
    // Stands in for the selection dialog. The target is written only when the result is true, and
    // choose is captured by reference, so the same lambda serves the cancelled and the confirmed
    // round.
    panelSelectors().selectComplexComparam = [&](OmxComplexComparamPtr& target, ODBObject* s, DbManager*) {
        ++asked;
        EXPECT_EQ(s, service.object());
        if (choose) target = complexA;
        return choose;
    };
    page->m_tabs.SetCurSel(2);
    page->showCurrentTab();
    // The new command names no list; the focus tells which of the two it is meant for. It is set
    // again before the second command.
    page->m_complexList.SetFocus();
    // Cancelled: nothing.
    const auto before = modelState();
    manager.notifyNewCommand();
    EXPECT_EQ(asked, 1);
    // The selector was asked once, yet no reference remains, so cancelling must leave neither an
    // element nor an undo step behind.
    EXPECT_EQ(service->getComparamRefsCount(), 0u);
    EXPECT_EQ(modelState(), before);
    // Chosen: one reference, its value of six entries, one undo step.
    choose = true;
    page->m_complexList.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(service->getComparamRefsCount(), 1u);
    OmxComparamRefPtr ref = service->getComparamRefs(0);
    EXPECT_EQ(ref->getTargetTarget().get(), complexA.object());
    OmxComplexValuePtr value(ref->getValue().object());
    ASSERT_TRUE(value);
    // Joining the contents checks count and order together: the two default values are flattened
    // into one value, and a missing, doubled or swapped entry would change the string.
    std::string entries;
    for (uint32_t i = 0; i < value->getValuesCount(); ++i)
        entries += u8(CString(OmxSimpleValuePtr(value->getValues(i).object())->getContent().c_str()));
    EXPECT_EQ(entries, "a1a2a3b1b2b3");
    EXPECT_EQ(page->m_complexList.GetItemCount(), 1);
    EXPECT_EQ(page->m_complexList.getCurrentRow(), 0);
    ASSERT_TRUE(page->valuePanel());
    EXPECT_EQ(page->valuePanel()->values().size(), 6u);
    // The first part of the model state is the undo count, so the reference, its target and its
    // six entries together must cost a single step.
    EXPECT_EQ(undoCount(), before.first + 1);
}

TEST_F(ServicePage, NewSimpleReferenceAndDeleteLeaveTheComparams) {
    refTo(simpleA.object());
    refTo(simpleA.object());   // a duplicate reference is accepted
    db()->commit(true);
    CDiagServiceDialog* page = open();
    ASSERT_TRUE(page);
    // Answers at once with CP_B, which has no reference yet, so the new row differs from the two
    // CP_A rows above it.
    panelSelectors().selectComparam = [&](OmxComparamPtr& target, ODBObject*, DbManager*) {
        target = simpleB;
        return true;
    };
    page->m_tabs.SetCurSel(1);
    page->showCurrentTab();
    page->m_simpleList.SetFocus();
    manager.notifyNewCommand();
    ASSERT_EQ(page->m_simpleList.GetItemCount(), 3);
    EXPECT_EQ(page->m_simpleList.getCurrentRow(), 2);
    // The new row is last, as its reference, and editable like the others.
    EXPECT_EQ(page->m_simpleList.getRowObject(2).get(), service->getComparamRefs(2).object());
    ASSERT_TRUE(page->m_simpleList.getLineData(2));
    EXPECT_FALSE(page->m_simpleList.getLineData(2)->locked);
    // Two of three selected: those references go, without a question; the comparams stay.
    page->m_simpleList.SetFocus();
    page->m_simpleList.setCurrentRow(0);
    // Rows 0 and 1 are the duplicate references to CP_A. With both selected, the delete has to
    // leave only the new reference to CP_B.
    page->m_simpleList.toggleRowSelection(0);
    page->m_simpleList.toggleRowSelection(1);
    // Held before the delete, because the row numbers shift once the two rows above are gone.
    ODBObjectPtr kept = page->m_simpleList.getRowObject(2);
    // Records prompts while the command runs; its empty log shows that no question was asked.
    kelmot::test::PromptScript none;
    manager.notifyDeleteCommand();
    EXPECT_EQ(none.log().size(), 0u);
    ASSERT_EQ(service->getComparamRefsCount(), 1u);
    EXPECT_EQ(service->getComparamRefs(0).object(), kept.get());
    EXPECT_EQ(subset->getComparamsCount(), 2u);
}

TEST_F(ServicePage, TheValuePanelGoesWithItsReferenceWhateverHasTheFocus) {
    OmxComparamRefPtr cx = refTo(complexA.object());
    db()->commit(true);
    // The first round removes the reference under an editable page, the second while edits are
    // blocked. The panel has to go in both, so its removal must not depend on the page being
    // writable.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CDiagServiceDialog* page = open();
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->valuePanel());
        if (round == 1) manager.setEditBlocked(true);   // and on a read-only page
        // The focus elsewhere: the reference goes by undo-like removal outside the page.
        page->m_bitMask.SetFocus();
        // The reference is removed directly in the model and the panel is checked on the next
        // line, with no messages pumped. It must therefore be dropped during the removal and not
        // outlive its owner.
        ASSERT_TRUE(service->removeComparamRefs(cx.object()));
        EXPECT_FALSE(page->valuePanel());
        manager.setEditBlocked(false);
        // Brings the reference back for the next round, after the block has been lifted.
        db()->undo();
        manager.selectElement(nullptr, true);
        // Read again from the service, so the next round works with the restored reference and not
        // with the handle from before the removal.
        cx = service->getComparamRefs(0);
    }
    // A reload drops it too.
    CDiagServiceDialog* page = open();
    ASSERT_TRUE(page->valuePanel());
    // The reference is still in the model this time, so the panel goes because of the reload
    // alone.
    page->onReload();
    EXPECT_FALSE(page->valuePanel());
}

// At the page's smallest width every field of the naming panel and of the top row ends inside,
// and the naming frame is tall enough for the rows the rule set shows.
TEST_F(ServicePage, TheNamingPanelAndTheTopRowShowWholeUnderBothRuleSets) {
    for (int ruleSet : {1, 2}) {
        SCOPED_TRACE(ruleSet);
        // Created before the page opens and destroyed after it is closed, so the naming panel is
        // built and laid out under this rule set throughout the round.
        RuleSet rules(ruleSet);
        CDiagServiceDialog* page = open();
        ASSERT_TRUE(page);
        frame->MoveWindow(0, 0, 250 + 760, 720);
        // Lets the resize be processed before any rectangle is read.
        kelmot::test::pump(20);
        CSubDialog* panel = page->m_nameFrame.getSubDialog();
        ASSERT_TRUE(panel);
        CRect frameRect, panelClient, pageClient;
        page->m_nameFrame.GetWindowRect(&frameRect);
        EXPECT_EQ(frameRect.Height(), kelmot::test::namingFramePixels(ruleSet));
        panel->GetClientRect(&panelClient);
        page->GetClientRect(&pageClient);
        int shownRows = 0;
        for (UINT id : {IDC_SHORTNAME, IDC_LONGNAME, IDC_LONGTI, IDC_DESC, IDC_ID, IDC_OID}) {
            CWnd* field = panel->GetDlgItem(id);
            // Which fields exist or are visible depends on the rule set, so the others are passed
            // over here and the number shown is checked after the loop.
            if (!field || !field->IsWindowVisible()) continue;
            ++shownRows;
            CRect r;
            field->GetWindowRect(&r);
            // GetWindowRect gives screen coordinates. After the conversion the right and bottom
            // edges can be compared with the client rectangle, which starts at zero.
            panel->ScreenToClient(&r);
            EXPECT_LE(r.right, panelClient.right) << id;
            EXPECT_LE(r.bottom, panelClient.bottom) << id;
        }
        // Keeps the loop from passing with nothing checked: of the six ids, four must be visible
        // under rule set 2 and three under rule set 1.
        EXPECT_EQ(shownRows, ruleSet == 2 ? 4 : 3);
        for (UINT id : {IDC_SRV_SUPPRESS_GROUP, IDC_SRV_PARAMREF}) {
            CRect r;
            page->GetDlgItem(id)->GetWindowRect(&r);
            page->ScreenToClient(&r);
            EXPECT_LE(r.right, pageClient.right) << id;
        }
        // The parameter reference keeps at least its template width for a parameter's name.
        CRect units(0, 0, 60, 12), reference;
        // Converts dialog units to pixels by the page's font. A horizontal unit is a quarter of
        // the base width, so with a base of 8 pixels the 60 units become 120.
        page->MapDialogRect(&units);
        page->GetDlgItem(IDC_SRV_PARAMREF)->GetWindowRect(&reference);
        EXPECT_GE(reference.Width(), units.Width());
        EXPECT_FALSE(kelmot::test::captureWindow(page, "service_page_rule_set_" + std::to_string(ruleSet) + ".png").empty());
        manager.selectElement(nullptr, true);
    }
}

TEST_F(ServicePage, CaptureOfASomersaultService) {
    std::filesystem::path dir = kelmot::test::testdataDir();
    // Without the sample file the test is skipped rather than failed, so a checkout lacking the
    // test data can still run the rest.
    if (dir.empty() || !std::filesystem::exists(dir / "odxtools/somersault.pdx"))
        GTEST_SKIP() << "somersault.pdx is not in the test data";
    ASSERT_NE(importPDXToDatabase(db(), orvadb::fromUtf8((dir / "odxtools/somersault.pdx").string()).c_str(), nullptr),
              kPdxImportFailed);
    db()->commit(true);
    opened();
    ODBObjectPtr found;
    OmxKelmotDbPtr r = root();
    ODBObjectPtr layerOfFound;
    // Both outer loops also test found, so the search ends with the first base variant that has a
    // matching service.
    for (uint32_t c = 0; c < r->getDiagLayerContainersCount() && !found; ++c)
        for (uint32_t b = 0; b < r->getDiagLayerContainers(c)->getBaseVariantsCount() && !found; ++b) {
            OmxBaseVariantPtr layer = r->getDiagLayerContainers(c)->getBaseVariants(b);
            // Runs to the end without a break, so if a layer held two services of that name the
            // later one would be taken. The layer is remembered along with it, since the page
            // needs both.
            for (uint32_t i = 0; i < layer->getDiagCommsCount(); ++i)
                if (layer->getDiagComms(i)->getShortName() == u"session_start") {
                    found = ODBObjectPtr(layer->getDiagComms(i).object());
                    layerOfFound = ODBObjectPtr(layer.object());
                }
        }
    ASSERT_TRUE(found);
    // Taken after the import is committed, so the comparison at the end covers only showing,
    // resizing, capturing and closing the page.
    const auto before = modelState();
    auto* page = show<CDiagServiceDialog>(found.get(), layerOfFound.get());
    ASSERT_TRUE(page);
    frame->MoveWindow(0, 0, 250 + 760, 720);
    kelmot::test::pump(20);
    EXPECT_FALSE(kelmot::test::captureWindow(page, "service_page_somersault.png").empty());
    manager.selectElement(nullptr, true);
    EXPECT_EQ(modelState(), before);
}

}  // namespace
