// Physical dimensions and units from the owner above the element or the current location,
// structures by link or short name, states of the visible layers' charts, and team members of
// the company datas the described element sees.
#include "refselect/select/StateSelection.h"
#include "refselect/select/TeamMemberSelection.h"
#include "refselect/select/UnitSelections.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect/resources/resource.h"
#include "selector_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// Gives a missing object the text "null", so the tables below can expect "no target" with the same
// comparison as a name.
std::string nameOf(const ODBObject* o) { return o ? u8(o->getShortName()) : "null"; }

// Sets up the possible owners of units side by side: layers, a multiple-ECU job spec, two
// configurations and a comparam subset. Each unit spec is filled with names that end in its
// owner's name, so a candidate such as U_CFG2 tells where it was gathered. PR gets no unit spec,
// which shows how a selection treats a visible layer that has nothing to offer.
struct Owners : SelectorDb {
    OmxDiagLayerContainerPtr c;
    OmxDiagLayerPtr pr, bv, ev;
    OmxMultipleEcuJobSpecPtr jobSpec;
    OmxEcuConfigPtr config, otherConfig;
    OmxComparamSubsetPtr subset;
    void SetUp() override {
        // The base class has to run first, since the objects below are created under its root.
        SelectorDb::SetUp();
        c = chain(pr, bv, ev);
        // Adds one unit, one dimension and one group: for the suffix BV these are U_BV, D_BV and
        // G_BV. A selection that took the wrong list would show by the first letter.
        auto fill = [](OmxUnitSpecPtr spec, const MString& n) {
            spec->appendUnits()->setShortName(u"U_" + n);
            spec->appendPhysicalDimensions()->setShortName(u"D_" + n);
            spec->appendUnitGroups()->setShortName(u"G_" + n);
        };
        fill(bv->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec(), u"BV");
        fill(ev->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec(), u"EV");
        jobSpec = root->appendMultipleEcuJobSpecs();
        jobSpec.object()->setShortName(u"MJS");
        fill(jobSpec->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec(), u"MJS");
        config = root->appendEcuConfigs();
        config.object()->setShortName(u"CFG");
        fill(config->getOrCreateConfigDataDictionarySpec()->getOrCreateUnitSpec(), u"CFG");
        // A second configuration that is never made current. It tells "the configuration owning
        // the element" apart from "the current configuration".
        otherConfig = root->appendEcuConfigs();
        otherConfig.object()->setShortName(u"CFG2");
        fill(otherConfig->getOrCreateConfigDataDictionarySpec()->getOrCreateUnitSpec(), u"CFG2");
        subset = root->appendComparamSubsets();
        subset.object()->setShortName(u"SUB");
        fill(subset->getOrCreateUnitSpec(), u"SUB");
    }
    // Lets go of the objects before the base class tears down what they belong to. Left alone,
    // these members would be released only when the fixture is destroyed, which is after TearDown.
    void TearDown() override {
        c = OmxDiagLayerContainerPtr();
        pr = bv = ev = OmxDiagLayerPtr();
        jobSpec = OmxMultipleEcuJobSpecPtr();
        config = otherConfig = OmxEcuConfigPtr();
        subset = OmxComparamSubsetPtr();
        SelectorDb::TearDown();
    }
    // The selection answered by picking pick; what it showed.
    template <class F>
    Shown run(F select, const std::string& pick = "", bool expected = true) {
        // expected is the result that select has to return, so a case that must be refused passes
        // false.
        return runPicking(select, pick, expected);
    }
};

}  // namespace

