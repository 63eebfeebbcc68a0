// The reference-selection dialog as the user works it: the controls of each mode, the texts
// the tree writes, Clear, double clicks, the sibling ECU variant rule and the file browser.
#include <filesystem>

#include "navigators/ElementImages.h"
#include "platform/orvadb/odx/odx_import.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "refselect_fixture.h"

using namespace rstest;
using namespace kelmot::refselect;
using kelmot::test::PromptScript;

namespace {

// A base variant BV, two ECU variants EV1 and EV2 below it and a protocol PR, each with one DOP;
// the reference is held by a DOP of EV1.
struct Dialog : LayerDb {
    TestApp app;
    // These initialisers run in the order they are written and in the constructor, so before any
    // SetUp: the layers need c, the DOPs need their layers. Moving a line up would use a member
    // that is not yet built.
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr pr = layer(c, 45, u"PR"), bv = layer(c, 47, u"BV"), ev1 = layer(c, 49, u"EV1"),
                    ev2 = layer(c, 49, u"EV2");
    // HOLDER is a second DOP of EV1 that fill does not offer. As the element that holds the
    // reference it makes EV1 the own variant and EV2 the sibling.
    ODBObjectPtr prDop = dop(pr, u"P_DOP"), bvDop = dop(bv, u"B_DOP"), ev1Dop = dop(ev1, u"E1_DOP"),
                 ev2Dop = dop(ev2, u"E2_DOP"), holder = dop(ev1, u"HOLDER");

    static ODBObjectPtr dop(const OmxDiagLayerPtr& l, const char16_t* name) {
        ODBObjectPtr d(l->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps());
        d->setShortName(name);
        return d;
    }
    // The four DOPs, each below its layer's folder.
    void fill(SelectReferenceDlg& dlg) {
        // The first pair is spelled out so that the list's element type can be deduced; the others
        // are converted to it.
        for (auto [l, d] : {std::pair{pr, prDop}, {bv, bvDop}, {ev1, ev1Dop}, {ev2, ev2Dop}})
            dlg.AddObjects(ODBObjectPtr(l), {d});
    }
};

}  // namespace

