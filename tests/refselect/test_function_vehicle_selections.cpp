// Functional classes, function nodes, functional groups, ECU variants and multiple-ECU jobs;
// info components, logical links, physical vehicle links, flash classes and flash datas.
#include "refselect/select/FunctionSelections.h"
#include "refselect/select/VehicleFlashSelections.h"
#include "refselect/dialog/SelectReferenceDlg.h"
#include "refselect/resources/resource.h"
#include "selector_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// Checks, for each selection function, which candidates the dialog offers, which one it preselects
// and what ends up in the target. A test builds layers or imports a file, makes a layer,
// dictionary, spec or flash current in the manager where the selection needs one, and hands the
// call to run as a lambda. run answers the dialog and returns a Shown holding the title, folders
// and tree, while the target captured by the lambda carries the result. In a Shown, folders keeps
// the order in which the dialog holds them, whereas tree is in name order. Refused contexts are
// recognised by a false result and no dialog.
struct Targets : SelectorDb {
    OmxDiagLayerContainerPtr c;
    OmxDiagLayerPtr pr, bv, ev, fg;
    // chain fills pr, bv and ev and returns their container; the functional group is added beside
    // them, outside the chain of parents. Tests that use these handles must call this first, since
    // SetUp does not.
    void build() {
        c = chain(pr, bv, ev);
        fg = layer(c, eOmxClass_FunctionalGroup, u"FG");
    }
    void TearDown() override {
        // The handles are dropped before the base class tears down. In tests that never called
        // build they are empty already.
        c = OmxDiagLayerContainerPtr();
        pr = bv = ev = fg = OmxDiagLayerPtr();
        SelectorDb::TearDown();
    }
    // Runs one selection with the dialog answered by picking pick ("" : OK as opened).
    template <class F>
    Shown run(F select, const std::string& pick, bool expected = true, bool ok = true) {
        // expected is the result the selection must return and ok tells whether the dialog is
        // confirmed. A cancelled dialog needs false for both; a refused context needs only
        // expected to be false, as no dialog opens.
        return runPicking(select, pick, expected, ok);
    }
};

// Gives "null" for an empty target, so that a missing result can be compared like a name.
std::string nameOf(const ODBObject* o) { return o ? u8(o->getShortName()) : "null"; }

}  // namespace