// An owner with its own unit spec settles the candidates alone. A unit in a layer brings in the
// visible layers and then one current location, where the subset goes before the job spec.
TEST_F(Owners, PhysicalDimensionsOfTheOwnerElseOfTheCurrentLocation) {
    ODBObjectPtr layerUnit(ev->getDiagDataDictionarySpec()->getUnitSpec()->getUnits(0));
    ODBObjectPtr jobUnit(jobSpec->getDiagDataDictionarySpec()->getUnitSpec()->getUnits(0));
    ODBObjectPtr configUnit(config->getConfigDataDictionarySpec()->getUnitSpec()->getUnits(0));
    // Has no data dictionary yet, and so no unit spec either.
    OmxMultipleEcuJobSpecPtr bare = root->appendMultipleEcuJobSpecs();
    // context is the edited element; layer, subset and spec are what the manager holds as current.
    // The third case sets both subset and spec and expects EV,BV,SUB, so the subset shuts out the
    // job spec. PR does not appear among the dimension folders because it has no unit spec.
    struct Case {
        const char* name;
        ODBObjectPtr context;
        OmxDiagLayerPtr layer;
        OmxComparamSubsetPtr subset;
        OmxMultipleEcuJobSpecPtr spec;
        bool shown;
        const char* folders;
        const char* title;
    } cases[] = {
        {"a unit of a job spec: its dimensions only", jobUnit, ev, subset, {}, true, "MJS", "Select PhysicalDimension"},
        {"a unit of a configuration", configUnit, ev, {}, {}, true, "CFG", "Select PhysicalDimension"},
        {"a layer's unit: layers then the subset", layerUnit, ev, subset, jobSpec, true, "EV,BV,SUB",
         "Select PhysicalDimension"},
        {"layers then the current job spec", layerUnit, ev, {}, jobSpec, true, "EV,BV,MJS", "Select PhysicalDimension"},
        {"a current job spec without unit spec: refused", layerUnit, ev, {}, bare, false, "", ""},
        {"nothing current", layerUnit, {}, {}, {}, true, "", "Select PhysicalDimension  -> No objects available ! "},
    };
    for (const Case& k : cases) {
        // All three locations are set in each round, empty ones included, so that none is carried
        // over from the case before.
        manager.setCurrentDiagLayer(k.layer);
        manager.setCurrentComparamSubset(k.subset);
        manager.setCurrentMultipleEcuJobSpec(k.spec);
        OmxPhysicalDimensionPtr target;
        const Shown seen = run([&] { return selectPhysicalDimension(k.context, target, &manager); }, "", k.shown);
        // Two outcomes without candidates are kept apart: a current job spec without unit spec is
        // refused before a dialog opens, while with nothing current the dialog opens empty and
        // says so in its title.
        EXPECT_EQ(seen.opened, k.shown) << k.name;
        EXPECT_EQ(seen.folders, k.folders) << k.name;
        EXPECT_EQ(seen.title, k.title) << k.name;
    }
    // The current dimension preselected; a pick replaces it.
    manager.setCurrentDiagLayer(ev);
    manager.setCurrentComparamSubset(OmxComparamSubsetPtr());
    manager.setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr());
    // Starts from BV's dimension and picks EV's, so the preselection and the result cannot be
    // mistaken for each other.
    OmxPhysicalDimensionPtr target = bv->getDiagDataDictionarySpec()->getUnitSpec()->getPhysicalDimensions(0);
    const Shown seen = run([&] { return selectPhysicalDimension(layerUnit, target, &manager); }, "EV/D_EV");
    EXPECT_EQ(seen.selected, "BV/D_BV");
    // The tree shows BV before EV, although the folders were gathered with EV first.
    EXPECT_EQ(seen.tree, "BV\n  D_BV\nEV\n  D_EV\n");
    EXPECT_EQ(nameOf(target.object()), "D_EV");
    // A job spec owning the unit without a unit spec: refused.
    OmxDiagDataDictionarySpecPtr bareDictionary = bare->getOrCreateDiagDataDictionarySpec();
    // The job spec now has a dictionary but still no unit spec. EV is current and could offer
    // dimensions, yet the owner decides and there is no falling back to the layers.
    ODBObjectPtr bareDop(bareDictionary->appendDataObjectProps());
    PromptScript none;
    EXPECT_FALSE(selectPhysicalDimension(bareDop, target, &manager));
    // An empty log shows that the refusal came without any prompt.
    EXPECT_TRUE(none.log().empty());
}

