// Table rows and DTCs pasted as references: the inheritance test of their original's parent,
// the notice about the same parent and the question for one outside the inheritance.
#include "tests/clipboard/clipboard_fixture.h"

#include "platform/mfc/afxprompt.h"
#include "hub/LayerWalks.h"
#include "platform/orvadb/odb.h"
#include "tests/support/import_testdata.h"

using namespace cliptest;

namespace pastereferences {

// Base variant B (table A with row R1, DTC-DOP DA with DTC D1), ECU variant E inheriting from
// B (table TB, DTC-DOP DB), base variant B2 outside E's inheritance (table TC with row R1).
struct World {
    // Unlike in the insertion tests, the source is built inside the target database. A reference
    // has to lead to the original, so copy and original must share one database.
    Target target{nullptr};
    SmallSource s{target.root()};
    ODBObjectPtr tableA, rowA, dtcDopA, dtcA, variant, tableB, dtcDopB, other, tableC, rowC;
    ObjectClipboard clipboard;
    World() {
        tableA = add(s.dictionary.get(), "Tables", eOmxClass_Table, u"A");
        rowA = add(tableA.get(), "TableRows", eOmxClass_TableRow, u"R1");
        dtcDopA = add(s.dictionary.get(), "DtcDops", eOmxClass_DtcDop, u"DA");
        // A DTC hangs below a DTCS object, not directly below its DTC-DOP. Its parent id is
        // therefore that of the DTCS, which the inheritance test has to allow for.
        dtcA = add(child(dtcDopA.get(), "Dtcs", eOmxClass_Dtcs).get(), "Dtcs", eOmxClass_Dtc, u"D1");
        variant = add(s.container.get(), "EcuVariants", eOmxClass_EcuVariant, u"E");
        // This parent ref is all that makes E inherit from B. Without it tables of B would count
        // as outside, and the reference tests would meet the question instead.
        ref(add(variant.get(), "ParentRefs", eOmxClass_BaseVariantParentRef).get(), "Target")->setTarget(s.layer.get());
        ODBObjectPtr dictionary = child(variant.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
        tableB = add(dictionary.get(), "Tables", eOmxClass_Table, u"TB");
        dtcDopB = add(dictionary.get(), "DtcDops", eOmxClass_DtcDop, u"DB");
        // Left empty on purpose: it is the place where a referenced DTC of E is counted by
        // referencedDtcs().
        child(dtcDopB.get(), "Dtcs", eOmxClass_Dtcs);
        other = add(s.container.get(), "BaseVariants", eOmxClass_BaseVariant, u"B2");
        tableC = add(child(other.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec).get(), "Tables",
                     eOmxClass_Table, u"TC");
        // Has the same name as the row of table A but lies in a layer E does not inherit from, so
        // only the parent tells the two apart.
        rowC = add(tableC.get(), "TableRows", eOmxClass_TableRow, u"R1");
    }
    DbManager& m() { return target.manager; }
    // Copies the element, makes the layer current and the element's new owner the current element.
    ODBObjectPtr copyInto(const ODBObjectPtr& element, const ODBObjectPtr& layer, const ODBObjectPtr& owner) {
        // The copy is taken first; only then do the current layer and element move to the place of
        // the paste. The entry is tested before its item is fetched, so a failed copy gives a null
        // pointer.
        EXPECT_TRUE(clipboard.copy(element.get(), false));
        m().setCurrentDiagLayer(OmxDiagLayerPtr(layer.get()));
        m().selectElement(owner.get());
        OmxClipboardEntryPtr entry = clipboard.getEntry(0);
        return entry ? ODBObjectPtr(clipboard.getItem(0)) : ODBObjectPtr();
    }
    // One whole copy and paste. The parent id is read from the clipboard entry, as it names the
    // place of the original and not that of the copy. It is read after copyInto, which creates
    // that entry.
    ODBObjectPtr paste(const ODBObjectPtr& element, const ODBObjectPtr& layer, const ODBObjectPtr& owner,
                       std::vector<ODBObjectPtr>& newObjects, bool reuse = false) {
        ODBObjectPtr copy = copyInto(element, layer, owner);
        return pasteObject(m(), copy, {}, newObjects, clipboard.getEntry(0)->getSourceParentId(), reuse);
    }
};

// Referenced rows are objects of their own in TableRowRefs and are counted as items, while DtcRefs
// is a list of plain references and needs getReferenceCount.
size_t referencedRows(const ODBObjectPtr& table) {
    return orvadb::getItemCount(table.get(), memberOf(table.get(), "TableRowRefs"));
}
size_t referencedDtcs(const ODBObjectPtr& dtcDop) {
    ODBObjectPtr dtcs = child(dtcDop.get(), "Dtcs");
    return orvadb::getReferenceCount(dtcs.get(), memberOf(dtcs.get(), "DtcRefs"));
}

// The box types of the prompts that no script answered (their safe answer is taken).
struct UnscriptedPrompts {
    // The text in UTF-8 with the full type flags, in the order the prompts came.
    std::vector<std::pair<std::string, UINT>> seen;
    UnscriptedPrompts() {
        // The handler captures this object, so it must be replaced before the object goes away;
        // the destructor does that and installs one that fails the test on any prompt. Declare the
        // object ahead of the paste it is to watch.
        AfxSetUnexpectedPromptHandler(
            [this](const AfxPromptRequest& r) { seen.emplace_back(hubtest::u8(r.text), r.type); });
    }
    ~UnscriptedPrompts() {
        AfxSetUnexpectedPromptHandler([](const AfxPromptRequest& r) {
            ADD_FAILURE() << "unexpected prompt: " << hubtest::u8(r.text);
        });
    }
};

// These texts are compared in full with what the user would see, so a change of wording or
// punctuation in the paste code has to be made here too.
const char* const kRowSameTable = "A contained TableRow can not be added as referenced TableRow in the same Table!";
const char* const kDtcSameDop = "A contained Dtc can not be added as referenced Dtc in the same DtcDop!";
const char* const kRowOutside =
    "The original Table parent is not in the inheritance! Do you want to add the object as a contained Table Row?";
const char* const kDtcOutside =
    "The original DtcDop parent is not in the inheritance! Do you want to add the object as a contained Dtc?";

}  // namespace pastereferences

// Each case must bring up exactly one box and paste nothing. For the same parent that is a notice
// with OK; outside the inheritance it is a question, which goes unanswered here and counts as No.
TEST(PasteReferences, TheNoticesAndQuestionsWithTheirButtons) {
    struct Case {
        const char* what;
        bool dtc;
        bool sameParent;   // else outside the inheritance
        const char* text;
        UINT buttons;
    };
    const Case cases[] = {
        {"a row into its own table", false, true, pastereferences::kRowSameTable, MB_OK},
        {"a DTC into its own DTC-DOP", true, true, pastereferences::kDtcSameDop, MB_OK},
        {"a row from a table outside the inheritance", false, false, pastereferences::kRowOutside, MB_YESNO},
        {"a DTC from a DTC-DOP outside the inheritance", true, false, pastereferences::kDtcOutside, MB_YESNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pastereferences::World w;
        w.m().pasteAsReference = 1;
        ODBObjectPtr element, layer, owner;
        if (c.dtc) {
            element = w.dtcA;
            // For the DTC from outside, B2 is the current layer although the new owner DB belongs
            // to E. E inherits from B, so the question can appear only if the current layer is
            // what counts, not the layer of the owner.
            layer = c.sameParent ? w.s.layer : w.other;
            owner = c.sameParent ? w.dtcDopA : w.dtcDopB;
        } else {
            element = c.sameParent ? w.rowA : w.rowC;
            layer = c.sameParent ? w.s.layer : w.variant;
            owner = c.sameParent ? w.tableA : w.tableB;
        }
        std::vector<ODBObjectPtr> newObjects;
        pastereferences::UnscriptedPrompts prompts;
        ODBObjectPtr result = w.paste(element, layer, owner, newObjects);
        EXPECT_FALSE(result) << "nothing pasted (No is the answer of an unscripted question)";
        EXPECT_TRUE(newObjects.empty());
        // An ASSERT, because the next lines read element 0.
        ASSERT_EQ(prompts.seen.size(), 1u);
        EXPECT_EQ(prompts.seen[0].first, c.text);
        // The low four bits of a message box type hold the buttons, the higher ones the icon and
        // other options. A question with an icon, 0x24, leaves 4, which is MB_YESNO; MB_OK is 0.
        EXPECT_EQ(prompts.seen[0].second & 0xF, c.buttons);
    }
}

// The good case: B's table or DTC-DOP is inherited by E, so no copy is made. The owner in E gets
// one reference and pasteObject returns the original.
TEST(PasteReferences, AReferenceToTheOriginalInAnInheritedLayer) {
    struct Case {
        const char* what;
        bool dtc;
    };
    for (const Case& c : {Case{"a row of the base variant's table", false}, Case{"a DTC of the base variant", true}}) {
        SCOPED_TRACE(c.what);
        pastereferences::World w;
        w.m().pasteAsReference = 1;
        std::vector<ODBObjectPtr> newObjects;
        ODBObjectPtr result = c.dtc ? w.paste(w.dtcA, w.variant, w.dtcDopB, newObjects)
                                    : w.paste(w.rowA, w.variant, w.tableB, newObjects);
        EXPECT_EQ(result, c.dtc ? w.dtcA : w.rowA) << "the original is the result";
        EXPECT_EQ(newObjects.size(), 1u) << "announced like an insertion";
        EXPECT_EQ(c.dtc ? pastereferences::referencedDtcs(w.dtcDopB) : pastereferences::referencedRows(w.tableB), 1u);
        // The second pass reuses the referenced one: nothing more is added.
        std::vector<ODBObjectPtr> again;
        // Same clipboard entry, now with reuse on. The reference made above has to be found again,
        // so the result stays the same, nothing is announced and the count stays 1.
        ODBObjectPtr reused = pasteObject(w.m(), ODBObjectPtr(w.clipboard.getItem(0)), {}, again,
                                          w.clipboard.getEntry(0)->getSourceParentId(), true);
        EXPECT_EQ(reused, result);
        EXPECT_TRUE(again.empty());
        EXPECT_EQ(c.dtc ? pastereferences::referencedDtcs(w.dtcDopB) : pastereferences::referencedRows(w.tableB), 1u);
    }
}

// Two ways to the same outcome, a contained copy of R1 in TB and no reference. With mode 1 the
// user agrees to it; with mode 0 the parent is not looked at.
TEST(PasteReferences, YesToTheQuestionPastesAContainedCopyAndTheModeOffNeverAsks) {
    for (int referenceMode : {1, 0}) {
        SCOPED_TRACE(referenceMode ? "Yes to the question" : "the reference mode off");
        pastereferences::World w;
        w.m().pasteAsReference = static_cast<uint32_t>(referenceMode);
        kelmot::test::PromptScript script;
        // Queued for mode 1 only. remaining() being 0 at the end proves that the question was
        // really asked, and in mode 0 there is no answer ready for it.
        if (referenceMode) script.messageBox(u"The original Table parent is not in the inheritance!", IDYES);
        std::vector<ODBObjectPtr> newObjects;
        ODBObjectPtr result = w.paste(w.rowC, w.variant, w.tableB, newObjects);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->getParent(), w.tableB.get());
        EXPECT_EQ(name(result.get()), "R1");
        EXPECT_EQ(pastereferences::referencedRows(w.tableB), 0u);
        EXPECT_EQ(script.remaining(), 0u);
    }
}

// The rename stands for a removed original: the copy still says R1, but table A no longer has a
// row of that name. The parent is inherited, so no question is due, and the paste gives up without
// a reference.
TEST(PasteReferences, TheOriginalGoneFromItsTableAfterTheCopyPastesNothingSilently) {
    pastereferences::World w;
    w.m().pasteAsReference = 1;
    ODBObjectPtr copy = w.copyInto(w.rowA, w.variant, w.tableB);
    w.rowA->setShortName(u"RENAMED");
    std::vector<ODBObjectPtr> newObjects;
    EXPECT_FALSE(pasteObject(w.m(), copy, {}, newObjects, w.clipboard.getEntry(0)->getSourceParentId(), false));
    EXPECT_EQ(pastereferences::referencedRows(w.tableB), 0u);
}

TEST(PasteReferences, TheInheritanceTestFindsOnlyTablesAndDtcDops) {
    pastereferences::World w;
    w.m().setCurrentDiagLayer(OmxDiagLayerPtr(w.variant.get()));
    EXPECT_EQ(findSourceParentInInheritance(w.m(), w.tableA->getId(), eOmxClass_Table), w.tableA);
    // The DTC-DOP is found by the id of its DTCS, since that is the parent a copied DTC records.
    // Its own id is refused further down, while a table is found by its own id.
    EXPECT_EQ(findSourceParentInInheritance(w.m(), child(w.dtcDopA.get(), "Dtcs")->getId(), eOmxClass_DtcDop), w.dtcDopA);
    EXPECT_FALSE(findSourceParentInInheritance(w.m(), w.tableC->getId(), eOmxClass_Table)) << "B2 is not inherited";
    EXPECT_FALSE(findSourceParentInInheritance(w.m(), w.dtcDopA->getId(), eOmxClass_DtcDop)) << "by the DTCS's id";
    // The id is the valid one of table A; only the class is wrong, which must be enough for no
    // match.
    EXPECT_FALSE(findSourceParentInInheritance(w.m(), w.tableA->getId(), eOmxClass_DataObjectProp));
    // Kept for last, because the checks above need E as the current layer.
    w.m().setCurrentDiagLayer(OmxDiagLayerPtr());
    EXPECT_FALSE(findSourceParentInInheritance(w.m(), w.tableA->getId(), eOmxClass_Table)) << "no current layer";
}

// The same rule on an imported file and through DbManager::paste() instead of pasteObject, so the
// clipboard, the selection and the mode work together as in the program.
TEST(PasteReferences, OnRealDataARowAndADtcOfTheBaseVariantBecomeReferencesInAnInheritingEcuVariant) {
    // Declared before the Target that is given its address, so it is destroyed after it.
    ObjectClipboard clipboard;
    Target t(&clipboard);
    if (!kelmot::test::importTestFile(t.db(), "odxtools/somersault.pdx"))
        GTEST_SKIP() << "odxtools/somersault.pdx is not in the test data";
    ODBObject* container = orvadb::getItem(t.root(), memberOf(t.root(), "DiagLayerContainers"), 0);
    ODBObject* base = orvadb::getItem(container, memberOf(container, "BaseVariants"), 0);
    ODBObjectPtr baseDictionary = child(base, "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
    ODBObjectPtr table(orvadb::getItem(baseDictionary.get(), memberOf(baseDictionary.get(), "Tables"), 0));
    ASSERT_TRUE(table);
    // Row 1 is used below, the second one, so at least two are needed. Taking the second row and
    // the second DTC would show up a lookup that just takes the first.
    ASSERT_GT(orvadb::getItemCount(table.get(), memberOf(table.get(), "TableRows")), 1u);
    ODBObjectPtr row(orvadb::getItem(table.get(), memberOf(table.get(), "TableRows"), 1));
    // The data has no DTC-DOP: one with two DTCs in the base variant.
    ODBObjectPtr dtcDop = add(baseDictionary.get(), "DtcDops", eOmxClass_DtcDop, u"DTC_DOP_BASE");
    ODBObjectPtr dtcs = child(dtcDop.get(), "Dtcs", eOmxClass_Dtcs);
    add(dtcs.get(), "Dtcs", eOmxClass_Dtc, u"DTC_1");
    ODBObjectPtr dtc = add(dtcs.get(), "Dtcs", eOmxClass_Dtc, u"DTC_2");

    // An ECU variant that inherits from the base variant (the data has two), with a table and a
    // DTC-DOP of its own.
    ODBObjectPtr variant;
    const orvadb::MemberMeta* variants = memberOf(container, "EcuVariants");
    // Stops at the first ECU variant that has the base variant among its inherited layers. The
    // file also may hold variants or layers of other parents, so the index alone is not enough.
    for (uint32_t i = 0, n = orvadb::getItemCount(container, variants); i < n && !variant; ++i) {
        LayerList inherited;
        collectInheritedLayers(OmxDiagLayerPtr(orvadb::getItem(container, variants, i)), inherited, false);
        for (INT_PTR k = 0; k < inherited.GetSize(); ++k)
            if (inherited[k].object() == base) variant = ODBObjectPtr(orvadb::getItem(container, variants, i));
    }
    ASSERT_TRUE(variant) << "an ECU variant inheriting from " << name(base);
    ODBObjectPtr dictionary = child(variant.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
    ODBObjectPtr ownTable = add(dictionary.get(), "Tables", eOmxClass_Table, u"TABLE_OF_VARIANT");
    ODBObjectPtr ownDtcDop = add(dictionary.get(), "DtcDops", eOmxClass_DtcDop, u"DTC_DOP_OF_VARIANT");
    child(ownDtcDop.get(), "Dtcs", eOmxClass_Dtcs);
    // Commits the added tables and DTC-DOPs before the first copy, so the pastes work on committed
    // data and not in the middle of the set-up.
    t.db()->commit(true);

    struct Case {
        const char* what;
        ODBObjectPtr element, owner;
    };
    // Each element has an owner of its own, so both passes expect a count of exactly 1.
    for (const Case& c : {Case{"a table row", row, ownTable}, Case{"a DTC", dtc, ownDtcDop}}) {
        SCOPED_TRACE(c.what);
        pastereferences::UnscriptedPrompts prompts;
        ASSERT_TRUE(clipboard.copy(c.element.get(), false));
        t.manager.setCurrentDiagLayer(OmxDiagLayerPtr(variant.get()));
        t.manager.selectElement(c.owner.get());
        t.manager.pasteAsReference = 1;
        t.manager.paste();
        t.manager.pasteAsReference = 0;
        // The text of the first prompt is added only if there is one, as the message is built from
        // element 0 of a list that should be empty.
        EXPECT_TRUE(prompts.seen.empty()) << (prompts.seen.empty() ? "" : prompts.seen[0].first);
        if (c.element == row) {
            ASSERT_EQ(pastereferences::referencedRows(ownTable), 1u);
            OmxTableRowRefPtr added(orvadb::getItem(ownTable.get(), memberOf(ownTable.get(), "TableRowRefs"), 0));
            ASSERT_TRUE(added);
            // The added object is just a link; its target must be the very row that was copied,
            // and the table must have no contained row besides.
            EXPECT_EQ(added->getTargetTarget(), row);
            EXPECT_EQ(orvadb::getItemCount(ownTable.get(), memberOf(ownTable.get(), "TableRows")), 0u);
        } else {
            EXPECT_EQ(pastereferences::referencedDtcs(ownDtcDop), 1u);
            EXPECT_EQ(orvadb::findReferencedItem(child(ownDtcDop.get(), "Dtcs").get(),
                                                 memberOf(child(ownDtcDop.get(), "Dtcs").get(), "DtcRefs"), u"DTC_2"),
                      dtc);
        }
    }
}
