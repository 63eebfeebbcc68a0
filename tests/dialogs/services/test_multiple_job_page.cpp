// The multiple-ECU job page: its reference tree of functional classes and diagnostic layers,
// the audience boxes, and the prog codes with their libraries as on the single-ECU job page.
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dialogs/services/MultipleECUJobDlg.h"
#include "hub/ItemInfo.h"
#include "page_fixture.h"
#include "selection_answer.h"
#include "tests/support/import_testdata.h"
#include "tests/support/list_rows.h"

using namespace svctest;
using kelmot::test::PromptScript;

namespace multijobtest {

// "root: child, child | root: child" in tree order.
std::string treeText(CTreeCtrl& tree) {
    // Only two levels are read. A root without children ends in its colon, and a space goes before
    // each child, so one root with the child party reads "Functional classes: party".
    std::string out;
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
        if (!out.empty()) out += " | ";
        out += u8(tree.GetItemText(root)) + ":";
        for (HTREEITEM c = tree.GetChildItem(root); c; c = tree.GetNextSiblingItem(c)) out += " " + u8(tree.GetItemText(c));
    }
    return out;
}

// Looks only at the direct children of root and returns the first whose text matches exactly, or
// null if there is none.
HTREEITEM childNamed(CTreeCtrl& tree, HTREEITEM root, const char* name) {
    for (HTREEITEM c = tree.GetChildItem(root); c; c = tree.GetNextSiblingItem(c))
        if (u8(tree.GetItemText(c)) == name) return c;
    return nullptr;
}

// A job that references one functional class, party, and one layer, BV. The class feast and the
// variant EV exist but are not referenced, which leaves the tests something to add through the
// selection prompt.
struct MultipleJobPage : Pages {
    OmxMultipleEcuJobSpecPtr spec;
    OmxMultipleEcuJobPtr job;
    OmxFunctClassPtr party, feast;
    OmxEcuVariantPtr variant;
    void SetUp() override {
        Pages::SetUp();
        variant = container->appendEcuVariants();
        variant->setShortName(u"EV");
        // The IDs matter to the references: a target whose ID changes after the reference was made
        // is no longer found, as the delete test below shows.
        variant->setOdxId(u"EV.id");
        base->setOdxId(u"BV.id");
        spec = root()->appendMultipleEcuJobSpecs();
        spec->setShortName(u"SPEC");
        party = spec->appendFunctClasss();
        party->setShortName(u"party");
        party->setOdxId(u"FC.party");
        feast = spec->appendFunctClasss();
        feast->setShortName(u"feast");
        feast->setOdxId(u"FC.feast");
        job = spec->appendMultipleEcuJobs();
        job->setShortName(u"JOB");
        job->addFunctClassRefs(party.object());
        job->addDiagLayerRefs(base.object());
        db()->commit(true);
    }
    // The handles are let go before the base fixture's teardown, so that none of them outlives
    // what it closes down.
    void TearDown() override {
        spec = OmxMultipleEcuJobSpecPtr();
        job = OmxMultipleEcuJobPtr();
        party = feast = OmxFunctClassPtr();
        variant = OmxEcuVariantPtr();
        Pages::TearDown();
    }
    CMultipleECUJobDlg* open() { return show<CMultipleECUJobDlg>(job.object(), spec.object()); }
};

