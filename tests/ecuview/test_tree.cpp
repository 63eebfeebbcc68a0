// The ECU-view tree: the build of one ECU, item texts, the index and paths, the selection from
// navigation paths and the answers to the database's notifications.
#include <cstring>

#include "app/resources/resource.h"
#include "appconfig/settings.h"
#include "document/KelEdiXDoc.h"
#include "ecu_model.h"
#include "ecuview/EcuTreeItemText.h"
#include "ecuview/pages/EcuViewFunctionalUnitPages.h"
#include "ecuview/pages/EcuViewTablePages.h"
#include "host_fixture.h"
#include "navigators/ElementImages.h"
#include "platform/orvadb/layers.h"
#include "platform/pellacor/wizard.h"
#include "tests/support/import_testdata.h"

using namespace ecuhost;

namespace ecutree {

// Adds the model to the pane fixture: a fresh ecumodel::Ecu is written under root() before each
// test, so a test may rename, delete or insert elements without touching its neighbours. Nothing
// is built into the tree here. A test calls build() itself, after its own additions to the model,
// because the tree shows what the database held at build time plus what notifications bring later.
struct EcuTree : PanesFixture {
    std::unique_ptr<ecumodel::Ecu> m;
    // The base set-up has to run first, because the model is created under the database root that
    // root() hands out.
    void SetUp() override {
        PanesFixture::SetUp();
        m = std::make_unique<ecumodel::Ecu>(root());
    }
    void TearDown() override {
        // The model goes before the base tear-down, so that its object pointers are released while
        // the fixture they came from still stands.
        m.reset();
        PanesFixture::TearDown();
    }
    // The letters in opts add columns to the indented item texts: "i" the icon id as #201, "f" the
    // flags as {410}, "k" the kind as <344>. Without letters the lines hold texts alone, which
    // keeps a test independent of icons and flags.
    std::string outline(const char* opts = "") const { return ecuOutline(tree(), opts); }
};

// Expected texts, icons and flags of the base variant's part. S_READ stands three times, under its
// two functional classes and in the summary, while services without a class stand under
// "<unassigned>" and in the summary. "also _22" lands in the SID_22_TABLEs group through its long
// name. The string is compared as a prefix of the outline, so lines below the last "<unassigned>"
// are not covered by it.
const char* const kBaseOutline =
    "BV (SN!) #1400 {412}\n"
    "  Functional Units #316 {712}\n"
    "    FC_READ (SN!) #316 {410}\n"
    "      [22] S_READ (SN!) #201 {410}\n"
    "    Writing #316 {410}\n"
    "      [22] S_READ (SN!) #201 {410}\n"
    "    <unassigned> #1414 {212}\n"
    "      S_ELIM (SN!) #201 {410}\n"
    "      S_FREE (SN!) #201 {410}\n"
    "      S_OVR (SN!) #201 {410}\n"
    "    <summary> #1413 {212}\n"
    "      [22] S_READ (SN!) #201 {410}\n"
    "      S_ELIM (SN!) #201 {410}\n"
    "      S_FREE (SN!) #201 {410}\n"
    "      S_OVR (SN!) #201 {410}\n"
    "  Error Memory #1403 {612}\n"
    "    Sets of DTCs #321 {612}\n"
    "      DTCS (SN!) #201 {410}\n"
    "      MUX_DTCS (SN!) #201 {410}\n"
    "    Environment Data Descriptions #322 {612}\n"
    "      EDD (SN!) #201 {410}\n"
    "        ED_IN_DESC (SN!) #207 {10}\n"
    "    Environment Data Objects #330 {612}\n"
    "      ED_LAYER (SN!) #201 {410}\n"
    "  Diagnostic Data #1406 {202}\n"
    "    DETAILS #1110 {400}\n"
    "      SID_22_TABLEs #1415 {2}\n"
    "        also _22 #201 {400}\n"
    "        T_22_DETAILS (SN!) #201 {400}\n"
    "    OTHER #1110 {400}\n"
    "      <unassigned> #1414 {2}\n"
    "        T_PLAIN (SN!) #201 {400}\n"
    "    <unassigned> #1414 {2}\n";

}  // namespace ecutree

using namespace ecutree;

// One build from the base variant has to produce two top-level items, the base variant itself and
// "Variants", and also fill the tree's list of ECU variants. The outline and that list are checked
// separately because they are ordered differently.
TEST_F(EcuTree, TheBuildShowsTheBaseVariantAndItsEcuVariantsAsTaskCategories) {
    build(m->base.get());
    const std::string all = outline("if");
    // The base variant, then "Variants" with the two ECU variants of this base variant only.
    EXPECT_EQ(all.substr(0, std::strlen(kBaseOutline)), kBaseOutline) << all;
    const std::string variants = ecuOutline(tree(), "k", nullptr).substr(0);
    // The pattern starts at "Variants" without indentation and runs straight into ASSIDUOUS, so it
    // also pins that ASSIDUOUS is the first child. LAZY is looked up by itself in the next check.
    EXPECT_NE(all.find("Variants #525 {412}\n  ASSIDUOUS (SN!) #1402 {610}\n"), std::string::npos) << all;
    EXPECT_NE(all.find("  LAZY (SN!) #1402 {610}\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("STRANGER"), std::string::npos) << all;
    EXPECT_EQ(all.find("JOB"), std::string::npos) << "a single-ECU job is never listed";
    EXPECT_EQ(all.find("Local DTCs"), std::string::npos) << "only under the rule set with DTC_MUX";
    ASSERT_EQ(tree()->getEcuVariantCount(), 2u);
    // Index 0 is LAZY although the tree shows ASSIDUOUS first: the list does not follow the
    // display order. Do not use an item's position under "Variants" as an index here.
    EXPECT_EQ(tree()->getEcuVariantAt(0).get(), m->lazy.get());
    // With two variants the valid indices are 0 and 1. Index 2 is one past the end and must give
    // an empty pointer.
    EXPECT_EQ(tree()->getEcuVariantAt(2).get(), nullptr);
    EXPECT_EQ(tree()->getBaseVariant(), m->base.get());
    // An inherited element of an ECU variant shows its owner and opens read-only.
    const std::string lazy = all.substr(all.find("  LAZY (SN!)"));
    // The inherited table carries its owner in brackets, icon 204 and no flags at all, where the
    // same table in the base variant has 201 and {400}. Searching from the LAZY line on keeps the
    // base variant's own entry out of the match.
    EXPECT_NE(lazy.find("T_22_DETAILS (SN!)  [BV] #204 {0}"), std::string::npos) << lazy;
    // An overriding service names the ECU variant itself as owner and keeps the flags {410} of an
    // own service. Icon 206 is what tells it from a plain own one.
    EXPECT_NE(lazy.find("S_OVR (SN!)  [LAZY] #206 {410}"), std::string::npos) << lazy;
}

// Whether the page of a functional unit is writable depends on the layer that holds the unit, not
// on the place of its item in the tree. Two units shown in their own layers come first, then one
// shown in a foreign layer.
TEST_F(EcuTree, AFunctionalUnitOpensWritableInTheLayerThatHoldsIt) {
    // Registration comes before the first selection, because the host can show the functional unit
    // dialog only once its page is known.
    registerEcuViewPages();
    // The unit is added and committed before the build, so LAZY's own "FC_LAZY" item comes from
    // the build and not from a notification.
    OmxFunctClassPtr lazyUnit = m->lazy->appendFunctClasss();
    lazyUnit->setShortName(u"FC_LAZY");
    db()->commit(true);
    build(m->base.get());
    // Selecting the item makes the host change its page, and the pump lets pending messages run
    // before the page is read. The cast gives null when the host shows no page or one of another
    // class, which the callers assert against.
    auto pageOf = [&](HTREEITEM item) {
        tree()->GetTreeCtrl().SelectItem(item);
        kelmot::test::pump();
        return dynamic_cast<CEcuViewFunctionalUnitDialog*>(frame->host->getPage());
    };
    for (const char* path : {"BV (SN!)<::>Functional Units<::>FC_READ (SN!)",
                             "Variants<::>LAZY (SN!)<::>Functional Units<::>FC_LAZY (SN!)"}) {
        SCOPED_TRACE(path);
        HTREEITEM item = find(path);
        ASSERT_NE(item, nullptr) << outline();
        CEcuViewFunctionalUnitDialog* page = pageOf(item);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->isReadOnly());
    }
    // A unit of the base variant put under the ECU variant's units is not the ECU variant's to edit.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(m->lazy.get()));
    tree()->insertObjectItems(m->fcWrite.get(), false);
    HTREEITEM inherited = find("Variants<::>LAZY (SN!)<::>Functional Units<::>Writing");
    ASSERT_NE(inherited, nullptr) << outline();
    // The flag on the item and the read-only state of the page must agree: a foreign unit has no
    // kWizard flag and its page refuses edits.
    EXPECT_EQ(tree()->getItemInfo(inherited)->flags & CItemInfo::kWizard, 0u);
    CEcuViewFunctionalUnitDialog* page = pageOf(inherited);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isReadOnly());
    // Takes the page off the host before the model and the panes are torn down.
    frame->host->ShowPage(nullptr);
}

