// The candidate tree: the texts that tell candidates apart, folders shared by equal paths and
// parallel text-item chains, and the folders and candidates of SDG captions.
#include <filesystem>
#include <functional>

#include "platform/orvadb/odx/odx_import.h"
#include "refselect/dialog/CandidateTexts.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "refselect_fixture.h"

using namespace rstest;
using namespace kelmot::refselect;
using kelmot::test::PromptScript;

namespace {

// Holds one container C with the layer BV, whose data dictionary takes the tables, DOPs and
// structures the tests append. Members are initialised in the order they are declared, and each of
// c, bv and dds is built from the one before, so their order must stay.
struct Tree : LayerDb {
    TestApp app;
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr bv = layer(c, 47, u"BV");
    OmxDiagDataDictionarySpecPtr dds = bv->getOrCreateDiagDataDictionarySpec();

    // Finds the ID member through the object's own class meta, so one helper serves tables, rows,
    // DOPs and captions alike.
    void id(ODBObject* o, const char16_t* text) { orvadb::setText(o, o->getClassMeta()->odxId, text); }
    // A category of 0 makes a table without key DOP. Otherwise the table gets its own DOP with
    // that computation category: table(u"T", ...) yields T with the ID T.ID and the key DOP T_KEY
    // with the ID T_KEY.ID.
    OmxTablePtr table(const char16_t* name, int category) {
        OmxTablePtr t = dds->appendTables();
        t->setShortName(name);
        id(t.object(), (MString(name) + u".ID").c_str());
        if (category) {
            OmxDataObjectPropPtr keyDop = dds->appendDataObjectProps();
            keyDop->setShortName((MString(name) + u"_KEY").c_str());
            id(keyDop.object(), (MString(name) + u"_KEY.ID").c_str());
            keyDop->getOrCreateCompuMethod()->setCategory(category);
            t->setKeyDopRefTarget(keyDop.object());
        }
        return t;
    }
    // The key is stored as plain text and gets a meaning only through the key DOP of the table
    // that shows the row. An empty long name creates no LongName element at all, which is how the
    // row OFF comes to show its short name with "(SN!)".
    OmxTableRowPtr row(OmxTablePtr& t, const char16_t* name, const char16_t* key, const char16_t* longName) {
        OmxTableRowPtr r = t->appendTableRows();
        r->setShortName(name);
        id(r.object(), (MString(name) + u".ID").c_str());
        r->setKey(key);
        if (*longName) r->getOrCreateLongName()->setContent(longName);
        return r;
    }
    // Adds a scale that maps the text vt to the code lower. The table must have been made with a
    // category other than 0, since its key DOP is used without a check. An empty lower leaves the
    // limit out instead of storing an empty one.
    void scale(OmxTablePtr& t, const char16_t* vt, const char16_t* lower) {
        OmxDataObjectPropPtr keyDop(t->getKeyDopRefTarget());
        OmxCompuScalePtr s = keyDop->getCompuMethod()->getOrCreateCompuInternalToPhys()->appendCompuScales();
        s->getOrCreateCompuConst()->getOrCreateVt()->setContent(vt);
        if (*lower) s->getOrCreateLowerLimit()->setContent(lower);
    }
    // An SDG of the holder (a layer's SDGS or an SDG's entries) with its own caption.
    OmxSdgPtr sdg(ODBObject* holder, const char16_t* caption) {
        // The list that takes the new SDG depends on the holder: an SDG keeps nested ones among
        // its SpecialDatas, other holders in Sdgs. A null caption leaves the SDG without one.
        const char* list = holder->cast(eOmxClass_Sdg) ? "SpecialDatas" : "Sdgs";
        OmxSdgPtr s(orvadb::createObject(holder, holder->getClassMeta()->member(list), eOmxClass_Sdg));
        if (caption) {
            OmxSdgCaptionPtr cap = s->getOrCreateSdgCaption();
            cap->setShortName(caption);
            id(cap.object(), (MString(caption) + u".ID").c_str());
        }
        return s;
    }
};

}  // namespace

