// The selections over the real somersault database: functional classes, requests and responses,
// units and physical dimensions, structures, the table and its rows, prot stacks and protocols,
// and the ECU configuration's connectors; what each dialog shows, what OK writes and that Cancel
// writes nothing.
#include <functional>

#include "refselect/collect/LayerCollectors.h"
#include "refselect/entry/EntryFunctions.h"
#include "refselect/resources/resource.h"
#include "refselect/select/ComparamSelections.h"
#include "refselect/select/FunctionSelections.h"
#include "refselect/select/MessageSelections.h"
#include "refselect/select/ParamSelections.h"
#include "refselect/select/ProtStackSelections.h"
#include "refselect/select/TableSelections.h"
#include "refselect/select/UnitSelections.h"
#include "selector_fixture.h"

using namespace rstest;
using kelmot::test::PromptScript;

namespace {

// The tables of cases write a missing object as "null", so one string comparison covers both an
// expected object and an expected empty target.
std::string nameOf(const ODBObject* o) { return o ? u8(o->getShortName()) : "null"; }

// The first object of the class with that short name below (and including) from, depth first.
ODBObject* named(ODBObject* from, DbObjectClass cls, const std::string& shortName) {
    // A null start gives null, so a lookup below something that was not found ends in the test's
    // own ASSERT and not in a crash.
    if (!from) return nullptr;
    // isA accepts derived classes as well: the gateway and member links are asked for as
    // eOmxClass_LogicalLink. Class and name both have to match, because the data reuses names;
    // set_operation_params is a service, a request and a positive response.
    if (from->isA(cls) && u8(from->getShortName()) == shortName) return from;
    for (uint32_t l = 0; l < from->getListCount(); ++l)
        for (uint32_t i = 0; i < from->getChildCount(l); ++i)
            if (ODBObject* found = named(from->getChild(l, i), cls, shortName)) return found;
    return nullptr;
}

// The title, mode, root folders in order, tree and preselected item a dialog opened with.
void expectShown(const Shown& seen, const std::string& title, int mode, const std::string& folders,
                 const std::string& tree, const std::string& preselected, const char* name) {
    // EXPECT instead of ASSERT lets a case report all five differences at once, and the name tells
    // which row of the table failed.
    EXPECT_EQ(seen.title, title) << name;
    EXPECT_EQ(seen.mode, mode) << name;
    EXPECT_EQ(seen.folders, folders) << name;
    EXPECT_EQ(seen.tree, tree) << name;
    EXPECT_EQ(seen.selected, preselected) << name;
}

const char* const kBase = "somersault_base_variant";
const char* const kLazy = "somersault_lazy";
const char* const kAssiduous = "somersault_assiduous";
const char* const kProtocol = "somersault_protocol";

// The visible layers' folders, in the order the walk gives them.
const std::string kFromLazy = "somersault_lazy,somersault_assiduous,somersault_base_variant,somersault_protocol";
// The current layer comes first, then its sibling variant, the base variant and the protocol.
// Folder strings keep this walk order while tree strings list the folders by name: with
// somersault_lazy current, the folders start with somersault_lazy but the tree starts with
// somersault_assiduous.
const std::string kFromAssiduous = "somersault_assiduous,somersault_lazy,somersault_base_variant,somersault_protocol";
// From the base variant the walk goes up to the protocol and does not come down to the ECU
// variants.
const std::string kFromBase = "somersault_base_variant,somersault_protocol";

// Sets up a database with the somersault file for each test. A test typically sets the manager's
// current layer, and the subset, configuration or element where they matter, opens a selection
// with a scripted answer, and checks both what the dialog showed and what the target, text or
// reference holds afterwards.
struct Somersault : SelectorDb {
    OmxDiagLayerPtr base, lazy, assiduous, protocol;
    void SetUp() override {
        SelectorDb::SetUp();
        // GTEST_SKIP returns from SetUp; gtest then leaves out the test body but still calls
        // TearDown, which therefore has to cope with layers that were not set.
        if (!importTestFile("odxtools/somersault.pdx")) GTEST_SKIP() << "no odxtools/somersault.pdx in the test data";
        base = layerNamed(eOmxClass_BaseVariant, kBase);
        lazy = layerNamed(eOmxClass_EcuVariant, kLazy);
        assiduous = layerNamed(eOmxClass_EcuVariant, kAssiduous);
        protocol = layerNamed(eOmxClass_Protocol, kProtocol);
        ASSERT_TRUE(base && lazy && assiduous && protocol);
    }
    // Empties the layer pointers before the base fixture's teardown; as members they would
    // otherwise live until the fixture is destroyed, which is after TearDown.
    void TearDown() override {
        base = lazy = assiduous = protocol = OmxDiagLayerPtr();
        SelectorDb::TearDown();
    }
    // Collects the layers of that class below the root and returns the first one with the name.
    // The empty pointer for an unknown name is caught by the ASSERT in SetUp.
    OmxDiagLayerPtr layerNamed(DbObjectClass cls, const std::string& shortName) {
        LayerList layers;
        collectLayersOfType(root, cls, layers);
        for (INT_PTR i = 0; i < layers.GetSize(); ++i)
            if (u8(layers[i].object()->getShortName()) == shortName) return layers[i];
        return OmxDiagLayerPtr();
    }
    // gtest allows ASSERT only in functions returning void, so a missing object is noted with
    // EXPECT and comes back as an empty pointer; the test runs on but already counts as failed.
    ODBObjectPtr in(const OmxDiagLayerPtr& layer, DbObjectClass cls, const std::string& shortName) {
        ODBObject* o = named(layer.object(), cls, shortName);
        EXPECT_TRUE(o) << shortName;
        return ODBObjectPtr(o);
    }
};

}  // namespace

