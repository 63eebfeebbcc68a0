// The diag-comm selections: by the kind of element holding the reference (variant patterns,
// flash connectors, comm relations, sub-components, configuration connectors, function
// connectors), the related diag comms and new references of a layer, the layer of a new layer
// reference and the diag object connector of a function node.
#include "refselect/resources/resource.h"
#include "refselect/select/DiagCommSelections.h"
#include "selection_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;
using namespace kelmot::refselect;

namespace {

// Fixture with a short inheritance chain: EV has BV as parent and BV has PR, while ES is linked to
// none of them as parent. PR and BV both hold a service named VI, so a test can tell whether a
// selection goes by name, by object or by the order of the layers. EV is the current layer when a
// test starts.
struct DiagComms : SelectionDb {
    OmxDiagLayerContainerPtr c;
    OmxDiagLayerPtr pr, bv, ev, es;
    ODBObjectPtr prVi, prX, bvVi, bvX, evVi, esVi, esY, bvJob;

    // Appends a diag comm to the layer and gives it an ID made of layer and short name, such as
    // PR.VI and BV.VI, so that services of the same name stay apart by ID. A diagClass of 0 leaves
    // the diagnostic class unset.
    ODBObjectPtr service(const OmxDiagLayerPtr& l, const char16_t* n, int diagClass, DbObjectClass cls = eOmxClass_DiagService) {
        ODBObjectPtr s(l->appendDiagComms(cls));
        s->setShortName(n);
        orvadb::setText(s.get(), s->getClassMeta()->odxId, l.object()->getShortName() + u"." + MString(n));
        if (diagClass) OmxDiagCommPtr(s)->setDiagnosticClass(diagClass);
        return s;
    }
    void SetUp() override {
        SelectionDb::SetUp();
        c = container(u"C");
        pr = layer(c, eOmxClass_Protocol, u"PR");
        bv = layer(c, eOmxClass_BaseVariant, u"BV");
        ev = layer(c, eOmxClass_EcuVariant, u"EV");
        es = layer(c, eOmxClass_EcuSharedData, u"ES");
        parentRef(bv, pr);
        parentRef(ev, bv);
        const int vi = eOmxDiagClassType_Variantidentification;
        prVi = service(pr, u"VI", vi);
        prX = service(pr, u"PR_X", eOmxDiagClassType_Startcomm);
        bvVi = service(bv, u"VI", vi);
        bvX = service(bv, u"BV_X", 0);
        bvJob = service(bv, u"BV_J", 0, eOmxClass_SingleEcuJob);
        evVi = service(ev, u"EV_VI", vi);
        esVi = service(es, u"ES_VI", vi);
        esY = service(es, u"ES_Y", 0);
        // EV takes in two services of ES by reference, without having ES as parent. This is why
        // ES_VI and ES_Y turn up below the EV folder in several expected trees and not below a
        // folder of ES.
        ev->addDiagCommRefs(esVi.get());
        ev->addDiagCommRefs(esY.get());
        manager.setCurrentDiagLayer(ev);
    }
    // Lets go of the manager's current elements and of the fixture's own handles before the base
    // class tears down. A handle added to the fixture belongs in this list too.
    void TearDown() override {
        manager.setCurrentDiagLayer(OmxDiagLayerPtr());
        manager.setCurrentFunctionDictionary(OmxFunctionDictionaryPtr());
        c = OmxDiagLayerContainerPtr();
        pr = bv = ev = es = OmxDiagLayerPtr();
        prVi = prX = bvVi = bvX = evVi = esVi = esY = bvJob = ODBObjectPtr();
        SelectionDb::TearDown();
    }
    // What one call left behind: the dialog as it opened, the return value, target and text after
    // the call (a cleared target reads "null") and the number of prompts logged.
    struct Run {
        Opened shown;
        bool result = false;
        std::string target, text;
        size_t prompts = 0;
    };
    // Calls the selection once with a preset target and text, which are in-out arguments, and
    // records both afterwards. The default act picks nothing and ends the dialog without OK, so
    // the result is false. With dialog set to false no dialog is scripted, for calls that have to
    // be refused before one opens.
    Run run(ODBObject* context, ODBObject* current, const char16_t* text, const UserAct& act = {"", 0, nullptr, false},
            bool dialog = true) {
        Run r;
        PromptScript script;
        if (dialog) expect(script, r.shown, act);
        OmxDiagCommPtr target{ODBObjectPtr(current)};
        CString refText = text;
        r.result = selectDiagComm(ODBObjectPtr(context), target, refText, &manager);
        r.target = target ? u8(target.object()->getShortName()) : "null";
        r.text = u8(refText);
        r.prompts = script.log().size();
        return r;
    }
};

}  // namespace

