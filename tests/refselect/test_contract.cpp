// What every selection does alike: the preset by mode, the write-back on OK by the final kind,
// nothing written on Cancel, and a selection of another class clearing the target.
#include "refselect/resources/resource.h"
#include "refselect/select/SelectionRun.h"
#include "refselect_fixture.h"

using namespace rstest;
using namespace kelmot::refselect;
using kelmot::test::PromptScript;

namespace {

// Exercises runTypedSelection and candidateByName directly, without a particular selection around
// them. The dialog tests queue a script, fill a SelectReferenceDlg with candidates below C and let
// runTypedSelection open it and write the outcome into the target and the texts. BV and OTHER are
// base variants and fit the target type, while FG serves as the object of another class.
struct Contract : LayerDb {
    TestApp app;
    // The initializers already create objects, so LayerDb must have its database ready on
    // construction, and c must stay declared before the layers that take it.
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr bv = layer(c, 47, u"BV"), other = layer(c, 47, u"OTHER"), fg = layer(c, 48, u"FG");
};

}  // namespace

TEST_F(Contract, OkWritesByModeAndKindCancelWritesNothing) {
    struct Case {
        int mode;
        bool withTarget;
        // Differs from 0 only in mode 34, where it decides the text shown first: 32 gives the
        // name, 2 the path.
        int currentKind;
        std::string pick;   // item chosen ("" leaves the preset, "-" clears)
        int radio;          // clicked before OK (0 none)
        bool ok;
        // Expected: the text in the field when the dialog opens, then target and texts after.
        std::string shownText, target, refText, pathText;
    };
    // For example, mode 160 with target BV opens showing BV; picking C/OTHER and clicking
    // IDC_REF_SNREF empties the target and puts OTHER into the name. Without a target, the same
    // pick with IDC_REF_ODXLINK sets the target and empties the name. In mode 34 with kind 2 the
    // pick writes the path C.OTHER and empties the name.
    const Case cases[] = {
        {128, true, 0, "", 0, true, "", "BV", "old", ""},
        {128, true, 0, "C/OTHER", 0, true, "", "OTHER", "old", ""},
        {128, true, 0, "-", 0, true, "", "", "old", ""},
        {128, true, 0, "C/FG", 0, true, "", "", "old", ""},   // another class clears
        {128, true, 0, "C/OTHER", 0, false, "", "BV", "old", "old path"},
        {32, false, 0, "C/OTHER", 0, true, "old", "", "OTHER", ""},
        // The preset target's item is selected when the dialog opens: its name fills the text.
        {160, true, 0, "", 0, true, "BV", "BV", "", ""},
        {160, true, 0, "C/OTHER", IDC_REF_SNREF, true, "BV", "", "OTHER", ""},
        {160, false, 0, "", 0, true, "old", "", "old", ""},
        {160, false, 0, "C/OTHER", IDC_REF_ODXLINK, true, "old", "OTHER", "", ""},
        {34, false, 32, "C/OTHER", 0, true, "old", "", "OTHER", ""},
        {34, false, 2, "C/OTHER", 0, true, "old path", "", "", "C.OTHER"},
        {34, false, 2, "C/OTHER", IDC_REF_SNREF, true, "old path", "", "OTHER", ""},
        {34, false, 2, "", 0, false, "old path", "BV", "old", "old path"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " pick " << k.pick << " radio " << k.radio);
        PromptScript script;
        script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
            // Read before the pick, since choosing an item changes the text.
            if (k.mode != 128) EXPECT_EQ(itemText(d, IDC_REF_TEXT), k.shownText);
            if (k.pick == "-") clickButton(d, IDC_REF_CLEAR);
            else if (!k.pick.empty()) EXPECT_TRUE(selectItem(asSelect(d).tree(), k.pick));
            if (k.radio) clickButton(d, k.radio);
            clickButton(d, k.ok ? IDOK : IDCANCEL);
            return -1;
        });
        SelectReferenceDlg dlg(ODBObjectPtr(bv), k.mode);
        dlg.AddObjects(ODBObjectPtr(c), {ODBObjectPtr(bv), ODBObjectPtr(other), ODBObjectPtr(fg)});
        OmxBaseVariantPtr target = OmxBaseVariantPtr(bv.object());
        OmxBaseVariantPtr given = k.withTarget ? target : OmxBaseVariantPtr();
        CString refText = u"old", pathText = u"old path";
        // The path is handed over in mode 34 only, so after OK it is compared only there.
        const bool result = runTypedSelection(dlg, given, &refText, k.mode == 34 ? &pathText : nullptr, k.currentKind);
        EXPECT_EQ(result, k.ok);
        // After Cancel the values passed in must be unchanged; the expected columns of the row are
        // not read.
        if (!k.ok) {
            EXPECT_EQ(given.object(), k.withTarget ? bv.object() : nullptr);
            EXPECT_EQ(u8(refText), "old");
            EXPECT_EQ(u8(pathText), "old path");
            continue;
        }
        EXPECT_EQ(given ? u8(given.object()->getShortName()) : std::string(), k.target);
        EXPECT_EQ(u8(refText), k.mode == 128 ? std::string("old") : k.refText);
        if (k.mode == 34) EXPECT_EQ(u8(pathText), k.pathText);
    }
}

TEST_F(Contract, APresetTargetOutsideTheTreeStaysChosen) {
    PromptScript script;
    script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
        EXPECT_FALSE(asSelect(d).tree().GetSelectedItem());
        clickButton(d, IDOK);
        return -1;
    });
    SelectReferenceDlg dlg(ODBObjectPtr(bv), 128);
    // BV is the target but not among the candidates, so no item can be selected; OK without a
    // choice must not be taken as clearing.
    dlg.AddObjects(ODBObjectPtr(c), {ODBObjectPtr(other)});
    OmxBaseVariantPtr target(bv.object());
    ASSERT_TRUE(runTypedSelection(dlg, target));
    EXPECT_EQ(target.object(), bv.object());
}

TEST_F(Contract, ByNameTakesTheFirstOrLastExactMatch) {
    OmxDiagLayerPtr twin = layer(c, 47, u"BV"), lower = layer(c, 47, u"bv");
    // The lower-case bv stands first, so a search that ignored case would return it instead of BV.
    // The third argument switches from the first match to the last.
    const std::vector<ODBObjectPtr> candidates{ODBObjectPtr(lower), ODBObjectPtr(bv), ODBObjectPtr(twin)};
    EXPECT_EQ(candidateByName(candidates, u"BV").get(), bv.object());
    EXPECT_EQ(candidateByName(candidates, u"BV", true).get(), twin.object());
    EXPECT_FALSE(candidateByName(candidates, u""));
    EXPECT_FALSE(candidateByName(candidates, u"Bv"));
}
