// The insertion of one pasted object: the owner and list its class takes, the reuse lookups
// and the rows' special cases.
#include "tests/clipboard/clipboard_fixture.h"

#include "appconfig/settings.h"
#include "platform/mfc/afxapp.h"
#include "platform/orvadb/odb.h"

using namespace cliptest;

namespace pasteinsertion {

// The target: D (base variant B with X, U, RQ, S), ORDER (an ECU-SHARED-DATA and an ECU
// variant), EMPTY, a multiple-ECU-job spec, an ECU config, a subset with comparams, a flash
// and a vehicle with two connectors. The source: the objects that are pasted.
struct World {
    // Members are built in this order and destroyed in reverse: t needs target's root and s needs
    // source's root, so each database comes before the objects made in it.
    Target target{nullptr};
    SmallSource t{target.root()};
    // A second database, so a pasted object starts outside the target. PasteInsertion later checks
    // that a newly inserted result belongs to target.db(), which would prove nothing if both sides
    // shared one database.
    Target source{nullptr, "source.qyd"};
    // This source holds the same short names as t, such as S, X and U, which is what the rows that
    // reuse by name rely on.
    SmallSource s{source.root(), u"SD"};
    ODBObjectPtr order, empty, mejs, config, subset, complexComparam, inComplex, inSubset, stack, flash, ecuMem, session,
        response, responseParam, envData, envParam, link;
    FakeFrame frame;
    ObjectClipboard clipboard;
    World() {
        ODBObject* root = target.root();
        order = add(root, "DiagLayerContainers", eOmxClass_DiagLayerContainer, u"ORDER");
        // The ECU-SHARED-DATA goes in before the ECU variant, yet the row that pastes a request on
        // ORDER expects EV. The order of adding therefore cannot be what picks the layer.
        add(order.get(), "EcuSharedDatas", eOmxClass_EcuSharedData, u"ES");
        add(order.get(), "EcuVariants", eOmxClass_EcuVariant, u"EV");
        empty = add(root, "DiagLayerContainers", eOmxClass_DiagLayerContainer, u"EMPTY");
        mejs = add(root, "MultipleEcuJobSpecs", eOmxClass_MultipleEcuJobSpec, u"MEJS");
        config = add(root, "EcuConfigs", eOmxClass_EcuConfig, u"CFG");
        // Without this dictionary the rows that make CFG current would have no owner for a data
        // object, and the DOP row could not expect ConfigDataDictionarySpec.
        child(config.get(), "ConfigDataDictionarySpec", eOmxClass_ConfigDataDictionarySpec);
        subset = add(root, "ComparamSubsets", eOmxClass_ComparamSubset, u"SUB");
        complexComparam = add(subset.get(), "ComplexComparams", eOmxClass_ComplexComparam, u"CC");
        // CCP lies inside a complex comparam while CP lies directly in the subset. The paste
        // target rows depend on this difference of parent: a comparam pasted on CCP is inserted,
        // one pasted on CP gives null.
        inComplex = add(complexComparam.get(), "Comparams", eOmxClass_Comparam, u"CCP");
        inSubset = add(subset.get(), "Comparams", eOmxClass_Comparam, u"CP");
        ODBObjectPtr spec = add(root, "ComparamSpecs", eOmxClass_ComparamSpec, u"CS");
        stack = add(spec.get(), "ProtStacks", eOmxClass_ProtStack, u"PS");
        flash = add(root, "Flashs", eOmxClass_Flash, u"F");
        ecuMem = add(flash.get(), "EcuMems", eOmxClass_EcuMem, u"EM");
        // The sessions hang below the MEM child, not below the ECU-MEM itself, so a paste on the
        // ECU-MEM has to go one level down to find its owner.
        session = add(child(ecuMem.get(), "Mem", eOmxClass_Mem).get(), "Sessions", eOmxClass_Session, u"SES");
        response = add(t.layer.get(), "PosResponses", eOmxClass_PosResponse, u"PR");
        responseParam = add(response.get(), "Params", eOmxClass_ParamValue, u"RP");
        envData = add(t.dictionary.get(), "EnvDatas", eOmxClass_EnvData, u"ENV");
        envParam = add(envData.get(), "Params", eOmxClass_ParamValue, u"EP");
        ODBObjectPtr vis = add(root, "VehicleInfoSpecs", eOmxClass_VehicleInfoSpec, u"VIS");
        ODBObjectPtr vehicle = add(vis.get(), "VehicleInformations", eOmxClass_VehicleInformation, u"VI");
        // Both connectors carry a pin of the same name. Only the connector's name in the result,
        // C1 or C2, tells which pin was picked.
        for (const char16_t* connector : {u"C1", u"C2"})
            add(add(vehicle.get(), "VehicleConnectors", eOmxClass_VehicleConnector, connector).get(), "VehicleConnectorPins",
                eOmxClass_VehicleConnectorPin, u"PIN");
        link = add(vehicle.get(), "PhysicalVehicleLinks", eOmxClass_PhysicalVehicleLink, u"PVL");
        target.manager.setNavigatorFrame(&frame);
        // The caret stands on the ECU-MEM in every new World. The session row relies on this and
        // sets up no context of its own; the datablock row clears it again.
        frame.tree.caret = frame.tree.addItem(ecuMem.get(), -1);
    }
    // The manager was given a plain pointer to frame, and frame is destroyed before target because
    // it is declared later. Detaching it here, while both still exist, keeps the manager from
    // holding a dangling pointer during its own teardown.
    ~World() { target.manager.setNavigatorFrame(nullptr); }
    DbManager& m() { return target.manager; }
    // The dictionary of the MULTIPLE-ECU-JOB-SPEC, made current: a dictionary of no layer.
    ODBObjectPtr jobSpecDictionary() {
        // Calling this helper also changes the context: the job spec becomes the current one, so a
        // later paste sees it even if the caller only wanted the dictionary.
        m().setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr(mejs.get()));
        return child(mejs.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
    }
    // A comparam ref of the owner that refers to the comparam.
    static ODBObjectPtr comparamRef(ODBObject* owner, ODBObject* comparam) {
        // A comparam ref is added without a short name. Its Target is the only thing that
        // identifies it, so reuse and describe() both have to go through the comparam it refers
        // to.
        ODBObjectPtr r = add(owner, "ComparamRefs", eOmxClass_ComparamRef);
        ref(r.get(), "Target")->setTarget(comparam);
        return r;
    }
    // The source's comparam ref to a comparam of that name; the target layer refers to CCP and CP.
    ODBObjectPtr pastedComparamRef(const char16_t* comparamName) {
        // The layer gets its ref to CCP first and its ref to CP second. A search for CP must pass
        // over the first ref, so a lookup that merely took the first one would answer CCP and fail
        // the row.
        layer(t.layer);
        comparamRef(t.layer.get(), inComplex.get());
        comparamRef(t.layer.get(), inSubset.get());
        // The comparam is created in the source database, in a subset of another name. It can
        // match CP of the target by short name only, never by being the same object.
        ODBObjectPtr subset = add(source.root(), "ComparamSubsets", eOmxClass_ComparamSubset, u"S2");
        return comparamRef(s.layer.get(), add(subset.get(), "Comparams", eOmxClass_Comparam, comparamName).get());
    }
    void layer(const ODBObjectPtr& l) { m().setCurrentDiagLayer(OmxDiagLayerPtr(l.get())); }
    void container(const ODBObjectPtr& c) { m().setCurrentDiagLayerContainer(OmxDiagLayerContainerPtr(c.get())); }
};

struct InsertionCase {
    // Shown by SCOPED_TRACE when an expectation fails, since all rows run in one loop and would
    // otherwise look alike.
    const char* what;
    // Arranges the context and answers the pasted object and the related one.
    std::pair<ODBObjectPtr, ODBObjectPtr> (*arrange)(World&);
    // Handed to pasteObject as its last argument. A few rows leave it false and still expect
    // reuse: the subset after a prot stack and the pin for a link.
    bool reuseExisting;
    // Compared as text with describe(). An owner without a short name leaves nothing after the
    // colons, as in "Mem::.Sessions".
    const char* result;   // "Owner::name.List" of a new element, "reused Class::name", or "null"
};

using Pasted = std::pair<ODBObjectPtr, ODBObjectPtr>;

// Each row gets a World of its own, so an arrange function may add objects, move the caret or
// change the current element without affecting the next row. The functions are plain pointers, so
// their lambdas cannot capture and take everything from the World argument.
const InsertionCase kInsertionCases[] = {
    {"a class outside the table", [](World& w) { return Pasted{child(w.s.dop.get(), "CompuMethod", 17), {}}; }, false,
     "null"},
    {"a service into the current layer's DIAG-COMMs",
     [](World& w) { w.layer(w.t.layer); return Pasted{w.s.service, {}}; }, false, "BaseVariant::B.DiagComms"},
    {"a service on a container is not pasted",
     [](World& w) { w.container(w.order); return Pasted{w.s.service, {}}; }, false, "null"},
    {"a request on a container: its first layer in order (an ECU variant before a shared data)",
     [](World& w) { w.container(w.order); return Pasted{w.s.request, {}}; }, false, "EcuVariant::EV.Requests"},
    {"a request on a container: a functional group before a base variant",
     [](World& w) {
         // The base variant is added first and the functional group second, but FG is expected.
         // This separates the order of kinds from the order of adding, as ES and EV do in ORDER.
         ODBObjectPtr c = add(w.target.root(), "DiagLayerContainers", eOmxClass_DiagLayerContainer, u"ORDER2");
         add(c.get(), "BaseVariants", eOmxClass_BaseVariant, u"BV2");
         add(c.get(), "FunctionalGroups", eOmxClass_FunctionalGroup, u"FG");
         w.container(c);
         return Pasted{w.s.request, {}};
     },
     false, "FunctionalGroup::FG.Requests"},
    {"a request on a container without layers", [](World& w) { w.container(w.empty); return Pasted{w.s.request, {}}; },
     false, "null"},
    {"a functional class into the second owner kind",
     [](World& w) {
         // No diagnostic layer is made current here, so the job spec is the only set owner that
         // has a list for functional classes.
         w.m().setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr(w.mejs.get()));
         return Pasted{add(w.s.layer.get(), "FunctClasss", eOmxClass_FunctClass, u"FC"), {}};
     },
     false, "MultipleEcuJobSpec::MEJS.FunctClasss"},
    {"a service reused by short name from the same list",
     [](World& w) { w.layer(w.t.layer); return Pasted{w.s.service, {}}; }, true, "reused DiagService::S"},
    {"a DTC-DOP into the dictionary's list of its kind",
     [](World& w) { w.layer(w.t.layer); return Pasted{add(w.s.dictionary.get(), "DtcDops", eOmxClass_DtcDop, u"DD"), {}}; },
     false, "DiagDataDictionarySpec::.DtcDops"},
    {"a structure reuses the layer's data object of its name, of any kind",
     [](World& w) {
         // The target dictionary has a DOP named X and no structure of that name. The expected
         // result is thus of another class than the pasted object, so callers cannot assume that a
         // reused result has the class they pasted.
         w.layer(w.t.layer);
         return Pasted{add(w.s.dictionary.get(), "Structures", eOmxClass_Structure, u"X"), {}};
     },
     true, "reused DataObjectProp::X"},
    {"a DOP into a config data dictionary",
     [](World& w) { w.m().setCurrentEcuConfig(OmxEcuConfigPtr(w.config.get())); return Pasted{w.s.dop, {}}; }, false,
     "ConfigDataDictionarySpec::.DataObjectProps"},
    {"a DTC-DOP on a config data dictionary is not pasted",
     [](World& w) {
         // Same context as the DOP row above; only the pasted class differs. The null therefore
         // comes from the kind of data object, not from a missing dictionary.
         w.m().setCurrentEcuConfig(OmxEcuConfigPtr(w.config.get()));
         return Pasted{add(w.s.dictionary.get(), "DtcDops", eOmxClass_DtcDop, u"DD"), {}};
     },
     false, "null"},
    {"a unit reused from the UNIT-SPEC", [](World& w) { w.layer(w.t.layer); return Pasted{w.s.unit, {}}; }, true,
     "reused Unit::U"},
    {"a subset after a pasted prot stack reuses without being asked",
     [](World& w) {
         // The prot stack pasted last is the only difference from the next row. With reuseExisting
         // false in both, this one expects the target's SUB and the next one a second subset.
         w.m().lastPastedObject = w.stack;
         return Pasted{add(w.source.root(), "ComparamSubsets", eOmxClass_ComparamSubset, u"SUB"), {}};
     },
     false, "reused ComparamSubset::SUB"},
    {"a subset after anything else is a new one",
     [](World& w) { return Pasted{add(w.source.root(), "ComparamSubsets", eOmxClass_ComparamSubset, u"SUB"), {}}; },
     false, "KelmotDb::.ComparamSubsets"},
    {"a comparam into the current subset",
     [](World& w) {
         // The new comparam comes from a source subset called S2, so SUB in the expected text can
         // only be the current subset of the target.
         w.m().setCurrentComparamSubset(OmxComparamSubsetPtr(w.subset.get()));
         return Pasted{add(add(w.source.root(), "ComparamSubsets", eOmxClass_ComparamSubset, u"S2").get(), "Comparams",
                           eOmxClass_Comparam, u"NEW"),
                       {}};
     },
     false, "ComparamSubset::SUB.Comparams"},
    {"a comparam on a complex comparam paste target",
     [](World& w) {
         // No current subset is set, only the paste target. The complex comparam itself is the
         // owner that must be found.
         w.m().setPasteTarget(w.complexComparam.get());
         return Pasted{add(add(w.source.root(), "ComparamSubsets", eOmxClass_ComparamSubset, u"S2").get(), "Comparams",
                           eOmxClass_Comparam, u"NEW"),
                       {}};
     },
     false, "ComplexComparam::CC.Comparams"},
    {"a comparam on a comparam of a complex comparam goes beside it",
     [](World& w) {
         // CCP is a simple comparam and cannot hold another. Its parent CC can, so the new one
         // becomes a sibling of CCP.
         w.m().setPasteTarget(w.inComplex.get());
         return Pasted{add(add(w.source.root(), "ComparamSubsets", eOmxClass_ComparamSubset, u"S2").get(), "Comparams",
                           eOmxClass_Comparam, u"NEW"),
                       {}};
     },
     false, "ComplexComparam::CC.Comparams"},
    {"a comparam on a simple comparam directly in a subset is not pasted",
     [](World& w) {
         // The parent of CP is the subset SUB, not a complex comparam. The step to the parent that
         // works for CCP must not be taken here, so null is expected although SUB has a Comparams
         // list.
         w.m().setPasteTarget(w.inSubset.get());
         return Pasted{add(add(w.source.root(), "ComparamSubsets", eOmxClass_ComparamSubset, u"S2").get(), "Comparams",
                           eOmxClass_Comparam, u"NEW"),
                       {}};
     },
     false, "null"},
    {"a PARAM on a PARAM of a positive response goes into the response",
     [](World& w) { return Pasted{w.s.param, w.responseParam}; }, false, "PosResponse::PR.Params"},
    {"a PARAM on a PARAM of an env-data is not pasted", [](World& w) { return Pasted{w.s.param, w.envParam}; }, false,
     "null"},
    {"a session on an ECU-MEM goes into its MEM",
     [](World& w) {
         // Builds the whole chain down to a MEM in the source, because a session needs a MEM as
         // its parent there too. The target side comes from the caret that the World constructor
         // set.
         ODBObjectPtr mem = child(add(add(w.source.root(), "Flashs", eOmxClass_Flash, u"SF").get(), "EcuMems",
                                      eOmxClass_EcuMem, u"SEM").get(),
                                  "Mem", eOmxClass_Mem);
         return Pasted{add(mem.get(), "Sessions", eOmxClass_Session, u"NEWS"), {}};
     },
     false, "Mem::.Sessions"},
    {"a datablock beside the session that refers to it",
     [](World& w) {
         ODBObjectPtr mem = child(add(add(w.source.root(), "Flashs", eOmxClass_Flash, u"SF").get(), "EcuMems",
                                      eOmxClass_EcuMem, u"SEM").get(),
                                  "Mem", eOmxClass_Mem);
         // With the caret off the ECU-MEM, the related session is the only way left to the owner:
         // SES lies in the target's MEM, and the datablock goes into that same MEM.
         w.frame.tree.caret = -1;
         return Pasted{add(mem.get(), "Datablocks", eOmxClass_Datablock, u"DB"), w.session};
     },
     false, "Mem::.Datablocks"},
    {"a pin for a link: the first connector's pin of that name, never a new one",
     [](World& w) {
         // The source connector is named C, which matches neither C1 nor C2. Only the pin name PIN
         // can match, and the first connector that has it wins.
         ODBObjectPtr vis = add(w.source.root(), "VehicleInfoSpecs", eOmxClass_VehicleInfoSpec, u"SV");
         ODBObjectPtr vehicle = add(vis.get(), "VehicleInformations", eOmxClass_VehicleInformation, u"V");
         ODBObjectPtr connector = add(vehicle.get(), "VehicleConnectors", eOmxClass_VehicleConnector, u"C");
         return Pasted{add(connector.get(), "VehicleConnectorPins", eOmxClass_VehicleConnectorPin, u"PIN"), w.link};
     },
     false, "reused VehicleConnector::C1.PIN"},
    {"a comparam ref reused by the short name of its comparam",
     [](World& w) { return Pasted{w.pastedComparamRef(u"CP"), {}}; }, true, "reused ComparamRef to CP"},
    {"a comparam ref to a comparam the layer does not refer to is a new one",
     [](World& w) { return Pasted{w.pastedComparamRef(u"OTHER"), {}}; }, true, "BaseVariant::B.ComparamRefs"},
    {"a comparam ref from the clipboard, its comparam named by the path it was copied with",
     [](World& w) {
         ODBObjectPtr r = w.pastedComparamRef(u"CP");
         // EXPECT_TRUE rather than ASSERT_TRUE, because an ASSERT returns without a value and this
         // lambda has to return the pair. The copy must come before getItem(0), which reads the
         // entry it makes.
         EXPECT_TRUE(w.clipboard.copy(r.get(), false));
         return Pasted{ODBObjectPtr(w.clipboard.getItem(0)), {}};
     },
     true, "reused ComparamRef to CP"},
    {"an env-data reused from the layer's dictionary",
     [](World& w) { w.layer(w.t.layer); return Pasted{add(w.s.dictionary.get(), "EnvDatas", eOmxClass_EnvData, u"ENV"), {}}; },
     true, "reused EnvData::ENV"},
    {"an env-data does not reuse the layer's data object of another kind",
     [](World& w) { w.layer(w.t.layer); return Pasted{add(w.s.dictionary.get(), "EnvDatas", eOmxClass_EnvData, u"X"), {}}; },
     true, "DiagDataDictionarySpec::.EnvDatas"},
    {"an env-data in a dictionary of no layer reuses nothing",
     [](World& w) {
         // The dictionary already holds an ENV and reuse is asked for, so a plain search of the
         // list would find it. A new element is still expected, as no layer is current and the
         // lookup goes through the layer.
         add(w.jobSpecDictionary().get(), "EnvDatas", eOmxClass_EnvData, u"ENV");
         return Pasted{add(w.s.dictionary.get(), "EnvDatas", eOmxClass_EnvData, u"ENV"), {}};
     },
     true, "DiagDataDictionarySpec::.EnvDatas"},
    {"a table reused from the layer's dictionary",
     [](World& w) {
         w.layer(w.t.layer);
         // The counterpart of the next row: the same name T in both, but here the dictionary
         // belongs to the current layer, so the existing table is found.
         add(w.t.dictionary.get(), "Tables", eOmxClass_Table, u"T");
         return Pasted{add(w.s.dictionary.get(), "Tables", eOmxClass_Table, u"T"), {}};
     },
     true, "reused Table::T"},
    {"a table in a dictionary of no layer reuses nothing",
     [](World& w) {
         // Makes the job spec current through the helper and puts a T into its dictionary, so the
         // match is there to be found and must be ignored.
         add(w.jobSpecDictionary().get(), "Tables", eOmxClass_Table, u"T");
         return Pasted{add(w.s.dictionary.get(), "Tables", eOmxClass_Table, u"T"), {}};
     },
     true, "DiagDataDictionarySpec::.Tables"},
    {"a unit group reused from the layer's UNIT-SPEC",
     [](World& w) {
         w.layer(w.t.layer);
         // The group UG is added to the UNIT-SPEC the target dictionary already has, and the one
         // pasted below comes from the source's UNIT-SPEC with the same name.
         add(child(w.t.dictionary.get(), "UnitSpec").get(), "UnitGroups", eOmxClass_UnitGroup, u"UG");
         return Pasted{add(child(w.s.dictionary.get(), "UnitSpec").get(), "UnitGroups", eOmxClass_UnitGroup, u"UG"), {}};
     },
     true, "reused UnitGroup::UG"},
    {"a unit group in a subset's UNIT-SPEC reuses nothing",
     [](World& w) {
         w.m().setCurrentComparamSubset(OmxComparamSubsetPtr(w.subset.get()));
         // Here the UNIT-SPEC is created below the subset. An existing UG in it is passed over
         // even with reuse on, and the pasted group is added next to it.
         add(child(w.subset.get(), "UnitSpec", eOmxClass_UnitSpec).get(), "UnitGroups", eOmxClass_UnitGroup, u"UG");
         return Pasted{add(child(w.s.dictionary.get(), "UnitSpec").get(), "UnitGroups", eOmxClass_UnitGroup, u"UG"), {}};
     },
     true, "UnitSpec::.UnitGroups"},
};