TEST_F(Targets, FunctionalClassesLeaveOutWhatTheContextReferences) {
    build();
    // Each layer gets two classes named after it, such as FC_EV_A with the id FC_EV_A.ID, so a
    // tree line shows which layer a class came from.
    for (const OmxDiagLayerPtr& l : {pr, bv, ev}) {
        const MString n = l.object()->getShortName();
        for (const char16_t* s : {u"_A", u"_B"}) {
            ODBObjectPtr fc(OmxDiagLayerPtr(l)->appendFunctClasss());
            fc->setShortName(u"FC_" + n + s);
            orvadb::setText(fc.get(), fc->getClassMeta()->odxId, fc->getShortName() + u".ID");
        }
    }
    OmxDiagCommPtr service(ev->appendDiagComms(eOmxClass_DiagService));
    // Index 0 of EV is FC_EV_A and index 1 of BV is FC_BV_B. That leaves FC_EV_B, FC_BV_A and both
    // classes of PR to be offered.
    service->addFunctClassRefs(ev->getFunctClasss(0).object());
    service->addFunctClassRefs(bv->getFunctClasss(1).object());
    ODBObjectPtr row(bv->getOrCreateDiagDataDictionarySpec()->appendTables()->appendTableRows());
    // Two classes from each of three layers: the row references all six, so no candidate is left
    // for it.
    for (uint32_t i = 0; i < 2; ++i)
        for (const OmxDiagLayerPtr& l : {pr, bv, ev})
            OmxTableRowPtr(row)->addFunctClassRefs(OmxDiagLayerPtr(l)->getFunctClasss(i).object());
    manager.setCurrentDiagLayer(ev);
    struct Case {
        const char* name;
        ODBObjectPtr context;
        ODBObject* current;
        const char* pick;
        // False when the context is refused before a dialog opens. A null tree below means that
        // the tree is not compared for that case.
        bool shown;
        const char* tree;
        const char* preselected;
        const char* chosen;
    } cases[] = {
        {"a service: its references left out", ODBObjectPtr(service), nullptr, "BV/FC_BV_A", true,
         "BV\n  FC_BV_A\nEV\n  FC_EV_B\nPR\n  FC_PR_A\n  FC_PR_B\n", "", "FC_BV_A"},
        {"the current one preselected", ODBObjectPtr(service), ev->getFunctClasss(1).object(), "", true, nullptr,
         "EV/FC_EV_B", "FC_EV_B"},
        {"a table row referencing all: empty folders", row, nullptr, "", true, "BV\nEV\nPR\n", "", "null"},
        {"another context: refused", ODBObjectPtr(ev), nullptr, "", false, nullptr, "", ""},
    };
    for (const Case& k : cases) {
        // A null current gives an empty target, and then nothing is preselected. With FC_EV_B as
        // current and an empty pick, OK returns that same class.
        OmxFunctClassPtr target(k.current);
        const Shown seen = run([&] { return selectFunctClass(k.context, target, &manager); }, k.pick, k.shown);
        EXPECT_EQ(seen.opened, k.shown) << k.name;
        // A refused case has no dialog contents to compare.
        if (!k.shown) continue;
        // The folders run from the current layer up through its parents, EV, BV, PR. FG lies in
        // the same container but is not a parent, so it is absent.
        EXPECT_EQ(seen.folders, "EV,BV,PR") << k.name;
        if (k.tree) EXPECT_EQ(seen.tree, k.tree) << k.name;
        EXPECT_EQ(seen.selected, k.preselected) << k.name;
        EXPECT_EQ(nameOf(target.object()), k.chosen) << k.name;
    }
    OmxFunctClassPtr target;
    // Repeats the table row's case for its title: three folders are shown, yet the title reports
    // no objects because none of them holds a class.
    const Shown seen = run([&] { return selectFunctClass(row, target, &manager); }, "");
    EXPECT_EQ(seen.title, "Select functional class   -> No objects available ! ");
}

TEST_F(Targets, AMultipleEcuJobsFunctionalClassesFromItsSpec) {
    if (!importTestFile("odxtools/from-tests/multiple_ecu_jobs.odx-m")) GTEST_SKIP() << "no multiple_ecu_jobs.odx-m";
    OmxMultipleEcuJobSpecPtr spec = root->getMultipleEcuJobSpecs(0);
    OmxMultipleEcuJobPtr job = spec->getMultipleEcuJobs(0);
    // The file's job references "party", the spec's one class: an empty folder.
    OmxFunctClassPtr target;
    // The spec is passed in directly, so this selection needs nothing current in the manager.
    Shown seen = run([&] { return selectMultipleEcuJobFunctClass(ODBObjectPtr(job), target, spec); }, "");
    EXPECT_EQ(seen.title, "Select functional class   -> No objects available ! ");
    EXPECT_EQ(seen.tree, "mecuj_test\n");
    // The job does not reference the new class, so it is offered while "party" stays left out.
    spec->appendFunctClasss()->setShortName(u"added");
    seen = run([&] { return selectMultipleEcuJobFunctClass(ODBObjectPtr(job), target, spec); }, "mecuj_test/added");
    EXPECT_EQ(seen.tree, "mecuj_test\n  added\n");
    EXPECT_EQ(nameOf(target.object()), "added");
    // Refused: no job, no spec.
    PromptScript none;
    // The first call passes the spec where a job is expected, the second a proper job with an
    // empty spec.
    EXPECT_FALSE(selectMultipleEcuJobFunctClass(ODBObjectPtr(spec), target, spec));
    EXPECT_FALSE(selectMultipleEcuJobFunctClass(ODBObjectPtr(job), target, OmxMultipleEcuJobSpecPtr()));
    EXPECT_TRUE(none.log().empty());
}

