// The collectors over fixed places of the database and over elements that name layers.
#include "refselect/collect/ContainerCollectors.h"
#include "refselect/collect/LayerCollectors.h"
#include "refselect_fixture.h"

using namespace rstest;

namespace {

// Turns collector results into comma-joined short names, so that one string comparison covers
// content, order and repeats. The tests build their objects on the database of LayerDb, run a
// collector and compare the names. Except for collectOdxFiles, which returns its result, the
// collectors fill a list the caller owns. A call that finds nothing, such as one with a null
// start, must leave earlier entries in place, which is checked by calling twice on the same list.
template <class List>
std::string joined(const List& list) {
    std::string out;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) out += (i ? "," : "") + u8(list[i].object()->getShortName());
    return out;
}

}  // namespace

TEST_F(LayerDb, FlashMemoriesSessionsAndVehicleInformations) {
    OmxFlashPtr flash = root->appendFlashs();
    for (const char16_t* mem : {u"M1", u"M2"}) {
        OmxEcuMemPtr m = flash->appendEcuMems();
        m->setShortName(mem);
        OmxMemPtr part = m->getOrCreateMem();
        for (const char16_t* s : {u"a", u"b"}) part->appendSessions()->setShortName(MString(mem) + s);
    }
    flash->appendEcuMems()->setShortName(u"M3");   // without a memory part: no sessions
    EcuMemList mems;
    collectEcuMems(flash, mems);
    EXPECT_EQ(joined(mems), "M1,M2,M3");
    SessionList sessions;
    collectEcuMemSessions(flash, sessions);
    // A null flash adds nothing and keeps the four sessions already collected.
    collectEcuMemSessions(OmxFlashPtr(), sessions);
    EXPECT_EQ(joined(sessions), "M1a,M1b,M2a,M2b");

    for (const char16_t* spec : {u"S1", u"S2"}) {
        OmxVehicleInfoSpecPtr s = root->appendVehicleInfoSpecs();
        s->setShortName(spec);
        s->appendVehicleInformations()->setShortName(MString(spec) + u"_V");
    }
    VehicleInformationList one, all, fromRoot;
    // The index counts from zero, so 1 is S2 and only its vehicle information is listed.
    collectVehicleInformations(root->getVehicleInfoSpecs(1), one);
    EXPECT_EQ(joined(one), "S2_V");
    // sessions[3] is M2b, deep inside the flash, yet the same vehicle informations are found from
    // there as from the root.
    collectAllVehicleInformations(sessions[3].object(), all);
    collectAllVehicleInformations(root.object(), fromRoot);
    collectAllVehicleInformations(nullptr, fromRoot);
    EXPECT_EQ(joined(all), "S1_V,S2_V");
    EXPECT_EQ(joined(fromRoot), "S1_V,S2_V");
}

TEST_F(LayerDb, OdxDocumentsComeInTheirListOrder) {
    // The objects are created in exactly the reverse of the expected order, so the result cannot
    // come from the order of creation.
    root->appendFunctionDictionaries()->setShortName(u"FD");
    root->appendEcuConfigs()->setShortName(u"EC");
    root->appendMultipleEcuJobSpecs()->setShortName(u"MJ");
    root->appendVehicleInfoSpecs()->setShortName(u"VI");
    root->appendFlashs()->setShortName(u"FL");
    root->appendComparamSubsets()->setShortName(u"CS");
    root->appendComparamSpecs()->setShortName(u"CP");
    container(u"DL");
    std::string order;
    for (const OmxOdxCategoryPtr& d : collectOdxFiles(root)) order += (order.empty() ? "" : ",") + u8(d.object()->getShortName());
    EXPECT_EQ(order, "DL,CP,CS,FL,VI,MJ,EC,FD");
}