TEST_F(DiagComms, CandidatesByTheHolderOfTheReference) {
    ODBObjectPtr matching(OmxEcuVariantPtr(ODBObjectPtr(ev))->appendEcuVariantPatterns()->appendMatchingParameters());
    OmxSubComponentPtr sub = ev->appendSubComponents();
    ODBObjectPtr subMatching(sub->appendSubComponentPatterns()->appendMatchingParameters());
    ODBObjectPtr subConnector(sub->appendSubComponentParamConnectors());
    OmxFlashPtr flash = root->appendFlashs();
    OmxEcuMemConnectorPtr memConnector = flash->appendEcuMemConnectors();
    // BV is named by a layer reference and by an all-variant reference: the duplicate that the
    // session description cases expect to see as one folder.
    memConnector->addLayerRefs(bv.object());
    memConnector->addLayerRefs(ev.object());
    memConnector->addAllVariantRefs(bv.object());
    ODBObjectPtr session(memConnector->appendSessionDescs());
    ODBObjectPtr commRelation(OmxEcuVariantPtr(ODBObjectPtr(ev))->getOrCreateDiagVariables()->appendDiagVariables()->appendCommRelations());
    // The two trees differ in one line: allOwn keeps the VI of PR, whereas available drops it
    // because BV, which inherits from PR, has a VI of its own.
    const std::string allOwn = "BV\n  BV_J\n  BV_X\n  VI\nEV\n  ES_VI\n  ES_Y\n  EV_VI\nPR\n  PR_X\n  VI\n";
    const std::string available = "BV\n  BV_J\n  BV_X\n  VI\nEV\n  ES_VI\n  ES_Y\n  EV_VI\nPR\n  PR_X\n";
    struct Case {
        const char* what;
        ODBObject* context;
        ODBObject* current;
        const char16_t* text;
        std::string tree, title;
        int mode, kind;
        ODBObject* chosen;
    };
    // Mode 32 takes a short name, mode 160 a link or a short name. In mode 160 the opening kind
    // follows the target: without one it is 32 and the text looks for a match, with one it is 128
    // and the target is chosen although the text says PR_X. EV_VI is missing for the matching
    // parameter because it belongs to the variant that holds the pattern.
    const Case cases[] = {
        // Variant identification from the layers above the variant; the last name match wins.
        {"matching parameter", matching.get(), nullptr, u"VI", "BV\n  VI\nEV\n  ES_VI\nPR\n  VI\n",
         "Select DiagComm SnRef", 32, 0, prVi.get()},
        {"sub-component pattern", subMatching.get(), nullptr, u"VI", allOwn, "Select DiagComm SnRef", 32, 0, prVi.get()},
        {"sub-component connector", subConnector.get(), nullptr, u"", allOwn, "Select DiagComm SnRef", 32, 0, nullptr},
        // A layer named twice shows once; the first match wins, the target over it. What EV takes
        // in from the unrelated ES is not visible in EV, so not offered.
        {"session description", session.get(), nullptr, u"VI",
         "BV\n  BV_J\n  BV_X\n  PR_X\n  VI\nEV\n  BV_J\n  BV_X\n  EV_VI\n  PR_X\n  VI\n",
         "Select DiagComm SnRef", 32, 0, bvVi.get()},
        {"session description with target", session.get(), evVi.get(), u"VI",
         "BV\n  BV_J\n  BV_X\n  PR_X\n  VI\nEV\n  BV_J\n  BV_X\n  EV_VI\n  PR_X\n  VI\n",
         "Select DiagComm SnRef", 32, 0, evVi.get()},
        {"comm relation by name", commRelation.get(), nullptr, u"PR_X", available, "Select DiagComm Ref or SnRef", 160,
         32, prX.get()},
        {"comm relation by link", commRelation.get(), bvX.get(), u"PR_X", available, "Select DiagComm Ref or SnRef", 160,
         128, bvX.get()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Run r = run(k.context, k.current, k.text);
        // The act cancels, so the result is false and the text must come back as it went in,
        // whatever was preselected.
        EXPECT_FALSE(r.result);
        expectOpened(r.shown, k.tree, k.title, k.mode, k.kind);
        EXPECT_EQ(r.shown.chosenObject, k.chosen);
        EXPECT_EQ(r.text, u8(CString(k.text)));
    }
    // What OK writes: a short name (target cleared), or by the kind chosen.
    const Run byName = run(matching.get(), bvVi.get(), u"", {"BV/VI"});
    // BV/VI was both the target and the item picked, yet mode 32 stores a name: the target is
    // emptied and VI goes into the text.
    EXPECT_EQ(byName.target, "null");
    EXPECT_EQ(byName.text, "VI");
    // The link radio turns the opening kind 32 into 128. OK then stores PR_X as target and empties
    // the text, so OLD does not survive beside a link.
    const Run byLink = run(commRelation.get(), nullptr, u"OLD", {"PR/PR_X", IDC_REF_ODXLINK});
    EXPECT_EQ(byLink.shown.text, "OLD");
    EXPECT_EQ(byLink.target, "PR_X");
    EXPECT_EQ(byLink.text, "");
    // Refusals: no dialog and nothing written.
    ODBObjectPtr outside(root->appendFlashs()->appendEcuMemConnectors()->appendSessionDescs());
    // The two sub-component contexts opened a dialog above; without a current layer they are
    // refused. BV, a layer and no holder of such a reference, is refused as well.
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
    for (ODBObject* refused : {subConnector.get(), subMatching.get(), bv.object()}) {
        const Run r = run(refused, bvX.get(), u"T", {}, false);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(r.prompts, 0u);
        EXPECT_EQ(r.target, "BV_X");
        EXPECT_EQ(r.text, "T");
    }
    // Without a current layer the variant rule still offers what is above the variant.
    const Run noCurrent = run(matching.get(), nullptr, u"");
    // Compared with the first case of the table the EV folder is gone, and ES_VI with it: that
    // folder depends on the current layer, while BV and PR are found from the pattern's own
    // variant.
    EXPECT_EQ(noCurrent.shown.tree, "BV\n  VI\nPR\n  VI\n");
    // This session description sits in a connector without layer references, so there is no layer
    // to take services from. The dialog still opens and says so in its title.
    const Run noConnector = run(outside.get(), nullptr, u"");
    EXPECT_EQ(noConnector.shown.title, "Select DiagComm SnRef  -> No objects available ! ");
}

// Uses one connector twice: after the first import its config data leads to no base variant in the
// database, after the second import it does.
TEST_F(SelectionDb, DiagCommsOfARealConfigurationConnector) {
    if (!importReal("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "no ecu_config.odx-e in the test data";
    ODBObjectPtr reader = firstOfClass(root.object(), eOmxClass_ReadDiagCommConnector);
    ASSERT_TRUE(reader);
    OmxDiagCommPtr target;
    CString text = u"T";
    {
        // Its config data names no base variant of the database yet.
        PromptScript script;
        script.messageBox(u"Please add a ValidBaseVariant to the ConfigData first!", IDOK);
        EXPECT_FALSE(selectDiagComm(reader, target, text, &manager));
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(u8(text), "T");
    }
    if (!importReal("odxtools/somersault.pdx")) GTEST_SKIP() << "no somersault.pdx in the test data";
    PromptScript script;
    Opened shown;
    // tester_present is preselected by name and the act then picks another service by link, so the
    // opening state (kind 32, tester_present) and the written one (report_status, empty text) can
    // be told apart below.
    expect(script, shown, {"somersault_base_variant/report_status", IDC_REF_ODXLINK});
    text = u"tester_present";
    ASSERT_TRUE(selectDiagComm(reader, target, text, &manager));
    const std::string folders = topLevel(shown.tree);
    EXPECT_NE(folders.find("somersault_base_variant\n"), std::string::npos) << folders;
    EXPECT_NE(folders.find("somersault_lazy\n"), std::string::npos) << folders;
    EXPECT_EQ(shown.title, "Select DiagComm Ref or SnRef");
    EXPECT_EQ(shown.mode, 160);
    EXPECT_EQ(shown.kind, 32);
    EXPECT_EQ(shown.chosen, "tester_present");
    ASSERT_TRUE(target);
    EXPECT_EQ(u8(target.object()->getShortName()), "report_status");
    EXPECT_EQ(u8(text), "");
}

// The candidates of a function connector depend on two things the manager holds: the current
// function dictionary, without which the selection returns false, and the selected element.
TEST_F(SelectionDb, DiagCommsAndConnectorsOfARealFunctionDictionary) {
    if (!importReal("odxtools/from-tests/function_dictionary.odx-fd")) GTEST_SKIP() << "no function_dictionary.odx-fd";
    if (!importReal("odxtools/somersault.pdx")) GTEST_SKIP() << "no somersault.pdx in the test data";
    ASSERT_GT(root->getFunctionDictionariesCount(), 0u);
    OmxFunctionDictionaryPtr dictionary = root->getFunctionDictionaries(0);
    ODBObjectPtr node(dictionary->getFunctionNodes(0));
    ODBObjectPtr inParam(OmxBaseFunctionNodePtr(node)->getFunctionInParams(0));
    ODBObjectPtr connector = firstOfClass(node.get(), eOmxClass_FunctionDiagCommConnector);
    ASSERT_TRUE(connector && inParam);
    OmxDiagCommPtr target;
    CString text;
    EXPECT_FALSE(selectDiagComm(connector, target, text, &manager));  // no current dictionary
    manager.setCurrentFunctionDictionary(dictionary);
    struct Case {
        ODBObject* element;
        std::string folders;
    };
    for (const Case& k : {Case{node.get(), "somersault_base_variant\nsomersault_lazy\n"},
                          Case{inParam.get(), "somersault_base_variant\nsomersault_lazy\n"},
                          Case{dictionary.object(), ""}}) {
        // The connector passed in stays the same; the selected element changes the result. With
        // the node or its in-parameter selected two layers are offered, with the dictionary
        // selected none.
        manager.selectElement(k.element, false);
        PromptScript script;
        Opened shown;
        expect(script, shown, {"", 0, nullptr, false});
        EXPECT_FALSE(selectDiagComm(connector, target, text, &manager));
        EXPECT_EQ(topLevel(shown.tree), k.folders);
        EXPECT_EQ(shown.mode, 128);
        EXPECT_EQ(shown.title, k.folders.empty() ? "Select DiagComm Ref  -> No objects available ! " : "Select DiagComm Ref");
    }
    // The diag object connectors of the top-level nodes; a group without connectors has no folder.
    PromptScript script;
    Opened shown;
    expect(script, shown, {"->/my_do_conn"});
    OmxDiagObjectConnectorPtr chosen;
    ASSERT_TRUE(selectDiagObjectConnector(ODBObjectPtr(node), chosen, &manager));
    EXPECT_EQ(shown.tree, "->\n  my_do_conn\n");  // the first folder of no icon of its own
    EXPECT_EQ(shown.title, "Select a DiagObjectConnector");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(u8(chosen.object()->getShortName()), "my_do_conn");
    manager.setCurrentFunctionDictionary(OmxFunctionDictionaryPtr());
    manager.selectElement(nullptr, false);
}

TEST_F(DiagComms, RelatedAndNewReferenceDiagComms) {
    OmxDiagCommPtr(bvX)->appendRelatedDiagCommRefs()->setTargetTarget(bvVi.get());
    {
        PromptScript script;
        Opened shown;
        expect(script, shown, {"PR/VI"});
        OmxDiagCommPtr target;
        ASSERT_TRUE(selectRelatedDiagComm(bvX, target, &manager));
        // BV_X is left out as the service being edited and the VI of BV as already related to it.
        // The VI of PR stays although it has the same name, so the exclusion goes by object and
        // not by name.
        EXPECT_EQ(shown.tree, "BV\n  BV_J\nEV\n  EV_VI\nPR\n  PR_X\n  VI\n");
        EXPECT_EQ(shown.title, "Select a related diagnostic service or job  ");
        EXPECT_EQ(target.object(), prVi.get());
    }
    // job chooses between single ECU jobs and services. A null entry in layers adds no folder,
    // whereas a variant gets its folder even with nothing to offer, as EV does in the first case.
    struct Case {
        bool job;
        std::vector<ODBObject*> layers, variants;
        std::string tree, title;
    };
    // EV in both lists gives one folder with EV_VI in it twice: folders are joined, their entries
    // are not. Two empty lists still open a dialog.
    const Case cases[] = {
        {true, {bv.object(), nullptr}, {ev.object()}, "BV\n  BV_J\nEV\n", "Select SingleECUJob reference "},
        {false, {bv.object()}, {ev.object()}, "BV\n  BV_X\n  VI\nEV\n  EV_VI\n", "Select DiagService reference "},
        {false, {ev.object()}, {ev.object()}, "EV\n  EV_VI\n  EV_VI\n", "Select DiagService reference "},
        {false, {}, {}, "", "Select DiagService reference   -> No objects available ! "},
    };
    for (const Case& k : cases) {
        CArray<OmxDiagLayerPtr, OmxDiagLayerPtr> layers;
        for (ODBObject* l : k.layers) layers.Add(OmxDiagLayerPtr(l));
        CArray<OmxEcuVariantPtr, OmxEcuVariantPtr> variants;
        for (ODBObject* v : k.variants) variants.Add(OmxEcuVariantPtr(v));
        PromptScript script;
        Opened shown;
        expect(script, shown, {});
        // bvJob is preset in every case, also where the tree has no such entry. It counts as
        // chosen when the dialog opens, and OK without a pick hands back the same object.
        OmxDiagCommPtr target(bvJob);
        ASSERT_TRUE(selectSingleEcuJobOrDiagService(ODBObjectPtr(), target, variants, layers, k.job));
        EXPECT_EQ(shown.tree, k.tree);
        EXPECT_EQ(shown.title, k.title);
        EXPECT_EQ(shown.chosenObject, bvJob.get());
        EXPECT_EQ(target.object(), bvJob.get());
    }
}

// A new layer reference offers what its holder does not refer to yet. The job refers to PR and is
// offered the other three layers; the connector refers to BV and is left with EV, because it takes
// base and ECU variants alone; a null context excludes nothing and gives BV and EV.
TEST_F(DiagComms, LayersNotReferencedYet) {
    OmxMultipleEcuJobPtr job = root->appendMultipleEcuJobSpecs()->appendMultipleEcuJobs();
    job->addDiagLayerRefs(pr.object());
    OmxEcuMemConnectorPtr connector = root->appendFlashs()->appendEcuMemConnectors();
    connector->addLayerRefs(bv.object());
    struct Case {
        ODBObject* context;
        std::string tree, title;
    };
    for (const Case& k : {Case{job.object(), "->\n  BV\n  ES\n  EV\n", "Select a diagnostic layer "},
                          Case{connector.object(), "->\n  EV\n", "Select BaseVariant or ECUVariant "},
                          Case{nullptr, "->\n  BV\n  EV\n", "Select BaseVariant or ECUVariant "}}) {
        PromptScript script;
        Opened shown;
        expect(script, shown, {"->/EV"});
        // The incoming target is BV, but the dialog opens with nothing chosen, and the pick of EV
        // replaces it.
        OmxDiagLayerPtr target(bv);
        ASSERT_TRUE(selectDiagLayer(ODBObjectPtr(k.context), target, &manager));
        EXPECT_EQ(shown.tree, k.tree);
        EXPECT_EQ(shown.title, k.title);
        EXPECT_EQ(shown.chosen, "");
        EXPECT_EQ(target.object(), ev.object());
    }
}

TEST_F(SelectionDb, RelatedAndReferencedDiagCommsOfTheRealVariants) {
    if (!importReal("odxtools/somersault.pdx")) GTEST_SKIP() << "no somersault.pdx in the test data";
    OmxDiagLayerPtr lazy = findLayer(eOmxClass_EcuVariant, "somersault_lazy");
    OmxDiagLayerPtr assiduous = findLayer(eOmxClass_EcuVariant, "somersault_assiduous");
    OmxDiagLayerPtr base = findLayer(eOmxClass_BaseVariant, "somersault_base_variant");
    ASSERT_TRUE(lazy && assiduous && base);
    ODBObjectPtr forward, backward;
    for (uint32_t i = 0; i < base->getDiagCommsCount(); ++i) {
        ODBObjectPtr c(base->getDiagComms(i));
        if (u8(c->getShortName()) == "do_forward_flips") forward = c;
        if (u8(c->getShortName()) == "do_backward_flips") backward = c;
    }
    ASSERT_TRUE(forward && backward);
    OmxDiagCommPtr(forward)->appendRelatedDiagCommRefs()->setTargetTarget(backward.get());
    manager.setCurrentDiagLayer(lazy);
    {
        // The variant, its sibling and what it inherits; neither the service itself nor what it
        // relates to already.
        PromptScript script;
        Opened shown;
        expect(script, shown, {"somersault_assiduous/headstand"});
        OmxDiagCommPtr target;
        ASSERT_TRUE(selectRelatedDiagComm(forward, target, &manager));
        EXPECT_EQ(topLevel(shown.tree),
                  "somersault_assiduous\nsomersault_base_variant\nsomersault_lazy\nsomersault_protocol\n");
        EXPECT_NE(shown.tree.find("  session_start\n"), std::string::npos);
        EXPECT_NE(shown.tree.find("  compulsory_program\n"), std::string::npos);
        EXPECT_EQ(shown.tree.find("do_forward_flips"), std::string::npos);
        EXPECT_EQ(shown.tree.find("do_backward_flips"), std::string::npos);
        ASSERT_TRUE(target);
        EXPECT_EQ(u8(target.object()->getShortName()), "headstand");
    }
    // A new DIAG-COMM-REF of the lazy variant: the base variant's jobs, or its and the sibling's
    // services.
    CArray<OmxDiagLayerPtr, OmxDiagLayerPtr> layers;
    layers.Add(base);
    CArray<OmxEcuVariantPtr, OmxEcuVariantPtr> siblings;
    siblings.Add(OmxEcuVariantPtr(ODBObjectPtr(assiduous)));
    // The run is cancelled, so the tree alone matters. For jobs it is compared whole: the sibling
    // has none but keeps its folder. For services three samples are checked, one of them the
    // absence of the base variant's job.
    for (bool job : {true, false}) {
        PromptScript script;
        Opened shown;
        expect(script, shown, {"", 0, nullptr, false});
        OmxDiagCommPtr target;
        EXPECT_FALSE(selectSingleEcuJobOrDiagService(ODBObjectPtr(), target, siblings, layers, job));
        if (job) {
            EXPECT_EQ(shown.tree, "somersault_assiduous\nsomersault_base_variant\n  compulsory_program\n");
        } else {
            EXPECT_NE(shown.tree.find("somersault_assiduous\n  headstand\n"), std::string::npos) << shown.tree;
            EXPECT_NE(shown.tree.find("  do_forward_flips\n"), std::string::npos);
            EXPECT_EQ(shown.tree.find("compulsory_program"), std::string::npos);
        }
    }
    manager.setCurrentDiagLayer(OmxDiagLayerPtr());
}