TEST_F(Somersault, FunctionalClassesOfTheVisibleLayersLessTheContextsOwn) {
    // This service has the class session and do_forward_flips has flip, so the first is offered
    // flip alone and the second session alone.
    ODBObjectPtr sessionStart = in(base, eOmxClass_DiagService, "session_start");
    ODBObjectPtr forwardFlips = in(base, eOmxClass_DiagService, "do_forward_flips");
    ODBObjectPtr row = in(base, eOmxClass_TableRow, "forward_grudging");
    ODBObject* flip = named(base.object(), eOmxClass_FunctClass, "flip");
    ODBObject* session = named(base.object(), eOmxClass_FunctClass, "session");
    ASSERT_TRUE(flip && session);
    // pick is a tree path of folder and item, or empty to press the button without touching the
    // tree. targetIn is what the reference holds on opening, targetOut the name expected
    // afterwards, and ok chooses between OK and Cancel.
    struct Case {
        const char* name;
        ODBObjectPtr context;
        OmxDiagLayerPtr current;
        ODBObject* targetIn;
        const char* pick;
        bool ok;
        std::string folders, tree, preselected;
        const char* targetOut;
    } cases[] = {
        {"a service's own class left out", sessionStart, lazy, nullptr, "somersault_base_variant/flip", true, kFromLazy,
         "somersault_assiduous\nsomersault_base_variant\n  flip\nsomersault_lazy\nsomersault_protocol\n", "", "flip"},
        {"the current class preselected", forwardFlips, base, session, "", true, kFromBase,
         "somersault_base_variant\n  session\nsomersault_protocol\n", "somersault_base_variant/session", "session"},
        {"a job without classes: both", in(base, eOmxClass_SingleEcuJob, "compulsory_program"), base, nullptr,
         "somersault_base_variant/flip", true, kFromBase,
         "somersault_base_variant\n  flip\n  session\nsomersault_protocol\n", "", "flip"},
        {"a table row without classes: both", row, base, nullptr, "somersault_base_variant/session", true, kFromBase,
         "somersault_base_variant\n  flip\n  session\nsomersault_protocol\n", "", "session"},
        {"Cancel after a pick", row, base, flip, "somersault_base_variant/session", false, kFromBase,
         "somersault_base_variant\n  flip\n  session\nsomersault_protocol\n", "somersault_base_variant/flip", "flip"},
    };
    for (const Case& k : cases) {
        // The current layer, not the context's, decides the folders: session_start belongs to the
        // base variant, yet with somersault_lazy current the dialog shows kFromLazy.
        manager.setCurrentDiagLayer(k.current);
        // A new target for each case, so that no result carries over. In the Cancel case flip goes
        // in, session is picked in the tree, and flip has to remain.
        OmxFunctClassPtr target(k.targetIn);
        const Shown seen =
            runPicking([&] { return selectFunctClass(k.context, target, &manager); }, k.pick, k.ok, k.ok);
        expectShown(seen, "Select functional class ", SelectReferenceDlg::kModeOdxLink, k.folders, k.tree, k.preselected,
                    k.name);
        EXPECT_EQ(nameOf(target.object()), k.targetOut) << k.name;
    }
    // A request is no context of a functional-class reference.
    OmxFunctClassPtr target(flip);
    runPicking([&] { return selectFunctClass(in(base, eOmxClass_Request, "start_session"), target, &manager); }, "",
               false);
    // The refused call leaves the target with the class it came with.
    EXPECT_EQ(target.object(), flip);
}

TEST_F(Somersault, RequestsAndResponsesOfEachVisibleLayer) {
    // The same service of somersault_assiduous is the context in all cases while the current layer
    // changes. With the base variant current, the folders leave somersault_assiduous out although
    // the service itself lives there.
    ODBObjectPtr headstand = in(assiduous, eOmxClass_DiagService, "headstand");
    using Select = std::function<bool(ODBObject*& target)>;
    // The three selection functions take different smart pointer types, so this wraps them behind
    // one signature over ODBObject*. ptr is an empty sample that supplies just its type:
    // decltype(ptr) t(target) builds the typed pointer from the raw one, and the chosen object is
    // written back.
    auto with = [&](auto select, auto ptr) -> Select {
        // headstand, select and ptr are captured by value, as the returned function is called
        // after with() has ended. target leaves as a raw pointer when t is destroyed, so it relies
        // on the database keeping the object.
        return [this, headstand, select, ptr](ODBObject*& target) {
            decltype(ptr) t(target);
            const bool ok = select(headstand, t, &manager);
            target = t.object();
            return ok;
        };
    };
    const Select request = with(selectRequest, OmxRequestPtr()), positive = with(selectPosResponse, OmxPosResponsePtr()),
                 negative = with(selectNegResponse, OmxNegResponsePtr());
    // Two blanks mark one level in a tree string. The base variant's part is the same whichever
    // layer is current, so the cases only put the other folders' parts around it.
    const std::string baseRequests = "somersault_base_variant\n  do_backward_flips\n  do_forward_flips\n  report_status\n"
                                     "  schroedinger_request\n  set_operation_params\n  start_session\n  stop_session\n"
                                     "  tester_present\n";
    const std::string basePositives = "somersault_base_variant\n  grudging_backward\n  grudging_forward\n  happy_forward\n"
                                      "  session\n  set_operation_params\n  status_report\n  tester_present\n";
    // The global negative response too_hot is no negative response of the layer.
    const std::string baseNegatives = "somersault_base_variant\n  flips_not_done\n  general_negative_response\n"
                                      "  tester_nok\n";
    struct Case {
        const char* name;
        Select select;
        const char* title;
        OmxDiagLayerPtr current;
        ODBObject* targetIn;
        const char* pick;
        bool ok;
        std::string folders, tree, preselected;
        const char* targetOut;
    } cases[] = {
        {"the request by its link", request, "Select Request", assiduous,
         named(assiduous.object(), eOmxClass_Request, "do_headstand"), "somersault_base_variant/report_status", true,
         kFromAssiduous,
         "somersault_assiduous\n  do_headstand\n" + baseRequests + "somersault_lazy\nsomersault_protocol\n",
         "somersault_assiduous/do_headstand", "report_status"},
        {"a sibling's response from the lazy variant", positive, "Select positive response ", lazy, nullptr,
         "somersault_assiduous/headstand_done", true, kFromLazy,
         "somersault_assiduous\n  headstand_done\n" + basePositives + "somersault_lazy\nsomersault_protocol\n", "",
         "headstand_done"},
        {"the base variant does not reach its variants", negative, "Select negative response ", base, nullptr,
         "somersault_base_variant/tester_nok", true, kFromBase, baseNegatives + "somersault_protocol\n", "",
         "tester_nok"},
        {"Cancel after a pick", negative, "Select negative response ", assiduous,
         named(assiduous.object(), eOmxClass_NegResponse, "fell_over"), "somersault_base_variant/tester_nok", false,
         kFromAssiduous,
         "somersault_assiduous\n  fell_over\n" + baseNegatives + "somersault_lazy\nsomersault_protocol\n",
         "somersault_assiduous/fell_over", "fell_over"},
    };
    for (const Case& k : cases) {
        manager.setCurrentDiagLayer(k.current);
        // The cases are const and the selection writes through the reference, so it works on a
        // copy. In the second case null goes in, headstand_done is picked under the sibling
        // variant and comes back; in the last, fell_over has to survive the pick of tester_nok.
        ODBObject* target = k.targetIn;
        const Shown seen = runPicking([&] { return k.select(target); }, k.pick, k.ok, k.ok);
        expectShown(seen, k.title, SelectReferenceDlg::kModeOdxLink, k.folders, k.tree, k.preselected, k.name);
        EXPECT_EQ(nameOf(target), k.targetOut) << k.name;
    }
}