TEST_F(Dialog, EachModeShowsItsControls) {
    // One case per mode and opening kind. kindAfterOk is the kind reported after OK: a mode with a
    // single kind sets it itself, so 128 and 32 come back although those cases start with 0.
    struct Case {
        int mode, kind;
        // Shown controls, enabled among them, checked radio (0 none), the text shown.
        std::vector<int> shownIds, disabledIds;
        int checkedId;
        std::string group, odxLink, snRef, text;
        int kindAfterOk;
    };
    const std::vector<int> all{IDC_REF_KIND_GROUP, IDC_REF_ODXLINK, IDC_REF_SNREF, IDC_REF_SNPATHREF,
                               IDC_REF_TEXT_GROUP, IDC_REF_TEXT, IDC_REF_BROWSE};
    // Read 160 as 128 + 32 and 34 as 32 + 2: kind 128 checks the link radio, 32 the short name
    // radio and 2 the path radio. With a link the text stays visible but disabled. Mode 130
    // relabels two of the radios Internal and External and adds the browse button, which is
    // enabled for External.
    const Case cases[] = {
        {128, 0, {}, {}, 0, "SN-Ref", "OdxLink", "SnRef", "", 128},
        {32, 0, {IDC_REF_TEXT_GROUP, IDC_REF_TEXT}, {}, 0, "SN-Ref", "OdxLink", "SnRef", "old", 32},
        {160, 128, {IDC_REF_KIND_GROUP, IDC_REF_ODXLINK, IDC_REF_SNREF, IDC_REF_TEXT_GROUP, IDC_REF_TEXT},
         {IDC_REF_TEXT_GROUP, IDC_REF_TEXT}, IDC_REF_ODXLINK, "SN-Ref", "OdxLink", "SnRef", "old", 128},
        {160, 32, {IDC_REF_KIND_GROUP, IDC_REF_ODXLINK, IDC_REF_SNREF, IDC_REF_TEXT_GROUP, IDC_REF_TEXT}, {},
         IDC_REF_SNREF, "SN-Ref", "OdxLink", "SnRef", "old", 32},
        {34, 2, {IDC_REF_KIND_GROUP, IDC_REF_SNREF, IDC_REF_SNPATHREF, IDC_REF_TEXT_GROUP, IDC_REF_TEXT}, {},
         IDC_REF_SNPATHREF, "SN-Ref", "OdxLink", "SnRef", "old", 2},
        {34, 32, {IDC_REF_KIND_GROUP, IDC_REF_SNREF, IDC_REF_SNPATHREF, IDC_REF_TEXT_GROUP, IDC_REF_TEXT}, {},
         IDC_REF_SNREF, "SN-Ref", "OdxLink", "SnRef", "old", 32},
        {130, 128, all, {IDC_REF_TEXT_GROUP, IDC_REF_TEXT, IDC_REF_BROWSE}, IDC_REF_ODXLINK, "Reference", "Internal",
         "External", "old", 128},
        {130, 32, all, {IDC_REF_TREE}, IDC_REF_SNREF, "Reference", "Internal", "External", "old", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
        std::vector<int> shownIds = c.shownIds;
        // The list of controls includes the path radio, which mode 130 does not show; it is taken
        // out here, and the loop below then expects it hidden.
        if (c.mode == 130) shownIds.erase(std::find(shownIds.begin(), shownIds.end(), IDC_REF_SNPATHREF));
        PromptScript script;
        // The action is registered first and runs later, inside DoModal, once the dialog is open.
        // It clicks OK itself, and the test expects IDOK from DoModal, so the -1 it returns does
        // not become the result.
        script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
            EXPECT_TRUE(shown(d, IDC_REF_TREE));
            for (int id : all) {
                const bool want = std::find(shownIds.begin(), shownIds.end(), id) != shownIds.end();
                EXPECT_EQ(shown(d, id), want) << id;
            }
            for (int id : shownIds) {
                const bool off = std::find(c.disabledIds.begin(), c.disabledIds.end(), id) != c.disabledIds.end();
                EXPECT_EQ(enabled(d, id), !off) << id;
            }
            // The tree is not among the ids looped over above, so its state is checked apart: it
            // is disabled in the one case of an external reference, which uses no candidate.
            EXPECT_EQ(enabled(d, IDC_REF_TREE), !(c.mode == 130 && c.kind == 32));
            for (int id : {IDC_REF_ODXLINK, IDC_REF_SNREF, IDC_REF_SNPATHREF}) EXPECT_EQ(checked(d, id), id == c.checkedId) << id;
            EXPECT_EQ(itemText(d, IDC_REF_TEXT_GROUP), c.group);
            EXPECT_EQ(itemText(d, IDC_REF_ODXLINK), c.odxLink);
            EXPECT_EQ(itemText(d, IDC_REF_SNREF), c.snRef);
            if (c.mode != 128) EXPECT_EQ(itemText(d, IDC_REF_TEXT), c.text);
            clickButton(d, IDOK);
            return -1;
        });
        SelectReferenceDlg dlg(holder, c.mode);
        dlg.referenceKind = c.kind;
        dlg.referenceText = u"old";
        fill(dlg);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetReferenceKind(), c.kindAfterOk);
    }
}

