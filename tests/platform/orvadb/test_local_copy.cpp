// Local copies of inherited elements: where the copy lands, what it keeps, when it is refused.
#include "support.h"

#include "platform/orvadb/local_copy.h"
#include "platform/orvadb/omx.h"

using namespace odbtest;

namespace {

// Provides a base variant and an ECU variant that inherits from it, so what a test adds to bv is a
// candidate for a local copy in ev.
struct LocalCopy : ::testing::Test {
    ODB* db = createKelmotDb(nullptr);
    SmallModel m{db};
    OmxBaseVariantPtr bv;
    OmxEcuVariantPtr ev;

    void SetUp() override {
        REQUIRE_MODEL();
        // Typed handles to the same two layers that m holds; they save the tests the conversion.
        bv = OmxBaseVariantPtr(m.bv.get());
        ev = OmxEcuVariantPtr(m.ev.get());
        addParentRef(m.ev.get(), m.bv.get());
    }
    void TearDown() override { db->release(); }
    // The owner chain of an object up to its layer, as class names.
    static std::string where(const ODBObject* o) {
        // Climbs from the parent of the object to the layer and puts each class name in front, so
        // a unit gives "EV/DiagDataDictionarySpec/UnitSpec". An object directly in the layer gives
        // just "EV". The object must stand in a layer.
        std::string s;
        for (const ODBObject* p = o->getParent(); p && !p->isA(kDiagLayer); p = p->getParent())
            s = std::string(p->getClassMeta()->name) + (s.empty() ? "" : "/") + s;
        return u8(owningLayer(o)->getShortName()) + (s.empty() ? "" : "/" + s);
    }
};

TEST_F(LocalCopy, LandsInTheLayersOwnListOfItsKindAndOverrides) {
    REQUIRE_MODEL();
    OmxDiagServicePtr service(bv->appendDiagComms(14).object());
    service->setShortName(u"Svc");
    // Gives the service a child, so that comparing the dumps also covers nested content.
    service->appendSdgs();
    auto dictionary = bv->getOrCreateDiagDataDictionarySpec();
    OmxDataObjectPropPtr dop = dictionary->appendDataObjectProps();
    dop->setShortName(u"Dop");
    OmxUnitPtr unit = dictionary->getOrCreateUnitSpec()->appendUnits();
    unit->setShortName(u"Unit");
    OmxUnitGroupPtr group = dictionary->getOrCreateUnitSpec()->appendUnitGroups();
    group->setShortName(u"Group");
    OmxDiagVariablePtr variable = bv->getOrCreateDiagVariables()->appendDiagVariables();
    variable->setShortName(u"Var");
    OmxRequestPtr request = bv->appendRequests();
    request->setShortName(u"Req");
    // Closes the step that builds the originals, so that the undo at the end takes back the copies
    // and leaves these in place.
    db->commit(true);
    // The copy of the data object property is meant to create the dictionary, so EV must not have
    // one beforehand.
    ASSERT_FALSE(ev->hasDiagDataDictionarySpec());

    struct Row {
        ODBObject* element;
        const char* where;   // of the copy
        bool overrides;      // the layer machinery knows the kind
    } rows[] = {
        {service.object(), "EV", true},
        {request.object(), "EV", true},
        {dop.object(), "EV/DiagDataDictionarySpec", true},   // the dictionary made on demand
        {unit.object(), "EV/DiagDataDictionarySpec/UnitSpec", true},
        {group.object(), "EV/DiagDataDictionarySpec/UnitSpec", true},
        {variable.object(), "EV/DiagVariables", false},
    };
    // The rows run in order on the same layer. The copy of "Dop" makes EV's dictionary, the unit's
    // copy finds it and needs the UNIT-SPEC as well, and the unit group's copy finds both.
    for (const Row& row : rows) {
        SCOPED_TRACE(u8(row.element->getShortName()));
        // Taken before the copy is made, as it serves as the measure for the copy and for the
        // original afterwards.
        const std::string before = dump(row.element);
        ODBObjectPtr copy = makeLocalCopy(m.ev.get(), row.element);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), row.element);
        EXPECT_EQ(where(copy.get()), row.where);
        EXPECT_EQ(copy->getClassId(), row.element->getClassId());
        EXPECT_EQ(copy->getShortName(), row.element->getShortName());
        EXPECT_EQ(dump(copy.get()), before);
        EXPECT_EQ(dump(row.element), before);   // the inherited element is untouched
        // Compared by name because the two layers are of different classes, each of which
        // describes its members itself.
        EXPECT_STREQ(copy->getOwnerMember()->name, row.element->getOwnerMember()->name);
        if (row.overrides) {
            // The copy has the short name of the inherited element and so overrides it in EV,
            // which makes the original invisible from there.
            EXPECT_EQ(getLayerState(copy.get(), m.ev.get()), kLayerStateOverriding);
            EXPECT_EQ(getLayerState(row.element, m.ev.get()), kLayerStateNotVisible);
        }
    }
    // One service and not two: the copy has taken the place of BV's instead of standing beside it.
    const std::vector<ODBObjectPtr> comms = getAvailableElements(m.ev.get(), "DIAG-COMMS");
    ASSERT_EQ(comms.size(), 1u);
    EXPECT_EQ(owningLayer(comms[0].get()), m.ev.get());
    // One undo step takes the copies and the dictionary made for them away again.
    db->commit(true);
    db->undo();
    EXPECT_EQ(ev->getDiagCommsCount(), 0u);
    EXPECT_FALSE(ev->hasDiagDataDictionarySpec());
}