// The rule set chosen by setAuthoring(2) adds a "Local DTCs (DTC_MUX)" item at the top of "Error
// Memory", filled with the DTC-DOPs that the multiplexer DTC_MUX refers to.
TEST_F(EcuTree, TheRavelleRuleSetListsTheDtcDopsOfTheDtcMuxFirst) {
    // The rule set matters while the tree is built, so it is switched on just around build() and
    // put back to 0 before the checks. The items already made keep showing the result.
    setAuthoring(2);
    build(m->base.get());
    setAuthoring(0);
    const std::string all = outline();
    EXPECT_NE(all.find("  Error Memory\n    Local DTCs (DTC_MUX)\n      MUX_DTCS (SN!)\n    Sets of DTCs\n"),
              std::string::npos)
        << all;
    // The name is compared as written.
    OmxMuxPtr mux = m->base->getDiagDataDictionarySpec()->getMuxs(0);
    mux->setShortName(u"dtc_mux");
    setAuthoring(2);
    build(m->base.get());
    setAuthoring(0);
    // With the multiplexer renamed to "dtc_mux" the "Local DTCs" item is still there but has no
    // children, so "Sets of DTCs" follows it directly. The heading depends on the rule set, its
    // contents on the exact name.
    EXPECT_NE(outline().find("    Local DTCs (DTC_MUX)\n    Sets of DTCs\n"), std::string::npos) << outline();
}