TEST_F(Targets, FunctionNodesOfTheCurrentDictionary) {
    OmxFunctionNodePtr target;
    // No current dictionary: an empty tree; OK gives nothing.
    Shown seen = run([&] { return selectFunctionNode(ODBObjectPtr(), target, &manager); }, "");
    EXPECT_EQ(seen.title, "Select FunctionNode  -> No objects available ! ");
    EXPECT_FALSE(target);
    if (!importTestFile("odxtools/from-tests/function_dictionary.odx-fd")) GTEST_SKIP() << "no function_dictionary.odx-fd";
    // The same call that gave an empty tree above now lists this dictionary's nodes.
    manager.setCurrentFunctionDictionary(root->getFunctionDictionaries(0));
    // Top-level nodes only: the node groups (and what they hold) contribute nothing.
    seen = run([&] { return selectFunctionNode(ODBObjectPtr(), target, &manager); }, "fd_test/function_node0");
    EXPECT_EQ(seen.title, "Select FunctionNode");
    EXPECT_EQ(seen.tree, "fd_test\n  function_node0\n");
    EXPECT_EQ(nameOf(target.object()), "function_node0");
    // Cancelled: the node chosen before is preselected and is still the target afterwards.
    seen = run([&] { return selectFunctionNode(ODBObjectPtr(), target, &manager); }, "", false, false);
    EXPECT_EQ(seen.selected, "fd_test/function_node0");
    EXPECT_EQ(nameOf(target.object()), "function_node0");
}

TEST_F(Targets, GroupsVariantsAndJobsOfTheWholeDatabase) {
    build();
    // A second container, unrelated to the current layer. Its EV2 and FG2 must be offered too,
    // which shows that these lists are not limited to the layers visible from EV.
    OmxDiagLayerContainerPtr c2 = root->appendDiagLayerContainers();
    c2.object()->setShortName(u"C2");
    layer(c2, eOmxClass_EcuVariant, u"EV2");
    layer(c2, eOmxClass_FunctionalGroup, u"FG2");
    // S2 gets no job, to check that a spec without jobs still shows its folder.
    OmxMultipleEcuJobSpecPtr s1 = root->appendMultipleEcuJobSpecs(), s2 = root->appendMultipleEcuJobSpecs();
    s1.object()->setShortName(u"S1");
    s2.object()->setShortName(u"S2");
    s1->appendMultipleEcuJobs()->setShortName(u"J1");
    manager.setCurrentDiagLayer(ev);
    OmxFunctionalGroupPtr group;
    // Groups from both containers stand under one folder "->", not under a folder for each
    // container.
    Shown seen = run([&] { return selectFunctionalGroup(ODBObjectPtr(), group, &manager); }, "->/FG2");
    EXPECT_EQ(seen.title, "Select FunctionalGroup ");
    EXPECT_EQ(seen.tree, "->\n  FG\n  FG2\n");
    EXPECT_EQ(nameOf(group.object()), "FG2");
    // Starts at EV so that the preselection can be checked before EV2 replaces it.
    OmxEcuVariantPtr variant(ev.object());
    seen = run([&] { return selectEcuVariant(ODBObjectPtr(), variant, &manager); }, "->/EV2");
    EXPECT_EQ(seen.title, "Select EcuVariant");
    EXPECT_EQ(seen.tree, "->\n  EV\n  EV2\n");
    EXPECT_EQ(seen.selected, "->/EV");
    EXPECT_EQ(nameOf(variant.object()), "EV2");
    OmxMultipleEcuJobPtr job;
    seen = run([&] { return selectMultipleEcuJob(ODBObjectPtr(), job, &manager); }, "S1/J1");
    EXPECT_EQ(seen.title, "Select Multiple ECU Job");
    EXPECT_EQ(seen.folders, "S1,S2");
    EXPECT_EQ(seen.tree, "S1\n  J1\nS2\n");
    EXPECT_EQ(nameOf(job.object()), "J1");
}

