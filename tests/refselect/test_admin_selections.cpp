// The base-variant, company-data and audience selections over a document's hub: every base
// variant by link or (for a valid base variant) by name, the company datas the described element
// sees, the audiences of the nearest spec or of the current layer and what it sees.
#include <filesystem>

#include "hub/DbManager.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "refselect/select/AdminSelections.h"
#include "refselect_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// Checks three selections against a small database built anew for each test. SetUp hangs EV below
// BV1 and BV1 below PR, while BV2 gets no parent, so a tree shows whether a selection followed the
// parent refs. The dialog is scripted first, then the selection is called; the handler notes what
// it shows and presses OK, and the test compares that and the target written back.
struct Admin : ::testing::Test {
    TestApp app;
    // mkdtemp writes the final name into the array it is given, so the template has to be a local
    // array, not a literal; the path copies it before the array goes away.
    std::filesystem::path dir = [] {
        char tmpl[] = "/tmp/kelmot_refselect_XXXXXX";
        return std::filesystem::path(mkdtemp(tmpl));
    }();
    DbManager manager{nullptr};
    OmxKelmotDbPtr root;
    OmxDiagLayerContainerPtr c;
    OmxDiagLayerPtr pr, bv1, bv2, ev;

    // Takes the general object handle so that protocols, base variants and ECU variants share one
    // helper; the ODX id derives from the name, PR giving PR.ID.
    OmxDiagLayerPtr add(ODBObjectPtr l, const char16_t* name) {
        l->setShortName(name);
        orvadb::setText(l.get(), l->getClassMeta()->odxId, MString(name) + u".ID");
        return OmxDiagLayerPtr(l);
    }
    void SetUp() override {
        ASSERT_TRUE(manager.openDatabase(CString((dir / "a.qyd").string().c_str()), false));
        root = manager.getDatabaseRoot();
        c = root->appendDiagLayerContainers();
        c.object()->setShortName(u"C");
        pr = add(ODBObjectPtr(c->appendProtocols()), u"PR");
        bv1 = add(ODBObjectPtr(c->appendBaseVariants()), u"BV1");
        bv2 = add(ODBObjectPtr(c->appendBaseVariants()), u"BV2");
        ev = add(ODBObjectPtr(c->appendEcuVariants()), u"EV");
        OmxParentRefPtr(orvadb::createObject(ev.object(), ev.object()->getClassMeta()->member("ParentRefs"), 93))
            ->setTargetTarget(bv1.object());
        OmxParentRefPtr(orvadb::createObject(bv1.object(), bv1.object()->getClassMeta()->member("ParentRefs"), 93))
            ->setTargetTarget(pr.object());
    }
    // The handles are members and would outlive this call, so they are emptied before the database
    // closes; the directory goes last, once its file is closed.
    void TearDown() override {
        root = OmxKelmotDbPtr();
        c = OmxDiagLayerContainerPtr();
        pr = bv1 = bv2 = ev = OmxDiagLayerPtr();
        manager.closeDatabase(true, false);
        std::filesystem::remove_all(dir);
    }
    // Runs the next selection: returns its tree and title, picks the item (none: OK as opened).
    struct Seen { std::string tree, title; };
    // Must come before the selection it answers. The handler runs later, when the dialog opens:
    // seen is held by reference and has to live until then, pick is copied because callers pass
    // temporaries.
    void expectDialog(PromptScript& script, Seen& seen, const std::string& pick) {
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&seen, pick](CDialog& d) {
            seen.tree = treeLines(asSelect(d).tree());
            CString t;
            d.GetWindowText(t);
            seen.title = u8(t);
            if (!pick.empty()) EXPECT_TRUE(selectItem(asSelect(d).tree(), pick));
            clickButton(d, IDOK);
            return -1;
        });
    }
};

}  // namespace