// Calls formatEcuTreeItemText directly, without a tree. The mark " (SN!)" says that the text is a
// short name used for lack of a long name, so "Writing", which is a long name, and the display
// code "P0001" go without it.
TEST_F(EcuTree, ItemTextsFollowTheClassOfTheirObject) {
    OmxDiagDataDictionarySpecPtr dd = m->base->getDiagDataDictionarySpec();
    OmxRequestPtr small = ecumodel::request(m->base.get(), u"RQ_SMALL", u"3");
    OmxDiagServicePtr smallService = ecumodel::service(m->base.get(), u"S_SMALL", small.get());
    // The request is appended bare, without parameters, so there is no identifier to put in front
    // of the service's name.
    OmxDiagServicePtr noId = ecumodel::service(m->base.get(), u"S_NOID", m->base->appendRequests().get());
    OmxDtcPtr plainDtc = m->dtcDop->getDtcs()->appendDtcs();
    plainDtc->setShortName(u"DTC_2");
    // This parent reference gets no target, which leads to the placeholder text instead of a
    // layer's name.
    OmxParentRefPtr dangling = m->assiduous->appendParentRefs(eOmxClass_BaseVariantParentRef);
    OmxLongNamePtr empty = m->free->getOrCreateLongName();
    // An existing long name wins over the short name even when it is empty: the item text becomes
    // "" and does not fall back to "S_FREE (SN!)".
    empty->setContent(u"");
    struct Row {
        const char* name;
        ODBObject* object;
        const char* text;
    };
    // Identifier 3 shows the difference between two classes: the service pads it to two digits,
    // "[03] S_SMALL (SN!)", while the request prints it as stored, "[3] RQ_SMALL (SN!)". A null
    // object is a valid argument and gives the same placeholder as an object without names.
    const Row rows[] = {
        {"a service of identifier 0x22", m->read.get(), "[22] S_READ (SN!)"},
        {"a service of identifier 3: two digits", smallService.get(), "[03] S_SMALL (SN!)"},
        {"a request of identifier 3: as it is", small.get(), "[3] RQ_SMALL (SN!)"},
        {"a service whose request has no identifier", noId.get(), "S_NOID (SN!)"},
        {"a long name", m->fcWrite.get(), "Writing"},
        {"an existing empty long name", m->free.get(), ""},
        {"a DTC with its display code", m->dtc.get(), "P0001"},
        {"a DTC without", plainDtc.get(), "DTC_2 (SN!)"},
        {"a parent reference: its layer", m->lazy->getParentRefs(0).get(), "BV (SN!)"},
        {"a parent reference without target", dangling.get(), "<Unnamed Object>"},
        {"an object without names", dd.get(), "<Unnamed Object>"},
        {"nothing", nullptr, "<Unnamed Object>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(u8(formatEcuTreeItemText(r.object)), r.text);
    }
}

// A comparam shows its default value and unit, a comparam reference its value, the
// unit and the subset, and "xxx_Complex_xxx" in the place of a complex value.
TEST_F(EcuTree, ComparamTextsShowValueUnitAndSubsetAndMarkAComplexValue) {
    // The unit is reached through the comparam's data object property, so three comparams are
    // needed: one whose property has a unit, one whose property has none, and one without a
    // property.
    OmxDiagDataDictionarySpecPtr dd = m->base->getDiagDataDictionarySpec();
    OmxUnitPtr unit = dd->getOrCreateUnitSpec()->appendUnits();
    unit->setShortName(u"U_MS");
    unit->setDisplayName(u"ms");
    OmxDataObjectPropPtr withUnit = dd->appendDataObjectProps(), withoutUnit = dd->appendDataObjectProps();
    withUnit->setShortName(u"DOP_U");
    withUnit->setUnitRefTarget(unit.object());
    withoutUnit->setShortName(u"DOP_N");
    OmxComparamSubsetPtr subset = root()->appendComparamSubsets();
    subset->setShortName(u"SUBSET");
    // A null dop leaves the property reference unset. The default value is 25 in each case, so
    // differences in the texts come from the property alone.
    auto comparam = [&](const char16_t* name, ODBObject* dop) {
        OmxComparamPtr c = subset->appendComparams();
        c->setShortName(name);
        c->setPhysicalDefaultValue(u"25");
        if (dop) c->setDataObjectPropRefTarget(dop);
        return c;
    };
    OmxComparamPtr timed = comparam(u"CP_T", withUnit.object()), plain = comparam(u"CP_P", withoutUnit.object()),
                   bare = comparam(u"CP_B", nullptr);
    // A null value asks for a complex value in place of a simple one. The value belongs to the
    // reference and is independent of the comparam's default.
    auto reference = [&](OmxComparamPtr& c, const char16_t* value) {
        OmxComparamRefPtr ref = m->base->appendComparamRefs();
        ref->setTargetTarget(c.object());
        if (value) OmxSimpleValuePtr(ref->createValue(omxClassIdOf<OmxSimpleValue>))->setContent(value);
        else ref->createValue(omxClassIdOf<OmxComplexValue>);
        return ref;
    };
    // A reference without target has no comparam to take a name from and ends at the placeholder
    // text.
    OmxComparamRefPtr noTarget = m->base->appendComparamRefs();
    db()->commit(true);
    // Traced for CP_T with unit "ms": the comparam itself shows its default, "[25 ms]", and a
    // reference with the value 40 shows "[40 ms]" followed by the subset. A reference to CP_B
    // drops value and subset together, although it has the value 1, because the property is
    // missing. The comparam CP_B itself still shows "[25]".
    const struct {
        const char* name;
        ODBObject* object;
        const char* text;
    } rows[] = {
        {"a comparam with a unit", timed.object(), "CP_T (SN!) [25 ms]"},
        {"a comparam without", plain.object(), "CP_P (SN!) [25]"},
        {"a comparam without data object property", bare.object(), "CP_B (SN!) [25]"},
        {"a simple value and a unit", reference(timed, u"40").object(), "CP_T (SN!) [40 ms] [SUBSET (SN!)]"},
        {"a complex value and a unit", reference(timed, nullptr).object(), "CP_T (SN!) [xxx_Complex_xxx ms] [SUBSET (SN!)]"},
        {"a simple value without unit", reference(plain, u"7").object(), "CP_P (SN!) [7] [SUBSET (SN!)]"},
        {"a complex value without unit", reference(plain, nullptr).object(), "CP_P (SN!) [xxx_Complex_xxx] [SUBSET (SN!)]"},
        {"no data object property: the name alone", reference(bare, u"1").object(), "CP_B (SN!)"},
        {"no comparam", noTarget.object(), "<Unnamed Object>"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(u8(formatEcuTreeItemText(r.object)), r.text);
    }
}

// A table's group follows from "_" plus a service identifier found in its short or long name. The
// identifiers are tried in a fixed order, and both names are looked at for one identifier before
// the next is tried.
TEST_F(EcuTree, TablesGoToTheFirstIdentifierGroupEitherNameContains) {
    struct Row {
        const char16_t* shortName;
        const char16_t* longName;
        const char* group;
    };
    // "T_2E_X" with the long name "has _22" goes to SID_22_TABLEs: 22 is tried before 2E, and the
    // long name counts as much as the short one. "T22" has the digits without the underscore and
    // stays unassigned.
    const Row rows[] = {
        {u"T_2E_X", u"has _22", "SID_22_TABLEs"}, {u"T_2F", nullptr, "SID_2F_TABLEs"},
        {u"T_31", nullptr, "SID_31_TABLEs"},     {u"T_19", nullptr, "SID_19_TABLEs"},
        {u"T_X", u"_2E", "SID_2E_TABLEs"},       {u"T22", nullptr, "<unassigned>"},
    };
    // ASSIDUOUS may have no data dictionary yet, hence getOrCreate. The rows are created with 2F
    // before 31, 19 and 2E, so the order of creation differs from the expected order of the
    // groups.
    OmxDiagDataDictionarySpecPtr dd = m->assiduous->getOrCreateDiagDataDictionarySpec();
    for (const Row& r : rows) ecumodel::table(dd, r.shortName, u"IDS", r.longName);
    // The setting is needed only while the tree is built and is reset at once, so that it does not
    // leak into other tests.
    setHideInheritedTables(1);
    build(m->base.get());
    setHideInheritedTables(0);
    HTREEITEM group = find("Variants<::>ASSIDUOUS (SN!)<::>Diagnostic Data<::>IDS");
    ASSERT_NE(group, nullptr) << outline();
    // The outline starts below the "IDS" item, so its first lines are the identifier groups
    // without indentation. 19 comes after 31: the groups are not sorted by number.
    const std::string groups = ecuOutline(tree(), "", group);
    // The groups stand in their fixed order, whatever order their first tables come in.
    EXPECT_EQ(groups,
              "SID_22_TABLEs\n  has _22\nSID_2E_TABLEs\n  _2E\nSID_2F_TABLEs\n  T_2F (SN!)\nSID_31_TABLEs\n"
              "  T_31 (SN!)\nSID_19_TABLEs\n  T_19 (SN!)\n<unassigned>\n  T22 (SN!)\n");
    // Own tables only: the base variant's stay out of the ECU variant.
    EXPECT_EQ(find("Variants<::>ASSIDUOUS (SN!)<::>Diagnostic Data<::>DETAILS"), nullptr);
}

// Works at two levels: first insertTreeItem with hand-made records, to see how each relation to
// the layer is treated, then whole builds with the flag off and on.
TEST_F(EcuTree, AnInheritedElementIsHiddenByTheDocumentFlagOrShownWithItsOwner) {
    // The layer the elements are judged against is LAZY, the same one that insertTreeItem gets
    // below. An element's relation to it decides suffix, flag and visibility.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(m->lazy.get()));
    struct Row {
        const char* name;
        ODBObject* object;
        bool hidden;   // with the flag: states 2 and 4 go
        const char* text;
        uint32_t wizardFlag;
    };
    // An eliminated service shows the base variant as owner, like an inherited one, yet the flag
    // does not hide it. S_PROT reaches LAZY over two steps, and its suffix names the layer that
    // really holds it, not the base variant in between.
    Row rows[] = {
        {"own", m->lazyOwn.get(), false, "S_LAZY (SN!)", CItemInfo::kWizard},
        {"overriding", m->overriding.get(), false, "S_OVR (SN!)  [LAZY]", CItemInfo::kWizard},
        {"inherited", m->read.get(), true, "[22] S_READ (SN!)  [BV]", 0},
        {"eliminated", m->eliminated.get(), false, "S_ELIM (SN!)  [BV]", 0},
        {"inherited through the base variant", nullptr, true, "S_PROT (SN!)  [PROT]", 0},
    };
    OmxDiagServicePtr fromProtocol = ecumodel::service(m->protocol.get(), u"S_PROT");
    db()->commit(true);
    // The last row gets its object late because the service is created after the table, which is
    // also why the table is not const.
    rows[4].object = fromProtocol.get();
    // The flag is the tree's document's.
    CKelEdiXDoc doc;
    // The document lives on the stack. MFC would otherwise delete it when its last view is
    // removed, as happens at the end of this test.
    doc.m_bAutoDelete = FALSE;
    doc.AddView(tree());
    for (const bool hide : {false, true}) {
        doc.m_hideInherited = hide;
        // Each pass inserts under a parent of its own, so the items of the "showing" pass stay
        // apart from those of the "hiding" pass.
        HTREEITEM parent = tree()->GetTreeCtrl().InsertItem(hide ? u"hiding" : u"showing");
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (hide ? ", hidden by the flag" : ""));
            auto* record = new CItemInfo(r.object);
            // The record starts with kWizard set, so a row expecting 0 proves that insertTreeItem
            // took the flag away and not merely that it was never there.
            record->flags = 0x10 | CItemInfo::kWizard;
            HTREEITEM item = tree()->insertTreeItem(record, m->lazy.get(), parent, 0, false);
            // A hidden element gives a null item, so the caller has to test the result before
            // using it. The pass then goes on to the next row without the forced insertion.
            if (hide && r.hidden) {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(u8(tree()->GetTreeCtrl().GetItemText(item)), r.text);
            EXPECT_EQ(tree()->getItemInfo(item)->flags & CItemInfo::kWizard, r.wizardFlag);
            // The service's suffix is there also when the state is not asked (force), and the
            // flag hides nothing then.
            auto* forced = new CItemInfo(r.object);
            // With force the icon is the one passed in, here 207, instead of one chosen from the
            // element's state.
            HTREEITEM forcedItem = tree()->insertTreeItem(forced, m->lazy.get(), parent, 207, true);
            ASSERT_NE(forcedItem, nullptr);
            int image = 0, selected = 0;
            tree()->GetTreeCtrl().GetItemImage(forcedItem, image, selected);
            // The control knows only an index into its image list. kElementIconIds translates it
            // back to the icon id that was asked for.
            EXPECT_EQ(kElementIconIds[image], 207);
        }
    }
    // Hidden items are not indexed: the inherited service has only its two shown items.
    ASSERT_NE(tree()->objectItems(m->read.get()), nullptr);
    // The two come from the pass with the flag off: one normal and one forced item. In the other
    // pass the normal insertion was refused and the loop went on before the forced one.
    EXPECT_EQ(tree()->objectItems(m->read.get())->size(), 2u);
    frame->tree->clearTree(true);
    // An object without items has no index entry at all, so objectItems returns null and not an
    // empty list. Check the pointer before asking for the size.
    EXPECT_EQ(tree()->objectItems(m->read.get()), nullptr);
    // The build hides the ECU variant's inherited tables and referenced services, and keeps its own.
    m->lazy->addDiagCommRefs(m->free.get());
    db()->commit(true);
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden by the flag" : "shown");
        // The flag is set before the build because the build reads it. Changing it alone leaves
        // existing items as they are.
        doc.m_hideInherited = hide;
        build(m->base.get());
        HTREEITEM lazy = find("Variants<::>LAZY (SN!)");
        ASSERT_NE(lazy, nullptr) << outline();
        const std::string shown = ecuOutline(tree(), "", lazy);
        // Comparing "not found" with hide covers both passes in one line: missing when hidden,
        // present when shown.
        EXPECT_EQ(shown.find("S_FREE (SN!)  [BV]") == std::string::npos, hide) << shown;
        EXPECT_EQ(shown.find("T_22_DETAILS (SN!)  [BV]") == std::string::npos, hide) << shown;
        EXPECT_NE(shown.find("S_OVR (SN!)  [LAZY]"), std::string::npos) << shown;
        EXPECT_NE(shown.find("S_LAZY (SN!)"), std::string::npos) << shown;
        // S_FREE must stay under the base variant in both passes. Hiding concerns the element in
        // the layer that inherits it, not in the one that owns it.
        EXPECT_NE(outline().find("    <unassigned>\n      S_ELIM (SN!)\n      S_FREE (SN!)\n"), std::string::npos)
            << "the base variant's own services stay";
    }
    frame->tree->clearTree(true);
    // The document is a local variable and the tree outlives it, so the view is detached before
    // the document goes out of scope.
    doc.RemoveView(tree());
}