// What stands above the element's parent picks the source of the units: the job spec alone, the
// current configuration, the layer a function node refers to, or the visible layers followed by
// the subset.
TEST_F(Owners, UnitsOfTheOwnerAboveTheParentElseOfTheVisibleLayers) {
    ODBObjectPtr layerDop(ev->getDiagDataDictionarySpec()->appendDataObjectProps());
    ODBObjectPtr jobDop(jobSpec->getDiagDataDictionarySpec()->appendDataObjectProps());
    ODBObjectPtr otherConfigDop(otherConfig->getConfigDataDictionarySpec()->appendDataObjectProps());
    ODBObjectPtr subsetDop(subset->appendDataObjectProps());
    OmxFunctionDictionaryPtr dictionary = root->appendFunctionDictionaries();
    OmxFunctionNodePtr node = dictionary->appendFunctionNodes();
    // This reference is the parameter's only way to a layer. It leads to BV while EV is current,
    // so the expected folder BV proves that the node's reference was followed and not the current
    // layer.
    node->appendComponentConnectors()->setBaseVariantRefTarget(bv.object());
    ODBObjectPtr inParam(node->appendFunctionInParams());
    // currentElement stands for the page that is open. The parameter finds its layer when either
    // its node or the parameter itself is current, and gets an empty list when neither is.
    struct Case {
        const char* name;
        ODBObjectPtr context;
        OmxDiagLayerPtr layer;
        ODBObject* currentElement;
        bool subsetCurrent;
        const char* folders;
        const char* tree;
    } cases[] = {
        {"a multiple-ECU job's DOP: its units only", jobDop, ev, nullptr, true, "MJS", "MJS\n  U_MJS [U_MJS]\n"},
        {"another configuration's DOP: the current configuration", otherConfigDop, ev, nullptr, false, "CFG",
         "CFG\n  U_CFG [U_CFG]\n"},
        {"a function parameter on its node's page", inParam, ev, node.object(), false, "BV", "BV\n  U_BV [U_BV]\n"},
        {"a function parameter on its own page", inParam, ev, inParam.get(), false, "BV", "BV\n  U_BV [U_BV]\n"},
        {"a function parameter without node", inParam, ev, nullptr, false, "", ""},
        {"a layer's DOP: visible layers, then the subset", layerDop, ev, nullptr, true, "EV,BV,PR,SUB",
         "BV\n  U_BV [U_BV]\nEV\n  U_EV [U_EV]\nPR\nSUB\n  U_SUB [U_SUB]\n"},
        {"a subset's DOP with no layer current", subsetDop, {}, nullptr, true, "SUB", "SUB\n  U_SUB [U_SUB]\n"},
    };
    // Stays current for all the cases. A DOP owned by CFG2 therefore expects CFG: the owner only
    // tells that a configuration is wanted, and the manager tells which.
    manager.setCurrentEcuConfig(config);
    for (const Case& k : cases) {
        manager.setCurrentDiagLayer(k.layer);
        // Cases without a subset set an empty pointer, which removes the one left by an earlier
        // round.
        manager.setCurrentComparamSubset(k.subsetCurrent ? subset : OmxComparamSubsetPtr());
        // A null goes in as well, since the case without a node would otherwise still see the
        // parameter selected in the round before.
        manager.selectElement(k.currentElement);
        OmxUnitPtr target;
        const Shown seen = run([&] { return selectUnit(k.context, target, &manager); });
        // Compares just the 11 characters of "Select Unit", so text that may follow when the list
        // is empty does not matter.
        EXPECT_EQ(seen.title.substr(0, 11), "Select Unit") << k.name;
        EXPECT_EQ(seen.folders, k.folders) << k.name;
        // PR appears here as a folder with nothing in it, whereas the dimensions leave out a layer
        // without unit spec.
        EXPECT_EQ(seen.tree, k.tree) << k.name;
    }
    // The target preselected; OK after Clear clears it.
    manager.setCurrentDiagLayer(ev);
    OmxUnitPtr target = ev->getDiagDataDictionarySpec()->getUnitSpec()->getUnits(0);
    PromptScript script;
    Shown seen;
    answer(script, seen, [](CDialog& d) { clickButton(d, kelmot::refselect::IDC_REF_CLEAR); });
    // Clear followed by OK counts as a change: the call returns true and the target comes back
    // empty, unlike a cancelled dialog.
    ASSERT_TRUE(selectUnit(layerDop, target, &manager));
    // The 8 characters "EV/U_EV " end with the space before the bracketed display name, which is
    // left out of the comparison.
    EXPECT_EQ(seen.selected.substr(0, 8), "EV/U_EV ");
    EXPECT_FALSE(target);
}

