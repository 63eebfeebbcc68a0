// Which object receives a pasted object of a class, from the manager's current context.
#include "tests/clipboard/clipboard_fixture.h"


using namespace cliptest;

namespace pastetarget {

// One database with a bit of every area the rules look at.
struct World {
    // Members are built in this order and destroyed in reverse: target has to exist before s can
    // fill its root, and the frame and the object pointers below go before the database they
    // belong to.
    Target target{nullptr};
    SmallSource s{target.root()};
    ODBObjectPtr shared, protocol, mejs, vis, vehicle, link, linkRef, flash, ecuMem, session, config, spec, stack,
        subset, subsetUnits, dictionaryLess;
    FakeFrame frame;
    // Builds the objects but leaves the current layer, flash, element and so on unset, so a case
    // starts with only the navigator frame and its caret in place and sets the rest itself.
    World() {
        ODBObject* root = target.root();
        // Gets no DiagDataDictionarySpec, which lets the DOP case use it as a current layer that
        // is set but leads nowhere.
        shared = add(s.container.get(), "EcuSharedDatas", eOmxClass_EcuSharedData, u"ESD");
        protocol = add(s.container.get(), "Protocols", eOmxClass_Protocol, u"PROT");
        // The diag variable case must answer with this holder and not with the layer. The protocol
        // above gets none.
        child(s.layer.get(), "DiagVariables", eOmxClass_DiagVariables);
        mejs = add(root, "MultipleEcuJobSpecs", eOmxClass_MultipleEcuJobSpec, u"MEJS");
        vis = add(root, "VehicleInfoSpecs", eOmxClass_VehicleInfoSpec, u"VIS");
        vehicle = add(vis.get(), "VehicleInformations", eOmxClass_VehicleInformation, u"VI");
        link = add(vehicle.get(), "LogicalLinks", eOmxClass_GatewayLogicalLink, u"LL");
        linkRef = add(link.get(), "LinkComparamRefs", eOmxClass_LinkComparamRef);
        flash = add(root, "Flashs", eOmxClass_Flash, u"F");
        ecuMem = add(flash.get(), "EcuMems", eOmxClass_EcuMem, u"EM");
        // The session hangs below a Mem, not directly below the ECU-MEM, so the walk up from it to
        // "EcuMem::EM" has to pass an object of another class.
        session = add(child(ecuMem.get(), "Mem", eOmxClass_Mem).get(), "Sessions", eOmxClass_Session, u"SES");
        config = add(root, "EcuConfigs", eOmxClass_EcuConfig, u"CFG");
        spec = add(root, "ComparamSpecs", eOmxClass_ComparamSpec, u"CS");
        stack = add(spec.get(), "ProtStacks", eOmxClass_ProtStack, u"PS");
        subset = add(root, "ComparamSubsets", eOmxClass_ComparamSubset, u"SUB");
        subsetUnits = child(subset.get(), "UnitSpec", eOmxClass_UnitSpec);
        // This link is the only way from the stack to the subset. With the spec as last pasted
        // object, a unit goes spec CS, stack PS, this reference, subset SUB, then its UnitSpec; a
        // DOP starting from the stack ends at SUB itself.
        orvadb::insertReference(stack.get(), memberOf(stack.get(), "ComparamSubsetRefs"))->setTarget(subset.get());
        DbManager& m = target.manager;
        m.setNavigatorFrame(&frame);
        // the tree: the flash, its ECU-MEM, a folder below it without a record object, a session
        const int f = frame.tree.addItem(flash.get(), -1);
        // Second item added, after the flash, so its index is 1. The tree test below passes that 1
        // as a parent, so adding an item before this one would break it.
        const int em = frame.tree.addItem(ecuMem.get(), f);
        // The inner call runs first: the service becomes item 2 below the ECU-MEM, the session
        // item 3 below that, and the caret rests on 3. A search upwards must pass the service's
        // item to reach EM.
        frame.tree.caret = frame.tree.addItem(session.get(), frame.tree.addItem(s.service.get(), em));
    }
    // The frame is destroyed before target, so the manager has to let go of it here or it would be
    // left with a dangling pointer.
    ~World() { target.manager.setNavigatorFrame(nullptr); }
};

// One row of the table: arrange sets the manager's context, then the target for cls is compared
// with answer.
struct TargetCase {
    const char* what;
    DbObjectClass cls;
    // A plain function pointer, so the lambdas in the table can't capture and reach everything
    // through the World they are given.
    void (*arrange)(World&);
    const char* answer;   // "Class::name" of the answer, "null" for none
};

// Objects without a short name end in "::", so the root reads "KelmotDb::", while the layer reads
// "BaseVariant::B".
std::string describe(const ODBObject* o) {
    return o ? std::string(o->getClassMeta()->name) + "::" + name(o) : std::string("null");
}

DbManager& mgr(World& w) { return w.target.manager; }

// Rows are independent, as each gets its own World, so their order has no effect on the results.
// An empty arrange tests the rule with nothing current.
const TargetCase kTargetCases[] = {
    // a walk up by class cast; a derived class passes
    {"a layer goes up to its container", 47, [](World& w) { mgr(w).setDescriptionObjectQuietly(w.s.service.get()); },
     "DiagLayerContainer::D"},
    {"a link comparam ref into a gateway link (derived from LOGICAL-LINK)", 206,
     [](World& w) { mgr(w).setDescriptionObjectQuietly(w.linkRef.get()); }, "GatewayLogicalLink::LL"},
    {"a walk from nothing finds nothing", 38, [](World&) {}, "null"},
    {"a phys mem walks up from the current element", 127, [](World& w) { mgr(w).selectElement(w.session.get()); },
     "EcuMem::EM"},
    // a chain: the first set start decides
    {"a service into the current layer", 14,
     [](World& w) {
         // Layer and container are both set, and B must win over D. The next row leaves the layer
         // out and gets D.
         mgr(w).setCurrentDiagLayer(OmxDiagLayerPtr(w.s.layer.get()));
         mgr(w).setCurrentDiagLayerContainer(OmxDiagLayerContainerPtr(w.s.container.get()));
     },
     "BaseVariant::B"},
    {"a service into the container when no layer is current", 14,
     [](World& w) { mgr(w).setCurrentDiagLayerContainer(OmxDiagLayerContainerPtr(w.s.container.get())); },
     "DiagLayerContainer::D"},
    {"a service without layer or container", 14, [](World&) {}, "null"},
    {"an additional audience goes to the first set of its chain", 322,
     [](World& w) {
         // The flash is set first, yet CFG is the answer: the order of the rule's chain decides,
         // not the order of these calls.
         mgr(w).setCurrentFlash(OmxFlashPtr(w.flash.get()));
         mgr(w).setCurrentEcuConfig(OmxEcuConfigPtr(w.config.get()));
     },
     "EcuConfig::CFG"},
    {"a container always into the root", 23, [](World&) {}, "KelmotDb::"},
    // a set start that finds nothing answers null: later starts are not tried
    {"a DOP while the current layer has no dictionary", 44,
     [](World& w) {
         // The subset set next would take a DOP, as a later row shows with "ComparamSubset::SUB".
         // The null here proves that a current layer without a dictionary ends the search.
         mgr(w).setCurrentDiagLayer(OmxDiagLayerPtr(w.shared.get()));
         mgr(w).setCurrentComparamSubset(OmxComparamSubsetPtr(w.subset.get()));
     },
     "null"},
    {"a unit while the multiple-ECU-job spec has no dictionary", 18,
     [](World& w) { mgr(w).setCurrentMultipleEcuJobSpec(OmxMultipleEcuJobSpecPtr(w.mejs.get())); }, "null"},
    // the data-object rules
    {"a DOP into the current layer's dictionary", 44,
     [](World& w) { mgr(w).setCurrentDiagLayer(OmxDiagLayerPtr(w.s.layer.get())); }, "DiagDataDictionarySpec::"},
    {"a unit into the current layer's UNIT-SPEC", 18,
     [](World& w) { mgr(w).setCurrentDiagLayer(OmxDiagLayerPtr(w.s.layer.get())); }, "UnitSpec::"},
    {"a DOP into the current comparam subset", 44,
     [](World& w) { mgr(w).setCurrentComparamSubset(OmxComparamSubsetPtr(w.subset.get())); }, "ComparamSubset::SUB"},
    {"a structure never into a comparam subset", 67,
     [](World& w) { mgr(w).setCurrentComparamSubset(OmxComparamSubsetPtr(w.subset.get())); }, "null"},
    {"a unit after a pasted comparam spec: its stacks' first subset's unit spec", 18,
     [](World& w) { mgr(w).lastPastedObject = w.spec; }, "UnitSpec::"},
    {"a DOP after a pasted prot stack: its first subset", 44, [](World& w) { mgr(w).lastPastedObject = w.stack; },
     "ComparamSubset::SUB"},
    {"an env-data into the layer's dictionary", 85,
     [](World& w) { mgr(w).setCurrentDiagLayer(OmxDiagLayerPtr(w.s.layer.get())); }, "DiagDataDictionarySpec::"},
    // the special rows
    {"a PARAM into a current request", 16, [](World& w) { mgr(w).selectElement(w.s.request.get()); }, "Request::RQ"},
    {"a PARAM never into a current service", 16, [](World& w) { mgr(w).selectElement(w.s.service.get()); }, "null"},
    {"a comparam ref into a current base variant", 35,
     [](World& w) {
         // The description object is set as well, but the current base variant comes first.
         mgr(w).setCurrentDiagLayer(OmxDiagLayerPtr(w.s.layer.get()));
         mgr(w).setDescriptionObjectQuietly(w.s.param.get());
     },
     "BaseVariant::B"},
    {"a comparam ref with an ECU-SHARED-DATA current: up from the description object", 35,
     [](World& w) {
         // Same rule as the row above, but this layer is passed over. The answer is the service
         // itself, so the walk up tries its starting object before any parent.
         mgr(w).setCurrentDiagLayer(OmxDiagLayerPtr(w.shared.get()));
         mgr(w).setDescriptionObjectQuietly(w.s.service.get());
     },
     "DiagService::S"},
    {"a diag variable into the base variant's holder", 164,
     [](World& w) { mgr(w).setCurrentDiagLayer(OmxDiagLayerPtr(w.s.layer.get())); }, "DiagVariables::"},
    {"a diag variable never into a protocol", 164,
     [](World& w) { mgr(w).setCurrentDiagLayer(OmxDiagLayerPtr(w.protocol.get())); }, "null"},
    {"a table row into the current element, whatever its class", 161,
     [](World& w) { mgr(w).selectElement(w.s.service.get()); }, "DiagService::S"},
    {"a session into the ECU-MEM above the navigator's caret, whatever is current", 111,
     [](World& w) { mgr(w).selectElement(w.s.request.get()); }, "EcuMem::EM"},
    {"a session without a caret", 111, [](World& w) { w.frame.tree.caret = -1; }, "null"},
    {"a class without a row", 2, [](World&) {}, "null"},
};

}  // namespace pastetarget

TEST(PasteTarget, EachRuleKind) {
    for (const pastetarget::TargetCase& c : pastetarget::kTargetCases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, since a layer or element left current by one row would change
        // the answer of the next.
        pastetarget::World w;
        c.arrange(w);
        // A wrong answer doesn't end the loop, so one run reports all failing rows, each under its
        // trace text. describe returns a std::string, so the comparison with answer is by content,
        // not by address.
        EXPECT_EQ(pastetarget::describe(findPasteTarget(w.target.manager, c.cls).get()), c.answer);
    }
}

TEST(PasteTarget, TheTreeSearchStopsAtAnItemWithoutRecord) {
    pastetarget::World w;
    // a record-less item between the caret and the ECU-MEM
    const int folder = w.frame.tree.addItem(nullptr, 1);
    // Moves the caret from World's session item to a new one, whose way up is folder, then
    // ECU-MEM, then flash.
    w.frame.tree.caret = w.frame.tree.addItem(w.session.get(), folder);
    // The ECU-MEM is still above the caret, so an empty result means the search ended at the
    // folder and did not skip it, unlike the service's item in World, which it passes.
    EXPECT_FALSE(findPasteTarget(w.target.manager, 112));
}
