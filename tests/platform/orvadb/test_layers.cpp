// Inheritance of diagnostic layers.
#include "support.h"

using namespace odbtest;

namespace {

// PR <- BV <- EV, with services; EV does not inherit "Hidden" from BV and overrides "Common".
struct Layers : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    ODBObjectPtr pr, prOnly, bvOnly, bvHidden, bvCommon, evCommon, prCommon, evParentRef;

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
        addParentRef(m.bv.get(), pr.get());
        evParentRef = addParentRef(m.ev.get(), m.bv.get());
        addNotInheritedDiagComm(evParentRef.get(), u"Hidden");
    }
    void TearDown() override { db->release(); }
    std::string names(const std::vector<ODBObjectPtr>& v) {
        std::string s;
        for (auto& o : v) s += u8(o->getShortName()) + "@" + u8(owningLayer(o.get())->getShortName()) + " ";
        return s;
    }
};

TEST_F(Layers, OwnAndAvailableCollections) {
    REQUIRE_MODEL();
    EXPECT_EQ(names(getOwnElements(m.ev.get(), "DIAG-COMMS")), "Common@EV ");
    EXPECT_EQ(names(getAvailableElements(m.ev.get(), "DIAG-COMMS")), "Common@EV BaseOnly@BV ProtoOnly@PR ");
    EXPECT_EQ(names(getAvailableElements(m.bv.get(), "DIAG-COMMS")), "BaseOnly@BV Hidden@BV Common@BV ProtoOnly@PR ");
    EXPECT_EQ(names(getParentLayers(m.ev.get())), "BV@BV ");
    EXPECT_TRUE(getAvailableElements(m.ev.get(), "NO-SUCH-KIND").empty());
}

TEST_F(Layers, StatesRelativeToALayer) {
    REQUIRE_MODEL();
    ODBObjectPtr other = add(m.container.get(), kBaseVariant, u"OTHER");
    ODBObjectPtr otherSvc = svc(other.get(), u"Foreign");
    struct Case { ODBObject* element; ODBObject* layer; int state; const char* what; };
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

struct Messages : OdbEventCallback {
    std::vector<std::string> lines;
    void message(int kind, const MString& t) override { lines.push_back(std::to_string(kind) + u8(t)); }
};

TEST_F(Layers, CyclicParentReferencesAreCutAndReported) {
    REQUIRE_MODEL();
    Messages msgs;
    db->setEventCallback(&msgs);
    addParentRef(pr.get(), m.ev.get());   // PR -> EV closes the cycle EV -> BV -> PR -> EV
    EXPECT_EQ(names(getAvailableElements(m.ev.get(), "DIAG-COMMS")), "Common@EV BaseOnly@BV ProtoOnly@PR ");
    EXPECT_EQ(getLayerState(prOnly.get(), m.ev.get()), kLayerStateInheritedIndirect);
    EXPECT_FALSE(msgs.lines.empty());
    addParentRef(m.bv.get(), m.bv.get());   // a layer that is its own parent
    EXPECT_EQ(names(getAvailableElements(m.bv.get(), "DIAG-COMMS")), "BaseOnly@BV Hidden@BV Common@BV ProtoOnly@PR ");
    db->setEventCallback(nullptr);
}

}  // namespace