TEST_F(Admin, BaseVariantsByLinkOrByShortName) {
    OmxLogicalLinkPtr link = root->appendVehicleInfoSpecs()->appendVehicleInformations()->appendLogicalLinks();
    {
        PromptScript script;
        Seen seen;
        expectDialog(script, seen, "->/BV2");
        // Starts on BV1, so finding BV2 afterwards proves that the pick was written; the text is a
        // marker that a choice by link must leave alone.
        OmxBaseVariantPtr target(bv1.object());
        CString text = u"untouched";
        ASSERT_TRUE(selectBaseVariant(ODBObjectPtr(link), target, text, &manager));
        EXPECT_EQ(seen.title, "Select BaseVariant ");
        EXPECT_EQ(seen.tree, "->\n  BV1\n  BV2\n");
        EXPECT_EQ(target.object(), bv2.object());
        EXPECT_EQ(u8(text), "untouched");
    }
    {
        // A valid base variant: the first exact name match preselected, the SNREF text written.
        OmxValidBaseVariantPtr valid = root->appendEcuConfigs()->appendConfigDatas()->appendValidBaseVariants();
        PromptScript script;
        std::string shown;
        script.dialog(kelmot::refselect::IDD_SELECT_REFERENCE, [&](CDialog& d) {
            shown = itemText(d, kelmot::refselect::IDC_REF_TEXT);
            clickButton(d, IDOK);
            return -1;
        });
        // No target goes in, only the name; the choice comes back as text as well, and the target
        // stays empty.
        OmxBaseVariantPtr target;
        CString text = u"BV2";
        ASSERT_TRUE(selectBaseVariant(ODBObjectPtr(valid), target, text, &manager));
        EXPECT_EQ(shown, "BV2");
        EXPECT_FALSE(target);
        EXPECT_EQ(u8(text), "BV2");
    }
}

TEST_F(Admin, CompanyDatasOfWhatTheDescribedElementSees) {
    for (const OmxDiagLayerPtr& l : {pr, bv1, bv2, ev})
        OmxDiagLayerPtr(l)->appendCompanyDatas()->setShortName(MString(u"CD_") + l.object()->getShortName());
    ODBObjectPtr dop(ev->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps());
    struct Case { ODBObject* shown; std::string tree; };
    // EV reaches BV1 and, through it, PR; BV2 is no ancestor and is missing. The data object prop
    // lies inside EV and gives the same tree. BV2 has no parent and shows only itself.
    const Case cases[] = {
        {ev.object(), "BV1\n  CD_BV1\nEV\n  CD_EV\nPR\n  CD_PR\n"},
        {dop.get(), "BV1\n  CD_BV1\nEV\n  CD_EV\nPR\n  CD_PR\n"},
        {bv2.object(), "BV2\n  CD_BV2\n"},
    };
    for (const Case& k : cases) {
        // The context passed below is null, so the described element set here decides the tree.
        manager.setDescriptionObjectQuietly(k.shown);
        PromptScript script;
        Seen seen;
        expectDialog(script, seen, "");
        OmxCompanyDataPtr target;
        ASSERT_TRUE(selectCompanyData(ODBObjectPtr(), target, &manager));
        EXPECT_EQ(seen.tree, k.tree);
        EXPECT_EQ(seen.title, "Select CompanyData");
    }
    // Without a described element the selection returns false, and no dialog is scripted for it.
    manager.setDescriptionObjectQuietly(nullptr);
    OmxCompanyDataPtr target;
    EXPECT_FALSE(selectCompanyData(ODBObjectPtr(), target, &manager));
}

TEST_F(Admin, AudiencesOfTheNearestSpecElseOfTheVisibleLayers) {
    OmxFunctionDictionaryPtr dictionary = root->appendFunctionDictionaries();
    dictionary.object()->setShortName(u"FD");
    dictionary->appendAdditionalAudiences()->setShortName(u"FD_A");
    ODBObjectPtr node(dictionary->appendFunctionNodes());
    // This audience sits below the dictionary FD, whose own audiences are offered; those added to
    // BV1 and EV must stay out of the tree.
    ODBObjectPtr audience(OmxBaseFunctionNodePtr(node)->getOrCreateAudience());
    bv1->appendAdditionalAudiences()->setShortName(u"BV1_A");
    ev->appendAdditionalAudiences()->setShortName(u"EV_A");
    {
        PromptScript script;
        Seen seen;
        expectDialog(script, seen, "FD/FD_A");
        OmxAdditionalAudiencePtr target;
        ASSERT_TRUE(selectAdditionalAudiences(audience, target, &manager));
        EXPECT_EQ(seen.tree, "FD\n  FD_A\n");
        EXPECT_EQ(seen.title, "Select Additional Audiences");
        EXPECT_EQ(u8(target.object()->getShortName()), "FD_A");
    }
    {
        // The selection starts from the current layer here, so it has to be set before the call.
        // PR is visible through BV1 but has no audience, which leaves its folder empty.
        manager.setCurrentDiagLayer(ev);
        ODBObjectPtr service(ev->appendDiagComms(eOmxClass_DiagService));
        ODBObjectPtr own(OmxDiagCommPtr(service)->getOrCreateAudience());
        PromptScript script;
        Seen seen;
        expectDialog(script, seen, "");
        OmxAdditionalAudiencePtr target;
        ASSERT_TRUE(selectAdditionalAudiences(own, target, &manager));
        EXPECT_EQ(seen.tree, "BV1\n  BV1_A\nEV\n  EV_A\nPR\n");
        manager.setCurrentDiagLayer(OmxDiagLayerPtr());
    }
}
