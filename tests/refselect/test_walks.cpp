// The layer walks and the layer collectors: which layers a reference may reach, in which order.
#include "refselect/collect/LayerCollectors.h"
#include "refselect_fixture.h"

using namespace rstest;

namespace {

// EV1 has the parents BV, PR; BV has PR, SD; PR has SD; EV1 imports SX. EV2 (another container)
// has BV2, PR. EVN has no parents.
struct Walks : LayerDb {
    OmxDiagLayerContainerPtr c1 = container(u"C1"), c2 = container(u"C2");
    OmxDiagLayerPtr sd = layer(c1, 46, u"SD"), sx = layer(c1, 46, u"SX"), pr = layer(c1, 45, u"PR"),
                    bv = layer(c1, 47, u"BV"), ev1 = layer(c1, 49, u"EV1"), evn = layer(c1, 49, u"EVN"),
                    bv2 = layer(c2, 47, u"BV2"), ev2 = layer(c2, 49, u"EV2");
    void SetUp() override {
        parentRef(ev1, bv);
        parentRef(ev1, pr);
        parentRef(bv, pr);
        parentRef(bv, sd);
        parentRef(pr, sd);
        importRef(ev1, sx);
        parentRef(ev2, bv2);
        parentRef(ev2, pr);
    }
    // A layer by its short name; "" for none.
    OmxDiagLayerPtr byName(const std::string& n) {
        for (const OmxDiagLayerPtr& l : {sd, sx, pr, bv, ev1, evn, bv2, ev2})
            if (u8(l.object()->getShortName()) == n) return l;
        return OmxDiagLayerPtr();
    }
};

enum class Walk { Inherited, InheritedWithImports, Visible, Protocols };

void run(Walk w, const OmxDiagLayerPtr& start, LayerList& list) {
    switch (w) {
    case Walk::Inherited: collectInheritedLayers(start, list, false); break;
    case Walk::InheritedWithImports: collectInheritedLayers(start, list, true); break;
    case Walk::Visible: collectVisibleLayers(start, list); break;
    case Walk::Protocols: collectInheritedProtocols(start, list); break;
    }
}

}  // namespace

TEST_F(Walks, ListEachLayerOnceInDepthFirstOrder) {
    struct Case { Walk walk; std::string start, before, expected; };
    const Case cases[] = {
        {Walk::Inherited, "EV1", "", "EV1,BV,PR,SD"},
        {Walk::InheritedWithImports, "EV1", "", "EV1,SX,BV,PR,SD"},
        {Walk::Visible, "EV1", "", "EV1,EV2,BV,PR,SD"},
        {Walk::Protocols, "EV1", "", "PR"},
        // A list the caller filled keeps its entries in front (they are not taken as seen) and no
        // import layer is followed.
        {Walk::InheritedWithImports, "EV1", "SD", "SD,EV1,BV,PR,SD"},
        {Walk::InheritedWithImports, "BV", "", "BV,PR,SD"},
        {Walk::Visible, "BV", "", "BV,PR,SD"},
        {Walk::Visible, "PR", "", "PR,SD"},
        {Walk::Visible, "SX", "", "SX"},
        // An ECU variant without parents has no siblings.
        {Walk::Visible, "EVN", "", "EVN"},
        {Walk::Visible, "EV2", "", "EV2,EV1,BV2,PR,SD"},
        {Walk::Protocols, "PR", "", "PR"},
        // A start that reaches no protocol removes the caller's other entries too.
        {Walk::Protocols, "SD", "BV,PR", "PR"},
        {Walk::Protocols, "SX", "BV", ""},
        // An empty start leaves the list as it was.
        {Walk::Inherited, "", "BV", "BV"},
        {Walk::Visible, "", "", ""},
        {Walk::Protocols, "", "BV", "BV"},
    };
    for (const Case& c : cases) {
        LayerList list;
        if (!c.before.empty())
            for (size_t p = 0, q; p <= c.before.size(); p = q + 1) {
                q = c.before.find(',', p);
                if (q == std::string::npos) q = c.before.size();
                OmxDiagLayerPtr l = byName(c.before.substr(p, q - p));
                list.Add(l);
            }
        run(c.walk, byName(c.start), list);
        EXPECT_EQ(names(list), c.expected) << static_cast<int>(c.walk) << " from " << c.start;
    }
}

