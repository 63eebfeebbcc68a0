// The comparam's DOP panel: the reference and the info rows of what the DOP allows.
#include "element_panel_helpers.h"
#include "panels/ComparamDOPSubDlg.h"
#include "panels/resources/element_panel_resource.h"
#include "platform/orvadb/odx/odx_import.h"

using namespace panelstest;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Both columns of each row are read in list order, so comparing the result with an expected vector
// checks captions, values, order and number of rows at once. A list without rows gives an empty
// vector.
Rows infoRows(CComparamDOPSubDlg* panel) {
    Rows rows;
    for (int r = 0; r < panel->m_info.GetItemCount(); ++r)
        rows.emplace_back(u8(panel->m_info.GetItemText(r, 0)), u8(panel->m_info.GetItemText(r, 1)));
    return rows;
}

// Each test gets a comparam subset of its own, to which the DOPs and the comparams are appended.
struct ComparamDop : PanelHost {
    OmxComparamSubsetPtr subset;
    int next = 0;
    void SetUp() override {
        PanelHost::SetUp();
        subset = manager.getDatabaseRoot()->appendComparamSubsets();
        subset->setShortName(u"CPS");
    }
    // The fixture lets go of the subset before the base class tears down, so it holds no database
    // object at that point.
    void TearDown() override {
        subset = OmxComparamSubsetPtr();
        PanelHost::TearDown();
    }
    // A category of 0 leaves the COMPU-METHOD out. With constraint set, a null limit leaves out
    // just that limit while the INTERNAL-CONSTR still exists, so a missing constraint and a
    // missing limit are two different inputs. Nothing is committed here; the caller does that.
    OmxDataObjectPropPtr makeDop(int physical, int category, bool constraint, const char16_t* lower, const char16_t* upper) {
        OmxDataObjectPropPtr dop = subset->appendDataObjectProps();
        // The counter runs on through the test and keeps the ids distinct: the first DOP is
        // ID.DOPA, the second ID.DOPB.
        const std::u16string id = u"ID.DOP" + std::u16string(1, char16_t(u'A' + next++));
        dop->setOdxId(id.c_str());
        dop->getOrCreatePhysicalType()->setBaseDataType(physical);
        OmxDiagCodedTypePtr coded = dop->getOrCreateDiagCodedType();
        // The numeric DOPs carry these lengths too and must still show values; the string case
        // expects 1 and 8 in its length rows.
        coded->setMinLength(1);
        coded->setMaxLength(8);
        if (category) dop->getOrCreateCompuMethod()->setCategory(category);
        if (constraint) {
            OmxInternalConstrPtr c = dop->getOrCreateInternalConstr();
            if (lower) c->getOrCreateLowerLimit()->setContent(lower);
            if (upper) c->getOrCreateUpperLimit()->setContent(upper);
        }
        return dop;
    }
};

}  // namespace