TEST_F(MultipleJobPage, NewAndDeleteInTheReferenceTree) {
    CMultipleECUJobDlg* page = open();
    ASSERT_TRUE(page);
    CTreeCtrl& tree = page->m_tree;
    EXPECT_EQ(treeText(tree), "Functional classes: party | Diag layers: BV");
    // The rows build on each other: each after text includes what the earlier rows added, so their
    // order matters. The item is a function because an added reference changes the tree, and a
    // handle taken when the table was built might no longer be good.
    struct Case {
        const char* what;
        std::function<HTREEITEM()> item;
        bool doubleClick;
        const char16_t* choice;   // null: cancelled
        const char* title;
        const char* after;
    };
    const Case cases[] = {
        {"cancelled", [&] { return page->m_diagLayersRoot; }, false, nullptr, "Select a diagnostic layer ",
         "Functional classes: party | Diag layers: BV"},
        {"New on the layers root", [&] { return page->m_diagLayersRoot; }, false, u"EV", "Select a diagnostic layer ",
         "Functional classes: party | Diag layers: BV EV"},
        {"a double click on a functional class", [&] { return childNamed(tree, page->m_functClassesRoot, "party"); }, true, u"feast",
         "Select functional class ", "Functional classes: party feast | Diag layers: BV EV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PromptScript script;
        std::string title;
        // The answer is set up before the command is given, because the prompt opens and has to be
        // answered while that command is still running.
        answerSelection(script, title, c.choice);
        tree.SetFocus();
        tree.SelectItem(c.item());
        if (c.doubleClick) {
            // A double click is given as the notification the tree would send to its parent, with
            // window, control ID and code filled in by hand. It must open the same kind of prompt
            // as New does on that half of the tree.
            NMHDR hdr{tree.GetSafeHwnd(), static_cast<UINT_PTR>(tree.GetDlgCtrlID()), static_cast<UINT>(NM_DBLCLK)};
            page->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
        } else {
            manager.notifyNewCommand();
        }
        // Nothing left in the script proves that the prompt did appear, also in the cancelled
        // case, where the tree alone could not tell.
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(treeText(tree), c.after);
    }
    // Each half began with one reference and gained one; the cancelled prompt added nothing.
    EXPECT_EQ(job->getDiagLayerRefsCount(), 2u);
    EXPECT_EQ(job->getFunctClassRefsCount(), 2u);

    // Delete on a root does nothing; on a child it removes exactly that reference.
    const auto before = modelState();
    tree.SetFocus();
    tree.SelectItem(page->m_diagLayersRoot);
    manager.notifyDeleteCommand();
    EXPECT_EQ(modelState(), before);
    tree.SelectItem(childNamed(tree, page->m_diagLayersRoot, "BV"));
    manager.notifyDeleteCommand();
    EXPECT_EQ(treeText(tree), "Functional classes: party feast | Diag layers: EV");
    ASSERT_EQ(job->getDiagLayerRefsCount(), 1u);
    // The count alone would not tell which reference went. The one left must be the variant, now
    // at index 0.
    EXPECT_EQ(job->getDiagLayerRefsTarget(0).get(), variant.object());
    tree.SelectItem(childNamed(tree, page->m_functClassesRoot, "party"));
    manager.notifyDeleteCommand();
    EXPECT_EQ(treeText(tree), "Functional classes: feast | Diag layers: EV");
    // Undo and redo, as the document's commands run them, rebuild the tree.
    db()->undo();
    manager.notifyReload();
    kelmot::test::pump();
    EXPECT_EQ(treeText(tree), "Functional classes: party feast | Diag layers: EV");
    db()->redo();
    manager.notifyReload();
    kelmot::test::pump();
    EXPECT_EQ(treeText(tree), "Functional classes: feast | Diag layers: EV");
}

// Both halves are overwritten with a marker text, then one element is changed. A half that is
// rebuilt gets its text from the model again, and the other half still reads "stale".
TEST_F(MultipleJobPage, AChangedElementRebuildsOnlyItsHalf) {
    CMultipleECUJobDlg* page = open();
    ASSERT_TRUE(page);
    CTreeCtrl& tree = page->m_tree;
    // Items that are not rebuilt keep this text.
    auto markBoth = [&] {
        for (HTREEITEM root : {page->m_functClassesRoot, page->m_diagLayersRoot})
            tree.SetItemText(tree.GetChildItem(root), u"stale");
    };
    markBoth();
    party->setShortName(u"party2");
    db()->commit(true);
    EXPECT_EQ(treeText(tree), "Functional classes: party2 | Diag layers: stale");
    // The first change has already replaced the marker under the functional classes, so both
    // halves are marked anew before the layer is changed.
    markBoth();
    // The OID is not part of the item's text, yet this change must rebuild the layers half too:
    // the marker gives way to the unchanged name BV.
    base->setOid(u"OID-1");
    db()->commit(true);
    EXPECT_EQ(treeText(tree), "Functional classes: stale | Diag layers: BV");
    // The item data holds a pointer to a CItemInfo. After the rebuild the new item must have a
    // record that leads to the same layer.
    auto* record = reinterpret_cast<CItemInfo*>(tree.GetItemData(tree.GetChildItem(page->m_diagLayersRoot)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getObject(), base.object());
    // A renamed layer still answers the reference, which names the layer's document by its new
    // name: the item shows it.
    base->setShortName(u"BV_RENAMED");
    db()->commit(true);
    // Nothing was marked again before the renaming, so "stale" here is still the second marking:
    // the functional classes have been left alone through both layer changes.
    EXPECT_EQ(treeText(tree), "Functional classes: stale | Diag layers: BV_RENAMED");
    EXPECT_EQ(job->getDiagLayerRefsTarget(0).get(), base.object());
}

// Delete takes the selected reference out whether or not its target is still found, and only
// that one: a dangling reference must not stay in the job for good.
TEST_F(MultipleJobPage, DeleteRemovesAReferenceWhetherOrNotItResolves) {
    // resolves says whether the item should still lead to an object once breakIt has run. It
    // affects the expected text and record, but not the expected outcome of Delete.
    struct Case {
        const char* what;
        bool layers;      // under "Diag layers", else "Functional classes"
        bool resolves;
        std::function<void(OmxFunctClassPtr&, OmxEcuVariantPtr&)> breakIt;   // null: left as it is
    };
    const Case cases[] = {
        {"a functional class", false, true, nullptr},
        {"a functional class whose ID changed", false, false,
         [](OmxFunctClassPtr& fc, OmxEcuVariantPtr&) { fc->setOdxId(u"FC.changed"); }},
        {"a functional class removed", false, false,
         [this](OmxFunctClassPtr& fc, OmxEcuVariantPtr&) { spec->removeFunctClasss(fc.object()); }},
        {"a diagnostic layer", true, true, nullptr},
        {"a diagnostic layer whose ID changed", true, false,
         [](OmxFunctClassPtr&, OmxEcuVariantPtr& ev) { ev->setOdxId(u"EV.changed"); }},
        {"a diagnostic layer removed", true, false,
         [this](OmxFunctClassPtr&, OmxEcuVariantPtr& ev) { container->removeEcuVariants(ev.object()); }},
    };
    // Numbers the cases from 1. The digit is made by adding n to u'0', which works up to nine
    // cases; there are six. Objects of earlier cases stay in the database, so the number in the
    // IDs keeps them from answering a later case's reference.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A job of its own per case: references to party and cls, to BV and lay; the case's one last.
        const std::u16string id(1, static_cast<char16_t>(u'0' + ++n));
        OmxFunctClassPtr cls = spec->appendFunctClasss();
        cls->setShortName(u"cls");
        cls->setOdxId(u"FC.cls" + id);
        OmxEcuVariantPtr lay = container->appendEcuVariants();
        lay->setShortName(u"lay" + id);
        lay->setOdxId(u"EV.lay" + id);
        OmxMultipleEcuJobPtr caseJob = spec->appendMultipleEcuJobs();
        caseJob->setShortName(u"JOB" + id);
        caseJob->addFunctClassRefs(party.object());
        caseJob->addFunctClassRefs(cls.object());
        caseJob->addDiagLayerRefs(base.object());
        caseJob->addDiagLayerRefs(lay.object());
        // The target is changed or removed only after the references were added, so the job keeps
        // a reference to an ID that nothing answers to any more.
        if (c.breakIt) c.breakIt(cls, lay);
        db()->commit(true);
        // The same number in narrow text, for the expected strings. Case 2 expects "->   FC.cls2
        // (unresolved)", and case 5 expects "->   lay5::EV.lay5 (unresolved)": a layer reference
        // also shows the document's name before the ID.
        const std::string layName = "lay" + std::to_string(n);

        CMultipleECUJobDlg* page = show<CMultipleECUJobDlg>(caseJob.object(), spec.object());
        ASSERT_TRUE(page);
        CTreeCtrl& tree = page->m_tree;
        HTREEITEM root = c.layers ? page->m_diagLayersRoot : page->m_functClassesRoot;
        // The second child is the case's own reference, because it was added after the one to
        // party or BV.
        HTREEITEM item = tree.GetNextSiblingItem(tree.GetChildItem(root));
        ASSERT_TRUE(item);
        auto* record = reinterpret_cast<CItemInfo*>(tree.GetItemData(item));
        ASSERT_NE(record, nullptr);
        // A dangling reference still has a record; only the object in it is null.
        EXPECT_EQ(record->getObject() != nullptr, c.resolves);
        // One that resolves to nothing shows as a reference field shows it.
        if (!c.resolves)
            EXPECT_EQ(u8(tree.GetItemText(item)),
                      "->   " + (c.layers ? layName + "::EV." + layName : "FC.cls" + std::to_string(n)) + " (unresolved)");
        const auto undoBefore = undoCount();
        tree.SetFocus();
        tree.SelectItem(item);
        manager.notifyDeleteCommand();
        // One Delete must be one undo step, for a dangling reference as well.
        EXPECT_EQ(undoCount(), undoBefore + 1);
        // Only the half under test loses a reference: with layers set, 2 functional classes and 1
        // layer remain, otherwise 1 and 2. The targets at index 0 then show that the first
        // reference of each half was spared.
        ASSERT_EQ(caseJob->getFunctClassRefsCount(), c.layers ? 2u : 1u);
        ASSERT_EQ(caseJob->getDiagLayerRefsCount(), c.layers ? 1u : 2u);
        EXPECT_EQ(caseJob->getFunctClassRefsTarget(0).get(), party.object());
        EXPECT_EQ(caseJob->getDiagLayerRefsTarget(0).get(), base.object());
        EXPECT_EQ(treeText(tree), c.layers ? "Functional classes: party cls | Diag layers: BV"
                                           : "Functional classes: party | Diag layers: BV " + layName);
    }
}

TEST_F(MultipleJobPage, AudienceBoxesAndListCommands) {
    // Without AUDIENCE the boxes show nothing and write nothing.
    CMultipleECUJobDlg* page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_development.GetCheck(), BST_UNCHECKED);
    // The page is left before the model changes, so the next open() has to read the audience
    // afresh.
    manager.selectElement(nullptr, true);
    // Creates the audience and sets this one flag only. The supplier flag stays absent, which the
    // check on its box below relies on.
    job->getOrCreateAudience()->setIsDevelopment(true);
    db()->commit(true);
    page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->m_development.GetCheck(), BST_CHECKED);
    // IS-SUPPLIER absent: true, as ODX reads it.
    EXPECT_EQ(page->m_supplier.GetCheck(), BST_CHECKED);

    // Two negative output parameters deleted together, and a new prog code.
    manager.selectElement(nullptr, true);
    // The tab is stored before the page opens, and the page must come up on it. Tab 3 holds the
    // negative output parameters, whose rows are selected next.
    setTabPage(u"MultipleECUJob", 3);
    for (const char16_t* name : {u"N1", u"N2", u"N3"}) job->appendNegOutputParams()->setShortName(name);
    db()->commit(true);
    page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->currentTab(), 3);
    const std::vector<std::string> selected = kelmot::test::selectListRows(page->m_negOutputs, 0, 2);
    // The name that should survive is read from the list instead of being assumed to be N3, so the
    // check holds whatever order the rows are shown in.
    const std::string kept = u8(page->m_negOutputs.GetItemText(2, 0));
    manager.notifyDeleteCommand();
    ASSERT_EQ(job->getNegOutputParamsCount(), 1u);
    EXPECT_EQ(u8(CString(job->getNegOutputParams(0).object()->getShortName().c_str())), kept);
    EXPECT_EQ(std::find(selected.begin(), selected.end(), kept), selected.end());
    // In MFC, SetCurSel sends no TCN_SELCHANGE, so the page is told directly to show the tab.
    page->m_tabs.SetCurSel(0);
    page->showCurrentTab();
    // The New command names no target; the focus decides which list it goes to.
    page->m_progCodes.SetFocus();
    manager.notifyNewCommand();
    EXPECT_EQ(job->getProgCodesCount(), 1u);
    EXPECT_EQ(page->m_libraries.GetItemCount(), 0);
    // A prog code is found by its position.
    EXPECT_TRUE(page->selectSubElementByPath(CString(ODBObjectPtr(job->getProgCodes(0).object())->getPath().c_str())));
    // The job has a single prog code, so position 5 finds nothing and the call must report that.
    EXPECT_FALSE(page->selectSubElementByPath(u"<ProgCode::5>"));
}