// Turns a paste result into the text of InsertionCase::result. The two counts are the size of
// newObjects before and after the paste; 0 and 1 mean an insertion and give for example
// "BaseVariant::B.DiagComms", 0 and 0 mean an object that was already there.
std::string describe(const ODBObject* o, size_t before, size_t after) {
    // Has to come first, since a paste that was refused also leaves the counts equal and would
    // otherwise be read as reuse.
    if (!o) return "null";
    const ODBObject* owner = o->getParent();
    const std::string ownerText = owner ? std::string(owner->getClassMeta()->name) + "::" + name(owner) : "none";
    if (after == before) {
        // reused: nothing was appended
        if (o->getClassId() == eOmxClass_VehicleConnectorPin) return "reused " + ownerText + "." + name(o);
        // A comparam ref has no short name to print, so the name of its target stands for it.
        if (o->getClassId() == eOmxClass_ComparamRef) {
            ODBReferencePtr r = ref(const_cast<ODBObject*>(o), "Target");
            return "reused ComparamRef to " + name(ODBObjectPtr(r ? r->getTarget() : nullptr, false).get());
        }
        return "reused " + std::string(o->getClassMeta()->name) + "::" + name(o);
    }
    // The member that holds the object tells lists of the same owner apart, for instance Requests
    // from DiagComms. The question mark keeps an object without an owner member from being
    // dereferenced.
    return ownerText + "." + (o->getOwnerMember() ? o->getOwnerMember()->name : "?");
}

}  // namespace pasteinsertion