TEST_F(Dialog, TheTreeWritesTheShortNameOrThePath) {
    PromptScript script;
    script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
        SelectReferenceDlg& dlg = asSelect(d);
        // Sorted by text, the first root item expanded; the layer folders are no folder images.
        EXPECT_EQ(treeLines(dlg.tree()), "EV1\n  E1_DOP\n  Svc\n    Req\n      HOLDER[A.B]\n      P_DOP\nPR\n  P_DOP\n");
        // In short name kind the bracket part of an item is dropped and HOLDER is written. In path
        // kind the folder names are joined with dots and the bracket content takes the place of
        // the item's name: EV1, Svc, Req and A.B give EV1.Svc.Req.A.B.
        EXPECT_TRUE(selectItem(dlg.tree(), "EV1/Svc/Req/HOLDER[A.B]"));
        EXPECT_EQ(itemText(d, IDC_REF_TEXT), "HOLDER");
        clickButton(d, IDC_REF_SNPATHREF);
        // Switching the kind rewrites the text from the item still selected; no new click in the
        // tree is needed.
        EXPECT_EQ(itemText(d, IDC_REF_TEXT_GROUP), "SnPath-Ref");
        EXPECT_EQ(itemText(d, IDC_REF_TEXT), "EV1.Svc.Req.A.B");
        // Without brackets the whole item text ends the path.
        EXPECT_TRUE(selectItem(dlg.tree(), "EV1/Svc/Req/P_DOP"));
        EXPECT_EQ(itemText(d, IDC_REF_TEXT), "EV1.Svc.Req.P_DOP");
        EXPECT_TRUE(selectItem(dlg.tree(), "EV1/E1_DOP"));
        EXPECT_EQ(itemText(d, IDC_REF_TEXT), "EV1.E1_DOP");
        // A folder chooses nothing.
        EXPECT_TRUE(selectItem(dlg.tree(), "EV1/Svc"));
        EXPECT_FALSE(dlg.selectedObject);
        EXPECT_EQ(itemText(d, IDC_REF_TEXT), "");
        clickButton(d, IDC_REF_SNREF);
        // After a click the label reads Sn-Ref, while the dialog opens with SN-Ref; both spellings
        // are expected.
        EXPECT_EQ(itemText(d, IDC_REF_TEXT_GROUP), "Sn-Ref");
        EXPECT_TRUE(selectItem(dlg.tree(), "PR/P_DOP"));
        EXPECT_EQ(itemText(d, IDC_REF_TEXT), "P_DOP");
        clickButton(d, IDC_REF_SNPATHREF);
        EXPECT_EQ(itemText(d, IDC_REF_TEXT), "PR.P_DOP");
        clickButton(d, IDOK);
        return -1;
    });
    SelectReferenceDlg dlg(ODBObjectPtr(), 34);
    dlg.referenceKind = 32;
    ODBObjectPtr svc(ev1->appendDiagComms(14));
    svc->setShortName(u"Svc");
    ODBObjectPtr req(ev1->appendRequests());
    req->setShortName(u"Req");
    SelectTreeItemArray items;
    SelectTreeItem item{holder, u"A.B"};
    items.Add(item);
    // Both calls with this path end in one folder below EV1, and the plain call for EV1 adds to
    // the same root. The tree sorts by text, so the order of the calls does not show.
    dlg.AddTextItemsUnderPath({ODBObjectPtr(ev1), svc, req}, items);
    dlg.AddObjectsUnderPath({ODBObjectPtr(ev1), svc, req}, {prDop});
    dlg.AddObjects(ODBObjectPtr(ev1), {ev1Dop});
    dlg.AddObjects(ODBObjectPtr(pr), {prDop});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetReferenceKind(), 2);
    EXPECT_EQ(u8(dlg.referenceText), "PR.P_DOP");
    EXPECT_EQ(dlg.selectedObject.get(), prDop.get());
}