// Target and text are both input and output, and just one of them carries the result: a link fills
// the target and empties the text, a short name does the reverse.
TEST_F(Owners, StructuresByLinkOrShortName) {
    for (const OmxDiagLayerPtr& l : {bv, ev}) {
        const MString n = l.object()->getShortName();
        OmxDiagDataDictionarySpecPtr d = OmxDiagLayerPtr(l)->getOrCreateDiagDataDictionarySpec();
        // S exists in both layers, so finding it by name depends on the order of the layers, while
        // S_BV and S_EV are unique.
        d->appendStructures()->setShortName(u"S");
        d->appendStructures()->setShortName(u"S_" + n);
    }
    jobSpec->getDiagDataDictionarySpec()->appendStructures()->setShortName(u"S_MJS");
    ODBObjectPtr row(bv->getDiagDataDictionarySpec()->appendTables()->appendTableRows());
    ODBObjectPtr jobRow(jobSpec->getDiagDataDictionarySpec()->appendTables()->appendTableRows());
    manager.setCurrentDiagLayer(ev);
    // The S of the layer that comes second. Passing it together with the text "S" shows whether
    // the link or the name decides, since the name alone would lead to EV/S.
    ODBObject* bvS = bv->getDiagDataDictionarySpec()->getStructures(0).object();
    // radio and preselected describe the dialog as it opened, before act runs. That is why the
    // case that clicks OdxLink still expects radio 1, the short name, and no selection. chosen and
    // textOut are what the call leaves behind.
    struct Case {
        const char* name;
        ODBObjectPtr context;
        ODBObject* current;
        const char16_t* text;
        std::function<void(CDialog&)> act;
        const char* folders;
        int radio;
        const char* preselected;
        const char* chosen;
        const char* textOut;
    } cases[] = {
        {"a name in two layers: the first layer's", row, nullptr, u"S", nullptr, "EV,BV,PR", 1, "EV/S", "null", "S"},
        {"a target wins, OdxLink", row, bvS, u"S", nullptr, "EV,BV,PR", 0, "BV/S", "S", ""},
        {"a name that matches nothing: kept as typed", row, nullptr, u"NONE",
         [](CDialog& d) { typeReference(d, u"NONE"); }, "EV,BV,PR", 1, "", "null", "NONE"},
        {"OdxLink chosen", row, nullptr, u"", [](CDialog& d) {
             // Switching the kind first makes the pick of S_EV come back as the target with an
             // empty text; under the short-name radio it would be the text.
             clickButton(d, kelmot::refselect::IDC_REF_ODXLINK);
             EXPECT_TRUE(selectItem(asSelect(d).tree(), "EV/S_EV"));
         }, "EV,BV,PR", 1, "", "S_EV", ""},
        {"a job spec's row: its structures", jobRow, nullptr, u"S_MJS", [](CDialog& d) {
             EXPECT_TRUE(selectItem(asSelect(d).tree(), "MJS/S_MJS"));
         }, "MJS", 1, "", "null", "S_MJS"},
    };
    for (const Case& k : cases) {
        PromptScript script;
        Shown seen;
        answer(script, seen, k.act);
        OmxStructurePtr target(k.current);
        // The call writes to its text argument, so each case works on a copy of its own.
        CString text = k.text;
        ASSERT_TRUE(selectStructure(k.context, target, text, &manager)) << k.name;
        EXPECT_EQ(seen.title, "Select Structure DOP") << k.name;
        // 160 is 128 for the link plus 32 for the short name: both kinds are on offer here, while
        // a state selection below opens with just one of them.
        EXPECT_EQ(seen.mode, 160) << k.name;
        EXPECT_EQ(seen.folders, k.folders) << k.name;
        EXPECT_EQ(seen.radio, k.radio) << k.name;
        EXPECT_EQ(seen.selected, k.preselected) << k.name;
        EXPECT_EQ(nameOf(target.object()), k.chosen) << k.name;
        // For the typed name NONE the text survives although no structure matches, and the target
        // stays null.
        EXPECT_EQ(u8(text), k.textOut) << k.name;
    }
}