TEST_F(LayerDb, AnEcuVariantWithoutSiblingsListsItsImports) {
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr p = layer(c, 45, u"P"), s = layer(c, 46, u"S"), e = layer(c, 49, u"E"), x = layer(c, 49, u"X");
    parentRef(e, p);
    importRef(e, s);
    LayerList list;
    collectVisibleLayers(e, list);
    EXPECT_EQ(names(list), "E,S,P");
    // A parent at any position of the sibling's list makes a sibling.
    parentRef(x, layer(c, 47, u"B"));
    parentRef(x, p);
    list.RemoveAll();
    collectVisibleLayers(e, list);
    EXPECT_EQ(names(list), "E,X,P");
}

TEST_F(LayerDb, CyclesAndDiamondsEnd) {
    OmxDiagLayerContainerPtr c = container(u"C");
    OmxDiagLayerPtr a = layer(c, 47, u"A"), b = layer(c, 45, u"B"), self = layer(c, 48, u"S");
    parentRef(a, b);
    parentRef(b, a);
    parentRef(self, self);
    LayerList list;
    collectInheritedLayers(a, list, true);
    EXPECT_EQ(names(list), "A,B");
    list.RemoveAll();
    collectInheritedLayers(self, list, false);
    EXPECT_EQ(names(list), "S");
    list.RemoveAll();
    collectInheritedProtocols(a, list);
    EXPECT_EQ(names(list), "B");

    // Twenty levels, each of two layers that both have the two layers of the next level as
    // parents: 2^20 paths, 41 layers.
    OmxDiagLayerPtr start = layer(c, 49, u"Start");
    std::vector<OmxDiagLayerPtr> upper{start};
    for (int level = 0; level < 20; ++level) {
        std::vector<OmxDiagLayerPtr> next;
        const std::string number = std::to_string(level);
        for (const char16_t* side : {u"a", u"b"})
            next.push_back(layer(c, 47, (u"L" + MString(number.begin(), number.end()) + side).c_str()));
        for (const OmxDiagLayerPtr& u : upper)
            for (const OmxDiagLayerPtr& n : next) parentRef(u, n);
        upper = next;
    }
    list.RemoveAll();
    collectInheritedLayers(start, list, true);
    ASSERT_EQ(list.GetSize(), 41);
    EXPECT_EQ(u8(list[1].object()->getShortName()), "L0a");
    EXPECT_EQ(u8(list[20].object()->getShortName()), "L19a");
    EXPECT_EQ(u8(list[21].object()->getShortName()), "L19b");
    EXPECT_EQ(u8(list[40].object()->getShortName()), "L0b");
}

TEST_F(LayerDb, LayersOfTypeGoContainerByContainer) {
    OmxDiagLayerContainerPtr c1 = container(u"C1"), c2 = container(u"C2");
    layer(c1, 49, u"E1");
    layer(c2, 49, u"E2");
    layer(c1, 49, u"E3");
    OmxDiagLayerPtr p1 = layer(c1, 45, u"P1");
    layer(c2, 46, u"S2");
    layer(c2, 48, u"F2");
    layer(c1, 47, u"B1");
    struct Case { DbObjectClass cls; std::string expected; };
    const Case cases[] = {{49, "P1,E1,E3,E2"}, {45, "P1,P1"}, {46, "P1,S2"}, {48, "P1,F2"}, {47, "P1,B1"},
                          {1, "P1"}, {23, "P1"}, {50, "P1"}};
    for (const Case& c : cases) {
        LayerList list;
        list.Add(p1);
        collectLayersOfType(root, c.cls, list);
        EXPECT_EQ(names(list), c.expected) << c.cls;
    }
    LayerList none;
    collectLayersOfType(OmxKelmotDbPtr(), 49, none);
    EXPECT_EQ(none.GetSize(), 0);
}