TEST_F(ComparamDop, InfoRowsTellWhatTheDopAllows) {
    // An empty rows vector means that the list must stay empty. The first case asks for the
    // default value and still expects no row, so a missing DOP outranks that flag.
    struct Case {
        const char* name;
        bool dop;
        int physical, category;
        bool constraint;
        const char16_t *lower, *upper;
        bool defaultValue;
        Rows rows;
    } cases[] = {
        {"no DOP", false, 0, 0, false, nullptr, nullptr, true, {}},
        {"no INTERNAL-CONSTR", true, 2, 1, false, nullptr, nullptr, false,
         {{"Min.Value: ", "InternalConstrain at DOP missing!"}, {"Max.Value: ", "InternalConstrain at DOP missing!"}}},
        {"no upper limit", true, 2, 1, true, u"0", nullptr, false,
         {{"Min.Value: ", "0"}, {"Max.Value: ", "UpperLimit at DOP missing!"}}},
        {"string without TEXTTABLE", true, 6, 1, false, nullptr, nullptr, false,
         {{"Min.Length (Byte,Dec): ", "1"}, {"Max.Length (Byte,Dec): ", "8"}}},
        {"byte field with TEXTTABLE", true, 7, 4, false, nullptr, nullptr, false, {}},
        {"numeric", true, 4, 1, true, u"-1.5", u"2.5", false, {{"Min.Value: ", "-1.5"}, {"Max.Value: ", "2.5"}}},
        {"shown default value", true, 2, 1, true, u"1", u"9", true,
         {{"DefaultValue: ", "5"}, {"Min.Value: ", "1"}, {"Max.Value: ", "9"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmxComparamPtr comparam = subset->appendComparams();
        comparam->setPhysicalDefaultValue(u"5");
        if (c.dop) ASSERT_TRUE(comparam->setDataObjectPropRefTarget(makeDop(c.physical, c.category, c.constraint, c.lower, c.upper).object()));
        // Committing first keeps the setup out of what writesNothing watches, which is the opening
        // alone.
        db()->commit(true);
        CComparamDOPSubDlg* panel = nullptr;
        EXPECT_TRUE(writesNothing(db(), [&] { panel = show(new CComparamDOPSubDlg(comparam, &manager, false, c.defaultValue), IDD_COMPARAM_DOP); }));
        EXPECT_EQ(infoRows(panel), c.rows);
        // No text is cut: each fits its column with the cell's margins.
        for (int r = 0; r < panel->m_info.GetItemCount(); ++r) {
            for (int column = 0; column < 2; ++column) {
                EXPECT_LE(panel->m_info.GetStringWidth(panel->m_info.GetItemText(r, column)) + 6,
                          panel->m_info.GetColumnWidth(column)) << u8(panel->m_info.GetItemText(r, column));
            }
        }
        // The list is enabled exactly when there is a DOP, whether or not it has rows: the byte
        // field case expects an enabled list that is empty.
        EXPECT_EQ(panel->m_info.IsWindowEnabled() != FALSE, c.dop);
        EXPECT_EQ(panel->m_dopRef.boundObject, comparam.get());
        closePanel(*this);
    }
}

TEST_F(ComparamDop, AnotherDopRebuildsAndTheReferenceModeShowsTheComparamsDop) {
    OmxComparamPtr comparam = subset->appendComparams();
    comparam->setOdxId(u"ID.CP");
    ASSERT_TRUE(comparam->setDataObjectPropRefTarget(makeDop(2, 1, true, u"0", u"10").object()));
    // The second DOP exists and is committed before the panel opens, so the switch below changes
    // nothing but the reference.
    OmxDataObjectPropPtr other = makeDop(2, 1, true, u"100", u"200");
    db()->commit(true);
    auto* panel = show(new CComparamDOPSubDlg(comparam, &manager, false, false), IDD_COMPARAM_DOP);
    EXPECT_EQ(infoRows(panel), (Rows{{"Min.Value: ", "0"}, {"Max.Value: ", "10"}}));
    // The panel stays open and nobody tells it to refresh: the change of the reference alone must
    // turn 0 and 10 into 100 and 200.
    ASSERT_TRUE(comparam->setDataObjectPropRefTarget(other.object()));
    EXPECT_EQ(infoRows(panel), (Rows{{"Min.Value: ", "100"}, {"Max.Value: ", "200"}}));
    closePanel(*this);
    // Read-only: the comparam's reference field is disabled.
    panel = show(new CComparamDOPSubDlg(comparam, &manager, true, false), IDD_COMPARAM_DOP, true);
    EXPECT_FALSE(panel->m_dopRef.IsWindowEnabled());
    closePanel(*this);
    // A comparam reference shows the referenced comparam's DOP; the comparam field stays unbound.
    OmxComparamRefPtr reference = variant->appendComparamRefs();
    // The comparam refers to the second DOP by now, so the 100 and 200 expected below are reached
    // in two steps, from the reference to the comparam and from there to its DOP.
    ASSERT_TRUE(reference->setTargetTarget(comparam.object()));
    db()->commit(true);
    CComparamDOPSubDlg* byRef = nullptr;
    EXPECT_TRUE(writesNothing(db(), [&] { byRef = show(new CComparamDOPSubDlg(reference, &manager, true, false), IDD_COMPARAM_DOP, true); }));
    EXPECT_TRUE(byRef->isReferenceMode());
    EXPECT_FALSE(byRef->m_dopRef.boundObject);
    EXPECT_EQ(infoRows(byRef), (Rows{{"Min.Value: ", "100"}, {"Max.Value: ", "200"}}));
    closePanel(*this);
}

TEST(ComparamDopOfComparamSpecs, EveryComparamShowsItsRangesWithoutWriting) {
    std::filesystem::path dir = kelmot::test::testdataDir();
    // The first spec is required and its absence skips the test; the other two are imported when
    // they are there.
    if (dir.empty() || !std::filesystem::exists(dir / "odxtools/data/ISO_15765_2.odx-cs"))
        GTEST_SKIP() << "the comparam specs are not in the test data";
    std::vector<MString> files;
    for (const char* f : {"ISO_15765_2.odx-cs", "ISO_11898_2_DWCAN.odx-cs", "ISO_15765_3_CPSS.odx-cs"})
        if (std::filesystem::exists(dir / "odxtools/data" / f)) files.push_back(orvadb::fromUtf8((dir / "odxtools/data" / f).string()));
    ImportedDatabase db;
    ASSERT_TRUE(db.open([&](ODB* odb) {
        ImportSettings settings;
        return importODXToDatabase(odb, files, nullptr, settings, nullptr);
    }));
    DbManager& manager = db.manager;
    int ranges = 0;
    OmxKelmotDbPtr root = manager.getDatabaseRoot();
    for (uint32_t s = 0; s < root->getComparamSubsetsCount(); ++s) {
        auto subset = root->getComparamSubsets(s);
        for (uint32_t i = 0; i < subset->getComparamsCount(); ++i) {
            OmxComparamPtr comparam = subset->getComparams(i);
            SCOPED_TRACE(u8(CString(comparam->getShortName().c_str())));
            EXPECT_TRUE(writesNothing(manager.getDatabase(), [&] {
                db.showAndClose<CComparamDOPSubDlg>(
                    new CComparamDOPSubDlg(comparam, &manager, false, true), IDD_COMPARAM_DOP, [&](CComparamDOPSubDlg* panel) {
                        OmxDataObjectPropPtr dop(comparam->getDataObjectPropRefTarget());
                        // The panel is opened with the default value shown, so three rows mean
                        // default, minimum and maximum, and row 1 holds the lower limit. Comparams
                        // with another number of rows are opened and checked for writes, but their
                        // texts are not compared.
                        if (dop && dop->getInternalConstr() && dop->getInternalConstr()->getLowerLimit() &&
                            panel->m_info.GetItemCount() == 3) {
                            ++ranges;
                            EXPECT_EQ(u8(panel->m_info.GetItemText(1, 1)),
                                      u8(CString(dop->getInternalConstr()->getLowerLimit()->getContent().c_str())));
                        }
                    });
            }));
        }
    }
    // Without this the test would also pass if no comparam had ever reached the comparison of its
    // lower limit.
    EXPECT_GT(ranges, 0);
}