TEST_F(LocalCopy, IsRefusedWithoutAPlaceOrWhenTheElementIsNoOtherLayersOwn) {
    REQUIRE_MODEL();
    OmxRequestPtr own = ev->appendRequests();
    OmxRequestPtr request = bv->appendRequests();
    OmxVariableGroupPtr group = bv->appendVariableGroups();
    // This parameter belongs to BV only through its request and stands in no list of the layer
    // itself, so there is no matching place for it in EV.
    ODBObjectPtr param = add(request.object(), kParam, u"P");
    ODBObjectPtr protocol = add(m.container.get(), kProtocol, u"PR");
    struct Row {
        const char* what;
        ODBObject* layer;
        ODBObject* element;
    } rows[] = {
        {"the layer's own element", m.ev.get(), own.object()},
        {"inside another element", m.ev.get(), param.get()},
        {"a layer is no element", m.ev.get(), m.bv.get()},
        {"no layer", nullptr, request.object()},
        {"the target is no layer", m.container.get(), request.object()},
        {"a protocol has no variable groups", protocol.get(), group.object()},
        {"nothing", m.ev.get(), nullptr},
    };
    // A refusal shows as an empty pointer, also for a null layer or element.
    for (const Row& row : rows) EXPECT_FALSE(makeLocalCopy(row.layer, row.element)) << row.what;
    // The one request is EV's own from above, so none of the refused calls has added another.
    EXPECT_EQ(ev->getRequestsCount(), 1u);
}

TEST_F(LocalCopy, AReadOnlyDatabaseLeavesNothingBehind) {
    REQUIRE_MODEL();
    TempDir tmp;
    const std::u16string file = tmp.file("ro.qyd");
    // The test needs a file that can be opened again read-only, so it does not use the fixture's
    // database.
    ODB* writable = createKelmotDb(file.c_str());
    ASSERT_TRUE(writable);
    {
        // This handle object lives in a block of its own so that it is gone before the database is
        // released.
        SmallModel w(writable);
        addParentRef(w.ev.get(), w.bv.get());
        // EV gets no dictionary, so a copy of this element would have to create one first.
        OmxBaseVariantPtr(w.bv.get())->getOrCreateDiagDataDictionarySpec()->appendDataObjectProps()->setShortName(u"D");
        writable->commit(true);
        ASSERT_TRUE(writable->write());
    }
    writable->release();
    ODB* ro = openKelmotDb(file.c_str(), true);
    ASSERT_TRUE(ro);
    OmxDiagLayerContainerPtr c = ro->getRoot()->getDiagLayerContainers(0);
    OmxBaseVariantPtr base = c->getBaseVariants(0);
    OmxEcuVariantPtr variant = c->getEcuVariants(0);
    ASSERT_TRUE(base && variant);
    // The copy fails, and the dictionary it would have needed must not be left behind as an empty
    // shell, which the next check looks for.
    EXPECT_FALSE(makeLocalCopy(variant.object(), base->getDiagDataDictionarySpec()->getDataObjectProps(0).object()));
    EXPECT_FALSE(variant->hasDiagDataDictionarySpec());
    ro->release();
}

}  // namespace
