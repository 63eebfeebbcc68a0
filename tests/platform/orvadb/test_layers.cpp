// Inheritance of diagnostic layers.
#include "support.h"

#include "platform/orvadb/omx.h"

using namespace odbtest;

namespace {

// PR <- BV <- EV, with services; EV does not inherit "Hidden" from BV and overrides "Common".
struct Layers : ::testing::Test {
    // Declared before m because members are initialised in declaration order and SmallModel is
    // built from this pointer.
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    ODBObjectPtr pr, prOnly, bvOnly, bvHidden, bvCommon, evCommon, prCommon, evParentRef;

    // Adds a service to the layer and gives it an id made of both names, such as "BV.Common". PR,
    // BV and EV each hold a service with the short name "Common", so the layer's name is what
    // keeps their ids apart. The layer must have its short name before this is called.
    ODBObjectPtr svc(ODBObject* layer, const char16_t* name) {
        ODBObjectPtr s = add(layer, kDiagService, name);
        setId(s.get(), (layer->getShortName() + u"." + name).c_str());
        return s;
    }
    void SetUp() override {
        REQUIRE_MODEL();
        pr = add(m.container.get(), kProtocol, u"PR");
        setId(pr.get(), u"PR");
        setId(m.bv.get(), u"BV");
        setId(m.ev.get(), u"EV");
        prOnly = svc(pr.get(), u"ProtoOnly");
        prCommon = svc(pr.get(), u"Common");
        bvOnly = svc(m.bv.get(), u"BaseOnly");
        bvHidden = svc(m.bv.get(), u"Hidden");
        bvCommon = svc(m.bv.get(), u"Common");
        evCommon = svc(m.ev.get(), u"Common");
        // The first argument is the layer that inherits, the second the one it inherits from.
        // These two references build the chain EV -> BV -> PR that the expected states rest on.
        addParentRef(m.bv.get(), pr.get());
        // Kept in a member because exclusions belong to the parent reference, not to a layer:
        // "Hidden" is put on it here, and the test of diagnostic variables adds a second exclusion
        // to it.
        evParentRef = addParentRef(m.ev.get(), m.bv.get());
        addNotInheritedDiagComm(evParentRef.get(), u"Hidden");
    }
    void TearDown() override { db->release(); }
    // Writes a list as "name@layer " for each element in list order, with a trailing space, so one
    // string comparison checks the contents, the order and the layer each element comes from. An
    // empty list gives an empty string. The elements must stand in a layer, since the result of
    // owningLayer is used unchecked.
    std::string names(const std::vector<ODBObjectPtr>& v) {
        std::string s;
        for (auto& o : v) s += u8(o->getShortName()) + "@" + u8(owningLayer(o.get())->getShortName()) + " ";
        return s;
    }
};

TEST_F(Layers, OwnAndAvailableCollections) {
    REQUIRE_MODEL();
    EXPECT_EQ(names(getOwnElements(m.ev.get(), "DIAG-COMMS")), "Common@EV ");
    // The nearest layer comes first: EV's own, then BV's, then PR's. Of BV's three services only
    // BaseOnly is left, as Hidden is excluded by the parent reference and Common gives way to
    // EV's. PR's Common is hidden in the same way.
    EXPECT_EQ(names(getAvailableElements(m.ev.get(), "DIAG-COMMS")), "Common@EV BaseOnly@BV ProtoOnly@PR ");
    // Hidden is still there for BV itself, because the exclusion stands on EV's reference to BV
    // and takes effect only from EV's side.
    EXPECT_EQ(names(getAvailableElements(m.bv.get(), "DIAG-COMMS")), "BaseOnly@BV Hidden@BV Common@BV ProtoOnly@PR ");
    // Direct parents only: PR is reached through BV and is not listed.
    EXPECT_EQ(names(getParentLayers(m.ev.get())), "BV@BV ");
    EXPECT_TRUE(getAvailableElements(m.ev.get(), "NO-SUCH-KIND").empty());
}

TEST_F(Layers, StatesRelativeToALayer) {
    REQUIRE_MODEL();
    // No parent reference leads to this layer, so its service must not be visible from EV although
    // both layers stand in the same container.
    ODBObjectPtr other = add(m.container.get(), kBaseVariant, u"OTHER");
    ODBObjectPtr otherSvc = svc(other.get(), u"Foreign");
    struct Case { ODBObject* element; ODBObject* layer; int state; const char* what; };
    // A state belongs to a pair of element and layer, not to the element alone. BV's Common
    // overrides when asked for BV, as it hides PR's, but is not visible when asked for EV.
    // BaseOnly likewise is own in BV, inherited in EV, and has no state without a layer.
    const Case cases[] = {
        {bvOnly.get(), m.bv.get(), kLayerStateOwn, "own"},
        {bvCommon.get(), m.bv.get(), kLayerStateOverriding, "own, hides PR's Common"},
        {evCommon.get(), m.ev.get(), kLayerStateOverriding, "own, hides BV's Common"},
        {bvOnly.get(), m.ev.get(), kLayerStateInherited, "from the direct parent"},
        {prOnly.get(), m.ev.get(), kLayerStateInheritedIndirect, "from the grandparent"},
        {bvHidden.get(), m.ev.get(), kLayerStateEliminated, "NOT-INHERITED"},
        {bvCommon.get(), m.ev.get(), kLayerStateNotVisible, "hidden by EV's own Common"},
        {prCommon.get(), m.bv.get(), kLayerStateNotVisible, "hidden by BV's Common"},
        {otherSvc.get(), m.ev.get(), kLayerStateNotVisible, "unrelated layer"},
        {bvOnly.get(), nullptr, kLayerStateNone, "no layer"},
        {m.bv.get(), m.ev.get(), kLayerStateNone, "a layer is no layer content"},
    };
    for (const Case& c : cases) EXPECT_EQ(getLayerState(c.element, c.layer), c.state) << c.what;
}

// Units stand two single children below their layer (DIAG-DATA-DICTIONARY-SPEC/UNIT-SPEC) and
// inherit as services do.
TEST_F(Layers, ElementsBelowSingleChildrenInheritAsTheLayersOwnLists) {
    REQUIRE_MODEL();
    auto unit = [](ODBObject* layer, const char16_t* name) {
        // Both single children are made on demand, so the first unit of a layer creates them and a
        // later one, such as BV's "Shared", is appended to the same UNIT-SPEC.
        OmxUnitPtr u = OmxDiagLayerPtr(layer)->getOrCreateDiagDataDictionarySpec()->getOrCreateUnitSpec()->appendUnits();
        u->setShortName(name);
        return ODBObjectPtr(u.object());
    };
    ODBObjectPtr prUnit = unit(pr.get(), u"ProtoUnit"), bvUnit = unit(m.bv.get(), u"BaseUnit"),
                 bvShared = unit(m.bv.get(), u"Shared"), evShared = unit(m.ev.get(), u"Shared");
    EXPECT_EQ(elementKind(bvUnit.get()), "UNITS");
    EXPECT_EQ(names(getOwnElements(m.ev.get(), "UNITS")), "Shared@EV ");
    EXPECT_EQ(names(getAvailableElements(m.ev.get(), "UNITS")), "Shared@EV BaseUnit@BV ProtoUnit@PR ");
    struct Case { ODBObject* element; int state; const char* what; };
    const Case cases[] = {
        {evShared.get(), kLayerStateOverriding, "own unit, hides BV's"},
        {bvUnit.get(), kLayerStateInherited, "unit of the direct parent"},
        {prUnit.get(), kLayerStateInheritedIndirect, "unit of the grandparent"},
        {bvShared.get(), kLayerStateNotVisible, "unit hidden by EV's own"},
    };
    for (const Case& c : cases) EXPECT_EQ(getLayerState(c.element, m.ev.get()), c.state) << c.what;
    // The walk over all of a kind gives each the state it has alone.
    for (auto& [element, state] : getAvailableElementStates(m.ev.get(), "UNITS"))
        EXPECT_EQ(getLayerState(element.get(), m.ev.get()), state) << u8(element->getShortName());
}

// Diagnostic variables stand in the layer's DIAG-VARIABLES without a wrapper list of their own, beside
// the layer's references to other layers' variables, which are no content of the layer.
TEST_F(Layers, DiagnosticVariablesInheritAndAreEliminatedByName) {
    REQUIRE_MODEL();
    auto variable = [](ODBObject* layer, const char16_t* name) {
        // The conversion to OmxBaseVariantPtr serves as the type test: it is empty for a layer of
        // another class, and the layer is then taken for an ECU variant. Pass nothing but these
        // two kinds, as the second conversion is not checked.
        OmxDiagVariablePtr v = OmxBaseVariantPtr(layer) ? OmxBaseVariantPtr(layer)->getOrCreateDiagVariables()->appendDiagVariables()
                                                        : OmxEcuVariantPtr(layer)->getOrCreateDiagVariables()->appendDiagVariables();
        v->setShortName(name);
        return ODBObjectPtr(v.object());
    };
    ODBObjectPtr bvOnlyVar = variable(m.bv.get(), u"BaseVar"), bvShared = variable(m.bv.get(), u"SharedVar"),
                 bvGone = variable(m.bv.get(), u"GoneVar"), evShared = variable(m.ev.get(), u"SharedVar");
    // The exclusion names the variable by its short name and goes on the parent reference that
    // already excludes the service "Hidden". The two lists stand side by side there, which the end
    // of this test relies on.
    OmxParentRefPtr(evParentRef.get())->appendNotInheritedVariables()->getDiagVariableRef()->setSnRef(u"GoneVar");
    // A referenced variable of an unrelated layer.
    ODBObjectPtr other = add(m.container.get(), kBaseVariant, u"OTHER");
    ODBObjectPtr foreign = variable(other.get(), u"ForeignVar");
    // The plain getter is enough here because creating evShared above has already made EV's
    // DIAG-VARIABLES.
    OmxEcuVariantPtr(m.ev.get())->getDiagVariables()->addDiagVariableRefs(foreign.get());
    EXPECT_EQ(elementKind(bvOnlyVar.get()), "DIAG-VARIABLES");
    EXPECT_EQ(names(getOwnElements(m.ev.get(), "DIAG-VARIABLES")), "SharedVar@EV ");
    // GoneVar is missing as excluded, BV's SharedVar as hidden by EV's, and ForeignVar because a
    // reference does not make it content of EV.
    EXPECT_EQ(names(getAvailableElements(m.ev.get(), "DIAG-VARIABLES")), "SharedVar@EV BaseVar@BV ");
    struct Case { ODBObject* element; int state; const char* what; };
    const Case cases[] = {
        {evShared.get(), kLayerStateOverriding, "own, hides BV's"},
        {bvOnlyVar.get(), kLayerStateInherited, "of the direct parent"},
        {bvGone.get(), kLayerStateEliminated, "NOT-INHERITED-VARIABLES"},
        {bvShared.get(), kLayerStateNotVisible, "hidden by EV's own"},
        {foreign.get(), kLayerStateNotVisible, "referenced, not inherited"},
    };
    for (const Case& c : cases) EXPECT_EQ(getLayerState(c.element, m.ev.get()), c.state) << c.what;
    // This compares the two ways to a state for the visible variables. Excluded and hidden ones
    // are not in the list, so their states are checked by the table above alone.
    for (auto& [element, state] : getAvailableElementStates(m.ev.get(), "DIAG-VARIABLES"))
        EXPECT_EQ(getLayerState(element.get(), m.ev.get()), state) << u8(element->getShortName());
    // NOT-INHERITED-DIAG-COMMS does not reach variables, nor NOT-INHERITED-VARIABLES services.
    ODBObjectPtr hiddenVar = variable(m.bv.get(), u"Hidden");
    // A service named "Hidden" is excluded on the same parent reference, yet the variable of that
    // name still comes through, so exclusion goes by kind as well as by name.
    EXPECT_EQ(getLayerState(hiddenVar.get(), m.ev.get()), kLayerStateInherited);
    EXPECT_EQ(getLayerState(bvOnly.get(), m.ev.get()), kLayerStateInherited);
}

// Collects the messages of the database as one string each, the kind directly followed by the
// text. A message of kind 2 that begins with "Warning" is therefore recorded as "2Warning...".
struct Messages : OdbEventCallback {
    std::vector<std::string> lines;
    void message(int kind, const MString& t) override { lines.push_back(std::to_string(kind) + u8(t)); }
};

TEST_F(Layers, CyclicParentReferencesAreCutAndReported) {
    REQUIRE_MODEL();
    Messages msgs;
    db->setEventCallback(&msgs);
    addParentRef(pr.get(), m.ev.get());   // PR -> EV closes the cycle EV -> BV -> PR -> EV
    // The same result as without the cycle: the walk goes EV, BV, PR and stops at the reference
    // back to EV, so nothing is listed twice.
    EXPECT_EQ(names(getAvailableElements(m.ev.get(), "DIAG-COMMS")), "Common@EV BaseOnly@BV ProtoOnly@PR ");
    EXPECT_EQ(getLayerState(prOnly.get(), m.ev.get()), kLayerStateInheritedIndirect);
    // The walks only cut; the layer's preparation tells each cycle once.
    EXPECT_TRUE(msgs.lines.empty());
    prepareLayer(m.ev.get());
    // Seen from EV, the reference that leads back to a layer already on the path is the one from
    // PR to EV, so that is the one named.
    EXPECT_EQ(msgs.lines, std::vector<std::string>{"2Warning: cyclic parent reference from PR to EV is ignored"});
    // Emptied so that the last comparison sees just what preparing BV reports.
    msgs.lines.clear();
    addParentRef(m.bv.get(), m.bv.get());   // a layer that is its own parent
    // EV is now an ancestor of BV by way of PR, but its one service, Common, is hidden by BV's
    // own, so the list is the same as in the model without cycles.
    EXPECT_EQ(names(getAvailableElements(m.bv.get(), "DIAG-COMMS")), "BaseOnly@BV Hidden@BV Common@BV ProtoOnly@PR ");
    prepareLayer(m.bv.get());
    // Which reference is reported depends on where the walk starts. From BV it runs BV -> PR ->
    // EV, and the step from EV to BV closes the circle. The reference of BV to itself was added
    // after the one to PR and is reported second.
    EXPECT_EQ(msgs.lines, (std::vector<std::string>{"2Warning: cyclic parent reference from EV to BV is ignored",
                                                    "2Warning: cyclic parent reference from BV to BV is ignored"}));
    // The callback object is local to this test while the database lives on until TearDown, so it
    // must be detached before it goes out of scope.
    db->setEventCallback(nullptr);
}

// COMPARAM-REFs have no short name: one is the same as another when it sets the same comparam for
// the same protocol. PR sets A, B, B again and C for protocol "PR"; EV sets B and C (for another
// protocol) itself.
TEST_F(Layers, ComparamReferencesAreTheirComparamNotTheirName) {
    REQUIRE_MODEL();
    OmxKelmotDbPtr root(m.root.get());
    OmxComparamSubsetPtr subset = root->appendComparamSubsets();
    subset->setShortName(u"CPS");
    auto comparam = [&](const char16_t* name) {
        OmxComparamPtr c = subset->appendComparams();
        c->setShortName(name);
        c->setOdxId((MString(u"CPS.") + name).c_str());
        return c;
    };
    OmxComparamPtr a = comparam(u"A"), b = comparam(u"B"), c = comparam(u"C");
    // Appends a reference to the layer that sets the target comparam for the named protocol.
    // Target and protocol together form its identity, so both matter for what it overrides. A null
    // protocol leaves the protocol reference unset.
    auto ref = [&](ODBObject* layer, ODBObject* target, const char16_t* protocol) {
        OmxComparamRefPtr r = OmxHierarchyElementPtr(layer)->appendComparamRefs();
        r->setTargetTarget(target);
        if (protocol) r->getProtocolRef()->setSnRef(protocol);
        return ODBObjectPtr(r.get());
    };
    ODBObjectPtr prA = ref(pr.get(), a.get(), u"PR"), prB = ref(pr.get(), b.get(), u"PR"),
                 prB2 = ref(pr.get(), b.get(), u"PR"), prC = ref(pr.get(), c.get(), u"PR");
    ODBObjectPtr evB = ref(m.ev.get(), b.get(), u"PR"), evC = ref(m.ev.get(), c.get(), u"OTHER");
    // Names each reference by its target, since it has no name of its own, and adds the layer and
    // the numeric state: 1 is own, 2 inherited, 3 overriding and 4 inherited indirectly.
    auto targets = [&](ODBObject* layer) {
        std::string s;
        for (auto& [o, state] : getAvailableElementStates(layer, "COMPARAM-REFS"))
            s += u8(OmxComparamRefPtr(o.get())->getTargetTarget()->getShortName()) + "@" +
                 u8(owningLayer(o.get())->getShortName()) + ":" + std::to_string(state) + " ";
        return s;
    };
    // Two references for the same comparam and protocol within one layer do not hide each other:
    // both B's stay and both count as own.
    EXPECT_EQ(targets(pr.get()), "A@PR:1 B@PR:1 B@PR:1 C@PR:1 ");
    EXPECT_EQ(targets(m.bv.get()), "A@PR:2 B@PR:2 B@PR:2 C@PR:2 ");
    // EV's B matches both B's of PR in comparam and protocol, so it is overriding (3) and both of
    // them drop out. EV's C is for "OTHER" while PR's is for "PR", so it hides nothing (1) and
    // PR's C stays beside it (4).
    EXPECT_EQ(targets(m.ev.get()), "B@EV:3 C@EV:1 A@PR:4 C@PR:4 ");
    struct Case { ODBObject* element; ODBObject* layer; int state; const char* what; };
    const Case cases[] = {
        {evB.get(), m.ev.get(), kLayerStateOverriding, "sets B again"},
        {evC.get(), m.ev.get(), kLayerStateOwn, "C for another protocol"},
        {prA.get(), m.ev.get(), kLayerStateInheritedIndirect, "A from the grandparent"},
        {prB.get(), m.ev.get(), kLayerStateNotVisible, "B is set by EV"},
        {prB2.get(), m.ev.get(), kLayerStateNotVisible, "the second B as well"},
        {prC.get(), m.bv.get(), kLayerStateInherited, "from the direct parent"},
    };
    for (const Case& k : cases) EXPECT_EQ(getLayerState(k.element, k.layer), k.state) << k.what;
}

}  // namespace