TEST_F(Targets, VehicleInformationTargetsOfTheRealSpec) {
    if (!importTestFile("odxtools/from-tests/vehicle_info_spec.odx-v")) GTEST_SKIP() << "no vehicle_info_spec.odx-v";
    OmxVehicleInfoSpecPtr spec = root->getVehicleInfoSpecs(0);
    OmxVehicleInformationPtr info = spec->getVehicleInformations(0);
    ODBObjectPtr gateway(info->getLogicalLinks(0)), member(info->getLogicalLinks(1));
    // A second spec that is never made current. far_link must therefore appear only for the
    // context that looks through all specs.
    OmxVehicleInfoSpecPtr second = root->appendVehicleInfoSpecs();
    OmxVehicleInformationPtr otherInfo = second->appendVehicleInformations();
    otherInfo.object()->setShortName(u"other_info");
    otherInfo->appendLogicalLinks()->setShortName(u"far_link");
    OmxFunctionDictionaryPtr dictionary = root->appendFunctionDictionaries();
    // A function connector can only be reached through this chain: dictionary, function node,
    // component connector, diag object connector.
    OmxComponentConnectorPtr componentConnector = dictionary->appendFunctionNodes()->appendComponentConnectors();
    ODBObjectPtr connector(componentConnector->getOrCreateDiagObjectConnector()->appendFunctionDiagCommConnectors());
    // The link selection treats this kind of context differently, so the last link case would mean
    // nothing if the object had another class.
    ASSERT_EQ(connector->getClassId(), eOmxClass_FunctionDiagCommConnector);
    manager.setCurrentFunctionDictionary(dictionary);
    manager.setCurrentVehicleInfoSpec(spec);
    struct Case {
        const char* name;
        // Hides the different target types behind one signature: the function runs the selection
        // on a target of its own and reports the chosen object's name.
        std::function<bool(std::string& chosen)> select;
        const char* pick;
        const char* title;
        const char* tree;
    };
    // The context is captured by copy because the returned function runs in the loop below, after
    // info_ has returned and its parameter is gone.
    auto info_ = [&](ODBObjectPtr context) {
        return [this, context](std::string& chosen) {
            OmxInfoComponentPtr t;
            const bool ok = selectInfoComponent(context, t, &manager);
            chosen = nameOf(t.object());
            return ok;
        };
    };
    auto link_ = [&](ODBObjectPtr context) {
        return [this, context](std::string& chosen) {
            OmxLogicalLinkPtr t;
            const bool ok = selectLogicalLink(context, t, &manager);
            chosen = nameOf(t.object());
            return ok;
        };
    };
    // The context decides the candidates. A logical link gets proxies when it asks for components,
    // and the other links when it asks for a gateway, since a link cannot be its own. The
    // information object gets the remaining components and both links. grand_limousine is listed
    // before Hansom, so the order ignores case.
    const Case cases[] = {
        {"a logical link names ECU proxies", info_(gateway), "vehicle_info_test/horse_proxy", "Select EcuProxy",
         "vehicle_info_test\n  horse_proxy\n"},
        {"anything else all but the proxies", info_(ODBObjectPtr(info)), "vehicle_info_test/1842", "Select InfoComponent",
         "vehicle_info_test\n  1842\n  grand_limousine\n  Hansom\n"},
        {"a gateway of a link: not itself", link_(gateway), "coach_info/member", "Select Gateway LogicalLink",
         "coach_info\n  member\n"},
        {"a link of anything else", link_(ODBObjectPtr(info)), "coach_info/gateway", "Select LogicalLink",
         "coach_info\n  gateway\n  member\n"},
        {"a function connector: the links of every spec", link_(connector), "other_info/far_link", "Select LogicalLink",
         "coach_info\n  gateway\n  member\nother_info\n  far_link\n"},
        {"physical vehicle links", [&](std::string& chosen) {
             OmxPhysicalVehicleLinkPtr t;
             const bool ok = selectPhysicalVehicleLink(ODBObjectPtr(), t, &manager);
             chosen = nameOf(t.object());
             return ok;
         }, "coach_info/my_phys_vehicle_link", "Select PhysicalVehicleLink", "coach_info\n  my_phys_vehicle_link\n"},
    };
    for (const Case& k : cases) {
        std::string chosen;
        const Shown seen = run([&] { return k.select(chosen); }, k.pick);
        EXPECT_EQ(seen.title, k.title) << k.name;
        EXPECT_EQ(seen.tree, k.tree) << k.name;
        // The expected name is the part of pick after the slash: in "coach_info/member" the slash
        // is at index 10, so the comparison starts at index 11 with "member".
        EXPECT_EQ(chosen, k.pick + std::string(k.pick).find('/') + 1) << k.name;
    }
    // Without a current spec: an empty tree.
    manager.setCurrentVehicleInfoSpec(OmxVehicleInfoSpecPtr());
    OmxInfoComponentPtr component;
    const Shown seen = run([&] { return selectInfoComponent(ODBObjectPtr(), component, &manager); }, "");
    EXPECT_EQ(seen.title, "Select InfoComponent  -> No objects available ! ");
}