TEST_F(LayerDb, LayersNamedFromOutsideALayer) {
    OmxDiagLayerContainerPtr c1 = container(u"C1"), c2 = container(u"C2");
    // Three layers are named BV: a base variant in C1, its twin in C2 and a functional group in
    // C2. The checks below depend on which of them a collector takes.
    OmxDiagLayerPtr pr = layer(c1, 45, u"PR"), sd = layer(c1, 46, u"SD"), sx = layer(c1, 46, u"SX"),
                    bv = layer(c1, 47, u"BV"), bvTwin = layer(c2, 47, u"BV"), fgBv = layer(c2, 48, u"BV"),
                    ev1 = layer(c1, 49, u"EV1"), ev2 = layer(c1, 49, u"EV2"), evTwin = layer(c2, 49, u"EVT"),
                    evFg = layer(c2, 49, u"EVF"), fg = layer(c1, 48, u"FG");
    // Equal short names in other containers, each with its own ODX id.
    orvadb::setText(bvTwin.object(), bvTwin.object()->getClassMeta()->odxId, u"BV.TWIN.ID");
    orvadb::setText(fgBv.object(), fgBv.object()->getClassMeta()->odxId, u"BV.FG.ID");
    parentRef(bv, pr);
    parentRef(bv, sd);
    // SX is imported, not inherited, and must not turn up among the config data layers below,
    // while the parent SD does.
    importRef(bv, sx);
    parentRef(ev1, pr);
    parentRef(ev1, bv);
    parentRef(ev2, bv);
    parentRef(evTwin, bvTwin);
    parentRef(evFg, fgBv);

    // ECU variants by their base variant's short name: the twin of another container counts, a
    // functional group of that name does not.
    LayerList variants;
    // EV1 and EV2 have bv itself as a parent, EVT only the twin of that name; EVF hangs below the
    // functional group and is left out.
    collectEcuVariantsOfBaseVariant(root, OmxBaseVariantPtr(bv.object()), variants);
    collectEcuVariantsOfBaseVariant(OmxKelmotDbPtr(), OmxBaseVariantPtr(bv.object()), variants);
    EXPECT_EQ(names(variants), "EV1,EV2,EVT");

    // A function node's connectors: base variant, then ECU variants; repeats stay.
    OmxFunctionDictionaryPtr dictionary = root->appendFunctionDictionaries();
    OmxFunctionNodePtr node = dictionary->appendFunctionNodes();
    // Both connectors name BV, but only the first adds EV1 and EV2, which gives BV,EV1,EV2 and
    // then BV again.
    for (int i = 0; i < 2; ++i) {
        OmxComponentConnectorPtr connector = OmxBaseFunctionNodePtr(node.object())->appendComponentConnectors();
        connector->setBaseVariantRefTarget(bv.object());
        if (i == 0)
            for (const OmxDiagLayerPtr& ev : {ev1, ev2}) connector->addEcuVariantRefs(ev.object());
    }
    LayerList nodeLayers;
    collectFunctionNodeLayers(OmxBaseFunctionNodePtr(node.object()), nodeLayers);
    // The node group has no connectors, so this call adds nothing.
    collectFunctionNodeLayers(OmxBaseFunctionNodePtr(dictionary->appendFunctionNodeGroups().object()), nodeLayers);
    EXPECT_EQ(names(nodeLayers), "BV,EV1,EV2,BV");

    // Config data: the layers of the names, then what the named base variants inherit; a name
    // given twice is listed once; a context right below the config data gives nothing.
    OmxConfigDataPtr data = root->appendEcuConfigs()->appendConfigDatas();
    for (int i = 0; i < 2; ++i) {
        OmxValidBaseVariantPtr valid = data->appendValidBaseVariants();
        valid->getBaseVariantRef()->setSnRef(u"BV");
        if (i == 0)
            for (const char16_t* ev : {u"EV1", u"EV2"}) valid->addEcuVariantRefsSnRef(ev);
    }
    OmxConfigRecordPtr record = data->appendConfigRecords();
    // This item lies below the record and leads to the layers; the record itself, directly below
    // the config data, does not. BV is expected twice for two different layers of that name, and
    // PR and SD are the parents of bv.
    ODBObjectPtr below(record->getOrCreateConfigIdItem());
    struct Case { ODBObjectPtr context; std::string expected; };
    for (const Case& k : {Case{below, "BV,BV,EV1,EV2,PR,SD"}, Case{ODBObjectPtr(record), ""}, Case{ODBObjectPtr(), ""}}) {
        LayerList configLayers;
        collectConfigDataLayers(root, k.context, configLayers);
        EXPECT_EQ(names(configLayers), k.expected);
    }

    // Logical links by the layer's base variant, each once.
    OmxVehicleInformationPtr info = root->appendVehicleInfoSpecs()->appendVehicleInformations();
    for (const char16_t* name : {u"L1", u"L2", u"L3"}) {
        OmxLogicalLinkPtr link = info->appendLogicalLinks();
        link->setShortName(name);
        // L2 goes to the twin in C2, so the cases below fail if links are matched by short name
        // alone.
        link->setBaseVariantRefTarget(MString(name) == u"L2" ? bvTwin.object() : bv.object());
    }
    struct LinkCase { OmxDiagLayerPtr layer; std::string expected; };
    // EV1 finds BV although PR is its first parent, and EVT finds the twin; FG and EVF have no
    // base variant above them and get no links.
    for (const LinkCase& k : {LinkCase{ev1, "L1,L3"}, LinkCase{bv, "L1,L3"}, LinkCase{evTwin, "L2"}, LinkCase{fg, ""},
                              LinkCase{evFg, ""}}) {
        LogicalLinkList links;
        collectLayerLogicalLinks(root, k.layer, links);
        EXPECT_EQ(joined(links), k.expected) << u8(k.layer.object()->getShortName());
    }
}