TEST_F(MultipleJobPage, TheJobOfARealFile) {
    if (!kelmot::test::importTestFile(db(), "odxtools/somersault.pdx") ||
        !kelmot::test::importTestFile(db(), "odxtools/from-tests/multiple_ecu_jobs.odx-m"))
        GTEST_SKIP() << "somersault.pdx or multiple_ecu_jobs.odx-m is not there";
    // The search ends at the first paloma found in a spec named mecuj_test. The spec is tested by
    // name first, so a job of that name in another spec is not taken.
    OmxMultipleEcuJobPtr paloma;
    for (uint32_t s = 0; s < root()->getMultipleEcuJobSpecsCount() && !paloma; ++s)
        if (OmxMultipleEcuJobSpecPtr sp = root()->getMultipleEcuJobSpecs(s); sp.object()->getShortName() == u"mecuj_test")
            paloma = sp->findMultipleEcuJobs(u"paloma");
    ASSERT_TRUE(paloma);
    CMultipleECUJobDlg* page = show<CMultipleECUJobDlg>(paloma.object(), paloma.object()->getParent());
    ASSERT_TRUE(page);
    // An unresolved reference would show as "->   ... (unresolved)", so the plain names also tell
    // that all three references found their targets.
    EXPECT_EQ(treeText(page->m_tree), "Functional classes: session party | Diag layers: somersault_lazy");
    EXPECT_EQ(page->m_development.GetCheck(), BST_CHECKED);
    EXPECT_EQ(page->m_progCodes.GetItemCount(), 1);
    // A fixed size, so that captures of the page can be compared from run to run.
    page->GetQWidget()->resize(760, 640);
    kelmot::test::pump();
    kelmot::test::captureWindow(page, "multiple_ecu_job_page.png");
}

}  // namespace multijobtest