TEST_F(Somersault, UnitsOfTheVisibleLayersTheSubsetAndTheConfiguration) {
    // Both files have to be in before the lookups below, since getFunctionDictionaries(0) and
    // getEcuConfigs(0) count on an entry being there.
    if (!importTestFile("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "no ecu_config.odx-e in the test data";
    if (!importTestFile("odxtools/from-tests/function_dictionary.odx-fd")) GTEST_SKIP() << "no function_dictionary.odx-fd";
    ODBObject* dictionary = root->getFunctionDictionaries(0).object();
    ODBObject* node = named(dictionary, eOmxClass_FunctionNode, "function_node0");
    ODBObjectPtr nodeParam(named(dictionary, eOmxClass_FunctionInParam, "function_in_param0"));
    ODBObjectPtr groupParam(named(dictionary, eOmxClass_FunctionInParam, "function_node_group_in_param0"));
    ASSERT_TRUE(node && nodeParam && groupParam);
    ODBObject* minute = named(base.object(), eOmxClass_Unit, "minute");
    ODBObjectPtr duration = in(base, eOmxClass_DataObjectProp, "duration");
    OmxComparamSubsetPtr subset(named(root.object(), eOmxClass_ComparamSubset, "ISO_15765_2"));
    ASSERT_TRUE(subset);
    // Whichever DOP comes first will do: its case depends on the DOP lying in the subset, not on
    // its name.
    ODBObject* subsetDop = findFirst(subset.object(), eOmxClass_DataObjectProp);
    OmxEcuConfigPtr config = root->getEcuConfigs(0);
    ODBObjectPtr wroom(named(config.object(), eOmxClass_DataObjectProp, "wroom"));
    ODBObject* second = named(base.object(), eOmxClass_Unit, "second");
    ODBObject* us = named(subset.object(), eOmxClass_Unit, "us");
    ASSERT_TRUE(subsetDop && wroom && second && us);
    // Units only: the unit group european_duration is none.
    const std::string baseUnits = "somersault_base_variant\n  celsius [°C]\n  minute [min]\n  second [s]\n";
    // Unit items are labelled with the name and a bracketed text, such as "minute [min]". pick and
    // preselected need the whole label, while targetOut is the short name, minute.
    struct Case {
        const char* name;
        ODBObjectPtr context;
        OmxDiagLayerPtr current;
        OmxComparamSubsetPtr currentSubset;
        OmxEcuConfigPtr currentConfig;
        ODBObject* currentElement;
        ODBObject* targetIn;
        const char* pick;
        bool ok;
        std::string title, folders, tree, preselected;
        const char* targetOut;
    } cases[] = {
        {"a layer's DOP: the visible layers", duration, lazy, {}, config, nullptr, second,
         "somersault_base_variant/minute [min]", true, "Select Unit", kFromLazy,
         "somersault_assiduous\n" + baseUnits + "somersault_lazy\nsomersault_protocol\n",
         "somersault_base_variant/second [s]", "minute"},
        {"then the current subset", duration, base, subset, {}, nullptr, nullptr, "ISO_15765_2/ms [ms]", true,
         "Select Unit", kFromBase + ",ISO_15765_2",
         "ISO_15765_2\n  ms [ms]\n  us [µs]\n" + baseUnits + "somersault_protocol\n", "", "ms"},
        {"a subset's DOP with the subset current", ODBObjectPtr(subsetDop), {}, subset, {}, nullptr, us, "", true,
         "Select Unit", "ISO_15765_2", "ISO_15765_2\n  ms [ms]\n  us [µs]\n", "ISO_15765_2/us [µs]", "us"},
        {"a configuration's DOP: the current configuration", wroom, lazy, subset, config, nullptr, nullptr,
         "ecu_config_test/pop [poops]", true, "Select Unit", "ecu_config_test", "ecu_config_test\n  pop [poops]\n", "",
         "pop"},
        {"no current configuration: nothing", wroom, lazy, subset, {}, nullptr, nullptr, "", true,
         "Select Unit  -> No objects available ! ", "", "", "", "null"},
        {"a function parameter: the layers of its node's connectors", nodeParam, lazy, subset, config, node, second,
         "", true, "Select Unit", "somersault_base_variant,somersault_lazy", baseUnits + "somersault_lazy\n",
         "somersault_base_variant/second [s]", "second"},
        // A target the tree does not show stays selected: OK keeps it.
        {"a group's parameter on its own page: no connectors, nothing", groupParam, lazy, subset, config,
         groupParam.get(), minute, "", true, "Select Unit  -> No objects available ! ", "", "", "", "minute"},
        {"Cancel after a pick", duration, lazy, {}, {}, nullptr, second, "somersault_base_variant/celsius [°C]", false,
         "Select Unit", kFromLazy, "somersault_assiduous\n" + baseUnits + "somersault_lazy\nsomersault_protocol\n",
         "somersault_base_variant/second [s]", "second"},
    };
    for (const Case& k : cases) {
        // The four current values are set again in each case, empty ones included, so nothing
        // carries over from the case before. The fifth case depends on it: with the configuration
        // emptied, wroom is offered nothing, though the layer and the subset are still set.
        manager.setCurrentDiagLayer(k.current);
        manager.setCurrentComparamSubset(k.currentSubset);
        manager.setCurrentEcuConfig(k.currentConfig);
        // For nodeParam the selected element is the function node, and its connectors give the
        // layers: the base variant and somersault_lazy, without the sibling variant and the
        // protocol, although somersault_lazy is current.
        manager.selectElement(k.currentElement);
        OmxUnitPtr target(k.targetIn);
        // OK with an empty pick confirms what is selected: us goes in and us comes out. With
        // nothing to offer, minute stays and an empty target stays empty.
        const Shown seen = runPicking([&] { return selectUnit(k.context, target, &manager); }, k.pick, k.ok, k.ok);
        expectShown(seen, k.title, SelectReferenceDlg::kModeOdxLink, k.folders, k.tree, k.preselected, k.name);
        EXPECT_EQ(nameOf(target.object()), k.targetOut) << k.name;
    }
}

TEST_F(Somersault, PhysicalDimensionsOfTheUnitSpecsTheUnitSees) {
    if (!importTestFile("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "no ecu_config.odx-e in the test data";
    ODBObjectPtr second = in(base, eOmxClass_Unit, "second");
    ODBObjectPtr pop(named(root->getEcuConfigs(0).object(), eOmxClass_Unit, "pop"));
    OmxComparamSubsetPtr dwcan(named(root.object(), eOmxClass_ComparamSubset, "ISO_11898_2_DWCAN"));
    ASSERT_TRUE(pop && dwcan);
    ODBObject* time = named(base.object(), eOmxClass_PhysicalDimension, "time");
    // The dimension's name is read from the data instead of being written here. The expected
    // folder holds this one entry, so the case also demands that the subset has no second
    // dimension.
    ODBObject* dwcanDimension = findFirst(dwcan.object(), eOmxClass_PhysicalDimension);
    ASSERT_TRUE(time && dwcanDimension);
    const std::string dwcanFolder = "ISO_11898_2_DWCAN\n  " + u8(dwcanDimension->getShortName()) + "\n";
    // Only the base variant holds a unit spec: the variants and the protocol give no folder.
    const std::string baseDimensions = "somersault_base_variant\n  temperature\n  time\n";
    struct Case {
        const char* name;
        ODBObjectPtr context;
        OmxDiagLayerPtr current;
        OmxComparamSubsetPtr currentSubset;
        ODBObject* targetIn;
        const char* pick;
        bool ok;
        std::string title, folders, tree, preselected;
        const char* targetOut;
    } cases[] = {
        {"a layer's unit: the layers with unit specs", second, lazy, {}, time, "somersault_base_variant/temperature",
         true, "Select PhysicalDimension", "somersault_base_variant", baseDimensions, "somersault_base_variant/time",
         "temperature"},
        {"then the current subset", second, lazy, dwcan, nullptr, "", true, "Select PhysicalDimension",
         "somersault_base_variant,ISO_11898_2_DWCAN", dwcanFolder + baseDimensions, "", "null"},
        {"a configuration's unit: its own unit spec, without dimensions", pop, lazy, dwcan, nullptr, "", true,
         "Select PhysicalDimension  -> No objects available ! ", "ecu_config_test", "ecu_config_test\n", "", "null"},
        {"Cancel after a pick", second, lazy, {}, time, "somersault_base_variant/temperature", false,
         "Select PhysicalDimension", "somersault_base_variant", baseDimensions, "somersault_base_variant/time", "time"},
    };
    for (const Case& k : cases) {
        manager.setCurrentDiagLayer(k.current);
        // Set in each case: the last one needs the subset of the two cases before it gone, or
        // ISO_11898_2_DWCAN would show up as a second folder.
        manager.setCurrentComparamSubset(k.currentSubset);
        OmxPhysicalDimensionPtr target(k.targetIn);
        const Shown seen =
            runPicking([&] { return selectPhysicalDimension(k.context, target, &manager); }, k.pick, k.ok, k.ok);
        // In the third case ecu_config_test appears as a folder without items, and the title still
        // says that no objects are available: a folder alone does not count as something to
        // choose.
        expectShown(seen, k.title, SelectReferenceDlg::kModeOdxLink, k.folders, k.tree, k.preselected, k.name);
        EXPECT_EQ(nameOf(target.object()), k.targetOut) << k.name;
    }
}

TEST_F(Somersault, StructuresOfATableRowByLinkOrName) {
    ODBObjectPtr row = in(base, eOmxClass_TableRow, "forward_grudging");
    ODBObject* current = OmxTableRowPtr(row)->getStructureRefTarget().get();
    ASSERT_TRUE(current);
    // The row's present link is the target of the first and last case, and its name is checked
    // here because those cases spell it out as the preselected item.
    ASSERT_EQ(u8(current->getShortName()), "forward_flips_grudgingly_done_recall");
    const std::string tree = "somersault_assiduous\nsomersault_base_variant\n  backward_flips_grudgingly_done_recall\n"
                             "  forward_flips_grudgingly_done_recall\n  forward_flips_happily_done_recall\n"
                             "somersault_lazy\nsomersault_protocol\n";
    const std::string at = "somersault_base_variant/";
    // The reference goes in and out as a link or as a name, so afterwards one of targetOut and
    // textOut is filled and the other is empty. radio is 0 for the link and 1 for the short name.
    // act may be null, for a dialog that is answered without touching it.
    struct Case {
        const char* name;
        ODBObject* targetIn;
        const char16_t* textIn;
        std::function<void(CDialog&)> act;
        bool ok;
        int radio;
        std::string preselected;
        const char* targetOut;
        const char* textOut;
    } cases[] = {
        {"the current link preselected, another one picked", current, u"", [&](CDialog& d) {
             EXPECT_TRUE(selectItem(asSelect(d).tree(), at + "forward_flips_happily_done_recall"));
         }, true, 0, at + "forward_flips_grudgingly_done_recall", "forward_flips_happily_done_recall", ""},
        {"a name preselects its structure, kept as a name", nullptr, u"backward_flips_grudgingly_done_recall", nullptr,
         true, 1, at + "backward_flips_grudgingly_done_recall", "null", "backward_flips_grudgingly_done_recall"},
        {"a name of nothing: kept as typed", nullptr, u"recall", [](CDialog& d) { typeReference(d, u"recall"); }, true,
         1, "", "null", "recall"},
        {"the link chosen over a name", nullptr, u"backward_flips_grudgingly_done_recall", [](CDialog& d) {
             // The dialog opened on the name, which is why this case expects radio 1. Switching to
             // the link turns the item preselected by that name into the target and empties the
             // text.
             clickButton(d, kelmot::refselect::IDC_REF_ODXLINK);
         }, true, 1, at + "backward_flips_grudgingly_done_recall", "backward_flips_grudgingly_done_recall", ""},
        {"Cancel after a pick", current, u"", [&](CDialog& d) {
             EXPECT_TRUE(selectItem(asSelect(d).tree(), at + "forward_flips_happily_done_recall"));
         }, false, 0, at + "forward_flips_grudgingly_done_recall", "forward_flips_grudgingly_done_recall", ""},
    };
    manager.setCurrentDiagLayer(lazy);
    for (const Case& k : cases) {
        PromptScript script;
        Shown seen;
        // The answer is scripted before the selection is called, because the call returns only
        // once its dialog has closed. k.act works inside the dialog, and seen is filled from there
        // too.
        answer(script, seen, k.act, k.ok);
        OmxStructurePtr target(k.targetIn);
        CString text = k.textIn;
        // The result has to match the button: true for OK even where no structure comes out, as
        // with the name recall, which is kept as typed, and false for Cancel.
        EXPECT_EQ(selectStructure(row, target, text, &manager), k.ok) << k.name;
        expectShown(seen, "Select Structure DOP", SelectReferenceDlg::kModeLinkOrSnRef, kFromLazy, tree, k.preselected,
                    k.name);
        EXPECT_EQ(seen.radio, k.radio) << k.name;
        EXPECT_EQ(nameOf(target.object()), k.targetOut) << k.name;
        EXPECT_EQ(u8(text), k.textOut) << k.name;
    }
}

TEST_F(Somersault, TheTableAndItsRowsFromTheStatusReport) {
    ODBObjectPtr response = in(base, eOmxClass_PosResponse, "status_report");
    ODBObjectPtr key(named(response.get(), eOmxClass_Param, "last_pos_response_key"));
    ODBObjectPtr structParam(named(response.get(), eOmxClass_Param, "last_pos_response"));
    ODBObjectPtr table = in(base, eOmxClass_Table, "last_flip_details");
    ASSERT_TRUE(key && structParam);
    // The row cases with the key rely on its link pointing at this table, since the rows they
    // expect are the table's own.
    ASSERT_EQ(OmxParamPtr(key)->getTableRefTarget().get(), table.get());
    const std::string t = "somersault_base_variant/last_flip_details";
    // A row is labelled with its key in brackets and a text, not with its short name: the row
    // picked as "[000A]     Backward Flips" comes back as backward_grudging. The four blanks in
    // front place it one level below the table.
    const std::string rows = "  last_flip_details\n    [0000]     No Flips Done Yet\n    [0003]     Forward Flips "
                             "Grudgingly Done\n    [0005]     Forward Flips Happily Done\n    [000A]     Backward Flips\n";
    const std::string tables = "somersault_assiduous\nsomersault_base_variant\n  last_flip_details\nsomersault_lazy\n"
                               "somersault_protocol\n";
    using Select = std::function<bool(ODBObject*& target, CString& text)>;
    // Gives selectTable the signature that the row selection gets below, so one loop runs both.
    // text is passed through by reference, since a table or row may also be kept as a name.
    const Select tableOf = [&](ODBObject*& target, CString& text) {
        OmxTablePtr tt(target);
        const bool ok = selectTable(key, tt, text, &manager);
        target = tt.object();
        return ok;
    };
    // context is captured by value, because the parameter is gone when the returned function runs.
    // It also decides the kind of dialog: the table key gets the tree alone, the table-struct
    // parameter a choice between link and name as well.
    auto rowOf = [&](ODBObjectPtr context) -> Select {
        return [this, context](ODBObject*& target, CString& text) {
            OmxTableRowPtr tr(target);
            const bool ok = selectTableRow(context, tr, text, &manager);
            target = tr.object();
            return ok;
        };
    };
    ODBObject* forward = named(table.get(), eOmxClass_TableRow, "forward_grudging");
    // radio is -1 in the cases with kModeOdxLink, where there is no kind to choose, and 0 or 1 in
    // the others.
    struct Case {
        const char* name;
        Select select;
        ODBObject* targetIn;
        const char16_t* textIn;
        std::string pick;
        bool ok;
        const char* title;
        int mode, radio;
        std::string folders, tree, preselected;
        const char* targetOut;
        const char* textOut;
    } cases[] = {
        {"the key's table by its link", tableOf, table.get(), u"", "", true, "Select Table",
         SelectReferenceDlg::kModeLinkOrSnRef, 0, kFromAssiduous, tables, t, "last_flip_details", ""},
        {"the table by name", tableOf, nullptr, u"last_flip_details", "", true, "Select Table",
         SelectReferenceDlg::kModeLinkOrSnRef, 1, kFromAssiduous, tables, t, "null", "last_flip_details"},
        {"the table: Cancel", tableOf, table.get(), u"", "somersault_base_variant", false, "Select Table",
         SelectReferenceDlg::kModeLinkOrSnRef, 0, kFromAssiduous, tables, t, "last_flip_details", ""},
        {"a table key's row: tree only, by link", rowOf(key), forward, u"", t + "/[000A]     Backward Flips", true,
         "Select TableRow", SelectReferenceDlg::kModeOdxLink, -1,
         kBase, std::string(kBase) + "\n" + rows,
         t + "/[0003]     Forward Flips Grudgingly Done", "backward_grudging", ""},
        {"a table-struct parameter's row by name", rowOf(structParam), nullptr, u"forward_happily", "", true,
         "Select TableRow", SelectReferenceDlg::kModeLinkOrSnRef, 1,
         kBase, std::string(kBase) + "\n" + rows,
         t + "/[0005]     Forward Flips Happily Done", "null", "forward_happily"},
        {"a row: Cancel after a pick", rowOf(key), forward, u"", t + "/[0000]     No Flips Done Yet", false,
         "Select TableRow", SelectReferenceDlg::kModeOdxLink, -1,
         kBase, std::string(kBase) + "\n" + rows,
         t + "/[0003]     Forward Flips Grudgingly Done", "forward_grudging", ""},
    };
    // Layers without tables give no folder to the rows.
    manager.setCurrentDiagLayer(assiduous);
    for (const Case& k : cases) {
        PromptScript script;
        Shown seen;
        const std::string pick = k.pick;
        answer(script, seen, [pick](CDialog& d) {
            // An empty pick leaves the tree as it opened, so OK confirms the preselected table or
            // row.
            if (!pick.empty()) {
                EXPECT_TRUE(selectItem(asSelect(d).tree(), pick)) << pick;
            }
        }, k.ok);
        ODBObject* target = k.targetIn;
        CString text = k.textIn;
        EXPECT_EQ(k.select(target, text), k.ok) << k.name;
        expectShown(seen, k.title, k.mode, k.folders, k.tree, k.preselected, k.name);
        EXPECT_EQ(seen.radio, k.radio) << k.name;
        // After Cancel the old table or row has to be there still, although a folder or another
        // row was picked first.
        EXPECT_EQ(nameOf(target), k.targetOut) << k.name;
        EXPECT_EQ(u8(text), k.textOut) << k.name;
    }
    // The table's own rows are no rows it may reference: the only table gives no folder.
    OmxTableRowPtr target;
    const Shown seen = runPicking([&] { return selectTableRowForTable(table, target, &manager); }, "");
    EXPECT_EQ(seen.title, "Select TableRow   -> No objects available ! ");
    EXPECT_EQ(seen.tree, "");
    EXPECT_FALSE(target);
}

TEST_F(Somersault, ProtStacksOfTheProtocolsComparamSpec) {
    if (!importTestFile("odxtools/from-tests/vehicle_info_spec.odx-v")) GTEST_SKIP() << "no vehicle_info_spec.odx-v";
    ODBObjectPtr comparamRef(findFirst(assiduous.object(), eOmxClass_ComparamRef));
    ODBObjectPtr gateway(named(root.object(), eOmxClass_LogicalLink, "gateway"));
    ASSERT_TRUE(comparamRef && gateway);
    const CString gatewayText(OmxLogicalLinkPtr(gateway)->getProtStackRef()->getSnRef());
    // The second case needs a name that matches none of the three stacks, so the file's text is
    // pinned here.
    ASSERT_EQ(u8(gatewayText), "unicorn_prot_stack");
    const std::string dw = "PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_2_DWCAN";
    const std::string ft = "PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_3_DWFTCAN";
    const std::string sw = "PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN";
    const std::string stacks = "->\n  " + dw + "\n  " + ft + "\n  " + sw + "\n";
    // Unlike a structure, a chosen stack fills both outputs: with ft picked, targetOut and textOut
    // are both its name. shownText is what the text field holds when the dialog opens.
    struct Case {
        const char* name;
        ODBObjectPtr context;
        OmxDiagLayerPtr current;
        CString textIn;
        std::string pick;
        bool ok;
        std::string title, tree, preselected, shownText;
        std::string targetOut, textOut;
    } cases[] = {
        {"a variant's comparam ref: its protocol's stacks", comparamRef, assiduous, CString(orvadb::fromUtf8(sw).c_str()),
         "->/" + ft, true, "Select ProtStack ", stacks, "->/" + sw, sw, ft, ft},
        {"the logical link's stack names nothing: no preset, no text", gateway, {}, gatewayText, "", true,
         "Select ProtStack ", stacks, "", "", "null", ""},
        {"a comparam ref without a current layer: nothing", comparamRef, {}, CString(orvadb::fromUtf8(dw).c_str()), "",
         true, "Select ProtStack   -> No objects available ! ", "->\n", "", "", "null", ""},
        {"Cancel after a pick", comparamRef, lazy, CString(orvadb::fromUtf8(dw).c_str()), "->/" + sw, false,
         "Select ProtStack ", stacks, "->/" + dw, dw, "null", dw},
    };
    for (const Case& k : cases) {
        manager.setCurrentDiagLayer(k.current);
        // The target starts empty in each case, so a preselected stack can only have been found
        // through the text. Cancel leaves dw in the text and the target still empty.
        OmxProtStackPtr target;
        CString text = k.textIn;
        const Shown seen =
            runPicking([&] { return selectProtStack(k.context, target, text, &manager); }, k.pick, k.ok, k.ok);
        // One folder, the database root's (no short name: the tree shows "->").
        expectShown(seen, k.title, SelectReferenceDlg::kModeSnRef, "", k.tree, k.preselected, k.name);
        // The gateway's unicorn_prot_stack is none of the stacks offered, so the field opens empty
        // and OK then clears the text. A known name such as sw is shown and its item preselected.
        EXPECT_EQ(seen.text, k.shownText) << k.name;
        EXPECT_EQ(nameOf(target.object()), k.targetOut) << k.name;
        EXPECT_EQ(u8(text), k.textOut) << k.name;
    }
}

TEST_F(Somersault, ProtStacksOfTheTickedSpecsOfTheProtocol) {
    // The layer pointer is turned into a protocol pointer to reach its comparam spec, the one the
    // cases pass as ticked.
    OmxComparamSpecPtr spec(OmxProtocolPtr(protocol.object())->getComparamSpecRefTarget());
    ASSERT_TRUE(spec);
    const std::string dw = "PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_2_DWCAN";
    const std::string sw = "PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN";
    const std::string stacks = "->\n  " + dw + "\n  PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_3_DWFTCAN\n  " + sw + "\n";
    // The title itself ends in a blank and the message starts with two, which makes three blanks
    // before the arrow; the comparison is exact.
    const std::string none = "Select ProtStack   -> No objects available ! ";
    // specs holds the ticked specs. The first case passes the same spec twice and has to get its
    // three stacks once, not six entries.
    struct Case {
        const char* name;
        OmxDiagLayerPtr current;
        std::vector<OmxComparamSpecPtr> specs;
        CString textIn;
        std::string pick;
        bool ok;
        std::string title, tree, preselected;
        const char* targetOut;
        std::string textOut;
    } cases[] = {
        {"a variant below the protocol: the spec's stacks once each", lazy, {spec, spec}, CString(), "->/" + sw, true,
         "Select ProtStack ", stacks, "", "PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN", sw},
        {"the protocol itself current, its stack named", protocol, {spec}, CString(orvadb::fromUtf8(dw).c_str()), "",
         true, "Select ProtStack ", stacks, "->/" + dw, "PS_ISO_15765_3_on_ISO_15765_2_on_ISO_11898_2_DWCAN", dw},
        {"no spec ticked", lazy, {}, CString(), "", true, none, "->\n", "", "null", ""},
        {"no current layer: no protocol above", {}, {spec}, CString(), "", true, none, "->\n", "", "null", ""},
        {"Cancel after a pick", base, {spec}, CString(orvadb::fromUtf8(dw).c_str()), "->/" + sw, false,
         "Select ProtStack ", stacks, "->/" + dw, "null", dw},
    };
    for (const Case& k : cases) {
        // The context is the same protocol in each case, and the outcome turns on the current
        // layer and the specs. The protocol itself or a layer below it will do, but without a
        // current layer even a ticked spec offers nothing.
        manager.setCurrentDiagLayer(k.current);
        OmxProtStackPtr target;
        CString text = k.textIn;
        const Shown seen = runPicking(
            [&] { return selectProtStackOfProtocol(ODBObjectPtr(protocol), target, text, &manager, k.specs); }, k.pick,
            k.ok, k.ok);
        // One folder, the database root's (no short name: the tree shows "->").
        expectShown(seen, k.title, SelectReferenceDlg::kModeSnRef, "", k.tree, k.preselected, k.name);
        EXPECT_EQ(nameOf(target.object()), k.targetOut) << k.name;
        EXPECT_EQ(u8(text), k.textOut) << k.name;
    }
}

TEST_F(Somersault, TheProtocolOfANewProtocolSnRef) {
    ODBObjectPtr sessionStart = in(base, eOmxClass_DiagService, "session_start");
    ODBObjectPtr named_(in(base, eOmxClass_DiagService, "tester_present"));
    // Gives tester_present its reference to the protocol before the cases run. Without it the
    // protocol would be offered with the base variant current, as the last case shows for
    // session_start.
    OmxDiagCommPtr(named_)->addProtocolRefsSnRef(u"somersault_protocol");
    struct Case {
        const char* name;
        ODBObjectPtr context;
        OmxDiagLayerPtr current;
        std::string pick;
        bool ok;
        std::string title, tree;
        const char* textOut;
    } cases[] = {
        {"the protocol above the variant", sessionStart, lazy, "somersault_lazy/somersault_protocol", true,
         "Select protocol SnRef", "somersault_lazy\n  somersault_protocol\n", "somersault_protocol"},
        {"the current protocol is never offered", sessionStart, protocol, "", true,
         "Select protocol SnRef  -> No objects available ! ", "somersault_protocol\n", ""},
        {"a protocol the service names already", named_, base, "", true,
         "Select protocol SnRef  -> No objects available ! ", "somersault_base_variant\n", ""},
        {"Cancel after a pick", sessionStart, base, "somersault_base_variant/somersault_protocol", false,
         "Select protocol SnRef", "somersault_base_variant\n  somersault_protocol\n", "kept"},
    };
    for (const Case& k : cases) {
        manager.setCurrentDiagLayer(k.current);
        // The target and the text start filled so that a change can be seen. OK empties the
        // target, since the reference is by name, and writes the text, which is empty when nothing
        // was on offer; Cancel leaves the protocol and "kept" in place.
        OmxProtocolPtr target(protocol.object());
        CString text = u"kept";
        const Shown seen =
            runPicking([&] { return selectProtocolSnRef(k.context, target, text, &manager); }, k.pick, k.ok, k.ok);
        // One folder, the current layer's.
        expectShown(seen, k.title, SelectReferenceDlg::kModeSnRef, k.tree.substr(0, k.tree.find('\n')), k.tree, "",
                    k.name);
        EXPECT_EQ(nameOf(target.object()), k.ok ? "null" : kProtocol) << k.name;
        EXPECT_EQ(u8(text), k.textOut) << k.name;
    }
    // A request is no owner of a PROTOCOL-SNREF.
    OmxProtocolPtr target;
    CString text;
    runPicking([&] { return selectProtocolSnRef(in(base, eOmxClass_Request, "start_session"), target, text, &manager); },
               "", false);
}

TEST_F(Somersault, TheConfigurationsConnectorsOfferTheirServicesParameters) {
    if (!importTestFile("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "no ecu_config.odx-e in the test data";
    OmxDiagCommDataConnectorPtr data0 =
        root->getEcuConfigs(0)->getConfigDatas(0)->getConfigRecords(0)->getDiagCommDataConnectors(0);
    ASSERT_TRUE(data0);
    OmxReadDiagCommConnectorPtr read = data0->getReadDiagCommConnector();
    OmxWriteDiagCommConnectorPtr write = data0->getWriteDiagCommConnector();
    // The count is tested in the same condition, so index 0 in the next line is sure to exist.
    ASSERT_TRUE(read && write && read->getReadParamValuesCount() == 1);
    ODBObjectPtr readValue(read->getReadParamValues(0));
    using Select = std::function<bool(CString&, CString&)>;
    // True only when the call succeeds and no linked parameter comes back: the data is expected as
    // a short name or a path. After Cancel the call is false already and t is not looked at.
    const Select writeIn = [&](CString& s, CString& p) {
        OmxInputParamPtr t;
        return selectInParamIf(ODBObjectPtr(write), t, s, p, &manager) && !t;
    };
    // The same function with the read value as context: the tree shows the read service's request,
    // which has no happiness_level, so nothing is preselected and the text has to survive OK.
    const Select readValueIn = [&](CString& s, CString& p) {
        OmxInputParamPtr t;
        return selectInParamIf(readValue, t, s, p, &manager) && !t;
    };
    // The out parameters come from the service's response, so the second level is status_report,
    // where the in parameters show the request report_status.
    const Select readOut = [&](CString& s, CString& p) {
        OmxOutputParamPtr t;
        return selectOutParamIf(ODBObjectPtr(read), t, s, p, &manager) && !t;
    };
    const std::string setParams = "set_operation_params\n  set_operation_params\n";
    // radio is 1 for a short name and 2 for a path. A path uses dots and no bracket: the item
    // report_status/status_report/dizzyness_level[dizzyness_level] is held as
    // report_status.status_report.dizzyness_level.
    struct Case {
        const char* name;
        Select select;
        const char16_t* snRefIn;
        const char16_t* snPathRefIn;
        std::function<void(CDialog&)> act;
        bool ok;
        std::string title, treeStart, preselected;
        int radio;
        std::string shownText, snRefOut, snPathRefOut;
    } cases[] = {
        {"the write connector's data by short name", writeIn, u"use_fire_ring", u"", nullptr, true, "Select InParam-If",
         setParams, "set_operation_params/set_operation_params/use_fire_ring[use_fire_ring]", 1, "use_fire_ring",
         "use_fire_ring", ""},
        {"a read value names no request parameter: the text kept", readValueIn, u"happiness_level", u"", nullptr, true,
         "Select InParam-If", "report_status\n  report_status\n", "", 1, "happiness_level", "happiness_level", ""},
        {"the read connector's data by short name", readOut, u"happiness_level", u"", nullptr, true,
         "Select OutParam-If", "report_status\n  status_report\n",
         "report_status/status_report/happiness_level[happiness_level]", 1, "happiness_level", "happiness_level", ""},
        {"the read connector's data by path", readOut, u"", u"report_status.status_report.dizzyness_level", nullptr,
         true, "Select OutParam-If", "report_status\n  status_report\n",
         "report_status/status_report/dizzyness_level[dizzyness_level]", 2,
         "report_status.status_report.dizzyness_level", "", "report_status.status_report.dizzyness_level"},
        {"Cancel after typing", writeIn, u"use_fire_ring", u"", [](CDialog& d) { typeReference(d, u"sid"); }, false,
         "Select InParam-If", setParams, "set_operation_params/set_operation_params/use_fire_ring[use_fire_ring]", 1,
         "use_fire_ring", "use_fire_ring", ""},
    };
    for (const Case& k : cases) {
        PromptScript script;
        Shown seen;
        answer(script, seen, k.act, k.ok);
        CString snRef = k.snRefIn, snPathRef = k.snPathRefIn;
        // One of the two texts is filled on the way in, and it decides which radio the dialog
        // opens with; the same one has to be filled afterwards.
        EXPECT_EQ(k.select(snRef, snPathRef), k.ok) << k.name;
        EXPECT_EQ(seen.title, k.title) << k.name;
        EXPECT_EQ(seen.mode, SelectReferenceDlg::kModeSnRefOrPath) << k.name;
        // The tree is compared up to the length of treeStart, which names the service and its
        // message; the parameters below are not spelled out. A shorter tree gives a shorter string
        // and fails.
        EXPECT_EQ(seen.tree.substr(0, k.treeStart.size()), k.treeStart) << k.name << "\n" << seen.tree;
        EXPECT_EQ(seen.selected, k.preselected) << k.name;
        EXPECT_EQ(seen.radio, k.radio) << k.name;
        EXPECT_EQ(seen.text, k.shownText) << k.name;
        // After Cancel this is still use_fire_ring, not the sid typed into the dialog.
        EXPECT_EQ(u8(snRef), k.snRefOut) << k.name;
        EXPECT_EQ(u8(snPathRef), k.snPathRefOut) << k.name;
    }
    // A service named only by its short name is found through the valid base variants.
    write->getWriteDiagCommRef()->setSnRef(u"set_operation_params");
    {
        // The block ends this script before the next one is made for the message box.
        PromptScript script;
        Shown seen;
        answer(script, seen);
        CString snRef = u"use_fire_ring", snPathRef;
        EXPECT_TRUE(writeIn(snRef, snPathRef));
        EXPECT_EQ(seen.tree.substr(0, setParams.size()), setParams) << seen.tree;
        EXPECT_EQ(u8(snRef), "use_fire_ring");
    }
    // One that names no service of them: refused with the message.
    write->getWriteDiagCommRef()->setSnRef(u"no_such_service");
    PromptScript script;
    // A message box is expected here in place of the dialog. remaining() at zero shows that it
    // came up, and the short name has to stay untouched.
    script.messageBox(u"Please select a DiagComm first!", IDOK);
    CString snRef = u"use_fire_ring", snPathRef;
    EXPECT_FALSE(writeIn(snRef, snPathRef));
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(u8(snRef), "use_fire_ring");
}

// The logical links of a real vehicle-info spec are gateway or member links, each a logical link.
TEST_F(Somersault, ARealLogicalLinksProtocolStaysALink) {
    if (!importTestFile("odxtools/from-tests/vehicle_info_spec.odx-v")) GTEST_SKIP() << "no vehicle_info_spec.odx-v";
    // The edit functions are run with the selections installed, which the tests that call the
    // select functions directly do without.
    InstalledSelections installed;
    for (const char* linkName : {"gateway", "member"}) {
        SCOPED_TRACE(linkName);
        OmxLogicalLinkPtr link(named(root.object(), eOmxClass_LogicalLink, linkName));
        ASSERT_TRUE(link);
        // One holder serves the three cases, so they build on each other: Cancel and the confirmed
        // protocol keep the link, and the clearing case has to be last, as it leaves the reference
        // without a target.
        ODBReferencePtr holder = link->getProtocolRef();
        // A state is the kind, a colon and the name; in these tests 128 goes with a link, 32 with
        // a short name and 16 with a path.
        ASSERT_EQ(referenceState(holder.get()), "128:somersault_protocol");
        struct Case {
            const char* name;
            const char* pick;
            bool ok;
            std::string state;
        } cases[] = {
            {"Cancel", "->", false, "128:somersault_protocol"},
            {"the protocol confirmed", "", true, "128:somersault_protocol"},
            {"nothing chosen: cleared", "->", true, "-"},
        };
        for (const Case& k : cases) {
            // The pick "->" selects the root folder, which is no protocol: with Cancel that
            // changes nothing, with OK it empties the reference. An empty pick leaves the
            // preselected protocol to be confirmed.
            const Shown seen = runPicking(
                [&] { return editProtocolRef(ODBObjectPtr(link), nullptr, holder.get(), &manager, u"ProtocolRef"); },
                k.pick, k.ok, k.ok);
            EXPECT_EQ(seen.title, "Select Protocol ") << k.name;
            EXPECT_EQ(seen.mode, SelectReferenceDlg::kModeOdxLink) << k.name;
            EXPECT_EQ(seen.tree, "->\n  somersault_protocol\n") << k.name;
            const ODBObjectPtr target(holder->getTarget(), false);
            // Without a target the state is written as "-" here, so the cleared reference is not
            // passed to referenceState.
            EXPECT_EQ(target ? referenceState(holder.get()) : "-", k.state) << k.name;
            if (k.state != "-") {
                EXPECT_EQ(holder->getKind(), ODBReference::OdxLink) << k.name;
            }
        }
    }
}

TEST_F(Somersault, ARealLogicalLinksComparamsFromItsBaseVariant) {
    if (!importTestFile("odxtools/from-tests/vehicle_info_spec.odx-v")) GTEST_SKIP() << "no vehicle_info_spec.odx-v";
    OmxLogicalLinkPtr gateway(named(root.object(), eOmxClass_LogicalLink, "gateway"));
    ASSERT_TRUE(gateway);
    const std::string sw = "PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN";
    // The file's stack name names no stack of the protocol's spec: nothing to offer.
    struct Case {
        const char* name;
        const char16_t* stackName;
        OmxDiagLayerPtr current;
        std::string folders;
    } cases[] = {
        {"the file's stack name", u"unicorn_prot_stack", {}, ""},
        {"a stack of the spec, no current layer", u"PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN", {}, sw},
        {"a stack of the spec, a variant current", u"PS_ISO_15765_3_on_ISO_15765_2_on_SAE_J2411_SWCAN", assiduous, sw},
    };
    for (const Case& k : cases) {
        // The stack's name is written into the link before the call, as the comparams offered come
        // from the stack it names: sw gives one folder of that name, unicorn_prot_stack gives
        // none.
        gateway->getProtStackRef()->setSnRef(k.stackName);
        // The second and third case differ in the current layer alone and expect the same folder,
        // so the link's comparams must not depend on it.
        manager.setCurrentDiagLayer(k.current);
        OmxComparamPtr target;
        const Shown seen =
            runPicking([&] { return selectComparam(ODBObjectPtr(gateway), target, &manager); }, "", false, false);
        EXPECT_EQ(seen.title, k.folders.empty() ? "Select Comparam  -> No objects available ! " : "Select Comparam")
            << k.name;
        EXPECT_EQ(seen.folders, k.folders) << k.name;
        if (!k.folders.empty()) {
            // The line break after the name keeps a longer name from matching; the rest of the
            // list is not compared.
            EXPECT_NE(seen.tree.find("  CP_BlockSize\n"), std::string::npos) << k.name << seen.tree;
        }
    }
}

// The fields' "..." over real references: what each reference holds after OK, and after Cancel.
TEST_F(Somersault, TheRealReferencesAsTheFieldsWriteThem) {
    if (!importTestFile("odxtools/from-tests/ecu_config.odx-e")) GTEST_SKIP() << "no ecu_config.odx-e in the test data";
    if (!importTestFile("odxtools/from-tests/function_dictionary.odx-fd")) GTEST_SKIP() << "no function_dictionary.odx-fd";
    InstalledSelections installed;
    ODBObject* dictionary = root->getFunctionDictionaries(0).object();
    ODBObjectPtr node(named(dictionary, eOmxClass_FunctionNode, "function_node0"));
    ODBObjectPtr inParam(named(dictionary, eOmxClass_FunctionInParam, "function_in_param0"));
    ODBObjectPtr second = in(base, eOmxClass_Unit, "second");
    ODBObjectPtr row = in(base, eOmxClass_TableRow, "forward_grudging");
    OmxWriteDiagCommConnectorPtr write = root->getEcuConfigs(0)->getConfigDatas(0)->getConfigRecords(0)
                                             ->getDiagCommDataConnectors(0)->getWriteDiagCommConnector();
    ASSERT_TRUE(node && inParam && write);
    const std::string request = "set_operation_params/set_operation_params/";
    using Entry = bool (*)(ODBObjectPtr, void*, ODBReference*, DbManager*, const char16_t*);
    // entry is the function behind a field's button and holder the reference object it changes.
    // before and after are the holder's state around the call, such as 128:second turning into
    // 128:minute.
    struct Case {
        const char* name;
        Entry entry;
        const char16_t* element;
        ODBObjectPtr context;
        ODBReferencePtr holder;
        std::function<void(CDialog&)> act;
        bool ok;
        std::string before, after;
    } cases[] = {
        {"a function parameter's unit", editUnitRef, u"UnitRef", inParam, OmxFunctionInParamPtr(inParam)->getUnitRef(),
         [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "somersault_base_variant/minute [min]")); }, true,
         "128:second", "128:minute"},
        {"a unit's dimension", editPhysicalDimensionRef, u"PhysicalDimensionRef", second,
         OmxUnitPtr(second)->getPhysicalDimensionRef(),
         [](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), "somersault_base_variant/temperature")); }, true,
         "128:time", "128:temperature"},
        {"a row's structure by short name", editStructureRef, u"StructureRef", row, OmxTableRowPtr(row)->getStructureRef(),
         [](CDialog& d) {
             // The kind is chosen before the item, so that the pick is written as a short name: a
             // state starting with 128 becomes one starting with 32.
             clickButton(d, kelmot::refselect::IDC_REF_SNREF);
             EXPECT_TRUE(selectItem(asSelect(d).tree(), "somersault_base_variant/forward_flips_happily_done_recall"));
         }, true, "128:forward_flips_grudgingly_done_recall", "32:forward_flips_happily_done_recall"},
        {"the write connector's data by path", editParamRef, u"WriteDataRef", ODBObjectPtr(write), write->getWriteDataRef(),
         [&](CDialog& d) {
             // The path is put together from the three levels of the pick, so use_fire_ring below
             // service and request ends as
             // set_operation_params.set_operation_params.use_fire_ring.
             clickButton(d, kelmot::refselect::IDC_REF_SNPATHREF);
             EXPECT_TRUE(selectItem(asSelect(d).tree(), request + "use_fire_ring[use_fire_ring]"));
         }, true, "32:use_fire_ring", "16:set_operation_params.set_operation_params.use_fire_ring"},
        {"Cancel after a pick", editParamRef, u"WriteDataRef", ODBObjectPtr(write), write->getWriteDataRef(),
         [&](CDialog& d) { EXPECT_TRUE(selectItem(asSelect(d).tree(), request + "sid[sid]")); }, false,
         "16:set_operation_params.set_operation_params.use_fire_ring",
         "16:set_operation_params.set_operation_params.use_fire_ring"},
    };
    manager.setCurrentDiagLayer(lazy);
    // The function parameter's units come from the connectors of the selected node, as in the unit
    // test, so the node has to be selected before the first case runs.
    manager.selectElement(node.get());
    for (const Case& k : cases) {
        ASSERT_TRUE(k.holder) << k.name;
        // The last two cases work on the same WriteDataRef: the path written by the first of them
        // is what Cancel in the second has to leave. Checking the state beforehand shows at once
        // when the order of the cases is changed.
        EXPECT_EQ(referenceState(k.holder.get()), k.before) << k.name;
        PromptScript script;
        Shown seen;
        answer(script, seen, k.act, k.ok);
        EXPECT_EQ(k.entry(k.context, nullptr, k.holder.get(), &manager, k.element), k.ok) << k.name;
        // opened shows that the dialog came up at all; in the Cancel case a result of false alone
        // would not tell that from a refused call.
        EXPECT_TRUE(seen.opened) << k.name;
        EXPECT_EQ(referenceState(k.holder.get()), k.after) << k.name;
    }
}