// The element that is edited fixes the kind: a transition names its state, a precondition
// reference links to it. The same function serves both and must leave the part that is not used
// alone.
TEST_F(Owners, StatesOfEveryChartOfTheVisibleLayers) {
    if (!importTestFile("odxtools/somersault.pdx")) GTEST_SKIP() << "no somersault.pdx";
    LayerList variants;
    collectLayersOfType(root, eOmxClass_EcuVariant, variants);
    OmxDiagLayerPtr lazy;
    for (INT_PTR i = 0; i < variants.GetSize(); ++i)
        if (u8(variants[i].object()->getShortName()) == "somersault_lazy") lazy = variants[i];
    // The loop leaves lazy empty if the imported file has no such variant, and the rest of the
    // test depends on it.
    ASSERT_TRUE(lazy);
    manager.setCurrentDiagLayer(lazy);
    OmxStateChartPtr chart(findFirst(root.object(), eOmxClass_StateChart));
    ASSERT_TRUE(chart);
    ODBObjectPtr transition(chart->getStateTransitions(0));
    ODBObjectPtr preCondition(findFirst(root.object(), eOmxClass_PreConditionStateRef));
    // Spells the chart's place as the tree does, owner's name, slash, chart's name, so that adding
    // "/" and a state gives a full path to select or compare.
    const std::string chartPath = u8(ODBObjectPtr(chart)->getParent()->getShortName()) + "/" + u8(chart.object()->getShortName());
    {
        // By name: the first state of that name in gathering order, the text written, no target.
        PromptScript script;
        Shown seen;
        answer(script, seen);
        OmxStatePtr target;
        CString text = u"in_bed";
        ASSERT_TRUE(selectState(transition, target, text, &manager));
        EXPECT_EQ(seen.title, "Select State ");
        EXPECT_EQ(seen.mode, 32);
        // Looks at the last 7 characters, "/in_bed", which leaves open under which layer and chart
        // the state was found.
        EXPECT_EQ(seen.selected.substr(seen.selected.size() - 7), "/in_bed");
        EXPECT_NE(seen.tree.find("annoyed_chart"), std::string::npos);
        EXPECT_NE(seen.tree.find("angry_chart"), std::string::npos);
        // The preselected state was confirmed, but a selection by name hands back only the text
        // and must not fill the target.
        EXPECT_FALSE(target);
        EXPECT_EQ(u8(text), "in_bed");
    }
    // The file may hold no such reference, and then this part is left out.
    if (preCondition) {
        // By link: the current state preselected, the pick written, the text untouched.
        OmxStatePtr target = chart->getStates(0);
        PromptScript script;
        Shown seen;
        answer(script, seen, [&](CDialog& d) {
            // Picks the second state while the first is preselected, so that the changed target
            // can only come from the pick.
            EXPECT_TRUE(selectItem(asSelect(d).tree(), chartPath + "/" + u8(chart->getStates(1).object()->getShortName())));
        });
        // A text that a link selection has no use for; it must still read "kept" afterwards.
        CString text = u"kept";
        ASSERT_TRUE(selectState(preCondition, target, text, &manager));
        EXPECT_EQ(seen.mode, 128);
        EXPECT_EQ(seen.selected, chartPath + "/" + u8(chart->getStates(0).object()->getShortName()));
        EXPECT_EQ(target.object(), chart->getStates(1).object());
        EXPECT_EQ(u8(text), "kept");
    }
    // Layers without charts get no folder; an empty chart an empty sub-folder.
    ODBObjectPtr emptyChart(OmxDiagLayerPtr(lazy)->appendStateCharts());
    emptyChart->setShortName(u"empty_chart");
    {
        PromptScript script;
        Shown seen;
        answer(script, seen);
        OmxStatePtr target;
        CString text;
        // Here the context is the chart itself, with neither target nor text given, so nothing may
        // be preselected.
        ASSERT_TRUE(selectState(ODBObjectPtr(chart), target, text, &manager));
        EXPECT_NE(seen.tree.find("  empty_chart\n"), std::string::npos) << seen.tree;
        // The protocol layer has no charts and must not appear at all, whereas a chart without
        // states keeps its folder.
        EXPECT_EQ(seen.tree.find("somersault_protocol"), std::string::npos) << seen.tree;
        EXPECT_EQ(seen.selected, "");
    }
    PromptScript none;
    OmxStatePtr target;
    CString text;
    // A layer is not an element that refers to a state. The call is refused before any dialog,
    // which the empty log confirms.
    EXPECT_FALSE(selectState(ODBObjectPtr(lazy), target, text, &manager));
    EXPECT_TRUE(none.log().empty());
}