// "Hide inherited data" in the tree toggles its document's flag and builds the tree again for its
// base variant: the ECU variant's inherited elements go, its own stay, and they come back.
TEST_F(EcuTree, HideInheritedDataBuildsTheTreeAgainWithoutAndThenWithTheInherited) {
    // As in the test before, the reference gives LAZY an inherited service. The build that follows
    // shows it, so the first toggle has something to remove.
    m->lazy->addDiagCommRefs(m->free.get());
    db()->commit(true);
    CKelEdiXDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.AddView(tree());
    build(m->base.get());
    // The lambda looks LAZY up anew each time, because the command rebuilds the tree and old item
    // handles are no longer valid. It returns a string, so it cannot use ASSERT and guards against
    // null by itself.
    auto lazyShown = [&] {
        HTREEITEM lazy = find("Variants<::>LAZY (SN!)");
        EXPECT_NE(lazy, nullptr) << outline();
        return lazy ? ecuOutline(tree(), "", lazy) : std::string();
    };
    ASSERT_NE(lazyShown().find("S_FREE (SN!)  [BV]"), std::string::npos);
    // The order matters: the command toggles, and the flag starts off, so the first pass hides and
    // the second brings the elements back.
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "shown again");
        // SendMessage returns after the command has been handled, so the flag and the rebuilt tree
        // can be checked without a pump.
        tree()->SendMessage(WM_COMMAND, 32838);
        EXPECT_EQ(doc.m_hideInherited, hide);
        const std::string shown = lazyShown();
        EXPECT_EQ(shown.find("S_FREE (SN!)  [BV]") == std::string::npos, hide) << shown;
        EXPECT_EQ(shown.find("T_22_DETAILS (SN!)  [BV]") == std::string::npos, hide) << shown;
        EXPECT_NE(shown.find("S_LAZY (SN!)"), std::string::npos) << shown;
    }
    frame->tree->clearTree(true);
    doc.RemoveView(tree());
}