TEST_F(Dialog, ClearAndDoubleClicks) {
    // Double clicks: a candidate confirms; the root, a folder with children and an empty
    // sub-folder do not.
    struct Case { std::string item; int result; };
    const Case cases[] = {{"BV/B_DOP", IDOK}, {"BV", IDCANCEL}, {"BV/Sub", IDCANCEL}, {"BV/Sub/Empty", IDCANCEL}};
    ODBObjectPtr sub(bv->appendRequests()), empty(bv->appendPosResponses());
    sub->setShortName(u"Sub");
    empty->setShortName(u"Empty");
    // When the double click confirms nothing, the action's IDCANCEL ends the dialog, so the result
    // tells the two outcomes apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        PromptScript script;
        script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
            SelectReferenceDlg& dlg = asSelect(d);
            // The first root opens by itself but its sub-folders do not, so Sub is expanded before
            // its child Empty is clicked.
            dlg.tree().Expand(findItem(dlg.tree(), "BV/Sub"), TVE_EXPAND);
            doubleClickItem(dlg.tree(), c.item);
            return IDCANCEL;
        });
        SelectReferenceDlg dlg(holder, 128);
        dlg.AddObjects(ODBObjectPtr(bv), {bvDop});
        // A path without candidates still creates its folders; that is how Empty comes about. The
        // next call gives Sub a candidate besides.
        dlg.AddObjectsUnderPath({ODBObjectPtr(bv), sub, empty}, {});
        dlg.AddObjectsUnderPath({ODBObjectPtr(bv), sub}, {bvDop});
        EXPECT_EQ(dlg.DoModal(), c.result);
        if (c.result == IDOK) EXPECT_EQ(dlg.selectedObject.get(), bvDop.get());
    }

    PromptScript script;
    script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
        EXPECT_EQ(itemText(d, IDC_REF_TEXT), "BV");
        clickButton(d, IDC_REF_CLEAR);
        EXPECT_EQ(itemText(d, IDC_REF_TEXT), "");
        EXPECT_FALSE(asSelect(d).tree().GetSelectedItem());
        clickButton(d, IDOK);
        return -1;
    });
    // The preset object puts its short name into the text. Clear removes text and selection, and
    // OK is then accepted with a null object and an empty text, so a caller can get "no reference"
    // as a confirmed answer.
    SelectReferenceDlg dlg(holder, 32);
    dlg.AddObjects(ODBObjectPtr(c), {ODBObjectPtr(bv)});
    dlg.SetSelectedObject(ODBObjectPtr(bv));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.selectedObject);
    EXPECT_EQ(u8(dlg.referenceText), "");
}

TEST_F(Dialog, AnotherEcuVariantIsReachedByOdxLinkOnly) {
    const char16_t* refusal = u"You are allowed to reference an object from a sibling Ecu Variant only if OdxLink is used. "
                              u"Please change the reference type!";
    struct Case { std::string item; int radio; bool refused; };
    // HOLDER lives in EV1. EV2 is refused by short name and accepted by link; EV1 itself, the base
    // variant and the protocol are accepted by short name.
    const Case cases[] = {
        {"EV2/E2_DOP", IDC_REF_SNREF, true},   {"EV2/E2_DOP", IDC_REF_ODXLINK, false},
        {"EV1/E1_DOP", IDC_REF_SNREF, false},  {"BV/B_DOP", IDC_REF_SNREF, false},
        {"PR/P_DOP", IDC_REF_SNREF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        PromptScript script;
        // A refused OK leaves the dialog open: the action's own result ends it then.
        script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
            EXPECT_TRUE(selectItem(asSelect(d).tree(), c.item));
            // The radio is clicked after the item, so what counts is the kind at the time of OK,
            // not at the time of the selection.
            clickButton(d, c.radio);
            clickButton(d, IDOK);
            return 99;
        });
        if (c.refused) script.messageBox(refusal, IDOK);
        SelectReferenceDlg dlg(holder, 160);
        dlg.referenceKind = 32;
        fill(dlg);
        EXPECT_EQ(dlg.DoModal(), c.refused ? 99 : IDOK);
        // After a refusal the kind still follows the radio: it is 32, as the message leaves the
        // change to the user.
        EXPECT_EQ(dlg.GetReferenceKind(), c.radio == IDC_REF_SNREF ? 32 : 128);
    }
}