// Runs the table: arrange the context, paste once, then compare the described result. An unmet
// expectation does not stop the loop, but a row whose arrange returns no object ends the test.
TEST(PasteInsertion, OwnerListAndReuseByKind) {
    for (const pasteinsertion::InsertionCase& c : pasteinsertion::kInsertionCases) {
        SCOPED_TRACE(c.what);
        pasteinsertion::World w;
        auto [object, related] = c.arrange(w);
        ASSERT_TRUE(object);
        std::vector<ODBObjectPtr> newObjects;
        // The 0 is the id of the original's parent, which matters to pastes as reference only;
        // those are tested with real ids in PasteReferences.
        ODBObjectPtr result = pasteObject(w.m(), object, related, newObjects, 0, c.reuseExisting);
        EXPECT_EQ(pasteinsertion::describe(result.get(), 0, newObjects.size()), c.result);
        // Skips refused and reused results. For an insertion the pasted object itself must be the
        // last entry, which matters when one paste adds several objects.
        if (result && !newObjects.empty()) {
            EXPECT_EQ(newObjects.back(), result);
            EXPECT_EQ(result->getDatabase(), w.target.db());
        }
    }
}

TEST(PasteInsertion, APastedDictionaryIsMergedIntoTheTargetOne) {
    CWinApp app(u"JQV Kelmot");   // the rule set is a profile value
    struct MergeCase {
        const char* what;
        bool ravelle;
        bool pastedUnits, targetUnits;   // whether the dictionary has a UNIT-SPEC
        // Joined with blanks from newObjects, so it checks names, order and count at once. In "DD
        // X_1 ST U_1" the DTC-DOP comes first, then the DOP, the structure and the unit. The
        // Ravelle row lacks DD, and the rows where either side has no UNIT-SPEC lack the unit.
        const char* added;               // short names appended to newObjects, in order
    };
    // The target's dictionary has an X and a U already: the copies take the next free names.
    const MergeCase cases[] = {
        {"under another rule set", false, true, true, "DD X_1 ST U_1"},
        {"under the Ravelle rule set", true, true, true, "X_1 ST U_1"},
        {"a pasted dictionary without a UNIT-SPEC", false, false, true, "DD X_1 ST"},
        {"a target dictionary without a UNIT-SPEC", false, true, false, "DD X ST"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rule set outlives the loop pass, so the old value is kept here and put back right
        // after the paste. No ASSERT stands between the two, so nothing can return early and leave
        // it changed.
        const int authoring = getAuthoring();
        setAuthoring(c.ravelle ? 2 : 0);
        pasteinsertion::World w;
        ODBObjectPtr pasted = w.s.dictionary;
        // The source's own dictionary has a UNIT-SPEC, so this case takes the dictionary of a new
        // job spec instead. It gets an X by hand to stay comparable: the copy must still be
        // renamed to X_1.
        if (!c.pastedUnits) {
            ODBObjectPtr spec = add(w.source.root(), "MultipleEcuJobSpecs", eOmxClass_MultipleEcuJobSpec, u"SM");
            pasted = child(spec.get(), "DiagDataDictionarySpec", eOmxClass_DiagDataDictionarySpec);
            add(pasted.get(), "DataObjectProps", eOmxClass_DataObjectProp, u"X");
        }
        add(pasted.get(), "DtcDops", eOmxClass_DtcDop, u"DD");
        add(pasted.get(), "Structures", eOmxClass_Structure, u"ST");
        // Present only to show that it is left out: the count of unit groups in the target is
        // checked to be 0 at the end of the pass.
        if (c.pastedUnits) add(child(pasted.get(), "UnitSpec").get(), "UnitGroups", eOmxClass_UnitGroup, u"UG");
        // The job spec's dictionary is empty as well as without a UNIT-SPEC. Nothing there is
        // called X, so the copy keeps its name and the row expects "DD X ST".
        const ODBObjectPtr into = c.targetUnits ? w.t.dictionary : w.jobSpecDictionary();
        w.m().selectElement(into.get());
        std::vector<ODBObjectPtr> newObjects;
        ODBObjectPtr result = pasteObject(w.m(), pasted, {}, newObjects, 0, false);
        setAuthoring(authoring);
        EXPECT_EQ(result, pasted) << "the pasted dictionary itself answers";
        std::string added;
        for (const ODBObjectPtr& o : newObjects) {
            added += (added.empty() ? "" : " ") + name(o.get());
            EXPECT_EQ(o->getDatabase(), w.target.db());
            // Data objects lie directly in the dictionary. A unit lies in its UNIT-SPEC, so for
            // U_1 the dictionary is the grandparent.
            EXPECT_TRUE(o->getParent() == into.get() || o->getParent()->getParent() == into.get()) << name(o.get());
        }
        EXPECT_EQ(added, c.added);
        ODBObject* units = orvadb::getChildObject(into.get(), memberOf(into.get(), "UnitSpec"));
        EXPECT_EQ(units != nullptr, c.targetUnits) << "the merge makes no UNIT-SPEC";
        if (units) EXPECT_EQ(orvadb::getItemCount(units, memberOf(units, "UnitGroups")), 0u) << "unit groups are not merged";
    }
    // Onto an element that is no dictionary nothing is merged, and the pasted dictionary answers.
    pasteinsertion::World w;
    w.m().selectElement(w.t.layer.get());
    // Both values are read after the selection and before the paste, so they show the paste alone:
    // it may neither add an undo step nor leave a change pending.
    const uint32_t steps = w.target.db()->getUndoCount();
    const bool pending = w.target.db()->hasPendingChanges();
    std::vector<ODBObjectPtr> newObjects;
    EXPECT_EQ(pasteObject(w.m(), w.s.dictionary, {}, newObjects, 0, false), w.s.dictionary);
    EXPECT_TRUE(newObjects.empty());
    EXPECT_EQ(w.target.db()->getUndoCount(), steps);
    EXPECT_EQ(w.target.db()->hasPendingChanges(), pending);
}