// collectParentItems answers where an element's items belong in the current layer, whether or not
// the element has items already. Insertions rest on this, so a wrong answer would put new elements
// in the wrong place.
TEST_F(EcuTree, ParentItemsOfNewElementsAreFoundByTheirClass) {
    build(m->base.get());
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(m->base.get()));
    // The variant's record keeps the handles of its fixed items such as the summary, the
    // unassigned group and the DTC sets, so they need not be found by text.
    const structVariantTreeItem* v = tree()->variantItems(m->base.get());
    ASSERT_NE(v, nullptr);
    OmxDiagDataDictionarySpecPtr dd = m->base->getDiagDataDictionarySpec();
    // The new environment data and the new DTC have no items of their own. Their parents must be
    // found from the element that contains them.
    OmxEnvDataPtr inDesc = m->desc->getEnvDatas()->appendEnvDatas();
    OmxDtcPtr dtc = m->dtcDop->getDtcs()->appendDtcs();
    // The lists are copied, so the expected handles do not depend on the index staying unchanged.
    const std::vector<HTREEITEM> fcItems = *tree()->objectItems(m->fcRead.get());
    const std::vector<HTREEITEM> writeItems = *tree()->objectItems(m->fcWrite.get());
    struct Row {
        const char* name;
        ODBObject* object;
        std::vector<HTREEITEM> expected;
    };
    // S_READ belongs to two classes and gets three parents, both class items and then the summary.
    // S_FREE has no class, so the unassigned group takes the place of the class items. The order
    // of the handles counts, since the vectors are compared as a whole. A list object counts like
    // the description it belongs to, and a table yields no parent here.
    const Row rows[] = {
        {"functional class", m->fcRead.get(), {v->functionalUnits}},
        {"service of two classes", m->read.get(), {fcItems[0], writeItems[0], v->summary}},
        {"service of none", m->free.get(), {v->unassigned, v->summary}},
        {"DTC-DOP", m->dtcDop.get(), {v->dtcSets}},
        {"environment data description", m->desc.get(), {v->envDataDescs}},
        {"environment data of the layer", m->layerData.get(), {v->envDataObjects}},
        {"environment data of a description", inDesc.get(), *tree()->objectItems(m->desc.get())},
        {"DTC", dtc.get(), *tree()->objectItems(m->dtcDop.get())},
        {"the environment data list of a description", m->desc->getEnvDatas().get(), *tree()->objectItems(m->desc.get())},
        {"a table: nothing", m->t22.get(), {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<HTREEITEM> items;
        tree()->collectParentItems(r.object, items);
        EXPECT_EQ(items, r.expected);
    }
}

// Item paths join the texts with "<::>" from the top item down. The same text serves to store the
// selection and to find it again after a rebuild.
TEST_F(EcuTree, PathTextsJoinTheItemsFromTheTopAndTheBuildSelectsTheSavedOne) {
    build(m->base.get());
    for (const char* path : {"BV (SN!)<::>Functional Units<::><summary>",
                             "Variants<::>LAZY (SN!)<::>Functional Units<::><summary>",
                             "BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)"}) {
        SCOPED_TRACE(path);
        HTREEITEM item = find(path);
        ASSERT_NE(item, nullptr) << outline();
        EXPECT_EQ(u8(tree()->getItemPathText(item)), path);
        // The path is saved before the tree is cleared, and the rebuild then picks it up. Clearing
        // removes the old selection, so a match afterwards can come only from the saved text.
        manager.setEcuViewPath(CString::FromUtf8(path));
        tree()->clearTree(true);
        tree()->buildEcuRootItems(m->base.get());
        tree()->buildTree(m->base.get());
        EXPECT_EQ(selectedPath(), path);
    }
    // Only the exact text selects.
    manager.setEcuViewPath(u"BV (SN!)<::>Functional unit");
    tree()->clearTree(true);
    tree()->buildEcuRootItems(m->base.get());
    tree()->buildTree(m->base.get());
    EXPECT_EQ(tree()->GetTreeCtrl().GetSelectedItem(), nullptr);
}

// selectByPath goes from the variant's segment down as far as the tree has items for the segments.
// Parts without an item, such as a request or a parameter, leave the selection on the nearest
// element above them.
TEST_F(EcuTree, NavigationPathsSelectTheItemTheyName) {
    build(m->base.get());
    OmxEcuVariantPtr lazy = m->lazy;
    // The database writes the path of the base variant itself, so the rows need to add just the
    // part below it.
    const CString base(m->base->getPath());
    struct Row {
        const char* name;
        CString path;
        bool result;
        const char* selected;   // item path text; "" for none changed
    };
    // Paths as the ECU search writes them: kinds and short names below the variant's path.
    const Row rows[] = {
        {"variant only", CString(lazy->getPath()), true,
         "Variants<::>LAZY (SN!)<::>Functional Units<::><unassigned><::>S_LAZY (SN!)"},
        {"a service's parameter", base + u"<DiagService::S_READ><Request::RQ_READ><Param::SID>", true,
         "BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>[22] S_READ (SN!)"},
        {"a request not below a service: the variant", base + u"<Request::RQ_READ><Param::SID>", true, "BV (SN!)"},
        {"service", base + u"<DiagService::S_FREE>", true, "BV (SN!)<::>Functional Units<::><unassigned><::>S_FREE (SN!)"},
        {"environment data under its description", base + u"<EnvDataDesc::EDD><EnvData::ED_IN_DESC>", true,
         "BV (SN!)<::>Error Memory<::>Environment Data Descriptions<::>EDD (SN!)<::>ED_IN_DESC (SN!)"},
        {"environment data of the layer", base + u"<EnvData::ED_LAYER><Param::P>", true,
         "BV (SN!)<::>Error Memory<::>Environment Data Objects<::>ED_LAYER (SN!)"},
        {"DTC-DOP", base + u"<DtcDop::MUX_DTCS><Dtc::X>", true, "BV (SN!)<::>Error Memory<::>Sets of DTCs<::>MUX_DTCS (SN!)"},
        {"table row", base + u"<Table::T_PLAIN><TableRow::R1>", true,
         "BV (SN!)<::>Diagnostic Data<::>OTHER<::><unassigned><::>T_PLAIN (SN!)"},
        {"unknown variant", CString(u"<EcuVariant::NOBODY>"), false, ""},
        {"no marker", CString(u"<DiagService::S_READ>"), false, ""},
        {"empty name", CString(u"<EcuVariant::>"), false, ""},
        {"no closing bracket", CString(u"<BaseVariant::BV"), false, ""},
        {"nothing after the marker", CString(u"<BaseVariant"), false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Remembered for the malformed paths and the unknown variant: they must return false and
        // leave the selection of the row before in place.
        const std::string before = selectedPath();
        EXPECT_EQ(tree()->selectByPath(r.path), r.result) << u8(r.path);
        if (*r.selected) EXPECT_EQ(selectedPath(), r.selected);
        else if (!r.result) EXPECT_EQ(selectedPath(), before);
    }
    // A null path is allowed and counts as not found.
    EXPECT_FALSE(tree()->selectByPath(nullptr));
    // The segment names the whole short name: a service whose name only begins with it, listed
    // first, is not taken.
    OmxDiagServicePtr longer = ecumodel::service(m->base.get(), u"S_READ_MORE");
    // The class reference puts the longer name into the same group as S_READ, so both are
    // candidates for the segment. The rebuild is what brings the new service into the tree.
    longer->addFunctClassRefs(m->fcRead.get());
    build(m->base.get());
    EXPECT_TRUE(tree()->selectByPath(base + u"<DiagService::S_READ><Request::RQ_READ>"));
    EXPECT_EQ(selectedPath(), "BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>[22] S_READ (SN!)");
}

TEST_F(EcuTree, ADtcDopPathSearchesTheLocalDtcsAndThenTheSets) {
    // The rule set has to be on during the build, otherwise there is no "Local DTCs" item to
    // search first.
    setAuthoring(2);
    build(m->base.get());
    setAuthoring(0);
    const CString base(m->base->getPath());
    // MUX_DTCS is found under the local DTCs and the search ends there. DTCS is not referred to by
    // the multiplexer, so its path falls through to "Sets of DTCs". The DTC segment at the end has
    // no item and is passed over.
    EXPECT_TRUE(tree()->selectByPath(base + u"<DtcDop::MUX_DTCS><Dtc::X>"));
    EXPECT_EQ(selectedPath(), "BV (SN!)<::>Error Memory<::>Local DTCs (DTC_MUX)<::>MUX_DTCS (SN!)");
    EXPECT_TRUE(tree()->selectByPath(base + u"<DtcDop::DTCS><Dtc::X>"));
    EXPECT_EQ(selectedPath(), "BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)");
}

// The steps run one after the other on the same tree, and later ones build on the state left by
// earlier ones: the undo takes back the rename, and the variant counts grow from step to step.
// Adding or moving a step can therefore change what the following checks must expect.
TEST_F(EcuTree, TheTreeFollowsTheDatabasesNotifications) {
    build(m->base.get());
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(m->base.get()));
    // Change and check are separate functions so that the loop can run them in order under one
    // trace name. An ASSERT inside either leaves that function alone, and the loop goes on.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<void()> check;
    };
    const Step steps[] = {
        {"rename: every item of the element follows",
         [&] {
             m->read->setShortName(u"S_RENAMED");
             db()->commit(true);
         },
         [&] {
             // Three items stand for S_READ: under FC_READ, under "Writing" and in the summary.
             // The rename must reach them through the index, and none may be added or lost.
             EXPECT_EQ(tree()->objectItems(m->read.get())->size(), 3u);
             for (HTREEITEM i : *tree()->objectItems(m->read.get()))
                 EXPECT_EQ(u8(tree()->GetTreeCtrl().GetItemText(i)), "[22] S_RENAMED (SN!)");
         }},
        {"undo: the selection stays where the texts stay",
         [&] {
             // The selected DTC-DOP is not touched by the undo, so its path text is the same
             // before and after the reload and is enough to find it again.
             ASSERT_TRUE(tree()->selectByPath(CString(m->dtcDop->getPath())));
             db()->undo();
             manager.notifyReload();
         },
         [&] { EXPECT_EQ(selectedPath(), "BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)"); }},
        {"a reload after the selected element's text changed keeps the selection on the element",
         [&] {
             // Here the text of the selected element itself changes, so the old path text no
             // longer matches an item after the reload. The element has to be remembered by more
             // than its text. The front item is the one under FC_READ.
             tree()->GetTreeCtrl().SelectItem(tree()->objectItems(m->read.get())->front());
             // The edit is bracketed by a call with false and one with true, so that the tree does
             // not learn of it from the commit but from the single explicit notification after it.
             // The same bracket is used in the insertion steps.
             manager.suspendNotifications(false);
             m->read->setShortName(u"S_AGAIN");
             db()->commit(true);
             manager.suspendNotifications(true);
             manager.notifyReload();
         },
         [&] { EXPECT_EQ(selectedPath(), "BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>[22] S_AGAIN (SN!)"); }},
        {"a service inserted under two functional classes",
         [&] {
             manager.suspendNotifications(false);
             OmxDiagServicePtr s = ecumodel::service(m->base.get(), u"S_NEW");
             s->addFunctClassRefs(m->fcRead.get());
             s->addFunctClassRefs(m->fcWrite.get());
             db()->commit(true);
             manager.suspendNotifications(true);
             manager.objectInserted(s.get());
             // Announced again: no second item.
             manager.objectInserted(s.get());
         },
         [&] {
             EXPECT_NE(find("BV (SN!)<::>Functional Units<::>FC_READ (SN!)<::>S_NEW (SN!)"), nullptr);
             EXPECT_NE(find("BV (SN!)<::>Functional Units<::>Writing<::>S_NEW (SN!)"), nullptr);
             // Of the three new items the one in the summary ends up selected, not one under a
             // functional class.
             EXPECT_EQ(selectedPath(), "BV (SN!)<::>Functional Units<::><summary><::>S_NEW (SN!)");
             // The new service was appended last, so its index is count minus one. Three items are
             // two classes plus the summary; a repeated insertion would give more.
             EXPECT_EQ(tree()->objectItems(OmxDiagServicePtr(m->base->getDiagComms(m->base->getDiagCommsCount() - 1).get()).get())->size(), 3u);
         }},
        {"a table shown under two variants deleted",
         [&] {
             m->base->getDiagDataDictionarySpec()->removeTables(m->tPlain.get());
             db()->commit(true);
         },
         [&] {
             // The table also appears as inherited in ECU variants, so the whole outline is
             // searched and not just the base variant's part. The index entry has to go as well.
             EXPECT_EQ(outline().find("T_PLAIN"), std::string::npos) << outline();
             EXPECT_EQ(tree()->objectItems(m->tPlain.get()), nullptr);
         }},
        {"an ECU variant inserted",
         [&] {
             manager.suspendNotifications(false);
             OmxEcuVariantPtr v = m->container->appendEcuVariants();
             v->setShortName(u"BRAND_NEW");
             // This reference is what makes the new variant one of the tree's base variant. It is
             // set before the insertion is announced, because the list is made from it.
             v->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(m->base.get());
             ecumodel::service(v.get(), u"S_BRAND");
             db()->commit(true);
             manager.suspendNotifications(true);
             manager.objectInserted(v.get());
         },
         [&] {
             // LAZY and ASSIDUOUS were there before, so the new variant makes three.
             ASSERT_EQ(tree()->getEcuVariantCount(), 3u);
             EXPECT_NE(find("Variants<::>BRAND_NEW (SN!)<::>Functional Units<::><summary><::>S_BRAND (SN!)"), nullptr)
                 << outline();
             const std::string all = outline();
             // First and last occurrence are the same position when the line stands once. The line
             // breaks on both sides make sure a whole item line is meant.
             EXPECT_EQ(all.find("\n  LAZY (SN!)\n"), all.rfind("\n  LAZY (SN!)\n")) << "no ECU variant twice";
         }},
        // With an ECU variant chosen the current layer is that variant: the list still comes from the
        // tree's base variant, not from the current layer.
        {"an ECU variant inserted while an ECU variant is the current layer",
         [&] {
             manager.setCurrentDiagLayer(OmxDiagLayerPtr(m->lazy.get()));
             manager.suspendNotifications(false);
             OmxEcuVariantPtr v = m->container->appendEcuVariants();
             v->setShortName(u"SECOND_NEW");
             v->appendParentRefs(eOmxClass_BaseVariantParentRef)->setTargetTarget(m->base.get());
             db()->commit(true);
             manager.suspendNotifications(true);
             manager.objectInserted(v.get());
             // The current layer goes back to the base variant, as the other steps expect it.
             manager.setCurrentDiagLayer(OmxDiagLayerPtr(m->base.get()));
         },
         [&] {
             ASSERT_EQ(tree()->getEcuVariantCount(), 4u) << outline();
             EXPECT_NE(find("Variants<::>SECOND_NEW (SN!)"), nullptr) << outline();
             EXPECT_NE(find("Variants<::>LAZY (SN!)"), nullptr) << outline();
             EXPECT_NE(find("Variants<::>BRAND_NEW (SN!)"), nullptr) << outline();
         }},
        {"the location moves to another base variant",
         [&] { manager.setCurrentLocation(m->otherBase.get()); },
         [&] {
             EXPECT_EQ(tree()->getBaseVariant(), m->otherBase.get());
             EXPECT_NE(outline().find("STRANGER"), std::string::npos);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        s.check();
    }
}

// A changed environment data description gets its children anew under every item that shows it:
// its own environment data, then those it references, each an item of its own.
TEST_F(EcuTree, AChangedEnvironmentDataDescriptionRebuildsItsChildren) {
    build(m->base.get());
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(m->base.get()));
    // The handles are copied before the edits. The description's own items survive the change,
    // since only their children are replaced, so the handles stay usable to the end.
    const std::vector<HTREEITEM> descItems = *tree()->objectItems(m->desc.get());
    ASSERT_FALSE(descItems.empty());
    // The count before the change is the measure for later: references add items on top of it, and
    // dropping them must lead back to exactly this number.
    const size_t layerDataItems = tree()->objectItems(m->layerData.get())->size();
    // Edits and commit run inside the bracket, and a single objectChanged for the description
    // follows. So the children are rebuilt from that one notification, not piecemeal from the
    // edits.
    auto changed = [&](const std::function<void()>& edit) {
        manager.suspendNotifications(false);
        edit();
        db()->commit(true);
        manager.suspendNotifications(true);
        manager.objectChanged(m->desc.get());
    };
    // A reference in ODX names its target by id, so the environment data gets one before the
    // description refers to it.
    m->layerData->setOdxId(u"ED_LAYER.id");
    changed([&] {
        m->desc->getEnvDatas()->appendEnvDatas()->setShortName(u"ED_NEW");
        m->desc->addEnvDataRefs(m->layerData.get());
    });
    // Under a description the referenced ED_LAYER looks like the own data: icon 207 and flags
    // {10}, where its item under "Environment Data Objects" has 201 and {410}. The expected text
    // lists the three by name, with the referenced one between the own ones.
    for (HTREEITEM item : descItems)
        EXPECT_EQ(ecuOutline(tree(), "if", item), "ED_IN_DESC (SN!) #207 {10}\nED_LAYER (SN!) #207 {10}\nED_NEW (SN!) #207 {10}\n");
    ASSERT_TRUE(tree()->objectItems(m->layerData.get()));
    // One further item appears for each item of the description. With one description item and one
    // earlier item the total would be two.
    EXPECT_EQ(tree()->objectItems(m->layerData.get())->size(), layerDataItems + descItems.size());
    // The reference dropped: its items go, records and index entries with them.
    changed([&] { m->desc->removeEnvDataRefs(0); });
    for (HTREEITEM item : descItems) EXPECT_EQ(ecuOutline(tree(), "", item), "ED_IN_DESC (SN!)\nED_NEW (SN!)\n");
    EXPECT_TRUE(tree()->objectItems(m->layerData.get()) &&
                tree()->objectItems(m->layerData.get())->size() == layerDataItems) << "the other items stay in the index";
    ASSERT_TRUE(tree()->objectItems(m->descData.get()));
    // The description's own data was rebuilt twice by now. One index entry per description item
    // shows that the entries of the replaced children were taken out.
    EXPECT_EQ(tree()->objectItems(m->descData.get())->size(), descItems.size());
    // The environment data's own item still follows it.
    m->layerData->setShortName(u"ED_RENAMED");
    db()->commit(true);
    EXPECT_NE(find("BV (SN!)<::>Error Memory<::>Environment Data Objects<::>ED_RENAMED (SN!)"), nullptr) << outline();
}

// The manager holds a plain pointer to the record of the selected item. Clearing the tree frees
// the records, so both the manager's pointer and the tree's own must become null, and the page
// that showed the element must go.
TEST_F(EcuTree, ARecordFreedByAClearIsNotUsedAgain) {
    build(m->base.get());
    ASSERT_TRUE(tree()->selectByPath(CString(m->dtcDop->getPath())));
    ASSERT_NE(manager.getEcuViewItem(), nullptr);
    EXPECT_EQ(manager.getEcuViewItem(), tree()->getSelectionRecord());
    tree()->clearTree(true);
    EXPECT_EQ(manager.getEcuViewItem(), nullptr);
    EXPECT_EQ(tree()->getSelectionRecord(), nullptr);
    EXPECT_EQ(frame->host->getPage(), nullptr);
}

// Selecting an item swaps the page beside the tree. A new page must not take the keyboard focus,
// or moving through the tree with the arrow keys would stop at the first item.
TEST_F(EcuTree, TheFocusStaysInTheTreeWhilePagesChange) {
    build(m->base.get());
    tree()->SetFocus();
    for (const char* path : {"BV (SN!)<::>Error Memory<::>Sets of DTCs<::>DTCS (SN!)", "BV (SN!)",
                             "BV (SN!)<::>Error Memory<::>Environment Data Objects<::>ED_LAYER (SN!)"}) {
        SCOPED_TRACE(path);
        HTREEITEM item = find(path);
        ASSERT_NE(item, nullptr);
        tree()->GetTreeCtrl().SelectItem(item);
        // The focus is read after the pump, so that a focus change that arrives by message would
        // be noticed too.
        kelmot::test::pump();
        EXPECT_EQ(CWnd::GetFocus(), tree());
    }
    EXPECT_NE(frame->host->getPage(), nullptr) << "the fallback page of the environment data";
}

// Builds the tree from an imported ODX file instead of the hand-made model, with a manager and a
// frame of its own, since there is no fixture to provide them.
TEST(EcuTreeRealData, TheSomersaultEcuIsShownWithItsVariantsFunctionalClassesAndTables) {
    // Declared before the manager and so destroyed after it: the folder must outlast the database
    // file that is open in it.
    TempFolder tmp;
    DbManager manager(nullptr);
    ASSERT_TRUE(manager.openDatabase(tmp.file("somersault.qyd"), false));
    if (!kelmot::test::importTestFile(manager.getDatabase(), "odxtools/somersault.pdx"))
        GTEST_SKIP() << "somersault.pdx is not in the test data";
    auto* f = new PanesFrame;
    ASSERT_TRUE(f->Create(nullptr, u"ECU-View", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    f->tree->setDbManager(&manager);
    f->host->setDbManager(&manager);
    // Style and images are set before the build, so that the icons the outline reads back come
    // from a filled image list.
    f->tree->initTreeStyleAndImages();
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    OmxBaseVariantPtr base;
    // The search stops at the first base variant, and containers that hold none are passed over.
    // The condition on base comes first, so nothing more is read once it is found.
    for (uint32_t c = 0; !base && c < root->getDiagLayerContainersCount(); ++c)
        if (root->getDiagLayerContainers(c)->getBaseVariantsCount()) base = root->getDiagLayerContainers(c)->getBaseVariants(0);
    ASSERT_TRUE(base);
    EXPECT_EQ(u8(CString(base->getShortName())), "somersault_base_variant");
    manager.setCurrentDiagLayer(OmxDiagLayerPtr(base.get()));
    f->tree->buildEcuRootItems(base.get());
    f->tree->buildTree(base.get());
    // Nine services, two functional classes (the single-ECU job not listed), the table of
    // SEMANTIC "DETAILS" in each variant, inherited in the ECU variants; each item with its icon,
    // flags and kind.
    const char* const expected =
        "Somersault base variant #1400 {412} <344>\n"
        "  Functional Units #316 {712} <346>\n"
        "    Flip #316 {410} <1>\n"
        "      [BA] do_forward_flips (SN!) #201 {410} <1>\n"
        "      [BB] do_backward_flips (SN!) #201 {410} <1>\n"
        "    Session #316 {410} <1>\n"
        "      [10] session_start (SN!) #201 {410} <1>\n"
        "      [10] session_stop (SN!) #201 {410} <1>\n"
        "    <unassigned> #1414 {212} <315>\n"
        "      [22] report_status (SN!) #201 {410} <1>\n"
        "      [3E] tester_present (SN!) #201 {410} <1>\n"
        "      [BD] set_operation_params (SN!) #201 {410} <1>\n"
        "      schroedinger (SN!) #201 {410} <1>\n"
        "    <summary> #1413 {212} <316>\n"
        "      [10] session_start (SN!) #201 {410} <1>\n"
        "      [10] session_stop (SN!) #201 {410} <1>\n"
        "      [22] report_status (SN!) #201 {410} <1>\n"
        "      [3E] tester_present (SN!) #201 {410} <1>\n"
        "      [BA] do_forward_flips (SN!) #201 {410} <1>\n"
        "      [BB] do_backward_flips (SN!) #201 {410} <1>\n"
        "      [BD] set_operation_params (SN!) #201 {410} <1>\n"
        "      schroedinger (SN!) #201 {410} <1>\n"
        "  Error Memory #1403 {612} <347>\n"
        "    Sets of DTCs #321 {612} <348>\n"
        "    Environment Data Descriptions #322 {612} <350>\n"
        "    Environment Data Objects #330 {612} <351>\n"
        "  Diagnostic Data #1406 {202} <352>\n"
        "    DETAILS #1110 {400} <366>\n"
        "      <unassigned> #1414 {2} <312>\n"
        "        Flip Details #201 {400} <1>\n"
        "Variants #525 {412} <356>\n"
        "  Somersault assiduous ECU #1402 {610} <345>\n"
        "    Functional Units #316 {712} <346>\n"
        "      <unassigned> #1414 {212} <315>\n"
        "        [03] headstand (SN!) #201 {410} <1>\n"
        "      <summary> #1413 {212} <316>\n"
        "        [03] headstand (SN!) #201 {410} <1>\n"
        "    Error Memory #1403 {612} <347>\n"
        "      Sets of DTCs #321 {612} <348>\n"
        "      Environment Data Descriptions #322 {612} <350>\n"
        "      Environment Data Objects #330 {612} <351>\n"
        "    Diagnostic Data #1406 {202} <352>\n"
        "      DETAILS #1110 {400} <366>\n"
        "        <unassigned> #1414 {2} <312>\n"
        "          Flip Details  [somersault_base_variant] #204 {0} <1>\n"
        "  Somersault lazy ECU #1402 {610} <345>\n"
        "    Functional Units #316 {712} <346>\n"
        "      <unassigned> #1414 {212} <315>\n"
        "      <summary> #1413 {212} <316>\n"
        "    Error Memory #1403 {612} <347>\n"
        "      Sets of DTCs #321 {612} <348>\n"
        "      Environment Data Descriptions #322 {612} <350>\n"
        "      Environment Data Objects #330 {612} <351>\n"
        "    Diagnostic Data #1406 {202} <352>\n"
        "      DETAILS #1110 {400} <366>\n"
        "        <unassigned> #1414 {2} <312>\n"
        "          Flip Details  [somersault_base_variant] #204 {0} <1>\n";
    // Compares icons, flags and kinds in one text. The table is own in the base variant, #201
    // {400}, but inherited in both ECU variants, #204 {0} with the owner in brackets. The lazy ECU
    // has no service of its own here, so its two groups are present but empty.
    EXPECT_EQ(ecuOutline(f->tree, "ifk"), expected);
    EXPECT_EQ(f->tree->getEcuVariantCount(), 2u);
    // The frame was made with new and is not deleted here, because an MFC frame window deletes
    // itself when its window is destroyed.
    f->DestroyWindow();
    kelmot::test::pump();
    // The references to database objects are given up before the database closes, as they must not
    // outlive it.
    root = nullptr;
    base = nullptr;
    manager.closeDatabase(true, false);
}

// The author's road to table rows in the ECU-View: a table given a SEMANTIC (on its Expert-View
// page, while the ECU-View is open) shows under its group and its service identifier's group, its
// page lists its rows, and the lists' New makes rows there and in the group's summary. A table
// renamed or regrouped moves with it.
TEST_F(EcuTree, ATableGivenASemanticShowsUnderItsGroupsAndTakesNewRows) {
    // Both registrations come before the first selection and click: without them the host would
    // lack the table pages and the lists their context menu.
    kelmot::res::registerContextMenus();
    registerEcuViewPages();
    // The table starts with one row, so the page has something to list before the first New.
    OmxTableRowPtr first = m->tEmpty->appendTableRows();
    first->setShortName(u"R1");
    first->setKey(u"1");
    db()->commit(true);
    build(m->base.get());
    const char* const plainPath = "BV (SN!)<::>Diagnostic Data<::>DATA<::><unassigned><::>T_EMPTY (SN!)";
    ASSERT_EQ(find(plainPath), nullptr);
    // Setting SEMANTIC on a table that is already in the tree's database must make its item appear
    // through the notification of the commit. The tree is not built again in this test.
    m->tEmpty->setSemantic(u"DATA");
    db()->commit(true);
    kelmot::test::pump();
    const std::string all = outline();
    EXPECT_NE(all.find("    DATA\n      <unassigned>\n        T_EMPTY (SN!)\n"), std::string::npos) << all;
    // no table is left without SEMANTIC: no "<unassigned>" group closes "Diagnostic Data"
    EXPECT_NE(all.find("        T_PLAIN (SN!)\nVariants\n"), std::string::npos) << all;
    // the New of a list's context menu, answered in the editor that opens
    auto newFromMenu = [](CEditListControl& list, const char16_t* name) {
        bool offered = false;
        AfxSetPopupMenuChooser([&](CMenu* menu) -> UINT {
            for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
                CString text;
                menu->GetMenuString(i, text, MF_BYPOSITION);
                // The text must begin with "&New", hence position 0, and a greyed entry is passed
                // over as if it were not there. The chooser then returns 0, meaning nothing
                // chosen.
                if (text.Find(u"&New") != 0 || (menu->GetMenuState(i, MF_BYPOSITION) & MF_GRAYED)) continue;
                offered = true;
                return menu->GetMenuItemID(i);
            }
            return 0u;
        });
        kelmot::test::PromptScript script;
        // The scripted answer must be in place before the click, because the editor opens modally
        // while the click is being handled.
        script.dialog(IDD_PELLACOR_EDITOR, [name](CDialog& d) {
            d.SetDlgItemText(IDC_PELLACOR_SHORTNAME, name);
            d.SetDlgItemText(IDC_PELLACOR_LONGNAME, u"7");   // the summary's key
            d.SetDlgItemText(IDC_PELLACOR_KEY, u"7");        // a table row's
            d.SendMessage(WM_COMMAND, IDOK);
            return IDOK;
        });
        list.SetFocus();
        // The click goes below the last row: with one row it lands at 80, with two at 100. So the
        // menu is asked for on the empty part of the list and not on a row.
        kelmot::test::systemClick(&list, 40, list.GetItemCount() * 20 + 60, true);
        kelmot::test::pump();
        // Takes the chooser out again, since it refers to the local variable offered, which ends
        // with this call.
        AfxSetPopupMenuChooser(nullptr);
        return offered;
    };
    // the page the author opens by selecting the item, writable
    auto pageAt = [&](const char* path) -> CEcuViewTaskPage* {
        HTREEITEM item = find(path);
        if (!item) return nullptr;
        tree()->GetTreeCtrl().SelectItem(item);
        kelmot::test::pump();
        auto* shown = dynamic_cast<CEcuViewTaskPage*>(frame->host->getPage());
        EXPECT_TRUE(shown && !shown->isReadOnly()) << path;
        return shown;
    };
    auto* page = dynamic_cast<CEcuViewTableDlg*>(pageAt(plainPath));
    ASSERT_NE(page, nullptr);
    // The short name stands in column 2 of the table's row list.
    EXPECT_EQ(u8(page->rowList().GetItemText(0, 2)), "R1");
    ASSERT_TRUE(newFromMenu(page->rowList(), u"R2"));
    ASSERT_EQ(m->tEmpty->getTableRowsCount(), 2u);
    EXPECT_EQ(u8(CString(m->tEmpty->getTableRows(1)->getShortName())), "R2");
    // The open page must show the new row by itself. It is neither selected again nor rebuilt
    // here.
    EXPECT_EQ(page->rowList().GetItemCount(), 2);
    // The item of the group opens the summary page, which lists the rows of the group's tables
    // together. T_EMPTY is the one table under DATA at this point, so it shows the same two rows.
    auto* summary = dynamic_cast<CEcuViewTGSDlg*>(pageAt("BV (SN!)<::>Diagnostic Data<::>DATA"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->rowList().GetItemCount(), 2);
    ASSERT_TRUE(newFromMenu(summary->rowList(), u"R3"));
    // The summary has no row list of its own in the database: its New must write the row into the
    // table, which grows from two to three.
    ASSERT_EQ(m->tEmpty->getTableRowsCount(), 3u);
    EXPECT_EQ(u8(CString(m->tEmpty->getTableRows(2)->getKey())), "7");
    EXPECT_EQ(summary->rowList().GetItemCount(), 3);
    // another SEMANTIC, another name: the item follows
    m->tEmpty->setShortName(u"T_EMPTY_2E");
    m->t22->setSemantic(u"DATA");
    db()->commit(true);
    kelmot::test::pump();
    EXPECT_NE(find("BV (SN!)<::>Diagnostic Data<::>DATA<::>SID_2E_TABLEs<::>T_EMPTY_2E (SN!)"), nullptr) << outline();
    EXPECT_NE(find("BV (SN!)<::>Diagnostic Data<::>DATA<::>SID_22_TABLEs<::>T_22_DETAILS (SN!)"), nullptr) << outline();
    // Finding the table in its new place is not enough: the old item must be gone, or the table
    // would stand in two groups.
    EXPECT_EQ(find("BV (SN!)<::>Diagnostic Data<::>DETAILS<::>SID_22_TABLEs<::>T_22_DETAILS (SN!)"), nullptr) << outline();
    frame->host->ShowPage(nullptr);
}