TEST_F(Dialog, TheFileBrowserFillsTheExternalText) {
    for (bool answered : {true, false}) {
        PromptScript script;
        script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
            // Going from internal to external empties the text: the old one is gone before
            // anything is typed, and the tree is locked while Browse becomes available.
            clickButton(d, IDC_REF_SNREF);
            EXPECT_FALSE(enabled(d, IDC_REF_TREE));
            EXPECT_TRUE(enabled(d, IDC_REF_BROWSE));
            EXPECT_EQ(itemText(d, IDC_REF_TEXT), "");
            d.SetDlgItemText(IDC_REF_TEXT, u"typed.odx");
            clickButton(d, IDC_REF_BROWSE);
            clickButton(d, IDOK);
            return -1;
        });
        // An empty list stands for a file dialog that was cancelled. Then typed.odx stays; a
        // chosen path replaces it.
        script.file(AfxPromptKind::FileOpen, answered ? std::vector<CString>{CString(u"/data/flash.odx-f")}
                                                      : std::vector<CString>{});
        SelectReferenceDlg dlg(holder, 130);
        dlg.referenceKind = 128;
        dlg.referenceText = u"old";
        fill(dlg);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetReferenceKind(), 32);
        EXPECT_EQ(u8(dlg.referenceText), answered ? "/data/flash.odx-f" : "typed.odx");
    }
}

TEST_F(Dialog, ARootFolderWithoutImageOfItsOwnReadsArrowAndNoCandidatesShowInTheTitle) {
    // A container whose class has no image shows the closed folder and, as first root, "->".
    ODBObjectPtr dds(root);
    ASSERT_EQ(elementIconId(dds->getClassId()), 0) << "the test needs a class without an image";
    struct Case { bool withCandidate; std::string title, root; };
    // The folder is added in both cases, with or without a DOP in it. The note in the title thus
    // depends on candidates, not on whether the tree has lines.
    for (const Case& c : {Case{true, "Pick ", "->"}, Case{false, "Pick   -> No objects available ! ", "->"}}) {
        std::string caption, tree;
        PromptScript script;
        script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
            CString t;
            d.GetWindowText(t);
            caption = u8(t);
            tree = treeLines(asSelect(d).tree());
            return IDCANCEL;
        });
        SelectReferenceDlg dlg(holder, 128);
        dlg.title = u"Pick ";
        dlg.AddObjects(dds, c.withCandidate ? std::vector<ODBObjectPtr>{bvDop} : std::vector<ODBObjectPtr>{});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(caption, c.title);
        EXPECT_EQ(tree.substr(0, 2), c.root);
    }
}

// Opens the dialog once per mode over the DOPs of an imported file and captures it. The test
// checks that an image came out, not what it shows.
TEST_F(LayerDb, EachModeCapturedOverRealCandidates) {
    const std::filesystem::path file = kelmot::test::testdataDir() / "odxtools/somersault.pdx";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no test data at " << file;
    ASSERT_NE(importPDXToDatabase(db, orvadb::fromUtf8(file.string()).c_str(), nullptr), kPdxImportFailed);
    TestApp app;
    LayerList layers;
    for (DbObjectClass cls : {45, 46, 47, 49}) collectLayersOfType(root, cls, layers);
    ASSERT_FALSE(layers.IsEmpty());
    for (int mode : {128, 32, 160, 34, 130}) {
        std::string png;
        PromptScript script;
        script.dialog(IDD_SELECT_REFERENCE, [&](CDialog& d) {
            png = kelmot::test::captureWindow(&d, "refselect_mode_" + std::to_string(mode) + ".png");
            return IDCANCEL;
        });
        SelectReferenceDlg dlg(ODBObjectPtr(), mode);
        dlg.title = u"Select DataObjectProp ";
        dlg.referenceKind = mode == 34 ? 2 : 32;
        for (INT_PTR i = 0; i < layers.GetSize(); ++i) {
            std::vector<ODBObjectPtr> dops;
            // A layer without a dictionary leaves the list empty and is still added, as a folder
            // without candidates.
            if (OmxDiagDataDictionarySpecPtr dds = layers[i]->getDiagDataDictionarySpec())
                for (uint32_t k = 0; k < dds->getDataObjectPropsCount(); ++k) dops.emplace_back(dds->getDataObjectProps(k));
            dlg.AddObjects(ODBObjectPtr(layers[i]), dops);
        }
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_FALSE(png.empty()) << mode;
    }
}