// The scope comes from the element the manager holds as described, not from the context argument,
// which is empty in all calls here.
TEST_F(Owners, TeamMembersOfWhatTheDescribedElementSees) {
    if (!importTestFile("odxtools/somersault.pdx")) GTEST_SKIP() << "no somersault.pdx";
    OmxDiagLayerContainerPtr dlc;
    for (uint32_t i = 0; i < root->getDiagLayerContainersCount(); ++i)
        if (u8(root->getDiagLayerContainers(i).object()->getShortName()) == "somersault") dlc = root->getDiagLayerContainers(i);
    ASSERT_TRUE(dlc);
    OmxComparamSpecPtr spec(findFirst(root.object(), eOmxClass_ComparamSpec));
    OmxComparamSubsetPtr cps(findFirst(root.object(), eOmxClass_ComparamSubset));
    OmxDiagLayerPtr variant(findFirst(dlc.object(), eOmxClass_BaseVariant));
    ODBObjectPtr service(findFirst(variant.object(), eOmxClass_DiagService));
    // A company data without team members, to see that its folder is kept even with nothing below
    // it.
    variant->appendCompanyDatas()->setShortName(u"layer_company");
    manager.setCurrentDiagLayer(variant);
    // tree is a std::string and not a literal pointer because some expected texts are put together
    // from the names in the imported file.
    struct Case {
        const char* name;
        ODBObject* described;
        std::string tree;
    } cases[] = {
        {"a container: its own", dlc.object(), "somersault\n  ACME_Corporation\n    Slothy\n  Suncus\n    Doggy\n    Horsey\n"},
        {"a comparam spec: its own, an empty company data kept", spec.object(),
         u8(spec.object()->getShortName()) + "\n  Joint_COMPARAM_Group\n  Softing\n    HC\n"},
        {"a layer: the visible layers, an empty company data kept", variant.object(),
         u8(variant.object()->getShortName()) + "\n  layer_company\n"},
        {"a service: its layer and what it inherits", service.get(), u8(variant.object()->getShortName()) + "\n  layer_company\n"},
        {"a subset: searched from its parent up (nothing)", cps.object(), ""},
    };
    for (const Case& k : cases) {
        // findFirst may have found no element of a class in the file; such a case is passed over.
        if (!k.described) continue;
        // Has to be set before the call, since this is where the selection takes its starting
        // point from.
        manager.setDescriptionObjectQuietly(k.described);
        PromptScript script;
        Shown seen;
        answer(script, seen);
        // Starts with a real member, which in the container's case is even among the candidates.
        // It must still not be preselected, and OK with nothing selected then returns true and
        // empties the target.
        OmxTeamMemberPtr target(findFirst(dlc.object(), eOmxClass_TeamMember));
        ASSERT_TRUE(selectTeamMember(ODBObjectPtr(), target, &manager)) << k.name;
        // The 17 characters of "Select TeamMember" are enough; the subset's case has no candidates
        // and its title may go on after them.
        EXPECT_EQ(seen.title.substr(0, 17), "Select TeamMember") << k.name;
        EXPECT_EQ(seen.tree, k.tree) << k.name;
        EXPECT_EQ(seen.selected, "") << k.name << ": no preset";
        EXPECT_FALSE(target) << k.name;
    }
    manager.setDescriptionObjectQuietly(nullptr);
    PromptScript none;
    OmxTeamMemberPtr target;
    // Without a described element there is nowhere to start from: the call returns false and shows
    // no dialog.
    EXPECT_FALSE(selectTeamMember(ODBObjectPtr(), target, &manager));
    EXPECT_TRUE(none.log().empty());
}