// The text depends on the object and the folder together: TEN reads "[0000] -> Ten" under T,
// "[000A]     Ten" under its own table U and just "TEN" under the layer.
TEST_F(Tree, CandidatesShowTheirDistinguishingTexts) {
    OmxTablePtr texts = table(u"T", eOmxCompuCategory_Texttable), plain = table(u"U", eOmxCompuCategory_Identical),
                keyless = table(u"V", 0);
    // The key "on" matches this scale and the next. The later limit 11 is used and shown in
    // hexadecimal as 000B.
    scale(texts, u"on", u"10");
    scale(texts, u"on", u"11");   // the last matching scale wins
    scale(texts, u"off", u"");    // no lower limit: no code
    scale(texts, u"odd", u"x");   // not a number reads as 0
    OmxTableRowPtr on = row(texts, u"ON", u"on", u"Switched on"), off = row(texts, u"OFF", u"off", u""),
                   odd = row(texts, u"ODD", u"odd", u"Odd"), ten = row(plain, u"TEN", u"10", u"Ten"),
                   word = row(plain, u"WORD", u"abc", u"Word"), five = row(keyless, u"FIVE", u"5", u"Five");
    // T now lists TEN without owning it. T's scales have no text "10", so the code there is 0000,
    // while U's identical computation reads the same key as 10, shown as 000A.
    texts->appendTableRowRefs()->setTargetTarget(ten.object());
    OmxUnitPtr unit(orvadb::createDetached(db, eOmxClass_Unit));
    unit->setShortName(u"km");
    unit->setDisplayName(u"km/h");
    OmxDtcPtr dtc(orvadb::createDetached(db, eOmxClass_Dtc));
    dtc->setShortName(u"D1");
    // Shown in decimal as "D1 (1234)", unlike the row codes, which are four hexadecimal digits.
    dtc->setTroubleCode(1234);
    ODBObjectPtr named = orvadb::createDetached(db, eOmxClass_SdgCaption), unnamed = orvadb::createDetached(db, eOmxClass_SdgCaption);
    named->setShortName(u"CAP");
    struct Case { ODBObject* object; ODBObject* folder; std::string text; };
    const Case cases[] = {
        {unit.object(), bv.object(), "km [km/h]"},
        {dtc.object(), bv.object(), "D1 (1234)"},
        {named.get(), bv.object(), "CAP"},
        {unnamed.get(), bv.object(), "<SDG>"},
        {on.object(), texts.object(), "[000B]     Switched on"},
        {off.object(), texts.object(), "[0000]     OFF (SN!)"},
        {odd.object(), texts.object(), "[0000]     Odd"},
        // A row the table takes in from another, read through this table's key DOP.
        {ten.object(), texts.object(), "[0000] -> Ten"},
        {ten.object(), plain.object(), "[000A]     Ten"},
        {word.object(), plain.object(), "[0000]     Word"},
        {five.object(), keyless.object(), "[0000]     Five"},
        // Below a folder that is no table: the short name.
        {ten.object(), bv.object(), "TEN"},
        {bv.object(), nullptr, "BV"},
    };
    for (const Case& c : cases) EXPECT_EQ(u8(candidateText(c.object, c.folder)), c.text);
}

// Objects added under an equal path join the folder that is there, while each call with text items
// opens a new chain below the shared root.
TEST_F(Tree, EqualPathsShareFoldersAndTextItemsMakeParallelChains) {
    ODBObjectPtr a(dds->appendDataObjectProps()), b(dds->appendDataObjectProps()), s(dds->appendStructures());
    a->setShortName(u"A");
    b->setShortName(u"B");
    s->setShortName(u"S");
    SelectReferenceDlg dlg(ODBObjectPtr(), 128);
    dlg.AddObjectsUnderPath({ODBObjectPtr(bv), s}, {a});
    dlg.AddObjectsUnderPath({ODBObjectPtr(bv), s}, {b});
    SelectTreeItemArray items;
    SelectTreeItem item{a, u"S.A"};
    items.Add(item);
    // Both calls pass the same path and items, yet the tree gains two more S folders beside the
    // one holding A and B. Neither the folder nor the repeated item is merged.
    dlg.AddTextItemsUnderPath({ODBObjectPtr(bv), s}, items);
    dlg.AddTextItemsUnderPath({ODBObjectPtr(bv), s}, items);
    dlg.AddObjectsUnderPath({}, {a});   // an empty path adds nothing
    // The four calls with a path share the root BV, and the call with an empty path must not have
    // made a root of its own.
    EXPECT_EQ(dlg.rootFolders.size(), 1u);
    EXPECT_EQ(shownTree(dlg), "BV\n  S\n    A\n    B\n  S\n    A[S.A]\n  S\n    A[S.A]\n");
}