TEST_F(Targets, FlashClassesAndFlashDatasOfTheRealFlash) {
    if (!importTestFile("odxtools/from-tests/flash.odx-f")) GTEST_SKIP() << "no flash.odx-f";
    OmxFlashPtr flash = root->getFlashs(0);
    // A memory without flash data, appended last. It keeps an empty folder and shows the
    // difference between the two orders: second in folders, first in tree.
    OmxEcuMemPtr empty = flash->appendEcuMems();
    empty.object()->setShortName(u"empty_mem");
    OmxEcuMemConnectorPtr connector = flash->getEcuMemConnectors(0);
    // The flash class selection looks at the context's parent, and this session description has
    // the connector as its parent.
    ODBObjectPtr desc(connector->getSessionDescs(0));
    manager.setCurrentFlash(flash);
    OmxFlashdataPtr data;
    Shown seen = run([&] { return selectFlashData(ODBObjectPtr(), data, &manager); }, "my_ecu_mem/shrobb");
    EXPECT_EQ(seen.title, "Select FlashData");
    EXPECT_EQ(seen.folders, "my_ecu_mem,empty_mem");
    EXPECT_EQ(seen.tree, "empty_mem\nmy_ecu_mem\n  shrabb\n  shrobb\n");
    EXPECT_EQ(nameOf(data.object()), "shrobb");
    // Cancel keeps the target; OK after Clear empties it.
    seen = run([&] { return selectFlashData(ODBObjectPtr(), data, &manager); }, "my_ecu_mem/shrabb", false, false);
    EXPECT_EQ(seen.selected, "my_ecu_mem/shrobb");
    EXPECT_EQ(nameOf(data.object()), "shrobb");
    {
        PromptScript script;
        Shown cleared;
        // Clear removes the preselected shrobb before the dialog is confirmed, so the call returns
        // true with an empty target.
        answer(script, cleared, [](CDialog& d) { clickButton(d, kelmot::refselect::IDC_REF_CLEAR); });
        ASSERT_TRUE(selectFlashData(ODBObjectPtr(), data, &manager));
        EXPECT_FALSE(data);
    }
    OmxFlashClassPtr flashClass;
    seen = run([&] { return selectFlashClass(desc, flashClass, &manager); }, "my_ecu_mem_connector/my_flash_class");
    EXPECT_EQ(seen.title, "Select FlashClass");
    EXPECT_EQ(nameOf(flashClass.object()), "my_flash_class");
    // A context whose parent is no ECU-memory connector: refused, nothing shown.
    PromptScript none;
    // The connector itself is the wrong context, because only its children have a connector as
    // parent.
    EXPECT_FALSE(selectFlashClass(ODBObjectPtr(connector), flashClass, &manager));
    EXPECT_FALSE(selectFlashClass(ODBObjectPtr(), flashClass, &manager));
    EXPECT_TRUE(none.log().empty());
    // The refusals leave the earlier choice in the target, unlike OK after Clear.
    EXPECT_EQ(nameOf(flashClass.object()), "my_flash_class");
}