TEST_F(Tree, SdgCaptionsBecomeFoldersOrCandidates) {
    // A holds B (holding C and an SD) and D; E stands alone; F uses a caption reference and G has
    // no caption: both are skipped with what they hold.
    OmxSdgPtr a = sdg(bv.object(), u"A");
    OmxSdgPtr b = sdg(a.object(), u"B");
    sdg(b.object(), u"C");
    // The SD stands next to C among B's entries and must add no line to the tree.
    orvadb::createObject(b.object(), b.object()->getClassMeta()->member("SpecialDatas"), eOmxClass_Sd);
    sdg(a.object(), u"D");
    OmxSdgPtr e = sdg(bv.object(), u"E");
    OmxSdgPtr f = sdg(bv.object(), nullptr);
    // F points to E's caption and defines none itself. F_INNER has a caption of its own, but is
    // still left out because the walk does not go below F.
    f->setSdgCaptionRefTarget(e->getSdgCaption().object());
    sdg(f.object(), u"F_INNER");
    OmxSdgPtr g = sdg(bv.object(), nullptr);
    sdg(g.object(), u"G_INNER");

    SelectReferenceDlg dlg(ODBObjectPtr(), 128);
    std::vector<ODBObjectPtr> path{ODBObjectPtr(bv)};
    EXPECT_TRUE(dlg.AddSdgTree(bv.object(), path));
    // The path goes in by reference and must come back as it was, holding just BV, so that a
    // caller can use it again.
    EXPECT_EQ(path.size(), 1u);
    // Captions with captioned SDGs below them, A and B, become folders; C, D and E have none and
    // end up as candidates.
    EXPECT_EQ(shownTree(dlg), "BV\n  A\n    B\n      C\n    D\n  E\n");

    SelectReferenceDlg none(ODBObjectPtr(), 128);
    std::vector<ODBObjectPtr> start{ODBObjectPtr(c)};
    // The container has no SDGs itself. Those of the layer inside it do not count, so nothing is
    // added and the result is false.
    EXPECT_FALSE(none.AddSdgTree(c.object(), start));
    EXPECT_FALSE(none.hasCandidates);
}

TEST_F(LayerDb, SdgCaptionsOfARealFile) {
    const std::filesystem::path file = kelmot::test::testdataDir() / "odxtools/from-tests/multiple_ecu_jobs.odx-m";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no test data at " << file;
    ImportSettings settings;
    settings.setImportProperties(false, false, false, true, true, false, false, false);
    ASSERT_TRUE(importODXToDatabase(db, {orvadb::fromUtf8(file.string())}, nullptr, settings, nullptr));
    // The first job spec is fetched next, so an import that brought none has to stop the test
    // here.
    ASSERT_GT(root->getMultipleEcuJobSpecsCount(), 0u);
    OmxMultipleEcuJobSpecPtr spec = root->getMultipleEcuJobSpecs(0);
    // Every holder of SDGs in the spec: the captions its SDGs define end up in the tree.
    TestApp app;
    int holders = 0;
    // The walk calls itself for each child, which is why it is a named std::function captured by
    // reference and not a plain lambda.
    std::function<void(ODBObject*)> visit = [&](ODBObject* o) {
        // The lookup gives null for a class that has no Sdgs list, so that is tested before the
        // items are counted.
        if (const orvadb::MemberMeta* m = o->getClassMeta()->member("Sdgs"); m && orvadb::getItemCount(o, m)) {
            ++holders;
            SelectReferenceDlg dlg(ODBObjectPtr(), 128);
            std::vector<ODBObjectPtr> path{ODBObjectPtr(o)};
            const bool added = dlg.AddSdgTree(o, path);
            const std::string lines = shownTree(dlg);
            for (uint32_t i = 0; i < orvadb::getItemCount(o, m); ++i) {
                OmxSdgPtr s(orvadb::getItem(o, m, i));
                // An SDG without a caption of its own is passed over here, as the tree leaves it
                // out too.
                if (OmxSdgCaptionPtr cap = s ? s->getSdgCaption() : OmxSdgCaptionPtr()) {
                    EXPECT_TRUE(added);
                    // The leading spaces and the line end tie the match to a whole indented line,
                    // so a caption that is only part of a longer name does not pass.
                    EXPECT_NE(lines.find("  " + u8(cap.object()->getShortName()) + "\n"), std::string::npos) << lines;
                }
            }
        }
        // Goes through all child lists but not into SDGs, because AddSdgTree has already covered
        // what is nested in them. Empty child slots are skipped.
        for (uint32_t l = 0; l < o->getListCount(); ++l)
            for (uint32_t i = 0; i < o->getChildCount(l); ++i)
                if (ODBObject* child = o->getChild(l, i); child && !child->cast(eOmxClass_Sdg)) visit(child);
    };
    visit(spec.object());
    // Without a single holder the checks above would never have run and the test would pass empty.
    EXPECT_GT(holders, 0);
}
